// A radio button: on (CATDlgCheck) or off (CATDlgUncheck), starting off. The radio buttons of
// one father are exclusive: switching one on switches the others off (without notification).
//
// SetState changes the state; with iNotify 1 it also sends the modify notification of the
// button, as the user's click (Activate, which switches it on) does when it changes the state.
#ifndef CATDlgRadioButton_h
#define CATDlgRadioButton_h

#include "CATDialog.h"

class CATDlgNotification;

class CATDlgRadioButton : public CATDialog {
  CATDeclareClass
 public:
  CATDlgRadioButton(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgRadioButton() override;

  void SetState(CATULong iState, int iNotify = 0);
  CATULong GetState() const { return m_state; }
  CATNotification* GetRadBModifyNotification() const;

  // The user clicks the button: it is switched on; the notification is sent when it was off.
  void Activate();

  CATUnicodeString GetPrintedContent() const override;

 private:
  CATULong m_state;
  CATDlgNotification* m_pModify;
};

#endif
