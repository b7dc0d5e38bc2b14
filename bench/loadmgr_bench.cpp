// The session index at 10^3, 10^4 and 10^5 parts: register the links of N parts, files and
// relations (part number to part and to file, object info to file and to part, instance info to
// relation) while a root is being loaded; look each up by part number, object info and instance
// info through the PDM graph; move a key with N part numbers and a relation key with N instance
// infos to new keys; remove the links of the root. Time per operation at each N.
//
// Ends with the target line: the worst ratio over the operations of the time per operation at
// 10^5 to the time per operation at 10^3 (flat: a hash lookup per step, no walk of a table).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTLoadManager.h"
#include "TSTGlobalOnFrame.h"
#include "TSTLoadManagerDoubles.h"

namespace {

typedef QKTLoadManagerTestAccess A;

const int kSizes[] = {1000, 10000, 100000};
const double kGoal = 1.5;

enum Op { kRegister, kLookup, kReplace, kRemoveRoot, kNbOps };
const char* const kOpNames[] = {"register", "lookup", "replace", "remove_root"};

struct Names {
  std::vector<CATUnicodeString> partNumbers, partKeys, fileKeys, objInfos, relKeys, parents, instNames, instInfos,
      manyPartNumbers;
};

// The texts of N parts (scattered numbers, like PDM keys), and the graph's nodes for them.
const Names& NamesOf(int iCount) {
  static std::map<int, Names> s_names;
  Names& n = s_names[iCount];
  if (!n.partNumbers.empty()) return n;
  for (int i = 0; i < iCount; ++i) {
    const std::string id = std::to_string((static_cast<long long>(i) * 7919) % 1000003);
    const std::string parent = "PN-" + std::to_string((static_cast<long long>(i / 10) * 7919) % 1000003);
    n.partNumbers.emplace_back("PN-" + id);
    n.partKeys.emplace_back("PART-" + id);
    n.fileKeys.emplace_back("FILE-" + id);
    n.objInfos.emplace_back("doc-" + id + "/CATPart");
    n.relKeys.emplace_back("REL-" + id);
    n.parents.emplace_back(parent);
    n.instNames.emplace_back("inst." + id);
    n.instInfos.emplace_back(parent + "/inst." + id);
    n.manyPartNumbers.emplace_back("MPN-" + id);
  }
  return n;
}

// The graph holds the nodes of the largest size; the names of a smaller size are the first ones
// of the larger, so every size looks its nodes up in the same graph.
void FillGraph(const Names& n) {
  TSTLmGraph::s_Nodes.clear();
  TSTLmGraph::s_Nodes.reserve(n.partKeys.size() * 3);
  for (size_t i = 0; i < n.partKeys.size(); ++i) {
    TSTLmGraph::s_Nodes[n.partKeys[i].StdString()] = TSTLmObjNode::Create(n.partKeys[i].StdString());
    TSTLmGraph::s_Nodes[n.fileKeys[i].StdString()] = TSTLmObjNode::Create(n.fileKeys[i].StdString());
    TSTLmGraph::s_Nodes[n.relKeys[i].StdString()] = TSTLmRelNode::Create(n.relKeys[i].StdString());
  }
}

double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <class F>
double TimeOf(F&& iWork) {
  const double start = ThreadSeconds();
  iWork();
  return ThreadSeconds() - start;
}

void Check(HRESULT hr) {
  if (FAILED(hr)) {
    std::fprintf(stderr, "loadmgr_bench: an operation of the session index failed\n");
    std::exit(1);
  }
}

// The links of every part, file and relation, recorded under the root being loaded.
void Register(QKTLoadManager& lm, const Names& n) {
  Check(QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT"));
  for (size_t i = 0; i < n.partNumbers.size(); ++i) {
    Check(A::Update(lm, A::PartNumberToPart, n.partNumbers[i], n.partKeys[i]));
    Check(A::Update(lm, A::PartNumberToFile, n.partNumbers[i], n.fileKeys[i]));
    Check(A::Update(lm, A::PdmObjNameToFile, n.objInfos[i], n.fileKeys[i]));
    Check(A::Update(lm, A::PdmObjNameToPart, n.objInfos[i], n.partKeys[i]));
    Check(A::UpdateInstance(lm, n.instInfos[i], n.relKeys[i]));
  }
  Check(QKTGlobVarsUtil::SetPartNumberBeingLoaded(""));
}

void Lookup(QKTLoadManager& lm, const Names& n) {
  QKTIPdmNode_var spNode;
  QKTIPdmRelNode_var spRel;
  for (size_t i = 0; i < n.partNumbers.size(); ++i) {
    Check(lm.GetPdmPartForPartNumber(n.partNumbers[i], &spNode));
    Check(lm.GetPdmFileForPdmObjName(n.objInfos[i], &spNode, 0));
    Check(lm.GetPdmRelationForInstance(n.parents[i], n.instNames[i], &spRel));
  }
}

// One key linked from every part number of a second set, one relation key from every instance
// info (outside any load).
void LinkMany(QKTLoadManager& lm, const Names& n) {
  for (size_t i = 0; i < n.manyPartNumbers.size(); ++i) {
    Check(A::Update(lm, A::PartNumberToPart, n.manyPartNumbers[i], "MANY"));
    Check(A::UpdateInstance(lm, n.instInfos[i], "MANYREL"));
  }
}

void Replace(QKTLoadManager& lm) {
  Check(A::RemoveAllLinks(lm, "MANY", "MANY-NEW"));
  Check(A::RemoveAllLinks(lm, "MANYREL", "MANYREL-NEW"));
}

// One round at one size: a fresh index, every operation timed once; seconds per operation.
void Round(int iCount, double oPerOp[kNbOps]) {
  const Names& n = NamesOf(iCount);
  const double count = static_cast<double>(iCount);
  QKTLoadManager lm;
  oPerOp[kRegister] = TimeOf([&] { Register(lm, n); }) / (5 * count);
  oPerOp[kLookup] = TimeOf([&] { Lookup(lm, n); }) / (3 * count);
  oPerOp[kRemoveRoot] = TimeOf([&] { Check(lm.RemoveLinksForRootPartNumber("ROOT")); }) / (5 * count);
  LinkMany(lm, n);
  oPerOp[kReplace] = TimeOf([&] { Replace(lm); }) / (2 * count);
}

// ---- Google Benchmark runs (the whole cycle at each size) ----

void BM_LoadManagerCycle(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double perOp[kNbOps];
    Round(count, perOp);
    benchmark::DoNotOptimize(perOp);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 15);
}

BENCHMARK(BM_LoadManagerCycle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  TSTGlobalOnFrame::Reset();
  CATApplicationFrame::CreateFrame();
  TSTGlobalOnFrame::s_spPdmNodeCont = TSTLmGraph::Create();
  FillGraph(NamesOf(kSizes[2]));

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Alternating rounds over the sizes; the fastest time of each operation at each size is kept
  // (a shared machine's load changes from one moment to the next, and alternating lets every size
  // meet the same load). A small size is run more often per round, as its runs are short and
  // their times scatter more. Freed memory stays with the process between runs (no trimming of
  // the heap), so that no run pays the kernel for pages the run before gave back.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  std::map<int, std::vector<double>> best;
  for (int size : kSizes) best[size] = std::vector<double>(kNbOps, 1e30);
  for (int round = 0; round < 5; ++round) {
    for (int size : kSizes) {
      for (int repeat = 0; repeat < (size == 1000 ? 20 : (size == 10000 ? 4 : 1)); ++repeat) {
        double perOp[kNbOps];
        Round(size, perOp);
        for (int op = 0; op < kNbOps; ++op) best[size][op] = std::min(best[size][op], perOp[op]);
      }
    }
  }
  double worst = 0;
  for (int op = 0; op < kNbOps; ++op) {
    for (int size : kSizes) std::printf("loadmgr %s at %d: %.3f us per operation\n", kOpNames[op], size, best[size][op] * 1e6);
    worst = std::max(worst, best[100000][op] / best[1000][op]);
  }
  std::printf("target loadmgr_ops_flat: %.2f (goal <= %.1f) %s\n", worst, kGoal, worst <= kGoal ? "ok" : "MISS");

  TSTGlobalOnFrame::Reset();
  TSTLmGraph::s_Nodes.clear();
  CATApplicationFrame::DeleteFrame();
  return 0;
}
