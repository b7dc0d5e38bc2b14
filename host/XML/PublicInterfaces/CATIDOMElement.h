// An element of a DOM tree.
#ifndef CATIDOMElement_h
#define CATIDOMElement_h

#include "CATIDOMNode.h"

class CATIDOMAttr_var;
class CATIDOMNodeList_var;
class CATListValCATUnicodeString;

CATDeclareHandler(CATIDOMElement, CATIDOMNode)

class CATIDOMElement : public CATIDOMNode {
  CATDeclareInterface
 public:
  // The name as written, prefix included.
  virtual HRESULT GetTagName(CATUnicodeString& oTagName) = 0;
  // The value of the attribute of that name (compared exactly, prefix included); the empty
  // text when the element has no such attribute.
  virtual HRESULT GetAttribute(const CATUnicodeString& iName, CATUnicodeString& oValue) = 0;
  // Creates the attribute or replaces its value. The value is plain text.
  virtual HRESULT SetAttribute(const CATUnicodeString& iName, const CATUnicodeString& iValue) = 0;
  // Removes the attribute; S_OK also when there is none.
  virtual HRESULT RemoveAttribute(const CATUnicodeString& iName) = 0;
  virtual HRESULT HasAttribute(const CATUnicodeString& iName, CATBoolean& oHasAttribute) = 0;
  // The attribute node of that name; a null handle (and S_OK) when there is none.
  virtual HRESULT GetAttributeNode(const CATUnicodeString& iName, CATIDOMAttr_var& oAttribute) = 0;
  // All descendant elements (this element excluded) with that tag name, in document order;
  // "*" matches every element.
  virtual HRESULT GetElementsByTagName(const CATUnicodeString& iName, CATIDOMNodeList_var& oElements) = 0;

  // The searches below compare the names of the nodes before anything else: only the elements
  // they give become node components, so that a search over a large element costs no more than
  // the walk itself.
  //
  // The direct child elements with that tag name, in document order; "*" matches every child
  // element. Text, comments and the other nodes between them are passed over.
  virtual HRESULT GetChildElementsByTagName(const CATUnicodeString& iName, CATIDOMNodeList_var& oElements) = 0;
  // In one walk: the descendant elements (this element excluded) whose tag name is any of
  // iNames, in document order; with iDirectChildrenOnly set, only the direct child elements.
  virtual HRESULT GetElementsByTagNames(const CATListValCATUnicodeString& iNames, CATBoolean iDirectChildrenOnly,
                                        CATIDOMNodeList_var& oElements) = 0;
};

#endif
