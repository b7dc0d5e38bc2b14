// A sub-menu that an object adds to the contextual menu of the set it is shown in. The host
// asks it just before it shows the contextual menu of the object.
#ifndef CATIContextualSubMenu_h
#define CATIContextualSubMenu_h

#include "CATBaseUnknown.h"

class CATCmdContainer;

CATDeclareHandler(CATIContextualSubMenu, CATBaseUnknown)

class CATIContextualSubMenu : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The sub-menu (borrowed), or null when the object adds none.
  virtual CATCmdContainer* GetContextualSubMenu() = 0;
};

#endif
