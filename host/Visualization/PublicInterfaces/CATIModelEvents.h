// The model events of an object: its views (the visualization manager) learn of its changes.
#ifndef CATIModelEvents_h
#define CATIModelEvents_h

#include "CATBaseUnknown.h"

class CATModelNotification;

CATDeclareHandler(CATIModelEvents, CATBaseUnknown)

class CATIModelEvents : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Hands the notification to the views of the object.
  virtual void Dispatch(CATModelNotification& iNotification) = 0;
};

#endif
