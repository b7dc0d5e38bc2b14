// Multi-list columns, the editor's scrolling, drop-down combos that show a line, and the names
// and propagation of the notifications that dialogs analyse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgMultiList.h"
#include "CATDlgPushButton.h"
#include "CATDlgSelectorList.h"
#include "CATNotification.h"
#include "TSTDialogFixture.h"

using ListColumnTest = TSTDialogTest;

// Widths, hiding by width 0 or less and by visibility; hidden columns keep their cells.
TEST_F(ListColumnTest, ColumnWidthsHideAtZeroAndCellsStayReadable) {
  struct Row {
    const char* name;
    int width;                // -100: no width set
    CATULong visibility;      // 0: not set
    int expectedWidth;
    int expectedShown;
    const char* printedTitle;
  };
  const Row rows[] = {
      {"default", -100, 0, 0, 1, "\"T\""},
      {"width 12", 12, 0, 12, 1, "\"T\" width 12"},
      {"width 0 hides", 0, 0, 0, 0, "\"T\" hidden"},
      {"negative width hides", -4, 0, 0, 0, "\"T\" hidden"},
      {"hidden by visibility", 30, CATDlgHide, 30, 0, "\"T\" hidden"},
      {"shown again", 0, CATDlgShow, 0, 1, "\"T\""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CATDlgMultiList* list = new CATDlgMultiList(m_pDialog, "jobs", CATDlgLstTitle);
    const CATUnicodeString titles[] = {"T"};
    list->SetColumnTitles(1, titles);
    if (r.width != -100) list->SetColumnTextWidth(0, r.width);
    if (r.visibility) list->SetColumnVisibility(0, r.visibility);
    list->SetColumnItem(0, "cell", -1, CATDlgDataAdd);
    EXPECT_EQ(list->GetColumnTextWidth(0), r.expectedWidth);
    EXPECT_EQ(list->IsColumnShown(0), r.expectedShown);
    CATUnicodeString cell;
    EXPECT_EQ(list->GetColumnItem(0, cell, 0), 1);
    EXPECT_EQ(cell.StdString(), "cell");
    EXPECT_NE(Printed(list).find(std::string("columns [") + r.printedTitle + "] rows [\"cell\"]"), std::string::npos)
        << Printed(list);
    CATDialog::Destroy(list);
  }
}

// A job list as the update dialog builds it: nine columns, two hidden ones carrying numbers,
// rows added and their cells rewritten; the printout shows all of it.
TEST_F(ListColumnTest, CellsAreAddedModifiedAndReadBackInThePrintout) {
  CATDlgMultiList* list = new CATDlgMultiList(m_pDialog, "JobMultiList", 0x80001);
  const CATUnicodeString titles[] = {"File", "Result", "", ""};
  list->SetColumnTitles(4, titles);
  list->SetVisibleColumnCount(2);
  list->SetColumnTextWidth(0, 20);
  list->SetColumnTextWidth(2, 0);
  list->SetColumnTextWidth(3, 0);
  for (int row = 0; row < 3; ++row) {
    CATUnicodeString index;
    index.BuildFromNum(row + 1);
    list->SetColumnItem(0, CATUnicodeString("f") + index + ".CATPart", -1, CATDlgDataAdd);
    list->SetColumnItem(1, "", -1, CATDlgDataAdd);
    list->SetColumnItem(2, "-1", -1, CATDlgDataAdd);
    list->SetColumnItem(3, index, -1, CATDlgDataAdd);
  }
  list->SetColumnItem(1, "Error", 1, CATDlgDataModify);
  list->SetColumnItem(2, "7", 1, CATDlgDataModify);
  EXPECT_EQ(list->GetLineCount(), 3);
  struct Cell {
    int column, row;
    const char* text;
  };
  for (const Cell& c : {Cell{0, 1, "f2.CATPart"}, Cell{1, 1, "Error"}, Cell{1, 0, ""}, Cell{2, 1, "7"},
                        Cell{2, 2, "-1"}, Cell{3, 2, "3"}}) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    CATUnicodeString text("unread");
    EXPECT_EQ(list->GetColumnItem(c.column, text, c.row), 1);
    EXPECT_EQ(text.StdString(), c.text);
  }
  EXPECT_EQ(list->GetVisibleColumnCount(), 2);
  EXPECT_EQ(list->IsColumnShown(1), 1);
  EXPECT_NE(Printed(list).find("columns [\"File\" width 20, \"Result\", \"\" hidden, \"\" hidden] visible columns 2 "
                               "rows [\"f1.CATPart |  | -1 | 1\", \"f2.CATPart | Error | 7 | 2\", "
                               "\"f3.CATPart |  | -1 | 3\"]"),
            std::string::npos)
      << Printed(list);
}

// New titles give the number of columns: fewer take the columns past them away, cells
// included; the columns that stay keep their cells, width and the selection of their rows.
TEST_F(ListColumnTest, FewerTitlesTakeTheColumnsPastThemAway) {
  CATDlgMultiList* list = new CATDlgMultiList(m_pDialog, "AttributeList", CATDlgLstMultisel);
  list->SetColumnTitles(CATListValCATUnicodeString{"", "Item Number", "Name", "State"});
  list->SetColumnTextWidth(1, 12);
  for (const char* row : {"P-300", "P-301"}) {
    list->SetColumnItem(0, row);
    list->SetColumnItem(1, row);
    list->SetColumnItem(2, "Housing");
    list->SetColumnItem(3, "Released");
  }
  const int rows[] = {1};
  list->SetSelect(rows, 1);
  list->SetColumnTitles(CATListValCATUnicodeString{"", "Item Number"});
  EXPECT_EQ(list->GetColumnCount(), 2);
  EXPECT_EQ(list->GetSelectCount(), 1);
  EXPECT_NE(Printed(list).find("columns [\"\", \"Item Number\" width 12] rows [\"P-300 | P-300\", \"P-301 | P-301\"] "
                               "selected 1"),
            std::string::npos)
      << Printed(list);
  // No title at all: no column and no row, nothing selected.
  list->SetColumnTitles(0, nullptr);
  EXPECT_EQ(list->GetColumnCount(), 0);
  EXPECT_EQ(list->GetLineCount(), 0);
  EXPECT_EQ(list->GetSelectCount(), 0);
}

// The first visible line stays within the lines and follows when lines go.
TEST_F(ListColumnTest, EditorFirstVisibleLineStaysWithinTheLines) {
  struct Row {
    const char* name;
    int lines;
    int set;
    int removeFromEnd;
    int expected;
  };
  const Row rows[] = {
      {"inside", 20, 12, 0, 12}, {"last line", 20, 19, 0, 19},   {"past the end", 20, 25, 0, 19},
      {"negative", 20, -3, 0, 0}, {"empty editor", 0, 4, 0, 0},   {"lines removed below it", 20, 15, 10, 9},
      {"all lines removed", 5, 3, 5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CATDlgEditor* editor = new CATDlgEditor(m_pDialog, "UpdateText", CATDlgEdtMultiline | CATDlgEdtReadOnly);
    for (int i = 0; i < r.lines; ++i) editor->SetLine("line");
    editor->SetFirstVisibleLine(r.set);
    for (int i = 0; i < r.removeFromEnd; ++i) editor->ClearLine(editor->GetLineCount() - 1);
    EXPECT_EQ(editor->GetFirstVisibleLine(), r.expected);
    const std::string printed = Printed(editor);
    const std::string shown = " first line " + std::to_string(r.expected);
    EXPECT_EQ(printed.find(shown) != std::string::npos, r.expected > 0) << printed;
    CATDialog::Destroy(editor);
  }
}

// A drop-down combo without entry shows line 0 once its empty list gets lines, also after a
// clear and refill; other combos keep no selection. None of it notifies.
TEST_F(ListColumnTest, DropDownCombosSelectLineZeroWhenAnEmptyListGetsLines) {
  struct Row {
    const char* name;
    CATDlgStyle style;
    int expected;
    const char* field;
  };
  const Row rows[] = {{"drop-down", CATDlgCmbDropDown, 0, "ws1"},
                      {"drop-down with entry", CATDlgCmbDropDown | CATDlgCmbEntry, -1, ""},
                      {"plain combo", 0, -1, ""}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CATDlgCombo* combo = new CATDlgCombo(m_pDialog, "Workspace", r.style);
    int notified = 0;
    Count(combo, combo->GetComboSelectNotification(), &notified);
    for (const char* line : {"ws1", "ws2"}) combo->SetLine(line, -1, CATDlgDataAdd);
    EXPECT_EQ(combo->GetSelect(), r.expected);
    EXPECT_EQ(combo->GetField().StdString(), r.field);
    if (r.expected == 0) {
      combo->SetSelect(1);
      combo->SetLine("ws0", 0, CATDlgDataAdd);  // a list with lines keeps its selection
      EXPECT_EQ(combo->GetSelect(), 2);
    }
    combo->ClearLine();
    EXPECT_EQ(combo->GetSelect(), -1);
    for (const char* line : {"f1", "f2"}) combo->SetLine(line, -1, CATDlgDataAdd);
    EXPECT_EQ(combo->GetSelect(), r.expected);
    EXPECT_EQ(combo->GetField().StdString(), r.expected == 0 ? "f1" : "");
    EXPECT_EQ(notified, 0);
    CATDialog::Destroy(combo);
  }
}

namespace {

// A dialog that handles the notifications of one name and passes the others on.
class NamedAnalyser : public CATDlgDialog {
 public:
  NamedAnalyser(const char* iHandled, std::vector<std::string>* ioLog)
      : CATDlgDialog(nullptr, "Analyser", CATDlgWndBtnOKCancel), m_handled(iHandled), m_log(ioLog) {}
  CATNotifPropagationMode AnalyseNotification(CATCommand*, CATNotification* iNotification) override {
    const std::string name = iNotification->GetNotificationName().StdString();
    m_log->push_back(name);
    return name == m_handled ? CATNotifDontTransmitToFather : CATNotifTransmitToFather;
  }

 private:
  std::string m_handled;
  std::vector<std::string>* m_log;
};

class FatherLog : public CATCommand {
 public:
  explicit FatherLog(std::vector<std::string>* ioLog) : CATCommand(nullptr, "Father"), m_log(ioLog) {}
  CATNotifPropagationMode AnalyseNotification(CATCommand*, CATNotification* iNotification) override {
    m_log->push_back("father:" + iNotification->GetNotificationName().StdString());
    return CATNotifTransmitToFather;
  }

 private:
  std::vector<std::string>* m_log;
};

class TSTOwnNotif : public CATNotification {
 public:
  TSTOwnNotif() : CATNotification(0) {}
};

}  // namespace

// Dialog notifications are named after their event, others after their class; a dialog's
// AnalyseNotification answers 1 for what it handled (it goes no further) and 0 to pass it on.
TEST_F(ListColumnTest, NotificationsAreAnalysedByNameAndPropagateUnlessHandled) {
  EXPECT_EQ(static_cast<int>(CATNotifTransmitToFather), 0);
  EXPECT_EQ(static_cast<int>(CATNotifDontTransmitToFather), 1);
  std::vector<std::string> log;
  FatherLog father(&log);
  NamedAnalyser* dialog = new NamedAnalyser("CATDlgPushBActivateNotification", &log);
  dialog->SetFather(&father);
  EXPECT_EQ(dialog->GetDiaOKNotification()->GetNotificationName().StdString(), "CATDlgDiaOKNotification");
  EXPECT_EQ(dialog->GetWindCloseNotification()->GetNotificationName().StdString(), "CATDlgWindCloseNotification");
  CATNotification plain(0);
  EXPECT_EQ(plain.GetNotificationName().StdString(), "CATNotification");

  CATDlgPushButton* button = new CATDlgPushButton(dialog, "UpdateButton");
  button->Press();  // handled by the dialog
  dialog->SetVisibility(CATDlgShow);
  dialog->PressButton(CATDlgDialog::OK);  // not handled: passed on to the father
  CATCommand sender;
  TSTOwnNotif own;
  sender.SendNotification(button, &own);  // climbs from the button through the dialog
  EXPECT_EQ((std::vector<std::string>{"CATDlgPushBActivateNotification", "CATDlgDiaOKNotification",
                                      "father:CATDlgDiaOKNotification", "CATNotification", "father:CATNotification"}),
            log);
  dialog->SetFather(nullptr);
  CATDialog::Destroy(dialog);
}

// A double click on a line selects it and then activates it; a line that is not there does
// nothing.
TEST_F(ListColumnTest, ActivatingALineSelectsItFirst) {
  CATDlgSelectorList* list = new CATDlgSelectorList(m_pDialog, "classes", 0);
  for (const char* line : {"Part", "Document"}) list->SetLine(line);
  std::vector<std::string> events;
  for (CATNotification* pNotification : {list->GetListSelectNotification(), list->GetListActivateNotification()})
    m_pDialog->AddAnalyseNotificationCB(list, pNotification,
                                        [&events, list](CATCommand*, CATNotification* n, CATCommandClientData) {
                                          int row = -1;
                                          list->GetSelect(&row, 1);
                                          events.push_back(n->GetNotificationName().StdString() + " " +
                                                           std::to_string(row));
                                        });
  EXPECT_EQ(list->ActivateRow(1), 1);
  EXPECT_EQ(list->ActivateRow(5), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"CATDlgListSelectNotification 1", "CATDlgListActivateNotification 1"}));
}
