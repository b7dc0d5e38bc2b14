// Nodes in a node container at 10^3, 10^4 and 10^5 nodes: create keyed nodes by late-type name
// and file them, look each up by key, link a tenth of them (10^4 at 10^5) as children of one
// parent, remove every second node (linked children included). Beside it, std::unordered_map
// doing the same key lookups in the same run. Ends with the target lines: the time per operation
// at 10^5 over the time per operation at 10^3, and the container's lookups over the map's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTNodeContainer.h"

namespace {

const int kSizes[] = {1000, 10000, 100000};
const double kFlatGoal = 1.5;
const double kLookupGoal = 3.0;

// A container filled the way the PDM graph fills its own: node made, keyed, appended.
class BenchContainer : public QKTNodeContainer {
 public:
  HRESULT Add(const CATBaseUnknown_var& ispNode) { return AppendNode(ispNode); }
};

struct Keys {
  std::vector<CATUnicodeString> texts;
  std::vector<std::string> strings;
};

// Key texts like PDM keys, in a scattered order; the same texts for the container and the map.
const Keys& KeysOf(int iCount) {
  static std::map<int, Keys> s_keys;
  Keys& k = s_keys[iCount];
  if (k.texts.empty()) {
    for (int i = 0; i < iCount; ++i) {
      std::string s = "PDM-KEY-" + std::to_string((static_cast<long long>(i) * 7919) % 1000003);
      k.strings.push_back(s);
      k.texts.emplace_back(s);
    }
  }
  return k;
}

double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Phases {
  double create = 0, lookup = 0, link = 0, remove = 0;
  double Total() const { return create + lookup + link + remove; }
};

int Children(int iCount) { return iCount / 10; }
int Removals(int iCount) { return iCount / 2; }
double Operations(int iCount) { return 2.0 * iCount + Children(iCount) + Removals(iCount); }

void Check(HRESULT hr) {
  if (FAILED(hr)) {
    std::fprintf(stderr, "node_bench: a node operation failed (0x%08x)\n", static_cast<unsigned>(hr));
    std::exit(1);
  }
}

// One whole cycle on a fresh container; the container's end is not timed.
Phases Cycle(int iCount) {
  const Keys& k = KeysOf(iCount);
  Phases t;
  BenchContainer* pCont = new BenchContainer;
  CATBaseUnknown_var spHold(pCont);
  pCont->Release();

  double start = ThreadSeconds();
  for (const CATUnicodeString& key : k.texts) {
    CATBaseUnknown* pNode = nullptr;
    Check(CATInstantiateComponent("QKTNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
    CATBaseUnknown_var spNode(pNode);
    pNode->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    Check(spAttrs->SetKey(key));
    Check(pCont->Add(spNode));
  }
  t.create = ThreadSeconds() - start;

  std::vector<CATBaseUnknown_var> nodes(k.texts.size());
  start = ThreadSeconds();
  for (size_t i = 0; i < k.texts.size(); ++i) {
    unsigned char bFound = 0;
    Check(pCont->GetNodeByKey(k.texts[i], &nodes[i], &bFound));
    if (!bFound) Check(E_FAIL);
  }
  t.lookup = ThreadSeconds() - start;

  // Children are the nodes 1, 2, 3 ...: every second one is removed below.
  start = ThreadSeconds();
  QKTINodeRelations_var spParent(nodes[0]);
  const CATUnicodeString usRelation("Child");
  for (int i = 1; i <= Children(iCount); ++i) Check(spParent->AddRightNode(usRelation, nodes[i], QKT_ADD_AT_END, 1));
  t.link = ThreadSeconds() - start;

  start = ThreadSeconds();
  for (int i = 1; i < iCount; i += 2) Check(pCont->RemoveNodeFromContainer(k.texts[i]));
  t.remove = ThreadSeconds() - start;

  nodes.clear();
  spParent = NULL_var;
  return t;
}

typedef std::unordered_map<std::string, CATBaseUnknown_var> Map;

// The map's lookups: the same keys, each to a node handle.
double MapLookups(const Map& iMap, const Keys& k) {
  const double start = ThreadSeconds();
  for (const std::string& key : k.strings) {
    auto it = iMap.find(key);
    if (it == iMap.end()) Check(E_FAIL);
    CATBaseUnknown_var spNode = it->second;
    benchmark::DoNotOptimize(spNode);
  }
  return ThreadSeconds() - start;
}

double ContainerLookups(BenchContainer* pCont, const Keys& k) {
  const double start = ThreadSeconds();
  for (const CATUnicodeString& key : k.texts) {
    CATBaseUnknown_var spNode;
    unsigned char bFound = 0;
    Check(pCont->GetNodeByKey(key, &spNode, &bFound));
    if (!bFound) Check(E_FAIL);
    benchmark::DoNotOptimize(spNode);
  }
  return ThreadSeconds() - start;
}

// ---- Google Benchmark runs ----

void BM_NodeCycle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const Phases t = Cycle(n);
    state.SetIterationTime(t.Total());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Operations(n)));
}

struct Filled {
  BenchContainer* pCont = nullptr;
  CATBaseUnknown_var spHold;
  Map map;
};

void Fill(int iCount, Filled* f) {
  const Keys& k = KeysOf(iCount);
  f->pCont = new BenchContainer;
  f->spHold = f->pCont;
  f->pCont->Release();
  for (const CATUnicodeString& key : k.texts) {
    CATBaseUnknown* pNode = nullptr;
    Check(CATInstantiateComponent("QKTNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
    CATBaseUnknown_var spNode(pNode);
    pNode->Release();
    Check(QKTINodeAttributes_var(spNode)->SetKey(key));
    Check(f->pCont->Add(spNode));
    f->map.emplace(key.ConvertToChar(), spNode);
  }
}

void BM_ContainerLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Filled f;
  Fill(n, &f);
  for (auto _ : state) state.SetIterationTime(ContainerLookups(f.pCont, KeysOf(n)));
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MapLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Filled f;
  Fill(n, &f);
  for (auto _ : state) state.SetIterationTime(MapLookups(f.map, KeysOf(n)));
  state.SetItemsProcessed(state.iterations() * n);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_NodeCycle)->Apply(Sizes);
BENCHMARK(BM_MapLookup)->Apply(Sizes);
BENCHMARK(BM_ContainerLookup)->Apply(Sizes);

// ---- Targets ----
// Measured apart from the runs above in alternating rounds (sizes alternate for the flat target,
// container and map alternate for the lookups), keeping the fastest round of each: on a shared
// machine the load changes from one moment to the next, and alternating lets both meet it.

int RoundsFor(int iCount) { return iCount >= 100000 ? 15 : (iCount >= 10000 ? 60 : 300); }

double PrintPerOperation() {
  std::vector<Phases> best(sizeof(kSizes) / sizeof(kSizes[0]));
  for (Phases& p : best) p.create = p.lookup = p.link = p.remove = 1e30;
  const int rounds = RoundsFor(kSizes[0]);
  for (int round = 0; round < rounds; ++round) {
    for (size_t s = 0; s < best.size(); ++s) {
      if (round >= RoundsFor(kSizes[s])) continue;
      const Phases t = Cycle(kSizes[s]);
      best[s].create = std::min(best[s].create, t.create);
      best[s].lookup = std::min(best[s].lookup, t.lookup);
      best[s].link = std::min(best[s].link, t.link);
      best[s].remove = std::min(best[s].remove, t.remove);
    }
  }
  std::printf("%8s %12s %12s %12s %12s %12s\n", "nodes", "create ns", "lookup ns", "link ns", "remove ns",
              "per op ns");
  for (size_t s = 0; s < best.size(); ++s) {
    const int n = kSizes[s];
    std::printf("%8d %12.1f %12.1f %12.1f %12.1f %12.1f\n", n, best[s].create / n * 1e9, best[s].lookup / n * 1e9,
                best[s].link / Children(n) * 1e9, best[s].remove / Removals(n) * 1e9,
                best[s].Total() / Operations(n) * 1e9);
  }
  const double small = best.front().Total() / Operations(kSizes[0]);
  const double large = best.back().Total() / Operations(kSizes[best.size() - 1]);
  return large / small;
}

double PrintLookupVsMap() {
  const int n = kSizes[sizeof(kSizes) / sizeof(kSizes[0]) - 1];
  Filled f;
  Fill(n, &f);
  double bestCont = 1e30, bestMap = 1e30;
  for (int round = 0; round < 3 * RoundsFor(n); ++round) {
    bestCont = std::min(bestCont, ContainerLookups(f.pCont, KeysOf(n)));
    bestMap = std::min(bestMap, MapLookups(f.map, KeysOf(n)));
  }
  const double ratio = bestCont / bestMap;
  std::printf("lookups at %d nodes: container %.1f ns, map %.1f ns\n", n, bestCont / n * 1e9, bestMap / n * 1e9);
  // For reading the flat target: how much the map's own lookups slow down from the smallest
  // size to the largest on this machine (memory latency once the nodes leave the caches).
  const int small = kSizes[0];
  Filled fs;
  Fill(small, &fs);
  double bestSmallMap = 1e30;
  for (int round = 0; round < RoundsFor(small); ++round) bestSmallMap = std::min(bestSmallMap, MapLookups(fs.map, KeysOf(small)));
  std::printf("reference: map lookups at %d over %d nodes, per lookup: %.2f\n", n, small,
              (bestMap / n) / (bestSmallMap / small));
  return ratio;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double flat = PrintPerOperation();
  const double lookup = PrintLookupVsMap();
  std::printf("target node_ops_flat: %.2f (goal <= %.1f) %s\n", flat, kFlatGoal, flat <= kFlatGoal ? "ok" : "MISS");
  std::printf("target node_lookup_vs_map: %.2f (goal <= %.1f) %s\n", lookup, kLookupGoal,
              lookup <= kLookupGoal ? "ok" : "MISS");
  return 0;
}
