// A container of features: the root container of a stand-in document.
#ifndef CATIContainer_h
#define CATIContainer_h

#include "CATBaseUnknown.h"

class CATDocument;

CATDeclareHandler(CATIContainer, CATBaseUnknown)

class CATIContainer : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The document the container belongs to (borrowed), null outside a document.
  virtual CATDocument* GetContainerDocument() = 0;
};

#endif
