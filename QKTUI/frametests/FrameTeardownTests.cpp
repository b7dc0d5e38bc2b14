// The frame's teardown against the loopback PDM service: one logout, with short time-outs, for
// a logged-in user outside "Aras", then LoginEXPIRED; nothing for "Aras" or nobody; nothing
// from the extension's destructor.
#include "FrameTestSupport.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTPdmSessionUtil.h"

namespace {

// Every test gets its own server and folder. The server is started with port 0, so a test must
// pass the port read back from m_Server.Port() to UseSchema before it logs in.
class FrameTeardownTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_ExMap.Ok());
    SetEnv("QKT_XMAP", m_ExMap.Path());
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  void TearDown() override {
    // The server goes first because the base teardown deletes the frame: a logout tried at that
    // point finds nobody listening.
    m_Server.Stop();
    FrameTest::TearDown();
  }
  void LogIn(const std::string& iSystem) {
    // The answer to the logout is prepared together with the login's, since the frame sends the
    // logout on its own when it is deleted.
    for (const char* operation : {"login", "logout"}) {
      pdmserver::PdmRule rule;
      rule.operation = operation;
      rule.returnText = "<response><status success=\"true\"/></response>";
      rule.sessionId = "S-1";
      m_Server.AddRule(rule);
    }
    HRESULT hr = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", iSystem.c_str(), "en");
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTICommunicationServices_var spComm;
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&spComm), S_OK);
    hr = spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  std::vector<std::string> Operations() const {
    std::vector<std::string> operations;
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received()) operations.push_back(request.operation);
    return operations;
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_ExMap;
};

TEST_F(FrameTeardownTest, TheFrameLogsOutALoggedInUserOnceOutsideAras) {
  struct Case {
    const char* name;
    std::string system;
    bool loggedIn;
    bool stopServer;
    std::vector<std::string> operations;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"logged in on Matrix", "Matrix", true, false, {"logout"}, {"ResetListViewCollection", "DispatchLoginExpired"}},
      {"logged in on Aras", "Aras", true, false, {}, {"ResetListViewCollection"}},
      {"nobody logged in", "Matrix", false, false, {}, {"ResetListViewCollection"}},
      {"a logout that fails tells nobody", "Matrix", true, true, {}, {"ResetListViewCollection"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseSchema(c.system, m_Server.Port());
    if (c.loggedIn) LogIn(c.system);
    ASSERT_TRUE(!!Global());
    // Cleared after the login, so that only what the deletion causes is compared; otherwise the
    // first row would read login, logout.
    m_Server.ClearReceived();
    tstseams::g_Calls.clear();
    // Stopped only now, because the login before it needs the server: the session is logged in but
    // its logout cannot arrive.
    if (c.stopServer) m_Server.Stop();
    CATApplicationFrame::DeleteFrame();
    EXPECT_EQ(Operations(), c.operations);
    EXPECT_EQ(tstseams::g_Calls, c.calls);
    // The next row reads the port again in UseSchema, so the restarted server may listen on
    // another one.
    if (c.stopServer) {
      std::string error;
      ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    }
    // The same steps as the fixture's teardown, then a new frame for the next row or for the final
    // TearDown.
    CATDialogDriver::EndEvent();
    ResetProcessState();
    CATApplicationFrame::CreateFrame();
  }
}

TEST_F(FrameTeardownTest, TheLogoutRunsWhenTheFrameIsDeletedNotWhenTheServicesGo) {
  UseSchema("Matrix", m_Server.Port());
  LogIn("Matrix");
  QKTIGlobal_var spHeld = Global();  // keeps the extension beyond the frame
  ASSERT_TRUE(!!spHeld);
  m_Server.ClearReceived();
  tstseams::g_Calls.clear();
  CATApplicationFrame::DeleteFrame();
  EXPECT_EQ(Operations(), (std::vector<std::string>{"logout"}));
  // Drops the reference that outlived the frame; an unchanged list of operations shows that no
  // second logout followed.
  spHeld = QKTIGlobal_var();
  EXPECT_EQ(Operations(), (std::vector<std::string>{"logout"})) << "the destructor sends nothing";
  EXPECT_EQ(tstseams::Count("DispatchLoginExpired"), 1);
}

}  // namespace
