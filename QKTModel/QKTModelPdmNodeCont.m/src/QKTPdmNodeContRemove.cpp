// Removing PDM nodes from the PDM graph, with what shows them (their rep nodes in every rep node
// container, and for an object the relation nodes attached to it), and, on request, from the
// PDM through a "delete" request.
#include "CATIDOMDocument.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTEPdmNodeContOnPdmNodeCont.h"
#include "QKTFailureChecks.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTNodesToRetrieve.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTLoadManager.h"
#include "QKTPsnChildrenPass.h"
#include "QKTTraceUtil.h"

HRESULT QKTEPdmNodeContOnPdmNodeCont::RemoveNodeFromPdmGraph(QKTIPdmNode_var* pspIPdmNode,
                                                             const unsigned char& ibRemoveFromPdmSystem,
                                                             const unsigned char& ibRemoveRepNodesOnly,
                                                             const unsigned char& ibReportRemovedRepNodes,
                                                             CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RemoveNodeFromPdmGraph", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  QKT_CHECK_VAR(*pspIPdmNode);
  if (ibRemoveFromPdmSystem)
    QKT_CHECK_HR(RemoveNodeFromPdmSystem(pspIPdmNode, pspIDOMDocumentOnResponse), "RemoveNodeFromPdmSystem");
  // The graph goes on without the node even when the session index cannot forget it.
  QKT_CHECK_HR_TRACE(g_QKTLoadManager.RemovePdmNodeData(*pspIPdmNode), "g_QKTLoadManager.RemovePdmNodeData");
  // A node deleted in the PDM always leaves the graph.
  const unsigned char bRepNodesOnly = ibRemoveFromPdmSystem ? FALSE : ibRemoveRepNodesOnly;
  QKT_CHECK_HR(RemovePdmNodeFromContainer(pspIPdmNode, bRepNodesOnly, ibReportRemovedRepNodes),
               "RemovePdmNodeFromContainer");
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::RemoveNodeFromPdmGraph(const CATUnicodeString& usPdmNodeKey,
                                                             const unsigned char& ibRemoveFromPdmSystem,
                                                             const unsigned char& ibRemoveRepNodesOnly,
                                                             const unsigned char& ibReportRemovedRepNodes,
                                                             CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RemoveNodeFromPdmGraph", 0);
  QKT_ASSERT(usPdmNodeKey != "");
  CATBaseUnknown_var spBaseUnknownOnPdmNode;
  unsigned char bNodeExists = FALSE;
  QKT_CHECK_HR(GetNodeByKey(usPdmNodeKey, &spBaseUnknownOnPdmNode, &bNodeExists), "GetNodeByKey");
  QKT_ASSERT(bNodeExists);
  QKT_CHECK_VAR(spBaseUnknownOnPdmNode);
  QKTIPdmNode_var spIPdmNode(spBaseUnknownOnPdmNode);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_CHECK_HR(RemoveNodeFromPdmGraph(&spIPdmNode, ibRemoveFromPdmSystem, ibRemoveRepNodesOnly, ibReportRemovedRepNodes,
                                      pspIDOMDocumentOnResponse),
               "RemoveNodeFromPdmGraph");
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::RemoveNodeFromPdmSystem(QKTIPdmNode_var* pspIPdmNode,
                                                              CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RemoveNodeFromPdmSystem", 0);
  QKT_ASSERT(NULL_var != *pspIPdmNode);
  QKTINodeAttributes_var spINodeAttributes(*pspIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  // Through the change gate: an item changed in the PDM since it was loaded is not deleted (the
  // information list says why), and the removal fails.
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(CATBaseUnknown_var(*pspIPdmNode));
  bool bSent = false;
  QKT_CHECK_HR(QKTChangeGate::Send(
                   QKTChangeGate::Delete, Nodes,
                   [&]() {
                     return spICommunicationServicesOnComm->Delete(CATBaseUnknown_var(spINodeAttributes),
                                                                   pspIDOMDocumentOnResponse);
                   },
                   &bSent),
               "spICommunicationServicesOnComm->Delete");
  if (!bSent) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::RemoveRepNodesOf(const QKTIPdmNode_var& ispIPdmNode,
                                                       const unsigned char& ibReportRemovedRepNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RemoveRepNodesOf", 0);
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(ispIPdmNode->GetRepNodes(&RepNodes, NULL_var), "(*pspIPdmNode)->GetRepNodes");
  if (RepNodes.Size() == 0) QKT_RETURN_OK;
  QKTINodeAttributes_var spINodeAttributesOnPdmNode(ispIPdmNode);
  QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnPdmNode->GetKey(&usKey), "spINodeAttributesOnPdmNode->GetKey");
  QKTIRepNode_var spIRepNodeForDebug(RepNodes[1]);
  QKT_CHECK_VAR(spIRepNodeForDebug);
  QKT_CHECK_HR(spIRepNodeForDebug->AddDebugInfoString("Removing PDM node with Key [" + usKey + "]", TRUE),
               "spIRepNodeForDebug->AddDebugInfoString");
  // The rep nodes of one snapshot, last first, each from its own container. A removal may take
  // later rep nodes of the snapshot along (a subtree): those are passed over.
  for (int i = RepNodes.Size(); i >= 1; --i) {
    CATListValCATBaseUnknown_var Current;
    QKT_CHECK_HR(ispIPdmNode->GetRepNodes(&Current, NULL_var), "(*pspIPdmNode)->GetRepNodes");
    bool bStillShown = false;
    for (int j = 1; j <= Current.Size() && !bStillShown; ++j) bStillShown = Current[j].Impl() == RepNodes[i].Impl();
    if (!bStillShown) continue;
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::RemovePdmNodeFromContainer -> removing rep node " +
              QKTTraceUtil::GetNodeString(RepNodes[i], FALSE));
    QKTIRepNodeCont_var spIRepNodeCont;
    QKT_CHECK_HR(spIRepNode->GetRepNodeContainer(&spIRepNodeCont), "spIRepNode->GetRepNodeContainer");
    QKT_CHECK_VAR(spIRepNodeCont);
    QKT_CHECK_HR(spIRepNodeCont->RecursiveRemoveRepTree(&spIRepNode, ibReportRemovedRepNodes),
                 "spIRepNodeCont->RecursiveRemoveRepTree");
  }
  // A container that reported success but kept the link would leave a rep node showing a node
  // that is gone: that is a failure, not a reason to try again forever.
  CATListValCATBaseUnknown_var Left;
  QKT_CHECK_HR(ispIPdmNode->GetRepNodes(&Left, NULL_var), "(*pspIPdmNode)->GetRepNodes");
  const int nLeft = Left.Size();
  QKT_ASSERT(nLeft == 0);
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::RemovePdmNodeFromContainer(QKTIPdmNode_var* pspIPdmNode,
                                                                 const unsigned char& ibRemoveRepNodesOnly,
                                                                 const unsigned char& ibReportRemovedRepNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RemovePdmNodeFromContainer", 0);
  QKT_ASSERT(pspIPdmNode);
  QKT_CHECK_VAR(*pspIPdmNode);
  // The rep trees of the node and of all its relations go in one pass: the reports of their
  // removals work out the children of each product once, however many relations the node has
  // (an assembly of thousands of parts in one level). Removing the relations' data from the
  // session index takes only their links, which the children do not depend on.
  QKTPsnChildrenPass pass;
  QKTIPdmObjNode_var spIPdmObjNode(*pspIPdmNode);
  if (!!spIPdmObjNode) {
    QKT_CHECK_HR_TRACE(spIPdmObjNode->RemoveAllAdjacentPdmRelNodes(ibRemoveRepNodesOnly, ibReportRemovedRepNodes),
                       "spIPdmObjNode->RemoveAllAdjacentPdmRelNodes");
    // The object's own removal of its relations looks only at those of the newest action; older
    // relations would stay in the graph pointing at an object that is gone. They go as well.
    QKTINodeRelations_var spINodeRelations(spIPdmObjNode);
    QKT_CHECK_VAR(spINodeRelations);
    CATListValCATBaseUnknown_var Adjacent;
    QKT_CHECK_HR(spINodeRelations->GetAllLeftRelations(&Adjacent, TRUE, ALL_NODES), "GetAllLeftRelations");
    QKT_CHECK_HR(spINodeRelations->GetAllRightRelations(&Adjacent, TRUE, ALL_NODES), "GetAllRightRelations");
    for (int i = 1; i <= Adjacent.Size(); ++i) {
      QKTIPdmNode_var spIPdmNodeOnRelation(Adjacent[i]);
      if (!QKTIPdmRelNode_var(Adjacent[i]) || !spIPdmNodeOnRelation) continue;
      QKT_CHECK_HR(RemoveNodeFromPdmGraph(&spIPdmNodeOnRelation, FALSE, ibRemoveRepNodesOnly, ibReportRemovedRepNodes, NULL),
                   "RemoveNodeFromPdmGraph");
    }
  }
  QKT_CHECK_HR(RemoveRepNodesOf(*pspIPdmNode, ibReportRemovedRepNodes), "RemoveRepNodesOf");
  if (!ibRemoveRepNodesOnly) {
    CATBaseUnknown_var spNode(*pspIPdmNode);
    QKT_CHECK_HR(RemoveNodeFromContainer(&spNode, NULL), "RemoveNodeFromContainer");
  }
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::RemovePdmNodeFromContainer(const CATUnicodeString& iusKey,
                                                                 const unsigned char& ibRemoveRepNodesOnly,
                                                                 const unsigned char& ibReportRemovedRepNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RemovePdmNodeFromContainer", 0);
  CATBaseUnknown_var spNode;
  unsigned char bFound = FALSE;
  QKT_CHECK_HR(GetNodeByKey(iusKey, &spNode, &bFound), "GetNodeByKey");
  if (!bFound) QKT_RETURN_FAIL;
  QKTIPdmNode_var spIPdmNodeOnNodeToBeDeleted(spNode);
  QKT_CHECK_VAR(spIPdmNodeOnNodeToBeDeleted);
  QKT_CHECK_HR(RemovePdmNodeFromContainer(&spIPdmNodeOnNodeToBeDeleted, ibRemoveRepNodesOnly, ibReportRemovedRepNodes),
               "RemovePdmNodeFromContainer");
  QKT_RETURN_OK;
}
