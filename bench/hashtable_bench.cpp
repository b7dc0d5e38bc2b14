// Keyed tables: insert, find and remove of 10^5 keys through QKTHashTableUtil, against
// std::unordered_map with the same keys and values in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableUtil.h"

namespace {

const int kKeys = 100000;

const std::vector<CATUnicodeString>& Keys() {
  static const std::vector<CATUnicodeString> keys = [] {
    std::vector<CATUnicodeString> k;
    k.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) k.emplace_back("PDM-KEY-" + std::to_string(i * 7919 % 1000003));
    return k;
  }();
  return keys;
}

struct QktTable {
  CATHashTabQKTHashTableStringAttribute table{&QKTHashTableStringAttribute::Hash,
                                              &QKTHashTableStringAttribute::Compare, 100};
  ~QktTable() { QKTHashTableUtil::RemoveAll(&table, 1); }
  void Fill() {
    for (const CATUnicodeString& k : Keys()) QKTHashTableUtil::Insert(new QKTHashTableStringAttribute(k, k), &table, 1, 1);
  }
};

typedef std::unordered_map<CATUnicodeString, CATUnicodeString> StdTable;

void FillStd(StdTable* t) {
  for (const CATUnicodeString& k : Keys()) t->emplace(k, k);
}

void BM_QktInsert(benchmark::State& state) {
  for (auto _ : state) {
    QktTable t;
    t.Fill();
    benchmark::DoNotOptimize(t.table.Size());
    state.PauseTiming();
    QKTHashTableUtil::RemoveAll(&t.table, 1);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_QktInsert)->Unit(benchmark::kMillisecond);

void BM_StdInsert(benchmark::State& state) {
  for (auto _ : state) {
    StdTable t;
    FillStd(&t);
    benchmark::DoNotOptimize(t.size());
    state.PauseTiming();
    t.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StdInsert)->Unit(benchmark::kMillisecond);

void BM_QktFind(benchmark::State& state) {
  QktTable t;
  t.Fill();
  for (auto _ : state) {
    for (const CATUnicodeString& k : Keys()) {
      QKTHashTableAttribute* p = nullptr;
      QKTHashTableUtil::Find(k, &t.table, &p, 1);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_QktFind)->Unit(benchmark::kMillisecond);

void BM_StdFind(benchmark::State& state) {
  StdTable t;
  FillStd(&t);
  for (auto _ : state) {
    for (const CATUnicodeString& k : Keys()) {
      auto it = t.find(k);
      benchmark::DoNotOptimize(it);
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StdFind)->Unit(benchmark::kMillisecond);

void BM_QktRemove(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QktTable t;
    t.Fill();
    state.ResumeTiming();
    for (const CATUnicodeString& k : Keys()) QKTHashTableUtil::Remove(k, &t.table, 1, 0);
    benchmark::DoNotOptimize(t.table.Size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_QktRemove)->Unit(benchmark::kMillisecond);

void BM_StdRemove(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    StdTable t;
    FillStd(&t);
    state.ResumeTiming();
    for (const CATUnicodeString& k : Keys()) t.erase(k);
    benchmark::DoNotOptimize(t.size());
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_StdRemove)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
