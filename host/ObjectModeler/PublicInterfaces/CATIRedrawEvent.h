// Asks the views of an object to redraw it. Headless: the request is counted, so that the
// host shell and tests can see that it was made.
#ifndef CATIRedrawEvent_h
#define CATIRedrawEvent_h

#include "CATBaseUnknown.h"

CATDeclareHandler(CATIRedrawEvent, CATBaseUnknown)

class CATIRedrawEvent : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT Redraw(int iMode = 0) = 0;
  // How many redraws were asked for this object.
  virtual int GetRedrawCount() = 0;
};

#endif
