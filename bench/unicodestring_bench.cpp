// Character positions of CATUnicodeString: reading every character of a 30,000-character text
// outside ASCII against the same on an ASCII text of the same length, and finding every hit of
// a substring in a non-ASCII text of 30,000 and of 300,000 characters (a walk must stay
// linear in the length of the text).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CATUnicodeString.h"

namespace {

const int kChars = 30000;

// Text of iChars characters made of the pieces in turn.
CATUnicodeString MakeText(const std::vector<std::string>& iPieces, int iChars) {
  std::string bytes;
  int chars = 0;
  for (size_t i = 0; chars < iChars; ++i) {
    const std::string& piece = iPieces[i % iPieces.size()];
    const CATUnicodeString p(piece);
    if (chars + p.GetLengthInChar() > iChars) {
      bytes += std::string(static_cast<size_t>(iChars - chars), 'x');
      break;
    }
    bytes += piece;
    chars += p.GetLengthInChar();
  }
  return CATUnicodeString(bytes);
}

// Part names and descriptions as they come from a PDM system: Latin-1 letters, a few CJK
// characters and now and then a character outside the basic plane.
const std::vector<std::string>& NonAsciiPieces() {
  static const std::vector<std::string> pieces = {"Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln ",
                                                  "\xE9\x83\xA8\xE5\x93\x81-", "Stra\xC3\x9F" "e ",
                                                  "\xF0\x9F\x94\xA7 ", "M\xC3\xBCnchen; "};
  return pieces;
}

const CATUnicodeString& NonAsciiText(int iChars) {
  static std::map<int, CATUnicodeString> texts;
  auto it = texts.find(iChars);
  if (it == texts.end()) it = texts.emplace(iChars, MakeText(NonAsciiPieces(), iChars)).first;
  return it->second;
}

const CATUnicodeString& AsciiText() {
  static const CATUnicodeString text = MakeText({"Gruesse aus Koeln ", "Part-", "Strasse ", "Muenchen; "}, kChars);
  return text;
}

void IndexEveryCharacter(benchmark::State& state, const CATUnicodeString& iText) {
  const int n = iText.GetLengthInChar();
  for (auto _ : state) {
    unsigned long sum = 0;
    for (int i = 0; i < n; ++i) sum += iText[i].GetCodePoint();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_IndexAscii(benchmark::State& state) { IndexEveryCharacter(state, AsciiText()); }
BENCHMARK(BM_IndexAscii)->Unit(benchmark::kMicrosecond);

void BM_IndexNonAscii(benchmark::State& state) { IndexEveryCharacter(state, NonAsciiText(kChars)); }
BENCHMARK(BM_IndexNonAscii)->Unit(benchmark::kMicrosecond);

// Every hit of "ß" followed by "e", in order, position after position.
void BM_FindAllNonAscii(benchmark::State& state) {
  const CATUnicodeString& text = NonAsciiText(static_cast<int>(state.range(0)));
  const CATUnicodeString sub("\xC3\x9F" "e");
  for (auto _ : state) {
    int hits = 0;
    for (int p = text.SearchSubString(sub); p >= 0; p = text.SearchSubString(sub, p + 1)) ++hits;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_FindAllNonAscii)->Arg(kChars)->Arg(10 * kChars)->Unit(benchmark::kMicrosecond);

// Keeps the processor time per iteration of every run, for the target lines (less disturbed by
// other work on the machine than the real time).
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  // Without colours, so that the target lines start their lines.
  TargetReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& iRuns) override {
    for (const Run& r : iRuns)
      if (r.run_type == Run::RT_Iteration) m_seconds[r.benchmark_name()] = r.cpu_accumulated_time / r.iterations;
    ConsoleReporter::ReportRuns(iRuns);
  }
  double Seconds(const std::string& iName) const {
    auto it = m_seconds.find(iName);
    return it == m_seconds.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> m_seconds;
};

void PrintTarget(const char* iName, double iRatio, double iGoal) {
  std::printf("target %s: %.2f (goal <= %g) %s\n", iName, iRatio, iGoal, iRatio > 0 && iRatio <= iGoal ? "ok" : "MISS");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double ascii = reporter.Seconds("BM_IndexAscii");
  const double nonAscii = reporter.Seconds("BM_IndexNonAscii");
  const double small = reporter.Seconds("BM_FindAllNonAscii/" + std::to_string(kChars));
  const double large = reporter.Seconds("BM_FindAllNonAscii/" + std::to_string(10 * kChars));
  std::fflush(stdout);
  PrintTarget("unicode_index", ascii > 0 ? nonAscii / ascii : 0, 3);
  PrintTarget("unicode_find_all_linear", small > 0 ? large / small : 0, 12);
  return 0;
}
