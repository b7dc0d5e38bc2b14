/*
 * Stores lines of text packed one after another in large blocks, with a small entry per line
 * giving block, offset and length. Adding copies the bytes to the end of the tail block; replacing
 * and erasing leave gaps that are only counted. When the gaps outweigh the text, CompactIfWasteful
 * copies the lines into fresh blocks. Blocks never move while lines are added, but a pointer from
 * Data does not survive a compaction or Clear.
 */
#include "CATDlgLineStore.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "CATUnicodeString.h"

namespace {

// Entries keep 32-bit lengths. Without the check a line of exactly 2^32 bytes would be stored as
// empty.
uint32_t LineLength(size_t iLength) {
  if (iLength > std::numeric_limits<uint32_t>::max()) throw std::length_error("a line of more than 4 GB");
  return static_cast<uint32_t>(iLength);
}

}  // namespace

// The values come from the class; these lines give the constants storage, needed where one is
// bound to a reference.
const size_t CATDlgLineStore::kBlockBytes;
const size_t CATDlgLineStore::kChunkEntries;

// The bytes have no terminating zero, so use them with Length. An empty line has no block of its
// own, and its entry must not be used to index m_blocks.
const char* CATDlgLineStore::Data(size_t iIndex) const {
  const Entry& entry = At(iIndex);
  return entry.length == 0 ? "" : m_blocks[entry.block].get() + entry.offset;
}

CATUnicodeString CATDlgLineStore::Line(size_t iIndex) const {
  return Length(iIndex) == 0 ? CATUnicodeString() : CATUnicodeString(Data(iIndex), Length(iIndex));
}

// Copies the bytes in and returns where they went; the counters of live and wasted bytes are left
// to the callers.
CATDlgLineStore::Entry CATDlgLineStore::Place(const char* iBytes, size_t iLength) {
  const uint32_t length = LineLength(iLength);
  if (length == 0) return Entry{0, 0, 0};
  if (m_blocks.size() >= std::numeric_limits<uint32_t>::max()) throw std::length_error("too many blocks of lines");
  if (iLength > kBlockBytes) {
    // A block of its own; the block lines are appended to stays as it is.
    std::unique_ptr<char[]> block(new char[iLength]);
    std::memcpy(block.get(), iBytes, iLength);
    m_blocks.push_back(std::move(block));
    return Entry{static_cast<uint32_t>(m_blocks.size() - 1), 0, length};
  }
  // Also true for an empty store, where m_tailUsed equals kBlockBytes. The room left in the old
  // tail is given up and not counted as waste.
  if (kBlockBytes - m_tailUsed < iLength) {
    // The bytes may be those of a line held here: blocks do not move, so they stay readable
    // while the new block is added.
    m_blocks.push_back(std::unique_ptr<char[]>(new char[kBlockBytes]));
    m_tail = m_blocks.size() - 1;
    m_tailUsed = 0;
  }
  char* target = m_blocks[m_tail].get() + m_tailUsed;
  std::memcpy(target, iBytes, iLength);
  const Entry entry{static_cast<uint32_t>(m_tail), static_cast<uint32_t>(m_tailUsed), length};
  m_tailUsed += iLength;
  return entry;
}

void CATDlgLineStore::Append(const char* iBytes, size_t iLength) {
  // A chunk is added only when the existing ones are full. Should Place throw afterwards, m_count
  // is unchanged and the next Append uses the spare chunk.
  if (m_count / kChunkEntries == m_entryChunks.size()) m_entryChunks.emplace_back(new Entry[kChunkEntries]);
  At(m_count) = Place(iBytes, iLength);
  ++m_count;
  m_liveBytes += iLength;
}

void CATDlgLineStore::Append(const CATUnicodeString& iLine) {
  const std::string& bytes = iLine.StdString();
  Append(bytes.data(), bytes.size());
}

// A text that fits goes over the old one, and a longer one is placed anew. Replacing 10 bytes by 4
// wastes 6; replacing them by 15 wastes all 10. An empty text wastes the old bytes as well.
void CATDlgLineStore::Replace(size_t iIndex, const char* iBytes, size_t iLength) {
  const size_t oldLength = At(iIndex).length;
  if (iLength > 0 && iLength <= oldLength) {
    // In place; memmove, as the bytes may be part of the line itself.
    Entry& entry = At(iIndex);
    std::memmove(m_blocks[entry.block].get() + entry.offset, iBytes, iLength);
    entry.length = static_cast<uint32_t>(iLength);
  } else {
    At(iIndex) = Place(iBytes, iLength);
  }
  m_liveBytes = m_liveBytes - oldLength + iLength;
  m_wastedBytes += oldLength - (iLength > 0 && iLength <= oldLength ? iLength : 0);
  CompactIfWasteful();
}

void CATDlgLineStore::Replace(size_t iIndex, const CATUnicodeString& iLine) {
  const std::string& bytes = iLine.StdString();
  Replace(iIndex, bytes.data(), bytes.size());
}

void CATDlgLineStore::Erase(size_t iIndex) {
  const size_t length = At(iIndex).length;
  // Only the entries move down, not the text, so the cost grows with the number of lines after
  // this one.
  for (size_t i = iIndex; i + 1 < m_count; ++i) At(i) = At(i + 1);
  --m_count;
  m_liveBytes -= length;
  m_wastedBytes += length;
  CompactIfWasteful();
}

void CATDlgLineStore::Clear() {
  m_entryChunks.clear();
  m_count = 0;
  m_blocks.clear();
  m_tail = 0;
  // Marks the tail as full, so the next Place adds a block before m_tail is used as an index.
  m_tailUsed = kBlockBytes;
  m_liveBytes = 0;
  m_wastedBytes = 0;
}

void CATDlgLineStore::CompactIfWasteful() {
  // Waste must exceed both a whole block and the live text. Small stores are thus never compacted,
  // and each compaction copies less than it frees.
  if (m_wastedBytes <= kBlockBytes || m_wastedBytes <= m_liveBytes) return;
  // The lines are copied into fresh blocks; should memory run out on the way, the store is left
  // as it was.
  std::vector<Entry> entries(m_count);
  std::vector<std::unique_ptr<char[]>> oldBlocks;
  oldBlocks.swap(m_blocks);
  const size_t oldTail = m_tail, oldTailUsed = m_tailUsed;
  // Forces Place to start a new block, as m_blocks is now empty.
  m_tailUsed = kBlockBytes;
  try {
    for (size_t i = 0; i < m_count; ++i) {
      const Entry& entry = At(i);
      entries[i] = entry.length == 0 ? Entry{0, 0, 0} : Place(oldBlocks[entry.block].get() + entry.offset, entry.length);
    }
  } catch (...) {
    m_blocks.swap(oldBlocks);
    m_tail = oldTail;
    m_tailUsed = oldTailUsed;
    throw;
  }
  // The entries change only once every line has been copied; until then they describe oldBlocks,
  // which the catch above can put back.
  for (size_t i = 0; i < m_count; ++i) At(i) = entries[i];
  m_wastedBytes = 0;
}
