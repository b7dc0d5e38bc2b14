/*
 * Keeps the named relations of a node to other nodes, on a left and a right side, and keeps both
 * ends in step: a node filed on one side here files this node on the opposite side there. The
 * public methods only choose the side and pass on to shared methods that work on one chain of
 * relation lists, each list having a name and a side. Other nodes of this class are changed
 * directly, nodes with another implementation through QKTINodeRelations. Lists leave the chain
 * only in the destructor, and walks made during changes rely on that. Readers can narrow the nodes
 * they get by PDM action.
 */
#include "QKTENodeRelationsOnNode.h"

#include <utility>

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTNodeRelationList.h"

// A data extension is instantiated for each QKTNode it extends, so the chain of lists is the state
// of one node.
CATImplementClass(QKTENodeRelationsOnNode, DataExtension, CATBaseUnknown, QKTNode)
CATImplementTIE(QKTINodeRelations, QKTENodeRelationsOnNode)

namespace {
// Relations of these two names are returned unfiltered by FilterNodesIfNecessary, and callers of
// the name and count methods can ask to leave them out.
const char* const kPdmToRep = "PdmToRep";
const char* const kRepToRep = "RepToRep";
}  // namespace

QKTENodeRelationsOnNode::QKTENodeRelationsOnNode() = default;
// The lists release their nodes; the other ends are not touched. The left side goes first.
QKTENodeRelationsOnNode::~QKTENodeRelationsOnNode() {
  DeleteLists(LEFT);
  DeleteLists(RIGHT);
}

// Works in two passes: the lists of the side are first unlinked into a chain of their own, then
// deleted. Deleting a list releases nodes, and by then a walk from m_pFirst no longer meets the
// lists being deleted. With the chain R1, L1, R2, L2 and LEFT, the node keeps R1, R2 while L1, L2
// are deleted in that order.
void QKTENodeRelationsOnNode::DeleteLists(Side iSide) {
  // The side's lists leave the chain first, as the lists' vector did when it was destroyed.
  const bool bLeft = iSide == LEFT;
  QKTNodeRelationList* pTaken = nullptr;
  QKTNodeRelationList** ppTakenEnd = &pTaken;
  // Holding the address of the link, not the list before it, makes unlinking the first list the
  // same as unlinking a later one.
  QKTNodeRelationList** ppLink = &m_pFirst;
  while (QKTNodeRelationList* pList = *ppLink) {
    if (pList->IsLeft() != bLeft) {
      // The link moves on only past a list that stays. After an unlink it already points to the
      // following list, and moving it again would skip that one.
      ppLink = &pList->m_pNext;
      continue;
    }
    *ppLink = pList->m_pNext;
    // Ends the taken chain here; without this it would still run on into lists the node keeps, and
    // the second loop would delete those too.
    pList->m_pNext = nullptr;
    *ppTakenEnd = pList;
    ppTakenEnd = &pList->m_pNext;
  }
  while (pTaken) {
    // Read before the delete, as the link is part of the list that goes.
    QKTNodeRelationList* pNext = pTaken->m_pNext;
    delete pTaken;
    pTaken = pNext;
  }
}

// The chain takes ownership of the list. Adding at the end keeps the lists of a side in the order
// they were made, which is the order GetRelationNames reports, and lets RemoveAllRels stop before
// lists made while it runs. The list must come unlinked, as its own m_pNext is not reset here.
void QKTENodeRelationsOnNode::AppendList(QKTNodeRelationList* ipList) {
  QKTNodeRelationList** ppLink = &m_pFirst;
  while (*ppLink) ppLink = &(*ppLink)->m_pNext;
  *ppLink = ipList;
}

// The handle that stands for this node in the lists of other nodes. It is built from the
// implementation object, so adding, finding and removing a reverse entry all use the same
// identity.
CATBaseUnknown_var QKTENodeRelationsOnNode::ThisNode() const { return CATBaseUnknown_var(GetImpl()); }

// The hash is folded from 0 with the operator of CATUnicodeString. It has to agree with what the
// list's GetNameHash returns for the same name, or existing relations would not be found and a
// second list of the name would be made.
QKTNodeRelationList* QKTENodeRelationsOnNode::FindRelationList(Side iSide, const CATUnicodeString& iusRelationName) {
  unsigned int uiHash = 0;
  uiHash %= iusRelationName;
  return FindRelationList(iSide, iusRelationName, uiHash);
}

// The hash is compared first so that most other names are passed over without a text comparison.
// The text still decides, because two names can share a hash. HandOverList comes here directly
// with the hash its list already holds.
QKTNodeRelationList* QKTENodeRelationsOnNode::FindRelationList(Side iSide, const CATUnicodeString& iusRelationName,
                                                               unsigned int iuiHash) {
  for (QKTNodeRelationList* pList = First(iSide); pList; pList = Next(pList, iSide))
    if (pList->GetNameHash() == iuiHash && pList->GetRelationName() == iusRelationName) return pList;
  return NULL;
}

// Null when the interface pointer does not lead to an object of this class; callers then have to
// use the interface. A result lets them change the other node's lists without a call that would
// come back to this node.
QKTENodeRelationsOnNode* QKTENodeRelationsOnNode::OursOf(const QKTINodeRelations_var& ispRelations) {
  return dynamic_cast<QKTENodeRelationsOnNode*>(static_cast<QKTINodeRelations*>(ispRelations));
}

// Changes only the lists of the node it is called on and does not look at ispNode's relations.
// That ends the exchange between the two ends, where a full AddNode would turn back to the first
// node.
void QKTENodeRelationsOnNode::AddReverseEntry(Side iSide, const CATUnicodeString& iusRelationName,
                                              const CATBaseUnknown_var& ispNode) {
  QKTNodeRelationList* pRelationList = FindRelationList(iSide, iusRelationName);
  if (!pRelationList)
    AppendList(new QKTNodeRelationList(iusRelationName, ispNode, iSide == LEFT));
  else
    (void)pRelationList->AddValueAtEnd(ispNode);  // fails, without an error object, when the node is there
}

// A missing list or entry is accepted here, whereas RemoveNode insists on both. A list that loses
// its last node stays in the chain, empty.
void QKTENodeRelationsOnNode::RemoveReverseEntry(Side iSide, const CATUnicodeString& iusRelationName,
                                                 const CATBaseUnknown_var& ispNode) {
  QKTNodeRelationList* pRelationList = FindRelationList(iSide, iusRelationName);
  if (pRelationList)
    (void)pRelationList->RemoveValue(ispNode);  // fails, without an error object, when the node is not there
}

// ---- The two sides ---------------------------------------------------------------------------

HRESULT QKTENodeRelationsOnNode::AddNode(Side iSide, const CATUnicodeString& iusRelationName,
                                         const CATBaseUnknown_var& ispNode, QKTPlaceToAdd iPlaceToAdd,
                                         unsigned char ibFailedInsertIsError) {
  QKTNodeRelationList* pRelationList = FindRelationList(iSide, iusRelationName);
  return AddNodeTo(iSide, pRelationList, iusRelationName, ispNode, iPlaceToAdd, ibFailedInsertIsError);
}

// ioRelationList is the list already looked up, or null. When a list has to be made it is handed
// back through the reference, so a caller adding many nodes searches the chain once. This node's
// entry is made first, then the one on the other node. For example, adding B as a right node of A
// under "Uses" puts B in A's right list "Uses" and A in B's left list "Uses".
HRESULT QKTENodeRelationsOnNode::AddNodeTo(Side iSide, QKTNodeRelationList*& ioRelationList,
                                           const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                                           QKTPlaceToAdd iPlaceToAdd, unsigned char ibFailedInsertIsError) {
  QKTNodeRelationList* pRelationList = ioRelationList;
  if (pRelationList) {
    // Without ibFailedInsertIsError a refused insert, such as a node already in the list, is
    // passed over and the reverse entry is still seen to, so a relation known at this end only
    // gets its other end.
    HRESULT hr = S_OK;
    if (iPlaceToAdd == QKT_ADD_AT_FRONT) {
      hr = pRelationList->AddValueAtBeginning(ispNode);
      if (FAILED(hr) && ibFailedInsertIsError) QKT_CHECK_HR(hr, "pRelationList->AddValueAtBeginning");
    } else if (iPlaceToAdd == QKT_ADD_AT_END) {
      hr = pRelationList->AddValueAtEnd(ispNode);
      if (FAILED(hr) && ibFailedInsertIsError) QKT_CHECK_HR(hr, "pRelationList->AddValueAtEnd");
    } else {
      QKT_RETURN_FAIL;
    }
  } else {
    // The place to add plays no part for a new list: with a single node, front and end are the
    // same.
    ioRelationList = new QKTNodeRelationList(iusRelationName, ispNode, iSide == LEFT);
    AppendList(ioRelationList);
  }

  // The reverse entry on the other node.
  QKTINodeRelations_var spINodeRelationsOnOtherNode(ispNode);
  // A one-sided relation: the other node has no relations. The change here stays.
  if (!spINodeRelationsOnOtherNode) return E_NOINTERFACE;
  const CATBaseUnknown_var spThis = ThisNode();
  // The short way between two nodes of this class. Left and right swap, as this node lies on the
  // opposite side when seen from the other one.
  if (QKTENodeRelationsOnNode* pOther = OursOf(spINodeRelationsOnOtherNode)) {
    pOther->AddReverseEntry(Opposite(iSide), iusRelationName, spThis);
    QKT_RETURN_OK;
  }
  // Another implementation is reached through its interface. The question comes first because the
  // add is made with failed inserts as errors, so an entry already there would fail it. This
  // node's own entry exists by now, so an implementation that asks back in the same way finds it
  // and the exchange ends.
  unsigned char bExists = 0;
  if (iSide == RIGHT) {
    QKT_CHECK_HR(spINodeRelationsOnOtherNode->LeftNodeExists(iusRelationName, spThis, &bExists),
                 "spINodeRelationsOnRightNode->LeftNodeExists");
    if (!bExists)
      QKT_CHECK_HR(spINodeRelationsOnOtherNode->AddLeftNode(iusRelationName, spThis, QKT_ADD_AT_END, 1),
                   "spINodeRelationsOnRightNode->AddLeftNode");
  } else {
    QKT_CHECK_HR(spINodeRelationsOnOtherNode->RightNodeExists(iusRelationName, spThis, &bExists),
                 "spINodeRelationsOnLeftNode->RightNodeExists");
    if (!bExists)
      QKT_CHECK_HR(spINodeRelationsOnOtherNode->AddRightNode(iusRelationName, spThis, QKT_ADD_AT_END, 1),
                   "spINodeRelationsOnLeftNode->AddRightNode");
  }
  QKT_RETURN_OK;
}

// The relation must exist and must hold the node; both are checked, unlike in RemoveReverseEntry.
// This node's entry goes first, then the reverse entry on the other node.
HRESULT QKTENodeRelationsOnNode::RemoveNode(Side iSide, const CATUnicodeString& iusRelationName,
                                            const CATBaseUnknown_var& ispNode) {
  QKTNodeRelationList* pRelationList = FindRelationList(iSide, iusRelationName);
  QKT_ASSERT(pRelationList != NULL);
  // Keeps the node alive while the reverse entry is looked at.
  const CATBaseUnknown_var spNode(ispNode);
  QKT_CHECK_HR(pRelationList->RemoveValue(spNode), "pRelationList->RemoveValue");

  QKTINodeRelations_var spINodeRelationsOnOtherNode(spNode);
  // A one-sided relation: the other node has no relations. The change here stays.
  if (!spINodeRelationsOnOtherNode) return E_NOINTERFACE;
  const CATBaseUnknown_var spThis = ThisNode();
  if (QKTENodeRelationsOnNode* pOther = OursOf(spINodeRelationsOnOtherNode)) {
    pOther->RemoveReverseEntry(Opposite(iSide), iusRelationName, spThis);
    QKT_RETURN_OK;
  }
  // The other end may have no entry for this node, so it is asked before the removal, which could
  // otherwise fail on a missing one. This node's entry is already gone, so an implementation
  // asking back sees nothing more to remove.
  unsigned char bExists = 0;
  if (iSide == RIGHT) {
    QKT_CHECK_HR(spINodeRelationsOnOtherNode->LeftNodeExists(iusRelationName, spThis, &bExists),
                 "spINodeRelationsOnRightNode->LeftNodeExists");
    if (bExists)
      QKT_CHECK_HR(spINodeRelationsOnOtherNode->RemoveLeftNode(iusRelationName, spThis),
                   "spINodeRelationsOnRightNode->RemoveLeftNode");
  } else {
    QKT_CHECK_HR(spINodeRelationsOnOtherNode->RightNodeExists(iusRelationName, spThis, &bExists),
                 "spINodeRelationsOnLeftNode->RightNodeExists");
    if (bExists)
      QKT_CHECK_HR(spINodeRelationsOnOtherNode->RemoveRightNode(iusRelationName, spThis),
                   "spINodeRelationsOnLeftNode->RemoveRightNode");
  }
  QKT_RETURN_OK;
}

// A relation name that is not known gives 0 and success, not an error.
HRESULT QKTENodeRelationsOnNode::NodeExists(Side iSide, const CATUnicodeString& iusRelationName,
                                            const CATBaseUnknown_var& ispNode, unsigned char* pbExists) {
  QKT_ASSERT(pbExists != NULL);
  QKTNodeRelationList* pRelationList = FindRelationList(iSide, iusRelationName);
  *pbExists = pRelationList ? pRelationList->ValueExists(ispNode) : 0;
  QKT_RETURN_OK;
}

// Replaces the nodes of the relation one by one, so that the reverse entries on the old and the
// new nodes follow. With B, C held and C, D given, B and C are removed, then C and D added, and
// C's reverse entry is removed and made again. A node given twice counts as an error, and steps
// done before a failure are not undone.
HRESULT QKTENodeRelationsOnNode::SetNodeList(Side iSide, const CATUnicodeString& iusRelationName,
                                             const CATListValCATBaseUnknown_var& iNodes) {
  const char* pRemoveText = iSide == RIGHT ? "RemoveRightNode" : "RemoveLeftNode";
  const char* pAddText = iSide == RIGHT ? "AddRightNode" : "AddLeftNode";
  QKTNodeRelationList* pRelationList = FindRelationList(iSide, iusRelationName);
  if (pRelationList && pRelationList->Size() > 0) {
    // A copy, because each RemoveNode takes a node out of the list and the positions in it would
    // shift under the loop. The CAT lists count from 1.
    const CATListValCATBaseUnknown_var oldNodes = pRelationList->GetNodeList();
    for (int i = 1; i <= oldNodes.Size(); ++i)
      QKT_CHECK_HR(RemoveNode(iSide, iusRelationName, oldNodes[i]), pRemoveText);
  }
  // The list found above stays where it is (lists are never dropped); one made by the first
  // addition is handed back for the next ones.
  for (int i = 1; i <= iNodes.Size(); ++i)
    QKT_CHECK_HR(AddNodeTo(iSide, pRelationList, iusRelationName, iNodes[i], QKT_ADD_AT_END, 1), pAddText);
  QKT_RETURN_OK;
}

// The output is emptied first, so an unknown relation gives an empty list and success.
HRESULT QKTENodeRelationsOnNode::GetNodeList(Side iSide, const CATUnicodeString& iusRelationName,
                                             CATListValCATBaseUnknown_var* pNodeList,
                                             const QKTNodesToRetrieve& NodesToRetrieve) {
  QKT_ASSERT(pNodeList != NULL);
  pNodeList->RemoveAll();
  QKTNodeRelationList* pRelationList = FindRelationList(iSide, iusRelationName);
  if (!pRelationList) QKT_RETURN_OK;
  QKT_CHECK_HR(FilterNodesIfNecessary(pRelationList->GetNodeList(), iusRelationName, NodesToRetrieve, pNodeList),
               "FilterNodesIfNecessary");
  QKT_RETURN_OK;
}

// Names come in the order the lists were made. A relation whose nodes have all been removed is
// still named, because its list stays in the chain.
HRESULT QKTENodeRelationsOnNode::GetRelationNames(Side iSide, CATListValCATUnicodeString* pRelationNames,
                                                  unsigned char ibSkipPdmToRep) {
  if (!pRelationNames) QKT_RETURN_FAIL;
  pRelationNames->RemoveAll();
  for (const QKTNodeRelationList* pList = First(iSide); pList; pList = Next(pList, iSide)) {
    if (ibSkipPdmToRep && pList->GetRelationName() == kPdmToRep) continue;
    pRelationNames->Append(pList->GetRelationName());
  }
  QKT_RETURN_OK;
}

// Counts nodes, not relation names, and a node held under two names counts twice. With "Uses"
// holding 3 nodes, an emptied list and PdmToRep holding 1, the result is 4, or 3 with the skip
// flag.
HRESULT QKTENodeRelationsOnNode::GetRelationsCount(Side iSide, int* pCount, unsigned char ibSkipPdmToRepAndRepToRep) {
  QKT_ASSERT(pCount != NULL);
  int count = 0;
  for (const QKTNodeRelationList* pList = First(iSide); pList; pList = Next(pList, iSide)) {
    if (ibSkipPdmToRepAndRepToRep &&
        (pList->GetRelationName() == kPdmToRep || pList->GetRelationName() == kRepToRep))
      continue;
    count += pList->Size();
  }
  *pCount = count;
  QKT_RETURN_OK;
}

// Adds to what pNodeList already holds; unlike GetNodeList it does not empty it. A node held under
// several names appears once for each. The filter is applied within each relation, not over the
// joined result.
HRESULT QKTENodeRelationsOnNode::GetAllRelations(Side iSide, CATListValCATBaseUnknown_var* pNodeList,
                                                 unsigned char ibSkipPdmToRep,
                                                 const QKTNodesToRetrieve& NodesToRetrieve) {
  QKT_ASSERT(pNodeList != NULL);
  CATListValCATUnicodeString names;
  QKT_CHECK_HR(GetRelationNames(iSide, &names, ibSkipPdmToRep), "GetRelationNames");
  for (int i = 1; i <= names.Size(); ++i) {
    CATListValCATBaseUnknown_var nodes;
    QKT_CHECK_HR(GetNodeList(iSide, names[i], &nodes, NodesToRetrieve),
                 iSide == RIGHT ? "GetRightNodeList" : "GetLeftNodeList");
    // The list is local to this pass, so its handles can be moved out.
    for (int j = 1; j <= nodes.Size(); ++j) pNodeList->Append(std::move(nodes[j]));
  }
  QKT_RETURN_OK;
}

// The flag 1 leaves out PdmToRep, but RepToRep still takes part.
HRESULT QKTENodeRelationsOnNode::GetFirstNodeOfEachPdmRelation(Side iSide, CATListValCATBaseUnknown_var* pNodeList) {
  QKT_ASSERT(pNodeList != NULL);
  pNodeList->RemoveAll();
  CATListValCATUnicodeString names;
  QKT_CHECK_HR(GetRelationNames(iSide, &names, 1), "GetRelationNames");
  for (int i = 1; i <= names.Size(); ++i) {
    CATListValCATBaseUnknown_var nodes;
    QKT_CHECK_HR(GetNodeList(iSide, names[i], &nodes, MOST_RECENTLY_UPDATED_NODES),
                 iSide == RIGHT ? "GetRightNodeList" : "GetLeftNodeList");
    // A relation with no node left after filtering adds nothing, so positions in the result need
    // not match positions among the relation names.
    if (nodes.Size() > 0) pNodeList->Append(nodes[1]);
  }
  QKT_RETURN_OK;
}

// ---- Filters ---------------------------------------------------------------------------------

HRESULT QKTENodeRelationsOnNode::FilterNodesIfNecessary(CATListValCATBaseUnknown_var iNodes,
                                                        const CATUnicodeString& iusRelationName,
                                                        const QKTNodesToRetrieve& NodesToRetrieve,
                                                        CATListValCATBaseUnknown_var* pFilteredNodes) {
  // The nodes come by value so that the unfiltered case can move them on to the output without
  // another copy.
  QKTDebugUtil debug("QKTENodeRelationsOnNode::FilterNodesIfNecessary", 0);
  QKT_ASSERT(pFilteredNodes != NULL);
  // With the request limited to these three values, the last branch below can only mean
  // ONLY_CURRENT_NODES.
  QKT_ASSERT((NodesToRetrieve == ALL_NODES) || (NodesToRetrieve == MOST_RECENTLY_UPDATED_NODES) ||
             (NodesToRetrieve == ONLY_CURRENT_NODES));
  // The cheap tests first: the interface query only when the relation and the request leave
  // the kind of this node to decide.
  if (NodesToRetrieve == ALL_NODES || iusRelationName == kRepToRep || iusRelationName == kPdmToRep ||
      !!QKTIPdmRelNode_var(ThisNode())) {
    *pFilteredNodes = std::move(iNodes);
  } else if (NodesToRetrieve == MOST_RECENTLY_UPDATED_NODES) {
    QKT_CHECK_HR(FilterForMostRecentlyUpdatedNodes(iNodes, pFilteredNodes), "FilterForMostRecentlyUpdatedNodes");
  } else {
    QKT_CHECK_HR(FilterForCurrentNodes(iNodes, pFilteredNodes), "FilterForCurrentNodes");
  }
  QKT_RETURN_OK;
}

// Keeps, in their order, all nodes that share the highest action index. With indexes 3, 5, none
// and 5, the highest is 5 and the second and fourth nodes are kept.
HRESULT QKTENodeRelationsOnNode::FilterForMostRecentlyUpdatedNodes(
    const CATListValCATBaseUnknown_var& iNodes, CATListValCATBaseUnknown_var* pMostRecentlyUpdatedNodes) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::FilterForMostRecentlyUpdatedNodes", 0);
  QKT_ASSERT(pMostRecentlyUpdatedNodes != NULL);
  pMostRecentlyUpdatedNodes->RemoveAll();
  // Slot i - 1 belongs to node i of the list. The value -1 marks a node without a PDM interface,
  // for which no index is asked.
  std::vector<int> indexes(iNodes.Size(), -1);
  // Starting at 0 instead of -1 keeps nodes still marked -1 out of the result: if no node has an
  // index of 0 or more, the result is empty.
  int highest = 0;
  for (int i = 1; i <= iNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    if (!spIPdmNode) continue;
    QKT_CHECK_HR(QKTInfoUtil::GetActionIndex(spIPdmNode, &indexes[i - 1]), "QKTInfoUtil::GetActionIndex");
    if (indexes[i - 1] > highest) highest = indexes[i - 1];
  }
  // A second pass is needed because the highest index is known only after all nodes have been
  // asked.
  for (int i = 1; i <= iNodes.Size(); ++i)
    if (indexes[i - 1] == highest) pMostRecentlyUpdatedNodes->Append(iNodes[i]);
  QKT_RETURN_OK;
}

// Keeps the nodes that say they are affected by the current action, in their order. Nodes without
// a PDM interface are left out, and the result may be empty.
HRESULT QKTENodeRelationsOnNode::FilterForCurrentNodes(const CATListValCATBaseUnknown_var& iNodes,
                                                       CATListValCATBaseUnknown_var* pCurrentNodes) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::FilterForCurrentNodes", 0);
  QKT_ASSERT(pCurrentNodes != NULL);
  pCurrentNodes->RemoveAll();
  for (int i = 1; i <= iNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    if (!spIPdmNode) continue;
    unsigned char bIsAffected = 0;
    QKT_CHECK_HR(spIPdmNode->IsAffectedByCurrentAction(&bIsAffected), "spIPdmNode->IsAffectedByCurrentAction");
    if (bIsAffected) pCurrentNodes->Append(iNodes[i]);
  }
  QKT_RETURN_OK;
}

// ---- Interface -------------------------------------------------------------------------------

HRESULT QKTENodeRelationsOnNode::SetRightNodeList(const CATUnicodeString& iusRelationName,
                                                  const CATListValCATBaseUnknown_var& iNodes) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::SetRightNodeList", 0);
  return SetNodeList(RIGHT, iusRelationName, iNodes);
}
HRESULT QKTENodeRelationsOnNode::SetLeftNodeList(const CATUnicodeString& iusRelationName,
                                                 const CATListValCATBaseUnknown_var& iNodes) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::SetLeftNodeList", 0);
  return SetNodeList(LEFT, iusRelationName, iNodes);
}
HRESULT QKTENodeRelationsOnNode::AddRightNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                                              QKTPlaceToAdd iPlaceToAdd, const unsigned char& ibFailedInsertIsError) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::AddRightNode", 0);
  return AddNode(RIGHT, iusRelationName, ispNode, iPlaceToAdd, ibFailedInsertIsError);
}
HRESULT QKTENodeRelationsOnNode::AddLeftNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                                             QKTPlaceToAdd iPlaceToAdd, const unsigned char& ibFailedInsertIsError) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::AddLeftNode", 0);
  return AddNode(LEFT, iusRelationName, ispNode, iPlaceToAdd, ibFailedInsertIsError);
}
HRESULT QKTENodeRelationsOnNode::RemoveRightNode(const CATUnicodeString& iusRelationName,
                                                 const CATBaseUnknown_var& ispNode) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::RemoveRightNode", 0);
  return RemoveNode(RIGHT, iusRelationName, ispNode);
}
HRESULT QKTENodeRelationsOnNode::RemoveLeftNode(const CATUnicodeString& iusRelationName,
                                                const CATBaseUnknown_var& ispNode) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::RemoveLeftNode", 0);
  return RemoveNode(LEFT, iusRelationName, ispNode);
}
HRESULT QKTENodeRelationsOnNode::RightNodeExists(const CATUnicodeString& iusRelationName,
                                                 const CATBaseUnknown_var& ispNode, unsigned char* pbExists) {
  return NodeExists(RIGHT, iusRelationName, ispNode, pbExists);
}
HRESULT QKTENodeRelationsOnNode::LeftNodeExists(const CATUnicodeString& iusRelationName,
                                                const CATBaseUnknown_var& ispNode, unsigned char* pbExists) {
  return NodeExists(LEFT, iusRelationName, ispNode, pbExists);
}
HRESULT QKTENodeRelationsOnNode::GetRightNodeList(const CATUnicodeString& iusRelationName,
                                                  CATListValCATBaseUnknown_var* pNodeList,
                                                  const QKTNodesToRetrieve& NodesToRetrieve) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::GetRightNodeList", 0);
  return GetNodeList(RIGHT, iusRelationName, pNodeList, NodesToRetrieve);
}
HRESULT QKTENodeRelationsOnNode::GetLeftNodeList(const CATUnicodeString& iusRelationName,
                                                 CATListValCATBaseUnknown_var* pNodeList,
                                                 const QKTNodesToRetrieve& NodesToRetrieve) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::GetLeftNodeList", 0);
  return GetNodeList(LEFT, iusRelationName, pNodeList, NodesToRetrieve);
}
HRESULT QKTENodeRelationsOnNode::GetRightRelationNames(CATListValCATUnicodeString* pRelationNames,
                                                       const unsigned char& ibSkipPdmToRep) {
  return GetRelationNames(RIGHT, pRelationNames, ibSkipPdmToRep);
}
HRESULT QKTENodeRelationsOnNode::GetLeftRelationNames(CATListValCATUnicodeString* pRelationNames,
                                                      const unsigned char& ibSkipPdmToRep) {
  return GetRelationNames(LEFT, pRelationNames, ibSkipPdmToRep);
}
HRESULT QKTENodeRelationsOnNode::GetRightRelationsCount(int* pCount, const unsigned char& ibSkipPdmToRepAndRepToRep) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::GetRightRelationsCount", 0);
  return GetRelationsCount(RIGHT, pCount, ibSkipPdmToRepAndRepToRep);
}
HRESULT QKTENodeRelationsOnNode::GetLeftRelationsCount(int* pCount, const unsigned char& ibSkipPdmToRepAndRepToRep) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::GetLeftRelationsCount", 0);
  return GetRelationsCount(LEFT, pCount, ibSkipPdmToRepAndRepToRep);
}
HRESULT QKTENodeRelationsOnNode::GetAllRightRelations(CATListValCATBaseUnknown_var* pNodeList,
                                                      const unsigned char& ibSkipPdmToRep,
                                                      const QKTNodesToRetrieve& NodesToRetrieve) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::GetAllRightRelations", 0);
  return GetAllRelations(RIGHT, pNodeList, ibSkipPdmToRep, NodesToRetrieve);
}
HRESULT QKTENodeRelationsOnNode::GetAllLeftRelations(CATListValCATBaseUnknown_var* pNodeList,
                                                     const unsigned char& ibSkipPdmToRep,
                                                     const QKTNodesToRetrieve& NodesToRetrieve) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::GetAllLeftRelations", 0);
  return GetAllRelations(LEFT, pNodeList, ibSkipPdmToRep, NodesToRetrieve);
}
HRESULT QKTENodeRelationsOnNode::GetFirstNodeOfEachRightPdmRelation(CATListValCATBaseUnknown_var* pNodeList) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::GetFirstNodeOfEachRightPdmRelation", 0);
  return GetFirstNodeOfEachPdmRelation(RIGHT, pNodeList);
}
HRESULT QKTENodeRelationsOnNode::GetFirstNodeOfEachLeftPdmRelation(CATListValCATBaseUnknown_var* pNodeList) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::GetFirstNodeOfEachLeftPdmRelation", 0);
  return GetFirstNodeOfEachPdmRelation(LEFT, pNodeList);
}

// Empties the relations of both sides and, when a target is given, files each node with the target
// under the same name and side. A null pointer means removal only, while a pointer to a null
// handle is refused by the check. The emptied lists stay in this node's chain.
HRESULT QKTENodeRelationsOnNode::RemoveAllRels(QKTINodeRelations_var* pspINodeRelationsOnNodeToTransferRelationsTo) {
  QKTDebugUtil debug("QKTENodeRelationsOnNode::RemoveAllRels", 0);
  if (pspINodeRelationsOnNodeToTransferRelationsTo) QKT_CHECK_VAR(*pspINodeRelationsOnNodeToTransferRelationsTo);
  // Null both when no target is given and when the target has another implementation, so the loops
  // below test the parameter itself to tell whether there is anything to transfer.
  QKTENodeRelationsOnNode* pTarget =
      pspINodeRelationsOnNodeToTransferRelationsTo ? OursOf(*pspINodeRelationsOnNodeToTransferRelationsTo) : NULL;
  for (Side side : {RIGHT, LEFT}) {
    // The relations this side has now, in order: lists are never dropped, and a list made
    // meanwhile (a node related to itself) is not visited, as its name was not there yet. A
    // list stays where it was made, so its name can be read in place.
    size_t nLists = 0;
    for (QKTNodeRelationList* pList = First(side); pList; pList = Next(pList, side)) ++nLists;
    QKTNodeRelationList* pNextList = First(side);
    for (size_t iList = 0; iList < nLists; ++iList) {
      QKTNodeRelationList* pRelationList = pNextList;
      pNextList = Next(pRelationList, side);
      const CATUnicodeString& usName = pRelationList->GetRelationName();
      // When the list was handed over as a whole, the reverse entries have been changed too and
      // nothing is left to do for this name.
      if (pTarget && HandOverList(side, *pRelationList, *pTarget)) continue;
      // The nodes as they are now: removing and adding below change the list.
      const CATListValCATBaseUnknown_var nodes = pRelationList->GetNodeList();
      for (int j = 1; j <= nodes.Size(); ++j) {
        // Removal comes before the addition, so the other node drops its entry for this node first
        // and then gets the target at the end of its list.
        QKT_CHECK_HR(RemoveNode(side, usName, nodes[j]), side == RIGHT ? "RemoveRightNode" : "RemoveLeftNode");
        if (!pspINodeRelationsOnNodeToTransferRelationsTo) continue;
        // A node the target already holds stays where it is: the result is not needed.
        if (pTarget) {
          (void)pTarget->AddNode(side, usName, nodes[j], QKT_ADD_AT_END, 0);
          continue;
        }
        QKTINodeRelations_var& spTarget = *pspINodeRelationsOnNodeToTransferRelationsTo;
        if (side == RIGHT)
          (void)spTarget->AddRightNode(usName, nodes[j], QKT_ADD_AT_END, 0);
        else
          (void)spTarget->AddLeftNode(usName, nodes[j], QKT_ADD_AT_END, 0);
      }
    }
  }
  QKT_RETURN_OK;
}

// The common case of a fresh node taking over: the target has no relation of that name on that
// side and every node of it is an outside node of this class. The nodes move to the target as a
// whole, in order, and each of them swaps this node for the target in its reverse entry, as the
// node-by-node path would do; anything else is left to that path.
bool QKTENodeRelationsOnNode::HandOverList(Side iSide, QKTNodeRelationList& ioList, QKTENodeRelationsOnNode& ioTarget) {
  // A false result means nothing has been changed, so the caller can still take the list node by
  // node. An empty list has nothing to move, and a node cannot take over from itself.
  if (ioList.Size() == 0 || &ioTarget == this) return false;
  const CATUnicodeString& usName = ioList.GetRelationName();
  // A relation the target already has would need each node checked against those present, which
  // AddNode does.
  if (ioTarget.FindRelationList(iSide, usName, ioList.GetNameHash())) return false;
  // Nodes are compared by implementation object, since one object can be reached through different
  // interface pointers.
  const CATBaseUnknown* pThisImpl = GetImpl();
  const CATBaseUnknown* pTargetImpl = ioTarget.GetImpl();
  std::vector<QKTENodeRelationsOnNode*> others;
  others.reserve(static_cast<size_t>(ioList.Size()));
  bool bPlain = true;
  // Only checks and collects. Every node must qualify before the first change is made, or a
  // refusal halfway would leave the relation split between the two nodes. After the first node
  // that does not fit, the remaining calls return at once.
  ioList.ForEachNode([&](CATBaseUnknown* ipNode) {
    if (!bPlain) return;
    QKTENodeRelationsOnNode* pOther = NULL;
    const CATBaseUnknown* pImpl = ipNode ? ipNode->GetImpl() : NULL;
    // A relation to this node itself or to the target is left to the other path, because its
    // reverse entry would lie in the lists of the two nodes taking part in the move.
    if (pImpl != pThisImpl && pImpl != pTargetImpl) pOther = OursOf(QKTINodeRelations_var(ipNode));
    if (!pOther || pOther == this || pOther == &ioTarget)
      bPlain = false;
    else
      others.push_back(pOther);
  });
  if (!bPlain) return false;
  // The target has its list before any reverse entry changes. The new list holds the nodes, which
  // keeps the plain pointers in others valid during the loop below.
  ioTarget.AppendList(new QKTNodeRelationList(usName, ioList, iSide == LEFT));
  // Both handles are held over the loop, so this node stays alive while the other nodes release
  // their entries for it.
  const CATBaseUnknown_var spThis = ThisNode();
  const CATBaseUnknown_var spTarget = ioTarget.ThisNode();
  for (QKTENodeRelationsOnNode* pOther : others) {
    // Removing before adding gives the same order as the node-by-node path: a left list A, C on
    // the other node becomes C, T when A hands over to T. A target already in that list is simply
    // kept there.
    pOther->RemoveReverseEntry(Opposite(iSide), usName, spThis);
    pOther->AddReverseEntry(Opposite(iSide), usName, spTarget);
  }
  return true;
}
