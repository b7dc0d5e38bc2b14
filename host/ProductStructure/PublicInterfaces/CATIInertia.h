// The inertia data of a part as it was recorded on its reference product: mass, volume,
// density and area, passed on unconverted. A value that was never recorded: E_FAIL.
#ifndef CATIInertia_h
#define CATIInertia_h

#include "CATBaseUnknown.h"

CATDeclareHandler(CATIInertia, CATBaseUnknown)

class CATIInertia : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT GetMass(double* oValue) = 0;
  virtual HRESULT GetVolume(double* oValue) = 0;
  virtual HRESULT GetDensity(double* oValue) = 0;
  virtual HRESULT GetArea(double* oValue) = 0;
  virtual HRESULT SetInertia(double iMass, double iVolume, double iDensity, double iArea) = 0;
};

#endif
