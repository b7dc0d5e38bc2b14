// Copying the expansion of one rep tree into another: what is copied, node by node, is the list
// of relations to be displayed; the target container rebuilds the children itself, steered to
// the PDM nodes the source tree shows (they carry the newest action index), and target children
// without a counterpart in the source tree are collapsed.
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTRepTreeUtil.h"

// Works one level per call: stamp the source, hand its relation list to the target, update the
// target by one level, then pair the children by PDM key and recurse into the pairs. The order is
// fixed, because the update reads the list stored just before it and the children can only be
// paired once the update has built them. The recursion ends where the target node has no children
// after its update.
HRESULT QKTRepTreeUtil::CopyRepTreeInformation(const QKTIRepNode_var& spIRepNodeOnSourceNode,
                                               QKTIRepNode_var* pspIRepNodeOnTargetNode,
                                               const CATListValQKTNodeRelationInfo& RelationsToDisplay,
                                               unsigned char bUpdateWindow) {
  QKTDebugUtil debug("QKTRepTreeUtil::CopyRepTreeInformation", 0);
  QKT_CHECK_VAR(spIRepNodeOnSourceNode);
  QKT_ASSERT(pspIRepNodeOnTargetNode != NULL);
  // Work goes on through a local handle; the caller's handle is read but not assigned, so it still
  // refers to the same rep node afterwards.
  QKTIRepNode_var spIRepNodeOnTargetNode = *pspIRepNodeOnTargetNode;
  QKT_CHECK_VAR(spIRepNodeOnTargetNode);

  // The source subtree carries the newest action index, so that the target's update prefers
  // exactly its PDM nodes. Every level stamps again: each update moves the index on.
  QKTIRepNode_var spIRepNodeOnSource = spIRepNodeOnSourceNode;
  QKT_CHECK_HR(SetCurrentActionIndexToPdmNode(&spIRepNodeOnSource, ALL_REP_CHILDREN), "SetCurrentActionIndexToPdmNode");

  CATUnicodeString usSourceNodePdmKey, usTargetNodePdmKey;
  QKT_CHECK_HR(spIRepNodeOnSourceNode->GetPdmNodeKey(&usSourceNodePdmKey), "GetPdmNodeKey");
  QKT_CHECK_HR(spIRepNodeOnTargetNode->GetPdmNodeKey(&usTargetNodePdmKey), "GetPdmNodeKey");
  // Precondition for direct callers: both rep nodes must show the same PDM node. For the recursion
  // it holds already, since children are paired by this same key.
  QKT_ASSERT(usSourceNodePdmKey == usTargetNodePdmKey);

  CATListValQKTNodeRelationInfo SourceRelations;
  QKT_CHECK_HR(spIRepNodeOnSourceNode->GetPdmRelationsToBeDisplayed(&SourceRelations), "GetPdmRelationsToBeDisplayed");
  // Must come before UpdateRepTree. If the source shows relations A and B, the target now stores A
  // and B, and an update without given relations builds its children from exactly these two.
  QKT_CHECK_HR(spIRepNodeOnTargetNode->SetPdmRelationsToBeDisplayed(SourceRelations), "SetPdmRelationsToBeDisplayed");
  QKT_CHECK_HR(CopyReadByExpand(spIRepNodeOnSourceNode, spIRepNodeOnTargetNode), "CopyReadByExpand");

  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(spIRepNodeOnTargetNode->GetRepNodeContainer(&spIRepNodeCont), "GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  // Setting a filter of a live container does not fail; its result carries nothing to act on.
  (void)spIRepNodeCont->SetPdmNodesToConsider(MOST_RECENTLY_UPDATED_NODES);

  // An empty list means "show what the source shows". A filled list goes to UpdateRepTree as it
  // is, and the container's relation mode is left alone. The flag is kept so that the mode is
  // reset below only if it was changed here.
  const unsigned char bNoRelationsGiven = RelationsToDisplay.Size() == 0 ? 1 : 0;
  if (bNoRelationsGiven) {
    // The update then follows the relations copied into the target above.
    (void)spIRepNodeCont->SetRepChildRelationsToUpdate(ALL_RELATIONS_STORED_IN_REP_NODE);
  }
  // One level is enough, because the recursion builds the next one. A deeper update here would run
  // before the lower target nodes had received the relation lists of their source nodes.
  const unsigned char bOnlyFirstLevel = 1, bUpdateChildren = 1, bCollectExisting = 0;
  QKT_CHECK_HR(spIRepNodeCont->UpdateRepTree(spIRepNodeOnTargetNode, RelationsToDisplay, bOnlyFirstLevel, NULL, NULL,
                                             bUpdateChildren, bUpdateWindow, bCollectExisting),
               "UpdateRepTree");
  // Both settings belong to the container and not to this call, so they are put back before the
  // recursion, where each nested call sets them again for its own update. They end at these fixed
  // values, whatever was set before the call.
  if (bNoRelationsGiven) (void)spIRepNodeCont->SetRepChildRelationsToUpdate(ONLY_NEW_RELATIONS);
  (void)spIRepNodeCont->SetPdmNodesToConsider(ONLY_CURRENT_NODES);

  // Read only after the update, so that the target list holds the children just built.
  CATListValCATBaseUnknown_var SourceChildren, TargetChildren;
  QKT_CHECK_HR(spIRepNodeOnSourceNode->GetDirectChildren(&SourceChildren), "GetDirectChildren");
  QKT_CHECK_HR(spIRepNodeOnTargetNode->GetDirectChildren(&TargetChildren), "GetDirectChildren");

  // Runs parallel to SourceChildren: key i belongs to child i. A null child is an error and is not
  // skipped, as a gap would shift every later position.
  CATListValCATUnicodeString SourceChildKeys;
  for (int i = 1; i <= SourceChildren.Size(); i++) {
    QKTIRepNode_var spIRepNodeOnSourceChild = SourceChildren[i];
    QKT_CHECK_VAR(spIRepNodeOnSourceChild);
    CATUnicodeString usKey;
    QKT_CHECK_HR(spIRepNodeOnSourceChild->GetPdmNodeKey(&usKey), "GetPdmNodeKey");
    SourceChildKeys.Append(usKey);
  }

  for (int i = 1; i <= TargetChildren.Size(); i++) {
    QKTIRepNode_var spIRepNodeOnTargetChild = TargetChildren[i];
    QKT_CHECK_VAR(spIRepNodeOnTargetChild);
    CATUnicodeString usTargetChildKey;
    QKT_CHECK_HR(spIRepNodeOnTargetChild->GetPdmNodeKey(&usTargetChildKey), "GetPdmNodeKey");
    // Locate gives a position counted from 1, or 0 if the key is absent. With source keys A, B and
    // target children B, C, child B yields 2 and is paired with SourceChildren[2], while C yields
    // 0 and is collapsed. Source child A, which the target lacks, is simply passed over.
    const int counterpart = SourceChildKeys.Locate(usTargetChildKey);
    if (counterpart > 0) {
      QKTIRepNode_var spIRepNodeOnSourceChild = SourceChildren[counterpart];
      // Nested calls pass 0 for the window update, so only the outermost call passes on the
      // caller's wish. The relations go down unchanged, which keeps all levels in the same mode.
      QKT_CHECK_HR(CopyRepTreeInformation(spIRepNodeOnSourceChild, &spIRepNodeOnTargetChild, RelationsToDisplay, 0),
                   "CopyRepTreeInformation");
    } else {
      QKT_CHECK_HR(spIRepNodeCont->DeExpand(&spIRepNodeOnTargetChild), "DeExpand");
    }
  }
  QKT_RETURN_OK;
}

// Adds the source nodes as roots of the container and then copies the expansion of each source
// onto its new root. The source list must not be empty.
HRESULT QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont(const CATListValCATBaseUnknown_var& SourceRepNodes,
                                                     QKTIRepNodeCont_var* pspIRepNodeCont,
                                                     const CATListValQKTNodeRelationInfo& RelationsToDisplay) {
  QKTDebugUtil debug("QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont", 0);
  QKT_ASSERT(SourceRepNodes.Size() > 0);
  QKT_ASSERT(pspIRepNodeCont != NULL);
  QKTIRepNodeCont_var spIRepNodeCont = *pspIRepNodeCont;
  QKT_CHECK_VAR(spIRepNodeCont);

  CATListValCATBaseUnknown_var NewRootRepNodes, CorrespondingInputObjRepNodes;
  const unsigned char bClearFirst = 0, bOnePerPdmNode = 0;
  QKT_CHECK_HR(spIRepNodeCont->AddAsRepRootNodes(SourceRepNodes, bClearFirst, bOnePerPdmNode, &NewRootRepNodes,
                                                 &CorrespondingInputObjRepNodes),
               "AddAsRepRootNodes");
  // The two result lists are paired by position. The loop takes its sources from the second list
  // and not from SourceRepNodes, so it does not depend on one root being made per input node or on
  // the input order.
  const int SizeNewNodes = NewRootRepNodes.Size();
  QKT_ASSERT(SizeNewNodes == CorrespondingInputObjRepNodes.Size());

  for (int i = 1; i <= SizeNewNodes; i++) {
    QKTIRepNode_var spIRepNodeOnSource = CorrespondingInputObjRepNodes[i];
    QKT_CHECK_VAR(spIRepNodeOnSource);
    QKTIRepNode_var spIRepNodeOnNewRoot = NewRootRepNodes[i];
    QKT_CHECK_VAR(spIRepNodeOnNewRoot);
    // Each root is an outermost copy, so each asks for the window update itself.
    QKT_CHECK_HR(CopyRepTreeInformation(spIRepNodeOnSource, &spIRepNodeOnNewRoot, RelationsToDisplay, 1),
                 "CopyRepTreeInformation");
  }
  QKT_RETURN_OK;
}

// Wraps the single node in a list of one, so that the list variant above does all the work and its
// checks apply here too.
HRESULT QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont(const QKTIRepNode_var& spIRepNodeOnSourceNode,
                                                     QKTIRepNodeCont_var* pspIRepNodeCont,
                                                     const CATListValQKTNodeRelationInfo& RelationsToDisplay) {
  QKTDebugUtil debug("QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont", 0);
  CATListValCATBaseUnknown_var SourceRepNodes;
  SourceRepNodes.Append(spIRepNodeOnSourceNode);
  QKT_CHECK_HR(CopyRepTreeInfoToRepNodeCont(SourceRepNodes, pspIRepNodeCont, RelationsToDisplay),
               "CopyRepTreeInfoToRepNodeCont");
  QKT_RETURN_OK;
}

// Copies the source's expansion onto those given rep nodes that show the same PDM object; the
// others stay as they are. An empty target list succeeds without doing anything, while a null
// entry is an error. The list itself is not changed.
HRESULT QKTRepTreeUtil::CopyRepTreeInformationToAppropriateNodes(const QKTIRepNode_var& spIRepNodeOnSourceNode,
                                                                 CATListValCATBaseUnknown_var* pTargetRepNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::CopyRepTreeInformationToAppropriateNodes", 0);
  QKT_CHECK_VAR(spIRepNodeOnSourceNode);
  QKT_ASSERT(pTargetRepNodes != NULL);

  QKTIPdmNode_var spIPdmNodeOnSourceNode;
  QKT_CHECK_HR(spIRepNodeOnSourceNode->GetPdmNode(&spIPdmNodeOnSourceNode, 1, NULL), "GetPdmNode");

  // The empty list makes CopyRepTreeInformation follow the relations stored in the source nodes
  // instead of a given selection.
  const CATListValQKTNodeRelationInfo NoRelations;
  for (int i = 1; i <= pTargetRepNodes->Size(); i++) {
    QKTIRepNode_var spIRepNodeOnTargetNode = (*pTargetRepNodes)[i];
    QKT_CHECK_VAR(spIRepNodeOnTargetNode);
    QKTIPdmNode_var spIPdmNodeOnTargetNode;
    QKT_CHECK_HR(spIRepNodeOnTargetNode->GetPdmNode(&spIPdmNodeOnTargetNode, 1, NULL), "GetPdmNode");
    QKT_CHECK_VAR(spIPdmNodeOnTargetNode);
    unsigned char bKeysAreEqual = 0;
    QKT_CHECK_HR(QKTPdmGraphUtil::KeysAreEqual(spIPdmNodeOnSourceNode, spIPdmNodeOnTargetNode, &bKeysAreEqual),
                 "KeysAreEqual");
    // Targets with another key have to be left out here, because CopyRepTreeInformation treats
    // unequal keys as an error.
    if (!bKeysAreEqual) continue;
    QKT_CHECK_HR(CopyRepTreeInformation(spIRepNodeOnSourceNode, &spIRepNodeOnTargetNode, NoRelations, 1),
                 "CopyRepTreeInformation");
  }
  QKT_RETURN_OK;
}
