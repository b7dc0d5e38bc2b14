// Node doubles for the request writers: a PDM object node and a PDM relation node, each over an
// XML element built from a text ("<o><a name=\"Key\">K1</a>...</o>"), whose attributes they serve
// as the node model does: a string attribute is the character data of the "a" child of that
// name. A relation node knows the keys of its two ends; its left relation class and left
// relationship are its string attributes named by the schema's settings. Both write themselves
// as "<o>" or "<r>" (with the start-tag text given after a blank) with their string attributes,
// the inner XML given and their node type.
#ifndef TSTRequestNodeDoubles_h
#define TSTRequestNodeDoubles_h

#include <memory>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "QKTNodeAttributeClasses.h"
#include "TSTInterfaceStubs.h"

struct TSTReqNodeData {
  virtual ~TSTReqNodeData() = default;
  CATIDOMDocument_var m_spDocument;
  CATIDOMElement_var m_spElement;
  CATUnicodeString m_usLeftKey;
  CATUnicodeString m_usRightKey;
  std::vector<std::unique_ptr<QKTNodeAttr>> m_Views;  // the views handed out, owned by the node
};

class TSTReqObjNode : public CATBaseUnknown, public TSTReqNodeData {
  CATDeclareClass
};

class TSTReqRelNode : public CATBaseUnknown, public TSTReqNodeData {
  CATDeclareClass
};

// A new node over the parsed text; a relation node gets the keys of its ends.
QKTINodeAttributes_var TSTMakeObjNode(const std::string& iXml);
QKTINodeAttributes_var TSTMakeRelNode(const std::string& iXml, const std::string& iLeftKey,
                                      const std::string& iRightKey);
TSTReqNodeData* TSTNodeData(const CATBaseUnknown_var& iNode);

class TSTReqNodeAttributes : public TSTStubNodeAttributes {
 public:
  HRESULT GetKey(CATUnicodeString* pusKey) override;
  HRESULT AttributeIsDefined(const CATUnicodeString& iusAttrName, unsigned char* pbAttributeIsDefined) override;
  HRESULT GetAttributeDataType(const CATUnicodeString& iusAttrName, CATUnicodeString* pusDataType) override;
  HRESULT GetStringAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue,
                                  unsigned char ibUseFirstSimpleListValue,
                                  unsigned char ibUseDataSourceDisplayText) override;
  HRESULT SetXmlElement(const CATIDOMElement_var& ispIDOMElement) override;
  HRESULT GetStringAttributePtr(const CATUnicodeString& iusAttrName, QKTStringAttr** ppStringAttr) override;
  HRESULT GetNameValueListAttributePtr(const CATUnicodeString& iusAttrName,
                                       QKTNameValueListAttr** ppNameValueListAttr) override;
  HRESULT GetObjectAttributePtr(const CATUnicodeString& iusAttrName, QKTObjectAttr** ppObjectAttr) override;
  TSTReqNodeData* Data() const;
};

class TSTENodeAttributesOnReqObj : public TSTReqNodeAttributes {
  CATDeclareClass
};
class TSTENodeAttributesOnReqRel : public TSTReqNodeAttributes {
  CATDeclareClass
};

class TSTEPdmObjNodeOnReqObj : public TSTStubPdmObjNode {
  CATDeclareClass
 public:
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddAdjacentXml) override;
};

class TSTEPdmRelNodeOnReqRel : public TSTStubPdmRelNode {
  CATDeclareClass
 public:
  HRESULT GetObjectKeys(CATUnicodeString* pusLeftObjKey, CATUnicodeString* pusRightObjKey) override;
  HRESULT GetLeftRelationClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override;
  HRESULT GetLeftRelationshipAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override;
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddLeftObjectXml) override;
};

// Both nodes also answer QKTIPdmNode, so records can hold them; of its operations they read
// single "QktInfo" entries (the character data of the "v" child of that name).
class TSTReqPdmNode : public TSTStubPdmNode {
 public:
  HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                         const unsigned char& ibReportMissing, unsigned char* pbFound,
                         const unsigned char& ibEmptyCountsAsFound) override;
  using TSTStubPdmNode::GetQktInfoAttr;
};
class TSTEPdmNodeOnReqObj : public TSTReqPdmNode {
  CATDeclareClass
};
class TSTEPdmNodeOnReqRel : public TSTReqPdmNode {
  CATDeclareClass
};

#endif
