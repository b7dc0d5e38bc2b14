// The adapter for CATISelectShow: a data extension derived from it answers that the object can be
// shown, hidden and selected, and implements GetElementsToShow itself.
#ifndef CATExtISelectShow_h
#define CATExtISelectShow_h

#include "CATISelectShow.h"

class CATExtISelectShow : public CATISelectShow {
  CATDeclareClass
 public:
  CATExtISelectShow();
  ~CATExtISelectShow() override;

  HRESULT IsShowable(CATBoolean* oShowable) override;
  HRESULT IsSelectable(CATBoolean* oSelectable) override;
};

#endif
