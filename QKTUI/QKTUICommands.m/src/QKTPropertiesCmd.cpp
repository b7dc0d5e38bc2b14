// The Properties and UpdateItem commands.
#include "QKTPropertiesCmd.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmPropertiesDialog.h"

// Provides two commands that open the same properties dialog and differ in the rep node and the
// update flag they hand to OpenPropertiesDialog. The update command can carry a rep node from its
// creation to Execute; the properties command passes a null one.
extern "C" CATBaseUnknown* fctCreateQKTPropertiesCmd(void*) {
  QKTPropertiesCmd* pCmd = new (std::nothrow) QKTPropertiesCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

// The header starts it without an argument (the selected node); the query dialog's result list
// passes the rep node (a CATBaseUnknown*) to show instead.
extern "C" CATBaseUnknown* fctCreateQKTUpdateItemCmd(void* iArgument) {
  // The cast from void* is unchecked, so the argument must really point to a CATBaseUnknown. This
  // branch makes no exclusive mode request because the constructor it calls does so.
  if (iArgument) return new (std::nothrow) QKTUpdateItemCmd(QKTIRepNode_var(static_cast<CATBaseUnknown*>(iArgument)));
  QKTUpdateItemCmd* pCmd = new (std::nothrow) QKTUpdateItemCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
HRESULT OpenPropertiesDialog(const QKTIRepNode_var& ispIRepNode, unsigned char ibUpdateItem) {
  QKTPdmPropertiesDialog* pPdmPropertiesDialog = new (std::nothrow) QKTPdmPropertiesDialog(ispIRepNode);
  QKT_ASSERT(pPdmPropertiesDialog != NULL);
  // The dialog is built before it is shown, so it appears with its contents in place.
  pPdmPropertiesDialog->Build(ibUpdateItem);
  pPdmPropertiesDialog->SetVisibility(CATDlgShow);
  QKT_RETURN_OK;
}
}  // namespace

QKTPropertiesCmd::QKTPropertiesCmd() : QKTCmd("QKTPropertiesCmd", 0, 1) {}
QKTPropertiesCmd::~QKTPropertiesCmd() {}

HRESULT QKTPropertiesCmd::Execute() {
  QKTDebugUtil debug("QKTPropertiesCmd::Execute", 0);
  QKT_CHECK_HR(OpenPropertiesDialog(QKTIRepNode_var(), FALSE), "OpenPropertiesDialog");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

QKTUpdateItemCmd::QKTUpdateItemCmd() : QKTCmd("QKTUpdateItemCmd", 0, 1) {}

QKTUpdateItemCmd::QKTUpdateItemCmd(const QKTIRepNode_var& ispIRepNode)
    : QKTCmd("QKTUpdateItemCmd", 0, 1), m_spIRepNode(ispIRepNode) {
  // Requested here because the factory returns this object directly, unlike the one made without
  // an argument.
  RequestStatusChange(CATCommandMsgRequestExclusiveMode);
}

QKTUpdateItemCmd::~QKTUpdateItemCmd() { m_spIRepNode = QKTIRepNode_var(); }

HRESULT QKTUpdateItemCmd::Execute() {
  QKTDebugUtil debug("QKTUpdateItemCmd::Execute", 0);
  // m_spIRepNode is null when the command was created without an argument.
  QKT_CHECK_HR(OpenPropertiesDialog(m_spIRepNode, TRUE), "OpenPropertiesDialog");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
