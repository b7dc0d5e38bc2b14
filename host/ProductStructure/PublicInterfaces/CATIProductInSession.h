// The session state of a product's shape representations: their names, the default one, and
// which one is active (shown and loaded). A product without active representation shows nothing
// of its own geometry.
//
// Interface identifier: IID_CATIProductInSession; handle: CATIProductInSession_var.
#ifndef CATIProductInSession_h
#define CATIProductInSession_h

#include "CATBaseUnknown.h"
#include "CATILinkableObject.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIProductInSession, CATBaseUnknown)

class CATIProductInSession : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The names of the product's shape representations, in their order.
  virtual HRESULT GetShapeRepNames(CATListValCATUnicodeString& oNames) = 0;
  // "Default" when the product has a representation of that name, else its first one; E_FAIL
  // (empty name) without representations.
  virtual HRESULT GetDefaultRepName(CATUnicodeString& oName) = 0;
  // The active representation; S_OK with a null handle when none is active.
  virtual HRESULT GetActiveShapeRep(CATILinkableObject_var& oRep) = 0;
  // Activates the representation of that name (E_FAIL when there is none).
  virtual HRESULT SetActiveShapeRep(const CATUnicodeString& iName) = 0;
  // A null representation deactivates; another one is activated by its name.
  virtual HRESULT SetActiveShapeRep(const CATILinkableObject_var& iRep) = 0;
};

#endif
