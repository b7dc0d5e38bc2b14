// The logged-in flag, the single login object and what an expired login does.
#include "QKTDebugUtil.h"
#include "QKTLoginDialog.h"
#include "QKTLoginObject.h"
#include "QKTLogoutCmd.h"
#include "QKTProcessStateRegistration.h"

namespace {

// Returned by reference, so that reading, setting and forgetting the login all work on one flag.
unsigned char& LoginOk() {
  static unsigned char s_bLoginOk = 0;
  return s_bLoginOk;
}

QKTLoginCallbacks DefaultLoginCallbacks() {
  QKTLoginCallbacks callbacks;
  callbacks.LoginExpired = &QKTLogoutCmd::OfferNewLogin;
  callbacks.DispatchLoginExpired = &QKTLoginObject::LoginEXPIRED;
  return callbacks;
}

// Set up on the first call, so code that runs during static initialization already finds the
// defaults.
QKTLoginCallbacks& LoginCallbacks() {
  static QKTLoginCallbacks s_Callbacks = DefaultLoginCallbacks();
  return s_Callbacks;
}

void ForgetLogin() { LoginOk() = 0; }
const QKTProcessStateRegistration s_LoginOkRegistration(&ForgetLogin);

}  // namespace

QKTLoginObject* QKTLoginDialog::GetLoginObject() {
  // Made on first use and never deleted: headers built before any add-in subscribe to it too.
  static QKTLoginObject* s_pLoginObject = new QKTLoginObject();
  return s_pLoginObject;
}

unsigned char QKTLoginDialog::GetLoginOk() { return LoginOk(); }

// Stores exactly 0 or 1; a 2, for example, becomes 1.
void QKTLoginDialog::SetLoginOk(unsigned char ibLoginOk) { LoginOk() = ibLoginOk ? 1 : 0; }

// Replaces both callbacks at once and returns the former ones, so that a caller can put them back.
// A member left empty switches its reaction off; it does not fall back to the default.
QKTLoginCallbacks QKTLoginDialog::SetLoginCallbacks(const QKTLoginCallbacks& iCallbacks) {
  QKTLoginCallbacks previous = LoginCallbacks();
  LoginCallbacks() = iCallbacks;
  return previous;
}

void QKTLoginDialog::DispatchLoginExpired() {
  QKTDebugUtil debug("QKTLoginDialog::DispatchLoginExpired", 0);
  if (LoginCallbacks().DispatchLoginExpired) LoginCallbacks().DispatchLoginExpired();
}

// Runs OfferNewLogin unless other callbacks were set.
void QKTLogoutCmd::LoginExpired() {
  QKTDebugUtil debug("QKTLogoutCmd::LoginExpired", 0);
  if (LoginCallbacks().LoginExpired) LoginCallbacks().LoginExpired();
}
