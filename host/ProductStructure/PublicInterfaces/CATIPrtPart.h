// The part feature of a CATPart document: the root object of the document seen as the part, as
// a selection path shows it below the product instance of the part. Only the root objects of
// CATPart documents answer it.
#ifndef CATIPrtPart_h
#define CATIPrtPart_h

#include "CATBaseUnknown.h"
#include "CATISpecObject.h"

CATDeclareHandler(CATIPrtPart, CATBaseUnknown)

class CATIPrtPart : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The product of the part: the root product of its document; NULL_var when it has none.
  virtual CATISpecObject_var GetProduct() = 0;
};

#endif
