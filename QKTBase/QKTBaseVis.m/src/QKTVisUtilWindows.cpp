// Path elements, window lists, the PDM and CATIA windows of a highlight, and the model bounding
// box of a product or part window.
#include <memory>

#include "CATBaseUnknown.h"
#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIBuildPath.h"
#include "CATIDocId.h"
#include "CATIModelEvents.h"
#include "CATIProduct.h"
#include "CATIRedrawEvent.h"
#include "CATMathBox.h"
#include "CATModify.h"
#include "CATPathElement.h"
#include "CATRepPath.h"
#include "CATSupport.h"
#include "CATUnicodeString.h"
#include "CATViewer.h"
#include "CATViewpoint.h"
#include "CATVisManager.h"
#include "QKTBoundingBox.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTInfoUtil.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTRepTreeUtil.h"
#include "QKTVisUtil.h"

namespace {
// Counted pointers of the host: the reference is released when the holder ends.
struct ReleaseUnknown {
  // The parameter is the common base class, so the same deleter serves any counted host class a
  // unique_ptr is declared with. Release gives back one reference only; the object lives on while
  // others hold it.
  void operator()(CATBaseUnknown* p) const {
    if (p) p->Release();
  }
};
using PathElementPtr = std::unique_ptr<CATPathElement, ReleaseUnknown>;

// The object a path element stands for is its last one; an empty path or a last object without
// the wanted interface hands back a null handle and fails.
template <class VarT>
HRESULT LeafOfPath(const CATPathElement& iPathElement, VarT* pspLeaf) {
  *pspLeaf = NULL_var;
  // Path elements are indexed from 0, unlike the host lists in this code, which run from 1 to
  // Size(). A path of three elements has its leaf at index 2, and an empty path would lead to
  // index -1, so the size is tested first.
  if (iPathElement.GetSize() == 0) QKT_RETURN_FAIL;
  *pspLeaf = iPathElement[iPathElement.GetSize() - 1];
  if (!*pspLeaf) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// The path element behind a handle, or NULL when the object is no path element (anything else is
// refused instead of being misread).
const CATPathElement* PathElementBehind(const CATBaseUnknown_var& spBaseUnknown) {
  // The raw pointer is borrowed from the handle and no reference is added, so it may be used only
  // while the caller's handle keeps the object alive. A null handle also ends as NULL, because
  // dynamic_cast passes a null pointer through.
  return dynamic_cast<const CATPathElement*>((CATBaseUnknown*)spBaseUnknown);
}

// Whether a root rep node matches the kind and identifier of a highlight.
HRESULT RootMatches(const QKTIRepNode_var& spIRepNode, const QKTRootRepNodeType& iType,
                    const CATUnicodeString& iusIdentifier, bool* pbMatches) {
  *pbMatches = false;
  // Both the flag and the text decide the match. A part node with the value "P1" matches the part
  // identifier "P1" but not "P2", and a node whose flag stays 0 does not match even if the texts
  // are equal.
  unsigned char bIs = 0;
  CATUnicodeString usValue;
  switch (iType) {
    case QKT_ROOT_REP_NODE_TYPE_PART:
      QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartNode(spIRepNode, &bIs, &usValue),
                   "QKTRepTreeUtil::RepresentsPdmPartNode");
      break;
    case QKT_ROOT_REP_NODE_TYPE_CATIA_FILE:
      QKT_CHECK_HR(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNode, &bIs, &usValue),
                   "QKTRepTreeUtil::RepresentsCatiaFileNode");
      break;
    default:
      QKT_RETURN_OK;  // any other kind matches no root rep node
  }
  *pbMatches = bIs && usValue == iusIdentifier;
  QKT_RETURN_OK;
}

// Goes from the window to its rep node container and from there to the root nodes. The callers use
// the size of the list to tell windows with one root from windows with several.
HRESULT RootRepNodesOf(CATFrmWindow* pQktFrmWindow, CATListValCATBaseUnknown_var* pRootRepNodes) {
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(QKTDocUtil::GetRepNodeContainer(pQktFrmWindow, &spIRepNodeCont), "QKTDocUtil::GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  QKT_CHECK_HR(spIRepNodeCont->GetRepRootNodes(pRootRepNodes, 0, 0), "GetRepRootNodes");
  QKT_RETURN_OK;
}
}  // namespace

// ---- Path elements ----------------------------------------------------------------------------

HRESULT QKTVisUtil::GetPathElementPtrFromNode(const CATBaseUnknown_var& spBaseUnknownOnNode, CATFrmEditor* pFrmEditor,
                                              CATPathElement** ppPathElement) {
  // On success the caller owns one reference to the path and has to release it, whichever of the
  // two ways below built it. The path is either built by the node itself in the context of the
  // editor, or made from the node alone.
  QKTDebugUtil debug("QKTVisUtil::GetPathElementPtrFromNode", 0);
  QKT_CHECK_VAR(spBaseUnknownOnNode);
  QKT_ASSERT(pFrmEditor != NULL);
  QKT_ASSERT(ppPathElement != NULL);
  *ppPathElement = NULL;
  // Constructing the handle asks the node for the interface. It stays null when the node does not
  // offer it, and the method then goes straight to the plain path at the end.
  CATIBuildPath_var spIBuildPath(spBaseUnknownOnNode);
  if (!!spIBuildPath) {
    // The context path starts at the object that is active in the editor's user interface. It is
    // needed only for this call, and its holder releases it on success and on failure alike.
    PathElementPtr pContext(new CATPathElement(pFrmEditor->GetUIActiveObject()));
    if (SUCCEEDED(spIBuildPath->ExtractPathElement(pContext.get(), ppPathElement))) {
      QKT_ASSERT((*ppPathElement) != NULL);
      QKT_RETURN_OK;
    }
    if (*ppPathElement != NULL) {  // a failed build hands nothing over
      (*ppPathElement)->Release();
      *ppPathElement = NULL;
    }
  }
  *ppPathElement = new CATPathElement(spBaseUnknownOnNode);
  // The path made here has the node as its single element. A caller that needs the ancestors as
  // well cannot count on finding them in it.
  QKT_RETURN_OK;
}

// The rep node supplies its own editor, so the caller needs no window or editor at hand. The
// reference to the resulting path passes to the caller, as in GetPathElementPtrFromNode.
HRESULT QKTVisUtil::GetPathElementPtrFromQktRepNode(const QKTIRepNode_var& spIRepNode, CATPathElement** ppPathElement) {
  QKTDebugUtil debug("QKTVisUtil::GetPathElementPtrFromQktRepNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(ppPathElement != NULL);
  CATFrmEditor* pFrmEditor = NULL;
  QKT_CHECK_HR(spIRepNode->GetFrmEditorPtr(&pFrmEditor), "GetFrmEditorPtr");
  QKT_CHECK_HR(GetPathElementPtrFromNode(spIRepNode, pFrmEditor, ppPathElement), "QKTVisUtil::GetPathElementPtrFromNode");
  QKT_RETURN_OK;
}

// Only the last element is considered. If it does not offer QKTIRepNode, the call fails even when
// an element above it would.
HRESULT QKTVisUtil::GetQktRepNodeFromPathElementObj(const CATPathElement& iPathElement, QKTIRepNode_var* pspIRepNode) {
  QKTDebugUtil debug("QKTVisUtil::GetQktRepNodeFromPathElementObj", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  return LeafOfPath(iPathElement, pspIRepNode);
}

HRESULT QKTVisUtil::GetQktRepNodeFromPathElementObj(const CATBaseUnknown_var& spBaseUnknownOnPathElement,
                                                    QKTIRepNode_var* pspIRepNode) {
  QKTDebugUtil debug("QKTVisUtil::GetQktRepNodeFromPathElementObj", 0);
  QKT_CHECK_VAR(spBaseUnknownOnPathElement);
  QKT_ASSERT(pspIRepNode != NULL);
  const CATPathElement* pPathElement = PathElementBehind(spBaseUnknownOnPathElement);
  // The handle may refer to any kind of object, and the cast gives NULL for one that is no path
  // element. The test has to come before the copy below, which dereferences the pointer.
  QKT_ASSERT(pPathElement != NULL);
  const CATPathElement PathElement(*pPathElement);
  // The argument is a CATPathElement and not a handle, so this picks the other overload and does
  // not call itself again.
  if (FAILED(GetQktRepNodeFromPathElementObj(PathElement, pspIRepNode))) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// Works like the rep node variant, with CATIProduct as the wanted interface. A path that ends in a
// rep node without that interface gives a null handle and a failure.
HRESULT QKTVisUtil::GetPsnNodeFromPathElementObj(const CATPathElement& iPathElement, CATIProduct_var* pspIProduct) {
  QKTDebugUtil debug("QKTVisUtil::GetPsnNodeFromPathElementObj", 0);
  QKT_ASSERT(pspIProduct != NULL);
  return LeafOfPath(iPathElement, pspIProduct);
}

// Unwraps the handle in the same steps as the rep node variant: the cast, the NULL test, the copy,
// then the overload that reads the leaf.
HRESULT QKTVisUtil::GetPsnNodeFromPathElementObj(const CATBaseUnknown_var& spBaseUnknownOnPathElement,
                                                 CATIProduct_var* pspIProduct) {
  QKTDebugUtil debug("QKTVisUtil::GetPsnNodeFromPathElementObj", 0);
  QKT_CHECK_VAR(spBaseUnknownOnPathElement);
  QKT_ASSERT(pspIProduct != NULL);
  const CATPathElement* pPathElement = PathElementBehind(spBaseUnknownOnPathElement);
  QKT_ASSERT(pPathElement != NULL);
  const CATPathElement PathElement(*pPathElement);
  QKT_CHECK_HR(GetPsnNodeFromPathElementObj(PathElement, pspIProduct), "GetPsnNodeFromPathElementObj");
  QKT_RETURN_OK;
}

// ---- Windows ----------------------------------------------------------------------------------

HRESULT QKTVisUtil::GetCurrentWindowList(CATListPtrCATFrmWindow* pWindowList, const CATUnicodeString& iusDocumentType) {
  QKTDebugUtil debug("QKTVisUtil::GetCurrentWindowList", 0);
  QKT_ASSERT(pWindowList != NULL);
  // Cleared before anything can go wrong further down, so a list that is used again does not mix
  // old windows with new ones.
  pWindowList->RemoveAll();
  CATFrmLayout* pFrmLayout = CATFrmLayout::GetCurrentLayout();
  QKT_ASSERT(pFrmLayout != NULL);
  const CATListPtrCATFrmWindow Windows = pFrmLayout->GetWindowList();
  // Without a type the layout's list is handed over unfiltered, so it may include windows that
  // have no editor or document. With a type such windows are left out.
  if (iusDocumentType.IsNull()) {
    *pWindowList = Windows;
    QKT_RETURN_OK;
  }
  for (int i = 1; i <= Windows.Size(); ++i) {
    CATFrmWindow* pFrmWindow = Windows[i];
    QKT_ASSERT(pFrmWindow != NULL);
    CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
    CATDocument* pDoc = pFrmEditor ? pFrmEditor->GetDocument() : NULL;
    // A window without a document, or whose document gives no identifier, cannot match a type. It
    // is skipped and does not make the whole query fail.
    if (pDoc == NULL) continue;
    CATIDocId* pDocId = NULL;
    if (FAILED(pDoc->GetDocId(&pDocId)) || pDocId == NULL) continue;
    CATUnicodeString usType;
    const HRESULT hrType = pDocId->GetType(usType);
    // The identifier is released before the result of GetType is looked at, so the reference is
    // given back on both outcomes. The type text is a separate string and can still be compared
    // afterwards.
    pDocId->Release();
    if (SUCCEEDED(hrType) && usType == iusDocumentType) pWindowList->Append(pFrmWindow);
  }
  QKT_RETURN_OK;
}

// The windows are searched twice so that one showing nothing but the wanted root wins over one
// that shows it among others. With window A holding the roots P and Q, and window B after it
// holding only P, a search for P returns B. Without B it returns A, with P as the node to check.
HRESULT QKTVisUtil::GetQktWindowForHighlight(const QKTRootRepNodeType& iRootRepNodeType,
                                             const CATUnicodeString& iusIdentifier, CATFrmWindow** ppQktFrmWindow,
                                             CATListValCATBaseUnknown_var* pRootRepNodesToCheck) {
  QKTDebugUtil debug("QKTVisUtil::GetQktWindowForHighlight", 0);
  QKT_ASSERT(ppQktFrmWindow != NULL);
  QKT_ASSERT(pRootRepNodesToCheck != NULL);
  pRootRepNodesToCheck->RemoveAll();
  *ppQktFrmWindow = NULL;
  CATListPtrCATFrmWindow QktWindows;
  QKT_CHECK_HR(GetCurrentWindowList(&QktWindows, "QKTDoc"), "QKTVisUtil::GetCurrentWindowList");

  // First the windows with a single root rep node.
  for (int i = 1; i <= QktWindows.Size(); ++i) {
    CATFrmWindow* pFrmWindow = QktWindows[i];
    QKT_ASSERT(pFrmWindow != NULL);
    CATListValCATBaseUnknown_var RootRepNodes;
    QKT_CHECK_HR(RootRepNodesOf(pFrmWindow, &RootRepNodes), "GetRepRootNodes");
    // A window without roots is passed over here and by the size test of the second search, so it
    // can never be the result.
    if (RootRepNodes.Size() != 1) continue;
    QKTIRepNode_var spIRepNodeOnSingleRootNode(RootRepNodes[1]);
    QKT_CHECK_VAR(spIRepNodeOnSingleRootNode);
    bool bMatches = false;
    QKT_CHECK_HR(RootMatches(spIRepNodeOnSingleRootNode, iRootRepNodeType, iusIdentifier, &bMatches), "RootMatches");
    if (bMatches) {
      *ppQktFrmWindow = pFrmWindow;
      // The node goes into the list as well, so the caller handles a single root and several roots
      // in the same way.
      pRootRepNodesToCheck->Append(RootRepNodes[1]);
      QKT_RETURN_OK;
    }
  }
  // Then the windows with several roots: the first with a match, with all its matches.
  for (int i = 1; i <= QktWindows.Size(); ++i) {
    CATFrmWindow* pFrmWindow = QktWindows[i];
    QKT_ASSERT(pFrmWindow != NULL);
    CATListValCATBaseUnknown_var RootRepNodes;
    QKT_CHECK_HR(RootRepNodesOf(pFrmWindow, &RootRepNodes), "GetRepRootNodes");
    if (RootRepNodes.Size() < 2) continue;
    // The loop does not stop at the first match, because one window can show the same part or file
    // under several roots and the caller gets all of them.
    for (int r = 1; r <= RootRepNodes.Size(); ++r) {
      QKTIRepNode_var spIRepNodeOnCurrentRootNode(RootRepNodes[r]);
      QKT_CHECK_VAR(spIRepNodeOnCurrentRootNode);
      bool bMatches = false;
      QKT_CHECK_HR(RootMatches(spIRepNodeOnCurrentRootNode, iRootRepNodeType, iusIdentifier, &bMatches),
                   "RootMatches");
      if (bMatches) {
        pRootRepNodesToCheck->Append(RootRepNodes[r]);
        *ppQktFrmWindow = pFrmWindow;
      }
    }
    // Tested after each window, so the nodes in the list all belong to the window that is returned
    // and are not mixed with those of a later one.
    if (pRootRepNodesToCheck->Size() > 0) QKT_RETURN_OK;
  }
  // No match counts as a failure here, with a NULL window and an empty list.
  // GetQktWindowsForHighlight instead succeeds with an empty list.
  QKT_RETURN_FAIL;
}

// Collects every matching window, but only among those with exactly one root. A window that shows
// the wanted part beside other roots is not listed, although GetQktWindowForHighlight may return
// it.
HRESULT QKTVisUtil::GetQktWindowsForHighlight(const QKTRootRepNodeType& iRootRepNodeType,
                                              const CATUnicodeString& iusIdentifier,
                                              CATListPtrCATFrmWindow* pWindowList) {
  QKTDebugUtil debug("QKTVisUtil::GetQktWindowsForHighlight", 0);
  QKT_ASSERT(pWindowList != NULL);
  pWindowList->RemoveAll();
  CATListPtrCATFrmWindow QktWindows;
  QKT_CHECK_HR(GetCurrentWindowList(&QktWindows, "QKTDoc"), "QKTVisUtil::GetCurrentWindowList");
  for (int i = 1; i <= QktWindows.Size(); ++i) {
    CATFrmWindow* pFrmWindow = QktWindows[i];
    QKT_ASSERT(pFrmWindow != NULL);
    CATListValCATBaseUnknown_var RootRepNodes;
    QKT_CHECK_HR(RootRepNodesOf(pFrmWindow, &RootRepNodes), "GetRepRootNodes");
    if (RootRepNodes.Size() != 1) continue;
    QKTIRepNode_var spIRepNodeOnSingleRootNode(RootRepNodes[1]);
    QKT_CHECK_VAR(spIRepNodeOnSingleRootNode);
    bool bMatches = false;
    QKT_CHECK_HR(RootMatches(spIRepNodeOnSingleRootNode, iRootRepNodeType, iusIdentifier, &bMatches), "RootMatches");
    if (bMatches) pWindowList->Append(pFrmWindow);
  }
  QKT_RETURN_OK;
}

// Needs no rep nodes: a product window is judged by the part number of its root product.
HRESULT QKTVisUtil::GetPsnWindowsForHighlight(const CATUnicodeString& iusPartNumber,
                                              CATListPtrCATFrmWindow* pWindowList) {
  QKTDebugUtil debug("QKTVisUtil::GetPsnWindowsForHighlight", 0);
  QKT_ASSERT(pWindowList != NULL);
  pWindowList->RemoveAll();
  CATListPtrCATFrmWindow ProductWindows;
  QKT_CHECK_HR(GetCurrentWindowList(&ProductWindows, "CATProduct"), "QKTVisUtil::GetCurrentWindowList");
  for (int i = 1; i <= ProductWindows.Size(); ++i) {
    CATFrmWindow* pFrmWindow = ProductWindows[i];
    // GetCurrentWindowList was called with a type, and on that way it has already tested each
    // window against NULL.
    CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
    QKT_ASSERT(pFrmEditor != NULL);
    CATIProduct_var spIProductOnRoot;
    QKT_CHECK_HR(QKTDocUtil::GetRootProductFromEditor(pFrmEditor, &spIProductOnRoot),
                 "QKTDocUtil::GetRootProductFromEditor");
    QKT_CHECK_VAR(spIProductOnRoot);
    // Only the root is compared. A window that shows the part somewhere deeper in its product
    // structure is not listed.
    if (spIProductOnRoot->GetPartNumber() == iusPartNumber) pWindowList->Append(pFrmWindow);
  }
  QKT_RETURN_OK;
}

// ---- Model bounding box -----------------------------------------------------------------------

HRESULT QKTVisUtil::GetModelBoundingBox(const CATIProduct_var& spIProduct, const CATFrmWindow* pFrmWindow,
                                        const CATFrmEditor* pFrmEditor, CATMathBox* pBoundingBox) {
  // The kind of window decides what is measured. A product window gives the box of the
  // representation of the given product, a part window is measured without naming a
  // representation, and any other window fails.
  QKTDebugUtil debug("QKTVisUtil::GetModelBoundingBox", 0);
  QKT_ASSERT(pBoundingBox != NULL);
  QKT_ASSERT(pFrmWindow != NULL);
  QKT_ASSERT(pFrmEditor != NULL);
  CATViewer* pViewer = pFrmWindow->GetViewer();
  QKT_ASSERT(NULL != pViewer);
  CATViewpoint* pViewpoint = pViewer->GetMain3DViewpoint();
  QKT_ASSERT(NULL != pViewpoint);
  CATDocument* pDoc = pFrmEditor->GetDocument();
  QKT_ASSERT(NULL != pDoc);
  CATFrmWindow* pWindow = const_cast<CATFrmWindow*>(pFrmWindow);  // the window queries only read

  unsigned char bIsCatProductWindow = 0;
  QKT_CHECK_HR(QKTInfoUtil::IsCatProductWindow(pWindow, &bIsCatProductWindow), "QKTInfoUtil::IsCatProductWindow");
  if (bIsCatProductWindow) {
    // Tested only inside this branch, because the part window branch does not use the product and
    // so works with a null handle.
    QKT_CHECK_VAR(spIProduct);
    QKTIPsnNode_var spIPsnNode(spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    CATIProduct_var spIProductOnFather;
    // The root product of the window has no father: nothing to measure below it.
    if (FAILED(spIPsnNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) QKT_RETURN_FAIL;

    CATPathElement* pFatherPath = NULL;
    QKT_CHECK_HR(GetPathElementPtrFromNode(spIProductOnFather, CATFrmEditor::GetCurrentEditor(), &pFatherPath),
                 "QKTVisUtil::GetPathElementPtrFromNode");
    // Takes over the reference that GetPathElementPtrFromNode handed out, so the returns further
    // down need no release of their own.
    PathElementPtr pFather(pFatherPath);
    // The product is appended to a copy, which leaves the father's path as it was. A father path
    // of root and assembly becomes root, assembly, product.
    PathElementPtr pProductPath(new CATPathElement(*pFather));
    pProductPath->AddChildElement(spIProduct);

    CATVisManager* pVisManager = CATVisManager::GetVisManager();
    QKT_ASSERT(pVisManager != NULL);
    CATRepPath RepPath;
    // An empty rep path is tested below; the result says no more.
    (void)pVisManager->GenerateRepPathFromPathElement(*pProductPath, pViewpoint, RepPath, 0, 1, 0);
    if (RepPath.Size() == 0) {
      QKT_TRACE("GenerateRepPathFromPathElement failed");
      // Tell the views that the product changed and ask for its redraw, then try once more.
      CATIModelEvents_var spIModelEvents(spIProduct);
      // Both interfaces are optional. A product that offers neither goes straight to the second
      // attempt.
      if (!!spIModelEvents) {
        // The notification is a local object that ends with this block, so it is valid for the
        // dispatch and not beyond it.
        CATModify Notification(spIProduct, CATBaseUnknown::ClassId(), 1);
        spIModelEvents->Dispatch(Notification);
      }
      CATIRedrawEvent_var spIRedrawEvent(spIProduct);
      if (!!spIRedrawEvent) (void)spIRedrawEvent->Redraw();  // a request; the retry below tells
      QKT_TRACE("Retrying GenerateRepPathFromPathElement");
      (void)pVisManager->GenerateRepPathFromPathElement(*pProductPath, pViewpoint, RepPath, 0, 1, 0);
      if (RepPath.Size() == 0) {
        QKT_TRACE("Final GenerateRepPathFromPathElement failed");
        QKT_RETURN_FAIL;
      }
    }
    // The rep path is indexed from 0 and its last entry belongs to the product, while earlier ones
    // lead down to it. With three entries the box is taken from index 2. The size tests above make
    // sure that there is a last entry.
    CATRep* pRep = RepPath[RepPath.Size() - 1];
    QKT_ASSERT(pRep != NULL);
    QKTBoundingBox BoundingBox(pViewer->GetSupport());
    BoundingBox.GetBoundingBox(pRep, pViewpoint, pBoundingBox);
    QKT_RETURN_OK;
  }

  unsigned char bIsCatPartWindow = 0;
  QKT_CHECK_HR(QKTInfoUtil::IsCatPartWindow(pWindow, &bIsCatPartWindow), "QKTInfoUtil::IsCatPartWindow");
  if (bIsCatPartWindow) {
    QKTBoundingBox BoundingBox(pViewer->GetSupport());
    // NULL stands in the place of the single representation, so the viewpoint is the only thing
    // that tells the helper what to measure.
    BoundingBox.GetBoundingBox(NULL, pViewpoint, pBoundingBox);
    QKT_RETURN_OK;
  }
  // Reached when the window is neither a product nor a part window. The caller's box has not been
  // written by then.
  QKT_TRACE("Error - CATPart at root expected!");
  QKT_RETURN_FAIL;
}
