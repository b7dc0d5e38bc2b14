/*
 * Keeps the nodes of one named relation in order, with one reference held per node and no node
 * twice. A single node sits in the list object itself; more go to a heap block that doubles as it
 * fills, and past kIndexFrom slots that block gets a hash index from node to slot number. Without
 * an index, removal shifts the slots together; with one, it leaves an EmptySlot mark, so that the
 * other slot numbers stay right until CloseUp packs the block. The interned name's address shares
 * one word with the marks that tell which layout is in use.
 */
#include "QKTNodeRelationList.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"

namespace {
// The relation names of the process, each held once; kept for the life of the process (a node
// may be freed during the process's exit, after the statics).
const QKTRelationName* InternRelationName(const CATUnicodeString& iusName) {
  // The map holds pointers, so a name's address stays the same when the map grows; lists keep that
  // bare address, with their marks in its spare bits.
  static auto* s_pNames = new std::unordered_map<std::string, std::unique_ptr<QKTRelationName>>();
  std::unique_ptr<QKTRelationName>& pEntry = (*s_pNames)[iusName.StdString()];
  if (!pEntry) {
    pEntry.reset(new QKTRelationName{iusName, 0});
    pEntry->uiHash %= pEntry->usText;
  }
  return pEntry.get();
}

const CATBaseUnknown* ImplOf(const CATBaseUnknown* ipNode) { return ipNode ? ipNode->GetImpl() : nullptr; }

CATBaseUnknown* Counted(CATBaseUnknown* ipNode) {
  if (ipNode) ipNode->AddRef();
  return ipNode;
}
}  // namespace

// The address of a private static can't equal a node's, and differs from null, which may stand in
// a slot as a value. It points to no object, so a slot must be compared with it before any call
// through the slot.
CATBaseUnknown* QKTNodeRelationList::EmptySlot() {
  static char s_Mark;
  return reinterpret_cast<CATBaseUnknown*>(&s_Mark);
}

// One allocation holds the header and, after it, the slots. The slots start uninitialised; only
// those below nSlots may be read.
QKTNodeRelationList::Heap* QKTNodeRelationList::Heap::Make(uint32_t iCapacity) {
  void* pBlock = ::operator new(sizeof(Heap) + size_t(iCapacity) * sizeof(CATBaseUnknown*));
  Heap* pHeap = new (pBlock) Heap{0, iCapacity, nullptr};
  return pHeap;
}

void QKTNodeRelationList::Heap::Free(Heap* ipHeap) {
  if (!ipHeap) return;
  ipHeap->~Heap();
  ::operator delete(ipHeap);
}

QKTNodeRelationList::QKTNodeRelationList(const CATUnicodeString& iusRelationName,
                                         const CATBaseUnknown_var& ispFirstNode, unsigned char ibLeft)
    : m_nameAndMarks(reinterpret_cast<uintptr_t>(InternRelationName(iusRelationName)) | (ibLeft ? kLeftMark : 0)),
      m_pOne(nullptr) {
  // A fresh list cannot hold the node yet.
  Append(Counted(ispFirstNode.GetPointer()));
}

QKTNodeRelationList::QKTNodeRelationList(const CATUnicodeString& iusRelationName, QKTNodeRelationList& ioFrom,
                                         unsigned char ibLeft)
    : m_nameAndMarks(reinterpret_cast<uintptr_t>(InternRelationName(iusRelationName)) |
                     (ioFrom.m_nameAndMarks & (kHeapMark | kOneUsedMark)) | (ibLeft ? kLeftMark : 0)),
      m_pOne(ioFrom.m_pOne) {
  // The slots (and their references) are this list's now.
  if (OnHeap()) m_pHeap = ioFrom.m_pHeap;
  // The source gives up its slots without a Release and is left empty, so the references are
  // neither counted twice nor dropped twice.
  ioFrom.m_nameAndMarks &= ~(kHeapMark | kOneUsedMark);
  ioFrom.m_pOne = nullptr;
}

QKTNodeRelationList::~QKTNodeRelationList() { ReleaseAll(); }

void QKTNodeRelationList::ReleaseAll() {
  // Taken out first: a node released here may look at this list while it goes.
  const uint32_t nSlots = SlotCount();
  Heap* pHeap = OnHeap() ? m_pHeap : nullptr;
  CATBaseUnknown* pOne = pHeap ? nullptr : m_pOne;
  m_nameAndMarks &= ~(kHeapMark | kOneUsedMark);
  m_pOne = nullptr;
  CATBaseUnknown** pSlots = pHeap ? pHeap->Slots() : &pOne;
  if (pHeap) pHeap->pIndex.reset();
  for (uint32_t i = 0; i < nSlots; ++i)
    if (pSlots[i] && pSlots[i] != EmptySlot()) pSlots[i]->Release();
  Heap::Free(pHeap);
}

uint32_t QKTNodeRelationList::Find(const CATBaseUnknown* ipImpl) const {
  if (const Index* pIndex = IndexOf()) {
    auto it = pIndex->slots.find(ipImpl);
    return it == pIndex->slots.end() ? kNone : it->second;
  }
  // Not indexed: no empty slots.
  CATBaseUnknown* const* pSlots = Slots();
  const uint32_t nSlots = SlotCount();
  for (uint32_t i = 0; i < nSlots; ++i)
    if (ImplOf(pSlots[i]) == ipImpl) return i;
  return kNone;
}

// Needs a heap block. It skips the empty slots but leaves nEmpty as it is, so a caller that has
// packed the slots resets that itself.
void QKTNodeRelationList::Reindex() {
  std::unique_ptr<Index>& pIndex = m_pHeap->pIndex;
  if (!pIndex) pIndex = std::make_unique<Index>();
  const uint32_t nSlots = m_pHeap->nSlots;
  pIndex->slots.clear();
  pIndex->slots.reserve(nSlots * 2);
  CATBaseUnknown* const* pSlots = m_pHeap->Slots();
  for (uint32_t i = 0; i < nSlots; ++i)
    if (pSlots[i] != EmptySlot()) pIndex->slots.emplace(ImplOf(pSlots[i]), i);
}

void QKTNodeRelationList::GrowBlock() {
  const uint32_t nSlots = SlotCount(), nOldCapacity = Capacity();
  // A capacity below 4 becomes 4, then 8, 16 and so on. The pointers are copied with their
  // references, so no counts change, and the old index still fits because no slot number does.
  const uint32_t nCapacity = nOldCapacity < 4 ? 4 : nOldCapacity * 2;
  Heap* pNew = Heap::Make(nCapacity);
  if (nSlots) std::memcpy(pNew->Slots(), Slots(), nSlots * sizeof(CATBaseUnknown*));
  pNew->nSlots = nSlots;
  if (OnHeap()) {
    pNew->pIndex = std::move(m_pHeap->pIndex);
    Heap::Free(m_pHeap);
  }
  m_pHeap = pNew;
  m_nameAndMarks = (m_nameAndMarks & ~kOneUsedMark) | kHeapMark;
}

// Takes over the reference the caller has already counted. It doesn't look for duplicates; the
// caller must have done so.
void QKTNodeRelationList::Append(CATBaseUnknown* ipNode) {
  Grow();
  const uint32_t iSlot = SlotCount();
  SetSlotCount(iSlot + 1);
  Slots()[iSlot] = ipNode;
  if (Index* pIndex = IndexOf())
    pIndex->slots.emplace(ImplOf(ipNode), iSlot);
  else if (iSlot + 1 > kIndexFrom)
    Reindex();
}

void QKTNodeRelationList::CloseUp() {
  // Only an indexed relation (on the heap) has empty slots.
  CATBaseUnknown** pSlots = m_pHeap->Slots();
  // Slots A, empty, B become A, B with kept at 2, in the same order. If few enough are left the
  // index goes too, which is allowed only because no empty slot remains for the linear search in
  // Find to meet.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < m_pHeap->nSlots; ++i) {
    if (pSlots[i] == EmptySlot()) continue;
    pSlots[kept++] = pSlots[i];
  }
  m_pHeap->nSlots = kept;
  if (kept > kIndexFrom) {
    Reindex();
    m_pHeap->pIndex->nEmpty = 0;
  } else {
    m_pHeap->pIndex.reset();
  }
}

HRESULT QKTNodeRelationList::AddValueAtBeginning(const CATBaseUnknown_var& ispNode) {
  if (Find(ispNode.Impl()) != kNone) QKT_RETURN_FAIL;
  // Packing first lets the shift below move real nodes only, and leaves nEmpty right for the
  // Reindex that follows.
  if (IndexOf() && IndexOf()->nEmpty) CloseUp();
  Grow();
  CATBaseUnknown** pSlots = Slots();
  const uint32_t nSlots = SlotCount();
  if (nSlots) std::memmove(pSlots + 1, pSlots, nSlots * sizeof(CATBaseUnknown*));
  pSlots[0] = Counted(ispNode.GetPointer());
  SetSlotCount(nSlots + 1);
  // Every slot has moved by one.
  if (IndexOf() || nSlots + 1 > kIndexFrom) Reindex();
  QKT_RETURN_OK;
}

HRESULT QKTNodeRelationList::AddValueAtEnd(const CATBaseUnknown_var& ispNode) {
  if (Find(ispNode.Impl()) != kNone) QKT_RETURN_FAIL;
  Append(Counted(ispNode.GetPointer()));
  QKT_RETURN_OK;
}

HRESULT QKTNodeRelationList::RemoveValue(const CATBaseUnknown_var& ispNode) {
  const uint32_t iSlot = Find(ispNode.Impl());
  if (iSlot == kNone) QKT_RETURN_FAIL;
  CATBaseUnknown** pSlots = Slots();
  CATBaseUnknown* pNode = pSlots[iSlot];
  Index* pIndex = IndexOf();
  if (!pIndex) {
    const uint32_t nSlots = SlotCount();
    std::memmove(pSlots + iSlot, pSlots + iSlot + 1, (nSlots - iSlot - 1) * sizeof(CATBaseUnknown*));
    SetSlotCount(nSlots - 1);
  } else {
    pIndex->slots.erase(ImplOf(pNode));
    pSlots[iSlot] = EmptySlot();
    const uint32_t nEmpty = ++pIndex->nEmpty;
    // Packs only once the empty slots outnumber the used ones: of 100 indexed slots, 50 removals
    // leave the marks and the 51st closes up. The cost of packing is thus spread over many
    // removals.
    if (nEmpty > m_pHeap->nSlots - nEmpty) CloseUp();
  }
  // The list is whole again before the node's reference goes (its end may look at the list).
  if (pNode) pNode->Release();
  QKT_RETURN_OK;
}

unsigned char QKTNodeRelationList::ValueExists(const CATBaseUnknown_var& ispNode) const {
  return Find(ispNode.Impl()) != kNone ? 1 : 0;
}

// The result holds its own handles, so it stays valid when the relation changes afterwards.
CATListValCATBaseUnknown_var QKTNodeRelationList::GetNodeList() const {
  CATListValCATBaseUnknown_var nodes(Size());
  ForEachNode([&nodes](CATBaseUnknown* ipNode) { nodes.Append(CATBaseUnknown_var(ipNode)); });
  return nodes;
}
