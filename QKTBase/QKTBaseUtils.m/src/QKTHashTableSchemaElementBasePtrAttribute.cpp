/*
 * Maps a key to a schema element through a bare pointer, for lookup in a hash table. The entry
 * does not own the element and copies of the entry share it, so the element must outlive every use
 * made of the pointer. Table order and equality depend on the key alone.
 */
#include "QKTHashTableSchemaElementBasePtrAttribute.h"

// With a key alone the pointer is null, so such an entry can be found in a table and still have no
// element.
QKTHashTableSchemaElementBasePtrAttribute::QKTHashTableSchemaElementBasePtrAttribute(const CATUnicodeString& iKey)
    : QKTHashTableAttribute(iKey, "QKTHashTableSchemaElementBasePtrAttribute"), m_pElement(NULL) {}

QKTHashTableSchemaElementBasePtrAttribute::QKTHashTableSchemaElementBasePtrAttribute(const CATUnicodeString& iKey,
                                                                                     QKTSchemaElementBase* ipElement)
    : QKTHashTableAttribute(iKey, "QKTHashTableSchemaElementBasePtrAttribute"), m_pElement(ipElement) {}

QKTHashTableSchemaElementBasePtrAttribute::QKTHashTableSchemaElementBasePtrAttribute(
    const QKTHashTableSchemaElementBasePtrAttribute& iOther) = default;
QKTHashTableSchemaElementBasePtrAttribute& QKTHashTableSchemaElementBasePtrAttribute::operator=(
    const QKTHashTableSchemaElementBasePtrAttribute& iOther) = default;

// The element belongs to the schema.
QKTHashTableSchemaElementBasePtrAttribute::~QKTHashTableSchemaElementBasePtrAttribute() { m_pElement = NULL; }

unsigned int QKTHashTableSchemaElementBasePtrAttribute::Hash(QKTHashTableSchemaElementBasePtrAttribute* pAttr) {
  return QKTHashTableAttribute::Hash(pAttr);
}

int QKTHashTableSchemaElementBasePtrAttribute::Compare(QKTHashTableSchemaElementBasePtrAttribute* pAttr1,
                                                       QKTHashTableSchemaElementBasePtrAttribute* pAttr2) {
  return QKTHashTableAttribute::Compare(pAttr1, pAttr2);
}
