// The update dialog: building it, the job rows, the parameters, starting the update and its
// output.
#include "QKTUpdateParamsDialog.h"

#include <new>
#include <utility>
#include <vector>

#include "CATCSO.h"
#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgMultiList.h"
#include "CATDlgPushButton.h"
#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATINavigateObject.h"
#include "CATIProduct.h"
#include "CATMsgCatalog.h"
#include "CATPathElement.h"
#include "CATRscCatalog.h"
#include "QKTCmd.h"
#include "QKTDebugUtil.h"
#include "QKTDialogParent.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTInfoListDialog.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTLoadManager.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPsnNode.h"
#include "QKTPdmMessage.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTUIDialogSeams.h"
#include "QKTUpdatePdmMgr.h"
#include "QKTUpdateUISeam.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTVisUtil.h"

// Shows the jobs of one update run, takes the user's parameters, starts the run and shows its
// messages. Functions registered at load time let the update open the dialog and refresh it. Build
// creates the widgets and FillSyncDialog the rows; OkPressed stores the parameters, remembers the
// dialog and calls DoUpdate; a refresh then reaches UpdateDialog, which moves new messages into
// the output through UpdateOutputText and sets the status line. Row r belongs to record r+1 of
// m_PsnNodesForUpdate and to index r of the other job vectors, so rows must not be reordered.
CATImplementClass(QKTUpdateParamsDialog, Implementation, CATDlgDialog, CATNull)

namespace {

// Columns 0 to 5 show file name, PDM description, CATIA identification, lock holder, state and
// operation; column 6 shows the result. The last two are hidden and carry numbers for the code.
const int kJobColumnCount = 9;
const int kJobResultColumn = 6;
// Holds the output line at which the messages of the row begin, as text: "-1" for a new document
// without messages so far, empty for other rows until their first message.
const int kJobTraceLineColumn = 7;
// Holds the number of the record counted from 1, so row 0 carries "1". CheckRowOfRecord compares
// it with the row before a result is written.
const int kJobRecordColumn = 8;

// Looks up a catalog text without parameters and with an empty default. Rows are later recognized
// by comparing such texts, so writer and reader must use the same key.
CATUnicodeString UpdateParamsText(const char* iCatalog, const char* iKey) {
  return CATMsgCatalog::BuildMessage(iCatalog, iKey, NULL, 0, "");
}

CATUnicodeString JobText(int iValue) {
  CATUnicodeString usNumber;
  usNumber.BuildFromNum(iValue);
  return usNumber;
}

// A decimal number of the text; 0 when it is none.
int JobNumber(const CATUnicodeString& iusText) {
  int iValue = 0;
  // An empty cell thus reads as 0, while "-1" stays -1. GetListItemTraceStartLineIndex relies on
  // this difference.
  if (iusText.ConvertToNum(&iValue) != 1) iValue = 0;
  return iValue;
}

// Every line break of a message becomes a blank: one message, one line of the output. The text
// is taken over: a line without line break is handed on as it is, without a copy (the output of
// a large update holds many lines).
CATUnicodeString OutputLine(CATUnicodeString iusText) {
  const std::string& text = iusText.StdString();
  if (text.find('\n') == std::string::npos) return iusText;
  // Only a text with a line break is copied, because the original is reached through a const
  // reference. "a\nb" becomes "a b", and a break at the end becomes a blank at the end.
  std::string oneLine = text;
  for (char& c : oneLine)
    if (c == '\n') c = ' ';
  return CATUnicodeString(oneLine.c_str(), oneLine.size());
}

// Writes the result of a row unless the row shows it already.
void SetRowResult(CATDlgMultiList* ipList, int iRow, const CATUnicodeString& iusResult) {
  CATUnicodeString usShown;
  // When the cell cannot be read, the result is written anyway.
  if (ipList->GetColumnItem(kJobResultColumn, usShown, iRow) && usShown == iusResult) return;
  ipList->SetColumnItem(kJobResultColumn, iusResult, iRow, CATDlgDataModify);
}

// QuickSort hands over pointers, CompareNames takes references; this function only bridges the
// two.
int CompareWorkspaceNames(CATUnicodeString* ipFirst, CATUnicodeString* ipSecond) {
  return QKTUpdateParamsDialog::CompareNames(*ipFirst, *ipSecond);
}

// Returns null when the global interface or the dialog cannot be had, so each caller tests the
// pointer. The destructor passes 0 so as not to ask for a new list while the dialog goes away;
// OkPressed and UpdateOutputText pass 1.
QKTInfoListDialog* SessionInfoListDialog(unsigned char ibCreate) {
  QKTIGlobal_var spIGlobal;
  if (FAILED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) || !spIGlobal) {
    QKT_TRACE("Cannot get spIGlobal");
    return nullptr;
  }
  QKTInfoListDialog* pDialog = nullptr;
  if (FAILED(spIGlobal->GetInfoListDialogPtr(&pDialog, ibCreate))) return nullptr;
  return pDialog;
}

// ---- What the update and the application services call --------------------------------------

HRESULT ShowUpdateParamsDialogForRun(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                   CATListPtrQKTSimpleListAttr* ipWorkspaceInformation, const QKTUpdateRunHandle& iRun) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::ShowUpdateParamsDialogForRun", 0);
  QKT_ASSERT(iRun != nullptr);
  // The dialog is not deleted here, not even after a failure: Build or Cancel requests its delayed
  // destruction, and the pointer is not kept.
  QKTUpdateParamsDialog* pDialog = new QKTUpdateParamsDialog();
  // Stands in for a missing workspace list. It may be local because Build copies the entries into
  // the dialog's own list.
  CATListPtrQKTSimpleListAttr None;
  pDialog->Build(iusTitle, iusMessage, ipWorkspaceInformation ? *ipWorkspaceInformation : None, iRun);
  // A dialog that could not be built has shown why and goes: the update learns that it failed.
  if (pDialog->IsDestructionRequested())
    return QKTReturnFailedCall(E_FAIL, "QKTUpdateParamsDialog::Build", __LINE__, __FILE__);
  QKT_RETURN_OK;
}

HRESULT UpdateRememberedUpdateParamsDialog() {
  QKTDebugUtil debug("QKTUpdateParamsDialog::UpdateRememberedUpdateParamsDialog", 0);
  QKTUpdateParamsDialog* pDialog = nullptr;
  QKTUserInterfaceUtil::GetUpdateParamsDialog(&pDialog);
  // No dialog is remembered before OkPressed has set it or after the destructor has cleared it.
  // S_FALSE tells this from a refresh, yet still passes a SUCCEEDED test.
  if (!pDialog) return S_FALSE;
  QKT_CHECK_HR(pDialog->UpdateDialog(), "pUpdateParamsDialog->UpdateDialog");
  QKT_RETURN_OK;
}

// The comma expression runs the registration during static initialization; the constant exists
// only to carry that call.
const bool s_UpdateParamsDialogRegistered = (QKTUpdateParamsDialog::RegisterWithApplicationServices(), true);

}  // namespace

// ---- The jobs of an update run ---------------------------------------------------------------

HRESULT QKTUpdateParamsRunJobs::GetRecords(CATListValQKTPsnNodeForUpdate* oReadOnly, CATListValQKTPsnNodeForUpdate* oNew,
                                           CATListValQKTPsnNodeForUpdate* oWritable) {
  // Records are appended and the lists are not emptied first, so the caller has to pass fresh
  // ones, as FillSyncDialog and ProductOfRow do.
  QKTDebugUtil debug("QKTUpdateParamsRunJobs::GetRecords", 0);
  QKT_ASSERT(oReadOnly && oNew && oWritable);
  QKT_ASSERT(m_spRun != nullptr);
  QKTUpdatePdmMgr* pUpdatePdmMgr = m_spRun->GetUpdatePdmMgr();
  QKT_ASSERT(pUpdatePdmMgr != NULL);
  // A record the manager cannot give is left out: the next one takes the next row.
  for (int n = 1; n <= pUpdatePdmMgr->GetReadOnlyPsnNodesForUpdateCount(); n++) {
    QKTPsnNodeForUpdate Record;
    // The call gets a copy of the counter, so whatever it does with its argument cannot disturb
    // the loop.
    int iNum = n;
    if (SUCCEEDED(pUpdatePdmMgr->GetReadOnlyPsnNodeForUpdate(iNum, &Record))) oReadOnly->Append(Record);
  }
  for (int n = 1; n <= pUpdatePdmMgr->GetNewPsnNodesForUpdateCount(); n++) {
    QKTPsnNodeForUpdate Record;
    int iNum = n;
    if (SUCCEEDED(pUpdatePdmMgr->GetNewPsnNodeForUpdate(iNum, &Record))) oNew->Append(Record);
  }
  for (int n = 1; n <= pUpdatePdmMgr->GetWritablePsnNodesForUpdateCount(); n++) {
    QKTPsnNodeForUpdate Record;
    int iNum = n;
    if (SUCCEEDED(pUpdatePdmMgr->GetWritablePsnNodeForUpdate(iNum, &Record))) oWritable->Append(Record);
  }
  // Success does not mean complete: with three records of which the second fails, the list holds
  // two and the third record sits at position 2.
  QKT_RETURN_OK;
}

// Passes the versioning choice on to the run. Build calls it with FALSE before the check button
// exists, and CheckButtonModified calls it again at each change.
HRESULT QKTUpdateParamsRunJobs::CreateNewVersionAtUpdate(CATBoolean ibCreateNewVersion) {
  QKT_ASSERT(m_spRun != nullptr);
  return m_spRun->CreateNewVersionAtUpdate(ibCreateNewVersion);
}

// Runs inside OkPressed, which turns a failed result into an exception and shows it in the dialog.
HRESULT QKTUpdateParamsRunJobs::DoUpdate(CATBoolean ibWithSubGroups) {
  QKT_ASSERT(m_spRun != nullptr);
  return m_spRun->DoUpdate(ibWithSubGroups);
}

// Two seams are served: one lets the update open the dialog, the other lets it refresh the one
// that is remembered. In both, the present set is copied and one entry replaced, so the callbacks
// of others survive.
void QKTUpdateParamsDialog::RegisterWithApplicationServices() {
  QKTUpdateUICallbacks update = QKTUpdateUISeam::GetCallbacks();
  update.ShowUpdateParamsDialog = &ShowUpdateParamsDialogForRun;
  (void)QKTUpdateUISeam::SetCallbacks(update);  // the previous set is the one just copied
  QKTUIDialogCallbacks dialogs = QKTUIDialogSeams::GetCallbacks();
  dialogs.UpdateParamsDialogUpdate = &UpdateRememberedUpdateParamsDialog;
  (void)QKTUIDialogSeams::SetCallbacks(dialogs);
}

// Creates no widgets; that is the work of Build. The null pointers are needed, since the Create
// methods assert that their target is still empty and later methods test for widgets that a PDM
// system does not get.
QKTUpdateParamsDialog::QKTUpdateParamsDialog()
    : QKTDialog(QKTApplicationDocumentWindow(), "QKTUpdateParamsDialog", 0x4001),
      m_pMainFrame(nullptr),
      m_pEditorFrame(nullptr),
      m_pVersioningDlgCheckButton(nullptr),
      m_pWorkspaceDlgCombo(nullptr),
      m_pFolderDlgCombo(nullptr),
      m_pJobMultiList(nullptr),
      m_pUpdateTextDlgEditor(nullptr),
      m_pFooterFrame(nullptr),
      m_pResultFrame(nullptr),
      m_pResultMessageFrame(nullptr),
      m_pActionResultEmptyDlgLabel(nullptr),
      m_pStatusIconDlgLabel(nullptr),
      m_pStatusIconSuccessDlgLabel(nullptr),
      m_pStatusMessageDlgLabel(nullptr),
      m_pStatusIconWarningDlgLabel(nullptr),
      m_pStatusIconFailedDlgLabel(nullptr),
      m_pSpacerButtonFrame(nullptr),
      m_pWidthSpacer1DlgLabel(nullptr),
      m_pButtonFrame(nullptr),
      m_pUpdateDlgPushButton(nullptr),
      m_pWidthSpacerDlgLabel(nullptr),
      m_pCloseDlgPushButton(nullptr),
      m_bRunHasWarning(0),
      m_bRunHasError(0),
      m_bInfoListSilenced(0) {}

QKTUpdateParamsDialog::~QKTUpdateParamsDialog() {
  QKT_TRACE("QKTUpdateParamsDialog::~QKTUpdateParamsDialog -> QKTUserInterfaceUtil::SetUpdateParamsDialogPtr(NULL)");
  QKTUpdateParamsDialog* pRemembered = nullptr;
  QKTUserInterfaceUtil::GetUpdateParamsDialog(&pRemembered);
  // Only this dialog's own entry is cleared. If another dialog has been remembered in the
  // meantime, refreshes must go on reaching that one.
  if (pRemembered == this) QKTUserInterfaceUtil::SetUpdateParamsDialogPtr(NULL);
  // The information list shows itself again now that no update dialog shows its messages.
  if (m_bInfoListSilenced) {
    QKTInfoListDialog* pInfoList = SessionInfoListDialog(0);
    if (pInfoList) pInfoList->EnableShowDialog();
  }
  // Only the pointers are cleared; the widgets are children of the dialog and are not deleted
  // here.
  m_pMainFrame = m_pEditorFrame = m_pFooterFrame = m_pResultFrame = m_pResultMessageFrame = nullptr;
  m_pSpacerButtonFrame = m_pButtonFrame = nullptr;
  m_pVersioningDlgCheckButton = nullptr;
  m_pWorkspaceDlgCombo = m_pFolderDlgCombo = nullptr;
  m_pJobMultiList = nullptr;
  m_pUpdateTextDlgEditor = nullptr;
  m_pActionResultEmptyDlgLabel = m_pStatusIconDlgLabel = m_pStatusIconSuccessDlgLabel = nullptr;
  m_pStatusMessageDlgLabel = m_pStatusIconWarningDlgLabel = m_pStatusIconFailedDlgLabel = nullptr;
  m_pWidthSpacer1DlgLabel = m_pWidthSpacerDlgLabel = nullptr;
  m_pUpdateDlgPushButton = m_pCloseDlgPushButton = nullptr;
  m_PsnNodesForUpdate.RemoveAll();
  m_JobPsnNodes.clear();
  m_JobHasProduct.clear();
  m_JobCreates.clear();
  m_WorkspaceInfoList.RemoveAll();  // the attributes belong to the session information
}

// Resource files are searched level by level: 0 gives the dialog's own file, 1 that of its base,
// and from 2 on the toolkit class counts from 0 again, so level 3 asks it for its level 1.
CATString QKTUpdateParamsDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTUpdateParamsDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// Returns 1, -1 or 0 as a sort function should. The order is ascending, so the empty name comes
// before the others in the combo lists.
int QKTUpdateParamsDialog::CompareNames(const CATUnicodeString& iusFirst, const CATUnicodeString& iusSecond) {
  if (iusFirst > iusSecond) return 1;
  if (iusFirst < iusSecond) return -1;
  return 0;
}

// ---- Build ---------------------------------------------------------------------------------

void QKTUpdateParamsDialog::Build(const CATUnicodeString& iusTitle, const CATUnicodeString& iusConfirmationText,
                                  const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList,
                                  const QKTUpdateRunHandle& iRun) {
  std::shared_ptr<QKTUpdateParamsJobs> spJobs;
  // Without a run the jobs stay null. The other Build then fails at its assertion, shows the
  // failure and requests the destruction, so both overloads report the problem in the same way.
  if (iRun) spJobs = std::make_shared<QKTUpdateParamsRunJobs>(iRun);
  Build(iusTitle, iusConfirmationText, iWorkspaceInfoList, spJobs);
}

void QKTUpdateParamsDialog::Build(const CATUnicodeString& iusTitle, const CATUnicodeString& iusConfirmationText,
                                  const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList,
                                  const std::shared_ptr<QKTUpdateParamsJobs>& iJobs) {
  // The order in here matters: widgets, then rows, then the messages of the plan, then callbacks
  // and visibility, and last the possible automatic start. A failure that throws ends in the catch
  // block below.
  QKTDebugUtil debug("QKTUpdateParamsDialog::Build", 0);
  CATTry {
    for (int i = 1; i <= iWorkspaceInfoList.Size(); i++) {
      // The pointers are copied, not the objects behind them. WorkspaceComboSelected needs the
      // list long after the caller's own is gone.
      m_WorkspaceInfoList.Append(iWorkspaceInfoList[i]);
      if (QKTDebugUtil::GetDebugStatus()) {
        CATUnicodeString usName;
        // A null entry is tolerated in this debug output, where it simply shows no name.
        if (iWorkspaceInfoList[i]) (void)iWorkspaceInfoList[i]->GetName(&usName);
        QKTDebugUtil::OutputString("QKTUpdateParamsDialog::Build -> i:" + JobText(i) + ": " + usName);
      }
    }
    SetTitle(iusTitle);
    m_spJobs = iJobs;
    QKT_ASSERT_THROW(m_spJobs != nullptr);
    QKT_CHECK_HR_THROW(m_spJobs->CreateNewVersionAtUpdate(FALSE), "m_pUpdatePdmMgr->CreateNewVersionAtUpdate");

    QKTPdmSystem System = static_cast<QKTPdmSystem>(0);
    if (FAILED(QKTSchemaUtil::GetSystem(&System))) System = static_cast<QKTPdmSystem>(0);

    m_pJobMultiList = new CATDlgMultiList(this, "JobMultiList", 0x80001);
    m_pJobMultiList->SetVisibleTextWidth(70);
    CATUnicodeString Titles[kJobColumnCount];
    for (int c = 0; c < 7; c++) {
      // Catalog keys count from 1 and columns from 0, so column 0 takes ColumnTitle1. The two
      // hidden columns keep an empty title.
      const std::string key = "JobMultiList.ColumnTitle" + std::to_string(c + 1);
      Titles[c] = UpdateParamsText("QKTUpdateParamsDialog", key.c_str());
    }
    m_pJobMultiList->SetColumnTitles(kJobColumnCount, Titles);
    m_pJobMultiList->SetVisibleColumnCount(7);
    for (int c = 0; c < 7; c++) {
      const std::string key = "JobMultiList.ColumnWidth" + std::to_string(c + 1);
      // A resource that comes back empty leaves the width of the column as the list made it.
      SetColumnWidth(c, CATRscCatalog::BuildResource("QKTUpdateParamsDialog", key.c_str()));
    }
    SetColumnWidth(kJobTraceLineColumn, "0");
    SetColumnWidth(kJobRecordColumn, "0");
    m_pJobMultiList->SetGridConstraints(0, 0, 1, 1, 30);

    m_pEditorFrame = new CATDlgFrame(this, "QKTDialogEditorFrame", 0x80001);
    m_pEditorFrame->SetGridConstraints(1, 0, 1, 1, 30);
    m_pUpdateTextDlgEditor = new CATDlgEditor(m_pEditorFrame, "UpdateText", 0x4080000);
    m_pUpdateTextDlgEditor->SetGridConstraints(0, 0, 1, 1, 94);
    if (System != QKT_PDMSYSTEM_ARAS_INNOVATOR) {
      // Reached for systems other than QKT_PDMSYSTEM_ARAS_INNOVATOR; there the confirmation text
      // is not shown at all. The others get it line by line, because one SetLine call stands for
      // one line of the output.
      CATListValCATUnicodeString Lines;
      QKT_CHECK_HR_THROW(QKTStringUtil::ConvertStringToList(iusConfirmationText, "\n", &Lines),
                         "QKTStringUtil::ConvertStringToList");
      for (int i = 1; i <= Lines.Size(); i++) m_pUpdateTextDlgEditor->SetLine(Lines[i]);
      // The blank line separates the confirmation text from the messages of the update. Both count
      // as lines when a row later remembers where its messages begin.
      m_pUpdateTextDlgEditor->SetLine("");
    }
    m_pUpdateTextDlgEditor->SetVisibleTextHeight(10);
    m_pUpdateTextDlgEditor->SetSensitivity(CATDlgEnable);

    m_pMainFrame = new CATDlgFrame(this, "QKTDialogMainFrame", 0x80001);
    m_pMainFrame->SetGridConstraints(2, 0, 1, 1, 30);
    m_pMainFrame->SetTitle("m_pMainFrame title !");
    CATDlgLabel* pEmpty = new CATDlgLabel(m_pMainFrame, "empty", 0x100000);
    pEmpty->SetGridConstraints(1, 0, 1, 1, 30);
    pEmpty->SetVisibility(CATDlgHide);

    const CATUnicodeString usVersioning = UpdateParamsText("QKTUI", "QKTUI.QKTUpdateParamsDialog.Versioning");
    short iRow = 2;
    if (System == QKT_PDMSYSTEM_ENOVIA_MATRIX) {
      CATUnicodeString usDataModel;
      // For this system the versioning button exists only with the data model "JX4". Otherwise its
      // pointer stays null, no callback is added for it and OkPressed sends "false".
      if (SUCCEEDED(QKTPdmSessionUtil::GetCatiaDocumentDataModel(&usDataModel)) && usDataModel == "JX4")
        QKT_CHECK_HR_THROW(CreateCheckButton(&iRow, "Versioning", usVersioning, &m_pVersioningDlgCheckButton),
                           "CreateCheckButton");
      CATListValCATUnicodeString Workspaces, Folders;
      QKT_CHECK_HR_THROW(GetWorkspaceNameList(m_WorkspaceInfoList, &Workspaces), "GetWorkspaceNameList");
      // The rows are fixed numbers, since the Create methods read the row without advancing it.
      // The combo therefore sits in row 3 even when row 2 has no check button.
      iRow = 3;
      QKT_CHECK_HR_THROW(CreateDropdownList(&iRow, "Workspace", "Workspace", &Workspaces, &m_pWorkspaceDlgCombo),
                         "CreateDropdownList");
      // The workspace combo must be created and filled before this call, as the folders are looked
      // up by the line selected in it.
      QKT_CHECK_HR_THROW(GetDependentValueList(m_pWorkspaceDlgCombo, m_WorkspaceInfoList, &Folders),
                         "GetDependentValueList");
      iRow = 4;
      QKT_CHECK_HR_THROW(CreateDropdownList(&iRow, "Folder", "Folder", &Folders, &m_pFolderDlgCombo),
                         "CreateDropdownList");
    } else {
      // Other systems get the check button alone. Both combo pointers stay null, and OkPressed
      // uses them only for the system that has them.
      QKT_CHECK_HR_THROW(CreateCheckButton(&iRow, "Versioning", usVersioning, &m_pVersioningDlgCheckButton),
                         "CreateCheckButton");
    }

    m_pFooterFrame = new CATDlgFrame(this, "QKTDialogFooterFrame", 0xc0001);
    m_pFooterFrame->SetGridConstraints(3, 0, 1, 1, 30);
    m_pResultFrame = new CATDlgFrame(m_pFooterFrame, "QKTDialogResultFrame", 0xc0001);
    m_pResultFrame->SetGridConstraints(0, 0, 1, 1, 26);
    auto Icon = [this](const char* iName, CATULong iVisibility) {
      // The four status icons share the same grid cell, so at most one may be visible. The neutral
      // one starts visible and ShowActionResult switches between them.
      CATDlgLabel* pLabel = new CATDlgLabel(m_pResultFrame, iName, 0x80000);
      pLabel->SetGridConstraints(0, 0, 1, 1, 30);
      pLabel->SetVisibility(iVisibility);
      return pLabel;
    };
    m_pStatusIconDlgLabel = Icon("StatusIcon", CATDlgShow);
    m_pStatusIconSuccessDlgLabel = Icon("StatusIconSuccess", CATDlgHide);
    m_pStatusIconWarningDlgLabel = Icon("StatusIconWarning", CATDlgHide);
    m_pStatusIconFailedDlgLabel = Icon("StatusIconFailed", CATDlgHide);
    m_pResultMessageFrame = new CATDlgFrame(m_pResultFrame, "QKTResultMessageFrame", 0xc0001);
    m_pResultMessageFrame->SetGridConstraints(0, 1, 1, 1, 2);
    m_pActionResultEmptyDlgLabel = new CATDlgLabel(m_pResultMessageFrame, "ActionResultEmpty", 0x80000);
    m_pActionResultEmptyDlgLabel->SetGridConstraints(0, 0, 1, 1, 2);
    m_pActionResultEmptyDlgLabel->SetTitle(" ");
    m_pActionResultEmptyDlgLabel->SetVisibility(CATDlgHide);
    m_pStatusMessageDlgLabel = new CATDlgLabel(m_pResultMessageFrame, "StatusMessage", 0x100000);
    m_pStatusMessageDlgLabel->SetGridConstraints(1, 0, 1, 1, 2);
    m_pStatusMessageDlgLabel->SetTitle(UpdateParamsText("QKTUI", "QKTUI.ActionResult_Success"));
    m_pStatusMessageDlgLabel->SetVisibility(CATDlgHide);
    m_pSpacerButtonFrame = new CATDlgFrame(m_pFooterFrame, "QKTSpacerButtonFrame", 0xc0001);
    m_pSpacerButtonFrame->SetGridConstraints(0, 1, 1, 1, 30);
    m_pWidthSpacer1DlgLabel = new CATDlgLabel(m_pSpacerButtonFrame, "WidthSpacer1", 0);
    m_pWidthSpacer1DlgLabel->SetGridConstraints(0, 0, 1, 1, 30);
    m_pButtonFrame = new CATDlgFrame(m_pFooterFrame, "QKTDialogButtonFrame", 0xc0001);
    m_pButtonFrame->SetGridConstraints(0, 2, 1, 1, 28);
    m_pUpdateDlgPushButton = new CATDlgPushButton(m_pButtonFrame, "UpdateButton", 0);
    m_pUpdateDlgPushButton->SetGridConstraints(0, 0, 1, 1, 96);
    m_pWidthSpacerDlgLabel = new CATDlgLabel(m_pButtonFrame, "WidthSpacer", 0);
    m_pWidthSpacerDlgLabel->SetGridConstraints(0, 1, 1, 1, 96);
    m_pCloseDlgPushButton = new CATDlgPushButton(m_pButtonFrame, "ClosButton", 0);
    m_pCloseDlgPushButton->SetGridConstraints(0, 2, 1, 1, 96);

    // A record the manager cannot give is left out; the list shows what could be read.
    QKT_CHECK_HR_TRACE(FillSyncDialog(m_spJobs.get()), "FillSyncDialog");
    // What the plan says of renumbered parts shows before anything is sent; a part refused in it
    // keeps the update from going until the user has dealt with it.
    bool bRefused = false;
    const CATUnicodeString usRefused = UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Operation.Refused");
    for (int iRow = 0; iRow < m_pJobMultiList->GetLineCount(); iRow++) {
      CATUnicodeString usOperation;
      // A refused part is recognized by the text in its operation column, which FillSyncDialog
      // wrote with the same catalog key. One such row is enough to block the update.
      if (m_pJobMultiList->GetColumnItem(5, usOperation, iRow) == 1 && usOperation == usRefused) bRefused = true;
    }
    unsigned char bPlanWarning = 0, bPlanError = 0;
    QKT_CHECK_HR_TRACE(UpdateOutputText(&bPlanWarning, &bPlanError), "UpdateOutputText");
    if (bRefused) {
      // The whole update is blocked, not only the refused row. The error flag is set as well, so
      // that a later refresh keeps showing the failure.
      m_pUpdateDlgPushButton->SetSensitivity(CATDlgDisable);
      m_bRunHasError = 1;
      (void)ShowActionResult(3);
    }

    if (m_pVersioningDlgCheckButton)
      AddCallbackId(AddAnalyseNotificationCB(
          m_pVersioningDlgCheckButton, m_pVersioningDlgCheckButton->GetChkBModifyNotification(),
          static_cast<CATCommandMethod>(&QKTUpdateParamsDialog::CheckButtonModified), NULL));
    if (System == QKT_PDMSYSTEM_ENOVIA_MATRIX && m_pWorkspaceDlgCombo)
      AddCallbackId(AddAnalyseNotificationCB(
          m_pWorkspaceDlgCombo, m_pWorkspaceDlgCombo->GetComboSelectNotification(),
          static_cast<CATCommandMethod>(&QKTUpdateParamsDialog::WorkspaceComboSelected), NULL));
    AddCallbackId(AddAnalyseNotificationCB(m_pUpdateDlgPushButton, m_pUpdateDlgPushButton->GetPushBActivateNotification(),
                                           static_cast<CATCommandMethod>(&QKTUpdateParamsDialog::OkPressed), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                           static_cast<CATCommandMethod>(&QKTUpdateParamsDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(m_pCloseDlgPushButton, m_pCloseDlgPushButton->GetPushBActivateNotification(),
                                           static_cast<CATCommandMethod>(&QKTUpdateParamsDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTUpdateParamsDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(m_pJobMultiList, m_pJobMultiList->GetListSelectNotification(),
                                           static_cast<CATCommandMethod>(&QKTUpdateParamsDialog::JobMultiListSelected),
                                           NULL));
    SetVisibility(CATDlgShow);

    // A single new document named "New" is updated at once, as if the button was pressed.
    if (m_pJobMultiList->GetLineCount() == 1) {
      CATUnicodeString usOperation, usFileName, usBaseName;
      (void)m_pJobMultiList->GetColumnItem(5, usOperation, 0);
      (void)m_pJobMultiList->GetColumnItem(0, usFileName, 0);
      // The operation must be the bare create text. A renumbered part carries its number behind
      // that text and a refused one has another text, so neither starts the update by itself. A
      // file name such as New.CATPart gives the base name "New" and starts it.
      if (usOperation == UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Operation.Create") &&
          SUCCEEDED(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usBaseName)) && usBaseName == "New")
        OkPressed(NULL, NULL, NULL);
    }
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    // The destruction is requested, not done, so the object is still valid when Build returns and
    // ShowUpdateParamsDialogForRun can ask it whether it failed.
    RequestDelayedDestruction();
  }
  CATEndTry;
}

void QKTUpdateParamsDialog::SetColumnWidth(int iColumn, const CATUnicodeString& iusWidth) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::SetColumnWidth", 0);
  // An empty width means that nothing was configured, and the column stays as it is. This differs
  // from "0", which hides it.
  if (!m_pJobMultiList || iusWidth == "") return;
  // A number from 1 up is a width in characters. "0", a negative number or a text that is no
  // number hides the column, which is how Build hides the trace line and record columns.
  const int iWidth = JobNumber(iusWidth);
  if (iWidth >= 1)
    m_pJobMultiList->SetColumnTextWidth(iColumn, iWidth);
  else
    m_pJobMultiList->SetColumnVisibility(iColumn, CATDlgHide);
}

// Fills the first two grid columns of a parameter row: the label in column 0 and a hidden spacer
// in column 1. The caller puts its widget into column 2. The row number is not advanced.
HRESULT QKTUpdateParamsDialog::CreateWidgetLabel(short& ioRow, const CATUnicodeString& iusName,
                                                 const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::CreateWidgetLabel", 0);
  QKT_ASSERT(m_pMainFrame != NULL);
  CATDlgLabel* pLabel = new CATDlgLabel(m_pMainFrame, CATString((iusName + "Label").ConvertToChar()), 0x100000);
  pLabel->SetTitle(iusTitle);
  pLabel->SetGridConstraints(ioRow, 0, 1, 1, 2);
  CATDlgLabel* pSpacer = new CATDlgLabel(m_pMainFrame, "123", 0x100000);
  pSpacer->SetGridConstraints(ioRow, 1, 1, 1, 2);
  // The spacer is there for its place in the grid only, hence hidden.
  pSpacer->SetVisibility(CATDlgHide);
  QKT_RETURN_OK;
}

// ---- Parameter widgets ---------------------------------------------------------------------

HRESULT QKTUpdateParamsDialog::CreateDropdownList(short* piRow, const CATUnicodeString& iusName,
                                                  const CATUnicodeString& iusLabel,
                                                  const CATListValCATUnicodeString* pValues, CATDlgCombo** ppDlgCombo) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::CreateDropdownList", 0);
  QKT_ASSERT(piRow != NULL);
  QKT_ASSERT(pValues != NULL);
  QKT_ASSERT(ppDlgCombo != NULL);
  // The target must still be empty: creating the widget a second time would overwrite the pointer
  // to the first one.
  QKT_ASSERT(*ppDlgCombo == NULL);
  QKT_CHECK_HR(CreateWidgetLabel(*piRow, iusName, iusLabel), "CreateWidgetLabel");
  *ppDlgCombo = new CATDlgCombo(m_pMainFrame, CATString((iusName + "Combo").ConvertToChar()), 0x40000);
  // The index -1 appends, so the combo keeps the order of the list and entry i becomes line i-1.
  for (int i = 1; i <= pValues->Size(); i++) (*ppDlgCombo)->SetLine((*pValues)[i], -1, CATDlgDataAdd);
  (*ppDlgCombo)->SetGridConstraints(*piRow, 2, 1, 1, 30);
  (*ppDlgCombo)->SetVisibleTextWidth(pValues->Size());
  QKT_RETURN_OK;
}

// Built like CreateDropdownList, with a title that says yes or no and follows the state of the
// button.
HRESULT QKTUpdateParamsDialog::CreateCheckButton(short* piRow, const CATUnicodeString& iusName,
                                                 const CATUnicodeString& iusLabel,
                                                 CATDlgCheckButton** ppDlgCheckButton) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::CreateCheckButton", 0);
  QKT_ASSERT(piRow != NULL);
  QKT_ASSERT(ppDlgCheckButton != NULL);
  QKT_ASSERT(*ppDlgCheckButton == NULL);
  QKT_CHECK_HR(CreateWidgetLabel(*piRow, iusName, iusLabel), "CreateWidgetLabel");
  *ppDlgCheckButton = new CATDlgCheckButton(m_pMainFrame, CATString((iusName + "CheckButton").ConvertToChar()), 0x100000);
  (*ppDlgCheckButton)->SetGridConstraints(*piRow, 2, 1, 1, 2);
  // Called once here because the modify callback has not run yet; without it the new button would
  // show no text.
  QKT_CHECK_HR(UpdateCheckButtonTitle(*ppDlgCheckButton), "UpdateCheckButtonTitle");
  QKT_RETURN_OK;
}

HRESULT QKTUpdateParamsDialog::UpdateCheckButtonTitle(CATDlgCheckButton* pDlgCheckButton) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::UpdateCheckButtonTitle", 0);
  QKT_ASSERT(pDlgCheckButton != NULL);
  // The title is derived from the state at the time of the call, so this must be called after each
  // change. CheckButtonModified does so.
  pDlgCheckButton->SetTitle(pDlgCheckButton->GetState() == CATDlgCheck
                                ? UpdateParamsText("QKTUI", "QKTUI.QKTUpdateParamsDialog.Yes")
                                : UpdateParamsText("QKTUI", "QKTUI.QKTUpdateParamsDialog.No"));
  QKT_RETURN_OK;
}

// The run learns of the choice as soon as the button changes and not only at the start of the
// update. OkPressed reads the button again for the update parameter.
void QKTUpdateParamsDialog::CheckButtonModified(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::CheckButtonModified", 0);
  CATTry {
    QKT_ASSERT_THROW(m_pVersioningDlgCheckButton != NULL);
    QKT_CHECK_HR_THROW(UpdateCheckButtonTitle(m_pVersioningDlgCheckButton), "UpdateCheckButtonTitle");
    const CATBoolean bChecked = m_pVersioningDlgCheckButton->GetState() == CATDlgCheck ? 1 : 0;
    QKT_ASSERT_THROW(m_spJobs != nullptr);
    QKT_CHECK_HR_THROW(m_spJobs->CreateNewVersionAtUpdate(bChecked), "m_pUpdatePdmMgr->CreateNewVersionAtUpdate");
  }
  // A failure is shown and the dialog stays open, unlike in Build, where it also ends the dialog.
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

HRESULT QKTUpdateParamsDialog::GetWorkspaceNameList(const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList,
                                                    CATListValCATUnicodeString* pWorkspaceNames) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::GetWorkspaceNameList", 0);
  QKT_ASSERT(pWorkspaceNames != NULL);
  pWorkspaceNames->RemoveAll();
  // The empty entry lets the user choose no workspace. Sorting later keeps it at the top.
  pWorkspaceNames->Append(CATUnicodeString());
  for (int i = 1; i <= iWorkspaceInfoList.Size(); i++) {
    CATUnicodeString usName;
    // One null entry makes the whole call fail, and Build then fails with it. Names that occur
    // twice are kept twice.
    QKT_ASSERT(iWorkspaceInfoList[i] != NULL);
    QKT_CHECK_HR(iWorkspaceInfoList[i]->GetName(&usName), "WorkspaceInfoList[i]->GetName");
    pWorkspaceNames->Append(usName);
  }
  pWorkspaceNames->QuickSort(&CompareWorkspaceNames);
  QKT_RETURN_OK;
}

HRESULT QKTUpdateParamsDialog::GetFolderNameList(const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList,
                                                 const CATUnicodeString& iusWorkspace,
                                                 CATListValCATUnicodeString* pFolderNames) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::GetFolderNameList", 0);
  QKT_ASSERT(pFolderNames != NULL);
  pFolderNames->RemoveAll();
  // Stays as the only entry when no workspace matches, so the folder combo is never left without a
  // line in that case.
  pFolderNames->Append(CATUnicodeString());
  for (int i = 1; i <= iWorkspaceInfoList.Size(); i++) {
    CATUnicodeString usName;
    QKT_ASSERT(iWorkspaceInfoList[i] != NULL);
    QKT_CHECK_HR(iWorkspaceInfoList[i]->GetName(&usName), "WorkspaceInfoList[i]->GetName");
    // The first workspace of that name supplies the folders; a second one with the same name is
    // not looked at.
    if (usName != iusWorkspace) continue;
    // On a match the placeholder is dropped, and the list holds just what GetValues delivers.
    pFolderNames->RemoveAll();
    QKT_CHECK_HR(iWorkspaceInfoList[i]->GetValues(pFolderNames), "WorkspaceInfoList[i]->GetValues");
    pFolderNames->QuickSort(&CompareWorkspaceNames);
    QKT_RETURN_OK;
  }
  // An unknown name is no error. It is the normal case while the empty workspace is selected, and
  // the result is one empty folder.
  QKT_TRACE("QKTUpdateParamsDialog::GetFolderNameList -> did not find workspace '" + iusWorkspace + "' in list.");
  pFolderNames->QuickSort(&CompareWorkspaceNames);
  QKT_RETURN_OK;
}

HRESULT QKTUpdateParamsDialog::GetDependentValueList(CATDlgCombo* pSourceDlgCombo,
                                                     const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList,
                                                     CATListValCATUnicodeString* pValueList) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::GetDependentValueList", 0);
  QKT_ASSERT(pSourceDlgCombo != NULL);
  QKT_ASSERT(pValueList != NULL);
  pValueList->RemoveAll();
  CATUnicodeString usWorkspace;
  (void)pSourceDlgCombo->GetLine(usWorkspace, pSourceDlgCombo->GetSelect());  // none selected: the empty name
  // Fails only if the workspace list itself has a null entry or an attribute that cannot be read;
  // a name without a match passes.
  QKT_CHECK_HR(GetFolderNameList(iWorkspaceInfoList, usWorkspace, pValueList), "GetFolderNameList");
  QKT_RETURN_OK;
}

HRESULT QKTUpdateParamsDialog::SetDependentValues(CATDlgCombo* pSourceDlgCombo,
                                                  const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList,
                                                  CATDlgCombo* pDependentDlgCombo) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::SetDependentValues", 0);
  QKT_ASSERT(pSourceDlgCombo != NULL);
  QKT_ASSERT(pDependentDlgCombo != NULL);
  CATListValCATUnicodeString Values;
  // The new values are fetched before the combo is cleared, so a failure leaves the old folders in
  // place.
  QKT_CHECK_HR(GetDependentValueList(pSourceDlgCombo, iWorkspaceInfoList, &Values), "GetDependentValueList");
  pDependentDlgCombo->ClearLine();
  for (int i = 1; i <= Values.Size(); i++) {
    pDependentDlgCombo->SetLine(Values[i], -1, CATDlgDataAdd);
    // List entries count from 1 and combo lines from 0, so the trace shows 1 next to index 0 for
    // the first value.
    QKT_TRACE("Set pDependentDlgCombo (" + JobText(i) + "), SetIndex " + JobText(pDependentDlgCombo->GetLineCount() - 1) +
              " to '" + Values[i] + "'");
  }
  pDependentDlgCombo->SetVisibleTextWidth(Values.Size());
  QKT_RETURN_OK;
}

// Refills the folder combo whenever the workspace changes, so that it never offers folders of the
// workspace chosen before. Build registers it only if the workspace combo was created.
void QKTUpdateParamsDialog::WorkspaceComboSelected(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::WorkspaceComboSelected", 0);
  CATTry {
    QKT_CHECK_HR_THROW(SetDependentValues(m_pWorkspaceDlgCombo, m_WorkspaceInfoList, m_pFolderDlgCombo),
                       "SetDependentValues");
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

// ---- Job list --------------------------------------------------------------------------------

HRESULT QKTUpdateParamsDialog::GetAttributesForJoblist(const QKTPsnNodeForUpdate& iRecord, CATUnicodeString* pusFileName,
                                                       CATUnicodeString* pusQktDisplay, CATUnicodeString* pusPsnDisplay,
                                                       CATUnicodeString* pusLockedBy, CATUnicodeString* pusPlmState) {
  // The five results are gathered independently. What cannot be read leaves its string as the
  // caller passed it, and the method still returns success, so a row can show some cells empty.
  QKTDebugUtil debug("QKTUpdateParamsDialog::GetAttributesForJoblist", 0);
  QKT_ASSERT(pusFileName != NULL);
  QKT_ASSERT(pusQktDisplay != NULL);
  QKT_ASSERT(pusPsnDisplay != NULL);
  QKT_ASSERT(pusLockedBy != NULL);
  QKT_ASSERT(pusPlmState != NULL);
  (void)iRecord.GetDocumentFileInformation(NULL, pusFileName);  // a failure leaves the name as it was
  CATIProduct_var spIProduct;
  const HRESULT hrProduct = iRecord.GetPsnNode(&spIProduct);

  QKTIPdmNode_var spIPdmNodeOnFile;
  // A record without a PDM node for its file keeps description, lock holder and state empty.
  if (SUCCEEDED(iRecord.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnFile, NULL)) && !!spIPdmNodeOnFile) {
    QKT_CHECK_HR_TRACE(spIPdmNodeOnFile->GetDescriptionString(pusQktDisplay), "GetDescriptionString");
    unsigned char bFound = 0;
    CATUnicodeString usState;
    const HRESULT hrState = spIPdmNodeOnFile->GetQktInfoAttr("QktLifecycleState", &usState, 0, &bFound, 1);
    QKT_CHECK_HR_TRACE(hrState, "GetQktInfoAttr(QktLifecycleState)");
    // The state is copied only if the call succeeded and the attribute was found; otherwise the
    // caller's text stays.
    if (SUCCEEDED(hrState) && bFound) *pusPlmState = usState;
    unsigned char bEditAllowed = 0;
    // If the user may edit the object, the lock is shown under the user's own login name.
    // Otherwise the query on the check-out permission names the holder; its yes or no answer is
    // not used.
    if (SUCCEEDED(QKTInfoUtil::PdmObjectIsEditAllowed(spIPdmNodeOnFile, &bEditAllowed)) && bEditAllowed) {
      (void)QKTPdmSessionUtil::GetSessionLoginInformation(pusLockedBy, NULL, NULL, NULL, NULL);
    } else {
      unsigned char bCheckOutAllowed = 0;
      (void)QKTInfoUtil::PdmObjectIsCheckOutAllowed(spIPdmNodeOnFile, &bCheckOutAllowed, pusLockedBy);
    }
  }
  if (SUCCEEDED(hrProduct) && !!spIProduct) {
    // The identification is taken from the reference product, not from the instance the record
    // points to.
    CATIProduct_var spIReference = spIProduct->GetReferenceProduct();
    CATINavigateObject_var spINavigate = spIReference;
    if (!!spINavigate) {
      CATListValCATUnicodeString* pIdentificators = spINavigate->GetIdentificators();
      if (pIdentificators) {
        CATUnicodeString usDisplay;
        // Each part is followed by a blank, so "A" and "B" give "A B " with a blank at the end.
        for (int i = 1; i <= pIdentificators->Size(); i++) usDisplay += (*pIdentificators)[i] + " ";
        *pusPsnDisplay = usDisplay;
        // The list returned by GetIdentificators belongs to the caller and has to be deleted here.
        delete pIdentificators;
      }
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdateParamsDialog::MakeRow(const QKTPsnNodeForUpdate& iRecord, const CATUnicodeString& iusOperation,
                                       unsigned char ibNew) {
  // The strings start empty for each row, so a value that could not be read shows as an empty cell
  // and not as that of the row before.
  CATUnicodeString usFileName, usQktDisplay, usPsnDisplay, usLockedBy, usPlmState;
  (void)GetAttributesForJoblist(iRecord, &usFileName, &usQktDisplay, &usPsnDisplay, &usLockedBy, &usPlmState);
  // Writing column 0 with index -1 appends the row; the other cells need its real index, which is
  // the last one afterwards. This cell must therefore be written first.
  m_pJobMultiList->SetColumnItem(0, usFileName, -1, CATDlgDataAdd);
  const int iRow = m_pJobMultiList->GetLineCount() - 1;
  m_pJobMultiList->SetColumnItem(1, usQktDisplay, iRow, CATDlgDataAdd);
  m_pJobMultiList->SetColumnItem(2, usPsnDisplay, iRow, CATDlgDataAdd);
  m_pJobMultiList->SetColumnItem(3, usLockedBy, iRow, CATDlgDataAdd);
  m_pJobMultiList->SetColumnItem(4, usPlmState, iRow, CATDlgDataAdd);
  m_pJobMultiList->SetColumnItem(5, iusOperation, iRow, CATDlgDataAdd);
  // Rows of other groups leave the result and the trace line unwritten: the host list gives an
  // empty cell there, and every row has all its cells.
  m_pJobMultiList->SetColumnItem(kJobResultColumn, "", iRow, CATDlgDataAdd);
  // The two start values behave differently on a click: "-1" leaves the output where it is, while
  // the empty cell reads as 0 and scrolls to the top.
  m_pJobMultiList->SetColumnItem(kJobTraceLineColumn, ibNew ? "-1" : "", iRow, CATDlgDataAdd);
  m_pJobMultiList->SetColumnItem(kJobRecordColumn, JobText(iRow + 1), iRow, CATDlgDataAdd);
  // Record, product flag, product and create flag are appended together, one each per row. An
  // early return between them would shift the rows that follow against their records.
  m_PsnNodesForUpdate.Append(iRecord);
  CATIProduct_var spIProduct;
  const bool bHasProduct = SUCCEEDED(iRecord.GetPsnNode(&spIProduct)) && !!spIProduct;
  m_JobHasProduct.push_back(bHasProduct);
  // A row without product, such as a drawing, gets an empty handle to keep the vectors aligned.
  // UpdateOutputText skips it.
  m_JobPsnNodes.push_back(bHasProduct ? QKTIPsnNode_var(spIProduct) : QKTIPsnNode_var());
  m_JobCreates.push_back(ibNew != 0);
  QKT_RETURN_OK;
}

namespace {

// A new entry whose document this login loaded from the PDM as the file of an item of another
// number: the part number was changed in CATIA. Its document's file name, the number it carries
// now, the number of the item its file belongs to and who holds that item's lock ("" for nobody);
// *obRenumbered false for a document the PDM does not hold.
HRESULT RenumberedDocument(const QKTPsnNodeForUpdate& iRecord, bool* obRenumbered, CATUnicodeString* ousFileName,
                           CATUnicodeString* ousNumber, CATUnicodeString* ousItemNumber, CATUnicodeString* ousHolder) {
  // Three outcomes: success with the flag false means an ordinary new document, success with true
  // a renumbered one, and a failed result stops the filling of the list. The other outputs count
  // only if the flag is true.
  QKTDebugUtil debug("QKTUpdateParamsDialog::RenumberedDocument", 0);
  *obRenumbered = false;
  CATIProduct_var spIProduct;
  if (FAILED(iRecord.GetPsnNode(&spIProduct)) || !spIProduct) {
    // The failure is an expected answer here, so the pending error is cleared and cannot turn up
    // later as the error of some other call.
    CATError::CATCleanLastError();  // a drawing entry carries no part number
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(iRecord.GetDocumentFileInformation(NULL, ousFileName), "QKTPsnNodeForUpdate::GetDocumentFileInformation");
  CATUnicodeString usPdmFileObjInfo;
  QKTIPdmNode_var spIPdmNodeOnFile;
  // The path to the item goes from the file name to its PDM information and from there to the
  // loaded PDM file. If any step gives nothing, the document counts as new.
  if (*ousFileName == "" || FAILED(QKTInfoUtil::GetPdmFileObjInfo(*ousFileName, &usPdmFileObjInfo)) ||
      FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNodeOnFile, 0)) || !spIPdmNodeOnFile) {
    CATError::CATCleanLastError();  // a file this login does not know: a new document
    QKT_RETURN_OK;
  }
  if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnFile, ousItemNumber, 0, 0)) || *ousItemNumber == "") {
    CATError::CATCleanLastError();  // the file's item names no number to compare
    QKT_RETURN_OK;
  }
  *ousNumber = spIProduct->GetReferenceProduct() != NULL_var ? spIProduct->GetReferenceProduct()->GetPartNumber()
                                                             : spIProduct->GetPartNumber();
  // Equal numbers mean that nothing was renamed. Loaded as "P-100" and now "P-200", the document
  // goes on and is reported as renumbered.
  if (*ousNumber == *ousItemNumber) QKT_RETURN_OK;
  // The lock holder decides in FillSyncDialog whether the part may go. If it cannot be read, the
  // "?" set below differs from the user's login name and the part is refused.
  if (FAILED(spIPdmNodeOnFile->GetQktInfoAttr("QktIsCheckedOutBy", ousHolder, 0, NULL, 1))) {
    CATError::CATCleanLastError();  // a file whose lock is not known is not taken as the user's
    *ousHolder = "?";
  }
  *obRenumbered = true;
  QKT_RETURN_OK;
}

// Puts a message into the information list, from where UpdateOutputText moves it into the output.
// The parameters are file name, new number and item number, in this order.
HRESULT AddRenumberedMessage(const char* iMessageId, const std::vector<CATUnicodeString>& iParams, bool ibError) {
  CATError* pMessage = ibError ? static_cast<CATError*>(new (std::nothrow) QKTError(iMessageId, "QKTUserMessages"))
                               : static_cast<CATError*>(new (std::nothrow) QKTInformation(iMessageId, "QKTUserMessages"));
  // The allocation does not throw, so a lack of memory shows as null and is returned as a failure.
  if (!pMessage) return QKTReturnAssertionFailed("pMessage != NULL", __LINE__, __FILE__);
  pMessage->SetNLSParameters(iParams);
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pMessage),
               "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  QKT_RETURN_OK;
}

}  // namespace

// Read-only records come first, then new ones, then writable ones; this order fixes the row
// numbers. Build only traces a failure, so the dialog then shows the rows made up to that point.
HRESULT QKTUpdateParamsDialog::FillSyncDialog(QKTUpdateParamsJobs* pJobs) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::FillSyncDialog", 0);
  QKT_ASSERT(pJobs != NULL);
  QKT_ASSERT(m_pJobMultiList != NULL);
  CATListValQKTPsnNodeForUpdate ReadOnly, New, Writable;
  QKT_CHECK_HR(pJobs->GetRecords(&ReadOnly, &New, &Writable), "GetRecords");
  const CATUnicodeString usReadOnly = UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Operation.ReadOnly");
  const CATUnicodeString usCreate = UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Operation.Create");
  const CATUnicodeString usUpdate = UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Operation.Update");
  const CATUnicodeString usRefused = UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Operation.Refused");
  CATUnicodeString usUser;
  // The login name is needed to compare it with the lock holders below. Without it no row is made
  // at all.
  QKT_CHECK_HR(QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL),
               "QKTPdmSessionUtil::GetSessionLoginInformation");
  for (int n = 1; n <= ReadOnly.Size(); n++) MakeRow(ReadOnly[n], usReadOnly, 0);
  for (int n = 1; n <= New.Size(); n++) {
    // A part renumbered in CATIA is new to the PDM under its new number, in the file of the item
    // it was loaded as: the user reads so before anything is sent, and the row names the number.
    // That item not checked out to the user, the part is refused with its reason, and its
    // document stays as the PDM gave it (read-only).
    bool bRenumbered = false;
    CATUnicodeString usFileName, usNumber, usItemNumber, usHolder;
    QKT_CHECK_HR(RenumberedDocument(New[n], &bRenumbered, &usFileName, &usNumber, &usItemNumber, &usHolder),
                 "RenumberedDocument");
    // The part passes only if the lock holder is the user. An item that nobody holds has the empty
    // name and is refused just like one held by somebody else.
    if (bRenumbered && usHolder != usUser) {
      QKT_CHECK_HR(AddRenumberedMessage("QKTUpdateParamsDialog.RenumberedNotCheckedOut_2163",
                                        {usFileName, usNumber, usItemNumber}, true),
                   "AddRenumberedMessage");
      MakeRow(New[n], usRefused, 1);
      // Leaves the loop pass before the document is made writable and marked as changed.
      continue;
    }
    if (bRenumbered)
      QKT_CHECK_HR(AddRenumberedMessage("QKTUpdateParamsDialog.RenumberedNewItem_2162",
                                        {usFileName, usNumber, usItemNumber}, false),
                   "AddRenumberedMessage");
    // A new document is saved with the update: it must be writable and count as changed,
    // except a standard part, whose document stays as it is.
    CATDocument* pDocument = NULL;
    // A document that is not loaded in the session is not touched; its row is made all the same.
    if (SUCCEEDED(New[n].GetCatDocPtrInSession(&pDocument)) && pDocument) {
      CATIProduct_var spIProduct;
      unsigned char bStandardPart = 0;
      // Without a product, as with a drawing, the check is left out and the flag stays 0, so the
      // document is treated as an ordinary one.
      if (SUCCEEDED(New[n].GetPsnNode(&spIProduct)))
        QKT_CHECK_HR_TRACE(QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute(spIProduct, &bStandardPart),
                           "QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute");
      if (!bStandardPart) {
        pDocument->SetReadOnly(FALSE);
        pDocument->SetDirty(TRUE);
      }
    }
    // A renumbered part shows the create text followed by its new number. That longer text also
    // keeps Build from starting the update by itself.
    MakeRow(New[n], bRenumbered ? usCreate + " " + usNumber : usCreate, 1);
  }
  for (int n = 1; n <= Writable.Size(); n++) MakeRow(Writable[n], usUpdate, 0);
  QKT_RETURN_OK;
}

// Guards the link between row and record: row 4 must carry the number 5. If the rows were ever
// reordered, the refresh would stop here instead of writing a result into the wrong row.
HRESULT QKTUpdateParamsDialog::CheckRowOfRecord(int iRow) const {
  QKT_ASSERT(m_pJobMultiList != NULL);
  CATUnicodeString usNumber;
  QKT_ASSERT(m_pJobMultiList->GetColumnItem(kJobRecordColumn, usNumber, iRow) == 1);
  QKT_ASSERT(JobNumber(usNumber) == iRow + 1);
  QKT_RETURN_OK;
}

int QKTUpdateParamsDialog::GetListItemTraceStartLineIndex(int iRow) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::GetListItemTraceStartLineIndex", 0);
  if (!m_pJobMultiList) {
    QKT_TRACE("m_pJobMultiList = NULL");
    return 0;
  }
  CATUnicodeString usLine;
  (void)m_pJobMultiList->GetColumnItem(kJobTraceLineColumn, usLine, iRow);
  // Gives the line number, -1 for a new document without messages, and 0 for a cell that is still
  // empty.
  return JobNumber(usLine);
}

void QKTUpdateParamsDialog::SetUpdateTextFirstLine(int iLine) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::SetUpdateTextFirstLine", 0);
  if (!m_pUpdateTextDlgEditor) {
    QKT_TRACE("m_pUpdateTextDlgEditor = NULL");
    return;
  }
  m_pUpdateTextDlgEditor->SetFirstVisibleLine(iLine);
}

// Does two things for the selected row: scrolls the output to its messages and marks its instances
// in the CATIA window. The second part needs an editor with a selection set and is skipped without
// one.
void QKTUpdateParamsDialog::JobMultiListSelected(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::JobMultiListSelected", 0);
  if (!m_pJobMultiList || m_pJobMultiList->GetSelectCount() < 1) return;
  int iRow = 0;
  (void)m_pJobMultiList->GetSelect(&iRow, 1);
  // The index starts at 0 and may not be set by a failed GetSelect, so it is checked against the
  // list before use.
  if (iRow < 0 || iRow >= m_pJobMultiList->GetLineCount()) return;
  const int iTraceLine = GetListItemTraceStartLineIndex(iRow);
  // Only -1 means that there is nothing to scroll to; 0 is a real position, the top of the output.
  if (iTraceLine != -1) SetUpdateTextFirstLine(iTraceLine);

  CATFrmEditor* pEditor = CATFrmEditor::GetCurrentEditor();
  CATCSO* pCSO = pEditor ? pEditor->GetCSO() : NULL;
  if (!pEditor || !pCSO) return;
  CATUnicodeString usNumber;
  (void)m_pJobMultiList->GetColumnItem(kJobRecordColumn, usNumber, iRow);
  const int n = JobNumber(usNumber);
  // An unreadable number arrives as 0 and ends here. The record list counts from 1, so its size is
  // still a valid index.
  if (n < 1 || n > m_PsnNodesForUpdate.Size()) return;
  // The old selection is cleared before the instances are fetched. If that fails, nothing stays
  // selected, so no instance of another row is left marked.
  pCSO->Empty();
  CATListValCATBaseUnknown_var Instances;
  if (FAILED(m_PsnNodesForUpdate[n].GetInstanceNodeList(&Instances))) return;
  for (int i = 1; i <= Instances.Size(); i++) {
    CATIProduct_var spIProduct = Instances[i];
    // An entry that is no product is skipped, and the others are still selected.
    if (!spIProduct) continue;
    CATPathElement* pPath = NULL;
    if (SUCCEEDED(QKTVisUtil::GetPathElementPtrFromNode(Instances[i], pEditor, &pPath)) && pPath) {
      pCSO->AddElement(pPath);
      // Gives back the reference obtained from GetPathElementPtrFromNode once the element has been
      // added to the selection.
      pPath->Release();
    }
  }
}

// ---- Start and progress output -------------------------------------------------------------

void QKTUpdateParamsDialog::OkPressed(CATCommand*, CATNotification*, CATCommandClientData) {
  // Also called directly by Build with three null arguments, so the parameters must stay unused.
  QKTDebugUtil debug("QKTUpdateParamsDialog::OkPressed", 0);
  // From now on the information list collects without showing itself: this dialog shows its
  // messages, until it is gone.
  QKTInfoListDialog* pInfoList = SessionInfoListDialog(1);
  if (pInfoList) {
    pInfoList->DisableShowDialog();
    // Remembered so that the destructor enables the list again only if it was silenced here.
    m_bInfoListSilenced = 1;
  }
  // The order counts: the parameters are stored first, then the dialog is remembered, and DoUpdate
  // comes last. A refresh during the run finds the dialog through the remembered pointer, so
  // setting it after DoUpdate would show nothing until the end.
  CATTry {
    if (m_pUpdateDlgPushButton) m_pUpdateDlgPushButton->SetSensitivity(CATDlgDisable);
    CATUnicodeString usVersioning("false"), usWorkspace, usFolder;
    QKTPdmSystem System = static_cast<QKTPdmSystem>(0);
    if (FAILED(QKTSchemaUtil::GetSystem(&System))) System = static_cast<QKTPdmSystem>(0);
    if (m_pVersioningDlgCheckButton && m_pVersioningDlgCheckButton->GetState() == CATDlgCheck) usVersioning = "true";
    if (System == QKT_PDMSYSTEM_ENOVIA_MATRIX) {
      // For this system Build has created both combos; without them workspace and folder could not
      // be read. Other systems send both names empty.
      QKT_ASSERT_THROW(m_pWorkspaceDlgCombo != NULL);
      QKT_ASSERT_THROW(m_pFolderDlgCombo != NULL);
      (void)m_pWorkspaceDlgCombo->GetLine(usWorkspace, m_pWorkspaceDlgCombo->GetSelect());
      (void)m_pFolderDlgCombo->GetLine(usFolder, m_pFolderDlgCombo->GetSelect());
    }
    QKT_TRACE("QKTUpdateParamsDialog::OkPressed -> '" + usVersioning + "' / '" + usWorkspace + "' / '" + usFolder +
              "'");
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetUpdateParameter("Versioning", usVersioning),
                       "QKTGlobVarsUtil::SetUpdateParameter");
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetUpdateParameter("WorkspaceName", usWorkspace),
                       "QKTGlobVarsUtil::SetUpdateParameter");
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetUpdateParameter("FolderName", usFolder),
                       "QKTGlobVarsUtil::SetUpdateParameter");
    QKTUserInterfaceUtil::SetUpdateParamsDialogPtr(this);
    QKT_ASSERT_THROW(m_spJobs != nullptr);
    QKT_CHECK_HR_THROW(m_spJobs->DoUpdate(TRUE), "m_pUpdatePdmMgr->DoUpdate");
  }
  CATCatch(CATError, pError) {
    // The failure shows in this dialog: the information list's messages when the failing work
    // left any, else the error's own text.
    unsigned char bListEmpty = 1;
    // Must be asked before UpdateDialog, which empties the list while showing it. Without a list
    // the value stays 1 and the text of the error itself is shown.
    if (pInfoList) pInfoList->IsEmpty(&bListEmpty);
    // The result is kept and traced at the end, so that a failed refresh does not keep the error
    // text from being shown.
    const HRESULT hrUpdate = UpdateDialog();
    if (bListEmpty && pError) {
      AppendOutputLine("");
      AppendOutputLine(OutputLine(pError->GetNLSMessage()));
      // Set here because UpdateDialog learned of no error from an empty list and may have shown a
      // success just before.
      m_bRunHasError = 1;
      (void)ShowActionResult(3);
      SetUpdateTextFirstLine(m_pUpdateTextDlgEditor ? m_pUpdateTextDlgEditor->GetLineCount() : 0);
    }
    QKT_CHECK_HR_TRACE(hrUpdate, "UpdateDialog");
  }
  CATEndTry;
}

void QKTUpdateParamsDialog::AppendOutputLine(CATUnicodeString iusLine) {
  if (!m_pUpdateTextDlgEditor) return;
  // Traced before the text is moved into the editor, as it must not be read afterwards.
  QKT_TRACE(iusLine);
  m_pUpdateTextDlgEditor->SetLine(std::move(iusLine));
}

HRESULT QKTUpdateParamsDialog::UpdateDialog() {
  QKTDebugUtil debug("QKTUpdateParamsDialog::UpdateDialog", 0);
  // A toolbar that cannot be refreshed is only traced; the messages still have to be shown.
  QKT_CHECK_HR_TRACE(QKTCmd::UpdateCatPartToolbar(), "QKTCmd::UpdateCatPartToolbar");
  // These flags cover this refresh alone. The members gather them over the run, so an error from
  // the first refresh still shows after a later one that brought only successes.
  unsigned char bHasWarning = 0, bHasError = 0;
  QKT_CHECK_HR(UpdateOutputText(&bHasWarning, &bHasError), "UpdateOutputText");
  // The result of this run so far, whatever earlier runs left in the information list.
  if (bHasWarning) m_bRunHasWarning = 1;
  if (bHasError) m_bRunHasError = 1;
  (void)ShowActionResult(m_bRunHasError ? 3 : m_bRunHasWarning ? 2 : 1);
  if (m_pUpdateTextDlgEditor) {
    const int iCount = m_pUpdateTextDlgEditor->GetLineCount();
    const int iHeight = m_pUpdateTextDlgEditor->GetVisibleTextHeight();
    // Scrolls to the end: with 25 lines and a height of 10 the first visible line is 15, so the
    // last ten show. A shorter text starts at 0.
    m_pUpdateTextDlgEditor->SetFirstVisibleLine(iHeight < iCount ? iCount - iHeight : 0);
  } else {
    QKT_TRACE("m_pUpdateTextDlgEditor = NULL");
  }
  QKT_RETURN_OK;
}

namespace {

// Whether the product's reference is tied to a PDM item now: its part, or its CATIA file's
// object. Read as none where the link cannot say.
bool HasPdmItem(const QKTIPsnNode_var& ispIPsnNode) {
  CATIProduct_var spIProduct(ispIPsnNode), spIProductOnReference;
  // The link to the PDM is read on the reference product, so an instance is first traced back to
  // it.
  if (!spIProduct || FAILED(QKTPsnTreeUtil::GetReferencePsnNode(spIProduct, &spIProductOnReference, 0, 0)) ||
      !spIProductOnReference) {
    CATError::CATCleanLastError();  // no reference loaded: no item read
    return false;
  }
  QKTILinkToQkt_var spILinkToQkt(spIProductOnReference);
  if (!spILinkToQkt) return false;
  unsigned char bPart = 0, bFile = 0;
  QKTIPdmNode_var spIPdmNodeOnPart, spIPdmNodeOnFile;
  if (FAILED(spILinkToQkt->ProdStrucPdmNodeExists(&bPart, &spIPdmNodeOnPart, NULL))) bPart = 0;
  // The file is asked only if no part was found. A failed query sets its flag back to 0, whatever
  // the call left in it.
  if (!bPart && FAILED(spILinkToQkt->CatiaFilePdmNodeExists(&bFile, &spIPdmNodeOnFile))) bFile = 0;
  CATError::CATCleanLastError();  // a link that cannot be read ties nothing
  return bPart || bFile;
}

}  // namespace

// The product of each record was looked up once, when its row was made. An instance the update
// took out of its model since no longer stands for the document: the run's messages went to the
// product that does now, in the run's record of the same document.
QKTIPsnNode_var QKTUpdateParamsDialog::ProductOfRow(int i) {
  // The number i counts from 1 like the record list, while the vector counts from 0: record 1 is
  // index 0.
  const QKTIPsnNode_var& spIPsnNode = m_JobPsnNodes[static_cast<size_t>(i - 1)];
  const CATIProduct_var spIProductOfRow(spIPsnNode);
  // The stored product is kept if it is empty, is a reference itself or still has a father
  // product. Only an instance without a father goes on to the search, which keeps the usual
  // refresh cheap.
  if (!spIProductOfRow || spIProductOfRow->IsReference() == S_OK || !!spIProductOfRow->GetFatherProduct() || !m_spJobs)
    return spIPsnNode;
  CATUnicodeString usPath;
  CATListValQKTPsnNodeForUpdate ReadOnly, New, Writable;
  // The full path identifies the document. An empty one is refused, since it would match any other
  // record without a path.
  if (FAILED(m_PsnNodesForUpdate[i].GetDocumentFileInformation(&usPath, NULL)) || usPath == "" ||
      FAILED(m_spJobs->GetRecords(&ReadOnly, &New, &Writable))) {
    CATError::CATCleanLastError();  // the row keeps its product
    return spIPsnNode;
  }
  for (const CATListValQKTPsnNodeForUpdate* pRecords : {&ReadOnly, &New, &Writable})
    for (int r = 1; r <= pRecords->Size(); r++) {
      CATUnicodeString usRecordPath;
      CATIProduct_var spIProductNow;
      // The first record with the same path and a product wins. The stored vector is not changed,
      // so the search is repeated at the next refresh.
      if (SUCCEEDED((*pRecords)[r].GetDocumentFileInformation(&usRecordPath, NULL)) && usRecordPath == usPath &&
          SUCCEEDED((*pRecords)[r].GetPsnNode(&spIProductNow)) && !!spIProductNow)
        return QKTIPsnNode_var(spIProductNow);
    }
  CATError::CATCleanLastError();  // no record of the document now: the row keeps its product
  return spIPsnNode;
}

// Works in two steps: first the messages kept at the products, which also set the result of each
// row, then those of the information list, which belong to no row. The output flags are only ever
// set to 1, so the caller must start them at 0.
HRESULT QKTUpdateParamsDialog::UpdateOutputText(unsigned char* pbUpdateHasWarning, unsigned char* pbUpdateHasError) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::UpdateOutputText", 0);
  QKT_ASSERT(pbUpdateHasWarning != NULL);
  QKT_ASSERT(pbUpdateHasError != NULL);
  const CATUnicodeString usSuccess = UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Result.Success");
  const CATUnicodeString usWarning = UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Result.Warning");
  const CATUnicodeString usError = UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Result.Error");
  const CATUnicodeString usNotDone = UpdateParamsText("QKTUpdateParamsDialog", "JobMultiList.Result.NotDone");
  unsigned char bSingleRowWithoutProduct = 0;
  for (int i = 1; i <= m_PsnNodesForUpdate.Size(); i++) {
    const QKTIPsnNode_var spIPsnNode = ProductOfRow(i);
    if (!spIPsnNode) {
      // A single row without product, such as one drawing, has no messages of its own. Its result
      // is taken from the information list at the end.
      if (m_PsnNodesForUpdate.Size() == 1 && !m_JobHasProduct.front()) bSingleRowWithoutProduct = 1;
      continue;
    }
    CATListValQKTPdmMessage Messages;
    if (SUCCEEDED(spIPsnNode->GetMessagesFromPdm(&Messages)) && Messages.Size() > 0) {
      const int iRow = i - 1;  // rows and records are appended together
      QKT_CHECK_HR(CheckRowOfRecord(iRow), "CheckRowOfRecord");
      // Has to come before the first message is appended: the line count at this moment is the
      // index of the line that message will get.
      QKT_CHECK_HR(SetListItemTraceStartLineIndex(iRow), "SetListItemTraceStartLineIndex");
      unsigned char bFailed = 0, bWarned = 0;
      for (int m = 1; m <= Messages.Size(); m++) {
        CATUnicodeString usMessage;
        // If the type cannot be read it stays 0, and type 0 counts as a failure below. An
        // unreadable message thus never passes as a success.
        QKTPdmMessageType Type = QKTPdmMessageType(0);
        (void)Messages[m].GetMessage(&usMessage, &Type);
        AppendOutputLine(OutputLine(std::move(usMessage)));
        if (Type == QKTPdmMessageType(0) || Type == QKTPdmMessageType(3)) bFailed = 1;
        if (Type == QKTPdmMessageType(2)) bWarned = 1;
      }
      // Separates the messages of this product from those of the next.
      AppendOutputLine(" ");
      if (m_pJobMultiList) {
        // The strongest finding decides: a failure first, then a new document that still has no
        // PDM item, then a warning, and success only if none of these applies.
        if (bFailed) {
          SetRowResult(m_pJobMultiList, iRow, usError);
          *pbUpdateHasError = 1;
        } else if (m_JobCreates[static_cast<size_t>(iRow)] && !HasPdmItem(spIPsnNode)) {
          // Only the PDM's word on a transaction it dropped (the register was refused, the
          // transaction cancelled): the product has no item, nothing of its row was done.
          SetRowResult(m_pJobMultiList, iRow, usNotDone);
        } else if (bWarned) {
          SetRowResult(m_pJobMultiList, iRow, usWarning);
          *pbUpdateHasWarning = 1;
        } else {
          SetRowResult(m_pJobMultiList, iRow, usSuccess);
        }
      }
      // Read once: a later call shows only what is new. A product without messages is left
      // as it is: nothing is written to the rows that have nothing to say.
      (void)spIPsnNode->DeleteMessagesFromPdm();
    }
  }

  // Asked for even if the rows had nothing to say, because messages without a product arrive only
  // here.
  QKTInfoListDialog* pInfoList = SessionInfoListDialog(1);
  if (!pInfoList) {
    QKT_TRACE("Cannot get pInfoListDialog");
    QKT_RETURN_OK;
  }
  CATListValCATUnicodeString Errors, Warnings, Informations;
  QKT_CHECK_HR(pInfoList->GetMessages(&Errors, &Warnings, &Informations), "pInfoListDialog->GetMessages");
  // Emptied right after reading, so the next refresh shows new messages only. This is also why
  // OkPressed asks for emptiness before it refreshes.
  pInfoList->Empty();
  // Each group starts with a blank line. Errors are appended last, at the end of the output, to
  // which UpdateDialog scrolls.
  auto Append = [this](const CATListValCATUnicodeString& iLines) {
    AppendOutputLine("");
    for (int i = 1; i <= iLines.Size(); i++) AppendOutputLine(OutputLine(iLines[i]));
  };
  if (Informations.Size() > 0) Append(Informations);
  if (Warnings.Size() > 0) {
    *pbUpdateHasWarning = 1;
    Append(Warnings);
  }
  if (Errors.Size() > 0) {
    *pbUpdateHasError = 1;
    Append(Errors);
  }
  // The row of a single drawing tells the result of the run so far, not of this refresh alone.
  const bool bError = *pbUpdateHasError || m_bRunHasError, bWarning = *pbUpdateHasWarning || m_bRunHasWarning;
  // Row 0 is the only row in this case. The flags of the run count too, so an earlier error is not
  // replaced by a success.
  if (bSingleRowWithoutProduct && m_pJobMultiList)
    m_pJobMultiList->SetColumnItem(kJobResultColumn, bError ? usError : bWarning ? usWarning : usSuccess, 0,
                                   CATDlgDataModify);
  QKT_RETURN_OK;
}

HRESULT QKTUpdateParamsDialog::SetListItemTraceStartLineIndex(int iRow) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::SetListItemTraceStartLineIndex", 0);
  // Lines are indexed from 0, so the count equals the index of the next line: with 4 lines
  // present, the row remembers 4. Without an editor it gets -1, which means nothing to scroll to.
  const int iLine = m_pUpdateTextDlgEditor ? m_pUpdateTextDlgEditor->GetLineCount() : -1;
  if (m_pJobMultiList) m_pJobMultiList->SetColumnItem(kJobTraceLineColumn, JobText(iLine), iRow, CATDlgDataModify);
  QKT_RETURN_OK;
}

HRESULT QKTUpdateParamsDialog::ShowActionResult(const int& iResult) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::ShowActionResult", 0);
  // The labels are created in Build, so calling this before Build has made them fails here.
  QKT_ASSERT(m_pStatusIconDlgLabel && m_pStatusIconSuccessDlgLabel && m_pStatusIconWarningDlgLabel &&
             m_pStatusIconFailedDlgLabel && m_pStatusMessageDlgLabel);
  // 1 stands for success, 2 for success with warnings and 3 for failure. With any other number the
  // neutral icon shows and the message is hidden.
  const bool bKnown = iResult >= 1 && iResult <= 3;
  m_pStatusIconDlgLabel->SetVisibility(bKnown ? CATDlgHide : CATDlgShow);
  m_pStatusIconSuccessDlgLabel->SetVisibility(iResult == 1 ? CATDlgShow : CATDlgHide);
  m_pStatusIconWarningDlgLabel->SetVisibility(iResult == 2 ? CATDlgShow : CATDlgHide);
  m_pStatusIconFailedDlgLabel->SetVisibility(iResult == 3 ? CATDlgShow : CATDlgHide);
  if (bKnown) {
    static const char* const kKeys[] = {"QKTUI.ActionResult_Success", "QKTUI.ActionResult_SuccessWithWarnings",
                                        "QKTUI.ActionResult_Failure"};
    // The results count from 1 and the keys from 0, so 3 takes the failure text at index 2. The
    // range check above keeps the index inside the array.
    m_pStatusMessageDlgLabel->SetTitle(UpdateParamsText("QKTUI", kKeys[iResult - 1]));
  }
  m_pStatusMessageDlgLabel->SetVisibility(bKnown ? CATDlgShow : CATDlgHide);
  QKT_RETURN_OK;
}

void QKTUpdateParamsDialog::Cancel(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTUpdateParamsDialog::Cancel", 0);
  // Serves the cancel notification, the close button and the window's own close. The destruction
  // is delayed because this code is still running in a callback of the dialog or of one of its
  // widgets.
  RequestDelayedDestruction();
}

