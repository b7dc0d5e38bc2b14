/*
 * Gives the nodes of the rep tree their look in the graph: icon, colour and tooltip. UpdateElem
 * does the work for one node; it reaches the rep node through the navigation instance, asks for
 * its icon, its rights and the state of its file, and sets the result on the graph node. The
 * tooltip takes a detour: UpdateElem stores the text in the object, and ModifyShortHelp hands it
 * out later, so it has an effect only after an update. Whether a file has unsaved changes is
 * remembered for the current action, because the same node may be updated repeatedly.
 */
#include "QKTENavigModifyOnRepNode_node.h"

#include "CATError.h"
#include "CATIGraphNode.h"
#include "CATIProduct.h"
#include "CATNavigInstance.h"
#include "QKTArchiveUtil.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToPsn.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTPdmSessionUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaNode.h"

QKTENavigModifyOnRepNode_node::QKTENavigModifyOnRepNode_node() = default;
QKTENavigModifyOnRepNode_node::~QKTENavigModifyOnRepNode_node() = default;

namespace {
// Codes for SetColor, one for each state that is coloured. A read-only node without changes has no
// code and is drawn with both switches off.
const int kColorModifiedEditable = 0xF4;
const int kColorEditable = 0xF6;
const int kColorModifiedReadOnly = 0xF7;
const int kColorNoFile = 0xF8;
const int kColorLocked = 0xF9;

// The two colouring switches always go together, the second one first.
void SetSwitches(const CATIGraphNode_var& spIGraphNode, int iOn) {
  spIGraphNode->SetColorOnFrame(iOn);
  spIGraphNode->SetColorOnText(iOn);
}
// Turns the switches on as well, since an earlier update may have left them off.
void SetColorCode(const CATIGraphNode_var& spIGraphNode, int iColorCode) {
  SetSwitches(spIGraphNode, 1);
  spIGraphNode->SetColor(iColorCode);
}
}  // namespace

// Returns nothing, so the checks throw and the handler at the end turns a failure into a trace
// entry. The icon is set before the rights are asked for, which means that a node whose rights
// cannot be read still shows its icon.
void QKTENavigModifyOnRepNode_node::UpdateElem(CATNavigInstance* pInstance) {
  QKTDebugUtil debug("QKTENavigModifyOnRepNode_node::UpdateElem", 0);
  CATTry {
    QKT_ASSERT_THROW(pInstance != NULL);
    QKTIRepNode_var spIRepNode(pInstance->GetReference());
    QKT_CHECK_VAR_THROW(spIRepNode);
    CATUnicodeString usPdmNodeKey;
    if (FAILED(spIRepNode->GetPdmNodeKey(&usPdmNodeKey))) {
      // A rep node without PDM node keeps its look; the message only goes to the trace.
      CATError* pError = QKTMessageUtil::FunctionalityNotImplemented();
      QKT_ASSERT_THROW(pError != NULL);
      QKT_TRACE("QKTENavigModifyOnRepNode_node::UpdateElem -> " + pError->GetNLSMessage());
      // The error was created only for its text and is not thrown, so it is released here.
      pError->Release();
      return;
    }
    if (usPdmNodeKey == "DEFAULT_ROOT_NODE") return;

    CATIGraphNode_var spIGraphNodeOnThis(this);
    QKT_CHECK_VAR_THROW(spIGraphNodeOnThis);
    CATUnicodeString usIconName;
    QKT_CHECK_HR_THROW(GetIconForNode(spIRepNode, &usIconName), "GetIconForNode");
    spIGraphNodeOnThis->SetIconName(usIconName);

    unsigned char bIsCatiaFile = 0;
    QKT_CHECK_HR_THROW(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNode, &bIsCatiaFile),
                       "QKTRepTreeUtil::RepresentsCatiaFileNode");
    unsigned char bIsFileOrPart = bIsCatiaFile;
    if (QKTPdmSessionUtil::UseBomPartStructure()) {
      // In the BOM structure a part counts like a file, so its check-out right matters for the
      // colour too.
      unsigned char bIsPart = 0;
      QKT_CHECK_HR_THROW(QKTRepTreeUtil::RepresentsPdmPartNode(spIRepNode, &bIsPart),
                         "QKTRepTreeUtil::RepresentsPdmPartNode");
      bIsFileOrPart = bIsCatiaFile || bIsPart;
    }
    unsigned char bIsReadOnly = 0, bIsEditOrCheckOutAllowed = 0;
    QKT_CHECK_HR_THROW(PdmNodeIsReadOnly(spIRepNode, &bIsReadOnly, bIsFileOrPart ? &bIsEditOrCheckOutAllowed : NULL),
                       "PdmNodeIsReadOnly");
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR_THROW(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
    unsigned char bHasFile = 1;
    QKT_CHECK_HR_THROW(QKTInfoUtil::PdmDocumentHasFile(spIPdmNode, &bHasFile), "QKTInfoUtil::PdmDocumentHasFile");

    if (bIsCatiaFile && !bHasFile) {
      // A missing file goes before all other states, and there is nothing whose changes could be
      // looked up.
      SetColorCode(spIGraphNodeOnThis, kColorNoFile);
    } else {
      // The order of the tests matters. For a file, no edit and no check-out right gives 0xF9,
      // check-out without edit gives no colour, and the edit right gives 0xF6. For a node that is
      // neither file nor part the check-out answer was not asked for and is still 0, so
      // bIsFileOrPart has to be tested with it.
      if (bIsFileOrPart && !bIsEditOrCheckOutAllowed)
        SetColorCode(spIGraphNodeOnThis, kColorLocked);
      else if (bIsReadOnly)
        SetSwitches(spIGraphNodeOnThis, 0);
      else
        SetColorCode(spIGraphNodeOnThis, kColorEditable);
      unsigned char bDirtyCatiaFile = 0;
      QKT_CHECK_HR_THROW(DirtyStateForCurrentAction(spIRepNode, &bDirtyCatiaFile), "PdmNodeIsDirtyCatiaFileNode");
      // Unsaved changes override the colour chosen above. A locked file is also read-only and
      // turns from 0xF9 to 0xF7, and a read-only one gets its switches turned on again.
      if (bDirtyCatiaFile) SetColorCode(spIGraphNodeOnThis, bIsReadOnly ? kColorModifiedReadOnly : kColorModifiedEditable);
    }
    QKT_CHECK_HR_THROW(UpdateTooltipString(spIRepNode), "UpdateTooltipString");
  }
  CATCatch(CATError, pError) {
    // Drawing goes on with what was set; the error pool owns the error.
    QKT_TRACE("QKTENavigModifyOnRepNode_node::UpdateElem -> caught exception:");
    QKT_TRACE(pError->GetNLSMessage());
  }
  CATEndTry;
}

// An empty text leaves the graph's own help untouched. The return value is 0 in both cases.
int QKTENavigModifyOnRepNode_node::ModifyShortHelp(CATUnicodeString& ioShortHelp) {
  QKTDebugUtil debug("QKTENavigModifyOnRepNode_node::ModifyShortHelp", 0);
  if (!m_usTooltipString.IsNull()) {
    QKT_TRACE("QKTENavigModifyOnRepNode_node::ModifyShortHelp -> changing tooltip string from [" + ioShortHelp +
              "] to [" + m_usTooltipString + "]");
    ioShortHelp = m_usTooltipString;
  }
  return 0;
}

HRESULT QKTENavigModifyOnRepNode_node::GetIconForNode(const QKTIRepNode_var& spIRepNode, CATUnicodeString* pusIconName) {
  QKTDebugUtil debug("QKTENavigModifyOnRepNode_node::GetIconForNode", 0);
  QKT_ASSERT(pusIconName != NULL);
  *pusIconName = CATUnicodeString();
  QKT_CHECK_VAR(spIRepNode);
  QKTIPdmNode_var spIPdmNode;
  // A rep node without PDM node is an ordinary case here and gets the default icon.
  if (FAILED(spIRepNode->GetPdmNode(&spIPdmNode, 0, NULL))) {
    *pusIconName = "QKTCatiaV5";
    QKT_RETURN_OK;
  }
  QKT_ASSERT(spIPdmNode != NULL_var);
  QKTSchemaNode* pSchemaNode = NULL;
  QKT_CHECK_HR(spIPdmNode->GetSchemaNodePtr(&pSchemaNode), "spIPdmNode->GetSchemaNodePtr");
  // Both a missing schema node and a schema node without an icon end at the default name, so a
  // successful call never hands out an empty one.
  if (pSchemaNode) *pusIconName = pSchemaNode->GetIcon();
  if (pusIconName->IsNull()) *pusIconName = "QKTCatiaV5";
  QKT_RETURN_OK;
}

// Read-only refers to the edit right alone: a node that may be checked out but not edited is still
// read-only. The second answer joins both rights with "or", and the check-out right is asked for
// only when the caller passes a pointer for it.
HRESULT QKTENavigModifyOnRepNode_node::PdmNodeIsReadOnly(const QKTIRepNode_var& spIRepNode,
                                                         unsigned char* pbIsReadOnly,
                                                         unsigned char* pbIsEditOrCheckOutAllowed) {
  QKTDebugUtil debug("QKTENavigModifyOnRepNode_node::PdmNodeIsReadOnly", 0);
  QKT_ASSERT(pbIsReadOnly != NULL);
  *pbIsReadOnly = 0;
  QKT_CHECK_VAR(spIRepNode);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
  unsigned char bIsEditAllowed = 0;
  QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsEditAllowed(spIPdmNode, &bIsEditAllowed), "QKTInfoUtil::PdmObjectIsEditAllowed");
  *pbIsReadOnly = bIsEditAllowed ? 0 : 1;
  if (pbIsEditOrCheckOutAllowed) {
    unsigned char bIsCheckOutAllowed = 0;
    QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsCheckOutAllowed(spIPdmNode, &bIsCheckOutAllowed),
                 "QKTInfoUtil::PdmObjectIsCheckOutAllowed");
    *pbIsEditOrCheckOutAllowed = (bIsEditAllowed || bIsCheckOutAllowed) ? 1 : 0;
  }
  QKT_RETURN_OK;
}

// Answers 0 for anything that is not a CATIA file. An archive is judged through the product that
// corresponds to it in the session, every other file through its path in the exchange map.
HRESULT QKTENavigModifyOnRepNode_node::PdmNodeIsDirtyCatiaFileNode(const QKTIRepNode_var& spIRepNode,
                                                                   unsigned char* pbDirtyCatiaFile) {
  QKTDebugUtil debug("QKTENavigModifyOnRepNode_node::PdmNodeIsDirtyCatiaFileNode", 0);
  QKT_ASSERT(pbDirtyCatiaFile != NULL);
  *pbDirtyCatiaFile = 0;
  QKT_CHECK_VAR(spIRepNode);
  unsigned char bIsCatiaFile = 0;
  CATUnicodeString usFileName, usCatiaDocType;
  QKT_CHECK_HR(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNode, &bIsCatiaFile, &usFileName, &usCatiaDocType),
               "QKTRepTreeUtil::RepresentsCatiaFileNode");
  if (!bIsCatiaFile) QKT_RETURN_OK;
  QKTILinkToPsn_var spILinkToPsn(spIRepNode);
  QKT_CHECK_VAR(spILinkToPsn);

  if (usCatiaDocType == usDVZARCHIVE) {
    unsigned char bExists = 0;
    CATIProduct_var spIProductOnArchiveRoot;
    QKT_CHECK_HR(spILinkToPsn->CorrespondingPsnNodeExists(&bExists, &spIProductOnArchiveRoot),
                 "spILinkToPsn->CorrespondingPsnNodeExists");
    // An archive with no corresponding product in the session is reported as unmodified.
    if (!bExists) QKT_RETURN_OK;
    unsigned char bIsDirty = 0;
    if (FAILED(QKTArchiveUtil::IsArchiveDirty(spIProductOnArchiveRoot, &bIsDirty))) {
      QKT_TRACE("QKTENavigModifyOnRepNode_node::PdmNodeIsDirtyCatiaFileNode -> QKTArchiveUtil::IsArchiveDirty !");
      QKT_RETURN_OK;
    }
    *pbDirtyCatiaFile = bIsDirty ? 1 : 0;
    QKT_RETURN_OK;
  }

  CATUnicodeString usExMapFilePath;
  if (FAILED(QKTFileUtil::CreateExMapFilePath(usFileName, &usExMapFilePath))) {
    // A file whose place cannot be named is shown as modified: better a warning colour than
    // changes that look saved.
    *pbDirtyCatiaFile = 1;
    QKT_RETURN_OK;
  }
  // The check for unsaved changes treats a design table separately and also wants to know whether
  // its parent document is in the session; for other files that value stays 0.
  const unsigned char bIsDesignTable = usCatiaDocType == usDESIGNTABLE ? 1 : 0;
  unsigned char bParentIsInSession = 0;
  if (bIsDesignTable) {
    const HRESULT hr = QKTRepTreeUtil::ParentCatDocObjIsInSession(spIRepNode, &bParentIsInSession);
    // The failure is traced and read as "parent not in session", so the check below still takes
    // place.
    if (FAILED(hr)) {
      QKT_CHECK_HR_TRACE(hr, "QKTRepTreeUtil::ParentCatDocObjIsInSession");
      bParentIsInSession = 0;
    }
  }
  unsigned char bNeedsToBeSaved = 0;
  // Counts as modified for the same reason as a file whose path cannot be built.
  if (FAILED(QKTDocUtil::DocumentNeedsToBeSavedInPdm(usExMapFilePath, &bNeedsToBeSaved, bIsDesignTable,
                                                     bParentIsInSession))) {
    QKT_TRACE("QKTENavigModifyOnRepNode_node::PdmNodeIsDirtyCatiaFileNode -> QKTDocUtil::DocumentNeedsToBeSavedInPdm !");
    *pbDirtyCatiaFile = 1;
    QKT_RETURN_OK;
  }
  *pbDirtyCatiaFile = bNeedsToBeSaved ? 1 : 0;
  QKT_RETURN_OK;
}

// Keeps the last answer together with the action index and the rep node it was found for, and asks
// again as soon as either differs. A change made during an action therefore shows up only when the
// index has moved on. The answer is stored after a successful check only, so a failure is not
// remembered.
HRESULT QKTENavigModifyOnRepNode_node::DirtyStateForCurrentAction(const QKTIRepNode_var& spIRepNode,
                                                                  unsigned char* pbDirtyCatiaFile) {
  int currentActionIndex = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetCurrentActionIndex(&currentActionIndex), "QKTGlobVarsUtil::GetCurrentActionIndex");
  // Serves only as a key for comparison; it is not used to reach the node and holds no reference
  // to it.
  const void* pRepNode = spIRepNode.Impl();
  if (m_bDirtyStateCached && m_DirtyStateActionIndex == currentActionIndex && m_pDirtyStateRepNode == pRepNode) {
    *pbDirtyCatiaFile = m_bCachedDirtyState;
    QKT_RETURN_OK;
  }
  unsigned char bDirty = 0;
  QKT_CHECK_HR(PdmNodeIsDirtyCatiaFileNode(spIRepNode, &bDirty), "PdmNodeIsDirtyCatiaFileNode");
  m_bDirtyStateCached = true;
  m_DirtyStateActionIndex = currentActionIndex;
  m_pDirtyStateRepNode = pRepNode;
  m_bCachedDirtyState = bDirty;
  *pbDirtyCatiaFile = bDirty;
  QKT_RETURN_OK;
}

// Takes the tooltip from the attribute that the schema node names. If the schema names none, or
// the node does not define it, the method succeeds and leaves m_usTooltipString as it was.
HRESULT QKTENavigModifyOnRepNode_node::UpdateTooltipString(const QKTIRepNode_var& spIRepNode) {
  QKTDebugUtil debug("QKTENavigModifyOnRepNode_node::UpdateTooltipString", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNode);
  QKTSchemaNode* pSchemaNode = NULL;
  QKT_CHECK_HR(spIPdmNode->GetSchemaNodePtr(&pSchemaNode), "spIPdmNode->GetSchemaNodePtr");
  // Required here, while GetIconForNode can do without a schema node by falling back to a default.
  QKT_ASSERT(pSchemaNode != NULL);
  const CATUnicodeString usTooltipAttribute = pSchemaNode->GetTooltipAttribute();
  if (usTooltipAttribute.IsNull()) QKT_RETURN_OK;
  QKTINodeAttributes_var spINodeAttribtes(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttribtes);
  unsigned char bIsDefined = 0;
  QKT_CHECK_HR(spINodeAttribtes->AttributeIsDefined(usTooltipAttribute, &bIsDefined),
               "spINodeAttribtes->AttributeIsDefined");
  // Asked beforehand so that a node lacking the attribute does not end up as a failure of
  // GetAttribute.
  if (!bIsDefined) QKT_RETURN_OK;
  QKTNodeAttr* pNodeAttr = NULL;  // owned by the node
  QKT_CHECK_HR(spINodeAttribtes->GetAttribute(usTooltipAttribute, &pNodeAttr), "spINodeAttribtes->GetAttributePtr");
  QKT_ASSERT(pNodeAttr != NULL);
  // Stored as text, because the attribute belongs to the node and ModifyShortHelp needs the value
  // after this call has ended.
  m_usTooltipString = pNodeAttr->ToString();
  QKT_RETURN_OK;
}
