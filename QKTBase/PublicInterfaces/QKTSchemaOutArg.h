// The result argument of a server method (element "outArg").
#ifndef QKTSchemaOutArg_h
#define QKTSchemaOutArg_h

#include "QKTSchemaElementBase.h"

// Holds the type text of a method's result but no value, unlike QKTSchemaInArg, which also has
// fields for a value and a data source.
class QKTSchemaOutArg : public QKTSchemaElementBase {
 public:
  QKTSchemaOutArg();
  QKTSchemaOutArg(const QKTSchemaOutArg& iOther) = default;
  QKTSchemaOutArg& operator=(const QKTSchemaOutArg& iOther) = default;
  ~QKTSchemaOutArg() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  // The reference is mutable and stays valid only while this object lives.
  CATUnicodeString& GetType() { return m_usType; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usType;
};

#endif
