/*
 * Pairs a key with one text value for storage in a hash table; the name-value set keeps its pairs
 * in this form. Equality and hash come from the key alone, so the value can be changed without
 * disturbing the lookup.
 */
#include "QKTHashTableStringAttribute.h"

QKTHashTableStringAttribute::QKTHashTableStringAttribute(const CATUnicodeString& iKey)
    : QKTHashTableAttribute(iKey, "QKTHashTableStringAttribute") {}

QKTHashTableStringAttribute::QKTHashTableStringAttribute(const CATUnicodeString& iKey, const CATUnicodeString& iValue)
    : QKTHashTableAttribute(iKey, "QKTHashTableStringAttribute"), m_usValue(iValue) {}

QKTHashTableStringAttribute::QKTHashTableStringAttribute(const QKTHashTableStringAttribute& iOther) = default;
QKTHashTableStringAttribute& QKTHashTableStringAttribute::operator=(const QKTHashTableStringAttribute& iOther) = default;
QKTHashTableStringAttribute::~QKTHashTableStringAttribute() = default;

unsigned int QKTHashTableStringAttribute::Hash(QKTHashTableStringAttribute* pAttr) {
  return QKTHashTableAttribute::Hash(pAttr);
}

// Entries A=1 and A=2 compare as equal (0), since the values are not looked at.
int QKTHashTableStringAttribute::Compare(QKTHashTableStringAttribute* pAttr1, QKTHashTableStringAttribute* pAttr2) {
  return QKTHashTableAttribute::Compare(pAttr1, pAttr2);
}
