// Element "queryMode" of the session settings: its attribute "name" is the query mode ("listViewWindow", "qktWindow").
#ifndef QKTQueryMode_h
#define QKTQueryMode_h

#include "QKTSchemaElementBase.h"

class QKTQueryMode : public QKTSchemaElementBase {
 public:
  QKTQueryMode();
  ~QKTQueryMode() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  static QKTSchemaElementBase* CreateObject();
};

#endif
