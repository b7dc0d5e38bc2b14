// The dialogs of the properties and session commands end to end: session scripts of demo-props/
// under --strict against the stateful PDM service of the demo dataset, each followed by what the
// service then holds.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"

namespace {
namespace cadhost_demo_dialogs_tests {

using tst_demo_service::CadhostDemoServiceTest;

const std::string kScripts = QKT_DEMO_PROPS_SCRIPTS;

// An attribute of an item the service holds and who holds its lock ("(none)" for what is not
// there).
struct Held {
  std::string value, lockedBy;
};
Held ItemHeld(const pdmserver::PdmServer& iServer, const std::string& iKey, const std::string& iName) {
  Held held{"(none)", "(none)"};
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    if (const pdmserver::PdmItem* item = v.state.Item(iKey)) {
      if (const std::string* value = item->Attr(iName)) held.value = *value;
      held.lockedBy = item->lockedBy;
    }
  });
  return held;
}

class CadhostDemoDialogsTest : public CadhostDemoServiceTest {
 protected:
  // The script under --strict, with the external SOAP client's runs recorded.
  TSTProgramRun Run(const std::string& iScript) const {
    std::vector<std::string> environment = Environment(tst_demo_service::kDemoPassword);
    environment.push_back("QKT_SOAPCLIENT_RECORD=" + m_folder.File("soapclient-runs.txt"));
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + iScript, "--strict"}, "", environment,
                         m_folder.Path(), 240);
  }
  // How many items and relations the PDM holds.
  std::pair<size_t, size_t> ItemAndRelationCounts() {
    std::pair<size_t, size_t> counts;
    m_server.ReadState([&](const pdmserver::PdmStateView& v) {
      counts = {v.state.ItemCount(), v.state.RelationCount()};
    });
    return counts;
  }
  // After a create that replaced the exchange-map file of the name and was refused: the user's
  // file is back as it was, with nothing left beside it, and the PDM holds what it held before.
  void ExpectTheUsersFileBackAndNoItemMade(const std::string& iName, const std::string& iContent,
                                           const std::pair<size_t, size_t>& iCountsBefore) {
    EXPECT_EQ(ReadTextFile(m_folder.File("xmap/" + iName)), iContent);
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("xmap/" + iName + ".replaced")));
    EXPECT_EQ(ItemAndRelationCounts(), iCountsBefore);
  }
  // That the PDM was not asked to change an item (no UpdateItem request went out), where the
  // record holds the story's queries, so that it is known to work.
  ::testing::AssertionResult NoItemUpdateSent() const {
    const std::vector<std::string> actions = tst_demo_service::SoapClientActions(m_folder.File("soapclient-runs.txt"));
    if (std::find(actions.begin(), actions.end(), "Query") == actions.end())
      return ::testing::AssertionFailure() << "no query recorded: " << ::testing::PrintToString(actions);
    if (std::find(actions.begin(), actions.end(), "UpdateItem") != actions.end())
      return ::testing::AssertionFailure() << "an item update was sent: " << ::testing::PrintToString(actions);
    return ::testing::AssertionSuccess();
  }
};

// Properties of a checked-out part: shown, nothing offered to edit, nothing written; the part
// stays checked out by the user across a new login.
TEST_F(CadhostDemoDialogsTest, ThePropertiesOfACheckedOutPartOfferNoEditAndWriteNothing) {
  const TSTProgramRun run = Run("properties.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(NoItemUpdateSent());
  EXPECT_EQ(ItemHeld(m_server, "P-301", "make_buy").value, "Buy");
  EXPECT_EQ(ItemHeld(m_server, "P-301", "name").value, "Bolt M8");
  EXPECT_EQ(ItemHeld(m_server, "P-301", "make_buy").lockedBy, "demo");
}

// The product menu's PDM properties of a loaded bolt: its relation (whose PDM data say nothing
// about the edit right), its part and its CATIA file, each in its form.
TEST_F(CadhostDemoDialogsTest, ThePdmPropertiesOfALoadedProductShowItsRelationPartAndFile) {
  const TSTProgramRun run = Run("pdmprops.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(NoItemUpdateSent());
  EXPECT_EQ(ItemHeld(m_server, "P-301", "make_buy").value, "Buy");
  EXPECT_EQ(ItemHeld(m_server, "P-301", "make_buy").lockedBy, "");
  EXPECT_EQ(ItemHeld(m_server, "D-301", "native_file").value, "P-301.CATPart");
}

// The model workbench's Properties on the product window: the root and a sub-product, each with
// its PDM nodes' frames; nothing written.
TEST_F(CadhostDemoDialogsTest, TheModelWorkbenchsPropertiesShowTheProductsPdmNodes) {
  const TSTProgramRun run = Run("modprops.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(NoItemUpdateSent());
  EXPECT_EQ(ItemHeld(m_server, "A-200", "make_buy").value, "Make");
  EXPECT_EQ(ItemHeld(m_server, "A-200", "make_buy").lockedBy, "");
}

// Options: the show-relations option reaches the PDM window on OK only, holds across a new login
// and changes nothing in the PDM.
TEST_F(CadhostDemoDialogsTest, TheShowRelationsOptionReachesThePdmWindowOnOkOnly) {
  const TSTProgramRun run = Run("options.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ItemHeld(m_server, "A-200", "name").value, "Drive unit");
  EXPECT_EQ(ItemHeld(m_server, "A-200", "name").lockedBy, "");
}

// Two hosts of one user share the settings folder. Host 2 opens Tools/Options; host 1 switches
// "Show relations" off and presses OK; then host 2 switches "Open CATDrawings with structures"
// off and presses OK: the file holds both changes, and a new host shows both.
TEST_F(CadhostDemoDialogsTest, TwoHostsOfOneUserKeepEachOthersOptions) {
  const std::string settings = m_folder.File("shared-settings");
  SetEnv("CAT_SETTINGS_PATH", settings);
  const std::vector<std::string> environment = Environment(tst_demo_service::kDemoPassword);
  const std::string login =
      "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
      "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n";
  tst_demo_service::DemoShell first({"--strict"}, environment, m_folder.Path());
  tst_demo_service::DemoShell second({"--strict"}, environment, m_folder.Path());
  ASSERT_TRUE(first.Started() && second.Started());
  second.Type(login + "options QKTPropertyPageEdt\nprint dialog\n# host 2 opened its options\n");
  ASSERT_TRUE(second.ReadUntil("> # host 2 opened its options")) << second.Output();
  first.Type(login + "options QKTPropertyPageEdt\nactivate \"Show relations\"\nok\n# host 1 pressed OK\n");
  ASSERT_TRUE(first.ReadUntil("> # host 1 pressed OK")) << first.Output();
  second.Type("activate \"Open CATDrawings with structures\"\nok\n");
  first.EndInput();
  second.EndInput();
  EXPECT_EQ(first.Finish(), 0) << first.Output();
  EXPECT_EQ(second.Finish(), 0) << second.Output();
  EXPECT_THAT(second.Output(), ::testing::HasSubstr("\"Show relations\" on"));
  EXPECT_THAT(second.Output(), ::testing::HasSubstr("\"Open CATDrawings with structures\" on"));

  const std::string file = ReadTextFile(settings + "/QKTOptions.CATSettings");
  EXPECT_THAT(file, ::testing::HasSubstr("int\tUseShowRelations\t0\n"));
  EXPECT_THAT(file, ::testing::HasSubstr("int\tUseShowCATDrawings\t0\n"));
  const TSTProgramRun next =
      TSTRunProgram(CADHOST_PROGRAM, {"--strict"}, login + "options QKTPropertyPageEdt\nprint dialog\ncancel\n",
                    environment, m_folder.Path(), 240);
  EXPECT_EQ(next.exitCode, 0) << next.output;
  EXPECT_THAT(next.output, ::testing::HasSubstr("\"Show relations\" off"));
  EXPECT_THAT(next.output, ::testing::HasSubstr("\"Open CATDrawings with structures\" off"));
}

// Session: the list view's columns of a class, taken out and put back, reach the next query's
// list also when the query dialog was already made; a new login starts from the schema's. A query
// dialog left open lists its results under the new columns at once, and so does its next query:
// every value stands under the title that names it.
TEST_F(CadhostDemoDialogsTest, TheSessionsColumnsReachTheNextQuery) {
  const TSTProgramRun run = Run("session.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ItemHeld(m_server, "P-301", "state").value, "Released");
}

// The session settings the PDM keeps for a user.
pdmserver::PdmPairs SettingsHeld(const pdmserver::PdmServer& iServer, const std::string& iUser) {
  pdmserver::PdmPairs held;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    if (v.settings.count(iUser)) held = v.settings.at(iUser);
  });
  return held;
}

// Set session configuration: filled from the PDM session's values, Apply and OK send the form,
// Close sends nothing; the PDM keeps what the user set, which the next use and a new login show.
// The PDM's items stay.
TEST_F(CadhostDemoDialogsTest, TheSessionConfigurationIsFilledFromTheSessionAndSent) {
  const TSTProgramRun run = Run("sessionconfig.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(SettingsHeld(m_server, "demo"), pdmserver::PdmPairs({{"QktLanguage", "de"}, {"working_directory", "/work/demo"}}));
  EXPECT_EQ(ItemHeld(m_server, "A-100", "name").value, "Gearbox");
  EXPECT_EQ(ItemHeld(m_server, "A-100", "name").lockedBy, "");
}

// The demo's parts with the form "UpdateItem": the name, make/buy and a due date.
const char* const kUpdateItemForm =
    "      <form name=\"UpdateItem\">\n"
    "        <formAttribute name=\"item_number\" widgetType=\"SingleLineEditor\" mode=\"output\" displayOnly=\"true\"/>\n"
    "        <formAttribute name=\"name\" widgetType=\"SingleLineEditor\" mode=\"update\" required=\"true\"/>\n"
    "        <formAttribute name=\"make_buy\" widgetType=\"ComboBox\" mode=\"update\"/>\n"
    "        <formAttribute name=\"due_date\" widgetType=\"Date\" mode=\"update\"/>\n"
    "      </form>\n";

class CadhostDemoUpdateItemTest : public CadhostDemoDialogsTest {
 protected:
  // The script run against the demo with a schema whose parts have the form "UpdateItem"; the
  // requests are kept in the exchange map.
  TSTProgramRun RunWithUpdateItemForm(const std::string& iScript) {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + iScript, "--strict"}, "",
                         UpdateItemFormEnvironment(), m_folder.Path(), 240);
  }
  // The environment of a shell with that schema, which keeps the requests.
  std::vector<std::string> UpdateItemFormEnvironment() {
    const std::string schema = m_folder.File("schema.xml");
    std::filesystem::copy_file(std::string(QKT_DEMO_FOLDER) + "/schema.xml", schema);
    EXPECT_TRUE(InsertBefore(schema, "      <form name=\"Properties\">", kUpdateItemForm));
    EXPECT_TRUE(InsertBefore(schema, "    <attribute name=\"native_file\"",
                             "    <attribute name=\"due_date\" displayName=\"Due date\"/>\n"));
    std::vector<std::string> environment = Environment(tst_demo_service::kDemoPassword);
    for (std::string& variable : environment)
      if (variable.rfind("QKT_SCHEMA_FILE=", 0) == 0) variable = "QKT_SCHEMA_FILE=" + schema;
    environment.push_back("QKT_DEBUG=ON");
    return environment;
  }
};

// The bolt's update-item dialog is left open in one PDM window while the Edit Properties dialog
// of another window sets its make/buy and due date; OK after changing only the name sends the
// name with make/buy and due date as the PDM holds them now, and the PDM keeps all three.
TEST_F(CadhostDemoUpdateItemTest, FieldsNotEditedAreSentAsThePdmHoldsThemNow) {
  const TSTProgramRun run = RunWithUpdateItemForm("updateitem-twowindows.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ItemHeld(m_server, "P-301", "name").value, "Bolt M8x40");
  EXPECT_EQ(ItemHeld(m_server, "P-301", "make_buy").value, "Make");
  EXPECT_EQ(ItemHeld(m_server, "P-301", "due_date").value, "2025-06-30");
  const std::string request = ReadTextFile(m_folder.File("xmap/QKTUpdateItemRequest.xml"));
  EXPECT_THAT(request, ::testing::HasSubstr("<d><a name=\"name\">Bolt M8x40</a><a name=\"make_buy\">Make</a>"
                                            "<a name=\"due_date\">2025-06-30</a></d>"))
      << request;
}

// Between two logins of one shell the PDM stopped answering the housing's make/buy, which the
// workstation's update-item form and the parts' query columns still name; the user had taken the
// name out of the parts' columns and kept that with the options (the query dialog left open is
// closed by the logout). After the second login the query list shows the kept columns, the
// make/buy as "---"; the update-item dialog shows the field empty and OK after changing only the
// name sends the name alone; the housing renamed in its product and updated goes up without a
// make/buy. The housing's values copied and inserted into the form of a part made below the
// drive unit leave its make/buy empty, and the new part goes without one. The PDM holds the new
// names and no make/buy that nobody chose.
TEST_F(CadhostDemoUpdateItemTest, AFieldThePdmNoLongerAnswersIsNotSentUnlessEdited) {
  const std::vector<std::string> environment = UpdateItemFormEnvironment();
  ASSERT_TRUE(InsertBefore(m_folder.File("schema.xml"),
                           "      </form>\n      <form name=\"Create\" info=\"NLS_CreatePart\">",
                           "        <formAttribute name=\"make_buy\" widgetType=\"ComboBox\" mode=\"update\" "
                           "listViewRelevant=\"true\"/>\n"));
  ASSERT_TRUE(InsertBefore(m_folder.File("schema.xml"), "      <form name=\"Properties\">",
                           "      <form name=\"ContextCreate\">\n"
                           "        <formAttribute name=\"item_number\" widgetType=\"SingleLineEditor\" mode=\"update\" "
                           "required=\"true\"/>\n"
                           "        <formAttribute name=\"name\" widgetType=\"SingleLineEditor\" mode=\"update\" "
                           "required=\"true\"/>\n"
                           "        <formAttribute name=\"make_buy\" widgetType=\"ComboBox\" mode=\"update\"/>\n"
                           "      </form>\n"));
  tst_demo_service::DemoShell shell({"--strict"}, environment, m_folder.Path());
  ASSERT_TRUE(shell.Started());
  const std::string login =
      "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
      "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n";
  const std::string query =
      "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Part\nset Part/item_number P-300\nok\n";
  const std::string housing =
      query + "select Part/AttributeList \"P-300, Housing, A\"\npress OpenInNewPdmWindowButton\ncancel\n"
      "pick \"P-300, Housing, A\"\nanswer Question yes\ncommand QKTPdmWksCtxCheckOutCmdHdr\n"
      "pick \"P-300, Housing, A\"\ncommand QKTGenWksCtxUpdateItemCmdHdr\nin QKTPdmPropertiesDialog\nprint dialog\n";
  const std::string keptColumns =
      "command QKTGenWksSessionCmdHdr\nin QKTSessionDialog\nselect Classes Part\nselect pSelectListAttributesCustom name\n"
      "press Remove\nclose\ncommand QKTGenWksOptionsCmdHdr\nin QKTOptionsDialog\nok\n";
  shell.Type(login + keptColumns + housing + "cancel\n" + query + "print dialog\nanswer Question yes\n" +
             "command QKTGenWksLogoutCmdHdr\n# logged out\n");
  ASSERT_TRUE(shell.ReadUntil("> # logged out")) << shell.Output();
  pdmserver::PdmServer changed;
  ASSERT_TRUE(ServeInstead(DemoDatasetWithoutHousingMakeBuy(), &changed));
  shell.Type(login + query + "print dialog\ncancel\n" + housing + "set name \"Housing cover\"\nok\nprint infolist\n" +
             "pick \"P-300, Housing cover, A\"\ncommand QKTPdmWksCtxLoadStructureCmdHdr\nswitch-window P-300.CATPart\n"
             "product set-property . nomenclature \"Housing, sealed\"\ncommand QKTGenWksUpdatePdmCmdHdr\n"
             "in QKTUpdateParamsDialog\npress UpdateButton\nprint dialog\nclose\n" +
             "switch-window \"P-300, Housing cover, A (logged in as demo)\"\npick \"P-300, Housing cover, A\"\n"
             "command QKTPdmWksCtxCopyAttributesCmdHdr\ncommand QKTGenWksQueryCmdHdr\nin QKTQueryDialog\n"
             "choose QKTQueryList Assembly\nset Assembly/item_number A-200\nok\n"
             "select Assembly/AttributeList \"A-200, Drive unit\"\npress OpenInNewPdmWindowButton\ncancel\n"
             "pick \"A-200, Drive unit\"\ncommand ArasPart\nin QKTCreateClassAttrsDialog\npress InsertFromClipButton\n"
             "print dialog\nset item_number P-460\nset name \"Cover plate\"\nok\nprint infolist\nprint window\n");
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string& told = shell.Output();
  const std::string first = told.substr(0, told.find("> # logged out"));
  const std::string second = told.substr(first.size());
  const std::string columns =
      "columns [\"    \", \"Item Number\", \"State\", \"Make/Buy\"] rows [\"P-300, Housing, A | P-300 | Released | ";
  EXPECT_THAT(first, ::testing::HasSubstr(columns + "Make\"]"));
  EXPECT_THAT(first, ::testing::HasSubstr("CATDlgCombo \"make_buy\" cell 2,1 style 0x40000 enabled shown \"Make\""));
  EXPECT_THAT(second, ::testing::HasSubstr(columns + "---\"]"));
  EXPECT_THAT(second, ::testing::HasSubstr("CATDlgCombo \"make_buy\" cell 2,1 style 0x40000 enabled shown \"\""));
  EXPECT_THAT(second.substr(second.find("> print infolist")), ::testing::HasSubstr("infolist: none\n"));
  EXPECT_THAT(second,
              ::testing::HasSubstr("rows [\"P-300.CATPart | P-300, P-300.CATPart |  | demo | Released | update | done"));
  const std::string request = ReadTextFile(m_folder.File("xmap/QKTUpdateItemRequest.xml"));
  EXPECT_THAT(request, ::testing::HasSubstr("<d><a name=\"name\">Housing cover</a></d>")) << request;
  const std::string upload = ReadTextFile(m_folder.File("xmap/QKTUpdatePdmFileDataRequest.xml"));
  EXPECT_THAT(upload, ::testing::HasSubstr("<a name=\"id\">P-300</a>"));
  EXPECT_THAT(upload, ::testing::Not(::testing::HasSubstr("make_buy"))) << upload;
  EXPECT_EQ(ItemHeld(changed, "P-300", "name").value, "Housing cover");
  EXPECT_EQ(ItemHeld(changed, "P-300", "make_buy").value, "(none)");
  // The part made below the drive unit: the housing's values inserted, the make/buy left empty.
  const std::string created = second.substr(second.find("> press InsertFromClipButton"));
  EXPECT_THAT(created, ::testing::HasSubstr("\"name\" cell 1,1 style 0x0 enabled shown \"Housing cover\""));
  EXPECT_THAT(created, ::testing::HasSubstr("CATDlgCombo \"make_buy\""));
  EXPECT_THAT(created, ::testing::HasSubstr("A-200, Drive unit *\n  Uses (Part BOM)\n"));
  EXPECT_THAT(created, ::testing::HasSubstr("    P-460, Cover plate, "));
  const std::string below = ReadTextFile(m_folder.File("xmap/QKTContextCreateItemRequest.xml"));
  EXPECT_THAT(below, ::testing::HasSubstr("Cover plate")) << below;
  EXPECT_THAT(below, ::testing::Not(::testing::HasSubstr("make_buy"))) << below;
  changed.ReadState([](const pdmserver::PdmStateView& v) {
    const std::vector<std::string> keys = v.state.Match("Part", "item_number", "P-460");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(v.state.Item(keys[0])->Attr("make_buy"), nullptr);
  });
  changed.ReadState([](const pdmserver::PdmStateView& v) {
    const pdmserver::PdmItem* item = v.state.Item("P-300");
    ASSERT_NE(item, nullptr);
    EXPECT_THAT(item->info, ::testing::Contains(pdmserver::PdmPairs::value_type("CatiaNomenclature", "Housing, sealed")));
  });
  changed.Stop();
}

// A PDM that holds due dates as dates, with the schema of the form "UpdateItem".
class CadhostDemoDatesTest : public CadhostDemoUpdateItemTest {
 protected:
  void SetUp() override {
    const std::string dataset = CopyDemoDataset();
    ASSERT_TRUE(InsertBefore(dataset + "/rules.xml", "</rules>", "  <date attribute=\"due_date\"/>\n"));
    StartService(dataset);
  }
};

// What the user is told where a value is refused or a choice leaves something undone, each in
// the real dialogs and runs of one session against the demo: the situation (the statements, and
// what changes on disk between them) and what the user reads. The schema is the update-item one
// with a name of at most 16 characters in that form and a parts' query field whose list offers
// the recently used values.
class CadhostDemoToldTest : public CadhostDemoUpdateItemTest {};

TEST_F(CadhostDemoToldTest, EachSituationTellsWhatHappened) {
  std::vector<std::string> environment = UpdateItemFormEnvironment();
  environment.erase(std::remove(environment.begin(), environment.end(), "QKT_DEBUG=ON"), environment.end());
  const std::string schema = m_folder.File("schema.xml");
  std::string text = ReadTextFile(schema);
  const std::string name = "<formAttribute name=\"name\" widgetType=\"SingleLineEditor\" mode=\"update\" required=\"true\"/>";
  const size_t updateItem = text.find("<form name=\"UpdateItem\">");
  ASSERT_NE(updateItem, std::string::npos);
  const size_t nameField = text.find(name, updateItem);
  ASSERT_NE(nameField, std::string::npos);
  text.replace(nameField, name.size(),
               "<formAttribute name=\"name\" widgetType=\"SingleLineEditor\" mode=\"update\" required=\"true\" "
               "allowedLength=\"16\"/>");
  const size_t part = text.find("<object name=\"Part\"");
  ASSERT_NE(part, std::string::npos);
  const std::string query = "<form name=\"Query\">\n";
  const size_t partQuery = text.find(query, part);
  ASSERT_NE(partQuery, std::string::npos);
  text.insert(partQuery + query.size(),
              "        <formAttribute name=\"material\" widgetType=\"ComboBox\" mode=\"update\" entryAllowed=\"true\"/>\n");
  const size_t definitions = text.find("    <attribute name=\"item_number\"");
  ASSERT_NE(definitions, std::string::npos);
  text.insert(definitions, "    <attribute name=\"material\" displayName=\"Material\" dataSource=\"Materials\"/>\n");
  const size_t sources = text.find("    <dataSource name=\"MakeBuy\"");
  ASSERT_NE(sources, std::string::npos);
  text.insert(sources, "    <dataSource name=\"Materials\" type=\"ValueList\" additionalValues=\"RecentlyUsedValues\"/>\n");
  ASSERT_TRUE(WriteTextFile(schema, text));

  const std::string login =
      "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
      "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n";
  const std::string housingItem =
      "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Part\nset Part/item_number P-300\nok\n"
      "select Part/AttributeList \"P-300, Housing, A\"\npress OpenInNewPdmWindowButton\ncancel\n"
      "pick \"P-300, Housing, A\"\nanswer Question yes\ncommand QKTPdmWksCtxCheckOutCmdHdr\n"
      "pick \"P-300, Housing, A\"\ncommand QKTGenWksCtxUpdateItemCmdHdr\nin QKTPdmPropertiesDialog\n";
  const std::string gearboxLoaded =
      "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\nset Assembly/item_number A-100\n"
      "ok\nselect Assembly/AttributeList \"A-100, Gearbox\"\npress OpenInNewPdmWindowButton\ncancel\n"
      "pick \"A-100, Gearbox\"\ncommand \"MultiExpandArasPart BOM->BOM\"\npick \"A-100, Gearbox\"\n"
      "command QKTPdmWksCtxLoadStructureCmdHdr\n";
  const std::string xmap = m_folder.File("xmap");
  const std::string demo = std::string(QKT_DEMO_FOLDER) + "/dataset";
  struct Row {
    const char* situation;
    std::string dataset;
    std::string before;                  // statements up to the pause
    std::function<void()> between;       // what changes outside the session at the pause
    std::string after;                   // statements after it
    std::vector<std::string> told;       // what the user reads
    std::vector<std::string> notTold;    // what the user must not read
    // What the PDM and the exchange map then hold, given what the user read.
    std::function<void(const pdmserver::PdmServer&, const std::string&)> check;
    bool strict = true;  // false: the story goes on after a failure it shows
  };
  const std::vector<Row> rows = {
      {"the update-item dialog: a name longer than its field allows", demo,
       housingItem, nullptr,
       "set name \"Housing, cast and ribbed\"\nanswer 1140 ok\nok\ncancel\n",
       {"[Message box] Error 1140\nThe value of the attribute \"Name\" is too long: \"Housing, cast and ribbed\". At "
        "most 16 characters are allowed.\n[Answer] OK\n"},
       {},
       [](const pdmserver::PdmServer& iPdm, const std::string&) {
         EXPECT_EQ(ItemHeld(iPdm, "P-300", "name").value, "Housing");
       }},
      {"the update-item dialog: a date of another form", demo,
       housingItem, nullptr,
       "set due_date 1.3.2027\nanswer 1045 ok\nok\ncancel\n",
       {"The date \"1.3.2027\" in \"due_date\" is not valid: write it as YYYY-MM-DD."},
       {"The date format"},
       [](const pdmserver::PdmServer& iPdm, const std::string&) {
         EXPECT_EQ(ItemHeld(iPdm, "P-300", "due_date").value, "(none)");
       }},
      {"the update-item dialog: a day its month does not have", demo,
       housingItem, nullptr,
       "set due_date 2027-02-30\nanswer 1048 ok\nok\ncancel\n",
       {"The day of the date \"2027-02-30\" in \"due_date\" is not valid for its month."},
       {},
       [](const pdmserver::PdmServer& iPdm, const std::string&) {
         EXPECT_EQ(ItemHeld(iPdm, "P-300", "due_date").value, "(none)");
       }},
      {"the update: the user keeps a file changed on disk", demo,
       gearboxLoaded + "switch-window \"A-100, Gearbox (logged in as demo)\"\n"
                       "pick \"A-100, Gearbox/Uses (Part BOM)/A-200, Drive unit\"\nanswer Question yes\n"
                       "command QKTPdmWksCtxCheckOutCmdHdr\nswitch-window A-100.CATProduct\n"
                       "product set-property A-200.1 nomenclature \"Drive unit, sealed\"\n",
       [xmap] {
         std::string model = ReadTextFile(xmap + "/A-200.CATProduct");
         model += "\n<!-- changed by another program -->\n";
         ASSERT_TRUE(WriteTextFile(xmap + "/A-200.CATProduct", model));
       },
       "command QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\nanswer Question no\npress UpdateButton\n"
       "print dialog\nclose\nprint infolist\n",
       {"\"A-200.CATProduct\" was not saved, as you chose: its file \"" + xmap +
        "/A-200.CATProduct\" was changed on disk, and you kept that file rather than save the document over it."},
       {"could not be saved", "contact your administrator"},
       [xmap](const pdmserver::PdmServer& iPdm, const std::string&) {
         EXPECT_THAT(ReadTextFile(xmap + "/A-200.CATProduct"), ::testing::HasSubstr("changed by another program"));
         iPdm.ReadState([](const pdmserver::PdmStateView& v) {
           EXPECT_EQ(tst_demo_service::SavedBy(v, "D-200"), std::vector<std::string>{""});
         });
       },
       false},
      {"the load, after a new login, of a gearbox expanded whole whose drive unit another session took its only line",
       demo,
       gearboxLoaded + "answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n",
       [&] {
         // The other session takes the drive unit's one line, the bolts', out of the PDM.
         std::vector<std::string> other = environment;
         for (std::string& entry : other)
           if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File("xmap-other");
         std::filesystem::remove_all(m_folder.File("xmap-other"));
         std::filesystem::create_directories(m_folder.File("xmap-other"));
         ASSERT_TRUE(WriteTextFile(m_folder.File("delete-line.qkts"),
                                   login + "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\n"
                                           "set Assembly/item_number A-200\nok\nselect Assembly/AttributeList \"A-200, Drive "
                                           "unit\"\npress OpenInNewPdmWindowButton\ncancel\npick \"A-200, Drive unit\"\n"
                                           "command \"SingleExpandArasPart BOM->BOM\"\npick \"A-200, Drive unit/Uses "
                                           "(Part BOM)\"\nanswer Question yes\ndelete\n"));
         const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File("delete-line.qkts"), "--strict"},
                                                 "", other, m_folder.Path(), 240);
         ASSERT_EQ(run.exitCode, 0) << run.output;
       },
       login + gearboxLoaded + "print infolist\n",
       {"\"P-301.1\" of \"A-200\" is hidden and left out of the update: the PDM structure loaded has no such instance.",
        "\"P-301.2\" of \"A-200\" is hidden and left out of the update: the PDM structure loaded has no such instance."},
       {"was not expanded in the PDM window"},
       [](const pdmserver::PdmServer& iPdm, const std::string&) {
         iPdm.ReadState([](const pdmserver::PdmStateView& v) {
           EXPECT_EQ(v.state.Relation("R-3"), nullptr);
           EXPECT_NE(v.state.Item("P-301"), nullptr);
         });
       },
       true},
      {"the query dialog: a value holding the recently used values' separator", demo,
       "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Part\nset Part/material Steel\n"
       "answer PdmResponse ok\nok\nset Part/material \"Steel|Brass\"\nanswer PdmResponse ok\nok\n",
       nullptr, "print dialog\ncancel\n",
       {},
       {"\"Brass\""},
       [xmap](const pdmserver::PdmServer&, const std::string& iTold) {
         EXPECT_THAT(iTold, ::testing::HasSubstr("\"Steel\""));
         const std::string record = ReadTextFile(xmap + "/QKTUsedAttrVals.xml");
         EXPECT_THAT(record, ::testing::HasSubstr("recentlyUsedValues=\"Steel\""));
         EXPECT_THAT(record, ::testing::Not(::testing::HasSubstr("Brass")));
       }},
  };
  // Each situation against a PDM of its own, as its dataset holds it.
  m_server.Stop();
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    std::filesystem::remove_all(xmap);
    std::filesystem::create_directories(xmap);
    const std::string state = m_folder.File("state-" + std::to_string(++n));
    std::filesystem::create_directories(state);
    pdmserver::PdmStatefulOptions options;
    options.dataset = row.dataset;
    options.users = m_folder.File("users");
    options.stateOut = state;
    pdmserver::PdmServer pdm;
    std::string error;
    ASSERT_TRUE(pdm.UseDataset(options, &error)) << error;
    ASSERT_TRUE(pdm.Start(0, &error)) << error;
    for (std::string& variable : environment)
      if (variable.rfind("QKT_SOAP_TARGET_URL=", 0) == 0)
        variable = "QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(pdm.Port()) + "/QKTConnector";
    tst_demo_service::DemoShell shell(row.strict ? std::vector<std::string>{"--strict"} : std::vector<std::string>{},
                                      environment, m_folder.Path());
    ASSERT_TRUE(shell.Started());
    shell.Type(login + row.before + "# paused\n");
    ASSERT_TRUE(shell.ReadUntil("> # paused")) << shell.Output();
    if (row.between) row.between();
    shell.Type(row.after);
    shell.EndInput();
    EXPECT_EQ(shell.Finish(), 0) << shell.Output();
    const std::string told = shell.Output().substr(shell.Output().find("> # paused"));
    for (const std::string& text : row.told) EXPECT_THAT(told, ::testing::HasSubstr(text)) << shell.Output();
    for (const std::string& text : row.notTold) EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr(text)));
    if (row.check) row.check(pdm, told);
    pdm.Stop();
  }
}

// A due date typed in German is kept in the PDM's one form and read in English in the English
// form: the German user's dialog shows what was typed, the English user's the English form.
TEST_F(CadhostDemoDatesTest, ADueDateTypedInGermanIsReadInEnglishAsTheSameDay) {
  const TSTProgramRun run = RunWithUpdateItemForm("updateitem-languages.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(ItemHeld(m_server, "P-301", "due_date").value, "2027-03-01");
  const std::string request = ReadTextFile(m_folder.File("xmap/QKTUpdateItemRequest.xml"));
  EXPECT_THAT(request, ::testing::HasSubstr("<a name=\"due_date\">01.03.2027</a>")) << request;
}

// A session configuration the PDM refuses (an empty working folder, one with ".."): its reason in
// one message box, the dialog still open with what the user typed; the PDM keeps nothing of it,
// which the next use shows.
TEST_F(CadhostDemoDialogsTest, ARefusedSessionConfigurationIsToldAndKeepsNothing) {
  const TSTProgramRun run = Run("sessionconfig-refused.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("[Message box] Error 1004\nThe PDM system reported an error:\n"
                                               "The session setting \"working_directory\" needs a value.\n[Answer] OK\n"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("[Message box] Error 1004\nThe PDM system reported an error:\n"
                                               "The session setting \"working_directory\" cannot be "
                                               "\"/work/demo/../../etc\": a working folder is an absolute path without "
                                               "\".\" or \"..\" in it.\n[Answer] OK\n"));
  EXPECT_EQ(SettingsHeld(m_server, "demo"), pdmserver::PdmPairs());
}

// A class with more list-view attributes than a result list holds columns: the query lists the
// first ones and tells the user that the others are left out (a schema of the demo whose
// assemblies have 250 more list-view attributes).
TEST_F(CadhostDemoDialogsTest, AQueryWhoseClassHasMoreListViewAttributesThanColumnsSaysSo) {
  std::string schema = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
  const size_t assembly = schema.find("<object name=\"Assembly\"");
  ASSERT_NE(assembly, std::string::npos);
  const std::string form = "<form name=\"Query\">\n";
  const size_t query = schema.find(form, assembly);
  ASSERT_NE(query, std::string::npos);
  std::string fields, attributes;
  for (int i = 1; i <= 250; ++i) {
    const std::string name = "extra_" + std::to_string(i);
    fields += "        <formAttribute name=\"" + name + "\" widgetType=\"SingleLineEditor\" mode=\"update\" "
              "listViewRelevant=\"true\"/>\n";
    attributes += "    <attribute name=\"" + name + "\" displayName=\"" + name + "\"/>\n";
  }
  schema.insert(query + form.size(), fields);
  const size_t definitions = schema.find("    <attribute name=\"item_number\"");
  ASSERT_NE(definitions, std::string::npos);
  schema.insert(definitions, attributes);
  ASSERT_TRUE(WriteTextFile(m_folder.File("schema.xml"), schema));
  ASSERT_TRUE(WriteTextFile(m_folder.File("columns.qkts"),
                            "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\n"
                            "set QKTLoginUser demo\nset QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n"
                            "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\n"
                            "set Assembly/item_number A-*\nok\nprint infolist\n"));
  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File("columns.qkts"), "--strict"}, "",
                    WithSchema(Environment(tst_demo_service::kDemoPassword), m_folder.File("schema.xml")),
                    m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The result list of \"Assembly\" shows the first 199 of its 252 list-view "
                                               "attributes"));
}

// The demo's schema with a create form for CAD products (its file name typed in), written beside
// the test.
void WriteSchemaCreatingCadProducts(const TempFolder& iFolder) {
  std::string schema = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
  const size_t product = schema.find("<object name=\"CAD Product\"");
  ASSERT_NE(product, std::string::npos);
  const std::string query = "      <action name=\"Query\"/>\n";
  const size_t actions = schema.find(query, product);
  ASSERT_NE(actions, std::string::npos);
  schema.insert(actions + query.size(), "      <action name=\"Create\"/>\n");
  const std::string properties = "      <form name=\"Properties\">";
  const size_t forms = schema.find(properties, product);
  ASSERT_NE(forms, std::string::npos);
  schema.insert(forms, "      <form name=\"Create\">\n        <formAttribute name=\"native_file\" "
                       "widgetType=\"SingleLineEditor\" mode=\"update\"/>\n      </form>\n");
  ASSERT_TRUE(WriteTextFile(iFolder.File("schema.xml"), schema));
}

// A new CAD product whose file name a file of the exchange map holds: the user's own product
// "P-301.CATProduct", beside the bolt P-301 the session loaded. The user agrees to replace that
// file, but the new product's number is the bolt's, which the session knows, so the create is
// refused. The user is told, the PDM gets no item, and the user's file is back as it was (nothing
// left beside it).
TEST_F(CadhostDemoDialogsTest, ARefusedCreateOfACatiaFileLeavesTheFileTheUserAgreedToReplace) {
  ASSERT_NO_FATAL_FAILURE(WriteSchemaCreatingCadProducts(m_folder));
  const std::pair<size_t, size_t> countsBefore = ItemAndRelationCounts();
  const std::string usersFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document type=\"CATProduct\" format=\"1\">\n"
                                "  <Product partNumber=\"Mount\" nomenclature=\"the user's own work\"/>\n</Document>\n";
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap/P-301.CATProduct"), usersFile));
  ASSERT_TRUE(WriteTextFile(m_folder.File("create.qkts"),
                            "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\n"
                            "set QKTLoginUser demo\nset QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n"
                            "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Part\n"
                            "set Part/item_number P-301\nok\nselect Part/AttributeList \"P-301, Bolt M8, A\"\n"
                            "press OpenInNewPdmWindowButton\ncancel\npick \"P-301, Bolt M8, A\"\n"
                            "command QKTPdmWksCtxLoadStructureCmdHdr\n"
                            "command QKTGenWksCreateCmdHdr\nin QKTCreateDialog\nselect QKTCreateList \"CAD Product\"\n"
                            "ok\nin QKTCreateClassAttrsDialog\nset native_file P-301\n"
                            "answer Question yes\nanswer 1136 ok\nok\nprint infolist\n"));
  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File("create.qkts"), "--strict"}, "",
                    WithSchema(Environment(tst_demo_service::kDemoPassword), m_folder.File("schema.xml")),
                    m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("[Message box] File exists\nThe exchange map already holds a file of this "
                                               "name. Replace it with the new document?\n[Answer] Yes\n"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("[Message box] Error 1136\nThe object \"P-301\" already exists in the "
                                               "PDM system.\n[Answer] OK\n"));
  ExpectTheUsersFileBackAndNoItemMade("P-301.CATProduct", usersFile, countsBefore);
}

// The same replace, where the session knows no item of the new product's number, so the add-in
// lets the create go; the PDM then refuses it: its assembly A-100 holds that number (made, say, by
// another user meanwhile). The new, empty document leaves the session, the user's file is back as
// it was with nothing left beside it, the PDM gets no item, and the user is told both. Not strict:
// the failure shown in the update dialog is part of the story.
TEST_F(CadhostDemoDialogsTest, ACreateOfACatiaFileThatThePdmRefusesPutsBackTheFileTheUserAgreedToReplace) {
  ASSERT_NO_FATAL_FAILURE(WriteSchemaCreatingCadProducts(m_folder));
  const std::pair<size_t, size_t> countsBefore = ItemAndRelationCounts();
  const std::string usersFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document type=\"CATProduct\" format=\"1\">\n"
                                "  <Product partNumber=\"Frame\" nomenclature=\"the user's own work\"/>\n</Document>\n";
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap/A-100.CATProduct"), usersFile));
  ASSERT_TRUE(WriteTextFile(m_folder.File("create.qkts"),
                            "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\n"
                            "set QKTLoginUser demo\nset QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n"
                            "command QKTGenWksCreateCmdHdr\nin QKTCreateDialog\nselect QKTCreateList \"CAD Product\"\n"
                            "ok\nin QKTCreateClassAttrsDialog\nset native_file A-100\nanswer Question yes\nok\n"
                            "in QKTUpdateParamsDialog\npress UpdateButton\nin QKTCreateClassAttrsDialog\n"
                            "set item_number A-100\nset name Frame\nok\n"
                            "in QKTUpdateParamsDialog\nprint dialog\nclose\nprint infolist\nprint exmap\n"));
  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File("create.qkts")}, "",
                    WithSchema(Environment(tst_demo_service::kDemoPassword), m_folder.File("schema.xml")),
                    m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("[Message box] File exists\nThe exchange map already holds a file of this "
                                               "name. Replace it with the new document?\n[Answer] Yes\n"));
  EXPECT_THAT(run.output, ::testing::HasSubstr("The item number \"A-100\" is taken in the class"))
      << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The new item was not made in the PDM system: \"A-100.CATProduct\" in the "
                                               "exchange map is your file as it was, and the new document was closed."))
      << run.output;
  // Back while the session runs: the exchange map holds the user's file alone.
  EXPECT_THAT(run.output, ::testing::HasSubstr("> print exmap\nexmap\n  A-100.CATProduct " +
                                               std::to_string(usersFile.size()) + "\n  QktSoapClientSession-"));
  ExpectTheUsersFileBackAndNoItemMade("A-100.CATProduct", usersFile, countsBefore);
}

}  // namespace cadhost_demo_dialogs_tests
}  // namespace
