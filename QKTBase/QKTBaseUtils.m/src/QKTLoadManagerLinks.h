// The link tables of the session index: texts (part numbers, object infos, instance infos)
// linked to PDM keys, laid out so that an operation on a table of 10^5 links touches about as
// few separate pieces of memory as one on a table of 10^3.
//
// A link is one block: its fixed part (hash, key, where its back-reference stands) followed by
// the text's bytes, so that comparing a text reads the block the link is in and nothing else.
// The blocks come from the pools of the keyed tables' entries (by size, 16 bytes apart), so that
// links made one after the other lie side by side and making or deleting one calls no malloc.
//
// A table finds its links by open addressing with linear probing: an array of 8-byte slots, each
// the pointer to a link with a tag made of its text's hash. A probe compares tags in the array
// and reads a link only when the tag matches: a lookup that misses compares no text, and a hit
// reads one slot (or a few neighbouring ones, in the same cache line) and one link. The array is
// at most half full; removing a link shifts the slots of its probe run back into the hole (no
// markers of removed slots, so probe runs stay short however many links come and go).
//
// Links are listed in the order they joined the table (a relinked text keeps its place): each
// takes a number from the table's counter, and listing sorts by it. Listing is for the trace
// dump, so it may cost a sort; the operations never walk the table.
//
// Every walk over a table or a list of the index is told to the call profile (the "work: session
// index entries visited" row, at level T only), whoever walks: a walk repeated per entry shows as
// growing faster than the index.
#ifndef QKTLoadManagerLinks_h
#define QKTLoadManagerLinks_h

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTHashTableAttribute.h"
#include "QKTHashTableUtil.h"
#include "QKTPrefetch.h"
#include "QKTTextHash.h"

class QKTLoadManagerKeyRefs;

// Tells the call profile of a walk over entries of the session index.
inline void QKTCountIndexWalk(size_t iEntries) {
  QKTDebugUtil::CountWork("work: session index entries visited", static_cast<unsigned int>(iEntries));
}

// A list of the session index whose walks are counted (QKTCountIndexWalk): a walk from its
// beginning counts every entry (a search that stops early too), an entry read by its number one.
template <class T>
class QKTIndexList : public std::vector<T> {
 public:
  using Base = std::vector<T>;
  using Base::Base;
  typename Base::iterator begin() {
    QKTCountIndexWalk(Base::size());
    return Base::begin();
  }
  typename Base::const_iterator begin() const {
    QKTCountIndexWalk(Base::size());
    return Base::begin();
  }
  typename Base::reference operator[](size_t i) {
    QKTCountIndexWalk(1);
    return Base::operator[](i);
  }
  typename Base::const_reference operator[](size_t i) const {
    QKTCountIndexWalk(1);
    return Base::operator[](i);
  }
};

class QKTLoadManagerLink {
 public:
  // A new link of the text (whose hash is given) to the key, numbered iOrder in its table.
  static QKTLoadManagerLink* Make(const CATUnicodeString& iText, uint32_t iHash, const CATUnicodeString& iPdmKey,
                                  uint64_t iOrder) {
    const std::string& text = iText.StdString();
    void* pBlock = QKTHashTableAttribute::operator new(sizeof(QKTLoadManagerLink) + text.size());
    QKTLoadManagerLink* pLink = new (pBlock) QKTLoadManagerLink(iHash, static_cast<uint32_t>(text.size()), iOrder, iPdmKey);
    if (!text.empty()) std::memcpy(pLink->TextBytes(), text.data(), text.size());
    return pLink;
  }
  static void Delete(QKTLoadManagerLink* ipLink) {
    if (!ipLink) return;
    const std::size_t size = sizeof(QKTLoadManagerLink) + ipLink->m_TextSize;
    ipLink->~QKTLoadManagerLink();
    QKTHashTableAttribute::operator delete(static_cast<void*>(ipLink), size);
  }
  QKTLoadManagerLink(const QKTLoadManagerLink&) = delete;
  QKTLoadManagerLink& operator=(const QKTLoadManagerLink&) = delete;

  // The text, as a new string.
  CATUnicodeString GetKey() const { return CATUnicodeString(std::string(TextBytes(), m_TextSize)); }
  bool HasText(const std::string& iText) const {
    return iText.size() == m_TextSize && std::memcmp(iText.data(), TextBytes(), m_TextSize) == 0;
  }
  // The PDM key.
  const CATUnicodeString& GetValue() const { return m_Value; }
  void SetValue(const CATUnicodeString& iPdmKey) { m_Value = iPdmKey; }
  uint32_t Hash() const { return m_Hash; }
  uint64_t Order() const { return m_Order; }

  QKTLoadManagerKeyRefs* m_pRefs = nullptr;  // the key's back-references holding this link, if any
  uint32_t m_Position = 0;                   // its position there
  unsigned char m_Kind = 0;                  // the kind it is held there as (kept here so that
                                             // leaving reads nothing of the key's array)

 private:
  QKTLoadManagerLink(uint32_t iHash, uint32_t iTextSize, uint64_t iOrder, const CATUnicodeString& iPdmKey)
      : m_Hash(iHash), m_TextSize(iTextSize), m_Order(iOrder), m_Value(iPdmKey) {}
  ~QKTLoadManagerLink() = default;
  const char* TextBytes() const { return reinterpret_cast<const char*>(this + 1); }
  char* TextBytes() { return reinterpret_cast<char*>(this + 1); }

  const uint32_t m_Hash;
  const uint32_t m_TextSize;
  const uint64_t m_Order;
  CATUnicodeString m_Value;
};

// A table of elements found by their text: T gives its text's hash (Hash), compares its text
// (HasText) and is deleted by T::Delete; the table owns its elements.
//
// A slot is 8 bytes: the element's address (16-byte aligned, below 2^48: the top 4 of its 48
// bits are zero and the low 4 are, so 44 bits keep it) beside the top kTagBits bits of the
// hash's Fibonacci product (see Home). Those bits are the slot's home in any array of up to
// 2^kTagBits slots, so that moving slots (removal, growth) reads no element, and they filter the
// probes: an element is read only when its tag matches. Half the size of a pointer and a hash
// side by side: at 10^5 texts the array of one table is 2 MB, which the processor's last-level
// cache keeps.
template <class T>
class QKTLoadManagerTable {
 public:
  // Lookups of an uncounted table leave the statistics alone.
  explicit QKTLoadManagerTable(bool iCounted = true) : m_counted(iCounted) {}
  QKTLoadManagerTable(const QKTLoadManagerTable&) = delete;
  QKTLoadManagerTable& operator=(const QKTLoadManagerTable&) = delete;
  ~QKTLoadManagerTable() { Clear(); }

  // The element of the text, or null. Counted in the lookup statistics of the keyed tables, like
  // their finds (a miss only with iCountMiss).
  T* Find(const CATUnicodeString& iText, bool iCountMiss = true) const {
    return Find(iText, QKTTextHash(iText), iCountMiss);
  }
  T* Find(const CATUnicodeString& iText, uint32_t iHash, bool iCountMiss) const {
    if (m_size) {
      const std::string& text = iText.StdString();
      const uint64_t product = Product(iHash);
      const uint64_t tag = product >> kTagShift;
      for (size_t i = static_cast<size_t>(product >> m_shift);; i = (i + 1) & m_mask) {
        const uint64_t s = m_slots[i];
        if (!s) break;
        if ((s >> kTagShift) == tag && Element(s)->HasText(text)) {
          if (m_counted) ++QKTHashTableUtil::s_NbFoundByHashKey;
          return Element(s);
        }
      }
    }
    if (m_counted && iCountMiss) ++QKTHashTableUtil::s_NbNotFound;
    return nullptr;
  }
  // Asks the processor to fetch the slot where a lookup of the hash starts, so that an operation
  // that knows several hashes up front waits for their slots once, side by side, instead of one
  // after the other.
  void Prefetch(uint32_t iHash) const {
    if (m_size) QKTPrefetch(&m_slots[Home(iHash)]);
  }
  // Takes in an element whose text is not in the table.
  void Add(T* ipElem) {
    if ((m_size + 1) * 2 > m_slots.size()) Grow();
    Place(ipElem);
    ++m_size;
  }
  // Takes the element out of the table (without deleting it); false when it is not there.
  bool Take(T* ipElem) {
    if (!ipElem || !m_size) return false;
    size_t hole = Home(ipElem->Hash());
    while (Element(m_slots[hole]) != ipElem) {
      if (!m_slots[hole]) return false;
      hole = (hole + 1) & m_mask;
    }
    // Backward shift: every later slot of the run whose home does not lie in (hole, slot] moves
    // into the hole, which then moves on to where it was.
    for (size_t i = (hole + 1) & m_mask; m_slots[i]; i = (i + 1) & m_mask) {
      const size_t home = SlotHome(m_slots[i]);
      if (((i - home) & m_mask) < ((i - hole) & m_mask)) continue;  // its home lies after the hole
      m_slots[hole] = m_slots[i];
      hole = i;
    }
    m_slots[hole] = 0;
    --m_size;
    return true;
  }
  // Takes the element out of the table and deletes it.
  void Remove(T* ipElem) {
    if (Take(ipElem)) T::Delete(ipElem);
  }
  // Deletes every element.
  void Clear() {
    QKTCountIndexWalk(m_size);
    for (uint64_t s : m_slots)
      if (s) T::Delete(Element(s));
    std::vector<uint64_t>().swap(m_slots);
    m_mask = 0;
    m_shift = 63;
    m_size = 0;
  }
  int Size() const { return static_cast<int>(m_size); }
  // Calls iVisit(element) for every element, in no particular order.
  template <class F>
  void ForEach(F&& iVisit) const {
    QKTCountIndexWalk(m_size);
    for (uint64_t s : m_slots)
      if (s) iVisit(Element(s));
  }
  // The elements by their Order().
  std::vector<T*> InOrder() const {
    QKTCountIndexWalk(m_size);
    std::vector<T*> out;
    out.reserve(m_size);
    for (uint64_t s : m_slots)
      if (s) out.push_back(Element(s));
    std::sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->Order() < b->Order(); });
    return out;
  }

 private:
  static constexpr size_t kFirstSize = 16;
  static constexpr int kTagBits = 20;
  static constexpr int kTagShift = 64 - kTagBits;  // the tag's place in the slot and the product
  static constexpr int kTaggedLog2 = kTagBits;      // arrays up to 2^20 slots find homes by tag

  // Fibonacci hashing: the slot index is the top bits of the hash times 2^64 / golden ratio, so
  // that every bit of the hash counts. Doubling the array takes one bit more: a slot's element
  // moves to twice its index (or one past it), and growing walks both arrays in order instead of
  // writing all over the new one.
  static uint64_t Product(uint32_t iHash) { return static_cast<uint64_t>(iHash) * 0x9E3779B97F4A7C15ull; }
  size_t Home(uint32_t iHash) const { return static_cast<size_t>(Product(iHash) >> m_shift); }
  // The home of a slot's element: from its tag, in an array too large for that from its hash.
  size_t SlotHome(uint64_t iSlot) const {
    if (64 - m_shift <= kTaggedLog2) return static_cast<size_t>((iSlot >> kTagShift) >> (m_shift - kTagShift));
    return Home(Element(iSlot)->Hash());
  }
  static T* Element(uint64_t iSlot) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>((iSlot & ((uint64_t(1) << kTagShift) - 1)) << 4));
  }
  static uint64_t SlotOf(T* ipElem) {
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ipElem));
    // Every block the tables hold comes from the allocator, 16-byte aligned and below 2^48.
    if ((address & 15) != 0 || (address >> 48) != 0) std::abort();
    return ((Product(ipElem->Hash()) >> kTagShift) << kTagShift) | (address >> 4);
  }
  void Place(T* ipElem) {
    size_t i = Home(ipElem->Hash());
    while (m_slots[i]) i = (i + 1) & m_mask;
    m_slots[i] = SlotOf(ipElem);
  }
  void Grow() {
    std::vector<uint64_t> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? kFirstSize : old.size() * 2, 0);
    m_mask = m_slots.size() - 1;
    m_shift = 64;
    for (size_t n = m_slots.size(); n > 1; n >>= 1) --m_shift;
    for (uint64_t s : old) {
      if (!s) continue;
      size_t i = SlotHome(s);
      while (m_slots[i]) i = (i + 1) & m_mask;
      m_slots[i] = s;
    }
  }

  std::vector<uint64_t> m_slots;  // 0: empty
  size_t m_mask = 0;
  int m_shift = 63;  // 64 - log2 of the array's size (the array is empty or has 16 slots or more)
  size_t m_size = 0;
  bool m_counted;
};

// The links of one kind: each takes a number in the order it joined the table.
class QKTLoadManagerLinkTable : public QKTLoadManagerTable<QKTLoadManagerLink> {
 public:
  // A new link of a text not in the table (the hash is the text's).
  QKTLoadManagerLink* AddLink(const CATUnicodeString& iText, uint32_t iHash, const CATUnicodeString& iPdmKey) {
    QKTLoadManagerLink* pLink = QKTLoadManagerLink::Make(iText, iHash, iPdmKey, m_nextOrder++);
    Add(pLink);
    return pLink;
  }

 private:
  uint64_t m_nextOrder = 0;
};

#endif
