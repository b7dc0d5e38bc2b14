// Classification of CATIA products and the PDM nodes that belong to them: document types, V4
// models and cgr files, standard parts, instance attributes, structure relations, instance
// names in use and multi-quantity relation lists (see QKTPsnTreeUtil.h).
#include "CATDocument.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTPsnTreeUtilNames.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"

namespace {


// The V4 model and cgr tests: the type of the document of the product's own "Default"
// representation, compared with iType.
HRESULT ShapeRepDocumentHasType(const CATIProduct_var& spIProduct, const char* iType, unsigned char* pbAnswer) {
  *pbAnswer = 0;
  // The answer is already 0 here, so the early return below and a step that fails later both leave
  // the caller with a "no" in the flag.
  int iAnswer = 0;
  // The host says "not associated" through a failure or through its answer.
  if (FAILED(spIProduct->IsAssociatedToShape(kPsnDefaultShapeName, &iAnswer, 1)) || iAnswer == 0) {
    QKT_RETURN_OK;  // no shape to classify: neither a model nor a cgr, nothing to report
  }
  CATDocument* pDocument = NULL;
  // From here on a missing document is an error. A product without a shape is a plain "no", but
  // once a shape is associated, its document has to be found before the question can be answered
  // at all.
  QKT_CHECK_HR(QKTPsnTreeUtil::GetShapeRepDocumentPtrFromPsnNode(spIProduct, &pDocument, 0),
               "GetShapeRepDocumentPtrFromPsnNode");
  CATUnicodeString usType;
  // The whole type text is compared. A document of type "model" gives 1 to IsV4ModelNode and 0 to
  // IsCgrNode, and one of type "CATPart" gives 0 to both.
  QKT_CHECK_HR(QKTFileUtil::GetFileType(pDocument, &usType), "QKTFileUtil::GetFileType");
  *pbAnswer = usType == iType ? 1 : 0;
  QKT_RETURN_OK;
}

// The part node and the product-structure node of the product's link: the link hands back the
// part node and, for an instance placed by a structure relation, that relation. The
// product-structure node is the relation when there is one, else the part.
HRESULT AskProdStrucNodes(const QKTILinkToQkt_var& spILinkToQkt, unsigned char* pbExists, QKTIPdmNode_var* pspProdStruc,
                          QKTIPdmNode_var* pspPart) {
  // The link fills local handles first because either output may be NULL: IsStandardPartNode asks
  // for the part alone, GetPdmProdStrucNode for the product-structure node alone.
  QKTIPdmNode_var spIPdmNodeOnPart;
  QKTIPdmRelNode_var spIPdmRelNodeOnInstance;
  const HRESULT hr = spILinkToQkt->ProdStrucPdmNodeExists(pbExists, &spIPdmNodeOnPart, &spIPdmRelNodeOnInstance);
  // On failure neither node output has been written, so the caller's handles keep what they held
  // before the call.
  if (FAILED(hr)) return hr;
  // The explicit conversion gives both arms of the conditional the same handle type. The nodes are
  // copied without a look at *pbExists, so the callers have to test both the flag and the handle
  // before they use a node.
  if (pspProdStruc) *pspProdStruc = !!spIPdmRelNodeOnInstance ? QKTIPdmNode_var(spIPdmRelNodeOnInstance) : spIPdmNodeOnPart;
  if (pspPart) *pspPart = spIPdmNodeOnPart;
  return S_OK;
}

}  // namespace

// Hands the question to ShapeRepDocumentHasType and returns its result unchanged. A product
// without a shape succeeds with the flag at 0, so a caller has to read the flag and can't take the
// HRESULT alone as the answer.
HRESULT QKTPsnTreeUtil::IsV4ModelNode(const CATIProduct_var& spIProduct, unsigned char* pbIsV4ModelNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::IsV4ModelNode", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pbIsV4ModelNode != NULL);
  return ShapeRepDocumentHasType(spIProduct, "model", pbIsV4ModelNode);
}

// Works like IsV4ModelNode with another type text. Since both compare the type of the same
// document, at most one of the two flags can be 1 for a product whose shape stays the same.
HRESULT QKTPsnTreeUtil::IsCgrNode(const CATIProduct_var& spIProduct, unsigned char* pbIsCgrNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::IsCgrNode", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pbIsCgrNode != NULL);
  return ShapeRepDocumentHasType(spIProduct, "cgr", pbIsCgrNode);
}

// Works in two steps: GetDocumentPtrFromPsnNode finds the document, steered by the two flags that
// are passed through as they are, and the file utility names its type. The text is emptied before
// the first step, so when no document is found the caller gets the failure together with an empty
// string and not a type left over from an earlier call.
HRESULT QKTPsnTreeUtil::GetDocumentTypeFromPsnNode(const CATIProduct_var& spIProduct, CATUnicodeString* pusDocType,
                                                   const unsigned char& bUseReferenceNode,
                                                   const unsigned char& bLoadShapeRep) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetDocumentTypeFromPsnNode", 0);
  QKT_ASSERT(pusDocType != NULL);
  *pusDocType = "";
  CATDocument* pDocument = NULL;
  const HRESULT hr = GetDocumentPtrFromPsnNode(spIProduct, &pDocument, bUseReferenceNode, bLoadShapeRep);
  if (FAILED(hr)) return hr;  // plain or with its error, as the callee answered
  QKT_CHECK_HR(QKTFileUtil::GetFileType(pDocument, pusDocType), "QKTFileUtil::GetFileType");
  QKT_RETURN_OK;
}

// Gives two answers that belong together. Standard 0 with update 1 means an ordinary part or a
// product without a PDM part; 1 with 0 means a standard part that has to stay as it is; 1 with 1
// comes about only when the user is a standard part administrator and standard parts are
// downloaded. A refusal is an answer and not an error, so it returns success, and the user is told
// of it only when the part was modified in this session.
HRESULT QKTPsnTreeUtil::IsStandardPartNode(const CATIProduct_var& spIProduct, unsigned char* pbIsStandardPartNode,
                                           unsigned char* pbUpdatePossible) {
  QKTDebugUtil debug("QKTPsnTreeUtil::IsStandardPartNode", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pbIsStandardPartNode != NULL);
  QKT_ASSERT(pbUpdatePossible != NULL);
  *pbIsStandardPartNode = 0;
  *pbUpdatePossible = 1;
  const CATUnicodeString usProductText = QKTTraceUtil::GetNodeString(spIProduct, 0);
  QKT_TRACE("QKTPsnTreeUtil::IsStandardPartNode -> PSN node:'" + usProductText + "'");
  QKTILinkToQkt_var spILinkToQkt(spIProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnPart;
  // The product-structure node is declined with NULL because the question concerns the part
  // itself, not the relation that places it in an assembly.
  QKT_CHECK_HR(AskProdStrucNodes(spILinkToQkt, &bExists, NULL, &spIPdmNodeOnPart),
               "spILinkToQkt->ProdStrucPdmNodeExists");
  // Without a PDM part the defaults stand: not a standard part, update possible. A product the PDM
  // doesn't know yet is thus not held back by this test.
  if (!bExists || !spIPdmNodeOnPart) QKT_RETURN_OK;
  const CATUnicodeString usPartText = QKTTraceUtil::GetNodeString(spIPdmNodeOnPart, 0);
  QKT_TRACE("QKTPsnTreeUtil::IsStandardPartNode -> PDM part node:'" + usPartText + "'");
  if (!QKTPdmGraphUtil::IsStandardPart(spIPdmNodeOnPart)) QKT_RETURN_OK;

  *pbIsStandardPartNode = 1;
  *pbUpdatePossible = 0;
  // Whether the part's own document was changed in this session: only then is the user told
  // why it stays out of the update.
  // A missing reference, document or storage name counts as not modified.
  unsigned char bModifiedInSession = 0;
  CATIProduct_var spIProductOnReference;
  CATDocument* pDocument = NULL;
  // The steps are chained so that the document is asked for only after the reference was found,
  // and its name is read only from a document that exists. A failure in the chain is not passed
  // on: it merely leaves the modified flag at 0, which suppresses the message but doesn't change
  // the two answers.
  if (SUCCEEDED(GetReferencePsnNode(spIProduct, &spIProductOnReference, 0, 0)) &&
      SUCCEEDED(GetDocumentPtrFromPsnNode(spIProductOnReference, &pDocument, 0, 0)) && pDocument != NULL) {
    const CATUnicodeString usStorageName = pDocument->StorageName();
    if (usStorageName != "") {
      const HRESULT hr = QKTDocUtil::DocumentIsModifiedInSession(usStorageName, &bModifiedInSession);
      if (FAILED(hr)) {
        // Reset because the flag was handed to the failed call by address and could hold a value
        // that call wrote before it failed.
        bModifiedInSession = 0;
        QKT_CHECK_HR_TRACE(hr, "QKTDocUtil::DocumentIsModifiedInSession");  // taken as not modified
      }
    }
  }

  // The user's role is tested before the download setting, and this branch returns. Someone who is
  // no administrator therefore gets at most the administrator warning, even when standard parts
  // are not downloaded either, and the two messages can't both appear for one call.
  if (!QKTPdmSessionUtil::UserIsStandardPartAdmin()) {
    QKT_TRACE("QKTPsnTreeUtil::IsStandardPartNode -> user is not a standard part administrator -> standard part "
              "update is not possible " + usProductText + " / " + usPartText + ".");
    if (bModifiedInSession)
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::NoStandardPartAdminWarning()),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    QKT_RETURN_OK;
  }
  // Reached by administrators alone. This is the one place where the 0 set above for a standard
  // part is turned back into 1.
  if (QKTSchemaUtil::DownloadStandardParts()) {
    *pbUpdatePossible = 1;
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTPsnTreeUtil::IsStandardPartNode -> not updating standard part " + usProductText + " / " + usPartText +
            " because standard part files are not downloaded.");
  if (bModifiedInSession)
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::StandardPartsAreNotDownloadedWarning()),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialog");
  QKT_RETURN_OK;
}

// Returns the parent's part number and the instance's name. The parent is taken from the
// product-structure node's GetFatherProduct with 1, which passes over fathers with special
// behaviour, whereas GetPdmRelationForInstance takes the direct father. For an instance X below a
// skip node S in an assembly A, this method gives the part number of A and the other one looks
// under that of S.
HRESULT QKTPsnTreeUtil::GetInstanceAttributes(const CATIProduct_var& spIProductOnPsnInstanceNode,
                                              CATUnicodeString* pusParentPartNumber,
                                              CATUnicodeString* pusInstanceName) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetInstanceAttributes", 0);
  QKT_CHECK_VAR(spIProductOnPsnInstanceNode);
  QKT_ASSERT(pusParentPartNumber != NULL);
  QKT_ASSERT(pusInstanceName != NULL);
  // The question is answered through the HRESULT, and E_FAIL is the "no" of an instance. The
  // assertion wants exactly that value, so a different failure code is not mistaken for an
  // instance.
  const HRESULT IsReference = spIProductOnPsnInstanceNode->IsReference();
  QKT_ASSERT(IsReference == E_FAIL);
  QKTIPsnNode_var spIPsnNodeOnInstanceNode(spIProductOnPsnInstanceNode);
  QKT_CHECK_VAR(spIPsnNodeOnInstanceNode);
  CATIProduct_var spIProductOnParent;
  QKT_CHECK_HR(spIPsnNodeOnInstanceNode->GetFatherProduct(&spIProductOnParent, 1),
               "spIPsnNodeOnInstanceNode->GetFatherProduct");
  CATIProduct_var spIProductOnParentReference;
  QKT_CHECK_HR(GetReferencePsnNode(spIProductOnParent, &spIProductOnParentReference, 0, 0), "GetReferencePsnNode");
  *pusParentPartNumber = spIProductOnParentReference->GetPartNumber();
  // The part number has been written by now, so a failure here leaves one output filled and the
  // other not. The pair counts only when the method succeeds.
  QKT_CHECK_HR(spIProductOnPsnInstanceNode->GetPrdInstanceName(*pusInstanceName),
               "spIProductOnPsnInstanceNode->GetPrdInstanceName");
  QKT_RETURN_OK;
}

// Finds the relation by a key in the load manager and not through the product's own link, which is
// the way GetPdmProdStrucNode takes. A reference is refused because it has no father or instance
// name to build the key from.
HRESULT QKTPsnTreeUtil::GetPdmRelationForInstance(const CATIProduct_var& spIProductOnPsnInstanceNode,
                                                  QKTIPdmRelNode_var* pspIPdmRelNodeOnStructureRelation) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetPdmRelationForInstance", 0);
  QKT_CHECK_VAR(spIProductOnPsnInstanceNode);
  QKT_ASSERT(pspIPdmRelNodeOnStructureRelation != NULL);
  QKT_ASSERT(spIProductOnPsnInstanceNode->IsReference() == E_FAIL);
  CATUnicodeString usInstanceName;
  QKT_CHECK_HR(spIProductOnPsnInstanceNode->GetPrdInstanceName(usInstanceName),
               "spIProductOnPsnNode->GetPrdInstanceName");
  // The direct father: fathers with special behaviour are not passed over here.
  CATIProduct_var spIProductOnFather = spIProductOnPsnInstanceNode->GetFatherProduct();
  QKT_CHECK_VAR(spIProductOnFather);
  // Both halves of the key are needed: the same instance name, say "Bolt.1", can occur under
  // several fathers, and the father's part number tells those instances apart.
  QKT_CHECK_HR(g_QKTLoadManager.GetPdmRelationForInstance(spIProductOnFather->GetPartNumber(), usInstanceName,
                                                          pspIPdmRelNodeOnStructureRelation),
               "g_QKTLoadManager.GetPdmRelationForInstance");
  QKT_RETURN_OK;
}

// Returns the structure relation that places the product or, when there is none, its part node.
// Having neither is reported as a failure with the handle set to null, so callers that can live
// without a node have to handle that failure themselves.
HRESULT QKTPsnTreeUtil::GetPdmProdStrucNode(const CATIProduct_var& spIProductOnPsnNode,
                                            QKTIPdmNode_var* pspIPdmNodeOnProdStrucNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetPdmProdStrucNode", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKT_ASSERT(pspIPdmNodeOnProdStrucNode != NULL);
  QKTILinkToQkt_var spILinkToQktOnPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spILinkToQktOnPsnNode);
  unsigned char bExists = 0;
  QKT_CHECK_HR(AskProdStrucNodes(spILinkToQktOnPsnNode, &bExists, pspIPdmNodeOnProdStrucNode, NULL),
               "spILinkToQktOnRefPsnNode->ProdStrucPdmNodeExists");
  // AskProdStrucNodes may have filled the handle although the flag is 0. Clearing it keeps a node
  // that doesn't count from reaching the caller.
  if (!bExists || !*pspIPdmNodeOnProdStrucNode) {
    *pspIPdmNodeOnProdStrucNode = NULL_var;
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}

// Follows the same contract as GetPdmProdStrucNode for the CATIA-file node: a node with success,
// or a null handle with failure. GetChangedBoundingBoxProperties relies on this and reads the
// failure as "nothing to compare with".
HRESULT QKTPsnTreeUtil::GetPdmCatiaFileNode(const CATIProduct_var& spIProductOnPsnNode,
                                            QKTIPdmNode_var* pspIPdmNodeOnCatiaFileNode) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetPdmCatiaFileNode", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKT_ASSERT(pspIPdmNodeOnCatiaFileNode != NULL);
  QKTILinkToQkt_var spILinkToQktOnPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spILinkToQktOnPsnNode);
  unsigned char bExists = 0;
  QKT_CHECK_HR(spILinkToQktOnPsnNode->CatiaFilePdmNodeExists(&bExists, pspIPdmNodeOnCatiaFileNode),
               "spILinkToQktOnRefPsnNode->CatiaFilePdmNodeExists");
  if (!bExists || !*pspIPdmNodeOnCatiaFileNode) {
    *pspIPdmNodeOnCatiaFileNode = NULL_var;
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}

// Runs up to two searches, one over the direct children and one below the skip nodes among them,
// and stops at the first hit. With both switches at 0 nothing is searched and the answer is "not
// in use". *pspIProductOnChild is written on a hit alone, so *pbInUse has to be read first.
HRESULT QKTPsnTreeUtil::InstanceNameInUse(const CATIProduct_var& spIProductOnPsnNode,
                                          const CATUnicodeString& usInstanceName, unsigned char* pbInUse,
                                          CATIProduct_var* pspIProductOnChild,
                                          const unsigned char& bSearchDirectChildren,
                                          const unsigned char& bSearchBelowSkipNodes) {
  QKTDebugUtil debug("QKTPsnTreeUtil::InstanceNameInUse", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKT_ASSERT(pbInUse != NULL);
  *pbInUse = 0;
  QKTIPsnNode_var spIPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNode);

  // The first product of the list that bears the name, NULL_var when none does.
  auto FindName = [&](const CATListValCATBaseUnknown_var& iChildren, CATIProduct_var* pspFound) -> HRESULT {
    // CATIA lists count from 1 to Size(), here as in the other loops. A name that can't be read
    // ends the search with an error and does not count as free.
    for (int i = 1; i <= iChildren.Size(); ++i) {
      CATIProduct_var spIProductOnChild(iChildren[i]);
      QKT_CHECK_VAR(spIProductOnChild);
      CATUnicodeString usName;
      QKT_CHECK_HR(spIProductOnChild->GetPrdInstanceName(usName), "spIProductOnChild->GetPrdInstanceName");
      if (usName == usInstanceName) {
        *pspFound = spIProductOnChild;
        QKT_RETURN_OK;
      }
    }
    // Success also covers "not found". The caller learns the difference from its handle, which has
    // to be null when it is passed in.
    QKT_RETURN_OK;
  };
  auto Found = [&](const CATIProduct_var& spFound) -> HRESULT {
    *pbInUse = 1;
    if (pspIProductOnChild) *pspIProductOnChild = spFound;
    QKT_RETURN_OK;
  };

  if (bSearchDirectChildren) {
    CATListValCATBaseUnknown_var Children;
    QKT_CHECK_HR(spIPsnNode->GetDirectChildren(&Children, 0, 1, QKT_BOM_TYPE_ALL, 0), "spIPsnNode->GetDirectChildren");
    CATIProduct_var spFound;
    QKT_CHECK_HR(FindName(Children, &spFound), "FindName");
    if (!!spFound) return Found(spFound);
  }
  // With children A.1 and a skip node S.1 that holds B.1, the name "B.1" is found by this search
  // alone, and "S.1" by the direct search alone.
  if (bSearchBelowSkipNodes) {
    CATListValCATBaseUnknown_var Children;
    // The second argument is 0 so that the skip nodes themselves stay in the list. The loop has to
    // meet them there to look below them.
    QKT_CHECK_HR(spIPsnNode->GetDirectChildren(&Children, 0, 1, QKT_BOM_TYPE_ALL, 0), "spIPsnNode->GetDirectChildren");
    for (int i = 1; i <= Children.Size(); ++i) {
      QKTIPsnNode_var spIPsnNodeOnDirectChildNode(Children[i]);
      QKT_CHECK_VAR(spIPsnNodeOnDirectChildNode);
      unsigned char bNeedsSpecialBehavior = 0;
      CATUnicodeString usBehavior;
      QKT_CHECK_HR(spIPsnNodeOnDirectChildNode->NeedsSpecialBehavior(&bNeedsSpecialBehavior, &usBehavior),
                   "spIPsnNodeOnDirectChildNode->NeedsSpecialBehavior");
      // An ordinary child is passed over because the names below it belong to its own assembly. A
      // child with a special behaviour other than usSKIP_NODE is passed over too.
      if (!bNeedsSpecialBehavior || usBehavior != usSKIP_NODE) continue;
      // Nested skip nodes are expanded and ignored nodes dropped by the child's own list.
      CATListValCATBaseUnknown_var GrandChildren;
      QKT_CHECK_HR(spIPsnNodeOnDirectChildNode->GetDirectChildren(&GrandChildren, 1, 1, QKT_BOM_TYPE_ALL, 0),
                   "spIPsnNodeOnDirectChildNode->GetDirectChildren");
      CATIProduct_var spFound;
      QKT_CHECK_HR(FindName(GrandChildren, &spFound), "FindName");
      if (!!spFound) return Found(spFound);
    }
  }
  QKT_RETURN_OK;
}

// Walks the list from its start and returns the 1-based position of the relation's entry, or 0
// with the flag at 0. The cost of a call grows with the list, which is why GetTrafoInfoOfPsnObject
// looks up positions in a MultiQtyRelIndex.
HRESULT QKTPsnTreeUtil::PdmRelNodeAlreadyExistsInList(const QKTIPdmNode_var& spIPdmNodeOnMultiQtyRelNode,
                                                      const CATListValQKTPartToPartRelInstanceInfo& MultiQtyRelInfo,
                                                      unsigned char* pbExists, int* pIndex) {
  QKTDebugUtil debug("QKTPsnTreeUtil::PdmRelNodeAlreadyExistsInList", 0);
  QKT_CHECK_VAR(spIPdmNodeOnMultiQtyRelNode);
  QKT_ASSERT(pbExists != NULL);
  QKT_ASSERT(pIndex != NULL);
  // Both sides of the comparison below are held as relation handles, so a node that is not a
  // relation is refused before the walk starts.
  QKTIPdmRelNode_var spIPdmRelNodeOnMultiQtyRelNode(spIPdmNodeOnMultiQtyRelNode);
  QKT_CHECK_VAR(spIPdmRelNodeOnMultiQtyRelNode);
  for (int i = 1; i <= MultiQtyRelInfo.Size(); ++i) {
    QKTIPdmRelNode_var spIPdmRelNodeOfEntry;
    QKT_CHECK_HR(MultiQtyRelInfo[i].GetPartToPartPdmRelation(&spIPdmRelNodeOfEntry),
                 "MultiQtyRelInfo[i].GetPartToPartPdmRelation");
    // The same node object, not merely a node with an equal key.
    if (spIPdmRelNodeOfEntry.Impl() == spIPdmRelNodeOnMultiQtyRelNode.Impl()) {
      *pbExists = 1;
      *pIndex = i;
      QKT_RETURN_OK;
    }
  }
  *pbExists = 0;
  *pIndex = 0;
  QKT_RETURN_OK;
}
