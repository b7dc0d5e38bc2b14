// SynchronizeTrees on a flat product, per child.
//
// The product TOP holds N instances Prt.1 .. Prt.N of one part file (N = 10^2, 10^3, 10^4); its
// rep tree holds the part TOP with N/2 plain structure relations (Prt.1 .. Prt.N/2) and one
// multi-quantity relation that stands for the other N/2 instances, each relation with the rep
// node of the child part below it. Measured, as the best of several runs under "loadStructure"
// with the start node linked (as a structure load runs it):
//   - the whole synchronization of the root (pairing, linking with the PDM values written, the
//     walk into every child, the ignore marks);
//   - its steps on their own: the comparison of the direct children, the linking of the pairs.
// Target: the whole synchronization costs per child at 10^4 at most 1.5 times what it costs at
// 10^2 (the median over alternating rounds of the sizes). When it misses, the step lines show which step grows.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATSession.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPlaceToAdd.h"
#include "QKTSyncUtil.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "SyncTreesBench.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"

// The steps of the synchronization on their own.
class TSTSyncUtilAccess {
 public:
  static HRESULT Compare(const QKTIRepNode_var& iRep, const CATIProduct_var& iProduct, CATListValCATBaseUnknown_var* oRels,
                         CATListValCATBaseUnknown_var* oProducts) {
    CATListValCATBaseUnknown_var SurplusRels, SurplusProducts;
    return QKTSyncUtil::CompareDirectProdStrucChildren(iRep, iProduct, oRels, oProducts, &SurplusRels, &SurplusProducts);
  }
  static HRESULT Link(const CATListValCATBaseUnknown_var& iRels, const CATListValCATBaseUnknown_var& iProducts) {
    return QKTSyncUtil::LinkCorrespondingProdStrucNodes(iRels, iProducts, 0);
  }
};

namespace {

const double kGoal = 1.5;
const int kSizes[] = {100, 1000, 10000};

[[noreturn]] void Fail(const char* iWhat, HRESULT hr = E_FAIL) {
  CATError* pError = CATError::CATGetLastError(hr);
  std::fprintf(stderr, "sync_bench: %s failed%s%s\n", iWhat, pError ? ": " : "",
               pError ? pError->GetNLSMessage().ConvertToChar() : "");
  std::exit(1);
}

std::string Schema() {
  return tst::TestSchema(tst::StdSchemaHead(), R"(
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login"/>
    <pdmTree name="PartFiles">
      <pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="Model|Assembly">
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Model|Assembly" fileType="Main"/>
        </pdmTreeObj>
      </pdmTreeRel>
    </pdmTree>
    <object name="Part" displayName="Part" icon="part.bmp">
      <getFilteredModelsForPart><pdmTreeRef name="PartFiles"/></getFilteredModelsForPart>
    </object>
    <object name="Model" displayName="Model" icon="model.bmp"/>
    <object name="Assembly" displayName="Assembly" icon="asm.bmp"/>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="uses"/>
    </relation>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="described by"/>
    </relation>
)");
}

void Session() {
  static CATIDOMDocument_var s_spDoc;  // the session keeps the element of this document
  const std::vector<std::pair<const char*, const char*>> attrs = {
      {"UseBomPartStructure", "true"},
      {"BomPartStructRelType", "PartStruct"},
      {"CATProductType", "Assembly"},
      {"CATPartType", "Model"},
      {"MultiQuantityRelationAllowed", "true"}};
  const ::testing::AssertionResult set = TSTSetPdmSessionAttributes(attrs, &s_spDoc);
  if (!set) Fail(set.message());
}

std::string Info(const std::string& iEntries) { return tst::V("QktIsEditAllowed", "true") + iEntries; }

// One flat product with its graph and rep tree, ready to be synchronized.
struct Flat {
  int size = 0;
  QKTIPdmNodeCont_var graph;
  std::vector<CATBaseUnknown_var> reps;
  QKTIRepNode_var root;
  CATIProduct_var product;

  QKTIRepNode_var Rep(const std::string& iKey, const QKTIRepNode_var& iParent) {
    CATBaseUnknown* pRep = nullptr;
    if (FAILED(CATInstantiateComponent("QKTRepNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRep))) || !pRep)
      Fail("a rep node");
    CATBaseUnknown_var spRep(pRep);
    pRep->Release();
    reps.push_back(spRep);
    (void)QKTINodeAttributes_var(spRep)->SetKey((iKey + "-Rep-" + std::to_string(reps.size())).c_str());
    QKTIRepNode_var spIRepNode(spRep);
    QKTIPdmNode_var spPdm;
    unsigned char bFound = 0;
    if (FAILED(graph->GetPdmNodeByKey(iKey.c_str(), &spPdm, &bFound)) || !bFound) Fail("a PDM node by key");
    (void)QKTINodeRelations_var(spPdm)->AddRightNode("PdmToRep", spRep, QKT_ADD_AT_END, 1);
    if (!!QKTIPdmRelNode_var(spPdm)) {
      CATUnicodeString usClass;
      (void)spPdm->GetClassName(&usClass);
      const QKTNodeRelationInfo Info(usClass, "LEFT_TO_RIGHT");
      (void)spIRepNode->SetSinglePdmRelationToBeDisplayed(Info);
      (void)spIRepNode->SetPdmRelationToLeftNode(Info);
    }
    if (!!iParent) (void)QKTINodeRelations_var(iParent)->AddRightNode("RepToRep", spRep, QKT_ADD_AT_END, 1);
    return spIRepNode;
  }

  // Keys, part numbers and file names carry the size, so that the products of all sizes live
  // side by side in one session and one graph.
  void Build(int iSize, const std::string& iExMap, const QKTIPdmNodeCont_var& iGraph) {
    size = iSize;
    graph = iGraph;
    const std::string n = std::to_string(iSize);
    const std::string top = "Top" + n, prt = "Prt" + n, T = "T" + n, P = "P" + n, FT = "FT" + n, FP = "FP" + n;
    const int plain = iSize / 2;
    std::string body = tst::O(T, "Part", Info(tst::V("CatiaPartNumber", "TOP" + n))) +
                       tst::O(P, "Part", Info(tst::V("CatiaPartNumber", "PRT" + n))) +
                       tst::O(FT, "Assembly", Info(tst::V("CatiaFileName", top + ".CATProduct") +
                                                   tst::V("CatiaPartNumber", "TOP" + n) +
                                                   tst::V("QktPdmFileObjInfo", top + "/Assembly"))) +
                       tst::O(FP, "Model", Info(tst::V("CatiaFileName", prt + ".CATPart") + tst::V("CatiaPartNumber", "PRT" + n) +
                                                tst::V("QktPdmFileObjInfo", prt + "/Model"))) +
                       tst::R(T + "-" + FT, "PartDoc", T, FT) + tst::R(P + "-" + FP, "PartDoc", P, FP);
    for (int i = 1; i <= plain; ++i)
      body += tst::R("R" + n + "_" + std::to_string(i), "PartStruct", T, P,
                     tst::V("CatiaInstanceName", "Prt." + std::to_string(i)));
    std::string names, indices;
    for (int i = plain + 1; i <= iSize; ++i) {
      names += "{Prt." + std::to_string(i) + "}";
      indices += "{" + std::to_string(i - plain) + "}";
    }
    body += tst::R("RM" + n, "PartStruct", T, P, tst::V("CatiaInstanceNames", names) + tst::V("CatiaMatrixIndices", indices));
    if (!WriteTextFile(iExMap + "/" + prt + ".CATPart",
                       "<Document type=\"CATPart\"><Product partNumber=\"PRT" + n + "\"/></Document>"))
      Fail("the part file");
    CATUnicodeString usXml(tst::Resp(body).c_str());
    CATIDOMDocument_var spDoc;
    if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) Fail("the response");
    const HRESULT hr = graph->UpdatePdmGraph(spDoc, NULL, NULL);
    if (FAILED(hr)) Fail("the merge", hr);

    root = Rep(T, QKTIRepNode_var());
    Rep(FT, Rep(T + "-" + FT, root));
    for (int i = 1; i <= plain; ++i) Rep(FP, Rep(P + "-" + FP, Rep(P, Rep("R" + n + "_" + std::to_string(i), root))));
    Rep(FP, Rep(P + "-" + FP, Rep(P, Rep("RM" + n, root))));

    std::string text = "<Document type=\"CATProduct\"><Product partNumber=\"TOP" + n + "\">";
    for (int i = 1; i <= iSize; ++i)
      text += "<Instance name=\"Prt." + std::to_string(i) + "\" partNumber=\"PRT" + n + "\" file=\"" + prt + ".CATPart\"/>";
    text += "</Product></Document>";
    const std::string path = iExMap + "/" + top + ".CATProduct";
    if (!WriteTextFile(path, text)) Fail("the product file");
    CATDocument* pDoc = nullptr;
    if (FAILED(CATDocumentServices::OpenDocument(path.c_str(), pDoc)) || !pDoc)
      Fail("opening the product");
    CATIDocRoots_var spRoots(pDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
    product = pRoots && pRoots->Size() ? CATIProduct_var((*pRoots)[1]) : CATIProduct_var();
    if (!product) Fail("the root product");
  }

  void Clear() {
    product = NULL_var;
    root = NULL_var;
    for (auto& spRep : reps) {
      QKTINodeRelations_var spRelations(spRep);
      if (!!spRelations) (void)spRelations->RemoveAllRels(NULL);  // a rep node may have no links
    }
    reps.clear();
    graph = NULL_var;
  }
};

double Seconds(std::chrono::steady_clock::time_point iStart) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - iStart).count();
}

struct Times {
  double sync = 1e30, compare = 1e30, link = 1e30;
};

void Measure(Flat& ioFlat, Times* ioBest) {
  const double n = ioFlat.size;
  {
    (void)QKTGlobVarsUtil::PushSynchronizeContext("loadStructure");  // always succeeds
    QKTIRepNode_var spRep = ioFlat.root;
    CATIProduct_var spProduct = ioFlat.product;
    unsigned char bReset = 0;
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = QKTSyncUtil::SynchronizeTrees(&spRep, &spProduct, &bReset, 1, 1, 0, "");
    const double seconds = Seconds(start);
    CATUnicodeString usPopped;
    (void)QKTGlobVarsUtil::PopSynchronizeContext(&usPopped);  // the context pushed above
    if (FAILED(hr)) Fail("SynchronizeTrees", hr);
    ioBest->sync = std::min(ioBest->sync, seconds / n);
  }
  CATListValCATBaseUnknown_var Rels, Products;
  auto start = std::chrono::steady_clock::now();
  HRESULT hr = TSTSyncUtilAccess::Compare(ioFlat.root, ioFlat.product, &Rels, &Products);
  ioBest->compare = std::min(ioBest->compare, Seconds(start) / n);
  if (FAILED(hr) || Products.Size() != ioFlat.size) Fail("the comparison", hr);
  start = std::chrono::steady_clock::now();
  hr = TSTSyncUtilAccess::Link(Rels, Products);
  ioBest->link = std::min(ioBest->link, Seconds(start) / n);
  if (FAILED(hr)) Fail("the linking", hr);
  CATError::CATCleanLastError();
  CATReleaseErrorPool();
}

}  // namespace

int RunSyncTreesBench() {
  TempFolder folder;
  if (!folder.Ok()) Fail("the temporary folder");
  const std::string exMap = folder.Path() + "/xmap";
  if (mkdir(exMap.c_str(), 0700) != 0) Fail("the exchange map");
  const std::string schema = folder.File("schema.xml");
  if (!WriteTextFile(schema, Schema())) Fail("the schema file");
  ScopedEnv xmap("QKT_XMAP", exMap.c_str());
  ScopedEnv schemaFile("QKT_SCHEMA_FILE", schema.c_str());
  ScopedEnv debug("QKT_DEBUG", nullptr);

  QKTGlobVarsUtil::ResetProcessState();
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  CATApplicationFrame::CreateFrame();
  Session();
  CATBaseUnknown* pGraph = nullptr;
  if (FAILED(CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph))))
    Fail("the PDM graph");
  QKTIPdmNodeCont_var spGraph(pGraph);
  pGraph->Release();
  TSTGlobalOnFrame::s_spPdmNodeCont = spGraph;
  std::map<int, Flat> flats;
  for (int size : kSizes) flats[size].Build(size, exMap, spGraph);

  // Alternating rounds over the sizes, the smaller ones run more often, so that every size meets
  // the same load of a shared machine: each round gives the ratio of its fastest times per child
  // at 10^4 and 10^2, the target takes their median; the fastest time of all is printed.
  std::map<int, Times> best;
  BenchAlternations flatRounds;
  for (int round = 0; round < 5; ++round) {
    std::map<int, Times> roundBest;
    for (int size : kSizes)
      for (int run = 0; run < (size <= 100 ? 10 : size <= 1000 ? 3 : 1); ++run) Measure(flats[size], &roundBest[size]);
    flatRounds.Add(roundBest[100].sync, roundBest[10000].sync);
    for (int size : kSizes) {
      best[size].sync = std::min(best[size].sync, roundBest[size].sync);
      best[size].compare = std::min(best[size].compare, roundBest[size].compare);
      best[size].link = std::min(best[size].link, roundBest[size].link);
    }
  }

  for (auto& flat : flats) flat.second.Clear();
  (void)spGraph->Cleanup();  // the graph of the run
  spGraph = NULL_var;
  TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
  (void)Delete_Session("bench");  // always succeeds
  CATApplicationFrame::DeleteFrame();
  QKTGlobVarsUtil::ResetProcessState();

  for (int size : kSizes)
    std::printf("sync_trees_flat at %d children: %.2f us per child (comparison %.2f us, linking %.2f us)\n", size,
                best[size].sync * 1e6, best[size].compare * 1e6, best[size].link * 1e6);
  const double ratio = flatRounds.Median();
  const double compareRatio = best[10000].compare / best[100].compare;
  const double linkRatio = best[10000].link / best[100].link;
  // The step that grows: the comparison of the children, or the linking with the PDM values
  // written (session index, product extensions, the writers of the reference properties).
  if (ratio > kGoal)
    std::printf("growing per child at 10^4 over 10^2: comparison %.2f, linking (with the PDM values written) %.2f\n",
                compareRatio, linkRatio);
  Target("sync_trees_flat", flatRounds, kGoal);
  return 0;
}
