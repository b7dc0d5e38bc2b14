// Element "dateFormat" of a schema: how dates are entered and shown, as an ordered list of
// components with the separator that stands between two of them.
#ifndef QKTSchemaDateFormat_h
#define QKTSchemaDateFormat_h

#include "QKTSchemaElementBase.h"

class QKTSchemaDateValue;

class QKTSchemaDateFormat : public QKTSchemaElementBase {
 public:
  QKTSchemaDateFormat();
  ~QKTSchemaDateFormat() override;
  // The format owns its date values.
  QKTSchemaDateFormat(const QKTSchemaDateFormat&) = delete;
  QKTSchemaDateFormat& operator=(const QKTSchemaDateFormat&) = delete;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetSeparator() const { return m_usSeparator; }
  int GetValuesCount() const { return m_ListOfValues.Size(); }
  HRESULT GetValuePtr(int Index, QKTSchemaDateValue** ppValue);

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usSeparator;
  CATListPtrQKTSchemaElementBase m_ListOfValues;  // QKTSchemaDateValue objects
  QKTSchemaOwnedElements m_Owned;
};

#endif
