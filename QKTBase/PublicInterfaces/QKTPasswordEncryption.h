// Element "passwordEncryption" of the session settings: its attribute "name" is the password method ("WinAuth", "MD5", "none").
#ifndef QKTPasswordEncryption_h
#define QKTPasswordEncryption_h

#include "QKTSchemaElementBase.h"

class QKTPasswordEncryption : public QKTSchemaElementBase {
 public:
  QKTPasswordEncryption();
  ~QKTPasswordEncryption() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  static QKTSchemaElementBase* CreateObject();
};

#endif
