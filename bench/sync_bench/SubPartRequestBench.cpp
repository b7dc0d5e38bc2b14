// The sub-part request of a flat product, as the finalization of a synchronizing update builds it:
// a stand-in product of 2N instances of ten parts, every instance loaded with a single relation
// of its own and recorded; then N instances removed and N new ones added. One round collects the
// missing and the additional children and writes the request. Time per changed child at each N.
//
// Flat means: the recorded names, the children that keep their relation (by part number) and the
// missing children (by key) are found through indexes, never by a walk of all of them.
#include "SubPartRequestBench.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTAdditionalChildren.h"
#include "QKTDialogObjContainer.h"
#include "QKTDocUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTMissingChildren.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaManager.h"
#include "QKTSyncSubPartsMgr.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTSchema.h"

namespace {

const int kSizes[] = {100, 1000, 10000};
const int kParts = 10;
const double kGoal = 1.5;

using tst::A;
using tst::O;
using tst::V;

bool Failed(const char* iWhat) {
  std::printf("subpart request bench: %s\n", iWhat);
  return false;
}

std::string Schema() {
  return tst::TestSchema(tst::StdSchemaHead(), R"(
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login"/>
    <object name="Part" displayName="Part" icon="part.bmp"/>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="uses"/><leftObject name="Part"/><rightObject name="Part"/>
    </relation>
)");
}

std::string PartNumber(int iPart) { return "PN-" + std::to_string(iPart); }

class Bench {
 public:
  bool SetUp() {
    if (!m_Folder.Ok()) return Failed("no temporary folder");
    m_ExMap = m_Folder.File("xmap");
    if (mkdir(m_ExMap.c_str(), 0700) != 0) return Failed("no exchange map");
    if (!WriteTextFile(m_Folder.File("schema.xml"), Schema())) return Failed("the schema file");
    CATSetEnvValue("QKT_XMAP", m_ExMap.c_str());
    CATSetEnvValue("QKT_SCHEMA_FILE", m_Folder.File("schema.xml").c_str());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    GlobalSchemaManager.Empty();
    g_QKTLoadManager.Init();
    CATBaseUnknown* pGraph = nullptr;
    if (FAILED(CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph))))
      return Failed("the PDM graph could not be made");
    m_spGraph = pGraph;
    pGraph->Release();
    m_spFrameGraph = TSTGlobalOnFrame::s_spPdmNodeCont;
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;

    std::string session = "<response><function name=\"getQktSessionInformation\"><o>" +
                          A("UseBomPartStructure", "true") + A("BomPartStructRelType", "PartStruct") +
                          A("CATProductType", "Assembly") + A("CATPartType", "Model") + "</o></function></response>";
    if (!Merge(session, false)) return false;

    std::string parts;
    for (int p = 0; p < kParts; ++p) {
      const std::string pn = PartNumber(p);
      if (!WriteTextFile(m_ExMap + "/" + pn + ".CATPart",
                         "<Document type=\"CATPart\"><Product partNumber=\"" + pn + "\"/></Document>"))
        return Failed("writing a part");
      parts += O("P-" + pn, "Part", V("CatiaPartNumber", pn));
    }
    if (!Merge("<response><function name=\"expand\">" + parts + "</function></response>", true)) return false;
    for (int p = 0; p < kParts; ++p)
      if (FAILED(g_QKTLoadManager.AddPartPdmItem(Pdm("P-" + PartNumber(p))))) return Failed("a part of the session");
    for (int size : kSizes)
      if (!Build(size)) return false;
    return true;
  }

  void TearDown() {
    m_Roots.clear();
    (void)Delete_Session("bench");  // always succeeds
    if (!!m_spGraph) (void)m_spGraph->Cleanup();  // only the graph of this run goes
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spFrameGraph;
    m_spGraph = NULL_var;
    g_QKTLoadManager.Init();
    QKTPdmSessionUtil::RemoveAllPdmSessionAttributes();
  }

  // One request, step by step: the seconds per changed child of each step (the missing
  // children, the additional children, the writing) in oSteps; false when a step failed.
  bool Request(int iSize, double oSteps[3]) {
    QKTSyncSubPartsMgr Mgr;
    QKTDialogObjContainer Container;
    QKTMissingChildren Missing;
    QKTAdditionalChildren Additional;
    CATUnicodeString usRequest;
    const CATIProduct_var& spRoot = m_Roots[iSize];
    auto t0 = std::chrono::steady_clock::now();
    if (FAILED(Mgr.GetMissingChildrenOfProductForRequest(spRoot, &Missing, &Container))) return false;
    auto t1 = std::chrono::steady_clock::now();
    if (FAILED(Mgr.GetAdditionalChildrenOfProductForRequest(spRoot, &Additional, &Container))) return false;
    auto t2 = std::chrono::steady_clock::now();
    if (FAILED(Mgr.GetSynchronizeSubPartRequestString(spRoot, Container, &usRequest))) return false;
    auto t3 = std::chrono::steady_clock::now();
    if (Missing.Size() != iSize || Additional.Size() != iSize || usRequest.IsNull()) return false;
    const double children = 2.0 * iSize;
    oSteps[0] = std::chrono::duration<double>(t1 - t0).count() / children;
    oSteps[1] = std::chrono::duration<double>(t2 - t1).count() / children;
    oSteps[2] = std::chrono::duration<double>(t3 - t2).count() / children;
    return true;
  }

 private:
  bool Merge(const std::string& iXml, bool ibGraph) {
    CATUnicodeString usXml(iXml.c_str());
    CATIDOMDocument_var spDoc;
    if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) return Failed("a response");
    m_Docs.push_back(spDoc);
    if (ibGraph) return SUCCEEDED(m_spGraph->UpdatePdmGraph(spDoc, NULL, NULL)) || Failed("merging a response");
    CATIDOMElement_var spObject;
    if (FAILED(QKTXmlUtil::GetSingleObjectXmlNode(spDoc, &spObject)) ||
        FAILED(QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject)))
      return Failed("the session information");
    return true;
  }
  QKTIPdmNode_var Pdm(const std::string& iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    (void)m_spGraph->GetPdmNodeByKey(iKey.c_str(), &spNode, &bFound);  // a missing node stays null
    return spNode;
  }

  // The product of 2 * iSize instances, loaded and recorded; then the second half removed and as
  // many new instances added.
  bool Build(int iSize) {
    const std::string root = "ROOT-" + std::to_string(iSize);
    std::string text = "<Document type=\"CATProduct\"><Product partNumber=\"" + root + "\">";
    std::string graph = O("P-" + root, "Part", V("CatiaPartNumber", root) + V("QktIsEditAllowed", "true"));
    for (int i = 0; i < 2 * iSize; ++i) {
      const std::string pn = PartNumber(i % kParts), name = "I" + std::to_string(i);
      text += "<Instance name=\"" + name + "\" partNumber=\"" + pn + "\" file=\"" + pn + ".CATPart\"/>";
      graph += "<r>" + A("Key", root + "-R" + std::to_string(i)) + A("Class", "PartStruct") + A("Left", "P-" + root) +
               A("Right", "P-" + pn) + A("LeftClass", "Part") + A("Class1", "Part") + A("Class2", "Part") +
               tst::Info(V("CatiaInstanceName", name) + V("OrigCatiaInstanceName", name)) + "</r>";
    }
    text += "</Product></Document>";
    const std::string path = m_ExMap + "/" + root + ".CATProduct";
    if (!WriteTextFile(path, text)) return Failed("writing the product");
    if (!Merge("<response><function name=\"expand\">" + graph + "</function></response>", true)) return false;
    CATDocument* pDoc = nullptr;
    CATIProduct_var spRoot;
    if (FAILED(CATDocumentServices::OpenDocument(path.c_str(), pDoc)) || !pDoc ||
        FAILED(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot)))
      return Failed("opening the product");
    if (FAILED(g_QKTLoadManager.AddPartPdmItem(Pdm("P-" + root)))) return Failed("the product's part");
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(spRoot->GetChildren());
    if (!pChildren || pChildren->Size() != 2 * iSize) return Failed("the product's children");
    std::vector<CATIProduct_var> removed;
    for (int i = 1; i <= pChildren->Size(); ++i) {
      CATIProduct_var spChild((*pChildren)[i]);
      const std::string key = root + "-R" + std::to_string(i - 1);
      if (FAILED(g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(Pdm(key)), spChild)))
        return Failed("recording an instance");
      if (i > iSize) removed.push_back(spChild);
    }
    if (FAILED(QKTIPsnNode_var(spRoot)->SaveCurrentChildInstanceInfoStrings())) return Failed("the record");
    std::vector<CATIProduct_var> references;
    for (int p = 0; p < kParts; ++p) references.push_back(CATIProduct_var((*pChildren)[p + 1])->GetReferenceProduct());
    for (const CATIProduct_var& spChild : removed)
      if (FAILED(spRoot->RemoveProduct(spChild))) return Failed("removing an instance");
    for (int i = 0; i < iSize; ++i)
      if (!spRoot->AddProduct(references[static_cast<size_t>(i % kParts)])) return Failed("adding an instance");
    m_Roots[iSize] = spRoot;
    return true;
  }

  TempFolder m_Folder;
  std::string m_ExMap;
  QKTIPdmNodeCont_var m_spGraph, m_spFrameGraph;
  std::vector<CATIDOMDocument_var> m_Docs;
  std::map<int, CATIProduct_var> m_Roots;
};

}  // namespace

bool RunSubPartRequestBench() {
  Bench bench;
  if (!bench.SetUp()) {
    bench.TearDown();
    return false;
  }
  // Alternating rounds over the sizes, so that every size meets the same load of a shared
  // machine: each round gives the ratio of its fastest times per child at the largest and the
  // smallest size, the target takes their median; the fastest round at each size is printed.
  const char* const kSteps[] = {"missing children", "additional children", "writing"};
  std::map<int, double> best;
  std::map<int, std::vector<double>> steps;
  for (int size : kSizes) best[size] = 1e30;
  BenchAlternations flatRounds;
  for (int round = 0; round < 5; ++round) {
    std::map<int, double> roundBest;
    for (int size : kSizes) {
      roundBest[size] = 1e30;
      for (int repeat = 0; repeat < std::max(1, 1000 / size); ++repeat) {
        double step[3];
        if (!bench.Request(size, step)) {
          bench.TearDown();
          return Failed("a request could not be built");
        }
        roundBest[size] = std::min(roundBest[size], step[0] + step[1] + step[2]);
        if (step[0] + step[1] + step[2] < best[size]) {
          best[size] = step[0] + step[1] + step[2];
          steps[size].assign(step, step + 3);
        }
      }
    }
    flatRounds.Add(roundBest[100], roundBest[10000]);
  }
  bench.TearDown();
  for (int size : kSizes)
    std::printf("sub-part request at %d added and %d removed children: %.3f us per child (%s %.3f, %s %.3f, %s %.3f)\n",
                size, size, best[size] * 1e6, kSteps[0], steps[size][0] * 1e6, kSteps[1], steps[size][1] * 1e6,
                kSteps[2], steps[size][2] * 1e6);
  if (flatRounds.Median() > kGoal) {
    // The step whose time per child grows most.
    int worst = 0;
    for (int i = 1; i < 3; ++i)
      if (steps[10000][i] / steps[100][i] > steps[10000][worst] / steps[100][worst]) worst = i;
    std::printf("the step that grows: %s (%.2f)\n", kSteps[worst], steps[10000][worst] / steps[100][worst]);
  }
  Target("subpart_request_flat", flatRounds, kGoal);
  return true;
}
