#include "QKTNodeRelationList.h"

#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"

QKTNodeRelationList::QKTNodeRelationList(const CATUnicodeString& iusRelationName,
                                         const CATBaseUnknown_var& ispFirstNode)
    : m_usRelationName(iusRelationName), m_uiNameHash(0) {
  m_uiNameHash %= m_usRelationName;
  // A fresh list cannot hold the node yet.
  (void)AddValueAtEnd(ispFirstNode);
}

QKTNodeRelationList::~QKTNodeRelationList() = default;

QKTNodeRelationList::Position QKTNodeRelationList::Find(const CATBaseUnknown* ipImpl) {
  if (!m_Index.empty()) {
    auto it = m_Index.find(ipImpl);
    return it == m_Index.end() ? m_Nodes.end() : it->second;
  }
  for (Position it = m_Nodes.begin(); it != m_Nodes.end(); ++it)
    if (it->Impl() == ipImpl) return it;
  return m_Nodes.end();
}

// Files a node just added; the index is built once the relation outgrows the walk.
void QKTNodeRelationList::Indexed(Position iPosition) {
  if (!m_Index.empty()) {
    m_Index.emplace(iPosition->Impl(), iPosition);
  } else if (m_Nodes.size() > kIndexFrom) {
    m_Index.reserve(m_Nodes.size() * 2);
    for (Position it = m_Nodes.begin(); it != m_Nodes.end(); ++it) m_Index.emplace(it->Impl(), it);
  }
}

HRESULT QKTNodeRelationList::AddValueAtBeginning(const CATBaseUnknown_var& ispNode) {
  if (Find(ispNode.Impl()) != m_Nodes.end()) QKT_RETURN_FAIL;
  m_Nodes.push_front(ispNode);
  Indexed(m_Nodes.begin());
  QKT_RETURN_OK;
}

HRESULT QKTNodeRelationList::AddValueAtEnd(const CATBaseUnknown_var& ispNode) {
  if (Find(ispNode.Impl()) != m_Nodes.end()) QKT_RETURN_FAIL;
  m_Nodes.push_back(ispNode);
  Indexed(std::prev(m_Nodes.end()));
  QKT_RETURN_OK;
}

HRESULT QKTNodeRelationList::RemoveValue(const CATBaseUnknown_var& ispNode) {
  const Position it = Find(ispNode.Impl());
  if (it == m_Nodes.end()) QKT_RETURN_FAIL;
  if (!m_Index.empty()) m_Index.erase(it->Impl());
  m_Nodes.erase(it);
  QKT_RETURN_OK;
}

unsigned char QKTNodeRelationList::ValueExists(const CATBaseUnknown_var& ispNode) const {
  return const_cast<QKTNodeRelationList*>(this)->Find(ispNode.Impl()) != m_Nodes.end() ? 1 : 0;
}

CATListValCATBaseUnknown_var QKTNodeRelationList::GetNodeList() const {
  CATListValCATBaseUnknown_var nodes(Size());
  for (const CATBaseUnknown_var& spNode : m_Nodes) nodes.Append(spNode);
  return nodes;
}
