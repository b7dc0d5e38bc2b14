// The logged-in flag and the expired login, as the forms see them.
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTLoginDialog.h"
#include "QKTLogoutCmd.h"
#include "QKTProcessStateRegistration.h"

namespace {

unsigned char& LoginOk() {
  static unsigned char s_bLoginOk = 0;
  return s_bLoginOk;
}

QKTLoginCallbacks& Callbacks() {
  static QKTLoginCallbacks s_Callbacks;
  return s_Callbacks;
}

void ForgetLogin() { LoginOk() = 0; }
const QKTProcessStateRegistration s_LoginOkRegistration(&ForgetLogin);

}  // namespace

unsigned char QKTLoginDialog::GetLoginOk() { return LoginOk(); }

void QKTLoginDialog::SetLoginOk(unsigned char ibLoginOk) { LoginOk() = ibLoginOk ? 1 : 0; }

QKTLoginCallbacks QKTLoginDialog::SetLoginCallbacks(const QKTLoginCallbacks& iCallbacks) {
  QKTLoginCallbacks previous = Callbacks();
  Callbacks() = iCallbacks;
  return previous;
}

void QKTLoginDialog::DispatchLoginExpired() {
  QKTDebugUtil debug("QKTLoginDialog::DispatchLoginExpired", 0);
  if (Callbacks().DispatchLoginExpired) Callbacks().DispatchLoginExpired();
}

void QKTLogoutCmd::LoginExpired() {
  QKTDebugUtil debug("QKTLogoutCmd::LoginExpired", 0);
  if (!Callbacks().LoginExpired) {
    QKTTraceFailedCall(E_FAIL, "QKTLogoutCmd::LoginExpired (no login dialog registered)", __LINE__, __FILE__);
    return;
  }
  Callbacks().LoginExpired();
}
