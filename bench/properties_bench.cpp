// The PDM properties frames' OK in update-item mode over one frame and over five frames of 200
// fields each, against the loopback PDM service in this process: every frame has one edited
// field, sends one updateItem request with all its fields, merges the answer (the object with
// its 200 values) into the PDM graph and takes the merged values as its reference. Timed per
// frame.
//
// Target: properties_frames_flat (time per frame with five frames over the time of one, the
// median of alternations of the two counts, goal <= 1.2).
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDlgDialog.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmNodeCont.h"
#include "QKTLoginDialog.h"
#include "QKTPdmPropertiesFrame.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"

namespace {

const int kFields = 200;
const int kMaxFrames = 5;

std::string PropsObject(int iObject, const std::string& iFirst) {
  std::string text = "<o><a name=\"key\">K" + std::to_string(iObject) + "</a><a name=\"class\">Big</a>";
  for (int k = 1; k <= kFields; k++)
    text += "<a name=\"f" + std::to_string(k) + "\">" + (k == 1 ? iFirst : "v" + std::to_string(k)) + "</a>";
  return text + "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktIsEditAllowed\">true</v></a></o>";
}

struct PropsBench {
  pdmserver::PdmServer server;
  QKTICommunicationServices_var spComm;
  QKTIPdmNodeCont_var spGraph;
  TempFolder folder;

  bool Start() {
    if (!folder.Ok() || !server.Start(0)) return false;
    pdmserver::PdmRule login;
    login.operation = "login";
    login.sessionId = "S-1";
    login.returnText = "<response><status success=\"true\"/></response>";
    server.AddRule(login);
    // Every update answers with the edited object, its whole set of values.
    for (int i = 1; i <= kMaxFrames; i++) {
      pdmserver::PdmRule update;
      update.operation = "updateItem";
      update.contains = ">K" + std::to_string(i) + "<";
      update.returnText = "<response><function name=\"updateItem\">" + PropsObject(i, "edited") + "</function></response>";
      server.AddRule(update);
    }
    const std::string exMap = folder.File("xmap");
    ::mkdir(exMap.c_str(), 0700);
    std::string form = "<object name=\"Big\" displayName=\"Big\" icon=\"b.bmp\"><form name=\"UpdateItem\">";
    std::string attributes;
    for (int k = 1; k <= kFields; k++) {
      form += "<formAttribute name=\"f" + std::to_string(k) + "\" widgetType=\"SingleLineEditor\" mode=\"update\"/>";
      attributes += "<attribute name=\"f" + std::to_string(k) + "\" displayName=\"F" + std::to_string(k) + "\"/>";
    }
    form += "</form></object>";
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
        << form << attributes << "<form name=\"Login\"/></QKTSchema></QKTSchemata>";
    CATSetEnvValue("QKT_SCHEMA_FILE", folder.File("schema.xml").c_str());
    CATSetEnvValue("QKT_XMAP", exMap.c_str());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    if (FAILED(QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en"))) return false;
    CATApplicationFrame::CreateFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    if (FAILED(QKTCommUtil::GetCommComponent(&spComm)) || FAILED(spComm->Login())) return false;
    QKTLoginDialog::SetLoginOk(1);
    return SUCCEEDED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph)) && !!spGraph && MergeObjects();
  }
  // The objects as the PDM holds them before an edit.
  bool MergeObjects() {
    std::string body;
    for (int i = 1; i <= kMaxFrames; i++) body += PropsObject(i, "v1");
    CATUnicodeString usXml(("<response><function name=\"query\">" + body + "</function></response>").c_str());
    CATIDOMDocument_var spDoc;
    return SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)) &&
           SUCCEEDED(spGraph->UpdatePdmGraph(spDoc, NULL, NULL));
  }
  void Stop() {
    spGraph = QKTIPdmNodeCont_var();
    spComm = QKTICommunicationServices_var();
    QKTGlobVarsUtil::ResetProcessState();
    CATApplicationFrame::DeleteFrame();
    server.Stop();
  }
  size_t Updates() const {
    size_t count = 0;
    for (const pdmserver::PdmReceivedRequest& r : server.Received()) count += r.operation == "updateItem" ? 1 : 0;
    return count;
  }

  // The frames of n objects, one field edited in each, then OK of each frame: seconds per frame.
  bool Run(int n, double* opPerFrame) {
    if (!MergeObjects()) return false;
    CATDlgDialog* pDialog = new CATDlgDialog(nullptr, "PropsBench", 0);
    std::vector<QKTPdmPropertiesFrame*> frames;
    bool ok = true;
    for (int i = 1; i <= n && ok; i++) {
      QKTIPdmNode_var spNode;
      unsigned char bFound = 0;
      ok = SUCCEEDED(spGraph->GetPdmNodeByKey(("K" + std::to_string(i)).c_str(), &spNode, &bFound)) && bFound;
      QKTPdmPropertiesFrame* pFrame = new QKTPdmPropertiesFrame(pDialog);
      unsigned char bUpdateItem = 1;
      int kind = 0;
      ok = ok && SUCCEEDED(pFrame->Build(bUpdateItem, &spNode, nullptr, kind));
      QKTDialogElementContainer* pField = nullptr;
      ok = ok && SUCCEEDED(pFrame->GetFormAttrListCont()->GetSingleValueDialogElementPtr("f1", &pField)) &&
           SUCCEEDED(pField->SetValue("edited", 1));
      frames.push_back(pFrame);
    }
    server.ClearReceived();
    const auto start = std::chrono::steady_clock::now();
    for (QKTPdmPropertiesFrame* pFrame : frames) ok = ok && SUCCEEDED(pFrame->OK());
    *opPerFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    ok = ok && Updates() == static_cast<size_t>(n);
    CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
    return ok && CATDialogDriver::GetShownBoxes().empty();
  }
};

}  // namespace

int main() {
  PropsBench bench;
  if (!bench.Start()) {
    std::printf("the loopback service, the login or the PDM graph did not start\n");
    return 1;
  }
  double best[2] = {1e30, 1e30};
  const int counts[2] = {1, kMaxFrames};
  bool ok = true;
  // Alternations of the two counts, each giving one ratio; the best run of each is printed.
  BenchAlternations flat;
  for (int run = 0; run < 7 && ok; ++run) {
    double perFrame[2] = {0, 0};
    for (int c = 0; c < 2 && ok; ++c) {
      ok = bench.Run(counts[c], &perFrame[c]);
      best[c] = std::min(best[c], perFrame[c]);
    }
    if (ok) flat.Add(perFrame[0], perFrame[1]);
  }
  bench.Stop();
  if (!ok) {
    std::printf("a frame did not build or its OK did not send its update\n");
    return 1;
  }
  for (int c = 0; c < 2; ++c)
    std::printf("OK over %d frame(s) of %d fields: %.1f us per frame\n", counts[c], kFields, best[c] * 1e6);
  Target("properties_frames_flat", flat, 1.2);
  return 0;
}
