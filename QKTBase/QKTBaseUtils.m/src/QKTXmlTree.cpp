// A compact copy of one XML element (see QKTXmlTree.h).
#include "QKTXmlTree.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "CATDOMDirectAccess.h"
#include "CATIDOMCDATASection.h"
#include "CATIDOMNode.h"
#include "CATIDOMText.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"
#include "QKTINodeAttributes.h"


// ---------------------------------------------------------------------------------------------
// The name table
// ---------------------------------------------------------------------------------------------

namespace {

// Names in chunks that never move, so a name's text stays where it is while the table grows;
// an id is its place. The map finds the id of a text.
class QKTXmlNameTable {
 public:
  static QKTXmlNameTable& Get() {
    // Never emptied: trees all over the process hold its ids, also during the process's exit.
    static QKTXmlNameTable* s_pTable = new QKTXmlNameTable();
    return *s_pTable;
  }
  QKTXmlName Find(std::string_view iName) {
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found = m_Ids.find(iName);
    return found == m_Ids.end() ? 0 : found->second;
  }
  // 0 when the table is full or the name too long (only for iForValue).
  QKTXmlName Enter(std::string_view iName, bool ibForValue) {
    std::lock_guard<std::mutex> lock(m_Lock);
    const auto found = m_Ids.find(iName);
    if (found != m_Ids.end()) return found->second;
    // Values are names only while the table is small and the values short: a server whose
    // entry names never repeat must not grow the table without end.
    if (ibForValue && (iName.size() > kLongestValueName || m_Count >= kMostValueNames)) return 0;
    if (m_Count >= kChunkSize * kChunks) return 0;
    Entry& entry = At(m_Count, true);
    entry.text.assign(iName.data(), iName.size());
    entry.hash = 0;
    entry.hash %= CATUnicodeString(entry.text);
    const QKTXmlName id = static_cast<QKTXmlName>(m_Count++);
    m_Ids.emplace(std::string_view(entry.text), id);
    return id;
  }
  const std::string& Text(QKTXmlName iName) { return At(iName, false).text; }
  unsigned int Hash(QKTXmlName iName) { return At(iName, false).hash; }

 private:
  struct Entry {
    std::string text;
    unsigned int hash = 0;
  };
  static const size_t kChunkSize = 1024;
  static const size_t kChunks = 16384;
  static const size_t kLongestValueName = 64;
  static const size_t kMostValueNames = 65536;

  QKTXmlNameTable() {
    At(0, true);  // 0: no name, the empty text
    m_Count = 1;
  }
  Entry& At(size_t iIndex, bool ibMake) {
    Entry*& pChunk = m_pChunks[iIndex / kChunkSize];
    if (!pChunk && ibMake) pChunk = new Entry[kChunkSize];
    if (!pChunk) return m_pChunks[0][0];
    return pChunk[iIndex % kChunkSize];
  }

  std::mutex m_Lock;
  std::unordered_map<std::string_view, QKTXmlName> m_Ids;
  Entry* m_pChunks[kChunks] = {};
  size_t m_Count = 0;
};

}  // namespace

QKTXmlName QKTXmlNameOf(std::string_view iName) { return QKTXmlNameTable::Get().Enter(iName, false); }

QKTXmlName QKTXmlNameFind(std::string_view iName) { return QKTXmlNameTable::Get().Find(iName); }

const std::string& QKTXmlNameText(QKTXmlName iName) { return QKTXmlNameTable::Get().Text(iName); }

unsigned int QKTXmlNameHash(QKTXmlName iName) { return QKTXmlNameTable::Get().Hash(iName); }

// ---------------------------------------------------------------------------------------------
// The arrays
// ---------------------------------------------------------------------------------------------

namespace {
const uint32_t kNameValue = 0x80000000u;
const uint32_t kKindShift = 30;
const uint32_t kIndexMask = (1u << kKindShift) - 1;
// Indexes and text offsets have 30 bits.
const size_t kMostIndex = kIndexMask;

// A text in the block or the arrays: its length (7 bits a byte, the high bit set on every byte
// but the last), then its bytes.
size_t QKTXmlTreeTextBytes(std::string_view iText) {
  size_t bytes = 1;
  for (size_t length = iText.size() >> 7; length; length >>= 7) ++bytes;
  return bytes + iText.size();
}
void QKTXmlTreePutText(unsigned char* pAt, std::string_view iText) {
  size_t length = iText.size();
  do {
    const unsigned char low = static_cast<unsigned char>(length & 0x7F);
    length >>= 7;
    *pAt++ = length ? static_cast<unsigned char>(low | 0x80) : low;
  } while (length);
  if (!iText.empty()) std::memcpy(pAt, iText.data(), iText.size());
}
std::string_view QKTXmlTreeTextAt(const unsigned char* p) {
  size_t length = 0;
  for (unsigned shift = 0;; shift += 7) {
    length |= static_cast<size_t>(*p & 0x7F) << shift;
    if (!(*p++ & 0x80)) break;
  }
  return std::string_view(reinterpret_cast<const char*>(p), length);
}

// The sections of a block and the width of their words. Every section has words of one width,
// 1, 2 or 4 bytes, the least that holds its largest value: the counts and the first-attribute
// and first-child indexes of the elements; the names (tags, attribute names); the attribute
// values (a name id or a text offset, the top bit marking a name); the child words (the kind in
// the top two bits). The block starts with one byte of the four widths (two bits each), then the
// four counts.
struct QKTXmlTreeLayout {
  unsigned wCount = 1, wName = 1, wValue = 1, wChild = 1;
  uint32_t nElems = 0, nAttrs = 0, nChildren = 0, textBytes = 0;
  // Where the sections start, in bytes from the block's start, and the block's size.
  size_t tags = 0, firstAttrs = 0, firstChildren = 0, attrNames = 0, attrValues = 0, children = 0, texts = 0,
         bytes = 0;

  // The least width whose words hold values below iBound with iFlagBits bits kept free on top.
  static unsigned WidthFor(uint64_t iBound, unsigned iFlagBits) {
    if (iBound <= (uint64_t(1) << (8 - iFlagBits))) return 1;
    if (iBound <= (uint64_t(1) << (16 - iFlagBits))) return 2;
    return 4;
  }
  static unsigned Code(unsigned iWidth) { return iWidth == 1 ? 0u : iWidth == 2 ? 1u : 2u; }
  static unsigned WidthOf(unsigned iCode) { return 1u << iCode; }

  // The layout of a block of these counts whose names lie below iMostName + 1 and whose name
  // values below iMostValueName + 1. Text offsets lie below the text bytes, element indexes below
  // the element count, embedded indexes below their count.
  static QKTXmlTreeLayout For(uint32_t iElems, uint32_t iAttrs, uint32_t iChildren, size_t iTextBytes,
                              size_t iEmbedded, uint32_t iMostName, uint32_t iMostValueName) {
    QKTXmlTreeLayout l;
    l.nElems = iElems;
    l.nAttrs = iAttrs;
    l.nChildren = iChildren;
    l.textBytes = static_cast<uint32_t>(iTextBytes);
    l.wCount = WidthFor(uint64_t(std::max({iElems, iAttrs, iChildren, l.textBytes})) + 1, 0);
    l.wName = WidthFor(uint64_t(iMostName) + 1, 0);
    l.wValue = WidthFor(std::max<uint64_t>(uint64_t(iMostValueName) + 1, iTextBytes), 1);
    l.wChild = WidthFor(std::max<uint64_t>({uint64_t(iElems), iTextBytes, uint64_t(iEmbedded)}), 2);
    l.Place();
    return l;
  }
  // The layout of a block, from its head. Every read of the block starts here: inlined, so that a
  // reader computes only the offsets it uses.
  __attribute__((always_inline)) static QKTXmlTreeLayout Of(const unsigned char* ipBlock) {
    QKTXmlTreeLayout l;
    const unsigned codes = ipBlock[0];
    l.wCount = WidthOf(codes & 3u);
    l.wName = WidthOf((codes >> 2) & 3u);
    l.wValue = WidthOf((codes >> 4) & 3u);
    l.wChild = WidthOf((codes >> 6) & 3u);
    l.nElems = Load(ipBlock + 1, l.wCount);
    l.nAttrs = Load(ipBlock + 1 + l.wCount, l.wCount);
    l.nChildren = Load(ipBlock + 1 + 2 * l.wCount, l.wCount);
    l.textBytes = Load(ipBlock + 1 + 3 * l.wCount, l.wCount);
    l.Place();
    return l;
  }
  __attribute__((always_inline)) void Place() {
    tags = 1 + 4 * static_cast<size_t>(wCount);
    firstAttrs = tags + static_cast<size_t>(nElems) * wName;
    firstChildren = firstAttrs + static_cast<size_t>(nElems) * wCount;
    attrNames = firstChildren + static_cast<size_t>(nElems) * wCount;
    attrValues = attrNames + static_cast<size_t>(nAttrs) * wName;
    children = attrValues + static_cast<size_t>(nAttrs) * wValue;
    texts = children + static_cast<size_t>(nChildren) * wChild;
    bytes = texts + textBytes;
  }
  void WriteHead(unsigned char* pBlock) const {
    pBlock[0] = static_cast<unsigned char>(Code(wCount) | (Code(wName) << 2) | (Code(wValue) << 4) | (Code(wChild) << 6));
    Store(pBlock + 1, wCount, nElems);
    Store(pBlock + 1 + wCount, wCount, nAttrs);
    Store(pBlock + 1 + 2 * wCount, wCount, nChildren);
    Store(pBlock + 1 + 3 * wCount, wCount, textBytes);
  }

  __attribute__((always_inline)) static uint32_t Load(const unsigned char* p, unsigned iWidth) {
    if (iWidth == 1) return *p;
    if (iWidth == 2) {
      uint16_t word;
      std::memcpy(&word, p, sizeof(word));
      return word;
    }
    uint32_t word;
    std::memcpy(&word, p, sizeof(word));
    return word;
  }
  static void Store(unsigned char* p, unsigned iWidth, uint32_t iWord) {
    if (iWidth == 1) {
      *p = static_cast<unsigned char>(iWord);
    } else if (iWidth == 2) {
      const uint16_t word = static_cast<uint16_t>(iWord);
      std::memcpy(p, &word, sizeof(word));
    } else {
      std::memcpy(p, &iWord, sizeof(iWord));
    }
  }
  // Attribute values and child words between their 32-bit form and their width here.
  uint32_t ValueIn(uint32_t iValue) const {
    const uint32_t nameBit = 1u << (8 * wValue - 1);
    return (iValue & kNameValue) ? (nameBit | (iValue & ~kNameValue)) : iValue;
  }
  uint32_t ValueOut(uint32_t iWord) const {
    const uint32_t nameBit = 1u << (8 * wValue - 1);
    return (iWord & nameBit) ? (kNameValue | (iWord & ~nameBit)) : iWord;
  }
  uint32_t ChildIn(uint32_t iWord) const {
    const unsigned shift = 8 * wChild - 2;
    return ((iWord >> kKindShift) << shift) | (iWord & kIndexMask);
  }
  uint32_t ChildOut(uint32_t iWord) const {
    const unsigned shift = 8 * wChild - 2;
    return ((iWord >> shift) << kKindShift) | (iWord & ((1u << shift) - 1));
  }
};

// A new block of the given layout with its head written: its sections are filled through Elem,
// Attr, Child (32-bit forms in) and texts.
struct QKTXmlTreeBlockWriter {
  explicit QKTXmlTreeBlockWriter(const QKTXmlTreeLayout& iLayout) : layout(iLayout) {
    block = static_cast<unsigned char*>(::operator new(layout.bytes));
    layout.WriteHead(block);
    texts = block + layout.texts;
  }
  void Elem(uint32_t iAt, uint32_t iTag, uint32_t iFirstAttr, uint32_t iFirstChild) {
    QKTXmlTreeLayout::Store(block + layout.tags + iAt * layout.wName, layout.wName, iTag);
    QKTXmlTreeLayout::Store(block + layout.firstAttrs + iAt * layout.wCount, layout.wCount, iFirstAttr);
    QKTXmlTreeLayout::Store(block + layout.firstChildren + iAt * layout.wCount, layout.wCount, iFirstChild);
  }
  void Attr(uint32_t iAt, uint32_t iName, uint32_t iValue) {
    QKTXmlTreeLayout::Store(block + layout.attrNames + iAt * layout.wName, layout.wName, iName);
    QKTXmlTreeLayout::Store(block + layout.attrValues + iAt * layout.wValue, layout.wValue, layout.ValueIn(iValue));
  }
  void Child(uint32_t iAt, uint32_t iWord) {
    QKTXmlTreeLayout::Store(block + layout.children + iAt * layout.wChild, layout.wChild, layout.ChildIn(iWord));
  }
  QKTXmlTreeLayout layout;
  unsigned char* block;
  unsigned char* texts;
};

// The same for a layout whose words all are single bytes.
struct QKTXmlTreeByteWriter {
  explicit QKTXmlTreeByteWriter(const QKTXmlTreeLayout& iLayout) {
    block = static_cast<unsigned char*>(::operator new(iLayout.bytes));
    iLayout.WriteHead(block);
    tags = block + iLayout.tags;
    firstAttrs = block + iLayout.firstAttrs;
    firstChildren = block + iLayout.firstChildren;
    attrNames = block + iLayout.attrNames;
    attrValues = block + iLayout.attrValues;
    children = block + iLayout.children;
    texts = block + iLayout.texts;
  }
  void Elem(uint32_t iAt, uint32_t iTag, uint32_t iFirstAttr, uint32_t iFirstChild) {
    tags[iAt] = static_cast<unsigned char>(iTag);
    firstAttrs[iAt] = static_cast<unsigned char>(iFirstAttr);
    firstChildren[iAt] = static_cast<unsigned char>(iFirstChild);
  }
  void Attr(uint32_t iAt, uint32_t iName, uint32_t iValue) {
    attrNames[iAt] = static_cast<unsigned char>(iName);
    attrValues[iAt] = static_cast<unsigned char>((iValue & kNameValue) ? (0x80u | (iValue & ~kNameValue)) : iValue);
  }
  void Child(uint32_t iAt, uint32_t iWord) {
    children[iAt] = static_cast<unsigned char>(((iWord >> kKindShift) << 6) | (iWord & kIndexMask));
  }
  unsigned char* block;
  unsigned char *tags, *firstAttrs, *firstChildren, *attrNames, *attrValues, *children, *texts;
};

// A new block of these counts written by iWrite, given a writer of the layout that fits them (the
// one of single bytes when they do).
template <class Write>
void* QKTXmlTreeWriteBlock(uint32_t iElems, uint32_t iAttrs, uint32_t iChildren, size_t iTextBytes, size_t iEmbedded,
                           uint32_t iMostName, uint32_t iMostValueName, Write iWrite) {
  const QKTXmlTreeLayout layout =
      QKTXmlTreeLayout::For(iElems, iAttrs, iChildren, iTextBytes, iEmbedded, iMostName, iMostValueName);
  if (layout.wCount == 1 && layout.wName == 1 && layout.wValue == 1 && layout.wChild == 1)
    return iWrite(QKTXmlTreeByteWriter(layout));
  return iWrite(QKTXmlTreeBlockWriter(layout));
}

// The block read with its head decoded once: the readers ask several words of one element. With
// kBytes, every word of the block is a single byte (a node's own element, mostly), and the
// reader reads them so without asking the widths.
template <bool kBytes>
struct QKTXmlTreeReader {
  explicit QKTXmlTreeReader(const unsigned char* ipBlock) : p(ipBlock), l(LayoutOf(ipBlock)) {}
  __attribute__((always_inline)) static QKTXmlTreeLayout LayoutOf(const unsigned char* ipBlock) {
    if (!kBytes) return QKTXmlTreeLayout::Of(ipBlock);
    QKTXmlTreeLayout layout;  // every width 1
    layout.nElems = ipBlock[1];
    layout.nAttrs = ipBlock[2];
    layout.nChildren = ipBlock[3];
    layout.textBytes = ipBlock[4];
    layout.Place();
    return layout;
  }
  static uint32_t Load(const unsigned char* ipAt, unsigned iWidth) {
    return kBytes ? *ipAt : QKTXmlTreeLayout::Load(ipAt, iWidth);
  }
  size_t Width(unsigned iWidth) const { return kBytes ? 1u : iWidth; }
  uint32_t Tag(uint32_t iElement) const { return Load(p + l.tags + iElement * Width(l.wName), l.wName); }
  uint32_t FirstAttr(uint32_t iElement) const {
    return iElement < l.nElems ? Load(p + l.firstAttrs + iElement * Width(l.wCount), l.wCount) : l.nAttrs;
  }
  uint32_t FirstChild(uint32_t iElement) const {
    return iElement < l.nElems ? Load(p + l.firstChildren + iElement * Width(l.wCount), l.wCount) : l.nChildren;
  }
  uint32_t AttrName(uint32_t iAttr) const { return Load(p + l.attrNames + iAttr * Width(l.wName), l.wName); }
  uint32_t AttrValue(uint32_t iAttr) const {
    const uint32_t word = Load(p + l.attrValues + iAttr * Width(l.wValue), l.wValue);
    if (kBytes) return (word & 0x80u) ? (kNameValue | (word & 0x7Fu)) : word;
    return l.ValueOut(word);
  }
  uint32_t ChildWord(uint32_t iChild) const {
    const uint32_t word = Load(p + l.children + iChild * Width(l.wChild), l.wChild);
    if (kBytes) return ((word >> 6) << kKindShift) | (word & 0x3Fu);
    return l.ChildOut(word);
  }
  std::string_view TextAt(uint32_t iOffset) const { return QKTXmlTreeTextAt(p + l.texts + iOffset); }
  std::string_view ValueText(uint32_t iValue) const {
    return (iValue & kNameValue) ? std::string_view(QKTXmlNameText(iValue & ~kNameValue)) : TextAt(iValue);
  }
  const unsigned char* p;
  QKTXmlTreeLayout l;
};

// iRead(reader) with the reader that fits the block.
template <class Read>
auto QKTXmlTreeRead(const unsigned char* ipBlock, Read iRead) {
  return ipBlock[0] == 0 ? iRead(QKTXmlTreeReader<true>(ipBlock)) : iRead(QKTXmlTreeReader<false>(ipBlock));
}

uint32_t ChildWord(QKTXmlTree::Kind iKind, uint32_t iIndex) {
  return (static_cast<uint32_t>(iKind) << kKindShift) | iIndex;
}

// Values of these XML attributes are names (of attributes, entries, data types).
bool ValueIsName(QKTXmlName iAttrName) {
  static const QKTXmlName s_Name = QKTXmlNameOf("name");
  static const QKTXmlName s_Type = QKTXmlNameOf("type");
  return iAttrName == s_Name || iAttrName == s_Type;
}
}  // namespace

struct QKTXmlTree::Arrays {
  // An element with the counts of its attributes and children, which may lie anywhere in their
  // arrays while the tree is edited.
  struct Entry {
    uint32_t tag, firstAttr, attrCount, firstChild, childCount;
  };
  std::vector<Entry> elems;
  std::vector<Attr> attrs;
  std::vector<uint32_t> children;
  std::vector<unsigned char> texts;
  // While reading: the open elements with where their children start in the pending ones, and
  // the children of the open elements, innermost last.
  std::vector<std::pair<uint32_t, size_t>> open;
  std::vector<uint32_t> pending;
  bool inUse = false;

  void Clear() {
    elems.clear();
    attrs.clear();
    children.clear();
    texts.clear();
    open.clear();
    pending.clear();
  }
  uint32_t AddText(std::string_view iText) {
    const size_t offset = texts.size();
    texts.resize(offset + QKTXmlTreeTextBytes(iText));
    QKTXmlTreePutText(texts.data() + offset, iText);
    return static_cast<uint32_t>(offset);
  }
  std::string_view TextAt(uint32_t iOffset) const { return QKTXmlTreeTextAt(texts.data() + iOffset); }
  uint32_t AttrValue(QKTXmlName iName, std::string_view iValue) {
    if (ValueIsName(iName))
      if (const QKTXmlName id = QKTXmlNameTable::Get().Enter(iValue, true)) return kNameValue | id;
    return AddText(iValue);
  }
  std::string_view ValueOf(const Attr& iAttr) const {
    return (iAttr.value & kNameValue) ? std::string_view(QKTXmlNameText(iAttr.value & ~kNameValue))
                                      : TextAt(iAttr.value);
  }
  // A free element slot (a dead one, else a new one).
  Id NewElement(QKTXmlName iTag) {
    Id id = 0;
    for (Id i = 1; i < elems.size() && !id; ++i)
      if (elems[i].tag == 0) id = i;
    if (!id) {
      id = static_cast<Id>(elems.size());
      elems.push_back(Entry());
    }
    elems[id] = Entry{iTag, static_cast<uint32_t>(attrs.size()), 0, static_cast<uint32_t>(children.size()), 0};
    return id;
  }
  // The element's children moved to the end of the array, so that one can be appended.
  void OpenChildren(Id iElement) {
    Entry& elem = elems[iElement];
    const uint32_t first = static_cast<uint32_t>(children.size());
    for (uint32_t i = 0; i < elem.childCount; ++i) {
      const uint32_t word = children[elem.firstChild + i];
      children.push_back(word);
    }
    elem.firstChild = first;
  }
  void AppendChild(Id iElement, uint32_t iWord) {
    OpenChildren(iElement);
    children.push_back(iWord);
    ++elems[iElement].childCount;
  }
  void KillElement(Id iElement) {
    const Entry elem = elems[iElement];
    for (uint32_t i = 0; i < elem.childCount; ++i) {
      const uint32_t word = children[elem.firstChild + i];
      if ((word >> kKindShift) == kElement) KillElement(word & kIndexMask);
    }
    elems[iElement] = Entry();
  }
};

namespace {
// Arrays to build in, kept between uses so that reading a node allocates nothing but its block.
class QKTXmlTreeScratch {
 public:
  QKTXmlTreeScratch() {
    static thread_local QKTXmlTree::Arrays s_Spare;
    if (s_Spare.inUse) {
      m_pOwn.reset(new QKTXmlTree::Arrays());
      m_pArrays = m_pOwn.get();
    } else {
      m_pArrays = &s_Spare;
    }
    m_pArrays->Clear();
    m_pArrays->inUse = true;
  }
  ~QKTXmlTreeScratch() {
    m_pArrays->inUse = false;
    // A very large tree's arrays are not kept.
    if (m_pArrays->texts.capacity() > (1u << 20) || m_pArrays->elems.capacity() > (1u << 16)) {
      m_pArrays->Clear();
      m_pArrays->elems.shrink_to_fit();
      m_pArrays->attrs.shrink_to_fit();
      m_pArrays->children.shrink_to_fit();
      m_pArrays->texts.shrink_to_fit();
    }
  }
  QKTXmlTreeScratch(const QKTXmlTreeScratch&) = delete;
  QKTXmlTreeScratch& operator=(const QKTXmlTreeScratch&) = delete;
  QKTXmlTree::Arrays& operator*() { return *m_pArrays; }

 private:
  QKTXmlTree::Arrays* m_pArrays;
  std::unique_ptr<QKTXmlTree::Arrays> m_pOwn;
};
}  // namespace

// The names a thread has read, found by one hash of their text: tags, XML attribute names and
// the names that are values ("name", "type") of a response are few and met again in every
// element, so the process's table (behind its lock) is asked only for a name met the first time.
// Open addressing over a power-of-two array; once it is half full, further names are not kept
// (they are still found through the table).
class QKTXmlNameCache {
 public:
  static QKTXmlNameCache& Get() {
    static thread_local QKTXmlNameCache s_Cache;
    return s_Cache;
  }
  // The id of a name, or of a value that is a name (0 when the table takes no such value).
  QKTXmlName Intern(std::string_view iName, bool ibValue) {
    const size_t hash = std::hash<std::string_view>()(iName);
    for (size_t slot = hash & kMask;; slot = (slot + 1) & kMask) {
      Slot& s = m_Slots[slot];
      if (!s.id) {
        const QKTXmlName id = ibValue ? QKTXmlNameTable::Get().Enter(iName, true) : QKTXmlNameOf(iName);
        if (id && m_Count < kSlots / 2) {
          s = Slot{hash, id, &QKTXmlNameText(id)};
          ++m_Count;
        }
        return id;
      }
      if (s.hash == hash && *s.pText == iName) return s.id;
    }
  }

 private:
  static const size_t kSlots = 256;
  static const size_t kMask = kSlots - 1;
  struct Slot {
    size_t hash;
    QKTXmlName id;              // 0: a free slot
    const std::string* pText;  // the table's text, which never moves
  };
  Slot m_Slots[kSlots] = {};
  size_t m_Count = 0;
};

// Builds the arrays from the DOM reader's calls, taking names and texts in place.
class QKTXmlTreeDomReader : public CATDOMSubtreeReader {
 public:
  explicit QKTXmlTreeDomReader(QKTXmlTree::Arrays& ioArrays)
      : m_Arrays(ioArrays), m_Open(ioArrays.open), m_Pending(ioArrays.pending), m_Names(QKTXmlNameCache::Get()) {}

  bool StartElementInPlace(std::string_view iName, size_t iAttributes, size_t iChildren) override {
    const QKTXmlName tag = m_Names.Intern(iName, false);
    // Objects and relations written inside the element, outside its attributes, are nodes of
    // their own: copying them into every enclosing node would grow with the depth of the
    // response.
    if (!m_Open.empty() && m_InAttribute == 0 && (tag == m_ObjectTag || tag == m_RelationTag)) return false;
    if (tag == m_AttributeTag) ++m_InAttribute;
    const QKTXmlTree::Id id = static_cast<QKTXmlTree::Id>(m_Arrays.elems.size());
    m_Arrays.elems.push_back(
        QKTXmlTree::Arrays::Entry{tag, static_cast<uint32_t>(m_Arrays.attrs.size()), 0, 0, 0});
    m_Arrays.attrs.reserve(m_Arrays.attrs.size() + iAttributes);
    if (!m_Open.empty()) m_Pending.push_back(ChildWord(QKTXmlTree::kElement, id));
    m_Open.push_back(Open(id, m_Pending.size()));
    m_Pending.reserve(m_Pending.size() + iChildren);
    return true;
  }
  void AttributeInPlace(std::string_view iName, std::string_view iValue) override {
    const QKTXmlName name = m_Names.Intern(iName, false);
    const QKTXmlName valueName = ValueIsName(name) ? m_Names.Intern(iValue, true) : 0;
    m_Arrays.attrs.push_back(QKTXmlTree::Attr{name, valueName ? kNameValue | valueName : m_Arrays.AddText(iValue)});
    ++m_Arrays.elems[m_Open.back().first].attrCount;
  }
  void TextInPlace(std::string_view iData, bool ibCData) override {
    m_Pending.push_back(ChildWord(ibCData ? QKTXmlTree::kCData : QKTXmlTree::kText, m_Arrays.AddText(iData)));
  }
  bool StartElement(const std::string& iName, size_t iAttributes, size_t iChildren) override {
    return StartElementInPlace(iName, iAttributes, iChildren);
  }
  void Attribute(const std::string& iName, const std::string& iValue) override { AttributeInPlace(iName, iValue); }
  void Text(const std::string& iData, bool ibCData) override { TextInPlace(iData, ibCData); }
  void EndElement() override {
    const Open open = m_Open.back();
    m_Open.pop_back();
    QKTXmlTree::Arrays::Entry& elem = m_Arrays.elems[open.first];
    if (elem.tag == m_AttributeTag) --m_InAttribute;
    // An element's children side by side: they are known when it ends.
    elem.firstChild = static_cast<uint32_t>(m_Arrays.children.size());
    elem.childCount = static_cast<uint32_t>(m_Pending.size() - open.second);
    m_Arrays.children.insert(m_Arrays.children.end(), m_Pending.begin() + static_cast<std::ptrdiff_t>(open.second),
                             m_Pending.end());
    m_Pending.resize(open.second);
  }

 private:
  typedef std::pair<uint32_t, size_t> Open;  // the element, where its children start in m_Pending
  QKTXmlTree::Arrays& m_Arrays;
  std::vector<Open>& m_Open;
  std::vector<uint32_t>& m_Pending;
  QKTXmlNameCache& m_Names;
  static const QKTXmlName m_AttributeTag;
  static const QKTXmlName m_ObjectTag;
  static const QKTXmlName m_RelationTag;
  int m_InAttribute = 0;  // open "a" elements
};

const QKTXmlName QKTXmlTreeDomReader::m_AttributeTag = QKTXmlNameOf("a");
const QKTXmlName QKTXmlTreeDomReader::m_ObjectTag = QKTXmlNameOf("o");
const QKTXmlName QKTXmlTreeDomReader::m_RelationTag = QKTXmlNameOf("r");

namespace {
const QKTXmlTree* QKTXmlTreeOfEmbeddedNode(const CATBaseUnknown_var& ispNode) {
  QKTINodeAttributes_var spAttributes(ispNode);
  if (!spAttributes) return nullptr;
  const QKTXmlTreeOwner* pOwner = dynamic_cast<const QKTXmlTreeOwner*>(static_cast<QKTINodeAttributes*>(spAttributes));
  return pOwner ? pOwner->GetXmlTree() : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The block
// ---------------------------------------------------------------------------------------------

QKTXmlTree::~QKTXmlTree() { Clear(); }

namespace {
// The embedded nodes of the trees that have any, by tree. Kept for the life of the process: a
// tree may go during the process's exit.
typedef std::unordered_map<const QKTXmlTree*, std::unique_ptr<std::vector<CATBaseUnknown_var>>> QKTXmlTreeEmbeddedTable;
QKTXmlTreeEmbeddedTable& QKTXmlTreeEmbeddedLists() {
  static QKTXmlTreeEmbeddedTable* s_pLists = new QKTXmlTreeEmbeddedTable();
  return *s_pLists;
}
// Takes the tree's list out of the table.
std::unique_ptr<std::vector<CATBaseUnknown_var>> QKTXmlTreeTakeEmbedded(const QKTXmlTree* ipTree) {
  QKTXmlTreeEmbeddedTable& lists = QKTXmlTreeEmbeddedLists();
  const auto found = lists.find(ipTree);
  if (found == lists.end()) return nullptr;
  std::unique_ptr<std::vector<CATBaseUnknown_var>> pList = std::move(found->second);
  lists.erase(found);
  return pList;
}
}  // namespace

std::vector<CATBaseUnknown_var>* QKTXmlTree::EmbeddedList() const {
  if (!HasEmbedded()) return nullptr;
  const auto found = QKTXmlTreeEmbeddedLists().find(this);
  return found == QKTXmlTreeEmbeddedLists().end() ? nullptr : found->second.get();
}

std::vector<CATBaseUnknown_var>& QKTXmlTree::MakeEmbeddedList() {
  if (std::vector<CATBaseUnknown_var>* pList = EmbeddedList()) return *pList;
  std::unique_ptr<std::vector<CATBaseUnknown_var>>& pList = QKTXmlTreeEmbeddedLists()[this];
  pList.reset(new std::vector<CATBaseUnknown_var>());
  m_pBlock = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(m_pBlock) | 1u);
  return *pList;
}

size_t QKTXmlTree::EmbeddedCount() const {
  const std::vector<CATBaseUnknown_var>* pList = EmbeddedList();
  return pList ? pList->size() : 0;
}

void QKTXmlTree::Swap(QKTXmlTree& ioOther) {
  if (&ioOther == this) return;
  std::unique_ptr<std::vector<CATBaseUnknown_var>> pMine, pOther;
  if (HasEmbedded()) pMine = QKTXmlTreeTakeEmbedded(this);
  if (ioOther.HasEmbedded()) pOther = QKTXmlTreeTakeEmbedded(&ioOther);
  std::swap(m_pBlock, ioOther.m_pBlock);
  if (pOther) QKTXmlTreeEmbeddedLists()[this] = std::move(pOther);
  if (pMine) QKTXmlTreeEmbeddedLists()[&ioOther] = std::move(pMine);
}

void QKTXmlTree::Clear() {
  // The list goes after the table has let go of it: its nodes may take trees of their own with
  // them.
  std::unique_ptr<std::vector<CATBaseUnknown_var>> pEmbedded;
  if (HasEmbedded()) pEmbedded = QKTXmlTreeTakeEmbedded(this);
  ::operator delete(const_cast<unsigned char*>(Block()));
  m_pBlock = nullptr;
  pEmbedded.reset();
}

size_t QKTXmlTree::HeapBytes() const {
  size_t bytes = 0;
  if (m_pBlock) bytes += QKTXmlTreeLayout::Of(Block()).bytes;
  if (const std::vector<CATBaseUnknown_var>* pList = EmbeddedList())
    bytes += sizeof(*pList) + pList->capacity() * sizeof(CATBaseUnknown_var);
  return bytes;
}

void QKTXmlTree::TakeBlock(void* ipBlock) {
  const uintptr_t embedded = reinterpret_cast<uintptr_t>(m_pBlock) & 1u;
  ::operator delete(const_cast<unsigned char*>(Block()));
  m_pBlock = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(ipBlock) | embedded);
}

inline uint32_t QKTXmlTree::Count(int iWhich) const {
  const QKTXmlTreeLayout layout = QKTXmlTreeLayout::Of(Block());
  switch (iWhich) {
    case 0:
      return layout.nElems;
    case 1:
      return layout.nAttrs;
    case 2:
      return layout.nChildren;
    default:
      return layout.textBytes;
  }
}

// Single words of the block, through the reader of any widths (the head decoded for the call).
inline QKTXmlTree::Elem QKTXmlTree::ElemAt(Id iElement) const {
  const QKTXmlTreeReader<false> r(Block());
  return Elem{r.Tag(iElement), r.FirstAttr(iElement), r.FirstChild(iElement)};
}

inline QKTXmlTree::Attr QKTXmlTree::AttrAt(uint32_t iAttr) const {
  const QKTXmlTreeReader<false> r(Block());
  return Attr{r.AttrName(iAttr), r.AttrValue(iAttr)};
}

inline uint32_t QKTXmlTree::ChildWordAt(uint32_t iChild) const {
  return QKTXmlTreeReader<false>(Block()).ChildWord(iChild);
}

inline uint32_t QKTXmlTree::AttrEnd(Id iElement) const {
  return QKTXmlTreeReader<false>(Block()).FirstAttr(iElement + 1);
}

inline uint32_t QKTXmlTree::ChildEnd(Id iElement) const {
  return QKTXmlTreeReader<false>(Block()).FirstChild(iElement + 1);
}

inline const unsigned char* QKTXmlTree::Texts() const { return Block() + QKTXmlTreeLayout::Of(Block()).texts; }

inline std::string_view QKTXmlTree::TextAt(uint32_t iOffset) const { return QKTXmlTreeTextAt(Texts() + iOffset); }

inline std::string_view QKTXmlTree::ValueOf(const Attr& iAttr) const {
  return (iAttr.value & kNameValue) ? std::string_view(QKTXmlNameText(iAttr.value & ~kNameValue)) : TextAt(iAttr.value);
}

// Packs the arrays into a block of their size. Unless they are fresh from a read, the elements
// keep their indexes and everything else is laid out again from them: ranges and texts no
// element uses any more are left out.
void QKTXmlTree::Adopt(Arrays& ioArrays) {
  const uint32_t nElems = static_cast<uint32_t>(ioArrays.elems.size());
  uint32_t nAttrs = 0, nChildren = 0;
  size_t textBytes = 0;
  for (const Arrays::Entry& elem : ioArrays.elems) {
    nAttrs += elem.attrCount;
    nChildren += elem.childCount;
  }
  // The texts in use, in element order, and the largest names.
  Arrays& a = ioArrays;
  uint32_t mostName = 0, mostValueName = 0;
  for (const Arrays::Entry& elem : a.elems) {
    mostName = std::max(mostName, elem.tag);
    for (uint32_t i = 0; i < elem.attrCount; ++i) {
      const Attr& attr = a.attrs[elem.firstAttr + i];
      mostName = std::max(mostName, attr.name);
      if (!(attr.value & kNameValue))
        textBytes += QKTXmlTreeTextBytes(a.TextAt(attr.value));
      else
        mostValueName = std::max(mostValueName, attr.value & ~kNameValue);
    }
    for (uint32_t i = 0; i < elem.childCount; ++i) {
      const uint32_t word = a.children[elem.firstChild + i];
      const uint32_t kind = word >> kKindShift;
      if (kind == kText || kind == kCData) textBytes += QKTXmlTreeTextBytes(a.TextAt(word & kIndexMask));
    }
  }
  const auto Write = [&](auto made) {
    uint32_t attrAt = 0, childAt = 0;
    size_t textAt = 0;
    const auto CopyText = [&](uint32_t iOffset) {
      const std::string_view text = a.TextAt(iOffset);
      const uint32_t at = static_cast<uint32_t>(textAt);
      QKTXmlTreePutText(made.texts + textAt, text);
      textAt += QKTXmlTreeTextBytes(text);
      return at;
    };
    for (uint32_t e = 0; e < nElems; ++e) {
      const Arrays::Entry& elem = a.elems[e];
      made.Elem(e, elem.tag, attrAt, childAt);
      for (uint32_t i = 0; i < elem.attrCount; ++i) {
        const Attr& attr = a.attrs[elem.firstAttr + i];
        made.Attr(attrAt++, attr.name, (attr.value & kNameValue) ? attr.value : CopyText(attr.value));
      }
      for (uint32_t i = 0; i < elem.childCount; ++i) {
        const uint32_t word = a.children[elem.firstChild + i];
        const uint32_t kind = word >> kKindShift;
        made.Child(childAt++, (kind == kText || kind == kCData) ? ChildWord(static_cast<Kind>(kind), CopyText(word & kIndexMask))
                                                                : word);
      }
    }
    return static_cast<void*>(made.block);
  };
  const size_t nEmbedded = EmbeddedCount();
  TakeBlock(QKTXmlTreeWriteBlock(nElems, nAttrs, nChildren, textBytes, nEmbedded, mostName, mostValueName, Write));
}

// Packs arrays fresh from a read in one pass. The reader lays them out nearly as the block is:
// the attributes side by side in element order, every text in use and no other, so the texts are
// copied whole keeping their offsets; only the children, gathered as their elements end, are put
// in element order.
void QKTXmlTree::AdoptRead(Arrays& ioArrays) {
  const Arrays& a = ioArrays;
  const uint32_t nElems = static_cast<uint32_t>(a.elems.size());
  const uint32_t nAttrs = static_cast<uint32_t>(a.attrs.size());
  const uint32_t nChildren = static_cast<uint32_t>(a.children.size());
  const size_t textBytes = a.texts.size();
  uint32_t mostName = 0, mostValueName = 0;
  for (const Arrays::Entry& elem : a.elems) mostName = std::max(mostName, elem.tag);
  for (const Attr& attr : a.attrs) {
    mostName = std::max(mostName, attr.name);
    if (attr.value & kNameValue) mostValueName = std::max(mostValueName, attr.value & ~kNameValue);
  }
  const auto Write = [&](auto made) {
    uint32_t childAt = 0;
    for (uint32_t e = 0; e < nElems; ++e) {
      const Arrays::Entry& elem = a.elems[e];
      made.Elem(e, elem.tag, elem.firstAttr, childAt);
      for (uint32_t i = 0; i < elem.childCount; ++i) made.Child(childAt++, a.children[elem.firstChild + i]);
    }
    for (uint32_t i = 0; i < nAttrs; ++i) made.Attr(i, a.attrs[i].name, a.attrs[i].value);
    if (textBytes) std::memcpy(made.texts, a.texts.data(), textBytes);
    return static_cast<void*>(made.block);
  };
  const size_t nEmbedded = EmbeddedCount();
  TakeBlock(QKTXmlTreeWriteBlock(nElems, nAttrs, nChildren, textBytes, nEmbedded, mostName, mostValueName, Write));
}

template <class Edit>
auto QKTXmlTree::Change(Edit iEdit) -> decltype(iEdit(std::declval<Arrays&>())) {
  QKTXmlTreeScratch scratch;
  Arrays& a = *scratch;
  const uint32_t nElems = Count(0), nAttrs = Count(1), nChildren = Count(2);
  a.elems.resize(nElems);
  for (Id e = 0; e < nElems; ++e) {
    const Elem elem = ElemAt(e);
    a.elems[e] = Arrays::Entry{elem.tag, elem.firstAttr, AttrEnd(e) - elem.firstAttr, elem.firstChild,
                               ChildEnd(e) - elem.firstChild};
  }
  a.attrs.resize(nAttrs);
  for (uint32_t i = 0; i < nAttrs; ++i) a.attrs[i] = AttrAt(i);
  a.children.resize(nChildren);
  for (uint32_t i = 0; i < nChildren; ++i) a.children[i] = ChildWordAt(i);
  a.texts.assign(Texts(), Texts() + Count(3));
  const auto result = iEdit(a);
  Adopt(a);
  return result;
}

HRESULT QKTXmlTree::Read(const CATIDOMElement_var& ispElement, std::unique_ptr<QKTXmlTree>* pTree) {
  QKT_ASSERT(pTree != NULL);
  std::unique_ptr<QKTXmlTree> pRead(new QKTXmlTree());
  QKT_CHECK_HR(pRead->Assign(ispElement), "QKTXmlTree::Assign");
  *pTree = std::move(pRead);
  QKT_RETURN_OK;
}

HRESULT QKTXmlTree::Assign(const CATIDOMElement_var& ispElement) {
  Clear();
  QKT_CHECK_VAR(ispElement);
  QKTXmlTreeScratch scratch;
  Arrays& a = *scratch;
  QKTXmlTreeDomReader reader(a);
  QKT_CHECK_HR(::CATDOMReadSubtree(ispElement, reader), "::CATDOMReadSubtree");
  QKT_ASSERT(!a.elems.empty());
  // Indexes and text offsets must fit their 30 bits.
  QKT_ASSERT(a.elems.size() < kMostIndex && a.texts.size() < kMostIndex);
  AdoptRead(a);
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------


QKTXmlName QKTXmlTree::Tag(Id iElement) const {
  return QKTXmlTreeRead(Block(), [&](const auto& r) { return r.Tag(iElement); });
}

size_t QKTXmlTree::ChildCount(Id iElement) const {
  return QKTXmlTreeRead(Block(), [&](const auto& r) { return size_t(r.FirstChild(iElement + 1) - r.FirstChild(iElement)); });
}

QKTXmlTree::Child QKTXmlTree::ChildAt(Id iElement, size_t iPosition) const {
  const uint32_t word = QKTXmlTreeRead(
      Block(), [&](const auto& r) { return r.ChildWord(r.FirstChild(iElement) + static_cast<uint32_t>(iPosition)); });
  return Child{static_cast<Kind>(word >> kKindShift), word & kIndexMask};
}

std::string_view QKTXmlTree::Text(const Child& iChild) const { return TextAt(iChild.index); }

const CATBaseUnknown_var& QKTXmlTree::Embedded(const Child& iChild) const { return (*EmbeddedList())[iChild.index]; }

bool QKTXmlTree::FindAttr(Id iElement, QKTXmlName iName, std::string_view* pValue) const {
  return QKTXmlTreeRead(Block(), [&](const auto& r) {
    for (uint32_t i = r.FirstAttr(iElement), end = r.FirstAttr(iElement + 1); i < end; ++i) {
      if (r.AttrName(i) == iName) {
        if (pValue) *pValue = r.ValueText(r.AttrValue(i));
        return true;
      }
    }
    return false;
  });
}

bool QKTXmlTree::FindAttr(Id iElement, std::string_view iName, std::string_view* pValue) const {
  const QKTXmlName name = QKTXmlNameFind(iName);
  return name && FindAttr(iElement, name, pValue);
}

bool QKTXmlTree::GetCharData(Id iElement, std::string_view* pData) const {
  return QKTXmlTreeRead(Block(), [&](const auto& r) {
    for (uint32_t i = r.FirstChild(iElement), end = r.FirstChild(iElement + 1); i < end; ++i) {
      const uint32_t word = r.ChildWord(i);
      const uint32_t kind = word >> kKindShift;
      if (kind == kText || kind == kCData) {
        *pData = r.TextAt(word & kIndexMask);
        return true;
      }
    }
    *pData = std::string_view();
    return false;
  });
}

bool QKTXmlTree::GetCharData(Id iElement, std::string* pData) const {
  std::string_view data;
  const bool bFound = GetCharData(iElement, &data);
  pData->assign(data.data(), data.size());
  return bFound;
}

bool QKTXmlTree::Matches(Id iElement, QKTXmlName iTag, QKTXmlName iAttrName, std::string_view iAttrValue) const {
  if (ElemAt(iElement).tag != iTag) return false;
  if (!iAttrName) return true;
  std::string_view value;
  return FindAttr(iElement, iAttrName, &value) && (iAttrValue.empty() || value == iAttrValue);
}

std::vector<QKTXmlTree::Id> QKTXmlTree::ChildElements(Id iElement, QKTXmlName iTag, QKTXmlName iAttrName,
                                                      std::string_view iAttrValue) const {
  std::vector<Id> found;
  for (uint32_t i = ElemAt(iElement).firstChild, end = ChildEnd(iElement); i < end; ++i) {
    const uint32_t word = ChildWordAt(i);
    if ((word >> kKindShift) == kElement && Matches(word & kIndexMask, iTag, iAttrName, iAttrValue))
      found.push_back(word & kIndexMask);
  }
  return found;
}

void QKTXmlTree::Descendants(Id iElement, QKTXmlName iTag, std::vector<Id>* pFound) const {
  for (uint32_t i = ElemAt(iElement).firstChild, end = ChildEnd(iElement); i < end; ++i) {
    const uint32_t word = ChildWordAt(i);
    if ((word >> kKindShift) != kElement) continue;
    const Id child = word & kIndexMask;
    if (ElemAt(child).tag == iTag) pFound->push_back(child);
    Descendants(child, iTag, pFound);
  }
}

// One decoding of the block's head for the whole walk: a node's attribute lookups walk its root's
// "a" children this way.
void QKTXmlTree::VisitChildElements(Id iElement, QKTXmlName iTag, QKTXmlName iFirst, QKTXmlName iSecond,
                                    bool (*iVisit)(void*, const ChildElement&), void* ipVisit) const {
  if (IsEmpty()) return;
  QKTXmlTreeRead(Block(), [&](const auto& r) {
    for (uint32_t i = r.FirstChild(iElement), end = r.FirstChild(iElement + 1); i < end; ++i) {
      const uint32_t word = r.ChildWord(i);
      if ((word >> kKindShift) != kElement) continue;
      const Id child = word & kIndexMask;
      if (r.Tag(child) != iTag) continue;
      ChildElement found{child, false, false, 0, 0, std::string_view(), std::string_view()};
      for (uint32_t at = r.FirstAttr(child), attrEnd = r.FirstAttr(child + 1); at < attrEnd; ++at) {
        const uint32_t name = r.AttrName(at);
        if (name != iFirst && name != iSecond) continue;
        const uint32_t value = r.AttrValue(at);
        const QKTXmlName valueName = (value & kNameValue) ? (value & ~kNameValue) : 0;
        const std::string_view text = valueName ? std::string_view() : r.TextAt(value);
        // The first of a name counts, as FindAttr finds it.
        if (name == iFirst && !found.hasFirst) {
          found.hasFirst = true;
          found.firstName = valueName;
          found.first = text;
        } else if (name == iSecond && !found.hasSecond) {
          found.hasSecond = true;
          found.secondName = valueName;
          found.second = text;
        }
      }
      if (!iVisit(ipVisit, found)) return;
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------------

void QKTXmlTree::SetAttr(Id iElement, QKTXmlName iName, std::string_view iValue) {
  if (IsEmpty()) return;
  const std::string value(iValue);  // the value may lie in the block being replaced
  Change([&](Arrays& a) {
    Arrays::Entry& elem = a.elems[iElement];
    for (uint32_t i = 0; i < elem.attrCount; ++i)
      if (a.attrs[elem.firstAttr + i].name == iName) {
        a.attrs[elem.firstAttr + i].value = a.AttrValue(iName, value);
        return 0;
      }
    const uint32_t first = static_cast<uint32_t>(a.attrs.size());
    for (uint32_t i = 0; i < elem.attrCount; ++i) {
      const Attr attr = a.attrs[elem.firstAttr + i];
      a.attrs.push_back(attr);
    }
    a.attrs.push_back(Attr{iName, a.AttrValue(iName, value)});
    elem.firstAttr = first;
    ++elem.attrCount;
    return 0;
  });
}

void QKTXmlTree::SetCharData(Id iElement, std::string_view iData) {
  if (IsEmpty()) return;
  const std::string data(iData);
  Change([&](Arrays& a) {
    const Arrays::Entry& elem = a.elems[iElement];
    for (uint32_t i = 0; i < elem.childCount; ++i) {
      uint32_t& word = a.children[elem.firstChild + i];
      const uint32_t kind = word >> kKindShift;
      if (kind == kText || kind == kCData) {
        word = ChildWord(static_cast<Kind>(kind), a.AddText(data));
        return 0;
      }
    }
    a.AppendChild(iElement, ChildWord(kText, a.AddText(data)));
    return 0;
  });
}

void QKTXmlTree::RemoveChildElements(Id iElement, QKTXmlName iTag) {
  if (IsEmpty()) return;
  Change([&](Arrays& a) {
    const uint32_t first = static_cast<uint32_t>(a.children.size());
    const Arrays::Entry elem = a.elems[iElement];
    uint32_t kept = 0;
    for (uint32_t i = 0; i < elem.childCount; ++i) {
      const uint32_t word = a.children[elem.firstChild + i];
      if ((word >> kKindShift) == kElement && a.elems[word & kIndexMask].tag == iTag) {
        a.KillElement(word & kIndexMask);
      } else {
        a.children.push_back(word);
        ++kept;
      }
    }
    a.elems[iElement].firstChild = first;
    a.elems[iElement].childCount = kept;
    return 0;
  });
}

// Appending an element is what stamps a node and fills its name/value lists, so it is done
// without unpacking the block: the new block is the old one with the element added at the end
// of the elements, its attribute at the end of the attributes, the parent's new child word
// spliced in after the parent's last child (the later elements' children move up by one) and
// the new texts at the end. The layout is the one a repack would make: the old block's widths
// are the least for what it holds, so the new ones are the wider of those and of what the new
// element needs. While the widths stay, the sections are copied whole. A tree with a free
// element slot, which the new element would take, is left to the general path.
bool QKTXmlTree::AppendTextElementInPlace(Id iElement, QKTXmlName iTag, QKTXmlName iAttrName,
                                          std::string_view iAttrValue, std::string_view iText, Id* pId) {
  const QKTXmlTreeReader<false> r(Block());
  const QKTXmlTreeLayout& old = r.l;
  const uint32_t nElems = old.nElems, nAttrs = old.nAttrs, nChildren = old.nChildren;
  const size_t textBytes = old.textBytes;
  for (Id e = 1; e < nElems; ++e)
    if (r.Tag(e) == 0) return false;
  QKTXmlName valueName = 0;
  if (iAttrName && ValueIsName(iAttrName)) valueName = QKTXmlNameTable::Get().Enter(iAttrValue, true);
  const bool bValueText = iAttrName && !valueName;
  const size_t newTextBytes =
      textBytes + (bValueText ? QKTXmlTreeTextBytes(iAttrValue) : 0) + (iText.empty() ? 0 : QKTXmlTreeTextBytes(iText));
  // Indexes and text offsets must fit their 30 bits.
  if (nElems + 1 >= kMostIndex || newTextBytes >= kMostIndex) return false;
  const uint32_t newElems = nElems + 1;
  const uint32_t newAttrs = nAttrs + (iAttrName ? 1 : 0);
  const uint32_t newChildren = nChildren + 1 + (iText.empty() ? 0 : 1);
  const size_t nEmbedded = EmbeddedCount();
  QKTXmlTreeLayout layout;
  layout.nElems = newElems;
  layout.nAttrs = newAttrs;
  layout.nChildren = newChildren;
  layout.textBytes = static_cast<uint32_t>(newTextBytes);
  layout.wCount = std::max(
      old.wCount, QKTXmlTreeLayout::WidthFor(uint64_t(std::max({newElems, newAttrs, newChildren, layout.textBytes})) + 1, 0));
  layout.wName = std::max(old.wName, QKTXmlTreeLayout::WidthFor(uint64_t(std::max(iTag, iAttrName)) + 1, 0));
  layout.wValue = std::max(old.wValue, QKTXmlTreeLayout::WidthFor(std::max<uint64_t>(uint64_t(valueName) + 1, newTextBytes), 1));
  layout.wChild = std::max(
      old.wChild, QKTXmlTreeLayout::WidthFor(std::max<uint64_t>({uint64_t(newElems), newTextBytes, uint64_t(nEmbedded)}), 2));
  layout.Place();

  const uint32_t splice = r.FirstChild(iElement + 1);
  const Id id = nElems;
  QKTXmlTreeBlockWriter made(layout);
  if (layout.wCount == old.wCount && layout.wName == old.wName && layout.wValue == old.wValue &&
      layout.wChild == old.wChild) {
    const auto Copy = [&](size_t iTo, size_t iFrom, size_t iBytes) {
      if (iBytes) std::memcpy(made.block + iTo, r.p + iFrom, iBytes);
    };
    Copy(layout.tags, old.tags, size_t(nElems) * old.wName);
    Copy(layout.firstAttrs, old.firstAttrs, size_t(nElems) * old.wCount);
    Copy(layout.firstChildren, old.firstChildren, size_t(nElems) * old.wCount);
    for (Id e = iElement + 1; e < nElems; ++e)
      QKTXmlTreeLayout::Store(made.block + layout.firstChildren + e * layout.wCount, layout.wCount, r.FirstChild(e) + 1);
    Copy(layout.attrNames, old.attrNames, size_t(nAttrs) * old.wName);
    Copy(layout.attrValues, old.attrValues, size_t(nAttrs) * old.wValue);
    Copy(layout.children, old.children, size_t(splice) * old.wChild);
    Copy(layout.children + size_t(splice + 1) * layout.wChild, old.children + size_t(splice) * old.wChild,
         size_t(nChildren - splice) * old.wChild);
  } else {
    for (Id e = 0; e < nElems; ++e) {
      const uint32_t firstChild = r.FirstChild(e);
      made.Elem(e, r.Tag(e), r.FirstAttr(e), e > iElement ? firstChild + 1 : firstChild);
    }
    for (uint32_t i = 0; i < nAttrs; ++i) made.Attr(i, r.AttrName(i), r.AttrValue(i));
    for (uint32_t i = 0; i < splice; ++i) made.Child(i, r.ChildWord(i));
    for (uint32_t i = splice; i < nChildren; ++i) made.Child(i + 1, r.ChildWord(i));
  }
  made.Elem(id, iTag, nAttrs, nChildren + 1);
  made.Child(splice, ChildWord(kElement, id));
  if (textBytes) std::memcpy(made.texts, r.p + old.texts, textBytes);
  size_t textAt = textBytes;
  if (iAttrName) {
    if (bValueText) {
      made.Attr(nAttrs, iAttrName, static_cast<uint32_t>(textAt));
      QKTXmlTreePutText(made.texts + textAt, iAttrValue);
      textAt += QKTXmlTreeTextBytes(iAttrValue);
    } else {
      made.Attr(nAttrs, iAttrName, kNameValue | valueName);
    }
  }
  if (!iText.empty()) {
    made.Child(nChildren + 1, ChildWord(kText, static_cast<uint32_t>(textAt)));
    QKTXmlTreePutText(made.texts + textAt, iText);
  }
  TakeBlock(made.block);
  *pId = id;
  return true;
}

QKTXmlTree::Id QKTXmlTree::AppendTextElement(Id iElement, QKTXmlName iTag, QKTXmlName iAttrName,
                                             std::string_view iAttrValue, std::string_view iText) {
  if (IsEmpty()) return kRoot;
  Id appended = kRoot;
  if (AppendTextElementInPlace(iElement, iTag, iAttrName, iAttrValue, iText, &appended)) return appended;
  const std::string value(iAttrValue), text(iText);
  return Change([&](Arrays& a) {
    const Id id = a.NewElement(iTag);
    if (iAttrName) {
      a.attrs.push_back(Attr{iAttrName, a.AttrValue(iAttrName, value)});
      a.elems[id].attrCount = 1;
    }
    if (!text.empty()) {
      a.elems[id].firstChild = static_cast<uint32_t>(a.children.size());
      a.children.push_back(ChildWord(kText, a.AddText(text)));
      a.elems[id].childCount = 1;
    }
    a.AppendChild(iElement, ChildWord(kElement, id));
    return id;
  });
}

QKTXmlTree::Id QKTXmlTree::AppendTree(Id iElement, const QKTXmlTree& iOther) {
  if (IsEmpty() || iOther.IsEmpty() || &iOther == this) return kRoot;
  return Change([&](Arrays& a) {
    // Copies the other's element and everything below it; its index here.
    const auto Copy = [&](const auto& iSelf, Id iFrom) -> Id {
      const Elem from = iOther.ElemAt(iFrom);
      const uint32_t attrCount = iOther.AttrEnd(iFrom) - from.firstAttr;
      const uint32_t childCount = static_cast<uint32_t>(iOther.ChildCount(iFrom));
      const Id id = a.NewElement(from.tag);
      for (uint32_t i = 0; i < attrCount; ++i) {
        const Attr attr = iOther.AttrAt(from.firstAttr + i);
        a.attrs.push_back(Attr{attr.name, (attr.value & kNameValue) ? attr.value : a.AddText(iOther.TextAt(attr.value))});
      }
      a.elems[id].attrCount = attrCount;
      std::vector<uint32_t> words;
      words.reserve(childCount);
      for (uint32_t i = 0; i < childCount; ++i) {
        const Child child = iOther.ChildAt(iFrom, i);
        switch (child.kind) {
          case kText:
          case kCData:
            words.push_back(ChildWord(child.kind, a.AddText(iOther.Text(child))));
            break;
          case kElement:
            words.push_back(ChildWord(kElement, iSelf(iSelf, child.index)));
            break;
          case kEmbedded:
            std::vector<CATBaseUnknown_var>& embedded = MakeEmbeddedList();
            embedded.push_back(iOther.Embedded(child));
            words.push_back(ChildWord(kEmbedded, static_cast<uint32_t>(embedded.size() - 1)));
            break;
        }
      }
      a.elems[id].firstChild = static_cast<uint32_t>(a.children.size());
      a.elems[id].childCount = childCount;
      a.children.insert(a.children.end(), words.begin(), words.end());
      return id;
    };
    const Id id = Copy(Copy, kRoot);
    a.AppendChild(iElement, ChildWord(kElement, id));
    return id;
  });
}

void QKTXmlTree::EmbedNode(Id iElement, size_t iPosition, const CATBaseUnknown_var& ispNode) {
  if (IsEmpty()) return;
  std::vector<CATBaseUnknown_var>& list = MakeEmbeddedList();
  list.push_back(ispNode);
  const uint32_t embedded = static_cast<uint32_t>(list.size() - 1);
  Change([&](Arrays& a) {
    uint32_t& word = a.children[a.elems[iElement].firstChild + iPosition];
    if ((word >> kKindShift) == kElement) a.KillElement(word & kIndexMask);
    word = ChildWord(kEmbedded, embedded);
    return 0;
  });
}

// ---------------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------------

HRESULT QKTXmlTree::Build(Id iElement, const CATIDOMDocument_var& ispDocument, CATIDOMElement_var* pspElement) const {
  QKT_ASSERT(pspElement != NULL);
  QKT_CHECK_VAR(ispDocument);
  QKT_ASSERT(!IsEmpty());
  const Elem elem = ElemAt(iElement);
  QKT_ASSERT(elem.tag != 0);
  CATIDOMElement_var spElement;
  QKT_CHECK_HR(ispDocument->CreateElement(CATUnicodeString(QKTXmlNameText(elem.tag)), spElement), "CreateElement");
  QKT_CHECK_VAR(spElement);
  for (uint32_t i = elem.firstAttr, end = AttrEnd(iElement); i < end; ++i) {
    const Attr attr = AttrAt(i);
    QKT_CHECK_HR(spElement->SetAttribute(CATUnicodeString(QKTXmlNameText(attr.name)),
                                         CATUnicodeString(std::string(ValueOf(attr)))),
                 "SetAttribute");
  }
  const size_t nChildren = ChildCount(iElement);
  for (size_t i = 0; i < nChildren; ++i) {
    const Child child = ChildAt(iElement, i);
    CATIDOMNode_var spChild;
    switch (child.kind) {
      case kText: {
        CATIDOMText_var spText;
        QKT_CHECK_HR(ispDocument->CreateTextNode(CATUnicodeString(std::string(Text(child))), spText), "CreateTextNode");
        spChild = spText;
        break;
      }
      case kCData: {
        CATIDOMCDATASection_var spSection;
        QKT_CHECK_HR(ispDocument->CreateCDATASection(CATUnicodeString(std::string(Text(child))), spSection),
                     "CreateCDATASection");
        spChild = spSection;
        break;
      }
      case kElement: {
        CATIDOMElement_var spChildElement;
        QKT_CHECK_HR(Build(child.index, ispDocument, &spChildElement), "Build");
        spChild = spChildElement;
        break;
      }
      case kEmbedded: {
        const QKTXmlTree* pEmbedded = QKTXmlTreeOfEmbeddedNode(Embedded(child));
        QKT_CHECK_VAR(pEmbedded);
        CATIDOMElement_var spChildElement;
        QKT_CHECK_HR(pEmbedded->Build(kRoot, ispDocument, &spChildElement), "Build");
        spChild = spChildElement;
        break;
      }
    }
    QKT_CHECK_VAR(spChild);
    QKT_CHECK_HR(spElement->AppendChild(spChild), "AppendChild");
  }
  *pspElement = spElement;
  QKT_RETURN_OK;
}

HRESULT QKTXmlTree::Build(Id iElement, CATIDOMElement_var* pspElement) const {
  CATIXMLDOMDocumentBuilder_var spBuilder;
  QKT_CHECK_HR(::CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C5_DOM, spBuilder), "::CreateCATIXMLDOMDocumentBuilder");
  QKT_CHECK_VAR(spBuilder);
  CATIDOMDocument_var spDocument;
  QKT_CHECK_HR(spBuilder->CreateDocument(spDocument), "CreateDocument");
  QKT_CHECK_HR(Build(iElement, spDocument, pspElement), "Build");
  QKT_RETURN_OK;
}

HRESULT QKTXmlTree::Write(Id iElement, CATUnicodeString* pusXml) const {
  QKT_ASSERT(pusXml != NULL);
  CATIXMLDOMDocumentBuilder_var spBuilder;
  QKT_CHECK_HR(::CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C5_DOM, spBuilder), "::CreateCATIXMLDOMDocumentBuilder");
  QKT_CHECK_VAR(spBuilder);
  CATIDOMDocument_var spDocument;
  QKT_CHECK_HR(spBuilder->CreateDocument(spDocument), "CreateDocument");
  CATIDOMElement_var spElement;
  QKT_CHECK_HR(Build(iElement, spDocument, &spElement), "Build");
  CATIDOMNode_var spNode(spElement);
  CATListOfCATUnicodeString OptionNames, OptionValues;
  QKT_CHECK_HR(spBuilder->Write(spNode, *pusXml, OptionNames, OptionValues), "spBuilder->Write");
  QKT_RETURN_OK;
}
