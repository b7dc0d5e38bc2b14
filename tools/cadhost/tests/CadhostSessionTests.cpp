// The demo's PDM session end to end: demo/session.qkts under --strict against the stateful PDM
// service of demo/dataset, through `./run demo-session` (the service as a process of its own on
// an ephemeral port, stopped on every way out) and against the service in this process for the
// case of a wrong password.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "PdmDataset.h"
#include "TSTBuildPaths.h"
#include "PdmStatefulService.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTDemoService.h"

namespace {

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::DemoMd5Hex;
using tst_demo_service::DemoShell;
using tst_demo_service::kDemoPassword;

// Where a text appears that would give the password away: the password, its XML-escaped
// beginning, its digest. Empty when none does.
std::string DemoLeak(const std::string& iText) {
  for (const std::string& secret : {std::string(kDemoPassword), std::string("p&lt;&amp;"), DemoMd5Hex(kDemoPassword)})
    if (iText.find(secret) != std::string::npos) return secret;
  return std::string();
}

// The processes whose command line names the text.
std::vector<std::string> DemoProcessesNaming(const std::string& iText) {
  std::vector<std::string> found;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid())) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find(iText) != std::string::npos) found.push_back(pid + ": " + text.str());
  }
  return found;
}

// The last progress line of a task ("[TASK] ..." to the end of its line); "" when the task
// printed none. Progress goes to standard error as it happens while the trace on standard output
// is written in blocks, so in the output of both a progress line may begin inside a trace line.
std::string DemoLastProgressLine(const std::string& iOutput, const std::string& iTask) {
  const size_t at = iOutput.rfind("[" + iTask + "] ");
  if (at == std::string::npos) return std::string();
  return iOutput.substr(at, iOutput.find('\n', at) - at);
}

size_t DemoCount(const std::string& iText, const std::string& iPart) {
  size_t count = 0;
  for (size_t at = iText.find(iPart); at != std::string::npos; at = iText.find(iPart, at + 1)) ++count;
  return count;
}

TEST(CadhostDemo, TheSessionRunsThroughTheRunScriptAndGivesNoPasswordAway) {
  TempFolder folder;
  const std::string demo = folder.File("demo");
  const TSTProgramRun run =
      TSTRunProgram(std::string(QKT_SOURCE_FOLDER) + "/run", {"demo-session"}, "",
                    {"QKT_BUILD_DIR=" + std::string(QKT_BUILD_FOLDER), "QKT_DEMO_DIR=" + demo,
                     "QKT_DEMO_PASSWORD=" + std::string(kDemoPassword), "QKT_DEBUG=ON3",
                     "QKT_SOAPCLIENT_RECORD=" + demo + "/soapclient.record",
                     "QKT_TRANSCEIVER_RECORD=" + demo + "/transceiver.record"},
                    folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"> set QKTLoginPassword $QKT_DEMO_PASSWORD\n", "> expect session-window.txt\n",
                           "> expect session-updated.txt\n", "> expect session-versions.txt\n",
                           "> command QKTGenWksLogoutCmdHdr\n"})
    EXPECT_THAT(run.output, ::testing::HasSubstr(line));
  EXPECT_EQ(DemoLeak(run.output), "") << "in the output and its trace";
  // Of the progress lines only each task's last one is compared: the load's, the
  // synchronization's (through all its groups, also those after the last one it sent) and the
  // update's.
  const std::pair<const char*, const char*> lastLines[] = {
      {"load A-100", "[load A-100] 5/5 A-100.CATProduct 1 KB"},
      {"QKTUpdatePdmCmdHdr", "[QKTUpdatePdmCmdHdr] 3/3 Synchronizing with the PDM ..."},
      {"QKTUpdatePdmMgr", "[QKTUpdatePdmMgr] 5/5 Done"},
  };
  for (const auto& [task, line] : lastLines) EXPECT_EQ(DemoLastProgressLine(run.output, task), line) << run.output;
  // What the session left in the PDM: the added bolt is a new instance of the bolt already
  // there (no new item) in the bill of material's line of the bolts, which counts three now,
  // the drive unit's model has a second version and nothing stays locked.
  const std::string state = ReadTextFile(demo + "/state/state.xml");
  EXPECT_EQ(DemoCount(state, "<o>"), 9u) << state;
  EXPECT_EQ(DemoCount(state, "<a name=\"related_relationship\">P-301</a>"), 1u) << state;
  const size_t bolts = state.find("<r><a name=\"id\">R-3</a>");
  ASSERT_NE(bolts, std::string::npos) << state;
  const std::string line = state.substr(bolts, state.find("</r>", bolts) - bolts);
  EXPECT_THAT(line, ::testing::HasSubstr("<a name=\"quantity\">3</a>"));
  EXPECT_THAT(line, ::testing::HasSubstr("<v name=\"CatiaInstanceNames\">{P-301.1}{P-301.2}{P-301.3}</v>"));
  EXPECT_THAT(line, ::testing::HasSubstr("<v name=\"CatiaMatrixIndices\">{1}{2}{3}</v>"));
  EXPECT_EQ(DemoCount(state, "<file path=\""), 6u) << state;  // five files, the drive unit's twice
  EXPECT_THAT(state, ::testing::Not(::testing::HasSubstr("QktIsCheckedOutBy"))) << state;
  // Neither in the exchange map, the service's state, the users file nor the recorded command lines.
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(demo)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(DemoLeak(ReadTextFile(entry.path().string())), "");
  }
  EXPECT_EQ(std::filesystem::status(demo + "/users").permissions() & std::filesystem::perms::mask,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_THAT(DemoProcessesNaming(demo), ::testing::IsEmpty());

  // A script that fails: exit 1 with its line, and the service stopped all the same.
  ASSERT_TRUE(WriteTextFile(folder.File("failing.qkts"), "print headers\nfrobnicate\n"));
  const TSTProgramRun failing =
      TSTRunProgram(std::string(QKT_SOURCE_FOLDER) + "/run", {"demo-session"}, "",
                    {"QKT_BUILD_DIR=" + std::string(QKT_BUILD_FOLDER), "QKT_DEMO_DIR=" + demo,
                     "QKT_DEMO_SCRIPT=" + folder.File("failing.qkts")},
                    folder.Path(), 240);
  EXPECT_EQ(failing.exitCode, 1) << failing.output;
  EXPECT_THAT(failing.output, ::testing::HasSubstr("line 2: unknown verb \"frobnicate\"\n"));
  EXPECT_THAT(DemoProcessesNaming(demo), ::testing::IsEmpty());
}

TEST_F(CadhostDemoServiceTest, AWrongPasswordIsRefusedOnceAndEndsTheScript) {
  const TSTProgramRun run = RunStrictScript(std::string(QKT_DEMO_FOLDER) + "/session.qkts", "not-the-password");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  size_t boxes = 0;
  for (size_t at = run.output.find("[Message box]"); at != std::string::npos; at = run.output.find("[Message box]", at + 1)) ++boxes;
  // Reported once, in the information list (it holds the service's message): no box, and the
  // login's line ends the strict script.
  EXPECT_EQ(boxes, 0u) << run.output;
  EXPECT_THAT(run.output, ::testing::EndsWith("> ok\nline 11: the statement ended in a failure shown in the information list\n"));
}

// The demo's session up to the expand of the gearbox's bill of material (its printouts' golden
// files are not beside the script the test writes), then the statements given.
std::string DemoSessionUntilTheExpand(const std::string& iThen, int* oLines) {
  const std::string session = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/session.qkts");
  std::string statements;
  *oLines = 0;
  std::istringstream in(session);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("expect ", 0) == 0) continue;
    statements += line + "\n";
    ++*oLines;
    if (line == "command \"MultiExpandArasPart BOM->BOM\"") break;
  }
  std::istringstream then(iThen);
  for (std::string line; std::getline(then, line);) ++*oLines;
  return statements + iThen;
}

// After the expand the gearbox holds two relations of one label ("Uses (Part BOM)"): the housing
// below the second is picked through its path, and a path that ends on both relations is refused
// as ambiguous. The transcript starts with the session itself.
TEST_F(CadhostDemoServiceTest, APickReachesTheHousingBelowTheSecondOfTwoLikeRelations) {
  int lines = 0;
  const std::string script = DemoSessionUntilTheExpand("pick \"A-100, Gearbox/Uses (Part BOM)/P-300, Housing, A\"\n"
                                                       "print window\n"
                                                       "pick \"A-100, Gearbox/Uses (Part BOM)\"\n",
                                                       &lines);
  ASSERT_THAT(script, ::testing::HasSubstr("command \"MultiExpandArasPart BOM->BOM\"\npick"));
  ASSERT_TRUE(WriteTextFile(m_folder.File("pick.qkts"), script));
  const TSTProgramRun run = RunStrictScript(m_folder.File("pick.qkts"));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, ::testing::StartsWith("> # The PDM session of ./run demo")) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("A-100, Gearbox\n"
                                               "  Uses (Part BOM)\n"
                                               "    A-200, Drive unit\n"
                                               "      Uses (Part BOM)\n"
                                               "        P-301, Bolt M8, A\n"
                                               "  Uses (Part BOM)\n"
                                               "    P-300, Housing, A *\n"))
      << run.output;
  EXPECT_THAT(run.output, ::testing::EndsWith("line " + std::to_string(lines) +
                                              ": \"A-100, Gearbox/Uses (Part BOM)\" is ambiguous: it names 2 nodes\n"))
      << run.output;
}

// A duplicate-and-delete of the drive unit whose class-attributes dialog the user closes: the
// server drops the transaction, the drive unit keeps its part number and is not left changed,
// the information list says the action was cancelled. A later, unrelated Synchronize (one more
// bolt in the checked-out drive unit) goes through without a dialog: it carries nothing of the
// cancelled duplicate, and the drive unit stays in the PDM.
TEST_F(CadhostDemoServiceTest, ACancelledDuplicateIsTakenBackAndLeavesNothingForTheNextUpdate) {
  const std::string script =
      "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
      "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n"
      "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\nset Assembly/item_number A-*\nok\n"
      "select Assembly/AttributeList \"A-100, Gearbox\"\npress OpenInNewPdmWindowButton\ncancel\n"
      "pick \"A-100, Gearbox\"\ncommand \"MultiExpandArasPart BOM->BOM\"\n"
      "pick \"A-100, Gearbox\"\ncommand QKTPdmWksCtxLoadStructureCmdHdr\n"
      "switch-window A-100.CATProduct\npick A-200.1\ncommand QKTGenWksCtxDuplicateDeleteCmdHdr\n"
      "in QKTCreateClassAttrsDialog\nprint dialog\nclose\n"
      "print infolist\nprint tree\n"
      "switch-window \"A-100, Gearbox (logged in as demo)\"\n"
      "pick \"A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit\"\nanswer Question yes\ncommand QKTPdmWksCtxCheckOutCmdHdr\n"
      "switch-window A-100.CATProduct\nproduct add-instance A-200.1 P-301.CATPart\n"
      "command QKTGenWksSynchronizeCmdHdr\nin QKTUpdateParamsDialog\npress UpdateButton\nprint dialog\nclose\n"
      "print tree\n";
  ASSERT_TRUE(WriteTextFile(m_folder.File("duplicate.qkts"), script));
  const TSTProgramRun run = RunStrictScript(m_folder.File("duplicate.qkts"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The dialog opened for the duplicate, filled from its source.
  const size_t closed = run.output.find("> close\n");
  ASSERT_NE(closed, std::string::npos) << run.output;
  EXPECT_THAT(run.output.substr(0, closed), ::testing::HasSubstr("CATDlgEditor \"name\" cell 1,1 style 0x0 enabled shown \"Drive unit\""));
  // Closed: cancelled, the rename and the marks taken back.
  const size_t synchronize = run.output.find("> command QKTGenWksSynchronizeCmdHdr\n");
  ASSERT_NE(synchronize, std::string::npos) << run.output;
  const std::string afterClose = run.output.substr(closed, synchronize - closed);
  EXPECT_THAT(afterClose, ::testing::HasSubstr("Action Cancelled"));
  EXPECT_THAT(afterClose, ::testing::HasSubstr("\nA-100 (A-100.CATProduct)\n  A-200.1 [A-200] (A-200.CATProduct)\n"));
  EXPECT_THAT(afterClose, ::testing::Not(::testing::HasSubstr("DUPLICATE")));
  EXPECT_THAT(afterClose, ::testing::Not(::testing::HasSubstr("dirty")));
  // The later Synchronize: no dialog of the duplicate, the update done.
  const std::string afterSynchronize = run.output.substr(synchronize);
  EXPECT_THAT(afterSynchronize, ::testing::Not(::testing::HasSubstr("QKTCreateClassAttrsDialog")));
  EXPECT_THAT(afterSynchronize, ::testing::Not(::testing::HasSubstr("DUPLICATE")));
  EXPECT_THAT(afterSynchronize, ::testing::HasSubstr("\"The action was successful.\""));
  EXPECT_THAT(afterSynchronize, ::testing::HasSubstr("    P-301.3 [P-301] (P-301.CATPart)\n"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.state.Item("A-200") != nullptr);
    EXPECT_TRUE(v.state.Item("D-200") != nullptr);
    EXPECT_EQ(v.state.ItemCount(), 9u);
    // The drive unit's part and model, and nothing else of its number (no "A-200-DUPLICATE").
    EXPECT_EQ(v.state.Match("", "item_number", "A-200*").size(), 2u);
    EXPECT_TRUE(v.transactions.empty());
  });
}

// Where the bolt is used: the expand from the right end of the bill of material shows the
// assembly above it.
TEST_F(CadhostDemoServiceTest, TheWhereUsedExpandShowsTheAssemblyAboveAPart) {
  ASSERT_TRUE(WriteTextFile(m_folder.File("usedin.qkts"),
                            "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\n"
                            "set QKTLoginUser demo\nset QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n"
                            "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Part\n"
                            "set Part/item_number P-301\nok\nselect Part/AttributeList \"P-301, Bolt M8, A\"\n"
                            "press OpenInNewPdmWindowButton\ncancel\n"
                            "pick \"P-301, Bolt M8, A\"\ncommand \"SingleExpandArasPart BOM<-BOM\"\nprint window\n"));
  const TSTProgramRun run = RunStrictScript(m_folder.File("usedin.qkts"));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::EndsWith("> print window\n"
                                              "window \"P-301, Bolt M8, A (logged in as demo)\" document \"1.QKTDoc\" current visible "
                                              "background 0.90 0.93 0.96\n"
                                              "P-301, Bolt M8, A *\n"
                                              "  Used In (Part BOM)\n"
                                              "    A-200, Drive unit\n"));
}

// The gearbox's structure loaded again over unsaved changes of the housing and of the gearbox
// (QKTUI/scripttests/load/reload-kept.qkts with its golden printouts): the documents the reload
// keeps, the gearbox on the user's No, keep what the user changed; the one given up on Yes is
// the file's again. One question per reload.
TEST_F(CadhostDemoServiceTest, AReloadLeavesTheUnsavedChangesInTheDocumentsItKeeps) {
  const TSTProgramRun run =
      RunStrictScript(std::string(QKT_LOAD_SCRIPTS) + "/reload-kept.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(DemoCount(run.output, "[Message box] Document already open\n"), 2u) << run.output;
}

TEST_F(CadhostDemoServiceTest, AServiceStoppedAfterTheCheckOutEndsTheScriptAtTheNextCall) {
  // The session up to the check-out of the drive unit and the printout of the PDM window.
  const std::string session = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/session.qkts");
  std::string statements;
  int lines = 0;
  std::istringstream in(session);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("expect ", 0) == 0) continue;  // the golden files are not beside this shell
    statements += line + "\n";
    ++lines;
    if (line == "command QKTPdmWksCtxCheckOutCmdHdr") break;
  }
  ASSERT_THAT(statements, ::testing::EndsWith("command QKTPdmWksCtxCheckOutCmdHdr\n"));
  statements += "print window\n";
  ++lines;
  DemoShell shell({"--strict"}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  shell.Type(statements);
  ASSERT_TRUE(shell.ReadUntil("    A-200, Drive unit *\n")) << shell.Output();
  bool locked = false;
  m_server.ReadState([&locked](const pdmserver::PdmStateView& v) {
    const pdmserver::PdmItem* item = v.state.Item("A-200");
    locked = item && item->lockedBy == "demo";
  });
  EXPECT_TRUE(locked) << shell.Output();
  m_server.Stop();
  const size_t before = shell.Output().size();

  // The check-in that follows cannot reach the service: its line ends the script.
  shell.Type("pick \"A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit\"\nanswer Question yes\n"
             "command QKTPdmWksCtxCheckInCmdHdr\nprint window\n");
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 1) << shell.Output();
  EXPECT_THAT(shell.Output(), ::testing::EndsWith("line " + std::to_string(lines + 3) +
                                                  ": the statement ended in a failure shown in the information list\n"))
      << shell.Output();
  // Nothing after the failing line runs.
  EXPECT_THAT(shell.Output().substr(before), ::testing::Not(::testing::HasSubstr("> print window"))) << shell.Output();
  EXPECT_THAT(DemoProcessesNaming(m_folder.Path()), ::testing::IsEmpty());
}

// A delete in a PDM window that the PDM refuses (the gearbox is checked out by another user, in
// a copy of the demo dataset): the shell's Edit Delete on the picked node, confirmed; the user
// reads the PDM's reason in the information list, and the window, the session's PDM graph and
// the PDM itself keep the gearbox (the same golden printouts before and after).
class CadhostDeleteRefusedTest : public CadhostDemoServiceTest {
 protected:
  void SetUp() override { StartService(DemoDatasetHeldBy("Gearbox", "bob")); }
};

TEST_F(CadhostDeleteRefusedTest, TheWindowAndTheGraphStayAndTheUserReadsWhy) {
  const TSTProgramRun run =
      RunStrictScript(std::string(QKT_DELETE_SCRIPTS) + "/delete-refused.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(DemoCount(run.output, "> delete\n"), 1u) << run.output;
  bool kept = false;
  m_server.ReadState([&kept](const pdmserver::PdmStateView& v) { kept = v.state.Item("A-100") != nullptr; });
  EXPECT_TRUE(kept);
}

// Deletes in PDM windows that the PDM carries out, against the demo dataset: the relation below
// the drive unit, then the bolt from a window of its own. The windows and the session's PDM graph
// lose what was deleted, a new expand brings none of it back (golden printouts), and the service's
// state holds neither any more, nor the bolt's CATIA file object, while the rest stays.
TEST_F(CadhostDemoServiceTest, ADeleteTakesWhatThePdmDeletedOutOfTheWindowsAndTheGraph) {
  const TSTProgramRun run =
      RunStrictScript(std::string(QKT_DELETE_SCRIPTS) + "/delete.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(DemoCount(run.output, "> delete\n"), 2u) << run.output;
  const std::string state = ReadTextFile(m_folder.File("state/state.xml"));
  for (const char* gone : {"R-3", "P-301", "R-13", "D-301"})
    EXPECT_EQ(state.find(std::string("<a name=\"id\">") + gone + "</a>"), std::string::npos) << gone;
  for (const char* kept : {"A-100", "A-200", "P-300", "R-1", "R-2", "D-200", "D-300"})
    EXPECT_NE(state.find(std::string("<a name=\"id\">") + kept + "</a>"), std::string::npos) << kept;
}

// A delete of a part that the PDM window does not show in a structure, while the PDM uses it in
// one: the PDM refuses it and says why (golden printouts); the part, its CATIA file object and
// the bill of material that uses it all stay in the service's state.
TEST_F(CadhostDemoServiceTest, ADeleteOfAPartUsedInAStructureIsRefusedByThePdm) {
  const TSTProgramRun run = RunStrictScript(std::string(QKT_DELETE_SCRIPTS) + "/delete-used.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string state = ReadTextFile(m_folder.File("state/state.xml"));
  for (const char* kept : {"P-301", "D-301", "R-3", "R-13"})
    EXPECT_NE(state.find(std::string("<a name=\"id\">") + kept + "</a>"), std::string::npos) << kept;
}

// A part created through the create dialog against the demo dataset: the form's number field
// shows the next part number of the dataset's counter (golden printout), the user names the part
// and confirms; the PDM window shows the new part, and the service's state holds it with that
// number and name.
TEST_F(CadhostDemoServiceTest, APartCreatedThroughTheCreateDialogTakesTheNumberThePdmHandsOut) {
  const TSTProgramRun run =
      RunStrictScript(std::string(QKT_CREATE_SCRIPTS) + "/create-demo.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string state = ReadTextFile(m_folder.File("state/state.xml"));
  EXPECT_THAT(state, ::testing::ContainsRegex("<o><a name=\"id\">[^<]*</a><a name=\"itemtype\">Part</a>"
                                              "<a name=\"item_number\">P-400</a><a name=\"name\">Washer M8</a>"));
}

}  // namespace

// The loopback PDM as a program of its own (pdmserver, as ./run demo starts it), started on a
// port and, for a restart, killed by its process id (which resets the connections kept alive to
// it) and started again on the same port with a fresh state folder.
class PdmServerProcess {
 public:
  PdmServerProcess(const TempFolder& iFolder) : m_folder(iFolder) {}
  ~PdmServerProcess() { Kill(); }
  PdmServerProcess(const PdmServerProcess&) = delete;
  PdmServerProcess& operator=(const PdmServerProcess&) = delete;

  // Starts the program over the demo dataset (on the port given, any with 0); false with the
  // reason in oWhy when it does not tell its port.
  bool Start(int iPort, std::string* oWhy) {
    const std::string state = m_folder.File("state-" + std::to_string(++m_runs));
    std::filesystem::create_directories(state);
    const std::string port = m_folder.File("port-" + std::to_string(m_runs));
    const std::string log = m_folder.File("pdmserver-" + std::to_string(m_runs) + ".log");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, port.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = {PDMSERVER_PROGRAM, "--port", std::to_string(iPort), "--dataset",
                                     std::string(QKT_DEMO_FOLDER) + "/dataset", "--users", m_folder.File("users"),
                                     "--state-out", state};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::vector<std::string> env = TSTChildEnvironment({});
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    if (posix_spawn(&m_pid, PDMSERVER_PROGRAM, &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // A minute at most: a busy machine (or a sanitized build) is slow to load the dataset.
    for (int i = 0; i < 600 && m_pid > 0; ++i) {
      const std::string text = ReadTextFile(port);
      if (text.find('\n') != std::string::npos) {
        m_port = std::atoi(text.c_str());
        if (m_port > 0) return true;
        break;
      }
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    *oWhy = "pdmserver did not start: " + ReadTextFile(log);
    return false;
  }
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  int Port() const { return m_port; }

 private:
  const TempFolder& m_folder;
  pid_t m_pid = -1;
  int m_port = 0;
  int m_runs = 0;
};

// The file transfer program of an update cut off: the PDM restarted while it held its login (which
// ends the host's PDM session too), or the program ended before it wrote its result. The user reads
// that the PDM session ended and is offered a new login, or that the program ended without a result
// and why, instead of the program's or the transport's words alone.
TEST(CadhostTransferCutOff, TheUserReadsWhyTheTransferEnded) {
  struct Case {
    const char* name;
    const char* script;  // the transfer program's test script, "@" for the file it holds on
    bool restart;        // the PDM restarted (killed, started again on its port) while it holds
    const char* after;   // the statements after the update's button
    std::vector<std::string> told, notTold;
  };
  const std::vector<Case> cases = {
      // The session's end closes the update's dialog.
      {"the PDM restarted", "pause-after = 0|@", true, "print infolist\n",
       {"The file transfer program could not upload the files: the PDM session has ended, because the PDM system was "
        "restarted or the connection to it was lost. Log in again, then repeat what you did.",
        "[Message box] Session timed out\nThe PDM session has timed out.\nLog in again with the current settings?",
        "The file \"A-200.CATProduct\" could not be uploaded: the PDM session had ended"},
       {"could not upload all files", "could not log out", "End of file", "SESSION_TIMEOUT"}},
      {"no result written", "hold-after = 0|@", false, "print dialog\nclose\nprint infolist\n",
       {"The file transfer program ended without a result (it wrote no \"uploadResult.xml\"): it ended with the exit "
        "code 9."},
       {"cannot be opened", "session has ended"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::filesystem::create_directories(folder.File("xmap"));
    ASSERT_TRUE(WriteTextFile(folder.File("users"), pdmserver::PdmUserLine("demo", DemoMd5Hex(kDemoPassword), 1000) + "\n"));
    std::filesystem::permissions(folder.File("users"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    PdmServerProcess server(folder);
    std::string why;
    ASSERT_TRUE(server.Start(0, &why)) << why;
    const std::vector<std::string> environment = {
        "QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(server.Port()) + "/QKTConnector",
        "QKT_SCHEMA_FILE=" + std::string(QKT_DEMO_FOLDER) + "/schema.xml", "QKT_XMAP=" + folder.File("xmap"),
        "QKT_SOAP_CLIENT_CALL_PATH=" + TSTStoryProgram("soapclient"),
        "QKT_FILE_CLIENT_CALL_PATH=" + TSTStoryProgram("transceiver"), "QKT_USE_CFT=YES_SINGLE",
        "QKT_TRANSCEIVER_SCRIPT=" + folder.File("transceiver-script"), "QKT_DEMO_PASSWORD=" + std::string(kDemoPassword)};
    // The demo's session up to the edit in the product window after the check-out of the drive unit.
    std::string statements;
    std::istringstream in(ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/session.qkts"));
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("expect ", 0) == 0) continue;  // the golden files are not beside this shell
      statements += line + "\n";
      if (line.rfind("product set-property", 0) == 0) break;
    }
    DemoShell shell({}, environment, folder.Path());
    ASSERT_TRUE(shell.Started());
    shell.Type(statements + "print infolist\n");
    ASSERT_TRUE(shell.ReadUntil("> product set-property")) << shell.Output();
    ASSERT_TRUE(shell.ReadUntil("> print infolist\ninfolist: none\n", shell.Output().rfind("> product set-property")))
        << shell.Output();
    const size_t before = shell.Output().size();
    // The update, its transfer program held after its login.
    const std::string held = folder.File("transceiver-held");
    std::string script = c.script;
    script.replace(script.find('@'), 1, held);
    ASSERT_TRUE(WriteTextFile(folder.File("transceiver-script"), script + "\n"));
    shell.Type("answer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\n"
               "press UpdateButton\n" + std::string(c.after));
    for (int i = 0; i < 1200 && ::access(held.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::access(held.c_str(), F_OK), 0) << shell.Output();
    if (c.restart) {
      const int port = server.Port();
      server.Kill();
      ASSERT_TRUE(server.Start(port, &why)) << why;
    }
    std::filesystem::remove(held);
    shell.EndInput();
    EXPECT_EQ(shell.Finish(), 0) << shell.Output().substr(before);
    const std::string told = shell.Output().substr(before);
    for (const std::string& text : c.told) EXPECT_THAT(told, ::testing::HasSubstr(text)) << told;
    for (const std::string& text : c.notTold) EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr(text))) << told;
  }
}
