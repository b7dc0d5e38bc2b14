// PDM window refresh and action stamping: the roots of a PDM window's navigation box follow
// the root rep nodes of its container, every tree element of a shown rep node is refreshed and
// the title rebuilt; the current action index is stamped on the PDM nodes behind rep nodes.
#include <memory>

#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmWindow.h"
#include "CATIGraphNode.h"
#include "CATINavigElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATNavigBox.h"
#include "CATNavigController.h"
#include "QKTDocUtil.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTFailureChecks.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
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
  CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow = dynamic_cast<CATFrmNavigGraphicWindow*>(pFrmWindow);
  QKT_ASSERT(pFrmNavigGraphicWindow != NULL);
  if (bUpdateRootNodeList) {
    QKT_CHECK_HR(UpdateRepRootNodeListInQktWindow(pFrmNavigGraphicWindow, bResortRootNodes),
                 "UpdateRepRootNodeListInQktWindow");
  }
  QKT_CHECK_HR(UpdateExistingRepNodesInQktWindow(pFrmNavigGraphicWindow), "UpdateExistingRepNodesInQktWindow");
  QKTIQktFrmWindow_var spIQktFrmWindow(pFrmWindow);
  QKT_CHECK_VAR(spIQktFrmWindow);
  QKT_CHECK_HR(spIQktFrmWindow->UpdateWindowTitle(), "UpdateWindowTitle");
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::UpdateRepRootNodeListInQktWindow(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow,
                                                         const unsigned char& bResortRootNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::UpdateRepRootNodeListInQktWindow", 0);
  QKT_ASSERT(pFrmNavigGraphicWindow != NULL);
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(QKTDocUtil::GetRepNodeContainer(pFrmNavigGraphicWindow, &spIRepNodeCont), "GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  // Every root rep node of the container, whatever the window shows.
  CATListValCATBaseUnknown_var QktContainerRepRootNodes;
  const unsigned char bOnlyAffectedByCurrentAction = 0, bIgnoreWindow = 1;
  QKT_CHECK_HR(spIRepNodeCont->GetRepRootNodes(&QktContainerRepRootNodes, bOnlyAffectedByCurrentAction, bIgnoreWindow),
               "GetRepRootNodes");
  CATNavigBox* pNavigBox = pFrmNavigGraphicWindow->GetNavigBox();
  QKT_ASSERT(pNavigBox != NULL);

  CATListValCATBaseUnknown_var Fitting, SurplusContainerRoots, SurplusBoxRoots;
  std::unique_ptr<CATListValCATBaseUnknown_var> pBoxRoots(pNavigBox->GetAllRoots());
  if (pBoxRoots) {
    QKT_CHECK_HR(CompareRepRootNodes(QktContainerRepRootNodes, *pBoxRoots, &Fitting, &SurplusContainerRoots,
                                     &SurplusBoxRoots),
                 "CompareRepRootNodes");
  } else {
    SurplusContainerRoots = QktContainerRepRootNodes;
  }

  if (bResortRootNodes) {
    // The roots the current action affected are found before the box is emptied, so that a
    // failing test leaves the box as it was.
    CATListValCATBaseUnknown_var Affected, Others;
    for (int i = 1; i <= Fitting.Size(); i++) {
      QKTIRepNode_var spIRepNode = Fitting[i];
      QKT_CHECK_VAR(spIRepNode);
      unsigned char bIsAffected = 0;
      QKT_CHECK_HR(spIRepNode->PdmNodeIsIsAffectedByCurrentAction(&bIsAffected), "PdmNodeIsIsAffectedByCurrentAction");
      (bIsAffected ? Affected : Others).Append(Fitting[i]);
    }
    pNavigBox->RemoveAllRoots();
    for (const CATListValCATBaseUnknown_var* pList : {&SurplusContainerRoots, &Affected, &Others})
      for (int i = 1; i <= pList->Size(); i++) pNavigBox->AddRoot((*pList)[i]);
  } else {
    for (int i = 1; i <= SurplusBoxRoots.Size(); i++) pNavigBox->RemoveRoot(SurplusBoxRoots[i]);
    for (int i = 1; i <= SurplusContainerRoots.Size(); i++) pNavigBox->AddRoot(SurplusContainerRoots[i]);
  }
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::UpdateExistingRepNodesInQktWindow(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) {
  QKTDebugUtil debug("QKTRepTreeUtil::UpdateExistingRepNodesInQktWindow", 0);
  QKT_ASSERT(pFrmNavigGraphicWindow != NULL);
  CATNavigBox* pNavigBox = pFrmNavigGraphicWindow->GetNavigBox();
  QKT_ASSERT(pNavigBox != NULL);
  std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(pNavigBox->GetAllRoots());
  if (!pRoots) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var RepNodes = *pRoots;
  for (int i = 1; i <= pRoots->Size(); i++) {
    QKTIRepNode_var spIRepNode = (*pRoots)[i];
    QKT_CHECK_VAR(spIRepNode);
    CATListValCATBaseUnknown_var Descendants;
    QKT_CHECK_HR(spIRepNode->GetAllChildren(&Descendants), "GetAllChildren");
    RepNodes.Append(Descendants);
  }
  QKT_CHECK_HR(UpdateRepNodes(RepNodes), "UpdateRepNodes");
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::UpdateRepNode(const QKTIRepNode_var& spIRepNode) {
  QKTDebugUtil debug("QKTRepTreeUtil::UpdateRepNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  // A rep node that no window shows has no tree element to refresh; the others still are.
  unsigned char bWindowExists = 0;
  QKT_CHECK_HR(spIRepNode->FrmWindowPtrExists(&bWindowExists), "FrmWindowPtrExists");
  if (!bWindowExists) {
    QKT_TRACE("QKTRepTreeUtil::UpdateRepNode -> rep node without window, nothing to refresh");
    QKT_RETURN_OK;
  }
  CATFrmWindow* pFrmWindow = NULL;
  QKT_CHECK_HR(spIRepNode->GetFrmWindowPtr(&pFrmWindow), "GetFrmWindowPtr");
  CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow = dynamic_cast<CATFrmNavigGraphicWindow*>(pFrmWindow);
  QKT_ASSERT(pFrmNavigGraphicWindow != NULL);
  CATNavigBox* pNavigBox = pFrmNavigGraphicWindow->GetNavigBox();
  QKT_ASSERT(pNavigBox != NULL);
  CATNavigController* pNavigController = pNavigBox->GetController();
  QKT_ASSERT(pNavigController != NULL);
  std::unique_ptr<CATListValCATBaseUnknown_var> pElements(pNavigController->GetAssociatedElements(spIRepNode));
  if (!pElements) QKT_RETURN_OK;
  for (int i = 1; i <= pElements->Size(); i++) {
    CATIGraphNode_var spIGraphNode = (*pElements)[i];
    QKT_CHECK_VAR(spIGraphNode);
    CATINavigElement_var spINavigElement = (*pElements)[i];
    QKT_CHECK_VAR(spINavigElement);
    // The first element is refreshed with its children; a further element of the same rep
    // node only redraws its own label.
    if (i == 1)
      spINavigElement->Update();
    else
      spINavigElement->Update(0);
  }
  QKT_RETURN_OK;
}
