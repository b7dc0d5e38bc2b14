// The Query command and its factory.
#include "QKTQueryCmd.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTQueryDialog.h"
#include "QKTUserInterfaceUtil.h"

extern "C" CATBaseUnknown* fctCreateQKTQueryCmd(void*) { return new (std::nothrow) QKTQueryCmd(); }

namespace {
const unsigned char kQueryRemoveInvalidWindows = 0;
const unsigned char kQueryEmptyInfoList = 1;
}  // namespace

QKTQueryCmd::QKTQueryCmd() : QKTCmd("QKTQueryCmd", kQueryRemoveInvalidWindows, kQueryEmptyInfoList) {
  RequestStatusChange(CATCommandMsgRequestExclusiveMode);
}

QKTQueryCmd::~QKTQueryCmd() {}

HRESULT QKTQueryCmd::Execute() {
  QKTDebugUtil debug("QKTQueryCmd::Execute", 0);
  QKTQueryDialog* pQueryDialog = nullptr;
  QKTUserInterfaceUtil::GetQueryDialog(&pQueryDialog);
  if (!pQueryDialog) {
    pQueryDialog = new (std::nothrow) QKTQueryDialog("QKTQueryDialog", 0x2040001);
    QKT_ASSERT(pQueryDialog != NULL);
    pQueryDialog->Build();  // a failed Build shows its failure and ends the dialog
    QKTUserInterfaceUtil::SetQueryDialog(pQueryDialog);
  }
  pQueryDialog->SetVisibility(CATDlgShow);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
