// The cache-mode check before every command: with the host's cache mode off, or no difference
// between the CATIA and PDM values, the command runs; with differences the command goes to the
// cache-mode property dialog and does not run; a document shown in several windows is examined
// once; a settings file that cannot be read counts as cache mode off.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATSettingRepository.h"
#include "QKTCmd.h"
#include "QKTLoadManager.h"
#include "SyncTestFixture.h"
#include "TSTGraphResponses.h"
#include "TSTTexts.h"
#include "TSTUpdateUISeam.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIEditor.h"

namespace {

using synctest::SyncTest;

// A command that counts its runs.
class TSTCountingCmd : public QKTCmd {
 public:
  explicit TSTCountingCmd(int* ioRuns) : QKTCmd("TSTCountingCmd", 0, 0), m_pRuns(ioRuns) {}
  HRESULT Execute() override {
    ++*m_pRuns;
    RequestDelayedDestruction();
    return S_OK;
  }

 private:
  int* m_pRuns;
};

class CacheModeCheckTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    Session(false);
  }
  void TearDown() override {
    CATFrmLayout::DeleteLayout();
    SyncTest::TearDown();
  }
  // A part linked to the PDM, whose nomenclature the PDM holds as iPdmNomenclature, shown in
  // iWindows windows; with ibTouched its document counts as changed in the session.
  void ShowPart(const std::string& iName, const std::string& iPdmNomenclature, int iWindows, bool ibTouched) {
    Write(iName + ".CATPart", "<Document type=\"CATPart\"><Product partNumber=\"" + iName +
                                  "\" nomenclature=\"local\"/></Document>");
    CATIEditor_var spEditor;
    ASSERT_EQ(S_OK, QKTDocUtil::OpenDocumentInNewWindow(File(iName + ".CATPart").c_str(), &spEditor, nullptr, 0));
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    ASSERT_TRUE(pLayout && pLayout->GetCurrentWindow());
    CATFrmWindow* pWindow = pLayout->GetCurrentWindow();
    for (int i = 1; i < iWindows; ++i) {
      CATFrmWindow* pMore = new CATFrmWindow(pWindow->GetEditor(), "more");
      pLayout->AddWindow(pMore);
      pMore->Release();
    }
    CATIProduct_var spPart;
    ASSERT_EQ(S_OK, QKTDocUtil::GetRootProductFromEditor(pWindow->GetEditor(), &spPart));
    const std::string key = "F-" + iName;
    Merge(tst::O(key, "Model",
                 tst::V("CatiaFileName", iName + ".CATPart") + tst::V("CatiaPartNumber", iName) +
                     tst::V("CatiaNomenclature", iPdmNomenclature) + tst::V("QktPdmFileObjInfo", iName + "/Model")));
    const HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(Pdm(key), &spPart, iName.c_str(), QKTIPdmNode_var());
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (ibTouched) pWindow->GetEditor()->GetDocument()->SetDirty(TRUE);
  }
  static void CacheMode(int iValue) {
    ASSERT_EQ(1, CATSettingRepository::GetRepository("CATIAV5Cache")->WriteSetting("CacheActivation", &iValue, 1));
  }

  TSTUpdateUISeamScope m_UpdateSeam;
};

TEST_F(CacheModeCheckTest, DifferencesTakeTheCommandToTheDialog) {
  const struct {
    const char* what;
    int cacheMode;             // -1: the settings file cannot be read
    const char* pdmNomenclature;
    int windows;
    bool touched;
    bool diverted;
    std::vector<std::string> names;
  } rows[] = {
      {"cache mode off", 0, "pdm", 1, true, false, {}},
      {"cache mode on, the values agree", 1, "local", 1, true, false, {}},
      {"cache mode on, an untouched document takes the PDM's value", 1, "pdm", 1, false, false, {}},
      {"cache mode on, a changed nomenclature", 1, "pdm", 1, true, true, {"NOMENCLATURE"}},
      {"three windows of one document", 1, "pdm", 3, true, true, {"NOMENCLATURE"}},
      {"a settings file that cannot be read", -1, "pdm", 1, true, false, {}},
  };
  int round = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CATFrmLayout::DeleteLayout();
    CATSettingRepository::ResetAll();
    if (row.cacheMode >= 0) {
      CacheMode(row.cacheMode);
    } else {
      const std::string path = CATSettingRepository::GetRepository("CATIAV5Cache")->GetFilePath();
      ASSERT_NE(path, "");
      (void)mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);  // there already, or made now
      ASSERT_TRUE(WriteTextFile(path, "CATSettings 1\nint\tCacheActivation\tone\n"));
      CATSettingRepository::ResetAll();
    }
    tstupdateui::g_Calls.clear();
    tstupdateui::g_CacheNames.RemoveAll();
    tstupdateui::g_CacheCommand = nullptr;
    ShowPart("P" + std::to_string(++round), row.pdmNomenclature, row.windows, row.touched);
    int runs = 0;
    TSTCountingCmd* pCmd = new TSTCountingCmd(&runs);
    pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
    CATCommand::ProcessEndOfEvent();
    EXPECT_EQ(runs, row.diverted ? 0 : 1);
    EXPECT_EQ(tstupdateui::Count("OpenCacheModePropertyDialog"), row.diverted ? 1 : 0);
    EXPECT_EQ(TSTTexts(tstupdateui::g_CacheNames), row.names);
    if (row.diverted) {
      EXPECT_EQ(tstupdateui::g_CacheCommand, pCmd);
      // The dialog would run the command after the user's choice; here it ends.
      pCmd->RequestDelayedDestruction();
      CATCommand::ProcessEndOfEvent();
    }
  }
  CATSettingRepository::ResetAll();
}

}  // namespace
