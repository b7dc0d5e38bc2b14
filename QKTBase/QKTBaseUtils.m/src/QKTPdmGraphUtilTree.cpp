// The walk of the PDM graph along a schema PDM tree.
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmTree.h"
#include "QKTPdmTreeObj.h"
#include "QKTPdmTreeRel.h"
#include "QKTSchemaObject.h"

namespace {

// What one search has collected: the keys of each result list (its former entries included),
// so that every node is listed once, and the (object, tree object) pairs already descended into.
struct SearchState {
  // The caller owns the three lists, and the search only appends to them. AddOnce keeps each list
  // in step with its key set below.
  CATListValCATBaseUnknown_var* m_pNonFileObjs;
  CATListValCATBaseUnknown_var* m_pRels;
  CATListValCATBaseUnknown_var* m_pFileObjs;
  std::unordered_set<std::string> m_NonFileObjKeys;
  std::unordered_set<std::string> m_RelKeys;
  std::unordered_set<std::string> m_FileObjKeys;
  // Tree objects are compared by address, so one PDM object can be descended into once for each
  // tree object it fits.
  std::set<std::pair<std::string, const QKTPdmTreeObj*>> m_Descended;
};

// A node is identified by its key text and not by its pointer, so two handles whose nodes have the
// same key count as one node. A node that does not offer QKTINodeAttributes fails the check.
HRESULT KeyOf(const CATBaseUnknown_var& ispNode, std::string* oKey) {
  QKTINodeAttributes_var spINodeAttributes(ispNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributes->GetKey(&usKey), "spINodeAttributes->GetKey");
  *oKey = usKey.StdString();
  QKT_RETURN_OK;
}

// Runs before the walk, so that a node the caller already had in a list is not appended a second
// time. These lists count from 1.
HRESULT SeedKeys(const CATListValCATBaseUnknown_var& iList, std::unordered_set<std::string>* oKeys) {
  for (int i = 1; i <= iList.Size(); ++i) {
    std::string key;
    QKT_CHECK_HR(KeyOf(iList[i], &key), "KeyOf");
    oKeys->insert(key);
  }
  QKT_RETURN_OK;
}

// Appends the node unless its key is listed already.
HRESULT AddOnce(const CATBaseUnknown_var& ispNode, CATListValCATBaseUnknown_var* pList,
                std::unordered_set<std::string>* pKeys) {
  std::string key;
  QKT_CHECK_HR(KeyOf(ispNode, &key), "KeyOf");
  // insert sets second to true only when the key was new, so the set and the list grow together.
  if (pKeys->insert(key).second) pList->Append(ispNode);
  QKT_RETURN_OK;
}

}  // namespace

// Prepares the shared state and leaves the walk to SearchTreeLevel, which calls itself for the
// deeper levels. Results are added to what the lists already hold, and a failure midway leaves the
// nodes found so far in them. The start node is listed only if a relation leads back to it.
// Without a tree object, the start node must be a part.
HRESULT QKTPdmGraphUtil::RecursiveSearchTree(const QKTIPdmObjNode_var& spIPdmObjNodeOnStartNode,
                                             const QKTPdmTreeObj* pCorrespondingPdmTreeObj,
                                             CATListValCATBaseUnknown_var* pNonFilePdmObjNodes,
                                             CATListValCATBaseUnknown_var* pNonFilePdmRelNodes,
                                             CATListValCATBaseUnknown_var* pCatiaFilePdmObjNodes,
                                             CATListValCATUnicodeString* pCatiaFileClasses) {
  QKTDebugUtil debug("QKTPdmGraphUtil::RecursiveSearchTree", 0);
  QKT_CHECK_VAR(spIPdmObjNodeOnStartNode);
  QKT_ASSERT(pNonFilePdmObjNodes != NULL);
  QKT_ASSERT(pNonFilePdmRelNodes != NULL);
  QKT_ASSERT(pCatiaFilePdmObjNodes != NULL);
  CATListValCATUnicodeString OwnClassList;
  // The walk needs a class list to sort objects by, so a caller that passes NULL gets this local
  // one, which lives until the method returns.
  if (!pCatiaFileClasses) pCatiaFileClasses = &OwnClassList;

  SearchState State;
  State.m_pNonFileObjs = pNonFilePdmObjNodes;
  State.m_pRels = pNonFilePdmRelNodes;
  State.m_pFileObjs = pCatiaFilePdmObjNodes;
  QKT_CHECK_HR(SeedKeys(*pNonFilePdmObjNodes, &State.m_NonFileObjKeys), "SeedKeys");
  QKT_CHECK_HR(SeedKeys(*pNonFilePdmRelNodes, &State.m_RelKeys), "SeedKeys");
  QKT_CHECK_HR(SeedKeys(*pCatiaFilePdmObjNodes, &State.m_FileObjKeys), "SeedKeys");
  // The state travels as void* because SearchState is local to this file.
  QKT_CHECK_HR(SearchTreeLevel(spIPdmObjNodeOnStartNode, pCorrespondingPdmTreeObj, &State, pCatiaFileClasses),
               "RecursiveSearchTree");
  QKT_RETURN_OK;
}

// Handles one node: it collects the relation definitions, fetches the neighbours along each, lists
// them and descends into those that fit a tree object. pSearchState must point to a SearchState,
// as the cast checks nothing.
HRESULT QKTPdmGraphUtil::SearchTreeLevel(const QKTIPdmObjNode_var& spIPdmObjNodeOnStartNode,
                                         const QKTPdmTreeObj* pCorrespondingPdmTreeObj, void* pSearchState,
                                         CATListValCATUnicodeString* pCatiaFileClasses) {
  QKTDebugUtil debug("QKTPdmGraphUtil::RecursiveSearchTree", 0);
  SearchState& State = *static_cast<SearchState*>(pSearchState);
  CATListPtrQKTPdmTreeRel Definitions;
  CATListValQKTNodeRelationInfo Pairs;
  if (pCorrespondingPdmTreeObj) {
    QKT_CHECK_HR(pCorrespondingPdmTreeObj->GetAllPdmTreeRelPtrs(&Definitions),
                 "pCorrespondingPdmTreeObj->GetAllPdmTreeRelPtrs");
    QKT_CHECK_HR(pCorrespondingPdmTreeObj->GetAllPdmTreeRels(&Pairs), "pCorrespondingPdmTreeObj->GetAllPdmTreeRels");
  } else {
    // Only the first level of a walk can come here, because the recursive call passes a tree
    // object that is not NULL. The relations then come from the tree that the part's own schema
    // object supplies.
    unsigned char bIsPartNode = 0;
    QKT_CHECK_HR(IsPartNode(spIPdmObjNodeOnStartNode, &bIsPartNode), "IsPartNode");
    QKT_ASSERT(bIsPartNode);
    QKTSchemaObject* pSchemaObject = NULL;
    QKT_CHECK_HR(spIPdmObjNodeOnStartNode->GetSchemaObjectPtr(&pSchemaObject),
                 "spIPdmObjNodeOnStartNode->GetSchemaObjectPtr");
    QKT_ASSERT(pSchemaObject != NULL);
    QKTPdmTree* pFilteredModelsForPartPdmTree = NULL;
    QKT_CHECK_HR(pSchemaObject->GetFilteredModelsForPartPdmTreePtr(&pFilteredModelsForPartPdmTree,
                                                                   spIPdmObjNodeOnStartNode),
                 "pSchemaObject->GetFilteredModelsForPartPdmTreePtr");
    QKT_ASSERT(pFilteredModelsForPartPdmTree != NULL);
    QKT_CHECK_HR(pFilteredModelsForPartPdmTree->GetAllPdmTreeRelPtrs(&Definitions, 0),
                 "pFilteredModelsForPartPdmTree->GetAllPdmTreeRelPtrs");
    QKT_CHECK_HR(pFilteredModelsForPartPdmTree->GetAllPdmTreeRels(&Pairs, 0),
                 "pFilteredModelsForPartPdmTree->GetAllPdmTreeRels");
    // A list the caller has filled is used as it is. An empty one is filled here, and the deeper
    // levels share it through the pointer.
    if (pCatiaFileClasses->Size() == 0)
      QKT_CHECK_HR(QKTPdmSessionUtil::GetAllCatiaFileClasses(pCatiaFileClasses),
                   "QKTPdmSessionUtil::GetAllCatiaFileClasses");
  }
  const int Size1 = Definitions.Size();
  const int Size2 = Pairs.Size();
  // Entry j of both lists must describe the same relation: Definitions gives the tree relation,
  // Pairs its name and direction. Lists of different length would break this pairing.
  QKT_ASSERT(Size1 == Size2);

  for (int j = 1; j <= Definitions.Size(); ++j) {
    QKTPdmTreeRel* pPdmTreeRel = Definitions[j];
    QKT_ASSERT(pPdmTreeRel != NULL);
    // Passed to the node query below, so that the classes named under this tree relation limit
    // what it looks for.
    CATListValCATUnicodeString AllowedClasses;
    QKT_CHECK_HR(pPdmTreeRel->GetAllPdmTreeObjsClassNames(&AllowedClasses), "pPdmTreeRel->GetAllPdmTreeObjsClassNames");
    const CATUnicodeString usRelationClass = Pairs[j].GetRelationName();
    const CATUnicodeString usDirection = Pairs[j].GetRelationDirection();
    CATListValCATBaseUnknown_var FoundObjects;
    CATListValCATBaseUnknown_var FoundRelations;
    // Any direction text other than usLEFT_TO_RIGHT takes the branch to the left nodes.
    if (usDirection == usLEFT_TO_RIGHT) {
      QKT_CHECK_HR(spIPdmObjNodeOnStartNode->GetRightNodes(usRelationClass, &FoundObjects, &FoundRelations, ALL_NODES,
                                                           1, AllowedClasses, 1),
                   "spIPdmObjNodeOnStartNode->GetRightNodes");
    } else {
      QKT_CHECK_HR(spIPdmObjNodeOnStartNode->GetLeftNodes(usRelationClass, &FoundObjects, &FoundRelations, ALL_NODES,
                                                          1, AllowedClasses, 1),
                   "spIPdmObjNodeOnStartNode->GetLeftNodes");
    }
    // Position k joins an object to the relation it was found over, which the loop below relies
    // on.
    QKT_ASSERT(FoundObjects.Size() == FoundRelations.Size());
    CATListPtrQKTPdmTreeObj ObjectDefinitions;
    QKT_CHECK_HR(pPdmTreeRel->GetAllPdmTreeObjPtrs(&ObjectDefinitions), "pPdmTreeRel->GetAllPdmTreeObjPtrs");

    for (int k = 1; k <= FoundObjects.Size(); ++k) {
      QKTIPdmObjNode_var spIPdmObjNode(FoundObjects[k]);
      QKT_CHECK_VAR(spIPdmObjNode);
      QKTIPdmRelNode_var spIPdmRelNode(FoundRelations[k]);
      QKT_CHECK_VAR(spIPdmRelNode);
      CATUnicodeString usClass;
      QKT_CHECK_HR(spIPdmObjNode->GetClassAttr(&usClass, NULL), "spIPdmObjNode->GetClassAttr");
      // The class decides the list for the object alone; its relation goes to m_pRels in both
      // cases, also when it leads to a file object.
      if (pCatiaFileClasses->Locate(usClass) > 0)
        QKT_CHECK_HR(AddOnce(FoundObjects[k], State.m_pFileObjs, &State.m_FileObjKeys), "AddOnce");
      else
        QKT_CHECK_HR(AddOnce(FoundObjects[k], State.m_pNonFileObjs, &State.m_NonFileObjKeys), "AddOnce");
      QKT_CHECK_HR(AddOnce(FoundRelations[k], State.m_pRels, &State.m_RelKeys), "AddOnce");

      QKTPdmTreeObj* pFitting = NULL;
      // The first match wins. If the first tree object names classes A and B and the second names
      // B, an object of class B is walked with the first.
      for (int d = 1; d <= ObjectDefinitions.Size() && !pFitting; ++d) {
        QKTPdmTreeObj* pPdmTreeObj = ObjectDefinitions[d];
        QKT_ASSERT(pPdmTreeObj != NULL);
        CATListValCATUnicodeString* pClassNames = NULL;
        QKT_CHECK_HR(pPdmTreeObj->GetClassNameListPtr(&pClassNames), "pPdmTreeObj->GetClassNameListPtr");
        if (pClassNames && pClassNames->Locate(usClass) > 0) pFitting = pPdmTreeObj;
      }
      // The object and its relation stay listed; just the walk below it ends here.
      if (!pFitting) {
        QKT_TRACE("QKTPdmGraphUtil::RecursiveSearchTree -> no corresponding PDM tree object for class [" + usClass +
                  "]");
        continue;
      }
      // An object reached again over the same tree object adds nothing new below it.
      std::string key;
      QKT_CHECK_HR(KeyOf(FoundObjects[k], &key), "KeyOf");
      // The pair is recorded before the descent, which ends loops in the graph. If object 1 leads
      // to object 2 and back to object 1 over the same tree object, the second insert fails and
      // the walk turns back.
      if (!State.m_Descended.insert(std::make_pair(key, static_cast<const QKTPdmTreeObj*>(pFitting))).second) continue;
      QKT_CHECK_HR(SearchTreeLevel(spIPdmObjNode, pFitting, pSearchState, pCatiaFileClasses), "RecursiveSearchTree");
    }
  }
  QKT_RETURN_OK;
}
