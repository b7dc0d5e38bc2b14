// How an object builds its path element: from a context path (the editor's UI-active path) down
// to itself.
#ifndef CATIBuildPath_h
#define CATIBuildPath_h

#include "CATBaseUnknown.h"

class CATPathElement;

CATDeclareHandler(CATIBuildPath, CATBaseUnknown)

class CATIBuildPath : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // A new path (handed over with its reference) that ends on the object, built within the
  // context; failure when the object cannot be reached from it.
  virtual HRESULT ExtractPathElement(CATPathElement* iContext, CATPathElement** oPath) = 0;
};

#endif
