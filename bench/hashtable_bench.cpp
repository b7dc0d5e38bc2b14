// Keyed tables: insert and find through QKTHashTableUtil at 10^3, 10^5 and 10^6 keys, against
// std::unordered_map<std::string, std::string> with the same key texts and values in the same
// run. Ends with one target line per size and operation: the table's time over the map's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableUtil.h"

namespace {

const int kSizes[] = {1000, 100000, 1000000};
const double kGoal = 1.5;

struct Keys {
  std::vector<CATUnicodeString> texts;
  std::vector<std::string> strings;
};

// Key texts like the add-in's PDM keys, in a scattered order; the same texts for both tables.
const Keys& KeysOf(int iCount) {
  static std::map<int, Keys> s_keys;
  Keys& k = s_keys[iCount];
  if (k.texts.empty()) {
    k.texts.reserve(iCount);
    k.strings.reserve(iCount);
    for (int i = 0; i < iCount; ++i) {
      std::string s = "PDM-KEY-" + std::to_string((static_cast<long long>(i) * 7919) % 1000003);
      k.strings.push_back(s);
      k.texts.emplace_back(s);
    }
  }
  return k;
}

typedef CATHashTabQKTHashTableStringAttribute QktTable;
typedef std::unordered_map<std::string, std::string> StdTable;

std::unique_ptr<QktTable> NewQktTable() {
  return std::unique_ptr<QktTable>(
      new QktTable(&QKTHashTableStringAttribute::Hash, &QKTHashTableStringAttribute::Compare, 100));
}

void FillQkt(QktTable* t, const Keys& k) {
  for (const CATUnicodeString& key : k.texts) {
    const HRESULT hr = QKTHashTableUtil::Insert(std::make_unique<QKTHashTableStringAttribute>(key, key), t, 1, 1);
    benchmark::DoNotOptimize(hr);
  }
}

void FillStd(StdTable* t, const Keys& k) {
  for (const std::string& key : k.strings) {
    auto r = t->emplace(key, key);
    benchmark::DoNotOptimize(r);
  }
}

void EmptyQkt(QktTable* t) {
  const HRESULT hr = QKTHashTableUtil::RemoveAll(t, 1);
  benchmark::DoNotOptimize(hr);
}

// Insert: a new table filled with every key; the emptying is not timed.
void BM_QktInsert(benchmark::State& state) {
  const Keys& k = KeysOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<QktTable> t = NewQktTable();
    FillQkt(t.get(), k);
    benchmark::ClobberMemory();
    state.PauseTiming();
    EmptyQkt(t.get());
    t.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdInsert(benchmark::State& state) {
  const Keys& k = KeysOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto t = std::make_unique<StdTable>();
    FillStd(t.get(), k);
    benchmark::ClobberMemory();
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Find: every key of a filled table once per iteration.
void BM_QktFind(benchmark::State& state) {
  const Keys& k = KeysOf(static_cast<int>(state.range(0)));
  std::unique_ptr<QktTable> t = NewQktTable();
  FillQkt(t.get(), k);
  for (auto _ : state) {
    for (const CATUnicodeString& key : k.texts) {
      QKTHashTableAttribute* p = nullptr;
      const HRESULT hr = QKTHashTableUtil::Find(key, t.get(), &p, 1);
      benchmark::DoNotOptimize(hr);
      benchmark::DoNotOptimize(p);
    }
  }
  EmptyQkt(t.get());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdFind(benchmark::State& state) {
  const Keys& k = KeysOf(static_cast<int>(state.range(0)));
  StdTable t;
  FillStd(&t, k);
  for (auto _ : state) {
    for (const std::string& key : k.strings) {
      auto it = t.find(key);
      benchmark::DoNotOptimize(it);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_StdInsert)->Apply(Sizes);
BENCHMARK(BM_QktInsert)->Apply(Sizes);
BENCHMARK(BM_StdFind)->Apply(Sizes);
BENCHMARK(BM_QktFind)->Apply(Sizes);

// ---- Targets ----
// The ratios are measured apart from the runs above, in alternating rounds of the table and the
// map (a round: every key once), keeping the fastest round of each: on a shared machine the
// load changes from one moment to the next, and alternating lets both meet the same load.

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

int RoundsFor(int iCount) { return iCount >= 1000000 ? 5 : (iCount >= 100000 ? 15 : 400); }

double InsertRatio(int iCount) {
  const Keys& k = KeysOf(iCount);
  double bestQkt = 1e30, bestStd = 1e30;
  for (int round = 0; round < RoundsFor(iCount); ++round) {
    std::unique_ptr<QktTable> q = NewQktTable();
    bestQkt = std::min(bestQkt, TimeOf([&] { FillQkt(q.get(), k); }));
    EmptyQkt(q.get());
    q.reset();
    auto t = std::make_unique<StdTable>();
    bestStd = std::min(bestStd, TimeOf([&] { FillStd(t.get(), k); }));
    t.reset();
  }
  return bestQkt / bestStd;
}

double FindRatio(int iCount) {
  const Keys& k = KeysOf(iCount);
  std::unique_ptr<QktTable> q = NewQktTable();
  FillQkt(q.get(), k);
  StdTable t;
  FillStd(&t, k);
  double bestQkt = 1e30, bestStd = 1e30;
  for (int round = 0; round < RoundsFor(iCount); ++round) {
    bestQkt = std::min(bestQkt, TimeOf([&] {
      for (const CATUnicodeString& key : k.texts) {
        QKTHashTableAttribute* p = nullptr;
        const HRESULT hr = QKTHashTableUtil::Find(key, q.get(), &p, 1);
        benchmark::DoNotOptimize(hr);
        benchmark::DoNotOptimize(p);
      }
    }));
    bestStd = std::min(bestStd, TimeOf([&] {
      for (const std::string& key : k.strings) {
        auto it = t.find(key);
        benchmark::DoNotOptimize(it);
      }
    }));
  }
  EmptyQkt(q.get());
  return bestQkt / bestStd;
}

void PrintTarget(const char* iOp, int iCount, double iRatio) {
  std::printf("target hashtable_%s_%d: %.2f (goal <= %.1f) %s\n", iOp, iCount, iRatio, kGoal,
              iRatio <= kGoal ? "ok" : "MISS");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int n : kSizes) PrintTarget("insert", n, InsertRatio(n));
  for (int n : kSizes) PrintTarget("find", n, FindRatio(n));
  return 0;
}
