// Named lists of related nodes to the right and to the left of a node. Adding and removing
// keeps both ends in step: adding B to A's right relation R also adds A to B's left relation R.
// The names "PdmToRep" (PDM node to its rep nodes) and "RepToRep" (between rep nodes) are
// reserved.
//
// Interface identifier: IID_QKTINodeRelations; handle: QKTINodeRelations_var.
#ifndef QKTINodeRelations_h
#define QKTINodeRelations_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPlaceToAdd.h"

// Both list types appear by reference or pointer alone, so the complete types are needed where
// lists are created and not in this header.
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;

CATDeclareHandler(QKTINodeRelations, CATBaseUnknown)

class QKTINodeRelations : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTINodeRelations();
  QKTINodeRelations(const QKTINodeRelations& iOther);
  QKTINodeRelations& operator=(const QKTINodeRelations& iOther);
  ~QKTINodeRelations() override;

  virtual HRESULT SetRightNodeList(const CATUnicodeString& iusRelationName,
                                   const CATListValCATBaseUnknown_var& iNodes) = 0;
  // Since both ends are kept in step, one call is enough: AddRightNode("R", B) on A makes
  // LeftNodeExists("R", A) on B answer true. Calling AddLeftNode on B as well would ask for the
  // same link twice. ibFailedInsertIsError decides whether an insert that does not take place
  // counts as a failure.
  virtual HRESULT AddRightNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                               QKTPlaceToAdd iPlaceToAdd, const unsigned char& ibFailedInsertIsError) = 0;
  // Removes the link from both ends too, so the node on the other side needs no RemoveLeftNode
  // call of its own.
  virtual HRESULT RemoveRightNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode) = 0;
  virtual HRESULT RightNodeExists(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                                  unsigned char* pbExists) = 0;
  virtual HRESULT SetLeftNodeList(const CATUnicodeString& iusRelationName,
                                  const CATListValCATBaseUnknown_var& iNodes) = 0;
  virtual HRESULT AddLeftNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                              QKTPlaceToAdd iPlaceToAdd, const unsigned char& ibFailedInsertIsError) = 0;
  virtual HRESULT RemoveLeftNode(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode) = 0;
  virtual HRESULT LeftNodeExists(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispNode,
                                 unsigned char* pbExists) = 0;
  // The argument names a node that takes over the relations, so the call can move links instead of
  // merely cutting them. Lists fetched from this node beforehand no longer describe its relations
  // afterwards.
  virtual HRESULT RemoveAllRels(QKTINodeRelations_var* pspINodeRelationsOnNodeToTransferRelationsTo) = 0;
  // The list receives counted handles, which keep the nodes alive while it exists. Loop over such
  // a list when removing nodes, rather than over relations that change underneath.
  virtual HRESULT GetRightNodeList(const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pNodeList,
                                   const QKTNodesToRetrieve& NodesToRetrieve) = 0;
  virtual HRESULT GetLeftNodeList(const CATUnicodeString& iusRelationName, CATListValCATBaseUnknown_var* pNodeList,
                                  const QKTNodesToRetrieve& NodesToRetrieve) = 0;
  // The flag leaves out "PdmToRep" alone. A node with the relations "PdmToRep", "RepToRep" and "R"
  // still reports "RepToRep" and "R" when it is set.
  virtual HRESULT GetRightRelationNames(CATListValCATUnicodeString* pRelationNames,
                                        const unsigned char& ibSkipPdmToRep) = 0;
  virtual HRESULT GetLeftRelationNames(CATListValCATUnicodeString* pRelationNames,
                                       const unsigned char& ibSkipPdmToRep) = 0;
  // The flag here covers both reserved names, unlike the one of GetRightRelationNames. Do not take
  // this count as the length of the name list fetched with the other flag.
  virtual HRESULT GetRightRelationsCount(int* pCount, const unsigned char& ibSkipPdmToRepAndRepToRep) = 0;
  virtual HRESULT GetLeftRelationsCount(int* pCount, const unsigned char& ibSkipPdmToRepAndRepToRep) = 0;
  virtual HRESULT GetAllRightRelations(CATListValCATBaseUnknown_var* pNodeList, const unsigned char& ibSkipPdmToRep,
                                       const QKTNodesToRetrieve& NodesToRetrieve) = 0;
  virtual HRESULT GetAllLeftRelations(CATListValCATBaseUnknown_var* pNodeList, const unsigned char& ibSkipPdmToRep,
                                      const QKTNodesToRetrieve& NodesToRetrieve) = 0;
  // Yields one representative node per relation, so the result does not show how many nodes a
  // relation holds.
  virtual HRESULT GetFirstNodeOfEachRightPdmRelation(CATListValCATBaseUnknown_var* pNodeList) = 0;
  virtual HRESULT GetFirstNodeOfEachLeftPdmRelation(CATListValCATBaseUnknown_var* pNodeList) = 0;
};

#endif
