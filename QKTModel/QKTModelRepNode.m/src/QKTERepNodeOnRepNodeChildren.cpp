// A rep node's children (direct, split into relation and object rep nodes, filtered by class or
// attribute value, all descendants), the pruning of surplus children of a relation rep node that
// the tree update drivers call, the test of a relation to display, and the tree text.
//
// Listing children never changes the tree: a relation rep node that has come to hold more than
// one child answers what it holds until an update driver prunes it (RemoveSurplusChildren).
#include <unordered_set>

#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTERepNodeOnRepNode.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodesToRetrieve.h"
#include "QKTRepNodeRelationNames.h"


// Answers what hangs below a rep node by following one node relation, kRepNodeRepToRep, and builds
// the text shown for the node. The single-list GetDirectChildren is the base: the split, both
// filters, the pruning and the walk over descendants start from its list. The split expects levels
// to alternate, an object rep node over relation rep nodes that hold exactly one child.
// RemoveSurplusChildren brings a relation rep node back to that count, so it has to run before the
// split once such a node may have gained children. CheckPdmRelationToBeDisplayed looks at the PDM
// node's own relations instead, and at m_PdmRelationsToBeDisplayed, without changing either.
HRESULT QKTERepNodeOnRepNode::GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetDirectChildren", 0);
  QKT_ASSERT(pListOfRepNodes != NULL);
  pListOfRepNodes->RemoveAll();
  QKTINodeRelations_var spINodeRelationsOnThis(Component());
  QKT_CHECK_VAR(spINodeRelationsOnThis);
  // The parent is the left end of the relation and its children are the right end, so asking for
  // left nodes here would lead up the tree instead of down.
  QKT_CHECK_HR(spINodeRelationsOnThis->GetRightNodeList(kRepNodeRepToRep, pListOfRepNodes, MOST_RECENTLY_UPDATED_NODES),
               "spINodeRelationsOnThis->GetRightNodeList");
  QKT_RETURN_OK;
}

// Removes something only from a relation rep node with two or more children. An object rep node
// may hold many children, and they stay untouched. The kept list is optional and is filled in
// every successful case, so a driver can go on with it instead of reading the children again.
HRESULT QKTERepNodeOnRepNode::RemoveSurplusChildren(CATListValCATBaseUnknown_var* pListOfKeptChildren) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::RemoveSurplusChildren", 0);
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(GetDirectChildren(&Children), "GetDirectChildren");
  if (Children.Size() >= 2) {
    unsigned char bRepresentsPdmRelNode = FALSE;
    QKT_CHECK_HR(RepresentsPdmRelNode(&bRepresentsPdmRelNode, NULL), "RepresentsPdmRelNode");
    if (bRepresentsPdmRelNode) {
      // The first child with the highest action index above 0 stays; none above 0: the first.
      int BestIndex = 0;
      int KeptPosition = 1;
      for (int i = 1; i <= Children.Size(); ++i) {
        QKTIRepNode_var spIRepNodeOnCurrentChild(Children[i]);
        QKT_CHECK_VAR(spIRepNodeOnCurrentChild);
        int ActionIndex = 0;
        QKT_CHECK_HR(spIRepNodeOnCurrentChild->GetPdmNodeActionIndex(&ActionIndex),
                     "spIRepNodeOnCurrentChild->GetPdmNodeActionIndex");
        // The strict comparison lets the earlier child win a tie. With action indices 0, 2, 3, 3
        // the best index becomes 2 at position 2 and 3 at position 3, and position 4 does not
        // replace it, so KeptPosition is 3. With 0, 0 nothing exceeds the start value and
        // KeptPosition stays 1.
        if (ActionIndex > BestIndex) {
          BestIndex = ActionIndex;
          KeptPosition = i;
        }
      }
      QKTIRepNodeCont_var spIRepNodeCont;
      QKT_CHECK_HR(GetRepNodeContainer(&spIRepNodeCont), "GetRepNodeContainer");
      // Runs from the end because RemovePosition moves later entries down. With four children and
      // KeptPosition 3 it removes 4, 2 and 1, and position 3 still names the chosen child when it
      // is compared. Counting upwards would shift that child away from KeptPosition and skip
      // entries.
      for (int i = Children.Size(); i >= 1; --i) {
        if (i == KeptPosition) continue;
        // The handler has to be taken before RemovePosition: afterwards Children[i] names another
        // child or lies past the end, and the container still needs this one for the removal.
        QKTIRepNode_var spIRepNodeOnCurrentChild(Children[i]);
        QKT_CHECK_VAR(spIRepNodeOnCurrentChild);
        Children.RemovePosition(i);
        QKT_CHECK_HR(spIRepNodeCont->RecursiveRemoveRepTree(&spIRepNodeOnCurrentChild, FALSE),
                     "spIRepNodeCont->RecursiveRemoveRepTree");
      }
    }
  }
  if (pListOfKeptChildren) *pListOfKeptChildren = Children;
  QKT_RETURN_OK;
}

// Gives two parallel lists: entry n of the object list is the child found below entry n of the
// relation list. Callers may pair them by position, so neither list may be sorted or thinned out
// here alone.
HRESULT QKTERepNodeOnRepNode::GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRelRepNodes,
                                                CATListValCATBaseUnknown_var* pListOfObjRepNodes) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetDirectChildren", 0);
  QKT_ASSERT(pListOfRelRepNodes != NULL);
  QKT_ASSERT(pListOfObjRepNodes != NULL);
  pListOfRelRepNodes->RemoveAll();
  pListOfObjRepNodes->RemoveAll();
  unsigned char bRepresentsPdmObjNode = FALSE;
  QKT_CHECK_HR(RepresentsPdmObjNode(&bRepresentsPdmObjNode), "RepresentsPdmObjNode");
  // Only an object rep node has relation rep nodes as its direct children. Called on a relation
  // rep node, the first list would receive object rep nodes.
  QKT_ASSERT(bRepresentsPdmObjNode);
  QKT_CHECK_HR(GetDirectChildren(pListOfRelRepNodes), "GetDirectChildren");
  const int RelNodeSize = pListOfRelRepNodes->Size();
  for (int i = 1; i <= RelNodeSize; ++i) {
    QKTIRepNode_var spIRepNodeOnChildRelNode((*pListOfRelRepNodes)[i]);
    QKT_CHECK_VAR(spIRepNodeOnChildRelNode);
    CATListValCATBaseUnknown_var ChildNodes;
    QKT_CHECK_HR(spIRepNodeOnChildRelNode->GetDirectChildren(&ChildNodes),
                 "spIRepNodeOnChildRelNode->GetDirectChildren");
    // The pairing by position depends on exactly one child here. None would leave a gap and two
    // would shift the entries that follow. A relation rep node that still waits for
    // RemoveSurplusChildren does not meet this condition.
    QKT_ASSERT(ChildNodes.Size() == 1);
    QKTIRepNode_var spIRepNodeOnChildObjNode(ChildNodes[1]);
    QKT_CHECK_VAR(spIRepNodeOnChildObjNode);
    pListOfObjRepNodes->Append(spIRepNodeOnChildObjNode);
  }
  QKT_ASSERT(pListOfObjRepNodes->Size() == RelNodeSize);
  QKT_RETURN_OK;
}

// Works below both kinds of rep node. An object child is taken when its class attribute equals the
// given name exactly, while a relation child is asked through IsA. The order of the direct
// children is kept, and no match gives an empty list with success.
HRESULT QKTERepNodeOnRepNode::GetFilteredDirectChildren(const CATUnicodeString& iusRelationClass,
                                                        CATListValCATBaseUnknown_var* pListOfRepNodes) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetFilteredDirectChildren", 0);
  QKT_ASSERT(pListOfRepNodes != NULL);
  pListOfRepNodes->RemoveAll();
  CATListValCATBaseUnknown_var DirectChildren;
  QKT_CHECK_HR(GetDirectChildren(&DirectChildren), "GetDirectChildren");
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnDirectChild(DirectChildren[i]);
    QKT_CHECK_VAR(spIRepNodeOnDirectChild);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNodeOnDirectChild->GetPdmNode(&spIPdmNode, TRUE, NULL), "spIRepNodeOnDirectChild->GetPdmNode");
    QKTIPdmObjNode_var spIPdmObjNodeOnDirectChild(spIPdmNode);
    unsigned char bTake = FALSE;
    // The PDM node's kind is found by asking for the object interface. A null handler means it is
    // not an object, and then it must answer as a relation, which the check in the other branch
    // enforces.
    if (!!spIPdmObjNodeOnDirectChild) {
      CATUnicodeString usClass;
      QKT_CHECK_HR(spIPdmObjNodeOnDirectChild->GetClassAttr(&usClass, NULL),
                   "spIPdmObjNodeOnDirectChild->GetClassAttr");
      bTake = (usClass == iusRelationClass) ? TRUE : FALSE;
    } else {
      QKTIPdmRelNode_var spIPdmRelNodeOnDirectChild(spIPdmNode);
      QKT_CHECK_VAR(spIPdmRelNodeOnDirectChild);
      QKT_CHECK_HR(spIPdmRelNodeOnDirectChild->IsA(iusRelationClass, &bTake), "spIPdmRelNodeOnDirectChild->IsA");
    }
    if (bTake) pListOfRepNodes->Append(DirectChildren[i]);
  }
  QKT_RETURN_OK;
}

// Compares the attribute value as a whole string. An empty result can mean that no child matched
// or that no child's value could be read, since both end in success.
HRESULT QKTERepNodeOnRepNode::GetFilteredDirectChildren(const CATUnicodeString& iusAttrName,
                                                        const CATUnicodeString& iusAttrValue,
                                                        CATListValCATBaseUnknown_var* pListOfRepNodes) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetFilteredDirectChildren", 0);
  QKT_ASSERT(pListOfRepNodes);
  pListOfRepNodes->RemoveAll();
  CATListValCATBaseUnknown_var DirectChildren;
  QKT_CHECK_HR(GetDirectChildren(&DirectChildren), "GetDirectChildren");
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    QKTIRepNode_var spIRepNode(DirectChildren[i]);
    QKT_CHECK_VAR(spIRepNode);
    CATUnicodeString usValue;
    // A child whose value cannot be read (no PDM node, no such attribute) is only passed over.
    if (SUCCEEDED(spIRepNode->GetPdmNodeAttributeValue(iusAttrName, &usValue)) && usValue == iusAttrValue)
      pListOfRepNodes->Append(DirectChildren[i]);
  }
  QKT_RETURN_OK;
}

namespace {
// Appends the descendants of one rep node: its direct children as one block, then child by child
// the descendants of each. A rep tree is a tree, but its links are plain node relations; a rep
// node met a second time (a link back up the tree) is listed again but not walked again, so a
// broken tree never makes the walk endless.
HRESULT AppendDescendants(const QKTIRepNode_var& ispIRepNode, CATListValCATBaseUnknown_var* pListOfRepNodes,
                          std::unordered_set<const CATBaseUnknown*>* pWalked) {
  QKTIRepNode_var spIRepNode(ispIRepNode);
  CATListValCATBaseUnknown_var DirectChildren;
  QKT_CHECK_HR(spIRepNode->GetDirectChildren(&DirectChildren), "GetDirectChildren");
  // The block goes in before any descent, which sets the order of the result. For A over B and C,
  // with D below B, F below D and E below C, the list becomes B, C, D, F, E.
  pListOfRepNodes->Append(DirectChildren);
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnDirectChild(DirectChildren[i]);
    QKT_CHECK_VAR(spIRepNodeOnDirectChild);
    // The insert yields false in second when this node was walked before. Identity is the
    // implementation pointer, so two interface handlers on the same rep node count as one.
    if (!pWalked->insert(spIRepNodeOnDirectChild.Impl()).second) continue;
    QKT_CHECK_HR(AppendDescendants(spIRepNodeOnDirectChild, pListOfRepNodes, pWalked),
                 "spIRepNodeOnDirectChild->GetAllChildren");
  }
  QKT_RETURN_OK;
}
}  // namespace

// Appends to the caller's list without emptying it, unlike the direct-children methods, so a
// caller that wants only the descendants must pass an empty list.
HRESULT QKTERepNodeOnRepNode::GetAllChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetAllChildren", 0);
  QKT_ASSERT(pListOfRepNodes);
  QKTIRepNode_var spIRepNodeOnThis(Component());
  QKT_CHECK_VAR(spIRepNodeOnThis);
  std::unordered_set<const CATBaseUnknown*> Walked;
  // The starting rep node counts as walked from the outset, so a link back to it is listed once
  // where it is met but does not start the walk again.
  Walked.insert(Component());
  QKT_CHECK_HR(AppendDescendants(spIRepNodeOnThis, pListOfRepNodes, &Walked), "GetDirectChildren");
  QKT_RETURN_OK;
}

// Tells whether a relation can still be added to the display list, so a relation already on it
// answers FALSE. The answer is set to FALSE first and turns TRUE only when the PDM node really has
// a matching relation on the side asked for.
HRESULT QKTERepNodeOnRepNode::CheckPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo,
                                                            unsigned char* pbIsDisplayed) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::CheckPdmRelationToBeDisplayed", 0);
  QKT_ASSERT(pbIsDisplayed != NULL);
  *pbIsDisplayed = FALSE;
  // Locate gives a position counted from 1, and 0 when the entry is absent.
  if (m_PdmRelationsToBeDisplayed.Locate(iNodeRelationInfo) != 0) QKT_RETURN_OK;
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(GetPdmNode(&spIPdmNode, TRUE, NULL), "GetPdmNode");
  // A relation rep node never shows more than the one relation it stands for.
  QKTIPdmRelNode_var spIPdmRelNodeShown(spIPdmNode);
  if (!!spIPdmRelNodeShown && m_PdmRelationsToBeDisplayed.Size() > 0) QKT_RETURN_OK;
  QKTINodeRelations_var spINodeRelationsOnPdmNode(spIPdmNode);
  QKT_CHECK_VAR(spINodeRelationsOnPdmNode);
  CATListValCATBaseUnknown_var RelationNodes;
  const CATUnicodeString usDirection = iNodeRelationInfo.GetRelationDirection();
  if (usDirection == kRepNodeLeftToRight) {
    // One node for each relation is enough, because the loop below only tests the relation's class
    // and not the nodes behind it.
    QKT_CHECK_HR(spINodeRelationsOnPdmNode->GetFirstNodeOfEachRightPdmRelation(&RelationNodes),
                 "spINodeRelationsOnPdmNode->GetFirstNodeOfEachRightPdmRelation");
  } else if (usDirection == kRepNodeRightToLeft) {
    QKT_CHECK_HR(spINodeRelationsOnPdmNode->GetFirstNodeOfEachLeftPdmRelation(&RelationNodes),
                 "spINodeRelationsOnPdmNode->GetFirstNodeOfEachLeftPdmRelation");
  } else {
    // No side to look at: a plain answer.
    QKT_RETURN_FAIL;
  }
  const CATUnicodeString usRelationName = iNodeRelationInfo.GetRelationName();
  for (int i = 1; i <= RelationNodes.Size(); ++i) {
    QKTIPdmRelNode_var spIPdmRelNode(RelationNodes[i]);
    QKT_CHECK_VAR(spIPdmRelNode);
    unsigned char bIsA = FALSE;
    QKT_CHECK_HR(spIPdmRelNode->IsA(usRelationName, &bIsA), "spIPdmRelNode->IsA");
    if (bIsA) {
      *pbIsDisplayed = TRUE;
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_OK;
}

// Tests the default rep node first, because that case is answered without a PDM node. A PDM node
// that cannot be fetched is turned into a text with the rep node's key, so the tree can still show
// the entry and the call succeeds.
HRESULT QKTERepNodeOnRepNode::GetDisplayString(CATUnicodeString* pusDisplayString) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetDisplayString", 0);
  QKT_ASSERT(pusDisplayString != NULL);
  *pusDisplayString = "";
  unsigned char bIsRepDefaultNode = FALSE;
  QKT_CHECK_HR(IsRepDefaultNode(&bIsRepDefaultNode), "IsRepDefaultNode");
  if (bIsRepDefaultNode) {
    *pusDisplayString = "Default Rep Node";
    QKT_RETURN_OK;
  }
  QKTIPdmNode_var spIPdmNode;
  if (FAILED(GetPdmNode(&spIPdmNode, TRUE, NULL))) {
    QKTINodeAttributes_var spINodeAttributesOnThis(Component());
    QKT_CHECK_VAR(spINodeAttributesOnThis);
    CATUnicodeString usKey;
    QKT_CHECK_HR(spINodeAttributesOnThis->GetKey(&usKey), "spINodeAttributesOnThis->GetKey");
    *pusDisplayString = usKey + ": PDM node not found!";
    QKT_RETURN_OK;
  }
  unsigned char bRepresentsPdmRelNode = FALSE;
  QKT_CHECK_HR(RepresentsPdmRelNode(&bRepresentsPdmRelNode, NULL), "RepresentsPdmRelNode");
  CATUnicodeString usDescription;
  QKT_CHECK_HR(spIPdmNode->GetDescriptionString(&usDescription), "spIPdmNode->GetDescriptionString");
  if (!bRepresentsPdmRelNode) {
    *pusDisplayString = usDescription;
    QKT_RETURN_OK;
  }
  QKTIRepNode_var spIRepNodeOnThis(Component());
  QKT_CHECK_VAR(spIRepNodeOnThis);
  CATUnicodeString usRelationshipName;
  QKT_CHECK_HR(GetRelationshipName(spIRepNodeOnThis, &usRelationshipName), "GetRelationshipName");
  // A relation named "Uses" with the description "qty 2" is shown as "Uses (qty 2)", and with a
  // null description as "Uses" without empty brackets.
  if (!usDescription.IsNull()) usRelationshipName += CATUnicodeString(" (") + usDescription + ")";
  *pusDisplayString = usRelationshipName;
  QKT_RETURN_OK;
}
