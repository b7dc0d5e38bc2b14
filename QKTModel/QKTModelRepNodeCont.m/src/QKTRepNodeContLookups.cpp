// Lookups and removal of rep nodes: all rep nodes, one by key, the roots, the PDM nodes behind a
// list of rep nodes; removal of one rep node and of a rep subtree; the test whether a new rep
// node calls for a window refresh.
#include "QKTERepNodeContOnRepNodeCont.h"

#include "CATIProduct.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToPsn.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPsnChildrenPass.h"
#include "QKTTraceUtil.h"

HRESULT QKTERepNodeContOnRepNodeCont::GetAllRepNodes(CATListValCATBaseUnknown_var* pListOfNodes) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::GetAllRepNodes", 0);
  QKT_ASSERT(pListOfNodes != NULL);
  QKT_CHECK_HR(GetAllNodes(pListOfNodes), "GetAllNodes");
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::GetRepNodeByKey(const CATUnicodeString& usKey, QKTIRepNode_var* pspIRepNode,
                                                      unsigned char* pbNodeFound) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::GetRepNodeByKey", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  *pspIRepNode = NULL_var;
  CATBaseUnknown_var spNode;
  QKT_CHECK_HR(GetNodeByKey(usKey, &spNode, pbNodeFound), "GetNodeByKey");
  if (*pbNodeFound) {
    *pspIRepNode = spNode;
    QKT_CHECK_VAR(*pspIRepNode);
  }
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::GetRepRootNodes(CATListValCATBaseUnknown_var* pListOfNodes,
                                                      const unsigned char& bOnlyAffectedByCurrentAction,
                                                      const unsigned char& bIgnoreWindow) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::GetRepRootNodes", 0);
  QKT_ASSERT(pListOfNodes != NULL);
  pListOfNodes->RemoveAll();
  unsigned char bContainsValidNodes = FALSE;
  QKT_CHECK_HR(QktWindowContainsValidNodes(m_pQktFrmNavigGraphicWindow, &bContainsValidNodes),
               "QktWindowContainsValidNodes");
  CATListValCATBaseUnknown_var Collected;
  if (!bContainsValidNodes || bIgnoreWindow) {
    CATListValCATBaseUnknown_var AllNodes;
    QKT_CHECK_HR(GetAllNodes(&AllNodes), "GetAllNodes");
    for (int i = 1; i <= AllNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNodeOnNode(AllNodes[i]);
      QKT_ASSERT(spIRepNodeOnNode != NULL_var);
      unsigned char bIsRoot = FALSE;
      QKT_CHECK_HR(spIRepNodeOnNode->IsRepRootNode(&bIsRoot), "spIRepNodeOnNode->IsRepRootNode");
      if (bIsRoot) Collected.Append(AllNodes[i]);
    }
  } else {
    QKT_CHECK_HR(GetWindowRoots(&Collected), "GetWindowRoots");
  }
  if (!bOnlyAffectedByCurrentAction) {
    *pListOfNodes = Collected;
    QKT_RETURN_OK;
  }
  for (int i = 1; i <= Collected.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnNode(Collected[i]);
    QKT_CHECK_VAR(spIRepNodeOnNode);
    unsigned char bAffected = FALSE;
    QKT_CHECK_HR(spIRepNodeOnNode->PdmNodeIsIsAffectedByCurrentAction(&bAffected),
                 "spIRepNodeOnNode->PdmNodeIsIsAffectedByCurrentAction");
    if (bAffected) pListOfNodes->Append(Collected[i]);
  }
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::GetPdmNodesFromRepNodeList(const CATListValCATBaseUnknown_var& RepNodes,
                                                                 CATListValCATBaseUnknown_var* pPdmObjNodes,
                                                                 CATListValCATBaseUnknown_var* pPdmRelNodes) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::GetPdmNodesFromRepNodeList", 0);
  QKT_ASSERT(pPdmObjNodes != NULL);
  QKT_ASSERT(pPdmRelNodes != NULL);
  pPdmObjNodes->RemoveAll();
  pPdmRelNodes->RemoveAll();
  for (int i = 1; i <= RepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL), "spIRepNode->GetPdmNode");
    QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
    if (!!spIPdmObjNode)
      QKT_CHECK_HR(QKTPdmGraphUtil::SetAdd(spIPdmNode, pPdmObjNodes), "QKTPdmGraphUtil::SetAdd");
    else
      QKT_CHECK_HR(QKTPdmGraphUtil::SetAdd(spIPdmNode, pPdmRelNodes), "QKTPdmGraphUtil::SetAdd");
  }
  QKT_RETURN_OK;
}

// ---- Removal --------------------------------------------------------------------------------------

HRESULT QKTERepNodeContOnRepNodeCont::RecursiveRemoveRepTree(QKTIRepNode_var* pspIRepNode,
                                                             const unsigned char& bReportDeletedRepNodes) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::RecursiveRemoveRepTree", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_ASSERT(NULL_var != *pspIRepNode);
  // The reports of the removals look for each rep node's products from the root product of its
  // document: the children of each product are worked out once for the whole tree.
  QKTPsnChildrenPass pass;
  // The caller's handle may be an entry of a list that the removal changes.
  QKTIRepNode_var spIRepNode(*pspIRepNode);
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIRepNode->GetDirectChildren(&Children), "GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnRightNode(Children[i]);
    QKT_CHECK_VAR(spIRepNodeOnRightNode);
    QKT_CHECK_HR(RecursiveRemoveRepTree(&spIRepNodeOnRightNode, bReportDeletedRepNodes), "RecursiveRemoveRepTree");
  }
  // A rep node whose PDM node left the graph goes too: it would otherwise stay in the container
  // for good, shown with no PDM node. Only its report is skipped (RemoveRepNodeFromContainer).
  QKT_CHECK_HR(RemoveRepNodeFromContainer(&spIRepNode, bReportDeletedRepNodes), "RemoveRepNodeFromContainer");
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::RemoveRepNodeFromContainer(QKTIRepNode_var* pspIRepNode,
                                                                 const unsigned char& bReportDeletedRepNodes) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::RemoveRepNodeFromContainer", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_CHECK_VAR(*pspIRepNode);
  const QKTIRepNode_var spIRepNode(*pspIRepNode);

  // The deletion is reported only when asked for and not while a load or the opening of
  // bounding boxes builds the trees anew, only in a window, and only for a rep node whose PDM node
  // is still found: without it there is no product to name. The products are looked for only
  // then: the search walks the product structure from its root, and a whole tree taken down (a
  // window closed, a logout) would walk it once per rep node.
  CATUnicodeString usContext;
  if (bReportDeletedRepNodes)
    QKT_CHECK_HR(QKTGlobVarsUtil::GetSynchronizeContext(&usContext), "QKTGlobVarsUtil::GetSynchronizeContext");
  bool bReport = bReportDeletedRepNodes && usContext != usLOAD_STRUCTURE && usContext != usOPEN_SELECTED_BNDBOX;
  QKTIRepNodeCont_var spIRepNodeCont;
  if (bReport && SUCCEEDED(spIRepNode->GetRepNodeContainer(&spIRepNodeCont)) && !!spIRepNodeCont) {
    bReport = false;
    unsigned char bWindowIsSet = FALSE;
    if (SUCCEEDED(spIRepNodeCont->QktFrmWindowPtrIsSet(&bWindowIsSet)) && bWindowIsSet) {
      QKTIPdmNode_var spIPdmNode;
      bReport = SUCCEEDED(spIRepNode->GetPdmNode(&spIPdmNode, FALSE, NULL)) && !!spIPdmNode;
    }
  }
  QKTILinkToPsn_var spILinkToPsnOnRepNode(spIRepNode);
  // A rep node without the link to the product structure has no products to report.
  if (bReport && !!spILinkToPsnOnRepNode) {
    unsigned char bExist = FALSE;
    CATListValCATBaseUnknown_var PsnNodes;
    QKT_CHECK_HR(spILinkToPsnOnRepNode->CorrespondingPsnNodesExist(&bExist, &PsnNodes, NULL),
                 "spILinkToPsnOnRepNode->CorrespondingPsnNodesExist");
    if (bExist) {
      for (int i = 1; i <= PsnNodes.Size(); ++i) {
        CATIProduct_var spIProductOnCorrespondingPsnNode(PsnNodes[i]);
        QKT_CHECK_VAR(spIProductOnCorrespondingPsnNode);
        CATError* pMessage = QKTMessageUtil::RepNodeDeleted(QKTTraceUtil::GetNodeString(spIRepNode, FALSE),
                                                            QKTTraceUtil::GetNodeString(PsnNodes[i], FALSE));
        // The removal goes on whether or not the information list took the message, which is
        // released either way.
        if (FAILED(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pMessage)))
          QKT_TRACE("QKTERepNodeContOnRepNodeCont::RemoveRepNodeFromContainer -> "
                    "QKTGlobVarsUtil::AddMessageToInfoListDialog !");
      }
    }
  }
  // The node base tells the rep node it lets go of by the container's component.
  QKTNodeContainer::CATSetImpl(Component());
  CATBaseUnknown_var spNode(spIRepNode);
  QKT_CHECK_HR(RemoveNodeFromContainer(&spNode, NULL), "RemoveNodeFromContainer");
  QKT_RETURN_OK;
}

// ---- Window refresh test ----------------------------------------------------------------------------

HRESULT QKTERepNodeContOnRepNodeCont::WindowNeedsToBeUpdated(const QKTIRepNode_var& spIRepNodeOnLeftRepNode,
                                                             const QKTIRepNode_var& spIRepNodeOnNewRepNode,
                                                             const QKTNodeRelationInfo& RelationInfo,
                                                             unsigned char* pbWindowNeedsUpdate) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::WindowNeedsToBeUpdated", 0);
  QKT_ASSERT(pbWindowNeedsUpdate != NULL);
  QKT_CHECK_VAR(spIRepNodeOnNewRepNode);
  QKT_CHECK_VAR(spIRepNodeOnLeftRepNode);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNodeOnNewRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL), "spIRepNodeOnNewRepNode->GetPdmNode");
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  if (!spIPdmRelNode) QKT_RETURN_OK;
  QKTNodeRelationInfo LeftRelation;
  QKT_CHECK_HR(spIRepNodeOnLeftRepNode->GetPdmRelationToLeftNode(&LeftRelation),
               "spIRepNodeOnLeftRepNode->GetPdmRelationToLeftNode");
  if (LeftRelation == RelationInfo) *pbWindowNeedsUpdate = TRUE;
  QKT_RETURN_OK;
}
