// Forms whose data sources and OKAY actions are server methods, answered by the loopback PDM
// service in its scripted mode; the add-in reaches it through the communication component,
// logged in as the tests of that component do.
#ifndef ServerFormSupport_h
#define ServerFormSupport_h

#include <regex>
#include <string>
#include <vector>

#include "FormTestSupport.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTLoginDialog.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaManager.h"
#include "TSTGlobalOnFrame.h"
#include "TSTLoopbackLogin.h"

// Runs a form test against a loopback PDM service that the fixture starts, scripts and reads back.
// UseServerSchema writes a schema that carries the service's port, so it comes before LogIn, which
// needs that address. A test then adds answers with AnswerMethod or AnswerOutput, drives the form,
// and compares Calls with what it expects. The answers go into m_Server as rules and the requests
// come out of the same object; LogIn empties the received list, so Calls reports only what follows
// the login.
class ServerFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    std::string error;
    // Port 0 leaves the choice of a free port to the system, which is why the schema asks
    // m_Server.Port() for the real one. A failure here skips the test body, but TearDown still
    // runs.
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  void TearDown() override {
    m_Server.Stop();
    // Drops the fixture's reference now; as a member it would otherwise outlive the base class's
    // TearDown.
    m_spComm = QKTICommunicationServices_var();
    FormTest::TearDown();
  }

  // The schema: the service's address, what the login needs, and iBody.
  void UseServerSchema(const std::string& iBody) {
    // iBody is pasted in unescaped between the session settings and the Login form, so it must be
    // well-formed XML.
    const std::string text =
        "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"Std\" displayName=\"Std\">"
        "<soapTargetUrl value=\"127.0.0.1:" +
        std::to_string(m_Server.Port()) +
        "\"/>"
        "<externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
        "<keyAttribute name=\"key\"/><classAttribute name=\"class\"/>"
        "<relationAttribute name=\"relation\"/><relationshipAttribute name=\"relationship\"/>"
        "<leftRelationshipAttribute name=\"left\"/><rightRelationshipAttribute name=\"right\"/>"
        "<leftRelationClassAttribute name=\"leftClass\"/><rightRelationClassAttribute name=\"rightClass\"/>"
        "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
        "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
        "</sessionSettings>" +
        iBody + "<form name=\"Login\"/></QKTSchema></QKTSchemata>";
    WriteTextFile(m_SchemaFolder.File("schema.xml"), text);
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("schema.xml"));
    // System and customization repeat the attributes of the QKTSchema element above; change them
    // together.
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
  }
  // Logs in through the communication component; the forms then see a logged-in user.
  void LogIn() {
    const HRESULT hrInfo = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en");
    // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for a
    // fatal failure.
    ASSERT_EQ(hrInfo, S_OK) << AttachedMessage(hrInfo);
    ASSERT_TRUE(TSTLogInAtLoopback(m_Server, &m_spComm));
    QKTLoginDialog::SetLoginOk(1);
    m_Server.ClearReceived();
  }
  // The answer of method iMethod: a text, or a list when iValues has more than one entry or
  // iList is set.
  void AnswerMethod(const std::string& iMethod, const std::vector<std::string>& iValues, bool iList = true,
                    int iTimes = 0) {
    std::string out;
    if (iList) {
      out = "<a name=\"r\" type=\"GenericSimpleList\">";
      // Values are inserted as they are, so a value holding an ampersand or an angle bracket must
      // arrive already escaped. No values give a list without elements.
      for (const std::string& v : iValues) out += "<v>" + v + "</v>";
      out += "</a>";
    } else {
      // Only the first value is used here; no values give an element without text.
      out = "<a name=\"r\">" + (iValues.empty() ? std::string() : iValues[0]) + "</a>";
    }
    AnswerOutput(iMethod, out, iTimes);
  }
  void AnswerOutput(const std::string& iMethod, const std::string& iOutput, int iTimes = 0) {
    pdmserver::PdmRule rule;
    rule.operation = "invoke";
    // Including both tags makes the whole name match: a rule for "Get" does not answer "GetAll".
    rule.contains = "<method_of_class>" + iMethod + "</method_of_class>";
    rule.times = iTimes;
    rule.returnText =
        "<response><function name=\"dynamicInvoke\"><return>OKAY</return><output>" + iOutput + "</output></function></response>";
    m_Server.AddRule(rule);
  }
  // The method calls the service received, as "method(arg=value,arg=[v,w])", in order.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    static const std::regex method("<method_of_class>([^<]*)</method_of_class>");
    // Expects name before type, and the shortest match ends each argument at its own closing tag.
    // Entities in the value stay escaped in the result.
    static const std::regex argument("<argument name=\"([^\"]*)\" type=\"([^\"]*)\">(.*?)</argument>");
    static const std::regex item("<v>([^<]*)</v>");
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received()) {
      if (request.operation != "invoke") continue;
      const std::string body = request.Part("request").value_or("");
      std::smatch m;
      if (!std::regex_search(body, m, method)) continue;
      std::string call = m[1].str() + "(";
      const size_t input = body.find("<input>"), end = body.find("</input>");
      // Limits the search to the input element; without one the call reads as "method()".
      const std::string in = input == std::string::npos ? "" : body.substr(input, end - input);
      bool first = true;
      for (std::sregex_iterator it(in.begin(), in.end(), argument), stop; it != stop; ++it) {
        // A named copy, because the iterator below points into this string; the list is therefore
        // built separately and assigned only after the loop.
        std::string value = (*it)[3].str();
        if ((*it)[2].str() == "GenericSimpleList") {
          std::string list = "[";
          for (std::sregex_iterator v(value.begin(), value.end(), item); v != stop; ++v)
            list += (list.size() > 1 ? "," : "") + (*v)[1].str();
          value = list + "]";
        }
        call += (first ? "" : ",") + (*it)[1].str() + "=" + value;
        first = false;
      }
      calls.push_back(call + ")");
    }
    return calls;
  }

  pdmserver::PdmServer m_Server;
  QKTICommunicationServices_var m_spComm;
};

#endif
