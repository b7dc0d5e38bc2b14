// PDM window refresh and action stamping: the roots of a PDM window's navigation box follow
// the root rep nodes of its container, every tree element of a shown rep node is refreshed and
// the title rebuilt; the current action index is stamped on the PDM nodes behind rep nodes.
#include "CATFrmWindow.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTRepTreeUtil.h"

namespace {
// The node relation from a PDM node (right side) to the rep nodes that show it.
const CATUnicodeString usPdmToRep("PdmToRep");

// Stamps the PDM node behind one rep node; a rep node without a PDM node is an error here.
HRESULT StampPdmNodeOfRepNode(const QKTIRepNode_var& spIRepNode) {
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "GetPdmNode");
  QKT_CHECK_VAR(spIPdmNode);
  QKT_CHECK_HR(QKTPdmGraphUtil::SetCurrentActionIndex(&spIPdmNode), "SetCurrentActionIndex");
  QKT_RETURN_OK;
}
}  // namespace

HRESULT QKTRepTreeUtil::SetCurrentActionIndexToPdmNode(QKTIRepNode_var* pspIRepNode,
                                                       const QKTRepChildren& RepChildren) {
  QKTDebugUtil debug("QKTRepTreeUtil::SetCurrentActionIndexToPdmNode", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKTIRepNode_var spIRepNode = *pspIRepNode;
  QKT_CHECK_VAR(spIRepNode);
  QKT_CHECK_HR(StampPdmNodeOfRepNode(spIRepNode), "StampPdmNodeOfRepNode");

  CATListValCATBaseUnknown_var Children;
  if (RepChildren == ALL_REP_CHILDREN) {
    QKT_CHECK_HR(spIRepNode->GetAllChildren(&Children), "GetAllChildren");
  } else if (RepChildren == DIRECT_REP_CHILDREN) {
    QKT_CHECK_HR(spIRepNode->GetDirectChildren(&Children), "GetDirectChildren");
  }
  for (int i = 1; i <= Children.Size(); i++) {
    QKTIRepNode_var spIRepNodeOnChild = Children[i];
    QKT_CHECK_VAR(spIRepNodeOnChild);
    QKT_CHECK_HR(StampPdmNodeOfRepNode(spIRepNodeOnChild), "StampPdmNodeOfRepNode");
  }
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::ReplacePdmNodeOfRepNode(const QKTIRepNode_var& spIRepNode,
                                                QKTIPdmNode_var& spIPdmNodeOnOldNode,
                                                QKTIPdmNode_var& spIPdmNodeOnNewNode) {
  QKTDebugUtil debug("QKTRepTreeUtil::ReplacePdmNodeOfRepNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  // Moving a rep node from a PDM node to the same node would only drop its one link.
  const CATBaseUnknown_var spOld = spIPdmNodeOnOldNode, spNew = spIPdmNodeOnNewNode;
  QKT_ASSERT(spOld != spNew);
  // Both ends are checked before anything changes.
  QKTINodeRelations_var spINodeRelationsOnNewPdmNode = spIPdmNodeOnNewNode;
  QKT_CHECK_VAR(spINodeRelationsOnNewPdmNode);
  QKTINodeRelations_var spINodeRelationsOnOldPdmNode = spIPdmNodeOnOldNode;
  QKT_CHECK_VAR(spINodeRelationsOnOldPdmNode);

  const CATBaseUnknown_var spRepNode = spIRepNode;
  unsigned char bExists = 0;
  QKT_CHECK_HR(spINodeRelationsOnNewPdmNode->RightNodeExists(usPdmToRep, spRepNode, &bExists), "RightNodeExists");
  if (!bExists) {
    QKT_CHECK_HR(spINodeRelationsOnNewPdmNode->AddRightNode(usPdmToRep, spRepNode, QKT_ADD_AT_END, 1), "AddRightNode");
  }
  QKT_CHECK_HR(spINodeRelationsOnOldPdmNode->RemoveRightNode(usPdmToRep, spRepNode), "RemoveRightNode");
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::CompareRepRootNodes(const CATListValCATBaseUnknown_var& QktContainerRepRootNodes,
                                            const CATListValCATBaseUnknown_var& NavigBoxRepRootNodes,
                                            CATListValCATBaseUnknown_var* pFittingQktContainerRepRootNodes,
                                            CATListValCATBaseUnknown_var* pSurplusQktContainerRepRootNodes,
                                            CATListValCATBaseUnknown_var* pSurplusNavigBoxRepRootNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::CompareRepRootNodes", 0);
  QKT_ASSERT(pFittingQktContainerRepRootNodes != NULL);
  QKT_ASSERT(pSurplusQktContainerRepRootNodes != NULL);
  QKT_ASSERT(pSurplusNavigBoxRepRootNodes != NULL);
  pFittingQktContainerRepRootNodes->RemoveAll();
  pSurplusQktContainerRepRootNodes->RemoveAll();
  pSurplusNavigBoxRepRootNodes->RemoveAll();

  // The fitting roots keep the container's order, so that a resort shows them as the container
  // lists them, every time alike.
  CATListValCATBaseUnknown_var BoxRoots = NavigBoxRepRootNodes;
  for (int i = 1; i <= QktContainerRepRootNodes.Size(); i++) {
    const CATBaseUnknown_var& spRoot = QktContainerRepRootNodes[i];
    int found = 0;
    for (int j = BoxRoots.Size(); j >= 1 && !found; j--)
      if (BoxRoots[j] == spRoot) found = j;
    if (found) {
      BoxRoots.RemovePosition(found);
      pFittingQktContainerRepRootNodes->Append(spRoot);
    } else {
      pSurplusQktContainerRepRootNodes->Append(spRoot);
    }
  }
  *pSurplusNavigBoxRepRootNodes = BoxRoots;
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::UpdateRepNodes(const CATListValCATBaseUnknown_var& RepNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::UpdateRepNodes", 0);
  for (int i = 1; i <= RepNodes.Size(); i++) {
    QKTIRepNode_var spIRepNode = RepNodes[i];
    QKT_CHECK_VAR(spIRepNode);
    QKT_CHECK_HR(UpdateRepNode(spIRepNode), "UpdateRepNode");
  }
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::UpdateQktWindow(CATFrmWindow* pFrmWindow, const unsigned char& bUpdateRootNodeList,
                                        const unsigned char& bResortRootNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::UpdateQktWindow", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  QKT_ASSERT(pFrmWindow->IsAKindOf("CATFrmNavigGraphicWindow"));
  // The navigation box of PDM windows is not available in this build.
  QKT_RETURN_ERROR(QKTMessageUtil::FunctionalityNotImplemented());
}

HRESULT QKTRepTreeUtil::UpdateRepRootNodeListInQktWindow(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow,
                                                         const unsigned char& bResortRootNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::UpdateRepRootNodeListInQktWindow", 0);
  QKT_ASSERT(pFrmNavigGraphicWindow != NULL);
  QKT_RETURN_ERROR(QKTMessageUtil::FunctionalityNotImplemented());
}

HRESULT QKTRepTreeUtil::UpdateExistingRepNodesInQktWindow(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) {
  QKTDebugUtil debug("QKTRepTreeUtil::UpdateExistingRepNodesInQktWindow", 0);
  QKT_ASSERT(pFrmNavigGraphicWindow != NULL);
  QKT_RETURN_ERROR(QKTMessageUtil::FunctionalityNotImplemented());
}

HRESULT QKTRepTreeUtil::UpdateRepNode(const QKTIRepNode_var& spIRepNode) {
  QKTDebugUtil debug("QKTRepTreeUtil::UpdateRepNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_RETURN_ERROR(QKTMessageUtil::FunctionalityNotImplemented());
}
