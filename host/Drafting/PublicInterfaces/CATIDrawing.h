// The drawing of a CATDrawing document: its sheets in order. Its text parameters are
// knowledge parameters published by the drawing (CATIParmPublisher, CATICkeParm).
#ifndef CATIDrawing_h
#define CATIDrawing_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIDftSheet, CATBaseUnknown)
CATDeclareHandler(CATIDrawing, CATBaseUnknown)

// A sheet of a drawing; attribute "name".
class CATIDftSheet : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual CATUnicodeString GetName() = 0;
  virtual HRESULT SetName(const CATUnicodeString& iName) = 0;
};

class CATIDrawing : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual int GetSheetCount() = 0;
  // The sheets in order, as CATIDftSheet (the list is replaced).
  virtual HRESULT GetSheets(CATListValCATBaseUnknown_var& oSheets) = 0;
  // A new sheet at the end; E_FAIL for an empty name or a name another sheet has.
  virtual HRESULT AddSheet(const CATUnicodeString& iName, CATIDftSheet_var& oSheet) = 0;
  virtual HRESULT RemoveSheet(const CATIDftSheet_var& iSheet) = 0;
};

#endif
