// The files of one upload through the client file transceiver: five parallel lists (PDM key,
// file identification, exchange-map path, create-new-version, new-version), one line of
// "FilesToTransfer.txt" per file.
//
// A file goes into the lists only when every value can travel in that file: no "|", CR, LF or
// NUL in any value, and a path that names a file directly in the exchange map. A file that
// fails is kept out and becomes a failed-upload line (its name and the reason), reported with
// the upload's results.
//
// The dirty design tables of an update are collected by (file name, PDM object) pair: a pair
// met again is sent once; a file name claimed by two PDM objects is not sent at all and becomes
// a failed-upload line.
#ifndef QKTUploadTransferList_h
#define QKTUploadTransferList_h

#include <string>
#include <unordered_map>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class QKTUploadTransferList {
 public:
  explicit QKTUploadTransferList(const CATUnicodeString& iusExMapPath);
  // Room for that many files, so that a large upload grows its lists once.
  void Reserve(int iFileCount);

  // Appends one file, or records its failed-upload line under iusFileName: S_OK when appended,
  // S_FALSE when kept out.
  HRESULT Append(const CATUnicodeString& iusPdmKey, const CATUnicodeString& iusInfo,
                 const CATUnicodeString& iusExMapFilePath, const CATUnicodeString& iusCreateNewVersion,
                 const CATUnicodeString& iusNewVersion, const CATUnicodeString& iusFileName);
  // Records a failed-upload line for a file that is not sent.
  void AddFailed(const CATUnicodeString& iusFileName, const CATUnicodeString& iusReason);

  int Size() const { return m_PdmKeys.Size(); }
  const CATListValCATUnicodeString& PdmKeys() const { return m_PdmKeys; }
  const CATListValCATUnicodeString& FileNames() const { return m_FileNames; }
  const CATListValCATUnicodeString& ExMapFilePaths() const { return m_ExMapFilePaths; }
  const CATListValCATUnicodeString& CreateNewVersions() const { return m_CreateNewVersions; }
  const CATListValCATUnicodeString& NewVersions() const { return m_NewVersions; }
  const CATListValCATUnicodeString& FailedFileNames() const { return m_FailedFileNames; }
  const CATListValCATUnicodeString& FailureTexts() const { return m_FailureTexts; }

  // Whether a value can travel in a line of the list file.
  static bool IsTransferableValue(const CATUnicodeString& iusValue);
  // Whether a path names a file directly in the exchange map.
  bool IsInExMap(const CATUnicodeString& iusPath) const;

 private:
  std::string m_ExMapDir;  // with a separator at its end
  CATListValCATUnicodeString m_PdmKeys, m_FileNames, m_ExMapFilePaths, m_CreateNewVersions, m_NewVersions;
  CATListValCATUnicodeString m_FailedFileNames, m_FailureTexts;
};

class QKTUploadDesignTables {
 public:
  // One dirty design table of an entry.
  void Add(const CATUnicodeString& iusFileName, const CATUnicodeString& iusPdmObjectName);
  // The pairs to send, in the order their file names were first met; file names claimed by two
  // PDM objects are left out.
  void GetPairs(CATListValCATUnicodeString* pFileNames, CATListValCATUnicodeString* pPdmObjectNames) const;
  // The file names claimed by two PDM objects, with the first two objects, in first-met order.
  struct Conflict {
    CATUnicodeString m_usFileName, m_usFirstObject, m_usSecondObject;
  };
  const std::vector<Conflict> GetConflicts() const;
  // Whether one PDM object was given two file names: the upload cannot tell which file is the
  // object's, and the task ends before anything is sent.
  bool HasObjectWithTwoFileNames() const { return m_bObjectWithTwoFileNames; }

 private:
  struct Entry {
    CATUnicodeString m_usFileName, m_usPdmObjectName, m_usOtherObject;
    bool m_bConflict = false;
  };
  std::vector<Entry> m_Entries;
  std::unordered_map<std::string, size_t> m_ByFileName;
  std::unordered_map<std::string, std::string> m_FileNameByObject;  // the first file name of each object
  bool m_bObjectWithTwoFileNames = false;
};

#endif
