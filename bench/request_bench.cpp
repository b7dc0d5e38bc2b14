// Writing the request of a large update of changed CATIA values: one record with two changed
// properties and one placed node per object. The target compares 10^4 objects with 10^3 in the
// same run: the request is appended piece by piece, so ten times the objects must cost about
// ten times the time. The time is the writing thread's CPU time (its page faults included),
// and the ratio the median of rounds that each pair the two sizes, so that a busy machine,
// which preempts a long run more often than a short one, does not tilt it.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CATGetEnv.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATMathTransformation.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDialogObjContainer.h"
#include "QKTGlobVarsUtil.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaUtil.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTRequestNodeDoubles.h"
#include "TSTSchema.h"

namespace {

struct BenchSchema {
  TempFolder dir;
  BenchSchema() {
    if (!dir.Ok()) {
      std::fprintf(stderr, "no temporary folder\n");
      std::abort();
    }
    const std::string exMap = dir.File("xmap");
    mkdir(exMap.c_str(), 0700);
    const std::string schema = dir.File("schema.xml");
    tst::SchemaHead head = tst::StdRelClassSchemaHead();
    head.customization = head.displayName = "Bench";
    std::ofstream(schema) << tst::TestSchema(head, "<form name=\"Login\"/>");
    CATSetEnvValue("QKT_SCHEMA_FILE", schema.c_str());
    CATSetEnvValue("QKT_XMAP", exMap.c_str());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Bench");
    QKTSchema* pSchema = NULL;
    if (FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema))) {
      std::fprintf(stderr, "schema load failed\n");
      std::abort();
    }
  }
  ~BenchSchema() { QKTGlobVarsUtil::ResetProcessState(); }
};

// The inputs of an update of N objects.
struct Update {
  CATListValQKTChangedCatiaPropertiesInfo records;
  QKTDialogObjContainer params;
  explicit Update(int n) {
    CATListValCATBaseUnknown_var nodes;
    CATListValCATMathTransformation trafos;
    for (int i = 0; i < n; ++i) {
      const std::string key = std::to_string(100000 + i);
      QKTINodeAttributes_var spNode = TSTMakeObjNode("<o><a name=\"Key\">K" + key + "</a><a name=\"Class\">Part &amp; Co</a></o>");
      QKTChangedCatiaPropertiesInfo info;
      info.SetPdmProdStrucNode(QKTIPdmNode_var(spNode));
      info.AppendChangedCatiaProperty("CatiaNomenclature", ("Bolt <M8> " + key).c_str());
      info.AppendChangedCatiaProperty("CatiaRevision", "B");
      records.Append(info);
      nodes.Append(spNode);
      const double coef[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, i * 0.5, 1.0 / 3, -2};
      trafos.Append(CATMathTransformation(coef));
    }
    params.SetQktNodeList(nodes);
    params.SetTrafoList(trafos);
  }
  size_t Write() const {
    CATUnicodeString text;
    if (FAILED(QKTXmlUtil::CreateUpdateRequestXml("updateCatiaValues", records, params, &text))) std::abort();
    return text.StdString().size();
  }
};

BenchSchema& Schema() {
  static BenchSchema schema;
  return schema;
}

const Update& UpdateOf(int n) {
  static std::unique_ptr<Update> small, large;
  std::unique_ptr<Update>& slot = n <= 1000 ? small : large;
  if (!slot) slot = std::make_unique<Update>(n);
  return *slot;
}

void BM_WriteUpdateRequest(benchmark::State& state) {
  Schema();
  const Update& update = UpdateOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(update.Write());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WriteUpdateRequest)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// CPU seconds of this thread.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU time of one write, in seconds.
double WriteTime(const Update& update) {
  const double start = ThreadSeconds();
  benchmark::DoNotOptimize(update.Write());
  return ThreadSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Schema();
  // Each round pairs one large write with the best of three small ones written just before, so
  // that both meet the same state of the machine; the median of the rounds' ratios counts.
  std::vector<double> ratios;
  for (int round = 0; round < 15; ++round) {
    double small = 1e30;
    for (int k = 0; k < 3; ++k) small = std::min(small, WriteTime(UpdateOf(1000)));
    ratios.push_back(WriteTime(UpdateOf(10000)) / small);
  }
  std::sort(ratios.begin(), ratios.end());
  const double ratio = ratios[ratios.size() / 2];
  std::printf("target request_write_scaling: %.2f (goal <= 12) %s\n", ratio, ratio <= 12.0 ? "ok" : "MISS");
  benchmark::Shutdown();
  return 0;
}
