// What pressing OK in a form does (element "OKAY"): the server method to call and the form
// to open next.
#ifndef QKTSchemaFormOKAY_h
#define QKTSchemaFormOKAY_h

#include <memory>

#include "QKTSchemaElementBase.h"

class QKTSchemaInvokeMethod;
class QKTSchemaNextForm;

class QKTSchemaFormOKAY : public QKTSchemaElementBase {
 public:
  QKTSchemaFormOKAY();
  QKTSchemaFormOKAY(const QKTSchemaFormOKAY&) = delete;
  QKTSchemaFormOKAY& operator=(const QKTSchemaFormOKAY&) = delete;
  ~QKTSchemaFormOKAY() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  QKTSchemaInvokeMethod* GetInvokeMethodPtr() const { return m_pInvokeMethod.get(); }
  QKTSchemaNextForm* GetNextFormPtr() const { return m_pNextForm.get(); }

  static QKTSchemaElementBase* CreateObject();

 private:
  std::unique_ptr<QKTSchemaInvokeMethod> m_pInvokeMethod;
  std::unique_ptr<QKTSchemaNextForm> m_pNextForm;
};

#endif
