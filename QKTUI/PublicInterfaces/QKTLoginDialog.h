// The login dialog, built from the login form of the current schema, and the login state that
// the user interface reads (the logged-in flag and the single login object).
//
// On OK the fields become the login information (user, password, login-attribute XML, PDM
// system, language id); the dialog logs in through the communication component, asks for the
// session information, decides on the client file transceiver and announces the result through
// the login object. A refused login tears the session down (LoginEXPIRED) and then announces
// LoginFAILED; the PDM messages of the refusal survive the teardown and are shown after it.
//
// The password is held only as long as one attempt needs it: the kept copy of the masked editor
// is wiped on Cancel, on the close box, after each attempt, after a failed Build and when the
// dialog ends. An empty required field is named and the dialog stays usable: OK and Cancel are
// sensitive again on every path that keeps it open.
#ifndef QKTLoginDialog_h
#define QKTLoginDialog_h

#include <memory>
#include <vector>

#include "QKTDialog.h"

class CATDlgFrame;
class QKTLoginObject;
class QKTSchemaForm;

// What an expired login does, replaceable for tests that record it instead. By default: the
// question whether to log in again (QKTLogoutCmd::OfferNewLogin) and the login object's
// LoginEXPIRED.
struct QKTLoginCallbacks {
  void (*LoginExpired)() = nullptr;
  void (*DispatchLoginExpired)() = nullptr;
};

class QKTLoginDialog : public QKTDialog {
 public:
  QKTLoginDialog();
  ~QKTLoginDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds the widgets and registers the callbacks; a failure is reported and ends the dialog.
  void Build();
  HRESULT BuildUserInformationFromSchema(CATDialog* pDialog, QKTSchemaForm* pLoginForm, int* piRowCounter);
  // Appends the login-attribute XML of the fields to the text.
  static HRESULT CreateLoginAttributeStrings(CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                             CATUnicodeString* pusLoginAttributeXmlString);
  // Logs in with the stored login information and sets up the file transceiver use.
  static HRESULT SendLoginToPdm();

  void DiaOKNotif(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  void DiaCANCELNotif(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);

  // The process-wide logged-in flag (1 or 0); cleared by the process reset.
  static unsigned char GetLoginOk();
  static void SetLoginOk(unsigned char ibLoginOk);
  // The single login object, made on the first call; never null.
  static QKTLoginObject* GetLoginObject();

  // Replaces the callbacks (an empty member empties that one); returns the previous ones.
  static QKTLoginCallbacks SetLoginCallbacks(const QKTLoginCallbacks& iCallbacks);
  // LoginEXPIRED through the login object (or the callback that replaced it).
  static void DispatchLoginExpired();

  // The text sent as the password of an empty password field: setting
  // "QKT_EMPTY_PASSWORD_STANDIN", default "<no-pass-word>". It counts as a password.
  static CATUnicodeString GetEmptyPasswordStandIn();

 private:
  // OK and Cancel sensitive (true) or not.
  void SetButtonsSensitive(bool ibSensitive);
  // Forgets the typed password: the kept copy and the masked editor's stars.
  void WipePassword();

  CATListPtrQKTDialogElementContainer m_ListOfDialogElements;
  std::vector<std::unique_ptr<QKTDialogElementContainer>> m_OwnedElements;
  CATDlgFrame* m_pMainFrame;
};

#endif
