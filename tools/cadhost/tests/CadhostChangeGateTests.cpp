// Every command that sends a change of a loaded item, after another session changed that item in
// the demo's PDM: the designer's second workstation (a host shell in an exchange map of its own)
// has the gearbox's structure in a PDM window and an item of it checked out; the first
// workstation then revises or promotes the drive unit, or deletes the bolts; the command on the
// second sends nothing that changes the PDM and tells the user what changed.
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"

namespace {
namespace cadhost_change_gate_tests {

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::DemoShell;
using tst_demo_service::kDemoPassword;

const std::string kScripts = QKT_CHANGE_GATE_SCRIPTS;

// What the first workstation does to the item while the second has it loaded.
struct Situation {
  const char* name;
  std::string script;  // the first workstation's session
  const char* item;    // the item's path in the second workstation's window
  const char* told;    // what the second workstation is told of the item, after its action
};

// The drive unit below the gearbox in the second workstation's window, and the bolt below it.
const char* const kDriveUnit = "A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit";
const char* const kBolt = "A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit/Uses (Part BOM)/P-301, Bolt M8, A";

const Situation kRevised = {"revised", kScripts + "/revise-driveunit.qkts", kDriveUnit,
                            "the PDM system holds revision B of it, newer than revision A that your session loaded, so "
                            "nothing was sent"};
const Situation kPromoted = {"promoted", kScripts + "/promote-driveunit.qkts", kDriveUnit,
                             "its state in the PDM system is now \"In Review\", not \"In Work\" as your session loaded "
                             "it, so nothing was sent"};
const Situation kDeleted = {"deleted", std::string(QKT_DEMO_UPDATE_SCRIPTS) + "/current-delete-bolts.qkts", kBolt,
                            "it was deleted in the PDM system after your session loaded it, so nothing was sent"};

// A command that sends a change of the item: its statements (ITEM: the item's path), the action
// of the request it would send, what the user is told it would have done, and to the item:
// changed, or only used.
struct Command {
  const char* name;
  const char* statements;
  const char* request;
  const char* action;
  const char* verb = "changed";
};

const Command kUpdateItem = {"update-item dialog",
                             "pick \"ITEM\"\ncommand QKTGenWksCtxUpdateItemCmdHdr\nin QKTPdmPropertiesDialog\n"
                             "set name \"Changed on the second workstation\"\nok\ncancel\n",
                             "UpdateItem", "update of its attributes"};
const Command kRevise = {"revise", "pick \"ITEM\"\nanswer Question yes\ncommand QKTPdmWksCtxReviseCmdHdr\n", "Revise",
                         "revise"};
// The item's line of its bill of material: a change of the item's structure.
const Command kDelete = {"delete", "pick \"ITEM/Uses (Part BOM)\"\nanswer Question yes\ndelete\n", "Delete", "delete"};
const Command kPromote = {"promote", "pick \"ITEM\"\nanswer Question yes\ncommand QKTPdmWksCtxPromoteCmdHdr\n",
                          "Promote", "promote"};
// The item used again below the gearbox: a copy of its key pasted onto the gearbox.
const Command kPaste = {"paste", "pick \"ITEM\"\ncopy\npaste \"A-100, Gearbox\"\n", "CreateRelation", "new relation",
                        "used"};

// The item checked in, as the second workstation checked it out.
const Command kCheckIn = {"check-in", "pick \"ITEM\"\nanswer Question yes\ncommand QKTPdmWksCtxCheckInCmdHdr\n",
                          "CheckIn", "check-in"};
// The item's sub-component relations brought up to date from the PDM window.
const Command kUpdateSubCmpRels = {"sub-component relations update",
                                   "pick \"ITEM\"\ncommand QKTPdmWksCtxUpdateSubCmpRelsCmdHdr\n", "UpdateSubCmpRels",
                                   "update of its sub-component relations"};

struct Case {
  Command command;
  Situation situation;
};

void PrintTo(const Case& iCase, std::ostream* os) { *os << iCase.command.name << " of an item " << iCase.situation.name; }

std::string NameOf(const ::testing::TestParamInfo<Case>& iInfo) {
  return std::regex_replace(std::string(iInfo.param.command.name) + "_" + iInfo.param.situation.name,
                            std::regex("[^A-Za-z0-9_]"), "_");
}

// The demo's parts and assemblies with the form "UpdateItem": the name, make/buy and a due date.
const char* const kUpdateItemForm =
    "      <form name=\"UpdateItem\">\n"
    "        <formAttribute name=\"item_number\" widgetType=\"SingleLineEditor\" mode=\"output\" displayOnly=\"true\"/>\n"
    "        <formAttribute name=\"name\" widgetType=\"SingleLineEditor\" mode=\"update\" required=\"true\"/>\n"
    "        <formAttribute name=\"make_buy\" widgetType=\"ComboBox\" mode=\"update\"/>\n"
    "      </form>\n";

class CadhostChangeGateTest : public CadhostDemoServiceTest, public ::testing::WithParamInterface<Case> {
 protected:
  // The environment of the second workstation: its own exchange map, and the demo schema whose
  // parts and assemblies have an update-item form.
  std::vector<std::string> SecondWorkstation() {
    const std::string schema = m_folder.File("schema.xml");
    std::string text = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
    const std::string properties = "      <form name=\"Properties\">";
    for (size_t at = text.find(properties), n = 0; at != std::string::npos && n < 2; at = text.find(properties, at), ++n) {
      text.insert(at, kUpdateItemForm);
      at += std::string(kUpdateItemForm).size() + properties.size();
    }
    EXPECT_TRUE(WriteTextFile(schema, text));
    std::filesystem::create_directories(m_folder.File("xmap2"));
    std::vector<std::string> environment = WithSchema(Environment(kDemoPassword), schema);
    for (std::string& entry : environment)
      if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File("xmap2");
    environment.push_back("QKT_DEBUG=ON");  // a copy of each request in the exchange map
    return environment;
  }
  // The copies of the requests the second workstation sent ("QKT<action>Request.xml").
  std::vector<std::string> RequestCopies() const {
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.File("xmap2"))) {
      const std::string name = entry.path().filename().string();
      if (std::regex_match(name, std::regex("QKT[A-Za-z0-9]+Request\\.xml"))) copies.push_back(name);
    }
    return copies;
  }
  static std::string WithItem(const std::string& iStatements, const std::string& iItem) {
    return std::regex_replace(iStatements, std::regex("ITEM"), iItem);
  }
};

TEST_P(CadhostChangeGateTest, NothingIsSentAndTheUserIsToldWhatChanged) {
  const Command& command = GetParam().command;
  const Situation& situation = GetParam().situation;
  // The second workstation: the gearbox loaded into a PDM window and the item checked out.
  DemoShell second({}, SecondWorkstation(), m_folder.Path());
  ASSERT_TRUE(second.Started());
  second.Type(WithItem(tst_demo_service::TypedStatements(kScripts + "/gearbox-checkout.qkts"), situation.item));
  ASSERT_TRUE(second.ReadUntil("> print infolist")) << second.Output();
  ASSERT_TRUE(second.ReadUntil("infolist: ", second.Output().rfind("> print infolist"))) << second.Output();
  // The first workstation changes the item.
  const TSTProgramRun first = RunStrictScript(situation.script);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const std::string stateBefore = ReadTextFile(m_folder.File("state") + "/state.xml");
  ASSERT_FALSE(stateBefore.empty());
  for (const std::string& copy : RequestCopies()) std::filesystem::remove(m_folder.File("xmap2/" + copy));
  // The command on the second workstation.
  const size_t from = second.Output().size();
  second.Type(WithItem(command.statements, situation.item) + "print infolist\n");
  second.EndInput();
  second.Finish();
  const std::string told = second.Output().substr(from);
  // Nothing that changes the PDM was sent (every request leaves its copy in the exchange map), and
  // the PDM holds what it held before.
  for (const std::string& copy : RequestCopies()) {
    EXPECT_NE(copy, std::string("QKT") + command.request + "Request.xml") << told;
    for (const char* changing :
         {"UpdateItem", "Revise", "Delete", "CreateRelation", "Promote", "CheckIn", "CheckOut", "UpdateSubCmpRels"})
      EXPECT_NE(copy, std::string("QKT") + changing + "Request.xml") << told;
  }
  EXPECT_TRUE(ReadTextFile(m_folder.File("state") + "/state.xml") == stateBefore) << "the PDM's state changed\n" << told;
  // The user reads which item and what changed.
  const std::string item = std::string(situation.item).substr(std::string(situation.item).rfind('/') + 1);
  EXPECT_THAT(told, ::testing::HasSubstr("\"" + item + "\" was not " + command.verb + " (" + command.action +
                                         "): " + situation.told))
      << told;
}

INSTANTIATE_TEST_SUITE_P(
    EveryChangeCommand, CadhostChangeGateTest,
    ::testing::Values(Case{kUpdateItem, kRevised}, Case{kUpdateItem, kPromoted}, Case{kUpdateItem, kDeleted},
                      Case{kRevise, kRevised}, Case{kRevise, kPromoted}, Case{kRevise, kDeleted},
                      // A part the PDM deleted is still used in the loaded structure, where the
                      // delete refuses it before anything is asked.
                      Case{kDelete, kRevised}, Case{kDelete, kPromoted},
                      Case{kPromote, kRevised}, Case{kPromote, kPromoted}, Case{kPromote, kDeleted},
                      // A promoted item may well be used in another structure: only another
                      // revision or a delete stops a paste.
                      Case{kPaste, kRevised}, Case{kPaste, kDeleted},
                      Case{kCheckIn, kRevised}, Case{kCheckIn, kPromoted}, Case{kCheckIn, kDeleted},
                      Case{kUpdateSubCmpRels, kRevised}, Case{kUpdateSubCmpRels, kPromoted}),
    NameOf);

// The items the PDM holds, by key: the class, number, revision, name, state, lock, successor and
// number of file versions of each.
std::map<std::string, std::string> ItemsHeld(const pdmserver::PdmServer& iServer) {
  std::map<std::string, std::string> held;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const auto& [cls, keys] : v.state.Classes())
      for (const std::string& key : keys) {
        const pdmserver::PdmItem* item = v.state.Item(key);
        std::string line = cls;
        for (const char* name : {"item_number", "revision", "name", "state"})
          if (const std::string* value = item->Attr(name)) line += std::string(" ") + name + "=" + *value;
        line += " lockedBy=" + item->lockedBy + " supersededBy=" + item->supersededBy +
                " versions=" + std::to_string(item->versions.size());
        held[key] = line;
      }
  });
  return held;
}

// Duplicate and delete of the bolt on the second workstation after the first revised or deleted
// it: the duplicate is made, the source's delete goes through the gate, which tells the user what
// the PDM holds of the bolt now; no other reason is given and nothing the PDM holds is deleted.
class CadhostChangeGateDuplicateTest : public CadhostChangeGateTest {};

TEST_P(CadhostChangeGateDuplicateTest, TheSourceIsKeptAndTheUserIsToldWhy) {
  const Situation& situation = GetParam().situation;
  DemoShell second({}, SecondWorkstation(), m_folder.Path());
  ASSERT_TRUE(second.Started());
  second.Type(tst_demo_service::TypedStatements(kScripts + "/gearbox-load.qkts"));
  ASSERT_TRUE(second.ReadUntil("> print infolist")) << second.Output();
  ASSERT_TRUE(second.ReadUntil("infolist: ", second.Output().rfind("> print infolist"))) << second.Output();
  const TSTProgramRun first = RunStrictScript(situation.script);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const std::map<std::string, std::string> before = ItemsHeld(m_server);
  const size_t from = second.Output().size();
  second.Type(
      "switch-window A-100.CATProduct\npick A-200.1/P-301.1\nanswer Question yes\ncommand QKTGenWksCtxDuplicateDeleteCmdHdr\n"
      "in QKTCreateClassAttrsDialog\nset item_number P-320\nset name \"Bolt M8, long\"\nok\nprint infolist\n");
  second.EndInput();
  second.Finish();
  const std::string told = second.Output().substr(from);
  EXPECT_THAT(told, ::testing::HasSubstr("\"P-320\" is in the PDM system now, as the duplicate of \"P-301\"")) << told;
  EXPECT_THAT(told, ::testing::HasSubstr("\"P-301, Bolt M8, A\" was not changed (delete): " + std::string(situation.told)))
      << told;
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("is used as a part in a structure"))) << told;
  // Every item the PDM held is held as it was; the one new item is the duplicate (and its file).
  const std::map<std::string, std::string> after = ItemsHeld(m_server);
  for (const auto& [key, line] : before) {
    const auto found = after.find(key);
    EXPECT_TRUE(found != after.end() && found->second == line) << line << " was changed or deleted\n" << told;
  }
  bool bDuplicate = false;
  for (const auto& [key, line] : after)
    if (!before.count(key)) bDuplicate = bDuplicate || line.find("item_number=P-320") != std::string::npos;
  EXPECT_TRUE(bDuplicate) << told;
  const std::string state = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(state, ::testing::HasSubstr("P-320"));
}

const Situation kBoltRevised = {"revised", kScripts + "/revise-bolt.qkts", kBolt,
                                "the PDM system holds revision B of it, newer than revision A that your session "
                                "loaded, so nothing was sent"};


INSTANTIATE_TEST_SUITE_P(DuplicateAndDelete, CadhostChangeGateDuplicateTest,
                         ::testing::Values(Case{kDelete, kBoltRevised}, Case{kDelete, kDeleted}),
                         NameOf);

// The gearbox in a PDM window of a shell of the user's, expanded (as the first lines of
// gearbox-checkout.qkts type it).
std::string GearboxWindow(const std::string& iUser) {
  std::string statements = tst_demo_service::TypedStatements(kScripts + "/gearbox-checkout.qkts", "pick \"ITEM\"");
  statements.replace(statements.find("set QKTLoginUser demo"), std::string("set QKTLoginUser demo").size(),
                     "set QKTLoginUser " + iUser);
  return statements + "print infolist\n";
}

// The relations of the class from the item of the number to the item of the other number that
// the service holds.
size_t RelationsHeld(const pdmserver::PdmServer& iServer, const std::string& iLeft, const std::string& iRight) {
  size_t count = 0;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const std::string& left : v.state.Match("Assembly", "item_number", iLeft))
      for (const std::string& rk : v.state.RelationsFrom(left)) {
        const pdmserver::PdmItem* right = v.state.Item(v.state.Relation(rk)->right);
        if (right && right->Attr("item_number") && *right->Attr("item_number") == iRight) ++count;
      }
  });
  return count;
}

// Two users paste the bolt onto the gearbox, each from a window that showed the gearbox without
// it: the colleague's paste makes the line; the designer's, from his stale window, sends nothing,
// names the line the PDM holds, and his window shows it; his second paste is refused the same way.
// The PDM holds one line of the pair.
class CadhostChangeGateTwoUsersTest : public CadhostChangeGateTest {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    CadhostChangeGateTest::SetUp();
  }
  // The environment of a shell of the colleague's: an exchange map of his own.
  std::vector<std::string> ColleaguesWorkstation() {
    std::vector<std::string> environment = SecondWorkstation();
    std::filesystem::create_directories(m_folder.File("xmap3"));
    for (std::string& entry : environment)
      if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File("xmap3");
    return environment;
  }
};

TEST_F(CadhostChangeGateTwoUsersTest, ASecondPasteOfAPairSendsNothingAndTheWindowShowsTheLineThePdmHolds) {
  const std::string kPasteBolt = "pick \"" + std::string(kBolt) + "\"\ncopy\npaste \"A-100, Gearbox\"\nprint infolist\n";
  DemoShell designer({}, SecondWorkstation(), m_folder.Path());
  DemoShell colleague({}, ColleaguesWorkstation(), m_folder.Path());
  ASSERT_TRUE(designer.Started() && colleague.Started());
  for (DemoShell* shell : {&designer, &colleague}) {
    shell->Type(GearboxWindow(shell == &designer ? "demo" : "other"));
    ASSERT_TRUE(shell->ReadUntil("> print infolist")) << shell->Output();
    ASSERT_TRUE(shell->ReadUntil("infolist: ", shell->Output().rfind("> print infolist"))) << shell->Output();
  }
  ASSERT_EQ(RelationsHeld(m_server, "A-100", "P-301"), 0u);
  colleague.Type(kPasteBolt);
  colleague.EndInput();
  colleague.Finish();
  ASSERT_EQ(RelationsHeld(m_server, "A-100", "P-301"), 1u) << colleague.Output();

  const size_t from = designer.Output().size();
  designer.Type(kPasteBolt + "print window\n" + kPasteBolt);
  designer.EndInput();
  designer.Finish();
  const std::string told = designer.Output().substr(from);
  const std::string refused =
      "\"P-301, Bolt M8, A\" is used below \"A-100, Gearbox\" (Part BOM) in the PDM system already, so nothing was sent";
  const size_t first = told.find(refused);
  ASSERT_NE(first, std::string::npos) << told;
  EXPECT_NE(told.find(refused, first + 1), std::string::npos) << "the second paste\n" << told;
  // The window shows the colleague's line below the gearbox itself.
  EXPECT_TRUE(std::regex_search(told, std::regex("\n  Uses \\(Part BOM\\)\n    P-301, Bolt M8, A"))) << told;
  EXPECT_EQ(RelationsHeld(m_server, "A-100", "P-301"), 1u) << told;
}

// A check-in of the gearbox's parts, all checked out on this workstation, after the bolt was
// checked in on the designer's other workstation and a colleague checked it out: the bolt is not
// sent, the user reads why, the other parts are checked in and the information list says which
// went and which did not; the colleague keeps the bolt.
class CadhostChangeGateCheckInTest : public CadhostChangeGateTest {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    CadhostChangeGateTest::SetUp();
  }
  // The designer's second workstation, which has loaded the gearbox and checked out the objects
  // that the pick statement iPick names.
  std::unique_ptr<DemoShell> SecondWithCheckedOut(const std::string& iPick) {
    auto second = std::make_unique<DemoShell>(std::vector<std::string>{}, SecondWorkstation(), m_folder.Path());
    EXPECT_TRUE(second->Started());
    std::string checkOut = tst_demo_service::TypedStatements(kScripts + "/gearbox-checkout.qkts");
    checkOut.replace(checkOut.find("pick \"ITEM\"\n"), std::string("pick \"ITEM\"\n").size(), iPick);
    second->Type(checkOut);
    EXPECT_TRUE(second->ReadUntil("> print infolist")) << second->Output();
    EXPECT_TRUE(second->ReadUntil("infolist: ", second->Output().rfind("> print infolist"))) << second->Output();
    return second;
  }
};

TEST_F(CadhostChangeGateCheckInTest, AnItemAColleagueHoldsStaysOutAndTheOthersAreCheckedIn) {
  const std::string parts =
      "pick \"A-100, Gearbox\" \"A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit\" "
      "\"A-100, Gearbox/Uses (Part BOM)/P-300, Housing, A\" \"" + std::string(kBolt) + "\"\n";
  const std::unique_ptr<DemoShell> pSecond = SecondWithCheckedOut(parts);
  ASSERT_FALSE(HasFailure());
  DemoShell& second = *pSecond;
  for (const char* script : {"/checkin-bolt.qkts", "/checkout-bolt-colleague.qkts"}) {
    const TSTProgramRun run = RunStrictScript(kScripts + script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
  }
  const size_t from = second.Output().size();
  second.Type(parts + "answer Question yes\ncommand QKTPdmWksCtxCheckInCmdHdr\nprint infolist\n");
  second.EndInput();
  second.Finish();
  const std::string told = second.Output().substr(from);
  EXPECT_THAT(told, ::testing::HasSubstr("\"P-301, Bolt M8, A\" was not changed (check-in): other checked it out in the "
                                         "PDM system after your session loaded it"))
      << told;
  EXPECT_THAT(told, ::testing::HasSubstr("Checked in: \"A-100, Gearbox\", \"A-200, Drive unit\", \"P-300, Housing, A\". "
                                         "Not checked in: \"P-301, Bolt M8, A\"; the reason for each is listed above."))
      << told;
  // The PDM holds the three parts checked in and the bolt with the colleague.
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const char* number : {"A-100", "A-200", "P-300", "P-301"}) {
      const std::vector<std::string> keys = v.state.Match(std::string(number).rfind("A-", 0) == 0 ? "Assembly" : "Part",
                                                          "item_number", number);
      ASSERT_FALSE(keys.empty()) << number;
      for (const std::string& key : keys) {
        const pdmserver::PdmItem* item = v.state.Item(key);
        if (!item->supersededBy.empty()) continue;
        EXPECT_EQ(item->lockedBy, std::string(number) == "P-301" ? "other" : "") << number << "\n" << told;
      }
    }
  });
}

// A check-in of the gearbox with its parts, the parts checked out on this workstation, after a
// colleague revised the gearbox: the parts are checked in, and the user reads the reason the PDM
// gives now for the gearbox (the colleague's newer revision), not that it was checked in already.
TEST_F(CadhostChangeGateCheckInTest, AnItemAColleagueRevisedIsNamedWithTheNewerRevision) {
  const std::string parts =
      "pick \"A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit\" \"A-100, Gearbox/Uses (Part BOM)/P-300, Housing, A\" \"" +
      std::string(kBolt) + "\"\n";
  const std::unique_ptr<DemoShell> pSecond = SecondWithCheckedOut(parts);
  ASSERT_FALSE(HasFailure());
  DemoShell& second = *pSecond;
  const TSTProgramRun revised = RunStrictScript(kScripts + "/revise-gearbox-colleague.qkts");
  ASSERT_EQ(revised.exitCode, 0) << revised.output;
  const size_t from = second.Output().size();
  second.Type("pick \"A-100, Gearbox\" " + parts.substr(std::string("pick ").size()) +
              "answer Question yes\ncommand QKTPdmWksCtxCheckInCmdHdr\nprint infolist\n");
  second.EndInput();
  second.Finish();
  const std::string told = second.Output().substr(from);
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-100, Gearbox\" was not checked in: the PDM system holds revision B of it, "
                                         "made since your session loaded revision A and checked out by other"))
      << told;
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("checked in already"))) << told;
  // The parts are checked in; the colleague keeps the new revision of the gearbox.
  m_server.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const char* number : {"A-100", "A-200", "P-300", "P-301"})
      for (const std::string& key : v.state.Match(std::string(number).rfind("A-", 0) == 0 ? "Assembly" : "Part",
                                                   "item_number", number)) {
        const pdmserver::PdmItem* item = v.state.Item(key);
        const bool newGearbox = std::string(number) == "A-100" && item->supersededBy.empty();
        EXPECT_EQ(item->lockedBy, newGearbox ? "other" : "") << key << "\n" << told;
      }
  });
}

// The update-item dialog of the drive unit, open on the designer's second workstation, after his
// first workstation renamed the drive unit: the OK would overwrite that name with the one the
// second workstation loaded; it sends nothing, the user reads which value the PDM holds now, and
// the PDM keeps the first workstation's name.
TEST_F(CadhostChangeGateTwoUsersTest, AnUpdateOfAttributesDoesNotOverwriteAValueWrittenSince) {
  DemoShell second({}, SecondWorkstation(), m_folder.Path());
  ASSERT_TRUE(second.Started());
  second.Type(WithItem(tst_demo_service::TypedStatements(kScripts + "/gearbox-checkout.qkts"), kDriveUnit) +
              "pick \"" + kDriveUnit + "\"\ncommand QKTGenWksCtxUpdateItemCmdHdr\nin QKTPdmPropertiesDialog\n"
              "# the dialog is open\n");
  ASSERT_TRUE(second.ReadUntil("# the dialog is open\n")) << second.Output();
  DemoShell first({}, ColleaguesWorkstation(), m_folder.Path());
  ASSERT_TRUE(first.Started());
  first.Type(tst_demo_service::TypedStatements(kScripts + "/revise-driveunit.qkts", "answer Question yes") +
             "command QKTGenWksCtxUpdateItemCmdHdr\nin QKTPdmPropertiesDialog\nset name \"Drive unit, renamed\"\nok\n"
             "print infolist\n");
  first.EndInput();
  ASSERT_EQ(first.Finish(), 0) << first.Output();
  const auto NameHeld = [&] {
    std::string name;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      for (const std::string& key : v.state.Match("Assembly", "item_number", "A-200"))
        if (const std::string* value = v.state.Item(key)->Attr("name")) name = *value;
    });
    return name;
  };
  ASSERT_EQ(NameHeld(), "Drive unit, renamed") << first.Output();

  const size_t from = second.Output().size();
  second.Type("set name \"Changed on the second workstation\"\nok\ncancel\nprint infolist\n");
  second.EndInput();
  second.Finish();
  const std::string told = second.Output().substr(from);
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-200, Drive unit\" was not changed (update of its attributes): its name in "
                                         "the PDM system is now \"Drive unit, renamed\", not \"Drive unit\" as your "
                                         "session loaded it"))
      << told;
  EXPECT_EQ(NameHeld(), "Drive unit, renamed") << told;
}

// The bolts' line below the drive unit as the PDM holds it: its quantity and its instance names
// ("" for each when the PDM holds no such line).
std::pair<std::string, std::string> BoltLineHeld(const pdmserver::PdmServer& iServer) {
  std::pair<std::string, std::string> line;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    const pdmserver::PdmRelation* relation = v.state.Relation("R-3");
    if (!relation) return;
    for (const auto& [name, value] : relation->attrs)
      if (name == "quantity") line.first = value;
    for (const auto& [name, value] : relation->info)
      if (name == "CatiaInstanceNames") line.second = value;
  });
  return line;
}

// A delete of a line from a window older than the line: the designer's second workstation shows
// the drive unit's bolts' line of two; another session of his adds a third bolt to the drive unit
// and updates. The delete from the old window removes nothing, the user reads what the line holds
// now and what his window showed; the window then shows the line as the PDM holds it, and a
// second delete removes it.
TEST_F(CadhostChangeGateTwoUsersTest, ALineChangedSinceTheWindowShowedItIsNotDeletedUnseen) {
  DemoShell designer({}, SecondWorkstation(), m_folder.Path());
  ASSERT_TRUE(designer.Started());
  designer.Type(tst_demo_service::TypedStatements(kScripts + "/gearbox-load.qkts"));
  ASSERT_TRUE(designer.ReadUntil("> print infolist")) << designer.Output();
  ASSERT_TRUE(designer.ReadUntil("infolist: ", designer.Output().rfind("> print infolist"))) << designer.Output();
  ASSERT_EQ(BoltLineHeld(m_server), (std::pair<std::string, std::string>{"2", "{P-301.1}{P-301.2}"}));
  const TSTProgramRun elsewhere = RunStrictScript(std::string(QKT_DEMO_UPDATE_SCRIPTS) + "/added-instance-elsewhere.qkts");
  ASSERT_EQ(elsewhere.exitCode, 0) << elsewhere.output;
  ASSERT_EQ(BoltLineHeld(m_server), (std::pair<std::string, std::string>{"3", "{P-301.1}{P-301.2}{P-301.3}"}))
      << elsewhere.output;

  const std::string kLine = std::string(kDriveUnit) + "/Uses (Part BOM)";
  const std::string kDelete = "switch-window \"A-100, Gearbox (logged in as demo)\"\npick \"" + kLine +
                              "\"\nanswer Question yes\ndelete\nprint infolist\n# deleted\n";
  size_t from = designer.Output().size();
  designer.Type(kDelete);
  ASSERT_TRUE(designer.ReadUntil("# deleted\n", from)) << designer.Output().substr(from);
  const std::string told = designer.Output().substr(from);
  EXPECT_THAT(told, ::testing::HasSubstr("\"A-200, Drive unit\" was not changed (delete): its line \"Uses (Part BOM)\" "
                                         "to \"P-301, Bolt M8, A\" was changed in the PDM system since your window "
                                         "showed it, by "))
      << told;
  EXPECT_THAT(told, ::testing::HasSubstr("it holds quantity \"3\"; the instances P-301.1, P-301.2, P-301.3 now, where "
                                         "your window showed quantity \"2\"; the instances P-301.1, P-301.2"))
      << told;
  EXPECT_EQ(BoltLineHeld(m_server), (std::pair<std::string, std::string>{"3", "{P-301.1}{P-301.2}{P-301.3}"})) << told;

  // The window shows the line as the PDM holds it now: the second delete removes it.
  from = designer.Output().size();
  designer.Type(kDelete);
  designer.EndInput();
  designer.Finish();
  const std::string second = designer.Output().substr(from);
  EXPECT_THAT(second, ::testing::Not(::testing::HasSubstr("was not changed"))) << second;
  EXPECT_EQ(BoltLineHeld(m_server), (std::pair<std::string, std::string>{"", ""})) << second;
}

// The file versions of the item as the PDM's saved state holds them, oldest first: who saved
// each ("" for the dataset's) and where its bytes are.
std::vector<std::pair<std::string, std::string>> StoredVersions(const std::string& iState, const std::string& iKey) {
  std::vector<std::pair<std::string, std::string>> versions;
  const size_t at = iState.find("<o><a name=\"id\">" + iKey + "</a>");
  if (at == std::string::npos) return versions;
  const std::string item = iState.substr(at, iState.find("</o>", at) - at);
  const std::regex file("<file path=\"([^\"]*)\"(?: by=\"([^\"]*)\")?>");
  for (std::sregex_iterator it(item.begin(), item.end(), file), end; it != end; ++it)
    versions.emplace_back((*it)[2].str(), (*it)[1].str());
  return versions;
}

// A delete of the newest file from a window older than a colleague's check-in: the designer's
// window shows the gearbox's model with the two versions it had; the colleague checks the gearbox
// out, sends a third version and checks it in, which leaves the lock as the window showed it. The
// designer's delete of the newest file sends nothing, the user reads which version is the newest
// now and who saved it, and the PDM keeps the colleague's version and its file.
class CadhostChangeGateNewestFileTest : public CadhostChangeGateTwoUsersTest {};

TEST_F(CadhostChangeGateNewestFileTest, AVersionSentSinceTheWindowShowedTheItemIsNotDeleted) {
  // The model's second version, sent by the designer earlier.
  const TSTProgramRun earlier = RunStrictScript(std::string(QKT_DEMO_UPDATE_SCRIPTS) + "/stale-first.qkts");
  ASSERT_EQ(earlier.exitCode, 0) << earlier.output;
  const std::string kModel = "A-100, A-100.CATProduct, 2";
  DemoShell designer({}, SecondWorkstation(), m_folder.Path());
  ASSERT_TRUE(designer.Started());
  designer.Type(tst_demo_service::TypedStatements(std::string(QKT_DEMO_UPDATE_SCRIPTS) + "/current-delete-newest.qkts",
                                                  "answer Question yes") +
                "print infolist\n");
  ASSERT_TRUE(designer.ReadUntil("> print infolist")) << designer.Output();
  ASSERT_TRUE(designer.ReadUntil("infolist: ", designer.Output().rfind("> print infolist"))) << designer.Output();
  DemoShell colleague({}, ColleaguesWorkstation(), m_folder.Path());
  ASSERT_TRUE(colleague.Started());
  colleague.Type(tst_demo_service::TypedStatements(kScripts + "/newest-file-colleague.qkts"));
  colleague.EndInput();
  ASSERT_EQ(colleague.Finish(), 0) << colleague.Output();
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    ASSERT_EQ(tst_demo_service::SavedBy(v, "D-100"), (std::vector<std::string>{"", "demo", "other"}));
  });

  const size_t from = designer.Output().size();
  designer.Type("pick \"" + kModel + "\"\nanswer Question yes\ncommand QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr\n"
                "print infolist\n");
  designer.EndInput();
  designer.Finish();
  const std::string told = designer.Output().substr(from);
  EXPECT_THAT(told, ::testing::HasSubstr("\"" + kModel + "\" was not changed (delete of its newest file): its newest "
                                         "file in the PDM system is version 3, saved by other, and your session "
                                         "showed version 2, so nothing was sent"))
      << told;
  // The PDM keeps the colleague's version, and its file stays in the store.
  const std::vector<std::pair<std::string, std::string>> versions =
      StoredVersions(ReadTextFile(m_folder.File("state") + "/state.xml"), "D-100");
  ASSERT_EQ(versions.size(), 3u) << told;
  EXPECT_EQ(versions[2].first, "other");
  EXPECT_TRUE(std::filesystem::is_regular_file(versions[2].second)) << versions[2].second;
}

}  // namespace cadhost_change_gate_tests
}  // namespace
