// The update run: its seam to the dialogs, its synchronization, and the refusal of an ended run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QKTProcessTest.h"
#include "QKTUpdatePdmMgr.h"
#include "QKTUpdateRun.h"
#include "QKTUpdateUISeam.h"
#include "TSTUpdateUISeam.h"

namespace {

// A synchronization that records the calls the run makes on it.
class RecordingSync : public QKTUpdateRunSynchronization {
 public:
  explicit RecordingSync(std::vector<std::string>* ioCalls) : m_pCalls(ioCalls) {}
  ~RecordingSync() override { m_pCalls->push_back("destroyed"); }
  HRESULT CheckIfPsnStructureIsValidForSynchronize(CATBoolean* pbValid, CATBoolean) override {
    m_pCalls->push_back("Check");
    *pbValid = TRUE;
    return S_OK;
  }
  HRESULT StartProcessing() override { return Record("StartProcessing"); }
  HRESULT ContinueProcessing() override { return Record("ContinueProcessing"); }
  HRESULT IsWaitingForUser(CATBoolean* pb) override {
    *pb = FALSE;
    return S_OK;
  }
  HRESULT GetProcessingResult(CATBoolean* pb) override {
    *pb = TRUE;
    return S_OK;
  }
  HRESULT SetDialogFromUserAttributes(const CATListValCATUnicodeString&, const CATListValCATUnicodeString&) override {
    return Record("SetDialogFromUserAttributes");
  }
  HRESULT CancelCurrentTransaction() override { return Record("CancelCurrentTransaction"); }
  HRESULT GetCurrentSynchronizePartStatePtr(QKTSynchronizePartState** pp) override {
    *pp = nullptr;
    return Record("GetCurrentSynchronizePartStatePtr");
  }
  HRESULT GetPsnRootNode(CATBaseUnknown_var* psp) override {
    *psp = NULL_var;
    return S_OK;
  }

 private:
  HRESULT Record(const char* iCall) {
    m_pCalls->push_back(iCall);
    return S_OK;
  }
  std::vector<std::string>* m_pCalls;
};

std::vector<std::string> g_SyncCalls;

HRESULT CreateRecordingSync(const QKTUpdateRunHandle&, const CATBaseUnknown_var&,
                            std::shared_ptr<QKTUpdateRunSynchronization>* opSync) {
  g_SyncCalls.push_back("created");
  *opSync = std::make_shared<RecordingSync>(&g_SyncCalls);
  return S_OK;
}

class UpdateRunTest : public QKTProcessTest {
 protected:
  UpdateRunTest() {
    g_SyncCalls.clear();
    m_PreviousCreator = QKTUpdateRun::SetSynchronizationCreator(&CreateRecordingSync);
  }
  ~UpdateRunTest() override { QKTUpdateRun::SetSynchronizationCreator(m_PreviousCreator); }

  QKTUpdateRunSynchronizationCreator m_PreviousCreator = nullptr;
};

// Every dialog the update opens fails with an internal error naming it while nothing fills the
// seam.
TEST_F(UpdateRunTest, UnfilledSeamNamesTheMissingDialog) {
  // The dialogs the library builds fill the seam when it loads; this test empties it.
  const QKTUpdateUICallbacks previous = QKTUpdateUISeam::SetCallbacks(QKTUpdateUICallbacks());
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  ASSERT_TRUE(spRun != nullptr);
  const CATListValCATUnicodeString noTexts;
  const CATListValCATBaseUnknown_var noProducts;
  const struct {
    const char* name;
    std::function<HRESULT()> call;
    const char* expected;
  } cases[] = {
      {"update-parameters dialog", [&] { return QKTUpdateUISeam::ShowUpdateParamsDialog("t", "m", nullptr, spRun); },
       "QKTUpdateParamsDialog::Build"},
      {"register dialog", [&] { return QKTUpdateUISeam::ShowRegisterDialog("CATDrawing", "Drawing", spRun); },
       "QKTRegisterClassAttrsDialog::Build"},
      {"class-attributes dialog",
       [&] { return QKTUpdateUISeam::OpenSyncClassAttrsDialog(QKTSyncClassAttrsRequest(), spRun); },
       "QKTCreateClassAttrsDialog"},
      {"cache-mode dialog",
       [&] { return QKTUpdateUISeam::OpenCacheModePropertyDialog(noTexts, noTexts, noTexts, noProducts, nullptr); },
       "QKTCacheModePropertyDialog::Build"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const HRESULT hr = row.call();
    EXPECT_TRUE(FAILED(hr));
    EXPECT_THAT(AttachedParameter(hr), ::testing::HasSubstr(row.expected));
  }
  QKTUpdateUISeam::SetCallbacks(previous);
}

// Without a registered synchronize part manager a run cannot synchronize: an internal error
// names the manager and the run keeps no synchronization.
TEST_F(UpdateRunTest, SynchronizationWithoutCreatorNamesTheManager) {
  QKTUpdateRun::SetSynchronizationCreator(nullptr);
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  ASSERT_TRUE(spRun != nullptr);
  const HRESULT hr = spRun->CreateSynchronization(NULL_var);
  EXPECT_THAT(AttachedParameter(hr), ::testing::HasSubstr("QKTSynchronizePartManager"));
  EXPECT_TRUE(spRun->GetSynchronization() == nullptr);
}

// An ended run refuses every continuation a dialog makes with one clear message and reaches
// neither its synchronization nor its update manager.
TEST_F(UpdateRunTest, EndedRunRefusesEveryContinuation) {
  TSTUpdateUISeamScope seam;
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  ASSERT_TRUE(spRun != nullptr);
  spRun->End();
  g_SyncCalls.clear();
  const CATListValCATUnicodeString names, values;
  QKTSynchronizePartState* pState = nullptr;
  const struct {
    const char* name;
    std::function<HRESULT()> call;
  } cases[] = {
      {"DoUpdate", [&] { return spRun->DoUpdate(TRUE); }},
      {"DoSimpleUpdate", [&] { return spRun->DoSimpleUpdate(TRUE); }},
      {"CreateNewVersionAtUpdate", [&] { return spRun->CreateNewVersionAtUpdate(TRUE); }},
      {"SetDialogFromUserAttributes", [&] { return spRun->SetDialogFromUserAttributes(names, values); }},
      {"ContinueProcessing", [&] { return spRun->ContinueProcessing(); }},
      {"CancelCurrentTransaction", [&] { return spRun->CancelCurrentTransaction(); }},
      {"GetCurrentSynchronizePartStatePtr", [&] { return spRun->GetCurrentSynchronizePartStatePtr(&pState); }},
      {"CreateSynchronization", [&] { return spRun->CreateSynchronization(NULL_var); }},
      {"a step of type 1", [&] { return QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_NORMAL, spRun); }},
      {"a step of type 2", [&] { return QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_FINISH_SYNC, spRun); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_THAT(row.call(), FailsWithMessageId("QKTUpdateRun.RunEnded_1350"));
  }
  EXPECT_THAT(g_SyncCalls, ::testing::IsEmpty());
  EXPECT_THAT(tstupdateui::g_Calls, ::testing::IsEmpty());
}

// The run owns its synchronization: the dialog's calls reach it, and it goes exactly once, when
// the run ends, even while a dialog still holds the run.
TEST_F(UpdateRunTest, SynchronizationBelongsToTheRun) {
  TSTUpdateUISeamScope seam;
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  ASSERT_TRUE(spRun != nullptr);
  ASSERT_EQ(S_OK, spRun->CreateSynchronization(NULL_var));
  ASSERT_EQ(S_OK, QKTUpdateUISeam::OpenSyncClassAttrsDialog(QKTSyncClassAttrsRequest(), spRun));
  spRun.reset();
  CATListValCATUnicodeString names, values;
  names.Append("Name");
  values.Append("P-100");
  EXPECT_EQ(S_OK, tstupdateui::AnswerSync(names, values));
  EXPECT_EQ(S_OK, tstupdateui::CancelSync());
  tstupdateui::g_Run->End();
  EXPECT_THAT(tstupdateui::CancelSync(), FailsWithMessageId("QKTUpdateRun.RunEnded_1350"));
  tstupdateui::DestroyDialog();
  EXPECT_THAT(g_SyncCalls, ::testing::ElementsAre("created", "SetDialogFromUserAttributes", "ContinueProcessing",
                                                   "CancelCurrentTransaction", "ContinueProcessing", "destroyed"));
}

}  // namespace
