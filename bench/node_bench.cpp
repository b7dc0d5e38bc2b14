// PDM object and relation nodes in the PDM graph at 10^3, 10^4 and 10^5 objects, made as the
// add-in makes them: a response of N parts and N/10 BOM relations (one assembly holding parts
// 1 .. N/10) merged into the graph ("QKTPdmNodeCont", reached by its late-type name). Then every
// node looked up by key, both ends of every relation read, and every second part removed from
// the graph (its relations along). Beside it, std::unordered_map doing the same key lookups in
// the same run. Default allocator settings throughout.
//
// Ends with the target lines: the time per operation at 10^5 over the time per operation at
// 10^3 (the median of alternating rounds of the sizes), and the graph's lookups over the map's.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATError.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATUnicodeString.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"

namespace {

const int kSizes[] = {1000, 10000, 100000};
const double kFlatGoal = 1.5;
const double kLookupGoal = 3.0;

int Relations(int iCount) { return iCount / 10; }
int Removals(int iCount) { return iCount / 2; }

// The keys of one size, scattered like PDM keys: parts, then relations.
struct Keys {
  std::vector<CATUnicodeString> parts, relations;
  std::vector<std::string> partStrings;
  std::string response;
};

std::string PartKey(int i) { return "PART-" + std::to_string((static_cast<long long>(i) * 7919) % 1000003); }

const Keys& KeysOf(int iCount) {
  static std::map<int, Keys> s_keys;
  Keys& k = s_keys[iCount];
  if (!k.parts.empty()) return k;
  std::string objs = tst::O("ASM-0", "Assembly"), rels;
  for (int i = 0; i < iCount; ++i) {
    const std::string key = PartKey(i);
    k.partStrings.push_back(key);
    k.parts.emplace_back(key);
    objs += tst::O(key, "Part");
    // Parts 1 .. N/10 sit in the assembly; every second part (the odd ones) is removed below.
    if (i >= 1 && i <= Relations(iCount)) {
      const std::string rel = "BOM-" + std::to_string(i);
      k.relations.emplace_back(rel);
      rels += tst::R(rel, "BOM", "ASM-0", key);
    }
  }
  k.response = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + tst::Resp(objs + rels);
  return k;
}

double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void Check(HRESULT hr, const char* iWhat) {
  if (FAILED(hr)) {
    CATError* pError = CATError::CATGetLastError(hr);
    std::fprintf(stderr, "node_bench: %s failed (0x%08x) %s\n", iWhat, static_cast<unsigned>(hr),
                 pError ? pError->GetNLSMessage().ConvertToChar() : "");
    std::exit(1);
  }
}

QKTIPdmNodeCont_var g_spGraph;

CATIDOMDocument_var Parse(const Keys& k) {
  CATUnicodeString usText(k.response.c_str());
  CATIDOMDocument_var spDoc;
  Check(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0), "parsing the response");
  return spDoc;
}

struct Phases {
  double create = 0, lookup = 0, relations = 0, remove = 0;
};

double Operations(int iCount) {
  // Nodes made and looked up, both ends of each relation, parts removed.
  const double nodes = iCount + 1.0 + Relations(iCount);
  return 2.0 * nodes + 2.0 * Relations(iCount) + Removals(iCount);
}
double Total(const Phases& p) { return p.create + p.lookup + p.relations + p.remove; }

// One whole cycle on the emptied graph; parsing the response and emptying the graph are not
// timed.
Phases Cycle(int iCount) {
  const Keys& k = KeysOf(iCount);
  Phases t;
  CATIDOMDocument_var spDoc = Parse(k);

  double start = ThreadSeconds();
  Check(g_spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr), "merging the response");
  t.create = ThreadSeconds() - start;

  std::vector<QKTIPdmNode_var> rels(k.relations.size());
  start = ThreadSeconds();
  for (const CATUnicodeString& key : k.parts) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    Check(g_spGraph->GetPdmNodeByKey(key, &spNode, &bFound), "a lookup");
    if (!bFound) Check(E_FAIL, "a lookup");
  }
  {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    Check(g_spGraph->GetPdmNodeByKey("ASM-0", &spNode, &bFound), "a lookup");
    if (!bFound) Check(E_FAIL, "a lookup");
  }
  for (size_t i = 0; i < k.relations.size(); ++i) {
    unsigned char bFound = 0;
    Check(g_spGraph->GetPdmNodeByKey(k.relations[i], &rels[i], &bFound), "a lookup");
    if (!bFound) Check(E_FAIL, "a lookup");
  }
  t.lookup = ThreadSeconds() - start;

  start = ThreadSeconds();
  for (const QKTIPdmNode_var& spNode : rels) {
    QKTIPdmRelNode_var spRel(spNode);
    QKTIPdmObjNode_var spLeft, spRight;
    Check(spRel->GetLeftObject(&spLeft), "reading a relation's left object");
    Check(spRel->GetRightObject(&spRight), "reading a relation's right object");
    if (!spLeft || !spRight) Check(E_FAIL, "reading a relation's objects");
  }
  t.relations = ThreadSeconds() - start;
  rels.clear();

  start = ThreadSeconds();
  for (int i = 1; i < iCount; i += 2)
    Check(g_spGraph->RemoveNodeFromPdmGraph(k.parts[i], FALSE, FALSE, FALSE, nullptr), "removing a node");
  t.remove = ThreadSeconds() - start;

  Check(g_spGraph->Cleanup(), "emptying the graph");
  return t;
}

typedef std::unordered_map<std::string, QKTIPdmNode_var> Map;

double MapLookups(const Map& iMap, const Keys& k) {
  const double start = ThreadSeconds();
  for (const std::string& key : k.partStrings) {
    auto it = iMap.find(key);
    if (it == iMap.end()) Check(E_FAIL, "a map lookup");
    QKTIPdmNode_var spNode = it->second;
    benchmark::DoNotOptimize(spNode);
  }
  return ThreadSeconds() - start;
}

double GraphLookups(const Keys& k) {
  const double start = ThreadSeconds();
  for (const CATUnicodeString& key : k.parts) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    Check(g_spGraph->GetPdmNodeByKey(key, &spNode, &bFound), "a lookup");
    if (!bFound) Check(E_FAIL, "a lookup");
    benchmark::DoNotOptimize(spNode);
  }
  return ThreadSeconds() - start;
}

// The graph filled with one size, and a map of the same keys to the same nodes.
void Fill(int iCount, Map* pMap) {
  const Keys& k = KeysOf(iCount);
  CATIDOMDocument_var spDoc = Parse(k);
  Check(g_spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr), "merging the response");
  pMap->clear();
  for (size_t i = 0; i < k.parts.size(); ++i) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    Check(g_spGraph->GetPdmNodeByKey(k.parts[i], &spNode, &bFound), "a lookup");
    pMap->emplace(k.partStrings[i], spNode);
  }
}

// ---- Google Benchmark runs ----

void BM_NodeCycle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) state.SetIterationTime(Total(Cycle(n)));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Operations(n)));
}

void BM_GraphLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Map map;
  Fill(n, &map);
  for (auto _ : state) state.SetIterationTime(GraphLookups(KeysOf(n)));
  state.SetItemsProcessed(state.iterations() * n);
  map.clear();
  Check(g_spGraph->Cleanup(), "emptying the graph");
}

void BM_MapLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Map map;
  Fill(n, &map);
  for (auto _ : state) state.SetIterationTime(MapLookups(map, KeysOf(n)));
  state.SetItemsProcessed(state.iterations() * n);
  map.clear();
  Check(g_spGraph->Cleanup(), "emptying the graph");
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_NodeCycle)->Apply(Sizes)->Iterations(2);
BENCHMARK(BM_MapLookup)->Apply(Sizes);
BENCHMARK(BM_GraphLookup)->Apply(Sizes);

// ---- Targets ----
// Measured apart from the runs above in alternating rounds (sizes alternate for the flat target,
// graph and map alternate for the lookups): on a shared machine the load changes from one moment
// to the next, and alternating lets both meet it. Each round of the sizes runs the smaller ones
// several times (their runs are short) and the largest once, and gives the ratio of the largest
// size's time per operation to the fastest of the smallest in that round; the flat target takes
// the median of the rounds. The fastest run of each size is printed.

int RunsPerRound(int iCount) { return iCount >= 100000 ? 1 : (iCount >= 10000 ? 3 : 12); }

BenchAlternations PrintPerOperation() {
  const size_t nbSizes = sizeof(kSizes) / sizeof(kSizes[0]);
  std::vector<Phases> best(nbSizes);
  std::vector<double> bestTotal(nbSizes, 1e30);
  for (Phases& p : best) p.create = p.lookup = p.relations = p.remove = 1e30;
  BenchAlternations flat;
  for (int round = 0; round < 5; ++round) {
    std::vector<double> roundTotal(nbSizes, 1e30);
    for (size_t s = 0; s < nbSizes; ++s) {
      for (int run = 0; run < RunsPerRound(kSizes[s]); ++run) {
        const Phases t = Cycle(kSizes[s]);
        best[s].create = std::min(best[s].create, t.create);
        best[s].lookup = std::min(best[s].lookup, t.lookup);
        best[s].relations = std::min(best[s].relations, t.relations);
        best[s].remove = std::min(best[s].remove, t.remove);
        bestTotal[s] = std::min(bestTotal[s], Total(t));
        roundTotal[s] = std::min(roundTotal[s], Total(t));
      }
    }
    flat.Add(roundTotal.front() / Operations(kSizes[0]), roundTotal.back() / Operations(kSizes[nbSizes - 1]));
  }
  std::printf("%8s %12s %12s %12s %12s %12s\n", "objects", "create ns", "lookup ns", "ends ns", "remove ns",
              "per op ns");
  for (size_t s = 0; s < nbSizes; ++s) {
    const int n = kSizes[s];
    const double nodes = n + 1.0 + Relations(n);
    std::printf("%8d %12.1f %12.1f %12.1f %12.1f %12.1f\n", n, best[s].create / nodes * 1e9,
                best[s].lookup / nodes * 1e9, best[s].relations / (2.0 * Relations(n)) * 1e9,
                best[s].remove / Removals(n) * 1e9, bestTotal[s] / Operations(n) * 1e9);
  }
  return flat;
}

double PrintLookupVsMap() {
  const int n = kSizes[sizeof(kSizes) / sizeof(kSizes[0]) - 1];
  Map map;
  Fill(n, &map);
  double bestGraph = 1e30, bestMap = 1e30;
  for (int round = 0; round < 10; ++round) {
    bestGraph = std::min(bestGraph, GraphLookups(KeysOf(n)));
    bestMap = std::min(bestMap, MapLookups(map, KeysOf(n)));
  }
  map.clear();
  Check(g_spGraph->Cleanup(), "emptying the graph");
  std::printf("lookups at %d objects: graph %.1f ns, map %.1f ns\n", n, bestGraph / n * 1e9, bestMap / n * 1e9);
  return bestGraph / bestMap;
}

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/node_bench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string xmap = std::string(folder) + "/xmap", schema = std::string(folder) + "/schema.xml";
  mkdir(xmap.c_str(), 0700);
  std::ofstream(schema) << tst::GraphSchema();
  CATSetEnvValue("QKT_XMAP", xmap.c_str());
  CATSetEnvValue("QKT_SCHEMA_FILE", schema.c_str());
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  CATApplicationFrame::CreateFrame();
  {
    CATBaseUnknown* pGraph = nullptr;
    if (FAILED(CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)))) {
      std::printf("the PDM graph could not be made\n");
      return 1;
    }
    g_spGraph = pGraph;
    pGraph->Release();
    TSTGlobalOnFrame::s_spPdmNodeCont = g_spGraph;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const BenchAlternations flat = PrintPerOperation();
    const double lookup = PrintLookupVsMap();
    Target("node_ops_flat", flat, kFlatGoal);
    Target("node_lookup_vs_map", lookup, kLookupGoal);
    QKTGlobVarsUtil::ResetProcessState();
    g_spGraph = NULL_var;
  }
  CATApplicationFrame::DeleteFrame();
  std::remove(schema.c_str());
  rmdir(xmap.c_str());
  rmdir(folder);
  return 0;
}
