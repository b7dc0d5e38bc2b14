// Programs started without waiting, reaped when they end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <map>
#include <string>
#include <vector>
#include <thread>

#include "CATCommand.h"
#include "CATMonotonicClock.h"
#include "CATProcess.h"


namespace {

// The started programs not reaped yet, by process id (the host's one thread only).
std::map<int, CATProcessEndCallback>& StartedProcesses() {
  static std::map<int, CATProcessEndCallback>* s_pStarted = new std::map<int, CATProcessEndCallback>();
  return *s_pStarted;
}

CATProcessResult ResultOf(int iStatus) {
  CATProcessResult result;
  if (WIFEXITED(iStatus)) {
    result.status = CATProcessExited;
    result.exitCode = WEXITSTATUS(iStatus);
  } else if (WIFSIGNALED(iStatus)) {
    result.status = CATProcessSignalled;
    result.signal = WTERMSIG(iStatus);
    result.error = "ended by signal " + std::to_string(result.signal);
  }
  return result;
}

// Reaps iPid when it has ended (without waiting); true when it was reaped.
bool ReapOne(int iPid) {
  int status = 0;
  const pid_t done = waitpid(iPid, &status, WNOHANG);
  if (done == 0) return false;
  auto it = StartedProcesses().find(iPid);
  if (it == StartedProcesses().end()) return true;
  CATProcessEndCallback onEnd = std::move(it->second);
  StartedProcesses().erase(it);
  CATProcessResult result = done < 0 ? CATProcessResult() : ResultOf(status);
  if (done < 0) {
    result.status = CATProcessFailed;
    result.error = std::string("waiting for the program failed: ") + std::strerror(errno);
  }
  if (onEnd) onEnd(result);
  return true;
}

// The read end of a pipe that holds the whole text and then its end (the write end is closed
// here): the standard input of a program that is not waited for. The pipe is grown to the text
// when it is longer than a pipe holds by default; -1 with the reason when it cannot hold it.
int PipeHoldingText(const std::string& iText, std::string* oError) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *oError = std::string("cannot create the input pipe: ") + std::strerror(errno);
    return -1;
  }
  const int capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
  if (capacity >= 0 && iText.size() > static_cast<size_t>(capacity) && iText.size() <= 0x7fffffffu)
    (void)::fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(iText.size()));  // a refusal shows below
  // Nothing reads yet: a write that would wait means the text does not fit.
  (void)::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  size_t written = 0;
  while (written < iText.size()) {
    const ssize_t n = ::write(fds[1], iText.data() + written, iText.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    *oError = n < 0 && errno == EAGAIN ? std::string("the text handed over is longer than a pipe can hold")
                                       : std::string("cannot write the input pipe: ") + std::strerror(errno);
    (void)::close(fds[0]);
    (void)::close(fds[1]);
    return -1;
  }
  (void)::close(fds[1]);  // the program reads the end of the text after it
  return fds[0];
}

int ReapAtEndOfEvent() { return CATReapStartedProcesses(); }
const bool s_bReapAtEndOfEvent = (CATCommand::AddEndOfEventTask(&ReapAtEndOfEvent), true);

}  // namespace

HRESULT CATStartProcess(const std::vector<std::string>& iArguments, CATProcessEndCallback iOnEnd, int* oPid,
                        std::string* oError, const std::string* ipHandOverText) {
  if (iArguments.empty() || iArguments[0].empty()) {
    if (oError) *oError = "no program to start";
    return E_INVALIDARG;
  }
  int input = -1;
  if (ipHandOverText) {
    std::string why;
    input = PipeHoldingText(*ipHandOverText, &why);
    if (input < 0) {
      if (oError) *oError = std::string("cannot start \"") + iArguments[0] + "\": " + why;
      return E_FAIL;
    }
  }
  std::vector<char*> argv;
  for (const std::string& argument : iArguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  if (input >= 0)
    posix_spawn_file_actions_adddup2(&actions, input, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  const std::vector<char*> envp = CATProgramEnvironment();
  const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (input >= 0) (void)::close(input);  // the program's own now; the text goes with it
  if (rc != 0) {
    if (oError) *oError = std::string("cannot start \"") + iArguments[0] + "\": " + std::strerror(rc);
    return E_FAIL;
  }
  StartedProcesses()[pid] = std::move(iOnEnd);
  if (oPid) *oPid = pid;
  return S_OK;
}

int CATReapStartedProcesses() {
  std::vector<int> pids;
  for (const auto& entry : StartedProcesses()) pids.push_back(entry.first);
  int reaped = 0;
  for (int pid : pids) reaped += ReapOne(pid) ? 1 : 0;
  return reaped;
}

bool CATWaitStartedProcess(int iPid, long long iTimeLimitMs) {
  if (!StartedProcesses().count(iPid)) return false;
  const long long deadline = CATGetMonotonicMilliseconds() + (iTimeLimitMs > 0 ? iTimeLimitMs : 0);
  while (true) {
    if (ReapOne(iPid)) return true;
    if (CATGetMonotonicMilliseconds() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int CATGetStartedProcessCount() { return static_cast<int>(StartedProcesses().size()); }
