#include "QKTHashTableUtil.h"

#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"

int QKTHashTableUtil::s_NbFoundByHashKey = 0;
int QKTHashTableUtil::s_NbFoundByTraversingTable = 0;
int QKTHashTableUtil::s_NbNotFound = 0;

HRESULT QKTHashTableUtil::Find(const CATUnicodeString& iKey, const CATHashTabQKTHashTableAttribute* pHashTable,
                               QKTHashTableAttribute** ppAttribute, const unsigned char& iCountNotFound) {
  QKTDebugUtil debug("QKTHashTableUtil::Find", 0);
  QKT_ASSERT(pHashTable != NULL);
  QKT_ASSERT(ppAttribute != NULL);
  unsigned int hash = 0;
  hash %= iKey;
  QKTHashTableAttribute* pLocated = pHashTable->LocateByHash(hash);
  if (pLocated) {
    if (pLocated->GetKey() == iKey) {
      *ppAttribute = pLocated;
      ++s_NbFoundByHashKey;
      QKT_RETURN_OK;
    }
    // Another key with the same hash was located first: look at the later entries of that
    // hash, in the table's order.
    for (QKTHashTableAttribute* p = pHashTable->LocateByHash(hash, pLocated); p; p = pHashTable->LocateByHash(hash, p)) {
      if (p->GetKeyHash() == hash && p->GetKey() == iKey) {
        *ppAttribute = p;
        ++s_NbFoundByTraversingTable;
        QKT_RETURN_OK;
      }
    }
  }
  *ppAttribute = NULL;
  if (iCountNotFound) ++s_NbNotFound;
  QKT_RETURN_FAIL;
}

HRESULT QKTHashTableUtil::Insert(QKTHashTableAttribute* pAttribute, CATHashTabQKTHashTableAttribute* pHashTable,
                                 const unsigned char& iDeleteReplaced, const unsigned char& iFailIfExists) {
  QKTDebugUtil debug("QKTHashTableUtil::Insert", 0);
  QKT_ASSERT(pAttribute != NULL);
  QKT_ASSERT(pHashTable != NULL);
  QKTHashTableAttribute* pStored = NULL;
  if (FAILED(Find(pAttribute->GetKey(), pHashTable, &pStored, 0))) {
    pHashTable->Insert(pAttribute);
    QKT_RETURN_OK;
  }
  if (iFailIfExists) {
    QKT_TRACE("QKTHashTableUtil::Insert -> the key '" + pAttribute->GetKey() + "' already exists in this hash table !");
    QKT_RETURN_ERROR(QKTMessageUtil::KeyAlreadyExistsInTableError(pAttribute->GetKey()));
  }
  // The very entry is stored already: replacing it by itself must not destroy it.
  if (pStored == pAttribute) QKT_RETURN_OK;
  HRESULT hr = Remove(pStored, pHashTable, iDeleteReplaced);
  QKT_CHECK_HR(hr, "Remove");
  pHashTable->Insert(pAttribute);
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
