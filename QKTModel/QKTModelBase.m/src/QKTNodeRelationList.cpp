#include "QKTNodeRelationList.h"

#include <cstring>
#include <string>
#include <utility>

#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"

namespace {
// The relation names of the process, each held once; kept for the life of the process (a node
// may be freed during the process's exit, after the statics).
const QKTRelationName* InternRelationName(const CATUnicodeString& iusName) {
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

CATBaseUnknown* QKTNodeRelationList::EmptySlot() {
  static char s_Mark;
  return reinterpret_cast<CATBaseUnknown*>(&s_Mark);
}

QKTNodeRelationList::QKTNodeRelationList(const CATUnicodeString& iusRelationName,
                                         const CATBaseUnknown_var& ispFirstNode)
    : m_pName(InternRelationName(iusRelationName)), m_pOne(nullptr) {
  // A fresh list cannot hold the node yet.
  Append(Counted(ispFirstNode.GetPointer()));
}

QKTNodeRelationList::QKTNodeRelationList(const CATUnicodeString& iusRelationName, QKTNodeRelationList& ioFrom)
    : m_pName(InternRelationName(iusRelationName)),
      m_nSlots(ioFrom.m_nSlots),
      m_nCapacity(ioFrom.m_nCapacity),
      m_pOne(ioFrom.m_pOne),
      m_pIndex(std::move(ioFrom.m_pIndex)) {
  // The slots (and their references) are this list's now.
  if (m_nCapacity != 1) m_pMany = ioFrom.m_pMany;
  ioFrom.m_nSlots = 0;
  ioFrom.m_nCapacity = 1;
  ioFrom.m_pOne = nullptr;
}

QKTNodeRelationList::~QKTNodeRelationList() { ReleaseAll(); }

void QKTNodeRelationList::ReleaseAll() {
  // Taken out first: a node released here may look at this list while it goes.
  CATBaseUnknown** pSlots = Slots();
  const uint32_t nSlots = m_nSlots;
  const bool bHeap = m_nCapacity != 1;
  CATBaseUnknown* pOne = m_pOne;
  m_nSlots = 0;
  m_nCapacity = 1;
  m_pOne = nullptr;
  m_pIndex.reset();
  if (!bHeap) pSlots = &pOne;
  for (uint32_t i = 0; i < nSlots; ++i)
    if (pSlots[i] && pSlots[i] != EmptySlot()) pSlots[i]->Release();
  if (bHeap) delete[] pSlots;
}

uint32_t QKTNodeRelationList::Find(const CATBaseUnknown* ipImpl) const {
  if (m_pIndex) {
    auto it = m_pIndex->slots.find(ipImpl);
    return it == m_pIndex->slots.end() ? kNone : it->second;
  }
  // Not indexed: no empty slots.
  CATBaseUnknown* const* pSlots = Slots();
  for (uint32_t i = 0; i < m_nSlots; ++i)
    if (ImplOf(pSlots[i]) == ipImpl) return i;
  return kNone;
}

void QKTNodeRelationList::Reindex() {
  if (!m_pIndex) m_pIndex = std::make_unique<Index>();
  m_pIndex->slots.clear();
  m_pIndex->slots.reserve(m_nSlots * 2);
  CATBaseUnknown* const* pSlots = Slots();
  for (uint32_t i = 0; i < m_nSlots; ++i)
    if (pSlots[i] != EmptySlot()) m_pIndex->slots.emplace(ImplOf(pSlots[i]), i);
}

void QKTNodeRelationList::Grow() {
  if (m_nSlots < m_nCapacity) return;
  const uint32_t nCapacity = m_nCapacity < 4 ? 4 : m_nCapacity * 2;
  CATBaseUnknown** pNew = new CATBaseUnknown*[nCapacity];
  CATBaseUnknown** pOld = Slots();
  if (m_nSlots) std::memcpy(pNew, pOld, m_nSlots * sizeof(CATBaseUnknown*));
  if (m_nCapacity != 1) delete[] pOld;
  m_pMany = pNew;
  m_nCapacity = nCapacity;
}

void QKTNodeRelationList::Append(CATBaseUnknown* ipNode) {
  Grow();
  const uint32_t iSlot = m_nSlots++;
  Slots()[iSlot] = ipNode;
  if (m_pIndex)
    m_pIndex->slots.emplace(ImplOf(ipNode), iSlot);
  else if (m_nSlots > kIndexFrom)
    Reindex();
}

void QKTNodeRelationList::CloseUp() {
  CATBaseUnknown** pSlots = Slots();
  uint32_t kept = 0;
  for (uint32_t i = 0; i < m_nSlots; ++i) {
    if (pSlots[i] == EmptySlot()) continue;
    pSlots[kept++] = pSlots[i];
  }
  m_nSlots = kept;
  if (m_nSlots > kIndexFrom) {
    Reindex();
    m_pIndex->nEmpty = 0;
  } else {
    m_pIndex.reset();
  }
}

HRESULT QKTNodeRelationList::AddValueAtBeginning(const CATBaseUnknown_var& ispNode) {
  if (Find(ispNode.Impl()) != kNone) QKT_RETURN_FAIL;
  if (m_pIndex && m_pIndex->nEmpty) CloseUp();
  Grow();
  CATBaseUnknown** pSlots = Slots();
  if (m_nSlots) std::memmove(pSlots + 1, pSlots, m_nSlots * sizeof(CATBaseUnknown*));
  pSlots[0] = Counted(ispNode.GetPointer());
  ++m_nSlots;
  // Every slot has moved by one.
  if (m_pIndex || m_nSlots > kIndexFrom) Reindex();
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
  if (!m_pIndex) {
    std::memmove(pSlots + iSlot, pSlots + iSlot + 1, (m_nSlots - iSlot - 1) * sizeof(CATBaseUnknown*));
    --m_nSlots;
  } else {
    m_pIndex->slots.erase(ImplOf(pNode));
    pSlots[iSlot] = EmptySlot();
    const uint32_t nEmpty = ++m_pIndex->nEmpty;
    if (nEmpty > m_nSlots - nEmpty) CloseUp();
  }
  // The list is whole again before the node's reference goes (its end may look at the list).
  if (pNode) pNode->Release();
  QKT_RETURN_OK;
}

unsigned char QKTNodeRelationList::ValueExists(const CATBaseUnknown_var& ispNode) const {
  return Find(ispNode.Impl()) != kNone ? 1 : 0;
}

CATListValCATBaseUnknown_var QKTNodeRelationList::GetNodeList() const {
  CATListValCATBaseUnknown_var nodes(Size());
  ForEachNode([&nodes](CATBaseUnknown* ipNode) { nodes.Append(CATBaseUnknown_var(ipNode)); });
  return nodes;
}
