// The drawing of a CATDrawing document: its sheets in order and its current sheet. Its text
// parameters are knowledge parameters published by the drawing (CATIParmPublisher, CATICkeParm).
// A sheet's alias (CATIAlias) is its name.
//
// Exports of a drawing document (CATDocumentServices::SaveAs with a format) write placeholder
// files, "QKT stand-in FORMAT of DOCUMENT sheet SHEET":
//   "cgm"  the current sheet, at the path given;
//   "pdf"  a drawing of one sheet at the path given; a drawing of several sheets one file per
//          sheet beside it, named after the path's name without ".pdf", "_", the sheet's name
//          with every "." as "_", and ".pdf" (N.pdf gives N_Sheet_1.pdf, N_Sheet_2.pdf, ...).
// A sheet name that cannot be part of a file name (empty, "/", "", a control character) fails
// the export before anything is written.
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
  // The current sheet: the first sheet until another is made current (kept for the session, not
  // saved); null for a drawing without sheets.
  virtual CATIDftSheet_var GetCurrentSheet() = 0;
  // E_FAIL for a sheet that is not one of this drawing's.
  virtual HRESULT SetCurrentSheet(const CATIDftSheet_var& iSheet) = 0;
};

#endif
