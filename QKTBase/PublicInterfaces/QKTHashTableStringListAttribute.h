// Keyed-table entry holding a list of distinct texts.
#ifndef QKTHashTableStringListAttribute_h
#define QKTHashTableStringListAttribute_h

#include "CATListOfCATUnicodeString.h"
#include "QKTHashTableAttribute.h"

class QKTHashTableStringListAttribute : public QKTHashTableAttribute {
 public:
  explicit QKTHashTableStringListAttribute(const CATUnicodeString& iKey);
  QKTHashTableStringListAttribute(const QKTHashTableStringListAttribute& iOther);
  QKTHashTableStringListAttribute& operator=(const QKTHashTableStringListAttribute& iOther);
  ~QKTHashTableStringListAttribute() override;

  // Appends the text unless an equal text is in the list already.
  void AppendValue(const CATUnicodeString& iValue);
  // Removes the first equal text; an absent text changes nothing (and is traced).
  void RemoveValue(const CATUnicodeString& iValue);
  // A copy of the list, in the order of appending.
  CATListValCATUnicodeString GetValues() const { return m_Values; }
  // The entry's own list.
  CATListValCATUnicodeString* GetValuesPtr() { return &m_Values; }
  void RemoveAllValues() { m_Values.RemoveAll(); }
  int ListSize() const { return m_Values.Size(); }

  static unsigned int Hash(QKTHashTableStringListAttribute* pAttr);
  static int Compare(QKTHashTableStringListAttribute* pAttr1, QKTHashTableStringListAttribute* pAttr2);

 private:
  CATListValCATUnicodeString m_Values;
};

CATHTAB_DECLARE_DERIVED(QKTHashTableStringListAttribute, QKTHashTableAttribute)

#endif
