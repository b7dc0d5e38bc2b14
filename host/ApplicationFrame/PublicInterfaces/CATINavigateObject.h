// How an object appears in a navigation tree: its identificators (the label of its tree node)
// and its children (the objects below it). The tree asks both whenever it shows or refreshes
// the node.
#ifndef CATINavigateObject_h
#define CATINavigateObject_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"

CATDeclareHandler(CATINavigateObject, CATBaseUnknown)

class CATINavigateObject : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // A new list the caller deletes; null when there is no label.
  virtual CATListValCATUnicodeString* GetIdentificators() = 0;
  // A new list the caller deletes, in display order; null when the object has no children.
  virtual CATListValCATBaseUnknown_var* GetChildren() = 0;
};

#endif
