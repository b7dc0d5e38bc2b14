// A PDM object node: the operations of every PDM node, in the same order, then those of
// objects (root test, related objects, XML form, class attribute, schema object, adjacent
// relation nodes).
//
// Interface identifier: IID_QKTIPdmObjNode; handle: QKTIPdmObjNode_var.
#ifndef QKTIPdmObjNode_h
#define QKTIPdmObjNode_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTNodesToRetrieve.h"

// Abstract interface to a graph node that stands for a PDM object. SetPdmKey takes no value, so
// the key has to come from what the node already holds; GetPdmKey and GetPdmKeyHash then read it.
// GetRightNodes and GetLeftNodes walk from this object to its neighbours and return the objects
// and the relations between them in separate lists. Links to the container, the schema and the rep
// nodes tie the node to the rest of the model.
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class QKTIPdmNodeCont_var;
class QKTIRepNodeCont_var;
class QKTSchemaNode;
class QKTSchemaObject;

CATDeclareHandler(QKTIPdmObjNode, CATBaseUnknown)

class QKTIPdmObjNode : public CATBaseUnknown {
  // Declares the interface identifier and the meta-object data that QueryInterface relies on; the
  // matching CATImplementInterface belongs in a source file.
  CATDeclareInterface

 public:
  // The pure virtual methods make this class abstract, so its constructors run only as part of an
  // implementing object.
  QKTIPdmObjNode();
  QKTIPdmObjNode(const QKTIPdmObjNode& iOther);
  QKTIPdmObjNode& operator=(const QKTIPdmObjNode& iOther);
  ~QKTIPdmObjNode() override;

  // Operations shared by every PDM node (object and relation nodes repeat them in this order).
  virtual HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) = 0;
  virtual HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) = 0;
  // The result is a list because one PDM node can be shown by several rep nodes.
  virtual HRESULT GetRepNodes(CATListValCATBaseUnknown_var* pListOfRepNodes,
                              const QKTIRepNodeCont_var& ispIRepNodeCont) = 0;
  virtual HRESULT RedrawRepNodes(const unsigned char& ibRedrawAllChildren) = 0;
  virtual HRESULT PreselectRepNodes() = 0;
  virtual HRESULT HighlightRepNodes(const unsigned char& ibHighlightFlag,
                                    const unsigned char& ibHighlightRelationChildren) = 0;
  virtual HRESULT GetClassName(CATUnicodeString* pusClassName) = 0;
  virtual HRESULT GetDescriptionString(CATUnicodeString* pusDescriptionString) = 0;
  // The type of the second argument selects among the three overloads: flag, list or string. A
  // bare NULL there fits all three equally and does not compile, so pass a typed pointer.
  virtual HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue,
                             const unsigned char& ibReportMissing, unsigned char* pbFound,
                             const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues,
                             const unsigned char& ibReportMissing, unsigned char* pbFound,
                             const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue,
                             const unsigned char& ibReportMissing, unsigned char* pbFound,
                             const unsigned char& ibEmptyCountsAsFound) = 0;
  // The setter accepts only text, whereas the getters below can also deliver a flag or a list. A
  // value meant to be read back in those forms must be written as text that the getter can
  // interpret.
  virtual HRESULT SetQktInfoAttr(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue) = 0;
  virtual HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue,
                                 const unsigned char& ibReportMissing, unsigned char* pbFound,
                                 const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktInfoAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues,
                                 const unsigned char& ibReportMissing, unsigned char* pbFound,
                                 const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                                 const unsigned char& ibReportMissing, unsigned char* pbFound,
                                 const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntryName,
                                           const CATUnicodeString& iusXmlAttrName,
                                           CATUnicodeString* pusXmlAttrValue) = 0;
  // A plain pointer does not keep the schema node alive, so the schema has to outlive its use
  // through this node.
  virtual HRESULT SetSchemaNodePtr(QKTSchemaNode* pSchemaNode) = 0;
  virtual HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) = 0;
  virtual HRESULT SetPdmNodeContainer(const QKTIPdmNodeCont_var& ispIPdmNodeCont) = 0;
  virtual HRESULT GetPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) = 0;
  virtual HRESULT IsAffectedByCurrentAction(unsigned char* pbIsAffected) = 0;
  virtual HRESULT SetPdmKey() = 0;
  // Returns a reference rather than an HRESULT, so a failure cannot be reported here. Copy the
  // string if it is needed after the node may have been released or its key set again.
  virtual const CATUnicodeString& GetPdmKey() = 0;
  // Different keys can share a hash. Unequal hashes rule out a match, but equal ones still require
  // comparing the keys themselves.
  virtual unsigned int GetPdmKeyHash() = 0;

  // Operations of object nodes.
  virtual HRESULT IsPdmRootNode(unsigned char* pbIsPdmRootNode) = 0;
  // GetLeftNodes takes the same argument types in the same order, so only the method name decides
  // the direction of the walk.
  virtual HRESULT GetRightNodes(const CATUnicodeString& iusRelationClass, CATListValCATBaseUnknown_var* pObjNodes,
                                CATListValCATBaseUnknown_var* pRelNodes, const QKTNodesToRetrieve& NodesToRetrieve,
                                const unsigned char& ibIncludeDerivedRelationClasses,
                                const CATListValCATUnicodeString& iObjectClassesToKeep,
                                const unsigned char& ibNewestVersionsOnly) = 0;
  virtual HRESULT GetLeftNodes(const CATUnicodeString& iusRelationClass, CATListValCATBaseUnknown_var* pObjNodes,
                               CATListValCATBaseUnknown_var* pRelNodes, const QKTNodesToRetrieve& NodesToRetrieve,
                               const unsigned char& ibIncludeDerivedRelationClasses,
                               const CATListValCATUnicodeString& iObjectClassesToKeep,
                               const unsigned char& ibNewestVersionsOnly) = 0;
  virtual HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                        const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddAdjacentXml) = 0;
  // The value comes first and the name second, the reverse of the name-then-value order in
  // GetQktAttr. Both are string pointers, so a swap goes unnoticed by the compiler.
  virtual HRESULT GetClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) = 0;
  virtual HRESULT SetSchemaObjectPtr(QKTSchemaObject* pSchemaObject) = 0;
  virtual HRESULT GetSchemaObjectPtr(QKTSchemaObject** ppSchemaObject) = 0;
  virtual HRESULT RemoveAllAdjacentPdmRelNodes(const unsigned char& ibAdjacentRelNodesFlag,
                                               const unsigned char& ibRepTreeFlag) = 0;
  // The side is a plain int, so the compiler accepts values that stand for no side.
  virtual HRESULT RetrieveAdjacentRelationNodes(CATListValCATBaseUnknown_var* pAdjacentRelationNodes, int iSide) = 0;
};

#endif
