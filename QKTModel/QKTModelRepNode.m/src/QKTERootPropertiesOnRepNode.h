// The property editors of a rep node (CATIRootProperties on "QKTRepNode"): the PDM property
// editor when the class has a "Properties" form, the update-item editor when it has an
// "UpdateItem" form. Never fails towards the host: without a PDM node the list is empty.
#ifndef QKTERootPropertiesOnRepNode_h
#define QKTERootPropertiesOnRepNode_h

#include "CATIRootProperties.h"

class QKTERootPropertiesOnRepNode : public CATIRootProperties {
  CATDeclareClass

 public:
  QKTERootPropertiesOnRepNode();
  ~QKTERootPropertiesOnRepNode() override;
  QKTERootPropertiesOnRepNode(const QKTERootPropertiesOnRepNode&) = delete;
  QKTERootPropertiesOnRepNode& operator=(const QKTERootPropertiesOnRepNode&) = delete;

  CATListValCATString GetListOfEditors() override;
};

#endif
