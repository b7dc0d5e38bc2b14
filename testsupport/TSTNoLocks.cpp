// A library a test preloads (LD_PRELOAD) into a program so that, below one folder, the program
// meets a volume that takes no locks, as an NFS share mounted without its lock service answers
// or a FUSE volume that refuses them: every record lock of a file there (fcntl's F_SETLK,
// F_SETLKW, F_GETLK and their open file description forms) fails with ENOLCK, and so does flock.
//   TST_NO_LOCKS_UNDER  the folder (an absolute path); without it nothing is refused
// Everything else goes to the C library unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <string>

namespace {

// Whether a lock of the open file may not be taken: it lies below the folder.
bool Refused(int iFd) {
  const char* under = std::getenv("TST_NO_LOCKS_UNDER");
  if (!under || !*under) return false;
  char target[4096] = {0};
  const std::string link = "/proc/self/fd/" + std::to_string(iFd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  const std::string path(target, static_cast<size_t>(n)), folder = under;
  if (path.compare(0, folder.size(), folder) != 0 || (path.size() > folder.size() && path[folder.size()] != '/'))
    return false;
  errno = ENOLCK;
  return true;
}

bool IsLockCommand(int iCommand) {
  return iCommand == F_SETLK || iCommand == F_SETLKW || iCommand == F_GETLK || iCommand == F_OFD_SETLK ||
         iCommand == F_OFD_SETLKW || iCommand == F_OFD_GETLK;
}

template <typename Function>
Function Next(const char* iName) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, iName));
}

// fcntl's third argument is a pointer or an integer; both travel in one register-sized slot.
int Forward(const char* iName, int iFd, int iCommand, void* iArgument) {
  typedef int (*Fcntl)(int, int, ...);
  const Fcntl next = Next<Fcntl>(iName);
  if (!next) {
    errno = ENOSYS;
    return -1;
  }
  return next(iFd, iCommand, iArgument);
}

}  // namespace

extern "C" {

int fcntl(int iFd, int iCommand, ...) {
  va_list arguments;
  va_start(arguments, iCommand);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (IsLockCommand(iCommand) && Refused(iFd)) return -1;
  return Forward("fcntl", iFd, iCommand, argument);
}

int fcntl64(int iFd, int iCommand, ...) {
  va_list arguments;
  va_start(arguments, iCommand);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (IsLockCommand(iCommand) && Refused(iFd)) return -1;
  return Forward("fcntl64", iFd, iCommand, argument);
}

int flock(int iFd, int iOperation) {
  if (Refused(iFd)) return -1;
  static const auto next = Next<int (*)(int, int)>("flock");
  return next(iFd, iOperation);
}

}  // extern "C"
