// The form to open after OK (element "nextForm").
#ifndef QKTSchemaNextForm_h
#define QKTSchemaNextForm_h

#include "QKTSchemaElementBase.h"

// Holds the following form by name only, not by pointer, so the defaulted copies have no ownership
// to handle. GetNameOfNextForm returns a mutable reference, through which a caller can change the
// stored name.
class QKTSchemaNextForm : public QKTSchemaElementBase {
 public:
  QKTSchemaNextForm();
  QKTSchemaNextForm(const QKTSchemaNextForm& iOther) = default;
  QKTSchemaNextForm& operator=(const QKTSchemaNextForm& iOther) = default;
  ~QKTSchemaNextForm() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  CATUnicodeString& GetNameOfNextForm() { return m_usNameOfNextForm; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usNameOfNextForm;
};

#endif
