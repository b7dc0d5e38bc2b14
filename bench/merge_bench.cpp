// Merging an expand response into the PDM graph, against libxml2 parsing the same bytes alone,
// with the process's default allocator settings on both sides.
//
// The response is a two-level structure of N nodes: assemblies, each with F parts (fan-out 10
// and 1000), one relation per part; every object and relation carries a key, a class, a
// "QktInfo" list and one more attribute. Measured, each as the best of several runs:
//   - the bare parse: xmlReadMemory of the bytes, then xmlFreeDoc;
//   - the merge into an empty graph: the host DOM made from the text, then UpdatePdmGraph on it
//     (check, nodes made, bound, stamped, relations tied); the merge alone for the scaling;
//   - the merge into a graph that already holds the response (every node replaced by a fresh
//     one that takes over its relations);
//   - a response whose relations point, half of them, at objects it does not hold: those
//     relations are dropped, and the cost per relation must not grow with the size;
//   - memory: the heap bytes in use the merged graph holds once the response is dropped, per node
//     merged (what the process keeps for the graph; the allocator may keep the freed pages of the
//     response's DOM, which resident growth, printed beside, counts), against the response's bytes
//     per node; and the resident size after merging and emptying the graph ten times beside the
//     size after the first time.
//   - once, where the heap bytes of a merged graph go, per node: the libxml2 tree, the host DOM,
//     the element components, the merge's own pieces.
// Targets: DOM and merge of 10^5 nodes at most 3 times the bare parse (4 into a filled graph);
// 10 times the nodes (10^4 to 10^5) at most 12 times the time; the graph at most twice the
// response's bytes per node; a dropped relation costs at 10^5 at most 1.5 times what it costs
// at 10^4; an emptied graph gives its memory back (within 10%). The two sizes of the scaling
// and of the dropped relations are timed in alternation, and their targets take the median of
// the alternations' ratios (BenchTarget.h).
#include <libxml/parser.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchTarget.h"
#include "CATDOMDirectAccess.h"
#include "CATError.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTTestSupport.h"
#include "QKTXmlTree.h"
#include "QKTXmlUtil.h"
#include "TSTGraphResponses.h"

namespace {

const char* const kSchema = tst::GraphSchema();

std::string Info(const std::string& iN) {
  return "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktIsEditAllowed\">true</v>"
         "<v name=\"CatiaPartNumber\">PN-" + iN + "</v></a>";
}

// Assemblies of iFanOut parts each, one relation per part: an assembly and its parts and
// relations are 1 + 2 * iFanOut nodes, and the response holds the whole number of assemblies
// nearest to iNodes nodes, so that responses asked for ten times the nodes hold ten times the
// nodes (rounding down made 8004 and 98049 nodes of 10^4 and 10^5 at fan-out 1000). With
// ibHalfMissing, every second relation names a part the response does not hold.
int AssembliesOf(int iNodes, int iFanOut) {
  const int perAssembly = 1 + 2 * iFanOut;
  return std::max(1, (iNodes + perAssembly / 2) / perAssembly);
}

std::string ExpandResponse(int iNodes, int iFanOut, bool ibHalfMissing = false) {
  const int assemblies = AssembliesOf(iNodes, iFanOut);
  std::string objs, rels;
  objs.reserve(static_cast<size_t>(iNodes) * 200);
  rels.reserve(static_cast<size_t>(iNodes) * 150);
  for (int a = 0; a < assemblies; ++a) {
    const std::string an = "A" + std::to_string(a);
    objs += "<o><a name=\"Key\">" + an + "</a><a name=\"Class\">Assembly</a><a name=\"Name\">Asm " + an + "</a>" +
            Info(an) + "</o>";
    for (int p = 0; p < iFanOut; ++p) {
      const std::string pn = an + "-P" + std::to_string(p);
      objs += "<o><a name=\"Key\">" + pn + "</a><a name=\"Class\">Part</a><a name=\"Name\">Part " + pn + "</a>" +
              Info(pn) + "</o>";
      const std::string right = ibHalfMissing && p % 2 == 1 ? "MISSING-" + pn : pn;
      rels += "<r><a name=\"Key\">R" + pn + "</a><a name=\"Class\">BOM</a><a name=\"Left\">" + an +
              "</a><a name=\"Right\">" + right + "</a>" + Info("R" + pn) + "</r>";
    }
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><function name=\"expand\">" + objs + rels +
         "</function></response>\n";
}

// Relations in a response of ExpandResponse.
int RelationsOf(int iNodes, int iFanOut) { return AssembliesOf(iNodes, iFanOut) * iFanOut; }

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The resident size of the process in bytes.
double Resident() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

int NodesIn(const QKTIPdmNodeCont_var& ispGraph);

// The bytes the allocator has handed out and not taken back.
double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

// Where the bytes of a merged graph go, per node: the bare libxml2 tree, the host DOM over it,
// the element components a walk over every node's "a" elements makes, and the merge (nodes,
// their extensions and attribute stores, the container's indexes), measured once the response's
// document is dropped; the graph's own bytes are the DOM's and the merge's together.
bool PrintBreakdown(const QKTIPdmNodeCont_var& ispGraph, const std::string& iText) {
  double base = HeapInUse();
  xmlDoc* doc = xmlReadMemory(iText.data(), static_cast<int>(iText.size()), "response.xml", nullptr, XML_PARSE_NONET);
  if (!doc) return false;
  const double bareTree = HeapInUse() - base;
  xmlFreeDoc(doc);
  base = HeapInUse();
  CATIDOMDocument_var spDoc;
  {
    CATUnicodeString usText(iText.c_str());
    if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0))) return false;
  }
  const double dom = HeapInUse() - base;
  double wrappers = 0;
  {
    CATIDOMElement_var spRoot;
    CATListValCATBaseUnknown_var Functions, Items, Attrs;
    if (FAILED(spDoc->GetDocumentElement(spRoot)) ||
        FAILED(CATDOMGetChildElements(spRoot, "function", "", "", Functions)) || Functions.Size() != 1)
      return false;
    std::vector<CATListValCATBaseUnknown_var> Held;
    const double before = HeapInUse();
    for (const char* tag : {"o", "r"}) {
      if (FAILED(CATDOMGetChildElements(CATIDOMNode_var(Functions[1]), tag, "", "", Items))) return false;
      for (int i = 1; i <= Items.Size(); ++i) {
        if (FAILED(CATDOMGetChildElements(CATIDOMNode_var(Items[i]), "a", "", "", Attrs))) return false;
        Held.push_back(Attrs);
      }
      Held.push_back(Items);
    }
    wrappers = HeapInUse() - before;
  }
  base = HeapInUse();
  if (FAILED(ispGraph->UpdatePdmGraph(spDoc, nullptr, nullptr))) return false;
  spDoc = NULL_var;
  const double merge = HeapInUse() - base;
  const int nodes = NodesIn(ispGraph);
  // The part of the graph in the nodes' attribute stores (the copies of their elements).
  double stores = 0;
  {
    CATListValCATBaseUnknown_var All;
    if (FAILED(ispGraph->GetAllPdmNodes(&All))) return false;
    for (int i = 1; i <= All.Size(); ++i) {
      QKTINodeAttributes_var spAttributes(All[i]);
      const QKTXmlTreeOwner* pOwner =
          !spAttributes ? nullptr : dynamic_cast<const QKTXmlTreeOwner*>(static_cast<QKTINodeAttributes*>(spAttributes));
      if (pOwner && pOwner->GetXmlTree()) stores += static_cast<double>(pOwner->GetXmlTree()->HeapBytes());
    }
  }
  if (nodes <= 0 || FAILED(ispGraph->Cleanup())) return false;
  std::printf("heap bytes per node: response text %.0f, libxml2 tree %.0f, host DOM %.0f, element components "
              "of all items and attributes %.0f, the merge with the response then dropped (nodes, extensions, "
              "attribute stores and views, indexes, less whatever of the DOM the graph lets go) %.0f; "
              "graph as held once the response is dropped %.0f, of which the copies of the nodes' elements "
              "(allocator overhead aside) %.0f\n",
              static_cast<double>(iText.size()) / nodes, bareTree / nodes, dom / nodes, wrappers / nodes,
              merge / nodes, (dom + merge) / nodes, stores / nodes);
  return true;
}

double BareParse(const std::string& iText) {
  const double start = Now();
  xmlDoc* doc = xmlReadMemory(iText.data(), static_cast<int>(iText.size()), "response.xml", nullptr, XML_PARSE_NONET);
  if (doc) xmlFreeDoc(doc);
  return doc ? Now() - start : -1;
}

struct MergeTimes {
  double empty = 1e30;      // DOM and merge into an empty graph
  double emptyMerge = 1e30;  // the merge alone
  double holds = 1e30;      // DOM and merge into a graph that already holds the response
  double holdsMerge = 1e30;  // the merge alone
  int nodes = 0;
};

// The DOM of the text, merged; the seconds of both and of the merge alone.
bool DomAndMerge(const QKTIPdmNodeCont_var& ispGraph, const std::string& iText, double* pBoth, double* pMerge) {
  const double start = Now();
  CATUnicodeString usText(iText.c_str());
  CATIDOMDocument_var spDoc;
  if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0))) return false;
  const double merge = Now();
  if (FAILED(ispGraph->UpdatePdmGraph(spDoc, nullptr, nullptr))) return false;
  const double end = Now();
  if (pBoth) *pBoth = end - start;
  if (pMerge) *pMerge = end - merge;
  return true;
}

int NodesIn(const QKTIPdmNodeCont_var& ispGraph) {
  CATListValCATBaseUnknown_var All;
  if (FAILED(ispGraph->GetAllPdmNodes(&All))) return -1;
  return All.Size();
}

// The faster of each time.
void KeepBest(const MergeTimes& iRun, MergeTimes* ioBest) {
  ioBest->empty = std::min(ioBest->empty, iRun.empty);
  ioBest->emptyMerge = std::min(ioBest->emptyMerge, iRun.emptyMerge);
  ioBest->holds = std::min(ioBest->holds, iRun.holds);
  ioBest->holdsMerge = std::min(ioBest->holdsMerge, iRun.holdsMerge);
  ioBest->nodes = iRun.nodes;
}

// Best of iRuns: merge into the empty graph, then again into the filled one; the graph is
// emptied between runs (not timed).
bool Merge(const QKTIPdmNodeCont_var& ispGraph, const std::string& iText, int iRuns, MergeTimes* pTimes) {
  for (int run = 0; run < iRuns; ++run) {
    double both = 0, merge = 0;
    if (!DomAndMerge(ispGraph, iText, &both, &merge)) return false;
    pTimes->empty = std::min(pTimes->empty, both);
    pTimes->emptyMerge = std::min(pTimes->emptyMerge, merge);
    if (!DomAndMerge(ispGraph, iText, &both, &merge)) return false;
    pTimes->holds = std::min(pTimes->holds, both);
    pTimes->holdsMerge = std::min(pTimes->holdsMerge, merge);
    pTimes->nodes = NodesIn(ispGraph);
    if (FAILED(ispGraph->Cleanup())) return false;
  }
  return true;
}

// The best seconds per relation of merging a response whose relations, half of them, are
// dropped.
bool DroppedPerRelation(const QKTIPdmNodeCont_var& ispGraph, int iNodes, int iRuns, double* pSeconds) {
  const std::string text = ExpandResponse(iNodes, 10, true);
  double best = 1e30;
  for (int run = 0; run < iRuns; ++run) {
    double merge = 0;
    if (!DomAndMerge(ispGraph, text, nullptr, &merge)) return false;
    best = std::min(best, merge);
    if (FAILED(ispGraph->Cleanup())) return false;
  }
  *pSeconds = best / RelationsOf(iNodes, 10);
  return true;
}

bool Failed() {
  CATError* pError = CATError::CATGetLastError(E_FAIL);
  std::printf("merging failed: %s\n", pError ? pError->GetNLSMessage().ConvertToChar() : "");
  return false;
}

bool Run(const QKTIPdmNodeCont_var& spGraph) {
  // Memory first, in a process that has merged nothing yet.
  const std::string large = ExpandResponse(100000, 10);
  const double before = Resident(), heapBefore = HeapInUse();
  if (!DomAndMerge(spGraph, large, nullptr, nullptr)) return Failed();
  // The response's DOM is dropped when DomAndMerge returns: what is left is the graph's.
  const double after = Resident(), heapAfter = HeapInUse();
  const int nodes = NodesIn(spGraph);
  if (nodes <= 0 || FAILED(spGraph->Cleanup())) return Failed();
  const double residentPerNode = (after - before) / nodes, graphPerNode = (heapAfter - heapBefore) / nodes,
               textPerNode = static_cast<double>(large.size()) / nodes;
  std::printf("memory: %d nodes, graph %.0f heap bytes per node held once the response is dropped (resident growth "
              "over the merge %.0f bytes per node, freed memory of the response's DOM included), response %.0f bytes "
              "per node\n",
              nodes, graphPerNode, residentPerNode, textPerNode);
  double firstEmptied = 0, lastEmptied = 0;
  for (int round = 1; round <= 10; ++round) {
    if (!DomAndMerge(spGraph, large, nullptr, nullptr) || FAILED(spGraph->Cleanup())) return Failed();
    (round == 1 ? firstEmptied : lastEmptied) = Resident();
  }
  if (!PrintBreakdown(spGraph, large)) return Failed();
  std::printf("memory: resident after merging and emptying once %.1f MB, ten times %.1f MB\n", firstEmptied / 1e6,
              lastEmptied / 1e6);

  double worstVsParse = 0, worstFilledVsParse = 0;
  std::vector<std::pair<std::string, BenchAlternations>> scaling;
  for (int fanOut : {10, 1000}) {
    const std::string small = ExpandResponse(10000, fanOut), text = ExpandResponse(100000, fanOut);
    double parse = 1e30;
    for (int run = 0; run < 5; ++run) parse = std::min(parse, BareParse(text));
    if (parse < 0) return Failed();
    // Alternations: the small response (the better of two runs), then the large one.
    MergeTimes smallTimes, largeTimes;
    BenchAlternations intoEmpty, intoFilled;
    for (int round = 0; round < 5; ++round) {
      MergeTimes smallRound, largeRound;
      if (!Merge(spGraph, small, 2, &smallRound) || !Merge(spGraph, text, 1, &largeRound)) return Failed();
      intoEmpty.Add(smallRound.emptyMerge, largeRound.emptyMerge);
      intoFilled.Add(smallRound.holdsMerge, largeRound.holdsMerge);
      KeepBest(smallRound, &smallTimes);
      KeepBest(largeRound, &largeTimes);
    }
    scaling.emplace_back("fan-out " + std::to_string(fanOut) + ", into empty", intoEmpty);
    scaling.emplace_back("fan-out " + std::to_string(fanOut) + ", into filled", intoFilled);
    std::printf("fan-out %d: 10^4 nodes (%d in the graph): merge into empty %.1f ms, into filled %.1f ms\n", fanOut,
                smallTimes.nodes, smallTimes.emptyMerge * 1e3, smallTimes.holdsMerge * 1e3);
    std::printf("fan-out %d: 10^5 nodes (%d in the graph, %zu bytes): bare parse %.1f ms; merge into empty %.1f ms "
                "(with the DOM %.1f ms), into filled %.1f ms (with the DOM %.1f ms)\n",
                fanOut, largeTimes.nodes, text.size(), parse * 1e3, largeTimes.emptyMerge * 1e3,
                largeTimes.empty * 1e3, largeTimes.holdsMerge * 1e3, largeTimes.holds * 1e3);
    worstVsParse = std::max(worstVsParse, largeTimes.empty / parse);
    worstFilledVsParse = std::max(worstFilledVsParse, largeTimes.holds / parse);
  }

  double droppedSmall = 1e30, droppedLarge = 1e30;
  BenchAlternations dropped;
  for (int round = 0; round < 5; ++round) {
    double smallRound = 0, largeRound = 0;
    if (!DroppedPerRelation(spGraph, 10000, 2, &smallRound) || !DroppedPerRelation(spGraph, 100000, 1, &largeRound))
      return Failed();
    dropped.Add(smallRound, largeRound);
    droppedSmall = std::min(droppedSmall, smallRound);
    droppedLarge = std::min(droppedLarge, largeRound);
  }
  std::printf("half the relations dropped: %.2f us per relation at 10^4 nodes, %.2f us at 10^5\n", droppedSmall * 1e6,
              droppedLarge * 1e6);

  Target("merge_vs_parse", worstVsParse, 3);
  Target("merge_filled_vs_parse", worstFilledVsParse, 4);
  Target("merge_scaling", scaling, 12);
  Target("merge_memory_vs_text", graphPerNode / textPerNode, 2);
  Target("merge_dropped_relations_flat", dropped, 1.5);
  Target("merge_memory_returned", lastEmptied / firstEmptied, 1.1);
  return true;
}

}  // namespace

int main() {
  // Each figure as soon as it is known.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  xmlInitParser();
  TempFolder folder;
  if (!folder.Ok()) return 1;
  const std::string xmap = folder.File("xmap"), schema = folder.File("schema.xml");
  mkdir(xmap.c_str(), 0700);
  std::ofstream(schema) << kSchema;
  CATSetEnvValue("QKT_XMAP", xmap.c_str());
  CATSetEnvValue("QKT_SCHEMA_FILE", schema.c_str());
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");

  int rc = 0;
  {
    CATBaseUnknown* pGraph = nullptr;
    if (FAILED(CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)))) {
      std::printf("the PDM graph could not be made\n");
      return 1;
    }
    QKTIPdmNodeCont_var spGraph(pGraph);
    pGraph->Release();
    if (!Run(spGraph)) rc = 1;
  }
  return rc;
}
