// The read-only state of the CATIA document of a PDM object, following the user's edit right
// in the PDM.
#include "CATDocument.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTILinkToPsn.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSyncUtil.h"
#include "QKTTraceUtil.h"

// Goes from the PDM object to a product instance, from there to its reference product and on to
// that product's document, whose flag is set to the opposite of the QktIsEditAllowed attribute. A
// caller that already holds the product passes it in, and the search through rep node and link is
// skipped. Without a product the method fails, whereas an unavailable reference counts as success;
// in both cases the flag stays untouched.
HRESULT QKTSyncUtil::UpdateCatDocReadOnlyFlag(const QKTIPdmObjNode_var& spIPdmObjNode,
                                              CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTSyncUtil::UpdateCatDocReadOnlyFlag", 0);
  QKT_CHECK_VAR(spIPdmObjNode);

  CATIProduct_var spIProductOnPsnNode;
  if (pspIProductOnPsnNode == NULL) {
    // Without a product: the one that corresponds to the object's first rep node.
    CATListValCATBaseUnknown_var ListOfRepNodes;
    QKT_CHECK_HR(spIPdmObjNode->GetRepNodes(&ListOfRepNodes, QKTIRepNodeCont_var()), "spIPdmObjNode->GetRepNodes");
    if (!ListOfRepNodes.Size()) {
      QKT_TRACE(CATUnicodeString("QKTSyncUtil::UpdateCatDocReadOnlyFlag (") +
                QKTTraceUtil::GetNodeString(spIPdmObjNode, 0) + ") -> ListOfRepNodes.Size() == 0 -> returning !");
      QKT_RETURN_FAIL;
    }
    // CATIA lists count from 1, so the size check above is what makes this access valid.
    QKTIRepNode_var spIRepNode(ListOfRepNodes[1]);
    QKT_CHECK_VAR(spIRepNode);
    QKTILinkToPsn_var spILinkToPsn(spIRepNode);
    QKT_CHECK_VAR(spILinkToPsn);
    unsigned char bExists = 0;
    if (FAILED(spILinkToPsn->CorrespondingPsnNodeExists(&bExists, &spIProductOnPsnNode)) || !bExists ||
        !spIProductOnPsnNode) {
      QKT_TRACE(
          "QKTSyncUtil::UpdateCatDocReadOnlyFlag -> could not retrieve PSN node -> not updating the read-only state !");
      QKT_RETURN_FAIL;
    }
  } else {
    // The pointer may be set while the handle behind it is null, hence the separate check.
    spIProductOnPsnNode = *pspIProductOnPsnNode;
    QKT_CHECK_VAR(spIProductOnPsnNode);
  }

  // A reference that is not at hand keeps its document as it is; nothing is loaded for it.
  CATIProduct_var spIProductOnReference;
  // A failed call and an empty result are treated alike, so the return value does not tell the
  // caller that nothing was set.
  if (FAILED(QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnPsnNode, &spIProductOnReference, 0, 0)) ||
      !spIProductOnReference) {
    QKT_TRACE("QKTSyncUtil::UpdateCatDocReadOnlyFlag -> reference not loaded -> nothing to do");
    QKT_RETURN_OK;
  }

  unsigned char bIsEditAllowed = 0;
  QKT_CHECK_HR(spIPdmObjNode->GetQktInfoAttr("QktIsEditAllowed", &bIsEditAllowed, 1, NULL, 0),
               "spIPdmObjNode->GetQktInfoAttr");
  CATDocument* pDocument = NULL;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spIProductOnReference, &pDocument, 1, 0),
               "QKTPsnTreeUtil::GetDocumentPtrFromPsnNode");
  QKT_ASSERT(pDocument != NULL);
  // Written in both directions: 1 gives FALSE and 0 gives TRUE, so a regained edit right also
  // lifts an earlier read-only state.
  pDocument->SetReadOnly(bIsEditAllowed ? FALSE : TRUE);
  QKT_TRACE(CATUnicodeString("QKTSyncUtil::UpdateCatDocReadOnlyFlag'") + QKTTraceUtil::GetNodeString(spIPdmObjNode, 0) +
            "' / '" + QKTTraceUtil::GetNodeString(spIProductOnPsnNode, 0) + "'" +
            (bIsEditAllowed ? " -> not read-only" : " -> read-only"));
  QKT_RETURN_OK;
}
