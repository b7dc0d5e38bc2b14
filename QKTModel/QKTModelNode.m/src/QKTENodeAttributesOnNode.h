// QKTINodeAttributes on every node: the key with its hash, and the node's attributes.
//
// The node keeps no DOM: when it takes its XML element it copies it once into a compact tree of
// its own (QKTXmlTree: one block, names as ids of the process's name table, values as text), and
// the document it came from can go. Beside the tree, one table holds the attributes (the "a"
// children) in element order: the name's id, the kind, the index of the "a" element in the tree
// and the typed view over that place (made when first asked for, then kept: callers hold its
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

  const QKTXmlTree* GetXmlTree() const override { return m_Xml.IsEmpty() ? NULL : &m_Xml; }

  // The name/value list attribute of the name for one use: its kept view when one was made,
  // else a view made in *pTemporary for the caller's use and not kept (the merge reads and
  // stamps the "QktInfo" list of every node, and a graph's nodes are seldom asked for that view
  // again). Null when the node has no such attribute.
  QKTNameValueListAttr* NameValueListForUse(const CATUnicodeString& iusAttrName,
                                            std::optional<QKTNameValueListAttr>* pTemporary);
  CATIDOMElement_var GetHandedOutXmlElement() const override {
    return m_pRare ? m_pRare->spHandedOut : CATIDOMElement_var();
  }

 private:
  // The kinds of attribute the node keeps, in the order of their data type texts.
  enum Kind : unsigned char { kStringKind, kSimpleListKind, kNameValueListKind, kTableKind, kObjectKind };
  struct Held {
    QKTXmlName name;      // in the name table
    uint32_t place : 27;  // the "a" element in m_Xml; for a loose attribute its place in the loose ones
    uint32_t loose : 1;   // a loose attribute: the root of its own tree
    uint32_t viewed : 1;  // it has a view (in the rare parts)
    uint32_t kind : 3;    // a Kind
  };
  static const uint32_t kMostPlaces = (1u << 27) - 1;
  // The parts of the node that few nodes use.
  struct Rare {
    // Attributes given through SetAttributeAsXmlNode to a node without an element.
    std::vector<std::unique_ptr<QKTXmlTree>> looseAttrs;
    // The views made, each with the index of its attribute in m_Attrs; the node's (from the pool
    // of their class).
    std::vector<std::pair<uint32_t, QKTNodeAttr*>> views;
    CATIDOMElement_var spHandedOut;
  };
  // The attributes in element order, in one heap block that holds its count and room in front of
  // them (none before the first): a node's table costs the extension one pointer.
  class HeldTable {
   public:
    HeldTable() = default;
    ~HeldTable() { ::operator delete(m_pBlock); }
    HeldTable(const HeldTable&) = delete;
    HeldTable& operator=(const HeldTable&) = delete;
    bool empty() const { return size() == 0; }
    size_t size() const { return m_pBlock ? m_pBlock->count : 0; }
    Held* data() { return m_pBlock ? reinterpret_cast<Held*>(m_pBlock + 1) : nullptr; }
    const Held* data() const { return m_pBlock ? reinterpret_cast<const Held*>(m_pBlock + 1) : nullptr; }
    Held* begin() { return data(); }
    Held* end() { return data() + size(); }
    const Held* begin() const { return data(); }
    const Held* end() const { return data() + size(); }
    Held& operator[](size_t i) { return data()[i]; }
    Held& back() { return data()[size() - 1]; }
    void clear() {
      if (m_pBlock) m_pBlock->count = 0;
    }
    // Room for iRoom entries in all (the entries kept).
    void reserve(size_t iRoom);
    void push_back(const Held& iHeld);

   private:
    struct Block {
      uint32_t count;
      uint32_t room;
    };
    static_assert(sizeof(Block) == sizeof(Held) && alignof(Held) <= alignof(Block), "entries follow the block's head");
    Block* m_pBlock = nullptr;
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
  QKTXmlTree& TreeOf(const Held& iHeld);
  static QKTXmlTree::Id ElementOf(const Held& iHeld) { return iHeld.loose ? QKTXmlTree::kRoot : iHeld.place; }
  static Kind KindOf(const Held& iHeld) { return static_cast<Kind>(iHeld.kind); }
  // The attribute of the name, or null.
  Held* FindHeld(const CATUnicodeString& iusName);
  // The attribute of the kind and name, or null.
  Held* FindHeldOfKind(Kind iKind, const CATUnicodeString& iusName);
  // The view of the attribute, made now when it has none yet.
  QKTNodeAttr* ViewOf(Held& ioHeld);
  // The view of the kind and name, or null.
  template <class View>
  View* FindView(Kind iKind, const CATUnicodeString& iusName);
  template <class View>
  void ListViews(Kind iKind, CATListPtr<View>* pViews);
  void ListNames(Kind iKind, CATListValCATUnicodeString* pNames) const;
  // Takes the "a" element of the tree (m_Xml, or with iLoose 1 + the place of a loose one) as
  // an attribute, with the checks of SetAttributeAsXmlNode.
  HRESULT TakeAttribute(uint32_t iLoose, QKTXmlTree::Id iAttrElement);
  HRESULT AddObjectAttribute(QKTXmlTree& ioTree, QKTXmlTree::Id iAttrElement, const CATUnicodeString& iusAttrName);
  HRESULT AddAttributesToXmlString(const CATListValCATUnicodeString& iAttributeNames, CATUnicodeString* pusXmlString,
                                   const CATUnicodeString& iusInnerXml, const CATUnicodeString& iusOpeningTagText,
                                   const CATUnicodeString& iusElementName);

  QKTNodeKeyRef m_Key;  // shared, never changed: a new key is a new block
  HeldTable m_Attrs;
  QKTXmlTree m_Xml;  // the node's element; empty when it has none
  std::unique_ptr<Rare> m_pRare;  // made for the first rare part
};

#endif
