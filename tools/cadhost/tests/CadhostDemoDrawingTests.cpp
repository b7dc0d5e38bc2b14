// New drawings end to end: session scripts of demo-drawing/ under --strict against the stateful
// PDM service of the demo dataset (BOM mode) or of a copy whose session does not use the BOM part
// structure (file mode), each followed by what the service then holds: the drawing's item, its
// file and derived files, its relation to the document it shows, and nothing made twice.
#include <algorithm>
#include <filesystem>
#include <memory>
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
namespace cadhost_demo_drawing_tests {

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::DemoShell;
using tst_demo_service::kDemoPassword;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kScripts = QKT_DEMO_DRAWING_SCRIPTS;

// What the service holds of one drawing: its item, the relations to it, its files.
struct HeldDrawing {
  size_t count = 0;  // the items of class "Drawing" with that file name
  std::string key, partNumber, name, revision;
  std::vector<std::string> relationsTo;  // "CLASS LEFT"
  std::vector<std::string> versions;     // the texts of its file versions
  std::vector<std::string> stored;       // where each version is stored and when it was sent
  std::vector<std::string> derived;      // the names of its derived files
};

HeldDrawing DrawingHeld(const pdmserver::PdmServer& iServer, const std::string& iFileName) {
  HeldDrawing held;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    const std::vector<std::string> keys = v.state.Match("Drawing", "native_file", iFileName);
    held.count = keys.size();
    if (keys.size() != 1) return;
    const pdmserver::PdmItem* item = v.state.Item(keys[0]);
    held.key = item->key;
    if (const std::string* number = item->Attr("item_number")) held.partNumber = *number;
    if (const std::string* name = item->Attr("name")) held.name = *name;
    for (const auto& [name, value] : item->info)
      if (name == "CatiaRevision") held.revision = value;
    for (const std::string& rk : v.state.RelationsTo(item->key)) {
      const pdmserver::PdmRelation* r = v.state.Relation(rk);
      held.relationsTo.push_back(r->cls + " " + r->left);
    }
    for (const pdmserver::PdmFileVersion& version : item->versions) {
      held.versions.push_back(ReadTextFile(version.path));
      held.stored.push_back(version.path + " " + version.lastUpdate);
    }
    for (const auto& [name, file] : item->derived) held.derived.push_back(name);
  });
  return held;
}

size_t ItemsHeld(const pdmserver::PdmServer& iServer) {
  size_t items = 0;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) { items = v.state.ItemCount(); });
  return items;
}

class CadhostDemoDrawingTest : public CadhostDemoServiceTest {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    CadhostDemoServiceTest::SetUp();
  }
  // The environment of the host shell: the service's, with the client file transceiver that
  // records every file it is given to upload (Uploads).
  std::vector<std::string> WatchedEnvironment() const {
    std::vector<std::string> env = Environment(kDemoPassword);
    for (std::string& entry : env)
      if (entry.rfind("QKT_FILE_CLIENT_CALL_PATH=", 0) == 0) entry = "QKT_FILE_CLIENT_CALL_PATH=" + kScripts + "/transceiver.sh";
    env.push_back("QKT_TEST_TRANSCEIVER=" + TSTStoryProgram("transceiver"));
    env.push_back("QKT_TEST_UPLOADS=" + m_folder.File("uploads"));
    return env;
  }
  // The file names of the files the client handed the transceiver to upload, in order, over the
  // whole test (a file sent twice is named twice).
  std::vector<std::string> Uploads() const {
    std::istringstream in(ReadTextFile(m_folder.File("uploads")));
    std::vector<std::string> names;
    // Each line: "key|file object id|path|create-new-version|versioning".
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields;
      std::istringstream record(line);
      for (std::string field; std::getline(record, field, '|');) fields.push_back(field);
      if (fields.size() < 3) continue;
      names.push_back(fields[2].substr(fields[2].find_last_of('/') + 1));
    }
    return names;
  }
  size_t TimesSent(const std::string& iFileName) const {
    const std::vector<std::string> uploads = Uploads();
    return static_cast<size_t>(std::count(uploads.begin(), uploads.end(), iFileName));
  }
  // The script (under --strict unless told) against this service, with the exchange map given
  // (the test's own when empty) and the extra variables ("QKT_TEST_...=VALUE") it reads.
  TSTProgramRun RunScript(const std::string& iScript, const std::string& iExMap = "",
                          const std::vector<std::string>& iMore = {}, bool iStrict = true) {
    std::vector<std::string> env = WatchedEnvironment();
    for (std::string& entry : env)
      if (!iExMap.empty() && entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + iExMap;
    // A variable given replaces the environment's of that name.
    for (const std::string& more : iMore) {
      const std::string name = more.substr(0, more.find('=') + 1);
      env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                env.end());
      env.push_back(more);
    }
    std::vector<std::string> args = {"--script", kScripts + "/" + iScript};
    if (iStrict) args.push_back("--strict");
    return TSTRunProgram(CADHOST_PROGRAM, args, "", env, m_folder.Path(), 240);
  }
  // Without --strict: a story whose update ends in a failure goes on after it.
  TSTProgramRun RunLenientScript(const std::string& iScript) { return RunScript(iScript, "", {}, false); }
  // The drawing of the script folder put into the exchange map, as the user saved it there.
  void PutDrawing(const std::string& iName) {
    ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/" + iName, ReadTextFile(kScripts + "/" + iName)));
  }
  const size_t kDemoItems = 9;
};

// In file mode: the demo dataset's copy whose session does not use the BOM part structure.
class CadhostDemoDrawingFileModeTest : public CadhostDemoDrawingTest {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    const std::string dataset = FileModeDemoDataset();
    StartService(dataset);
  }
  std::vector<std::string> Story(const std::string& iDrawing, const std::string& iGoldens) {
    return {"QKT_TEST_DRAWING=" + iDrawing, "QKT_TEST_UPDATED=" + iGoldens + "-updated.txt",
            "QKT_TEST_INFOLIST=" + iGoldens + "-infolist.txt"};
  }
};

TEST_F(CadhostDemoDrawingTest, ANewDrawingOfALoadedPartReachesThePdmOnceWithItsFileAndDerivedFiles) {
  PutDrawing("W-300.CATDrawing");
  const TSTProgramRun run = RunScript("bom-new.qkts");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("Create its PDM item first")));
  // The drawing's part is the housing it shows: one item more, the drawing, related to the
  // housing's model; its file and its derived files went with it, named by its revision.
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems + 1);
  const HeldDrawing held = DrawingHeld(m_server, "W-300.CATDrawing");
  ASSERT_EQ(held.count, 1u);
  EXPECT_EQ(held.partNumber, "P-300");
  EXPECT_EQ(held.revision, "A");
  // The name typed in the drawing's form; the housing keeps its own.
  EXPECT_EQ(held.name, "Housing drawing sheet set");
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(*v.state.Item("P-300")->Attr("name"), "Housing"); });
  EXPECT_THAT(held.relationsTo, ElementsAre("CAD Drawing D-300"));
  ASSERT_EQ(held.versions.size(), 1u);
  EXPECT_THAT(held.versions[0], HasSubstr("<Link kind=\"Downstream\" target=\"P-300.CATPart\"/>"));
  EXPECT_THAT(held.derived, ElementsAre("W-300-A.cgm", "W-300-A.pdf"));
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, HasSubstr("<derived name=\"W-300-A.pdf\">"));
  // The script's second update found the drawing in the PDM: the drawing and its derived files
  // went to the PDM once.
  EXPECT_THAT(Uploads(), ::testing::UnorderedElementsAre("W-300.CATDrawing", "W-300-A.cgm", "W-300-A.pdf"));

  // A new login into an empty exchange map: the housing's load brings the drawing, whose update
  // finds everything in the PDM and makes nothing.
  const std::string fresh = m_folder.File("xmap2");
  std::filesystem::create_directories(fresh);
  const TSTProgramRun again = RunScript("bom-relogin.qkts", fresh);
  ASSERT_EQ(again.exitCode, 0) << again.output;
  EXPECT_TRUE(std::filesystem::exists(fresh + "/W-300.CATDrawing"));
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems + 1);
  EXPECT_EQ(TimesSent("W-300.CATDrawing"), 1u);
  EXPECT_EQ(DrawingHeld(m_server, "W-300.CATDrawing").stored, held.stored);
}

// A second drawing of the gearbox: it carries the gearbox's number, as its first drawing does,
// and the PDM holds both, told apart by their file names.
TEST_F(CadhostDemoDrawingTest, ASecondDrawingOfAModelCarriesItsNumberBesideTheFirst) {
  PutDrawing("A-100-sheets.CATDrawing");
  const TSTProgramRun run = RunScript("bom-second.qkts");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems + 1);
  const HeldDrawing second = DrawingHeld(m_server, "A-100-sheets.CATDrawing");
  ASSERT_EQ(second.count, 1u);
  EXPECT_EQ(second.partNumber, "A-100");
  EXPECT_EQ(second.name, "Gearbox sheets");
  EXPECT_THAT(second.relationsTo, ElementsAre("CAD Drawing D-100"));
  ASSERT_EQ(second.versions.size(), 1u);
  EXPECT_THAT(second.versions[0], HasSubstr("<Link kind=\"Downstream\" target=\"A-100.CATProduct\"/>"));
  const HeldDrawing first = DrawingHeld(m_server, "A-100.CATDrawing");
  ASSERT_EQ(first.count, 1u);
  EXPECT_EQ(first.key, "W-100");
  EXPECT_EQ(first.partNumber, "A-100");
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, HasSubstr("<a name=\"native_file\">A-100-sheets.CATDrawing</a>"));
  EXPECT_THAT(Uploads(), ::testing::Contains("A-100-sheets.CATDrawing"));
}

TEST_F(CadhostDemoDrawingTest, ANewDrawingNamedAsAPdmDrawingNotLoadedIsNamedToTheUserAndMakesNothing) {
  // A new drawing of the housing saved as A-100.CATDrawing, the file name of the gearbox's drawing
  // in the PDM, which the session never loaded: each update names the PDM's drawing and why
  // nothing was sent; the PDM's drawing stays as it was (no relation to the housing's model, no
  // new file) and no drawing item is made.
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/A-100.CATDrawing", ReadTextFile(kScripts + "/W-300.CATDrawing")));
  const TSTProgramRun run = RunLenientScript("bom-samename.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string told = "The PDM system already holds a drawing \"A-100.CATDrawing\", which was not loaded in this "
                           "session: nothing was sent";
  const std::string failedRow = "rows [\"A-100.CATDrawing |  |  |  |  | create | failed | -1 | 1\"]";
  size_t tellings = 0, failures = 0;
  for (size_t at = run.output.find(told); at != std::string::npos; at = run.output.find(told, at + 1)) ++tellings;
  for (size_t at = run.output.find(failedRow); at != std::string::npos; at = run.output.find(failedRow, at + 1))
    ++failures;
  EXPECT_EQ(tellings, 2u) << run.output;
  EXPECT_EQ(failures, 2u) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("is not in the PDM system yet"))) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("QKTCreateClassAttrsDialog"))) << run.output;
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems);
  const HeldDrawing held = DrawingHeld(m_server, "A-100.CATDrawing");
  ASSERT_EQ(held.count, 1u);
  EXPECT_EQ(held.key, "W-100");
  EXPECT_THAT(held.relationsTo, ElementsAre("CAD Drawing D-100"));
  // Its one version is the dataset's.
  ASSERT_EQ(held.versions.size(), 1u);
  EXPECT_EQ(held.versions[0], ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/W-100/1"));
  EXPECT_THAT(Uploads(), ::testing::IsEmpty());
}

TEST_F(CadhostDemoDrawingTest, ANewDrawingWhoseUploadFailedGetsItsFilesFromTheNextUpdate) {
  PutDrawing("W-300.CATDrawing");
  // The file transfer program fails the drawing's files at its first upload only (without
  // --strict: the first update ends in that failure, and the story goes on).
  const TSTProgramRun run =
      RunScript("bom-retry.qkts", "",
                {"QKT_TEST_FAIL_SCRIPT=" + kScripts + "/failing-upload.txt", "QKT_TEST_FAIL_MARKER=" + m_folder.File("failed")},
                false);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems + 1);
  const HeldDrawing held = DrawingHeld(m_server, "W-300.CATDrawing");
  ASSERT_EQ(held.count, 1u);
  EXPECT_THAT(held.relationsTo, ElementsAre("CAD Drawing D-300"));
  // The failed upload and the retry's: the drawing as the user saved it.
  EXPECT_EQ(TimesSent("W-300.CATDrawing"), 2u);
  ASSERT_EQ(held.versions.size(), 1u);
  EXPECT_EQ(held.versions[0], ReadTextFile(m_folder.File("xmap") + "/W-300.CATDrawing"));
  EXPECT_THAT(held.derived, ElementsAre("W-300-A.cgm", "W-300-A.pdf"));
}

// The gearbox's drawing W-100, which the PDM made without a synchronization (its item carries no
// CATIA revision), changed in the exchange map, kept at the next load and updated: the PDM gets
// the changed drawing and its derived files, named by the drawing's revision.
TEST_F(CadhostDemoDrawingTest, AChangedDrawingOfThePdmGetsItsDerivedFilesNamedByItsRevision) {
  const TSTProgramRun load = RunScript("pdm-load.qkts");
  ASSERT_EQ(load.exitCode, 0) << load.output;
  std::string drawing = ReadTextFile(m_folder.File("xmap") + "/A-100.CATDrawing");
  const size_t title = drawing.find("value=\"Gearbox\"");
  ASSERT_NE(title, std::string::npos) << drawing;
  drawing.replace(title, 15, "value=\"Gearbox, second issue\"");
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/A-100.CATDrawing", drawing));
  const TSTProgramRun run = RunScript("pdm-changed.qkts");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("could not be created"))) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("Internal error"))) << run.output;
  EXPECT_THAT(run.output, HasSubstr("A-100.CATDrawing | A-100, 1 |  | demo | In Work | update | done |")) << run.output;
  const HeldDrawing held = DrawingHeld(m_server, "A-100.CATDrawing");
  ASSERT_EQ(held.count, 1u);
  EXPECT_EQ(held.key, "W-100");
  // The update replaced the dataset's version (without "Keep the versions").
  ASSERT_EQ(held.versions.size(), 1u);
  EXPECT_EQ(held.versions.back(), drawing);
  EXPECT_THAT(held.derived, ElementsAre("A-100-A.cgm", "A-100-A.pdf"));
  EXPECT_THAT(Uploads(), ::testing::UnorderedElementsAre("A-100.CATDrawing", "A-100-A.cgm", "A-100-A.pdf"));
}

// Another user revised the gearbox after the user's session loaded it with its drawing W-100: the
// update of the changed drawing sends it as it is, and tells that it shows the gearbox's model of
// revision A while the PDM holds revision B, and how to load B.
TEST_F(CadhostDemoDrawingTest, ADrawingShowingAnOlderRevisionOfItsModelIsSentWithAWordOnTheNewerOne) {
  const TSTProgramRun load = RunScript("pdm-load.qkts");
  ASSERT_EQ(load.exitCode, 0) << load.output;
  std::string drawing = ReadTextFile(m_folder.File("xmap") + "/A-100.CATDrawing");
  const size_t title = drawing.find("value=\"Gearbox\"");
  ASSERT_NE(title, std::string::npos) << drawing;
  drawing.replace(title, 15, "value=\"Gearbox, second issue\"");
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/A-100.CATDrawing", drawing));
  DemoShell shell({"--strict"}, WatchedEnvironment(), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  shell.Type(tst_demo_service::TypedStatements(kScripts + "/pdm-changed.qkts", "command QKTGenWksUpdatePdmCmdHdr") +
             "# the drawing is open\n");
  ASSERT_TRUE(shell.ReadUntil("# the drawing is open\n")) << shell.Output();
  std::filesystem::create_directories(m_folder.File("xmap-other"));
  const TSTProgramRun revise = RunScript("pdm-revise-gearbox.qkts", m_folder.File("xmap-other"));
  ASSERT_EQ(revise.exitCode, 0) << revise.output;
  shell.Type("command QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\npress UpdateButton\nprint dialog\nclose\n");
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  EXPECT_THAT(shell.Output(), HasSubstr("The drawing \"A-100.CATDrawing\" shows \"A-100.CATProduct\" of revision A, but "
                                        "the PDM system holds revision B of it; the drawing was sent as it is. To show "
                                        "revision B, query that revision, load its structure"))
      << shell.Output();
  const HeldDrawing held = DrawingHeld(m_server, "A-100.CATDrawing");
  ASSERT_EQ(held.count, 1u);
  ASSERT_EQ(held.versions.size(), 1u);
  EXPECT_EQ(held.versions.back(), drawing);
}

// The demo dataset with a drawing of two models: W-300 carries the housing's number and shows the
// housing's model D-300 and the bolt's D-301, to which the PDM relates it.
class CadhostDemoDrawingTwoModelsTest : public CadhostDemoDrawingTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    const std::string dataset = CopyDemoDataset();
    ASSERT_TRUE(InsertBefore(dataset + "/items.xml", "</items>",
                             "  <o><a name=\"id\">W-300</a><a name=\"itemtype\">Drawing</a><a name=\"item_number\">P-300</a>"
                             "<a name=\"name\">Housing and bolt drawing</a><a name=\"revision\">A</a>"
                             "<a name=\"state\">In Work</a><a name=\"native_file\">W-300.CATDrawing</a>"
                             "<a name=\"sheet_count\">1</a></o>\n"));
    ASSERT_TRUE(InsertBefore(dataset + "/relations.xml", "</relations>",
                             "  <r><a name=\"id\">R-21</a><a name=\"relationtype\">CAD Drawing</a>"
                             "<a name=\"source_relationship\">D-300</a><a name=\"related_relationship\">W-300</a></r>\n"
                             "  <r><a name=\"id\">R-22</a><a name=\"relationtype\">CAD Drawing</a>"
                             "<a name=\"source_relationship\">D-301</a><a name=\"related_relationship\">W-300</a></r>\n"));
    std::filesystem::create_directories(dataset + "/files/W-300");
    ASSERT_TRUE(WriteTextFile(dataset + "/files/W-300/1", ReadTextFile(kScripts + "/two-models.CATDrawing")));
    StartService(dataset);
  }
  // The statements of a script of demo-drawing/ as typed at the shell's prompt.
  static std::string Statements(const std::string& iScript) { return tst_demo_service::TypedStatements(kScripts + "/" + iScript); }
  // Changes the drawing's title in the exchange map, behind the document the session holds.
  void ChangeDrawingOnDisk(const std::string& iTitle) {
    const std::string path = m_folder.File("xmap") + "/W-300.CATDrawing";
    std::string drawing = ReadTextFile(path);
    const size_t at = drawing.find("name=\"Title\" type=\"String\" value=\"");
    ASSERT_NE(at, std::string::npos) << drawing;
    const size_t from = drawing.find("value=\"", at) + 7, to = drawing.find('"', from);
    drawing.replace(from, to - from, iTitle);
    ASSERT_TRUE(WriteTextFile(path, drawing));
  }
  // The keys of the documents the PDM relates to the drawing W-300, sorted.
  std::vector<std::string> DocumentsOfW300() const {
    std::vector<std::string> lefts;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      for (const std::string& rk : v.state.RelationsTo("W-300"))
        if (v.state.Relation(rk)->cls == "CAD Drawing") lefts.push_back(v.state.Relation(rk)->left);
    });
    std::sort(lefts.begin(), lefts.end());
    return lefts;
  }
};

// The user loads the housing and the bolt, each of which brings the drawing (or the bolt only),
// and updates the changed drawing: the update tells that the bolt has revision B. The user loads
// revision B in place of A and updates the drawing again: an update of the PDM's drawing (no new
// part, no form), whose relations now name the housing's model and revision B's, not revision
// A's.
TEST_P(CadhostDemoDrawingTwoModelsTest, ADrawingOfTwoModelsStaysThePdmsDrawingAfterANewerRevisionOfOneIsLoaded) {
  DemoShell shell({"--strict"}, WatchedEnvironment(), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  shell.Type(Statements(GetParam()) + "# loaded\n");
  ASSERT_TRUE(shell.ReadUntil("# loaded\n")) << shell.Output();
  std::filesystem::create_directories(m_folder.File("xmap-other"));
  const TSTProgramRun revise = RunScript("bolt-revise.qkts", m_folder.File("xmap-other"));
  ASSERT_EQ(revise.exitCode, 0) << revise.output;
  ChangeDrawingOnDisk("Housing and bolt, second issue");
  size_t from = shell.Output().size();
  shell.Type(Statements("two-models-newer.qkts") + "# revision B loaded\n");
  ASSERT_TRUE(shell.ReadUntil("# revision B loaded\n", from)) << shell.Output();
  const std::string newer = shell.Output().substr(from);
  EXPECT_THAT(newer, HasSubstr("The drawing \"W-300.CATDrawing\" shows \"P-301.CATPart\" of revision A, but the PDM "
                               "system holds revision B of it"));
  EXPECT_THAT(newer, HasSubstr("[load P-301] 1/1 P-301.CATPart"));
  EXPECT_EQ(DocumentsOfW300(), (std::vector<std::string>{"D-300", "D-301"}));

  ChangeDrawingOnDisk("Housing and bolt, third issue");
  from = shell.Output().size();
  shell.Type(Statements("two-models-again.qkts"));
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string again = shell.Output().substr(from);
  EXPECT_THAT(again, Not(HasSubstr("QKTCreateClassAttrsDialog"))) << again;
  EXPECT_THAT(again, Not(HasSubstr("before the last logout"))) << again;
  EXPECT_THAT(again, HasSubstr("rows [\"W-300.CATDrawing | P-300, 1 |  | demo | In Work | update | done |")) << again;
  // No part was made: the PDM holds the demo's items, the drawing and the bolt's revision B with
  // its model.
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems + 3);
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(v.state.Item("P-400"), nullptr); });
  EXPECT_EQ(DocumentsOfW300(), (std::vector<std::string>{"D-300", "D-301-B"}));
  const HeldDrawing held = DrawingHeld(m_server, "W-300.CATDrawing");
  ASSERT_EQ(held.count, 1u);
  EXPECT_EQ(held.key, "W-300");
  ASSERT_EQ(held.versions.size(), 1u);
  EXPECT_EQ(held.versions.back(), ReadTextFile(m_folder.File("xmap") + "/W-300.CATDrawing"));
  // The saved state holds the same relations.
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  const auto relatedIn = [&saved](const std::string& iDocument) {
    return saved.find("<a name=\"source_relationship\">" + iDocument + "</a><a name=\"related_relationship\">W-300</a>") !=
           std::string::npos;
  };
  EXPECT_TRUE(relatedIn("D-300"));
  EXPECT_TRUE(relatedIn("D-301-B"));
  EXPECT_FALSE(relatedIn("D-301"));
}

INSTANTIATE_TEST_SUITE_P(Loads, CadhostDemoDrawingTwoModelsTest,
                         ::testing::Values("two-models-load.qkts", "two-models-load-bolt.qkts"));

// In BOM mode, with the housing's model D-300 held by the user "other".
class CadhostDemoDrawingHeldModelTest : public CadhostDemoDrawingTest {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    const std::string dataset = CopyDemoDataset();
    HoldItemOfFile(dataset, "P-300.CATPart", "other");
    StartService(dataset);
  }
};

TEST_F(CadhostDemoDrawingHeldModelTest, ANewDrawingOfAModelAnotherUserHoldsIsRefusedWithTheHolderAndAnAdviceToUpdateAgain) {
  PutDrawing("W-300.CATDrawing");
  const TSTProgramRun run = RunLenientScript("bom-held.qkts");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems);
  EXPECT_EQ(DrawingHeld(m_server, "W-300.CATDrawing").count, 0u);
}

// The answer of a new drawing's registration is lost after the PDM made its item: the update
// dialog of that run tells it, and the update run again shows the PDM's refusal and nothing of
// the run before (no failure waits in the information list for a later run).
TEST_F(CadhostDemoDrawingFileModeTest, ALostRegistrationIsToldInItsOwnRunAndTheRetryShowsThePdmsReason) {
  PutDrawing("W-300.CATDrawing");
  TSTAnswerDropProxy proxy(m_server.Port(), "name=\"createItem\"");
  ASSERT_GT(proxy.Port(), 0);
  const TSTProgramRun run =
      RunScript("file-lost.qkts", "", {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(proxy.Port()) + "/QKTConnector"},
                false);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(proxy.Dropped());
  const size_t second = run.output.rfind("> command QKTGenWksUpdatePdmCmdHdr");
  ASSERT_NE(second, std::string::npos);
  const std::string first = run.output.substr(0, second), retry = run.output.substr(second);
  EXPECT_THAT(first, HasSubstr("The request \"CreateItem\" got no answer: the PDM may have carried it out"));
  EXPECT_THAT(first, HasSubstr("shown \"The action failed.\""));
  EXPECT_THAT(retry, HasSubstr("PDM error: The file name \"W-300.CATDrawing\" is taken in the class \"Drawing\""));
  EXPECT_THAT(retry, Not(HasSubstr("got no answer")));
  EXPECT_EQ(DrawingHeld(m_server, "W-300.CATDrawing").count, 1u);
}

TEST_F(CadhostDemoDrawingFileModeTest, ANewDrawingIsRelatedToTheModelItShowsAndKeepsItsDerivedFiles) {
  PutDrawing("W-300.CATDrawing");
  const TSTProgramRun run = RunScript("file-new.qkts", "", Story("W-300.CATDrawing", "file-new"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems + 1);
  const HeldDrawing held = DrawingHeld(m_server, "W-300.CATDrawing");
  ASSERT_EQ(held.count, 1u);
  EXPECT_THAT(held.relationsTo, ElementsAre("CAD Drawing D-300"));
  // The register form's name reached the drawing's item.
  EXPECT_EQ(held.name, "Housing drawing");
  ASSERT_EQ(held.versions.size(), 1u);
  EXPECT_EQ(held.versions[0], ReadTextFile(m_folder.File("xmap") + "/W-300.CATDrawing"));
  EXPECT_THAT(held.derived, ElementsAre("W-300-A.cgm", "W-300-A.pdf"));
  // The script's second update found the drawing in the PDM and sent nothing.
  EXPECT_THAT(Uploads(), ::testing::UnorderedElementsAre("W-300.CATDrawing", "W-300-A.cgm", "W-300-A.pdf"));

  // A new login into an empty exchange map: the drawing opened from the PDM, its update makes
  // nothing, sends nothing and relates nothing twice.
  const std::string fresh = m_folder.File("xmap2");
  std::filesystem::create_directories(fresh);
  const TSTProgramRun again = RunScript("file-relogin.qkts", fresh);
  ASSERT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems + 1);
  const HeldDrawing after = DrawingHeld(m_server, "W-300.CATDrawing");
  EXPECT_THAT(after.relationsTo, ElementsAre("CAD Drawing D-300"));
  EXPECT_EQ(TimesSent("W-300.CATDrawing"), 1u);
  EXPECT_EQ(after.stored, held.stored);
}

TEST_F(CadhostDemoDrawingFileModeTest, DerivedFilesThatCannotBeMadeAreNamedWithTheDrawingAndTheReason) {
  // The second sheet's name cannot be part of a file name: its PDF cannot be written.
  PutDrawing("W-301.CATDrawing");
  const TSTProgramRun run = RunScript("file-new.qkts", "", Story("W-301.CATDrawing", "derived-failed"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // The drawing itself was sent, once; none of its derived files was.
  const HeldDrawing held = DrawingHeld(m_server, "W-301.CATDrawing");
  ASSERT_EQ(held.count, 1u);
  ASSERT_EQ(held.versions.size(), 1u);
  EXPECT_EQ(held.versions[0], ReadTextFile(m_folder.File("xmap") + "/W-301.CATDrawing"));
  EXPECT_TRUE(held.derived.empty());
  EXPECT_THAT(Uploads(), ElementsAre("W-301.CATDrawing"));
}

// In file mode, with the housing's model D-300 held by the user "other".
class CadhostDemoDrawingFileModeHeldModelTest : public CadhostDemoDrawingFileModeTest {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    const std::string dataset = FileModeDemoDataset();
    HoldItemOfFile(dataset, "P-300.CATPart", "other");
    StartService(dataset);
  }
  // The statements of a script of demo-drawing/ as typed at the shell's prompt.
  static std::string Statements(const std::string& iScript) { return tst_demo_service::TypedStatements(kScripts + "/" + iScript); }
  // The golden printout of the script folder.
  static std::string Golden(const std::string& iName) { return ReadTextFile(kScripts + "/" + iName); }
};

// The PDM refuses to relate the model another user holds to the new drawing: the drawing's item
// and file stay, and the user reads that the relation was not made and why (the file was sent).
// Once the other user has checked the model in, the next update of the unchanged drawing makes
// the relation, without sending the file again.
TEST_F(CadhostDemoDrawingFileModeHeldModelTest, TheRelationTheModelsHolderRefusedIsMadeByTheNextUpdate) {
  PutDrawing("W-300.CATDrawing");
  DemoShell shell({"--strict"}, WatchedEnvironment(), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  shell.Type(Statements("file-held.qkts") + "# the first update is over\n");
  ASSERT_TRUE(shell.ReadUntil("# the first update is over\n")) << shell.Output();
  const std::string first = shell.Output();
  HeldDrawing held = DrawingHeld(m_server, "W-300.CATDrawing");
  ASSERT_EQ(held.count, 1u);
  EXPECT_TRUE(held.relationsTo.empty());
  ASSERT_EQ(held.versions.size(), 1u);
  EXPECT_EQ(held.versions[0], ReadTextFile(m_folder.File("xmap") + "/W-300.CATDrawing"));
  EXPECT_THAT(held.derived, ElementsAre("W-300-A.cgm", "W-300-A.pdf"));
  EXPECT_EQ(TimesSent("W-300.CATDrawing"), 1u);
  const std::vector<std::string> storedFirst = held.stored;
  EXPECT_THAT(first, HasSubstr(Golden("file-held-updated.txt")));
  EXPECT_THAT(first, HasSubstr(Golden("file-held-infolist.txt")));
  EXPECT_THAT(first, Not(HasSubstr("was not sent")));

  std::filesystem::create_directories(m_folder.File("xmap-other"));
  const TSTProgramRun release = RunScript("file-held-release.qkts", m_folder.File("xmap-other"));
  ASSERT_EQ(release.exitCode, 0) << release.output;
  shell.Type(Statements("file-held-again.qkts"));
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string again = shell.Output().substr(first.size());
  EXPECT_THAT(again, HasSubstr(Golden("file-held-again-updated.txt")));
  EXPECT_THAT(again, HasSubstr(Golden("file-held-again-infolist.txt")));
  held = DrawingHeld(m_server, "W-300.CATDrawing");
  EXPECT_THAT(held.relationsTo, ElementsAre("CAD Drawing D-300"));
  // The second update asked for the relation only: the drawing was not sent again, and the PDM's
  // version is the file of the first update.
  EXPECT_EQ(TimesSent("W-300.CATDrawing"), 1u);
  EXPECT_EQ(held.stored, storedFirst);
  EXPECT_EQ(ItemsHeld(m_server), kDemoItems + 1);
  // The saved state holds the relation too.
  EXPECT_THAT(ReadTextFile(m_folder.File("state") + "/state.xml"),
              HasSubstr("<a name=\"relationtype\">CAD Drawing</a><a name=\"source_relationship\">D-300</a>"
                        "<a name=\"related_relationship\">" + held.key + "</a>"));
}

}  // namespace cadhost_demo_drawing_tests
}  // namespace
