#include "QKTHashTableStringListAttribute.h"

#include "QKTFailureChecks.h"

QKTHashTableStringListAttribute::QKTHashTableStringListAttribute(const CATUnicodeString& iKey)
    : QKTHashTableAttribute(iKey, "QKTHashTableStringListAttribute") {}

QKTHashTableStringListAttribute::QKTHashTableStringListAttribute(const QKTHashTableStringListAttribute& iOther) = default;
QKTHashTableStringListAttribute& QKTHashTableStringListAttribute::operator=(
    const QKTHashTableStringListAttribute& iOther) = default;
QKTHashTableStringListAttribute::~QKTHashTableStringListAttribute() = default;

void QKTHashTableStringListAttribute::AppendValue(const CATUnicodeString& iValue) {
  QKTDebugUtil debug("QKTHashTableStringListAttribute::AppendValue", 0);
  if (m_Values.Locate(iValue) == 0) m_Values.Append(iValue);
}

void QKTHashTableStringListAttribute::RemoveValue(const CATUnicodeString& iValue) {
  QKTDebugUtil debug("QKTHashTableStringListAttribute::RemoveValue", 0);
  if (m_Values.RemoveValue(iValue) == 0)
    QKT_TRACE("QKTHashTableStringListAttribute::RemoveValue -> value '" + iValue + "' did not exist in list !");
}

unsigned int QKTHashTableStringListAttribute::Hash(QKTHashTableStringListAttribute* pAttr) {
  return QKTHashTableAttribute::Hash(pAttr);
}

int QKTHashTableStringListAttribute::Compare(QKTHashTableStringListAttribute* pAttr1,
                                             QKTHashTableStringListAttribute* pAttr2) {
  return QKTHashTableAttribute::Compare(pAttr1, pAttr2);
}
