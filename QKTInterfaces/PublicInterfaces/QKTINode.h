// What a node is: its description text and its PDM class. Every node of the add-in (PDM
// object, PDM relation, rep node, session information node) carries it.
//
// Interface identifier: IID_QKTINode; handle: QKTINode_var.
#ifndef QKTINode_h
#define QKTINode_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(QKTINode, CATBaseUnknown)

class QKTINode : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTINode();
  QKTINode(const QKTINode& iOther);
  QKTINode& operator=(const QKTINode& iOther);
  ~QKTINode() override;

  virtual HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) = 0;
  virtual HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) = 0;
};

#endif
