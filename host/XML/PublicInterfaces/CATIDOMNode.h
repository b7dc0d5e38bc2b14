// A node of a DOM tree: element, attribute, text, CDATA section, comment, processing
// instruction, document type or the document itself.
//
// A node component stays the same object for as long as anyone holds it: asking twice for the
// same node (through navigation, lists or searches) gives equal handles. Every node keeps its
// document alive. Texts in the tree are plain text: markup characters are escaped only when a
// document or a node is written (CATIXMLDOMDocumentBuilder).
//
// Failures return a failed HRESULT with a CATError attached (CATError::CATGetLastError).
#ifndef CATIDOMNode_h
#define CATIDOMNode_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATIDOMNodeList_var;
class CATIDOMNamedNodeMap_var;
class CATIDOMDocument_var;

CATDeclareHandler(CATIDOMNode, CATBaseUnknown)

class CATIDOMNode : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Node types, as GetNodeType gives them.
  enum {
    ELEMENT_NODE = 1,
    ATTRIBUTE_NODE = 2,
    TEXT_NODE = 3,
    CDATA_SECTION_NODE = 4,
    ENTITY_REFERENCE_NODE = 5,
    ENTITY_NODE = 6,
    PROCESSING_INSTRUCTION_NODE = 7,
    COMMENT_NODE = 8,
    DOCUMENT_NODE = 9,
    DOCUMENT_TYPE_NODE = 10,
    DOCUMENT_FRAGMENT_NODE = 11,
    NOTATION_NODE = 12
  };

  // Element and attribute: the name as written, prefix included ("ns:tag"); text "#text",
  // CDATA "#cdata-section", comment "#comment", document "#document"; processing instruction:
  // its target.
  virtual HRESULT GetNodeName(CATUnicodeString& oName) = 0;
  // Attribute: its value; text, CDATA, comment, processing instruction: their data; the empty
  // text for the other kinds.
  virtual HRESULT GetNodeValue(CATUnicodeString& oValue) = 0;
  // Sets what GetNodeValue gives; no effect on elements and documents.
  virtual HRESULT SetNodeValue(const CATUnicodeString& iValue) = 0;
  virtual HRESULT GetNodeType(unsigned short& oType) = 0;

  // The parent; a null handle for a document, an attribute and a node that is in no tree.
  virtual HRESULT GetParentNode(CATIDOMNode_var& oParent) = 0;
  // The direct children in document order (a list taken when asked: later changes of the tree
  // do not change it). Attributes are not children.
  virtual HRESULT GetChildNodes(CATIDOMNodeList_var& oChildren) = 0;
  virtual HRESULT HasChildNodes(CATBoolean& oHasChildren) = 0;
  // Null handles when there is no such node.
  virtual HRESULT GetFirstChild(CATIDOMNode_var& oChild) = 0;
  virtual HRESULT GetLastChild(CATIDOMNode_var& oChild) = 0;
  virtual HRESULT GetPreviousSibling(CATIDOMNode_var& oSibling) = 0;
  virtual HRESULT GetNextSibling(CATIDOMNode_var& oSibling) = 0;
  // The attributes of an element in document order; a null handle for other nodes.
  virtual HRESULT GetAttributes(CATIDOMNamedNodeMap_var& oAttributes) = 0;
  // The document the node belongs to; a null handle for the document itself.
  virtual HRESULT GetOwnerDocument(CATIDOMDocument_var& oDocument) = 0;

  // Appends iNewChild as last child (moving it when it already is in a tree). The node must
  // belong to the same document, must not be an ancestor of this node, and must fit here
  // (a document holds one element; attributes and documents are never children).
  virtual HRESULT AppendChild(const CATIDOMNode_var& iNewChild) = 0;
  // Inserts iNewChild before iRefChild (a child of this node); a null iRefChild appends.
  virtual HRESULT InsertBefore(const CATIDOMNode_var& iNewChild, const CATIDOMNode_var& iRefChild) = 0;
  // Puts iNewChild in the place of iOldChild, which leaves the tree.
  virtual HRESULT ReplaceChild(const CATIDOMNode_var& iNewChild, const CATIDOMNode_var& iOldChild) = 0;
  // Takes iOldChild (a child of this node) out of the tree. The node and its subtree stay
  // usable through the handles that still hold them and can be appended again.
  virtual HRESULT RemoveChild(const CATIDOMNode_var& iOldChild) = 0;
};

#endif
