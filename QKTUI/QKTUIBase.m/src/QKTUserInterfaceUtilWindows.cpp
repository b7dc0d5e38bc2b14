// Showing a server result in a PDM window, and the callbacks of window subscribers.
#include "CATCallbackManager.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIEditor.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The result display behind the ShowResultInWindow hook.
HRESULT ShowResultInPdmWindow(const CATIDOMDocument_var& ispDocument, unsigned char& ibUpdateRepTrees,
                              unsigned char& ibUpdateRootNodeList, unsigned char& ibReorderRootNodes,
                              unsigned char& ibOpenNewWindow, CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                              CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                              QKTIQktFrmWindow_var* pspIQktFrmWindowOnUpdatedWindow) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::ShowResultInPdmWindow", 0);
  // Each fallback below ends here. The three update flags of the caller are not passed on, because
  // OpenNewQktWindow fixes its own.
  const auto OpenNew = [&]() {
    return QKTUserInterfaceUtil::OpenNewQktWindow(ispDocument, pNewRelationRepNodes, pNewObjectRepNodes,
                                                  pspIQktFrmWindowOnUpdatedWindow);
  };
  // The checks run from cheapest to most specific, and each one that finds the current window
  // unusable returns through OpenNew. Only a window that passes them all is updated in place.
  if (ibOpenNewWindow) return OpenNew();
  if (CATFrmEditor::GetCurrentEditor() == NULL) return OpenNew();
  CATFrmWindow* pFrmWindow = NULL;
  if (FAILED(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow)) || pFrmWindow == NULL) {
    CATError::CATCleanLastError();  // no current window: a new one shows the result
    return OpenNew();
  }
  // A hidden window is shown before the remaining checks, so it stays visible even when one of
  // them leads to a new window.
  if (pFrmWindow->GetVisibility() == CATDlgHide) {
    QKT_TRACE("QKTUserInterfaceUtil::ShowResultInWindow -> Visibility == CATDlgHide -> setting visibility to CATDlgShow");
    pFrmWindow->SetVisibility(CATDlgShow);
  }
  // The handle is built by asking the frame window for the QKTIQktFrmWindow interface. It is null
  // when the current window is of another kind, such as a plain CATIA document window, and the
  // result must then go elsewhere.
  QKTIQktFrmWindow_var spIQktFrmWindow(pFrmWindow);
  if (!spIQktFrmWindow) return OpenNew();
  // Fetched only as a probe: UpdateQktWindowContent gets the container again itself. Without this
  // test, a window lacking a container would fail there with an error instead of falling back to a
  // new window.
  QKTIRepNodeCont_var spIRepNodeCont;
  if (FAILED(spIQktFrmWindow->GetRepNodeContainer(&spIRepNodeCont)) || !spIRepNodeCont) {
    CATError::CATCleanLastError();  // an inert window: a new one shows the result
    return OpenNew();
  }
  unsigned char bIsMinimized = FALSE;
  // Unlike the probes above, a failure here is reported to the caller and does not open a new
  // window.
  QKT_CHECK_HR(QKTUserInterfaceUtil::WindowIsMinimized(pFrmWindow, &bIsMinimized),
               "QKTUserInterfaceUtil::WindowIsMinimized");
  if (bIsMinimized) return OpenNew();
  QKT_CHECK_HR(QKTUserInterfaceUtil::UpdateQktWindowContent(ispDocument, &spIQktFrmWindow, pNewRelationRepNodes,
                                                            pNewObjectRepNodes, ibUpdateRepTrees, ibUpdateRootNodeList,
                                                            ibReorderRootNodes),
               "QKTUserInterfaceUtil::UpdateQktWindowContent");
  // Written only once the update has succeeded, so a caller must not read a window from it after a
  // failure. Null means the caller does not need the window.
  if (pspIQktFrmWindowOnUpdatedWindow != NULL) *pspIQktFrmWindowOnUpdatedWindow = spIQktFrmWindow;
  QKT_RETURN_OK;
}

// The forms reach the result display through their hook, filled when the library loads.
const bool s_bWindowsHookFilled =
    QKTUserInterfaceUtil::FillHooks([](QKTUserInterfaceHooks& ioHooks) { ioHooks.ShowResultInWindow = &ShowResultInPdmWindow; });

}  // namespace

// Creates a document with its window, then fills it through the same UpdateQktWindowContent that
// serves existing windows. The window handed back is the new one, set only after the filling
// succeeded.
HRESULT QKTUserInterfaceUtil::OpenNewQktWindow(const CATIDOMDocument_var& ispDocument,
                                               CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                               CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                               QKTIQktFrmWindow_var* pspIQktFrmWindowOnUpdatedWindow) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::OpenNewQktWindow", 0);
  QKTIQktFrmWindow_var spIQktFrmWindow;
  QKT_CHECK_HR(QKTDocUtil::CreateNewQktDocument(&spIQktFrmWindow, NULL), "QKTDocUtil::CreateNewQktDocument");
  // A new window has no trees yet, so trees and root list are both requested whatever the original
  // caller asked for; reordering the roots is left off.
  QKT_CHECK_HR(UpdateQktWindowContent(ispDocument, &spIQktFrmWindow, pNewRelationRepNodes, pNewObjectRepNodes, TRUE,
                                      TRUE, FALSE),
               "QKTUserInterfaceUtil::UpdateQktWindowContent");
  if (pspIQktFrmWindowOnUpdatedWindow != NULL) *pspIQktFrmWindowOnUpdatedWindow = spIQktFrmWindow;
  QKT_RETURN_OK;
}

// Merges the server document into the global PDM graph, redraws the representations of the nodes
// concerned, and then optionally rebuilds this window's trees. The merge must come first, since
// both later steps show what the graph holds. The root list and reorder flags, like the two lists
// for new nodes, matter only when ibUpdateRepTrees is set.
HRESULT QKTUserInterfaceUtil::UpdateQktWindowContent(const CATIDOMDocument_var& ispDocument,
                                                     QKTIQktFrmWindow_var* pspIQktFrmWindow,
                                                     CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                                     CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                                     const unsigned char& ibUpdateRepTrees,
                                                     const unsigned char& ibUpdateRootNodeList,
                                                     const unsigned char& ibReorderRootNodes) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::UpdateQktWindowContent", 0);
  QKT_ASSERT(pspIQktFrmWindow != NULL);
  QKT_CHECK_VAR(*pspIQktFrmWindow);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  // The graph is shared by the whole session and not owned by the window, so the merge takes
  // effect even if a later step fails.
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
               "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATBaseUnknown_var ObjNodes, RelNodes;
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(ispDocument, &ObjNodes, &RelNodes), "spIPdmNodeCont->UpdatePdmGraph");
  // Objects and relations get the same treatment, objects first. This redraw does not depend on
  // ibUpdateRepTrees, so changed nodes are refreshed even when the trees are left as they are.
  for (const CATListValCATBaseUnknown_var* pNodes : {&ObjNodes, &RelNodes}) {
    // CATIA lists count from 1, hence the start at 1 and the inclusive end; an empty list skips
    // the loop.
    for (int i = 1; i <= pNodes->Size(); ++i) {
      QKTIPdmNode_var spIPdmNode((*pNodes)[i]);
      QKT_CHECK_VAR(spIPdmNode);
      QKT_CHECK_HR(spIPdmNode->RedrawRepNodes(FALSE), "spIPdmNode->RedrawRepNodes");
    }
  }
  if (ibUpdateRepTrees) {
    QKTIRepNodeCont_var spIRepNodeCont;
    QKT_CHECK_HR((*pspIQktFrmWindow)->GetRepNodeContainer(&spIRepNodeCont), "(*pspIQktFrmWindow)->GetRepNodeContainer");
    QKT_CHECK_VAR(spIRepNodeCont);
    // An empty relation info, as this path has no particular relation to hand to the tree update.
    const QKTNodeRelationInfo NoRelations;
    QKT_CHECK_HR(spIRepNodeCont->UpdateAllRepTrees(ibUpdateRootNodeList, ibReorderRootNodes, NoRelations,
                                                   pNewRelationRepNodes, pNewObjectRepNodes, TRUE),
                 "spIRepNodeCont->UpdateAllRepTrees");
  }
  QKT_RETURN_OK;
}

// Judges by the window's dimensions alone, without asking for a window state. Both pointers are
// required, and the result is written only after the dimensions are read.
HRESULT QKTUserInterfaceUtil::WindowIsMinimized(CATFrmWindow* pFrmWindow, unsigned char* pbIsMinimized) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::WindowIsMinimized", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  QKT_ASSERT(pbIsMinimized != NULL);
  CATDlgRect Rect;
  // Both extents must be zero or less: 0 by 0 gives TRUE, while 0 by 300 gives FALSE.
  pFrmWindow->GetRectDimensions(&Rect);
  *pbIsMinimized = (Rect.dx <= 0 && Rect.dy <= 0) ? TRUE : FALSE;
  QKT_RETURN_OK;
}

// Drops the callbacks that the subscriber holds on the publisher. A null publisher stands for the
// current layout; a null subscriber is not accepted.
HRESULT QKTUserInterfaceUtil::RemoveAllCallbacks(CATBaseUnknown* pBaseUnknownOnEventSubscriber,
                                                 CATFrmLayout* pBaseUnknownOnEventPublisher) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::RemoveAllCallbacks", 0);
  CATTry {
    QKT_ASSERT_THROW(pBaseUnknownOnEventSubscriber != NULL);
    if (pBaseUnknownOnEventPublisher == NULL) pBaseUnknownOnEventPublisher = CATFrmLayout::GetCurrentLayout();
    QKT_ASSERT_THROW(pBaseUnknownOnEventPublisher != NULL);
    (void)::RemoveSubscriberCallbacks(pBaseUnknownOnEventSubscriber, pBaseUnknownOnEventPublisher);  // how many: not needed
  }
  // The error ends here as a trace line and the method still returns success, so callers cannot
  // tell from the result whether callbacks were removed.
  CATCatch(CATError, pError) { QKT_TRACE("QKTUserInterfaceUtil::RemoveAllCallbacks -> [" + pError->GetNLSMessage() + "] !"); }
  CATEndTry;
  QKT_RETURN_OK;
}
