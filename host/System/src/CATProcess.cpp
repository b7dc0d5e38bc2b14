#include "CATProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <string>

#include "CATFaultSwitch.h"

extern char** environ;

namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int iFd) : m_fd(iFd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int Get() const { return m_fd; }
  void Reset(int iFd) { Close(); m_fd = iFd; }
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

 private:
  int m_fd = -1;
};

// posix_spawn attributes and file actions, destroyed with the scope.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

bool MakePipe(Fd* oRead, Fd* oWrite) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  oRead->Reset(fds[0]);
  oWrite->Reset(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  return true;
}

// One captured output stream: its pipe, the text kept and the limit of that text.
struct Capture {
  Fd read;
  std::string* text = nullptr;
  bool* truncated = nullptr;
  size_t limit = 0;
  bool keepEnd = false;
};

// Reads what is available, keeping at most the limit; closes the descriptor at its end.
void Drain(Capture* ioCapture) {
  Fd* ioFd = &ioCapture->read;
  std::string* oText = ioCapture->text;
  char buf[8192];
  while (ioFd->Get() >= 0) {
    ssize_t n = ::read(ioFd->Get(), buf, sizeof buf);
    if (n > 0 && ioCapture->keepEnd) {
      // The newest bytes stay: what is older than the last limit bytes goes from the front.
      oText->append(buf, static_cast<size_t>(n));
      if (oText->size() > ioCapture->limit) {
        oText->erase(0, oText->size() - ioCapture->limit);
        *ioCapture->truncated = true;
      }
    } else if (n > 0) {
      const size_t room = ioCapture->limit - std::min(ioCapture->limit, oText->size());
      const size_t keep = std::min(room, static_cast<size_t>(n));
      oText->append(buf, keep);
      if (keep < static_cast<size_t>(n)) *ioCapture->truncated = true;
    } else if (n == 0) {
      ioFd->Close();
    } else if (errno == EINTR) {
      continue;
    } else {
      if (errno != EAGAIN && errno != EWOULDBLOCK) ioFd->Close();
      return;
    }
  }
}

// Writes to a pipe without the SIGPIPE that a pipe whose reader has gone raises: the signal is
// held back on this thread for the write, and taken away when the write raised it.
ssize_t WriteWithoutBrokenPipeSignal(int iFd, const char* iBytes, size_t iSize) {
  sigset_t brokenPipe, before, pending;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
  sigemptyset(&pending);
  sigpending(&pending);
  const bool bPendingBefore = sigismember(&pending, SIGPIPE) == 1;
  const ssize_t written = ::write(iFd, iBytes, iSize);
  const int error = errno;
  if (written < 0 && error == EPIPE && !bPendingBefore) {
    const struct timespec now = {0, 0};
    (void)sigtimedwait(&brokenPipe, nullptr, &now);  // the signal this write raised, taken away
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return written;
}

// The hand-over of a text through the program's standard input (CATProcessRequest::handOverInput):
// the write end of the pipe, written as the pipe takes it without ever waiting, closed when all
// is written. A reader that went away ends the hand-over.
class HandOver {
 public:
  HandOver(int iFd, const std::string& iText) : m_fd(iFd), m_text(iText) {
    if (iFd >= 0) (void)::fcntl(iFd, F_SETFL, ::fcntl(iFd, F_GETFL) | O_NONBLOCK);
  }
  bool Done() const { return m_fd.Get() < 0; }
  void Step() {
    while (m_fd.Get() >= 0 && m_written < m_text.size()) {
      const ssize_t n = WriteWithoutBrokenPipeSignal(m_fd.Get(), m_text.data() + m_written, m_text.size() - m_written);
      if (n > 0) {
        m_written += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;  // the pipe is full: the rest when the program has read
      break;
    }
    m_fd.Close();
  }
  // What to wait for: the pipe taking more.
  int WaitFd() const { return m_fd.Get(); }

 private:
  Fd m_fd;
  std::string m_text;
  size_t m_written = 0;
};

int OpenPidFd(pid_t iPid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, iPid, 0));
#else
  (void)iPid;
  return -1;
#endif
}

// Starts the program with a file-size limit, which posix_spawn cannot set: fork, then in the
// child only calls that are safe after a fork (the same set-up as the spawn attributes, then
// the limit), then exec. The errno of a failed start comes back through a pipe; 0 on success.
int ForkWithFileSizeLimit(pid_t* oPid, const std::string& iProgram, char* const* iArgv, char* const* iEnvp,
                          int iInFd, int iOutFd, int iErrFd, bool ibDiscard, const std::string& iFolder,
                          long long iLimit, int iInheritedFd) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return err;
  }
  if (pid == 0) {
    ::close(report[0]);
    (void)::setpgid(0, 0);
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) (void)::sigaction(sig, &dfl, nullptr);  // some cannot be set
    sigset_t none;
    sigemptyset(&none);
    (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
    int err = 0;
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0 || ::dup2(iInFd >= 0 ? iInFd : devNull, 0) < 0) err = errno;
    if (!err && iOutFd >= 0 && (::dup2(iOutFd, 1) < 0 || ::dup2(iErrFd, 2) < 0)) err = errno;
    if (!err && iOutFd < 0 && ibDiscard && (::dup2(devNull, 1) < 0 || ::dup2(devNull, 2) < 0)) err = errno;
    if (!err && !iFolder.empty() && ::chdir(iFolder.c_str()) != 0) err = errno;
    if (!err && iInheritedFd > 2 && ::fcntl(iInheritedFd, F_SETFD, 0) != 0) err = errno;
    const rlimit limit = {static_cast<rlim_t>(iLimit), static_cast<rlim_t>(iLimit)};
    if (!err && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) err = errno;
    if (!err) {
      if (iProgram.find('/') != std::string::npos) ::execve(iProgram.c_str(), iArgv, iEnvp);
      else ::execvpe(iProgram.c_str(), iArgv, iEnvp);
      err = errno;
    }
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int err = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err) && err != 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return err;
  }
  *oPid = pid;
  return 0;
}

pid_t WaitBlocking(pid_t iPid, int* oStatus) {
  pid_t w;
  do {
    w = ::waitpid(iPid, oStatus, 0);
  } while (w < 0 && errno == EINTR);
  return w;
}

// The names of the variables withheld from started programs.
std::set<std::string>& WithheldVariables() {
  static std::set<std::string> s_names;
  return s_names;
}

}  // namespace

void CATWithholdFromProgramEnvironment(const std::string& iValue) {
  if (iValue.empty()) return;
  for (char** p = environ; *p; ++p) {
    const char* equals = std::strchr(*p, '=');
    if (equals && iValue == equals + 1) WithheldVariables().insert(std::string(*p, static_cast<size_t>(equals - *p)));
  }
}

void CATResetWithheldProgramEnvironment() { WithheldVariables().clear(); }

std::vector<char*> CATProgramEnvironment() {
  const std::set<std::string>& withheld = WithheldVariables();
  std::vector<char*> variables;
  for (char** p = environ; *p; ++p) {
    const char* equals = std::strchr(*p, '=');
    if (!withheld.empty() && equals && withheld.count(std::string(*p, static_cast<size_t>(equals - *p)))) continue;
    variables.push_back(*p);
  }
  variables.push_back(nullptr);
  return variables;
}

HRESULT CATRunProcess(const CATProcessRequest& iRequest, CATProcessResult* oResult) {
  if (!oResult) return E_INVALIDARG;
  *oResult = CATProcessResult();
  if (iRequest.arguments.empty() || iRequest.arguments[0].empty()) {
    oResult->error = "no program given";
    return E_INVALIDARG;
  }
  const std::string& program = iRequest.arguments[0];
  if (CATFaultTrip(CATFaultRunProcess)) {
    oResult->error = "cannot start program '" + program + "': " + std::strerror(errno);
    return E_FAIL;
  }
  const long long limitMs = iRequest.timeLimitMs <= 0 ? CATProcessDefaultTimeLimitMs
                            : std::min(iRequest.timeLimitMs, CATProcessMaxTimeLimitMs);
  const size_t captureLimit = iRequest.captureLimitBytes > 0 ? iRequest.captureLimitBytes : CATProcessDefaultCaptureLimit;

  std::vector<char*> argv;
  argv.reserve(iRequest.arguments.size() + 1);
  for (const std::string& a : iRequest.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  SpawnSetup setup;
  Fd inRead, inWrite;
  if (iRequest.handOverInput) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      oResult->error = std::string("cannot create the input pipe for program '") + program + "': " + std::strerror(errno);
      return E_FAIL;
    }
    inRead.Reset(fds[0]);
    inWrite.Reset(fds[1]);
    posix_spawn_file_actions_adddup2(&setup.actions, inRead.Get(), 0);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  Capture out{Fd(), &oResult->stdoutText, &oResult->stdoutTruncated, captureLimit, iRequest.captureKeepsEnd};
  Capture err{Fd(), &oResult->stderrText, &oResult->stderrTruncated, captureLimit, iRequest.captureKeepsEnd};
  Fd outWrite, errWrite;
  if (iRequest.captureOutput) {
    if (!MakePipe(&out.read, &outWrite) || !MakePipe(&err.read, &errWrite)) {
      oResult->error = std::string("cannot create pipes for program '") + program + "': " + std::strerror(errno);
      return E_FAIL;
    }
    posix_spawn_file_actions_adddup2(&setup.actions, outWrite.Get(), 1);
    posix_spawn_file_actions_adddup2(&setup.actions, errWrite.Get(), 2);
  } else if (iRequest.discardOutput) {
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!iRequest.workingFolder.empty())
    posix_spawn_file_actions_addchdir_np(&setup.actions, iRequest.workingFolder.c_str());
  // A descriptor duplicated onto itself loses its close-on-exec flag in the program only.
  if (iRequest.inheritedDescriptor > 2)
    posix_spawn_file_actions_adddup2(&setup.actions, iRequest.inheritedDescriptor, iRequest.inheritedDescriptor);

  // A process group of its own, so that a kill reaches everything the program started; default
  // signal handling and an empty signal mask whatever this process uses.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&setup.attr, 0);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &all);

  const std::vector<char*> envp = CATProgramEnvironment();
  pid_t pid = -1;
  int rc = 0;
  if (iRequest.fileSizeLimitBytes >= 0)
    rc = ForkWithFileSizeLimit(&pid, program, argv.data(), envp.data(), inRead.Get(),
                               iRequest.captureOutput ? outWrite.Get() : -1,
                               iRequest.captureOutput ? errWrite.Get() : -1, iRequest.discardOutput,
                               iRequest.workingFolder, iRequest.fileSizeLimitBytes, iRequest.inheritedDescriptor);
  else
    rc = program.find('/') != std::string::npos
             ? posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), envp.data())
             : posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), envp.data());
  outWrite.Close();
  errWrite.Close();
  inRead.Close();  // the program's end; this process keeps only the writing one
  if (rc != 0) {
    oResult->status = CATProcessNotStarted;
    if (rc == ENOENT && !iRequest.workingFolder.empty() && ::access(iRequest.workingFolder.c_str(), X_OK) != 0)
      oResult->error = "cannot start program '" + program + "': working folder '" + iRequest.workingFolder +
                       "' is not accessible";
    else if (rc == ENOENT)
      oResult->error = "cannot start program '" + program + "': program not found";
    else
      oResult->error = "cannot start program '" + program + "': " + std::strerror(rc);
    return E_FAIL;
  }

  Fd pidFd(OpenPidFd(pid));
  HandOver handOver(inWrite.Get(), iRequest.handOverText);
  (void)inWrite.Release();  // the hand-over owns it now
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int sleepMs = 1;
  int wstatus = 0;
  for (;;) {
    pid_t w = ::waitpid(pid, &wstatus, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) {
      int err = errno;
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      WaitBlocking(pid, &wstatus);
      oResult->status = CATProcessFailed;
      oResult->error = "waiting for program '" + program + "' failed: " + std::strerror(err);
      return E_FAIL;
    }
    auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (remaining <= 0) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      WaitBlocking(pid, &wstatus);
      Drain(&out);
      Drain(&err);
      oResult->status = CATProcessTimedOut;
      oResult->error = "program '" + program + "' did not end within " + std::to_string(limitMs) +
                       " ms and was killed";
      return E_FAIL;
    }
    handOver.Step();
    pollfd fds[4];
    nfds_t n = 0;
    if (pidFd.Get() >= 0) fds[n++] = {pidFd.Get(), POLLIN, 0};
    if (out.read.Get() >= 0) fds[n++] = {out.read.Get(), POLLIN, 0};
    if (err.read.Get() >= 0) fds[n++] = {err.read.Get(), POLLIN, 0};
    if (handOver.WaitFd() >= 0) fds[n++] = {handOver.WaitFd(), POLLOUT, 0};
    // Without a process descriptor the end of the program is noticed by polling, more slowly
    // the longer it runs.
    long long waitMs = pidFd.Get() >= 0 ? 1000 : sleepMs;
    if (pidFd.Get() < 0) sleepMs = std::min(sleepMs * 2, 50);
    waitMs = std::min<long long>(waitMs, remaining);
    ::poll(fds, n, static_cast<int>(waitMs));
    Drain(&out);
    Drain(&err);
  }
  Drain(&out);
  Drain(&err);

  if (WIFEXITED(wstatus)) {
    oResult->status = CATProcessExited;
    oResult->exitCode = WEXITSTATUS(wstatus);
    return S_OK;
  }
  oResult->status = CATProcessSignalled;
  oResult->signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  oResult->error = "program '" + program + "' was ended by signal " + std::to_string(oResult->signal);
  return E_FAIL;
}

HRESULT CATSplitCommandLine(const std::string& iLine, std::vector<std::string>* oWords, std::string* oError) {
  if (!oWords) return E_INVALIDARG;
  oWords->clear();
  std::string word;
  bool inWord = false;
  size_t i = 0;
  const size_t n = iLine.size();
  while (i < n) {
    char c = iLine[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inWord) oWords->push_back(word);
      word.clear();
      inWord = false;
      ++i;
    } else if (c == '"' || c == '\'') {
      const char quote = c;
      const size_t open = i++;
      inWord = true;
      bool closed = false;
      while (i < n) {
        char d = iLine[i];
        if (d == quote) {
          closed = true;
          ++i;
          break;
        }
        if (quote == '"' && d == '\\' && i + 1 < n && (iLine[i + 1] == '"' || iLine[i + 1] == '\\')) {
          word += iLine[i + 1];
          i += 2;
          continue;
        }
        word += d;
        ++i;
      }
      if (!closed) {
        oWords->clear();
        if (oError) *oError = "unclosed quote at position " + std::to_string(open) + " of the command line";
        return E_FAIL;
      }
    } else {
      word += c;
      inWord = true;
      ++i;
    }
  }
  if (inWord) oWords->push_back(word);
  return S_OK;
}
