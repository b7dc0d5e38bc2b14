// The simple widgets: containers, frames, labels, separators, push, check and radio buttons.
#include "CATDlgCheckButton.h"
#include "CATDlgContainer.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgNotification.h"
#include "CATDlgPushButton.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSeparator.h"

// Implements the basic widgets as thin classes over CATDialog, which keeps the parent, name and
// style. Buttons create their notification in the constructor, raise it on a user gesture or a
// notifying SetState, and release it in the destructor. Check and radio buttons pass user
// activation through SetState, so state and notification are handled in one place. The printed
// content is the quoted title, followed by "on" or "off" for buttons that have a state.
CATImplementClass(CATDlgContainer, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgFrame, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgLabel, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgSeparator, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgPushButton, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgCheckButton, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgRadioButton, Implementation, CATDialog, CATNull)

namespace {

CATUnicodeString WidgetQuoted(const CATUnicodeString& iText) { return CATUnicodeString("\"") + iText + "\""; }

const char* StateText(CATULong iState) { return iState == CATDlgCheck ? "on" : "off"; }

}  // namespace

CATDlgContainer::CATDlgContainer(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}
CATDlgContainer::~CATDlgContainer() = default;

CATDlgFrame::CATDlgFrame(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}
CATDlgFrame::~CATDlgFrame() = default;

CATDlgLabel::CATDlgLabel(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}
CATDlgLabel::~CATDlgLabel() = default;
CATUnicodeString CATDlgLabel::GetPrintedContent() const { return WidgetQuoted(GetDisplayedTitle()); }
// Keeps only the first of the four names; the unnamed parameters are ignored.
void CATDlgLabel::SetIconName(const CATString& iNormal, const CATString&, const CATString&, const CATString&) {
  m_iconName = iNormal;
}

CATDlgSeparator::CATDlgSeparator(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}
CATDlgSeparator::~CATDlgSeparator() = default;

CATDlgPushButton::CATDlgPushButton(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle), m_pActivate(new CATDlgNotification("CATDlgPushBActivateNotification")) {}
CATDlgPushButton::~CATDlgPushButton() { m_pActivate->Release(); }
CATNotification* CATDlgPushButton::GetPushBActivateNotification() const { return m_pActivate; }
void CATDlgPushButton::Press() {
  RaiseNotification(m_pActivate);
}
CATUnicodeString CATDlgPushButton::GetPrintedContent() const { return WidgetQuoted(GetDisplayedTitle()); }

CATDlgCheckButton::CATDlgCheckButton(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle),
      m_state(CATDlgUncheck),
      m_pModify(new CATDlgNotification("CATDlgChkBModifyNotification")) {}
CATDlgCheckButton::~CATDlgCheckButton() { m_pModify->Release(); }
CATNotification* CATDlgCheckButton::GetChkBModifyNotification() const { return m_pModify; }
// Any value other than CATDlgCheck is stored as CATDlgUncheck, so m_state has just two values. A
// nonzero iNotify raises the notification even when the state did not change.
void CATDlgCheckButton::SetState(CATULong iState, int iNotify) {
  m_state = iState == CATDlgCheck ? CATDlgCheck : CATDlgUncheck;
  if (iNotify) RaiseNotification(m_pModify);
}
// Toggles and always notifies: a checked button goes to unchecked with one notification.
void CATDlgCheckButton::Activate() { SetState(m_state == CATDlgCheck ? CATDlgUncheck : CATDlgCheck, 1); }
CATUnicodeString CATDlgCheckButton::GetPrintedContent() const {
  return WidgetQuoted(GetDisplayedTitle()) + " " + StateText(m_state);
}

CATDlgRadioButton::CATDlgRadioButton(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle),
      m_state(CATDlgUncheck),
      m_pModify(new CATDlgNotification("CATDlgRadBModifyNotification")) {}
CATDlgRadioButton::~CATDlgRadioButton() { m_pModify->Release(); }
CATNotification* CATDlgRadioButton::GetRadBModifyNotification() const { return m_pModify; }
// Checking one button unchecks the other radio buttons under the same father. With A on and B off,
// SetState(CATDlgCheck, 1) on B leaves B on and A off, and only B notifies.
void CATDlgRadioButton::SetState(CATULong iState, int iNotify) {
  m_state = iState == CATDlgCheck ? CATDlgCheck : CATDlgUncheck;
  // Unchecking touches no sibling, so a group may end up with no button on. A button without a
  // father has no group to clear.
  if (m_state == CATDlgCheck && GetFather()) {
    CATDialog* pFather = GetFather();
    for (int i = 0; i < pFather->GetChildCount(); ++i) {
      CATDialog* pSibling = pFather->GetChild(i);
      // The kind test must come before the static_cast, since the father may hold other widgets as
      // well. Writing m_state directly, instead of calling SetState, keeps the siblings from
      // raising notifications.
      if (pSibling != this && pSibling->IsAKindOf("CATDlgRadioButton"))
        static_cast<CATDlgRadioButton*>(pSibling)->m_state = CATDlgUncheck;
    }
  }
  // Raised after the siblings are cleared, so a listener that reads the group finds a single
  // button on.
  if (iNotify) RaiseNotification(m_pModify);
}
// Activating a button that is already on does nothing and notifies nobody; unlike a check button,
// it cannot be switched off this way.
void CATDlgRadioButton::Activate() {
  if (m_state == CATDlgCheck) return;
  SetState(CATDlgCheck, 1);
}
CATUnicodeString CATDlgRadioButton::GetPrintedContent() const {
  return WidgetQuoted(GetDisplayedTitle()) + " " + StateText(m_state);
}
