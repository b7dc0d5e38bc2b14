// The session index at 10^3, 10^4 and 10^5 parts, over real PDM nodes: the PDM graph
// ("QKTPdmNodeCont", reached by its late-type name) holds the part, file and relation nodes of
// the largest size, merged from a response as the add-in makes them. Default allocator settings.
//
// Operations, each timed per operation at each size on a fresh index:
//   - register the links of N parts, files and relations (part number to part and to file,
//     object info to file and to part, instance info to relation) while a root is being loaded;
//   - look each up by part number, object info and instance info through the graph;
//   - move a key with N part numbers and a relation key with N instance infos to new keys;
//   - remove the links of the root;
// and the texts of one key leaving it one by one, in a scattered order:
//   - N instance infos of one relation key removed, and moved to keys of their own;
//   - N part numbers of one key removed, and moved to keys of their own.
//
// The floor: at 10^5 the index and the graph are larger than the processor's caches, and one
// read that depends on the one before costs a wait for memory, which no index avoids. It is
// measured in the same rounds: a chain of dependent reads at random places of an array as large
// as the heap the graph and the index of 10^5 hold.
//
// Ends with the target lines: the worst median over the rounds, over the operations, of the
// time per operation at 10^5 in dependent reads of the floor (loadmgr_ops_in_reads), and the same
// over the texts leaving one key (loadmgr_remove_in_reads). Beside them, without a goal, the worst
// ratio of the time per operation at 10^5 to the time at 10^3 (loadmgr_ops_flat), and the same
// over the texts leaving one key (loadmgr_remove_texts_flat).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATError.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTLoadManager.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTLoadManagerDoubles.h"

namespace {

typedef QKTLoadManagerTestAccess A;

const int kSizes[] = {1000, 10000, 100000};
const double kGoal = 3;

enum Op {
  kRegister,
  kLookup,
  kReplace,
  kRemoveRoot,
  kRemoveInfos,
  kMoveInfos,
  kRemovePartNumbers,
  kMovePartNumbers,
  kNbOps
};
const int kFirstTextOp = kRemoveInfos;
const char* const kOpNames[] = {"register",           "lookup",         "replace",
                                "remove_root",        "remove_instance_infos_of_one_key",
                                "move_instance_infos_to_own_keys",  "remove_part_numbers_of_one_key",
                                "move_part_numbers_to_own_keys"};

struct Names {
  std::vector<CATUnicodeString> partNumbers, partKeys, fileKeys, objInfos, relKeys, parents, instNames, instInfos,
      manyPartNumbers;
  std::vector<int> scattered;  // 0 .. N-1 in a scattered order
};

// The texts of N parts (scattered numbers, like PDM keys).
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
    // 7919 is prime and shares no factor with a power of ten: i * 7919 mod N runs over 0 .. N-1.
    n.scattered.push_back(static_cast<int>((static_cast<long long>(i) * 7919) % iCount));
  }
  return n;
}

void Check(HRESULT hr, const char* iWhat) {
  if (FAILED(hr)) {
    CATError* pError = CATError::CATGetLastError(hr);
    std::fprintf(stderr, "loadmgr_bench: %s failed (0x%08x) %s\n", iWhat, static_cast<unsigned>(hr),
                 pError ? pError->GetNLSMessage().ConvertToChar() : "");
    std::exit(1);
  }
}

// The graph holds the nodes of the largest size: its parts and files, and its relations from
// assemblies (one per ten parts) to the parts. The names of a smaller size are the first ones
// of the larger, so every size looks its nodes up in the same graph.
void FillGraph(const QKTIPdmNodeCont_var& ispGraph, const Names& n) {
  std::string objs, rels;
  for (size_t i = 0; i < n.partKeys.size(); ++i) {
    objs += tst::O(n.partKeys[i].StdString(), "Part");
    objs += tst::O(n.fileKeys[i].StdString(), "Part");
    if (i % 10 == 0) objs += tst::O("ASM-" + std::to_string(i / 10), "Assembly");
    rels += tst::R(n.relKeys[i].StdString(), "BOM", "ASM-" + std::to_string(i / 10), n.partKeys[i].StdString());
  }
  CATUnicodeString usText(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + tst::Resp(objs + rels)).c_str());
  CATIDOMDocument_var spDoc;
  Check(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0), "parsing the response");
  Check(ispGraph->UpdatePdmGraph(spDoc, nullptr, nullptr), "merging the response");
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

// The links of every part, file and relation, recorded under the root being loaded.
void Register(QKTLoadManager& lm, const Names& n) {
  Check(QKTGlobVarsUtil::SetPartNumberBeingLoaded("ROOT"), "starting a load");
  for (size_t i = 0; i < n.partNumbers.size(); ++i) {
    Check(A::Update(lm, A::PartNumberToPart, n.partNumbers[i], n.partKeys[i]), "registering");
    Check(A::Update(lm, A::PartNumberToFile, n.partNumbers[i], n.fileKeys[i]), "registering");
    Check(A::Update(lm, A::PdmObjNameToFile, n.objInfos[i], n.fileKeys[i]), "registering");
    Check(A::Update(lm, A::PdmObjNameToPart, n.objInfos[i], n.partKeys[i]), "registering");
    Check(A::UpdateInstance(lm, n.instInfos[i], n.relKeys[i]), "registering");
  }
  Check(QKTGlobVarsUtil::SetPartNumberBeingLoaded(""), "ending a load");
}

void Lookup(QKTLoadManager& lm, const Names& n) {
  QKTIPdmNode_var spNode;
  QKTIPdmRelNode_var spRel;
  for (size_t i = 0; i < n.partNumbers.size(); ++i) {
    Check(lm.GetPdmPartForPartNumber(n.partNumbers[i], &spNode), "a part lookup");
    Check(lm.GetPdmFileForPdmObjName(n.objInfos[i], &spNode, 0), "a file lookup");
    Check(lm.GetPdmRelationForInstance(n.parents[i], n.instNames[i], &spRel), "a relation lookup");
  }
}

// One key linked from every part number of a second set, one relation key from every instance
// info (outside any load).
void LinkMany(QKTLoadManager& lm, const Names& n) {
  for (size_t i = 0; i < n.manyPartNumbers.size(); ++i) {
    Check(A::Update(lm, A::PartNumberToPart, n.manyPartNumbers[i], "MANY"), "linking");
    Check(A::UpdateInstance(lm, n.instInfos[i], "MANYREL"), "linking");
  }
}

void Replace(QKTLoadManager& lm) {
  Check(A::RemoveAllLinks(lm, "MANY", "MANY-NEW"), "moving a key");
  Check(A::RemoveAllLinks(lm, "MANYREL", "MANYREL-NEW"), "moving a key");
}

// The texts of one key leaving it one by one: each op on a fresh index with the N texts linked
// to one key (not timed), then every text removed or moved to a key of its own.
double TextsLeaving(Op iOp, const Names& n) {
  QKTLoadManager lm;
  const bool bInfos = iOp == kRemoveInfos || iOp == kMoveInfos;
  for (size_t i = 0; i < n.partNumbers.size(); ++i) {
    if (bInfos)
      Check(A::UpdateInstance(lm, n.instInfos[i], "MANYREL"), "linking");
    else
      Check(A::Update(lm, A::PartNumberToPart, n.manyPartNumbers[i], "MANY"), "linking");
  }
  // The texts in the order they leave, copied (not timed) so that the caller reads its own texts
  // one after the other, as a caller that has just built or read a text has it at hand: the index
  // sees the same scattered order, and only the index's own waits for memory are timed, not the
  // benchmark's reads of its name tables at scattered places.
  std::vector<CATUnicodeString> texts, keys;
  texts.reserve(n.scattered.size());
  keys.reserve(n.scattered.size());
  for (int i : n.scattered) {
    texts.push_back(bInfos ? n.instInfos[i] : n.manyPartNumbers[i]);
    keys.push_back(bInfos ? n.relKeys[i] : n.partKeys[i]);
  }
  return TimeOf([&] {
    for (size_t j = 0; j < texts.size(); ++j) {
      switch (iOp) {
        case kRemoveInfos:
          Check(A::RemoveInstance(lm, texts[j]), "removing an instance info");
          break;
        case kMoveInfos:
          Check(A::UpdateInstance(lm, texts[j], keys[j]), "moving an instance info");
          break;
        case kRemovePartNumbers:
          Check(A::Remove(lm, A::PartNumberToPart, texts[j]), "removing a part number");
          break;
        default:
          Check(A::Update(lm, A::PartNumberToPart, texts[j], keys[j]), "moving a part number");
          break;
      }
    }
  });
}

// One round at one size: every operation timed once; seconds per operation.
void Round(int iCount, double oPerOp[kNbOps]) {
  const Names& n = NamesOf(iCount);
  const double count = static_cast<double>(iCount);
  {
    QKTLoadManager lm;
    oPerOp[kRegister] = TimeOf([&] { Register(lm, n); }) / (5 * count);
    oPerOp[kLookup] = TimeOf([&] { Lookup(lm, n); }) / (3 * count);
    oPerOp[kRemoveRoot] = TimeOf([&] { Check(lm.RemoveLinksForRootPartNumber("ROOT"), "removing a root"); }) / (5 * count);
    LinkMany(lm, n);
    oPerOp[kReplace] = TimeOf([&] { Replace(lm); }) / (2 * count);
  }
  for (int op = kFirstTextOp; op < kNbOps; ++op) oPerOp[op] = TextsLeaving(static_cast<Op>(op), n) / count;
}

// ---- The floor: dependent reads at random places of a large array ----

// The bytes the allocator has handed out and not taken back.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// One cycle through every slot of an array of iBytes, in a random order: each slot holds the
// number of the slot that follows it in that order.
std::vector<size_t> RandomCycle(size_t iBytes) {
  const size_t n = std::max<size_t>(2, iBytes / sizeof(size_t));
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937_64(4711));
  std::vector<size_t> next(n);
  for (size_t i = 0; i < n; ++i) next[order[i]] = order[(i + 1) % n];
  return next;
}

// Seconds per read of a chain of iReads reads, each at the place the one before read.
double SecondsPerDependentRead(const std::vector<size_t>& iCycle, size_t iReads) {
  size_t at = 0;
  const double seconds = TimeOf([&] {
    for (size_t i = 0; i < iReads; ++i) at = iCycle[at];
  });
  benchmark::DoNotOptimize(at);
  return seconds / static_cast<double>(iReads);
}

// ---- Google Benchmark runs (the whole cycle at each size) ----

void BM_LoadManagerCycle(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double perOp[kNbOps];
    Round(count, perOp);
    benchmark::DoNotOptimize(perOp);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 19);
}

BENCHMARK(BM_LoadManagerCycle)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/loadmgr_bench.XXXXXX";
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
    QKTIPdmNodeCont_var spGraph(pGraph);
    pGraph->Release();
    TSTGlobalOnFrame::s_spPdmNodeCont = spGraph;
    // The floor's array is as large as the heap of the graph and of an index of 10^5 parts.
    const size_t heapBefore = HeapInUse();
    FillGraph(spGraph, NamesOf(kSizes[2]));
    const size_t heapOfGraph = HeapInUse() - heapBefore;
    size_t heapOfIndex = 0;
    {
      const size_t heapBeforeIndex = HeapInUse();
      QKTLoadManager lm;
      Register(lm, NamesOf(kSizes[2]));
      heapOfIndex = HeapInUse() - heapBeforeIndex;
    }
    const std::vector<size_t> cycle = RandomCycle(heapOfGraph + heapOfIndex);
    const size_t kReads = 2000000;
    std::printf("the floor: dependent reads at random places of %.1f MB (graph %.1f MB, index %.1f MB at %d parts)\n",
                static_cast<double>(cycle.size() * sizeof(size_t)) / 1e6, static_cast<double>(heapOfGraph) / 1e6,
                static_cast<double>(heapOfIndex) / 1e6, kSizes[2]);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Alternating rounds over the sizes; the fastest time of each operation at each size is
    // kept (a shared machine's load changes from one moment to the next, and alternating lets
    // every size meet the same load). A small size is run more often per round, as its runs are
    // short and their times scatter more. Each round times the floor right after the largest
    // size, and gives each operation's time at 10^5 in reads of that round's floor.
    std::map<int, std::vector<double>> best;
    for (int size : kSizes) best[size] = std::vector<double>(kNbOps, 1e30);
    double bestRead = 1e30;
    std::vector<BenchAlternations> inReads(kNbOps);
    for (int round = 0; round < 7; ++round) {
      for (int size : kSizes) {
        for (int repeat = 0; repeat < (size == 1000 ? 20 : (size == 10000 ? 4 : 1)); ++repeat) {
          double perOp[kNbOps];
          Round(size, perOp);
          for (int op = 0; op < kNbOps; ++op) best[size][op] = std::min(best[size][op], perOp[op]);
          if (size != kSizes[2]) continue;
          const double perRead = SecondsPerDependentRead(cycle, kReads);
          bestRead = std::min(bestRead, perRead);
          for (int op = 0; op < kNbOps; ++op) inReads[op].Add(perRead, perOp[op]);
        }
      }
    }
    std::printf("the floor: %.1f ns per dependent read\n", bestRead * 1e9);
    double worstOps = 0, worstTexts = 0;
    std::vector<std::pair<std::string, BenchAlternations>> opsInReads, textsInReads;
    for (int op = 0; op < kNbOps; ++op) {
      for (int size : kSizes)
        std::printf("loadmgr %s at %d: %.3f us per operation\n", kOpNames[op], size, best[size][op] * 1e6);
      double& worst = op < kFirstTextOp ? worstOps : worstTexts;
      worst = std::max(worst, best[100000][op] / best[1000][op]);
      (op < kFirstTextOp ? opsInReads : textsInReads).emplace_back(kOpNames[op], inReads[op]);
    }
    InfoLine("loadmgr_ops_flat", worstOps);
    InfoLine("loadmgr_remove_texts_flat", worstTexts);
    Target("loadmgr_ops_in_reads", opsInReads, kGoal);
    Target("loadmgr_remove_in_reads", textsInReads, kGoal);

    Check(spGraph->Cleanup(), "emptying the graph");
    QKTGlobVarsUtil::ResetProcessState();
  }
  CATApplicationFrame::DeleteFrame();
  std::remove(schema.c_str());
  rmdir(xmap.c_str());
  rmdir(folder);
  return 0;
}
