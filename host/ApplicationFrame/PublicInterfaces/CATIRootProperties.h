// The property editors an object offers: the host's property dialog creates one editor per
// name, through the editor factories registered under those names.
#ifndef CATIRootProperties_h
#define CATIRootProperties_h

#include "CATBaseUnknown.h"
#include "CATListOfCATString.h"

CATDeclareHandler(CATIRootProperties, CATBaseUnknown)

class CATIRootProperties : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The editor class names, in the order the dialog shows them; empty when the object has none.
  virtual CATListValCATString GetListOfEditors() = 0;
};

#endif
