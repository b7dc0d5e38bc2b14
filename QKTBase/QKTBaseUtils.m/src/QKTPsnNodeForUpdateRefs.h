// The reference product of a product as the update entries and their collection ask for it:
// the product itself for a reference, else the instance's reference when it is loaded, or
// (when asked) after loading it through the instance's "Default" shape representation.
// A reference that stays unloaded is a plain failure (no error object).
#ifndef QKTPsnNodeForUpdateRefs_h
#define QKTPsnNodeForUpdateRefs_h

#include "CATIProduct.h"

namespace QKTPsnNodeForUpdateRefs {

HRESULT LoadedReference(const CATIProduct_var& ispIProduct, CATIProduct_var* pspIProductOnReference);
HRESULT ReferenceLoadedIfNeeded(const CATIProduct_var& ispIProduct, CATIProduct_var* pspIProductOnReference);

}  // namespace QKTPsnNodeForUpdateRefs

#endif
