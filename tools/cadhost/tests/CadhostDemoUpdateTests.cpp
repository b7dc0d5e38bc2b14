// Updates of the demo's PDM end to end: session scripts of demo-update/ under --strict against
// the stateful PDM service of the demo dataset (or of a changed copy), each followed by what
// the service then holds.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include <gmock/gmock.h>

#include "TSTFolderWatch.h"
#include "TSTHostFiles.h"
#include "PdmDataset.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"
#include "TSTRawSocket.h"

namespace {
namespace cadhost_demo_update_tests {

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::DemoShell;
using tst_demo_service::HeldProgram;
using tst_demo_service::kDemoPassword;
using tst_demo_service::SavedBy;
using tst_demo_service::WithAnyProcessInClientFiles;

const std::string kScripts = QKT_DEMO_UPDATE_SCRIPTS;

// One "QktInfo" entry of a relation the service holds; "(none)" when it has no such entry.
std::string RelationInfo(const pdmserver::PdmServer& iServer, const std::string& iKey, const std::string& iName) {
  std::string value = "(none)";
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    if (const pdmserver::PdmRelation* r = v.state.Relation(iKey))
      for (const auto& [name, text] : r->info)
        if (name == iName) value = text;
  });
  return value;
}

class CadhostDemoUpdateTest : public CadhostDemoServiceTest {
 protected:
  TSTProgramRun RunScript(const std::string& iScript) {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + iScript, "--strict"}, "",
                         Environment(kDemoPassword), m_folder.Path(), 240);
  }
  // Without --strict: a story whose update ends in a failure goes on after it.
  TSTProgramRun RunLenientScript(const std::string& iScript) {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + iScript}, "", Environment(kDemoPassword),
                         m_folder.Path(), 240);
  }
  // The statements of a script of demo-update/ as typed at the shell's prompt.
  static std::string Statements(const std::string& iScript) { return tst_demo_service::TypedStatements(kScripts + "/" + iScript); }
  // The "QktInfo" entry of the item; "(none)" when it has none.
  std::string ItemInfo(const std::string& iKey, const std::string& iName) {
    std::string value = "(none)";
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      for (const auto& [name, text] : v.state.Item(iKey)->info)
        if (name == iName) value = text;
    });
    return value;
  }
};

TEST_F(CadhostDemoUpdateTest, AMovedBoltReachesTheRelationItsInstanceSharesWithTheOtherBolt) {
  const TSTProgramRun run = RunScript("move.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Only the moved bolt's item of each list changes; the other bolt keeps its placement.
  const std::pair<const char*, const char*> expected[] = {
      {"CatiaMatrix22", "{0}{1}"},      {"CatiaMatrix23", "{-1}{0}"},  {"CatiaMatrix32", "{1}{0}"},
      {"CatiaMatrix41", "{-25}{20}"},   {"CatiaMatrix42", "{5.5}{0}"}, {"CatiaMatrix43", "{10}{10}"},
      {"CatiaMatrix44", "{1}{1}"},      {"CatiaInstanceNames", "{P-301.1}{P-301.2}"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(RelationInfo(m_server, "R-3", name), value) << name;
  // And so does the state the service saved.
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, ::testing::HasSubstr("<v name=\"CatiaMatrix41\">{-25}{20}</v>"));
  // An update without "Keep the versions" replaces the drive unit's file version.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    const std::vector<pdmserver::PdmFileVersion>& versions = v.state.Item("D-200")->versions;
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_NE(ReadTextFile(versions[0].path), ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-200/1"));
  });
}

// The demo's PDM whose bolts' line holds its placements in inches (the drive unit's file places
// the bolts at -12.7 and 12.7 mm), with the users "demo" and "other".
class CadhostDemoInchLineTest : public CadhostDemoUpdateTest {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    const std::string dataset = CopyDemoDataset();
    std::string relations = ReadTextFile(dataset + "/relations.xml");
    const std::string line = "<v name=\"CatiaMatrixIndices\">{1}{2}</v><v name=\"CatiaUnit\">1.0</v>";
    const std::string x = "<v name=\"CatiaMatrix41\">{-20}{20}</v>", z = "<v name=\"CatiaMatrix43\">{10}{10}</v>";
    for (const auto& [from, to] : {std::pair<std::string, std::string>{line, "<v name=\"CatiaMatrixIndices\">{1}{2}</v>"
                                                                            "<v name=\"CatiaUnit\">25.4</v>"},
                                   {x, "<v name=\"CatiaMatrix41\">{-0.5}{0.5}</v>"},
                                   {z, "<v name=\"CatiaMatrix43\">{0}{0}</v>"}}) {
      const size_t at = relations.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      relations.replace(at, from.size(), to);
    }
    ASSERT_TRUE(WriteTextFile(dataset + "/relations.xml", relations));
    std::string unit = ReadTextFile(dataset + "/files/D-200/1");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"1 -20 0 10\"", "1 -12.7 0 0\""}, {"1 20 0 10\"", "1 12.7 0 0\""}}) {
      const size_t at = unit.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      unit.replace(at, from.size(), to);
    }
    ASSERT_TRUE(WriteTextFile(dataset + "/files/D-200/1", unit));
    StartService(dataset);
  }
};

// The second bolt of a line held in inches is moved to x = 25.4 mm and sent (in millimetres, as
// the add-in writes every placement): the line keeps one unit for both bolts, so another user's
// load puts the moved bolt at 25.4 mm and leaves the other at -12.7 mm.
TEST_F(CadhostDemoInchLineTest, AMovedInstanceOfALineInInchesIsStoredInTheLinesOneUnit) {
  const TSTProgramRun run = RunScript("move-inch.qkts");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The action was successful."));
  // Both bolts' translations are read in the one unit the line holds.
  const double unit = std::stod(RelationInfo(m_server, "R-3", "CatiaUnit"));
  const std::string x = RelationInfo(m_server, "R-3", "CatiaMatrix41");
  const size_t mid = x.find("}{");
  ASSERT_TRUE(x.size() > 4 && x.front() == '{' && x.back() == '}' && mid != std::string::npos) << x;
  EXPECT_NEAR(std::stod(x.substr(1, mid - 1)) * unit, -12.7, 1e-9) << x << " unit " << unit;
  EXPECT_NEAR(std::stod(x.substr(mid + 2, x.size() - mid - 3)) * unit, 25.4, 1e-9) << x << " unit " << unit;
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaMatrix43"), "{0}{0}");
  // The state the service saved holds the same line.
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, ::testing::HasSubstr("<v name=\"CatiaMatrix41\">" + x + "</v>"));
  EXPECT_THAT(saved, ::testing::HasSubstr("<v name=\"CatiaUnit\">" + RelationInfo(m_server, "R-3", "CatiaUnit") + "</v>"));
  // Another user's load into an exchange map of its own places the bolts where they were left.
  std::vector<std::string> environment = Environment(kDemoPassword);
  for (std::string& variable : environment)
    if (variable.rfind("QKT_XMAP=", 0) == 0) variable = "QKT_XMAP=" + m_folder.File("xmap2");
  std::filesystem::create_directories(m_folder.File("xmap2"));
  const TSTProgramRun load = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/load-inch.qkts", "--strict"}, "",
                                           environment, m_folder.Path(), 240);
  ASSERT_EQ(load.exitCode, 0) << load.output;
  EXPECT_THAT(load.output, ::testing::HasSubstr("P-301.1 [P-301] (P-301.CATPart)\n      nomenclature \"Bolt M8\"\n"
                                                "      revision \"A\"\n      position 1 0 0 0 1 0 0 0 1 -12.7 0 0\n"));
  EXPECT_THAT(load.output, ::testing::HasSubstr("P-301.2 [P-301] (P-301.CATPart)\n      nomenclature \"Bolt M8\"\n"
                                                "      revision \"A\"\n      position 1 0 0 0 1 0 0 0 1 25.4 0 0\n"));
}

// The demo's PDM with a relation of several instances whose placements lack the fourth column.
class CadhostDemoPartialPlacementTest : public CadhostDemoUpdateTest {
 protected:
  void SetUp() override {
    const std::string dataset = CopyDemoDataset();
    const std::string relations = ReadTextFile(dataset + "/relations.xml");
    const std::string stripped = std::regex_replace(relations, std::regex("<v name=\"CatiaMatrix[1-4]4\">[^<]*</v>"), "");
    ASSERT_NE(stripped, relations);
    ASSERT_TRUE(WriteTextFile(dataset + "/relations.xml", stripped));
    StartService(dataset);
  }
};

TEST_F(CadhostDemoPartialPlacementTest, AnUnreadablePlacementIsAWarningAndStaysAsItWas) {
  // The load and the update each warn about both bolts (the golden files of the script), the
  // update goes on, and the relation keeps what it held.
  const TSTProgramRun run = RunScript("move-partial.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaMatrix41"), "{-20}{20}");
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaMatrix44"), "(none)");
}

// What the service holds for a part number: the part of that number, the CATIA file related to
// it (its class, the text of its last file version), the numbers of the parts above it and the
// quantity of each relation from them ("NUMBER:QUANTITY", "-" for none).
struct HeldPart {
  std::string cls, fileClass, file;
  std::vector<std::string> parents, quantities;
};
HeldPart PartHeld(const pdmserver::PdmServer& iServer, const std::string& iPartNumber) {
  HeldPart held;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const auto& [cls, keys] : v.state.Classes()) {
      if (cls != "Part" && cls != "Assembly") continue;
      for (const std::string& key : keys) {
        const pdmserver::PdmItem* part = v.state.Item(key);
        if (!part->Attr("item_number") || *part->Attr("item_number") != iPartNumber) continue;
        held.cls = cls;
        for (const std::string& rk : v.state.RelationsFrom(key)) {
          const pdmserver::PdmRelation* r = v.state.Relation(rk);
          const pdmserver::PdmItem* file = v.state.Item(r->right);
          if (r->cls != "Part CAD" || !file) continue;
          held.fileClass = file->cls;
          if (!file->versions.empty()) held.file = ReadTextFile(file->versions.back().path);
        }
        for (const std::string& rk : v.state.RelationsTo(key)) {
          const pdmserver::PdmItem* parent = v.state.Item(v.state.Relation(rk)->left);
          if (!parent || !parent->Attr("item_number")) continue;
          held.parents.push_back(*parent->Attr("item_number"));
          std::string quantity = "-";
          for (const auto& [name, value] : v.state.Relation(rk)->attrs)
            if (name == "quantity") quantity = value;
          held.quantities.push_back(*parent->Attr("item_number") + ":" + quantity);
        }
      }
    }
  });
  return held;
}

// A bolt added to the drive unit joins the bolts' line R-3 (one relation of the drive unit to
// the bolt, three instances, the quantity 3); moved and sent again, its placement reaches its
// items of R-3's placement lists by the matrix index the PDM gave it, and the other bolts keep
// theirs.
TEST_F(CadhostDemoUpdateTest, AnAddedBoltJoinsTheBoltsLineWhereItsMoveReachesIt) {
  const TSTProgramRun run = RunScript("added-move.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::pair<const char*, const char*> expected[] = {{"CatiaInstanceNames", "{P-301.1}{P-301.2}{P-301.3}"},
                                                          {"CatiaMatrixIndices", "{1}{2}{3}"},
                                                          {"CatiaMatrix41", "{-20}{20}{0}"},
                                                          {"CatiaMatrix42", "{0}{0}{-30}"},
                                                          {"CatiaMatrix43", "{10}{10}{10}"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(RelationInfo(m_server, "R-3", name), value) << name;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    size_t bolts = 0;
    for (const std::string& rk : v.state.RelationsFrom("A-200")) bolts += v.state.Relation(rk)->right == "P-301";
    EXPECT_EQ(bolts, 1u);
    const pdmserver::PdmRelation* line = v.state.Relation("R-3");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(pdmserver::PdmPairs(line->attrs), pdmserver::PdmPairs({{"quantity", "3"}}));
  });
}

TEST_F(CadhostDemoUpdateTest, ANewPartAndANewSubAssemblyReachThePdmWithTheirFiles) {
  for (const char* file : {"P-500.CATPart", "A-500.CATProduct"})
    ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/" + file, ReadTextFile(kScripts + "/" + file)));
  const TSTProgramRun run = RunScript("newitems.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const HeldPart part = PartHeld(m_server, "P-500"), assembly = PartHeld(m_server, "A-500");
  EXPECT_EQ(part.cls, "Part");
  EXPECT_EQ(part.fileClass, "CAD Document");
  EXPECT_THAT(part.file, ::testing::HasSubstr("partNumber=\"P-500\""));
  EXPECT_EQ(part.parents, std::vector<std::string>({"A-200"}));
  EXPECT_EQ(part.quantities, std::vector<std::string>({"A-200:1"}));
  EXPECT_EQ(assembly.cls, "Assembly");
  EXPECT_EQ(assembly.fileClass, "CAD Product");
  EXPECT_THAT(assembly.file, ::testing::HasSubstr("partNumber=\"A-500\""));
  EXPECT_EQ(assembly.parents, std::vector<std::string>({"A-200"}));
  // The bolt below the new sub-assembly, and the dialog's values on its part.
  EXPECT_THAT(PartHeld(m_server, "P-301").parents, ::testing::UnorderedElementsAre("A-200", "A-500"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    for (const std::string& key : v.state.KeysOfClass("Assembly"))
      if (*v.state.Item(key)->Attr("item_number") == "A-500") {
        EXPECT_EQ(*v.state.Item(key)->Attr("name"), "Gear stage");
      }
  });
}

TEST_F(CadhostDemoUpdateTest, ANewPartWithoutAPartNumberIsRefusedWithItsReasonBeforeAnythingIsSent) {
  // The dialog (golden printout) names the document and says what to do; the PDM holds what
  // it held, with no transaction left open.
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/NONAME.CATPart", ReadTextFile(kScripts + "/NONAME.CATPart")));
  const TSTProgramRun run = RunLenientScript("noname.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    EXPECT_EQ(v.state.KeysOfClass("Part").size(), 2u);
    EXPECT_EQ(v.state.RelationsFrom("A-200").size(), 2u);
  });
}

// What a refused update leaves: the PDM holds what it held (the demo's two parts, the drive
// unit's two relations, no transaction open), its saved state names nothing of the new part, and
// the new part's document on disk still reads.
void ExpectNothingSent(const pdmserver::PdmServer& iServer, const std::string& iSavedState,
                       const std::string& iPartNumber, const std::string& iDocument) {
  iServer.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    EXPECT_EQ(v.state.KeysOfClass("Part").size(), 2u);
    EXPECT_EQ(v.state.RelationsFrom("A-200").size(), 2u);
  });
  EXPECT_EQ(ReadTextFile(iSavedState).find(iPartNumber), std::string::npos);
  // The document holds no character that would keep a parser from reading it.
  const std::string document = ReadTextFile(iDocument);
  EXPECT_THAT(document, ::testing::HasSubstr("<Product partNumber=\"" + iPartNumber));
  for (unsigned char c : document) EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t' || c == '\r') << int(c);
}

// A description with a control character is refused, naming the field and the character,
// before anything is written or sent; U+007F included, which XML would carry but which is a
// control character all the same, no text a user means.
TEST_F(CadhostDemoUpdateTest, ADescriptionWithAControlCharacterIsRefusedNamingTheFieldBeforeAnythingIsSent) {
  const std::string part = m_folder.File("xmap") + "/P-500.CATPart";
  const std::pair<const char*, const char*> cases[] = {
      {"Shaft\x01" "end", "U+0001"}, {"Shaft\x07", "U+0007"}, {"Shaft\x7f" "end", "U+007F"}};
  for (const auto& [description, code] : cases) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(WriteTextFile(part, ReadTextFile(kScripts + "/P-500.CATPart")));
    std::vector<std::string> environment = Environment(kDemoPassword);
    environment.push_back(std::string("QKT_DEMO_DESCRIPTION=") + description);
    const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/control.qkts"}, "",
                                            environment, m_folder.Path(), 240);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::HasSubstr("The description of the product \"P-500\" holds a control character (" +
                                                 std::string(code) + ")"));
    EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
    ExpectNothingSent(m_server, m_folder.File("state") + "/state.xml", "P-500", part);
  }
}

// A part number with braces would split the PDM's lists of instances: it is refused before
// anything is sent.
TEST_F(CadhostDemoUpdateTest, APartNumberWithBracesIsRefusedBeforeAnythingIsSent) {
  const std::string part = m_folder.File("xmap") + "/K.CATPart";
  ASSERT_TRUE(WriteTextFile(part, ReadTextFile(kScripts + "/K.CATPart")));
  const TSTProgramRun run = RunLenientScript("braces.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The part number \"K}{-{1}\" holds a brace"));
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  ExpectNothingSent(m_server, m_folder.File("state") + "/state.xml", "K}{", part);
}

// An instance name with a brace would split its line's list of instances as well: a new
// sub-assembly whose second bolt is named so is refused, naming the instance, before anything
// is sent (the PDM once stored the sub-assembly and its line and then refused its bolts).
TEST_F(CadhostDemoUpdateTest, AnInstanceNameWithBracesIsRefusedNamingItBeforeAnythingIsSent) {
  const std::string assembly = m_folder.File("xmap") + "/A-500.CATProduct";
  ASSERT_TRUE(WriteTextFile(assembly,
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<Document type=\"CATProduct\" format=\"1\">\n"
                            "  <Product partNumber=\"A-500\" nomenclature=\"Gear stage\" definition=\"\" revision=\"A\" "
                            "descriptionRef=\"\">\n"
                            "    <Instance name=\"P-301.1\" partNumber=\"P-301\" file=\"P-301.CATPart\" show=\"1\" "
                            "descriptionInst=\"\" position=\"1 0 0 0 1 0 0 0 1 0 0 5\"/>\n"
                            "    <Instance name=\"Bolt}{2\" partNumber=\"P-301\" file=\"P-301.CATPart\" show=\"1\" "
                            "descriptionInst=\"\" position=\"1 0 0 0 1 0 0 0 1 0 0 9\"/>\n"
                            "  </Product>\n"
                            "</Document>\n"));
  const TSTProgramRun run = RunLenientScript("brace-instance.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The instance \"Bolt}{2\" of \"A-500\" holds a brace"));
  EXPECT_EQ(run.output.find("Internal error"), std::string::npos) << run.output;
  ExpectNothingSent(m_server, m_folder.File("state") + "/state.xml", "A-500", assembly);
}

TEST_F(CadhostDemoUpdateTest, ANewPartWhoseUploadFailedGetsItsFileFromTheUpdateOfANewLogin) {
  for (const char* file : {"P-500.CATPart", "A-500.CATProduct"})
    ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/" + file, ReadTextFile(kScripts + "/" + file)));
  // The file transfer program fails the new part's CATIA file object, the first one the PDM
  // makes in the demo dataset; the update dialog tells which file failed and why (golden
  // printout).
  ASSERT_TRUE(WriteTextFile(m_folder.File("transceiver-script"), "fail=D-401|disk full\n"));
  std::vector<std::string> failing = Environment(kDemoPassword);
  failing.push_back("QKT_TRANSCEIVER_SCRIPT=" + m_folder.File("transceiver-script"));
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/uploadfail.qkts"}, "", failing,
                                          m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The file \"P-500.CATPart\" could not be uploaded: disk full"));
  std::string driveUnitFile;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    ASSERT_NE(v.state.Item("D-401"), nullptr);
    EXPECT_EQ(*v.state.Item("D-401")->Attr("native_file"), "P-500.CATPart");
    EXPECT_TRUE(v.state.Item("D-401")->versions.empty());
    driveUnitFile = v.state.Item("D-200")->versions.back().lastUpdate;
  });
  // The files the transfer sent all the same are told, and the record of the exchange map holds
  // the PDM files they became: a later update takes them for this exchange map's own.
  EXPECT_THAT(run.output, ::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded."));
  EXPECT_THAT(ReadTextFile(m_folder.File("xmap") + "/QKTDownloadedFiles.xml"),
              ::testing::HasSubstr("<file name=\"A-200.CATProduct\" lastModificationDate=\"" + driveUnitFile + "\""));
  // A new login (a new process on the same exchange map) loads the structure, is told that the
  // part's file object holds no file, and its update sends that file alone.
  const TSTProgramRun retry = RunScript("uploadfail-relogin.qkts");
  EXPECT_EQ(retry.exitCode, 0) << retry.output;
  const HeldPart part = PartHeld(m_server, "P-500"), assembly = PartHeld(m_server, "A-500");
  EXPECT_THAT(part.file, ::testing::HasSubstr("partNumber=\"P-500\""));
  EXPECT_EQ(part.parents, std::vector<std::string>({"A-200"}));
  EXPECT_THAT(assembly.file, ::testing::HasSubstr("partNumber=\"A-500\""));
  EXPECT_EQ(assembly.parents, std::vector<std::string>({"A-200"}));
  EXPECT_THAT(PartHeld(m_server, "P-301").parents, ::testing::UnorderedElementsAre("A-200", "A-500"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    std::map<std::string, int> numbers, files;
    for (const auto& [cls, keys] : v.state.Classes())
      for (const std::string& key : keys) {
        const pdmserver::PdmItem* item = v.state.Item(key);
        if (const std::string* number = item->Attr("item_number"); number && (cls == "Part" || cls == "Assembly"))
          ++numbers[*number];
        if (const std::string* file = item->Attr("native_file")) ++files[*file];
      }
    EXPECT_EQ(numbers["P-500"], 1);
    EXPECT_EQ(numbers["A-500"], 1);
    EXPECT_EQ(files["P-500.CATPart"], 1);
    EXPECT_EQ(files["A-500.CATProduct"], 1);
  });
}

// The keys of the items of a class whose attribute has the value.
std::vector<std::string> ItemsWith(const pdmserver::PdmServer& iServer, const std::string& iClass,
                                   const std::string& iAttr, const std::string& iValue) {
  std::vector<std::string> keys;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const std::string& key : v.state.KeysOfClass(iClass)) {
      const std::string* value = v.state.Item(key)->Attr(iAttr);
      if (value && *value == iValue) keys.push_back(key);
    }
  });
  return keys;
}

// A user who logs in in German, in a German locale with a decimal comma (german.qkts, golden
// printouts with decimal points): the moved bolt's placement reaches the bolts' line and the
// drive unit's new file with decimal points, and the new name and the new part's name arrive as
// typed.
TEST_F(CadhostDemoUpdateTest, AGermanSessionInAGermanLocaleSendsNumbersWithAPointAndTextsAsTyped) {
  if (!GermanLocaleInstalled()) QKT_SKIP_OR_FAIL_IN_CI("the locale de_DE.UTF-8 is not installed");
  const std::string schema = SchemaWithContextCreate();
  ASSERT_FALSE(schema.empty());
  const TSTProgramRun run = RunGermanStrictScript(kScripts + "/german.qkts", schema);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::pair<const char*, const char*> expected[] = {{"CatiaInstanceNames", "{P-301.1}{P-301.2}{P-301.3}"},
                                                          {"CatiaMatrix41", "{-20.25}{20}{0}"},
                                                          {"CatiaMatrix42", "{0.5}{0}{0}"},
                                                          {"CatiaMatrix43", "{10.125}{10}{0}"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(RelationInfo(m_server, "R-3", name), value) << name;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    const std::vector<pdmserver::PdmFileVersion>& versions = v.state.Item("D-200")->versions;
    ASSERT_EQ(SavedBy(v, "D-200"), std::vector<std::string>({"", "demo"}));
    const std::string file = ReadTextFile(versions[1].path);
    EXPECT_THAT(file, ::testing::HasSubstr("nomenclature=\"Antriebseinheit, ged\xC3\xA4mmt\""));
    EXPECT_THAT(file, ::testing::ContainsRegex("name=\"P-301.1\"[^>]*position=\"1 0 0 0 1 0 0 0 1 -20.25 0.5 10.125\""));
    std::map<std::string, std::string> info(v.state.Item("A-200")->info.begin(), v.state.Item("A-200")->info.end());
    EXPECT_EQ(info["CatiaNomenclature"], "Antriebseinheit, ged\xC3\xA4mmt");
    EXPECT_EQ(v.state.Item("A-200")->lockedBy, "");
    const std::vector<std::string> washers = v.state.Match("Part", "item_number", "P-450");
    ASSERT_EQ(washers.size(), 1u);
    EXPECT_EQ(*v.state.Item(washers[0])->Attr("name"), "Scheibe \xC3\x98" "8, verzinkt");
    EXPECT_TRUE(v.transactions.empty());
    // The part made below the drive unit: its values as typed, below the drive unit once.
    const std::vector<std::string> below = v.state.Match("Part", "item_number", "P-451,5");
    ASSERT_EQ(below.size(), 1u);
    const pdmserver::PdmItem* part = v.state.Item(below[0]);
    EXPECT_EQ(*part->Attr("name"), "Unterlegscheibe 8,4 mm, f\xC3\xBCr Geh\xC3\xA4use");
    EXPECT_EQ(part->Attr("make_buy"), nullptr);
    size_t uses = 0;
    for (const std::string& rk : v.state.RelationsFrom("A-200"))
      if (v.state.Relation(rk)->right == below[0]) ++uses;
    EXPECT_EQ(uses, 1u);
  });
  EXPECT_THAT(run.output, ::testing::HasSubstr("    A-200, Drive unit *\n      Uses (Part BOM)\n        P-301, Bolt M8, A\n"
                                               "      Uses (Part BOM)\n        P-451,5, Unterlegscheibe 8,4 mm, f\xC3\xBCr "
                                               "Geh\xC3\xA4use, "));
}

// File mode (file-mode.qkts, golden printouts): the drive unit's model, loaded, checked out,
// changed and updated without keeping the versions, holds the new file in place of its version;
// the bill of material is as it was, and the check-in gives the model back.
class CadhostDemoFileModeUpdateTest : public CadhostDemoUpdateTest {
 protected:
  void SetUp() override { StartService(FileModeDemoDataset()); }
};

TEST_F(CadhostDemoFileModeUpdateTest, TheModelsUpdateReplacesItsFileAndLeavesTheBillOfMaterial) {
  const TSTProgramRun run = RunScript("file-mode.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    ASSERT_EQ(SavedBy(v, "D-200"), std::vector<std::string>{"demo"});
    const std::string file = ReadTextFile(v.state.Item("D-200")->versions[0].path);
    EXPECT_THAT(file, ::testing::HasSubstr("nomenclature=\"Drive unit, sealed\""));
    EXPECT_THAT(file, ::testing::ContainsRegex("name=\"P-301.1\"[^>]*position=\"1 0 0 0 1 0 0 0 1 -25 0 10\""));
    EXPECT_EQ(v.state.Item("D-200")->lockedBy, "");
    EXPECT_TRUE(v.transactions.empty());
  });
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaInstanceNames"), "{P-301.1}{P-301.2}");
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaMatrix41"), "{-20}{20}");
}

// The switch from file mode to BOM mode (mode-switch.qkts, through the session dialog of a schema
// whose session form lists "UseBomPartStructure"): the housing's description sent in file mode
// (its second version) is newer than its part item's. The BOM load names the value it would
// replace and keeps the document's; the update carries it to the part item, and its third version
// holds it too.
TEST_F(CadhostDemoFileModeUpdateTest, TheSwitchToBomModeKeepsTheDocumentsNewerValuesAndCarriesThemToThePart) {
  std::string schema = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
  const std::string anchor = "        <formAttribute name=\"working_directory\"";
  ASSERT_NE(schema.find(anchor), std::string::npos);
  schema.insert(schema.find(anchor),
                "        <formAttribute name=\"UseBomPartStructure\" widgetType=\"SingleLineEditor\" mode=\"update\"/>\n");
  ASSERT_TRUE(WriteTextFile(m_folder.File("schema-modes.xml"), schema));
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/mode-switch.qkts", "--strict"}, "",
                                          WithSchema(Environment(kDemoPassword), m_folder.File("schema-modes.xml")),
                                          m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr(
                              "\"P-300.CATPart\" holds values newer than those of its PDM item \"P-300\" (its file, which "
                              "you sent, has them and the item does not): the load kept them and wrote none of the item's "
                              "older values over them: Nomenclature \"Housing, ribbed\" (the item: \"Housing\")."));
  EXPECT_THAT(run.output, ::testing::HasSubstr("P-300 (P-300.CATPart) dirty\n  nomenclature \"Housing, ribbed\"\n"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    const pdmserver::PdmItem* part = v.state.Item("P-300");
    std::map<std::string, std::string> info(part->info.begin(), part->info.end());
    EXPECT_EQ(info["CatiaNomenclature"], "Housing, ribbed");
    ASSERT_EQ(SavedBy(v, "D-300"), std::vector<std::string>({"", "demo", "demo"}));
    for (size_t i = 1; i < 3; ++i)
      EXPECT_THAT(ReadTextFile(v.state.Item("D-300")->versions[i].path),
                  ::testing::HasSubstr("nomenclature=\"Housing, ribbed\""))
          << "version " << i + 1;
  });
  EXPECT_THAT(ReadTextFile(m_folder.File("state") + "/state.xml"),
              ::testing::HasSubstr("<v name=\"CatiaNomenclature\">Housing, ribbed</v>"));
}

// The exchange map on a volume that holds no named pipes (a FAT volume, an SMB share: a preloaded
// library refuses every pipe below it, as they do). The login and the update of file-mode.qkts
// go through the external SOAP client and the file transceiver as ever, both get the password,
// and no credentials file or pipe is ever made in the exchange map, none even tried.
TEST_F(CadhostDemoFileModeUpdateTest, TheLoginAndTheUpdateWorkOnAnExchangeMapThatHoldsNoPipes) {
  const std::string xmap = m_folder.File("xmap"), refused = m_folder.File("refused-pipes.txt");
  const std::string transceiverRuns = m_folder.File("transceiver-run.txt");
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.insert(environment.end(),
                     {"LD_PRELOAD=" + std::string(QKT_NO_PIPES_LIBRARY), "TST_NO_PIPES_UNDER=" + xmap,
                      "TST_NO_PIPES_LOG=" + refused, "QKT_USE_CFT=YES_SINGLE",
                      "QKT_SOAPCLIENT_RECORD=" + m_folder.File("soapclient-runs.txt"),
                      "QKT_TRANSCEIVER_RECORD=" + transceiverRuns});
  // Every name made in the exchange map while the story runs.
  TSTFolderWatch watch(xmap);
  ASSERT_TRUE(watch.Watching());
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/file-mode.qkts", "--strict"}, "",
                                          environment, m_folder.Path(), 240);
  const std::vector<std::string> made = watch.NamesMade();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("Operation not permitted")));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    ASSERT_EQ(SavedBy(v, "D-200"), std::vector<std::string>{"demo"});
    EXPECT_THAT(ReadTextFile(v.state.Item("D-200")->versions[0].path), ::testing::HasSubstr("Drive unit, sealed"));
  });
  EXPECT_THAT(tst_demo_service::SoapClientActions(m_folder.File("soapclient-runs.txt")),
              ::testing::Contains("Login"));
  // The transceiver ran with the markers of its input and got the password.
  const std::string transceiver = ReadTextFile(transceiverRuns);
  EXPECT_THAT(transceiver, ::testing::HasSubstr("\n@/dev/fd/0\n@/dev/fd/0\n"));
  EXPECT_THAT(transceiver, ::testing::Not(::testing::HasSubstr("password-length=0\n")));
  EXPECT_FALSE(std::filesystem::exists(refused)) << ReadTextFile(refused);
  EXPECT_FALSE(made.empty());  // the watch saw the story's files
  for (const std::string& name : made) EXPECT_EQ(name.find("Credentials"), std::string::npos) << name;
}

// File mode, the gearbox's model loaded with its parts open (file-mode-parts-open.qkts, golden
// printouts): the PDM's answer names each instance below the gearbox as the update sent it, and
// the update completes. The gearbox's model holds the new file in place of its version, its parts'
// models are as they were, and nothing was cancelled or left open.
TEST_F(CadhostDemoFileModeUpdateTest, TheModelsUpdateWithItsPartsOpenCompletes) {
  const TSTProgramRun run = RunScript("file-mode-parts-open.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("Internal error")));
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("cannot be cancelled")));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    ASSERT_EQ(SavedBy(v, "D-100"), std::vector<std::string>{"demo"});
    const std::string file = ReadTextFile(v.state.Item("D-100")->versions[0].path);
    EXPECT_THAT(file, ::testing::HasSubstr("nomenclature=\"Gearbox, sealed\""));
    for (const char* instance : {"A-200.1", "P-300.1"})
      EXPECT_THAT(file, ::testing::HasSubstr(std::string("name=\"") + instance + "\"")) << instance;
    for (const char* model : {"D-200", "D-300", "D-301"}) {
      EXPECT_EQ(SavedBy(v, model), std::vector<std::string>{""}) << model;
      EXPECT_EQ(v.state.Item(model)->lockedBy, "") << model;
    }
    EXPECT_EQ(v.state.Item("D-100")->lockedBy, "demo");
    EXPECT_TRUE(v.transactions.empty());
  });
  // The state the service saved holds the new version.
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, ::testing::ContainsRegex("<a name=\"id\">D-100</a>.*<file path=\"[^\"]*\" by=\"demo\">"));
}

// The housing's model D-300 holding a box in the PDM (its six "bbox_*" values, in the order of the
// schema's limits), and the box it holds after the housing was checked out, renamed in the
// gearbox's window and updated from its own part window (bbox-part-window.qkts). The part window
// shows the housing, so its true box (-60 60 -40 40 0 90, the CATIA document's) is measured: the
// PDM's box is kept where it is that box and replaced by it where it is not; never by zeros.
struct PartWindowBoxCase {
  const char* name;
  std::vector<std::string> held;
};

class CadhostDemoPartWindowBoxTest : public CadhostDemoUpdateTest,
                                     public ::testing::WithParamInterface<PartWindowBoxCase> {
 protected:
  void SetUp() override {
    const std::string dataset = CopyDemoDataset();
    std::string info = "<a name=\"QktInfo\" type=\"GenericNameValueList\">";
    for (size_t i = 0; i < kNames.size(); ++i) info += "<v name=\"" + kNames[i] + "\">" + GetParam().held[i] + "</v>";
    ASSERT_TRUE(InsertBefore(dataset + "/items.xml", "<a name=\"native_file\">P-300.CATPart</a>", info + "</a>"));
    StartService(dataset);
  }
  const std::vector<std::string> kNames = {"bbox_xmin", "bbox_xmax", "bbox_ymin", "bbox_ymax", "bbox_zmin", "bbox_zmax"};
};

TEST_P(CadhostDemoPartWindowBoxTest, AnUpdateFromThePartsWindowSendsItsTrueBoxOrNone) {
  const TSTProgramRun run = RunScript("bbox-part-window.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The file \"P-300.CATPart\" was uploaded."));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{"demo"}); });
  // The values of the housing's model in the state the service saved.
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  std::smatch item;
  ASSERT_TRUE(std::regex_search(saved, item, std::regex("<o><a name=\"id\">D-300</a>[^\n]*"))) << saved;
  const std::string line = item.str();
  const double expected[6] = {-60, 60, -40, 40, 0, 90};
  for (size_t i = 0; i < kNames.size(); ++i) {
    std::smatch value;
    ASSERT_TRUE(std::regex_search(line, value, std::regex("<v name=\"" + kNames[i] + "\">([^<]*)</v>"))) << line;
    EXPECT_DOUBLE_EQ(std::stod(value[1].str()), expected[i]) << kNames[i] << " in " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Housing, CadhostDemoPartWindowBoxTest,
    ::testing::Values(PartWindowBoxCase{"TheTrueBox", {"-60", "60", "-40", "40", "0", "90"}},
                      PartWindowBoxCase{"AnOutdatedBox", {"0", "10", "0", "10", "0", "10"}}),
    [](const ::testing::TestParamInfo<PartWindowBoxCase>& iInfo) { return std::string(iInfo.param.name); });

// The demo's PDM with the new sub-assembly of newsub.qkts (SUBASM.CATProduct with the new part
// BRACKET.CATPart and the bolt) moved into the gearbox and updated with the dialog's number
// "A-SUB-1".
class CadhostDemoNewSubAssemblyTest : public CadhostDemoUpdateTest {
 protected:
  void SetUp() override {
    CadhostDemoUpdateTest::SetUp();
    for (const char* file : {"SUBASM.CATProduct", "BRACKET.CATPart"})
      ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/" + file, ReadTextFile(kScripts + "/" + file)));
  }

  // The PDM holds the sub-assembly once and whole: one assembly of the dialog's number and
  // name, one part, each with one CATIA file item (one relation to it) holding its file, the
  // bill of material below and above the assembly (each line of quantity 1), the moved
  // placement, nothing of the number the product had before the dialog, no open transaction.
  void ExpectOnceAndWhole() {
    const std::vector<std::string> assemblies = ItemsWith(m_server, "Assembly", "item_number", "A-SUB-1");
    ASSERT_EQ(assemblies.size(), 1u);
    const std::vector<std::string> parts = ItemsWith(m_server, "Part", "item_number", "BRACKET");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(ItemsWith(m_server, "CAD Product", "native_file", "SUBASM.CATProduct").size(), 1u);
    EXPECT_EQ(ItemsWith(m_server, "CAD Document", "native_file", "BRACKET.CATPart").size(), 1u);
    for (const char* cls : {"Assembly", "Part", "CAD Product", "CAD Document"})
      EXPECT_TRUE(ItemsWith(m_server, cls, "item_number", "SUBASM").empty()) << cls;
    const HeldPart assembly = PartHeld(m_server, "A-SUB-1"), part = PartHeld(m_server, "BRACKET");
    EXPECT_EQ(assembly.fileClass, "CAD Product");
    EXPECT_THAT(assembly.file, ::testing::HasSubstr("partNumber=\"A-SUB-1\""));
    EXPECT_EQ(assembly.parents, std::vector<std::string>({"A-100"}));
    EXPECT_EQ(part.fileClass, "CAD Document");
    EXPECT_THAT(part.file, ::testing::HasSubstr("partNumber=\"BRACKET\""));
    EXPECT_EQ(part.parents, std::vector<std::string>({"A-SUB-1"}));
    EXPECT_EQ(part.quantities, std::vector<std::string>({"A-SUB-1:1"}));
    EXPECT_EQ(assembly.quantities, std::vector<std::string>({"A-100:1"}));
    EXPECT_THAT(PartHeld(m_server, "P-301").parents, ::testing::UnorderedElementsAre("A-200", "A-SUB-1"));
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      EXPECT_TRUE(v.transactions.empty());
      EXPECT_EQ(*v.state.Item(assemblies[0])->Attr("name"), "Support unit");
      for (const std::string& key : {assemblies[0], parts[0]}) {
        int fileRelations = 0;
        for (const std::string& rk : v.state.RelationsFrom(key))
          if (v.state.Relation(rk)->cls == "Part CAD") ++fileRelations;
        EXPECT_EQ(fileRelations, 1) << key;
      }
      std::string placed;
      for (const std::string& rk : v.state.RelationsTo(assemblies[0]))
        for (const auto& [name, text] : v.state.Relation(rk)->info)
          if (name == "CatiaMatrix41") placed += text;
      EXPECT_EQ(placed, "{50}");
    });
    // The update keeps the versions: the gearbox's file object holds its old version and one
    // new one, which names the new sub-assembly's file as it names its other ones.
    m_server.ReadState([](const pdmserver::PdmStateView& v) {
      const std::vector<pdmserver::PdmFileVersion>& versions = v.state.Item("D-100")->versions;
      ASSERT_EQ(versions.size(), 2u);
      EXPECT_EQ(ReadTextFile(versions[0].path), ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-100/1"));
    });
    const HeldPart gearbox = PartHeld(m_server, "A-100");
    EXPECT_THAT(gearbox.file, ::testing::HasSubstr("file=\"SUBASM.CATProduct\""));
    EXPECT_THAT(gearbox.file, ::testing::Not(::testing::HasSubstr(m_folder.File("xmap"))));
  }
};

TEST_F(CadhostDemoNewSubAssemblyTest, ReachesThePdmOnceAndWholeAndLoadsAgainAfterANewLogin) {
  const TSTProgramRun run = RunScript("newsub.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectOnceAndWhole();

  // A new login into an empty exchange map loads all of it (the golden files of the script).
  const std::string fresh = m_folder.File("xmap2");
  std::filesystem::create_directories(fresh);
  std::vector<std::string> environment = Environment(kDemoPassword);
  for (std::string& entry : environment)
    if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + fresh;
  const TSTProgramRun reload = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/newsub-reload.qkts", "--strict"},
                                             "", environment, m_folder.Path(), 240);
  EXPECT_EQ(reload.exitCode, 0) << reload.output;
}

TEST_F(CadhostDemoNewSubAssemblyTest, AnUpdateAfterACancelledOneMakesNothingTwice) {
  // The dialog printouts tell the cancellation, then the update of all of it.
  const TSTProgramRun run = RunScript("newsub-cancel.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectOnceAndWhole();
}

TEST_F(CadhostDemoNewSubAssemblyTest, AnUpdateAfterACancelledOneAndANewLoginMakesNothingTwice) {
  // The cancelled update sends the file of the bracket, whose items the PDM committed before the
  // cancel; after the new login the update names the bracket's document (the golden information
  // list), and the update after its structure is loaded makes the rest.
  const TSTProgramRun run = RunLenientScript("newsub-cancel-relogin.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ExpectOnceAndWhole();
}

TEST_F(CadhostDemoNewSubAssemblyTest, TheQuestionOnReadOnlyDocumentsIsAskedOncePerUpdate) {
  // Answered Yes before the new assembly's form, the question is not asked again when the update
  // goes on from the form (a default No there would stop the update after the PDM made the items).
  const TSTProgramRun run = RunScript("newsub-readonly.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  size_t asked = 0;
  for (size_t at = run.output.find("[Message box] Read-only documents"); at != std::string::npos;
       at = run.output.find("[Message box] Read-only documents", at + 1))
    ++asked;
  EXPECT_EQ(asked, 1u) << run.output;
  const std::vector<std::string> assemblies = ItemsWith(m_server, "Assembly", "item_number", "A-SUB-1");
  ASSERT_EQ(assemblies.size(), 1u);
  EXPECT_THAT(PartHeld(m_server, "BRACKET").parents, ::testing::ElementsAre("A-SUB-1"));
  EXPECT_THAT(PartHeld(m_server, "A-SUB-1").parents, ::testing::ElementsAre("A-200"));
}

TEST_F(CadhostDemoNewSubAssemblyTest, ASecondUpdateKeepsAMoveInsideIt) {
  // The new part's relation got a matrix index the move names (the dialog printout shows no
  // message of the PDM).
  const TSTProgramRun run = RunScript("newsub-second.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> assemblies = ItemsWith(m_server, "Assembly", "item_number", "A-SUB-1");
  ASSERT_EQ(assemblies.size(), 1u);
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    std::string placed;
    for (const std::string& rk : v.state.RelationsFrom(assemblies[0])) {
      const pdmserver::PdmRelation* r = v.state.Relation(rk);
      const pdmserver::PdmItem* child = v.state.Item(r->right);
      if (child && *child->Attr("item_number") == "BRACKET")
        for (const auto& [name, text] : r->info)
          if (name == "CatiaMatrix41" || name == "CatiaMatrixIndices") placed += name + "=" + text + " ";
    }
    EXPECT_EQ(placed, "CatiaMatrix41={7} CatiaMatrixIndices={1} ");
  });
}

// The demo's PDM whose relation of the housing below the gearbox lists a matrix index, as a
// relation of several instances does: it refuses a placement update that names none.
class CadhostDemoRefusedPlacementTest : public CadhostDemoUpdateTest {
 protected:
  void SetUp() override {
    const std::string dataset = CopyDemoDataset();
    ASSERT_TRUE(InsertBefore(dataset + "/relations.xml", "<v name=\"CatiaInstanceName\">P-300.1</v>",
                             "<v name=\"CatiaMatrixIndices\">{1}</v>"));
    StartService(dataset);
  }
};

TEST_F(CadhostDemoRefusedPlacementTest, TheUpdateEndsInFailureWithThePdmsMessageInTheDialogAlone) {
  // The update dialog (golden printout) ends in failure and lists the PDM's message, that the
  // PDM refused the file data and what to do; no box follows and the information list stays
  // empty and hidden: one failure, one report.
  const TSTProgramRun run = RunLenientScript("move-refused.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("successful"))) << run.output;
  size_t boxes = 0;  // the check-out's question alone
  for (size_t at = run.output.find("[Message box]"); at != std::string::npos; at = run.output.find("[Message box]", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 1u) << run.output;
  // The PDM holds the housing where it was.
  EXPECT_EQ(RelationInfo(m_server, "R-2", "CatiaMatrix41"), "0");
}

// The story of newsub.qkts while another user ("other", in a copy of the demo dataset) holds
// the gearbox: the designer adds the new sub-assembly below it without a checkout of their own.
class CadhostDemoNewSubAssemblyLockedTest : public CadhostDemoUpdateTest {
 protected:
  void SetUp() override {
    StartService(DemoDatasetHeldBy("Gearbox", "other"));
    for (const char* file : {"SUBASM.CATProduct", "BRACKET.CATPart"})
      ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/" + file, ReadTextFile(kScripts + "/" + file)));
  }
};

TEST_F(CadhostDemoNewSubAssemblyLockedTest, TheFailedGroupOfTheHeldGearboxIsToldInTheUpdateDialogAlone) {
  // The dialog (golden printout) shows the PDM's message and the failure; no box follows and
  // the information list stays empty and hidden.
  const TSTProgramRun run = RunLenientScript("newsub-locked.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  size_t boxes = 0;  // the question about the read-only gearbox alone
  for (size_t at = run.output.find("[Message box]"); at != std::string::npos; at = run.output.find("[Message box]", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 1u) << run.output;
  // The other user's lock stays, and the gearbox got no relation to the new sub-assembly.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.Item("A-100")->lockedBy, "other");
    EXPECT_EQ(v.state.RelationsFrom("A-100").size(), 3u);
  });
  // What the PDM committed before the gearbox's group failed holds its files: the sub-assembly
  // under its new number, naming its instances by file name.
  const HeldPart bracket = PartHeld(m_server, "BRACKET");
  EXPECT_THAT(bracket.file, ::testing::HasSubstr("partNumber=\"BRACKET\""));
  EXPECT_EQ(bracket.parents, std::vector<std::string>({"A-SUB-1"}));
  const HeldPart sub = PartHeld(m_server, "A-SUB-1");
  EXPECT_THAT(sub.file, ::testing::HasSubstr("partNumber=\"A-SUB-1\""));
  EXPECT_THAT(sub.file, ::testing::HasSubstr("file=\"BRACKET.CATPart\""));
}

// The retry of the story above once the other user checked the gearbox in, after a new login:
// the update names the sub-assembly's documents as known to the PDM from before the logout and
// sends nothing; the designer loads the sub-assembly's structure, and the update of the gearbox
// then adds its relation and makes nothing twice.
class CadhostDemoNewSubAssemblyRetryTest : public CadhostDemoNewSubAssemblyLockedTest {
 protected:
  CadhostDemoNewSubAssemblyRetryTest() { m_users = {"demo", "other"}; }
};

TEST_F(CadhostDemoNewSubAssemblyRetryTest, TheUpdateAfterANewLoginAddsTheGearboxRelationAndNothingTwice) {
  const TSTProgramRun run = RunLenientScript("newsub-locked-relogin.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    EXPECT_EQ(v.state.Item("A-100")->lockedBy, "demo");
    std::map<std::string, int> numbers, files;
    for (const auto& [cls, keys] : v.state.Classes())
      for (const std::string& key : keys) {
        const pdmserver::PdmItem* item = v.state.Item(key);
        const std::string* number = item->Attr("item_number");
        if (number && (cls == "Part" || cls == "Assembly")) ++numbers[*number];
        if (const std::string* file = item->Attr("native_file")) {
          ++files[*file];
          EXPECT_FALSE(item->versions.empty()) << *file;
        }
      }
    EXPECT_EQ(numbers["A-SUB-1"], 1);
    EXPECT_EQ(numbers["BRACKET"], 1);
    EXPECT_EQ(files["SUBASM.CATProduct"], 1);
    EXPECT_EQ(files["BRACKET.CATPart"], 1);
  });
  EXPECT_EQ(PartHeld(m_server, "A-SUB-1").parents, std::vector<std::string>({"A-100"}));
  EXPECT_EQ(PartHeld(m_server, "BRACKET").parents, std::vector<std::string>({"A-SUB-1"}));
  EXPECT_THAT(PartHeld(m_server, "A-100").file, ::testing::HasSubstr("file=\"SUBASM.CATProduct\""));
}

// A new CATPart that the user made an assembly with the product menu's "Set PDM node type" is
// created as an assembly with its CATIA file, whatever came before the update that creates it
// (nodetype.qkts: the dialog closed once, a required value missing; nodetype-relogin.qkts: the
// command after a new login, the type set twice). The golden dialog of both shows "New Assembly".
class CadhostDemoNodeTypeTest : public CadhostDemoUpdateTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CadhostDemoNodeTypeTest, TheNodeTypeTheUserSetIsWhatTheUpdateCreates) {
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/P-600.CATPart", ReadTextFile(kScripts + "/P-600.CATPart")));
  const TSTProgramRun run = RunScript(GetParam());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const HeldPart assembly = PartHeld(m_server, "P-600");
  EXPECT_EQ(assembly.cls, "Assembly");
  EXPECT_EQ(assembly.fileClass, "CAD Document");
  EXPECT_THAT(assembly.file, ::testing::HasSubstr("nomenclature=\"Gear shaft\""));
  // Nothing else of the document reached the PDM: no part, no second file object.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    std::vector<std::string> held;
    for (const auto& [cls, keys] : v.state.Classes())
      for (const std::string& key : keys) {
        const pdmserver::PdmItem* item = v.state.Item(key);
        const std::string* number = item->Attr("item_number");
        const std::string* file = item->Attr("native_file");
        if ((number && *number == "P-600") || (file && *file == "P-600.CATPart"))
          held.push_back(cls);
      }
    EXPECT_THAT(held, ::testing::UnorderedElementsAre("Assembly", "CAD Document"));
  });
}

INSTANTIATE_TEST_SUITE_P(Scripts, CadhostDemoNodeTypeTest, ::testing::Values("nodetype.qkts", "nodetype-relogin.qkts"));

// The node behaviours are those of the customization the user logged in to: after a login to a
// customization without them ("Lean", a copy of the demo's without its node behaviours) and a
// logout, the login to the demo's leaves the temporary product TMP_X added below the drive unit
// out of the update (schema-relogin.qkts): no row plans it, the PDM makes no item of it.
TEST_F(CadhostDemoUpdateTest, ASecondLoginTakesTheNodeBehavioursOfItsOwnCustomization) {
  std::string schema = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
  const size_t begin = schema.find("<QKTSchema ");
  const size_t end = schema.find("</QKTSchema>") + std::string("</QKTSchema>").size();
  ASSERT_NE(begin, std::string::npos);
  std::string lean = schema.substr(begin, end - begin);
  lean.replace(lean.find("customization=\"Demo\""), 20, "customization=\"Lean\"");
  const size_t behaviours = lean.find("<catiaNodeBehaviorDefinitions>");
  const size_t behavioursEnd = lean.find("</catiaNodeBehaviorDefinitions>");
  ASSERT_NE(behaviours, std::string::npos);
  lean.erase(behaviours, behavioursEnd + std::string("</catiaNodeBehaviorDefinitions>").size() - behaviours);
  schema.insert(end, "\n  " + lean);
  ASSERT_TRUE(WriteTextFile(m_folder.File("schema-lean.xml"), schema));
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/TMP_X.CATProduct", ReadTextFile(kScripts + "/TMP_X.CATProduct")));
  // The host's resources with the display names of "Lean": those of the demo under its own name.
  namespace fs = std::filesystem;
  const std::string resources = m_folder.File("resources");
  fs::create_directories(resources + "/msgcatalog");
  fs::create_directory_symlink(std::string(QKT_RESOURCES_FOLDER) + "/dictionary", resources + "/dictionary");
  for (const fs::directory_entry& entry : fs::directory_iterator(std::string(QKT_RESOURCES_FOLDER) + "/msgcatalog"))
    fs::create_symlink(entry.path(), resources + "/msgcatalog/" + entry.path().filename().string());
  std::string names = ReadTextFile(std::string(QKT_RESOURCES_FOLDER) + "/msgcatalog/QKTSchemaDisplayNames_Aras_Demo.CATNls");
  names.replace(names.find("NLS_PdmSystem = \""), 17, "NLS_PdmSystem = \"Lean ");
  ASSERT_TRUE(WriteTextFile(resources + "/msgcatalog/QKTSchemaDisplayNames_Aras_Lean.CATNls", names));
  std::vector<std::string> environment = WithSchema(Environment(kDemoPassword), m_folder.File("schema-lean.xml"));
  environment.push_back("CAT_RESOURCES_PATH=" + resources);

  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/schema-relogin.qkts", "--strict"}, "",
                    environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("TMP_X.CATProduct |"))) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"A-200.CATProduct | A-200, A-200.CATProduct, 1 |  | demo | In Work | update | done"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("shown \"The action was successful.\""));
  // Neither the service's items nor the state it saved hold anything of TMP_X.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    for (const auto& [cls, keys] : v.state.Classes())
      for (const std::string& key : keys) {
        const pdmserver::PdmItem* item = v.state.Item(key);
        const std::string* number = item->Attr("item_number");
        const std::string* file = item->Attr("native_file");
        EXPECT_FALSE(number && *number == "TMP_X") << cls << " " << key;
        EXPECT_FALSE(file && *file == "TMP_X.CATProduct") << cls << " " << key;
      }
  });
  EXPECT_THAT(ReadTextFile(m_folder.File("state") + "/state.xml"), ::testing::Not(::testing::HasSubstr("TMP_X")));
}

TEST_F(CadhostDemoUpdateTest, AStructureLoadedInPartIsUpdatedAsFarAsItIsLoaded) {
  // The load leaves the drive unit without changes (the tree printout shows no "dirty") and its
  // bolts, which it did not load, as the PDM holds them (the golden tree and information list);
  // the update sends its new name and names the bolts it left out, and the bolts' relation stays.
  const TSTProgramRun run = RunScript("partial.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"P-301.1\" of \"A-200\" is left out of the update as the PDM system "
                                               "holds it (shown, in its place): the structure of \"A-200\" was not "
                                               "expanded in the PDM window"));
  std::string stored;
  m_server.ReadState([&stored](const pdmserver::PdmStateView& v) {
    std::map<std::string, std::string> info(v.state.Item("A-200")->info.begin(), v.state.Item("A-200")->info.end());
    EXPECT_EQ(info["CatiaNomenclature"], "Drive unit, sealed");
    EXPECT_TRUE(v.transactions.empty());
    const auto& versions = v.state.Item("D-200")->versions;
    ASSERT_FALSE(versions.empty());
    stored = ReadTextFile(versions.back().path);
  });
  // The drive unit's model the PDM stores holds the new name and both bolts shown, in their place.
  EXPECT_THAT(stored, ::testing::HasSubstr("nomenclature=\"Drive unit, sealed\""));
  for (const char* bolt : {"name=\"P-301.1\" partNumber=\"P-301\" file=\"P-301.CATPart\" show=\"1\" "
                           "descriptionInst=\"\" position=\"1 0 0 0 1 0 0 0 1 -20 0 10\"",
                           "name=\"P-301.2\" partNumber=\"P-301\" file=\"P-301.CATPart\" show=\"1\" "
                           "descriptionInst=\"\" position=\"1 0 0 0 1 0 0 0 1 20 0 10\""})
    EXPECT_THAT(stored, ::testing::HasSubstr(bolt));
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaInstanceNames"), "{P-301.1}{P-301.2}");
  EXPECT_EQ(PartHeld(m_server, "P-301").parents, std::vector<std::string>({"A-200"}));
}

// The same load after another session deleted the bolts, their line and their part: the bolts'
// instances, which the drive unit's model still names, are hidden as deleted in the PDM, not
// kept as the PDM holds them.
TEST_F(CadhostDemoUpdateTest, AStructureLoadedInPartHidesTheInstancesOfAPartThePdmDeleted) {
  const TSTProgramRun deleted = RunScript("current-delete-bolts.qkts");
  ASSERT_EQ(deleted.exitCode, 0) << deleted.output;
  ASSERT_TRUE(WriteTextFile(m_folder.File("partial-load.qkts"),
                            tst_demo_service::TypedStatements(kScripts + "/partial.qkts",
                                                              "switch-window \"A-100, Gearbox (logged in as demo)\"")));
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File("partial-load.qkts"), "--strict"},
                                          "", Environment(kDemoPassword), m_folder.Path(), 240);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* bolt : {"P-301.1", "P-301.2"}) {
    EXPECT_THAT(run.output, ::testing::HasSubstr("\"" + std::string(bolt) + "\" of \"A-200\" is hidden and left out of "
                                                 "the update: its part was deleted in the PDM"));
    EXPECT_THAT(run.output, ::testing::HasSubstr(std::string(bolt) + " [P-301] not loaded hidden\n"));
  }
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("was not expanded in the PDM window")));
}

TEST_F(CadhostDemoUpdateTest, ACheckInWhoseAnswerIsLostSaysSoAndReadsTheDriveUnitAgain) {
  // The external SOAP client cannot make its answer file: a folder has its name (the script
  // blocks the file). Without --strict: the check-in ends in a failure, and the story goes on.
  TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/lostanswer.qkts"}, "",
                                    TestStatementsEnvironment(), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  run.output = WithAnyProcessInClientFiles(run.output);
  // The information list: what the PDM did (the drive unit as read again is not locked), then
  // that the request got no answer, with the reason the program gave.
  EXPECT_THAT(run.output, ::testing::HasSubstr("  Information:\n  The PDM had checked in \"A-200, Drive unit\" before the "
                                               "answer of the check-in was lost: it is not checked out any more, and the "
                                               "check-in is done.\n  \n  Errors:\n  The request \"CheckIn\" got no "
                                               "answer: the PDM may have carried it out (the external SOAP client ended "
                                               "with the exit code 3 and left no answer: soapclient: the response file \"" +
                                               m_folder.File("xmap") + "/QKTCheckInResponse-<process>.xml\" cannot be written: Is a "
                                               "directory)."));
  // The check-out after it was allowed and done.
  EXPECT_THAT(run.output, ::testing::HasSubstr("> command QKTPdmWksCtxCheckOutCmdHdr\n[Message box] Check out\n"
                                               "Do you really want to check out:\nA-200, Drive unit\n[Answer] Yes\n"
                                               "> print infolist\ninfolist: none\n"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(v.state.Item("A-200")->lockedBy, "demo"); });
}

TEST_F(CadhostDemoUpdateTest, ASynchronizationWhoseAnswerIsLostSaysWhatThePdmKeepsAndReadsTheDriveUnitAgain) {
  // The answer of the first synchronization request (the housing added below the drive unit) is
  // lost between the PDM and the external SOAP client, after the PDM carried it out; the update is
  // then run once more.
  TSTAnswerDropProxy proxy(m_server.Port(), ":synchronizePart>");
  ASSERT_GT(proxy.Port(), 0);
  std::vector<std::string> environment = EnvironmentThrough(proxy.Port());
  environment.push_back("QKT_SOAPCLIENT_RECORD=" + m_folder.File("soapclient-runs.txt"));
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/lostsync.qkts", "--strict"}, "",
                                          environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(proxy.Dropped());
  // The user reads that the PDM may have carried the request out, and what the PDM says it
  // keeps in its answer to the cancel that followed.
  EXPECT_THAT(run.output, ::testing::HasSubstr("The request \"SynchronizePart\" got no answer: the PDM may have carried it "
                                               "out (the PDM service closed the connection before its answer was "
                                               "complete)"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("The synchronization of \"A-200\" had already been carried out and cannot be "
                                               "cancelled; the PDM keeps what it changed: A-200."));
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("nothing of it is kept")));
  // The external client's runs: the lost synchronization, its cancel, then the drive unit and its
  // CATIA file object read again; the second update synchronizes and uploads as usual.
  const std::vector<std::string> actions = tst_demo_service::SoapClientActions(m_folder.File("soapclient-runs.txt"));
  const auto lost = std::find(actions.begin(), actions.end(), "SynchronizePart");
  ASSERT_GE(std::distance(lost, actions.end()), 3) << ::testing::PrintToString(actions);
  EXPECT_EQ(std::vector<std::string>(lost, lost + 3),
            std::vector<std::string>({"SynchronizePart", "SynchronizePart", "UpdatePdmFileData"}));
  EXPECT_NE(std::find(lost + 3, actions.end(), "SynchronizePart"), actions.end()) << ::testing::PrintToString(actions);
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    std::map<std::string, std::string> info(v.state.Item("A-200")->info.begin(), v.state.Item("A-200")->info.end());
    EXPECT_EQ(info["CatiaNomenclature"], "Drive unit, sealed");
    EXPECT_EQ(v.state.Item("A-200")->lockedBy, "demo");
    EXPECT_TRUE(v.transactions.empty());
    std::vector<std::string> children;
    for (const std::string& rk : v.state.RelationsFrom("A-200")) children.push_back(v.state.Relation(rk)->right);
    EXPECT_THAT(children, ::testing::UnorderedElementsAre("P-301", "D-200", "P-300"));
  });
}

// The request texts the proxy passed on whose function is iFunction, in order, from the one at
// iFrom on.
std::vector<std::string> RequestsOf(const TSTAnswerDropProxy& iProxy, const std::string& iFunction, size_t iFrom = 0) {
  std::vector<std::string> texts;
  const std::vector<std::string> requests = iProxy.Requests();
  for (size_t i = iFrom; i < requests.size(); ++i) {
    const std::string text = TSTSoapRequestText(requests[i]);
    if (text.find("<function name=\"" + iFunction + "\"") != std::string::npos) texts.push_back(text);
  }
  return texts;
}

// The commit of the synchronization of a new part SH-1 below the drive unit (its first request
// that names an item the transaction made) is carried out by the PDM and its answer lost on the
// way back: the user reads that the PDM may have carried it out, and that SH-1 takes the items
// the PDM made for it, at once or, when the PDM cannot be asked then (the answer of that read is
// lost too), with the next update. The update run again at once names SH-1 by them and finishes:
// one part SH-1 with one file object of SH-1's file, one bill-of-material line from the drive
// unit to it (quantity 1, its instance), the drive unit's new file naming it, and the check-in of
// the drive unit after it goes through.
struct LostCommitCase {
  const char* name;
  std::vector<std::string> lost;  // the markers of the requests whose answers are lost, in order
  bool takenByRetry;              // SH-1 takes its items with the second update, not the first
};
class CadhostDemoLostCommitTest : public CadhostDemoUpdateTest, public ::testing::WithParamInterface<LostCommitCase> {};

TEST_P(CadhostDemoLostCommitTest, TheRetryTakesTheItemsThePdmMadeAndFinishesOnce) {
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/SH-1.CATPart", ReadTextFile(kScripts + "/SH-1.CATPart")));
  TSTAnswerDropProxy proxy(m_server.Port(), GetParam().lost);
  ASSERT_GT(proxy.Port(), 0);
  // Not under --strict: the first update ends in a failure, and the story goes on.
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/lostnew.qkts"}, "",
                                          EnvironmentThrough(proxy.Port()), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(proxy.DroppedCount(), static_cast<int>(GetParam().lost.size()));
  EXPECT_THAT(run.output, ::testing::HasSubstr("The request \"SynchronizePart\" got no answer: the PDM may have carried it out"));
  const std::string taken = "The PDM had made SH-1, Shim, A; SH-1, SH-1.CATPart for \"SH-1.CATPart\" before the answer of "
                            "its synchronization was lost: \"SH-1.CATPart\" takes them now";
  const size_t told = run.output.find(taken), retry = run.output.rfind("> command QKTGenWksUpdatePdmCmdHdr");
  ASSERT_NE(told, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(taken, told + 1), std::string::npos) << "told twice";
  EXPECT_EQ(told > retry, GetParam().takenByRetry);
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("is taken")));
  // The PDM's answer to the cancel is shown once, with SH-1's row.
  const std::string kept = "The synchronization of \"SH-1\" had already been carried out and cannot be cancelled";
  ASSERT_NE(run.output.find(kept), std::string::npos);
  EXPECT_EQ(run.output.find(kept, run.output.find(kept) + 1), std::string::npos) << "told twice";
  // The second update's dialog and the check-in report success and nothing else.
  const std::string uploaded = "shown \"The file \"A-200.CATProduct\" was uploaded.\\n ";
  EXPECT_THAT(run.output, ::testing::HasSubstr(GetParam().takenByRetry ? uploaded + "\\n\\nInformation:\\n" + taken
                                                                       : uploaded + "\"\n"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"StatusMessage\" cell 1,0 style 0x100000 enabled shown \"The action was "
                                               "successful.\""));
  EXPECT_THAT(run.output, ::testing::HasSubstr("> command QKTPdmWksCtxCheckInCmdHdr\n[Message box] Check in\nDo you really "
                                               "want to check in:\nA-200, Drive unit\n[Answer] Yes\n> print infolist\n"
                                               "infolist: none\n"));
  // What was sent after the lost commit (its cancel first): SH-1 named by the part the PDM made
  // for it, never as a part to make; the drive unit's bill of material names that part.
  const std::vector<std::string> lost = RequestsOf(proxy, "synchronizePart");
  const auto commit = std::find_if(lost.begin(), lost.end(), [](const std::string& r) {
    return r.find("NEW_IN_TRANSACTION") != std::string::npos;
  });
  ASSERT_NE(commit, lost.end());
  std::vector<std::string> shim;
  for (auto it = commit + 1; it != lost.end(); ++it)
    if (it->find("<partNumber>SH-1</partNumber>") != std::string::npos) shim.push_back(*it);
  ASSERT_EQ(shim.size(), 2u);  // the cancel, then the retry
  EXPECT_THAT(shim[0], ::testing::HasSubstr("<dialogFromUser pdmInfo=\"TRANSACTION_CANCELLED\">"));
  EXPECT_THAT(shim[1], ::testing::HasSubstr("<partPdmNodeForSync pdmStatus=\"EXISTING\" pdmClass=\"Part\" pdmInfo=\"-\">"
                                            "<pdmNode><a name=\"itemtype\">Part</a><a name=\"id\">P-400</a>"));
  EXPECT_THAT(shim[1], ::testing::Not(::testing::HasSubstr("NOT_IN_PDM")));
  const std::vector<std::string> subParts = RequestsOf(proxy, "synchronizeSubParts");
  ASSERT_EQ(subParts.size(), 1u);
  EXPECT_THAT(subParts[0], ::testing::HasSubstr("<o action=\"create\"><a name=\"itemtype\">Part</a><a name=\"id\">P-400</a>"));
  EXPECT_THAT(subParts[0], ::testing::HasSubstr("<a name=\"CatiaInstanceNames\">{SH-1.1}</a>"));
  // The PDM holds SH-1 once and whole, below the drive unit, whose new file names it.
  const std::vector<std::string> parts = ItemsWith(m_server, "Part", "item_number", "SH-1");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(ItemsWith(m_server, "CAD Document", "native_file", "SH-1.CATPart").size(), 1u);
  const HeldPart held = PartHeld(m_server, "SH-1");
  EXPECT_EQ(held.fileClass, "CAD Document");
  EXPECT_THAT(held.file, ::testing::HasSubstr("partNumber=\"SH-1\""));
  EXPECT_EQ(held.quantities, std::vector<std::string>({"A-200:1"}));
  EXPECT_THAT(PartHeld(m_server, "A-200").file,
              ::testing::ContainsRegex("<Instance name=\"SH-1.1\" partNumber=\"SH-1\" [^>]*file=\"SH-1.CATPart\"/>"));
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    std::vector<std::string> lines;
    for (const std::string& rk : v.state.RelationsTo(parts[0]))
      if (v.state.Relation(rk)->cls == "Part BOM") lines.push_back(v.state.Relation(rk)->left);
    EXPECT_EQ(lines, std::vector<std::string>({"A-200"}));
    EXPECT_TRUE(v.transactions.empty());
    EXPECT_EQ(v.state.Item("A-200")->lockedBy, "");
  });
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, ::testing::HasSubstr("<v name=\"CatiaInstanceNames\">{SH-1.1}</v>"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CadhostDemoLostCommitTest,
    ::testing::Values(LostCommitCase{"Commit", {"NEW_IN_TRANSACTION"}, false},
                      LostCommitCase{"CommitAndTheReadAfterIt", {"NEW_IN_TRANSACTION", "name=\"updatePdmFileData\""}, true}),
    [](const ::testing::TestParamInfo<LostCommitCase>& iInfo) { return std::string(iInfo.param.name); });

// The demo's PDM with the shell's test statements loaded (the test library's dictionary beside
// the add-in's, one library folder linking both): "tst-block-file" puts a folder in place of a
// file of the exchange map, which no one can write over, root included.
class CadhostDemoUnwritableTest : public CadhostDemoUpdateTest {
 protected:
  TSTProgramRun RunWithTestStatements(const std::string& iScript) {
    const std::vector<std::string> environment = TestStatementsEnvironment();
    // Not under --strict: the update that cannot save ends in a failure, and the story goes on.
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + iScript}, "", environment, m_folder.Path(), 240);
  }
  // The texts of the file versions the file object holds.
  std::vector<std::string> Versions(const std::string& iKey) {
    std::vector<std::string> texts;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      for (const pdmserver::PdmFileVersion& version : v.state.Item(iKey)->versions) texts.push_back(ReadTextFile(version.path));
    });
    return texts;
  }
};

TEST_F(CadhostDemoUnwritableTest, AnUpdateThatCannotSaveADocumentSendsNothingOfItAndSaysWhy) {
  const std::string original = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-200/1");
  const TSTProgramRun run = RunWithTestStatements("unwritable.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The user reads which document could not be saved, where, and the system's reason.
  EXPECT_THAT(run.output, ::testing::HasSubstr("Documents that could not be saved:\\nA-200.CATProduct"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("Saving the document \"" + m_folder.File("xmap") +
                                               "/A-200.CATProduct\" failed: Is a directory."));
  // Neither the new name, the new bolt nor a file of the drive unit reached the PDM, nor its
  // saved state.
  EXPECT_EQ(ItemInfo("A-200", "CatiaNomenclature"), "Drive unit");
  EXPECT_EQ(Versions("D-200"), std::vector<std::string>({original}));
  EXPECT_EQ(ReadTextFile(m_folder.File("state") + "/state.xml").find("Drive unit v2"), std::string::npos);
  // The third bolt would join the bolts' line: it holds the two bolts it held.
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaInstanceNames"), "{P-301.1}{P-301.2}");
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(pdmserver::PdmPairs(v.state.Relation("R-3")->attrs), pdmserver::PdmPairs({{"quantity", "2"}}));
    EXPECT_EQ(v.state.RelationsFrom("A-200").size(), 2u);  // the bolts' line and the file's
    EXPECT_TRUE(v.transactions.empty());
  });
}

// The PDM's session time-out interrupts the synchronization of a new sub-assembly while its
// dialog is open (the PDM no longer knows the session the external SOAP client holds: its file
// is out of reach): the user reads why once and logs in again, and the update run again goes
// through. Neither its dialog nor the information list after it tell of the expired session.
TEST_F(CadhostDemoUnwritableTest, TheUpdateAfterASessionTimeOutAndANewLoginNoLongerTellsOfIt) {
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/A-500.CATProduct", ReadTextFile(kScripts + "/A-500.CATProduct")));
  const TSTProgramRun run = RunWithTestStatements("timeout-retry.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("[Message box] Warning 1116\nYour PDM session expired during the "
                                               "synchronization. Log in again and repeat the synchronization.\n"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("Log in again with the current settings?\n[Answer] Yes\n"));
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("Your PDM session has expired")));
  const std::string retry = run.output.substr(run.output.rfind("> command QKTGenWksUpdatePdmCmdHdr"));
  EXPECT_THAT(retry, ::testing::HasSubstr("shown \"The file \"A-500.CATProduct\" was uploaded.\\n \\nThe file "
                                          "\"A-200.CATProduct\" was uploaded.\\n \"\n"));
  EXPECT_THAT(retry, ::testing::HasSubstr("shown \"The action was successful.\""));
  EXPECT_THAT(retry, ::testing::EndsWith("> print infolist\ninfolist: hidden\n"));
  const std::vector<std::string> assemblies = ItemsWith(m_server, "Assembly", "item_number", "A-500");
  ASSERT_EQ(assemblies.size(), 1u);
  EXPECT_EQ(PartHeld(m_server, "A-500").quantities, std::vector<std::string>({"A-200:1"}));
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(*v.state.Item(assemblies[0])->Attr("name"), "Gear stage");
    EXPECT_TRUE(v.transactions.empty());
  });
}

TEST_F(CadhostDemoUnwritableTest, TheUpdateAfterTheFileCanBeWrittenSendsItOnce) {
  const std::string original = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/dataset/files/D-200/1");
  const TSTProgramRun run = RunWithTestStatements("unwritable-retry.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded."));
  // The update keeps the versions: the first one and exactly one new one, of the new name.
  EXPECT_EQ(ItemInfo("A-200", "CatiaNomenclature"), "Drive unit v2");
  // The third bolt joins the bolts' line.
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaInstanceNames"), "{P-301.1}{P-301.2}{P-301.3}");
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.RelationsFrom("A-200").size(), 2u);
    EXPECT_EQ(pdmserver::PdmPairs(v.state.Relation("R-3")->attrs), pdmserver::PdmPairs({{"quantity", "3"}}));
  });
  const std::vector<std::string> versions = Versions("D-200");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0], original);
  EXPECT_THAT(versions[1], ::testing::HasSubstr("nomenclature=\"Drive unit v2\""));
}

TEST_F(CadhostDemoUnwritableTest, ADuplicateWhoseCopyCannotBeSavedSaysWhyAndTheRetryMakesItOnce) {
  const TSTProgramRun run = RunWithTestStatements("unwritable-duplicate.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The failed try: the file, the system's reason and that nothing was duplicated; no internal
  // error.
  EXPECT_THAT(run.output, ::testing::HasSubstr("Saving the document \"" + m_folder.File("xmap") +
                                               "/P-300-DUPLICATE.CATPart\" failed: Is a directory."));
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"P-300.CATPart\" was not duplicated: its copy \"P-300-DUPLICATE.CATPart\" "
                                               "could not be saved in the exchange map, and nothing was sent to the PDM "
                                               "system."));
  EXPECT_EQ(run.output.find("internal error"), std::string::npos) << run.output;
  // The retry: the duplicate once, used by the gearbox.
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"P-330\" is in the PDM system now, as the duplicate of \"P-300\"."));
  EXPECT_THAT(run.output, ::testing::HasSubstr("P-300.1 [P-330] (P-300-DUPLICATE.CATPart)"));
  EXPECT_EQ(ItemsWith(m_server, "Part", "item_number", "P-330").size(), 1u);
  EXPECT_EQ(ItemsWith(m_server, "CAD Document", "native_file", "P-300-DUPLICATE.CATPart").size(), 1u);
}

// How often the text occurs in the transcript.
size_t Occurrences(const std::string& iText, const std::string& iWhat) {
  size_t count = 0;
  for (size_t at = iText.find(iWhat); at != std::string::npos; at = iText.find(iWhat, at + 1)) ++count;
  return count;
}

// A load whose file cannot be written: the information list alone names the file, the system's
// reason and that the structure was loaded without its document, and says the action failed;
// no box names it and nobody is asked to replace the instance by the missing file. Once the
// file can be written, the load brings it, and the record holds it.
TEST_F(CadhostDemoUnwritableTest, ALoadThatCannotWriteAFileSaysOnceWhichAndLoadsItOnceItCan) {
  const TSTProgramRun run = RunWithTestStatements("unwritable-load.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const size_t freed = run.output.find("> tst-free-file");
  ASSERT_NE(freed, std::string::npos) << run.output;
  const std::string blocked = run.output.substr(0, freed), again = run.output.substr(freed);
  // The one box is the question whether to overwrite what stands in the file's place.
  EXPECT_EQ(Occurrences(blocked, "[Message box]"), 1u) << blocked;
  EXPECT_THAT(blocked, ::testing::HasSubstr("[Message box] Files changed in the exchange map"));
  EXPECT_THAT(blocked, ::testing::HasSubstr("Files that could not be downloaded:\n  A-200.CATProduct ( the file \"" +
                                            m_folder.File("xmap") + "/A-200.CATProduct\" cannot be replaced: Is a "
                                            "directory )"));
  EXPECT_THAT(blocked, ::testing::HasSubstr("The structure of \"A-100, Gearbox\" was loaded without the documents of "
                                            "these files, which could not be brought into the exchange map"));
  EXPECT_THAT(blocked, ::testing::HasSubstr("result: ActionResult_Failure \"The action failed.\""));
  EXPECT_EQ(blocked.find("successful"), std::string::npos) << blocked;
  EXPECT_EQ(blocked.find("will be refreshed"), std::string::npos) << blocked;
  // The folder stands, the record does not hold the file, the drive unit is not loaded.
  EXPECT_THAT(blocked, ::testing::HasSubstr("  A-200.CATProduct/\n    blocked/\n"));
  EXPECT_EQ(blocked.find("  A-200.CATProduct pdm "), std::string::npos) << blocked;
  EXPECT_THAT(blocked, ::testing::HasSubstr("  A-200.1 [A-200] not loaded"));
  // Again, once it can be written: loaded, recorded, nothing to report.
  EXPECT_THAT(again, ::testing::HasSubstr("infolist: none"));
  EXPECT_THAT(again, ::testing::HasSubstr("  A-200.CATProduct 507\n"));
  EXPECT_THAT(again, ::testing::HasSubstr("  A-200.CATProduct pdm 2026-01-01T00:00:00.001 downloaded"));
  EXPECT_THAT(again, ::testing::HasSubstr("  A-200.1 [A-200] (A-200.CATProduct)\n    P-301.1 [P-301] (P-301.CATPart)\n"
                                          "    P-301.2 [P-301] (P-301.CATPart)\n"));
  // A load changes nothing in the PDM.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.Item("A-200")->lockedBy, "");
    EXPECT_EQ(SavedBy(v, "D-200"), std::vector<std::string>{""});
    EXPECT_TRUE(v.transactions.empty());
  });
}

// The same load again, the folder kept in the file's place on the user's No: the information list
// names the folder, the action failed, and nobody is asked to replace the instance by it.
TEST_F(CadhostDemoUnwritableTest, ALoadThatKeepsAFolderInPlaceOfAFileNamesItAndFails) {
  const TSTProgramRun run = RunWithTestStatements("unwritable-load-kept.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const size_t second = run.output.rfind("> command QKTPdmWksCtxLoadStructureCmdHdr");
  ASSERT_NE(second, std::string::npos) << run.output;
  const std::string kept = run.output.substr(second);
  // The overwrite question, answered No, and no other: hiding the drive unit's instance is no
  // change of the gearbox, which is not asked about.
  EXPECT_EQ(Occurrences(kept, "[Message box]"), 1u) << kept;
  EXPECT_EQ(kept.find("[Message box] Document already open"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("(default)"), std::string::npos) << kept;
  EXPECT_THAT(kept, ::testing::HasSubstr("The document of \"A-200.CATProduct\" is not loaded: a folder stands in the "
                                         "place of its file in the exchange map (\"" +
                                         m_folder.File("xmap") + "/A-200.CATProduct\")."));
  EXPECT_THAT(kept, ::testing::HasSubstr("result: ActionResult_Failure \"The action failed.\""));
  EXPECT_EQ(kept.find("will be refreshed"), std::string::npos) << kept;
  EXPECT_THAT(kept, ::testing::HasSubstr("  A-200.1 [A-200] not loaded"));
}

// A load while the record of downloaded files cannot be written: it loads, and its warning says
// why the record could not be written; after a new login, once the record can be written, the
// next load takes the files for the PDM's copies they are (no question about local changes,
// nothing downloaded again) and records them.
TEST_F(CadhostDemoUnwritableTest, FilesLoadedWhileTheRecordCannotBeWrittenAreRecordedOnceItCanBe) {
  const TSTProgramRun run = RunWithTestStatements("unwritable-record.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const size_t freed = run.output.find("> tst-free-file");
  ASSERT_NE(freed, std::string::npos) << run.output;
  const std::string blocked = run.output.substr(0, freed), again = run.output.substr(freed);
  // The one box is the logout's question.
  EXPECT_EQ(Occurrences(blocked, "[Message box]"), 1u) << blocked;
  EXPECT_THAT(blocked, ::testing::HasSubstr("[Message box] Log out\n"));
  EXPECT_THAT(blocked, ::testing::HasSubstr("Warnings:\n  The record of the files downloaded into the exchange map "
                                            "could not be written: Writing the file \"" +
                                            m_folder.File("xmap") + "/QKTDownloadedFiles.xml\" failed: Is a directory."));
  EXPECT_THAT(blocked, ::testing::HasSubstr("Is a directory"));
  EXPECT_THAT(blocked, ::testing::HasSubstr("  A-200.1 [A-200] (A-200.CATProduct)"));
  EXPECT_EQ(again.find("[Message box]"), std::string::npos) << again;
  EXPECT_EQ(again.find("[load A-100]"), std::string::npos) << again;  // nothing downloaded again
  EXPECT_THAT(again, ::testing::HasSubstr("infolist: none"));
  for (const char* file : {"A-100.CATProduct", "A-100.CATDrawing", "A-200.CATProduct", "P-300.CATPart", "P-301.CATPart"})
    EXPECT_THAT(again, ::testing::HasSubstr(std::string("  ") + file + " pdm 2026-01-01T00:00:00.001 downloaded")) << file;
  const std::string record = ReadTextFile(m_folder.File("xmap/QKTDownloadedFiles.xml"));
  EXPECT_NE(record.find("A-200.CATProduct"), std::string::npos) << record;
}

// The drive unit checked out and renamed in the session, not yet sent; then a load of the gearbox
// fails (load-failed-unsent.qkts): on the exchange map's full disk, or on a PDM that does not
// answer the load's request within the time-out (a proxy holds the answer of its second request
// for the load's models; the script's disk statements left out). The failed load leaves the
// session knowing the drive unit's document as before: its check-in is refused because its change
// is unsent and the PDM keeps the lock, the logout names its document, and the update sends the
// change, which the PDM then holds.
struct FailedLoadCase {
  const char* name;
  bool timeOut;      // the PDM's answer comes too late, instead of the disk being full
  const char* told;  // what the failed load tells, after "[Message box] Error "
};
class CadhostDemoFailedLoadTest : public CadhostDemoUnwritableTest, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(CadhostDemoFailedLoadTest, AFailedLoadLeavesUnsentWorkKnownToTheSession) {
  TSTProgramRun run;
  if (GetParam().timeOut) {
    TSTAnswerDropProxy proxy(m_server.Port(), "getFilteredModelsForPartSet");
    ASSERT_GT(proxy.Port(), 0);
    proxy.PassFirst(1);
    proxy.HoldInsteadOfDropping();
    std::string statements = Statements("load-failed-unsent.qkts");
    for (const std::string& line : std::vector<std::string>{"tst-fill-disk\n", "answer 1160 ok\n"})
      statements.erase(statements.find(line), line.size());
    const std::string freeDisk = "tst-free-disk\n";
    statements.replace(statements.find(freeDisk), freeDisk.size(), "# the load is over\n");
    ASSERT_TRUE(WriteTextFile(m_folder.File("load-timeout-unsent.qkts"), statements));
    std::vector<std::string> environment = EnvironmentThrough(proxy.Port());
    for (const char* timeout : {"QKT_SOAP_CONNECT_TIMEOUT=2", "QKT_SOAP_SEND_TIMEOUT=2", "QKT_SOAP_RECV_TIMEOUT=2"})
      environment.push_back(timeout);
    run = TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File("load-timeout-unsent.qkts")}, "", environment,
                        m_folder.Path(), 240);
    EXPECT_TRUE(proxy.Dropped()) << run.output;
  } else {
    run = RunWithTestStatements("load-failed-unsent.qkts");
  }
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const size_t freed = run.output.find(GetParam().timeOut ? "> # the load is over" : "> tst-free-disk");
  ASSERT_NE(freed, std::string::npos) << run.output;
  const std::string failed = run.output.substr(0, freed), after = run.output.substr(freed);
  const std::string told = std::string(GetParam().told);
  EXPECT_THAT(WithAnyProcessInClientFiles(failed),
              ::testing::HasSubstr("[Message box] Error " +
                                   (GetParam().timeOut ? told : told + "\nWriting the file \"" + m_folder.File("xmap") +
                                                                    "/QktRequest-<process>.xml\" failed: No space left on device.")));
  EXPECT_THAT(after, ::testing::HasSubstr("\"A-200, Drive unit\" was not checked in: the changes of \"A-200.CATProduct\" "
                                          "are not yet saved into the PDM system."));
  const size_t question = after.find("[Message box] Log out\n");
  ASSERT_NE(question, std::string::npos) << after;
  const std::string logout = after.substr(question, after.find("[Answer]", question) - question);
  EXPECT_THAT(logout, ::testing::HasSubstr("Do you really want to log out?\n"));
  EXPECT_THAT(logout, ::testing::HasSubstr("\nA-200.CATProduct\n"));
  EXPECT_EQ(Occurrences(after, "The file \"A-200.CATProduct\" was uploaded."), 1u) << after;
  // The PDM holds the change, sent by the update, and the drive unit is still checked out.
  EXPECT_EQ(ItemInfo("A-200", "CatiaNomenclature"), "Drive unit, sealed");
  const std::vector<std::string> versions = Versions("D-200");
  ASSERT_FALSE(versions.empty());
  EXPECT_THAT(versions.back(), ::testing::HasSubstr("nomenclature=\"Drive unit, sealed\""));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(SavedBy(v, "D-200").back(), "demo");
    EXPECT_EQ(v.state.Item("D-200")->lockedBy, "demo");
    EXPECT_EQ(v.state.Item("A-200")->lockedBy, "demo");
  });
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, ::testing::ContainsRegex("<o><a name=\"id\">D-200</a>[^\n]*QktIsCheckedOutBy\">demo<"));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CadhostDemoFailedLoadTest,
    ::testing::Values(FailedLoadCase{"TheExchangeMapsDiskFull", false, "1160"},
                      FailedLoadCase{"ThePdmsAnswerPastTheTimeOut", true,
                                     "1951\nThe PDM service sent no answer to the request \"GetFilteredModelsForPartSet\" "
                                     "(the exchange with the PDM service did not finish within its time-out of 2 s"}),
    [](const ::testing::TestParamInfo<FailedLoadCase>& iInfo) { return std::string(iInfo.param.name); });

// The exchange map's disk full (tst-fill-disk: no file the shell writes or copies finds room) at a
// load, a check-out, an update, the update of a new drawing, a check-in and the options' OK: each
// is told the system's reason, not a fault of the PDM, in the dialog of its own run, and leaves no
// file it could not write whole (no empty request for the external client); nothing reaches the
// PDM. With room again each goes through, the updates once. The check-in whose answer cannot be
// written in the exchange map tells what the PDM did, and its retry that it is done.
TEST_F(CadhostDemoUnwritableTest, AFullDiskIsToldWithTheSystemsReasonAndEachActionWorksOnceThereIsRoom) {
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap/W-300.CATDrawing"), ReadTextFile(std::string(QKT_DEMO_DRAWING_SCRIPTS) + "/W-300.CATDrawing")));
  TSTProgramRun run = RunWithTestStatements("diskfull.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  run.output = WithAnyProcessInClientFiles(run.output);
  const std::string full =
      "Writing the file \"" + m_folder.File("xmap") + "/QktRequest-<process>.xml\" failed: No space left on device.";
  // The load, the check-out, the check-in.
  EXPECT_EQ(Occurrences(run.output, "[Message box] Error 1160\n" + full + "\n"), 3u) << run.output;
  EXPECT_EQ(Occurrences(run.output, "\\nErrors:\\n" + full + "\\nThe PDM update could not be completed."), 1u) << run.output;
  EXPECT_EQ(run.output.find("could not be found in the PDM system"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("QktRequest-<process>.xml "), std::string::npos) << run.output;  // never in the exchange map
  // The load left nothing; the update left the drive unit's file as it was loaded.
  EXPECT_THAT(run.output, ::testing::HasSubstr("> print exmap\nexmap\n  QKTUsedAttrVals.xml 160\n  QktSoapClientSession-<process>.txt 32\n"
                                               "  W-300.CATDrawing 195\nrecords\n> tst-free-disk"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("  A-200.CATProduct 507\n"));
  // With room: the check-out finds the drive unit free, the update sends it once.
  EXPECT_EQ(run.output.find("already checked out"), std::string::npos) << run.output;
  EXPECT_EQ(Occurrences(run.output, "The file \"A-200.CATProduct\" was uploaded."), 1u) << run.output;
  EXPECT_EQ(ItemInfo("A-200", "CatiaNomenclature"), "Drive unit v2");
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaInstanceNames"), "{P-301.1}{P-301.2}{P-301.3}");
  const std::vector<std::string> versions = Versions("D-200");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_THAT(versions[1], ::testing::HasSubstr("nomenclature=\"Drive unit v2\""));
  // The new drawing: its failed update says why, as its own result; the next one makes it once
  // and has nothing of the earlier failure to tell.
  const std::string drawing = run.output.substr(run.output.find("> # The update of a new drawing."));
  const size_t done = drawing.find("> tst-free-disk");
  ASSERT_NE(done, std::string::npos) << drawing;
  EXPECT_THAT(drawing.substr(0, done), ::testing::HasSubstr("W-300.CATDrawing |  |  |  |  | create | failed |"));
  EXPECT_THAT(drawing.substr(0, done),
              ::testing::HasSubstr("\"UpdateText\" cell 0,0 style 0x4080000 enabled shown \"\\nErrors:\\nWriting the file \"" +
                                   m_folder.File("xmap") + "/QKTInvokeResponse-<process>.xml\" failed: No space left on device."));
  EXPECT_EQ(Occurrences(drawing, "No space left on device"), 3u) << drawing;  // the drawing's, the check-in's, the options'
  EXPECT_EQ(Occurrences(drawing, "W-300.CATDrawing |  |  |  |  | create | done"), 1u) << drawing;
  EXPECT_EQ(ItemsWith(m_server, "Drawing", "native_file", "W-300.CATDrawing").size(), 1u);
  // The options hold for the session; the user reads that they were not saved, and why.
  EXPECT_THAT(drawing, ::testing::HasSubstr("  Warnings:\n  The options could not be saved for the next sessions: No space "
                                            "left on device. They hold until CATIA ends"));
  // The check-in: refused by the full disk before anything went out; carried out by the PDM
  // when its answer could not be written, which the user reads; the retry sends nothing.
  const std::string checkIn = drawing.substr(drawing.find("> # The check-in of the drive unit"));
  EXPECT_THAT(checkIn, ::testing::HasSubstr("[Message box] Error 1160\n" + full + "\n"));
  EXPECT_THAT(checkIn, ::testing::HasSubstr("  The PDM had checked in \"A-200, Drive unit\" before the answer of the "
                                            "check-in was lost: it is not checked out any more, and the check-in is done."));
  EXPECT_THAT(checkIn, ::testing::HasSubstr("\"A-200, Drive unit\" was not checked in: it is not checked out (it was "
                                            "checked in already)."));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    for (const char* key : {"A-200", "D-200"}) EXPECT_EQ(v.state.Item(key)->lockedBy, "") << key;
    EXPECT_TRUE(v.transactions.empty());
  });
}

// The exchange map's folder moved away by another program while the host runs, with the drive
// unit's renaming not yet sent (exmap-gone.qkts): the load, the update and the refresh each tell
// which file or folder they could not reach and why, none fails with an internal error or tells
// of success, and nothing reaches the PDM. Once the folder is back, the load goes on and the
// update sends the renaming once; the check-in gives the lock back.
TEST_F(CadhostDemoUpdateTest, ActionsWhileTheExchangeMapIsMovedAwaySayWhyAndTheWorkGoesOnOnceItIsBack) {
  const std::string xmap = m_folder.File("xmap"), away = m_folder.File("xmap.away");
  DemoShell shell({}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  shell.Type(Statements("exmap-gone.qkts") + "# the folder goes\n");
  ASSERT_TRUE(shell.ReadUntil("> # the folder goes\n")) << shell.Output();
  std::filesystem::rename(xmap, away);
  const size_t goneFrom = shell.Output().size();
  shell.Type(Statements("exmap-gone-away.qkts") + "# the folder comes back\n");
  ASSERT_TRUE(shell.ReadUntil("> # the folder comes back\n", goneFrom)) << shell.Output();
  const std::string gone = WithAnyProcessInClientFiles(shell.Output().substr(goneFrom));
  std::filesystem::rename(away, xmap);
  const size_t backFrom = shell.Output().size();
  shell.Type(Statements("exmap-gone-back.qkts"));
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string back = shell.Output().substr(backFrom);

  // The load names the folder and the system's reason; the update and the refresh the file they
  // could not write there.
  const std::string load = gone.substr(0, gone.find("> switch-window A-100.CATProduct"));
  EXPECT_THAT(load, ::testing::HasSubstr("[Message box] Error 1160\nReading the folder \"" + xmap +
                                         "\" failed: No such file or directory.\n"));
  const std::string request = "Writing the file \"" + xmap + "/QktRequest-<process>.xml\" failed: No such file or directory.";
  EXPECT_THAT(gone, ::testing::HasSubstr("\\nErrors:\\n" + request));
  EXPECT_THAT(gone.substr(gone.find("> command QKTGenWksRefreshCmdHdr")),
              ::testing::HasSubstr("[Message box] Error 1160\n" + request + "\n"));
  EXPECT_THAT(gone, ::testing::Not(::testing::HasSubstr("internal error")));
  EXPECT_THAT(gone, ::testing::Not(::testing::HasSubstr("successful")));
  EXPECT_THAT(gone, ::testing::Not(::testing::HasSubstr("was uploaded")));
  // Back: the load asks nothing and keeps the changed drive unit, the update sends the renaming.
  EXPECT_THAT(back, ::testing::HasSubstr("> command QKTPdmWksCtxLoadStructureCmdHdr\n> print infolist\ninfolist: shown\n"
                                         "  Files open in CATIA (not replaced):\n  A-200.CATProduct\n"));
  EXPECT_EQ(Occurrences(back, "[Message box]"), 1u) << back;  // the check-in's question
  EXPECT_THAT(back, ::testing::HasSubstr("shown \"The file \"A-200.CATProduct\" was uploaded.\\n \"\n"));
  EXPECT_THAT(back, ::testing::HasSubstr("[Message box] Check in\nDo you really want to check in:\nA-200, Drive unit\n"
                                         "[Answer] Yes\n> print infolist\ninfolist: none\n"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    std::map<std::string, std::string> info(v.state.Item("A-200")->info.begin(), v.state.Item("A-200")->info.end());
    EXPECT_EQ(info["CatiaNomenclature"], "Drive unit, sealed");
    EXPECT_EQ(SavedBy(v, "D-200"), std::vector<std::string>({"demo"}));  // the update replaced the version once
    for (const char* key : {"A-200", "D-200"}) EXPECT_EQ(v.state.Item(key)->lockedBy, "") << key;
    EXPECT_TRUE(v.transactions.empty());
  });
  EXPECT_THAT(ReadTextFile(xmap + "/A-200.CATProduct"), ::testing::HasSubstr("nomenclature=\"Drive unit, sealed\""));
}

// Two users, each with an exchange map of their own, on the demo's PDM: "other" loads the gearbox
// into theirs and keeps the session open while "demo" moves the drive unit up to z = 150 and
// checks a new file of the gearbox in (stale-first.qkts); then "other" goes on.
class CadhostDemoTwoUsersTest : public CadhostDemoUpdateTest {
 protected:
  CadhostDemoTwoUsersTest() { m_users = {"demo", "other"}; }


  // The second user's shell (strict unless told otherwise: a story whose update ends in failure
  // goes on after it) in the exchange map "xmap2", after the first user's story. As another
  // user, "other", unless told otherwise: the first user on a second workstation is "demo".
  std::unique_ptr<DemoShell> OtherAfterFirstUsersCheckIn(bool ibStrict = true, const std::string& iUser = "other") {
    std::unique_ptr<DemoShell> other = OtherWithGearboxLoaded(ibStrict, iUser);
    const TSTProgramRun first = RunScript("stale-first.qkts");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    return other;
  }
  // The second user's shell, as above, with the gearbox loaded in "xmap2" from the PDM as it is.
  std::unique_ptr<DemoShell> OtherWithGearboxLoaded(bool ibStrict = true, const std::string& iUser = "other") {
    std::filesystem::create_directories(m_folder.File("xmap2"));
    std::vector<std::string> environment = Environment(kDemoPassword);
    for (std::string& entry : environment)
      if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File("xmap2");
    auto other = std::make_unique<DemoShell>(ibStrict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{},
                                             environment, m_folder.Path());
    EXPECT_TRUE(other->Started());
    other->Type(std::regex_replace(Statements("stale-other-load.qkts"), std::regex("QKTLoginUser other"),
                                   "QKTLoginUser " + iUser));
    EXPECT_TRUE(other->ReadUntil("  A-100.CATProduct pdm ")) << other->Output();
    return other;
  }

  // The position of the instance in the newest file the PDM holds of the item.
  std::string NewestFilePosition(const std::string& iKey, const std::string& iInstance) const {
    std::string position = "(none)";
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      const pdmserver::PdmItem* item = v.state.Item(iKey);
      if (!item || item->versions.empty()) return;
      std::smatch found;
      const std::string text = ReadTextFile(item->versions.back().path);
      if (std::regex_search(text, found, std::regex("name=\"" + iInstance + "\"[^>]*position=\"([^\"]*)\"")))
        position = found[1];
    });
    return position;
  }
  // The newer file of the drive unit that the first user checked in: its date and its content.
  struct DriveUnitCheckIn {
    std::string date, file;
  };
  // The first user's check-in of the drive unit with its first bolt moved (stale-drive-first.qkts).
  DriveUnitCheckIn FirstUsersDriveUnitCheckIn() {
    const TSTProgramRun first = RunScript("stale-drive-first.qkts");
    EXPECT_EQ(first.exitCode, 0) << first.output;
    std::string newest;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) { newest = v.state.Item("D-200")->versions.back().lastUpdate; });
    const std::string newerFile = PartHeld(m_server, "A-200").file;
    EXPECT_THAT(newerFile, ::testing::HasSubstr("-25 5.5 10"));
    return {newest, newerFile};
  }
  // What a load told that brought the drive unit's newer file of that check-in into "xmap2": not
  // listed as not replaced, the file there, its date in the record, the first user's bolt shown
  // and the drive unit unchanged in the session.
  void ExpectDriveUnitsNewerFileLoaded(const std::string& iTold, const DriveUnitCheckIn& iCheckIn) {
    EXPECT_THAT(iTold, ::testing::Not(::testing::HasSubstr("not replaced")));
    EXPECT_EQ(ReadTextFile(m_folder.File("xmap2") + "/A-200.CATProduct"), iCheckIn.file);
    EXPECT_THAT(ReadTextFile(m_folder.File("xmap2") + "/QKTDownloadedFiles.xml"),
                ::testing::HasSubstr("<file name=\"A-200.CATProduct\" lastModificationDate=\"" + iCheckIn.date + "\""));
    EXPECT_THAT(iTold, ::testing::HasSubstr("P-301.1 [P-301] (P-301.CATPart)\n      nomenclature \"Bolt M8\"\n      "
                                            "revision \"A\"\n      position 1 0 0 0 0 -1 0 1 0 -25 5.5 10\n"));
    EXPECT_THAT(iTold, ::testing::Not(::testing::HasSubstr("(A-200.CATProduct) dirty")));
  }
  // Who saved the newest file the PDM holds of the item.
  std::string NewestFileSavedBy(const std::string& iKey) const {
    std::string user = "(none)";
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      const pdmserver::PdmItem* item = v.state.Item(iKey);
      if (item && !item->versions.empty()) user = item->versions.back().savedBy;
    });
    return user;
  }
};

TEST_F(CadhostDemoTwoUsersTest, AnUpdateDoesNotSendACopyOlderThanThePdmsFileOverIt) {
  std::unique_ptr<DemoShell> other = OtherAfterFirstUsersCheckIn();
  ASSERT_TRUE(other->Started());
  other->Type(Statements("stale-other-update.qkts"));
  other->EndInput();
  EXPECT_EQ(other->Finish(), 0) << other->Output();
  const std::string& told = other->Output();
  // The check-out names the gearbox's newer file and who saved it; the update leaves the gearbox
  // out and says why, and no upload of it is reported.
  EXPECT_THAT(told, ::testing::HasSubstr("The PDM system holds a newer file of \"A-100.CATProduct\", saved by demo, "
                                         "than the one your copy was loaded from."));
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-100.CATProduct\" was not sent to the PDM system: the PDM holds a newer "
                                         "file of it, saved by demo after your copy was loaded"));
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("The file \"A-100.CATProduct\" was uploaded.")));
  EXPECT_THAT(told, ::testing::HasSubstr("\"The action failed.\""));
  // The PDM's newest file of the gearbox is the first user's, and its bill of material agrees
  // with it: the drive unit at z = 150, the housing where it was.
  EXPECT_EQ(NewestFilePosition("D-100", "A-200.1"), "1 0 0 0 1 0 0 0 1 0 0 150");
  EXPECT_EQ(NewestFilePosition("D-100", "P-300.1"), "1 0 0 0 1 0 0 0 1 0 0 0");
  EXPECT_EQ(NewestFileSavedBy("D-100"), "demo");
  EXPECT_EQ(RelationInfo(m_server, "R-1", "CatiaMatrix43"), "150");
  EXPECT_EQ(RelationInfo(m_server, "R-2", "CatiaMatrix41"), "0");
  EXPECT_THAT(ReadTextFile(m_folder.File("state") + "/state.xml"), ::testing::HasSubstr("\" by=\"demo\">"));
  // The second user's record still holds the date of the file their copy came from.
  EXPECT_THAT(ReadTextFile(m_folder.File("xmap2") + "/QKTDownloadedFiles.xml"),
              ::testing::HasSubstr("<file name=\"A-100.CATProduct\" lastModificationDate=\"2026-01-01T00:00:00.001\""));
}

TEST_F(CadhostDemoTwoUsersTest, ALoadOffersTheNewerFileAndTheUpdateAfterItSendsBothUsersChanges) {
  std::unique_ptr<DemoShell> other = OtherAfterFirstUsersCheckIn();
  ASSERT_TRUE(other->Started());
  other->Type(Statements("stale-other-update.qkts") + Statements("stale-other-reload.qkts"));
  other->EndInput();
  EXPECT_EQ(other->Finish(), 0) << other->Output();
  const std::string& told = other->Output();
  // Each load asks once about the newer file: No keeps the changed gearbox (the next update
  // refuses it again), Yes loads the newer file.
  const std::string question = "[Message box] Newer file in the PDM system\nThe PDM system holds a newer file of "
                               "\"A-100.CATProduct\", saved by demo, than the one the open document was loaded from;";
  const size_t first = told.find(question);
  ASSERT_NE(first, std::string::npos) << told;
  const size_t second = told.find(question, first + 1);
  ASSERT_NE(second, std::string::npos) << told;
  EXPECT_EQ(told.find(question, second + 1), std::string::npos) << told;
  EXPECT_THAT(told.substr(first, second - first), ::testing::HasSubstr("[Answer] No\n"));
  // The No is the user's one answer for the open gearbox: the load does not ask once more, in
  // other words, whether the open document goes, and keeps it as it is.
  EXPECT_THAT(told.substr(first, second - first), ::testing::Not(::testing::HasSubstr("[Message box] Document already open")));
  EXPECT_THAT(told.substr(second, 400), ::testing::HasSubstr("[Answer] Yes\n"));
  // Refused by the update before the loads and by the one after the No, by none after the Yes.
  const std::string refused = "\"A-100.CATProduct\" was not sent to the PDM system";
  const size_t refusedAfterNo = told.find(refused, first);
  EXPECT_LT(told.find(refused), first) << told;
  EXPECT_LT(refusedAfterNo, second) << told;
  EXPECT_EQ(told.find(refused, second), std::string::npos) << told;
  // After the newer file was loaded, both updates sent the gearbox: the drive unit where the
  // first user put it, the housing where the second user last put it, in the file and in the
  // bill of material.
  EXPECT_EQ(NewestFilePosition("D-100", "A-200.1"), "1 0 0 0 1 0 0 0 1 0 0 150");
  EXPECT_EQ(NewestFilePosition("D-100", "P-300.1"), "1 0 0 0 1 0 0 0 1 40 0 0");
  EXPECT_EQ(NewestFileSavedBy("D-100"), "other");
  EXPECT_EQ(RelationInfo(m_server, "R-1", "CatiaMatrix43"), "150");
  EXPECT_EQ(RelationInfo(m_server, "R-2", "CatiaMatrix41"), "40");
  // The second user's record holds the date of the file they sent last.
  std::string newest;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) { newest = v.state.Item("D-100")->versions.back().lastUpdate; });
  EXPECT_THAT(ReadTextFile(m_folder.File("xmap2") + "/QKTDownloadedFiles.xml"),
              ::testing::HasSubstr("<file name=\"A-100.CATProduct\" lastModificationDate=\"" + newest + "\""));
}

TEST_F(CadhostDemoTwoUsersTest, AStructureChangeOfACopyOlderThanThePdmsFileIsNotSentEither) {
  std::unique_ptr<DemoShell> other = OtherAfterFirstUsersCheckIn(false);
  ASSERT_TRUE(other->Started());
  other->Type(Statements("stale-other-add.qkts"));
  other->EndInput();
  EXPECT_EQ(other->Finish(), 0) << other->Output();
  EXPECT_THAT(other->Output(), ::testing::HasSubstr("The structure of \"A-100.CATProduct\" changed, but the PDM system "
                                                    "holds a newer file of it, saved by demo after your copy was loaded"));
  // The gearbox keeps its two parts and its file object in the PDM, and the first user's file.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.RelationsFrom("A-100").size(), 3u);
    EXPECT_TRUE(v.transactions.empty());
  });
  EXPECT_EQ(NewestFileSavedBy("D-100"), "demo");
  EXPECT_EQ(NewestFilePosition("D-100", "A-200.1"), "1 0 0 0 1 0 0 0 1 0 0 150");
}

// The second user adds an instance of the drive unit to the gearbox while the PDM holds a newer
// file of the drive unit than the copy in their exchange map (the first user's check-in): the
// gearbox is sent, and the user is told which part's copy is older than the PDM's file. Nothing
// is lost: the PDM keeps the first user's file of the drive unit, the exchange map its copy.
TEST_F(CadhostDemoTwoUsersTest, AnInstanceAddedOfAPartWhoseCopyIsOlderThanThePdmsFileIsToldNamingThePart) {
  std::unique_ptr<DemoShell> other = OtherWithGearboxLoaded(false);
  ASSERT_TRUE(other->Started());
  const std::string copy = ReadTextFile(m_folder.File("xmap2") + "/A-200.CATProduct");
  const DriveUnitCheckIn checkIn = FirstUsersDriveUnitCheckIn();
  other->Type(Statements("stale-other-add-driveunit.qkts"));
  other->EndInput();
  EXPECT_EQ(other->Finish(), 0) << other->Output();
  const std::string& told = other->Output();
  EXPECT_THAT(told, ::testing::HasSubstr("The PDM system holds a newer file of \"A-200.CATProduct\", saved by demo, than "
                                         "the copy that \"A-100.CATProduct\" uses in your exchange map."));
  EXPECT_EQ(Occurrences(told, "The PDM system holds a newer file of \"A-200.CATProduct\""), 1u) << told;
  EXPECT_THAT(told, ::testing::HasSubstr("The file \"A-100.CATProduct\" was uploaded."));
  EXPECT_THAT(told, ::testing::HasSubstr("\"The action was successful, with warnings.\""));
  EXPECT_EQ(NewestFileSavedBy("D-100"), "other");
  EXPECT_EQ(NewestFileSavedBy("D-200"), "demo");
  EXPECT_EQ(PartHeld(m_server, "A-200").file, checkIn.file);
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap2") + "/A-200.CATProduct"), copy);
}

// The first user on a second workstation, with an exchange map of its own: the copy loaded there
// before the first workstation's update is older than the PDM's file as another user's copy would
// be, and the messages say who saved the newer file.
TEST_F(CadhostDemoTwoUsersTest, TheSameUsersCopyFromAnotherWorkstationDoesNotOverwriteTheirNewerFile) {
  std::unique_ptr<DemoShell> workstation = OtherAfterFirstUsersCheckIn(false, "demo");
  ASSERT_TRUE(workstation->Started());
  workstation->Type(Statements("stale-self.qkts"));
  workstation->EndInput();
  EXPECT_EQ(workstation->Finish(), 0) << workstation->Output();
  const std::string& told = workstation->Output();
  const std::string savedBy = "saved by you (demo) on another workstation or in another session";
  // The check-out, the update of the moved housing and that of the new bolt name the newer file.
  EXPECT_THAT(told, ::testing::HasSubstr("The PDM system holds a newer file of \"A-100.CATProduct\", " + savedBy +
                                         ", than the one your copy was loaded from."));
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-100.CATProduct\" was not sent to the PDM system: the PDM holds a newer "
                                         "file of it, " + savedBy + " after your copy was loaded"));
  EXPECT_THAT(told, ::testing::HasSubstr("The structure of \"A-100.CATProduct\" changed, but the PDM system holds a "
                                         "newer file of it, " + savedBy + " after your copy was loaded"));
  // Each load asks about the newer file; the gearbox is sent only after the second, answered Yes.
  const std::string question = "[Message box] Newer file in the PDM system\nThe PDM system holds a newer file of "
                               "\"A-100.CATProduct\", " + savedBy + ", than the one the open document was loaded from;";
  const size_t first = told.find(question);
  ASSERT_NE(first, std::string::npos) << told;
  const size_t again = told.find(question, first + 1);
  ASSERT_NE(again, std::string::npos) << told;
  EXPECT_THAT(told.substr(first, 600), ::testing::HasSubstr("[Answer] No\n"));
  EXPECT_THAT(told.substr(again, 600), ::testing::HasSubstr("[Answer] Yes\n"));
  const std::string uploaded = "The file \"A-100.CATProduct\" was uploaded.";
  EXPECT_EQ(told.substr(0, again).find(uploaded), std::string::npos) << told;
  EXPECT_NE(told.find(uploaded, again), std::string::npos) << told;
  // The PDM's newest file of the gearbox and its bill of material agree: the drive unit where the
  // first workstation put it, the housing where the second last put it, and no third part.
  EXPECT_EQ(NewestFilePosition("D-100", "A-200.1"), "1 0 0 0 1 0 0 0 1 0 0 150");
  EXPECT_EQ(NewestFilePosition("D-100", "P-300.1"), "1 0 0 0 1 0 0 0 1 40 0 0");
  EXPECT_EQ(RelationInfo(m_server, "R-1", "CatiaMatrix43"), "150");
  EXPECT_EQ(RelationInfo(m_server, "R-2", "CatiaMatrix41"), "40");
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.RelationsFrom("A-100").size(), 3u);
    EXPECT_TRUE(v.transactions.empty());
  });
}

// What another session changed in the PDM while "other" had the gearbox loaded: the housing
// revised, the bolts deleted from the drive unit, the newest file of the gearbox deleted. Each
// action reads what the PDM holds now of what it is about to send and tells the user what it
// found instead of sending into an old revision or naming a deleted part.
class CadhostDemoReadBeforeWriteTest : public CadhostDemoTwoUsersTest {
 protected:
  // The second user's statements typed into the shell, which then ends; its transcript. The
  // scripts name the windows of "other": those of the user given instead.
  static std::string TypeAndFinish(DemoShell& ioShell, const std::string& iScript, const std::string& iUser = "other") {
    ioShell.Type(std::regex_replace(Statements(iScript), std::regex("\\(logged in as other\\)"),
                                    "(logged in as " + iUser + ")"));
    ioShell.EndInput();
    EXPECT_EQ(ioShell.Finish(), 0) << ioShell.Output();
    return ioShell.Output();
  }
  // The housing's revisions as the PDM holds them: revision A with its one file of the dataset,
  // its name and no lock, revision B as the revise left it.
  void ExpectHousingRevisionAUnchanged() const {
    m_server.ReadState([](const pdmserver::PdmStateView& v) {
      ASSERT_NE(v.state.Item("P-300-B"), nullptr);
      EXPECT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{""});
      EXPECT_EQ(SavedBy(v, "D-300-B").size(), 1u);
      std::map<std::string, std::string> info(v.state.Item("P-300")->info.begin(), v.state.Item("P-300")->info.end());
      EXPECT_EQ(info["CatiaNomenclature"], "Housing");
      EXPECT_EQ(v.state.Item("P-300")->lockedBy, "");
      EXPECT_EQ(v.state.Item("D-300")->lockedBy, "");
      EXPECT_TRUE(v.transactions.empty());
    });
  }
};

// Another user revised the housing: the check-out of revision A tells that the PDM holds revision
// B and checks nothing out; the update of the renamed housing sends nothing into revision A. So
// also after a new login that loads the gearbox, which still uses revision A.
TEST_F(CadhostDemoReadBeforeWriteTest, ACheckOutOfAnOldRevisionNamesTheNewOneAndNothingGoesIntoTheOld) {
  for (const bool bNewLogin : {false, true}) {
    SCOPED_TRACE(bNewLogin ? "loaded after the revise" : "loaded before the revise");
    if (bNewLogin) std::filesystem::remove_all(m_folder.File("xmap2"));
    std::unique_ptr<DemoShell> other = OtherWithGearboxLoaded(false);
    ASSERT_TRUE(other->Started());
    if (!bNewLogin) {
      const TSTProgramRun revise = RunScript("current-revise.qkts");
      ASSERT_EQ(revise.exitCode, 0) << revise.output;
    }
    const std::string told = TypeAndFinish(*other, "current-revised-checkout.qkts");
    EXPECT_THAT(told, ::testing::HasSubstr("\"P-300, Housing, A\" was not checked out: the PDM system holds revision B "
                                           "of it, newer than revision A that your session loaded"));
    // Nothing was checked out, and nothing of the renamed housing reached the PDM.
    ExpectHousingRevisionAUnchanged();
  }
}

// Another user revised the housing while "other" had the gearbox loaded. The load of revision B
// asks whether to take it instead of revision A; on Yes, with the gearbox window open, A stays and
// the user is told to close the documents that use it. Once the user has closed the windows of
// the gearbox and its drawing, the same load in the same session brings revision B, and sends
// nothing to the PDM.
TEST_F(CadhostDemoReadBeforeWriteTest, RevisionBIsLoadedInTheSameSessionOnceTheWindowUsingAIsClosed) {
  std::unique_ptr<DemoShell> other = OtherWithGearboxLoaded(true);
  ASSERT_TRUE(other->Started());
  const TSTProgramRun revise = RunScript("current-revise.qkts");
  ASSERT_EQ(revise.exitCode, 0) << revise.output;
  const std::string told = TypeAndFinish(*other, "current-revised-load.qkts");
  const std::string asked = "Another version of this file is already loaded in CATIA:\nP-300, Housing, A\nLoad\n"
                            "P-300, Housing, B (The object is checked out by demo.)\ninstead?\n[Answer] Yes";
  const size_t first = told.find(asked);
  ASSERT_NE(first, std::string::npos) << told;
  EXPECT_NE(told.find(asked, first + 1), std::string::npos) << told;  // asked again after the close
  // Told once, while the gearbox used revision A.
  const std::string stays = "[Message box] Information 1552\nThe version loaded in CATIA stays:";
  const size_t once = told.find(stays);
  ASSERT_NE(once, std::string::npos) << told;
  EXPECT_EQ(told.find(stays, once + 1), std::string::npos) << told;
  EXPECT_LT(once, told.find("> close-window \"A-100.CATDrawing (A-100, Gearbox)\"")) << told;
  // Revision B is the housing's document now, its file recorded as B's.
  EXPECT_THAT(told, ::testing::HasSubstr("> print infolist\ninfolist: none\n"));
  EXPECT_THAT(told, ::testing::ContainsRegex("P-300 \\(P-300\\.CATPart\\)( dirty)?\n  nomenclature \"Housing\"\n  revision \"B\"\n"));
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(ReadTextFile(m_folder.File("xmap2") + "/P-300.CATPart"),
              ReadTextFile(v.state.Item("D-300-B")->versions.back().path));
  });
  // Nothing went to the PDM: revision A as it was, B as the revise left it.
  ExpectHousingRevisionAUnchanged();
}

// As above, with the housing renamed in the gearbox before the revise: the user gives up that
// change on the load of revision B. Each load that leaves revision A in the session names the open
// windows that keep it (the gearbox's and its drawing's; once the gearbox's window is closed, the
// drawing's, which uses the gearbox), by the titles the user closes them by; once the last
// is closed, the load brings revision B, and nothing went to the PDM.
TEST_F(CadhostDemoReadBeforeWriteTest, EachLoadThatLeavesRevisionANamesTheWindowsThatKeepIt) {
  std::unique_ptr<DemoShell> other = OtherWithGearboxLoaded(true);
  ASSERT_TRUE(other->Started());
  other->Type("switch-window A-100.CATProduct\nproduct set-property P-300.1 nomenclature \"Housing, local\"\n"
              "# the housing is renamed\n");
  ASSERT_TRUE(other->ReadUntil("# the housing is renamed\n")) << other->Output();
  const TSTProgramRun revise = RunScript("current-revise.qkts");
  ASSERT_EQ(revise.exitCode, 0) << revise.output;
  const std::string told = TypeAndFinish(*other, "current-revised-load-changed.qkts");
  const std::string stays = "was not loaded. It stays while ";
  // The windows by their titles, as the user closes them (the drawing's window is titled after
  // the gearbox it draws).
  const size_t first = told.find(stays + "\"A-100.CATProduct\", \"A-100.CATDrawing (A-100, Gearbox)\" is open");
  ASSERT_NE(first, std::string::npos) << told;
  const size_t second = told.find(stays + "\"A-100.CATDrawing (A-100, Gearbox)\" is open: save or close that");
  ASSERT_NE(second, std::string::npos) << told;
  EXPECT_LT(first, told.find("> close-window A-100.CATProduct"));
  EXPECT_LT(told.find("> close-window A-100.CATProduct"), second) << told;
  EXPECT_EQ(told.find(stays, second + 1), std::string::npos) << told;
  EXPECT_THAT(told, ::testing::HasSubstr("> print infolist\ninfolist: none\n"));
  EXPECT_THAT(told, ::testing::ContainsRegex("P-300 \\(P-300\\.CATPart\\)( dirty)?\n  nomenclature \"Housing\"\n  revision \"B\"\n"));
  ExpectHousingRevisionAUnchanged();
}

// The same user checked the housing out on one workstation and revised it on another: the update
// on the first reads the current revision before it sends and tells that revision B exists; the
// file and the name of revision A stay as they were.
TEST_F(CadhostDemoReadBeforeWriteTest, AnUpdateOfAnOldRevisionSendsNothingIntoIt) {
  std::unique_ptr<DemoShell> workstation = OtherWithGearboxLoaded(false, "demo");
  ASSERT_TRUE(workstation->Started());
  workstation->Type(Statements("current-checkout-housing.qkts") + "print infolist\n");
  ASSERT_TRUE(workstation->ReadUntil("> print infolist")) << workstation->Output();
  ASSERT_TRUE(workstation->ReadUntil("infolist: ")) << workstation->Output();
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(v.state.Item("P-300")->lockedBy, "demo"); });
  const TSTProgramRun revise = RunScript("current-revise.qkts");
  ASSERT_EQ(revise.exitCode, 0) << revise.output;
  const std::string told = TypeAndFinish(*workstation, "current-revised-update.qkts");
  EXPECT_THAT(told, ::testing::HasSubstr("\"P-300.CATPart\" was not sent to the PDM system: the PDM holds revision B of "
                                         "it, newer than revision A that your copy belongs to"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(SavedBy(v, "D-300"), std::vector<std::string>{""});
    std::map<std::string, std::string> info(v.state.Item("P-300")->info.begin(), v.state.Item("P-300")->info.end());
    EXPECT_EQ(info["CatiaNomenclature"], "Housing");
  });
}

// The second user is another user, or the first user on a second workstation.
class CadhostDemoReadBeforeWriteUserTest : public CadhostDemoReadBeforeWriteTest,
                                           public ::testing::WithParamInterface<std::string> {};

INSTANTIATE_TEST_SUITE_P(Users, CadhostDemoReadBeforeWriteUserTest, ::testing::Values("other", "demo"));

// Another session deleted the bolts of the drive unit, their line and the part: the update of the
// renamed drive unit does not send its model, which still names them, and says which part the
// PDM deleted; the PDM keeps the drive unit's model as it was.
TEST_P(CadhostDemoReadBeforeWriteUserTest, AModelNamingAPartThePdmDeletedIsNotSent) {
  std::unique_ptr<DemoShell> other = OtherWithGearboxLoaded(false, GetParam());
  ASSERT_TRUE(other->Started());
  const TSTProgramRun deleted = RunScript("current-delete-bolts.qkts");
  ASSERT_EQ(deleted.exitCode, 0) << deleted.output;
  const std::string told = TypeAndFinish(*other, "current-deleted-update.qkts", GetParam());
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-200.CATProduct\" was not sent to the PDM system: it holds \"P-301.CATPart\" "
                                         "(P-301.1, P-301.2), which was deleted in the PDM system"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.Item("P-301"), nullptr);
    EXPECT_EQ(SavedBy(v, "D-200"), std::vector<std::string>{""});
    EXPECT_TRUE(v.transactions.empty());
  });
}

// Another session deleted the bolts of the drive unit: their instances are hidden, and the user
// reads, once for each, that the PDM deleted their part: at the load after a refresh, and at the
// load of a new login.
TEST_P(CadhostDemoReadBeforeWriteUserTest, AnInstanceOfAPartThePdmDeletedIsHiddenWithThatReason) {
  std::unique_ptr<DemoShell> other = OtherWithGearboxLoaded(false, GetParam());
  ASSERT_TRUE(other->Started());
  const TSTProgramRun deleted = RunScript("current-delete-bolts.qkts");
  ASSERT_EQ(deleted.exitCode, 0) << deleted.output;
  std::vector<std::string> transcripts{TypeAndFinish(*other, "current-deleted-reload.qkts", GetParam())};
  std::filesystem::remove_all(m_folder.File("xmap2"));
  std::unique_ptr<DemoShell> relogin = OtherWithGearboxLoaded(false, GetParam());
  ASSERT_TRUE(relogin->Started());
  relogin->Type("print infolist\n");
  relogin->EndInput();
  EXPECT_EQ(relogin->Finish(), 0) << relogin->Output();
  transcripts.push_back(relogin->Output());
  for (const std::string& told : transcripts) {
    EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("was not expanded")));
    for (const std::string instance : {"P-301.1", "P-301.2"}) {
      const std::string hidden = "\"" + instance + "\" of \"A-200\" is hidden and left out of the update: its part was "
                                 "deleted in the PDM system.";
      const size_t at = told.find(hidden);
      EXPECT_NE(at, std::string::npos) << told;
      EXPECT_EQ(told.find(hidden, at + 1), std::string::npos) << told;
    }
  }
}

// Another session deleted the newest file version of the gearbox, the one the second user's copy
// was loaded from: the check-out and the update say so, not that a newer file was saved, and the
// update sends nothing over the file the PDM holds again.
TEST_P(CadhostDemoReadBeforeWriteUserTest, ACopyOfADeletedFileVersionIsToldSoAndNotSent) {
  const TSTProgramRun first = RunScript("stale-first.qkts");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  std::unique_ptr<DemoShell> other = OtherWithGearboxLoaded(false, GetParam());
  ASSERT_TRUE(other->Started());
  const TSTProgramRun deleted = RunScript("current-delete-newest.qkts");
  ASSERT_EQ(deleted.exitCode, 0) << deleted.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) { ASSERT_EQ(SavedBy(v, "D-100"), std::vector<std::string>{""}); });
  const std::string told = TypeAndFinish(*other, "stale-other-update.qkts", GetParam());
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("newer file")));
  const std::string checkedOut = "The file version of \"A-100.CATProduct\" that your copy was loaded from was deleted "
                                 "in the PDM system";
  const size_t at = told.find(checkedOut);
  EXPECT_NE(at, std::string::npos) << told;
  EXPECT_EQ(told.find(checkedOut, at + 1), std::string::npos) << told;
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-100.CATProduct\" was not sent to the PDM system: the file version your "
                                         "copy was loaded from was deleted in the PDM"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(SavedBy(v, "D-100"), std::vector<std::string>{""});
    EXPECT_TRUE(v.transactions.empty());
  });
}

// The drive unit below the gearbox the second user keeps open: the first user moves its first bolt
// and checks a newer file of it in (stale-drive-first.qkts); the second user, whose copy is older,
// moves its second bolt and, loading the gearbox's structure again, gives that change up for the
// newer file (stale-drive-other.qkts). The newer file is what the exchange map then holds and what
// the session shows, the record holds its date, and the user is not told it was not replaced.
TEST_F(CadhostDemoTwoUsersTest, AYesForTheNewerFileOfAnOpenSubProductBringsThatFile) {
  std::filesystem::create_directories(m_folder.File("xmap2"));
  std::vector<std::string> environment = Environment(kDemoPassword);
  for (std::string& entry : environment)
    if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File("xmap2");
  DemoShell other({}, environment, m_folder.Path());
  ASSERT_TRUE(other.Started());
  other.Type(Statements("stale-other-load.qkts") + "# the gearbox is loaded\n");
  ASSERT_TRUE(other.ReadUntil("# the gearbox is loaded\n")) << other.Output();
  const DriveUnitCheckIn checkIn = FirstUsersDriveUnitCheckIn();
  ASSERT_FALSE(HasFailure());
  const size_t before = other.Output().size();
  other.Type(Statements("stale-drive-other.qkts"));
  other.EndInput();
  EXPECT_EQ(other.Finish(), 0) << other.Output();
  const std::string told = other.Output().substr(before);
  EXPECT_THAT(told, ::testing::HasSubstr("[Message box] Newer file in the PDM system\nThe PDM system holds a newer file "
                                         "of \"A-200.CATProduct\", saved by demo,"));
  // The session shows the newer file: the first user's bolt, not the given-up move of the second.
  ExpectDriveUnitsNewerFileLoaded(told, checkIn);
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("35 0 10")));
}

// The drive unit below the gearbox a second session keeps open, its copy there unchanged: the first
// user moves its first bolt and checks a newer file of it in (stale-drive-first.qkts). The second
// session, of another user or of the first user on a second workstation, loads the gearbox's
// structure again (stale-drive-unchanged-load.qkts): the unchanged copy is replaced by the newer
// file without a question, as that of a document no product uses would be, and the record holds
// the newer file's date. The check-out and update of the drive unit that follow
// (stale-drive-unchanged-update.qkts) send the second bolt's move over the first user's.
// As the parameter: the second session's user.
class CadhostDemoUnchangedSubProductTest : public CadhostDemoTwoUsersTest,
                                          public ::testing::WithParamInterface<const char*> {};

TEST_P(CadhostDemoUnchangedSubProductTest, AStructureLoadBringsTheNewerFileAndTheUpdateAfterItGoesThrough) {
  const std::string user = GetParam();
  std::unique_ptr<DemoShell> second = OtherWithGearboxLoaded(false, user);
  ASSERT_TRUE(second->Started());
  const DriveUnitCheckIn checkIn = FirstUsersDriveUnitCheckIn();
  ASSERT_FALSE(HasFailure());
  const auto asUser = [&](const std::string& iScript) {
    return std::regex_replace(Statements(iScript), std::regex("\\(logged in as other\\)"), "(logged in as " + user + ")");
  };
  size_t before = second->Output().size();
  second->Type(asUser("stale-drive-unchanged-load.qkts") + "# the structure is loaded again\n");
  ASSERT_TRUE(second->ReadUntil("# the structure is loaded again\n")) << second->Output();
  const std::string loaded = second->Output().substr(before);
  // No question, nothing left behind: the exchange map holds the newer file, the record its date,
  // and the session shows it, the first user's bolt moved and the drive unit unchanged.
  EXPECT_THAT(loaded, ::testing::Not(::testing::HasSubstr("[Message box]")));
  ExpectDriveUnitsNewerFileLoaded(loaded, checkIn);
  // The update that follows sends the drive unit: both users' bolts in the PDM's newest file.
  before = second->Output().size();
  second->Type(asUser("stale-drive-unchanged-update.qkts"));
  second->EndInput();
  EXPECT_EQ(second->Finish(), 0) << second->Output();
  const std::string updated = second->Output().substr(before);
  EXPECT_THAT(updated, ::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded."));
  EXPECT_THAT(updated, ::testing::Not(::testing::HasSubstr("newer file")));
  EXPECT_EQ(NewestFileSavedBy("D-200"), user);
  EXPECT_EQ(NewestFilePosition("D-200", "P-301.1"), "1 0 0 0 0 -1 0 1 0 -25 5.5 10");
  EXPECT_EQ(NewestFilePosition("D-200", "P-301.2"), "1 0 0 0 1 0 0 0 1 35 0 10");
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaMatrix41"), "{-25}{35}");
  // And so does the state the service saved: the drive unit's newest file, saved by this user.
  std::string sent;
  m_server.ReadState([&](const pdmserver::PdmStateView& v) { sent = v.state.Item("D-200")->versions.back().lastUpdate; });
  EXPECT_NE(sent, checkIn.date);
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, ::testing::HasSubstr("\" by=\"" + user + "\">" + sent + "</file>"));
  EXPECT_THAT(saved, ::testing::HasSubstr("<v name=\"CatiaMatrix41\">{-25}{35}</v>"));
}

// Another user's newer file, and the same user's from another workstation.
INSTANTIATE_TEST_SUITE_P(DriveUnit, CadhostDemoUnchangedSubProductTest, ::testing::Values("other", "demo"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param) == "other" ? "AnotherUser" : "SameUserOnASecondWorkstation";
                         });

// An upload of the drive unit's file (unanswered.qkts: a bolt moved) that reached the PDM while
// its answer never came back to this exchange map. The PDM's file is then this exchange map's
// own: the update once more, the check-in and a new load of the structure take it for that.
struct UnansweredUpload {
  const char* name;
  const char* transceiverScript;  // how the transfer program answers (the transfer runs)
};

class CadhostDemoUnansweredUploadTest : public CadhostDemoUpdateTest,
                                        public ::testing::WithParamInterface<UnansweredUpload> {
 protected:
  // The newest file version the PDM holds of the item: when it was made, by whom.
  std::pair<std::string, std::string> NewestVersion(const std::string& iKey) const {
    std::pair<std::string, std::string> newest;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      const pdmserver::PdmItem* item = v.state.Item(iKey);
      if (item && !item->versions.empty()) newest = {item->versions.back().lastUpdate, item->versions.back().savedBy};
    });
    return newest;
  }
  // What the exchange map's record holds of the file, as it stands in the record.
  std::string Recorded(const std::string& iFileName) const {
    std::smatch found;
    const std::string record = ReadTextFile(m_folder.File("xmap") + "/QKTDownloadedFiles.xml");
    if (!std::regex_search(record, found, std::regex("<file name=\"" + iFileName + "\" lastModificationDate=\"([^\"]*)\"")))
      return "(none)";
    return found[1];
  }
  // The bolt's second move (unanswered-retry.qkts, unanswered-restart.qkts) reached the PDM with
  // the update, the drive unit was checked in, and the record holds the PDM's newest file, which
  // is the exchange map's.
  void ExpectTheSecondMoveSentAndCheckedIn(const std::string& iTold) const {
    EXPECT_THAT(iTold, ::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded."));
    EXPECT_THAT(iTold, ::testing::Not(::testing::HasSubstr("\"The action failed.\"")));
    const std::pair<std::string, std::string> newest = NewestVersion("D-200");
    EXPECT_EQ(newest.second, "demo");
    EXPECT_THAT(PartHeld(m_server, "A-200").file, ::testing::HasSubstr("-30 5.5 10"));
    EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/A-200.CATProduct"), PartHeld(m_server, "A-200").file);
    EXPECT_EQ(Recorded("A-200.CATProduct"), newest.first);
    EXPECT_THAT(ReadTextFile(m_folder.File("state") + "/state.xml"), ::testing::HasSubstr(">" + newest.first + "</file>"));
    m_server.ReadState([](const pdmserver::PdmStateView& v) {
      for (const char* key : {"A-200", "D-200"}) EXPECT_EQ(v.state.Item(key)->lockedBy, "") << key;
      EXPECT_TRUE(v.transactions.empty());
    });
  }
  // What the user must not be told once the PDM's file is known for this exchange map's own.
  static void ExpectTheFileTakenForOwn(const std::string& iTold) {
    EXPECT_THAT(iTold, ::testing::Not(::testing::HasSubstr("was not sent to the PDM system")));
    EXPECT_THAT(iTold, ::testing::Not(::testing::HasSubstr("are not yet saved into the PDM system")));
    EXPECT_THAT(iTold, ::testing::Not(::testing::HasSubstr("Files changed in the exchange map")));
    EXPECT_THAT(iTold, ::testing::Not(::testing::HasSubstr("on another workstation or in another session")));
  }
};

TEST_P(CadhostDemoUnansweredUploadTest, TheRetryTheCheckInAndTheLoadTakeThePdmsFileForThisExchangeMapsOwn) {
  const std::string script = m_folder.File("transceiver-script");
  ASSERT_TRUE(WriteTextFile(script, GetParam().transceiverScript));
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.push_back("QKT_TRANSCEIVER_SCRIPT=" + script);
  const std::pair<std::string, std::string> before = NewestVersion("D-200");
  // Without --strict: the first update ends in a failure, and the story goes on.
  DemoShell shell({}, environment, m_folder.Path());
  ASSERT_TRUE(shell.Started());
  shell.Type(Statements("unanswered.qkts") + "# the first update is over\n");
  ASSERT_TRUE(shell.ReadUntil("# the first update is over\n")) << shell.Output();
  const std::string first = shell.Output();
  EXPECT_THAT(first, ::testing::HasSubstr("\"The action failed.\""));
  // The PDM stored the drive unit's file of this exchange map, with the bolt where it was moved.
  const std::pair<std::string, std::string> stored = NewestVersion("D-200");
  ASSERT_NE(stored.first, before.first);
  EXPECT_EQ(stored.second, "demo");
  EXPECT_THAT(PartHeld(m_server, "A-200").file, ::testing::HasSubstr("-25 5.5 10"));
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/A-200.CATProduct"), PartHeld(m_server, "A-200").file);
  // The record holds the PDM's file at once, before any further decision.
  EXPECT_EQ(Recorded("A-200.CATProduct"), stored.first);
  ASSERT_TRUE(WriteTextFile(script, ""));  // the transfer program answers again
  shell.Type(Statements("unanswered-retry.qkts"));
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string told = shell.Output().substr(first.size());
  ExpectTheFileTakenForOwn(told);
  ExpectTheSecondMoveSentAndCheckedIn(told);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CadhostDemoUnansweredUploadTest,
    ::testing::Values(UnansweredUpload{"AnAnswerThatTimedOut", "result=D-200|ERROR|the answer of the PDM timed out\n"},
                      UnansweredUpload{"AnAnswerThatTimedOutFailingTheRun",
                                       "result=D-200|ERROR|the answer of the PDM timed out\nexit=5\n"},
                      UnansweredUpload{"ATransferThatWroteNoResult", "no-result-file=1\n"},
                      UnansweredUpload{"ATransferThatFailedAfterSendingAll", "exit=3\n"}),
    [](const ::testing::TestParamInfo<UnansweredUpload>& iInfo) { return std::string(iInfo.param.name); });

// The host ends (killed by its process id) after its upload reached the PDM, while the answer of
// the file-data request that follows it is still on its way: the next host on the exchange map
// loads the structure without asking about local changes, and its update and check-in go through.
TEST_F(CadhostDemoUnansweredUploadTest, AHostEndedAfterItsUploadLeavesThePdmsFileToTheNextHostAsItsOwn) {
  TSTAnswerDropProxy proxy(m_server.Port(), "UpdateAfterFileUpload");
  ASSERT_GT(proxy.Port(), 0);
  proxy.HoldInsteadOfDropping();
  const std::pair<std::string, std::string> before = NewestVersion("D-200");
  {
    DemoShell shell({}, EnvironmentThrough(proxy.Port()), m_folder.Path());
    ASSERT_TRUE(shell.Started());
    shell.Type(Statements("unanswered.qkts"));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!proxy.Dropped() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(proxy.Dropped()) << shell.Output();
    shell.Kill();
  }
  const std::pair<std::string, std::string> stored = NewestVersion("D-200");
  ASSERT_NE(stored.first, before.first);
  EXPECT_EQ(stored.second, "demo");
  EXPECT_NE(Recorded("A-200.CATProduct"), stored.first);  // the host ended before it recorded the file
  const TSTProgramRun run = RunStrictScript(kScripts + "/unanswered-restart.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The load kept the exchange map's file (the PDM's), asking nothing.
  EXPECT_THAT(run.output, ::testing::HasSubstr("command QKTPdmWksCtxLoadStructureCmdHdr\n> print infolist\ninfolist: none\n"));
  ExpectTheFileTakenForOwn(run.output);
  ExpectTheSecondMoveSentAndCheckedIn(run.output);
}

// A PDM slow for longer than the add-in waits: the answer of the file-data update after the drive
// unit's upload (a third bolt, a new name) comes after the time-out (slow-filedata.qkts), though
// the PDM stored the file and its data. The user reads that the PDM may have carried the request out; the file the PDM now
// holds is read back at once as this exchange map's own, so the check-in goes through and the
// same update once more has nothing to send: the PDM keeps one new version, not two.
TEST_F(CadhostDemoUnansweredUploadTest, AFileDataAnswerPastTheTimeOutLeavesTheUploadedFileRecordedAndSentOnce) {
  TSTAnswerDropProxy proxy(m_server.Port(), "UpdateAfterFileUpload");
  ASSERT_GT(proxy.Port(), 0);
  proxy.HoldInsteadOfDropping();
  std::vector<std::string> environment = EnvironmentThrough(proxy.Port());
  for (const char* timeout : {"QKT_SOAP_CONNECT_TIMEOUT=2", "QKT_SOAP_SEND_TIMEOUT=2", "QKT_SOAP_RECV_TIMEOUT=2"})
    environment.push_back(timeout);
  // Not under --strict: the first update ends in a failure, and the story goes on.
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/slow-filedata.qkts"}, "",
                                          environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(proxy.Dropped()) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The request \"UpdatePdmFileData\" got no answer: the PDM may have carried "
                                               "it out (the exchange with the PDM service did not finish within its "
                                               "time-out of 2 s"));
  EXPECT_EQ(Occurrences(run.output, "The file \"A-200.CATProduct\" was uploaded."), 1u) << run.output;
  // The record held the PDM's new file before the check-in asked anything.
  const std::pair<std::string, std::string> newest = NewestVersion("D-200");
  EXPECT_EQ(newest.second, "demo");
  const std::string updated = run.output.substr(0, run.output.find("> command QKTPdmWksCtxCheckInCmdHdr"));
  EXPECT_THAT(updated, ::testing::HasSubstr("  A-200.CATProduct pdm " + newest.first + " downloaded"));
  EXPECT_EQ(Recorded("A-200.CATProduct"), newest.first);
  EXPECT_THAT(run.output, ::testing::HasSubstr("> command QKTPdmWksCtxCheckInCmdHdr\n[Message box] Check in\nDo you really "
                                               "want to check in:\nA-200, Drive unit\n[Answer] Yes\n> print infolist\n"
                                               "infolist: none\n"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("There is nothing to update in the PDM system."));
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaInstanceNames"), "{P-301.1}{P-301.2}{P-301.3}");
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(SavedBy(v, "D-200"), std::vector<std::string>({"", "demo"}));
    std::map<std::string, std::string> info(v.state.Item("A-200")->info.begin(), v.state.Item("A-200")->info.end());
    EXPECT_EQ(info["CatiaNomenclature"], "Drive unit, sealed");
    for (const char* key : {"A-200", "D-200"}) EXPECT_EQ(v.state.Item(key)->lockedBy, "") << key;
    EXPECT_TRUE(v.transactions.empty());
  });
}

// A PDM slow for longer than the add-in waits, at the upload of the drive unit's file and at the
// read-back after it (slow-upload.qkts): the PDM stored the file, and neither answer came in
// time (the transfer program says its answer timed out; the proxy holds the answer of the read,
// the second request of the update that names its parameters). Once the PDM answers quickly,
// the same update, nothing changed since, reads the PDM's file back, finds it is this exchange
// map's own and records it: what the PDM already holds is not sent again, and the PDM keeps one
// new version of the drive unit's file. What the PDM lacks is sent all the same: the bolt's line
// takes the placement of the stored model, and the document's row tells that its file is the
// PDM's.
TEST_F(CadhostDemoUnansweredUploadTest, AnUploadAndItsReadBackPastTheTimeOutAreNotSentAgainByTheRetry) {
  TSTAnswerDropProxy proxy(m_server.Port(), "Versioning");
  ASSERT_GT(proxy.Port(), 0);
  proxy.HoldInsteadOfDropping();
  proxy.PassFirst(1);  // the read before write of the update
  const std::string script = m_folder.File("transceiver-script");
  ASSERT_TRUE(WriteTextFile(script, "result=D-200|ERROR|the answer of the PDM timed out\n"));
  std::vector<std::string> environment = EnvironmentThrough(proxy.Port());
  for (const char* timeout : {"QKT_SOAP_CONNECT_TIMEOUT=2", "QKT_SOAP_SEND_TIMEOUT=2", "QKT_SOAP_RECV_TIMEOUT=2"})
    environment.push_back(timeout);
  environment.push_back("QKT_TRANSCEIVER_SCRIPT=" + script);
  const std::pair<std::string, std::string> before = NewestVersion("D-200");
  // Not under --strict: the first update ends in a failure, and the story goes on.
  DemoShell shell({}, environment, m_folder.Path());
  ASSERT_TRUE(shell.Started());
  const std::string stop = "# the first update is over";
  shell.Type(tst_demo_service::TypedStatements(kScripts + "/slow-upload.qkts", stop) + stop + "\n");
  ASSERT_TRUE(shell.ReadUntil(stop + "\n")) << shell.Output();
  const std::string first = shell.Output();
  EXPECT_THAT(first, ::testing::HasSubstr("\"The action failed.\""));
  EXPECT_EQ(proxy.DroppedCount(), 1) << first;
  // The PDM stored the drive unit's file of this exchange map; the record does not know it yet.
  const std::pair<std::string, std::string> stored = NewestVersion("D-200");
  ASSERT_NE(stored.first, before.first);
  EXPECT_EQ(stored.second, "demo");
  EXPECT_NE(Recorded("A-200.CATProduct"), stored.first);
  ASSERT_TRUE(WriteTextFile(script, ""));  // the transfer program answers again
  std::string retry = ReadTextFile(kScripts + "/slow-upload.qkts");
  retry = retry.substr(retry.find(stop) + stop.size());
  shell.Type(retry);
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string told = shell.Output().substr(first.size());
  // One new version of the drive unit's file, this exchange map's, recorded as the PDM's.
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(SavedBy(v, "D-200"), std::vector<std::string>({"", "demo"})); });
  EXPECT_EQ(NewestVersion("D-200"), stored);
  EXPECT_THAT(PartHeld(m_server, "A-200").file, ::testing::HasSubstr("-25 5.5 10"));
  EXPECT_EQ(ReadTextFile(m_folder.File("xmap") + "/A-200.CATProduct"), PartHeld(m_server, "A-200").file);
  EXPECT_EQ(Recorded("A-200.CATProduct"), stored.first);
  EXPECT_THAT(told, ::testing::HasSubstr("  A-200.CATProduct pdm " + stored.first + " downloaded"));
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded.")));
  EXPECT_THAT(told, ::testing::HasSubstr("shown \"The action was successful.\""));
  ExpectTheFileTakenForOwn(told);
  // The bolt's line holds the placement of the model the PDM stored (-25 5.5 10, turned about x).
  const std::pair<const char*, const char*> line[] = {{"CatiaMatrix22", "{0}{1}"},    {"CatiaMatrix23", "{-1}{0}"},
                                                      {"CatiaMatrix32", "{1}{0}"},    {"CatiaMatrix41", "{-25}{20}"},
                                                      {"CatiaMatrix42", "{5.5}{0}"}, {"CatiaMatrix43", "{10}{10}"}};
  for (const auto& [name, value] : line) EXPECT_EQ(RelationInfo(m_server, "R-3", name), value) << name;
  EXPECT_THAT(ReadTextFile(m_folder.File("state") + "/state.xml"), ::testing::HasSubstr("<v name=\"CatiaMatrix41\">{-25}{20}</v>"));
  // The document's row shows its result, and what the PDM already held.
  EXPECT_THAT(told, ::testing::ContainsRegex("A-200.CATProduct \\| A-200, A-200.CATProduct, [0-9]+ \\|  \\| demo \\| In Work "
                                             "\\| update \\| done \\|"));
  EXPECT_THAT(told, ::testing::HasSubstr("The PDM already holds the file \"A-200.CATProduct\" of this exchange map: it "
                                         "was not sent again."));
}

// What one request read of the PDM before an action writes, as it went over the wire: "item
// NUMBER" for a query or a count of items by their part number (or by a pattern of part numbers,
// "item P-30*"), "file KEY" for each item a read
// of the file data names (the update's file-data request "UpdateAfterFileUpload" writes); nothing
// for any other request.
static std::vector<std::string> ReadsOf(const std::string& iHttpRequest) {
  const std::string text = TSTSoapRequestText(iHttpRequest);
  std::smatch function;
  if (!std::regex_search(text, function, std::regex("<function name=\"([^\"]*)\" information=\"([^\"]*)\"")))
    return {};
  std::vector<std::string> reads;
  if (function[1] == "query") {
    std::smatch number;
    if (std::regex_search(text, number, std::regex("<a name=\"item_number\">([^<]*)</a>"))) reads.push_back("item " + number.str(1));
  } else if (function[1] == "updatePdmFileData" && function[2] != "UpdateAfterFileUpload") {
    const std::regex key("<o[^>]*><a name=\"itemtype\">[^<]*</a><a name=\"id\">([^<]*)</a>");
    for (auto k = std::sregex_iterator(text.begin(), text.end(), key); k != std::sregex_iterator(); ++k)
      reads.push_back("file " + k->str(1));
  }
  return reads;
}

// The read before write of one update in BOM mode, counted on the wire (read-once.qkts: the drive
// unit checked out, a third bolt and the housing added): the items of the drive unit, its bolt
// and the housing and the file data of all three, each read once, though the update leaves out
// documents and then its synchronization checks the structure it sends: the file data in one
// request, the items in one query per class, the bolt's and the housing's models (P-301 and
// P-300) by their numbers' common beginning; the drive unit's part (A-200 of the class
// "Assembly", beside its model's item of that number), whose values the update writes, once too.
TEST_F(CadhostDemoUpdateTest, AnUpdateReadsEachItemAndFileOnceBeforeItWrites) {
  TSTAnswerDropProxy proxy(m_server.Port(), "(a marker no request holds)");
  ASSERT_GT(proxy.Port(), 0);
  DemoShell shell({"--strict"}, EnvironmentThrough(proxy.Port()), m_folder.Path());
  ASSERT_TRUE(shell.Started());
  const std::string stop = "# the update follows";
  shell.Type(tst_demo_service::TypedStatements(kScripts + "/read-once.qkts", stop) + stop + "\n");
  ASSERT_TRUE(shell.ReadUntil(stop + "\n")) << shell.Output();
  const size_t before = proxy.Requests().size();
  std::string update = ReadTextFile(kScripts + "/read-once.qkts");
  shell.Type(update.substr(update.find(stop) + stop.size()));
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  EXPECT_THAT(shell.Output(), ::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded."));
  const std::vector<std::string> requests = proxy.Requests();
  std::vector<std::string> reads;
  size_t fileDataReads = 0;
  for (size_t r = before; r < requests.size(); ++r) {
    const std::vector<std::string> read = ReadsOf(requests[r]);
    if (!read.empty() && read.front().rfind("file ", 0) == 0) ++fileDataReads;
    reads.insert(reads.end(), read.begin(), read.end());
  }
  std::sort(reads.begin(), reads.end());
  EXPECT_THAT(reads, ::testing::ElementsAre("file D-200", "file D-300", "file D-301", "item A-200", "item A-200", "item P-30*"));
  EXPECT_EQ(fileDataReads, 1u);
  // The bolt reached the PDM's bill of material.
  EXPECT_EQ(RelationInfo(m_server, "R-3", "CatiaInstanceNames"), "{P-301.1}{P-301.2}{P-301.3}");
}

// The session renames the drive unit and updates, then renames it again and updates
// (rename-twice.qkts): the name the first update wrote is the one the session holds as read, so
// the second update is no write over another session's value and sends its name too.
TEST_F(CadhostDemoUpdateTest, ASecondRenameInTheSessionIsSentOverTheNameItsFirstUpdateWrote) {
  const TSTProgramRun run = RunScript("rename-twice.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("was not sent"))) << run.output;
  EXPECT_EQ(ItemInfo("A-200", "CatiaNomenclature"), "Drive unit, sealed twice") << run.output;
}

// Two host processes of the user "demo" on one exchange map, both logged in through the external
// SOAP client and both with the gearbox loaded (twohosts-load.qkts): the first updates the
// housing (twohosts-housing.qkts), then the second the drive unit (twohosts-driveunit.qkts).
class CadhostDemoTwoHostsTest : public CadhostDemoTwoUsersTest {
 protected:
  // How many sessions of the user demo the PDM holds open.
  int OpenSessions() {
    int open = 0;
    m_server.ReadState([&open](const pdmserver::PdmStateView& v) {
      const auto found = v.sessionsPerUser.find("demo");
      open = found == v.sessionsPerUser.end() ? 0 : found->second;
    });
    return open;
  }
  // A host shell on the test's exchange map that has run twohosts-load.qkts, in the environment
  // given (the demo's by default).
  std::unique_ptr<DemoShell> HostWithGearbox(const std::vector<std::string>& iEnvironment = {}) {
    auto host = std::make_unique<DemoShell>(std::vector<std::string>{"--strict"},
                                            iEnvironment.empty() ? Environment(kDemoPassword) : iEnvironment,
                                            m_folder.Path());
    EXPECT_TRUE(host->Started());
    host->Type(Statements("twohosts-load.qkts"));
    EXPECT_TRUE(host->ReadUntil("  P-301.CATPart pdm ")) << host->Output();
    return host;
  }
  // The record's line of the file in the shell's last exchange map printout ("" when it has none).
  static std::string RecordLine(const std::string& iOutput, const std::string& iFile) {
    const size_t printout = iOutput.rfind("\nrecords\n");
    if (printout == std::string::npos) return "";
    const size_t at = iOutput.find("  " + iFile + " pdm ", printout);
    return at == std::string::npos ? "" : iOutput.substr(at, iOutput.find('\n', at) - at);
  }
  std::string LockedBy(const std::string& iKey) const {
    std::string user = "(none)";
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      if (const pdmserver::PdmItem* item = v.state.Item(iKey)) user = item->lockedBy;
    });
    return user;
  }
  // Two hosts of demo on one exchange map, each with the gearbox loaded: the first checks out the
  // item of the row iPath of its PDM window (iKey), the second checks it in again.
  void CheckedOutByTheFirstAndInByTheSecond(const std::string& iPath, const std::string& iKey,
                                            std::unique_ptr<DemoShell>* oFirst, std::unique_ptr<DemoShell>* oSecond) {
    const std::string pick = "switch-window \"A-100, Gearbox (logged in as demo)\"\npick \"" + iPath +
                             "\"\nanswer Question yes\n";
    *oFirst = HostWithGearbox();
    ASSERT_TRUE((*oFirst)->Started());
    size_t before = (*oFirst)->Output().size();
    (*oFirst)->Type(pick + "command QKTPdmWksCtxCheckOutCmdHdr\nprint infolist\n");
    ASSERT_TRUE((*oFirst)->ReadUntil("infolist: ", before)) << (*oFirst)->Output();
    ASSERT_EQ(LockedBy(iKey), "demo") << (*oFirst)->Output();
    *oSecond = HostWithGearbox();
    ASSERT_TRUE((*oSecond)->Started());
    before = (*oSecond)->Output().size();
    (*oSecond)->Type(pick + "command QKTPdmWksCtxCheckInCmdHdr\nprint infolist\n");
    ASSERT_TRUE((*oSecond)->ReadUntil("infolist: ", before)) << (*oSecond)->Output();
    ASSERT_EQ(LockedBy(iKey), "") << (*oSecond)->Output();
  }
};

TEST_F(CadhostDemoTwoHostsTest, NeitherUndoesTheOthersRecordOrSession) {
  std::unique_ptr<DemoShell> first = HostWithGearbox();
  std::unique_ptr<DemoShell> second = HostWithGearbox();
  ASSERT_TRUE(first->Started() && second->Started());
  const std::string housingAtLoad = RecordLine(first->Output(), "P-300.CATPart");
  first->Type(Statements("twohosts-housing.qkts"));
  ASSERT_TRUE(first->ReadUntil("\n  P-301.CATPart pdm ", first->Output().size())) << first->Output();
  const std::string housing = RecordLine(first->Output(), "P-300.CATPart");
  ASSERT_NE(housing, housingAtLoad) << first->Output();
  second->Type(Statements("twohosts-driveunit.qkts"));
  ASSERT_TRUE(second->ReadUntil("\n  P-301.CATPart pdm ", second->Output().size())) << second->Output();
  const std::string driveUnit = RecordLine(second->Output(), "A-200.CATProduct");

  // The record holds both updates: the second host's write kept the first's entry.
  EXPECT_EQ(RecordLine(second->Output(), "P-300.CATPart"), housing) << second->Output();
  const std::string records = ReadTextFile(m_folder.File("xmap") + "/QKTDownloadedFiles.xml");
  const std::string housingDate = housing.substr(housing.find(" pdm ") + 5, housing.find(" downloaded") - housing.find(" pdm ") - 5);
  EXPECT_THAT(records, ::testing::HasSubstr("name=\"P-300.CATPart\" lastModificationDate=\"" + housingDate + "\""));

  // The first host logs out: the second's session goes on, and its check-in gives the drive
  // unit back.
  first->Type("answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n");
  first->EndInput();
  EXPECT_EQ(first->Finish(), 0) << first->Output();
  second->Type("switch-window \"A-100, Gearbox (logged in as demo)\"\n"
               "pick \"A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit\"\nanswer Question yes\n"
               "command QKTPdmWksCtxCheckInCmdHdr\nprint infolist\nanswer Question yes\ncommand QKTGenWksLogoutCmdHdr\n");
  second->EndInput();
  EXPECT_EQ(second->Finish(), 0) << second->Output();
  EXPECT_EQ(LockedBy("A-200"), "") << second->Output();
  EXPECT_THAT(second->Output(), ::testing::Not(::testing::HasSubstr("timed out")));

  // A new start on the exchange map loads the gearbox asking nothing (under --strict) and
  // checks the housing's model in.
  const std::string restart = m_folder.File("restart.qkts");
  ASSERT_TRUE(WriteTextFile(restart, Statements("twohosts-load.qkts") +
                                         "switch-window A-100.CATProduct\npick P-300.1\nanswer Question yes\n"
                                         "command QKTGenWksCtxCheckInCmdHdr\nprint infolist\n"));
  const TSTProgramRun run = RunStrictScript(restart);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(LockedBy("D-300"), "") << run.output;
  EXPECT_EQ(RecordLine(run.output, "P-300.CATPart"), housing) << run.output;
  EXPECT_EQ(RecordLine(run.output, "A-200.CATProduct"), driveUnit) << run.output;
}

// The second host moves the bolt P-301.2 and updates the drive unit; the first host, whose
// window still holds the drive unit as it loaded it, moves the other bolt P-301.1, saves its
// model over the second's file (Yes) and updates. Its copy came from the file the second host's
// update replaced: the update sends nothing of the drive unit and names the newer file and who
// saved it, though the record the two hosts share names the newer file as the exchange map's.
// The PDM's newest model of the drive unit and its line of the bolts stay the second host's.
TEST_F(CadhostDemoTwoHostsTest, AnUpdateOfACopyOlderThanTheOtherHostsFileSendsNothingOverIt) {
  // The first host checks the drive unit out before the second loads it: both may edit it.
  std::unique_ptr<DemoShell> first = HostWithGearbox();
  ASSERT_TRUE(first->Started());
  const size_t loaded = first->Output().size();
  first->Type("switch-window \"A-100, Gearbox (logged in as demo)\"\n"
              "pick \"A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit\"\nanswer Question yes\n"
              "command QKTPdmWksCtxCheckOutCmdHdr\nprint infolist\n");
  ASSERT_TRUE(first->ReadUntil("infolist: ", loaded)) << first->Output();
  ASSERT_EQ(LockedBy("A-200"), "demo") << first->Output();
  std::unique_ptr<DemoShell> second = HostWithGearbox();
  ASSERT_TRUE(second->Started());
  const std::string update = "command QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\npress UpdateButton\n"
                             "print dialog\nclose\nprint exmap\n";
  second->Type("switch-window A-100.CATProduct\nproduct move A-200.1/P-301.2 1 0 0 0 1 0 0 0 1 15 14.5 161\n" + update);
  ASSERT_TRUE(second->ReadUntil("\n  P-301.CATPart pdm ", second->Output().size())) << second->Output();
  ASSERT_EQ(RelationInfo(m_server, "R-3", "CatiaMatrix41"), "{-20}{15}") << second->Output();
  std::string secondModel;
  m_server.ReadState([&secondModel](const pdmserver::PdmStateView& v) {
    secondModel = ReadTextFile(v.state.Item("D-200")->versions.back().path);
  });
  std::map<std::string, std::string> line;
  for (const char* name : {"CatiaMatrix41", "CatiaMatrix42", "CatiaMatrix43", "CatiaInstanceNames"})
    line[name] = RelationInfo(m_server, "R-3", name);

  const size_t before = first->Output().size();
  first->Type("switch-window A-100.CATProduct\nproduct move A-200.1/P-301.1 1 0 0 0 1 0 0 0 1 -6 16.5 36\n"
              "answer Question yes\n" + update);
  ASSERT_TRUE(first->ReadUntil("\n  P-301.CATPart pdm ", before)) << first->Output();
  const std::string told = first->Output().substr(before);
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-200.CATProduct\" was not sent to the PDM system: the PDM holds a newer "
                                         "file of it, saved by you (demo) on another workstation or in another session "
                                         "after your copy was loaded"))
      << told;
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded."))) << told;
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("shown \"The action was successful.\""))) << told;

  // The newest model of the drive unit is the second host's, and so is the line of the bolts.
  std::string model;
  m_server.ReadState([&model](const pdmserver::PdmStateView& v) { model = ReadTextFile(v.state.Item("D-200")->versions.back().path); });
  EXPECT_EQ(model, secondModel);
  for (const auto& [name, value] : line) EXPECT_EQ(RelationInfo(m_server, "R-3", name), value) << name << told;
  for (DemoShell* host : {first.get(), second.get()}) {
    host->Type("answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n");
    host->EndInput();
    EXPECT_EQ(host->Finish(), 0) << host->Output();
  }
}

// The first host checks the drive unit out; the second, on the same exchange map, checks it in
// while the first holds a change to it. The first host's update, planned with the drive unit as
// the user's to write, sends none of it: it names the drive unit and why, and does not report
// success; the PDM's newest model of the drive unit is the one it held.
TEST_F(CadhostDemoTwoHostsTest, AnUpdateOfADocumentCheckedInByTheOtherHostNamesItAndFails) {
  std::unique_ptr<DemoShell> first, second;
  ASSERT_NO_FATAL_FAILURE(
      CheckedOutByTheFirstAndInByTheSecond("A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit", "A-200", &first, &second));
  size_t versions = 0;
  m_server.ReadState([&versions](const pdmserver::PdmStateView& v) { versions = v.state.Item("D-200")->versions.size(); });

  const size_t before = first->Output().size();
  first->Type("switch-window A-100.CATProduct\nproduct move A-200.1/P-301.1 1 0 0 0 1 0 0 0 1 -6 16.5 36\n"
              "answer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\npress UpdateButton\n"
              "print dialog\nclose\nprint infolist\n");
  ASSERT_TRUE(first->ReadUntil("infolist: ", before)) << first->Output();
  const std::string told = first->Output().substr(before);
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-200.CATProduct\" was not sent to the PDM system: its item is no longer "
                                         "checked out to you"))
      << told;
  EXPECT_THAT(told, ::testing::HasSubstr("shown \"The action failed.\"")) << told;
  m_server.ReadState([versions](const pdmserver::PdmStateView& v) { EXPECT_EQ(v.state.Item("D-200")->versions.size(), versions); });
  EXPECT_EQ(LockedBy("A-200"), "");
  for (DemoShell* host : {first.get(), second.get()}) {
    host->Type("answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n");
    host->EndInput();
    EXPECT_EQ(host->Finish(), 0) << host->Output();
  }
}

// The first host checks the gearbox out; the second, on the same exchange map, checks it in; the
// first then adds a housing below the gearbox and updates. The gearbox's model is not sent, and
// neither is its structure: the PDM's lines below the gearbox stay as they were.
TEST_F(CadhostDemoTwoHostsTest, AnUpdateOfAnAssemblyCheckedInByTheOtherHostWritesNoneOfItsLines) {
  std::unique_ptr<DemoShell> first, second;
  ASSERT_NO_FATAL_FAILURE(CheckedOutByTheFirstAndInByTheSecond("A-100, Gearbox", "A-100", &first, &second));
  // The lines below the gearbox, each with what it holds.
  const auto Lines = [this] {
    std::map<std::string, std::string> lines;
    m_server.ReadState([&lines](const pdmserver::PdmStateView& v) {
      for (const std::string& key : v.state.RelationsFrom("A-100")) {
        const pdmserver::PdmRelation* r = v.state.Relation(key);
        std::string text = r->right;
        for (const auto& [name, value] : r->info) text += " " + name + "=" + value;
        lines[key] = text;
      }
    });
    return lines;
  };
  const std::map<std::string, std::string> lines = Lines();

  const size_t before = first->Output().size();
  first->Type("switch-window A-100.CATProduct\nproduct add-instance . P-300.CATPart\n"
              "answer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\npress UpdateButton\n"
              "print dialog\nclose\nprint infolist\n");
  ASSERT_TRUE(first->ReadUntil("infolist: ", before)) << first->Output();
  const std::string told = first->Output().substr(before);
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-100.CATProduct\" was not sent to the PDM system: its item is no longer "
                                         "checked out to you"))
      << told;
  EXPECT_THAT(told, ::testing::HasSubstr("shown \"The action failed.\"")) << told;
  EXPECT_EQ(Lines(), lines) << told;
  for (DemoShell* host : {first.get(), second.get()}) {
    host->Type("answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n");
    host->EndInput();
    EXPECT_EQ(host->Finish(), 0) << host->Output();
  }
}

// Both hosts check an item out at the same time through the external SOAP client: the first
// host's client is held (a wrapper that waits before it runs the real client) until the second
// host's check-out has gone through whole. Each host's client reads its own request and
// credentials and each host gets its own answer: both check-outs succeed, the PDM holds both
// locks, and no request, answer or credentials file of either is left in the exchange map.
TEST_F(CadhostDemoTwoHostsTest, CheckOutsSentAtOnceThroughTheExternalClientEachGetTheirOwnAnswer) {
  const std::string held = m_folder.File("client-held"), release = m_folder.File("client-release");
  const std::string wrapper = m_folder.File("held-client.sh");
  ASSERT_TRUE(WriteTextFile(wrapper, "#!/bin/sh\ncase \"$1\" in CheckOut*)\n  : > \"" + held + "\"\n  i=0\n"
                                     "  while [ -e \"" + held + "\" ] && [ ! -e \"" + release + "\" ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done\n"
                                     "esac\nexec \"" + TSTStoryProgram("soapclient") + "\" \"$@\"\n"));
  ASSERT_EQ(::chmod(wrapper.c_str(), 0700), 0);
  std::vector<std::string> heldEnvironment = Environment(kDemoPassword);
  for (std::string& entry : heldEnvironment)
    if (entry.rfind("QKT_SOAP_CLIENT_CALL_PATH=", 0) == 0) entry = "QKT_SOAP_CLIENT_CALL_PATH=" + wrapper;
  std::unique_ptr<DemoShell> first = HostWithGearbox(heldEnvironment);
  std::unique_ptr<DemoShell> second = HostWithGearbox();
  ASSERT_TRUE(first->Started() && second->Started());

  // The first host checks the housing's model out; its client waits.
  size_t firstFrom = first->Output().size();
  first->Type("switch-window A-100.CATProduct\npick P-300.1\nanswer Question yes\n"
              "command QKTGenWksCtxCheckOutCmdHdr\nprint infolist\nprint exmap\n");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (::access(held.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(::access(held.c_str(), F_OK), 0) << first->Output();

  // The second host checks the drive unit out meanwhile, through to its answer.
  const size_t secondFrom = second->Output().size();
  second->Type("switch-window \"A-100, Gearbox (logged in as demo)\"\n"
               "pick \"A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit\"\nanswer Question yes\n"
               "command QKTPdmWksCtxCheckOutCmdHdr\nprint infolist\nprint exmap\n");
  ASSERT_TRUE(second->ReadUntil("\n  P-301.CATPart pdm ", secondFrom)) << second->Output();
  const std::string secondTold = second->Output().substr(secondFrom);
  EXPECT_EQ(LockedBy("A-200"), "demo") << secondTold;

  // The first host's client goes on now.
  ASSERT_TRUE(WriteTextFile(release, ""));
  ASSERT_TRUE(first->ReadUntil("\n  P-301.CATPart pdm ", firstFrom)) << first->Output();
  const std::string firstTold = first->Output().substr(firstFrom);
  for (const std::string* told : {&firstTold, &secondTold}) {
    EXPECT_THAT(*told, ::testing::Not(::testing::HasSubstr("[Message box] Error"))) << *told;
    EXPECT_THAT(*told, ::testing::HasSubstr("> print infolist\ninfolist: none\n")) << *told;
  }
  // While the second host's check-out ran, the first host's request waited for its client (its
  // credentials in the client's input, never in the exchange map); once both have their answers
  // nothing of the client's is left but a session each.
  EXPECT_THAT(secondTold, ::testing::Not(::testing::HasSubstr("Credentials")));
  EXPECT_THAT(secondTold, ::testing::HasSubstr("  QktRequest-<process>.xml "));
  EXPECT_THAT(firstTold, ::testing::Not(::testing::ContainsRegex("  (QktRequest|QktCredentials|QKT[A-Za-z0-9]*Response)")));
  EXPECT_EQ(Occurrences(firstTold, "  QktSoapClientSession-<process>.txt 32\n"), 2u) << firstTold;
  EXPECT_EQ(LockedBy("D-300"), "demo") << firstTold;
  EXPECT_EQ(LockedBy("A-200"), "demo") << secondTold;
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  for (const char* key : {"D-300", "A-200"})
    EXPECT_THAT(saved, ::testing::ContainsRegex(std::string("<o><a name=\"id\">") + key + "</a>[^\n]*QktIsCheckedOutBy\">demo<"))
        << key;
  for (DemoShell* host : {first.get(), second.get()}) {
    host->EndInput();
    EXPECT_EQ(host->Finish(), 0) << host->Output();
  }
}

// The statements of the demo user's login, typed or in a script.
const std::string kDemoLogin =
    "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
    "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n";

// A host on the exchange map that logs in and is then killed by its process id: its session stays
// open in the PDM and its session file in the exchange map. The next host's login ends that
// session (a logout with its id) before the file goes: once the next host has logged out, no
// session of the user is open and no session file is left.
TEST_F(CadhostDemoTwoHostsTest, TheNextLoginEndsTheSessionOfAKilledHost) {
  {
    DemoShell killed({"--strict"}, Environment(kDemoPassword), m_folder.Path());
    ASSERT_TRUE(killed.Started());
    killed.Type(kDemoLogin + "print exmap\n");
    ASSERT_TRUE(killed.ReadUntil("  QktSoapClientSession-<process>.txt ")) << killed.Output();
    killed.Kill();
  }
  ASSERT_EQ(OpenSessions(), 1);
  const std::string script = m_folder.File("relogin.qkts");
  ASSERT_TRUE(WriteTextFile(script, kDemoLogin + "answer Question yes\ncommand QKTGenWksLogoutCmdHdr\nprint exmap\n"));
  const TSTProgramRun run = RunStrictScript(script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(OpenSessions(), 0) << run.output;
  const size_t printout = run.output.rfind("> print exmap");
  ASSERT_NE(printout, std::string::npos) << run.output;
  EXPECT_THAT(run.output.substr(printout), ::testing::Not(::testing::HasSubstr("QktSoapClientSession"))) << run.output;
}

// A host killed while it logs in: the PDM has opened its session and the answer is on its way to
// the host's external client, held back by a proxy. The next host logs in meanwhile; then the
// answer reaches the client, which keeps the session in the killed host's session file and ends.
// The killed host showed as running as long as its client ran, so its files stayed: the login
// after that finds its session file and ends its session, and no session of the user is left open.
TEST_F(CadhostDemoTwoHostsTest, AHostKilledWhileItLogsInLeavesNoSessionOpen) {
  const std::string xmap = m_folder.File("xmap");
  const std::string script = m_folder.File("relogin.qkts");
  ASSERT_TRUE(WriteTextFile(script, kDemoLogin + "answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n"));
  TSTFaultProxy proxy(m_server.Port());
  proxy.Arm(":login>", TSTFaultProxy::Fault::Delay, 0, 600000);
  {
    DemoShell killed({"--strict"}, EnvironmentThrough(proxy.Port()), m_folder.Path());
    ASSERT_TRUE(killed.Started());
    killed.Type(kDemoLogin);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (proxy.Fired() == 0 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(proxy.Fired(), 1) << killed.Output();
    killed.Kill();
  }
  // The proxy has passed the login on; the service opens its session when it gets to it.
  const auto opened = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (OpenSessions() == 0 && std::chrono::steady_clock::now() < opened)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(OpenSessions(), 1);
  const TSTProgramRun meanwhile = RunStrictScript(script);
  EXPECT_EQ(meanwhile.exitCode, 0) << meanwhile.output;
  // The answer reaches the killed host's client, which keeps the session in its file and ends.
  proxy.EndDelays();
  std::string sessionFile;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (sessionFile.empty() && std::chrono::steady_clock::now() < limit) {
    for (const auto& entry : std::filesystem::directory_iterator(xmap))
      if (entry.path().filename().string().rfind("QktSoapClientSession-", 0) == 0) sessionFile = entry.path().string();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(sessionFile, "");
  const std::string host = sessionFile.substr(sessionFile.rfind('-') + 1, sessionFile.size() - sessionFile.rfind('-') - 5);
  ASSERT_TRUE(TSTWaitUntilLockFree(xmap + "/QKTHost-" + host + ".lock"));
  ASSERT_EQ(OpenSessions(), 1);
  const TSTProgramRun after = RunStrictScript(script);
  EXPECT_EQ(after.exitCode, 0) << after.output;
  EXPECT_EQ(OpenSessions(), 0) << after.output;
  EXPECT_FALSE(std::filesystem::exists(sessionFile)) << after.output;
}

// The exchange map on a volume that takes no locks (a preloaded library refuses every lock below
// it with ENOLCK, as an NFS share without its lock service or a FUSE volume does): the host logs
// in and out as ever, and its login removes no other host's files, not even those of a host of
// this machine whose lock looks free: there no lock shows whether a host runs. On a volume that
// takes locks the same files go (that host has ended).
TEST_F(CadhostDemoTwoHostsTest, ALoginOnAVolumeThatTakesNoLocksLogsInAndLeavesOtherHostsFiles) {
  const std::string xmap = m_folder.File("xmap");
  const std::string other = "h0123456789abcdef";
  const std::vector<std::string> othersFiles = {xmap + "/QKTHost-" + other + ".lock",
                                                xmap + "/QktSoapClientSession-" + other + ".txt",
                                                xmap + "/QKTQueryResponse-" + other + ".xml"};
  const std::string script = m_folder.File("login-logout.qkts");
  ASSERT_TRUE(WriteTextFile(script, kDemoLogin + "# logged in\nanswer Question yes\ncommand QKTGenWksLogoutCmdHdr\n"));
  for (const bool bLocks : {false, true}) {
    SCOPED_TRACE(bLocks ? "locks" : "no locks");
    ASSERT_TRUE(WriteTextFile(othersFiles[0], TSTHostLockContent(TSTBootId())));
    ASSERT_TRUE(WriteTextFile(othersFiles[1], "S-OTHER"));
    ASSERT_TRUE(WriteTextFile(othersFiles[2], "<left/>"));
    std::vector<std::string> environment = Environment(kDemoPassword);
    if (!bLocks) {
      environment.insert(environment.end(),
                         {"LD_PRELOAD=" + std::string(QKT_NO_LOCKS_LIBRARY), "TST_NO_LOCKS_UNDER=" + xmap});
    }
    const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", script, "--strict"}, "", environment,
                                            m_folder.Path(), 240);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, ::testing::HasSubstr("> # logged in"));
    EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("[Message box] Error"))) << run.output;
    EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("Locking"))) << run.output;
    for (const std::string& path : othersFiles) EXPECT_EQ(std::filesystem::exists(path), !bLocks) << path;
  }
}

// Two hosts of one process number, each in a process-id namespace of its own (as on two machines
// that share the exchange map, or in two containers): both log in, each in its own session. The
// second host's login and logout keep the first's session: its session file stays, the PDM still
// holds its session, and its next query goes through.
TEST_F(CadhostDemoTwoHostsTest, TwoHostsOfOneProcessNumberInTwoNamespacesLogInAndKeepEachOthersSession) {
  const std::string unshare = "/usr/bin/unshare";
  if (::access(unshare.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << unshare;
  pid_t number = 0;
  for (pid_t candidate = 30000; candidate < 60000 && number == 0; candidate += 7)
    if (::kill(candidate, 0) != 0 && errno == ESRCH) number = candidate;
  ASSERT_NE(number, 0);
  // The launcher makes the host's process number in its namespace that number: the next process
  // made there gets it.
  const std::string launcher = m_folder.File("other-namespace.sh");
  ASSERT_TRUE(WriteTextFile(launcher, "#!/bin/sh\necho " + std::to_string(number - 1) +
                                          " > /proc/sys/kernel/ns_last_pid || exit 97\n"
                                          "exec 3<&0\n\"$@\" <&3 3<&- &\nwait $!\n"));
  ASSERT_EQ(::chmod(launcher.c_str(), 0700), 0);
  const std::vector<std::string> namespaced = {unshare, "--pid", "--fork", "--mount-proc", "--kill-child", launcher};
  std::vector<std::string> probeArgs(namespaced.begin() + 1, namespaced.end());
  probeArgs.insert(probeArgs.end(), {"/bin/sh", "-c", "echo $$"});
  const TSTProgramRun probe = TSTRunProgram(unshare, probeArgs, "", {}, m_folder.Path(), 60);
  if (probe.exitCode != 0 || probe.output != std::to_string(number) + "\n")
    GTEST_SKIP() << "no process-id namespace of the test's own here: " << probe.output;

  auto sessionFiles = [this] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.File("xmap")))
      if (entry.path().filename().string().rfind("QktSoapClientSession-", 0) == 0)
        names.push_back(entry.path().filename().string());
    return names;
  };
  DemoShell first({"--strict"}, Environment(kDemoPassword), m_folder.Path(), namespaced);
  ASSERT_TRUE(first.Started());
  first.Type(kDemoLogin + "# logged in\n");
  ASSERT_TRUE(first.ReadUntil("> # logged in")) << first.Output();
  const std::vector<std::string> firstsSession = sessionFiles();
  ASSERT_EQ(firstsSession.size(), 1u) << first.Output();
  ASSERT_EQ(OpenSessions(), 1);

  // The second host, of the same process number in a namespace of its own.
  const std::string script = m_folder.File("second.qkts");
  ASSERT_TRUE(WriteTextFile(script, kDemoLogin + "# second logged in\nanswer Question yes\ncommand QKTGenWksLogoutCmdHdr\n"));
  std::vector<std::string> secondArgs(namespaced.begin() + 1, namespaced.end());
  secondArgs.insert(secondArgs.end(), {CADHOST_PROGRAM, "--script", script, "--strict"});
  const TSTProgramRun second =
      TSTRunProgram(unshare, secondArgs, "", Environment(kDemoPassword), m_folder.Path(), 240);
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_THAT(second.output, ::testing::HasSubstr("> # second logged in"));
  EXPECT_THAT(second.output, ::testing::Not(::testing::HasSubstr("[Message box] Error"))) << second.output;
  EXPECT_EQ(sessionFiles(), firstsSession) << second.output;
  EXPECT_EQ(OpenSessions(), 1) << second.output;

  const size_t from = first.Output().size();
  first.Type("command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\n"
             "set Assembly/item_number A-100\nok\nprint dialog\ncancel\n# queried\n");
  ASSERT_TRUE(first.ReadUntil("> # queried", from)) << first.Output();
  const std::string queried = first.Output().substr(from);
  EXPECT_THAT(queried, ::testing::HasSubstr("A-100, Gearbox"));
  EXPECT_THAT(queried, ::testing::Not(::testing::HasSubstr("SESSION_TIMEOUT")));
  EXPECT_THAT(queried, ::testing::Not(::testing::HasSubstr("[Message box]")));
  first.Type("answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n");
  first.EndInput();
  EXPECT_EQ(first.Finish(), 0) << first.Output();
  EXPECT_EQ(OpenSessions(), 0);
}

// A host killed by its process id while its external client has not read the credentials yet (a
// wrapper holds the client of the query before it runs): nothing the host leaves in the exchange
// map holds the password, and the next login removes what the killed host's client had.
TEST_F(CadhostDemoTwoHostsTest, AHostKilledBeforeItsClientReadTheCredentialsLeavesNoPasswordOnDisk) {
  const HeldProgram held(m_folder.Path(), "soapclient", "Query");
  ASSERT_TRUE(held.Written());
  std::vector<std::string> heldEnvironment = Environment(kDemoPassword);
  for (std::string& entry : heldEnvironment)
    if (entry.rfind("QKT_SOAP_CLIENT_CALL_PATH=", 0) == 0) entry = "QKT_SOAP_CLIENT_CALL_PATH=" + held.Path();
  {
    DemoShell killed({"--strict"}, heldEnvironment, m_folder.Path());
    ASSERT_TRUE(killed.Started());
    killed.Type(kDemoLogin + "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\n"
                             "set Assembly/item_number A-100\nok\n");
    ASSERT_TRUE(held.WaitUntilHolding()) << killed.Output();
    killed.Kill();
  }
  // The password's end, as the credentials would hold it whatever the escaping of its start.
  const std::string passwordEnd = "\xC3\xBC-demo";
  ASSERT_NE(std::string(kDemoPassword).find(passwordEnd), std::string::npos);
  auto leftCredentials = [this, &passwordEnd](std::vector<std::string>* oWithPassword) {
    std::vector<std::string> credentials;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator(m_folder.File("xmap"))) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("QktCredentials", 0) == 0) credentials.push_back(name);
      if (entry.is_regular_file() && ReadTextFile(entry.path().string()).find(passwordEnd) != std::string::npos)
        oWithPassword->push_back(entry.path().string());
    }
    return credentials;
  };
  std::vector<std::string> withPassword;
  (void)leftCredentials(&withPassword);
  EXPECT_TRUE(withPassword.empty()) << withPassword.front();

  // The next host's login removes the killed host's credentials.
  const std::string script = m_folder.File("relogin.qkts");
  ASSERT_TRUE(WriteTextFile(script, kDemoLogin + "answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n"));
  const TSTProgramRun run = RunStrictScript(script);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  withPassword.clear();
  EXPECT_TRUE(leftCredentials(&withPassword).empty()) << run.output;
  EXPECT_TRUE(withPassword.empty()) << withPassword.front();
}

// A part renumbered in CATIA (P-300 -> P-310): the update dialog says before anything is sent
// what the changed number does, and refuses the part while its item is not checked out (the
// update does not go: nothing reaches the PDM); checked out, its row names the new item's number.
TEST_F(CadhostDemoUpdateTest, ARenumberedPartIsToldBeforeTheUpdateAndRefusedUnlessItsItemIsCheckedOut) {
  const TSTProgramRun run = RunScript("renumber.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const size_t second = run.output.find("> command QKTPdmWksCtxCheckOutCmdHdr");
  ASSERT_NE(second, std::string::npos) << run.output;
  const std::string refused = run.output.substr(0, second), planned = run.output.substr(second);
  EXPECT_THAT(refused, HasSubstr("\"P-300.CATPart |  |  |  |  | refused |"));
  EXPECT_THAT(refused, HasSubstr("\"P-300.CATPart\" carries the number P-310 now, no longer P-300 of the item it was "
                                 "loaded as, and P-300 is not checked out to you: the update sends nothing"));
  EXPECT_THAT(refused, HasSubstr("CATDlgPushButton \"UpdateButton\" cell 0,0 style 0x0 disabled"));
  EXPECT_THAT(planned, HasSubstr("\"P-300.CATPart |  |  |  |  | create P-310 |"));
  EXPECT_THAT(planned, HasSubstr("\"P-300.CATPart\" carries the number P-310 now, no longer P-300 of the item it was "
                                 "loaded as: the update makes a new item P-310 with the file \"P-300.CATPart\""));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.state.Match("Part", "item_number", "P-310").empty()); });
}

// The housings of the gearbox in the PDM's newest model of it and in its lines, each by its
// instance name with its place along y: both are the same when the model and the bill of
// material agree.
std::map<std::string, std::string> HousingsOfModel(const pdmserver::PdmServer& iServer) {
  std::map<std::string, std::string> housings;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    const std::string model = ReadTextFile(v.state.Item("D-100")->versions.back().path);
    const std::regex instance("<Instance ([^>]*)/>");
    for (auto it = std::sregex_iterator(model.begin(), model.end(), instance); it != std::sregex_iterator(); ++it) {
      const std::string attrs = (*it)[1];
      std::smatch name, position;
      if (attrs.find("partNumber=\"P-300\"") == std::string::npos ||
          !std::regex_search(attrs, name, std::regex("name=\"([^\"]*)\"")) ||
          !std::regex_search(attrs, position, std::regex("position=\"(?:\\S+ ){10}(\\S+) \\S+\"")))
        continue;
      housings[name[1]] = position[1];
    }
  });
  return housings;
}
std::map<std::string, std::string> HousingsOfLines(const pdmserver::PdmServer& iServer) {
  std::map<std::string, std::string> housings;
  const auto items = [](const std::string& iList) {
    std::vector<std::string> out;
    for (size_t at = iList.find('{'); at != std::string::npos; at = iList.find('{', at + 1))
      out.push_back(iList.substr(at + 1, iList.find('}', at) - at - 1));
    return out.empty() ? std::vector<std::string>{iList} : out;
  };
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const std::string& key : v.state.RelationsFrom("A-100")) {
      const pdmserver::PdmRelation* r = v.state.Relation(key);
      if (r->right != "P-300") continue;
      std::map<std::string, std::string> info(r->info.begin(), r->info.end());
      const std::vector<std::string> names =
          items(info.count("CatiaInstanceNames") ? info["CatiaInstanceNames"] : info["CatiaInstanceName"]);
      const std::vector<std::string> ys = items(info["CatiaMatrix42"]);
      for (size_t n = 0; n < names.size(); ++n) housings[names[n]] = n < ys.size() ? ys[n] : "?";
    }
  });
  return housings;
}

// Two hosts of the user on one exchange map each add a housing to the gearbox, each under the
// name the host gives it, P-300.2. The first updates; the second, whose model does not show the
// first's housing, updates after it: its model is not sent, the PDM's model and lines stay the
// first's, and the messages name the first's newer file and the line. Loaded again, the
// second's own housing takes the next free name, the first's comes in at its place, and the next
// update sends a model that shows both, as the lines do.
TEST_F(CadhostDemoTwoHostsTest, TwoHostsEachAddingAHousingKeepTheModelAndTheLinesAgreeing) {
  // The first host checks the gearbox out before the second loads it: both may edit it.
  std::unique_ptr<DemoShell> first = HostWithGearbox();
  ASSERT_TRUE(first->Started());
  size_t from = first->Output().size();
  first->Type("switch-window \"A-100, Gearbox (logged in as demo)\"\npick \"A-100, Gearbox\"\nanswer Question yes\n"
              "command QKTPdmWksCtxCheckOutCmdHdr\nprint infolist\n");
  ASSERT_TRUE(first->ReadUntil("infolist: ", from)) << first->Output();
  // The second host goes on after a failed update.
  DemoShell second({}, Environment(kDemoPassword), m_folder.Path());
  ASSERT_TRUE(second.Started());
  second.Type(Statements("twohosts-load.qkts"));
  ASSERT_TRUE(second.ReadUntil("  P-301.CATPart pdm ")) << second.Output();
  const std::string update = "answer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\n"
                             "press UpdateButton\nprint dialog\nclose\nprint infolist\n# updated\n";
  from = first->Output().size();
  first->Type("switch-window A-100.CATProduct\n"
              "product add-instance . P-300.CATPart\nproduct move P-300.2 1 0 0 0 1 0 0 0 1 0 40 0\n" + update);
  ASSERT_TRUE(first->ReadUntil("# updated\n", from)) << first->Output();
  const std::map<std::string, std::string> firsts{{"P-300.1", "0"}, {"P-300.2", "40"}};
  ASSERT_EQ(HousingsOfLines(m_server), firsts) << first->Output();
  ASSERT_EQ(HousingsOfModel(m_server), firsts) << first->Output();

  from = second.Output().size();
  // Refused before anything is saved: it asks nothing.
  second.Type("switch-window A-100.CATProduct\nproduct add-instance . P-300.CATPart\n"
              "product move P-300.2 1 0 0 0 1 0 0 0 1 0 -40 0\n" + update.substr(update.find("command")));
  ASSERT_TRUE(second.ReadUntil("# updated\n", from)) << second.Output();
  std::string told = second.Output().substr(from);
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-100.CATProduct\" was not sent to the PDM system: the PDM holds a newer "
                                         "file of it, saved by you (demo) on another workstation or in another session "
                                         "after your copy was loaded"))
      << told;
  EXPECT_THAT(told, ::testing::HasSubstr("The structure of \"A-100.CATProduct\" was not sent: the PDM system holds a "
                                         "line of \"A-100\" to \"P-300\" that was added after your copy was loaded"))
      << told;
  // Refused before the document is saved over the first host's file.
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("File changed on disk"))) << told;
  EXPECT_EQ(HousingsOfLines(m_server), firsts) << told;
  EXPECT_EQ(HousingsOfModel(m_server), firsts) << told;

  from = second.Output().size();
  second.Type("switch-window \"A-100, Gearbox (logged in as demo)\"\npick \"A-100, Gearbox\"\nanswer Question no\n"
              "command QKTPdmWksCtxLoadStructureCmdHdr\nprint infolist\n" + update);
  ASSERT_TRUE(second.ReadUntil("# updated\n", from)) << second.Output();
  told = second.Output().substr(from);
  EXPECT_THAT(told, ::testing::HasSubstr("Your instance \"P-300.2\" of \"A-100\", which the PDM system does not hold "
                                         "yet, bore the name of an instance that was added to the line in the PDM system "
                                         "since: yours is named \"P-300.3\" now")) << told;
  EXPECT_THAT(told, ::testing::HasSubstr("The file \"A-100.CATProduct\" was uploaded.")) << told;
  const std::map<std::string, std::string> both{{"P-300.1", "0"}, {"P-300.2", "40"}, {"P-300.3", "-40"}};
  EXPECT_EQ(HousingsOfLines(m_server), both) << told;
  EXPECT_EQ(HousingsOfModel(m_server), both) << told;
  first->Type("answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n");
  first->EndInput();
  EXPECT_EQ(first->Finish(), 0) << first->Output();
  second.Type("answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n");
  second.EndInput();
  EXPECT_EQ(second.Finish(), 0) << second.Output();
}

}  // namespace cadhost_demo_update_tests
}  // namespace
