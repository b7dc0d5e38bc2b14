// The PDM properties frame: one node's form, its filling from the PDM and its update request.
#include "QKTPdmPropertiesFrame.h"

#include "CATDlgEditor.h"
#include "CATDlgLabel.h"
#include "CATDlgPushButton.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTCacheModeUtil.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTDialogObjContainer.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTILinkToPsn.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPromptUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUpdateUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

const char* const kPropsFrameCatalog = "QKTPdmPropertiesFrame";

CATUnicodeString PropsFrameText(const char* iKey) {
  return CATMsgCatalog::BuildMessage(kPropsFrameCatalog, iKey, NULL, 0, "");
}

// The catalog keys of a frame kind: the title without a node, the notice of a read-only node.
bool PropsFrameKindKeys(int iKind, const char** oNoNodeKey, const char** oReadOnlyKey) {
  static const char* const kNoNode[] = {"QKTPdmPropertiesFrame.NoPdmObject", "QKTPdmPropertiesFrame.NoPartRel",
                                        "QKTPdmPropertiesFrame.NoPartObj", "QKTPdmPropertiesFrame.NoFileObj"};
  static const char* const kReadOnly[] = {
      "QKTPdmPropertiesFrame.PdmObjectIsReadOnly", "QKTPdmPropertiesFrame.PartRelIsReadOnly",
      "QKTPdmPropertiesFrame.PartObjIsReadOnly", "QKTPdmPropertiesFrame.FileObjIsReadOnly"};
  if (iKind < 0 || iKind > 3) return false;
  *oNoNodeKey = kNoNode[iKind];
  *oReadOnlyKey = kReadOnly[iKind];
  return true;
}

// The value containers read for one request: the request container only refers to them.
class PropsRequestValues {
 public:
  PropsRequestValues() = default;
  PropsRequestValues(const PropsRequestValues&) = delete;
  PropsRequestValues& operator=(const PropsRequestValues&) = delete;
  ~PropsRequestValues() {
    for (int i = 1; i <= m_Values.Size(); i++) delete m_Values[i];
  }
  CATListValCATUnicodeString m_Names;
  CATListPtrQKTAttributeValuesContainer m_Values;
};

}  // namespace

QKTPdmPropertiesFrame::QKTPdmPropertiesFrame(CATDialog* iParent)
    : CATDlgFrame(iParent, "QKTPdmPropertiesFrame", 0x80001),
      m_pMainFrame(nullptr),
      m_pFormAttrListCont(nullptr),
      m_bUpdateItem(FALSE),
      m_bSessionTimedOut(FALSE),
      m_iUpdates(0) {}

QKTPdmPropertiesFrame::~QKTPdmPropertiesFrame() {
  // The widgets are children of the frame and go with it.
  m_pMainFrame = nullptr;
  m_pFormAttrListCont = nullptr;
  m_spIPdmNode = QKTIPdmNode_var();
  m_spIProduct = CATIProduct_var();
}

CATString QKTPdmPropertiesFrame::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTPdmPropertiesFrame";
  return CATDlgFrame::GetResourceFilename(iLevel - 1);
}

HRESULT QKTPdmPropertiesFrame::Build(unsigned char& ibUpdateItem, const QKTIRepNode_var& ispIRepNode) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::Build (rep node)", 0);
  QKTIPdmNode_var spIPdmNode;
  CATIProduct_var spIProduct;
  if (!!ispIRepNode) {
    QKT_CHECK_HR(ispIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
    QKTILinkToPsn_var spILinkToPsn(ispIRepNode);
    QKT_CHECK_VAR(spILinkToPsn);
    unsigned char bExists = FALSE;
    QKT_CHECK_HR(spILinkToPsn->CorrespondingPsnNodeExists(&bExists, &spIProduct),
                 "spILinkToPsn->CorrespondingPsnNodeExists");
    if (!bExists) spIProduct = CATIProduct_var();
  }
  int iKind = QKTPdmPropsFrameRepNode;
  QKT_CHECK_HR(Build(ibUpdateItem, &spIPdmNode, &spIProduct, iKind), "Build");
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::Build(unsigned char& ibUpdateItem, QKTIPdmObjNode_var* ipspIPdmObjNode,
                                     CATIProduct_var* ipspIProduct, int& iFrameKind) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::Build (object node)", 0);
  QKTIPdmNode_var spIPdmNode;
  if (ipspIPdmObjNode) spIPdmNode = *ipspIPdmObjNode;
  QKT_CHECK_HR(Build(ibUpdateItem, &spIPdmNode, ipspIProduct, iFrameKind), "Build");
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::Build(unsigned char& ibUpdateItem, QKTIPdmRelNode_var* ipspIPdmRelNode,
                                     CATIProduct_var* ipspIProduct, int& iFrameKind) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::Build (relation node)", 0);
  QKTIPdmNode_var spIPdmNode;
  if (ipspIPdmRelNode) spIPdmNode = *ipspIPdmRelNode;
  QKT_CHECK_HR(Build(ibUpdateItem, &spIPdmNode, ipspIProduct, iFrameKind), "Build");
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::Build(unsigned char& ibUpdateItem, QKTIPdmNode_var* ipspIPdmNode,
                                     CATIProduct_var* ipspIProduct, int& iFrameKind) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::Build", 0);
  m_bUpdateItem = ibUpdateItem;
  if (ipspIPdmNode) m_spIPdmNode = *ipspIPdmNode;
  if (ipspIProduct) m_spIProduct = *ipspIProduct;
  const char* pNoNodeKey = nullptr;
  const char* pReadOnlyKey = nullptr;

  if (!m_spIPdmNode) {
    m_pMainFrame = new CATDlgFrame(this, "NoPdmObject", 1);
    QKT_ASSERT(m_pMainFrame != NULL);
    m_pMainFrame->SetGridConstraints(0, 0, 1, 1, 30);
    if (!PropsFrameKindKeys(iFrameKind, &pNoNodeKey, &pReadOnlyKey)) QKT_ASSERT(FALSE);
    m_pMainFrame->SetTitle(PropsFrameText(pNoNodeKey));
    CATDlgLabel* pDummy = new CATDlgLabel(m_pMainFrame, "dummy", 1);
    pDummy->SetGridConstraints(0, 0, 1, 1, 30);
    pDummy->SetVisibility(CATDlgHide);
    QKT_RETURN_OK;
  }

  CATUnicodeString usClassDisplayName;
  QKT_CHECK_HR(QKTSchemaUtil::GetNlsClassName(m_spIPdmNode, &usClassDisplayName), "QKTSchemaUtil::GetNlsClassName");
  m_pMainFrame = new CATDlgFrame(this, CATString(usClassDisplayName.ConvertToChar()), 1);
  m_pMainFrame->SetGridConstraints(0, 0, 1, 1, 30);
  m_pMainFrame->SetTitle(usClassDisplayName);

  // Only update-item mode writes, so only it asks for the edit right; a node whose PDM data say
  // nothing about it (a relation often does not) is shown read-only there.
  unsigned char bEditAllowed = TRUE;
  if (m_bUpdateItem && FAILED(QKTInfoUtil::PdmObjectIsEditAllowed(m_spIPdmNode, &bEditAllowed))) {
    CATError::CATCleanLastError();
    bEditAllowed = FALSE;
  }
  if (m_bUpdateItem && !bEditAllowed) {
    if (!PropsFrameKindKeys(iFrameKind, &pNoNodeKey, &pReadOnlyKey)) QKT_ASSERT(FALSE);
    CATDlgLabel* pLabel = new CATDlgLabel(m_pMainFrame, "PdmObjectIsReadOnly", 1);
    QKT_ASSERT(pLabel != NULL);
    pLabel->SetGridConstraints(0, 0, 1, 1, 30);
    pLabel->SetTitle(PropsFrameText(pReadOnlyKey));
    QKT_RETURN_OK;
  }

  const HRESULT hrList = CreatePropertyList(m_spIPdmNode);
  if (FAILED(hrList)) {
    CATError* pError = CATError::CATGetLastError(hrList);
    if (QKTDebugUtil::GetDebugStatus())
      QKTDebugUtil::OutputString(CATUnicodeString("! ") +
                                 (pError ? pError->GetNLSMessage() : CATUnicodeString("CreatePropertyList ???")));
    if (pError) return hrList;
    QKT_RETURN_FAIL;
  }

  CATDlgEditor* pHidden = new CATDlgEditor(this, "", 1);
  pHidden->SetGridConstraints(1, 0, 1, 1, 2);
  pHidden->SetVisibility(CATDlgHide);

  unsigned char bRefresh = FALSE;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetRefreshButtonFlag(m_pFormAttrListCont, &bRefresh),
               "QKTUserInterfaceUtil::GetRefreshButtonFlag");
  if (bRefresh) {
    CATDlgFrame* pButtonsFrame = new CATDlgFrame(this, "QKTButtonsFrame", 0x80001);
    pButtonsFrame->SetGridConstraints(2, 0, 1, 1, 4);
    const CATUnicodeString usButton =
        QKTDialogUtil::CenterButtonText(PropsFrameText("QKTPdmPropertiesFrame.RefreshButton"));
    CATDlgPushButton* pRefresh = new CATDlgPushButton(pButtonsFrame, CATString(usButton.ConvertToChar()), 0);
    pRefresh->SetGridConstraints(0, 0, 1, 1, 0x60);
    CATDlgLabel* pSpacer = new CATDlgLabel(this, "empty", 0x100000);
    pSpacer->SetGridConstraints(3, 0, 1, 1, 30);
    pSpacer->SetVisibility(CATDlgHide);
    AddAnalyseNotificationCB(pRefresh, pRefresh->GetPushBActivateNotification(),
                             static_cast<CATCommandMethod>(&QKTPdmPropertiesFrame::ReinvokeDependendMethods), NULL);
  }

  // CATIA values that differ from the PDM's go in after the reference values were kept, so they
  // count as edits.
  if (!!m_spIProduct)
    QKT_CHECK_HR(QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog(m_spIProduct, m_spIPdmNode, m_pFormAttrListCont),
                 "QKTUpdateUtil::WriteChangedCatPropValsToUpdDialog");
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::CreatePropertyList(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::CreatePropertyList", 0);
  QKTIPdmNode_var spIPdmNode(ispIPdmNode);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_TRACE("QKTPdmPropertiesFrame::CreatePropertyList -> " + QKTTraceUtil::GetNodeString(spIPdmNode, 1));
  QKT_ASSERT(m_pMainFrame != NULL);
  QKTSchemaNode* pSchemaNode = NULL;
  QKT_CHECK_HR(spIPdmNode->GetSchemaNodePtr(&pSchemaNode), "spIPdmNode->GetSchemaNodePtr");
  QKT_ASSERT(pSchemaNode != NULL);
  QKTSchemaForm* pSchemaForm = NULL;
  const HRESULT hrForm = pSchemaNode->GetFormPtr(m_bUpdateItem ? "UpdateItem" : "Properties", &pSchemaForm);
  if (FAILED(hrForm) || pSchemaForm == NULL) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTPdmPropertiesFrame::CreatePropertyList -> schema form (dialog) not found !");
    QKT_RETURN_FAIL;
  }
  m_pFormAttrListCont = new QKTFormAttrListCont(m_pMainFrame, pSchemaForm, QKTIPdmNode_var());
  QKT_ASSERT(m_pFormAttrListCont != NULL);
  m_pFormAttrListCont->Build();
  m_pFormAttrListCont->SetGridConstraints(0, 0, 1, 1, 30);
  QKT_CHECK_HR(FillFromPdmNode(), "FillFromPdmNode");
  if (!m_bUpdateItem) {
    // Properties mode writes nothing, so it offers no edit: every field only shows its value.
    CATListPtrQKTDialogElementContainer Elements;
    QKT_CHECK_HR(m_pFormAttrListCont->GetListOfDialogElements(Elements), "m_pFormAttrListCont->GetListOfDialogElements");
    for (QKTDialogElementContainer* pField : Elements) {
      QKT_ASSERT(pField != NULL);
      if (pField->GetDialogElement()) pField->GetDialogElement()->SetSensitivity(CATDlgDisable);
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::FillFromPdmNode() {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::FillFromPdmNode", 0);
  QKT_ASSERT(m_pFormAttrListCont != NULL);
  CATListPtrQKTDialogElementContainer Elements;
  QKT_CHECK_HR(m_pFormAttrListCont->GetListOfDialogElements(Elements), "m_pFormAttrListCont->GetListOfDialogElements");
  for (int i = 1; i <= Elements.Size(); i++) {
    QKTDialogElementContainer* pDialogElementContainer = Elements[i];
    QKT_ASSERT(pDialogElementContainer != NULL);
    if (FAILED(QKTUserInterfaceUtil::GetAttributeValueFromPdmNode(pDialogElementContainer, m_spIPdmNode, TRUE))) {
      CATError::CATCleanLastError();
      QKT_TRACE("QKTPdmPropertiesFrame::CreatePropertyList -> could not retrieve PDM attribute \"" +
                pDialogElementContainer->GetName() + "\" (wrong widget type?) !");
    }
  }
  QKT_CHECK_HR(m_pFormAttrListCont->SetDialogAttributeValues(Elements), "m_pFormAttrListCont->SetDialogAttributeValues");
  QKT_CHECK_HR(SaveShownValues(Elements), "SaveShownValues");
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::SaveShownValues(const CATListPtrQKTDialogElementContainer& iElements) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::SaveShownValues", 0);
  QKT_ASSERT(m_pFormAttrListCont != NULL);
  // The values to compare with are those the widgets give back, so that OK on a form nobody
  // touched finds nothing changed, whatever a widget can show of a PDM value. A date field
  // shows its text as it came; its reader's format check belongs to the user's OK.
  QKT_CHECK_HR(m_pFormAttrListCont->SaveOriginalDialogValues(iElements), "m_pFormAttrListCont->SaveOriginalDialogValues");
  QKT_CHECK_HR(m_pFormAttrListCont->KeepShownValuesAsOriginal(iElements),
               "m_pFormAttrListCont->KeepShownValuesAsOriginal");
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::TakeUneditedFieldsFromPdmNode(CATListValCATUnicodeString* oUnheld) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::TakeUneditedFieldsFromPdmNode", 0);
  QKT_ASSERT(m_pFormAttrListCont != NULL);
  QKT_ASSERT(oUnheld != NULL);
  // The form shows what the PDM held when it was filled; another window or dialog may have
  // updated the node since. A field the user did not edit takes the node's value of now, so
  // that the request never sends back a value of then; the user's edits stay as typed. The
  // names of the unedited fields whose attribute the node does not hold (the PDM no longer
  // answers it) go to oUnheld: the request leaves such a field out when it is empty rather than
  // give the PDM an empty value nobody chose.
  oUnheld->RemoveAll();
  QKTINodeAttributes_var spINodeAttributes(m_spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATListPtrQKTDialogElementContainer Unedited;
  unsigned char bFilled = TRUE;
  QKT_CHECK_HR(m_pFormAttrListCont->GetUneditedDialogElements(&Unedited, &bFilled),
               "m_pFormAttrListCont->GetUneditedDialogElements");
  QKT_ASSERT(bFilled);  // checked by the caller just before
  if (Unedited.Size() == 0) QKT_RETURN_OK;
  for (QKTDialogElementContainer* pField : Unedited) {
    unsigned char bHeld = TRUE;
    if (FAILED(spINodeAttributes->AttributeIsDefined(pField->GetName(), &bHeld))) {
      CATError::CATCleanLastError();
      bHeld = TRUE;  // unknown: the field is sent as before
    }
    if (!bHeld) oUnheld->Append(pField->GetName());
    if (FAILED(QKTUserInterfaceUtil::GetAttributeValueFromPdmNode(pField, m_spIPdmNode, TRUE))) {
      CATError::CATCleanLastError();  // the field keeps the value it shows, as when it was filled
      QKT_TRACE("QKTPdmPropertiesFrame::TakeUneditedFieldsFromPdmNode -> could not retrieve PDM attribute \"" +
                pField->GetName() + "\" !");
    }
  }
  QKT_CHECK_HR(QKTDialogUtil::SetAttributesValues(Unedited), "QKTDialogUtil::SetAttributesValues");
  QKT_CHECK_HR(m_pFormAttrListCont->KeepShownValuesAsOriginal(Unedited),
               "m_pFormAttrListCont->KeepShownValuesAsOriginal");
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::FollowGraphNode() {
  // A merge (this frame's or another's) may have put a new node in the graph for the key.
  QKT_CHECK_VAR(m_spIPdmNode);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKTIPdmNode_var spIPdmNodeInGraph;
  unsigned char bFound = FALSE;
  if (SUCCEEDED(spIPdmNodeCont->GetPdmNodeByKey(m_spIPdmNode->GetPdmKey(), &spIPdmNodeInGraph, &bFound)) && bFound &&
      !!spIPdmNodeInGraph)
    m_spIPdmNode = spIPdmNodeInGraph;
  else
    CATError::CATCleanLastError();  // gone from the graph: the frame keeps what it has
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::PerformUpdateItem(unsigned char& ibClose) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::PerformUpdateItem", 0);
  QKT_ASSERT(m_pMainFrame != NULL);
  (void)ibClose;  // the frame stays either way: its owner closes it
  m_bSessionTimedOut = FALSE;
  m_bRefused = FALSE;
  if (m_pFormAttrListCont == NULL) QKT_RETURN_OK;  // read-only node or no node: nothing to send

  unsigned char bModified = FALSE, bRequiredAttrsFilled = TRUE;
  QKT_CHECK_HR(m_pFormAttrListCont->DialogIsModified(&bModified, &bRequiredAttrsFilled),
               " m_pFormAttrListCont->DialogIsModified");
  if (!bRequiredAttrsFilled) {
    // A date the reader refused has been told by it; a required field left empty is told here.
    // Either way nothing is sent and the form stays with the user's values.
    CATListPtrQKTDialogElementContainer Elements;
    QKT_CHECK_HR(m_pFormAttrListCont->GetListOfDialogElements(Elements), "m_pFormAttrListCont->GetListOfDialogElements");
    for (QKTDialogElementContainer* pField : Elements) {
      QKT_ASSERT(pField != NULL);
      const bool bEmpty = pField->IsValueSet() ? pField->GetValueSet().Size() == 0 : pField->GetValue() == "";
      if (!pField->GetRequired() || !bEmpty) continue;
      CATError* pWarning = QKTMessageUtil::RequiredAttributeNotSetWarning(
          pField->GetDisplayName().Strip(CATUnicodeString::CATStripModeTrailing));
      if (pWarning) {
        (void)QKTPromptUtil::PromptQktMessage(pWarning);  // the box is the whole report
        pWarning->Release();
      }
      break;
    }
    m_bRefused = TRUE;
    QKT_RETURN_FAIL;
  }
  if (!bModified) QKT_RETURN_OK;
  // The values are held to their fields' limits as a create or a register holds them (a value
  // longer than its field allows, a control character, a file name no client can store): the
  // check's box is the whole report, nothing is sent and the form keeps the user's values.
  unsigned char bPassed = TRUE;
  QKT_CHECK_HR(QKTUserInterfaceUtil::CheckAttributeValues(m_pFormAttrListCont, &bPassed),
               "QKTUserInterfaceUtil::CheckAttributeValues");
  if (!bPassed) {
    m_bRefused = TRUE;
    QKT_RETURN_FAIL;
  }

  QKT_CHECK_HR(FollowGraphNode(), "FollowGraphNode");
  CATListValCATUnicodeString Unheld;
  QKT_CHECK_HR(TakeUneditedFieldsFromPdmNode(&Unheld), "TakeUneditedFieldsFromPdmNode");
  QKTINodeAttributes_var spINodeAttributes(m_spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  PropsRequestValues Values;
  unsigned char bFilled = TRUE;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetAllDialogContainerAttributes(m_pFormAttrListCont, &Values.m_Names,
                                                                     &Values.m_Values, &bFilled, NULL, NULL),
               "QKTUserInterfaceUtil::GetAllDialogContainerAttributes");
  // Left out: an empty field the user did not edit, of an attribute the PDM no longer answers.
  // What such a field shows otherwise (a list filled from its choices) is what the user saw and
  // goes as shown.
  for (int i = Values.m_Names.Size(); i >= 1; --i) {
    if (Unheld.Locate(Values.m_Names[i]) == 0 || !Values.m_Values[i]->IsEmptySingleValue()) continue;
    delete Values.m_Values[i];
    Values.m_Values.RemovePosition(i);
    Values.m_Names.RemovePosition(i);
  }
  QKTDialogObjContainer Request;
  QKT_CHECK_HR(Request.SetAttributeNamesList(Values.m_Names), "DialogObjContainer.SetAttributeNamesList");
  QKT_CHECK_HR(Request.SetAttributeValuesList(Values.m_Values), "DialogObjContainer.SetAttributeValuesList");

  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  CATIDOMDocument_var spResponse;
  // Through the change gate: nothing goes into an item that changed in the PDM since it was
  // loaded (another revision current, deleted, released, locked by another user, a value the
  // request overwrites written by another session); the information list says why and the dialog
  // stays with the user's values.
  CATListValCATBaseUnknown_var Items;
  Items.Append(CATBaseUnknown_var(m_spIPdmNode));
  bool bSent = false;
  // The values compared are the item's own: a relation's are not those of the left object the
  // gate reads for it.
  const bool bObject = !!QKTIPdmObjNode_var(m_spIPdmNode);
  const HRESULT hr = QKTChangeGate::Send(
      QKTChangeGate::ChangeAttributes, Items,
      [&]() { return spICommunicationServicesOnComm->UpdateItem(spINodeAttributes, Request, &spResponse); }, &bSent,
      NULL, bObject ? &Values.m_Names : NULL);
  if (SUCCEEDED(hr) && !bSent) {
    m_bRefused = TRUE;
    QKT_CHECK_HR(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL), "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
    QKT_RETURN_FAIL;
  }
  if (FAILED(hr)) {
    CATError* pError = CATError::CATGetLastError(hr);
    if (QKTMessageUtil::IsSessionTimeout(pError)) {
      // The communication component has run the login-expired handling already; the time-out
      // information itself is never shown.
      m_bSessionTimedOut = TRUE;
      QKT_TRACE("QKTPdmPropertiesFrame::PerformUpdateItem -> session time-out");
      CATError::CATCleanLastError();
      QKT_RETURN_FAIL;
    }
    return QKTReturnFailedCall(hr, "spICommunicationServicesOnComm->UpdateItem", __LINE__, __FILE__);
  }
  m_iUpdates++;
  CATListValCATBaseUnknown_var CarriedNodes;
  QKT_CHECK_HR(QKTUserInterfaceUtil::UpdateAffectedQktRepNodes(spResponse, &CarriedNodes),
               "QKTUserInterfaceUtil::UpdateAffectedQktRepNodes");
  if (!!m_spIProduct) QKT_CHECK_HR(UpdatePsnNodeCatProps(&m_spIProduct), "UpdatePsnNodeCatProps");
  // The values the PDM now holds become the reference, so the frame stays usable for a later OK
  // or Apply: those of the answer when it carries the node, else the values just sent, which
  // the graph does not know yet.
  unsigned char bCarried = FALSE;
  QKT_CHECK_HR(QKTPdmGraphUtil::CheckIfExistsInObjList(m_spIPdmNode, CarriedNodes, &bCarried),
               "QKTPdmGraphUtil::CheckIfExistsInObjList");
  if (bCarried) {
    QKT_CHECK_HR(FollowGraphNode(), "FollowGraphNode");
    QKT_CHECK_HR(FillFromPdmNode(), "FillFromPdmNode");
  } else {
    CATListPtrQKTDialogElementContainer Elements;
    QKT_CHECK_HR(m_pFormAttrListCont->GetListOfDialogElements(Elements), "m_pFormAttrListCont->GetListOfDialogElements");
    QKT_CHECK_HR(SaveShownValues(Elements), "SaveShownValues");
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::UpdatePsnNodeCatProps(const CATIProduct_var* ipspIProduct) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::UpdatePsnNodeCatProps", 0);
  QKT_ASSERT(ipspIProduct != NULL);
  if (!*ipspIProduct) QKT_RETURN_OK;
  CATIProduct_var spIProductOnReference;
  if (FAILED(QKTPsnTreeUtil::GetReferencePsnNode(*ipspIProduct, &spIProductOnReference, FALSE, FALSE))) {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  (void)QKTGlobVarsUtil::SetWritePsnNodeStdProps(TRUE);  // always succeeds
  (void)QKTCacheModeUtil::CheckCatiaProperties();        // never fails
  (void)QKTGlobVarsUtil::SetWritePsnNodeStdProps(FALSE);
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::OK() {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::OK", 0);
  if (!m_bUpdateItem) QKT_RETURN_OK;
  unsigned char bClose = TRUE;
  QKT_CHECK_HR(PerformUpdateItem(bClose), "PerformUpdateItem");
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::Apply() {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::Apply", 0);
  if (!m_bUpdateItem) QKT_RETURN_OK;
  unsigned char bClose = FALSE;
  QKT_CHECK_HR(PerformUpdateItem(bClose), "PerformUpdateItem");
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesFrame::Cancel() { QKT_RETURN_OK; }

void QKTPdmPropertiesFrame::ReinvokeDependendMethods(CATCommand* iFrom, CATNotification* iNotification,
                                                     CATCommandClientData iData) {
  QKTDebugUtil debug("QKTPdmPropertiesFrame::ReinvokeDependendMethods", 0);
  CATTry {
    if (m_pFormAttrListCont) m_pFormAttrListCont->ReinvokeDependendMethods(iFrom, iNotification, iData);
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}
