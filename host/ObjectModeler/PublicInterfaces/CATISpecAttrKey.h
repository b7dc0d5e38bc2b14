// The key of one attribute of a feature: its name and its kind (for a list, also the kind of
// its elements).
#ifndef CATISpecAttrKey_h
#define CATISpecAttrKey_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

// Kinds of feature attributes. tk_unknown is the kind of an attribute whose type the model
// does not know.
enum CATAttrKind {
  tk_unknown = 0,
  tk_double = 7,
  tk_boolean = 8,
  tk_octet = 10,
  tk_string = 18,
  tk_specobject = 23,
  tk_external = 24,
  tk_list = 25,
  tk_component = 26,
  tk_integer = 28
};

CATDeclareHandler(CATISpecAttrKey, CATBaseUnknown)

class CATISpecAttrKey : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual CATUnicodeString GetName() = 0;
  virtual CATAttrKind GetType() = 0;
  // The kind of the elements of a list (tk_unknown for an attribute that is no list).
  virtual CATAttrKind GetListType() = 0;
};

#endif
