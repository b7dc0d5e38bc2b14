// The query dialog against the loopback PDM service: the form and buttons from the schema,
// queries and counts in replace and add mode, classes keeping their results, the result menu
// by selection, the result actions by factory name, deletion, clearing and the double click.
#include <algorithm>
#include <set>

#include "CATDlgCheckButton.h"
#include "CATDlgContextualMenu.h"
#include "CATDlgFrame.h"
#include "QKTFormAttrListCont.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTInfoListDialog.h"
#include "QKTSchemaManager.h"
#include "QueryTestSupport.h"
#include "TSTShownBoxes.h"

namespace tstquery {

// Starts in the order the factories ran. The factories are plain functions with no object to hold
// state, so they leave their records here and the tests read them; a test empties the vector
// before each step whose starts it counts.
std::vector<Start> g_Starts;
// Name of the command whose factory returns null, which stands for a command that is not
// available. Empty matches none of the command names, so all factories then record normally.
std::string g_NullCommand;

namespace {

// A command the recording factories make: it ends itself, as every started command does.
class QueryRecordedCmd : public CATCommand {
 public:
  // The destruction is delayed, so the factory can still hand the new pointer to its caller. Tests
  // call ProcessEndOfEvent afterwards to let such commands go.
  QueryRecordedCmd() { RequestDelayedDestruction(); }
};

// Builds the text a test compares for one node. The PDM node interface is tried first; anything
// else gets the prefix "rep ", so "P-2" and "rep P-2" show not just which object was passed but
// also which kind of node.
std::string QueryNodeKey(const CATBaseUnknown_var& ispNode) {
  QKTIPdmNode_var spIPdmNode(ispNode);
  if (!!spIPdmNode) return spIPdmNode->GetPdmKey().StdString();
  QKTIRepNode_var spIRepNode(ispNode);
  CATUnicodeString usKey;
  if (!!spIRepNode) (void)spIRepNode->GetPdmNodeKey(&usKey);
  return "rep " + usKey.StdString();
}

// One instance per row of ActionCommands. A factory gets the argument but not the name it was
// called under, so the template index carries the name.
template <size_t I>
CATBaseUnknown* QueryRecordingFactory(void* ipArgument) {
  const std::pair<std::string, std::string>& action = ActionCommands()[I];
  // Checked before anything is recorded, so a command made unavailable leaves no entry in
  // g_Starts.
  if (g_NullCommand == action.second) return nullptr;
  Start start{action.second, {}};
  // The object actions get the PDM object nodes, the others the rep node.
  const bool objects = I < 4;
  // A void pointer carries no type, so the index alone decides the cast. Rows 0 to 3 of
  // ActionCommands must be the commands that get a node list and the later rows those that get a
  // single rep node; reordering the table without changing this limit would read the argument as
  // the wrong type. A null argument leaves keys empty.
  if (ipArgument && objects) {
    const CATListValCATBaseUnknown_var& Nodes = *static_cast<const CATListValCATBaseUnknown_var*>(ipArgument);
    // These lists count from 1, so the loop runs up to and including Size().
    for (int i = 1; i <= Nodes.Size(); ++i) start.keys.push_back(QueryNodeKey(Nodes[i]));
  } else if (ipArgument) {
    // The pointer is first cast back to QKTIRepNode, the type it was passed as, and then converted
    // to the base handler. A direct cast from void to the base would skip any pointer adjustment
    // between the two types.
    start.keys.push_back(QueryNodeKey(CATBaseUnknown_var(static_cast<QKTIRepNode*>(ipArgument))));
  }
  g_Starts.push_back(start);
  return new QueryRecordedCmd();
}

// Expands the index pack into a vector in which element i is the factory for row i of
// ActionCommands. The constructor relies on this matching order.
template <size_t... I>
std::vector<CATCommandFactory> QueryRecordingFactories(std::index_sequence<I...>) {
  return {&QueryRecordingFactory<I>...};
}

}  // namespace

RecordingFactories::RecordingFactories() {
  // The globals outlive a test, so whatever an earlier test recorded or switched off is dropped
  // before the new factories are registered.
  g_Starts.clear();
  g_NullCommand.clear();
  // Template indices must be known at compile time, hence the literal 12. It must be at least the
  // size of ActionCommands, because the loop below reads factories[i] for each row; a new row
  // needs this number raised too.
  const std::vector<CATCommandFactory> factories = QueryRecordingFactories(std::make_index_sequence<12>());
  for (size_t i = 0; i < ActionCommands().size(); ++i) {
    const char* name = ActionCommands()[i].second.c_str();
    // The current factory is read before it is replaced, and null is stored when there is none.
    // The entries stay in table order, since the destructor finds them by the same index.
    m_Previous.push_back(CATFindCommandFactory(name));
    CATRegisterCommandFactory(name, factories[i]);
  }
}

RecordingFactories::~RecordingFactories() {
  for (size_t i = 0; i < ActionCommands().size(); ++i) {
    const char* name = ActionCommands()[i].second.c_str();
    // Null means the name had no factory before, so the name is unregistered rather than given a
    // null factory. Either way the next test finds the registry as it was.
    if (m_Previous[i])
      CATRegisterCommandFactory(name, m_Previous[i]);
    else
      CATUnregisterCommandFactory(name);
  }
}

}  // namespace tstquery

namespace {

using tstquery::Obj;

// Lists a menu's direct children by name with their state coded as a suffix: "(n)" for a submenu
// with n entries, then "-" for a greyed item. A greyed submenu X with 3 entries reads "X(3)-". A
// null menu gives an empty list.
std::vector<std::string> MenuItems(CATDialog* ipMenu) {
  std::vector<std::string> names;
  for (int i = 0; ipMenu && i < ipMenu->GetChildCount(); ++i) {
    CATDialog* pItem = ipMenu->GetChild(i);
    std::string name = pItem->GetName().CastToCharPtr();
    if (dynamic_cast<CATDlgSubMenu*>(pItem)) name += "(" + std::to_string(pItem->GetChildCount()) + ")";
    if (pItem->GetSensitivity() == CATDlgDisable) name += "-";
    names.push_back(name);
  }
  return names;
}

TEST_F(QueryTest, TheButtonsAreTheSchemasQueryDialogActionsSideBySide) {
  struct Case {
    const char* name;
    std::string actions;
    std::vector<std::pair<std::string, int>> buttons;  // name and column
  };
  // Columns are counted over the buttons present, without gaps, and their order does not come from
  // the schema: the second case lists ExecuteExternal first, yet Count gets column 1. Count moves
  // to column 2 once the check button is there too.
  const Case cases[] = {
      {"none", "", {}},
      {"count and external", "<action name=\"ExecuteExternal\"/><action name=\"Count\"/>",
       {{"CountButton", 1}, {"ExecuteExternalButton", 2}}},
      {"all", tstquery::AllButtons(),
       {{"ReplaceExistingCheckButton", 1}, {"CountButton", 2}, {"ClearAttributeValuesButton", 3},
        {"ClearResultListButton", 4}, {"OpenInNewPdmWindowButton", 5}, {"ExecuteExternalButton", 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The schema is read once per session: a new one after a reset.
    CATDialogDriver::EndEvent();
    ResetProcessState();
    // The reset comes before these settings, and both the settings and the schema come before the
    // dialog, because Build takes its buttons and classes from them.
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    UseQuerySchema(c.actions);
    QKTQueryDialog* pDialog = new QKTQueryDialog();
    pDialog->Build();
    // With no actions in the schema the frame itself is missing too, not just empty.
    EXPECT_EQ(CATDialogDriver::FindWidget(pDialog, "ButtonFrame") != nullptr, !c.buttons.empty());
    for (const auto& button : c.buttons) {
      CATDialog* pButton = CATDialogDriver::FindWidget(pDialog, button.first.c_str());
      ASSERT_NE(pButton, nullptr) << button.first;
      EXPECT_EQ(pButton->GetGridConstraints().row, 0);
      EXPECT_EQ(pButton->GetGridConstraints().column, button.second) << button.first;
    }
    // The classes that list "Query", in schema order; the first one's form and list are shown.
    EXPECT_EQ(pDialog->GetQueryClassCount(), 2);
    ASSERT_NE(pDialog->GetActiveQueryClassInfo(), nullptr);
    EXPECT_EQ(pDialog->GetActiveQueryClassInfo()->m_usClassName.StdString(), "Part");
    EXPECT_EQ(pDialog->GetButtonSensitivity(CATDlgDialog::OK), CATDlgEnable);
    // This dialog was made here with new, so the test gives it up itself before the next round
    // resets the session.
    pDialog->RequestDelayedDestruction();
    CATDialogDriver::EndEvent();
  }
}

TEST_F(QueryTest, QueriesReplaceOrAddAndCountsLeaveTheList) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  std::string error;
  // The value is typed before the query so that the request checked below has something to carry
  // besides the class.
  ASSERT_TRUE(CATDialogDriver::TypeText(pDialog, "title", "Gear*", &error)) << error;
  Query(pDialog, Obj("P-1") + Obj("P-2"));
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-1", "P-2"}));
  // The form's class and its value went out with the query.
  const std::string request = LastRequest("query");
  EXPECT_NE(request.find("Part"), std::string::npos) << request;
  EXPECT_NE(request.find("Gear*"), std::string::npos) << request;

  Query(pDialog, Obj("P-3"));  // replace mode: only the last answer
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-3"}));

  ASSERT_TRUE(CATDialogDriver::Activate(pDialog, "ReplaceExistingCheckButton", &error)) << error;
  EXPECT_EQ(pDialog->GetReplaceExisting(), 0);
  // P-3 is already listed, keeps its first place and is not added again; P-1 is new and goes to
  // the end. The result is P-3, P-1 although the answer came in the other order.
  Query(pDialog, Obj("P-1") + Obj("P-3"));  // add mode: each object once
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-3", "P-1"}));
  Query(pDialog, "", "NO_OBJECTS_FOUND");  // the code's text is shown; add mode keeps the results
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-3", "P-1"}));
  ASSERT_FALSE(CATDialogDriver::GetShownBoxes().empty());
  EXPECT_EQ(CATDialogDriver::GetShownBoxes().back().message.StdString(), "The PDM system found no matching object.");

  // The answer has no objects, just the count 3. The OK is queued before the press because the box
  // with the count comes up while the press is still running.
  AnswerQuery("", "3");
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  ASSERT_TRUE(CATDialogDriver::Press(pDialog, "CountButton", &error)) << error;
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-3", "P-1"}));
  EXPECT_NE(CATDialogDriver::GetShownBoxes().back().message.StdString().find("3"), std::string::npos);

  // The second activation switches the check button back, so the dialog is in replace mode again.
  ASSERT_TRUE(CATDialogDriver::Activate(pDialog, "ReplaceExistingCheckButton", &error)) << error;
  Query(pDialog, "", "NO_OBJECTS_FOUND");  // replace mode: the list ends empty
  EXPECT_TRUE(Lines(pDialog).empty());
  // The dialog must accept input again even after a query that ended with an error code.
  EXPECT_EQ(pDialog->GetSensitivity(), CATDlgEnable);
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(QueryTest, EachClassKeepsItsResultsAndASecondQueryCommandShowsTheSameDialog) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-1"));
  std::string error;
  // The list shows the class under its label "Document", while the class info checked next carries
  // the schema name "Doc".
  ASSERT_TRUE(CATDialogDriver::ChooseLine(pDialog, "QKTQueryList", "Document", &error)) << error;
  EXPECT_EQ(pDialog->GetActiveQueryClassInfo()->m_usClassName.StdString(), "Doc");
  EXPECT_TRUE(Lines(pDialog).empty());
  Query(pDialog, Obj("D-1", "Doc"));
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"D-1"}));
  ASSERT_TRUE(CATDialogDriver::ChooseLine(pDialog, "QKTQueryList", "Part", &error)) << error;
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-1"}));

  ASSERT_TRUE(CATDialogDriver::PressDialogButton(pDialog, CATDlgDialog::Cancel, &error)) << error;
  CATDialogDriver::EndEvent();
  // Cancel closes the dialog without discarding it. Comparing the pointer is not enough by itself,
  // as a new dialog could get the same address; the P-1 line kept below shows that it is the old
  // one.
  EXPECT_EQ(OpenQueryDialog(), pDialog);
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-1"}));
}

TEST_F(QueryTest, ClearingTheResultsClearsTheirRepNodesAndTheFormKeepsOtherClasses) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-1") + Obj("P-2"));
  std::string error;
  ASSERT_TRUE(CATDialogDriver::Press(pDialog, "ClearResultListButton", &error)) << error;
  EXPECT_TRUE(Lines(pDialog).empty());
  EXPECT_EQ(pDialog->GetActiveRepNodeList().Size(), 0);
  CATListValCATBaseUnknown_var Selected;
  // With 1 as second argument the call falls back to all nodes when nothing is selected. On a
  // cleared list even that fallback is empty, and it still counts as success.
  EXPECT_EQ(pDialog->GetSelectedRepNodes(&Selected, 1), S_OK);
  EXPECT_EQ(Selected.Size(), 0);

  ASSERT_TRUE(CATDialogDriver::TypeText(pDialog, "title", "abc", &error)) << error;
  ASSERT_TRUE(CATDialogDriver::Press(pDialog, "ClearAttributeValuesButton", &error)) << error;
  // The attribute container is expected as the first child of the active class's form frame.
  // Another widget in that place makes the cast null and stops the test at the assertion below.
  QKTFormAttrListCont* pForm =
      dynamic_cast<QKTFormAttrListCont*>(pDialog->GetActiveQueryClassInfo()->m_pFormFrame->GetChildFromChildNumber(0));
  ASSERT_NE(pForm, nullptr);
  CATListValCATUnicodeString Names, Values;
  ASSERT_EQ(pForm->GetDialogAttributeValues(&Names, &Values), S_OK);
  for (int i = 1; i <= Values.Size(); ++i) EXPECT_EQ(Values[i].StdString(), "") << Names[i].StdString();
}

TEST_F(QueryTest, TheSelectionFollowsTheLinesAndRemovalKeepsLinesAndNodesInStep) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-0") + Obj("P-1") + Obj("P-2") + Obj("P-3") + Obj("P-4"));
  CATDlgMultiList* pList = ActiveList(pDialog);
  ASSERT_NE(pList, nullptr);
  // The rows are given out of order on purpose: the nodes come back in line order, P-0, P-2, P-4,
  // not in the order of selection.
  const int rows[] = {4, 0, 2};
  pList->SetSelect(rows, 3);
  CATListValCATBaseUnknown_var Selected;
  ASSERT_EQ(pDialog->GetSelectedRepNodes(&Selected, 0), S_OK);
  EXPECT_EQ(Keys(Selected), (std::vector<std::string>{"P-0", "P-2", "P-4"}));
  pList->ClearSelect();
  ASSERT_EQ(pDialog->GetSelectedRepNodes(&Selected, 0), S_OK);
  EXPECT_EQ(Selected.Size(), 0);
  // The same empty selection gave no node with 0 and gives all five with 1. The removal below
  // takes its nodes from this full list.
  ASSERT_EQ(pDialog->GetSelectedRepNodes(&Selected, 1), S_OK);
  EXPECT_EQ(Selected.Size(), 5);

  CATListValCATBaseUnknown_var Remove;
  // The list counts from 1, so Selected[4] is P-3 and Selected[2] is P-1. Lines and rep nodes must
  // both lose exactly these two, or a line would afterwards lead to another object's node.
  Remove.Append(Selected[4]);
  Remove.Append(Selected[2]);
  ASSERT_EQ(pDialog->RemoveLinesFromActiveList(Remove), S_OK);
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-0", "P-2", "P-4"}));
  EXPECT_EQ(Keys(pDialog->GetActiveRepNodeList()), (std::vector<std::string>{"P-0", "P-2", "P-4"}));
}

TEST_F(QueryTest, TheMenuOffersSingleResultActionsOnlyForOneSelectedLine) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-1") + Obj("P-2"));
  CATDlgMultiList* pList = ActiveList(pDialog);
  ASSERT_NE(pList, nullptr);
  // Read once before the loop: the dialog refills this same menu object at each opening, so the
  // pointer holds for all cases.
  CATDialog* pMenu = pDialog->GetActiveQueryClassInfo()->m_pContextMenu;
  struct Case {
    const char* name;
    std::vector<int> selectedBefore;
    int line;
    int selectedAfter;
    bool singleActions;
  };
  // A context click on a line outside the selection makes that line the selection, so the first
  // two cases end with one line. A click on a line already selected keeps the selection, so the
  // third still has two and loses the single actions.
  const Case cases[] = {
      {"one line", {}, 0, 1, true},
      {"another line selected", {1}, 0, 1, true},
      {"on one of two selected", {0, 1}, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pList->ClearSelect();
    if (!c.selectedBefore.empty()) pList->SetSelect(c.selectedBefore.data(), static_cast<int>(c.selectedBefore.size()));
    // This opening selects the line and fills the menu, so it must come before the items are read.
    ASSERT_EQ(pList->ContextLine(c.line), 1);
    EXPECT_EQ(pList->GetSelectCount(), c.selectedAfter);
    const std::vector<std::string> items = MenuItems(pMenu);
    // Names are compared whole, so a greyed "Open-" would count as 0 here: the single actions must
    // be present and enabled.
    for (const char* single : {"Open", "Revise", "LoadStructure", "AddTemp", "TempOpen", "Execute"})
      EXPECT_EQ(std::count(items.begin(), items.end(), single), c.singleActions ? 1 : 0) << single;
    EXPECT_EQ(std::count(items.begin(), items.end(), "UpdateItem"), c.singleActions ? 1 : 0);
    // The multi-object actions stay; check-in is not allowed on these objects: greyed.
    for (const char* multi : {"CopyAttributes", "DeleteItem", "DeleteNewestVersion", "OpenInNewPdmWindow", "CheckOut"})
      EXPECT_EQ(std::count(items.begin(), items.end(), multi), 1) << multi;
    EXPECT_EQ(std::count(items.begin(), items.end(), "CheckIn-"), 1);
  }
  // The menu is filled anew at each opening: no item twice.
  const std::vector<std::string> items = MenuItems(pMenu);
  EXPECT_EQ(std::set<std::string>(items.begin(), items.end()).size(), items.size());
}

TEST_F(QueryTest, EachActionStartsItsCommandByNameWithItsTarget) {
  tstquery::RecordingFactories factories;
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-1") + Obj("P-2"));
  CATDlgMultiList* pList = ActiveList(pDialog);
  ASSERT_NE(pList, nullptr);
  struct Case {
    const char* action;
    std::vector<int> selected;
    std::string command;            // empty: nothing started
    std::vector<std::string> keys;  // its argument
    std::string box;                // the box shown, empty: none
  };
  // "one" is row 1, so it stands for P-2. An action that wrongly took the first line would show up
  // as P-1.
  const std::vector<int> one = {1}, both = {0, 1}, none;
  // With nothing selected, CheckIn takes all lines, whereas Open starts nothing and shows box
  // 1037. Single actions refuse two lines with the same box. The last row has a leading blank:
  // action names must match exactly.
  const Case cases[] = {
      {"CheckOut", both, "QKTCheckOutCmd", {"P-1", "P-2"}, ""},
      {"CheckIn", none, "QKTCheckInCmd", {"P-1", "P-2"}, ""},
      {"Promote", one, "QKTPromoteCmd", {"P-2"}, ""},
      {"DeleteNewestVersion", one, "QKTDelNewestFileOfBusObjCmd", {"P-2"}, ""},
      {"UpdateItem", one, "QKTUpdateItemCmd", {"rep P-2"}, ""},
      {"UpdateItem", both, "", {}, "1037"},
      {"Revise", one, "QKTReviseCmd", {"rep P-2"}, ""},
      {"Open", one, "QKTOpenCmd", {"rep P-2"}, ""},
      {"Open", none, "", {}, "1037"},
      {"TempOpen", one, "QKTTempOpenCmd", {"rep P-2"}, ""},
      {"CopyAttributes", both, "", {}, "1037"},
      {"CopyAttributes", one, "QKTCopyAttributesCmd", {"rep P-2"}, ""},
      {"Execute", one, "QKTExecuteCmd", {"rep P-2"}, ""},
      {"AddTemp", one, "QKTAddTempCmd", {"rep P-2"}, ""},
      {"LoadStructure", one, "QKTLoadAllStructureCmd", {"rep P-2"}, ""},
      {"Properties", one, "", {}, "Context menu error:"},
      {" Open", one, "", {}, "Context menu error:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " on " + std::to_string(c.selected.size()));
    tstquery::g_Starts.clear();
    // The list of shown boxes keeps growing across the cases, so each case compares against the
    // count taken before its action.
    const size_t boxes = CATDialogDriver::GetShownBoxes().size();
    pList->ClearSelect();
    if (!c.selected.empty()) pList->SetSelect(c.selected.data(), static_cast<int>(c.selected.size()));
    if (!c.box.empty()) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    // S_OK is expected for refused and unknown actions too; the user learns of those from the box,
    // not the caller from the result.
    EXPECT_EQ(pDialog->RunResultAction(c.action), S_OK);
    CATCommand::ProcessEndOfEvent();
    if (c.command.empty()) {
      EXPECT_TRUE(tstquery::g_Starts.empty());
    } else {
      ASSERT_EQ(tstquery::g_Starts.size(), 1u);
      EXPECT_EQ(tstquery::g_Starts[0].command, c.command);
      EXPECT_EQ(tstquery::g_Starts[0].keys, c.keys);
    }
    const std::vector<CATDialogDriver::Box>& shown = CATDialogDriver::GetShownBoxes();
    if (c.box.empty()) {
      EXPECT_EQ(shown.size(), boxes);
    } else {
      ASSERT_EQ(shown.size(), boxes + 1);
      // Title and id are joined so that one column of the table can name either: 1037 is an id,
      // "Context menu error:" is a title.
      const std::string seen = shown.back().title.StdString() + " " + shown.back().id.StdString();
      EXPECT_NE(seen.find(c.box), std::string::npos) << seen;
    }
  }
  // A command that is not available: one box naming the action, nothing else.
  tstquery::g_NullCommand = "QKTPromoteCmd";
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  EXPECT_EQ(pDialog->RunResultAction("Promote"), S_OK);
  ASSERT_FALSE(CATDialogDriver::GetShownBoxes().empty());
  EXPECT_EQ(CATDialogDriver::GetShownBoxes().back().id.StdString(), "1420");
  EXPECT_NE(CATDialogDriver::GetShownBoxes().back().message.StdString().find("Promote"), std::string::npos);
  // An empty list: the object actions start with nothing, the single ones do nothing.
  std::string error;
  ASSERT_TRUE(CATDialogDriver::Press(pDialog, "ClearResultListButton", &error)) << error;
  tstquery::g_Starts.clear();
  tstquery::g_NullCommand.clear();
  EXPECT_EQ(pDialog->RunResultAction("CheckIn"), S_OK);
  // No answer is queued: on an empty list Open stays silent, unlike Open without a selection on a
  // filled list, which shows box 1037.
  EXPECT_EQ(pDialog->RunResultAction("Open"), S_OK);
  // The single start is the one from CheckIn. Its keys are empty for a null argument as well as
  // for a list without nodes, since the factory records both alike.
  ASSERT_EQ(tstquery::g_Starts.size(), 1u);
  EXPECT_TRUE(tstquery::g_Starts[0].keys.empty());
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(QueryTest, AMenuItemAndADoubleClickRunTheirAction) {
  tstquery::RecordingFactories factories;
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-1") + Obj("P-2"));
  CATDlgMultiList* pList = ActiveList(pDialog);
  ASSERT_NE(pList, nullptr);
  // The menu items are made at opening, so the menu has to be opened before Open can be looked up.
  // The click also selects row 1, which is why the key below is P-2.
  ASSERT_EQ(pList->ContextLine(1), 1);
  CATDlgPushItem* pOpen = dynamic_cast<CATDlgPushItem*>(
      CATDialogDriver::FindWidget(pDialog, "DlgMultiListContextMenuId/Open"));
  ASSERT_NE(pOpen, nullptr);
  pOpen->Activate();
  CATCommand::ProcessEndOfEvent();
  ASSERT_EQ(tstquery::g_Starts.size(), 1u);
  EXPECT_EQ(tstquery::g_Starts[0].keys, (std::vector<std::string>{"rep P-2"}));

  // Documents open on a double click (their default action).
  std::string error;
  ASSERT_TRUE(CATDialogDriver::ChooseLine(pDialog, "QKTQueryList", "Document", &error)) << error;
  Query(pDialog, Obj("D-1", "Doc"));
  // Emptied after the query and just before the double click, so the one start counted below can
  // come from nothing else.
  tstquery::g_Starts.clear();
  ASSERT_EQ(ActiveList(pDialog)->ActivateRow(0), 1);
  CATCommand::ProcessEndOfEvent();
  ASSERT_EQ(tstquery::g_Starts.size(), 1u);
  EXPECT_EQ(tstquery::g_Starts[0].command, "QKTOpenCmd");
  EXPECT_EQ(tstquery::g_Starts[0].keys, (std::vector<std::string>{"rep D-1"}));
  // A column title or a plain selection does nothing.
  tstquery::g_Starts.clear();
  ActiveList(pDialog)->ActivateColumn(0);
  ActiveList(pDialog)->SelectRows({0});
  CATCommand::ProcessEndOfEvent();
  EXPECT_TRUE(tstquery::g_Starts.empty());
}

TEST_F(QueryTest, DeletingAsksThenDeletesInThePdmAndRemovesTheLines) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-1") + Obj("P-2") + Obj("P-3"));
  CATDlgMultiList* pList = ActiveList(pDialog);
  ASSERT_NE(pList, nullptr);
  const int rows[] = {0, 2};
  pList->SetSelect(rows, 2);
  // Drops the query's own request, so Operations shows what the delete sends and nothing else.
  m_Server.ClearReceived();
  // No: nothing is sent, nothing changes.
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerNo);
  EXPECT_EQ(pDialog->RunResultAction("DeleteItem"), S_OK);
  EXPECT_TRUE(Operations().empty());
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-1", "P-2", "P-3"}));
  const std::string question = CATDialogDriver::GetShownBoxes().back().message.StdString();
  EXPECT_NE(question.find("P-1"), std::string::npos) << question;
  EXPECT_NE(question.find("P-3"), std::string::npos) << question;
  // P-2 is not selected, so the question must not name it.
  EXPECT_EQ(question.find("P-2"), std::string::npos) << question;

  pdmserver::PdmRule rule;
  rule.operation = "invoke";
  rule.function = "delete";
  // The answer names the deleted objects by key, here the two selected ones.
  rule.returnText = "<response><function name=\"delete\"><objectToDelete>P-1</objectToDelete>"
                    "<objectToDelete>P-3</objectToDelete></function></response>";
  m_Server.AddRule(rule);
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerYes);
  EXPECT_EQ(pDialog->RunResultAction("DeleteItem"), S_OK);
  // Both objects go out in a single request, not one request each.
  EXPECT_EQ(Operations(), (std::vector<std::string>{"invoke"}));
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-2"}));
  EXPECT_EQ(Keys(pDialog->GetActiveRepNodeList()), (std::vector<std::string>{"P-2"}));
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

// A delete the PDM refuses, chosen from the result menu and confirmed: one request went out, the
// user reads the PDM's reason in the information list, and the result lines, the dialog's rep
// nodes and the session's PDM graph all keep the objects.
TEST_F(QueryTest, ADeleteThePdmRefusesLeavesTheLinesAndTheGraph) {
  QKTQueryDialog* pDialog = OpenQueryDialog();
  ASSERT_NE(pDialog, nullptr);
  Query(pDialog, Obj("P-1") + Obj("P-2"));
  CATDlgMultiList* pList = ActiveList(pDialog);
  ASSERT_NE(pList, nullptr);
  pdmserver::PdmRule rule;
  rule.operation = "invoke";
  rule.function = "delete";
  // The function element is empty, so no object is reported as deleted, and the reason comes as a
  // message of type ERROR.
  rule.returnText = "<response><function name=\"delete\"></function><pdmMessages><pdmMessage type=\"ERROR\">"
                    "\"P-1\" is checked out by bob.</pdmMessage></pdmMessages></response>";
  m_Server.AddRule(rule);
  m_Server.ClearReceived();
  ASSERT_EQ(pList->ContextLine(0), 1);
  CATDlgPushItem* pDelete =
      dynamic_cast<CATDlgPushItem*>(CATDialogDriver::FindWidget(pDialog, "DlgMultiListContextMenuId/DeleteItem"));
  ASSERT_NE(pDelete, nullptr);
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerYes);
  pDelete->Activate();
  CATDialogDriver::EndEvent();

  EXPECT_EQ(Operations(), (std::vector<std::string>{"invoke"}));
  EXPECT_EQ(Lines(pDialog), (std::vector<std::string>{"P-1", "P-2"}));
  EXPECT_EQ(Keys(pDialog->GetActiveRepNodeList()), (std::vector<std::string>{"P-1", "P-2"}));
  QKTIPdmNodeCont_var spIPdmNodeCont;
  ASSERT_EQ(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), S_OK);
  for (const char* key : {"P-1", "P-2"}) {
    QKTIPdmNode_var spIPdmNode;
    unsigned char bFound = 0;
    // Success of the call does not by itself mean the node exists, so the found flag and the
    // handler are checked as well.
    EXPECT_EQ(spIPdmNodeCont->GetPdmNodeByKey(key, &spIPdmNode, &bFound), S_OK) << key;
    EXPECT_TRUE(bFound && !!spIPdmNode) << key;
  }
  QKTIGlobal_var spIGlobal;
  ASSERT_EQ(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), S_OK);
  QKTInfoListDialog* pInfoList = nullptr;
  ASSERT_EQ(spIGlobal->GetInfoListDialogPtr(&pInfoList, 0), S_OK);
  ASSERT_NE(pInfoList, nullptr);
  const CATUnicodeString usText = pInfoList->GetInformationListEditor()->GetText();
  EXPECT_NE(usText.StdString().find("\"P-1\" is checked out by bob."), std::string::npos) << usText.StdString();
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

}  // namespace

// A class offered for queries whose schema lacks its "Query" form: the dialog cannot be built
// and the user is told once (box 1006), not once per place that meets the missing form.
TEST_F(QueryTest, AMissingQueryFormIsReportedOnce) {
  std::string schema = tstquery::Schema(m_Server.Port(), tstquery::AllButtons());
  // The search for the form starts at the Doc object, so the form of Part stays. If Doc were
  // missing, the second search would start at npos and fail too, so the one assertion covers both.
  const size_t doc = schema.find("<object name=\"Doc\"");
  const size_t form = schema.find("<form name=\"Query\">", doc);
  ASSERT_NE(form, std::string::npos);
  // The closing form tag is 7 characters long; adding 7 to its position and subtracting the start
  // gives the length of the whole form element.
  schema.erase(form, schema.find("</form>", form) + 7 - form);
  ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), schema));
  // The schema manager keeps what it has read, so it is emptied to make the dialog read the
  // changed file.
  GlobalSchemaManager.Empty();
  CATDialogDriver::Reset();
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK, "1006");
  (void)OpenQueryDialog();
  CATDialogDriver::EndEvent();
  // The whole list of ids is compared, so a second 1006 or any other box fails the test. The reset
  // above keeps earlier boxes out of it.
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1006"});
}
