// An add-in of a workbench: it creates its command headers (CreateCommands) and its toolbars
// (CreateToolbars: a container of toolbars, or null; the host owns it) when the host builds
// the workbench. The host's add-in interfaces derive from it, one per workbench kind.
#ifndef CATIWorkbenchAddin_h
#define CATIWorkbenchAddin_h

#include "CATBaseUnknown.h"

class CATCmdContainer;

CATDeclareHandler(CATIWorkbenchAddin, CATBaseUnknown)

class CATIWorkbenchAddin : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual void CreateCommands() = 0;
  virtual CATCmdContainer* CreateToolbars() = 0;
};

#endif
