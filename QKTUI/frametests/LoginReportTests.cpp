// One report per failure with the add-in's own information list: a refused login's PDM
// messages survive the session teardown and are shown instead of a box; a command's failure or
// success shows the list when it holds messages.
#include <string>
#include <vector>

#include "CATDictionary.h"
#include "CATDlgDialog.h"
#include "FrameTestSupport.h"
#include "PdmServer.h"
#include "QKTCmd.h"
#include "QKTFailureChecks.h"
#include "QKTLoginDialog.h"
#include "QKTMessageUtil.h"
#include "TSTShownBoxes.h"

namespace {

// Runs the login command and a small test command and checks that a failure is reported either in
// the information list or in one box, not in both. SetUp starts a PDM server inside the test and
// writes a schema file that sends the login to it. Each test queues an answer for every box it
// expects before the action that opens it, then compares the ids of the boxes shown and the state
// of the list. The list, the record of seam calls and the server's rules outlive a row, so the
// loops reset what the next row depends on.
class LoginReportTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_ExMap.Ok());
    SetEnv("QKT_XMAP", m_ExMap.Path());
    std::string error;
    // Port 0 lets the system choose a free port. The server must be running before the schema text
    // is put together, because the chosen port goes into its soapTargetUrl.
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    const std::string text =
        "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"Std\" displayName=\"Std\">"
        "<installedLanguages visibleLength=\"20\"><language name=\"en\" displayName=\"English\" "
        "dateFormat=\"QKT_Standard\"/></installedLanguages><soapTargetUrl value=\"127.0.0.1:" +
        std::to_string(m_Server.Port()) +
        "\"/><externalFileClientCallPathEnvVar value=\"QKT_CFT\"/><keyAttribute name=\"key\"/>"
        "<classAttribute name=\"class\"/><relationAttribute name=\"relation\"/>"
        "<relationshipAttribute name=\"relationship\"/><leftRelationshipAttribute name=\"left\"/>"
        "<rightRelationshipAttribute name=\"right\"/><leftRelationClassAttribute name=\"leftClass\"/>"
        "<rightRelationClassAttribute name=\"rightClass\"/><qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
        "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
        "</sessionSettings><form name=\"Login\">"
        "<formAttribute name=\"QKTLoginUser\" widgetType=\"SingleLineEditor\" mode=\"update\" required=\"true\"/>"
        "<formAttribute name=\"QKTLoginPassword\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
        "</form></QKTSchema></QKTSchemata>";
    ASSERT_TRUE(WriteTextFile(m_SchemaFolder.File("schema.xml"), text));
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("schema.xml"));
  }
  void TearDown() override {
    // The loop walks a copy of the dialog list, so changes to the list itself cannot upset it.
    // Dialogs without a father, and those already due for destruction, are left alone.
    for (CATDlgDialog* pDialog : std::vector<CATDlgDialog*>(CATDlgDialog::GetDialogs()))
      if (pDialog->GetFather() && !pDialog->IsDestructionRequested()) pDialog->RequestDelayedDestruction();
    // The event is ended while the server and the base frame still exist, so that the destructions
    // requested above do not come due after them.
    CATDialogDriver::EndEvent();
    m_Server.Stop();
    FrameTest::TearDown();
  }
  // Joins the held dialog's lines, so a test can search for a text without knowing its section. It
  // does not need the list to be visible.
  static std::string ListText() {
    std::string all;
    for (const std::string& line : Printout(HeldDialog())) all += line + "\n";
    return all;
  }
  TempFolder m_ExMap;
  pdmserver::PdmServer m_Server;
};

// A command whose work fails or succeeds after adding a message to the list, or not.
class TSTListCmd : public QKTCmd {
 public:
  TSTListCmd(bool ibFails, bool ibMessage) : QKTCmd("TSTListCmd", 0, 1), m_bFails(ibFails), m_bMessage(ibMessage) {}
  // The message is added before the outcome is known to the frame, so the list is already filled
  // when the failure or success is reported. Only a successful run gets as far as requesting its
  // own destruction; the error return leaves the method before that.
  HRESULT Execute() override {
    if (m_bMessage) {
      QKTIGlobal_var spIGlobal;
      (void)QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
      if (!!spIGlobal) (void)spIGlobal->AddInformationToInfoListDialog("work done in part");
    }
    if (m_bFails) QKT_RETURN_ERROR(QKTMessageUtil::LogoutFailedError());
    RequestDelayedDestruction();
    QKT_RETURN_OK;
  }

 private:
  bool m_bFails;
  bool m_bMessage;
};

}  // namespace

TEST_F(LoginReportTest, ARefusedLoginShowsItsPdmMessagesElseOneBox) {
  struct Row {
    const char* name;
    std::string messages;
    std::vector<std::string> boxes;
    bool listShown;
  };
  const std::vector<Row> rows = {
      {"without messages", "", {"1003"}, false},
      {"with two messages",
       "<pdmMessages><pdmMessage type=\"ERROR\">Account locked</pdmMessage>"
       "<pdmMessage type=\"INFORMATION\">Ask your administrator</pdmMessage></pdmMessages>",
       {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An empty script removes the rule of the row before, so the login is answered only by the one
    // added below.
    m_Server.SetScript(pdmserver::PdmScript());
    pdmserver::PdmRule rule;
    rule.operation = "login";
    // Both rows refuse the login in the same way; only the messages in the answer differ, so they
    // alone decide between the box and the list.
    rule.returnText = "<response><status success=\"false\"/>" + row.messages + "</response>";
    m_Server.AddRule(rule);
    CATDialogDriver::Reset();
    ASSERT_NE(CATCreateCommandByName("QKTLoginCmd", nullptr), nullptr);
    // The login dialog can be looked up only once this event has ended.
    CATDialogDriver::EndEvent();
    CATDlgDialog* pLogin = CATDialogDriver::FindDialog("QKTLoginDialog");
    ASSERT_NE(pLogin, nullptr) << ::testing::PrintToString(TSTShownBoxIds());
    std::string error;
    ASSERT_TRUE(CATDialogDriver::TypeText(pLogin, "QKTLoginUser", "anna", &error)) << error;
    ASSERT_TRUE(CATDialogDriver::TypeText(pLogin, "QKTLoginPassword", "wrong", &error)) << error;
    // The answers are queued before OK is pressed, because the box opens during the press and
    // needs its answer then. A row that expects no box queues none.
    for (size_t i = 0; i < row.boxes.size(); i++) CATDialogDriver::QueueAnswer(1);
    ASSERT_TRUE(CATDialogDriver::PressDialogButton(pLogin, CATDlgDialog::OK, &error)) << error;
    EXPECT_EQ(TSTShownBoxIds(), row.boxes);
    EXPECT_EQ(ListShown(), row.listShown);
    if (row.listShown) {
      // Both texts are looked for, so the error and the plain information must each survive the
      // end of the session.
      EXPECT_NE(ListText().find("Account locked"), std::string::npos) << ListText();
      EXPECT_NE(ListText().find("Ask your administrator"), std::string::npos) << ListText();
    }
    EXPECT_EQ(QKTLoginDialog::GetLoginOk(), 0);
    // The refused login must make exactly these two calls, in this order, whether it was reported
    // by a box or by the list.
    EXPECT_EQ(tstseams::g_Calls, (std::vector<std::string>{"ResetListViewCollection", "DispatchLoginExpired"}));
    // The record is shared by the rows; left as it is, the next comparison would see four calls
    // instead of two.
    tstseams::g_Calls.clear();
  }
}

// The command frame with the list: a failure with messages in the list shows the list and no
// box, one without shows one box; a success shows the list only when it holds messages.
TEST_F(LoginReportTest, TheCommandFrameShowsTheListOrOneBox) {
  struct Row {
    bool fails;
    bool message;
    std::vector<std::string> boxes;
    bool listShown;
  };
  // All four combinations: the list is shown exactly when the command added a message, and a box
  // comes only for a failure without one. Its id 1024 is that of the logout error which Execute
  // returns.
  const std::vector<Row> rows = {
      {true, true, {}, true}, {true, false, {"1024"}, false}, {false, true, {}, true}, {false, false, {}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.fails ? "fails" : "succeeds") + (row.message ? " with a message" : ""));
    CATDialogDriver::Reset();
    // A message left from before: the command empties the list when it is made.
    Global()->AddInformationToInfoListDialog("left from before");
    TSTListCmd* pCmd = new TSTListCmd(row.fails, row.message);
    for (size_t i = 0; i < row.boxes.size(); i++) CATDialogDriver::QueueAnswer(1);
    // The test does not call Execute itself; requesting exclusive mode starts the command through
    // its frame, whose reporting is what is tested.
    pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
    CATDialogDriver::EndEvent();
    EXPECT_EQ(TSTShownBoxIds(), row.boxes);
    EXPECT_EQ(ListShown(), row.listShown);
    // Checked in every row, also where the list stays hidden, since an old entry could remain in
    // it unseen.
    EXPECT_EQ(ListText().find("left from before"), std::string::npos) << ListText();
    if (row.listShown) {
      EXPECT_NE(ListText().find("work done in part"), std::string::npos) << ListText();
    }
  }
}
