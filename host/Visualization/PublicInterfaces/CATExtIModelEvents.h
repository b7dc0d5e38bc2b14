// The adapter for CATIModelEvents: hands every notification to the visualization manager, which
// drops the object's representation on a change (CATModify, CATModifyVisProperties), so the next
// request builds it anew. It counts the notifications it dispatched, for the shell and tests.
#ifndef CATExtIModelEvents_h
#define CATExtIModelEvents_h

#include "CATIModelEvents.h"

class CATExtIModelEvents : public CATIModelEvents {
  CATDeclareClass
 public:
  CATExtIModelEvents();
  ~CATExtIModelEvents() override;

  void Dispatch(CATModelNotification& iNotification) override;
  int GetDispatchCount() const { return m_dispatched; }

 private:
  int m_dispatched = 0;
};

#endif
