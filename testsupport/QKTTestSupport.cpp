/*
 * Gives test programs temporary folders, whole-file access, environment changes that are undone,
 * lookup of the error attached to a failure, child processes and paths inside the build. The
 * QKTHostTest constructor and destructor bracket a test: variables are changed through one
 * ScopedEnvironment, the settings go to a temporary folder, and the host's state is reset at both
 * ends. TSTRunProgram builds on the file helpers and on TSTChildEnvironment, passing input and
 * output through files in the caller's folder. The environment, the settings folder and the
 * leak-check flag belong to the whole process, so these helpers act on shared state.
 */
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"

#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

#include "CATMsgCatalog.h"
#include "CATProcess.h"
#include "CATSettingRepository.h"
#include "CATTaskController.h"

// ---------------------------------------------------------------------------------------------
// Files and folders
// ---------------------------------------------------------------------------------------------

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qkttest.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs this writable copy. If it fails,
  // m_path stays empty, Ok() is false and the destructor has nothing to remove.
  if (char* p = ::mkdtemp(&pattern[0])) m_path = p;
}

TempFolder::~TempFolder() {
  // The walk below visits a folder's contents before the folder itself (FTW_DEPTH), because remove
  // takes only an empty folder. FTW_PHYS keeps it from following symbolic links out of the tree.
  if (m_path.empty()) return;
  // Entries that cannot be removed stay behind; a test folder is not worth failing over.
  (void)::nftw(m_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); },
               16, FTW_DEPTH | FTW_PHYS);
}

bool WriteTextFile(const std::string& iPath, const std::string& iText) {
  std::ofstream out(iPath, std::ios::binary | std::ios::trunc);
  out << iText;
  // The flush comes before the result is taken, so that an error in writing the buffered text
  // counts too. A file that could not be opened also gives false.
  return static_cast<bool>(out.flush());
}

// A file that cannot be opened gives "", the same as an empty one.
std::string ReadTextFile(const std::string& iPath) {
  std::ifstream in(iPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RecordStampOfFile(const std::string& iPath) {
  struct stat st;
  if (::stat(iPath.c_str(), &st) != 0) return std::string();
  char nanoseconds[16];
  // Padded to nine digits because the part after the point is a decimal fraction: 12 s and 5000 ns
  // give "12.000005000".
  std::snprintf(nanoseconds, sizeof nanoseconds, "%09ld", static_cast<long>(st.st_mtim.tv_nsec));
  return std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." + nanoseconds;
}

// The part after the point is read as a count of nanoseconds, so it needs all nine digits: "12.5"
// sets 5 ns, not half a second. The stamp must start with a number, since std::stoll throws on an
// empty text.
bool SetRecordStampOfFile(const std::string& iPath, const std::string& iStamp) {
  const size_t point = iStamp.find('.');
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(std::stoll(iStamp.substr(0, point)));
  times[1].tv_nsec = point == std::string::npos ? 0 : std::stol(iStamp.substr(point + 1));
  return ::utimensat(AT_FDCWD, iPath.c_str(), times, 0) == 0;
}

// ---------------------------------------------------------------------------------------------
// Environment
// ---------------------------------------------------------------------------------------------

namespace {

// Keeps an unset variable apart from an empty one, so that restoring removes the first and sets
// the second to "". The value is copied because a later setenv may invalidate getenv's pointer.
std::optional<std::string> GetVariable(const char* iName) {
  const char* value = std::getenv(iName);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void SetVariable(const char* iName, const char* iValue) {
  // Both fail only for an invalid name (empty or with "="), which is the test's own mistake.
  const int rc = iValue ? ::setenv(iName, iValue, 1) : ::unsetenv(iName);
  EXPECT_EQ(rc, 0) << "cannot set the environment variable \"" << iName << "\"";
}

}  // namespace

ScopedEnv::ScopedEnv(const char* iName, const char* iValue) : m_name(iName), m_old(GetVariable(iName)) {
  SetVariable(iName, iValue);
}

ScopedEnv::~ScopedEnv() { SetVariable(m_name.c_str(), m_old ? m_old->c_str() : nullptr); }

void ScopedEnvironment::Set(const char* iName, const char* iValue) {
  bool saved = false;
  // Only the first change of a name records its value. With "a" at the start, Set to "b" and then
  // "c" still restores "a".
  for (const auto& entry : m_saved) saved = saved || entry.first == iName;
  if (!saved) m_saved.emplace_back(iName, GetVariable(iName));
  SetVariable(iName, iValue);
}

void ScopedEnvironment::Restore() {
  for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
    SetVariable(it->first.c_str(), it->second ? it->second->c_str() : nullptr);
  // Makes a second Restore, such as the destructor's, do nothing, and lets a later Set record
  // values afresh.
  m_saved.clear();
}

// QKT_STORY_PROGRAMS_DIR and QKT_SHORT_STORIES, read further down, are not in this list, so they
// keep their values during a fixture's test.
const std::vector<const char*>& AddinEnvironmentVariables() {
  static const std::vector<const char*> s_names = {
      "QKT_ADDTEMP_PREFIX",   "QKT_DEBUG",       "QKT_EXTERNAL_EXEC",          "QKT_PDM_MESSAGE_TYPE_INVALID",
      "QKT_PERFORMANCE_SORT", "QKT_SCHEMA_FILE", "QKT_REPLACE_WRONG_PRD_AUTO", "QKT_SOAP_TARGET_URL",
      "QKT_USE_RV8",          "QKT_XMAP",
  };
  return s_names;
}

bool RunningInCI() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

// ---------------------------------------------------------------------------------------------
// Attached errors
// ---------------------------------------------------------------------------------------------

const char* const kPreconditionMessageId = "AssertionFailedERR_1003";
const char* const kNoInterfaceMessageId = "NoInterfaceERR_1002";
const char* const kFailedCallMessageId = "HResultFailedERR_1001";

std::string AttachedMessageId(HRESULT iRC) {
  CATError* pError = CATError::CATGetLastError(iRC);
  return pError ? std::string(pError->GetMsgId()) : std::string();
}

std::string AttachedMessage(HRESULT iRC) {
  CATError* pError = CATError::CATGetLastError(iRC);
  return pError ? pError->GetNLSMessage().StdString() : std::string();
}

// An index past the last parameter gives "", which a caller cannot tell from an empty parameter.
std::string AttachedParameter(HRESULT iRC, size_t iIndex) {
  CATError* pError = CATError::CATGetLastError(iRC);
  if (!pError || iIndex >= pError->GetNLSParameters().size()) return std::string();
  return pError->GetNLSParameters()[iIndex].StdString();
}

// ---------------------------------------------------------------------------------------------
// Fixture
// ---------------------------------------------------------------------------------------------

namespace {
// The setting repositories of the running test live in a folder of its own, made when the test
// starts and removed when it ends: no test writes into the user's settings, and test programs
// running side by side never share a setting file.
std::unique_ptr<TempFolder>& TestSettingsFolder() {
  static std::unique_ptr<TempFolder> s_folder;
  return s_folder;
}
}  // namespace

QKTHostTest::QKTHostTest() {
  for (const char* name : AddinEnvironmentVariables()) m_environment.Set(name, nullptr);
  TestSettingsFolder() = std::make_unique<TempFolder>();
  // Set through m_environment so that the old path returns with the other variables. Without a
  // folder the variable is left alone.
  if (TestSettingsFolder()->Ok()) m_environment.Set("CAT_SETTINGS_PATH", TestSettingsFolder()->File("settings").c_str());
  // Comes last, so that what is read again after the reset is looked up with the new environment.
  ResetHostState();
}

QKTHostTest::~QKTHostTest() {
  // Restored here and not left to the member's destructor, which would run after this body and so
  // after the reset. The folder goes last, once the repositories have been reset.
  m_environment.Restore();
  ResetHostState();
  TestSettingsFolder().reset();
}

void QKTHostTest::ResetHostState() {
  CATError::CATCleanLastError();
  CATReleaseErrorPool();
  CATMsgCatalog::Reset();
  CATSettingRepository::ResetAll();
  CATTaskController::Reset();
  CATResetWithheldProgramEnvironment();
}

extern char** environ;

std::vector<std::string> TSTChildEnvironment(const std::vector<std::string>& iEnv) {
  static bool s_bLeaksLookedAt = false;
  // iEnv's entries come first: if an inherited variable has the same name, both are in the list,
  // and getenv finds the first.
  std::vector<std::string> env = iEnv;
  std::string asan = "ASAN_OPTIONS=";
  for (char** p = environ; *p; ++p) {
    if (std::strncmp(*p, "ASAN_OPTIONS=", 13) == 0)
      asan = *p;
    else if (std::strncmp(*p, "QKT_", 4) != 0)
      env.emplace_back(*p);
  }
  // The last value of an option counts.
  const auto addOption = [&asan](const char* iOption) {
    // Options are separated by colons, with none directly after the "=": two additions to an empty
    // value give "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0".
    asan += (asan.back() == '=' || asan.back() == ':' ? "" : ":") + std::string(iOption);
  };
  if (s_bLeaksLookedAt) addOption("detect_leaks=0");
  s_bLeaksLookedAt = true;
  // A library preloaded into a sanitized program comes before the sanitizer's runtime, which
  // otherwise refuses to start.
  for (const std::string& entry : iEnv)
    if (entry.compare(0, 11, "LD_PRELOAD=") == 0) addOption("verify_asan_link_order=0");
  if (asan != "ASAN_OPTIONS=") env.push_back(asan);
  return env;
}

// exitCode stays -1 also when the input file cannot be written or the program cannot be started;
// the output is then empty. The two files have fixed names, so runs at the same time need
// different folders.
TSTProgramRun TSTRunProgram(const std::string& iProgram, const std::vector<std::string>& iArgs,
                            const std::string& iInput, const std::vector<std::string>& iEnv,
                            const std::string& iFolder, int iSeconds) {
  TSTProgramRun run;
  const std::string input = iFolder + "/stdin.txt", output = iFolder + "/stdout.txt";
  if (!WriteTextFile(input, iInput)) return run;
  std::vector<std::string> args = {iProgram};
  args.insert(args.end(), iArgs.begin(), iArgs.end());
  std::vector<std::string> env = TSTChildEnvironment(iEnv);
  // These pointers lead into the strings of args and env, which must stay unchanged until
  // posix_spawn returns.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Actions run in the order they were added, so descriptor 1 is already the output file here.
  // Sharing one open file, the two streams append to each other and do not overwrite.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, iProgram.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  bool ended = false;
  // Looks about every 10 ms, 100 times per second allowed: 60 seconds make 6000 looks. After the
  // last one the program is killed and then waited for, so that no zombie remains.
  for (int i = 0; i < iSeconds * 100 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  // Read after a kill as well, so the caller sees what the program wrote until then.
  run.output = ReadTextFile(output);
  return run;
}

std::string TSTStoryProgram(const char* iName) {
  const char* folder = std::getenv("QKT_STORY_PROGRAMS_DIR");
  if (folder && *folder) return std::string(folder) + "/" + iName;
  return std::string(TSTBuildPath("bin")) + "/" + iName;
}

bool TSTShortStories() {
  const char* shortStories = std::getenv("QKT_SHORT_STORIES");
  // Unset, empty and "0" mean no; any other text, even "false", means yes.
  return shortStories && *shortStories && std::string(shortStories) != "0";
}

const char* TSTBuildPath(const char* iRelative) {
  // Made once per name and kept for the process: callers hold the text as a plain pointer.
  static std::map<std::string, std::string>* s_pPaths = new std::map<std::string, std::string>;
  static const std::string s_Build = [] {
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string path = n > 0 ? std::string(exe, static_cast<size_t>(n)) : std::string();
    // Drops the program's name and its folder: /b/bin/prog becomes /b/bin, then /b.
    for (int up = 0; up < 2; ++up) {
      const size_t at = path.find_last_of('/');
      path.erase(at == std::string::npos ? 0 : at);
    }
    return path;
  }();
  // A map's entries do not move when others are added, and a text is filled in just once, so
  // pointers handed out earlier stay valid. The map is never deleted, which keeps them valid
  // during static destruction too.
  std::string& text = (*s_pPaths)[iRelative];
  if (text.empty()) text = *iRelative ? s_Build + "/" + iRelative : s_Build;
  return text.c_str();
}
