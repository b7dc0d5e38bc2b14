// Element "installedLanguages" of a schema: the languages offered at login, in document order,
// and the visible width of the choice list.
#ifndef QKTSchemaLanguages_h
#define QKTSchemaLanguages_h

#include "QKTSchemaElementBase.h"

class QKTSchemaLanguageItem;

class QKTSchemaLanguages : public QKTSchemaElementBase {
 public:
  QKTSchemaLanguages();
  ~QKTSchemaLanguages() override;
  // The element owns its language entries.
  QKTSchemaLanguages(const QKTSchemaLanguages&) = delete;
  QKTSchemaLanguages& operator=(const QKTSchemaLanguages&) = delete;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetVisibleLength() const { return m_usVisibleLength; }
  int GetLanguageItemCount() const { return m_ListOfLanguageItems.Size(); }
  HRESULT GetLanguageItemPtr(int Index, QKTSchemaLanguageItem** ppLanguageItem);

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usVisibleLength;
  CATListPtrQKTSchemaElementBase m_ListOfLanguageItems;  // QKTSchemaLanguageItem objects
  QKTSchemaOwnedElements m_Owned;
};

#endif
