// The command frame: housekeeping, the pre-Execute hook, Execute in one catch frame, one report
// of a failure and the command's end.
#include "QKTCmd.h"

#include "CATAfrCommandHeaderServices.h"
#include "CATCommandHeader.h"
#include "CATError.h"
#include "CATFrmWindow.h"
#include "QKTCmdHdr.h"
#include "QKTDocUtil.h"
#include "QKTFileUtil.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessage.h"
#include "QKTUserInterfaceUtil.h"

namespace {
QKTCmdPreExecuteHook& PreExecuteHook() {
  static QKTCmdPreExecuteHook s_hook = nullptr;
  return s_hook;
}

// Runs the command's work; a failed result leaves as a thrown error (the one attached, else an
// internal error naming Execute).
void RunExecute(QKTCmd* pCmd) {
  HRESULT hr = pCmd->Execute();
  QKT_CHECK_HR_THROW(hr, "Execute");
}
}  // namespace

QKTCmd::QKTCmd(const char* iCommandName, const unsigned char& ibRemoveInvalidWindows,
               const unsigned char& ibEmptyInfoList)
    : CATCommand(nullptr, CATString(iCommandName ? iCommandName : "")) {
  QKTDebugUtil debug("QKTCmd::QKTCmd", 0);
  if (ibRemoveInvalidWindows && FAILED(QKTUserInterfaceUtil::RemoveInvalidQktWindows()))
    QKT_TRACE("QKTCmd::QKTCmd -> QKTUserInterfaceUtil::RemoveInvalidQktWindows !");
  if (ibEmptyInfoList && FAILED(QKTUserInterfaceUtil::EmptyInfoListDialog()))
    QKT_TRACE("QKTCmd::QKTCmd -> QKTUserInterfaceUtil::EmptyInfoListDialog !");
}

QKTCmd::~QKTCmd() {}

QKTCmdPreExecuteHook QKTCmd::SetPreExecuteHook(QKTCmdPreExecuteHook iHook) {
  QKTCmdPreExecuteHook previous = PreExecuteHook();
  PreExecuteHook() = iHook;
  return previous;
}

CATStatusChangeRC QKTCmd::Activate(CATCommand*, CATNotification*) {
  QKTDebugUtil debug("QKTCmd::Activate", 0);
  CATTry {
    unsigned char bDiverted = 0;
    if (QKTCmdPreExecuteHook hook = PreExecuteHook()) {
      HRESULT hr = hook(this, &bDiverted);
      if (FAILED(hr)) {
        QKT_TRACE("QKTCmd::Activate ---> CheckPsnTreeCatiaAttributes failed");
        bDiverted = 0;
      }
    }
    // A diverted command runs its work later from the dialog that took it over.
    if (bDiverted) return CATStatusChangeRCCompleted;
    RunExecute(this);
    // A failure to show the list does not change the outcome of the work.
    QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL),
                       "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_COMMAND_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
  return CATStatusChangeRCCompleted;
}

void QKTCmd::RequestDelayedDestruction() {
  if (m_bEndRequested) return;
  m_bEndRequested = true;
  CATCommand::RequestDelayedDestruction();
}

CATStatusChangeRC QKTCmd::Desactivate(CATCommand*, CATNotification*) {
  m_bEndedByHost = true;
  RequestDelayedDestruction();
  return CATStatusChangeRCCompleted;
}

CATStatusChangeRC QKTCmd::Cancel(CATCommand*, CATNotification*) {
  m_bEndedByHost = true;
  RequestDelayedDestruction();
  return CATStatusChangeRCCompleted;
}


HRESULT QKTCmd::RefreshCommandHeader(const CATUnicodeString& usCommandHeaderName) {
  QKTDebugUtil debug("QKTCmd::RefreshCommandHeader", 0);
  QKT_ASSERT(usCommandHeaderName != "");
  CATCommandHeader* pCmdHdr = NULL;
  const int rc = ::CATAfrGetCommandHeader(CATString(usCommandHeaderName.ConvertToChar()), pCmdHdr);
  QKT_CHECK_HR(rc == 1 && pCmdHdr ? S_OK : E_FAIL, "::CATAfrGetCommandHeader");
  QKT_ASSERT(pCmdHdr != NULL);
  // Only the add-in's headers know a rule of their own.
  QKTCmdHdr* pQktCmdHdr = dynamic_cast<QKTCmdHdr*>(pCmdHdr);
  QKT_ASSERT(pQktCmdHdr != NULL);
  pQktCmdHdr->UpdateAvailability();
  QKT_RETURN_OK;
}

HRESULT QKTCmd::UpdateCatPartToolbar() {
  QKTDebugUtil debug("QKTCmd::UpdateCatPartToolbar", 0);
  CATFrmWindow* pFrmWindow = NULL;
  QKT_CHECK_HR(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
  CATUnicodeString usFileType;
  QKT_CHECK_HR(QKTFileUtil::GetFileType(pFrmWindow, &usFileType), "QKTFileUtil::GetFileType");
  // The model toolbar serves every CATIA document, so its headers follow the PDM state of a
  // product or a drawing as well as of a part.
  if (usFileType == "CATPart" || usFileType == "CATProduct" || usFileType == "CATDrawing") {
    QKT_CHECK_HR_TRACE(RefreshCommandHeader("QKTModWksCheckInCmdHdr"), "RefreshCommandHeader");
    QKT_CHECK_HR_TRACE(RefreshCommandHeader("QKTModWksCheckOutCmdHdr"), "RefreshCommandHeader");
    // A document that the update has just registered is no longer one to register.
    QKT_CHECK_HR_TRACE(RefreshCommandHeader("QKTGenWksRegisterCmdHdr"), "RefreshCommandHeader");
  }
  QKT_RETURN_OK;
}
