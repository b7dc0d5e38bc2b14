// A form field's value goes into an argument of the form's OK method (element "OKAYpointer").
#ifndef QKTSchemaOKAYPointer_h
#define QKTSchemaOKAYPointer_h

#include <memory>

#include "QKTSchemaElementBase.h"

// Starts a chain of owned elements: this one holds an invoke-method pointer, which carries a
// method name and in turn holds the in-argument pointer.
class QKTSchemaInvokeMethodPointer;

class QKTSchemaOKAYPointer : public QKTSchemaElementBase {
 public:
  QKTSchemaOKAYPointer();
  QKTSchemaOKAYPointer(const QKTSchemaOKAYPointer&) = delete;
  QKTSchemaOKAYPointer& operator=(const QKTSchemaOKAYPointer&) = delete;
  ~QKTSchemaOKAYPointer() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  virtual QKTSchemaInvokeMethodPointer* GetSchemaInvokeMethodPointer() { return m_pInvokeMethodPointer.get(); }

  static QKTSchemaElementBase* CreateObject();

 private:
  // The type is only forward-declared here, so the destructor must be defined where it is
  // complete.
  std::unique_ptr<QKTSchemaInvokeMethodPointer> m_pInvokeMethodPointer;
};

#endif
