// The three login events of the process, dispatched by the login object through its callback
// manager without a notification object; command headers subscribe to them. The class only
// owns the event identities and is never instantiated.
#ifndef QKTLoginNotification_h
#define QKTLoginNotification_h

#include "CATCallbackManager.h"
#include "CATNotification.h"

class QKTLoginNotification : public CATNotification {
  CATDeclareClass
 public:
  // "QKTLoginNotification::LoginOK", "...::LoginFAILED", "...::LoginEXPIRED".
  CATDeclareCBEvent(LoginOK)
  CATDeclareCBEvent(LoginFAILED)
  CATDeclareCBEvent(LoginEXPIRED)

  QKTLoginNotification();
  ~QKTLoginNotification() override;
};

#endif
