// A field whose choices a server method computes from another field, in a dynamic action's
// dialog: after the method refilled it, the field holds what it shows, the method it feeds is
// asked with that value, and OK sends that value; radio buttons are made anew with the new
// choices. A selector list, radio buttons and a combo box behave alike.
#include <gmock/gmock.h>

#include "CATDlgCombo.h"
#include "CATDlgDialog.h"
#include "CATDlgEditor.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSelectorList.h"
#include "DynActionSupport.h"
#include "TSTDynamicInvoke.h"
#include "TSTShownBoxes.h"

namespace {

// Chain: X (x1, x2) feeds mY, which fills Y; Y feeds mZ, which fills Z; OK sends Y and Z to Go.
std::string ChainForms(const std::string& iWidget) {
  return R"(
    <attribute name="X"/><attribute name="Y"/><attribute name="Z"/>
    <dataSource name="DSX" type="ValueList"><value name="x1"/><value name="x2"/></dataSource>
    <dataSource name="DSY" type="invokeMessage">
      <invokeMethod name="mY" class="C"><inArg name="x" type="GenericString" value="-"/>
        <outArg name="r" type="GenericSimpleList"/></invokeMethod>
    </dataSource>
    <dataSource name="DSZ" type="invokeMessage">
      <invokeMethod name="mZ" class="C"><inArg name="y" type="GenericString" value="-"/>
        <outArg name="r" type="GenericString"/></invokeMethod>
    </dataSource>
    <dynamicAction name="Chain" displayName="NLS_Dyn_Order"/>
    <form name="Chain">
      <formAttribute name="X" widgetType="ComboBox" mode="update" required="true" dataSource="DSX">
        <dataSourcepointer name="DSY"><invokeMethodpointer name="mY"><inArgpointer name="x"/></invokeMethodpointer></dataSourcepointer>
      </formAttribute>
      <formAttribute name="Y" widgetType=")" +
         iWidget + R"(" mode="update" required="true" dataSource="DSY">
        <dataSourcepointer name="DSZ"><invokeMethodpointer name="mZ"><inArgpointer name="y"/></invokeMethodpointer></dataSourcepointer>
        <OKAYpointer><invokeMethodpointer name="Go"><inArgpointer name="y"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <formAttribute name="Z" widgetType="SingleLineEditor" mode="update" dataSource="DSZ">
        <OKAYpointer><invokeMethodpointer name="Go"><inArgpointer name="z"/></invokeMethodpointer></OKAYpointer>
      </formAttribute>
      <OKAY>
        <invokeMethod name="Go" class="Part">
          <inArg name="y" type="GenericString" value="-"/><inArg name="z" type="GenericString" value="-"/>
          <outArg name="message" type="GenericString"/>
        </invokeMethod>
      </OKAY>
    </form>
)";
}

struct RefillRow {
  const char* widget;
  const char* afterBuild;    // Y as shown after the build
  const char* afterRefresh;  // Y after X changed and Refresh
  const char* afterChoice;   // Y after the second choice
};

class DependentRefillTest : public DynActionTest, public ::testing::WithParamInterface<RefillRow> {
 protected:
  // mY gives d1, d2 for its default argument, a1, a2 for x1 and b1, b2 for x2; mZ gives "z-" and
  // the value it was given.
  void AnswerChain() {
    const auto Rule = [this](const std::string& iContains, const std::string& iOutput) {
      TSTAnswerDynamicInvoke(m_Server, iContains, iOutput);
    };
    const auto Arg = TSTDynamicInvokeArg;
    const auto List = [](const char* iFirst, const char* iSecond) {
      return std::string("<a name=\"r\" type=\"GenericSimpleList\"><v>") + iFirst + "</v><v>" + iSecond + "</v></a>";
    };
    Rule(Arg("mY", "x", "x1"), List("a1", "a2"));
    Rule(Arg("mY", "x", "x2"), List("b1", "b2"));
    Rule("<method_of_class>mY</method_of_class>", List("d1", "d2"));
    for (const char* y : {"-", "d1", "d2", "a1", "a2", "b1", "b2"})
      Rule(Arg("mZ", "y", y), std::string("<a name=\"r\">z-") + y + "</a>");
    Rule("<method_of_class>Go</method_of_class>", "<a name=\"message\">gone</a>");
  }
  // What a field shows: an editor's or combo's text, a list's selected row, the title of the
  // radio button switched on; and for radio buttons and lists, every line after a colon.
  static std::string Shown(CATDlgDialog* ipDialog, const char* iField) {
    CATDialog* pWidget = CATDialogDriver::FindWidget(ipDialog, iField);
    if (CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(pWidget)) return pEditor->GetText().StdString();
    if (CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(pWidget)) return pCombo->GetField().StdString();
    std::string selected, lines;
    if (CATDlgSelectorList* pList = dynamic_cast<CATDlgSelectorList*>(pWidget)) {
      int row = -1;
      if (pList->GetSelectCount() == 1) pList->GetSelect(&row, 1);
      for (int i = 0; i < pList->GetLineCount(); i++) {
        CATUnicodeString usLine;
        pList->GetLine(usLine, i);
        lines += " " + usLine.StdString();
        if (i == row) selected = usLine.StdString();
      }
      return selected + ":" + lines;
    }
    if (pWidget && pWidget->GetChildCount() > 0) {
      for (int c = 0; c < pWidget->GetChildCount(); c++) {
        CATDlgRadioButton* pButton = dynamic_cast<CATDlgRadioButton*>(pWidget->GetChild(c));
        if (!pButton) continue;
        lines += " " + pButton->GetDisplayedTitle().StdString();
        if (pButton->GetState() == 0x40000) selected = pButton->GetDisplayedTitle().StdString();
      }
      return selected + ":" + lines;
    }
    return "<no field " + std::string(iField) + ">";
  }
};

TEST_P(DependentRefillTest, ARefilledFieldHoldsWhatItShowsAndFeedsThatOn) {
  const RefillRow& row = GetParam();
  {
    UseDynSchema(ChainForms(row.widget));
    LogIn();
    AnswerChain();
    ASSERT_TRUE(StartCommand("QKTDynamicActionsCmd"));
    CATDlgDialog* pActions = Dialog("QKTDynamicActionsCmdDialog");
    ASSERT_NE(pActions, nullptr);
    std::string error;
    ASSERT_TRUE(CATDialogDriver::ChooseLine(pActions, "QKTDynamicActionCmdCombo", "Order items", &error)) << error;
    CATDlgDialog* pChain = Dialog("Chain");
    ASSERT_NE(pChain, nullptr);
    // The build: mY with x1 refills Y, and mZ is asked with the value Y shows.
    EXPECT_EQ(Shown(pChain, "Y"), row.afterBuild);
    EXPECT_EQ(Shown(pChain, "Z"), "z-a1");
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "mZ(y=a1)");

    // X changed and Refresh: Y shows b1 and Z is computed from b1.
    m_Server.ClearReceived();
    ASSERT_TRUE(CATDialogDriver::ChooseLine(pChain, "X", "x2", &error)) << error;
    ASSERT_TRUE(CATDialogDriver::Press(pChain, " Refresh  ", &error)) << error;
    EXPECT_EQ(Calls(), (std::vector<std::string>{"mY(x=x2)", "mZ(y=b1)"}));
    EXPECT_EQ(Shown(pChain, "Y"), row.afterRefresh);
    EXPECT_EQ(Shown(pChain, "Z"), "z-b1");

    // The second of the new choices, as the user sees it, then Refresh and OK.
    m_Server.ClearReceived();
    const std::string widget = row.widget;
    if (widget == "SingleSelectorList") {
      ASSERT_TRUE(CATDialogDriver::SelectRows(pChain, "Y", {"b2"}, &error)) << error;
    } else if (widget == "RadioButtons") {
      EXPECT_FALSE(CATDialogDriver::Activate(pChain, "d2", &error)) << "no button of the first list is left";
      ASSERT_TRUE(CATDialogDriver::Activate(pChain, "b2", &error)) << error;
    } else {
      ASSERT_TRUE(CATDialogDriver::ChooseLine(pChain, "Y", "b2", &error)) << error;
    }
    ASSERT_TRUE(CATDialogDriver::Press(pChain, " Refresh  ", &error)) << error;
    EXPECT_EQ(Shown(pChain, "Y"), row.afterChoice);
    EXPECT_EQ(Shown(pChain, "Z"), "z-b2");
    m_Server.ClearReceived();
    ASSERT_TRUE(CATDialogDriver::PressDialogButton(pChain, CATDlgDialog::OK, &error)) << error;
    const std::vector<std::string> sent = Calls();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "Go(y=b2,z=z-b2)");
    EXPECT_EQ(Dialog("Chain"), nullptr);
    EXPECT_TRUE(CATDialogDriver::Close(pActions, &error)) << error;
    CATDialogDriver::EndEvent();
    EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Widgets, DependentRefillTest,
                         ::testing::Values(RefillRow{"SingleSelectorList", "a1: a1 a2", "b1: b1 b2", "b2: b1 b2"},
                                           RefillRow{"RadioButtons", "a1: a1 a2", "b1: b1 b2", "b2: b1 b2"},
                                           RefillRow{"ComboBox", "a1", "b1", "b2"}),
                         [](const ::testing::TestParamInfo<RefillRow>& iInfo) { return std::string(iInfo.param.widget); });

}  // namespace
