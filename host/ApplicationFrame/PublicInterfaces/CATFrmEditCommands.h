// The Edit commands Copy, Paste and Delete on a window, as the host runs them: they work through
// the clipboard behaviour (CATICutAndPastable) of the root container of the window's document
// (CATInit::GetRootContainer), on the objects of the editor's current selection (the last object
// of each selected path). The host keeps the object the last copy extracted.
#ifndef CATFrmEditCommands_h
#define CATFrmEditCommands_h

#include <string>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"

class CATFrmWindow;

// Copy: the selected objects that the container takes (BoundaryExtract) are extracted; the
// result is kept for the next paste. False, with the reason, when the window's document has no
// container that copies.
bool CATFrmEditCopy(CATFrmWindow* iWindow, std::string* oError);
// Paste of the kept object onto the targets (none: into the window).
bool CATFrmEditPaste(CATFrmWindow* iWindow, const CATListValCATBaseUnknown_var& iTargets, std::string* oError);
// Delete: the selected objects and what goes with them (BoundaryRemove) are removed; oRemoved
// receives what Remove answered.
bool CATFrmEditDelete(CATFrmWindow* iWindow, int* oRemoved, std::string* oError);

// The object the last copy extracted (null after a copy that extracted nothing).
CATBaseUnknown_var CATFrmGetClipboardObject();
// Forgets it (the shell at its end, test fixtures).
void CATFrmClearClipboard();

#endif
