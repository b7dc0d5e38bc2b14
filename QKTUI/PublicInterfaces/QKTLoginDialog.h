// The login state that the user interface reads: whether the user is logged in to the PDM
// system, and the single login object that announces changes of that state.
#ifndef QKTLoginDialog_h
#define QKTLoginDialog_h

class QKTLoginObject;

class QKTLoginDialog {
 public:
  // The process-wide logged-in flag (1 or 0); cleared by the process reset.
  static unsigned char GetLoginOk();
  static void SetLoginOk(unsigned char ibLoginOk);
  // The single login object, made on the first call; never null.
  static QKTLoginObject* GetLoginObject();
};

#endif
