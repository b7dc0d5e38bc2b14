// The alias of a document type: the suffix under which the host knows the documents of a late
// type (their file extension and type name).
#ifndef CATIDocAlias_h
#define CATIDocAlias_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIDocAlias, CATBaseUnknown)

class CATIDocAlias : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual CATUnicodeString GiveDocSuffix() = 0;
};

#endif
