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
// The sizes are timed in alternation: each alternation merges and times 10^3, 10^4 and 10^5 items
// in turn.
//
// A container's memory over many rebuilds: one container shows the tree of 10^4 items, is
// collapsed from its root and built again, 20 times; the heap in use after the last build over
// the heap in use after the first, both less the heap in use before the container was made.
//
// Targets: the first build costs per node at 10^5 nodes at most 1.5 times what it costs at 10^3
// (the median of the alternations, the worse of the two fan-outs), a rebuild that changes nothing
// costs no more than the first build, and a container rebuilt 20 times holds at most 1.1 times
// the memory it held after its first build.
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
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
#include "QKTIRepNode.h"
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

// The bytes the allocator has handed out and not taken back.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

// One container shows the tree below the root item, is collapsed from its root and built again,
// iBuilds times in all: the heap in use after the first build and after the last, both less the
// heap in use before the container was made.
bool MemoryOverRebuilds(const QKTIPdmNode_var& ispRoot, int iBuilds, double* pFirst, double* pLast) {
  CATListValQKTNodeRelationInfo Link;
  Link.Append(QKTNodeRelationInfo("Link", "LEFT_TO_RIGHT"));
  const double before = HeapInUse();
  QKTIRepNodeCont_var spCont = NewContainer();
  if (!spCont) return false;
  for (int build = 1; build <= iBuilds; ++build) {
    if (Failed(spCont->UpdateRepTrees(ispRoot, Link, FALSE, nullptr, nullptr, TRUE))) return false;
    if (build == 1) *pFirst = HeapInUse() - before;
    if (build == iBuilds) *pLast = HeapInUse() - before;
    CATListValCATBaseUnknown_var Roots;
    if (Failed(spCont->GetRepRootNodes(&Roots, FALSE, TRUE)) || Roots.Size() != 1) return false;
    QKTIRepNode_var spRootRep(Roots[1]);
    if (Failed(spCont->DeExpand(&spRootRep)) || RepNodeCount(spCont) != 0) return false;
  }
  return !Failed(spCont->Cleanup());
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
    const int sizes[3] = {1000, 10000, 100000};
    double worstRebuild = 0;
    std::vector<std::pair<std::string, BenchAlternations>> buildFlat;
    // The graph holds one tree at a time: each is merged for its turn and the graph emptied after.
    auto Turn = [&](int iItems, int iFanOut, int iRuns, Times* ioTimes) {
      CATUnicodeString usText(TreeResponse(iItems, iFanOut).c_str());
      CATIDOMDocument_var spDoc;
      QKTIPdmNode_var spRoot;
      unsigned char bFound = FALSE;
      const bool ok = !Failed(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0)) &&
                      !Failed(spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr)) &&
                      !Failed(spGraph->GetPdmNodeByKey("I0", &spRoot, &bFound)) && bFound &&
                      Measure(spGraph, spRoot, iRuns, ioTimes);
      return !Failed(spGraph->Cleanup()) && ok;
    };
    for (int fanOut : {10, 1000}) {
      Times best[3];
      BenchAlternations flat;
      for (int round = 0; round < 5 && rc == 0; ++round) {
        Times times[3];
        for (int s = 0; s < 3 && rc == 0; ++s) {
          if (!Turn(sizes[s], fanOut, s == 0 ? 2 : 1, &times[s])) {
            CATError* pError = CATError::CATGetLastError(g_LastFailure);
            std::printf("building failed: %s\n", pError ? pError->GetNLSMessage().ConvertToChar() : "");
            rc = 1;
            break;
          }
          best[s].build = std::min(best[s].build, times[s].build);
          best[s].rebuild = std::min(best[s].rebuild, times[s].rebuild);
          best[s].updateAll = std::min(best[s].updateAll, times[s].updateAll);
          best[s].repNodes = times[s].repNodes;
        }
        if (rc == 0) flat.Add(times[0].build, times[2].build);
      }
      if (rc) break;
      for (int s = 0; s < 3; ++s) {
        std::printf("fan-out %d, %d items (%d rep nodes): build %.2f us/node, no-change rebuild %.2f us/node, "
                    "update of three containers %.2f us/node\n",
                    fanOut, sizes[s], best[s].repNodes, best[s].build * 1e6, best[s].rebuild * 1e6,
                    best[s].updateAll * 1e6);
        worstRebuild = std::max(worstRebuild, best[s].rebuild / best[s].build);
      }
      buildFlat.emplace_back("fan-out " + std::to_string(fanOut), flat);
    }
    double first = 0, last = 0;
    if (rc == 0) {
      const int kBuilds = 20;
      CATUnicodeString usText(TreeResponse(10000, 10).c_str());
      CATIDOMDocument_var spDoc;
      QKTIPdmNode_var spRoot;
      unsigned char bFound = FALSE;
      if (Failed(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0)) ||
          Failed(spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr)) ||
          Failed(spGraph->GetPdmNodeByKey("I0", &spRoot, &bFound)) || !bFound ||
          !MemoryOverRebuilds(spRoot, kBuilds, &first, &last) || Failed(spGraph->Cleanup())) {
        CATError* pError = CATError::CATGetLastError(g_LastFailure);
        std::printf("rebuilding failed: %s\n", pError ? pError->GetNLSMessage().ConvertToChar() : "");
        rc = 1;
      } else {
        std::printf("a container of the tree of 10000 items: %.1f MB of heap after its first build, %.1f MB after "
                    "%d builds\n",
                    first / 1e6, last / 1e6, kBuilds);
      }
    }
    if (rc == 0) {
      Target("reptree_build_flat", buildFlat, 1.5);
      Target("reptree_rebuild_vs_build", worstRebuild, 1.0);
      Target("reptree_memory_over_rebuilds", last / first, 1.1);
    }
    QKTGlobVarsUtil::ResetProcessState();
  }
  CATApplicationFrame::DeleteFrame();
  return rc;
}
