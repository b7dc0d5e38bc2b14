// A compact copy of one XML element and everything below it, held by a node instead of the
// document it came from.
//
// Names (tags, XML attribute names, node attribute names) are interned: one copy per process,
// kept until the process ends, so a tree holds pointers to them and compares them by address.
// Values and character data are plain UTF-8 text, unescaped, as the DOM holds them.
//
// An element holds its XML attributes in written order and its children in document order:
// text, CDATA sections, elements, and "embedded" places where a node of its own (an object
// attribute's node) stands; such a node is written through QKTXmlTreeOwner. Comments and
// processing instructions are not kept, nor are objects and relations ("o", "r") written inside
// the element outside its "a" attributes: those are nodes of their own.
//
// The tree is written by building DOM elements of the same content and writing them with the
// DOM's writer, so the text is exactly the text of the element it was read from, changes
// included.
#ifndef QKTXmlTree_h
#define QKTXmlTree_h

#include <memory>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATUnicodeString.h"
#include "QKTNodeBlockPool.h"

// The one copy of a name in this process.
const std::string* QKTInternName(const std::string& iName);

// The elements of all trees come from one pool of blocks of their size.
struct QKTXmlTree : public QKTPooled<QKTXmlTree> {
  struct Attr {
    const std::string* pName;
    std::string Value;
  };
  struct Child {
    enum Kind : unsigned char { kText, kCData, kElement, kEmbedded };
    Kind kind = kText;
    std::string Text;                    // kText, kCData
    std::unique_ptr<QKTXmlTree> pElement;  // kElement
    CATBaseUnknown_var spEmbedded;        // kEmbedded: a node answering QKTXmlTreeOwner
  };

  const std::string* pTag = nullptr;
  std::vector<Attr> Attrs;
  std::vector<Child> Children;

  // A copy of the DOM element and its subtree.
  static HRESULT Read(const CATIDOMElement_var& ispElement, std::unique_ptr<QKTXmlTree>* pTree);

  // The value of an XML attribute, or null.
  const std::string* FindAttr(const std::string* ipName) const;
  const std::string* FindAttr(const std::string& iName) const { return FindAttr(QKTInternName(iName)); }
  void SetAttr(const std::string* ipName, const std::string& iValue);

  // The data of the first text or CDATA child; false when there is none (then empty).
  bool GetCharData(std::string* pData) const;
  // Replaces the data of the first text or CDATA child, or appends a text child.
  void SetCharData(const std::string& iData);

  // Whether the child is an element of the tag, having the XML attribute iAttrName (when not
  // null) of the value iAttrValue (when not empty): the selection of CATDOMGetChildElements.
  static bool Matches(const Child& iChild, const std::string* ipTag, const std::string* ipAttrName,
                      const std::string& iAttrValue);
  // The matching child elements, in order.
  std::vector<QKTXmlTree*> ChildElements(const std::string* ipTag, const std::string* ipAttrName = nullptr,
                                         const std::string& iAttrValue = std::string()) const;
  void RemoveChildElements(const std::string* ipTag);
  // Appends an element of the tag with the XML attribute (none when ipAttrName is null) and the
  // text (no text child when empty).
  QKTXmlTree* AppendTextElement(const std::string* ipTag, const std::string* ipAttrName, const std::string& iAttrValue,
                                const std::string& iText);
  // Every element below this one (not itself) of the tag, at any depth, in document order.
  void Descendants(const std::string* ipTag, std::vector<const QKTXmlTree*>* pFound) const;

  // A DOM element of the same content, created in the document and not placed in its tree.
  HRESULT Build(const CATIDOMDocument_var& ispDocument, CATIDOMElement_var* pspElement) const;
  // A DOM element of the same content in a document of its own.
  HRESULT Build(CATIDOMElement_var* pspElement) const;
  // The element as XML text, exactly as the DOM writes the element built from it.
  HRESULT Write(CATUnicodeString* pusXml) const;
};

// A node that keeps its XML element as a tree.
class QKTXmlTreeOwner {
 public:
  // The node's element, or null when it has none.
  virtual const QKTXmlTree* GetXmlTree() const = 0;
  // The element the node last handed out through GetXmlElement, or null.
  virtual CATIDOMElement_var GetHandedOutXmlElement() const = 0;

 protected:
  virtual ~QKTXmlTreeOwner();
};

#endif
