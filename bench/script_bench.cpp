// The session-script runner in process, with the add-in's libraries loaded as the host shell
// loads them and no server: a PDM window of 10^3 nodes merged from a response file, then
// scripts of 10^3 and 10^4 statements (`pick`, and `print window` every tenth) must cost the same
// per statement (the median of alternations of the sizes); and `expect` on a printout of 10^4
// lines must cost no more than the printout.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDictionary.h"
#include "CATDlgScriptRunner.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATSession.h"
#include "QKTGlobVarsUtil.h"
#include "QKTTestSupport.h"

namespace {

// A transcript that keeps nothing: the printouts of 10^4 statements would not fit in memory.
class ScriptBenchNullBuffer : public std::streambuf {
 protected:
  int overflow(int iChar) override { return iChar == EOF ? 0 : iChar; }
  std::streamsize xsputn(const char*, std::streamsize iCount) override { return iCount; }
};

std::string PartName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "P-%05d", i);
  return name;
}

// A query's answer of iCount parts, each with the entries the PDM window reads.
std::string PartsResponse(int iFirst, int iCount) {
  std::string text = "<response><function name=\"query\">";
  for (int i = iFirst; i < iFirst + iCount; ++i) {
    const std::string key = PartName(i);
    text += "<o><a name=\"id\">" + key + "</a><a name=\"itemtype\">Part</a><a name=\"item_number\">" + key +
            "</a><a name=\"name\">Bolt " + std::to_string(i) +
            "</a><a name=\"revision\">A</a><a name=\"state\">Released</a><a name=\"QktInfo\" type=\"GenericNameValueList\">"
            "<v name=\"QktKey\">" + key + "</v><v name=\"QktIsCheckedOutBy\"></v><v name=\"QktIsEditAllowed\">false</v>"
            "<v name=\"QktIsCheckInAllowed\">false</v><v name=\"QktIsCheckOutAllowed\">true</v>"
            "<v name=\"QktIsUpdateSubCmpRelsAllowed\">false</v><v name=\"QktLifecycleState\">Released</v>"
            "<v name=\"QktVersion\">0</v><v name=\"QktHasFile\">false</v><v name=\"CatiaPartNumber\">" + key +
            "</v></a></o>";
  }
  return text + "</function></response>";
}

double Seconds(const std::chrono::steady_clock::time_point& iStart) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - iStart).count();
}

// Runs the script; its time in seconds, negative when a statement failed.
double TimedRun(const std::string& iScript, const std::string& iFolder, std::ostream& oTranscript) {
  const auto start = std::chrono::steady_clock::now();
  const int rc = CATDlgScriptRunner::Run(iScript, iFolder, false, oTranscript);
  const double seconds = Seconds(start);
  return rc == 0 ? seconds : -1;
}

// N statements over the window's 10^3 nodes: a `pick` of the next node, and every tenth
// statement a `print window` of the whole window (10^3 lines).
std::string FlatScript(int iStatements) {
  std::string script;
  for (int s = 0; s < iStatements; ++s) {
    const int node = s % 1000;
    script += s % 10 == 9 ? "print window\n" : "pick \"" + PartName(node) + ", Bolt " + std::to_string(node) + ", A\"\n";
  }
  return script;
}

}  // namespace

int main() {
  TempFolder folder;
  ScopedEnv schema("QKT_SCHEMA_FILE", (std::string(QKT_SOURCE_DIR) + "/demo/schema.xml").c_str());
  ScopedEnv xmap("QKT_XMAP", folder.Path().c_str());
  CATLoadAllDictionaryLibraries();
  CATApplicationFrame::CreateFrame();
  ScriptBenchNullBuffer nullBuffer;
  std::ostream discard(&nullBuffer);
  bool ok = WriteTextFile(folder.File("flat.xml"), PartsResponse(0, 1000)) &&
            WriteTextFile(folder.File("large.xml"), PartsResponse(1000, 10000)) &&
            TimedRun("show-response flat.xml new\n", folder.Path(), discard) >= 0;

  // The same script cut at 10^3 and 10^4 statements, in alternations that each give one ratio;
  // the best run of each is printed.
  double perStatement[2] = {1e9, 1e9};
  const int sizes[2] = {1000, 10000};
  BenchAlternations flat;
  for (int round = 0; round < 5 && ok; ++round) {
    double roundPerStatement[2] = {0, 0};
    for (int s = 0; s < 2 && ok; ++s) {
      const double seconds = TimedRun(FlatScript(sizes[s]), folder.Path(), discard);
      ok = seconds >= 0;
      roundPerStatement[s] = seconds / sizes[s];
      perStatement[s] = std::min(perStatement[s], roundPerStatement[s]);
    }
    if (ok) flat.Add(roundPerStatement[0], roundPerStatement[1]);
  }
  if (ok) {
    for (int s = 0; s < 2; ++s)
      std::printf("script of %d statements (pick, print window over 10^3 nodes): %.2f us per statement\n", sizes[s],
                  perStatement[s] * 1e6);
    Target("script_statements_flat", flat, 1.5);
  }

  // A window of 10^4 nodes: its printout alone, then the printout and `expect` of its file.
  if (ok) ok = TimedRun("show-response large.xml new\n", folder.Path(), discard) >= 0;
  if (ok) {
    std::ostringstream printed;
    ok = CATDlgScriptRunner::Run("print window\n", folder.Path(), false, printed) == 0;
    const std::string printout = printed.str().substr(printed.str().find('\n') + 1);
    ok = ok && WriteTextFile(folder.File("large.txt"), printout);
  }
  double printOnly = 1e9, printAndExpect = 1e9;
  for (int round = 0; round < 5 && ok; ++round) {
    const double print = TimedRun("print window\n", folder.Path(), discard);
    const double both = TimedRun("print window\nexpect large.txt\n", folder.Path(), discard);
    ok = print >= 0 && both >= 0;
    printOnly = std::min(printOnly, print);
    printAndExpect = std::min(printAndExpect, both);
  }
  if (ok) {
    const double expectOnly = std::max(printAndExpect - printOnly, 0.0);
    std::printf("print window of 10^4 nodes: %.2f ms, expect of its printout: %.2f ms\n", printOnly * 1e3, expectOnly * 1e3);
    Target("expect_vs_print", expectOnly / printOnly, 1.5);
  } else {
    std::printf("a statement of the benchmark's scripts failed\n");
  }

  CATDialogDriver::Reset();
  if (CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout()) {
    while (pLayout->GetWindowList().Size() > 0) pLayout->GetWindowList()[1]->DeleteWindow();
  }
  CATFrmLayout::DeleteLayout();
  CATApplicationFrame::DeleteFrame();
  (void)Delete_Session("bench");  // always succeeds
  QKTGlobVarsUtil::ResetProcessState();
  return ok ? 0 : 1;
}
