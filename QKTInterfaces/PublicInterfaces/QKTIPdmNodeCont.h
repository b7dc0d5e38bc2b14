// The one container of the PDM graph: merging server responses, lookups, creation and removal
// of nodes, and the rep node containers that follow the graph.
//
// Interface identifier: IID_QKTIPdmNodeCont; handle: QKTIPdmNodeCont_var.
#ifndef QKTIPdmNodeCont_h
#define QKTIPdmNodeCont_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

// Abstract interface to the store that holds the PDM graph. A server response enters through
// UpdatePdmGraph, as a DOM document or as a file name, and the object and relation nodes read from
// it come back in two separate lists. Callers then look nodes up by key, by class and attribute or
// by part number, and change the graph through the create and remove methods. Rep node containers
// are registered here so that UpdateAllRepNodeContainers can reach them after a change.
class CATIDOMDocument_var;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class QKTDialogAttributeList;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIPdmRelNode_var;

// Generates the reference-counting handle. Assigning an object to it queries for this interface
// and leaves the handle null if the object does not implement it, so test it before use.
CATDeclareHandler(QKTIPdmNodeCont, CATBaseUnknown)

class QKTIPdmNodeCont : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIPdmNodeCont();
  QKTIPdmNodeCont(const QKTIPdmNodeCont& iOther);
  QKTIPdmNodeCont& operator=(const QKTIPdmNodeCont& iOther);
  ~QKTIPdmNodeCont() override;

  // The first argument alone selects the overload. Both out lists have the same type, so swapping
  // them compiles without a warning.
  virtual HRESULT UpdatePdmGraph(const CATIDOMDocument_var& ispIDOMDocumentOnResponse,
                                 CATListValCATBaseUnknown_var* pObjNodesRead,
                                 CATListValCATBaseUnknown_var* pRelNodesRead) = 0;
  virtual HRESULT UpdatePdmGraph(const CATUnicodeString& iusExMapFileName, CATListValCATBaseUnknown_var* pObjNodesRead,
                                 CATListValCATBaseUnknown_var* pRelNodesRead) = 0;
  // Both handles are passed by pointer, so the call can replace either of them; do not rely on
  // copies taken before it.
  virtual HRESULT RefreshPdmNode(QKTIPdmNode_var* pspIPdmNodeOnOldNode, QKTIPdmNode_var* pspIPdmNodeOnNewNode) = 0;
  virtual HRESULT GetPdmRootNodes(CATListValCATBaseUnknown_var* pListOfNodes) = 0;
  virtual HRESULT GetAllPdmNodes(CATListValCATBaseUnknown_var* pListOfNodes) = 0;
  virtual HRESULT CreateRelationInPdmGraph(const CATUnicodeString& iusRelationClass,
                                           const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                                           const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight,
                                           const QKTDialogAttributeList& iRelationAttributes) = 0;
  // A handle the caller still holds keeps the node object alive, so a non-null handle does not
  // prove that the node is still in the graph.
  virtual HRESULT RemoveNodeFromPdmGraph(QKTIPdmNode_var* pspIPdmNode, const unsigned char& ibDeleteInPdm,
                                         const unsigned char& ibAdjacentRelNodesFlag,
                                         const unsigned char& ibRepTreeFlag,
                                         CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT RemoveNodeFromPdmGraph(const CATUnicodeString& usPdmNodeKey, const unsigned char& ibDeleteInPdm,
                                         const unsigned char& ibAdjacentRelNodesFlag,
                                         const unsigned char& ibRepTreeFlag,
                                         CATIDOMDocument_var* pspIDOMDocumentOnResponse) = 0;
  virtual HRESULT GetPdmPartByPartNumber(const CATUnicodeString& usPartNumber,
                                         QKTIPdmNode_var* pspIPdmNodeOnPart) = 0;
  virtual HRESULT GetPdmNode(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName,
                             const CATUnicodeString& iusAttrValue, QKTIPdmNode_var* pspIPdmNode) = 0;
  // Nothing in the signature ties the list lengths together: 3 names with 2 values compile just as
  // well as 3 with 3.
  virtual HRESULT GetPdmNodes(const CATListValCATUnicodeString& iClasses,
                              const CATListValCATUnicodeString& PdmAttributeNames,
                              const CATListValCATUnicodeString& PdmAttributeValues,
                              CATListValCATBaseUnknown_var* pPdmNodes) = 0;
  virtual HRESULT GetPdmNodes(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName,
                              const CATUnicodeString& iusAttrValue, CATListValCATBaseUnknown_var* pPdmNodes) = 0;
  // The found flag is separate from the HRESULT, so an unknown key can be told apart from a failed
  // lookup.
  virtual HRESULT GetPdmNodeByKey(const CATUnicodeString& iusKey, QKTIPdmNode_var* pspIPdmNode,
                                  unsigned char* pbFound) = 0;
  // A node that is not added to the container lives only as long as some handle refers to it.
  virtual HRESULT CreatePdmObjNode(const CATUnicodeString& iusKey, QKTIPdmObjNode_var* pspIPdmObjNode,
                                   const unsigned char& ibAddToContainer) = 0;
  virtual HRESULT CreatePdmRelNode(const CATUnicodeString& iusKey, QKTIPdmRelNode_var* pspIPdmRelNode,
                                   const unsigned char& ibAddToContainer) = 0;
  virtual HRESULT AddRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) = 0;
  virtual HRESULT RemoveRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) = 0;
  virtual HRESULT UpdateAllRepNodeContainers(const unsigned char& ibUpdateFlag) = 0;
  virtual HRESULT CheckRepNodeContainers() = 0;
  virtual HRESULT Cleanup() = 0;
  virtual HRESULT CreateDefaultRootNode() = 0;
  virtual HRESULT RemoveDefaultRootNode() = 0;
};

#endif
