// The files a document points to.
#ifndef CATIPointedSymbols_h
#define CATIPointedSymbols_h

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"

CATDeclareHandler(CATIPointedSymbols, CATBaseUnknown)

class CATIPointedSymbols : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The file names (without folder) of every file the document points to: link targets, the
  // documents of its instances and its shape representations, design-table sheets; each once.
  virtual HRESULT ListPointedFiles(CATListValCATUnicodeString& oFileNames) = 0;
};

#endif
