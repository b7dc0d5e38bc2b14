// Revise, promote, reload and delete in the demo's PDM end to end: session scripts of revise-load/ under
// --strict against the stateful PDM service of the demo dataset (or of a changed copy), each
// followed by what the service then holds.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"

namespace {
namespace cadhost_revise_load_tests {

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::kDemoPassword;
using tst_demo_service::SavedBy;

const std::string kScripts = QKT_REVISE_LOAD_SCRIPTS;

class CadhostReviseLoadTest : public CadhostDemoServiceTest {
 protected:
  TSTProgramRun RunScript(const std::string& iScript) { return RunStrictScript(kScripts + "/" + iScript); }
};

// The right ends of an item's relations of a class.
std::vector<std::string> RightsOf(const pdmserver::PdmStateView& v, const std::string& iLeft, const std::string& iClass) {
  std::vector<std::string> rights;
  for (const std::string& rk : v.state.RelationsFrom(iLeft))
    if (v.state.Relation(rk)->cls == iClass) rights.push_back(v.state.Relation(rk)->right);
  return rights;
}

TEST_F(CadhostReviseLoadTest, ARevisedPartGetsAFileOfItsOwnAndTheStructuresKeepRevisionA) {
  const TSTProgramRun run = RunScript("revise.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    const pdmserver::PdmItem* b = v.state.Item("P-300-B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(*b->Attr("revision"), "B");
    std::map<std::string, std::string> info(b->info.begin(), b->info.end());
    EXPECT_EQ(info["CatiaRevision"], "B");
    // Revision A keeps its place in the gearbox and its CATIA file object with its one file, the
    // dataset's.
    EXPECT_EQ(v.state.Relation("R-2")->right, "P-300");
    EXPECT_EQ(RightsOf(v, "P-300", "Part CAD"), std::vector<std::string>{"D-300"});
    ASSERT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{""});
    EXPECT_EQ(*v.state.Item("D-300")->Attr("state"), "Released");
    // Revision B has a CATIA file object of its own, holding a copy of A's file.
    ASSERT_EQ(RightsOf(v, "P-300-B", "Part CAD"), std::vector<std::string>{"D-300-B"});
    const pdmserver::PdmItem* file = v.state.Item("D-300-B");
    ASSERT_EQ(file->versions.size(), 1u);
    EXPECT_NE(file->versions[0].path, v.state.Item("D-300")->versions[0].path);
    EXPECT_EQ(ReadTextFile(file->versions[0].path), ReadTextFile(v.state.Item("D-300")->versions[0].path));
    EXPECT_EQ(file->lockedBy, "demo");
    // One revise only: the second one was refused.
    EXPECT_EQ(v.state.Item("P-300-C"), nullptr);
  });
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("could not be copied")));
  // After a new login into an empty exchange map the housing is found as revision B and loads
  // from B's file with B's revision (golden printouts).
  std::vector<std::string> environment = Environment(kDemoPassword);
  for (std::string& variable : environment)
    if (variable.rfind("QKT_XMAP=", 0) == 0) variable = "QKT_XMAP=" + m_folder.File("xmap2");
  std::filesystem::create_directories(m_folder.File("xmap2"));
  const TSTProgramRun load = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/load-revision.qkts", "--strict"}, "",
                                           environment, m_folder.Path(), 240);
  EXPECT_EQ(load.exitCode, 0) << load.output;
}

// Revision B of the housing cannot be loaded while the gearbox holds revision A's document of the
// same file name: the user is asked, told that A stays, and the gearbox keeps revision A in its
// window (golden printout); the PDM's revisions keep their own files and relations.
TEST_F(CadhostReviseLoadTest, ARevisionIsNotLoadedOverTheOtherRevisionsOpenDocument) {
  const TSTProgramRun run = RunScript("revise-loaded.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("Another version of this file is already loaded in CATIA:\n"
                                               "P-300, Housing, A\nLoad\nP-300, Housing, B\ninstead?\n[Answer] No"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("[Message box] Information 1552\nThe version loaded in CATIA stays:\n"
                                               "P-300, Housing, A\nso\nP-300, Housing, B\nwas not loaded."));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.Relation("R-2")->right, "P-300");
    EXPECT_EQ(RightsOf(v, "P-300", "Part CAD"), std::vector<std::string>{"D-300"});
    EXPECT_EQ(RightsOf(v, "P-300-B", "Part CAD"), std::vector<std::string>{"D-300-B"});
    EXPECT_EQ(v.state.Item("D-300-B")->versions.size(), 1u);
    EXPECT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{""});
  });
}

// The gearbox loaded while revision B of its drive unit is: the load asks before it takes B's
// document for A, loads nothing on No, and on Yes loads the gearbox with revision A (golden
// printout) and leaves the PDM as it was.
TEST_F(CadhostReviseLoadTest, AStructureIsNotLoadedOverAnotherRevisionOfItsParts) {
  const TSTProgramRun run = RunScript("revise-loaded-sub.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("Another version of this product structure is already loaded in CATIA:\n"
                                               "A-200, Drive unit\nLoad\nA-200, Drive unit\ninstead?\n[Answer] No"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.Relation("R-1")->right, "A-200");
    EXPECT_EQ(RightsOf(v, "A-200", "Part CAD"), std::vector<std::string>{"D-200"});
    EXPECT_EQ(SavedBy(v, "D-200"), std::vector<std::string>{""});
    EXPECT_EQ(v.state.Item("D-200-B")->versions.size(), 1u);
  });
}

// The drive unit with a bolt of the user's own, not saved, loaded again: the bolt stays shown
// (golden tree printouts), and the update takes it to the PDM's bill of material and its file.
TEST_F(CadhostReviseLoadTest, AReloadLeavesTheUsersOwnInstanceForTheUpdate) {
  const TSTProgramRun run = RunScript("reload-own.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    // The bolts the PDM's bill of material names below the drive unit, over its relations.
    std::string bolts;
    for (const std::string& rk : v.state.RelationsFrom("A-200")) {
      const pdmserver::PdmRelation* r = v.state.Relation(rk);
      if (r->cls != "Part BOM" || r->right != "P-301") continue;
      for (const auto& [name, value] : r->info)
        if (name == "CatiaInstanceNames" || name == "CatiaInstanceName") bolts += value;
    }
    EXPECT_EQ(bolts, "{P-301.1}{P-301.2}{P-301.3}");
    const std::string file = ReadTextFile(v.state.Item("D-200")->versions.back().path);
    EXPECT_THAT(file, ::testing::HasSubstr("name=\"P-301.3\""));
  });
}

// The demo's PDM with the drive unit checked out by another user.
class CadhostDeleteRefusedRelationTest : public CadhostReviseLoadTest {
 protected:
  void SetUp() override { StartService(DemoDatasetHeldBy("Drive unit", "bob")); }
};

TEST_F(CadhostDeleteRefusedRelationTest, TheShellReportsThatNothingWasRemoved) {
  const TSTProgramRun run = RunScript("delete-refused-relation.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("> delete\n[Message box]"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("removed 0\n"));
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("removed 1")));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_NE(v.state.Relation("R-3"), nullptr); });
}

// The demo's PDM with the gearbox A-100 checked out by another user, and the demo's schema
// offering promote and revise of a part in the query dialog's menu as well.
class CadhostPromoteTest : public CadhostReviseLoadTest {
 protected:
  void SetUp() override {
    const std::string dataset = DemoDatasetHeldBy("Gearbox", "other");
    std::string schema = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
    for (const std::string action : {"Promote", "Revise"}) {
      const std::string entry = "<contextAction name=\"" + action + "\"/>";
      const size_t first = schema.find(entry);
      ASSERT_NE(first, std::string::npos);
      schema.replace(first, entry.size(), "<contextAction name=\"" + action + "\" usedIn=\"PdmWindow QueryDialog\"/>");
    }
    ASSERT_TRUE(WriteTextFile(m_folder.File("schema.xml"), schema));
    StartService(dataset);
  }

  // The host shell running the script under --strict with the changed schema: each run is a new
  // login on the same exchange map.
  TSTProgramRun RunWithSchema(const std::string& iScript) const {
    std::vector<std::string> environment = Environment(kDemoPassword);
    for (std::string& variable : environment)
      if (variable.rfind("QKT_SCHEMA_FILE=", 0) == 0) variable = "QKT_SCHEMA_FILE=" + m_folder.File("schema.xml");
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + iScript, "--strict"}, "", environment,
                         m_folder.Path(), 240);
  }
};

// A part revised from the query dialog is offered for promotion while it is in work and held by
// the designer (golden menu printouts); promoted twice it is released and no longer offered, and
// the PDM refuses a further promote with its reason. After a new login the item another user
// holds is refused for promote and revise, while the drive unit the designer holds is promoted
// twice and revised, its revision B loading with the bolts of revision A.
TEST_F(CadhostPromoteTest, PromoteIsOfferedWherePromotePassesAndTheRefusalsAreTold) {
  const TSTProgramRun first = RunWithSchema("promote.qkts");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const TSTProgramRun second = RunWithSchema("promote-relogin.qkts");
  EXPECT_EQ(second.exitCode, 0) << second.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    const auto state = [&](const std::string& iKey) {
      const pdmserver::PdmItem* item = v.state.Item(iKey);
      return item && item->Attr("state") ? *item->Attr("state") : std::string("(none)");
    };
    // The housing: revision A as it was, revision B released by the two promotes.
    EXPECT_EQ(state("P-300"), "Released");
    EXPECT_EQ(state("P-300-B"), "Released");
    EXPECT_EQ(v.state.Item("P-300-B")->lockedBy, "demo");
    EXPECT_EQ(v.state.Item("P-300-C"), nullptr);
    // The gearbox another user holds: neither promoted nor revised.
    EXPECT_EQ(state("A-100"), "In Work");
    EXPECT_EQ(v.state.Item("A-100")->lockedBy, "other");
    EXPECT_EQ(v.state.Item("A-100-B"), nullptr);
    // The drive unit: released, and its revision B in work with a CATIA file object of its own
    // that holds a copy of A's file, and the bolts of A; the gearbox still uses revision A.
    EXPECT_EQ(state("A-200"), "Released");
    EXPECT_EQ(state("A-200-B"), "In Work");
    EXPECT_EQ(v.state.Item("A-200-B")->lockedBy, "demo");
    EXPECT_EQ(v.state.Relation("R-1")->right, "A-200");
    ASSERT_EQ(RightsOf(v, "A-200-B", "Part CAD"), std::vector<std::string>{"D-200-B"});
    const pdmserver::PdmItem* file = v.state.Item("D-200-B");
    ASSERT_EQ(file->versions.size(), 1u);
    EXPECT_EQ(ReadTextFile(file->versions[0].path), ReadTextFile(v.state.Item("D-200")->versions[0].path));
    EXPECT_EQ(RightsOf(v, "A-200-B", "Part BOM"), std::vector<std::string>{"P-301"});
    EXPECT_EQ(v.state.Item("A-200-C"), nullptr);
  });
}

}  // namespace cadhost_revise_load_tests
}  // namespace
