// The class attributes dialog bound to a waiting part synchronization.
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPartPicker.h"
#include "QKTUserInterfaceUtil.h"

void QKTCreateClassAttrsDialog::BuildTitle() {
  SetTitle(CATMsgCatalog::BuildMessage("QKTCreateClassAttrsDialog", "QKTCreateClassAttrsDialog.DefaultTitle", nullptr, 0,
                                       "QKTCreateClassAttrsDialog.DefaultTitle"));
}

bool QKTCreateClassAttrsDialog::InSynchronization() const { return false; }

HRESULT QKTCreateClassAttrsDialog::HandOverToSynchronization() {
  return QKTReturnFailedCall(E_FAIL, "HandOverToSynchronization (not built)", __LINE__, __FILE__);
}

HRESULT QKTCreateClassAttrsDialog::CancelSynchronization() {
  return QKTReturnFailedCall(E_FAIL, "CancelSynchronization (not built)", __LINE__, __FILE__);
}

void QKTCreateClassAttrsDialog::RetireFromSynchronization() { QKTPartPickerSeam::OpenerEnded(this); }

QKTCreateClassAttrsDialog* QKTCreateClassAttrsDialog::UpdateFromPdmNodeAtSync(const QKTIPdmNode_var&,
                                                                             const QKTIPdmNode_var&) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::UpdateFromPdmNodeAtSync", 0);
  CATTry { QKT_CHECK_HR_THROW(E_FAIL, "UpdateFromPdmNodeAtSync (not built)"); }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
  RetireFromSynchronization();
  RequestDelayedDestruction();
  return nullptr;
}

QKTCreateClassAttrsDialog* QKTCreateClassAttrsDialog::UpdatePartClassAttributes(const CATUnicodeString&) {
  return UpdateFromPdmNodeAtSync(QKTIPdmNode_var(), QKTIPdmNode_var());
}

HRESULT QKTCreateClassAttrsDialog::CreateCatiaFileItem(int) {
  return QKTReturnFailedCall(E_FAIL, "CreateCatiaFileItem (not built)", __LINE__, __FILE__);
}
