// QKTINodeAttributes on every node: the key with its cached hash, and the typed attribute views
// over the "a" children of the node's XML element. The node owns its views, held once in the
// order of the element with their kind; the names are the views' own, the data types the
// constant texts of the kinds, and the lists by kind are read off the one table.
#ifndef QKTENodeAttributesOnNode_h
#define QKTENodeAttributesOnNode_h

#include <memory>
#include <vector>

#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTINodeAttributes.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTNodeBlockPool.h"

class QKTENodeAttributesOnNode : public QKTINodeAttributes, public QKTPooled<QKTENodeAttributesOnNode> {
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
  // The kinds of attribute the node keeps, in the order of their data type texts.
  enum Kind : unsigned char { kStringKind, kSimpleListKind, kNameValueListKind, kTableKind, kObjectKind };
  // The views come from the pools of their classes, as the node's other pieces do, and go back
  // there.
  struct ViewDeleter {
    Kind kind;
    void operator()(QKTNodeAttr* ipView) const;
  };
  typedef std::unique_ptr<QKTNodeAttr, ViewDeleter> ViewPtr;
  template <class View, class... Args>
  static ViewPtr MakeView(Kind iKind, Args... iArgs);
  struct Held {
    ViewPtr pView;
    Kind kind;
  };

  void CleanUpLists();
  // The held view of the name, or null.
  const Held* FindHeld(const CATUnicodeString& iusName) const;
  // The view of the kind and name, or null.
  template <class View>
  View* FindView(Kind iKind, const CATUnicodeString& iusName) const;
  template <class View>
  void ListViews(Kind iKind, CATListPtr<View>* pViews) const;
  void ListNames(Kind iKind, CATListValCATUnicodeString* pNames) const;
  HRESULT AddObjectAttribute(const CATIDOMElement_var& ispIDOMElement, const CATUnicodeString& iusAttrName);
  HRESULT AddAttributesToXmlString(const CATListValCATUnicodeString& iAttributeNames, CATUnicodeString* pusXmlString,
                                   const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText,
                                   const CATUnicodeString& iusElementName);
  // Keeps an owned view of the kind, after the others.
  void RegisterView(ViewPtr ipView, Kind iKind);

  unsigned int m_uiKeyHash;
  CATUnicodeString m_usKey;
  std::vector<Held> m_Attrs;
  CATIDOMElement_var m_spIDOMElementOnNode;
};

#endif
