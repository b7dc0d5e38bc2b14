// The single publisher of the login state of the process. When a login succeeds, fails or
// expires it sets the logged-in flag first and then dispatches the event ("QKTLoginNotification::
// LoginOK", "...::LoginFAILED", "...::LoginEXPIRED") through its default callback manager,
// without a notification object; command headers subscribe to the three events and re-apply
// their availability during the dispatch.
//
// There is one object per process, made on first use by whoever asks for it
// (QKTLoginDialog::GetLoginObject), so a header built before any add-in still follows the
// login state. It is never deleted: its subscriptions are those of the living headers.
#ifndef QKTLoginObject_h
#define QKTLoginObject_h

#include "CATCommand.h"

class QKTLoginObject : public CATCommand {
  CATDeclareClass
 public:
  QKTLoginObject();
  ~QKTLoginObject() override;

  // Logged in: the flag becomes 1, then LoginOK is dispatched.
  void LoginOK();
  // A refused login: the flag becomes 0, then LoginFAILED is dispatched.
  void LoginFAILED();
  // The session ended (logout, teardown, declined relogin, frame closing): the flag becomes 0,
  // then LoginEXPIRED is dispatched on the single object.
  static void LoginEXPIRED();

 private:
  // Sets the flag and dispatches the event; a host error raised on the way (also by a
  // subscriber) ends in the add-in's one failure end, and the flag keeps its new value.
  void Announce(unsigned char ibLoginOk, CATCallbackEvent iEvent);
};

#endif
