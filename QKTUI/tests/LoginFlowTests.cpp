// Login, logout and login expiry end to end: the login command started by name, the PDM chooser
// and the login dialog driven as a user drives them, the loopback PDM service answering.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <string>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "TSTBuildPaths.h"
#include "CATAfrWorkbenchServices.h"
#include "CATApplicationFrame.h"
#include "CATCommandHeader.h"
#include "CATFrmLayout.h"
#include "CATDialogDriver.h"
#include "CATDictionary.h"
#include "CATDlgCombo.h"
#include "CATDlgDialog.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoginDialog.h"
#include "QKTLoginNotification.h"
#include "QKTLoginObject.h"
#include "QKTLogoutCmd.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "TSTGlobalOnFrame.h"
#include "TSTMd5.h"
#include "TSTShownBoxes.h"

namespace {

// The login events in the order they reached a subscriber.
class TSTLoginEvents {
 public:
  // One handler is hooked to three events of the login object that the login dialog shares, so a
  // single list keeps their relative order.
  TSTLoginEvents() {
    QKTLoginObject* pLogin = QKTLoginDialog::GetLoginObject();
    for (CATCallbackEvent e : {QKTLoginNotification::LoginOK(), QKTLoginNotification::LoginFAILED(),
                               QKTLoginNotification::LoginEXPIRED()})
      AddCallback(this, pLogin, e, &TSTLoginEvents::OnEvent);
  }
  // A subscriber lives on a test's stack, often for one pass of a loop. Callbacks left behind
  // would make a later login event call a dead object.
  ~TSTLoginEvents() { RemoveSubscriberCallbacks(this, QKTLoginDialog::GetLoginObject()); }
  void OnEvent(CATCallbackEvent iEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
    const std::string event(iEvent);
    // What follows the first "::" is kept, so a name ending in "::LoginOK" is recorded as
    // "LoginOK", the form the expected lists use. A name without "::" would lose its first
    // character, as npos + 2 wraps round to 1.
    m_Seen.push_back(event.substr(event.find("::") + 2));
  }
  std::vector<std::string> m_Seen;
};

// A complete file service target. TransceiverFollowsTheSettingAndTheServersTarget finds the text
// ">8080<" in it to blank the port, so a change of the port here has to be made there too.
const char* const kSessionInformation =
    "<response><function name=\"getQktSessionInformation\"><o>"
    "<a name=\"FileServiceRequestTarget_Protocol\">http</a><a name=\"FileServiceRequestTarget_Host\">127.0.0.1</a>"
    "<a name=\"FileServiceRequestTarget_Port\">8080</a><a name=\"FileServiceRequestTarget_WebAppRoot\">ZORTA</a>"
    "</o></function></response>";

// Holds what the login tests share: a PDM service on the loopback address, a folder for the schema
// file and one for the exchange map. A test describes the schema, scripts the server's answers,
// and then drives the dialogs through the static helpers.
class LoginFlowTest : public QKTProcessTest {
 protected:
  // The service is started with port 0 and Schema() reads the real port back from it, so a schema
  // can only be built once this has run.
  void SetUp() override {
    ASSERT_TRUE(m_ExMap.Ok());
    SetEnv("QKT_XMAP", m_ExMap.Path());
    CATApplicationFrame::CreateFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  void TearDown() override {
    // A session left open by a test ends here, at the server too, while the service still runs.
    QKTICommunicationServices_var spComm;
    // The result is dropped because some tests end with no session open. It has to run before
    // m_Server.Stop(), or the logout would find no service.
    if (SUCCEEDED(QKTCommUtil::GetCommComponent(&spComm)) && !!spComm) (void)spComm->Logout(1);
    CATAfrResetWorkbenches();
    CATCommand::ProcessEndOfEvent();
    // The loop walks a copy of the dialog list, so a list that changes on the way cannot upset it.
    // Dialogs without a father, and those whose destruction is already requested, are passed over.
    for (CATDlgDialog* pDialog : std::vector<CATDlgDialog*>(CATDlgDialog::GetDialogs()))
      if (pDialog->GetFather() && !pDialog->IsDestructionRequested()) pDialog->RequestDelayedDestruction();
    // The requests made in the loop are delayed ones. This second end of event lets them take
    // effect while the frame still exists.
    CATCommand::ProcessEndOfEvent();
    m_Server.Stop();
    ResetProcessState();
    if (CATFrmLayout::GetCurrentLayout()) CATFrmLayout::DeleteLayout();
    CATApplicationFrame::DeleteFrame();
  }

  // One schema of the schema file: its system, customization, languages (name:dateFormat) and
  // login form body.
  std::string Schema(const std::string& iSystem, const std::string& iCustomization,
                     const std::vector<std::string>& iLanguages, const std::string& iLoginForm) {
    // A language such as "en:QKT_Standard" becomes name "en", displayName "NLS_en" and dateFormat
    // "QKT_Standard". Without a colon the whole text would serve as both name and date format,
    // since npos + 1 is 0.
    std::string languages = "<installedLanguages visibleLength=\"20\">";
    for (const std::string& l : iLanguages) {
      const size_t colon = l.find(':');
      languages += "<language name=\"" + l.substr(0, colon) + "\" displayName=\"NLS_" + l.substr(0, colon) +
                   "\" dateFormat=\"" + l.substr(colon + 1) + "\"/>";
    }
    languages += "</installedLanguages>";
    // Later tests edit this text by searching it: the first visibleLength, which is the schema's
    // own and not the languages', the text name="none" of the password encryption, and the start
    // of the keyAttribute element. Keep these unique or first when changing the layout.
    return "<QKTSchema system=\"" + iSystem + "\" customization=\"" + iCustomization + "\" displayName=\"" + iSystem +
           " " + iCustomization + "\" visibleLength=\"20\" allowedLength=\"40\">" + languages + "<soapTargetUrl value=\"127.0.0.1:" +
           std::to_string(m_Server.Port()) +
           "\"/><externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
           "<keyAttribute name=\"key\"/><classAttribute name=\"class\"/>"
           "<relationAttribute name=\"relation\"/><relationshipAttribute name=\"relationship\"/>"
           "<leftRelationshipAttribute name=\"left\"/><rightRelationshipAttribute name=\"right\"/>"
           "<leftRelationClassAttribute name=\"leftClass\"/><rightRelationClassAttribute name=\"rightClass\"/>"
           "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
           "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
           "<passwordEncryption name=\"none\"/></sessionSettings>"
           "<form name=\"Login\">" +
           iLoginForm + "</form></QKTSchema>";
  }
  // The user field is marked required and the password field is not. The test that leaves the user
  // empty depends on this to get its box 1008.
  static std::string UserAndPassword() {
    return "<formAttribute name=\"QKTLoginUser\" widgetType=\"SingleLineEditor\" mode=\"update\" required=\"true\"/>"
           "<formAttribute name=\"QKTLoginPassword\" widgetType=\"SingleLineEditor\" mode=\"update\"/>";
  }
  // The same schema.xml is overwritten by each call, so the last call counts. Where a loop resets
  // the process state per row, this comes after the reset and before StartLogin().
  void UseSchemata(const std::vector<std::string>& iSchemata) {
    std::string text = "<QKTSchemata>";
    for (const std::string& s : iSchemata) text += s;
    WriteTextFile(m_SchemaFolder.File("schema.xml"), text + "</QKTSchemata>");
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("schema.xml"));
  }
  // The rule is added to those already in the script, so loops whose answers differ from row to
  // row first set an empty script.
  void AnswerLogin(const std::string& iReturn) {
    pdmserver::PdmRule rule;
    rule.operation = "login";
    rule.returnText = iReturn;
    rule.sessionId = "S-1";
    m_Server.AddRule(rule);
  }
  // The session information is fetched with the general operation "invoke", so the rule needs the
  // function name as well to pick out this call.
  void AnswerSessionInformation(const std::string& iReturn) {
    pdmserver::PdmRule rule;
    rule.operation = "invoke";
    rule.function = "getQktSessionInformation";
    rule.returnText = iReturn;
    m_Server.AddRule(rule);
  }

  // Starts the login command as its header does: by class name through the dictionary.
  static void StartLogin() {
    // A failed ASSERT leaves just this helper: the failure is recorded, but the calling test goes
    // on. The same holds for LogInAs().
    CATBaseUnknown* pCmd = CATCreateCommandByName("QKTLoginCmd", nullptr);
    ASSERT_NE(pCmd, nullptr);
    // Work the command puts off to the end of the event is done here, so that callers can look for
    // the dialog straight away.
    CATCommand::ProcessEndOfEvent();
  }
  // The availability of the general toolbar's login and logout headers ("login/logout", 1 or 0
  // each); the general add-in makes them when they are not there.
  static std::string Headers() {
    // The result "1/0" means that login can be chosen and logout cannot, the state without a
    // session; "0/1" is the state with one. A header that is not found shows as "none" and so
    // fails either comparison.
    CATAfrBuildAddins("CATIAfrGeneralWksAddin");
    std::string state;
    for (const char* id : {"QKTGenWksLoginCmdHdr", "QKTGenWksLogoutCmdHdr"}) {
      CATCommandHeader* pHeader = nullptr;
      CATAfrGetCommandHeader(id, pHeader);
      state += (state.empty() ? "" : "/") + std::string(!pHeader ? "none" : pHeader->GetState() == CATFrmAvailable ? "1" : "0");
    }
    return state;
  }
  // Gives null when no such dialog is open, which the tests use to check that one has closed or
  // has not opened.
  static CATDlgDialog* Dialog(const char* iName) { return CATDialogDriver::FindDialog(iName); }
  // Types into the login dialog and presses OK.
  static void LogInAs(const char* iUser, const char* iPassword) {
    // A null user or password leaves that field as it is. That serves the empty required field and
    // the relogin dialog, whose user cannot be edited. Answers for boxes that the login will show
    // must be queued before this call, because the boxes come up while OK is being handled.
    CATDlgDialog* pLogin = Dialog("QKTLoginDialog");
    ASSERT_NE(pLogin, nullptr);
    std::string error;
    if (iUser) {
      ASSERT_TRUE(CATDialogDriver::TypeText(pLogin, "QKTLoginUser", iUser, &error)) << error;
    }
    if (iPassword) {
      ASSERT_TRUE(CATDialogDriver::TypeText(pLogin, "QKTLoginPassword", iPassword, &error)) << error;
    }
    ASSERT_TRUE(CATDialogDriver::PressDialogButton(pLogin, CATDlgDialog::OK, &error)) << error;
  }
  // Takes the getter as a function pointer, so one helper reads the system, the language and its
  // date format and display text. The HRESULT is ignored: a getter that fails without touching its
  // argument yields an empty text, which then fails the comparison.
  static std::string Stored(HRESULT (*iGet)(CATUnicodeString*)) {
    CATUnicodeString usValue;
    (void)iGet(&usValue);
    return usValue.StdString();
  }
  // Reads the user from the session and not from the dialog, so an empty text stands for "no
  // session left". The other four outputs are not asked for.
  static std::string StoredUser() {
    CATUnicodeString usUser;
    (void)QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);
    return usUser.StdString();
  }
  // Returns the first login request received, its "arguments" part if there is one, otherwise its
  // "request" part, otherwise an empty text. A test that logs in repeatedly must clear the
  // received requests to see the later ones.
  std::string LoginRequest() const {
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received())
      if (request.operation == "login") return request.Part("arguments").value_or(request.Part("request").value_or(""));
    return "";
  }

  // QKT_XMAP points here from SetUp() on. The password test reads back whatever was written below
  // it.
  TempFolder m_ExMap;
  TempFolder m_SchemaFolder;
  pdmserver::PdmServer m_Server;
};

}  // namespace

// The schema decides the path: one schema with one language opens the login dialog with the
// settings stored, a choice opens the chooser, whose OK stores the choice (date format
// included) and opens the login dialog.
TEST_F(LoginFlowTest, SchemataChooseTheWayToTheLoginDialog) {
  // The pick columns say what the user changes in the chooser; -1 leaves the preselected line.
  // Comparing "2xn second system" with "2xn first system" shows that the language lines follow the
  // system chosen.
  struct Row {
    const char* name;
    std::vector<std::string> schemata;  // system/customization:languages
    bool chooser;
    int pickSystem;    // line of the system combo to choose (-1: none)
    int pickLanguage;  // line of the language combo to choose (-1: none)
    const char* system;
    const char* language;
    const char* dateFormat;
    // The lines of the chooser's language combo at OK, and the language's text stored: the
    // schema's display names, as no catalog knows them.
    std::vector<std::string> languageLines;
    const char* languageDisplay;
  };
  const std::vector<Row> rows = {
      {"1x1", {"Aras/Std:en=QKT_Standard"}, false, -1, -1, "Aras", "en", "QKT_Standard", {}, "NLS_en"},
      {"1x2 second language", {"Aras/Std:en=QKT_Standard,de=German"}, true, -1, 1, "Aras", "de", "German",
       {"NLS_en", "NLS_de"}, "NLS_de"},
      {"2xn second system", {"Aras/Std:en=QKT_Standard", "Matrix/Mx:fr=French,de=German"}, true, 1, -1, "Matrix", "fr",
       "French", {"NLS_fr", "NLS_de"}, "NLS_fr"},
      {"2xn first system", {"Aras/Std:en=QKT_Standard", "Matrix/Mx:fr=French,de=German"}, true, -1, -1, "Aras", "en",
       "QKT_Standard", {"NLS_en"}, "NLS_en"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProcessState();
    std::vector<std::string> schemata;
    for (const std::string& s : row.schemata) {
      // For "Aras/Std:en=QKT_Standard,de=German" the slash is at 4 and the colon at 8, giving
      // system "Aras", customization "Std" and the list "en=QKT_Standard,de=German".
      const size_t slash = s.find('/'), colon = s.find(':');
      std::vector<std::string> languages;
      std::string list = s.substr(colon + 1);
      for (size_t start = 0; start <= list.size();) {
        // The last language has no comma after it, so the end of the list stands in for one; start
        // then becomes size + 1 and the loop ends.
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string l = list.substr(start, comma - start);
        // Turns "en=QKT_Standard" into the "en:QKT_Standard" that Schema() splits. The position is
        // used unchecked, so every language in the table must contain an equals sign.
        l[l.find('=')] = ':';
        languages.push_back(l);
        start = comma + 1;
      }
      schemata.push_back(Schema(s.substr(0, slash), s.substr(slash + 1, colon - slash - 1), languages, UserAndPassword()));
    }
    UseSchemata(schemata);
    StartLogin();
    EXPECT_EQ(Dialog("QKTPdmChooserDialog") != nullptr, row.chooser);
    if (CATDlgDialog* pChooser = Dialog("QKTPdmChooserDialog")) {
      // With a choice still open the login dialog must wait; it may appear only after the
      // chooser's OK.
      EXPECT_EQ(Dialog("QKTLoginDialog"), nullptr);
      if (row.pickSystem >= 0) {
        CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(CATDialogDriver::FindWidget(pChooser, "QKTLoginCombo"));
        ASSERT_NE(pCombo, nullptr);
        pCombo->SetSelect(row.pickSystem, 1);
        // Lets the chooser react to the new system first, so that the language combo is refilled
        // before a language is picked or its lines are read.
        CATCommand::ProcessEndOfEvent();
      }
      if (row.pickLanguage >= 0) {
        CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(CATDialogDriver::FindWidget(pChooser, "QKTLanguageCombo"));
        ASSERT_NE(pCombo, nullptr);
        pCombo->SetSelect(row.pickLanguage, 1);
      }
      // The lines are read before OK is pressed, because OK closes the chooser and its combo with
      // it.
      CATDlgCombo* pLanguages = dynamic_cast<CATDlgCombo*>(CATDialogDriver::FindWidget(pChooser, "QKTLanguageCombo"));
      ASSERT_NE(pLanguages, nullptr);
      std::vector<std::string> lines;
      for (int i = 0; i < pLanguages->GetLineCount(); i++) {
        CATUnicodeString usLine;
        pLanguages->GetLine(usLine, i);
        lines.push_back(usLine.StdString());
      }
      EXPECT_EQ(lines, row.languageLines);
      std::string error;
      ASSERT_TRUE(CATDialogDriver::PressDialogButton(pChooser, CATDlgDialog::OK, &error)) << error;
      EXPECT_EQ(Dialog("QKTPdmChooserDialog"), nullptr);
    }
    EXPECT_NE(Dialog("QKTLoginDialog"), nullptr);
    // Nobody has logged in yet at this point: the settings are stored on the way to the login
    // dialog, with or without a chooser.
    EXPECT_EQ(Stored(&QKTGlobVarsUtil::GetPdmSystem), row.system);
    EXPECT_EQ(Stored(&QKTGlobVarsUtil::GetLanguageId), row.language);
    EXPECT_EQ(Stored(&QKTGlobVarsUtil::GetLanguageDateFormat), row.dateFormat);
    EXPECT_EQ(Stored(&QKTGlobVarsUtil::GetLanguageDisplay), row.languageDisplay);
    EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
    CATDialogDriver::Close(Dialog("QKTLoginDialog"), nullptr);
  }
}

// What the server answers decides the outcome: the boxes (one per failure, by id), the login
// events in order, the login state and the login information left.
TEST_F(LoginFlowTest, ServerAnswersDecideTheLogin) {
  struct Row {
    const char* name;
    const char* loginReturn;  // null: a SOAP fault
    bool noService;
    bool sessionInformation;
    std::vector<std::string> boxes;
    std::vector<std::string> events;
  };
  // A refusal that carries no message ends in box 1003, while a fault and an unreachable service
  // share 1004. In the failing rows LoginEXPIRED comes before LoginFAILED, and the comparison of
  // the lists checks that order.
  const std::vector<Row> rows = {
      {"success", "<response><status success=\"true\"/></response>", false, true, {}, {"LoginOK"}},
      {"success without session information", "<response><status success=\"true\"/></response>", false, false, {},
       {"LoginOK"}},
      {"refused without messages", "<response><status success=\"false\"/></response>", false, true, {"1003"},
       {"LoginEXPIRED", "LoginFAILED"}},
      {"SOAP fault", nullptr, false, true, {"1004"}, {"LoginEXPIRED", "LoginFAILED"}},
      {"no service", "", true, true, {"1004"}, {"LoginEXPIRED", "LoginFAILED"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATAfrResetWorkbenches();  // the headers of the row before go with its state
    ResetProcessState();
    TSTGlobalOnFrame::Reset();
    // Clears the rules and requests of the row before; otherwise an earlier login rule could still
    // answer this row's request.
    m_Server.SetScript(pdmserver::PdmScript());
    m_Server.ClearReceived();
    UseSchemata({Schema("Aras", "Std", {"en:QKT_Standard"}, UserAndPassword())});
    if (row.loginReturn) {
      AnswerLogin(row.loginReturn);
    } else {
      pdmserver::PdmRule rule;
      rule.operation = "login";
      rule.faultString = "Login refused by the server";
      m_Server.AddRule(rule);
    }
    if (row.sessionInformation) AnswerSessionInformation(kSessionInformation);
    // Overrides the target address in the schema with port 1 on the loopback address, where no
    // service is expected, so the scripted server gets no say in this row.
    if (row.noService) SetEnv("QKT_SOAP_TARGET_URL", "http://127.0.0.1:1/");
    // Subscribed before the command starts and gone at the end of the pass, so the list holds this
    // row's events alone.
    TSTLoginEvents events;
    EXPECT_EQ(Headers(), "1/0");
    StartLogin();
    for (size_t i = 0; i < row.boxes.size(); i++) CATDialogDriver::QueueAnswer(1);
    LogInAs("anna", "secret");
    // A row counts as a successful login exactly when LoginOK is its sole expected event. The
    // headers, the login state and the stored user are all derived from that.
    const bool ok = row.events == std::vector<std::string>{"LoginOK"};
    EXPECT_EQ(Headers(), ok ? "0/1" : "1/0");
    EXPECT_EQ(TSTShownBoxIds(), row.boxes);
    EXPECT_EQ(events.m_Seen, row.events);
    EXPECT_EQ(QKTLoginDialog::GetLoginOk(), ok ? 1 : 0);
    EXPECT_EQ(StoredUser(), ok ? "anna" : "");
    EXPECT_EQ(Dialog("QKTLoginDialog"), nullptr);
    // Removes the override, so the next row goes back to the address in its schema.
    SetEnv("QKT_SOAP_TARGET_URL", nullptr);
  }
}

// "QKT_USE_CFT" and the file service target of the session information decide whether the
// client file transceiver is used; the login succeeds in every row.
TEST_F(LoginFlowTest, TransceiverFollowsTheSettingAndTheServersTarget) {
  // The mode is expected in the spelling of the variable: "yes_multi" is accepted in small letters
  // and stored unchanged. A plain "YES" names no mode and leaves the transceiver off.
  struct Row {
    const char* value;  // null: unset
    bool targetComplete;
    unsigned char use;
    const char* mode;
  };
  const std::vector<Row> rows = {
      // Without a port the session information counts as missing: no transceiver, no mode.
      {nullptr, true, 0, ""},           {"YES_SINGLE", true, 1, "YES_SINGLE"}, {"yes_multi", true, 1, "yes_multi"},
      {"yes_multi", false, 0, ""}, {"YES", true, 0, ""},              {"", true, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.value ? row.value : "unset") + (row.targetComplete ? ", complete" : ", no port"));
    ResetProcessState();
    m_Server.SetScript(pdmserver::PdmScript());
    UseSchemata({Schema("Aras", "Std", {"en:QKT_Standard"}, UserAndPassword())});
    AnswerLogin("<response><status success=\"true\"/></response>");
    std::string info = kSessionInformation;
    // Six characters, ">8080<", give way to "><", so the port element is still there but empty.
    if (!row.targetComplete) info.replace(info.find(">8080<"), 6, "><");
    AnswerSessionInformation(info);
    SetEnv("QKT_USE_CFT", row.value);
    StartLogin();
    LogInAs("anna", "secret");
    EXPECT_EQ(QKTLoginDialog::GetLoginOk(), 1);
    // Starts at 9, which no row expects, so a getter that writes nothing is noticed.
    unsigned char use = 9;
    CATUnicodeString usMode;
    QKTGlobVarsUtil::GetClientFileTransceiverUse(&use);
    QKTGlobVarsUtil::GetClientFileTransceiverMode(&usMode);
    EXPECT_EQ(use, row.use);
    EXPECT_EQ(usMode.StdString(), row.mode);
    EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
  }
}

// Cancel and the close box end a login like a logout (LoginEXPIRED, nothing kept); an empty
// required field is named, nothing is sent and the dialog stays usable; names and passwords
// holding markup arrive as typed.
TEST_F(LoginFlowTest, CancelRequiredFieldsAndTypedTextsArriveAsTyped) {
  // This set-up serves the whole test. The process state is not reset between the steps, so the
  // login further down also shows that the two abandoned ones left nothing in its way.
  UseSchemata({Schema("Aras", "Std", {"en:QKT_Standard"}, UserAndPassword())});
  AnswerLogin("<response><status success=\"true\"/></response>");
  AnswerSessionInformation(kSessionInformation);
  for (int close = 0; close < 2; close++) {
    SCOPED_TRACE(close ? "close box" : "Cancel");
    TSTLoginEvents events;
    StartLogin();
    CATDlgDialog* pLogin = Dialog("QKTLoginDialog");
    ASSERT_NE(pLogin, nullptr);
    std::string error;
    // Something has to be typed first, or the check below that no password is kept would prove
    // nothing.
    ASSERT_TRUE(CATDialogDriver::TypeText(pLogin, "QKTLoginPassword", "typed", &error)) << error;
    if (close) {
      ASSERT_TRUE(CATDialogDriver::Close(pLogin, &error)) << error;
    } else {
      ASSERT_TRUE(CATDialogDriver::PressDialogButton(pLogin, CATDlgDialog::Cancel, &error)) << error;
    }
    EXPECT_EQ(Dialog("QKTLoginDialog"), nullptr);
    EXPECT_EQ(events.m_Seen, std::vector<std::string>{"LoginEXPIRED"});
    CATUnicodeString usKept;
    QKTDialogUtil::GetPwdStr(usKept);
    EXPECT_EQ(usKept.StdString(), "");
  }
  // Neither pass may have reached the server, not even with a logout, although both raise
  // LoginEXPIRED.
  EXPECT_TRUE(m_Server.Received().empty());

  StartLogin();
  CATDialogDriver::QueueAnswer(1);
  // The user stays empty and the password is filled, so the box can only be about the user; its
  // message must contain that field's name.
  LogInAs(nullptr, "typed");
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1008"});
  EXPECT_NE(CATDialogDriver::GetShownBoxes()[0].message.StdString().find("QKTLoginUser"), std::string::npos);
  EXPECT_TRUE(m_Server.Received().empty());
  // The refused OK has to leave the dialog open with both buttons enabled, since the next login is
  // typed into this same dialog.
  ASSERT_NE(Dialog("QKTLoginDialog"), nullptr);
  EXPECT_EQ(Dialog("QKTLoginDialog")->GetButtonSensitivity(CATDlgDialog::OK), CATDlgEnable);
  EXPECT_EQ(Dialog("QKTLoginDialog")->GetButtonSensitivity(CATDlgDialog::Cancel), CATDlgEnable);

  // Holds the characters that matter in XML, plus a letter of two UTF-8 bytes, C3 BC.
  const std::string password = "p<&\"'\xC3\xBC";
  LogInAs("a<b&\"c", password.c_str());
  EXPECT_EQ(QKTLoginDialog::GetLoginOk(), 1);
  const std::string request = LoginRequest();
  // In the request the less-than sign, the ampersand and the double quote are escaped, while the
  // apostrophe and the UTF-8 bytes go through as they are. The stored user, checked last, is the
  // unescaped text.
  EXPECT_NE(request.find("<a name=\"User\">a&lt;b&amp;&quot;c</a>"), std::string::npos) << request;
  EXPECT_NE(request.find("<a name=\"Password\">p&lt;&amp;&quot;'\xC3\xBC</a>"), std::string::npos) << request;
  EXPECT_EQ(StoredUser(), "a<b&\"c");
}

// After a login: a time-out answered Yes opens the login dialog in its relogin form (the user
// read-only, only the password typed) and the session stays until it is answered; No tears the
// session down; a second time-out after No asks nothing. Logout No changes nothing, Yes logs
// out at the server and clears the session.
TEST_F(LoginFlowTest, ExpiryAndLogout) {
  UseSchemata({Schema("Aras", "Std", {"en:QKT_Standard"}, UserAndPassword())});
  AnswerLogin("<response><status success=\"true\"/></response>");
  AnswerSessionInformation(kSessionInformation);
  pdmserver::PdmRule logout;
  logout.operation = "logout";
  logout.returnText = "<response><status success=\"true\"/></response>";
  m_Server.AddRule(logout);
  StartLogin();
  LogInAs("anna", "secret");
  // Yes has to come first: its relogin leaves a session open, which the No pass needs and then
  // ends.
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "relogin yes" : "relogin no");
    ASSERT_EQ(QKTLoginDialog::GetLoginOk(), 1);
    TSTLoginEvents events;
    // Empties the list of shown boxes, so the count of one below belongs to this pass.
    CATDialogDriver::Reset();
    // Answer 3 presses Yes and 4 presses No, here and in the logout loop below.
    CATDialogDriver::QueueAnswer(yes ? 3 : 4);
    QKTLogoutCmd::LoginExpired();
    EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u);
    if (yes) {
      // Checked between the Yes and the new password: the old session must still count as logged
      // in, with its user kept.
      EXPECT_EQ(QKTLoginDialog::GetLoginOk(), 1);
      EXPECT_EQ(StoredUser(), "anna");
      CATDlgDialog* pLogin = Dialog("QKTLoginDialog");
      ASSERT_NE(pLogin, nullptr);
      std::string error;
      // Typing into the user field has to fail here; this is how the test sees that the field is
      // read-only.
      EXPECT_FALSE(CATDialogDriver::TypeText(pLogin, "QKTLoginUser", "bob", &error));
      LogInAs(nullptr, "again");
      // No LoginEXPIRED may come before it: for subscribers the session was renewed and did not
      // end.
      EXPECT_EQ(events.m_Seen, std::vector<std::string>{"LoginOK"});
      EXPECT_EQ(StoredUser(), "anna");
      EXPECT_EQ(Headers(), "0/1");
    } else {
      EXPECT_EQ(events.m_Seen, std::vector<std::string>{"LoginEXPIRED"});
      EXPECT_EQ(QKTLoginDialog::GetLoginOk(), 0);
      EXPECT_EQ(Headers(), "1/0");
      EXPECT_EQ(StoredUser(), "");
      // No answer is queued for this call and the box count must stay at one, as there is no
      // session left to expire.
      QKTLogoutCmd::LoginExpired();
      EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u);
    }
  }

  // No comes first this time. The pass starts without a session, as the No of the expiry loop has
  // ended it.
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "logout yes" : "logout no");
    StartLogin();
    LogInAs("anna", "secret");
    // Drops the requests of the login just made, and the subscriber below is created after it too,
    // so both show the effect of the logout command alone.
    m_Server.ClearReceived();
    TSTLoginEvents events;
    CATDialogDriver::Reset();
    CATDialogDriver::QueueAnswer(yes ? 3 : 4);
    ASSERT_NE(CATCreateCommandByName("QKTLogoutCmd", nullptr), nullptr);
    CATCommand::ProcessEndOfEvent();
    EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u);
    size_t logouts = 0;
    // The comparison counts as 1 or 0, so the sum is the number of logout requests.
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received()) logouts += request.operation == "logout";
    EXPECT_EQ(logouts, yes ? 1u : 0u);
    EXPECT_EQ(QKTLoginDialog::GetLoginOk(), yes ? 0 : 1);
    EXPECT_EQ(Headers(), yes ? "1/0" : "0/1");
    EXPECT_EQ(StoredUser(), yes ? "" : "anna");
    EXPECT_EQ(events.m_Seen, yes ? std::vector<std::string>{"LoginEXPIRED"} : std::vector<std::string>{});
    // The choices made at login stay.
    EXPECT_EQ(Stored(&QKTGlobVarsUtil::GetPdmSystem), "Aras");
    // After a No the session is still open. It is ended here so that the next pass can begin with
    // a fresh login.
    if (!yes) {
      CATDialogDriver::QueueAnswer(3);
      ASSERT_NE(CATCreateCommandByName("QKTLogoutCmd", nullptr), nullptr);
      CATCommand::ProcessEndOfEvent();
    }
  }
}

namespace {
std::string Lower(std::string iText) {
  // The cast to unsigned char is needed because tolower() is undefined for negative values other
  // than EOF, which bytes such as C3 can be in a plain char.
  for (char& c : iText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return iText;
}
// Every file below the folder, read whole.
std::string FilesBelow(const std::string& iFolder) {
  std::string all;
  std::error_code ec;
  // With an error code the walk does not throw on a folder that cannot be opened; it yields an
  // empty text, and an error on the way ends it with what was read so far.
  for (auto it = std::filesystem::recursive_directory_iterator(iFolder, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    // The line break between two files keeps the end of one and the start of the next from forming
    // a match that neither contains.
    all += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) + "\n";
  }
  return all;
}
}  // namespace

// The password reaches the server as typed, with every trace on (level 3, super-debug, the
// session's debug flag), in process and through the external SOAP client; neither it nor its
// digest is left in the trace, the exchange map, the settings folder or the client's recorded
// command lines, whether the login succeeds or is refused.
TEST_F(LoginFlowTest, PasswordReachesTheServerAndNothingElse) {
  const std::string password = "p<&\"'\xC3\xBC";
  SetEnv("QKT_DEBUG", "ON3");
  TempFolder records;
  const std::string record = records.File("soapclient-commands.txt");
  // The three low bits of the row give the eight combinations: row 5 (101) is MD5, accepted,
  // external client; row 6 (110) is no encryption, refused, external client. The client's record
  // is therefore written from row 4 on.
  for (int row = 0; row < 8; row++) {
    const char* method = row & 1 ? "MD5" : "none";
    const bool refused = (row & 2) != 0;
    const bool external = (row & 4) != 0;
    {
      SCOPED_TRACE(std::string(method) + (refused ? ", refused" : ", accepted") + (external ? ", external client" : ""));
      ResetProcessState();
      m_Server.SetScript(pdmserver::PdmScript());
      m_Server.ClearReceived();
      std::string schema = Schema("Aras", "Std", {"en:QKT_Standard"}, UserAndPassword());
      // The 11 characters are the text name="none", which gets the row's method in its place.
      schema.replace(schema.find("name=\"none\""), 11, std::string("name=\"") + method + "\"");
      if (external) {
        schema.insert(schema.find("<keyAttribute"), "<externalSoapClientCallPathEnvVar value=\"QKT_EXT_SOAP\"/>");
        SetEnv("QKT_EXT_SOAP", QKT_SOAPCLIENT_PROGRAM);
        SetEnv("QKT_SOAPCLIENT_RECORD", record);
      }
      UseSchemata({schema});
      AnswerLogin(refused ? "<response><status success=\"false\"/></response>"
                          : "<response><status success=\"true\"/></response>");
      AnswerSessionInformation(kSessionInformation);
      std::ostringstream trace;
      // The stream belongs to this pass, so the previous one must be put back before the block
      // ends. No ASSERT stands in the test body between the two calls, so a failed login does not
      // skip that.
      std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&trace);
      QKTDebugUtil::ResetForTest();
      QKTDebugUtil::SetSuperDebugMode("", 1);
      StartLogin();
      if (refused) CATDialogDriver::QueueAnswer(1);
      LogInAs("anna", password.c_str());
      QKTDebugUtil::SetSuperDebugMode("", 0);
      QKTDebugUtil::SetOutputStream(pPrevious);

      unsigned char bDebug = 0;
      int level = 0;
      QKTGlobVarsUtil::GetDebugFlagStatus(&bDebug, &level);
      // Confirms that tracing really was on at level 3; with it off, the searches below would pass
      // without meaning anything.
      EXPECT_EQ(bDebug, 1);
      EXPECT_EQ(level, 3);
      EXPECT_EQ(QKTLoginDialog::GetLoginOk(), refused ? 0 : 1);
      std::string sent;
      // A later login request overwrites an earlier one, and a request without a password part
      // leaves an empty text, which fails the comparison below.
      for (const pdmserver::PdmReceivedRequest& request : m_Server.Received())
        if (request.operation == "login") sent = request.Part("password").value_or("");
      // The method affects this separate part alone: with MD5 it carries the digest, while the
      // form's own Password value in the arguments is the typed text in both cases.
      EXPECT_EQ(sent, std::string(method) == "MD5" ? TSTMd5Hex(password) : password);
      EXPECT_NE(LoginRequest().find("<a name=\"Password\">p&lt;&amp;&quot;'\xC3\xBC</a>"), std::string::npos);

      const std::string digest = TSTMd5Hex(password);
      const std::string traced = trace.str();
      EXPECT_GT(traced.size(), 0u);
      if (external) {
        // An empty record would make the search in it worthless, so the external client must have
        // written something.
        EXPECT_NE(ReadTextFile(record), "");
      }
      for (const std::string& where : {traced, FilesBelow(m_ExMap.Path()), FilesBelow(getenv("CAT_SETTINGS_PATH")),
                                        ReadTextFile(record)}) {
        // The password is looked for as typed and then by the start of its XML-escaped form. The
        // digest is looked for in lowered text, so a digest written in capitals is found too; this
        // is done in the "none" rows as well.
        EXPECT_EQ(where.find(password), std::string::npos);
        EXPECT_EQ(where.find("p&lt;&amp;"), std::string::npos);
        EXPECT_EQ(Lower(where).find(digest), std::string::npos);
      }
    }
  }
}

// Schemata the login cannot use end without a dialog: a chooser that fails to build closes
// without a box, the login command that fails on an internal error ends in the one box 1510, the
// schema file's own error is shown once.
TEST_F(LoginFlowTest, UnusableSchemataOpenNoDialog) {
  struct Row {
    const char* name;
    std::string schemata;
    std::vector<std::string> boxes;
  };
  std::string noLength = Schema("Aras", "Std", {"en:QKT_Standard"}, UserAndPassword());
  // The 19 characters are the attribute with its leading space. The first match is the one on the
  // schema element, so the languages keep theirs.
  noLength.replace(noLength.find(" visibleLength=\"20\""), 19, "");
  std::string noLanguages = Schema("Aras", "Std", {"en:QKT_Standard"}, UserAndPassword());
  // Erases the languages element with both its tags; 21 is the length of the closing tag, which
  // find() alone would leave standing.
  noLanguages.erase(noLanguages.find("<installedLanguages"),
                    noLanguages.find("</installedLanguages>") + 21 - noLanguages.find("<installedLanguages"));
  const std::vector<Row> rows = {
      {"several schemata, the first without a visible length",
       noLength + Schema("Matrix", "Mx", {"fr:French"}, UserAndPassword()), {}},
      {"one schema without languages", noLanguages, {"1510"}},
      {"a schema file that is no XML", "<QKTSchema", {"1001"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProcessState();
    CATDialogDriver::Reset();
    WriteTextFile(m_SchemaFolder.File("schema.xml"), "<QKTSchemata>" + row.schemata + "</QKTSchemata>");
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("schema.xml"));
    for (size_t i = 0; i < row.boxes.size(); i++) CATDialogDriver::QueueAnswer(1);
    StartLogin();
    EXPECT_EQ(Dialog("QKTPdmChooserDialog"), nullptr);
    EXPECT_EQ(Dialog("QKTLoginDialog"), nullptr);
    std::string messages;
    // The texts are gathered just for the failure output, to show which boxes came up in place of
    // the expected ones.
    for (const CATDialogDriver::Box& box : CATDialogDriver::GetShownBoxes()) messages += box.message.StdString() + "\n";
    EXPECT_EQ(TSTShownBoxIds(), row.boxes) << messages;
  }
}
