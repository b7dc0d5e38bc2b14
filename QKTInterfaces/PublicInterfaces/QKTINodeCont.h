// Declared, identified and registered interface without operations; no late type implements
// it, so a cast to it always yields a null handle.
//
// Interface identifier: IID_QKTINodeCont; handle: QKTINodeCont_var.
#ifndef QKTINodeCont_h
#define QKTINodeCont_h

#include "CATBaseUnknown.h"

CATDeclareHandler(QKTINodeCont, CATBaseUnknown)

class QKTINodeCont : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTINodeCont();
  QKTINodeCont(const QKTINodeCont& iOther);
  QKTINodeCont& operator=(const QKTINodeCont& iOther);
  ~QKTINodeCont() override;
};

#endif
