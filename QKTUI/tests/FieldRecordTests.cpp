// The field record's own services: the in-arguments it gives its value to, what a copy shares
// with its source, the password the masked editor holds, and the dialog base's callbacks.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "CATDlgEditor.h"
#include "CATDlgNotification.h"
#include "FormTestSupport.h"
#include "QKTDataSourceContainer.h"
#include "QKTDialog.h"
#include "QKTDialogElementContainer.h"
#include "QKTDialogUtil.h"
#include "QKTInvokeMethodContainer.h"

namespace {

// A method with the in-arguments a, b and c, and a data source that it fills.
struct Method {
  Method() {
    m_pCall = new QKTInvokeMethodContainer();
    m_pCall->SetName("m");
    // The lists run in parallel: entry i of each belongs to argument i. The "-" given to a and b
    // is the value they keep until a field supplies another.
    m_pCall->SetInArgs({"a", "b", "c"}, {"GenericString", "GenericString", "GenericSimpleList"}, {"-", "-", ""},
                       {"", "", ""});
    m_pSource = new QKTDataSourceContainer();
    m_pSource->SetIsInvokeMethod(true);
    m_pSource->SetInvokeMethod(m_pCall);
  }
  // Only the data source is released here. The method container was handed to it by
  // SetInvokeMethod in the constructor.
  ~Method() { m_pSource->Release(); }
  // The index counts from 1 as in the CATIA lists, so Arg(1) is a and Arg(3) is c.
  QKTInArg* Arg(int i) { return m_pCall->GetInArgs()[i]; }
  QKTInvokeMethodContainer* m_pCall;
  QKTDataSourceContainer* m_pSource;
};

// Field X feeds argument iArg of the method, as the form's wiring leaves it.
void Feed(QKTDialogElementContainer& X, Method& M, int iArg) {
  // Each call appends one entry to the three name lists and one to the three pointer lists, so
  // entries at the same position describe the same link. Feeding the same argument again adds a
  // second entry and replaces nothing.
  X.AppendNameOfDataSourcePointedTo("DS");
  X.AppendNameOfDataSourceInvokeMethodPointedTo("m");
  X.AppendNameOfDataSourceInArgPointedTo(M.Arg(iArg)->GetName());
  X.SetPointsToDataSource();
  X.AppendDataSourceContainerPointingTo(M.m_pSource);
  X.AppendDataSourceInvokeMethodPointingTo(M.m_pCall);
  X.AppendDataSourceInArgPointingTo(M.Arg(iArg));
  // The link back from the argument to its field. Through it a call on one field can also collect
  // the values of arguments that other fields feed.
  M.Arg(iArg)->SetDialogElementAsValueOrigin(&X);
}

class FieldRecordTest : public FormTest {};

TEST_F(FieldRecordTest, AFieldGivesItsValueAndTheMethodsOtherArgumentsTakeTheirs) {
  Method M;
  QKTDialogElementContainer X, Other, List;
  // The kind flag goes with the way the value is stored: single values for X and Other, a value
  // set for List, which feeds the list argument c.
  X.SetIsSingleValue(1);
  X.SetValue("vx", 0);
  Other.SetIsSingleValue(1);
  Other.SetValue("vo", 0);
  List.SetIsValueSet(1);
  List.SetValueSet({"l1", "l2"}, 0);
  Feed(X, M, 1);
  Feed(Other, M, 2);
  Feed(List, M, 3);
  // The field feeds the same data source twice: it is to be refreshed twice.
  Feed(X, M, 1);
  CATListPtrQKTDataSourceContainer Refresh;
  // Called on X alone, yet all three arguments are expected to be filled. The method runs as a
  // whole, so arguments 2 and 3 must hold the current values of Other and List as well.
  X.SetInputArgumentsOfInvokeMethodsPointingTo(&Refresh);
  // One entry for each link of X, duplicates included. The links of Other and List to the same
  // source add nothing.
  EXPECT_EQ(Refresh.Size(), 2);
  EXPECT_EQ(Refresh[1], M.m_pSource);
  EXPECT_EQ(M.Arg(1)->GetValue(), "vx");
  EXPECT_EQ(M.Arg(2)->GetValue(), "vo");
  EXPECT_EQ(M.Arg(3)->GetValueSet(), CATListValCATUnicodeString({"l1", "l2"}));
  EXPECT_THAT(CATDialogDriver::GetShownBoxes(), ::testing::IsEmpty());
}

TEST_F(FieldRecordTest, ANameValueListGivesNoValueAndTheFailureIsOnlyTraced) {
  Method M;
  QKTDialogElementContainer Pairs;
  Pairs.SetIsNameValueList(1);
  Feed(Pairs, M, 1);
  CATListPtrQKTDataSourceContainer Refresh;
  Pairs.SetInputArgumentsOfInvokeMethodsPointingTo(&Refresh);
  // The data source is still listed for refresh although the field had no value to give; the
  // argument keeps its initial "-".
  EXPECT_EQ(Refresh.Size(), 1);
  EXPECT_EQ(M.Arg(1)->GetValue(), "-");
  EXPECT_THAT(CATDialogDriver::GetShownBoxes(), ::testing::IsEmpty());
  // A null list and names recorded but never resolved end the same way.
  Pairs.SetInputArgumentsOfInvokeMethodsPointingTo(nullptr);
  // Carries the name of a data source and the flag that it points to one, but no container
  // pointer, as if the wiring had never found the target.
  QKTDialogElementContainer Unresolved;
  Unresolved.AppendNameOfDataSourcePointedTo("DS");
  Unresolved.SetPointsToDataSource();
  Unresolved.SetInputArgumentsOfInvokeMethodsPointingTo(&Refresh);
  // Refresh still holds the one entry from the first call, so the unresolved field added nothing.
  EXPECT_EQ(Refresh.Size(), 1);
  EXPECT_THAT(CATDialogDriver::GetShownBoxes(), ::testing::IsEmpty());
}

TEST_F(FieldRecordTest, ACopySharesTheDataSourceAndKeepsItAlive) {
  QKTDataSourceContainer* pSource = new QKTDataSourceContainer();
  pSource->SetValueSetNames({"a"});
  auto* pField = new QKTDialogElementContainer();
  pField->SetName("PartNumber");
  pField->SetDataSourceContainer(pSource);
  // Gives up the creation reference; from here on the source lives through the field's own
  // reference.
  pSource->Release();
  // Copy constructor and assignment are separate code paths, and both have to take a reference to
  // the source.
  QKTDialogElementContainer Copy(*pField);
  QKTDialogElementContainer Assigned;
  Assigned = *pField;
  // The original goes before the copies are read. Had they copied the bare pointer without a
  // reference, the source would be destroyed here.
  delete pField;
  // Equal pointers show that the source is shared and not cloned. This is an assertion because the
  // next line reads through the pointer.
  ASSERT_EQ(Copy.GetDataSourceContainer(), Assigned.GetDataSourceContainer());
  EXPECT_EQ(Copy.GetDataSourceContainer()->GetValueSetNames().Size(), 1);
  QKTDialogElementContainer Lower;
  Lower.SetName("partnumber");
  EXPECT_TRUE(Copy == Assigned);
  EXPECT_TRUE(Copy != Lower);
}

// The editor shows only asterisks while the real text is held in QKTDialogUtil. Each edit of the
// visible text therefore has to be applied at the same position in the held text.
TEST_F(FieldRecordTest, TheMaskedEditorHoldsExactlyWhatWasTyped) {
  QKTDialogElementContainer Field;
  Field.SetWidgetType("SingleLineEditor");
  Field.SetMode("update");
  Field.SetName("QKTLoginPassword");
  CATDlgFrame* pFrame = new CATDlgFrame(m_pDialog, "login", 0);
  Field.SetParentFrame(pFrame);
  ASSERT_EQ(QKTDialogUtil::CreateAndPositionWidget(&Field, QKTIPdmNode_var()), S_OK);
  CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(Field.GetDialogElement());
  ASSERT_NE(pEditor, nullptr);
  // An edit replaces length characters from the zero-based position start with text; held is the
  // whole password afterwards. Length 0 is an insertion and an empty text a deletion.
  struct Step {
    int start, length;
    const char* text;
    const char* held;
  };
  // The steps build on each other. The typed "*" turns "secre" into "se*cre" and must be held as a
  // real character, not taken for the mask. The next step replaces three characters from position
  // 1, "e*c", with "XY" and leaves "sXYre".
  const Step steps[] = {
      {0, 0, "s", "s"},       {1, 0, "e", "se"},        {2, 0, "cret", "secret"}, {5, 1, "", "secre"},
      {2, 0, "*", "se*cre"},  {1, 3, "XY", "sXYre"},    {0, 2, "", "Yre"},        {0, 3, "p@ss", "p@ss"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.held);
    // A refused edit would make the expected text of each later step meaningless, so the test
    // stops here.
    ASSERT_EQ(pEditor->Edit(step.start, step.length, step.text), 1);
    CATUnicodeString usHeld;
    QKTDialogUtil::GetPwdStr(usHeld);
    EXPECT_EQ(usHeld, step.held);
    // One asterisk for each held character, so positions in the visible text and in the held text
    // agree.
    EXPECT_EQ(pEditor->GetText(), std::string(usHeld.GetLengthInChar(), '*').c_str());
    // The printed form has four asterisks whatever the length, already after the first step with
    // its single character, so it does not give the length away.
    EXPECT_EQ(pEditor->GetPrintedContent(), "\"****\"");
  }
  // The held password does not belong to the editor, so it has to be cleared explicitly.
  QKTDialogUtil::ClearPwdStr();
  // Filled beforehand so that the check proves GetPwdStr writes an empty text and does not merely
  // leave its argument alone.
  CATUnicodeString usHeld("x");
  QKTDialogUtil::GetPwdStr(usHeld);
  EXPECT_EQ(usHeld, "");
}

TEST_F(FieldRecordTest, TheDialogRemovesTheCallbacksItRecorded) {
  QKTDialog* pDialog = new QKTDialog(m_pDialog, "QKTTestDialog", 0);
  CATDlgEditor* pEditor = new CATDlgEditor(pDialog, "e", 0);
  int calls = 0;
  pDialog->AddCallbackId(pDialog->AddAnalyseNotificationCB(
      pEditor, pEditor->GetEditModifyNotification(), [&](CATCommand*, CATNotification*, void*) { ++calls; }));
  // An empty id is not recorded: the count stays at 1 after two AddCallbackId calls.
  pDialog->AddCallbackId(QKTCallbackId());
  EXPECT_EQ(pDialog->GetAnalyseNotificationCBCount(), 1);
  pEditor->Edit(0, 0, "x");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(pDialog->GetResourceFilename(0), "QKTDialog");
  CATListValCATUnicodeString Names;
  CATListPtrQKTAttributeValuesContainer Values;
  CATUnicodeString usMissing;
  unsigned char bFilled = 0, bPassed = 0;
  EXPECT_THAT(pDialog->CheckAttributes(nullptr, &Names, &Values, &usMissing, &bFilled, &bPassed),
              IsPreconditionFailure("pFormAttrListCont != NULL"));
  CATDialog::Destroy(pDialog);
}

}  // namespace
