// A multi-column list: columns of items (rows from 0), column titles, the selected rows (one at
// most unless the style has CATDlgLstMultisel; CATDlgLstTitle shows the titles). Each column
// keeps its own items: adding at the end of a column fills the next row of that column, so a
// row is added by adding one item at the end of each column. The row count is that of the
// longest column.
//
// Columns: a text width of 1 or more sets the column's width (0: the host's default, until set);
// a width of 0 or less hides the column, as SetColumnVisibility(CATDlgHide) does. A hidden
// column keeps its cells: they are set and read back as those of a shown column.
//
// The printout shows each column's title, followed by " hidden" or " width N" when it was
// hidden or given a width, the visible column count when one was set, and every row's cells
// (hidden columns' cells included).
//
// SetSelect and ClearSelect send the select notification only with iNotify 1, as the user's
// selection (SelectRows) always does.
#ifndef CATDlgMultiList_h
#define CATDlgMultiList_h

#include <vector>

#include "CATDialog.h"
#include "CATListOfCATUnicodeString.h"

class CATDlgNotification;

// A widget's notification made when first asked for, released with the widget.
struct CATDlgKeptNotification {
  CATDlgKeptNotification() = default;
  CATDlgKeptNotification(const CATDlgKeptNotification&) = delete;
  CATDlgKeptNotification& operator=(const CATDlgKeptNotification&) = delete;
  ~CATDlgKeptNotification();
  CATDlgNotification* Get(const char* iEventName) const;

 private:
  mutable CATDlgNotification* m_p = nullptr;
};

class CATDlgMultiList : public CATDialog {
  CATDeclareClass
 public:
  CATDlgMultiList(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgMultiList() override;

  // The titles give the number of columns: columns past them go, with their cells; the columns
  // that stay keep their cells, widths and visibility.
  void SetColumnTitles(int iCount, const CATUnicodeString* iTitles);
  void SetColumnTitles(const CATListValCATUnicodeString& iTitles);
  int GetColumnCount() const;
  // Title of column iColumn (from 0), empty when it has none.
  CATUnicodeString GetColumnTitle(int iColumn) const;

  // iAction CATDlgDataAdd inserts the item into column iColumn at iLine (-1 or past the end:
  // appends to the column); CATDlgDataModify replaces it (past the end: appends).
  void SetColumnItem(int iColumn, const CATUnicodeString& iText, int iLine = -1,
                     CATDlgDataModifier iAction = CATDlgDataAdd);
  // 1 and the item, or 0 and the text unchanged when there is none.
  int GetColumnItem(int iColumn, CATUnicodeString& oText, int iLine) const;
  int GetLineCount() const;
  // Removes row iLine from every column (the selection follows); -1 removes all rows.
  void ClearLine(int iLine = -1);

  void SetSelect(const int* iRows, int iCount, int iNotify = 0);
  void ClearSelect(int iNotify = 0);
  int GetSelectCount() const { return static_cast<int>(m_selection.size()); }
  int GetSelect(int* oRows, int iSize) const;

  void SetColumnTextWidth(int iColumn, int iWidth);
  // The width set (0: the host's default).
  int GetColumnTextWidth(int iColumn) const;
  // CATDlgShow or CATDlgHide; columns start shown.
  void SetColumnVisibility(int iColumn, CATULong iVisibility);
  CATULong GetColumnVisibility(int iColumn) const;
  // 1 unless the column was hidden (by its visibility or a width of 0).
  int IsColumnShown(int iColumn) const;
  // The number of columns shown side by side without scrolling (0: not set).
  void SetVisibleColumnCount(int iCount) { m_visibleColumns = iCount > 0 ? iCount : 0; }
  int GetVisibleColumnCount() const { return m_visibleColumns; }
  void SetColumnEditable(int iColumn, int iEditable);
  int GetColumnEditable(int iColumn) const;
  void SetVisibleLineCount(int iCount) { m_visibleLines = iCount; }
  int GetVisibleLineCount() const { return m_visibleLines; }
  void SetVisibleTextWidth(int iWidth) { m_visibleWidth = iWidth; }
  int GetVisibleTextWidth() const { return m_visibleWidth; }

  CATNotification* GetListSelectNotification() const;

  // The right mouse button on a row: the list remembers the row under the mouse
  // (GetContextualLine, -1 before any) and sends "CATDlgListContextualLineNotification"; the
  // selection is left as it is. 0 (nothing sent) for a row that is not there.
  int ContextLine(int iLine);
  int GetContextualLine() const { return m_contextualLine; }
  CATNotification* GetListContextualLineNotification() const;

  // A double click on a row: the row becomes the selection (select notification) and the list
  // sends "CATDlgListActivateNotification". 0 (nothing done) for a row that is not there.
  int ActivateRow(int iLine);
  CATNotification* GetListActivateNotification() const;
  // A click on a column's title: "CATDlgListColumnActivateNotification", the selection left as
  // it is. 0 for a column that is not there.
  int ActivateColumn(int iColumn);
  CATNotification* GetListColumnActivateNotification() const;

  // The user selects exactly these rows; 0 (nothing done) as CATDlgSelectorList::SelectRows.
  int SelectRows(const std::vector<int>& iRows);
  // The text of a row as the printout and the driver show it: its items joined by " | ".
  CATUnicodeString GetRowText(int iLine) const;

  int IsMultiSelection() const { return (GetStyle() & CATDlgLstMultisel) ? 1 : 0; }

  CATUnicodeString GetPrintedContent() const override;

 private:
  struct Column {
    CATUnicodeString title;
    std::vector<CATUnicodeString> items;
    int textWidth = 0;
    CATULong visibility = CATDlgShow;
    int editable = 0;
  };
  Column& ColumnAt(int iColumn);

  std::vector<Column> m_columns;
  std::vector<int> m_selection;  // ascending
  int m_visibleLines;
  int m_visibleWidth;
  int m_visibleColumns;
  CATDlgNotification* m_pSelect;
  int m_contextualLine = -1;
  CATDlgKeptNotification m_contextual;  // made on first use
  CATDlgKeptNotification m_activate;
  CATDlgKeptNotification m_columnActivate;
};

#endif
