// The name a product shows: the instance name of an instance, the part number of a reference.
#ifndef CATIAlias_h
#define CATIAlias_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIAlias, CATBaseUnknown)

class CATIAlias : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual CATUnicodeString GetAlias() = 0;
  virtual void SetAlias(const CATUnicodeString& iName) = 0;
};

#endif
