// The PDM graph: the one container of the PDM object and relation nodes of the session, into
// which every server response is merged, with the registry of the rep node containers that
// show parts of it.
//
// A merge is checked whole before it changes anything (MergePlan, QKTPdmNodeContMerge.cpp): a
// response that fails the check leaves the graph, the action index and the session index as
// they were and reports why.
#ifndef QKTEPdmNodeContOnPdmNodeCont_h
#define QKTEPdmNodeContOnPdmNodeCont_h

#include <vector>

#include "CATListOfCATBaseUnknown.h"
#include "QKTIPdmNodeCont.h"
#include "QKTNodeContainer.h"

class QKTSchema;
class QKTIRepNode_var;
struct QKTPdmMergePlan;

class QKTEPdmNodeContOnPdmNodeCont : public QKTIPdmNodeCont, public QKTNodeContainer {
  CATDeclareClass

 public:
  QKTEPdmNodeContOnPdmNodeCont();
  ~QKTEPdmNodeContOnPdmNodeCont() override;

  HRESULT UpdatePdmGraph(const CATIDOMDocument_var& ispIDOMDocumentOnResponse, CATListValCATBaseUnknown_var* pObjNodesRead,
                         CATListValCATBaseUnknown_var* pRelNodesRead) override;
  HRESULT UpdatePdmGraph(const CATUnicodeString& iusFilePath, CATListValCATBaseUnknown_var* pObjNodesRead,
                         CATListValCATBaseUnknown_var* pRelNodesRead) override;
  HRESULT RefreshPdmNode(QKTIPdmNode_var* pspIPdmNodeOnOldNode, QKTIPdmNode_var* pspIPdmNodeOnNewNode) override;
  HRESULT GetPdmRootNodes(CATListValCATBaseUnknown_var* pListOfNodes) override;
  HRESULT GetAllPdmNodes(CATListValCATBaseUnknown_var* pListOfNodes) override;
  HRESULT CreateRelationInPdmGraph(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                                   const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight,
                                   const QKTDialogAttributeList& iRelationAttributes) override;
  HRESULT RemoveNodeFromPdmGraph(QKTIPdmNode_var* pspIPdmNode, const unsigned char& ibRemoveFromPdmSystem,
                                 const unsigned char& ibRemoveRepNodesOnly, const unsigned char& ibReportRemovedRepNodes,
                                 CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT RemoveNodeFromPdmGraph(const CATUnicodeString& usPdmNodeKey, const unsigned char& ibRemoveFromPdmSystem,
                                 const unsigned char& ibRemoveRepNodesOnly, const unsigned char& ibReportRemovedRepNodes,
                                 CATIDOMDocument_var* pspIDOMDocumentOnResponse) override;
  HRESULT GetPdmPartByPartNumber(const CATUnicodeString& usPartNumber, QKTIPdmNode_var* pspIPdmNodeOnPart) override;
  HRESULT GetPdmNode(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName,
                     const CATUnicodeString& iusAttrValue, QKTIPdmNode_var* pspIPdmNode) override;
  HRESULT GetPdmNodes(const CATListValCATUnicodeString& iClasses, const CATListValCATUnicodeString& PdmAttributeNames,
                      const CATListValCATUnicodeString& PdmAttributeValues, CATListValCATBaseUnknown_var* pPdmNodes) override;
  HRESULT GetPdmNodes(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName,
                      const CATUnicodeString& iusAttrValue, CATListValCATBaseUnknown_var* pPdmNodes) override;
  HRESULT GetPdmNodeByKey(const CATUnicodeString& iusKey, QKTIPdmNode_var* pspIPdmNode, unsigned char* pbNodeFound) override;
  HRESULT CreatePdmObjNode(const CATUnicodeString& iusKey, QKTIPdmObjNode_var* pspIPdmObjNode,
                           const unsigned char& ibAddToContainer) override;
  HRESULT CreatePdmRelNode(const CATUnicodeString& iusKey, QKTIPdmRelNode_var* pspIPdmRelNode,
                           const unsigned char& ibAddToContainer) override;
  HRESULT AddRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) override;
  HRESULT RemoveRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) override;
  HRESULT UpdateAllRepNodeContainers(const unsigned char& ibUpdateFlag) override;
  HRESULT CheckRepNodeContainers() override;
  HRESULT Cleanup() override;
  HRESULT CreateDefaultRootNode() override;
  HRESULT RemoveDefaultRootNode() override;

  // Keeps the nodes of the newest action index.
  HRESULT FilterPdmNodes(CATListValCATBaseUnknown_var* pPdmNodes);

 private:
  // Creation of a node of the late type, keyed, bound to this graph, filed when asked.
  HRESULT CreatePdmNode(const char* iLateType, const CATUnicodeString& iusKey, CATBaseUnknown_var* pspNode,
                        const unsigned char& ibAddToContainer);

  // The last step of the check: each item's node made aside and bound to its element; an
  // attribute the node refuses refuses the response, and the graph is left as it was.
  HRESULT BindMergePlan(QKTPdmMergePlan& ioPlan);
  // The stages of a merge, on a response that passed the check.
  HRESULT ApplyMergePlan(QKTPdmMergePlan& ioPlan, CATListValCATBaseUnknown_var* pObjNodes,
                         CATListValCATBaseUnknown_var* pRelNodes);
  // Only the nodes whose flag is set can supersede another: the others carry no "QktSupersedes"
  // entry, which the check has seen already.
  HRESULT ReplaceNodesIfNecessary(const CATListValCATBaseUnknown_var& ListOfNodes,
                                  const std::vector<unsigned char>& iMaySupersede);
  HRESULT UpdateNodeRelations(QKTIPdmRelNode_var* pspIPdmRelNodeOnNode);
  HRESULT UpdateNodeRelations(CATListValCATBaseUnknown_var* pListOfNodes);
  // The names of the attributes that hold a relation's two ends and its class.
  struct RelationAttrNames {
    CATUnicodeString left, right, relation;
  };
  // Ties a relation to its two objects of this graph under its class. With ipNames (read once by
  // a caller that ties many relations) the values are read from the relation's attributes as
  // its getters read them; without, through its getters.
  HRESULT TieRelation(const QKTIPdmRelNode_var& ispRel, const RelationAttrNames* ipNames);

  // Client-side removal and the server's delete.
  HRESULT RemoveNodeFromPdmSystem(QKTIPdmNode_var* pspIPdmNode, CATIDOMDocument_var* pspIDOMDocumentOnResponse);
  HRESULT RemovePdmNodeFromContainer(QKTIPdmNode_var* pspIPdmNode, const unsigned char& ibRemoveRepNodesOnly,
                                     const unsigned char& ibReportRemovedRepNodes);
  HRESULT RemovePdmNodeFromContainer(const CATUnicodeString& iusKey, const unsigned char& ibRemoveRepNodesOnly,
                                     const unsigned char& ibReportRemovedRepNodes);
  HRESULT RemoveRepNodesOf(const QKTIPdmNode_var& ispIPdmNode, const unsigned char& ibReportRemovedRepNodes);

  // The graph's own component, as the nodes know it.
  CATBaseUnknown* Component() const { return QKTIPdmNodeCont::GetImpl(); }

  QKTSchema* m_pSchema;  // not owned: the schema manager owns it
  unsigned char m_bDefaultRootNodeCreated;
  CATListValCATBaseUnknown_var m_RepNodeContainers;
};

#endif
