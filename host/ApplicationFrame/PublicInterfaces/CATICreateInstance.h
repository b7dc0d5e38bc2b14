// Creation of a component's implementation object, asked by the host's component factory when
// a component is created by its late-type name.
#ifndef CATICreateInstance_h
#define CATICreateInstance_h

#include "CATBaseUnknown.h"

CATDeclareHandler(CATICreateInstance, CATBaseUnknown)

class CATICreateInstance : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Stores the new object (with the caller's one reference) in *oppInstance. S_OK, or
  // E_OUTOFMEMORY with nothing stored.
  virtual HRESULT CreateInstance(void** oppInstance) = 0;
};

#endif
