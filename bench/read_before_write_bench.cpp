// The read before write of an update of many documents, in process: the host shell's script
// runner with the add-in's libraries loaded as the shell loads them, against the stateful
// loopback PDM service in this process, over a structure of 100 parts made into a temporary
// folder (nine tenths of the parts directly below the assembly, each part with its CATPart file).
//
// A session logs in, opens the assembly in a PDM window, expands its bill of material and loads
// its structure into an empty exchange map (the downloads are recorded, as an update finds them).
// Then the read before write of an update of every part's document (QKTUpdateUtil::ReadPdmChanges
// over the parts' CATIA-file nodes) is timed against the plain read of the documents' file data
// alone (the same function reading the files only), in alternation: the file data of all
// documents is one request, so what the read of the items adds to it shows as the ratio. Neither
// read may find a change (nobody else touched the structure).
//
// Target read_before_write (the median of the alternations' ratios of the whole read over the
// file-data read; goal <= 4: a read of the items that, like the file-data read, asks once for
// all documents costs about as much again, twice that is the margin of a busy machine). Info line read_before_write_one_query: the same ratio of a read whose items come
// in one query of the documents' class (the file-data read, then one query of the class by a
// pattern of the parts' numbers, merged into the graph as the read of the items merges its
// answers): what a read that does not ask once per document costs.
//
// `read_before_write_bench [PARTS [ALTERNATIONS]]` runs another size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTCommUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTUpdateUtil.h"
#include "StructureSessionBench.h"
#include "TSTLargeStructure.h"

namespace {

const char* const kPassword = "read-before-write-bench";

double Seconds(const std::chrono::steady_clock::time_point& iStart) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - iStart).count();
}

class ReadBench : public StructureSessionBench {
 public:
  ReadBench() : StructureSessionBench("read_before_write_bench", kPassword) {}

  // The parts' nodes go before the session and the graph that holds them.
  void Stop() {
    m_fileNodes.RemoveAll();
    StructureSessionBench::Stop();
  }

  // Logs in, loads the structure and takes the CATIA-file nodes of its parts.
  bool Load(const tst_large::Structure& iStructure) {
    const std::string root = "\"" + iStructure.RootText() + "\"";
    if (!Run(LoginAndOpen(iStructure) + "command \"MultiExpandArasPart BOM->BOM\"\npick " + root +
             "\ncommand QKTPdmWksCtxLoadStructureCmdHdr\n"))
      return false;
    for (int i = 1; i <= iStructure.parts; ++i) {
      QKTIPdmNode_var spIPdmNode;
      if (FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(iStructure.PartNumber(i).c_str(), &spIPdmNode)) || !spIPdmNode)
        return Fail("the load gave no CATIA file of " + iStructure.PartNumber(i));
      m_fileNodes.Append(CATBaseUnknown_var(spIPdmNode));
    }
    return true;
  }

  // One read over the parts' documents: its seconds, or false when it failed or found a change.
  bool Read(QKTUpdateUtil::PdmRead iRead, double* oSeconds) {
    std::vector<QKTUpdateUtil::PdmChangeFound> changes;
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = QKTUpdateUtil::ReadPdmChanges(m_fileNodes, &changes, iRead);
    *oSeconds = Seconds(start);
    if (FAILED(hr)) return Fail("the read before write failed");
    if (!changes.empty()) return Fail("the read before write found " + std::to_string(changes.size()) + " changes");
    return true;
  }

  // The file-data read, then one query of the documents' class by the pattern of the parts'
  // numbers, merged into the graph: its seconds, or false when the query did not answer every
  // document.
  bool ReadInOneQuery(const std::string& iPattern, double* oSeconds) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<QKTUpdateUtil::PdmChangeFound> changes;
    if (FAILED(QKTUpdateUtil::ReadPdmChanges(m_fileNodes, &changes, QKTUpdateUtil::PdmReadFiles)))
      return Fail("the file-data read failed");
    CATUnicodeString usClass, usPartNumberAttr;
    QKTICommunicationServices_var spICommunicationServices;
    QKTIPdmNodeCont_var spIPdmNodeCont;
    if (FAILED(QKTIPdmNode_var(m_fileNodes[1])->GetClassName(&usClass)) ||
        FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER,
                                                              &usPartNumberAttr, 0)) ||
        FAILED(QKTCommUtil::GetCommComponent(&spICommunicationServices)) || !spICommunicationServices ||
        FAILED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont)) || !spIPdmNodeCont)
      return Fail("no class, part number attribute, communication or PDM graph to query with");
    QKTDialogObjContainer Request;
    (void)Request.SetClass(usClass);
    (void)Request.AddStringAttribute(usPartNumberAttr, iPattern.c_str());
    CATIDOMDocument_var spResponse;
    CATListValCATBaseUnknown_var Current;
    if (FAILED(spICommunicationServices->Query(Request, &spResponse, 0)) ||
        FAILED(spIPdmNodeCont->UpdatePdmGraph(spResponse, &Current, NULL)))
      return Fail("the query of the class failed");
    *oSeconds = Seconds(start);
    if (Current.Size() != m_fileNodes.Size())
      return Fail("the query of the class answered " + std::to_string(Current.Size()) + " items, not " +
                  std::to_string(m_fileNodes.Size()));
    return true;
  }

 private:
  CATListValCATBaseUnknown_var m_fileNodes;
};

}  // namespace

int main(int argc, char** argv) {
  // The benchmark library takes its own options out ("--benchmark_min_time=0.2", which ./run bench
  // gives every benchmark); what is left are the numbers.
  benchmark::Initialize(&argc, argv);
  const int parts = argc > 1 ? std::atoi(argv[1]) : 100;
  const int alternations = argc > 2 ? std::atoi(argv[2]) : 3;
  if (parts < 1 || alternations < 1) {
    std::fprintf(stderr, "usage: read_before_write_bench [PARTS [ALTERNATIONS]]\n");
    return 2;
  }
  const tst_large::Structure structure{"A-7001", parts, parts * 9 / 10};
  ReadBench bench;
  bool ok = bench.Start({structure}) && bench.Load(structure);
  // Each alternation reads the file data alone, then everything, then the file data and the
  // items in one query; the best time of each is printed.
  BenchAlternations whole, oneQuery;
  double best[3] = {1e30, 1e30, 1e30};
  for (int round = 0; round < alternations && ok; ++round) {
    double files = 0, all = 0, inOneQuery = 0;
    ok = bench.Read(QKTUpdateUtil::PdmReadFiles, &files) &&
         bench.Read(QKTUpdateUtil::PdmReadItemsAndFiles, &all) &&
         bench.ReadInOneQuery(structure.root + "-P*", &inOneQuery);
    if (!ok) break;
    whole.Add(files, all);
    oneQuery.Add(files, inOneQuery);
    best[0] = std::min(best[0], files);
    best[1] = std::min(best[1], all);
    best[2] = std::min(best[2], inOneQuery);
  }
  bench.Stop();
  if (!ok) return 1;
  std::printf("file-data read: %.3f s, whole read: %.3f s, file data and items in one query: %.3f s (%d documents)\n",
              best[0], best[1], best[2], parts);
  oneQuery.Print("read_before_write_one_query");
  InfoLine("read_before_write_one_query", oneQuery.Median());
  Target("read_before_write", whole, 4);
  return 0;
}
