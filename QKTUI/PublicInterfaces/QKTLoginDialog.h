// The login state that the forms ask for: whether the user is logged in to the PDM system.
#ifndef QKTLoginDialog_h
#define QKTLoginDialog_h

class QKTLoginDialog {
 public:
  // The process-wide logged-in flag (1 or 0); cleared by the process reset.
  static unsigned char GetLoginOk();
  static void SetLoginOk(unsigned char ibLoginOk);
};

#endif
