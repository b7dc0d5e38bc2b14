// Geometric readings of a product for the update of the PDM: its inertia data (see
// QKTPsnTreeUtil.h).
#include "CATIInertia.h"
#include "CATIProduct.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPsnTreeUtil.h"
#include "QKTTraceUtil.h"

HRESULT QKTPsnTreeUtil::GetInertiaInformation(const CATIProduct_var& spIProduct, double* pMass, double* pVolume,
                                              double* pDensity, double* pArea) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetInertiaInformation", 0);
  QKT_CHECK_VAR(spIProduct);
  CATIInertia_var spIInertia(spIProduct);
  QKT_CHECK_VAR(spIInertia);
  double Mass = 0, Volume = 0, Density = 0, Area = 0;
  HRESULT hr = spIInertia->GetDensity(&Density);
  if (SUCCEEDED(hr)) hr = spIInertia->GetMass(&Mass);
  if (SUCCEEDED(hr)) hr = spIInertia->GetVolume(&Volume);
  if (SUCCEEDED(hr)) hr = spIInertia->GetArea(&Area);
  if (FAILED(hr)) {
    // Unreadable inertia data is passed on as zeros.
    CATError* pError = CATError::CATGetLastError(hr);
    QKT_TRACE("QKTPsnTreeUtil::GetInertiaInformation -> " + QKTTraceUtil::GetNodeString(spIProduct, 0) + ":'" +
              (pError ? pError->GetNLSMessage() : CATUnicodeString()) + "' !");
    Mass = Volume = Density = Area = 0;
  }
  if (pMass) *pMass = Mass;
  if (pVolume) *pVolume = Volume;
  if (pDensity) *pDensity = Density;
  if (pArea) *pArea = Area;
  QKT_RETURN_OK;
}
