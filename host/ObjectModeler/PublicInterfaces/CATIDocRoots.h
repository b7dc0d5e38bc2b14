// The root objects of a document.
#ifndef CATIDocRoots_h
#define CATIDocRoots_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"

CATDeclareHandler(CATIDocRoots, CATBaseUnknown)

class CATIDocRoots : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The root objects of the document: its root product for a product-structure document,
  // its drawing for a drawing; a new list the caller deletes (empty when there is none).
  virtual CATListValCATBaseUnknown_var* GiveDocRoots() = 0;
};

#endif
