// Element "dateValue" of a date format: one component ("year", "month" or "day", the name)
// and its number of digits.
#ifndef QKTSchemaDateValue_h
#define QKTSchemaDateValue_h

#include "QKTSchemaElementBase.h"

class QKTSchemaDateValue : public QKTSchemaElementBase {
 public:
  QKTSchemaDateValue();
  QKTSchemaDateValue(const QKTSchemaDateValue&) = default;
  QKTSchemaDateValue& operator=(const QKTSchemaDateValue&) = default;
  ~QKTSchemaDateValue() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetLength() const { return m_usLength; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usLength;
};

#endif
