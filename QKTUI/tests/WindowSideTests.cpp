// The window sides one by one: an inert navigation window, the CATIA window side, the editing
// side's selection handling and active object, the result display's choices, and the
// navigation-tree window class.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CATCSO.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmWindow.h"
#include "CATIDocumentEdit.h"
#include "CATNavigBox.h"
#include "CATNavigController.h"
#include "CATPSO.h"
#include "QKTFrmWindow.h"
#include "QKTIPsnFrmWindow.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTUpdateQktWindowNotif.h"
#include "QKTUserInterfaceUtil.h"
#include "TSTGlobalOnFrame.h"

namespace {

// The tests share the one layout that CATFrmLayout hands out, so each test ends by deleting it;
// windows and the choice of current window then do not carry over into the next test. A window put
// in with Join is reached afterwards through a plain pointer that is good only while the layout
// holds the window.
class WindowSideTest : public QKTProcessTest {
 protected:
  void TearDown() override { CATFrmLayout::DeleteLayout(); }
  // A window of the layout (the layout holds it).
  template <class W>
  W* Join(W* iWindow) {
    // Runs for every window joined, so it has to give back the layout that already exists; two
    // windows of one test must end up side by side in it.
    CATFrmLayout::CreateLayout()->AddWindow(iWindow);
    // Gives up the reference from new. This must come after AddWindow, or the window would have no
    // holder left in between.
    iWindow->Release();
    return iWindow;
  }
  TSTFrameScope m_Frame;
};

TEST_F(WindowSideTest, ANavigationWindowWithoutContainerStaysInert) {
  CATFrmNavigGraphicWindow* pWindow = Join(new CATFrmNavigGraphicWindow(nullptr, "plain"));
  QKTIQktFrmWindow_var spSide(pWindow);
  ASSERT_TRUE(!!spSide);
  CATUnicodeString usTitle;
  ASSERT_EQ(spSide->GetWindowTitle(&usTitle), S_OK);
  // A side without data still answers with S_OK and this fixed text, so a caller cannot tell from
  // the result alone that the title is no real one.
  EXPECT_EQ(usTitle.StdString(), "INVALID");
  // Activations and deletions of other windows change nothing.
  CATFrmWindow* pOther = Join(new CATFrmWindow(nullptr, "other"));
  EXPECT_TRUE(CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(pWindow));
  pOther->DeleteWindow();
  EXPECT_EQ(pWindow->GetBaseName().StdString(), "plain");

  // Stays empty for the whole test. Its address is later passed as a valid pointer to an empty
  // handle, which fails on a different check than a null pointer does.
  QKTIRepNodeCont_var spCont;
  EXPECT_THAT(spSide->GetRepNodeContainer(&spCont), IsPlainFailure());
  EXPECT_THAT(spSide->Update(1, 0, ""), IsPlainFailure());
  EXPECT_EQ(spSide->UpdateWindowTitle(), S_OK);
  EXPECT_THAT(spSide->Cleanup(), IsNullHandleFailure("m_spIRepNodeCont"));
  EXPECT_THAT(spSide->Initialize(), IsPreconditionFailure("m_pFrmNavigGraphicWindow != NULL"));
  // Set to a real window first, so that the null found afterwards proves the failing call clears
  // its output.
  CATFrmWindow* pGot = pWindow;
  EXPECT_THAT(spSide->GetFrmWindowPtr(&pGot), IsPreconditionFailure("*ppFrmWindow != NULL"));
  EXPECT_EQ(pGot, nullptr);
  EXPECT_THAT(spSide->SetNecessaryData(nullptr, &spCont), IsPreconditionFailure("pFrmNavigGraphicWindow != NULL"));
  EXPECT_THAT(spSide->SetNecessaryData(pWindow, nullptr), IsPreconditionFailure("pspIRepNodeCont != NULL"));
  // An empty container: the window stays stored, the container none.
  EXPECT_THAT(spSide->SetNecessaryData(pWindow, &spCont), IsNullHandleFailure("m_spIRepNodeCont"));
  ASSERT_EQ(spSide->GetFrmWindowPtr(&pGot), S_OK);
  EXPECT_EQ(pGot, pWindow);
}

TEST_F(WindowSideTest, ACatiaWindowSideStoresItsWindowAndMakesItCurrent) {
  CATFrmWindow* pFirst = Join(new CATFrmWindow(nullptr, "first"));
  CATFrmWindow* pSecond = Join(new CATFrmWindow(nullptr, "second"));
  QKTIPsnFrmWindow_var spSide(pFirst);
  ASSERT_TRUE(!!spSide);
  CATFrmWindow* pGot = pSecond;
  EXPECT_THAT(spSide->GetFrmWindowPtr(&pGot), IsPreconditionFailure("*ppFrmWindow != NULL"));
  EXPECT_EQ(pGot, nullptr);
  EXPECT_THAT(spSide->GetFrmWindowPtr(nullptr), IsPreconditionFailure("ppFrmWindow != NULL"));
  // The side does not take its window from the object it was queried on; until SetFrmWindowPtr has
  // run there is nothing to make current.
  EXPECT_THAT(spSide->SetAsCurrentWindow(), IsPreconditionFailure("m_pFrmWindow != NULL"));
  ASSERT_EQ(spSide->SetFrmWindowPtr(pSecond), S_OK);
  ASSERT_EQ(spSide->SetFrmWindowPtr(pFirst), S_OK);
  // The refused null must not wipe what is stored: the read below still finds pFirst, which had
  // replaced pSecond.
  EXPECT_THAT(spSide->SetFrmWindowPtr(nullptr), IsPreconditionFailure("pFrmWindow != NULL"));
  // The same window asked again reaches the same side.
  ASSERT_EQ(QKTIPsnFrmWindow_var(pFirst)->GetFrmWindowPtr(&pGot), S_OK);
  EXPECT_EQ(pGot, pFirst);
  // The window joined last is the current one, so the switch to pFirst below is a visible change.
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow(), pSecond);
  EXPECT_EQ(spSide->SetAsCurrentWindow(), S_OK);
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow(), pFirst);
  EXPECT_EQ(spSide->SetAsCurrentWindow(), S_OK);  // current already: asked again
  // Only the side is used after this, not the windows. TearDown deletes the layout a second time,
  // so DeleteLayout has to accept that none is left.
  CATFrmLayout::DeleteLayout();
  EXPECT_THAT(spSide->SetAsCurrentWindow(), IsPreconditionFailure("pFrmLayout != NULL"));
}

// One positive side is enough to count as not minimized: 0x20 and 300x0 give 0, while 0x0 and
// -1x-1 give 1.
TEST_F(WindowSideTest, MinimizedMeansNeitherSideIsPositive) {
  CATFrmWindow* pWindow = Join(new CATFrmWindow(nullptr, "w"));
  struct Row {
    int dx, dy;
    unsigned char minimized;
  } rows[] = {{0, 0, 1}, {0, 20, 0}, {300, 0, 0}, {-1, -1, 1}, {300, 200, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.dx) + "x" + std::to_string(row.dy));
    pWindow->SetRectDimensions(0, 0, row.dx, row.dy);
    // Neither 0 nor 1, so a call that succeeds without writing its output fails the comparison.
    unsigned char bMinimized = 9;
    EXPECT_EQ(QKTUserInterfaceUtil::WindowIsMinimized(pWindow, &bMinimized), S_OK);
    EXPECT_EQ(bMinimized, row.minimized);
  }
  unsigned char bMinimized = 0;
  EXPECT_THAT(QKTUserInterfaceUtil::WindowIsMinimized(nullptr, &bMinimized), IsPreconditionFailure("pFrmWindow != NULL"));
  EXPECT_THAT(QKTUserInterfaceUtil::WindowIsMinimized(pWindow, nullptr), IsPreconditionFailure("pbIsMinimized != NULL"));
  // Removing callbacks never fails, also without subscriber.
  EXPECT_EQ(QKTUserInterfaceUtil::RemoveAllCallbacks(nullptr, nullptr), S_OK);
}

TEST_F(WindowSideTest, TheNavigationTreeWindowAnswersOnlyItsNotification) {
  // Not joined to the layout: the test owns this window, and the pointer deletes it even when an
  // ASSERT leaves early.
  std::unique_ptr<QKTFrmWindow> pWindow(new QKTFrmWindow("tree", nullptr, nullptr));
  ASSERT_NE(pWindow->GetNavigBox(), nullptr);
  ASSERT_NE(pWindow->GetNavigViewer(), nullptr);
  EXPECT_EQ(pWindow->GetGraphicViewer(), nullptr);
  EXPECT_EQ(pWindow->DuplicateWindow(), nullptr);
  EXPECT_EQ(pWindow->GetNavigBox()->GetController()->GetDepth(), -1);
  EXPECT_EQ(pWindow->GetWindowName().StdString(), "tree");
  CATNotification other;
  EXPECT_EQ(pWindow->AnalyseNotification(nullptr, &other), CATNotifTransmitToFather);
  EXPECT_EQ(pWindow->AnalyseNotification(nullptr, nullptr), CATNotifTransmitToFather);
  // Refreshing the shown nodes of an empty box succeeds; recreating its roots needs an editor.
  QKTUpdateQktWindowNotif* pRefresh = new QKTUpdateQktWindowNotif();
  pRefresh->SetRecreateRootNodes(FALSE);
  EXPECT_EQ(pWindow->AnalyseNotification(nullptr, pRefresh), CATNotifDontTransmitToFather);
  // The same notification object is sent again with only the flag changed, so the flag alone
  // decides between success and the throw.
  pRefresh->SetRecreateRootNodes(TRUE);
  bool bThrown = false;
  try {
    (void)pWindow->AnalyseNotification(nullptr, pRefresh);
  } catch (CATError*) {
    bThrown = true;
  }
  EXPECT_TRUE(bThrown);
  // Called directly, UpdateWindow reports the missing editor through its result, whereas the
  // notification path above throws a CATError.
  EXPECT_THAT(pWindow->UpdateWindow(1), IsPreconditionFailure("pFrmEditor != NULL"));
  pRefresh->Release();
  // The last error outlives the window and the notification, so it is cleared here to keep it out
  // of later tests.
  CATError::CATCleanLastError();
}

}  // namespace
