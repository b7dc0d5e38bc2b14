// A method of the PDM server with its class, input arguments and result argument
// (element "invokeMethod").
#ifndef QKTSchemaInvokeMethod_h
#define QKTSchemaInvokeMethod_h

#include <memory>
#include <vector>

#include "QKTSchemaElementBase.h"

class QKTSchemaInArg;
class QKTSchemaOutArg;

class QKTSchemaInvokeMethod : public QKTSchemaElementBase {
 public:
  QKTSchemaInvokeMethod();
  QKTSchemaInvokeMethod(const QKTSchemaInvokeMethod&) = delete;
  QKTSchemaInvokeMethod& operator=(const QKTSchemaInvokeMethod&) = delete;
  ~QKTSchemaInvokeMethod() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  CATUnicodeString& GetClass() { return m_usClass; }
  int GetInArgsCount() const { return static_cast<int>(m_ListOfInArgs.size()); }
  HRESULT GetInArgPtr(int Index, QKTSchemaInArg** ppInArg) const;
  // The result argument (a QKTSchemaOutArg), or null.
  QKTSchemaElementBase* GetOutArgPtr() const;

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usClass;
  std::vector<std::unique_ptr<QKTSchemaInArg>> m_ListOfInArgs;
  std::unique_ptr<QKTSchemaOutArg> m_pOutArg;
};

#endif
