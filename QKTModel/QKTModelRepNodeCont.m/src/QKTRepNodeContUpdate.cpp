// The update drivers: the whole container, every rep node of one PDM node, the tree below one
// rep node, the walk along a PDM tree definition, and the removal of every root rep tree. They
// choose where the builder starts, when the window is refreshed, when the process-wide action
// index advances, and report once per update that an expansion stopped at the level limit.
#include "QKTERepNodeContOnRepNodeCont.h"

#include <memory>
#include <string>

#include "QKTDebugUtil.h"
#include "QKTHashTableQktNodeAttribute.h"
#include "QKTHashTableUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmTreeObj.h"
#include "QKTPdmTreeRel.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"

// Turns a reached level limit into one error return. The flag is cleared first, so the same stop
// is not reported twice, while s_ReachedExpansionLevel stays readable for RunBatch and
// UpdateRepNodeList. The result is an error code although the update has run to its end, so
// callers sort it out with IsMaxExpansionLevelInfo.
HRESULT QKTERepNodeContOnRepNodeCont::ReportMaxExpansionLevel() {
  if (!s_bMaxExpansionLevelReached) QKT_RETURN_OK;
  s_bMaxExpansionLevelReached = FALSE;
  QKT_RETURN_ERROR(QKTMessageUtil::MaxExpansionLevelReached(s_ReachedExpansionLevel));
}

// Tells the level-limit report from a real failure by its cause. Loops over several trees need
// this test before QKT_CHECK_HR, which would otherwise end them at the first tree that hit the
// limit.
bool QKTERepNodeContOnRepNodeCont::IsMaxExpansionLevelInfo(HRESULT iRC) {
  return QKTMessageUtil::FailedWithCause(iRC, QKTMessage::kCauseMaxExpansionLevel);
}

// Climbs from the start node's parent to the root and enters the PDM nodes it meets into
// m_PdmNodesInCurrentBranch, so that a build starting inside a tree knows what stands above it.
// For a start C in the path A, B, C it enters B, then A, but not C. A failure can leave entries
// behind, so LeaveStartAncestors must follow whatever the result.
HRESULT QKTERepNodeContOnRepNodeCont::EnterStartAncestors(const QKTIRepNode_var& spIRepNodeOnStart) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::EnterStartAncestors", 0);
  QKTIRepNode_var spIRepNode(spIRepNodeOnStart);
  // A rep tree has no cycles; the bound only guards against a broken one.
  for (int Steps = 0; Steps < 4 * s_HardExpansionLevelLimit + 4; ++Steps) {
    QKTIRepNode_var spIRepNodeOnParent;
    // A failing GetParent ends the climb just as a missing parent does; the ancestors found so far
    // stay entered and the result is still OK.
    if (FAILED(spIRepNode->GetParent(&spIRepNodeOnParent)) || !spIRepNodeOnParent) break;  // a root
    QKTIPdmNode_var spIPdmNodeOnParent;
    // A parent whose PDM node is gone guards nothing.
    if (SUCCEEDED(spIRepNodeOnParent->GetPdmNode(&spIPdmNodeOnParent, FALSE, NULL)) && !!spIPdmNodeOnParent) {
      CATUnicodeString usKey;
      QKT_CHECK_HR(spIRepNodeOnParent->GetPdmNodeKey(&usKey), "spIRepNodeOnParent->GetPdmNodeKey");
      std::unique_ptr<QKTHashTableAttribute> pEntry = std::make_unique<QKTHashTableQktNodeAttribute>(usKey, spIPdmNodeOnParent);
      QKT_CHECK_HR(QKTHashTableUtil::Insert(std::move(pEntry), &m_PdmNodesInCurrentBranch, TRUE, FALSE),
                   "QKTHashTableUtil::Insert");
      m_StartAncestorPdmKeys.insert(usKey.StdString());
    }
    spIRepNode = spIRepNodeOnParent;
  }
  QKT_RETURN_OK;
}

// Undoes EnterStartAncestors from the recorded keys, also after it stopped half-way. The results
// of Remove are dropped so that one failing key does not keep the others in the table.
void QKTERepNodeContOnRepNodeCont::LeaveStartAncestors() {
  for (const std::string& Key : m_StartAncestorPdmKeys)
    (void)QKTHashTableUtil::Remove(CATUnicodeString(Key.c_str()), &m_PdmNodesInCurrentBranch, TRUE, FALSE);
  m_StartAncestorPdmKeys.clear();
}

// Common core of UpdateRepTree and UpdateRepTrees, which add the window refresh, the action index
// and the limit report. pbWindowNeedsUpdate is raised to TRUE but not reset here, so the caller
// has to initialise it with FALSE.
HRESULT QKTERepNodeContOnRepNodeCont::UpdateRepTreeIntern(const QKTIRepNode_var& spIRepNode,
                                                          const CATListValQKTNodeRelationInfo& RelationsToDisplay,
                                                          const unsigned char& bOnlyFirstLevel,
                                                          unsigned char* pbWindowNeedsUpdate,
                                                          CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                                                          CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes,
                                                          const unsigned char& bUpdateChildren,
                                                          const unsigned char& bCollectExisting) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::UpdateRepTreeIntern", 0);
  QKT_ASSERT(pbWindowNeedsUpdate != NULL);
  QKT_CHECK_VAR(spIRepNode);
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  // Read anew for each tree and before the builder starts, so a changed schema value counts from
  // the next update on.
  QKT_CHECK_HR(pSchema->GetMaxExpansionLevel(&s_MaxExpansionLevel), "pSchema->GetMaxExpansionLevel");
  if (bUpdateChildren) {
    unsigned char bWindowNeedsUpdate = FALSE;
    QKTIRepNode_var spIRepNodeOnStart(spIRepNode);
    HRESULT rc = EnterStartAncestors(spIRepNodeOnStart);
    // The result is held in rc and checked only after LeaveStartAncestors, because an early return
    // here would leave this start's ancestors in the branch table for the next update.
    if (SUCCEEDED(rc))
      rc = RecursiveUpdateRepTreeAdd(&spIRepNodeOnStart, RelationsToDisplay, bOnlyFirstLevel, TRUE,
                                     &bWindowNeedsUpdate, pNewlyCreatedRelRepNodes, pNewlyCreatedObjRepNodes,
                                     bCollectExisting, 0);
    LeaveStartAncestors();
    QKT_CHECK_HR(rc, "RecursiveUpdateRepTreeAdd");
    // The pending window refresh is passed up to the caller and replaces the single redraw below.
    if (bWindowNeedsUpdate) {
      *pbWindowNeedsUpdate = TRUE;
      QKT_RETURN_OK;
    }
  }
  // Redrawing shows the tree, it does not change it: a rep node that cannot be redrawn (no
  // window, no redraw support) leaves the update successful.
  QKT_CHECK_HR_TRACE(spIRepNode->Redraw(FALSE), "spIRepNode->Redraw");
  QKT_RETURN_OK;
}

// Updates the tree below one rep node in a fixed order: build, refresh, advance the index, report.
// The limit report comes last because it is an error return; given earlier, it would skip the
// refresh and the index for a tree that may have changed.
HRESULT QKTERepNodeContOnRepNodeCont::UpdateRepTree(const QKTIRepNode_var& spIRepNode,
                                                    const CATListValQKTNodeRelationInfo& RelationsToDisplay,
                                                    const unsigned char& bOnlyFirstLevel,
                                                    CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                                                    CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes,
                                                    const unsigned char& bUpdateChildren,
                                                    const unsigned char& bUpdateWindow,
                                                    const unsigned char& bCollectExisting) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::UpdateRepTree", 0);
  unsigned char bWindowNeedsUpdate = FALSE;
  QKT_CHECK_HR(UpdateRepTreeIntern(spIRepNode, RelationsToDisplay, bOnlyFirstLevel, &bWindowNeedsUpdate,
                                   pNewlyCreatedRelRepNodes, pNewlyCreatedObjRepNodes, bUpdateChildren,
                                   bCollectExisting),
               "UpdateRepTreeIntern");
  // With bUpdateWindow FALSE the refresh request is dropped, not stored, so a caller such as
  // UpdateRepNodeList avoids one refresh per update but leaves the window to its own caller.
  if (bWindowNeedsUpdate && bUpdateWindow && m_pQktFrmNavigGraphicWindow)
    QKT_CHECK_HR(UpdateQktWindow(FALSE, FALSE), "UpdateQktWindow");
  if (m_bIncActionIndex) QKT_CHECK_HR(QKTGlobVarsUtil::IncActionIndex(), "QKTGlobVarsUtil::IncActionIndex");
  return ReportMaxExpansionLevel();
}

// Updates the rep nodes that GetRepNodes returns for one PDM node, default nodes excepted. If
// there are none, the node may first get a root rep node, which the same loop then expands.
// Refresh, index and limit report follow once after the loop, however many trees were updated.
HRESULT QKTERepNodeContOnRepNodeCont::UpdateRepTrees(const QKTIPdmNode_var& spIPdmNodeOnStartNode,
                                                     const CATListValQKTNodeRelationInfo& RelationsToDisplay,
                                                     const unsigned char& bOnlyFirstLevel,
                                                     CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                                                     CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes,
                                                     const unsigned char& bUpdateChildren) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::UpdateRepTrees", 0);
  QKT_CHECK_VAR(spIPdmNodeOnStartNode);
  QKTIRepNodeCont_var spIRepNodeContOnThis(Component());
  QKT_CHECK_VAR(spIRepNodeContOnThis);
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(spIPdmNodeOnStartNode->GetRepNodes(&RepNodes, spIRepNodeContOnThis), "spIPdmNodeOnStartNode->GetRepNodes");
  if (RepNodes.Size() == 0) {
    unsigned char bIsDefaultRootNode = FALSE;
    QKT_CHECK_HR(QKTPdmGraphUtil::IsDefaultRootNode(spIPdmNodeOnStartNode, &bIsDefaultRootNode),
                 "QKTPdmGraphUtil::IsDefaultRootNode");
    // A default root gets its missing root rep node in any case, and so does any node unless
    // m_PdmNodesToConsider is ONLY_CURRENT_NODES. In that mode an ordinary node gets one only if
    // the current action affects it; otherwise the list stays empty and the call still succeeds.
    bool bMakeRoot = bIsDefaultRootNode || m_PdmNodesToConsider != ONLY_CURRENT_NODES;
    if (!bMakeRoot) {
      unsigned char bAffected = FALSE;
      QKT_CHECK_HR(spIPdmNodeOnStartNode->IsAffectedByCurrentAction(&bAffected),
                   "spIPdmNodeOnStartNode->IsAffectedByCurrentAction");
      bMakeRoot = bAffected != FALSE;
    }
    if (bMakeRoot) {
      QKTIRepNode_var spIRepNodeOnRoot;
      QKT_CHECK_HR(CreateRepNode(NULL_var, spIPdmNodeOnStartNode, &spIRepNodeOnRoot, QKTNodeRelationInfo(),
                                 pNewlyCreatedRelRepNodes, pNewlyCreatedObjRepNodes),
                   "CreateRepNode");
      RepNodes.Append(spIRepNodeOnRoot);
    }
  }
  bool bWindowNeedsUpdate = false;
  for (int i = 1; i <= RepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    unsigned char bIsDefault = FALSE;
    QKT_CHECK_HR(spIRepNode->IsRepDefaultNode(&bIsDefault), "spIRepNode->IsRepDefaultNode");
    if (bIsDefault) continue;
    // A fresh flag for each tree, since UpdateRepTreeIntern only raises it. The outer flag gathers
    // them, so one tree in need is enough for the single refresh at the end.
    unsigned char bNeedsUpdate = FALSE;
    QKT_CHECK_HR(UpdateRepTreeIntern(spIRepNode, RelationsToDisplay, bOnlyFirstLevel, &bNeedsUpdate,
                                     pNewlyCreatedRelRepNodes, pNewlyCreatedObjRepNodes, bUpdateChildren, FALSE),
                 "UpdateRepTreeIntern");
    if (bNeedsUpdate) bWindowNeedsUpdate = true;
  }
  if (bWindowNeedsUpdate && m_pQktFrmNavigGraphicWindow) QKT_CHECK_HR(UpdateQktWindow(FALSE, FALSE), "UpdateQktWindow");
  if (m_bIncActionIndex) QKT_CHECK_HR(QKTGlobVarsUtil::IncActionIndex(), "QKTGlobVarsUtil::IncActionIndex");
  return ReportMaxExpansionLevel();
}

// Works in two passes inside one batch. The first updates the trees that already have a root rep
// node, with no relation to display; the second takes the PDM roots with the relation handed in
// and, through UpdateRepTrees, can create roots still missing. A real failure in either pass ends
// the batch before the final window update.
HRESULT QKTERepNodeContOnRepNodeCont::UpdateAllRepTrees(const unsigned char& bUpdateRootNodeList,
                                                        const unsigned char& bResortRootNodes,
                                                        const QKTNodeRelationInfo& RelationToDisplay,
                                                        CATListValCATBaseUnknown_var* pNewlyCreatedRelRepNodes,
                                                        CATListValCATBaseUnknown_var* pNewlyCreatedObjRepNodes,
                                                        const unsigned char& bUpdateChildren) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::UpdateAllRepTrees", 0);
  QKT_CHECK_HR(CheckPdmGraphLink(), "CheckPdmGraphLink");
  // The relation handed in is displayed from every PDM root down; the default info (no name)
  // asks for none.
  CATListValQKTNodeRelationInfo RelationsToDisplay;
  if (RelationToDisplay.GetRelationName() != "") RelationsToDisplay.Append(RelationToDisplay);
  const CATListValQKTNodeRelationInfo NoRelations;

  // The single-tree updates below leave the action index alone; the batch advances it once. A
  // batch that fails half-way gives the flag back as well, so later single updates still count.
  return RunBatch([&](bool* pbMaxLevelReached) -> HRESULT {
    CATListValCATBaseUnknown_var RootRepNodes;
    QKT_CHECK_HR(GetRepRootNodes(&RootRepNodes, FALSE, FALSE), "GetRepRootNodes");
    for (int i = 1; i <= RootRepNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNodeOnRoot(RootRepNodes[i]);
      QKT_CHECK_VAR(spIRepNodeOnRoot);
      const HRESULT rcTree = UpdateRepTree(spIRepNodeOnRoot, NoRelations, FALSE, pNewlyCreatedRelRepNodes,
                                           pNewlyCreatedObjRepNodes, bUpdateChildren, TRUE, FALSE);
      // The level limit is information, collected and reported once after every tree.
      if (IsMaxExpansionLevelInfo(rcTree)) {
        *pbMaxLevelReached = true;
        continue;
      }
      QKT_CHECK_HR(rcTree, "UpdateRepTree");
    }
    CATListValCATBaseUnknown_var PdmRootNodes;
    QKT_CHECK_HR(m_spIPdmNodeCont->GetPdmRootNodes(&PdmRootNodes), "m_spIPdmNodeCont->GetPdmRootNodes");
    for (int i = 1; i <= PdmRootNodes.Size(); ++i) {
      QKTIPdmNode_var spIPdmNodeOnRoot(PdmRootNodes[i]);
      QKT_CHECK_VAR(spIPdmNodeOnRoot);
      const HRESULT rcTrees = UpdateRepTrees(spIPdmNodeOnRoot, RelationsToDisplay, FALSE, pNewlyCreatedRelRepNodes,
                                             pNewlyCreatedObjRepNodes, bUpdateChildren);
      if (IsMaxExpansionLevelInfo(rcTrees)) {
        *pbMaxLevelReached = true;
        continue;
      }
      QKT_CHECK_HR(rcTrees, "UpdateRepTrees");
    }
    // The refreshes inside the loops pass FALSE for both flags; the caller's wishes for the root
    // list and its sorting are passed on only here, after all trees have been updated.
    QKT_CHECK_HR(UpdateQktWindow(bUpdateRootNodeList, bResortRootNodes), "UpdateQktWindow");
    QKT_RETURN_OK;
  });
}

// Runs several updates as one step of the action index: while the flag is FALSE, UpdateRepTree and
// UpdateRepTrees do not advance it. Five trees of which two hit the limit thus give one step and
// one report. A failed batch returns its error without advancing the index.
HRESULT QKTERepNodeContOnRepNodeCont::RunBatch(const std::function<HRESULT(bool* pbMaxLevelReached)>& iBatch) {
  m_bIncActionIndex = FALSE;
  bool bMaxLevelReached = false;
  const HRESULT rc = iBatch(&bMaxLevelReached);
  m_bIncActionIndex = TRUE;
  if (FAILED(rc)) return rc;
  QKT_CHECK_HR(QKTGlobVarsUtil::IncActionIndex(), "QKTGlobVarsUtil::IncActionIndex");
  // ReportMaxExpansionLevel has already cleared its flag after each tree, hence the local bool;
  // the level itself is still there to be named.
  if (bMaxLevelReached) QKT_RETURN_ERROR(QKTMessageUtil::MaxExpansionLevelReached(s_ReachedExpansionLevel));
  QKT_RETURN_OK;
}

// Walks a PDM tree definition in step with the rep tree. Each relation is expanded one level below
// each rep node, and the relations of the objects under it are then applied to the collected
// object rep nodes by recursion. It ends where the definition has no further relations or no nodes
// were collected. Outside RunBatch, each single update advances the action index.
HRESULT QKTERepNodeContOnRepNodeCont::UpdateRepNodeList(const CATListValCATBaseUnknown_var* pRepNodes,
                                                        const CATListPtrQKTPdmTreeRel& PdmTreeRels,
                                                        const CATListValQKTNodeRelationInfo& NodeRelInfos) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::UpdateRepNodeList", 0);
  QKT_ASSERT(pRepNodes != NULL);
  const int SizePdmTreeRels = PdmTreeRels.Size();
  const int SizeNodeRelInfos = NodeRelInfos.Size();
  // The two lists are parallel: entry j of both describes the same relation, and the loop below
  // uses one index for both.
  QKT_ASSERT(SizePdmTreeRels == SizeNodeRelInfos);
  // The list may be one the updates below append to: walk a copy.
  const CATListValCATBaseUnknown_var RepNodes(*pRepNodes);
  bool bMaxLevelReached = false;
  for (int i = 1; i <= RepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    for (int j = 1; j <= SizePdmTreeRels; ++j) {
      CATListValQKTNodeRelationInfo OneRelation;
      OneRelation.Append(NodeRelInfos[j]);
      CATListValCATBaseUnknown_var NewObjRepNodes;
      // Only the first level is built, because the deeper relations have to come from the
      // definition. Relation rep nodes are not collected, since the recursion continues from the
      // object rep nodes.
      const HRESULT rcTree = UpdateRepTree(spIRepNode, OneRelation, TRUE, NULL, &NewObjRepNodes, TRUE, FALSE, FALSE);
      // The level limit does not stop the walk: it is reported once at its end.
      if (IsMaxExpansionLevelInfo(rcTree))
        bMaxLevelReached = TRUE;
      else
        QKT_CHECK_HR(rcTree, "UpdateRepTree");
      QKTPdmTreeRel* pPdmTreeRel = PdmTreeRels[j];
      QKT_ASSERT(pPdmTreeRel != NULL);
      CATListPtrQKTPdmTreeObj PdmTreeObjs;
      QKT_CHECK_HR(pPdmTreeRel->GetAllPdmTreeObjPtrs(&PdmTreeObjs), "pPdmTreeRel->GetAllPdmTreeObjPtrs");
      CATListPtrQKTPdmTreeRel NestedRels;
      CATListValQKTNodeRelationInfo NestedInfos;
      for (int k = 1; k <= PdmTreeObjs.Size(); ++k) {
        QKTPdmTreeObj* pPdmTreeObj = PdmTreeObjs[k];
        QKT_ASSERT(pPdmTreeObj != NULL);
        CATListPtrQKTPdmTreeRel Rels;
        QKT_CHECK_HR(pPdmTreeObj->GetAllPdmTreeRelPtrs(&Rels), "pPdmTreeObj->GetAllPdmTreeRelPtrs");
        CATListValQKTNodeRelationInfo Infos;
        QKT_CHECK_HR(pPdmTreeObj->GetAllPdmTreeRels(&Infos), "pPdmTreeObj->GetAllPdmTreeRels");
        // Both lists grow together to stay parallel. If the first object has two relations and the
        // second three, entry 4 of each list is the second relation of the second object.
        NestedRels.Append(Rels);
        NestedInfos.Append(Infos);
      }
      const HRESULT rcNested = UpdateRepNodeList(&NewObjRepNodes, NestedRels, NestedInfos);
      if (IsMaxExpansionLevelInfo(rcNested))
        bMaxLevelReached = TRUE;
      else
        QKT_CHECK_HR(rcNested, "UpdateRepNodeList");
    }
  }
  if (bMaxLevelReached) QKT_RETURN_ERROR(QKTMessageUtil::MaxExpansionLevelReached(s_ReachedExpansionLevel));
  QKT_RETURN_OK;
}

// Works through a list fetched beforehand, so the removals do not disturb the loop. The first
// failure ends it, with the earlier trees already removed. The method itself neither refreshes the
// window nor advances the action index.
HRESULT QKTERepNodeContOnRepNodeCont::Clear() {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::Clear", 0);
  // The container's own roots, whatever the window shows: every tree goes.
  CATListValCATBaseUnknown_var RootRepNodes;
  QKT_CHECK_HR(GetRepRootNodes(&RootRepNodes, FALSE, TRUE), "GetRepRootNodes");
  for (int i = 1; i <= RootRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnRoot(RootRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnRoot);
    QKT_CHECK_HR(RecursiveRemoveRepTree(&spIRepNodeOnRoot, FALSE), "RecursiveRemoveRepTree");
  }
  QKT_RETURN_OK;
}
