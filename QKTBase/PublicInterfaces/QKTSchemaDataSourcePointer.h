// A form field's value goes into an argument of the method that fills a data source
// (element "dataSourcepointer").
#ifndef QKTSchemaDataSourcePointer_h
#define QKTSchemaDataSourcePointer_h

#include <memory>

#include "QKTSchemaElementBase.h"

class QKTSchemaInvokeMethodPointer;

class QKTSchemaDataSourcePointer : public QKTSchemaElementBase {
 public:
  QKTSchemaDataSourcePointer();
  QKTSchemaDataSourcePointer(const QKTSchemaDataSourcePointer&) = delete;
  QKTSchemaDataSourcePointer& operator=(const QKTSchemaDataSourcePointer&) = delete;
  ~QKTSchemaDataSourcePointer() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  CATUnicodeString& GetName() { return m_usName; }
  virtual QKTSchemaInvokeMethodPointer* GetInvokeMethodPointer() { return m_pInvokeMethodPointer.get(); }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usName;
  std::unique_ptr<QKTSchemaInvokeMethodPointer> m_pInvokeMethodPointer;
};

#endif
