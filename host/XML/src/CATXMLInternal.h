// Internal machinery of the DOM on libxml2: node components, documents, errors.
//
// Ownership: the libxml2 document is owned by its document component (CATDOMDocument). Every
// node component holds a reference to its document component, so a document lives as long as
// any of its nodes is held. A libxml2 node knows its component through xmlNode::_private, so the
// same node always gives the same component. Nodes that are in no tree (created and not yet
// appended, or removed) are kept as "detached roots" of their document; a detached subtree is
// freed as soon as no component refers into it any more, and at the latest with the document.
//
// For that the document keeps, per detached root, the number of node components that show a
// node of its subtree (the root, the nodes below it and their attributes), once that number is
// needed: a root taken out of the tree starts uncounted, and as long as its own component holds
// it, nothing goes. When a component goes from an uncounted subtree whose root is not held, a
// look at the first nodes of the subtree (64 at most) usually finds another held one; a subtree
// where none is found is freed, and one where the look runs long is counted by one walk. From
// then on a component made or gone there adds or takes one, a node moved into or out of it
// carries its own count along, and the count reaching zero frees the subtree. So a component
// going costs a walk up to its top and a bounded look, never a walk of a large subtree per
// component.
#ifndef CATXMLInternal_h
#define CATXMLInternal_h

#include <libxml/tree.h>

#include <cstddef>
#include <cstring>
#include <algorithm>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATDOMDirectAccess.h"
#include "CATIDOMAttr.h"
#include "CATIDOMCDATASection.h"
#include "CATIDOMCharacterData.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNamedNodeMap.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATIDOMText.h"
#include "CATISAXErrorHandler.h"
#include "CATUnicodeString.h"

class CATDOMDocument;

// ---- Errors ---------------------------------------------------------------------------------

// Message ids of the catalog "CATXMLParser".
#define CATXML_ERR_PARSE "CATXMLParser.ParseError_1001"
#define CATXML_ERR_READ "CATXMLParser.ReadError_1002"
#define CATXML_ERR_WRITE "CATXMLParser.WriteError_1003"
#define CATXML_ERR_NAME "CATXMLParser.InvalidName_1004"
#define CATXML_ERR_WRONG_DOCUMENT "CATXMLParser.WrongDocument_1005"
#define CATXML_ERR_HIERARCHY "CATXMLParser.HierarchyError_1006"
#define CATXML_ERR_NOT_CHILD "CATXMLParser.NotAChild_1007"
#define CATXML_ERR_OPTION "CATXMLParser.BadOption_1008"
#define CATXML_ERR_ARGUMENT "CATXMLParser.InvalidArgument_1009"
#define CATXML_ERR_HANDLER "CATXMLParser.HandlerFailed_1010"
#define CATXML_ERR_UNWRITABLE "CATXMLParser.UnwritableCharacter_1950"

// A failure result with a CATError of the catalog "CATXMLParser" attached.
HRESULT CATXMLFail(const char* iMsgId, const std::vector<CATUnicodeString>& iParams, const char* iFile, int iLine);
#define CATXML_FAIL(id, ...) CATXMLFail(id, std::vector<CATUnicodeString>{__VA_ARGS__}, __FILE__, __LINE__)

// ---- Names ------------------------------------------------------------------------------------

// Tells whether a node's name as written ("prefix:local" or "local") is a given name, compared in
// place: no text is built per node. A parsed document keeps each name once in its dictionary, so
// the usual node whose name is that very entry matches by a pointer comparison; any other node is
// compared byte by byte (most names differ in their first byte already). The name must outlive
// the test.
class CATDOMNameTest {
 public:
  CATDOMNameTest(const xmlDoc* iDoc, const std::string& iName);
  bool operator()(const xmlNode* iNode) const {
    if (iNode->ns && iNode->ns->prefix) return PrefixedNameIs(iNode);
    return UnprefixedNameIs(iNode->name);
  }
  // The same for a node without prefix whose name is iName.
  bool UnprefixedNameIs(const xmlChar* iName) const {
    if (m_interned && iName == m_interned) return true;
    const char* local = iName ? reinterpret_cast<const char*>(iName) : "";
    return m_plain && local[0] == m_name->c_str()[0] && std::strcmp(local, m_name->c_str()) == 0;
  }
  // Whether the name is "*".
  bool IsAny() const { return *m_name == "*"; }

 private:
  bool PrefixedNameIs(const xmlNode* iNode) const;

  const std::string* m_name;
  const xmlChar* m_interned = nullptr;  // the name as the document's dictionary holds it, if it does
  bool m_plain = true;                  // no zero byte inside (a node's name never has one)
};

// ---- The elements of a parsed document ------------------------------------------------------------

// One element of a document as the parser made it: its name as the document's dictionary holds
// it (null for a name that must be compared on the node: a prefixed name, or one the dictionary
// does not hold) and the node.
struct CATDOMElementRecord {
  const xmlChar* name;
  xmlNode* node;
};

// Such records in the order they are appended, held in blocks of a fixed size (well below the
// size the allocator maps pages for): the list grows without moving what it holds.
class CATDOMElementList {
 public:
  bool Empty() const { return m_size == 0; }
  size_t Size() const { return m_size; }
  void Clear() {
    m_blocks.clear();
    m_size = 0;
  }
  void Swap(CATDOMElementList& ioOther) {
    m_blocks.swap(ioOther.m_blocks);
    std::swap(m_size, ioOther.m_size);
  }
  void Append(const CATDOMElementRecord& iRecord) {
    if (m_size % kBlock == 0) m_blocks.emplace_back(new CATDOMElementRecord[kBlock]);
    m_blocks.back()[m_size % kBlock] = iRecord;
    ++m_size;
  }
  const CATDOMElementRecord& operator[](size_t iIndex) const { return m_blocks[iIndex / kBlock][iIndex % kBlock]; }
  // iVisit(record) for the records from iFirst on, in order.
  template <class F>
  void ForEachFrom(size_t iFirst, F iVisit) const {
    for (size_t b = iFirst / kBlock; b < m_blocks.size(); ++b) {
      const CATDOMElementRecord* block = m_blocks[b].get();
      const size_t end = std::min(kBlock, m_size - b * kBlock);
      for (size_t i = b == iFirst / kBlock ? iFirst % kBlock : 0; i < end; ++i) iVisit(block[i]);
    }
  }

 private:
  static constexpr size_t kBlock = 2048;  // 32 kB of records
  std::vector<std::unique_ptr<CATDOMElementRecord[]>> m_blocks;
  size_t m_size = 0;
};

// ---- Node components --------------------------------------------------------------------------

// What every node component carries besides its interface.
struct CATDOMNodeData {
  xmlNode* m_node = nullptr;         // for the document: the xmlDoc
  CATDOMDocument* m_owner = nullptr;  // counted, except in the document itself
};

// The libxml2 node behind a handle of this DOM, or null (null handle, foreign object).
xmlNode* CATDOMNodeOf(const CATIDOMNode_var& iNode);
CATDOMDocument* CATDOMOwnerOf(const CATIDOMNode_var& iNode);

// Answers the interfaces of Itf's chain with the object itself, anything else as a component.
template <class Itf>
HRESULT CATDOMQueryInterface(Itf* iThis, const IID& iIID, void** oPPV) {
  if (!oPPV) return E_POINTER;
  *oPPV = nullptr;
  for (CATMetaClass* m = Itf::MetaObject(); m; m = m->GetMetaObjectOfBaseClass()) {
    if (m->GetClassId() == iIID) {
      iThis->AddRef();
      *oPPV = static_cast<CATBaseUnknown*>(iThis);
      return S_OK;
    }
  }
  return iThis->CATBaseUnknown::QueryInterface(iIID, oPPV);
}

// The node operations shared by every kind of node (defined in CATDOMNode.cpp).
namespace CATDOMOps {
HRESULT GetNodeName(xmlNode* n, CATUnicodeString& o);
HRESULT GetNodeValue(xmlNode* n, CATUnicodeString& o);
HRESULT SetNodeValue(CATDOMDocument* d, xmlNode* n, const CATUnicodeString& v);
HRESULT GetNodeType(xmlNode* n, unsigned short& o);
HRESULT GetParentNode(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o);
HRESULT GetChildNodes(CATDOMDocument* d, xmlNode* n, CATIDOMNodeList_var& o);
HRESULT HasChildNodes(xmlNode* n, CATBoolean& o);
HRESULT GetFirstChild(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o);
HRESULT GetLastChild(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o);
HRESULT GetPreviousSibling(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o);
HRESULT GetNextSibling(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o);
HRESULT GetAttributes(CATDOMDocument* d, xmlNode* n, CATIDOMNamedNodeMap_var& o);
HRESULT GetOwnerDocument(CATDOMDocument* d, xmlNode* n, CATIDOMDocument_var& o);
HRESULT InsertBefore(CATDOMDocument* d, xmlNode* n, const CATIDOMNode_var& iNew, const CATIDOMNode_var& iRef);
HRESULT ReplaceChild(CATDOMDocument* d, xmlNode* n, const CATIDOMNode_var& iNew, const CATIDOMNode_var& iOld);
HRESULT RemoveChild(CATDOMDocument* d, xmlNode* n, const CATIDOMNode_var& iOld);
}  // namespace CATDOMOps

template <class Itf>
class CATDOMNodeT : public Itf, public CATDOMNodeData {
 public:
  CATDOMNodeT(CATDOMDocument* iOwner, xmlNode* iNode);
  ~CATDOMNodeT() override;
  CATDOMNodeT(const CATDOMNodeT&) = delete;
  CATDOMNodeT& operator=(const CATDOMNodeT&) = delete;

  HRESULT QueryInterface(const IID& iIID, void** oPPV) override { return CATDOMQueryInterface<Itf>(this, iIID, oPPV); }

  HRESULT GetNodeName(CATUnicodeString& o) override { return CATDOMOps::GetNodeName(m_node, o); }
  HRESULT GetNodeValue(CATUnicodeString& o) override { return CATDOMOps::GetNodeValue(m_node, o); }
  HRESULT SetNodeValue(const CATUnicodeString& v) override { return CATDOMOps::SetNodeValue(m_owner, m_node, v); }
  HRESULT GetNodeType(unsigned short& o) override { return CATDOMOps::GetNodeType(m_node, o); }
  HRESULT GetParentNode(CATIDOMNode_var& o) override { return CATDOMOps::GetParentNode(m_owner, m_node, o); }
  HRESULT GetChildNodes(CATIDOMNodeList_var& o) override { return CATDOMOps::GetChildNodes(m_owner, m_node, o); }
  HRESULT HasChildNodes(CATBoolean& o) override { return CATDOMOps::HasChildNodes(m_node, o); }
  HRESULT GetFirstChild(CATIDOMNode_var& o) override { return CATDOMOps::GetFirstChild(m_owner, m_node, o); }
  HRESULT GetLastChild(CATIDOMNode_var& o) override { return CATDOMOps::GetLastChild(m_owner, m_node, o); }
  HRESULT GetPreviousSibling(CATIDOMNode_var& o) override {
    return CATDOMOps::GetPreviousSibling(m_owner, m_node, o);
  }
  HRESULT GetNextSibling(CATIDOMNode_var& o) override { return CATDOMOps::GetNextSibling(m_owner, m_node, o); }
  HRESULT GetAttributes(CATIDOMNamedNodeMap_var& o) override { return CATDOMOps::GetAttributes(m_owner, m_node, o); }
  HRESULT GetOwnerDocument(CATIDOMDocument_var& o) override {
    return CATDOMOps::GetOwnerDocument(m_owner, m_node, o);
  }
  HRESULT AppendChild(const CATIDOMNode_var& iNew) override {
    return CATDOMOps::InsertBefore(m_owner, m_node, iNew, CATIDOMNode_var());
  }
  HRESULT InsertBefore(const CATIDOMNode_var& iNew, const CATIDOMNode_var& iRef) override {
    return CATDOMOps::InsertBefore(m_owner, m_node, iNew, iRef);
  }
  HRESULT ReplaceChild(const CATIDOMNode_var& iNew, const CATIDOMNode_var& iOld) override {
    return CATDOMOps::ReplaceChild(m_owner, m_node, iNew, iOld);
  }
  HRESULT RemoveChild(const CATIDOMNode_var& iOld) override { return CATDOMOps::RemoveChild(m_owner, m_node, iOld); }
};

// The document component: owns the libxml2 document and its detached subtrees.
class CATDOMDocument : public CATDOMNodeT<CATIDOMDocument> {
  CATDeclareClass
 public:
  // Takes ownership of iDoc.
  explicit CATDOMDocument(xmlDoc* iDoc);
  ~CATDOMDocument() override;

  xmlDoc* GetXmlDoc() const { return reinterpret_cast<xmlDoc*>(m_node); }
  // The component of a node of this document, with a new reference (null for a null node).
  CATIDOMNode* Wrap(xmlNode* iNode);
  // Puts a node of this document's component into an interface handle (null when iNode is null
  // or the node has no such interface).
  template <class V>
  void Assign(xmlNode* iNode, V& oHandle) {
    CATIDOMNode* p = Wrap(iNode);
    oHandle = static_cast<CATBaseUnknown*>(p);
    if (p) p->Release();
  }

  // The top of the tree a node is in: the document node, or the root of a detached subtree.
  static xmlNode* TopOf(xmlNode* iNode) {
    while (iNode->parent) iNode = iNode->parent;
    return iNode;
  }
  // A node just made, in no tree yet, becomes a detached root.
  void AddDetached(xmlNode* iRoot) { m_detached.emplace(iRoot, kUnknown); }
  // iNode has been moved from the tree topped by iFrom to the tree topped by iTo (TopOf before
  // and after the move; either may be iNode itself when it was or became a detached root, which
  // it then is or was no more). Carries the components of the moved subtree over and frees iFrom's
  // subtree when nothing refers into it any more.
  void Moved(xmlNode* iNode, xmlNode* iFrom, xmlNode* iTo);
  // A node component goes away: frees the node's detached subtree when nothing refers into it.
  void ComponentGone(xmlNode* iNode);
  // Whether an element of the document may declare a namespace. Only a parse makes declarations
  // on elements (the "xml" namespace and the copies of removed attributes belong to the document
  // itself), so a document parsed without any has nothing to re-bind when a node moves.
  bool MayDeclareNamespaces() const { return m_bMayDeclareNamespaces; }
  void SetDeclaresNoNamespaces() { m_bMayDeclareNamespaces = false; }
  // The elements of the tree in document order, as the parser listed them while it made them
  // (the document element first), for searches of elements by name below the document or its
  // element: such a search reads the list instead of every node of the tree. The list holds as
  // long as no element is added to the tree, moved or taken out of it; the first such change
  // drops it (ElementsChanged) and searches walk the tree from then on. Null without a list.
  void SetParsedElements(CATDOMElementList& ioElements) { m_parsedElements.Swap(ioElements); }
  const CATDOMElementList* ParsedElements() const { return m_parsedElements.Empty() ? nullptr : &m_parsedElements; }
  void ElementsChanged() { m_parsedElements.Clear(); }
  // The counter of the nodes walks over the document pass (CATDOMSetVisitCounter), told of one
  // walk's nodes.
  void SetVisitCounter(CATDOMVisitCounter iCounter) { m_visitCounter = iCounter; }
  bool CountsVisits() const { return m_visitCounter != nullptr; }
  void Visited(size_t iNodes) const {
    if (m_visitCounter && iNodes) m_visitCounter(static_cast<unsigned int>(iNodes));
  }

  HRESULT GetDocumentElement(CATIDOMElement_var& oElement) override;
  HRESULT CreateElement(const CATUnicodeString& iTagName, CATIDOMElement_var& oElement) override;
  HRESULT CreateTextNode(const CATUnicodeString& iData, CATIDOMText_var& oText) override;
  HRESULT CreateCDATASection(const CATUnicodeString& iData, CATIDOMCDATASection_var& oSection) override;
  HRESULT GetElementsByTagName(const CATUnicodeString& iName, CATIDOMNodeList_var& oElements) override;

 private:
  using DetachedRoot = std::pmr::unordered_map<xmlNode*, size_t>::iterator;
  // The node components that show a node of iRoot's subtree.
  static size_t ComponentsIn(xmlNode* iRoot);
  void SetCount(DetachedRoot iRoot, size_t iCount);
  // Whether a component shows a node of iRoot's subtree, looking at iMaxNodes nodes at most.
  enum class Look { Found, None, TooLong };
  static Look FindComponent(xmlNode* iRoot, size_t iMaxNodes);
  static constexpr size_t kShortLook = 64;
  // Looks into an uncounted subtree whose root is not held (counting it when the look runs long),
  // and frees a subtree held by nothing.
  void Settle(DetachedRoot iRoot);
  void FreeDetached(DetachedRoot iRoot);

  // The detached roots, each with the number of components that show a node of its subtree, or
  // kUnknown while it is not counted.
  // Their entries come from a pool of the document (a removal of many elements makes as many
  // entries, one by one) and go with it.
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  std::pmr::unsynchronized_pool_resource m_detachedPool;
  std::pmr::unordered_map<xmlNode*, size_t> m_detached{&m_detachedPool};
  // How many of them are counted: while none is, making a component needs no look at its tree.
  size_t m_knownCounts = 0;
  bool m_bMayDeclareNamespaces = true;
  CATDOMElementList m_parsedElements;
  CATDOMVisitCounter m_visitCounter = nullptr;
};

template <class Itf>
CATDOMNodeT<Itf>::CATDOMNodeT(CATDOMDocument* iOwner, xmlNode* iNode) {
  m_node = iNode;
  m_owner = iOwner;
  if (m_owner && static_cast<CATDOMNodeData*>(m_owner) != static_cast<CATDOMNodeData*>(this)) m_owner->AddRef();
}

template <class Itf>
CATDOMNodeT<Itf>::~CATDOMNodeT() {
  if (m_owner && static_cast<CATDOMNodeData*>(m_owner) != static_cast<CATDOMNodeData*>(this)) {
    m_owner->ComponentGone(m_node);
    m_owner->Release();
  }
}

// ---- Node lists ----------------------------------------------------------------------------------

class CATDOMNodeList : public CATIDOMNodeList {
  CATDeclareClass
 public:
  CATDOMNodeList() = default;
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    return CATDOMQueryInterface<CATIDOMNodeList>(this, iIID, oPPV);
  }
  HRESULT GetLength(unsigned int& oLength) override;
  HRESULT Item(unsigned int iIndex, CATIDOMNode_var& oNode) override;
  std::vector<CATIDOMNode_var> m_nodes;
};

// ---- Parsing and writing (CATXMLDOMDocumentBuilder.cpp) ----------------------------------------------

// Parses iText known as iName (in messages; a file path or a system id). iEncoding forces the
// encoding (null: as the document declares). Errors and warnings also go to iHandler when it is
// not null. oDeclaresNamespaces, when given, tells whether any element of the document
// declares a namespace. oElements, when given, receives the document's elements in document
// order (see CATDOMDocument::ParsedElements), or nothing when the parser could not list them. The
// parser context of the thread is reused from one parse to the next; documents stay independent
// of it and of each other.
HRESULT CATXMLParseBuffer(const std::string& iText, const std::string& iName, const char* iEncoding,
                          const CATISAXErrorHandler_var& iHandler, xmlDoc** oDoc, bool* oDeclaresNamespaces = nullptr,
                          CATDOMElementList* oElements = nullptr);
// Reads the file iPath into oContent.
HRESULT CATXMLReadFile(const std::string& iPath, std::string& oContent);

#endif
