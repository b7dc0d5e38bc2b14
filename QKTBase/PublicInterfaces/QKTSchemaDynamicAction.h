// A server-defined action the user can run on PDM items (element "dynamicAction"); its name
// is also the name of the schema form shown for it.
#ifndef QKTSchemaDynamicAction_h
#define QKTSchemaDynamicAction_h

#include "QKTSchemaElementBase.h"

class QKTSchemaDynamicAction : public QKTSchemaElementBase {
 public:
  QKTSchemaDynamicAction();
  QKTSchemaDynamicAction(const QKTSchemaDynamicAction& iOther) = default;
  QKTSchemaDynamicAction& operator=(const QKTSchemaDynamicAction& iOther) = default;
  ~QKTSchemaDynamicAction() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  CATUnicodeString& GetDisplayName() { return m_usDisplayName; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usDisplayName;
};

#endif
