// The record of one archive structure file, as the reader builds it: the root, the parts, the
// tables and the non-CATIA files, each with its attribute lists, in file order. Every record
// owns the records below it.
#ifndef QKTArchive_h
#define QKTArchive_h

#include <memory>
#include <vector>

#include "CATDataType.h"
#include "CATUnicodeString.h"

class QKTArchiveAttribute {
 public:
  QKTArchiveAttribute(const CATUnicodeString& iName, const CATUnicodeString& iValue) : m_Name(iName), m_Value(iValue) {}
  virtual ~QKTArchiveAttribute() = default;
  void Dump() const;
  CATUnicodeString m_Name;
  CATUnicodeString m_Value;
};

typedef std::vector<std::unique_ptr<QKTArchiveAttribute>> QKTArchiveAttributeList;

// The value of the first attribute of that name; empty when there is none.
CATUnicodeString QKTArchiveAttributeValue(const QKTArchiveAttributeList& iList, const CATUnicodeString& iName);

class QKTArchiveFeature {
 public:
  virtual ~QKTArchiveFeature() = default;
  void Dump() const;
  QKTArchiveAttributeList m_Attributes;
};

class QKTArchivePartData {
 public:
  virtual ~QKTArchivePartData() = default;
  void Dump() const;
  QKTArchiveAttributeList m_Attributes;
  QKTArchiveAttributeList m_ModelInfos;
  std::vector<std::unique_ptr<QKTArchiveFeature>> m_Features;
};

class QKTArchiveNonCatiaData {
 public:
  virtual ~QKTArchiveNonCatiaData() = default;
  void Dump() const;
  QKTArchiveAttributeList m_Attributes;
};

class QKTArchiveTableData {
 public:
  virtual ~QKTArchiveTableData() = default;
  QKTArchiveAttributeList m_Attributes;
};

class QKTArchiveChild {
 public:
  virtual ~QKTArchiveChild() = default;
  void Dump() const;
  CATUnicodeString m_ChildId;
  CATUnicodeString m_InstanceName;
  CATUnicodeString m_Matrix;
};

class QKTArchiveChildren {
 public:
  virtual ~QKTArchiveChildren() = default;
  void Dump() const;
  std::vector<std::unique_ptr<QKTArchiveChild>> m_Children;
};

class QKTArchiveRoot {
 public:
  virtual ~QKTArchiveRoot() = default;
  void Dump() const;
  CATUnicodeString m_ParentPartnumber;
  CATUnicodeString m_InAssembly;
  std::unique_ptr<QKTArchivePartData> m_PartData;
  std::unique_ptr<QKTArchiveChildren> m_Children;
};

class QKTArchivePart {
 public:
  virtual ~QKTArchivePart() = default;
  void Dump() const;
  CATUnicodeString m_Id;
  std::unique_ptr<QKTArchivePartData> m_PartData;
  std::unique_ptr<QKTArchiveChildren> m_Children;
};

class QKTArchiveTable {
 public:
  virtual ~QKTArchiveTable() = default;
  CATUnicodeString m_Id;
  std::unique_ptr<QKTArchiveTableData> m_TableData;
};

class QKTArchiveNonCatia {
 public:
  virtual ~QKTArchiveNonCatia() = default;
  void Dump() const;
  // "FILENAME" of the data; empty without data.
  CATUnicodeString FileName() const;
  bool InExtraDir() const { return m_InExtraDir == "1"; }
  CATUnicodeString m_Id;
  CATUnicodeString m_InExtraDir;
  std::unique_ptr<QKTArchiveNonCatiaData> m_NonCatiaData;
};

class QKTArchive {
 public:
  virtual ~QKTArchive() = default;
  // Prints the record while tracing is on.
  void Dump() const;
  // Whether a non-CATIA file changed since its stamp was recorded (every doubt counts as a
  // change), and the recording of those stamps.
  unsigned char GetNonCatiaChanged() const;
  HRESULT SetTimeStampForNonCatiaFiles() const;
  // The "FILENAME"s of the non-CATIA entries stored in the manager's folder (iInExtraDir) or in
  // the exchange map, non-empty ones, from the last entry to the first.
  void GetNonCatiaFiles(bool iInExtraDir, std::vector<CATUnicodeString>* pNames) const;

  std::vector<std::unique_ptr<QKTArchivePart>> m_Parts;
  std::vector<std::unique_ptr<QKTArchiveTable>> m_Tables;
  std::vector<std::unique_ptr<QKTArchiveNonCatia>> m_NonCatia;
  std::unique_ptr<QKTArchiveRoot> m_Root;
};

#endif
