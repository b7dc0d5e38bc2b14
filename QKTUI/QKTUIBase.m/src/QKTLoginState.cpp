// The logged-in flag and the expired login, as the forms see them.
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTLoginDialog.h"
#include "QKTLoginObject.h"
#include "QKTLogoutCmd.h"
#include "QKTProcessStateRegistration.h"

namespace {

unsigned char& LoginOk() {
  static unsigned char s_bLoginOk = 0;
  return s_bLoginOk;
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

void QKTLoginDialog::SetLoginOk(unsigned char ibLoginOk) { LoginOk() = ibLoginOk ? 1 : 0; }

void QKTLogoutCmd::LoginExpired() {
  QKTDebugUtil debug("QKTLogoutCmd::LoginExpired", 0);
  QKTIGlobal_var spIGlobal;
  HRESULT hr = QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
  if (SUCCEEDED(hr) && !!spIGlobal) hr = spIGlobal->SetLoginExpired();
  // The expired login is reported where it was found; here it only leads to a new login.
  QKT_CHECK_HR_TRACE(hr, "spIGlobal->SetLoginExpired");
}
