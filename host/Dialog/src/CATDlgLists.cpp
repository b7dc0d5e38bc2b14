// The list widgets: combo box, selector list, multi-column list.
#include <algorithm>

#include "CATDlgCombo.h"
#include "CATDlgMultiList.h"
#include "CATDlgNotification.h"
#include "CATDlgSelectorList.h"

CATImplementClass(CATDlgCombo, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgSelectorList, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgMultiList, Implementation, CATDialog, CATNull)

namespace {

// Quotes inside the text are not escaped, so the result is meant for reading and not for parsing.
CATUnicodeString ListQuoted(const CATUnicodeString& iText) { return CATUnicodeString("\"") + iText + "\""; }

// Inserts or replaces a line, as SetLine does.
void PutLine(std::vector<CATUnicodeString>& ioLines, const CATUnicodeString& iText, int iLine,
             CATDlgDataModifier iAction) {
  const int count = static_cast<int>(ioLines.size());
  if (iLine < 0 || iLine >= count)
    ioLines.push_back(iText);
  else if (iAction == CATDlgDataModify)
    ioLines[static_cast<size_t>(iLine)] = iText;
  else
    ioLines.insert(ioLines.begin() + iLine, iText);
}

// Keeps a selection on its lines when line iLine is inserted (+1) or removed (-1).
void ShiftSelection(std::vector<int>& ioRows, int iLine, int iDelta) {
  // With rows {1, 3}, inserting at 1 gives {2, 4} and removing 1 gives {2}: the removed line
  // leaves the selection and later rows follow their lines. The order stays ascending.
  std::vector<int> rows;
  for (int row : ioRows) {
    if (iDelta < 0 && row == iLine) continue;
    rows.push_back(row >= iLine ? row + iDelta : row);
  }
  ioRows.swap(rows);
}

// Adds to the selection there is, skipping rows that do not exist. With 5 lines and rows 4, 9, 2,
// multiple selection adds 2 and 4, while single selection ends with 2, the last valid one.
void AddRows(std::vector<int>& ioSelection, const int* iRows, int iCount, int iLineCount, bool iMulti) {
  if (!iRows) return;
  for (int i = 0; i < iCount; ++i) {
    const int row = iRows[i];
    if (row < 0 || row >= iLineCount) continue;
    // Cleared only for a valid row, so a call with nothing but bad rows keeps the old single
    // selection.
    if (!iMulti) ioSelection.clear();
    if (std::find(ioSelection.begin(), ioSelection.end(), row) == ioSelection.end()) ioSelection.push_back(row);
  }
  // Selections are kept ascending whatever order the rows came in.
  std::sort(ioSelection.begin(), ioSelection.end());
}

// Returns how many rows were written, which is less than the number selected when the array is too
// small, and 0 when it is null.
int CopyRows(const std::vector<int>& iSelection, int* oRows, int iSize) {
  int written = 0;
  for (int row : iSelection) {
    if (!oRows || written >= iSize) break;
    oRows[written++] = row;
  }
  return written;
}

// The rows the user selects: valid, distinct, one at most without multiple selection.
bool UserRows(const std::vector<int>& iRows, int iLineCount, bool iMulti, std::vector<int>& oRows) {
  oRows.clear();
  for (int row : iRows) {
    // One bad row refuses the whole request, where AddRows would skip it. The caller's selection
    // is not touched.
    if (row < 0 || row >= iLineCount) return false;
    if (std::find(oRows.begin(), oRows.end(), row) == oRows.end()) oRows.push_back(row);
  }
  std::sort(oRows.begin(), oRows.end());
  // Counted after duplicates are dropped, so {2, 2} passes without multiple selection. An empty
  // request passes too and deselects everything.
  return iMulti || oRows.size() <= 1;
}

// Row numbers joined by commas, such as "0,2,5".
CATUnicodeString SelectionText(const std::vector<int>& iSelection) {
  CATUnicodeString text;
  for (size_t i = 0; i < iSelection.size(); ++i) {
    CATUnicodeString number;
    number.BuildFromNum(iSelection[i]);
    text += (i == 0 ? "" : ",");
    text += number;
  }
  return text;
}

}  // namespace

// ---- CATDlgCombo --------------------------------------------------------------------------

CATDlgCombo::CATDlgCombo(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle),
      m_selected(-1),
      m_visibleWidth(0),
      m_pSelect(new CATDlgNotification("CATDlgComboSelectNotification")),
      m_pModify(new CATDlgNotification("CATDlgComboModifyNotification")) {}

CATDlgCombo::~CATDlgCombo() {
  m_pSelect->Release();
  m_pModify->Release();
}

void CATDlgCombo::SetLine(const CATUnicodeString& iText, int iLine, CATDlgDataModifier iAction) {
  // Both facts must be read before PutLine changes the number of lines.
  const bool wasEmpty = m_lines.empty();
  const bool inserted = iLine >= 0 && iLine < GetLineCount() && iAction != CATDlgDataModify;
  PutLine(m_lines, iText, iLine, iAction);
  // A drop-down combo that takes no typed text shows its first line as soon as it has one. No
  // notification is raised for this.
  if (wasEmpty && (GetStyle() & CATDlgCmbDropDown) && !AllowsEntry()) {
    m_selected = 0;
    m_field = m_lines.front();
    return;
  }
  if (inserted && m_selected >= iLine) ++m_selected;
  // A replaced selected line shows its new text in a drop-down combo's field.
  if (!inserted && iLine == m_selected && iAction == CATDlgDataModify && !AllowsEntry()) m_field = iText;
}

// On a line that does not exist oText keeps its old value, so check the result.
int CATDlgCombo::GetLine(CATUnicodeString& oText, int iLine) const {
  if (iLine < 0 || iLine >= GetLineCount()) return 0;
  oText = m_lines[static_cast<size_t>(iLine)];
  return 1;
}

// A negative line clears all lines. Otherwise the selection follows its line, and is lost only
// when that very line goes.
void CATDlgCombo::ClearLine(int iLine) {
  if (iLine < 0) {
    m_lines.clear();
  } else if (iLine < GetLineCount()) {
    m_lines.erase(m_lines.begin() + iLine);
    // The selected text is still there, one place higher up, so the field stays as it is.
    if (m_selected > iLine) {
      --m_selected;
      return;
    }
    if (m_selected != iLine) return;
  } else {
    return;
  }
  m_selected = -1;
  // Where the user may type, the field is the user's text and outlives the line it came from.
  if (!AllowsEntry()) m_field = CATUnicodeString();
}

// A row out of range deselects instead of failing, and iNotify announces that as well.
void CATDlgCombo::SetSelect(int iRow, int iNotify) {
  if (iRow < 0 || iRow >= GetLineCount()) {
    m_selected = -1;
    if (!AllowsEntry()) m_field = CATUnicodeString();
  } else {
    m_selected = iRow;
    m_field = m_lines[static_cast<size_t>(iRow)];
  }
  if (iNotify) RaiseNotification(m_pSelect);
}

void CATDlgCombo::SetSelect(const CATUnicodeString& iText, int iNotify) {
  auto found = std::find(m_lines.begin(), m_lines.end(), iText);
  // An unknown text leaves selection and field alone and raises nothing, unlike a bad row number.
  // Of equal lines the first is taken.
  if (found == m_lines.end()) return;
  SetSelect(static_cast<int>(found - m_lines.begin()), iNotify);
}

// Accepts a text that is not among the lines; the selection then becomes -1. It raises no
// notification itself.
void CATDlgCombo::SetField(const CATUnicodeString& iText) {
  m_field = iText;
  auto found = std::find(m_lines.begin(), m_lines.end(), iText);
  m_selected = found == m_lines.end() ? -1 : static_cast<int>(found - m_lines.begin());
}

CATNotification* CATDlgCombo::GetComboSelectNotification() const { return m_pSelect; }
CATNotification* CATDlgCombo::GetComboModifyNotification() const { return m_pModify; }

int CATDlgCombo::Choose(int iRow) {
  // The user cannot choose a row that is not there, whereas SetSelect would take it as a wish to
  // deselect.
  if (iRow < 0 || iRow >= GetLineCount()) return 0;
  SetSelect(iRow, 1);
  return 1;
}

// Raises the modify notification alone, even if the typed text equals a line and so selects it.
int CATDlgCombo::TypeField(const CATUnicodeString& iText) {
  if (!AllowsEntry()) return 0;
  SetField(iText);
  RaiseNotification(m_pModify);
  return 1;
}

// Prints for instance "B" lines ["A", "B"] selected 1; the last part is left out without a
// selection.
CATUnicodeString CATDlgCombo::GetPrintedContent() const {
  CATUnicodeString content = ListQuoted(m_field) + " lines [";
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (i > 0) content += ", ";
    content += ListQuoted(m_lines[i]);
  }
  content += "]";
  if (m_selected >= 0) {
    CATUnicodeString number;
    number.BuildFromNum(m_selected);
    content += CATUnicodeString(" selected ") + number;
  }
  return content;
}

// ---- CATDlgSelectorList -------------------------------------------------------------------

CATDlgSelectorList::CATDlgSelectorList(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle),
      m_visibleWidth(0),
      m_visibleHeight(0),
      m_pSelect(new CATDlgNotification("CATDlgListSelectNotification")),
      m_pActivate(new CATDlgNotification("CATDlgListActivateNotification")) {}

CATDlgSelectorList::~CATDlgSelectorList() {
  m_pSelect->Release();
  m_pActivate->Release();
}

CATNotification* CATDlgSelectorList::GetListActivateNotification() const { return m_pActivate; }

int CATDlgSelectorList::ActivateRow(int iRow) {
  // Refuses a missing row, and raises the select notification before the activation, even if the
  // row was selected already.
  if (!SelectRows({iRow})) return 0;
  RaiseNotification(m_pActivate);
  return 1;
}

void CATDlgSelectorList::SetLine(const CATUnicodeString& iText, int iLine, CATDlgDataModifier iAction) {
  // Decided before the line goes in, as an append must not shift the selection.
  const bool inserted = iLine >= 0 && iLine < GetLineCount() && iAction != CATDlgDataModify;
  PutLine(m_lines, iText, iLine, iAction);
  if (inserted) ShiftSelection(m_selection, iLine, +1);
}

int CATDlgSelectorList::GetLine(CATUnicodeString& oText, int iLine) const {
  if (iLine < 0 || iLine >= GetLineCount()) return 0;
  oText = m_lines[static_cast<size_t>(iLine)];
  return 1;
}

void CATDlgSelectorList::ClearLine(int iLine) {
  if (iLine < 0) {
    m_lines.clear();
    m_selection.clear();
  } else if (iLine < GetLineCount()) {
    m_lines.erase(m_lines.begin() + iLine);
    // Comes with every removal: without it the selection would name the wrong lines, or one past
    // the end.
    ShiftSelection(m_selection, iLine, -1);
  }
}

// Adds rows under multiple selection; call ClearSelect first to replace them. The notification
// follows iNotify alone, even if nothing changed.
void CATDlgSelectorList::SetSelect(const int* iRows, int iCount, int iNotify) {
  AddRows(m_selection, iRows, iCount, GetLineCount(), IsMultiSelection() != 0);
  if (iNotify) RaiseNotification(m_pSelect);
}

void CATDlgSelectorList::ClearSelect(int iNotify) {
  m_selection.clear();
  if (iNotify) RaiseNotification(m_pSelect);
}

int CATDlgSelectorList::GetSelect(int* oRows, int iSize) const { return CopyRows(m_selection, oRows, iSize); }

CATNotification* CATDlgSelectorList::GetListSelectNotification() const { return m_pSelect; }

// The user's selection replaces the old one completely and is always announced. It returns 0, with
// the old selection intact, if UserRows refuses the rows.
int CATDlgSelectorList::SelectRows(const std::vector<int>& iRows) {
  std::vector<int> rows;
  if (!UserRows(iRows, GetLineCount(), IsMultiSelection() != 0, rows)) return 0;
  m_selection = rows;
  RaiseNotification(m_pSelect);
  return 1;
}

CATUnicodeString CATDlgSelectorList::GetPrintedContent() const {
  CATUnicodeString content("lines [");
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (i > 0) content += ", ";
    content += ListQuoted(m_lines[i]);
  }
  content += "]";
  if (!m_selection.empty()) content += CATUnicodeString(" selected ") + SelectionText(m_selection);
  return content;
}

// ---- CATDlgMultiList ----------------------------------------------------------------------

CATDlgMultiList::CATDlgMultiList(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle),
      m_visibleLines(0),
      m_visibleWidth(0),
      m_visibleColumns(0),
      m_pSelect(new CATDlgNotification("CATDlgListSelectNotification")) {}

CATDlgMultiList::~CATDlgMultiList() { m_pSelect->Release(); }

// Makes the columns up to iColumn when they are missing. Callers must rule out negative numbers
// first, and the reference is lost when the columns are next resized.
CATDlgMultiList::Column& CATDlgMultiList::ColumnAt(int iColumn) {
  if (iColumn >= static_cast<int>(m_columns.size())) m_columns.resize(static_cast<size_t>(iColumn) + 1);
  return m_columns[static_cast<size_t>(iColumn)];
}

void CATDlgMultiList::SetColumnTitles(int iCount, const CATUnicodeString* iTitles) {
  // Zero titles are allowed and remove all columns; a null array is refused only if titles are
  // expected from it.
  if (iCount < 0 || (iCount > 0 && !iTitles)) return;
  // The columns past the titles go, with their cells; rows that go with them leave the selection.
  m_columns.resize(static_cast<size_t>(iCount));
  for (int i = 0; i < iCount; ++i) ColumnAt(i).title = iTitles[i];
  // Counted after the resize, since the longest column may be among those removed.
  const int lines = GetLineCount();
  m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(), [lines](int r) { return r >= lines; }),
                    m_selection.end());
}

void CATDlgMultiList::SetColumnTitles(const CATListValCATUnicodeString& iTitles) {
  std::vector<CATUnicodeString> titles;
  // The list counts from 1 and the columns from 0, so title 1 goes to column 0.
  for (int i = 1; i <= iTitles.Size(); ++i) titles.push_back(iTitles[i]);
  SetColumnTitles(static_cast<int>(titles.size()), titles.data());
}

int CATDlgMultiList::GetColumnCount() const { return static_cast<int>(m_columns.size()); }

CATUnicodeString CATDlgMultiList::GetColumnTitle(int iColumn) const {
  if (iColumn < 0 || iColumn >= GetColumnCount()) return CATUnicodeString();
  return m_columns[static_cast<size_t>(iColumn)].title;
}

void CATDlgMultiList::SetColumnItem(int iColumn, const CATUnicodeString& iText, int iLine,
                                    CATDlgDataModifier iAction) {
  if (iColumn < 0) return;
  // Setting a cell in a column that does not exist yet creates it, along with any columns before
  // it.
  std::vector<CATUnicodeString>& items = ColumnAt(iColumn).items;
  const bool inserted = iLine >= 0 && iLine < static_cast<int>(items.size()) && iAction != CATDlgDataModify;
  PutLine(items, iText, iLine, iAction);
  // Inserting a cell moves only its own column. It moves whole rows, and so the selection, only
  // when that is the single column.
  if (inserted && GetColumnCount() == 1) ShiftSelection(m_selection, iLine, +1);
}

// Columns may differ in length: a row that exists in the list can still lack a cell here, which
// gives 0 and leaves oText alone.
int CATDlgMultiList::GetColumnItem(int iColumn, CATUnicodeString& oText, int iLine) const {
  if (iColumn < 0 || iColumn >= GetColumnCount() || iLine < 0) return 0;
  const std::vector<CATUnicodeString>& items = m_columns[static_cast<size_t>(iColumn)].items;
  if (iLine >= static_cast<int>(items.size())) return 0;
  oText = items[static_cast<size_t>(iLine)];
  return 1;
}

// The longest column decides: with columns of 3 and 1 cells there are 3 rows.
int CATDlgMultiList::GetLineCount() const {
  size_t count = 0;
  for (const Column& column : m_columns) count = std::max(count, column.items.size());
  return static_cast<int>(count);
}

// Removes the row across all columns; those too short to reach it lose nothing. A negative line
// empties the rows but keeps the columns and their titles.
void CATDlgMultiList::ClearLine(int iLine) {
  if (iLine < 0) {
    for (Column& column : m_columns) column.items.clear();
    m_selection.clear();
    return;
  }
  if (iLine >= GetLineCount()) return;
  for (Column& column : m_columns)
    if (iLine < static_cast<int>(column.items.size())) column.items.erase(column.items.begin() + iLine);
  ShiftSelection(m_selection, iLine, -1);
}

void CATDlgMultiList::SetSelect(const int* iRows, int iCount, int iNotify) {
  AddRows(m_selection, iRows, iCount, GetLineCount(), IsMultiSelection() != 0);
  if (iNotify) RaiseNotification(m_pSelect);
}

void CATDlgMultiList::ClearSelect(int iNotify) {
  m_selection.clear();
  if (iNotify) RaiseNotification(m_pSelect);
}

int CATDlgMultiList::GetSelect(int* oRows, int iSize) const { return CopyRows(m_selection, oRows, iSize); }

void CATDlgMultiList::SetColumnTextWidth(int iColumn, int iWidth) {
  if (iColumn < 0) return;
  Column& column = ColumnAt(iColumn);
  column.textWidth = iWidth > 0 ? iWidth : 0;
  // A width of 0 or less hides the column. A later positive width does not show it again; that
  // takes SetColumnVisibility.
  if (iWidth <= 0) column.visibility = CATDlgHide;
}
int CATDlgMultiList::GetColumnTextWidth(int iColumn) const {
  return iColumn >= 0 && iColumn < GetColumnCount() ? m_columns[static_cast<size_t>(iColumn)].textWidth : 0;
}
void CATDlgMultiList::SetColumnVisibility(int iColumn, CATULong iVisibility) {
  if (iColumn >= 0) ColumnAt(iColumn).visibility = iVisibility;
}
// A column that does not exist reads as shown, and asking does not create it.
CATULong CATDlgMultiList::GetColumnVisibility(int iColumn) const {
  return iColumn >= 0 && iColumn < GetColumnCount() ? m_columns[static_cast<size_t>(iColumn)].visibility : CATDlgShow;
}
void CATDlgMultiList::SetColumnEditable(int iColumn, int iEditable) {
  if (iColumn >= 0) ColumnAt(iColumn).editable = iEditable ? 1 : 0;
}
int CATDlgMultiList::GetColumnEditable(int iColumn) const {
  return iColumn >= 0 && iColumn < GetColumnCount() ? m_columns[static_cast<size_t>(iColumn)].editable : 0;
}

CATNotification* CATDlgMultiList::GetListSelectNotification() const { return m_pSelect; }

int CATDlgMultiList::SelectRows(const std::vector<int>& iRows) {
  // Checked into a separate list, so a refused request leaves m_selection as it was.
  std::vector<int> rows;
  if (!UserRows(iRows, GetLineCount(), IsMultiSelection() != 0, rows)) return 0;
  m_selection = rows;
  RaiseNotification(m_pSelect);
  return 1;
}

// Joins all cells, those of hidden columns too. The script's context statement compares rows with
// this text, so changing the separator changes what scripts must write.
CATUnicodeString CATDlgMultiList::GetRowText(int iLine) const {
  CATUnicodeString text;
  for (int c = 0; c < GetColumnCount(); ++c) {
    if (c > 0) text += " | ";
    CATUnicodeString item;
    // A missing cell leaves the item empty but its separator stays, so the columns keep their
    // places: "a |  | c".
    GetColumnItem(c, item, iLine);
    text += item;
  }
  return text;
}

int CATDlgMultiList::IsColumnShown(int iColumn) const {
  return GetColumnVisibility(iColumn) != CATDlgHide ? 1 : 0;
}

CATUnicodeString CATDlgMultiList::GetPrintedContent() const {
  CATUnicodeString content("columns [");
  for (int c = 0; c < GetColumnCount(); ++c) {
    if (c > 0) content += ", ";
    const Column& column = m_columns[static_cast<size_t>(c)];
    content += ListQuoted(column.title);
    // Hidden takes precedence: the width of a hidden column is not printed.
    if (column.visibility == CATDlgHide) {
      content += " hidden";
    } else if (column.textWidth > 0) {
      CATUnicodeString width;
      width.BuildFromNum(column.textWidth);
      content += CATUnicodeString(" width ") + width;
    }
  }
  content += "]";
  if (m_visibleColumns > 0) {
    CATUnicodeString count;
    count.BuildFromNum(m_visibleColumns);
    content += CATUnicodeString(" visible columns ") + count;
  }
  content += " rows [";
  // Rows come from GetRowText, so short columns show as empty cells.
  for (int r = 0; r < GetLineCount(); ++r) {
    if (r > 0) content += ", ";
    content += ListQuoted(GetRowText(r));
  }
  content += "]";
  if (!m_selection.empty()) content += CATUnicodeString(" selected ") + SelectionText(m_selection);
  return content;
}
