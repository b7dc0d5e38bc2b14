// The commands that open the create dialogs, and the register command that only ends itself.
#include "QKTCreateCmd.h"

#include <new>

#include "QKTCreateDialog.h"
#include "QKTCtxCreateDialog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

namespace {
const unsigned char kCreateKeepWindows = 0;
const unsigned char kCreateEmptyInfoList = 1;

// The host activates a command that asked for it once its constructor has returned.
CATBaseUnknown* QKTCreateCmdRequested(QKTCmd* ipCmd) {
  if (ipCmd) ipCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return ipCmd;
}
}  // namespace

extern "C" CATBaseUnknown* fctCreateQKTCreateCmd(void*) { return QKTCreateCmdRequested(new (std::nothrow) QKTCreateCmd()); }

extern "C" CATBaseUnknown* fctCreateQKTCtxCreateCmd(void* ipArgument) {
  return QKTCreateCmdRequested(new (std::nothrow) QKTCtxCreateCmd(static_cast<QKTExpDlgRelCtxCreateInfo*>(ipArgument)));
}

extern "C" CATBaseUnknown* fctCreateQKTRegisterCmd(void*) {
  return QKTCreateCmdRequested(new (std::nothrow) QKTRegisterCmd());
}

QKTCreateCmd::QKTCreateCmd() : QKTCmd("QKTCreateCmd", kCreateKeepWindows, kCreateEmptyInfoList) {}
QKTCreateCmd::~QKTCreateCmd() {}

HRESULT QKTCreateCmd::Execute() {
  QKTDebugUtil debug("QKTCreateCmd::Execute", 0);
  QKTCreateDialog* pCreateDialog = new (std::nothrow) QKTCreateDialog();
  QKT_ASSERT(pCreateDialog != NULL);
  pCreateDialog->Build();
  pCreateDialog->SetVisibility(CATDlgShow);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

QKTCtxCreateCmd::QKTCtxCreateCmd(QKTExpDlgRelCtxCreateInfo* ipArgument)
    : QKTCmd("QKTCtxCreateCmd", kCreateKeepWindows, kCreateEmptyInfoList), m_pArgument(ipArgument) {}

QKTCtxCreateCmd::~QKTCtxCreateCmd() { m_pArgument = nullptr; }

HRESULT QKTCtxCreateCmd::Execute() {
  QKTDebugUtil debug("QKTCtxCreateCmd::Execute", 0);
  // The dialog refuses a missing argument or schema object by throwing: Activate reports it.
  QKTCtxCreateDialog* pCtxCreateWindow = new (std::nothrow) QKTCtxCreateDialog(m_pArgument);
  QKT_ASSERT(pCtxCreateWindow != NULL);
  pCtxCreateWindow->Build();
  pCtxCreateWindow->SetVisibility(CATDlgShow);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

QKTRegisterCmd::QKTRegisterCmd() : QKTCmd("QKTRegisterCmd", kCreateKeepWindows, kCreateEmptyInfoList) {}
QKTRegisterCmd::~QKTRegisterCmd() {}

HRESULT QKTRegisterCmd::Execute() {
  QKTDebugUtil debug("QKTRegisterCmd::Execute", 0);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
