// How the host builds its workbenches. The add-ins of a workbench kind are the late types that
// the dictionary files list with the add-in interface of that kind ("QKTGeneralWksAddin
// CATIAfrGeneralWksAddin QKTUILib"); the host makes a component of each and calls its
// CreateCommands, then its CreateToolbars, and keeps the toolbars. A workshop is made by the
// factory (CATIGenericFactory, an extension of the application frame that the dictionary lists
// for "CATApplicationFrame") that answers its name: its commands, its command accesses, the
// add-ins of its add-in interface, then its workbench, made the same way by name, with its
// commands, toolbars and add-ins.
#ifndef CATAfrWorkbenchServices_h
#define CATAfrWorkbenchServices_h

#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATString.h"

class CATCmdContainer;

// Builds every add-in of the interface (CATIAfrGeneralWksAddin, CATIPrtWksAddin ...); the
// number of add-ins built. An add-in whose library or interface cannot be had is left out.
int CATAfrBuildAddins(const char* iAddinInterface);
// Enters the workshop of that name with the workbench of that name: S_OK, or E_FAIL when no
// factory makes the workshop (a workbench that cannot be made is left out).
HRESULT CATAfrBuildWorkshop(const CATString& iWorkshopName, const CATString& iWorkbenchName);
// The object the frame's factories make under that name, as the interface of that name (one
// reference, the caller's); null when none.
CATBaseUnknown* CATAfrCreateByFactory(const CATString& iName, const CATString& iInterfaceName);

// The toolbars (and workshop and workbench containers) built so far, in order (borrowed).
std::vector<CATCmdContainer*> CATAfrGetToolbars();
// The toolbar of that name, null when none was built.
CATCmdContainer* CATAfrGetToolbar(const CATString& iName);
// Releases what was built and deletes the headers the host keeps (the shell's end, tests).
void CATAfrResetWorkbenches();

#endif
