// The packed lines of an editor, checked against a plain list of strings after each change:
// empty lines, lines longer than a block, lines that do not fit the rest of a block, text
// outside ASCII, replacements by the store's own bytes, and the memory given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CATDlgEditor.h"
#include "CATDlgLineStore.h"
#include "TSTDialogFixture.h"

namespace {

const size_t kLineStoreBlock = CATDlgLineStore::kBlockBytes;

struct LineStoreOp {
  enum Kind { Append, Replace, ReplaceByLine, Erase, Clear } kind;
  size_t index;      // the line replaced or removed
  std::string text;  // the text appended or written
  size_t from;       // ReplaceByLine: the line whose bytes are written
};

LineStoreOp AppendOp(std::string iText) { return {LineStoreOp::Append, 0, std::move(iText), 0}; }
LineStoreOp ReplaceOp(size_t iIndex, std::string iText) { return {LineStoreOp::Replace, iIndex, std::move(iText), 0}; }
LineStoreOp ReplaceByLineOp(size_t iIndex, size_t iFrom) { return {LineStoreOp::ReplaceByLine, iIndex, "", iFrom}; }
LineStoreOp EraseOp(size_t iIndex) { return {LineStoreOp::Erase, iIndex, "", 0}; }
LineStoreOp ClearOp() { return {LineStoreOp::Clear, 0, "", 0}; }

void ExpectLineStoreHolds(const CATDlgLineStore& iStore, const std::vector<std::string>& iExpected) {
  ASSERT_EQ(iStore.size(), iExpected.size());
  size_t bytes = 0;
  for (size_t i = 0; i < iExpected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(iStore.Data(i), iStore.Length(i)), iExpected[i]);
    EXPECT_EQ(iStore.Line(i), CATUnicodeString(iExpected[i]));
    bytes += iExpected[i].size();
  }
  EXPECT_EQ(iStore.LiveBytes(), bytes);
  // The bytes left behind never outweigh the lines held (and a block).
  EXPECT_LE(iStore.WastedBytes(), std::max(iStore.LiveBytes(), kLineStoreBlock));
}

}  // namespace

TEST(LineStoreTest, LinesReadBackAsWrittenWhateverTheirSizeAndPlace) {
  const std::string big(kLineStoreBlock + 1, 'b');
  const std::string block(kLineStoreBlock, 'k');
  const std::string huge(3 * kLineStoreBlock + 7, 'h');
  // Fills the rest of a first block but for 3 bytes.
  const std::string nearlyFull(kLineStoreBlock - 3, 'n');
  const std::string accents = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";  // été € 😀
  struct Case {
    const char* name;
    std::vector<LineStoreOp> ops;
  } cases[] = {
      {"empty lines among others",
       {AppendOp(""), AppendOp("a"), AppendOp(""), AppendOp(""), AppendOp("b"), ReplaceOp(1, ""), EraseOp(0),
        ReplaceOp(0, "c"), AppendOp("")}},
      {"a line longer than a block comes first",
       {AppendOp(big), AppendOp("after"), AppendOp(huge), AppendOp("last")}},
      {"lines of exactly a block and of more between short ones",
       {AppendOp("x"), AppendOp(block), AppendOp("y"), AppendOp(big), AppendOp("z")}},
      {"a line that does not fit the rest of its block goes whole to the next",
       {AppendOp(nearlyFull), AppendOp(accents), AppendOp("abc"), AppendOp("de")}},
      {"replaced by a longer, a shorter and a long text",
       {AppendOp("one"), AppendOp("two"), AppendOp("three"), ReplaceOp(1, "a longer second line"), ReplaceOp(2, "3"),
        ReplaceOp(0, big), ReplaceOp(0, "short again")}},
      {"replaced by the bytes of another line and of itself",
       {AppendOp("first"), AppendOp("second line"), AppendOp(big), ReplaceByLineOp(0, 1), ReplaceByLineOp(1, 1),
        ReplaceByLineOp(1, 2), ReplaceByLineOp(2, 0)}},
      {"removed lines move the later ones up",
       {AppendOp("a"), AppendOp(big), AppendOp("c"), AppendOp("d"), EraseOp(1), EraseOp(2), EraseOp(0)}},
      {"cleared then appended",
       {AppendOp("a"), AppendOp(big), ClearOp(), AppendOp("new"), AppendOp(""), AppendOp(accents)}},
      {"text outside ASCII",
       {AppendOp(accents), AppendOp("\xE4\xB8\xAD\xE6\x96\x87"), ReplaceOp(0, "\xC3\xBC"), AppendOp(accents + big)}},
      {"bytes other than text, a NUL among them", {AppendOp(std::string("a\0b", 3)), AppendOp("\n")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CATDlgLineStore store;
    std::vector<std::string> expected;
    for (size_t step = 0; step < c.ops.size(); ++step) {
      SCOPED_TRACE(step);
      const LineStoreOp& op = c.ops[step];
      switch (op.kind) {
        case LineStoreOp::Append:
          store.Append(op.text.data(), op.text.size());
          expected.push_back(op.text);
          break;
        case LineStoreOp::Replace:
          store.Replace(op.index, op.text.data(), op.text.size());
          expected[op.index] = op.text;
          break;
        case LineStoreOp::ReplaceByLine:
          store.Replace(op.index, store.Data(op.from), store.Length(op.from));
          expected[op.index] = expected[op.from];
          break;
        case LineStoreOp::Erase:
          store.Erase(op.index);
          expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(op.index));
          break;
        case LineStoreOp::Clear:
          store.Clear();
          expected.clear();
          EXPECT_EQ(store.BlockCount(), 0u);
          EXPECT_EQ(store.WastedBytes(), 0u);
          break;
      }
      ExpectLineStoreHolds(store, expected);
    }
  }
}

// A line rewritten again and again, or lines appended and removed in turn, must not make the
// store grow without end: the bytes left behind are given back.
TEST(LineStoreTest, BytesLeftByReplacedAndRemovedLinesAreGivenBack) {
  CATDlgLineStore store;
  store.Append("kept", 4);
  store.Append("rewritten", 9);
  const std::string longer(100, 'r');
  for (int i = 0; i < 20000; ++i) {
    // Longer and shorter in turn: rewritten elsewhere, then in place.
    std::string text = (i % 2 ? longer : longer + "++") + std::to_string(i);
    store.Replace(1, text.data(), text.size());
    store.Append(text.data(), text.size());
    store.Erase(2);
  }
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(std::string(store.Data(0), store.Length(0)), "kept");
  EXPECT_EQ(std::string(store.Data(1), store.Length(1)), longer + "19999");
  // 20,000 rewrites of a hundred bytes and as many lines come and gone: about 4 MB written.
  EXPECT_LE(store.BlockCount(), 3u);
  EXPECT_LE(store.WastedBytes(), 2 * kLineStoreBlock);
}

using EditorLinesTest = TSTDialogTest;

// The editor keeps its text whatever its lines: empty ones, one longer than a block of the
// store, text outside ASCII; read back whole, by line and in the printout.
TEST_F(EditorLinesTest, TextOfAnySizeReadsBackWholeByLineAndInThePrintout) {
  CATDlgEditor* editor = new CATDlgEditor(m_pDialog, "e", CATDlgEdtMultiline);
  const std::string big(kLineStoreBlock + 10, 'x');
  const std::string accents = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC";  // été €
  const std::vector<std::string> lines = {"", accents, big, "", "end", ""};
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\n" : "") + lines[i];
  editor->SetText(CATUnicodeString(text));
  ASSERT_EQ(editor->GetLineCount(), static_cast<int>(lines.size()));
  EXPECT_EQ(editor->GetText().StdString(), text);
  EXPECT_EQ(editor->GetTextLength(), CATUnicodeString(text).GetLengthInChar());
  std::string printed = "\"";
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    CATUnicodeString line;
    editor->GetLine(line, static_cast<int>(i));
    EXPECT_EQ(line.StdString(), lines[i]);
    printed += (i > 0 ? "\\n" : "") + lines[i];
  }
  EXPECT_EQ(editor->GetPrintedContent().StdString(), printed + "\"");
  CATUnicodeString moved(accents.c_str());
  editor->SetLine(std::move(moved), 0);
  EXPECT_TRUE(moved.IsNull());  // a text given up is left empty
  editor->ClearLine(2);
  CATUnicodeString line;
  editor->GetLine(line, 0);
  EXPECT_EQ(line.StdString(), accents);
  editor->GetLine(line, 2);
  EXPECT_EQ(line.StdString(), "");
  editor->ClearLine();
  editor->SetLine("again");
  EXPECT_EQ(editor->GetText().StdString(), "again");
}

// Tens of thousands of lines: removals move the later ones up across the chunks of places, and
// the lines copied into fresh blocks when the bytes left behind are given back stay in order.
TEST(LineStoreTest, ManyLinesKeepTheirOrderThroughRemovalsAndCopies) {
  CATDlgLineStore store;
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) {
    expected.push_back(i % 7 == 0 ? std::string() : "line " + std::to_string(i));
    store.Append(expected.back().data(), expected.back().size());
  }
  for (size_t index : {size_t(0), size_t(4095), size_t(8191), size_t(12000), size_t(19995)}) {
    store.Erase(index);
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index));
  }
  ExpectLineStoreHolds(store, expected);
  // Longer texts in place of the first lines: written elsewhere.
  const std::string longer(200, 'L');
  for (size_t i = 0; i < 3000; ++i) {
    expected[i] = longer + std::to_string(i);
    store.Replace(i, expected[i].data(), expected[i].size());
  }
  ExpectLineStoreHolds(store, expected);
  // Short texts in their place: most of the bytes written so far are left behind.
  for (size_t i = 0; i < 3000; ++i) {
    expected[i] = "s" + std::to_string(i);
    store.Replace(i, expected[i].data(), expected[i].size());
  }
  ExpectLineStoreHolds(store, expected);
  EXPECT_LE(store.BlockCount(), (store.LiveBytes() + store.WastedBytes()) / kLineStoreBlock + 2);
  store.Clear();
  EXPECT_EQ(store.size(), 0u);
  store.Append("after", 5);
  ExpectLineStoreHolds(store, {"after"});
}
