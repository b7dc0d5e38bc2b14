// A workbench (configuration) of a workshop: its command headers, its toolbars (a
// CATCmdWorkbench the host owns, or null for none), the interface of its add-ins and the
// further interfaces it offers (names appended to the two lists).
#ifndef CATIWorkbench_h
#define CATIWorkbench_h

#include "CATBaseUnknown.h"
#include "CATListOfCATString.h"
#include "CATString.h"

class CATCmdWorkbench;

CATDeclareHandler(CATIWorkbench, CATBaseUnknown)

class CATIWorkbench : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual void CreateCommands() = 0;
  virtual CATCmdWorkbench* CreateWorkbench() = 0;
  virtual CATString GetAddinInterface() = 0;
  virtual void GetCustomInterfaces(CATListOfCATString* oDefaultInterfaces, CATListOfCATString* oCustomInterfaces) = 0;
};

#endif
