// Notifications: objects that carry an event and its data from a sender to its receivers.
//
// Applications derive their own notification classes from CATNotification; a receiver tells
// them apart by their class (IsA, IsAKindOf) or by what the derived class offers.
#ifndef CATNotification_h
#define CATNotification_h

#include "CATBaseUnknown.h"

class CATNotification : public CATBaseUnknown {
  CATDeclareClass

 public:
  // iAutomaticDelete: 1 when whoever delivers the notification releases it once delivered,
  // 0 when the creator keeps it (a notification object that is reused for every send).
  explicit CATNotification(int iAutomaticDelete = 1);
  ~CATNotification() override;

  int GetAutomaticDelete() const { return m_AutomaticDelete; }

 private:
  int m_AutomaticDelete;
};

#endif
