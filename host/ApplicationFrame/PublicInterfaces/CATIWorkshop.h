// A workshop: the commands and menus common to the workbenches of a document type.
// CreateCommands creates its command headers; CreateWorkshop its command accesses (the host
// owns them); the two names tell the interface its workbenches answer and the interface of its
// add-ins.
#ifndef CATIWorkshop_h
#define CATIWorkshop_h

#include "CATBaseUnknown.h"
#include "CATString.h"

class CATCmdWorkshop;

CATDeclareHandler(CATIWorkshop, CATBaseUnknown)

class CATIWorkshop : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual void CreateCommands() = 0;
  virtual CATCmdWorkshop* CreateWorkshop() = 0;
  virtual CATString GetWorkbenchInterface() = 0;
  virtual CATString GetAddinInterface() = 0;
};

#endif
