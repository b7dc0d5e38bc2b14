// The widgets as plain objects: their state, when they notify, the password editor, titles.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgMultiList.h"
#include "CATDlgPushButton.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSelectorList.h"
#include "CATMsgCatalog.h"
#include "TSTDialogFixture.h"

namespace {

// Creates widgets under the fixture's dialog, changes them as a program would and as a user would,
// and compares their state, text and notification counts. Many tests walk a table and make a fresh
// widget for each row, destroyed before the next one, so that no row sees the state of another.
// Notifications are counted by callbacks that run during the change itself, so a count can be read
// right after it without ending an event. The two helpers at the top copy a combo's lines and a
// list's selected rows into vectors, so that one comparison covers the whole state.
std::vector<std::string> Lines(const CATDlgCombo& iCombo) {
  std::vector<std::string> lines;
  for (int i = 0; i < iCombo.GetLineCount(); ++i) {
    CATUnicodeString text;
    iCombo.GetLine(text, i);
    lines.push_back(text.StdString());
  }
  return lines;
}

std::vector<int> Selection(const CATDlgSelectorList& iList) {
  // The vector is sized from the selection count first, so GetSelect has room for exactly the
  // selected rows; with nothing selected the result is an empty vector.
  std::vector<int> rows(static_cast<size_t>(iList.GetSelectCount()));
  iList.GetSelect(rows.data(), static_cast<int>(rows.size()));
  return rows;
}

}  // namespace

using WidgetTest = TSTDialogTest;

// Program changes notify only with argument 1; the user's gestures always notify.
TEST_F(WidgetTest, ProgramChangesNotifyOnlyWhenAskedAndGesturesAlways) {
  struct Row {
    const char* name;
    // The functions take and return the base class so that widgets of different classes fit one
    // table. The static casts hold only while a row pairs a maker, a notification and a change of
    // the same widget class.
    std::function<CATDialog*(CATDialog*)> make;
    std::function<CATNotification*(CATDialog*)> notification;
    std::function<void(CATDialog*)> change;
    int expected;
  };
  auto editor = [](CATDialog* p) { return new CATDlgEditor(p, "e", CATDlgEdtMultiline); };
  auto editNotif = [](CATDialog* w) { return static_cast<CATDlgEditor*>(w)->GetEditModifyNotification(); };
  auto combo = [](CATDialog* p) {
    CATDlgCombo* c = new CATDlgCombo(p, "c", CATDlgCmbDropDown);
    c->SetLine("A");
    // Two lines make index 1 a valid choice and index 2 the first one past the end, which the rows
    // below rely on.
    c->SetLine("B");
    return c;
  };
  auto comboNotif = [](CATDialog* w) { return static_cast<CATDlgCombo*>(w)->GetComboSelectNotification(); };
  auto check = [](CATDialog* p) { return new CATDlgCheckButton(p, "k"); };
  auto checkNotif = [](CATDialog* w) { return static_cast<CATDlgCheckButton*>(w)->GetChkBModifyNotification(); };
  auto radio = [](CATDialog* p) { return new CATDlgRadioButton(p, "r"); };
  auto radioNotif = [](CATDialog* w) { return static_cast<CATDlgRadioButton*>(w)->GetRadBModifyNotification(); };
  auto list = [](CATDialog* p) {
    CATDlgSelectorList* l = new CATDlgSelectorList(p, "l", CATDlgLstMultisel);
    l->SetLine("A");
    l->SetLine("B");
    return l;
  };
  auto listNotif = [](CATDialog* w) { return static_cast<CATDlgSelectorList*>(w)->GetListSelectNotification(); };
  auto multi = [](CATDialog* p) {
    CATDlgMultiList* m = new CATDlgMultiList(p, "m");
    m->SetColumnItem(0, "A");
    // Both calls fill the same row: "A" is its cell in column 0 and "a" its cell in column 1, so
    // row 0 is the only one that can be selected.
    m->SetColumnItem(1, "a");
    return m;
  };
  auto multiNotif = [](CATDialog* w) { return static_cast<CATDlgMultiList*>(w)->GetListSelectNotification(); };
  // The lambdas below capture this array by reference, so it has to live as long as the table that
  // holds them.
  const int rows01[] = {0, 1};
  const Row rows[] = {
      {"editor SetText 0", editor, editNotif, [](CATDialog* w) { static_cast<CATDlgEditor*>(w)->SetText("x", 0); }, 0},
      {"editor SetText 1", editor, editNotif, [](CATDialog* w) { static_cast<CATDlgEditor*>(w)->SetText("x", 1); }, 1},
      {"editor SetLine", editor, editNotif, [](CATDialog* w) { static_cast<CATDlgEditor*>(w)->SetLine("x"); }, 0},
      {"editor ClearLine 1", editor, editNotif, [](CATDialog* w) {
         // SetLine is silent, as the row before shows, so the one notification counted comes from
         // ClearLine with argument 1.
         static_cast<CATDlgEditor*>(w)->SetLine("x");
         static_cast<CATDlgEditor*>(w)->ClearLine(-1, 1);
       }, 1},
      {"editor typed", editor, editNotif, [](CATDialog* w) { static_cast<CATDlgEditor*>(w)->Edit(0, 0, "x"); }, 1},
      {"combo SetSelect 0", combo, comboNotif, [](CATDialog* w) { static_cast<CATDlgCombo*>(w)->SetSelect(1, 0); }, 0},
      {"combo SetSelect 1", combo, comboNotif, [](CATDialog* w) { static_cast<CATDlgCombo*>(w)->SetSelect(1, 1); }, 1},
      {"combo chosen", combo, comboNotif, [](CATDialog* w) { static_cast<CATDlgCombo*>(w)->Choose(1); }, 1},
      {"combo chosen past the end", combo, comboNotif, [](CATDialog* w) { static_cast<CATDlgCombo*>(w)->Choose(2); },
       0},
      {"check SetState 0", check, checkNotif,
       [](CATDialog* w) { static_cast<CATDlgCheckButton*>(w)->SetState(CATDlgCheck, 0); }, 0},
      {"check SetState 1", check, checkNotif,
       [](CATDialog* w) { static_cast<CATDlgCheckButton*>(w)->SetState(CATDlgCheck, 1); }, 1},
      {"check clicked", check, checkNotif, [](CATDialog* w) { static_cast<CATDlgCheckButton*>(w)->Activate(); }, 1},
      {"radio SetState 1", radio, radioNotif,
       [](CATDialog* w) { static_cast<CATDlgRadioButton*>(w)->SetState(CATDlgCheck, 1); }, 1},
      {"radio clicked twice", radio, radioNotif, [](CATDialog* w) {
         static_cast<CATDlgRadioButton*>(w)->Activate();
         static_cast<CATDlgRadioButton*>(w)->Activate();  // already on: no change, no notification
       }, 1},
      {"list SetSelect 0", list, listNotif,
       [&rows01](CATDialog* w) { static_cast<CATDlgSelectorList*>(w)->SetSelect(rows01, 2, 0); }, 0},
      {"list SetSelect 1", list, listNotif,
       [&rows01](CATDialog* w) { static_cast<CATDlgSelectorList*>(w)->SetSelect(rows01, 2, 1); }, 1},
      {"list ClearSelect 0", list, listNotif, [](CATDialog* w) { static_cast<CATDlgSelectorList*>(w)->ClearSelect(); },
       0},
      {"list selected", list, listNotif,
       [](CATDialog* w) { static_cast<CATDlgSelectorList*>(w)->SelectRows({0, 1}); }, 1},
      {"list selected a missing row", list, listNotif,
       [](CATDialog* w) { static_cast<CATDlgSelectorList*>(w)->SelectRows({2}); }, 0},
      {"multi-list selected", multi, multiNotif,
       [](CATDialog* w) { static_cast<CATDlgMultiList*>(w)->SelectRows({0}); }, 1},
      {"multi-list: a row named three times is one row", multi, multiNotif,
       [](CATDialog* w) { static_cast<CATDlgMultiList*>(w)->SelectRows({0, 0, 0}); }, 1},
      {"single selection list given two rows", [](CATDialog* p) {
         // Without the multiple selection style, a gesture naming two rows sends nothing.
         // SetSelect differs: given two rows on such a list it keeps one, as
         // ListLinesKeepTheSelectionOnItsLine checks.
         CATDlgSelectorList* l = new CATDlgSelectorList(p, "l");
         l->SetLine("A");
         l->SetLine("B");
         return l;
       }, listNotif, [](CATDialog* w) { static_cast<CATDlgSelectorList*>(w)->SelectRows({0, 1}); }, 0},
      {"push button pressed", [](CATDialog* p) { return new CATDlgPushButton(p, "p"); },
       [](CATDialog* w) { return static_cast<CATDlgPushButton*>(w)->GetPushBActivateNotification(); },
       [](CATDialog* w) { static_cast<CATDlgPushButton*>(w)->Press(); }, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A frame of its own keeps each row's widget apart from the others, and destroying the frame
    // takes the widget with it.
    CATDlgFrame* frame = new CATDlgFrame(m_pDialog, "frame");
    CATDialog* widget = r.make(frame);
    int count = 0;
    // Counting starts after the widget is made, so the lines added while making it cannot add to
    // the count.
    Count(widget, r.notification(widget), &count);
    r.change(widget);
    EXPECT_EQ(count, r.expected);
    // The callback holds the address of the local count, so the widget is destroyed while that
    // variable still exists.
    CATDialog::Destroy(frame);
  }
}

TEST_F(WidgetTest, DialogButtonsFollowTheStyleAndSendTheirOwnNotifications) {
  struct Row {
    CATDlgStyle style;
    const char* buttons;
  };
  for (const Row& r : {Row{CATDlgWndBtnOKCancel, "OK,Cancel,"}, Row{CATDlgWndBtnOKApplyClose, "OK,Apply,Close,"},
                       Row{CATDlgWndBtnClose, "Close,"}, Row{0, ""}}) {
    SCOPED_TRACE(r.buttons);
    CATDlgDialog* dialog = new CATDlgDialog(nullptr, "D", r.style | CATDlgGridLayout);
    std::string pressed;
    // The loops below cast an index of this array to CATDlgDialog::Button, so the names and the
    // notifications must both stand in the order of that enumeration: 0 is OK, 1 Apply, 2 Cancel,
    // 3 Close.
    const char* const names[] = {"OK", "Apply", "Cancel", "Close"};
    CATNotification* notifications[] = {dialog->GetDiaOKNotification(), dialog->GetDiaAPPLYNotification(),
                                        dialog->GetDiaCANCELNotification(), dialog->GetDiaCLOSENotification()};
    for (int b = 0; b < 4; ++b)
      dialog->AddAnalyseNotificationCB(dialog, notifications[b],
                                       [&pressed, b, &names](CATCommand*, CATNotification*, CATCommandClientData) {
                                         // The index is captured by value because it changes with
                                         // the loop, while the names and the string are captured
                                         // by reference and outlive the dialog.
                                         pressed += std::string(names[b]) + ",";
                                       });
    int windowClosed = 0;
    dialog->AddAnalyseNotificationCB(dialog, dialog->GetWindCloseNotification(),
                                     [&windowClosed](CATCommand*, CATNotification*, CATCommandClientData) {
                                       ++windowClosed;
                                     });
    for (int b = 0; b < 4; ++b) {
      // A button that the style does not give must refuse the press with 0 and send nothing, so
      // all four are tried on every dialog.
      const int had = dialog->HasButton(static_cast<CATDlgDialog::Button>(b));
      EXPECT_EQ(dialog->PressButton(static_cast<CATDlgDialog::Button>(b)), had);
    }
    // The presses run in index order. With CATDlgWndBtnOKApplyClose, indexes 0, 1 and 3 add
    // "OK,Apply,Close," and index 2 adds nothing.
    EXPECT_EQ(r.buttons, pressed);
    dialog->CloseWindow();
    // Closing the window has its own notification, sent once whatever buttons there are, even with
    // none.
    EXPECT_EQ(windowClosed, 1);
    CATDialog::Destroy(dialog);
  }
}

namespace {

// What the input callback of a password editor saw; optionally it writes back the asterisks
// that the editor shows, as a masking callback of old did.
struct PasswordProbe {
  CATDlgEditor* editor = nullptr;
  // The text last handed to the callback. It is the one place where the test sees the real text,
  // since GetText gives asterisks.
  CATUnicodeString held;
  int calls = 0;
  bool writeBackMask = false;
};

int PasswordInput(const CATUnicodeString& iNewText, void* iData) {
  PasswordProbe* probe = static_cast<PasswordProbe*>(iData);
  probe->held = iNewText;
  ++probe->calls;
  // GetText returns asterisks, so this sets the mask as the editor's text. The editor must not
  // take it for a new password, or the next edit would work on asterisks instead of the typed
  // characters. Argument 0 keeps the change silent.
  if (probe->writeBackMask) probe->editor->SetText(probe->editor->GetText(), 0);
  return 0;
}

}  // namespace

// The password editor keeps the exact text typed under every kind of edit; it shows, gives
// and prints only asterisks.
TEST_F(WidgetTest, PasswordEditorKeepsTheTypedTextAndShowsOnlyAsterisks) {
  struct Edit {
    // An edit replaces length characters from start with text: length 0 inserts, and an empty text
    // deletes.
    int start, length;
    const char* text;
  };
  struct Row {
    const char* name;
    std::vector<Edit> edits;
    const char* held;
    bool writeBackMask;
  };
  // For the replaced selection, {1, 3, "XY"} takes "ecr" out of "secret" and leaves "sXYet". In
  // the write-back row, "ab" becomes "axb" and then "axby", so positions keep counting in the real
  // text. In the last row the text has two characters: start 3 lies beyond it, and {1, 2} would
  // end at 3, so both edits are dropped whole instead of being cut to fit.
  const Row rows[] = {
      {"typed one by one", {{0, 0, "s"}, {1, 0, "e"}, {2, 0, "c"}}, "sec", false},
      {"backspace", {{0, 0, "secr"}, {3, 1, ""}}, "sec", false},
      {"inserted in the middle", {{0, 0, "scret"}, {1, 0, "e"}}, "secret", false},
      {"replaced selection", {{0, 0, "secret"}, {1, 3, "XY"}}, "sXYet", false},
      {"deleted range", {{0, 0, "secret"}, {1, 3, ""}}, "set", false},
      {"paste with an asterisk", {{0, 0, "ab"}, {2, 0, "c*d"}}, "abc*d", false},
      {"paste over everything", {{0, 0, "old"}, {0, 3, "new"}}, "new", false},
      {"the callback writes the asterisks back", {{0, 0, "ab"}, {1, 0, "x"}, {3, 0, "y"}}, "axby", true},
      {"an edit outside the text does nothing", {{0, 0, "ab"}, {3, 0, "x"}, {1, 2, ""}}, "ab", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CATDlgEditor* editor = new CATDlgEditor(m_pDialog, "QKTLoginPassword", CATDlgEdtPassword);
    PasswordProbe probe;
    probe.editor = editor;
    probe.writeBackMask = r.writeBackMask;
    editor->SetInputCallback(&PasswordInput, &probe);
    for (const Edit& e : r.edits) editor->Edit(e.start, e.length, e.text);
    EXPECT_EQ(r.held, probe.held.StdString());
    // One asterisk is shown for each character held, including an asterisk that was itself typed:
    // "abc*d" shows five.
    const int length = CATUnicodeString(r.held).GetLengthInChar();
    EXPECT_EQ(std::string(static_cast<size_t>(length), '*'), editor->GetText().StdString());
    CATUnicodeString line;
    // Index -1 asks for the whole text. It is a second way to read the editor, so it has to give
    // the mask too.
    editor->GetLine(line, -1);
    EXPECT_EQ(editor->GetText(), line);
    EXPECT_EQ(editor->GetTextLength(), length);
    const std::string printed = Printed(editor);
    // The printout shows four asterisks whatever the length, which runs from 2 to 6 in these rows,
    // so it does not give the length away.
    EXPECT_NE(printed.find("\"****\""), std::string::npos) << printed;
    // The leading quote ties the search to the start of a printed string, so a chance match inside
    // another word does not count.
    EXPECT_EQ(printed.find(std::string("\"") + r.held), std::string::npos) << printed;
    CATDialog::Destroy(editor);
  }
}

// A text set inside the editor's input callback does not call it again; the user's edit and
// the set text each send the modify notification once.
TEST_F(WidgetTest, TextSetInsideTheInputCallbackDoesNotCallItAgain) {
  struct Probe {
    CATDlgEditor* editor;
    int calls;
  };
  CATDlgEditor* editor = new CATDlgEditor(m_pDialog, "e");
  // The callback captures nothing and gets its state through this pointer, so the probe must stay
  // alive as long as the editor may call back.
  Probe probe{editor, 0};
  editor->SetInputCallback(
      [](const CATUnicodeString& iText, void* iData) {
        Probe* p = static_cast<Probe*>(iData);
        ++p->calls;
        // This set asks for a notification, which would normally call the callback too. Without
        // the guard inside the editor the call would repeat without end, adding a "!" each time.
        p->editor->SetText(iText + "!", 1);
        return 0;
      },
      &probe);
  int notified = 0;
  Count(editor, editor->GetEditModifyNotification(), &notified);
  editor->Edit(0, 0, "a");
  EXPECT_EQ(probe.calls, 1);
  // Typing "a" calls the callback once. The text "a!" set in there sends one notification and the
  // edit itself sends the other.
  EXPECT_EQ(notified, 2);
  EXPECT_EQ("a!", editor->GetText().StdString());
  // A program change with argument 1 is a change the callback hears of; one without is not.
  editor->SetText("b", 1);
  editor->SetText("c", 0);
  // Two calls in all: one for the typed "a" and one for "b", while "c" was set with 0.
  EXPECT_EQ(probe.calls, 2);
  // A read-only editor takes no typing.
  CATDlgEditor* readOnly = new CATDlgEditor(m_pDialog, "r", CATDlgEdtReadOnly);
  // The return value tells whether the edit was taken; 0 means refused, and the text stays empty.
  EXPECT_EQ(readOnly->Edit(0, 0, "x"), 0);
  EXPECT_EQ("", readOnly->GetText().StdString());
}

TEST_F(WidgetTest, EditorTextIsHeldAsLines) {
  CATDlgEditor* editor = new CATDlgEditor(m_pDialog, "e", CATDlgEdtMultiline);
  // A new editor has no lines at all, not one empty line. Setting an empty text at the end of the
  // test leads back to the same state.
  EXPECT_EQ(editor->GetLineCount(), 0);
  editor->SetLine("one");
  editor->SetLine("two");
  editor->SetLine("three");
  editor->SetLine("TWO", 1);   // replaces
  editor->SetLine("four", 9);  // past the end: appended
  EXPECT_EQ("one\nTWO\nthree\nfour", editor->GetText().StdString());
  editor->ClearLine(0);  // later lines move up
  CATUnicodeString line;
  editor->GetLine(line, 0);
  EXPECT_EQ("TWO", line.StdString());
  // Reading past the end empties the output string, which still held "TWO" from the read before.
  editor->GetLine(line, 7);
  EXPECT_EQ("", line.StdString());
  EXPECT_EQ(editor->GetLineCount(), 3);
  editor->SetText("a\n\nb");
  EXPECT_EQ(editor->GetLineCount(), 3);  // the empty line counts
  editor->SetText("");
  EXPECT_EQ(editor->GetLineCount(), 0);
}

// An output editor holds thousands of lines: appended, replaced and removed alike on both sides
// of the blocks they are kept in, and the text given back when it is moved in is the same.
TEST_F(WidgetTest, ManyEditorLinesKeepTheirOrder) {
  CATDlgEditor* editor = new CATDlgEditor(m_pDialog, "e", CATDlgEdtMultiline);
  const int count = 3000;
  for (int i = 0; i < count; ++i) {
    CATUnicodeString text(("line " + std::to_string(i)).c_str());
    // Odd lines go in by copy and even ones by move, so both ways of adding are mixed and must
    // still keep a single order.
    if (i % 2)
      editor->SetLine(text);
    else
      editor->SetLine(std::move(text));
  }
  ASSERT_EQ(editor->GetLineCount(), count);
  // The replacement comes before the removal, so it is made at 2047 but found at 2046 afterwards,
  // when the later lines have moved up by one.
  editor->SetLine("replaced", 2047);
  editor->ClearLine(1023);  // the later lines move up across the blocks
  struct Row {
    int line;
    const char* text;
  } rows[] = {{0, "line 0"}, {1022, "line 1022"}, {1023, "line 1024"}, {2046, "replaced"},
              {2047, "line 2048"}, {count - 2, "line 2999"}, {count - 1, ""}};
  EXPECT_EQ(editor->GetLineCount(), count - 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    CATUnicodeString line;
    editor->GetLine(line, row.line);
    EXPECT_EQ(line.StdString(), row.text);
  }
  editor->SetLine("appended");
  CATUnicodeString last;
  // After the removal 2999 lines were left, so the new one lands at index 2999, which is count -
  // 1.
  editor->GetLine(last, count - 1);
  EXPECT_EQ(last.StdString(), "appended");
  // Without an index all lines are removed.
  editor->ClearLine();
  EXPECT_EQ(editor->GetLineCount(), 0);
}

// Lines are added, inserted, replaced and removed; the selection stays on its line.
TEST_F(WidgetTest, ListLinesKeepTheSelectionOnItsLine) {
  CATDlgCombo* combo = new CATDlgCombo(m_pDialog, "c", CATDlgCmbDropDown);
  combo->SetLine("A", 0, CATDlgDataAdd);
  // Index -1 adds at the end, so the combo holds "A", "C" and the selection below falls on "C".
  combo->SetLine("C", -1, CATDlgDataAdd);
  combo->SetSelect(1, 0);
  combo->SetLine("B", 1, CATDlgDataAdd);  // inserted before the selected line
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), Lines(*combo));
  // The selection follows its line and not its index: inserting "B" at 1 pushes "C", and the
  // selection with it, from 1 to 2.
  EXPECT_EQ(combo->GetSelect(), 2);
  EXPECT_EQ("C", combo->GetField().StdString());
  combo->SetLine("c", 2, CATDlgDataModify);  // the selected line replaced: the field follows
  EXPECT_EQ("c", combo->GetField().StdString());
  combo->SetLine("D", 7, CATDlgDataModify);  // past the end: appended
  // The lines were "A", "B", "c", "D" with "c" selected at 2. Removing "A" moves "c" to 1, so the
  // selection becomes 1.
  combo->ClearLine(0);
  EXPECT_EQ(combo->GetSelect(), 1);
  combo->ClearLine(1);  // the selected line goes: nothing selected, empty field
  EXPECT_EQ(combo->GetSelect(), -1);
  EXPECT_EQ("", combo->GetField().StdString());
  combo->SetSelect("D", 0);
  // "B" and "D" are left, so selecting by text finds "D" at 1.
  EXPECT_EQ(combo->GetSelect(), 1);
  combo->SetSelect("missing", 0);  // no such line: nothing changes
  EXPECT_EQ(combo->GetSelect(), 1);
  // A field text equal to a line selects that line; the entry combo below shows that a text
  // matching none leaves nothing selected.
  combo->SetField("B");
  EXPECT_EQ(combo->GetSelect(), 0);
  combo->ClearLine();
  EXPECT_EQ(combo->GetLineCount(), 0);
  EXPECT_EQ(combo->GetSelect(), -1);

  // A combo with entry keeps a typed field text; a drop-down one takes no typing.
  CATDlgCombo* entry = new CATDlgCombo(m_pDialog, "entry", CATDlgCmbEntry | CATDlgCmbDropDown);
  entry->SetLine("A");
  EXPECT_EQ(entry->TypeField("free"), 1);
  EXPECT_EQ("free", entry->GetField().StdString());
  EXPECT_EQ(entry->GetSelect(), -1);
  EXPECT_EQ(combo->TypeField("free"), 0);

  // Selector lists: one row at most without multiple selection, rows in order with it.
  struct Row {
    CATDlgStyle style;
    std::vector<int> set;
    std::vector<int> expected;
  };
  // Without multiple selection, rows 2 and 0 leave just row 0 selected. With it, {2, 0, 2, 9}
  // comes back as {0, 2}: the repeated row counts once, the missing row 9 is ignored and the order
  // is ascending. Row -1 selects nothing.
  for (const Row& r : {Row{0, {2, 0}, {0}}, Row{CATDlgLstMultisel, {2, 0, 2, 9}, {0, 2}}, Row{0, {-1}, {}}}) {
    SCOPED_TRACE(r.style);
    CATDlgSelectorList* list = new CATDlgSelectorList(m_pDialog, "l", r.style);
    for (const char* line : {"x", "y", "z"}) list->SetLine(line);
    list->SetSelect(r.set.data(), static_cast<int>(r.set.size()));
    EXPECT_EQ(r.expected, Selection(*list));
    CATDialog::Destroy(list);
  }
  CATDlgSelectorList* list = new CATDlgSelectorList(m_pDialog, "l", CATDlgLstMultisel);
  for (const char* line : {"x", "y", "z"}) list->SetLine(line);
  const int both[] = {0, 2};
  list->SetSelect(both, 2);
  // Row 0 was selected and goes together with its selection, while the other selected row, "z",
  // moves from 2 to 1. Inserting "w" at the top then moves it back to 2.
  list->ClearLine(0);
  EXPECT_EQ((std::vector<int>{1}), Selection(*list));
  list->SetLine("w", 0, CATDlgDataAdd);
  EXPECT_EQ((std::vector<int>{2}), Selection(*list));
  // With room for no rows GetSelect must write nothing; the -7 would show if it did.
  int fewer[1] = {-7};
  EXPECT_EQ(list->GetSelect(fewer, 0), 0);
  EXPECT_EQ(fewer[0], -7);
}

TEST_F(WidgetTest, MultiListRowsAreBuiltColumnByColumn) {
  CATDlgMultiList* list = new CATDlgMultiList(m_pDialog, "nv", CATDlgLstTitle);
  const CATUnicodeString titles[] = {"Name", "Value"};
  list->SetColumnTitles(2, titles);
  // Each column grows on its own, and -1 appends to the column named. A row is made of the cells
  // that share an index, so the names and values pair up by the order in which they were added.
  list->SetColumnItem(0, "a", -1, CATDlgDataAdd);
  list->SetColumnItem(1, "1", -1, CATDlgDataAdd);
  list->SetColumnItem(0, "b", -1, CATDlgDataAdd);
  list->SetColumnItem(1, "2", -1, CATDlgDataAdd);
  list->SetColumnItem(0, "c");  // a third name without value yet
  // The longest column sets the line count: three names and two values make three rows.
  EXPECT_EQ(list->GetLineCount(), 3);
  EXPECT_EQ("b | 2", list->GetRowText(1).StdString());
  CATUnicodeString item("unchanged");
  // A missing cell returns 0 and leaves the output string as it was, unlike the editor's GetLine,
  // which empties it.
  EXPECT_EQ(list->GetColumnItem(1, item, 2), 0);
  EXPECT_EQ("unchanged", item.StdString());
  list->SetColumnItem(1, "3", 2, CATDlgDataModify);  // past the column's end: appended
  EXPECT_EQ("c | 3", list->GetRowText(2).StdString());
  // Row 2 is selected and row 0 removed, so "c | 3" and its selection move to row 1. The removal
  // takes the cell out of both columns, which keeps names and values paired.
  list->SelectRows({2});
  list->ClearLine(0);
  EXPECT_EQ("b | 2", list->GetRowText(0).StdString());
  int row = -1;
  // The return value is the number of rows written into the array, here 1.
  EXPECT_EQ(list->GetSelect(&row, 1), 1);
  EXPECT_EQ(row, 1);
  list->SetColumnTextWidth(1, 10);
  list->SetColumnVisibility(0, CATDlgShow);
  list->SetColumnEditable(1, 1);
  EXPECT_EQ(list->GetColumnTextWidth(1), 10);
  EXPECT_EQ(list->GetColumnEditable(1), 1);
  // Columns are not editable until told so, and setting column 1 leaves column 0 alone.
  EXPECT_EQ(list->GetColumnEditable(0), 0);
  EXPECT_EQ("Value", list->GetColumnTitle(1).StdString());
  EXPECT_EQ(list->GetColumnCount(), 2);
}

TEST_F(WidgetTest, RadioButtonsOfOneFrameAreExclusiveAndCheckButtonsToggle) {
  CATDlgFrame* group = new CATDlgFrame(m_pDialog, "group", 0x40001);
  CATDlgRadioButton* first = new CATDlgRadioButton(group, "V1");
  CATDlgRadioButton* second = new CATDlgRadioButton(group, "V2");
  CATDlgCheckButton* check = new CATDlgCheckButton(group, "C");
  check->SetState(CATDlgCheck);
  // The first button is turned on beforehand, so that finding it off later proves that activating
  // the second one cleared it.
  first->SetState(CATDlgCheck, 1);
  second->Activate();
  EXPECT_EQ(first->GetState(), CATDlgUncheck);
  EXPECT_EQ(second->GetState(), CATDlgCheck);
  EXPECT_EQ(check->GetState(), CATDlgCheck);  // not a radio button: untouched
  check->Activate();
  EXPECT_EQ(check->GetState(), CATDlgUncheck);
  // Children are numbered from 0 in the order they were created, so number 1 is the second radio
  // button.
  EXPECT_EQ(group->GetChildFromChildNumber(1), second);
}

namespace {

// A dialog with two resource files of its own in front of those of its base class. Level 0 is the
// nearest, and a lookup moves on to the next level when a key is not found.
class ResourceDialog : public CATDlgDialog {
 public:
  ResourceDialog() : CATDlgDialog(nullptr, "ResDialog") {}
  CATString GetResourceFilename(int iLevel) const override {
    if (iLevel <= 0) return "TSTResOwn";
    if (iLevel == 1) return "TSTResShared";
    // The two levels added here push the base class's levels up by two, so level 2 asks the base
    // for its level 0. Adding another file here means changing this offset as well.
    return CATDlgDialog::GetResourceFilename(iLevel - 2);
  }
};

}  // namespace

// A title set wins; else the resource files of the dialog's chain, nearest level first; else
// a label or button shows its identifier.
TEST_F(WidgetTest, TitlesComeFromTheResourceChainElseTheIdentifier) {
  TempFolder resources;
  std::filesystem::create_directories(resources.File("msgcatalog"));
  // Keys are paths of identifiers below the dialog: "Title" belongs to the dialog itself and
  // "Frame.Both.Title" to the label "Both" in the frame "Frame". Renaming the frame made below
  // would break the lookup.
  ASSERT_TRUE(WriteTextFile(resources.File("msgcatalog/TSTResOwn.CATNls"),
                            "Title = \"Own dialog\";\nFrame.Both.Title = \"own text\";\n"));
  ASSERT_TRUE(WriteTextFile(resources.File("msgcatalog/TSTResShared.CATNls"),
                            "Frame.Both.Title = \"shared text\";\nFrame.Shared.Title = \"shared only\";\n"));
  SetEnv("CAT_RESOURCES_PATH", resources.Path());
  // The catalogs are reset once the files and the path are in place, and before the dialog asks
  // for its first title.
  CATMsgCatalog::Reset();
  ResourceDialog* dialog = new ResourceDialog();
  CATDlgFrame* frame = new CATDlgFrame(dialog, "Frame");
  struct Row {
    const char* name;
    const char* set;
    const char* title;
    const char* displayed;
  };
  // "Both" stands in the two files and the nearer one wins. "Shared" is found at level 1 only.
  // "None" is in neither, so its title is empty and only the displayed title falls back to the
  // identifier. In the last row a title set by the program beats the resource.
  for (const Row& r : {Row{"Both", nullptr, "own text", "own text"}, Row{"Shared", nullptr, "shared only", "shared only"},
                       Row{"None", nullptr, "", "None"}, Row{"Shared", "set", "set", "set"}}) {
    SCOPED_TRACE(std::string(r.name) + (r.set ? " with a title" : ""));
    CATDlgLabel* label = new CATDlgLabel(frame, r.name);
    if (r.set) label->SetTitle(r.set);
    EXPECT_EQ(r.title, label->GetTitle().StdString());
    EXPECT_EQ(r.displayed, label->GetDisplayedTitle().StdString());
    // Two rows use the name "Shared", so each label goes before the next one is made.
    CATDialog::Destroy(label);
  }
  EXPECT_EQ("Own dialog", dialog->GetTitle().StdString());
  // A widget outside any dialog with resource files shows its identifier.
  EXPECT_EQ(" * ", (new CATDlgLabel(m_pDialog, " * "))->GetDisplayedTitle().StdString());
  CATDialog::Destroy(dialog);
}

TEST_F(WidgetTest, CellSensitivityVisibilityAndRectangleAreKeptAndInherited) {
  CATDlgFrame* frame = new CATDlgFrame(m_pDialog, "frame");
  CATDlgEditor* editor = new CATDlgEditor(frame, "e");
  EXPECT_EQ(editor->HasGridConstraints(), 0);
  editor->SetGridConstraints(3, 1, 1, 1, CATDlgLeft);
  EXPECT_EQ(editor->GetGridConstraints().row, 3);
  EXPECT_EQ(editor->GetGridConstraints().justification, CATDlgLeft);
  EXPECT_EQ(editor->IsUsable(), 1);
  frame->SetSensitivity(CATDlgDisable);
  // The frame's state is not written into its children: the editor still reports itself enabled,
  // and IsUsable takes the parent into account when asked.
  EXPECT_EQ(editor->GetSensitivity(), CATDlgEnable);
  EXPECT_EQ(editor->IsUsable(), 0);  // a disabled frame disables what it holds
  // The frame is enabled again so that the next check can fail for one reason alone, the editor
  // being hidden.
  frame->SetSensitivity(CATDlgEnable);
  editor->SetVisibility(CATDlgHide);
  EXPECT_EQ(editor->IsUsable(), 0);
  m_pDialog->SetRectDimensions(1, 1, -1, -1);
  CATDlgRect rect;
  m_pDialog->GetRectDimensions(&rect);
  // A size of -1 is kept as given and not replaced by a computed one.
  EXPECT_EQ(rect.dx, -1);
  EXPECT_EQ(rect.y, 1);
  // Dialog windows start hidden.
  CATDlgDialog* hidden = new CATDlgDialog(nullptr, "later");
  EXPECT_EQ(hidden->GetVisibility(), CATDlgHide);
  CATDialog::Destroy(hidden);
}

TEST_F(WidgetTest, ALabelKeepsItsNormalIconUntilTheNextOne) {
  CATDlgLabel* label = new CATDlgLabel(m_pDialog, "Picture");
  EXPECT_TRUE(label->GetIconName().IsNull());
  // The label takes four icons, but GetIconName reports the first, the one for its normal state.
  label->SetIconName("First", "Selected", "Focused", "Disabled");
  EXPECT_EQ(label->GetIconName().StdString(), "First");
  // Giving one name is enough to replace the normal icon.
  label->SetIconName("Second");
  EXPECT_EQ(label->GetIconName().StdString(), "Second");
}
