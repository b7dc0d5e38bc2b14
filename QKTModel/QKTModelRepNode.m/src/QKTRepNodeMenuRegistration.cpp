// The menu extensions of the rep node late type "QKTRepNode", registered when the library loads:
// its contextual menu, its contextual sub-menu and its selection filter, each a data extension.
#include "CATICSOFilter.h"
#include "CATIContextualMenu.h"
#include "CATIContextualSubMenu.h"
#include "QKTECSOFilterOnRepNode.h"
#include "QKTEContextualMenuOnRepNode.h"
#include "QKTEContextualSubMenuOnRepNode.h"

CATImplementClass(QKTEContextualMenuOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATIContextualMenu, QKTEContextualMenuOnRepNode)

CATImplementClass(QKTEContextualSubMenuOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATIContextualSubMenu, QKTEContextualSubMenuOnRepNode)

CATImplementClass(QKTECSOFilterOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATICSOFilter, QKTECSOFilterOnRepNode)
