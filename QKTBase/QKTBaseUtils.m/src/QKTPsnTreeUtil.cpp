// Navigation on the CATIA product structure: references, roots, instances in context, the
// documents and editors of products (see QKTPsnTreeUtil.h).
#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATIEditor.h"
#include "CATILinkableObject.h"
#include "CATIProduct.h"
#include "CATInit.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPsnNode.h"
#include "QKTMessageUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTPsnTreeUtilNames.h"
#include "QKTTraceUtil.h"

namespace {


}  // namespace

// Tries the cheapest answer first: the product itself when it is a reference, then a reference
// that is already loaded, then one brought in through the shape representation. bLoadShapeRep
// forces that last step, and bLoadShapeRepIfDirty is looked at only when bLoadShapeRep is 0. With
// both flags 0 an unloaded reference gives a failure and a null output.
HRESULT QKTPsnTreeUtil::GetReferencePsnNode(const CATIProduct_var& spIProduct,
                                            CATIProduct_var* pspIProductOnReference,
                                            const unsigned char& bLoadShapeRep,
                                            const unsigned char& bLoadShapeRepIfDirty) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetReferencePsnNode", 0);
  QKT_ASSERT(pspIProductOnReference != NULL);
  QKT_CHECK_VAR(spIProduct);
  if (spIProduct->IsReference() == S_OK) {
    *pspIProductOnReference = spIProduct;
    QKT_RETURN_OK;
  }
  CATIProduct_var spIProductOnReference = spIProduct->GetReferenceProduct();
  if (!!spIProductOnReference) {
    *pspIProductOnReference = spIProductOnReference;
    QKT_RETURN_OK;
  }
  // The reference is not loaded: load it only when asked to, or when the instance's document
  // is dirty and the caller asked for that.
  if (!bLoadShapeRep) {
    // Stays 0 when the caller did not ask for the dirty check, so "not asked" and "document not
    // dirty" both end in the failure below. Example: flags 0 and 1 with a dirty document set it to
    // 1, the return is skipped and the load goes ahead.
    unsigned char bIsDirty = 0;
    if (bLoadShapeRepIfDirty) {
      QKTIPsnNode_var spIPsnNode(spIProduct);
      QKT_CHECK_VAR(spIPsnNode);
      QKT_CHECK_HR(spIPsnNode->DocumentIsDirty(&bIsDirty, NULL), "spIPsnNode->DocumentIsDirty");
    }
    if (!bIsDirty) {
      *pspIProductOnReference = NULL_var;
      QKT_RETURN_FAIL;
    }
  }
  // Loading the "Default" shape representation loads the reference; the representation
  // itself is not used.
  int iAnswer = 0;
  QKT_CHECK_HR(spIProduct->IsAssociatedToShape(kPsnDefaultShapeName, &iAnswer, 1), "spIProduct->IsAssociatedToShape");
  CATILinkableObject_var spIRep;
  int iType = 0;
  QKT_CHECK_HR(spIProduct->GetShapeRep(spIRep, kPsnDefaultShapeName, &iType, 1, 1), "spIProduct->GetShapeRep");
  // The handler is still null from the first request, so the reference has to be asked for again
  // now that the representation has been loaded.
  spIProductOnReference = spIProduct->GetReferenceProduct();
  if (!spIProductOnReference) {
    QKT_TRACE("QKTPsnTreeUtil::GetReferencePsnNode -> the reference node of " +
              QKTTraceUtil::GetNodeString(spIProduct, 0) + " could not be loaded !");
    QKT_RETURN_FAIL;
  }
  *pspIProductOnReference = spIProductOnReference;
  QKT_RETURN_OK;
}

// Climbs from father to father until there is none and hands back the last node reached. A product
// without a father is its own root. The output is written only at the end of the climb.
HRESULT QKTPsnTreeUtil::GetPsnRootNode(const CATIProduct_var& spIProduct, CATIProduct_var* pspIProductOnRoot) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetPsnRootNode", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pspIProductOnRoot != NULL);
  QKTIPsnNode_var spIPsnNodeOnCurrentNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNodeOnCurrentNode);
  for (;;) {
    // Declared inside the loop so that each round starts with a null handler; a father left over
    // from the round before could hide that this round found none.
    CATIProduct_var spIProductOnFather;
    if (FAILED(spIPsnNodeOnCurrentNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) {
      // No father above: the current node is the root. A failure here is the normal end of
      // the walk, not an error.
      *pspIProductOnRoot = CATIProduct_var(spIPsnNodeOnCurrentNode);
      QKT_CHECK_VAR(*pspIProductOnRoot);
      QKT_RETURN_OK;
    }
    // Assigning across handler types asks the father for the QKTIPsnNode interface. A father
    // without it leaves a null handler, which the next check catches before the loop uses it.
    spIPsnNodeOnCurrentNode = spIProductOnFather;
    QKT_CHECK_VAR(spIPsnNodeOnCurrentNode);
  }
}

// Finds the same instance as it sits directly below its father's reference, whatever context the
// given handler was reached through. The path is instance, direct father, the father's reference,
// then FindInstance in that reference.
HRESULT QKTPsnTreeUtil::GetInstanceInParentContext(const CATIProduct_var& spIProductOnInstanceInUnknownContext,
                                                   CATIProduct_var* pspIProductOnInstanceInParentContext) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetInstanceInParentContext", 0);
  QKT_CHECK_VAR(spIProductOnInstanceInUnknownContext);
  QKT_ASSERT(pspIProductOnInstanceInParentContext != NULL);
  // The input has to be an instance, and the test is for exactly E_FAIL, so another failure code
  // does not pass as "not a reference".
  const HRESULT hr = spIProductOnInstanceInUnknownContext->IsReference();
  QKT_ASSERT(hr == E_FAIL);
  CATIProduct_var spIProductOnDirectFather = spIProductOnInstanceInUnknownContext->GetFatherProduct();
  QKT_CHECK_VAR(spIProductOnDirectFather);
  CATIProduct_var spIProductOnFatherReference;
  // Both load flags are 0, so this works only when the father's reference is already loaded;
  // nothing is loaded on the way.
  QKT_CHECK_HR(GetReferencePsnNode(spIProductOnDirectFather, &spIProductOnFatherReference, 0, 0),
               "GetReferencePsnNode");
  *pspIProductOnInstanceInParentContext =
      spIProductOnInstanceInUnknownContext->FindInstance(spIProductOnFatherReference);
  QKT_CHECK_VAR(*pspIProductOnInstanceInParentContext);
  QKT_RETURN_OK;
}

// Gives the document of the node itself or, with bUseReferenceNode, the document of its reference;
// for an instance the two can differ. The pointer is passed on as GetDocument returns it, without
// an AddRef here. bLoadShapeRep matters only together with bUseReferenceNode.
HRESULT QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(const CATIProduct_var& spIProduct, CATDocument** ppDocument,
                                                  const unsigned char& bUseReferenceNode,
                                                  const unsigned char& bLoadShapeRep) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetDocumentPtrFromPsnNode", 0);
  QKT_ASSERT(ppDocument != NULL);
  CATIProduct_var spIProductOnNode = spIProduct;
  if (bUseReferenceNode) {
    QKT_CHECK_VAR(spIProduct);
    CATIProduct_var spIProductOnReference;
    if (FAILED(GetReferencePsnNode(spIProduct, &spIProductOnReference, bLoadShapeRep, 0))) {
      // A reference that cannot be had means: no document. Whatever the callee reported is
      // answered as a plain failure.
      *ppDocument = NULL;
      QKT_RETURN_FAIL;
    }
    spIProductOnNode = spIProductOnReference;
  }
  // A null product can get here only when bUseReferenceNode is 0: the branch above checks its
  // input and goes on only with a reference that was found.
  if (!spIProductOnNode) return QKTReturnNoInterface("spIProduct", __LINE__, __FILE__);
  CATILinkableObject_var spILinkableObjectOnPsnNode(spIProductOnNode);
  QKT_CHECK_VAR(spILinkableObjectOnPsnNode);
  *ppDocument = spILinkableObjectOnPsnNode->GetDocument();
  QKT_ASSERT(*ppDocument != NULL);
  QKT_RETURN_OK;
}

// Gives the document behind the "Default" shape representation, not the one that holds the product
// node. With bUseReferenceNode the reference is loaded when needed, and a failure to get it is
// passed on, where GetDocumentPtrFromPsnNode turns it into a plain failure.
HRESULT QKTPsnTreeUtil::GetShapeRepDocumentPtrFromPsnNode(const CATIProduct_var& spIProduct,
                                                          CATDocument** ppDocument,
                                                          const unsigned char& bUseReferenceNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetShapeRepDocumentPtrFromPsnNode", 0);
  QKT_ASSERT(ppDocument != NULL);
  CATIProduct_var spIProductOnNode = spIProduct;
  if (bUseReferenceNode) {
    QKT_CHECK_VAR(spIProduct);
    CATIProduct_var spIProductOnReference;
    QKT_CHECK_HR(GetReferencePsnNode(spIProduct, &spIProductOnReference, 1, 0), "GetReferencePsnNode");
    spIProductOnNode = spIProductOnReference;
  }
  if (!spIProductOnNode) return QKTReturnNoInterface("spIProduct", __LINE__, __FILE__);
  CATILinkableObject_var spILinkableObjectOnShapeRep;
  int iType = 0;
  if (FAILED(spIProductOnNode->GetShapeRep(spILinkableObjectOnShapeRep, kPsnDefaultShapeName, &iType, 1, 0))) {
    // The warning names the product asked about, not its reference.
    QKT_RETURN_ERROR(QKTMessageUtil::PsnNodeHasNoShapeRep(spIProduct));
  }
  QKT_ASSERT(spILinkableObjectOnShapeRep != NULL_var);
  *ppDocument = spILinkableObjectOnShapeRep->GetDocument();
  QKT_ASSERT(*ppDocument != NULL);
  QKT_RETURN_OK;
}

// Goes from the node to its own document, since the reference flag is 0, then to the document's
// CATIEditor interface and from there to the editor. A document without that interface is an
// error, while a missing document is not.
HRESULT QKTPsnTreeUtil::GetFrmEditorPtrFromPsnNode(const CATIProduct_var& spIProduct, CATFrmEditor** ppFrmEditor) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetFrmEditorPtrFromPsnNode", 0);
  QKT_ASSERT(ppFrmEditor != NULL);
  CATDocument* pDocument = NULL;
  if (FAILED(GetDocumentPtrFromPsnNode(spIProduct, &pDocument, 0, 0)) || pDocument == NULL) {
    // No document, no editor: answered as a plain failure whatever the callee reported.
    QKT_RETURN_FAIL;
  }
  CATIEditor* pIEditor = NULL;
  QKT_CHECK_HR(pDocument->QueryInterface(IID_CATIEditor, reinterpret_cast<void**>(&pIEditor)),
               "pDocument->QueryInterface");
  QKT_ASSERT(pIEditor != NULL);
  CATFrmEditor* pFrmEditor = pIEditor->GetEditor();
  // QueryInterface added a reference to the interface, which is given back as soon as the editor
  // has been read. This comes before the check of pFrmEditor, so the reference is also given back
  // when there is no editor.
  pIEditor->Release();
  QKT_ASSERT(pFrmEditor != NULL);
  *ppFrmEditor = pFrmEditor;
  QKT_RETURN_OK;
}

// Takes the same first step as GetFrmEditorPtrFromPsnNode, but here a document that cannot be had
// is reported as a failed call. The result is a handler that holds its own reference.
HRESULT QKTPsnTreeUtil::GetDocumentFromPsnNode(const CATIProduct_var& spIProduct, CATInit_var* pspInitOnDoc) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetDocumentFromPsnNode", 0);
  QKT_ASSERT(pspInitOnDoc != NULL);
  CATDocument* pDocument = NULL;
  QKT_CHECK_HR(GetDocumentPtrFromPsnNode(spIProduct, &pDocument, 0, 0), "GetDocumentPtrFromPsnNode");
  QKT_ASSERT(pDocument);
  CATInit* pInitOnDoc = NULL;
  QKT_CHECK_HR(pDocument->QueryInterface(IID_CATInit, reinterpret_cast<void**>(&pInitOnDoc)),
               "pDocument->QueryInterface");
  QKT_ASSERT(pInitOnDoc != NULL);
  *pspInitOnDoc = CATInit_var(pInitOnDoc);
  // The handler took its own reference when it was built, so the one from QueryInterface is given
  // back now. Releasing before the handler exists could drop the last reference.
  pInitOnDoc->Release();
  QKT_CHECK_VAR(*pspInitOnDoc);
  QKT_RETURN_OK;
}

// A node counts as embedded when its reference and its father's reference are stored in the same
// document, compared by storage name. Example: both in "A.CATProduct" gives 1, while a child
// stored in "B.CATPart" below that father gives 0. A node without a father, with an unloaded
// reference or without a document answers 0 with success.
HRESULT QKTPsnTreeUtil::IsEmbeddedComponentNode(const CATIProduct_var& spIProduct,
                                                unsigned char* pbIsEmbeddedComponentNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::IsEmbeddedComponentNode", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pbIsEmbeddedComponentNode != NULL);
  *pbIsEmbeddedComponentNode = 0;
  CATIProduct_var spIProductOnFather = spIProduct->GetFatherProduct();
  if (!spIProductOnFather) QKT_RETURN_OK;
  CATILinkableObject_var spILinkableObjectOnReference(spIProduct->GetReferenceProduct());
  if (!spILinkableObjectOnReference) QKT_RETURN_OK;  // reference not loaded
  CATDocument* pDoc = spILinkableObjectOnReference->GetDocument();
  if (pDoc == NULL) {
    QKT_TRACE("QKTPsnTreeUtil::IsEmbeddedComponentNode -> pDoc == NULL !");
    QKT_RETURN_OK;
  }
  CATILinkableObject_var spILinkableObjectOnFather(spIProductOnFather->GetReferenceProduct());
  // The father is held to a stricter rule than the child: a missing reference or document of the
  // father fails a check, while the same gap on the child just leaves the answer at 0.
  QKT_CHECK_VAR(spILinkableObjectOnFather);
  CATDocument* pFatherDoc = spILinkableObjectOnFather->GetDocument();
  QKT_ASSERT(pFatherDoc != NULL);
  *pbIsEmbeddedComponentNode = pDoc->StorageName() == pFatherDoc->StorageName() ? 1 : 0;
  QKT_RETURN_OK;
}

// Answers 1 only when two things hold together: the node has no father and its node type is
// CATPart. A part placed in an assembly and a product at the root both give 0.
HRESULT QKTPsnTreeUtil::IsRootCatPartNode(const CATIProduct_var& spIProduct, unsigned char* pbIsRootCatPartNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::IsRootCatPartNode", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pbIsRootCatPartNode != NULL);
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  *pbIsRootCatPartNode = 0;
  CATIProduct_var spIProductOnFather;
  // A failed father lookup counts as having no father, the same reading that GetPsnRootNode uses
  // to end its climb.
  const bool bFatherless = FAILED(spIPsnNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather;
  CATUnicodeString usPsnNodeType;
  // The type is read even when a father was found, so a type that cannot be read fails the call in
  // both cases.
  QKT_CHECK_HR(spIPsnNode->GetPsnNodeType(&usPsnNodeType, NULL), "spIPsnNode->GetPsnNodeType");
  *pbIsRootCatPartNode = bFatherless && usPsnNodeType == usCATPART ? 1 : 0;
  QKT_RETURN_OK;
}
