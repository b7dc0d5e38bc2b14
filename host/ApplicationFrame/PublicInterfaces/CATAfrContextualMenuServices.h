// What the host does on a right click on an object: it asks the object for its contextual
// sub-menu (CATIContextualSubMenu) and then for its contextual menu (CATIContextualMenu), and
// shows them. Headless: the menu is listed as rows (see CATCmdAccessRow).
#ifndef CATAfrContextualMenuServices_h
#define CATAfrContextualMenuServices_h

#include <vector>

#include "CATBaseUnknown.h"
#include "CATCmdAccess.h"

// The rows of the object's menu: the entries of its contextual menu, then, when the object
// contributes a sub-menu, that container with its entries. E_INVALIDARG for a null object,
// E_NOINTERFACE when it has no contextual menu, the menu's failure when it fails (the rows then
// list what it handed out, if anything).
HRESULT CATAfrShowContextualMenu(CATBaseUnknown* iObject, std::vector<CATCmdAccessRow>& oRows);

#endif
