// The values a PDM structure relation carries for its CATIA instance, written into the
// instance: the instance description and the placement in the father.
#include "CATError.h"
#include "CATIMovable.h"
#include "CATIProduct.h"
#include "CATMathTransformation.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSyncUtil.h"
#include "QKTTraceUtil.h"

// Brings a CATIA instance into line with the PDM relation it stands for. Control starts in
// SetInstCatiaPropsFromPdm, which finds the relation's PDM node and stops early when the running
// load keeps unsaved changes. It then hands node and product to a description writer, if an option
// allows it, and to a placement writer in three synchronize contexts. Both writers skip an
// attribute the PDM does not define, and both look the instance up again in its father's reference
// product. Having no father, or numbers that cannot be read, counts as success, so the caller's
// synchronization goes on.
HRESULT QKTSyncUtil::SetInstCatiaPropsFromPdm(const QKTIRepNode_var& spIRepNodeOnProdStrucQktNode,
                                              CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTSyncUtil::SetInstCatiaPropsFromPdm", 0);
  QKT_CHECK_VAR(spIRepNodeOnProdStrucQktNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);

  // The relation is the rep node itself, or, for the rep node of an object, its parent.
  QKTIRepNode_var spIRepNodeOnRelation = spIRepNodeOnProdStrucQktNode;
  unsigned char bRepresentsPdmObjNode = 0;
  // A failed query counts like a "no": the node passed in is then taken for the relation itself.
  // LinkQktAndPsnNodes passes the part's rep node, so on that path the parent step below is what
  // reaches the relation.
  if (SUCCEEDED(spIRepNodeOnProdStrucQktNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode)) &&
      bRepresentsPdmObjNode) {
    QKTIRepNode_var spIRepNodeOnParent;
    if (FAILED(spIRepNodeOnProdStrucQktNode->GetParent(&spIRepNodeOnParent)) || !spIRepNodeOnParent) {
      QKT_TRACE("QKTSyncUtil::SetInstCatiaPropsFromPdm -> no parent rep node -> nothing to write");
      QKT_RETURN_OK;
    }
    spIRepNodeOnRelation = spIRepNodeOnParent;
  }
  QKTIPdmNode_var spIPdmNodeOnRelation;
  QKT_CHECK_HR(spIRepNodeOnRelation->GetPdmNode(&spIPdmNodeOnRelation, 1, NULL), "spIRepNodeOnRelation->GetPdmNode");

  // The instance lives in its father's reference: when that document holds unsaved changes that
  // the running load keeps, the instance keeps its description and placement too.
  unsigned char bKeptByLoad = 0;
  // This has to come before both writers, because neither of them asks about unsaved changes
  // itself.
  QKT_CHECK_HR(HoldsRememberedUnsavedChanges(*pspIProductOnPsnNode, 1, &bKeptByLoad), "HoldsRememberedUnsavedChanges");
  if (bKeptByLoad) {
    QKT_TRACE("QKTSyncUtil::SetInstCatiaPropsFromPdm -> the document of the instance keeps its unsaved changes -> "
              "nothing written");
    QKT_RETURN_OK;
  }

  unsigned char bWritePsnNodeStdProps = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetWritePsnNodeStdProps(&bWritePsnNodeStdProps),
               "QKTGlobVarsUtil::GetWritePsnNodeStdProps");
  // The option governs the description alone; the placement below is decided by the context,
  // whatever this flag says.
  if (bWritePsnNodeStdProps)
    QKT_CHECK_HR(SetInstanceProperties(spIPdmNodeOnRelation, pspIProductOnPsnNode), "SetInstanceProperties");

  CATUnicodeString usContext;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetSynchronizeContext(&usContext), "QKTGlobVarsUtil::GetSynchronizeContext");
  // In any other context the instance stays where it is. SynchronizeNewQktNode pushes
  // usNEW_QKT_NODE only after it has linked the new instance, so that link still runs under the
  // context of its caller, while the walk below the instance runs under the new one.
  if (usContext == usLOAD_STRUCTURE || usContext == usNEW_QKT_NODE || usContext == usOPEN_SELECTED_BNDBOX)
    QKT_CHECK_HR(SetTransformationMatrix(spIPdmNodeOnRelation, pspIProductOnPsnNode), "SetTransformationMatrix");
  QKT_RETURN_OK;
}

// The description is the one property written here; whether it changed is dropped.
HRESULT QKTSyncUtil::SetInstanceProperties(QKTIPdmNode_var spIPdmNodeOnQktInfoNode,
                                           CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTSyncUtil::SetInstanceProperties", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktInfoNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  unsigned char bModified = 0;  // nobody here needs to know
  QKT_CHECK_HR(SetProductInstanceDescription(spIPdmNodeOnQktInfoNode, pspIProductOnPsnNode, &bModified),
               "SetProductInstanceDescription");
  QKT_RETURN_OK;
}

// Sets *pbModified to 1 on a change and never resets it to 0. The caller must initialize it, and
// can collect the result of several calls in one flag.
HRESULT QKTSyncUtil::SetProductInstanceDescription(QKTIPdmNode_var spIPdmNodeOnQktInfoNode,
                                                   CATIProduct_var* pspIProductOnPsnNode, unsigned char* pbModified) {
  QKTDebugUtil debug("QKTSyncUtil::SetProductInstanceDescription", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktInfoNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  QKT_ASSERT(pbModified != NULL);

  unsigned char bDefined = 0;
  QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNodeOnQktInfoNode, "CatiaDescriptionInstance", &bDefined, 1),
               "QKTInfoUtil::QktInfoAttributeIsDefined");
  // An undefined attribute leaves the description in CATIA alone. A defined one is written without
  // a test for empty text.
  if (!bDefined) QKT_RETURN_OK;
  CATUnicodeString usDescription;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaInstanceDescriptionFromPdm(spIPdmNodeOnQktInfoNode, &usDescription),
               "QKTInfoUtil::GetCatiaInstanceDescriptionFromPdm");

  QKTIPsnNode_var spIPsnNodeOnPsnNode(*pspIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnPsnNode);
  CATIProduct_var spIProductOnFather;
  if (FAILED(spIPsnNodeOnPsnNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) {
    QKT_TRACE("QKTSyncUtil::SetProductInstanceDescription -> no father -> nothing to write");
    QKT_RETURN_OK;
  }
  // The father may itself be an occurrence deeper in the tree. The instance belongs to the
  // father's reference, so it is looked up in that context and the attribute is set there, not on
  // the product passed in.
  CATIProduct_var spIProductOnParentReference = spIProductOnFather->GetReferenceProduct();
  QKT_CHECK_VAR(spIProductOnParentReference);
  CATIProduct_var spIProductInstance = (*pspIProductOnPsnNode)->FindInstance(spIProductOnParentReference);
  QKT_ASSERT(spIProductInstance != NULL_var);
  QKTIPsnNode_var spIPsnNode(spIProductInstance);
  QKT_CHECK_VAR(spIPsnNode);

  // SetStdCatiaAttribute fills both flags, but only bChanged is used afterwards.
  unsigned char bChanged = 0, bLoadShapeRep = 0;
  QKT_CHECK_HR_TRACE(spIPsnNode->SetStdCatiaAttribute(7, usDescription, &bChanged, &bLoadShapeRep),
                     "spIPsnNode->SetStdCatiaAttribute");
  if (bChanged) *pbModified = 1;
  QKT_RETURN_OK;
}

namespace {

// The placement part of SetTransformationMatrix, run inside its guard against host errors.
HRESULT MoveToPdmPlacement(const QKTIPdmNode_var& spIPdmNodeOnQktInfoNode, CATIProduct_var* pspIProductOnPsnNode) {
  unsigned char bDefined = 0;
  // This one coefficient decides whether the PDM has a placement at all. If it is undefined, the
  // method ends silently; if it is defined but the matrix cannot be read, the user gets the
  // warning further down.
  QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNodeOnQktInfoNode, "CatiaMatrix11", &bDefined, 0),
               "QKTInfoUtil::QktInfoAttributeIsDefined");
  if (!bDefined) QKT_RETURN_OK;

  QKTIPsnNode_var spIPsnNodeOnPsnNode(*pspIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnPsnNode);
  CATIProduct_var spIProductOnFather;
  if (FAILED(spIPsnNodeOnPsnNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) {
    QKT_TRACE("QKTSyncUtil::SetTransformationMatrix -> no father -> nothing to write");
    QKT_RETURN_OK;
  }
  CATIProduct_var spIProductOnParentReference = spIProductOnFather->GetReferenceProduct();
  QKT_CHECK_VAR(spIProductOnParentReference);
  // Looked up in the father's reference so that the position read below is the one within the
  // father, which is what the PDM matrix is compared with.
  CATIProduct_var spMovableInstanceInContext = (*pspIProductOnPsnNode)->FindInstance(spIProductOnParentReference);
  QKT_CHECK_VAR(spMovableInstanceInContext);
  CATIMovable* piMovableInContext = NULL;
  const HRESULT hr =
      spMovableInstanceInContext->QueryInterface(IID_CATIMovable, reinterpret_cast<void**>(&piMovableInContext));
  QKT_ASSERT(SUCCEEDED(hr));
  QKT_ASSERT(piMovableInContext != NULL);
  const CATIMovable_var spIMovableInContext(piMovableInContext);
  // QueryInterface handed over one reference and the smart pointer has taken its own, so the raw
  // one is given back here. Releasing before the smart pointer exists could destroy the interface
  // too early.
  piMovableInContext->Release();

  CATMathTransformation CurrentPosition;
  int iMode = 0;
  QKT_CHECK_HR(spIMovableInContext->GetPosition(CurrentPosition, CATIMovable_var(), iMode, TRUE),
               "spIMovableInContext->GetPosition");
  double CurrentMatrix[12];
  // Twelve values describe the placement: nine for the 3x3 matrix and three for the translation.
  // PdmMatrix has the same size for the comparison.
  CurrentPosition.GetCoef(CurrentMatrix, 12);

  // The name picks this instance's placement out of a relation that may hold several, and it also
  // identifies the instance in the warning.
  CATUnicodeString usInstanceName;
  QKT_CHECK_HR((*pspIProductOnPsnNode)->GetPrdInstanceName(usInstanceName),
               "spIProductOnPsnNode->GetPrdInstanceName");
  // A relation of several instances that does not list this one holds no placement for it.
  // (A node that is no relation has no placement: the read below says so.)
  const QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnQktInfoNode);
  unsigned char bIsMultiQuantityRelation = 0;
  // For a node that is no relation the cast gives null, the flag stays 0 and the check of the
  // listed names is skipped.
  if (!!spIPdmRelNode)
    QKT_CHECK_HR(QKTInfoUtil::IsMultiQuantityRelation(spIPdmRelNode, &bIsMultiQuantityRelation),
                 "QKTInfoUtil::IsMultiQuantityRelation");
  if (bIsMultiQuantityRelation) {
    unsigned char bIsListed = 0;
    QKT_CHECK_HR(QKTInfoUtil::CatiaInstanceNameIsUsedInRelation(spIPdmNodeOnQktInfoNode, usInstanceName, &bIsListed),
                 "QKTInfoUtil::CatiaInstanceNameIsUsedInRelation");
    // An unlisted instance ends here with a trace only, without the user warning for an unreadable
    // placement.
    if (!bIsListed) {
      QKT_TRACE(CATUnicodeString("QKTSyncUtil::SetTransformationMatrix -> instance '") + usInstanceName +
                "' is not listed by the relation -> placement left as it is");
      QKT_RETURN_OK;
    }
  }
  double PdmMatrix[12];
  if (FAILED(QKTInfoUtil::GetCatiaMatrixFromPdm(spIPdmNodeOnQktInfoNode, usInstanceName, PdmMatrix))) {
    // The PDM numbers are not (or only partly) known: the placement is left as it is, and the
    // user learns so.
    QKT_TRACE("QKTSyncUtil::SetTransformationMatrix -> QKTInfoUtil::GetCatiaMatrixFromPdm FAILED");
    CATError::CATCleanLastError();  // the user reads the warning below, not the reader's own error
    QKT_CHECK_HR(QKTTraceUtil::PrintP0QktInfoAttributes(spIPdmNodeOnQktInfoNode),
                 "QKTTraceUtil::PrintP0QktInfoAttributes");
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::PlacementNotReadableWarning(
                     usInstanceName, spIProductOnFather->GetPartNumber())),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    // Success on purpose: one unreadable placement must not stop the linking of the instance, and
    // the user has already been told.
    QKT_RETURN_OK;
  }

  unsigned char bEqual = 0;
  QKT_CHECK_HR(QKTInfoUtil::CompareMatrixInfo(PdmMatrix, CurrentMatrix, &bEqual), "QKTInfoUtil::CompareMatrixInfo");
  // With equal matrices MoveProduct is not called, so synchronizing an instance that already
  // stands in its PDM position does not move it again.
  if (bEqual) QKT_RETURN_OK;
  QKT_CHECK_HR(QKTPsnTreeUtil::MoveProduct(*pspIProductOnPsnNode, PdmMatrix, &spIProductOnFather),
               "QKTPsnTreeUtil::MoveProduct");
  QKT_RETURN_OK;
}

}  // namespace

// Moves the instance to its PDM placement without asking whether the document keeps unsaved
// changes. SynchronizeNewQktNode depends on that: it calls this method directly for an instance
// just attached to such a document, where SetInstCatiaPropsFromPdm would write nothing.
HRESULT QKTSyncUtil::SetTransformationMatrix(QKTIPdmNode_var spIPdmNodeOnQktInfoNode,
                                             CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTSyncUtil::SetTransformationMatrix", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktInfoNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  HRESULT hr = S_OK;
  // Only a thrown CATError is caught. A failure that MoveToPdmPlacement returns as an HRESULT
  // lands in hr and reaches the caller.
  CATTry { hr = MoveToPdmPlacement(spIPdmNodeOnQktInfoNode, pspIProductOnPsnNode); }
  CATCatch(CATError, pError) {
    // The caught error belongs to the process's error pool: it is not released here.
    QKT_TRACE(CATUnicodeString("QKTSyncUtil::SetTransformationMatrix ! :") +
              (pError ? pError->GetNLSMessage() : CATUnicodeString()));
    // A host error is traced and then reported as success, so the caller cannot tell from the
    // result that the placement was not completed.
    QKT_RETURN_OK;
  }
  CATEndTry;
  return hr;
}
