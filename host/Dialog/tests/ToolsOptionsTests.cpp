// The Tools/Options dialog: editors made by the settings managers' factories, the protocol it
// drives (build, show values, commit, cancel, reset) from a session script; tab pages,
// Tools/Options frames and the holder of settings controllers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CATDictionary.h"
#include "CATDlgCheckButton.h"
#include "CATDlgScriptRunner.h"
#include "CATDlgTabContainer.h"
#include "CATDlgTabPage.h"
#include "CATDlgToolsOptions.h"
#include "CATDlgToolsOptionsFrame.h"
#include "CATIGenericFactory.h"
#include "CATIUserSettings.h"
#include "CATIniCleanerSettingCtrl.h"
#include "TSTDialogFixture.h"

namespace {
// Runs the Tools/Options dialog, from a session script or by a direct call, with an editor that a
// factory makes, and compares the calls the editor received with an expected log. Control passes
// from the runner to the dialog, from there to the factory named in a dictionary file, and then to
// the editor, whose methods append words ending in a semicolon to this string. The string outlives
// every editor, so the fixture clears it for each test and the table test clears it again for each
// row. Two further tests take tab pages and the controller holder as plain objects, without an
// editor.
std::string g_editorLog;
}  // namespace

// An editor whose page holds one check button "TSTBox" (in a Tools/Options frame); it logs each
// call of the protocol with the state of its box.
class TSTOptionsEditor : public CATEditor {
  CATDeclareClass
 public:
  // Logging from the destructor lets a test see the last reference go: a leaked editor shows as a
  // missing "gone;", one released too early as a misplaced one.
  ~TSTOptionsEditor() override { g_editorLog += "gone;"; }
  void BuildEditor(CATDialog* iParent) override {
    CATDlgToolsOptionsFrame* pFrame = new CATDlgToolsOptionsFrame(iParent, "TSTFrame", "TSTIcon", 2);
    // The box goes into the inner options frame, not directly into the Tools/Options frame.
    // CommitModification reads m_pBox, so it relies on this method having run before.
    m_pBox = new CATDlgCheckButton(pFrame->GetOptionsFrame(), "TSTBox");
    g_editorLog += "build;";
  }
  void SetUserSettingsValue(CATSettingRepository*) override { g_editorLog += "show;"; }
  void ResetUserSettingsValue() override { g_editorLog += "reset;"; }
  void CommitModification(CATSettingRepository*) override {
    g_editorLog += std::string("commit ") + (m_pBox->GetState() == CATDlgCheck ? "on;" : "off;");
  }
  void CancelModification(CATSettingRepository*) override { g_editorLog += "cancel;"; }

 private:
  CATDlgCheckButton* m_pBox = nullptr;
};
CATImplementClass(TSTOptionsEditor, Implementation, CATEditor, CATNull)

CATDeclareHandler(TSTIOptionsEditorFactory, CATIGenericFactory)
class TSTIOptionsEditorFactory : public CATIGenericFactory {
  CATDeclareInterface
};
const IID IID_TSTIOptionsEditorFactory = {0x5a5a0c01, 0x0bad, 0x4cab, {0x90, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x09}};
CATImplementInterface(TSTIOptionsEditorFactory, CATIGenericFactory)

// The factory, a code extension of the settings manager: it makes "TSTOptionsEditor" only.
class TSTOptionsEditorFactory : public TSTIOptionsEditorFactory {
  CATDeclareClass
 public:
  int IsAFactoryOf(const CATString& iName) override { return iName == "TSTOptionsEditor"; }
  CATBaseUnknown* Create(const CATString& iInterfaceName) override {
    TSTOptionsEditor* pEditor = new TSTOptionsEditor();
    CATMetaClass* pMeta = CATFindInterface(iInterfaceName.CastToCharPtr());
    void* pItf = nullptr;
    // On success the interface pointer carries a reference of its own, so the Release below gives
    // up only the one from construction. If the interface is unknown, pItf stays null, that
    // Release destroys the editor and the caller gets null.
    if (pMeta) pEditor->QueryInterface(pMeta->GetClassId(), &pItf);
    pEditor->Release();
    return static_cast<CATBaseUnknown*>(pItf);
  }
};
CATImplementClass(TSTOptionsEditorFactory, CodeExtension, CATBaseUnknown, CATEditorManager2)
CATImplementTIE(TSTIOptionsEditorFactory, TSTOptionsEditorFactory)

namespace {

class ToolsOptions : public TSTDialogTest {
 protected:
  ToolsOptions() {
    // The file is written and the path set before the dictionaries are reset, so that a lookup
    // made after the reset can find this entry.
    EXPECT_TRUE(WriteTextFile(m_dir.File("tst.dico"), "CATEditorManager2 TSTIOptionsEditorFactory TSTNoLibrary\n"));
    SetEnv("CAT_DICTIONARY_PATH", m_dir.Path());
    CATResetDictionaryFiles();
    g_editorLog.clear();
  }
  ~ToolsOptions() override {
    // The environment is put back before the reset, so that dictionaries read afterwards no longer
    // come from this fixture's folder.
    RestoreEnvironment();
    CATResetDictionaryFiles();
  }
  int Run(const std::string& iScript) { return CATDlgScriptRunner::Run(iScript, m_dir.Path(), true, m_transcript); }

  TempFolder m_dir;
  std::ostringstream m_transcript;
};

TEST_F(ToolsOptions, TheDialogDrivesTheEditorThroughItsProtocol) {
  struct Row {
    const char* name;
    const char* script;
    const char* log;
  };
  // The box starts off, so activating it once gives "commit on", while the reset row never touches
  // it and gives "commit off". A reset is followed by a second "show;", since the page has to
  // display the values that the reset brought back.
  const Row rows[] = {
      {"ok commits what the page shows", "options TSTOptionsEditor\nactivate TSTBox\nok\n",
       "build;show;commit on;gone;"},
      {"cancel cancels", "options TSTOptionsEditor\nactivate TSTBox\ncancel\n", "build;show;cancel;gone;"},
      {"the close box cancels", "options TSTOptionsEditor\nclose\n", "build;show;cancel;gone;"},
      {"reset resets and shows again", "options TSTOptionsEditor\npress Reset\nok\n",
       "build;show;reset;show;commit off;gone;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_editorLog.clear();
    m_transcript.str("");
    EXPECT_EQ(Run(row.script), 0) << m_transcript.str();
    // The checks below expect the editor released and the dialog gone, so the event is ended first
    // to let pending destruction happen.
    CATDialogDriver::EndEvent();
    EXPECT_EQ(g_editorLog, row.log);
    EXPECT_EQ(CATDialogDriver::FindDialog("ToolsOptions"), nullptr);
  }
}

TEST_F(ToolsOptions, AnEditorThatNoFactoryMakesOpensNothing) {
  std::string error;
  // The first name can be made and the second cannot. The editor already made is released without
  // being built, so the log holds "gone;" with no "build;" before it.
  EXPECT_EQ(CATDlgOpenToolsOptions({"TSTOptionsEditor", "TSTNoSuchEditor"}, &error), nullptr);
  EXPECT_NE(error.find("TSTNoSuchEditor"), std::string::npos) << error;
  EXPECT_EQ(g_editorLog, "gone;");
  EXPECT_EQ(Run("options TSTNoSuchEditor\n"), 1);
  EXPECT_NE(m_transcript.str().find("no settings editor 'TSTNoSuchEditor'"), std::string::npos) << m_transcript.str();
}

TEST_F(ToolsOptions, ThePageLiesInItsTabUnderTheEditorsFrame) {
  CATDlgDialog* pDialog = CATDlgOpenToolsOptions({"TSTOptionsEditor"}, nullptr);
  ASSERT_NE(pDialog, nullptr);
  std::ostringstream printout;
  CATDialogDriver::Print(pDialog, printout);
  const std::string text = printout.str();
  for (const char* part : {"CATDlgTabContainer \"ToolsOptionsTabs\"", "page \"TSTOptionsEditor\"",
                           "CATDlgToolsOptionsFrame \"TSTFrame\"", "icon \"TSTIcon\"", "CATDlgFrame \"OptionsFrame\"",
                           "CATDlgCheckButton \"TSTBox\""}) {
    SCOPED_TRACE(part);
    EXPECT_NE(text.find(part), std::string::npos) << text;
  }
  // This dialog is not a child of the fixture's dialog, so the test closes it itself.
  pDialog->PressButton(CATDlgDialog::Cancel);
  CATDialogDriver::EndEvent();
}

TEST_F(ToolsOptions, ATabContainerSelectsItsFirstPageUntilTold) {
  CATDlgTabContainer* pTabs = new CATDlgTabContainer(m_pDialog, "Tabs");
  int selected = 0;
  Count(pTabs, pTabs->GetTabSelectNotification(), &selected);
  EXPECT_EQ(pTabs->GetSelectedPage(), nullptr);
  CATDlgTabPage* pFirst = new CATDlgTabPage(pTabs, "First");
  CATDlgTabPage* pSecond = new CATDlgTabPage(pTabs, "Second");
  EXPECT_EQ(pTabs->GetSelectedPage(), pFirst);
  pTabs->SetSelectedPage(pSecond);
  EXPECT_EQ(pTabs->GetSelectedPage(), pSecond);
  EXPECT_EQ(selected, 0);
  // Without the second argument the earlier selection stayed silent; with 1 the same call notifies
  // once.
  pTabs->SetSelectedPage(pFirst, 1);
  EXPECT_EQ(selected, 1);
  // Destroying the selected page hands the selection to the one that is left, at once and without
  // an event being ended.
  CATDialog::Destroy(pFirst);
  EXPECT_EQ(pTabs->GetSelectedPage(), pSecond);
}

TEST_F(ToolsOptions, TheHolderKeepsOneControllerAndHandsOutAReferenceEachTime) {
  CATBaseUnknown* pController = new CATBaseUnknown();
  {
    CATIniCleanerSettingCtrl holder;
    EXPECT_EQ(holder.GetController(), nullptr);
    holder.SetController(pController);
    EXPECT_EQ(pController->GetRefCount(), 2u);
    CATBaseUnknown* pGiven = holder.GetController();
    EXPECT_EQ(pGiven, pController);
    EXPECT_EQ(pController->GetRefCount(), 3u);
    pGiven->Release();
    // Setting the controller it already holds must neither add a reference nor lose one: the count
    // stays at 2, one for the test and one for the holder.
    holder.SetController(pController);
    EXPECT_EQ(pController->GetRefCount(), 2u);
  }
  // The holder gave back its reference when it went out of scope, which leaves the test's own to
  // release.
  EXPECT_EQ(pController->GetRefCount(), 1u);
  pController->Release();
}

}  // namespace
