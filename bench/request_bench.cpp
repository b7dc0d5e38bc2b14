// Writing the request of a large update of changed CATIA values: one record with two changed
// properties and one placed node per object. The target compares 10^4 objects with 10^3 in the
// same run: the request is appended piece by piece, so ten times the objects must cost about
// ten times the time.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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
  ~BenchSchema() { GlobalSchemaManager.Empty(); }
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

// The best of several runs, in seconds.
double BestTime(const Update& update, int runs) {
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(update.Write());
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Schema();
  const double small = BestTime(UpdateOf(1000), 7);
  const double large = BestTime(UpdateOf(10000), 5);
  const double ratio = large / small;
  std::printf("target request_write_scaling: %.2f (goal <= 12) %s\n", ratio, ratio <= 12.0 ? "ok" : "MISS");
  benchmark::Shutdown();
  return 0;
}
