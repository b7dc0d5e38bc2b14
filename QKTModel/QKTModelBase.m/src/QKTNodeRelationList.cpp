#include "QKTNodeRelationList.h"

#include <utility>

#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"

QKTNodeRelationList::QKTNodeRelationList(const CATUnicodeString& iusRelationName,
                                         const CATBaseUnknown_var& ispFirstNode)
    : m_usRelationName(iusRelationName), m_uiNameHash(0) {
  m_uiNameHash %= m_usRelationName;
  // A fresh list cannot hold the node yet.
  m_Slots.emplace_back(ispFirstNode);
}

QKTNodeRelationList::QKTNodeRelationList(const CATUnicodeString& iusRelationName, QKTNodeRelationList& ioFrom)
    : m_usRelationName(iusRelationName),
      m_uiNameHash(0),
      m_Slots(std::move(ioFrom.m_Slots)),
      m_nEmpty(ioFrom.m_nEmpty),
      m_Index(std::move(ioFrom.m_Index)) {
  m_uiNameHash %= m_usRelationName;
  ioFrom.m_Slots.clear();
  ioFrom.m_nEmpty = 0;
  ioFrom.m_Index.clear();
}

QKTNodeRelationList::~QKTNodeRelationList() = default;

size_t QKTNodeRelationList::Find(const CATBaseUnknown* ipImpl) const {
  if (!m_Index.empty()) {
    auto it = m_Index.find(ipImpl);
    return it == m_Index.end() ? kNone : it->second;
  }
  // Not indexed: no empty slots.
  for (size_t i = 0; i < m_Slots.size(); ++i)
    if (m_Slots[i].spNode.Impl() == ipImpl) return i;
  return kNone;
}

void QKTNodeRelationList::Reindex() {
  m_Index.clear();
  m_Index.reserve(m_Slots.size() * 2);
  for (size_t i = 0; i < m_Slots.size(); ++i)
    if (!m_Slots[i].bEmpty) m_Index.emplace(m_Slots[i].spNode.Impl(), i);
}

void QKTNodeRelationList::Indexed(size_t iSlot) {
  if (!m_Index.empty())
    m_Index.emplace(m_Slots[iSlot].spNode.Impl(), iSlot);
  else if (m_Slots.size() > kIndexFrom)
    Reindex();
}

void QKTNodeRelationList::CloseUp() {
  size_t kept = 0;
  for (size_t i = 0; i < m_Slots.size(); ++i) {
    if (m_Slots[i].bEmpty) continue;
    if (kept != i) m_Slots[kept] = std::move(m_Slots[i]);
    ++kept;
  }
  m_Slots.erase(m_Slots.begin() + static_cast<std::ptrdiff_t>(kept), m_Slots.end());
  m_nEmpty = 0;
  if (m_Slots.size() > kIndexFrom)
    Reindex();
  else
    m_Index.clear();
}

HRESULT QKTNodeRelationList::AddValueAtBeginning(const CATBaseUnknown_var& ispNode) {
  if (Find(ispNode.Impl()) != kNone) QKT_RETURN_FAIL;
  if (m_nEmpty) CloseUp();
  m_Slots.emplace(m_Slots.begin(), ispNode);
  // Every slot has moved by one.
  if (!m_Index.empty() || m_Slots.size() > kIndexFrom) Reindex();
  QKT_RETURN_OK;
}

HRESULT QKTNodeRelationList::AddValueAtEnd(const CATBaseUnknown_var& ispNode) {
  if (Find(ispNode.Impl()) != kNone) QKT_RETURN_FAIL;
  m_Slots.emplace_back(ispNode);
  Indexed(m_Slots.size() - 1);
  QKT_RETURN_OK;
}

HRESULT QKTNodeRelationList::RemoveValue(const CATBaseUnknown_var& ispNode) {
  const size_t iSlot = Find(ispNode.Impl());
  if (iSlot == kNone) QKT_RETURN_FAIL;
  if (m_Index.empty()) {
    m_Slots.erase(m_Slots.begin() + static_cast<std::ptrdiff_t>(iSlot));
    QKT_RETURN_OK;
  }
  m_Index.erase(m_Slots[iSlot].spNode.Impl());
  m_Slots[iSlot].spNode = NULL_var;
  m_Slots[iSlot].bEmpty = true;
  ++m_nEmpty;
  if (m_nEmpty > m_Slots.size() - m_nEmpty) CloseUp();
  QKT_RETURN_OK;
}

unsigned char QKTNodeRelationList::ValueExists(const CATBaseUnknown_var& ispNode) const {
  return Find(ispNode.Impl()) != kNone ? 1 : 0;
}

CATListValCATBaseUnknown_var QKTNodeRelationList::GetNodeList() const {
  CATListValCATBaseUnknown_var nodes(Size());
  for (const Slot& slot : m_Slots)
    if (!slot.bEmpty) nodes.Append(slot.spNode);
  return nodes;
}
