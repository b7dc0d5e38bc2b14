// Implementation class of the late type "QKTRepNode", which derives from "QKTNode": the component
// all rep node extensions attach to. Its key, attributes and relations are those of every node;
// it adds no data.
#ifndef QKTRepNode_h
#define QKTRepNode_h

#include "QKTNode.h"

class QKTRepNode : public QKTNode {
  CATDeclareClass

 public:
  QKTRepNode() = default;
  ~QKTRepNode() override = default;
  QKTRepNode(const QKTRepNode&) = delete;
  QKTRepNode& operator=(const QKTRepNode&) = delete;
};

#endif
