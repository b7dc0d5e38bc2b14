#include "QKTHashTableUtil.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTTextHash.h"

int QKTHashTableUtil::s_NbFoundByHashKey = 0;
int QKTHashTableUtil::s_NbFoundByTraversingTable = 0;
int QKTHashTableUtil::s_NbNotFound = 0;

namespace {

// The lookup statistics count from the load of the process.
void ResetLookupStatistics() {
  QKTHashTableUtil::s_NbFoundByHashKey = 0;
  QKTHashTableUtil::s_NbFoundByTraversingTable = 0;
  QKTHashTableUtil::s_NbNotFound = 0;
}
const QKTProcessStateRegistration s_LookupStatisticsRegistration(&ResetLookupStatistics);

}  // namespace

namespace {

// Exact equality of two texts, inline: keys are short, and a call of the library's byte
// comparison costs more than comparing them here a word at a time; the last word of a text of
// eight bytes or more is the one that ends with it (overlapping the one before).
inline bool SameKey(const CATUnicodeString& iA, const CATUnicodeString& iB) {
  const std::string& a = iA.StdString();
  const std::string& b = iB.StdString();
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char* pa = a.data();
  const char* pb = b.data();
  if (n < 8) return std::memcmp(pa, pb, n) == 0;
  uint64_t wa, wb;
  for (size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&wa, pa + i, 8);
    std::memcpy(&wb, pb + i, 8);
    if (wa != wb) return false;
  }
  std::memcpy(&wa, pa + n - 8, 8);
  std::memcpy(&wb, pb + n - 8, 8);
  return wa == wb;
}

// The stored entry of the key whose text hash is iHash, or null; counts a hit by the way it
// was found.
inline QKTHashTableAttribute* Lookup(const CATUnicodeString& iKey, unsigned int iHash,
                                     const CATHashTabQKTHashTableAttribute* pHashTable) {
  QKTHashTableAttribute* pLocated = pHashTable->LocateByHash(iHash);
  if (!pLocated) return NULL;
  if (SameKey(pLocated->GetKey(), iKey)) {
    ++QKTHashTableUtil::s_NbFoundByHashKey;
    return pLocated;
  }
  // Another key with the same hash was located first: look at the later entries of that
  // hash, in the table's order.
  for (QKTHashTableAttribute* p = pHashTable->LocateByHash(iHash, pLocated); p; p = pHashTable->LocateByHash(iHash, p)) {
    if (p->GetKeyHash() == iHash && SameKey(p->GetKey(), iKey)) {
      ++QKTHashTableUtil::s_NbFoundByTraversingTable;
      return p;
    }
  }
  return NULL;
}

}  // namespace

HRESULT QKTHashTableUtil::Find(const CATUnicodeString& iKey, const CATHashTabQKTHashTableAttribute* pHashTable,
                               QKTHashTableAttribute** ppAttribute, const unsigned char& iCountNotFound) {
  QKTDebugUtil debug("QKTHashTableUtil::Find", 0);
  QKT_ASSERT(pHashTable != NULL);
  QKT_ASSERT(ppAttribute != NULL);
  *ppAttribute = Lookup(iKey, QKTTextHash(iKey), pHashTable);
  if (*ppAttribute) QKT_RETURN_OK;
  if (iCountNotFound) ++s_NbNotFound;
  QKT_RETURN_FAIL;
}

HRESULT QKTHashTableUtil::Insert(std::unique_ptr<QKTHashTableAttribute> pAttribute,
                                 CATHashTabQKTHashTableAttribute* pHashTable, const unsigned char& iDeleteReplaced,
                                 const unsigned char& iFailIfExists) {
  QKTDebugUtil debug("QKTHashTableUtil::Insert", 0);
  QKT_ASSERT(pAttribute != NULL);
  QKT_ASSERT(pHashTable != NULL);
  // The entry's cached hash is the hash of its key: no need to compute it again.
  QKTHashTableAttribute* pStored = Lookup(pAttribute->GetKey(), pAttribute->GetKeyHash(), pHashTable);
  if (!pStored) {
    const int stored = pHashTable->Insert(pAttribute.get());
    QKT_ASSERT(stored == 1);  // else the entry goes with pAttribute
    pAttribute.release();     // the table's now
    QKT_RETURN_OK;
  }
  if (iFailIfExists) {
    QKT_TRACE("QKTHashTableUtil::Insert -> the key '" + pAttribute->GetKey() + "' already exists in this hash table !");
    QKT_RETURN_ERROR(QKTMessageUtil::KeyAlreadyExistsInTableError(pAttribute->GetKey()));
  }
  if (pStored == pAttribute.get()) {
    // The very entry is stored already (the table owns it twice over): replacing it by itself
    // changes nothing, and it must stay alive.
    pAttribute.release();
    QKT_RETURN_OK;
  }
  HRESULT hr = Remove(pStored, pHashTable, iDeleteReplaced);
  QKT_CHECK_HR(hr, "Remove");
  const int stored = pHashTable->Insert(pAttribute.get());
  QKT_ASSERT(stored == 1);
  pAttribute.release();
  QKT_RETURN_OK;
}

HRESULT QKTHashTableUtil::Remove(QKTHashTableAttribute* pAttributeToBeRemoved,
                                 CATHashTabQKTHashTableAttribute* pHashTable, const unsigned char& iDelete) {
  QKTDebugUtil debug("QKTHashTableUtil::Remove", 0);
  QKT_ASSERT(pAttributeToBeRemoved != NULL);
  QKT_ASSERT(pHashTable != NULL);
  QKTHashTableAttribute* pRemovedAttribute = pHashTable->Remove(pAttributeToBeRemoved);
  QKT_ASSERT(pRemovedAttribute != NULL);
  if (iDelete) delete pRemovedAttribute;
  QKT_RETURN_OK;
}

HRESULT QKTHashTableUtil::Remove(const CATUnicodeString& iKey, CATHashTabQKTHashTableAttribute* pHashTable,
                                 const unsigned char& iDelete, const unsigned char& iReportNotFound) {
  QKTDebugUtil debug("QKTHashTableUtil::Remove", 0);
  QKT_ASSERT(pHashTable != NULL);
  QKTHashTableAttribute* pStored = NULL;
  if (FAILED(Find(iKey, pHashTable, &pStored, 1))) {
    if (iReportNotFound)
      QKT_TRACE("QKTHashTableUtil::Remove -> did not find attribute with key [" + iKey + "], returning !");
    QKT_RETURN_OK;
  }
  if (FAILED(Remove(pStored, pHashTable, iDelete)))
    QKT_TRACE("QKTHashTableUtil::Remove -> could not remove attribute with key [" + iKey + "] !");
  QKT_RETURN_OK;
}

HRESULT QKTHashTableUtil::RemoveAll(CATHashTabQKTHashTableAttribute* pHashTable, const unsigned char& iDelete) {
  QKTDebugUtil debug("QKTHashTableUtil::RemoveAll", 0);
  QKT_ASSERT(pHashTable != NULL);
  if (!iDelete) {
    pHashTable->RemoveAll();
    QKT_RETURN_OK;
  }
  QKTHashTableAttribute* pCurrent = pHashTable->Next(NULL);
  while (pCurrent) {
    QKTHashTableAttribute* pNext = pHashTable->Next(pCurrent);
    QKTHashTableAttribute* pRemovedAttribute = pHashTable->Remove(pCurrent);
    if (pRemovedAttribute)
      delete pRemovedAttribute;
    else
      QKT_TRACE("QKTHashTableUtil::RemoveAll -> pRemovedAttribute == NULL !");
    pCurrent = pNext;
  }
  QKT_RETURN_OK;
}

HRESULT QKTHashTableUtil::PrintFindStatistics() {
  QKTDebugUtil debug("QKTHashTableUtil::PrintFindStatistics", 0);
  if (QKTDebugUtil::GetDebugStatus()) {
    CATUnicodeString usByHash, usByWalk, usNotFound;
    usByHash.BuildFromNum(s_NbFoundByHashKey);
    usByWalk.BuildFromNum(s_NbFoundByTraversingTable);
    usNotFound.BuildFromNum(s_NbNotFound);
    QKTDebugUtil::OutputString("QKTHashTableAttribute::PrintFindStatistics");
    QKTDebugUtil::OutputString("Attributes found by hash key:                  [" + usByHash + "]");
    QKTDebugUtil::OutputString("Attributes found by traversing the hash table: [" + usByWalk + "]");
    QKTDebugUtil::OutputString("Attributes not found:                          [" + usNotFound + "]");
    QKTDebugUtil::OutputString("");
  }
  QKT_RETURN_OK;
}
