#include "QKTDocIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATError.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTDocUtil.h"
#include "QKTEnvVarUtil.h"
#include "QKTError.h"
#include "QKTFileUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTSchemaUtil.h"

namespace {

// The probe's answer per exchange map folder.
std::map<std::string, bool>& ProbedFolders() {
  static std::map<std::string, bool> s_folders;
  return s_folders;
}
void ForgetProbedFolders() { ProbedFolders().clear(); }
const QKTProcessStateRegistration s_ProbedFoldersRegistration(&ForgetProbedFolders);

// How the probe found the folder's names compared.
enum class CaseRule { kIgnoresCase, kKeepsCase, kUnknown };

// Makes a file of a lower-case name in the folder, then, exclusively, the same name in upper
// case: a volume that ignores case finds that name taken (EEXIST). The inode numbers of the two
// names prove nothing (a volume served through FUSE gives each name its own). Only the files the
// probe made go again. kUnknown, with the system's reason, when it cannot write.
CaseRule ProbeCaseRule(const std::string& iFolder, std::string* oReason) {
  const std::string stem = "/.qktcaseprobe-" + std::to_string(::getpid()) + "-";
  std::string lower;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    lower = iFolder + stem + std::to_string(attempt) + ".tmp";
    fd = ::open(lower.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *oReason = std::strerror(errno);
    return CaseRule::kUnknown;
  }
  ::close(fd);
  std::string upper = lower;
  for (size_t i = iFolder.size(); i < upper.size(); ++i)
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
  CaseRule rule = CaseRule::kUnknown;
  const int upperFd = ::open(upper.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (upperFd >= 0) {
    ::close(upperFd);
    (void)::unlink(upper.c_str());  // made by the probe: it goes (a leftover is a hidden empty file)
    rule = CaseRule::kKeepsCase;
  } else if (errno == EEXIST) {
    rule = CaseRule::kIgnoresCase;
  } else {
    *oReason = std::strerror(errno);
  }
  (void)::unlink(lower.c_str());  // made by the probe: it goes (a leftover is a hidden empty file)
  return rule;
}

// The time probe's answer per exchange map folder.
std::map<std::string, bool>& ProbedTimeFolders() {
  static std::map<std::string, bool> s_folders;
  return s_folders;
}
void ForgetProbedTimeFolders() { ProbedTimeFolders().clear(); }
const QKTProcessStateRegistration s_ProbedTimeFoldersRegistration(&ForgetProbedTimeFolders);

// Writes a file of its own into the folder, gives it a time of an odd second and some
// nanoseconds and reads the time back: a volume that does not keep it keeps coarse times. The
// probe file goes again; a folder where it cannot be written is taken to keep coarse times.
bool ProbeKeepsCoarseTimes(const std::string& iFolder) {
  const std::string probe = iFolder + "/.qkttimeprobe-" + std::to_string(::getpid()) + ".tmp";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return true;
  struct timespec times[2];
  times[0].tv_sec = 1000000001;
  times[0].tv_nsec = 123456789;
  times[1] = times[0];
  struct stat st;
  const bool bFine = ::futimens(fd, times) == 0 && ::fstat(fd, &st) == 0 && st.st_mtim.tv_sec == 1000000001 &&
                     st.st_mtim.tv_nsec == 123456789;
  ::close(fd);
  (void)::unlink(probe.c_str());  // a probe left behind is a hidden empty file, no matter
  return !bFine;
}

CATUnicodeString Upper(const CATUnicodeString& iusText) {
  CATUnicodeString usText = iusText;
  usText.ToUpper();
  return usText;
}

}  // namespace

bool QKTDocIdentity::ExMapIgnoresCase() {
  CATUnicodeString usSaid;
  if (SUCCEEDED(QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_XMAP_IGNORES_CASE", &usSaid)) && usSaid != "")
    return usSaid == "1";
  CATError::CATCleanLastError();
  CATUnicodeString usExMapPath;
  if (FAILED(QKTSchemaUtil::GetExMapPath(&usExMapPath)) || usExMapPath == "") {
    CATError::CATCleanLastError();  // no exchange map yet: nothing of it to compare
    return false;
  }
  const std::string folder = usExMapPath.StdString();
  const auto found = ProbedFolders().find(folder);
  if (found != ProbedFolders().end()) return found->second;
  if (FAILED(ProbeExMapCase(usExMapPath))) {
    // The login refuses such a folder: this is one that became unwritable since. Its names are
    // compared as they are, and it is probed again at the next use.
    CATError::CATCleanLastError();
    return false;
  }
  return ProbedFolders()[folder];
}

HRESULT QKTDocIdentity::ProbeExMapCase(const CATUnicodeString& iusFolder) {
  QKTDebugUtil debug("QKTDocIdentity::ProbeExMapCase", 0);
  CATUnicodeString usSaid;
  if (SUCCEEDED(QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_XMAP_IGNORES_CASE", &usSaid)) && usSaid != "")
    QKT_RETURN_OK;
  CATError::CATCleanLastError();
  const std::string folder = iusFolder.StdString();
  if (ProbedFolders().count(folder) > 0) QKT_RETURN_OK;
  std::string reason;
  const CaseRule rule = ProbeCaseRule(folder, &reason);
  if (rule == CaseRule::kUnknown) {
    QKT_TRACE("QKTDocIdentity::ProbeExMapCase -> [" + iusFolder + "] cannot be probed: " + CATUnicodeString(reason));
    QKTError* pUnknown = new (std::nothrow) QKTError("QKTDocIdentity.CaseRuleUnknown_2320", "QKTUserMessages");
    if (!pUnknown) return QKTReturnAssertionFailed("pUnknown != NULL", __LINE__, __FILE__);
    pUnknown->SetNLSParameters(std::vector<CATUnicodeString>{iusFolder, CATUnicodeString(reason)});
    QKT_RETURN_ERROR(pUnknown);
  }
  QKT_TRACE(CATUnicodeString("QKTDocIdentity::ProbeExMapCase -> [") + iusFolder + "] " +
            (rule == CaseRule::kIgnoresCase ? "ignores case" : "keeps case"));
  ProbedFolders()[folder] = rule == CaseRule::kIgnoresCase;
  QKT_RETURN_OK;
}

bool QKTDocIdentity::ExMapKeepsCoarseTimes() {
  CATUnicodeString usSaid;
  if (SUCCEEDED(QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_XMAP_COARSE_TIMES", &usSaid)) && usSaid != "")
    return usSaid == "1";
  CATError::CATCleanLastError();
  CATUnicodeString usExMapPath;
  if (FAILED(QKTSchemaUtil::GetExMapPath(&usExMapPath)) || usExMapPath == "") {
    CATError::CATCleanLastError();  // no exchange map yet: its files are compared whole
    return true;
  }
  const std::string folder = usExMapPath.StdString();
  const auto found = ProbedTimeFolders().find(folder);
  if (found != ProbedTimeFolders().end()) return found->second;
  const bool bCoarse = ProbeKeepsCoarseTimes(folder);
  QKT_TRACE(CATUnicodeString("QKTDocIdentity::ExMapKeepsCoarseTimes -> [") + usExMapPath + "] " +
            (bCoarse ? "keeps coarse times" : "keeps fine times"));
  ProbedTimeFolders().emplace(folder, bCoarse);
  return bCoarse;
}

CATUnicodeString QKTDocIdentity::ExMapFileKey(const CATUnicodeString& iusName, bool ibIgnoresCase) {
  return ibIgnoresCase ? Upper(iusName) : iusName;
}

bool QKTDocIdentity::SameExMapFile(const CATUnicodeString& iusA, const CATUnicodeString& iusB) {
  if (iusA == iusB) return true;
  const bool bIgnoresCase = ExMapIgnoresCase();
  return ExMapFileKey(iusA, bIgnoresCase) == ExMapFileKey(iusB, bIgnoresCase);
}

bool QKTDocIdentity::SameExMapPath(const CATUnicodeString& iusA, const CATUnicodeString& iusB) {
  if (iusA == iusB) return true;
  CATUnicodeString usDirA, usDirB, usNameA, usNameB;
  if (FAILED(QKTFileUtil::GetDirPathFromPathString(iusA, &usDirA)) ||
      FAILED(QKTFileUtil::GetDirPathFromPathString(iusB, &usDirB)) ||
      FAILED(QKTFileUtil::GetFileNameFromPathString(iusA, &usNameA)) ||
      FAILED(QKTFileUtil::GetFileNameFromPathString(iusB, &usNameB))) {
    CATError::CATCleanLastError();  // paths that cannot be taken apart are compared as texts
    return false;
  }
  return usDirA == usDirB && SameExMapFile(usNameA, usNameB);
}

QKTDocIdentity::Tie QKTDocIdentity::Compare(const Of& iA, const Of& iB) {
  const bool bSameNumber = iA.usPartNumber != "" && iA.usPartNumber == iB.usPartNumber;
  const bool bSameKey = iA.usItemKey != "" && iA.usItemKey == iB.usItemKey;
  const bool bOtherNumber = iA.usPartNumber != "" && iB.usPartNumber != "" && iA.usPartNumber != iB.usPartNumber;
  const bool bOtherKey = iA.usItemKey != "" && iB.usItemKey != "" && iA.usItemKey != iB.usItemKey;
  if (iA.usFileName != "" && iB.usFileName != "" && SameExMapFile(iA.usFileName, iB.usFileName))
    return bOtherNumber || bOtherKey ? Tie::kConflict : Tie::kOne;
  return bSameNumber || bSameKey ? Tie::kConflict : Tie::kUnrelated;
}

CATUnicodeString QKTDocIdentity::OtherDocumentCarrying(const CATUnicodeString& iusPartNumber, CATDocument* ipDocument) {
  CATSession* pSession = GetPtrSession();
  if (iusPartNumber == "" || pSession == NULL) return CATUnicodeString();
  // The session's index of root part numbers: the first document carrying the number. When that
  // is this document (it carries the number already), another one is looked for among the rest.
  CATDocument* pOther = pSession->FindByRootPartNumber(iusPartNumber);
  if (pOther != NULL && pOther == ipDocument) {
    pOther = NULL;
    const CATListPtrCATDocument& Documents = pSession->GetDocuments();
    for (int i = 1; i <= Documents.Size() && pOther == NULL; ++i) {
      CATIProduct_var spIProductOnRoot;
      if (Documents[i] == NULL || Documents[i] == ipDocument ||
          FAILED(QKTDocUtil::GetDocumentRootProduct(*Documents[i], &spIProductOnRoot)) || !spIProductOnRoot) {
        CATError::CATCleanLastError();  // no root product: no part number to carry
        continue;
      }
      if (spIProductOnRoot->GetPartNumber() == iusPartNumber) pOther = Documents[i];
    }
  }
  if (pOther == NULL) return CATUnicodeString();
  Of Document{"", iusPartNumber, ""}, Other{"", iusPartNumber, ""};
  if (ipDocument != NULL && FAILED(QKTFileUtil::GetFileNameFromPathString(ipDocument->StorageName(), &Document.usFileName)))
    CATError::CATCleanLastError();  // a document of no file name is told by its number alone
  if (FAILED(QKTFileUtil::GetFileNameFromPathString(pOther->StorageName(), &Other.usFileName)) ||
      Other.usFileName == "") {
    CATError::CATCleanLastError();
    Other.usFileName = pOther->DisplayName();
  }
  return Compare(Document, Other) == Tie::kConflict ? Other.usFileName : CATUnicodeString();
}

bool QKTDocIdentity::RenamedFromItemsFile(CATDocument* ipDocument, const CATUnicodeString& iusItemsPath) {
  if (ipDocument == NULL || iusItemsPath == "") return false;
  // Another document of the session lives at the item's file (its file may be gone or replaced on
  // disk since): that document is the item's.
  if (CATSession* pSession = GetPtrSession()) {
    const CATListPtrCATDocument& Documents = pSession->GetDocuments();
    for (int i = 1; i <= Documents.Size(); ++i)
      if (Documents[i] != NULL && Documents[i] != ipDocument && Documents[i]->StorageName() != "" &&
          SameExMapPath(Documents[i]->StorageName(), iusItemsPath))
        return false;
  }
  // A file or a link under the item's name stands in the way: it may hold a document of its own.
  // What holds none (a folder, say), and a name that cannot be looked at, are left to the save,
  // which says why it cannot write there and leaves that document out of the update.
  struct stat st;
  if (::lstat(iusItemsPath.ConvertToChar(), &st) != 0) return true;
  return !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
}
