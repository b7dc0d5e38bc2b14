// The SetSessionConfig command.
#include "QKTSetSessionConfigCmd.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmSessionConfigDialog.h"
#include "QKTSchemaUtil.h"

// Shows the PDM session configuration dialog from an exclusive-mode command. The factory creates
// the command and requests the mode, or returns null when the allocation fails. Execute fetches
// the form from the schema, builds the dialog from it and makes it visible.
extern "C" CATBaseUnknown* fctCreateQKTSetSessionConfigCmd(void*) {
  QKTSetSessionConfigCmd* pCmd = new (std::nothrow) QKTSetSessionConfigCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

QKTSetSessionConfigCmd::QKTSetSessionConfigCmd() : QKTCmd("QKTSetSessionConfigCmd", 0, 1) {}
QKTSetSessionConfigCmd::~QKTSetSessionConfigCmd() {}

HRESULT QKTSetSessionConfigCmd::Execute() {
  QKTDebugUtil debug("QKTSetSessionConfigCmd::Execute", 0);
  QKTSchemaForm* pSchemaForm = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetPdmSessionConfigFormPtr(&pSchemaForm), "QKTSchemaUtil::GetPdmSessionConfigFormPtr");
  QKT_ASSERT(pSchemaForm != NULL);
  // The form first: a schema without one opens nothing.
  QKTPdmSessionConfigDialog* pPdmSessionConfigDialoggWindow = new (std::nothrow) QKTPdmSessionConfigDialog();
  QKT_ASSERT(pPdmSessionConfigDialoggWindow != NULL);
  pPdmSessionConfigDialoggWindow->Build(pSchemaForm);
  pPdmSessionConfigDialoggWindow->SetVisibility(CATDlgShow);
  // The command requests its own destruction only after the dialog is shown, because nothing in
  // Execute needs the command beyond that point.
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
