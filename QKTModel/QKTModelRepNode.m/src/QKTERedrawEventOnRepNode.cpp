// CATIRedrawEvent on the late type "QKTRepNode": a redraw asked for a rep node is counted, so that
// the host shell and the tests can see which rep nodes were asked to refresh their tree entry.
#include "CATIRedrawEvent.h"
#include "QKTRepNode.h"

class QKTERedrawEventOnRepNode : public CATIRedrawEvent {
  CATDeclareClass

 public:
  QKTERedrawEventOnRepNode() = default;
  ~QKTERedrawEventOnRepNode() override = default;
  QKTERedrawEventOnRepNode(const QKTERedrawEventOnRepNode&) = delete;
  QKTERedrawEventOnRepNode& operator=(const QKTERedrawEventOnRepNode&) = delete;

  HRESULT Redraw(int /*iMode*/) override {
    ++m_count;
    return S_OK;
  }
  int GetRedrawCount() override { return m_count; }

 private:
  int m_count = 0;
};

CATImplementClass(QKTERedrawEventOnRepNode, DataExtension, CATBaseUnknown, QKTRepNode)
CATImplementTIE(CATIRedrawEvent, QKTERedrawEventOnRepNode)
