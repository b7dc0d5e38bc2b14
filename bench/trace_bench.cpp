// Cost of the trace scope that every operation opens: with tracing off (the common case, no
// allocation allowed), at level 3 with the lines going to /dev/null, and at level T feeding
// the call profiler.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <new>

#include "CATGetEnv.h"
#include "QKTDebugUtil.h"
#include "QKTGlobVarsUtil.h"

// Counts every allocation of the process, to show that a closed scope makes none. The
// replacement operators pair malloc with free; GCC takes the inlined pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
unsigned long long g_allocations = 0;
}  // namespace

void* operator new(std::size_t iSize) {
  ++g_allocations;
  if (void* p = std::malloc(iSize ? iSize : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t iSize) { return ::operator new(iSize); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Selects a level for one benchmark and sends the trace to /dev/null.
class TraceSetup {
 public:
  explicit TraceSetup(const char* iLevel) : m_devNull("/dev/null") {
    CATSetEnvValue("QKT_DEBUG", iLevel);
    QKTDebugUtil::ResetForTest();
    m_previous = QKTDebugUtil::SetOutputStream(&m_devNull);
    QKTDebugUtil first("TraceBench::First", 0);
  }
  ~TraceSetup() {
    QKTGlobVarsUtil::ResetProcessState();
    QKTDebugUtil::SetOutputStream(m_previous);
    CATSetEnvValue("QKT_DEBUG", nullptr);
  }

 private:
  std::ofstream m_devNull;
  std::ostream* m_previous = nullptr;
};

void BM_TraceScopeOff(benchmark::State& state) {
  TraceSetup setup(nullptr);
  const unsigned long long before = g_allocations;
  for (auto _ : state) {
    QKTDebugUtil debug("TraceBench::Operation", 0);
    benchmark::DoNotOptimize(&debug);
  }
  state.counters["allocations_per_scope"] =
      benchmark::Counter(static_cast<double>(g_allocations - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TraceScopeOff);

void BM_TraceScopeLevel3(benchmark::State& state) {
  TraceSetup setup("ON3");
  for (auto _ : state) {
    QKTDebugUtil debug("TraceBench::Operation", 0);
    benchmark::DoNotOptimize(&debug);
  }
}
BENCHMARK(BM_TraceScopeLevel3);

// Inside one outer call, as at level T every operation runs inside a command's call.
void BM_TraceScopeLevelT(benchmark::State& state) {
  TraceSetup setup("ONT");
  QKTDebugUtil outer("TraceBench::Command", 0);
  for (auto _ : state) {
    QKTDebugUtil debug("TraceBench::Operation", 0);
    benchmark::DoNotOptimize(&debug);
  }
}
BENCHMARK(BM_TraceScopeLevelT);

// ---- Targets ----
// A closed scope against an empty loop of the same shape, in alternating rounds, keeping the
// fastest round of each (the machine may be shared). Both loops keep their body: the index
// and the scope's address escape, and memory counts as changed after each pass, so the
// scope's tests of the level are made again every time.

double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

const long kPass = 2000000;

double EmptyLoopSeconds() {
  const double start = ThreadSeconds();
  for (long i = 0; i < kPass; ++i) {
    benchmark::DoNotOptimize(i);
    benchmark::ClobberMemory();
  }
  return ThreadSeconds() - start;
}

double ScopeLoopSeconds() {
  const double start = ThreadSeconds();
  for (long i = 0; i < kPass; ++i) {
    benchmark::DoNotOptimize(i);
    QKTDebugUtil debug("TraceBench::Operation", 0);
    benchmark::DoNotOptimize(&debug);
    benchmark::ClobberMemory();
  }
  return ThreadSeconds() - start;
}

void PrintTargets() {
  TraceSetup setup(nullptr);
  double bestEmpty = 1e30, bestScope = 1e30;
  unsigned long long allocations = 0;
  for (int round = 0; round < 30; ++round) {
    bestEmpty = std::min(bestEmpty, EmptyLoopSeconds());
    const unsigned long long before = g_allocations;
    bestScope = std::min(bestScope, ScopeLoopSeconds());
    allocations += g_allocations - before;
  }
  const double diffNs = (bestScope - bestEmpty) * 1e9 / static_cast<double>(kPass);
  std::printf("target trace_scope_off_ns: %.2f (goal <= 2) %s\n", diffNs, diffNs <= 2.0 ? "ok" : "MISS");
  std::printf("target trace_scope_off_allocs: %llu (goal <= 0) %s\n", allocations, allocations == 0 ? "ok" : "MISS");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTargets();
  return 0;
}
