/*
 * Keeps a window whose content is a tree of rep nodes in a navigation box, and brings that tree up
 * to date on request. A QKTUpdateQktWindowNotif reaches AnalyseNotification, which passes its flag
 * through UpdateWindow to UpdateNavigBox. There the flag chooses between fetching the roots anew
 * and refreshing the nodes already shown, the latter through UpdateRepNodes. The update methods
 * hand failures up as an HRESULT, and AnalyseNotification turns a failed one into a throw.
 */
#include "QKTFrmWindow.h"

#include "CATDlgDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATIGraphNode.h"
#include "CATINavigElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATNavigBox.h"
#include "CATNavigController.h"
#include "CATNotification.h"
#include "CATViewer.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIRepNodeCont.h"
#include "QKTPromptUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTUpdateQktWindowNotif.h"

QKTFrmWindow::QKTFrmWindow(const CATUnicodeString& iusName, CATFrmEditor* ipFrmEditor, CATDlgDocument* ipDlgDocument)
    : CATFrmWindow(ipFrmEditor, iusName),
      m_usWindowName(iusName),
      m_pFrmEditor(ipFrmEditor),
      m_pDlgDocument(ipDlgDocument) {
  QKTDebugUtil debug("QKTFrmWindow::QKTFrmWindow", 0);
  CATTry {
    m_pNavigViewer.reset(new CATViewer());
    QKT_ASSERT_THROW(m_pNavigViewer != NULL);
    m_pNavigBox.reset(new CATNavigBox());
    QKT_ASSERT_THROW(m_pNavigBox != NULL);
    CATNavigController* pNavigController = m_pNavigBox->GetController();
    QKT_ASSERT_THROW(pNavigController != NULL);
    pNavigController->SetDepth(-1);
  }
  // A failed step is shown and goes no further, so the window object still comes into being.
  // m_pNavigBox may then be null, which is why the methods below test it before use.
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

QKTFrmWindow::~QKTFrmWindow() {
  QKTDebugUtil debug("QKTFrmWindow::~QKTFrmWindow", 0);
  // The box's nodes let go of their rep nodes while the window is whole.
  if (m_pNavigBox) m_pNavigBox->RemoveAllRoots();
}

CATNotifPropagationMode QKTFrmWindow::AnalyseNotification(CATCommand* ipFromCommand, CATNotification* ipNotification) {
  QKTDebugUtil debug("QKTFrmWindow::AnalyseNotification", 0);
  // A notification of another class gives a null pUpdate and goes on to the father. Past the name
  // test pUpdate is not null, so it can be dereferenced further down.
  QKTUpdateQktWindowNotif* pUpdate = dynamic_cast<QKTUpdateQktWindowNotif*>(ipNotification);
  const CATUnicodeString usName = pUpdate ? pUpdate->GetNotificationName() : CATUnicodeString();
  if (usName != "QKTUpdateQktWindowNotif") return CATNotifTransmitToFather;
  QKT_TRACE("QKTFrmWindow::AnalyseNotification");
  QKT_TRACE(CATUnicodeString("pFromCommand->GetName:") +
            (ipFromCommand ? CATUnicodeString(ipFromCommand->GetName().CastToCharPtr()) : CATUnicodeString(" NULL")));
  QKT_TRACE("pNotification->GetNotificationName:" + usName);
  QKT_TRACE(CATUnicodeString("pNotification->ClassName:") + CATNotification::ClassName());
  // The return type has no room for an HRESULT, so a failed update leaves this method as a throw.
  QKT_CHECK_HR_THROW(UpdateWindow(pUpdate->RecreateRootNodes() ? 1 : 0), "UpdateWindow");
  return CATNotifDontTransmitToFather;
}

CATFrmWindow* QKTFrmWindow::DuplicateWindow() {
  QKTDebugUtil debug("QKTFrmWindow::DuplicateWindow", 0);
  return NULL;
}

void QKTFrmWindow::DeleteWindow() { QKTDebugUtil debug("QKTFrmWindow::DeleteWindow", 0); CATFrmWindow::DeleteWindow(); }

CATFrmEditor* QKTFrmWindow::GetEditor() { return m_pFrmEditor; }
CATViewer* QKTFrmWindow::GetGraphicViewer() { return NULL; }
// The window keeps ownership of the box and of the viewer below; callers get plain pointers that
// end with the window and must not delete them.
CATNavigBox* QKTFrmWindow::GetNavigBox() { return m_pNavigBox.get(); }
CATViewer* QKTFrmWindow::GetNavigViewer() { return m_pNavigViewer.get(); }

HRESULT QKTFrmWindow::UpdateWindow(unsigned char ibRecreateRootNodes) {
  QKTDebugUtil debug("QKTFrmWindow::UpdateWindow", 0);
  QKT_CHECK_HR(UpdateNavigBox(ibRecreateRootNodes), "UpdateNavigBox");
  QKT_RETURN_OK;
}

// With the flag set, the roots are replaced by those of the rep node container. Without it the
// roots stay, and they and their children are redrawn in place.
HRESULT QKTFrmWindow::UpdateNavigBox(unsigned char ibRecreateRootNodes) {
  QKTDebugUtil debug("QKTFrmWindow::UpdateNavigBox", 0);
  QKT_ASSERT(m_pNavigBox != NULL);
  if (ibRecreateRootNodes) {
    CATFrmEditor* pFrmEditor = GetEditor();
    QKT_ASSERT(pFrmEditor != NULL);
    QKTIRepNodeCont_var spIRepNodeCont;
    QKT_CHECK_HR(QKTDocUtil::GetRepNodeContainer(this, &spIRepNodeCont), "QKTDocUtil::GetRepNodeContainer");
    QKT_CHECK_VAR(spIRepNodeCont);
    CATListValCATBaseUnknown_var RootNodes;
    QKT_CHECK_HR(spIRepNodeCont->GetRepRootNodes(&RootNodes, FALSE, FALSE), "spIRepNodeCont->GetRepRootNodes");
    // The old roots go only after the new list has been fetched, so a failure above leaves the
    // tree as it was.
    m_pNavigBox->RemoveAllRoots();
    for (int i = 1; i <= RootNodes.Size(); ++i) m_pNavigBox->AddRoot(RootNodes[i]);
    QKT_RETURN_OK;
  }
  // The list handed out belongs to the caller, and the unique_ptr frees it on each way out,
  // including the early returns inside the check macros.
  const std::unique_ptr<CATListValCATBaseUnknown_var> pAllRootNodes(m_pNavigBox->GetAllRoots());
  // The box hands out no list when it has no roots: nothing to refresh.
  if (pAllRootNodes == NULL) QKT_RETURN_OK;
  // Nodes starts as a copy of the roots and is what GetAllChildren writes to. The loop counts over
  // the untouched root list, so changes to Nodes cannot alter its bounds.
  CATListValCATBaseUnknown_var Nodes = *pAllRootNodes;
  for (int i = 1; i <= pAllRootNodes->Size(); ++i) {
    QKTIRepNode_var spIRepNode((*pAllRootNodes)[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKT_CHECK_HR(spIRepNode->GetAllChildren(&Nodes), "spIRepNode->GetAllChildren");
  }
  QKT_CHECK_HR(UpdateRepNodes(Nodes), "UpdateRepNodes");
  QKT_RETURN_OK;
}

// An entry that is no rep node ends the run with a failure, while one without a single graph node
// is skipped and the rest are still updated.
HRESULT QKTFrmWindow::UpdateRepNodes(const CATListValCATBaseUnknown_var& iRepNodes) {
  QKTDebugUtil debug("QKTFrmWindow::UpdateRepNodes", 0);
  for (int i = 1; i <= iRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(iRepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    CATIGraphNode_var spIGraphNode;
    if (FAILED(GetNodeComponentFromRepNode(spIRepNode, &spIGraphNode))) {
      CATError::CATCleanLastError();  // a node shown not exactly once is passed over
      continue;
    }
    CATINavigElement_var spINavigElement(spIGraphNode);
    QKT_CHECK_VAR(spINavigElement);
    spINavigElement->Update(0);  // its own label and look
  }
  QKT_RETURN_OK;
}

// Asks the controller which tree elements stand for the rep node and succeeds for exactly one.
// With none, or with two, an assertion fails before the output is written.
HRESULT QKTFrmWindow::GetNodeComponentFromRepNode(const QKTIRepNode_var& ispIRepNode, CATIGraphNode_var* pspIGraphNode) {
  QKTDebugUtil debug("QKTFrmWindow::GetNodeComponentFromRepNode", 0);
  QKT_ASSERT(pspIGraphNode != NULL);
  CATNavigController* pNavigController = m_pNavigBox ? m_pNavigBox->GetController() : NULL;
  QKT_ASSERT(pNavigController != NULL);
  const std::unique_ptr<CATListValCATBaseUnknown_var> pAssociatedElements(
      pNavigController->GetAssociatedElements(ispIRepNode));
  QKT_ASSERT(pAssociatedElements != NULL);
  QKT_ASSERT(pAssociatedElements->Size() > 0);
  QKT_ASSERT(pAssociatedElements->Size() == 1);
  *pspIGraphNode = (*pAssociatedElements)[1];
  // The assignment above asks the element for CATIGraphNode, so an element without that interface
  // ends here as a null.
  QKT_CHECK_VAR(*pspIGraphNode);
  QKT_RETURN_OK;
}
