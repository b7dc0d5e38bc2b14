// The About command and its box.
#include "QKTAboutCmd.h"
#include "QKTAboutDialog.h"

#include <new>

#include "CATApplicationFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgSeparator.h"
#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTUserInterfaceUtil.h"

// Creates the command that opens the About box, and builds the box itself. Execute puts up a
// dialog whose parent is the application's document window rather than the command, then requests
// the command's own end, so the box stays open without it. From there the box looks after itself:
// Build lays out the widgets and routes both close notifications to Cancel, which requests the
// box's destruction. A failed Build requests that destruction as well.
extern "C" CATBaseUnknown* fctCreateQKTAboutCmd(void*) {
  QKTAboutCmd* pCmd = new (std::nothrow) QKTAboutCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
const unsigned char kAboutKeepWindows = 0;
const unsigned char kAboutEmptyInfoList = 1;

// Null when there is no application frame; the dialog is then constructed with a null parent.
CATDialog* AboutParentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetApplicationDocument() : nullptr;
}
}  // namespace

QKTAboutCmd::QKTAboutCmd() : QKTCmd("QKTAboutCmd", kAboutKeepWindows, kAboutEmptyInfoList) {}

QKTAboutCmd::~QKTAboutCmd() {}

HRESULT QKTAboutCmd::Execute() {
  QKTDebugUtil debug("QKTAboutCmd::Execute", 0);
  QKTAboutDialog* pAboutDialog = new (std::nothrow) QKTAboutDialog();
  QKT_ASSERT(pAboutDialog != NULL);
  pAboutDialog->Build();
  // The pointer can still be used after a failed Build, because Build requests a delayed
  // destruction instead of deleting the dialog.
  pAboutDialog->SetVisibility(CATDlgShow);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

QKTAboutDialog::QKTAboutDialog()
    : QKTDialog(AboutParentWindow(), "QKTAboutDialog", 0x10040201),
      m_pPictureLabel(nullptr),
      m_pSeparator(nullptr),
      m_pTextLine1Label(nullptr),
      m_pTextLine2Label(nullptr) {}

QKTAboutDialog::~QKTAboutDialog() {
  // The widgets are the dialog's children and go with it.
  m_pPictureLabel = nullptr;
  m_pSeparator = nullptr;
  m_pTextLine1Label = nullptr;
  m_pTextLine2Label = nullptr;
}

// Level 0 names the dialog's own resource file; higher levels are passed to CATDlgDialog less one,
// so level 1 becomes its level 0.
CATString QKTAboutDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTAboutDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 1);
}

void QKTAboutDialog::Build() {
  QKTDebugUtil debug("QKTAboutDialog::Build", 0);
  CATTry {
    m_pPictureLabel = new CATDlgLabel(this, "PictureLabelId", 0);
    m_pPictureLabel->SetGridConstraints(0, 0, 1, 1, 30);
    m_pSeparator = new CATDlgSeparator(this, "SeparatorId", 0);
    m_pSeparator->SetGridConstraints(1, 0, 1, 1, 30);
    m_pTextLine1Label = new CATDlgLabel(this, "TextLine1LabelId", 0);
    m_pTextLine1Label->SetGridConstraints(2, 0, 1, 1, 30);
    m_pTextLine2Label = new CATDlgLabel(this, "TextLine2LabelId", 0);
    m_pTextLine2Label->SetGridConstraints(3, 0, 1, 1, 30);
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCLOSENotification(),
                                           static_cast<CATCommandMethod>(&QKTAboutDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTAboutDialog::Cancel), NULL));
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

void QKTAboutDialog::Cancel(CATCommand*, CATNotification* iNotif, CATCommandClientData) {
  QKTDebugUtil debug("QKTAboutDialog::Cancel", 0);
  // The delay keeps the dialog alive for the notification sent to its father on the next line.
  RequestDelayedDestruction();
  if (GetFather() && iNotif) SendNotification(GetFather(), iNotif);
}
