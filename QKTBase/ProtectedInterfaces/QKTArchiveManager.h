// The archive manager: the records of the archive structure files read in this process, one
// per structure-file path (exact text), and the questions asked about them. Its folder, where
// the non-CATIA files marked "InExtraDir" "1" live, is the exchange map found on first use.
//
// The time-stamp manager: the stamp of an archive file (modification time to the nanosecond
// and size), recorded by full path when the file was unpacked or saved, so that the change
// tests can tell whether the file changed on disk since.
//
// Lookups never fail: a path without record gives empty texts, unchanged lists and false.
#ifndef QKTArchiveManager_h
#define QKTArchiveManager_h

#include <memory>
#include <string>
#include <unordered_map>

#include "CATDataType.h"
#include "CATUnicodeString.h"

class CATListValCATUnicodeString;
class QKTArchive;

class QKTArchiveManager {
 public:
  static QKTArchiveManager& Get();
  virtual ~QKTArchiveManager();

  // Reads the structure file into a new record that replaces the one of that path; false (the
  // earlier record kept) when the file is missing or cannot be parsed. The DTD is never loaded
  // and no entity is expanded.
  unsigned char Read(const CATUnicodeString& iusPath);
  // Writes "DVZArchive.dtd" safely to the path; false when it cannot be written.
  unsigned char WriteDTD(const CATUnicodeString& iusDtdPath);
  void RemoveArchive(const CATUnicodeString& iusPath);

  CATUnicodeString GetRootAttribute(const CATUnicodeString& iusPath, const CATUnicodeString& iusName) const;
  void GetPartAttributes(const CATUnicodeString& iusPath, const CATUnicodeString& iusName,
                         CATListValCATUnicodeString& oValues) const;
  void GetNonCatiaAttributes(const CATUnicodeString& iusPath, const CATUnicodeString& iusName,
                             CATListValCATUnicodeString& oValues) const;
  CATUnicodeString GetParentPartNumber(const CATUnicodeString& iusPath) const;
  void GetFileNamesAndCgrFileNames(const CATUnicodeString& iusPath, CATListValCATUnicodeString& oNames,
                                   CATListValCATUnicodeString& oCgrNames) const;
  void GetNonCatiaFilesInExtraDir(const CATUnicodeString& iusPath, CATListValCATUnicodeString& oNames) const;
  void GetNonCatiaFilesInXmap(const CATUnicodeString& iusPath, CATListValCATUnicodeString& oNames) const;
  unsigned char IsNonCatiaInExtraDir(const CATUnicodeString& iusPath, const CATUnicodeString& iusFileName) const;
  void RemoveNonCatiaFile(const CATUnicodeString& iusPath, const CATUnicodeString& iusFileName);
  unsigned char GetNonCatiaChanged(const CATUnicodeString& iusPath) const;
  HRESULT SetTimeStampForNonCatiaFiles(const CATUnicodeString& iusPath) const;
  // The manager's folder: the exchange map when it was first asked for; empty (and asked again
  // next time) while the exchange map is unknown.
  CATUnicodeString GetExtraDir();
  // The record of the path, or null.
  const QKTArchive* Find(const CATUnicodeString& iusPath) const;

  // Forgets every record and the folder (process reset, logout).
  void Reset();

 private:
  QKTArchiveManager() = default;
  QKTArchiveManager(const QKTArchiveManager&) = delete;
  QKTArchiveManager& operator=(const QKTArchiveManager&) = delete;

  CATUnicodeString m_ExtraDir;
  std::unordered_map<std::string, std::unique_ptr<QKTArchive>> m_Archives;
};

class QKTTimeStampManager {
 public:
  static QKTTimeStampManager& Get();
  virtual ~QKTTimeStampManager() = default;

  // The stamp recorded for the path; empty when none.
  CATUnicodeString GetTimeStamp(const CATUnicodeString& iusPath) const;
  // Records the file's current stamp; nothing changes when it cannot be read.
  void Update(const CATUnicodeString& iusPath);
  // Drops the stamp of the path: the file counts as changed until it is stamped again.
  void Forget(const CATUnicodeString& iusPath) { m_Stamps.erase(iusPath.StdString()); }
  void Reset() { m_Stamps.clear(); }

  // The file's stamp now: "<seconds>.<nanoseconds>:<size>" of its modification time; E_FAIL
  // (without error object) when the file cannot be queried.
  static HRESULT ReadStamp(const CATUnicodeString& iusPath, CATUnicodeString* pusStamp);

 private:
  QKTTimeStampManager() = default;
  std::unordered_map<std::string, CATUnicodeString> m_Stamps;
};

#endif
