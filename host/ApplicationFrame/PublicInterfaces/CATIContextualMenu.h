// The contextual menu of an object: the menu the host shows on a right click on it.
#ifndef CATIContextualMenu_h
#define CATIContextualMenu_h

#include "CATBaseUnknown.h"

class CATCmdContainer;

CATDeclareHandler(CATIContextualMenu, CATBaseUnknown)

class CATIContextualMenu : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The menu (owned by the object's extension, borrowed by the caller). The host calls it each
  // time it shows the menu.
  virtual HRESULT GetContextualMenu(CATCmdContainer** oppMenu) = 0;
};

#endif
