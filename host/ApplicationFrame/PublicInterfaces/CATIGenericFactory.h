// A factory that the host finds by name: IsAFactoryOf answers whether it makes the object of
// that name, Create makes one and returns its interface of that name (one reference, the
// caller's), or null. Workshops and workbenches are made through such factories, code
// extensions of the application frame.
#ifndef CATIGenericFactory_h
#define CATIGenericFactory_h

#include "CATBaseUnknown.h"
#include "CATString.h"

CATDeclareHandler(CATIGenericFactory, CATBaseUnknown)

class CATIGenericFactory : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual int IsAFactoryOf(const CATString& iName) = 0;
  virtual CATBaseUnknown* Create(const CATString& iInterfaceName) = 0;
};

#endif
