// The About box: a picture above a separator and two lines of text, all taken from the dialog's
// resource file "QKTAboutDialog" (keys named after the widgets); the program adds no text.
#ifndef QKTAboutDialog_h
#define QKTAboutDialog_h

#include "QKTDialog.h"

class CATDlgLabel;
class CATDlgSeparator;

class QKTAboutDialog : public QKTDialog {
 public:
  QKTAboutDialog();
  ~QKTAboutDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds the widgets and registers the callbacks; a failure is shown and ends the dialog.
  void Build();
  // Close and the window's close box: the dialog ends.
  virtual void Cancel(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);

 private:
  CATDlgLabel* m_pPictureLabel;
  CATDlgSeparator* m_pSeparator;
  CATDlgLabel* m_pTextLine1Label;
  CATDlgLabel* m_pTextLine2Label;
};

#endif
