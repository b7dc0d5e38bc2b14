// Merging an expand response into the PDM graph, against libxml2 parsing the same bytes alone.
//
// The response is a two-level structure of N nodes: assemblies, each with F parts (fan-out 10
// and 1000), one relation per part; every object and relation carries a key, a class, a
// "QktInfo" list and one more attribute. Measured, each as the best of several runs:
//   - the bare parse: xmlReadMemory of the bytes, then xmlFreeDoc;
//   - the merge into an empty graph: UpdatePdmGraph on the parsed response (check, nodes made,
//     bound, stamped, relations tied);
//   - the merge into a graph that already holds the response (every node replaced by a fresh
//     one that takes over its relations).
// Targets: a merge of 10^5 nodes costs at most 3 times the bare parse of its bytes, and 10 times
// the nodes (10^4 to 10^5) cost at most 12 times the time.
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

#include "CATError.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTXmlUtil.h"
#include "TSTGraphResponses.h"

namespace {

const char* const kSchema = tst::GraphSchema();

std::string Info(const std::string& iN) {
  return "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktIsEditAllowed\">true</v>"
         "<v name=\"CatiaPartNumber\">PN-" + iN + "</v></a>";
}

// About iNodes nodes: assemblies of iFanOut parts each, one relation per part.
std::string ExpandResponse(int iNodes, int iFanOut) {
  const int assemblies = std::max(1, iNodes / (1 + 2 * iFanOut));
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
      rels += "<r><a name=\"Key\">R" + pn + "</a><a name=\"Class\">BOM</a><a name=\"Left\">" + an +
              "</a><a name=\"Right\">" + pn + "</a>" + Info("R" + pn) + "</r>";
    }
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response><function name=\"expand\">" + objs + rels +
         "</function></response>\n";
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double BareParse(const std::string& iText) {
  const double start = Now();
  xmlDoc* doc = xmlReadMemory(iText.data(), static_cast<int>(iText.size()), "response.xml", nullptr, XML_PARSE_NONET);
  if (doc) xmlFreeDoc(doc);
  return doc ? Now() - start : -1;
}

struct MergeTimes {
  double empty = 1e30;   // into an empty graph
  double holds = 1e30;   // into a graph that already holds the response
  int nodes = 0;
};

// Best of iRuns: merge into the empty graph, then again into the filled one; the graph is
// emptied between runs (not timed).
bool Merge(const QKTIPdmNodeCont_var& ispGraph, const std::string& iText, int iRuns, MergeTimes* pTimes) {
  for (int run = 0; run < iRuns; ++run) {
    CATUnicodeString usText(iText.c_str());
    CATIDOMDocument_var spDoc;
    if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0))) return false;
    double start = Now();
    if (FAILED(ispGraph->UpdatePdmGraph(spDoc, nullptr, nullptr))) return false;
    pTimes->empty = std::min(pTimes->empty, Now() - start);
    CATIDOMDocument_var spAgain;
    if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spAgain, 0))) return false;
    start = Now();
    if (FAILED(ispGraph->UpdatePdmGraph(spAgain, nullptr, nullptr))) return false;
    pTimes->holds = std::min(pTimes->holds, Now() - start);
    CATListValCATBaseUnknown_var All;
    if (FAILED(ispGraph->GetAllPdmNodes(&All))) return false;
    pTimes->nodes = All.Size();
    if (FAILED(ispGraph->Cleanup())) return false;
  }
  return true;
}

void Target(const char* iName, double iRatio, double iGoal) {
  std::printf("target %s: %.2f (goal <= %g) %s\n", iName, iRatio, iGoal, iRatio <= iGoal ? "ok" : "MISS");
}

}  // namespace

int main() {
  xmlInitParser();
  char folder[] = "/tmp/merge_bench.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::string xmap = std::string(folder) + "/xmap", schema = std::string(folder) + "/schema.xml";
  mkdir(xmap.c_str(), 0700);
  std::ofstream(schema) << kSchema;
  CATSetEnvValue("QKT_XMAP", xmap.c_str());
  CATSetEnvValue("QKT_SCHEMA_FILE", schema.c_str());
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_MXFAST, 0);

  int rc = 0;
  {
    CATBaseUnknown* pGraph = nullptr;
    if (FAILED(CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)))) {
      std::printf("the PDM graph could not be made\n");
      return 1;
    }
    QKTIPdmNodeCont_var spGraph(pGraph);
    pGraph->Release();
    double worstVsParse = 0, worstScaling = 0;
    for (int fanOut : {10, 1000}) {
      const std::string small = ExpandResponse(10000, fanOut), large = ExpandResponse(100000, fanOut);
      double parse = 1e30;
      for (int run = 0; run < 5; ++run) parse = std::min(parse, BareParse(large));
      MergeTimes smallTimes, largeTimes;
      if (!Merge(spGraph, small, 3, &smallTimes) || !Merge(spGraph, large, 2, &largeTimes) || parse < 0) {
        CATError* pError = CATError::CATGetLastError(E_FAIL);
        std::printf("merging failed: %s\n", pError ? pError->GetNLSMessage().ConvertToChar() : "");
        rc = 1;
        break;
      }
      std::printf("fan-out %d: 10^4 nodes (%d in the graph): merge into empty %.1f ms, into filled %.1f ms\n", fanOut,
                  smallTimes.nodes, smallTimes.empty * 1e3, smallTimes.holds * 1e3);
      std::printf("fan-out %d: 10^5 nodes (%d in the graph, %zu bytes): bare parse %.1f ms, merge into empty %.1f ms, "
                  "into filled %.1f ms\n",
                  fanOut, largeTimes.nodes, large.size(), parse * 1e3, largeTimes.empty * 1e3, largeTimes.holds * 1e3);
      worstVsParse = std::max({worstVsParse, largeTimes.empty / parse, largeTimes.holds / parse});
      worstScaling = std::max({worstScaling, largeTimes.empty / smallTimes.empty, largeTimes.holds / smallTimes.holds});
    }
    if (rc == 0) {
      Target("merge_vs_parse", worstVsParse, 3);
      Target("merge_scaling", worstScaling, 12);
    }
  }
  std::remove(schema.c_str());
  rmdir(xmap.c_str());
  rmdir(folder);
  return rc;
}
