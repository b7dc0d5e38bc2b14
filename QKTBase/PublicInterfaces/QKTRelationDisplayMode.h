// Element "relationDisplayMode" of the session settings: its attribute "name" is the relation display mode ("relDisplay", "noRelDisplay").
#ifndef QKTRelationDisplayMode_h
#define QKTRelationDisplayMode_h

#include "QKTSchemaElementBase.h"

class QKTRelationDisplayMode : public QKTSchemaElementBase {
 public:
  QKTRelationDisplayMode();
  ~QKTRelationDisplayMode() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  static QKTSchemaElementBase* CreateObject();
};

#endif
