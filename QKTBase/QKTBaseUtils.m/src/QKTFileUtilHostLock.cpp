// The sign of life of a host process in the exchange map, the name that sets its files apart
// from every other host's, and the test whether the host whose files another host finds there
// has ended (see QKTFileUtil.h).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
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
// A host's name: this letter, then 16 hexadecimal digits drawn at random when the process first
// needs it. Earlier versions named a host by its process id (digits only).
const char kHostNameLetter = 'h';
const size_t kHostNameDigits = 16;
// The first line of a lock file's content; the lines after it name the machine of the host.
const char* const kHostLockHeading = "QKTHost";

// The lock file this process holds, and the exchange map it lies in; kept for the life of the
// process (a process that runs shows it whatever its session does), taken again in another
// exchange map. Without a lock (a volume that takes none) the file is held all the same, to
// name this host's machine.
struct HeldHostLock {
  std::string exMap;
  int fd = -1;
  bool locked = false;
};
HeldHostLock& Held() {
  static HeldHostLock* s_pHeld = new HeldHostLock();  // kept until exit, with its lock
  return *s_pHeld;
}

std::string HostLockPath(const std::string& iExMap, const std::string& iHost) {
  return iExMap + "/" + kHostLockStem + "-" + iHost + kHostLockExtension;
}

// Whether the descriptor is still that of the file at the path (nobody removed or replaced it).
bool StillThere(int iFd, const std::string& iPath) {
  struct stat held, named;
  return ::fstat(iFd, &held) == 0 && ::lstat(iPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The first line of a small text file of the system; empty when it cannot be read.
std::string FirstLineOf(const char* iPath) {
  std::string line;
  if (FILE* pFile = std::fopen(iPath, "re")) {
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, pFile)) line = buffer;
    (void)std::fclose(pFile);  // only read
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The running system's boot id: it names one boot of one machine, so two hosts that show the
// same one share one kernel, and with it the locks of every volume that kernel mounts. Empty
// where the system tells none.
const std::string& BootId() {
  static const std::string s_boot = FirstLineOf("/proc/sys/kernel/random/boot_id");
  return s_boot;
}

std::string MachineName() {
  char name[256] = {0};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

// 16 hexadecimal digits drawn at random; the clock and the process id where the system gives
// no random bytes.
std::string RandomDigits() {
  unsigned char bytes[kHostNameDigits / 2] = {0};
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (got < sizeof bytes) {
    timespec now = {0, 0};
    (void)::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                             (static_cast<unsigned long long>(now.tv_sec) << 20) ^
                             (static_cast<unsigned long long>(::getpid()) << 44);
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(mix & 0xffu);
      mix = (mix >> 8) | (mix << 56);
    }
  }
  static const char kHex[] = "0123456789abcdef";
  std::string digits;
  for (unsigned char byte : bytes) {
    digits += kHex[byte >> 4];
    digits += kHex[byte & 0x0fu];
  }
  return digits;
}

// What the lock file of this host says of it: the machine and its boot, then the process.
std::string LockFileContent() {
  return std::string(kHostLockHeading) + "\nmachine " + MachineName() + "\nboot " + BootId() + "\nprocess " +
         std::to_string(::getpid()) + "\n";
}

// The boot id a lock file's content names; empty when it names none (an earlier version's empty
// file, a file still being written).
std::string BootOfLockFile(int iFd) {
  char buffer[1024];
  const ssize_t n = ::pread(iFd, buffer, sizeof buffer - 1, 0);
  if (n <= 0) return std::string();
  const std::string content(buffer, static_cast<size_t>(n)), heading = std::string(kHostLockHeading) + "\n",
      key = "\nboot ";
  if (content.compare(0, heading.size(), heading) != 0) return std::string();
  const size_t at = content.find(key);
  if (at == std::string::npos) return std::string();
  const size_t from = at + key.size(), end = content.find('\n', from);
  if (end == std::string::npos) return std::string();  // a line not written whole
  return content.substr(from, end - from);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

const std::string& QKTFileUtil::HostName() {
  // A process made by fork() from a host is another host: it draws a name of its own.
  static pid_t s_process = 0;
  static std::string s_name;
  if (s_process != ::getpid()) {
    s_process = ::getpid();
    s_name = kHostNameLetter + RandomDigits();
  }
  return s_name;
}

bool QKTFileUtil::IsHostName(const std::string& iName) {
  if (iName.size() == 1 + kHostNameDigits && iName[0] == kHostNameLetter)
    return std::all_of(iName.begin() + 1, iName.end(), IsHexDigit);
  // An earlier version's: the process id.
  return !iName.empty() && iName.size() <= 9 && iName.find_first_not_of("0123456789") == std::string::npos;
}

bool QKTFileUtil::IsHostLockFile(const char* iName) {
  const std::string name = iName ? iName : "", stem = std::string(kHostLockStem) + "-", extension = kHostLockExtension;
  return name.size() > stem.size() + extension.size() && name.compare(0, stem.size(), stem) == 0 &&
         name.compare(name.size() - extension.size(), extension.size(), extension) == 0 &&
         IsHostName(name.substr(stem.size(), name.size() - stem.size() - extension.size()));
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
  const std::string exMap = usExMapPath.StdString(), path = HostLockPath(exMap, HostName());
  HeldHostLock& held = Held();
  if (held.fd >= 0 && held.exMap == exMap && StillThere(held.fd, path)) QKT_RETURN_OK;
  if (held.fd >= 0) (void)::close(held.fd);  // another exchange map's, or a file gone: its lock goes
  held.fd = -1;
  held.locked = false;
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
  const int error = rc != 0 ? errno : 0;
  if (rc != 0 && error != ENOLCK && error != EINVAL && error != EOPNOTSUPP && error != ENOSYS) {
    (void)::close(fd);  // nothing locked
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError(
        "Locking the file of this session in the exchange map", path.c_str(),
        error == EAGAIN || error == EACCES ? "another session holds the lock of this session's file"
                                           : std::strerror(error)));
  }
  // A volume that takes no locks: this host logs in all the same; nobody can tell from a lock
  // there whether a host runs, so no host removes another's files (QKTFileUtil::IsEndedHost).
  if (rc != 0)
    QKT_TRACE("QKTFileUtil::HoldHostLock -> the exchange map takes no locks: " + CATUnicodeString(std::strerror(error)));
  // The content comes after the lock: a host that reads it finds the lock already taken.
  const std::string content = LockFileContent();
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
    // A file that names no machine is never taken for an ended host's: this host's files stay
    // after it ends, and nothing else goes wrong.
    QKT_TRACE("QKTFileUtil::HoldHostLock -> the machine of this host was not written: " +
              CATUnicodeString(std::strerror(errno)));
  held.exMap = exMap;
  held.fd = fd;
  held.locked = rc == 0;
  QKT_RETURN_OK;
}

int QKTFileUtil::HostLockDescriptor() { return Held().locked ? Held().fd : -1; }

bool QKTFileUtil::IsEndedHost(const std::string& iExMapPath, const std::string& iHost) {
  if (iHost.empty() || iHost == HostName()) return false;
  // A free lock proves nothing where this host could take none: the volume keeps no locks.
  const HeldHostLock& held = Held();
  if (held.fd < 0 || !held.locked || held.exMap != iExMapPath) return false;
  const std::string path = HostLockPath(iExMapPath, iHost);
  // No file of the user's own: another user's host, or one whose file is gone; its files are
  // left alone.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  struct flock probe;
  std::memset(&probe, 0, sizeof(probe));
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  // Only a host of this machine's running system (the same boot): a volume shared between
  // machines may keep each machine's locks to itself (NFS without its lock service, SMB without
  // byte-range locks), where a free lock says nothing of a host elsewhere. An earlier version's
  // file names no machine, and its host is left alone for that.
  const bool bEnded = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && !BootId().empty() &&
                      BootOfLockFile(fd) == BootId() && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 &&
                      probe.l_type == F_UNLCK;
  (void)::close(fd);  // only looked at
  return bEnded;
}
