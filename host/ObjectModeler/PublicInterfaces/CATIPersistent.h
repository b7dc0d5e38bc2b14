// The persistence state of a document.
#ifndef CATIPersistent_h
#define CATIPersistent_h

#include "CATBaseUnknown.h"


CATDeclareHandler(CATIPersistent, CATBaseUnknown)

class CATIPersistent : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Whether the document has changes that are not saved.
  virtual CATBoolean Dirty() = 0;
};

#endif
