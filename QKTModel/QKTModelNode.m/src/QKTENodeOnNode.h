// QKTINode on every node: the description text and the PDM class, delegated to the PDM node or
// rep node interface when the node has one, "?" otherwise.
#ifndef QKTENodeOnNode_h
#define QKTENodeOnNode_h

#include "QKTINode.h"
#include "QKTNodeBlockPool.h"

class QKTENodeOnNode : public QKTINode, public QKTPooled<QKTENodeOnNode> {
  CATDeclareClass

 public:
  QKTENodeOnNode() = default;
  ~QKTENodeOnNode() override = default;
  QKTENodeOnNode(const QKTENodeOnNode&) = delete;
  QKTENodeOnNode& operator=(const QKTENodeOnNode&) = delete;

  HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) override;
  HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) override;
};

#endif
