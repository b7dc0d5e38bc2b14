// Redraw and highlight of a rep node in its PDM window, the relations an object rep node shows
// children for, and the marking and clean-up of children around an update of the PDM graph.
#include "CATIRedrawEvent.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTChildRepNodeInfo.h"
#include "QKTDebugUtil.h"
#include "QKTERepNodeOnRepNode.h"
#include "QKTFailureChecks.h"
#include "QKTIRepNodeCont.h"

// Passes redraw and highlight requests on to the rep nodes concerned, keeps the list of relations
// to display, and drops outdated children in two passes. MarkChildrenForRemoval sets a mark on the
// children of the given relations. CleanUpChildren later clears it on children that are still
// current and removes older ones that still carry it, so marking has to come first and the update
// in between. Both passes go down from an object rep node through a relation rep node to its
// single object child. The clean-up groups children by m_PdmRelationsToBeDisplayed, which
// AddPdmRelationToBeDisplayed fills.
HRESULT QKTERepNodeOnRepNode::Redraw(const unsigned char& ibRedrawAllChildren) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::Redraw", 0);
  CATIRedrawEvent_var spIRedrawEventOnThis(Component());
  QKT_CHECK_VAR(spIRedrawEventOnThis);
  QKT_CHECK_HR(spIRedrawEventOnThis->Redraw(), "spIRedrawEventOnThis->Redraw");
  if (!ibRedrawAllChildren) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var AllChildren;
  QKT_CHECK_HR(GetAllChildren(&AllChildren), "GetAllChildren");
  for (int i = 1; i <= AllChildren.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnChild(AllChildren[i]);
    QKT_CHECK_VAR(spIRepNodeOnChild);
    // FALSE matters because the list already holds the deeper descendants. In a chain A, B, C,
    // passing TRUE from A would redraw C once through B and once more for its own entry.
    QKT_CHECK_HR(spIRepNodeOnChild->Redraw(FALSE), "spIRepNodeOnChild->Redraw");
  }
  QKT_RETURN_OK;
}

// On a relation rep node ibHighlightRelationChildren moves the highlight to its single child; an
// object rep node is highlighted itself whatever that flag says. Failures while finding the target
// are still reported, and only the highlighting itself is let off.
HRESULT QKTERepNodeOnRepNode::Highlight(const unsigned char& ibHighlightFlag,
                                        const unsigned char& ibHighlightRelationChildren) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::Highlight", 0);
  // Runs before the target is known and for both values of ibHighlightFlag, so it also takes place
  // when a highlight is switched off.
  QKT_CHECK_HR(EmptyPSO(), "EmptyPSO");
  QKTIRepNode_var spIRepNodeToBeHighlighted(Component());
  QKT_CHECK_VAR(spIRepNodeToBeHighlighted);
  if (ibHighlightRelationChildren) {
    unsigned char bRepresentsPdmRelNode = FALSE;
    QKT_CHECK_HR(RepresentsPdmRelNode(&bRepresentsPdmRelNode, NULL), "RepresentsPdmRelNode");
    if (bRepresentsPdmRelNode) {
      CATListValCATBaseUnknown_var DirectChildren;
      QKT_CHECK_HR(GetDirectChildren(&DirectChildren), "GetDirectChildren");
      QKT_ASSERT(DirectChildren.Size() == 1);
      spIRepNodeToBeHighlighted = DirectChildren[1];
      QKT_CHECK_VAR(spIRepNodeToBeHighlighted);
    }
  }
  // Highlighting is a courtesy to the user: a failure to show it does not fail the caller.
  QKT_CHECK_HR_TRACE(Highlight(&spIRepNodeToBeHighlighted, ibHighlightFlag), "Highlight");
  QKT_RETURN_OK;
}

// The check refuses a relation already listed and a second one on a relation rep node, so
// additions made here keep the list free of duplicates. A refusal is only traced and still returns
// success, so a caller cannot tell it from an addition by the result. A direction that is neither
// left-to-right nor right-to-left makes the check itself fail.
HRESULT QKTERepNodeOnRepNode::AddPdmRelationToBeDisplayed(const QKTNodeRelationInfo& iNodeRelationInfo) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::AddPdmRelationToBeDisplayed", 0);
  unsigned char bIsToBeDisplayed = FALSE;
  QKT_CHECK_HR(CheckPdmRelationToBeDisplayed(iNodeRelationInfo, &bIsToBeDisplayed), "CheckPdmRelationToBeDisplayed");
  if (bIsToBeDisplayed) {
    m_PdmRelationsToBeDisplayed.Append(iNodeRelationInfo);
  } else {
    QKT_TRACE("QKTERepNodeOnRepNode::AddPdmRelationToBeDisplayed -> node relation info can not be added");
  }
  QKT_RETURN_OK;
}

namespace {
// The single child of a relation rep node: the object rep node below it.
HRESULT GetObjectChildOfRelationChild(const QKTIRepNode_var& ispIRepNodeOnChild,
                                      QKTIRepNode_var* pspIRepNodeOnGrandChild) {
  QKTIRepNode_var spIRepNodeOnChild(ispIRepNodeOnChild);
  unsigned char bRepresentsPdmRelNode = FALSE;
  QKT_CHECK_HR(spIRepNodeOnChild->RepresentsPdmRelNode(&bRepresentsPdmRelNode, NULL),
               "spIRepNodeOnChild->RepresentsPdmRelNode");
  QKT_ASSERT(bRepresentsPdmRelNode);
  CATListValCATBaseUnknown_var DirectChildNodes2;
  QKT_CHECK_HR(spIRepNodeOnChild->GetDirectChildren(&DirectChildNodes2), "spIRepNodeOnChild->GetDirectChildren");
  QKT_ASSERT(DirectChildNodes2.Size() == 1);
  *pspIRepNodeOnGrandChild = DirectChildNodes2[1];
  // The assignment above asks the child for the rep node interface and may leave a null handler,
  // so the result is checked before a caller uses it.
  QKTIRepNode_var spIRepNodeOnGrandChild(*pspIRepNodeOnGrandChild);
  QKT_CHECK_VAR(spIRepNodeOnGrandChild);
  QKT_RETURN_OK;
}

// The direct children of an object rep node grouped by the relations given; only object rep
// nodes hold relation children to group.
HRESULT GroupedChildrenOfObject(QKTERepNodeOnRepNode* pRepNode, const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                                CATListValQKTChildRepNodeInfo* pChildRepNodeInfos) {
  unsigned char bRepresentsPdmObjNode = FALSE;
  QKT_CHECK_HR(pRepNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "RepresentsPdmObjNode");
  QKT_ASSERT(bRepresentsPdmObjNode);
  CATListValCATBaseUnknown_var DirectChildren;
  // The children are read anew on each call, so a clean-up after an update also sees rep nodes
  // that were added since the marking.
  QKT_CHECK_HR(pRepNode->GetDirectChildren(&DirectChildren), "GetDirectChildren");
  QKT_CHECK_HR(pRepNode->GetChildRepNodeInfo(DirectChildren, iNodeRelationInfos, pChildRepNodeInfos),
               "GetChildRepNodeInfo");
  QKT_RETURN_OK;
}
}  // namespace

// Marks the relation rep nodes directly below and removes nothing. With ibRecursive the same
// relations are used at every level down; without it the marking stops after the direct children.
HRESULT QKTERepNodeOnRepNode::MarkChildrenForRemoval(const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                                                     const unsigned char& ibRecursive) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::MarkChildrenForRemoval", 0);
  CATListValQKTChildRepNodeInfo ChildRepNodeInfos;
  QKT_CHECK_HR(GroupedChildrenOfObject(this, iNodeRelationInfos, &ChildRepNodeInfos), "GroupedChildrenOfObject");
  for (int g = 1; g <= ChildRepNodeInfos.Size(); ++g) {
    CATListValCATBaseUnknown_var ChildNodes;
    QKT_CHECK_HR(ChildRepNodeInfos[g].GetChildRepNodes(&ChildNodes), "ChildRepNodeInfo.GetChildRepNodes");
    for (int i = 1; i <= ChildNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNodeOnChild(ChildNodes[i]);
      QKT_CHECK_VAR(spIRepNodeOnChild);
      QKT_CHECK_HR(spIRepNodeOnChild->SetMarkForRemoval(TRUE), "spIRepNodeOnChild->SetMarkForRemoval");
      if (!ibRecursive) continue;
      QKTIRepNode_var spIRepNodeOnGrandChild;
      // The mark sits on the relation rep node, but the next children to mark hang below its
      // object child, so the walk has to step over one level.
      QKT_CHECK_HR(GetObjectChildOfRelationChild(spIRepNodeOnChild, &spIRepNodeOnGrandChild),
                   "GetObjectChildOfRelationChild");
      // A rep tree never shows a node below itself; a link back to this rep node is not walked.
      if (spIRepNodeOnGrandChild.Impl() == Component()) continue;
      QKT_CHECK_HR(spIRepNodeOnGrandChild->MarkChildrenForRemoval(iNodeRelationInfos, TRUE),
                   "spIRepNodeOnGrandChild->MarkChildrenForRemoval");
    }
  }
  QKT_RETURN_OK;
}

// Wraps the single relation in a list of one entry, so both forms share the same marking and the
// same guard against a link back.
HRESULT QKTERepNodeOnRepNode::MarkChildrenForRemoval(const QKTNodeRelationInfo& iNodeRelationInfo,
                                                     const unsigned char& ibRecursive) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::MarkChildrenForRemoval", 0);
  CATListValQKTNodeRelationInfo NodeRelationInfos;
  NodeRelationInfos.Append(iNodeRelationInfo);
  QKT_CHECK_HR(MarkChildrenForRemoval(NodeRelationInfos, ibRecursive), "MarkChildrenForRemoval");
  QKT_RETURN_OK;
}

// Suppose r1 and r2 were marked and an update leaves r1 current and r2 older. r1 loses its mark
// and stays, and r2 is removed. An older child that was not marked also stays, so being older is
// not enough for removal.
HRESULT QKTERepNodeOnRepNode::CleanUpChildren(const unsigned char& ibRecursive) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::CleanUpChildren", 0);
  CATListValQKTChildRepNodeInfo ChildRepNodeInfos;
  // Each level groups by its own display list, since the recursive call passes no relations on.
  // This differs from the marking, which carries the caller's list down.
  QKT_CHECK_HR(GroupedChildrenOfObject(this, m_PdmRelationsToBeDisplayed, &ChildRepNodeInfos),
               "GroupedChildrenOfObject");
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(GetRepNodeContainer(&spIRepNodeCont), "GetRepNodeContainer");
  for (int g = 1; g <= ChildRepNodeInfos.Size(); ++g) {
    CATListValCATBaseUnknown_var CurrentChildNodes;
    CATListValCATBaseUnknown_var OlderChildNodes;
    QKT_CHECK_HR(ChildRepNodeInfos[g].GetChildRepNodes(&CurrentChildNodes, &OlderChildNodes),
                 "ChildRepNodeInfo.GetChildRepNodes");
    for (int i = 1; i <= CurrentChildNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNodeOnCurrentChildNode(CurrentChildNodes[i]);
      QKT_CHECK_VAR(spIRepNodeOnCurrentChildNode);
      // Clearing the mark keeps it from outliving this update. Otherwise a child that becomes
      // older later would be removed by a clean-up without having been marked for it.
      QKT_CHECK_HR(spIRepNodeOnCurrentChildNode->SetMarkForRemoval(FALSE),
                   "spIRepNodeOnCurrentChildNode->SetMarkForRemoval");
      if (!ibRecursive) continue;
      QKTIRepNode_var spIRepNodeOnGrandChild;
      QKT_CHECK_HR(GetObjectChildOfRelationChild(spIRepNodeOnCurrentChildNode, &spIRepNodeOnGrandChild),
                   "GetObjectChildOfRelationChild");
      if (spIRepNodeOnGrandChild.Impl() == Component()) continue;
      QKT_CHECK_HR(spIRepNodeOnGrandChild->CleanUpChildren(TRUE), "spIRepNodeOnGrandChild->CleanUpChildren");
    }
    for (int i = 1; i <= OlderChildNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNodeOnOlderChildNode(OlderChildNodes[i]);
      QKT_CHECK_VAR(spIRepNodeOnOlderChildNode);
      unsigned char bMarkForRemoval = FALSE;
      QKT_CHECK_HR(spIRepNodeOnOlderChildNode->GetMarkForRemoval(&bMarkForRemoval),
                   "spIRepNodeOnOlderChildNode->GetMarkForRemoval");
      if (!bMarkForRemoval) continue;
      // OlderChildNodes is a separate list, so removing a rep tree here does not shift the
      // positions this loop counts through.
      QKT_CHECK_HR(spIRepNodeCont->RecursiveRemoveRepTree(&spIRepNodeOnOlderChildNode, FALSE),
                   "spIRepNodeCont->RecursiveRemoveRepTree");
    }
  }
  QKT_RETURN_OK;
}
