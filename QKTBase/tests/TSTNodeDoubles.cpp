/*
 * Builds tree nodes and a node container that tests can drive through the QKT interfaces. The data
 * sits in TSTNode and TSTRepNodeCont; extension classes tied to each interface reach it through
 * GetImpl(). Create returns a handle that owns the new object, and AddAsRepRootNodes turns given
 * nodes into fresh root nodes that GetRepRootNodes hands back. s_Live counts the existing TSTNode
 * objects, so a test can detect leaked ones.
 */
#include "TSTNodeDoubles.h"

CATImplementClass(TSTNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTERepNodeOnNode, DataExtension, CATBaseUnknown, TSTNode)
CATImplementTIE(QKTIRepNode, TSTERepNodeOnNode)
CATImplementClass(TSTEPdmNodeOnNode, DataExtension, CATBaseUnknown, TSTNode)
CATImplementTIE(QKTIPdmNode, TSTEPdmNodeOnNode)
CATImplementClass(TSTRepNodeCont, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTERepNodeContOnRepNodeCont, DataExtension, CATBaseUnknown, TSTRepNodeCont)
CATImplementTIE(QKTIRepNodeCont, TSTERepNodeContOnRepNodeCont)
CATImplementClass(TSTEPdmNodeContOnRepNodeCont, DataExtension, CATBaseUnknown, TSTRepNodeCont)
CATImplementTIE(QKTIPdmNodeCont, TSTEPdmNodeContOnRepNodeCont)

int TSTNode::s_Live = 0;

TSTNode::TSTNode() : m_bDisplayFails(false) { ++s_Live; }

TSTNode::~TSTNode() { --s_Live; }

CATBaseUnknown_var TSTNode::Create(const std::string& iDisplay, const CATBaseUnknown_var& iPdmNode,
                                   bool iDisplayFails) {
  TSTNode* pNode = new TSTNode();
  pNode->m_Display = iDisplay;
  pNode->m_spPdmNode = iPdmNode;
  pNode->m_bDisplayFails = iDisplayFails;
  CATBaseUnknown_var spNode(pNode);
  // The count goes from 1 after new to 2 in the handle, and back to 1 here. Without this Release
  // the node would outlive its last handle and s_Live would not drop.
  pNode->Release();
  return spNode;
}

HRESULT TSTERepNodeOnNode::GetDisplayString(CATUnicodeString* pusDisplayString) {
  TSTNode* pNode = static_cast<TSTNode*>(GetImpl());
  if (pNode->m_bDisplayFails || !pusDisplayString) return E_FAIL;
  *pusDisplayString = pNode->m_Display.c_str();
  return S_OK;
}

HRESULT TSTERepNodeOnNode::GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char, unsigned char*) {
  if (!pspIPdmNode) return E_FAIL;
  *pspIPdmNode = static_cast<TSTNode*>(GetImpl())->m_spPdmNode;
  // Also fails when the stored object does not answer QKTIPdmNode, because the assignment then
  // leaves the handle null.
  return !*pspIPdmNode ? E_FAIL : S_OK;
}

HRESULT TSTERepNodeOnNode::GetParent(QKTIRepNode_var* pspIRepNode) {
  if (!pspIRepNode) return E_FAIL;
  *pspIRepNode = static_cast<TSTNode*>(GetImpl())->m_spParent;
  return S_OK;
}

CATBaseUnknown_var TSTRepNodeCont::Create() {
  TSTRepNodeCont* pCont = new TSTRepNodeCont();
  CATBaseUnknown_var spCont(pCont);
  pCont->Release();
  return spCont;
}

HRESULT TSTERepNodeContOnRepNodeCont::AddAsRepRootNodes(const CATListValCATBaseUnknown_var& iPdmNodes,
                                                        const unsigned char& ibEmptyFirst, const unsigned char&,
                                                        CATListValCATBaseUnknown_var*,
                                                        CATListValCATBaseUnknown_var*) {
  TSTRepNodeCont* pCont = static_cast<TSTRepNodeCont*>(GetImpl());
  if (ibEmptyFirst) pCont->m_RootNodes.RemoveAll();
  for (int i = 1; i <= iPdmNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(iPdmNodes[i]);
    QKTIPdmNode_var spIPdmNode;
    // Root nodes appended before a failure stay: if the second of three fails, one is left.
    if (!spIRepNode || FAILED(spIRepNode->GetPdmNode(&spIPdmNode, 0, NULL))) return E_FAIL;
    // The cast is unchecked, so each input must be a TSTNode.
    const TSTNode* pSource = static_cast<TSTNode*>(spIRepNode->GetImpl());
    // The parent is not copied, so the new root has none.
    pCont->m_RootNodes.Append(TSTNode::Create(pSource->m_Display, spIPdmNode, pSource->m_bDisplayFails));
  }
  return S_OK;
}

HRESULT TSTERepNodeContOnRepNodeCont::GetRepRootNodes(CATListValCATBaseUnknown_var* pListOfNodes, const unsigned char&,
                                                      const unsigned char&) {
  if (!pListOfNodes) return E_FAIL;
  *pListOfNodes = static_cast<TSTRepNodeCont*>(GetImpl())->m_RootNodes;
  return S_OK;
}
