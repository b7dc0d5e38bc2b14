/*
 * Defines a notification class with one callback event, CtxMenuSelected, for a context menu
 * choice.
 */
#include "QKTNotificationAny.h"

CATImplementClass(QKTNotificationAny, Implementation, CATBaseUnknown, CATNull)

CATImplementCBEvent(QKTNotificationAny, CtxMenuSelected)

QKTNotificationAny::QKTNotificationAny() : CATNotification(0) {}

QKTNotificationAny::~QKTNotificationAny() {}
