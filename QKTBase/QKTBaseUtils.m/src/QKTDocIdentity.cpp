#include "QKTDocIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "CATDocument.h"
#include "CATError.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTDocUtil.h"
#include "QKTEnvVarUtil.h"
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

// Writes a file of a lower-case name into the folder and looks for it under the upper-case
// name: the same file there means the folder's names ignore case. The probe file goes again.
bool ProbeIgnoresCase(const std::string& iFolder) {
  const std::string stem = "/.qktcaseprobe-" + std::to_string(::getpid());
  const std::string lower = iFolder + stem + ".tmp";
  std::string upper = lower;
  for (size_t i = iFolder.size(); i < upper.size(); ++i)
    if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
  const int fd = ::open(lower.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;  // not written: read as a folder that keeps case
  ::close(fd);
  struct stat Lower, Upper;
  const bool bIgnores = ::stat(lower.c_str(), &Lower) == 0 && ::stat(upper.c_str(), &Upper) == 0 &&
                        Lower.st_dev == Upper.st_dev && Lower.st_ino == Upper.st_ino;
  (void)::unlink(lower.c_str());  // a probe left behind is a hidden empty file, no matter
  return bIgnores;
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
  const bool bIgnores = ProbeIgnoresCase(folder);
  QKT_TRACE(CATUnicodeString("QKTDocIdentity::ExMapIgnoresCase -> [") + usExMapPath + "] " +
            (bIgnores ? "ignores case" : "keeps case"));
  ProbedFolders().emplace(folder, bIgnores);
  return bIgnores;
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
