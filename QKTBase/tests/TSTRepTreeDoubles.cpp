/*
 * Simulates rep trees, their container and a window for code that expands and updates trees. A
 * test describes the PDM structure in the container as children per PDM key; UpdateRepTree then
 * adds the missing rep nodes one level at a time and records the settings it was called with.
 * Other container operations log their calls or create nodes the test has prepared. TSTTreeAdd is
 * the common way in for new nodes, so the container knows them all by its own list. UpdateRepTree
 * and UpdateRepTrees also raise the global action index on success, which makes stamps left by an
 * earlier action distinguishable.
 */
#include "TSTRepTreeDoubles.h"

#include "CATError.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmObjNode.h"
#include "QKTMessageUtil.h"
#include "TSTGraphNodes.h"

CATImplementClass(TSTTreeRepNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTETreeRepNode, DataExtension, CATBaseUnknown, TSTTreeRepNode)
CATImplementTIE(QKTIRepNode, TSTETreeRepNode)
CATImplementClass(TSTTreeRepCont, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTETreeRepCont, DataExtension, CATBaseUnknown, TSTTreeRepCont)
CATImplementTIE(QKTIRepNodeCont, TSTETreeRepCont)
CATImplementClass(TSTQktWindow, Implementation, CATFrmNavigGraphicWindow, CATNull)
CATImplementClass(TSTEQktWindow, DataExtension, CATBaseUnknown, TSTQktWindow)
CATImplementTIE(QKTIQktFrmWindow, TSTEQktWindow)

TSTTreeRepNode* TSTTreeNode(const CATBaseUnknown_var& iRepNode) {
  // Null when the component is not a tree rep node; AddAsRepRootNodes relies on this to reject
  // foreign nodes.
  return dynamic_cast<TSTTreeRepNode*>(iRepNode.Impl());
}

TSTTreeRepCont* TSTTreeCont(const CATBaseUnknown_var& iCont) { return dynamic_cast<TSTTreeRepCont*>(iCont.Impl()); }

CATBaseUnknown_var TSTTreeRepNode::Create(const CATBaseUnknown_var& iPdmNode, const CATBaseUnknown_var& iCont) {
  TSTTreeRepNode* pNode = new TSTTreeRepNode();
  pNode->m_spPdmNode = iPdmNode;
  pNode->m_pCont = iCont.Impl();
  CATBaseUnknown_var sp(pNode);
  pNode->Release();
  return sp;
}

CATBaseUnknown_var TSTTreeAdd(const CATBaseUnknown_var& iCont, const CATBaseUnknown_var& iPdmNode,
                              const CATBaseUnknown_var& iParent) {
  CATBaseUnknown_var sp = TSTTreeRepNode::Create(iPdmNode, iCont);
  // Registers the node so that UpdateRepTrees can find it by key. It is not entered in m_Roots,
  // even without a parent; a test fills that list itself.
  if (TSTTreeRepCont* pCont = TSTTreeCont(iCont)) pCont->m_AllRepNodes.push_back(sp);
  if (!!iParent) TSTTreeNode(iParent)->m_Children.Append(sp);
  return sp;
}

std::string TSTTreeKey(const CATBaseUnknown_var& iRepNode) {
  const TSTTreeRepNode* pNode = TSTTreeNode(iRepNode);
  // A node without a PDM node, or a component of another type, gives an empty string instead of
  // failing, so callers can compare keys without a check.
  return pNode && !!pNode->m_spPdmNode ? TSTGraph(pNode->m_spPdmNode).key : std::string();
}

namespace {
TSTTreeRepNode* Self(CATBaseUnknown* iImpl) { return static_cast<TSTTreeRepNode*>(iImpl); }
TSTTreeRepCont* Cont(CATBaseUnknown* iImpl) { return static_cast<TSTTreeRepCont*>(iImpl); }

// Depth first, without the starting node: children R1 and R2 with O1 and O2 below them give R1,
// O1, R2, O2. TSTERepNode::GetAllChildren lists the same tree level-first as R1, R2, O1, O2, so
// tests must not expect one order from both. The child links must contain no loop, or the
// recursion does not end.
void AllChildren(const CATBaseUnknown_var& iNode, CATListValCATBaseUnknown_var* oList) {
  for (const CATBaseUnknown_var& sp : TSTTreeNode(iNode)->m_Children) {
    oList->Append(sp);
    AllChildren(sp, oList);
  }
}

int CurrentIndex() {
  // Stays 0 if the call leaves it unwritten, since its result is ignored.
  int index = 0;
  (void)QKTGlobVarsUtil::GetCurrentActionIndex(&index);
  return index;
}
}  // namespace

HRESULT TSTETreeRepNode::GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char, unsigned char* pbFound) {
  if (!pspIPdmNode) return E_FAIL;
  *pspIPdmNode = Self(GetImpl())->m_spPdmNode;
  if (pbFound) *pbFound = !!*pspIPdmNode ? 1 : 0;
  // Fails without a PDM node even when pbFound is given, in contrast to TSTERepNode, which then
  // answers S_OK.
  return !*pspIPdmNode ? E_FAIL : S_OK;
}

HRESULT TSTETreeRepNode::GetPdmNodeKey(CATUnicodeString* pusPdmNodeKey) {
  if (!pusPdmNodeKey || !Self(GetImpl())->m_spPdmNode) return E_FAIL;
  *pusPdmNodeKey = TSTGraph(Self(GetImpl())->m_spPdmNode).key.c_str();
  return S_OK;
}

HRESULT TSTETreeRepNode::GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) {
  if (!pListOfRepNodes) return E_FAIL;
  *pListOfRepNodes = Self(GetImpl())->m_Children;
  return S_OK;
}

HRESULT TSTETreeRepNode::GetAllChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) {
  if (!pListOfRepNodes) return E_FAIL;
  // AllChildren appends, so the caller's old entries are removed here once and not at each level.
  pListOfRepNodes->RemoveAll();
  AllChildren(CATBaseUnknown_var(GetImpl()), pListOfRepNodes);
  return S_OK;
}

HRESULT TSTETreeRepNode::SetPdmRelationsToBeDisplayed(const CATListValQKTNodeRelationInfo& iNodeRelationInfos) {
  Self(GetImpl())->m_Relations = iNodeRelationInfos;
  return S_OK;
}

HRESULT TSTETreeRepNode::GetPdmRelationsToBeDisplayed(CATListValQKTNodeRelationInfo* pNodeRelationInfos) {
  if (!pNodeRelationInfos) return E_FAIL;
  *pNodeRelationInfos = Self(GetImpl())->m_Relations;
  return S_OK;
}

HRESULT TSTETreeRepNode::GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) {
  if (!pspIRepNodeCont) return E_FAIL;
  *pspIRepNodeCont = CATBaseUnknown_var(Self(GetImpl())->m_pCont);
  return !*pspIRepNodeCont ? E_FAIL : S_OK;
}

CATBaseUnknown_var TSTTreeRepCont::Create() {
  TSTTreeRepCont* pCont = new TSTTreeRepCont();
  CATBaseUnknown_var sp(pCont);
  pCont->Release();
  return sp;
}

HRESULT TSTETreeRepCont::SetPdmNodesToConsider(const QKTNodesToRetrieve& PdmNodesToConsider) {
  // Kept until the next call and copied into the record of each UpdateRepTree, so a test can check
  // which setting was in force for which update.
  Cont(GetImpl())->m_NodesToConsider = PdmNodesToConsider;
  return S_OK;
}

HRESULT TSTETreeRepCont::SetRepChildRelationsToUpdate(const QKTRepChildRelationsToUpdate& RepChildRelationsToUpdate) {
  Cont(GetImpl())->m_ChildRelationsToUpdate = RepChildRelationsToUpdate;
  return S_OK;
}

HRESULT TSTETreeRepCont::UpdateRepTree(const QKTIRepNode_var& ispIRepNode,
                                       const CATListValQKTNodeRelationInfo& iNodeRelationInfos, const unsigned char&,
                                       CATListValCATBaseUnknown_var*, CATListValCATBaseUnknown_var*,
                                       const unsigned char&, const unsigned char& ibUpdateWindow, const unsigned char&) {
  TSTTreeRepCont* pCont = Cont(GetImpl());
  const CATBaseUnknown_var spRepNode = ispIRepNode;
  const std::string key = TSTTreeKey(spRepNode);
  // A copy of the settings as they stand now; later setter calls do not change it. The last member
  // starts empty and is filled by the loop below.
  TSTTreeUpdateCall call{key, pCont->m_NodesToConsider, pCont->m_ChildRelationsToUpdate, iNodeRelationInfos.Size(),
                         ibUpdateWindow, {}};
  // Node entries hold the index as text, so it is compared as text: with index 7, watched nodes
  // whose QktActionIndex is "7" count as stamped. This must come before the index is raised at the
  // end, or stamps of the running action would no longer match.
  const std::string current = std::to_string(CurrentIndex());
  for (const CATBaseUnknown_var& sp : pCont->m_Watched) {
    const TSTGraphState& s = TSTGraph(sp);
    auto it = s.info.find("QktActionIndex");
    if (it != s.info.end() && it->second == current) call.stamped.insert(s.key);
  }
  // Recorded before the failure test, so a refused update shows up in m_Updates too.
  pCont->m_Updates.push_back(call);
  // Forced failure for one PDM key: no child is added and the action index is not raised.
  if (key == pCont->m_FailUpdateAt) {
    return CATError::GetReturn(2, QKTMessageUtil::MaxExpansionLevelReached(1), NULL, __FILE__, __LINE__);
  }
  TSTTreeRepNode* pNode = TSTTreeNode(spRepNode);
  for (const CATBaseUnknown_var& spPdmChild : pCont->m_Structure[key]) {
    // Children are matched by PDM key, so a repeated update adds no duplicates. If the structure
    // lists B and C below A and B is already shown, C alone is added. Grandchildren wait for an
    // update that starts at their own parent.
    bool shown = false;
    for (const CATBaseUnknown_var& spChild : pNode->m_Children)
      if (TSTTreeKey(spChild) == TSTGraph(spPdmChild).key) shown = true;
    if (!shown) TSTTreeAdd(CATBaseUnknown_var(GetImpl()), spPdmChild, spRepNode);
  }
  (void)QKTGlobVarsUtil::IncActionIndex();
  return S_OK;
}

HRESULT TSTETreeRepCont::AddAsRepRootNodes(const CATListValCATBaseUnknown_var& iPdmNodes, const unsigned char&,
                                           const unsigned char&, CATListValCATBaseUnknown_var* pResultNodes1,
                                           CATListValCATBaseUnknown_var* pResultNodes2) {
  for (const CATBaseUnknown_var& spSource : iPdmNodes) {
    TSTTreeRepNode* pSource = TSTTreeNode(spSource);
    // Stops at the first foreign node; nodes already added for earlier entries stay in both result
    // lists.
    if (!pSource) return E_FAIL;
    // Relations and nodes without a PDM node are passed over without an error.
    if (!QKTIPdmObjNode_var(pSource->m_spPdmNode)) continue;
    pResultNodes1->Append(TSTTreeAdd(CATBaseUnknown_var(GetImpl()), pSource->m_spPdmNode));
    // Appended together with the new node, so equal positions in the two lists pair a new root
    // with its source.
    pResultNodes2->Append(spSource);
  }
  return S_OK;
}

HRESULT TSTETreeRepCont::DeExpand(QKTIRepNode_var* pspIRepNode) {
  const CATBaseUnknown_var sp = *pspIRepNode;
  // The key is logged before the children go. They leave the parent's list but stay in
  // m_AllRepNodes, where UpdateRepTrees still finds them.
  Cont(GetImpl())->m_DeExpanded.push_back(TSTTreeKey(sp));
  TSTTreeNode(sp)->m_Children.RemoveAll();
  return S_OK;
}

HRESULT TSTETreeRepCont::CreateRelation(const CATUnicodeString& iusRelationClass, const QKTIRepNode_var& ispIRepNodeOnLeft,
                                        const QKTIRepNode_var& ispIRepNodeOnRight, const QKTDialogAttributeList&) {
  TSTTreeRepCont* pCont = Cont(GetImpl());
  // m_CreateResult acts as a switch: a failing value yields the SOAP client error built here, not
  // the value itself, and nothing is logged.
  if (FAILED(pCont->m_CreateResult))
    return CATError::GetReturn(2, QKTMessageUtil::ExternalSoapClientError("createRelation", 1), NULL, __FILE__, __LINE__);
  // One line of text per relation, for instance "Uses:A->B" for class Uses from PDM key A to PDM
  // key B.
  pCont->m_Created.push_back(std::string(iusRelationClass.ConvertToChar()) + ":" +
                             TSTTreeKey(CATBaseUnknown_var(ispIRepNodeOnLeft)) + "->" +
                             TSTTreeKey(CATBaseUnknown_var(ispIRepNodeOnRight)));
  return S_OK;
}

HRESULT TSTETreeRepCont::UpdateRepTrees(const QKTIPdmNode_var& ispIPdmNodeOnStart, const CATListValQKTNodeRelationInfo&,
                                        const unsigned char&, CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                        CATListValCATBaseUnknown_var* pNewObjectRepNodes, const unsigned char&) {
  TSTTreeRepCont* pCont = Cont(GetImpl());
  const std::string key = TSTGraph(CATBaseUnknown_var(ispIPdmNodeOnStart)).key;
  // A copy, because TSTTreeAdd appends to m_AllRepNodes while the loop runs; iterating the member
  // itself would risk invalid iterators and would visit the nodes just added.
  const std::vector<CATBaseUnknown_var> all = pCont->m_AllRepNodes;
  for (const CATBaseUnknown_var& spRepNode : all) {
    if (TSTTreeKey(spRepNode) != key) continue;
    // Each rep node of the start object gets a relation node, and the object node goes below that.
    // Existing children are not checked, so a second call adds a second pair.
    CATBaseUnknown_var spRel = TSTTreeAdd(CATBaseUnknown_var(GetImpl()), pCont->m_spNewRel, spRepNode);
    pNewRelationRepNodes->Append(spRel);
    pNewObjectRepNodes->Append(TSTTreeAdd(CATBaseUnknown_var(GetImpl()), pCont->m_spNewObj, spRel));
  }
  // Extra relation nodes have no parent and no object node, which makes the result lists differ in
  // length: two matching nodes and one extra give three relation nodes and two object nodes.
  for (int i = 0; i < pCont->m_ExtraRelRepNodes; ++i)
    pNewRelationRepNodes->Append(TSTTreeAdd(CATBaseUnknown_var(GetImpl()), pCont->m_spNewRel));
  (void)QKTGlobVarsUtil::IncActionIndex();
  return S_OK;
}

HRESULT TSTETreeRepCont::UpdateAllRepTrees(const unsigned char&, const unsigned char&, const QKTNodeRelationInfo&,
                                           CATListValCATBaseUnknown_var*, CATListValCATBaseUnknown_var*,
                                           const unsigned char&) {
  // Counts the call and nothing else: no node is added and the action index stays as it is.
  ++Cont(GetImpl())->m_UpdateAllCount;
  return S_OK;
}

HRESULT TSTETreeRepNode::FrmWindowPtrExists(unsigned char* pbFrmWindowPtrExists) {
  if (!pbFrmWindowPtrExists) return E_FAIL;
  *pbFrmWindowPtrExists = Self(GetImpl())->m_pWindow ? 1 : 0;
  return S_OK;
}

HRESULT TSTETreeRepNode::GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) {
  // The caller's pointer must be null on entry; a pointer already set is refused and left as it
  // was.
  if (!ppFrmWindow || *ppFrmWindow) return E_FAIL;
  *ppFrmWindow = Self(GetImpl())->m_pWindow;
  return *ppFrmWindow ? S_OK : E_FAIL;
}

HRESULT TSTETreeRepNode::PdmNodeIsIsAffectedByCurrentAction(unsigned char* pbIsAffected) {
  // The answer comes from a flag the test sets on the node, independent of the global action
  // index.
  if (!pbIsAffected) return E_FAIL;
  *pbIsAffected = Self(GetImpl())->m_bAffected ? 1 : 0;
  return S_OK;
}

HRESULT TSTETreeRepCont::GetRepRootNodes(CATListValCATBaseUnknown_var* pListOfNodes, const unsigned char&,
                                         const unsigned char&) {
  if (!pListOfNodes) return E_FAIL;
  *pListOfNodes = Cont(GetImpl())->m_Roots;
  return S_OK;
}

HRESULT TSTEQktWindow::GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) {
  if (!pspIRepNodeCont) return E_FAIL;
  *pspIRepNodeCont = static_cast<TSTQktWindow*>(GetImpl())->m_spCont;
  // A window without a container fails and leaves the caller with a null handle.
  return !*pspIRepNodeCont ? E_FAIL : S_OK;
}

HRESULT TSTEQktWindow::UpdateWindowTitle() {
  // Counted so that a test can tell whether, and how often, the title was refreshed.
  ++static_cast<TSTQktWindow*>(GetImpl())->m_TitleUpdates;
  return S_OK;
}
