// The query dialog: its widgets from the schema, the class selector, Cancel, and its role as
// the part picker of a class attributes dialog.
#include "QKTQueryDialog.h"

#include <new>
#include <string>

#include "CATApplicationFrame.h"
#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgContextualMenu.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgMultiList.h"
#include "CATDlgPushButton.h"
#include "CATDlgSeparator.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "CATRscCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTExpDlgRelExpandInfo.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "QKTSessionDialog.h"
#include "QKTUserInterfaceUtil.h"

namespace {

CATDialog* QueryDialogParentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetApplicationDocument() : nullptr;
}

// A decimal resource of catalog "QKTQueryDialog"; iDefault when it is empty or no number.
int QueryDialogResourceNumber(const char* iKey, int iDefault) {
  const CATUnicodeString usText = CATRscCatalog::BuildResource("QKTQueryDialog", iKey, nullptr, 0, "");
  int value = iDefault;
  if (usText.IsNull() || usText.ConvertToNum(&value) == 0) return iDefault;
  return value;
}

// The part picker that the class attributes dialog opens: a query dialog offering part classes.
HRESULT OpenQueryPartPicker(QKTPartPickerOpener* ipOpener, QKTPartPicker** oppPicker) {
  QKTDebugUtil debug("QKTQueryDialog (part picker)", 0);
  QKT_ASSERT(ipOpener != NULL && oppPicker != NULL);
  QKTQueryDialog* pDialog = new (std::nothrow) QKTQueryDialog("QKTQueryDialog", 0x2040001);
  QKT_ASSERT(pDialog != NULL);
  pDialog->SetPartPickerOpener(ipOpener);
  pDialog->Build();  // shows its own failure
  pDialog->SetVisibility(CATDlgShow);
  *oppPicker = pDialog;
  QKT_RETURN_OK;
}

const bool s_bPartPickerRegistered = [] {
  QKTPartPickerCallbacks callbacks;
  callbacks.OpenPartPicker = &OpenQueryPartPicker;
  (void)QKTPartPickerSeam::SetCallbacks(callbacks);  // the library's own registration: none before
  return true;
}();

}  // namespace

QKTQueryDialog::QKTQueryDialog(const CATString& iDialogName, CATDlgStyle iStyle)
    : QKTDialog(QueryDialogParentWindow(), iDialogName, iStyle),
      m_pQueryInputFrame(nullptr),
      m_pActiveQueryClassInfo(nullptr),
      m_pOuterFormAttrListContFrame(nullptr),
      m_pQueryListDlgCombo(nullptr),
      m_pQueryMainFrame(nullptr),
      m_pOuterResultFrame(nullptr),
      m_pResultMultiList(nullptr),
      m_pResultContextMenu(nullptr),
      m_pReplaceExistingDlgCheckButton(nullptr),
      m_pCountDlgPushButton(nullptr),
      m_pClearAttributeValuesDlgPushButton(nullptr),
      m_pClearResultListDlgPushButton(nullptr),
      m_pOpenInNewPdmWindowDlgPushButton(nullptr),
      m_pExecuteExternalDlgPushButton(nullptr),
      m_bReplaceExisting(1),
      m_bShowResultsOnly(0),
      m_pPickerOpener(nullptr) {}

QKTQueryDialog::~QKTQueryDialog() {
  // Only this dialog is forgotten: another remembered query dialog stays remembered.
  QKTQueryDialog* pRemembered = nullptr;
  QKTUserInterfaceUtil::GetQueryDialog(&pRemembered);
  if (pRemembered == this) QKTUserInterfaceUtil::SetQueryDialog(nullptr);
  QKTPartPickerSeam::PickerEnded(this);
  for (auto it = m_QueryClassInfos.rbegin(); it != m_QueryClassInfos.rend(); ++it) {
    (*it)->m_RepNodes.RemoveAll();
    ReleaseContainers(&(*it)->m_Containers);
  }
  m_QueryClassInfos.clear();
  m_pActiveQueryClassInfo = nullptr;
  m_spIRepNodeOnCurrentlySelectedNode = NULL_var;
  m_ResultRepNodes.RemoveAll();
}

CATString QKTQueryDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTQueryDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

void QKTQueryDialog::ReleaseContainers(std::vector<QKTIRepNodeCont_var>* pContainers) {
  QKTDebugUtil debug("QKTQueryDialog::ReleaseContainers", 0);
  if (!pContainers || pContainers->empty()) return;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  if (FAILED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont))) spIPdmNodeCont = NULL_var;
  for (QKTIRepNodeCont_var& spIRepNodeCont : *pContainers) {
    if (!spIRepNodeCont) continue;
    // The rep trees go with the container; a failure leaves the container to the graph's checks.
    QKT_CHECK_HR_TRACE(spIRepNodeCont->Cleanup(), "spIRepNodeCont->Cleanup");
    if (!!spIPdmNodeCont) {
      CATBaseUnknown_var spHandle(spIRepNodeCont);
      QKT_CHECK_HR_TRACE(spIPdmNodeCont->RemoveRepNodeContainer(&spHandle), "spIPdmNodeCont->RemoveRepNodeContainer");
    }
  }
  pContainers->clear();
}

void QKTQueryDialog::ShowCallbackFailure(CATError* pError, const char* iFile, int iLine) {
  // The dialog and its results stay: the user may go on with them.
  QKTUserInterfaceUtil::ShowFailure(pError, iFile, iLine);
}

void QKTQueryDialog::Build() {
  QKTDebugUtil debug("QKTQueryDialog::Build", 0);
  typedef QKTQueryDialog D;
  CATTry {
    m_pQueryMainFrame = new CATDlgFrame(this, "QKTMainFrame", 0x80001);
    m_pQueryMainFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pQueryInputFrame = new CATDlgFrame(m_pQueryMainFrame, "QueryInputFrame", 0x80001);
    m_pQueryInputFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pOuterResultFrame = new CATDlgFrame(m_pQueryMainFrame, "OuterResultFrame", 0x80001);
    m_pOuterResultFrame->SetGridConstraints(0, 1, 1, 1, CATDlgAllSides);

    CATDlgLabel* pClassesLabel = new CATDlgLabel(m_pQueryInputFrame, "ClassesListLabel", 0);
    pClassesLabel->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    pClassesLabel->SetTitle(CATMsgCatalog::BuildMessage("QKTQueryDialog", "QueryClassesListLabel", nullptr, 0, ""));
    CATDlgSeparator* pClassSeparator = new CATDlgSeparator(m_pQueryInputFrame, "ClassListSeparator", 0x40000);
    pClassSeparator->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    pClassSeparator->SetVisibility(CATDlgHide);
    m_pQueryListDlgCombo = new CATDlgCombo(m_pQueryInputFrame, "QKTQueryList", 0x40000);
    m_pQueryListDlgCombo->SetGridConstraints(2, 0, 1, 1, CATDlgAllSides);
    CATDlgLabel* pEmptyLabel = new CATDlgLabel(m_pQueryInputFrame, "EmptySeperatorLabel", 0);
    pEmptyLabel->SetGridConstraints(3, 0, 1, 1, CATDlgAllSides);
    pEmptyLabel->SetVisibility(CATDlgHide);
    CATDlgLabel* pAttributesLabel = new CATDlgLabel(m_pQueryInputFrame, "ClassesListLabel", 0);
    pAttributesLabel->SetGridConstraints(4, 0, 1, 1, CATDlgAllSides);
    pAttributesLabel->SetTitle(CATMsgCatalog::BuildMessage("QKTQueryDialog", "QueryAttributeListLabel", nullptr, 0, ""));
    CATDlgSeparator* pAttributeSeparator = new CATDlgSeparator(m_pQueryInputFrame, "AttributeFrameSeparator", 0x40000);
    pAttributeSeparator->SetGridConstraints(5, 0, 1, 1, CATDlgAllSides);
    pAttributeSeparator->SetVisibility(CATDlgHide);
    m_pOuterFormAttrListContFrame = new CATDlgFrame(m_pQueryInputFrame, "OuterFormAttrListContFrame", 0x80001);
    m_pOuterFormAttrListContFrame->SetGridConstraints(6, 0, 1, 1, CATDlgAllSides);

    const int height = QueryDialogResourceNumber("QueryAttributeFrameHeight", 330);
    const int width = QueryDialogResourceNumber("QueryAttributeFrameWidth", 260);

    CATListPtrQKTSchemaObject SchemaObjects;
    if (m_pPickerOpener) {
      CATListValCATUnicodeString PartClassNames;
      QKT_CHECK_HR_THROW(QKTSchemaUtil::GetPartClassNames(&PartClassNames), "QKTSchemaUtil::GetPartClassNames");
      for (int i = 1; i <= PartClassNames.Size(); ++i) {
        QKTSchemaObject* pSchemaObject = nullptr;
        QKT_CHECK_HR_THROW(QKTSchemaUtil::GetSchemaObjectPtr(PartClassNames[i], &pSchemaObject),
                           "QKTSchemaUtil::GetSchemaObjectPtr");
        SchemaObjects.Append(pSchemaObject);
      }
    } else {
      QKT_CHECK_HR_THROW(QKTSchemaUtil::GetSchemaObjectsHavingAction("Query", &SchemaObjects),
                         "QKTSchemaUtil::GetSchemaObjectsHavingAction");
    }
    for (int i = 1; i <= SchemaObjects.Size(); ++i) {
      QKTSchemaObject* pSchemaObject = SchemaObjects[i];
      QKT_ASSERT_THROW(pSchemaObject != NULL);
      QKT_CHECK_HR_THROW(BuildQueryDialogWidgets(pSchemaObject, height, width, i == 1), "BuildQueryDialogWidgets");
    }
    m_pQueryListDlgCombo->SetVisibleTextWidth(20);

    CATListValCATUnicodeString Actions;
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetQueryDialogActionsToAdd(&Actions), "QKTSchemaUtil::GetQueryDialogActionsToAdd");
    if (Actions.Size() > 0) {
      CATDlgFrame* pButtonFrame = new CATDlgFrame(m_pQueryMainFrame, "ButtonFrame", 0x80001);
      pButtonFrame->SetGridConstraints(1, 0, 2, 1, CATDlgAllSides);
      int column = 1;
      if (Actions.Locate("ReplaceExisting")) {
        m_pReplaceExistingDlgCheckButton = new CATDlgCheckButton(pButtonFrame, "ReplaceExistingCheckButton", 0x100000);
        m_pReplaceExistingDlgCheckButton->SetGridConstraints(0, column++, 1, 1, CATDlgAllSides);
        m_pReplaceExistingDlgCheckButton->SetState(CATDlgCheck);
        AddCallbackId(AddAnalyseNotificationCB(m_pReplaceExistingDlgCheckButton,
                                               m_pReplaceExistingDlgCheckButton->GetChkBModifyNotification(),
                                               static_cast<CATCommandMethod>(&D::OnReplaceExistingCheckButtonModifyed), NULL));
      }
      struct Button {
        const char* action;
        const char* name;
        CATDlgPushButton** ppButton;
        void (D::*callback)(CATCommand*, CATNotification*, CATCommandClientData);
      };
      const Button buttons[] = {
          {"Count", "CountButton", &m_pCountDlgPushButton, &D::OnCount},
          {"ClearAttributeValues", "ClearAttributeValuesButton", &m_pClearAttributeValuesDlgPushButton,
           &D::OnClearAttributeValues},
          {"ClearResultList", "ClearResultListButton", &m_pClearResultListDlgPushButton, &D::OnClearResultList},
          {"OpenInNewPdmWindow", "OpenInNewPdmWindowButton", &m_pOpenInNewPdmWindowDlgPushButton,
           &D::OnOpenInNewPdmWindow},
          {"ExecuteExternal", "ExecuteExternalButton", &m_pExecuteExternalDlgPushButton, &D::OnExecuteExternal},
      };
      for (const Button& button : buttons) {
        if (!Actions.Locate(button.action)) continue;
        CATDlgPushButton* pButton = new CATDlgPushButton(pButtonFrame, button.name, 0);
        pButton->SetGridConstraints(0, column++, 1, 1, CATDlgAllSides);
        *button.ppButton = pButton;
        AddCallbackId(AddAnalyseNotificationCB(pButton, pButton->GetPushBActivateNotification(),
                                               static_cast<CATCommandMethod>(button.callback), NULL));
      }
    }

    if (m_pQueryListDlgCombo->GetLineCount() > 0) {
      m_pQueryListDlgCombo->SetSelect(-1);
      m_pQueryListDlgCombo->SetSelect(0);
    } else {
      SetButtonSensitivity(CATDlgDialog::OK, CATDlgDisable);
    }
    AddCallbackId(AddAnalyseNotificationCB(m_pQueryListDlgCombo, m_pQueryListDlgCombo->GetComboSelectNotification(),
                                           static_cast<CATCommandMethod>(&D::OnListSelect), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(), static_cast<CATCommandMethod>(&D::OnQueryPressed), NULL));
    for (CATNotification* pNotification : {GetDiaCANCELNotification(), GetDiaCLOSENotification(), GetWindCloseNotification()})
      AddCallbackId(AddAnalyseNotificationCB(this, pNotification, static_cast<CATCommandMethod>(&D::Cancel), NULL));
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

HRESULT QKTQueryDialog::BuildQueryDialogWidgets(QKTSchemaObject* ipSchemaObject, int iFrameHeight, int iFrameWidth,
                                                bool ibFirst) {
  QKTDebugUtil debug("QKTQueryDialog::BuildQueryDialogWidgets", 0);
  typedef QKTQueryDialog D;
  QKT_ASSERT(ipSchemaObject != NULL);
  QKT_ASSERT(m_pQueryListDlgCombo != NULL && m_pOuterFormAttrListContFrame != NULL && m_pOuterResultFrame != NULL);
  const CATUnicodeString usName = ipSchemaObject->GetName();
  // Without a text in the schema's catalog the display name itself names the class.
  CATUnicodeString usLine = QKTSchemaUtil::GetCurrentSchemaNlsString(ipSchemaObject->GetDisplayName());
  if (usLine.IsNull()) usLine = ipSchemaObject->GetDisplayName();
  m_pQueryListDlgCombo->SetLine(usLine);
  m_QueryClassNames.Append(usName);

  m_QueryClassInfos.push_back(std::make_unique<QKTQueryClassInfo>());
  QKTQueryClassInfo* pInfo = m_QueryClassInfos.back().get();
  if (ibFirst) m_pActiveQueryClassInfo = pInfo;
  pInfo->m_usClassName = usName;

  const CATString frameName(usName.ConvertToChar());
  CATDlgFrame* pFormFrame = new CATDlgFrame(m_pOuterFormAttrListContFrame, frameName, 0x80001);
  if (ibFirst) {
    pFormFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    pFormFrame->SetVisibility(CATDlgShow);
  } else {
    pFormFrame->SetVisibility(CATDlgHide);
  }
  QKTSchemaForm* pForm = nullptr;
  QKT_CHECK_HR(ipSchemaObject->GetFormPtr(CATUnicodeString("Query"), &pForm), "QKTSchemaNode::GetFormPtr");
  QKT_ASSERT(pForm != NULL);
  QKTFormAttrListCont* pFormAttrListCont = new QKTFormAttrListCont(pFormFrame, pForm, CATBaseUnknown_var());
  pFormAttrListCont->Build();  // shows its own failures; the dialog goes on without them
  pFormAttrListCont->SetRectDimensions(1, 1, iFrameHeight, iFrameWidth);
  pFormAttrListCont->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
  pInfo->m_pFormFrame = pFormFrame;

  CATDlgFrame* pResultFrame = new CATDlgFrame(m_pOuterResultFrame, frameName, 0x80001);
  if (ibFirst) {
    pResultFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    pResultFrame->SetVisibility(CATDlgShow);
  } else {
    pResultFrame->SetVisibility(CATDlgHide);
  }
  pInfo->m_pResultFrame = pResultFrame;

  CATDlgMultiList* pList = new CATDlgMultiList(pResultFrame, "AttributeList", 0xc0000);
  pList->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
  pList->SetVisibleTextWidth(60);
  pList->SetVisibleLineCount(25);

  SetResultColumns(pList, usName, nullptr);

  AddCallbackId(AddAnalyseNotificationCB(pList, pList->GetListColumnActivateNotification(),
                                         static_cast<CATCommandMethod>(&D::SelectionProcess), reinterpret_cast<CATCommandClientData>(3)));
  AddCallbackId(AddAnalyseNotificationCB(pList, pList->GetListActivateNotification(),
                                         static_cast<CATCommandMethod>(&D::SelectionProcess), reinterpret_cast<CATCommandClientData>(4)));
  AddCallbackId(AddAnalyseNotificationCB(pList, pList->GetListSelectNotification(),
                                         static_cast<CATCommandMethod>(&D::SelectionProcess), reinterpret_cast<CATCommandClientData>(5)));
  pInfo->m_pContextMenu = new CATDlgContextualMenu(pList, "DlgMultiListContextMenuId", 0x20000);
  AddCallbackId(AddAnalyseNotificationCB(pList, pList->GetListContextualLineNotification(),
                                         static_cast<CATCommandMethod>(&D::OnDlgMultiListContext), NULL));
  QKT_RETURN_OK;
}

void QKTQueryDialog::OnListSelect(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryDialog::OnListSelect", 0);
  const int line = m_pQueryListDlgCombo ? m_pQueryListDlgCombo->GetSelect() : -1;
  if (line < 0 || line >= static_cast<int>(m_QueryClassInfos.size())) {
    SetButtonSensitivity(CATDlgDialog::OK, CATDlgDisable);
    return;
  }
  QKTQueryClassInfo* pSelected = m_QueryClassInfos[static_cast<size_t>(line)].get();
  if (m_pActiveQueryClassInfo && pSelected->m_pFormFrame != m_pActiveQueryClassInfo->m_pFormFrame) {
    // The selected class's frames take the place (and the grid cell) of the shown ones; each
    // class keeps its form values and results.
    m_pActiveQueryClassInfo->m_pFormFrame->SetVisibility(CATDlgHide);
    m_pActiveQueryClassInfo->m_pResultFrame->SetVisibility(CATDlgHide);
    pSelected->m_pFormFrame->SetGridConstraints(m_pActiveQueryClassInfo->m_pFormFrame->GetGridConstraints());
    pSelected->m_pResultFrame->SetGridConstraints(m_pActiveQueryClassInfo->m_pResultFrame->GetGridConstraints());
    m_pActiveQueryClassInfo = pSelected;
    pSelected->m_pFormFrame->SetVisibility(CATDlgShow);
    pSelected->m_pResultFrame->SetVisibility(CATDlgShow);
  }
  SetButtonSensitivity(CATDlgDialog::OK, CATDlgEnable);
}

void QKTQueryDialog::Cancel(CATCommand*, CATNotification* iNotif, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryDialog::Cancel", 0);
  SetVisibility(CATDlgHide);
  // A picker serves one pick: cancelled, it ends (its opener goes on without a part).
  if (m_pPickerOpener) RequestDelayedDestruction();
  if (GetFather() && iNotif) SendNotification(GetFather(), iNotif);
}

void QKTQueryDialog::OpenerReplaced(QKTPartPickerOpener* ipNewOpener) {
  // The seam hands picks to the opener of the moment; this only keeps the picker role.
  if (ipNewOpener) m_pPickerOpener = ipNewOpener;
}

void QKTQueryDialog::OpenerEnded() {
  QKTDebugUtil debug("QKTQueryDialog::OpenerEnded", 0);
  QKTPartPickerSeam::PickerEnded(this);
  SetVisibility(CATDlgHide);
  RequestDelayedDestruction();
}
