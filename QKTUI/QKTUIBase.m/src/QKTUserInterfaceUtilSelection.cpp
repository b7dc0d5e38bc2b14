// The selection services: what the user selected in the current window, as objects of an
// interface, products, rep nodes or selected-node records.
#include <string>
#include <unordered_map>
#include <vector>

#include "CATCSO.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "CATIPrtPart.h"
#include "CATPathElement.h"
#include "CATPrdPathInstance.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTSelectedNodeInfo.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTVisUtil.h"

namespace {

// A failure of a one-object service: passed on when it carries an error, else a failed call.
HRESULT PassOnOneObjectFailure(HRESULT hr, int iLine) {
  // GetSelectedNode can fail with a message (several nodes selected) or bare (nothing selected). A
  // failure with an error object goes back untouched so its message survives. A bare one becomes
  // E_FAIL recorded with iLine, which callers fill with their own __LINE__ so that the report
  // points at them and not at this helper.
  if (CATError::CATGetLastError(hr) != NULL) return hr;
  return QKTReturnFailedCall(E_FAIL, "GetSelectedNode", iLine, __FILE__);
}

// The one selected rep node (also the forms' hook).
HRESULT SelectedRepNodeForForms(QKTIRepNode_var* pspIRepNode) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetSelectedRepNode", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  CATBaseUnknown_var spSelected;
  // The service leaves spSelected null unless exactly one node carries the interface, so zero or
  // several selected rep nodes both end in the failure branch below.
  HRESULT hr = QKTUserInterfaceUtil::GetSelectedNode(IID_QKTIRepNode, &spSelected);
  if (FAILED(hr)) return PassOnOneObjectFailure(hr, __LINE__);
  *pspIRepNode = spSelected;
  // Assigning one handler type to another asks the object for the target interface and yields null
  // when it is not supported, so the result is tested after the assignment and not before.
  QKT_CHECK_VAR(*pspIRepNode);
  QKT_RETURN_OK;
}

// The forms reach the selected rep node through their hook; it is filled here when the library
// loads, unless somebody filled it first.
const bool s_bSelectionHookFilled = QKTUserInterfaceUtil::FillHooks([](QKTUserInterfaceHooks& ioHooks) {
  // This runs during the library's static initialisation, and the constant exists only to trigger
  // it. The null test keeps a hook that was set earlier.
  if (ioHooks.GetSelectedRepNode == nullptr) ioHooks.GetSelectedRepNode = &SelectedRepNodeForForms;
});

// A CATIA-window record of the product with the PDM nodes that correspond to it (each empty
// when it does not exist).
HRESULT CatiaRecord(const CATIProduct_var& spIProduct, QKTSelectedNodeInfo* pRecord) {
  // Constructing the handler queries the product for the link interface, so a null product and a
  // product without that interface are both caught by the next check.
  QKTILinkToQkt_var spILinkToQktOnPsnNode(spIProduct);
  QKT_CHECK_VAR(spILinkToQktOnPsnNode);
  unsigned char bExist = FALSE;
  QKTIPdmRelNode_var spIPdmRelNodeOnPartRel;
  QKTIPdmObjNode_var spIPdmObjNodeOnPartObj, spIPdmObjNodeOnFileObj;
  // bExist is deliberately not examined: a product without PDM nodes still gets a record, just
  // with empty handlers. GetCorrespondingPdmNodes makes the same call on a root product but treats
  // a false bExist as a failure.
  HRESULT hr = spILinkToQktOnPsnNode->CorrespondingPdmNodesExist(&bExist, &spIPdmRelNodeOnPartRel,
                                                                  &spIPdmObjNodeOnPartObj, &spIPdmObjNodeOnFileObj);
  QKT_CHECK_HR(hr, "spILinkToQktOnPsnNode->CorrespondingPdmNodesExist");
  *pRecord = QKTSelectedNodeInfo(spIProduct, spIPdmRelNodeOnPartRel, spIPdmObjNodeOnPartObj, spIPdmObjNodeOnFileObj);
  QKT_RETURN_OK;
}

// The CATIA-window record of the root product of a CATPart window; S_FALSE when the document
// has no root product (an empty selection, no record).
HRESULT PartWindowRecord(CATFrmWindow* pFrmWindow, QKTSelectedNodeInfo* pRecord) {
  CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  CATIProduct_var spIProductOnRoot;
  // S_FALSE is a success code, so FAILED does not catch it. Callers have to compare the result
  // with S_OK before they use the record, because pRecord is left unwritten on this way out.
  if (FAILED(QKTDocUtil::GetRootProductFromEditor(pFrmEditor, &spIProductOnRoot)) || !spIProductOnRoot)
    return S_FALSE;  // a part document without root product selects nothing
  return CatiaRecord(spIProductOnRoot, pRecord);
}

// The nodes of the interface on the paths of the current selection, in the selection's order,
// and, when asked, the path each was found on.
HRESULT SelectedNodesOnPaths(const IID& iIID, CATListValCATBaseUnknown_var* pSelectedNodes,
                             std::vector<CATPathElement*>* pPaths) {
  // The list is emptied before anything can fail, so an early return never leaves the caller with
  // entries of a previous selection. pPaths is not emptied here; it has to arrive empty for its
  // positions to match the list's.
  pSelectedNodes->RemoveAll();
  CATFrmLayout* pCurrLayout = CATFrmLayout::GetCurrentLayout();
  QKT_ASSERT(pCurrLayout != NULL);
  CATFrmWindow* pFrmWindow = pCurrLayout->GetCurrentWindow();
  QKT_ASSERT(pFrmWindow != NULL);
  CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  CATCSO* pCSO = pFrmEditor->GetCSO();
  // An editor without a selection set counts as an empty selection, not as an error.
  if (pCSO == NULL) QKT_RETURN_OK;
  // Rewinds the set's own cursor, which NextElement then advances. Without it the loop would start
  // wherever the last reader of the same set stopped.
  pCSO->InitElementList();
  while (CATBaseUnknown* pElement = pCSO->NextElement()) {
    CATPathElement* pPath = dynamic_cast<CATPathElement*>(pElement);
    // Elements that are not paths, and paths on which nothing supports the interface, are passed
    // over silently. The result can therefore be shorter than the selection. An object reached by
    // two selected paths is appended twice, since nothing here removes duplicates.
    if (pPath == NULL) continue;
    CATBaseUnknown* pFound = pPath->FindElement(iIID);
    if (pFound == NULL) continue;
    // The temporary handler and the list take their own references before the one from FindElement
    // is given back. Releasing first could destroy the object while it is still needed.
    pSelectedNodes->Append(CATBaseUnknown_var(pFound));
    pFound->Release();  // the list holds it
    // Pushed in step with the Append above, so list entry i (counted from 1) belongs to
    // (*pPaths)[i - 1]. The pointers are borrowed from the selection set without a reference, so
    // they must be used before the selection changes.
    if (pPaths != NULL) pPaths->push_back(pPath);
  }
  QKT_RETURN_OK;
}

// The selected product as seen from the root product of the path it was selected on. A product
// of a sub-assembly's own document is held by that document's reference, whatever assembly shows
// it; selected in an assembly's window it stands for its instance in that assembly's context,
// whose fathers lead up to the assembly's root (and whose links the load wrote). The instances
// of the path say which use of the sub-assembly the user picked: below its second instance the
// product is not the one below the first. A path whose products do not lead from the root down
// to the product is placed by the root alone (its first use of the product's father); a product
// that the root holds itself, or that its root cannot place, stays as it is.
CATBaseUnknown_var SeenFromSelectionRoot(const CATBaseUnknown_var& ispSelected, const CATPathElement& iPath) {
  // The path itself is the most exact source, because it names the very instance picked. The
  // search from the root below is only the fallback.
  CATIProduct_var spIProductOnPicked = CATPrdFindInstanceOnPath(iPath);
  if (!!spIProductOnPicked) return CATBaseUnknown_var(spIProductOnPicked);
  CATIProduct_var spIProductOnRoot;
  // The first path element that supports CATIProduct is taken as the root. Elements without the
  // interface leave the handler null and the loop goes on: with a non-product at 0 and products at
  // 1 and 2, it stops after k = 0 and 1 and keeps the product at 1.
  for (int k = 0; k < iPath.GetSize() && !spIProductOnRoot; ++k) spIProductOnRoot = iPath[k];
  CATIProduct_var spIProductOnSelected(ispSelected);
  // Nothing can be placed without a root or without a product, and a selected root is already its
  // own context, so these three cases return the input.
  if (!spIProductOnRoot || !spIProductOnSelected || spIProductOnRoot == spIProductOnSelected) return ispSelected;
  // A null result means the root has no instance for this product; the selected object is then
  // returned unchanged, so the caller's list entry never turns null here.
  CATIProduct_var spIProductInContext = spIProductOnSelected->FindInstance(spIProductOnRoot);
  return !!spIProductInContext ? CATBaseUnknown_var(spIProductInContext) : ispSelected;
}

}  // namespace

HRESULT QKTUserInterfaceUtil::GetSelectedNodes(const IID& iIID, CATListValCATBaseUnknown_var* pSelectedNodes) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetSelectedNodes", 0);
  QKT_ASSERT(pSelectedNodes != NULL);
  // No paths are requested, so the objects come back exactly as found, without the placing in the
  // assembly's context that GetSelectedPsnNodes does.
  return SelectedNodesOnPaths(iIID, pSelectedNodes, NULL);
}

HRESULT QKTUserInterfaceUtil::GetSelectedNode(const IID& iIID, CATBaseUnknown_var* pBaseUnknownOnSelectedNode) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetSelectedNode", 0);
  QKT_ASSERT(pBaseUnknownOnSelectedNode != NULL);
  CATListValCATBaseUnknown_var SelectedNodes;
  HRESULT hr = GetSelectedNodes(iIID, &SelectedNodes);
  QKT_CHECK_HR(hr, "GetSelectedNodes");
  // CATIA lists count from 1, so the single entry is at index 1. An object selected through two
  // paths counts as two entries and ends in the multi-selection error.
  if (SelectedNodes.Size() == 1) {
    *pBaseUnknownOnSelectedNode = SelectedNodes[1];
    QKT_RETURN_OK;
  }
  *pBaseUnknownOnSelectedNode = NULL_var;
  // An empty selection fails without a message, while several nodes give the user the multi-select
  // information. PassOnOneObjectFailure relies on this difference. The output is null in both
  // cases.
  if (SelectedNodes.Size() == 0) QKT_RETURN_FAIL;
  QKT_RETURN_ERROR(QKTMessageUtil::NoMultiSelectInformation());
}

HRESULT QKTUserInterfaceUtil::GetSelectedPsnNodes(CATListValCATBaseUnknown_var* pSelectedPsnNodes) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetSelectedPsnNodes", 0);
  QKT_ASSERT(pSelectedPsnNodes != NULL);
  pSelectedPsnNodes->RemoveAll();
  std::vector<CATPathElement*> Paths;
  // Products come first, together with their paths, because the loop below needs the path to tell
  // which use of a sub-assembly was picked.
  HRESULT hr = SelectedNodesOnPaths(IID_CATIProduct, pSelectedPsnNodes, &Paths);
  QKT_CHECK_HR(hr, "SelectedNodesOnPaths");
  // This has to run before the products of selected parts are appended, as those have no entry in
  // Paths. With two products and one part selected, Paths holds two entries while the list ends
  // with three, and a later loop would read past the vector. Replacing entries in place keeps the
  // order.
  for (int i = 1; i <= pSelectedPsnNodes->Size(); i++)
    (*pSelectedPsnNodes)[i] = SeenFromSelectionRoot((*pSelectedPsnNodes)[i], *Paths[i - 1]);
  CATListValCATBaseUnknown_var SelectedParts;
  // A second pass over the same selection collects the parts, each of which is turned into its
  // product. A path that carries both interfaces can contribute to both passes; repeats stay in
  // this list, and the record service drops them later by part number.
  hr = GetSelectedNodes(IID_CATIPrtPart, &SelectedParts);
  QKT_CHECK_HR(hr, "GetSelectedNodes");
  for (int i = 1; i <= SelectedParts.Size(); i++) {
    CATIPrtPart_var spIPrtPart(SelectedParts[i]);
    CATIProduct_var spIProductOnCorrespondingPsnNode;
    // The guard avoids a call through a null handler. The product then stays null, so the check
    // below covers both a missing part interface and a part without product.
    if (!!spIPrtPart) spIProductOnCorrespondingPsnNode = spIPrtPart->GetProduct();
    QKT_CHECK_VAR(spIProductOnCorrespondingPsnNode);
    pSelectedPsnNodes->Append(spIProductOnCorrespondingPsnNode);
  }
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::GetSelectedPsnNode(CATIProduct_var* pspIProductOnSelectedNode) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetSelectedPsnNode", 0);
  QKT_ASSERT(pspIProductOnSelectedNode != NULL);
  CATBaseUnknown_var spSelected;
  HRESULT hr = GetSelectedNode(IID_CATIProduct, &spSelected);
  // Unlike the list service, this one asks only for CATIProduct and returns the product as found
  // on the path; selected parts are not converted and no context is looked up.
  if (FAILED(hr)) return PassOnOneObjectFailure(hr, __LINE__);
  *pspIProductOnSelectedNode = spSelected;
  QKT_CHECK_VAR(*pspIProductOnSelectedNode);
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::GetSelectedRepNodes(CATListValCATBaseUnknown_var* pSelectedRepNodes,
                                                  const unsigned char& ibOnlyPdmObjNodes) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetSelectedRepNodes", 0);
  QKT_ASSERT(pSelectedRepNodes != NULL);
  HRESULT hr = GetSelectedNodes(IID_QKTIRepNode, pSelectedRepNodes);
  QKT_CHECK_HR(hr, "GetSelectedNodes");
  // Without the filter the list is complete, and the rep nodes are not questioned at all.
  if (!ibOnlyPdmObjNodes) QKT_RETURN_OK;
  // Walks from the end because RemovePosition moves the later entries down by one. Removing entry
  // 2 of 3 shifts the old entry 3 to position 2, which has already been tested; a forward loop
  // would skip it.
  for (int i = pSelectedRepNodes->Size(); i >= 1; i--) {
    QKTIRepNode_var spIRepNode((*pSelectedRepNodes)[i]);
    QKT_CHECK_VAR(spIRepNode);
    unsigned char bRepresentsPdmObjNode = FALSE;
    hr = spIRepNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode);
    if (FAILED(hr)) return QKTReturnFailedCall(E_FAIL, "spIRepNode->RepresentsPdmObjNode", __LINE__, __FILE__);
    if (!bRepresentsPdmObjNode) pSelectedRepNodes->RemovePosition(i);
  }
  QKT_RETURN_OK;
}

// The window type decides what counts as selected: a part window yields its root product, a
// drawing window its PDM file object, and any other window the real selection. ibOnlyPdmObjNodes
// matters only for rep nodes; the other branches ignore it.
HRESULT QKTUserInterfaceUtil::GetSelectedNodes(CATListValQKTSelectedNodeInfo* pSelectedNodeInfoList,
                                               const unsigned char& ibOnlyPdmObjNodes) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetSelectedNodes", 0);
  QKT_ASSERT(pSelectedNodeInfoList != NULL);
  pSelectedNodeInfoList->RemoveAll();
  CATFrmWindow* pFrmWindow = NULL;
  CATFrmLayout* pCurrLayout = CATFrmLayout::GetCurrentLayout();
  // The window is fetched only when a layout and a current window exist. Otherwise pFrmWindow
  // stays NULL and the assertion below reports it.
  if (pCurrLayout != NULL && pCurrLayout->GetCurrentWindow() != NULL) {
    HRESULT hr = QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow);
    QKT_CHECK_HR(hr, "QKTDocUtil::GetCurrentFrmWindowPtr");
  }
  QKT_ASSERT(pFrmWindow != NULL);

  unsigned char bIsCatPartWindow = FALSE, bIsCatDrawingWindow = FALSE;
  HRESULT hr = QKTInfoUtil::IsCatPartWindow(pFrmWindow, &bIsCatPartWindow);
  QKT_CHECK_HR(hr, "QKTInfoUtil::IsCatPartWindow");
  if (bIsCatPartWindow) {
    QKTSelectedNodeInfo Record;
    hr = PartWindowRecord(pFrmWindow, &Record);
    QKT_CHECK_HR(hr, "PartWindowRecord");
    // S_FALSE from PartWindowRecord passes the check above, so this test keeps an unfilled record
    // out of the list. The call then succeeds with an empty list.
    if (hr == S_OK) pSelectedNodeInfoList->Append(Record);
    QKT_RETURN_OK;
  }
  hr = QKTInfoUtil::IsCatDrwWindow(pFrmWindow, &bIsCatDrawingWindow);
  QKT_CHECK_HR(hr, "QKTInfoUtil::IsCatDrwWindow");
  if (bIsCatDrawingWindow) {
    QKTIPdmObjNode_var spIPdmObjNodeOnFileObj;
    // A drawing has no part object, so NULL is passed for it. A drawing whose PDM file is not
    // found makes this service fail, whereas the one-record service returns a record without
    // nodes.
    hr = GetCorrespondingPdmNodes(pFrmWindow, NULL, &spIPdmObjNodeOnFileObj);
    if (FAILED(hr) && CATError::CATGetLastError(hr) == NULL)
      return QKTReturnFailedCall(E_FAIL, "QKTUserInterfaceUtil::GetCorrespondingPdmNodes", __LINE__, __FILE__);
    QKT_CHECK_HR(hr, "QKTUserInterfaceUtil::GetCorrespondingPdmNodes");
    QKTIPdmNode_var spIPdmNodeOnDrawingFileObj(spIPdmObjNodeOnFileObj);
    QKT_CHECK_VAR(spIPdmNodeOnDrawingFileObj);
    pSelectedNodeInfoList->Append(
        QKTSelectedNodeInfo(NULL_var, QKTIPdmRelNode_var(), QKTIPdmObjNode_var(), spIPdmObjNodeOnFileObj));
    QKT_RETURN_OK;
  }

  // Any other window: the selected products win; rep nodes count only without them. The
  // duplicate tests go through an index beside the list (part number, PDM node), which keeps
  // the list's order.
  CATListValCATBaseUnknown_var SelectedPsnNodes;
  hr = GetSelectedPsnNodes(&SelectedPsnNodes);
  QKT_CHECK_HR(hr, "GetSelectedPsnNodes");
  if (SelectedPsnNodes.Size() > 0) {
    std::unordered_map<std::string, int> ByPartNumber;
    for (int i = 1; i <= SelectedPsnNodes.Size(); i++) {
      QKTILinkToQkt_var spILinkToQktOnPsnNode(SelectedPsnNodes[i]);
      QKT_CHECK_VAR(spILinkToQktOnPsnNode);
      CATIProduct_var spIProduct(SelectedPsnNodes[i]);
      QKT_CHECK_VAR(spIProduct);
      QKTSelectedNodeInfo Record;
      hr = CatiaRecord(spIProduct, &Record);
      QKT_CHECK_HR(hr, "CatiaRecord");
      // The part number is the key and the first product with it wins: products with part numbers
      // A, B, A give two records, the A record coming from the first entry. emplace reports
      // through .second whether the key was new, so one lookup does both test and insertion.
      if (ByPartNumber.emplace(spIProduct->GetPartNumber().StdString(), pSelectedNodeInfoList->Size() + 1).second)
        pSelectedNodeInfoList->Append(Record);
    }
    QKT_RETURN_OK;
  }

  CATListValCATBaseUnknown_var SelectedRepNodes;
  // The unfiltered list is requested because the loop below applies ibOnlyPdmObjNodes itself.
  hr = GetSelectedRepNodes(&SelectedRepNodes, FALSE);
  QKT_CHECK_HR(hr, "GetSelectedRepNodes");
  // The keys are raw pointers, so two rep nodes belong together only when their PDM node is the
  // same object. The map holds no references of its own.
  std::unordered_map<const CATBaseUnknown*, int> ByPdmNode;
  for (int i = 1; i <= SelectedRepNodes.Size(); i++) {
    QKTIRepNode_var spIRepNode(SelectedRepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    if (ibOnlyPdmObjNodes) {
      unsigned char bRepresentsPdmObjNode = FALSE;
      hr = spIRepNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode);
      QKT_CHECK_HR(hr, "spIRepNode->RepresentsPdmObjNode");
      if (!bRepresentsPdmObjNode) continue;
    }
    QKTIPdmNode_var spIPdmNode;
    unsigned char bFound = FALSE;
    // A rep node without PDM node goes to the record's constructor, which throws for it.
    if (SUCCEEDED(spIRepNode->GetPdmNode(&spIPdmNode, FALSE, &bFound)) && !!spIPdmNode) {
      auto found = ByPdmNode.find(spIPdmNode.Impl());
      if (found != ByPdmNode.end()) {
        // A further rep node of a known PDM node joins the existing record instead of making a new
        // one. Rep nodes r1, r2, r3 on PDM nodes P, Q, P give two records, and r3 is added to the
        // first.
        hr = (*pSelectedNodeInfoList)[found->second].AddRepNode(spIRepNode);
        QKT_CHECK_HR(hr, "SelectedNodeInfo.AddRepNode");
        continue;
      }
    }
    pSelectedNodeInfoList->Append(QKTSelectedNodeInfo(spIRepNode));
    // Stored after the Append, so Size() is already the 1-based position of the new record, which
    // is what the lookup above uses as index.
    if (!!spIPdmNode) ByPdmNode.emplace(spIPdmNode.Impl(), pSelectedNodeInfoList->Size());
  }
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::GetSelectedNode(QKTSelectedNodeInfo* pSelectedNodeInfo) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetSelectedNode", 0);
  QKT_ASSERT(pSelectedNodeInfo != NULL);
  CATFrmWindow* pFrmWindow = NULL;
  CATFrmLayout* pCurrLayout = CATFrmLayout::GetCurrentLayout();
  if (pCurrLayout != NULL && pCurrLayout->GetCurrentWindow() != NULL) {
    HRESULT hr = QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow);
    QKT_CHECK_HR(hr, "QKTDocUtil::GetCurrentFrmWindowPtr");
  }
  QKT_ASSERT(pFrmWindow != NULL);
  // All four types are determined up front because they are not treated as exclusive: a window may
  // be both a product window and a QKT window, and the product branch needs to know that.
  unsigned char bIsCatPartWindow = FALSE, bIsCatDrawingWindow = FALSE, bIsCatProductWindow = FALSE,
                bIsQktWindow = FALSE;
  HRESULT hr = QKTInfoUtil::IsCatPartWindow(pFrmWindow, &bIsCatPartWindow);
  QKT_CHECK_HR(hr, "QKTInfoUtil::IsCatPartWindow");
  hr = QKTInfoUtil::IsCatDrwWindow(pFrmWindow, &bIsCatDrawingWindow);
  QKT_CHECK_HR(hr, "QKTInfoUtil::IsCatDrwWindow");
  hr = QKTInfoUtil::IsCatProductWindow(pFrmWindow, &bIsCatProductWindow);
  QKT_CHECK_HR(hr, "QKTInfoUtil::IsCatProductWindow");
  hr = QKTInfoUtil::IsQktWindow(pFrmWindow, &bIsQktWindow);
  QKT_CHECK_HR(hr, "QKTInfoUtil::IsQktWindow");

  if (bIsCatPartWindow) {
    QKTSelectedNodeInfo Record;
    hr = PartWindowRecord(pFrmWindow, &Record);
    QKT_CHECK_HR(hr, "PartWindowRecord");
    // For a part window without root product the caller's record keeps its former content,
    // although the call succeeds.
    if (hr == S_OK) *pSelectedNodeInfo = Record;
    QKT_RETURN_OK;
  }
  if (bIsCatDrawingWindow) {
    QKTIPdmObjNode_var spIPdmObjNodeOnFileObj;
    // A missing PDM object is tolerated here: it is only traced in debug mode, and the handler is
    // reset so that the record is built with no nodes.
    if (FAILED(GetCorrespondingPdmNodes(pFrmWindow, NULL, &spIPdmObjNodeOnFileObj))) {
      if (QKTDebugUtil::GetDebugStatus())
        QKTDebugUtil::OutputString("QKTUserInterfaceUtil::GetSelectedNode -> no corresponding CATDrawing PDM object.");
      spIPdmObjNodeOnFileObj = NULL_var;
    }
    *pSelectedNodeInfo =
        QKTSelectedNodeInfo(NULL_var, QKTIPdmRelNode_var(), QKTIPdmObjNode_var(), spIPdmObjNodeOnFileObj);
    QKT_RETURN_OK;
  }
  if (bIsCatProductWindow) {
    CATIProduct_var spIProduct;
    hr = GetSelectedPsnNode(&spIProduct);
    // Only a successful product selection ends here. A failure to build the record is final and
    // does not lead on to the rep nodes.
    if (SUCCEEDED(hr)) {
      QKTSelectedNodeInfo Record;
      hr = CatiaRecord(spIProduct, &Record);
      QKT_CHECK_HR(hr, "CatiaRecord");
      *pSelectedNodeInfo = Record;
      QKT_RETURN_OK;
    }
    // In a pure product window the failure is the answer. When the window is also a QKT window,
    // any failure of the product selection, including several selected products, falls through to
    // the rep node.
    if (!bIsQktWindow) return hr;
  }
  // Part and drawing windows have returned by now, and a product window gets this far only when it
  // is a QKT window too, so the assertion stops windows of no recognised type.
  QKT_ASSERT((bIsCatPartWindow) || (bIsCatDrawingWindow) || (bIsCatProductWindow) || (bIsQktWindow));
  QKTIRepNode_var spIRepNode;
  hr = SelectedRepNodeForForms(&spIRepNode);
  // The helper has already turned a bare failure into a reported one, so the result goes back as
  // it is.
  if (FAILED(hr)) return hr;
  *pSelectedNodeInfo = QKTSelectedNodeInfo(spIRepNode);
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::GetCorrespondingPdmNodes(CATFrmWindow* pFrmWindow,
                                                       QKTIPdmObjNode_var* pspIPdmObjNodeOnPartObj,
                                                       QKTIPdmObjNode_var* pspIPdmObjNodeOnFileObj) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetCorrespondingPdmNodes", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  CATUnicodeString usFileName, usDocType;
  HRESULT hr = QKTFileUtil::GetRootDocFileName(pFrmWindow, &usFileName, &usDocType);
  QKT_CHECK_HR(hr, "QKTFileUtil::GetRootDocFileName");
  // Other document types have no counterpart to look up, so they fail before the editor or the
  // load manager is touched.
  if (usDocType != "CATProduct" && usDocType != "CATPart" && usDocType != "CATDrawing") QKT_RETURN_FAIL;
  if (usDocType == "CATDrawing") {
    // The part output is optional and is cleared for a drawing, so the caller does not keep an old
    // value. The file output is the only thing a drawing can deliver, hence the failure when it is
    // NULL.
    if (pspIPdmObjNodeOnPartObj) *pspIPdmObjNodeOnPartObj = NULL_var;
    if (pspIPdmObjNodeOnFileObj == NULL) QKT_RETURN_FAIL;
    CATUnicodeString usPdmFileObjInfo;
    // The lookup goes in two steps: the file name gives the PDM file object's info string, and the
    // load manager finds the node by that string.
    hr = QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmFileObjInfo);
    QKT_CHECK_HR(hr, "QKTInfoUtil::GetPdmFileObjInfo");
    QKTIPdmNode_var spIPdmNode;
    // A failed lookup and a successful one with a null node are treated alike: the output is
    // cleared and the call fails.
    if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNode, FALSE)) || !spIPdmNode) {
      *pspIPdmObjNodeOnFileObj = NULL_var;
      QKT_RETURN_FAIL;
    }
    *pspIPdmObjNodeOnFileObj = spIPdmNode;
    QKT_CHECK_VAR(*pspIPdmObjNodeOnFileObj);
    QKT_RETURN_OK;
  }
  CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  CATIProduct_var spIProductOnRoot;
  hr = QKTDocUtil::GetRootProductFromEditor(pFrmEditor, &spIProductOnRoot);
  QKT_CHECK_HR(hr, "QKTDocUtil::GetRootProductFromEditor");
  QKTILinkToQkt_var spILinkToQktOnRootPsnNode(spIProductOnRoot);
  QKT_CHECK_VAR(spILinkToQktOnRootPsnNode);
  unsigned char bExist = FALSE;
  // Products and parts are resolved through the root product's link. The relation node is not
  // requested, and the caller's two output pointers are handed on directly, NULL included.
  hr = spILinkToQktOnRootPsnNode->CorrespondingPdmNodesExist(&bExist, NULL, pspIPdmObjNodeOnPartObj,
                                                              pspIPdmObjNodeOnFileObj);
  QKT_CHECK_HR(hr, "spILinkToQktOnRootPsnNode->CorrespondingPdmNodesExist");
  // Here the missing counterpart is the failure itself, as finding it is the sole purpose of the
  // call.
  if (!bExist) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::IsAlreadyInList(const CATListValQKTSelectedNodeInfo& iSelectedNodes,
                                              const CATIProduct_var& spIProduct, unsigned char* pbIsAlreadyInList) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::IsAlreadyInList", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pbIsAlreadyInList != NULL);
  *pbIsAlreadyInList = FALSE;
  // Linear search that ends at the first record with the same part number. The flag was set to
  // FALSE beforehand, so an empty list and a comparison that fails midway both leave it FALSE.
  for (int i = 1; i <= iSelectedNodes.Size(); i++) {
    unsigned char bSame = FALSE;
    HRESULT hr = iSelectedNodes[i].HasSameCatiaPartNumber(spIProduct, &bSame);
    if (FAILED(hr)) return QKTReturnFailedCall(hr, "SelectedNodeInfo.HasSameCatiaPartNumber", __LINE__, __FILE__);
    if (bSame) {
      *pbIsAlreadyInList = TRUE;
      break;
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::IsAlreadyInList(const CATListValQKTSelectedNodeInfo& iSelectedNodes,
                                              const QKTIRepNode_var& spIRepNode, unsigned char* pbIsAlreadyInList,
                                              int* pListIndex) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::IsAlreadyInList", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(pbIsAlreadyInList != NULL);
  QKT_ASSERT(pListIndex != NULL);
  *pListIndex = 0;
  *pbIsAlreadyInList = FALSE;
  // The same search by PDM node, which also returns the position. Index 0 means not found, which
  // is unambiguous because list positions start at 1.
  for (int i = 1; i <= iSelectedNodes.Size(); i++) {
    unsigned char bSame = FALSE;
    HRESULT hr = iSelectedNodes[i].HasSamePdmNode(spIRepNode, &bSame);
    if (FAILED(hr)) return QKTReturnFailedCall(hr, "SelectedNodes[i].HasSamePdmNode", __LINE__, __FILE__);
    if (bSame) {
      *pbIsAlreadyInList = TRUE;
      *pListIndex = i;
      break;
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::GetCurrentWindowList(CATListPtrCATFrmWindow* pWindowList,
                                                   const CATUnicodeString& iusDocumentType) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::GetCurrentWindowList", 0);
  // Working on a copy keeps the caller's constant string out of the callee's hands.
  CATUnicodeString usType = iusDocumentType;
  HRESULT hr = QKTVisUtil::GetCurrentWindowList(pWindowList, usType);
  // A failure without error information is reported as a failed call with E_FAIL; one that carries
  // an error goes on to the check below with its own code.
  if (FAILED(hr) && CATError::CATGetLastError(hr) == NULL)
    return QKTReturnFailedCall(E_FAIL, "QKTVisUtil::GetCurrentWindowList", __LINE__, __FILE__);
  QKT_CHECK_HR(hr, "QKTVisUtil::GetCurrentWindowList");
  QKT_RETURN_OK;
}
