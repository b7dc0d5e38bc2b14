// Files of the exchange map: writing and deleting, existence and local changes, the backup
// pair around a load, and the download decision (see QKTFileUtil.h).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATSession.h"
#include "CATLib.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTDocIdentity.h"
#include "QKTFailureChecks.h"
#include "QKTDocUtil.h"
#include "QKTError.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTCftResultMessage.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTINode.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSyncUtil.h"
#include "QKTTraceUtil.h"

namespace {

const CATUnicodeString kBackupPrefix = "QKTBACKUP_";
const int kBackupPrefixLength = 10;

// A file's entry in the record of downloaded files, found through the record's index: reading
// it costs the same however many files the record holds.
struct DownloadEntry {
  unsigned char found = 0;
  CATUnicodeString pdmDate, atDownload, atLastPdmUpdate, bytesAtLastPdmUpdate;

  HRESULT Read(const CATUnicodeString& usFileName) {
    QKT_CHECK_HR(QKTGlobVarsUtil::FindDownloadedFileInformation(usFileName, &found, &pdmDate, &atDownload,
                                                                &atLastPdmUpdate, &bytesAtLastPdmUpdate),
                 "QKTGlobVarsUtil::FindDownloadedFileInformation");
    QKT_RETURN_OK;
  }
};

// Whether the user gives up a changed document of the session for the newer file the PDM holds
// of it: asked only when a file was saved in the PDM since the one the document's copy was
// downloaded as, whoever saved it (this exchange map's own uploads update the record, so a newer
// file of the logged-in user's was saved from another workstation or session). Kept, such a
// document can never be sent (the update of the PDM does not send it over the newer file), so its
// changes are not simply kept as those of other changed documents are. The same holds for a copy
// whose version was deleted in the PDM since, which the question names as such.
bool MayGiveUpForNewerPdmFile(const QKTIPdmObjNode_var& spIPdmObjNodeOnFile, const CATUnicodeString& usFileName,
                              const CATUnicodeString& usPdmDate, const DownloadEntry& entry, bool* pbAsked) {
  *pbAsked = false;
  if (!entry.found || usPdmDate == "" || entry.pdmDate == "" || entry.pdmDate == usPdmDate) return false;
  *pbAsked = true;
  // An older file than the copy's: the version the copy came from was deleted in the PDM.
  if (QKTFileUtil::IsEarlierPdmDate(usPdmDate, entry.pdmDate)) {
    const CATUnicodeString Params[] = {usFileName};
    QKT_TRACE("QKTFileUtil::CollectAllFilesWhereDownloadNecessary -> [" + usFileName + "] changed in session, its copy's "
              "version (" + entry.pdmDate + ") was deleted in the PDM, which holds " + usPdmDate + " -> asking the user");
    return QKTPromptUtil::ConfirmBoxYesNo(
               CATMsgCatalog::BuildMessage("QKTUserPrompts", "PdmFileVersionDeletedInSessionTitle", NULL, 0, ""),
               CATMsgCatalog::BuildMessage("QKTUserPrompts", "PdmFileVersionDeletedInSessionMessage", Params, 1, ""), "")
               ? true
               : false;
  }
  CATUnicodeString usSavedBy;
  if (FAILED(QKTInfoUtil::GetLastUpdateUserFromPdm(QKTIPdmNode_var(spIPdmObjNodeOnFile), &usSavedBy))) {
    CATError::CATCleanLastError();  // nobody named: the message says so
    usSavedBy = "";
  }
  const CATUnicodeString Params[] = {usFileName, QKTFileUtil::NewerPdmFileSavedByText(usSavedBy)};
  QKT_TRACE("QKTFileUtil::CollectAllFilesWhereDownloadNecessary -> [" + usFileName + "] changed in session, the PDM's file (" +
            usPdmDate + ") is newer than its copy (" + entry.pdmDate + ") -> asking the user");
  return QKTPromptUtil::ConfirmBoxYesNo(
             CATMsgCatalog::BuildMessage("QKTUserPrompts", "NewerPdmFileInSessionTitle", NULL, 0, ""),
             CATMsgCatalog::BuildMessage("QKTUserPrompts", "NewerPdmFileInSessionMessage", Params, 2, ""), "")
             ? true
             : false;
}

// Whether the exchange-map file of the name changed since the PDM was last updated from it:
// it is not the file the record took (QKTFileUtil::FileIsAsRecorded: time, size and, where
// times are coarse, digest). A name without record is unchanged.
HRESULT IsModifiedInExMap(const CATUnicodeString& usFileName, const DownloadEntry& entry, unsigned char* pbIsModified) {
  *pbIsModified = 0;
  if (!entry.found) QKT_RETURN_OK;
  CATUnicodeString usPath, usLastModDate;
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usFileName, &usPath), "CreateExMapFilePath");
  // A file that cannot be read fails here with the system's reason, as before.
  QKT_CHECK_HR(QKTFileUtil::GetRecordStampOfFile(usPath, &usLastModDate), "GetRecordStampOfFile");
  if (!QKTFileUtil::FileIsAsRecorded(usPath, entry.atLastPdmUpdate, entry.bytesAtLastPdmUpdate)) {
    QKT_TRACE("QKTFileUtil::FileExistsInExMap -> usLastModDate != usLocalLastPdmUpdateTimeStamp -> "
              "*pbIsModifiedInExMap = TRUE");
    *pbIsModified = 1;
  }
  QKT_RETURN_OK;
}

bool SameContent(const CATUnicodeString& usPath1, const CATUnicodeString& usPath2) {
  std::string content1, content2;
  return CATReadWholeFile(usPath1.ConvertToChar(), &content1) == CATLibSuccess &&
         CATReadWholeFile(usPath2.ConvertToChar(), &content2) == CATLibSuccess && content1 == content2;
}

// Moves the exchange-map file of the name to a free name of its own ("<name>.kept", else
// "<name>.kept2" ...), never over another file: the new name, else empty and the system's reason.
void KeepFileAside(const CATUnicodeString& usExMapPath, const CATUnicodeString& usFileName, CATUnicodeString* pusKeptName,
                   CATUnicodeString* pusReason) {
  *pusKeptName = "";
  CATUnicodeString usPath;
  if (FAILED(QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, &usPath))) {
    CATError::CATCleanLastError();  // the name was joined before: this does not happen
    *pusReason = "invalid file name";
    return;
  }
  for (int n = 1; n <= 100; ++n) {
    CATUnicodeString usNumber;
    if (n > 1) usNumber.BuildFromNum(n, "%d");
    const CATUnicodeString usKeptName = usFileName + ".kept" + usNumber;
    CATUnicodeString usKeptPath;
    if (FAILED(QKTFileUtil::JoinExternalFileName(usExMapPath, usKeptName, &usKeptPath))) {
      CATError::CATCleanLastError();  // a name too long to join: no further one joins either
      break;
    }
    if (QKTFileUtil::RenameNoReplace(usPath, usKeptPath)) {
      *pusKeptName = usKeptName;
      return;
    }
    if (errno != EEXIST) break;
  }
  *pusReason = CATUnicodeString(strerror(errno));
}

// The set-aside CATIA file types, in the order they are tested.
bool IsCatiaFileType(const CATUnicodeString& usName) {
  static const char* const kTypes[] = {"model", "CATPart", "CATDrawing", "cgr", "CATProduct"};
  for (const char* type : kTypes)
    if (QKTFileUtil::FileHasExtension(usName, type)) return true;
  return false;
}

// An open directory, closed on every path.
class OpenDirectory {
 public:
  explicit OpenDirectory(const CATUnicodeString& usPath)
      : m_open(CATOpenDirectory(usPath.ConvertToChar(), &m_directory) == CATLibSuccess), m_error(m_open ? 0 : errno) {}
  ~OpenDirectory() {
    if (m_open) (void)CATCloseDirectory(&m_directory);  // reading is over either way
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  bool IsOpen() const { return m_open; }
  // The error of a folder that could not be opened: its path and the system's reason.
  CATError* OpenError(const CATUnicodeString& usPath) const {
    return QKTMessageUtil::FileOperationError("Reading the folder", usPath,
                                              CATUnicodeString(std::strerror(m_error ? m_error : EIO)));
  }
  // The next entry name; false at the end or when reading fails.
  bool Next(CATUnicodeString* pusName) {
    CATDirectoryEntry entry;
    int end = 0;
    if (CATReadDirectory(&m_directory, &entry, &end) != CATLibSuccess || end) return false;
    *pusName = entry.name;
    return true;
  }

 private:
  CATDirectory m_directory;
  bool m_open;
  int m_error;
};

// What the download decision needs of a file node: file name, the PDM's last modification
// date, and whether a document of that file name is in the session.
// Whether a document of the session is stored under the path.
bool IsStoredInSession(const CATUnicodeString& usPath) {
  CATSession* pSession = GetPtrSession();
  return pSession && pSession->FindByStorageName(usPath) != NULL;
}

}  // namespace

bool QKTFileUtil::RenameNoReplace(const CATUnicodeString& usOldPath, const CATUnicodeString& usNewPath) {
  const std::string oldPath = usOldPath.StdString(), newPath = usNewPath.StdString();
  if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second name, then the old one goes.
  if (::link(oldPath.c_str(), newPath.c_str()) != 0) return false;
  (void)::unlink(oldPath.c_str());  // the file is safe under its new name either way
  return true;
}

CATUnicodeString QKTFileUtil::ProcessFileName(const CATUnicodeString& usStem, const char* iExtension) {
  return usStem + ("-" + HostName() + iExtension).c_str();
}

std::string QKTFileUtil::HostOfProcessFile(const char* iName) {
  const std::string name = iName ? iName : "";
  const size_t dot = name.rfind('.'), dash = name.rfind('-', dot);
  if (dot == std::string::npos || dash == std::string::npos) return std::string();
  const std::string stem = name.substr(0, dash), host = name.substr(dash + 1, dot - dash - 1),
                    extension = name.substr(dot);
  if (!IsHostName(host)) return std::string();
  const std::string response = "Response";
  const bool bResponse = stem.size() > 3 + response.size() && stem.compare(0, 3, "QKT") == 0 &&
                         stem.compare(stem.size() - response.size(), response.size(), response) == 0 &&
                         std::all_of(stem.begin() + 3, stem.end() - response.size(),
                                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
  const bool bOurs = extension == ".xml"    ? stem == "QktRequest" || stem == "QktCredentials" || bResponse
                     : extension == ".txt"  ? stem == "QktSoapClientSession"
                     : extension == ".lock" ? IsHostLockFile(iName)
                                            : IsExternalProgramFolder(iName);
  return bOurs ? host : std::string();
}

bool QKTFileUtil::IsExternalProgramFolder(const char* iName) {
  // "QktExternal-<digits>." and the six characters mkdtemp put in place of "XXXXXX".
  const std::string name = iName ? iName : "", stem = "QktExternal-";
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.size() - dot != 7 || name.compare(0, stem.size(), stem) != 0 ||
      dot <= stem.size() || name.find_first_not_of("0123456789", stem.size()) != dot)
    return false;
  return std::all_of(name.begin() + dot + 1, name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

CATUnicodeString QKTFileUtil::ContextCreateItemResponseFileName() {
  return ProcessFileName("QKTContextCreateItemResponse", ".xml");
}

HRESULT QKTFileUtil::WriteToExMap(const CATUnicodeString& usString, const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTFileUtil::WriteToExMap", 0);
  CATUnicodeString usExMapPath, usFilePath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  QKT_CHECK_HR(JoinExternalFileName(usExMapPath, usFileName, &usFilePath), "MakePath");
  QKT_CHECK_HR(WriteStringToFile(usString, usFilePath), "WriteStringToFile");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::DeleteFileInExmapIfDebugIsOff(const CATUnicodeString& usFileName,
                                                   const CATUnicodeString* pusDirectory) {
  QKTDebugUtil debug("QKTFileUtil::DeleteFileInExmapIfDebugIsOff", 0);
  QKT_ASSERT(usFileName != "");
  unsigned char bDebug = 0;
  int level = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetDebugFlagStatus(&bDebug, &level), "QKTGlobVarsUtil::GetDebugFlagStatus");
  if (bDebug) QKT_RETURN_OK;
  CATUnicodeString usDirectory, usFilePath;
  if (pusDirectory) {
    usDirectory = *pusDirectory;
  } else {
    QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usDirectory), "QKTSchemaUtil::GetExMapPath");
  }
  QKT_CHECK_HR(JoinExternalFileName(usDirectory, usFileName, &usFilePath), "QKTFileUtil::MakePath");
  (void)CATDeleteFile(usFilePath.ConvertToChar());  // a missing file is nothing to delete
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::DeleteResponseXmlIfNecessary(const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTFileUtil::DeleteResponseXmlIfNecessary", 0);
  unsigned char bDebug = 0;
  int level = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetDebugFlagStatus(&bDebug, &level), "QKTGlobVarsUtil::GetDebugFlagStatus");
  if (bDebug) QKT_RETURN_OK;
  CATUnicodeString usExMapPath, usFilePath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  QKT_CHECK_HR(JoinExternalFileName(usExMapPath, usFileName, &usFilePath), "QKTFileUtil::MakePath");
  (void)CATDeleteFile(usFilePath.ConvertToChar());  // a missing file is nothing to delete
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::FileExistsInExMap(const CATUnicodeString& usFileName, unsigned char* pbFileExistsInExMap,
                                       unsigned char* pbIsModifiedInExMap, CATUnicodeString* pusDirectory) {
  QKTDebugUtil debug("QKTFileUtil::FileExistsInExMap", 0);
  QKT_ASSERT(pbFileExistsInExMap != NULL);
  CATUnicodeString usDirectory, usFilePath;
  if (pusDirectory) {
    usDirectory = *pusDirectory;
  } else {
    QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usDirectory), "QKTSchemaUtil::GetExMapPath");
  }
  QKT_CHECK_HR(JoinExternalFileName(usDirectory, usFileName, &usFilePath), "QKTFileUtil::MakePath");
  *pbFileExistsInExMap = CATFileAccess(usFilePath.ConvertToChar(), 0) == 0 ? 1 : 0;
  if (!pbIsModifiedInExMap) QKT_RETURN_OK;
  *pbIsModifiedInExMap = 0;
  if (!*pbFileExistsInExMap) QKT_RETURN_OK;
  DownloadEntry entry;
  QKT_CHECK_HR(entry.Read(usFileName), "DownloadEntry::Read");
  QKT_CHECK_HR(IsModifiedInExMap(usFileName, entry, pbIsModifiedInExMap), "IsModifiedInExMap");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::RenameFileInExMap(const CATUnicodeString& usOldFileName, const CATUnicodeString& usNewFileName,
                                       const unsigned char& ibReplace) {
  QKTDebugUtil debug("QKTFileUtil::RenameFileInExMap", 0);
  QKT_ASSERT(usOldFileName != "");
  QKT_ASSERT(usNewFileName != "");
  CATUnicodeString usOldPath, usNewPath;
  QKT_CHECK_HR(CreateExMapFilePath(usOldFileName, &usOldPath), "CreateExMapFilePath");
  QKT_CHECK_HR(CreateExMapFilePath(usNewFileName, &usNewPath), "CreateExMapFilePath");
  CATLibStatus Result = CATLibError;
  if (ibReplace) {
    unsigned char bExists = 0;
    QKT_CHECK_HR(FileExistsInExMap(usNewFileName, &bExists), "FileExistsInExMap");
    if (bExists) (void)CATDeleteFile(usNewPath.ConvertToChar());  // the rename replaces it anyway
    Result = CATRenameFile(usOldPath.ConvertToChar(), usNewPath.ConvertToChar());
  } else {
    // Without the flag a file of the new name is never replaced: the rename is refused.
    Result = QKTFileUtil::RenameNoReplace(usOldPath, usNewPath) ? CATLibSuccess : CATLibError;
  }
  QKT_ASSERT(Result == CATLibSuccess);
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::AddPrefixToFilesInExMap(const CATListValCATBaseUnknown_var& KeepList,
                                             const CATUnicodeString& usTemporaryPrefix) {
  QKTDebugUtil debug("QKTFileUtil::AddPrefixToFilesInExMap", 0);
  CATUnicodeString usExMapPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  OpenDirectory directory(usExMapPath);
  // An exchange map that was moved away, deleted or cannot be read is told by name.
  if (!directory.IsOpen()) QKT_RETURN_ERROR(directory.OpenError(usExMapPath));
  std::unordered_map<std::string, bool> namesToKeep;
  for (int i = 1; i <= KeepList.Size(); ++i) {
    QKTIPdmObjNode_var spIPdmObjNodeOnFile(KeepList[i]);
    QKT_CHECK_VAR(spIPdmObjNodeOnFile);
    CATUnicodeString usName;
    QKT_CHECK_HR(GetFileName(spIPdmObjNodeOnFile, &usName), "GetFileName");
    namesToKeep[usName.StdString()] = true;
    if (usTemporaryPrefix != "") namesToKeep[(usTemporaryPrefix + usName).StdString()] = true;
  }
  CATUnicodeString usName;
  while (directory.Next(&usName)) {
    CATUnicodeString usPath, usBackupPath;
    if (FAILED(MakePath(usExMapPath, usName, &usPath))) continue;
    if (IsStoredInSession(usPath)) continue;
    if (namesToKeep.count(usName.StdString())) continue;
    if (usName.SearchSubString(kBackupPrefix) >= 0) continue;
    if (!IsCatiaFileType(usName)) continue;
    if (FAILED(MakePath(usExMapPath, kBackupPrefix + usName, &usBackupPath))) continue;
    // An older backup of the same name is never replaced: the file then keeps its name.
    if (QKTFileUtil::RenameNoReplace(usPath, usBackupPath)) {
      QKT_TRACE("QKTFileUtil::AddPrefixToFilesInExMap -> Renamed " + usPath + " to " + usBackupPath);
    } else {
      QKT_TRACE("QKTFileUtil::AddPrefixToFilesInExMap -> Could not rename " + usPath + " to " + usBackupPath);
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::RemovePrefixFromFilesInExMap() {
  QKTDebugUtil debug("QKTFileUtil::RemovePrefixFromFilesInExMap", 0);
  CATUnicodeString usExMapPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  OpenDirectory directory(usExMapPath);
  // An exchange map that was moved away, deleted or cannot be read is told by name.
  if (!directory.IsOpen()) QKT_RETURN_ERROR(directory.OpenError(usExMapPath));
  CATListValCATUnicodeString KeptBackups;
  CATUnicodeString usName;
  while (directory.Next(&usName)) {
    if (usName.SearchSubString(kBackupPrefix) != 0) continue;
    const CATUnicodeString usPlainName =
        usName.SubString(kBackupPrefixLength, usName.GetLengthInChar() - kBackupPrefixLength);
    CATUnicodeString usBackupPath, usPlainPath;
    if (usPlainName == "" || FAILED(MakePath(usExMapPath, usName, &usBackupPath)) ||
        FAILED(MakePath(usExMapPath, usPlainName, &usPlainPath)))
      continue;
    if (CATFileAccess(usPlainPath.ConvertToChar(), 0) != 0) {
      // Never over a file that appeared meanwhile.
      if (QKTFileUtil::RenameNoReplace(usBackupPath, usPlainPath)) {
        QKT_TRACE("QKTFileUtil::RemovePrefixFromFilesInExMap -> Renamed " + usBackupPath + " to " + usPlainPath);
        continue;
      }
      QKT_TRACE("QKTFileUtil::RemovePrefixFromFilesInExMap -> Could not rename " + usBackupPath + " to " +
                usPlainPath);
      if (CATFileAccess(usPlainPath.ConvertToChar(), 0) != 0) continue;
    }
    // A file of the plain name exists: the backup goes only when it holds no local work of
    // its own, that is the same content, or no change since the PDM was last updated from it.
    bool bLocalWork = !SameContent(usBackupPath, usPlainPath);
    if (bLocalWork) {
      DownloadEntry entry;
      const bool bEntryRead = SUCCEEDED(entry.Read(usPlainName));
      if (!bEntryRead) CATError::CATCleanLastError();  // a record that cannot be read: the backup stays
      if (bEntryRead && entry.found && FileIsAsRecorded(usBackupPath, entry.atLastPdmUpdate, entry.bytesAtLastPdmUpdate))
        bLocalWork = false;
    }
    if (bLocalWork) {
      QKT_TRACE("QKTFileUtil::RemovePrefixFromFilesInExMap -> \"" + usPlainPath +
                "\" exists in exchangemap. Keeping " + usBackupPath + ": it holds local changes");
      KeptBackups.Append(usName);
      continue;
    }
    QKT_TRACE("QKTFileUtil::RemovePrefixFromFilesInExMap -> \"" + usPlainPath + "\" exists in exchangemap. Deleting " +
              usBackupPath);
    if (CATDeleteFile(usBackupPath.ConvertToChar()) != CATLibSuccess)
      QKT_TRACE("QKTFileUtil::RemovePrefixFromFilesInExMap -> Could not delete backup file " + usBackupPath);
  }
  if (KeptBackups.Size() > 0)
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::RestoreBackupFileError(KeptBackups)),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialog");
  QKT_RETURN_OK;
}

namespace {

// A folder of its own in the exchange map for a file fetched only to be looked at, removed with
// what it holds when it goes out of scope.
class ReadBackFolder {
 public:
  explicit ReadBackFolder(const CATUnicodeString& usExMapPath) {
    std::string pattern = usExMapPath.StdString() + "/QKTReadBack.XXXXXX";
    if (::mkdtemp(&pattern[0]) != NULL) m_Path = pattern;
  }
  ~ReadBackFolder() {
    if (m_Path.empty()) return;
    if (!m_File.empty()) (void)::unlink((m_Path + "/" + m_File).c_str());  // none fetched: nothing to remove
    (void)::rmdir(m_Path.c_str());
  }
  ReadBackFolder(const ReadBackFolder&) = delete;
  ReadBackFolder& operator=(const ReadBackFolder&) = delete;
  bool Made() const { return !m_Path.empty(); }
  CATUnicodeString Path() const { return CATUnicodeString(m_Path.c_str()); }
  // The path the file of the name gets in the folder (removed with it).
  CATUnicodeString FilePath(const CATUnicodeString& usFileName) {
    m_File = usFileName.StdString();
    return CATUnicodeString((m_Path + "/" + m_File).c_str());
  }

 private:
  std::string m_Path, m_File;
};

// Fetches the PDM's newest file of the node to the path in the folder, through the transceiver
// when the session uses it, else through the service.
HRESULT FetchPdmFile(const QKTIPdmNode_var& spIPdmNodeOnFile, ReadBackFolder& ioFolder, const CATUnicodeString& usFileName,
                     CATUnicodeString* pusFetched) {
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  unsigned char bUseCft = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetClientFileTransceiverUse(&bUseCft), "QKTGlobVarsUtil::GetClientFileTransceiverUse");
  *pusFetched = ioFolder.FilePath(usFileName);
  if (!bUseCft) {
    // The service's download marks the node downloaded: a look at the PDM's file is none, and the
    // mark goes back as it was.
    QKTIPdmObjNode_var spIPdmObjNodeOnFile(spIPdmNodeOnFile);
    QKT_CHECK_VAR(spIPdmObjNodeOnFile);
    unsigned char bDownloaded = 0;
    QKT_CHECK_HR(QKTInfoUtil::GetDownloadedAttribute(spIPdmObjNodeOnFile, &bDownloaded),
                 "QKTInfoUtil::GetDownloadedAttribute");
    const HRESULT hrFetch =
        spICommunicationServicesOnComm->Download(*pusFetched, CATBaseUnknown_var(spIPdmNodeOnFile), 0, "", "");
    QKT_CHECK_HR(hrFetch, "spICommunicationServicesOnComm->Download");  // the caller reads no reason
    QKT_CHECK_HR(QKTInfoUtil::SetDownloadedAttribute(bDownloaded, &spIPdmObjNodeOnFile),
                 "QKTInfoUtil::SetDownloadedAttribute");
    QKT_RETURN_OK;
  }
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(CATBaseUnknown_var(spIPdmNodeOnFile));
  CATListValQKTCftResultMessage Results;
  CATUnicodeString usFolder = ioFolder.Path();
  QKT_CHECK_HR(spICommunicationServicesOnComm->DownloadWithClientFileTransceiver(&Nodes, &Results, &usFolder),
               "spICommunicationServicesOnComm->DownloadWithClientFileTransceiver");
  for (int i = 1; i <= Results.Size(); ++i)
    if (Results[i].m_usResult != "OK") QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTFileUtil::TakeInPdmFileSameAsExMapFile(const QKTIPdmNode_var& spIPdmNodeOnFile, unsigned char* pbTaken) {
  QKTDebugUtil debug("QKTFileUtil::TakeInPdmFileSameAsExMapFile", 0);
  QKT_ASSERT(pbTaken != NULL);
  *pbTaken = 0;
  QKT_CHECK_VAR(spIPdmNodeOnFile);
  CATUnicodeString usFileName, usPdmDate;
  unsigned char bHasFile = 0;
  if (FAILED(QKTInfoUtil::PdmDocumentHasFile(spIPdmNodeOnFile, &bHasFile)) || !bHasFile ||
      FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFile, &usFileName)) || usFileName == "" ||
      FAILED(QKTInfoUtil::GetLastModificationDateFromPdm(spIPdmNodeOnFile, &usPdmDate)) || usPdmDate == "") {
    CATError::CATCleanLastError();  // no file of the PDM's to compare
    QKT_RETURN_OK;
  }
  DownloadEntry entry;
  QKT_CHECK_HR(entry.Read(usFileName), "DownloadEntry::Read");
  if (entry.found && entry.pdmDate == usPdmDate) QKT_RETURN_OK;
  CATUnicodeString usExMapPath, usPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  QKT_CHECK_HR(JoinExternalFileName(usExMapPath, usFileName, &usPath), "JoinExternalFileName");
  unsigned char bExists = 0;
  QKT_CHECK_HR(FileExists(usPath, &bExists), "FileExists");
  if (!bExists) QKT_RETURN_OK;
  ReadBackFolder Folder(usExMapPath);
  CATUnicodeString usFetched;
  if (!Folder.Made() || FAILED(FetchPdmFile(spIPdmNodeOnFile, Folder, usFileName, &usFetched))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTFileUtil::TakeInPdmFileSameAsExMapFile -> [" + usFileName + "] the PDM's file could not be fetched");
    QKT_RETURN_OK;
  }
  // The exchange map's file is stamped before it is compared: the record names the bytes
  // compared, also when the file is saved again meanwhile (it then reads as changed).
  CATUnicodeString usTime, usBytes, usFetchedDigest;
  const bool bRead = SUCCEEDED(GetBytesStampOfFile(usPath, &usTime, &usBytes)) &&
                     SUCCEEDED(GetDigestOfFile(usFetched, &usFetchedDigest));
  // The bytes stamp ends with the digest of the bytes it describes.
  const std::string bytes = usBytes.StdString(), digest = " " + usFetchedDigest.StdString();
  if (!bRead || bytes.size() <= digest.size() || bytes.compare(bytes.size() - digest.size(), digest.size(), digest) != 0) {
    CATError::CATCleanLastError();  // not read, or another file: not taken
    QKT_TRACE("QKTFileUtil::TakeInPdmFileSameAsExMapFile -> [" + usFileName + "] the PDM's file of " + usPdmDate +
              " is another one");
    QKT_RETURN_OK;
  }
  bool bRecorded = false;
  QKT_CHECK_HR(QKTPdmGraphUtil::RecordFileHeldByPdm(spIPdmNodeOnFile, QKTPdmGraphUtil::kPdmFileReadBack, usPath,
                                                    &bRecorded, NULL, NULL, usBytes),
               "QKTPdmGraphUtil::RecordFileHeldByPdm");
  if (!bRecorded) QKT_RETURN_OK;
  QKT_CHECK_HR(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile("QKTDownloadedFiles.xml"),
               "QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile");
  QKT_TRACE("QKTFileUtil::TakeInPdmFileSameAsExMapFile -> [" + usFileName + "] the PDM's file of " + usPdmDate +
            " is the exchange map's: recorded");
  *pbTaken = 1;
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::CollectAllFilesWhereDownloadNecessary(const CATListValCATBaseUnknown_var& Nodes,
                                                           CATListValCATBaseUnknown_var* pCatiaFilesToDownload,
                                                           CATListValCATBaseUnknown_var* pFilesNotTheItems) {
  QKTDebugUtil debug("QKTFileUtil::CollectAllFilesWhereDownloadNecessary", 0);
  QKT_ASSERT(pCatiaFilesToDownload != NULL);
  // Every decision starts afresh: a document kept on an answer to an earlier command is asked
  // about again.
  QKTDocUtil::ForgetDocumentsKeptByUser();
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  CATUnicodeString usExMapPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");

  // The decision of each node, taken in node order; the files whose local content the user is
  // asked about wait for the answers, each kind of file with its own question that names them.
  enum class Decision { Skip, Download, Keep, AskChanged, AskNotTheItems };
  std::vector<Decision> decisions(static_cast<size_t>(Nodes.Size()), Decision::Skip);
  CATListValCATUnicodeString ChangedNames, NotTheItemsLines, NotTheItemsNames, NotTheItemsReasons;
  std::vector<CATUnicodeString> ChangedNodeNames(static_cast<size_t>(Nodes.Size()));  // per node, its changed file
  for (int i = 1; i <= Nodes.Size(); ++i) {
    Decision& decision = decisions[static_cast<size_t>(i - 1)];
    QKTIPdmObjNode_var spIPdmObjNodeOnDownloadFileObj(Nodes[i]);
    QKT_CHECK_VAR(spIPdmObjNodeOnDownloadFileObj);
    CATUnicodeString usFileName, usPdmDate;
    unsigned char bInSession = 0;
    if (FAILED(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spIPdmObjNodeOnDownloadFileObj, &usFileName, NULL,
                                                            &usPdmDate, NULL, &bInSession))) {
      CATError::CATCleanLastError();  // the warning below tells the user
      const CATUnicodeString usNode = QKTTraceUtil::GetNodeString(Nodes[i], 0);
      CATUnicodeString usIndex;
      usIndex.BuildFromNum(i, "%d");
      QKT_TRACE("QKTFileUtil::CollectAllFilesWhereDownloadNecessary -> i:'" + usIndex + "' : " + usNode +
                " -> QKTPdmGraphUtil::GetCatiaFileNodeInformation !");
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::PdmObjectDoesNotContainFileWarning(usNode)),
          "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      continue;
    }
    const CATUnicodeString usTrace = "Checking file to download [" + usFileName + "]: -> ";
    DownloadEntry entry;
    QKT_CHECK_HR(entry.Read(usFileName), "DownloadEntry::Read");
    if (bInSession) {
      // The document is taken out of the session so that its file can be brought up to date,
      // unless it holds unsaved changes: those are never dropped here, and such a document
      // stays like one the host does not let go.
      CATDocument* pDocument = NULL;
      QKT_CHECK_HR(QKTPdmGraphUtil::GetCatiaDocumentPtrInSession(spIPdmObjNodeOnDownloadFileObj, &pDocument),
                   "QKTPdmGraphUtil::GetCatiaDocumentPtrInSession");
      unsigned char bModifiedInSession = 0;
      HRESULT hrModified = QKTDocUtil::DocumentIsModifiedInSession(pDocument->StorageName(), &bModifiedInSession);
      QKT_CHECK_HR_TRACE(hrModified, "QKTDocUtil::DocumentIsModifiedInSession");
      if (FAILED(hrModified)) {
        CATError::CATCleanLastError();
        bModifiedInSession = 0;
      }
      bool bRemoved = false;
      bool bMayGo = !bModifiedInSession;
      // The PDM holds another file than the one the copy came from (a newer one, or an older one
      // when the copy's version was deleted there).
      const bool bOtherPdmFile = entry.found && entry.pdmDate != "" && usPdmDate != "" && entry.pdmDate != usPdmDate;
      if (bModifiedInSession) {
        bool bAskedUser = false;
        bMayGo = MayGiveUpForNewerPdmFile(spIPdmObjNodeOnDownloadFileObj, usFileName, usPdmDate, entry, &bAskedUser);
        // The user's no keeps the document for the whole command: opening its file later does
        // not ask the same question in other words.
        if (bAskedUser && !bMayGo) QKTDocUtil::NoteDocumentKeptByUser(pDocument);
      }
      if (bMayGo) {
        bRemoved = SUCCEEDED(QKTDocUtil::RemoveDocumentFromSession(pDocument));
        // The document goes for the PDM's other file of it, given up by the user or unchanged: one
        // that holds no lock of its own (loaded only as the reference of the product that uses it)
        // goes as it is, and that product finds the downloaded file's document in the session once
        // it is loaded, as it finds that of a document no product used.
        if (!bRemoved && bOtherPdmFile && pDocument->GetLockCount() == 0) {
          CATError::CATCleanLastError();
          bRemoved = SUCCEEDED(CATDocumentServices::Remove(*pDocument, 1));
        }
        if (!bRemoved) CATError::CATCleanLastError();
      }
      if (!bRemoved) {
        QKT_TRACE(usTrace + "in session -> do not download");
        // With the bill of material, the load brings the PDM's lines and values into the document
        // it keeps: from then on it rests on what the PDM holds now. Not so where the version the
        // document was loaded from (before another host of the user recorded the PDM's file) was
        // deleted in the PDM since: what it holds of that version stays in it, and the update's
        // read compares that version with the PDM's file and does not send it unasked.
        CATUnicodeString usCopyDate;
        const bool bCopyOfDeletedVersion = QKTGlobVarsUtil::FindDateOfSessionCopy(usFileName, &usCopyDate) &&
                                           usPdmDate != "" && QKTFileUtil::IsEarlierPdmDate(usPdmDate, usCopyDate);
        if (QKTPdmSessionUtil::UseBomPartStructure() && !bCopyOfDeletedVersion)
          QKTGlobVarsUtil::ForgetDateOfSessionCopy(usFileName);
        // A document the user saved since its file was recorded (the file changed against its
        // record) holds the user's work as one with unsaved changes does: the load writes no PDM
        // value into it, and the update offers it.
        unsigned char bFileExists = 0, bSavedWork = 0;
        if (!bModifiedInSession) {
          QKT_CHECK_HR(FileExistsInExMap(usFileName, &bFileExists, NULL, &usExMapPath), "FileExistsInExMap");
          if (bFileExists && entry.found) QKT_CHECK_HR(IsModifiedInExMap(usFileName, entry, &bSavedWork), "IsModifiedInExMap");
          if (bSavedWork) QKTSyncUtil::RememberFileKeptByUser(usFileName);
        }
        // Changed, or an older copy than the PDM's file that the host does not let go: the user
        // is told that it was not replaced.
        if (bModifiedInSession || bOtherPdmFile || bSavedWork)
          QKT_CHECK_HR(spIGlobal->AddFileOpenedInCatiaInfo(usFileName), "spIGlobal->AddFileOpenedInCatiaInfo");
        continue;
      }
      QKT_TRACE(usTrace + "in session -> removed from session");
    }
    unsigned char bExists = 0, bModified = 0;
    QKT_CHECK_HR(FileExistsInExMap(usFileName, &bExists, NULL, &usExMapPath), "FileExistsInExMap");
    if (bExists) QKT_CHECK_HR(IsModifiedInExMap(usFileName, entry, &bModified), "IsModifiedInExMap");
    // A file in the exchange map that the record does not know is local work too.
    bool bLocalWork = bExists && (bModified || !entry.found);
    // Unless it is the PDM's file: one this exchange map sent whose upload's answer never came.
    if (bLocalWork && (!entry.found || entry.pdmDate != usPdmDate)) {
      unsigned char bTaken = 0;
      QKT_CHECK_HR(TakeInPdmFileSameAsExMapFile(QKTIPdmNode_var(spIPdmObjNodeOnDownloadFileObj), &bTaken),
                   "TakeInPdmFileSameAsExMapFile");
      if (bTaken) {
        QKT_CHECK_HR(entry.Read(usFileName), "DownloadEntry::Read");
        bModified = 0;
        bLocalWork = false;
      }
    }
    CATUnicodeString usReason;
    decision = Decision::Download;
    if (!entry.found) {
      usReason = "not in exmap cache list";
    } else if (entry.pdmDate != usPdmDate) {
      usReason = "PDM modification date different (local:" + entry.pdmDate + " <-> PDM:" + usPdmDate +
                 ") -> has been updated in PDM";
    } else if (!bExists) {
      usReason = "not in exchange map";
    } else if (!bModified) {
      usReason = "same PDM modification date (local:" + entry.pdmDate + " <-> PDM:" + usPdmDate +
                 ") -> unmodified in exchange map";
      decision = Decision::Keep;
    }
    if (decision == Decision::Download && bLocalWork) {
      // What another program left under the item's file name is never taken for the item; the
      // user's own changes to the item's document are theirs to keep.
      CATUnicodeString usPath, usNotTheItems;
      QKT_CHECK_HR(JoinExternalFileName(usExMapPath, usFileName, &usPath), "JoinExternalFileName");
      QKT_CHECK_HR(CheckExMapFileIsItemsDocument(QKTIPdmNode_var(spIPdmObjNodeOnDownloadFileObj), usPath, &usNotTheItems),
                   "CheckExMapFileIsItemsDocument");
      if (usNotTheItems != "") {
        decision = Decision::AskNotTheItems;
        NotTheItemsNames.Append(usFileName);
        NotTheItemsReasons.Append(usNotTheItems);
        NotTheItemsLines.Append(usFileName + ": " + usNotTheItems);
        usReason += " -> not the item's document (" + usNotTheItems + ")";
      } else {
        decision = Decision::AskChanged;
        ChangedNames.Append(usFileName);
        ChangedNodeNames[static_cast<size_t>(i - 1)] = usFileName;
        usReason = usReason == "" ? CATUnicodeString("modified in exchange map") : usReason + " -> modified in exchange map";
      }
    }
    QKT_TRACE(usTrace + usReason +
              (decision == Decision::Download ? " -> download" : decision == Decision::Keep ? " -> do not download" : " -> asking"));
  }
  const bool bOverwriteChanged = ChangedNames.Size() > 0 && ConfirmOverwriteChangedFiles(ChangedNames);
  bool bReplaceNotTheItems = false;
  if (NotTheItemsLines.Size() > 0) {
    CATUnicodeString usLines;
    for (int n = 1; n <= NotTheItemsLines.Size(); ++n) usLines += (n > 1 ? "\n" : "") + NotTheItemsLines[n];
    const CATUnicodeString Params[] = {usLines};
    bReplaceNotTheItems =
        QKTPromptUtil::ConfirmBoxYesNo(CATMsgCatalog::BuildMessage("QKTUserPrompts", "NotTheItemsFilesTitle", NULL, 0, ""),
                                       CATMsgCatalog::BuildMessage("QKTUserPrompts", "NotTheItemsFilesMessage", Params, 1, ""),
                                       "")
            ? true
            : false;
  }
  int notTheItems = 0;
  for (int i = 1; i <= Nodes.Size(); ++i) {
    Decision decision = decisions[static_cast<size_t>(i - 1)];
    if (decision == Decision::AskChanged) {
      decision = bOverwriteChanged ? Decision::Download : Decision::Keep;
      // The user's no keeps the file with the user's values: the load writes no PDM value into
      // its document, and the file stays changed against its record, so the update offers it.
      if (!bOverwriteChanged) QKTSyncUtil::RememberFileKeptByUser(ChangedNodeNames[static_cast<size_t>(i - 1)]);
    }
    if (decision == Decision::AskNotTheItems) {
      ++notTheItems;
      if (bReplaceNotTheItems) {
        decision = Decision::Download;
      } else {
        // Neither downloaded nor loaded: the caller leaves the item's document out, and the user
        // reads which file and why.
        if (pFilesNotTheItems) pFilesNotTheItems->Append(Nodes[i]);
        // Kept under a name of its own: left under the item's name, the document would come into
        // the session as the item's whenever the structure loads an instance's reference on demand.
        const CATUnicodeString& usFileName = NotTheItemsNames[notTheItems];
        CATUnicodeString usKeptName, usNotKept;
        KeepFileAside(usExMapPath, usFileName, &usKeptName, &usNotKept);
        CATError* pNotLoaded =
            usKeptName != ""
                ? NotTheItemsDocumentError("QKTFileUtil.FileNotTheItemsDocument_1810", QKTIPdmNode_var(Nodes[i]), usFileName,
                                           NotTheItemsReasons[notTheItems], usKeptName)
                : NotTheItemsDocumentError("QKTFileUtil.FileNotTheItemsDocumentNotKept_1812", QKTIPdmNode_var(Nodes[i]),
                                           usFileName, NotTheItemsReasons[notTheItems], usNotKept);
        if (!pNotLoaded) return QKTReturnAssertionFailed("pNotLoaded != NULL", __LINE__, __FILE__);
        QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotLoaded),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
        continue;
      }
    }
    if (decision == Decision::Download) {
      pCatiaFilesToDownload->Append(Nodes[i]);
    } else if (decision == Decision::Keep) {
      QKTIPdmObjNode_var spIPdmObjNodeOnDownloadFileObj(Nodes[i]);
      QKT_CHECK_HR(QKTInfoUtil::SetDownloadedAttribute(1, &spIPdmObjNodeOnDownloadFileObj),
                   "QKTInfoUtil::SetDownloadedAttribute");
    }
  }
  QKT_RETURN_OK;
}

CATError* QKTFileUtil::NotTheItemsDocumentError(const char* iMessageId, const QKTIPdmNode_var& spIPdmNodeOnFile,
                                                const CATUnicodeString& usFileName, const CATUnicodeString& usReason,
                                                const CATUnicodeString& usFurther) {
  CATUnicodeString usItem;
  if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnFile, &usItem, 1, 0)) || usItem == "") {
    CATError::CATCleanLastError();  // the item is named as the graph shows it
    usItem = QKTTraceUtil::GetNodeString(spIPdmNodeOnFile, 0);
  }
  QKTError* pError = new (std::nothrow) QKTError(iMessageId, "QKTUserMessages");
  if (pError) pError->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, usReason, usItem, usFurther});
  return pError;
}

bool QKTFileUtil::ConfirmOverwriteChangedFiles(const CATListValCATUnicodeString& iFileNames) {
  CATUnicodeString usNames;
  for (int n = 1; n <= iFileNames.Size(); ++n) usNames += (n > 1 ? "\n" : "") + iFileNames[n];
  const CATUnicodeString Params[] = {usNames};
  return QKTPromptUtil::ConfirmBoxYesNo(
             CATMsgCatalog::BuildMessage("QKTUserPrompts", "OverwriteModifiedFilesTitle", NULL, 0, ""),
             CATMsgCatalog::BuildMessage("QKTUserPrompts", "OverwriteModifiedFilesMessage", Params, 1, ""), "")
             ? true
             : false;
}

HRESULT QKTFileUtil::CheckExMapFileIsItemsDocument(const QKTIPdmNode_var& spIPdmNodeOnFile, const CATUnicodeString& usPath,
                                                   CATUnicodeString* pusReason) {
  QKTDebugUtil debug("QKTFileUtil::CheckExMapFileIsItemsDocument", 0);
  QKT_CHECK_VAR(spIPdmNodeOnFile);
  QKT_ASSERT(pusReason != NULL);
  *pusReason = "";
  const bool bProduct = FileHasExtension(usPath, "CATPart") || FileHasExtension(usPath, "CATProduct");
  if (!bProduct && !FileHasExtension(usPath, "CATDrawing")) QKT_RETURN_OK;
  struct stat st;
  // A missing file or a folder in its place is told by the steps that meet it.
  if (::stat(usPath.ConvertToChar(), &st) != 0 || S_ISDIR(st.st_mode)) QKT_RETURN_OK;
  if (CATFileAccess(usPath.ConvertToChar(), 4) != 0) {
    const CATUnicodeString Params[] = {CATUnicodeString(strerror(errno))};
    *pusReason = CATMsgCatalog::BuildMessage("QKTUserPrompts", "NotTheItemsFileUnreadable", Params, 1, "");
    QKT_RETURN_OK;
  }
  if (st.st_size == 0) {
    *pusReason = CATMsgCatalog::BuildMessage("QKTUserPrompts", "NotTheItemsFileEmpty", NULL, 0, "");
    QKT_RETURN_OK;
  }
  CATUnicodeString usFilePartNumber;
  if (FAILED(CATDocumentServices::ReadRootPartNumber(usPath, usFilePartNumber))) {
    CATError::CATCleanLastError();  // the user reads what the file is not
    *pusReason = CATMsgCatalog::BuildMessage("QKTUserPrompts", "NotTheItemsFileNotCatia", NULL, 0, "");
    QKT_RETURN_OK;
  }
  if (!bProduct) QKT_RETURN_OK;
  CATUnicodeString usPartNumber;
  if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnFile, &usPartNumber, 1, 0)) || usPartNumber == "") {
    CATError::CATCleanLastError();  // the PDM names no part number: nothing to compare
    QKT_RETURN_OK;
  }
  // The file of the exchange map is the item's document when the one identity decision ties them.
  const QKTDocIdentity::Of File{usPath, usFilePartNumber, ""}, Item{usPath, usPartNumber, spIPdmNodeOnFile->GetPdmKey()};
  if (usFilePartNumber != "" && QKTDocIdentity::Compare(File, Item) == QKTDocIdentity::Tie::kOne) QKT_RETURN_OK;
  const CATUnicodeString Params[] = {usFilePartNumber, usPartNumber};
  *pusReason = usFilePartNumber == ""
                   ? CATMsgCatalog::BuildMessage("QKTUserPrompts", "NotTheItemsFileNoPartNumber", &Params[1], 1, "")
                   : CATMsgCatalog::BuildMessage("QKTUserPrompts", "NotTheItemsFileOtherPart", Params, 2, "");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::DownloadIsNecessary(const QKTIPdmNode_var& spIPdmNodeOnFile, unsigned char* pbDownloadIsNecessary,
                                         unsigned char* pbNotTheItems) {
  QKTDebugUtil debug("QKTFileUtil::DownloadIsNecessary", 0);
  QKT_CHECK_VAR(spIPdmNodeOnFile);
  QKT_ASSERT(pbDownloadIsNecessary != NULL);
  CATListValCATBaseUnknown_var Nodes, ToDownload, NotTheItems;
  Nodes.Append(spIPdmNodeOnFile);
  QKT_CHECK_HR(CollectAllFilesWhereDownloadNecessary(Nodes, &ToDownload, &NotTheItems),
               "CollectAllFilesWhereDownloadNecessary");
  *pbDownloadIsNecessary = ToDownload.Size() == 1 ? 1 : 0;
  if (pbNotTheItems) *pbNotTheItems = NotTheItems.Size() > 0 ? 1 : 0;
  QKT_RETURN_OK;
}

CATUnicodeString QKTFileUtil::NewerPdmFileSavedByText(const CATUnicodeString& iusSavedBy) {
  if (iusSavedBy == "") return CATMsgCatalog::BuildMessage("QKTUserPrompts", "NewerPdmFileSavedByUnknown", NULL, 0, "");
  CATUnicodeString usUser;
  if (FAILED(QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL))) {
    CATError::CATCleanLastError();  // no user known: the name as the PDM gives it
    return iusSavedBy;
  }
  if (iusSavedBy != usUser) return iusSavedBy;
  const CATUnicodeString Params[] = {iusSavedBy};
  return CATMsgCatalog::BuildMessage("QKTUserPrompts", "NewerPdmFileSavedByYou", Params, 1, "");
}

bool QKTFileUtil::IsEarlierPdmDate(const CATUnicodeString& iusDate, const CATUnicodeString& iusThan) {
  return iusDate.StdString() < iusThan.StdString();
}

HRESULT QKTFileUtil::GetLastModificationFromCatiaFileQktNode(const CATBaseUnknown_var& spINode,
                                                             CATUnicodeString* pusLastModDate) {
  QKTDebugUtil debug("QKTFileUtil::GetLastModificationFromCatiaFileQktNode", 0);
  QKT_ASSERT(pusLastModDate != NULL);
  CATUnicodeString usFullPath;
  QKT_CHECK_HR(GetCatiaFileExMapPath(spINode, &usFullPath), "GetCatiaFileExMapPath");
  QKT_ASSERT(usFullPath != "");
  QKT_CHECK_HR(GetLastModificationFromFile(usFullPath, pusLastModDate), "GetLastModificationFromFile");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetLastModificationFromDocument(CATDocument* pDocument, CATUnicodeString* pusLastModDate) {
  QKTDebugUtil debug("QKTFileUtil::GetLastModificationFromDocument", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pusLastModDate != NULL);
  QKT_CHECK_HR(GetLastModificationFromFile(pDocument->StorageName(), pusLastModDate), "GetLastModificationFromFile");
  QKT_RETURN_OK;
}
