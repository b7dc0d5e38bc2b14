// QKTINodeAttributes on every node: the key with its cached hash, and the typed attribute views
// over the "a" children of the node's XML element. The node owns its views; the kind lists
// point into the owned views.
#ifndef QKTENodeAttributesOnNode_h
#define QKTENodeAttributesOnNode_h

#include <memory>
#include <vector>

#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTINodeAttributes.h"
#include "QKTNodeAttributeClasses.h"

class QKTENodeAttributesOnNode : public QKTINodeAttributes {
  CATDeclareClass

 public:
  QKTENodeAttributesOnNode();
  ~QKTENodeAttributesOnNode() override;
  QKTENodeAttributesOnNode(const QKTENodeAttributesOnNode&) = delete;
  QKTENodeAttributesOnNode& operator=(const QKTENodeAttributesOnNode&) = delete;

  const unsigned int& GetKeyHash() override { return m_uiKeyHash; }
  HRESULT SetKey(const CATUnicodeString& iusKey) override;
  HRESULT GetKey(CATUnicodeString* pusKey) override;
  HRESULT SetXmlElement(const CATIDOMElement_var& ispIDOMElement) override;
  HRESULT GetXmlElement(CATIDOMElement_var* pspIDOMElement) override;
  HRESULT SetAttributeAsXmlNode(const CATIDOMElement_var& ispIDOMElementOnAttribute) override;
  HRESULT GetAllAttributeNames(CATListValCATUnicodeString* pNames) override;
  HRESULT AttributeIsDefined(const CATUnicodeString& iusAttrName, unsigned char* pbAttributeIsDefined) override;
  HRESULT GetAttribute(const CATUnicodeString& iusAttrName, QKTNodeAttr** ppNodeAttr) override;
  HRESULT GetAttributeDataType(const CATUnicodeString& iusAttrName, CATUnicodeString* pusDataType) override;
  HRESULT GetStringAttributeNames(CATListValCATUnicodeString* pNames) override;
  HRESULT SetStringAttributeValue(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) override;
  HRESULT GetStringAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue,
                                  unsigned char ibUseFirstSimpleListValue,
                                  unsigned char ibUseDataSourceDisplayText) override;
  HRESULT GetStringAttributeValues(CATListValCATUnicodeString* pValues) override;
  HRESULT GetStringAttributePtr(const CATUnicodeString& iusAttrName, QKTStringAttr** ppStringAttr) override;
  HRESULT GetStringAttributes(CATListPtrQKTStringAttr* pStringAttrs) override;
  HRESULT GetSimpleListAttributeNames(CATListValCATUnicodeString* pNames) override;
  HRESULT GetSimpleListAttributePtr(const CATUnicodeString& iusAttrName, QKTSimpleListAttr** ppSimpleListAttr) override;
  HRESULT GetSimpleListAttributes(CATListPtrQKTSimpleListAttr* pSimpleListAttrs) override;
  HRESULT GetNameValueListAttributeNames(CATListValCATUnicodeString* pNames) override;
  HRESULT GetNameValueListAttributePtr(const CATUnicodeString& iusAttrName,
                                       QKTNameValueListAttr** ppNameValueListAttr) override;
  HRESULT GetNameValueListAttributes(CATListPtrQKTNameValueListAttr* pNameValueListAttrs) override;
  HRESULT GetTableAttributeNames(CATListValCATUnicodeString* pNames) override;
  HRESULT GetTableAttributePtr(const CATUnicodeString& iusAttrName, QKTTableAttr** ppTableAttr) override;
  HRESULT GetTableAttributes(CATListPtrQKTTableAttr* pTableAttrs) override;
  HRESULT GetObjectAttributeNames(CATListValCATUnicodeString* pNames) override;
  HRESULT GetObjectAttributePtr(const CATUnicodeString& iusAttrName, QKTObjectAttr** ppObjectAttr) override;
  HRESULT GetObjectAttributes(CATListPtrQKTObjectAttr* pObjectAttrs) override;
  HRESULT AddStringAttributeValue(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) override;
  HRESULT ToXmlString(const CATListValCATUnicodeString& iAttributeNames, CATUnicodeString* pusXmlString,
                      const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText,
                      const CATUnicodeString& iusElementName) override;
  HRESULT ToXmlString(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                      const CATUnicodeString& iusOpeningTagText, const CATUnicodeString& iusElementName) override;
  HRESULT SetCatiaAttribute(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) override;
  HRESULT GetCatiaAttribute(const CATUnicodeString& iusAttrName, CATUnicodeString* pusValue) override;
  HRESULT SetCatiaAttributes(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iValues) override;
  HRESULT GetCatiaAttributes(CATListValCATUnicodeString* pNames, CATListValCATUnicodeString* pValues) override;
  HRESULT PrintCatiaAttributes() override;

 private:
  void CleanUpLists();
  HRESULT AddObjectAttribute(const CATIDOMElement_var& ispIDOMElement, const CATUnicodeString& iusAttrName);
  HRESULT AddAttributesToXmlString(const CATListValCATUnicodeString& iAttributeNames, CATUnicodeString* pusXmlString,
                                   const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText,
                                   const CATUnicodeString& iusElementName);
  // Registers an owned view under its name and data type; iKindList receives the view. The name
  // is the view's own unless the caller already read it from the same element.
  template <class View>
  HRESULT RegisterView(std::unique_ptr<View> ipView, CATListPtr<View>& ioKindList, const CATUnicodeString& iusDataType,
                       const CATUnicodeString* ipusName = NULL);

  unsigned int m_uiKeyHash;
  CATUnicodeString m_usKey;
  CATListValCATUnicodeString m_AttributeNames;
  CATListValCATUnicodeString m_AttributeDataTypes;
  std::vector<std::unique_ptr<QKTNodeAttr>> m_AllAttrs;
  CATListPtrQKTStringAttr m_StringAttrs;
  CATListPtrQKTSimpleListAttr m_SimpleListAttrs;
  CATListPtrQKTNameValueListAttr m_NameValueListAttrs;
  CATListPtrQKTTableAttr m_TableAttrs;
  CATListPtrQKTObjectAttr m_ObjectAttrs;
  CATIDOMElement_var m_spIDOMElementOnNode;
};

#endif
