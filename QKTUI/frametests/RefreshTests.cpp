// The information list around an action (empty, show if not empty, the update dialog first),
// the one end of a failure, and the refresh operations where they need no PDM window.
#include "CATError.h"
#include "CATFrmLayout.h"
#include "FrameTestSupport.h"
#include "QKTError.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTNodeRelationInfo.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// Calls the refresh and message operations of QKTUserInterfaceUtil and checks their return codes
// together with what happens to the information list. Messages go in through the global interface,
// the operation runs, and HeldDialog() then tells whether the list still exists and whether it is
// visible. The list, the recorded seam calls, the boxes counted by the dialog driver and the frame
// layout are shared state, so the order of steps within a test matters. SetUp supplies what the
// tests have in common: a temporary exchange map folder and a schema.
class RefreshTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_ExMap.Ok());
    // The last test writes its response file into this folder and expects a plain file name to be
    // found there.
    SetEnv("QKT_XMAP", m_ExMap.Path());
    UseSchema("Matrix", 1);
  }
  TempFolder m_ExMap;
};

TEST_F(RefreshTest, ShowIfNotEmptyShowsMessagesAndDropsAnEmptyList) {
  struct Case {
    const char* name;
    int state;  // 0: no list, 1: an empty list, 2: a list with a message
    unsigned char empty;
    bool listAfter;
    bool shown;
  };
  for (const Case& c : {Case{"no list", 0, 1, false, false}, Case{"an empty list", 1, 1, false, false},
                        Case{"messages", 2, 0, true, true}}) {
    SCOPED_TRACE(c.name);
    QKTIGlobal_var spIGlobal = Global();
    QKTInfoListDialog* pDialog = nullptr;
    // The states build on each other: 2 passes both conditions and gets a list with a message, 1
    // stops at the empty list, 0 creates nothing.
    if (c.state > 0) {
      ASSERT_EQ(spIGlobal->GetInfoListDialogPtr(&pDialog, 1), S_OK);
    }
    if (c.state > 1) {
      ASSERT_EQ(spIGlobal->AddInformationToInfoListDialog("done"), S_OK);
    }
    // 7 is neither expected value, so a call that leaves the output untouched fails the
    // comparison.
    unsigned char bEmpty = 7;
    EXPECT_EQ(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(&bEmpty), S_OK);
    EXPECT_EQ(bEmpty, c.empty);
    EXPECT_EQ(HeldDialog() != nullptr, c.listAfter);
    if (c.shown) {
      EXPECT_EQ(HeldDialog()->GetVisibility(), 2UL);
    }
    // The output is optional, and emptying must also succeed in the first two cases, where no list
    // is left.
    EXPECT_EQ(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(nullptr), S_OK);
    EXPECT_EQ(QKTUserInterfaceUtil::EmptyInfoListDialog(), S_OK);
    EXPECT_EQ(HeldDialog(), nullptr) << "empty and deleted";
    CATDialogDriver::EndEvent();
  }
}

TEST_F(RefreshTest, TheUpdateDialogTakesTheMessagesWhileItIsOpen) {
  QKTIGlobal_var spIGlobal = Global();
  ASSERT_EQ(spIGlobal->AddWarningToInfoListDialog("w"), S_OK);
  struct Case {
    const char* name;
    HRESULT update;
    HRESULT expected;
    bool listShown;
  };
  for (const Case& c : {Case{"update dialog open", S_OK, S_OK, false}, Case{"none open", S_FALSE, S_OK, true}}) {
    SCOPED_TRACE(c.name);
    // The list and its warning live on through both cases. Starting from a value other than 2
    // shows whether this very call made the list visible.
    HeldDialog()->SetVisibility(4);
    tstseams::g_Calls.clear();
    // The seam's S_FALSE means that no update dialog took the messages. The caller turns it into
    // S_OK and shows the list itself.
    tstseams::g_UpdateDialogResult = c.update;
    EXPECT_EQ(QKTUserInterfaceUtil::UpdateAndShowPdmMessages(), c.expected);
    EXPECT_EQ(tstseams::g_Calls, std::vector<std::string>{"UpdateDialog"});
    EXPECT_EQ(HeldDialog()->GetVisibility() == 2UL, c.listShown);
  }
  // A failing refresh of the update dialog is thrown.
  tstseams::g_UpdateDialogResult = E_FAIL;
  bool thrown = false;
  try {
    (void)QKTUserInterfaceUtil::UpdateAndShowPdmMessages();
  } catch (CATError*) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
}

TEST_F(RefreshTest, AFailureEndsInTheListWhenItHoldsMessagesElseInOneBox) {
  // One error object serves both failures below, so the test keeps its reference until the end.
  QKTError* pError = new QKTError("QKTMessageUtil.ErrorFromPdm_1081", "QKTUserMessages");
  CATUnicodeString usText("refused");
  pError->SetNLSParameters(1, &usText);

  CATDialogDriver::SetMode(CATDialogDriver::Default);
  QKT_SHOW_FAILURE(pError);
  EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u) << "no list: one box";
  EXPECT_EQ(HeldDialog(), nullptr);

  QKTIGlobal_var spIGlobal = Global();
  ASSERT_EQ(spIGlobal->AddInformationToInfoListDialog("created A"), S_OK);
  QKT_SHOW_FAILURE(pError);
  // The count includes the box from the first failure, so an unchanged 1 means that the second
  // added none.
  EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u) << "the list instead of a box";
  ASSERT_NE(HeldDialog(), nullptr);
  EXPECT_EQ(Printout(HeldDialog()),
            (std::vector<std::string>{"Information:", "created A", "", "Errors:", "PDM error: refused", "",
                                      "result: ActionResult_Failure The action failed."}));
  pError->Release();
}

TEST_F(RefreshTest, RefreshesWithoutWindowsOrNodesChangeNothingAndSucceed) {
  // The pass without a layout has to come first, because the layout made in the second pass stays
  // until it is deleted after the loop.
  for (bool bLayout : {false, true}) {
    SCOPED_TRACE(bLayout ? "a layout without windows" : "no layout");
    if (bLayout) CATFrmLayout::CreateLayout();
    EXPECT_EQ(QKTUserInterfaceUtil::UpdateAllQktWindows(1, 0, ""), S_OK);
    EXPECT_EQ(QKTUserInterfaceUtil::RemoveInvalidQktWindows(), S_OK);
  }
  CATFrmLayout::DeleteLayout();
  CATIDOMDocument_var spEmpty = Parse("<response><function name=\"f\"/></response>");
  HRESULT hr = QKTUserInterfaceUtil::UpdateAffectedQktRepNodes(spEmpty);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  QKTIRepNode_var spNone;
  // The address of a null node handle is accepted as nothing to update, while a null pointer in
  // the same place is an error.
  hr = QKTUserInterfaceUtil::UpdateQktNode(spEmpty, &spNone, CATListValQKTNodeRelationInfo(), 0, nullptr, nullptr, 0);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_LT(QKTUserInterfaceUtil::UpdateQktNode(spEmpty, nullptr, CATListValQKTNodeRelationInfo(), 0, nullptr, nullptr, 0),
            0);
  // Here the node argument is the accepted one from above, and the null document handle makes the
  // call fail.
  EXPECT_LT(QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(CATIDOMDocument_var(), "r", "LEFT_TO_RIGHT", &spNone, 0,
                                                           nullptr, nullptr, 0),
            0);
}

TEST_F(RefreshTest, AContextCreateResponseIsReadOnlyByAPlainNameInsideTheExchangeMap) {
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("QKTContextCreateItemResponse.xml"), "<response><function name=\"f\"/></response>"));
  struct Case {
    const char* name;
    const char* file;
    bool ok;
  };
  for (const Case& c : {Case{"a plain name", "QKTContextCreateItemResponse.xml", true},
                        Case{"a parent folder", "../QKTContextCreateItemResponse.xml", false},
                        Case{"a path", "sub/QKTContextCreateItemResponse.xml", false},
                        Case{"an absolute path", "/etc/passwd", false}}) {
    SCOPED_TRACE(c.name);
    QKTIRepNode_var spNone;
    CATListValCATBaseUnknown_var Objects, Relations;
    const HRESULT hr = QKTUserInterfaceUtil::UpdateQktNodeAfterCtxCreation(c.file, 0, &spNone, &Objects, &Relations);
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << AttachedMessage(hr);
    if (!c.ok) {
      // Checking the message id proves that the name itself was refused. A file that merely could
      // not be found would not satisfy it.
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
    }
  }
}

}  // namespace
