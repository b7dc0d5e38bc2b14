// Root rep nodes (the default root, roots made for the PDM objects behind other rep nodes, the
// expansion of a loaded structure along its filtered-models PDM trees), collapse of rep nodes,
// and the creation of a PDM relation between the objects of two rep nodes.
#include "QKTERepNodeContOnRepNodeCont.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTPartToFileInfo.h"
#include "QKTPartToFileUtil.h"
#include "QKTPdmTree.h"
#include "QKTPdmTreeRel.h"
#include "QKTRepTreeUtil.h"

// ---- Root nodes -----------------------------------------------------------------------------------

HRESULT QKTERepNodeContOnRepNodeCont::CreateDefaultRootNode() {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::CreateDefaultRootNode", 0);
  // The link check comes first because m_spIPdmNodeCont is dereferenced right after it.
  QKT_CHECK_HR(CheckPdmGraphLink(), "CheckPdmGraphLink");
  CATListValCATBaseUnknown_var PdmRootNodes;
  QKT_CHECK_HR(m_spIPdmNodeCont->GetPdmRootNodes(&PdmRootNodes), "m_spIPdmNodeCont->GetPdmRootNodes");
  // The default root is built with an empty relation list, so no relation is handed to
  // UpdateRepTrees for it.
  const CATListValQKTNodeRelationInfo NoRelations;
  for (int i = 1; i <= PdmRootNodes.Size(); ++i) {
    QKTINodeAttributes_var spINodeAttributesOnRoot(PdmRootNodes[i]);
    QKT_CHECK_VAR(spINodeAttributesOnRoot);
    CATUnicodeString usKey;
    QKT_CHECK_HR(spINodeAttributesOnRoot->GetKey(&usKey), "spINodeAttributesOnRoot->GetKey");
    // The graph can have several root nodes, and only one keyed DEFAULT_ROOT_NODE gets a rep tree
    // here. If none has that key, the loop creates nothing and the method still updates the window
    // and succeeds.
    if (usKey != "DEFAULT_ROOT_NODE") continue;
    QKTIPdmNode_var spIPdmNodeOnRoot(PdmRootNodes[i]);
    QKT_CHECK_VAR(spIPdmNodeOnRoot);
    QKT_CHECK_HR(UpdateRepTrees(spIPdmNodeOnRoot, NoRelations, TRUE, NULL, NULL, TRUE), "UpdateRepTrees");
  }
  // The window is updated once after the loop, not once per root.
  QKT_CHECK_HR(UpdateQktWindow(FALSE, FALSE), "UpdateQktWindow");
  QKT_RETURN_OK;
}

// Makes new root rep nodes for the PDM objects behind the given rep nodes. Rep nodes that stand
// for a relation give no root on either path. The two output lists are optional and are filled
// only by the node-by-node loop at the end.
HRESULT QKTERepNodeContOnRepNodeCont::AddAsRepRootNodes(const CATListValCATBaseUnknown_var& RepNodes,
                                                        const unsigned char& bClearFirst,
                                                        const unsigned char& bOnePerPdmNode,
                                                        CATListValCATBaseUnknown_var* pNewRootRepNodes,
                                                        CATListValCATBaseUnknown_var* pSourceRepNodes) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::AddAsRepRootNodes", 0);
  if (pNewRootRepNodes) pNewRootRepNodes->RemoveAll();
  if (pSourceRepNodes) pSourceRepNodes->RemoveAll();
  // The given list may be this container's own: it is read from a copy taken before any change.
  const CATListValCATBaseUnknown_var GivenRepNodes(RepNodes);
  if (bClearFirst) QKT_CHECK_HR(Clear(), "Clear");
  // On this path the PDM nodes are first gathered through SetAdd, so three rep nodes of one PDM
  // object lead to a single CreateRepNode call, where the loop further down would make three. The
  // relation nodes come back in a separate list, which is left aside.
  if (bOnePerPdmNode) {
    CATListValCATBaseUnknown_var PdmObjNodes, PdmRelNodes;
    QKT_CHECK_HR(GetPdmNodesFromRepNodeList(GivenRepNodes, &PdmObjNodes, &PdmRelNodes), "GetPdmNodesFromRepNodeList");
    for (int i = 1; i <= PdmObjNodes.Size(); ++i) {
      QKTIPdmNode_var spIPdmNode(PdmObjNodes[i]);
      QKT_CHECK_VAR(spIPdmNode);
      QKTIRepNode_var spIRepNodeOnRoot;
      // A null left node together with an empty relation info is what makes the new rep node a
      // root: it hangs under nothing and no relation leads to it.
      QKT_CHECK_HR(CreateRepNode(NULL_var, spIPdmNode, &spIRepNodeOnRoot, QKTNodeRelationInfo(), NULL, NULL),
                   "CreateRepNode");
    }
    QKT_RETURN_OK;
  }
  for (int i = 1; i <= GivenRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(GivenRepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    unsigned char bRepresentsPdmObjNode = FALSE;
    QKT_CHECK_HR(spIRepNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "spIRepNode->RepresentsPdmObjNode");
    if (!bRepresentsPdmObjNode) continue;
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL), "spIRepNode->GetPdmNode");
    QKTIRepNode_var spIRepNodeOnRoot;
    QKT_CHECK_HR(CreateRepNode(NULL_var, spIPdmNode, &spIRepNodeOnRoot, QKTNodeRelationInfo(), NULL, NULL),
                 "CreateRepNode");
    // Both lists grow in the same pass, so entry i of one belongs to entry i of the other when the
    // caller asks for both. Their positions need not match the input: given object A, relation R
    // and object B, the sources are A and B, and B is entry 2 although it was given third.
    if (pNewRootRepNodes) pNewRootRepNodes->Append(spIRepNodeOnRoot);
    if (pSourceRepNodes) pSourceRepNodes->Append(GivenRepNodes[i]);
  }
  QKT_RETURN_OK;
}

// Expands the structure below a root part: its part rep nodes are grouped by PDM tree, and each
// group is then updated along the relations of its own tree.
HRESULT QKTERepNodeContOnRepNodeCont::UpdateRepTreeAfterGetFilteredModels(QKTIRepNode_var* pspIRepNodeOnRootPartNode) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::UpdateRepTreeAfterGetFilteredModels", 0);
  QKT_ASSERT(pspIRepNodeOnRootPartNode != NULL);
  QKT_CHECK_VAR(*pspIRepNodeOnRootPartNode);
  const QKTIRepNode_var spIRepNodeOnRootPart(*pspIRepNodeOnRootPartNode);

  // A batch: the single-tree updates leave the action index alone, the batch advances it once;
  // the flag is given back on every way out. The level limit is reported after every group.
  return RunBatch([&](bool* pbMaxLevelReached) -> HRESULT {
    CATListValCATBaseUnknown_var PartRepNodes;
    QKT_CHECK_HR(QKTRepTreeUtil::GetAllSubStructureNodes(spIRepNodeOnRootPart, NULL, &PartRepNodes),
                 "QKTRepTreeUtil::GetAllSubStructureNodes");
    // The root part is added to the nodes found below it, so it is grouped and expanded like them,
    // and a part with nothing below it still gives a list of one.
    PartRepNodes.Append(spIRepNodeOnRootPart);
    QKTPartToFileInfo PartToFileInfo;
    QKT_CHECK_HR(QKTPartToFileUtil::GetPartToFileInfo(PartRepNodes, &PartToFileInfo),
                 "QKTPartToFileUtil::GetPartToFileInfo");
    CATListValQKTPartToFilePdmTreeInfo Groups;
    QKT_CHECK_HR(PartToFileInfo.GetPartToFilePdmTreeInfoList(&Groups), "PartToFileInfo.GetPartToFilePdmTreeInfoList");
    for (int i = 1; i <= Groups.Size(); ++i) {
      CATListValCATBaseUnknown_var GroupRepNodes;
      QKT_CHECK_HR(Groups[i].GetRepNodes(&GroupRepNodes), "GetRepNodes");
      // The tree and the relation pointers read from it are only borrowed here: nothing in this
      // loop deletes them.
      QKTPdmTree* pPdmTree = NULL;
      QKT_CHECK_HR(Groups[i].GetPdmTreePtr(&pPdmTree), "GetPdmTreePtr");
      QKT_ASSERT(pPdmTree != NULL);
      CATListPtrQKTPdmTreeRel PdmTreeRels;
      QKT_CHECK_HR(pPdmTree->GetAllPdmTreeRelPtrs(&PdmTreeRels, FALSE), "pPdmTree->GetAllPdmTreeRelPtrs");
      CATListValQKTNodeRelationInfo NodeRelInfos;
      // The same relations are fetched in a second form, as infos beside the pointers. Both calls
      // use the same tree and the same flag and should be changed together, since
      // UpdateRepNodeList takes the two lists side by side.
      QKT_CHECK_HR(pPdmTree->GetAllPdmTreeRels(&NodeRelInfos, FALSE), "pPdmTree->GetAllPdmTreeRels");
      const HRESULT rcGroup = UpdateRepNodeList(&GroupRepNodes, PdmTreeRels, NodeRelInfos);
      // Reaching the level limit is not treated as an error, so it has to be tested before the
      // general check below. If the second of three groups reaches it, the flag is set and the
      // third group is still updated. Another failure ends the batch at that group, and this code
      // does not undo the groups already updated.
      if (IsMaxExpansionLevelInfo(rcGroup)) {
        *pbMaxLevelReached = true;
        continue;
      }
      QKT_CHECK_HR(rcGroup, "UpdateRepNodeList");
    }
    QKT_RETURN_OK;
  });
}

// ---- Collapse -------------------------------------------------------------------------------------

HRESULT QKTERepNodeContOnRepNodeCont::DeExpand(QKTIRepNode_var* pspIRepNode) {
  // Chooses what to collapse from the kind of node. Take root object A, relation node R below it
  // and object B below R: collapsing A removes all three, while collapsing either R or B removes R
  // and B and leaves A.
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::DeExpand", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_CHECK_VAR(*pspIRepNode);
  // The caller's handle may sit in a list the collapse changes.
  QKTIRepNode_var spIRepNode(*pspIRepNode);
  // The root test must come first: a root that stands for an object would otherwise reach the last
  // branch, which needs a parent.
  unsigned char bIsRoot = FALSE;
  QKT_CHECK_HR(spIRepNode->IsRepRootNode(&bIsRoot), "spIRepNode->IsRepRootNode");
  if (bIsRoot) {
    QKT_CHECK_HR(DeExpandRootRepNode(&spIRepNode), "DeExpandRootRepNode");
    QKT_RETURN_OK;
  }
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL), "spIRepNode->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNode);
  // The interface query decides the case: a null handle means that the PDM node is not an object,
  // so the rep node is collapsed as a relation node.
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  if (!spIPdmObjNode) {
    QKT_CHECK_HR(DeExpandRelationNode(&spIRepNode), "DeExpandRelationNode");
    QKT_RETURN_OK;
  }
  QKTIRepNode_var spIRepNodeOnParent;
  QKT_CHECK_HR(spIRepNode->GetParent(&spIRepNodeOnParent), "spIRepNode->GetParent");
  // An object node is collapsed through the relation node above it, so the other objects below
  // that same relation node disappear with it.
  QKT_CHECK_HR(DeExpandRelationNode(&spIRepNodeOnParent), "DeExpandRelationNode");
  QKT_RETURN_OK;
}

// Removes the whole tree, children before their parent, without reporting deletions. No parent is
// left to redraw afterwards, so the window itself is updated.
HRESULT QKTERepNodeContOnRepNodeCont::DeExpandRootRepNode(QKTIRepNode_var* pspIRepNode) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::DeExpandRootRepNode", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_CHECK_VAR(*pspIRepNode);
  QKT_CHECK_HR(RecursiveRemoveRepTree(pspIRepNode, FALSE), "RecursiveRemoveRepTree");
  QKT_CHECK_HR(UpdateQktWindow(TRUE, FALSE), "UpdateQktWindow");
  QKT_RETURN_OK;
}

// Removes a relation node with everything below it, then brings the parent object's list of
// displayed relations into line with the children it has left. The node must have a parent that
// stands for a PDM object.
HRESULT QKTERepNodeContOnRepNodeCont::DeExpandRelationNode(QKTIRepNode_var* pspIRepNode) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::DeExpandRelationNode", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_CHECK_VAR(*pspIRepNode);
  QKTIRepNode_var spIRepNode(*pspIRepNode);
  QKTIRepNode_var spIRepNodeOnParent;
  // The parent, and further down the relation, are read while the node is still in the tree,
  // because both are needed after its removal.
  QKT_CHECK_HR(spIRepNode->GetParent(&spIRepNodeOnParent), "spIRepNode->GetParent");
  unsigned char bRepresentsPdmRelNode = FALSE;
  QKT_CHECK_HR(spIRepNode->RepresentsPdmRelNode(&bRepresentsPdmRelNode, NULL), "spIRepNode->RepresentsPdmRelNode");
  QKT_ASSERT(bRepresentsPdmRelNode);
  QKTNodeRelationInfo Relation;
  QKT_CHECK_HR(spIRepNode->GetSinglePdmRelationToBeDisplayed(&Relation), "spIRepNode->GetSinglePdmRelationToBeDisplayed");
  // Checked before anything is removed, so a bad tree is left as it was.
  unsigned char bRepresentsPdmObjNode = FALSE;
  QKT_CHECK_HR(spIRepNodeOnParent->RepresentsPdmObjNode(&bRepresentsPdmObjNode),
               "spIRepNodeOnParent->RepresentsPdmObjNode");
  QKT_ASSERT(bRepresentsPdmObjNode);

  QKT_CHECK_HR(RecursiveRemoveRepTree(&spIRepNode, FALSE), "RecursiveRemoveRepTree");

  CATListValCATBaseUnknown_var Siblings;
  // The children are read only after the removal. Read earlier, they would include the collapsed
  // node, which would match its own relation and keep that relation listed on the parent.
  QKT_CHECK_HR(spIRepNodeOnParent->GetDirectChildren(&Siblings), "spIRepNodeOnParent->GetDirectChildren");
  bool bStillShown = false;
  for (int i = 1; i <= Siblings.Size() && !bStillShown; ++i) {
    QKTIRepNode_var spIRepNodeOnSibling(Siblings[i]);
    QKT_CHECK_VAR(spIRepNodeOnSibling);
    unsigned char bChildRepresentsPdmRelNode = FALSE;
    QKT_CHECK_HR(spIRepNodeOnSibling->RepresentsPdmRelNode(&bChildRepresentsPdmRelNode, NULL),
                 "spIRepNodeOnSibling->RepresentsPdmRelNode");
    QKT_ASSERT(bChildRepresentsPdmRelNode);
    QKTNodeRelationInfo SiblingRelation;
    QKT_CHECK_HR(spIRepNodeOnSibling->GetSinglePdmRelationToBeDisplayed(&SiblingRelation),
                 "spIRepNodeOnSibling->GetSinglePdmRelationToBeDisplayed");
    // Several children may show the same relation. If two show R1 and one shows R2, collapsing one
    // R1 child keeps R1 on the parent, while collapsing the R2 child drops R2. With no children
    // left the flag stays false and the relation is dropped.
    bStillShown = SiblingRelation == Relation;
  }
  if (!bStillShown)
    QKT_CHECK_HR(spIRepNodeOnParent->RemovePdmRelationToBeDisplayed(Relation),
                 "spIRepNodeOnParent->RemovePdmRelationToBeDisplayed");
  // As in the updates, a redraw that cannot be made does not undo the collapse.
  QKT_CHECK_HR_TRACE(spIRepNodeOnParent->Redraw(FALSE), "spIRepNodeOnParent->Redraw");
  QKT_RETURN_OK;
}

// ---- Relation creation ----------------------------------------------------------------------------

HRESULT QKTERepNodeContOnRepNodeCont::CreateRelation(const CATUnicodeString& usRelationClass,
                                                     const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                                     const QKTIRepNode_var& spIRepNodeOnRightObject,
                                                     const QKTDialogAttributeList& RelationAttributes) {
  // Creates the relation in the PDM graph only: no rep node is made and no window is updated here.
  // The order of the two rep nodes matters, as the first becomes the left end and the second the
  // right end.
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::CreateRelation", 0);
  QKT_CHECK_HR(CheckPdmGraphLink(), "CheckPdmGraphLink");
  QKT_CHECK_VAR(spIRepNodeOnLeftObject);
  QKT_CHECK_VAR(spIRepNodeOnRightObject);
  QKTIPdmNode_var spIPdmNodeOnLeft;
  QKT_CHECK_HR(spIRepNodeOnLeftObject->GetPdmNode(&spIPdmNodeOnLeft, TRUE, NULL), "spIRepNodeOnLeftObject->GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNodeOnLeft(spIPdmNodeOnLeft);
  // Both ends must be PDM objects. A rep node that stands for a relation gives a null handle here
  // and is refused before the graph is touched.
  QKT_CHECK_VAR(spIPdmObjNodeOnLeft);
  QKTIPdmNode_var spIPdmNodeOnRight;
  QKT_CHECK_HR(spIRepNodeOnRightObject->GetPdmNode(&spIPdmNodeOnRight, TRUE, NULL),
               "spIRepNodeOnRightObject->GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNodeOnRight(spIPdmNodeOnRight);
  QKT_CHECK_VAR(spIPdmObjNodeOnRight);
  CATUnicodeString usRightKey;
  QKT_CHECK_HR(spIRepNodeOnRightObject->GetPdmNodeKey(&usRightKey), "spIRepNodeOnRightObject->GetPdmNodeKey");
  QKTIPdmNode_var spIPdmNodeFound;
  unsigned char bPdmNodeExists = FALSE;
  // The lookup only confirms that the graph holds a node under the right end's key. The handle it
  // returns is not used further: the relation is created with the object handle obtained above.
  QKT_CHECK_HR(m_spIPdmNodeCont->GetPdmNodeByKey(usRightKey, &spIPdmNodeFound, &bPdmNodeExists),
               "m_spIPdmNodeCont->GetPdmNodeByKey");
  QKT_ASSERT(bPdmNodeExists);
  QKT_CHECK_HR(m_spIPdmNodeCont->CreateRelationInPdmGraph(usRelationClass, spIPdmObjNodeOnLeft, spIPdmObjNodeOnRight,
                                                          RelationAttributes),
               "m_spIPdmNodeCont->CreateRelationInPdmGraph");
  QKT_RETURN_OK;
}
