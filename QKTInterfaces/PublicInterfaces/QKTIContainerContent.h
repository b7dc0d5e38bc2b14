// Declared, identified and registered interface without operations; no late type implements
// it, so a cast to it always yields a null handle.
//
// Interface identifier: IID_QKTIContainerContent; handle: QKTIContainerContent_var.
#ifndef QKTIContainerContent_h
#define QKTIContainerContent_h

#include "CATBaseUnknown.h"

CATDeclareHandler(QKTIContainerContent, CATBaseUnknown)

class QKTIContainerContent : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIContainerContent();
  QKTIContainerContent(const QKTIContainerContent& iOther);
  QKTIContainerContent& operator=(const QKTIContainerContent& iOther);
  ~QKTIContainerContent() override;
};

#endif
