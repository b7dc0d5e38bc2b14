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

#include "CATLib.h"
#include "QKTBaseConstants.h"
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

bool EndsWithSeparator(const CATUnicodeString& usPath) {
  const std::string& s = usPath.StdString();
  return !s.empty() && (s.back() == '/' || s.back() == '\\');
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

// The real absolute path (a file that does not exist yet in an existing folder included).
HRESULT RealPath(const CATUnicodeString& usPath, CATUnicodeString* pusRealPath) {
  std::unique_ptr<CATUnicodeString> pRealPath = CATGetRealPath(usPath.ConvertToChar());
  if (!pRealPath) return E_FAIL;
  *pusRealPath = *pRealPath;
  return S_OK;
}

// The real absolute path of an existing entry, following every link to its end; E_FAIL for a
// link that leads nowhere.
HRESULT RealPathOfExistingEntry(const CATUnicodeString& usPath, CATUnicodeString* pusRealPath) {
  char* pResolved = ::realpath(usPath.ConvertToChar(), NULL);
  if (pResolved == NULL) return E_FAIL;
  *pusRealPath = CATUnicodeString(pResolved);
  std::free(pResolved);
  return S_OK;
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

// The whole content of a file; E_FAIL when it cannot be opened or read.
HRESULT ReadWholeFile(const CATUnicodeString& usPath, std::string* pContent) {
  std::FILE* pFile = std::fopen(usPath.ConvertToChar(), "rb");
  if (pFile == NULL) return E_FAIL;
  std::string content;
  char buffer[65536];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) content.append(buffer, count);
  const bool bReadError = std::ferror(pFile) != 0;
  const bool bCloseError = std::fclose(pFile) != 0;
  if (bReadError || bCloseError) return E_FAIL;
  *pContent = std::move(content);
  return S_OK;
}

// Moves a file over another in one step; across file systems by a safe copy that keeps the
// modification time (the exchange map tells changed files by it) and the removal of the
// source. The system error code on failure.
HRESULT MoveReplacing(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetPath, int* pErrorCode) {
  if (CATRenameFile(usSourcePath.ConvertToChar(), usTargetPath.ConvertToChar()) == CATLibSuccess) return S_OK;
  *pErrorCode = errno;
  if (errno != EXDEV) return E_FAIL;
  CATLONG64 modificationTime = 0;
  if (CATGetFileModificationTime(usSourcePath.ConvertToChar(), &modificationTime) != CATLibSuccess ||
      FAILED(CATFCopy(usSourcePath.ConvertToChar(), usTargetPath.ConvertToChar(), 1)) ||
      CATSetFileTimes(usTargetPath.ConvertToChar(), modificationTime) != CATLibSuccess) {
    *pErrorCode = errno;
    return E_FAIL;
  }
  if (CATDeleteFile(usSourcePath.ConvertToChar()) != CATLibSuccess) {
    *pErrorCode = errno;
    return E_FAIL;
  }
  return S_OK;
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
  if (position < 0) return E_FAIL;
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
  if (position < 0) return E_FAIL;
  *pusFileNameWithoutExtension = usFileName.SubString(0, position);
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetFileNameFromPathString(const CATUnicodeString& usPath, CATUnicodeString* pusFileName) {
  QKTDebugUtil debug("QKTFileUtil::GetFileNameFromPathString", 0);
  QKT_ASSERT(pusFileName != NULL);
  const int position = LastSeparatorPosition(usPath);
  if (position < 0) {
    *pusFileName = usPath;
  } else {
    *pusFileName = usPath.SubString(position + 1, usPath.GetLengthInChar() - position - 1);
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetDirPathFromPathString(const CATUnicodeString& usPath, CATUnicodeString* pusDirPath) {
  QKTDebugUtil debug("QKTFileUtil::GetDirPathFromPathString", 0);
  QKT_ASSERT(pusDirPath != NULL);
  const int position = LastSeparatorPosition(usPath);
  *pusDirPath = position < 0 ? CATUnicodeString() : usPath.SubString(0, position);
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::MakePath(const CATUnicodeString& usDirPath, const CATUnicodeString& usFileName,
                              CATUnicodeString* pusFilePath) {
  QKTDebugUtil debug("QKTFileUtil::MakePath", 0);
  QKT_ASSERT(pusFilePath != NULL);
  std::vector<char> buffer(usDirPath.GetLengthInByte() + usFileName.GetLengthInByte() + 10);
  if (CATMakePath(usDirPath.ConvertToChar(), usFileName.ConvertToChar(), buffer.data(), buffer.size()) == NULL)
    return E_FAIL;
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
    const bool bInside = SUCCEEDED(RealPath(usDirPath, &usRealDir)) &&
                         SUCCEEDED(RealPathOfExistingEntry(usFilePath, &usRealFile)) &&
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
  if (pbEqual == NULL) return E_FAIL;
  *pbEqual = 0;
  CATUnicodeString usDir1 = usDirPath1;
  CATUnicodeString usDir2 = usDirPath2;
  if (!EndsWithSeparator(usDir1)) usDir1 += usSEPARATOR;
  if (!EndsWithSeparator(usDir2)) usDir2 += usSEPARATOR;
  const int comparison = CompareTexts(usDir1, usDir2);
  *pbEqual = (comparison == 2 || ((CATGetOperatingSystem() == 1) && comparison == 1)) ? 1 : 0;
  return S_OK;
}

HRESULT QKTFileUtil::CompareFullPath(const CATUnicodeString& usPath1, const CATUnicodeString& usPath2,
                                     unsigned char* pbEqual) {
  QKTDebugUtil debug("QKTFileUtil::CompareFullPath", 0);
  if (pbEqual == NULL) return E_FAIL;
  *pbEqual = 0;
  const int comparison = CompareTexts(usPath1, usPath2);
  if (comparison == 2) {
    *pbEqual = 1;
  } else if ((CATGetOperatingSystem() == 1) && comparison == 1) {
    // A difference of case counts only inside the directory part.
    CATUnicodeString usFileName1;
    CATUnicodeString usFileName2;
    GetFileNameFromPathString(usPath1, &usFileName1);
    GetFileNameFromPathString(usPath2, &usFileName2);
    *pbEqual = usFileName1 == usFileName2 ? 1 : 0;
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::FileExists(const CATUnicodeString& usFilePath, unsigned char* pbFileExists) {
  QKTDebugUtil debug("QKTFileUtil::FileExists", 0);
  if (pbFileExists == NULL) {
    QKT_TRACE("(pbFileExists == NULL)");
    return E_FAIL;
  }
  *pbFileExists = 0;
  CATUnicodeString usRealPath;
  if (FAILED(RealPath(usFilePath, &usRealPath))) {
    QKT_TRACE("(pusFilePath == NULL)");
    return E_FAIL;
  }
  const int position = LastSeparatorPosition(usRealPath);
  if (position < 0) return S_OK;
  const CATUnicodeString usFileName = usRealPath.SubString(position + 1, usRealPath.GetLengthInChar() - position - 1);
  const CATUnicodeString usDirPath = usRealPath.SubString(0, position + 1);
  *pbFileExists = CATFindPath(usFileName.ConvertToChar(), usDirPath.ConvertToChar(), NULL) == CATLibSuccess ? 1 : 0;
  return S_OK;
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
  *pusSchemaFileDirPath = usPathToSchemaFile.SubString(0, Position);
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
    QKT_TRACE("QKTFileUtil::WriteStringToFile FAILED --> pFile == NULL");
    return E_FAIL;
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::ReadStringFromFile(const CATUnicodeString& usFilePath, CATUnicodeString* pusString) {
  QKTDebugUtil debug("QKTFileUtil::ReadStringFromFile", 0);
  QKT_ASSERT(pusString != NULL);
  std::string content;
  if (FAILED(ReadWholeFile(usFilePath, &content))) {
    QKT_TRACE(CATUnicodeString("QKTFileUtil::ReadStringFromFile (") + usFilePath + " FAILED --> pFile == NULL");
    return E_FAIL;
  }
  // The text ends at the first zero byte.
  *pusString = CATUnicodeString(content.c_str());
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::CopyFile(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetPath) {
  QKTDebugUtil debug("QKTFileUtil::CopyFile", 0);
  CATUnicodeString usRealSourcePath;
  if (FAILED(RealPath(usSourcePath, &usRealSourcePath))) {
    QKT_TRACE(CATUnicodeString("QKT: file ") + usSourcePath + " does not exist");
    return E_FAIL;
  }
  unsigned char bSame = 0;
  CompareFullPath(usRealSourcePath, usTargetPath, &bSame);
  CATUnicodeString usRealTargetPath;
  if (!bSame && SUCCEEDED(RealPath(usTargetPath, &usRealTargetPath)))
    CompareFullPath(usRealSourcePath, usRealTargetPath, &bSame);
  if (bSame) return S_OK;

  unsigned char bExists = 0;
  if (FAILED(FileExists(usRealSourcePath, &bExists)) || !bExists) {
    QKT_TRACE(CATUnicodeString("QKT: file ") + usRealSourcePath + " does not exist");
    return E_FAIL;
  }
  if (FAILED(CATFCopy(usRealSourcePath.ConvertToChar(), usTargetPath.ConvertToChar(), 1))) {
    QKT_TRACE(CATUnicodeString("QKTFileUtil::CopyFile -> could not copy ") + usRealSourcePath + " to " +
              usTargetPath);
    return E_FAIL;
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::MoveFile(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetPath) {
  QKTDebugUtil debug("QKTFileUtil::MoveFile", 0);
  unsigned char bSame = 0;
  CompareFullPath(usSourcePath, usTargetPath, &bSame);
  if (bSame) return S_OK;
  int errorCode = 0;
  if (FAILED(MoveReplacing(usSourcePath, usTargetPath, &errorCode))) {
    CATUnicodeString usErrorCode;
    usErrorCode.BuildFromNum(errorCode);
    QKT_TRACE(CATUnicodeString("DVZ: could not rename file from ") + usSourcePath + " to " + usTargetPath +
              " Error Code: " + usErrorCode);
    return E_FAIL;
  }
  return S_OK;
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
    return E_FAIL;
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
    *pModificationTime = 0;
    return E_FAIL;
  }
  *pModificationTime = modificationTime;
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetLastModificationFromFile(const CATUnicodeString& usExternalLocation,
                                                 CATUnicodeString* pusLastModDate) {
  QKTDebugUtil debug("QKTFileUtil::GetLastModificationFromFile", 0);
  QKT_ASSERT(pusLastModDate != NULL);
  CATLONG64 modificationTime = 0;
  HRESULT hr = GetModTimestampFromFile(usExternalLocation, &modificationTime);
  if (FAILED(hr)) {
    CATError* pError = CATError::CATGetLastError(hr);
    if (pError == NULL) {
      pError = new CATInternalError(QKT_HRESULT_FAILED_ERR, QKT_DEBUG_ERRORS_CATALOG);
      CATUnicodeString usCall("GetModTimestampFromFile");
      CATUnicodeString usLine;
      usLine.BuildFromNum(__LINE__);
      CATUnicodeString usFile(__FILE__);
      pError->SetNLSParameters(3, &usCall, &usLine, &usFile);
    }
    QKT_RETURN_ERROR(pError);
  }
  CATUnicodeString usLastModDate;
  if (usLastModDate.BuildFromNum(static_cast<long long>(modificationTime), "%lld") <= 0 || usLastModDate.IsNull()) {
    *pusLastModDate = CATUnicodeString();
    return E_FAIL;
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
    QKT_TRACE(CATUnicodeString("QKTFileUtil::SetTimestampOnFile failed to set DateTime: ") + std::strerror(errno));
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}
