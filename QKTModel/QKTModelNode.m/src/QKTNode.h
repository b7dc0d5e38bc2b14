// Implementation class of the late type "QKTNode": the component carries no data of its own;
// its key, attributes and relations live in the data extensions of the late type.
#ifndef QKTNode_h
#define QKTNode_h

#include "CATBaseUnknown.h"

class QKTNode : public CATBaseUnknown {
  CATDeclareClass

 public:
  QKTNode() = default;
  ~QKTNode() override = default;
  QKTNode(const QKTNode&) = delete;
  QKTNode& operator=(const QKTNode&) = delete;
};

#endif
