// Finding, inserting and removing entries of the keyed tables.
//
// A table is passed as CATHashTabQKTHashTableAttribute (the tables of the entry subclasses
// derive from it). Each key occurs at most once in a table filled through Insert. Flags are
// 0 (false) or anything else (true). A key that is not in a table is answered with the plain
// failure code: a negative HRESULT without an error object.
#ifndef QKTHashTableUtil_h
#define QKTHashTableUtil_h

#include <memory>

#include "CATDataType.h"
#include "QKTHashTableAttribute.h"

class QKTHashTableUtil {
 public:
  // The entry of the key in *ppAttribute; when there is none, a null entry and the plain
  // failure code (a miss counted in s_NbNotFound when iCountNotFound is set).
  static HRESULT Find(const CATUnicodeString& iKey, const CATHashTabQKTHashTableAttribute* pHashTable,
                      QKTHashTableAttribute** ppAttribute, const unsigned char& iCountNotFound);
  // Puts the entry into the table, which takes it over: the caller never deletes an entry it
  // handed in, whether the insert succeeds or fails (a refused entry is deleted here). When
  // the key is there already: with iFailIfExists, fails with the user error
  // KeyAlreadyExistsInTable and leaves the table as it was; otherwise the stored entry is taken
  // out (and deleted with iDeleteReplaced; without it, whoever kept the old entry still owns
  // it) and the new one put in.
  static HRESULT Insert(std::unique_ptr<QKTHashTableAttribute> pAttribute, CATHashTabQKTHashTableAttribute* pHashTable,
                        const unsigned char& iDeleteReplaced, const unsigned char& iFailIfExists);
  // Takes out the stored entry with the key of the given one (deleting it with iDelete); fails
  // when there is none.
  static HRESULT Remove(QKTHashTableAttribute* pAttributeToBeRemoved, CATHashTabQKTHashTableAttribute* pHashTable,
                        const unsigned char& iDelete);
  // Takes out the entry of the key if there is one (deleting it with iDelete); a missing key is
  // traced when iReportNotFound is set, never a failure.
  static HRESULT Remove(const CATUnicodeString& iKey, CATHashTabQKTHashTableAttribute* pHashTable,
                        const unsigned char& iDelete, const unsigned char& iReportNotFound);
  // Empties the table, deleting the entries with iDelete.
  static HRESULT RemoveAll(CATHashTabQKTHashTableAttribute* pHashTable, const unsigned char& iDelete);
  // Trace of the three counters below.
  static HRESULT PrintFindStatistics();

  // Lookup statistics of the process, changed only by Find.
  static int s_NbFoundByHashKey;          // found as the entry located by the key's hash
  static int s_NbFoundByTraversingTable;  // found by walking the table (another key, same hash)
  static int s_NbNotFound;                // misses of lookups that asked to be counted
};

#endif
