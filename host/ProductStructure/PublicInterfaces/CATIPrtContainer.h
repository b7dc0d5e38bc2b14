// The root container of a part document: gives its part feature (the root product of a
// CATPart document seen as a feature).
#ifndef CATIPrtContainer_h
#define CATIPrtContainer_h

#include "CATBaseUnknown.h"
#include "CATISpecObject.h"

CATDeclareHandler(CATIPrtContainer, CATBaseUnknown)

class CATIPrtContainer : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The part feature; NULL_var for a document that is no CATPart.
  virtual CATISpecObject_var GetPart() = 0;
};

#endif
