// The registered callbacks of the dialogs of later parts of the UI library.
#include "QKTUIDialogSeams.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

namespace {

// The set is a function-local static, built on the first call, so code that runs during static
// initialization can use it whatever the order of the source files. Nothing here locks later reads
// and writes.
QKTUIDialogCallbacks& DialogCallbacks() {
  static QKTUIDialogCallbacks s_Callbacks;
  return s_Callbacks;
}

}  // namespace

// Replaces the whole set, not single entries: a callback left empty in iCallbacks makes its
// matching call below fail with E_FAIL. The caller can hand the returned copy back to restore the
// earlier set.
QKTUIDialogCallbacks QKTUIDialogSeams::SetCallbacks(const QKTUIDialogCallbacks& iCallbacks) {
  QKTUIDialogCallbacks previous = DialogCallbacks();
  DialogCallbacks() = iCallbacks;
  return previous;
}

// The reference is to the live set, so a later SetCallbacks shows through it.
const QKTUIDialogCallbacks& QKTUIDialogSeams::GetCallbacks() { return DialogCallbacks(); }

HRESULT QKTUIDialogSeams::CreateCreateRelationDialog(QKTCreateRelationDialog** oppDialog) {
  QKTDebugUtil debug("QKTUIDialogSeams::CreateCreateRelationDialog", 0);
  QKT_ASSERT(oppDialog != NULL);
  if (!DialogCallbacks().CreateCreateRelationDialog)
    return QKTReturnFailedCall(E_FAIL, "QKTCreateRelationDialog (no creator registered)", __LINE__, __FILE__);
  return DialogCallbacks().CreateCreateRelationDialog(oppDialog);
}

HRESULT QKTUIDialogSeams::UpdateParamsDialogUpdate() {
  QKTDebugUtil debug("QKTUIDialogSeams::UpdateParamsDialogUpdate", 0);
  if (!DialogCallbacks().UpdateParamsDialogUpdate)
    return QKTReturnFailedCall(E_FAIL, "QKTUpdateParamsDialog::UpdateDialog (not registered)", __LINE__, __FILE__);
  return DialogCallbacks().UpdateParamsDialogUpdate();
}

HRESULT QKTUIDialogSeams::ResetListViewCollection(unsigned char* pbWasSet) {
  QKTDebugUtil debug("QKTUIDialogSeams::ResetListViewCollection", 0);
  if (!DialogCallbacks().ResetListViewCollection)
    return QKTReturnFailedCall(E_FAIL, "QKTSessionDialog::ResetListViewCollection (not registered)", __LINE__,
                               __FILE__);
  // The callback gives a flag, not an HRESULT, so only a missing callback fails here, and
  // *pbWasSet is then left untouched.
  const unsigned char bWasSet = DialogCallbacks().ResetListViewCollection();
  if (pbWasSet) *pbWasSet = bWasSet;
  QKT_RETURN_OK;
}
