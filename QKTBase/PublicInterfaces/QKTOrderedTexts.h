// An ordered set of texts: each (tag, text) pair at most once, read back in the order of first
// adding. Adding, finding and removing a text cost O(1) amortised, whatever the number of texts.
//
// The texts sit in one array in the order they were added; a removed text leaves a gap that is
// skipped when reading and closed when the gaps outnumber the texts (and at the end of the
// array, at once). Up to a few texts are found by a walk of the array; past that a hash table
// of array positions (open addressing, no allocation per text) finds them. The tag lets one set
// hold several lists of texts side by side (a tag per list); a text may stand in several lists.
#ifndef QKTOrderedTexts_h
#define QKTOrderedTexts_h

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CATUnicodeString.h"

class QKTOrderedTexts {
 public:
  // Adds the text at the end unless it is there already; true when it was added.
  bool Add(const CATUnicodeString& iText, unsigned char iTag = 0) {
    const uint32_t hash = HashOf(iText);
    if (Find(iText, iTag, hash) != kNone) return false;
    m_slots.push_back(Slot{iText, hash, iTag, true});
    ++m_live;
    ++m_liveOfTag[iTag];
    if (!m_table.empty()) {
      if ((m_slots.size() + m_tombstones) * 4 > m_table.size() * 3)
        Reindex();
      else
        Enter(static_cast<uint32_t>(m_slots.size() - 1));
    } else if (m_slots.size() > kWalkUpTo) {
      Reindex();
    }
    return true;
  }

  // Takes the text out; the others keep their order. False when it was not there.
  bool Remove(const CATUnicodeString& iText, unsigned char iTag = 0) {
    const size_t pos = Find(iText, iTag, HashOf(iText));
    if (pos == kNone) return false;
    Kill(pos);
    Tidy();
    return true;
  }

  bool Contains(const CATUnicodeString& iText, unsigned char iTag = 0) const {
    return Find(iText, iTag, HashOf(iText)) != kNone;
  }

  // Takes every text of the tag out.
  void Clear(unsigned char iTag) {
    if (!m_liveOfTag[iTag]) return;
    for (size_t i = 0; i < m_slots.size(); ++i)
      if (m_slots[i].live && m_slots[i].tag == iTag) Kill(i);
    Tidy();
  }
  void ClearAll() {
    m_slots.clear();
    m_table.clear();
    m_live = 0;
    m_tombstones = 0;
    for (unsigned int& n : m_liveOfTag) n = 0;
  }

  size_t Size() const { return m_live; }
  size_t Size(unsigned char iTag) const { return m_liveOfTag[iTag]; }
  bool Empty() const { return m_live == 0; }

  // The text of the tag added last among those still there; null when the tag has none.
  const CATUnicodeString* Last(unsigned char iTag) const {
    if (!m_liveOfTag[iTag]) return nullptr;
    for (size_t i = m_slots.size(); i > 0; --i)
      if (m_slots[i - 1].live && m_slots[i - 1].tag == iTag) return &m_slots[i - 1].text;
    return nullptr;
  }

  // Calls iVisit(text) for each text of the tag, in order.
  template <class F>
  void ForEach(unsigned char iTag, F&& iVisit) const {
    if (!m_liveOfTag[iTag]) return;
    for (const Slot& slot : m_slots)
      if (slot.live && slot.tag == iTag) iVisit(slot.text);
  }

 private:
  struct Slot {
    CATUnicodeString text;
    uint32_t hash;
    unsigned char tag;
    bool live;
  };
  static constexpr size_t kNone = static_cast<size_t>(-1);
  static constexpr size_t kWalkUpTo = 8;
  // Table cells: 0 empty, 1 a removed entry (the probe goes on), otherwise array position + 2.
  static constexpr uint32_t kEmpty = 0;
  static constexpr uint32_t kRemoved = 1;

  static uint32_t HashOf(const CATUnicodeString& iText) {
    return static_cast<uint32_t>(std::hash<std::string>()(iText.StdString()));
  }
  // The first table cell to probe: the hash and the tag mixed, then masked.
  static size_t Start(uint32_t iHash, unsigned char iTag, size_t iMask) {
    uint64_t h = (static_cast<uint64_t>(iHash) << 8 | iTag) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & iMask;
  }

  size_t Find(const CATUnicodeString& iText, unsigned char iTag, uint32_t iHash) const {
    if (m_table.empty()) {
      for (size_t i = 0; i < m_slots.size(); ++i) {
        const Slot& s = m_slots[i];
        if (s.live && s.hash == iHash && s.tag == iTag && s.text == iText) return i;
      }
      return kNone;
    }
    const size_t mask = m_table.size() - 1;
    for (size_t i = Start(iHash, iTag, mask);; i = (i + 1) & mask) {
      const uint32_t cell = m_table[i];
      if (cell == kEmpty) return kNone;
      if (cell == kRemoved) continue;
      const Slot& s = m_slots[cell - 2];
      if (s.hash == iHash && s.tag == iTag && s.text == iText) return cell - 2;
    }
  }

  // Enters the array position into the table (the table has room).
  void Enter(uint32_t iPos) {
    const size_t mask = m_table.size() - 1;
    size_t i = Start(m_slots[iPos].hash, m_slots[iPos].tag, mask);
    while (m_table[i] != kEmpty) i = (i + 1) & mask;
    m_table[i] = iPos + 2;
  }

  void Kill(size_t iPos) {
    Slot& s = m_slots[iPos];
    if (!m_table.empty()) {
      const size_t mask = m_table.size() - 1;
      size_t i = Start(s.hash, s.tag, mask);
      while (m_table[i] != iPos + 2) i = (i + 1) & mask;
      m_table[i] = kRemoved;
      ++m_tombstones;
    }
    --m_liveOfTag[s.tag];
    --m_live;
    s.live = false;
    s.text = CATUnicodeString();
  }

  // Drops the gaps at the end (their table cells are marked removed already); closes all gaps
  // and rebuilds the table once the gaps or the removed cells outnumber the texts, so that the
  // work of a rebuild is paid for by the removals before it.
  void Tidy() {
    while (!m_slots.empty() && !m_slots.back().live) m_slots.pop_back();
    if (m_live == 0) {
      std::vector<Slot>().swap(m_slots);
      std::vector<uint32_t>().swap(m_table);
      m_tombstones = 0;
      return;
    }
    if (m_slots.size() - m_live > m_live + kWalkUpTo || m_tombstones > m_live + kWalkUpTo) Reindex();
  }

  // Closes the gaps and rebuilds the table (none for a few texts).
  void Reindex() {
    size_t kept = 0;
    for (size_t i = 0; i < m_slots.size(); ++i) {
      if (!m_slots[i].live) continue;
      if (kept != i) m_slots[kept] = std::move(m_slots[i]);
      ++kept;
    }
    m_slots.resize(kept);
    m_tombstones = 0;
    m_table.clear();
    if (m_slots.size() <= kWalkUpTo) {
      std::vector<uint32_t>().swap(m_table);
      return;
    }
    size_t cap = 16;
    while (cap * 3 < (m_slots.size() + 1) * 4 * 2) cap *= 2;  // at most 3/8 full after a rebuild
    m_table.assign(cap, kEmpty);
    for (size_t i = 0; i < m_slots.size(); ++i) Enter(static_cast<uint32_t>(i));
  }

  std::vector<Slot> m_slots;
  std::vector<uint32_t> m_table;
  size_t m_live = 0;
  size_t m_tombstones = 0;
  unsigned int m_liveOfTag[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

#endif
