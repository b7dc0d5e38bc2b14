#include "QKTUpdateQktWindowNotif.h"

#include "QKTDebugUtil.h"

CATImplementClass(QKTUpdateQktWindowNotif, Implementation, CATBaseUnknown, CATNull)

// The process-wide instance is built when the library loads and ends when it unloads: no trace
// scope here, since a first scope reads the environment and announces the trace level.
QKTUpdateQktWindowNotif::QKTUpdateQktWindowNotif() : CATNotification(0), m_bRecreateRootNodes(FALSE) {}

QKTUpdateQktWindowNotif::~QKTUpdateQktWindowNotif() {}

CATUnicodeString QKTUpdateQktWindowNotif::GetNotificationName() {
  QKTDebugUtil debug("QKTUpdateQktWindowNotif::GetNotificationName", 0);
  return "QKTUpdateQktWindowNotif";
}
