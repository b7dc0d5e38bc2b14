// Status of the host's system library calls, and its file and directory functions.
//
// Paths are 8-bit texts in UTF-8 (CATUnicodeString::ConvertToChar gives them); the separator
// is "/". Every function tolerates null arguments and answers them with its failure value.
// A CATLibStatus is CATLibSuccess (0) or CATLibError; errno tells the cause of an error.
#ifndef CATLib_h
#define CATLib_h

#include <cstddef>
#include <memory>
#include <string>

#include "CATDataType.h"

enum CATLibStatus { CATLibSuccess = 0, CATLibError = 1 };

class CATUnicodeString;

// Longest directory entry name that CATReadDirectory hands out, its terminating zero included.
const size_t CATMaxFileNameSize = 256;

// ---- Files -----------------------------------------------------------------------------------

// Removes a file (or a symbolic link; never a directory). CATLibError when it does not exist
// or cannot be removed.
CATLibStatus CATDeleteFile(const char* iPath);

// Renames a file or directory. An existing file of the new name is replaced in one step; both
// names must lie on the same file system.
CATLibStatus CATRenameFile(const char* iOldPath, const char* iNewPath);

// Access test: 0 when the file or directory exists and allows the access asked, -1 otherwise.
// iMode is 0 for existence, or the sum of 4 (read), 2 (write) and 1 (execute / search), so 6
// asks for reading and writing.
int CATFileAccess(const char* iPath, int iMode);

// Copies the regular file iSource to iTarget. iMode 1 replaces an existing target, 0 leaves it
// and fails. The copy is written safely (see CATWriteFileSafely): a target is replaced only
// once the whole copy is on disk, and keeps its place untouched when the copy fails. The copy
// takes over the source's permission bits. S_OK or E_FAIL (errno tells why).
HRESULT CATFCopy(const char* iSource, const char* iTarget, int iMode);

// Size in bytes of a file.
CATLibStatus CATGetFileSize(const char* iPath, CATLONG64* oSize);
// Last modification time of a file or directory, in seconds since 1970-01-01 00:00:00 UTC.
CATLibStatus CATGetFileModificationTime(const char* iPath, CATLONG64* oSeconds);
// Sets the access and modification times of a file to iSeconds since 1970-01-01 00:00:00 UTC.
CATLibStatus CATSetFileTimes(const char* iPath, CATLONG64 iSeconds);

// For names in folders that others may write to: a symbolic link at the last name of iPath is
// not followed (the call fails with errno ELOOP), and only a regular file is accepted (EINVAL
// otherwise). The file is opened first and then worked on through what was opened, so a link
// planted after a check of the name changes nothing. Reading the file needs read permission.
//
// Sets the access and modification times, as CATSetFileTimes.
CATLibStatus CATSetFileTimesNoFollow(const char* iPath, CATLONG64 iSeconds);
// The whole content of the file into *oContent (left unchanged on failure).
CATLibStatus CATReadFileNoFollow(const char* iPath, std::string* oContent);

// Replaces the content of iPath by iSize bytes of iData, safely: the bytes go to a new
// temporary file in the same folder, which is flushed to disk and then renamed over the
// target. Every write and the close are checked; on any failure the temporary file is removed
// and the target keeps its former content (or stays absent). The temporary name is short, so
// any legal target name (up to 255 bytes) can be written. A replaced file keeps its
// permission bits; a new one gets the defaults of the process (umask). A symbolic link at
// iPath is replaced by the file.
CATLibStatus CATWriteFileSafely(const char* iPath, const char* iData, size_t iSize);

// Writes iSize bytes of iData into a new file iPath that only the user may read: the file is
// created with mode 0600 (whatever the umask; an existing file or link at iPath makes the call
// fail with EEXIST), so no other user ever sees its content. Every write and the close are
// checked; on any failure the file is removed and errno tells why. For secrets handed to
// another program.
CATLibStatus CATWritePrivateFile(const char* iPath, const char* iData, size_t iSize);

// The whole content of a file, in its bytes. CATLibError (errno set, *oContent unchanged)
// when it cannot be opened or read.
CATLibStatus CATReadWholeFile(const char* iPath, std::string* oContent);

// ---- Paths -----------------------------------------------------------------------------------

// Joins a directory and a file name with "/" into oPath (of iPathSize bytes): no separator is
// added when the directory is empty or already ends with one; an empty file name gives the
// directory. Returns oPath, or null (oPath emptied when it has room) when the result does not
// fit or an argument is null.
char* CATMakePath(const char* iDirectory, const char* iFileName, char* oPath, size_t iPathSize);

// Splits a path at its last "/" into the directory (without that separator; "/" for a file of
// the root) and the file name (the whole path when it has no separator). CATLibError, with
// both outputs emptied when they have room, when a part does not fit or an argument is null.
CATLibStatus CATSplitPath(const char* iPath, char* oDirectory, size_t iDirectorySize, char* oFileName,
                          size_t iFileNameSize);

// The absolute path of iPath with every symbolic link, "." and ".." resolved. A path that does
// not exist yet is answered when its folder exists: the resolved folder joined with the last
// name of the path (which must not be "." or ".."). Null when neither resolves.
std::unique_ptr<CATUnicodeString> CATGetRealPath(const char* iPath);

// Looks for the file iFileName in the directory iDirectory. When an entry of that name exists
// and is not a directory: CATLibSuccess and, when oPath is given, the joined path in *oPath.
// Otherwise CATLibError and *oPath is left unchanged.
CATLibStatus CATFindPath(const char* iFileName, const char* iDirectory, CATUnicodeString* oPath);

// The operating system of the process: 1 on Windows, 2 on Linux and other Unix systems.
int CATGetOperatingSystem();

// ---- Directories -----------------------------------------------------------------------------

// Creates one directory (its parent must exist) with the default permissions of the process.
// CATLibError when it already exists or cannot be created.
CATLibStatus CATCreateDirectory(const char* iPath);
// Removes an empty directory.
CATLibStatus CATDeleteDirectory(const char* iPath);

// An open directory: filled by CATOpenDirectory, read with CATReadDirectory, released by
// CATCloseDirectory (which every successful open needs).
struct CATDirectory {
  void* handle = nullptr;
};
struct CATDirectoryEntry {
  char name[CATMaxFileNameSize];
};

// Opens a directory for reading its entries; CATLibError when it is not an existing,
// readable directory.
CATLibStatus CATOpenDirectory(const char* iPath, CATDirectory* oDirectory);
// Reads the next entry name into oEntry->name and sets *oEndOfDirectory to 0. At the end,
// *oEndOfDirectory is 1 and oEntry is left unchanged. "." and ".." are never reported; the
// order is that of the file system. CATLibError when the directory is not open or reading fails.
CATLibStatus CATReadDirectory(CATDirectory* iDirectory, CATDirectoryEntry* oEntry, int* oEndOfDirectory);
// Releases an open directory; CATLibError when it is not open.
CATLibStatus CATCloseDirectory(CATDirectory* iDirectory);

#endif
