// The extensions that make a rep node an object of the host's trees, menus and dialogs,
// registered when the library loads, in the order of the rep node's dictionary table. The
// rep node's own extension (QKTIRepNode) and its menu extensions register with their classes.
#include "QKTEAliasOnRepNode.h"
#include "QKTECreateInstanceOnRepNode.h"
#include "QKTECutAndPastableOnRepNode.h"
#include "QKTELinkToPsnOnRepNode.h"
#include "QKTENavigModifyOnRepNode_node.h"
#include "QKTENavigateObjectOnRepNode.h"
#include "QKTERootPropertiesOnRepNode.h"
#include "QKTEUIActivateOnRepNode.h"

CATImplementClass(QKTEAliasOnRepNode, CodeExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATIAlias, QKTEAliasOnRepNode)

CATImplementClass(QKTECreateInstanceOnRepNode, CodeExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATICreateInstance, QKTECreateInstanceOnRepNode)

CATImplementClass(QKTECutAndPastableOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATICutAndPastable, QKTECutAndPastableOnRepNode)

CATImplementClass(QKTELinkToPsnOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(QKTILinkToPsn, QKTELinkToPsnOnRepNode)

// The host gives the tree node of a rep node the late type "QKTRepNode_node".
CATImplementClass(QKTENavigModifyOnRepNode_node, DataExtension, CATBaseUnknown, QKTRepNode_node)
CATImplementTIE(CATINavigModify, QKTENavigModifyOnRepNode_node)

CATImplementClass(QKTENavigateObjectOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATINavigateObject, QKTENavigateObjectOnRepNode)

CATImplementClass(QKTERootPropertiesOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATIRootProperties, QKTERootPropertiesOnRepNode)

CATImplementClass(QKTEUIActivateOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATIUIActivate, QKTEUIActivateOnRepNode)
