// Names a server method and, through its in-argument pointer, the argument that receives a
// form field's value (element "invokeMethodpointer").
#ifndef QKTSchemaInvokeMethodPointer_h
#define QKTSchemaInvokeMethodPointer_h

#include <memory>

#include "QKTSchemaElementBase.h"

class QKTSchemaInArgPointer;

class QKTSchemaInvokeMethodPointer : public QKTSchemaElementBase {
 public:
  QKTSchemaInvokeMethodPointer();
  QKTSchemaInvokeMethodPointer(const QKTSchemaInvokeMethodPointer&) = delete;
  QKTSchemaInvokeMethodPointer& operator=(const QKTSchemaInvokeMethodPointer&) = delete;
  ~QKTSchemaInvokeMethodPointer() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  CATUnicodeString& GetName() { return m_usName; }
  virtual QKTSchemaInArgPointer* GetInArgPointer() { return m_pInArgPointer.get(); }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usName;
  std::unique_ptr<QKTSchemaInArgPointer> m_pInArgPointer;
};

#endif
