// The record files of the exchange map, kept as DOM documents for the life of the process
// (see QKTGlobVarsUtil.h).
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "CATDOMDirectAccess.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTGlobVarsUtilState.h"
#include "QKTMessageUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTXmlUtil.h"

namespace {

const char* const kDownloadedFilesXml = "QKTDownloadedFiles.xml";
const char* const kUsedAttrValsXml = "QKTUsedAttrVals.xml";
// Stands for an empty value among the recently used values.
const char* const kEmptyValueMarker = "@@@";
// How many recently used values an attribute keeps.
const int kMaxUsedAttrValues = 10;
// How long a write of a record waits for another process of the user that writes the records of
// the same exchange map (which takes a moment) before it gives up.
const int kRecordLockSeconds = 60;
// The file of the exchange map whose lock the writes of the records take (empty, kept; the
// printout of the exchange map leaves it out).
const char* const kRecordLockFileName = "QKTRecords.lock";
// The attributes of a file's entry in the record of downloaded files, in the order of the values
// of a change.
const char* const kFileValueNames[4] = {"lastModificationDate", "localTimeStampAtDownload",
                                        "localTimeStampAtLastPdmUpdate", "localBytesAtLastPdmUpdate"};

// Calls iVisit with the "name" and the element of every entry with the tag, at any depth, in
// document order.
HRESULT VisitNamedEntries(const CATIDOMDocument_var& spIDOMDocument, const CATUnicodeString& usTagName,
                          const std::function<void(const CATUnicodeString&, const CATIDOMElement_var&)>& iVisit) {
  CATIDOMNodeList_var spIEntries;
  HRESULT hr = spIDOMDocument->GetElementsByTagName(usTagName, spIEntries);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetElementsByTagName");
  QKT_CHECK_VAR(spIEntries);
  unsigned int length = 0;
  hr = spIEntries->GetLength(length);
  QKT_CHECK_HR(hr, "spIEntries->GetLength");
  for (unsigned int index = 0; index < length; ++index) {
    CATIDOMNode_var spIEntryNode;
    hr = spIEntries->Item(index, spIEntryNode);
    QKT_CHECK_HR(hr, "spIEntries->Item");
    CATIDOMElement_var spIEntryElement(spIEntryNode);
    QKT_CHECK_VAR(spIEntryElement);
    CATUnicodeString usName;
    hr = spIEntryElement->GetAttribute("name", usName);
    QKT_CHECK_HR(hr, "spIEntryElement->GetAttribute");
    iVisit(usName, spIEntryElement);
  }
  QKT_RETURN_OK;
}

// Counts a walk over a record's document in the call profile.
void CountRecordWalk(unsigned int iNodes) { QKTDebugUtil::CountWork("work: record entries visited", iNodes); }

// The stamp of the file as it stands now (exists false when it is missing).
QKTRecordFileStamp StampOf(const std::string& iPath) {
  QKTRecordFileStamp stamp;
  struct stat st;
  if (::stat(iPath.c_str(), &st) != 0) return stamp;  // missing (or unreadable, which its read tells)
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = static_cast<unsigned long long>(st.st_size);
  stamp.seconds = st.st_mtim.tv_sec;
  stamp.nanoseconds = st.st_mtim.tv_nsec;
  return stamp;
}

struct EvpMdCtxFree {
  void operator()(EVP_MD_CTX* pCtx) const { EVP_MD_CTX_free(pCtx); }
};

// The SHA-256 digest of the file's content as it stands now, "missing" when there is no file,
// empty when it cannot be read (which compares equal to nothing kept, so the record is read).
std::string DigestOf(const std::string& iPath) {
  const int fd = ::open(iPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? "missing" : "";
  std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree> pCtx(EVP_MD_CTX_new());
  bool ok = pCtx && EVP_DigestInit_ex(pCtx.get(), EVP_sha256(), NULL) == 1;
  char buffer[65536];
  while (ok) {
    const ssize_t count = ::read(fd, buffer, sizeof(buffer));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ok = count == 0;
      break;
    }
    ok = EVP_DigestUpdate(pCtx.get(), buffer, static_cast<size_t>(count)) == 1;
  }
  (void)::close(fd);  // read only: nothing to lose
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || EVP_DigestFinal_ex(pCtx.get(), digest, &length) != 1) return "";
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// The first entry with the tag of the key in the kept record's document (NULL_var when it holds
// none). The entries with the tag at any depth, in document order, as the readers of the records
// see them (GetDownloadedFileInformation, GetUsedAttrValueList): the entry found is the one they
// answer, the first of the key, also when a file holds the key twice. The index is built by one
// scan per document, so that recording or looking up every file of a large structure stays
// linear; entries are added by EntryOf, and a removal or another document drops the index, so it
// stays true to the document.
HRESULT FindEntry(QKTKeptRecord& ioRecord, const CATUnicodeString& usTagName, const CATUnicodeString& usKey,
                  CATIDOMElement_var* pspIDOMElement) {
  QKTDebugUtil debug("QKTGlobVarsUtil::FindPersistentXmlElement", 0);
  *pspIDOMElement = NULL_var;
  QKTRecordIndex& Index = ioRecord.index;
  if (Index.document != ioRecord.document) {
    Index.entries.clear();
    Index.document = NULL_var;
    const HRESULT hr = VisitNamedEntries(ioRecord.document, usTagName,
                                         [&Index](const CATUnicodeString& usName, const CATIDOMElement_var& spIEntry) {
                                           Index.entries[usName.StdString()].push_back(spIEntry);
                                         });
    QKT_CHECK_HR(hr, "VisitNamedEntries");
    Index.document = ioRecord.document;
  }
  const auto found = Index.entries.find(usKey.StdString());
  if (found != Index.entries.end() && !found->second.empty()) *pspIDOMElement = found->second.front();
  QKT_RETURN_OK;
}

// The entry with the tag of the key in the kept record's document, appended when it holds none.
HRESULT EntryOf(QKTKeptRecord& ioRecord, const CATUnicodeString& usTagName, const CATUnicodeString& usKey,
                CATIDOMElement_var* pspIDOMElement) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPersistentXmlElement", 0);
  HRESULT hr = FindEntry(ioRecord, usTagName, usKey, pspIDOMElement);
  QKT_CHECK_HR(hr, "FindEntry");
  if (*pspIDOMElement != NULL_var) QKT_RETURN_OK;
  CATIDOMElement_var spIDOMElementOnDocumentRoot;
  hr = ioRecord.document->GetDocumentElement(spIDOMElementOnDocumentRoot);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetDocumentElement");
  QKT_ASSERT(spIDOMElementOnDocumentRoot != NULL_var);
  CATIDOMElement_var spINewElement;
  hr = ioRecord.document->CreateElement(usTagName, spINewElement);
  QKT_CHECK_HR(hr, "spIDOMDocument->CreateElement");
  hr = spIDOMElementOnDocumentRoot->AppendChild(spINewElement);
  QKT_CHECK_HR(hr, "spIRootElement->AppendChild");
  CATIDOMElement_var spIDOMElement(spINewElement);
  QKT_CHECK_VAR(spIDOMElement);
  hr = spIDOMElement->SetAttribute("name", usKey);
  QKT_CHECK_HR(hr, "spIDOMElement->SetAttribute");
  ioRecord.index.entries[usKey.StdString()].push_back(spIDOMElement);
  *pspIDOMElement = spIDOMElement;
  QKT_RETURN_OK;
}

// The recently used values of the attribute in the kept record's document, newest first.
HRESULT UsedValuesOf(QKTKeptRecord& ioRecord, const CATUnicodeString& usAttrName,
                     CATListValCATUnicodeString* pListOfAttrValues) {
  pListOfAttrValues->RemoveAll();
  CATIDOMNodeList_var spIAttributeNodes;
  HRESULT hr = ioRecord.document->GetElementsByTagName("attribute", spIAttributeNodes);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetElementsByTagName");
  CATListValCATUnicodeString AttrNames;
  CATListValCATUnicodeString AttrValueTexts;
  hr = QKTXmlUtil::GetUsedAttrValInformation(spIAttributeNodes, &AttrNames, &AttrValueTexts);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetUsedAttrValInformation");
  const int position = AttrNames.Locate(usAttrName);
  if (position == 0) QKT_RETURN_OK;
  hr = QKTStringUtil::ConvertStringToList(AttrValueTexts[position], "|", pListOfAttrValues);
  QKT_CHECK_HR(hr, "QKTStringUtil::ConvertStringToList");
  QKT_RETURN_OK;
}

// Makes the change on the kept record's document.
HRESULT MakeChange(QKTKeptRecord& ioRecord, const QKTRecordChange& iChange) {
  HRESULT hr = S_OK;
  switch (iChange.kind) {
    case QKTRecordChange::kSetFile: {
      CATIDOMElement_var spIFileElement;
      hr = EntryOf(ioRecord, "file", iChange.name, &spIFileElement);
      QKT_CHECK_HR(hr, "EntryOf");
      for (int i = 0; i < 4; ++i) {
        if (iChange.values[i].IsNull()) continue;
        hr = spIFileElement->SetAttribute(kFileValueNames[i], iChange.values[i]);
        QKT_CHECK_HR(hr, "spIDOMElementOnFileNode->SetAttribute");
      }
      break;
    }
    case QKTRecordChange::kRemoveFile: {
      // Found through the index, which holds every entry of the name: removing the records of
      // many files costs no scan of the record per file.
      CATIDOMElement_var spIFirst;
      hr = FindEntry(ioRecord, "file", iChange.name, &spIFirst);
      QKT_CHECK_HR(hr, "FindEntry");
      if (spIFirst == NULL_var) break;
      const auto found = ioRecord.index.entries.find(iChange.name.StdString());
      const std::vector<CATIDOMElement_var> Gone = found->second;
      ioRecord.index.entries.erase(found);
      for (const CATIDOMElement_var& spIFileElement : Gone) {
        // An entry that cannot be removed stays in the document: the index is built again on
        // its next use.
        CATIDOMNode_var spIParent;
        hr = spIFileElement->GetParentNode(spIParent);
        if (FAILED(hr) || spIParent == NULL_var) ioRecord.index = QKTRecordIndex();
        QKT_CHECK_HR(hr, "spIFileElement->GetParentNode");
        QKT_CHECK_VAR(spIParent);
        hr = spIParent->RemoveChild(spIFileElement);
        if (FAILED(hr)) ioRecord.index = QKTRecordIndex();
        QKT_CHECK_HR(hr, "spIParent->RemoveChild");
      }
      break;
    }
    case QKTRecordChange::kUseValue: {
      const CATUnicodeString& usValue = iChange.values[0];
      CATListValCATUnicodeString ListOfAttrValues;
      hr = UsedValuesOf(ioRecord, iChange.name, &ListOfAttrValues);
      QKT_CHECK_HR(hr, "UsedValuesOf");
      ListOfAttrValues.RemoveValue(usValue);
      ListOfAttrValues.InsertAt(1, usValue);
      while (ListOfAttrValues.Size() > kMaxUsedAttrValues) ListOfAttrValues.RemovePosition(kMaxUsedAttrValues + 1);
      CATUnicodeString usJoinedValues;
      hr = QKTStringUtil::ConvertListToString(ListOfAttrValues, "|", &usJoinedValues);
      QKT_CHECK_HR(hr, "QKTStringUtil::ConvertListToString");
      CATIDOMElement_var spIDOMElementOnAttributeNode;
      hr = EntryOf(ioRecord, "attribute", iChange.name, &spIDOMElementOnAttributeNode);
      QKT_CHECK_HR(hr, "EntryOf");
      hr = spIDOMElementOnAttributeNode->SetAttribute("recentlyUsedValues", usJoinedValues);
      QKT_CHECK_HR(hr, "spIDOMElementOnAttributeNode->SetAttribute");
      break;
    }
  }
  QKT_RETURN_OK;
}

// The entry of a file downloaded while the record could not be written, as a change.
QKTRecordChange UnrecordedFileChange(const std::vector<CATUnicodeString>& iEntry) {
  QKTRecordChange change;
  change.name = iEntry[0];
  for (size_t i = 0; i < 4 && i + 1 < iEntry.size(); ++i) change.values[i] = iEntry[i + 1];
  return change;
}

// Reads the record from its file into the kept record (a new empty document when the file is
// missing) and makes on it the entries of files downloaded while it could not be written (those
// are the PDM's copies) and this process's unwritten changes. A failure leaves no document, so
// the next use reads the file again, whole.
HRESULT ReadRecord(const CATUnicodeString& usFileName, QKTKeptRecord& ioRecord,
                   const std::vector<std::vector<CATUnicodeString>>& iUnrecordedFiles) {
  QKTDebugUtil debug("QKTGlobVarsUtil::ReadRecord", 0);
  ioRecord.document = NULL_var;
  ioRecord.index = QKTRecordIndex();
  CATUnicodeString usExMapPath, usFilePath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, &usFilePath),
               "QKTFileUtil::JoinExternalFileName");
  // Stamped and digested before it is read: a write that comes in between is read again at the
  // next use, or at the latest under the lock of the next write.
  const QKTRecordFileStamp stamp = StampOf(usFilePath.StdString());
  const std::string digest = DigestOf(usFilePath.StdString());
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = QKTXmlUtil::GetPersistentDomDocumentFromExMap(usFileName, &spIDOMDocument);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetPersistentDomDocumentFromExMap");
  QKT_CHECK_VAR(spIDOMDocument);
  // While the call profile counts work, every walk over the record counts the entries it passes,
  // however it walks (a search by name, a list of children, steps from entry to entry).
  if (QKTDebugUtil::CountsWork()) QKT_CHECK_HR(CATDOMSetVisitCounter(spIDOMDocument, &CountRecordWalk), "CATDOMSetVisitCounter");
  ioRecord.document = spIDOMDocument;
  ioRecord.path = usFilePath.StdString();
  ioRecord.stamp = stamp;
  ioRecord.digest = digest;
  for (const std::vector<CATUnicodeString>& Entry : iUnrecordedFiles) {
    hr = MakeChange(ioRecord, UnrecordedFileChange(Entry));
    if (FAILED(hr)) ioRecord.document = NULL_var;
    QKT_CHECK_HR(hr, "MakeChange");
  }
  for (const QKTRecordChange& Change : ioRecord.changes) {
    hr = MakeChange(ioRecord, Change);
    if (FAILED(hr)) ioRecord.document = NULL_var;
    QKT_CHECK_HR(hr, "MakeChange");
  }
  QKT_RETURN_OK;
}

// The PDM date and the bytes stamp of each file's entry in a document of the record of
// downloaded files.
std::unordered_map<std::string, std::pair<CATUnicodeString, CATUnicodeString>> RecordedDatesOf(
    const CATIDOMDocument_var& spIDOMDocument) {
  std::unordered_map<std::string, std::pair<CATUnicodeString, CATUnicodeString>> Dates;
  if (spIDOMDocument == NULL_var) return Dates;
  if (FAILED(VisitNamedEntries(spIDOMDocument, "file",
                               [&Dates](const CATUnicodeString& usName, const CATIDOMElement_var& spIEntry) {
                                 CATUnicodeString usDate, usBytes;
                                 if (FAILED(spIEntry->GetAttribute(kFileValueNames[3], usBytes))) usBytes = "";
                                 if (SUCCEEDED(spIEntry->GetAttribute(kFileValueNames[0], usDate)))
                                   Dates.emplace(usName.StdString(), std::make_pair(usDate, usBytes));
                               })))
    CATError::CATCleanLastError();  // an entry that cannot be read is compared with nothing
  return Dates;
}

// The session's document of the exchange map's file (NULL when none is open).
CATDocument* SessionDocumentOfFile(const CATUnicodeString& usFileName) {
  CATUnicodeString usExMapPath, usPath;
  CATDocument* pDocument = NULL;
  if (FAILED(QKTSchemaUtil::GetExMapPath(&usExMapPath)) ||
      FAILED(QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, &usPath)) ||
      FAILED(CATDocumentServices::GetDocumentInSession(usPath, pDocument)))
    pDocument = NULL;
  CATError::CATCleanLastError();  // no document of the file in the session
  return pDocument;
}

// The record of downloaded files read again after another host process of the user wrote it
// (iOld: what this process held before, iNew: what the file holds now, with this process's
// changes made on it): an entry that moved to another PDM date is another host's upload or
// download of the file. A document of the file open in this session still holds the version it
// was loaded from, whose date is kept for it (the first one, until this process records the
// file itself).
void KeepDatesOfSessionCopies(const CATIDOMDocument_var& iOld, const CATIDOMDocument_var& iNew,
                              std::unordered_map<std::string, std::pair<CATUnicodeString, CATUnicodeString>>& ioKept,
                              const std::unordered_map<std::string, CATUnicodeString>& iStampsOfFilesSent) {
  if (iOld == NULL_var || iNew == NULL_var || iOld == iNew) return;
  const auto Before = RecordedDatesOf(iOld), Now = RecordedDatesOf(iNew);
  for (const auto& [name, entry] : Now) {
    const auto before = Before.find(name);
    if (before == Before.end() || before->second.first == entry.first || before->second.first == "") continue;
    CATDocument* pDocument = SessionDocumentOfFile(CATUnicodeString(name.c_str()));
    if (!pDocument) continue;
    // The date kept for the document open now stays (the first one); one kept for a document of
    // the file that was closed or opened again since (a load that took in the file another host
    // wrote) is of no document here, and must not hide this move from the document open now.
    const auto kept = ioKept.find(name);
    if (kept != ioKept.end() && kept->second.second == pDocument->GetIdentifier()) continue;
    // The bytes this process's last upload sent (another host read them back from the PDM, as
    // this process's answer did not come): the document is that version.
    const auto sent = iStampsOfFilesSent.find(pDocument->StorageName().StdString());
    if (sent != iStampsOfFilesSent.end() && entry.second != "" && sent->second == entry.second) continue;
    QKT_TRACE("QKTGlobVarsUtil -> [" + CATUnicodeString(name.c_str()) + "] recorded by another host as of " +
              entry.first + "; the session's document was loaded from the file of " + before->second.first);
    ioKept[name] = std::make_pair(before->second.first, pDocument->GetIdentifier());
  }
}

// Whether the kept record is missing or its file was written since it was read.
bool MustReadRecord(const QKTKeptRecord& iRecord) {
  return iRecord.document == NULL_var || !(StampOf(iRecord.path) == iRecord.stamp);
}

// The lock of the records of one exchange map among the host processes of the user: an
// exclusive lock of the lock file beside the records, held while a record is read again and
// written. The file is opened for writing and locked with an open file description lock (a
// record lock of the whole file), which network file systems (NFS, CIFS) carry to the server,
// where an exclusive lock of a file opened only for reading is refused. The file holds nothing
// and stays: removing it would let a process lock a file another has replaced.
// Earlier versions of the add-in locked the records with flock on the exchange map's folder
// itself; while a host of such a version runs on the same exchange map (an upgrade of one
// workstation while another still runs the earlier version), that lock is taken as well, after
// the lock file's, so that the two versions exclude each other too. A folder whose file system
// refuses flock outright was never locked by an earlier version either: then the lock file's
// lock alone stands.
class RecordLock {
 public:
  RecordLock() = default;
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  ~RecordLock() {
    if (m_folderFd >= 0) (void)::close(m_folderFd);  // closing gives the lock back
    if (m_fd >= 0) (void)::close(m_fd);              // likewise
  }
  HRESULT Take() {
    QKTDebugUtil debug("QKTGlobVarsUtil::RecordLock::Take", 0);
    CATUnicodeString usExMapPath, usLockPath;
    QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
    QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, kRecordLockFileName, &usLockPath),
                 "QKTFileUtil::JoinExternalFileName");
    m_fd = ::open(usLockPath.ConvertToChar(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (m_fd < 0)
      QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Locking the records of the exchange map", usLockPath,
                                                          std::strerror(errno)));
    // Another process holds it only while it writes a record: waited for a while, then given up
    // with the reason, never waited for without end.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kRecordLockSeconds);
    for (;;) {
      struct flock whole;
      std::memset(&whole, 0, sizeof(whole));
      whole.l_type = F_WRLCK;
      whole.l_whence = SEEK_SET;
      if (::fcntl(m_fd, F_OFD_SETLK, &whole) == 0) break;
      const int error = errno;
      if (error == EINTR) continue;
      const bool bHeld = error == EAGAIN || error == EACCES;
      if (!bHeld || std::chrono::steady_clock::now() >= giveUp)
        QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError(
            "Locking the records of the exchange map", usLockPath,
            bHeld ? "another program of yours keeps it locked" : std::strerror(error)));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    QKT_CHECK_HR(TakeFolderLock(usExMapPath, giveUp), "TakeFolderLock");
    QKT_RETURN_OK;
  }

 private:
  // The lock earlier versions take: flock on the exchange map's folder, waited for until the
  // same moment as the lock file's.
  HRESULT TakeFolderLock(const CATUnicodeString& usExMapPath, std::chrono::steady_clock::time_point iGiveUp) {
    QKTDebugUtil debug("QKTGlobVarsUtil::RecordLock::TakeFolderLock", 0);
    m_folderFd = ::open(usExMapPath.ConvertToChar(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0)
      QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Locking the records of the exchange map", usExMapPath,
                                                          std::strerror(errno)));
    for (;;) {
      if (::flock(m_folderFd, LOCK_EX | LOCK_NB) == 0) QKT_RETURN_OK;
      const int error = errno;
      if (error == EINTR) continue;
      if (error != EWOULDBLOCK) break;  // no flock on this file system: no earlier version locked it
      if (std::chrono::steady_clock::now() >= iGiveUp)
        QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Locking the records of the exchange map", usExMapPath,
                                                            "an earlier version of the add-in keeps it locked"));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    (void)::close(m_folderFd);  // nothing to hold
    m_folderFd = -1;
    QKT_RETURN_OK;
  }

  int m_fd = -1;
  int m_folderFd = -1;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Record files
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::GetPersistentDomDocument(const CATUnicodeString& usFileName,
                                                  CATIDOMDocument_var* pspIDOMDocument) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPersistentDomDocument", 0);
  QKT_ASSERT(pspIDOMDocument != NULL);
  QKT_ASSERT((usFileName == "QKTDownloadedFiles.xml") || (usFileName == "QKTUsedAttrVals.xml"));
  QKTKeptRecord& Record = State().RecordOf(usFileName);
  if (MustReadRecord(Record)) {
    static const std::vector<std::vector<CATUnicodeString>> kNone;
    const CATIDOMDocument_var spIDOMDocumentRead = Record.document;
    const HRESULT hr = ReadRecord(usFileName, Record,
                                  usFileName == kDownloadedFilesXml ? State().s_UnrecordedDownloadedFiles : kNone);
    QKT_CHECK_HR(hr, "ReadRecord");
    if (usFileName == kDownloadedFilesXml)
      KeepDatesOfSessionCopies(spIDOMDocumentRead, Record.document, State().s_SessionCopyDates,
                               State().s_StampsOfFilesSent);
  }
  *pspIDOMDocument = Record.document;
  QKT_CHECK_VAR(*pspIDOMDocument);
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile", 0);
  RecordLock Lock;
  QKT_CHECK_HR(Lock.Take(), "RecordLock::Take");
  // Under the lock no other process writes the record: what its file holds now, with this
  // process's changes made on it, is what goes back. Whether another process wrote it since it
  // was read is told by its content, which no reused inode number or coarse time can hide.
  QKTKeptRecord& Record = State().RecordOf(usFileName);
  const CATIDOMDocument_var spIDOMDocumentRead = Record.document;
  if (Record.document != NULL_var && (Record.digest.empty() || DigestOf(Record.path) != Record.digest))
    Record.document = NULL_var;  // read again, this process's changes made on it
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetPersistentDomDocument(usFileName, &spIDOMDocument);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  if (usFileName == kDownloadedFilesXml)
    KeepDatesOfSessionCopies(spIDOMDocumentRead, spIDOMDocument, State().s_SessionCopyDates, State().s_StampsOfFilesSent);
  hr = QKTXmlUtil::WriteDomNodeToExMap(spIDOMDocument, usFileName);
  if (FAILED(hr)) {
    // The record stays what its file holds: the changes that could not be written are dropped
    // and the next use reads the file again.
    Record.document = NULL_var;
    Record.index = QKTRecordIndex();
    Record.changes.clear();
  }
  QKT_CHECK_HR(hr, "QKTXmlUtil::WriteDomNodeToExMap");
  // The record holds them now; the document is what the file holds.
  Record.changes.clear();
  Record.stamp = StampOf(Record.path);
  Record.digest = DigestOf(Record.path);
  if (usFileName == kDownloadedFilesXml) State().s_UnrecordedDownloadedFiles.clear();
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::KeepUnrecordedDownloadedFile(const CATUnicodeString& usFileName,
                                                      const CATUnicodeString& usLastModificationDate,
                                                      const CATUnicodeString& usLocalTimeStampAtDownload,
                                                      const CATUnicodeString& usLocalTimeStampAtLastPdmUpdate,
                                                      const CATUnicodeString& usLocalBytesAtLastPdmUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::KeepUnrecordedDownloadedFile", 0);
  QKT_ASSERT(usFileName != "");
  std::vector<std::vector<CATUnicodeString>>& Kept = State().s_UnrecordedDownloadedFiles;
  const std::vector<CATUnicodeString> Entry = {usFileName, usLastModificationDate, usLocalTimeStampAtDownload,
                                               usLocalTimeStampAtLastPdmUpdate, usLocalBytesAtLastPdmUpdate};
  // A file downloaded again replaces its earlier entry.
  for (std::vector<CATUnicodeString>& Earlier : Kept)
    if (Earlier[0] == usFileName) {
      Earlier = Entry;
      QKT_RETURN_OK;
    }
  Kept.push_back(Entry);
  QKT_RETURN_OK;
}

void QKTGlobVarsUtil::SetStampsOfFilesSent(const std::vector<std::pair<CATUnicodeString, CATUnicodeString>>& iStamps) {
  std::unordered_map<std::string, CATUnicodeString>& Sent = State().s_StampsOfFilesSent;
  Sent.clear();
  for (const std::pair<CATUnicodeString, CATUnicodeString>& Stamp : iStamps) Sent[Stamp.first.StdString()] = Stamp.second;
}

bool QKTGlobVarsUtil::FindStampOfFileSent(const CATUnicodeString& usPath, CATUnicodeString* pusBytes) {
  const std::unordered_map<std::string, CATUnicodeString>& Sent = State().s_StampsOfFilesSent;
  const auto found = Sent.find(usPath.StdString());
  if (found == Sent.end()) return false;
  *pusBytes = found->second;
  return true;
}

unsigned char QKTGlobVarsUtil::HasUnrecordedDownloadedFiles() {
  return State().s_UnrecordedDownloadedFiles.empty() ? 0 : 1;
}

HRESULT QKTGlobVarsUtil::GetDownloadedFileInformation(CATListValCATUnicodeString* pFileNames,
                                                      CATListValCATUnicodeString* pLastModificationDates,
                                                      CATListValCATUnicodeString* pLocalTimeStampsAtDownload,
                                                      CATListValCATUnicodeString* pLocalTimeStampsAtLastPdmUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetDownloadedFileInformation", 0);
  CATIDOMDocument_var spIDOMDocumentOnDownloadedFilesXml;
  HRESULT hr = GetPersistentDomDocument(kDownloadedFilesXml, &spIDOMDocumentOnDownloadedFilesXml);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  CATIDOMNodeList_var spIFileNodes;
  hr = spIDOMDocumentOnDownloadedFilesXml->GetElementsByTagName("file", spIFileNodes);
  QKT_CHECK_HR(hr, "spIDOMDocumentOnDownloadedFilesXml->GetElementsByTagName");
  hr = QKTXmlUtil::GetDownloadedFileInformation(spIFileNodes, pFileNames, pLastModificationDates,
                                                pLocalTimeStampsAtDownload, pLocalTimeStampsAtLastPdmUpdate);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetDownloadedFileInformation");
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::FindDownloadedFileInformation(const CATUnicodeString& usFileName, unsigned char* pbFound,
                                                       CATUnicodeString* pusLastModificationDate,
                                                       CATUnicodeString* pusLocalTimeStampAtDownload,
                                                       CATUnicodeString* pusLocalTimeStampAtLastPdmUpdate,
                                                       CATUnicodeString* pusLocalBytesAtLastPdmUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::FindDownloadedFileInformation", 0);
  QKT_ASSERT(pbFound != NULL);
  *pbFound = 0;
  CATUnicodeString* const pValues[4] = {pusLastModificationDate, pusLocalTimeStampAtDownload,
                                        pusLocalTimeStampAtLastPdmUpdate, pusLocalBytesAtLastPdmUpdate};
  for (CATUnicodeString* pValue : pValues)
    if (pValue) *pValue = "";
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetPersistentDomDocument(kDownloadedFilesXml, &spIDOMDocument);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  CATIDOMElement_var spIFileElement;
  hr = FindEntry(State().RecordOf(kDownloadedFilesXml), "file", usFileName, &spIFileElement);
  QKT_CHECK_HR(hr, "FindEntry");
  if (spIFileElement == NULL_var) QKT_RETURN_OK;
  for (int i = 0; i < 4; ++i) {
    if (!pValues[i]) continue;
    hr = spIFileElement->GetAttribute(kFileValueNames[i], *pValues[i]);
    QKT_CHECK_HR(hr, "spIFileElement->GetAttribute");
  }
  *pbFound = 1;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::ChangeRecord(const CATUnicodeString& usFileName, const QKTRecordChange& iChange) {
  QKTDebugUtil debug("QKTGlobVarsUtil::ChangeRecord", 0);
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetPersistentDomDocument(usFileName, &spIDOMDocument);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  QKTKeptRecord& Record = State().RecordOf(usFileName);
  hr = MakeChange(Record, iChange);
  QKT_CHECK_HR(hr, "MakeChange");
  // Made again on the record if its file is read again before it is written.
  Record.changes.push_back(iChange);
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetDownloadedFileInformation(const CATUnicodeString& usFileName,
                                                      const CATUnicodeString& usLastModificationDate,
                                                      const CATUnicodeString& usLocalTimeStampAtDownload,
                                                      const CATUnicodeString& usLocalTimeStampAtLastPdmUpdate,
                                                      const CATUnicodeString& usLocalBytesAtLastPdmUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetDownloadedFileInformation", 0);
  QKT_ASSERT(usFileName != "");
  QKTRecordChange change;
  change.kind = QKTRecordChange::kSetFile;
  change.name = usFileName;
  change.values[0] = usLastModificationDate;
  change.values[1] = usLocalTimeStampAtDownload;
  change.values[2] = usLocalTimeStampAtLastPdmUpdate;
  change.values[3] = usLocalBytesAtLastPdmUpdate;
  QKT_CHECK_HR(ChangeRecord(kDownloadedFilesXml, change), "ChangeRecord");
  // This process recorded the file itself: the record is what its copy came from.
  State().s_SessionCopyDates.erase(usFileName.StdString());
  QKT_RETURN_OK;
}

void QKTGlobVarsUtil::ForgetDateOfSessionCopy(const CATUnicodeString& usFileName) {
  State().s_SessionCopyDates.erase(usFileName.StdString());
}

bool QKTGlobVarsUtil::FindDateOfSessionCopy(const CATUnicodeString& usFileName, CATUnicodeString* pusPdmDate) {
  auto& Kept = State().s_SessionCopyDates;
  const auto found = Kept.find(usFileName.StdString());
  if (found == Kept.end()) return false;
  // Only for the very document that was open then: one opened since came from the file as it is.
  CATDocument* pDocument = SessionDocumentOfFile(usFileName);
  if (!pDocument || pDocument->GetIdentifier() != found->second.second) {
    Kept.erase(found);
    return false;
  }
  *pusPdmDate = found->second.first;
  return true;
}

HRESULT QKTGlobVarsUtil::RemoveDownloadedFileInformation(const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::RemoveDownloadedFileInformation", 0);
  QKT_ASSERT(usFileName != "");
  QKTRecordChange change;
  change.kind = QKTRecordChange::kRemoveFile;
  change.name = usFileName;
  QKT_CHECK_HR(ChangeRecord(kDownloadedFilesXml, change), "ChangeRecord");
  State().s_SessionCopyDates.erase(usFileName.StdString());
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetUsedAttrValueList(const CATUnicodeString& usAttrName,
                                              CATListValCATUnicodeString* pListOfAttrValues) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetUsedAttrValueList", 0);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(pListOfAttrValues != NULL);
  pListOfAttrValues->RemoveAll();
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = GetPersistentDomDocument(kUsedAttrValsXml, &spIDOMDocument);
  QKT_CHECK_HR(hr, "GetPersistentDomDocument");
  hr = UsedValuesOf(State().RecordOf(kUsedAttrValsXml), usAttrName, pListOfAttrValues);
  QKT_CHECK_HR(hr, "UsedValuesOf");
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::AddToUsedAttrValInformation(const CATUnicodeString& usAttrName,
                                                     const CATUnicodeString& usAttrValue) {
  QKTDebugUtil debug("QKTGlobVarsUtil::AddToUsedAttrValInformation", 0);
  QKT_ASSERT(usAttrName != "");
  // The record keeps an attribute's values in one text, separated by "|": a value holding one
  // would come back as two values that nobody used. Such a value is not kept.
  if (usAttrValue.SearchSubString("|") >= 0) {
    QKT_TRACE("QKTGlobVarsUtil::AddToUsedAttrValInformation -> '" + usAttrValue + "' of '" + usAttrName +
              "' holds the record's separator -> not kept");
    QKT_RETURN_OK;
  }
  // Kept as the value used, not as the list it makes: made again on a record that another
  // process changed, it goes to the front of that process's values.
  QKTRecordChange change;
  change.kind = QKTRecordChange::kUseValue;
  change.name = usAttrName;
  change.values[0] =
      usAttrValue.IsNull() ? CATUnicodeString(kEmptyValueMarker) : CATUnicodeString(usAttrValue.ConvertToChar());
  QKT_CHECK_HR(ChangeRecord(kUsedAttrValsXml, change), "ChangeRecord");
  QKT_RETURN_OK;
}

void QKTGlobVarsUtil::ReleasePersistentXmlDocuments() {
  QKTDebugUtil debug("QKTGlobVarsUtil::ReleasePersistentXmlDocuments", 0);
  State().s_DownloadedFilesRecord = QKTKeptRecord();
  State().s_UsedAttrValsRecord = QKTKeptRecord();
}
