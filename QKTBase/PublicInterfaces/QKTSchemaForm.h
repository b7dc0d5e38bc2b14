// A form of the configuration schema (element "form"): a named, ordered list of form elements.
#ifndef QKTSchemaForm_h
#define QKTSchemaForm_h

#include <memory>
#include <vector>

#include "QKTSchemaElementBase.h"

class QKTSchemaFormElement;

class QKTSchemaForm : public QKTSchemaElementBase {
 public:
  QKTSchemaForm();
  QKTSchemaForm(const QKTSchemaForm&) = delete;
  QKTSchemaForm& operator=(const QKTSchemaForm&) = delete;
  ~QKTSchemaForm() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  // The form's own name (the element base's name stays empty).
  CATUnicodeString& GetName() { return m_usName; }
  const CATUnicodeString& GetName() const { return m_usName; }
  CATUnicodeString& GetInfo() { return m_usInfo; }

  int GetFormElementCount() const { return static_cast<int>(m_ListOfFormElements.size()); }
  HRESULT GetFormElementPtr(int Index, QKTSchemaFormElement** ppFormElement) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usName;
  CATUnicodeString m_usInfo;
  std::vector<std::unique_ptr<QKTSchemaFormElement>> m_ListOfFormElements;
};

#endif
