// The Update PDM and Synchronize commands: one step of an update run each.
#include "QKTUpdatePdmCmd.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

extern "C" CATBaseUnknown* fctCreateQKTUpdatePdmCmd(void* ipArgument) {
  QKTUpdatePdmCmd* pCmd = new (std::nothrow) QKTUpdatePdmCmd(static_cast<const QKTUpdatePdmArgument*>(ipArgument));
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
// The update keeps the PDM windows. The command is the user's start of an update (the steps of a
// run go on without it), so its information list starts empty: what an earlier command told was
// shown with that command, and a warning of it would make the update's result "with warnings".
const unsigned char kUpdateKeepWindows = 0;
const unsigned char kUpdateEmptyInfoList = 1;
}  // namespace

QKTUpdatePdmCmd::QKTUpdatePdmCmd(const QKTUpdatePdmArgument* ipArgument)
    : QKTCmd("QKTUpdatePdmCmd", kUpdateKeepWindows, kUpdateEmptyInfoList),
      m_bHasArgument(ipArgument != nullptr),
      m_iUpdateType(ipArgument ? ipArgument->m_UpdateType : QKT_PDM_UPDATE_TYPE_INVALID) {
  QKTDebugUtil debug("QKTUpdatePdmCmd::QKTUpdatePdmCmd", 0);
  if (ipArgument)
    m_spRun = ipArgument->m_spRun;
  else
    QKT_TRACE("QKTUpdatePdmCmd::QKTUpdatePdmCmd -> pArgument == NULL !");
}

QKTUpdatePdmCmd::~QKTUpdatePdmCmd() { m_spRun.reset(); }

HRESULT QKTUpdatePdmCmd::Execute() {
  QKTDebugUtil debug("QKTUpdatePdmCmd::Execute", 0);
  HRESULT hr = S_OK;
  if (m_bHasArgument)
    hr = QKTStartUpdateRun(m_iUpdateType, m_spRun);
  else
    QKT_TRACE("m_pUpdatePdmMgr == NULL");
  // The command ends whatever the run did; the run goes on without it.
  RequestDelayedDestruction();
  QKT_CHECK_HR(hr, "QKTStartUpdateRun");
  QKT_RETURN_OK;
}
