// The logout command, the teardown of a session and the reaction to an expired session.
#include "QKTLogoutCmd.h"

#include "CATApplicationFrame.h"
#include "CATDialog.h"
#include "CATDocument.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "CATSession.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIPdmNode.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNodeCont.h"
#include "QKTInfoListDialog.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTLoginDialog.h"
#include "QKTLoginObject.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSyncLostRounds.h"
#include "QKTUIDialogSeams.h"

extern "C" CATBaseUnknown* fctCreateQKTLogoutCmd(void*) {
  QKTLogoutCmd* pCmd = new (std::nothrow) QKTLogoutCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
const unsigned char kLogoutKeepWindows = 0;
const unsigned char kLogoutEmptyInfoList = 1;

CATUnicodeString Prompt(const char* iKey) { return CATMsgCatalog::BuildMessage("QKTUserPrompts", iKey, nullptr, 0, ""); }
}  // namespace

QKTLogoutCmd::QKTLogoutCmd() : QKTCmd("QKTLogoutCmd", kLogoutKeepWindows, kLogoutEmptyInfoList) {}

QKTLogoutCmd::~QKTLogoutCmd() {}

HRESULT QKTLogoutCmd::Execute() {
  QKTDebugUtil debug("QKTLogoutCmd::Execute", 0);
  CATListValCATUnicodeString DirtyFileNames;
  QKT_CHECK_HR(DirtyCATIAFilesInSession(&DirtyFileNames), "DirtyCATIAFilesInSession");
  const CATUnicodeString usTitle = Prompt("ConfirmLogoutTitle");
  const CATUnicodeString usMessage =
      Prompt(DirtyFileNames.Size() > 0 ? "ConfirmLogoutWithDirtyCATIAFiles" : "ConfirmLogoutMessage");
  // The changed documents are named, one a line.
  CATUnicodeString usNames;
  for (int i = 1; i <= DirtyFileNames.Size(); i++) {
    if (i > 1) usNames += "\n";
    usNames += DirtyFileNames[i];
  }
  if (!QKTPromptUtil::ConfirmBoxYesNo(usTitle, usMessage, usNames)) {
    RequestDelayedDestruction();
    return S_OK;
  }
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  const HRESULT hr = spICommunicationServicesOnComm->Logout(0);
  if (FAILED(hr)) {
    // The user ends up logged out on this side whatever the server said.
    QKT_TRACE("QKTLogoutCmd::Execute -> spICommunicationServicesOnComm->Logout !");
    if (CATError* pError = CATError::CATGetLastError(hr)) QKT_TRACE("-> error NLS message:[" + pError->GetNLSMessage() + "]");
  }
  DeleteSessionData();
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

HRESULT QKTLogoutCmd::DirtyCATIAFilesInSession(CATListValCATUnicodeString* oFileNames,
                                               CATListValCATUnicodeString* oFileKeys) {
  QKTDebugUtil debug("QKTLogoutCmd::DirtyCATIAFilesInSession", 0);
  QKT_ASSERT(oFileNames != NULL);
  oFileNames->RemoveAll();
  if (oFileKeys) oFileKeys->RemoveAll();
  // Every document of the session counts, not only those shown in a window of their own: a
  // part changed below a loaded product has no window and is lost to the PDM all the same.
  const CATListPtrCATDocument* pDocuments = ListDocuments();
  for (int i = 1; pDocuments && i <= pDocuments->Size(); i++) {
    CATDocument* pDocument = (*pDocuments)[i];
    if (!pDocument) continue;
    CATUnicodeString usType;
    if (FAILED(QKTFileUtil::GetFileType(pDocument, &usType))) {
      CATError::CATCleanLastError();  // a document without a file type is no CATIA file
      continue;
    }
    if (usType != "CATPart" && usType != "CATProduct" && usType != "CATDrawing") continue;
    CATUnicodeString usPdmFileObjInfo;
    if (FAILED(QKTInfoUtil::GetPdmFileObjInfo(pDocument, &usPdmFileObjInfo))) {
      CATError::CATCleanLastError();  // no PDM name: not a document of the PDM
      continue;
    }
    QKTIPdmNode_var spIPdmNodeOnFile;
    if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNodeOnFile, 0)) || !spIPdmNodeOnFile) {
      CATError::CATCleanLastError();
      continue;  // not known to the PDM
    }
    unsigned char bNeedsSaving = 0;
    QKT_CHECK_HR(QKTDocUtil::DocumentNeedsToBeSavedInPdm(pDocument->StorageName(), &bNeedsSaving, 0, 0),
                 "QKTDocUtil::DocumentNeedsToBeSavedInPdm");
    if (!bNeedsSaving) continue;
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), &usFileName),
                 "QKTFileUtil::GetFileNameFromPathString");
    oFileNames->Append(usFileName);
    if (oFileKeys) oFileKeys->Append(spIPdmNodeOnFile->GetPdmKey());
  }
  QKT_RETURN_OK;
}

HRESULT QKTLogoutCmd::CloseAllQKTWindows() {
  QKTDebugUtil debug("QKTLogoutCmd::CloseAllQKTWindows", 0);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_HR(spIGlobal->DeleteAllQktFrmWindowsInList(), "spIGlobal->DeleteAllQktFrmWindowsInList");
  QKT_RETURN_OK;
}

HRESULT QKTLogoutCmd::CloseAllQKTDialogs(unsigned char ibKeepInfoList) {
  QKTDebugUtil debug("QKTLogoutCmd::CloseAllQKTDialogs", 0);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKTInfoListDialog* pKept = NULL;
  if (ibKeepInfoList) {
    QKT_CHECK_HR(spIGlobal->GetInfoListDialogPtr(&pKept, 0), "spIGlobal->GetInfoListDialogPtr");
  } else {
    QKT_CHECK_HR(spIGlobal->DeleteInfoListDialog(), "spIGlobal->DeleteInfoListDialog");
  }
  CATApplicationFrame* pApplicationFrame = CATApplicationFrame::GetFrame();
  QKT_ASSERT(pApplicationFrame != NULL);
  CATDialog* pAppDoc = pApplicationFrame->GetApplicationDocument();
  QKT_ASSERT(pAppDoc != NULL);
  // Destruction is delayed, so the children keep their numbers during the walk.
  for (int i = 0; i < pAppDoc->GetChildCount(); i++) {
    CATDialog* pChild = pAppDoc->GetChildFromChildNumber(i);
    if (!pChild || pChild == static_cast<CATDialog*>(pKept)) continue;
    unsigned char bIsQktDialog = 0;
    if (SUCCEEDED(QKTInfoUtil::IsQktDialog(pChild, &bIsQktDialog)) && bIsQktDialog) pChild->RequestDelayedDestruction();
  }
  QKT_RETURN_OK;
}

void QKTLogoutCmd::DeleteSessionData(unsigned char ibKeepInfoList) {
  QKTDebugUtil debug("QKTLogoutCmd::DeleteSessionData", 0);
  if (FAILED(CloseAllQKTWindows())) QKT_TRACE("QKTLogoutCmd::DeleteSessionData -> could not close all QKT windows");
  if (FAILED(CloseAllQKTDialogs(ibKeepInfoList))) QKT_TRACE("QKTLogoutCmd::DeleteSessionData -> could not close all QKT dialogs");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  if (SUCCEEDED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont)) && !!spIPdmNodeCont) {
    if (FAILED(spIPdmNodeCont->Cleanup())) QKT_TRACE("QKTLogoutCmd::DeleteSessionData -> spIPdmNodeCont->Cleanup !");
  }
  if (FAILED(g_QKTLoadManager.CleanAllHashtables()))
    QKT_TRACE("QKTLogoutCmd::DeleteSessionData -> could not clean all hashtables");
  // What a lost answer of this session left the PDM holding is never taken by a later one.
  QKTSyncLostRounds::Forget();
  unsigned char bWasSet = 0;
  QKT_CHECK_HR_TRACE(QKTUIDialogSeams::ResetListViewCollection(&bWasSet), "QKTSessionDialog::ResetListViewCollection");
  QKTLoginDialog::DispatchLoginExpired();
  QKT_CHECK_HR_TRACE(QKTPdmSessionUtil::ClearSessionLoginInformation(), "QKTPdmSessionUtil::ClearSessionLoginInformation");
  QKTPdmSessionUtil::RemoveAllPdmSessionAttributes();
  QKT_CHECK_HR_TRACE(QKTSchemaUtil::RemovePdmSessionDataSourceValues(), "QKTSchemaUtil::RemovePdmSessionDataSourceValues");
}

void QKTLogoutCmd::OfferNewLogin() {
  QKTDebugUtil debug("QKTLogoutCmd::OfferNewLogin", 0);
  CATUnicodeString usUser;
  (void)QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);  // always succeeds
  if (usUser == "") return;  // nobody logged in, or the session is already cleared
  if (QKTPromptUtil::ConfirmBoxYesNo(Prompt("SessionTimedOut"), Prompt("ReLoginWithCurrentSettings"), "")) {
    // The user name stays stored: the dialog is built in its relogin form.
    QKTLoginDialog* pLoginWindow = new (std::nothrow) QKTLoginDialog();
    QKT_ASSERT_THROW(pLoginWindow != NULL);
    pLoginWindow->Build();
    if (!pLoginWindow->IsDestructionRequested()) pLoginWindow->SetVisibility(CATDlgShow);
  } else {
    DeleteSessionData();
  }
}
