// The notifications that widgets send: each widget keeps one object per kind of event and
// sends that same object every time, so a callback registered with the object that the
// widget's Get...Notification returns matches exactly that event of that widget.
#ifndef CATDlgNotification_h
#define CATDlgNotification_h

#include "CATNotification.h"
#include "CATString.h"

class CATDlgNotification : public CATNotification {
  CATDeclareClass
 public:
  // A kept notification (not deleted on delivery) named after its event, such as
  // "CATDlgEditModifyNotification".
  explicit CATDlgNotification(const CATString& iEventName);
  ~CATDlgNotification() override;

  const CATString& GetEventName() const { return m_eventName; }
  // The event's name, such as "CATDlgDiaOKNotification".
  CATUnicodeString GetNotificationName() override;

 private:
  CATString m_eventName;
};

#endif
