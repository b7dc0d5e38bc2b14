// Check-in and check-out started from a product window act on the PDM file object of the
// selected product's document, not on its part object; the rights gate reads the file object's.
// The question is answered No, so that nothing goes to a server: the question's list shows the
// targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATDialogDriver.h"
#include "CATDlgUtility.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmPick.h"
#include "CATFrmWindow.h"
#include "QKTPsnTreeUtil.h"
#include "UpdateTestSupport.h"

extern "C" CATBaseUnknown* fctCreateQKTCheckInCmd(void* ipArgument);
extern "C" CATBaseUnknown* fctCreateQKTCheckOutCmd(void* ipArgument);

namespace {

class CatiaWindowTargetTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    UseSystem("Aras");
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    if (!CATFrmLayout::GetCurrentLayout()) CATFrmLayout::CreateLayout();
  }
  void TearDown() override {
    CATCommand::ProcessEndOfEvent();
    CATFrmLayout::DeleteLayout();
    UpdateTest::TearDown();
  }
};

TEST_F(CatiaWindowTargetTest, SelectedProductSendsItsFileObject) {
  struct Row {
    const char* name;
    CATBaseUnknown* (*factory)(void*);
    const char* fileRight;  // the file object's right ("QktIsCheckInAllowed" or "QktIsCheckOutAllowed")
    const char* right;
    std::vector<std::string> boxIds;
    bool listsFile;  // the question names the file object
  };
  const Row rows[] = {
      {"check-in, file allowed", &fctCreateQKTCheckInCmd, "QktIsCheckInAllowed", "true", {"Question"}, true},
      {"check-in, file denied", &fctCreateQKTCheckInCmd, "QktIsCheckInAllowed", "false", {"1132"}, false},
      {"check-out, file allowed", &fctCreateQKTCheckOutCmd, "QktIsCheckOutAllowed", "TRUE", {"Question"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Load();
    TSTPsnWorld::Reset();
    CATDialogDriver::Reset();
    // The part object would be allowed as well: only the file object may be chosen.
    TSTPsnWorld::Part("BOLT").m_spPartNode =
        TSTGraphObj::Create("K-PART-BOLT", "Part", {{"QktIsCheckInAllowed", "true"}, {"QktIsCheckOutAllowed", "true"}});
    TSTPsnWorld::Part("BOLT").m_spFile = TSTGraphObj::Create("K-FILE-BOLT", "PartDoc", {{row.fileRight, row.right}});
    CATDocument* pDoc = nullptr;
    ASSERT_EQ(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(m_spAsm, &pDoc, 1, 0), S_OK);
    CATFrmWindow* pWindow = CATFrmEditor::GetEditorOf(pDoc)->CreateDefaultWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(pWindow));
    std::string error;
    ASSERT_TRUE(CATFrmPickPaths(pWindow, {"Bolt.1"}, &error)) << error;
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerNo, "Question");

    ASSERT_NE(row.factory(nullptr), nullptr);
    CATCommand::ProcessEndOfEvent();

    std::vector<std::string> ids;
    std::string question;
    for (const CATDialogDriver::Box& box : CATDialogDriver::GetShownBoxes()) {
      ids.push_back(box.id.StdString());
      if (box.id == "Question") question = box.message.StdString();
    }
    EXPECT_EQ(ids, row.boxIds);
    EXPECT_EQ(question.find("K-FILE-BOLT") != std::string::npos, row.listsFile) << question;
    EXPECT_EQ(question.find("K-PART-BOLT"), std::string::npos) << question;
    CATDialogDriver::DropQueuedAnswers();
    CATFrmLayout::GetCurrentLayout()->RemoveWindow(pWindow);
  }
}

// Started by the query dialog with its result objects: those are the targets, whatever the
// windows have selected.
TEST_F(CatiaWindowTargetTest, ResultObjectsOfTheQueryDialogAreTheTargets) {
  TSTPsnWorld::Part("BOLT").m_spFile = TSTGraphObj::Create("K-FILE-BOLT", "PartDoc", {{"QktIsCheckInAllowed", "true"}});
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(m_spAsm, &pDoc, 1, 0), S_OK);
  CATFrmWindow* pWindow = CATFrmEditor::GetEditorOf(pDoc)->CreateDefaultWindow();
  ASSERT_NE(pWindow, nullptr);
  ASSERT_TRUE(CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(pWindow));
  std::string error;
  ASSERT_TRUE(CATFrmPickPaths(pWindow, {"Bolt.1"}, &error)) << error;
  CATListValCATBaseUnknown_var Results;
  for (const char* key : {"R-1", "R-2", "R-3"})
    Results.Append(TSTGraphObj::Create(key, "Part", {{"QktIsCheckInAllowed", "true"}}));
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerNo, "Question");

  ASSERT_NE(fctCreateQKTCheckInCmd(&Results), nullptr);
  CATCommand::ProcessEndOfEvent();

  ASSERT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u);
  const std::string question = CATDialogDriver::GetShownBoxes()[0].message.StdString();
  EXPECT_NE(question.find("R-1\nR-2\nR-3"), std::string::npos) << question;
  EXPECT_EQ(question.find("K-FILE-BOLT"), std::string::npos) << question;
}

}  // namespace
