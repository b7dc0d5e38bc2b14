/*
 * Holds the text of an editor as separate lines in a line store and tells others when it changes.
 * Whole texts are split at '\n' on the way in and joined on the way out. Changes by the program
 * and by the user both end in Changed, which runs the input callback and then raises the modify
 * notification. A password editor holds the real text but hands out asterisks, so inner code works
 * with HeldText and outer callers get GetText.
 */
#include "CATDlgEditor.h"

#include <string>
#include <utility>

#include "CATDlgNotification.h"

CATImplementClass(CATDlgEditor, Implementation, CATDialog, CATNull)

namespace {

// One asterisk per character, not per byte, so the mask has the length the user typed.
CATUnicodeString Mask(const CATUnicodeString& iText) {
  const int length = iText.GetLengthInChar();
  return length > 0 ? CATUnicodeString(length, CATUnicodeChar('*')) : CATUnicodeString();
}

}  // namespace

CATDlgEditor::CATDlgEditor(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle),
      m_visibleWidth(0),
      m_visibleHeight(0),
      m_firstVisibleLine(0),
      m_pInputCallback(nullptr),
      m_pInputData(nullptr),
      m_bInInputCallback(false),
      m_pModify(new CATDlgNotification("CATDlgEditModifyNotification")) {}

CATDlgEditor::~CATDlgEditor() { m_pModify->Release(); }

// No lines and a single empty line both give an empty text, so the line count cannot be told from
// it.
CATUnicodeString CATDlgEditor::HeldText() const {
  std::string text;
  text.reserve(m_lines.LiveBytes() + m_lines.size());
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (i > 0) text += '\n';
    m_lines.AppendTo(text, i);
  }
  return CATUnicodeString(std::move(text));
}

// A null text leaves no line. Otherwise there is always one line more than there are '\n': "a\n"
// gives "a" and an empty line.
void CATDlgEditor::HoldText(const CATUnicodeString& iText) {
  m_lines.Clear();
  if (iText.IsNull()) return;
  const std::string& bytes = iText.StdString();
  size_t start = 0;
  for (;;) {
    const size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
      m_lines.Append(bytes.data() + start, bytes.size() - start);
      break;
    }
    m_lines.Append(bytes.data() + start, end - start);
    start = end + 1;
  }
}

void CATDlgEditor::SetText(const CATUnicodeString& iText, int iNotify) {
  // Writing back the asterisks a password editor shows leaves the password typed.
  if (IsPassword() && iText == Mask(HeldText())) return;
  HoldText(iText);
  Changed(false, iNotify);
}

CATUnicodeString CATDlgEditor::GetText() const {
  return IsPassword() ? Mask(HeldText()) : HeldText();
}

// Counts the line breaks too: lines "ab" and "cd" make 5. It is the real length for a password as
// well.
int CATDlgEditor::GetTextLength() const { return HeldText().GetLengthInChar(); }

void CATDlgEditor::GetLine(CATUnicodeString& oLine, int iLine) const {
  // A negative line asks for the whole text; one past the end gives an empty text.
  if (iLine < 0) {
    oLine = GetText();
    return;
  }
  if (iLine >= GetLineCount()) {
    oLine = CATUnicodeString();
    return;
  }
  const CATUnicodeString line = m_lines.Line(static_cast<size_t>(iLine));
  oLine = IsPassword() ? Mask(line) : line;
}

void CATDlgEditor::SetLine(const CATUnicodeString& iText, int iLine, int iNotify) {
  // A line outside the range, -1 included, is appended rather than refused.
  if (iLine < 0 || iLine >= GetLineCount())
    m_lines.Append(iText);
  else
    m_lines.Replace(static_cast<size_t>(iLine), iText);
  Changed(false, iNotify);
}

// The lines are packed in the editor's own blocks: the text is copied there all the same.
void CATDlgEditor::SetLine(CATUnicodeString&& ioText, int iLine, int iNotify) {
  const CATUnicodeString text(std::move(ioText));
  // The local is a const lvalue, so this reaches the overload above and not this one again.
  SetLine(text, iLine, iNotify);
}

// A negative line clears everything. A line past the end changes nothing and notifies nobody.
void CATDlgEditor::ClearLine(int iLine, int iNotify) {
  if (iLine < 0)
    m_lines.Clear();
  else if (iLine < GetLineCount())
    m_lines.Erase(static_cast<size_t>(iLine));
  else
    return;
  Changed(false, iNotify);
}

void CATDlgEditor::SetFirstVisibleLine(int iLine) {
  const int last = GetLineCount() - 1;
  // Clamped to the lines there are: with 5 lines, asking for 9 stores 4.
  m_firstVisibleLine = iLine < 0 || last < 0 ? 0 : (iLine > last ? last : iLine);
}

int CATDlgEditor::GetFirstVisibleLine() const {
  // Lines removed since it was set: the view shows the last line there is.
  const int last = GetLineCount() - 1;
  return last < 0 ? 0 : (m_firstVisibleLine > last ? last : m_firstVisibleLine);
}

void CATDlgEditor::SetInputCallback(CATDlgEditorInputCallback iCallback, void* iData) {
  m_pInputCallback = iCallback;
  m_pInputData = iData;
}

CATNotification* CATDlgEditor::GetEditModifyNotification() const { return m_pModify; }

// The user's way of changing the text: replaces iLength characters from iStart and always
// notifies. Returns 0 for a read-only editor or a range outside the text.
int CATDlgEditor::Edit(int iStart, int iLength, const CATUnicodeString& iText) {
  if (IsReadOnly()) return 0;
  CATUnicodeString text = HeldText();
  const int length = text.GetLengthInChar();
  // The length is compared with what remains, as iStart + iLength could overflow. With 5
  // characters, start 3 and length 3 is refused since 3 > 2, while start 5 and length 0 appends.
  if (iStart < 0 || iLength < 0 || iStart > length || iLength > length - iStart) return 0;
  text.ReplaceSubString(iStart, iLength, iText);
  HoldText(text);
  Changed(true, 1);
  return 1;
}

void CATDlgEditor::Changed(bool iByUser, int iNotify) {
  // Only the program can keep a change silent; a user's change is always announced.
  if (!iByUser && !iNotify) return;
  // A callback that changes the text comes back here. The flag stops it from calling itself
  // without end, while the nested change still raises its notification.
  if (m_pInputCallback && !m_bInInputCallback) {
    m_bInInputCallback = true;
    // A copy, so the text the callback receives stays valid even if it changes the lines.
    const CATUnicodeString text = HeldText();
    m_pInputCallback(text, m_pInputData);
    m_bInInputCallback = false;
  }
  RaiseNotification(m_pModify);
}

CATUnicodeString CATDlgEditor::GetPrintedContent() const {
  // Always four asterisks, so the printout does not give away the length either.
  if (IsPassword()) return "\"****\"";
  std::string text("\"");
  // Room for the two characters of each printed "\n" and for the two quotes.
  text.reserve(m_lines.LiveBytes() + 2 * m_lines.size() + 2);
  for (size_t i = 0; i < m_lines.size(); ++i) {
    if (i > 0) text += "\\n";
    m_lines.AppendTo(text, i);
  }
  text += '"';
  CATUnicodeString content(std::move(text));
  if (GetFirstVisibleLine() > 0) {
    CATUnicodeString line;
    line.BuildFromNum(GetFirstVisibleLine());
    content += CATUnicodeString(" first line ") + line;
  }
  return content;
}
