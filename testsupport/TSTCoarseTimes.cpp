// A library a test preloads (LD_PRELOAD) into a program so that, below one folder, the program
// meets a volume that keeps coarse times, as FAT keeps its files' times to 2 seconds: every time
// of a file there that stat, lstat, fstat, fstatat or statx answers is rounded down to the
// interval, without its nanoseconds, so that two saves within one interval leave the same time.
//   TST_COARSE_TIMES_UNDER    the folder (an absolute path); without it nothing changes
//   TST_COARSE_TIMES_SECONDS  the interval (2 unless said)
// Everything else goes to the C library unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

template <typename Function>
Function Next(const char* iName) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, iName));
}

long Interval() {
  const char* said = std::getenv("TST_COARSE_TIMES_SECONDS");
  const long seconds = said && *said ? std::atol(said) : 2;
  return seconds > 0 ? seconds : 2;
}

bool UnderFolder(const std::string& iPath) {
  const char* under = std::getenv("TST_COARSE_TIMES_UNDER");
  if (!under || !*under) return false;
  const std::string folder = under;
  return iPath.compare(0, folder.size(), folder) == 0 && (iPath.size() == folder.size() || iPath[folder.size()] == '/');
}

// The absolute path a name relative to a folder descriptor (or the working folder) leads to.
std::string PathOf(int iFolderFd, const char* iPath) {
  if (!iPath) return std::string();
  if (iPath[0] == '/') return iPath;
  char target[4096] = {0};
  const std::string link = iFolderFd == AT_FDCWD ? "/proc/self/cwd" : "/proc/self/fd/" + std::to_string(iFolderFd);
  const int saved = errno;
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  errno = saved;
  if (n <= 0) return std::string();
  const std::string folder(target, static_cast<size_t>(n));
  return *iPath ? folder + "/" + iPath : folder;
}

void Round(struct timespec* ioTime) {
  ioTime->tv_sec -= ioTime->tv_sec % Interval();
  ioTime->tv_nsec = 0;
}
void Round(struct statx_timestamp* ioTime) {
  ioTime->tv_sec -= ioTime->tv_sec % Interval();
  ioTime->tv_nsec = 0;
}

template <typename Stat>
int Rounded(int iResult, const std::string& iPath, Stat* ioStat) {
  if (iResult == 0 && UnderFolder(iPath)) {
    Round(&ioStat->st_mtim);
    Round(&ioStat->st_atim);
    Round(&ioStat->st_ctim);
  }
  return iResult;
}

}  // namespace

extern "C" {

int stat(const char* iPath, struct stat* oStat) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
  return Rounded(next(iPath, oStat), PathOf(AT_FDCWD, iPath), oStat);
}
int stat64(const char* iPath, struct stat64* oStat) {
  static const auto next = Next<int (*)(const char*, struct stat64*)>("stat64");
  return Rounded(next(iPath, oStat), PathOf(AT_FDCWD, iPath), oStat);
}
int lstat(const char* iPath, struct stat* oStat) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
  return Rounded(next(iPath, oStat), PathOf(AT_FDCWD, iPath), oStat);
}
int lstat64(const char* iPath, struct stat64* oStat) {
  static const auto next = Next<int (*)(const char*, struct stat64*)>("lstat64");
  return Rounded(next(iPath, oStat), PathOf(AT_FDCWD, iPath), oStat);
}
int fstat(int iFd, struct stat* oStat) {
  static const auto next = Next<int (*)(int, struct stat*)>("fstat");
  return Rounded(next(iFd, oStat), PathOf(iFd, ""), oStat);
}
int fstat64(int iFd, struct stat64* oStat) {
  static const auto next = Next<int (*)(int, struct stat64*)>("fstat64");
  return Rounded(next(iFd, oStat), PathOf(iFd, ""), oStat);
}
int fstatat(int iFolderFd, const char* iPath, struct stat* oStat, int iFlags) {
  static const auto next = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return Rounded(next(iFolderFd, iPath, oStat, iFlags), PathOf(iFolderFd, iPath), oStat);
}
int fstatat64(int iFolderFd, const char* iPath, struct stat64* oStat, int iFlags) {
  static const auto next = Next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  return Rounded(next(iFolderFd, iPath, oStat, iFlags), PathOf(iFolderFd, iPath), oStat);
}
int statx(int iFolderFd, const char* iPath, int iFlags, unsigned int iMask, struct statx* oStat) {
  static const auto next = Next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
  const int result = next(iFolderFd, iPath, iFlags, iMask, oStat);
  if (result == 0 && UnderFolder(PathOf(iFolderFd, iPath))) {
    Round(&oStat->stx_mtime);
    Round(&oStat->stx_atime);
    Round(&oStat->stx_ctime);
    Round(&oStat->stx_btime);
  }
  return result;
}

}  // extern "C"
