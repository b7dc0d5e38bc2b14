// A design table: a named table whose values come from a sheet file outside the document.
// Attributes of the object "DesignTable": "name" and "sheet" (the file path; "NONE" or empty
// for a table without a file). Design tables of a product sit in its relation set (the object
// "Relations" below the product).
#ifndef CATIDesignTable_h
#define CATIDesignTable_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATICkeSheet, CATBaseUnknown)
CATDeclareHandler(CATIDesignTable, CATBaseUnknown)

// The sheet of a design table.
class CATICkeSheet : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The full path of the sheet file ("NONE" for a sheet without a file); a relative path is
  // taken from the folder of the document's file.
  virtual CATUnicodeString FilePath() = 0;
  // Points the sheet at another file; FALSE for an empty path.
  virtual CATBoolean SetFilePath(const CATUnicodeString& iPath) = 0;
};

class CATIDesignTable : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual CATUnicodeString Name() = 0;
  // The sheet; E_FAIL and NULL_var when the table names no sheet at all.
  virtual HRESULT GetSheet(CATICkeSheet_var& oSheet) = 0;
};

#endif
