// The product that a selection path of a product window stands for, seen from the path's root.
//
// Such a path runs from the root product of the window's document down through instances, each
// held by the reference of the one before. An instance of a sub-assembly's own document is held
// by that document's reference whatever assembly shows it, so the path, not the instance, tells
// which use of the sub-assembly the user picked: below the second instance of a sub-assembly the
// same instance stands for another product than below the first (CATIProduct::FindInstance
// gives the first).
#ifndef CATPrdPathInstance_h
#define CATPrdPathInstance_h

#include "CATIProduct.h"

class CATPathElement;

// The last product of the path (its objects that offer CATIProduct, in order) as seen from the
// first: the instance itself when the first product's reference holds it, else the instance in
// the context of the path's instances above it, whose fathers lead up along the path. NULL_var
// when the path holds fewer than two products, its first product is an instance, or an instance
// of it is not held by the reference of the product before it.
CATIProduct_var CATPrdFindInstanceOnPath(const CATPathElement& iPath);

#endif
