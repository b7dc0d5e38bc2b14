// Loads and opens of items that hold no structure or file of the kind the command needs (a part
// opened, a part loaded without bill of material, a CATIA document loaded with one), and the load
// of a part whose bill of material the PDM window did not expand, and the load of the parts whose
// bounding boxes are marked, from a part below the window's root, end to end:
// session scripts of demo-load/ under --strict against the stateful PDM service of the demo
// dataset (BOM mode) or of a copy whose session keeps no bill of material (file mode). The user is told why nothing came in (the
// message box, answered by the script), the exchange map takes no file for it (the scripts'
// goldens), the PDM holds what it held, and the CATIA document the message points to comes in.
// Files another program left in the exchange map under the names of the demo's documents are
// never taken for those documents, neither by a load nor by an Open command (exmap-*.qkts).
#include <cerrno>
#include <clocale>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"
#include "TSTRawSocket.h"

namespace {
namespace cadhost_demo_load_tests {

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::SavedBy;
using tst_demo_service::WithAnyProcessInClientFiles;
using tst_demo_service::kDemoPassword;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kScripts = QKT_DEMO_LOAD_SCRIPTS;

// One story: the script, whether the session keeps a bill of material, the texts the user read,
// in the order shown, the CATIA file that comes in at the end with the dataset's file it is, and
// the files another program wrote into the exchange map before the story (name and text); with
// boxes, the bounding boxes are on and the PDM gives every CATIA document a box.
struct LoadStoryCase {
  const char* script;
  bool bom;
  std::vector<std::string> told;
  const char* file;
  const char* source;
  std::vector<std::pair<std::string, std::string>> exmap = {};
  bool boxes = false;
};

class CadhostDemoLoadTest : public CadhostDemoServiceTest, public ::testing::WithParamInterface<LoadStoryCase> {
 protected:
  void SetUp() override {
    if (GetParam().boxes) return StartService(BoxedDemoDataset());
    if (GetParam().bom) return CadhostDemoServiceTest::SetUp();
    const std::string dataset = FileModeDemoDataset();
    StartService(dataset);
  }
  // A copy of the demo dataset whose CATIA documents have bounding boxes, and whose drive unit
  // holds one bolt through a relation of its own (a box per part of the bill of material).
  std::string BoxedDemoDataset() {
    const std::string dataset = CopyDemoDataset();
    for (const char* file : {"A-100.CATProduct", "A-200.CATProduct", "P-300.CATPart", "P-301.CATPart"})
      EXPECT_TRUE(InsertBefore(dataset + "/items.xml", std::string("<a name=\"native_file\">") + file + "</a>",
                               "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"bbox_xmin\">0</v>"
                               "<v name=\"bbox_xmax\">10</v><v name=\"bbox_ymin\">0</v><v name=\"bbox_ymax\">10</v>"
                               "<v name=\"bbox_zmin\">0</v><v name=\"bbox_zmax\">10</v></a>"));
    std::string relations = ReadTextFile(dataset + "/relations.xml");
    const size_t from = relations.find("<r><a name=\"id\">R-3</a>");
    const size_t to = relations.find("</r>", from);
    EXPECT_NE(to, std::string::npos) << relations;
    if (to == std::string::npos) return dataset;
    std::string bolt =
        "<r><a name=\"id\">R-3</a><a name=\"relationtype\">Part BOM</a><a name=\"source_relationship\">A-200</a>"
        "<a name=\"related_relationship\">P-301</a><a name=\"quantity\">1</a><a name=\"QktInfo\" "
        "type=\"GenericNameValueList\"><v name=\"CatiaInstanceName\">P-301.1</v><v name=\"CatiaUnit\">1.0</v>";
    const char* const matrix[16] = {"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0", "-20", "0", "10", "1"};
    for (int i = 0; i < 16; ++i)
      bolt += "<v name=\"CatiaMatrix" + std::to_string(i / 4 + 1) + std::to_string(i % 4 + 1) + "\">" + matrix[i] + "</v>";
    relations.replace(from, to - from, bolt + "</a>");
    EXPECT_TRUE(WriteTextFile(dataset + "/relations.xml", relations));
    std::string unit = ReadTextFile(dataset + "/files/D-200/1");
    const size_t second = unit.find("    <Instance name=\"P-301.2\"");
    const size_t end = unit.find("/>\n", second);
    EXPECT_NE(end, std::string::npos) << unit;
    if (end != std::string::npos) unit.erase(second, end + 3 - second);
    EXPECT_TRUE(WriteTextFile(dataset + "/files/D-200/1", unit));
    return dataset;
  }
};

TEST_P(CadhostDemoLoadTest, TellsWhatDoesNotComeInAndWhyAndBringsTheDocument) {
  const LoadStoryCase& c = GetParam();
  for (const auto& [name, text] : c.exmap) ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/" + name, text));
  std::vector<std::string> environment = Environment(kDemoPassword);
  if (c.boxes) environment.push_back("QKT_BNDBOX_SUPPORT=ON");
  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + c.script, "--strict"}, "", environment, m_folder.Path(), 240);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // No error: neither an internal one nor one that says a document opened could not be opened.
  EXPECT_THAT(run.output, Not(HasSubstr("[Message box] Error")));
  size_t from = 0;
  for (const std::string& text : c.told) {
    const size_t at = run.output.find(text, from);
    ASSERT_NE(at, std::string::npos) << text << "\n" << run.output;
    from = at + text.size();
  }
  // The PDM holds what it held: the demo's items, none of them locked, no new file version, no
  // transaction open.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.ItemCount(), 9u);
    for (const char* key : {"A-100", "P-300", "P-301", "D-100", "D-300", "D-301"}) {
      ASSERT_NE(v.state.Item(key), nullptr) << key;
      EXPECT_EQ(v.state.Item(key)->lockedBy, "") << key;
    }
    for (const char* key : {"D-100", "D-300", "D-301", "W-100"})
      EXPECT_EQ(SavedBy(v, key), std::vector<std::string>{""}) << key;
    EXPECT_TRUE(v.transactions.empty());
  });
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/" + c.file),
            ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/" + c.source));
}

const char* const kLoadTold =
    "\" is no CATIA document. This PDM session keeps no bill of material: a structure is loaded from the CATIA "
    "document that holds it, so nothing was loaded. Select its CATIA document and load or open that.";
const char* const kDocumentLoadTold =
    "\" is no part. This PDM session keeps a bill of material: a structure is loaded from the part that holds it, "
    "so nothing was loaded. Select its part and load that, or open the document.";
const char* const kNotExpandedTold =
    " is left out of the update as the PDM system holds it (shown, in its place): the structure of \"A-200\" was not "
    "expanded in the PDM window, so the load took none of its instances. Expand the structure in the PDM window over "
    "all levels and load it again.";
const char* const kOpenTold =
    "\" is no CATIA document and has no file of its own, so nothing was opened. Select one of its CATIA documents "
    "and open that.";

const char* const kNotTheItemsTold =
    "[Message box] Files in the exchange map that are not the items' documents\nThese files in the exchange map are not "
    "the documents of the PDM items they are named for:\n";

INSTANTIATE_TEST_SUITE_P(
    Stories, CadhostDemoLoadTest,
    ::testing::Values(
        // File mode: the structure load of the housing P-300 and of the gearbox A-100.
        LoadStoryCase{"file-part.qkts", false,
                      {std::string("[Message box] Information 1553\n\"P-300, Housing, A") + kLoadTold,
                       std::string("[Message box] Information 1553\n\"A-100, Gearbox") + kLoadTold},
                      "P-300.CATPart", "D-300/1"},
        // File mode: the structure load of the gearbox's drawing, which opens it.
        LoadStoryCase{"file-drawing.qkts", false, {}, "A-100.CATDrawing", "W-100/1"},
        // BOM mode: the structure load of the housing's CATIA document.
        LoadStoryCase{"bom-load-document.qkts", true,
                      {std::string("[Message box] Information 1555\n\"P-300, P-300.CATPart") + kDocumentLoadTold},
                      "P-300.CATPart", "D-300/1"},
        // BOM mode: the open of the housing P-300 and of the bolt P-301.
        LoadStoryCase{"bom-open-part.qkts", true,
                      {std::string("[Message box] Information 1554\n\"P-300, Housing, A") + kOpenTold,
                       std::string("[Message box] Information 1554\n\"P-301, Bolt M8, A") + kOpenTold},
                      "P-300.CATPart", "D-300/1"},
        // BOM mode: the structure load of the gearbox, its bill of material not expanded in the
        // PDM window, then expanded over all levels and loaded again.
        LoadStoryCase{"bom-load-unexpanded.qkts", true,
                      {std::string("\"P-301.1\" of \"A-200\"") + kNotExpandedTold,
                       std::string("\"P-301.2\" of \"A-200\"") + kNotExpandedTold, "infolist: none"},
                      "P-301.CATPart", "D-301/1"},
        // File mode: files another program wrote into the exchange map under the names of the
        // housing's and the bolt's documents; the Open command keeps the housing's on No and
        // opens nothing (the golden information list), the load replaces the bolt's on Yes.
        LoadStoryCase{"exmap-file-foreign.qkts",
                      false,
                      {std::string(kNotTheItemsTold) + "P-300.CATPart: holds the part X-999, not P-300\nReplace them",
                       "[Answer] No",
                       std::string(kNotTheItemsTold) + "P-301.CATPart: is empty\nReplace them", "[Answer] Yes",
                       "  P-300.CATPart.kept 293\n"},
                      "P-301.CATPart",
                      "D-301/1",
                      {{"P-300.CATPart", ReadTextFile(kScripts + "/X-999.CATPart")}, {"P-301.CATPart", ""}}},
        // BOM mode, bounding boxes on: the boxes made on the gearbox, the bolt's box marked; the
        // marked boxes opened on the drive unit bring it with the bolt, on the housing nothing.
        LoadStoryCase{"bom-bndbox.qkts", true,
                      {"[Message box] Information 1340\nNo bounding box of the chosen part or of a part below it is "
                       "marked: mark the boxes of the parts to open first. Nothing was opened."},
                      "P-301.CATPart", "D-301/1", {}, true}),
    [](const ::testing::TestParamInfo<LoadStoryCase>& i) {
      std::string name = i.param.script;
      name = name.substr(0, name.find('.'));
      for (char& ch : name)
        if (ch == '-') ch = '_';
      return name;
    });

// BOM mode: the gearbox loaded, the logout and the end of the host; then another program writes
// files into the exchange map under the names of the gearbox's documents, and a new host logs in
// and loads (exmap-load.qkts, then exmap-foreign.qkts, whose golden files hold what the user is
// told and the trees). None of the files is taken for its item or sent as it.
class CadhostDemoExMapTest : public CadhostDemoServiceTest {};

TEST_F(CadhostDemoExMapTest, AFileAnotherProgramLeftInTheExchangeMapIsNeverTakenForTheItem) {
  const TSTProgramRun first = RunStrictScript(kScripts + "/exmap-load.qkts");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const std::string xmap = m_folder.File("xmap"), foreign = ReadTextFile(kScripts + "/X-999.CATPart");
  const std::string notADrawing = "%PDF-1.4 a drawing exported by another program\n";
  ASSERT_TRUE(WriteTextFile(xmap + "/P-300.CATPart", foreign));
  ASSERT_TRUE(WriteTextFile(xmap + "/P-301.CATPart", ""));
  ASSERT_TRUE(WriteTextFile(xmap + "/A-100.CATDrawing", notADrawing));
  const TSTProgramRun run = RunStrictScript(kScripts + "/exmap-foreign.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // One question names each file with its reason; none asks about changed files.
  EXPECT_THAT(run.output, HasSubstr("[Message box] Files in the exchange map that are not the items' documents\n"
                                    "These files in the exchange map are not the documents of the PDM items they are "
                                    "named for:\nP-300.CATPart: holds the part X-999, not P-300\nP-301.CATPart: is "
                                    "empty\nA-100.CATDrawing: is not a CATIA document\nReplace them"));
  EXPECT_THAT(run.output, Not(HasSubstr("Files changed in the exchange map")));
  // What they hold is kept under names of their own; the PDM's files took their places.
  EXPECT_EQ(ReadTextFile(xmap + "/P-300.CATPart.kept"), foreign);
  EXPECT_EQ(ReadTextFile(xmap + "/P-301.CATPart.kept"), "");
  EXPECT_EQ(ReadTextFile(xmap + "/A-100.CATDrawing.kept"), notADrawing);
  const std::string dataset = std::string(QKT_DEMO_FOLDER) + "/dataset/files/";
  EXPECT_EQ(ReadTextFile(xmap + "/P-300.CATPart"), ReadTextFile(dataset + "D-300/1"));
  EXPECT_EQ(ReadTextFile(xmap + "/P-301.CATPart"), ReadTextFile(dataset + "D-301/1"));
  // The PDM's housing file is its own, the gearbox's new file places the drive unit where it was
  // moved, and the drive unit keeps the bolts' line.
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(ReadTextFile(v.state.Item("D-300")->versions.back().path), ReadTextFile(dataset + "D-300/1"));
    EXPECT_THAT(ReadTextFile(v.state.Item("D-100")->versions.back().path),
                HasSubstr("position=\"1 0 0 0 1 0 0 0 1 0 0 150\""));
    ASSERT_NE(v.state.Relation("R-3"), nullptr);
    EXPECT_EQ(v.state.Relation("R-3")->left, "A-200");
    EXPECT_TRUE(v.transactions.empty());
  });
}

// File mode: the session of the demo dataset whose session keeps no bill of material, with the
// users "demo" and "other".
class CadhostDemoFileModeOpenTest : public CadhostDemoServiceTest {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    StartService(FileModeDemoDataset());
  }
  // The environment of the host shell with the client file transceiver on, through the wrapper
  // that runs the first download with the transceiver script iFailScript of demo-load/.
  std::vector<std::string> FailingDownloadEnvironment(const std::string& iFailScript) const {
    std::vector<std::string> env = Environment(kDemoPassword);
    for (std::string& entry : env)
      if (entry.rfind("QKT_FILE_CLIENT_CALL_PATH=", 0) == 0)
        entry = "QKT_FILE_CLIENT_CALL_PATH=" + std::string(QKT_DEMO_DRAWING_SCRIPTS) + "/transceiver.sh";
    env.insert(env.end(), {"QKT_USE_CFT=YES_SINGLE", "QKT_TEST_FAIL_DIRECTION=download",
                           "QKT_TEST_TRANSCEIVER=" + TSTStoryProgram("transceiver"),
                           "QKT_TEST_FAIL_SCRIPT=" + kScripts + "/" + iFailScript,
                           "QKT_TEST_FAIL_MARKER=" + m_folder.File("failed")});
    return env;
  }
  // The exchange map holds the PDM's file of the housing's CATIA document, and nothing went to the
  // PDM: no file of it saved, no item locked, no transaction open.
  void ExpectThePdmsHousingOpenedAndNothingSent() const {
    EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/P-300.CATPart"),
              ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1"));
    ExpectNothingLockedOrOpen();
    m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{""}); });
  }
  // The PDM holds what it held: no item locked, no transaction open.
  void ExpectNothingLockedOrOpen() const {
    m_server.ReadState([](const pdmserver::PdmStateView& v) {
      for (const char* key : {"A-100", "A-200", "P-300", "P-301", "D-100", "D-200", "D-300", "D-301", "W-100"}) {
        ASSERT_NE(v.state.Item(key), nullptr) << key;
        EXPECT_EQ(v.state.Item(key)->lockedBy, "") << key;
      }
      EXPECT_TRUE(v.transactions.empty());
    });
  }
};

// The transceiver writes the housing's CATIA document into the exchange map and reports its
// download broken (open-lost-download.qkts, its goldens): the file it wrote does not stay there
// unrecorded, so the retry neither asks whether to overwrite "changed" files nor opens a file the
// record does not know; it downloads the PDM's file again and opens it.
TEST_F(CadhostDemoFileModeOpenTest, AnOpenWhoseDownloadWasReportedBrokenLeavesNoFileAndTheRetryOpensThePdmsFile) {
  // Not under --strict: the first open ends in a failure, and the story goes on.
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/open-lost-download.qkts"}, "",
                                          FailingDownloadEnvironment("lost-download.txt"), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(m_folder.File("failed")));  // the broken download ran
  EXPECT_THAT(run.output, Not(HasSubstr("Files changed in the exchange map")));
  EXPECT_THAT(run.output, Not(HasSubstr("[Message box] Error")));
  ExpectThePdmsHousingOpenedAndNothingSent();
}

// A host killed by its process id while the transceiver of its Open has not read the credentials
// yet (a wrapper holds the download's run before it starts the transceiver): no file the host
// leaves in the exchange map holds the password, and the credentials have no place there at all.
TEST_F(CadhostDemoFileModeOpenTest, AHostKilledBeforeItsTransceiverReadTheCredentialsLeavesNoPasswordOnDisk) {
  const tst_demo_service::HeldProgram held(m_folder.Path(), "transceiver", "download");
  ASSERT_TRUE(held.Written());
  std::vector<std::string> environment = Environment(kDemoPassword);
  for (std::string& entry : environment)
    if (entry.rfind("QKT_FILE_CLIENT_CALL_PATH=", 0) == 0) entry = "QKT_FILE_CLIENT_CALL_PATH=" + held.Path();
  environment.push_back("QKT_USE_CFT=YES_SINGLE");
  {
    tst_demo_service::DemoShell killed({"--strict"}, environment, m_folder.Path());
    ASSERT_TRUE(killed.Started());
    killed.Type(
        "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
        "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\ncommand QKTGenWksQueryCmdHdr\nin QKTQueryDialog\n"
        "choose QKTQueryList \"CAD Document\"\nset \"CAD Document/item_number\" P-300\nok\n"
        "select \"CAD Document/AttributeList\" \"P-300, P-300.CATPart\"\npress OpenInNewPdmWindowButton\ncancel\n"
        "pick \"P-300, P-300.CATPart\"\ncommand QKTPdmWksCtxOpenCmdHdr\n");
    ASSERT_TRUE(held.WaitUntilHolding()) << killed.Output();
    killed.Kill();
  }
  // The password's end, as the credentials would hold it whatever the escaping of its start.
  const std::string passwordEnd = "\xC3\xBC-demo";
  ASSERT_NE(std::string(kDemoPassword).find(passwordEnd), std::string::npos);
  std::vector<std::string> withPassword;
  bool bCredentialsSeen = false;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::recursive_directory_iterator(m_folder.File("xmap"))) {
    if (entry.path().filename().string().find("Credentials") != std::string::npos) bCredentialsSeen = true;
    if (entry.is_regular_file() && ReadTextFile(entry.path().string()).find(passwordEnd) != std::string::npos)
      withPassword.push_back(entry.path().string());
  }
  EXPECT_FALSE(bCredentialsSeen);  // the held run's credentials wait in its input, not in the folder
  EXPECT_TRUE(withPassword.empty()) << withPassword.front();
}

// The exchange map holds an older copy of the housing's CATIA document, recorded as the PDM's file
// of an older date; the transceiver writes the PDM's file over it and reports the download broken
// (open-lost-over-copy.qkts). The file it wrote is the PDM's and is recorded as such at once: the
// retry (the script once more, in a new host) does not take it for local changes, and opens it.
TEST_F(CadhostDemoFileModeOpenTest, ACopyTheBrokenDownloadWroteOverIsRecordedAsThePdmsFile) {
  const std::string copy = m_folder.File("xmap") + "/P-300.CATPart";
  const std::string pdmFile = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1");
  ASSERT_TRUE(WriteTextFile(copy, pdmFile + "\n"));
  const timeval copyTime[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimes(copy.c_str(), copyTime), 0);
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/QKTDownloadedFiles.xml",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><file name=\"P-300.CATPart\" "
                            "lastModificationDate=\"2025-06-01T00:00:00.001\" localTimeStampAtDownload=\"1000000000\" "
                            "localTimeStampAtLastPdmUpdate=\"1000000000\"/></root>\n"));
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/open-lost-over-copy.qkts"}, "",
                                          FailingDownloadEnvironment("lost-download.txt"), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(m_folder.File("failed")));  // the broken download ran
  EXPECT_THAT(run.output, HasSubstr("the connection broke"));
  EXPECT_THAT(ReadTextFile(m_folder.File("xmap") + "/QKTDownloadedFiles.xml"),
              HasSubstr("<file name=\"P-300.CATPart\" lastModificationDate=\"2026-01-01T00:00:00.001\""));
  const TSTProgramRun retry = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/open-lost-over-copy.qkts"}, "",
                                            FailingDownloadEnvironment("lost-download.txt"), m_folder.Path(), 240);
  EXPECT_EQ(retry.exitCode, 0) << retry.output;
  EXPECT_THAT(retry.output, Not(HasSubstr("Files changed in the exchange map")));
  EXPECT_THAT(retry.output, HasSubstr("> print infolist\ninfolist: none\n"));
  ExpectThePdmsHousingOpenedAndNothingSent();
}

// A download answer that does not end where its attachment says: the attachment's record
// announces fewer bytes than the answer carries (bytes left over after it) or more (the body ends
// inside it), the answer framed with its length or chunked, received by the add-in itself or by
// the client file transceiver.
struct ReshapedDownloadCase {
  const char* name;
  long announced;  // bytes the record announces beyond those it carries
  bool withLength;
  bool transceiver;
};

void PrintTo(const ReshapedDownloadCase& iCase, std::ostream* os) { *os << iCase.name; }

class CadhostDemoReshapedDownloadTest : public CadhostDemoFileModeOpenTest,
                                        public ::testing::WithParamInterface<ReshapedDownloadCase> {};

// The exchange map holds an older copy of the housing's CATIA document, recorded with an older
// date; the Open command's download of the PDM's newer file comes reshaped by the proxy. The
// broken answer keeps nothing of it: the old copy and its record stay, the user is told the
// file's name, and the second Open in the same session downloads the whole file and records it.
TEST_P(CadhostDemoReshapedDownloadTest, ADownloadNotEndingWhereAnnouncedKeepsTheOldCopyAndTheRetryBringsTheFile) {
  const ReshapedDownloadCase& c = GetParam();
  const std::string xmap = m_folder.File("xmap"), copy = xmap + "/P-300.CATPart";
  const std::string pdmFile = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1");
  const std::string oldCopy = pdmFile.substr(0, pdmFile.size() / 2) + "\n";
  ASSERT_TRUE(WriteTextFile(copy, oldCopy));
  const timeval copyTime[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimes(copy.c_str(), copyTime), 0);
  const std::string oldRecord = "<file name=\"P-300.CATPart\" lastModificationDate=\"2025-06-01T00:00:00.001\"";
  ASSERT_TRUE(WriteTextFile(xmap + "/QKTDownloadedFiles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" + oldRecord +
                                                                  " localTimeStampAtDownload=\"1000000000\" "
                                                                  "localTimeStampAtLastPdmUpdate=\"1000000000\"/></root>\n"));
  // Every attempt of the first Open gets the reshaped answer: the add-in's own download tries a
  // broken one again (five times in all), the transceiver's run once.
  const int attempts = c.transceiver ? 1 : 5;
  TSTAnswerDropProxy proxy(m_server.Port(), std::vector<std::string>(attempts, ":download>"));
  ASSERT_GT(proxy.Port(), 0);
  proxy.ReshapeInsteadOfDropping(c.announced, c.withLength);
  std::vector<std::string> environment = EnvironmentThrough(proxy.Port());
  if (c.transceiver) {
    // The transceiver is pointed at the file service the PDM's session names (the service's own
    // port): a wrapper gives it the proxy's address in its place (argument 6).
    const std::string wrapper = m_folder.File("transceiver-through-proxy.sh");
    ASSERT_TRUE(WriteTextFile(wrapper, "#!/bin/sh\nd=\"$1\" a1=\"$2\" a2=\"$3\" a3=\"$4\" a4=\"$5\" a5=\"$6\"\nshift 7\n"
                                       "exec \"" + TSTStoryProgram("transceiver") + "\" \"$d\" \"$a1\" \"$a2\" \"$a3\" "
                                       "\"$a4\" \"$a5\" http://127.0.0.1:" + std::to_string(proxy.Port()) +
                                       "/QKTConnector \"$@\"\n"));
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    for (std::string& entry : environment)
      if (entry.rfind("QKT_FILE_CLIENT_CALL_PATH=", 0) == 0) entry = "QKT_FILE_CLIENT_CALL_PATH=" + wrapper;
    environment.push_back("QKT_USE_CFT=YES_SINGLE");
  }
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/open-reshaped-download.qkts"}, "",
                                          environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(proxy.DroppedCount(), attempts) << run.output;  // the first Open's downloads came reshaped
  // The second Open downloads once more.
  int downloads = 0;
  for (const std::string& request : proxy.Requests()) downloads += request.find(":download>") != std::string::npos;
  EXPECT_EQ(downloads, attempts + 1);
  // The first Open: the user reads which file did not come, and the exchange map keeps the old
  // copy and its record (the first printout of the exchange map).
  const size_t second = run.output.find("> command QKTPdmWksCtxOpenCmdHdr", run.output.find("> command QKTPdmWksCtxOpenCmdHdr") + 1);
  ASSERT_NE(second, std::string::npos) << run.output;
  const std::string first = run.output.substr(0, second), retry = run.output.substr(second);
  // The add-in's own download tells in a message box, the transceiver's in the information list.
  EXPECT_THAT(first, ::testing::ContainsRegex("could not be downloaded:\n *P-300\\.CATPart \\(")) << first;
  if (c.announced < 0) EXPECT_THAT(first, HasSubstr("the file did not arrive as announced")) << first;
  EXPECT_THAT(first, Not(HasSubstr("The action was successful"))) << first;
  EXPECT_THAT(first, HasSubstr("records\n  P-300.CATPart pdm 2025-06-01T00:00:00.001 ")) << first;
  EXPECT_THAT(first, HasSubstr("P-300.CATPart " + std::to_string(oldCopy.size()) + "\n")) << first;
  // The second Open downloads the whole file, records it and says nothing.
  EXPECT_THAT(retry, HasSubstr("> print infolist\ninfolist: none\n")) << retry;
  EXPECT_THAT(retry, HasSubstr("records\n  P-300.CATPart pdm 2026-01-01T00:00:00.001 ")) << retry;
  EXPECT_EQ(ReadTextFile(copy), pdmFile);
  EXPECT_THAT(ReadTextFile(xmap + "/QKTDownloadedFiles.xml"),
              HasSubstr("<file name=\"P-300.CATPart\" lastModificationDate=\"2026-01-01T00:00:00.001\""));
  // No temporary file of a download stays behind.
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(xmap))
    EXPECT_NE(entry.path().filename().string().rfind(".", 0), 0u) << entry.path();
  ExpectNothingLockedOrOpen();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CadhostDemoReshapedDownloadTest,
    ::testing::Values(ReshapedDownloadCase{"LongerChunked", -37, false, false},
                      ReshapedDownloadCase{"LongerWithLength", -37, true, false},
                      ReshapedDownloadCase{"ShorterChunked", 37, false, false},
                      ReshapedDownloadCase{"LongerByFiveWithLength", -5, true, false},
                      ReshapedDownloadCase{"LongerChunkedThroughTheTransceiver", -37, false, true},
                      ReshapedDownloadCase{"LongerWithLengthThroughTheTransceiver", -37, true, true},
                      ReshapedDownloadCase{"ShorterChunkedThroughTheTransceiver", 37, false, true}),
    [](const ::testing::TestParamInfo<ReshapedDownloadCase>& i) { return std::string(i.param.name); });

// The command that brings the housing's CATIA document from the first user's PDM window (the Open
// command, or the structure load), whether the user changed the open document (unsaved) before
// each newer file was saved elsewhere, and whether the session keeps a bill of material (the
// window then shows the housing's part, whose load asks the PDM for the part's models).
struct NewerElsewhereCase {
  const char* name;
  const char* command;
  bool edited;
  bool bom = false;
};

void PrintTo(const NewerElsewhereCase& iCase, std::ostream* os) { *os << iCase.name; }

class CadhostDemoNewerElsewhereTest : public CadhostDemoFileModeOpenTest,
                                      public ::testing::WithParamInterface<NewerElsewhereCase> {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    StartService(GetParam().bom ? CopyDemoDataset() : FileModeDemoDataset());
  }
};

// The first user brings the housing's CATIA document in by the command of the case and keeps its
// PDM window; then another user ("other"), and then the first user on a second workstation, each
// save a newer file of it in the PDM (open-newer-elsewhere.qkts, another exchange map). Each run
// of the command from the first user's window weighs the PDM's newer file, never the file data the
// window showed, though the window was not refreshed. Unchanged, the copy becomes the PDM's file,
// the download record holds the PDM's date of it, and nothing is asked or told. Changed, the user
// is asked whether to drop the changes for the newer file; on No the document keeps them, and the
// exchange map's copy and its record stay as they were. Reading the file data saves nothing in the
// PDM and takes no lock: the PDM's file is the one the other session saved. With bill of material
// the load's answer of the part's models holds the PDM's file data already.
TEST_P(CadhostDemoNewerElsewhereTest, TheCommandOnADocumentSavedElsewhereSinceWeighsThePdmsNewerFile) {
  const NewerElsewhereCase& c = GetParam();
  const std::string command = c.command;
  const std::string queryClass = c.bom ? "Part" : "CAD Document";
  const std::string line = c.bom ? "\"P-300, Housing, A\"" : "\"P-300, P-300.CATPart\"";
  tst_demo_service::DemoShell shell({"--strict"}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  shell.Type(
      "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
      "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\ncommand QKTGenWksQueryCmdHdr\nin QKTQueryDialog\n"
      "choose QKTQueryList \"" + queryClass + "\"\nset \"" + queryClass + "/item_number\" P-300\nok\nselect \"" +
      queryClass + "/AttributeList\" " + line + "\npress OpenInNewPdmWindowButton\ncancel\npick " + line + "\ncommand " +
      command + "\n# brought\n");
  ASSERT_TRUE(shell.ReadUntil("> # brought")) << shell.Output();
  const std::string copy = ReadTextFile(m_folder.File("xmap") + "/P-300.CATPart");
  const std::string record = ReadTextFile(m_folder.File("xmap") + "/QKTDownloadedFiles.xml");
  EXPECT_THAT(copy, HasSubstr("nomenclature=\"Housing\""));
  std::filesystem::create_directories(m_folder.File("xmap2"));
  const std::string window = line.substr(0, line.size() - 1) + " (logged in as demo)\"";
  const std::string again = "switch-window " + window + "\npick " + line + "\n" +
                            std::string(c.edited ? "answer Question no\n" : "") + "command " + command +
                            "\nprint infolist\nswitch-window P-300.CATPart\nprint tree details\nprint exmap\n";
  // Who saves the newer file, the name it gives the housing, and how the question names the saver.
  const std::tuple<const char*, const char*, const char*> elsewhere[] = {
      {"other", "Housing of other", "saved by other,"},
      {"demo", "Housing, second workstation", "saved by you (demo) on another workstation or in another session,"}};
  for (const auto& who : elsewhere) {
    // Plain names, not a structured binding: the lambdas below capture them.
    const char* const user = std::get<0>(who);
    const char* const name = std::get<1>(who);
    const char* const savedBy = std::get<2>(who);
    SCOPED_TRACE(user);
    if (c.edited) {
      shell.Type(std::string("switch-window P-300.CATPart\nproduct set-property . nomenclature \"Local work\"\n# edited ") + user + "\n");
      ASSERT_TRUE(shell.ReadUntil(std::string("> # edited ") + user)) << shell.Output();
    }
    std::vector<std::string> environment = Environment(kDemoPassword);
    for (std::string& entry : environment)
      if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File("xmap2");
    environment.insert(environment.end(), {std::string("QKT_TEST_USER=") + user, std::string("QKT_TEST_NAME=") + name});
    const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/open-newer-elsewhere.qkts", "--strict"},
                                            "", environment, m_folder.Path(), 240);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The PDM's file as the other session saved it: the first user's command must leave it so.
    std::string saved, savedFile;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      EXPECT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{user});
      saved = v.state.Item("D-300")->versions.back().lastUpdate;
      savedFile = ReadTextFile(v.state.Item("D-300")->versions.back().path);
    });
    EXPECT_THAT(savedFile, HasSubstr(std::string("nomenclature=\"") + name + "\""));
    shell.Type(again + "# " + user + " done\n");
    ASSERT_TRUE(shell.ReadUntil(std::string("> # ") + user + " done")) << shell.Output();
    const std::string told = shell.Output().substr(shell.Output().rfind("> switch-window " + window));
    const std::string recorded = "<file name=\"P-300.CATPart\" lastModificationDate=\"" + saved + "\"";
    if (c.edited) {
      // Asked, with who saved the newer file; the No keeps the changes, and nothing of the
      // exchange map changed.
      EXPECT_THAT(told, HasSubstr(std::string("[Message box] Newer file in the PDM system\n"
                                              "The PDM system holds a newer file of \"P-300.CATPart\", ") + savedBy));
      EXPECT_THAT(told, HasSubstr("[Answer] No\n> print infolist\ninfolist: shown\n"
                                  "  Files open in CATIA (not replaced):\n  P-300.CATPart\n"));
      EXPECT_THAT(told, HasSubstr("P-300 (P-300.CATPart) dirty\n  nomenclature \"Local work\"\n"));
      EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/P-300.CATPart"), copy);
      EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/QKTDownloadedFiles.xml"), record);
    } else {
      // The first user's copy is the newer file now, recorded with the PDM's date of it; nothing
      // was asked, and the command said nothing.
      EXPECT_THAT(told, HasSubstr("> print infolist\ninfolist: none\n"));
      EXPECT_THAT(told, Not(HasSubstr("[Message box]")));
      EXPECT_THAT(told, HasSubstr("  P-300.CATPart pdm " + saved + " downloaded"));
      EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/P-300.CATPart"), savedFile);
      EXPECT_THAT(ReadTextFile(m_folder.File("xmap") + "/QKTDownloadedFiles.xml"), HasSubstr(recorded));
    }
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      EXPECT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{user});
      EXPECT_EQ(v.state.Item("D-300")->versions.back().lastUpdate, saved);
    });
    ExpectNothingLockedOrOpen();
  }
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
}

INSTANTIATE_TEST_SUITE_P(, CadhostDemoNewerElsewhereTest,
                         ::testing::Values(NewerElsewhereCase{"open", "QKTPdmWksCtxOpenCmdHdr", false},
                                           NewerElsewhereCase{"load", "QKTPdmWksCtxLoadStructureCmdHdr", false},
                                           NewerElsewhereCase{"load_edited", "QKTPdmWksCtxLoadStructureCmdHdr", true},
                                           NewerElsewhereCase{"bom_load_edited", "QKTPdmWksCtxLoadStructureCmdHdr", true, true}),
                         [](const ::testing::TestParamInfo<NewerElsewhereCase>& info) { return std::string(info.param.name); });

// A German session in a German locale, the exchange map's disk full at an Open and at a force load
// (open-german-diskfull.qkts, its goldens): the Open names the file it could not write with the
// system's reason in the user's locale and brings nothing; the retry with room opens the PDM's
// file; the force load writes nothing and keeps the user's unsaved name. The PDM is unchanged.
TEST_F(CadhostDemoFileModeOpenTest, AGermanOpenOnAFullDiskSaysWhyAndTheRetryWithRoomOpensThePdmsFile) {
  const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
  if (german == static_cast<locale_t>(0)) QKT_SKIP_OR_FAIL_IN_CI("the locale de_DE.UTF-8 is not installed");
  const std::string full = strerror_l(ENOSPC, german);
  freelocale(german);
  std::vector<std::string> environment = TestStatementsEnvironment();
  environment.push_back("LC_ALL=de_DE.UTF-8");
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/open-german-diskfull.qkts", "--strict"},
                                          "", environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(WithAnyProcessInClientFiles(run.output),
              HasSubstr("[Message box] Error 1160\nWriting the file \"" + m_folder.File("xmap") +
                        "/QktRequest-<process>.xml\" failed: " + full + ".\n[Answer] OK\n"));
  ExpectThePdmsHousingOpenedAndNothingSent();
}

// The PDM renames the relation class of its bill of material ("Part BOM" becomes "Part
// Structure") between a logout and the next login of the same host shell and exchange map, while
// the workstation's schema still names the old class: the next login tells the user which class
// the schema does not know (warning 1841), where the PDM window would only stay empty and a load
// would advise to expand it. The first login, the PDM as the schema knows it, says nothing. In the
// second login the Open command and the force load of the first login's products work on what the
// PDM holds and name what this login does not know.
TEST_F(CadhostDemoServiceTest, ALoginAfterThePdmRenamedItsStructureRelationSaysTheSchemaDoesNotKnowIt) {
  tst_demo_service::DemoShell shell({"--strict"}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  const std::string login =
      "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
      "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\nprint infolist\n";
  const std::string gearbox =
      "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\nset Assembly/item_number A-100\nok\n"
      "select Assembly/AttributeList \"A-100, Gearbox\"\npress OpenInNewPdmWindowButton\ncancel\npick \"A-100, Gearbox\"\n"
      "command \"MultiExpandArasPart BOM->BOM\"\n";
  shell.Type(login + gearbox +
             "pick \"A-100, Gearbox\"\ncommand QKTPdmWksCtxLoadStructureCmdHdr\nanswer Question yes\n"
             "command QKTGenWksLogoutCmdHdr\n# logged out\n");
  ASSERT_TRUE(shell.ReadUntil("> # logged out")) << shell.Output();
  // The PDM of the second login: the same items, their structure along the renamed class.
  const std::string dataset = CopyDemoDataset();
  for (const char* file : {"session.xml", "relations.xml", "rules.xml"}) {
    std::string text = ReadTextFile(dataset + "/" + file);
    for (size_t at = text.find("Part BOM"); at != std::string::npos; at = text.find("Part BOM", at))
      text.replace(at, 8, "Part Structure");
    ASSERT_TRUE(WriteTextFile(dataset + "/" + file, text));
  }
  pdmserver::PdmServer renamed;
  ASSERT_TRUE(ServeInstead(dataset, &renamed));
  // In the second login: the Open command on the housing's CATIA document, then the force loads
  // of the housing's instance and of the root in the gearbox's window of the first login.
  shell.Type(login + gearbox + "print window\n# opening\ncommand QKTGenWksQueryCmdHdr\nin QKTQueryDialog\n"
             "choose QKTQueryList \"CAD Document\"\nset \"CAD Document/item_number\" P-300\nok\n"
             "select \"CAD Document/AttributeList\" \"P-300, P-300.CATPart\"\npress OpenInNewPdmWindowButton\ncancel\n"
             "pick \"P-300, P-300.CATPart\"\ncommand QKTPdmWksCtxOpenCmdHdr\nprint infolist\n"
             "switch-window A-100.CATProduct\npick P-300.1\ncommand QKTGenWksCtxForceLoadCmdHdr\nprint infolist\n"
             "pick .\nanswer 1662 ok\ncommand QKTGenWksCtxForceLoadCmdHdr\nprint tree details\n");
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string& told = shell.Output();
  // The Open and the force load of the instance say nothing and bring what the PDM holds; the
  // root, loaded in the first login, is named as unknown to this login, once, and keeps its values.
  const std::string opened = told.substr(told.find("> # opening"));
  EXPECT_EQ(opened.find("infolist: shown"), std::string::npos) << opened;
  EXPECT_THAT(opened, HasSubstr("[Message box] Error 1662\n\"A-100.CATProduct\" is not known to this PDM session (it "
                                "was opened before the last logout"));
  EXPECT_EQ(opened.find("Error 1662"), opened.rfind("Error 1662")) << opened;
  EXPECT_THAT(opened, Not(HasSubstr("Error 1510")));
  EXPECT_THAT(opened, HasSubstr("> print tree details\nA-100 (A-100.CATProduct) design\n  nomenclature \"Gearbox\"\n"));
  EXPECT_THAT(opened, HasSubstr("  P-300.1 [P-300] (P-300.CATPart) design\n    nomenclature \"Housing\"\n"));
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/P-300.CATPart"),
            ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1"));
  renamed.ReadState([](const pdmserver::PdmStateView& v) {
    for (const char* key : {"A-100", "P-300", "D-100", "D-300"}) {
      ASSERT_NE(v.state.Item(key), nullptr) << key;
      EXPECT_EQ(v.state.Item(key)->lockedBy, "") << key;
    }
    for (const char* key : {"D-100", "D-300"}) EXPECT_EQ(SavedBy(v, key), std::vector<std::string>{""}) << key;
    EXPECT_TRUE(v.transactions.empty());
  });
  const size_t second = told.find("> # logged out");
  const std::string warning =
      "The PDM system's structures run along the relation class \"Part Structure\", which the schema of this workstation "
      "does not know";
  EXPECT_THAT(told.substr(0, second), HasSubstr("> print infolist\ninfolist: none\n"));
  EXPECT_THAT(told.substr(second), HasSubstr("> print infolist\ninfolist: shown\n  Warnings:\n  " + warning));
  EXPECT_EQ(told.find(warning), told.rfind(warning)) << told;  // once
  renamed.Stop();
}

}  // namespace cadhost_demo_load_tests
}  // namespace
