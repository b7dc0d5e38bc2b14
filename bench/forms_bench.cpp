// Schema-driven forms of 20 and 500 fields whose data sources are server methods of the
// loopback PDM service in this process: build (with the wiring and the first run of the
// dependent methods), write, read and one refresh, timed per field; the refresh counts the
// method calls it makes.
//
// The form: field 1 is a list of fixed values; every later field k is filled by method m_k,
// which takes field 1's value and, from field 3 on, field k-1's value too. A change of field 1
// reaches field k along k-1 paths; each data source must still run once.
//
// Targets: forms_flat (time per field at 500 over 20, the median of alternations of the two
// forms, goal <= 1.5) and forms_refresh_calls (method calls per affected data source in one
// refresh, goal <= 1).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATDlgCombo.h"
#include "CATDlgDialog.h"
#include "CATDialogDriver.h"
#include "CATGetEnv.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTLoginDialog.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"
#include "QKTTestSupport.h"

namespace {

std::string FormText(int n) {
  const std::string p = "F" + std::to_string(n) + "_";
  std::string text = "<dataSource name=\"" + p + "DS1\" type=\"ValueList\"><value name=\"x1\"/><value name=\"x2\"/></dataSource>";
  for (int k = 2; k <= n; k++) {
    text += "<dataSource name=\"" + p + "DS" + std::to_string(k) + "\" type=\"invokeMessage\"><invokeMethod name=\"m" +
            std::to_string(k) + "\" class=\"C\"><inArg name=\"a\" type=\"GenericString\" value=\"-\"/>";
    if (k >= 3) text += "<inArg name=\"b\" type=\"GenericString\" value=\"-\"/>";
    text += "<outArg name=\"r\" type=\"GenericSimpleList\"/></invokeMethod></dataSource>";
  }
  auto pointer = [&](int k, const char* arg) {
    return "<dataSourcepointer name=\"" + p + "DS" + std::to_string(k) + "\"><invokeMethodpointer name=\"m" +
           std::to_string(k) + "\"><inArgpointer name=\"" + arg + "\"/></invokeMethodpointer></dataSourcepointer>";
  };
  text += "<form name=\"Form" + std::to_string(n) + "\">";
  for (int k = 1; k <= n; k++) {
    text += "<formAttribute name=\"f" + std::to_string(k) + "\" widgetType=\"ComboBox\" mode=\"update\" required=\"true\" "
            "dataSource=\"" + p + "DS" + std::to_string(k) + "\">";
    if (k == 1)
      for (int j = 2; j <= n; j++) text += pointer(j, "a");
    if (k >= 2 && k < n) text += pointer(k + 1, "b");
    text += "</formAttribute>";
  }
  return text + "</form>";
}

struct Bench {
  pdmserver::PdmServer server;
  QKTICommunicationServices_var spComm;
  TempFolder folder;

  bool Start() {
    if (!folder.Ok() || !server.Start(0)) return false;
    pdmserver::PdmRule login;
    login.operation = "login";
    login.sessionId = "S-1";
    login.returnText = "<response><status success=\"true\"/></response>";
    server.AddRule(login);
    pdmserver::PdmRule invoke;
    invoke.operation = "invoke";
    invoke.returnText =
        "<response><function name=\"dynamicInvoke\"><return>OKAY</return><output>"
        "<a name=\"r\" type=\"GenericSimpleList\"><v>v1</v><v>v2</v></a></output></function></response>";
    server.AddRule(invoke);
    const std::string exMap = folder.File("xmap");
    ::mkdir(exMap.c_str(), 0700);
    std::ofstream(folder.File("schema.xml"))
        << "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"Std\" displayName=\"Std\">"
           "<soapTargetUrl value=\"127.0.0.1:" << server.Port() << "\"/>"
        << "<externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
           "<keyAttribute name=\"key\"/><classAttribute name=\"class\"/>"
           "<relationAttribute name=\"relation\"/><relationshipAttribute name=\"relationship\"/>"
           "<leftRelationshipAttribute name=\"left\"/><rightRelationshipAttribute name=\"right\"/>"
           "<leftRelationClassAttribute name=\"leftClass\"/><rightRelationClassAttribute name=\"rightClass\"/>"
           "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
           "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/></sessionSettings>"
        << FormText(20) << FormText(500) << "<form name=\"Login\"/></QKTSchema></QKTSchemata>";
    CATSetEnvValue("QKT_SCHEMA_FILE", folder.File("schema.xml").c_str());
    CATSetEnvValue("QKT_XMAP", exMap.c_str());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    if (FAILED(QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en"))) return false;
    CATApplicationFrame::CreateFrame();
    if (FAILED(QKTCommUtil::GetCommComponent(&spComm)) || FAILED(spComm->Login())) return false;
    QKTLoginDialog::SetLoginOk(1);
    return true;
  }
  void Stop() {
    spComm = QKTICommunicationServices_var();
    QKTGlobVarsUtil::ResetProcessState();
    CATApplicationFrame::DeleteFrame();
    server.Stop();
  }
  size_t InvokeCalls() const {
    size_t calls = 0;
    for (const pdmserver::PdmReceivedRequest& r : server.Received()) calls += r.operation == "invoke" ? 1 : 0;
    return calls;
  }

  // One form from build to refresh; the seconds per field, and the refresh's calls.
  bool Run(int n, double* opPerField, size_t* opRefreshCalls) {
    QKTSchema* pSchema = nullptr;
    QKTSchemaForm* pForm = nullptr;
    if (FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema)) ||
        FAILED(pSchema->GetFormPtr(("Form" + std::to_string(n)).c_str(), &pForm)))
      return false;
    CATDlgDialog* pDialog = new CATDlgDialog(nullptr, "Bench", 0);
    const auto start = std::chrono::steady_clock::now();
    QKTFormAttrListCont* pCont = new QKTFormAttrListCont(pDialog, pForm, CATBaseUnknown_var());
    pCont->Build();
    CATListPtrQKTDialogElementContainer Fields;
    bool ok = SUCCEEDED(pCont->GetListOfDialogElements(Fields)) && Fields.Size() == n;
    ok = ok && SUCCEEDED(pCont->SetDialogAttributeValues(Fields));
    unsigned char bFilled = 0;
    ok = ok && SUCCEEDED(pCont->GetAllDialogAttributes(&Fields, &bFilled, nullptr)) && bFilled;
    CATDlgCombo* pFirst = ok ? dynamic_cast<CATDlgCombo*>(Fields[1]->GetDialogElement()) : nullptr;
    if (pFirst) pFirst->SetSelect(1, 0);
    server.ClearReceived();
    pCont->ReinvokeDependendMethods(nullptr, nullptr, nullptr);
    *opRefreshCalls = InvokeCalls();
    *opPerField = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
    return ok && pFirst && CATDialogDriver::GetShownBoxes().empty();
  }
};

}  // namespace

int main() {
  Bench bench;
  if (!bench.Start()) {
    std::printf("the loopback service or the login did not start\n");
    return 1;
  }
  double best[2] = {1e30, 1e30};
  size_t calls[2] = {0, 0};
  const int sizes[2] = {20, 500};
  bool ok = true;
  // Alternations of the two forms, each giving one ratio: the small form the better of two runs,
  // then the large one once (each of its runs makes about 1500 calls).
  BenchAlternations flat;
  for (int round = 0; round < 5 && ok; ++round) {
    double roundBest[2] = {1e30, 1e30};
    for (int s = 0; s < 2 && ok; ++s) {
      for (int run = 0; run < (s == 0 ? 2 : 1) && ok; ++run) {
        double perField = 0;
        ok = bench.Run(sizes[s], &perField, &calls[s]);
        roundBest[s] = std::min(roundBest[s], perField);
      }
      best[s] = std::min(best[s], roundBest[s]);
    }
    if (ok) flat.Add(roundBest[0], roundBest[1]);
  }
  bench.Stop();
  if (!ok) {
    std::printf("a form did not build, read or refresh\n");
    return 1;
  }
  for (int s = 0; s < 2; ++s)
    std::printf("form of %d fields: %.1f us per field, %zu calls in the refresh for %d affected data sources\n",
                sizes[s], best[s] * 1e6, calls[s], sizes[s] - 1);
  Target("forms_flat", flat, 1.5);
  Target("forms_refresh_calls", std::max(double(calls[0]) / (sizes[0] - 1), double(calls[1]) / (sizes[1] - 1)), 1);
  return 0;
}
