// The automation view of a product: its part number and the collection of its children (the
// instances held by its reference). Texts are passed as host texts; the headless host has no
// separate automation string type.
//
// Interface identifier: IID_CATIAProduct; handle: CATIAProduct_var.
#ifndef CATIAProduct_h
#define CATIAProduct_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATIAProducts;

CATDeclareHandler(CATIAProduct, CATBaseUnknown)

class CATIAProduct : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The children of the product's reference as a new collection (the caller releases it);
  // E_FAIL while the reference of an instance is not loaded.
  virtual HRESULT get_Products(CATIAProducts*& oProducts) = 0;
  virtual HRESULT get_PartNumber(CATUnicodeString& oPartNumber) = 0;
};

#endif
