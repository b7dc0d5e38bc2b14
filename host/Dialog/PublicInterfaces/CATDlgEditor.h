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
  // The same for a text the caller gives up: it is moved into the editor, not copied.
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

  // The lines, in blocks of many lines that never move. An output editor takes many lines: a
  // growing array would move all of them at each growth, and a block every few lines (as a
  // deque allocates) costs an allocation each from a heap that a large update leaves fragmented.
  // A block is raw storage: a line is made in its slot when it is appended, so a new block
  // costs one allocation and writes nothing until its lines come.
  class Lines {
   public:
    Lines() = default;
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;
    ~Lines() { clear(); }
    size_t size() const { return m_count; }
    CATUnicodeString& operator[](size_t iIndex) { return Slot(iIndex); }
    const CATUnicodeString& operator[](size_t iIndex) const {
      return const_cast<Lines*>(this)->Slot(iIndex);
    }
    void push_back(CATUnicodeString&& ioLine) {
      if (m_count == m_blocks.size() * kBlockLines) m_blocks.push_back(std::unique_ptr<Block>(new Block));
      new (&m_blocks[m_count / kBlockLines]->slots[m_count % kBlockLines]) CATUnicodeString(std::move(ioLine));
      ++m_count;
    }
    void clear() {
      while (m_count > 0) Slot(--m_count).~CATUnicodeString();
      m_blocks.clear();
    }
    // Removes line iIndex; the later lines move up.
    void erase(size_t iIndex) {
      for (; iIndex + 1 < m_count; ++iIndex) Slot(iIndex) = std::move(Slot(iIndex + 1));
      Slot(--m_count).~CATUnicodeString();
    }

   private:
    static const size_t kBlockLines = 1024;
    struct Block {
      typename std::aligned_storage<sizeof(CATUnicodeString), alignof(CATUnicodeString)>::type slots[kBlockLines];
    };
    CATUnicodeString& Slot(size_t iIndex) {
      return *std::launder(reinterpret_cast<CATUnicodeString*>(&m_blocks[iIndex / kBlockLines]->slots[iIndex % kBlockLines]));
    }
    std::vector<std::unique_ptr<Block>> m_blocks;
    size_t m_count = 0;
  };
  Lines m_lines;
  int m_visibleWidth;
  int m_visibleHeight;
  int m_firstVisibleLine;
  CATDlgEditorInputCallback m_pInputCallback;
  void* m_pInputData;
  bool m_bInInputCallback;
  CATDlgNotification* m_pModify;
};

#endif
