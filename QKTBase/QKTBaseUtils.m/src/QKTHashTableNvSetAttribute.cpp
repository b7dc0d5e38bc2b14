/*
 * Stores name-value pairs as string entries in an inner hash table, and is itself an entry that an
 * outer table finds by its own key. A write looks the name up first, then either moves the
 * existing pair to the end with its new value or inserts a new one; reads and removals go through
 * the same lookup by name. The set owns its pairs: they are deleted on removal, on replacement and
 * with the set.
 */
#include "QKTHashTableNvSetAttribute.h"

#include <memory>

#include "CATError.h"

#include "QKTFailureChecks.h"
#include "QKTHashTableUtil.h"

// A set usually holds a handful of names, and the session index keeps one per PDM key of a
// load: the inner table starts small (it grows with its names) instead of with a hundred
// buckets for every set.
QKTHashTableNvSetAttribute::QKTHashTableNvSetAttribute(const CATUnicodeString& iKey)
    : QKTHashTableAttribute(iKey, "QKTHashTableNvSetAttribute"),
      m_NvSetHashTable(&QKTHashTableAttribute::Hash, &QKTHashTableAttribute::Compare, 4) {}

// The table holds bare pointers, so the pairs must be deleted here, while the table still exists;
// the flag 1 asks for that.
QKTHashTableNvSetAttribute::~QKTHashTableNvSetAttribute() {
  QKTDebugUtil debug("QKTHashTableNvSetAttribute::~QKTHashTableNvSetAttribute", 0);
  QKT_CHECK_HR_TRACE(QKTHashTableUtil::RemoveAll(&m_NvSetHashTable, 1), "QKTHashTableUtil::RemoveAll");
}

HRESULT QKTHashTableNvSetAttribute::SetValue(const CATUnicodeString& usName, const CATUnicodeString& usValue) {
  QKTDebugUtil debug("QKTHashTableNvSetAttribute::SetValue", 0);
  QKT_ASSERT(usName.GetLengthInChar() > 0);
  QKTHashTableAttribute* pFound = NULL;
  // A miss is the normal case for a new name, so the last argument 0 keeps it out of the not-found
  // count.
  if (SUCCEEDED(QKTHashTableUtil::Find(usName, &m_NvSetHashTable, &pFound, 0))) {
    // The pair takes the new value and goes to the end of the set, as a new pair replacing it
    // would: the entry is taken out and put back instead of made again.
    QKTHashTableStringAttribute* pPair = static_cast<QKTHashTableStringAttribute*>(pFound);
    // Removed without deleting (flag 0), because the same object is changed and inserted again
    // just below. The new value does not touch the key or its cached hash.
    QKT_CHECK_HR(QKTHashTableUtil::Remove(pPair, &m_NvSetHashTable, 0), "QKTHashTableUtil::Remove");
    pPair->SetValue(usValue);
    const int stored = m_NvSetHashTable.Insert(pPair);
    QKT_ASSERT(stored == 1);
    QKT_RETURN_OK;
  }
  // Clears the error state of the failed lookup, so that it is not taken for a failure of this
  // call.
  CATError::CATCleanLastError();
  HRESULT hr = QKTHashTableUtil::Insert(std::make_unique<QKTHashTableStringAttribute>(usName, usValue),
                                        &m_NvSetHashTable, 1, 0);
  QKT_CHECK_HR(hr, "QKTHashTableUtil::Insert");
  QKT_RETURN_OK;
}

HRESULT QKTHashTableNvSetAttribute::GetValue(const CATUnicodeString& usName, CATUnicodeString* pusValue) const {
  QKTDebugUtil debug("QKTHashTableNvSetAttribute::GetValue", 0);
  QKT_ASSERT(usName.GetLengthInChar() > 0);
  QKT_ASSERT(pusValue != NULL);
  QKTHashTableAttribute* pFound = NULL;
  // Here a miss is a failure and is counted. The cast below relies on SetValue storing nothing but
  // string entries.
  HRESULT hr = QKTHashTableUtil::Find(usName, &m_NvSetHashTable, &pFound, 1);
  QKT_CHECK_HR(hr, "QKTHashTableUtil::Find");
  *pusValue = static_cast<QKTHashTableStringAttribute*>(pFound)->GetValue();
  QKT_RETURN_OK;
}

HRESULT QKTHashTableNvSetAttribute::RemoveValue(const CATUnicodeString& usName) {
  QKTDebugUtil debug("QKTHashTableNvSetAttribute::RemoveValue", 0);
  QKT_ASSERT(usName.GetLengthInChar() > 0);
  // An unknown name still ends in success: the call by key traces it and returns OK. A pair that
  // is found is deleted.
  HRESULT hr = QKTHashTableUtil::Remove(usName, &m_NvSetHashTable, 1, 1);
  QKT_CHECK_HR(hr, "QKTHashTableUtil::Remove");
  QKT_RETURN_OK;
}

// Merges into the set without clearing it first. The lists are matched by position, from 1. A
// failing pair ends the loop and the earlier ones stay set. Names A, B, A with values 1, 2, 3
// leave B=2, then A=3.
HRESULT QKTHashTableNvSetAttribute::SetNvSet(const CATListValCATUnicodeString& NvNames,
                                             const CATListValCATUnicodeString& NvValues) {
  QKTDebugUtil debug("QKTHashTableNvSetAttribute::SetNvSet", 0);
  QKT_ASSERT(NvNames.Size() == NvValues.Size());
  for (int i = 1; i <= NvNames.Size(); ++i) {
    HRESULT hr = SetValue(NvNames[i], NvValues[i]);
    QKT_CHECK_HR(hr, "SetValue");
  }
  QKT_RETURN_OK;
}

HRESULT QKTHashTableNvSetAttribute::GetNvSet(CATListValCATUnicodeString* pNvNames,
                                             CATListValCATUnicodeString* pNvValues) const {
  QKTDebugUtil debug("QKTHashTableNvSetAttribute::GetNvSet", 0);
  QKT_ASSERT(pNvNames != NULL);
  QKT_ASSERT(pNvValues != NULL);
  // Both lists are emptied first and then filled in step, so position i in one belongs to position
  // i in the other.
  pNvNames->RemoveAll();
  pNvValues->RemoveAll();
  for (QKTHashTableStringAttribute* p = m_NvSetHashTable.Next(NULL); p; p = m_NvSetHashTable.Next(p)) {
    pNvNames->Append(p->GetKey());
    pNvValues->Append(p->GetValue());
  }
  QKT_RETURN_OK;
}

void QKTHashTableNvSetAttribute::PrintValues() const {
  QKTDebugUtil debug("QKTHashTableNvSetAttribute::PrintValues", 0);
  if (!QKTDebugUtil::GetDebugStatus()) return;
  QKTDebugUtil::OutputString("Name-Value-Set [" + GetKey() + "]:");
  // The pairs on one line: "[name]->[value]" joined by ", ".
  CATUnicodeString usLine;
  for (QKTHashTableStringAttribute* p = m_NvSetHashTable.Next(NULL); p; p = m_NvSetHashTable.Next(p)) {
    // The line is empty just before the first pair, so the separator stands between pairs and not
    // in front: "[A]->[1], [B]->[2]".
    if (!usLine.IsNull()) usLine += ", ";
    usLine += "[" + p->GetKey() + "]->[" + p->GetValue() + "]";
  }
  QKTDebugUtil::OutputString(usLine);
}

unsigned int QKTHashTableNvSetAttribute::Hash(QKTHashTableNvSetAttribute* pAttr) {
  return QKTHashTableAttribute::Hash(pAttr);
}

int QKTHashTableNvSetAttribute::Compare(QKTHashTableNvSetAttribute* pAttr1, QKTHashTableNvSetAttribute* pAttr2) {
  return QKTHashTableAttribute::Compare(pAttr1, pAttr2);
}
