// QKTINodeRelations on every node: named right and left relations, kept symmetric. Each side
// keeps its relations in order of creation; a relation, once created, stays (possibly empty).
// The relation lists of both sides are one chain (QKTNodeRelationList::m_pNext) from the first
// list, each list marked with its side: a node has a few relations, so finding one by name is a
// short walk, and the node needs no array of its own. The lists of one side, read along the
// chain, are in order of creation.
#ifndef QKTENodeRelationsOnNode_h
#define QKTENodeRelationsOnNode_h

#include <memory>
#include <vector>

#include "QKTINodeRelations.h"
#include "QKTNodeBlockPool.h"
#include "QKTNodeRelationList.h"

class QKTENodeRelationsOnNode : public QKTINodeRelations, public QKTPooled<QKTENodeRelationsOnNode> {
  CATDeclareClass

 public:
  QKTENodeRelationsOnNode();
  ~QKTENodeRelationsOnNode() override;
  QKTENodeRelationsOnNode(const QKTENodeRelationsOnNode&) = delete;
  QKTENodeRelationsOnNode& operator=(const QKTENodeRelationsOnNode&) = delete;

  HRESULT SetRightNodeList(const CATUnicodeString& iusRelationName, const CATListValCATBaseUnknown_var& iNodes) override;
  HRESULT AddRightNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                       QKTPlaceToAdd iPlaceToAdd, const unsigned char& ibFailedInsertIsError) override;
  HRESULT RemoveRightNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode) override;
  HRESULT RightNodeExists(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                          unsigned char* pbExists) override;
  HRESULT SetLeftNodeList(const CATUnicodeString& iusRelationName, const CATListValCATBaseUnknown_var& iNodes) override;
  HRESULT AddLeftNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                      QKTPlaceToAdd iPlaceToAdd, const unsigned char& ibFailedInsertIsError) override;
  HRESULT RemoveLeftNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode) override;
  HRESULT LeftNodeExists(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                         unsigned char* pbExists) override;
  HRESULT RemoveAllRels(QKTINodeRelations_var* pspINodeRelationsOnNodeToTransferRelationsTo) override;
  HRESULT GetRightNodeList(const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pNodeList,
                           const QKTNodesToRetrieve& NodesToRetrieve) override;
  HRESULT GetLeftNodeList(const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pNodeList,
                          const QKTNodesToRetrieve& NodesToRetrieve) override;
  HRESULT GetRightRelationNames(CATListValCATUnicodeString* pRelationNames, const unsigned char& ibSkipPdmToRep) override;
  HRESULT GetLeftRelationNames(CATListValCATUnicodeString* pRelationNames, const unsigned char& ibSkipPdmToRep) override;
  HRESULT GetRightRelationsCount(int* pCount, const unsigned char& ibSkipPdmToRepAndRepToRep) override;
  HRESULT GetLeftRelationsCount(int* pCount, const unsigned char& ibSkipPdmToRepAndRepToRep) override;
  HRESULT GetAllRightRelations(CATListValCATBaseUnknown_var* pNodeList, const unsigned char& ibSkipPdmToRep,
                               const QKTNodesToRetrieve& NodesToRetrieve) override;
  HRESULT GetAllLeftRelations(CATListValCATBaseUnknown_var* pNodeList, const unsigned char& ibSkipPdmToRep,
                              const QKTNodesToRetrieve& NodesToRetrieve) override;
  HRESULT GetFirstNodeOfEachRightPdmRelation(CATListValCATBaseUnknown_var* pNodeList) override;
  HRESULT GetFirstNodeOfEachLeftPdmRelation(CATListValCATBaseUnknown_var* pNodeList) override;

 private:
  enum Side { RIGHT, LEFT };

  // The first list of the side, and the next list of the side after ipList (null: none).
  static QKTNodeRelationList* OfSide(QKTNodeRelationList* ipList, Side iSide) {
    const bool bLeft = iSide == LEFT;
    while (ipList && ipList->IsLeft() != bLeft) ipList = ipList->m_pNext;
    return ipList;
  }
  QKTNodeRelationList* First(Side iSide) const { return OfSide(m_pFirst, iSide); }
  static QKTNodeRelationList* Next(const QKTNodeRelationList* ipList, Side iSide) {
    return OfSide(ipList->m_pNext, iSide);
  }
  // A list made for the side (taken over), appended at the end of the chain.
  void AppendList(QKTNodeRelationList* ipList);
  // The lists of the side taken out of the chain (in order) and deleted.
  void DeleteLists(Side iSide);
  static Side Opposite(Side iSide) { return iSide == RIGHT ? LEFT : RIGHT; }
  QKTNodeRelationList* FindRelationList(Side iSide, const CATUnicodeString& iusRelationName);
  // The same, given the hash of the name (QKTNodeRelationList::GetNameHash).
  QKTNodeRelationList* FindRelationList(Side iSide, const CATUnicodeString& iusRelationName, unsigned int iuiHash);
  CATBaseUnknown_var ThisNode() const;
  // The relations extension behind an interface handle when it is one of this class (a test
  // double or another implementation is reached through the interface).
  static QKTENodeRelationsOnNode* OursOf(const QKTINodeRelations_var& ispRelations);
  // The reverse entry of a relation on the other end, written in its lists only: the caller's
  // own side already holds (or no longer holds) the other node, so the round trip back to it that
  // the public calls make would find nothing to do.
  void AddReverseEntry(Side iSide, const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode);
  void RemoveReverseEntry(Side iSide, const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode);

  // Hands a whole list over to the target when that changes nothing but the cost; false when it
  // was not done.
  bool HandOverList(Side iSide, QKTNodeRelationList& ioList, QKTENodeRelationsOnNode& ioTarget);
  HRESULT SetNodeList(Side iSide, const CATUnicodeString& iusRelationName, const CATListValCATBaseUnknown_var& iNodes);
  HRESULT AddNode(Side iSide, const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                  QKTPlaceToAdd iPlaceToAdd, unsigned char ibFailedInsertIsError);
  // AddNode on the list of that name already looked up (NULL: none yet; the list made is handed
  // back).
  HRESULT AddNodeTo(Side iSide, QKTNodeRelationList*& ioRelationList, const CATUnicodeString& iusRelationName,
                    const CATBaseUnknown_var& ispNode, QKTPlaceToAdd iPlaceToAdd, unsigned char ibFailedInsertIsError);
  HRESULT RemoveNode(Side iSide, const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode);
  HRESULT NodeExists(Side iSide, const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                     unsigned char* pbExists);
  HRESULT GetNodeList(Side iSide, const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pNodeList,
                      const QKTNodesToRetrieve& NodesToRetrieve);
  HRESULT GetRelationNames(Side iSide, CATListValCATUnicodeString* pRelationNames, unsigned char ibSkipPdmToRep);
  HRESULT GetRelationsCount(Side iSide, int* pCount, unsigned char ibSkipPdmToRepAndRepToRep);
  HRESULT GetAllRelations(Side iSide, CATListValCATBaseUnknown_var* pNodeList, unsigned char ibSkipPdmToRep,
                          const QKTNodesToRetrieve& NodesToRetrieve);
  HRESULT GetFirstNodeOfEachPdmRelation(Side iSide, CATListValCATBaseUnknown_var* pNodeList);

  // Takes the list by value: a list kept whole is moved on, not copied.
  HRESULT FilterNodesIfNecessary(CATListValCATBaseUnknown_var iNodes, const CATUnicodeString& iusRelationName,
                                 const QKTNodesToRetrieve& NodesToRetrieve, CATListValCATBaseUnknown_var* pFilteredNodes);
  HRESULT FilterForMostRecentlyUpdatedNodes(const CATListValCATBaseUnknown_var& iNodes,
                                            CATListValCATBaseUnknown_var* pMostRecentlyUpdatedNodes);
  HRESULT FilterForCurrentNodes(const CATListValCATBaseUnknown_var& iNodes, CATListValCATBaseUnknown_var* pCurrentNodes);

  QKTNodeRelationList* m_pFirst = nullptr;  // owned, with the lists chained to it
};

#endif
