/*
 * Collects texts under one key, in one of two stores. Values go to m_Texts until GetValuesPtr is
 * first called; that call moves them to the list m_Values, which serves all later calls. The flag
 * m_bListHandedOut names the store in force, and every method that reads or changes single values
 * must follow it.
 */
#include "QKTHashTableStringListAttribute.h"

#include "QKTFailureChecks.h"

QKTHashTableStringListAttribute::QKTHashTableStringListAttribute(const CATUnicodeString& iKey)
    : QKTHashTableAttribute(iKey, "QKTHashTableStringListAttribute") {}

QKTHashTableStringListAttribute::QKTHashTableStringListAttribute(const QKTHashTableStringListAttribute& iOther) = default;
QKTHashTableStringListAttribute& QKTHashTableStringListAttribute::operator=(
    const QKTHashTableStringListAttribute& iOther) = default;
QKTHashTableStringListAttribute::~QKTHashTableStringListAttribute() = default;

// In list form a value already present is found by Locate and not appended again.
void QKTHashTableStringListAttribute::AppendValue(const CATUnicodeString& iValue) {
  QKTDebugUtil debug("QKTHashTableStringListAttribute::AppendValue", 0);
  if (!m_bListHandedOut)
    m_Texts.Add(iValue);
  else if (m_Values.Locate(iValue) == 0)
    m_Values.Append(iValue);
}

void QKTHashTableStringListAttribute::RemoveValue(const CATUnicodeString& iValue) {
  QKTDebugUtil debug("QKTHashTableStringListAttribute::RemoveValue", 0);
  const bool bRemoved = m_bListHandedOut ? m_Values.RemoveValue(iValue) != 0 : m_Texts.Remove(iValue);
  if (!bRemoved)
    QKT_TRACE("QKTHashTableStringListAttribute::RemoveValue -> value '" + iValue + "' did not exist in list !");
}

CATListValCATUnicodeString QKTHashTableStringListAttribute::GetValues() const {
  if (m_bListHandedOut) return m_Values;
  CATListValCATUnicodeString values(static_cast<int>(m_Texts.Size()));
  m_Texts.ForEach(0, [&](const CATUnicodeString& iText) { values.Append(iText); });
  return values;
}

// The switch is one way. The copy must come first, because GetValues reads m_Texts only while the
// flag is still unset; clearing or flagging earlier would lose the values.
CATListValCATUnicodeString* QKTHashTableStringListAttribute::GetValuesPtr() {
  if (!m_bListHandedOut) {
    m_Values = GetValues();
    m_Texts.ClearAll();
    m_bListHandedOut = true;
  }
  return &m_Values;
}

// Empties both stores but leaves the flag alone, so a list pointer handed out earlier still refers
// to the store in use.
void QKTHashTableStringListAttribute::RemoveAllValues() {
  m_Texts.ClearAll();
  m_Values.RemoveAll();
}

int QKTHashTableStringListAttribute::ListSize() const {
  return m_bListHandedOut ? m_Values.Size() : static_cast<int>(m_Texts.Size());
}

unsigned int QKTHashTableStringListAttribute::Hash(QKTHashTableStringListAttribute* pAttr) {
  return QKTHashTableAttribute::Hash(pAttr);
}

int QKTHashTableStringListAttribute::Compare(QKTHashTableStringListAttribute* pAttr1,
                                             QKTHashTableStringListAttribute* pAttr2) {
  return QKTHashTableAttribute::Compare(pAttr1, pAttr2);
}
