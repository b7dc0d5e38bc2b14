/*
 * Keeps a list of extra child nodes, each with its relation data, names, an optional
 * transformation and a set of properties. Appending copies the transformation and the properties
 * into objects the stored entry owns, so the caller's originals need not outlive the call. Entries
 * stay in the order they were appended and are read back by a position that counts from 1.
 */
#include "QKTAdditionalChildren.h"

#include "QKTFailureChecks.h"

HRESULT QKTAdditionalChildren::AppendAdditionalChild(const QKTIPdmNode_var& ispIPdmNode,
                                                     const CATMathTransformation* ipTrafo,
                                                     const CATUnicodeString& iusRelationType,
                                                     const CATUnicodeString& iusInstanceName,
                                                     const QKTPartToPartRelInstanceInfo& iRelInstanceInfo,
                                                     const QKTCatiaProperties* ipCatiaProperties) {
  QKTDebugUtil debug("QKTAdditionalChildren::AppendAdditionalChild", 0);
  QKT_ASSERT(!!ispIPdmNode);
  QKT_ASSERT(iusRelationType != "");
  QKT_ASSERT(iusInstanceName != "");
  QKT_ASSERT(ipCatiaProperties != NULL);
  Child child;
  child.m_spIPdmNode = ispIPdmNode;
  // Without a transformation the entry's pointer stays null, and GetAdditionalChild then hands out
  // null for it.
  if (ipTrafo != NULL) child.m_pTrafo = std::make_shared<const CATMathTransformation>(*ipTrafo);
  child.m_usRelationType = iusRelationType;
  child.m_usInstanceName = iusInstanceName;
  child.m_RelInstanceInfo = iRelInstanceInfo;
  child.m_pCatiaProperties = std::make_shared<const QKTCatiaProperties>(*ipCatiaProperties);
  m_Children.push_back(std::move(child));
  return S_OK;
}

HRESULT QKTAdditionalChildren::GetAdditionalChild(int iIndex, QKTIPdmNode_var& ospIPdmNode,
                                                  const CATMathTransformation*& opTrafo,
                                                  CATUnicodeString* pusRelationType, CATUnicodeString* pusInstanceName,
                                                  QKTPartToPartRelInstanceInfo& oRelInstanceInfo,
                                                  const QKTCatiaProperties*& opCatiaProperties) const {
  QKTDebugUtil debug("QKTAdditionalChildren::GetAdditionalChild", 0);
  QKT_ASSERT(pusRelationType != NULL);
  QKT_ASSERT(pusInstanceName != NULL);
  // With three children the positions 1 to 3 are valid and 1 reads m_Children[0]; 0 or 4 fails
  // before an output is written.
  if (iIndex < 1 || iIndex > Size()) QKT_RETURN_FAIL;
  const Child& child = m_Children[static_cast<size_t>(iIndex - 1)];
  ospIPdmNode = child.m_spIPdmNode;
  // This pointer and the properties pointer below are borrowed from the stored entry, so the
  // caller must not delete them.
  opTrafo = child.m_pTrafo.get();
  *pusRelationType = child.m_usRelationType;
  *pusInstanceName = child.m_usInstanceName;
  oRelInstanceInfo = child.m_RelInstanceInfo;
  opCatiaProperties = child.m_pCatiaProperties.get();
  return S_OK;
}
