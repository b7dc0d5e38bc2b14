// A keyed table of the host that owns its entries: deleting the table deletes every entry it
// still holds. Works on the table directly, without trace scopes, since it also runs when a
// library unloads.
//   typedef QKTOwnedHashTable<CATHashTabQKTHashTableStringAttribute, QKTHashTableStringAttribute> Table;
//   Table table(new CATHashTabQKTHashTableStringAttribute(...));
#ifndef QKTOwnedHashTable_h
#define QKTOwnedHashTable_h

#include <memory>

template <class Table, class Entry>
struct QKTOwnedHashTableDeleter {
  void operator()(Table* pTable) const {
    if (!pTable) return;
    while (Entry* pEntry = pTable->Next(NULL)) {
      pTable->Remove(pEntry);
      delete pEntry;
    }
    delete pTable;
  }
};

template <class Table, class Entry>
using QKTOwnedHashTable = std::unique_ptr<Table, QKTOwnedHashTableDeleter<Table, Entry>>;

#endif
