// The driver: finding dialogs and widgets, the user's gestures, the printout, box ids; the
// script runner in process.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgNotify.h"
#include "CATDlgPushButton.h"
#include "CATDlgScriptRunner.h"
#include "TSTDialogFixture.h"

using DriverTest = TSTDialogTest;

namespace {

bool AnyWidget(const CATDialog*) { return true; }
bool OnlyEditors(const CATDialog* iWidget) { return iWidget->IsAKindOf("CATDlgEditor") != 0; }

// A field finder as a form library would register: "@NAME" names the editor NAME.
CATDialog* FindByAt(CATDialog* iDialog, const CATUnicodeString& iName, CATDialogDriver::WidgetFilter iFilter) {
  const std::string& name = iName.StdString();
  if (name.empty() || name[0] != '@') return nullptr;
  return CATDialogDriver::FindWidget(iDialog, name.substr(1), iFilter);
}

}  // namespace

TEST_F(DriverTest, WidgetsAreFoundByNamePathKindAndRegisteredFinders) {
  CATDlgFrame* outer = new CATDlgFrame(m_pDialog, "Outer");
  CATDlgFrame* form = new CATDlgFrame(outer, "Form Attribute List");
  CATDlgLabel* label = new CATDlgLabel(form, "item_number");  // a label named like the field, first
  CATDlgEditor* field = new CATDlgEditor(form, "item_number");
  CATDlgFrame* other = new CATDlgFrame(m_pDialog, "Other");
  CATDlgEditor* otherField = new CATDlgEditor(other, "item_number");
  struct Row {
    const char* path;
    CATDialogDriver::WidgetFilter filter;
    CATDialog* expected;
  };
  const Row rows[] = {
      {"item_number", &AnyWidget, label},
      {"item_number", &OnlyEditors, field},
      {"Form Attribute List/item_number", &OnlyEditors, field},
      {"TSTDialog/Form Attribute List/item_number", &OnlyEditors, field},  // the dialog's own name first
      {"Outer/item_number", &OnlyEditors, field},                         // levels may be skipped
      {"Other/item_number", &OnlyEditors, otherField},
      {"Other/Form Attribute List/item_number", &OnlyEditors, nullptr},
      {"Form Attribute List", &OnlyEditors, nullptr},
      {"", nullptr, nullptr},
      {"@item_number", &OnlyEditors, nullptr},  // no finder registered yet
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(CATDialogDriver::FindWidget(m_pDialog, r.path, r.filter), r.expected);
  }
  CATDialogDriver::AddFieldFinder(&FindByAt);
  EXPECT_EQ(CATDialogDriver::FindWidget(m_pDialog, "@item_number", &OnlyEditors), field);
  CATDialogDriver::RemoveFieldFinder(&FindByAt);
  EXPECT_EQ(CATDialogDriver::FindWidget(m_pDialog, "@item_number", &OnlyEditors), nullptr);
}

TEST_F(DriverTest, DialogsAreFoundWhenShownTheLatestFirst) {
  std::string error;
  CATDlgDialog* hidden = new CATDlgDialog(nullptr, "Later");
  EXPECT_EQ(CATDialogDriver::FindDialog("Later", &error), nullptr);
  EXPECT_EQ("no dialog \"Later\" is shown", error);
  EXPECT_EQ(CATDialogDriver::FindDialog("Nowhere", &error), nullptr);
  EXPECT_EQ("no dialog \"Nowhere\"", error);
  hidden->SetVisibility(CATDlgShow);
  CATDlgDialog* second = new CATDlgDialog(nullptr, "Later");
  second->SetVisibility(CATDlgShow);
  EXPECT_EQ(CATDialogDriver::FindDialog("Later"), second);
  second->RequestDelayedDestruction();  // going: no longer found
  EXPECT_EQ(CATDialogDriver::FindDialog("Later"), hidden);
  CATDialog::Destroy(hidden);
}

namespace {

int RecordInput(const CATUnicodeString& iText, void* iData) {
  static_cast<std::vector<std::string>*>(iData)->push_back(iText.StdString());
  return 0;
}

}  // namespace

// Typing goes change by change: what is there is replaced by the first character, the rest
// is typed one character after the other; the event ends after the gesture.
TEST_F(DriverTest, TypingGoesChangeByChangeAndEndsTheEvent) {
  struct Row {
    const char* before;
    const char* typed;
    std::vector<std::string> changes;
  };
  const Row rows[] = {
      {"", "abc", {"a", "ab", "abc"}},
      {"old", "xy", {"x", "xy"}},
      {"old", "", {""}},
      {"", "", {}},
      {"", "\xc3\xa9t\xc3\xa9", {"\xc3\xa9", "\xc3\xa9t", "\xc3\xa9t\xc3\xa9"}},  // characters, not bytes
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    CATDlgEditor* editor = new CATDlgEditor(m_pDialog, "field");
    editor->SetText(r.before);
    std::vector<std::string> changes;
    editor->SetInputCallback(&RecordInput, &changes);
    std::string error;
    EXPECT_TRUE(CATDialogDriver::TypeText(m_pDialog, "field", r.typed, &error)) << error;
    EXPECT_EQ(r.changes, changes);
    EXPECT_EQ(r.typed, editor->GetText().StdString());
    CATDialog::Destroy(editor);
  }
  // A callback that asks for the dialog's destruction sees it happen when the gesture ends.
  CATDlgDialog* dialog = new CATDlgDialog(nullptr, "Going");
  dialog->SetVisibility(CATDlgShow);
  CATDlgEditor* editor = new CATDlgEditor(dialog, "e");
  dialog->AddAnalyseNotificationCB(editor, editor->GetEditModifyNotification(),
                                   [dialog](CATCommand*, CATNotification*, CATCommandClientData) {
                                     dialog->RequestDelayedDestruction();
                                   });
  std::string error;
  EXPECT_TRUE(CATDialogDriver::TypeText(dialog, "e", "abc", &error));
  EXPECT_EQ(CATDialogDriver::FindDialog("Going"), nullptr);
  EXPECT_TRUE(CATDlgDialog::GetDialogs().size() == 1);  // only the fixture's dialog is left
}

TEST_F(DriverTest, GesturesOnWidgetsThatCannotTakeThemFailAndChangeNothing) {
  CATDlgEditor* readOnly = new CATDlgEditor(m_pDialog, "ro", CATDlgEdtReadOnly);
  readOnly->SetText("kept");
  CATDlgCombo* combo = new CATDlgCombo(m_pDialog, "combo", CATDlgCmbDropDown);
  combo->SetLine("A");  // a drop-down combo shows its first line
  combo->SetLine("B");
  combo->SetSensitivity(CATDlgDisable);
  CATDlgPushButton* hidden = new CATDlgPushButton(m_pDialog, "hidden");
  hidden->SetVisibility(CATDlgHide);
  // Callers hide by the host's number as well.
  CATDlgPushButton* hiddenByNumber = new CATDlgPushButton(m_pDialog, "hiddenByNumber");
  hiddenByNumber->SetVisibility(4);
  m_pDialog->SetButtonSensitivity(CATDlgDialog::Cancel, CATDlgDisable);
  struct Row {
    const char* name;
    std::function<bool(std::string*)> gesture;
    const char* error;
  };
  const Row rows[] = {
      {"read-only editor", [this](std::string* e) { return CATDialogDriver::TypeText(m_pDialog, "ro", "x", e); },
       "editor \"ro\" is read-only"},
      {"disabled combo", [this](std::string* e) { return CATDialogDriver::ChooseLine(m_pDialog, "combo", "B", e); },
       "combo box \"combo\" is disabled"},
      {"hidden button", [this](std::string* e) { return CATDialogDriver::Press(m_pDialog, "hidden", e); },
       "button \"hidden\" is not usable"},
      {"button hidden by number",
       [this](std::string* e) { return CATDialogDriver::Press(m_pDialog, "hiddenByNumber", e); },
       "button \"hiddenByNumber\" is not usable"},
      {"no Apply button",
       [this](std::string* e) { return CATDialogDriver::PressDialogButton(m_pDialog, CATDlgDialog::Apply, e); },
       "dialog \"TSTDialog\" has no Apply button"},
      {"insensitive Cancel button",
       [this](std::string* e) { return CATDialogDriver::PressDialogButton(m_pDialog, CATDlgDialog::Cancel, e); },
       "the Cancel button of dialog \"TSTDialog\" is insensitive"},
      {"no dialog", [](std::string* e) { return CATDialogDriver::Close(nullptr, e); }, "no dialog"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string error;
    EXPECT_FALSE(r.gesture(&error));
    EXPECT_EQ(r.error, error);
  }
  EXPECT_EQ("kept", readOnly->GetText().StdString());
  EXPECT_EQ(combo->GetSelect(), 0);
  EXPECT_EQ(m_pDialog->PressButton(CATDlgDialog::Cancel), 0);
  m_pDialog->SetButtonSensitivity(CATDlgDialog::Cancel, CATDlgEnable);
  EXPECT_EQ(m_pDialog->PressButton(CATDlgDialog::Cancel), 1);
}

TEST_F(DriverTest, BoxIdsAreTheTitleNumberElseTheName) {
  struct Row {
    const char* name;
    const char* title;
    const char* id;
  };
  for (const Row& r : {Row{"Error", "Error 1041", "1041"}, Row{"Ask", "Question", "Ask"},
                       Row{"Ask", "Step2", "Ask"}, Row{"", "1003", "1003"}, Row{"Error", "Error 10a", "Error"},
                       Row{"Error", "", "Error"}}) {
    SCOPED_TRACE(r.title);
    EXPECT_EQ(r.id, CATDialogDriver::BoxId(r.name, r.title).StdString());
  }
  // An answer for one id waits for that box; boxes of other ids take their default.
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerYes, "1041");
  CATDlgNotify* box = new CATDlgNotify(m_pDialog, "Error", CATDlgNfyYesNo);
  EXPECT_EQ(box->DisplayBlocked("first", "Error 1030"), CATDlgNfyAnswerNo);
  EXPECT_EQ(box->DisplayBlocked("second", "Error 1041"), CATDlgNfyAnswerYes);
  ASSERT_EQ(CATDialogDriver::GetUnexpectedBoxes().size(), 1u);
  EXPECT_EQ("1041", CATDialogDriver::GetUnexpectedBoxes()[0].expected.StdString());
  EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0);
}

// Verbs come from registrations: a library adds one, and without it the verb is unknown.
TEST_F(DriverTest, TheRunnerTakesRegisteredVerbsAndRestoresTheDriver) {
  std::vector<std::string> seen;
  CATDlgScriptRunner::RegisterVerb("tst-form", 2, 2,
                                   [&seen](CATDlgScriptRunner::Context& ioContext,
                                           const std::vector<CATUnicodeString>& iArgs, std::string*) {
                                     seen.push_back(iArgs[0].StdString() + "/" + iArgs[1].StdString());
                                     ioContext.Out() << "made\n";
                                     return true;
                                   });
  std::ostringstream transcript;
  EXPECT_EQ(CATDlgScriptRunner::Run("tst-form Class \"A form\"\nanswer 1 ok\n", ".", false, transcript), 0);
  EXPECT_EQ("> tst-form Class \"A form\"\nmade\n> answer 1 ok\n", transcript.str());
  EXPECT_EQ((std::vector<std::string>{"Class/A form"}), seen);
  EXPECT_EQ(CATDialogDriver::GetMode(), CATDialogDriver::Strict);  // as the fixture set it
  EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0);         // the script's answer is dropped

  CATDlgScriptRunner::UnregisterVerb("tst-form");
  std::ostringstream unknown;
  EXPECT_EQ(CATDlgScriptRunner::Run("tst-form Class Form\n", ".", false, unknown), 1);
  EXPECT_EQ("> tst-form Class Form\nline 1: unknown verb \"tst-form\"\n", unknown.str());
  EXPECT_FALSE(CATDlgScriptRunner::IsVerbRegistered("tst-form"));
}

// A notice (the add-in telling of what the user did) needs no scripted answer: it is printed and
// takes its default answer, and a strict script goes on; a box of the same id outside a notice
// still ends it.
TEST_F(DriverTest, ANoticeEndsNoStrictScript) {
  CATDlgScriptRunner::RegisterVerb("tst-box", 1, 1,
                                   [](CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArgs,
                                      std::string*) {
                                     std::optional<CATDialogDriver::NoticeScope> notice;
                                     if (iArgs[0] == "notice") notice.emplace();
                                     CATDlgNotify* box = new CATDlgNotify(nullptr, "", CATDlgNfyInformation);
                                     (void)box->DisplayBlocked("The load was cancelled.", "Information 1034");
                                     box->RequestDelayedDestruction();
                                     return true;
                                   });
  std::ostringstream transcript;
  EXPECT_EQ(CATDlgScriptRunner::Run("tst-box notice\ntst-box plain\n# not reached\n", ".", true, transcript), 1);
  EXPECT_EQ("> tst-box notice\n[Message box] Information 1034\nThe load was cancelled.\n[Answer] OK (default)\n"
            "> tst-box plain\n[Message box] Information 1034\nThe load was cancelled.\n[Answer] OK (default)\n"
            "line 2: unexpected message box \"1034\"\n",
            transcript.str());
  CATDlgScriptRunner::UnregisterVerb("tst-box");
  // Tests (strict mode) do not count it as unexpected either.
  CATDialogDriver::Reset();
  {
    CATDialogDriver::NoticeScope notice;
    CATDlgNotify* box = new CATDlgNotify(nullptr, "", CATDlgNfyInformation);
    (void)box->DisplayBlocked("The load was cancelled.", "Information 1034");
    box->RequestDelayedDestruction();
  }
  ASSERT_FALSE(CATDialogDriver::GetShownBoxes().empty());
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().back().notice);
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

// A failure reported otherwise than in a box (the add-in's information list) ends a strict
// script at the statement that reported it; without strict mode the script goes on.
TEST_F(DriverTest, AFailureReportEndsOnlyAStrictScript) {
  CATDlgScriptRunner::RegisterVerb("tst-fail", 0, 0,
                                   [](CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>&, std::string*) {
                                     CATDialogDriver::RecordFailureReport("information list");
                                     return true;
                                   });
  struct Row {
    bool strict;
    int result;
    const char* transcript;
  };
  const Row rows[] = {
      {true, 1, "> # a failure\n> tst-fail\nline 2: the statement ended in a failure shown in the information list\n"},
      {false, 0, "> # a failure\n> tst-fail\n> # goes on\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.strict ? "strict" : "lenient");
    std::ostringstream transcript;
    EXPECT_EQ(CATDlgScriptRunner::Run("# a failure\ntst-fail\n# goes on\n", ".", r.strict, transcript), r.result);
    EXPECT_EQ(r.transcript, transcript.str());
  }
  CATDlgScriptRunner::UnregisterVerb("tst-fail");
}

// Going on after failures (a session fed statement by statement): a statement that cannot be
// carried out skips the statements up to the next comment line, and the run goes on from there;
// that comment also drops the answers no box took, so none answers a box of a later group.
TEST_F(DriverTest, GoingOnAfterAFailureSkipsToTheNextCommentAndDropsTheGroupsAnswers) {
  std::istringstream in("answer Question yes\nin NoSuchDialog\nanswer Other no\n# next\nanswer Later ok\n# end\n");
  std::ostringstream transcript;
  EXPECT_EQ(CATDlgScriptRunner::RunStream(in, ".", false, transcript, nullptr, true), 1);
  EXPECT_EQ("> answer Question yes\n> in NoSuchDialog\nline 2: no dialog \"NoSuchDialog\"\n> answer Other no\nskipped\n"
            "> # next\n> answer Later ok\n> # end\n",
            transcript.str());
  // Without going on, the run ends at the failure.
  std::istringstream again("in NoSuchDialog\n# next\nanswer Later ok\n");
  std::ostringstream stopped;
  EXPECT_EQ(CATDlgScriptRunner::RunStream(again, ".", false, stopped, nullptr), 1);
  EXPECT_EQ("> in NoSuchDialog\nline 1: no dialog \"NoSuchDialog\"\n", stopped.str());
}
