// A library a test preloads (LD_PRELOAD) into a program so that, below one folder, the program
// meets a volume that ignores the case of names but gives each spelling its own inode number, as
// a FAT or exFAT volume served through FUSE does:
//   - a name that is not there, but another spelling of it is, is that file: stat and lstat of it
//     answer that file's data under another inode number, and an open without O_CREAT|O_EXCL
//     opens that file;
//   - making it exclusively (O_CREAT|O_EXCL) fails with EEXIST; access and fopen of it reach
//     that file;
//   - its real path (realpath) is the folder's real path joined with the name as given, as such
//     a volume resolves it.
// With TST_CASE_BLIND_READ_ONLY=1 the volume takes no new file at all (EROFS), as a volume the
// user may read but not write.
//   TST_CASE_BLIND_UNDER  the folder (an absolute path); without it nothing changes
// Everything else goes to the C library unchanged.
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

template <typename Function>
Function Next(const char* iName) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, iName));
}

// Whether the absolute path lies directly in the folder.
bool Under(const std::string& iPath, std::string* oFolder, std::string* oName) {
  const char* under = std::getenv("TST_CASE_BLIND_UNDER");
  if (!under || !*under || iPath.empty() || iPath[0] != '/') return false;
  const std::string folder = under;
  const size_t slash = iPath.rfind('/');
  if (iPath.substr(0, slash) != folder) return false;
  *oFolder = folder;
  *oName = iPath.substr(slash + 1);
  return !oName->empty();
}

// Another spelling of the name that is in the folder ("" when the name itself is there, or none).
std::string OtherSpelling(const char* iPath) {
  std::string folder, name;
  if (!iPath || !Under(iPath, &folder, &name)) return std::string();
  struct stat st;
  static const auto nextLstat = Next<int (*)(const char*, struct stat*)>("lstat");
  if (nextLstat(iPath, &st) == 0) return std::string();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::string();
  std::string found;
  while (const struct dirent* entry = ::readdir(dir))
    if (name != entry->d_name && ::strcasecmp(name.c_str(), entry->d_name) == 0) {
      found = folder + "/" + entry->d_name;
      break;
    }
  ::closedir(dir);
  return found;
}

bool ReadOnlyUnder(const char* iPath) {
  const char* readOnly = std::getenv("TST_CASE_BLIND_READ_ONLY");
  std::string folder, name;
  return readOnly && std::string(readOnly) == "1" && iPath && Under(iPath, &folder, &name);
}

// The data of the other spelling's file, under an inode number of the name's own.
void OwnInode(struct stat* ioStat) { ioStat->st_ino ^= 0x5a5a5a5aUL; }

int OpenCaseBlind(const char* iPath, int iFlags, mode_t iMode, int (*iNext)(const char*, int, ...)) {
  if ((iFlags & O_CREAT) && ReadOnlyUnder(iPath)) {
    errno = EROFS;
    return -1;
  }
  const std::string other = OtherSpelling(iPath);
  if (!other.empty()) {
    if ((iFlags & O_CREAT) && (iFlags & O_EXCL)) {
      errno = EEXIST;
      return -1;
    }
    return iNext(other.c_str(), iFlags, iMode);
  }
  return iNext(iPath, iFlags, iMode);
}

}  // namespace

extern "C" {

int open(const char* iPath, int iFlags, ...) {
  mode_t mode = 0;
  if (iFlags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, iFlags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  return OpenCaseBlind(iPath, iFlags, mode, next);
}

int open64(const char* iPath, int iFlags, ...) {
  mode_t mode = 0;
  if (iFlags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, iFlags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  return OpenCaseBlind(iPath, iFlags, mode, next);
}

int stat(const char* iPath, struct stat* oStat) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
  const std::string other = OtherSpelling(iPath);
  if (other.empty()) return next(iPath, oStat);
  const int result = next(other.c_str(), oStat);
  if (result == 0) OwnInode(oStat);
  return result;
}

int lstat(const char* iPath, struct stat* oStat) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
  const std::string other = OtherSpelling(iPath);
  if (other.empty()) return next(iPath, oStat);
  const int result = next(other.c_str(), oStat);
  if (result == 0) OwnInode(oStat);
  return result;
}

int access(const char* iPath, int iMode) {
  static const auto next = Next<int (*)(const char*, int)>("access");
  const std::string other = OtherSpelling(iPath);
  return next(other.empty() ? iPath : other.c_str(), iMode);
}

FILE* fopen(const char* iPath, const char* iMode) {
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
  const std::string other = OtherSpelling(iPath);
  return next(other.empty() ? iPath : other.c_str(), iMode);
}

FILE* fopen64(const char* iPath, const char* iMode) {
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
  const std::string other = OtherSpelling(iPath);
  return next(other.empty() ? iPath : other.c_str(), iMode);
}

char* realpath(const char* iPath, char* oResolved) {
  static const auto next = Next<char* (*)(const char*, char*)>("realpath");
  const std::string other = OtherSpelling(iPath);
  if (other.empty()) return next(iPath, oResolved);
  const std::string path = iPath;
  char* folder = next(path.substr(0, path.rfind('/')).c_str(), nullptr);
  if (!folder) return nullptr;
  const std::string resolved = std::string(folder) + path.substr(path.rfind('/'));
  std::free(folder);
  if (resolved.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  char* out = oResolved ? oResolved : static_cast<char*>(std::malloc(PATH_MAX));
  if (!out) {
    errno = ENOMEM;
    return nullptr;
  }
  std::copy(resolved.c_str(), resolved.c_str() + resolved.size() + 1, out);
  return out;
}

}  // extern "C"
