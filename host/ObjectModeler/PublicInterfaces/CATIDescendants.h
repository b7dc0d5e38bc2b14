// The objects below an object of a document.
#ifndef CATIDescendants_h
#define CATIDescendants_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"

CATDeclareHandler(CATIDescendants, CATBaseUnknown)

class CATIDescendants : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The direct children of the object that answer the interface named, in order.
  virtual HRESULT GetDirectChildren(const char* iInterfaceName, CATListValCATBaseUnknown_var& oChildren) = 0;
  // All objects below the object (depth first, parents before their children) that answer it.
  virtual HRESULT GetAllChildren(const char* iInterfaceName, CATListValCATBaseUnknown_var& oChildren) = 0;
};

#endif
