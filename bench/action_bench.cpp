// Check-in of N selected rep nodes of a PDM window (N = 100 and 1000) against the loopback PDM
// service in this process: the rights of each node, the question, one request for all of them,
// the merge of the answer, the read-only flags of the merged objects and the window's refresh.
// The window and its selection are made by the session script's statements before the clock
// runs; the time is taken per node.
//
// Target: action_nodes_flat (time per node at 1000 over the time per node at 100, the median of
// alternations of the sizes, goal <= 1.5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDlgScriptRunner.h"
#include "CATDlgUtility.h"
#include "CATCommand.h"
#include "CATFrmLayout.h"
#include "CATGetEnv.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmNodeCont.h"
#include "QKTLoginDialog.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTestSupport.h"
#include "TSTGlobalOnFrame.h"

// One ActionBench carries the whole benchmark: main calls Start once, Run alternately for the two
// sizes, then Stop. Run gives the service a script answering for n nodes, lets script statements
// build and pick the nodes, queues the dialog's answer and times only the command and the
// end-of-event processing after it. The environment, frame, layout and PDM graph are process-wide
// and outlive a run, so Start has to succeed before the first Run. A negative time from Run means
// failure, and main then stops with exit code 1 and reports no target.
extern "C" CATBaseUnknown* fctCreateQKTCheckInCmd(void* ipArgument);

namespace {

// Serves for both the query's answer and the check-in's, so the two name the same keys, P-1 to
// P-n. iInfo goes in as markup without escaping and must be well-formed elements.
std::string Parts(const char* iFunction, int n, const char* iInfo) {
  std::string text = std::string("<response><function name=\"") + iFunction + "\">";
  for (int i = 1; i <= n; ++i)
    text += "<o><a name=\"Key\">P-" + std::to_string(i) + "</a><a name=\"Class\">Part</a>"
            "<a name=\"QktInfo\" type=\"GenericNameValueList\">" + iInfo + "</a></o>";
  return text + "</function></response>";
}

bool Fail(const char* iWhat) {
  std::fprintf(stderr, "action_bench: %s\n", iWhat);
  return false;
}

struct ActionBench {
  pdmserver::PdmServer server;
  TempFolder folder;
  QKTIPdmNodeCont_var spGraph;
  std::ostringstream boxes;  // the boxes' printouts, kept out of the benchmark's output

  bool Start() {
    if (!folder.Ok() || !server.Start(0)) return Fail("the loopback PDM service does not start");
    // The port is known only once the server has started. The stream is a temporary, so the file
    // is flushed and closed at the end of this statement, before its path is published below.
    std::ofstream(folder.File("schema.xml"))
        << "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"Demo\" displayName=\"Demo\">"
           "<soapTargetUrl value=\"127.0.0.1:" << server.Port() << "\"/>"
        << "<externalFileClientCallPathEnvVar value=\"QKT_CFT\"/><qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
           "<sessionSettings><passwordEncryption name=\"none\"/></sessionSettings>"
           "<keyAttribute name=\"Key\"/><classAttribute name=\"Class\"/>"
           "<relationAttribute name=\"Class\"/><relationshipAttribute name=\"Relationship\"/>"
           "<leftRelationshipAttribute name=\"Left\"/><rightRelationshipAttribute name=\"Right\"/>"
           "<leftRelationClassAttribute name=\"LeftClass\"/><rightRelationClassAttribute name=\"RightClass\"/>"
           "<maximumDescriptionAttributeLength value=\"40\"/><form name=\"Login\"/>"
           "<object name=\"Part\" displayName=\"Part\" icon=\"p\"><description><descAttribute name=\"Key\"/>"
           "</description></object></QKTSchema></QKTSchemata>";
    CATSetEnvValue("QKT_SCHEMA_FILE", folder.File("schema.xml").c_str());
    CATSetEnvValue("QKT_XMAP", folder.Path().c_str());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
    QKTGlobVarsUtil::SetLanguageId("en");
    CATApplicationFrame::CreateFrame();
    CATFrmLayout::CreateLayout();
    CATBaseUnknown* pGraph = nullptr;
    if (FAILED(CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph))))
      return Fail("the PDM graph cannot be made");
    // The smart pointer takes its own reference, so the one from the creation is released right
    // after.
    spGraph = pGraph;
    pGraph->Release();
    TSTGlobalOnFrame::s_spPdmNodeCont = spGraph;
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    // The driver holds a pointer to the member, which is why Stop detaches it before this object
    // goes away.
    CATDialogDriver::SetOutputStream(&boxes);
    HRESULT hrLogin = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en");
    if (FAILED(hrLogin)) return Fail(("no login information: " + AttachedMessage(hrLogin)).c_str());
    // The login below needs its rule in place; the node count does not matter yet, as Run sets the
    // script again for its own n.
    UseScript(1);
    QKTICommunicationServices_var spComm;
    if (FAILED(QKTCommUtil::GetCommComponent(&spComm))) return Fail("no communication component");
    const HRESULT hr = spComm->Login();
    if (FAILED(hr)) return Fail(("the login failed: " + AttachedMessage(hr)).c_str());
    QKTLoginDialog::SetLoginOk(1);
    return true;
  }
  // Builds a complete script each time, login rule included. The check-in's answer turns
  // QktIsEditAllowed to false where the query's said true, so the merge has a changed value on
  // every node.
  void UseScript(int n) {
    pdmserver::PdmScript script;
    pdmserver::PdmRule login;
    login.operation = "login";
    login.sessionId = "S-1";
    login.returnText = "<response><status success=\"true\"/></response>";
    script.Add(login);
    pdmserver::PdmRule checkIn;
    checkIn.operation = "invoke";
    checkIn.function = "checkIn";
    checkIn.returnText = Parts("checkIn", n, "<v name=\"QktIsEditAllowed\">false</v>");
    script.Add(checkIn);
    server.SetScript(std::move(script));
  }
  // Takes things down in roughly the reverse of Start: windows before the graph, both references
  // to the graph before the process state and the frame, and the server last.
  void Stop() {
    CATDialogDriver::SetOutputStream(nullptr);
    CATFrmLayout::DeleteLayout();
    if (!!spGraph) (void)spGraph->Cleanup();
    spGraph = NULL_var;
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    QKTGlobVarsUtil::ResetProcessState();
    CATApplicationFrame::DeleteFrame();
    server.Stop();
  }

  // Seconds per node of one check-in of n selected rep nodes; negative when it went wrong.
  double Run(int n) {
    UseScript(n);
    const std::string response = "parts" + std::to_string(n) + ".xml";
    if (!WriteTextFile(folder.File(response),
                       Parts("query", n, "<v name=\"QktIsCheckInAllowed\">true</v><v name=\"QktIsEditAllowed\">true</v>")))
      return -1;
    // For n = 3 the statements are "show-response parts3.xml new" and "pick P-1 P-2 P-3".
    std::string script = "show-response " + response + " new\npick";
    for (int i = 1; i <= n; ++i) script += " P-" + std::to_string(i);
    std::ostringstream transcript;
    if (CATDlgScriptRunner::Run(script + "\n", folder.Path(), true, transcript) != 0) {
      std::fprintf(stderr, "%s\n", transcript.str().c_str());
      return -1;
    }
    // Drops what earlier steps sent, so that the count below covers this check-in alone.
    server.ClearReceived();
    // Queued before the command exists, because the question comes up while the command runs.
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerYes, "Question");
    const auto start = std::chrono::steady_clock::now();
    if (!fctCreateQKTCheckInCmd(nullptr)) return -1;
    // Inside the timed part, so work left for the end of the event counts too.
    CATCommand::ProcessEndOfEvent();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Counted after the clock has stopped. A run that sent no check-in, or one request per node,
    // is rejected, since its time would not be that of a single request for all nodes.
    size_t sent = 0;
    for (const pdmserver::PdmReceivedRequest& r : server.Received())
      sent += r.Part("request").value_or("").find("<function name=\"checkIn\"") != std::string::npos ? 1 : 0;
    if (sent != 1) {
      std::fprintf(stderr, "check-in of %d nodes sent %zu requests\n", n, sent);
      return -1;
    }
    // A fresh layout lets the next run start without this run's window.
    CATFrmLayout::DeleteLayout();
    CATFrmLayout::CreateLayout();
    return seconds / n;
  }
};

}  // namespace

int main() {
  ActionBench bench;
  if (!bench.Start()) {
    std::fprintf(stderr, "action_bench: set-up failed\n");
    return 1;
  }
  // Alternations of the two sizes, each giving one ratio; the best run of each size is printed.
  double perNode[2] = {1e9, 1e9};
  const int sizes[2] = {100, 1000};
  BenchAlternations flat;
  for (int round = 0; round < 5; ++round) {
    double roundPerNode[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const double t = bench.Run(sizes[k]);
      if (t < 0) {
        bench.Stop();
        return 1;
      }
      roundPerNode[k] = t;
      perNode[k] = std::min(perNode[k], t);
    }
    // The ratio comes from the two times of the same round, not from the best ones: 20 us at 100
    // nodes and 24 us at 1000 give 1.2, within the goal of 1.5.
    flat.Add(roundPerNode[0], roundPerNode[1]);
  }
  std::printf("check-in of 100 nodes: %.1f us per node; of 1000 nodes: %.1f us per node\n", perNode[0] * 1e6,
              perNode[1] * 1e6);
  bench.Stop();
  Target("action_nodes_flat", flat, 1.5);
  return 0;
}
