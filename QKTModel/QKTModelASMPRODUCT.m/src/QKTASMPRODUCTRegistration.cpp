// The two data extensions of the host's product object "ASMPRODUCT", registered in this order
// when the library loads: the link to the PDM first, then the product-structure node.
#include "QKTELinkToQktOnASMPRODUCT.h"
#include "QKTEPsnNodeOnASMPRODUCT.h"

CATImplementClass(QKTELinkToQktOnASMPRODUCT, DataExtension, CATBaseUnknown, ASMPRODUCT)
CATImplementTIE(QKTILinkToQkt, QKTELinkToQktOnASMPRODUCT)

CATImplementClass(QKTEPsnNodeOnASMPRODUCT, DataExtension, CATBaseUnknown, ASMPRODUCT)
CATImplementTIE(QKTIPsnNode, QKTEPsnNodeOnASMPRODUCT)
