// The compass of an editor: shown until hidden.
#ifndef CATI3DCompass_h
#define CATI3DCompass_h

#include "CATBaseUnknown.h"

CATDeclareHandler(CATI3DCompass, CATBaseUnknown)

class CATI3DCompass : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT Hide() = 0;
  virtual HRESULT Show() = 0;
  virtual int IsHidden() = 0;
};

#endif
