// The lines of a text, packed: the characters of many lines share large blocks, and a line is a
// block, an offset and a length (12 bytes). An output editor takes tens of thousands of short
// lines; held one string each, every line costs an object and a heap allocation of its own, and
// the memory a large text takes grows faster than its characters.
//
// The places of the lines come in chunks of a few thousand that never move either: an array
// of places grown as a whole would copy all of them at each growth, into ever larger
// allocations.
//
// Lines are appended at the end of the newest block; a line longer than a block gets a block of
// its own. Blocks never move, so a line's bytes stay where they are until the store changes.
// A replaced line is rewritten in place when the new text is not longer, else appended anew; the
// bytes a replaced or removed line leaves are counted, and once they outweigh the lines still
// held (and a block), the lines are copied into fresh blocks and the old ones given back.
//
// Lines are bytes (the UTF-8 of the text): a line may be empty, and holds any byte.
#ifndef CATDlgLineStore_h
#define CATDlgLineStore_h

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CATUnicodeString;

class CATDlgLineStore {
 public:
  // The size of a block of characters.
  static const size_t kBlockBytes = 64 * 1024;

  CATDlgLineStore() = default;
  CATDlgLineStore(const CATDlgLineStore&) = delete;
  CATDlgLineStore& operator=(const CATDlgLineStore&) = delete;

  size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }

  // The bytes of line iIndex (which must exist); valid until the store changes.
  const char* Data(size_t iIndex) const;
  size_t Length(size_t iIndex) const { return At(iIndex).length; }
  CATUnicodeString Line(size_t iIndex) const;
  // Appends the bytes of line iIndex to ioText.
  void AppendTo(std::string& ioText, size_t iIndex) const { ioText.append(Data(iIndex), Length(iIndex)); }

  // Adds a line at the end. The bytes may be those of a line of this store.
  void Append(const char* iBytes, size_t iLength);
  void Append(const CATUnicodeString& iLine);
  // Replaces line iIndex (which must exist). The bytes may be those of a line of this store.
  void Replace(size_t iIndex, const char* iBytes, size_t iLength);
  void Replace(size_t iIndex, const CATUnicodeString& iLine);
  // Removes line iIndex (which must exist); the later lines move up.
  void Erase(size_t iIndex);
  // Removes every line and gives back the memory.
  void Clear();

  // What the store holds, for tests: the blocks, and the bytes of the lines held and of the
  // lines replaced or removed that are not given back yet.
  size_t BlockCount() const { return m_blocks.size(); }
  size_t LiveBytes() const { return m_liveBytes; }
  size_t WastedBytes() const { return m_wastedBytes; }

 private:
  struct Entry {
    uint32_t block;
    uint32_t offset;
    uint32_t length;
  };
  static_assert(sizeof(Entry) == 12, "a line's place takes 12 bytes");

  static const size_t kChunkEntries = 4096;
  Entry& At(size_t iIndex) { return m_entryChunks[iIndex / kChunkEntries][iIndex % kChunkEntries]; }
  const Entry& At(size_t iIndex) const { return m_entryChunks[iIndex / kChunkEntries][iIndex % kChunkEntries]; }
  // Writes iLength bytes into the blocks; where they went.
  Entry Place(const char* iBytes, size_t iLength);
  // The lines into fresh blocks once the bytes left behind outweigh them.
  void CompactIfWasteful();

  std::vector<std::unique_ptr<Entry[]>> m_entryChunks;
  size_t m_count = 0;
  std::vector<std::unique_ptr<char[]>> m_blocks;
  // The block lines are appended to and the bytes used in it; a full one while there is none.
  size_t m_tail = 0;
  size_t m_tailUsed = kBlockBytes;
  size_t m_liveBytes = 0;
  size_t m_wastedBytes = 0;
};

#endif
