// A library a test preloads (LD_PRELOAD) into a program so that, below one folder, the program
// meets a volume that holds no named pipes, as a FAT volume or an SMB share: making a pipe there
// (mkfifo, mkfifoat, mknod and mknodat of a pipe) fails with EPERM, as those volumes answer.
//   TST_NO_PIPES_UNDER  the folder (an absolute path); without it nothing is refused
//   TST_NO_PIPES_LOG    a file to which every refused call appends the path it was given
// Everything else goes to the C library unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The path as an absolute one: relative paths are taken from the current folder (or the folder
// of iDirFd).
std::string Absolute(int iDirFd, const char* iPath) {
  if (!iPath) return std::string();
  if (iPath[0] == '/') return iPath;
  char folder[4096] = {0};
  if (iDirFd == AT_FDCWD) {
    if (!::getcwd(folder, sizeof folder)) return iPath;
  } else {
    const std::string link = "/proc/self/fd/" + std::to_string(iDirFd);
    const ssize_t n = ::readlink(link.c_str(), folder, sizeof folder - 1);
    if (n <= 0) return iPath;
    folder[n] = '\0';
  }
  return std::string(folder) + "/" + iPath;
}

// Whether a pipe may not be made at the path; the refusal is logged.
bool Refused(int iDirFd, const char* iPath) {
  const char* under = std::getenv("TST_NO_PIPES_UNDER");
  if (!under || !*under) return false;
  const std::string path = Absolute(iDirFd, iPath), folder = under;
  if (path.compare(0, folder.size(), folder) != 0 || (path.size() > folder.size() && path[folder.size()] != '/'))
    return false;
  if (const char* log = std::getenv("TST_NO_PIPES_LOG"); log && *log) {
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const std::string line = path + "\n";
      (void)!::write(fd, line.data(), line.size());
      (void)::close(fd);
    }
  }
  errno = EPERM;
  return true;
}

template <typename Function>
Function Next(const char* iName) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, iName));
}

}  // namespace

extern "C" {

int mkfifo(const char* iPath, mode_t iMode) {
  if (Refused(AT_FDCWD, iPath)) return -1;
  static const auto next = Next<int (*)(const char*, mode_t)>("mkfifo");
  return next(iPath, iMode);
}

int mkfifoat(int iDirFd, const char* iPath, mode_t iMode) {
  if (Refused(iDirFd, iPath)) return -1;
  static const auto next = Next<int (*)(int, const char*, mode_t)>("mkfifoat");
  return next(iDirFd, iPath, iMode);
}

int mknod(const char* iPath, mode_t iMode, dev_t iDevice) {
  if (S_ISFIFO(iMode) && Refused(AT_FDCWD, iPath)) return -1;
  static const auto next = Next<int (*)(const char*, mode_t, dev_t)>("mknod");
  return next(iPath, iMode, iDevice);
}

int mknodat(int iDirFd, const char* iPath, mode_t iMode, dev_t iDevice) {
  if (S_ISFIFO(iMode) && Refused(iDirFd, iPath)) return -1;
  static const auto next = Next<int (*)(int, const char*, mode_t, dev_t)>("mknodat");
  return next(iDirFd, iPath, iMode, iDevice);
}

}  // extern "C"
