// What the add-in does when the PDM session has expired.
#ifndef QKTLogoutCmd_h
#define QKTLogoutCmd_h

class QKTLogoutCmd {
 public:
  // Offers the user a new login (the login callback registered with QKTLoginDialog); without
  // one registered, an internal error is traced and nothing else happens.
  static void LoginExpired();
};

#endif
