/*
 * Looks up the reference product behind a product in two strengths: one function takes only what
 * is already loaded, the other tries that first and loads the shape representation only when the
 * first attempt fails.
 */
#include "QKTPsnNodeForUpdateRefs.h"

#include "CATILinkableObject.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

namespace QKTPsnNodeForUpdateRefs {

HRESULT LoadedReference(const CATIProduct_var& ispIProduct, CATIProduct_var* pspIProductOnReference) {
  QKT_ASSERT(pspIProductOnReference != NULL);
  QKT_CHECK_VAR(ispIProduct);
  if (ispIProduct->IsReference() == S_OK) {
    *pspIProductOnReference = ispIProduct;
    QKT_RETURN_OK;
  }
  *pspIProductOnReference = ispIProduct->GetReferenceProduct();
  // The output has already been overwritten at this point, so a caller finds a null handler in it
  // after this failure.
  if (!*pspIProductOnReference) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT ReferenceLoadedIfNeeded(const CATIProduct_var& ispIProduct, CATIProduct_var* pspIProductOnReference) {
  QKT_ASSERT(pspIProductOnReference != NULL);
  if (SUCCEEDED(LoadedReference(ispIProduct, pspIProductOnReference))) QKT_RETURN_OK;
  // Asking for the "Default" shape representation with loading on loads the reference.
  int iAnswer = 0;
  int iType = 0;
  CATILinkableObject_var spIShapeRep;
  QKT_CHECK_HR(ispIProduct->IsAssociatedToShape("Default", &iAnswer, 0), "spIProduct->IsAssociatedToShape");
  QKT_CHECK_HR(ispIProduct->GetShapeRep(spIShapeRep, "Default", &iType, 1, 1), "spIProduct->GetShapeRep");
  // The reference is asked for again because the first lookup ran before the load; the output is
  // written only when this second request finds one.
  CATIProduct_var spIProductOnReference = ispIProduct->GetReferenceProduct();
  if (!spIProductOnReference) QKT_RETURN_FAIL;
  *pspIProductOnReference = spIProductOnReference;
  QKT_RETURN_OK;
}

}  // namespace QKTPsnNodeForUpdateRefs
