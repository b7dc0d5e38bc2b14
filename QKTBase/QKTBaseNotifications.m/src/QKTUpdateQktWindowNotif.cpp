#include "QKTUpdateQktWindowNotif.h"

#include "QKTDebugUtil.h"

CATImplementClass(QKTUpdateQktWindowNotif, Implementation, CATBaseUnknown, CATNull)

QKTUpdateQktWindowNotif::QKTUpdateQktWindowNotif() : CATNotification(0), m_bRecreateRootNodes(FALSE) {
  QKTDebugUtil debug("QKTUpdateQktWindowNotif::QKTUpdateQktWindowNotif", 0);
}

QKTUpdateQktWindowNotif::~QKTUpdateQktWindowNotif() {
  QKTDebugUtil debug("QKTUpdateQktWindowNotif::~QKTUpdateQktWindowNotif", 0);
}

CATUnicodeString QKTUpdateQktWindowNotif::GetNotificationName() {
  QKTDebugUtil debug("QKTUpdateQktWindowNotif::GetNotificationName", 0);
  return "QKTUpdateQktWindowNotif";
}
