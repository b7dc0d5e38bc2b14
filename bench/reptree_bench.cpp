// Building rep trees from the PDM graph, per rep node made or visited.
//
// The graph is a synthetic tree of N items (N = 10^3, 10^4, 10^5) in which every item holds up
// to F items (fan-out 10 and 1000) by "Link" relations; a rep tree of it has about 2N rep nodes
// (one per item, one per relation). Measured, each as the best of several runs on a fresh
// container:
//   - the first build of the whole tree from its root item (UpdateRepTrees, every node
//     considered, no level limit);
//   - a rebuild of the same tree when nothing changed (every child found, none made);
//   - the update of all trees of three containers that show the graph (UpdateAllRepTrees of
//     each, as the graph runs it after a merge).
// Targets: the first build costs per node at 10^5 nodes at most 1.5 times what it costs at 10^3,
// and a rebuild that changes nothing costs no more than the first build.
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATError.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"

namespace {

std::string Schema() {
  std::string schema = tst::GraphSchema();
  schema.insert(schema.find("</QKTSchema>"),
                "<object name=\"Item\" displayName=\"Item\" icon=\"i.bmp\"/>"
                "<relation name=\"Link\" displayName=\"Link\" icon=\"l.bmp\" createAllowed=\"false\" expandAllowed=\"true\">"
                "<leftObject name=\"Item\"/><rightObject name=\"Item\"/></relation>");
  return schema;
}

// Items I0 .. I(N-1); item i holds items i*F+1 .. i*F+F that exist.
std::string TreeResponse(int iItems, int iFanOut) {
  std::string objs, rels;
  objs.reserve(static_cast<size_t>(iItems) * 120);
  rels.reserve(static_cast<size_t>(iItems) * 160);
  for (int i = 0; i < iItems; ++i) {
    objs += tst::O("I" + std::to_string(i), "Item");
    if (i > 0) {
      const int parent = (i - 1) / iFanOut;
      rels += tst::R("L" + std::to_string(i), "Link", "I" + std::to_string(parent), "I" + std::to_string(i));
    }
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + tst::Resp(objs + rels);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

QKTIRepNodeCont_var NewContainer() {
  QKTIRepNodeCont* pCont = nullptr;
  if (FAILED(CATInstantiateComponent("QKTRepNodeCont", IID_QKTIRepNodeCont, reinterpret_cast<void**>(&pCont))))
    return QKTIRepNodeCont_var();
  QKTIRepNodeCont_var spCont(pCont);
  pCont->Release();
  if (!!spCont && FAILED(spCont->SetPdmNodesToConsider(ALL_NODES))) return QKTIRepNodeCont_var();
  return spCont;
}

int RepNodeCount(const QKTIRepNodeCont_var& ispCont) {
  CATListValCATBaseUnknown_var All;
  return SUCCEEDED(ispCont->GetAllRepNodes(&All)) ? All.Size() : -1;
}

struct Times {
  double build = 1e30;     // per rep node
  double rebuild = 1e30;   // per rep node
  double updateAll = 1e30; // per rep node of the three containers
  int repNodes = 0;
};

HRESULT g_LastFailure = S_OK;
bool Failed(HRESULT iRC) {
  if (FAILED(iRC)) g_LastFailure = iRC;
  return FAILED(iRC);
}

bool Measure(const QKTIPdmNodeCont_var& ispGraph, const QKTIPdmNode_var& ispRoot, int iRuns, Times* pTimes) {
  CATListValQKTNodeRelationInfo Link;
  Link.Append(QKTNodeRelationInfo("Link", "LEFT_TO_RIGHT"));
  for (int run = 0; run < iRuns; ++run) {
    std::vector<QKTIRepNodeCont_var> containers;
    for (int c = 0; c < 3; ++c) {
      QKTIRepNodeCont_var spCont = NewContainer();
      if (!spCont) return false;
      const double start = Now();
      if (Failed(spCont->UpdateRepTrees(ispRoot, Link, FALSE, nullptr, nullptr, TRUE))) return false;
      const double built = Now() - start;
      const int n = RepNodeCount(spCont);
      if (n <= 0) return false;
      if (c == 0) {
        pTimes->build = std::min(pTimes->build, built / n);
        const double again = Now();
        if (Failed(spCont->UpdateRepTrees(ispRoot, Link, FALSE, nullptr, nullptr, TRUE))) return false;
        pTimes->rebuild = std::min(pTimes->rebuild, (Now() - again) / n);
        if (RepNodeCount(spCont) != n) return false;  // a rebuild makes nothing new
        pTimes->repNodes = n;
      }
      containers.push_back(spCont);
    }
    const double start = Now();
    for (const QKTIRepNodeCont_var& spCont : containers)
      if (Failed(spCont->UpdateAllRepTrees(TRUE, FALSE, QKTNodeRelationInfo("Link", "LEFT_TO_RIGHT"), nullptr,
                                           nullptr, TRUE)))
        return false;
    pTimes->updateAll = std::min(pTimes->updateAll, (Now() - start) / (3.0 * pTimes->repNodes));
    for (const QKTIRepNodeCont_var& spCont : containers)
      if (Failed(spCont->Cleanup())) return false;
  }
  return true;
}

}  // namespace

int main() {
  TempFolder folder;
  if (!folder.Ok()) return 1;
  const std::string xmap = folder.File("xmap"), schema = folder.File("schema.xml");
  mkdir(xmap.c_str(), 0700);
  std::ofstream(schema) << Schema();
  CATSetEnvValue("QKT_XMAP", xmap.c_str());
  CATSetEnvValue("QKT_SCHEMA_FILE", schema.c_str());
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  CATApplicationFrame::CreateFrame();

  int rc = 0;
  {
    CATBaseUnknown* pGraph = nullptr;
    if (FAILED(CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)))) {
      std::printf("the PDM graph could not be made\n");
      return 1;
    }
    QKTIPdmNodeCont_var spGraph(pGraph);
    pGraph->Release();
    TSTGlobalOnFrame::s_spPdmNodeCont = spGraph;
    double worstFlat = 0, worstRebuild = 0;
    for (int fanOut : {10, 1000}) {
      double small = 0;
      for (int items : {1000, 10000, 100000}) {
        CATUnicodeString usText(TreeResponse(items, fanOut).c_str());
        CATIDOMDocument_var spDoc;
        QKTIPdmNode_var spRoot;
        unsigned char bFound = FALSE;
        Times times;
        if (Failed(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0)) ||
            Failed(spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr)) ||
            Failed(spGraph->GetPdmNodeByKey("I0", &spRoot, &bFound)) || !bFound ||
            !Measure(spGraph, spRoot, items >= 100000 ? 2 : 4, &times)) {
          CATError* pError = CATError::CATGetLastError(g_LastFailure);
          std::printf("building failed: %s\n", pError ? pError->GetNLSMessage().ConvertToChar() : "");
          rc = 1;
          break;
        }
        std::printf("fan-out %d, %d items (%d rep nodes): build %.2f us/node, no-change rebuild %.2f us/node, "
                    "update of three containers %.2f us/node\n",
                    fanOut, items, times.repNodes, times.build * 1e6, times.rebuild * 1e6, times.updateAll * 1e6);
        if (items == 1000) small = times.build;
        if (items == 100000) worstFlat = std::max(worstFlat, times.build / small);
        worstRebuild = std::max(worstRebuild, times.rebuild / times.build);
        if (FAILED(spGraph->Cleanup())) {
          rc = 1;
          break;
        }
      }
      if (rc) break;
    }
    if (rc == 0) {
      Target("reptree_build_flat", worstFlat, 1.5);
      Target("reptree_rebuild_vs_build", worstRebuild, 1.0);
    }
    QKTGlobVarsUtil::ResetProcessState();
  }
  CATApplicationFrame::DeleteFrame();
  return rc;
}
