// The 3D visualisation of an object: the representation a viewer shows for it, built anew on
// every request (the caller owns it and ends it with CATRep::Destroy).
#ifndef CATI3DGeoVisu_h
#define CATI3DGeoVisu_h

#include "CATBaseUnknown.h"

class CATRep;

CATDeclareHandler(CATI3DGeoVisu, CATBaseUnknown)

class CATI3DGeoVisu : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Null when the object has nothing to show.
  virtual CATRep* BuildRep() = 0;
};

#endif
