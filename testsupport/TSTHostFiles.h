// The files by which host processes on one exchange map show one another that they run, as a test
// makes and looks at them: a host's lock file "QKTHost-<host>.lock" (the host's name "h" and 16
// hexadecimal digits; an earlier version's, its process id), whose content names the host's
// machine and the boot of its running system, and whose open file description lock the host
// holds while it runs.
#ifndef TSTHostFiles_h
#define TSTHostFiles_h

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// The boot id of the running system ("" where the system tells none).
inline std::string TSTBootId() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string boot;
  std::getline(in, boot);
  return boot;
}

// The content of a host's lock file that names the machine's boot iBoot.
inline std::string TSTHostLockContent(const std::string& iBoot) {
  return "QKTHost\nmachine tst\nboot " + iBoot + "\nprocess 4242\n";
}

// Whether nobody holds the lock of the file at the path (a missing file holds none).
inline bool TSTLockIsFree(const std::string& iPath) {
  const int fd = ::open(iPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  struct flock probe;
  std::memset(&probe, 0, sizeof(probe));
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool bFree = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
  (void)::close(fd);  // only looked at
  return bFree;
}

// Waits until the lock of the file at the path is free (a host's programs that held it ended);
// false when it is still held after iSeconds.
inline bool TSTWaitUntilLockFree(const std::string& iPath, int iSeconds = 120) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(iSeconds);
  while (!TSTLockIsFree(iPath)) {
    if (std::chrono::steady_clock::now() >= limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A host of the user in the exchange map as its lock file shows it: the machine's boot it names
// (this machine's unless told), and its lock held by this test's process (a host that runs) or
// free (one that ended). An earlier version's host (a name of digits) has an empty lock file.
class TSTShownHost {
 public:
  TSTShownHost(const std::string& iExMap, const std::string& iName, bool ibHeld, const std::string& iBoot = TSTBootId(),
               bool ibLockFile = true)
      : m_name(iName) {
    if (!ibLockFile) return;
    const std::string path = iExMap + "/QKTHost-" + iName + ".lock";
    const bool bEarlier = iName.find_first_not_of("0123456789") == std::string::npos;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << (bEarlier ? std::string() : TSTHostLockContent(iBoot));
    out.close();
    m_ok = static_cast<bool>(out);
    if (!ibHeld) return;
    m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole;
    std::memset(&whole, 0, sizeof(whole));
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    m_ok = m_ok && m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &whole) == 0;
  }
  ~TSTShownHost() {
    if (m_fd >= 0) (void)::close(m_fd);  // the lock goes with it
  }
  TSTShownHost(const TSTShownHost&) = delete;
  TSTShownHost& operator=(const TSTShownHost&) = delete;
  bool Ok() const { return m_ok; }
  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
  int m_fd = -1;
  bool m_ok = true;
};

#endif
