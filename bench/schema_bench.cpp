// Loading a large schema file against a bare libxml2 parse of the same file, indented and
// compact, and the facade lookups that node merges call in their loops.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "CATError.h"
#include "CATGetEnv.h"
#include "QKTGlobVarsUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "QKTTestSupport.h"

namespace {

constexpr int kClasses = 500;
constexpr int kAttributes = 3000;
constexpr int kForms = 300;
constexpr int kDataSources = 100;

// A synthetic schema: 500 object classes, 3,000 attribute definitions, 300 schema-level forms
// (the login form among them) whose fields name those attributes, 100 data sources.
std::string CompactSchema(const std::string& iExMap) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QKTSchemata><QKTSchema system=\"Aras\" "
                  "customization=\"Bench\" displayName=\"NLS_Bench\">";
  s += "<xmap value=\"" + iExMap + "\"/><soapTargetUrl value=\"http://127.0.0.1:1/ws\"/>"
       "<externalFileClientCallPathEnvVar value=\"QKT_FILE_CLIENT\"/><keyAttribute name=\"id\"/>"
       "<classAttribute name=\"type\"/><relationAttribute name=\"relType\"/>"
       "<relationshipAttribute name=\"rel\"/><leftRelationshipAttribute name=\"l\"/>"
       "<rightRelationshipAttribute name=\"r\"/><leftRelationClassAttribute name=\"lt\"/>"
       "<rightRelationClassAttribute name=\"rt\"/><qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>";
  for (int i = 0; i < kDataSources; ++i) {
    s += "<dataSource name=\"DS" + std::to_string(i) + "\" type=\"ValueList\">";
    for (int v = 0; v < 5; ++v) s += "<value name=\"V" + std::to_string(v) + "\"/>";
    s += "</dataSource>";
  }
  for (int i = 0; i < kClasses; ++i) {
    s += "<object name=\"Class" + std::to_string(i) + "\" displayName=\"NLS_Class" + std::to_string(i) +
         "\" icon=\"I_Class\"><action name=\"Query\"/><contextAction name=\"Properties\"/></object>";
  }
  for (int i = 0; i < kAttributes; ++i) {
    s += "<attribute name=\"attr" + std::to_string(i) + "\" displayName=\"NLS_attr\" dataSource=\"DS" +
         std::to_string(i % kDataSources) + "\"/>";
  }
  for (int i = 0; i < kForms; ++i) {
    s += std::string("<form name=\"") + (i == 0 ? "Login" : "Form" + std::to_string(i)) + "\">";
    for (int f = 0; f < 10; ++f) s += "<formAttribute name=\"attr" + std::to_string((i * 10 + f) % kAttributes)
        + "\"/>";
    s += "</form>";
  }
  s += "</QKTSchema></QKTSchemata>\n";
  return s;
}

// The same document with every element on a line of its own, indented by two spaces a level
// (the compact form holds no text, so every "<" starts a tag).
std::string Indented(const std::string& iCompact) {
  std::string out;
  out.reserve(iCompact.size() * 2);
  int depth = 0;
  size_t i = iCompact.find("<QKTSchemata>");
  out.append(iCompact, 0, i);
  while (i < iCompact.size()) {
    size_t end = iCompact.find('>', i);
    if (end == std::string::npos) break;
    const bool closing = iCompact[i + 1] == '/';
    const bool empty = iCompact[end - 1] == '/';
    if (closing) --depth;
    if (!out.empty() && out.back() != '\n') out += '\n';
    out.append(2 * depth, ' ');
    out.append(iCompact, i, end + 1 - i);
    if (!closing && !empty) ++depth;
    i = iCompact.find('<', end);
  }
  out += '\n';
  return out;
}

// The temporary folder with both schema files and their exchange map, for the whole run. It is
// a static, destroyed while the program exits, after the add-in's process state (made later, on
// first use) is gone: it must not reset that state then. The runs reset it themselves.
struct BenchFiles {
  TempFolder folder;
  std::filesystem::path dir;
  std::string indented, compact;
  BenchFiles() {
    if (!folder.Ok()) {
      std::perror("mkdtemp");
      std::abort();
    }
    dir = folder.Path();
    const std::filesystem::path exMap = dir / "xmap";
    std::filesystem::create_directory(exMap);
    const std::string text = CompactSchema(exMap.string());
    compact = (dir / "schema-compact.xml").string();
    indented = (dir / "schema-indented.xml").string();
    std::ofstream(compact) << text;
    std::ofstream(indented) << Indented(text);
    CATSetEnvValue("QKT_SCHEMA_FILE", indented.c_str());
  }
  const std::string& Path(bool iIndented) const { return iIndented ? indented : compact; }
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

// The parse the host's DOM builder makes, with nothing of the DOM or the schema around it.
void BareParse(const std::string& iPath) {
  xmlDoc* doc = xmlReadFile(iPath.c_str(), nullptr, XML_PARSE_NONET);
  if (!doc) {
    std::fprintf(stderr, "libxml2 cannot parse %s\n", iPath.c_str());
    std::abort();
  }
  xmlFreeDoc(doc);
}

// Reads the file into the schema manager, which must be empty.
void LoadSchema(const std::string& iPath) {
  HRESULT hr = GlobalSchemaManager.InitFromFile(iPath.c_str());
  if (FAILED(hr)) {
    CATError* pError = CATError::CATGetLastError(hr);
    std::fprintf(stderr, "schema load failed: %s\n", pError ? pError->GetNLSMessage().ConvertToChar() : "?");
    std::abort();
  }
}

void LoadOnce() {
  Files();
  QKTSchema* pSchema = NULL;
  if (FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema))) {
    CATError* pError = CATError::CATGetLastError(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema));
    std::fprintf(stderr, "schema load failed: %s\n", pError ? pError->GetNLSMessage().ConvertToChar() : "?");
    std::abort();
  }
}

void BM_BareParse(benchmark::State& state) {
  const std::string& path = Files().Path(state.range(0) != 0);
  for (auto _ : state) BareParse(path);
}
BENCHMARK(BM_BareParse)->Arg(1)->Arg(0)->ArgName("indented")->Unit(benchmark::kMillisecond);

void BM_LoadSchemaFile(benchmark::State& state) {
  const std::string& path = Files().Path(state.range(0) != 0);
  for (auto _ : state) {
    GlobalSchemaManager.Empty();
    HRESULT hr = GlobalSchemaManager.InitFromFile(path.c_str());
    benchmark::DoNotOptimize(hr);
    CATReleaseErrorPool();
  }
  QKTGlobVarsUtil::ResetProcessState();
}
BENCHMARK(BM_LoadSchemaFile)->Arg(1)->Arg(0)->ArgName("indented")->Unit(benchmark::kMillisecond);

void BM_ClassByName(benchmark::State& state) {
  LoadOnce();
  int i = 0;
  for (auto _ : state) {
    QKTSchemaObject* pObject = NULL;
    CATUnicodeString usName = "Class";
    usName += CATUnicodeString(std::to_string(i++ % kClasses));
    benchmark::DoNotOptimize(QKTSchemaUtil::GetSchemaObjectPtr(usName, &pObject));
  }
}
BENCHMARK(BM_ClassByName);

void BM_KeyAndClassAttr(benchmark::State& state) {
  LoadOnce();
  for (auto _ : state) {
    CATUnicodeString usKey, usClass;
    benchmark::DoNotOptimize(QKTSchemaUtil::GetKeyAttr(&usKey));
    benchmark::DoNotOptimize(QKTSchemaUtil::GetClassAttr(&usClass));
  }
}
BENCHMARK(BM_KeyAndClassAttr);

void BM_AttributeByName(benchmark::State& state) {
  LoadOnce();
  int i = 0;
  for (auto _ : state) {
    QKTSchemaAttribute* pAttribute = NULL;
    CATUnicodeString usName = "attr";
    usName += CATUnicodeString(std::to_string(i++ % kAttributes));
    benchmark::DoNotOptimize(QKTSchemaUtil::GetAttributePtr(usName, &pAttribute));
  }
}
BENCHMARK(BM_AttributeByName);

// The target: schema load at most 3x the bare parse of the same file. Both are timed in turn,
// many times, and the fastest run of each counts, so that other work on the machine weighs on
// neither.
// The processor time of this thread, so that the time the thread waits for others is not counted.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Seconds(void (*iRun)(const std::string&), const std::string& iPath) {
  const double start = ThreadSeconds();
  iRun(iPath);
  return ThreadSeconds() - start;
}

void PrintLoadTarget(const char* iForm, bool iIndented) {
  const std::string& path = Files().Path(iIndented);
  double parse = 1e9, load = 1e9;
  for (int i = 0; i < 60; ++i) {
    parse = std::min(parse, Seconds(BareParse, path));
    GlobalSchemaManager.Empty();  // the schema objects of the last run go before the clock starts
    CATReleaseErrorPool();
    load = std::min(load, Seconds(LoadSchema, path));
  }
  QKTGlobVarsUtil::ResetProcessState();
  const double ratio = load / parse;
  std::printf("schema load %s: %.2f ms, bare libxml2 parse %.2f ms\n", iForm, load * 1e3, parse * 1e3);
  std::printf("target schema_load%s: %.2f (goal <= 3) %s\n", iIndented ? "" : "_compact", ratio,
              ratio <= 3.0 ? "ok" : "MISS");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintLoadTarget("indented", true);
  PrintLoadTarget("compact", false);
  std::fflush(stdout);
  return 0;
}
