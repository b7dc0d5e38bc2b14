// Query results handed on: to a new PDM window, to the class attributes dialog that opened the
// query dialog as its part picker, and to the external program (argument vector, credentials
// through its standard input, no secret on its command line or in any file).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "TSTFolderWatch.h"
#include "CATFrmWindow.h"
#include "TSTBuildPaths.h"
#include "CATProcess.h"
#include "QKTDocUtil.h"
#include "QKTIPdmNode.h"
#include "QKTPartPicker.h"
#include "QueryTestSupport.h"

namespace {

using tstquery::Obj;

// An opener of the part picker: its replacement is the next opener of the test, or none.
class QueryTestOpener : public QKTPartPickerOpener {
 public:
  QKTPartPickerOpener* UpdateFromPdmNodeAtSync(const QKTIPdmNode_var& ispIPdmNodeOnPart,
                                               const QKTIPdmNode_var&) override {
    m_Parts.push_back(ispIPdmNodeOnPart->GetPdmKey().StdString());
    QKTPartPickerSeam::OpenerReplaced(this, m_pSuccessor);
    return m_pSuccessor;
  }
  QueryTestOpener* m_pSuccessor = nullptr;
  std::vector<std::string> m_Parts;
};

std::string QueryReadFile(const std::string& iPath) {
  std::ifstream in(iPath, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The command lines of the running processes whose first argument is the program.
std::vector<std::string> QueryCommandLinesOf(const std::string& iProgram) {
  std::vector<std::string> lines;
  DIR* pProc = ::opendir("/proc");
  if (!pProc) return lines;
  while (dirent* pEntry = ::readdir(pProc)) {
    const std::string name = pEntry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string line = QueryReadFile("/proc/" + name + "/cmdline");
    if (line.compare(0, iProgram.size(), iProgram) != 0) continue;
    for (char& c : line)
      if (c == '\0') c = ' ';
    lines.push_back(line);
  }
  ::closedir(pProc);
  return lines;
}

// Entries of the folder whose names start with the prefix.
int QueryEntriesStartingWith(const std::string& iFolder, const std::string& iPrefix) {
  int count = 0;
  DIR* pDir = ::opendir(iFolder.c_str());
  if (!pDir) return 0;
  while (dirent* pEntry = ::readdir(pDir))
    if (std::string(pEntry->d_name).compare(0, iPrefix.size(), iPrefix) == 0) ++count;
  ::closedir(pDir);
  return count;
}

bool QueryWaitForStartedPrograms() {
  for (int i = 0; i < 200; ++i) {
    CATReapStartedProcesses();
    if (CATGetStartedProcessCount() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(QueryTest, OpeningInANewPdmWindowShowsTheChosenResultsAsRoots) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-1") + Obj("P-2"));
  std::string error;
  ASSERT_TRUE(CATDialogDriver::Press(pDialog, "OpenInNewPdmWindowButton", &error)) << error;
  CATDialogDriver::EndEvent();
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  ASSERT_NE(pLayout, nullptr);
  CATFrmWindow* pWindow = pLayout->GetCurrentWindow();
  ASSERT_NE(pWindow, nullptr);
  QKTIRepNodeCont_var spIRepNodeCont;
  ASSERT_EQ(QKTDocUtil::GetRepNodeContainer(pWindow, &spIRepNodeCont), S_OK);
  CATListValCATBaseUnknown_var Roots;
  ASSERT_EQ(spIRepNodeCont->GetRepRootNodes(&Roots, 0, 0), S_OK);
  EXPECT_EQ(Keys(Roots), (std::vector<std::string>{"P-1", "P-2"}));
  // The dialog stays with its results.
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-1", "P-2"}));
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(QueryTest, ThePickerHandsOnePartToTheOpenerOfTheMoment) {
  QueryTestOpener first, second, third;
  first.m_pSuccessor = &second;
  second.m_pSuccessor = &third;
  ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&first), S_OK);
  std::string error;
  CATDlgDialog* pFound = CATDialogDriver::FindDialog("QKTQueryDialog", &error);
  QKTQueryDialog* pPicker = dynamic_cast<QKTQueryDialog*>(pFound);
  ASSERT_NE(pPicker, nullptr) << error;
  EXPECT_TRUE(pPicker->IsPartPicker());
  EXPECT_EQ(QKTPartPickerSeam::CountPickers(&first), 1);
  // The session's query dialog is another one.
  QKTQueryDialog* pRemembered = nullptr;
  QKTUserInterfaceUtil::GetQueryDialog(&pRemembered);
  EXPECT_EQ(pRemembered, nullptr);

  // Two results and no selection: only one may be picked.
  Query(pPicker, Obj("P-1") + Obj("P-2"));
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  EXPECT_EQ(pPicker->RunResultAction("OpenInNewPdmWindow"), S_OK);
  EXPECT_EQ(CATDialogDriver::GetShownBoxes().back().id.StdString(), "1142");
  EXPECT_TRUE(first.m_Parts.empty());

  // The opener was replaced meanwhile: the pick reaches its successor.
  QKTPartPickerSeam::OpenerReplaced(&first, &second);
  const int row = 1;
  ActiveList(pPicker)->SetSelect(&row, 1);
  EXPECT_EQ(pPicker->RunResultAction("OpenInNewPdmWindow"), S_OK);
  EXPECT_TRUE(first.m_Parts.empty());
  EXPECT_EQ(second.m_Parts, (std::vector<std::string>{"P-2"}));
  CATDialogDriver::EndEvent();
  EXPECT_EQ(CATDialogDriver::FindDialog("QKTQueryDialog"), nullptr);  // its work is done
  EXPECT_EQ(QKTPartPickerSeam::CountPickers(&third), 0);
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(QueryTest, APickerEndsWithItsOpenerOrWhenCancelled) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "opener ended");
    QueryTestOpener opener;
    ASSERT_EQ(QKTPartPickerSeam::OpenPartPicker(&opener), S_OK);
    CATDlgDialog* pPicker = CATDialogDriver::FindDialog("QKTQueryDialog");
    ASSERT_NE(pPicker, nullptr);
    std::string error;
    if (cancel)
      EXPECT_TRUE(CATDialogDriver::PressDialogButton(pPicker, CATDlgDialog::Cancel, &error)) << error;
    else
      QKTPartPickerSeam::OpenerEnded(&opener);
    CATDialogDriver::EndEvent();
    EXPECT_EQ(CATDialogDriver::FindDialog("QKTQueryDialog"), nullptr);
    EXPECT_EQ(QKTPartPickerSeam::CountPickers(&opener), 0);
    EXPECT_TRUE(opener.m_Parts.empty());
  }
}

class QueryExternalTest : public QueryTest {
 protected:
  void SetUp() override {
    SetEnv("QKT_EXTERNAL_EXEC", QKT_EXTERNAL_PROGRAM);
    SetEnv("QKT_EXTERNAL_RECORD", m_Records.File("record.txt"));
    QueryTest::SetUp();
  }
  TempFolder m_Records;
};

// The program's credentials come through its standard input, a pipe it inherits: no name is
// made in the exchange map for them (the watch sees none while the program runs and after).
TEST_F(QueryExternalTest, TheProgramGetsSevenArgumentsAndTheSecretsOnlyThroughItsInput) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-1") + Obj("P-2"));
  const std::string url = "127.0.0.1:" + std::to_string(m_Server.Port());
  TSTFolderWatch watch(m_ExMap.Path());
  ASSERT_TRUE(watch.Watching());
  struct Case {
    const char* name;
    std::vector<int> selected;
    std::string classArg, keyArg;
    bool started;
  };
  const Case cases[] = {
      {"none selected: the form's class", {}, "Part", "-", true},
      {"one selected", {1}, "Part", "P-2", true},
      {"two selected", {0, 1}, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)std::remove(m_Records.File("record.txt").c_str());
    SetEnv("QKT_EXTERNAL_WAIT_FILE", m_Records.File("go"));
    CATDlgMultiList* pList = ActiveList(pDialog);
    pList->ClearSelect();
    if (!c.selected.empty()) pList->SetSelect(c.selected.data(), static_cast<int>(c.selected.size()));
    if (!c.started) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    std::string error;
    ASSERT_TRUE(CATDialogDriver::Press(pDialog, "ExecuteExternalButton", &error)) << error;
    if (!c.started) {
      EXPECT_EQ(CATDialogDriver::GetShownBoxes().back().id.StdString(), "1142");
      EXPECT_EQ(CATGetStartedProcessCount(), 0);
      continue;
    }
    ASSERT_EQ(CATGetStartedProcessCount(), 1);
    // While it runs: nothing of its credentials in the exchange map; the command line holds no
    // secret.
    EXPECT_EQ(QueryEntriesStartingWith(m_ExMap.Path(), "QktExternal"), 0);
    for (int i = 0; i < 50 && QueryCommandLinesOf(QKT_EXTERNAL_PROGRAM).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const std::string& line : QueryCommandLinesOf(QKT_EXTERNAL_PROGRAM)) {
      EXPECT_EQ(line.find("s3cr3t-pw"), std::string::npos) << line;
      EXPECT_EQ(line.find("<login"), std::string::npos) << line;
    }
    ASSERT_TRUE(WriteTextFile(m_Records.File("go"), "go"));
    ASSERT_TRUE(QueryWaitForStartedPrograms());
    (void)std::remove(m_Records.File("go").c_str());
    const std::string record = QueryReadFile(m_Records.File("record.txt"));
    std::istringstream lines(record);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    ASSERT_EQ(got.size(), 11u) << record;
    EXPECT_EQ(got[0], std::string("arg 0: ") + QKT_EXTERNAL_PROGRAM);
    EXPECT_EQ(got[1], "arg 1: " + url);
    EXPECT_EQ(got[2], "arg 2: anna");
    EXPECT_EQ(got[3], "arg 3: @/dev/fd/0");
    EXPECT_EQ(got[4], "arg 4: " + c.classArg);
    EXPECT_EQ(got[5], "arg 5: " + c.keyArg);
    EXPECT_EQ(got[6], "arg 6: @/dev/fd/0");  // the same document for both secrets
    EXPECT_EQ(got[7], "credentials: pipe");
    EXPECT_EQ(got[8], "password length: 9");
    EXPECT_EQ(got[9], "loginXml length: " + std::to_string(std::string("<login a=\"1\">\n<b>x</b></login>").size()));
    EXPECT_EQ(record.find("s3cr3t-pw"), std::string::npos);
  }
  const std::vector<std::string> made = watch.NamesMade();
  for (const std::string& name : made) {
    EXPECT_EQ(name.find("QktExternal"), std::string::npos) << name;
    EXPECT_EQ(name.find("Credentials"), std::string::npos) << name;
  }
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

// With the host's own authentication the session keeps no password: the program reads an empty one.
class QueryWinAuthExternalTest : public QueryExternalTest {
 protected:
  void SetUp() override {
    m_SessionSettings = "<passwordEncryption name=\"WinAuth\"/>";
    QueryExternalTest::SetUp();
  }
};

TEST_F(QueryWinAuthExternalTest, AnEmptyPasswordReachesTheProgramEmpty) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  std::string error;
  ASSERT_TRUE(CATDialogDriver::Press(pDialog, "ExecuteExternalButton", &error)) << error;
  ASSERT_TRUE(QueryWaitForStartedPrograms());
  const std::string record = QueryReadFile(m_Records.File("record.txt"));
  EXPECT_NE(record.find("password length: 0\n"), std::string::npos) << record;
  EXPECT_EQ(QueryEntriesStartingWith(m_ExMap.Path(), "QktExternal"), 0);
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

class QueryMissingExternalTest : public QueryTest {
 protected:
  void SetUp() override {
    SetEnv("QKT_EXTERNAL_EXEC", "/nonexistent/QKTExternal");
    QueryTest::SetUp();
  }
};

TEST_F(QueryMissingExternalTest, AProgramThatCannotStartIsToldAndLeavesNoFile) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  std::string error;
  ASSERT_TRUE(CATDialogDriver::Press(pDialog, "ExecuteExternalButton", &error)) << error;
  EXPECT_EQ(CATDialogDriver::GetShownBoxes().back().id.StdString(), "1105");
  EXPECT_EQ(QueryEntriesStartingWith(m_ExMap.Path(), "QktExternal"), 0);
  EXPECT_EQ(CATDialogDriver::FindDialog("QKTQueryDialog"), pDialog);  // the dialog stays
}

// The stand-in program takes credentials only where no other user may read them: the pipe of its
// input the add-in hands them over in, or a file of the user's alone (as earlier versions wrote
// it); its input without a hand-over (/dev/null), a file others may read, a link, or a login XML
// marker other than the password's are refused.
class QueryExternalProgram : public QKTHostTest {};

TEST_F(QueryExternalProgram, TakesCredentialsOnlyFromItsInputOrAFileOfTheUsersAlone) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  const std::string document = "<credentials><password>pw</password><loginXml>&lt;l/&gt;</loginXml></credentials>";
  const std::string file = folder.File("QktCredentials.xml"), open = folder.File("open.xml"), link = folder.File("link.xml");
  ASSERT_TRUE(WriteTextFile(file, document));
  ASSERT_TRUE(WriteTextFile(open, document));
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0644), 0);
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  struct Case {
    const char* what;
    std::string password, loginXml;
    bool handOver;
    std::string recorded;  // what the program recorded after its arguments
    int exitCode;
  };
  const std::string read = "password length: 2\nloginXml length: 4\n";
  const Case cases[] = {
      {"its input", "@/dev/fd/0", "@/dev/fd/0", true, "credentials: pipe\n" + read, 0},
      {"a file of the user's alone", "@" + file, "@" + file, false, "credentials: file\n" + read, 0},
      {"its input without a hand-over", "@/dev/fd/0", "@/dev/fd/0", false, "credentials refused\n", 3},
      {"a file others may read", "@" + open, "@" + open, false, "credentials refused\n", 3},
      {"a link", "@" + link, "@" + link, false, "credentials refused\n", 3},
      {"another login XML marker", "@/dev/fd/0", "@" + file, true, "credentials refused\n", 3},
      {"no marker", "pw", "<l/>", false, "credentials: none\n" + read, 0},
  };
  const std::string record = folder.File("record.txt");
  SetEnv("QKT_EXTERNAL_RECORD", record);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)std::remove(record.c_str());
    CATProcessRequest request;
    request.arguments = {QKT_EXTERNAL_PROGRAM, "url", "anna", c.password, "Part", "-", c.loginXml};
    request.discardOutput = true;
    request.handOverInput = c.handOver;
    request.handOverText = document;
    CATProcessResult result;
    ASSERT_EQ(CATRunProcess(request, &result), S_OK) << result.error;
    EXPECT_EQ(result.exitCode, c.exitCode);
    const std::string recorded = QueryReadFile(record);
    const size_t after = recorded.find("arg 6: ");
    ASSERT_NE(after, std::string::npos) << recorded;
    EXPECT_EQ(recorded.substr(recorded.find('\n', after) + 1), c.recorded + "end\n");
  }
}

}  // namespace
