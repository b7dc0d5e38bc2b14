// The download tasks of the structure loads and the open commands: scheduled modally on the
// host's task controller, one file after the other (or one transceiver run), interruptible
// between two files.
#include <string>

#include "CATError.h"
#include "CATIProgressTask.h"
#include "CATIProgressTaskUI.h"
#include "CATLib.h"
#include "CATMsgCatalog.h"
#include "CATTaskController.h"
#include "QKTCftResultMessage.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTLoadStructureCmd.h"
#include "QKTMessageUtil.h"
#include "QKTOpenCmd.h"
#include "QKTRefreshCmd.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"

// Fetches the files a load or open command needs and shows the progress meanwhile.
// DownloadFilesToExchangeMap asks its own command object for CATIProgressTask and schedules it
// modally; the controller then enters PerformTask on that object, which is why each command needs
// its binding here. PerformTask either goes through the command's file list one by one or, for
// structure loads with the client file transceiver switched on, hands over the whole list in a
// single run. Both ways work on the command's own lists and file prefix, so these must be set
// before the task is scheduled.
CATImplementProgressTaskTIE(QKTLoadAllStructureCmd)
CATImplementProgressTaskTIE(QKTAddTempCmd)
CATImplementProgressTaskTIE(QKTOpenCmd)
CATImplementProgressTaskTIE(QKTTempOpenCmd)
CATImplementProgressTaskTIE(QKTRefreshCmd)

namespace {

// Runs the command's own task modally. A command without its task binding would download
// nothing and load on as if it had: a clear internal error instead.
HRESULT ScheduleOwnTask(CATBaseUnknown* pCommand) {
  // QueryInterface hands back a counted reference in a raw pointer, so this function has to
  // release it itself.
  CATIProgressTask* pTask = NULL;
  if (FAILED(pCommand->QueryInterface(IID_CATIProgressTask, reinterpret_cast<void**>(&pTask))) || !pTask) {
    CATError::CATCleanLastError();
    return QKTReturnNoInterface("CATIProgressTask of the command", __LINE__, __FILE__);
  }
  CATTaskController Controller;
  const HRESULT hr = Controller.Schedule(pTask, 1, NULL, 1, 0, 0.0, CATTaskInterruptByUser);
  // The result is kept in hr so that the release comes before the check, which leaves the function
  // on a failure and would otherwise leak the reference.
  pTask->Release();
  QKT_CHECK_HR(hr, "Task.Schedule");
  QKT_RETURN_OK;
}

// A catalog text of the command's catalog.
CATUnicodeString TaskText(const char* iCatalog, const char* iKey, const CATUnicodeString* iParams = NULL, int iCount = 0,
                          const CATUnicodeString& iDefault = "") {
  // A copy of the text that lives until the return, so the pointer given to BuildMessage stays
  // valid during the call.
  const std::string fallback = iDefault.ConvertToChar();
  return CATMsgCatalog::BuildMessage(iCatalog, iKey, iParams, iCount, fallback.c_str());
}

// One file after the other: position and comment (its place and name), the download, the bytes
// that arrived, and between two files the user's interruption, which ends the task with the
// information "LoadStructureCancelled_1034".
HRESULT DownloadOneByOne(QKTLoadCmd* pCmd, const char* iCatalog, CATIProgressTaskUI* pIProgressTaskUI) {
  const CATListValCATBaseUnknown_var& Files = pCmd->GetFilesToDownload();
  const int n = Files.Size();
  // The position counts the files done (the host's display and its interruption count units).
  QKT_CHECK_HR(pIProgressTaskUI->SetRange(0, n), "pIProgressTaskUI->SetRange");
  // Needed only for the sizes shown below, yet a failure ends the task before the first file, even
  // with an empty list.
  CATUnicodeString usExMapPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  for (int i = 1; i <= n; ++i) {
    QKTIPdmNode_var spIPdmNodeOnDownloadFileObj(Files[i]);
    QKT_CHECK_VAR(spIPdmNodeOnDownloadFileObj);
    CATUnicodeString usFileName;
    // A missing name only leaves a gap in the displayed comment; the download itself works from
    // the node.
    if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnDownloadFileObj, &usFileName))) {
      CATError::CATCleanLastError();
      usFileName = "";
    }
    // For the third file "A.CATPart" the parameters are "3" and "A.CATPart".
    const CATUnicodeString usParams[2] = {QKTStringUtil::IntText(i), usFileName};
    // Two steps of fallback: the catalog's DownloadProgress text is the default for the runtime
    // comment that is built with the parameters.
    const CATUnicodeString usDefault = TaskText(iCatalog, (std::string(iCatalog) + ".DownloadProgress").c_str());
    // Shows the files finished so far: with three files, the second runs at position 1 and moves
    // to 2 once it is done.
    QKT_CHECK_HR(pIProgressTaskUI->SetProgress(i - 1), "pIProgressTaskUI->SetProgress");
    QKT_CHECK_HR(pIProgressTaskUI->SetComment(TaskText(iCatalog, "ProgressTaskUI.CommentRuntime", usParams, 2, usDefault)),
                 "pIProgressTaskUI->SetComment");
    // DownloadFile can succeed without adding to the list of downloaded files. Comparing the count
    // before and after keeps such a file out of the byte total.
    const int before = pCmd->GetDownloadedFiles().Size();
    QKT_CHECK_HR(pCmd->DownloadFile(spIPdmNodeOnDownloadFileObj), "DownloadFile");
    if (pCmd->GetDownloadedFiles().Size() > before) {
      // The bytes that arrived, where the run put them.
      CATUnicodeString usPath;
      // The size is read from the file under its prefixed name in the exchange map. If the path or
      // the size cannot be had, only the display misses it, and the error is cleared so that the
      // loop goes on.
      CATLONG64 size = 0;
      if (SUCCEEDED(QKTFileUtil::JoinExternalFileName(usExMapPath, pCmd->GetFilePrefix() + usFileName, &usPath)) &&
          CATGetFileSize(usPath.ConvertToChar(), &size) == CATLibSuccess)
        (void)pIProgressTaskUI->AddBytesMoved(size);  // the display only
      CATError::CATCleanLastError();
    }
    QKT_CHECK_HR(pIProgressTaskUI->SetProgress(i), "pIProgressTaskUI->SetProgress");
    // Asked after a finished file, so an interruption does not cut off a transfer. Any answer
    // other than S_OK also counts as an interruption, and files already fetched are not taken back
    // here.
    CATBoolean bInterrupted = 0;
    if (pIProgressTaskUI->IsInterrupted(&bInterrupted) != S_OK || bInterrupted)
      QKT_RETURN_ERROR(QKTMessageUtil::LoadStructureCancelledInformation());
  }
  QKT_RETURN_OK;
}

}  // namespace

// ---- Structure loads ---------------------------------------------------------------------------

HRESULT QKTLoadStructureCmd::DownloadFilesToExchangeMap() {
  QKTDebugUtil debug("QKTLoadStructureCmd::DownloadFilesToExchangeMap", 0);
  QKT_CHECK_HR(ScheduleOwnTask(this), "ScheduleOwnTask");
  QKT_RETURN_OK;
}

// The transceiver setting selects the way: without it the shared file-by-file loop does
// everything, with it one run fetches the whole list and its results are processed afterwards.
HRESULT QKTLoadStructureCmd::PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void*) {
  QKTDebugUtil debug("QKTLoadStructureCmd::PerformTask", 0);
  QKT_ASSERT(pIProgressTaskUI != NULL);
  CATUnicodeString usRootPartNumber;
  (void)QKTGlobVarsUtil::GetPartNumberBeingLoaded(&usRootPartNumber);  // the display only
  (void)pIProgressTaskUI->SetTitle("load");
  (void)pIProgressTaskUI->SetObject(usRootPartNumber);
  unsigned char bUseCft = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetClientFileTransceiverUse(&bUseCft), "QKTGlobVarsUtil::GetClientFileTransceiverUse");
  if (!bUseCft) {
    QKT_CHECK_HR(DownloadOneByOne(this, "QKTLoadStructureCmd", pIProgressTaskUI), "DownloadOneByOne");
    QKT_RETURN_OK;
  }
  // The range counts steps, not files, because the single run reports no position in between: 1
  // for the file data, 2 for the download, 3 for the result. The user's interruption is not
  // queried on this way.
  QKT_CHECK_HR(pIProgressTaskUI->SetRange(1, 3), "pIProgressTaskUI->SetRange");
  QKT_CHECK_HR(pIProgressTaskUI->SetComment(TaskText("QKTLoadStructureCmd", "ProgressTaskUI.GettingFileData")),
               "pIProgressTaskUI->SetComment");
  QKT_CHECK_HR(pIProgressTaskUI->SetProgress(1), "pIProgressTaskUI->SetProgress");
  QKT_CHECK_HR(pIProgressTaskUI->SetComment(TaskText("QKTLoadStructureCmd", "ProgressTaskUI.DownloadingFiles")),
               "pIProgressTaskUI->SetComment");
  QKT_CHECK_HR(pIProgressTaskUI->SetProgress(2), "pIProgressTaskUI->SetProgress");
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  // A copy, because the run takes the list by address; the command's own list stays as it was.
  CATListValCATBaseUnknown_var Files = m_ListOfFilesToDownload;
  CATListValQKTCftResultMessage Results;
  if (m_bAddTemp) {
    // A temporary load goes through a staging folder: the run delivers files under their plain
    // names, which could meet files of the same name in the exchange map. The prefix is added only
    // when they are moved there.
    QKT_ASSERT(m_usAddTempDir != "");
    // The run and its file names are noted before it starts, so they are on record even if it
    // breaks off halfway.
    NoteTransceiverRunInStagingFolder();
    for (int i = 1; i <= Files.Size(); ++i) {
      CATUnicodeString usFileName;
      // A file without a name is just not noted here; in the loop after the run the same failure
      // ends the task.
      if (SUCCEEDED(QKTInfoUtil::GetCatiaFileNameFromPdm(QKTIPdmNode_var(Files[i]), &usFileName))) NoteStagingFile(usFileName);
      CATError::CATCleanLastError();
    }
    QKT_CHECK_HR(spICommunicationServicesOnComm->DownloadWithClientFileTransceiver(&Files, &Results, &m_usAddTempDir),
                 "spICommunicationServicesOnComm->DownloadWithClientFileTransceiver");
    CATUnicodeString usExMapPath;
    QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
    for (int i = Files.Size(); i >= 1; --i) {
      QKTIPdmNode_var spIPdmNodeOnDownloadedFileObj(Files[i]);
      QKT_CHECK_VAR(spIPdmNodeOnDownloadedFileObj);
      CATUnicodeString usFileName;
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnDownloadedFileObj, &usFileName),
                   "QKTInfoUtil::GetCatiaFileNameFromPdm");
      CATUnicodeString usSource, usTarget;
      QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(m_usAddTempDir, usFileName, &usSource), "QKTFileUtil::MakePath");
      // With prefix "T_", the staged "A.CATPart" becomes "T_A.CATPart" in the exchange map.
      QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, m_usFilePrefix + usFileName, &usTarget),
                   "CreateExMapFilePath");
      unsigned char bExists = 0;
      // A file the run did not deliver is passed over here without an error; the run's messages
      // are evaluated at the end.
      QKT_CHECK_HR(QKTFileUtil::FileExists(usSource, &bExists), "QKTFileUtil::FileExists");
      // Replaces an older prefixed copy in one step.
      if (bExists) QKT_CHECK_HR(QKTFileUtil::MoveFile(usSource, usTarget), "CATRenameFile");
    }
  } else {
    // Without a folder argument there is no staging, and nothing has to be moved or renamed
    // afterwards.
    QKT_CHECK_HR(spICommunicationServicesOnComm->DownloadWithClientFileTransceiver(&Files, &Results, NULL),
                 "spICommunicationServicesOnComm->DownloadWithClientFileTransceiver");
  }
  QKT_CHECK_HR(pIProgressTaskUI->SetComment(TaskText("QKTLoadStructureCmd", "ProgressTaskUI.DownloadingFiles")),
               "pIProgressTaskUI->SetComment");
  QKT_CHECK_HR(pIProgressTaskUI->SetComment("Processing download result ..."), "pIProgressTaskUI->SetComment");
  QKT_CHECK_HR(pIProgressTaskUI->SetProgress(3), "pIProgressTaskUI->SetProgress");
  // Comes after the moves, so that the files of a temporary load already carry their final names
  // when the results are processed.
  QKT_CHECK_HR(ProcessDownloadResult(Results), "ProcessDownloadResult");
  QKT_RETURN_OK;
}

// ---- Open commands -----------------------------------------------------------------------------

HRESULT QKTOpenCmd::DownloadFilesToExchangeMap() {
  QKTDebugUtil debug("QKTOpenCmd::DownloadFilesToExchangeMap", 0);
  QKT_CHECK_HR(ScheduleOwnTask(this), "ScheduleOwnTask");
  QKT_RETURN_OK;
}

// Goes file by file in every case: unlike the structure loads, it does not ask for the transceiver
// setting.
HRESULT QKTOpenCmd::PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void*) {
  QKTDebugUtil debug("QKTOpenCmd::PerformTask", 0);
  QKT_ASSERT(pIProgressTaskUI != NULL);
  (void)pIProgressTaskUI->SetTitle("open");  // the display only
  QKT_CHECK_HR(DownloadOneByOne(this, "QKTOpenCmd", pIProgressTaskUI), "DownloadOneByOne");
  QKT_RETURN_OK;
}
