// The persistence of a document: its state and, for a document that keeps its content itself
// (CATDocument::SavesItself), saving and loading. The stand-in documents answer Save and SaveAs
// through CATDocumentServices and Load with E_NOTIMPL (OpenDocument reads them).
#ifndef CATIPersistent_h
#define CATIPersistent_h

#include "CATBaseUnknown.h"


CATDeclareHandler(CATIPersistent, CATBaseUnknown)

class CATIPersistent : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Whether the document has changes that are not saved.
  virtual CATBoolean Dirty() = 0;
  virtual HRESULT Save() = 0;
  virtual HRESULT SaveAs(const char* iStoragePrintableName, CATBoolean iBecameCurrent) = 0;
  virtual HRESULT Load(const char* iStoragePrintableName, CATBoolean iReadOnly) = 0;
};

#endif
