/*
 * Stores element pointers and finds them through a hash and a compare function given at
 * construction. Insert, Locate and Remove walk one bucket's chain and compare only elements whose
 * stored hash matches, while Next and LocateByHash resume from an element handed out earlier.
 * Links are slot indexes with -1 as the end, so they survive a reallocation of the vector. Removal
 * unlinks an element without deleting it.
 */
#include "CATHashTable.h"

#include <cstddef>

// Slots live in one vector and are linked twice: a doubly linked list in insertion order (the
// iteration order) and one singly linked chain per bucket, also in insertion order, so that
// LocateByHash finds the oldest element of a hash first. Removed slots go to a free list.

namespace {
const int kMaxBits = 30;
}

CATHashTable::CATHashTable(PFHash iHash, PFCompare iCompare, int iEstimatedSize)
    : m_hash(reinterpret_cast<PFAny>(iHash)),
      m_hashCall(&CATHashTable::CallPlainHash),
      m_compare(reinterpret_cast<PFAny>(iCompare)),
      m_compareCall(&CATHashTable::CallPlainCompare) {
  Init(iEstimatedSize);
}

CATHashTable::CATHashTable(PFAny iHash, PFHashCall iHashCall, PFAny iCompare, PFCompareCall iCompareCall,
                           int iEstimatedSize)
    : m_hash(iHash), m_hashCall(iHashCall), m_compare(iCompare), m_compareCall(iCompareCall) {
  Init(iEstimatedSize);
}

// The cast restores the type the constructor started from; calling through a different function
// type would be undefined.
unsigned int CATHashTable::CallPlainHash(PFAny iFn, void* iElem) {
  return reinterpret_cast<PFHash>(iFn)(iElem);
}

int CATHashTable::CallPlainCompare(PFAny iFn, void* a, void* b) {
  return reinterpret_cast<PFCompare>(iFn)(a, b);
}

void CATHashTable::Init(int iEstimatedSize) {
  // Starts at 8 buckets and doubles until there are two per expected element: an estimate of 10
  // gives 32, as 16 is below 20. The long long product keeps a large estimate from overflowing.
  int bits = 3;
  while (bits < kMaxBits && (1 << bits) < 2 * static_cast<long long>(iEstimatedSize)) ++bits;
  m_initialBits = bits;
  m_bits = bits;
  m_buckets.assign(static_cast<size_t>(1) << bits, Head{-1, 0, nullptr});
}

// Returns 1 when the element was added, and 0 for null, a missing function or an equal element, in
// which case the stored one stays.
int CATHashTable::Insert(void* iElem) {
  if (!iElem || !m_hash || !m_compare) return 0;
  unsigned int h = CallHash(iElem);
  int b = Bucket(h);
  int tail = -1;
  // One walk both rejects duplicates and finds the chain's tail, where the new slot is appended to
  // keep the oldest first.
  for (int s = m_buckets[b].first; s >= 0; s = m_slots[s].chain) {
    if (m_slots[s].hash == h && CallCompare(m_slots[s].elem, iElem) == 0) return 0;
    tail = s;
  }
  int s;
  if (m_free >= 0) {
    s = m_free;
    // In a free slot, next links the free list instead of the insertion order.
    m_free = m_slots[s].next;
  } else {
    s = static_cast<int>(m_slots.size());
    m_slots.push_back(Slot());
  }
  Slot& slot = m_slots[s];
  slot.elem = iElem;
  slot.hash = h;
  slot.prev = m_last;
  slot.next = -1;
  slot.chain = -1;
  if (m_last >= 0)
    m_slots[m_last].next = s;
  else
    m_first = s;
  m_last = s;
  if (tail >= 0)
    m_slots[tail].chain = s;
  else
    SetHead(b, s);
  ++m_size;
  // At most one element per two buckets: most lookups then end at the head of the bucket.
  if (m_size > static_cast<int>(m_buckets.size() / 2) && m_bits < kMaxBits) Grow();
  return 1;
}

// Relinks from the hashes kept in the slots, without calling the hash function again. With 8
// buckets, the fifth element leads here.
void CATHashTable::Grow() {
  ++m_bits;
  m_buckets.assign(static_cast<size_t>(1) << m_bits, Head{-1, 0, nullptr});
  // Prepending from the last element to the first leaves every chain in insertion order.
  for (int s = m_last; s >= 0; s = m_slots[s].prev) {
    int b = Bucket(m_slots[s].hash);
    m_slots[s].chain = m_buckets[b].first;
    SetHead(b, s);
  }
}

void* CATHashTable::Locate(void* iElem) const {
  if (!iElem || !m_hash || !m_compare || m_size == 0) return nullptr;
  unsigned int h = CallHash(iElem);
  for (int s = m_buckets[Bucket(h)].first; s >= 0; s = m_slots[s].chain)
    if (m_slots[s].hash == h && CallCompare(m_slots[s].elem, iElem) == 0) return m_slots[s].elem;
  return nullptr;
}

// Continues after iAfter, which must be stored under iHash, otherwise the result is null.
void* CATHashTable::LocateByHash(unsigned int iHash, void* iAfter) const {
  if (!iAfter) return LocateByHash(iHash);
  int s = SlotOf(iAfter);
  if (s < 0 || m_slots[s].hash != iHash) return nullptr;
  for (s = m_slots[s].chain; s >= 0; s = m_slots[s].chain)
    if (m_slots[s].hash == iHash) return m_slots[s].elem;
  return nullptr;
}

// The chain has no back links, so the caller passes the preceding slot, or -1 when iSlot heads its
// bucket.
void CATHashTable::Unlink(int iSlot, int iChainPrev) {
  Slot& slot = m_slots[iSlot];
  if (iChainPrev >= 0)
    m_slots[iChainPrev].chain = slot.chain;
  else
    SetHead(Bucket(slot.hash), slot.chain);
  if (slot.prev >= 0)
    m_slots[slot.prev].next = slot.next;
  else
    m_first = slot.next;
  if (slot.next >= 0)
    m_slots[slot.next].prev = slot.prev;
  else
    m_last = slot.prev;
  slot.elem = nullptr;
  slot.prev = -1;
  slot.chain = -1;
  // Overwritten only now, since the relinking above still needed the old next.
  slot.next = m_free;
  m_free = iSlot;
  --m_size;
}

void* CATHashTable::Remove(void* iElem) {
  if (!iElem || !m_hash || !m_compare || m_size == 0) return nullptr;
  unsigned int h = CallHash(iElem);
  int chainPrev = -1;
  for (int s = m_buckets[Bucket(h)].first; s >= 0; chainPrev = s, s = m_slots[s].chain) {
    if (m_slots[s].hash == h && CallCompare(m_slots[s].elem, iElem) == 0) {
      void* stored = m_slots[s].elem;
      Unlink(s, chainPrev);
      return stored;
    }
  }
  return nullptr;
}

void CATHashTable::RemoveAll() {
  m_slots.clear();
  m_free = m_first = m_last = -1;
  m_size = 0;
  // Drops any growth and returns to the size chosen at construction.
  m_bits = m_initialBits;
  m_buckets.assign(static_cast<size_t>(1) << m_bits, Head{-1, 0, nullptr});
}

// Matches the pointer itself, so an equal element at another address is not found.
int CATHashTable::SlotOf(void* iElem) const {
  if (!iElem || m_size == 0) return -1;
  if (m_hash) {
    unsigned int h = CallHash(iElem);
    for (int s = m_buckets[Bucket(h)].first; s >= 0; s = m_slots[s].chain)
      if (m_slots[s].elem == iElem) return s;
  }
  // The element's hash changed while it was stored: look for the pointer itself.
  for (int s = m_first; s >= 0; s = m_slots[s].next)
    if (m_slots[s].elem == iElem) return s;
  return -1;
}

// Null starts the iteration and also marks its end. Fetch the following element before removing
// the current one, because a removed pointer has no slot to continue from.
void* CATHashTable::Next(void* iPrevious) const {
  if (!iPrevious) return m_first >= 0 ? m_slots[m_first].elem : nullptr;
  int s = SlotOf(iPrevious);
  if (s < 0) return nullptr;
  int n = m_slots[s].next;
  return n >= 0 ? m_slots[n].elem : nullptr;
}
