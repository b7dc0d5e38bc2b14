// The registered callbacks of the dialogs that the update of the PDM opens.
#include "QKTUpdateUISeam.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTUIDialogSeams.h"

namespace {

// The table is a function-local static, built at the first call, so code that registers during
// static initialization does not depend on the order in which source files are initialized.
QKTUpdateUICallbacks& UpdateUICallbacks() {
  static QKTUpdateUICallbacks s_Callbacks;
  return s_Callbacks;
}

// The line comes in as a parameter because __LINE__ written here would report this helper instead
// of the method whose callback is absent.
HRESULT UpdateUINotRegistered(const char* iCallText, int iLine) { return QKTReturnFailedCall(E_FAIL, iCallText, iLine, __FILE__); }

}  // namespace

// The whole set is replaced, not merged: a callback left empty in iCallbacks is unregistered even
// if it was set before. The old set is copied out before the assignment, so a caller can restore
// it by passing the returned value back in.
QKTUpdateUICallbacks QKTUpdateUISeam::SetCallbacks(const QKTUpdateUICallbacks& iCallbacks) {
  QKTUpdateUICallbacks previous = UpdateUICallbacks();
  UpdateUICallbacks() = iCallbacks;
  return previous;
}

// This is a reference to the live table, so a later SetCallbacks shows through it; copy it to keep
// a state.
const QKTUpdateUICallbacks& QKTUpdateUISeam::GetCallbacks() { return UpdateUICallbacks(); }

HRESULT QKTUpdateUISeam::ShowUpdateParamsDialog(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                                                CATListPtrQKTSimpleListAttr* ipWorkspaceInformation,
                                                const QKTUpdateRunHandle& iRun) {
  QKTDebugUtil debug("QKTUpdateUISeam::ShowUpdateParamsDialog", 0);
  QKT_ASSERT(iRun != nullptr);
  // An empty callback must not be called. The E_FAIL tells the caller that no dialog opened, so it
  // does not wait for an answer.
  if (!UpdateUICallbacks().ShowUpdateParamsDialog)
    return UpdateUINotRegistered("QKTUpdateParamsDialog::Build (not registered)", __LINE__);
  return UpdateUICallbacks().ShowUpdateParamsDialog(iusTitle, iusMessage, ipWorkspaceInformation, iRun);
}

// This one bypasses the table: SetCallbacks has no effect on it, and it needs no run.
HRESULT QKTUpdateUISeam::UpdateDialog() { return QKTUIDialogSeams::UpdateParamsDialogUpdate(); }

HRESULT QKTUpdateUISeam::ShowRegisterDialog(const CATUnicodeString& iusPdmClassName,
                                            const CATUnicodeString& iusDisplayName, const QKTUpdateRunHandle& iRun) {
  QKTDebugUtil debug("QKTUpdateUISeam::ShowRegisterDialog", 0);
  QKT_ASSERT(iRun != nullptr);
  if (!UpdateUICallbacks().ShowRegisterDialog)
    return UpdateUINotRegistered("QKTRegisterClassAttrsDialog::Build (not registered)", __LINE__);
  return UpdateUICallbacks().ShowRegisterDialog(iusPdmClassName, iusDisplayName, iRun);
}

HRESULT QKTUpdateUISeam::OpenSyncClassAttrsDialog(const QKTSyncClassAttrsRequest& iRequest,
                                                  const QKTUpdateRunHandle& iRun) {
  QKTDebugUtil debug("QKTUpdateUISeam::OpenSyncClassAttrsDialog", 0);
  QKT_ASSERT(iRun != nullptr);
  // The run is checked before the registration, so a null run is reported as such even when no
  // callback is set.
  if (!UpdateUICallbacks().OpenSyncClassAttrsDialog)
    return UpdateUINotRegistered("QKTCreateClassAttrsDialog::SetSynchronizeInformation (not registered)", __LINE__);
  return UpdateUICallbacks().OpenSyncClassAttrsDialog(iRequest, iRun);
}

// Unlike the other dialogs opened through the table, this one takes no run, so only the
// registration is checked; the lists and the command are passed on as given.
HRESULT QKTUpdateUISeam::OpenCacheModePropertyDialog(const CATListValCATUnicodeString& iNames,
                                                     const CATListValCATUnicodeString& iCatiaValues,
                                                     const CATListValCATUnicodeString& iPdmValues,
                                                     const CATListValCATBaseUnknown_var& iProducts, QKTCmd* ipCommand) {
  QKTDebugUtil debug("QKTUpdateUISeam::OpenCacheModePropertyDialog", 0);
  if (!UpdateUICallbacks().OpenCacheModePropertyDialog)
    return UpdateUINotRegistered("QKTCacheModePropertyDialog::Build (not registered)", __LINE__);
  return UpdateUICallbacks().OpenCacheModePropertyDialog(iNames, iCatiaValues, iPdmValues, iProducts, ipCommand);
}
