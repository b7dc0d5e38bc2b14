// A push button: shows its title (or identifier) and sends its activate notification when the
// user presses it (Press, used by the driver).
#ifndef CATDlgPushButton_h
#define CATDlgPushButton_h

#include "CATDialog.h"

class CATDlgNotification;

class CATDlgPushButton : public CATDialog {
  CATDeclareClass
 public:
  CATDlgPushButton(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgPushButton() override;

  CATNotification* GetPushBActivateNotification() const;

  // The user presses the button.
  void Press();

  CATUnicodeString GetPrintedContent() const override;

 private:
  CATDlgNotification* m_pActivate;
};

#endif
