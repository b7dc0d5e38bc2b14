// The login dialog: the login form's fields, the login-attribute XML, the login through the
// communication component and its announcement.
#include "QKTLoginDialog.h"

#include "CATApplicationFrame.h"
#include "CATDlgEditor.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTLoginObject.h"
#include "QKTLogoutCmd.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlWriter.h"

namespace {

// Carries a login from the schema's form to the PDM server. Build lays out the form and collects
// one record per field. On OK the input is read into these records, written as request XML and
// stored as session login information, and only then is the login sent, because the communication
// component's Login takes no arguments. The outcome goes to the login object, and a failed attempt
// also tears the session data down. The password is kept apart from the records in QKTDialogUtil
// and is wiped on failure, on cancel, before sending and in the destructor.
const char* const kFifteenBlanks = "               ";

// Without an application frame the result is null, and the dialog is then created without a
// parent.
CATDialog* LoginParentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetApplicationDocument() : nullptr;
}

// A titled frame in the main frame at the counter's row showing "   " + text, with a blank
// second line, then a blank line below it.
void AddChoiceFrame(CATDlgFrame* pMainFrame, int* piRow, const char* iTitleKey, const CATUnicodeString& iusText) {
  // The titles come from the chooser dialog's catalog, not from this dialog's own.
  const CATUnicodeString usTitle = CATMsgCatalog::BuildMessage("QKTPdmChooserDialog", iTitleKey, nullptr, 0, "");
  CATDlgFrame* pFrame = new CATDlgFrame(pMainFrame, CATString(usTitle.ConvertToChar()), 1);
  // Each call uses two rows, one for the frame and one for the blank line. Starting at 0, the
  // first call fills rows 0 and 1 and the second rows 2 and 3, so the form's fields begin at row
  // 4.
  pFrame->SetGridConstraints(*piRow, 0, 1, 1, 30);
  (*piRow)++;
  CATDlgLabel* pLabel = new CATDlgLabel(pFrame, CATString(("   " + iusText).ConvertToChar()), 1);
  pLabel->SetGridConstraints(0, 0, 1, 1, 30);
  CATDlgLabel* pSpacer = new CATDlgLabel(pFrame, kFifteenBlanks, 1);
  pSpacer->SetGridConstraints(1, 0, 1, 1, 30);
  CATDlgLabel* pBlank = new CATDlgLabel(pMainFrame, kFifteenBlanks, 1);
  pBlank->SetGridConstraints(*piRow, 0, 1, 1, 30);
  (*piRow)++;
}

// One field of the login: the name it is sent under and its record.
struct SentField {
  // This can differ from the record's own name: the record QKTLoginUser is sent as User.
  CATUnicodeString name;
  // Borrowed from the dialog's list; the record has to outlive this entry.
  QKTDialogElementContainer* pField;
};

// After a login in a session with bill of material: the relation classes the PDM's structures
// run along (its session information) must be relations of the schema, or no expand shows a
// structure and no load or update finds one. A PDM that renamed such a class since the schema
// was written is told to the user at once (warning 1841), with the class, instead of through a
// window that stays empty and loads that advise to expand it.
void WarnOfStructureRelationsUnknownToSchema() {
  QKTDebugUtil debug("QKTLoginDialog (structure relations)", 0);
  if (!QKTPdmSessionUtil::UseBomPartStructure()) return;
  CATListValCATUnicodeString RelationClasses;
  QKTSchema* pSchema = nullptr;
  if (FAILED(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&RelationClasses)) ||
      FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema)) || !pSchema) {
    CATError::CATCleanLastError();  // without the names or the schema there is nothing to compare
    return;
  }
  CATUnicodeString usUnknown;
  for (int i = 1; i <= RelationClasses.Size(); ++i) {
    QKTSchemaRelation* pRelation = nullptr;
    // Empty class names are skipped. A class counts as known only if the lookup succeeds and also
    // yields a relation.
    if (RelationClasses[i].IsNull() || (SUCCEEDED(pSchema->GetRelationPtr(RelationClasses[i], &pRelation)) && pRelation))
      continue;
    // Builds a quoted list: for the unknown classes A and B the text grows from "A" to "A", "B".
    usUnknown += (usUnknown.IsNull() ? "\"" : ", \"") + RelationClasses[i] + "\"";
  }
  CATError::CATCleanLastError();  // a relation the schema lacks is what is told
  if (!usUnknown.IsNull()) QKTUserInterfaceUtil::ShowWarning("QKTLoginDialog.StructureRelationUnknown_1841", usUnknown);
}

}  // namespace

QKTLoginDialog::QKTLoginDialog()
    : QKTDialog(LoginParentWindow(), "QKTLoginDialog", 0x2040201), m_pMainFrame(nullptr) {}

QKTLoginDialog::~QKTLoginDialog() {
  (void)QKTDialogUtil::ClearPwdStr();  // the dialog's end forgets the password
  // The frame is only forgotten here, not deleted, since it was created as a child of this dialog.
  // The list holds plain pointers; the records behind them belong to m_OwnedElements.
  m_pMainFrame = nullptr;
  m_ListOfDialogElements.RemoveAll();
}

// Puts two catalogs in front of the base class's own: level 0 is this dialog's, level 1 is
// QKTDialog's, and level 2 becomes level 0 of CATDlgDialog. The shift by 2 has to match the number
// of levels handled here.
CATString QKTLoginDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTLoginDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// Gives the text stored as the session password when the user typed none. A variable that is
// unset, unreadable or empty leads to the built-in text, so the result is never empty. The request
// XML does not use it.
CATUnicodeString QKTLoginDialog::GetEmptyPasswordStandIn() {
  CATUnicodeString usStandIn;
  if (FAILED(QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_EMPTY_PASSWORD_STANDIN", &usStandIn)) || usStandIn == "")
    usStandIn = "<no-pass-word>";
  return usStandIn;
}

// Both buttons are off while OK is being handled, so that a second click cannot start another
// login. They come back only when the attempt stopped before anything was sent.
void QKTLoginDialog::SetButtonsSensitive(bool ibSensitive) {
  SetButtonSensitivity(OK, ibSensitive ? CATDlgEnable : CATDlgDisable);
  SetButtonSensitivity(Cancel, ibSensitive ? CATDlgEnable : CATDlgDisable);
}

// Clears both places that hold the typed password: the string kept by QKTDialogUtil and the text
// in the editor. It may be called repeatedly and before any field exists, as the loop then finds
// nothing.
void QKTLoginDialog::WipePassword() {
  (void)QKTDialogUtil::ClearPwdStr();
  for (int i = 1; i <= m_ListOfDialogElements.Size(); i++) {
    QKTDialogElementContainer* pField = m_ListOfDialogElements[i];
    if (!pField || pField->GetName() != "QKTLoginPassword") continue;
    // The cast leaves a field alone whose element is missing or is not an editor.
    if (CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(pField->GetDialogElement())) pEditor->SetText("", 0);
  }
}

// Needs the display name and language in the global variables, unless the form's info says
// ShowOnlyLoginData. It returns nothing: on failure it shows the error and requests destruction,
// which the caller must test before making the dialog visible. Closing the window is wired to the
// same handler as Cancel.
void QKTLoginDialog::Build() {
  QKTDebugUtil debug("QKTLoginDialog::Build", 0);
  CATTry {
    m_pMainFrame = new CATDlgFrame(this, "", 0xc0001);
    m_pMainFrame->SetGridConstraints(0, 0, 1, 1, 30);
    QKTSchemaForm* pLoginForm = NULL;
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetLoginFormPtr(&pLoginForm), "QKTSchemaUtil::GetLoginFormPtr");
    QKT_ASSERT_THROW(pLoginForm != NULL);
    int iRow = 0;
    if (pLoginForm->GetInfo() != "ShowOnlyLoginData") {
      // When these two frames are left out the row counter stays 0 and the fields start at the
      // top.
      CATUnicodeString usDisplayName, usLanguageDisplay;
      QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetPdmDisplayName(&usDisplayName), "QKTGlobVarsUtil::GetPdmDisplayName");
      AddChoiceFrame(m_pMainFrame, &iRow, "PdmSystemFrameTitle", usDisplayName);
      QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetLanguageDisplay(&usLanguageDisplay), "QKTGlobVarsUtil::GetLanguageDisplay");
      AddChoiceFrame(m_pMainFrame, &iRow, "LanguageFrameTitle", usLanguageDisplay);
    }
    QKT_CHECK_HR_THROW(BuildUserInformationFromSchema(this, pLoginForm, &iRow), "BuildUserInformationFromSchema");
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                           static_cast<CATCommandMethod>(&QKTLoginDialog::DiaOKNotif), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                           static_cast<CATCommandMethod>(&QKTLoginDialog::DiaCANCELNotif), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTLoginDialog::DiaCANCELNotif), NULL));
  }
  CATCatch(CATError, pError) {
    // Fields may already have been built when the error was thrown, so the password is cleared
    // here too.
    WipePassword();
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

HRESULT QKTLoginDialog::BuildUserInformationFromSchema(CATDialog* pDialog, QKTSchemaForm* pLoginForm,
                                                       int* piRowCounter) {
  QKTDebugUtil debug("QKTLoginDialog::BuildUserInformationFromSchema", 0);
  (void)pDialog;
  QKT_ASSERT(pLoginForm != NULL);
  QKT_ASSERT(piRowCounter != NULL);
  QKT_ASSERT(m_pMainFrame != NULL);
  CATUnicodeString usUser;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL),
               "QKTPdmSessionUtil::GetSessionLoginInformation");
  // A stored user name marks a relogin. It survives only when a session expired and the user
  // agreed to log in again, because DeleteSessionData clears it.
  const bool bRelogin = usUser != "";
  for (int i = 1; i <= pLoginForm->GetFormElementCount(); i++) {
    QKTSchemaFormElement* pLoginFormElement = NULL;
    QKT_CHECK_HR(pLoginForm->GetFormElementPtr(i, &pLoginFormElement), "pLoginForm->GetFormElementPtr");
    QKT_ASSERT(pLoginFormElement != NULL);
    // Remembers where the new records start. If the list held 2 and the builder adds 1, only
    // number 3 is taken over below; taking 1 and 2 again would give them two owners.
    const int iBefore = m_ListOfDialogElements.Size();
    HRESULT hr = bRelogin ? QKTDialogUtil::BuildDialogElementForRelogin(pLoginFormElement, m_pMainFrame, *piRowCounter,
                                                                         &m_ListOfDialogElements)
                          : QKTDialogUtil::BuildDialogElement(pLoginFormElement, m_pMainFrame, *piRowCounter,
                                                              &m_ListOfDialogElements, NULL_var);
    // The records the builder appended are the dialog's, also when it failed half-way.
    for (int k = iBefore + 1; k <= m_ListOfDialogElements.Size(); k++) m_OwnedElements.emplace_back(m_ListOfDialogElements[k]);
    // The result is checked only now, after the ownership step, so that a half-way failure does
    // not leave records without an owner.
    QKT_CHECK_HR(hr, bRelogin ? "QKTDialogUtil::BuildDialogElementForRelogin" : "QKTDialogUtil::BuildDialogElement");
  }
  QKT_RETURN_OK;
}

// Works in two passes: the first picks the fields to send and settles their names, the second
// writes them. That way it is known before writing whether the element around the fields is needed
// at all.
HRESULT QKTLoginDialog::CreateLoginAttributeStrings(CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                                    CATUnicodeString* pusLoginAttributeXmlString) {
  QKTDebugUtil debug("QKTLoginDialog::CreateLoginAttributeStrings", 0);
  QKT_ASSERT(pusLoginAttributeXmlString);
  QKT_ASSERT(pListOfDialogElements);
  CATUnicodeString usCustomization, usLanguageId;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmCustomization(&usCustomization), "QKTGlobVarsUtil::GetPdmCustomization");
  QKT_CHECK_HR(QKTGlobVarsUtil::GetLanguageId(&usLanguageId), "QKTGlobVarsUtil::GetLanguageId");

  // The fields sent, in form order, under the names the server knows.
  std::vector<SentField> sent;
  for (int i = 1; i <= pListOfDialogElements->Size(); i++) {
    QKTDialogElementContainer* pDialogElement = (*pListOfDialogElements)[i];
    QKT_ASSERT(pDialogElement);
    CATUnicodeString usName = pDialogElement->GetName();
    if (pDialogElement->IsSingleValue()) {
      // Only single values are renamed; value sets and name-value lists go out under their own
      // names.
      if (usName == "QKTLoginUser") usName = "User";
      if (usName == "QKTLoginPassword") usName = "Password";
    } else if (pDialogElement->IsValueSet()) {
      // Empty sets are left out, whereas a single value is sent even when it is empty.
      if (pDialogElement->GetValueSet().Size() == 0) continue;
    } else if (pDialogElement->IsNameValueList()) {
      const int n = pDialogElement->GetNameValueListNames().Size();
      // Names and values are paired by position, so 3 names with 2 values cannot be matched and
      // the whole field is dropped.
      if (n == 0 || n != pDialogElement->GetNameValueListValues().Size()) continue;
    } else {
      // A record of none of the three kinds has nothing to send.
      continue;
    }
    sent.push_back({usName, pDialogElement});
  }

  QKTXmlWriter xml(*pusLoginAttributeXmlString);
  xml.Markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  xml.Start("request", {{"customization", usCustomization}}).Markup("\n");
  xml.Element("languageID", {}, usLanguageId).Markup("\n");
  const CATUnicodeString usLogin("login");
  xml.Start("function", {{"name", usLogin}}).Markup("\n");
  // With no fields to send, the function element is written without an inner element.
  if (!sent.empty()) {
    xml.Start("o");
    for (const SentField& field : sent) {
      QKTDialogElementContainer* pField = field.pField;
      if (pField->IsSingleValue()) {
        CATUnicodeString usValue = pField->GetValue();
        // The name was already changed in the first pass, hence the comparison with Password. The
        // value comes from the kept string, so this must run before WipePassword.
        if (field.name == "Password") (void)QKTDialogUtil::GetPwdStr(usValue);
        xml.AttrElement(field.name, usValue);
      } else if (pField->IsValueSet()) {
        const CATUnicodeString usType("GenericSimpleList");
        xml.Start("a", {{"name", field.name}, {"type", usType}});
        CATListValCATUnicodeString& values = pField->GetValueSet();
        for (int v = 1; v <= values.Size(); v++) xml.Element("v", {}, values[v]);
        xml.End("a");
      } else {
        const CATUnicodeString usType("GenericNameValueList");
        xml.Start("a", {{"name", field.name}, {"type", usType}});
        CATListValCATUnicodeString& names = pField->GetNameValueListNames();
        CATListValCATUnicodeString& values = pField->GetNameValueListValues();
        for (int v = 1; v <= names.Size(); v++) xml.Element("v", {{"name", names[v]}}, values[v]);
        xml.End("a");
      }
    }
    xml.End("o").Markup("\n");
  }
  xml.End("function").Markup("\n").End("request").Markup("\n");
  QKT_RETURN_OK;
}

// Expects the session login information to be stored already. A failure returned here makes the
// caller tear the session down, so problems that only concern the file transceiver, such as
// missing session information, switch it off and still return success.
HRESULT QKTLoginDialog::SendLoginToPdm() {
  QKTDebugUtil debug("QKTLoginDialog::SendLoginToPdm", 0);
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_HR(spICommunicationServicesOnComm->Login(), "spICommunicationServicesOnComm->Login");

  CATUnicodeString usUseCft;
  QKT_CHECK_HR(QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_USE_CFT", &usUseCft), "QKTEnvVarUtil::GetOptionalEnvVarValue");
  // The comparison uses an upper-case copy, while the mode is stored as the user wrote it:
  // yes_multi counts as a request and is stored as yes_multi.
  CATUnicodeString usMode = usUseCft;
  usMode.ToUpper();
  const bool bRequested = usMode == "YES_SINGLE" || usMode == "YES_MULTI";

  // Without session information the login still counts; only the transceiver stays off.
  QKT_CHECK_HR_TRACE(spICommunicationServicesOnComm->GetPdmSessionInformation(),
                     "spICommunicationServicesOnComm->GetPdmSessionInformation");
  CATUnicodeString usProtocol, usHost, usPort, usWebApp;
  if (FAILED(QKTPdmSessionUtil::GetPdmSessionInformation(&usProtocol, &usHost, &usPort, &usWebApp))) {
    QKT_TRACE("QKTLoginDialog::SendLoginToPdm -> could not retrieve PDM session information -> no CFT use !");
    QKT_CHECK_HR(QKTGlobVarsUtil::SetClientFileTransceiverUse(0), "QKTGlobVarsUtil::SetClientFileTransceiverUse");
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTLoginDialog::SendLoginToPdm -> QKT_USE_CFT == [" + usUseCft + "], [" + usProtocol + "], [" + usHost +
            "]/[" + usPort + "]/[" + usWebApp + "]");
  if (bRequested) {
    QKT_CHECK_HR(QKTGlobVarsUtil::SetClientFileTransceiverUse(1), "QKTGlobVarsUtil::SetClientFileTransceiverUse");
    QKT_CHECK_HR(QKTGlobVarsUtil::SetClientFileTransceiverMode(usUseCft), "QKTGlobVarsUtil::SetClientFileTransceiverMode");
    // All four parts of the server address are needed. If one is empty, the use flag set just
    // above is taken back to 0, while the stored mode stays.
    if (usProtocol != "" && usHost != "" && usPort != "" && usWebApp != "") {
      QKT_TRACE("QKTLoginDialog::SendLoginToPdm -> Using Client File Transceiver.");
    } else {
      QKT_TRACE("QKTLoginDialog::SendLoginToPdm -> Not using Client File Transceiver because PDM server data is not valid.");
      QKT_CHECK_HR(QKTGlobVarsUtil::SetClientFileTransceiverUse(0), "QKTGlobVarsUtil::SetClientFileTransceiverUse");
    }
  } else {
    // Written explicitly, so that a value from an earlier login in the same session does not stay
    // in force.
    QKT_CHECK_HR(QKTGlobVarsUtil::SetClientFileTransceiverUse(0), "QKTGlobVarsUtil::SetClientFileTransceiverUse");
  }
  QKT_RETURN_OK;
}

void QKTLoginDialog::DiaOKNotif(CATCommand*, CATNotification* iNotification, CATCommandClientData) {
  QKTDebugUtil debug("QKTLoginDialog::DiaOKNotif", 0);
  SetButtonsSensitive(false);
  // Declared outside the try block because the outcome is handled after it. Errors before sending
  // are thrown and keep the dialog open; a failed login is carried in this value and ends it.
  HRESULT hrLogin = S_OK;
  CATTry {
    unsigned char bRequiredAttrsFilled = 0;
    CATUnicodeString usMissingAttrName;
    QKT_CHECK_HR_THROW(QKTDialogUtil::GetAllAttributes(&m_ListOfDialogElements, &bRequiredAttrsFilled, &usMissingAttrName),
                       "QKTDialogUtil::GetAllAttributes");
    if (!bRequiredAttrsFilled) CATThrow(QKTMessageUtil::RequiredAttributeNotSetWarning(usMissingAttrName));

    CATUnicodeString usUser, usPassword;
    for (int i = 1; i <= m_ListOfDialogElements.Size(); i++) {
      QKTDialogElementContainer* pDialogElement = m_ListOfDialogElements[i];
      QKT_ASSERT_THROW(pDialogElement);
      if (!pDialogElement->IsSingleValue()) continue;
      if (pDialogElement->GetName() == "QKTLoginUser") usUser = pDialogElement->GetValue();
      // The kept string is read instead of the record's value, and an empty one is replaced for
      // the stored session information only.
      if (pDialogElement->GetName() == "QKTLoginPassword") {
        (void)QKTDialogUtil::GetPwdStr(usPassword);
        if (usPassword == "") usPassword = GetEmptyPasswordStandIn();
      }
    }
    CATUnicodeString usPdmSystem, usLanguageId;
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetPdmSystem(&usPdmSystem), "QKTGlobVarsUtil::GetPdmSystem");
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetLanguageId(&usLanguageId), "QKTGlobVarsUtil::GetLanguageId");
    CATUnicodeString usLoginAttributeXmlString;
    QKT_CHECK_HR_THROW(CreateLoginAttributeStrings(&m_ListOfDialogElements, &usLoginAttributeXmlString),
                       "CreateLoginAttributeStrings");
    QKT_ASSERT_THROW(usLoginAttributeXmlString != "");
    HRESULT hr = QKTPdmSessionUtil::SetSessionLoginInformation(usUser, usPassword, usLoginAttributeXmlString,
                                                               usPdmSystem, usLanguageId);
    usPassword = CATUnicodeString();
    usLoginAttributeXmlString = CATUnicodeString();
    QKT_CHECK_HR_THROW(hr, "QKTPdmSessionUtil::SetSessionLoginInformation");
    // From here on the attempt is made: its outcome ends the dialog.
    WipePassword();
    hrLogin = SendLoginToPdm();
  }
  CATCatch(CATError, pError) {
    // Nothing was sent: the dialog stays, ready for another attempt.
    WipePassword();
    QKT_SHOW_FAILURE(pError);
    SetButtonsSensitive(true);
    // Leaves before the destruction request and the notification, so the father does not hear of
    // an attempt that was never made.
    return;
  }
  CATEndTry;

  if (FAILED(hrLogin)) {
    // Fetched before the teardown, whose own calls can fail and replace the last error.
    CATError* pError = CATError::CATGetLastError(hrLogin);
    // The refusal's PDM messages stay in the information list across the teardown and are
    // shown with the failure after it.
    QKTLogoutCmd::DeleteSessionData(1);
    QKTLoginDialog::GetLoginObject()->LoginFAILED();
    // The failure may have left no error object; the user then gets a general message.
    if (!pError) pError = QKTMessageUtil::LoginFailedError();
    QKT_SHOW_FAILURE(pError);
  } else {
    QKTLoginDialog::GetLoginObject()->LoginOK();
    // Runs after the login has been announced, and its warning does not undo the login.
    WarnOfStructureRelationsUnknownToSchema();
  }
  RequestDelayedDestruction();
  // The father is notified after success and failure alike; the outcome itself is told through the
  // login object.
  SendNotification(GetFather(), iNotification);
}

void QKTLoginDialog::DiaCANCELNotif(CATCommand*, CATNotification* iNotification, CATCommandClientData) {
  QKTDebugUtil debug("QKTLoginDialog::DiaCANCELNotif", 0);
  // Cancelling a relogin therefore ends the old session too: its stored user name is cleared, and
  // the next login starts with the plain form.
  QKTLogoutCmd::DeleteSessionData();
  WipePassword();
  RequestDelayedDestruction();
  SendNotification(GetFather(), iNotification);
}
