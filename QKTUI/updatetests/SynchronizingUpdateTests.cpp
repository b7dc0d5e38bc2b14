// The synchronizing update of a run: the structure check, a synchronization that waits for the
// user, its continuation by the class-attributes dialog and the step that finishes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "QKTError.h"
#include "TSTShownBoxes.h"
#include "TSTUpdateUISeam.h"
#include "UpdateTestSupport.h"

namespace {

// What the synchronization double answers, and every call it got.
struct SyncScript {
  bool valid = true;
  bool waits = false;        // StartProcessing leaves it waiting for the user
  bool finishOnContinue = true;  // ContinueProcessing ends the wait and starts the finishing step
  const char* startFailsWith = nullptr;  // StartProcessing fails with this user message of QKTUserMessages
  std::vector<std::string> calls;
};
SyncScript g_Sync;

class ScriptedSync : public QKTUpdateRunSynchronization {
 public:
  ScriptedSync(const QKTUpdateRunHandle& iRun, const CATBaseUnknown_var& iRoot) : m_Run(iRun), m_spRoot(iRoot) {}
  ~ScriptedSync() override { g_Sync.calls.push_back("destroyed"); }
  HRESULT CheckIfPsnStructureIsValidForSynchronize(CATBoolean* pbValid, CATBoolean) override {
    g_Sync.calls.push_back("Check");
    *pbValid = g_Sync.valid;
    return S_OK;
  }
  HRESULT StartProcessing() override {
    g_Sync.calls.push_back("StartProcessing");
    if (g_Sync.startFailsWith)
      return CATError::GetReturn(2, new QKTError(g_Sync.startFailsWith, "QKTUserMessages"), NULL, __FILE__, __LINE__);
    m_bWaiting = g_Sync.waits;
    return S_OK;
  }
  HRESULT ContinueProcessing() override {
    g_Sync.calls.push_back("ContinueProcessing");
    m_bWaiting = false;
    // As the manager does when its groups are done after a wait: the step that finishes it.
    QKTUpdateRunHandle spRun = m_Run.lock();
    if (g_Sync.finishOnContinue && spRun) return QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_FINISH_SYNC, spRun);
    return S_OK;
  }
  HRESULT IsWaitingForUser(CATBoolean* pb) override {
    g_Sync.calls.push_back("IsWaitingForUser");
    *pb = m_bWaiting;
    return S_OK;
  }
  HRESULT GetProcessingResult(CATBoolean* pb) override {
    g_Sync.calls.push_back("GetProcessingResult");
    *pb = TRUE;
    return S_OK;
  }
  HRESULT SetDialogFromUserAttributes(const CATListValCATUnicodeString&, const CATListValCATUnicodeString&) override {
    g_Sync.calls.push_back("SetDialogFromUserAttributes");
    return S_OK;
  }
  HRESULT CancelCurrentTransaction() override {
    g_Sync.calls.push_back("CancelCurrentTransaction");
    return S_OK;
  }
  HRESULT GetCurrentSynchronizePartStatePtr(QKTSynchronizePartState** pp) override {
    *pp = nullptr;
    return S_OK;
  }
  HRESULT GetPsnRootNode(CATBaseUnknown_var* psp) override {
    *psp = m_spRoot;
    return S_OK;
  }

 private:
  std::weak_ptr<QKTUpdateRun> m_Run;
  CATBaseUnknown_var m_spRoot;
  bool m_bWaiting = false;
};

HRESULT CreateScriptedSync(const QKTUpdateRunHandle& iRun, const CATBaseUnknown_var& iRoot,
                           std::shared_ptr<QKTUpdateRunSynchronization>* opSync) {
  g_Sync.calls.push_back("created");
  *opSync = std::make_shared<ScriptedSync>(iRun, iRoot);
  return S_OK;
}

class SynchronizingUpdateTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    UseSystem("Aras");
    g_Sync = SyncScript();
    m_Previous = QKTUpdateRun::SetSynchronizationCreator(&CreateScriptedSync);
    TSTPsnWorld::Part("ASM").m_Type = "CATProduct";
    TSTPsnWorld::Part("BOLT").m_bDirty = true;
    TSTPsnWorld::Part("BOLT").m_spFile = TSTGraphObj::Create("K-BOLT", "PartDoc", {{"QktIsEditAllowed", "true"}});
  }
  void TearDown() override {
    QKTUpdateRun::SetSynchronizationCreator(m_Previous);
    UpdateTest::TearDown();
  }
  QKTUpdateRunSynchronizationCreator m_Previous = nullptr;
};

// An invalid structure: one box, nothing processed, the manager gone; the run stays open for the
// dialog's next try, which checks again on a new manager.
TEST_F(SynchronizingUpdateTest, InvalidStructureKeepsTheRunAndChecksAgain) {
  TSTUpdateUISeamScope seam;
  g_Sync.valid = false;
  QKTUpdateRunHandle spRun;
  ASSERT_EQ(S_OK, QKTUpdateRun::Start(NULL, m_spAsm, TRUE, TRUE, &spRun));
  ASSERT_EQ(S_OK, tstupdateui::PressUpdate());
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1092"});
  EXPECT_THAT(g_Sync.calls, testing::ElementsAre("created", "Check", "destroyed"));
  EXPECT_FALSE(spRun->IsEnded());
  g_Sync.calls.clear();
  CATDialogDriver::Reset();
  ASSERT_EQ(S_OK, tstupdateui::PressUpdate());
  EXPECT_THAT(g_Sync.calls, testing::ElementsAre("created", "Check", "destroyed"));
}

// A run without the update-parameters dialog (the duplicate command's) has no next try: an
// invalid structure ends it, and the changes its starter made for it are taken back, once.
TEST_F(SynchronizingUpdateTest, InvalidStructureEndsARunWithoutDialogAndTakesBack) {
  TSTUpdateUISeamScope seam;
  g_Sync.valid = false;
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  int takenBack = 0;
  spRun->AddTakeBack([&takenBack]() { ++takenBack; });
  ASSERT_EQ(S_OK, QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_ADVANCED, spRun, CATBaseUnknown_var(m_spAsm), FALSE, FALSE));
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1092"});
  EXPECT_THAT(g_Sync.calls, testing::ElementsAre("created", "Check", "destroyed"));
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(takenBack, 1);
  spRun.reset();
  EXPECT_EQ(takenBack, 1);
}

// A synchronization that waits for the user keeps the run; the dialog's answer continues it, the
// finishing step of the same run collects the result and ends the run (here with nothing left to
// write back); a later Cancel of the dialog is refused and reaches nothing.
TEST_F(SynchronizingUpdateTest, WaitingSynchronizationIsFinishedByItsRunOnce) {
  TSTUpdateUISeamScope seam;
  g_Sync.waits = true;
  QKTUpdateRunHandle spRun;
  ASSERT_EQ(S_OK, QKTUpdateRun::Start(NULL, m_spAsm, FALSE, TRUE, &spRun));
  EXPECT_THAT(g_Sync.calls, testing::ElementsAre("created", "Check", "StartProcessing", "IsWaitingForUser"));
  EXPECT_FALSE(spRun->IsEnded());
  ASSERT_TRUE(QKTUpdateUISeam::OpenSyncClassAttrsDialog(QKTSyncClassAttrsRequest(), spRun) == S_OK);
  spRun.reset();  // the dialog holds the run now

  g_Sync.calls.clear();
  TSTPsnWorld::Part("BOLT").m_bDirty = false;  // written back by the synchronization
  CATListValCATUnicodeString names, values;
  const HRESULT hr = tstupdateui::AnswerSync(names, values);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_THAT(g_Sync.calls, testing::ElementsAre("SetDialogFromUserAttributes", "ContinueProcessing", "destroyed"));
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1022"});
  ASSERT_TRUE(tstupdateui::g_Run != nullptr);
  EXPECT_TRUE(tstupdateui::g_Run->IsEnded());

  g_Sync.calls.clear();
  EXPECT_THAT(tstupdateui::CancelSync(), FailsWithMessageId("QKTUpdateRun.RunEnded_1350"));
  EXPECT_TRUE(g_Sync.calls.empty());
}

}  // namespace

namespace {

// A step that fails ends the run with one report: the reason in the information list and the
// could-not-be-completed message. A user message is listed as it reads; an internal error (an
// invalid update type) is listed as such in words, its source file and line only in the trace.
TEST_F(SynchronizingUpdateTest, FailedStepEndsTheRunWithOneReport) {
  const struct {
    const char* what;
    int type;
    const char* syncFailsWith;
    const char* listed;  // part of the one listed line
    std::vector<std::string> syncCalls;
  } rows[] = {
      {"an internal error", QKT_PDM_UPDATE_TYPE_INVALID, nullptr, "An internal error stopped the update", {}},
      {"a user message", QKT_PDM_UPDATE_TYPE_ADVANCED, "QKTUpdateRun.RunEnded_1350",
       "This PDM update has already ended", {"created", "Check", "StartProcessing", "destroyed"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TSTGlobalOnFrame::Reset();
    CATDialogDriver::Reset();
    g_Sync = SyncScript();
    g_Sync.startFailsWith = row.syncFailsWith;
    TSTUpdateUISeamScope seam;
    QKTUpdatePdmArgument argument;
    argument.m_UpdateType = row.type;
    QKTUpdateRunHandle spRun;
    EXPECT_EQ(S_OK, QKTUpdateRun::Start(&argument, m_spAsm, FALSE, TRUE, &spRun));
    ASSERT_TRUE(spRun != nullptr);
    EXPECT_TRUE(spRun->IsEnded());
    const std::vector<std::string> listed = TSTGlobalOnFrame::Texts("AddErrorToInfoListDialog");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_THAT(listed[0], testing::HasSubstr(row.listed));
    EXPECT_THAT(listed[0], testing::Not(testing::HasSubstr(".cpp")));
    EXPECT_THAT(listed[0], testing::Not(testing::HasSubstr("QKT_PDM_UPDATE_TYPE")));
    EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{"1082"});
    EXPECT_EQ(g_Sync.calls, row.syncCalls);
  }
}

}  // namespace
