// Faults of the system for the tests of the pdmserver program, loaded into it with LD_PRELOAD:
//   PDMFAULT_FSYNC_FAILS=TEXT        fsync and fdatasync of a file whose path holds TEXT fail with EIO
//   PDMFAULT_KILL_ON_RENAME_TO=TEXT  a rename to a path that holds TEXT kills the process first
//   PDMFAULT_KILL_AFTER_RENAME_TO=TEXT  a rename to a path that holds TEXT is done, then kills the process
// Every other call goes to the C library as it is.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename F>
F Next(const char* iName) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, iName));
}

bool FileHolds(int iFd, const char* iText) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", iFd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return std::strstr(path, iText) != nullptr;
}

bool SyncFails(int iFd) {
  const char* text = std::getenv("PDMFAULT_FSYNC_FAILS");
  return text && *text && FileHolds(iFd, text);
}

}  // namespace

extern "C" {

int fsync(int iFd) {
  if (SyncFails(iFd)) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<int (*)(int)>("fsync");
  return real ? real(iFd) : (errno = ENOSYS, -1);
}

int fdatasync(int iFd) {
  if (SyncFails(iFd)) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<int (*)(int)>("fdatasync");
  return real ? real(iFd) : (errno = ENOSYS, -1);
}

int rename(const char* iFrom, const char* iTo) {
  const char* text = std::getenv("PDMFAULT_KILL_ON_RENAME_TO");
  if (text && *text && iTo && std::strstr(iTo, text)) ::kill(::getpid(), SIGKILL);
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  const int renamed = real ? real(iFrom, iTo) : (errno = ENOSYS, -1);
  const char* after = std::getenv("PDMFAULT_KILL_AFTER_RENAME_TO");
  if (renamed == 0 && after && *after && iTo && std::strstr(iTo, after)) ::kill(::getpid(), SIGKILL);
  return renamed;
}

}  // extern "C"
