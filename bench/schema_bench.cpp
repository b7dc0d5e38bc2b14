// Loading a large schema file, and the facade lookups that node merges call in their loops.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "CATError.h"
#include "CATGetEnv.h"
#include "QKTGlobVarsUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"

namespace {

constexpr int kClasses = 500;
constexpr int kAttributes = 3000;
constexpr int kForms = 300;
constexpr int kDataSources = 100;

// A synthetic schema: 500 object classes, 3,000 attribute definitions, 300 schema-level forms
// (the login form among them) whose fields name those attributes, 100 data sources.
std::string SyntheticSchema(const std::string& iExMap) {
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
    for (int f = 0; f < 10; ++f) s += "<formAttribute name=\"attr" + std::to_string((i * 10 + f) % kAttributes) + "\"/>";
    s += "</form>";
  }
  s += "</QKTSchema></QKTSchemata>\n";
  return s;
}

// The temporary folder with the schema file and its exchange map, for the whole run.
struct BenchFiles {
  std::string dir, exMap, schema;
  BenchFiles() {
    char tmpl[] = "/tmp/qkt-schema-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    exMap = dir + "/xmap";
    mkdir(exMap.c_str(), 0700);
    schema = dir + "/schema.xml";
    std::ofstream(schema) << SyntheticSchema(exMap);
    CATSetEnvValue("QKT_SCHEMA_FILE", schema.c_str());
  }
  ~BenchFiles() {
    GlobalSchemaManager.Empty();
    std::system(("rm -rf '" + dir + "'").c_str());
  }
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

void LoadOnce() {
  Files();
  QKTSchema* pSchema = NULL;
  if (FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema))) {
    CATError* pError = CATError::CATGetLastError(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema));
    fprintf(stderr, "schema load failed: %s\n", pError ? pError->GetNLSMessage().ConvertToChar() : "?");
    abort();
  }
}

void BM_LoadSchemaFile(benchmark::State& state) {
  BenchFiles& files = Files();
  for (auto _ : state) {
    GlobalSchemaManager.Empty();
    HRESULT hr = GlobalSchemaManager.InitFromFile(files.schema.c_str());
    benchmark::DoNotOptimize(hr);
    CATReleaseErrorPool();
  }
  GlobalSchemaManager.Empty();
}
BENCHMARK(BM_LoadSchemaFile)->Unit(benchmark::kMillisecond);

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

}  // namespace

BENCHMARK_MAIN();
