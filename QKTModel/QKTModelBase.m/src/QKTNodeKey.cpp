/*
 * Hands out key blocks, each a key text with its hash. QKTNodeKeyOf passes on the block a node
 * already holds when the node is a QKTENodeAttributesOnNode, and otherwise asks the interface for
 * text and hash and has Make build a new block.
 */
#include "QKTNodeKey.h"

#include "QKTENodeAttributesOnNode.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"
#include "QKTINodeAttributes.h"

const unsigned int QKTNodeKeyRef::s_uiEmptyHash = 0;

const CATUnicodeString& QKTNodeKeyRef::EmptyText() {
  // Kept for the life of the process: a node may answer its key while the statics go.
  static const CATUnicodeString* s_pEmpty = new CATUnicodeString;
  return *s_pEmpty;
}

QKTNodeKeyRef QKTNodeKey::Make(const CATUnicodeString& iusText, unsigned int iHash) {
  return QKTNodeKeyRef(new QKTNodeKey(iusText, iHash));
}

QKTNodeKeyRef QKTNodeKey::Make(const CATUnicodeString& iusText) {
  // The hash must start from zero as KeyHash in the container does, or a key filed under one would
  // not be found by the other.
  unsigned int uiHash = 0;
  uiHash %= iusText;
  return Make(iusText, uiHash);
}

HRESULT QKTNodeKeyOf(QKTINodeAttributes* ipAttributes, QKTNodeKeyRef* pKey) {
  QKT_ASSERT(ipAttributes != NULL);
  QKT_ASSERT(pKey != NULL);
  const QKTENodeAttributesOnNode* pOurs = dynamic_cast<const QKTENodeAttributesOnNode*>(ipAttributes);
  if (pOurs && pOurs->HeldKey()) {
    *pKey = pOurs->HeldKey();
    QKT_RETURN_OK;
  }
  CATUnicodeString usKey;
  QKT_CHECK_HR(ipAttributes->GetKey(&usKey), "ipAttributes->GetKey");
  *pKey = QKTNodeKey::Make(usKey, ipAttributes->GetKeyHash());
  QKT_RETURN_OK;
}
