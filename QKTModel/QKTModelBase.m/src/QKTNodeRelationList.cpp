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

HRESULT QKTNodeRelationList::AddValueAtBeginning(const CATBaseUnknown_var& ispNode) {
  const CATBaseUnknown* pImpl = ispNode.Impl();
  if (m_Index.count(pImpl)) QKT_RETURN_FAIL;
  m_Nodes.push_front(ispNode);
  m_Index.emplace(pImpl, m_Nodes.begin());
  QKT_RETURN_OK;
}

HRESULT QKTNodeRelationList::AddValueAtEnd(const CATBaseUnknown_var& ispNode) {
  const CATBaseUnknown* pImpl = ispNode.Impl();
  if (m_Index.count(pImpl)) QKT_RETURN_FAIL;
  m_Nodes.push_back(ispNode);
  m_Index.emplace(pImpl, std::prev(m_Nodes.end()));
  QKT_RETURN_OK;
}

HRESULT QKTNodeRelationList::RemoveValue(const CATBaseUnknown_var& ispNode) {
  auto it = m_Index.find(ispNode.Impl());
  if (it == m_Index.end()) QKT_RETURN_FAIL;
  m_Nodes.erase(it->second);
  m_Index.erase(it);
  QKT_RETURN_OK;
}

unsigned char QKTNodeRelationList::ValueExists(const CATBaseUnknown_var& ispNode) const {
  return m_Index.count(ispNode.Impl()) ? 1 : 0;
}

CATListValCATBaseUnknown_var QKTNodeRelationList::GetNodeList() const {
  CATListValCATBaseUnknown_var nodes(Size());
  for (const CATBaseUnknown_var& spNode : m_Nodes) nodes.Append(spNode);
  return nodes;
}
