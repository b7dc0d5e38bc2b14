// The late type "QKTInfoNode": a "QKTNode" that also answers the marker interface QKTIInfoNode.
#include "QKTIInfoNode.h"
#include "QKTNode.h"

class QKTInfoNode : public QKTNode {
  CATDeclareClass
};
CATImplementClass(QKTInfoNode, Implementation, QKTNode, CATNull)

class QKTEInfoNodeOnInfoNode : public QKTIInfoNode {
  CATDeclareClass
};
CATImplementClass(QKTEInfoNodeOnInfoNode, DataExtension, CATBaseUnknown, QKTInfoNode)
CATImplementTIE(QKTIInfoNode, QKTEInfoNodeOnInfoNode)
