// The login state that the forms and the application services ask for: whether the user is
// logged in to the PDM system, and what the login dialog and the login object do when the
// login expires. The library part that builds the login dialog registers those callbacks.
#ifndef QKTLoginDialog_h
#define QKTLoginDialog_h

struct QKTLoginCallbacks {
  // The expired login as the user meets it: with a user logged in, a question whether to log
  // in again with the current settings (yes: a new login dialog; no: the session data go).
  void (*LoginExpired)() = nullptr;
  // The login object's LoginEXPIRED: clears the logged-in flag and tells every subscribed
  // command header. Null while no login object exists.
  void (*DispatchLoginExpired)() = nullptr;
};

class QKTLoginDialog {
 public:
  // The process-wide logged-in flag (1 or 0); cleared by the process reset.
  static unsigned char GetLoginOk();
  static void SetLoginOk(unsigned char ibLoginOk);

  // Replaces the callbacks (an empty member empties that one); returns the previous ones.
  static QKTLoginCallbacks SetLoginCallbacks(const QKTLoginCallbacks& iCallbacks);
  // LoginEXPIRED through the login object, when there is one; nothing otherwise.
  static void DispatchLoginExpired();
};

#endif
