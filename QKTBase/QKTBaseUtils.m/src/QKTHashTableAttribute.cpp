#include "QKTHashTableAttribute.h"

#include "QKTFailureChecks.h"

unsigned int operator%=(unsigned int& h, const CATUnicodeString& iText) {
  h = 0;
  for (const char* p = iText.ConvertToChar(); *p; ++p)
    h = h * 65599u + static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(*p)));
  return h;
}

QKTHashTableAttribute::QKTHashTableAttribute(const CATUnicodeString& iKey, const CATUnicodeString& iKindName)
    : m_usKey(iKey), m_KeyHash(0), m_KindName(iKindName.ConvertToChar()) {
  m_KeyHash %= m_usKey;
}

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
  return m_KindName == CATString(iName.ConvertToChar()) ? 1 : 0;
}

unsigned int QKTHashTableAttribute::Hash(QKTHashTableAttribute* pAttr) {
  QKT_ASSERT_THROW(pAttr != NULL);
  return pAttr->m_KeyHash;
}

int QKTHashTableAttribute::Compare(QKTHashTableAttribute* pAttr1, QKTHashTableAttribute* pAttr2) {
  if (!pAttr1 || !pAttr2) return -2;
  return (*pAttr1 == *pAttr2) ? 0 : 1;
}
