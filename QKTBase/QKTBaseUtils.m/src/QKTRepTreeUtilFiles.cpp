// The CATIA files of a part: the walk along the part's filtered-models PDM tree through the rep
// nodes below the part rep node, the expansion of a part's tree along that PDM tree, and the
// main-file and auxiliary-file queries built on the walk.
//
// The walk reads only rep nodes that exist; a relation not expanded in the rep tree
// contributes nothing. The main-file query marks what it finds in the "QktInfo" entries of the
// PDM nodes, and the auxiliary walk leaves the marked main file out.
#include "QKTRepTreeUtil.h"

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmTree.h"
#include "QKTPdmTreeObj.h"
#include "QKTPdmTreeObjPartToFileInfo.h"
#include "QKTPdmTreeRel.h"
#include "QKTRepTreeUtilNodes.h"
#include "QKTSchemaObject.h"

namespace {

using qktreptree::PdmNodeOf;

// The filtered-models PDM tree that fits the part's PDM object (by its part type), and that PDM
// node. Any object rep node whose class has a fitting tree counts as a part here.
HRESULT PartToFilePdmTree(const QKTIRepNode_var& spIRepNodeOnPart, QKTIPdmNode_var* pspIPdmNodeOnPart,
                          QKTPdmTree** ppPdmTree) {
  QKT_CHECK_VAR(spIRepNodeOnPart);
  QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnPart, pspIPdmNodeOnPart), "spIRepNodeOnPart->GetPdmNode");
  // Building this handle from the PDM node asks for the object interface. A node without it, such
  // as one for a relation, gives a null handle and is rejected by the next check.
  QKTIPdmObjNode_var spIPdmObjNodeOnPart(*pspIPdmNodeOnPart);
  QKT_CHECK_VAR(spIPdmObjNodeOnPart);
  QKTSchemaObject* pSchemaObject = NULL;
  QKT_CHECK_HR(spIPdmObjNodeOnPart->GetSchemaObjectPtr(&pSchemaObject), "spIPdmObjNodeOnPart->GetSchemaObjectPtr");
  QKT_ASSERT(pSchemaObject != NULL);
  QKTPdmTree* pPdmTree = NULL;
  // The schema object chooses the tree by looking at the part object itself, so two objects of one
  // class can get different trees. The callers in this file only read through the pointer and do
  // not delete it.
  QKT_CHECK_HR(pSchemaObject->GetFilteredModelsForPartPdmTreePtr(&pPdmTree, spIPdmObjNodeOnPart),
               "pSchemaObject->GetFilteredModelsForPartPdmTreePtr");
  QKT_ASSERT(pPdmTree != NULL);
  *ppPdmTree = pPdmTree;
  return S_OK;
}

// Whether the "QktInfo" entry of the rep node's PDM node reads "true"; a missing entry reads as
// empty.
HRESULT InfoIsTrue(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& usEntry, unsigned char* pbIsTrue) {
  CATUnicodeString usValue;
  unsigned char bFound = 0;
  QKT_CHECK_HR(spIPdmNode->GetQktInfoAttr(usEntry, &usValue, 0, &bFound, 1), "spIPdmNode->GetQktInfoAttr");
  *pbIsTrue = bFound && usValue == usTRUE ? 1 : 0;
  return S_OK;
}

}  // namespace

// ---- Following PDM trees to related file nodes -------------------------------------------------

HRESULT QKTRepTreeUtil::GetRelatedRightNodes(const QKTIRepNode_var& spIRepNodeOnObject,
                                             const CATUnicodeString& usRelationClass,
                                             const CATUnicodeString& usDirection,
                                             CATListValCATBaseUnknown_var* pRelationRepNodes,
                                             CATListValCATBaseUnknown_var* pObjectRepNodes) {
  // Rep trees alternate between object and relation nodes, so one step along a relation goes down
  // two levels: from the object to its relation children, and from each of these to the single
  // object below. The two result lists run parallel: object i hangs below relation i.
  QKTDebugUtil debug("QKTRepTreeUtil::GetRelatedRightNodes", 0);
  QKT_ASSERT(pRelationRepNodes != NULL);
  QKT_ASSERT(pObjectRepNodes != NULL);
  // Cleared before the node is checked, so a null node leaves the caller with empty lists and not
  // with old entries. It also means that each call replaces the results of the one before.
  pRelationRepNodes->RemoveAll();
  pObjectRepNodes->RemoveAll();
  QKT_CHECK_VAR(spIRepNodeOnObject);

  unsigned char bRepresentsPdmObjNode = 0;
  QKT_CHECK_HR(spIRepNodeOnObject->RepresentsPdmObjNode(&bRepresentsPdmObjNode),
               "spIRepNodeOnObject->RepresentsPdmObjNode");
  QKT_ASSERT(bRepresentsPdmObjNode);

  CATListValCATBaseUnknown_var Candidates;
  // This filter looks at the relation class only. The same class can be shown in either direction,
  // so the direction is compared for each candidate below.
  QKT_CHECK_HR(spIRepNodeOnObject->GetFilteredDirectChildren(usRelationClass, &Candidates),
               "spIRepNodeOnObject->GetFilteredDirectChildren");
  for (int i = 1; i <= Candidates.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnRelation(Candidates[i]);
    QKT_CHECK_VAR(spIRepNodeOnRelation);
    unsigned char bRepresentsPdmRelNode = 0;
    QKT_CHECK_HR(spIRepNodeOnRelation->RepresentsPdmRelNode(&bRepresentsPdmRelNode, NULL),
                 "spIRepNodeOnRelation->RepresentsPdmRelNode");
    QKT_ASSERT(bRepresentsPdmRelNode);
    QKTNodeRelationInfo ShownRelation;
    QKT_CHECK_HR(spIRepNodeOnRelation->GetSinglePdmRelationToBeDisplayed(&ShownRelation),
                 "spIRepNodeOnRelation->GetSinglePdmRelationToBeDisplayed");
    const CATUnicodeString usShownDirection = ShownRelation.GetRelationDirection();
    // Each direction is compared by name, so a text that is neither of the two matches nothing,
    // even if both sides carry the same one. A node showing right to left is passed over when left
    // to right is asked for.
    const bool bCounts = (usDirection == usLEFT_TO_RIGHT && usShownDirection == usLEFT_TO_RIGHT) ||
                         (usDirection == usRIGHT_TO_LEFT && usShownDirection == usRIGHT_TO_LEFT);
    if (!bCounts) continue;

    pRelationRepNodes->Append(Candidates[i]);
    CATListValCATBaseUnknown_var RightRepNodes;
    QKT_CHECK_HR(spIRepNodeOnRelation->GetDirectChildren(&RightRepNodes), "spIRepNodeOnRelation->GetDirectChildren");
    // Traced ahead of the assertion, so that the trace names the relation and the number of
    // children found when the rule of one child is broken.
    if (RightRepNodes.Size() != 1 && QKTDebugUtil::GetDebugStatus()) {
      CATUnicodeString usDisplayString;
      (void)spIRepNodeOnRelation->GetDisplayString(&usDisplayString);  // for the trace line only
      CATUnicodeString usCount;
      usCount.BuildFromNum(RightRepNodes.Size());
      QKTDebugUtil::OutputString("QKTRepTreeUtil::GetRelatedRightNodes -> relation [" + usDisplayString +
                                 "]: RightRepNodes.Size() == [" + usCount + "]");
    }
    // A relation rep node must have exactly one object below it; 0 or 2 children are an error.
    // Reading position 1 afterwards relies on this.
    QKT_ASSERT(RightRepNodes.Size() == 1);
    QKTIRepNode_var spIRepNodeOnRightObject(RightRepNodes[1]);
    QKT_CHECK_VAR(spIRepNodeOnRightObject);
    unsigned char bRightIsObject = 0;
    QKT_CHECK_HR(spIRepNodeOnRightObject->RepresentsPdmObjNode(&bRightIsObject),
                 "spIRepNodeOnRightObject->RepresentsPdmObjNode");
    QKT_ASSERT(bRightIsObject);
    pObjectRepNodes->Append(RightRepNodes[1]);
  }
  QKT_ASSERT(pRelationRepNodes->Size() == pObjectRepNodes->Size());
  QKT_RETURN_OK;
}

// Starts the walk, which then alternates between two methods: FollowRelation steps along a
// relation of the PDM tree, ProcessObjects sorts the objects reached and calls FollowRelation for
// the relations nested below them. For a tree part, relation, document, relation, file, this makes
// two rounds, and the file is picked up in the second. Both result lists are optional.
HRESULT QKTRepTreeUtil::GetCatiaFileNodesFromPartNode(const QKTIRepNode_var& spIRepNodeOnPart,
                                                      QKTPdmTree* pPartToFilePdmTree, const CATUnicodeString& usType,
                                                      CATListValCATBaseUnknown_var* pFileRepNodes,
                                                      CATListValCATBaseUnknown_var* pParentRepNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetCatiaFileNodesFromPartNode", 0);
  QKT_CHECK_VAR(spIRepNodeOnPart);
  QKT_ASSERT(pPartToFilePdmTree != NULL);
  // Other type texts are refused here, since further down they would match no entry and look like
  // a part without files.
  QKT_ASSERT(usType == usMAIN || usType == usAUXILIARY);
  if (pFileRepNodes) pFileRepNodes->RemoveAll();
  if (pParentRepNodes) pParentRepNodes->RemoveAll();

  // The class of the part where the walk begins decides which files fit, at every depth.
  CATUnicodeString usPartClass;
  QKT_CHECK_HR(spIRepNodeOnPart->GetPdmNodeClassName(&usPartClass), "spIRepNodeOnPart->GetPdmNodeClassName");

  CATListValCATBaseUnknown_var Sources;
  // A list of one node, so that the top level is followed by the same method as the nested levels,
  // where there can be many sources.
  Sources.Append(spIRepNodeOnPart);
  CATListValCATBaseUnknown_var Found;
  for (int i = 1; i <= pPartToFilePdmTree->GetPdmTreeRelCount(); ++i) {
    QKTPdmTreeRel* pPdmTreeRel = NULL;
    QKT_CHECK_HR(pPartToFilePdmTree->GetPdmTreeRelPtr(i, &pPdmTreeRel), "pPartToFilePdmTree->GetPdmTreeRelPtr");
    // Found is shared by the whole walk. The methods below append to it and must not clear it, or
    // the files of earlier relations would be lost.
    QKT_CHECK_HR(FollowRelation(usPartClass, usType, Sources, pPdmTreeRel, &Found), "FollowRelation");
  }
  if (pFileRepNodes) *pFileRepNodes = Found;

  // Parent i belongs to file i. Each file was reached as the child of a relation rep node, so the
  // parent is that relation node and not the part or document above it.
  if (pParentRepNodes) {
    for (int i = 1; i <= Found.Size(); ++i) {
      QKTIRepNode_var spIRepNodeOnFile(Found[i]);
      QKT_CHECK_VAR(spIRepNodeOnFile);
      QKTIRepNode_var spIRepNodeOnParent;
      QKT_CHECK_HR(spIRepNodeOnFile->GetParent(&spIRepNodeOnParent), "spIRepNodeOnFile->GetParent");
      QKT_CHECK_VAR(spIRepNodeOnParent);
      pParentRepNodes->Append(spIRepNodeOnParent);
    }
  }
  QKT_RETURN_OK;
}

// Collects the objects behind this relation for all sources first and then offers the whole set to
// each object entry of the PDM tree. The depth is set by the PDM tree and not by the rep tree: the
// recursion ends at object entries that have no nested relations. If nothing was reached, the
// lower entries are still visited but yield nothing.
HRESULT QKTRepTreeUtil::FollowRelation(const CATUnicodeString& usPartClass, const CATUnicodeString& usType,
                                       const CATListValCATBaseUnknown_var& SourceObjectNodes,
                                       QKTPdmTreeRel* pPdmTreeRelToFollow,
                                       CATListValCATBaseUnknown_var* pResultObjectNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::FollowRelation", 0);
  QKT_ASSERT(pPdmTreeRelToFollow != NULL);
  QKT_ASSERT(pResultObjectNodes != NULL);
  CATListValCATBaseUnknown_var Gathered;
  for (int i = 1; i <= SourceObjectNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnSource(SourceObjectNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnSource);
    // Fresh lists for each source, because GetRelatedRightNodes clears its outputs. Handing it
    // Gathered directly would keep only the objects of the last source.
    CATListValCATBaseUnknown_var RelationRepNodes, ObjectRepNodes;
    QKT_CHECK_HR(GetRelatedRightNodes(spIRepNodeOnSource, pPdmTreeRelToFollow->GetClass(),
                                      pPdmTreeRelToFollow->GetDirection(), &RelationRepNodes, &ObjectRepNodes),
                 "GetRelatedRightNodes");
    Gathered.Append(ObjectRepNodes);
  }
  for (int i = 1; i <= pPdmTreeRelToFollow->GetPdmTreeObjCount(); ++i) {
    QKTPdmTreeObj* pPdmTreeObj = NULL;
    QKT_CHECK_HR(pPdmTreeRelToFollow->GetPdmTreeObjPtr(i, &pPdmTreeObj), "pPdmTreeRelToFollow->GetPdmTreeObjPtr");
    // Each entry sees the full set and picks its own classes from it, so an object whose class
    // fits two entries is handled under both.
    QKT_CHECK_HR(ProcessObjects(usPartClass, usType, Gathered, pPdmTreeObj, pResultObjectNodes), "ProcessObjects");
  }
  QKT_RETURN_OK;
}

// Narrows the candidates to the classes of this tree entry and uses the result twice: as possible
// files and as sources for the nested relations. An object can therefore be reported as a file and
// still be followed further down.
HRESULT QKTRepTreeUtil::ProcessObjects(const CATUnicodeString& usPartClass, const CATUnicodeString& usType,
                                       const CATListValCATBaseUnknown_var& CandidateNodes, QKTPdmTreeObj* pPdmTreeObj,
                                       CATListValCATBaseUnknown_var* pResultObjectNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::ProcessObjects", 0);
  QKT_ASSERT(pPdmTreeObj != NULL);
  CATListValCATUnicodeString* pClassNames = NULL;
  QKT_CHECK_HR(pPdmTreeObj->GetClassNameListPtr(&pClassNames), "pPdmTreeObj->GetClassNameListPtr");
  QKT_ASSERT(pClassNames != NULL);
  CATListValCATBaseUnknown_var Matched;
  QKT_CHECK_HR(FilterRepNodesByClass(CandidateNodes, *pClassNames, &Matched), "FilterRepNodesByClass");
  // Comes before the nested relations, so files found at this entry precede those found below it
  // in the result.
  QKT_CHECK_HR(FilterFittingResultObjectNodes(usPartClass, usType, Matched, pPdmTreeObj, pResultObjectNodes),
               "FilterFittingResultObjectNodes");
  for (int i = 1; i <= pPdmTreeObj->GetPdmTreeRelCount(); ++i) {
    QKTPdmTreeRel* pNestedRel = NULL;
    QKT_CHECK_HR(pPdmTreeObj->GetPdmTreeRelPtr(i, &pNestedRel), "pPdmTreeObj->GetPdmTreeRelPtr");
    // Follows from Matched and not from CandidateNodes; otherwise objects of other classes would
    // be led along relations that the tree does not define for them.
    QKT_CHECK_HR(FollowRelation(usPartClass, usType, Matched, pNestedRel, pResultObjectNodes), "FollowRelation");
  }
  QKT_RETURN_OK;
}

// Decides which of the matched objects count as files of the wanted type. An entry applies if it
// names the class of the starting part and carries the type asked for; its file classes then
// select the nodes. With one main entry and one auxiliary entry for a part class, a query for main
// files uses only the first. Results are appended to what the walk has found so far.
HRESULT QKTRepTreeUtil::FilterFittingResultObjectNodes(const CATUnicodeString& usPartClass,
                                                       const CATUnicodeString& usType,
                                                       const CATListValCATBaseUnknown_var& CandidateNodes,
                                                       QKTPdmTreeObj* pPdmTreeObj,
                                                       CATListValCATBaseUnknown_var* pResultNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::FilterFittingResultObjectNodes", 0);
  QKT_ASSERT(pPdmTreeObj != NULL);
  QKT_ASSERT(pResultNodes != NULL);
  for (int i = 1; i <= pPdmTreeObj->GetPdmTreeObjPartToFileInfoCount(); ++i) {
    QKTPdmTreeObjPartToFileInfo* pInfo = NULL;
    QKT_CHECK_HR(pPdmTreeObj->GetPdmTreeObjPartToFileInfoPtr(i, &pInfo), "pPdmTreeObj->GetPdmTreeObjPartToFileInfoPtr");
    QKT_ASSERT(pInfo != NULL);
    CATListValCATUnicodeString PartClassNames;
    QKT_CHECK_HR(pInfo->GetPartClassNames(&PartClassNames), "pInfo->GetPartClassNames");
    // Locate returns 0 for a class that is not in the list, so the entry is skipped for this kind
    // of part.
    if (PartClassNames.Locate(usPartClass) <= 0) continue;
    if (usType != pInfo->GetFileType()) continue;

    CATListValCATUnicodeString FileClassNames;
    QKT_CHECK_HR(pInfo->GetFileClassNames(&FileClassNames), "pInfo->GetFileClassNames");
    CATListValCATBaseUnknown_var Fitting;
    // A second, narrower class filter: the candidates already fit the tree entry, but the entry
    // may cover classes that this info does not count as files of the type.
    QKT_CHECK_HR(FilterRepNodesByClass(CandidateNodes, FileClassNames, &Fitting), "FilterRepNodesByClass");

    // Only the auxiliary query drops the marked file. The main query has to find it again on later
    // calls, although it already carries the mark.
    if (usType == usAUXILIARY) {
      // The file marked as the part's main CATIA file is never an auxiliary one.
      for (int j = Fitting.Size(); j >= 1; --j) {
        QKTIRepNode_var spIRepNodeOnFile(Fitting[j]);
        QKT_CHECK_VAR(spIRepNodeOnFile);
        QKTIPdmNode_var spIPdmNodeOnFile;
        QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnFile, &spIPdmNodeOnFile), "spIRepNodeOnFile->GetPdmNode");
        unsigned char bIsMain = 0;
        // The mark is kept at the PDM node, so all rep nodes showing the same PDM node share it.
        QKT_CHECK_HR(InfoIsTrue(spIPdmNodeOnFile, usIS_MAIN_CATIA_FILE, &bIsMain), "spIPdmNodeOnFile->GetQktInfoAttr");
        if (!bIsMain) continue;
        if (QKTDebugUtil::GetDebugStatus()) {
          CATUnicodeString usPosition;
          usPosition.BuildFromNum(j);
          QKTDebugUtil::OutputString("QKTRepTreeUtil::FilterFittingResultObjectNodes -> j:" + usPosition +
                                     ", removing file node");
        }
        // Removal is harmless to the loop because it runs from the last position down. Taking out
        // position 3 of 4 moves entry 4 to position 3, and that entry has been checked already.
        Fitting.RemovePosition(j);
      }
    }
    pResultNodes->Append(Fitting);
  }
  QKT_RETURN_OK;
}

// Creates the rep nodes that the walk above reads. None of the queries below calls it, so the part
// must have been expanded before its files can be found.
HRESULT QKTRepTreeUtil::ExpandToRelatedFiles(QKTIRepNode_var* pspIRepNodeOnPart) {
  QKTDebugUtil debug("QKTRepTreeUtil::ExpandToRelatedFiles", 0);
  QKT_ASSERT(pspIRepNodeOnPart != NULL);
  QKT_CHECK_VAR(*pspIRepNodeOnPart);
  unsigned char bRepresentsPdmPartNode = 0;
  // Stricter than PartToFilePdmTree, which accepts any object node with a fitting tree: here the
  // node must really stand for a part.
  QKT_CHECK_HR(RepresentsPdmPartNode(*pspIRepNodeOnPart, &bRepresentsPdmPartNode, NULL), "RepresentsPdmPartNode");
  QKT_ASSERT(bRepresentsPdmPartNode);

  QKTIPdmNode_var spIPdmNodeOnPart;
  QKTPdmTree* pPdmTree = NULL;
  QKT_CHECK_HR(PartToFilePdmTree(*pspIRepNodeOnPart, &spIPdmNodeOnPart, &pPdmTree), "PartToFilePdmTree");
  CATListValQKTNodeRelationInfo RelationsToDisplay;
  // Turns the nested PDM tree into a flat list of its relations, which is the form UpdateRepTree
  // takes.
  QKT_CHECK_HR(pPdmTree->GetAllPdmTreeRels(&RelationsToDisplay, 1), "pPdmTree->GetAllPdmTreeRels");

  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR((*pspIRepNodeOnPart)->GetRepNodeContainer(&spIRepNodeCont), "GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  // The 0 after the relations switches off the restriction to the first level, so files several
  // relations away are reached in one update. The closing 1, 1, 0 ask for updating the children
  // and the window, and not for collecting existing nodes.
  QKT_CHECK_HR(spIRepNodeCont->UpdateRepTree(*pspIRepNodeOnPart, RelationsToDisplay, 0, NULL, NULL, 1, 1, 0),
               "spIRepNodeCont->UpdateRepTree");
  QKT_RETURN_OK;
}

// ---- Related CATIA file queries ----------------------------------------------------------------

HRESULT QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(const QKTIRepNode_var& spIRepNodeOnPart, unsigned char* pbExists,
                                                       QKTIRepNode_var* pspIRepNodeOnMainFileNode) {
  // Has three outcomes: no file gives success with the flag at 0, one file is marked and returned,
  // several files give a failure. The flag is not written on failure, so callers must preset it to
  // 0, as those in this file do.
  QKTDebugUtil debug("QKTRepTreeUtil::RelatedMainCatiaFileNodeExists", 0);
  QKT_ASSERT(pbExists != NULL);
  if (pspIRepNodeOnMainFileNode) *pspIRepNodeOnMainFileNode = NULL_var;

  QKTIPdmNode_var spIPdmNodeOnPart;
  QKTPdmTree* pPdmTree = NULL;
  QKT_CHECK_HR(PartToFilePdmTree(spIRepNodeOnPart, &spIPdmNodeOnPart, &pPdmTree), "PartToFilePdmTree");
  CATListValCATBaseUnknown_var MainFileNodes;
  QKT_CHECK_HR(GetCatiaFileNodesFromPartNode(spIRepNodeOnPart, pPdmTree, usMAIN, &MainFileNodes, NULL),
               "GetCatiaFileNodesFromPartNode");

  // The part gets no mark in this case, so a later auxiliary query searches again and can notice a
  // main file expanded in the meantime.
  if (MainFileNodes.Size() == 0) {
    *pbExists = 0;
    QKT_RETURN_OK;
  }
  if (MainFileNodes.Size() > 1) {
    if (QKTDebugUtil::GetDebugStatus()) {
      CATUnicodeString usCount;
      usCount.BuildFromNum(MainFileNodes.Size());
      QKTDebugUtil::OutputString("QKTRepTreeUtil::RelatedMainCatiaFileNodeExists -> MainFileNodes.Size() == " + usCount +
                                 " != 1 (expected) !");
    }
    QKT_RETURN_FAIL;  // several candidates: no main file, and nothing is marked
  }
  QKTIRepNode_var spIRepNodeOnMainFile(MainFileNodes[1]);
  QKT_CHECK_VAR(spIRepNodeOnMainFile);
  QKTIPdmNode_var spIPdmNodeOnMainFile;
  QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnMainFile, &spIPdmNodeOnMainFile), "spIRepNodeOnMainFile->GetPdmNode");
  // This mark at the file is the one the auxiliary walk tests when it leaves the main file out.
  QKT_CHECK_HR(spIPdmNodeOnMainFile->SetQktInfoAttr(usIS_MAIN_CATIA_FILE, usTRUE),
               "spIPdmNodeOnMainFile->SetQktInfoAttr");
  // Tells later auxiliary queries that the search is done and need not be repeated. It is set
  // after the mark at the file, so that a part is not recorded as done while its file is still
  // unmarked.
  QKT_CHECK_HR(spIPdmNodeOnPart->SetQktInfoAttr(usMAIN_CATIA_FILE_IS_MARKED, usTRUE), "spIPdmNodeOnPart->SetQktInfoAttr");
  *pbExists = 1;
  if (pspIRepNodeOnMainFileNode) *pspIRepNodeOnMainFileNode = spIRepNodeOnMainFile;
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist(const QKTIRepNode_var& spIRepNodeOnPart,
                                                            unsigned char* pbExist,
                                                            CATListValCATBaseUnknown_var* pAuxiliaryFileRepNodes,
                                                            CATListValCATBaseUnknown_var* pParentRepNodes) {
  // The main file has to be marked before the walk starts. If its class also fits an auxiliary
  // entry of the PDM tree, an unmarked main file would be reported as an auxiliary one.
  QKTDebugUtil debug("QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist", 0);
  QKT_ASSERT(pbExist != NULL);
  *pbExist = 0;
  if (pAuxiliaryFileRepNodes) pAuxiliaryFileRepNodes->RemoveAll();
  if (pParentRepNodes) pParentRepNodes->RemoveAll();

  QKTIPdmNode_var spIPdmNodeOnPart;
  QKTPdmTree* pPdmTree = NULL;
  QKT_CHECK_HR(PartToFilePdmTree(spIRepNodeOnPart, &spIPdmNodeOnPart, &pPdmTree), "PartToFilePdmTree");

  unsigned char bMainFileIsMarked = 0;
  // A part marked by an earlier query skips the search for the main file; the mark at the file
  // itself is then already in place.
  QKT_CHECK_HR(InfoIsTrue(spIPdmNodeOnPart, usMAIN_CATIA_FILE_IS_MARKED, &bMainFileIsMarked),
               "spIPdmNodeOnPart->GetQktInfoAttr");
  if (!bMainFileIsMarked) {
    // Marks the main file so that the walk below leaves it out; its answer is not needed and its
    // failure (no single main file) only means that nothing gets left out.
    unsigned char bMainExists = 0;
    if (FAILED(RelatedMainCatiaFileNodeExists(spIRepNodeOnPart, &bMainExists, NULL)))
      QKT_TRACE("QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist -> RelatedMainCatiaFileNodeExists !");
  }

  CATListValCATBaseUnknown_var FileNodes;
  // Collected in a local list, so that the flag can be set even if the caller passes NULL for the
  // files and wants only the answer. The parents go straight to the caller, in the same order as
  // the files.
  QKT_CHECK_HR(GetCatiaFileNodesFromPartNode(spIRepNodeOnPart, pPdmTree, usAUXILIARY, &FileNodes, pParentRepNodes),
               "GetCatiaFileNodesFromPartNode");
  *pbExist = FileNodes.Size() > 0 ? 1 : 0;
  if (pAuxiliaryFileRepNodes) *pAuxiliaryFileRepNodes = FileNodes;
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::RelatedCatiaFileNodesExist(const QKTIRepNode_var& spIRepNodeOnPart, unsigned char* pbExist,
                                                   CATListValCATBaseUnknown_var* pAllFileRepNodes) {
  // Returns the auxiliary files first and the main file, if there is exactly one, as the last
  // entry.
  QKTDebugUtil debug("QKTRepTreeUtil::RelatedCatiaFileNodesExist", 0);
  QKT_ASSERT(pbExist != NULL);
  QKT_ASSERT(pAllFileRepNodes != NULL);
  *pbExist = 0;
  pAllFileRepNodes->RemoveAll();

  unsigned char bAuxiliaryExist = 0;
  // Must run before the main file is appended, because this call replaces the whole content of the
  // list.
  QKT_CHECK_HR(RelatedAuxiliaryCatiaFileNodesExist(spIRepNodeOnPart, &bAuxiliaryExist, pAllFileRepNodes, NULL),
               "RelatedAuxiliaryCatiaFileNodesExist");
  if (bAuxiliaryExist) *pbExist = 1;

  // A part whose main-file search fails (several candidates) still has its auxiliary files; the
  // result code is dropped on purpose and only the flag counts.
  unsigned char bMainExists = 0;
  QKTIRepNode_var spIRepNodeOnMainFile;
  (void)RelatedMainCatiaFileNodeExists(spIRepNodeOnPart, &bMainExists, &spIRepNodeOnMainFile);
  // With the result code dropped, a failed search shows only as a flag still at 0 and a null
  // handle. Testing both keeps a null entry out of the list.
  if (bMainExists && !!spIRepNodeOnMainFile) {
    *pbExist = 1;
    pAllFileRepNodes->Append(spIRepNodeOnMainFile);
  }
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::GetAllRelatedCatiaFileNodes(const CATListValCATBaseUnknown_var& PartRepNodes,
                                                    CATListValCATBaseUnknown_var* pAllFileRepNodes) {
  // Joins the files of the given parts in the order of the parts. Duplicates are not removed, so a
  // file reached from two parts can appear twice. A null entry in the input is an error for the
  // whole call, unlike a failed file search for one part.
  QKTDebugUtil debug("QKTRepTreeUtil::GetAllRelatedCatiaFileNodes", 0);
  QKT_ASSERT(pAllFileRepNodes != NULL);
  pAllFileRepNodes->RemoveAll();
  for (int i = 1; i <= PartRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnPart(PartRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnPart);
    unsigned char bExist = 0;
    // A new list for each part, since RelatedCatiaFileNodesExist clears its output; passing the
    // overall list would lose the files of the parts before.
    CATListValCATBaseUnknown_var FileRepNodes;
    const HRESULT hr = RelatedCatiaFileNodesExist(spIRepNodeOnPart, &bExist, &FileRepNodes);
    if (FAILED(hr)) {
      // One part's failure does not stop the others: the user reads it in the information list.
      QKT_TRACE("QKTRepTreeUtil::GetAllRelatedCatiaFileNodes -> RelatedCatiaFileNodesExist failed -> continuing !");
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialog(CATError::CATGetLastError(hr)),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      continue;
    }
    if (bExist) pAllFileRepNodes->Append(FileRepNodes);
  }
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::GetAllCatiaFileNodesOfTree(const QKTIRepNode_var& spIRepNode,
                                                   CATListValCATBaseUnknown_var* pAllFileRepNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetAllCatiaFileNodesOfTree", 0);
  QKT_ASSERT(pAllFileRepNodes != NULL);
  pAllFileRepNodes->RemoveAll();
  QKT_CHECK_VAR(spIRepNode);
  CATListValCATBaseUnknown_var SubStructureObjects;
  QKT_CHECK_HR(GetAllSubStructureNodes(spIRepNode, NULL, &SubStructureObjects), "GetAllSubStructureNodes");
  // The start node is added last, so its own files follow those of its substructure.
  SubStructureObjects.Append(spIRepNode);
  QKT_CHECK_HR(GetAllRelatedCatiaFileNodes(SubStructureObjects, pAllFileRepNodes), "GetAllRelatedCatiaFileNodes");
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::GetPartNumberAndFileName(const QKTIRepNode_var& spIRepNode, CATUnicodeString* pusPartNumber,
                                                 CATUnicodeString* pusFileName) {
  // Answers for three kinds of rep node. A relation node is first replaced by its object; a part
  // gives its number and the name of its main file; any other object must be a CATIA file and
  // gives its own name, with the part number looked up from it.
  QKTDebugUtil debug("QKTRepTreeUtil::GetPartNumberAndFileName", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(pusPartNumber != NULL);
  QKT_ASSERT(pusFileName != NULL);
  *pusFileName = "";

  // A relation rep node answers for the one object below it.
  QKTIRepNode_var spIRepNodeOnObject = spIRepNode;
  unsigned char bRepresentsPdmObjNode = 0;
  QKT_CHECK_HR(spIRepNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "spIRepNode->RepresentsPdmObjNode");
  if (!bRepresentsPdmObjNode) {
    CATListValCATBaseUnknown_var Children;
    QKT_CHECK_HR(spIRepNode->GetDirectChildren(&Children), "spIRepNode->GetDirectChildren");
    // Without exactly one child there is no object to answer for. A relation that has not been
    // expanded, and so has 0 children, is therefore an error and not an empty answer.
    QKT_ASSERT(Children.Size() == 1);
    spIRepNodeOnObject = Children[1];
    QKT_CHECK_VAR(spIRepNodeOnObject);
  }

  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnObject, &spIPdmNode), "spIRepNodeOnObject->GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  unsigned char bIsPart = 0;
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, &bIsPart, &usPartNumber), "QKTPdmGraphUtil::IsPartNode");

  if (bIsPart) {
    *pusPartNumber = usPartNumber;
    unsigned char bMainExists = 0;
    QKTIRepNode_var spIRepNodeOnMainFile;
    // Besides searching, this call marks the main file and the part. Its failure counts here, so a
    // part with several main file candidates yields an error, whereas RelatedCatiaFileNodesExist
    // goes on without a main file.
    QKT_CHECK_HR(RelatedMainCatiaFileNodeExists(spIRepNodeOnObject, &bMainExists, &spIRepNodeOnMainFile),
                 "RelatedMainCatiaFileNodeExists");
    // A part without a main file is a valid result: the part number is set and the file name stays
    // empty.
    if (!bMainExists) QKT_RETURN_OK;
    QKT_CHECK_VAR(spIRepNodeOnMainFile);
    QKTIPdmNode_var spIPdmNodeOnMainFile;
    QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnMainFile, &spIPdmNodeOnMainFile), "spIRepNodeOnMainFile->GetPdmNode");
    QKTIPdmObjNode_var spIPdmObjNodeOnMainFile(spIPdmNodeOnMainFile);
    QKT_CHECK_VAR(spIPdmObjNodeOnMainFile);
    unsigned char bIsFile = 0;
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNodeOnMainFile, &bIsFile, &usFileName),
                 "QKTPdmGraphUtil::IsCatiaFileNode");
    // The walk chose this node by its class alone; only this call confirms that it is a CATIA file
    // and supplies the name.
    QKT_ASSERT(bIsFile);
    *pusFileName = usFileName;
    QKT_RETURN_OK;
  }

  unsigned char bIsFile = 0;
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNode, &bIsFile, &usFileName), "QKTPdmGraphUtil::IsCatiaFileNode");
  // An object that is neither a part nor a CATIA file ends here as an error.
  QKT_ASSERT(bIsFile);
  // Both outputs are assigned only after this lookup, so a part number that cannot be found does
  // not leave a file name behind without its number.
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmObjNode, &usPartNumber, 0, 0),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  *pusPartNumber = usPartNumber;
  *pusFileName = usFileName;
  QKT_RETURN_OK;
}
