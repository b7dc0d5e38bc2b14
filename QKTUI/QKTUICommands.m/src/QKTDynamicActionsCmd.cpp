// The command of the dynamic actions dialog.
#include "QKTDynamicActionsCmd.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTDynamicActionsCmdDialog.h"
#include "QKTFailureChecks.h"

// Creates the command in exclusive mode. Its Execute builds and shows a new dialog, keeps no
// pointer to it, and at once requests the command's own delayed destruction. The dialog therefore
// cannot count on the command still existing, and calls on it stay inside Execute.
extern "C" CATBaseUnknown* fctCreateQKTDynamicActionsCmd(void*) {
  QKTDynamicActionsCmd* pCmd = new (std::nothrow) QKTDynamicActionsCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

QKTDynamicActionsCmd::QKTDynamicActionsCmd() : QKTCmd("QKTDynamicActionsCmd", 0, 1) {}
QKTDynamicActionsCmd::~QKTDynamicActionsCmd() {}

HRESULT QKTDynamicActionsCmd::Execute() {
  QKTDebugUtil debug("QKTDynamicActionsCmd::Execute", 0);
  QKTDynamicActionsCmdDialog* pDynamicActionsCmdWindow = new (std::nothrow) QKTDynamicActionsCmdDialog();
  QKT_ASSERT(pDynamicActionsCmdWindow != NULL);
  pDynamicActionsCmdWindow->Build();
  pDynamicActionsCmdWindow->SetVisibility(CATDlgShow);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
