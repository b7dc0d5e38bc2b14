/*
 * Keeps a dialog's row of buttons, the notification behind each one and a list of the dialogs
 * alive. The style bits decide which buttons exist, and a separate sensitivity decides whether an
 * existing one can be pressed. PressButton checks both and then raises the button's notification;
 * what happens next is left to the subscribers. The notifications are created in the constructor
 * and released in the destructor, which also takes the dialog off the list.
 */
#include "CATDlgDialog.h"

#include <algorithm>

#include "CATDlgNotification.h"

CATImplementClass(CATDlgDialog, Implementation, CATDialog, CATNull)

namespace {

// A static local is built on first use, so the list exists even for a dialog made during static
// initialisation.
std::vector<CATDlgDialog*>& LiveDialogs() {
  static std::vector<CATDlgDialog*> s_dialogs;
  return s_dialogs;
}

// The first four values index the notifications, the sensitivities and kButtonNames alike, and
// PressButton uses a Button directly as the index. Keep them in the order of Button; kWindClose
// has no button.
enum { kOK = 0, kApply = 1, kCancel = 2, kClose = 3, kWindClose = 4 };

const char* const kButtonNames[] = {"OK", "Apply", "Cancel", "Close"};

}  // namespace

CATDlgDialog::CATDlgDialog(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {
  m_pNotifications[kOK] = new CATDlgNotification("CATDlgDiaOKNotification");
  m_pNotifications[kApply] = new CATDlgNotification("CATDlgDiaAPPLYNotification");
  m_pNotifications[kCancel] = new CATDlgNotification("CATDlgDiaCANCELNotification");
  m_pNotifications[kClose] = new CATDlgNotification("CATDlgDiaCLOSENotification");
  m_pNotifications[kWindClose] = new CATDlgNotification("CATDlgWindCloseNotification");
  // A dialog starts hidden; its creator shows it once the contents are in place.
  SetVisibility(CATDlgHide);
  LiveDialogs().push_back(this);
}

CATDlgDialog::~CATDlgDialog() {
  std::vector<CATDlgDialog*>& dialogs = LiveDialogs();
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
  for (CATDlgNotification* pNotification : m_pNotifications) pNotification->Release();
}

CATNotification* CATDlgDialog::GetDiaOKNotification() const { return m_pNotifications[kOK]; }
CATNotification* CATDlgDialog::GetDiaAPPLYNotification() const { return m_pNotifications[kApply]; }
CATNotification* CATDlgDialog::GetDiaCANCELNotification() const { return m_pNotifications[kCancel]; }
CATNotification* CATDlgDialog::GetDiaCLOSENotification() const { return m_pNotifications[kClose]; }
CATNotification* CATDlgDialog::GetWindCloseNotification() const { return m_pNotifications[kWindClose]; }

// Styles add up: with both CATDlgWndBtnOKCancel and CATDlgWndBtnOKApplyClose set, all four buttons
// exist.
int CATDlgDialog::HasButton(Button iButton) const {
  const CATDlgStyle style = GetStyle();
  switch (iButton) {
    case OK: return (style & (CATDlgWndBtnOKCancel | CATDlgWndBtnOKApplyClose)) ? 1 : 0;
    case Apply: return (style & CATDlgWndBtnOKApplyClose) ? 1 : 0;
    case Cancel: return (style & CATDlgWndBtnOKCancel) ? 1 : 0;
    case Close: return (style & (CATDlgWndBtnOKApplyClose | CATDlgWndBtnClose)) ? 1 : 0;
  }
  return 0;
}

void CATDlgDialog::SetButtonSensitivity(Button iButton, CATULong iState) {
  // A state other than CATDlgDisable counts as enabled, and a button out of range is ignored.
  if (iButton >= OK && iButton <= Close) m_buttonSensitivity[iButton] = iState == CATDlgDisable ? CATDlgDisable : CATDlgEnable;
}

CATULong CATDlgDialog::GetButtonSensitivity(Button iButton) const {
  return iButton >= OK && iButton <= Close ? m_buttonSensitivity[iButton] : CATDlgDisable;
}

int CATDlgDialog::PressButton(Button iButton) {
  if (!HasButton(iButton) || GetButtonSensitivity(iButton) == CATDlgDisable) return 0;
  RaiseNotification(m_pNotifications[iButton]);
  return 1;
}

// Only tells the subscribers: nothing is hidden or destroyed here, and button sensitivity plays no
// part.
void CATDlgDialog::CloseWindow() { RaiseNotification(m_pNotifications[kWindClose]); }

// Gives for instance "buttons [OK, Cancel (insensitive)]".
CATUnicodeString CATDlgDialog::GetPrintedContent() const {
  CATUnicodeString content("buttons [");
  bool first = true;
  for (int b = OK; b <= Close; ++b) {
    if (!HasButton(static_cast<Button>(b))) continue;
    if (!first) content += ", ";
    content += kButtonNames[b];
    if (m_buttonSensitivity[b] == CATDlgDisable) content += " (insensitive)";
    first = false;
  }
  return content + "]";
}

// This is the live list in order of creation, not a copy: creating or destroying a dialog while
// iterating over it invalidates the iteration.
const std::vector<CATDlgDialog*>& CATDlgDialog::GetDialogs() { return LiveDialogs(); }
