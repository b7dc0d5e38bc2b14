// The relation set of a product: the object "Relations" below it, which holds the product's
// design tables and other knowledge relations. It is found by asking a publisher for its
// children of this interface; its contents through CATIDescendants.
#ifndef CATICkeRelationSet_h
#define CATICkeRelationSet_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATICkeRelationSet, CATBaseUnknown)

class CATICkeRelationSet : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The number of design tables directly in the set.
  virtual int GetDesignTableCount() = 0;
};

#endif
