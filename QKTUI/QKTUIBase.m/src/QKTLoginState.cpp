// The logged-in flag and the single login object.
#include "QKTLoginDialog.h"
#include "QKTLoginObject.h"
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
