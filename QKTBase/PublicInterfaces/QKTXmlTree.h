// A compact copy of one XML element and everything below it, held by a node instead of the
// document it came from.
//
// Names (tags, XML attribute names, and the values of the XML attributes "name" and "type",
// which are the names of attributes, of entries and of data types) are ids of one name table per
// process (QKTXmlName): each name is held once, kept until the process ends, and compared by id.
// Values and character data are plain UTF-8 text, unescaped, as the DOM holds them.
//
// An element holds its XML attributes in written order and its children in document order:
// text, CDATA sections, elements, and "embedded" places where a node of its own (an object
// attribute's node) stands; such a node is written through QKTXmlTreeOwner. Comments and
// processing instructions are not kept, nor are objects and relations ("o", "r") written inside
// the element outside its "a" attributes: those are nodes of their own.
//
// Layout: the whole tree is one heap block of words and bytes, in this order:
//   a head        one byte of the widths of the words (below), then the counts of elements,
//                 attributes and children and the bytes of texts;
//   elements      their tags, then their first attributes, then their first children, each a
//                 section of its own: an element's attributes and children run up to the first
//                 ones of the next element (the last element's to the end of their arrays). The
//                 element of index 0 is the root. Elements are addressed by index (Id); an index
//                 stays the element's for the life of the tree. A removed element leaves a dead
//                 slot (tag 0, nothing in it) that the next element added takes;
//   attributes    their names, then their values, one element's side by side; a value is a name
//                 id when its top bit is set, else the offset of a text;
//   children      one word each: the kind in the top two bits, below them the offset of the text
//                 (text, CDATA), the index of the element, or the index of the embedded node in
//                 the tree's list of them; one element's side by side;
//   texts         each its length (7 bits a byte, low bits first) and its bytes.
// Each kind of word (counts and first indexes; names; attribute values; child words) takes the
// least of 1, 2 or 4 bytes that holds its largest value in the tree, so a node's own element,
// with its few names and short texts, is held mostly in single bytes; words are read and written
// unaligned. Readers and writers see the values in their 32-bit form.
// Reading takes nothing but the block. An edit (a value set, an element added or removed) makes
// the arrays editable, changes them and packs them into a new block of just the size needed, the
// texts no longer used left out; edits are rare (values set through the attribute views). An
// element appended where no free slot is (a node stamped, a name/value entry added) is spliced
// straight into a new block of the same layout instead. A read packs the block in one pass: its
// attributes come in element order and every text it gathered is in use.
//
// The tree is written by building DOM elements of the same content and writing them with the
// DOM's writer, so the text is exactly the text of the element it was read from, changes
// included.
#ifndef QKTXmlTree_h
#define QKTXmlTree_h

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATUnicodeString.h"

// A name of the process's name table. 0 is no name.
typedef uint32_t QKTXmlName;
// The id of the name, entered into the table when it is not there yet. Only for names of a small
// set (tags, attribute names, schema names): the table is never emptied.
QKTXmlName QKTXmlNameOf(std::string_view iName);
// The id of the name when the table holds it, else 0; enters nothing (for names given by callers).
QKTXmlName QKTXmlNameFind(std::string_view iName);
const std::string& QKTXmlNameText(QKTXmlName iName);
// The hash of the name's text, as CATUnicodeString's operator%= makes it.
unsigned int QKTXmlNameHash(QKTXmlName iName);

struct QKTXmlTree {
  typedef uint32_t Id;  // an element of the tree
  static const Id kRoot = 0;
  enum Kind : unsigned char { kText, kCData, kElement, kEmbedded };
  struct Child {
    Kind kind;
    uint32_t index;  // the element (kElement), the embedded node (kEmbedded), the text (else)
  };

  QKTXmlTree() = default;
  ~QKTXmlTree();
  QKTXmlTree(const QKTXmlTree&) = delete;
  QKTXmlTree& operator=(const QKTXmlTree&) = delete;

  // A copy of the DOM element and its subtree.
  static HRESULT Read(const CATIDOMElement_var& ispElement, std::unique_ptr<QKTXmlTree>* pTree);
  // The same into this tree, which gives up what it held (also when the read fails).
  HRESULT Assign(const CATIDOMElement_var& ispElement);
  // Gives up everything: no element.
  void Clear();
  // Exchanges what the two trees hold.
  void Swap(QKTXmlTree& ioOther);
  bool IsEmpty() const { return m_pBlock == nullptr; }
  // The bytes the tree holds on the heap beside the object itself.
  size_t HeapBytes() const;

  QKTXmlName Tag(Id iElement) const;
  size_t ChildCount(Id iElement) const;
  Child ChildAt(Id iElement, size_t iPosition) const;
  // The text of a text or CDATA child.
  std::string_view Text(const Child& iChild) const;
  const CATBaseUnknown_var& Embedded(const Child& iChild) const;

  // The value of an XML attribute; false when the element has none of the name.
  bool FindAttr(Id iElement, QKTXmlName iName, std::string_view* pValue) const;
  bool FindAttr(Id iElement, std::string_view iName, std::string_view* pValue) const;
  void SetAttr(Id iElement, QKTXmlName iName, std::string_view iValue);

  // The data of the first text or CDATA child; false when there is none (then empty).
  bool GetCharData(Id iElement, std::string_view* pData) const;
  bool GetCharData(Id iElement, std::string* pData) const;
  // Replaces the data of the first text or CDATA child, or appends a text child.
  void SetCharData(Id iElement, std::string_view iData);

  // Whether the element is of the tag, having the XML attribute iAttrName (when not 0) of the
  // value iAttrValue (when not empty): the selection of CATDOMGetChildElements.
  bool Matches(Id iElement, QKTXmlName iTag, QKTXmlName iAttrName, std::string_view iAttrValue) const;
  // The matching child elements, in order.
  std::vector<Id> ChildElements(Id iElement, QKTXmlName iTag, QKTXmlName iAttrName = 0,
                                std::string_view iAttrValue = std::string_view()) const;
  // Removes the child elements of the tag (their slots become free).
  void RemoveChildElements(Id iElement, QKTXmlName iTag);
  // Appends an element of the tag with the XML attribute (none when iAttrName is 0) and the text
  // (no text child when empty); its index.
  Id AppendTextElement(Id iElement, QKTXmlName iTag, QKTXmlName iAttrName, std::string_view iAttrValue,
                       std::string_view iText);
  // Appends a copy of the other tree's root element (embedded nodes shared); its index. The
  // other tree may not be empty.
  Id AppendTree(Id iElement, const QKTXmlTree& iOther);
  // The child element at the position becomes the place of the embedded node (the element's
  // slot becomes free).
  void EmbedNode(Id iElement, size_t iPosition, const CATBaseUnknown_var& ispNode);
  // Every element below this one (not itself) of the tag, at any depth, in document order.
  void Descendants(Id iElement, QKTXmlName iTag, std::vector<Id>* pFound) const;

  // A child element as ForEachChildElement gives it: its index and the values of the two XML
  // attributes asked for, each with whether the element has it; a value held as a name comes as
  // its id (its text left empty: QKTXmlNameText has it), any other as its text (the id 0).
  struct ChildElement {
    Id id;
    bool hasFirst, hasSecond;
    QKTXmlName firstName, secondName;
    std::string_view first, second;
  };
  // The child elements of the tag, in order, in one pass over the block, each with the values of
  // its XML attributes iFirst and iSecond: iVisit(const ChildElement&) returns false to stop.
  template <class Visit>
  void ForEachChildElement(Id iElement, QKTXmlName iTag, QKTXmlName iFirst, QKTXmlName iSecond, Visit iVisit) const {
    VisitChildElements(
        iElement, iTag, iFirst, iSecond,
        [](void* ipVisit, const ChildElement& iChild) { return (*static_cast<Visit*>(ipVisit))(iChild); }, &iVisit);
  }

  // A DOM element of the same content, created in the document and not placed in its tree.
  HRESULT Build(Id iElement, const CATIDOMDocument_var& ispDocument, CATIDOMElement_var* pspElement) const;
  // A DOM element of the same content in a document of its own.
  HRESULT Build(Id iElement, CATIDOMElement_var* pspElement) const;
  // The element as XML text, exactly as the DOM writes the element built from it.
  HRESULT Write(Id iElement, CATUnicodeString* pusXml) const;

  // The editable form of the arrays (see the layout above); defined in the source.
  struct Arrays;

 private:
  struct Elem {
    uint32_t tag, firstAttr, firstChild;
  };
  struct Attr {
    uint32_t name, value;
  };
  // The block's sections, in their 32-bit form whatever the widths of their words (inline in the
  // source, which alone reads them).
  const unsigned char* Block() const {
    return reinterpret_cast<const unsigned char*>(reinterpret_cast<uintptr_t>(m_pBlock) & ~uintptr_t(1));
  }
  // The embedded nodes (null when the tree has none), or a list made for the first one.
  bool HasEmbedded() const { return reinterpret_cast<uintptr_t>(m_pBlock) & 1u; }
  std::vector<CATBaseUnknown_var>* EmbeddedList() const;
  std::vector<CATBaseUnknown_var>& MakeEmbeddedList();
  size_t EmbeddedCount() const;
  // The counts of elements, attributes and children, and the bytes of texts (0 to 3).
  uint32_t Count(int iWhich) const;
  Elem ElemAt(Id iElement) const;
  Attr AttrAt(uint32_t iAttr) const;
  uint32_t ChildWordAt(uint32_t iChild) const;
  const unsigned char* Texts() const;
  // Takes a block made by QKTXmlTreeBlockWriter (see the source) in place of the one held.
  void TakeBlock(void* ipBlock);
  // One past the element's last attribute, last child.
  uint32_t AttrEnd(Id iElement) const;
  uint32_t ChildEnd(Id iElement) const;
  std::string_view TextAt(uint32_t iOffset) const;
  std::string_view ValueOf(const Attr& iAttr) const;
  // Makes the arrays editable, applies the edit, packs them again.
  template <class Edit>
  auto Change(Edit iEdit) -> decltype(iEdit(std::declval<Arrays&>()));
  void Adopt(Arrays& ioArrays);
  void AdoptRead(Arrays& ioArrays);
  void VisitChildElements(Id iElement, QKTXmlName iTag, QKTXmlName iFirst, QKTXmlName iSecond,
                          bool (*iVisit)(void*, const ChildElement&), void* ipVisit) const;
  // AppendTextElement on the block itself; false when it must go through the arrays.
  bool AppendTextElementInPlace(Id iElement, QKTXmlName iTag, QKTXmlName iAttrName, std::string_view iAttrValue,
                                std::string_view iText, Id* pId);

  // The block; its low bit set when the tree has embedded nodes. Few trees have (a node's object
  // attributes), so their lists are kept in a table by tree, not in every tree.
  void* m_pBlock = nullptr;

  friend class QKTXmlTreeDomReader;
};

// The part of a node that keeps its XML element as a tree. It has no virtual functions, so it
// costs the node the tree and nothing more; code holding the node's attribute interface reaches
// it with a cross cast (dynamic_cast from the interface).
class QKTXmlTreeOwner {
 public:
  // The node's element, or null when it has none (its root is the element).
  const QKTXmlTree* GetXmlTree() const { return m_Xml.IsEmpty() ? nullptr : &m_Xml; }

 protected:
  QKTXmlTreeOwner() = default;
  ~QKTXmlTreeOwner() = default;
  QKTXmlTreeOwner(const QKTXmlTreeOwner&) = delete;
  QKTXmlTreeOwner& operator=(const QKTXmlTreeOwner&) = delete;

  QKTXmlTree m_Xml;  // the node's element; empty when it has none
};

#endif
