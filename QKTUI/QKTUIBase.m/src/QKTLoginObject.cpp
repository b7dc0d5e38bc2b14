// The login object: the flag first, then the event to every subscriber.
#include "QKTLoginObject.h"

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTLoginDialog.h"
#include "QKTLoginNotification.h"
#include "QKTUserInterfaceUtil.h"

CATImplementClass(QKTLoginObject, Implementation, CATBaseUnknown, CATNull)

QKTLoginObject::QKTLoginObject() : CATCommand(nullptr, CATString()) {}

QKTLoginObject::~QKTLoginObject() { CATReleaseDefaultCallbackManager(this); }

void QKTLoginObject::LoginOK() {
  QKTDebugUtil debug("QKTLoginObject::LoginOK", 0);
  Announce(1, QKTLoginNotification::LoginOK());
}

void QKTLoginObject::LoginFAILED() {
  QKTDebugUtil debug("QKTLoginObject::LoginFAILED", 0);
  Announce(0, QKTLoginNotification::LoginFAILED());
}

void QKTLoginObject::LoginEXPIRED() {
  QKTDebugUtil debug("QKTLoginObject::LoginEXPIRED", 0);
  QKTLoginDialog::GetLoginObject()->Announce(0, QKTLoginNotification::LoginEXPIRED());
}

namespace {
// The dispatch of one event; a missing manager is an internal error (traced, no box).
HRESULT Dispatch(QKTLoginObject* pObject, CATCallbackEvent iEvent) {
  CATCallbackManager* pCBManager = GetDefaultCallbackManager(pObject);
  QKT_ASSERT_THROW(pCBManager != NULL);
  pCBManager->DispatchCallbacks(iEvent, NULL, NULL);
  QKT_RETURN_OK;
}
}  // namespace

void QKTLoginObject::Announce(unsigned char ibLoginOk, CATCallbackEvent iEvent) {
  CATTry {
    QKTLoginDialog::SetLoginOk(ibLoginOk);
    (void)Dispatch(this, iEvent);  // succeeds or throws
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}
