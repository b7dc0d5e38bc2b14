// The PDM window of a container: binding and unbinding, handing the window to every rep node,
// refreshing it, and the test whether the window's own root list can be trusted. The container
// holds the window without counting it and follows its end (WINDOW_DELETED), so a closed window
// never stays behind as a dangling pointer in the container or its rep nodes.
#include "QKTERepNodeContOnRepNodeCont.h"

#include <memory>

#include "CATFrmNavigGraphicWindow.h"
#include "CATNavigBox.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTRepTreeUtil.h"

// Binds a window in place of the present one. The old subscription must go first, because
// UnwatchWindow finds the window through m_pQktFrmNavigGraphicWindow and could not reach it after
// the assignment. Binding the same window again therefore leaves one subscription, not two.
HRESULT QKTERepNodeContOnRepNodeCont::SetQktFrmWindowPtr(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::SetQktFrmWindowPtr", 0);
  QKT_ASSERT(pFrmNavigGraphicWindow != NULL);
  UnwatchWindow();
  m_pQktFrmNavigGraphicWindow = pFrmNavigGraphicWindow;
  WatchWindow(pFrmNavigGraphicWindow);
  QKT_CHECK_HR(SetFrmWindowPtrToAllContainedRepNodes(), "SetFrmWindowPtrToAllContainedRepNodes");
  QKT_RETURN_OK;
}

// Asserts that a window is bound, so an unbound container is a failure here; QktFrmWindowPtrIsSet
// asks without that. The pointer handed out is not counted and is good only until the window ends.
HRESULT QKTERepNodeContOnRepNodeCont::GetQktFrmWindowPtr(CATFrmNavigGraphicWindow** ppFrmNavigGraphicWindow) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::GetQktFrmWindowPtr", 0);
  QKT_ASSERT(ppFrmNavigGraphicWindow != NULL);
  *ppFrmNavigGraphicWindow = m_pQktFrmNavigGraphicWindow;
  QKT_ASSERT(*ppFrmNavigGraphicWindow != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::SetQktFrmWindowPtrToNull() {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::SetQktFrmWindowPtrToNull", 0);
  // Has to come before the pointer is cleared, since UnwatchWindow does nothing once it is NULL.
  UnwatchWindow();
  m_pQktFrmNavigGraphicWindow = NULL;
  QKT_CHECK_HR(SetFrmWindowPtrToAllContainedRepNodes(), "SetFrmWindowPtrToAllContainedRepNodes");
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::QktFrmWindowPtrIsSet(unsigned char* pbFrmWindowPtrIsSet) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::QktFrmWindowPtrIsSet", 0);
  QKT_ASSERT(pbFrmWindowPtrIsSet != NULL);
  *pbFrmWindowPtrIsSet = m_pQktFrmNavigGraphicWindow != NULL ? TRUE : FALSE;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::UpdateQktWindow(const unsigned char& bUpdateRootNodeList,
                                                      const unsigned char& bResortRootNodes) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::UpdateQktWindow", 0);
  unsigned char bWindowIsSet = FALSE;
  QKT_CHECK_HR(QktFrmWindowPtrIsSet(&bWindowIsSet), "QktFrmWindowPtrIsSet");
  // A container without a window is a normal state and counts as success; leaving here also keeps
  // GetQktFrmWindowPtr from running into its assertion.
  if (!bWindowIsSet) QKT_RETURN_OK;
  CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow = NULL;
  QKT_CHECK_HR(GetQktFrmWindowPtr(&pFrmNavigGraphicWindow), "GetQktFrmWindowPtr");
  QKT_CHECK_HR(QKTRepTreeUtil::UpdateQktWindow(pFrmNavigGraphicWindow, bUpdateRootNodeList, bResortRootNodes),
               "QKTRepTreeUtil::UpdateQktWindow");
  QKT_RETURN_OK;
}

// Hands the present window pointer, NULL included, to the nodes GetAllNodes returns, so binding,
// unbinding and the end of a window share it. Callers must change m_pQktFrmNavigGraphicWindow
// first, or the nodes get the old window.
HRESULT QKTERepNodeContOnRepNodeCont::SetFrmWindowPtrToAllContainedRepNodes() {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::SetFrmWindowPtrToAllContainedRepNodes", 0);
  CATListValCATBaseUnknown_var AllNodes;
  QKT_CHECK_HR(GetAllNodes(&AllNodes), "GetAllNodes");
  CATFrmWindow* pFrmWindow = FrameWindow();
  for (int i = 1; i <= AllNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(AllNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKT_CHECK_HR(spIRepNode->SetFrmWindowPtr(pFrmWindow), "spIRepNode->SetFrmWindowPtr");
  }
  QKT_RETURN_OK;
}

namespace {
// The roots of a window's navigation box, copied; false when the window has no box or no list.
bool CopyNavigBoxRoots(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow, CATListValCATBaseUnknown_var* pRoots) {
  pRoots->RemoveAll();
  if (!pFrmNavigGraphicWindow) return false;
  CATNavigBox* pNavigBox = pFrmNavigGraphicWindow->GetNavigBox();
  if (!pNavigBox) return false;
  // The unique_ptr takes over the list from GetAllRoots and deletes it on each way out, so only
  // the copy in pRoots lives on.
  const std::unique_ptr<CATListValCATBaseUnknown_var> pList(pNavigBox->GetAllRoots());
  if (!pList) return false;
  *pRoots = *pList;
  return true;
}
}  // namespace

// Answers TRUE only if the window has at least one root and each root is a rep node with a PDM
// node; a lone default node does not count. With three roots of which the second has lost its PDM
// node, the answer is FALSE. A failing GetPdmNode is part of the answer, whereas a failing
// IsRepDefaultNode is passed on as an error.
HRESULT QKTERepNodeContOnRepNodeCont::QktWindowContainsValidNodes(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow,
                                                                  unsigned char* pbContainsValidNodes) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::QktWindowContainsValidNodes", 0);
  QKT_ASSERT(pbContainsValidNodes != NULL);
  *pbContainsValidNodes = FALSE;
  CATListValCATBaseUnknown_var Roots;
  if (!CopyNavigBoxRoots(pFrmNavigGraphicWindow, &Roots) || Roots.Size() == 0) QKT_RETURN_OK;
  if (Roots.Size() == 1) {
    QKTIRepNode_var spIRepNodeOnRootNode(Roots[1]);
    if (!spIRepNodeOnRootNode) QKT_RETURN_OK;
    unsigned char bIsDefault = FALSE;
    QKT_CHECK_HR(spIRepNodeOnRootNode->IsRepDefaultNode(&bIsDefault), "spIRepNodeOnRootNode->IsRepDefaultNode");
    if (bIsDefault) QKT_RETURN_OK;
  }
  for (int i = 1; i <= Roots.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnRootNode(Roots[i]);
    if (!spIRepNodeOnRootNode) QKT_RETURN_OK;
    QKTIPdmNode_var spIPdmNode;
    if (FAILED(spIRepNodeOnRootNode->GetPdmNode(&spIPdmNode, FALSE, NULL)) || !spIPdmNode) QKT_RETURN_OK;
  }
  *pbContainsValidNodes = TRUE;
  QKT_RETURN_OK;
}

// A missing window or navigation box is asserted here, because CopyNavigBoxRoots returns false for
// these just as for a missing list, and the caller would take them for a window without roots.
HRESULT QKTERepNodeContOnRepNodeCont::GetWindowRoots(CATListValCATBaseUnknown_var* pRoots) {
  QKT_ASSERT(pRoots != NULL);
  pRoots->RemoveAll();
  QKT_ASSERT(m_pQktFrmNavigGraphicWindow);
  CATNavigBox* pNavigBox = m_pQktFrmNavigGraphicWindow->GetNavigBox();
  QKT_ASSERT(pNavigBox != NULL);
  // No list means no roots.
  (void)CopyNavigBoxRoots(m_pQktFrmNavigGraphicWindow, pRoots);
  QKT_RETURN_OK;
}

CATFrmWindow* QKTERepNodeContOnRepNodeCont::FrameWindow() const { return m_pQktFrmNavigGraphicWindow; }

void QKTERepNodeContOnRepNodeCont::WatchWindow(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) {
  if (!pFrmNavigGraphicWindow) return;
  // The subscription is made on the CATFrmWindow base pointer, the same one UnwatchWindow uses to
  // take it back.
  CATFrmWindow* pFrmWindow = pFrmNavigGraphicWindow;
  ::AddCallback(this, pFrmWindow, CATFrmWindow::WINDOW_DELETED(), &QKTERepNodeContOnRepNodeCont::OnWindowDeleted);
}

// Needs the old pointer still in place. The call names the container and the window but no event,
// so it is not limited to the WINDOW_DELETED subscription.
void QKTERepNodeContOnRepNodeCont::UnwatchWindow() {
  if (!m_pQktFrmNavigGraphicWindow) return;
  CATFrmWindow* pFrmWindow = m_pQktFrmNavigGraphicWindow;
  ::RemoveSubscriberCallbacks(this, pFrmWindow);
}

void QKTERepNodeContOnRepNodeCont::OnWindowDeleted(CATCallbackEvent, void*, CATNotification*, CATSubscriberData,
                                                   CATCallback) {
  // The window is ending: nothing may call through the pointer any more. Its manager goes with
  // it, and the subscription with the manager.
  m_pQktFrmNavigGraphicWindow = NULL;
  // A callback has no result to return, so a failure is only traced; the container's own pointer
  // is already NULL by then.
  if (FAILED(SetFrmWindowPtrToAllContainedRepNodes()))
    QKT_TRACE("QKTERepNodeContOnRepNodeCont::OnWindowDeleted -> SetFrmWindowPtrToAllContainedRepNodes !");
}
