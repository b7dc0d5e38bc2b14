#include "QKTNodeContainer.h"
#include "QKTNodeContainerMember.h"

#include "CATIDOMDocument.h"
#include "CATIDOMNode.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTXmlUtil.h"

QKTNodeContainer::QKTNodeContainer() {
  CATIDOMElement_var spRoot;
  if (FAILED(QKTNodeContainer::GetXmlDocumentRootElement(&spRoot))) QKT_TRACE("GetXmlDocumentRootElement FAILED");
}

QKTNodeContainer::~QKTNodeContainer() {
  // Relations hold counted handles both ways; dropping them here keeps the nodes of a container
  // from outliving it through each other.
  for (Bucket& bucket : m_NodeLists)
    for (Entry& entry : bucket) {
      QKTINodeRelations_var spINodeRelations(entry.spNode);
      // Nothing can be reported from a destructor: a node whose relations fail keeps them.
      if (!!spINodeRelations) (void)spINodeRelations->RemoveAllRels(NULL);
      // A node that outlives the container must not refer to it any more.
      if (QKTNodeContainerMember* pMember = QKTFindContainerMember(entry.spNode)) pMember->LeaveContainer(GetImpl());
    }
}

HRESULT QKTNodeContainer::AppendNode(const CATBaseUnknown_var& ispNode) {
  QKTDebugUtil debug("QKTNodeContainer::AppendNode", 0);
  QKTINodeAttributes_var spINodeAttributesOnNode(ispNode);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnNode->GetKey(&usKey), "spINodeAttributesOnNode->GetKey");
  std::string key(usKey.ConvertToChar());
  const bool bKeyIsNew = m_ByKey.find(key) == m_ByKey.end();
  QKT_ASSERT(bKeyIsNew);
  const unsigned int uiHash = spINodeAttributesOnNode->GetKeyHash();
  Bucket& bucket = m_NodeLists[uiHash & 0xFF];
  bucket.push_back(Entry{uiHash, key, ispNode});
  const Bucket::iterator it = std::prev(bucket.end());
  m_ByKey.emplace(std::move(key), it);
  m_ByNode.emplace(ispNode.Impl(), it);
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::GetNodeByKey(const CATUnicodeString& iusKey, CATBaseUnknown_var* pspBaseUnknownOnNode,
                                       unsigned char* pbNodeFound) {
  QKT_ASSERT(pspBaseUnknownOnNode != NULL);
  QKT_ASSERT(pbNodeFound != NULL);
  *pbNodeFound = FALSE;
  auto it = m_ByKey.find(iusKey.ConvertToChar());
  if (it != m_ByKey.end()) {
    *pspBaseUnknownOnNode = it->second->spNode;
    *pbNodeFound = TRUE;
  }
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::RemoveNodeFromContainer(CATBaseUnknown_var* pspBaseUnknownOnNode,
                                                  CATBaseUnknown_var* pspBaseUnknownOnNodeToTransferRelationsTo) {
  QKTDebugUtil debug("QKTNodeContainer::RemoveNodeFromContainer", 0);
  QKT_ASSERT(pspBaseUnknownOnNode != NULL);
  QKT_CHECK_VAR(*pspBaseUnknownOnNode);
  // Holds the node until the end, whatever the caller's handle is.
  const CATBaseUnknown_var spNode(*pspBaseUnknownOnNode);
  QKTINodeRelations_var spINodeRelationsOnNode(spNode);
  QKT_CHECK_VAR(spINodeRelationsOnNode);
  if (pspBaseUnknownOnNodeToTransferRelationsTo) {
    QKT_CHECK_VAR(*pspBaseUnknownOnNodeToTransferRelationsTo);
    QKTINodeRelations_var spINodeRelationsOnNodeToTransferRelationsTo(*pspBaseUnknownOnNodeToTransferRelationsTo);
    QKT_CHECK_VAR(spINodeRelationsOnNodeToTransferRelationsTo);
    QKT_CHECK_HR(spINodeRelationsOnNode->RemoveAllRels(&spINodeRelationsOnNodeToTransferRelationsTo),
                 "QKTINodeRelations::RemoveAllRels");
  } else {
    QKT_CHECK_HR(spINodeRelationsOnNode->RemoveAllRels(NULL), "QKTINodeRelations::RemoveAllRels");
  }
  QKTINodeAttributes_var spINodeAttributesOnNode(spNode);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  auto itNode = m_ByNode.find(spNode.Impl());
  if (itNode == m_ByNode.end()) QKT_RETURN_OK;

  CATIDOMElement_var spIDOMElement;
  QKT_CHECK_HR(spINodeAttributesOnNode->GetXmlElement(&spIDOMElement), "spINodeAttributesOnNode->GetXmlElement");
  if (!!spIDOMElement) {
    CATIDOMNode_var spIDOMNode(spIDOMElement);
    QKT_CHECK_VAR(spIDOMNode);
    CATIDOMNode_var spIDOMNodeOnParent;
    QKT_CHECK_HR(spIDOMNode->GetParentNode(spIDOMNodeOnParent), "spIDOMNode->GetParentNode");
    if (!!spIDOMNodeOnParent)
      QKT_CHECK_HR(spIDOMNodeOnParent->RemoveChild(spIDOMNode), "spIDOMNodeOnParent->RemoveChild");
  }
  const Bucket::iterator itEntry = itNode->second;
  m_ByKey.erase(itEntry->key);
  m_ByNode.erase(itNode);
  m_NodeLists[itEntry->uiHash & 0xFF].erase(itEntry);
  if (QKTNodeContainerMember* pMember = QKTFindContainerMember(spNode)) pMember->LeaveContainer(GetImpl());
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::RemoveNodeFromContainer(const CATUnicodeString& iusKey) {
  QKTDebugUtil debug("QKTNodeContainer::RemoveNodeFromContainer", 0);
  CATBaseUnknown_var spNode;
  unsigned char bFound = FALSE;
  QKT_CHECK_HR(GetNodeByKey(iusKey, &spNode, &bFound), "GetNodeByKey");
  if (!bFound) QKT_RETURN_FAIL;
  QKT_CHECK_HR(RemoveNodeFromContainer(&spNode, NULL), "RemoveNodeFromContainer");
  QKT_RETURN_OK;
}

unsigned char QKTNodeContainer::NodeExists(const CATUnicodeString& iusKey) {
  CATBaseUnknown_var spNode;
  unsigned char bFound = FALSE;
  if (FAILED(GetNodeByKey(iusKey, &spNode, &bFound))) return FALSE;
  return bFound;
}

HRESULT QKTNodeContainer::GetXmlDocumentRootElement(CATIDOMElement_var* pspIDOMElement) {
  QKTDebugUtil debug("QKTNodeContainer::GetXmlDocumentRootElement", 0);
  QKT_ASSERT(pspIDOMElement != NULL);
  if (!m_spIDOMElementOnXmlDocumentRoot) {
    CATIDOMDocument_var spIDOMDocumentOnDefaultXmlDoc;
    QKT_CHECK_HR(QKTXmlUtil::CreateEmptyDOMDocument("root", &spIDOMDocumentOnDefaultXmlDoc),
                 "QKTXmlUtil::CreateEmptyDOMDocument");
    QKT_CHECK_HR(spIDOMDocumentOnDefaultXmlDoc->GetDocumentElement(m_spIDOMElementOnXmlDocumentRoot),
                 "spIDOMDocumentOnDefaultXmlDoc->GetDocumentElement");
    QKT_CHECK_VAR(m_spIDOMElementOnXmlDocumentRoot);
  }
  *pspIDOMElement = m_spIDOMElementOnXmlDocumentRoot;
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::GetAllNodes(CATListValCATBaseUnknown_var* pNodes) const {
  QKT_ASSERT(pNodes != NULL);
  pNodes->RemoveAll();
  for (const Bucket& bucket : m_NodeLists)
    for (const Entry& entry : bucket) pNodes->Append(entry.spNode);
  QKT_RETURN_OK;
}
