// Placements of product instances: reading them from CATIA, comparing them with the placement
// the instance's PDM relation carries, collecting the changed ones of a product's children and
// moving an instance (see QKTPsnTreeUtil.h).
#include <memory>
#include <unordered_map>

#include "CATIMovable.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATMathTransformation.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"

// Finds out whether instances stand elsewhere in CATIA than their PDM relations say, and moves
// instances. GetTrafoInfoOfPsnNodeChild does the comparison and reports a change either as a
// relation with its placement or, for a multi-quantity relation, as an entry in a list.
// TrafoMatrixHasChanged asks it about one instance, GetTrafoInfoOfPsnObject about all children,
// with a MultiQtyRelIndex that remembers where each relation's entry stands in that list.
// MoveProduct writes a placement and uses the same matrix comparison. Placements handed out as
// pointers belong to the caller.
struct QKTPsnTreeUtil::MultiQtyRelIndex {
  // Maps the address of a relation object to the 1-based position of its entry, the same identity
  // that PdmRelNodeAlreadyExistsInList compares. The map holds plain pointers and no references,
  // so it serves one walk over one list and must not outlive it.
  std::unordered_map<const CATBaseUnknown*, int> Positions;
};

namespace {

// The instance's relation as the structure mode links it: in BOM mode the product-structure
// node (the structure relation the link hands back, else the part), the file-structure node
// otherwise.
HRESULT InstanceRelation(const QKTILinkToQkt_var& spILinkToQktOnPsnNode, unsigned char* pbExists,
                         QKTIPdmNode_var* pspIPdmNodeOnRelation) {
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    QKTIPdmNode_var spIPdmNodeOnPart;
    QKTIPdmRelNode_var spIPdmRelNodeOnInstance;
    QKT_CHECK_HR(spILinkToQktOnPsnNode->ProdStrucPdmNodeExists(pbExists, &spIPdmNodeOnPart, &spIPdmRelNodeOnInstance),
                 "spILinkToQktOnRefPsnNode->ProdStrucPdmNodeExists");
    *pspIPdmNodeOnRelation =
        !!spIPdmRelNodeOnInstance ? QKTIPdmNode_var(spIPdmRelNodeOnInstance) : spIPdmNodeOnPart;
  } else {
    QKT_CHECK_HR(spILinkToQktOnPsnNode->FileStrucPdmNodeExists(pbExists, pspIPdmNodeOnRelation, NULL),
                 "spILinkToQktOnRefPsnNode->FileStrucPdmNodeExists");
  }
  // Brings flag and handle into line: after this a flag of 1 guarantees a node, so the caller
  // needs to test the flag alone.
  if (!*pspIPdmNodeOnRelation) *pbExists = 0;
  QKT_RETURN_OK;
}

}  // namespace

// Returns a newly allocated placement that the caller has to delete. It is allocated after the
// position was read, so on failure the caller's pointer is still NULL.
HRESULT QKTPsnTreeUtil::GetTrafoMatrixFromPsnNode(const CATIProduct_var& spIProductOnPsnNode,
                                                  CATMathTransformation** ppRelativePosition) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetTrafoMatrixFromPsnNode", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKT_ASSERT(ppRelativePosition != NULL);
  // A pointer that already holds a placement is refused, since overwriting it would lose the only
  // hold on that object.
  QKT_ASSERT(*ppRelativePosition == NULL);
  QKTIPsnNode_var spIPsnNodeOnPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnPsnNode);
  // The placement relative to the nearest father that needs no special behaviour, as its
  // reference holds the instance.
  CATIProduct_var spIProductOnParent;
  QKT_CHECK_HR(spIPsnNodeOnPsnNode->GetFatherProduct(&spIProductOnParent, 1), "spIPsnNodeOnPsnNode->GetFatherProduct");
  CATIProduct_var spIProductOnPsnRefNode = spIProductOnParent->GetReferenceProduct();
  QKT_CHECK_VAR(spIProductOnPsnRefNode);
  // The placement is held by the instance inside the parent's reference, so that instance is
  // looked up first and asked for its position in place of the product passed in.
  CATIProduct_var spIProductOnInstanceInContext = spIProductOnPsnNode->FindInstance(spIProductOnPsnRefNode);
  QKT_CHECK_VAR(spIProductOnInstanceInContext);
  // A plain interface pointer is used here, not a handle, so the reference that QueryInterface
  // adds has to be given back by hand.
  CATIMovable* pIMovable = NULL;
  if (FAILED(spIProductOnInstanceInContext->QueryInterface(IID_CATIMovable, reinterpret_cast<void**>(&pIMovable))) ||
      pIMovable == NULL)
    QKT_RETURN_FAIL;  // not movable: no placement
  CATMathTransformation Position;
  int iMode = 0;
  const HRESULT hr = pIMovable->GetPosition(Position, CATIMovable_var(), iMode, TRUE);
  // Released before the result is checked, because the check can leave the method and the
  // reference would then be kept.
  pIMovable->Release();
  QKT_CHECK_HR(hr, "pIMovable->GetPosition");
  *ppRelativePosition = new CATMathTransformation(Position);
  QKT_RETURN_OK;
}

// For callers without an index: an entry of the multi-quantity list is then found by walking the
// list.
HRESULT QKTPsnTreeUtil::GetTrafoInfoOfPsnNodeChild(const CATIProduct_var& spIProductOnPsnNodeChild,
                                                   QKTIPdmNode_var* pspIPdmNodeOnRelation,
                                                   CATMathTransformation** ppRelativePosition,
                                                   CATListValQKTPartToPartRelInstanceInfo* pMultiQtyRelInfo) {
  return GetTrafoInfoOfPsnNodeChild(spIProductOnPsnNodeChild, pspIPdmNodeOnRelation, ppRelativePosition,
                                    pMultiQtyRelInfo, NULL);
}

// Compares one instance with its relation. A relation in *pspIPdmNodeOnRelation comes together
// with a placement that the caller then owns. A null relation with success means that there is no
// PDM relation, that the placements agree, that the PDM side could not be used, or that the change
// went into pMultiQtyRelInfo. A caller that wants all changes therefore has to look at both
// outputs.
HRESULT QKTPsnTreeUtil::GetTrafoInfoOfPsnNodeChild(const CATIProduct_var& spIProductOnPsnNodeChild,
                                                   QKTIPdmNode_var* pspIPdmNodeOnRelation,
                                                   CATMathTransformation** ppRelativePosition,
                                                   CATListValQKTPartToPartRelInstanceInfo* pMultiQtyRelInfo,
                                                   MultiQtyRelIndex* pIndex) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetTrafoInfoOfPsnNodeChild", 0);
  QKT_CHECK_VAR(spIProductOnPsnNodeChild);
  QKT_ASSERT(pspIPdmNodeOnRelation != NULL);
  QKT_ASSERT(ppRelativePosition != NULL);
  *pspIPdmNodeOnRelation = NULL_var;
  QKTILinkToQkt_var spILinkToQktOnPsnNode(spIProductOnPsnNodeChild);
  QKT_CHECK_VAR(spILinkToQktOnPsnNode);

  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnRelation;
  QKT_CHECK_HR(InstanceRelation(spILinkToQktOnPsnNode, &bExists, &spIPdmNodeOnRelation), "InstanceRelation");
  if (!bExists) QKT_RETURN_OK;
  unsigned char bHasPlacement = 0;
  // One attribute stands for the whole matrix: if it is not defined, the relation is taken to have
  // no placement.
  QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNodeOnRelation, "CatiaMatrix11", &bHasPlacement, 0),
               "QKTInfoUtil::QktInfoAttributeIsDefined");
  if (!bHasPlacement) {
    // A single-quantity relation made in the PDM (a paste, a new relation) carries neither a
    // placement nor an instance name: the instance the load made for it is a change, so that
    // the PDM learns its placement and its name. Any other relation without placement is left.
    QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnRelation);
    // Ends here for a part node, which InstanceRelation returns in BOM mode when the link has no
    // structure relation.
    if (!spIPdmRelNode) QKT_RETURN_OK;
    unsigned char bMulti = 0, bNamed = 0;
    QKT_CHECK_HR(QKTInfoUtil::IsMultiQuantityRelation(spIPdmRelNode, &bMulti), "QKTInfoUtil::IsMultiQuantityRelation");
    QKT_CHECK_HR(QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined(spIPdmNodeOnRelation, &bNamed),
                 "QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined");
    if (bMulti || bNamed) QKT_RETURN_OK;
    // Has to start as NULL, as GetTrafoMatrixFromPsnNode asserts. The caller's own pointer is set
    // after that call has succeeded.
    CATMathTransformation* pNew = NULL;
    QKT_CHECK_HR(GetTrafoMatrixFromPsnNode(spIProductOnPsnNodeChild, &pNew), "GetTrafoMatrixFromPsnNode");
    *pspIPdmNodeOnRelation = spIPdmNodeOnRelation;
    *ppRelativePosition = pNew;  // the caller's now
    QKT_RETURN_OK;
  }
  CATUnicodeString usInstanceName;
  QKT_CHECK_HR(spIProductOnPsnNodeChild->GetPrdInstanceName(usInstanceName),
               "spIProductOnPsnNodeChild->GetPrdInstanceName");
  // Twelve numbers describe a placement: nine for the rotation part and three for the translation,
  // as CATMathTransformation::GetCoef lays them out.
  double PdmMatrix[12];
  // Tells the kinds of relation apart further down: -1 is a relation with a single placement, and
  // 0 or more is the place of this instance's matrix within a multi-quantity relation.
  int MatrixIndex = -1;
  if (FAILED(QKTInfoUtil::GetCatiaMatrixFromPdm(spIPdmNodeOnRelation, usInstanceName, PdmMatrix, &MatrixIndex))) {
    QKT_TRACE("QKTPsnTreeUtil::GetTrafoInfoOfPsnNodeChild -> QKTInfoUtil::GetCatiaMatrixFromPdm !");
    CATError::CATCleanLastError();  // the user reads the warning below, not the reader's own error
    // An unreadable PDM placement counts as no change; the user learns that this instance's
    // position does not reach the PDM.
    const CATIProduct_var spIProductOnFather = spIProductOnPsnNodeChild->GetFatherProduct();
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::PlacementNotReadableWarning(
                     usInstanceName, !!spIProductOnFather ? spIProductOnFather->GetPartNumber() : CATUnicodeString())),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    QKT_RETURN_OK;
  }
  CATMathTransformation* pPosition = NULL;
  QKT_CHECK_HR(GetTrafoMatrixFromPsnNode(spIProductOnPsnNodeChild, &pPosition), "GetTrafoMatrixFromPsnNode");
  // Takes ownership at once, so that the many returns below free the placement. Only release() in
  // the single-placement case hands it on.
  std::unique_ptr<CATMathTransformation> Position(pPosition);
  double CatiaMatrix[12];
  Position->GetCoef(CatiaMatrix, 12);
  unsigned char bEqual = 0;
  // Equal means equal within the tolerance of CompareMatrixInfo, so rounding noise between the
  // stored and the read numbers doesn't count as a move.
  QKT_CHECK_HR(QKTInfoUtil::CompareMatrixInfo(PdmMatrix, CatiaMatrix, &bEqual), "QKTInfoUtil::CompareMatrixInfo");
  if (bEqual) QKT_RETURN_OK;

  if (MatrixIndex == -1) {
    *pspIPdmNodeOnRelation = spIPdmNodeOnRelation;
    *ppRelativePosition = Position.release();  // the caller's now
    QKT_RETURN_OK;
  }
  if (MatrixIndex < -1) QKT_RETURN_OK;

  // An instance of a multi-quantity relation: it goes into the relation's entry of the list.
  if (!pMultiQtyRelInfo) {
    QKT_TRACE("QKTPsnTreeUtil::GetTrafoInfoOfPsnNodeChild -> Warning: Multi-quantity relation, but parameter "
              "pMultiQtyRelInfo is NULL !");
    QKT_RETURN_OK;
  }
  unsigned char bListed = 0;
  int Position1Based = 0;
  // Both ways give the same answer as long as the index was filled along with this very list. An
  // entry that the index doesn't know would be missed here, and its relation would get a second
  // entry.
  if (pIndex) {
    auto it = pIndex->Positions.find(spIPdmNodeOnRelation.Impl());
    if (it != pIndex->Positions.end()) {
      bListed = 1;
      Position1Based = it->second;
    }
  } else {
    QKT_CHECK_HR(PdmRelNodeAlreadyExistsInList(spIPdmNodeOnRelation, *pMultiQtyRelInfo, &bListed, &Position1Based),
                 "QKTPsnTreeUtil::PdmRelNodeAlreadyExistsInList");
  }
  // A relation has one entry, however many of its instances moved. If two of three instances of a
  // relation moved, the first creates the entry and the second adds its matrix to it.
  if (bListed) {
    // The entry keeps its own copy of the placement.
    (void)(*pMultiQtyRelInfo)[Position1Based].AppendTrafoMatrixInfo(Position.get(), MatrixIndex, usInstanceName);  // fails only for a null placement
    QKT_RETURN_OK;
  }
  QKTIPdmRelNode_var spIPdmRelNodeOnRelationNode(spIPdmNodeOnRelation);
  QKT_CHECK_VAR(spIPdmRelNodeOnRelationNode);
  // The entry is completed before it is appended, so a failure in between leaves the list and the
  // index as they were.
  QKTPartToPartRelInstanceInfo NewMultiQtyRelInfo;
  QKT_CHECK_HR(NewMultiQtyRelInfo.SetPartToPartPdmRelation(spIPdmRelNodeOnRelationNode),
               "NewMultiQtyRelInfo.SetPartToPartPdmRelation");
  QKT_CHECK_HR(NewMultiQtyRelInfo.AppendTrafoMatrixInfo(Position.get(), MatrixIndex, usInstanceName),
               "NewMultiQtyRelInfo.AppendTrafoMatrixInfo");
  pMultiQtyRelInfo->Append(NewMultiQtyRelInfo);
  // The new entry is the last one, so the size after Append is its 1-based position: a list of two
  // grows to three, and 3 is stored. This holds as long as nothing is removed from the list while
  // the index is in use.
  if (pIndex) pIndex->Positions[spIPdmNodeOnRelation.Impl()] = pMultiQtyRelInfo->Size();
  QKT_RETURN_OK;
}

// Takes a returned relation as the sign of a change. The placement that comes with it is not
// needed.
HRESULT QKTPsnTreeUtil::TrafoMatrixHasChanged(const CATIProduct_var& spIProductOnPsnNode, unsigned char* pbHasChanged) {
  QKTDebugUtil debug("QKTPsnTreeUtil::TrafoMatrixHasChanged", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKT_ASSERT(pbHasChanged != NULL);
  *pbHasChanged = 0;
  QKTIPdmNode_var spIPdmNodeOnRelation;
  CATMathTransformation* pPosition = NULL;
  QKT_CHECK_HR(GetTrafoInfoOfPsnNodeChild(spIProductOnPsnNode, &spIPdmNodeOnRelation, &pPosition, NULL),
               "GetTrafoInfoOfPsnNodeChild");
  // The placement now belongs to this method, and the holder deletes it on return.
  std::unique_ptr<CATMathTransformation> Position(pPosition);
  if (!!spIPdmNodeOnRelation) *pbHasChanged = 1;
  QKT_RETURN_OK;
}

// Gathers the changes of all children in one walk. Changes with a single placement go into the two
// parallel lists, those of multi-quantity relations into pMultiQtyRelInfo. The parallel lists are
// appended to and not emptied first. The placements in pMathTransformationList have to be deleted
// by the caller.
HRESULT QKTPsnTreeUtil::GetTrafoInfoOfPsnObject(const CATIProduct_var& spIProductOnPsnNode,
                                                CATListValCATBaseUnknown_var* pQktPdmRelNodeList,
                                                CATListPtrCATMathTransformation* pMathTransformationList,
                                                CATListValQKTPartToPartRelInstanceInfo* pMultiQtyRelInfo,
                                                CATListValCATUnicodeString* pInstanceNames) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetTrafoInfoOfPsnObject", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKT_ASSERT(pQktPdmRelNodeList != NULL);
  QKT_ASSERT(pMathTransformationList != NULL);
  // The index below starts empty, so the list has to start empty too; otherwise entries from
  // before would not be found.
  if (pMultiQtyRelInfo) pMultiQtyRelInfo->RemoveAll();
  QKTIPsnNode_var spIPsnNodeOnPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnPsnNode);
  CATListValCATBaseUnknown_var Children;
  // With the first 1, skip nodes are expanded and their children come as children of this product.
  // This fits GetTrafoMatrixFromPsnNode, which measures from the nearest father without special
  // behaviour.
  QKT_CHECK_HR(spIPsnNodeOnPsnNode->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0),
               "spIPsnNodeOnPsnNode->GetDirectChildren");
  // The multi-quantity entries are found through an index, so that n children take O(n).
  MultiQtyRelIndex Index;
  for (int i = 1; i <= Children.Size(); ++i) {
    CATIProduct_var spIProductOnChild(Children[i]);
    QKT_CHECK_VAR(spIProductOnChild);
    QKTIPdmNode_var spIPdmNodeOnRelation;
    CATMathTransformation* pPosition = NULL;
    QKT_CHECK_HR(GetTrafoInfoOfPsnNodeChild(spIProductOnChild, &spIPdmNodeOnRelation, &pPosition, pMultiQtyRelInfo,
                                            &Index),
                 "GetTrafoInfoOfPsnNodeChild");
    // No relation means either no change to report or a change that already went into the
    // multi-quantity list.
    if (!spIPdmNodeOnRelation) {
      delete pPosition;  // nothing comes back without its relation
      continue;
    }
    // Both lists grow in step: position i of one belongs to position i of the other.
    pQktPdmRelNodeList->Append(CATBaseUnknown_var(spIPdmNodeOnRelation));
    // The list now holds the pointer, so it is not deleted here.
    pMathTransformationList->Append(pPosition);
    // The optional names follow the same order and are added for the same children, so position i
    // fits all three lists.
    if (pInstanceNames) {
      CATUnicodeString usInstanceName;
      QKT_CHECK_HR(spIProductOnChild->GetPrdInstanceName(usInstanceName), "spIProductOnChild->GetPrdInstanceName");
      pInstanceNames->Append(usInstanceName);
    }
  }
  QKT_RETURN_OK;
}

// Places a child at pMatrix, twelve coefficients in the order of GetCoef, relative to the given
// parent. The position is set on the instance within the parent's reference, the same object that
// GetTrafoMatrixFromPsnNode reads when both start from the same parent.
HRESULT QKTPsnTreeUtil::MoveProduct(const CATIProduct_var& spIProductOnChild, double* const pMatrix,
                                    CATIProduct_var* pspIProductOnParent) {
  QKTDebugUtil debug("QKTPsnTreeUtil::MoveProduct", 0);
  QKT_CHECK_VAR(spIProductOnChild);
  QKT_ASSERT(pspIProductOnParent != NULL);
  QKT_ASSERT(pMatrix != NULL);
  const CATIProduct_var& spIProductOnParent = *pspIProductOnParent;
  QKT_CHECK_VAR(spIProductOnParent);
  CATIProduct_var spIProductOnParentRefProd = spIProductOnParent->GetReferenceProduct();
  QKT_CHECK_VAR(spIProductOnParentRefProd);
  CATIProduct_var spIProductOnMovableInstanceInContext = spIProductOnChild->FindInstance(spIProductOnParentRefProd);
  QKT_CHECK_VAR(spIProductOnMovableInstanceInContext);
  CATIMovable_var spIMovableOnMovableInstanceInContext(spIProductOnMovableInstanceInContext);
  QKT_CHECK_VAR(spIMovableOnMovableInstanceInContext);

  const CATMathTransformation NewPosition(pMatrix);
  CATMathTransformation CurrentPosition;
  int iMode = 0;
  QKT_CHECK_HR(spIMovableOnMovableInstanceInContext->GetPosition(CurrentPosition, CATIMovable_var(), iMode, TRUE),
               "spIMovableOnMovableInstanceInContext->GetPosition");
  // The same tolerance that decides whether an instance must move decides whether it moves:
  // a difference seen is a difference moved.
  double NewMatrix[12], CurrentMatrix[12];
  NewPosition.GetCoef(NewMatrix, 12);
  CurrentPosition.GetCoef(CurrentMatrix, 12);
  unsigned char bEqual = 0;
  QKT_CHECK_HR(QKTInfoUtil::CompareMatrixInfo(NewMatrix, CurrentMatrix, &bEqual), "QKTInfoUtil::CompareMatrixInfo");
  // An instance that already stands there is not touched, and its parent's document is not marked
  // as changed, so repeating a move has no effect.
  if (bEqual) QKT_RETURN_OK;
  // Set again so that SetPosition starts from 0, whatever the variable holds after it was passed
  // to GetPosition.
  iMode = 0;
  QKT_CHECK_HR(spIMovableOnMovableInstanceInContext->SetPosition(NewPosition, CATIMovable_var(), iMode, TRUE),
               "spIMovableOnMovableInstanceInContext->SetPosition");
  // The parent's reference is marked because it holds the placement. This comes after the move, so
  // a failed SetPosition leaves the mark unset.
  QKT_CHECK_HR(SetDirtyFlagToReferenceDocument(1, &spIProductOnParentRefProd, 0), "SetDirtyFlagToReferenceDocument");
  QKT_RETURN_OK;
}
