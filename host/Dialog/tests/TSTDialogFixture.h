// The fixture of the dialog tests: the host's state (QKTHostTest) plus the dialog driver's,
// with boxes in mode Strict and a dialog window that the test's widgets live in, destroyed at
// the end with everything still pending.
#ifndef TSTDialogFixture_h
#define TSTDialogFixture_h

#include <sstream>

#include "CATDialogDriver.h"
#include "CATDlgDialog.h"
#include "QKTTestSupport.h"

class TSTDialogTest : public QKTHostTest {
 protected:
  TSTDialogTest() {
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    CATDialogDriver::Reset();
    m_pPreviousOut = CATDialogDriver::SetOutputStream(&m_out);
    m_pDialog = new CATDlgDialog(nullptr, "TSTDialog", CATDlgGridLayout | CATDlgWndBtnOKCancel);
    m_pDialog->SetVisibility(CATDlgShow);
  }
  ~TSTDialogTest() override {
    CATDialogDriver::Reset();
    CATDialog::Destroy(m_pDialog);
    CATDialogDriver::SetOutputStream(m_pPreviousOut);
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }

  // Counts what a callback of the dialog receives from a widget's notification.
  void Count(CATCommand* iWidget, CATNotification* iNotification, int* ioCount) {
    m_pDialog->AddAnalyseNotificationCB(iWidget, iNotification,
                                        [ioCount](CATCommand*, CATNotification*, CATCommandClientData) { ++*ioCount; });
  }

  CATDlgDialog* m_pDialog = nullptr;
  std::ostringstream m_out;
  std::ostream* m_pPreviousOut = nullptr;
};

// What the driver prints of a dialog or widget.
inline std::string Printed(const CATDialog* iDialog) {
  std::ostringstream out;
  CATDialogDriver::Print(iDialog, out);
  return out.str();
}

#endif
