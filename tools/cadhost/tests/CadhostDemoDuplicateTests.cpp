// Duplicates in the demo's PDM end to end: session scripts of demo-duplicate/ under --strict
// against the stateful PDM service of the demo dataset, each followed by what the service then
// holds and what became of the source's local file.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"
#include "TSTRawSocket.h"

namespace {
namespace cadhost_demo_duplicate_tests {

// The name of a test of a script: the script's name without its extension, in characters a
// test name may hold.
std::string ScriptTestName(std::string iScript) {
  iScript = iScript.substr(0, iScript.find('.'));
  for (char& c : iScript)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return iScript;
}

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::DemoShell;
using tst_demo_service::kDemoPassword;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kScripts = QKT_DEMO_DUPLICATE_SCRIPTS;
// The client file transceiver that fails the drawing's upload once lies with the drawing scripts.
const std::string kDrawingScripts = QKT_DEMO_DRAWING_SCRIPTS;

// One line per item the service holds: its class, its attributes but the key and the class,
// its lock and the texts of its file versions' first lines that name a part number.
std::map<std::string, std::string> ItemsHeld(const pdmserver::PdmServer& iServer) {
  std::map<std::string, std::string> held;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const auto& [cls, keys] : v.state.Classes())
      for (const std::string& key : keys) {
        const pdmserver::PdmItem* item = v.state.Item(key);
        std::string line = cls;
        for (const char* name : {"item_number", "name", "native_file", "state"})
          if (const std::string* value = item->Attr(name)) line += std::string(" ") + name + "=" + *value;
        line += " versions=" + std::to_string(item->versions.size());
        if (!item->lockedBy.empty()) line += " lockedBy=" + item->lockedBy;
        held[key] = line;
      }
  });
  return held;
}

// The items that are new or changed in the second map.
std::map<std::string, std::string> Changed(const std::map<std::string, std::string>& iBefore,
                                           const std::map<std::string, std::string>& iAfter) {
  std::map<std::string, std::string> changed;
  for (const auto& [key, line] : iAfter) {
    auto found = iBefore.find(key);
    if (found == iBefore.end() || found->second != line) changed[key] = line;
  }
  return changed;
}

// The text with every run of white space made one blank.
std::string Collapsed(const std::string& iText) { return std::regex_replace(iText, std::regex("\\s+"), " "); }

// The relations held from an item: "CLASS RIGHT" each.
std::vector<std::string> RelationsFrom(const pdmserver::PdmServer& iServer, const std::string& iKey) {
  std::vector<std::string> relations;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const std::string& rk : v.state.RelationsFrom(iKey)) {
      const pdmserver::PdmRelation* r = v.state.Relation(rk);
      relations.push_back(r->cls + " " + r->right);
    }
  });
  return relations;
}

// The bill-of-material lines held from an item, by child: the quantity, the instance names and
// the placements each line keeps ("NAME=VALUE" of its CATIA entries but the matrix indices,
// which the PDM hands out), in the order of their names.
std::map<std::string, std::vector<std::string>> LinesFrom(const pdmserver::PdmServer& iServer, const std::string& iKey) {
  std::map<std::string, std::vector<std::string>> lines;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const std::string& rk : v.state.RelationsFrom(iKey)) {
      const pdmserver::PdmRelation* r = v.state.Relation(rk);
      if (r->cls != "Part BOM") continue;
      std::vector<std::string>& line = lines[r->right];
      for (const auto& [name, value] : r->attrs)
        if (name == "quantity") line.push_back(name + "=" + value);
      for (const auto& [name, value] : r->info)
        if (name != "CatiaMatrixIndices") line.push_back(name + "=" + Collapsed(value));
      std::sort(line.begin(), line.end());
    }
  });
  return lines;
}

// The statements of the script before its first line iStop, without comments and expectations.
std::string StatementsBefore(const std::string& iScript, const std::string& iStop) {
  return tst_demo_service::TypedStatements(kScripts + "/" + iScript, iStop);
}

// Types the statements into the shell and waits until it ran them all: the dialog they opened
// stays open for the test to act meanwhile.
::testing::AssertionResult RanWithDialogOpen(DemoShell& ioShell, const std::string& iStatements) {
  if (!ioShell.Started()) return ::testing::AssertionFailure() << "the host shell did not start";
  ioShell.Type(iStatements + "# the dialog is open\n");
  if (!ioShell.ReadUntil("# the dialog is open\n")) return ::testing::AssertionFailure() << ioShell.Output();
  return ::testing::AssertionSuccess();
}

class CadhostDemoDuplicateTest : public CadhostDemoServiceTest {
 protected:
  void SetUp() override {
    CadhostDemoServiceTest::SetUp();
    m_before = ItemsHeld(m_server);
  }
  TSTProgramRun RunScript(const std::string& iScript) {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + iScript, "--strict"}, "",
                         Environment(kDemoPassword), m_folder.Path(), 240);
  }
  // The text of the newest file version the PDM holds of the item ("" when none).
  std::string NewestFileText(const std::string& iKey) {
    std::string text;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      const pdmserver::PdmItem* item = v.state.Item(iKey);
      ASSERT_NE(item, nullptr) << iKey;
      ASSERT_FALSE(item->versions.empty()) << iKey;
      text = ReadTextFile(item->versions.back().path);
    });
    return text;
  }
  std::map<std::string, std::string> m_before;
};

// A duplicate in the gearbox: the script, the classes of the new part and of its CATIA file,
// the number and the name the user typed, the part's relations besides the one to its file.
struct DuplicateCase {
  const char* script;
  const char* partClass;
  const char* fileClass;
  const char* number;
  const char* name;
  std::vector<std::string> structure;
  const char* sourceFile;     // the source's CATIA file in the exchange map
  const char* sourceVersion;  // its version in the demo dataset
  const char* told = "";      // a message box the transcript shows
  const char* fileName = "";  // the file item's name: the part's as entered, or what the user typed for the file
  const char* source = "";    // the source part
};

class CadhostDemoDuplicateCaseTest : public CadhostDemoDuplicateTest,
                                     public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(CadhostDemoDuplicateCaseTest, MakesOneNewPartWithTheTypedValues) {
  const DuplicateCase& c = GetParam();
  const TSTProgramRun run = RunScript(c.script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr(c.told));
  // One part and its CATIA file object, with what the user typed; the source stays.
  std::map<std::string, std::string> changed = Changed(m_before, ItemsHeld(m_server));
  ASSERT_EQ(changed.size(), 2u) << ::testing::PrintToString(changed);
  std::string part, file;
  for (const auto& [key, line] : changed) (line.rfind(std::string(c.partClass) + " ", 0) == 0 ? part : file) = key;
  EXPECT_THAT(changed[part], HasSubstr(std::string("item_number=") + c.number + " name=" + c.name + " "));
  // The duplicate's file object has a file of its own; the source's file is as it was.
  const std::string sourceFile = c.sourceFile, stem = sourceFile.substr(0, sourceFile.find('.'));
  // The file form's values reach the duplicate's file object.
  EXPECT_THAT(changed[file], HasSubstr(std::string(c.fileClass) + " item_number=" + c.number + " name=" + c.fileName +
                                       " native_file="));
  EXPECT_THAT(changed[file], HasSubstr(" native_file=" + stem + "-DUPLICATE" + sourceFile.substr(stem.size()) + " "));
  // A cancelled duplicate's take-back leaves the source's file the very file it was, byte for byte.
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/" + sourceFile),
            ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/" + c.sourceVersion));
  EXPECT_THAT(changed[file], HasSubstr("versions=1"));
  std::vector<std::string> relations = c.structure;
  relations.push_back("Part CAD " + file);
  EXPECT_THAT(RelationsFrom(m_server, part), ::testing::UnorderedElementsAreArray(relations));
  // Each line of the source's bill of material has its like below the duplicate: as many
  // instances, named and placed as the source's.
  EXPECT_EQ(LinesFrom(m_server, part), LinesFrom(m_server, c.source));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
}

INSTANTIATE_TEST_SUITE_P(
    Gearbox, CadhostDemoDuplicateCaseTest,
    ::testing::Values(DuplicateCase{"assembly.qkts", "Assembly", "CAD Product", "A-201", "Drive unit, long",
                                    {"Part BOM P-301"}, "A-200.CATProduct", "D-200/1", "",
                                    "Drive unit, long", "A-200"},
                      DuplicateCase{"part-cancel-again.qkts", "Part", "CAD Document", "P-310", "Housing, long", {},
                                    "P-300.CATPart", "D-300/1", "", "Housing, long", "P-300"},
                      // Duplicate and delete: the source is used in the gearbox and stays. The
                      // user typed the file's own name in the file form.
                      DuplicateCase{"delete-used.qkts", "Part", "CAD Document", "P-320", "Housing, short", {},
                                    "P-300.CATPart", "D-300/1",
                                    "[Message box] Information 1146\n\"P-300\" is used as a part in a structure of the "
                                    "PDM and was not deleted.",
                                    "Housing, short model", "P-300"}),
    [](const ::testing::TestParamInfo<DuplicateCase>& i) { return ScriptTestName(i.param.script); });

// Duplicate and delete of a source the gearbox uses, as the PDM holds it: the change gate reads
// the source before the user is told why it stays, and the box that tells it waits with the gate
// closed (it sends nothing; no change request passes while it waits).
TEST_F(CadhostDemoDuplicateTest, TheBoxOfAUsedSourceWaitsWithTheChangeGateClosed) {
  const std::string script = m_folder.File("delete-used-watched.qkts");
  ASSERT_TRUE(WriteTextFile(script, "tst-watch-gate\n" + StatementsBefore("delete-used.qkts", "print tree details")));
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", script, "--strict"}, "",
                                          TestStatementsEnvironment(), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[Message box] Information 1146\n\"P-300\" is used as a part in a structure"));
  EXPECT_THAT(run.output, ::testing::Not(HasSubstr("[the change gate is open]"))) << run.output;
}

// A duplicate of the bolt instance P-301.1 gives the bolt's part itself the new number and file,
// so the other bolt of its line, P-301.2, becomes the duplicate too: before anything is sent the
// question names both instances, the drive unit that holds them and the window that shows it.
// No leaves everything as it was; Yes makes one duplicate, which both instances use, and its
// document item carries the duplicate's values, not the source's.
TEST_F(CadhostDemoDuplicateTest, ADuplicateOfOneOfTwoBoltsNamesBothBeforeAnythingIsSent) {
  const TSTProgramRun run = RunScript("bolt.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string asked =
      "A duplicate gives the part \"P-301\" itself a new number and a file of its own, so every instance of it "
      "becomes the duplicate, not only the one you picked: P-301.1, P-301.2 of \"A-200\" (shown in "
      "\"A-100.CATProduct\"). Duplicate the part for all of them?";
  const size_t no = run.output.find(asked), yes = run.output.find(asked, no + 1);
  ASSERT_NE(yes, std::string::npos) << run.output;
  // The No: no form, the bolts as they were.
  const std::string declined = run.output.substr(no, run.output.find("# the answer no", no) - no);
  EXPECT_EQ(declined.find("QKTCreateClassAttrsDialog"), std::string::npos) << declined;
  EXPECT_THAT(declined, HasSubstr("P-301.1 [P-301] (P-301.CATPart)")) << declined;
  EXPECT_THAT(declined, HasSubstr("P-301.2 [P-301] (P-301.CATPart)")) << declined;
  // The Yes: one part and its file object, which both instances use.
  const std::string made = run.output.substr(yes);
  EXPECT_THAT(made, HasSubstr("    P-301.1 [P-311] (P-301-DUPLICATE.CATPart)\n")) << made;
  EXPECT_THAT(made, HasSubstr("    P-301.2 [P-311] (P-301-DUPLICATE.CATPart)\n")) << made;
  const std::map<std::string, std::string> changed = Changed(m_before, ItemsHeld(m_server));
  EXPECT_THAT(changed, ::testing::UnorderedElementsAre(
                           ::testing::Pair(::testing::_, HasSubstr("Part item_number=P-311 name=Bolt M8, long ")),
                           ::testing::Pair(::testing::_, HasSubstr("CAD Document item_number=P-311 name=Bolt M8, long "))));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
}

// The bolts of the drive unit duplicated, then the gearbox loaded again with the changed drive
// unit kept: the PDM's bolt line still names the instances, which now show the duplicate's
// document. The load leaves that document the duplicate's number (it is another part's, not the
// line's), so the update of the PDM that follows is not refused for it.
TEST_F(CadhostDemoDuplicateTest, ALoadKeepingTheDuplicatesInstancesLeavesTheDuplicateItsNumber) {
  const TSTProgramRun run = RunScript("bolt-load-update.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("carries the part number \"P-301\""))) << run.output;
  EXPECT_THAT(run.output, HasSubstr("    P-301.2 [P-311] (P-301-DUPLICATE.CATPart)\n")) << run.output;
  EXPECT_THAT(ReadTextFile(m_folder.File("xmap") + "/P-301-DUPLICATE.CATPart"), HasSubstr("partNumber=\"P-311\""));
  // The update sent the drive unit with the duplicate's line in place of the bolt's.
  std::string duplicate;
  for (const auto& [key, line] : ItemsHeld(m_server))
    if (line.rfind("Part item_number=P-311 ", 0) == 0) duplicate = key;
  EXPECT_THAT(RelationsFrom(m_server, "A-200"), ::testing::Contains("Part BOM " + duplicate));
  EXPECT_THAT(RelationsFrom(m_server, "A-200"), Not(::testing::Contains("Part BOM P-301")));
}

// A move of the drive unit in the gearbox, into which the load brought a line pasted in the PDM,
// then a duplicate and delete of the housing: the duplicate's update leaves the gearbox's unsaved
// changes in its window (it does not open the gearbox again from its file), so the update that
// follows sends the gearbox with the drive unit where the user moved it and the duplicate.
TEST_F(CadhostDemoDuplicateTest, AMoveBeforeADuplicateOfTheHousingReachesThePdmWithTheGearbox) {
  const TSTProgramRun run = RunScript("move-paste-delete-update.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string sent = NewestFileText("D-100");
  EXPECT_THAT(sent, HasSubstr("<Instance name=\"A-200.1\" partNumber=\"A-200\" file=\"A-200.CATProduct\" show=\"1\" "
                              "descriptionInst=\"\" position=\"1 0 0 0 1 0 0 0 1 -13 2.5 49\""))
      << sent;
  EXPECT_THAT(sent, HasSubstr("<Instance name=\"P-300.1\" partNumber=\"PD-836\"")) << sent;
}

// The gearbox's drawing duplicated from its window three times: cancelled, failed in its upload,
// done. The first two are taken back (the window shows the gearbox's drawing, the copy is gone:
// the script's goldens); the PDM holds the one part and the one drawing item the second made and
// the third completed, with the values typed and the copy's file, and the source's drawing file
// is as the PDM holds it.
TEST_F(CadhostDemoDuplicateTest, ADrawingsDuplicateThatDoesNotCompleteIsTakenBackAndTheNextCompletesIt) {
  std::vector<std::string> environment = Environment(kDemoPassword);
  for (std::string& variable : environment)
    if (variable.rfind("QKT_FILE_CLIENT_CALL_PATH=", 0) == 0)
      variable = "QKT_FILE_CLIENT_CALL_PATH=" + kDrawingScripts + "/transceiver.sh";
  environment.push_back("QKT_TEST_TRANSCEIVER=" + TSTStoryProgram("transceiver"));
  environment.push_back("QKT_TEST_FAIL_SCRIPT=" + kDrawingScripts + "/failing-upload.txt");
  environment.push_back("QKT_TEST_FAIL_MARKER=" + m_folder.File("failed-once"));
  // Without --strict: the second duplicate ends in the failure of its upload.
  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/drawing-cancel.qkts"}, "", environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::map<std::string, std::string> changed = Changed(m_before, ItemsHeld(m_server));
  std::vector<std::string> lines;
  for (const auto& [key, line] : changed) lines.push_back(line);
  // (The item number is the one the dialog proposed the second time.)
  EXPECT_THAT(lines, ::testing::UnorderedElementsAre(
                         ::testing::AllOf(::testing::StartsWith("Part item_number=P-4"),
                                          HasSubstr(" name=Gearbox drawing part ")),
                         ::testing::AllOf(::testing::StartsWith("Drawing item_number=P-4"),
                                          HasSubstr(" name=Gearbox drawing, copy native_file=A-100-DUPLICATE.CATDrawing "
                                                    "state=In Work versions=1 "))));
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    const std::vector<std::string> drawings = v.state.Match("Drawing", "native_file", "A-100-DUPLICATE.CATDrawing");
    ASSERT_EQ(drawings.size(), 1u);
    const pdmserver::PdmItem* drawing = v.state.Item(drawings[0]);
    ASSERT_EQ(drawing->versions.size(), 1u);
    EXPECT_EQ(ReadTextFile(drawing->versions[0].path), ReadTextFile(m_folder.File("xmap") + "/A-100-DUPLICATE.CATDrawing"));
  });
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/A-100.CATDrawing"),
            ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/W-100/1"));
}

// A duplicate of the housing under the bolt's number: the PDM refuses its synchronization, and
// the user reads the PDM's reason (before, the failure said nothing at all); nothing is made.
TEST_F(CadhostDemoDuplicateTest, ANumberThePdmRefusesIsToldWithThePdmsReason) {
  // Not under --strict: the duplicate ends in a failure shown in the information list.
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/number-taken.qkts"}, "",
                                          Environment(kDemoPassword), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("> print infolist\ninfolist: shown\n  Messages from the PDM system:\n  \n  PDM error: "
                                    "The item number \"P-301\" is taken in the class \"Part\""));
  EXPECT_THAT(run.output, HasSubstr("  P-300.1 [P-300] (P-300.CATPart)"));
  std::map<std::string, std::string> changed = Changed(m_before, ItemsHeld(m_server));
  EXPECT_THAT(changed, ::testing::IsEmpty()) << ::testing::PrintToString(changed);
}

// The gearbox's drawing duplicated from its window, and while its dialog is open something takes
// the place of the source's file in the exchange map: the cancel cannot take the window back.
// The window stays on the copy, and the information list says so and what to do.
TEST_F(CadhostDemoDuplicateTest, ADrawingWhoseWindowCannotBeTakenBackSaysWhatItShows) {
  DemoShell shell({}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(RanWithDialogOpen(shell, StatementsBefore("drawing-cancel.qkts", "close")));
  const std::string source = m_folder.File("xmap") + "/A-100.CATDrawing";
  ASSERT_TRUE(std::filesystem::remove(source));
  ASSERT_TRUE(std::filesystem::create_directory(source));
  shell.Type("close\nprint infolist\nprint window\n");
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  EXPECT_THAT(shell.Output(), HasSubstr("The duplicate of \"A-100.CATDrawing\" did not complete, and its window could not "
                                        "be taken back to \"A-100.CATDrawing\": it shows the copy "
                                        "\"A-100-DUPLICATE.CATDrawing\" saved for the duplicate."));
  EXPECT_THAT(shell.Output(), HasSubstr("document \"A-100-DUPLICATE.CATDrawing\" current"));
  EXPECT_TRUE(std::filesystem::is_regular_file(m_folder.File("xmap") + "/A-100-DUPLICATE.CATDrawing"));
  EXPECT_THAT(Changed(m_before, ItemsHeld(m_server)), ::testing::IsEmpty());
}

// A schema whose file class has no "Register" form: the duplicate cannot build its dialog. The
// user is told once why (box 1006) and nothing else (no answer of the PDM to a cancel of what it
// never received); the PDM and the source's file are as they were (and a drawing's window shows
// the source again: the script's golden). The file class, the script, the source's file and its
// version in the demo dataset.
struct NoRegisterFormCase {
  const char* fileClass;
  const char* script;
  const char* sourceFile;
  const char* sourceVersion;
};

class CadhostDemoNoRegisterFormTest : public CadhostDemoDuplicateTest,
                                      public ::testing::WithParamInterface<NoRegisterFormCase> {};

TEST_P(CadhostDemoNoRegisterFormTest, TellsOnceAndChangesNothing) {
  const NoRegisterFormCase& c = GetParam();
  std::string schema = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
  const size_t object = schema.find(std::string("<object name=\"") + c.fileClass + "\"");
  ASSERT_NE(object, std::string::npos);
  const size_t form = schema.find("<form name=\"Register\">", object);
  ASSERT_NE(form, std::string::npos);
  ASSERT_LT(form, schema.find("</object>", object));
  const std::string formEnd = "</form>";
  const size_t end = schema.find(formEnd, form);
  ASSERT_NE(end, std::string::npos);
  schema.erase(form, end + formEnd.size() - form);
  ASSERT_TRUE(WriteTextFile(m_folder.File("schema.xml"), schema));
  std::vector<std::string> environment = Environment(kDemoPassword);
  for (std::string& variable : environment)
    if (variable.rfind("QKT_SCHEMA_FILE=", 0) == 0) variable = "QKT_SCHEMA_FILE=" + m_folder.File("schema.xml");
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + c.script, "--strict"}, "",
                                          environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Box 1006, answered by the script, is the one box shown.
  EXPECT_THAT(run.output, HasSubstr("[Message box] Error 1006\n"));
  EXPECT_EQ(run.output.find("[Message box]"), run.output.rfind("[Message box]")) << run.output;
  EXPECT_THAT(run.output, ::testing::Not(HasSubstr("is not in the PDM system yet")));
  EXPECT_THAT(Changed(m_before, ItemsHeld(m_server)), ::testing::IsEmpty());
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
  EXPECT_EQ(Collapsed(ReadTextFile(m_folder.File("xmap") + "/" + c.sourceFile)),
            Collapsed(ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/" + c.sourceVersion)));
}

INSTANTIATE_TEST_SUITE_P(
    Gearbox, CadhostDemoNoRegisterFormTest,
    ::testing::Values(NoRegisterFormCase{"CAD Document", "no-register-form.qkts", "P-300.CATPart", "D-300/1"},
                      NoRegisterFormCase{"Drawing", "no-drawing-register-form.qkts", "A-100.CATDrawing", "W-100/1"}),
    [](const ::testing::TestParamInfo<NoRegisterFormCase>& i) { return ScriptTestName(i.param.script); });

// The gearbox updated after the duplicate and delete of its housing: the PDM's answers name the
// classes of every relation's ends as the schema does, so the update sends the gearbox's structure
// with the duplicate in place of the housing; the check-in and a new login find it there (the
// script's goldens), and the housing, which the gearbox used, stays.
TEST_F(CadhostDemoDuplicateTest, TheGearboxUpdatedAfterItsHousingsDuplicateUsesTheDuplicate) {
  const TSTProgramRun run = RunScript("delete-used-update.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::Not(HasSubstr("is not defined")));
  std::string duplicate;
  const std::map<std::string, std::string> held = ItemsHeld(m_server);
  for (const auto& [key, line] : held)
    if (line.rfind("Part item_number=P-320 ", 0) == 0) duplicate = key;
  ASSERT_FALSE(duplicate.empty()) << ::testing::PrintToString(held);
  EXPECT_THAT(RelationsFrom(m_server, "A-100"),
              ::testing::UnorderedElementsAre("Part BOM A-200", "Part BOM " + duplicate, "Part CAD D-100"));
  // The gearbox's file the update sent names the instance as the BOM does: by the duplicate's
  // number, not by the one it had before the PDM named it.
  const std::string sent = NewestFileText("D-100");
  EXPECT_THAT(sent, HasSubstr("<Instance name=\"P-300.1\" partNumber=\"P-320\" file=\"P-300-DUPLICATE.CATPart\""));
  EXPECT_THAT(sent, ::testing::Not(HasSubstr("partNumber=\"P-300-DUPLICATE\"")));
  EXPECT_THAT(held.at("A-100"), ::testing::Not(HasSubstr("lockedBy=")));
  EXPECT_EQ(held.count("P-300"), 1u);
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
}

// Duplicate and delete of the gearbox, whose drawing the load opened: the script, whether the
// gearbox, its model and the model's drawing go from the PDM. With the drawing open, the gearbox
// goes only after the update of its drawing for the duplicate, which then is in the PDM as a
// drawing of its own; when the user cancels that update or the drawing's duplicate cannot be
// written, the gearbox stays, and the information list says so. With the drawing's window closed,
// the gearbox and its model go, and the drawing of the model with them.
struct DrawingDeleteCase {
  const char* script;
  bool sourceDeleted;
  bool duplicateDrawingUnwritable = false;  // a folder takes the place of the drawing's duplicate
  bool drawingDuplicated = false;           // the duplicate's drawing is in the PDM
};

class CadhostDemoDrawingDeleteTest : public CadhostDemoDuplicateTest,
                                     public ::testing::WithParamInterface<DrawingDeleteCase> {};

TEST_P(CadhostDemoDrawingDeleteTest, DeletesTheSourceOrSaysWhyItStays) {
  const DrawingDeleteCase& c = GetParam();
  if (c.duplicateDrawingUnwritable) {
    ASSERT_TRUE(std::filesystem::create_directory(m_folder.File("xmap") + "/A-100-DUPLICATE.CATDrawing"));
  }
  const TSTProgramRun run = RunScript(c.script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::map<std::string, std::string> held = ItemsHeld(m_server);
  // The duplicate is in the PDM with its model, which carries the duplicate's name, whatever
  // became of the source.
  std::map<std::string, std::string> changed = Changed(m_before, held);
  std::vector<std::string> lines;
  for (const auto& [key, line] : changed) lines.push_back(line);
  std::vector<::testing::Matcher<std::string>> expected = {
      HasSubstr("Assembly item_number=A-110 name=Gearbox, small "),
      HasSubstr("CAD Product item_number=A-110 name=Gearbox, small native_file=A-100-DUPLICATE.CATProduct ")};
  if (c.drawingDuplicated)
    expected.push_back(HasSubstr("Drawing item_number=A-110 name=Gearbox drawing native_file=A-100-DUPLICATE.CATDrawing "));
  EXPECT_THAT(lines, ::testing::UnorderedElementsAreArray(expected));
  EXPECT_EQ(held.count("A-100"), c.sourceDeleted ? 0u : 1u);
  EXPECT_EQ(held.count("D-100"), c.sourceDeleted ? 0u : 1u);
  EXPECT_EQ(held.count("W-100"), c.sourceDeleted ? 0u : 1u);
  if (c.duplicateDrawingUnwritable) {
    // The reason the source stays, and why the drawing's duplicate could not be saved.
    EXPECT_THAT(run.output, HasSubstr("\"A-100\" stays in the PDM system and was not deleted: the update of its "
                                      "drawing \"A-100.CATDrawing\" for the duplicate (as "
                                      "\"A-100-DUPLICATE.CATDrawing\") did not complete"));
    EXPECT_THAT(run.output, HasSubstr("/xmap/A-100-DUPLICATE.CATDrawing\" failed: Is a directory."));
  }
  for (const char* kept : {"A-200", "P-300", "D-200", "D-300"}) EXPECT_EQ(held.count(kept), 1u) << kept;
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
  // The source's drawing file is as the PDM holds it, byte for byte.
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/A-100.CATDrawing"),
            ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/W-100/1"));
}

INSTANTIATE_TEST_SUITE_P(Gearbox, CadhostDemoDrawingDeleteTest,
                         ::testing::Values(DrawingDeleteCase{"delete-drawing-open.qkts", true, false, true},
                                           DrawingDeleteCase{"delete-drawing-cancel.qkts", false},
                                           DrawingDeleteCase{"delete-drawing-closed.qkts", true},
                                           DrawingDeleteCase{"delete-drawing-unwritable.qkts", false, true}),
                         [](const ::testing::TestParamInfo<DrawingDeleteCase>& i) { return ScriptTestName(i.param.script); });

// Duplicate (and duplicate and delete) of the gearbox whose drawing the load opened: the
// drawing's duplicate shows the duplicate's model, not the source's. Its file in the exchange map
// and the version the PDM keeps link to the duplicate's product file, and the PDM relates it to
// the duplicate's model only; the source's drawing file is as the PDM holds it.
class CadhostDemoDrawingOfDuplicateTest : public CadhostDemoDuplicateTest,
                                          public ::testing::WithParamInterface<const char*> {};

TEST_P(CadhostDemoDrawingOfDuplicateTest, TheDuplicatesDrawingShowsTheDuplicate) {
  const TSTProgramRun run = RunScript(GetParam());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string link = "<Link kind=\"Downstream\" target=\"A-100-DUPLICATE.CATProduct\"/>";
  const std::string sourceLink = "target=\"A-100.CATProduct\"";
  const std::string copy = ReadTextFile(m_folder.File("xmap") + "/A-100-DUPLICATE.CATDrawing");
  EXPECT_THAT(copy, HasSubstr(link));
  EXPECT_THAT(copy, ::testing::Not(HasSubstr(sourceLink)));
  std::string model, drawing, sent;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    const std::vector<std::string> models = v.state.Match("CAD Product", "native_file", "A-100-DUPLICATE.CATProduct");
    const std::vector<std::string> drawings = v.state.Match("Drawing", "native_file", "A-100-DUPLICATE.CATDrawing");
    ASSERT_EQ(models.size(), 1u);
    ASSERT_EQ(drawings.size(), 1u);
    model = models[0];
    drawing = drawings[0];
    const pdmserver::PdmItem* item = v.state.Item(drawing);
    ASSERT_FALSE(item->versions.empty());
    sent = ReadTextFile(item->versions.back().path);
    EXPECT_TRUE(v.transactions.empty());
  });
  ASSERT_FALSE(drawing.empty());
  EXPECT_THAT(sent, HasSubstr(link));
  EXPECT_THAT(sent, ::testing::Not(HasSubstr(sourceLink)));
  EXPECT_THAT(RelationsFrom(m_server, model), ::testing::ElementsAre("CAD Drawing " + drawing));
  const std::map<std::string, std::string> held = ItemsHeld(m_server);
  if (held.count("D-100")) {
    EXPECT_THAT(RelationsFrom(m_server, "D-100"), ::testing::ElementsAre("CAD Drawing W-100"));
  }
  EXPECT_EQ(Collapsed(ReadTextFile(m_folder.File("xmap") + "/A-100.CATDrawing")),
            Collapsed(ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/W-100/1")));
}

INSTANTIATE_TEST_SUITE_P(Gearbox, CadhostDemoDrawingOfDuplicateTest,
                         ::testing::Values("drawing-open.qkts", "delete-drawing-open.qkts"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return ScriptTestName(i.param); });

// The gearbox duplicated twice while its drawing is open (drawing-twice.qkts): each duplicate's
// drawing takes its model's ending, so the second one's copy is "A-100-DUPLICATE-2.CATDrawing"
// and not the name the first one's holds. The PDM holds both drawings, each with the file of its
// name, related to its own duplicate's model and linking to that model's file; the exchange map
// holds both copies and the gearbox's drawing as the PDM holds it.
TEST_F(CadhostDemoDuplicateTest, EachDuplicatesDrawingTakesItsModelsEnding) {
  const TSTProgramRun run = RunScript("drawing-twice.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("was not duplicated")));
  EXPECT_THAT(run.output, Not(HasSubstr("could not be saved"))) << run.output;
  for (const char* ending : {"-DUPLICATE", "-DUPLICATE-2"}) {
    SCOPED_TRACE(ending);
    const std::string modelFile = std::string("A-100") + ending + ".CATProduct";
    const std::string drawingFile = std::string("A-100") + ending + ".CATDrawing";
    std::string model, drawing, sent;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      const std::vector<std::string> models = v.state.Match("CAD Product", "native_file", modelFile);
      const std::vector<std::string> drawings = v.state.Match("Drawing", "native_file", drawingFile);
      ASSERT_EQ(models.size(), 1u);
      ASSERT_EQ(drawings.size(), 1u);
      model = models[0];
      drawing = drawings[0];
      const pdmserver::PdmItem* item = v.state.Item(drawing);
      ASSERT_FALSE(item->versions.empty());
      sent = ReadTextFile(item->versions.back().path);
    });
    ASSERT_FALSE(drawing.empty());
    EXPECT_THAT(sent, HasSubstr("<Link kind=\"Downstream\" target=\"" + modelFile + "\"/>"));
    EXPECT_EQ(Collapsed(ReadTextFile(m_folder.File("xmap") + "/" + drawingFile)), Collapsed(sent));
    EXPECT_THAT(RelationsFrom(m_server, model), ::testing::ElementsAre("CAD Drawing " + drawing));
    // The exchange map's record holds the copy as the PDM's file.
    EXPECT_THAT(run.output, HasSubstr("\n  " + drawingFile + " pdm "));
  }
  EXPECT_THAT(RelationsFrom(m_server, "D-100"), ::testing::ElementsAre("CAD Drawing W-100"));
  EXPECT_EQ(Collapsed(ReadTextFile(m_folder.File("xmap") + "/A-100.CATDrawing")),
            Collapsed(ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/W-100/1")));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
}

// Duplicate and delete of the gearbox's drawing from its own window: the duplicate's update makes
// the new drawing, related to the gearbox's model in place of the source drawing, which goes.
TEST_F(CadhostDemoDuplicateTest, ADrawingDuplicatedAndDeletedIsReplacedByItsDuplicate) {
  const TSTProgramRun run = RunScript("drawing-delete-ok.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::map<std::string, std::string> held = ItemsHeld(m_server);
  EXPECT_EQ(held.count("W-100"), 0u);
  std::string duplicate;
  for (const auto& [key, line] : held)
    if (line.find("native_file=A-100-DUPLICATE.CATDrawing ") != std::string::npos) duplicate = key;
  ASSERT_FALSE(duplicate.empty()) << ::testing::PrintToString(held);
  EXPECT_THAT(RelationsFrom(m_server, "D-100"), ::testing::ElementsAre("CAD Drawing " + duplicate));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
}

// Duplicate and delete of the gearbox's drawing from its own window, cancelled: the duplicate's
// update does not complete; the drawing stays with its file and its relation to the gearbox's
// model, and the information list (the script's golden) says so.
class CadhostDemoDrawingSourceKeptTest : public CadhostDemoDuplicateTest,
                                         public ::testing::WithParamInterface<const char*> {};

TEST_P(CadhostDemoDrawingSourceKeptTest, KeepsTheDrawingAndSaysWhy) {
  const TSTProgramRun run = RunScript(GetParam());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::map<std::string, std::string> held = ItemsHeld(m_server);
  ASSERT_EQ(held.count("W-100"), 1u);
  EXPECT_EQ(held.at("W-100"), m_before.at("W-100"));
  EXPECT_THAT(RelationsFrom(m_server, "D-100"), ::testing::ElementsAre("CAD Drawing W-100"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/A-100.CATDrawing"),
            ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/W-100/1"));
}

INSTANTIATE_TEST_SUITE_P(GearboxDrawing, CadhostDemoDrawingSourceKeptTest,
                         ::testing::Values("drawing-delete-cancel.qkts"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return ScriptTestName(i.param); });

// File mode: a copy of the demo dataset whose session does not use the BOM part structure. The
// duplicate and delete of the gearbox's model, loaded alone or with its parts open, ends without
// a new part named for the duplicate: the model and the gearbox stay, and the information list
// (the script's golden) says so, with no internal error on the way.
class CadhostDemoFileModeDuplicateTest : public CadhostDemoDuplicateTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    const std::string dataset = FileModeDemoDataset();
    StartService(dataset);
    m_before = ItemsHeld(m_server);
  }
};

TEST_P(CadhostDemoFileModeDuplicateTest, ADuplicateAndDeleteWithoutANewPartKeepsTheSourceAndSaysSo) {
  const TSTProgramRun run = RunScript(GetParam());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("Internal error")));
  const std::map<std::string, std::string> held = ItemsHeld(m_server);
  for (const char* kept : {"A-100", "D-100", "W-100"}) {
    ASSERT_EQ(held.count(kept), 1u) << kept;
    EXPECT_EQ(held.at(kept), m_before.at(kept)) << kept;
  }
  EXPECT_THAT(RelationsFrom(m_server, "D-100"), ::testing::ElementsAre("CAD Drawing W-100"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
}

// File mode: a duplicate of the gearbox's model while its drawing is open
// (file-mode-drawing.qkts). The PDM's answer names no new part for the duplicate, so its drawing
// is not duplicated: the user is told so, naming the drawing, and the drawing stays the
// gearbox's, in the PDM and in the exchange map.
TEST_F(CadhostDemoFileModeDuplicateTest, ADuplicateWhoseDrawingIsNotDuplicatedSaysSo) {
  const TSTProgramRun run = RunScript("file-mode-drawing.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("The drawing \"A-100.CATDrawing\" was not duplicated with \"A-100\": the update of "
                                    "the duplicate made no part for a copy of the drawing to belong to, so the drawing "
                                    "stays the drawing of \"A-100\"."));
  EXPECT_FALSE(std::filesystem::exists(m_folder.File("xmap") + "/A-100-DUPLICATE.CATDrawing"));
  const std::map<std::string, std::string> held = ItemsHeld(m_server);
  ASSERT_EQ(held.count("W-100"), 1u);
  EXPECT_EQ(held.at("W-100"), m_before.at("W-100"));
  EXPECT_THAT(RelationsFrom(m_server, "D-100"), ::testing::ElementsAre("CAD Drawing W-100"));
}

INSTANTIATE_TEST_SUITE_P(GearboxModel, CadhostDemoFileModeDuplicateTest,
                         ::testing::Values("file-mode-delete.qkts", "file-mode-delete-open.qkts"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return ScriptTestName(i.param); });

// The failed duplicates of the housing's window: the script, the request of the external SOAP
// client that fails once, whether the script runs under --strict (a failure shown in the
// information list ends a strict script), the part number the retry typed, how many parts of it
// the PDM then holds (one: a failure after the PDM made the duplicate's items has them deleted
// again, at the latest before the retry, so the retry does not make them twice) and a text the
// transcript shows. With a marker, nothing fails: the answer of the first request holding it is
// lost after the PDM carried it out (the request named is then only the case's name).
struct FailedDuplicateCase {
  const char* script;
  const char* failingRequest;
  bool strict;
  const char* number;
  size_t parts;
  const char* told;
  const char* lostAnswerMarker = nullptr;
};

class CadhostDemoFailedDuplicateTest : public CadhostDemoDuplicateTest,
                                       public ::testing::WithParamInterface<FailedDuplicateCase> {};

TEST_P(CadhostDemoFailedDuplicateTest, IsTakenBackAndTheRetryMakesIt) {
  const FailedDuplicateCase& c = GetParam();
  std::unique_ptr<TSTAnswerDropProxy> proxy;
  std::vector<std::string> environment = Environment(kDemoPassword);
  if (c.lostAnswerMarker) {
    proxy = std::make_unique<TSTAnswerDropProxy>(m_server.Port(), c.lostAnswerMarker);
    ASSERT_GT(proxy->Port(), 0);
    environment = EnvironmentThrough(proxy->Port());
  } else {
    // The external SOAP client fails the first request of each named action as an unreachable
    // service would.
    std::string soapClient;
    for (std::string& variable : environment)
      if (variable.rfind("QKT_SOAP_CLIENT_CALL_PATH=", 0) == 0) {
        soapClient = variable.substr(variable.find('=') + 1);
        variable = "QKT_SOAP_CLIENT_CALL_PATH=" + kScripts + "/failonce-soapclient.sh";
      }
    ASSERT_FALSE(soapClient.empty());
    environment.push_back("QKT_TEST_SOAPCLIENT=" + soapClient);
    environment.push_back(std::string("QKT_TEST_FAIL_ACTION=") + c.failingRequest);
    environment.push_back("QKT_TEST_FAIL_MARKER=" + m_folder.File("failed-once"));
  }
  std::vector<std::string> arguments{"--script", kScripts + "/" + c.script};
  if (c.strict) arguments.push_back("--strict");
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, arguments, "", environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr(c.told));
  if (proxy) {
    EXPECT_TRUE(proxy->Dropped());
    // The duplicate takes its items back itself: the product does not take them for its own.
    EXPECT_THAT(run.output, Not(HasSubstr("takes them now")));
  }
  // Parts of the retry's number and their file objects, with the duplicate's own file; the
  // housing and its file are as they were.
  std::map<std::string, std::string> changed = Changed(m_before, ItemsHeld(m_server));
  EXPECT_EQ(changed.size(), 2 * c.parts) << ::testing::PrintToString(changed);
  // The file object carries the duplicate's name, as typed for its part.
  const std::string partLine = std::string("Part item_number=") + c.number + " name=";
  std::string partName;
  for (const auto& [key, line] : changed)
    if (line.rfind(partLine, 0) == 0) partName = line.substr(partLine.size(), line.find(" state=") - partLine.size());
  EXPECT_THAT(partName, HasSubstr("Housing, "));
  for (const auto& [key, line] : changed)
    EXPECT_THAT(line, ::testing::AnyOf(HasSubstr(partLine + partName + " "),
                                       HasSubstr(std::string("CAD Document item_number=") + c.number + " name=" +
                                                 partName + " native_file=P-300-DUPLICATE.CATPart ")));
  // The take-back leaves the housing's file the very file the PDM's version is, byte for byte.
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/P-300.CATPart"),
            ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1"));
}

INSTANTIATE_TEST_SUITE_P(
    HousingWindow, CadhostDemoFailedDuplicateTest,
    ::testing::Values(FailedDuplicateCase{"model-retry.qkts", "SynchronizePart", true, "P-330", 1,
                                          "[Message box] Error 1130\nThe external SOAP client failed with exit code 1: the PDM service is "
                                          "not reachable\n"},
                      FailedDuplicateCase{"late-retry.qkts", "UpdatePdmFileData", false, "P-340", 1,
                                          "[Message box] Information 1146\n"},
                      // The PDM cannot be reached for the delete of the take-back either: the
                      // retry has it delete the kept items first.
                      FailedDuplicateCase{"late-kept-retry.qkts", "UpdatePdmFileData Delete", false, "P-340", 1,
                                          "The PDM system held \"P-340\", made for an earlier duplicate of "
                                          "\"P-300\" that stopped; it was deleted there now."},
                      FailedDuplicateCase{"model-lost.qkts", "SynchronizePart answer lost", false, "P-330", 1,
                                          "it was deleted there again, and \"P-300\" is as it was.",
                                          "NEW_IN_TRANSACTION"}),
    [](const ::testing::TestParamInfo<FailedDuplicateCase>& i) {
      std::string name = i.param.failingRequest;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });


// Between two logins of one shell the PDM stopped answering the housing's make/buy, which the
// duplicate's form of a part shows. The first login's dialog shows the housing's "Make" and is
// closed; the second login's dialog shows the field empty, and the duplicate made with the
// number and name typed holds no make/buy that nobody chose; the housing is as the PDM holds it.
TEST_F(CadhostDemoDuplicateTest, AFieldThePdmNoLongerAnswersIsNotGivenToTheDuplicate) {
  // The login, the gearbox loaded and the housing's duplicate dialog, as part-cancel-again.qkts has them.
  const std::string duplicate = StatementsBefore("part-cancel-again.qkts", "close") + "print dialog\n";
  DemoShell shell({"--strict"}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  shell.Type(duplicate + "close\nanswer Question yes\ncommand QKTGenWksLogoutCmdHdr\n# logged out\n");
  ASSERT_TRUE(shell.ReadUntil("> # logged out")) << shell.Output();
  pdmserver::PdmServer changed;
  ASSERT_TRUE(ServeInstead(DemoDatasetWithoutHousingMakeBuy(), &changed));
  shell.Type(duplicate + "set item_number P-310\nset name \"Housing, long\"\nok\nprint infolist\n");
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string& told = shell.Output();
  const std::string first = told.substr(0, told.find("> # logged out"));
  const std::string second = told.substr(first.size());
  const std::string field = "CATDlgCombo \"make_buy\" cell 1,1 style 0x40000 enabled shown ";
  EXPECT_THAT(first, HasSubstr(field + "\"Make\""));
  EXPECT_THAT(second, HasSubstr(field + "\"\" lines"));
  EXPECT_THAT(second, HasSubstr("\"P-310\" is in the PDM system now, as the duplicate of \"P-300\"."));
  changed.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    const std::vector<std::string> parts = v.state.Match("Part", "item_number", "P-310");
    ASSERT_EQ(parts.size(), 1u);
    const pdmserver::PdmItem* duplicate = v.state.Item(parts[0]);
    EXPECT_EQ(*duplicate->Attr("name"), "Housing, long");
    EXPECT_EQ(duplicate->Attr("make_buy"), nullptr) << *duplicate->Attr("make_buy");
    EXPECT_EQ(v.state.Item("P-300")->Attr("make_buy"), nullptr);
  });
  changed.Stop();
}

// The housing duplicated twice from its own window (twice.qkts): the second duplicate's copy takes
// the first name neither the exchange map nor the PDM holds. The PDM holds both duplicates, each
// with a CAD document of its own file name and that file, and the housing's file as it was.
TEST_F(CadhostDemoDuplicateTest, AModelDuplicatedTwiceGivesTwoDuplicatesWithFilesOfTheirOwnNames) {
  const TSTProgramRun run = RunScript("twice.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("was not duplicated")));
  struct Made {
    const char* number;
    const char* name;
    const char* file;
  };
  for (const Made& m : {Made{"P-330", "Housing, wide", "P-300-DUPLICATE.CATPart"},
                        Made{"P-340", "Housing, narrow", "P-300-DUPLICATE-2.CATPart"}}) {
    SCOPED_TRACE(m.number);
    std::string part, file;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      const std::vector<std::string> parts = v.state.Match("Part", "item_number", m.number);
      const std::vector<std::string> files = v.state.Match("CAD Document", "native_file", m.file);
      ASSERT_EQ(parts.size(), 1u);
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(*v.state.Item(parts[0])->Attr("name"), m.name);
      const pdmserver::PdmItem* document = v.state.Item(files[0]);
      ASSERT_EQ(document->versions.size(), 1u);
      EXPECT_EQ(ReadTextFile(document->versions.back().path), ReadTextFile(m_folder.File("xmap") + "/" + m.file));
      part = parts[0];
      file = files[0];
    });
    EXPECT_THAT(RelationsFrom(m_server, part), ::testing::Contains("Part CAD " + file));
  }
  EXPECT_EQ(Changed(m_before, ItemsHeld(m_server)).size(), 4u);
  EXPECT_EQ(Collapsed(ReadTextFile(m_folder.File("xmap") + "/P-300.CATPart")),
            Collapsed(ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1")));
}

// Files the PDM does not know sit in the exchange map under the names the duplicates' copies
// would get: a part left by the user's other workstation, whose duplicate of the housing did not
// end, with the copy's part number, and another program's drawing. The duplicate of the housing
// takes the next free name for its copy (before, its copy was written over the other
// workstation's part), and is cancelled; the duplicate and delete of the gearbox's drawing is
// refused with the reason. The files are as they were, the windows show the sources, and the PDM
// holds what it held.
TEST_F(CadhostDemoDuplicateTest, AFileUnderTheCopysNameIsNeitherOverwrittenNorTakenForTheCopy) {
  std::string part = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"partNumber=\"P-300\"", "partNumber=\"P-300-DUPLICATE\""},
                                 {"nomenclature=\"Housing\"", "nomenclature=\"Housing, other workstation\""}}) {
    const size_t at = part.find(from);
    ASSERT_NE(at, std::string::npos) << part;
    part.replace(at, from.size(), to);
  }
  const std::string drawing = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document type=\"CATDrawing\" format=\"1\">\n"
                              "  <Drawing><Sheet name=\"Other\"/></Drawing>\n</Document>\n";
  const std::string partPath = m_folder.File("xmap") + "/P-300-DUPLICATE.CATPart";
  const std::string drawingPath = m_folder.File("xmap") + "/A-100-DUPLICATE.CATDrawing";
  ASSERT_TRUE(WriteTextFile(partPath, part));
  ASSERT_TRUE(WriteTextFile(drawingPath, drawing));
  // Not under --strict: the refused duplicates end in failures shown in the information list.
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/foreign-copy.qkts"}, "",
                                          Environment(kDemoPassword), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("--- ")));  // the unchanged gearbox (the script's golden)
  EXPECT_THAT(run.output, HasSubstr("Saving the document \"" + drawingPath +
                                    "\" failed: the file there holds another document, which is left as it is."));
  EXPECT_THAT(run.output, Not(HasSubstr("\"P-300.CATPart\" was not duplicated")));
  EXPECT_THAT(run.output, Not(HasSubstr("Saving the document \"" + partPath)));
  EXPECT_THAT(run.output, HasSubstr("\"A-100.CATDrawing\" was not duplicated: its copy \"A-100-DUPLICATE.CATDrawing\" "
                                    "could not be saved in the exchange map, and nothing was sent to the PDM system."));
  EXPECT_THAT(run.output, HasSubstr("window \"A-100.CATDrawing (A-100, Gearbox)\" document \"A-100.CATDrawing\" current"));
  EXPECT_EQ(ReadTextFile(partPath), part);
  EXPECT_EQ(ReadTextFile(drawingPath), drawing);
  EXPECT_THAT(Changed(m_before, ItemsHeld(m_server)), ::testing::IsEmpty());
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
  // The cancelled duplicate's take-back leaves the housing's file the very file it was.
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/P-300.CATPart"),
            ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1"));
}

// A user whose session language is German, in a German locale with a decimal comma (german.qkts,
// goldens of the information list and the gearbox's tree): the housing moved by fractions of a
// millimetre, then duplicated and deleted with umlauts typed; the gearbox updated. The PDM holds
// the duplicate with the texts as typed and the make/buy chosen, in the housing's place below the
// gearbox at the position moved to, written with a decimal point, as are the numbers of the
// duplicate's file and of the gearbox's; the housing stays.
TEST_F(CadhostDemoDuplicateTest, AGermanUsersDuplicateKeepsTheTextsTypedAndNumbersWithADecimalPoint) {
  if (!GermanLocaleInstalled()) QKT_SKIP_OR_FAIL_IN_CI("the locale de_DE.UTF-8 is not installed");
  const TSTProgramRun run = RunGermanStrictScript(kScripts + "/german.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[Message box] Information 1146\n\"P-300\" is used as a part in a structure"));
  const std::string copy = ReadTextFile(m_folder.File("xmap") + "/P-300-DUPLICATE.CATPart");
  EXPECT_THAT(copy, HasSubstr("mass=\"2.4\""));
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    const std::vector<std::string> parts = v.state.Match("Part", "item_number", "P-320");
    ASSERT_EQ(parts.size(), 1u);
    const pdmserver::PdmItem* duplicate = v.state.Item(parts[0]);
    EXPECT_EQ(*duplicate->Attr("name"), "Gehäuse, kürzer Ø8");
    ASSERT_NE(duplicate->Attr("make_buy"), nullptr);
    EXPECT_EQ(*duplicate->Attr("make_buy"), "Buy");
    std::map<std::string, std::string> placement;
    size_t below = 0;
    for (const std::string& rk : v.state.RelationsFrom("A-100")) {
      const pdmserver::PdmRelation* r = v.state.Relation(rk);
      EXPECT_NE(r->right, "P-300");
      if (r->right != parts[0]) continue;
      ++below;
      for (const auto& [name, text] : r->info) placement[name] = text;
    }
    EXPECT_EQ(below, 1u);
    EXPECT_EQ(placement["CatiaMatrix41"], "{-20.25}");
    EXPECT_EQ(placement["CatiaMatrix42"], "{0.5}");
    EXPECT_EQ(placement["CatiaMatrix43"], "{10.125}");
    const std::vector<std::string> files = v.state.Match("CAD Document", "native_file", "P-300-DUPLICATE.CATPart");
    ASSERT_EQ(files.size(), 1u);
    const pdmserver::PdmItem* file = v.state.Item(files[0]);
    ASSERT_EQ(file->versions.size(), 1u);
    EXPECT_EQ(ReadTextFile(file->versions[0].path), copy);
    const pdmserver::PdmItem* gearbox = v.state.Item("D-100");
    ASSERT_FALSE(gearbox->versions.empty());
    const std::string sent = ReadTextFile(gearbox->versions.back().path);
    EXPECT_THAT(sent, HasSubstr("partNumber=\"P-320\" file=\"P-300-DUPLICATE.CATPart\""));
    EXPECT_THAT(sent, HasSubstr("-20.25 0.5 10.125"));
    EXPECT_NE(v.state.Item("P-300"), nullptr);
  });
}

// The housing's duplicate dialog is open when another program writes a part of its own under the
// name of the duplicate's copy (the user's other workstation, say); the user closes the dialog.
// The take-back brings the gearbox back to the housing and leaves that part as it is (before, it
// deleted it with the copy), and the user is told so; the PDM holds what it held.
TEST_F(CadhostDemoDuplicateTest, ACancelLeavesAFileWrittenOverTheCopyWhileTheDialogWasOpen) {
  DemoShell shell({}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(RanWithDialogOpen(shell, StatementsBefore("foreign-copy.qkts", "close")));
  const std::string copy = m_folder.File("xmap") + "/P-300-DUPLICATE.CATPart";
  ASSERT_TRUE(std::filesystem::is_regular_file(copy)) << shell.Output();
  std::string part = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1");
  const std::string number = "partNumber=\"P-300\" nomenclature=\"Housing\"";
  ASSERT_NE(part.find(number), std::string::npos) << part;
  part.replace(part.find(number), number.size(), "partNumber=\"P-300-DUPLICATE\" nomenclature=\"Housing, other workstation\"");
  ASSERT_TRUE(WriteTextFile(copy + ".tmp", part));
  std::filesystem::rename(copy + ".tmp", copy);
  shell.Type("close\nprint infolist\nprint tree details\n");
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  EXPECT_THAT(shell.Output(), HasSubstr("  Another program wrote the file \"P-300-DUPLICATE.CATPart\" in the exchange map over "
                                        "the copy the duplicate had saved there; the duplicate, taken back, leaves that file "
                                        "as it is.\n"));
  EXPECT_THAT(shell.Output(), HasSubstr("  P-300.1 [P-300] (P-300.CATPart)\n"));
  EXPECT_EQ(ReadTextFile(copy), part);
  EXPECT_EQ(Collapsed(ReadTextFile(m_folder.File("xmap") + "/P-300.CATPart")),
            Collapsed(ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-300/1")));
  EXPECT_THAT(Changed(m_before, ItemsHeld(m_server)), ::testing::IsEmpty());
}

// Another user holds the housing, its file and the gearbox's drawing (locked.qkts, goldens of the
// information lists). The housing's duplicate is made as ever, the other user's locks stay. The
// duplicate and delete of the drawing makes the drawing's duplicate, related to the gearbox's
// model beside the drawing, which the PDM refused to delete: the user reads the PDM's reason and
// that the duplicate is there and the drawing stays (before, only the reason and a failure).
class CadhostDemoLockedSourceDuplicateTest : public CadhostDemoDuplicateTest {
 protected:
  void SetUp() override {
    const std::string dataset = DemoDatasetHeldBy("Housing", "other");
    HoldItemOfFile(dataset, "P-300.CATPart", "other");
    HoldItemOfFile(dataset, "A-100.CATDrawing", "other");
    StartService(dataset);
    m_before = ItemsHeld(m_server);
  }
};

TEST_F(CadhostDemoLockedSourceDuplicateTest, TheDuplicateIsMadeAndTheSourceTheOtherUserHoldsStaysAndIsToldSo) {
  // Not under --strict: the drawing's duplicate and delete ends in the PDM's refusal of the delete.
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/locked.qkts"}, "",
                                          Environment(kDemoPassword), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("--- ")));
  EXPECT_THAT(run.output, HasSubstr("window \"A-100-DUPLICATE.CATDrawing\" document \"A-100-DUPLICATE.CATDrawing\" current"));
  const std::map<std::string, std::string> held = ItemsHeld(m_server);
  for (const char* key : {"P-300", "D-300", "W-100"}) EXPECT_EQ(held.at(key), m_before.at(key)) << key;
  std::vector<std::string> lines;
  for (const auto& [key, line] : Changed(m_before, held)) lines.push_back(line);
  EXPECT_THAT(lines, ::testing::UnorderedElementsAre(
                         HasSubstr("Part item_number=P-310 name=Housing, long state=In Work versions=0 lockedBy=demo"),
                         HasSubstr("CAD Document item_number=P-310 name=Housing, long native_file=P-300-DUPLICATE.CATPart "),
                         ::testing::AllOf(::testing::StartsWith("Part item_number=P-4"),
                                          HasSubstr(" name=Gearbox drawing part ")),
                         ::testing::AllOf(::testing::StartsWith("Drawing item_number=P-4"),
                                          HasSubstr(" native_file=A-100-DUPLICATE.CATDrawing state=In Work versions=1 "
                                                    "lockedBy=demo"))));
  std::string drawing;
  for (const auto& [key, line] : held)
    if (line.find("native_file=A-100-DUPLICATE.CATDrawing ") != std::string::npos) drawing = key;
  EXPECT_THAT(RelationsFrom(m_server, "D-100"), ::testing::UnorderedElementsAre("CAD Drawing W-100", "CAD Drawing " + drawing));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/A-100.CATDrawing"),
            ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/W-100/1"));
}

}  // namespace cadhost_demo_duplicate_tests
}  // namespace
