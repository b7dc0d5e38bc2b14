// The placement of an instance relative to its father (twelve numbers, CATMathTransformation).
// Only positions relative to the father are kept: an axis system other than NULL_var is refused
// (E_INVALIDARG). ioMode and iLoad are taken for the host's signature and change nothing.
#ifndef CATIMovable_h
#define CATIMovable_h

#include "CATBaseUnknown.h"
#include "CATMathTransformation.h"

CATDeclareHandler(CATIMovable, CATBaseUnknown)

class CATIMovable : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT GetPosition(CATMathTransformation& oPosition, const CATIMovable_var& iAxis, int& ioMode,
                              CATBoolean iLoad = TRUE) = 0;
  virtual HRESULT SetPosition(const CATMathTransformation& iPosition, const CATIMovable_var& iAxis, int& ioMode,
                              CATBoolean iLoad = TRUE) = 0;
};

#endif
