// Keyed-table entry holding one text value.
#ifndef QKTHashTableStringAttribute_h
#define QKTHashTableStringAttribute_h

#include "QKTHashTableAttribute.h"

// Adds one replaceable text to the keyed entry of the base class, with hash and compare functions
// typed for this entry.
class QKTHashTableStringAttribute : public QKTHashTableAttribute {
 public:
  explicit QKTHashTableStringAttribute(const CATUnicodeString& iKey);
  QKTHashTableStringAttribute(const CATUnicodeString& iKey, const CATUnicodeString& iValue);
  QKTHashTableStringAttribute(const QKTHashTableStringAttribute& iOther);
  QKTHashTableStringAttribute& operator=(const QKTHashTableStringAttribute& iOther);
  ~QKTHashTableStringAttribute() override;

  // The reference points into the entry: it shows later SetValue calls and dangles once the entry
  // is deleted.
  const CATUnicodeString& GetValue() const { return m_usValue; }
  void SetValue(const CATUnicodeString& iValue) { m_usValue = iValue; }

  // The table functions of QKTHashTableAttribute for this entry type.
  static unsigned int Hash(QKTHashTableStringAttribute* pAttr);
  static int Compare(QKTHashTableStringAttribute* pAttr1, QKTHashTableStringAttribute* pAttr2);

 private:
  CATUnicodeString m_usValue;
};

// The table type declared here derives from the base entry's table, so QKTHashTableUtil can work
// on it.
CATHTAB_DECLARE_DERIVED(QKTHashTableStringAttribute, QKTHashTableAttribute)

#endif
