// The base fixture of the add-in's tests ends what a test left of the host's session, so that the
// next test, whichever it is, starts without it.
#include <gtest/gtest.h>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATFrmLayout.h"
#include "CATIEditor.h"
#include "CATIIniInteractiveSession.h"
#include "CATSession.h"
#include "QKTDocUtil.h"
#include "QKTProcessTest.h"

namespace {
namespace process_fixture_tests {

// A test as a careless one is written: it leaves its document open in a window, the frame made
// and the dialog driver strict.
class LeavesTheHostSession : public QKTProcessTest {
 public:
  void TestBody() override {
    TempFolder folder;
    ASSERT_TRUE(WriteTextFile(folder.File("Left.CATPart"),
                              "<Document type=\"CATPart\"><Product partNumber=\"LEFT\"/></Document>"));
    CATSession* pSession = nullptr;
    ASSERT_EQ(QKTDocUtil::GetSessionPtr(&pSession), S_OK);
    CATIEditor* pEditor = nullptr;
    ASSERT_EQ(CATIIniInteractiveSession_var(pSession)->Open(folder.File("Left.CATPart").c_str(), FALSE, &pEditor), S_OK);
    if (pEditor) pEditor->Release();
    CATApplicationFrame::CreateFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
  }
};

TEST(ProcessFixtureTest, TheNextTestFindsNoDocumentWindowFrameOrStrictDriverATestLeft) {
  {
    LeavesTheHostSession careless;
    careless.TestBody();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_NE(GetPtrSession(), nullptr);
    ASSERT_EQ(GetPtrSession()->GetDocumentCount(), 1);
    ASSERT_NE(CATFrmLayout::GetCurrentLayout(), nullptr);
  }
  EXPECT_EQ(GetPtrSession(), nullptr);
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout(), nullptr);
  EXPECT_EQ(CATApplicationFrame::GetFrame(), nullptr);
  EXPECT_EQ(CATDialogDriver::GetMode(), CATDialogDriver::Default);
}

}  // namespace process_fixture_tests
}  // namespace
