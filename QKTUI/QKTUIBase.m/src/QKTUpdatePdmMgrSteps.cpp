// The update manager's steps that are still to be built: each fails with an internal error
// naming itself, so that a run reaching it ends cleanly.
#include "QKTFailureChecks.h"
#include "QKTUpdatePdmMgr.h"

#define QKT_NOT_BUILT(name) return QKTReturnFailedCall(E_FAIL, name " (not built yet)", __LINE__, __FILE__)

HRESULT QKTUpdatePdmMgr::Execute(CATBoolean) { QKT_NOT_BUILT("QKTUpdatePdmMgr::Execute"); }
HRESULT QKTUpdatePdmMgr::PerformTask(CATIProgressTaskUI*, void*) { QKT_NOT_BUILT("QKTUpdatePdmMgr::PerformTask"); }
HRESULT QKTUpdatePdmMgr::DoUpdate(CATBoolean) { QKT_NOT_BUILT("QKTUpdatePdmMgr::DoUpdate"); }
HRESULT QKTUpdatePdmMgr::DoSimpleUpdate(CATBoolean) { QKT_NOT_BUILT("QKTUpdatePdmMgr::DoSimpleUpdate"); }
HRESULT QKTUpdatePdmMgr::SendUpdatesToPdm() { QKT_NOT_BUILT("QKTUpdatePdmMgr::SendUpdatesToPdm"); }
HRESULT QKTUpdatePdmMgr::CreateNewVersionAtUpdate(CATBoolean) { QKT_NOT_BUILT("QKTUpdatePdmMgr::CreateNewVersionAtUpdate"); }
HRESULT QKTUpdatePdmMgr::PerformPostUpdateActions() { QKT_NOT_BUILT("QKTUpdatePdmMgr::PerformPostUpdateActions"); }
HRESULT QKTUpdatePdmMgr::RegisterSingleFile(const CATUnicodeString&) { QKT_NOT_BUILT("QKTUpdatePdmMgr::RegisterSingleFile"); }
