// The download step of a structure load, in process: a synthetic BOM of N parts with one 1 KB
// CATIA file each, downloaded by the load command's download step (the download decision against
// the exchange map and its record, the progress task with one SOAP download per file from the
// loopback PDM service in this process, the download record written) into an empty exchange map.
//
// Targets: the time per part of N = 10^4 over N = 10^3, the median of alternations of the two
// sizes (goal <= 1.5: the load stays linear), and
// a load of 10^4 files with the host shell's progress printing over the same load without its
// printing (goal <= 1.05: printing at most every 100 ms costs next to nothing). The printing's
// cost is the time spent in the printer, timed around each of its calls within the printed load:
// two loads of the same files scatter by more than 5% from one run to the next (each file is made
// durable, and the disk's waits vary), which no number of repetitions would settle. The elapsed
// times of the loads with and without the printer are printed beside.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATError.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATProgressPrinter.h"
#include "CATTaskController.h"
#include "PdmServer.h"
#include "QKTCommSessionData.h"
#include "QKTCommUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTLoadStructureCmd.h"
#include "QKTTestSupport.h"
#include "TSTCommGlobal.h"
#include "TSTGlobalOnFrame.h"

namespace {

// Passes the task controller's calls on to a listener and adds up the time they take in it.
class TimedListener : public CATProgressListener {
 public:
  explicit TimedListener(CATProgressListener& iListener) : m_listener(iListener) {}
  void TaskStarted(const CATTaskProgressUI& iUI) override {
    Timed([&] { m_listener.TaskStarted(iUI); });
  }
  void TaskChanged(const CATTaskProgressUI& iUI) override {
    Timed([&] { m_listener.TaskChanged(iUI); });
  }
  void TaskEnded(const CATTaskProgressUI& iUI) override {
    Timed([&] { m_listener.TaskEnded(iUI); });
  }
  double Seconds() const { return m_seconds; }
  void Reset() { m_seconds = 0; }

 private:
  template <class F>
  void Timed(F&& iCall) {
    const auto start = std::chrono::steady_clock::now();
    iCall();
    m_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  CATProgressListener& m_listener;
  double m_seconds = 0;
};

// The load-all command on no start node: its download step as a structure load runs it.
class BenchLoadCmd : public QKTLoadAllStructureCmd {
 public:
  BenchLoadCmd() : QKTLoadAllStructureCmd(CATBaseUnknown_var(), "QKTLoadAllStructureCmd") {}
};

struct Session {
  pdmserver::PdmServer server;
  TempFolder folder;
  std::string exMap;
  QKTICommunicationServices_var spComm;
  std::vector<CATBaseUnknown_var> nodes;
  std::vector<CATIDOMDocument_var> docs;

  bool Start() {
    if (!folder.Ok() || !server.Start(0)) return false;
    pdmserver::PdmRule login;
    login.operation = "login";
    login.sessionId = "S-1";
    login.returnText = "<response><status success=\"true\"/></response>";
    server.AddRule(login);
    pdmserver::PdmRule download;
    download.operation = "download";
    download.returnText = "<response><function name=\"download\"/></response>";
    pdmserver::PdmAttachment attachment;
    attachment.bytes = std::string(1024, 'x');
    download.attachments.push_back(attachment);
    server.AddRule(download);
    const std::string schema = folder.File("schema.xml");
    if (!WriteTextFile(schema, CommTestSchema(server.Port()))) return false;
    exMap = folder.Path() + "/xmap";
    ::mkdir(exMap.c_str(), 0700);
    CATSetEnvValue("QKT_SCHEMA_FILE", schema.c_str());
    CATSetEnvValue("QKT_XMAP", exMap.c_str());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    if (FAILED(QKTCommSessionData::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en"))) return false;
    CATApplicationFrame::CreateFrame();
    return SUCCEEDED(QKTCommUtil::GetCommComponent(&spComm)) && SUCCEEDED(spComm->Login());
  }
  void Stop() {
    nodes.clear();
    docs.clear();
    spComm = QKTICommunicationServices_var();
    QKTGlobVarsUtil::ResetProcessState();
    CATApplicationFrame::DeleteFrame();
    server.Stop();
  }
  bool Nodes(size_t iCount) {
    while (nodes.size() < iCount) {
      const std::string key = "F-" + std::to_string(nodes.size() + 1);
      CATBaseUnknown_var spNode;
      CATIDOMDocument_var spDoc;
      if (FAILED(TSTMakeCommFileNode(key, "P-" + std::to_string(nodes.size() + 1) + ".CATPart",
                                     "<v name=\"QktLastUpdate\">2026-01-02T03:04:05</v>", &spNode, &spDoc)))
        return false;
      nodes.push_back(spNode);
      docs.push_back(spDoc);
    }
    return true;
  }
  // Empties the exchange map and forgets the record, so that every file is downloaded again.
  void Clear() {
    QKTGlobVarsUtil::ReleasePersistentXmlDocuments();
    for (size_t i = 1; i <= nodes.size(); ++i) (void)::unlink((exMap + "/P-" + std::to_string(i) + ".CATPart").c_str());
    (void)::unlink((exMap + "/QKTDownloadedFiles.xml").c_str());
  }
  // Seconds of one download step over the first iCount nodes, or a negative value on failure.
  double Load(size_t iCount) {
    Clear();
    CATListValCATBaseUnknown_var Files;
    for (size_t i = 0; i < iCount; ++i) Files.Append(nodes[i]);
    BenchLoadCmd* pCmd = new BenchLoadCmd();
    const auto start = std::chrono::steady_clock::now();
    const HRESULT hr = pCmd->DownloadAllNecessaryFiles(Files);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool ok = SUCCEEDED(hr) && pCmd->GetDownloadedFiles().Size() == static_cast<int>(iCount);
    if (!ok) {
      CATError* pError = CATError::CATGetLastError(hr);
      std::printf("the load of %zu files downloaded %d: %s\n", iCount, pCmd->GetDownloadedFiles().Size(),
                  pError ? pError->GetNLSMessage().ConvertToChar() : "no error");
    }
    pCmd->Release();
    return ok ? seconds : -1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Session session;
  if (!session.Start()) {
    std::printf("the loopback session does not start\n");
    return 1;
  }
  // A smaller pair may be given for a quick look: load_bench SMALL LARGE.
  const size_t kSmall = argc > 2 ? std::stoul(argv[1]) : 1000, kLarge = argc > 2 ? std::stoul(argv[2]) : 10000;
  if (!session.Nodes(kLarge)) {
    std::printf("the file nodes cannot be made\n");
    return 1;
  }
  // Alternations of the two sizes: the better of two small runs, then a large run (ten times as
  // long) without progress printing. In the first two alternations a large run with printing
  // comes too, after the one without in the first and before it in the second, so that a slow
  // moment of the machine or a grown exchange map weighs on both sides alike.
  auto Best = [&](size_t iCount, int iRuns) {
    double best = -1;
    for (int i = 0; i < iRuns; ++i) {
      const double s = session.Load(iCount);
      if (s < 0) return -1.0;
      best = best < 0 ? s : std::min(best, s);
    }
    return best;
  };
  CATProgressPrinter printer(CATProgressPrinter::StandardError());
  TimedListener timedPrinter(printer);
  double small = -1, large = -1, printed = -1, printingShare = -1;
  BenchAlternations flat;
  for (int turn = 0; turn < 5; ++turn) {
    const auto Printed = [&]() {
      timedPrinter.Reset();
      CATTaskController::SetProgressListener(&timedPrinter);
      const double s = Best(kLarge, 1);
      CATTaskController::SetProgressListener(nullptr);
      // The printed load over itself less its time in the printer; the larger of the two turns.
      if (s > timedPrinter.Seconds()) printingShare = std::max(printingShare, s / (s - timedPrinter.Seconds()));
      return s;
    };
    const double s = Best(kSmall, 2);
    double without = -1, with = 0;
    if (s >= 0) {
      if (turn == 1) with = Printed();
      if (with >= 0) without = Best(kLarge, 1);
      if (turn == 0 && without >= 0) with = Printed();
    }
    if (s < 0 || without < 0 || with < 0) {
      small = large = printed = -1;
      break;
    }
    flat.Add(s / kSmall, without / kLarge);
    small = turn == 0 ? s : std::min(small, s);
    large = turn == 0 ? without : std::min(large, without);
    if (turn < 2) printed = turn == 0 ? with : std::min(printed, with);
  }
  session.Stop();
  if (small < 0 || large < 0 || printed < 0 || printingShare < 0) {
    std::printf("a load failed\n");
    return 1;
  }
  std::printf("load of %zu files: %.3f s (%.1f us per part)\n", kSmall, small, small / kSmall * 1e6);
  std::printf("load of %zu files: %.3f s (%.1f us per part)\n", kLarge, large, large / kLarge * 1e6);
  std::printf("load of %zu files with progress printing: %.3f s\n", kLarge, printed);
  Target("load_structure_flat", flat, 1.5);
  Target("progress_print_overhead", printingShare, 1.05);
  return 0;
}
