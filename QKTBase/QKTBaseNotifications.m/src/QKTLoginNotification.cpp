/*
 * Defines a notification class with three callback events for the outcome of a login: OK, failed
 * or expired.
 */
#include "QKTLoginNotification.h"

CATImplementClass(QKTLoginNotification, Implementation, CATBaseUnknown, CATNull)

CATImplementCBEvent(QKTLoginNotification, LoginOK)
CATImplementCBEvent(QKTLoginNotification, LoginFAILED)
CATImplementCBEvent(QKTLoginNotification, LoginEXPIRED)

QKTLoginNotification::QKTLoginNotification() : CATNotification(0) {}

QKTLoginNotification::~QKTLoginNotification() {}
