// The extensions that make a rep node an object of the host's trees, menus and dialogs,
// registered when the library loads, in the order of the rep node's dictionary table. The
// rep node's own extension (QKTIRepNode) and its menu extensions register with their classes.
#include "QKTEAliasOnRepNode.h"
#include "QKTERootPropertiesOnRepNode.h"
#include "QKTEUIActivateOnRepNode.h"

CATImplementClass(QKTEAliasOnRepNode, CodeExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATIAlias, QKTEAliasOnRepNode)

CATImplementClass(QKTERootPropertiesOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATIRootProperties, QKTERootPropertiesOnRepNode)

CATImplementClass(QKTEUIActivateOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATIUIActivate, QKTEUIActivateOnRepNode)
