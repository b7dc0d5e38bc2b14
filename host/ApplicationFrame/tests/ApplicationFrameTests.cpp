/*
 * Tests the lifetime of the single application frame and of what hangs on it: a data extension, a
 * main window made through a registered factory, and shutdown hooks. The extension and the two
 * factory functions count in file-wide variables, which the tests read to see what was made and
 * destroyed, and when. Because the frame, the factory and the hooks are static state that outlives
 * a test, the fixture resets the first two around each test, and the hook test removes its own
 * hooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATBaseUnknown.h"

// A test interface implemented by a data extension of the frame's late type.
CATDeclareHandler(TSTIFrameService, CATBaseUnknown)
class TSTIFrameService : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual int Calls() = 0;
};
const IID IID_TSTIFrameService = {0x5A3C0E11, 0x7B21, 0x4C9D, {0x91, 0x10, 0x2E, 0x44, 0x6A, 0x01, 0x00, 0x01}};
CATImplementInterface(TSTIFrameService, CATBaseUnknown)

static int g_liveServices = 0;
class TSTEFrameServiceOnFrame : public TSTIFrameService {
  CATDeclareClass
 public:
  TSTEFrameServiceOnFrame() { ++g_liveServices; }
  ~TSTEFrameServiceOnFrame() override { --g_liveServices; }
  // The count is kept per object, so a result of 2 proves that the same extension answered twice;
  // a fresh one would return 1.
  int Calls() override { return ++m_calls; }

 private:
  int m_calls = 0;
};
CATImplementClass(TSTEFrameServiceOnFrame, DataExtension, CATBaseUnknown, CATApplicationFrame)
CATImplementTIE(TSTIFrameService, TSTEFrameServiceOnFrame)

// The frame's main window is opaque here: the test factory hands out a marker address and
// records what it was asked for.
static int g_windowsMade = 0;
static int g_windowsDestroyed = 0;
// Only the address is used; the resulting CATDialog pointer is compared but must not be
// dereferenced.
static char g_windowMarker;
static CATDialog* MakeTestWindow(CATApplicationFrame*) {
  ++g_windowsMade;
  return reinterpret_cast<CATDialog*>(&g_windowMarker);
}
static void DestroyTestWindow(CATDialog* iWindow) {
  EXPECT_EQ(iWindow, reinterpret_cast<CATDialog*>(&g_windowMarker));
  ++g_windowsDestroyed;
}

class ApplicationFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CATApplicationFrame::DeleteFrame();
    CATApplicationFrame::SetMainWindowFactory(nullptr, nullptr);
    // The counters are cleared last, so a window destroyed by the DeleteFrame above is not counted
    // in the coming test.
    g_windowsMade = g_windowsDestroyed = 0;
  }
  void TearDown() override {
    CATApplicationFrame::DeleteFrame();
    CATApplicationFrame::SetMainWindowFactory(nullptr, nullptr);
  }
};

TEST_F(ApplicationFrameTest, OneFramePerProcessUntilDeleted) {
  EXPECT_EQ(CATApplicationFrame::GetFrame(), nullptr);
  CATApplicationFrame* frame = CATApplicationFrame::CreateFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(CATApplicationFrame::GetFrame(), frame);
  // A second create returns the existing frame instead of making another.
  EXPECT_EQ(CATApplicationFrame::CreateFrame(), frame);
  EXPECT_STREQ(frame->GetLateType(), "CATApplicationFrame");
  CATApplicationFrame::DeleteFrame();
  EXPECT_EQ(CATApplicationFrame::GetFrame(), nullptr);
  CATApplicationFrame::DeleteFrame();  // no frame: nothing happens
}

TEST_F(ApplicationFrameTest, ExtensionsAttachToTheFrameAndGoWithIt) {
  CATApplicationFrame* frame = CATApplicationFrame::CreateFrame();
  {
    TSTIFrameService_var spService(frame);
    ASSERT_FALSE(!spService);
    EXPECT_EQ(spService->Calls(), 1);
    // The data extension keeps its state: a second look-up finds the same object.
    TSTIFrameService_var spAgain(CATApplicationFrame::GetFrame());
    EXPECT_EQ(spAgain->Calls(), 2);
  }
  // Both handles are gone at the end of the block, yet the extension lives on: the frame holds it,
  // not the handles.
  EXPECT_EQ(g_liveServices, 1);
  CATApplicationFrame::DeleteFrame();
  EXPECT_EQ(g_liveServices, 0);
}

TEST_F(ApplicationFrameTest, HandleOutlivesDeletedFrame) {
  TSTIFrameService_var spService(CATApplicationFrame::CreateFrame());
  ASSERT_FALSE(!spService);
  CATApplicationFrame::DeleteFrame();
  EXPECT_EQ(CATApplicationFrame::GetFrame(), nullptr);
  // GetFrame already returns null, but the handle still keeps the extension alive and usable. It
  // goes only when the handle is emptied below.
  EXPECT_EQ(g_liveServices, 1);
  EXPECT_EQ(spService->Calls(), 1);
  spService = NULL_var;
  EXPECT_EQ(g_liveServices, 0);
}

TEST_F(ApplicationFrameTest, MainWindowMadeOnceOnRequestAndDestroyedWithFrame) {
  CATApplicationFrame* frame = CATApplicationFrame::CreateFrame();
  EXPECT_EQ(frame->GetMainWindow(), nullptr);  // no dialog library registered
  CATApplicationFrame::SetMainWindowFactory(&MakeTestWindow, &DestroyTestWindow);
  CATDialog* window = frame->GetApplicationDocument();
  EXPECT_EQ(window, reinterpret_cast<CATDialog*>(&g_windowMarker));
  // Both getters give the same window, and the factory is called once for the two of them.
  EXPECT_EQ(frame->GetMainWindow(), window);
  EXPECT_EQ(g_windowsMade, 1);
  EXPECT_EQ(g_windowsDestroyed, 0);
  CATApplicationFrame::DeleteFrame();
  EXPECT_EQ(g_windowsDestroyed, 1);
}

// What each shutdown hook saw when it ran: the frame still current, its window and its
// extension still there.
static std::vector<std::string> g_shutdownSeen;
static void FirstHook(CATApplicationFrame* iFrame) {
  const bool current = CATApplicationFrame::GetFrame() == iFrame;
  // True only while the window has not been destroyed and exactly one extension is alive, so it
  // needs a test that made both.
  const bool whole = g_windowsDestroyed == 0 && g_liveServices == 1;
  g_shutdownSeen.push_back(std::string("first") + (current ? " current" : "") + (whole ? " whole" : ""));
}
static void SecondHook(CATApplicationFrame*) {
  g_shutdownSeen.push_back("second");
  // The hook list has to stand being changed during the run that called this hook.
  CATApplicationFrame::RemoveShutdownHook(&SecondHook);  // while the hooks run
}

TEST_F(ApplicationFrameTest, ShutdownHooksRunOnceEachBeforeAnythingOfTheFrameGoes) {
  g_shutdownSeen.clear();
  CATApplicationFrame::AddShutdownHook(&FirstHook);
  CATApplicationFrame::AddShutdownHook(&SecondHook);
  // Registering the same function again adds nothing: the expected record below has one "first"
  // entry, not two.
  CATApplicationFrame::AddShutdownHook(&FirstHook);
  CATApplicationFrame::SetMainWindowFactory(&MakeTestWindow, &DestroyTestWindow);
  CATApplicationFrame* frame = CATApplicationFrame::CreateFrame();
  (void)frame->GetMainWindow();
  (void)TSTIFrameService_var(frame)->Calls();
  CATApplicationFrame::DeleteFrame();
  EXPECT_EQ(g_shutdownSeen, (std::vector<std::string>{"first current whole", "second"}));
  EXPECT_EQ(g_windowsDestroyed, 1);
  EXPECT_EQ(g_liveServices, 0);

  // The second hook removed itself; without a frame no hook runs.
  CATApplicationFrame::CreateFrame();
  CATApplicationFrame::DeleteFrame();
  CATApplicationFrame::DeleteFrame();
  CATApplicationFrame::RemoveShutdownHook(&FirstHook);
  // Two entries come from the first deletion and one from FirstHook at the second. The last
  // DeleteFrame finds no frame and adds none.
  EXPECT_EQ(g_shutdownSeen.size(), 3u);
  // rfind from position 0 is a prefix test. The " whole" part is not expected, since this frame
  // has no extension and one window was already destroyed.
  EXPECT_EQ(g_shutdownSeen.back().rfind("first current", 0), 0u);
}
