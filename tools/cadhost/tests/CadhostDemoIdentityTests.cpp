// One document is tied to one PDM item, by its file, its part number and the item together:
// session scripts of demo-update/ against the stateful PDM service of the demo dataset, each
// followed by what the service, its saved state and the exchange map then hold.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"
#include "TSTRawSocket.h"

namespace {
namespace cadhost_demo_identity_tests {

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::kDemoPassword;
using tst_demo_service::SavedBy;

const std::string kScripts = QKT_DEMO_UPDATE_SCRIPTS;

class CadhostDemoIdentityTest : public CadhostDemoServiceTest {
 protected:
  // Without --strict: a story whose update is refused goes on after it.
  TSTProgramRun RunLenientScript(const std::string& iScript) {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + iScript}, "", Environment(kDemoPassword),
                         m_folder.Path(), 240);
  }
  std::string XmapFile(const std::string& iName) const { return m_folder.File("xmap") + "/" + iName; }
  std::string SavedState() const { return ReadTextFile(m_folder.File("state") + "/state.xml"); }
  // The script run by a new login into an empty exchange map of its own (the folder given), as
  // on another workstation; by default the gearbox's load, printing what it told and the product
  // structure it shows.
  TSTProgramRun RunElsewhere(const std::string& iExMap, const std::string& iScript = "relogin-load.qkts",
                             bool ibStrict = true) {
    std::filesystem::create_directories(m_folder.File(iExMap));
    std::vector<std::string> environment = Environment(kDemoPassword);
    for (std::string& entry : environment)
      if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File(iExMap);
    std::vector<std::string> args{"--script", kScripts + "/" + iScript};
    if (ibStrict) args.push_back("--strict");
    return TSTRunProgram(CADHOST_PROGRAM, args, "", environment, m_folder.Path(), 240);
  }
};

// The housing's file as a save-as leaves it under another name: the same document, its part
// number P-300 kept.
const char* const kHousingCopy =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Document type=\"CATPart\" format=\"1\">\n"
    "  <Product partNumber=\"P-300\" nomenclature=\"Housing\" definition=\"\" revision=\"A\" descriptionRef=\"\"\n"
    "           mass=\"2.4\" volume=\"0.0003\" density=\"7850\" area=\"0.05\" box=\"-60 60 -40 40 0 90\"/>\n"
    "</Document>\n";

// A save-as copy of the housing put into the checked-out gearbox is refused by the update before
// anything is saved or sent: the message names both files and says what to do; the housing's item
// keeps its name and file, the gearbox its model and bill of material, and the housing's file in
// the exchange map is the housing's. A copy whose name differs from the housing's only in case is
// another file on a volume that keeps case, and is refused all the same.
class CadhostDemoSaveAsCopyTest : public CadhostDemoIdentityTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CadhostDemoSaveAsCopyTest, ASaveAsCopyCarryingTheHousingsPartNumberIsRefusedAndNothingChanges) {
  const std::string copy = GetParam();
  ASSERT_TRUE(WriteTextFile(XmapFile(copy), kHousingCopy));
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.push_back("QKT_COPY_FILE=" + copy);
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/saveas-copy.qkts"}, "",
                                          environment, m_folder.Path(), 240);
  // The refused update opened no dialog: the story ends where it would press its button.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("no dialog \"QKTUpdateParamsDialog\"")) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"" + copy +
                                               "\" carries the part number \"P-300\" of a PDM "
                                               "item that holds the file \"P-300.CATPart\"; one item holds one file, so "
                                               "nothing was sent. Give the product of \"" +
                                               copy + "\" a part number of its own, then update again."))
      << run.output;
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    const pdmserver::PdmItem* housing = v.state.Item("P-300");
    ASSERT_NE(housing, nullptr);
    EXPECT_EQ(*housing->Attr("name"), "Housing");
    std::map<std::string, std::string> info(housing->info.begin(), housing->info.end());
    EXPECT_EQ(info["CatiaNomenclature"], "Housing");
    EXPECT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{""});
    EXPECT_EQ(SavedBy(v, "D-100"), std::vector<std::string>{""});
    EXPECT_EQ(v.state.RelationsFrom("A-100"), std::set<std::string>({"R-1", "R-2", "R-10"}));
    EXPECT_EQ(v.state.RelationsTo("P-300"), std::set<std::string>({"R-2"}));
  });
  // The PDM's saved state (written at the check-outs) holds neither the copy's file nor its name.
  const std::string saved = SavedState();
  EXPECT_THAT(saved, ::testing::HasSubstr("<a name=\"name\">Housing</a>"));
  EXPECT_EQ(saved.find(copy), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Housing, ribbed"), std::string::npos) << saved;
  EXPECT_THAT(ReadTextFile(XmapFile("P-300.CATPart")), ::testing::HasSubstr("nomenclature=\"Housing\""));
}

INSTANTIATE_TEST_SUITE_P(Copies, CadhostDemoSaveAsCopyTest, ::testing::Values("Housing-ribbed.CATPart", "p-300.CATPart"));

// On an exchange map that ignores case (the volume the login probes), the housing added to the
// checked-out gearbox by another spelling of its file, p-300.CATPart, is the housing's own file,
// but a model naming that spelling names a file the PDM and an exchange map that keeps case do
// not know: the update is refused before anything is saved or sent, naming both spellings; the
// gearbox's model and bill of material in the PDM stay as they were.
TEST_F(CadhostDemoIdentityTest, TheHousingAddedByAnotherSpellingOnAVolumeIgnoringCaseIsRefusedNamingBoth) {
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.push_back("QKT_COPY_FILE=p-300.CATPart");
  environment.push_back("LD_PRELOAD=" + std::string(QKT_CASE_BLIND_VOLUME_LIBRARY));
  environment.push_back("TST_CASE_BLIND_UNDER=" + m_folder.File("xmap"));
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/saveas-copy.qkts"}, "",
                                          environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("no dialog \"QKTUpdateParamsDialog\"")) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"p-300.CATPart\" is the file \"P-300.CATPart\" of the PDM item "
                                               "\"P-300\" by another spelling of its name"))
      << run.output;
  EXPECT_EQ(run.output.find("nternal error"), std::string::npos) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    EXPECT_EQ(SavedBy(v, "D-100"), std::vector<std::string>{""});
    EXPECT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{""});
    EXPECT_EQ(v.state.RelationsFrom("A-100"), std::set<std::string>({"R-1", "R-2", "R-10"}));
  });
  EXPECT_EQ(SavedState().find("p-300.CATPart"), std::string::npos);
  EXPECT_THAT(ReadTextFile(XmapFile("P-300.CATPart")), ::testing::HasSubstr("nomenclature=\"Housing\""));
}

// A relation made in the PDM names no instance: the load pairs it with a child the user put below
// the assembly only when the child's document is the item's. A save-as copy of the housing,
// carrying P-300, put below the drive unit is not the housing pasted there in the PDM: the load
// brings the housing's own file for the relation, and says nothing of the copy's name.
TEST_F(CadhostDemoIdentityTest, APastedRelationIsNotTakenByASaveAsCopyCarryingItsPartNumber) {
  ASSERT_TRUE(WriteTextFile(XmapFile("Housing-ribbed.CATPart"), kHousingCopy));
  const TSTProgramRun run = RunLenientScript("paste-copy-load.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  // The tree after the second load: below the drive unit (four spaces in) the copy's instance
  // stays the user's, and the pasted relation has an instance of the housing's own file.
  const size_t tree = run.output.find("> print tree details");
  ASSERT_NE(tree, std::string::npos) << run.output;
  const std::string printout = run.output.substr(tree);
  EXPECT_THAT(printout, ::testing::HasSubstr("\n    P-300.1 [P-300] (Housing-ribbed.CATPart)\n")) << printout;
  EXPECT_THAT(printout, ::testing::ContainsRegex("\n    P-300\\.[0-9]+ \\[P-300\\] \\(P-300\\.CATPart\\)\n")) << printout;
  // The copy is the user's file, not a document the load made and the host renamed.
  EXPECT_EQ(run.output.find("CATIA changed the file name"), std::string::npos) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
}

// The relations the service holds from the item to the item, by key.
std::vector<std::string> LinesBetween(const pdmserver::PdmStateView& v, const std::string& iLeft, const std::string& iRight) {
  std::vector<std::string> lines;
  for (const std::string& key : v.state.RelationsFrom(iLeft))
    if (const pdmserver::PdmRelation* r = v.state.Relation(key))
      if (r->right == iRight) lines.push_back(key);
  return lines;
}

// The bolt's file as a save-as leaves it under another name, its part number P-301 kept.
const char* const kBoltCopy =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Document type=\"CATPart\" format=\"1\">\n"
    "  <Product partNumber=\"P-301\" nomenclature=\"Bolt M8\" definition=\"\" revision=\"A\" descriptionRef=\"\"\n"
    "           mass=\"0.02\" volume=\"0.0000025\" density=\"7850\" area=\"0.002\" box=\"-4 4 -4 4 0 30\"/>\n"
    "</Document>\n";

// The drive unit's line to the bolt P-301 deleted in the PDM window and the gearbox loaded again:
// the structure loaded no longer holds the bolt, whose file P-301.CATPart the exchange map still
// holds from the first load. A save-as copy of the bolt's file, still carrying P-301, put below the
// checked-out gearbox is refused by the update all the same, before anything is saved or sent:
// the message names both files; the gearbox keeps its model (no instance naming the copy) and its
// bill of material (no line of the bolt standing for the copy), in the service and in its saved
// state.
TEST_F(CadhostDemoIdentityTest, ASaveAsCopyOfAPartTheLoadedStructureNoLongerHoldsIsRefusedByTheUpdate) {
  ASSERT_TRUE(WriteTextFile(XmapFile("P-301-saved3.CATPart"), kBoltCopy));
  const TSTProgramRun run = RunLenientScript("saveas-copy-unloaded.qkts");
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"P-301-saved3.CATPart\" carries the part number \"P-301\" of a PDM item "
                                               "that holds the file \"P-301.CATPart\"; one item holds one file, so nothing "
                                               "was sent."))
      << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("no dialog \"QKTUpdateParamsDialog\"")) << run.output;
  std::string model;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    EXPECT_EQ(SavedBy(v, "D-100"), std::vector<std::string>{""});
    EXPECT_EQ(SavedBy(v, "D-200"), std::vector<std::string>{""});
    EXPECT_TRUE(LinesBetween(v, "A-100", "P-301").empty());
    const pdmserver::PdmItem* file = v.state.Item("D-100");
    ASSERT_NE(file, nullptr);
    ASSERT_FALSE(file->versions.empty());
    model = ReadTextFile(file->versions.back().path);
  });
  EXPECT_THAT(model, ::testing::Not(::testing::HasSubstr("P-301-saved3"))) << model;
  const std::string saved = SavedState();
  EXPECT_EQ(saved.find("P-301-saved3"), std::string::npos) << saved;
  EXPECT_THAT(saved, ::testing::Not(::testing::HasSubstr("<a name=\"source_relationship\">A-100</a>"
                                                         "<a name=\"related_relationship\">P-301</a>")));
  EXPECT_THAT(ReadTextFile(XmapFile("P-301.CATPart")), ::testing::HasSubstr("partNumber=\"P-301\""));
}

// The gearbox checked out and loaded, the bolt read-only; the user saves a copy of the bolt's file
// as P-301-saved3.CATPart (still carrying P-301), and another program puts a copy of the housing's
// file in the place of the bolt's P-301.CATPart, whose document the session still holds. The copy
// put into the gearbox is a second document of the bolt's item, not the bolt renamed: the update
// is refused before anything is saved or sent, naming the copy and the item's file. The gearbox's
// model in the PDM (and in its saved state) names no file the PDM does not hold for the bolt, and
// the file put in the bolt's place stays as the other program left it.
TEST_F(CadhostDemoIdentityTest, ASaveAsCopyBesideTheItemsDocumentWhoseFileWasReplacedIsRefusedByTheUpdate) {
  tst_demo_service::DemoShell shell({"--go-on"}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  shell.Type(tst_demo_service::TypedStatements(kScripts + "/saveas-replaced-load.qkts") + "# loaded\n");
  ASSERT_TRUE(shell.ReadUntil("# loaded\n")) << shell.Output();
  const std::string housing = ReadTextFile(XmapFile("P-300.CATPart"));
  ASSERT_THAT(ReadTextFile(XmapFile("P-301.CATPart")), ::testing::HasSubstr("partNumber=\"P-301\""));
  ASSERT_TRUE(WriteTextFile(XmapFile("P-301-saved3.CATPart"), ReadTextFile(XmapFile("P-301.CATPart"))));
  ASSERT_TRUE(WriteTextFile(XmapFile("P-301.CATPart"), housing));
  const size_t from = shell.Output().size();
  shell.Type(tst_demo_service::TypedStatements(kScripts + "/saveas-replaced-update.qkts") + "# refused\n");
  ASSERT_TRUE(shell.ReadUntil("# refused\n", from)) << shell.Output();
  const std::string told = shell.Output().substr(from);
  shell.EndInput();
  (void)shell.Finish();  // what it told is read already
  EXPECT_THAT(told, ::testing::HasSubstr("\"P-301-saved3.CATPart\" carries the part number \"P-301\" of a PDM item that "
                                         "holds the file \"P-301.CATPart\"; one item holds one file, so nothing was sent."))
      << told;
  EXPECT_THAT(told, ::testing::HasSubstr("no dialog \"QKTUpdateParamsDialog\"")) << told;
  EXPECT_EQ(told.find("nternal error"), std::string::npos) << told;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    EXPECT_EQ(SavedBy(v, "D-100"), std::vector<std::string>{""});
    EXPECT_EQ(SavedBy(v, "D-301"), std::vector<std::string>{""});
    EXPECT_TRUE(LinesBetween(v, "A-100", "P-301").empty());
  });
  EXPECT_EQ(SavedState().find("P-301-saved3"), std::string::npos);
  EXPECT_EQ(ReadTextFile(XmapFile("P-301.CATPart")), housing);
}

// The housing's description in the PDM, which the user's changed file does not hold.
class CadhostDemoKeptFileTest : public CadhostDemoIdentityTest {
 protected:
  void SetUp() override {
    const std::string dataset = CopyDemoDataset();
    ASSERT_TRUE(InsertBefore(dataset + "/items.xml", "<v name=\"CatiaNomenclature\">Housing</v>",
                             "<v name=\"CatiaDescriptionReference\">Cast housing</v>"));
    StartService(dataset);
  }
};

// A file of the exchange map changed outside the host and kept on the load's No keeps the user's
// values: the load writes no PDM value into its document, and the update after checking the
// housing out sends the user's description, in the item and in the file.
TEST_F(CadhostDemoKeptFileTest, AChangedFileKeptOnTheLoadsNoKeepsTheUsersValuesAndTheUpdateSendsThem) {
  const TSTProgramRun load = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/kept-load.qkts", "--strict"}, "",
                                           Environment(kDemoPassword), m_folder.Path(), 240);
  ASSERT_EQ(load.exitCode, 0) << load.output;
  std::string housing = ReadTextFile(XmapFile("P-300.CATPart"));
  const size_t at = housing.find("descriptionRef=\"\"");
  ASSERT_NE(at, std::string::npos) << housing;
  housing.replace(at, 17, "descriptionRef=\"Ribs milled\"");
  ASSERT_TRUE(WriteTextFile(XmapFile("P-300.CATPart"), housing));

  const TSTProgramRun run = RunLenientScript("kept-reload.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string& told = run.output;
  EXPECT_THAT(told, ::testing::HasSubstr("[Message box] Files changed in the exchange map"));
  EXPECT_THAT(told, ::testing::HasSubstr("P-300.CATPart\nOverwrite them"));
  // The document loaded from the kept file holds the user's description, not the PDM's.
  const size_t tree = told.find("> print tree details");
  ASSERT_NE(tree, std::string::npos) << told;
  const std::string printed = told.substr(tree, told.find("> switch-window", tree) - tree);
  EXPECT_THAT(printed, ::testing::HasSubstr("Ribs milled")) << printed;
  EXPECT_EQ(printed.find("Cast housing"), std::string::npos) << printed;
  EXPECT_EQ(told.find("Internal error"), std::string::npos) << told;
  // The update sent the user's value: in the housing's item and in its new file.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    const pdmserver::PdmItem* item = v.state.Item("P-300");
    ASSERT_NE(item, nullptr);
    std::map<std::string, std::string> info(item->info.begin(), item->info.end());
    EXPECT_EQ(info["CatiaDescriptionReference"], "Ribs milled");
    const pdmserver::PdmItem* file = v.state.Item("D-300");
    ASSERT_NE(file, nullptr);
    ASSERT_FALSE(file->versions.empty());
    EXPECT_EQ(file->versions.back().savedBy, "demo");
    EXPECT_THAT(ReadTextFile(file->versions.back().path), ::testing::HasSubstr("descriptionRef=\"Ribs milled\""));
  });
  const std::string saved = SavedState();
  EXPECT_THAT(saved, ::testing::HasSubstr("Ribs milled"));
  EXPECT_EQ(saved.find("Cast housing"), std::string::npos) << saved;
}

// The bolts moved from the drive unit to the gearbox in the PDM window: the load hides the
// drive unit's bolts, which its bill of material no longer holds, and the drive unit's model
// follows its bill of material: the update sends it, no longer showing the bolts, and the bolts'
// line stays below the gearbox alone.
TEST_F(CadhostDemoIdentityTest, AnInstanceMovedToAnotherAssemblyLeavesTheSourcesModelFollowingItsBillOfMaterial) {
  const TSTProgramRun run = RunLenientScript("moved-bolts.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  std::string model;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    const pdmserver::PdmItem* file = v.state.Item("D-200");
    ASSERT_NE(file, nullptr);
    ASSERT_FALSE(file->versions.empty());
    EXPECT_EQ(file->versions.back().savedBy, "demo");
    model = ReadTextFile(file->versions.back().path);
    for (const std::string& key : v.state.RelationsFrom("A-200")) {
      const pdmserver::PdmRelation* r = v.state.Relation(key);
      ASSERT_NE(r, nullptr);
      EXPECT_NE(r->right, "P-301") << key;
    }
  });
  EXPECT_THAT(model, ::testing::HasSubstr("partNumber=\"A-200\"")) << model;
  EXPECT_THAT(model, ::testing::Not(::testing::ContainsRegex("partNumber=\"P-301\"[^>]*show=\"1\""))) << run.output;
  // The model sent leaves the bolts out, hidden or not: a later load of another exchange map
  // hides nothing in the drive unit and tells nothing.
  EXPECT_THAT(model, ::testing::Not(::testing::HasSubstr("P-301"))) << model;
  const TSTProgramRun later = RunElsewhere("xmap4");
  EXPECT_EQ(later.exitCode, 0) << later.output;
  EXPECT_THAT(later.output, ::testing::Not(::testing::HasSubstr("is hidden and left out"))) << later.output;
}

// The drive unit's line to the bolts deleted in the gearbox's PDM window while the product window
// still shows the bolts: the update of the renamed drive unit does not make the line again, it
// names the bolts' instances and sends nothing of the drive unit. A new session's load hides the
// bolts, and its update sends the drive unit's model without them, saying why it left the bolts
// out, and its product window no longer shows them: a later load of another exchange map shows the
// drive unit as its bill of material holds it, and tells nothing.
TEST_F(CadhostDemoIdentityTest, ALineDeletedInAPdmWindowIsNotMadeAgainAndTheModelSentLeavesItsInstancesOut) {
  const TSTProgramRun run = RunLenientScript("deleted-line.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The structure of \"A-200.CATProduct\" was not sent: P-301.1, P-301.2 of "
                                               "\"A-200\" stood for a line that was deleted in the PDM system"))
      << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(LinesBetween(v, "A-200", "P-301").empty());
    EXPECT_EQ(SavedBy(v, "D-200"), std::vector<std::string>{""});
  });
  EXPECT_THAT(SavedState(), ::testing::Not(::testing::HasSubstr("<a name=\"source_relationship\">A-200</a>"
                                                                "<a name=\"related_relationship\">P-301</a>")));

  const TSTProgramRun again = RunElsewhere("xmap3", "deleted-line-reload.qkts", false);
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_THAT(again.output, ::testing::HasSubstr("\"P-301.1\" of \"A-200\" is hidden and left out of the update"));
  // The update names why it left the hidden bolt out: not a file to load.
  EXPECT_THAT(again.output, ::testing::HasSubstr("\"A-200/P-301.1\" is hidden and left out of the update of the PDM "
                                                 "system: its line was deleted in the PDM system."))
      << again.output;
  EXPECT_THAT(again.output, ::testing::Not(::testing::HasSubstr("is not loaded in CATIA"))) << again.output;
  EXPECT_THAT(again.output, ::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded.")) << again.output;
  // The session's own product window showed the bolts hidden, and after the update shows the
  // drive unit as the model sent holds it: no bolts.
  const size_t loaded = again.output.find("> print tree\n"), tree = again.output.rfind("> print tree\n");
  ASSERT_NE(loaded, tree) << again.output;
  EXPECT_THAT(again.output.substr(loaded, tree - loaded), ::testing::HasSubstr("P-301.1 [P-301] not loaded hidden"))
      << again.output;
  EXPECT_THAT(again.output.substr(tree), ::testing::HasSubstr("A-200")) << again.output.substr(tree);
  EXPECT_THAT(again.output.substr(tree), ::testing::Not(::testing::HasSubstr("P-301"))) << again.output.substr(tree);
  std::string model;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(LinesBetween(v, "A-200", "P-301").empty());
    // The update replaced the dataset's version (without "Keep the versions").
    ASSERT_EQ(SavedBy(v, "D-200"), std::vector<std::string>{"demo"});
    model = ReadTextFile(v.state.Item("D-200")->versions.back().path);
  });
  EXPECT_THAT(model, ::testing::HasSubstr("nomenclature=\"Drive unit, sealed\"")) << model;
  EXPECT_THAT(model, ::testing::Not(::testing::HasSubstr("P-301"))) << model;

  const TSTProgramRun later = RunElsewhere("xmap4");
  EXPECT_EQ(later.exitCode, 0) << later.output;
  EXPECT_THAT(later.output, ::testing::HasSubstr("> print infolist\ninfolist: none\n")) << later.output;
  EXPECT_THAT(later.output, ::testing::Not(::testing::HasSubstr("P-301"))) << later.output;
}

// The text of the instance's element in the model: its attributes up to the end of its tag.
std::string InstanceIn(const std::string& iModel, const std::string& iInstance) {
  const size_t at = iModel.find("name=\"" + iInstance + "\"");
  return at == std::string::npos ? "(none)" : iModel.substr(at, iModel.find('>', at) - at);
}

// The names of the model's instances of the part, sorted.
std::vector<std::string> InstancesOf(const std::string& iModel, const std::string& iPartNumber) {
  std::vector<std::string> names;
  const std::string tag = "<Instance name=\"";
  for (size_t at = iModel.find(tag); at != std::string::npos; at = iModel.find(tag, at + 1)) {
    const size_t from = at + tag.size();
    const std::string name = iModel.substr(from, iModel.find('"', from) - from);
    if (InstanceIn(iModel, name).find("partNumber=\"" + iPartNumber + "\"") != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The names of the instances a line of the service stands for ({a}{b}... of a line of several),
// sorted.
std::vector<std::string> InstancesOfLine(const pdmserver::PdmStateView& v, const std::string& iKey) {
  std::map<std::string, std::string> info(v.state.Relation(iKey)->info.begin(), v.state.Relation(iKey)->info.end());
  std::vector<std::string> names;
  const std::string list = info["CatiaInstanceNames"];
  for (size_t at = list.find('{'); at != std::string::npos; at = list.find('{', at + 1))
    names.push_back(list.substr(at + 1, list.find('}', at) - at - 1));
  if (list.empty() && !info["CatiaInstanceName"].empty()) names.push_back(info["CatiaInstanceName"]);
  std::sort(names.begin(), names.end());
  return names;
}

// The entry of the object or relation of the id in the service's saved state, "" when it holds
// none.
std::string StateEntry(const std::string& iState, const std::string& iId) {
  const size_t at = iState.find("<a name=\"id\">" + iId + "</a>");
  if (at == std::string::npos) return "";
  const size_t from = iState.rfind('\n', at) + 1;
  return iState.substr(from, iState.find('\n', at) - from);
}

// The files the service's saved state holds, each with its path, saver and date.
std::vector<std::string> FilesIn(const std::string& iState) {
  std::vector<std::string> files;
  for (size_t at = iState.find("<file "); at != std::string::npos; at = iState.find("<file ", at + 1))
    files.push_back(iState.substr(at, iState.find("</file>", at) - at));
  return files;
}

// What another session of the same user does to the drive unit in the PDM, a change of the drive
// unit in the first session's product window, and what that leaves in the PDM once sent.
struct DriveUnitChange {
  const char* name;
  const char* load;       // the first session's load, which stays open
  const char* elsewhere;  // the other session's script
  const char* child;      // the child of the line the other session added or added instances to
  const char* told;       // why the first session's update sends nothing of the drive unit
  const char* statement;
  bool structure;         // the model's structure changed: its synchronization is refused too
  const char* boltsEntry;  // an entry of the bolts' line in the end, and its value
  const char* boltsValue;
  const char* instance;   // an instance of the model in the end, and a text of its element
  const char* shows;
  const char* reloadTells = "";  // what the load again tells
};

void PrintTo(const DriveUnitChange& iChange, std::ostream* os) { *os << iChange.name; }

class CadhostDemoAddedLineTest : public CadhostDemoIdentityTest, public ::testing::WithParamInterface<DriveUnitChange> {};

// One session loads the gearbox with the drive unit checked out; another session of the same user
// pastes the housing below the drive unit in a PDM window, or adds a bolt to the drive unit's
// bolts' line with an update. The first changes the drive unit and updates: its model does not
// show the new line or bolt, so the update sends nothing of the drive unit and names them; the PDM
// keeps the drive unit's file and lines as the other session left them. Loaded again, the
// structure brings the housing or bolt into the drive unit, and the next update sends a model that
// shows it beside the change: the bill of material and the model agree.
TEST_P(CadhostDemoAddedLineTest, ALineOrInstanceAddedInThePdmSinceTheLoadStopsTheUpdateOfAModelThatDoesNotShowIt) {
  const DriveUnitChange& row = GetParam();
  tst_demo_service::DemoShell first({}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(first.Started());
  first.Type(tst_demo_service::TypedStatements(kScripts + "/" + row.load) + "# loaded\n");
  ASSERT_TRUE(first.ReadUntil("# loaded\n")) << first.Output();
  const TSTProgramRun elsewhere = RunElsewhere("xmap2", row.elsewhere);
  ASSERT_EQ(elsewhere.exitCode, 0) << elsewhere.output;
  std::string added, model;
  std::vector<std::string> savedBy;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    const std::vector<std::string> lines = LinesBetween(v, "A-200", row.child);
    ASSERT_EQ(lines.size(), 1u);
    added = lines[0];
    savedBy = SavedBy(v, "D-200");
    model = ReadTextFile(v.state.Item("D-200")->versions.back().path);
  });
  ASSERT_FALSE(HasFailure()) << elsewhere.output;
  const std::string state = SavedState();

  size_t from = first.Output().size();
  first.Type("switch-window A-100.CATProduct\n" + std::string(row.statement) + "\n" +
             tst_demo_service::TypedStatements(kScripts + "/added-line-update.qkts") + "# refused\n");
  ASSERT_TRUE(first.ReadUntil("# refused\n", from)) << first.Output();
  const std::string refused = first.Output().substr(from);
  EXPECT_THAT(refused, ::testing::HasSubstr("\"A-200.CATProduct\" was not sent to the PDM system: " + std::string(row.told)))
      << refused;
  EXPECT_EQ(refused.find("The structure of \"A-200.CATProduct\" was not sent: " + std::string(row.told)) !=
                std::string::npos,
            row.structure)
      << refused;
  EXPECT_THAT(refused, ::testing::Not(::testing::HasSubstr("was uploaded"))) << refused;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(SavedBy(v, "D-200"), savedBy);
    EXPECT_EQ(LinesBetween(v, "A-200", row.child), std::vector<std::string>{added});
    EXPECT_EQ(ReadTextFile(v.state.Item("D-200")->versions.back().path), model);
  });
  // The service's saved state holds the files, the line and the bolts' line as the other session
  // left them.
  const std::string saved = SavedState();
  EXPECT_EQ(StateEntry(saved, added), StateEntry(state, added));
  EXPECT_EQ(StateEntry(saved, "R-3"), StateEntry(state, "R-3"));
  EXPECT_EQ(FilesIn(saved), FilesIn(state));

  from = first.Output().size();
  first.Type(tst_demo_service::TypedStatements(kScripts + "/added-line-reload.qkts"));
  first.EndInput();
  EXPECT_EQ(first.Finish(), 0) << first.Output();
  const std::string again = first.Output().substr(from);
  EXPECT_THAT(again, ::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded.")) << again;
  EXPECT_THAT(again, ::testing::Not(::testing::HasSubstr("was not sent"))) << again;
  EXPECT_THAT(again, ::testing::HasSubstr(row.reloadTells)) << again;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    ASSERT_EQ(SavedBy(v, "D-200"), std::vector<std::string>{"demo"});
    model = ReadTextFile(v.state.Item("D-200")->versions.back().path);
    EXPECT_EQ(LinesBetween(v, "A-200", row.child), std::vector<std::string>{added});
    // The line added or grown and the bolts' line name the model's instances of their children.
    EXPECT_EQ(InstancesOfLine(v, added), InstancesOf(model, row.child)) << model;
    EXPECT_EQ(InstancesOfLine(v, "R-3"), InstancesOf(model, "P-301")) << model;
    std::map<std::string, std::string> bolts(v.state.Relation("R-3")->info.begin(), v.state.Relation("R-3")->info.end());
    EXPECT_EQ(bolts[row.boltsEntry], row.boltsValue);
  });
  EXPECT_FALSE(InstancesOf(model, row.child).empty()) << model;
  EXPECT_THAT(InstanceIn(model, row.instance), ::testing::HasSubstr(row.shows)) << model;
}

const char* const kHousingLineAdded =
    "the PDM system holds a line of \"A-200\" to \"P-300\" that was added after your copy was loaded, and your model "
    "does not show it.";

INSTANTIATE_TEST_SUITE_P(
    Changes, CadhostDemoAddedLineTest,
    ::testing::Values(DriveUnitChange{"BoltMoved", "added-line-load.qkts", "added-line-paste.qkts", "P-300", kHousingLineAdded,
                                      "product move A-200.1/P-301.1 1.0 0.0 0.0 0.0 0.0 -1.0 0.0 1.0 0.0 -25.0 5.5 10.0",
                                      false, "CatiaMatrix41", "{-25}{20}", "P-301.1", "-25 5.5 10"},
                      DriveUnitChange{"BoltMovedAfterThePdmWindowWasExpandedAgain", "added-line-load.qkts",
                                      "added-line-paste.qkts", "P-300",
                                      kHousingLineAdded,
                                      "switch-window \"A-100, Gearbox (logged in as demo)\"\npick \"A-100, Gearbox\"\n"
                                      "command \"MultiExpandArasPart BOM->BOM\"\nswitch-window A-100.CATProduct\n"
                                      "product move A-200.1/P-301.1 1.0 0.0 0.0 0.0 0.0 -1.0 0.0 1.0 0.0 -25.0 5.5 10.0",
                                      false, "CatiaMatrix41", "{-25}{20}", "P-301.1", "-25 5.5 10"},
                      DriveUnitChange{"BoltAdded", "added-line-load.qkts", "added-line-paste.qkts", "P-300", kHousingLineAdded,
                                      "product add-instance A-200.1 P-301.CATPart", true, "CatiaInstanceNames",
                                      "{P-301.1}{P-301.2}{P-301.3}", "P-301.3", "partNumber=\"P-301\""},
                      DriveUnitChange{"BoltAddedBesideABoltAddedElsewhere", "added-instance-load.qkts",
                                      "added-instance-elsewhere.qkts", "P-301",
                                      "the lines of \"A-200\" in the PDM system hold instances that were added after "
                                      "your copy was loaded, and your model does not show them: P-301.3 of \"P-301\".",
                                      "switch-window \"A-100, Gearbox (logged in as demo)\"\n"
                                      "pick \"A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit\"\nanswer Question yes\n"
                                      "command QKTPdmWksCtxCheckOutCmdHdr\nswitch-window A-100.CATProduct\n"
                                      "product add-instance A-200.1 P-301.CATPart",
                                      true, "CatiaInstanceNames", "{P-301.1}{P-301.2}{P-301.3}{P-301.4}", "P-301.3",
                                      "1 0 0 0 1 0 0 0 1 0 -30 10\"",
                                      "Your instance \"P-301.3\" of \"A-200\", which the PDM system does not hold yet, "
                                      "bore the name of an instance that was added to the line in the PDM system since: "
                                      "yours is named \"P-301.4\" now, and the PDM's \"P-301.3\" was loaded beside it."}),
    [](const ::testing::TestParamInfo<DriveUnitChange>& info) { return std::string(info.param.name); });

// What another session of the same user does below the gearbox while the first session's update
// sends the drive unit's structure, and what the first session's update then tells of the gearbox.
struct GearboxChange {
  const char* name;
  const char* elsewhere;  // the other session's script
  const char* child;      // the lines of the gearbox to that child are compared
  const char* told;
};

class CadhostDemoLaterGroupTest : public CadhostDemoIdentityTest, public ::testing::WithParamInterface<GearboxChange> {};

// One session changes the structures of the gearbox and of its drive unit and updates: the drive
// unit's group goes first. While the PDM's answer to its first request is held back, another
// session of the same user adds a line below the gearbox or deletes one in a PDM window. The
// gearbox's group reads its lines again before it is sent: its structure is not sent and the user
// reads which line moved; the drive unit's group stays committed, and the gearbox's lines stay as
// the other session left them, in the PDM and in its saved state (a deleted line is not made again).
TEST_P(CadhostDemoLaterGroupTest, ALineChangedBelowALaterGroupWhileAnEarlierGroupIsSentStopsThatGroupsStructure) {
  const GearboxChange& row = GetParam();
  TSTFaultProxy proxy(m_server.Port());
  tst_demo_service::DemoShell first({}, EnvironmentThrough(proxy.Port()), m_folder.Path());
  ASSERT_TRUE(first.Started());
  first.Type(tst_demo_service::TypedStatements(kScripts + "/added-line-groups-load.qkts") + "# loaded\n");
  ASSERT_TRUE(first.ReadUntil("# loaded\n")) << first.Output();
  std::vector<std::string> bolts, loaded;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    loaded = LinesBetween(v, "A-100", row.child);
    bolts = InstancesOfLine(v, "R-3");
  });
  ASSERT_EQ(bolts, (std::vector<std::string>{"P-301.1", "P-301.2"}));

  proxy.Arm(":synchronizePart>", TSTFaultProxy::Fault::Delay, 0, 600000);
  const size_t from = first.Output().size();
  first.Type("switch-window A-100.CATProduct\nproduct add-instance . P-300.CATPart\n"
             "product add-instance A-200.1 P-301.CATPart\n" +
             tst_demo_service::TypedStatements(kScripts + "/added-line-update.qkts") + "# updated\n");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (proxy.Fired() == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(proxy.Fired(), 1) << first.Output();
  const TSTProgramRun elsewhere = RunElsewhere("xmap2", row.elsewhere);
  proxy.EndDelays();
  ASSERT_EQ(elsewhere.exitCode, 0) << elsewhere.output;
  std::vector<std::string> changed;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) { changed = LinesBetween(v, "A-100", row.child); });
  ASSERT_NE(changed, loaded) << elsewhere.output;

  ASSERT_TRUE(first.ReadUntil("# updated\n", from)) << first.Output();
  const std::string told = first.Output().substr(from);
  EXPECT_THAT(told, ::testing::HasSubstr("The structure of \"A-100.CATProduct\" was not sent: " + std::string(row.told)))
      << told;
  // The update tells that it failed, and the gearbox's model, which the PDM's lines now contradict,
  // is not uploaded.
  EXPECT_THAT(told, ::testing::HasSubstr("\"StatusMessage\" cell 1,0 style 0x100000 enabled shown \"The action failed.\""))
      << told;
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("The file \"A-100.CATProduct\" was uploaded."))) << told;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    // The drive unit's group went through; the gearbox's lines are the other session's.
    EXPECT_EQ(InstancesOfLine(v, "R-3"), (std::vector<std::string>{"P-301.1", "P-301.2", "P-301.3"}));
    EXPECT_EQ(LinesBetween(v, "A-100", row.child), changed);
    EXPECT_TRUE(v.transactions.empty());
  });
  const std::string saved = SavedState();
  for (const std::vector<std::string>& lines : {loaded, changed})
    for (const std::string& line : lines)
      EXPECT_EQ(StateEntry(saved, line) != "", std::find(changed.begin(), changed.end(), line) != changed.end()) << line;
  first.EndInput();
  (void)first.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CadhostDemoLaterGroupTest,
    ::testing::Values(GearboxChange{"BoltPasted", "added-line-groups-paste.qkts", "P-301",
                                    "the PDM system holds a line of \"A-100\" to \"P-301\" that was added after your "
                                    "copy was loaded, and your model does not show it."},
                      GearboxChange{"DriveUnitsLineDeleted", "added-line-groups-delete.qkts", "A-200",
                                    "A-200.1 of \"A-100\" stood for a line that was deleted in the PDM system"}),
    [](const ::testing::TestParamInfo<GearboxChange>& info) { return std::string(info.param.name); });

// The gearbox added temporarily opens its drawing as TMP1_A-100.CATDrawing, which no reference
// product marks: Update PDM from the temporary product's window and from the drawing's is refused,
// saying why, before any form opens; the PDM makes no item of them, and the gearbox's drawing
// keeps its one file, no exports.
TEST_F(CadhostDemoIdentityTest, NothingOfATemporaryLoadGoesToThePdmNotEvenItsDrawing) {
  const TSTProgramRun run = RunLenientScript("temporary-drawing.qkts");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("no dialog \"QKTUpdateParamsDialog\"")) << run.output;
  // The product's window first, then the drawing's.
  const std::string told = "\". These are copies under other names, and nothing of a temporary load goes to the PDM, "
                           "so nothing was sent.";
  const size_t product = run.output.find("Opened by a temporary load (Add Temporarily or Open Temporarily): "
                                         "\"TMP1_P-301.CATPart\", \"TMP1_P-300.CATPart\", \"TMP1_A-100.CATProduct" +
                                         told);
  EXPECT_NE(product, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Opened by a temporary load (Add Temporarily or Open Temporarily): "
                            "\"TMP1_A-100.CATDrawing" + told, product),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    v.state.ForEachItem([](const pdmserver::PdmItem& item) {
      for (const auto& attr : item.attrs) EXPECT_EQ(attr.second.find("TMP1_"), std::string::npos) << item.key;
      return true;
    });
    EXPECT_EQ(v.state.KeysOfClass("Drawing"), std::set<std::string>{"W-100"});
    EXPECT_EQ(v.state.KeysOfClass("Part"), std::set<std::string>({"P-300", "P-301"}));
    EXPECT_EQ(SavedBy(v, "W-100"), std::vector<std::string>{""});
    const pdmserver::PdmItem* drawing = v.state.Item("W-100");
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(drawing->derived.empty());
  });
}

// Two washers below the gearbox whose files' names differ only in case.
class CadhostDemoCaseBlindTest : public CadhostDemoIdentityTest {
 protected:
  void SetUp() override {
    const std::string dataset = CopyDemoDataset();
    std::string items, relations;
    for (const auto& washer : {std::make_pair(std::string("P-305"), std::string("Washer")),
                               std::make_pair(std::string("P-306"), std::string("WASHER"))}) {
      const std::string part = washer.first, file = "D-" + part.substr(2), name = washer.second + ".CATPart";
      items += "<o><a name=\"id\">" + part + "</a><a name=\"itemtype\">Part</a><a name=\"item_number\">" + part +
               "</a><a name=\"name\">Washer " + part + "</a><a name=\"revision\">A</a><a name=\"state\">Released</a>"
               "<a name=\"make_buy\">Buy</a><a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaNomenclature\">"
               "Washer " + part + "</v><v name=\"CatiaRevision\">A</v></a></o>\n"
               "<o><a name=\"id\">" + file + "</a><a name=\"itemtype\">CAD Document</a><a name=\"item_number\">" + part +
               "</a><a name=\"name\">Washer model</a><a name=\"revision\">A</a><a name=\"state\">Released</a>"
               "<a name=\"native_file\">" + name + "</a></o>\n";
      relations += "<r><a name=\"id\">R-" + part.substr(2) + "</a><a name=\"relationtype\">Part BOM</a>"
                   "<a name=\"source_relationship\">A-100</a><a name=\"related_relationship\">" + part +
                   "</a><a name=\"quantity\">1</a><a name=\"QktInfo\" type=\"GenericNameValueList\">"
                   "<v name=\"CatiaInstanceName\">" + part + ".1</v><v name=\"CatiaUnit\">1.0</v></a></r>\n"
                   "<r><a name=\"id\">R-" + part.substr(2) + "F</a><a name=\"relationtype\">Part CAD</a>"
                   "<a name=\"source_relationship\">" + part + "</a><a name=\"related_relationship\">" + file +
                   "</a></r>\n";
      std::filesystem::create_directories(dataset + "/files/" + file);
      ASSERT_TRUE(WriteTextFile(dataset + "/files/" + file + "/1",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document type=\"CATPart\" format=\"1\">\n"
                                "  <Product partNumber=\"" + part + "\" nomenclature=\"Washer " + part +
                                "\" definition=\"\" revision=\"A\" descriptionRef=\"\"/>\n</Document>\n"));
    }
    ASSERT_TRUE(InsertBefore(dataset + "/items.xml", "</items>", items));
    ASSERT_TRUE(InsertBefore(dataset + "/relations.xml", "</relations>", relations));
    StartService(dataset);
  }
};

// On an exchange map whose names ignore case the two washers' files would be one file: the load
// refuses the second, naming both, and brings the first; opening the second's file from a PDM
// window later is refused the same way. The exchange map holds the first washer's file, with the
// first washer in it, and its record names that file alone. The volume's rule is said by
// QKT_XMAP_IGNORES_CASE, or found by the probe on a volume that ignores case but gives each
// spelling of a name its own inode number (FAT through FUSE; a preloaded library makes the
// exchange map such a volume).
class CadhostDemoCaseBlindVolumeTest : public CadhostDemoCaseBlindTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CadhostDemoCaseBlindVolumeTest, TwoPdmFilesWhoseNamesDifferInCaseOnlyNeverLandInOneFile) {
  std::vector<std::string> environment = Environment(kDemoPassword);
  if (GetParam()) {
    environment.push_back("QKT_XMAP_IGNORES_CASE=1");
  } else {
    environment.push_back("LD_PRELOAD=" + std::string(QKT_CASE_BLIND_VOLUME_LIBRARY));
    environment.push_back("TST_CASE_BLIND_UNDER=" + m_folder.File("xmap"));
  }
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/case-blind-load.qkts"}, "",
                                          environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("internal error"), std::string::npos) << run.output;
  const std::string refusal =
      "WASHER.CATPart ( another PDM file, \"Washer.CATPart\", has this name in the exchange map, whose names ignore "
      "case; it would land in that file, which is left as it is )";
  const size_t load = run.output.find(refusal), open = run.output.find("> command QKTPdmWksCtxOpenCmdHdr");
  ASSERT_NE(load, std::string::npos) << run.output;
  ASSERT_NE(open, std::string::npos) << run.output;
  EXPECT_LT(load, open) << run.output;
  EXPECT_NE(run.output.find(refusal, open), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(XmapFile("WASHER.CATPart"))) << run.output;
  EXPECT_THAT(ReadTextFile(XmapFile("Washer.CATPart")), ::testing::HasSubstr("partNumber=\"P-305\""));
  const std::string record = ReadTextFile(XmapFile("QKTDownloadedFiles.xml"));
  EXPECT_THAT(record, ::testing::HasSubstr("Washer.CATPart")) << record;
  EXPECT_EQ(record.find("WASHER.CATPart"), std::string::npos) << record;
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
  for (const auto& entry : std::filesystem::directory_iterator(m_folder.File("xmap")))
    EXPECT_EQ(entry.path().filename().string().find(".qktcaseprobe"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(SaidOrProbed, CadhostDemoCaseBlindVolumeTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return std::string(i.param ? "said" : "probed"); });

// An exchange map where the probe of how its names compare cannot make a file (a volume the user
// may read only): the login is refused with error 2320, naming the folder and the reason and how
// to go on, rather than taking a guess; with QKT_XMAP_IGNORES_CASE set the probe is not needed.
TEST_F(CadhostDemoCaseBlindTest, AnExchangeMapWhoseCaseRuleCannotBeProbedIsRefusedAtTheLogin) {
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.push_back("LD_PRELOAD=" + std::string(QKT_CASE_BLIND_VOLUME_LIBRARY));
  environment.push_back("TST_CASE_BLIND_UNDER=" + m_folder.File("xmap"));
  environment.push_back("TST_CASE_BLIND_READ_ONLY=1");
  const std::string login = "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\n"
                            "set QKTLoginUser demo\nset QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n";
  ASSERT_TRUE(WriteTextFile(m_folder.File("login.qkts"), login));
  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File("login.qkts")}, "", environment, m_folder.Path(), 240);
  EXPECT_THAT(run.output, ::testing::HasSubstr("The exchange map \"" + m_folder.File("xmap") + "\" cannot be used: "
                                               "whether its file system tells file names apart by case could not be "
                                               "found out, because a file of its own could not be made there "
                                               "(Read-only file system).")) << run.output;
  EXPECT_EQ(run.output.find("nternal error"), std::string::npos) << run.output;
  environment.push_back("QKT_XMAP_IGNORES_CASE=0");
  const TSTProgramRun said =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File("login.qkts")}, "", environment, m_folder.Path(), 240);
  EXPECT_EQ(said.output.find("cannot be used"), std::string::npos) << said.output;
}

// A demo PDM whose new parts ask for a form, and two new parts in the exchange map.
class CadhostDemoTypedNumberTest : public CadhostDemoIdentityTest {
 protected:
  void SetUp() override {
    const std::string dataset = CopyDemoDataset();
    ASSERT_TRUE(InsertBefore(dataset + "/rules.xml", "<dialog class=\"Assembly\">",
                             "<dialog class=\"Part\"><a name=\"make_buy\">Make</a></dialog>\n  "));
    StartService(dataset);
    for (const char* part : {"NEW-1", "NEW-2"})
      ASSERT_TRUE(WriteTextFile(XmapFile(std::string(part) + ".CATPart"),
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document type=\"CATPart\" format=\"1\">\n"
                                "  <Product partNumber=\"" + std::string(part) +
                                "\" nomenclature=\"Bracket\" definition=\"\" revision=\"A\" descriptionRef=\"\"/>\n"
                                "</Document>\n"));
  }
};

// In NEW-1's form the user types NEW-2, the number the other new part carries: the form's OK is
// refused, naming both documents; the update dialog's row of NEW-1 reads "not done" (the PDM's
// only word is the cancellation of its transaction); the PDM makes no item of that number from
// NEW-1, the gearbox's bill of material gets no line holding both, and each document keeps its
// own number and file.
TEST_F(CadhostDemoTypedNumberTest, ANumberTypedIntoANewPartsFormThatAnotherDocumentCarriesIsRefused) {
  const TSTProgramRun run = RunLenientScript("typed-number.qkts");
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"NEW-1.CATPart\" was not registered: its part number would be "
                                               "\"NEW-2\", which the document \"NEW-2.CATPart\" carries; one part number "
                                               "is one item, so nothing was sent."))
      << run.output;
  // The dialog printed after the refused form: its row of NEW-1, cells joined by " | ".
  const size_t rows = run.output.find("rows [\"NEW-1.CATPart |");
  ASSERT_NE(rows, std::string::npos) << run.output;
  const std::string row = run.output.substr(rows + 7, run.output.find('"', rows + 7) - rows - 7);
  EXPECT_THAT(row, ::testing::StartsWith("NEW-1.CATPart |  |  |  |  | create | not done |")) << row;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    std::vector<std::string> numbers;
    v.state.ForEachItem([&](const pdmserver::PdmItem& item) {
      if (item.cls == "Part" && item.Attr("item_number") != nullptr) numbers.push_back(*item.Attr("item_number"));
      if (const std::string* file = item.Attr("native_file")) EXPECT_NE(*file, "NEW-1.CATPart") << item.key;
      return true;
    });
    EXPECT_LE(std::count(numbers.begin(), numbers.end(), "NEW-2"), 1) << ::testing::PrintToString(numbers);
    for (const std::string& key : v.state.RelationsFrom("A-100")) {
      const pdmserver::PdmRelation* line = v.state.Relation(key);
      ASSERT_NE(line, nullptr);
      if (const std::string* quantity = [&]() -> const std::string* {
            for (const auto& attr : line->attrs)
              if (attr.first == "quantity") return &attr.second;
            return nullptr;
          }())
        EXPECT_EQ(*quantity, "1") << key;
    }
  });
  EXPECT_THAT(ReadTextFile(XmapFile("NEW-1.CATPart")), ::testing::HasSubstr("partNumber=\"NEW-1\""));
  EXPECT_THAT(ReadTextFile(XmapFile("NEW-2.CATPart")), ::testing::HasSubstr("partNumber=\"NEW-2\""));
}

}  // namespace cadhost_demo_identity_tests
}  // namespace
