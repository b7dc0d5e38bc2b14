// A dialog window: a top-level window with the buttons its style gives (CATDlgWndBtnOKCancel:
// OK and Cancel; CATDlgWndBtnOKApplyClose: OK, Apply and Close; CATDlgWndBtnClose: Close) and
// a close box. A dialog starts hidden; SetVisibility(CATDlgShow) shows it.
//
// Pressing a button or the close box only sends its notification; what follows (hiding or
// destroying the dialog) is the callbacks' business. Every dialog alive is known by name to the
// driver (GetDialogs).
#ifndef CATDlgDialog_h
#define CATDlgDialog_h

#include <vector>

#include "CATDialog.h"

class CATDlgNotification;

class CATDlgDialog : public CATDialog {
  CATDeclareClass
 public:
  enum Button { OK = 0, Apply = 1, Cancel = 2, Close = 3 };

  CATDlgDialog(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgDialog() override;

  CATNotification* GetDiaOKNotification() const;
  CATNotification* GetDiaAPPLYNotification() const;
  CATNotification* GetDiaCANCELNotification() const;
  CATNotification* GetDiaCLOSENotification() const;
  CATNotification* GetWindCloseNotification() const;

  int HasButton(Button iButton) const;
  // CATDlgEnable or CATDlgDisable for one of the window's buttons; buttons start sensitive.
  void SetButtonSensitivity(Button iButton, CATULong iState);
  CATULong GetButtonSensitivity(Button iButton) const;
  // The user presses the button; 0 (nothing sent) when the dialog has no such button or the
  // button is insensitive.
  int PressButton(Button iButton);
  // The user closes the window with its close box.
  void CloseWindow();

  CATUnicodeString GetPrintedContent() const override;

  // The dialogs alive, in creation order.
  static const std::vector<CATDlgDialog*>& GetDialogs();

 private:
  CATDlgNotification* m_pNotifications[5];
  CATULong m_buttonSensitivity[4] = {CATDlgEnable, CATDlgEnable, CATDlgEnable, CATDlgEnable};
};

#endif
