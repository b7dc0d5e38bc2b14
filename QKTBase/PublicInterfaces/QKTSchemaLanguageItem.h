// Element "language" of "installedLanguages": a language the user may choose at login, its
// display text and the name of its date format.
#ifndef QKTSchemaLanguageItem_h
#define QKTSchemaLanguageItem_h

#include "QKTSchemaElementBase.h"

class QKTSchemaLanguageItem : public QKTSchemaElementBase {
 public:
  QKTSchemaLanguageItem();
  QKTSchemaLanguageItem(const QKTSchemaLanguageItem&) = default;
  QKTSchemaLanguageItem& operator=(const QKTSchemaLanguageItem&) = default;
  ~QKTSchemaLanguageItem() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetDisplayName() const { return m_usDisplayName; }
  const CATUnicodeString& GetDateFormat() const { return m_usDateFormat; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usDisplayName;
  CATUnicodeString m_usDateFormat;
};

#endif
