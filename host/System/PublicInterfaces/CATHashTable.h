// The host's hash table of element pointers.
//
// A table stores pointers it does not own. It is built with a hash function and a compare
// function (0 when two elements are equal) and an estimated size. Insert, Locate, locate by
// hash value and Remove cost O(1) on average. Iteration with Next walks the elements in the
// order they were inserted, which stays stable while elements are added and removed.
//
// An element's hash must not change while the element is stored. Elements that compare
// equal are never stored twice; two different elements may share a hash value.
//
// Typed tables: CATHTAB_DECLARE(T) declares the class CATHashTabT holding T pointers, built with
// functions that take T pointers. CATHTAB_DECLARE_DERIVED(D, T) declares CATHashTabD, a table
// of D pointers derived from CATHashTabT (D derived from T), so that a table of D can be handed
// to code that works on tables of T.
#ifndef CATHashTable_h
#define CATHashTable_h

#include <type_traits>
#include <vector>

class CATHashTable {
 public:
  typedef unsigned int (*PFHash)(void*);
  typedef int (*PFCompare)(void*, void*);

  CATHashTable(PFHash iHash, PFCompare iCompare, int iEstimatedSize = 0);
  CATHashTable(const CATHashTable&) = default;
  CATHashTable(CATHashTable&&) noexcept = default;
  CATHashTable& operator=(const CATHashTable&) = default;
  CATHashTable& operator=(CATHashTable&&) noexcept = default;
  virtual ~CATHashTable() = default;

  // Stores the element: 1 when stored, 0 when it is null or an equal element is stored already.
  int Insert(void* iElem);
  // The stored element that compares equal to iElem, or null.
  void* Locate(void* iElem) const;
  // The first stored element (in insertion order) whose hash is iHash, or null. Inline: it is
  // the first step of every keyed lookup.
  void* LocateByHash(unsigned int iHash) const {
    if (m_size == 0) return nullptr;
    const Head& head = m_buckets[Bucket(iHash)];
    if (head.first < 0) return nullptr;
    if (head.hash == iHash) return head.elem;
    for (int s = m_slots[head.first].chain; s >= 0; s = m_slots[s].chain)
      if (m_slots[s].hash == iHash) return m_slots[s].elem;
    return nullptr;
  }
  // The next stored element (in insertion order) after iAfter whose hash is iHash, or null;
  // the first one when iAfter is null; null when iAfter is not stored or has another hash.
  void* LocateByHash(unsigned int iHash, void* iAfter) const;
  // Takes the stored element that compares equal to iElem out of the table and returns it,
  // or null when there is none.
  void* Remove(void* iElem);
  // Takes every element out of the table.
  void RemoveAll();
  int Size() const { return m_size; }
  // The element after iPrevious in iteration order; the first one when iPrevious is null; null
  // after the last one or when iPrevious is not stored.
  void* Next(void* iPrevious) const;

  // Function pointers of any type, called through a caller that knows their real type.
  typedef void (*PFAny)();
  typedef unsigned int (*PFHashCall)(PFAny, void*);
  typedef int (*PFCompareCall)(PFAny, void*, void*);

 protected:
  CATHashTable(PFAny iHash, PFHashCall iHashCall, PFAny iCompare, PFCompareCall iCompareCall,
               int iEstimatedSize);

 private:
  struct Slot {
    void* elem;
    unsigned int hash;
    int prev;   // iteration order
    int next;   // iteration order; next free slot for a free slot
    int chain;  // next slot of the same bucket
  };

  unsigned int CallHash(void* iElem) const { return m_hashCall(m_hash, iElem); }
  int CallCompare(void* a, void* b) const { return m_compareCall(m_compare, a, b); }
  // Fibonacci hashing spreads hash values that differ only in their high or low bits.
  int Bucket(unsigned int iHash) const { return static_cast<int>((iHash * 2654435769u) >> (32 - m_bits)); }
  int SlotOf(void* iElem) const;  // slot holding this very pointer, or -1
  void Init(int iEstimatedSize);
  void Grow();
  void Unlink(int iSlot, int iChainPrev);

  static unsigned int CallPlainHash(PFAny iFn, void* iElem);
  static int CallPlainCompare(PFAny iFn, void* a, void* b);

  PFAny m_hash;
  PFHashCall m_hashCall;
  PFAny m_compare;
  PFCompareCall m_compareCall;
  int m_initialBits = 3;
  int m_bits = 3;
  // The first slot of a bucket's chain (-1 when empty), with a copy of that slot's hash and
  // element: most lookups end at the head, without reading the slot.
  struct Head {
    int first;
    unsigned int hash;
    void* elem;
  };
  void SetHead(int iBucket, int iSlot) {
    Head& head = m_buckets[iBucket];
    head.first = iSlot;
    head.hash = iSlot >= 0 ? m_slots[iSlot].hash : 0;
    head.elem = iSlot >= 0 ? m_slots[iSlot].elem : nullptr;
  }
  std::vector<Head> m_buckets;
  std::vector<Slot> m_slots;
  int m_free = -1;
  int m_first = -1;
  int m_last = -1;
  int m_size = 0;
};

// Calls typed hash and compare functions on the elements of a table of Root pointers.
template <class Root, class U>
struct CATHashTableCaller {
  static_assert(std::is_same<Root, U>::value || std::is_base_of<Root, U>::value,
                "the table's functions must take the element type or a type derived from it");
  static unsigned int Hash(CATHashTable::PFAny iFn, void* iElem) {
    return reinterpret_cast<unsigned int (*)(U*)>(iFn)(static_cast<U*>(static_cast<Root*>(iElem)));
  }
  static int Compare(CATHashTable::PFAny iFn, void* a, void* b) {
    return reinterpret_cast<int (*)(U*, U*)>(iFn)(static_cast<U*>(static_cast<Root*>(a)),
                                                   static_cast<U*>(static_cast<Root*>(b)));
  }
};

#define CATHTAB_DECLARE(T)                                                                     \
  class CATHashTab##T : public CATHashTable {                                                  \
   public:                                                                                     \
    typedef T RootType;                                                                        \
    typedef unsigned int (*PFHash)(T*);                                                        \
    typedef int (*PFCompare)(T*, T*);                                                          \
    template <class U>                                                                         \
    CATHashTab##T(unsigned int (*iHash)(U*), int (*iCompare)(U*, U*), int iEstimatedSize = 0)  \
        : CATHashTable(reinterpret_cast<PFAny>(iHash), &CATHashTableCaller<T, U>::Hash,        \
                       reinterpret_cast<PFAny>(iCompare), &CATHashTableCaller<T, U>::Compare,  \
                       iEstimatedSize) {}                                                      \
    int Insert(T* iElem) { return CATHashTable::Insert(static_cast<void*>(iElem)); }           \
    T* Locate(T* iElem) const { return static_cast<T*>(CATHashTable::Locate(iElem)); }         \
    T* LocateByHash(unsigned int iHash) const {                                                \
      return static_cast<T*>(CATHashTable::LocateByHash(iHash));                               \
    }                                                                                          \
    T* LocateByHash(unsigned int iHash, T* iAfter) const {                                     \
      return static_cast<T*>(CATHashTable::LocateByHash(iHash, static_cast<void*>(iAfter)));   \
    }                                                                                          \
    T* Remove(T* iElem) { return static_cast<T*>(CATHashTable::Remove(iElem)); }               \
    T* Next(T* iPrevious) const { return static_cast<T*>(CATHashTable::Next(iPrevious)); }     \
  };

#define CATHTAB_DECLARE_DERIVED(D, T)                                                          \
  class CATHashTab##D : public CATHashTab##T {                                                 \
   public:                                                                                     \
    typedef unsigned int (*PFHash)(D*);                                                        \
    typedef int (*PFCompare)(D*, D*);                                                          \
    template <class U>                                                                         \
    CATHashTab##D(unsigned int (*iHash)(U*), int (*iCompare)(U*, U*), int iEstimatedSize = 0)  \
        : CATHashTab##T(iHash, iCompare, iEstimatedSize) {}                                    \
    int Insert(D* iElem) { return CATHashTab##T::Insert(iElem); }                              \
    D* Locate(D* iElem) const { return static_cast<D*>(CATHashTab##T::Locate(iElem)); }        \
    D* LocateByHash(unsigned int iHash) const {                                                \
      return static_cast<D*>(CATHashTab##T::LocateByHash(iHash));                              \
    }                                                                                          \
    D* LocateByHash(unsigned int iHash, D* iAfter) const {                                     \
      return static_cast<D*>(CATHashTab##T::LocateByHash(iHash, iAfter));                      \
    }                                                                                          \
    D* Remove(D* iElem) { return static_cast<D*>(CATHashTab##T::Remove(iElem)); }              \
    D* Next(D* iPrevious) const { return static_cast<D*>(CATHashTab##T::Next(iPrevious)); }    \
  };

#endif
