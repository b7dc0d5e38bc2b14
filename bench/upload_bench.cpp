// The transfer lists of the upload of the PDM update for M dirty documents (M = 10^3, 10^4):
// every document's five values checked and appended, every tenth document a drawing of three
// sheets with its derived CGM and PDF names, one design table per ten documents met by two
// entries (sent once), and the list-file lines the transceiver reads, as the transceiver
// stand-in answering "OK" sees them. Time per document.
//
// Ends with the target line: the time per document at 10^4 over the time per document at 10^3,
// the median of alternating rounds of the sizes (goal <= 1.5).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BenchTarget.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTUpdateUtil.h"
#include "QKTUploadTransferList.h"

namespace {

const int kSizes[] = {1000, 10000};
const double kGoal = 1.5;
const char* const kExMap = "/bench/exmap";

size_t BuildTransfer(int M) {
  QKTUploadTransferList List(kExMap);
  List.Reserve(M + M / 10 * 6 + M / 20);
  QKTUploadDesignTables Tables;
  CATListValCATUnicodeString Aliases;
  Aliases.Append("Sheet.1");
  Aliases.Append("Sheet.2");
  Aliases.Append("Sheet.3");
  for (int i = 0; i < M; ++i) {
    const std::string n = std::to_string(i);
    const bool drawing = i % 10 == 0;
    const CATUnicodeString usName = (drawing ? "D-" + n + ".CATDrawing" : "P-" + n + ".CATPart").c_str();
    const CATUnicodeString usKey = ("K-" + n).c_str();
    List.Append(usKey, ("FO-" + n).c_str(), CATUnicodeString(kExMap) + "/" + usName, "-", "false", usName);
    if (drawing) {
      CATListValCATUnicodeString Cgm, Pdf, HostPdf;
      QKTUpdateUtil::GetDerived2DFileNames(("D-" + n).c_str(), "A", Aliases, &Cgm, &Pdf, &HostPdf);
      for (int c = 1; c <= Cgm.Size(); ++c)
        List.Append(usKey, Cgm[c], CATUnicodeString(kExMap) + "/" + Cgm[c], "-", "false", Cgm[c]);
      for (int p = 1; p <= Pdf.Size(); ++p)
        List.Append(usKey, Pdf[p], CATUnicodeString(kExMap) + "/" + Pdf[p], "-", "false", Pdf[p]);
    }
    const std::string table = std::to_string(i / 20);
    Tables.Add(("T-" + table + ".xls").c_str(), ("DT-" + table).c_str());
  }
  CATListValCATUnicodeString Files, Objects;
  Tables.GetPairs(&Files, &Objects);
  for (int k = 1; k <= Files.Size(); ++k)
    List.Append(("DK-" + std::to_string(k)).c_str(), Files[k], CATUnicodeString(kExMap) + "/" + Files[k], "true",
                "false", Files[k]);
  // The list file's lines, as the communication writes them from the five lists.
  CATUnicodeString usRecords;
  for (int i = 1; i <= List.Size(); ++i)
    usRecords += List.PdmKeys()[i] + "|" + List.FileNames()[i] + "|" + List.ExMapFilePaths()[i] + "|" +
                 List.CreateNewVersions()[i] + "|" + List.NewVersions()[i] + "\n";
  return static_cast<size_t>(usRecords.GetLengthInByte()) + List.FailedFileNames().Size();
}

void BM_UploadTransfer(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(BuildTransfer(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_UploadTransfer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

double SecondsOf(int M) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(BuildTransfer(M));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator keeps what it has taken from the system: both sizes then reuse a warm heap,
  // as the add-in does in a long-running host, and the time per document is that of the work,
  // not of the page faults of a heap given back and taken again between rounds (which only the
  // larger size meets).
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Alternating rounds over the sizes, so that both sizes meet the same load of a shared
  // machine: each round gives the ratio of its fastest times per document, the target takes their
  // median; the fastest time per document at each size is printed.
  std::map<int, double> best;
  for (int size : kSizes) best[size] = 1e30;
  BenchAlternations flat;
  for (int round = 0; round < 7; ++round) {
    std::map<int, double> roundBest;
    for (int size : kSizes) {
      roundBest[size] = 1e30;
      for (int repeat = 0; repeat < (size == 1000 ? 10 : 2); ++repeat)
        roundBest[size] = std::min(roundBest[size], SecondsOf(size) / size);
      best[size] = std::min(best[size], roundBest[size]);
    }
    flat.Add(roundBest[1000], roundBest[10000]);
  }
  for (int size : kSizes)
    std::printf("upload transfer lists at %d documents: %.3f us per document\n", size, best[size] * 1e6);
  Target("upload_task_flat", flat, kGoal);
  return 0;
}
