// The adapter for CATIRedrawEvent: a data extension of a late type derived from it counts the
// redraws asked for its object and redraws every navigation-tree element that shows it.
#ifndef CATExtIRedrawEvent_h
#define CATExtIRedrawEvent_h

#include "CATIRedrawEvent.h"

class CATExtIRedrawEvent : public CATIRedrawEvent {
  CATDeclareClass
 public:
  CATExtIRedrawEvent();
  ~CATExtIRedrawEvent() override;
  HRESULT Redraw(int iMode = 0) override;
  int GetRedrawCount() override { return m_count; }

  // Redraws the elements of every navigation box that show the object (the host's part of a
  // redraw, also for callers that have no extension). How many elements were redrawn.
  static int RedrawNavigElementsOf(CATBaseUnknown* iObject);

 private:
  int m_count = 0;
};

#endif
