// Push-button texts of the add-in's dialogs.
#include "QKTDialogUtil.h"

#include <string>

#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgPushButton.h"
#include "CATMsgCatalog.h"
#include "QKTGlobVarsUtil.h"

// Pads button texts with blanks to a common length and builds the row that holds a dialog's
// refresh button. An odd blank goes to the end: five missing blanks are split into two before and
// three after, and a text already long enough comes back unchanged.
CATUnicodeString QKTDialogUtil::CenterButtonText(const CATUnicodeString& iusText) {
  const int missing = iLENGTHOFBUTTONTEXT - iusText.GetLengthInChar();
  if (missing <= 0) return iusText;
  const int before = missing / 2;
  const std::string blanksBefore(static_cast<size_t>(before), ' ');
  const std::string blanksAfter(static_cast<size_t>(missing - before), ' ');
  CATUnicodeString usCentred(blanksBefore.c_str());
  usCentred.Append(iusText);
  usCentred.Append(CATUnicodeString(blanksAfter.c_str()));
  return usCentred;
}

CATDlgPushButton* QKTDialogUtil::AddRefreshButtonRow(CATDialog* ipDialog, const char* iCatalog) {
  CATDlgFrame* pButtonsFrame = new CATDlgFrame(ipDialog, "QKTButtonsFrame", 0x80001);
  pButtonsFrame->SetGridConstraints(2, 0, 1, 1, 4);
  // The text is looked up in the dialog's own catalog, so each catalog passed in needs a
  // RefreshButton entry.
  const std::string key = std::string(iCatalog) + ".RefreshButton";
  const CATUnicodeString usButton =
      CenterButtonText(CATMsgCatalog::BuildMessage(iCatalog, key.c_str(), NULL, 0, ""));
  CATDlgPushButton* pRefresh = new CATDlgPushButton(pButtonsFrame, CATString(usButton.ConvertToChar()), 0);
  pRefresh->SetGridConstraints(0, 0, 1, 1, 96);
  CATDlgLabel* pSpacer = new CATDlgLabel(ipDialog, "empty", 0x100000);
  pSpacer->SetGridConstraints(3, 0, 1, 1, 30);
  // The hidden label holds row 3, below the buttons on row 2.
  pSpacer->SetVisibility(CATDlgHide);
  return pRefresh;
}
