// A node's key, held once: the text and its hash (operator%= of QKTHashTableAttribute.h) in one
// block that never changes once made, counted by the handles that hold it. The node's attribute
// part holds the key it was given; its PDM part holds the same block when the PDM key has the
// same text; a node container holds the block its node was filed under. Giving a node a new key
// makes a new block, so whoever holds the old one keeps exactly what it had: a container still
// finds the node under the key it was filed with, a PDM key stays what it was when it was set.
//
// The blocks come from a pool of their own (QKTNodeBlockPool): 56 bytes a key, no allocator
// overhead. One thread, like the rest of the add-in.
#ifndef QKTNodeKey_h
#define QKTNodeKey_h

#include "CATUnicodeString.h"
#include "QKTNodeBlockPool.h"

class QKTINodeAttributes;
class QKTNodeKeyRef;

class QKTNodeKey : public QKTPooled<QKTNodeKey> {
 public:
  // A block of the text and the hash given (the hash a node answers for its key, which for a
  // node of another make need not be the text's).
  static QKTNodeKeyRef Make(const CATUnicodeString& iusText, unsigned int iHash);
  // A block of the text and the text's hash.
  static QKTNodeKeyRef Make(const CATUnicodeString& iusText);

  const CATUnicodeString& Text() const { return m_usText; }
  const unsigned int& Hash() const { return m_uiHash; }

 private:
  friend class QKTNodeKeyRef;
  QKTNodeKey(const CATUnicodeString& iusText, unsigned int iHash) : m_usText(iusText), m_uiHash(iHash) {}
  QKTNodeKey(const QKTNodeKey&) = delete;
  QKTNodeKey& operator=(const QKTNodeKey&) = delete;

  CATUnicodeString m_usText;
  unsigned int m_uiHash;
  unsigned int m_uiRefs = 0;
};

// A counted handle on a key block; a null handle stands for the empty key (hash 0), which is
// what a node given no key answers.
class QKTNodeKeyRef {
 public:
  QKTNodeKeyRef() = default;
  QKTNodeKeyRef(const QKTNodeKeyRef& iOther) : m_p(iOther.m_p) {
    if (m_p) ++m_p->m_uiRefs;
  }
  QKTNodeKeyRef(QKTNodeKeyRef&& ioOther) noexcept : m_p(ioOther.m_p) { ioOther.m_p = nullptr; }
  ~QKTNodeKeyRef() { Drop(); }
  QKTNodeKeyRef& operator=(QKTNodeKeyRef iOther) noexcept {
    QKTNodeKey* p = iOther.m_p;
    iOther.m_p = m_p;
    m_p = p;
    return *this;
  }

  explicit operator bool() const { return m_p != nullptr; }
  const QKTNodeKey* Get() const { return m_p; }
  const CATUnicodeString& Text() const { return m_p ? m_p->m_usText : EmptyText(); }
  const unsigned int& Hash() const { return m_p ? m_p->m_uiHash : s_uiEmptyHash; }
  void Reset() {
    Drop();
    m_p = nullptr;
  }

 private:
  friend class QKTNodeKey;
  explicit QKTNodeKeyRef(QKTNodeKey* ipKey) : m_p(ipKey) { ++m_p->m_uiRefs; }
  void Drop() {
    if (m_p && --m_p->m_uiRefs == 0) delete m_p;
  }
  static const CATUnicodeString& EmptyText();
  static const unsigned int s_uiEmptyHash;

  QKTNodeKey* m_p = nullptr;
};

// The key block a node answers through its attribute part: the block it holds when it is a node
// of this library, else one made of what GetKey and GetKeyHash answer. Fails as GetKey fails.
HRESULT QKTNodeKeyOf(QKTINodeAttributes* ipAttributes, QKTNodeKeyRef* pKey);

#endif
