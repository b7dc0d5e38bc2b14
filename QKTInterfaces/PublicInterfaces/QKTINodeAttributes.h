// A node's key and its typed attributes, mirrored in one XML element. Attribute objects
// handed out by pointer stay owned by the node; callers never delete them.
//
// Interface identifier: IID_QKTINodeAttributes; handle: QKTINodeAttributes_var.
#ifndef QKTINodeAttributes_h
#define QKTINodeAttributes_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

// The attribute lists come in two kinds. CATListVal lists hold values, so the names in them are
// the caller's own copies; CATListPtr lists hold bare pointers, and copying or emptying such a
// list neither copies nor destroys the attribute objects.
class CATIDOMElement_var;
class CATListPtrQKTNameValueListAttr;
class CATListPtrQKTObjectAttr;
class CATListPtrQKTSimpleListAttr;
class CATListPtrQKTStringAttr;
class CATListPtrQKTTableAttr;
class CATListValCATUnicodeString;
class QKTNameValueListAttr;
class QKTNodeAttr;
class QKTObjectAttr;
class QKTSimpleListAttr;
class QKTStringAttr;
class QKTTableAttr;

CATDeclareHandler(QKTINodeAttributes, CATBaseUnknown)

class QKTINodeAttributes : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTINodeAttributes();
  QKTINodeAttributes(const QKTINodeAttributes& iOther);
  QKTINodeAttributes& operator=(const QKTINodeAttributes& iOther);
  ~QKTINodeAttributes() override;

  // Returns a reference, so copy the number if it must outlast the node. Different keys can share
  // one hash: use it to rule out a match quickly, then compare the texts from GetKey before
  // treating two nodes as equal.
  virtual const unsigned int& GetKeyHash() = 0;
  virtual HRESULT SetKey(const CATUnicodeString& iusKey) = 0;
  virtual HRESULT GetKey(CATUnicodeString* pusKey) = 0;
  // Takes the whole element of the node, whereas SetAttributeAsXmlNode takes the element of one
  // attribute.
  virtual HRESULT SetXmlElement(const CATIDOMElement_var& ispIDOMElement) = 0;
  virtual HRESULT GetXmlElement(CATIDOMElement_var* pspIDOMElement) = 0;
  virtual HRESULT SetAttributeAsXmlNode(const CATIDOMElement_var& ispIDOMElementOnAttribute) = 0;
  virtual HRESULT GetAllAttributeNames(CATListValCATUnicodeString* pNames) = 0;
  // The answer is in the flag, not in the HRESULT. Asking first lets a caller tell an undefined
  // attribute from one whose value is empty.
  virtual HRESULT AttributeIsDefined(const CATUnicodeString& iusAttrName, unsigned char* pbAttributeIsDefined) = 0;
  // Gives access without knowing the attribute's kind beforehand. Use GetAttributeDataType to find
  // the kind, then the matching typed getter, such as GetTableAttributePtr, to work with its
  // content.
  virtual HRESULT GetAttribute(const CATUnicodeString& iusAttrName, QKTNodeAttr** ppNodeAttr) = 0;
  virtual HRESULT GetAttributeDataType(const CATUnicodeString& iusAttrName, CATUnicodeString* pusDataType) = 0;
  virtual HRESULT GetStringAttributeNames(CATListValCATUnicodeString* pNames) = 0;
  virtual HRESULT SetStringAttributeValue(const CATUnicodeString& iusAttrName,
                                          const CATUnicodeString& iusAttrValue) = 0;
  // Two adjacent flags of the same type modify the lookup: the first concerns simple list
  // attributes, the second the display text of a data source. Swapping them compiles, so check
  // their order at each call.
  virtual HRESULT GetStringAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue,
                                          unsigned char ibUseFirstSimpleListValue,
                                          unsigned char ibUseDataSourceDisplayText) = 0;
  virtual HRESULT GetStringAttributeValues(CATListValCATUnicodeString* pValues) = 0;
  virtual HRESULT GetStringAttributePtr(const CATUnicodeString& iusAttrName, QKTStringAttr** ppStringAttr) = 0;
  // The list receives pointers to the attribute objects, so a change made through an entry reaches
  // the object itself and not a copy.
  virtual HRESULT GetStringAttributes(CATListPtrQKTStringAttr* pStringAttrs) = 0;
  virtual HRESULT GetSimpleListAttributeNames(CATListValCATUnicodeString* pNames) = 0;
  virtual HRESULT GetSimpleListAttributePtr(const CATUnicodeString& iusAttrName,
                                            QKTSimpleListAttr** ppSimpleListAttr) = 0;
  virtual HRESULT GetSimpleListAttributes(CATListPtrQKTSimpleListAttr* pSimpleListAttrs) = 0;
  virtual HRESULT GetNameValueListAttributeNames(CATListValCATUnicodeString* pNames) = 0;
  virtual HRESULT GetNameValueListAttributePtr(const CATUnicodeString& iusAttrName,
                                               QKTNameValueListAttr** ppNameValueListAttr) = 0;
  virtual HRESULT GetNameValueListAttributes(CATListPtrQKTNameValueListAttr* pNameValueListAttrs) = 0;
  virtual HRESULT GetTableAttributeNames(CATListValCATUnicodeString* pNames) = 0;
  virtual HRESULT GetTableAttributePtr(const CATUnicodeString& iusAttrName, QKTTableAttr** ppTableAttr) = 0;
  virtual HRESULT GetTableAttributes(CATListPtrQKTTableAttr* pTableAttrs) = 0;
  virtual HRESULT GetObjectAttributeNames(CATListValCATUnicodeString* pNames) = 0;
  virtual HRESULT GetObjectAttributePtr(const CATUnicodeString& iusAttrName, QKTObjectAttr** ppObjectAttr) = 0;
  virtual HRESULT GetObjectAttributes(CATListPtrQKTObjectAttr* pObjectAttrs) = 0;
  // Has the same parameters as SetStringAttributeValue, so calling one in place of the other
  // compiles without a warning.
  virtual HRESULT AddStringAttributeValue(const CATUnicodeString& iusAttrName,
                                          const CATUnicodeString& iusAttrValue) = 0;
  // This form restricts the output to the named attributes and has the result pointer in second
  // place. The three strings after it share one type, so inner XML, opening tag text and element
  // name must be given in exactly this order.
  virtual HRESULT ToXmlString(const CATListValCATUnicodeString& iAttributeNames, CATUnicodeString* pusXmlString,
                              const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText,
                              const CATUnicodeString& iusElementName) = 0;
  // Overload without a name list; the result pointer moves to first place. The compiler tells the
  // forms apart by argument count, four here against five above.
  virtual HRESULT ToXmlString(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                              const CATUnicodeString& iusOpeningTagText,
                              const CATUnicodeString& iusElementName) = 0;
  virtual HRESULT SetCatiaAttribute(const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) = 0;
  virtual HRESULT GetCatiaAttribute(const CATUnicodeString& iusAttrName, CATUnicodeString* pusValue) = 0;
  // Names and values travel in two separate lists and belong together by position: the value at
  // position 2 goes with the name at position 2. Build both in the same loop so that they keep
  // equal length.
  virtual HRESULT SetCatiaAttributes(const CATListValCATUnicodeString& iNames,
                                     const CATListValCATUnicodeString& iValues) = 0;
  virtual HRESULT GetCatiaAttributes(CATListValCATUnicodeString* pNames, CATListValCATUnicodeString* pValues) = 0;
  virtual HRESULT PrintCatiaAttributes() = 0;
};

#endif
