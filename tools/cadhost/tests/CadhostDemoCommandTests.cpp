// Commands of the workbenches and context menus end to end: session scripts of demo-commands/
// under --strict against the stateful PDM service of the demo dataset, with the demo schema (or a
// copy with one more relation class), two users ("demo" and "other"); each followed by what the
// service then holds and what the user saw.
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
#include "TSTLargeStructure.h"
#include "TSTRawSocket.h"

namespace {
namespace cadhost_demo_command_tests {

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::DemoShell;
using tst_demo_service::kDemoPassword;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kScripts = QKT_DEMO_COMMAND_SCRIPTS;

// The relations of that class from LEFT to RIGHT in the state the service saved ("state.xml").
size_t SavedRelations(const std::string& iStateFolder, const std::string& iClass, const std::string& iLeft,
                      const std::string& iRight) {
  const std::string saved = ReadTextFile(iStateFolder + "/state.xml");
  const std::string relation = "<a name=\"relationtype\">" + iClass + "</a><a name=\"source_relationship\">" + iLeft +
                               "</a><a name=\"related_relationship\">" + iRight + "</a>";
  size_t count = 0;
  for (size_t at = saved.find(relation); at != std::string::npos; at = saved.find(relation, at + 1)) ++count;
  return count;
}

class CadhostDemoCommandTest : public CadhostDemoServiceTest {
 protected:
  void SetUp() override {
    m_users = {"demo", "other"};
    CadhostDemoServiceTest::SetUp();
  }
  // The script of demo-commands/ under --strict, with the demo schema or the one given.
  TSTProgramRun RunScript(const std::string& iScript, const std::string& iSchema = "") {
    const std::vector<std::string> env =
        iSchema.empty() ? Environment(kDemoPassword) : WithSchema(Environment(kDemoPassword), iSchema);
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/" + iScript, "--strict"}, "", env,
                         m_folder.Path(), 240);
  }
  // The demo schema with one more relation class that joins assemblies to parts, so that a paste
  // of a part onto an assembly offers a list of two classes.
  std::string SchemaWithSpareParts() {
    std::string schema = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
    const std::string anchor = "    <relation name=\"Part CAD\"";
    const size_t at = schema.find(anchor);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return "";
    schema.insert(at,
                  "    <relation name=\"Part Spare\" displayName=\"NLS_PartSpare\" icon=\"I_QKTPartBom\" "
                  "createAllowed=\"true\" expandAllowed=\"false\">\n"
                  "      <leftToRightRelationship name=\"Spares\" displayName=\"NLS_Spares\"/>\n"
                  "      <leftObject name=\"Assembly\"/>\n      <rightObject name=\"Part\"/>\n    </relation>\n");
    const std::string file = m_folder.File("schema-spare.xml");
    EXPECT_TRUE(WriteTextFile(file, schema));
    return file;
  }
};

TEST_F(CadhostDemoCommandTest, CopyAttributesWorksOnOneObjectAndItsValuesGoIntoANewPart) {
  const TSTProgramRun run = RunScript("copy-attributes.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Two parts picked: the information that the command takes one object, as Execute gives it.
  EXPECT_THAT(run.output, HasSubstr("> command QKTPdmWksCtxCopyAttributesCmdHdr\n[Message box] Information 1037\n"
                                    "This command works on one selected object only.\n[Answer] OK\n"));
  EXPECT_THAT(run.output, Not(HasSubstr("Error 1510")));
  // The new parts: the user's numbers and names, the make-or-buy values of the bolt (copied in
  // the PDM window) and of the housing (copied from the query dialog's menu).
  struct Row {
    const char* number;
    const char* name;
    const char* makeBuy;
  };
  for (const Row& r : {Row{"P-400", "Bolt M10", "Buy"}, Row{"P-401", "Housing, welded", "Make"}})
    m_server.ReadState([&r](const pdmserver::PdmStateView& v) {
      const std::vector<std::string> keys = v.state.Match("Part", "item_number", r.number);
      ASSERT_EQ(keys.size(), 1u) << r.number;
      const pdmserver::PdmItem* part = v.state.Item(keys[0]);
      EXPECT_EQ(*part->Attr("name"), r.name);
      ASSERT_NE(part->Attr("make_buy"), nullptr);
      EXPECT_EQ(*part->Attr("make_buy"), r.makeBuy);
    });
}

TEST_F(CadhostDemoCommandTest, TheRelationUpdatesOfABomSessionRedrawTheirNodeAlongThePartStructure) {
  // The window (golden printout) shows the drive unit with its bolt; no box, no message.
  const TSTProgramRun run = RunScript("subcmprels.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("[Message box]")));
}

TEST_F(CadhostDemoCommandTest, TheUpdateFromTheWindowOfANewDrawingRunsInBomMode) {
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/W-900.CATDrawing", ReadTextFile(kScripts + "/W-900.CATDrawing")));
  const TSTProgramRun run = RunScript("drawing-update.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("internal error")));
  // The drawing shows no document of the PDM: its new part P-400 and the drawing with its file
  // reached the PDM, the drawing carrying the part's number.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(v.state.Match("Part", "item_number", "P-400").size(), 1u);
    const std::vector<std::string> drawings = v.state.Match("Drawing", "native_file", "W-900.CATDrawing");
    ASSERT_EQ(drawings.size(), 1u);
    const pdmserver::PdmItem* drawing = v.state.Item(drawings[0]);
    EXPECT_EQ(*drawing->Attr("item_number"), "P-400");
    EXPECT_EQ(drawing->versions.size(), 1u);
  });
}

// The relations the service holds, as "CLASS LEFT->RIGHT".
std::vector<std::string> RelationsHeld(const pdmserver::PdmServer& iServer) {
  std::vector<std::string> held;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    for (const auto& [cls, keys] : v.state.Classes())
      for (const std::string& key : keys)
        for (const std::string& rk : v.state.RelationsFrom(key)) {
          const pdmserver::PdmRelation* r = v.state.Relation(rk);
          held.push_back(r->cls + " " + r->left + "->" + r->right);
        }
  });
  std::sort(held.begin(), held.end());
  return held;
}

// The demo's relations before any script.
const std::vector<std::string> kDemoRelations = {
    "CAD Drawing D-100->W-100", "Part BOM A-100->A-200", "Part BOM A-100->P-300", "Part BOM A-200->P-301",
    "Part CAD A-100->D-100",    "Part CAD A-200->D-200", "Part CAD P-300->D-300", "Part CAD P-301->D-301"};

std::vector<std::string> DemoRelationsAnd(const std::string& iMore) {
  std::vector<std::string> all = kDemoRelations;
  all.push_back(iMore);
  std::sort(all.begin(), all.end());
  return all;
}

TEST_F(CadhostDemoCommandTest, APasteAfterANewLoginSaysThatTheCopiedObjectIsGone) {
  const TSTProgramRun run = RunScript("paste-after-login.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("> paste \"A-100, Gearbox\"\n[Message box] Information 1660\nThe copied object is "
                                    "no longer in this PDM session"));
  // Only the paste of the bolt copied again reached the PDM.
  EXPECT_EQ(RelationsHeld(m_server), DemoRelationsAnd("Part BOM A-100->P-301"));
  EXPECT_EQ(SavedRelations(m_folder.File("state"), "Part BOM", "A-100", "P-301"), 1u);
}

TEST_F(CadhostDemoCommandTest, APasteRefusedWhileTheListIsOpenLeavesTheListWithItsOwnPair) {
  const std::string schema = SchemaWithSpareParts();
  const TSTProgramRun run = RunScript("paste-refused.qkts", schema);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[Message box] Error 1012\nNo relation of the schema can relate \"Part\" to \"Part\"."));
  // The relation of the list's pair, and nothing between the two parts; so the saved state too.
  EXPECT_EQ(RelationsHeld(m_server), DemoRelationsAnd("Part BOM A-100->P-301"));
  EXPECT_EQ(SavedRelations(m_folder.File("state"), "Part BOM", "A-100", "P-301"), 1u);
  EXPECT_EQ(SavedRelations(m_folder.File("state"), "Part BOM", "P-301", "P-300"), 0u);
}

// The instance-name entries of the relations of that class from LEFT to RIGHT (a part number is
// looked up as the key of its one part), one text per relation ("" for a relation without any).
std::vector<std::string> InstanceNamesHeld(const pdmserver::PdmServer& iServer, const std::string& iClass,
                                           const std::string& iLeft, const std::string& iRightNumber) {
  std::vector<std::string> names;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    const std::vector<std::string> rights = v.state.Match("Part", "item_number", iRightNumber);
    for (const std::string& rk : v.state.RelationsFrom(iLeft)) {
      const pdmserver::PdmRelation* r = v.state.Relation(rk);
      if (r->cls != iClass || std::find(rights.begin(), rights.end(), r->right) == rights.end()) continue;
      std::string text;
      for (const auto& [name, value] : r->info)
        if (name == "CatiaInstanceName" || name == "CatiaInstanceNames") text += value;
      names.push_back(text);
    }
  });
  return names;
}

// A part created in the PDM and pasted below the drive unit: the relation of the paste names no
// instance, and the load brings the part in all the same, under the name CATIA gives it, in a
// new part document, and says nothing (golden printouts of the window, the list and the tree).
// The update sends the instance's name and placement to that relation (no second relation), so
// that the load after a new login finds the instance once, by its name (golden tree).
TEST_F(CadhostDemoCommandTest, APartPastedBelowAnAssemblyComesIntoTheStructureLoadedAndKeepsItsName) {
  const TSTProgramRun run = RunScript("paste-load.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("    P-400.1 [P-400] (P-400.CATPart) dirty\n"));
  EXPECT_EQ(InstanceNamesHeld(m_server, "Part BOM", "A-200", "P-400"), std::vector<std::string>{"P-400.1"});
  EXPECT_THAT(ReadTextFile(m_folder.File("state/state.xml")),
              ::testing::ContainsRegex("<a name=\"source_relationship\">A-200</a><a name=\"related_relationship\">P-[0-9]+"
                                       "</a>.*<v name=\"CatiaMatrix44\">1</v><v name=\"CatiaUnit\">1.0</v>"
                                       "<v name=\"CatiaInstanceName\">P-400.1</v>"));
}

// The force load after the gearbox's load: an instance added since (no relation names it) takes
// its part's values without a word; an instance of a part that is not from the PDM is named in
// box 1662, not reported as an internal error (golden tree: both instances stay as they are).
TEST_F(CadhostDemoCommandTest, TheForceLoadOfAnInstanceTheLoadDidNotRecord) {
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/X-1.CATPart", ReadTextFile(kScripts + "/X-1.CATPart")));
  const TSTProgramRun run = RunScript("force-load.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[Message box] Error 1662\n\"X-1.CATPart\" is not known to this PDM session"));
  EXPECT_THAT(run.output, Not(HasSubstr("Error 1510")));
}

// The demo's PDM with a standard part below the drive unit whose file is nowhere: no file
// object, and standard parts come from the exchange map.
class CadhostDemoStandardPartWithoutFileTest : public CadhostDemoServiceTest {
 protected:
  void SetUp() override {
    const std::string dataset = CopyDemoDataset();
    ASSERT_TRUE(InsertBefore(dataset + "/items.xml", "</items>",
                             "<o><a name=\"id\">P-302</a><a name=\"itemtype\">Part</a><a name=\"item_number\">P-302</a>"
                             "<a name=\"name\">Washer</a><a name=\"revision\">A</a><a name=\"state\">Released</a>"
                             "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktIsStandardPart\">true</v>"
                             "</a></o>\n"));
    ASSERT_TRUE(InsertBefore(dataset + "/relations.xml", "</relations>",
                             "<r><a name=\"id\">R-4</a><a name=\"relationtype\">Part BOM</a>"
                             "<a name=\"source_relationship\">A-200</a><a name=\"related_relationship\">P-302</a>"
                             "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaInstanceName\">P-302.1</v>"
                             "</a></r>\n"));
    StartService(dataset);
  }
};

// The structure loads without the washer (golden tree), and the information list names the
// part, its parent and the reason.
TEST_F(CadhostDemoStandardPartWithoutFileTest, AChildTheLoadLeavesOutIsNamedWithItsReason) {
  const TSTProgramRun run = RunStrictScript(kScripts + "/load-left-out.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("infolist: shown\n  Warnings:\n  \"P-302, Washer, A\" below \"A-200\" is not in the "
                                    "structure loaded: The file \"" + m_folder.File("xmap") + "/P-302.CATPart\" cannot be "
                                    "opened.\n"));
}

// The text of the last file version of the item; "" without one.
std::string LastFileOf(const pdmserver::PdmServer& iServer, const std::string& iKey) {
  std::string text;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    const pdmserver::PdmItem* item = v.state.Item(iKey);
    if (item && !item->versions.empty()) text = ReadTextFile(item->versions.back().path);
  });
  return text;
}

TEST_F(CadhostDemoCommandTest, TheLogoutNamesChangedDocumentsWithoutWindowsAndTheNextLoginCanSendThem) {
  const TSTProgramRun run = RunScript("logout-changed.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[Message box] Log out\nSome CATIA documents of the PDM system are changed and not "
                                    "yet saved into the PDM system.\nDo you really want to log out?\n"
                                    "P-300.CATPart\nA-200.CATProduct\n[Answer] No\n"));
  // The update after the new login made no item (the demo's nine stay); the one after the new
  // load sent the drive unit's new name and file, and the released housing stayed local.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    size_t items = 0;
    for (const auto& [cls, keys] : v.state.Classes()) items += keys.size();
    EXPECT_EQ(items, 9u);
    std::string nomenclature;
    for (const auto& [name, text] : v.state.Item("A-200")->info)
      if (name == "CatiaNomenclature") nomenclature = text;
    EXPECT_EQ(nomenclature, "Drive unit, sealed");
  });
  EXPECT_THAT(LastFileOf(m_server, "D-200"), HasSubstr("Drive unit, sealed"));
  EXPECT_THAT(LastFileOf(m_server, "D-300"), Not(HasSubstr("Housing, cast")));
}

// Who holds the lock of the item; "" when nobody does.
std::string LockOf(const pdmserver::PdmServer& iServer, const std::string& iKey) {
  std::string user = "(no item)";
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    if (const pdmserver::PdmItem* item = v.state.Item(iKey)) user = item->lockedBy;
  });
  return user;
}

TEST_F(CadhostDemoCommandTest, CheckOutAndCheckInFromTheProductMenu) {
  const TSTProgramRun run = RunScript("product-checkinout.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The other user's lock refused the check-out with the reason; after the new login the drive
  // unit's model was unknown until the structure was loaded again.
  EXPECT_THAT(run.output, HasSubstr("[Message box] Error 1131\nYou are not allowed to lock this object."));
  EXPECT_THAT(run.output, HasSubstr("[Message box] Error 1662\n\"A-200.CATProduct\" is not known to this PDM session"));
  EXPECT_THAT(run.output, Not(HasSubstr("Error 1510")));
  EXPECT_EQ(LockOf(m_server, "D-200"), "demo");
  EXPECT_EQ(LockOf(m_server, "D-301"), "");
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  // One item a line: the lock on the drive unit's model's own line.
  EXPECT_THAT(saved, ::testing::ContainsRegex("<o><a name=\"id\">D-200</a>[^\n]*QktIsCheckedOutBy\">demo<"));
  // The product menu acts on the models, never on the parts.
  EXPECT_EQ(LockOf(m_server, "A-200"), "");
  EXPECT_EQ(LockOf(m_server, "P-301"), "");
}

// The printouts of "print headers" in the transcript, in order.
std::vector<std::string> HeaderPrintouts(const std::string& iOutput) {
  std::vector<std::string> printouts;
  const std::string statement = "> print headers\n";
  for (size_t at = iOutput.find(statement); at != std::string::npos; at = iOutput.find(statement, at + 1)) {
    const size_t begin = at + statement.size();
    const size_t end = iOutput.find("\n> ", begin);
    printouts.push_back(iOutput.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin));
  }
  return printouts;
}

TEST_F(CadhostDemoCommandTest, CheckOutAndCheckInFromTheModelWorkbench) {
  const TSTProgramRun run = RunScript("model-checkinout.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> headers = HeaderPrintouts(run.output);
  ASSERT_EQ(headers.size(), 4u) << run.output;
  const std::string kOffered[] = {
      // Locked by the other user, then unknown after the new login: neither is offered.
      "header QKTModWksCheckInCmdHdr unavailable\nheader QKTModWksCheckOutCmdHdr unavailable\n",
      "header QKTModWksCheckInCmdHdr unavailable\nheader QKTModWksCheckOutCmdHdr unavailable\n",
      // After the check-out in the product window the check-in, after the check-in the check-out.
      "header QKTModWksCheckInCmdHdr available\nheader QKTModWksCheckOutCmdHdr unavailable\n",
      "header QKTModWksCheckInCmdHdr unavailable\nheader QKTModWksCheckOutCmdHdr available\n"};
  for (size_t i = 0; i < headers.size(); ++i) EXPECT_THAT(headers[i], HasSubstr(kOffered[i])) << i;
  EXPECT_THAT(run.output, HasSubstr("Do you really want to check out:\nA-100, A-100.CATProduct, 1\n[Answer] No\n"));
  EXPECT_EQ(LockOf(m_server, "D-100"), "");
  EXPECT_EQ(LockOf(m_server, "A-100"), "");
}

TEST_F(CadhostDemoCommandTest, ACheckOutThroughASecondWindowOfWhatTheUserHoldsSaysSoAndSendsNothing) {
  // The housing checked out through the gearbox's window: its check-out through its own window
  // tells the user that they hold it and asks nothing; the check-in gives it back, and a second
  // check-in through the other window tells that the housing is no longer checked out to them.
  const TSTProgramRun run = RunScript("checkout-twowindows.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("> command QKTPdmWksCtxCheckOutCmdHdr\n> print infolist\ninfolist: shown\n"
                                    "  Warnings:\n  \"P-300, Housing, A\" is already checked out to you; it was not "
                                    "checked out again.\n"));
  EXPECT_THAT(run.output, HasSubstr("> command QKTPdmWksCtxCheckInCmdHdr\n> print infolist\ninfolist: shown\n"
                                    "  Warnings:\n  \"P-300, Housing, A\" was not checked in: it is not checked out"));
  EXPECT_THAT(run.output, Not(HasSubstr("Error 1131")));
  EXPECT_THAT(run.output, Not(HasSubstr("Error 1132")));
  // The refused ones asked nothing (a request goes only after the question): one check-out and
  // one check-in were asked and sent; the housing is nobody's.
  const auto count = [&run](const std::string& iText) {
    size_t n = 0;
    for (size_t at = run.output.find(iText); at != std::string::npos; at = run.output.find(iText, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Do you really want to check out:"), 1u) << run.output;
  EXPECT_EQ(count("Do you really want to check in:"), 1u) << run.output;
  EXPECT_EQ(LockOf(m_server, "P-300"), "");
}

TEST_F(CadhostDemoCommandTest, ACheckInOfChangesNotInThePdmKeepsTheLockUntilTheUpdateSentThem) {
  const TSTProgramRun run = RunScript("checkin-unsent.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Left out while the change was only in the session: the part alone asked nothing, the model
  // picked with the housing's left the housing alone in the question, and the housing went in.
  EXPECT_THAT(run.output, HasSubstr("> command QKTPdmWksCtxCheckInCmdHdr\n> print infolist\n"));
  EXPECT_THAT(run.output, HasSubstr("> command QKTGenWksCtxCheckInCmdHdr\n[Message box] Check in\n"
                                    "Do you really want to check in:\nP-300, P-300.CATPart\n[Answer] Yes\n"));
  EXPECT_EQ(LockOf(m_server, "D-300"), "");
  // The change reached the PDM, and the locks went back only after it.
  EXPECT_THAT(LastFileOf(m_server, "D-200"), HasSubstr("Drive unit, sealed"));
  EXPECT_EQ(LockOf(m_server, "D-200"), "");
  EXPECT_EQ(LockOf(m_server, "A-200"), "");
}

TEST_F(CadhostDemoCommandTest, RegisterSendsANewPartToThePdmOnce) {
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/P-900.CATPart", ReadTextFile(kScripts + "/P-900.CATPart")));
  const TSTProgramRun run = RunScript("register.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> headers = HeaderPrintouts(run.output);
  ASSERT_EQ(headers.size(), 2u) << run.output;
  EXPECT_THAT(headers[0], HasSubstr("header QKTGenWksRegisterCmdHdr available\n"));
  EXPECT_THAT(headers[1], HasSubstr("header QKTGenWksRegisterCmdHdr unavailable\n"));
  // The product menu's register header has no command, and the menu's own header only fills the
  // menu: neither is ever offered.
  for (const std::string& printout : headers) {
    EXPECT_THAT(printout, HasSubstr("header QKTGenWksCtxRegisterCATIAFilesCmdHdr unavailable\n"));
    EXPECT_THAT(printout, HasSubstr("header QKTGenWksPrdCtxMenuCmdHdr unavailable\n"));
  }
  // One part P-900 with its CATIA file item and the file, whatever the new login tried.
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    const std::vector<std::string> parts = v.state.Match("Part", "item_number", "P-900");
    const std::vector<std::string> files = v.state.Match("CAD Document", "item_number", "P-900");
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(files.size(), 1u);
    const pdmserver::PdmItem* file = v.state.Item(files[0]);
    ASSERT_EQ(file->versions.size(), 1u);
    EXPECT_THAT(ReadTextFile(file->versions.back().path), HasSubstr("partNumber=\"P-900\""));
  });
}

TEST_F(CadhostDemoCommandTest, APartDeletedInThePdmLeavesNoRecordAndIsRegisteredAgain) {
  // The exchange map (golden printout) keeps the file without its record; the second register
  // shows the same dialog as the first. The PDM holds the second part with the file, and the
  // first one no more.
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/P-900.CATPart", ReadTextFile(kScripts + "/P-900.CATPart")));
  const TSTProgramRun run = RunScript("register-delete.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    const std::vector<std::string> parts = v.state.Match("Part", "item_number", "P-900");
    const std::vector<std::string> files = v.state.Match("CAD Document", "item_number", "P-900");
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(v.state.Item(files[0])->versions.size(), 1u);
  });
}

// A part the PDM holds without a CATIA file (P-309, "Spacer"; checked out by the user given, if
// any), and Spacer.CATPart carrying its number in the exchange map.
class CadhostDemoRegisterExistingTest : public CadhostDemoCommandTest {
 protected:
  void SetUp() override {}
  void Serve(const std::string& iHolder) {
    m_users = {"demo", "other"};
    ASSERT_TRUE(m_folder.Ok());
    const std::string dataset = CopyDemoDataset();
    const std::string held = iHolder.empty() ? "" : "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktIsCheckedOutBy\">" +
                                                        iHolder + "</v></a>";
    ASSERT_TRUE(InsertBefore(dataset + "/items.xml", "</items>",
                             "<o><a name=\"id\">P-309</a><a name=\"itemtype\">Part</a><a name=\"item_number\">P-309</a>"
                             "<a name=\"name\">Spacer</a><a name=\"revision\">A</a><a name=\"state\">In Work</a>"
                             "<a name=\"make_buy\">Make</a>" + held + "</o>\n"));
    StartService(dataset);
    ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/Spacer.CATPart", ReadTextFile(kScripts + "/Spacer.CATPart")));
  }
  // The items of the number P-309 the PDM holds, by class.
  std::map<std::string, std::vector<std::string>> ItemsOfTheNumber() {
    std::map<std::string, std::vector<std::string>> items;
    m_server.ReadState([&items](const pdmserver::PdmStateView& v) {
      for (const char* cls : {"Part", "Assembly", "CAD Document", "CAD Product"})
        for (const std::string& key : v.state.Match(cls, "item_number", "P-309")) items[cls].push_back(key);
    });
    return items;
  }
};

// Register ties the file to the part: the PDM holds the one part P-309 with its new CATIA file
// item and the file's one version (also in the state it saved), related to it; the register is
// no longer offered for the document.
TEST_F(CadhostDemoRegisterExistingTest, RegisterTiesTheFileToThePartThePdmHoldsWithoutOne) {
  Serve("");
  const TSTProgramRun run = RunScript("register-existing.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("| done |")) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("is taken in the class"))) << run.output;
  EXPECT_THAT(run.output, HasSubstr("header QKTGenWksRegisterCmdHdr unavailable\n"));
  const auto items = ItemsOfTheNumber();
  ASSERT_EQ(items.count("Part"), 1u);
  EXPECT_EQ(items.at("Part"), std::vector<std::string>({"P-309"}));
  ASSERT_EQ(items.count("CAD Document"), 1u);
  ASSERT_EQ(items.at("CAD Document").size(), 1u);
  const std::string file = items.at("CAD Document")[0];
  m_server.ReadState([&file](const pdmserver::PdmStateView& v) {
    EXPECT_TRUE(v.transactions.empty());
    const pdmserver::PdmItem* item = v.state.Item(file);
    ASSERT_NE(item->Attr("native_file"), nullptr);
    EXPECT_EQ(*item->Attr("native_file"), "Spacer.CATPart");
    ASSERT_EQ(item->versions.size(), 1u);
    EXPECT_THAT(ReadTextFile(item->versions.back().path), HasSubstr("partNumber=\"P-309\""));
    std::vector<std::string> related;
    for (const std::string& rk : v.state.RelationsFrom("P-309"))
      if (v.state.Relation(rk)->cls == "Part CAD") related.push_back(v.state.Relation(rk)->right);
    EXPECT_EQ(related, std::vector<std::string>({file}));
  });
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, HasSubstr("<a name=\"native_file\">Spacer.CATPart</a>"));
}

// The part checked out by another user takes no file: the update says so before anything is
// sent and names what to do; the PDM holds the part alone, as before.
TEST_F(CadhostDemoRegisterExistingTest, APartCheckedOutByAnotherUserIsNamedAndNothingIsSent) {
  Serve("other");
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/register-existing.qkts"}, "",
                                          Environment(kDemoPassword), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("\"Spacer.CATPart\" carries the number \"P-309\" of a Part item that the PDM system "
                                    "holds without a CATIA file, and other has that item checked out"))
      << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("is taken in the class"))) << run.output;
  const auto items = ItemsOfTheNumber();
  EXPECT_EQ(items.count("CAD Document"), 0u);
  ASSERT_EQ(items.count("Part"), 1u);
  EXPECT_EQ(items.at("Part").size(), 1u);
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); });
}

// Two users register a part of one number, each from an exchange map of his own: the PDM keeps
// the first one's part, file object and file, and refuses the second register with its reason,
// which the second user reads in the update dialog; nothing of the second request is kept. The
// second user's retry with another part number is refused for the file name the first one's file
// object has.
TEST_F(CadhostDemoCommandTest, ASecondRegisterOfATakenPartNumberIsRefusedWithItsReason) {
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap") + "/P-900.CATPart", ReadTextFile(kScripts + "/P-900.CATPart")));
  const TSTProgramRun first = RunScript("register.qkts");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  std::filesystem::create_directories(m_folder.File("xmap-other"));
  std::string other = ReadTextFile(kScripts + "/P-900.CATPart");
  other.replace(other.find("nomenclature=\"Cover\""), 20, "nomenclature=\"Lid\"");
  ASSERT_TRUE(WriteTextFile(m_folder.File("xmap-other") + "/P-900.CATPart", other));
  std::vector<std::string> env = Environment(kDemoPassword);
  for (std::string& entry : env)
    if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File("xmap-other");
  const TSTProgramRun second =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/register-taken.qkts"}, "", env, m_folder.Path(), 240);
  EXPECT_EQ(second.exitCode, 0) << second.output;
  EXPECT_THAT(second.output, HasSubstr("header QKTGenWksRegisterCmdHdr available\n"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    const std::vector<std::string> parts = v.state.Match("Part", "item_number", "P-900");
    const std::vector<std::string> files = v.state.Match("CAD Document", "item_number", "P-900");
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(v.state.Match("CAD Document", "native_file", "P-900.CATPart").size(), 1u);
    EXPECT_TRUE(v.state.Match("Part", "item_number", "P-901").empty());
    const pdmserver::PdmItem* file = v.state.Item(files[0]);
    ASSERT_EQ(file->versions.size(), 1u);
    EXPECT_THAT(ReadTextFile(file->versions.back().path), HasSubstr("nomenclature=\"Cover\""));
    EXPECT_TRUE(v.transactions.empty());
  });
}

TEST_F(CadhostDemoCommandTest, ARelationPastedThroughOneWindowShowsInTheOtherWindowOverTheSameItem) {
  // The drive unit's window (golden printouts) shows the housing after the paste in the other
  // window and after each refresh, and the user is told of each refresh; the PDM holds the one
  // relation the paste made, the refreshes sent nothing that changes it.
  const TSTProgramRun run = RunScript("refresh-windows.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(RelationsHeld(m_server), DemoRelationsAnd("Part BOM A-200->P-300"));
  EXPECT_EQ(SavedRelations(m_folder.File("state"), "Part BOM", "A-200", "P-300"), 1u);
  const std::string told = "[Message box] The PDM window was refreshed from the PDM system.";
  const size_t first = run.output.find(told);
  ASSERT_NE(first, std::string::npos) << run.output;
  EXPECT_NE(run.output.find(told, first + 1), std::string::npos) << run.output;
}

TEST_F(CadhostDemoCommandTest, TheRefreshAfterTheStructureChangedBehindTheSessionShowsWhatThePdmHolds) {
  // The window and the PDM graph (golden printouts) show the bolt below the drive unit and
  // neither the housing nor the shim; the PDM is left as it was.
  const TSTProgramRun run = RunScript("refresh-changed.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(RelationsHeld(m_server), kDemoRelations);
}

TEST_F(CadhostDemoCommandTest, TheRefreshOfAWindowShowingAnItemAnotherUserHoldsRefreshesIt) {
  // The other user holds the gearbox model: the PDM answers the window's data all the same (a
  // read needs no lock), the user is told that the window was refreshed, the information list
  // (golden printout) holds nothing, and the lock stays the other user's.
  const TSTProgramRun run = RunScript("refresh-locked.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[Message box] The PDM window was refreshed from the PDM system."));
  EXPECT_THAT(run.output, Not(HasSubstr("were not refreshed")));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(v.state.Item("D-100")->lockedBy, "other"); });
  EXPECT_EQ(RelationsHeld(m_server), kDemoRelations);
}

TEST_F(CadhostDemoCommandTest, TheRefreshOfAWindowThatShowsAnItemDeletedInThePdmSaysWhatWasNotRefreshed) {
  // The shim the window shows is no item of the PDM: the information list (golden printout) gives
  // the PDM's answer and says that the window's data were not refreshed; no box says that the
  // window was.
  const TSTProgramRun run = RunScript("refresh-gone.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, Not(HasSubstr("The PDM window was refreshed")));
  EXPECT_EQ(RelationsHeld(m_server), kDemoRelations);
}

TEST_F(CadhostDemoCommandTest, ADeleteInAPdmWindowTakesTheLinesOfTheDeletedObjectOutOfTheQueryDialog) {
  // The user is told what the PDM deleted; the window loses the gearbox, and the query dialog
  // shown again lists the drive unit only (golden printouts). The PDM holds neither the gearbox
  // nor its model and drawing, nor the gearbox's bill of material.
  const TSTProgramRun run = RunScript("delete-query-lines.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    for (const char* key : {"A-100", "D-100", "W-100"}) EXPECT_EQ(v.state.Item(key), nullptr) << key;
    EXPECT_NE(v.state.Item("A-200"), nullptr);
  });
  const std::string saved = ReadTextFile(m_folder.File("state") + "/state.xml");
  EXPECT_THAT(saved, Not(HasSubstr("<a name=\"id\">A-100</a>")));
  EXPECT_THAT(saved, Not(HasSubstr("<a name=\"source_relationship\">A-100</a>")));
}

// The answers of a paste, a promote, a create below an object and a delete in PDM windows are
// lost after the PDM carried the requests out (a schema whose parts have a create form below an
// assembly). After each the user reads that the PDM may have carried it out, the windows show
// what the PDM holds (read again), and the user reads what the PDM had done: the housing below
// the drive unit (one line), the drive unit's new state, the gearbox gone from its window and
// from the query dialog. The create tried again is refused with the PDM's reason.
// A revise whose answer is lost: the PDM made revision B; the user is told so from what the PDM
// holds, and the revise again sends nothing and makes no third revision.
TEST_F(CadhostDemoCommandTest, ALostAnswerOfAReviseTellsTheNewRevisionAndTheRetryMakesNoOther) {
  TSTAnswerDropProxy proxy(m_server.Port(), std::string("name=\"revise\""));
  ASSERT_GT(proxy.Port(), 0);
  // Not under --strict: the first revise ends in a failure, and the story goes on.
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/lost-revise.qkts"}, "",
                                          EnvironmentThrough(proxy.Port()), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(proxy.DroppedCount(), 1);
  const size_t retry = run.output.find("# the retry");
  ASSERT_NE(retry, std::string::npos) << run.output;
  EXPECT_THAT(run.output.substr(0, retry),
              HasSubstr("The PDM had revised \"P-301, Bolt M8, A\" before the answer of the revise was lost: it holds "
                        "revision B of it now."))
      << run.output;
  EXPECT_THAT(run.output.substr(retry),
              HasSubstr("\"P-301, Bolt M8, A\" was not changed (revise): the PDM system holds revision B of it"))
      << run.output;
  // Revision A and the one revision B of the bolt, in the PDM's saved state.
  const std::string state = ReadTextFile(m_folder.File("state") + "/state.xml");
  const std::regex part("<a name=\"itemtype\">Part</a><a name=\"item_number\">P-301</a>.*?<a name=\"revision\">([A-Z])</a>");
  std::vector<std::string> revisions;
  for (auto it = std::sregex_iterator(state.begin(), state.end(), part); it != std::sregex_iterator(); ++it)
    revisions.push_back((*it)[1]);
  EXPECT_EQ(revisions, (std::vector<std::string>{"A", "B"})) << state;
}

TEST_F(CadhostDemoCommandTest, LostAnswersOfAPasteAPromoteACreateAndADeleteLeaveWhatThePdmHoldsInTheWindows) {
  const std::string schema = SchemaWithContextCreate();
  ASSERT_FALSE(schema.empty());
  TSTAnswerDropProxy proxy(m_server.Port(), {"name=\"createRelation\"", ">Promote<", "name=\"contextCreateItem\"",
                                             "name=\"delete\""});
  ASSERT_GT(proxy.Port(), 0);
  const std::vector<std::string> env = WithSchema(EnvironmentThrough(proxy.Port()), schema);
  // Not under --strict: the commands end in failures, and the story goes on.
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/lost-answers.qkts"}, "", env,
                                          m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(proxy.DroppedCount(), 4);
  EXPECT_THAT(run.output, HasSubstr("[Message box] Error 1299\nThe request \"ContextCreateItem\" got no answer: the PDM "
                                    "may have carried it out"));
  EXPECT_THAT(run.output, HasSubstr("PDM error: The item number \"SH-3\" is taken in the class \"Part\""));
  EXPECT_THAT(run.output, HasSubstr("[Message box] Error 1299\nThe request \"CreateRelation\" got no answer: the PDM may "
                                    "have carried it out"));
  EXPECT_THAT(run.output, HasSubstr("> print window\nwindow \"A-200, Drive unit (logged in as demo)\" document \"2.QKTDoc\" "
                                    "current visible background 0.90 0.93 0.96\nA-200, Drive unit *\n  Uses (Part BOM)\n"
                                    "    P-301, Bolt M8, A\n  Uses (Part BOM)\n    P-300, Housing, A\n>"));
  EXPECT_THAT(run.output, HasSubstr("  The PDM had promoted \"A-200, Drive unit\" before the answer of the promote was lost: "
                                    "its state is \"In Review\" now."));
  EXPECT_THAT(run.output, HasSubstr("  The PDM had deleted \"A-100, Gearbox\" before the answer of the delete was lost: "
                                    "it is taken out of the windows and lists."));
  const std::string afterDelete = run.output.substr(run.output.rfind("> delete"));
  EXPECT_THAT(afterDelete, HasSubstr("> print window\nwindow \" (logged in as demo)\""));
  EXPECT_THAT(afterDelete, Not(HasSubstr("A-100, Gearbox |")));
  EXPECT_THAT(afterDelete, HasSubstr("rows [\"A-200, Drive unit | A-200 | Drive unit\"]"));
  EXPECT_EQ(SavedRelations(m_folder.File("state"), "Part BOM", "A-200", "P-300"), 1u);
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_EQ(*v.state.Item("A-200")->Attr("state"), "In Review");
    EXPECT_EQ(v.state.Item("A-100"), nullptr);
    EXPECT_EQ(v.state.Match("Part", "item_number", "SH-3").size(), 1u);
  });
}

// The answers of the check-outs and check-ins of the drive unit's model (an assembly) and the
// bolt's model (a part) from the product window are lost after the PDM carried them out, then the
// answer of the logout, then, after the new login and load, those of the check-out and check-in of
// the drive unit itself from the PDM window (the PDM locks its model with it). After each lost
// answer the user reads what the PDM did; a retry sends nothing and says why; the documents
// checked out take the user's changes into the PDM; everything ends checked in.
TEST_F(CadhostDemoCommandTest, LostAnswersOfCheckOutsCheckInsAndALogoutTellWhatThePdmDidAndTheRetriesEnd) {
  TSTAnswerDropProxy proxy(m_server.Port(), {"name=\"checkOut\"", "name=\"checkOut\"", "name=\"checkIn\"",
                                             "name=\"checkIn\"", ":logout>", "name=\"checkOut\"",
                                             "name=\"checkIn\""});
  ASSERT_GT(proxy.Port(), 0);
  // Not under --strict: the lost answers end the commands in failures, and the story goes on.
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/lost-locks.qkts"}, "",
                                          EnvironmentThrough(proxy.Port()), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(proxy.DroppedCount(), 7);
  EXPECT_THAT(run.output, Not(HasSubstr("internal error")));
  for (const char* target : {"A-200, A-200.CATProduct, 1", "P-301, P-301.CATPart", "A-200, Drive unit"}) {
    const std::string name = std::string("\"") + target + "\"";
    EXPECT_THAT(run.output, HasSubstr("  The PDM had checked out " + name + " before the answer of the check-out was "
                                      "lost: it is checked out to demo now, and the check-out is done.\n"));
    EXPECT_THAT(run.output, HasSubstr("  The PDM had checked in " + name + " before the answer of the check-in was "
                                      "lost: it is not checked out any more, and the check-in is done.\n"));
  }
  // The retries in the product window tell that the PDM did it already: of the models, and of
  // the drive unit's model after the drive unit's lost answers (after the new login).
  const size_t relogin = run.output.find("> command QKTGenWksLogoutCmdHdr");
  ASSERT_NE(relogin, std::string::npos);
  for (const char* model : {"A-200, A-200.CATProduct, 1", "P-301, P-301.CATPart"}) {
    const std::string name = std::string("\"") + model + "\"";
    EXPECT_THAT(run.output, HasSubstr(name + " is already checked out to you; it was not checked out again."));
    EXPECT_THAT(run.output, HasSubstr(name + " was not checked in: it is not checked out (it was checked in already)."));
  }
  EXPECT_THAT(run.output.substr(relogin), HasSubstr("\"A-200, A-200.CATProduct, 1\" is already checked out to you"));
  EXPECT_THAT(run.output.substr(relogin), HasSubstr("\"A-200, A-200.CATProduct, 1\" was not checked in: it is not "
                                                    "checked out"));
  // One check-out and one check-in of each reached the PDM: the retries sent nothing.
  std::vector<std::string> sent;
  for (const std::string& request : proxy.Requests()) {
    const std::string text = TSTSoapRequestText(request);
    std::smatch m;
    if (std::regex_search(text, m, std::regex("function name=\"(check(?:Out|In))\".*?<a name=\"id\">([^<]*)<")))
      sent.push_back(m[1].str() + " " + m[2].str());
  }
  EXPECT_EQ(sent, std::vector<std::string>({"checkOut D-200", "checkOut D-301", "checkIn D-200", "checkIn D-301",
                                            "checkOut A-200", "checkIn A-200"}));
  // Checked out after the lost answers, the documents were writable: the updates sent them.
  EXPECT_THAT(run.output, HasSubstr("\"P-301.CATPart | P-301, P-301.CATPart |  | demo | Released | update | done"));
  EXPECT_THAT(run.output, HasSubstr("\"A-200.CATProduct | A-200, A-200.CATProduct, 1 |  | demo | In Work | update | "
                                    "done | 0 | 1\""));
  EXPECT_THAT(run.output, Not(HasSubstr("Nothing was updated")));
  EXPECT_THAT(LastFileOf(m_server, "D-200"), HasSubstr("Drive unit, sealed twice"));
  EXPECT_THAT(LastFileOf(m_server, "D-301"), HasSubstr("Bolt M8, zinc"));
  for (const char* key : {"A-200", "D-200", "D-301"}) EXPECT_EQ(LockOf(m_server, key), "") << key;
  EXPECT_THAT(ReadTextFile(m_folder.File("state") + "/state.xml"), Not(HasSubstr("QktIsCheckedOutBy\">demo<")));
  // The logout whose answer was lost told nothing more; the next login queries as usual.
  EXPECT_THAT(run.output, HasSubstr("Do you really want to log out of the PDM system?\n[Answer] Yes\n"
                                    "> command QKTGenWksLoginCmdHdr\n"));
  EXPECT_THAT(run.output, HasSubstr("rows [\"A-100, Gearbox | A-100 | Gearbox\"]"));
}

// The statements of a script of demo-commands/ as typed at the shell's prompt: comments left out.
std::string TypedStatements(const std::string& iScript) {
  std::istringstream in(ReadTextFile(kScripts + "/" + iScript));
  std::string statements;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') statements += line + "\n";
  return statements;
}

// The demo user queried the drive unit with its bolt and the gearbox; another user then took the
// bolt out of the drive unit and checked the gearbox out. What the demo user does over the
// windows of that query is refused, creates nothing and changes nothing: the paste of the bolt
// onto the gearbox before anything is sent, as the gearbox was checked out since the query (which
// the window shows from then on); with the PDM's reason the delete of the relation already gone,
// the gearbox's promote, the delete of its newest file and its delete. The check-in of the
// gearbox tells who holds it now (as the PDM holds it) and sends nothing. An expand of the drive
// unit shows it without the bolt.
TEST_F(CadhostDemoCommandTest, ActionsOverAQueryThatAnotherUserChangedSinceAreRefusedWithTheirReason) {
  std::vector<std::string> environment = Environment(kDemoPassword);
  DemoShell demo({}, environment, m_folder.Path());
  ASSERT_TRUE(demo.Started());
  demo.Type(TypedStatements("stale-query-demo.qkts"));
  ASSERT_TRUE(demo.ReadUntil("A-200, Drive unit *\n  Uses (Part BOM)\n    P-301, Bolt M8, A\n")) << demo.Output();
  for (std::string& entry : environment)
    if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File("xmap2");
  std::filesystem::create_directories(m_folder.File("xmap2"));
  const TSTProgramRun other = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/stale-query-other.qkts", "--strict"},
                                            "", environment, m_folder.Path(), 240);
  ASSERT_EQ(other.exitCode, 0) << other.output;
  demo.Type(TypedStatements("stale-query-demo-on.qkts"));
  demo.EndInput();
  EXPECT_EQ(demo.Finish(), 0) << demo.Output();
  const std::string& told = demo.Output();
  EXPECT_THAT(told, HasSubstr("PDM error: There is no relation \"R-3\"."));
  size_t refusals = 0;
  for (size_t at = told.find("PDM error: \"A-100\" is checked out by other."); at != std::string::npos;
       at = told.find("PDM error: \"A-100\" is checked out by other.", at + 1))
    ++refusals;
  EXPECT_EQ(refusals, 3u) << told;
  EXPECT_THAT(told, HasSubstr("> paste \"A-100, Gearbox\"\n> print window\nwindow \"A-100, Gearbox (logged in as demo)\" "
                              "document \"3.QKTDoc\" current visible background 0.90 0.93 0.96\nA-100, Gearbox (The object "
                              "is checked out by other.) *\n> print infolist\ninfolist: shown\n  Errors:\n  \"A-100, "
                              "Gearbox\" was not changed (new relation): other checked it out in the PDM system after "
                              "your session loaded it, so nothing was sent.\n"));
  EXPECT_THAT(told, HasSubstr("> command QKTPdmWksCtxCheckInCmdHdr\n> print infolist\ninfolist: shown\n  Warnings:\n"
                              "  \"A-100, Gearbox (The object is checked out by other.)\" was not checked in: it is "
                              "checked out by other, not to you.\n"));
  EXPECT_THAT(told, HasSubstr("window \"A-100, Gearbox (The object is checked out by other.) (logged in as demo)\""));
  EXPECT_THAT(told, Not(HasSubstr("1510")));
  EXPECT_THAT(told, ::testing::EndsWith("> print window\nwindow \"A-200, Drive unit (logged in as demo)\" document \"2.QKTDoc\" "
                                        "current visible background 0.90 0.93 0.96\nA-200, Drive unit *\n"));
  // The PDM: the demo's relations less the bolt below the drive unit; the gearbox in work and the
  // other user's; so the saved state.
  std::vector<std::string> held = kDemoRelations;
  held.erase(std::find(held.begin(), held.end(), "Part BOM A-200->P-301"));
  EXPECT_EQ(RelationsHeld(m_server), held);
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    const pdmserver::PdmItem* gearbox = v.state.Item("A-100");
    ASSERT_NE(gearbox, nullptr);
    EXPECT_EQ(gearbox->lockedBy, "other");
    EXPECT_EQ(*gearbox->Attr("state"), "In Work");
  });
  EXPECT_EQ(SavedRelations(m_folder.File("state"), "Part BOM", "A-100", "P-301"), 0u);
  EXPECT_THAT(ReadTextFile(m_folder.File("state") + "/state.xml"),
              ::testing::ContainsRegex("<o><a name=\"id\">A-100</a>[^\n]*QktIsCheckedOutBy\">other<"));
}

TEST_F(CadhostDemoCommandTest, APasteOntoANodeNotExpandedShowsItsWholeBillOfMaterialThatTheSessionKnows) {
  // The drive unit's window (golden printout) shows the bolt, which the gearbox's window brought
  // into the session, beside the pasted housing; the PDM holds the one new relation.
  const TSTProgramRun run = RunScript("paste-unexpanded.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(RelationsHeld(m_server), DemoRelationsAnd("Part BOM A-200->P-300"));
  EXPECT_EQ(SavedRelations(m_folder.File("state"), "Part BOM", "A-200", "P-300"), 1u);
}

TEST_F(CadhostDemoCommandTest, TheQueryDialogShowsTheStateAPromoteInAPdmWindowGave) {
  // The query dialog's line of the housing's revision B (golden printout) gives the state the PDM
  // holds after the promote in the PDM window.
  const TSTProgramRun run = RunScript("promote-query-lines.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    const pdmserver::PdmItem* revision = v.state.Item("P-300-B");
    ASSERT_NE(revision, nullptr);
    EXPECT_EQ(*revision->Attr("state"), "In Review");
  });
  EXPECT_THAT(ReadTextFile(m_folder.File("state") + "/state.xml"),
              ::testing::ContainsRegex("<o><a name=\"id\">P-300-B</a>[^\n]*<a name=\"state\">In Review</a>"));
}

TEST_F(CadhostDemoCommandTest, ADeleteForgetsTheDownloadRecordsOfEveryFileThePdmTookAlong) {
  // The exchange map (golden printout) keeps the gearbox's model and drawing without their
  // records; the PDM holds neither.
  const TSTProgramRun run = RunScript("delete-loaded.qkts");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    for (const char* key : {"A-100", "D-100", "W-100"}) EXPECT_EQ(v.state.Item(key), nullptr) << key;
  });
  const std::string records = ReadTextFile(m_folder.File("xmap") + "/QKTDownloadedFiles.xml");
  EXPECT_THAT(records, Not(HasSubstr("A-100.CATDrawing")));
  EXPECT_THAT(records, Not(HasSubstr("A-100.CATProduct")));
  EXPECT_THAT(records, HasSubstr("A-200.CATProduct"));
}

// A structure of a hundred and fifty parts made for the test (fifty directly below the assembly,
// the others in sub-assemblies of ten parts), against the demo's rules and session: the whole
// session over it, as a user goes through it.
class CadhostLargeStructureTest : public CadhostDemoServiceTest {
 protected:
  // Sixty parts (twenty directly below) where the stories are short.
  const tst_large::Structure kStructure =
      TSTShortStories() ? tst_large::Structure{"A-3000", 60, 20} : tst_large::Structure{"A-3000", 150, 50};
  void SetUp() override {
    tst_large::DatasetWriter dataset(m_folder.File("large"));
    dataset.AddStructure(kStructure);
    ASSERT_TRUE(dataset.Write(std::string(QKT_DEMO_FOLDER) + "/dataset"));
    StartService(m_folder.File("large"));
  }
};

// A structure deeper than the PDM window expands (the schema's maximum expansion level, 5): the
// load takes the model of the assembly at the edge, whose sub-assembly the window never showed.
// That instance is left out of the update as the PDM holds it, and it is not told as deleted in
// the PDM, which still holds it (an assembly, no item of the session's part class); a bolt of the
// same model that the PDM no longer holds is. The load changes nothing in the PDM.
class CadhostDeepStructureTest : public CadhostDemoServiceTest {
 protected:
  void SetUp() override {
    tst_large::DatasetWriter dataset(m_folder.File("deep"));
    dataset.AddChain("C", 8);
    ASSERT_TRUE(dataset.Write(std::string(QKT_DEMO_FOLDER) + "/dataset"));
    // The edge's model also names a bolt the PDM no longer holds.
    ASSERT_TRUE(InsertBefore(m_folder.File("deep/files/DC-L07/1"), "  </Product>",
                             "    <Instance name=\"C-GONE.1\" partNumber=\"C-GONE\" file=\"C-GONE.CATPart\" show=\"1\" "
                             "descriptionInst=\"\" position=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n"));
    StartService(m_folder.File("deep"));
  }
  // The session script iName under --strict: the chain expanded in a PDM window from its root
  // (up to the limit) and its structure loaded, then iRest.
  TSTProgramRun RunAfterLoad(const std::string& iName, const std::string& iRest) {
    const std::string script =
        "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
        "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\ncommand QKTGenWksQueryCmdHdr\nin QKTQueryDialog\n"
        "choose QKTQueryList Assembly\nset Assembly/item_number C-L01\nok\nselect Assembly/AttributeList \"C-L01, Level 1\"\n"
        "press OpenInNewPdmWindowButton\ncancel\npick \"C-L01, Level 1\"\nanswer 1014 ok\n"
        "command \"MultiExpandArasPart BOM->BOM\"\npick \"C-L01, Level 1\"\ncommand QKTPdmWksCtxLoadStructureCmdHdr\n"
        + iRest;
    EXPECT_TRUE(WriteTextFile(m_folder.File(iName), script));
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File(iName), "--strict"}, "", Environment(kDemoPassword),
                         m_folder.Path(), 240);
  }
};

TEST_F(CadhostDeepStructureTest, AnAssemblyPastTheExpansionLimitIsNotToldAsDeletedInThePdm) {
  const TSTProgramRun run = RunAfterLoad("deep.qkts", "print infolist\nprint tree\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The expansion stopped at the maximum level 5."));
  // The edge's sub-assembly C-L08 is named as past the expansion limit, neither as missing from
  // the PDM structure nor as a part the PDM deleted; the bolt the PDM no longer holds is hidden
  // as deleted.
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"C-L08.1\" of \"C-L07\" is left out of the update as the PDM system "
                                               "holds it (shown, in its place): the PDM window stopped expanding"));
  EXPECT_THAT(run.output, Not(::testing::HasSubstr("the PDM structure loaded has no such instance")));
  EXPECT_THAT(run.output, ::testing::HasSubstr("\"C-GONE.1\" of \"C-L07\" is hidden and left out of the update: its "
                                               "part was deleted in the PDM"));
  EXPECT_EQ(run.output.find("deleted in the PDM"), run.output.rfind("deleted in the PDM")) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("C-L07.1 [C-L07] (C-L07.CATProduct)"));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_NE(v.state.Item("C-L08"), nullptr);
    EXPECT_EQ(v.state.RelationsFrom("C-L07").size(), 2u);  // its bill of material line and its model
    EXPECT_TRUE(v.transactions.empty());
  });
}

// The model at the edge checked out, changed and updated: the sub-assembly's instance that the
// load did not take is kept as the PDM holds it (shown, in its place) and sent so, and the user
// is told why it was left out of the update; the bill of material keeps its line.
TEST_F(CadhostDeepStructureTest, TheModelAtTheExpansionLimitIsSentWithItsUnloadedInstanceAsThePdmHoldsIt) {
  const std::string kInstance =
      "<Instance name=\"C-L08.1\" partNumber=\"C-L08\" file=\"C-L08.CATProduct\" show=\"1\" descriptionInst=\"\" "
      "position=\"1 0 0 0 1 0 0 0 1 10 0 0\"/>";
  ASSERT_THAT(LastFileOf(m_server, "DC-L07"), HasSubstr(kInstance));
  // The edge's instance in the product window: C-L02.1/.../C-L07.1.
  std::string product;
  for (int level = 2; level <= 7; ++level) product += (level > 2 ? "/C-L0" : "C-L0") + std::to_string(level) + ".1";
  const TSTProgramRun run = RunAfterLoad(
      "deep-update.qkts", "print infolist\nswitch-window C-L01.CATProduct\npick " + product +
                              "\nanswer Question yes\ncommand QKTGenWksCtxCheckOutCmdHdr\nproduct set-property " + product +
                              " nomenclature \"Level 7, changed\"\nanswer Question yes\ncommand QKTGenWksUpdatePdmCmdHdr\n"
                              "in QKTUpdateParamsDialog\npress UpdateButton\nclose\nprint infolist\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("\"C-L08.1\" of \"C-L07\" is left out of the update as the PDM system holds it "
                                    "(shown, in its place): the PDM window stopped expanding at its maximum expansion "
                                    "level above \"C-L07\""));
  EXPECT_THAT(run.output, Not(HasSubstr("\"C-L08.1\" of \"C-L07\" is hidden")));
  // The model the PDM stores now holds the change and the sub-assembly's instance as it was.
  const std::string stored = LastFileOf(m_server, "DC-L07");
  EXPECT_THAT(stored, HasSubstr("nomenclature=\"Level 7, changed\""));
  EXPECT_THAT(stored, HasSubstr(kInstance));
  m_server.ReadState([](const pdmserver::PdmStateView& v) {
    EXPECT_NE(v.state.Item("C-L08"), nullptr);
    EXPECT_EQ(v.state.RelationsFrom("C-L07").size(), 2u);  // its bill of material line and its model
  });
}

// Bounding boxes: one per part, named after the part's rep node (a part's box is not also its
// parents'). One part changed and updated: its model alone gets the change, and its check-in
// gives the lock back. The delete of the assembly names every rep node it takes out of the
// window with the product it stood for.
TEST_F(CadhostLargeStructureTest, TheSessionOverAStructureOfManyParts) {
  const tst_large::Structure& s = kStructure;
  const std::string root = "\"" + s.RootText() + "\"";
  const std::string window = "\"" + s.RootText() + " (logged in as demo)\"";
  const int changed = s.direct + 3;  // a part of the first sub-assembly
  const std::string part = "\"" + s.PdmPath(changed) + "\"";
  const std::string script =
      "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
      "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\ncommand QKTGenWksQueryCmdHdr\nin QKTQueryDialog\n"
      "choose QKTQueryList Assembly\nset Assembly/item_number " + s.root + "\nok\nselect Assembly/AttributeList " + root +
      "\npress OpenInNewPdmWindowButton\ncancel\npick " + root + "\ncommand \"MultiExpandArasPart BOM->BOM\"\n"
      "pick " + root + "\ncommand QKTPdmWksCtxExpandBndBoxCmdHdr\nprint window\n"
      "pick " + root + "\ncommand QKTPdmWksCtxLoadStructureCmdHdr\n"
      "switch-window " + window + "\npick " + part + "\nanswer Question yes\ncommand QKTPdmWksCtxCheckOutCmdHdr\n"
      "switch-window " + s.root + ".CATProduct\nproduct set-property " + s.ProductPath(changed) +
      " nomenclature \"Renamed at scale\"\ncommand QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\n"
      "press UpdateButton\nclose\nswitch-window " + window + "\npick " + part +
      "\nanswer Question yes\ncommand QKTPdmWksCtxCheckInCmdHdr\nprint infolist\n"
      "pick " + root + "\nanswer Question yes\ndelete\nprint infolist\nanswer Question yes\n"
      "command QKTGenWksLogoutCmdHdr\n";
  ASSERT_TRUE(WriteTextFile(m_folder.File("large.qkts"), script));
  std::vector<std::string> env = Environment(kDemoPassword);
  env.push_back("QKT_BNDBOX_SUPPORT=ON");
  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File("large.qkts"), "--strict"}, "", env, m_folder.Path(), 240);
  ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 4000);

  std::vector<std::string> boxes, partBoxes;
  for (size_t at = run.output.find("\nbox \""); at != std::string::npos; at = run.output.find("\nbox \"", at + 1))
    boxes.push_back(run.output.substr(at + 6, run.output.find('"', at + 6) - at - 6));
  for (int i = 1; i <= s.parts; ++i) partBoxes.push_back(s.PartText(i));
  std::sort(boxes.begin(), boxes.end());
  EXPECT_EQ(boxes, partBoxes);

  // The changed part's model holds the change; every other model is as the dataset made it.
  for (int i = 1; i <= s.parts; ++i) {
    const std::string number = s.PartNumber(i);
    EXPECT_THAT(LastFileOf(m_server, "D" + number),
                HasSubstr(i == changed ? std::string("nomenclature=\"Renamed at scale\"") : "nomenclature=\"Part " + number + "\""))
        << number;
  }
  m_server.ReadState([&s, changed](const pdmserver::PdmStateView& v) {
    const pdmserver::PdmItem* model = v.state.Item("D" + s.PartNumber(changed));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->lockedBy, "");
    EXPECT_EQ(v.state.Item(s.root), nullptr);
  });
  const std::string deleted = run.output.substr(run.output.rfind("> delete"));
  size_t removed = 0;
  for (size_t at = deleted.find("was removed from the PDM window"); at != std::string::npos;
       at = deleted.find("was removed from the PDM window", at + 1))
    ++removed;
  EXPECT_EQ(removed, size_t(s.RepNodes())) << deleted.substr(0, 2000);
  for (const int i : {1, s.parts}) {
    const std::string parent = s.SubOf(i) ? s.SubNumber(s.SubOf(i)) : s.root;
    EXPECT_THAT(deleted, HasSubstr("\"" + s.PartText(i) + "\" was removed from the PDM window; it stood for the CATIA "
                                   "product \"" + parent + "/" + s.PartNumber(i) + ".1\"."));
  }
}

// The work of each step of a session over a structure, counted by the call profile the host
// shell prints at debug level T (each operation's calls and the entries its walks visited, once
// no call is left open), at two
// sizes of one shape: a step whose work grows faster than the structure shows here, whatever the
// machine's speed.
class CadhostStructureGrowthTest : public CadhostDemoServiceTest {
 protected:
  const tst_large::Structure kSmall{"A-3100", 20, 10};
  // Twice the small one where the stories are short.
  const tst_large::Structure kLarge =
      TSTShortStories() ? tst_large::Structure{"A-3300", 40, 20} : tst_large::Structure{"A-3300", 60, 30};
  void SetUp() override {
    tst_large::DatasetWriter dataset(m_folder.File("large"));
    dataset.AddStructure(kSmall);
    dataset.AddStructure(kLarge);
    ASSERT_TRUE(dataset.Write(std::string(QKT_DEMO_FOLDER) + "/dataset"));
    StartService(m_folder.File("large"));
  }

  // The calls of each operation in each step of the session over the structure (in an exchange
  // map of its own), by the step's statement: a login, the load of the structure, the check-out,
  // update and check-in of one part, the delete of the assembly and the logout.
  std::map<std::string, std::map<std::string, long>> ProfiledSession(const tst_large::Structure& s) {
    const std::string root = "\"" + s.RootText() + "\"";
    const std::string window = "\"" + s.RootText() + " (logged in as demo)\"";
    const std::string part = "\"" + s.PdmPath(s.direct + 3) + "\"";
    const std::string script =
        "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
        "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\ncommand QKTGenWksQueryCmdHdr\nin QKTQueryDialog\n"
        "choose QKTQueryList Assembly\nset Assembly/item_number " + s.root + "\nok\nselect Assembly/AttributeList " +
        root + "\npress OpenInNewPdmWindowButton\ncancel\npick " + root + "\ncommand \"MultiExpandArasPart BOM->BOM\"\n"
        "pick " + root + "\ncommand QKTPdmWksCtxLoadStructureCmdHdr\n"
        "switch-window " + window + "\npick " + part + "\nanswer Question yes\ncommand QKTPdmWksCtxCheckOutCmdHdr\n"
        "switch-window " + s.root + ".CATProduct\nproduct set-property " + s.ProductPath(s.direct + 3) +
        " nomenclature Renamed\ncommand QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\n"
        "press UpdateButton\nclose\nswitch-window " + window + "\npick " + part +
        "\nanswer Question yes\ncommand QKTPdmWksCtxCheckInCmdHdr\n"
        "pick " + root + "\nanswer Question yes\ndelete\nanswer Question yes\ncommand QKTGenWksLogoutCmdHdr\n";
    const std::string name = s.root;
    EXPECT_TRUE(WriteTextFile(m_folder.File(name + ".qkts"), script));
    std::filesystem::create_directories(m_folder.File("xmap-" + name));
    std::vector<std::string> env = Environment(kDemoPassword);
    for (std::string& entry : env)
      if (entry.rfind("QKT_XMAP=", 0) == 0) entry = "QKT_XMAP=" + m_folder.File("xmap-" + name);
    env.push_back("QKT_DEBUG=ONT");
    const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", m_folder.File(name + ".qkts"), "--strict"},
                                            "", env, m_folder.Path(), 240);
    EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 4000);
    // A statement's line "> ..." starts its step; the profile's rows "CALLS | TIME | TIME | NAME"
    // count towards it (the callers' rows below them have no count of their own).
    std::map<std::string, std::map<std::string, long>> steps;
    const std::regex row("^ *([0-9]+) \\| +-?[0-9]+ \\| +-?[0-9]+ \\| (.+)$");
    std::string step;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      std::smatch found;
      if (line.rfind("> ", 0) == 0) {
        step = line.substr(2);
        // The same step at both sizes: the structure's own names are left out.
        for (const std::string& own : {s.PdmPath(s.direct + 3), s.RootText(), s.ProductPath(s.direct + 3), s.root})
          for (size_t at = step.find(own); at != std::string::npos; at = step.find(own)) step.replace(at, own.size(), "S");
      } else if (std::regex_match(line, found, row)) {
        steps[step][found[2]] += std::stol(found[1]);
      }
    }
    return steps;
  }
};

TEST_F(CadhostStructureGrowthTest, NoStepReadsARecordPerFileOrWalksPerPartInAWalkPerPart) {
  const auto small = ProfiledSession(kSmall);
  const auto large = ProfiledSession(kLarge);
  const double ratio = double(kLarge.parts) / kSmall.parts;
  ASSERT_FALSE(small.empty());
  for (const auto& [step, calls] : large) {
    SCOPED_TRACE(step);
    const auto atSmall = small.find(step);
    ASSERT_NE(atSmall, small.end());
    // The download record is read from its file at most once a step, however many files the
    // structure has (a file another process wrote is read again, none here).
    const auto reads = calls.find("QKTXmlUtil::GetPersistentDomDocumentFromExMap");
    EXPECT_LE(reads == calls.end() ? 0 : reads->second, 1) << "reads of the record";
    // An assembly's record of its child instances holds one entry per child: it is read no
    // more often than the assemblies grow in number, not once per child.
    const auto listReads = calls.find("QKTLoadManager::GetChildInstanceInfosAtLoad");
    const auto listReadsBefore = atSmall->second.find("QKTLoadManager::GetChildInstanceInfosAtLoad");
    const double assemblies = double(1 + kLarge.Subs()) / (1 + kSmall.Subs());
    EXPECT_LE(listReads == calls.end() ? 0 : listReads->second,
              long(assemblies * (listReadsBefore == atSmall->second.end() ? 0 : listReadsBefore->second)) + 2)
        << "reads of the child instance records";
    // No operation is called more often than the structure grows, and no walk of the record,
    // the session index or the graph visits more entries (the profile's "work:" rows: a walk
    // repeated per part inside one call shows there), with room for a few of a step's own.
    for (const auto& [operation, count] : calls) {
      const auto was = atSmall->second.find(operation);
      const long before = was == atSmall->second.end() ? 0 : was->second;
      EXPECT_LE(count, long(1.5 * ratio * before) + 12) << operation << ": " << before << " calls at " << kSmall.parts
                                                         << " parts, " << count << " at " << kLarge.parts;
    }
  }
}
}  // namespace cadhost_demo_command_tests
}  // namespace
