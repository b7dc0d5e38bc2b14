// A knowledge parameter: a name, a type ("String", "Real", "Integer", "Boolean") and a value,
// kept as text. Attributes of the object "Parameter": "name", "type", "value", "hidden".
#ifndef CATICkeParm_h
#define CATICkeParm_h

#include "CATBaseUnknown.h"
#include "CATCke.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATICkeParm, CATBaseUnknown)

class CATICkeParm : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual CATUnicodeString Name() = 0;
  virtual HRESULT SetName(const CATUnicodeString& iName) = 0;
  virtual CATUnicodeString Type() = 0;
  // The value as text.
  virtual CATUnicodeString Show() = 0;
  // Sets the value from text; a text that is no value of the parameter's type (a number for
  // "Real" and "Integer", "true" or "false" for "Boolean") is refused with E_INVALIDARG.
  virtual HRESULT Valuate(const CATUnicodeString& iValue) = 0;
  // Whether the parameter is hidden from the user's parameter lists.
  virtual void SetHidden(CATCke::Boolean iHidden) = 0;
  virtual CATCke::Boolean IsHidden() = 0;
};

#endif
