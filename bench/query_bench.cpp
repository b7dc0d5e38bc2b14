// The query dialog's result lists against the loopback PDM service in this process: a query of
// N objects (N = 10^3 and 10^4) listed with 0 and 20 list-view columns, in replace mode and in
// add mode (10 queries of N/10 objects each), timed per row listed; and the cost of updating
// every rep node container of the session after 1 and after 100 queries of 10^3 objects.
//
// Targets: query_fill_flat (time per row at 10^4 over 10^3, the median of alternations of the
// two sizes, the worse of the two column counts, goal <= 1.5) and query_history
// (UpdateAllRepNodeContainers after 100 queries over after 1, goal <= 1.2: the session keeps only
// the containers of the results shown).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDlgCombo.h"
#include "CATDlgMultiList.h"
#include "CATGetEnv.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmNodeCont.h"
#include "QKTLoginDialog.h"
#include "QKTPdmSessionUtil.h"
#include "QKTQueryDialog.h"
#include "QKTSessionDialog.h"
#include "QKTTestSupport.h"
#include "TSTGraphResponses.h"

namespace {

const int kColumns = 20;

std::string QueryClass(const char* iName, int iColumns) {
  std::string text = std::string("<object name=\"") + iName + "\" displayName=\"" + iName +
                     "\" icon=\"q.bmp\"><description><descAttribute name=\"key\"/></description><action name=\"Query\"/>"
                     "<form name=\"Query\">";
  for (int c = 1; c <= iColumns; ++c)
    text += "<formAttribute name=\"c" + std::to_string(c) +
            "\" widgetType=\"SingleLineEditor\" mode=\"update\" listViewRelevant=\"true\"/>";
  text += "<formAttribute name=\"title\" widgetType=\"SingleLineEditor\" mode=\"update\"/>";
  return text + "</form></object>";
}

// Objects first .. first+count-1 of the class, each with its column values.
std::string Objects(const char* iClass, int iFirst, int iCount) {
  std::string objects;
  objects.reserve(static_cast<size_t>(iCount) * 600);
  for (int i = iFirst; i < iFirst + iCount; ++i) {
    std::string values;
    for (int c = 1; c <= kColumns; ++c) values += tst::A("c" + std::to_string(c), "v" + std::to_string(i));
    objects += "<o>" + tst::A("key", std::string(iClass) + "-" + std::to_string(i)) + tst::A("class", iClass) + values +
               tst::Info(tst::V("QktIsEditAllowed", "true")) + "</o>";
  }
  return objects;
}

struct QueryBench {
  pdmserver::PdmServer server;
  QKTICommunicationServices_var spComm;
  TempFolder folder;
  QKTQueryDialog* pDialog = nullptr;

  bool Start() {
    if (!folder.Ok() || !server.Start(0)) return false;
    pdmserver::PdmRule login;
    login.operation = "login";
    login.sessionId = "S-1";
    login.returnText = "<response><status success=\"true\"/></response>";
    server.AddRule(login);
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
           "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/><showDisplayStringInQueryListView value=\"true\"/>"
           "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/></sessionSettings>"
        << QueryClass("Q0", 0) << QueryClass("Q20", kColumns) << "<form name=\"Login\"/></QKTSchema></QKTSchemata>";
    CATSetEnvValue("QKT_SCHEMA_FILE", folder.File("schema.xml").c_str());
    CATSetEnvValue("QKT_XMAP", exMap.c_str());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    if (FAILED(QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en"))) return false;
    CATApplicationFrame::CreateFrame();
    if (FAILED(QKTCommUtil::GetCommComponent(&spComm)) || FAILED(spComm->Login())) return false;
    QKTLoginDialog::SetLoginOk(1);
    QKTSessionDialog::IsListViewSelected();  // read first: a switch does not make the mode read
    QKTSessionDialog::SetListView(1);
    pDialog = new QKTQueryDialog();
    pDialog->Build();
    return pDialog->GetQueryClassCount() == 2;
  }
  void Stop() {
    if (pDialog) pDialog->RequestDelayedDestruction();
    CATDialogDriver::EndEvent();
    spComm = QKTICommunicationServices_var();
    QKTGlobVarsUtil::ResetProcessState();
    CATApplicationFrame::DeleteFrame();
    server.Stop();
  }
  // Makes the class of the selector's line iLine the active one.
  void Choose(int iLine) {
    CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(CATDialogDriver::FindWidget(pDialog, "QKTQueryList"));
    if (pCombo) pCombo->Choose(iLine);
  }
  void SetReplace(bool ibReplace) {
    if (pDialog->GetReplaceExisting() != (ibReplace ? 1 : 0)) {
      std::string error;
      CATDialogDriver::Activate(pDialog, "ReplaceExistingCheckButton", &error);
    }
  }
  // One query answered with the objects; the seconds it took, or a negative number on failure.
  double Query(const char* iClass, const std::string& iObjects) {
    pdmserver::PdmRule rule;
    rule.operation = "query";
    rule.times = 1;
    rule.returnText = "<response><function name=\"query\">" + iObjects + "</function></response>";
    server.AddRule(rule);
    CATListValCATUnicodeString Names;
    CATListPtrQKTAttributeValuesContainer Values;
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = pDialog->PerformQuery(iClass, Names, Values, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pDialog->SetSensitivity(CATDlgEnable);  // as the OK button's callback does afterwards
    server.ClearReceived();
    return FAILED(hr) ? -1.0 : seconds;
  }
  int Rows() {
    CATDlgMultiList* pList = nullptr;
    return SUCCEEDED(pDialog->GetActiveDlgMultiListPtr(&pList)) ? pList->GetLineCount() : -1;
  }
  double UpdateAllContainers() {
    QKTIPdmNodeCont_var spIPdmNodeCont;
    if (FAILED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont))) return -1.0;
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
      const auto start = std::chrono::steady_clock::now();
      if (FAILED(spIPdmNodeCont->UpdateAllRepNodeContainers(1))) return -1.0;
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
  }
};

}  // namespace

int main() {
  QueryBench bench;
  if (!bench.Start()) {
    std::fprintf(stderr, "query_bench: the setup failed\n");
    return 1;
  }
  // Per column count, alternations of the two sizes in replace mode, each giving one ratio of
  // the time per row; the target takes the worse median of the two column counts. In an
  // alternation each size is queried twice and the faster counts: a query that replaces a list
  // of the other size also pays for that list.
  std::vector<std::pair<std::string, BenchAlternations>> fill;
  const char* classes[] = {"Q0", "Q20"};
  const int sizes[2] = {1000, 10000};
  for (int c = 0; c < 2; ++c) {
    bench.Choose(c);
    bench.SetReplace(true);
    double perRow[2] = {1e9, 1e9};
    BenchAlternations flat;
    for (int round = 0; round < 5; ++round) {
      double roundPerRow[2] = {0, 0};
      for (int s = 0; s < 2; ++s) {
        const int n = sizes[s];
        roundPerRow[s] = 1e9;
        for (int run = 0; run < 2; ++run) {
          const double seconds = bench.Query(classes[c], Objects(classes[c], 0, n));
          if (seconds < 0 || bench.Rows() != n) {
            std::fprintf(stderr, "query_bench: the replace query of %d failed\n", n);
            return 1;
          }
          roundPerRow[s] = std::min(roundPerRow[s], seconds / n);
        }
        perRow[s] = std::min(perRow[s], roundPerRow[s]);
      }
      flat.Add(roundPerRow[0], roundPerRow[1]);
    }
    fill.emplace_back(classes[c], flat);
    for (int s = 0; s < 2; ++s) {
      const int n = sizes[s];
      // Add mode: 10 queries of N/10 new objects each; each lists the whole set again.
      bench.SetReplace(false);
      bench.Query(classes[c], "");  // empties nothing: add mode keeps the list
      double added = 0;
      for (int q = 0; q < 10; ++q) added += bench.Query(classes[c], Objects(classes[c], n + q * (n / 10), n / 10));
      std::printf("%-4s N=%-6d replace %8.2f us/row  add(10 queries) %8.2f ms\n", classes[c], n, perRow[s] * 1e6,
                  added * 1e3);
      bench.SetReplace(true);
    }
  }
  Target("query_fill_flat", fill, 1.5);

  bench.Choose(0);
  bench.SetReplace(true);
  bench.Query("Q0", Objects("Q0", 0, 1000));
  const double afterOne = bench.UpdateAllContainers();
  for (int q = 1; q < 100; ++q) bench.Query("Q0", Objects("Q0", 0, 1000));
  const double afterHundred = bench.UpdateAllContainers();
  if (afterOne <= 0 || afterHundred < 0) {
    std::fprintf(stderr, "query_bench: updating the containers failed\n");
    return 1;
  }
  std::printf("UpdateAllRepNodeContainers: after 1 query %.3f ms, after 100 %.3f ms\n", afterOne * 1e3,
              afterHundred * 1e3);
  Target("query_history", afterHundred / afterOne, 1.2);
  bench.Stop();
  return 0;
}
