// An editor: a text of one or more lines (CATDlgEdtMultiline), read-only with
// CATDlgEdtReadOnly, masked with CATDlgEdtPassword.
//
// The text is held as lines: the text is the lines joined by line breaks, and the empty text
// has no line. Program changes (SetText, SetLine, ClearLine) send the modify notification only
// with iNotify 1; a change with iNotify 1 also calls the input callback. The user's changes
// (Edit, used by the driver) always call the input callback with the new text and then send
// the modify notification. A text set while the editor's input callback runs does not call
// that callback again.
//
// Scrolling: the first visible line (from 0) is where the view starts; it stays within the
// lines (0 for an empty editor) and follows when lines go. The printout shows it when not 0.
//
// Password style: the editor keeps the exact text typed, whatever the edit (typing, deleting,
// replacing a selection, pasting), and hands that text to the input callback; what it shows,
// and what GetText and GetLine give, is one "*" per character. Setting the text it shows
// (those asterisks) changes nothing. The driver's printout shows "****" whatever the length.
#ifndef CATDlgEditor_h
#define CATDlgEditor_h

#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "CATDialog.h"
#include "CATDlgLineStore.h"

class CATDlgNotification;

// Called with the editor's new text and the data given to SetInputCallback; the result is
// not used.
typedef int (*CATDlgEditorInputCallback)(const CATUnicodeString& iNewText, void* iData);

class CATDlgEditor : public CATDialog {
  CATDeclareClass
 public:
  CATDlgEditor(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgEditor() override;

  void SetText(const CATUnicodeString& iText, int iNotify = 0);
  // The text shown (asterisks for a password editor).
  CATUnicodeString GetText() const;
  // The number of characters of the text held.
  int GetTextLength() const;

  int GetLineCount() const { return static_cast<int>(m_lines.size()); }
  // Line iLine (from 0) as shown; iLine -1 gives the whole text. A line that does not exist
  // gives the empty text.
  void GetLine(CATUnicodeString& oLine, int iLine = -1) const;
  // Replaces line iLine; iLine -1 (or past the last line) appends a line.
  void SetLine(const CATUnicodeString& iText, int iLine = -1, int iNotify = 0);
  // The same for a text the caller gives up: it is left empty.
  void SetLine(CATUnicodeString&& ioText, int iLine = -1, int iNotify = 0);
  // Removes line iLine (the later lines move up); iLine -1 removes every line.
  void ClearLine(int iLine = -1, int iNotify = 0);

  void SetVisibleTextWidth(int iWidth) { m_visibleWidth = iWidth; }
  int GetVisibleTextWidth() const { return m_visibleWidth; }
  void SetVisibleTextHeight(int iHeight) { m_visibleHeight = iHeight; }
  int GetVisibleTextHeight() const { return m_visibleHeight; }
  // Scrolls so that line iLine is the first visible one (clamped to the lines there are).
  void SetFirstVisibleLine(int iLine);
  int GetFirstVisibleLine() const;

  void SetInputCallback(CATDlgEditorInputCallback iCallback, void* iData);
  CATNotification* GetEditModifyNotification() const;

  // The user's change: the iLength characters from iStart (counted in characters from 0) are
  // replaced by iText. Typing is a replacement of nothing, a deletion a replacement by nothing,
  // a replaced selection or a paste a replacement of the selected range. Returns 0 (nothing
  // done) for a range outside the text or a read-only editor, else 1.
  int Edit(int iStart, int iLength, const CATUnicodeString& iText);

  int IsPassword() const { return (GetStyle() & CATDlgEdtPassword) && !(GetStyle() & CATDlgEdtMultiline) ? 1 : 0; }
  int IsReadOnly() const { return (GetStyle() & CATDlgEdtReadOnly) ? 1 : 0; }

  CATUnicodeString GetPrintedContent() const override;

 private:
  CATUnicodeString HeldText() const;
  void HoldText(const CATUnicodeString& iText);
  // After a change: the input callback (unless it runs already) and the notification.
  void Changed(bool iByUser, int iNotify);

  // The lines, packed: an output editor takes tens of thousands of them.
  CATDlgLineStore m_lines;
  int m_visibleWidth;
  int m_visibleHeight;
  int m_firstVisibleLine;
  CATDlgEditorInputCallback m_pInputCallback;
  void* m_pInputData;
  bool m_bInInputCallback;
  CATDlgNotification* m_pModify;
};

#endif
