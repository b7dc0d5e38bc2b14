// One synchronization transaction of a product group with many auxiliary children, per child.
//
// The group is a product TOP with N instances Prt.1 .. Prt.N of one part (N = 10^2, 10^3, 10^4),
// in a session without the BOM part structure, so every instance is an auxiliary child of the
// group; the products carry the model library's product extensions. Measured, each as the best
// of several runs, per child:
//   - BuildStructure of a fresh state;
//   - NeedsPdmUpdate over all records, with their action texts;
//   - the "synchronizePart" request (ToXml);
//   - reading an N-item answer into a built state (UpdateStructureFromXml on the parsed answer:
//     every item matched to its record by instance name, its file entry and its new structure
//     relation found in the PDM graph);
//   - apart: the merge of that answer into the PDM graph (as the caller does before reading),
//     and the bare parse of its bytes with libxml2 (xmlReadMemory, then xmlFreeDoc).
// Targets: the four steps together cost per child at 10^4 at most 1.5 times what they cost at
// 10^2 (the median over alternating rounds of the sizes); reading the answer into the state
// costs at most 3 times the bare parse of its bytes, at every size.
#include <libxml/parser.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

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
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSynchronizePartState.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"

namespace {

const double kFlatGoal = 1.5;
const double kReadGoal = 3.0;
const int kSizes[] = {100, 1000, 10000};

[[noreturn]] void Fail(const char* iWhat, HRESULT hr = E_FAIL) {
  CATError* pError = CATError::CATGetLastError(hr);
  std::fprintf(stderr, "sync_state_bench: %s failed%s%s\n", iWhat, pError ? ": " : "",
               pError ? pError->GetNLSMessage().ConvertToChar() : "");
  std::exit(1);
}

std::string Schema() {
  return tst::TestSchema(tst::StdSchemaHead(), R"(
    <form name="Login"/>
    <object name="Model" displayName="Model" icon="model.bmp"/>
    <object name="Assembly" displayName="Assembly" icon="asm.bmp"/>
    <relation name="DocStruct" displayName="DS" icon="ds.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="uses"/>
    </relation>
)");
}

void Session() {
  static CATIDOMDocument_var s_spDoc;  // the session keeps the element of this document
  const std::vector<std::pair<const char*, const char*>> attrs = {
      {"UseBomPartStructure", "false"},
      {"CATProductType", "Assembly"},
      {"CATPartType", "Model"},
      {"CatiaDocStructRelType", "DocStruct"}};
  const ::testing::AssertionResult set = TSTSetPdmSessionAttributes(attrs, &s_spDoc);
  if (!set) Fail(set.message());
}

std::string Entry(const std::string& iTag, const std::string& iStatus, const std::string& iClass,
                  const std::string& iKey) {
  return "<" + iTag + " pdmStatus=\"" + iStatus + "\" pdmClass=\"" + iClass + "\" pdmInfo=\"-\" ><pdmNode>" +
         tst::A("Class", iClass) + tst::A("Key", iKey) + "</pdmNode></" + iTag + ">";
}

double Seconds(std::chrono::steady_clock::time_point iStart) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - iStart).count();
}

// One group of N children with its answer.
struct Group {
  int size = 0;
  CATIProduct_var product;
  std::string answer;  // the server's answer to the first request: PDM items and records

  // Keys, part numbers and file names carry the size, so that the groups of all sizes live side
  // by side in one session and one graph.
  void Build(int iSize, const std::string& iExMap) {
    size = iSize;
    const std::string n = std::to_string(iSize);
    const std::string top = "Top" + n, prt = "Prt" + n, FT = "FT" + n, FP = "FP" + n;
    if (!WriteTextFile(iExMap + "/" + prt + ".CATPart",
                       "<Document type=\"CATPart\"><Product partNumber=\"PRT" + n + "\"/></Document>"))
      Fail("the part file");
    std::string text = "<Document type=\"CATProduct\"><Product partNumber=\"TOP" + n + "\">";
    for (int i = 1; i <= iSize; ++i)
      text += "<Instance name=\"Prt." + std::to_string(i) + "\" partNumber=\"PRT" + n + "\" file=\"" + prt + ".CATPart\"/>";
    text += "</Product></Document>";
    const std::string path = iExMap + "/" + top + ".CATProduct";
    if (!WriteTextFile(path, text)) Fail("the product file");
    CATDocument* pDoc = nullptr;
    if (FAILED(CATDocumentServices::OpenDocument(path.c_str(), pDoc)) || !pDoc) Fail("opening the product");
    CATIDocRoots_var spRoots(pDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
    product = pRoots && pRoots->Size() ? CATIProduct_var((*pRoots)[1]) : CATIProduct_var();
    if (!product) Fail("the root product");

    // The answer: the two files and one new structure relation per instance, and the records of
    // the group, as a server writes them after creating the items.
    std::string items, records;
    items.reserve(static_cast<size_t>(iSize) * 200);
    records.reserve(static_cast<size_t>(iSize) * 700);
    items += tst::O(FT, "Assembly", tst::V("CatiaFileName", top + ".CATProduct")) +
             tst::O(FP, "Model", tst::V("CatiaFileName", prt + ".CATPart"));
    records += "<mainPsnNodeForSync>" + Entry("mainFilePdmNodeForSync", "NEW_IN_TRANSACTION", "Assembly", FT) +
               "</mainPsnNodeForSync><auxPsnNodesForSync>";
    for (int i = 1; i <= iSize; ++i) {
      const std::string rel = "R" + n + "_" + std::to_string(i);
      items += tst::R(rel, "DocStruct", FT, FP, tst::V("CatiaInstanceName", "Prt." + std::to_string(i)));
      records += "<auxPsnNodeForSync><psnNode modified=\"false\" ><catiaProperties>" +
                 tst::A("CatiaPartNumber", "PRT" + n) + tst::A("CatiaFileName", prt + ".CATPart") +
                 "</catiaProperties></psnNode><psnInstanceInformation><catiaProperties>" +
                 tst::A("CatiaInstanceName", "Prt." + std::to_string(i)) + tst::A("CatiaUnit", "1.0") +
                 "</catiaProperties></psnInstanceInformation>" +
                 Entry("auxFilePdmNodeForSync", "EXISTING", "Model", FP) +
                 Entry("structRelPdmNodeForSync", "NEW_IN_TRANSACTION", "DocStruct", rel) + "</auxPsnNodeForSync>";
    }
    records += "</auxPsnNodesForSync><auxDrwNodesForSync></auxDrwNodesForSync>";
    answer = "<response><function name=\"synchronizePart\">" + items + records +
             "<transactionStatus>WORKING</transactionStatus></function></response>";
  }
};

struct Times {
  double build = 1e30, needs = 1e30, request = 1e30, read = 1e30, merge = 1e30, parse = 1e30;
  double Steps() const { return build + needs + request + read; }
  void KeepBest(const Times& iRound) {
    build = std::min(build, iRound.build);
    needs = std::min(needs, iRound.needs);
    request = std::min(request, iRound.request);
    read = std::min(read, iRound.read);
    merge = std::min(merge, iRound.merge);
    parse = std::min(parse, iRound.parse);
  }
};

CATIDOMDocument_var ParseAnswer(const std::string& iAnswer) {
  CATUnicodeString usXml(iAnswer.c_str());
  CATIDOMDocument_var spDoc;
  if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)) || !spDoc) Fail("parsing the answer");
  return spDoc;
}

void Measure(Group& ioGroup, const QKTIPdmNodeCont_var& spGraph, Times* ioBest) {
  const double n = ioGroup.size;
  // The merge of the answer into the graph, apart: the answer's items replace themselves.
  CATIDOMDocument_var spAnswer = ParseAnswer(ioGroup.answer);
  auto start = std::chrono::steady_clock::now();
  HRESULT hr = spGraph->UpdatePdmGraph(spAnswer, NULL, NULL);
  ioBest->merge = std::min(ioBest->merge, Seconds(start) / n);
  if (FAILED(hr)) Fail("the merge", hr);

  QKTSynchronizePartState State;
  start = std::chrono::steady_clock::now();
  hr = State.BuildStructure(ioGroup.product, NULL_var);
  ioBest->build = std::min(ioBest->build, Seconds(start) / n);
  if (FAILED(hr)) Fail("BuildStructure", hr);
  CATListPtrQKTCatiaNodeForSync* pAux = NULL;
  if (FAILED(State.GetAuxPsnNodesForSyncPtr(&pAux)) || pAux->Size() != ioGroup.size) Fail("the auxiliary records");

  unsigned char bNeeds = 0, bNew = 0;
  CATListValCATUnicodeString Actions;
  start = std::chrono::steady_clock::now();
  hr = State.NeedsPdmUpdate(1, &bNeeds, &Actions, &bNew);
  ioBest->needs = std::min(ioBest->needs, Seconds(start) / n);
  if (FAILED(hr) || !bNeeds) Fail("NeedsPdmUpdate", hr);

  CATUnicodeString usRequest;
  start = std::chrono::steady_clock::now();
  hr = State.ToXml(&usRequest);
  ioBest->request = std::min(ioBest->request, Seconds(start) / n);
  if (FAILED(hr)) Fail("the request", hr);

  start = std::chrono::steady_clock::now();
  hr = State.UpdateStructureFromXml(spAnswer);
  ioBest->read = std::min(ioBest->read, Seconds(start) / n);
  if (FAILED(hr)) Fail("reading the answer", hr);
  QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
  (void)State.GetTransactionStatus(&Status, NULL);  // only asserts its pointer
  QKTPdmNodeForSync* pRel = NULL;
  if (Status != QKT_TRANSACTION_STATUS_WORKING || FAILED((*pAux)[ioGroup.size]->GetPdmNodesForSync(NULL, NULL, &pRel)) ||
      !pRel || !pRel->PdmNodeExists())
    Fail("the answer's records");

  // The same bytes parsed alone.
  start = std::chrono::steady_clock::now();
  xmlDocPtr pDoc = xmlReadMemory(ioGroup.answer.data(), static_cast<int>(ioGroup.answer.size()), "answer.xml", NULL,
                                 XML_PARSE_NONET);
  const double parse = Seconds(start);
  if (!pDoc) Fail("the bare parse");
  xmlFreeDoc(pDoc);
  ioBest->parse = std::min(ioBest->parse, parse / n);
  CATError::CATCleanLastError();
  CATReleaseErrorPool();
}

}  // namespace

int main() {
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
  xmlInitParser();
  {
    std::map<int, Group> groups;
    for (int size : kSizes) groups[size].Build(size, exMap);

    // Alternating rounds over the sizes, the smaller ones run more often, so that every size
    // meets the same load of a shared machine: each round gives the ratio of its fastest times
    // per child at 10^4 and 10^2, the target takes their median; the fastest time of all is
    // printed.
    std::map<int, Times> best;
    BenchAlternations flatRounds;
    for (int round = 0; round < 7; ++round) {
      std::map<int, Times> roundBest;
      for (int size : kSizes)
        for (int run = 0; run < (size <= 100 ? 10 : size <= 1000 ? 3 : 1); ++run)
          Measure(groups[size], spGraph, &roundBest[size]);
      flatRounds.Add(roundBest[100].Steps(), roundBest[10000].Steps());
      for (int size : kSizes) best[size].KeepBest(roundBest[size]);
    }

    for (int size : kSizes) {
      const Times& t = best[size];
      std::printf("sync_state at %d children: %.2f us per child (build %.2f, needs update %.2f, request %.2f, "
                  "reading the answer %.2f); apart: merge %.2f, bare parse %.2f (%zu bytes), reading over parsing "
                  "%.2f\n",
                  size, t.Steps() * 1e6, t.build * 1e6, t.needs * 1e6, t.request * 1e6, t.read * 1e6, t.merge * 1e6,
                  t.parse * 1e6, groups[size].answer.size(), t.read / t.parse);
    }
    const Times& small = best[100];
    const Times& large = best[10000];
    if (flatRounds.Median() > kFlatGoal)
      std::printf("growing per child at 10^4 over 10^2: build %.2f, needs update %.2f, request %.2f, reading %.2f\n",
                  large.build / small.build, large.needs / small.needs, large.request / small.request,
                  large.read / small.read);
    Target("sync_state_flat", flatRounds, kFlatGoal);
    // Reading over parsing at every size, the worst counting: the bare parse of the largest
    // answer also pays for the memory it takes anew from the system.
    double readVsParse = 0;
    for (int size : kSizes) readVsParse = std::max(readVsParse, best[size].read / best[size].parse);
    Target("sync_read_vs_parse", readVsParse, kReadGoal);
    for (auto& group : groups) group.second.product = NULL_var;
  }
  (void)spGraph->Cleanup();  // the graph of the run
  spGraph = NULL_var;
  TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
  (void)Delete_Session("bench");  // always succeeds
  CATApplicationFrame::DeleteFrame();
  QKTGlobVarsUtil::ResetProcessState();
  return 0;
}
