// Marker of info nodes: only the late type "QKTInfoNode" implements it, so a successful cast
// tells that a node is an info node.
//
// Interface identifier: IID_QKTIInfoNode; handle: QKTIInfoNode_var.
#ifndef QKTIInfoNode_h
#define QKTIInfoNode_h

#include "CATBaseUnknown.h"

CATDeclareHandler(QKTIInfoNode, CATBaseUnknown)

class QKTIInfoNode : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIInfoNode();
  QKTIInfoNode(const QKTIInfoNode& iOther);
  QKTIInfoNode& operator=(const QKTIInfoNode& iOther);
  ~QKTIInfoNode() override;
};

#endif
