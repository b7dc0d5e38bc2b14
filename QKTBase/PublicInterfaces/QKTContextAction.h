// One entry of the context menu of a class's nodes (element "contextAction").
#ifndef QKTContextAction_h
#define QKTContextAction_h

#include "QKTSchemaElementBase.h"

class QKTContextAction : public QKTSchemaElementBase {
 public:
  QKTContextAction();
  QKTContextAction(const QKTContextAction& iOther) = default;
  QKTContextAction& operator=(const QKTContextAction& iOther) = default;
  ~QKTContextAction() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  // The action's own name (the element base's name stays empty).
  const CATUnicodeString& GetName() const { return m_usName; }
  const CATUnicodeString& GetUsedIn() const { return m_usUsedIn; }
  const unsigned char& IsDefaultAction() const { return m_bDefaultAction; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usName;
  CATUnicodeString m_usUsedIn;
  unsigned char m_bDefaultAction;
};

#endif
