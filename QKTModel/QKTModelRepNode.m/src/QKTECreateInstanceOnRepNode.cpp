/*
 * Creates a rep node and hands it out through an untyped pointer. That pointer holds a
 * CATBaseUnknown address, so the receiver has to cast it back to that type and no other.
 */
#include "QKTECreateInstanceOnRepNode.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTRepNode.h"

QKTECreateInstanceOnRepNode::QKTECreateInstanceOnRepNode() = default;
QKTECreateInstanceOnRepNode::~QKTECreateInstanceOnRepNode() = default;

HRESULT QKTECreateInstanceOnRepNode::CreateInstance(void** oppInstance) {
  QKTDebugUtil debug("QKTECreateInstanceOnRepNode::CreateInstance", 0);
  if (!oppInstance) return E_POINTER;
  // The nothrow form returns null instead of throwing, which is what makes the E_OUTOFMEMORY
  // answer below reachable.
  QKTRepNode* pRepNode = new (std::nothrow) QKTRepNode();
  if (!pRepNode) return E_OUTOFMEMORY;
  *oppInstance = static_cast<CATBaseUnknown*>(pRepNode);
  return S_OK;
}
