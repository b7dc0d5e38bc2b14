// The process's one communication component.
#include "QKTCommUtil.h"

#include "CATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTProcessStateRegistration.h"

// Creates the "QKTComm" component on the first request, keeps it in one static handle and gives
// that handle to later callers, until Reset empties it and the next request instantiates again.
QKTICommunicationServices_var QKTCommUtil::s_spICommunicationServicesOnComm;

HRESULT QKTCommUtil::GetCommComponent(QKTICommunicationServices_var* pspICommunicationServices) {
  QKTDebugUtil debug("QKTCommUtil::GetCommComponent", 0);
  if (!s_spICommunicationServicesOnComm) {
    CATBaseUnknown* pComm = NULL;
    QKT_CHECK_HR(::CATInstantiateComponent("QKTComm", IID_CATBaseUnknown, reinterpret_cast<void**>(&pComm)),
                 "::CATInstantiateComponent");
    s_spICommunicationServicesOnComm = pComm;
    // The handle holds its own reference, so the one received from the instantiation is given back
    // here.
    if (pComm) pComm->Release();
    QKT_CHECK_VAR(s_spICommunicationServicesOnComm);
  }
  *pspICommunicationServices = s_spICommunicationServicesOnComm;
  QKT_RETURN_OK;
}

void QKTCommUtil::Reset() { s_spICommunicationServicesOnComm = QKTICommunicationServices_var(); }

namespace {
const QKTProcessStateRegistration s_BoundComponentRegistration(&QKTCommUtil::Reset);
}  // namespace
