// The drawing services of a document: its drawing, for a CATDrawing document.
#ifndef CATIDftDocumentServices_h
#define CATIDftDocumentServices_h

#include "CATBaseUnknown.h"

CATDeclareHandler(CATIDftDocumentServices, CATBaseUnknown)

class CATIDftDocumentServices : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The document's drawing as the interface iIID (one reference); E_FAIL and null for a
  // document that holds no drawing, E_NOINTERFACE when the drawing does not answer iIID.
  virtual HRESULT GetDrawing(const IID& iIID, void** oDrawing) = 0;
};

#endif
