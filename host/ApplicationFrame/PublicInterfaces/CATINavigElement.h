// An element (node) of a navigation tree, as the tree's owner refreshes it.
#ifndef CATINavigElement_h
#define CATINavigElement_h

#include "CATBaseUnknown.h"

class CATNavigInstance;

CATDeclareHandler(CATINavigElement, CATBaseUnknown)

class CATINavigElement : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Redraws the element: its label and look are asked again and, when it is expanded, its
  // children too (elements of objects still there keep their own state).
  virtual void Update() = 0;
  // Redraws the element's own label and look; iDepth > 0 also refreshes that many levels of
  // its expanded children's labels and looks (the children are not asked again).
  virtual void Update(int iDepth) = 0;
  // How many times the element was redrawn.
  virtual int GetUpdateCount() = 0;
  // The tree instance behind the element (borrowed).
  virtual CATNavigInstance* GetInstance() = 0;
};

#endif
