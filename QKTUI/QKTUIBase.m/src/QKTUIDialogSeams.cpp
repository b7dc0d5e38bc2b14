// The registered callbacks of the dialogs of later parts of the UI library.
#include "QKTUIDialogSeams.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

namespace {

QKTUIDialogCallbacks& Callbacks() {
  static QKTUIDialogCallbacks s_Callbacks;
  return s_Callbacks;
}

}  // namespace

QKTUIDialogCallbacks QKTUIDialogSeams::SetCallbacks(const QKTUIDialogCallbacks& iCallbacks) {
  QKTUIDialogCallbacks previous = Callbacks();
  Callbacks() = iCallbacks;
  return previous;
}

const QKTUIDialogCallbacks& QKTUIDialogSeams::GetCallbacks() { return Callbacks(); }

HRESULT QKTUIDialogSeams::CreateCreateRelationDialog(QKTCreateRelationDialog** oppDialog) {
  QKTDebugUtil debug("QKTUIDialogSeams::CreateCreateRelationDialog", 0);
  QKT_ASSERT(oppDialog != NULL);
  if (!Callbacks().CreateCreateRelationDialog)
    return QKTReturnFailedCall(E_FAIL, "QKTCreateRelationDialog (no creator registered)", __LINE__, __FILE__);
  return Callbacks().CreateCreateRelationDialog(oppDialog);
}

HRESULT QKTUIDialogSeams::UpdateParamsDialogUpdate() {
  QKTDebugUtil debug("QKTUIDialogSeams::UpdateParamsDialogUpdate", 0);
  if (!Callbacks().UpdateParamsDialogUpdate)
    return QKTReturnFailedCall(E_FAIL, "QKTUpdateParamsDialog::UpdateDialog (not registered)", __LINE__, __FILE__);
  return Callbacks().UpdateParamsDialogUpdate();
}

HRESULT QKTUIDialogSeams::ResetListViewCollection(unsigned char* pbWasSet) {
  QKTDebugUtil debug("QKTUIDialogSeams::ResetListViewCollection", 0);
  if (!Callbacks().ResetListViewCollection)
    return QKTReturnFailedCall(E_FAIL, "QKTSessionDialog::ResetListViewCollection (not registered)", __LINE__,
                               __FILE__);
  const unsigned char bWasSet = Callbacks().ResetListViewCollection();
  if (pbWasSet) *pbWasSet = bWasSet;
  QKT_RETURN_OK;
}
