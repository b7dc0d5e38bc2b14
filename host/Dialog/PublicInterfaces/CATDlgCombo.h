// A combo box: a list of lines (rows from 0), the selected line (-1: none) and the field text.
// A drop-down combo (CATDlgCmbDropDown) shows the selected line in its field; a combo with
// entry (CATDlgCmbEntry) also takes a text the user types.
//
// A drop-down combo without entry always shows a line when it has one: when its empty list gets
// a line (the first fill, or a refill after ClearLine), line 0 becomes the selected line, without
// a notification. SetSelect(-1) may still leave it without selection afterwards.
//
// SetSelect sends the select notification only with iNotify 1, as the user's choice (Choose)
// always does; typing into a combo with entry (TypeField) sends the modify notification.
#ifndef CATDlgCombo_h
#define CATDlgCombo_h

#include <vector>

#include "CATDialog.h"

class CATDlgNotification;

class CATDlgCombo : public CATDialog {
  CATDeclareClass
 public:
  CATDlgCombo(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgCombo() override;

  // iAction CATDlgDataAdd inserts the line at iLine (-1 or past the end: appends);
  // CATDlgDataModify replaces line iLine (past the end: appends).
  void SetLine(const CATUnicodeString& iText, int iLine = -1, CATDlgDataModifier iAction = CATDlgDataAdd);
  // Line iLine; 0 and the text unchanged when there is no such line, else 1.
  int GetLine(CATUnicodeString& oText, int iLine) const;
  int GetLineCount() const { return static_cast<int>(m_lines.size()); }
  // Removes line iLine (the later lines move up); -1 removes every line. The selection follows
  // its line; a removed selected line leaves nothing selected.
  void ClearLine(int iLine = -1);

  // Selects line iRow (-1: none) and shows it in the field.
  void SetSelect(int iRow, int iNotify = 0);
  // Selects the first line with this text; nothing changes when no line has it.
  void SetSelect(const CATUnicodeString& iText, int iNotify = 0);
  int GetSelect() const { return m_selected; }

  // The field text: the selected line, or what was typed or set. SetField selects the first line
  // equal to the text (none when no line is).
  void SetField(const CATUnicodeString& iText);
  CATUnicodeString GetField() const { return m_field; }

  void SetVisibleTextWidth(int iWidth) { m_visibleWidth = iWidth; }
  int GetVisibleTextWidth() const { return m_visibleWidth; }

  CATNotification* GetComboSelectNotification() const;
  CATNotification* GetComboModifyNotification() const;

  // The user chooses line iRow; 0 (nothing done) when there is no such line.
  int Choose(int iRow);
  // The user types the field text of a combo with entry; 0 (nothing done) for another combo.
  int TypeField(const CATUnicodeString& iText);

  int AllowsEntry() const { return (GetStyle() & CATDlgCmbEntry) ? 1 : 0; }

  CATUnicodeString GetPrintedContent() const override;

 private:
  std::vector<CATUnicodeString> m_lines;
  int m_selected;
  CATUnicodeString m_field;
  int m_visibleWidth;
  CATDlgNotification* m_pSelect;
  CATDlgNotification* m_pModify;
};

#endif
