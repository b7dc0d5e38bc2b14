// A check button: on (CATDlgCheck) or off (CATDlgUncheck), starting off.
//
// SetState changes the state; with iNotify 1 it also sends the modify notification, as the
// user's click (Activate, which toggles the state) always does.
#ifndef CATDlgCheckButton_h
#define CATDlgCheckButton_h

#include "CATDialog.h"

class CATDlgNotification;

class CATDlgCheckButton : public CATDialog {
  CATDeclareClass
 public:
  CATDlgCheckButton(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgCheckButton() override;

  void SetState(CATULong iState, int iNotify = 0);
  CATULong GetState() const { return m_state; }
  CATNotification* GetChkBModifyNotification() const;

  // The user clicks the button: the state toggles and the notification is sent.
  void Activate();

  CATUnicodeString GetPrintedContent() const override;

 private:
  CATULong m_state;
  CATDlgNotification* m_pModify;
};

#endif
