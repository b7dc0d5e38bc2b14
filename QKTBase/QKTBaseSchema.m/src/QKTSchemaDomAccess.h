// DOM access used while the schema file is read: attributes of an element, attributes of
// named child elements, direct children by tag, and the console report of a parse error.
#ifndef QKTSchemaDomAccess_h
#define QKTSchemaDomAccess_h

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class CATIDOMElement_var;

class QKTSchemaDomAccess {
 public:
  // The attribute's text; the empty text when the element has no such attribute.
  static HRESULT GetAttribute(const CATIDOMElement_var& ispElement, const CATUnicodeString& iusName,
                              CATUnicodeString* opusValue);

  // The attribute iusAttrName of the first direct child element tagged iusChildTag. Without
  // the child or the attribute: with ibRequired the missing-element user error (naming the
  // attribute or the tag), else success with the value unchanged.
  static HRESULT GetChildElementAttrValue(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusChildTag,
                                          const CATUnicodeString& iusAttrName, CATUnicodeString* opusValue,
                                          unsigned char ibRequired);

  // How many direct child elements carry the tag.
  static HRESULT CountChildElements(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusTag,
                                    int* opCount);
  // The first direct child element with the tag (null handle when there is none).
  static HRESULT GetFirstChildElement(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusTag,
                                      CATIDOMElement_var& ospChild);

  // Empties the list, then appends the attribute of every direct child element with the item
  // tag that has it, in document order.
  static HRESULT GetRecurringChildElementAttrValues(const CATIDOMElement_var& ispElement,
                                                    const CATUnicodeString& iusItemTag,
                                                    const CATUnicodeString& iusAttrName,
                                                    CATListValCATUnicodeString* opValues);

  // With tracing on, prints the parse-error report for the element and the reason.
  static HRESULT OutputParsingError(const CATIDOMElement_var& ispElement, const CATUnicodeString& iusReason);
};

#endif
