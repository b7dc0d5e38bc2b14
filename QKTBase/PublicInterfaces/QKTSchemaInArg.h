// An input argument of a server method (element "inArg"): a fixed value, or the data source
// that supplies the value at run time.
#ifndef QKTSchemaInArg_h
#define QKTSchemaInArg_h

#include "QKTSchemaElementBase.h"

class QKTSchemaDataSource;

class QKTSchemaInArg : public QKTSchemaElementBase {
 public:
  QKTSchemaInArg();
  QKTSchemaInArg(const QKTSchemaInArg& iOther) = default;
  QKTSchemaInArg& operator=(const QKTSchemaInArg& iOther) = default;
  ~QKTSchemaInArg() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  CATUnicodeString& GetType() { return m_usType; }
  unsigned char HasValue() const { return m_bHasValue; }
  CATUnicodeString& GetValue() { return m_usValue; }
  const CATUnicodeString& GetDataSourceName() const { return m_usDataSource; }
  // The data source of the schema that supplies the value (not owned), or null.
  QKTSchemaDataSource* GetDataSourcePtr() const { return m_pDataSource; }

  static QKTSchemaElementBase* CreateObject();

 private:
  HRESULT ResolveDataSource(const CATIDOMElement_var& ispElement);

  CATUnicodeString m_usType;
  unsigned char m_bHasValue;
  CATUnicodeString m_usValue;
  CATUnicodeString m_usDataSource;
  QKTSchemaDataSource* m_pDataSource;
};

#endif
