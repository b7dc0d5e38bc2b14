// The PDM window of a container: binding and unbinding, handing the window to every rep node,
// refreshing it, and the test whether the window's own root list can be trusted.
#include "QKTERepNodeContOnRepNodeCont.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"

HRESULT QKTERepNodeContOnRepNodeCont::SetQktFrmWindowPtr(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::SetQktFrmWindowPtr", 0);
  QKT_ASSERT(pFrmNavigGraphicWindow != NULL);
  // Binding needs the host's navigation window, which this library does not have yet.
  QKT_RETURN_ERROR(QKTMessageUtil::FunctionalityNotImplemented());
}

HRESULT QKTERepNodeContOnRepNodeCont::GetQktFrmWindowPtr(CATFrmNavigGraphicWindow** ppFrmNavigGraphicWindow) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::GetQktFrmWindowPtr", 0);
  QKT_ASSERT(ppFrmNavigGraphicWindow != NULL);
  *ppFrmNavigGraphicWindow = m_pQktFrmNavigGraphicWindow;
  QKT_ASSERT(*ppFrmNavigGraphicWindow != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::SetQktFrmWindowPtrToNull() {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::SetQktFrmWindowPtrToNull", 0);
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
  (void)bUpdateRootNodeList;
  (void)bResortRootNodes;
  if (!m_pQktFrmNavigGraphicWindow) QKT_RETURN_OK;
  QKT_RETURN_ERROR(QKTMessageUtil::FunctionalityNotImplemented());
}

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

HRESULT QKTERepNodeContOnRepNodeCont::QktWindowContainsValidNodes(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow,
                                                                  unsigned char* pbContainsValidNodes) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::QktWindowContainsValidNodes", 0);
  QKT_ASSERT(pbContainsValidNodes != NULL);
  *pbContainsValidNodes = FALSE;
  (void)pFrmNavigGraphicWindow;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::GetWindowRoots(CATListValCATBaseUnknown_var* pRoots) {
  QKT_ASSERT(pRoots != NULL);
  pRoots->RemoveAll();
  QKT_RETURN_ERROR(QKTMessageUtil::FunctionalityNotImplemented());
}

CATFrmWindow* QKTERepNodeContOnRepNodeCont::FrameWindow() const { return NULL; }

void QKTERepNodeContOnRepNodeCont::WatchWindow(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow) {
  (void)pFrmNavigGraphicWindow;
}

void QKTERepNodeContOnRepNodeCont::UnwatchWindow() {}

void QKTERepNodeContOnRepNodeCont::OnWindowDeleted(CATCallbackEvent, void*, CATNotification*, CATSubscriberData,
                                                   CATCallback) {
  // The window is gone: nothing may call through the pointer any more.
  m_pQktFrmNavigGraphicWindow = NULL;
  if (FAILED(SetFrmWindowPtrToAllContainedRepNodes()))
    QKT_TRACE("QKTERepNodeContOnRepNodeCont::OnWindowDeleted -> SetFrmWindowPtrToAllContainedRepNodes !");
}
