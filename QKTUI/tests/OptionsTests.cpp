// The options: the settings controller, the options page in the host's Tools/Options dialog and
// in the add-in's options dialog (commit, cancel, reset), the session dialog and the
// read-attributes dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATCommand.h"
#include "CATDialogDriver.h"
#include "CATDictionary.h"
#include "CATDlgCheckButton.h"
#include "CATDlgDialog.h"
#include "CATDlgEditor.h"
#include "CATDlgMultiList.h"
#include "CATDlgPushButton.h"
#include "CATDlgSelectorList.h"
#include "CATDlgToolsOptions.h"
#include "CATIIniSettingManagment.h"
#include "CATMsgCatalog.h"
#include "CATSettingRepository.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIOptPropertyPageSettingAtt.h"
#include "QKTListViewObject.h"
#include "QKTLoginDialog.h"
#include "QKTOptionsCmd.h"
#include "QKTProcessTest.h"
#include "QKTPropertyPageDlg.h"
#include "QKTReadAttributesDialog.h"
#include "QKTSchemaUtil.h"
#include "QKTSessionDialog.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphNodes.h"
#include "TSTSchema.h"
#include "TSTTexts.h"

// The PDM graph as the options see it: it counts the rebuilds of the rep-node containers.
class TSTOptionsGraph : public CATBaseUnknown {
  CATDeclareClass
 public:
  // The extension below adds to this count and the tests read it. The fixture sets it to 0, and a
  // test that presses OK several times has to clear it itself before each round.
  static int s_Rebuilds;
};
int TSTOptionsGraph::s_Rebuilds = 0;
// The graph class has no method of its own. This data extension gives it QKTIPdmNodeCont, and what
// is not overridden here comes from the stub base.
class TSTEPdmNodeContOnOptionsGraph : public TSTStubPdmNodeCont {
  CATDeclareClass
 public:
  // The flag is ignored, so the count tells how often a rebuild was asked for, not with which
  // value.
  HRESULT UpdateAllRepNodeContainers(const unsigned char&) override {
    ++TSTOptionsGraph::s_Rebuilds;
    return S_OK;
  }
};
// The three macros belong together: the extension names TSTOptionsGraph as the class it extends,
// and the TIE lets a query for QKTIPdmNodeCont on the graph reach the extension's methods.
CATImplementClass(TSTOptionsGraph, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTEPdmNodeContOnOptionsGraph, DataExtension, CATBaseUnknown, TSTOptionsGraph)
CATImplementTIE(QKTIPdmNodeCont, TSTEPdmNodeContOnOptionsGraph)

namespace {

// Classes P (two list-view attributes of three) and Q (one) can be queried; R cannot.
const char* const kOptionsSchemaBody = R"(
    <form name="Login"/>
    <sessionSettings><queryMode name="listViewWindow"/></sessionSettings>
    <object name="P" displayName="Part" icon="p"><action name="Query"/>
      <form name="Query"><formAttribute name="id" displayName="Ident" listViewRelevant="true"/>
        <formAttribute name="state" listViewRelevant="True"/>
        <formAttribute name="maker" listViewRelevant="true"/></form></object>
    <object name="Q" displayName="Doc" icon="q"><action name="Query"/>
      <form name="Query"><formAttribute name="title" listViewRelevant="true"/></form></object>
    <object name="R" displayName="Other" icon="r"/>
)";

// Copies the lines in list order, so a test compares content, order and count in one check.
std::vector<std::string> Lines(const CATDlgSelectorList* pList) {
  std::vector<std::string> lines;
  for (int i = 0; i < pList->GetLineCount(); ++i) {
    CATUnicodeString text;
    pList->GetLine(text, i);
    lines.push_back(text.StdString());
  }
  return lines;
}

// Widgets are found by the text they show. Taking that text from the page's own catalog keeps the
// tests independent of its wording.
std::string PageText(const char* iKey) { return CATMsgCatalog::BuildMessage("QKTPropertyPageDlg", iKey, nullptr, 0, "").StdString(); }

class Options : public QKTProcessTest {
 protected:
  // m_frame and m_dir are already constructed when this body runs, so the folder can take the
  // schema file. Everything the options read later (graph, schema, system and customization) is in
  // place before a test asks for the controller or opens a dialog.
  Options() {
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    TSTOptionsGraph* pGraph = new TSTOptionsGraph();
    TSTGlobalOnFrame::s_spPdmNodeCont = pGraph;
    // Gives up the reference that came with new. From here on the frame's handle alone keeps the
    // graph alive.
    pGraph->Release();
    TSTOptionsGraph::s_Rebuilds = 0;
    // A fatal assertion cannot be used in a constructor, so a failed write is recorded as a
    // failure and the set-up goes on.
    EXPECT_TRUE(WriteTextFile(m_dir.File("schema.xml"), tst::TestSchema(tst::StdSchemaHead(), kOptionsSchemaBody)));
    SetEnv("QKT_SCHEMA_FILE", m_dir.File("schema.xml"));
    SetEnv("QKT_XMAP", m_dir.Path());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
  }
  // The driver's mode is process-wide, so Strict would otherwise stay on for tests of other
  // fixtures. The members are destroyed after this body, hence the frame still exists while the
  // driver is reset.
  ~Options() override {
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }
  static CATSettingRepository* Repository() { return QKTSessionDialog::GetOptionsRepository(); }
  // The start value -1 is neither 0 nor 1, so a read that delivers nothing cannot pass for a
  // stored option.
  static int Stored(const char* iKey) {
    int value = -1;
    Repository()->ReadSetting(iKey, &value, 1);
    return value;
  }
  // The fatal assertion leaves only this helper. The calling test goes on after a failed write.
  static void Store(const char* iKey, int iValue) { ASSERT_EQ(Repository()->WriteSetting(iKey, &iValue, 1), 1); }
  // The caller owns one reference and has to release it. On failure the pointer stays null, which
  // is why the callers check it before use.
  static QKTIOptPropertyPageSettingAtt* Settings() {
    QKTIOptPropertyPageSettingAtt* pSettings = nullptr;
    EXPECT_EQ(GetQKTOptPropertyPageSettingCtrl(IID_QKTIOptPropertyPageSettingAtt, reinterpret_cast<void**>(&pSettings)),
              S_OK);
    return pSettings;
  }
  // Gives null both when no widget shows the text and when the widget found is not a check button.
  static CATDlgCheckButton* Box(CATDlgDialog* pDialog, const char* iKey) {
    return dynamic_cast<CATDlgCheckButton*>(CATDialogDriver::FindWidget(pDialog, PageText(iKey).c_str()));
  }
  // One click toggles the box, and the page reacts at once: the setting and the session's mode
  // change before OK or Cancel is pressed.
  static void Click(CATDlgDialog* pDialog, const char* iKey) {
    std::string error;
    EXPECT_TRUE(CATDialogDriver::Activate(pDialog, PageText(iKey).c_str(), &error)) << error;
  }

  // Declared before the folder, so the frame is made first and goes last.
  TSTFrameScope m_frame;
  TempFolder m_dir;
};

// ---- The settings controller ------------------------------------------------------------------

TEST_F(Options, TheControllerReadsNothingBeforeALogin) {
  // No login flag is set here on purpose. The controller is still handed out, but it neither
  // delivers nor writes values.
  QKTIOptPropertyPageSettingAtt* pSettings = Settings();
  ASSERT_NE(pSettings, nullptr);
  // 7 is no value an option can have. Finding it unchanged after two S_OK results shows that the
  // getters left the argument alone instead of writing a default.
  int value = 7;
  EXPECT_EQ(pSettings->GetUseListView(value), S_OK);
  EXPECT_EQ(pSettings->GetUseHideShow(value), S_OK);
  EXPECT_EQ(value, 7);
  // Starting the controller did not write the setting either, unlike the start after a login in
  // the next test.
  EXPECT_EQ(Repository()->IsPresent("UseListView", "int"), 0);
  pSettings->Release();
  // Without a place for the result the request fails instead of starting anything for the caller.
  EXPECT_EQ(GetQKTOptPropertyPageSettingCtrl(IID_QKTIOptPropertyPageSettingAtt, nullptr), E_FAIL);
}

TEST_F(Options, SettersWriteFirstAndThenSwitchTheSession) {
  // The flag has to be set before the controller is first requested, because its start writes the
  // absent settings only when logged in.
  QKTLoginDialog::SetLoginOk(1);
  QKTIOptPropertyPageSettingAtt* pSettings = Settings();
  ASSERT_NE(pSettings, nullptr);
  // The controller's start wrote the absent list-view and show-relations settings from the
  // session's modes.
  EXPECT_EQ(Stored("UseListView"), 1);
  EXPECT_EQ(Stored("UseShowRelations"), 1);
  // Hide/show is not among the settings the start writes, so the 1 expected for it in the table
  // below can only come from its setter.
  EXPECT_EQ(Repository()->IsPresent("UseHideShow", "int"), 0);

  // Setter and mode are plain function pointers. The lambdas capture nothing and therefore convert
  // to them.
  struct Row {
    const char* name;
    HRESULT (*set)(QKTIOptPropertyPageSettingAtt*);
    HRESULT result;
    const char* key;
    int stored;
    unsigned char (*mode)();
    unsigned char session;
  };
  // The rows run in order on one controller and one repository. The list view and show relations
  // setters refuse a number other than 0 and 1, here 2 and -1, and the 1 from the start must
  // survive. The hide/show and activate setters take a flag and reduce it: 2 and 255 are both
  // stored as 1.
  const Row rows[] = {
      {"list view 2 refused", [](QKTIOptPropertyPageSettingAtt* p) { return p->SetUseListView(2); }, E_FAIL,
       "UseListView", 1, &QKTSessionDialog::IsListViewSelected, 1},
      {"show relations -1 refused", [](QKTIOptPropertyPageSettingAtt* p) { return p->SetUseShowRelations(-1); },
       E_FAIL, "UseShowRelations", 1, &QKTSessionDialog::IsShowRelationsSelected, 1},
      {"show relations 0", [](QKTIOptPropertyPageSettingAtt* p) { return p->SetUseShowRelations(0); }, S_OK,
       "UseShowRelations", 0, &QKTSessionDialog::IsShowRelationsSelected, 0},
      {"hide/show flag 2 stores 1", [](QKTIOptPropertyPageSettingAtt* p) { return p->SetUseHideShow(2); }, S_OK,
       "UseHideShow", 1, &QKTSessionDialog::IsHideShowSelected, 1},
      {"activate flag 255 stores 1",
       [](QKTIOptPropertyPageSettingAtt* p) { return p->SetUseActivateDeactivate(255); }, S_OK,
       "UseActivateDeactivate", 1, &QKTSessionDialog::IsActivateDeactivateSelected, 1},
      {"drawings 0", [](QKTIOptPropertyPageSettingAtt* p) { return p->SetUseShowCATDrawings(0); }, S_OK,
       "UseShowCATDrawings", 0, &QKTSessionDialog::IsShowCATDrawingsSelected, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.set(pSettings), row.result);
    // Checked for refused rows too: a refused value must change neither the repository nor the
    // session, so the two cannot drift apart.
    EXPECT_EQ(Stored(row.key), row.stored);
    EXPECT_EQ(row.mode(), row.session);
  }
  // Starts at 0, so the 1 read back proves that the getter wrote it.
  int value = 0;
  EXPECT_EQ(pSettings->GetUseHideShow(value), S_OK);
  EXPECT_EQ(value, 1);
  // A stored value the session cannot read is handed back as it is.
  Store("UseShowCATDrawings", 5);
  EXPECT_EQ(pSettings->GetUseShowCATDrawings(value), S_OK);
  EXPECT_EQ(value, 5);
  pSettings->Release();
}

TEST_F(Options, EveryRequestGetsTheOneControllerStartedOnce) {
  QKTLoginDialog::SetLoginOk(1);
  QKTIOptPropertyPageSettingAtt* pFirst = Settings();
  ASSERT_NE(pFirst, nullptr);
  // This write comes after the commit made by the first request and before the next two requests.
  // Had one of those committed again, the 0 would survive the rollback below.
  EXPECT_EQ(pFirst->SetUseHideShow(0), S_OK);
  CATIIniSettingManagment* pManagement = nullptr;
  ASSERT_EQ(GetQKTOptPropertyPageSettingCtrl(IID_CATIIniSettingManagment, reinterpret_cast<void**>(&pManagement)), S_OK);
  QKTIOptPropertyPageSettingAtt* pSecond = Settings();
  ASSERT_NE(pSecond, nullptr);
  // Compared through handlers, since two interface pointers to the same object need not be equal
  // as addresses.
  EXPECT_EQ(CATBaseUnknown_var(pFirst), CATBaseUnknown_var(pSecond));
  // Only the first request committed: a rollback forgets the later write.
  ASSERT_EQ(pManagement->Rollback(), S_OK);
  EXPECT_EQ(Repository()->IsPresent("UseHideShow", "int"), 0);
  // Releasing the second pointer has to lower the count seen through the first by exactly one,
  // which shows that both hold references on one object. Each of the three requests is matched by
  // one release.
  const ULONG refs = pFirst->GetRefCount();
  pSecond->Release();
  EXPECT_EQ(pFirst->GetRefCount(), refs - 1);
  pFirst->Release();
  pManagement->Release();
}

// ---- The options page -----------------------------------------------------------------------------

TEST_F(Options, ThePageInToolsOptionsShowsTheOptionsAndCommitsThem) {
  // Login and stored values come before the page opens, because the page fills its boxes from the
  // controller when it is shown.
  QKTLoginDialog::SetLoginOk(1);
  Store("UseListView", 2);
  Store("UseHideShow", 0);
  std::string error;
  CATDlgDialog* pDialog = CATDlgOpenToolsOptions({"QKTPropertyPageEdt"}, &error);
  ASSERT_NE(pDialog, nullptr) << error;
  struct Row {
    const char* key;
    CATULong state;
  };
  // The stored 2 for the list view shows as off, just like the stored 0 for hide/show: only 1
  // counts as on. Show relations was not stored by the test and shows the 1 written at the
  // controller's start.
  const Row rows[] = {{"CbListView", CATDlgUncheck},
                      {"CbShowRelations", CATDlgCheck},
                      {"CbShowCATDrawings", CATDlgCheck},
                      {"CbHideShow", CATDlgUncheck},
                      {"CbActivateDeactivate", CATDlgUncheck}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    ASSERT_NE(Box(pDialog, row.key), nullptr);
    EXPECT_EQ(Box(pDialog, row.key)->GetState(), row.state);
  }
  CATDlgPushButton* pCustomize =
      dynamic_cast<CATDlgPushButton*>(CATDialogDriver::FindWidget(pDialog, PageText("PbListViewCust").c_str()));
  ASSERT_NE(pCustomize, nullptr);
  // The customize button follows the list view box. It is disabled while the box is off and
  // enabled by the click further down.
  EXPECT_EQ(pCustomize->GetSensitivity(), CATDlgDisable);

  Click(pDialog, "CbShowRelations");
  // Read before OK: the click alone has changed the setting and the session.
  EXPECT_EQ(Stored("UseShowRelations"), 0);
  EXPECT_EQ(QKTSessionDialog::IsShowRelationsSelected(), 0);
  Click(pDialog, "CbListView");
  // The box was off because of the stored 2, so one click stores 1. Switching the list view on
  // also makes the collection that OK stores below.
  EXPECT_EQ(Stored("UseListView"), 1);
  EXPECT_EQ(pCustomize->GetSensitivity(), CATDlgEnable);
  EXPECT_NE(QKTSessionDialog::GetListViewCollection(), nullptr);
  ASSERT_TRUE(CATDialogDriver::PressDialogButton(pDialog, CATDlgDialog::OK, &error)) << error;
  // Show relations went from 1 to 0 while the dialog was open, hence one rebuild. The list view
  // click adds none.
  EXPECT_EQ(TSTOptionsGraph::s_Rebuilds, 1);
  // Saved, with the list-view collection under the customization's name.
  CATSettingRepository::ResetAll();
  // The repositories in memory were just dropped, so this value was read from what OK saved.
  EXPECT_EQ(Stored("UseShowRelations"), 0);
  CATUnicodeString collection;
  ASSERT_EQ(Repository()->ReadSetting("Std", collection), 1);
  // Searching backwards from position 0 can match only there, so this is a test for the beginning
  // of the text.
  EXPECT_EQ(collection.StdString().rfind("<Std><class name = \"P\">", 0), 0u) << collection.StdString();
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(Options, CancelPutsTheSettingsAndTheSessionBack) {
  QKTLoginDialog::SetLoginOk(1);
  std::string error;
  // Both rounds share one process state. Show relations must be back at 1 after the first Cancel,
  // or the click of the second round would switch it on and the check for 0 would fail.
  for (const char* how : {"Tools/Options", "options dialog"}) {
    SCOPED_TRACE(how);
    CATDlgDialog* pDialog = nullptr;
    if (std::string(how) == "Tools/Options") {
      pDialog = CATDlgOpenToolsOptions({"QKTPropertyPageEdt"}, &error);
    } else {
      ASSERT_NE(CATCreateCommandByName("QKTOptionsCmd", nullptr), nullptr);
      // The command's dialog is looked up only after the end of the event has been processed.
      CATCommand::ProcessEndOfEvent();
      pDialog = CATDialogDriver::FindDialog("QKTOptionsDialog", &error);
    }
    ASSERT_NE(pDialog, nullptr) << error;
    // Taken with the dialog open but before the first click, as the value Cancel has to bring
    // back.
    const unsigned char hideShow = QKTSessionDialog::IsHideShowSelected();
    Click(pDialog, "CbHideShow");
    Click(pDialog, "CbShowRelations");
    const int clicked = Stored("UseHideShow");
    EXPECT_NE(clicked, hideShow);
    EXPECT_EQ(QKTSessionDialog::IsShowRelationsSelected(), 0);
    ASSERT_TRUE(CATDialogDriver::PressDialogButton(pDialog, CATDlgDialog::Cancel, &error)) << error;
    CATDialogDriver::EndEvent();
    // Here it is enough that the clicked value is gone. The exact return to the old state is
    // checked on the session's mode below.
    EXPECT_NE(Stored("UseHideShow"), clicked);
    EXPECT_EQ(Stored("UseShowRelations"), 1);
    EXPECT_EQ(QKTSessionDialog::IsShowRelationsSelected(), 1);
    EXPECT_EQ(QKTSessionDialog::IsHideShowSelected(), hideShow);
    // Show relations ends where it began, so the containers need no rebuild.
    EXPECT_EQ(TSTOptionsGraph::s_Rebuilds, 0);
  }
}

// A Cancel takes back its own dialog's clicks only: what an earlier OK kept, and what the OK of
// another options dialog kept while this one was open, stay in the settings and the session.
TEST_F(Options, ACancelKeepsWhatAnOkKept) {
  QKTLoginDialog::SetLoginOk(1);
  std::string error;
  // The dialogs are made directly instead of through the command, so that a test can hold two of
  // them at once. Build creates the widgets and has to come before the dialog is shown.
  auto open = [&]() {
    QKTOptionsDialog* pDialog = new QKTOptionsDialog();
    pDialog->Build();
    pDialog->SetVisibility(CATDlgShow);
    return pDialog;
  };
  // Leaves only the lambda when the press fails. The dialog pointer must not be used after this
  // call, since the button ends the dialog.
  auto end = [&](CATDlgDialog* pDialog, int iButton) {
    ASSERT_TRUE(CATDialogDriver::PressDialogButton(pDialog, iButton, &error)) << error;
    CATDialogDriver::EndEvent();
  };
  // All values below count from this 1: the first OK makes it 0, the OK of pOther makes it 1
  // again.
  ASSERT_EQ(QKTSessionDialog::IsShowRelationsSelected(), 1);
  // An OK, then another dialog's Cancel.
  QKTOptionsDialog* pFirst = open();
  Click(pFirst, "CbShowRelations");
  end(pFirst, CATDlgDialog::OK);
  QKTOptionsDialog* pSecond = open();
  Click(pSecond, "CbHideShow");
  end(pSecond, CATDlgDialog::Cancel);
  // The second dialog's Cancel had only hide/show to take back. If it returned to a state from
  // before the first OK, show relations would be 1 here.
  EXPECT_EQ(Stored("UseShowRelations"), 0);
  EXPECT_EQ(QKTSessionDialog::IsShowRelationsSelected(), 0);
  // A dialog left open while another one's OK switches show relations back on.
  QKTOptionsDialog* pLeftOpen = open();
  // pLeftOpen was opened while show relations was 0. If its Cancel restored the values of its
  // opening, it would undo the OK of pOther and leave 0.
  QKTOptionsDialog* pOther = open();
  Click(pOther, "CbShowRelations");
  end(pOther, CATDlgDialog::OK);
  end(pLeftOpen, CATDlgDialog::Cancel);
  EXPECT_EQ(Stored("UseShowRelations"), 1);
  EXPECT_EQ(QKTSessionDialog::IsShowRelationsSelected(), 1);
  CATSettingRepository::ResetAll();
  // Read again after dropping the memory: the Cancel did not disturb what the other dialog's OK
  // had saved either.
  EXPECT_EQ(Stored("UseShowRelations"), 1);
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(Options, TheOptionsDialogRebuildsOnceWhenShowRelationsChanged) {
  QKTLoginDialog::SetLoginOk(1);
  struct Row {
    const char* name;
    int clicks;
    int rebuilds;
  };
  // What counts is the state at OK against the state at opening, not the number of clicks. The
  // rows build on each other: the second leaves show relations at 0, so the third goes 0, 1, 0 and
  // ends without a rebuild.
  const Row rows[] = {{"unchanged", 0, 0}, {"changed", 1, 1}, {"changed and changed back", 2, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSTOptionsGraph::s_Rebuilds = 0;
    ASSERT_NE(CATCreateCommandByName("QKTOptionsCmd", nullptr), nullptr);
    CATCommand::ProcessEndOfEvent();
    std::string error;
    CATDlgDialog* pDialog = CATDialogDriver::FindDialog("QKTOptionsDialog", &error);
    ASSERT_NE(pDialog, nullptr) << error;
    for (int i = 0; i < row.clicks; ++i) Click(pDialog, "CbShowRelations");
    ASSERT_TRUE(CATDialogDriver::PressDialogButton(pDialog, CATDlgDialog::OK, &error)) << error;
    CATDialogDriver::EndEvent();
    EXPECT_EQ(TSTOptionsGraph::s_Rebuilds, row.rebuilds);
    // The dialog is gone after the event, so the lookup in the next row cannot find the old one.
    EXPECT_EQ(CATDialogDriver::FindDialog("QKTOptionsDialog"), nullptr);
  }
}

TEST_F(Options, ResetReturnsToTheAdministratorsValuesAndShowsThem) {
  QKTLoginDialog::SetLoginOk(1);
  std::string error;
  CATDlgDialog* pDialog = CATDlgOpenToolsOptions({"QKTPropertyPageEdt"}, &error);
  ASSERT_NE(pDialog, nullptr) << error;
  Click(pDialog, "CbHideShow");
  // The click stored 0, so the box was on when the page opened and Reset has something to undo.
  EXPECT_EQ(Stored("UseHideShow"), 0);
  ASSERT_TRUE(CATDialogDriver::Press(pDialog, "Reset", &error)) << error;
  // The host has no administrator values: the showing writes the session's modes again.
  EXPECT_EQ(Repository()->IsPresent("UseHideShow", "int"), 1);
  // Compared with the session's mode instead of a fixed state, because the box and the session
  // have to agree whatever value Reset leads to.
  EXPECT_EQ(Box(pDialog, "CbHideShow")->GetState(), QKTSessionDialog::IsHideShowSelected() ? CATDlgCheck : CATDlgUncheck);
  ASSERT_TRUE(CATDialogDriver::PressDialogButton(pDialog, CATDlgDialog::Cancel, &error)) << error;
}

TEST_F(Options, ThePageAnswersItsShowRelationsStateOnlyOnceBuilt) {
  CATDlgDialog* pParent = new CATDlgDialog(nullptr, "TSTOptionsParent", CATDlgGridLayout);
  QKTPropertyPageDlg* pPage = new QKTPropertyPageDlg(pParent);
  // 9 is no valid state, so the 0 read at the end must have been written by the page.
  unsigned char bState = 9;
  // The check boxes exist only after Build. Asking earlier fails on the precondition instead of
  // using a null pointer.
  EXPECT_THAT(pPage->GetShowRelationsState(&bState), IsPreconditionFailure("m_pCbShowRelations != NULL"));
  pPage->Build();
  // Asked after Build, so the box exists and the message has to name the caller's null argument.
  EXPECT_THAT(pPage->GetShowRelationsState(nullptr), IsPreconditionFailure("pbShowRelations != NULL"));
  // Before a login the controller gives no values: every box is off.
  pPage->ValueSettings();
  // The session's own mode would be on. The 0 shows that the page takes its boxes from the
  // controller, which is silent before a login.
  EXPECT_EQ(pPage->GetShowRelationsState(&bState), S_OK);
  EXPECT_EQ(bState, 0);
  CATDialog::Destroy(pParent);
}

// ---- The session dialog and the read-attributes dialog -------------------------------------------

TEST_F(Options, TheSessionDialogEditsTheColumnsOfEachClass) {
  QKTLoginDialog::SetLoginOk(1);
  ASSERT_NE(CATCreateCommandByName("QKTSessionCmd", nullptr), nullptr);
  CATCommand::ProcessEndOfEvent();
  std::string error;
  CATDlgDialog* pDialog = CATDialogDriver::FindDialog("QKTSessionDialog", &error);
  ASSERT_NE(pDialog, nullptr) << error;
  auto list = [&](const char* iName) {
    return dynamic_cast<CATDlgSelectorList*>(CATDialogDriver::FindWidget(pDialog, iName));
  };
  ASSERT_NE(list("Classes"), nullptr);
  // Two lines for three classes: R has no query form and is not offered. The lines are empty but
  // still selectable by row.
  EXPECT_EQ(Lines(list("Classes")), (std::vector<std::string>{"", ""}));  // no catalog texts for the classes
  QKTListViewObjectCollection* pCollection = QKTSessionDialog::GetListViewCollection();
  ASSERT_NE(pCollection, nullptr);
  ASSERT_EQ(pCollection->GetObjectCount(), 2);
  // Values are joined as one pair of braces per entry. The attribute "state" is missing because
  // its listViewRelevant is "True": only the lower-case "true" makes a column.
  EXPECT_EQ(pCollection->GetObject("P")->GetValue("ATTRIBUTESCUSTOM"), "{id}{maker}");
  // "Ident" has no text in the schema's catalog: the header is the attribute's name.
  EXPECT_EQ(pCollection->GetObject("P")->GetValue("ATTRIBUTESCUSTOMDISPLAY"), "{id}{maker}");

  // Choosing row 0, class P, fills the two attribute lists, so they are read after this step.
  ASSERT_EQ(list("Classes")->SelectRows({0}), 1);
  CATDlgSelectorList* pColumns = list("pSelectListAttributesCustom");
  CATDlgSelectorList* pOthers = list("pSelectListAttributes");
  EXPECT_EQ(Lines(pColumns), (std::vector<std::string>{"id", "maker"}));
  // Buttons are found by their text in the dialog's catalog, as the page's boxes are.
  auto press = [&](const char* iKey) {
    EXPECT_TRUE(CATDialogDriver::Press(pDialog, CATMsgCatalog::BuildMessage("QKTSessionDialog", iKey, nullptr, 0, ""), &error)) << error;
  };
  // Traced from {id, maker}: Remove leaves {maker} and puts "id" among the others, Add appends it
  // as {maker, id}, and Up on row 1 restores {id, maker}. The collection follows at each press,
  // for names and display names alike, without waiting for an OK.
  pColumns->SelectRows({0});
  press("RemoveButton");
  EXPECT_EQ(Lines(pOthers), std::vector<std::string>{"id"});
  EXPECT_EQ(pCollection->GetObject("P")->GetValue("ATTRIBUTES"), "{id}");
  EXPECT_EQ(pCollection->GetObject("P")->GetValue("ATTRIBUTESDISPLAY"), "{id}");
  pOthers->SelectRows({0});
  press("AddButton");
  EXPECT_EQ(Lines(pColumns), (std::vector<std::string>{"maker", "id"}));
  pColumns->SelectRows({1});
  press("UpButton");
  EXPECT_EQ(Lines(pColumns), (std::vector<std::string>{"id", "maker"}));
  EXPECT_EQ(pCollection->GetObject("P")->GetValue("ATTRIBUTESCUSTOM"), "{id}{maker}");
  EXPECT_EQ(pCollection->GetObject("P")->GetValue("ATTRIBUTESCUSTOMDISPLAY"), "{id}{maker}");

  // The preview shows the columns as the list view will, without rows.
  QKTSessionDialog::SetListViewMode(1);
  press("PreviewButton");
  CATDlgDialog* pPreview = CATDialogDriver::FindDialog("QKTReadAttributesDialog", &error);
  ASSERT_NE(pPreview, nullptr) << error;
  CATDlgMultiList* pPreviewList = dynamic_cast<CATDlgMultiList*>(CATDialogDriver::FindWidget(pPreview, "AttributeList"));
  ASSERT_NE(pPreviewList, nullptr);
  // The two columns are "id" and "maker", so title 1 is "maker": column numbers start at 0.
  ASSERT_EQ(pPreviewList->GetColumnCount(), 2);
  EXPECT_EQ(pPreviewList->GetColumnTitle(1), "maker");
  EXPECT_EQ(pPreviewList->GetLineCount(), 0);

  // Reset answered no keeps the columns; yes builds them from the schema again.
  CATDialogDriver::QueueAnswer(4);
  // The answer has to be queued before the press, because the question comes up while the press is
  // running.
  press("ResetAll");
  // The same pointer as before means that the collection was kept, not built again with equal
  // content.
  EXPECT_EQ(QKTSessionDialog::GetListViewCollection(), pCollection);
  CATDialogDriver::QueueAnswer(3);
  press("ResetAll");
  // After the yes the collection is fetched anew. pCollection must not be used from here on, since
  // the object behind it may be gone.
  ASSERT_NE(QKTSessionDialog::GetListViewCollection(), nullptr);
  EXPECT_EQ(QKTSessionDialog::GetListViewCollection()->GetObjectCount(), 2);
  EXPECT_TRUE(CATDialogDriver::Close(pDialog, &error)) << error;
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

// The array is sized from the selection count before it is filled. With nothing selected the
// second call is skipped and the result is empty.
std::vector<int> Selected(const CATDlgSelectorList* pList) {
  std::vector<int> rows(static_cast<size_t>(pList->GetSelectCount()));
  if (!rows.empty()) pList->GetSelect(rows.data(), static_cast<int>(rows.size()));
  return rows;
}

// A session dialog opened as the Session command opens it, on the first class (P), with its two
// lists of attributes; one of several open side by side.
struct OpenSessionDialog {
  // The dialog pointer is set in the initializer list because List() uses it in the body.
  // Selecting the first class comes before the lookup of the two lists. A missing widget is
  // recorded, and the pointer stays null for the test to check.
  OpenSessionDialog() : pDialog(new QKTSessionDialog()) {
    pDialog->Build();
    pDialog->SetVisibility(CATDlgShow);
    CATDlgSelectorList* pClasses = List("Classes");
    EXPECT_NE(pClasses, nullptr);
    if (pClasses) {
      EXPECT_EQ(pClasses->SelectRows({0}), 1);
    }
    pColumns = List("pSelectListAttributesCustom");
    pOthers = List("pSelectListAttributes");
  }
  CATDlgSelectorList* List(const char* iName) const {
    return dynamic_cast<CATDlgSelectorList*>(CATDialogDriver::FindWidget(pDialog, iName));
  }
  void Press(const char* iKey) const {
    std::string error;
    EXPECT_TRUE(CATDialogDriver::Press(pDialog, CATMsgCatalog::BuildMessage("QKTSessionDialog", iKey, nullptr, 0, ""),
                                       &error))
        << error;
  }
  void Close() const {
    std::string error;
    EXPECT_TRUE(CATDialogDriver::Close(pDialog, &error)) << error;
  }
  // Not deleted by this struct: there is no destructor, so a test ends the dialog through Close().
  QKTSessionDialog* pDialog;
  CATDlgSelectorList* pColumns = nullptr;
  CATDlgSelectorList* pOthers = nullptr;
};

// Up and Down move the chosen columns only, however often they are pressed: the moved lines stay
// the selection and nothing else, a chosen line that cannot move stays; a second session dialog
// left open with the order of before moves no column other than as its user chose. Options OK
// stores the order the user made.
TEST_F(Options, UpAndDownMoveTheChosenColumnsOnly) {
  QKTLoginDialog::SetLoginOk(1);
  QKTSessionDialog::SetListViewMode(1);
  // The call is needed for its effect: it makes the collection that the next line reads. The list
  // view mode has to be on before it, as nothing is loaded while it is off.
  ASSERT_EQ(QKTSessionDialog::GetCustomAttributes("P").Size(), 2);  // the collection is made
  QKTListViewObject* pObject = QKTSessionDialog::GetListViewCollection()->GetObject("P");
  // Three columns are set so that there is a middle one. The display names differ in case from the
  // names, which shows later that both lists are moved together. This comes before the dialog
  // opens, since the dialog shows what the collection holds then.
  pObject->SetValue("ATTRIBUTESCUSTOM", "{id}{state}{maker}");
  pObject->SetValue("ATTRIBUTESCUSTOMDISPLAY", "{Id}{State}{Maker}");
  const OpenSessionDialog first;
  ASSERT_NE(first.pColumns, nullptr);
  ASSERT_EQ(Lines(first.pColumns), (std::vector<std::string>{"id", "state", "maker"}));
  struct Step {
    std::vector<int> choose;  // none: the selection the step before left
    const char* button;
    std::vector<std::string> lines;
    std::vector<int> selected;
  };
  // Rows count from 0. In the first step row 2 is "maker" and moves to row 1, and the second step
  // moves it to row 0. In the fourth step "maker" is at the top and cannot move, and "id" right
  // below must not jump over it. In the fifth both go down past "state", which ends on top.
  const Step steps[] = {
      {{2}, "UpButton", {"id", "maker", "state"}, {1}},
      {{}, "UpButton", {"maker", "id", "state"}, {0}},
      {{}, "UpButton", {"maker", "id", "state"}, {0}},
      {{0, 1}, "UpButton", {"maker", "id", "state"}, {0, 1}},
      {{}, "DownButton", {"state", "maker", "id"}, {1, 2}},
      {{}, "DownButton", {"state", "maker", "id"}, {1, 2}},
  };
  for (const Step& step : steps) {
    // An empty choice presses the button with the selection the last press left. A press that lost
    // or widened the selection would then show in the lines of the next step.
    if (!step.choose.empty()) {
      ASSERT_EQ(first.pColumns->SelectRows(step.choose), 1);
    }
    first.Press(step.button);
    EXPECT_EQ(Lines(first.pColumns), step.lines);
    EXPECT_EQ(Selected(first.pColumns), step.selected);
  }
  EXPECT_EQ(pObject->GetValue("ATTRIBUTESCUSTOM"), "{state}{maker}{id}");
  EXPECT_EQ(pObject->GetValue("ATTRIBUTESCUSTOMDISPLAY"), "{State}{Maker}{Id}");

  // A second dialog puts "id" above "maker"; the first, still showing "maker" above "id", moves
  // "maker" down: it is below "id" already, and nothing moves.
  const OpenSessionDialog second;
  // The second dialog opened on state, maker, id, so row 2 is "id" and Up puts it before "maker".
  ASSERT_EQ(second.pColumns->SelectRows({2}), 1);
  second.Press("UpButton");
  EXPECT_EQ(pObject->GetValue("ATTRIBUTESCUSTOM"), "{state}{id}{maker}");
  // In the first dialog's old list row 1 is "maker", but in the collection row 1 is now "id". A
  // move by row number would push "id" down and give state, maker, id. The expected unchanged
  // order shows that the move goes by the chosen name and its neighbour.
  ASSERT_EQ(first.pColumns->SelectRows({1}), 1);
  first.Press("DownButton");
  EXPECT_EQ(pObject->GetValue("ATTRIBUTESCUSTOM"), "{state}{id}{maker}");
  EXPECT_EQ(pObject->GetValue("ATTRIBUTESCUSTOMDISPLAY"), "{State}{Id}{Maker}");

  // Writes the collection to the settings under the customization's name, here "Std", which is the
  // key read next.
  ASSERT_EQ(QKTSessionDialog::PutListViewCollectionToCATSettings(), 1);
  CATUnicodeString stored;
  ASSERT_EQ(Repository()->ReadSetting("Std", stored), 1);
  EXPECT_NE(stored.StdString().find("<v>state</v><v>id</v><v>maker</v>"), std::string::npos) << stored.StdString();
  second.Close();
  first.Close();
  CATCommand::ProcessEndOfEvent();
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

// Two session dialogs over the same class: a column one of them took out or put back is not
// listed twice when the other one, still showing the columns of before, does the same.
TEST_F(Options, AColumnMovedInTwoSessionDialogsIsListedOnce) {
  QKTLoginDialog::SetLoginOk(1);
  QKTSessionDialog::SetListViewMode(1);
  ASSERT_EQ(QKTSessionDialog::GetCustomAttributes("P").Size(), 2);  // the collection is made
  QKTListViewObject* pObject = QKTSessionDialog::GetListViewCollection()->GetObject("P");
  // Both are opened before any change, so each shows "id" and "maker" and keeps showing them while
  // the other one is used.
  const OpenSessionDialog first, second;
  ASSERT_NE(first.pColumns, nullptr);
  ASSERT_NE(second.pOthers, nullptr);
  // Both take "id" out.
  for (const OpenSessionDialog* pSession : {&second, &first}) {
    // Row 0 is "id" in both dialogs. For the first dialog the collection has already lost it, so
    // its Remove must not add a second "{id}" to the other attributes.
    ASSERT_EQ(pSession->pColumns->SelectRows({0}), 1);
    pSession->Press("RemoveButton");
  }
  EXPECT_EQ(pObject->GetValue("ATTRIBUTESCUSTOM"), "{maker}");
  EXPECT_EQ(pObject->GetValue("ATTRIBUTES"), "{id}");
  EXPECT_EQ(pObject->GetValue("ATTRIBUTESDISPLAY"), "{id}");
  // Both put it back.
  for (const OpenSessionDialog* pSession : {&first, &second}) {
    ASSERT_EQ(pSession->pOthers->SelectRows({0}), 1);
    pSession->Press("AddButton");
  }
  // The first Add appends "id" behind "maker". The second finds it already there and changes
  // nothing.
  EXPECT_EQ(pObject->GetValue("ATTRIBUTESCUSTOM"), "{maker}{id}");
  EXPECT_EQ(pObject->GetValue("ATTRIBUTESCUSTOMDISPLAY"), "{maker}{id}");
  // A list without entries is the empty text, not an empty pair of braces.
  EXPECT_EQ(pObject->GetValue("ATTRIBUTES"), "");
  second.Close();
  first.Close();
  CATCommand::ProcessEndOfEvent();
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

// The columns stored at Options OK come back in the next session whatever the customization's
// name, also one that is no XML name.
TEST_F(Options, TheStoredColumnsComeBackForEveryCustomizationName) {
  QKTLoginDialog::SetLoginOk(1);
  // Each pair holds the name as the program uses it and as it is written in an XML attribute; they
  // differ only for the ampersand. A space, a leading digit and an ampersand are what keeps the
  // last three from being XML names.
  const std::pair<const char*, const char*> customizations[] = {
      {"Std", "Std"}, {"R12.1", "R12.1"}, {"Std 2", "Std 2"}, {"2024", "2024"}, {"A&B", "A&amp;B"}};
  // One schema of the options' classes per customization.
  std::string schemas;
  for (const auto& [name, attribute] : customizations) {
    tst::SchemaHead head = tst::StdSchemaHead();
    head.customization = attribute;
    const std::string text = tst::TestSchema(head, kOptionsSchemaBody);
    // Each generated text is a whole document, so only its schema element is cut out and the
    // pieces are joined under one root. The space after QKTSchema keeps the search from stopping
    // at the root element, whose name begins the same way.
    const size_t from = text.find("  <QKTSchema "), to = text.find("</QKTSchemata>");
    schemas += text.substr(from, to - from);
  }
  // Replaces the fixture's schema file, and has to happen before the schema is first read.
  ASSERT_TRUE(WriteTextFile(m_dir.File("schema.xml"),
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QKTSchemata>\n" + schemas + "</QKTSchemata>\n"));
  // Read once before the customization is chosen (reading it sets one of its own).
  QKTSchema* pSchema = nullptr;
  ASSERT_EQ(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), S_OK);
  for (const auto& [customization, attribute] : customizations) {
    SCOPED_TRACE(customization);
    QKTGlobVarsUtil::SetPdmCustomization(customization);
    QKTSessionDialog::SetListViewMode(1);
    // Each customization starts from the schema's two columns: the single column stored in the
    // round before belongs to another key and must not show up here.
    ASSERT_EQ(QKTSessionDialog::GetCustomAttributes("P").Size(), 2);
    // One column instead of the schema's two, so that a stored collection can be told from a newly
    // built one.
    QKTSessionDialog::GetListViewCollection()->GetObject("P")->SetValue("ATTRIBUTESCUSTOM", "{maker}");
    ASSERT_EQ(QKTSessionDialog::PutListViewCollectionToCATSettings(), 1);
    // Needed before the repositories are dropped, because the later read finds only what was
    // written to the file.
    ASSERT_EQ(Repository()->SaveRepository(), S_OK);
    // A new session: the collection is dropped and the repository read from its file again.
    EXPECT_EQ(QKTSessionDialog::ResetListViewCollection(), 1);
    CATSettingRepository::ResetAll();
    EXPECT_EQ(TSTTexts(QKTSessionDialog::GetCustomAttributes("P")), std::vector<std::string>{"maker"});
    // Drops the collection again, or the next customization would go on with this one's columns.
    EXPECT_EQ(QKTSessionDialog::ResetListViewCollection(), 1);
  }
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(Options, AStoredCollectionIsLoadedAndItsClassesReused) {
  QKTLoginDialog::SetLoginOk(1);
  // The stored text differs from the schema in three ways: P has one column instead of two, Q is
  // absent, and "Gone" is a class the schema does not have.
  const CATUnicodeString stored(
      "<Std><class name = \"P\"><a name = \"ATTRIBUTESCUSTOM\" type = \"CATListOfCATUnicodeString\"><v>maker</v></a>"
      "<a name = \"ATTRIBUTESCUSTOMDISPLAY\" type = \"CATListOfCATUnicodeString\"><v>Maker</v></a></class>"
      "<class name = \"Gone\"></class></Std>");
  ASSERT_EQ(Repository()->WriteSetting("Std", stored), 1);
  QKTSessionDialog::SetListViewMode(1);
  EXPECT_EQ(QKTSessionDialog::GetCustomAttributes("P").Size(), 1);
  // CATIA lists count from 1, so this is the first display name.
  EXPECT_EQ(QKTSessionDialog::GetCustomAttributeDisplays("P")[1], "Maker");
  QKTListViewObjectCollection* pCollection = QKTSessionDialog::GetListViewCollection();
  ASSERT_NE(pCollection, nullptr);
  // P was reused; Q came new, without columns; nothing was lost.
  EXPECT_EQ(pCollection->GetObjectCount(), 3);
  // Q has a list-view attribute in the schema, yet it gets no columns when a stored collection is
  // completed. Schema columns are filled in only when the collection is built from the schema.
  EXPECT_EQ(QKTSessionDialog::GetCustomAttributes("Q").Size(), 0);
  EXPECT_EQ(QKTSessionDialog::ResetListViewCollection(), 1);
  // The result tells whether there was a collection to drop, so the second call gives 0.
  EXPECT_EQ(QKTSessionDialog::ResetListViewCollection(), 0);
  // List view off: no columns, and nothing is loaded.
  QKTSessionDialog::SetListViewMode(0);
  EXPECT_EQ(QKTSessionDialog::GetCustomAttributes("P").Size(), 0);
  EXPECT_EQ(QKTSessionDialog::GetListViewCollection(), nullptr);
}

TEST_F(Options, TheReadAttributesDialogShowsANodesValues) {
  QKTLoginDialog::SetLoginOk(1);
  CATBaseUnknown_var spNode = TSTGraphObj::Create("k1", "P");
  // "weight" is not in the schema's form for P. It can therefore appear only when the dialog falls
  // back to the node's own attributes.
  TSTGraph(spNode).strings = {{"id", "0815"}, {"maker", "ACME"}, {"weight", "3"}};
  struct Row {
    const char* name;
    unsigned char listView;
    std::vector<std::string> titles;
    std::vector<std::string> cells;
  };
  const Row rows[] = {
      {"list view columns", 1, {"id", "maker"}, {"0815", "ACME"}},
      {"no columns: every string attribute", 0, {"id", "maker", "weight"}, {"0815", "ACME", "3"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QKTSessionDialog::SetListViewMode(row.listView);
    QKTReadAttributesDialog* pDialog = new QKTReadAttributesDialog();
    // With 0 as the last argument the dialog reads the given node. The preview further down passes
    // 1 and needs no node.
    ASSERT_EQ(pDialog->Build(spNode, "P", 0), S_OK);
    CATDlgMultiList* pList = pDialog->GetList();
    ASSERT_EQ(pList->GetColumnCount(), static_cast<int>(row.titles.size()));
    for (int c = 0; c < pList->GetColumnCount(); ++c) {
      CATUnicodeString cell;
      pList->GetColumnItem(c, cell, 0);
      EXPECT_EQ(pList->GetColumnTitle(c).StdString(), row.titles[static_cast<size_t>(c)]);
      EXPECT_EQ(cell.StdString(), row.cells[static_cast<size_t>(c)]);
    }
    CATDialog::Destroy(pDialog);
  }
  // The preview has no columns while the list view is off.
  QKTSessionDialog::SetListViewMode(0);
  QKTReadAttributesDialog* pPreview = new QKTReadAttributesDialog();
  ASSERT_EQ(pPreview->Build(CATBaseUnknown_var(), "P", 1), S_OK);
  EXPECT_EQ(pPreview->GetList()->GetColumnCount(), 0);
  CATDialog::Destroy(pPreview);
  // A node without attributes and a missing column value fail the build.
  QKTSessionDialog::SetListViewMode(1);
  // The node keeps "id" but loses "maker", which is still a list-view column. The build has to
  // fail instead of showing an incomplete line.
  TSTGraph(spNode).strings.erase("maker");
  CATBaseUnknown* pPlain = new CATBaseUnknown();
  const CATBaseUnknown_var spPlain(pPlain);
  // The handle holds its own reference, so the plain object lives until the handle goes.
  pPlain->Release();
  for (const CATBaseUnknown_var& node : {spNode, spPlain}) {
    QKTReadAttributesDialog* pDialog = new QKTReadAttributesDialog();
    EXPECT_TRUE(FAILED(pDialog->Build(node, "P", 0)));
    // A failed build leaves the dialog object in place, and it still has to be destroyed.
    CATDialog::Destroy(pDialog);
  }
  TSTGraphClear();
}

}  // namespace
