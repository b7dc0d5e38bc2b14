// The host's Tools/Options dialog. It shows one tab page per editor (CATIUserSettings, made by
// the factories of the settings managers, CATAfrCreateUserSettingsEditor), in the order asked:
// each editor builds its page under its tab page (named after the editor) and shows its values.
// The dialog is named "ToolsOptions", has OK and Cancel and a push button "Reset":
//   OK                      every editor commits its modifications, then the dialog goes;
//   Cancel, the close box   every editor cancels its modifications, then the dialog goes;
//   Reset                   the editor of the selected page resets its values to the
//                           administrator's and shows them again.
// The dialog holds one reference of each editor until it is destroyed.
//
// Session scripts reach it with the statement
//   options EDITOR...       opens the dialog with these editors and makes it the current
//                           dialog (`ok`, `cancel`, `press Reset` and the widget gestures then
//                           work on it); an editor that no factory makes fails the statement.
#ifndef CATDlgToolsOptions_h
#define CATDlgToolsOptions_h

#include <string>
#include <vector>

#include "CATString.h"

class CATDlgDialog;

// Opens the dialog (shown) with the editors of these names; null, with the reason in oError,
// when a name has no editor (nothing is opened then).
CATDlgDialog* CATDlgOpenToolsOptions(const std::vector<CATString>& iEditorNames, std::string* oError);

#endif
