// Direct reads of a DOM tree for loops over many nodes.
//
// They give the same results as walking GetChildNodes and asking each child for its type, tag
// and attributes, but create no component for the children they pass over: only the elements
// handed out are wrapped. They work on the nodes of this DOM only; any other node (a null
// handle, an object of another implementation) is a failure with an error attached.
#ifndef CATDOMDirectAccess_h
#define CATDOMDirectAccess_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

#include <string>
#include <string_view>

class CATIDOMNode_var;

// Receives an element's subtree from CATDOMReadSubtree, in document order.
class CATDOMSubtreeReader {
 public:
  virtual ~CATDOMSubtreeReader() = default;
  // An element starts; its name as written (prefix included), the number of its attributes
  // (namespace declarations included) and of its children that the reader will be given. The
  // reader answers false to pass over the element and everything in it (no further call for it,
  // no EndElement).
  virtual bool StartElement(const std::string& iName, size_t iAttributes, size_t iChildren) = 0;
  // An attribute of the element just started, as written; namespace declarations come first,
  // as the attributes "xmlns" or "xmlns:prefix".
  virtual void Attribute(const std::string& iName, const std::string& iValue) = 0;
  // Character data of the current element: a text node (entity references read as their text)
  // or, with ibCData, a CDATA section.
  virtual void Text(const std::string& iData, bool ibCData) = 0;
  virtual void EndElement() = 0;

  // The same calls with the names and texts given in place, valid during the call only. The
  // subtree is read through these; by default they make strings and call the ones above. A
  // reader that reads many elements overrides them to take the texts without copying them.
  virtual bool StartElementInPlace(std::string_view iName, size_t iAttributes, size_t iChildren) {
    return StartElement(std::string(iName), iAttributes, iChildren);
  }
  virtual void AttributeInPlace(std::string_view iName, std::string_view iValue) {
    Attribute(std::string(iName), std::string(iValue));
  }
  virtual void TextInPlace(std::string_view iData, bool ibCData) { Text(std::string(iData), ibCData); }
};

// Empties the list, then appends the direct child elements of iParent whose name as written
// (prefix included) is iTagName, in document order. With iAttrName not empty only children that
// have that attribute, and with iAttrValue not empty too only those whose attribute's value
// equals it exactly.
HRESULT CATDOMGetChildElements(const CATIDOMNode_var& iParent, const CATUnicodeString& iTagName,
                               const CATUnicodeString& iAttrName, const CATUnicodeString& iAttrValue,
                               CATListValCATBaseUnknown_var& oElements);

// The data of the first child of iNode that is a text node or a CDATA section; oFound tells
// whether there is one (the data is then left empty).
HRESULT CATDOMGetCharacterData(const CATIDOMNode_var& iNode, CATUnicodeString& oData, CATBoolean& oFound);

// Empties the lists, then appends for every direct child element of iParent named iTagName, in
// document order, the value of its attribute iAttrName (the empty text when it has none) to
// oAttrValues, when that is given, and its character data (as CATDOMGetCharacterData) to
// oCharData, when that is given.
HRESULT CATDOMGetChildElementData(const CATIDOMNode_var& iParent, const CATUnicodeString& iTagName,
                                  const CATUnicodeString& iAttrName, CATListValCATUnicodeString* oAttrValues,
                                  CATListValCATUnicodeString* oCharData);

// Appends to the element iParent a new child element named iTagName (no prefix) holding the
// attribute iAttrName with the value iAttrValue (none when iAttrName is empty) and the text
// iText (no text node when it is empty), as CreateElement, SetAttribute, a text node and
// AppendChild would, but without making a component for any of the new nodes.
HRESULT CATDOMAppendTextElement(const CATIDOMNode_var& iParent, const CATUnicodeString& iTagName,
                                const CATUnicodeString& iAttrName, const CATUnicodeString& iAttrValue,
                                const CATUnicodeString& iText);

// Reads the element iElement and everything below it into iReader, without making a component
// for any node. Comments and processing instructions are passed over.
HRESULT CATDOMReadSubtree(const CATIDOMNode_var& iElement, CATDOMSubtreeReader& iReader);

// Receives how many nodes of a document a walk over it passed: a search of elements by name
// (every element it looked at), a list of children, a step to a child or a sibling, the direct
// reads above (every child they looked at). For a caller that profiles how much of a document
// its operations walk, so that a walk repeated per entry shows as growing faster than the
// document. Called once per walk, never with 0.
typedef void (*CATDOMVisitCounter)(unsigned int iNodes);
// Sets the counter of the walks over the document of iNode (null: none, as a new document has);
// one test of a pointer per walk while none is set.
HRESULT CATDOMSetVisitCounter(const CATIDOMNode_var& iNode, CATDOMVisitCounter iCounter);

#endif
