// The Options and Session commands and the add-in's options dialog.
#include "QKTOptionsCmd.h"

#include <new>

#include "CATApplicationFrame.h"
#include "CATError.h"
#include "CATIIniSettingManagment.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPropertyPageDlg.h"
#include "QKTPropertyPageEdt.h"
#include "QKTSessionDialog.h"

// Two commands each open one dialog and end at once, and the options dialog settles its own
// outcome. A factory creates its command and requests exclusive mode; Execute then builds and
// shows the dialog and asks for the command's delayed destruction. The options dialog holds a
// setting controller, and its Build records the session modes and the relations state as the
// baseline. OK commits against that baseline, while Cancel rolls the settings back and restores
// the modes, so Build has to run before either callback.
extern "C" CATBaseUnknown* fctCreateQKTOptionsCmd(void*) {
  QKTOptionsCmd* pCmd = new (std::nothrow) QKTOptionsCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

extern "C" CATBaseUnknown* fctCreateQKTSessionCmd(void*) {
  QKTSessionCmd* pCmd = new (std::nothrow) QKTSessionCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
const unsigned char kOptionsKeepWindows = 0;
const unsigned char kOptionsEmptyInfoList = 1;
}  // namespace

QKTOptionsCmd::QKTOptionsCmd() : QKTCmd("QKTOptionsCmd", kOptionsKeepWindows, kOptionsEmptyInfoList) {}
QKTOptionsCmd::~QKTOptionsCmd() {}

// The dialog hangs on the main window and not on this command, so it stays open after the command
// has gone. If the allocation fails, the command still ends normally and shows nothing.
HRESULT QKTOptionsCmd::Execute() {
  QKTDebugUtil debug("QKTOptionsCmd::Execute", 0);
  QKTOptionsDialog* pDialog = new (std::nothrow) QKTOptionsDialog();
  if (pDialog) {
    pDialog->Build();
    pDialog->SetVisibility(CATDlgShow);
  }
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

QKTSessionCmd::QKTSessionCmd() : QKTCmd("QKTSessionCmd", kOptionsKeepWindows, kOptionsEmptyInfoList) {}
QKTSessionCmd::~QKTSessionCmd() {}

HRESULT QKTSessionCmd::Execute() {
  QKTDebugUtil debug("QKTSessionCmd::Execute", 0);
  QKTSessionDialog* pSessionDialog = new (std::nothrow) QKTSessionDialog();
  QKT_ASSERT(pSessionDialog != NULL);
  pSessionDialog->Build();
  pSessionDialog->SetVisibility(CATDlgShow);
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

namespace {
CATDialog* OptionsParentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetMainWindow() : nullptr;
}
}  // namespace

QKTOptionsDialog::QKTOptionsDialog()
    : CATDlgDialog(OptionsParentWindow(), "QKTOptionsDialog", 0x3000201),
      m_pPage(nullptr),
      m_pISettingMgt(nullptr),
      m_bShowRelationsState(1) {
  // On success the dialog owns one reference, released in the destructor. On failure the pointer
  // is null, which the destructor and the Cancel handler test for.
  if (FAILED(GetQKTOptPropertyPageSettingCtrl(IID_CATIIniSettingManagment, reinterpret_cast<void**>(&m_pISettingMgt))))
    m_pISettingMgt = nullptr;
}

QKTOptionsDialog::~QKTOptionsDialog() {
  if (m_pISettingMgt) m_pISettingMgt->Release();
  m_pISettingMgt = nullptr;
  // The page was created with this dialog as its parent, so the pointer is only cleared and not
  // deleted.
  m_pPage = nullptr;
}

CATString QKTOptionsDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTOptionsDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 1);
}

void QKTOptionsDialog::Build() {
  QKTDebugUtil debug("QKTOptionsDialog::Build", 0);
  m_pPage = new (std::nothrow) QKTPropertyPageDlg(this);
  if (!m_pPage) return;
  m_pPage->Build();
  m_pPage->ValueSettings();
  m_pPage->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
  // The state the options are compared with on OK: what the page showed when it opened.
  m_shownModes = QKTSessionModes::Capture();
  if (FAILED(m_pPage->GetShowRelationsState(&m_bShowRelationsState))) QKT_TRACE("! GetShowRelationsState");
  typedef QKTOptionsDialog D;
  // Close, the window's own close and Cancel share one handler, so each of them goes through the
  // rollback.
  AddAnalyseNotificationCB(this, GetDiaCLOSENotification(), static_cast<CATCommandMethod>(&D::OnCANCELNotification), NULL);
  AddAnalyseNotificationCB(this, GetWindCloseNotification(), static_cast<CATCommandMethod>(&D::OnCANCELNotification), NULL);
  AddAnalyseNotificationCB(this, GetDiaOKNotification(), static_cast<CATCommandMethod>(&D::OnOKNotification), NULL);
  AddAnalyseNotificationCB(this, GetDiaCANCELNotification(), static_cast<CATCommandMethod>(&D::OnCANCELNotification), NULL);
}

void QKTOptionsDialog::OnOKNotification(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTOptionsDialog::OnOKNotification", 0);
  QKTPropertyPageEdt::CommitOptions(m_pISettingMgt, m_bShowRelationsState);
  SetVisibility(CATDlgHide);
  RequestDelayedDestruction();
}

void QKTOptionsDialog::OnCANCELNotification(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTOptionsDialog::OnCANCELNotification", 0);
  if (m_pISettingMgt) {
    m_pISettingMgt->Rollback();  // back to the last commit
    // Commit has to follow Rollback: in the other order the user's edits would be stored first.
    m_pISettingMgt->Commit();
    m_shownModes.Restore();
  }
  SetVisibility(CATDlgHide);
  // Destruction is delayed because this code runs inside a callback of the dialog itself.
  RequestDelayedDestruction();
}
