#include "QKTHashTableAttribute.h"

#include <cstring>

#include "QKTFailureChecks.h"
#include "QKTTextHash.h"

unsigned int operator%=(unsigned int& h, const CATUnicodeString& iText) {
  h = QKTTextHash(iText);
  return h;
}

QKTHashTableAttribute::QKTHashTableAttribute(const CATUnicodeString& iKey, const char* iKindName)
    : m_usKey(iKey), m_KeyHash(QKTTextHash(iKey)), m_KindName(iKindName ? iKindName : "") {}

QKTHashTableAttribute::QKTHashTableAttribute(const QKTHashTableAttribute& iOther) = default;
QKTHashTableAttribute& QKTHashTableAttribute::operator=(const QKTHashTableAttribute& iOther) = default;
QKTHashTableAttribute::~QKTHashTableAttribute() = default;

int QKTHashTableAttribute::operator==(const QKTHashTableAttribute& iOther) const {
  return (m_KeyHash == iOther.m_KeyHash && m_usKey == iOther.m_usKey) ? 1 : 0;
}

int QKTHashTableAttribute::operator!=(const QKTHashTableAttribute& iOther) const {
  return (*this == iOther) ? 0 : 1;
}

int QKTHashTableAttribute::IsAKindOf(const CATUnicodeString& iName) const {
  return std::strcmp(m_KindName, iName.ConvertToChar()) == 0 ? 1 : 0;
}

unsigned int QKTHashTableAttribute::Hash(QKTHashTableAttribute* pAttr) {
  QKT_ASSERT_THROW(pAttr != NULL);
  return pAttr->m_KeyHash;
}

int QKTHashTableAttribute::Compare(QKTHashTableAttribute* pAttr1, QKTHashTableAttribute* pAttr2) {
  if (!pAttr1 || !pAttr2) return -2;
  return (*pAttr1 == *pAttr2) ? 0 : 1;
}
