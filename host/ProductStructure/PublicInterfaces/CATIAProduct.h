// The automation view of a product: its part number, the collection of its children (the
// instances held by its reference) and its work mode. Texts are passed as host texts; the headless host has no
// separate automation string type.
//
// Interface identifier: IID_CATIAProduct; handle: CATIAProduct_var.
#ifndef CATIAProduct_h
#define CATIAProduct_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATIAProducts;

CATDeclareHandler(CATIAProduct, CATBaseUnknown)

// The work modes of a product: how much of its documents the session holds. The stand-in
// records the mode of each product (the product structure printout shows it); nothing else
// depends on it. The type is int-wide, so that a number a caller passes that names no mode is a
// value ApplyWorkMode can refuse, not one outside the enumeration's range.
enum CatWorkModeType : int { DEFAULT_MODE = 0, VISUALIZATION_MODE = 1, DESIGN_MODE = 2 };

class CATIAProduct : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The children of the product's reference as a new collection (the caller releases it);
  // E_FAIL while the reference of an instance is not loaded.
  virtual HRESULT get_Products(CATIAProducts*& oProducts) = 0;
  virtual HRESULT get_PartNumber(CATUnicodeString& oPartNumber) = 0;
  // Switches the product (an instance, or a root product) to the work mode; E_INVALIDARG for a
  // value that is no mode.
  virtual HRESULT ApplyWorkMode(CatWorkModeType iWorkMode) = 0;
};

// The work mode last applied to the product, DEFAULT_MODE when none was.
CatWorkModeType CATPrdGetWorkMode(const CATBaseUnknown_var& iProduct);

#endif
