// CATIRedrawEvent on the late type "QKTRepNode": the host's adapter counts the redraws asked for a
// rep node and redraws the navigation-tree elements that show it.
#include "CATExtIRedrawEvent.h"
#include "QKTRepNode.h"

class QKTERedrawEventOnRepNode : public CATExtIRedrawEvent {
  CATDeclareClass

 public:
  QKTERedrawEventOnRepNode() = default;
  ~QKTERedrawEventOnRepNode() override = default;
  QKTERedrawEventOnRepNode(const QKTERedrawEventOnRepNode&) = delete;
  QKTERedrawEventOnRepNode& operator=(const QKTERedrawEventOnRepNode&) = delete;
};

CATImplementClass(QKTERedrawEventOnRepNode, DataExtension, CATExtIRedrawEvent, QKTRepNode)
CATImplementTIE(CATIRedrawEvent, QKTERedrawEventOnRepNode)
