// File names, paths and file operations of the add-in (see QKTFileUtil.h).
#include "QKTFileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <openssl/evp.h>

#include "CATLib.h"
#include "QKTBaseConstants.h"
#include "QKTDocIdentity.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTTimeUtil.h"

namespace {

// Position of the last path separator, "/" or "\" (PDM data may carry Windows paths), or -1.
int LastSeparatorPosition(const CATUnicodeString& usPath) {
  const int posSlash = usPath.SearchSubString("/", -1, CATUnicodeString::CATSearchModeBackward);
  const int posBackslash = usPath.SearchSubString("\\", -1, CATUnicodeString::CATSearchModeBackward);
  return posSlash > posBackslash ? posSlash : posBackslash;
}

// Splits a path at its last separator into the text before it (without the separator) and the
// text after it; false, with the whole path as the name and an empty folder, when it has none.
bool SplitAtLastSeparator(const CATUnicodeString& usPath, CATUnicodeString* pusDirPath, CATUnicodeString* pusName) {
  const int position = LastSeparatorPosition(usPath);
  if (position < 0) {
    if (pusDirPath) *pusDirPath = CATUnicodeString();
    if (pusName) *pusName = usPath;
    return false;
  }
  if (pusDirPath) *pusDirPath = usPath.SubString(0, position);
  if (pusName) *pusName = usPath.SubString(position + 1, usPath.GetLengthInChar() - position - 1);
  return true;
}

// The error of a failed file operation, with the system's reason (an errno value).
CATError* FileError(const char* iOperation, const CATUnicodeString& usPath, int iErrno) {
  return QKTMessageUtil::FileOperationError(iOperation, usPath, CATUnicodeString(std::strerror(iErrno)));
}

// Three-way comparison of the host string: 0 different, 1 equal but for case, 2 identical.
int CompareTexts(const CATUnicodeString& usText1, const CATUnicodeString& usText2) {
  if (usText1 == usText2) return 2;
  CATUnicodeString usUpper1 = usText1;
  CATUnicodeString usUpper2 = usText2;
  usUpper1.ToUpper();
  usUpper2.ToUpper();
  return usUpper1 == usUpper2 ? 1 : 0;
}

// The name as it can be shown to a user: control characters become "\xNN" (C0 and DEL) or
// "\u00NN" (C1).
CATUnicodeString DisplayableName(const CATUnicodeString& usName) {
  const std::string& name = usName.StdString();
  std::string shown;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    char buffer[8];
    if (c < 0x20 || c == 0x7F) {
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      shown += buffer;
    } else if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
      std::snprintf(buffer, sizeof buffer, "\\u00%02X", static_cast<unsigned char>(name[i + 1]));
      shown += buffer;
      ++i;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return CATUnicodeString(shown);
}

// Whether the UTF-8 text holds a control character: C0 (below 0x20), DEL or C1 (U+0080 to
// U+009F, encoded as 0xC2 0x80..0x9F).
bool HasControlCharacter(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < s.size()) {
      const unsigned char next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// The real absolute path (a file that does not exist yet in an existing folder included);
// false, errno set, when the path cannot be resolved.
bool RealPath(const CATUnicodeString& usPath, CATUnicodeString* pusRealPath) {
  std::unique_ptr<CATUnicodeString> pRealPath = CATGetRealPath(usPath.ConvertToChar());
  if (!pRealPath) return false;
  *pusRealPath = *pRealPath;
  return true;
}

// The real absolute path of an existing entry, following every link to its end; false for a
// link that leads nowhere.
bool RealPathOfExistingEntry(const CATUnicodeString& usPath, CATUnicodeString* pusRealPath) {
  char* pResolved = ::realpath(usPath.ConvertToChar(), NULL);
  if (pResolved == NULL) return false;
  *pusRealPath = CATUnicodeString(pResolved);
  std::free(pResolved);
  return true;
}

// Whether a directory entry of that path exists (a dangling link included).
bool EntryExists(const CATUnicodeString& usPath) {
  struct stat status;
  return ::lstat(usPath.ConvertToChar(), &status) == 0;
}

// Whether the resolved path lies below the resolved directory.
bool IsInside(const CATUnicodeString& usRealDirPath, const CATUnicodeString& usRealPath) {
  std::string dir = usRealDirPath.StdString();
  if (dir.empty() || dir.back() != '/') dir += '/';
  const std::string& path = usRealPath.StdString();
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0;
}

// Moves a file over another in one step; across file systems by a safe copy that keeps the
// modification time (the exchange map tells changed files by it) and the removal of the
// source. False with the system error code on failure.
bool MoveReplacing(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetPath, int* pErrorCode) {
  if (CATRenameFile(usSourcePath.ConvertToChar(), usTargetPath.ConvertToChar()) == CATLibSuccess) return true;
  *pErrorCode = errno;
  if (errno != EXDEV) return false;
  CATLONG64 modificationTime = 0;
  if (CATGetFileModificationTime(usSourcePath.ConvertToChar(), &modificationTime) != CATLibSuccess ||
      FAILED(CATFCopy(usSourcePath.ConvertToChar(), usTargetPath.ConvertToChar(), 1)) ||
      CATSetFileTimes(usTargetPath.ConvertToChar(), modificationTime) != CATLibSuccess) {
    *pErrorCode = errno;
    return false;
  }
  if (CATDeleteFile(usSourcePath.ConvertToChar()) != CATLibSuccess) {
    *pErrorCode = errno;
    return false;
  }
  return true;
}

// Reads one field of a PDM timestamp in the manner of "%d": leading blanks, reading stops at
// the first non-digit; no number gives 0.
int ReadTimestampField(const CATUnicodeString& usText, int iFirst, int iLength) {
  const CATUnicodeString usField = usText.SubString(iFirst, iLength);
  int value = 0;
  if (std::sscanf(usField.ConvertToChar(), "%d", &value) != 1) value = 0;
  return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Names and paths
// ---------------------------------------------------------------------------------------------

HRESULT QKTFileUtil::GetFileExtensionFromFileName(const CATUnicodeString& usFileName, CATUnicodeString* pusExtension) {
  QKTDebugUtil debug("QKTFileUtil::GetFileExtensionFromFileName", 0);
  const int position = usFileName.SearchSubString(".", -1, CATUnicodeString::CATSearchModeBackward);
  // No "." is a failure without error: callers take it for "no extension".
  if (position < 0) QKT_RETURN_FAIL;
  *pusExtension = usFileName.SubString(position + 1, usFileName.GetLengthInChar() - position - 1);
  QKT_RETURN_OK;
}

unsigned char QKTFileUtil::FileHasExtension(const CATUnicodeString& usFileName, const CATUnicodeString& usExtension) {
  QKTDebugUtil debug("QKTFileUtil::FileHasExtension", 0);
  CATUnicodeString usFileExtension;
  if (FAILED(GetFileExtensionFromFileName(usFileName, &usFileExtension))) return 0;
  return usFileExtension == usExtension ? 1 : 0;
}

HRESULT QKTFileUtil::GetFileNameWithoutExtension(const CATUnicodeString& usFileName,
                                                 CATUnicodeString* pusFileNameWithoutExtension) {
  QKTDebugUtil debug("QKTFileUtil::GetFileNameWithoutExtension", 0);
  QKT_ASSERT(pusFileNameWithoutExtension != NULL);
  const int position = usFileName.SearchSubString(".", -1, CATUnicodeString::CATSearchModeBackward);
  if (position < 0) QKT_RETURN_FAIL;
  *pusFileNameWithoutExtension = usFileName.SubString(0, position);
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetFileNameFromPathString(const CATUnicodeString& usPath, CATUnicodeString* pusFileName) {
  QKTDebugUtil debug("QKTFileUtil::GetFileNameFromPathString", 0);
  QKT_ASSERT(pusFileName != NULL);
  SplitAtLastSeparator(usPath, NULL, pusFileName);
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetDirPathFromPathString(const CATUnicodeString& usPath, CATUnicodeString* pusDirPath) {
  QKTDebugUtil debug("QKTFileUtil::GetDirPathFromPathString", 0);
  QKT_ASSERT(pusDirPath != NULL);
  SplitAtLastSeparator(usPath, pusDirPath, NULL);
  QKT_RETURN_OK;
}

unsigned char QKTFileUtil::EndsWithSeparator(const CATUnicodeString& usPath) {
  const std::string& s = usPath.StdString();
  return !s.empty() && (s.back() == '/' || s.back() == '\\') ? 1 : 0;
}

HRESULT QKTFileUtil::MakePath(const CATUnicodeString& usDirPath, const CATUnicodeString& usFileName,
                              CATUnicodeString* pusFilePath) {
  QKTDebugUtil debug("QKTFileUtil::MakePath", 0);
  QKT_ASSERT(pusFilePath != NULL);
  std::vector<char> buffer(usDirPath.GetLengthInByte() + usFileName.GetLengthInByte() + 10);
  const HRESULT hr =
      CATMakePath(usDirPath.ConvertToChar(), usFileName.ConvertToChar(), buffer.data(), buffer.size()) ? S_OK : E_FAIL;
  QKT_CHECK_HR(hr, "CATMakePath");
  *pusFilePath = CATUnicodeString(buffer.data());
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Names from outside the client
// ---------------------------------------------------------------------------------------------

HRESULT QKTFileUtil::CheckExternalFileName(const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTFileUtil::CheckExternalFileName", 0);
  const std::string& name = usFileName.StdString();
  const bool bSafe = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
                     name.find('\\') == std::string::npos && !HasControlCharacter(name);
  if (bSafe) QKT_RETURN_OK;
  QKT_TRACE(CATUnicodeString("QKTFileUtil::CheckExternalFileName -> refused file name [") +
            DisplayableName(usFileName) + "]");
  QKT_RETURN_ERROR(QKTMessageUtil::UnsafeFileNameError(DisplayableName(usFileName)));
}

HRESULT QKTFileUtil::JoinExternalFileName(const CATUnicodeString& usDirPath, const CATUnicodeString& usFileName,
                                          CATUnicodeString* pusFilePath) {
  QKTDebugUtil debug("QKTFileUtil::JoinExternalFileName", 0);
  QKT_ASSERT(pusFilePath != NULL);
  QKT_ASSERT(usDirPath != "");
  HRESULT hr = CheckExternalFileName(usFileName);
  if (FAILED(hr)) return hr;

  CATUnicodeString usFilePath;
  hr = MakePath(usDirPath, usFileName, &usFilePath);
  QKT_CHECK_HR(hr, "QKTFileUtil::MakePath");

  // A plain name cannot leave the folder by its text; an existing entry of that name may
  // still be a link that leads elsewhere (or nowhere), which is refused.
  if (EntryExists(usFilePath)) {
    CATUnicodeString usRealDir;
    CATUnicodeString usRealFile;
    const bool bInside = RealPath(usDirPath, &usRealDir) && RealPathOfExistingEntry(usFilePath, &usRealFile) &&
                         IsInside(usRealDir, usRealFile);
    if (!bInside) {
      QKT_TRACE(CATUnicodeString("QKTFileUtil::JoinExternalFileName -> [") + usFilePath +
                "] leads outside of [" + usDirPath + "]");
      QKT_RETURN_ERROR(QKTMessageUtil::UnsafeFileNameError(DisplayableName(usFileName)));
    }
  }
  *pusFilePath = usFilePath;
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::CreateExMapFilePath(const CATUnicodeString& usPathOrFileName, CATUnicodeString* pusExMapFilePath) {
  QKTDebugUtil debug("QKTFileUtil::CreateExMapFilePath", 0);
  QKT_ASSERT(pusExMapFilePath != NULL);
  CATUnicodeString usFileName;
  HRESULT hr = GetFileNameFromPathString(usPathOrFileName, &usFileName);
  QKT_CHECK_HR(hr, "QKTFileUtil::GetFileNameFromPathString");
  CATUnicodeString usExMapPath;
  hr = QKTSchemaUtil::GetExMapPath(&usExMapPath);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::GetExMapPath");
  CATUnicodeString usExMapFilePath;
  hr = JoinExternalFileName(usExMapPath, usFileName, &usExMapFilePath);
  QKT_CHECK_HR(hr, "QKTFileUtil::JoinExternalFileName");
  *pusExMapFilePath = usExMapFilePath;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Comparison and existence
// ---------------------------------------------------------------------------------------------

HRESULT QKTFileUtil::CompareDirPath(const CATUnicodeString& usDirPath1, const CATUnicodeString& usDirPath2,
                                    unsigned char* pbEqual) {
  QKTDebugUtil debug("QKTFileUtil::CompareDirPath", 0);
  if (pbEqual == NULL) QKT_RETURN_FAIL;
  *pbEqual = 0;
  CATUnicodeString usDir1 = usDirPath1;
  CATUnicodeString usDir2 = usDirPath2;
  if (!EndsWithSeparator(usDir1)) usDir1 += usSEPARATOR;
  if (!EndsWithSeparator(usDir2)) usDir2 += usSEPARATOR;
  const int comparison = CompareTexts(usDir1, usDir2);
  *pbEqual = (comparison == 2 || ((CATGetOperatingSystem() == 1) && comparison == 1)) ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::CompareFullPath(const CATUnicodeString& usPath1, const CATUnicodeString& usPath2,
                                     unsigned char* pbEqual) {
  QKTDebugUtil debug("QKTFileUtil::CompareFullPath", 0);
  if (pbEqual == NULL) QKT_RETURN_FAIL;
  *pbEqual = 0;
  const int comparison = CompareTexts(usPath1, usPath2);
  if (comparison == 2) {
    *pbEqual = 1;
  } else if ((CATGetOperatingSystem() == 1) && comparison == 1) {
    // A difference of case counts only inside the directory part.
    CATUnicodeString usFileName1;
    CATUnicodeString usFileName2;
    SplitAtLastSeparator(usPath1, NULL, &usFileName1);
    SplitAtLastSeparator(usPath2, NULL, &usFileName2);
    *pbEqual = usFileName1 == usFileName2 ? 1 : 0;
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::FileExists(const CATUnicodeString& usFilePath, unsigned char* pbFileExists) {
  QKTDebugUtil debug("QKTFileUtil::FileExists", 0);
  if (pbFileExists == NULL) {
    QKT_TRACE("(pbFileExists == NULL)");
    QKT_RETURN_FAIL;
  }
  *pbFileExists = 0;
  CATUnicodeString usRealPath;
  if (!RealPath(usFilePath, &usRealPath)) {
    const int error = errno;
    QKT_TRACE("(pusFilePath == NULL)");
    QKT_RETURN_ERROR(FileError("Resolving the path", usFilePath, error));
  }
  CATUnicodeString usDirPath;
  CATUnicodeString usFileName;
  if (!SplitAtLastSeparator(usRealPath, &usDirPath, &usFileName)) QKT_RETURN_OK;
  usDirPath += usSEPARATOR;
  *pbFileExists = CATFindPath(usFileName.ConvertToChar(), usDirPath.ConvertToChar(), NULL) == CATLibSuccess ? 1 : 0;
  QKT_RETURN_OK;
}

unsigned char QKTFileUtil::DirectoryExists(const CATUnicodeString& usDirPath) {
  struct stat info;
  return !usDirPath.IsNull() && ::stat(usDirPath.ConvertToChar(), &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// File kinds
// ---------------------------------------------------------------------------------------------

HRESULT QKTFileUtil::IsReadOnlyFile(const CATUnicodeString& usFileName, unsigned char* pbIsReadOnlyFile) {
  QKTDebugUtil debug("QKTFileUtil::IsReadOnlyFile", 0);
  QKT_ASSERT(pbIsReadOnlyFile != NULL);
  CATUnicodeString usExtension;
  HRESULT hr = GetFileExtensionFromFileName(usFileName, &usExtension);
  if (FAILED(hr)) {
    QKT_TRACE(CATUnicodeString("QKTFileUtil::IsReadOnlyFile -> <") + usFileName + "> !");
    QKT_CHECK_HR(hr, "QKTFileUtil::GetFileExtensionFromFileName");
  }
  *pbIsReadOnlyFile = (usExtension == "cgr" || usExtension == "model") ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetCatGeomDocFileNameFromCgrFileName(const CATUnicodeString& usCgrFileName,
                                                          CATUnicodeString* pusCatGeomDocFileName) {
  QKTDebugUtil debug("QKTFileUtil::GetCatGeomDocFileNameFromCgrFileName", 0);
  QKT_ASSERT(pusCatGeomDocFileName != NULL);
  static const char* const kSuffixes[] = {".CATPart", ".model"};
  for (const char* suffix : kSuffixes) {
    const CATUnicodeString usSuffix(suffix);
    const int position = usCgrFileName.SearchSubString(usSuffix, -1, CATUnicodeString::CATSearchModeBackward);
    if (position >= 0) {
      *pusCatGeomDocFileName = usCgrFileName.SubString(0, position + usSuffix.GetLengthInChar());
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_FAIL;
}

// ---------------------------------------------------------------------------------------------
// Schema file folder and command-line limit
// ---------------------------------------------------------------------------------------------

HRESULT QKTFileUtil::GetSchemaFileDirPath(CATUnicodeString* pusSchemaFileDirPath) {
  QKTDebugUtil debug("QKTFileUtil::GetSchemaFileDirPath", 0);
  QKT_ASSERT(pusSchemaFileDirPath != NULL);
  CATUnicodeString usPathToSchemaFile;
  HRESULT hr = QKTEnvVarUtil::GetEnvVarValue("QKT_SCHEMA_FILE", &usPathToSchemaFile);
  QKT_CHECK_HR(hr, "QKTEnvVarUtil::GetEnvVarValue");
  QKT_ASSERT(usPathToSchemaFile != "");
  const int Position = LastSeparatorPosition(usPathToSchemaFile);
  QKT_ASSERT(Position != -1);
  SplitAtLastSeparator(usPathToSchemaFile, pusSchemaFileDirPath, NULL);
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::CreateSchemaFileDirFilePath(const CATUnicodeString& usFileName,
                                                 CATUnicodeString* pusSchemaFileDirFilePath) {
  QKTDebugUtil debug("QKTFileUtil::CreateSchemaFileDirFilePath", 0);
  QKT_ASSERT(pusSchemaFileDirFilePath != NULL);
  CATUnicodeString usSchemaFileDirPath;
  HRESULT hr = GetSchemaFileDirPath(&usSchemaFileDirPath);
  QKT_CHECK_HR(hr, "GetSchemaFileDirPath");
  // The file name comes from the schema: it must stay inside the schema file's folder.
  hr = JoinExternalFileName(usSchemaFileDirPath, usFileName, pusSchemaFileDirFilePath);
  QKT_CHECK_HR(hr, "QKTFileUtil::JoinExternalFileName");
  QKT_RETURN_OK;
}

int QKTFileUtil::GetSysCallLimit() {
  QKTDebugUtil debug("DVZAfx::GetSysCallLimit", 0);
  const int limit = 8092;
  CATUnicodeString usLimit;
  usLimit.BuildFromNum(limit);
  QKT_TRACE(CATUnicodeString("Maximum Command Line : ") + usLimit + " Byte");
  return limit;
}

// ---------------------------------------------------------------------------------------------
// Text files, copy and move
// ---------------------------------------------------------------------------------------------

HRESULT QKTFileUtil::WriteStringToFile(const CATUnicodeString& usString, const CATUnicodeString& usFilePath) {
  QKTDebugUtil debug("QKTFileUtil::WriteStringToFile", 0);
  const std::string content = usString.StdString() + "\n\n";
  if (CATWriteFileSafely(usFilePath.ConvertToChar(), content.data(), content.size()) != CATLibSuccess) {
    const int error = errno;
    QKT_TRACE("QKTFileUtil::WriteStringToFile FAILED --> pFile == NULL");
    QKT_RETURN_ERROR(FileError("Writing the file", usFilePath, error));
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::ReadStringFromFile(const CATUnicodeString& usFilePath, CATUnicodeString* pusString) {
  QKTDebugUtil debug("QKTFileUtil::ReadStringFromFile", 0);
  QKT_ASSERT(pusString != NULL);
  std::string content;
  if (CATReadWholeFile(usFilePath.ConvertToChar(), &content) != CATLibSuccess) {
    const int error = errno;
    QKT_TRACE(CATUnicodeString("QKTFileUtil::ReadStringFromFile (") + usFilePath + " FAILED --> pFile == NULL");
    QKT_RETURN_ERROR(FileError("Reading the file", usFilePath, error));
  }
  // The text ends at the first zero byte.
  *pusString = CATUnicodeString(content.c_str());
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::CopyFile(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetPath) {
  QKTDebugUtil debug("QKTFileUtil::CopyFile", 0);
  const CATUnicodeString usCopying = CATUnicodeString("Copying to \"") + usTargetPath + "\" the file";
  CATUnicodeString usRealSourcePath;
  if (!RealPath(usSourcePath, &usRealSourcePath)) {
    const int error = errno;
    QKT_TRACE(CATUnicodeString("QKT: file ") + usSourcePath + " does not exist");
    QKT_RETURN_ERROR(FileError(usCopying.ConvertToChar(), usSourcePath, error));
  }
  // CompareFullPath fails only without its out-parameter, which is given: its results are
  // not looked at.
  unsigned char bSame = 0;
  (void)CompareFullPath(usRealSourcePath, usTargetPath, &bSame);
  CATUnicodeString usRealTargetPath;
  if (!bSame && RealPath(usTargetPath, &usRealTargetPath))
    (void)CompareFullPath(usRealSourcePath, usRealTargetPath, &bSame);
  if (bSame) QKT_RETURN_OK;

  unsigned char bExists = 0;
  HRESULT hr = FileExists(usRealSourcePath, &bExists);
  QKT_CHECK_HR(hr, "QKTFileUtil::FileExists");
  if (!bExists) {
    QKT_TRACE(CATUnicodeString("QKT: file ") + usRealSourcePath + " does not exist");
    QKT_RETURN_ERROR(FileError(usCopying.ConvertToChar(), usRealSourcePath, ENOENT));
  }
  if (FAILED(CATFCopy(usRealSourcePath.ConvertToChar(), usTargetPath.ConvertToChar(), 1))) {
    const int error = errno;
    QKT_TRACE(CATUnicodeString("QKTFileUtil::CopyFile -> could not copy ") + usRealSourcePath + " to " +
              usTargetPath);
    QKT_RETURN_ERROR(FileError(usCopying.ConvertToChar(), usRealSourcePath, error));
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::MoveFile(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetPath) {
  QKTDebugUtil debug("QKTFileUtil::MoveFile", 0);
  // CompareFullPath fails only without its out-parameter, which is given.
  unsigned char bSame = 0;
  (void)CompareFullPath(usSourcePath, usTargetPath, &bSame);
  if (bSame) QKT_RETURN_OK;
  int errorCode = 0;
  if (!MoveReplacing(usSourcePath, usTargetPath, &errorCode)) {
    CATUnicodeString usErrorCode;
    usErrorCode.BuildFromNum(errorCode);
    QKT_TRACE(CATUnicodeString("DVZ: could not rename file from ") + usSourcePath + " to " + usTargetPath +
              " Error Code: " + usErrorCode);
    const CATUnicodeString usMoving = CATUnicodeString("Moving to \"") + usTargetPath + "\" the file";
    QKT_RETURN_ERROR(FileError(usMoving.ConvertToChar(), usSourcePath, errorCode));
  }
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// File times
// ---------------------------------------------------------------------------------------------

HRESULT QKTFileUtil::ConvertTimestampPdmToClient(const CATUnicodeString& usPdmTimeStamp, CATLONG64* pClientTimeStamp,
                                                 CATUnicodeString* pusClientTimeStamp) {
  QKTDebugUtil debug("QKTFileUtil::ConvertTimestampPdmToClient", 0);
  QKT_ASSERT(usPdmTimeStamp != "");
  const int length = usPdmTimeStamp.GetLengthInChar();
  if (length != 19 && length != 23) {
    QKT_TRACE("QKTFileUtil::SetTimestampOnFile -> illegal DateTime format !");
    // A text of the wrong length is not a time: a failure without error, the caller reports it.
    QKT_RETURN_FAIL;
  }
  struct tm timeStruct;
  std::memset(&timeStruct, 0, sizeof timeStruct);
  const int year = ReadTimestampField(usPdmTimeStamp, 0, 4);
  const int month = ReadTimestampField(usPdmTimeStamp, 5, 2);
  const int day = ReadTimestampField(usPdmTimeStamp, 8, 2);
  const int hour = ReadTimestampField(usPdmTimeStamp, 11, 2);
  const int minute = ReadTimestampField(usPdmTimeStamp, 14, 2);
  const int second = ReadTimestampField(usPdmTimeStamp, 17, 2);
  if (QKTDebugUtil::GetDebugStatus()) {
    char fields[96];
    std::snprintf(fields, sizeof fields, "%d/%d/%d/%d/%d/%d", year, month, day, hour, minute, second);
    QKTDebugUtil::OutputString(CATUnicodeString("QKTFileUtil::ConvertTimestampPdmToClient -> [") + usPdmTimeStamp +
                               "] <- [" + fields + "]");
  }
  timeStruct.tm_year = year - 1900;
  timeStruct.tm_mon = month - 1;
  timeStruct.tm_mday = day;
  timeStruct.tm_hour = hour;
  timeStruct.tm_min = minute;
  timeStruct.tm_sec = second;
  timeStruct.tm_isdst = 0;
  const CATLONG64 clientTime = QKTTimeUtil::mkgmtime(&timeStruct);
  if (pClientTimeStamp != NULL) *pClientTimeStamp = clientTime;
  if (pusClientTimeStamp != NULL) {
    const int formatted = pusClientTimeStamp->BuildFromNum(static_cast<long long>(clientTime), "%lld");
    if (formatted <= 0 || pusClientTimeStamp->IsNull()) {
      CATUnicodeString usFormatted;
      usFormatted.BuildFromNum(formatted);
      QKT_TRACE(CATUnicodeString("QKTFileUtil::ConvertTimestampPdmToClient -> pusClientTimeStamp->BuildFromNum: ") +
                usFormatted + " !");
      QKT_RETURN_FAIL;
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetModTimestampFromFile(const CATUnicodeString& usExternalLocation, CATLONG64* pModificationTime) {
  QKTDebugUtil debug("QKTFileUtil::GetModTimestampFromFile", 0);
  QKT_ASSERT(usExternalLocation != "");
  QKT_ASSERT(pModificationTime != NULL);
  CATLONG64 modificationTime = 0;
  if (CATGetFileModificationTime(usExternalLocation.ConvertToChar(), &modificationTime) != CATLibSuccess) {
    const int error = errno;
    *pModificationTime = 0;
    QKT_RETURN_ERROR(FileError("Reading the modification time of the file", usExternalLocation, error));
  }
  *pModificationTime = modificationTime;
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetRecordStampOfFile(const CATUnicodeString& usPath, CATUnicodeString* pusStamp) {
  QKTDebugUtil debug("QKTFileUtil::GetRecordStampOfFile", 0);
  QKT_ASSERT(usPath != "");
  QKT_ASSERT(pusStamp != NULL);
  *pusStamp = CATUnicodeString();
  struct stat st;
  if (::stat(usPath.ConvertToChar(), &st) != 0) {
    const int error = errno;
    QKT_RETURN_ERROR(FileError("Reading the modification time of the file", usPath, error));
  }
  char nanoseconds[16];
  std::snprintf(nanoseconds, sizeof nanoseconds, "%09ld", static_cast<long>(st.st_mtim.tv_nsec));
  *pusStamp = CATUnicodeString(std::to_string(static_cast<long long>(st.st_mtim.tv_sec)) + "." + nanoseconds);
  QKT_RETURN_OK;
}

bool QKTFileUtil::SameRecordStamp(const CATUnicodeString& iusFileStamp, const CATUnicodeString& iusRecorded) {
  const std::string file = iusFileStamp.StdString(), recorded = iusRecorded.StdString();
  if (file == recorded) return true;
  // A record of an earlier version: whole seconds.
  return !recorded.empty() && recorded.find('.') == std::string::npos && file.substr(0, file.find('.')) == recorded;
}

namespace {

struct EvpMdCtxFree {
  void operator()(EVP_MD_CTX* pCtx) const { EVP_MD_CTX_free(pCtx); }
};

// The SHA-256 digest of the open file's bytes in hexadecimal digits; false (errno set) when
// they cannot be read.
bool Sha256Hex(int ifd, std::string* oHex) {
  std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree> pCtx(EVP_MD_CTX_new());
  if (!pCtx || EVP_DigestInit_ex(pCtx.get(), EVP_sha256(), NULL) != 1) {
    errno = ENOMEM;
    return false;
  }
  std::vector<char> buffer(65536);
  for (;;) {
    const ssize_t count = ::read(ifd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    if (EVP_DigestUpdate(pCtx.get(), buffer.data(), static_cast<size_t>(count)) != 1) {
      errno = EIO;
      return false;
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(pCtx.get(), digest, &length) != 1) {
    errno = EIO;
    return false;
  }
  static const char kHex[] = "0123456789abcdef";
  oHex->clear();
  for (unsigned int i = 0; i < length; ++i) {
    oHex->push_back(kHex[digest[i] >> 4]);
    oHex->push_back(kHex[digest[i] & 15]);
  }
  return true;
}

std::string StampTimeText(const struct stat& iStat) {
  char nanoseconds[16];
  std::snprintf(nanoseconds, sizeof nanoseconds, "%09ld", static_cast<long>(iStat.st_mtim.tv_nsec));
  return std::to_string(static_cast<long long>(iStat.st_mtim.tv_sec)) + "." + nanoseconds;
}

// The three fields of a bytes stamp ("TIME SIZE DIGEST"); false for another text.
bool SplitBytesStamp(const std::string& iBytes, std::string* oTime, std::string* oSize, std::string* oDigest) {
  const size_t first = iBytes.find(' ');
  const size_t second = first == std::string::npos ? std::string::npos : iBytes.find(' ', first + 1);
  if (second == std::string::npos) return false;
  *oTime = iBytes.substr(0, first);
  *oSize = iBytes.substr(first + 1, second - first - 1);
  *oDigest = iBytes.substr(second + 1);
  return !oTime->empty() && !oSize->empty() && oDigest->size() == 64;
}

}  // namespace

HRESULT QKTFileUtil::GetDigestOfFile(const CATUnicodeString& usPath, CATUnicodeString* pusDigest) {
  QKTDebugUtil debug("QKTFileUtil::GetDigestOfFile", 0);
  QKT_ASSERT(pusDigest != NULL);
  *pusDigest = CATUnicodeString();
  const int fd = ::open(usPath.ConvertToChar(), O_RDONLY | O_CLOEXEC);
  std::string hex;
  if (fd < 0 || !Sha256Hex(fd, &hex)) {
    const int error = errno;
    if (fd >= 0) (void)::close(fd);  // read only: nothing to lose
    QKT_RETURN_ERROR(FileError("Reading the file", usPath, error));
  }
  (void)::close(fd);  // read only: nothing to lose
  *pusDigest = CATUnicodeString(hex);
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetBytesStampOfFile(const CATUnicodeString& usPath, CATUnicodeString* pusTime,
                                         CATUnicodeString* pusBytes) {
  QKTDebugUtil debug("QKTFileUtil::GetBytesStampOfFile", 0);
  QKT_ASSERT(pusTime != NULL);
  QKT_ASSERT(pusBytes != NULL);
  *pusTime = CATUnicodeString();
  *pusBytes = CATUnicodeString();
  const int fd = ::open(usPath.ConvertToChar(), O_RDONLY | O_CLOEXEC);
  struct stat before, after;
  std::string hex;
  if (fd < 0 || ::fstat(fd, &before) != 0 || !Sha256Hex(fd, &hex) || ::fstat(fd, &after) != 0) {
    const int error = errno;
    if (fd >= 0) (void)::close(fd);  // read only: nothing to lose
    QKT_RETURN_ERROR(FileError("Reading the file", usPath, error));
  }
  (void)::close(fd);  // read only: nothing to lose
  // The name may lead to another file by now (a save renames its new file over the old one):
  // the stamp is of the file the name leads to.
  struct stat named;
  if (before.st_size != after.st_size || before.st_mtim.tv_sec != after.st_mtim.tv_sec ||
      before.st_mtim.tv_nsec != after.st_mtim.tv_nsec || ::stat(usPath.ConvertToChar(), &named) != 0 ||
      named.st_ino != after.st_ino || named.st_dev != after.st_dev) {
    QKT_TRACE("QKTFileUtil::GetBytesStampOfFile -> [" + usPath + "] was written while it was read");
    QKT_RETURN_FAIL;
  }
  const std::string time = StampTimeText(after);
  *pusTime = CATUnicodeString(time);
  *pusBytes = CATUnicodeString(time + " " + std::to_string(static_cast<unsigned long long>(after.st_size)) + " " + hex);
  QKT_RETURN_OK;
}

bool QKTFileUtil::FileIsAsRecorded(const CATUnicodeString& usPath, const CATUnicodeString& iusRecordedTime,
                                   const CATUnicodeString& iusRecordedBytes) {
  struct stat st;
  if (::stat(usPath.ConvertToChar(), &st) != 0) return false;
  const std::string recordedTime = iusRecordedTime.StdString();
  if (!SameRecordStamp(CATUnicodeString(StampTimeText(st)), iusRecordedTime)) return false;
  std::string time, size, digest;
  // A bytes stamp of another time is of a file an earlier version wrote the time of alone.
  if (!SplitBytesStamp(iusRecordedBytes.StdString(), &time, &size, &digest) || time != recordedTime) return true;
  // Another size is another file on every volume: a program may give a file it changed its
  // earlier time back, to the nanosecond. The size comes with the time, so it costs nothing.
  if (size != std::to_string(static_cast<unsigned long long>(st.st_size))) return false;
  // On a volume of fine times equal time and size tell; where times are coarse the bytes decide.
  if (!QKTDocIdentity::ExMapKeepsCoarseTimes()) return true;
  CATUnicodeString usDigest;
  if (FAILED(GetDigestOfFile(usPath, &usDigest))) {
    CATError::CATCleanLastError();  // unreadable: not the file recorded
    return false;
  }
  return usDigest.StdString() == digest;
}

bool QKTFileUtil::FileIsStampedBytes(const CATUnicodeString& usPath, const CATUnicodeString& iusBytes) {
  CATUnicodeString usTime, usBytes;
  if (iusBytes == "" || FAILED(GetBytesStampOfFile(usPath, &usTime, &usBytes))) {
    CATError::CATCleanLastError();  // not read: not those bytes
    return false;
  }
  return usBytes == iusBytes;
}

HRESULT QKTFileUtil::GetLastModificationFromFile(const CATUnicodeString& usExternalLocation,
                                                 CATUnicodeString* pusLastModDate) {
  QKTDebugUtil debug("QKTFileUtil::GetLastModificationFromFile", 0);
  QKT_ASSERT(pusLastModDate != NULL);
  CATLONG64 modificationTime = 0;
  HRESULT hr = GetModTimestampFromFile(usExternalLocation, &modificationTime);
  // The callee's failure always carries its error (the file's and the system's reason), which
  // is passed on as it is, without a failure line of this level.
  if (FAILED(hr)) return hr;
  CATUnicodeString usLastModDate;
  if (usLastModDate.BuildFromNum(static_cast<long long>(modificationTime), "%lld") <= 0 || usLastModDate.IsNull()) {
    *pusLastModDate = CATUnicodeString();
    QKT_RETURN_FAIL;
  }
  *pusLastModDate = usLastModDate;
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::SetTimestampOnFile(const CATUnicodeString& usFileName, const CATUnicodeString& usPdmTimeStamp) {
  QKTDebugUtil debug("QKTFileUtil::SetTimestampOnFile", 0);
  QKT_TRACE(CATUnicodeString("QKTFileUtil::SetTimestampOnFile -> [") + usFileName + "], [" + usPdmTimeStamp + "]");
  CATLONG64 clientTime = 0;
  HRESULT hr = ConvertTimestampPdmToClient(usPdmTimeStamp, &clientTime, NULL);
  QKT_CHECK_HR(hr, "ConvertTimestampPdmToClient");
  CATUnicodeString usExMapFilePath;
  hr = CreateExMapFilePath(usFileName, &usExMapFilePath);
  QKT_CHECK_HR(hr, "CreateExMapFilePath");
  // The exchange map is shared with other programs: a link planted at the name is not
  // followed, so only the exchange-map file itself is ever stamped.
  if (CATSetFileTimesNoFollow(usExMapFilePath.ConvertToChar(), clientTime) != CATLibSuccess) {
    const int error = errno;
    QKT_TRACE("QKTFileUtil::SetTimestampOnFile failed to set DateTime");
    QKT_RETURN_ERROR(FileError("Setting the times of the file", usExMapFilePath, error));
  }
  QKT_RETURN_OK;
}
