// Packing and unpacking archives with the zip and unzip programs.
//
// A configured command line is split into words once; its program is passed by its absolute
// path and every file is an argument of its own, so no character of a file name is ever
// interpreted. The command-line text built beside the argument vector serves the limit of one
// pack command, the trace and the messages only.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDlgUtility.h"
#include "CATError.h"
#include "CATLib.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "CATProcess.h"
#include "QKTArchive.h"
#include "QKTArchiveManager.h"
#include "QKTArchiveNames.h"
#include "QKTArchiveUtil.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTMessageUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSystemUtil.h"

namespace {

const char* const kUserMessages = "QKTUserMessages";

const char* const kUnpackVar = "QKT_UNPACK_ARCHIVE_CMD";
const char* const kPackVar = "QKT_PACK_ARCHIVE_CMD";
const char* const kPackAddVar = "QKT_PACK_ADD_ARCHIVE_CMD";
const char* const kMaxCommandLineVar = "QKT_PACK_ARCHIVE_MAX_COMMANDLINE";
const char* const kMaxUnpackBytesVar = "QKT_UNPACK_ARCHIVE_MAX_BYTES";
const char* const kUnpackDefault = "dvz_unzip -o -j -q -d";
const char* const kPackDefault = "dvz_zip -0 -q -j";
// The Info-ZIP programs that stand in for the default programs where those are not installed.
const char* const kUnzipFallback = "unzip";
const char* const kZipFallback = "zip";
// The largest total size of the members of one archive, unless configured.
const long long kDefaultMaxUnpackBytes = 8LL * 1024 * 1024 * 1024;
// The time limit of listing an archive.
const long long kListTimeLimitMs = 10LL * 60 * 1000;

CATUnicodeString Catalog(const char* iKey, const CATUnicodeString& iParam1, const CATUnicodeString* iParam2 = NULL) {
  CATUnicodeString params[2] = {iParam1, iParam2 ? *iParam2 : CATUnicodeString()};
  return CATMsgCatalog::BuildMessage(kUserMessages, iKey, params, iParam2 ? 2 : 1, "");
}

CATUnicodeString Number(long long iValue) { return CATUnicodeString(std::to_string(iValue)); }

// Hands a new message to the information list and releases it. The failure it reports is
// what counts for the caller; a list that cannot take it is only traced.
void ListInInfoListTraced(CATError* pMessage) {
  const HRESULT hr = QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pMessage);
  QKT_CHECK_HR_TRACE(hr, "QKTGlobVarsUtil::AddMessageToInfoListDialog");
}

// A command: its argument vector and the command-line text that stands for it.
struct Command {
  CATListValCATUnicodeString args;
  CATUnicodeString text;
  void Add(const CATUnicodeString& iPath) {
    args.Append(iPath);
    text += " \"" + iPath + "\"";
  }
};

// The program's absolute path: a name with "/" made absolute, else the first executable file
// of that name in a folder of PATH. Empty when none is found.
std::string FindProgram(const std::string& iName) {
  if (iName.empty()) return std::string();
  if (iName.find('/') != std::string::npos) {
    char* pResolved = realpath(iName.c_str(), NULL);
    if (!pResolved) return std::string();
    std::string resolved(pResolved);
    free(pResolved);
    return access(resolved.c_str(), X_OK) == 0 ? resolved : std::string();
  }
  const char* pPath = getenv("PATH");
  std::string path = pPath ? pPath : "/usr/bin:/bin";
  size_t from = 0;
  while (from <= path.size()) {
    size_t to = path.find(':', from);
    if (to == std::string::npos) to = path.size();
    const std::string dir = path.substr(from, to - from);
    from = to + 1;
    if (dir.empty() || dir[0] != '/') continue;  // never a folder relative to the current one
    const std::string candidate = dir + "/" + iName;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::string();
}

// The start of a command from its variable (or the default): words, program resolved.
HRESULT StartOfCommand(const char* iVariable, const char* iDefault, const char* iFallbackProgram, Command* pCommand) {
  CATUnicodeString usLine;
  (void)QKTEnvVarUtil::GetOptionalEnvVarValue(iVariable, &usLine);  // always succeeds
  const bool bDefault = usLine == "";
  if (bDefault) usLine = iDefault;
  CATListValCATUnicodeString words;
  QKT_CHECK_HR(QKTSystemUtil::SplitCommandLine(usLine, &words), "QKTSystemUtil::SplitCommandLine");
  if (words.Size() == 0) QKT_RETURN_ERROR(QKTMessageUtil::DvzArchiveCommandFailed(usLine, 0, ENOENT));
  std::string program = FindProgram(words[1].StdString());
  if (program.empty() && bDefault) {
    QKT_TRACE("QKT: " + words[1] + " not found, using " + iFallbackProgram);
    program = FindProgram(iFallbackProgram);
  }
  if (program.empty()) {
    QKT_TRACE("QKT: archive program not found: " + words[1]);
    QKT_RETURN_ERROR(QKTMessageUtil::DvzArchiveCommandFailed(usLine, 0, ENOENT));
  }
  pCommand->args.RemoveAll();
  pCommand->args.Append(CATUnicodeString(program));
  for (int i = 2; i <= words.Size(); ++i) pCommand->args.Append(words[i]);
  pCommand->text = usLine;
  QKT_RETURN_OK;
}

// A path handed to zip or unzip: no quote, no control character, no name starting with "-".
HRESULT CheckArgumentPath(const CATUnicodeString& iusPath) {
  const std::string& path = iusPath.StdString();
  bool bBad = path.empty();
  for (unsigned char c : path)
    if (c == '"' || c == '\'' || c < 0x20 || c == 0x7f) bBad = true;
  CATUnicodeString usName;
  (void)QKTFileUtil::GetFileNameFromPathString(iusPath, &usName);  // always succeeds with a name out
  if (usName.StdString().empty() || usName.StdString()[0] == '-') bBad = true;
  if (bBad) QKT_RETURN_ERROR(QKTMessageUtil::UnsafeFileNameError(iusPath));
  QKT_RETURN_OK;
}

// Runs one command; its exit status alone tells success. A failure goes to the information
// list as well.
HRESULT RunCommand(const Command& iCommand) {
  QKTDebugUtil debug("QKTArchiveUtil::RunCommand", 0);
  unsigned int exitCode = 0;
  const HRESULT hr = QKTSystemUtil::SystemCall(iCommand.args, &exitCode, 0);
  if (SUCCEEDED(hr)) QKT_RETURN_OK;
  QKT_TRACE("SYSTEM UnzipCommand failed with " + Number(static_cast<int>(exitCode)) + " errno: 0");
  ListInInfoListTraced(QKTMessageUtil::DvzArchiveCommandFailed(iCommand.text, static_cast<int>(exitCode), 0));
  QKT_CHECK_HR(hr, "QKTSystemUtil::SystemCall");
  QKT_RETURN_OK;
}

// Record files of the exchange map that no archive member may replace.
bool IsRecordFileName(const std::string& iName) {
  auto endsWith = [&](const char* iTail) {
    const size_t n = strlen(iTail);
    return iName.size() >= n && iName.compare(iName.size() - n, n, iTail) == 0;
  };
  static const char* const kRecordFiles[] = {"QKTDownloadedFiles.xml", "QKTUsedAttrVals.xml",
                                             "QKTListViewCollection.xml", "_SynchronizePartState.xml"};
  for (const char* pName : kRecordFiles)
    if (strcasecmp(iName.c_str(), pName) == 0) return true;
  if (strncasecmp(iName.c_str(), "QKTBACKUP_", 10) == 0) return true;
  return iName.compare(0, 3, "QKT") == 0 && (endsWith("Request.xml") || endsWith("Response.xml"));
}

// A folder removed with its files when the object goes.
class StagingFolder {
 public:
  StagingFolder() = default;
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder() {
    if (m_path.empty()) return;
    if (DIR* pDir = opendir(m_path.c_str())) {
      while (struct dirent* pEntry = readdir(pDir)) {
        const std::string name = pEntry->d_name;
        if (name != "." && name != "..") (void)unlink((m_path + "/" + name).c_str());  // best effort
      }
      closedir(pDir);
    }
    (void)rmdir(m_path.c_str());  // best effort: a leftover hidden folder harms nothing
  }
  bool Create(const std::string& iParent) {
    std::string templ = iParent + "/.QKTUnpack-XXXXXX";
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) return false;
    m_path = buffer.data();
    return true;
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

struct Member {
  std::string name;
  char kind;  // first letter of the mode: '-' regular file, 'l' link, 'd' folder ...
  long long size;
};

// Lists the archive with the unzip program ("-Z -s -T": one line per member with its mode,
// size, a date without blanks and its name). Fails when the listing is not complete.
HRESULT ListMembers(const CATUnicodeString& iusUnzip, const CATUnicodeString& iusArchive,
                    std::vector<Member>* pMembers) {
  QKTDebugUtil debug("QKTArchiveUtil::ListMembers", 0);
  CATProcessRequest request;
  request.arguments = {iusUnzip.StdString(), "-Z", "-s", "-T", iusArchive.StdString()};
  request.captureOutput = true;
  request.timeLimitMs = kListTimeLimitMs;
  CATProcessResult result;
  (void)CATRunProcess(request, &result);  // the outcome is result.status, read below
  const CATUnicodeString usCommand = iusUnzip + " -Z -s -T \"" + iusArchive + "\"";
  if (result.status != CATProcessExited || result.exitCode != 0 || result.stdoutTruncated) {
    QKT_TRACE("QKT: listing the archive failed: " + CATUnicodeString(result.error + result.stderrText));
    ListInInfoListTraced(QKTMessageUtil::DvzArchiveCommandFailed(
        usCommand, result.status == CATProcessExited ? result.exitCode : 0, 0));
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Reading the archive", iusArchive, "it is not a valid zip file"));
  }
  long long declared = -1;
  size_t pos = 0;
  const std::string& out = result.stdoutText;
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    const char* kEntries = "number of entries: ";
    const size_t at = line.find(kEntries);
    if (line.compare(0, 14, "Zip file size:") == 0 && at != std::string::npos) {
      declared = atoll(line.c_str() + at + strlen(kEntries));
      continue;
    }
    // mode version os size kind method date name
    size_t fieldEnd = 0, cursor = 0;
    std::vector<std::string> fields;
    while (fields.size() < 7) {
      cursor = line.find_first_not_of(' ', fieldEnd);
      if (cursor == std::string::npos) break;
      fieldEnd = line.find(' ', cursor);
      if (fieldEnd == std::string::npos) break;
      fields.push_back(line.substr(cursor, fieldEnd - cursor));
    }
    // The mode has the Unix form ("-rw-r--r--") or, for archives of Windows zip tools, the FAT
    // form ("-rw-a--": read, write, execute, then archive, hidden and system flags).
    const bool bModeForm = fields.size() >= 1 && (fields[0].size() == 10 || fields[0].size() == 7);
    if (fields.size() < 7 || !bModeForm || fields[6].size() != 15 || fields[6][8] != '.') continue;
    Member member;
    member.kind = fields[0][0];
    member.size = atoll(fields[3].c_str());
    member.name = line.substr(fieldEnd + 1);
    pMembers->push_back(member);
  }
  if (declared < 0 || static_cast<long long>(pMembers->size()) != declared)
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Reading the archive", iusArchive,
                                                        "its list of members cannot be read"));
  QKT_RETURN_OK;
}

long long MaxUnpackBytes() {
  CATUnicodeString usValue;
  (void)QKTEnvVarUtil::GetOptionalEnvVarValue(kMaxUnpackBytesVar, &usValue);  // always succeeds
  char* pEnd = NULL;
  const long long value = strtoll(usValue.ConvertToChar(), &pEnd, 10);
  if (usValue == "" || !pEnd || *pEnd != '\0' || value <= 0) return kDefaultMaxUnpackBytes;
  return value;
}

// Checks the members before anything is unpacked: plain names that the exchange map may take,
// regular files only, each name once, the total size under the cap.
HRESULT CheckMembers(const std::vector<Member>& iMembers, const CATUnicodeString& iusArchive,
                     const CATUnicodeString& iusArchiveName) {
  QKTDebugUtil debug("QKTArchiveUtil::CheckMembers", 0);
  const long long cap = MaxUnpackBytes();
  long long total = 0;
  std::unordered_set<std::string> seen;
  for (const Member& member : iMembers) {
    const CATUnicodeString usName(member.name);
    QKT_CHECK_HR(QKTFileUtil::CheckExternalFileName(usName), "QKTFileUtil::CheckExternalFileName");
    if (member.name[0] == '-' || member.name.find_first_of("\"'") != std::string::npos ||
        IsRecordFileName(member.name) || usName == iusArchiveName || !seen.insert(member.name).second)
      QKT_RETURN_ERROR(QKTMessageUtil::UnsafeFileNameError(usName));
    if (member.kind != '-')
      QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Unpacking the archive", iusArchive,
                                                          "the member \"" + usName + "\" is not a plain file"));
    total += member.size < 0 ? 0 : member.size;
    if (member.size < 0 || total > cap)
      QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError(
          "Unpacking the archive", iusArchive, "its content is larger than the limit of " + Number(cap) + " bytes"));
  }
  QKT_RETURN_OK;
}

// The members unpacked by one run of the unzip program, and the size no file of that run may
// pass: the largest member of the run.
struct UnpackRun {
  std::vector<const Member*> members;
  long long maxFileBytes = 0;
};

// Splits the members into runs so that the staging folder can never hold more than the cap,
// whatever the archive's list of members claims: within a run every file is bounded by the
// run's largest member, so a run costs its number of members times that size. The members go
// in order of size, each into the current run while the bounds of all runs, plus the sizes
// still to come, stay within the cap; otherwise it starts a run of its own (which costs its
// own size only, so that a split always fits). An archive far under the cap is one run.
std::vector<UnpackRun> PlanUnpackRuns(const std::vector<Member>& iMembers, long long iCap) {
  std::vector<const Member*> sorted;
  long long rest = 0;
  for (const Member& member : iMembers) {
    sorted.push_back(&member);
    rest += std::max(0LL, member.size);
  }
  std::stable_sort(sorted.begin(), sorted.end(), [](const Member* a, const Member* b) { return a->size > b->size; });
  std::vector<UnpackRun> runs;
  long long bound = 0;
  for (const Member* pMember : sorted) {
    const long long size = std::max(0LL, pMember->size);
    rest -= size;
    if (!runs.empty() && bound + runs.back().maxFileBytes + rest <= iCap) {
      runs.back().members.push_back(pMember);
      bound += runs.back().maxFileBytes;
      continue;
    }
    runs.push_back(UnpackRun{{pMember}, size});
    bound += size;
  }
  return runs;
}

// A member name as a pattern of the unzip program that matches that name only.
std::string ExactPattern(const std::string& iName) {
  std::string pattern;
  for (char c : iName) {
    if (c == '[' || c == '*' || c == '?') pattern += std::string("[") + c + "]";
    else pattern += c;
  }
  return pattern;
}

// Unpacks the members of one run into the staging folder (every member when the run holds
// them all), no file growing beyond the run's bound. A failure goes to the information list
// as well.
HRESULT RunUnzip(const Command& iUnzip, const UnpackRun& iRun, bool ibAllMembers, const CATUnicodeString& iusArchive) {
  QKTDebugUtil debug("QKTArchiveUtil::RunUnzip", 0);
  CATProcessRequest request;
  for (const CATUnicodeString& usArg : iUnzip.args) request.arguments.push_back(usArg.StdString());
  if (!ibAllMembers)
    for (const Member* pMember : iRun.members) request.arguments.push_back(ExactPattern(pMember->name));
  request.captureOutput = true;
  request.fileSizeLimitBytes = iRun.maxFileBytes;
  CATProcessResult result;
  (void)CATRunProcess(request, &result);  // the outcome is result.status, read below
  if (result.status == CATProcessExited && result.exitCode == 0) QKT_RETURN_OK;
  QKT_TRACE("SYSTEM UnzipCommand failed: " + CATUnicodeString(result.error + result.stderrText));
  ListInInfoListTraced(QKTMessageUtil::DvzArchiveCommandFailed(
      iUnzip.text, result.status == CATProcessExited ? result.exitCode : 0, 0));
  CATUnicodeString usReason = "the unpack program failed";
  if (result.status == CATProcessSignalled && result.signal == SIGXFSZ)
    usReason = "a member is larger than the archive's list of members says";
  else if (result.error != "")
    usReason = CATUnicodeString(result.error);
  QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Unpacking the archive", iusArchive, usReason));
}

// After the unzip program ran: the staging folder holds exactly the listed members, each a
// regular file, together not larger than the cap.
HRESULT CheckStaged(const std::string& iStaging, const std::vector<Member>& iMembers,
                    const CATUnicodeString& iusArchive) {
  std::unordered_set<std::string> expected;
  for (const Member& member : iMembers) expected.insert(member.name);
  const long long cap = MaxUnpackBytes();
  long long total = 0;
  DIR* pDir = opendir(iStaging.c_str());
  if (!pDir)
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Reading the folder", CATUnicodeString(iStaging),
                                                        CATUnicodeString(strerror(errno))));
  CATUnicodeString usProblem;
  while (struct dirent* pEntry = readdir(pDir)) {
    const std::string name = pEntry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (!expected.count(name) || lstat((iStaging + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      usProblem = "the member \"" + CATUnicodeString(name) + "\" is not a plain file of its list";
      break;
    }
    total += st.st_size;
    if (total > cap) {
      usProblem = "its content is larger than the limit of " + Number(cap) + " bytes";
      break;
    }
  }
  closedir(pDir);
  if (usProblem != "") QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Unpacking the archive", iusArchive, usProblem));
  QKT_RETURN_OK;
}

bool SameContent(const std::string& iPath1, const std::string& iPath2) {
  std::string a, b;
  return CATReadFileNoFollow(iPath1.c_str(), &a) == CATLibSuccess &&
         CATReadFileNoFollow(iPath2.c_str(), &b) == CATLibSuccess && a == b;
}

// Local work: the exchange-map file exists, differs from the member and changed since it was
// unpacked or saved (or was never recorded).
bool IsLocallyChanged(const CATUnicodeString& iusTarget, const std::string& iStaged) {
  struct stat st;
  if (lstat(iusTarget.ConvertToChar(), &st) != 0) return false;
  if (SameContent(iusTarget.StdString(), iStaged)) return false;
  const CATUnicodeString usRecorded = QKTTimeStampManager::Get().GetTimeStamp(iusTarget);
  CATUnicodeString usNow;
  if (usRecorded == "" || FAILED(QKTTimeStampManager::ReadStamp(iusTarget, &usNow))) return true;
  return usNow != usRecorded;
}

// Moves the staged members into the exchange map; locally changed files are replaced only
// when the user agrees (one question for all of them).
HRESULT MoveMembers(const std::string& iStaging, const std::vector<Member>& iMembers,
                    const CATUnicodeString& iusExMap, std::unordered_set<std::string>* pKept) {
  QKTDebugUtil debug("QKTArchiveUtil::MoveMembers", 0);
  std::vector<CATUnicodeString> targets;
  std::vector<bool> changed;
  CATListValCATUnicodeString ChangedNames;
  for (const Member& member : iMembers) {
    CATUnicodeString usTarget;
    QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(iusExMap, member.name, &usTarget),
                 "QKTFileUtil::JoinExternalFileName");
    targets.push_back(usTarget);
    changed.push_back(IsLocallyChanged(usTarget, iStaging + "/" + member.name));
    if (changed.back()) ChangedNames.Append(CATUnicodeString(member.name));
  }
  const bool bReplaceChanged = ChangedNames.Size() > 0 && QKTFileUtil::ConfirmOverwriteChangedFiles(ChangedNames);
  // All or nothing: a file of the exchange map that a member replaces first moves aside into a
  // second staging folder, so that a move that fails can put back every file as it was.
  StagingFolder previous;
  if (!previous.Create(iusExMap.StdString()))
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Creating a folder in", iusExMap,
                                                        CATUnicodeString(strerror(errno))));
  struct Moved {
    size_t index;
    bool replaced;  // the former file is in the second staging folder
  };
  std::vector<Moved> moved;
  auto undo = [&]() {
    // Best effort in reverse order; each step only renames within the exchange map.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      const std::string& name = iMembers[it->index].name;
      (void)CATRenameFile(targets[it->index].ConvertToChar(), (iStaging + "/" + name).c_str());
      if (it->replaced)
        (void)CATRenameFile((previous.Path() + "/" + name).c_str(), targets[it->index].ConvertToChar());
    }
  };
  for (size_t i = 0; i < iMembers.size(); ++i) {
    if (changed[i] && !bReplaceChanged) {
      QKT_TRACE("QKT: kept the locally changed file " + targets[i]);
      pKept->insert(iMembers[i].name);
      continue;
    }
    const std::string source = iStaging + "/" + iMembers[i].name;
    const bool replaces = CATFileAccess(targets[i].ConvertToChar(), 0) == 0;
    if (replaces &&
        CATRenameFile(targets[i].ConvertToChar(), (previous.Path() + "/" + iMembers[i].name).c_str()) != CATLibSuccess) {
      const int error = errno;
      undo();
      QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Moving the file", targets[i],
                                                          CATUnicodeString(strerror(error))));
    }
    if (CATRenameFile(source.c_str(), targets[i].ConvertToChar()) != CATLibSuccess) {
      const int error = errno;
      if (replaces)
        (void)CATRenameFile((previous.Path() + "/" + iMembers[i].name).c_str(), targets[i].ConvertToChar());
      undo();
      QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Moving the file", targets[i],
                                                          CATUnicodeString(strerror(error))));
    }
    moved.push_back({i, replaces});
  }
  QKT_RETURN_OK;
}

// The missing-file question; true when the user chose to go on without the file.
bool IgnoreMissingFile(const CATUnicodeString& iusPath) {
  const int answer = QKTPromptUtil::ShowMessageBox("DVZMsgBoxId", CATDlgNfyYesNo | CATDlgWndModal,
                                                   Catalog("QKTMessageUtil.IgnoreMissingFile_1056", iusPath), "");
  return answer == CATDlgNfyAnswerYes;
}

// Unpacks the archive through a staging folder in iusTargetDir and moves its checked members
// into that folder; pKept gets the names of locally changed files the user kept.
HRESULT UnpackInto(const CATUnicodeString& usArchivePath, const CATUnicodeString& usArchiveName,
                   const CATUnicodeString& iusTargetDir, std::unordered_set<std::string>* pKept,
                   CATListValCATUnicodeString* pMemberNames = NULL) {
  QKTDebugUtil debug("QKTArchiveUtil::UnpackInto", 0);
  Command unzip;
  QKT_CHECK_HR(StartOfCommand(kUnpackVar, kUnpackDefault, kUnzipFallback, &unzip), "StartOfCommand");
  QKT_CHECK_HR(CheckArgumentPath(usArchivePath), "CheckArgumentPath");
  std::vector<Member> members;
  QKT_CHECK_HR(ListMembers(unzip.args[1], usArchivePath, &members), "ListMembers");
  QKT_CHECK_HR(CheckMembers(members, usArchivePath, usArchiveName), "CheckMembers");

  StagingFolder staging;
  if (!staging.Create(iusTargetDir.StdString()))
    QKT_RETURN_ERROR(
        QKTMessageUtil::FileOperationError("Creating a folder in", iusTargetDir, CATUnicodeString(strerror(errno))));
  unzip.Add(CATUnicodeString(staging.Path()));
  unzip.Add(usArchivePath);
  QKT_TRACE("UnzipCommand: '" + unzip.text + "'");
  // No file grows past what the list of members allows, so the staging folder never holds
  // more than the cap, even when the archive's list lies about the sizes.
  const std::vector<UnpackRun> runs = PlanUnpackRuns(members, MaxUnpackBytes());
  for (const UnpackRun& run : runs) {
    const HRESULT hrUnzip = RunUnzip(unzip, run, runs.size() == 1, usArchivePath);
    if (FAILED(hrUnzip)) {
      QKT_TRACE("QKT: Failed to extract Archive");
      QKT_CHECK_HR(hrUnzip, "RunUnzip");
    }
  }
  QKT_CHECK_HR(CheckStaged(staging.Path(), members, usArchivePath), "CheckStaged");
  QKT_CHECK_HR(MoveMembers(staging.Path(), members, iusTargetDir, pKept), "MoveMembers");
  if (pMemberNames != NULL)
    for (const Member& member : members) pMemberNames->Append(CATUnicodeString(member.name.c_str()));
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTArchiveUtil::UnpackArchiveCopy(const QKTIPdmNode_var& spIPdmNodeOnArchive, const CATUnicodeString& usArchivePath,
                                          const CATUnicodeString& usTargetDir, CATUnicodeString* pusRootFileName,
                                          CATListValCATUnicodeString* pMemberNames) {
  QKTDebugUtil debug("QKTArchiveUtil::UnpackArchiveCopy", 0);
  QKT_CHECK_VAR(spIPdmNodeOnArchive);
  QKT_ASSERT(pusRootFileName != NULL);
  QKT_ASSERT(usTargetDir != "");
  *pusRootFileName = "";
  CATUnicodeString usArchiveName, usContentName, usStructureFile;
  (void)QKTFileUtil::GetFileNameFromPathString(usArchivePath, &usArchiveName);  // always succeeds with a name out
  QKT_TRACE("Processing a copy of a DVZArchive, FullPath: " + usArchivePath + ", into " + usTargetDir);
  // The structure file's name comes from the server: checked before anything is unpacked.
  if (FAILED(QKTArchiveContentFileName(spIPdmNodeOnArchive, &usContentName))) QKT_RETURN_FAIL;
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usTargetDir, usContentName, &usStructureFile),
               "QKTFileUtil::JoinExternalFileName");
  std::unordered_set<std::string> kept;
  QKT_CHECK_HR(UnpackInto(usArchivePath, usArchiveName, usTargetDir, &kept, pMemberNames), "UnpackInto");
  QKTArchiveManager& manager = QKTArchiveManager::Get();
  if (!manager.Read(usStructureFile)) {
    ListInInfoListTraced(QKTMessageUtil::DvzArchiveStructureFileCorrupted(usContentName, usArchivePath));
    QKT_RETURN_FAIL;
  }
  *pusRootFileName = manager.GetRootAttribute(usStructureFile, kArchiveFileNameAttribute);
  QKT_RETURN_OK;
}

HRESULT QKTArchiveUtil::UnpackArchive(QKTIPdmNode_var& spIPdmNodeOnArchive) {
  QKTDebugUtil debug("QKTArchiveUtil::UnpackArchive", 0);
  QKT_CHECK_VAR(spIPdmNodeOnArchive);
  CATUnicodeString usExMap, usArchivePath, usArchiveName, usContentName, usStructureFile;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  QKT_ASSERT(usExMap != "");
  QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(spIPdmNodeOnArchive, &usArchivePath),
               "QKTFileUtil::GetCatiaFileExMapPath");
  (void)QKTFileUtil::GetFileNameFromPathString(usArchivePath, &usArchiveName);  // always succeeds with a name out
  QKT_TRACE("Processing DVZArchive, FullPath: " + usArchivePath);
  // The structure file's name comes from the server: checked before anything is unpacked.
  if (FAILED(QKTArchiveContentFileName(spIPdmNodeOnArchive, &usContentName))) QKT_RETURN_FAIL;
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMap, usContentName, &usStructureFile),
               "QKTFileUtil::JoinExternalFileName");

  // Kept local files keep their stamps too: they still count as changed.
  std::unordered_set<std::string> kept;
  QKT_CHECK_HR(UnpackInto(usArchivePath, usArchiveName, usExMap, &kept), "UnpackInto");

  QKTArchiveManager& manager = QKTArchiveManager::Get();
  if (!manager.Read(usStructureFile)) {
    ListInInfoListTraced(QKTMessageUtil::DvzArchiveStructureFileCorrupted(usContentName, usArchivePath));
    QKT_RETURN_FAIL;
  }

  // Non-CATIA files that live in the manager's folder move there.
  const CATUnicodeString usExtraDir = manager.GetExtraDir();
  if (usExtraDir != "" && usExtraDir != usExMap) {
    CATListValCATUnicodeString names;
    manager.GetNonCatiaAttributes(usStructureFile, kArchiveFileNameAttribute, names);
    for (const CATUnicodeString& usName : names) {
      if (usName == "" || !manager.IsNonCatiaInExtraDir(usStructureFile, usName)) continue;
      CATUnicodeString usFrom, usTo;
      if (FAILED(QKTFileUtil::JoinExternalFileName(usExMap, usName, &usFrom)) ||
          FAILED(QKTFileUtil::JoinExternalFileName(usExtraDir, usName, &usTo)) ||
          FAILED(QKTFileUtil::MoveFile(usFrom, usTo))) {
        CATError::CATCleanLastError();
        QKT_TRACE("QKT: could not rename file from " + usFrom + " to " + usTo);
        QKT_TRACE("QKT: " + Catalog("QKTMessageUtil.MoveFileFailed_1054", usFrom, &usTo));
        continue;
      }
      QKT_TRACE("QKT: moved file from " + usFrom + " to " + usTo);
    }
  }

  CATListValCATUnicodeString fileNames, cgrNames;
  manager.GetFileNamesAndCgrFileNames(usStructureFile, fileNames, cgrNames);
  for (const CATUnicodeString& usName : fileNames) {
    CATUnicodeString usPath;
    if (usName != "" && !kept.count(usName.StdString()) &&
        SUCCEEDED(QKTFileUtil::JoinExternalFileName(usExMap, usName, &usPath)))
      QKTTimeStampManager::Get().Update(usPath);
    CATError::CATCleanLastError();
  }
  QKT_CHECK_HR(manager.SetTimeStampForNonCatiaFiles(usStructureFile), "QKTArchiveManager::SetTimeStampForNonCatiaFiles");
  for (const std::string& name : kept) {
    CATUnicodeString usPath;
    for (const CATUnicodeString* pDir : std::vector<const CATUnicodeString*>{&usExMap, &usExtraDir})
      if (*pDir != "" && SUCCEEDED(QKTFileUtil::JoinExternalFileName(*pDir, name, &usPath)))
        QKTTimeStampManager::Get().Forget(usPath);
  }
  QKT_RETURN_OK;
}

HRESULT QKTArchiveUtil::CollectNonCatiaFiles(const CATUnicodeString& usStructureFile,
                                             CATListValCATUnicodeString* pFiles) {
  QKTDebugUtil debug("QKTArchiveUtil::CollectNonCatiaFiles", 0);
  QKT_ASSERT(pFiles != NULL);
  CATUnicodeString usExMap;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  QKTArchiveManager& manager = QKTArchiveManager::Get();
  const CATUnicodeString usExtraDir = manager.GetExtraDir();
  QKT_ASSERT(usExMap != "" && usExtraDir != "");
  std::vector<CATUnicodeString> ignored;
  for (int pass = 0; pass < 2; ++pass) {
    CATListValCATUnicodeString names;
    if (pass == 0) manager.GetNonCatiaFilesInExtraDir(usStructureFile, names);
    else manager.GetNonCatiaFilesInXmap(usStructureFile, names);
    for (const CATUnicodeString& usName : names) {
      CATUnicodeString usPath;
      QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(pass == 0 ? usExtraDir : usExMap, usName, &usPath),
                   "QKTFileUtil::JoinExternalFileName");
      unsigned char bExists = 0;
      if (SUCCEEDED(QKTFileUtil::FileExists(usPath, &bExists)) && bExists) {
        pFiles->Append(usPath);
        continue;
      }
      CATError::CATCleanLastError();
      if (!IgnoreMissingFile(usPath)) {
        QKT_TRACE(pass == 0 ? "QKT: Stoped by user" : "QKT: Stopped by user");
        QKT_RETURN_ERROR(QKTMessageUtil::MissingFileAbortError(usPath));
      }
      QKT_TRACE("QKT: " + Catalog("QKTMessageUtil.MissingFileIgnored_1057", usPath));
      ignored.push_back(usName);
    }
  }
  // Only now, with every question answered, the ignored files leave the record, so that the
  // structure file written from it no longer names them.
  for (const CATUnicodeString& usName : ignored) manager.RemoveNonCatiaFile(usStructureFile, usName);
  QKT_RETURN_OK;
}

HRESULT QKTArchiveUtil::PackArchive(const CATUnicodeString& usArchivePath, const CATUnicodeString& usStructureFile,
                                    const CATListValCATUnicodeString& Files) {
  QKTDebugUtil debug("QKTArchiveUtil::PackArchive", 0);
  CATUnicodeString usExMap, usDtdPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  QKT_ASSERT(usExMap != "");
  QKT_CHECK_HR(QKTFileUtil::MakePath(usExMap, kArchiveDtdFileName, &usDtdPath), "QKTFileUtil::MakePath");

  // Everything that can stop the packing is settled before the old archive is touched.
  CATUnicodeString usLimit;
  (void)QKTEnvVarUtil::GetOptionalEnvVarValue(kMaxCommandLineVar, &usLimit);  // always succeeds
  int limit = QKTFileUtil::GetSysCallLimit();
  if (usLimit != "" && (sscanf(usLimit.ConvertToChar(), "%d", &limit) != 1 || limit <= 0)) {
    QKT_TRACE("QKT: ConvertToNum failed '" + usLimit + "'");
    QKT_RETURN_ERROR(QKTMessageUtil::SettingValueNotValidError(kMaxCommandLineVar, usLimit));
  }
  QKT_TRACE("QKT: usZipMaxCommandLine '" + usLimit + "' " + Number(limit));
  Command create, add;
  QKT_CHECK_HR(StartOfCommand(kPackVar, kPackDefault, kZipFallback, &create), "StartOfCommand");
  QKT_CHECK_HR(StartOfCommand(kPackAddVar, kPackDefault, kZipFallback, &add), "StartOfCommand");
  CATListValCATUnicodeString work = Files;
  // A refused question ends the packing with the plain failure of the question.
  const HRESULT hrCollect = CollectNonCatiaFiles(usStructureFile, &work);
  if (FAILED(hrCollect)) return hrCollect;
  QKT_CHECK_HR(CheckArgumentPath(usArchivePath), "CheckArgumentPath");
  QKT_CHECK_HR(CheckArgumentPath(usStructureFile), "CheckArgumentPath");
  QKT_CHECK_HR(CheckArgumentPath(usDtdPath), "CheckArgumentPath");
  for (const CATUnicodeString& usFile : work) QKT_CHECK_HR(CheckArgumentPath(usFile), "CheckArgumentPath");

  // The new archive is built under a temporary name beside the old one. The command-line texts
  // name the archive itself: the limit does not depend on the temporary name.
  CATUnicodeString usDir, usName;
  (void)QKTFileUtil::GetDirPathFromPathString(usArchivePath, &usDir);  // always succeeds with a path out
  (void)QKTFileUtil::GetFileNameFromPathString(usArchivePath, &usName);  // always succeeds with a name out
  const CATUnicodeString usTemp =
      (usDir == "" ? CATUnicodeString(".") : usDir) + "/." + usName + ".packing-" + Number(getpid()) + ".zip";
  (void)CATDeleteFile(usTemp.ConvertToChar());  // a leftover of an earlier run; usually there is none
  struct TempRemover {
    const CATUnicodeString& path;
    bool keep = false;
    ~TempRemover() {
      if (!keep) (void)CATDeleteFile(path.ConvertToChar());  // gone already when nothing was packed
    }
  } remover{usTemp};

  auto withArchive = [&](const Command& iStart) {
    Command c = iStart;
    c.args.Append(usTemp);
    c.text += " \"" + usArchivePath + "\"";
    return c;
  };
  Command createCmd = withArchive(create);
  createCmd.Add(usStructureFile);
  createCmd.Add(usDtdPath);
  const Command addCmd = withArchive(add);

  Command current = createCmd;
  int counter = 0;
  bool bRunAny = false;
  for (const CATUnicodeString& usFile : work) {
    if (usFile.GetLengthInChar() + current.text.GetLengthInChar() + 3 >= limit) {
      QKT_TRACE("ActZipCommand: '" + current.text + "'-");
      const HRESULT hrRun = RunCommand(current);
      if (FAILED(hrRun)) {
        QKT_TRACE("QKT: Failed to pack Archive");
        QKT_CHECK_HR(hrRun, "RunCommand");
      }
      bRunAny = true;
      current = addCmd;
      counter = 0;
    }
    current.Add(usFile);
    ++counter;
  }
  if (!bRunAny || counter > 0) {
    QKT_TRACE("ActZipCommand: '" + current.text + "'");
    const HRESULT hrRun = RunCommand(current);
    if (FAILED(hrRun)) {
      QKT_TRACE("QKT: Failed to pack Archive");
      QKT_CHECK_HR(hrRun, "RunCommand");
    }
  }
  if (CATRenameFile(usTemp.ConvertToChar(), usArchivePath.ConvertToChar()) != CATLibSuccess)
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Replacing the file", usArchivePath,
                                                        CATUnicodeString(strerror(errno))));
  remover.keep = true;
  QKT_RETURN_OK;
}

HRESULT QKTArchiveUtil::PackArchive(const QKTIPdmNode_var& spIPdmNodeOnArchive,
                                    const CATListValCATUnicodeString& Files) {
  QKTDebugUtil debug("QKTArchiveUtil::PackArchive", 0);
  CATUnicodeString usArchivePath, usExMap, usContentName, usStructureFile;
  QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(spIPdmNodeOnArchive, &usArchivePath),
               "QKTFileUtil::GetCatiaFileExMapPath");
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  if (FAILED(QKTArchiveContentFileName(spIPdmNodeOnArchive, &usContentName))) QKT_RETURN_FAIL;
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMap, usContentName, &usStructureFile),
               "QKTFileUtil::JoinExternalFileName");
  QKT_CHECK_HR(PackArchive(usArchivePath, usStructureFile, Files), "QKTArchiveUtil::PackArchive");
  QKT_RETURN_OK;
}
