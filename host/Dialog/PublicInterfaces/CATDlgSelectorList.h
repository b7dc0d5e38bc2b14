// A selector list: lines (rows from 0) and the selected rows, one at most unless the style
// has CATDlgLstMultisel. Selected rows are given in row order.
//
// SetSelect and ClearSelect send the select notification only with iNotify 1, as the user's
// selection (SelectRows) always does.
#ifndef CATDlgSelectorList_h
#define CATDlgSelectorList_h

#include <vector>

#include "CATDialog.h"

class CATDlgNotification;

class CATDlgSelectorList : public CATDialog {
  CATDeclareClass
 public:
  CATDlgSelectorList(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgSelectorList() override;

  // As CATDlgCombo::SetLine.
  void SetLine(const CATUnicodeString& iText, int iLine = -1, CATDlgDataModifier iAction = CATDlgDataAdd);
  int GetLine(CATUnicodeString& oText, int iLine) const;
  int GetLineCount() const { return static_cast<int>(m_lines.size()); }
  // Removes line iLine (the later lines move up, the selection follows); -1 removes all.
  void ClearLine(int iLine = -1);

  // Selects the given rows in addition to those selected (a list without multiple selection
  // keeps only the last valid row); rows that do not exist are ignored.
  void SetSelect(const int* iRows, int iCount, int iNotify = 0);
  void ClearSelect(int iNotify = 0);
  int GetSelectCount() const { return static_cast<int>(m_selection.size()); }
  // Writes at most iSize selected rows into oRows; returns how many it wrote.
  int GetSelect(int* oRows, int iSize) const;

  void SetVisibleTextWidth(int iWidth) { m_visibleWidth = iWidth; }
  int GetVisibleTextWidth() const { return m_visibleWidth; }
  void SetVisibleTextHeight(int iHeight) { m_visibleHeight = iHeight; }
  int GetVisibleTextHeight() const { return m_visibleHeight; }

  CATNotification* GetListSelectNotification() const;
  // Sent when the user activates a line (a double click), after the line became the selection.
  CATNotification* GetListActivateNotification() const;

  // The user selects exactly these rows; 0 (nothing done) when a row does not exist or several
  // rows are given to a list without multiple selection.
  int SelectRows(const std::vector<int>& iRows);
  // The user activates row iRow: it becomes the selection (select notification), then the
  // activate notification goes; 0 (nothing done) when there is no such row.
  int ActivateRow(int iRow);

  int IsMultiSelection() const { return (GetStyle() & CATDlgLstMultisel) ? 1 : 0; }

  CATUnicodeString GetPrintedContent() const override;

 private:
  std::vector<CATUnicodeString> m_lines;
  std::vector<int> m_selection;  // ascending
  int m_visibleWidth;
  int m_visibleHeight;
  CATDlgNotification* m_pSelect;
  CATDlgNotification* m_pActivate;
};

#endif
