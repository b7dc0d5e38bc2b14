// The query-expand dialog and the expand's result-list hook that opens it.
#include "QKTQueryExpandDialog.h"

#include <new>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDlgContextualMenu.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgMultiList.h"
#include "CATDlgPushButton.h"
#include "CATDlgSeparator.h"
#include "CATError.h"
#include "CATRscCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTExpandSeam.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSessionDialog.h"
#include "QKTUserInterfaceUtil.h"

namespace {

const int kMaxCustomColumns = 199;

CATDialog* QueryExpandParentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetApplicationDocument() : nullptr;
}

HRESULT ShowQueryExpandDialog(const CATUnicodeString& iusClassName, const CATListValCATBaseUnknown_var& iRepNodes,
                              const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTQueryExpandDialog (result list)", 0);
  QKTQueryExpandDialog* pDialog = new (std::nothrow) QKTQueryExpandDialog();
  QKT_ASSERT(pDialog != NULL);
  pDialog->Build(iusClassName, iRepNodes, iusTitle);  // shows its own failure
  pDialog->SetVisibility(CATDlgShow);
  QKT_RETURN_OK;
}

// The expand shows its list results through this dialog.
const bool s_bResultListHookFilled = (QKTExpandSeam::SetResultListHook(&ShowQueryExpandDialog), true);

}  // namespace

QKTQueryExpandDialog::QKTQueryExpandDialog()
    : QKTDialog(QueryExpandParentWindow(), "QKTQueryExpandDialog", 0x10040001),
      m_bResultsOnly(0),
      m_pMainFrame(nullptr),
      m_pOuterResultFrame(nullptr),
      m_pDlgMultiList(nullptr),
      m_pListContextMenu(nullptr),
      m_pOpenInNewWindowButton(nullptr) {}

QKTQueryExpandDialog::~QKTQueryExpandDialog() {
  // The widgets are the dialog's children and go with it.
  m_pDlgMultiList = nullptr;
  m_ResultRepNodes.RemoveAll();
  if (!!m_spOwnedRepNodeCont) {
    QKT_CHECK_HR_TRACE(ReleaseRepNodeContainer(m_spOwnedRepNodeCont), "ReleaseRepNodeContainer");
    m_spOwnedRepNodeCont = NULL_var;
    CATError::CATCleanLastError();
  }
}

void QKTQueryExpandDialog::AdoptRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont) {
  m_spOwnedRepNodeCont = ispIRepNodeCont;
}

HRESULT QKTQueryExpandDialog::ReleaseRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont) {
  QKTDebugUtil debug("QKTQueryExpandDialog::ReleaseRepNodeContainer", 0);
  QKTIRepNodeCont_var spIRepNodeCont(ispIRepNodeCont);
  QKT_CHECK_VAR(spIRepNodeCont);
  QKT_CHECK_HR(spIRepNodeCont->Cleanup(), "spIRepNodeCont->Cleanup");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATBaseUnknown_var spBaseUnknownOnRepNodeCont(spIRepNodeCont);
  QKT_CHECK_HR(spIPdmNodeCont->RemoveRepNodeContainer(&spBaseUnknownOnRepNodeCont),
               "spIPdmNodeCont->RemoveRepNodeContainer");
  QKT_RETURN_OK;
}

CATString QKTQueryExpandDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTQueryExpandDialog";
  if (iLevel == 1) return "QKTQueryDialog";
  if (iLevel == 2) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 3);
}

void QKTQueryExpandDialog::Build(const CATUnicodeString& iusClassName, const CATListValCATBaseUnknown_var& iRepNodes,
                                 const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTQueryExpandDialog::Build", 0);
  CATTry {
    m_ResultRepNodes = iRepNodes;
    m_bResultsOnly = 1;
    m_pMainFrame = new CATDlgFrame(this, "QKTMainFrame", 0x80001);
    m_pMainFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    CATDlgLabel* pTitle = new CATDlgLabel(m_pMainFrame, "DialogTitle", 0);
    pTitle->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    pTitle->SetTitle(iusTitle);
    CATDlgSeparator* pSeparator = new CATDlgSeparator(m_pMainFrame, "Separator", 0);
    pSeparator->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    pSeparator->SetVisibility(CATDlgHide);
    m_pOuterResultFrame = new CATDlgFrame(m_pMainFrame, "OuterResultFrame", 0x80001);
    m_pOuterResultFrame->SetGridConstraints(2, 0, 1, 1, CATDlgAllSides);
    m_pDlgMultiList = new CATDlgMultiList(m_pOuterResultFrame, "AttributeList", 0xc0000);
    m_pDlgMultiList->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pDlgMultiList->SetVisibleTextWidth(60);
    m_pDlgMultiList->SetVisibleLineCount(25);

    CATListValCATUnicodeString names, displays;
    if (QKTSessionDialog::IsListViewSelected()) {
      names = QKTSessionDialog::GetCustomAttributes(iusClassName);
      displays = QKTSessionDialog::GetCustomAttributeDisplays(iusClassName);
    }
    const int customColumns = names.Size() < kMaxCustomColumns ? names.Size() : kMaxCustomColumns;
    CATListValCATUnicodeString titles;
    titles.Append("    ");
    // A header list shorter than the names leaves the further columns untitled.
    for (int i = 1; i <= customColumns; ++i) titles.Append(i <= displays.Size() ? displays[i] : CATUnicodeString());
    m_pDlgMultiList->SetColumnTitles(titles);
    CATUnicodeString usClassKey = iusClassName;
    usClassKey.ReplaceSubString(CATUnicodeString("/"), CATUnicodeString("_"));
    for (int i = 1; i <= customColumns; ++i) {
      const std::string key = std::string("QueryResultMultiList.") + usClassKey.ConvertToChar() + "." + names[i].ConvertToChar();
      const CATUnicodeString usWidth = CATRscCatalog::BuildResource("QKTQueryDialog", key.c_str(), nullptr, 0, "");
      if (usWidth.IsNull()) continue;
      int width = 0;
      if (usWidth.ConvertToNum(&width) == 0) width = 0;  // not a number hides the column
      if (width >= 1)
        m_pDlgMultiList->SetColumnTextWidth(i, width);
      else
        m_pDlgMultiList->SetColumnVisibility(i, CATDlgHide);
    }

    m_pListContextMenu = new CATDlgContextualMenu(m_pDlgMultiList, "DlgMultiListContextMenuId", 0x20000);

    CATListValCATUnicodeString actions;
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetQueryDialogActionsToAdd(&actions), "QKTSchemaUtil::GetQueryDialogActionsToAdd");
    if (actions.Locate("OpenInNewPdmWindow")) {
      CATDlgFrame* pButtonFrame = new CATDlgFrame(m_pMainFrame, "ButtonFrame", 0x80001);
      pButtonFrame->SetGridConstraints(3, 0, 2, 1, CATDlgAllSides);
      m_pOpenInNewWindowButton = new CATDlgPushButton(pButtonFrame, "OpenInNewPdmWindowButton", 0);
      m_pOpenInNewWindowButton->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
      AddCallbackId(AddAnalyseNotificationCB(m_pOpenInNewWindowButton, m_pOpenInNewWindowButton->GetPushBActivateNotification(),
                                             static_cast<CATCommandMethod>(&QKTQueryExpandDialog::OnOpenInNewPdmWindow), NULL));
    }
    for (CATNotification* pNotification : {GetDiaCANCELNotification(), GetDiaCLOSENotification(), GetWindCloseNotification()})
      AddCallbackId(AddAnalyseNotificationCB(this, pNotification, static_cast<CATCommandMethod>(&QKTQueryExpandDialog::Cancel), NULL));
    QKT_CHECK_HR_THROW(FillListWithRepNodeData(m_ResultRepNodes, iusClassName, m_pDlgMultiList), "FillListWithRepNodeData");
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

HRESULT QKTQueryExpandDialog::FillListWithRepNodeData(const CATListValCATBaseUnknown_var& iRepNodes,
                                                      const CATUnicodeString& iusClassName, CATDlgMultiList* pDlgMultiList) {
  QKTDebugUtil debug("QKTQueryExpandDialog::FillListWithRepNodeData", 0);
  QKT_ASSERT(pDlgMultiList != NULL);
  unsigned char bShowDisplayString = 1;
  QKT_CHECK_HR_TRACE(QKTSchemaUtil::ShowDisplayStringInListView(&bShowDisplayString),
                     "QKTSchemaUtil::ShowDisplayStringInListView");  // a failure counts as allowed
  // The class's columns are read once for all lines.
  const CATListValCATUnicodeString names = QKTSessionDialog::GetCustomAttributes(iusClassName);
  const int columns = pDlgMultiList->GetColumnCount();
  for (int i = 1; i <= iRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(iRepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKTIPdmNode_var spIPdmNode;
    unsigned char bFound = 0;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 0, &bFound), "spIRepNode->GetPdmNode");
    QKTINodeAttributes_var spINodeAttributesOnPdmNode(spIPdmNode);
    QKT_ASSERT(spINodeAttributesOnPdmNode != NULL_var);
    CATUnicodeString usDisplay;
    if (bShowDisplayString) QKT_CHECK_HR(spIRepNode->GetDisplayString(&usDisplay), "spIRepNode->GetDisplayString");
    pDlgMultiList->SetColumnItem(0, usDisplay);
    for (int j = 1; j < columns && j <= names.Size(); ++j) {
      CATUnicodeString usValue;
      if (FAILED(spINodeAttributesOnPdmNode->GetStringAttributeValue(names[j], &usValue, 0, 1)) || usValue.IsNull())
        usValue = "---";
      pDlgMultiList->SetColumnItem(j, usValue);
    }
  }
  QKT_RETURN_OK;
}

void QKTQueryExpandDialog::OnOpenInNewPdmWindow(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryExpandDialog::OnOpenInNewPdmWindow", 0);
  CATTry {
    CATListValCATBaseUnknown_var RepNodes;
    std::vector<int> rows(static_cast<size_t>(m_pDlgMultiList->GetSelectCount()));
    if (!rows.empty()) m_pDlgMultiList->GetSelect(rows.data(), static_cast<int>(rows.size()));
    for (int row : rows)
      if (row + 1 <= m_ResultRepNodes.Size()) RepNodes.Append(m_ResultRepNodes[row + 1]);
    if (rows.empty()) RepNodes = m_ResultRepNodes;
    QKTIQktFrmWindow_var spIQktFrmWindow;
    QKT_CHECK_HR_THROW(QKTDocUtil::CreateNewQktDocument(&spIQktFrmWindow, NULL), "QKTDocUtil::CreateNewQktDocument");
    QKT_CHECK_VAR_THROW(spIQktFrmWindow);
    QKTIRepNodeCont_var spIRepNodeCont;
    QKT_CHECK_HR_THROW(spIQktFrmWindow->GetRepNodeContainer(&spIRepNodeCont), "QKTIQktFrmWindow::GetRepNodeContainer");
    const CATListValQKTNodeRelationInfo NoRelations;
    QKT_CHECK_HR_THROW(QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont(RepNodes, &spIRepNodeCont, NoRelations),
                       "QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont");
    QKT_CHECK_HR_THROW(spIQktFrmWindow->Update(1, 0, ""), "QKTIQktFrmWindow::Update");
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

void QKTQueryExpandDialog::Cancel(CATCommand*, CATNotification* iNotif, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryExpandDialog::Cancel", 0);
  // A dialog of results only has nothing to come back to: it goes.
  SetVisibility(CATDlgHide);
  RequestDelayedDestruction();
  if (GetFather() && iNotif) SendNotification(GetFather(), iNotif);
}
