// Keyed-table entry holding one counted handle on a node (or any host object).
#ifndef QKTHashTableQktNodeAttribute_h
#define QKTHashTableQktNodeAttribute_h

#include "CATBaseUnknown.h"
#include "QKTHashTableAttribute.h"

// Ties a text key to a host object, so that a table searched by key yields the node. SetValue
// exchanges the handle but leaves the key and its hash alone, so an entry can get another node
// while it sits in a table.
class QKTHashTableQktNodeAttribute : public QKTHashTableAttribute {
 public:
  explicit QKTHashTableQktNodeAttribute(const CATUnicodeString& iKey);
  QKTHashTableQktNodeAttribute(const CATUnicodeString& iKey, const CATBaseUnknown_var& ispNode);
  QKTHashTableQktNodeAttribute(const QKTHashTableQktNodeAttribute& iOther);
  QKTHashTableQktNodeAttribute& operator=(const QKTHashTableQktNodeAttribute& iOther);
  // Releases the handle.
  ~QKTHashTableQktNodeAttribute() override;

  // The reference points into the entry: copy the handle if it must outlast the entry or a later
  // SetValue.
  const CATBaseUnknown_var& GetValue() const { return m_spNode; }
  void SetValue(const CATBaseUnknown_var& ispNode) { m_spNode = ispNode; }

  static unsigned int Hash(QKTHashTableQktNodeAttribute* pAttr);
  static int Compare(QKTHashTableQktNodeAttribute* pAttr1, QKTHashTableQktNodeAttribute* pAttr2);

 private:
  CATBaseUnknown_var m_spNode;
};

CATHTAB_DECLARE_DERIVED(QKTHashTableQktNodeAttribute, QKTHashTableAttribute)

#endif
