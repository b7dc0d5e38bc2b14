/*
 * Tests the dialog tree, the application frame and message boxes against CATDialogDriver, which
 * supplies scripted answers and records the boxes shown. The fixture puts the driver into strict
 * mode with an empty state and its own output stream, and undoes this after each test. Probe
 * dialogs count their live instances, which makes destruction by the tree visible. The last test
 * needs no fixture, as it only maps box styles to default answers.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CATApplicationFrame.h"
#include "CATDialog.h"
#include "CATDialogDriver.h"
#include "CATDlgDocument.h"
#include "CATDlgNotify.h"

namespace {

// A dialog that counts its live instances, to see when the tree destroys it.
int g_liveProbes = 0;
class ProbeDialog : public CATDialog {
 public:
  ProbeDialog(CATDialog* iParent, const CATString& iName) : CATDialog(iParent, iName) { ++g_liveProbes; }
  ~ProbeDialog() override { --g_liveProbes; }
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    CATDialogDriver::Reset();
    // The former stream is kept because m_out dies with the fixture, and the driver must not go on
    // writing to it.
    m_pPreviousOut = CATDialogDriver::SetOutputStream(&m_out);
    g_liveProbes = 0;
  }
  void TearDown() override {
    CATDialogDriver::Reset();
    // Runs whether or not the test made a frame, and a second time for the test that deletes its
    // own, so DeleteFrame has to accept that no frame exists.
    CATApplicationFrame::DeleteFrame();
    CATDialogDriver::SetOutputStream(m_pPreviousOut);
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    // Checked last, after the frame and its windows are gone, so a probe left alive by any fixture
    // test fails that test.
    EXPECT_EQ(g_liveProbes, 0);
  }
  std::ostringstream m_out;
  std::ostream* m_pPreviousOut = nullptr;
};

}  // namespace

// Follows three probes: First and Second under the window, and Grandchild under First.
TEST_F(DialogTest, ParentOwnsChildrenAndDelayedDestructionWaitsForEndOfEvent) {
  CATDlgDocument* window = new CATDlgDocument(nullptr, "Main");
  ProbeDialog* first = new ProbeDialog(window, "First");
  ProbeDialog* second = new ProbeDialog(window, "Second");
  new ProbeDialog(first, "Grandchild");
  EXPECT_EQ(first->GetFather(), window);
  EXPECT_EQ(window->GetChildCount(), 2);
  EXPECT_EQ(window->GetChild(1), second);
  // Valid indexes are 0 and 1 here; one past the end gives null.
  EXPECT_EQ(window->GetChild(2), nullptr);
  EXPECT_STREQ(first->GetName(), "First");
  EXPECT_EQ(g_liveProbes, 3);

  first->RequestDelayedDestruction();
  first->RequestDelayedDestruction();  // asking twice destroys once
  EXPECT_EQ(first->IsDestructionRequested(), 1);
  EXPECT_EQ(g_liveProbes, 3);  // still there until the event ends
  // Ending the event carries out the pending request: First takes Grandchild with it, so the count
  // drops from 3 to 1 and Second moves to index 0.
  CATDialogDriver::EndEvent();
  EXPECT_EQ(g_liveProbes, 1);
  EXPECT_EQ(window->GetChildCount(), 1);
  EXPECT_EQ(window->GetChild(0), second);

  // A child whose destruction is pending goes with its parent and is not destroyed twice.
  second->RequestDelayedDestruction();
  // Destroy works at once, without waiting for the end of the event.
  CATDialog::Destroy(window);
  EXPECT_EQ(g_liveProbes, 0);
  // Zero shows that Second's request was dropped when the window took it along.
  EXPECT_EQ(CATDialog::ProcessDelayedDestructions(), 0);
}

TEST_F(DialogTest, FrameMainWindowIsADocumentWindowDestroyedWithTheFrame) {
  CATApplicationFrame* frame = CATApplicationFrame::CreateFrame();
  CATDialog* window = frame->GetApplicationDocument();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->IsAKindOf("CATDlgDocument"), 1);
  EXPECT_EQ(frame->GetMainWindow(), window);
  // Serves as a witness: its count can only return to zero if deleting the frame also destroys the
  // window's children.
  new ProbeDialog(window, "Box");
  CATApplicationFrame::DeleteFrame();
  EXPECT_EQ(g_liveProbes, 0);
}

// Answers are used first in, first out: Yes goes to the first box and Cancel to the second. The
// second box has no Cancel among its styles, so a scripted answer is returned as queued and not
// matched against the buttons.
TEST_F(DialogTest, NotifyRecordsWhatItShowedAndTakesScriptedAnswersInOrder) {
  CATDlgDocument* window = new CATDlgDocument(nullptr, "Main");
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerYes);
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerCancel);
  CATDlgNotify* box = new CATDlgNotify(window, "Question", CATDlgNfyYesNo | CATDlgNfyQuestion | CATDlgWndModal);
  EXPECT_EQ(box->DisplayBlocked("Delete it?", "Confirm"), CATDlgNfyAnswerYes);
  EXPECT_EQ(box->GetMessage(), CATUnicodeString("Delete it?"));
  CATDlgNotify* second = new CATDlgNotify(window, "", CATDlgNfyError);
  EXPECT_EQ(second->DisplayBlocked("Line 1\nLine 2", "Error 1004"), CATDlgNfyAnswerCancel);
  EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0);

  const std::vector<CATDialogDriver::Box>& boxes = CATDialogDriver::GetShownBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_STREQ(boxes[0].name, "Question");
  // The literal pins the numeric value of the combined flags, so a changed constant shows up here.
  EXPECT_EQ(boxes[0].style, 0x2800200ul);
  EXPECT_EQ(boxes[0].title, CATUnicodeString("Confirm"));
  EXPECT_EQ(boxes[0].message, CATUnicodeString("Delete it?"));
  EXPECT_EQ(boxes[0].answer, CATDlgNfyAnswerYes);
  EXPECT_TRUE(boxes[0].scripted);
  EXPECT_EQ(boxes[1].style, 0x10000000ul);
  EXPECT_EQ(boxes[1].title, CATUnicodeString("Error 1004"));
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
  EXPECT_TRUE(m_out.str().empty());  // strict mode prints nothing for scripted boxes
  CATDialog::Destroy(window);
}

// With nothing queued, the box still returns the default for its buttons, here Cancel, but is also
// listed as unexpected.
TEST_F(DialogTest, BoxWithoutScriptedAnswerIsUnexpectedInStrictMode) {
  CATDlgNotify* box = new CATDlgNotify(nullptr, "", CATDlgNfyYesNoCancel);
  EXPECT_EQ(box->DisplayBlocked("Save?", "Question"), CATDlgNfyAnswerCancel);
  std::vector<CATDialogDriver::Box> unexpected = CATDialogDriver::GetUnexpectedBoxes();
  ASSERT_EQ(unexpected.size(), 1u);
  EXPECT_EQ(unexpected[0].message, CATUnicodeString("Save?"));
  box->RequestDelayedDestruction();
  // Reset also forgets the boxes recorded so far, as the next check shows.
  CATDialogDriver::Reset();
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
}

TEST_F(DialogTest, DefaultModeTakesDefaultAnswerAndPrintsTheBox) {
  // Overrides the strict mode chosen in SetUp; in this mode boxes are printed, scripted or not.
  CATDialogDriver::SetMode(CATDialogDriver::Default);
  CATDlgNotify* box = new CATDlgNotify(nullptr, "", CATDlgNfyYesNo | CATDlgNfyQuestion);
  EXPECT_EQ(box->DisplayBlocked("Overwrite the changed file?", "Files"), CATDlgNfyAnswerNo);
  // The "(default)" mark tells an answer nobody queued from a scripted one, which is printed
  // without it below.
  EXPECT_EQ(m_out.str(), "[Message box] Files\nOverwrite the changed file?\n[Answer] No (default)\n");
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerYes);
  // Emptied so that the next comparison sees the second box alone.
  m_out.str("");
  EXPECT_EQ(box->DisplayBlocked("Again?", "Files"), CATDlgNfyAnswerYes);
  EXPECT_EQ(m_out.str(), "[Message box] Files\nAgain?\n[Answer] Yes\n");
  CATDialog::Destroy(box);
  CATDialogDriver::Reset();
}

TEST(DialogNotifyDefaults, DefaultAnswerFollowsTheButtons) {
  struct Case {
    CATDlgStyle style;
    int answer;
  };
  // The buttons decide: YesNo gives No, YesNoCancel gives Cancel, and styles without either give
  // OK. The question, information, error and modal flags do not alter the result in these rows.
  const Case cases[] = {
      {0, CATDlgNfyAnswerOK},
      {CATDlgNfyError, CATDlgNfyAnswerOK},
      {CATDlgNfyOK | CATDlgNfyInformation | CATDlgWndModal, CATDlgNfyAnswerOK},
      {CATDlgNfyYesNo | CATDlgNfyQuestion, CATDlgNfyAnswerNo},
      {CATDlgNfyYesNoCancel | CATDlgNfyQuestion | CATDlgWndModal, CATDlgNfyAnswerCancel},
  };
  // On failure the style is printed in hexadecimal, to show which row it was.
  for (const Case& c : cases) EXPECT_EQ(CATDlgNotify::DefaultAnswer(c.style), c.answer) << std::hex << c.style;
}
