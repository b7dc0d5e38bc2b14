/*
 * Wraps POSIX file, path and directory calls in functions that report failure through their return
 * value, with errno left to tell why a system call failed. CATFCopy and CATWriteFileSafely both go
 * through ReplaceSafely, which fills a temporary file beside the target and renames it into place,
 * so a reader of the target finds the old content or the new, not a mixture. Cleanup steps save
 * errno first, because a close or unlink could overwrite the cause. A listing needs
 * CATOpenDirectory, then CATReadDirectory until it reports the end, then CATCloseDirectory, with
 * the open stream carried in the handle between them.
 */
#include "CATLib.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "CATFaultSwitch.h"
#include "CATUnicodeString.h"

namespace {

// Splits a path at its last "/": the folder without that separator ("/" for an entry of the
// root, "" for a plain name) and the last name (the whole path for a plain name).
void SplitAtLastSlash(const std::string& path, std::string* oFolder, std::string* oName) {
  const size_t slash = path.rfind('/');
  // A slash at position 0 is handled apart: substr(0, 0) would give "", which FolderOf turns into
  // "." instead of the root.
  if (oFolder) *oFolder = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
  if (oName) *oName = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part of a path for creating files next to it ("." for a plain name).
std::string FolderOf(const std::string& path) {
  std::string folder;
  SplitAtLastSlash(path, &folder, nullptr);
  return folder.empty() ? std::string(".") : folder;
}

std::string LastNameOf(const std::string& path) {
  std::string name;
  SplitAtLastSlash(path, nullptr, &name);
  return name;
}

// One write may take fewer bytes than asked, so the loop advances by what was taken until nothing
// is left. With size 0 data is not touched, so it may then be null.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing sets no errno, so one is supplied here; looping on instead might
    // never end.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A new, empty temporary file next to iTarget, opened for writing; its path in oTempPath.
// Its name is short whatever the target's ("." and at most 36 more bytes), so that it fits
// beside any legal file name.
int CreateTempNextTo(const std::string& iTarget, std::string& oTempPath) {
  // Shared by all threads, and atomic so that two of them never draw the same number at once; the
  // process id in the name keeps processes apart. It also advances on a retry, which therefore
  // tries a new name.
  static std::atomic<unsigned> counter{0};
  std::string folder = FolderOf(iTarget);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".qkt-write.%ld.%u.tmp", static_cast<long>(::getpid()), counter++);
    oTempPath = (folder == "/" ? "/" : folder + "/") + name;
    // O_EXCL makes the open fail on an existing entry instead of writing into it. The umask still
    // reduces 0666.
    int fd = ::open(oTempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another attempt; a different error would come back for
    // the next name too, so it goes to the caller with its errno.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes a temporary file next to iTarget through iFill, flushes it and renames it over
// iTarget. iMode >= 0 sets the new file's permission bits, else an existing target's are kept.
template <typename Fill>
bool ReplaceSafely(const std::string& iTarget, int iMode, Fill iFill) {
  if (iTarget.empty() || iTarget.back() == '/') {
    errno = EINVAL;
    return false;
  }
  std::string temp;
  int fd = CreateTempNextTo(iTarget, temp);
  if (fd < 0) return false;
  bool ok = iFill(fd);
  if (ok) {
    struct stat st;
    // fchmod is used because it ignores the umask. lstat looks at the target itself: a symbolic
    // link is no regular file, so its mode is not copied, and the rename below replaces the link,
    // not the file it points to.
    if (iMode >= 0)
      ok = ::fchmod(fd, static_cast<mode_t>(iMode)) == 0;
    else if (::lstat(iTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  }
  // The content must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file.
  if (ok) ok = ::fsync(fd) == 0;
  int savedErrno = errno;
  // A close can report a late write error, so it counts as a failure, but it does not displace an
  // earlier cause.
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && ::rename(temp.c_str(), iTarget.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = savedErrno;
    return false;
  }
  // Makes the rename itself durable; the new content is in place whatever this answers.
  int dfd = ::open(FolderOf(iTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

CATLibStatus Status(bool ok) { return ok ? CATLibSuccess : CATLibError; }

}  // namespace

// ---- Files -----------------------------------------------------------------------------------

CATLibStatus CATDeleteFile(const char* iPath) {
  if (!iPath || !*iPath) return CATLibError;
  if (CATFaultTrip(CATFaultDeleteFile)) return CATLibError;
  struct stat st;
  // lstat does not follow a link, so a link to a directory passes the test below and the link
  // itself is deleted.
  if (::lstat(iPath, &st) != 0) return CATLibError;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return CATLibError;
  }
  return Status(::unlink(iPath) == 0);
}

// An existing target file is replaced without a question, and a move to another file system fails,
// as rename does not copy.
CATLibStatus CATRenameFile(const char* iOldPath, const char* iNewPath) {
  if (!iOldPath || !iNewPath || !*iOldPath || !*iNewPath) return CATLibError;
  if (CATFaultTrip(CATFaultRenameFile)) return CATLibError;
  return Status(::rename(iOldPath, iNewPath) == 0);
}

int CATFileAccess(const char* iPath, int iMode) {
  if (!iPath || !*iPath || iMode < 0 || iMode > 7) return -1;
  // Translates the bits 4, 2 and 1 to read, write and execute: 6 becomes R_OK | W_OK. Mode 0 asks
  // only whether the path exists.
  int mode = iMode == 0 ? F_OK : ((iMode & 4) ? R_OK : 0) | ((iMode & 2) ? W_OK : 0) | ((iMode & 1) ? X_OK : 0);
  return ::access(iPath, mode) == 0 ? 0 : -1;
}

// Copies a regular file together with its permission bits. Only iMode 1 may replace an existing
// target; any other value refuses with EEXIST.
HRESULT CATFCopy(const char* iSource, const char* iTarget, int iMode) {
  if (!iSource || !iTarget || !*iSource || !*iTarget) return E_FAIL;
  if (CATFaultTrip(CATFaultCopyFile)) return E_FAIL;
  int in = ::open(iSource, O_RDONLY | O_CLOEXEC);
  if (in < 0) return E_FAIL;
  struct stat st;
  int refused = 0;  // errno of a refused copy
  if (::fstat(in, &st) != 0)
    refused = errno;
  else if (!S_ISREG(st.st_mode))
    refused = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  else if (iMode != 1 && ::access(iTarget, F_OK) == 0)
    refused = EEXIST;
  if (refused != 0) {
    ::close(in);
    errno = refused;
    return E_FAIL;
  }
  bool ok = ReplaceSafely(iTarget, static_cast<int>(st.st_mode & 07777), [in](int out) {
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return true;
      // A false answer makes ReplaceSafely drop the temporary file, so a copy that breaks off
      // midway leaves the old target untouched.
      if (!WriteAll(out, buf, static_cast<size_t>(n))) return false;
    }
  });
  // errno tells why a copy failed; closing the source must not change it.
  const int savedErrno = errno;
  ::close(in);
  errno = savedErrno;
  return ok ? S_OK : E_FAIL;
}

// Follows links, so the size is that of the file pointed to. On failure *oSize keeps its value.
CATLibStatus CATGetFileSize(const char* iPath, CATLONG64* oSize) {
  if (!iPath || !oSize) return CATLibError;
  struct stat st;
  if (::stat(iPath, &st) != 0) return CATLibError;
  *oSize = static_cast<CATLONG64>(st.st_size);
  return CATLibSuccess;
}

CATLibStatus CATGetFileModificationTime(const char* iPath, CATLONG64* oSeconds) {
  if (!iPath || !oSeconds) return CATLibError;
  struct stat st;
  if (::stat(iPath, &st) != 0) return CATLibError;
  *oSeconds = static_cast<CATLONG64>(st.st_mtime);
  return CATLibSuccess;
}

CATLibStatus CATSetFileTimes(const char* iPath, CATLONG64 iSeconds) {
  if (!iPath || !*iPath) return CATLibError;
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(iSeconds);
  times[0].tv_nsec = 0;
  // The access time and the modification time both get the same whole second.
  times[1] = times[0];
  return Status(::utimensat(AT_FDCWD, iPath, times, 0) == 0);
}

CATLibStatus CATSetFileTimesNoFollow(const char* iPath, CATLONG64 iSeconds) {
  if (!iPath || !*iPath) return CATLibError;
  // Opened without following a link at the last name, and without waiting for a writer should
  // it be a pipe; the times are set on what was opened.
  int fd = ::open(iPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return CATLibError;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  // O_NOFOLLOW has already refused a link as the last name; this refuses directories, pipes and
  // devices. Testing the descriptor, not the path, ensures that the object checked is the one
  // changed.
  if (ok && !S_ISREG(st.st_mode)) {
    ok = false;
    errno = EINVAL;
  }
  if (ok) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(iSeconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ok = ::futimens(fd, times) == 0;
  }
  const int savedErrno = errno;
  ::close(fd);
  errno = savedErrno;
  return Status(ok);
}

// Reads a regular file whose last name is not a link; links in the folder part are still followed.
// The content is gathered locally and swapped in at the end, so a failure leaves *oContent as it
// was.
CATLibStatus CATReadFileNoFollow(const char* iPath, std::string* oContent) {
  if (!iPath || !*iPath || !oContent) return CATLibError;
  int fd = ::open(iPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return CATLibError;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    ok = false;
    errno = EINVAL;
  }
  std::string content;
  char buf[1 << 16];
  while (ok) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else if (n == 0) {
      break;
    } else {
      content.append(buf, static_cast<size_t>(n));
    }
  }
  const int savedErrno = errno;
  ::close(fd);
  errno = savedErrno;
  if (!ok) return CATLibError;
  oContent->swap(content);
  return CATLibSuccess;
}

// Replaces the whole content, keeping the permission bits of an existing regular file. Null data
// is accepted only with size 0, which writes an empty file.
CATLibStatus CATWriteFileSafely(const char* iPath, const char* iData, size_t iSize) {
  if (!iPath || (!iData && iSize > 0)) return CATLibError;
  if (CATFaultTrip(CATFaultWriteFile)) return CATLibError;
  return Status(ReplaceSafely(iPath, -1, [iData, iSize](int fd) { return WriteAll(fd, iData, iSize); }));
}

CATLibStatus CATWritePrivateFile(const char* iPath, const char* iData, size_t iSize) {
  if (!iPath || (!iData && iSize > 0)) return CATLibError;
  if (CATFaultTrip(CATFaultWriteFile)) return CATLibError;
  // O_EXCL refuses a path that already exists, so this creates files but never overwrites one.
  const int fd = ::open(iPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return CATLibError;
  // The umask may have taken bits from the 0600 given to open; fchmod sets them exactly, before
  // any data is written.
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, iData, iSize);
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // Reached only after this call created the file, so a file that was there before is not removed.
  if (!ok) {
    (void)::unlink(iPath);  // nothing half written stays
    errno = err;
    return CATLibError;
  }
  return CATLibSuccess;
}

// Unlike CATReadFileNoFollow this follows links and does not insist on a regular file, so reading
// a pipe lasts until its writers close it.
CATLibStatus CATReadWholeFile(const char* iPath, std::string* oContent) {
  if (!iPath || !oContent) return CATLibError;
  const int fd = ::open(iPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CATLibError;
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      errno = err;
      return CATLibError;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  // A read-only descriptor has nothing left to lose at the close.
  (void)::close(fd);
  *oContent = std::move(content);
  return CATLibSuccess;
}

// ---- Paths -----------------------------------------------------------------------------------

char* CATMakePath(const char* iDirectory, const char* iFileName, char* oPath, size_t iPathSize) {
  // Joins with exactly one added "/" where needed: "/a" and "b" give "/a/b". An empty directory
  // gives the name alone, an empty name the directory alone.
  if (!oPath || iPathSize == 0) return nullptr;
  if (!iDirectory || !iFileName) {
    oPath[0] = '\0';
    return nullptr;
  }
  std::string path = iDirectory;
  if (*iFileName) {
    if (!path.empty() && path.back() != '/') path += '/';
    path += iFileName;
  }
  // The terminating zero needs a byte as well: "/a/b" has 4 characters and needs a size of 5. A
  // path that does not fit gives "" and null, not a shortened path.
  if (path.size() >= iPathSize) {
    oPath[0] = '\0';
    return nullptr;
  }
  std::memcpy(oPath, path.c_str(), path.size() + 1);
  return oPath;
}

CATLibStatus CATSplitPath(const char* iPath, char* oDirectory, size_t iDirectorySize, char* oFileName,
                          size_t iFileNameSize) {
  // Also runs when one of the buffers is null, hence its own checks; on failure both results are
  // emptied, so no half answer remains.
  auto clear = [&]() {
    if (oDirectory && iDirectorySize) oDirectory[0] = '\0';
    if (oFileName && iFileNameSize) oFileName[0] = '\0';
    return CATLibError;
  };
  if (!iPath || !oDirectory || !oFileName) return clear();
  std::string dir, name;
  SplitAtLastSlash(iPath, &dir, &name);
  if (dir.size() >= iDirectorySize || name.size() >= iFileNameSize) return clear();
  std::memcpy(oDirectory, dir.c_str(), dir.size() + 1);
  std::memcpy(oFileName, name.c_str(), name.size() + 1);
  return CATLibSuccess;
}

// Resolves links and relative parts. A path that does not exist is still answered when its folder
// does: with /tmp a real folder, "/tmp/new/" gives "/tmp/new". Null otherwise.
std::unique_ptr<CATUnicodeString> CATGetRealPath(const char* iPath) {
  if (!iPath || !*iPath) return nullptr;
  if (char* real = ::realpath(iPath, nullptr)) {
    auto r = std::make_unique<CATUnicodeString>(real);
    std::free(real);
    return r;
  }
  // Not there yet: resolve its folder and keep the last name.
  std::string path = iPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string name = LastNameOf(path);
  // "." and ".." cannot name a new entry, and appending them would leave the result unresolved.
  if (name.empty() || name == "." || name == "..") return nullptr;
  char* folder = ::realpath(FolderOf(path).c_str(), nullptr);
  if (!folder) return nullptr;
  std::string joined = folder;
  std::free(folder);
  struct stat st;
  // The folder part may resolve to a plain file, under which no entry can exist.
  if (::stat(joined.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  if (joined.back() != '/') joined += '/';
  joined += name;
  return std::make_unique<CATUnicodeString>(joined);
}

// Finds anything but a directory under the given folder; oPath may be null when only the existence
// matters.
CATLibStatus CATFindPath(const char* iFileName, const char* iDirectory, CATUnicodeString* oPath) {
  if (!iFileName || !*iFileName || !iDirectory) return CATLibError;
  std::string path = iDirectory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += iFileName;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return CATLibError;
  if (oPath) *oPath = CATUnicodeString(path);
  return CATLibSuccess;
}

int CATGetOperatingSystem() {
#ifdef _WIN32
  return 1;
#else
  return 2;
#endif
}

// ---- Directories -----------------------------------------------------------------------------

CATLibStatus CATCreateDirectory(const char* iPath) {
  if (!iPath || !*iPath) return CATLibError;
  return Status(::mkdir(iPath, 0777) == 0);
}

CATLibStatus CATDeleteDirectory(const char* iPath) {
  if (!iPath || !*iPath) return CATLibError;
  return Status(::rmdir(iPath) == 0);
}

CATLibStatus CATOpenDirectory(const char* iPath, CATDirectory* oDirectory) {
  if (!oDirectory) return CATLibError;
  // Cleared before any other check, so after a failed open the read and close functions refuse the
  // handle.
  oDirectory->handle = nullptr;
  if (!iPath || !*iPath) return CATLibError;
  DIR* d = ::opendir(iPath);
  if (!d) return CATLibError;
  oDirectory->handle = d;
  return CATLibSuccess;
}

// Delivers one entry per call. The end is a success with *oEndOfDirectory at 1 and *oEntry
// unchanged, so callers must test the flag before using the entry.
CATLibStatus CATReadDirectory(CATDirectory* iDirectory, CATDirectoryEntry* oEntry, int* oEndOfDirectory) {
  if (!iDirectory || !iDirectory->handle || !oEntry || !oEndOfDirectory) return CATLibError;
  DIR* d = static_cast<DIR*>(iDirectory->handle);
  for (;;) {
    // readdir answers null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    dirent* e = ::readdir(d);
    if (!e) {
      if (errno != 0) return CATLibError;
      *oEndOfDirectory = 1;
      return CATLibSuccess;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    size_t len = std::strlen(e->d_name);
    // A name too long for the entry is an error, not cut short. The stream has already moved past
    // it, so another call continues with the next entry.
    if (len >= sizeof oEntry->name) return CATLibError;
    std::memcpy(oEntry->name, e->d_name, len + 1);
    *oEndOfDirectory = 0;
    return CATLibSuccess;
  }
}

CATLibStatus CATCloseDirectory(CATDirectory* iDirectory) {
  if (!iDirectory || !iDirectory->handle) return CATLibError;
  int rc = ::closedir(static_cast<DIR*>(iDirectory->handle));
  // Cleared even when closedir fails, so that a second close is refused instead of reaching a
  // released stream.
  iDirectory->handle = nullptr;
  return Status(rc == 0);
}
