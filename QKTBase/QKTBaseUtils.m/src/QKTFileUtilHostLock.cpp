// The sign of life of a host process in the exchange map, and the test whether the host process
// whose files another host finds there has ended (see QKTFileUtil.h).
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTMessageUtil.h"
#include "QKTSchemaUtil.h"

namespace {

const char* const kHostLockStem = "QKTHost";
const char* const kHostLockExtension = ".lock";

// The lock file this process holds, and the exchange map it lies in; kept for the life of the
// process (a process that runs shows it whatever its session does), taken again in another
// exchange map.
struct HeldHostLock {
  std::string exMap;
  int fd = -1;
};
HeldHostLock& Held() {
  static HeldHostLock* s_pHeld = new HeldHostLock();  // kept until exit, with its lock
  return *s_pHeld;
}

std::string HostLockPath(const std::string& iExMap, long iProcess) {
  return iExMap + "/" + kHostLockStem + "-" + std::to_string(iProcess) + kHostLockExtension;
}

// Whether the descriptor is still that of the file at the path (nobody removed or replaced it).
bool StillThere(int iFd, const std::string& iPath) {
  struct stat held, named;
  return ::fstat(iFd, &held) == 0 && ::lstat(iPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

bool QKTFileUtil::IsHostLockFile(const char* iName) {
  const std::string name = iName ? iName : "", stem = std::string(kHostLockStem) + "-", extension = kHostLockExtension;
  return name.size() > stem.size() + extension.size() && name.compare(0, stem.size(), stem) == 0 &&
         name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
         name.find_first_not_of("0123456789", stem.size()) == name.size() - extension.size();
}

HRESULT QKTFileUtil::HoldHostLock() {
  QKTDebugUtil debug("QKTFileUtil::HoldHostLock", 0);
  CATUnicodeString usExMapPath;
  // Without an exchange map this host has no files there to show alive; the error of a missing
  // one is the concern of the steps that need it.
  if (FAILED(QKTSchemaUtil::GetExMapPath(&usExMapPath)) || usExMapPath == "") {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  const std::string exMap = usExMapPath.StdString(), path = HostLockPath(exMap, static_cast<long>(::getpid()));
  HeldHostLock& held = Held();
  if (held.fd >= 0 && held.exMap == exMap && StillThere(held.fd, path)) QKT_RETURN_OK;
  if (held.fd >= 0) (void)::close(held.fd);  // another exchange map's, or a file gone: its lock goes
  held.fd = -1;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Locking the file of this session in the exchange map",
                                                        path.c_str(), std::strerror(errno)));
  struct flock whole;
  std::memset(&whole, 0, sizeof(whole));
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  int rc;
  do {
    rc = ::fcntl(fd, F_OFD_SETLK, &whole);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int error = errno;
    (void)::close(fd);  // nothing locked
    // A host of the same process number on another machine, or in another container, runs on
    // this exchange map: its files would be this host's.
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError(
        "Locking the file of this session in the exchange map", path.c_str(),
        error == EAGAIN || error == EACCES
            ? "a session with the same process number on another computer uses the exchange map"
            : std::strerror(error)));
  }
  held.exMap = exMap;
  held.fd = fd;
  QKT_RETURN_OK;
}

bool QKTFileUtil::IsEndedHostProcess(const std::string& iExMapPath, long iProcess) {
  if (iProcess <= 0 || iProcess == static_cast<long>(::getpid())) return false;
  const std::string path = HostLockPath(iExMapPath, iProcess);
  // No file of the user's own: a host of an earlier version, or of another user; its files are
  // left alone.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  struct flock probe;
  std::memset(&probe, 0, sizeof(probe));
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool bEnded = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                      ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
  (void)::close(fd);  // only looked at
  return bEnded;
}
