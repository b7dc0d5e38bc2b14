// Keyed-table entry holding a list of distinct texts.
//
// The texts are kept as an ordered set (QKTOrderedTexts): appending, testing and removing one
// text cost O(1) whatever the length of the list, and the order of appending is kept. The one
// exception is GetValuesPtr, which hands out the entry's list itself for the caller to change
// as it likes: from then on the entry keeps its texts in that plain list (where a removal
// searches the list), as the caller may add anything to it.
#ifndef QKTHashTableStringListAttribute_h
#define QKTHashTableStringListAttribute_h

#include "CATListOfCATUnicodeString.h"
#include "QKTHashTableAttribute.h"
#include "QKTOrderedTexts.h"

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
  CATListValCATUnicodeString GetValues() const;
  // The entry's own list (see above).
  CATListValCATUnicodeString* GetValuesPtr();
  void RemoveAllValues();
  int ListSize() const;

  static unsigned int Hash(QKTHashTableStringListAttribute* pAttr);
  static int Compare(QKTHashTableStringListAttribute* pAttr1, QKTHashTableStringListAttribute* pAttr2);

 private:
  QKTOrderedTexts m_Texts;          // the texts, while the list was never handed out
  CATListValCATUnicodeString m_Values;  // the texts, once it was
  bool m_bListHandedOut = false;
};

CATHTAB_DECLARE_DERIVED(QKTHashTableStringListAttribute, QKTHashTableAttribute)

#endif
