// The logout command and the end of a PDM session on the client.
//
// Execute asks for confirmation (warning when documents known to the PDM still need saving),
// logs out at the server and tears the session down. DeleteSessionData is that teardown, also
// run after a refused or cancelled login and when the user declines a new login after a
// time-out: PDM windows and the add-in's dialogs closed, PDM graph and session index emptied,
// the session view's list collection forgotten, LoginEXPIRED announced, login information,
// session attributes and session data-source values cleared. The choices made at login
// (system, customization, language, date format), the schema and the exchange map stay.
#ifndef QKTLogoutCmd_h
#define QKTLogoutCmd_h

#include "CATListOfCATUnicodeString.h"
#include "QKTCmd.h"

class QKTLogoutCmd : public QKTCmd {
 public:
  QKTLogoutCmd();
  ~QKTLogoutCmd() override;
  HRESULT Execute() override;

  // The file names of the CATIA documents of the session, shown in a window or not, that are
  // known to the PDM and need saving into it, in the session's order; when asked, the PDM keys
  // of their file objects at the same positions.
  static HRESULT DirtyCATIAFilesInSession(CATListValCATUnicodeString* oFileNames,
                                          CATListValCATUnicodeString* oFileKeys = nullptr);
  static HRESULT CloseAllQKTWindows();
  // ibKeepInfoList: the information list stays open with its messages.
  static HRESULT CloseAllQKTDialogs(unsigned char ibKeepInfoList = 0);
  // The client-side teardown; every step runs, a failing one is traced. A refused login keeps
  // the information list (ibKeepInfoList), so that the PDM's messages on the refusal are shown.
  static void DeleteSessionData(unsigned char ibKeepInfoList = 0);
  // The server reported that the session timed out: OfferNewLogin, or the callback that
  // replaced it (QKTLoginDialog::SetLoginCallbacks).
  static void LoginExpired();
  // With a user logged in, asks whether to log in again (the login dialog in its relogin form)
  // or ends the session (DeleteSessionData); nothing without a logged-in user.
  static void OfferNewLogin();
};

#endif
