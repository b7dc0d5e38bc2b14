// Notifications: objects that carry an event and its data from a sender to its receivers.
//
// Applications derive their own notification classes from CATNotification; a receiver tells
// them apart by their class (IsA, IsAKindOf), by their name (GetNotificationName: the class
// name unless the class names itself otherwise) or by what the derived class offers.
#ifndef CATNotification_h
#define CATNotification_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATNotification : public CATBaseUnknown {
  CATDeclareClass

 public:
  // iAutomaticDelete: 1 when whoever delivers the notification releases it once delivered,
  // 0 when the creator keeps it (a notification object that is reused for every send).
  explicit CATNotification(int iAutomaticDelete = 1);
  ~CATNotification() override;

  int GetAutomaticDelete() const { return m_AutomaticDelete; }

  // The name receivers compare: the class name (IsA) here; a class that carries several
  // events (the dialog widgets' notifications) answers the event's name.
  virtual CATUnicodeString GetNotificationName();

 private:
  int m_AutomaticDelete;
};

#endif
