// Creation of the rep node's implementation object (CATICreateInstance on "QKTRepNode"), asked
// by the host's component factory when a rep node is created by its late-type name.
#ifndef QKTECreateInstanceOnRepNode_h
#define QKTECreateInstanceOnRepNode_h

#include "CATICreateInstance.h"

class QKTECreateInstanceOnRepNode : public CATICreateInstance {
  CATDeclareClass

 public:
  QKTECreateInstanceOnRepNode();
  ~QKTECreateInstanceOnRepNode() override;
  QKTECreateInstanceOnRepNode(const QKTECreateInstanceOnRepNode&) = delete;
  QKTECreateInstanceOnRepNode& operator=(const QKTECreateInstanceOnRepNode&) = delete;

  // A new QKTRepNode with the caller's one reference; E_OUTOFMEMORY with nothing stored.
  HRESULT CreateInstance(void** oppInstance) override;
};

#endif
