// One form from build to OKAY against the loopback service: a field filled by a server method
// that another field feeds, the OKAY method with the fields' values, its object result handed to
// the result window; the next form takes its values from this one, also after it is gone; and a
// form whose build failed answers every call without touching the frame it lost.
#include <gmock/gmock.h>

#include <string>

#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "QKTFormAttrListCont.h"
#include "QKTOKAYContainer.h"
#include "ServerFormSupport.h"
#include "TSTShownBoxes.h"
#include "TSTUserInterfaceHooks.h"

namespace {

// In Order, X feeds both the argument x of mY and the key of Create, Y feeds state, and fixed has
// no field, so its schema value F is sent. Note feeds nothing. Next declares no data sources and
// takes its three fields from the form before it. In Broken, B is a ComboBox without a data
// source, and building that form is expected to fail.
const char* const kForms = R"(
    <attribute name="X"/><attribute name="Y"/><attribute name="Note"/>
    <dataSource name="DSX" type="ValueList"><value name="x1"/><value name="x2"/></dataSource>
    <dataSource name="DSY" type="invokeMessage">
      <invokeMethod name="mY" class="C"><inArg name="x" type="GenericString" value="-"/>
        <outArg name="r" type="GenericSimpleList"/></invokeMethod>
    </dataSource>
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
          <outArg name="found" type="GenericObjectList"/>
        </invokeMethod>
        <nextForm name="Next"/>
      </OKAY>
    </form>
    <form name="Next">
      <AttributesFromPreceedingForm>
        <formAttribute name="X" widgetType="ComboBox"/><formAttribute name="Y"/><formAttribute name="Note"/>
      </AttributesFromPreceedingForm>
    </form>
    <form name="Broken">
      <formAttribute name="A" widgetType="SingleLineEditor" mode="update"/>
      <formAttribute name="B" widgetType="ComboBox" mode="update"/>
    </form>
)";

class FormEndToEndTest : public ServerFormTest {
 protected:
  // The schema has to be in place before the login and the form lookups. The answers are fixed for
  // each method: mY returns y1 and y2 whatever x is, and Create returns a list with the single
  // object P-1.
  void SetUp() override {
    ServerFormTest::SetUp();
    UseServerSchema(kForms);
    LogIn();
    AnswerMethod("mY", {"y1", "y2"});
    AnswerOutput("Create", "<a name=\"found\" type=\"GenericObjectList\"><o><a name=\"key\">P-1</a></o></a>");
  }
  // The result of Build is not passed on, so a caller gets a container even when the build failed
  // and has to check its state. The preceding form must be set before Build, which takes the
  // values over.
  QKTFormAttrListCont* BuildForm(const char* iForm, QKTFormAttrListCont* ipPreceeding = nullptr) {
    QKTFormAttrListCont* pCont = new QKTFormAttrListCont(m_pDialog, Form(iForm), CATBaseUnknown_var());
    if (ipPreceeding) pCont->SetPreceedingForm(ipPreceeding);
    pCont->Build();
    return pCont;
  }
  // Joins all fields in form order into one text such as "X=x1 Y=y1 Note=", so that a single
  // comparison covers names, order and values. An empty field still appears, with nothing after
  // the equals sign.
  static std::string Values(QKTFormAttrListCont* pCont) {
    CATListValCATUnicodeString Names, Values;
    EXPECT_EQ(pCont->GetDialogAttributeValues(&Names, &Values), S_OK);
    std::string text;
    for (int i = 1; i <= Names.Size(); i++) text += (i > 1 ? " " : "") + Names[i].StdString() + "=" + Values[i].StdString();
    return text;
  }
  // Returns null when the field is not found, after recording the failure under the field's name.
  static CATDialog* Widget(QKTFormAttrListCont* pCont, const char* iName) {
    QKTDialogElementContainer* pField = nullptr;
    EXPECT_EQ(pCont->GetSingleValueDialogElementPtr(iName, &pField), S_OK) << iName;
    return pField ? pField->GetDialogElement() : nullptr;
  }

  TSTUserInterfaceHooksScope m_Hooks;
};

TEST_F(FormEndToEndTest, BuildRefreshAndOKAYReachTheServer) {
  QKTFormAttrListCont* pCont = BuildForm("Order");
  // The first call creates Y before X has supplied a value; the second follows once X shows its
  // first entry x1.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mY(x=-)", "mY(x=x1)"}));
  EXPECT_EQ(Values(pCont), "X=x1 Y=y1 Note=");
  ASSERT_NE(pCont->GetOKAYContainer(), nullptr);
  EXPECT_EQ(pCont->GetOKAYContainer()->GetNextFormName(), "Next");

  dynamic_cast<CATDlgCombo*>(Widget(pCont, "X"))->SetSelect(1, 0);
  // Picks y2 on purpose. The refresh fills Y's list again and puts it back to y1, so y2 must not
  // reach the server later.
  dynamic_cast<CATDlgCombo*>(Widget(pCont, "Y"))->SetSelect(1, 0);
  // Characters with a meaning in XML have to come back from the field unchanged.
  dynamic_cast<CATDlgEditor*>(Widget(pCont, "Note"))->SetText("a <note> & more", 0);
  m_Server.ClearReceived();
  pCont->ReinvokeDependendMethods(nullptr, nullptr, nullptr);
  // X changed: Y's method ran with x2 and Y shows its first value again.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"mY(x=x2)"}));
  EXPECT_EQ(Values(pCont), "X=x2 Y=y1 Note=a <note> & more");

  m_Server.ClearReceived();
  CATListPtrQKTDialogElementContainer Fields;
  unsigned char bFilled = 0;
  CATUnicodeString usMissing;
  // Reads the fields after the refresh. The filled flag is 1 as the required fields X and Y both
  // have values.
  ASSERT_EQ(pCont->GetAllDialogAttributes(&Fields, &bFilled, &usMissing), S_OK);
  EXPECT_EQ(bFilled, 1);
  // Kept in a variable so that a failure can print the message attached to this very result.
  const HRESULT hr = pCont->GetOKAYContainer()->OKAY();
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  // The key comes from X and the state from Y, while fixed keeps the value of the schema. The
  // state is y1, as the refresh had replaced the selected y2.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Create(key=x2,state=y1,fixed=F)"}));
  ASSERT_EQ(tstui::g_ShownResults.size(), 1u);
  // The object list from Create went to the result window once, with the trees to be updated and
  // no new window opened.
  EXPECT_EQ(tstui::g_ShownResults[0].updateTrees, 1);
  EXPECT_EQ(tstui::g_ShownResults[0].newWindow, 0);

  // Confirmed again: the values are copied and the method runs again.
  m_Server.ClearReceived();
  EXPECT_EQ(pCont->GetOKAYContainer()->OKAY(), S_OK);
  // Exactly one call: the second OKAY neither skips the method nor repeats the first run.
  EXPECT_EQ(Calls().size(), 1u);
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

TEST_F(FormEndToEndTest, AResultTheWindowCannotShowFailsTheOKAY) {
  QKTFormAttrListCont* pCont = BuildForm("Order");
  // The server still answers Create normally, so the failure can come only from showing the
  // result.
  tstui::g_ShowResult = E_FAIL;
  EXPECT_THAT(pCont->GetOKAYContainer()->OKAY(), IsFailedCall("QKTUserInterfaceUtil::ShowResultInWindow"));
  // Without the application services the OKAY names the missing service.
  QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
  // With empty hooks the failure carries the same call name as with a hook that returns an error.
  EXPECT_THAT(pCont->GetOKAYContainer()->OKAY(), IsFailedCall("QKTUserInterfaceUtil::ShowResultInWindow"));
}

TEST_F(FormEndToEndTest, TheNextFormTakesThePrecedingValuesAlsoAfterThatFormIsGone) {
  QKTFormAttrListCont* pOrder = BuildForm("Order");
  // X changes without a refresh afterwards, so mY does not run again and Y keeps the y1 of the
  // build.
  dynamic_cast<CATDlgCombo*>(Widget(pOrder, "X"))->SetSelect(1, 0);
  dynamic_cast<CATDlgEditor*>(Widget(pOrder, "Note"))->SetText("n", 0);
  CATListPtrQKTDialogElementContainer Fields;
  unsigned char bFilled = 0;
  // Reads the fields once the user's changes are made and before the next form is built on them.
  ASSERT_EQ(pOrder->GetAllDialogAttributes(&Fields, &bFilled, nullptr), S_OK);

  QKTFormAttrListCont* pNext = BuildForm("Next", pOrder);
  // X arrives as x2, the value selected by the user, and not as the x1 that Order was built with.
  EXPECT_EQ(Values(pNext), "X=x2 Y=y1 Note=n");
  // Next declares X as a ComboBox and gives Y no widget type, yet both are expected to be editors
  // holding the value taken over. If either cast gave null, the test would crash here.
  EXPECT_EQ(dynamic_cast<CATDlgEditor*>(Widget(pNext, "X"))->GetText(), "x2");
  EXPECT_EQ(dynamic_cast<CATDlgEditor*>(Widget(pNext, "Y"))->GetText(), "y1");

  // The preceding form goes; the next one keeps what it took, and one built now finds nothing.
  CATDialog::Destroy(pOrder);
  // Reading the fields again must not lead back to the destroyed form, so the values have to be
  // Next's own by now.
  ASSERT_EQ(pNext->GetAllDialogAttributes(&Fields, &bFilled, nullptr), S_OK);
  EXPECT_EQ(Values(pNext), "X=x2 Y=y1 Note=n");
  // Built directly, without a preceding form, since pOrder must not be used any more. The three
  // fields still exist but stay empty.
  QKTFormAttrListCont* pLater = new QKTFormAttrListCont(m_pDialog, Form("Next"), CATBaseUnknown_var());
  pLater->Build();
  EXPECT_EQ(Values(pLater), "X= Y= Note=");
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

TEST_F(FormEndToEndTest, AFailedBuildLeavesAContainerThatReportsItsMissingFrame) {
  // The error box opens during Build, so the answer has to be waiting beforehand.
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  QKTFormAttrListCont* pCont = BuildForm("Broken");
  EXPECT_THAT(TSTShownBoxTitles(), ::testing::ElementsAre("Error 1041"));
  // The frame goes when the event ends; the container has forgotten it already.
  CATDialogDriver::EndEvent();
  // The container itself outlives its frame. Its pointer must be null and not left pointing to the
  // destroyed frame, because the calls below decide by it.
  EXPECT_EQ(pCont->GetFrame(), nullptr);
  EXPECT_EQ(pCont->GetOKAYContainer(), nullptr);
  CATListPtrQKTDialogElementContainer Fields;
  CATListValCATUnicodeString Names, Values;
  unsigned char bFlag = 0, bFilled = 0;
  QKTDialogElementContainer* pField = nullptr;
  CATUnicodeString usValue;
  // All calls are made before the first result is checked, so one wrong answer does not hide the
  // others. The arguments are valid, which leaves the missing frame as the reason to fail.
  const HRESULT results[] = {
      pCont->GetListOfDialogElements(Fields),
      pCont->GetAllDialogAttributes(&Fields, &bFilled, nullptr),
      pCont->GetModifiedDialogElements(&Fields, &bFilled),
      pCont->DialogIsModified(&bFlag, &bFilled),
      pCont->GetDialogAttributeValues(&Names, &Values),
      pCont->SetDialogAttributeValues(Names, Values),
      pCont->SetDialogAttributeValues(Fields),
      pCont->SetDialogAttributeValueSet("A", Values),
      pCont->SaveOriginalDialogValues(Fields),
      pCont->UpdateDialogAttributeValues(),
      pCont->GetSingleValueDialogElementPtr("A", &pField),
      pCont->GetSpecialDialogElementValue(QKTSpecialAttrPartNumber, &usValue),
  };
  for (HRESULT hr : results) EXPECT_THAT(hr, IsPreconditionFailure("m_pFormAttrListFrame"));
  // The failed lookup must leave the output pointer null.
  EXPECT_EQ(pField, nullptr);
  // This call gives no result to check. It has to return without a frame and without showing a
  // box.
  pCont->ReinvokeDependendMethods(nullptr, nullptr, nullptr);
  EXPECT_THAT(CATDialogDriver::GetUnexpectedBoxes(), ::testing::IsEmpty());
}

}  // namespace
