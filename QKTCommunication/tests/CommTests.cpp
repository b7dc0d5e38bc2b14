// The communication component against the loopback PDM service: login and logout with the
// session header, the requests as the service receives them, faults and their user messages,
// time-outs, non-ASCII text, and credentials kept out of traces and file copies.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include "CATApplicationFrame.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "PdmServer.h"
#include "QKTCommSessionData.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchemaManager.h"
#include "QKTXmlUtil.h"
#include "TSTCertificates.h"
#include "TSTChangeGate.h"
#include "TSTCommGlobal.h"
#include "TSTInterfaceStubs.h"

namespace {

// The success value is compared exactly: LoginAnswersAreChecked shows that "TRUE" in capitals, or
// a second status element, fails the login. Keep this text as it is, because nearly every test
// logs in with it.
const char* const kOk = "<response><status success=\"true\"/></response>";
// The password holds a two-byte UTF-8 character, so comparing it at the service also proves that
// the encoding survives. The escape \xA9 ends at the "t", which is no hexadecimal digit; a letter
// from a to f in its place would be read as part of the escape.
const char* const kPassword = "s3cr\xC3\xA9t-42";

using pdmserver::PdmRule;

// Each test gets its own service on a port of its own, a schema file that points to it, stored
// login information and a bound component, but no open session. Tests that need one call LogIn.
// Rules given to the service last until the script is replaced, so a test that changes the answer
// of an operation it has already used sets an empty script first.
class CommTest : public QKTProcessTest {
 protected:
  // The requests themselves are tested here, change requests too: the change gate, which reads
  // before it lets them go, has tests of its own.
  QKTChangeGateTestAccess::HeldOpen m_GateHeldOpen;
  // The order matters: the service must be running before its port can go into the schema file,
  // and the environment and the stored login information must be in place before a test calls
  // Login.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    // Start(0) leaves the choice of the port to the system, so Port() is known only now. A fixed
    // port could collide with another test running at the same time.
    WriteTextFile(m_SchemaFolder.File("QKTSchema.xml"), CommTestSchema(m_Server.Port()));
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("QKTSchema.xml"));
    SetEnv("QKT_XMAP", m_ExMap.Path());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    // The password is given twice, as a plain value and inside the login XML. The service receives
    // them as the parts "password" and "arguments", so a test about hiding the password has to
    // cover both.
    HRESULT hr = QKTCommSessionData::SetSessionLoginInformation(
        "anna", kPassword, std::string("<request><a name=\"Password\">") + kPassword + "</a></request>", "Aras", "en");
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // The recorded entries are static and outlive a test; without this, the counts of one test
    // would include the calls of the one before.
    TSTGlobalOnFrame::s_Entries.clear();
    CATApplicationFrame::CreateFrame();
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
  }
  // The fixture's own reference to the component is dropped before the process state is reset, so
  // that it does not hold the component beyond the deletion of the frame.
  void TearDown() override {
    m_Server.Stop();
    m_spComm = QKTICommunicationServices_var();
    // The bound component goes before the frame.
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
  }

  // Gives access to the concrete class behind the interface, for the endpoint, session id and
  // time-outs that the interface does not offer. The cast yields null if another implementation is
  // bound, and the callers use the result without a test, so this holds only while the component
  // is a QKTECommunicationServicesOnComm.
  QKTECommunicationServicesOnComm* Ext() {
    return dynamic_cast<QKTECommunicationServicesOnComm*>(static_cast<QKTICommunicationServices*>(m_spComm));
  }
  // With an empty iSession the rule's session id stays unset, which is different from setting it
  // to an empty text. Call this before the request it is meant to answer.
  void Answer(const std::string& iOperation, const std::string& iReturn, const std::string& iSession = "") {
    PdmRule rule;
    rule.operation = iOperation;
    rule.returnText = iReturn;
    if (!iSession.empty()) rule.sessionId = iSession;
    m_Server.AddRule(rule);
  }
  // Sets no return text: the rule answers with a SOAP fault instead. Through the component such a
  // fault arrives as a failed HRESULT with a user message attached, whereas a login refused by its
  // status element is a normal answer.
  void Fault(const std::string& iOperation, const std::string& iFault, const std::string& iDetail = "") {
    PdmRule rule;
    rule.operation = iOperation;
    rule.faultString = iFault;
    rule.faultDetail = iDetail;
    m_Server.AddRule(rule);
  }
  // Opens the session "S-1" that later checks look for, then forgets the login request, so that a
  // test's own requests start at index 0. The login rule stays in the script. A failed assertion
  // here leaves only this helper, not the test that called it.
  void LogIn() {
    Answer("login", kOk, "S-1");
    HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    m_Server.ClearReceived();
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_SchemaFolder;
  TempFolder m_ExMap;
  QKTICommunicationServices_var m_spComm;
};

// Follows one session from start to end: the id that the login answer brings must travel with the
// query and the logout, and must be gone afterwards together with the endpoint.
TEST_F(CommTest, LoginAndLogoutCarryTheSessionHeaderAndLogoutEndsTheSession) {
  Answer("login", kOk, "S-1");
  Answer("query", "<response><function name=\"query\"/></response>");
  Answer("logout", kOk);
  ASSERT_EQ(m_spComm->Login(), S_OK);
  CATIDOMDocument_var spResponse;
  ASSERT_EQ(m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0), S_OK);
  EXPECT_TRUE(spResponse != NULL_var);
  ASSERT_EQ(m_spComm->Logout(0), S_OK);

  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].operation, "login");
  EXPECT_EQ(received[0].sessionId.value_or("<none>"), "");
  EXPECT_EQ(received[0].clientId.value_or(""), "VantrellClient");
  EXPECT_EQ(received[0].Part("user").value_or(""), "anna");
  EXPECT_EQ(received[0].Part("password").value_or(""), kPassword);
  EXPECT_EQ(received[0].Part("system").value_or(""), "Aras");
  EXPECT_EQ(received[0].Part("languageID").value_or(""), "en");
  EXPECT_NE(received[0].Part("arguments").value_or("").find("Password"), std::string::npos);
  EXPECT_EQ(received[1].operation, "query");
  EXPECT_EQ(received[1].sessionId.value_or(""), "S-1");
  EXPECT_EQ(received[2].operation, "logout");
  EXPECT_EQ(received[2].sessionId.value_or(""), "S-1");
  EXPECT_EQ(Ext()->GetSoapComm().GetSessionId(), "");
  EXPECT_EQ(Ext()->GetSoapComm().GetEndpoint(), "");

  // No endpoint after the logout: a clear failure, and nothing is sent.
  m_Server.ClearReceived();
  // The endpoint was emptied by the logout, so this query fails while the communication is being
  // set up. It does not log in again by itself.
  HRESULT hr = m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.InitCommFailed_1002"));
  EXPECT_TRUE(m_Server.Received().empty());
}

// One connection serves the session's calls, each request with its length ahead; another client
// of the service is served beside it. A failed call, a service that closed it meanwhile and a
// logout each end it, and the next call connects anew.
TEST_F(CommTest, ASessionKeepsItsConnectionAndSendsSmallRequestsWithTheirLength) {
  Answer("login", kOk, "S-1");
  Answer("query", "<response><function name=\"query\"/></response>");
  Answer("logout", kOk);
  Fault("invoke", "refused");
  CATIDOMDocument_var spResponse;
  CATListValCATBaseUnknown_var NoNodes;
  // A second client that does not go through the component. It has a connection of its own, and
  // its call must not disturb the one that the component keeps.
  QKTSoapComm other;
  (void)other.SetEndpoint(("127.0.0.1:" + std::to_string(m_Server.Port())).c_str(), nullptr);
  // The steps build on each other and cannot be reordered: whether a step needs a new connection
  // depends on how the step before it ended.
  struct Step {
    const char* name;
    std::function<HRESULT()> call;
    bool succeeds;
    bool newConnection;
    bool otherClient = false;  // a call of the other client, on a connection of its own
  };
  const Step steps[] = {
      {"login", [&] { return m_spComm->Login(); }, true, true},
      {"query", [&] { return m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0); }, true, false},
      {"query again", [&] { return m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0); }, true, false},
      {"refused", [&] { return m_spComm->Delete(NoNodes, &spResponse); }, false, false},
      {"after the refusal", [&] { return m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0); }, true, true},
      {"another client",
       [&] {
         CATUnicodeString r, c, t, d;
         return other.Query("Aras", "<request/>", &r, &c, &t, &d) == 0 ? S_OK : E_FAIL;
       },
       true, true, true},
      {"after the other client", [&] { return m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0); }, true,
       false},
      {"after a restart of the service",
       [&] {
         // The port is read before the stop and used again for the start, because the component
         // still holds the endpoint with that number. Its old connection is dead by then, and the
         // query has to notice this and connect anew without failing.
         const int port = m_Server.Port();
         m_Server.Stop();
         std::string error;
         if (!m_Server.Start(port, &error)) return E_FAIL;
         return m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
       },
       true, true},
      {"logout", [&] { return m_spComm->Logout(0); }, true, false},
      {"login again", [&] { return m_spComm->Login(); }, true, true},
  };
  // Holds the number of the component's last connection; numbers grow with every new one. If login
  // gets 1, both queries and the refused delete must also show 1, the query after the refusal
  // more, say 2, and the other client more again, say 3. The component's next query must then be
  // back on 2.
  int connection = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    m_Server.ClearReceived();
    const HRESULT hr = step.call();
    EXPECT_EQ(SUCCEEDED(hr), step.succeeds) << AttachedMessage(hr);
    const auto received = m_Server.Received();
    // Exactly one request per step also shows that nothing is sent twice, not even when the kept
    // connection turned out to be closed.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_FALSE(received[0].chunked);
    if (step.newConnection) {
      EXPECT_GT(received[0].connection, connection);
    } else {
      EXPECT_EQ(received[0].connection, connection);
    }
    // The other client's number is left out, so that the next step is compared with the
    // component's own connection.
    if (!step.otherClient) connection = received[0].connection;
  }
}

// Separates three outcomes of a login that does not succeed: a refusal, told as a wrong password
// or as the PDM's own reason; an answer that breaks the expected form; and a failed exchange. The
// first two keep the stored login information, the last one empties it.
TEST_F(CommTest, LoginAnswersAreChecked) {
  struct Case {
    const char* answer;
    const char* msgId;
  };
  // The reason counts only if it has text: a pdmMessage of type ERROR that is empty gives the same
  // message as none at all. A status other than the exact "true" or "false", or two of them, is an
  // assertion failure and no refusal.
  const Case cases[] = {
      {"<response><status success=\"false\"/></response>", "QKTMessageUtil.LoginFailed_1003"},
      // A refusal with the PDM's own reason (shown beside it) is not told as a wrong password.
      {"<response><status success=\"false\"/><pdmMessages><pdmMessage type=\"ERROR\">The login was refused: after "
       "failed logins of this user name from here, it is tried again only in 2 s.</pdmMessage></pdmMessages></response>",
       "QKTSoapComm.LoginRefused_1952"},
      {"<response><status success=\"false\"/><pdmMessages><pdmMessage type=\"ERROR\"></pdmMessage></pdmMessages>"
       "</response>",
       "QKTMessageUtil.LoginFailed_1003"},
      {"<response><status success=\"TRUE\"/></response>", QKT_ASSERTION_FAILED_ERR},
      {"<response><status success=\"true\"/><status success=\"true\"/></response>", QKT_ASSERTION_FAILED_ERR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // An empty script removes the rule of the case before, so that the login can only get this
    // case's answer.
    m_Server.SetScript(pdmserver::PdmScript());
    Answer("login", c.answer, "S-2");
    HRESULT hr = m_spComm->Login();
    EXPECT_THAT(hr, FailsWithMessageId(c.msgId));
    CATUnicodeString usUser;
    QKTCommSessionData::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);
    EXPECT_EQ(usUser, "anna");  // a refused login keeps the stored information
  }
  // A failed exchange empties it.
  m_Server.SetScript(pdmserver::PdmScript());
  // A fault is no answer about the user, so it takes the other path: the login information is
  // emptied. Whoever wants to log in after such a failure must set the information again, as the
  // HTTPS test does before each attempt.
  Fault("login", "boom");
  EXPECT_TRUE(FAILED(m_spComm->Login()));
  CATUnicodeString usUser;
  QKTCommSessionData::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);
  EXPECT_EQ(usUser, "");
}

// Shows how the interface's calls map to the service: queries have an operation of their own,
// while check-in, check-out, delete and the session information all travel as "invoke" and differ
// only in the function element of the request XML.
TEST_F(CommTest, EachOperationSendsItsRequestThroughItsServiceOperation) {
  LogIn();
  Answer("query", "<response><function name=\"query\"/></response>");
  Answer("expand", "<response><function name=\"expand\"/></response>");
  Answer("multiExpand", "<response><function name=\"multiExpand\"/></response>");
  // One rule answers all the invoke calls, so the function name in the answer, "x", fits none of
  // them and is accepted all the same. The object with its attribute gives the session information
  // call something to store.
  Answer("invoke", "<response><function name=\"x\"><o><a name=\"k\">v</a></o></function></response>");
  struct Case {
    const char* name;
    std::function<HRESULT(CATIDOMDocument_var*)> call;
    const char* operation;
    const char* function;  // the request's function element
  };
  QKTDialogObjContainer Empty;
  CATListValCATBaseUnknown_var NoNodes;
  // The last argument of Query selects the count: with 1 the request carries "onlyCount", with 0
  // it is a normal query, and both use the same operation and function name. Delete must also work
  // when the caller passes NULL because it wants no answer.
  const Case cases[] = {
      {"Query", [&](CATIDOMDocument_var* p) { return m_spComm->Query(Empty, p, 0); }, "query", "query"},
      {"Count", [&](CATIDOMDocument_var* p) { return m_spComm->Query(Empty, p, 1); }, "query", "query"},
      {"CheckIn", [&](CATIDOMDocument_var* p) { return m_spComm->CheckIn(NoNodes, p); }, "invoke", "checkIn"},
      {"CheckOut", [&](CATIDOMDocument_var* p) { return m_spComm->CheckOut(NoNodes, p); }, "invoke", "checkOut"},
      {"Delete", [&](CATIDOMDocument_var* p) { return m_spComm->Delete(NoNodes, p); }, "invoke", "delete"},
      {"DeleteWithoutAnswer", [&](CATIDOMDocument_var*) { return m_spComm->Delete(NoNodes, NULL); }, "invoke",
       "delete"},
      {"SessionInformation", [&](CATIDOMDocument_var*) { return m_spComm->GetPdmSessionInformation(); }, "invoke",
       "getQktSessionInformation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Server.ClearReceived();
    CATIDOMDocument_var spResponse;
    HRESULT hrCall = c.call(&spResponse);
    ASSERT_EQ(hrCall, S_OK) << AttachedMessage(hrCall);
    const auto received = m_Server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].operation, c.operation);
    EXPECT_EQ(received[0].sessionId.value_or(""), "S-1");
    EXPECT_EQ(received[0].Part("system").value_or(""), "Aras");
    const std::string request = received[0].Part("request").value_or("");
    EXPECT_NE(request.find(std::string("<function name=\"") + c.function + "\""), std::string::npos) << request;
    EXPECT_NE(request.find("customization=\"Std\""), std::string::npos) << request;
    // The part "functionName" is the constant "invoke" for all of these calls; the function really
    // wanted is named in the request XML, which was checked above.
    if (std::string(c.operation) == "invoke") {
      EXPECT_EQ(received[0].Part("functionName").value_or(""), "invoke");
    }
    if (std::string(c.name) == "Count") {
      EXPECT_NE(request.find("onlyCount"), std::string::npos) << request;
    }
  }
  // The actions the service has no operation for: a clear message, nothing sent.
  m_Server.ClearReceived();
  CATIDOMDocument_var spResponse;
  CATListValCATBaseUnknown_var OneNode;
  // A null node is enough here: it makes the list non-empty, which gets the call past the size
  // check to the failure under test. The empty list fails earlier, at that check. Delete, in
  // contrast, accepts an empty list.
  OneNode.Append(CATBaseUnknown_var());
  EXPECT_THAT(m_spComm->Promote(OneNode, &spResponse),
            FailsWithMessageId("QKTMessageUtil.ActionNeedsExternalSoapClient_1171"));
  EXPECT_THAT(m_spComm->Promote(NoNodes, &spResponse), IsPreconditionFailure("PdmObjNodes.Size() > 0"));
  EXPECT_TRUE(m_Server.Received().empty());
}

// A fault text is matched against known texts first. A session time-out, in either spelling, marks
// the login as expired and ends the session; a back end that is not running gets its own message
// but keeps the session; any other fault is shown with the server's detail.
TEST_F(CommTest, FaultsBecomeTheirUserMessages) {
  struct Case {
    const char* fault;
    const char* detail;
    const char* msgId;
    int loginExpired;
    bool sessionEnds;
    size_t listed;  // texts in the information list's SOAP errors
  };
  // Only the unknown fault is listed as a SOAP error. Its detail "<ns1>held by bob</ns1>" must
  // lose its tags: the listed text contains "held by bob", has no "ns1" left, and equals the
  // message attached to the failure.
  const Case cases[] = {
      {"SESSION_TIMEOUT", "", "QKTMessageUtil.Timeout_1005", 1, true, 0},
      {"Session timeout", "", "QKTMessageUtil.Timeout_1005", 1, true, 0},
      {"VCMUX_CLOSED_EXCEPTION", "", "QKTMessageUtil.BackEndNotRunning_1052", 0, false, 0},
      {"Item locked", "<ns1>held by bob</ns1>", "QKTMessageUtil.XmlResponse_1004", 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    m_Server.SetScript(pdmserver::PdmScript());
    TSTGlobalOnFrame::s_Entries.clear();
    // Each case logs in again, because the time-out cases end the session and empty the endpoint;
    // a query after them would fail before reaching the service.
    LogIn();
    Fault("query", c.fault, c.detail);
    CATIDOMDocument_var spResponse;
    HRESULT hr = m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
    EXPECT_THAT(hr, FailsWithMessageId(c.msgId));
    EXPECT_EQ(TSTGlobalOnFrame::Count("SetLoginExpired"), c.loginExpired);
    EXPECT_EQ(Ext()->GetSoapComm().GetEndpoint() == "", c.sessionEnds);
    ASSERT_EQ(TSTGlobalOnFrame::Texts("AddSoapResponseErrorInfo").size(), c.listed);
    if (c.listed) {
      EXPECT_NE(TSTGlobalOnFrame::Texts("AddSoapResponseErrorInfo")[0].find("held by bob"), std::string::npos);
      EXPECT_EQ(TSTGlobalOnFrame::Texts("AddSoapResponseErrorInfo")[0].find("ns1"), std::string::npos);
      EXPECT_EQ(AttachedMessage(hr), TSTGlobalOnFrame::Texts("AddSoapResponseErrorInfo")[0]);
    }
  }
  // The same time-out on logout is the server's message and does not mark the login expired.
  m_Server.SetScript(pdmserver::PdmScript());
  TSTGlobalOnFrame::s_Entries.clear();
  LogIn();
  // During a logout the user is leaving anyway, so the text that means an expired session
  // elsewhere is treated here like any other fault.
  Fault("logout", "SESSION_TIMEOUT");
  EXPECT_THAT(m_spComm->Logout(1), FailsWithMessageId("QKTMessageUtil.XmlResponse_1004"));
  EXPECT_EQ(TSTGlobalOnFrame::Count("SetLoginExpired"), 0);
}

TEST_F(CommTest, TimeOutsAreClampedAndAServerThatNeverAnswersEnds) {
  // The variables are set before the login, since the values checked below are those in force
  // after it. Out-of-range numbers are pulled to the nearest limit: 0 becomes 1 second and 99999
  // becomes 3600. The connect time-out, which this test has not set so far, is 300.
  SetEnv("QKT_SOAP_RECV_TIMEOUT", "0");
  SetEnv("QKT_SOAP_SEND_TIMEOUT", "99999");
  LogIn();
  int connect = 0, send = 0, recv = 0;
  Ext()->GetSoapComm().GetTimeouts(&connect, &send, &recv);
  EXPECT_EQ(connect, 300);
  EXPECT_EQ(send, 3600);
  EXPECT_EQ(recv, 1);  // zero never means "wait forever"

  PdmRule rule;
  rule.operation = "query";
  rule.returnText = "<response/>";
  // The delay of 30 seconds is far above both the receive time-out of 1 second and the 10 seconds
  // allowed below. A call that waited for the answer would therefore miss the bound clearly, while
  // a slow machine still meets it.
  rule.delayMs = 30000;
  m_Server.AddRule(rule);
  const auto start = std::chrono::steady_clock::now();
  CATIDOMDocument_var spResponse;
  HRESULT hr = m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
  EXPECT_THAT(hr, FailsWithMessageId("QKTSoapComm.NoAnswerToReading_1951"));
  EXPECT_NE(AttachedMessage(hr).find("timed out"), std::string::npos) << AttachedMessage(hr);
  // One second of silence ends the call; the bound leaves room for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

  // Text that is no number is not clamped or replaced by a default: the next login fails while it
  // sets up the communication.
  SetEnv("QKT_SOAP_CONNECT_TIMEOUT", "soon");
  Answer("login", kOk, "S-1");
  EXPECT_THAT(m_spComm->Login(), FailsWithMessageId("QKTMessageUtil.InitCommFailed_1002"));
}

// A request that went out and whose answer never came: one that changes the PDM says that the
// PDM may have carried it out (the service does, after its delay); a query says that it got no
// answer and changed nothing, and is no error the PDM reported.
TEST_F(CommTest, ALostAnswerOfAChangingRequestSaysThePdmMayHaveCarriedItOut) {
  SetEnv("QKT_SOAP_RECV_TIMEOUT", "1");
  LogIn();
  // Both operations get the same delayed answer, so the difference between the two messages comes
  // from the kind of request alone.
  for (const char* operation : {"synchronizePart", "query"}) {
    PdmRule rule;
    rule.operation = operation;
    rule.returnText = "<response/>";
    rule.delayMs = 30000;
    m_Server.AddRule(rule);
  }
  CATIDOMDocument_var spResponse;
  const HRESULT hrSync = m_spComm->SynchronizePart("<request><function name=\"synchronizePart\"/></request>", NULL, &spResponse);
  EXPECT_THAT(hrSync, FailsWithMessageId("QKTMessageUtil.NoAnswerFromPdm_1299"));
  // The message names the call as the component's method, "SynchronizePart" with a capital S, and
  // not as the service operation "synchronizePart".
  EXPECT_EQ(AttachedParameter(hrSync, 0), "SynchronizePart");
  EXPECT_NE(AttachedParameter(hrSync, 1).find("timed out"), std::string::npos) << AttachedMessage(hrSync);
  // Cleared after the first failure, so that the check for an empty SOAP error list below speaks
  // of the query only.
  TSTGlobalOnFrame::s_Entries.clear();
  const HRESULT hrQuery = m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
  EXPECT_THAT(hrQuery, FailsWithMessageId("QKTSoapComm.NoAnswerToReading_1951"));
  EXPECT_EQ(AttachedParameter(hrQuery, 0), "Query");
  EXPECT_NE(AttachedParameter(hrQuery, 1).find("timed out"), std::string::npos) << AttachedMessage(hrQuery);
  EXPECT_TRUE(TSTGlobalOnFrame::Texts("AddSoapResponseErrorInfo").empty());
  // A service that cannot be reached got no request: its failure is no lost answer.
  m_Server.Stop();
  EXPECT_THAT(m_spComm->SynchronizePart("<request><function name=\"synchronizePart\"/></request>", NULL, &spResponse),
              FailsWithMessageId("QKTMessageUtil.XmlResponse_1004"));
}

// A service that closes the connection before its answer is complete (it dies in the middle of
// the answer): the user is told so, not of a time-out that did not happen. A request that
// changes the PDM says that the PDM may have carried it out, with that reason; one that only
// reads says that nothing was changed.
TEST_F(CommTest, AConnectionTheServiceClosesBeforeItsAnswerIsNamedForWhatHappened) {
  LogIn();
  for (const char* operation : {"synchronizePart", "query"}) {
    PdmRule rule;
    rule.operation = operation;
    rule.returnText = "<response/>";
    // The attachment serves only to break the answer off: cut after 0 bytes, its content never
    // goes out and the answer stays incomplete.
    pdmserver::PdmAttachment dies;
    dies.bytes = "never sent";
    dies.cutAfter = 0;
    rule.attachments.push_back(dies);
    m_Server.AddRule(rule);
  }
  // Compared as a whole and not searched for, so a text that also spoke of a time-out would fail.
  const std::string closed = "the PDM service closed the connection before its answer was complete";
  CATIDOMDocument_var spResponse;
  const HRESULT hrSync = m_spComm->SynchronizePart("<request><function name=\"synchronizePart\"/></request>", NULL, &spResponse);
  EXPECT_THAT(hrSync, FailsWithMessageId("QKTMessageUtil.NoAnswerFromPdm_1299"));
  EXPECT_EQ(AttachedParameter(hrSync, 0), "SynchronizePart");
  EXPECT_EQ(AttachedParameter(hrSync, 1), closed) << AttachedMessage(hrSync);
  const HRESULT hrQuery = m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
  EXPECT_THAT(hrQuery, FailsWithMessageId("QKTSoapComm.ServiceClosedConnection_1860"));
  EXPECT_EQ(AttachedMessage(hrQuery),
            "The PDM service closed the connection before it answered the request \"Query\", which only reads: nothing "
            "was changed. Try again; if it happens again, ask your PDM administrator why the service closes connections.");
}

// Covers UTF-8 sequences of two, three and four bytes, in the request as the user name and in the
// answer as an attribute value.
TEST_F(CommTest, NonAsciiTextTravelsBothWays) {
  const std::string user = "J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC";
  // The literal is split before the "e" because a hexadecimal escape takes in all hexadecimal
  // digits that follow: in one piece, \x9F and "e" would be read as a single escape that does not
  // fit into a char.
  const std::string value = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x98\x80";
  QKTCommSessionData::SetSessionLoginInformation(user.c_str(), kPassword, "<request/>", "Aras", "en");
  LogIn();
  Answer("invoke", "<response><function name=\"getQktSessionInformation\"><o><a name=\"Name\">" + value +
                       "</a></o></function></response>");
  ASSERT_EQ(m_spComm->GetPdmSessionInformation(), S_OK);
  CATUnicodeString usText;
  ASSERT_EQ(QKTXmlUtil::WriteElementToString(QKTCommSessionData::GetSessionInformation(), &usText), S_OK);
  EXPECT_NE(std::string(usText.ConvertToChar()).find(value), std::string::npos);
  // A second login is needed to see the user name at the service, as LogIn has already cleared the
  // request of the first. It comes after the session information request, so it is the last one
  // received.
  m_Server.SetScript(pdmserver::PdmScript());
  Answer("login", kOk, "S-1");
  ASSERT_EQ(m_spComm->Login(), S_OK);
  EXPECT_EQ(m_Server.Received().back().Part("user").value_or(""), user);
}

// The session information, the login information and the bound component are first shown to be
// there; otherwise their absence after the reset would prove nothing.
TEST_F(CommTest, TheProcessStateResetForgetsTheSessionAndTheBoundComponent) {
  QKTCommSessionData::SetSessionLoginInformation("anna", kPassword, "<request/>", "Aras", "en");
  LogIn();
  Answer("invoke", "<response><function name=\"getQktSessionInformation\"><o><a name=\"Name\">N</a></o>"
                   "</function></response>");
  ASSERT_EQ(m_spComm->GetPdmSessionInformation(), S_OK);
  CATUnicodeString usUser, usName;
  QKTCommSessionData::GetSessionLoginInformation(&usUser, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(usUser, "anna");
  ASSERT_FALSE(!QKTCommSessionData::GetSessionInformation());
  ASSERT_EQ(QKTPdmSessionUtil::GetPdmSessionStringAttribute("Name", &usName, 0), S_OK);
  // The test gives up its own reference first, so that none of its handles keeps the component in
  // use while the reset lets go of the shared one.
  m_spComm = QKTICommunicationServices_var();

  QKTGlobVarsUtil::ResetProcessState();

  QKTCommSessionData::GetSessionLoginInformation(&usUser, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(usUser, "");
  EXPECT_TRUE(!QKTCommSessionData::GetSessionInformation());
  EXPECT_TRUE(FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttribute("Name", &usName, 0))) << "the attribute is gone";
  EXPECT_TRUE(QKTCommUtil::s_spICommunicationServicesOnComm == NULL_var);
}

TEST_F(CommTest, CredentialsStayOutOfTracesAndFileCopies) {
  // The password must be found for masking however the XML is written: with double quotes, with
  // single quotes, extra blanks and capitals, or with the value inside a nested element.
  const std::string spellings[] = {
      std::string("<request><a name=\"Password\">") + kPassword + "</a></request>",
      std::string("<request><a  name = 'PASSWORD' >") + kPassword + "</a></request>",
      std::string("<request><a name=\"password\"><v>") + kPassword + "</v></a></request>",
  };
  for (const std::string& loginXml : spellings) {
    SCOPED_TRACE(loginXml);
    std::ostringstream trace;
    std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&trace);
    SetEnv("QKT_DEBUG", "3");
    QKTDebugUtil::ResetForTest();
    QKTGlobVarsUtil::SetDebugFlagStatus(1, 3);
    QKTCommSessionData::SetSessionLoginInformation("anna", kPassword, loginXml.c_str(), "Aras", "en");
    m_Server.SetScript(pdmserver::PdmScript());
    Answer("login", kOk, "S-1");
    ASSERT_EQ(m_spComm->Login(), S_OK);
    // And a failing login, whose failure path traces too.
    m_Server.SetScript(pdmserver::PdmScript());
    Fault("login", "refused");
    // Set again so that the failing login also carries the password in this spelling, and its
    // traces and file copies are tested with it.
    QKTCommSessionData::SetSessionLoginInformation("anna", kPassword, loginXml.c_str(), "Aras", "en");
    EXPECT_TRUE(FAILED(m_spComm->Login()));
    // The previous stream is put back before the local one is destroyed at the end of this pass,
    // since the debug output holds only a pointer to it.
    QKTDebugUtil::SetOutputStream(pPrevious);
    QKTGlobVarsUtil::SetDebugFlagStatus(0, 0);

    // An empty trace would pass the next check without testing anything, so there must be output
    // first.
    EXPECT_FALSE(trace.str().empty());
    EXPECT_EQ(trace.str().find(kPassword), std::string::npos);
    for (const char* name : {"QKTLoginRequest.xml", "QKTLoginResponse.xml"}) {
      const std::string path = m_ExMap.File(name);
      struct stat st;
      ASSERT_EQ(::stat(path.c_str(), &st), 0) << name;
      // The mask keeps only the permission bits of the mode, without the file type. 0600 means
      // that only the owner may read and write the copies.
      EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
      EXPECT_EQ(ReadTextFile(path).find(kPassword), std::string::npos) << name;
    }
  }
  // The mask has eight asterisks whatever the length of the value: both "abc" and "defgh" become
  // the same text, so the length is not given away either.
  CATUnicodeString usMasked = QKTECommunicationServicesOnComm::MaskPasswords(
      "<a name=\"Password\">abc</a><a name=\"User\">bob</a><a name=\"Password\">defgh</a>");
  EXPECT_EQ(usMasked, "<a name=\"Password\">********</a><a name=\"User\">bob</a><a name=\"Password\">********</a>");
  // The name is compared after its character references are resolved: &#119; is "w", &#x70; is "p"
  // and &#80; is "P", so these names count as passwords too. The rest of the text stays as
  // written, references included. Only the name attribute of an "a" element decides, and it must
  // match as a whole: a title "password", the name "pwd2" and an "abbr" element are left alone.
  struct Case {
    const char* xml;
    const char* masked;
  } cases[] = {
      {"<a name=\"QKTLoginPassword\">s3cret</a>", "<a name=\"QKTLoginPassword\">********</a>"},
      {"<a name='pwd'>s3cret</a>", "<a name='pwd'>********</a>"},
      {"<A  NAME = \"PWD\" >s3cret</a>", "<A  NAME = \"PWD\" >********</a>"},
      {"<a name=\"Pass&#119;ord\">s3cret</a>", "<a name=\"Pass&#119;ord\">********</a>"},
      {"<a name=\"&#x70;wd\">s3cret</a>", "<a name=\"&#x70;wd\">********</a>"},
      {"<a id=\"x\" name=\"QKTLogin&#80;assword\">s3cret</a>", "<a id=\"x\" name=\"QKTLogin&#80;assword\">********</a>"},
      {"<a name=\"User\" title=\"password\">bob</a>", "<a name=\"User\" title=\"password\">bob</a>"},
      {"<a name=\"pwd2\">kept</a><abbr name=\"pwd\">kept</abbr>", "<a name=\"pwd2\">kept</a><abbr name=\"pwd\">kept</abbr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    EXPECT_EQ(QKTECommunicationServicesOnComm::MaskPasswords(c.xml), c.masked);
  }
}

TEST_F(CommTest, ServiceUrlsSplitIntoEndpointAndPath) {
  struct Case {
    const char* url;
    const char* endpoint;
  };
  const Case cases[] = {
      {"https://pdm.example:8443/ZORTA/services/Other", "https://pdm.example:8443/ZORTA/services/Other"},
      {"pdm.example:8080", "http://pdm.example:8080/ZORTA/services/VantrellService"},
      {"http://pdm.example", "http://pdm.example/ZORTA/services/VantrellService"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    SetEnv("QKT_SOAP_TARGET_URL", c.url);
    // The loaded schema is emptied after the variable is set, so that the next setup works from
    // this case's URL and not from values read earlier.
    GlobalSchemaManager.Empty();
    ASSERT_EQ(m_spComm->InitSoapCommunication(), S_OK);
    EXPECT_EQ(Ext()->GetSoapComm().GetEndpoint(), c.endpoint);
  }
}

TEST_F(CommTest, DeleteOfOneNodeSendsTheListRequestOfThatNode) {
  LogIn();
  Answer("invoke", "<response><function name=\"delete\"><objectToDelete>F-1</objectToDelete></function>"
                   "<pdmMessages><pdmMessage type=\"INFORMATION\">1 deleted.</pdmMessage></pdmMessages></response>");
  CATBaseUnknown_var spNode;
  CATIDOMDocument_var spNodeDoc;
  ASSERT_EQ(TSTMakeCommFileNode("F-1", "bolt.CATPart", "", &spNode, &spNodeDoc), S_OK);
  // The list of that one node, then the node alone: the same request, and each its answer.
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(spNode);
  // Counted as a difference, because entries made before this point, such as during the login, are
  // not the subject here.
  const int listedBefore = TSTGlobalOnFrame::Count("AddMessagesFromPdmToInfoListDialog");
  CATIDOMDocument_var spListResponse, spResponse;
  HRESULT hr = m_spComm->Delete(Nodes, &spListResponse);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  hr = m_spComm->Delete(spNode, &spResponse);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].operation, "invoke");
  EXPECT_EQ(received[1].sessionId.value_or("<none>"), "S-1");
  const std::string request = received[1].Part("request").value_or("");
  EXPECT_EQ(request, received[0].Part("request").value_or("<none>"));
  EXPECT_NE(request.find("<function name=\"delete\""), std::string::npos) << request;
  EXPECT_NE(request.find("<o><a name=\"class\">CATPart</a><a name=\"key\">F-1</a><a name=\"NodeType\">OBJECT</a></o>"),
            std::string::npos)
      << request;
  ASSERT_TRUE(spResponse != NULL_var);
  CATIDOMElement_var spFunction;
  ASSERT_EQ(QKTXmlUtil::GetSingleFunctionXmlNode(spResponse, &spFunction), S_OK);
  CATUnicodeString usGone;
  ASSERT_EQ(QKTXmlUtil::GetElementCharData(spFunction, "objectToDelete", &usGone), S_OK);
  EXPECT_EQ(usGone, "F-1");
  // Each answer goes to the information list with its messages, once.
  EXPECT_EQ(TSTGlobalOnFrame::Count("AddMessagesFromPdmToInfoListDialog") - listedBefore, 2);

  // A node that is neither object nor relation stops the request before anything is sent.
  m_Server.ClearReceived();
  CATIDOMDocument_var spNoResponse;
  // A null node has neither of the interfaces the request is built from, so the failure comes
  // while building it. The response handle must stay null, so that a caller cannot take it for an
  // answer.
  hr = m_spComm->Delete(CATBaseUnknown_var(), &spNoResponse);
  EXPECT_THAT(hr, FailsWithMessageId(QKT_NO_INTERFACE_ERR));
  EXPECT_TRUE(m_Server.Received().empty());
  EXPECT_TRUE(spNoResponse == NULL_var);
}

// The session information: GetPdmSessionInformation adds the answer's attributes to the
// session; a new session configuration replaces them only when the server took it and its
// answer can be stored whole; any failure leaves the session information as it was.
TEST_F(CommTest, ANewSessionConfigurationReplacesTheSessionInformationOrLeavesIt) {
  auto attribute = [](const char* iName) {
    CATUnicodeString usValue;
    HRESULT hr = QKTPdmSessionUtil::GetPdmSessionStringAttribute(iName, &usValue, 0);
    return SUCCEEDED(hr) ? std::string(usValue.ConvertToChar()) : std::string("<none>");
  };
  LogIn();
  Answer("invoke", "<response><function name=\"getQktSessionInformation\"><o><a name=\"Mode\">old</a>"
                   "<a name=\"Extra\">x</a></o></function></response>");
  ASSERT_EQ(m_spComm->GetPdmSessionInformation(), S_OK);
  ASSERT_EQ(attribute("Mode"), "old");

  // The server's verdict is the text of the return element, beside the function element that holds
  // the new attributes; either part can be wrong on its own.
  auto config = [](const std::string& iObjects, const char* iReturn) {
    return "<response><function name=\"setQktSessionConfig\">" + iObjects + "</function><return>" + iReturn +
           "</return></response>";
  };
  struct Case {
    const char* name;
    std::string answer;
    const char* msgId;
  };
  // Three of these answers offer a new value for "Mode", so a partial store would show. In the
  // last one the valid attribute stands before the nameless one: code that stored them one by one
  // would already have changed "Mode" when it met the fault. The answer must therefore be checked
  // completely before the old information is touched.
  const Case cases[] = {
      {"refused by the server", config("<o><a name=\"Mode\">new</a></o>", "NOT OK"),
       "QKTMessageUtil.XmlResponse_1004"},
      {"no object", config("", "OK"), QKT_ASSERTION_FAILED_ERR},
      {"two objects", config("<o><a name=\"Mode\">new</a></o><o/>", "OK"), QKT_ASSERTION_FAILED_ERR},
      {"an attribute without name", config("<o><a name=\"Mode\">new</a><a name=\"\">v</a></o>", "OK"),
       QKT_ASSERTION_FAILED_ERR},
  };
  QKTDialogObjContainer Config;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Server.SetScript(pdmserver::PdmScript());
    Answer("invoke", c.answer);
    CATIDOMDocument_var spResponse;
    HRESULT hr = m_spComm->SetPdmSessionConfig(Config, &spResponse);
    EXPECT_THAT(hr, FailsWithMessageId(c.msgId));
    EXPECT_EQ(attribute("Mode"), "old");
    EXPECT_EQ(attribute("Extra"), "x");
  }
  m_Server.SetScript(pdmserver::PdmScript());
  m_Server.ClearReceived();
  Answer("invoke", config("<o><a name=\"Mode\">new</a></o>", "OK"));
  CATIDOMDocument_var spResponse;
  ASSERT_EQ(m_spComm->SetPdmSessionConfig(Config, &spResponse), S_OK);
  EXPECT_TRUE(spResponse != NULL_var);
  EXPECT_EQ(attribute("Mode"), "new");
  // "Extra" was in the old information but not in the new answer. That it is gone shows a
  // replacement and not a merge.
  EXPECT_EQ(attribute("Extra"), "<none>");
  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_NE(received[0].Part("request").value_or("").find("<function name=\"setQktSessionConfig\""),
            std::string::npos);
}

// HTTPS: the server's certificate must come from a trusted CA and name the host the endpoint
// names; a certificate that fails either check ends the call before anything is sent, with
// the reason in the user's message.
TEST_F(CommTest, HttpsVerifiesTheServerCertificateAndHostName) {
  TempFolder pki;
  // Only the first authority's certificate goes into the CA file; the second signs the certificate
  // that must be refused for its issuer.
  TSTCertificateAuthority trustedCa("QKT test CA"), otherCa("QKT other CA");
  ASSERT_TRUE(trustedCa.IsValid() && otherCa.IsValid());
  ASSERT_TRUE(trustedCa.WriteCertificate(pki.File("ca.pem")));
  // The service listens on 127.0.0.1 only; "localhost" may name ::1 first on some machines.
  ASSERT_TRUE(trustedCa.IssueServerCertificate("IP:127.0.0.1", pki.File("good.pem"), pki.File("good.key")));
  ASSERT_TRUE(trustedCa.IssueServerCertificate("DNS:pdm.example,IP:127.0.0.2", pki.File("other-host.pem"),
                                              pki.File("other-host.key")));
  ASSERT_TRUE(otherCa.IssueServerCertificate("IP:127.0.0.1", pki.File("untrusted.pem"), pki.File("untrusted.key")));
  SetEnv("QKT_SOAP_CA_FILE", pki.File("ca.pem"));

  struct Case {
    const char* certificate;
    const char* reason;  // in the user's message; none: the connection works
  };
  const Case cases[] = {
      {"good", nullptr},
      {"other-host", "not issued for the host name \"127.0.0.1\""},
      {"untrusted", "not signed by a trusted authority"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.certificate);
    // The service is stopped while its certificate changes. Each start may give another port, so
    // the URL is set and the schema emptied only after it.
    m_Server.Stop();
    m_Server.SetScript(pdmserver::PdmScript());
    m_Server.ClearReceived();
    m_Server.UseTls(pki.File(std::string(c.certificate) + ".pem"), pki.File(std::string(c.certificate) + ".key"));
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    SetEnv("QKT_SOAP_TARGET_URL", "https://127.0.0.1:" + std::to_string(m_Server.Port()));
    GlobalSchemaManager.Empty();
    TSTGlobalOnFrame::s_Entries.clear();
    Answer("login", kOk, "S-1");
    Answer("query", "<response><function name=\"query\"/></response>");
    // The login information is set in every pass, because a login that fails on the certificate
    // empties it and the next pass would start without a user.
    QKTCommSessionData::SetSessionLoginInformation("anna", kPassword, "<request/>", "Aras", "en");

    HRESULT hr = m_spComm->Login();
    if (!c.reason) {
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      CATIDOMDocument_var spResponse;
      EXPECT_EQ(m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0), S_OK);
      const auto received = m_Server.Received();
      ASSERT_EQ(received.size(), 2u);
      EXPECT_EQ(received[1].sessionId.value_or(""), "S-1");
      continue;
    }
    EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlResponse_1004"));
    EXPECT_NE(AttachedMessage(hr).find(c.reason), std::string::npos) << AttachedMessage(hr);
    // The connection fails during the TLS handshake, before the login request is written, so
    // neither user name nor password has reached the service.
    EXPECT_TRUE(m_Server.Received().empty());
  }

  // Without the CA file the test CA is not trusted (the system's store does not hold it); a
  // CA file that cannot be read is a clear failure of the login.
  SetEnv("QKT_SOAP_CA_FILE", "");
  m_Server.Stop();
  // The certificate that worked above is used again, so the CA setting is the only thing left that
  // can make this login fail.
  m_Server.UseTls(pki.File("good.pem"), pki.File("good.key"));
  ASSERT_TRUE(m_Server.Start(0));
  SetEnv("QKT_SOAP_TARGET_URL", "https://127.0.0.1:" + std::to_string(m_Server.Port()));
  GlobalSchemaManager.Empty();
  Answer("login", kOk, "S-1");
  QKTCommSessionData::SetSessionLoginInformation("anna", kPassword, "<request/>", "Aras", "en");
  HRESULT hr = m_spComm->Login();
  EXPECT_NE(AttachedMessage(hr).find("not signed by a trusted authority"), std::string::npos) << AttachedMessage(hr);
  SetEnv("QKT_SOAP_CA_FILE", pki.File("missing.pem"));
  // The login before this one failed and emptied the stored information, so it is set again; the
  // same goes for the last attempt below.
  QKTCommSessionData::SetSessionLoginInformation("anna", kPassword, "<request/>", "Aras", "en");
  hr = m_spComm->Login();
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.FileOperationFailed_1160"));
  // The message must name the file, so that the user can see which setting is wrong.
  EXPECT_NE(AttachedMessage(hr).find("missing.pem"), std::string::npos) << AttachedMessage(hr);
  SetEnv("QKT_SOAP_CA_FILE", pki.File("good.key"));  // a file, but no certificate in it
  QKTCommSessionData::SetSessionLoginInformation("anna", kPassword, "<request/>", "Aras", "en");
  EXPECT_THAT(m_spComm->Login(), FailsWithMessageId("QKTMessageUtil.FileOperationFailed_1160"));
}

}  // namespace
