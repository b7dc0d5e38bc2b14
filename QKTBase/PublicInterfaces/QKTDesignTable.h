// One CATIA design table and the sheet file its values come from. The record holds only the
// design table; every name of the sheet file (path, file name, PDM object name, PDM file
// object info) is worked out anew from the sheet on each call.
//
// Two records are equal when both hold the same design table; a record without one equals
// nothing, itself included, so it is never found in a list.
#ifndef QKTDesignTable_h
#define QKTDesignTable_h

#include "CATBaseUnknown.h"
#include "CATCollec.h"
#include "CATIDesignTable.h"
#include "CATUnicodeString.h"

class QKTIPdmNode_var;

class QKTDesignTable {
 public:
  QKTDesignTable();
  explicit QKTDesignTable(const CATIDesignTable_var& ispIDesignTable);
  QKTDesignTable(const QKTDesignTable& iOther);
  QKTDesignTable& operator=(const QKTDesignTable& iOther);
  ~QKTDesignTable();

  bool IsValid() const;
  int operator==(const QKTDesignTable& iOther) const;
  int operator!=(const QKTDesignTable& iOther) const;

  // Stores the handle; a null handle is stored too and then reported as a failure.
  HRESULT SetCatiaDesignTableObject(const CATIDesignTable_var& ispIDesignTable);
  // The sheet's file path; a sheet without a file ("NONE") is a failure without error object
  // that leaves "NONE" in the output.
  HRESULT GetFilePath(CATUnicodeString* pusFilePath) const;
  // The file name, or without extension the PDM object name (a name without "." fails and
  // keeps the whole file name in the output).
  HRESULT GetFileName(CATUnicodeString* pusFileName, const bool& bWithExtension) const;
  // The PDM object name, "/" and the first PDM class of design-table files (non-BOM); a session
  // without such a class is a failure without error object.
  HRESULT GetPdmFileObjInfo(CATUnicodeString* pusPdmFileObjInfo) const;
  // Copies the sheet file into the exchange map and points the sheet at the copy; a sheet that
  // lies there already is left alone.
  HRESULT CopyToExMap();
  // The CATIA file PDM node linked to the PDM file object info in the session index; no link or
  // no node is a failure without error object.
  HRESULT GetCorrespondingPdmObject(QKTIPdmNode_var* pspIPdmNode) const;
  // Appends <catiaDesignTable pdmObjName="..." fileName="..."></catiaDesignTable>.
  HRESULT ToXml(CATUnicodeString* pusXmlString) const;
  // "Design Table: '<PDM object name>' / '<file name>'".
  CATUnicodeString ToString() const;

 private:
  HRESULT GetInfo(CATUnicodeString* pusPdmObjName, CATUnicodeString* pusFileName) const;

  CATIDesignTable_var m_spIDesignTable;
};

CATLISTV_DECLARE(QKTDesignTable)

#endif
