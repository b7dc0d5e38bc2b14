// Flattening a PDM tree, a tree relation or an object pattern into lists for the walks over
// PDM structures.
#include "QKTPdmTree.h"

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmTreeObj.h"
#include "QKTPdmTreeRel.h"
#include "QKTNodeRelationInfo.h"

// Flattens the pattern under a PDM tree into lists of relations, objects, class names or distinct
// class and direction pairs. For all levels the two RecursiveGetRelPtrs overloads call each other,
// from a relation to its objects and from an object to its relations, and share one list that
// AddUnique keeps free of repeats. The getters empty the caller's list first, while the recursive
// helpers and CollectRelationPairs only add to what they are given. Pair lists are built from
// pointer lists, so both follow the same walk. Positions count from 1 throughout.
HRESULT QKTPdmTree::AddUnique(QKTPdmTreeRel* pPdmTreeRel, CATListPtrQKTPdmTreeRel* pPdmTreeRelList) {
  QKTDebugUtil debug("QKTPdmTree::AddUnique", 0);
  QKT_ASSERT(pPdmTreeRelList != NULL);
  QKT_ASSERT(pPdmTreeRel != NULL);
  if (pPdmTreeRelList->Locate(pPdmTreeRel) == 0) pPdmTreeRelList->Append(pPdmTreeRel);
  QKT_RETURN_OK;
}

HRESULT QKTPdmTree::RecursiveGetRelPtrs(QKTPdmTreeRel* pPdmTreeRel, CATListPtrQKTPdmTreeRel* pTreeRelObjs) {
  QKTDebugUtil debug("QKTPdmTree::RecursiveGetRelPtrs Rel", 0);
  QKT_ASSERT(pPdmTreeRel != NULL);
  QKT_ASSERT(pTreeRelObjs != NULL);
  // The relation is listed before its objects are walked, so a parent stands ahead of its
  // children. AddUnique guards the list, not the walk: a relation met again is not listed twice,
  // but its objects are walked again. The recursion ends where a relation has no objects or an
  // object has no relations.
  QKT_CHECK_HR(AddUnique(pPdmTreeRel, pTreeRelObjs), "AddUnique");
  for (int i = 1; i <= pPdmTreeRel->GetPdmTreeObjCount(); ++i) {
    QKTPdmTreeObj* pPdmTreeObj = NULL;
    QKT_CHECK_HR(pPdmTreeRel->GetPdmTreeObjPtr(i, &pPdmTreeObj), "pPdmTreeRel->GetPdmTreeObjPtr");
    QKT_CHECK_HR(RecursiveGetRelPtrs(pPdmTreeObj, pTreeRelObjs), "RecursiveGetRelPtrs");
  }
  QKT_RETURN_OK;
}

// An object adds nothing of its own to the list; it only leads on to its relations. One without
// relations ends the branch with success.
HRESULT QKTPdmTree::RecursiveGetRelPtrs(QKTPdmTreeObj* pPdmTreeObj, CATListPtrQKTPdmTreeRel* pTreeRelObjs) {
  QKTDebugUtil debug("QKTPdmTree::RecursiveGetRelPtrs Obj", 0);
  QKT_ASSERT(pPdmTreeObj != NULL);
  QKT_ASSERT(pTreeRelObjs != NULL);
  for (int i = 1; i <= pPdmTreeObj->GetPdmTreeRelCount(); ++i) {
    QKTPdmTreeRel* pPdmTreeRel = NULL;
    QKT_CHECK_HR(pPdmTreeObj->GetPdmTreeRelPtr(i, &pPdmTreeRel), "pPdmTreeObj->GetPdmTreeRelPtr");
    QKT_CHECK_HR(RecursiveGetRelPtrs(pPdmTreeRel, pTreeRelObjs), "RecursiveGetRelPtrs");
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmTree::GetAllPdmTreeRelPtrs(CATListPtrQKTPdmTreeRel* pPdmTreeRels, const unsigned char& ibAllLevels) {
  QKTDebugUtil debug("QKTPdmTree::GetAllPdmTreeRelPtrs", 0);
  QKT_ASSERT(pPdmTreeRels != NULL);
  // This has to happen here, because the recursive helpers keep adding to the same list for one
  // top relation after another.
  pPdmTreeRels->RemoveAll();
  for (int i = 1; i <= GetPdmTreeRelCount(); ++i) {
    QKTPdmTreeRel* pPdmTreeRel = NULL;
    QKT_CHECK_HR(GetPdmTreeRelPtr(i, &pPdmTreeRel), "GetPdmTreeRelPtr");
    // With top relations A and C, and B under an object of A, all levels give A, B, C and the top
    // level alone gives A, C. Only the recursive branch checks for repeats. Both branches are
    // unbraced, so QKT_CHECK_HR must stay a single statement for the else to bind.
    if (ibAllLevels)
      QKT_CHECK_HR(RecursiveGetRelPtrs(pPdmTreeRel, pPdmTreeRels), "RecursiveGetRelPtrs");
    else
      pPdmTreeRels->Append(pPdmTreeRel);
  }
  QKT_RETURN_OK;
}

// Gives the object's direct relations only; there is no choice of levels as in the tree's method
// of the same name.
HRESULT QKTPdmTreeObj::GetAllPdmTreeRelPtrs(CATListPtrQKTPdmTreeRel* pPdmTreeRels) const {
  QKTDebugUtil debug("QKTPdmTreeObj::GetAllPdmTreeRelPtrs", 0);
  QKT_ASSERT(pPdmTreeRels != NULL);
  pPdmTreeRels->RemoveAll();
  for (int i = 1; i <= GetPdmTreeRelCount(); ++i) {
    QKTPdmTreeRel* pPdmTreeRel = NULL;
    QKT_CHECK_HR(GetPdmTreeRelPtr(i, &pPdmTreeRel), "GetPdmTreeRelPtr");
    pPdmTreeRels->Append(pPdmTreeRel);
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmTreeRel::GetAllPdmTreeObjPtrs(CATListPtrQKTPdmTreeObj* pPdmTreeObjs) const {
  QKTDebugUtil debug("QKTPdmTreeRel::GetAllPdmTreeObjPtrs", 0);
  QKT_ASSERT(pPdmTreeObjs != NULL);
  pPdmTreeObjs->RemoveAll();
  for (int i = 1; i <= GetPdmTreeObjCount(); ++i) {
    QKTPdmTreeObj* pPdmTreeObj = NULL;
    QKT_CHECK_HR(GetPdmTreeObjPtr(i, &pPdmTreeObj), "GetPdmTreeObjPtr");
    pPdmTreeObjs->Append(pPdmTreeObj);
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmTreeRel::GetAllPdmTreeObjsClassNames(CATListValCATUnicodeString* pPdmTreeObjClassNames) const {
  QKTDebugUtil debug("QKTPdmTreeRel::GetAllPdmTreeObjsClassNames", 0);
  QKT_ASSERT(pPdmTreeObjClassNames != NULL);
  pPdmTreeObjClassNames->RemoveAll();
  CATListPtrQKTPdmTreeObj PdmTreeObjs;
  QKT_CHECK_HR(GetAllPdmTreeObjPtrs(&PdmTreeObjs), "GetAllPdmTreeObjPtrs");
  for (int i = 1; i <= PdmTreeObjs.Size(); ++i) {
    CATListValCATUnicodeString* pClassNames = NULL;
    QKT_CHECK_HR(PdmTreeObjs[i]->GetClassNameListPtr(&pClassNames), "pPdmTreeObj->GetClassNameListPtr");
    // An object can bring several class names, and objects may share some. Lists of Part, Document
    // and of Document add up to three entries, which RemoveDuplicates below cuts to two.
    pPdmTreeObjClassNames->Append(*pClassNames);
  }
  pPdmTreeObjClassNames->RemoveDuplicates();
  QKT_RETURN_OK;
}

// The distinct (class, direction) pairs of the relations, at the place of their first occurrence.
static HRESULT CollectRelationPairs(const CATListPtrQKTPdmTreeRel& iPdmTreeRels,
                                    CATListValQKTNodeRelationInfo* pNodeRelationInfoList) {
  for (int i = 1; i <= iPdmTreeRels.Size(); ++i) {
    QKTPdmTreeRel* pPdmTreeRel = iPdmTreeRels[i];
    QKT_ASSERT(pPdmTreeRel != NULL);
    // Direction is part of the pair, so one class used in both directions yields two entries.
    pNodeRelationInfoList->Append(QKTNodeRelationInfo(pPdmTreeRel->GetClass(), pPdmTreeRel->GetDirection()));
  }
  pNodeRelationInfoList->RemoveDuplicates();
  QKT_RETURN_OK;
}

HRESULT QKTPdmTree::GetAllPdmTreeRels(CATListValQKTNodeRelationInfo* pNodeRelationInfoList,
                                      const unsigned char& ibAllLevels) {
  QKTDebugUtil debug("QKTPdmTree::GetAllPdmTreeRels", 0);
  QKT_ASSERT(pNodeRelationInfoList != NULL);
  pNodeRelationInfoList->RemoveAll();
  CATListPtrQKTPdmTreeRel PdmTreeRels;
  QKT_CHECK_HR(GetAllPdmTreeRelPtrs(&PdmTreeRels, ibAllLevels), "GetAllPdmTreeRelPtrs");
  // Different relation elements can carry the same class and direction, so unique pointers still
  // need the removal of duplicates done on the pairs.
  QKT_CHECK_HR(CollectRelationPairs(PdmTreeRels, pNodeRelationInfoList), "CollectRelationPairs");
  QKT_RETURN_OK;
}

HRESULT QKTPdmTreeObj::GetAllPdmTreeRels(CATListValQKTNodeRelationInfo* pNodeRelationInfoList) const {
  QKTDebugUtil debug("QKTPdmTreeObj::GetAllPdmTreeRels", 0);
  QKT_ASSERT(pNodeRelationInfoList != NULL);
  pNodeRelationInfoList->RemoveAll();
  CATListPtrQKTPdmTreeRel PdmTreeRels;
  QKT_CHECK_HR(GetAllPdmTreeRelPtrs(&PdmTreeRels), "GetAllPdmTreeRelPtrs");
  QKT_CHECK_HR(CollectRelationPairs(PdmTreeRels, pNodeRelationInfoList), "CollectRelationPairs");
  QKT_RETURN_OK;
}
