// The load-command base: one file's download with bounded attempts, the download record, the
// identity question, and the staging folder of a temporary run.
#include "QKTLoadCmd.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATDocument.h"
#include "CATError.h"
#include "CATIProduct.h"
#include "CATLib.h"
#include "CATMsgCatalog.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDocIdentity.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTILinkToQkt.h"
#include "QKTINodeAttributes.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInformation.h"
#include "QKTLoadManager.h"
#include "QKTMessage.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTWarning.h"

namespace {

const unsigned char kLoadKeepWindows = 0;
const unsigned char kLoadEmptyInfoList = 1;

// The exchange files the client file transceiver leaves in its folder (its credentials reach it
// through its standard input, never as a file; the folder is a new one of the command's, so no
// credentials file of an earlier version can be in it either).
const char* const kTransceiverFiles[] = {"FilesToTransfer.txt", "downloadResult.xml", "cft.log"};

// The add-temp prefix becomes a part of file and folder names: letters, digits, "_" and "-".
bool LoadPrefixIsPlain(const CATUnicodeString& iusPrefix) {
  const std::string prefix = iusPrefix.ConvertToChar();
  if (prefix.empty()) return false;
  for (char c : prefix) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

// The failure's message text for the information list (its error's, else a generic one).
CATUnicodeString LoadFailureText(HRESULT iHR) {
  CATError* pError = CATError::CATGetLastError(iHR);
  return pError ? pError->GetNLSMessage() : CATUnicodeString("the download failed");
}

// Why a download failed, in the words the user reads: the communication layer names the file's
// path with the reason of a broken transfer (a folder that cannot take the file, a dropped
// connection, a time-out); other failures say it in their message. Empty without an error.
CATUnicodeString LoadFailureReason(HRESULT iHR, const CATUnicodeString& iusPath) {
  CATError* pError = CATError::CATGetLastError(iHR);
  if (!pError) return "";
  std::string reason = pError->GetNLSMessage().StdString();
  const std::vector<CATUnicodeString>& Params = pError->GetNLSParameters();
  if (QKTMessageUtil::HasCause(pError, QKTMessage::kCauseFilesNotDownloaded) && Params.size() == 1) {
    reason = Params[0].StdString();
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    const std::string head = iusPath.StdString() + " (";
    if (reason.size() > head.size() && reason.compare(0, head.size(), head) == 0 && reason.back() == ')')
      reason = reason.substr(head.size(), reason.size() - head.size() - 1);
  }
  // One line per file in the list of files not downloaded.
  for (char& c : reason)
    if (c == '\n' || c == '\r') c = ' ';
  return CATUnicodeString(reason.c_str());
}

// A could-not-download entry of the information list.
HRESULT AddCouldNotDownloadEntry(const CATUnicodeString& iusFileName, const CATUnicodeString& iusMessage) {
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_VAR(spIGlobal);
  QKT_CHECK_HR(spIGlobal->AddCouldNotDownloadFileInfo(iusFileName, iusMessage), "spIGlobal->AddCouldNotDownloadFileInfo");
  QKT_RETURN_OK;
}

// The information for another version of the file that stays in the session (the user kept its
// unsaved changes, or the host does not let it go): the loaded version, the one asked for, and
// what keeps the document: the windows of the open documents that use it, by their titles, else
// the document itself.
CATError* OtherVersionStaysInformation(const CATUnicodeString& iusLoaded, const CATUnicodeString& iusRequested,
                                       CATDocument* ipDocument) {
  CATListValCATUnicodeString Users;
  QKTDocUtil::GetWindowsUsing(ipDocument, &Users);
  if (Users.Size() == 0) {
    CATUnicodeString usOwn;
    if (FAILED(QKTFileUtil::GetFileNameFromPathString(ipDocument->StorageName(), &usOwn)) || usOwn == "") {
      CATError::CATCleanLastError();  // named as the host names it
      usOwn = ipDocument->DisplayName();
    }
    Users.Append(usOwn);
  }
  CATUnicodeString usHolders;
  for (int i = 1; i <= Users.Size(); ++i) usHolders += (i > 1 ? ", \"" : "\"") + Users[i] + "\"";
  QKTInformation* pInformation = new (std::nothrow) QKTInformation("QKTLoadCmd.OtherVersionStays_1552", "QKTUserMessages");
  if (pInformation) pInformation->SetNLSParameters(std::vector<CATUnicodeString>{iusLoaded, iusRequested, usHolders});
  return pInformation;
}

}  // namespace

QKTLoadCmd::QKTLoadCmd(const char* iCommandName)
    : QKTCmd(iCommandName, kLoadKeepWindows, kLoadEmptyInfoList), m_bAddTemp(0) {}

QKTLoadCmd::~QKTLoadCmd() { RemoveStagingFolder(); }

// ---- Temporary runs ----------------------------------------------------------------------------

void QKTLoadCmd::SetUpTemporaryRun() {
  QKTDebugUtil debug("QKTLoadCmd::SetUpTemporaryRun", 0);
  m_bAddTemp = 1;
  CATUnicodeString usPrefix;
  if (FAILED(QKTSchemaUtil::GetAddTempPrefix(&usPrefix))) {
    CATError::CATCleanLastError();
    usPrefix = "";
  }
  if (!LoadPrefixIsPlain(usPrefix)) {
    m_usSetUpSetting = "addTempPrefix";
    m_usSetUpValue = usPrefix;
    return;
  }
  int number = QKTGlobVarsUtil::GetNewAddTempPrefixNumber();
  m_usFilePrefix = usPrefix + QKTStringUtil::IntText(number) + "_";
  CATUnicodeString usExMapPath;
  if (FAILED(QKTSchemaUtil::GetExMapPath(&usExMapPath))) {
    // Without an exchange map there is nothing to stage into; the run fails where it needs one.
    CATError::CATCleanLastError();
    return;
  }
  for (;;) {
    CATUnicodeString usDir;
    if (FAILED(QKTFileUtil::MakePath(usExMapPath, usPrefix + QKTStringUtil::IntText(number), &usDir))) {
      CATError::CATCleanLastError();
      m_usSetUpPath = usExMapPath;
      m_usSetUpReason = "the folder name does not fit";
      return;
    }
    // Created exclusively: a folder (or file) of that name, left by an earlier run or made by
    // anybody else, is never used; the next number is tried.
    errno = 0;
    if (CATCreateDirectory(usDir.ConvertToChar()) == CATLibSuccess) {
      m_usAddTempDir = usDir;
      return;
    }
    if (errno != EEXIST) {
      m_usSetUpPath = usDir;
      m_usSetUpReason = std::strerror(errno);
      return;
    }
    number = QKTGlobVarsUtil::GetNewAddTempPrefixNumber();
    m_usFilePrefix = usPrefix + QKTStringUtil::IntText(number) + "_";
  }
}

HRESULT QKTLoadCmd::CheckTemporaryRun() const {
  QKTDebugUtil debug("QKTLoadCmd::CheckTemporaryRun", 0);
  if (m_usSetUpSetting != "")
    QKT_RETURN_ERROR(QKTMessageUtil::SettingValueNotValidError(m_usSetUpSetting, m_usSetUpValue));
  if (m_usSetUpPath != "")
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Creating the folder", m_usSetUpPath, m_usSetUpReason));
  QKT_RETURN_OK;
}

HRESULT QKTLoadCmd::ReadCurrentFileData(CATListValCATBaseUnknown_var* ioFileNodes) {
  QKTDebugUtil debug("QKTLoadCmd::ReadCurrentFileData", 0);
  QKT_ASSERT(ioFileNodes != NULL);
  CATListValCATBaseUnknown_var Merged = *ioFileNodes;
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmFileData(&Merged, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                                  CATListValCATUnicodeString(), 0, 0, 1, NULL, "", NULL),
               "QKTPdmGraphUtil::UpdatePdmFileData");
  // The answer may hold further objects (the files' items): only the keys asked for are taken.
  std::unordered_map<std::string, CATBaseUnknown_var> ByKey;
  for (int i = 1; i <= Merged.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(Merged[i]);
    if (!!spIPdmNode) ByKey.emplace(spIPdmNode->GetPdmKey().StdString(), Merged[i]);
  }
  CATListValCATBaseUnknown_var Current;
  for (int i = 1; i <= ioFileNodes->Size(); ++i) {
    QKTIPdmNode_var spIPdmNode((*ioFileNodes)[i]);
    const auto found = !spIPdmNode ? ByKey.end() : ByKey.find(spIPdmNode->GetPdmKey().StdString());
    Current.Append(found != ByKey.end() ? found->second : (*ioFileNodes)[i]);
  }
  *ioFileNodes = Current;
  QKT_RETURN_OK;
}

void QKTLoadCmd::NoteStagingFile(const CATUnicodeString& iusFileName) { m_StagingFiles.insert(iusFileName.StdString()); }

void QKTLoadCmd::NoteTransceiverRunInStagingFolder() {
  // The program's list, result and log files are the command's once the program runs in the
  // folder.
  for (const char* name : kTransceiverFiles) m_StagingFiles.insert(name);
}

void QKTLoadCmd::KeepInStagingFolder(const CATListValCATUnicodeString& iFileNames) {
  // These names now hold what the user opened (an unpacked copy's members), whatever the command
  // staged under them before.
  for (int i = 1; i <= iFileNames.Size(); ++i) m_StagingFiles.erase(iFileNames[i].StdString());
}

void QKTLoadCmd::RemoveStagingFolder() {
  if (m_usAddTempDir == "") return;
  // Kept for inspection while tracing.
  if (QKTDebugUtil::GetDebugStatus()) return;
  for (const std::string& name : m_StagingFiles) {
    CATUnicodeString usPath;
    if (FAILED(QKTFileUtil::MakePath(m_usAddTempDir, name.c_str(), &usPath))) {
      CATError::CATCleanLastError();
      continue;
    }
    // Removes a file, or a link itself (never what it leads to); a missing one is no matter.
    (void)CATDeleteFile(usPath.ConvertToChar());
  }
  // Only when empty: what somebody else put there stays, and with it the folder.
  (void)CATDeleteDirectory(m_usAddTempDir.ConvertToChar());
}

HRESULT QKTLoadCmd::RemoveUnsafeFileNames(CATListValCATBaseUnknown_var* ioFileNodes) {
  QKTDebugUtil debug("QKTLoadCmd::RemoveUnsafeFileNames", 0);
  QKT_ASSERT(ioFileNodes != NULL);
  // Two PDM files never land in one file of the exchange map: on a volume that ignores case, a
  // name that is another spelling of a file of this load or of the records (each another PDM
  // file's) is refused, and that file is left as it is. The files by their keys in the exchange
  // map, with the names they were known by.
  const bool bIgnoresCase = QKTDocIdentity::ExMapIgnoresCase();
  std::unordered_map<std::string, std::pair<CATUnicodeString, QKTDocIdentity::Of>> Known;
  if (bIgnoresCase) {
    CATListValCATUnicodeString RecordedNames;
    if (FAILED(QKTGlobVarsUtil::GetDownloadedFileInformation(&RecordedNames, NULL, NULL, NULL))) {
      CATError::CATCleanLastError();  // no record to read: the files of this load are compared alone
      RecordedNames.RemoveAll();
    }
    for (int i = 1; i <= RecordedNames.Size(); ++i)
      Known.emplace(QKTDocIdentity::ExMapFileKey(RecordedNames[i], true).StdString(),
                    std::make_pair(RecordedNames[i], QKTDocIdentity::Of{RecordedNames[i], "", ""}));
  }
  CATListValCATBaseUnknown_var Kept;
  for (int i = 1; i <= ioFileNodes->Size(); ++i) {
    QKTIPdmNode_var spIPdmNode((*ioFileNodes)[i]);
    CATUnicodeString usFileName;
    if (!!spIPdmNode && SUCCEEDED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName)) && usFileName != "") {
      const HRESULT hrName = QKTFileUtil::CheckExternalFileName(usFileName);
      if (FAILED(hrName)) {
        QKT_CHECK_HR(AddCouldNotDownloadEntry(usFileName, LoadFailureText(hrName)), "AddCouldNotDownloadEntry");
        if (!m_ListOfRefusedFileNames.Locate(usFileName)) m_ListOfRefusedFileNames.Append(usFileName);
        continue;
      }
      if (bIgnoresCase) {
        QKTDocIdentity::Of File{usFileName, "", spIPdmNode->GetPdmKey()};
        if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &File.usPartNumber, 0, 0))) {
          CATError::CATCleanLastError();  // no part number: the file is told by its name and key
          File.usPartNumber = "";
        }
        const std::string key = QKTDocIdentity::ExMapFileKey(usFileName, true).StdString();
        const auto found = Known.find(key);
        // Another name of one file, for another item (the same name is the same file's record).
        if (found != Known.end() && found->second.first != usFileName &&
            QKTDocIdentity::Compare(File, found->second.second) != QKTDocIdentity::Tie::kUnrelated) {
          QKT_TRACE("QKTLoadCmd::RemoveUnsafeFileNames -> [" + usFileName + "] is the file [" + found->second.first +
                    "] of the exchange map -> refused");
          const CATUnicodeString Params[] = {found->second.first};
          QKT_CHECK_HR(AddCouldNotDownloadEntry(usFileName, CATMsgCatalog::BuildMessage("QKTUserPrompts",
                                                                                        "SameExMapFileAsOtherPdmFile",
                                                                                        Params, 1, "")),
                       "AddCouldNotDownloadEntry");
          if (!m_ListOfRefusedFileNames.Locate(usFileName)) m_ListOfRefusedFileNames.Append(usFileName);
          continue;
        }
        if (found == Known.end()) Known.emplace(key, std::make_pair(usFileName, File));
      }
    }
    CATError::CATCleanLastError();
    Kept.Append((*ioFileNodes)[i]);
  }
  *ioFileNodes = Kept;
  QKT_RETURN_OK;
}

// ---- Downloads ---------------------------------------------------------------------------------

HRESULT QKTLoadCmd::DownloadFile(const CATBaseUnknown_var& ispFileNode) {
  QKTDebugUtil debug("QKTLoadCmd::DownloadFile", 0);
  QKTINodeAttributes_var spINodeAttributesDownloadFileObj(ispFileNode);
  QKT_CHECK_VAR(spINodeAttributesDownloadFileObj);
  QKT_CHECK_HR(CheckTemporaryRun(), "CheckTemporaryRun");

  CATUnicodeString usFileName;
  if (FAILED(QKTFileUtil::GetFileName(spINodeAttributesDownloadFileObj, &usFileName)) || usFileName == "") {
    CATError::CATCleanLastError();
    usFileName = "UnknownFile";
  }
  // The name from the server becomes a path only through the one check: a name that fails is a
  // could-not-download entry, and nothing is written for it.
  const HRESULT hrName = QKTFileUtil::CheckExternalFileName(usFileName);
  if (FAILED(hrName)) {
    QKT_CHECK_HR(AddCouldNotDownloadEntry(usFileName, LoadFailureText(hrName)), "AddCouldNotDownloadEntry");
    QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL),
                       "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
    QKT_RETURN_OK;
  }
  CATUnicodeString usExMapPath, usTargetPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, &usTargetPath),
               "QKTFileUtil::GetCatiaFileExMapPath");

  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  unsigned char bUseCft = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetClientFileTransceiverUse(&bUseCft), "QKTGlobVarsUtil::GetClientFileTransceiverUse");

  // A temporary SOAP download lands in the staging folder and is moved under its prefixed name
  // afterwards (the transceiver does the same itself); the plain copy stays as it is.
  CATUnicodeString usDownloadPath = usTargetPath;
  if (m_bAddTemp && !bUseCft) {
    QKT_ASSERT(m_usAddTempDir != "");
    QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(m_usAddTempDir, usFileName, &usDownloadPath),
                 "QKTFileUtil::JoinExternalFileName");
    NoteStagingFile(usFileName);
  }
  // The transceiver of a temporary run works in the staging folder and leaves the file there
  // until it is moved under its prefixed name.
  if (m_bAddTemp && bUseCft) {
    NoteTransceiverRunInStagingFolder();
    NoteStagingFile(usFileName);
  }
  int attempts = 1;
  if (!bUseCft) {
    attempts = kDownloadAttempts;
    QKT_CHECK_HR(spICommunicationServicesOnComm->InitSoapCommunication(),
                 "spICommunicationServicesOnComm->InitSoapCommunication");
  }
  HRESULT hr = S_OK;
  for (int i = 1; i <= attempts; ++i) {
    hr = spICommunicationServicesOnComm->Download(usDownloadPath, ispFileNode, m_bAddTemp, m_usFilePrefix,
                                                   m_usAddTempDir);
    if (SUCCEEDED(hr)) break;
    QKT_TRACE("QKTLoadCmd::DownloadFile -> spICommunicationServicesOnComm->DownloadFile failed for the " +
              QKTStringUtil::IntText(i) + ". time");
    // The session is gone: no further attempt, nothing recorded. The communication layer that
    // met the time-out has already announced it (the offer of a new login).
    if (QKTMessageUtil::FailedWithCause(hr, QKTMessage::kCauseSessionExpired))
      QKT_CHECK_HR(hr, "spICommunicationServicesOnComm->Download");
    // The add-in's own failures (plain, or with its error) may pass; any other code will not.
    if (hr != E_FAIL && CATError::CATGetLastError(hr) == NULL) break;
  }
  if (SUCCEEDED(hr) && m_bAddTemp && !bUseCft) {
    CATUnicodeString usPrefixedPath;
    QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, m_usFilePrefix + usFileName, &usPrefixedPath),
                 "QKTFileUtil::JoinExternalFileName");
    // Replaces an older prefixed copy in one step.
    hr = QKTFileUtil::MoveFile(usDownloadPath, usPrefixedPath);
  }
  if (FAILED(hr)) {
    QKT_TRACE("QKTLoadCmd::DownloadFile -> spICommunicationServicesOnComm->DownloadFile failed, giving up");
    // The reason goes with the name into the report of the files not downloaded.
    m_ListOfDownloadFailureReasons.Append(LoadFailureReason(hr, usDownloadPath));
    CATError::CATCleanLastError();
    m_ListOfNotDownloadedFiles.Append(usFileName);
  } else {
    QKT_TRACE("QKTLoadCmd::DownloadFile -> downloaded file [" + usFileName + "]");
    m_ListOfDownloadedFiles.Append(ispFileNode);
  }
  // What the server said about the file is seen at once; an empty list goes away.
  QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL),
                     "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
  QKT_RETURN_OK;
}

CATError* QKTLoadCmd::NotDownloadedFilesError() const {
  CATListValCATUnicodeString Entries;
  for (int i = 1; i <= m_ListOfNotDownloadedFiles.Size(); ++i) {
    // A failure without a reason of its own (the transceiver's, told in the information list)
    // is named alone.
    const CATUnicodeString usReason = i <= m_ListOfDownloadFailureReasons.Size() ? m_ListOfDownloadFailureReasons[i] : "";
    Entries.Append(usReason == "" ? m_ListOfNotDownloadedFiles[i] : m_ListOfNotDownloadedFiles[i] + " (" + usReason + ")");
  }
  return QKTMessageUtil::FileDownloadError(Entries);
}

HRESULT QKTLoadCmd::ListNotDownloadedFiles() {
  QKTDebugUtil debug("QKTLoadCmd::ListNotDownloadedFiles", 0);
  for (int i = 1; i <= m_ListOfNotDownloadedFiles.Size(); ++i) {
    const CATUnicodeString usReason = i <= m_ListOfDownloadFailureReasons.Size() ? m_ListOfDownloadFailureReasons[i] : "";
    QKT_CHECK_HR(AddCouldNotDownloadEntry(m_ListOfNotDownloadedFiles[i], usReason), "AddCouldNotDownloadEntry");
  }
  QKT_RETURN_OK;
}

CATListValCATUnicodeString QKTLoadCmd::FilesNotBrought() const {
  std::set<std::string> Downloaded;
  for (int i = 1; i <= m_ListOfDownloadedFiles.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(m_ListOfDownloadedFiles[i]);
    if (!!spIPdmNode) Downloaded.insert(spIPdmNode->GetPdmKey().StdString());
  }
  CATListValCATUnicodeString Names = m_ListOfRefusedFileNames;
  for (int i = 1; i <= m_ListOfFilesToDownload.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(m_ListOfFilesToDownload[i]);
    if (!spIPdmNode || Downloaded.count(spIPdmNode->GetPdmKey().StdString())) continue;
    CATUnicodeString usFileName;
    if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName)) || usFileName == "") {
      CATError::CATCleanLastError();  // a node without its file name has no document to miss
      continue;
    }
    if (!Names.Locate(usFileName)) Names.Append(usFileName);
  }
  for (int i = 1; i <= m_ListOfFilesNotTheItems.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(m_ListOfFilesNotTheItems[i]);
    CATUnicodeString usFileName;
    if (!spIPdmNode || FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName)) || usFileName == "") {
      CATError::CATCleanLastError();  // a node without its file name has no document to miss
      continue;
    }
    if (!Names.Locate(usFileName)) Names.Append(usFileName);
  }
  return Names;
}

HRESULT QKTLoadCmd::WriteDownloadResult() {
  QKTDebugUtil debug("QKTLoadCmd::WriteDownloadResult", 0);
  if (m_bAddTemp) QKT_RETURN_OK;
  std::vector<std::vector<CATUnicodeString>> Entries;
  for (int i = 1; i <= m_ListOfDownloadedFiles.Size(); ++i) {
    QKTIPdmObjNode_var spIPdmObjNodeOnDownloadFileObj(m_ListOfDownloadedFiles[i]);
    QKT_CHECK_VAR(spIPdmObjNodeOnDownloadFileObj);
    QKTIPdmNode_var spIPdmNode(spIPdmObjNodeOnDownloadFileObj);
    QKT_CHECK_VAR(spIPdmNode);
    CATUnicodeString usPdmDate, usFileName;
    QKT_CHECK_HR(QKTInfoUtil::GetLastModificationDateFromPdm(spIPdmNode, &usPdmDate),
                 "QKTInfoUtil::GetLastModificationDateFromPdm");
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName), "QKTInfoUtil::GetCatiaFileNameFromPdm");
    CATUnicodeString usExMapPath, usPath;
    QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
    QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, &usPath), "QKTFileUtil::JoinExternalFileName");
    QKT_CHECK_HR(QKTFileUtil::SetTimestampOnFile(usPath, usPdmDate), "QktFileUtil::SetTimestampOnFile");
    CATUnicodeString usName, usPdmLastModDate, usLocalTime, usLocalBytes;
    QKT_CHECK_HR(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spIPdmObjNodeOnDownloadFileObj, &usName, NULL,
                                                              &usPdmLastModDate, NULL, NULL),
                 "QKTPdmGraphUtil::GetCatiaFileNodeInformation");
    bool bRecorded = false;
    QKT_CHECK_HR(QKTPdmGraphUtil::RecordFileHeldByPdm(spIPdmNode, QKTPdmGraphUtil::kPdmFileDownloaded, usPath,
                                                      &bRecorded, &usLocalTime, &usLocalBytes),
                 "QKTPdmGraphUtil::RecordFileHeldByPdm");
    if (bRecorded) Entries.push_back({usName, usPdmLastModDate, usLocalTime, usLocalBytes});
  }
  if (m_ListOfDownloadedFiles.Size() == 0 && !QKTGlobVarsUtil::HasUnrecordedDownloadedFiles()) QKT_RETURN_OK;
  const HRESULT hrWrite = QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile("QKTDownloadedFiles.xml");
  if (SUCCEEDED(hrWrite)) QKT_RETURN_OK;
  // The files are in the exchange map all the same, as the PDM's copies: they stay known as
  // such (never taken for local work) and go into the record once it can be written. The
  // user reads why it could not be written among the load's warnings; the load goes on.
  QKT_CHECK_HR_TRACE(hrWrite, "QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile");
  const CATUnicodeString usReason = LoadFailureText(hrWrite);
  CATError::CATCleanLastError();
  for (const std::vector<CATUnicodeString>& Entry : Entries)
    QKT_CHECK_HR(QKTGlobVarsUtil::KeepUnrecordedDownloadedFile(Entry[0], Entry[1], Entry[2], Entry[2], Entry[3]),
                 "QKTGlobVarsUtil::KeepUnrecordedDownloadedFile");
  QKTWarning* pWarning = new (std::nothrow) QKTWarning("QKTLoadCmd.DownloadRecordNotWritten_1798", "QKTUserMessages");
  if (pWarning) pWarning->SetNLSParameters(std::vector<CATUnicodeString>{usReason});
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pWarning),
               "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  QKT_RETURN_OK;
}

// ---- Identity ----------------------------------------------------------------------------------

HRESULT QKTLoadCmd::CheckFileIdentity(const CATBaseUnknown_var& ispFileNode) {
  QKTDebugUtil debug("QKTLoadCmd::CheckFileIdentity", 0);
  QKTIPdmNode_var spIPdmNodeOnFileObj(ispFileNode);
  QKT_CHECK_VAR(spIPdmNodeOnFileObj);
  if (QKTPdmSessionUtil::UseBomPartStructure()) QKT_RETURN_OK;
  QKTIPdmObjNode_var spIPdmObjNodeOnFileObj(ispFileNode);
  QKT_CHECK_VAR(spIPdmObjNodeOnFileObj);

  // A node that cannot be told a CATIA file node has no file of its own in the session to be in
  // the way: the load goes on.
  unsigned char bIsCatiaFileNode = 0;
  QKTCatiaFileClass FileClass = QKT_CATIAFILECLASS_CATPART;
  const HRESULT hrIsFile = QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNodeOnFileObj, &bIsCatiaFileNode, NULL, &FileClass);
  if (FAILED(hrIsFile)) {
    QKT_CHECK_HR_TRACE(hrIsFile, "QKTPdmGraphUtil::IsCatiaFileNode");
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  if (!bIsCatiaFileNode) QKT_RETURN_OK;
  // From here on, a step that cannot tell asks the user rather than loading another version
  // of the file without a word.
  CATDocument* pDocument = NULL;
  if (FAILED(QKTPdmGraphUtil::GetCatiaDocumentPtrInSession(spIPdmObjNodeOnFileObj, &pDocument)) || !pDocument) {
    // Not open in the session: nothing of another version can be in the way.
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  bool bAsk = false;
  QKTIPdmNode_var spIPdmNodeOnLinkedFileObj;
  CATIProduct_var spIProductOnRoot;
  if (FAILED(QKTDocUtil::GetDocumentRootProduct(*pDocument, &spIProductOnRoot)) || !spIProductOnRoot) {
    // A document without a product (a drawing) carries no link to compare.
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  QKTILinkToQkt_var spILinkToQkt(spIProductOnRoot);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bLinked = 0;
  QKTIPdmNode_var spLinked;
  const HRESULT hrLink = spILinkToQkt->CatiaFilePdmNodeExists(&bLinked, &spLinked);
  if (FAILED(hrLink)) {
    QKT_CHECK_HR_TRACE(hrLink, "spILinkToQkt->CatiaFilePdmNodeExists");
    bAsk = true;
  } else if (!bLinked || !spLinked) {
    QKT_RETURN_OK;
  } else {
    spIPdmNodeOnLinkedFileObj = spLinked;
    unsigned char bKeysAreEqual = 0;
    const HRESULT hrKeys = QKTPdmGraphUtil::KeysAreEqual(spIPdmNodeOnLinkedFileObj, spIPdmNodeOnFileObj, &bKeysAreEqual);
    if (FAILED(hrKeys)) {
      QKT_CHECK_HR_TRACE(hrKeys, "QKTPdmGraphUtil::KeysAreEqual");
      bAsk = true;
    } else if (bKeysAreEqual) {
      QKT_RETURN_OK;
    } else {
      bAsk = true;
    }
  }
  if (!bAsk) QKT_RETURN_OK;
  CATUnicodeString usFilePath;
  QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(ispFileNode, &usFilePath), "QKTFileUtil::GetCatiaFileExMapPath");
  return AskToReplaceOtherVersion(spIPdmNodeOnLinkedFileObj, spIPdmNodeOnFileObj, FileClass, pDocument, usFilePath);
}

HRESULT QKTLoadCmd::CheckPartIdentity(const QKTIPdmNode_var& ispIPdmNodeOnPart, const CATUnicodeString& iusPartNumber) {
  QKTDebugUtil debug("QKTLoadCmd::CheckPartIdentity", 0);
  QKT_CHECK_VAR(ispIPdmNodeOnPart);
  // The session index links a part number to the part and the CATIA file that were loaded for it
  // last; without both, or with this very part, nothing of another revision is in the way.
  if (iusPartNumber.IsNull()) QKT_RETURN_OK;
  QKTIPdmNode_var spIPdmNodeOnLinkedPart, spIPdmNodeOnLinkedFile;
  if (FAILED(g_QKTLoadManager.GetPdmPartForPartNumber(iusPartNumber, &spIPdmNodeOnLinkedPart)) ||
      !spIPdmNodeOnLinkedPart ||
      FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(iusPartNumber, &spIPdmNodeOnLinkedFile)) ||
      !spIPdmNodeOnLinkedFile) {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  // From here on, a step that cannot tell asks the user rather than loading over another
  // revision's document without a word.
  unsigned char bKeysAreEqual = 0;
  const HRESULT hrKeys = QKTPdmGraphUtil::KeysAreEqual(spIPdmNodeOnLinkedPart, ispIPdmNodeOnPart, &bKeysAreEqual);
  QKT_CHECK_HR_TRACE(hrKeys, "QKTPdmGraphUtil::KeysAreEqual");
  if (SUCCEEDED(hrKeys) && bKeysAreEqual) QKT_RETURN_OK;
  CATError::CATCleanLastError();
  QKTIPdmObjNode_var spIPdmObjNodeOnLinkedFile(spIPdmNodeOnLinkedFile);
  QKT_CHECK_VAR(spIPdmObjNodeOnLinkedFile);
  CATDocument* pDocument = NULL;
  if (FAILED(QKTPdmGraphUtil::GetCatiaDocumentPtrInSession(spIPdmObjNodeOnLinkedFile, &pDocument)) || !pDocument) {
    // The other revision's file is not open: it is not in the way.
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  unsigned char bIsCatiaFileNode = 0;
  QKTCatiaFileClass FileClass = QKT_CATIAFILECLASS_CATPART;
  if (FAILED(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNodeOnLinkedFile, &bIsCatiaFileNode, NULL, &FileClass))) {
    CATError::CATCleanLastError();  // asked as for a file
    FileClass = QKT_CATIAFILECLASS_CATPART;
  }
  CATUnicodeString usFilePath;
  QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(spIPdmObjNodeOnLinkedFile, &usFilePath),
               "QKTFileUtil::GetCatiaFileExMapPath");
  return AskToReplaceOtherVersion(spIPdmNodeOnLinkedPart, ispIPdmNodeOnPart, FileClass, pDocument, usFilePath);
}

HRESULT QKTLoadCmd::AskToReplaceOtherVersion(const QKTIPdmNode_var& ispIPdmNodeOnLoaded,
                                             const QKTIPdmNode_var& ispIPdmNodeOnGiven, int iFileClass,
                                             CATDocument* ipDocument, const CATUnicodeString& iusFilePath) {
  QKTDebugUtil debug("QKTLoadCmd::AskToReplaceOtherVersion", 0);
  QKT_ASSERT(ipDocument != NULL);
  CATUnicodeString usLinkedText, usGivenText;
  if (!!ispIPdmNodeOnLoaded) {
    const HRESULT hr = ispIPdmNodeOnLoaded->GetDescriptionString(&usLinkedText);
    QKT_CHECK_HR_TRACE(hr, "spIPdmNodeOnLinkedFileObj->GetDescriptionString");
    if (FAILED(hr)) usLinkedText = "";
  }
  const HRESULT hrGiven = ispIPdmNodeOnGiven->GetDescriptionString(&usGivenText);
  QKT_CHECK_HR_TRACE(hrGiven, "spIPdmNodeOnFileObj->GetDescriptionString");
  if (FAILED(hrGiven)) usGivenText = "";
  CATUnicodeString usParams[2] = {usLinkedText, usGivenText};
  const char* key = iFileClass == QKT_CATIAFILECLASS_CATPRODUCT ? "DifferentVersionOfFileStructureLoaded"
                                                                 : "DifferentVersionOfFileLoaded";
  const CATUnicodeString usMessage = CATMsgCatalog::BuildMessage("QKTUserMessages", key, usParams, 2, "");
  QKTPromptResult Answer = QKT_PROMPT_RESULT_NONE;
  QKT_CHECK_HR(QKTPromptUtil::ConfirmBoxYesNoCancel("", usMessage, &Answer, ""), "QKTPromptUtil::ConfirmBoxYesNoCancel");
  if (Answer != QKT_PROMPT_RESULT_YES) QKT_RETURN_FAIL;  // declined: the caller stops without a message

  // The loaded version leaves the session now, before anything is downloaded or opened: else its
  // document would stay, be shown for the version asked for and be linked to it in the session
  // index. Unsaved changes go only on the user's yes; a document that stays ends the run.
  unsigned char bRemoved = 0;
  QKT_CHECK_HR(QKTDocUtil::ReleaseDocumentForFile(ipDocument, iusFilePath, &bRemoved), "QKTDocUtil::ReleaseDocumentForFile");
  if (!bRemoved) QKT_RETURN_ERROR(OtherVersionStaysInformation(usLinkedText, usGivenText, ipDocument));
  QKT_RETURN_OK;
}
