// Building rep trees: creating rep nodes, finding the rep node already shown for a PDM node,
// recording the relations an object rep node is expanded along, choosing the PDM nodes to show
// as children, and the depth-first builder with its depth limit and cycle guard.
#include "QKTERepNodeContOnRepNodeCont.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableUtil.h"
#include "QKTInfoUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTPlaceToAdd.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"

namespace {
// Both names go to AddRightNode in CreateRepNode. The owner is the left node of the relation, a
// parent rep node for the first name and the PDM node for the second, and the new rep node is the
// right node.
const char* const kRepToRep = "RepToRep";
const char* const kPdmToRep = "PdmToRep";

CATUnicodeString Number(int iValue) {
  CATUnicodeString usText;
  usText.BuildFromNum(iValue);
  return usText;
}
}  // namespace

// Makes a bare rep node: the component, its key, its container, its window and its XML element. It
// neither enters the node into the container nor ties it to a PDM node or a parent, which is left
// to CreateRepNode. The output handle is written in the last step, so a creation that fails on the
// way leaves the caller's handle as it was.
HRESULT QKTERepNodeContOnRepNodeCont::CreateRepNodeBase(const CATUnicodeString& usKey,
                                                        CATBaseUnknown_var* pspBaseUnknownOnRepNode) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::CreateRepNodeBase", 0);
  QKT_ASSERT(pspBaseUnknownOnRepNode != NULL);
  // The node base tells the rep nodes it lets go of by the container's component.
  QKTNodeContainer::CATSetImpl(Component());
  CATBaseUnknown* pRepNode = NULL;
  QKT_CHECK_HR(::CATInstantiateComponent("QKTRepNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRepNode)),
               "::CATInstantiateComponent");
  // The handle keeps the component; the reference of the creation is dropped.
  CATBaseUnknown_var spRepNode(pRepNode);
  if (pRepNode) pRepNode->Release();
  QKT_CHECK_VAR(spRepNode);
  QKTINodeAttributes_var spINodeAttributesOnRepNode(spRepNode);
  QKT_CHECK_VAR(spINodeAttributesOnRepNode);
  QKT_CHECK_HR(spINodeAttributesOnRepNode->SetKey(usKey), "spINodeAttributesOnRepNode->SetKey");
  QKTIRepNode_var spIRepNode(spRepNode);
  QKT_CHECK_VAR(spIRepNode);
  QKTIRepNodeCont_var spIRepNodeContOnThis(Component());
  QKT_CHECK_VAR(spIRepNodeContOnThis);
  QKT_CHECK_HR(spIRepNode->SetRepNodeContainer(spIRepNodeContOnThis), "spIRepNode->SetRepNodeContainer");
  QKT_CHECK_HR(spIRepNode->SetFrmWindowPtr(FrameWindow()), "spIRepNode->SetFrmWindowPtr");
  CATIDOMElement_var spIDOMElementOnRoot;
  QKT_CHECK_HR(GetXmlDocumentRootElement(&spIDOMElementOnRoot), "GetXmlDocumentRootElement");
  CATIDOMElement_var spIDOMElementOnRepNode;
  QKT_CHECK_HR(QKTXmlUtil::CreateChildNode("o", "", &spIDOMElementOnRoot, &spIDOMElementOnRepNode),
               "QKTXmlUtil::CreateChildNode");
  // The result is kept and tested further down instead of here, so that the element is taken out
  // of the document also when the rep node did not accept it.
  const HRESULT hrSetXmlElement = spINodeAttributesOnRepNode->SetXmlElement(spIDOMElementOnRepNode);
  // The rep node keeps a copy of its element, so nothing in the container's document is its:
  // the element leaves the document at once (and goes with the last handle on it), else every
  // rep node made would stay in the document until the container goes.
  CATIDOMNode_var spIDOMNodeOnRoot(spIDOMElementOnRoot), spIDOMNodeOnRepNode(spIDOMElementOnRepNode);
  QKT_CHECK_VAR(spIDOMNodeOnRoot);
  QKT_CHECK_VAR(spIDOMNodeOnRepNode);
  QKT_CHECK_HR(spIDOMNodeOnRoot->RemoveChild(spIDOMNodeOnRepNode), "spIDOMNodeOnRoot->RemoveChild");
  QKT_CHECK_HR(hrSetXmlElement, "spINodeAttributesOnRepNode->SetXmlElement");
  *pspBaseUnknownOnRepNode = spRepNode;
  QKT_CHECK_VAR(*pspBaseUnknownOnRepNode);
  QKT_RETURN_OK;
}

// Makes the rep node for one PDM node and hangs it into the tree. The bare node comes from
// CreateRepNodeBase, is entered into the container, linked below its PDM node and then, if a
// parent is given, below that parent. With a null parent the node becomes a root: it gets no
// parent relation and no record of the PDM relation that led to it.
HRESULT QKTERepNodeContOnRepNodeCont::CreateRepNode(const QKTIRepNode_var& spIRepNodeOnParent,
                                                    const QKTIPdmNode_var& spIPdmNode,
                                                    QKTIRepNode_var* pspIRepNodeOnNewChild,
                                                    const QKTNodeRelationInfo& RelationInfo,
                                                    CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                                                    CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::CreateRepNode", 0);
  QKT_ASSERT(pspIRepNodeOnNewChild != NULL);
  QKTINodeAttributes_var spINodeAttributesOnPdmNode(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
  CATUnicodeString usPdmKey;
  QKT_CHECK_HR(spINodeAttributesOnPdmNode->GetKey(&usPdmKey), "spINodeAttributesOnPdmNode->GetKey");
  // The counter is static, so all containers share it, and it is raised before anything can fail,
  // so a failed creation uses up its number. One PDM node can thus have several rep nodes with
  // distinct keys: with the counter at 6, PDM key "A" gives "A-Rep-7" and the next rep node for
  // "A" ends in a higher number.
  ++s_RepNodeCounter;
  const CATUnicodeString usRepKeyName = usPdmKey + "-Rep-" + Number(s_RepNodeCounter);
  QKT_ASSERT(NodeExists(usRepKeyName) == FALSE);

  CATBaseUnknown_var spNewRepNode;
  QKT_CHECK_HR(CreateRepNodeBase(usRepKeyName, &spNewRepNode), "CreateRepNodeBase");
  QKT_CHECK_HR(AppendNode(spNewRepNode), "AppendNode");
  QKTIRepNode_var spIRepNodeOnNew(spNewRepNode);
  QKT_CHECK_VAR(spIRepNodeOnNew);
  // The rep node finds its PDM node again by this key when the link is gone.
  QKT_CHECK_HR(spIRepNodeOnNew->AddPdmNodeKeyForDebug(usPdmKey), "spIRepNodeOnNew->AddPdmNodeKeyForDebug");

  QKTINodeRelations_var spINodeRelationsOnPdmNode(spIPdmNode);
  QKT_CHECK_VAR(spINodeRelationsOnPdmNode);
  // The rep node is appended at the end of its PDM node's relation whatever the setting for new
  // nodes says. That setting is read below and governs just the place among the parent's children.
  QKT_CHECK_HR(spINodeRelationsOnPdmNode->AddRightNode(kPdmToRep, spNewRepNode, QKT_ADD_AT_END, TRUE),
               "spINodeRelationsOnPdmNode->AddRightNode");
  if (spIRepNodeOnParent != NULL_var) {
    QKTPlaceToAdd Place = QKT_ADD_AT_END;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetAddNewNodeRelationsAt(&Place), "QKTGlobVarsUtil::GetAddNewNodeRelationsAt");
    QKTINodeRelations_var spINodeRelationsOnParent(spIRepNodeOnParent);
    QKT_CHECK_VAR(spINodeRelationsOnParent);
    QKT_CHECK_HR(spINodeRelationsOnParent->AddRightNode(kRepToRep, spNewRepNode, Place, TRUE),
                 "spINodeRelationsOnParent->AddRightNode");
    // Records the relation and direction by which the node was reached from its parent, which has
    // a meaning only when there is a parent.
    QKT_CHECK_HR(spIRepNodeOnNew->SetPdmRelationToLeftNode(RelationInfo), "spIRepNodeOnNew->SetPdmRelationToLeftNode");
  }
  const QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  // A relation rep node follows exactly one relation, the one it was reached by and in the same
  // direction. GetPdmNodesToBeShownAsChildren reads this entry back to find the far object and
  // asserts that there is exactly one, so a relation rep node made without it could not be
  // expanded.
  if (!!spIPdmRelNode)
    QKT_CHECK_HR(spIRepNodeOnNew->SetSinglePdmRelationToBeDisplayed(RelationInfo),
                 "spIRepNodeOnNew->SetSinglePdmRelationToBeDisplayed");

  *pspIRepNodeOnNewChild = spIRepNodeOnNew;
  // Both lists are optional. A new node goes to the relation list or the object list by the kind
  // of its PDM node, and a null list skips the report without an error.
  if (pNewlyCreatedRelRepNodes && !!spIPdmRelNode) pNewlyCreatedRelRepNodes->Append(spNewRepNode);
  const QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  if (pNewlyCreatedObjRepNodes && !!spIPdmObjNode) pNewlyCreatedObjRepNodes->Append(spNewRepNode);
  QKT_RETURN_OK;
}

// Looks for the child of the parent that shows the given PDM node, by comparing the parent's
// children with the PDM node's rep nodes. Finding none is a success too and leaves the output
// handle untouched, so a caller has to pass a null handle to be able to tell the two results
// apart.
HRESULT QKTERepNodeContOnRepNodeCont::FindCorrespondingRepNode(const QKTIRepNode_var& spIRepNodeOnParent,
                                                               const QKTIPdmNode_var& spIPdmNodeOnChild,
                                                               QKTIRepNode_var* pspIRepNodeOnChild) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::FindCorrespondingRepNode", 0);
  QKT_ASSERT(pspIRepNodeOnChild != NULL);
  QKT_CHECK_VAR(spIRepNodeOnParent);
  QKT_CHECK_VAR(spIPdmNodeOnChild);
  // Only the parent's own children can match: the rep nodes of the PDM node are looked for
  // among them, which is the same answer as walking the PDM node's rep nodes in all containers.
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIRepNodeOnParent->GetDirectChildren(&Children), "spIRepNodeOnParent->GetDirectChildren");
  if (Children.Size() == 0) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var RepNodesOfPdmNode;
  QKT_CHECK_HR(spIPdmNodeOnChild->GetRepNodes(&RepNodesOfPdmNode, NULL_var), "spIPdmNodeOnChild->GetRepNodes");
  // Both lists are walked from the end, so when several children show the same PDM node, the one
  // that stands last among the PDM node's rep nodes is returned. The match is on the identity of
  // the component, not on keys.
  for (int i = RepNodesOfPdmNode.Size(); i >= 1; --i) {
    for (int j = Children.Size(); j >= 1; --j) {
      if (Children[j].Impl() != RepNodesOfPdmNode[i].Impl()) continue;
      *pspIRepNodeOnChild = RepNodesOfPdmNode[i];
      QKT_CHECK_VAR(*pspIRepNodeOnChild);
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_OK;
}

// Stores in an object rep node those of the given relations that CheckPdmRelationToBeDisplayed
// accepts for it. The stored set is what a later build in the mode
// ALL_RELATIONS_STORED_IN_REP_NODE expands along. Relation rep nodes are skipped with success,
// because their single relation is set when CreateRepNode makes them.
HRESULT QKTERepNodeContOnRepNodeCont::SetRelationsToDisplay(const CATListValQKTNodeRelationInfo& Relations,
                                                            QKTIRepNode_var* pspIRepNode) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::SetRelationsToDisplay", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_CHECK_VAR(*pspIRepNode);
  unsigned char bRepresentsPdmObjNode = FALSE;
  QKT_CHECK_HR((*pspIRepNode)->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "RepresentsPdmObjNode");
  if (!bRepresentsPdmObjNode) QKT_RETURN_OK;
  for (int i = 1; i <= Relations.Size(); ++i) {
    unsigned char bToBeDisplayed = FALSE;
    QKT_CHECK_HR((*pspIRepNode)->CheckPdmRelationToBeDisplayed(Relations[i], &bToBeDisplayed),
                 "CheckPdmRelationToBeDisplayed");
    if (bToBeDisplayed)
      QKT_CHECK_HR((*pspIRepNode)->AddPdmRelationToBeDisplayed(Relations[i]), "AddPdmRelationToBeDisplayed");
  }
  QKT_RETURN_OK;
}

// Chooses what belongs below a rep node, without creating anything. Below an object the candidates
// are relation nodes, below a relation its one far object. The two output lists run in parallel:
// entry i of the second is the relation and direction by which entry i of the first was reached.
// The stored settings of the container decide which relations are followed and which candidates
// pass.
HRESULT QKTERepNodeContOnRepNodeCont::GetPdmNodesToBeShownAsChildren(
    const QKTIRepNode_var& spIRepNode, const CATListValQKTNodeRelationInfo& Relations,
    CATListValCATBaseUnknown_var* pPdmNodesToBeShown, CATListValQKTNodeRelationInfo* pPdmRelationsToBeShown) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::GetPdmNodesToBeShownAsChildren", 0);
  QKT_ASSERT(pPdmNodesToBeShown != NULL);
  QKT_ASSERT(pPdmRelationsToBeShown != NULL);
  QKT_CHECK_VAR(spIRepNode);
  // Results replace the content of the lists, so a caller's earlier entries do not survive the
  // call.
  pPdmNodesToBeShown->RemoveAll();
  pPdmRelationsToBeShown->RemoveAll();

  unsigned char bRepresentsPdmRelNode = FALSE;
  QKT_CHECK_HR(spIRepNode->RepresentsPdmRelNode(&bRepresentsPdmRelNode, NULL), "spIRepNode->RepresentsPdmRelNode");
  CATListValQKTNodeRelationInfo ListOfRelsToBeUpdated;
  // The relations passed in apply to object nodes in the mode for new relations. A relation node
  // uses its own stored entry in both modes, since the passed list may name several relations or
  // none that fits it.
  if (m_RepChildRelationsToUpdate == ONLY_NEW_RELATIONS && !bRepresentsPdmRelNode)
    ListOfRelsToBeUpdated = Relations;
  else
    QKT_CHECK_HR(spIRepNode->GetPdmRelationsToBeDisplayed(&ListOfRelsToBeUpdated),
                 "spIRepNode->GetPdmRelationsToBeDisplayed");
  if (bRepresentsPdmRelNode) QKT_ASSERT(ListOfRelsToBeUpdated.Size() == 1);

  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL), "spIRepNode->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNode);
  const QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  const QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  // The handle is known to be null here, so this check serves as the error exit for a PDM node
  // that is neither an object nor a relation.
  if (!spIPdmObjNode && !spIPdmRelNode) QKT_CHECK_VAR(spIPdmObjNode);

  // The parent's action index is read at the first candidate that needs it and then reused for the
  // rest, so the other modes and empty candidate lists do not pay for the call.
  int ParentActionIndex = 0;
  bool bParentActionIndexRead = false;
  const CATListValCATUnicodeString NoClassFilter;
  for (int i = 1; i <= ListOfRelsToBeUpdated.Size(); ++i) {
    const QKTNodeRelationInfo& Info = ListOfRelsToBeUpdated[i];
    const CATUnicodeString usDirection = Info.GetRelationDirection();
    const bool bLeftToRight = usDirection == usLEFT_TO_RIGHT;
    // A direction that is neither of the two known ones is a plain failure without an error
    // object. RecursiveUpdateRepTreeAdd recognises it by that and passes it on instead of
    // throwing.
    if (!bLeftToRight && usDirection != usRIGHT_TO_LEFT) QKT_RETURN_FAIL;
    CATListValCATBaseUnknown_var Candidates;
    if (!!spIPdmObjNode) {
      // The far objects are received but not used. They get their rep nodes one level deeper, as
      // children of the relation rep nodes, which keeps objects and relations alternating in the
      // tree.
      CATListValCATBaseUnknown_var FarObjects;
      if (bLeftToRight)
        QKT_CHECK_HR(spIPdmObjNode->GetRightNodes(Info.GetRelationName(), &FarObjects, &Candidates,
                                                  m_PdmNodesToConsider, TRUE, NoClassFilter, FALSE),
                     "spIPdmObjNode->GetRightNodes");
      else
        QKT_CHECK_HR(spIPdmObjNode->GetLeftNodes(Info.GetRelationName(), &FarObjects, &Candidates,
                                                 m_PdmNodesToConsider, TRUE, NoClassFilter, FALSE),
                     "spIPdmObjNode->GetLeftNodes");
    } else {
      QKTIPdmObjNode_var spIPdmObjNodeOnFarObject;
      if (bLeftToRight)
        QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnFarObject), "spIPdmRelNode->GetRightObject");
      else
        QKT_CHECK_HR(spIPdmRelNode->GetLeftObject(&spIPdmObjNodeOnFarObject), "spIPdmRelNode->GetLeftObject");
      QKT_CHECK_VAR(spIPdmObjNodeOnFarObject);
      Candidates.Append(spIPdmObjNodeOnFarObject);
    }
    for (int j = 1; j <= Candidates.Size(); ++j) {
      QKTIPdmNode_var spIPdmNodeOnCandidate(Candidates[j]);
      QKT_CHECK_VAR(spIPdmNodeOnCandidate);
      bool bAppend = false;
      // The far object of a relation passes whatever nodes the container is set to consider.
      // Filtering it could leave a relation rep node without the one child it has to show.
      if (bRepresentsPdmRelNode) {
        bAppend = true;
      } else if (m_PdmNodesToConsider == ALL_NODES) {
        bAppend = true;
      } else if (m_PdmNodesToConsider == MOST_RECENTLY_UPDATED_NODES) {
        if (!bParentActionIndexRead) {
          QKT_CHECK_HR(spIRepNode->GetPdmNodeActionIndex(&ParentActionIndex), "spIRepNode->GetPdmNodeActionIndex");
          bParentActionIndexRead = true;
        }
        int CandidateActionIndex = 0;
        QKT_CHECK_HR(QKTInfoUtil::GetActionIndex(spIPdmNodeOnCandidate, &CandidateActionIndex),
                     "QKTInfoUtil::GetActionIndex");
        // A candidate passes when it was touched in the same action as the parent or a later one:
        // with a parent index of 5, candidates with 5 and 7 are shown and one with 4 is left out.
        bAppend = CandidateActionIndex >= ParentActionIndex;
      } else if (m_PdmNodesToConsider == ONLY_CURRENT_NODES) {
        unsigned char bAffected = FALSE;
        QKT_CHECK_HR(spIPdmNodeOnCandidate->IsAffectedByCurrentAction(&bAffected),
                     "spIPdmNodeOnCandidate->IsAffectedByCurrentAction");
        bAppend = bAffected != FALSE;
      }
      if (!bAppend) continue;
      // The two lists must grow together in this place, as the builder reads both with the same
      // index.
      pPdmNodesToBeShown->Append(Candidates[j]);
      pPdmRelationsToBeShown->Append(Info);
    }
  }
  QKT_ASSERT(pPdmNodesToBeShown->Size() == pPdmRelationsToBeShown->Size());
  if (bRepresentsPdmRelNode && pPdmNodesToBeShown->Size() != 1) {
    QKT_TRACE(
        "QKTERepNodeContOnRepNodeCont::GetPdmNodesToBeShownAsChildren -> bRepresentsPdmRelNode && "
        "(pPdmNodesToBeShown->Size() != 1) !");
    QKT_ASSERT(pPdmNodesToBeShown->Size() == 1);
  }
  // The node strings are built only when debugging is on, which spares normal builds the cost of
  // describing each child.
  if (QKTDebugUtil::GetDebugStatus()) {
    QKT_TRACE("QKTERepNodeContOnRepNodeCont::GetPdmNodesToBeShownAsChildren -> spIRepNode:" +
              QKTTraceUtil::GetNodeString(spIRepNode, TRUE));
    for (int i = 1; i <= pPdmNodesToBeShown->Size(); ++i) {
      QKT_TRACE("\t" + Number(i) + ".: " + QKTTraceUtil::GetNodeString((*pPdmNodesToBeShown)[i], TRUE) + " - ");
      QKTTraceUtil::PrintNodeRelationInfo((*pPdmRelationsToBeShown)[i]);
    }
  }
  QKT_RETURN_OK;
}

namespace {

// Keeps one PDM key in the table of the branch being built for the duration of one level: the
// key leaves the table on every way out of the level, failures and exceptions included.
class BranchEntry {
 public:
  // Does not insert the key: the entry must already be in the table when this object is made. The
  // key is held as a copy, while the table is merely pointed to and has to outlive this object.
  BranchEntry(CATHashTabQKTHashTableAttribute* pTable, const CATUnicodeString& usKey) : m_pTable(pTable), m_usKey(usKey) {}
  ~BranchEntry() {
    // Removing a key never fails; a missing one is not reported.
    (void)QKTHashTableUtil::Remove(m_usKey, m_pTable, TRUE, FALSE);
  }
  // A copy would remove the key a second time, and possibly while the level that entered it is
  // still being built.
  BranchEntry(const BranchEntry&) = delete;
  BranchEntry& operator=(const BranchEntry&) = delete;

 private:
  CATHashTabQKTHashTableAttribute* m_pTable;
  CATUnicodeString m_usKey;
};

}  // namespace

// Builds or completes the tree below one rep node, depth first. Each call enters its PDM node into
// the current branch, chooses the PDM nodes to show, reuses or creates a rep node for each, and
// calls itself for that child. Depth counts object and relation levels alike. The window flag and
// the lists are shared by the whole recursion, so the caller gets one combined result. Existing
// children are descended into as well, so that additions deep in a shown tree are found.
HRESULT QKTERepNodeContOnRepNodeCont::RecursiveUpdateRepTreeAdd(
    QKTIRepNode_var* pspIRepNodeOnParent, const CATListValQKTNodeRelationInfo& RelationsToDisplay,
    const unsigned char& bOnlyFirstLevel, unsigned char bFirstLevel, unsigned char* pbWindowNeedsUpdate,
    CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes, CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes,
    const unsigned char& bCollectExisting, int Depth) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::RecursiveUpdateRepTreeAdd", 0);
  QKT_ASSERT(pspIRepNodeOnParent != NULL);
  QKT_CHECK_VAR(*pspIRepNodeOnParent);
  QKT_ASSERT(pbWindowNeedsUpdate != NULL);
  QKTIRepNode_var spIRepNodeOnParent(*pspIRepNodeOnParent);
  CATUnicodeString usParentPdmKey;
  QKT_CHECK_HR(spIRepNodeOnParent->GetPdmNodeKey(&usParentPdmKey), "spIRepNodeOnParent->GetPdmNodeKey");
  QKTIPdmNode_var spIPdmNodeOnParent;
  QKT_CHECK_HR(spIRepNodeOnParent->GetPdmNode(&spIPdmNodeOnParent, TRUE, NULL), "spIRepNodeOnParent->GetPdmNode");

  std::unique_ptr<QKTHashTableAttribute> pEntry = std::make_unique<QKTHashTableQktNodeAttribute>(usParentPdmKey, spIPdmNodeOnParent);
  QKT_CHECK_HR(QKTHashTableUtil::Insert(std::move(pEntry), &m_PdmNodesInCurrentBranch, TRUE, FALSE),
               "QKTHashTableUtil::Insert");
  // Made after the insertion has succeeded, so a failed insertion leaves nothing to remove. The
  // key stays in the table while the whole subtree is built and goes when this level returns. The
  // table therefore holds a path rather than everything visited, and a part used in two sibling
  // branches is not mistaken for a cycle.
  const BranchEntry InBranch(&m_PdmNodesInCurrentBranch, usParentPdmKey);

  HRESULT rc = S_OK;
  CATTry {
    // The depth limit: the schema's level, and a hard one that keeps the recursion within the
    // stack also when the schema sets none.
    int Limit = s_MaxExpansionLevel;
    if (Limit == -1 || Limit > s_HardExpansionLevelLimit) Limit = s_HardExpansionLevelLimit;
    if (Limit < 0) Limit = 0;
    if (Depth >= 2 * Limit) {
      // One object level takes two steps of depth, an object and a relation, hence the doubled
      // limit. Starting from an object at depth 0 with a limit of 3, the objects at depths 0, 2
      // and 4 are expanded and those at depth 6 are shown without children. Success is returned so
      // that the siblings are still built, and the static flag carries the news that something was
      // cut off.
      s_bMaxExpansionLevelReached = TRUE;
      s_ReachedExpansionLevel = Limit;
      return S_OK;
    }
    if (!bFirstLevel && bOnlyFirstLevel) return S_OK;

    QKT_CHECK_HR_THROW(SetRelationsToDisplay(RelationsToDisplay, &spIRepNodeOnParent), "SetRelationsToDisplay");
    CATListValCATBaseUnknown_var PdmNodes;
    CATListValQKTNodeRelationInfo RelationInfos;
    const HRESULT rcChildren = GetPdmNodesToBeShownAsChildren(spIRepNodeOnParent, RelationsToDisplay, &PdmNodes,
                                                              &RelationInfos);
    // A plain failure (a relation without a direction) leaves as it came.
    if (FAILED(rcChildren) && !CATError::CATGetLastError(rcChildren)) return rcChildren;
    QKT_CHECK_HR_THROW(rcChildren, "GetPdmNodesToBeShownAsChildren");
    const int SizeOfPdmNodes = PdmNodes.Size();
    const int SizeOfRelationInfos = RelationInfos.Size();
    QKT_ASSERT(SizeOfPdmNodes == SizeOfRelationInfos);

    unsigned char bParentIsRelation = FALSE;
    QKT_CHECK_HR_THROW(spIRepNodeOnParent->RepresentsPdmRelNode(&bParentIsRelation, NULL),
                       "spIRepNodeOnParent->RepresentsPdmRelNode");

    // The parent's children by the key of the PDM node each shows, built once per level: a
    // rebuild of k children costs O(k), not a walk of the children per child.
    std::unordered_map<std::string, QKTIRepNode_var> ChildrenByPdmKey;
    if (SizeOfPdmNodes > 0) {
      CATListValCATBaseUnknown_var ExistingChildren;
      QKT_CHECK_HR_THROW(spIRepNodeOnParent->GetDirectChildren(&ExistingChildren),
                         "spIRepNodeOnParent->GetDirectChildren");
      for (int i = 1; i <= ExistingChildren.Size(); ++i) {
        QKTIRepNode_var spIRepNodeOnExisting(ExistingChildren[i]);
        QKT_CHECK_VAR_THROW(spIRepNodeOnExisting);
        QKTIPdmNode_var spIPdmNodeOnExisting;
        // A child whose PDM node left the graph matches no candidate.
        if (FAILED(spIRepNodeOnExisting->GetPdmNode(&spIPdmNodeOnExisting, FALSE, NULL)) || !spIPdmNodeOnExisting)
          continue;
        // If two children show the same PDM node, the later one replaces the earlier in the map
        // and is the one that gets reused.
        ChildrenByPdmKey[spIPdmNodeOnExisting->GetPdmKey().StdString()] = spIRepNodeOnExisting;
      }
    }

    for (int i = 1; i <= SizeOfPdmNodes; ++i) {
      QKTIPdmNode_var spIPdmNodeOnChild(PdmNodes[i]);
      QKT_CHECK_VAR_THROW(spIPdmNodeOnChild);
      const QKTNodeRelationInfo& Info = RelationInfos[i];
      const QKTIPdmRelNode_var spIPdmRelNodeOnChild(spIPdmNodeOnChild);
      // The cycle test runs on relations and looks ahead to their far object. Stopping before the
      // relation rep node is made avoids a relation that would hang in the tree with no object
      // below it.
      if (!!spIPdmRelNodeOnChild) {
        QKTIPdmObjNode_var spIPdmObjNodeOnFar;
        const HRESULT rcFar = Info.GetRelationDirection() == usLEFT_TO_RIGHT
                                  ? spIPdmRelNodeOnChild->GetRightObject(&spIPdmObjNodeOnFar)
                                  : spIPdmRelNodeOnChild->GetLeftObject(&spIPdmObjNodeOnFar);
        QKT_CHECK_HR_TRACE(rcFar, "GetRightObject / GetLeftObject");
        QKTIPdmNode_var spIPdmNodeOnChildObj(spIPdmObjNodeOnFar);
        QKT_CHECK_VAR_THROW(spIPdmNodeOnChildObj);
        QKTHashTableAttribute* pFound = NULL;
        // Not finding the key is the normal case here, so a failed search is turned into a null
        // result instead of an error.
        if (FAILED(QKTHashTableUtil::Find(spIPdmNodeOnChild->GetPdmKey(), &m_PdmNodesInCurrentBranch, &pFound, FALSE)))
          pFound = NULL;
        // The far object is looked up when the relation itself is not on the branch. This catches
        // a way back to an ancestor through a relation that has not been used yet.
        if (!pFound &&
            FAILED(QKTHashTableUtil::Find(spIPdmNodeOnChildObj->GetPdmKey(), &m_PdmNodesInCurrentBranch, &pFound, FALSE)))
          pFound = NULL;
        // At the first level a node repeats only when it lies above the start rep node: a
        // start rep node below a cycle would otherwise grow the tree by one turn per update.
        const bool bRepeats =
            pFound && (!bFirstLevel || m_StartAncestorPdmKeys.count(pFound->GetKey().StdString()) > 0);
        // Example: A holds B and B holds A. Building from A, the branch contains A, the first
        // relation and B. The relation from B back to A is not on it, but its far object A is, so
        // the branch ends with B.
        if (bRepeats) {
          // The cast relies on each entry of this table being of the type that is inserted at the
          // start of this method. An entry of another type must not be put into it.
          const CATUnicodeString usText =
              QKTTraceUtil::GetNodeString(static_cast<QKTHashTableQktNodeAttribute*>(pFound)->GetValue(), FALSE);
          QKT_TRACE("QKTERepNodeContOnRepNodeCont::RecursiveUpdateRepTreeAdd -> The node '" + usText +
                    "' is used recursively below itself. Expand is stopped at this node !");
          // The information list copies the warning's text; the warning is ours to release.
          CATError* pWarning = QKTMessageUtil::CircleInRecursiveExpandWarning(usText);
          const HRESULT hrAdded = QKTGlobVarsUtil::AddMessageToInfoListDialog(pWarning);
          // Released before the result is tested, because the check throws on failure and would
          // skip the release.
          if (pWarning) pWarning->Release();
          QKT_CHECK_HR_THROW(hrAdded, "QKTGlobVarsUtil::AddMessageToInfoListDialog");
          // A cycle is a warning and not a failure: just this candidate is left out, and the loop
          // goes on with the next one.
          continue;
        }
      }
      QKTIRepNode_var spIRepNodeOnChild;
      const std::string ChildKey = spIPdmNodeOnChild->GetPdmKey().StdString();
      const auto itExisting = ChildrenByPdmKey.find(ChildKey);
      if (itExisting != ChildrenByPdmKey.end()) spIRepNodeOnChild = itExisting->second;
      if (!spIRepNodeOnChild) {
        QKT_CHECK_HR_THROW(CreateRepNode(spIRepNodeOnParent, spIPdmNodeOnChild, &spIRepNodeOnChild, Info,
                                         pNewlyCreatedRelRepNodes, pNewlyCreatedObjRepNodes),
                           "CreateRepNode");
        // Entering the new child makes a PDM node that occurs again among the candidates, for
        // instance by a second relation entry, reuse this rep node instead of getting another.
        ChildrenByPdmKey[ChildKey] = spIRepNodeOnChild;
        QKT_CHECK_HR_THROW(WindowNeedsToBeUpdated(spIRepNodeOnParent, spIRepNodeOnChild, Info, pbWindowNeedsUpdate),
                           "WindowNeedsToBeUpdated");
      } else if (bCollectExisting) {
        unsigned char bIsObject = FALSE;
        QKT_CHECK_HR_THROW(spIRepNodeOnChild->RepresentsPdmObjNode(&bIsObject), "spIRepNodeOnChild->RepresentsPdmObjNode");
        CATListValCATBaseUnknown_var* pList = bIsObject ? pNewlyCreatedObjRepNodes : pNewlyCreatedRelRepNodes;
        // Collecting existing nodes makes the list for the child's kind mandatory, whereas for
        // newly created nodes a null list is allowed.
        QKT_ASSERT_THROW(pList != NULL);
        pList->Append(spIRepNodeOnChild);
      }
      // The first level covers two steps of the recursion. From object to relation it stays set,
      // and from relation to far object it ends. With bOnlyFirstLevel the far objects are thus
      // shown but not expanded.
      const unsigned char bChildFirstLevel = (bFirstLevel && !!spIPdmRelNodeOnChild) ? TRUE : FALSE;
      QKT_CHECK_HR_THROW(RecursiveUpdateRepTreeAdd(&spIRepNodeOnChild, RelationsToDisplay, bOnlyFirstLevel,
                                                   bChildFirstLevel, pbWindowNeedsUpdate, pNewlyCreatedRelRepNodes,
                                                   pNewlyCreatedObjRepNodes, bCollectExisting, Depth + 1),
                         "RecursiveUpdateRepTreeAdd");
    }
    // A relation rep node shows exactly the one object its relation leads to now.
    if (bParentIsRelation && SizeOfPdmNodes == 1) {
      QKTIPdmNode_var spIPdmNodeOnFarObject(PdmNodes[1]);
      // Pruning comes after the loop, when the far object is sure to have its rep node among the
      // children. Done earlier, it could keep an outdated child by its action index and leave two
      // children in the end.
      QKT_CHECK_HR_THROW(PruneRelationRepNodeChildren(spIRepNodeOnParent, spIPdmNodeOnFarObject),
                         "PruneRelationRepNodeChildren");
    }
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTERepNodeContOnRepNodeCont::RecursiveUpdateRepTreeAdd -> " + (pError ? pError->GetNLSMessage() : ""));
    // The error object ends here and its message goes to the trace. The caller sees a plain
    // E_FAIL, which the check around the recursive call turns into an exception again, so a
    // failure deep in the tree stops every level above it.
    rc = E_FAIL;
  }
  CATEndTry;
  if (FAILED(rc)) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// Picks one child to keep in a first pass and removes the others in a second. A null far object is
// allowed and leaves the choice to the action indexes alone.
HRESULT QKTERepNodeContOnRepNodeCont::PruneRelationRepNodeChildren(const QKTIRepNode_var& spIRepNodeOnRelation,
                                                                   const QKTIPdmNode_var& spIPdmNodeOnFarObject) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::PruneRelationRepNodeChildren", 0);
  QKT_CHECK_VAR(spIRepNodeOnRelation);
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIRepNodeOnRelation->GetDirectChildren(&Children), "spIRepNodeOnRelation->GetDirectChildren");
  if (Children.Size() <= 1) QKT_RETURN_OK;
  // The child to keep: the one of the far object, else the one with the highest action index
  // (the first of equals).
  int Keep = 0;
  int BestActionIndex = 0;
  for (int i = 1; i <= Children.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnChild(Children[i]);
    QKT_CHECK_VAR(spIRepNodeOnChild);
    QKTIPdmNode_var spIPdmNodeOnChild;
    // A child whose PDM node cannot be had is not a candidate for keeping and is removed if there
    // are other children.
    if (FAILED(spIRepNodeOnChild->GetPdmNode(&spIPdmNodeOnChild, FALSE, NULL)) || !spIPdmNodeOnChild) continue;
    // A match by PDM key ends the search at once and overrides a child chosen earlier for its
    // action index, however high that index was.
    if (!!spIPdmNodeOnFarObject && spIPdmNodeOnChild->GetPdmKey() == spIPdmNodeOnFarObject->GetPdmKey()) {
      Keep = i;
      break;
    }
    int ActionIndex = 0;
    if (FAILED(QKTInfoUtil::GetActionIndex(spIPdmNodeOnChild, &ActionIndex))) continue;
    // The test for 0 lets the first usable child in even when its index is not above the starting
    // value of 0. After that just a strictly higher index wins: with indexes 3, 7 and 7 the second
    // child is kept.
    if (Keep == 0 || ActionIndex > BestActionIndex) {
      Keep = i;
      BestActionIndex = ActionIndex;
    }
  }
  // The loop runs over the list fetched at the start, so removing nodes from the tree does not
  // shift the positions and Keep stays valid. If no child qualified, Keep is still 0 and all of
  // them are removed.
  for (int i = 1; i <= Children.Size(); ++i) {
    if (i == Keep) continue;
    QKTIRepNode_var spIRepNodeOnSurplus(Children[i]);
    QKT_CHECK_HR(RecursiveRemoveRepTree(&spIRepNodeOnSurplus, FALSE), "RecursiveRemoveRepTree");
  }
  QKT_RETURN_OK;
}
