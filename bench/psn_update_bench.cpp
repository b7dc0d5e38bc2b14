// The update collection and the change detection over a synthetic assembly of N instances
// (N = 10^3 and 10^4): stand-in documents of N/2 parts, each instantiated twice below one root
// product; 10% of the part documents changed, half of those with a CATIA-file PDM node. One round
// walks the structure, tests every instance's document for changes, merges the changed instances
// into one entry per reference, splits the entries into writable, read-only and isolated lists
// and collects the changed CATIA properties of each entry's product. Time per instance at each N.
//
// Ends with the target line: the time per instance at 10^4 over the time per instance at 10^3,
// the median of alternating rounds of the sizes (flat: the entries are found through an index by
// reference, never by a walk of the entries).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "BenchTarget.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "QKTDocUtil.h"
#include "QKTIPsnNode.h"
#include "QKTPdmSessionUtil.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTPsnNodeForUpdateInfo.h"
#include "QKTPsnTreeUtil.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTPsnUpdateDoubles.h"

namespace {

const int kSizes[] = {1000, 10000};
const double kGoal = 1.5;

void Fail(const char* iWhat) {
  std::fprintf(stderr, "psn_update_bench: %s\n", iWhat);
  std::exit(1);
}

// The session's PDM classes of the CATIA document types, so that entries get their PDM file
// object infos as in a real session.
void StoreSessionClasses(CATIDOMDocument_var& oKeep) {
  CATUnicodeString usXml(
      "<response><function name=\"getQktSessionInformation\"><o>"
      "<a name=\"CATPartType\">PartDoc</a><a name=\"CATProductType\">ProductDoc</a>"
      "<a name=\"UseBomPartStructure\">false</a></o></function></response>");
  if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &oKeep, 0))) Fail("session information");
  CATIDOMElement_var spObject;
  if (FAILED(QKTXmlUtil::GetSingleObjectXmlNode(oKeep, &spObject)) ||
      FAILED(QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject)))
    Fail("session information");
}

// The assembly of iCount instances in its own folder, opened; its root product.
struct Assembly {
  TempFolder folder;
  CATIProduct_var root;
};

void Build(int iCount, Assembly& oAssembly) {
  if (!oAssembly.folder.Ok()) Fail("making a temporary folder");
  const int parts = iCount / 2;
  std::string asmText = "<Document type=\"CATProduct\"><Product partNumber=\"ROOT-" + std::to_string(iCount) + "\">";
  for (int p = 0; p < parts; ++p) {
    const std::string pn = "P" + std::to_string(iCount) + "-" + std::to_string(p);
    if (!WriteTextFile(oAssembly.folder.File(pn + ".CATPart"),
                       "<Document type=\"CATPart\"><Product partNumber=\"" + pn + "\"/></Document>"))
      Fail("writing a part");
    for (int k = 1; k <= 2; ++k)
      asmText += "<Instance name=\"" + pn + "." + std::to_string(k) + "\" partNumber=\"" + pn + "\" file=\"" + pn +
                 ".CATPart\"/>";
    // Every tenth part changed; every other changed part known to the PDM.
    if (p % 10 == 0) {
      TSTPsnPart& part = TSTPsnWorld::Part(pn);
      part.m_bDirty = true;
      if (p % 20 == 0) part.m_spFile = TSTPsnFileNode::Create("File of " + pn, {{"QktIsEditAllowed", "true"}});
    }
  }
  asmText += "</Product></Document>";
  const std::string asmPath = oAssembly.folder.File("Root.CATProduct");
  if (!WriteTextFile(asmPath, asmText)) Fail("writing the assembly");
  TSTPsnWorld::Part("ROOT-" + std::to_string(iCount)).m_Type = "CATProduct";
  CATDocument* pDoc = nullptr;
  if (FAILED(CATDocumentServices::OpenDocument(asmPath.c_str(), pDoc)) || !pDoc) Fail("opening the assembly");
  if (FAILED(QKTDocUtil::GetDocumentRootProduct(*pDoc, &oAssembly.root))) Fail("the root product");
}

// One collection and split; the number of entries found.
int Collect(const CATIProduct_var& iRoot) {
  QKTPsnNodeForUpdateInfo info;
  if (FAILED(info.GetUpdateInformationAboutPsnRefNode(iRoot, 0))) Fail("the collection");
  CATListValQKTPsnNodeForUpdate writable, readOnly, isolated;
  CATListValCATBaseUnknown_var visMode;
  CATListValCATUnicodeString writableNames, isolatedNames;
  if (FAILED(info.GetPsnNodeUpdateInformation(&writable, &readOnly, &isolated, &visMode, &writableNames, NULL,
                                              &isolatedNames)))
    Fail("the split");
  // The change detection of CATIA properties that the update runs on each entry before it
  // uploads the entry's file.
  for (const CATListValQKTPsnNodeForUpdate* list : {&writable, &readOnly, &isolated}) {
    for (int i = 1; i <= list->Size(); ++i) {
      CATIProduct_var spIProduct;
      if (FAILED((*list)[i].GetPsnNode(&spIProduct))) Fail("an entry without product");
      CATListValQKTChangedCatiaPropertiesInfo changed;
      unsigned char bPdmToCatia = 0;
      if (FAILED(QKTPsnTreeUtil::CollectChangedCatiaProperties(spIProduct, &changed, &bPdmToCatia)))
        Fail("the change detection");
    }
  }
  return writable.Size() + readOnly.Size() + isolated.Size();
}

std::map<int, Assembly>& Assemblies() {
  static std::map<int, Assembly> s_assemblies;
  return s_assemblies;
}

void BM_UpdateCollection(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const CATIProduct_var& root = Assemblies()[count].root;
  for (auto _ : state) benchmark::DoNotOptimize(Collect(root));
  state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_UpdateCollection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

double SecondsOf(const CATIProduct_var& iRoot) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(Collect(iRoot));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The walk alone, as the product extensions give it (every node after its descendants), for
// comparison: what the host's structure costs per instance before the collection does anything.
double WalkSecondsOf(const CATIProduct_var& iRoot) {
  const auto start = std::chrono::steady_clock::now();
  QKTIPsnNode_var spIPsnNode(iRoot);
  CATListValCATBaseUnknown_var all;
  if (!spIPsnNode || FAILED(spIPsnNode->GetAllChildren(&all, 1, 1, QKT_BOM_TYPE_ALL, 0, 0))) Fail("the walk");
  benchmark::DoNotOptimize(all.Size());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  CATIDOMDocument_var spSessionInfo;
  StoreSessionClasses(spSessionInfo);
  for (int size : kSizes) {
    Build(size, Assemblies()[size]);
    // One entry per changed part: every tenth of the size / 2 parts.
    if (Collect(Assemblies()[size].root) != size / 2 / 10) Fail("unexpected number of entries");
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // Alternating rounds over the sizes, so that both sizes meet the same load of a shared
  // machine: each round gives the ratio of its fastest times per instance, the target takes their
  // median; the fastest time per instance at each size is printed.
  std::map<int, double> best, walk;
  for (int size : kSizes) best[size] = walk[size] = 1e30;
  BenchAlternations flat;
  for (int round = 0; round < 9; ++round) {
    std::map<int, double> roundBest;
    for (int size : kSizes) {
      roundBest[size] = 1e30;
      for (int repeat = 0; repeat < (size == 1000 ? 10 : 2); ++repeat) {
        roundBest[size] = std::min(roundBest[size], SecondsOf(Assemblies()[size].root) / size);
        walk[size] = std::min(walk[size], WalkSecondsOf(Assemblies()[size].root) / size);
      }
      best[size] = std::min(best[size], roundBest[size]);
    }
    flat.Add(roundBest[1000], roundBest[10000]);
  }
  for (int size : kSizes)
    std::printf("psn update collection and change detection at %d: %.3f us per instance (the walk alone: %.3f us)\n", size,
                best[size] * 1e6, walk[size] * 1e6);
  Target("psn_update_flat", flat, kGoal);

  Assemblies().clear();
  (void)Delete_Session("bench");  // always succeeds
  TSTPsnWorld::Reset();
  return 0;
}
