// What the forms do when the PDM session has expired.
#ifndef QKTLogoutCmd_h
#define QKTLogoutCmd_h

class QKTLogoutCmd {
 public:
  // Tells the application's services that the login has expired; they offer a new login.
  static void LoginExpired();
};

#endif
