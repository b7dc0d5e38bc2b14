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
    for (const char* changing : {"UpdateItem", "Revise", "Delete", "CreateRelation", "Promote", "CheckIn", "CheckOut"})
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
                      Case{kPaste, kRevised}, Case{kPaste, kDeleted}),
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
      "switch-window A-100.CATProduct\npick A-200.1/P-301.1\ncommand QKTGenWksCtxDuplicateDeleteCmdHdr\n"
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

}  // namespace cadhost_change_gate_tests
}  // namespace
