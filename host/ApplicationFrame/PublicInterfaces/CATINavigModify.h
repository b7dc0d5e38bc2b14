// How the node of an object in a navigation tree changes its own look. Asked of the tree node,
// whose late type is the object's late type followed by "_node".
#ifndef CATINavigModify_h
#define CATINavigModify_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATNavigInstance;

CATDeclareHandler(CATINavigModify, CATBaseUnknown)

class CATINavigModify : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Called whenever the node is drawn anew; iInstance's reference is the object shown.
  virtual void UpdateElem(CATNavigInstance* iInstance) = 0;
  // Called before the tooltip is shown; may change the text in place. Returns 0.
  virtual int ModifyShortHelp(CATUnicodeString& ioShortHelp) = 0;
};

#endif
