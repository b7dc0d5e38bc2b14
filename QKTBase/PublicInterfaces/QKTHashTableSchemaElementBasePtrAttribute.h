// Keyed-table entry pointing at a schema element. The schema owns its elements: the entry
// never deletes the element.
#ifndef QKTHashTableSchemaElementBasePtrAttribute_h
#define QKTHashTableSchemaElementBasePtrAttribute_h

#include "QKTHashTableAttribute.h"

// Lets a table searched by text key yield a schema element, held as a plain pointer beside the
// base class's key and hash. The element's type is only declared here, since the entry stores and
// hands on its address without using its members.
class QKTSchemaElementBase;

class QKTHashTableSchemaElementBasePtrAttribute : public QKTHashTableAttribute {
 public:
  explicit QKTHashTableSchemaElementBasePtrAttribute(const CATUnicodeString& iKey);
  QKTHashTableSchemaElementBasePtrAttribute(const CATUnicodeString& iKey, QKTSchemaElementBase* ipElement);
  QKTHashTableSchemaElementBasePtrAttribute(const QKTHashTableSchemaElementBasePtrAttribute& iOther);
  QKTHashTableSchemaElementBasePtrAttribute& operator=(const QKTHashTableSchemaElementBasePtrAttribute& iOther);
  ~QKTHashTableSchemaElementBasePtrAttribute() override;

  QKTSchemaElementBase* GetValue() const { return m_pElement; }
  // The former element is not deleted, and key and hash stay, so the entry keeps its place in a
  // table.
  void SetValue(QKTSchemaElementBase* ipElement) { m_pElement = ipElement; }

  static unsigned int Hash(QKTHashTableSchemaElementBasePtrAttribute* pAttr);
  static int Compare(QKTHashTableSchemaElementBasePtrAttribute* pAttr1,
                     QKTHashTableSchemaElementBasePtrAttribute* pAttr2);

 private:
  // Holds no reference count, so it dangles once the schema deletes the element.
  QKTSchemaElementBase* m_pElement;
};

#endif
