// Names an in-argument of a server method that receives a form field's value
// (element "inArgpointer").
#ifndef QKTSchemaInArgPointer_h
#define QKTSchemaInArgPointer_h

#include "QKTSchemaElementBase.h"

class QKTSchemaInArgPointer : public QKTSchemaElementBase {
 public:
  QKTSchemaInArgPointer();
  QKTSchemaInArgPointer(const QKTSchemaInArgPointer& iOther) = default;
  QKTSchemaInArgPointer& operator=(const QKTSchemaInArgPointer& iOther) = default;
  ~QKTSchemaInArgPointer() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  CATUnicodeString& GetName() { return m_usName; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usName;
};

#endif
