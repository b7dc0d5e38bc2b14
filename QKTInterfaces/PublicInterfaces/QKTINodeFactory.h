// Declared, identified and registered interface without operations; no late type implements
// it, so a cast to it always yields a null handle.
//
// Interface identifier: IID_QKTINodeFactory; handle: QKTINodeFactory_var.
#ifndef QKTINodeFactory_h
#define QKTINodeFactory_h

#include "CATBaseUnknown.h"

CATDeclareHandler(QKTINodeFactory, CATBaseUnknown)

class QKTINodeFactory : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTINodeFactory();
  QKTINodeFactory(const QKTINodeFactory& iOther);
  QKTINodeFactory& operator=(const QKTINodeFactory& iOther);
  ~QKTINodeFactory() override;
};

#endif
