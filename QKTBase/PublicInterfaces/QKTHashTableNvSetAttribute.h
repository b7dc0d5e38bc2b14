// Keyed-table entry holding a set of name/value pairs (names unique within the set).
//
// The entry owns the string entries of its inner table and deletes them when it is destroyed;
// it therefore cannot be copied (two copies would share, and both delete, the same entries).
#ifndef QKTHashTableNvSetAttribute_h
#define QKTHashTableNvSetAttribute_h

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTHashTableStringAttribute.h"

class QKTHashTableNvSetAttribute : public QKTHashTableAttribute {
 public:
  explicit QKTHashTableNvSetAttribute(const CATUnicodeString& iKey);
  QKTHashTableNvSetAttribute(const QKTHashTableNvSetAttribute&) = delete;
  QKTHashTableNvSetAttribute& operator=(const QKTHashTableNvSetAttribute&) = delete;
  ~QKTHashTableNvSetAttribute() override;

  // Sets the pair; a pair of the same name is replaced. The name must not be empty.
  HRESULT SetValue(const CATUnicodeString& usName, const CATUnicodeString& usValue);
  // The value of the name; fails when the name is not in the set.
  HRESULT GetValue(const CATUnicodeString& usName, CATUnicodeString* pusValue) const;
  // Removes the pair of the name; an absent name succeeds.
  HRESULT RemoveValue(const CATUnicodeString& usName);
  // Sets every pair of the two lists (of equal size) in list order; other pairs stay.
  HRESULT SetNvSet(const CATListValCATUnicodeString& NvNames, const CATListValCATUnicodeString& NvValues);
  // All pairs, names and values at the same positions, in the set's iteration order.
  HRESULT GetNvSet(CATListValCATUnicodeString* pNvNames, CATListValCATUnicodeString* pNvValues) const;
  // Trace dump of the set.
  void PrintValues() const;

  // The inner table of name/value entries.
  const CATHashTabQKTHashTableStringAttribute& GetNvSetTable() const { return m_NvSetHashTable; }

  static unsigned int Hash(QKTHashTableNvSetAttribute* pAttr);
  static int Compare(QKTHashTableNvSetAttribute* pAttr1, QKTHashTableNvSetAttribute* pAttr2);

 private:
  CATHashTabQKTHashTableStringAttribute m_NvSetHashTable;
};

CATHTAB_DECLARE_DERIVED(QKTHashTableNvSetAttribute, QKTHashTableAttribute)

#endif
