// How an object takes part in the Hide/Show and selection commands of the frame: whether it can
// be hidden and selected, and which elements are shown or hidden with it.
#ifndef CATISelectShow_h
#define CATISelectShow_h

#include "CATBaseUnknown.h"

class CATPathElement;

CATDeclareHandler(CATISelectShow, CATBaseUnknown)

class CATISelectShow : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Whether the user may hide and show the object (S_OK and TRUE or FALSE in oShowable).
  virtual HRESULT IsShowable(CATBoolean* oShowable) = 0;
  // Whether the user may select the object.
  virtual HRESULT IsSelectable(CATBoolean* oSelectable) = 0;
  // The elements shown or hidden together with the object picked along iPath: a new array of
  // oCount elements, each with a reference for the caller (who releases them and deletes the
  // array with delete[]). A failure leaves *oElements null and *oCount 0: only the object itself
  // is shown or hidden.
  virtual HRESULT GetElementsToShow(CATPathElement* iPath, CATBaseUnknown*** oElements, int* oCount) = 0;
};

#endif
