// A PDM relation node: the operations of every PDM node, in the same order, then those of
// relations (left and right object, relation attributes, class test, schema relation, XML
// form).
//
// Interface identifier: IID_QKTIPdmRelNode; handle: QKTIPdmRelNode_var.
#ifndef QKTIPdmRelNode_h
#define QKTIPdmRelNode_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

// Abstract interface to a graph node that joins two object nodes. SetLeftObject and SetRightObject
// attach the ends, which can be read back as handles or, through GetObjectKeys, as two key strings
// in one call. The interface does not derive from QKTIPdmObjNode; it repeats the shared
// operations, so a change to one of them has to be made in both headers, and the compiler does not
// notice if they drift apart.
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class QKTIPdmNodeCont_var;
class QKTIPdmObjNode_var;
class QKTIRepNodeCont_var;
class QKTSchemaNode;
class QKTSchemaRelation;

// Assigning a node of unknown kind to this handle also serves as a type test: a null result means
// that the node does not offer the relation operations.
CATDeclareHandler(QKTIPdmRelNode, CATBaseUnknown)

class QKTIPdmRelNode : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIPdmRelNode();
  QKTIPdmRelNode(const QKTIPdmRelNode& iOther);
  QKTIPdmRelNode& operator=(const QKTIPdmRelNode& iOther);
  ~QKTIPdmRelNode() override;

  // Operations shared by every PDM node (object and relation nodes repeat them in this order).
  virtual HRESULT GetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) = 0;
  virtual HRESULT GetPdmClass(CATUnicodeString* pusPdmClass) = 0;
  virtual HRESULT GetRepNodes(CATListValCATBaseUnknown_var* pListOfRepNodes,
                              const QKTIRepNodeCont_var& ispIRepNodeCont) = 0;
  virtual HRESULT RedrawRepNodes(const unsigned char& ibRedrawAllChildren) = 0;
  virtual HRESULT PreselectRepNodes() = 0;
  // Flags travel as unsigned char, so a wider integer is cut to its low 8 bits: 256 arrives as 0
  // and 257 as 1. Pass a plain 0 or 1 rather than the result of a bit mask.
  virtual HRESULT HighlightRepNodes(const unsigned char& ibHighlightFlag,
                                    const unsigned char& ibHighlightRelationChildren) = 0;
  virtual HRESULT GetClassName(CATUnicodeString* pusClassName) = 0;
  virtual HRESULT GetDescriptionString(CATUnicodeString* pusDescriptionString) = 0;
  // The HRESULT, the found flag and the value are three separate answers. Check them in that order
  // before using the value.
  virtual HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, unsigned char* pbAttrValue,
                             const unsigned char& ibReportMissing, unsigned char* pbFound,
                             const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pAttrValues,
                             const unsigned char& ibReportMissing, unsigned char* pbFound,
                             const unsigned char& ibEmptyCountsAsFound) = 0;
  virtual HRESULT GetQktAttr(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue,
                             const unsigned char& ibReportMissing, unsigned char* pbFound,
                             const unsigned char& ibEmptyCountsAsFound) = 0;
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
  // Unlike the GetQktInfoAttr readers, this one has no found flag, so an empty string alone does
  // not tell an absent XML attribute from an empty one.
  virtual HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntryName,
                                           const CATUnicodeString& iusXmlAttrName,
                                           CATUnicodeString* pusXmlAttrValue) = 0;
  virtual HRESULT SetSchemaNodePtr(QKTSchemaNode* pSchemaNode) = 0;
  virtual HRESULT GetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) = 0;
  // If the node stores this as a counted handle while the container holds a counted handle on the
  // node, neither count can reach zero until one side lets go.
  virtual HRESULT SetPdmNodeContainer(const QKTIPdmNodeCont_var& ispIPdmNodeCont) = 0;
  virtual HRESULT GetPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) = 0;
  virtual HRESULT IsAffectedByCurrentAction(unsigned char* pbIsAffected) = 0;
  // Takes no argument, so the data the key is built from has to be in place before the call.
  virtual HRESULT SetPdmKey() = 0;
  virtual const CATUnicodeString& GetPdmKey() = 0;
  virtual unsigned int GetPdmKeyHash() = 0;

  // Operations of relation nodes.
  virtual HRESULT SetLeftObject(const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft) = 0;
  virtual HRESULT SetRightObject(const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight) = 0;
  // Test the returned handle as well as the HRESULT, because calling through a null handle fails.
  virtual HRESULT GetLeftObject(QKTIPdmObjNode_var* pspIPdmObjNodeOnLeft) = 0;
  virtual HRESULT GetRightObject(QKTIPdmObjNode_var* pspIPdmObjNodeOnRight) = 0;
  // The two outputs are both strings, left first; swapping them would silently reverse the
  // relation.
  virtual HRESULT GetObjectKeys(CATUnicodeString* pusLeftObjKey, CATUnicodeString* pusRightObjKey) = 0;
  // This getter and the four after it share one shape, value first and name second, so only the
  // method name shows which attribute is read.
  virtual HRESULT GetRelationAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) = 0;
  virtual HRESULT GetLeftRelationshipAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) = 0;
  virtual HRESULT GetRightRelationshipAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) = 0;
  virtual HRESULT GetLeftRelationClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) = 0;
  virtual HRESULT GetRightRelationClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) = 0;
  // The relation-class test; the class name query of the component stays reachable.
  using CATBaseUnknown::IsA;
  // The answer is in pbIsA, not in the return value. S_OK is 0, so using the HRESULT as a truth
  // value would read a successful call as false.
  virtual HRESULT IsA(const CATUnicodeString& iusRelationClass, unsigned char* pbIsA) = 0;
  virtual HRESULT SetSchemaRelationPtr(QKTSchemaRelation* pSchemaRelation) = 0;
  virtual HRESULT GetSchemaRelationPtr(QKTSchemaRelation** ppSchemaRelation) = 0;
  // The last flag concerns the left object, whereas in the object node's ToXml the flag at the
  // same position concerns adjacent XML. The two signatures otherwise match, so the flag's meaning
  // depends on the interface called.
  virtual HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                        const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddLeftObjectXml) = 0;
};

#endif
