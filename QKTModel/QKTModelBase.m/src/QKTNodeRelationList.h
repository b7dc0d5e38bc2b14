// One named relation on one side of one node: the related nodes in order, each at most once.
//
// A graph holds several of these per relation it knows (the relation node's two ends and the
// objects' reverse entries), so the list is kept small:
//   - the name is a reference into one table of relation names per process (QKTRelationName:
//     the text and its hash, held once; relation names are the schema's and the add-in's own, a
//     small set, kept until the process ends);
//   - the nodes are counted pointers (each holds one reference, taken when the node comes in and
//     given back when it leaves), exactly as the caller's handle held them (a handle on an
//     interface keeps that interface); one node lies in the list itself, more in one heap block
//     that holds, before the slots, their count, the block's capacity and the identity index;
//   - marks in the low bits of the name's pointer say which of the two holds the nodes, whether
//     the one slot in the list is used, and the side of the node the list is on;
//   - the lists of a node are chained through the list (see QKTENodeRelationsOnNode), so the
//     node needs no array of its own.
// Most relations hold one node or a few: their membership is a walk of the array, and a removal
// closes the array up at once. A relation that grows past a few nodes keeps an identity index
// beside the array (component -> slot), and a removal there only empties its slot: the array is
// closed up, and the index rebuilt, once the empty slots outnumber the nodes, so adding, testing
// and removing a node cost the same (amortized) whatever the length of the relation. Adding at
// the front shifts the array.
#ifndef QKTNodeRelationList_h
#define QKTNodeRelationList_h

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTNodeBlockPool.h"

// A relation name of the process's table: the text and its hash (operator%=).
struct QKTRelationName {
  CATUnicodeString usText;
  unsigned int uiHash;
};
// A list keeps marks in the low bits of its name's address.
static_assert(alignof(QKTRelationName) >= 8, "a relation name leaves three low bits of its address free");

class QKTNodeRelationList : public QKTPooled<QKTNodeRelationList> {
 public:
  // ibLeft: the side of the node the list is on (kept for its owner, see IsLeft).
  QKTNodeRelationList(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispFirstNode,
                      unsigned char ibLeft);
  // A list of that name holding, in order, the nodes ioFrom held: ioFrom is left empty.
  QKTNodeRelationList(const CATUnicodeString& iusRelationName, QKTNodeRelationList& ioFrom, unsigned char ibLeft);
  ~QKTNodeRelationList();
  // Holds counted pointers and slots into its own array: not copied.
  QKTNodeRelationList(const QKTNodeRelationList&) = delete;
  QKTNodeRelationList& operator=(const QKTNodeRelationList&) = delete;

  // Failure without an error object when the node is already there.
  HRESULT AddValueAtBeginning(const CATBaseUnknown_var& ispNode);
  HRESULT AddValueAtEnd(const CATBaseUnknown_var& ispNode);
  // Failure without an error object when the node is not there.
  HRESULT RemoveValue(const CATBaseUnknown_var& ispNode);
  unsigned char ValueExists(const CATBaseUnknown_var& ispNode) const;
  const CATUnicodeString& GetRelationName() const { return Name()->usText; }
  unsigned int GetNameHash() const { return Name()->uiHash; }
  // Whether the list is on the left side of its node (as made).
  bool IsLeft() const { return (m_nameAndMarks & kLeftMark) != 0; }
  CATListValCATBaseUnknown_var GetNodeList() const;
  // Calls iVisit(node) for each node (the pointer the list holds, possibly null), in order; the
  // list must not change meanwhile. Every walk of a list (GetNodeList too) is told to the call
  // profile: a walk per related node shows as growing faster than the graph.
  template <class Visit>
  void ForEachNode(Visit iVisit) const {
    CATBaseUnknown* const* pSlots = Slots();
    const uint32_t nSlots = SlotCount();
    QKTDebugUtil::CountWork("work: structure nodes visited", nSlots);
    for (uint32_t i = 0; i < nSlots; ++i)
      if (pSlots[i] != EmptySlot()) iVisit(pSlots[i]);
  }
  int Size() const {
    const Index* pIndex = IndexOf();
    return static_cast<int>(SlotCount() - (pIndex ? pIndex->nEmpty : 0));
  }

  // The next list of the same node, in order of creation (kept by QKTENodeRelationsOnNode).
  QKTNodeRelationList* m_pNext = nullptr;

 private:
  // The slot of each node's component, and the empty slots; made once the relation has grown
  // past kIndexFrom nodes (a walk of a few pointers costs no more than a lookup).
  struct Index {
    std::unordered_map<const CATBaseUnknown*, uint32_t> slots;
    uint32_t nEmpty = 0;
  };
  // The heap block of a relation of more than one slot: this header, then nCapacity slots.
  struct Heap {
    uint32_t nSlots;  // used slots, empty ones included
    uint32_t nCapacity;
    std::unique_ptr<Index> pIndex;
    CATBaseUnknown** Slots() { return reinterpret_cast<CATBaseUnknown**>(this + 1); }
    static Heap* Make(uint32_t iCapacity);
    static void Free(Heap* ipHeap);
  };
  // The marks in the low bits of m_nameAndMarks (the names of the table are aligned).
  static const uintptr_t kHeapMark = 1;     // the slots are m_pHeap's
  static const uintptr_t kOneUsedMark = 2;  // the one slot m_pOne holds a node
  static const uintptr_t kLeftMark = 4;     // the list is on the left side of its node
  static const uintptr_t kMarks = kHeapMark | kOneUsedMark | kLeftMark;

  // An empty slot left by a removal from an indexed relation (a relation may hold a null
  // pointer, so emptiness has a mark of its own).
  static CATBaseUnknown* EmptySlot();
  static const uint32_t kNone = static_cast<uint32_t>(-1);
  static const uint32_t kIndexFrom = 16;
  const QKTRelationName* Name() const { return reinterpret_cast<const QKTRelationName*>(m_nameAndMarks & ~kMarks); }
  bool OnHeap() const { return (m_nameAndMarks & kHeapMark) != 0; }
  CATBaseUnknown** Slots() { return OnHeap() ? m_pHeap->Slots() : &m_pOne; }
  CATBaseUnknown* const* Slots() const { return OnHeap() ? m_pHeap->Slots() : &m_pOne; }
  // Used slots, empty ones included.
  uint32_t SlotCount() const { return OnHeap() ? m_pHeap->nSlots : (m_nameAndMarks & kOneUsedMark ? 1 : 0); }
  void SetSlotCount(uint32_t iCount) {
    if (OnHeap())
      m_pHeap->nSlots = iCount;
    else
      m_nameAndMarks = iCount ? (m_nameAndMarks | kOneUsedMark) : (m_nameAndMarks & ~kOneUsedMark);
  }
  uint32_t Capacity() const { return OnHeap() ? m_pHeap->nCapacity : 1; }
  Index* IndexOf() const { return OnHeap() ? m_pHeap->pIndex.get() : nullptr; }
  // The slot of the node's component (pointers are equal when they reach the same component),
  // or kNone.
  uint32_t Find(const CATBaseUnknown* ipImpl) const;
  // Room for one more slot at the end.
  void Grow() {
    if (SlotCount() == Capacity()) GrowBlock();
  }
  // A heap block of twice the capacity (at least 4) for the slots.
  void GrowBlock();
  // Puts the node (already counted) in a new last slot and files it; the index is built once
  // the relation outgrows the walk.
  void Append(CATBaseUnknown* ipNode);
  // Drops the empty slots, keeping the order, and files the nodes anew.
  void CloseUp();
  // Files the nodes anew (on the heap: an index exists only past kIndexFrom slots).
  void Reindex();
  void ReleaseAll();

  // The relation's name in the process's table, with the marks above.
  uintptr_t m_nameAndMarks;
  union {
    CATBaseUnknown* m_pOne;
    Heap* m_pHeap;  // owned
  };
};

#endif
