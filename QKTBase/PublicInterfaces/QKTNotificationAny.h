// A general event class: its one event tells that a rep node's context menu was built. The
// class only owns the event identity and is never instantiated.
#ifndef QKTNotificationAny_h
#define QKTNotificationAny_h

#include "CATCallbackManager.h"
#include "CATNotification.h"

class QKTNotificationAny : public CATNotification {
  CATDeclareClass
 public:
  // "QKTNotificationAny::CtxMenuSelected".
  CATDeclareCBEvent(CtxMenuSelected)

  QKTNotificationAny();
  ~QKTNotificationAny() override;
};

#endif
