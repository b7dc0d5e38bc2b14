// QKTINodeAttributes on every node: the key with its hash, and the node's attributes.
//
// The node keeps no DOM: when it takes its XML element it copies it once into a compact tree of
// its own (QKTXmlTree: one block, names as ids of the process's name table, values as text), and
// the document it came from can go. The attributes are the "a" children of the tree's root, in
// element order, read from the tree when asked for (their names and types are ids of the name
// table, so a lookup is one pass over the root's children); the node keeps no table of them. A
// typed view over an attribute's place is made when first asked for, then kept (callers hold its
// pointer). An object attribute's embedded node stands in the tree, in the place of its element;
// it keeps its own tree. GetXmlElement builds a DOM element from the tree on demand; the node
// keeps the last one it handed out for readers of content beyond the attributes (see
// QKTXmlTreeOwner).
#ifndef QKTENodeAttributesOnNode_h
#define QKTENodeAttributesOnNode_h

#include <memory>
#include <optional>
#include <vector>

#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTINodeAttributes.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTNodeBlockPool.h"
#include "QKTNodeKey.h"
#include "QKTXmlTree.h"

class CATError;

class QKTENodeAttributesOnNode : public QKTINodeAttributes,
                                 public QKTXmlTreeOwner,
                                 public QKTPooled<QKTENodeAttributesOnNode> {
  CATDeclareClass

 public:
  QKTENodeAttributesOnNode();
  ~QKTENodeAttributesOnNode() override;
  QKTENodeAttributesOnNode(const QKTENodeAttributesOnNode&) = delete;
  QKTENodeAttributesOnNode& operator=(const QKTENodeAttributesOnNode&) = delete;

  const unsigned int& GetKeyHash() override { return m_Key.Hash(); }
  HRESULT SetKey(const CATUnicodeString& iusKey) override;
  HRESULT GetKey(CATUnicodeString* pusKey) override;
  HRESULT SetXmlElement(const CATIDOMElement_var& ispIDOMElement) override;
  // SetXmlElement for an element read into a tree already (QKTXmlTree::Assign): the node takes
  // the tree's content, and the tree is left empty.
  HRESULT SetXmlTree(QKTXmlTree& ioTree);
  // After SetXmlElement or SetXmlTree refused an attribute: the name of the first attribute not
  // taken (the refused one), else the empty text.
  CATUnicodeString FirstUntakenAttributeName() const;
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

  // The node's key as one block (null before a key is given), which the node's PDM part and the
  // containers that file the node hold in place of copies.
  const QKTNodeKeyRef& HeldKey() const { return m_Key; }

  // The name/value list attribute of the name for one use: its kept view when one was made,
  // else a view made in *pTemporary for the caller's use and not kept (the merge reads and
  // stamps the "QktInfo" list of every node, and a graph's nodes are seldom asked for that view
  // again). Null when the node has no such attribute.
  QKTNameValueListAttr* NameValueListForUse(const CATUnicodeString& iusAttrName,
                                            std::optional<QKTNameValueListAttr>* pTemporary);
  // The element the node last handed out through GetXmlElement, or null.
  CATIDOMElement_var GetHandedOutXmlElement() const {
    return m_pRare ? m_pRare->spHandedOut : CATIDOMElement_var();
  }

 private:
  // The kinds of attribute the node keeps, in the order of their data type texts.
  enum Kind : unsigned char { kStringKind, kSimpleListKind, kNameValueListKind, kTableKind, kObjectKind };
  // An attribute as the tree holds it (the node keeps no table of them: see FindHeld).
  struct Held {
    QKTXmlName name;  // in the name table
    uint32_t place;   // the "a" element in m_Xml; for a loose attribute its place in the loose ones
    bool loose;       // a loose attribute: the root of its own tree
    Kind kind;
  };
  // The parts of the node that few nodes use.
  struct Rare {
    // Attributes given through SetAttributeAsXmlNode to a node without an element.
    std::vector<std::unique_ptr<QKTXmlTree>> looseAttrs;
    // A view made over an attribute (the node's, from the pool of its class).
    struct View {
      uint32_t place;
      bool loose;
      Kind kind;
      QKTNodeAttr* pView;
    };
    std::vector<View> views;
    // The "a" children of the element that were not taken as attributes because taking one
    // before them failed.
    std::vector<QKTXmlTree::Id> untaken;
    CATIDOMElement_var spHandedOut;
  };
  Rare& RareParts();
  // Drops the rare parts when nothing is left in them.
  void DropRareIfEmpty();

  static void FreeView(Kind iKind, QKTNodeAttr* ipView);
  template <class View, class... Args>
  static QKTNodeAttr* MakeView(Args... iArgs);
  void CleanUpLists();
  // Files the "a" children of the tree's root as the node's attributes.
  HRESULT TakeRootAttributes();
  const CATUnicodeString& Key() const { return m_Key.Text(); }
  // The error for an attribute the node does not hold, naming the node's PDM class (the
  // relation's class for a relation); a node without a class is named by its key.
  CATError* NotDefinedError(const CATUnicodeString& iusAttrName);
  QKTXmlTree& TreeOf(const Held& iHeld);
  const QKTXmlTree& TreeOf(const Held& iHeld) const;
  static QKTXmlTree::Id ElementOf(const Held& iHeld) { return iHeld.loose ? QKTXmlTree::kRoot : iHeld.place; }
  // The attribute an "a" element is, from its XML attributes "name" and "type"; false for an
  // element that is none (no name, a type not kept).
  static bool HeldOf(const QKTXmlTree::ChildElement& iElement, Held* pHeld);
  // The node's attributes in element order (iVisit(const Held&) returns false to stop): the "a"
  // children of the element's root, or the loose attributes of a node without an element. With
  // iOnlyName, attributes of other names may be left out.
  template <class Visit>
  void ForEachHeld(Visit iVisit, QKTXmlName iOnlyName = 0) const;
  // The attribute of the name (and of the kind, unless told), or false.
  bool FindHeldNamed(QKTXmlName iName, bool ibAnyKind, Kind iKind, Held* pHeld) const;
  bool FindHeld(const CATUnicodeString& iusName, Held* pHeld) const;
  bool FindHeldOfKind(Kind iKind, const CATUnicodeString& iusName, Held* pHeld) const;
  // The view kept for the attribute, or null.
  QKTNodeAttr* KeptViewOf(const Held& iHeld) const;
  // The view of the attribute, made now when it has none yet.
  QKTNodeAttr* ViewOf(const Held& iHeld);
  // The view of the kind and name, or null.
  template <class View>
  View* FindView(Kind iKind, const CATUnicodeString& iusName);
  template <class View>
  void ListViews(Kind iKind, CATListPtr<View>* pViews);
  void ListNames(Kind iKind, CATListValCATUnicodeString* pNames) const;
  // The "a" element with whether it has the XML attributes "name" and "type" (as TakeAttribute
  // reads it).
  static QKTXmlTree::ChildElement ReadAttribute(const QKTXmlTree& iTree, QKTXmlTree::Id iAttrElement);
  // Checks the "a" element of the tree (iRead: its index and what it has, names given as ids
  // where the tree holds them so) as a new attribute, with the checks of SetAttributeAsXmlNode
  // (iIsDefined(QKTXmlName) tells whether a name is an attribute's already), and binds the nested
  // node of an object attribute. *pTaken: the attribute's name, or 0 for one accepted and not
  // kept (an object list).
  template <class IsDefined>
  HRESULT TakeAttribute(QKTXmlTree& ioTree, const QKTXmlTree::ChildElement& iRead, IsDefined iIsDefined,
                        QKTXmlName* pTaken);
  HRESULT AddObjectAttribute(QKTXmlTree& ioTree, QKTXmlTree::Id iAttrElement, const CATUnicodeString& iusAttrName);
  HRESULT AddAttributesToXmlString(const CATListValCATUnicodeString& iAttributeNames, CATUnicodeString* pusXmlString,
                                   const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText,
                                   const CATUnicodeString& iusElementName);

  QKTNodeKeyRef m_Key;  // shared, never changed: a new key is a new block
  std::unique_ptr<Rare> m_pRare;  // made for the first rare part
};

#endif
