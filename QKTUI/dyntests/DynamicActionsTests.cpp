// The dynamic actions of a schema from the command to the server: the actions dialog lists
// them, a chosen action opens its form, OK sends the changed values to the OKAY method and opens
// the next form of the chain, which takes the preceding form's values while it is built (a
// choice's display text shown, its value sent on) and goes on working after that form is gone.
#include <gmock/gmock.h>

#include "CATDlgCombo.h"
#include "CATDlgDialog.h"
#include "CATDlgEditor.h"
#include "CATDlgUtility.h"
#include "DynActionSupport.h"
#include "QKTDynamicActionsCmdDialog.h"
#include "QKTFormAttrListCont.h"
#include "QKTSelectedDynamicActionDialog.h"
#include "TSTShownBoxes.h"

namespace {

// Order takes X (a list), Y (filled by mY from X) and a note; its OKAY method Create leads to
// the form Next, which takes X and the note from Order and fills W by mW from X. Ask requires a
// note and offers Y. Plain has no OKAY; Ghost has no form.
const char* const kDynActionForms = R"(
    <attribute name="X"/><attribute name="Y"/><attribute name="W"/><attribute name="Note"/>
    <dataSource name="DSX" type="ValueList"><value name="x1"/><value name="x2"/></dataSource>
    <dataSource name="DSY" type="invokeMessage">
      <invokeMethod name="mY" class="C"><inArg name="x" type="GenericString" value="-"/>
        <outArg name="r" type="GenericSimpleList"/></invokeMethod>
    </dataSource>
    <dataSource name="DSW" type="invokeMessage">
      <invokeMethod name="mW" class="C"><inArg name="w" type="GenericString" value="-"/>
        <outArg name="r" type="GenericSimpleList"/></invokeMethod>
    </dataSource>
    <dynamicAction name="Order" displayName="NLS_Dyn_Order"/>
    <dynamicAction name="Plain" displayName="NLS_Dyn_Plain"/>
    <dynamicAction name="Ghost" displayName="NLS_Dyn_Ghost"/>
    <dynamicAction name="Ask" displayName="NLS_Dyn_Ask"/>
    <form name="Order">
      <formAttribute name="X" widgetType="ComboBox" mode="update" required="true" dataSource="DSX">
        <dataSourcepointer name="DSY"><invokeMethodpointer name="mY"><inArgpointer name="x"/></invokeMethodpointer></dataSourcepointer>
        <OKAYpointer><invokeMethodpointer name="Create"><inArgpointer name="key"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <formAttribute name="Y" widgetType="ComboBox" mode="update" required="true" dataSource="DSY">
        <OKAYpointer><invokeMethodpointer name="Create"><inArgpointer name="state"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <formAttribute name="Note" widgetType="SingleLineEditor" mode="update"/>
      <OKAY>
        <invokeMethod name="Create" class="Part">
          <inArg name="key" type="GenericString" value="-"/>
          <inArg name="state" type="GenericString" value="-"/>
          <inArg name="fixed" type="GenericString" value="F"/>
          <outArg name="message" type="GenericString"/>
        </invokeMethod>
        <nextForm name="Next"/>
      </OKAY>
    </form>
    <form name="Next">
      <AttributesFromPreceedingForm>
        <formAttribute name="X" mode="update">
          <dataSourcepointer name="DSW"><invokeMethodpointer name="mW"><inArgpointer name="w"/></invokeMethodpointer></dataSourcepointer>
        </formAttribute>
        <formAttribute name="Note" mode="update">
          <OKAYpointer><invokeMethodpointer name="Finish"><inArgpointer name="note"/></invokeMethodpointer></OKAYpointer>
        </formAttribute>
      </AttributesFromPreceedingForm>
      <formAttribute name="W" widgetType="ComboBox" mode="update" dataSource="DSW">
        <OKAYpointer><invokeMethodpointer name="Finish"><inArgpointer name="w"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <OKAY>
        <invokeMethod name="Finish" class="Part">
          <inArg name="w" type="GenericString" value="-"/>
          <inArg name="note" type="GenericString" value="-"/>
          <outArg name="found" type="GenericObjectList"/>
        </invokeMethod>
      </OKAY>
    </form>
    <form name="Ask">
      <formAttribute name="Note" widgetType="SingleLineEditor" mode="update" required="true">
        <OKAYpointer><invokeMethodpointer name="Ask"><inArgpointer name="note"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <formAttribute name="Y" widgetType="ComboBox" mode="update" dataSource="DSY">
        <OKAYpointer><invokeMethodpointer name="Ask"><inArgpointer name="y"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <OKAY>
        <invokeMethod name="Ask" class="Part">
          <inArg name="note" type="GenericString" value="-"/>
          <inArg name="y" type="GenericString" value="-"/>
          <outArg name="message" type="GenericString"/>
        </invokeMethod>
      </OKAY>
    </form>
    <form name="Plain">
      <formAttribute name="Note" widgetType="SingleLineEditor" mode="update"/>
    </form>
)";

class DynamicActionsTest : public DynActionTest {
 protected:
  void SetUp() override {
    DynActionTest::SetUp();
    UseDynSchema(kDynActionForms);
    LogIn();
    AnswerMethod("mY", {"y1", "y2"});
    AnswerMethod("mW", {"w1", "w2"});
  }
  // The OKAY methods succeed: Create with a message, Finish with one object.
  void AnswerOKAYs() {
    AnswerOutput("Create", "<a name=\"message\">created</a>");
    AnswerOutput("Finish", "<a name=\"found\" type=\"GenericObjectList\"><o><a name=\"key\">P-1</a></o></a>");
  }
  // The actions dialog, opened by its command.
  CATDlgDialog* OpenActions() {
    EXPECT_TRUE(StartCommand("QKTDynamicActionsCmd"));
    CATDlgDialog* pActions = Dialog("QKTDynamicActionsCmdDialog");
    EXPECT_NE(pActions, nullptr);
    return pActions;
  }
  // Chooses the action's line in the actions dialog.
  static void Choose(CATDlgDialog* ipActions, const char* iLine) {
    std::string error;
    EXPECT_TRUE(CATDialogDriver::ChooseLine(ipActions, "QKTDynamicActionCmdCombo", iLine, &error)) << error;
  }
  static void Type(CATDlgDialog* ipDialog, const char* iField, const char* iText) {
    std::string error;
    EXPECT_TRUE(CATDialogDriver::TypeText(ipDialog, iField, iText, &error)) << iField << ": " << error;
  }
  static void PressOK(CATDlgDialog* ipDialog) {
    std::string error;
    EXPECT_TRUE(CATDialogDriver::PressDialogButton(ipDialog, CATDlgDialog::OK, &error)) << error;
  }
  static std::string FieldText(CATDlgDialog* ipDialog, const char* iField) {
    CATDialog* pWidget = CATDialogDriver::FindWidget(ipDialog, iField);
    if (CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(pWidget)) return pEditor->GetText().StdString();
    if (CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(pWidget)) return pCombo->GetField().StdString();
    return "<no field " + std::string(iField) + ">";
  }
};

TEST_F(DynamicActionsTest, TheActionsDialogListsTheSchemaActionsAndOpensTheChosenForm) {
  CATDlgDialog* pActions = OpenActions();
  ASSERT_NE(pActions, nullptr);
  QKTDynamicActionsCmdDialog* pDialog = dynamic_cast<QKTDynamicActionsCmdDialog*>(pActions);
  ASSERT_NE(pDialog, nullptr);
  CATDlgCombo* pCombo = pDialog->GetActionCombo();
  ASSERT_NE(pCombo, nullptr);
  std::vector<std::string> lines;
  for (int i = 0; i < pCombo->GetLineCount(); i++) {
    CATUnicodeString usLine;
    pCombo->GetLine(usLine, i);
    lines.push_back(usLine.StdString());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Order items", "Just a note", "No form", "Ask"}));
  EXPECT_EQ(pCombo->GetSelect(), -1);
  EXPECT_TRUE(Calls().empty());

  // Each choice opens a dialog of its own; the actions dialog stays.
  Choose(pActions, "Just a note");
  Choose(pActions, "Order items");
  EXPECT_NE(Dialog("Plain"), nullptr);
  EXPECT_NE(Dialog("Order"), nullptr);
  EXPECT_EQ(Dialog("QKTDynamicActionsCmdDialog"), pActions);

  // An action without its form: the missing element is shown, no dialog stays.
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  Choose(pActions, "No form");
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1006"});
  EXPECT_EQ(Dialog("Ghost"), nullptr);
  EXPECT_EQ(Dialog("QKTDynamicActionsCmdDialog"), pActions);

  std::string error;
  EXPECT_TRUE(CATDialogDriver::Close(pActions, &error)) << error;
  EXPECT_EQ(Dialog("QKTDynamicActionsCmdDialog"), nullptr);
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

// The chain: OK of Order sends the changed values, opens Next with Order's values; Order is gone
// and Next still refreshes and sends its own OKAY, whose object list goes to a PDM window.
TEST_F(DynamicActionsTest, TwoFormsChainedByNextFormPassTheirValuesAndOutliveEachOther) {
  AnswerOKAYs();
  CATDlgDialog* pActions = OpenActions();
  ASSERT_NE(pActions, nullptr);
  Choose(pActions, "Order items");
  CATDlgDialog* pOrder = Dialog("Order");
  ASSERT_NE(pOrder, nullptr);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mY(x=-)", "mY(x=x1)"}));

  std::string error;
  EXPECT_TRUE(CATDialogDriver::ChooseLine(pOrder, "X", "x2", &error)) << error;
  Type(pOrder, "Note", "a <note> & more");
  m_Server.ClearReceived();
  PressOK(pOrder);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mY(x=x2)", "Create(key=x2,state=y1,fixed=F)", "mW(w=-)", "mW(w=x2)"}));
  ASSERT_GE(InvokeTexts().size(), 2u);
  EXPECT_EQ(InvokeTexts()[1],
            "<function name=\"dynamicInvoke\" information=\"-\"><class_of_method>Part</class_of_method>"
            "<method_of_class>Create</method_of_class><input>"
            "<argument name=\"key\" type=\"GenericString\">x2</argument>"
            "<argument name=\"state\" type=\"GenericString\">y1</argument>"
            "<argument name=\"fixed\" type=\"GenericString\">F</argument></input>"
            "<output><argument name=\"sMessage\" type=\"GenericString\"></argument>"
            "<argument name=\"message\" type=\"GenericString\"></argument></output></function>");

  // Order has gone with the event; Next shows what Order held at OK.
  EXPECT_EQ(Dialog("Order"), nullptr);
  CATDlgDialog* pNext = Dialog("Next");
  ASSERT_NE(pNext, nullptr);
  EXPECT_EQ(FieldText(pNext, "X"), "x2");
  EXPECT_EQ(FieldText(pNext, "Note"), "a <note> & more");

  // The refresh reads the fields taken from the destroyed form.
  Type(pNext, "X", "x9");
  m_Server.ClearReceived();
  EXPECT_TRUE(CATDialogDriver::Press(pNext, " Refresh  ", &error)) << error;
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mW(w=x9)"}));

  m_Server.ClearReceived();
  EXPECT_TRUE(CATDialogDriver::ChooseLine(pNext, "W", "w2", &error)) << error;
  Type(pNext, "Note", "n2");
  PressOK(pNext);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mW(w=x9)", "Finish(w=w2,note=n2)"}));
  ASSERT_EQ(tstui::g_ShownResults.size(), 1u);
  EXPECT_EQ(tstui::g_ShownResults[0].updateTrees, 1);
  EXPECT_EQ(Dialog("Next"), nullptr);
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

// Level offers L as a combo of choices with display texts ("Low", "High") that also takes a typed
// value, and R as radio buttons of the same choices whose value feeds mZ, the method that fills
// Z; its OKAY method Start leads to Confirm, which takes L from Level and sends it to Finish.
const char* const kLevelForms = R"(
    <attribute name="L"/><attribute name="R"/><attribute name="Z"/>
    <dataSource name="DSL" type="ValueList">
      <value name="lo" displayName="NLS_Dyn_Low"/><value name="hi" displayName="NLS_Dyn_High"/>
    </dataSource>
    <dataSource name="DSZ" type="invokeMessage">
      <invokeMethod name="mZ" class="C"><inArg name="r" type="GenericString" value="-"/>
        <outArg name="out" type="GenericSimpleList"/></invokeMethod>
    </dataSource>
    <dynamicAction name="Level" displayName="NLS_Dyn_Order"/>
    <form name="Level">
      <formAttribute name="L" widgetType="ComboBox" mode="update" required="true" entryAllowed="true" dataSource="DSL">
        <OKAYpointer><invokeMethodpointer name="Start"><inArgpointer name="l"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <formAttribute name="R" widgetType="RadioButtons" mode="update" dataSource="DSL">
        <dataSourcepointer name="DSZ"><invokeMethodpointer name="mZ"><inArgpointer name="r"/></invokeMethodpointer></dataSourcepointer>
      </formAttribute>
      <formAttribute name="Z" widgetType="ComboBox" mode="update" dataSource="DSZ"/>
      <OKAY>
        <invokeMethod name="Start" class="Part"><inArg name="l" type="GenericString" value="-"/></invokeMethod>
        <nextForm name="Confirm"/>
      </OKAY>
    </form>
    <form name="Confirm">
      <AttributesFromPreceedingForm>
        <formAttribute name="L" mode="update">
          <OKAYpointer><invokeMethodpointer name="Finish"><inArgpointer name="l"/></invokeMethodpointer></OKAYpointer>
        </formAttribute>
      </AttributesFromPreceedingForm>
      <OKAY>
        <invokeMethod name="Finish" class="Part"><inArg name="l" type="GenericString" value="-"/></invokeMethod>
      </OKAY>
    </form>
)";

class PrecedingValueTest : public DynamicActionsTest {
 protected:
  void SetUp() override {
    DynActionTest::SetUp();
    UseDynSchema(kLevelForms);
    LogIn();
    AnswerOutput("Start", "");
    AnswerOutput("Finish", "");
    AnswerMethod("mZ", {"z1"});
  }
};

// The radio buttons give the method they feed the value of the choice switched on, not its
// display text. The next form shows the value taken from the preceding form as the user saw it
// there (a choice's display text, a typed value as typed) and sends on the value itself.
TEST_F(PrecedingValueTest, TheNextFormSendsOnTheValueOfTheFieldItTakes) {
  const struct {
    const char* line;   // chosen in Level ("" types the value)
    const char* typed;
    const char* shown;  // in Confirm
    const char* value;  // sent by both methods
  } rows[] = {{"High", "", "High", "hi"}, {"", "mid", "mid", "mid"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    m_Server.ClearReceived();
    CATDlgDialog* pActions = OpenActions();
    ASSERT_NE(pActions, nullptr);
    Choose(pActions, "Order items");
    CATDlgDialog* pLevel = Dialog("Level");
    ASSERT_NE(pLevel, nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"mZ(r=-)", "mZ(r=lo)"}));
    m_Server.ClearReceived();
    std::string error;
    if (*row.line) {
      EXPECT_TRUE(CATDialogDriver::ChooseLine(pLevel, "L", row.line, &error)) << error;
    } else {
      Type(pLevel, "L", row.typed);
    }
    PressOK(pLevel);
    CATDlgDialog* pConfirm = Dialog("Confirm");
    ASSERT_NE(pConfirm, nullptr);
    EXPECT_EQ(FieldText(pConfirm, "L"), row.shown);
    PressOK(pConfirm);
    // Level's OK asks mZ again, as it asks every method that fills a field.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"mZ(r=lo)", std::string("Start(l=") + row.value + ")",
                                                 std::string("Finish(l=") + row.value + ")"}));
    EXPECT_TRUE(CATDialogDriver::Close(pActions, &error)) << error;
    CATDialogDriver::EndEvent();
  }
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

// A form without OKAY closes on OK and sends nothing.
TEST_F(DynamicActionsTest, AFormWithoutOKAYClosesWithoutAServerCall) {
  CATDlgDialog* pActions = OpenActions();
  ASSERT_NE(pActions, nullptr);
  Choose(pActions, "Just a note");
  CATDlgDialog* pPlain = Dialog("Plain");
  ASSERT_NE(pPlain, nullptr);
  // No field points to a data source: no refresh button.
  EXPECT_EQ(CATDialogDriver::FindWidget(pPlain, "QKTButtonsFrame"), nullptr);
  Type(pPlain, "Note", "n");
  PressOK(pPlain);
  EXPECT_EQ(Dialog("Plain"), nullptr);
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(tstui::g_ShownResults.empty());
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

// OK on a form whose required field is empty tells which field it is, as the other forms do,
// and the dialog stays as it was without a server call; filled, the data sources are asked
// again and the OKAY method runs with the field's value.
TEST_F(DynamicActionsTest, OKWithARequiredFieldEmptyIsRefusedWithAWordAndTheDialogStays) {
  AnswerOutput("Ask", "<a name=\"message\">asked</a>");
  CATDlgDialog* pActions = OpenActions();
  ASSERT_NE(pActions, nullptr);
  Choose(pActions, "Ask");
  CATDlgDialog* pAsk = Dialog("Ask");
  ASSERT_NE(pAsk, nullptr);
  m_Server.ClearReceived();
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  PressOK(pAsk);
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1008"});
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(Dialog("Ask"), pAsk);
  EXPECT_TRUE(tstui::g_ShownResults.empty());

  Type(pAsk, "Note", "n");
  m_Server.ClearReceived();
  PressOK(pAsk);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mY(x=-)", "Ask(note=n,y=none)"}));
  EXPECT_EQ(Dialog("Ask"), nullptr);
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

// A failing OKAY method keeps the dialog open with its values and shows the server's message;
// a second OK on the unchanged form runs the method again without the form's own steps.
TEST_F(DynamicActionsTest, AFailedOKAYKeepsTheDialogOpen) {
  pdmserver::PdmRule rule;
  rule.operation = "invoke";
  rule.contains = "<method_of_class>Create</method_of_class>";
  rule.faultString = "no such part";
  m_Server.AddRule(rule);
  CATDlgDialog* pActions = OpenActions();
  ASSERT_NE(pActions, nullptr);
  Choose(pActions, "Order items");
  CATDlgDialog* pOrder = Dialog("Order");
  ASSERT_NE(pOrder, nullptr);
  Type(pOrder, "Note", "n");
  m_Server.ClearReceived();
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  PressOK(pOrder);
  EXPECT_EQ(Dialog("Order"), pOrder);
  EXPECT_EQ(FieldText(pOrder, "Note"), "n");
  EXPECT_EQ(TSTShownBoxIds().size(), 1u);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mY(x=x1)", "Create(key=x1,state=y1,fixed=F)"}));
  EXPECT_EQ(Dialog("Next"), nullptr);

  m_Server.ClearReceived();
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  PressOK(pOrder);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Create(key=x1,state=y1,fixed=F)"}));
  EXPECT_EQ(Dialog("Order"), pOrder);
}

// Without a logged-in user the form's dialog goes at once and tells nothing.
TEST_F(DynamicActionsTest, WithoutLoginTheFormDialogEndsSilently) {
  QKTLoginDialog::SetLoginOk(0);
  QKTSelectedDynamicActionDialog* pDialog = new QKTSelectedDynamicActionDialog("Plain");
  pDialog->Build();
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  CATDialogDriver::EndEvent();
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
}

// Forms whose OKAY pointers do not fit their OKAY method (an argument it lacks, another method)
// and one whose pointing field sits inside a schema frame.
const char* const kOKAYPointerForms = R"(
    <attribute name="Note"/>
    <dynamicAction name="NoArg" displayName="NLS_Dyn_NoArg"/>
    <dynamicAction name="OtherMethod" displayName="NLS_Dyn_OtherMethod"/>
    <dynamicAction name="InFrame" displayName="NLS_Dyn_InFrame"/>
    <form name="NoArg">
      <formAttribute name="Note" widgetType="SingleLineEditor" mode="update">
        <OKAYpointer><invokeMethodpointer name="Keep"><inArgpointer name="nosuch"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <OKAY><invokeMethod name="Keep" class="Part"><inArg name="note" type="GenericString" value="-"/>
        <outArg name="message" type="GenericString"/></invokeMethod></OKAY>
    </form>
    <form name="OtherMethod">
      <formAttribute name="Note" widgetType="SingleLineEditor" mode="update">
        <OKAYpointer><invokeMethodpointer name="Drop"><inArgpointer name="note"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <OKAY><invokeMethod name="Keep" class="Part"><inArg name="note" type="GenericString" value="-"/>
        <outArg name="message" type="GenericString"/></invokeMethod></OKAY>
    </form>
    <form name="InFrame">
      <frame displayName="NLS_Frame_Notes">
        <formAttribute name="Note" widgetType="SingleLineEditor" mode="update">
          <OKAYpointer><invokeMethodpointer name="Keep"><inArgpointer name="note"/></invokeMethodpointer></OKAYpointer>
        </formAttribute>
      </frame>
      <OKAY><invokeMethod name="Keep" class="Part"><inArg name="note" type="GenericString" value="-"/>
        <outArg name="message" type="GenericString"/></invokeMethod></OKAY>
    </form>
)";

class OKAYPointerTest : public DynamicActionsTest {
 protected:
  void SetUp() override {
    DynActionTest::SetUp();
    UseDynSchema(kOKAYPointerForms);
    LogIn();
    AnswerOutput("Keep", "<a name=\"message\">kept</a>");
  }
};

// A form whose OKAY pointer names an argument the OKAY method lacks, or another method, cannot
// be built: the user is told once, no dialog of it stays, and nothing is sent. The actions
// dialog stays and works on: a form whose pointing field sits inside a schema frame opens, and
// its OK sends that field's value to the OKAY method.
TEST_F(OKAYPointerTest, APointerThatFitsNoArgumentFailsTheBuildAndTheActionsDialogGoesOn) {
  CATDlgDialog* pActions = OpenActions();
  ASSERT_NE(pActions, nullptr);
  struct Broken {
    const char* line;
    const char* form;
    const char* pointer;  // as the message names it: argument, then method
  };
  const Broken broken[] = {{"Bad argument", "NoArg", "the argument \"nosuch\" of the method \"Keep\""},
                           {"Other method", "OtherMethod", "the argument \"note\" of the method \"Drop\""}};
  for (const auto& [line, form, pointer] : broken) {
    SCOPED_TRACE(line);
    CATDialogDriver::Reset();
    m_Server.ClearReceived();
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    Choose(pActions, line);
    CATDialogDriver::EndEvent();
    EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1781"});
    if (!CATDialogDriver::GetShownBoxes().empty()) {
      const std::string message = CATDialogDriver::GetShownBoxes().back().message.StdString();
      EXPECT_THAT(message, ::testing::HasSubstr("\"Note\""));
      EXPECT_THAT(message, ::testing::HasSubstr(pointer));
    }
    EXPECT_EQ(Dialog(form), nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Dialog("QKTDynamicActionsCmdDialog"), pActions);
  }
  CATDialogDriver::Reset();
  Choose(pActions, "In a frame");
  CATDlgDialog* pInFrame = Dialog("InFrame");
  ASSERT_NE(pInFrame, nullptr);
  Type(pInFrame, "Note", "framed");
  m_Server.ClearReceived();
  PressOK(pInFrame);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Keep(note=framed)"}));
  EXPECT_EQ(Dialog("InFrame"), nullptr);
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

}  // namespace

namespace {

class NoDynamicActionsTest : public DynActionTest {};

// A schema without dynamic actions: the dialog has no widget, and its Close and close box still
// end it.
TEST_F(NoDynamicActionsTest, TheEmptyActionsDialogStillCloses) {
  UseDynSchema("");
  LogIn();
  for (bool bCloseBox : {false, true}) {
    SCOPED_TRACE(bCloseBox ? "close box" : "Close");
    EXPECT_TRUE(StartCommand("QKTDynamicActionsCmd"));
    CATDlgDialog* pActions = Dialog("QKTDynamicActionsCmdDialog");
    ASSERT_NE(pActions, nullptr);
    EXPECT_EQ(pActions->GetChildCount(), 0);
    std::string error;
    if (bCloseBox) {
      pActions->CloseWindow();
      CATDialogDriver::EndEvent();
    } else {
      EXPECT_TRUE(CATDialogDriver::Close(pActions, &error)) << error;
    }
    EXPECT_EQ(Dialog("QKTDynamicActionsCmdDialog"), nullptr);
  }
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

}  // namespace
