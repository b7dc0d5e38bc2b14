/*
 * Keeps a node's attributes as "a" elements of an XML tree and answers questions about their
 * names, kinds and values by walking that tree. Attributes arrive as a whole element or tree, or
 * one at a time, and pass through TakeAttribute, which checks name and type. A walk yields a Held
 * (name, kind, place), which leads either straight to the text or to a view object made on demand
 * and remembered. Loose attributes, views, refused elements and the element handed out share one
 * optional side block. Views point into the trees, so they are freed before a tree is replaced.
 * CATIA attributes live outside the tree, in the load manager under the node's key.
 */
#include "QKTENodeAttributesOnNode.h"

#include <algorithm>
#include <cstring>

#include "CATError.h"
#include "CATIDOMNode.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableAttribute.h"
#include "QKTHashTableNvSetAttribute.h"
#include "QKTINode.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaUtil.h"
#include "QKTSchemaValue.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

// A data extension, because each node carries its own state (tree, key, side block); a code
// extension has no instance data to hold it.
CATImplementClass(QKTENodeAttributesOnNode, DataExtension, CATBaseUnknown, QKTNode)
CATImplementTIE(QKTINodeAttributes, QKTENodeAttributesOnNode)

namespace {
// These texts are compared with the "type" attribute read from the XML and are also what
// GetAttributeDataType answers, so changing one alters both what is accepted on reading and what
// callers see.
const char* const kString = "GenericString";
const char* const kSimpleList = "GenericSimpleList";
const char* const kNameValueList = "GenericNameValueList";
const char* const kTable = "GenericTable";
const char* const kObject = "GenericObject";
// Has no Kind and no place in kKindTypes: HeldOf answers false for such an element, so it shows up
// in no list and no lookup.
const char* const kObjectList = "GenericObjectList";

// The data type texts of the kinds, in the order of QKTENodeAttributesOnNode::Kind.
const char* const kKindTypes[] = {kString, kSimpleList, kNameValueList, kTable, kObject};

// The names the node looks for in its tree.
struct NodeStoreNames {
  // Entered in the name table once, so that a walk compares ids instead of texts.
  QKTXmlName a = QKTXmlNameOf("a");
  QKTXmlName name = QKTXmlNameOf("name");
  QKTXmlName type = QKTXmlNameOf("type");
  // The object element of an object attribute is tagged "o" or, when there is no "o", "embedded";
  // AddObjectAttribute looks for them in that order.
  QKTXmlName o = QKTXmlNameOf("o");
  QKTXmlName embedded = QKTXmlNameOf("embedded");
  // The data type texts of the kinds, in the order of QKTENodeAttributesOnNode::Kind, and of the
  // object lists (accepted and not kept).
  QKTXmlName kindTypes[5] = {QKTXmlNameOf(kString), QKTXmlNameOf(kSimpleList), QKTXmlNameOf(kNameValueList),
                             QKTXmlNameOf(kTable), QKTXmlNameOf(kObject)};
  QKTXmlName objectList = QKTXmlNameOf(kObjectList);
};
// Made at the first call and not at load time, so it does not depend on the order in which static
// objects of other sources are built. Making it enters the type texts in the name table; that is
// why a type text the table does not know can be taken as none of the kinds.
const NodeStoreNames& StoreNames() {
  static const NodeStoreNames s_Names;
  return s_Names;
}
}  // namespace

QKTENodeAttributesOnNode::QKTENodeAttributesOnNode() {}

// The views and nested nodes go with the tree.
QKTENodeAttributesOnNode::~QKTENodeAttributesOnNode() { CleanUpLists(); }

// Empties the side block but leaves m_Xml and the handed-out element alone. Every view pointer
// given out earlier is dead afterwards, so callers of the Get...Ptr methods must ask again once
// the node's XML has been replaced.
void QKTENodeAttributesOnNode::CleanUpLists() {
  // The views first: they point into the trees.
  if (m_pRare) {
    for (const Rare::View& view : m_pRare->views) FreeView(view.kind, view.pView);
    m_pRare->views.clear();
    m_pRare->looseAttrs.clear();
    // These are element ids of the present tree; kept past a change of tree, they would hide
    // whichever elements of the new one have the same ids.
    m_pRare->untaken.clear();
  }
  DropRareIfEmpty();
}

// Makes the side block at the first need, so a node whose values are just read from the tree does
// without it. Code that merely looks tests m_pRare instead of calling this. The reference is good
// until DropRareIfEmpty gives the block back.
QKTENodeAttributesOnNode::Rare& QKTENodeAttributesOnNode::RareParts() {
  if (!m_pRare) m_pRare = std::make_unique<Rare>();
  return *m_pRare;
}

// The handed-out element counts as content too: while it is held the block stays, even with the
// three lists empty.
void QKTENodeAttributesOnNode::DropRareIfEmpty() {
  if (m_pRare && m_pRare->looseAttrs.empty() && m_pRare->views.empty() && m_pRare->untaken.empty() &&
      !m_pRare->spHandedOut)
    m_pRare.reset();
}

// The place means two things: for a loose attribute it is the index of its own tree in looseAttrs,
// otherwise the id of its element in m_Xml. With loose set and place 2 the answer is the third
// loose tree. A loose Held comes from a walk of looseAttrs, so the side block exists and is not
// tested here.
QKTXmlTree& QKTENodeAttributesOnNode::TreeOf(const Held& iHeld) {
  return iHeld.loose ? *m_pRare->looseAttrs[iHeld.place] : m_Xml;
}

const QKTXmlTree& QKTENodeAttributesOnNode::TreeOf(const Held& iHeld) const {
  return iHeld.loose ? *m_pRare->looseAttrs[iHeld.place] : m_Xml;
}

// Turns an element met in a walk into a name and a kind. False means that the node does not answer
// for the element: it has no name, its name is not in the table, or its type is none of the five
// kinds. Place and loose are left for the caller to fill in. The lookups use QKTXmlNameFind and
// not QKTXmlNameOf, so reading adds no names to the table.
bool QKTENodeAttributesOnNode::HeldOf(const QKTXmlTree::ChildElement& iElement, Held* pHeld) {
  if (!iElement.hasFirst) return false;
  const NodeStoreNames& names = StoreNames();
  // A name or type held as a text (a long one, or the name table full for values) is looked up
  // by its text; a taken attribute's name was entered when it was taken.
  pHeld->name = iElement.firstName ? iElement.firstName : QKTXmlNameFind(iElement.first);
  if (!pHeld->name) return false;
  // An element without a type is a string attribute, the same default as in TakeAttribute.
  if (!iElement.hasSecond) {
    pHeld->kind = kStringKind;
    return true;
  }
  const QKTXmlName type = iElement.secondName ? iElement.secondName : QKTXmlNameFind(iElement.second);
  // The index in kindTypes is the kind itself: "GenericTable" matches entry 3, which is
  // kTableKind. A type of 0, a text the table does not hold, matches nothing.
  for (unsigned char kind = kStringKind; kind <= kObjectKind; ++kind)
    if (type && type == names.kindTypes[kind]) {
      pHeld->kind = static_cast<Kind>(kind);
      return true;
    }
  return false;
}

// Calls iVisit for the held attributes in order until it answers false. A node with a tree has its
// "a" children walked; the loose attributes are walked when the tree is empty, so the two sources
// are not mixed. iOnlyName merely saves work: an element whose name is held as a text, and every
// loose attribute, reaches iVisit whatever its name, so the visitor must still compare names.
template <class Visit>
void QKTENodeAttributesOnNode::ForEachHeld(Visit iVisit, QKTXmlName iOnlyName) const {
  const NodeStoreNames& names = StoreNames();
  if (!m_Xml.IsEmpty()) {
    // Null when nothing was refused, which spares the search below for each element.
    const std::vector<QKTXmlTree::Id>* pUntaken = m_pRare && !m_pRare->untaken.empty() ? &m_pRare->untaken : nullptr;
    m_Xml.ForEachChildElement(QKTXmlTree::kRoot, names.a, names.name, names.type,
                              [&](const QKTXmlTree::ChildElement& iElement) {
                                // Another name held as a name: not the one looked for.
                                if (iOnlyName && iElement.firstName && iElement.firstName != iOnlyName) return true;
                                Held held;
                                if (!HeldOf(iElement, &held)) return true;
                                // A refused element stays in the tree, since the tree is the
                                // node's XML, but it must not appear as an attribute.
                                if (pUntaken && std::find(pUntaken->begin(), pUntaken->end(), iElement.id) !=
                                                    pUntaken->end())
                                  return true;
                                held.place = iElement.id;
                                held.loose = false;
                                return iVisit(static_cast<const Held&>(held));
                              });
    return;
  }
  if (!m_pRare) return;
  for (size_t i = 0; i < m_pRare->looseAttrs.size(); ++i) {
    const QKTXmlTree& tree = *m_pRare->looseAttrs[i];
    // A loose tree is the "a" element itself, so its root is read as if it were a child of the
    // node's element. The two name ids stay 0, which makes HeldOf look both up by their texts.
    QKTXmlTree::ChildElement root{QKTXmlTree::kRoot, false, false, 0, 0, std::string_view(), std::string_view()};
    root.hasFirst = tree.FindAttr(QKTXmlTree::kRoot, names.name, &root.first);
    root.hasSecond = tree.FindAttr(QKTXmlTree::kRoot, names.type, &root.second);
    Held held;
    if (!HeldOf(root, &held)) continue;
    held.place = static_cast<uint32_t>(i);
    held.loose = true;
    if (!iVisit(static_cast<const Held&>(held))) return;
  }
}

// Stops at the first match, which is enough because TakeAttribute refuses a name already in use.
// With ibAnyKind set iKind is ignored, and callers pass kStringKind to fill the place. When
// nothing matches, *pHeld is left untouched.
bool QKTENodeAttributesOnNode::FindHeldNamed(QKTXmlName iName, bool ibAnyKind, Kind iKind, Held* pHeld) const {
  bool bFound = false;
  ForEachHeld(
      [&](const Held& iHeld) {
        if (iHeld.name != iName || (!ibAnyKind && iHeld.kind != iKind)) return true;
        *pHeld = iHeld;
        bFound = true;
        return false;
      },
      iName);
  return bFound;
}

// A name the table does not hold is the name of no attribute.
bool QKTENodeAttributesOnNode::FindHeld(const CATUnicodeString& iusName, Held* pHeld) const {
  // With neither a tree nor a side block there is nothing to find, so the name lookup is saved.
  if (m_Xml.IsEmpty() && !m_pRare) return false;
  const QKTXmlName name = QKTXmlNameFind(iusName.StdString());
  return name && FindHeldNamed(name, true, kStringKind, pHeld);
}

// The kind is part of the question: a name held as a string is not found when asked for as a
// table.
bool QKTENodeAttributesOnNode::FindHeldOfKind(Kind iKind, const CATUnicodeString& iusName, Held* pHeld) const {
  if (m_Xml.IsEmpty() && !m_pRare) return false;
  const QKTXmlName name = QKTXmlNameFind(iusName.StdString());
  return name && FindHeldNamed(name, false, iKind, pHeld);
}

// NULL when no attribute has both this name and this kind. The cast is unchecked, so View must be
// the class that ViewOf makes for iKind.
template <class View>
View* QKTENodeAttributesOnNode::FindView(Kind iKind, const CATUnicodeString& iusName) {
  Held held;
  return FindHeldOfKind(iKind, iusName, &held) ? static_cast<View*>(ViewOf(held)) : NULL;
}

// Makes a view for every attribute of the kind that has none yet, and these stay with the node
// until CleanUpLists. ViewOf may create the side block during the walk, which does no harm: it
// adds to the views, while the walk goes over the tree or the loose attributes.
template <class View>
void QKTENodeAttributesOnNode::ListViews(Kind iKind, CATListPtr<View>* pViews) {
  pViews->RemoveAll();
  ForEachHeld([&](const Held& iHeld) {
    if (iHeld.kind == iKind) pViews->Append(static_cast<View*>(ViewOf(iHeld)));
    return true;
  });
}

// Reads names straight from the walk and makes no views, so asking for names leaves the node as it
// was.
void QKTENodeAttributesOnNode::ListNames(Kind iKind, CATListValCATUnicodeString* pNames) const {
  pNames->RemoveAll();
  ForEachHeld([&](const Held& iHeld) {
    if (iHeld.kind == iKind) pNames->Append(CATUnicodeString(QKTXmlNameText(iHeld.name)));
    return true;
  });
}

// Set the key before the XML: AddObjectAttribute builds the keys of nested nodes from the key as
// it stands at that moment, and a later change does not reach them. The CATIA attributes are
// looked up by this key as well, so a new key leads to another set.
HRESULT QKTENodeAttributesOnNode::SetKey(const CATUnicodeString& iusKey) {
  // The same text keeps its block (and whoever shares it keeps sharing it).
  if (!m_Key || m_Key.Text() != iusKey) m_Key = QKTNodeKey::Make(iusKey);
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetKey(CATUnicodeString* pusKey) {
  QKT_ASSERT(pusKey != NULL);
  *pusKey = Key();
  QKT_RETURN_OK;
}

// Built from the tree, in a document of its own and in no tree: what the caller does with it
// does not reach the node's attributes. The node keeps it for readers of what else the element
// holds (a relation's parent classes).
HRESULT QKTENodeAttributesOnNode::GetXmlElement(CATIDOMElement_var* pspIDOMElement) {
  QKT_ASSERT(pspIDOMElement != NULL);
  // A node with loose attributes alone has no element either: the answer is then a null element
  // and success.
  if (m_Xml.IsEmpty()) {
    *pspIDOMElement = NULL_var;
    QKT_RETURN_OK;
  }
  CATIDOMElement_var spBuilt;
  QKT_CHECK_HR(m_Xml.Build(QKTXmlTree::kRoot, &spBuilt), "QKTXmlTree::Build");
  // Holding the element creates the side block if needed and keeps it until the next SetXmlElement
  // or SetXmlTree, or the node's end.
  RareParts().spHandedOut = spBuilt;
  *pspIDOMElement = spBuilt;
  QKT_RETURN_OK;
}

// Replaces the whole content: loose attributes and views go before the new element is read, and a
// failure further on does not bring them back. When one of the attributes is refused, the ones
// before it are held and FirstUntakenAttributeName tells where the reading stopped.
HRESULT QKTENodeAttributesOnNode::SetXmlElement(const CATIDOMElement_var& ispIDOMElement) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetXmlElement", 0);
  // A node bound to nothing would answer every later call with a null element.
  QKT_ASSERT(!!ispIDOMElement);
  // Let go before CleanUpLists, since DropRareIfEmpty keeps the side block for as long as an
  // element is held in it.
  if (m_pRare) m_pRare->spHandedOut = NULL_var;
  CleanUpLists();
  QKT_CHECK_HR(m_Xml.Assign(ispIDOMElement), "QKTXmlTree::Assign");
  QKT_CHECK_HR(TakeRootAttributes(), "TakeRootAttributes");
  QKT_RETURN_OK;
}

// Does the same as SetXmlElement for a tree already read, without going through a DOM element. The
// caller's tree is taken over by a swap and comes back empty, also when an attribute is refused
// afterwards.
HRESULT QKTENodeAttributesOnNode::SetXmlTree(QKTXmlTree& ioTree) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetXmlTree", 0);
  QKT_ASSERT(!ioTree.IsEmpty());
  if (m_pRare) m_pRare->spHandedOut = NULL_var;
  CleanUpLists();
  m_Xml.Swap(ioTree);
  // After the swap ioTree holds the node's former tree; clearing it here keeps the caller from
  // taking it for its own.
  ioTree.Clear();
  QKT_CHECK_HR(TakeRootAttributes(), "TakeRootAttributes");
  QKT_RETURN_OK;
}

// The front of the list is the attribute that was refused; the ones behind it were not tried. The
// answer is empty when nothing was refused, and also when the refused element has no name, which
// is itself a reason to refuse it.
CATUnicodeString QKTENodeAttributesOnNode::FirstUntakenAttributeName() const {
  if (!m_pRare || m_pRare->untaken.empty()) return CATUnicodeString();
  std::string_view name;
  if (!m_Xml.FindAttr(m_pRare->untaken.front(), StoreNames().name, &name)) return CATUnicodeString();
  return CATUnicodeString(std::string(name));
}

// The "a" children in order, each checked against the ones before it; when one is refused, it and
// the ones after it are not taken (the ones before stay the node's attributes). Their names and
// types are read in one pass first; taking an object attribute changes the tree below its "a"
// element, never the root's children, so the elements stay where they are.
HRESULT QKTENodeAttributesOnNode::TakeRootAttributes() {
  const NodeStoreNames& names = StoreNames();
  std::vector<QKTXmlTree::ChildElement> Found;
  m_Xml.ForEachChildElement(QKTXmlTree::kRoot, names.a, names.name, names.type,
                            [&](const QKTXmlTree::ChildElement& iElement) {
                              // The count of the root's children is an upper bound for its "a"
                              // elements. Reserving at the first match means that a root without
                              // any allocates nothing.
                              if (Found.empty()) Found.reserve(m_Xml.ChildCount(QKTXmlTree::kRoot));
                              // The copy may carry texts that point into the tree. TakeAttribute
                              // uses just the id, the flags and the name ids of what it is given
                              // and reads texts from the tree again, so these need not outlast a
                              // change of the tree.
                              Found.push_back(iElement);
                              return true;
                            });
  // The names taken so far (an object attribute's nested node takes its own meanwhile).
  std::vector<QKTXmlName> Taken;
  Taken.reserve(Found.size());
  // Asks the names taken so far and not FindHeld: the elements are in the tree already, so a walk
  // would meet the very element being checked and refuse it as a duplicate of itself.
  const auto IsTaken = [&](QKTXmlName iName) { return std::find(Taken.begin(), Taken.end(), iName) != Taken.end(); };
  for (size_t i = 0; i < Found.size(); ++i) {
    QKTXmlName taken = 0;
    const HRESULT hr = TakeAttribute(m_Xml, Found[i], IsTaken, &taken);
    if (FAILED(hr)) {
      // With five "a" elements and the third refused, the ids of the third, fourth and fifth go in
      // here, and the first two remain the node's attributes.
      std::vector<QKTXmlTree::Id>& untaken = RareParts().untaken;
      for (size_t j = i; j < Found.size(); ++j) untaken.push_back(Found[j].id);
      QKT_CHECK_HR(hr, "SetAttributeAsXmlNode");
    }
    // An object list succeeds with 0 here, because it is accepted without becoming an attribute.
    if (taken) Taken.push_back(taken);
  }
  QKT_RETURN_OK;
}

namespace {
// Raw memory for one view, from the pool of that view class or from the global heap. It must go
// back through ReleaseViewBlock with the same class, since each class has its own pool.
template <class View>
void* ViewBlock() {
  return QKT_NODE_BLOCK_POOL_ON ? QKTPoolOf<View>().Allocate() : ::operator new(sizeof(View));
}
template <class View>
void ReleaseViewBlock(void* ipBlock) {
  if (QKT_NODE_BLOCK_POOL_ON)
    QKTPoolOf<View>().Free(ipBlock);
  else
    ::operator delete(ipBlock);
}
// View must be the class the view was made as: it decides which destructor runs and which pool
// gets the block back.
template <class View>
void FreeViewOf(QKTNodeAttr* ipView) {
  View* pView = static_cast<View*>(ipView);
  pView->~View();
  ReleaseViewBlock<View>(pView);
}
}  // namespace

// The kind stored beside the view picks its class. A new kind needs a case here and one in ViewOf;
// without the case here its views would be dropped from the list with their memory still taken.
void QKTENodeAttributesOnNode::FreeView(Kind iKind, QKTNodeAttr* ipView) {
  if (!ipView) return;
  switch (iKind) {
    case kStringKind:
      FreeViewOf<QKTStringAttr>(ipView);
      break;
    case kSimpleListKind:
      FreeViewOf<QKTSimpleListAttr>(ipView);
      break;
    case kNameValueListKind:
      FreeViewOf<QKTNameValueListAttr>(ipView);
      break;
    case kTableKind:
      FreeViewOf<QKTTableAttr>(ipView);
      break;
    case kObjectKind:
      FreeViewOf<QKTObjectAttr>(ipView);
      break;
  }
}

template <class View, class... Args>
QKTNodeAttr* QKTENodeAttributesOnNode::MakeView(Args... iArgs) {
  void* pBlock = ViewBlock<View>();
  // When a constructor throws in a placement new, the language does not release the block, so it
  // is given back here before the exception goes on.
  try {
    return new (pBlock) View(iArgs...);
  } catch (...) {
    ReleaseViewBlock<View>(pBlock);
    throw;
  }
}

// A place alone does not name an attribute: element id 3 of the tree and loose attribute number 3
// are different ones, so the loose flag is compared too.
QKTNodeAttr* QKTENodeAttributesOnNode::KeptViewOf(const Held& iHeld) const {
  if (m_pRare)
    for (const Rare::View& view : m_pRare->views)
      if (view.place == iHeld.place && view.loose == iHeld.loose) return view.pView;
  return NULL;
}

// Gives the same pointer for the same attribute until CleanUpLists, because a view once made is
// found again by KeptViewOf. The node owns the view; callers just use it.
QKTNodeAttr* QKTENodeAttributesOnNode::ViewOf(const Held& iHeld) {
  if (QKTNodeAttr* pKept = KeptViewOf(iHeld)) return pKept;
  QKTNodeAttr* pView = NULL;
  QKTXmlTree& tree = TreeOf(iHeld);
  const QKTXmlTree::Id elem = ElementOf(iHeld);
  // The view gets the address of the tree and the id of the element, not a copy of the content,
  // which ties its life to that tree.
  const QKTStoredAttr stored{&tree, elem};
  switch (iHeld.kind) {
    case kStringKind:
      pView = MakeView<QKTStringAttr>(stored);
      break;
    case kSimpleListKind:
      pView = MakeView<QKTSimpleListAttr>(stored);
      break;
    case kNameValueListKind:
      pView = MakeView<QKTNameValueListAttr>(stored);
      break;
    case kTableKind:
      pView = MakeView<QKTTableAttr>(stored);
      break;
    case kObjectKind: {
      // The embedded node stands in the "a" element in the place of its object element.
      CATBaseUnknown_var spObject;
      const size_t nChildren = tree.ChildCount(elem);
      // Ends at the first embedded child; AddObjectAttribute puts at most one into an attribute.
      for (size_t i = 0; i < nChildren && !spObject; ++i) {
        const QKTXmlTree::Child child = tree.ChildAt(elem, i);
        if (child.kind == QKTXmlTree::kEmbedded) spObject = tree.Embedded(child);
      }
      pView = MakeView<QKTObjectAttr>(stored, &spObject);
      break;
    }
  }
  Rare& rare = RareParts();
  // Until it is in the list the view has no owner. If the list cannot grow, the view is freed
  // here, and a side block made just for it is dropped again.
  try {
    rare.views.push_back(Rare::View{iHeld.place, iHeld.loose, iHeld.kind, pView});
  } catch (...) {
    FreeView(iHeld.kind, pView);
    DropRareIfEmpty();
    throw;
  }
  return pView;
}

// Adds one attribute to what the node already holds. The element is read into a tree of its own,
// checked there by TakeAttribute, and joined to the node last of all.
HRESULT QKTENodeAttributesOnNode::SetAttributeAsXmlNode(const CATIDOMElement_var& ispIDOMElementOnAttribute) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetAttributeAsXmlNode", 0);
  CATIDOMElement_var spIDOMElement(ispIDOMElementOnAttribute);
  QKT_CHECK_VAR(spIDOMElement);
  // Held by pointer because a loose attribute's views keep the address of its tree: when
  // looseAttrs grows, the pointers move and the trees stay where they are.
  std::unique_ptr<QKTXmlTree> pAttrXml;
  QKT_CHECK_HR(QKTXmlTree::Read(spIDOMElement, &pAttrXml), "QKTXmlTree::Read");
  // Checked as a tree of its own first: an attribute refused leaves the node as it was.
  QKTXmlName taken = 0;
  // A walk of the held attributes is the right test here, unlike in TakeRootAttributes: the new
  // element is not yet part of the node and cannot be mistaken for its own duplicate.
  const auto IsDefined = [&](QKTXmlName iName) {
    Held held;
    return FindHeldNamed(iName, true, kStringKind, &held);
  };
  QKT_CHECK_HR(TakeAttribute(*pAttrXml, ReadAttribute(*pAttrXml, QKTXmlTree::kRoot), IsDefined, &taken),
               "TakeAttribute");
  // The attribute becomes the last child of the node's element; a node without one keeps it
  // loose.
  if (!m_Xml.IsEmpty())
    m_Xml.AppendTree(QKTXmlTree::kRoot, *pAttrXml);
  else
    RareParts().looseAttrs.push_back(std::move(pAttrXml));
  QKT_RETURN_OK;
}

// Fills in whether a name and a type are present and leaves ids and texts empty, so TakeAttribute
// fetches the texts from the tree itself. Serves elements that do not come from a walk.
QKTXmlTree::ChildElement QKTENodeAttributesOnNode::ReadAttribute(const QKTXmlTree& iTree, QKTXmlTree::Id iAttrElement) {
  const NodeStoreNames& names = StoreNames();
  QKTXmlTree::ChildElement read{iAttrElement, false, false, 0, 0, std::string_view(), std::string_view()};
  read.hasFirst = iTree.FindAttr(iAttrElement, names.name, nullptr);
  read.hasSecond = iTree.FindAttr(iAttrElement, names.type, nullptr);
  return read;
}

template <class IsDefined>
HRESULT QKTENodeAttributesOnNode::TakeAttribute(QKTXmlTree& ioTree, const QKTXmlTree::ChildElement& iRead,
                                                IsDefined iIsDefined, QKTXmlName* pTaken) {
  // The tree is the store, so taking an attribute means checking its name and type, entering its
  // name in the name table and, for an object attribute, embedding the nested node. *pTaken is the
  // name's id on success, and 0 for a refused attribute or an object list.
  const NodeStoreNames& names = StoreNames();
  *pTaken = 0;
  const QKTXmlTree::Id attrElement = iRead.id;
  const CATBoolean bHasNameAttribute = iRead.hasFirst;
  QKT_ASSERT(bHasNameAttribute);
  // The name's id when the tree holds the name so, else its text from the tree.
  std::string_view name;
  if (iRead.firstName)
    name = QKTXmlNameText(iRead.firstName);
  else
    ioTree.FindAttr(attrElement, names.name, &name);
  const QKTXmlName known = iRead.firstName ? iRead.firstName : QKTXmlNameFind(name);
  // A name the table does not know cannot be in use on this node, because taking an attribute
  // enters its name; iIsDefined is then not asked.
  const unsigned char bAttributeIsAlreadyDefined = (known && iIsDefined(known)) ? 1 : 0;
  QKT_ASSERT(bAttributeIsAlreadyDefined == FALSE);
  // The data type, "GenericString" without one; a text the name table does not hold is none of
  // the kinds (their texts are entered with the store's names).
  QKTXmlName type = names.kindTypes[kStringKind];
  // A type that is present but unknown sets the id to 0 and does not fall back to the string kind;
  // it ends in the refusal below.
  if (iRead.hasSecond) {
    if (iRead.secondName) {
      type = iRead.secondName;
    } else {
      std::string_view text;
      ioTree.FindAttr(attrElement, names.type, &text);
      type = QKTXmlNameFind(text);
    }
  }

  // Attribute names are the schema's: a small set, held once.
  Held held;
  // The name has to be in the table from here on: HeldOf only looks names up, so an attribute
  // whose name was never entered would stay in the tree and be found by no walk.
  held.name = known ? known : QKTXmlNameOf(name);
  QKT_CHECK_VAR(held.name);
  // Nothing to do for these four: their content is read from the tree when someone asks for it.
  if (type && (type == names.kindTypes[kStringKind] || type == names.kindTypes[kSimpleListKind] ||
               type == names.kindTypes[kNameValueListKind] || type == names.kindTypes[kTableKind])) {
  } else if (type && type == names.kindTypes[kObjectKind]) {
    // A copy, since name may point into the tree that AddObjectAttribute is about to change.
    const CATUnicodeString usName{std::string(name)};
    QKT_CHECK_HR(AddObjectAttribute(ioTree, attrElement, usName), "AddObjectAttribute");
  } else if (type && type == names.objectList) {
    // Object lists are accepted and not kept.
    QKT_RETURN_OK;
  } else {
    QKT_ASSERT(FALSE);
  }
  *pTaken = held.name;
  QKT_RETURN_OK;
}

// The nested node of an object attribute is a PDM object node that the session's PDM graph
// creates without entering it; without a PDM graph the attribute cannot be read. The nested
// node takes the object element as its own; the "a" element keeps, in its place, the nested
// node, whose tree is written there.
HRESULT QKTENodeAttributesOnNode::AddObjectAttribute(QKTXmlTree& ioTree, QKTXmlTree::Id iAttrElement,
                                                     const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::AddObjectAttribute", 0);
  // The nested key joins the node's key and the attribute's name: attribute "Owner" of a node with
  // key "K1" gives "K1.Owner".
  const CATUnicodeString usNestedKey = Key() + "." + iusAttrName;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKTIPdmObjNode_var spIPdmObjNode;
  QKT_CHECK_HR(spIPdmNodeCont->CreatePdmObjNode(usNestedKey, &spIPdmObjNode, 0), "spIPdmNodeCont->CreatePdmObjNode");
  QKTINodeAttributes_var spINodeAttributesOnNewPdmObjNode(spIPdmObjNode);
  QKT_CHECK_VAR(spINodeAttributesOnNewPdmObjNode);

  const NodeStoreNames& names = StoreNames();
  QKTXmlName objectTag = names.o;
  // Exactly one object element is expected: one "o", or without it one "embedded". Two of the same
  // tag, or none at all, do not pass the checks.
  size_t nObjects = ioTree.ChildElements(iAttrElement, names.o).size();
  QKT_ASSERT(nObjects <= 1);
  if (nObjects == 0) {
    objectTag = names.embedded;
    nObjects = ioTree.ChildElements(iAttrElement, names.embedded).size();
    QKT_ASSERT(nObjects == 1);
  }
  // EmbedNode wants the position among all children, whatever their kind, so the children are
  // walked again; the lists above served just to count.
  const size_t nChildren = ioTree.ChildCount(iAttrElement);
  for (size_t i = 0; i < nChildren; ++i) {
    const QKTXmlTree::Child child = ioTree.ChildAt(iAttrElement, i);
    if (child.kind != QKTXmlTree::kElement || ioTree.Tag(child.index) != objectTag) continue;
    CATIDOMElement_var spIDOMElementOnChildObjectNode;
    // The nested node is given a DOM element of its own. When it keeps its attributes as this
    // class does, it reads them by the same path, so object attributes can lie within object
    // attributes, each level adding a part to the key.
    QKT_CHECK_HR(ioTree.Build(child.index, &spIDOMElementOnChildObjectNode), "QKTXmlTree::Build");
    const bool bTaken = SUCCEEDED(spINodeAttributesOnNewPdmObjNode->SetXmlElement(spIDOMElementOnChildObjectNode));
    // Taking the element is not enough: the nested node's own tree is to be written in place of
    // the object element, so it must be a tree owner as well.
    const bool bNewObjectAttrIsValid = bTaken && dynamic_cast<QKTXmlTreeOwner*>(
                                                     static_cast<QKTINodeAttributes*>(spINodeAttributesOnNewPdmObjNode)) != NULL;
    QKT_ASSERT(bNewObjectAttrIsValid);
    ioTree.EmbedNode(iAttrElement, i, spINodeAttributesOnNewPdmObjNode);
    // The child at this position is now the embedded node and no longer an element, and there is
    // no second object element to look for.
    break;
  }
  QKT_RETURN_OK;
}

// Names come in the order of the walk, and the ToXmlString without a name list writes the
// attributes in that order.
HRESULT QKTENodeAttributesOnNode::GetAllAttributeNames(CATListValCATUnicodeString* pNames) {
  QKT_ASSERT(pNames != NULL);
  pNames->RemoveAll();
  ForEachHeld([&](const Held& iHeld) {
    pNames->Append(CATUnicodeString(QKTXmlNameText(iHeld.name)));
    return true;
  });
  QKT_RETURN_OK;
}

// A name the node does not hold is a normal answer, 0 with success, and not an error.
HRESULT QKTENodeAttributesOnNode::AttributeIsDefined(const CATUnicodeString& iusAttrName,
                                                     unsigned char* pbAttributeIsDefined) {
  QKT_ASSERT(pbAttributeIsDefined != NULL);
  Held held;
  *pbAttributeIsDefined = FindHeld(iusAttrName, &held) ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetAttributeDataType(const CATUnicodeString& iusAttrName,
                                                       CATUnicodeString* pusDataType) {
  Held held;
  // Fails without building the "not defined" error that the pointer lookups give. An attribute
  // whose XML has no type answers "GenericString", as HeldOf gives it the string kind.
  if (!FindHeld(iusAttrName, &held) || !pusDataType) QKT_RETURN_FAIL;
  *pusDataType = kKindTypes[held.kind];
  QKT_RETURN_OK;
}

// ---- Lookups ---------------------------------------------------------------------------------

CATError* QKTENodeAttributesOnNode::NotDefinedError(const CATUnicodeString& iusAttrName) {
  // The class is read from the node's own class attribute (a relation's from its relation
  // class attribute) and not through the node's interfaces: their class lookups come back here
  // when the node lacks that attribute.
  CATUnicodeString usClassAttr;
  // A node that answers QKTIPdmRelNode is a relation, and its class stands under another attribute
  // name.
  const HRESULT hrName = QKTIPdmRelNode_var(this) != NULL_var ? QKTSchemaUtil::GetRelationAttr(&usClassAttr)
                                                               : QKTSchemaUtil::GetClassAttr(&usClassAttr);
  // The message names the first of these to be had: the class in the node's own tree, the class of
  // a rep node's PDM node, the node's key. What fails on the way is passed over and its error
  // cleaned, so that the missing attribute is what gets reported.
  CATUnicodeString usClass;
  Held held;
  if (SUCCEEDED(hrName) && usClassAttr.GetLengthInChar() > 0 && FindHeldOfKind(kStringKind, usClassAttr, &held)) {
    // Read from the tree directly: reporting an error makes no view.
    std::string value;
    TreeOf(held).GetCharData(ElementOf(held), &value);
    usClass = CATUnicodeString(std::move(value));
  }
  CATError::CATCleanLastError();  // a schema without the setting: the node has no class to name
  // A rep node holds no class of its own: its PDM node's.
  QKTIRepNode_var spIRepNodeOnThis(this);
  if (usClass.GetLengthInChar() == 0 && !!spIRepNodeOnThis && FAILED(spIRepNodeOnThis->GetPdmNodeClassName(&usClass))) {
    usClass = CATUnicodeString();
    CATError::CATCleanLastError();
  }
  if (usClass.GetLengthInChar() > 0)
    return QKTMessageUtil::AttributeNotDefinedError(usClass, iusAttrName);
  return QKTMessageUtil::AttributeNotDefinedError(Key(), iusAttrName);
}

// Finds the attribute whatever its kind. The caller's pointer must be null on entry. The view it
// receives belongs to the node, must not be deleted, and is good until the node's XML is replaced
// or the node ends.
HRESULT QKTENodeAttributesOnNode::GetAttribute(const CATUnicodeString& iusAttrName, QKTNodeAttr** ppNodeAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetAttribute", 0);
  QKT_ASSERT(ppNodeAttr != NULL);
  QKT_ASSERT(*ppNodeAttr == NULL);
  Held held;
  if (FindHeld(iusAttrName, &held)) {
    *ppNodeAttr = ViewOf(held);
    QKT_RETURN_OK;
  }
  QKT_RETURN_ERROR(NotDefinedError(iusAttrName));
}

// Here and in the other typed lookups the kind must match as well: a name held as another kind
// gives the same "not defined" error as a name not held. GetAttributeDataType tells the two cases
// apart.
HRESULT QKTENodeAttributesOnNode::GetStringAttributePtr(const CATUnicodeString& iusAttrName,
                                                        QKTStringAttr** ppStringAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetStringAttributePtr", 0);
  QKT_ASSERT(ppStringAttr != NULL);
  QKT_ASSERT(*ppStringAttr == NULL);
  *ppStringAttr = FindView<QKTStringAttr>(kStringKind, iusAttrName);
  if (*ppStringAttr) QKT_RETURN_OK;
  QKT_RETURN_ERROR(NotDefinedError(iusAttrName));
}

HRESULT QKTENodeAttributesOnNode::GetSimpleListAttributePtr(const CATUnicodeString& iusAttrName,
                                                            QKTSimpleListAttr** ppSimpleListAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetSimpleListAttributePtr", 0);
  QKT_ASSERT(ppSimpleListAttr != NULL);
  QKT_ASSERT(*ppSimpleListAttr == NULL);
  *ppSimpleListAttr = FindView<QKTSimpleListAttr>(kSimpleListKind, iusAttrName);
  if (*ppSimpleListAttr) QKT_RETURN_OK;
  QKT_RETURN_ERROR(NotDefinedError(iusAttrName));
}

HRESULT QKTENodeAttributesOnNode::GetNameValueListAttributePtr(const CATUnicodeString& iusAttrName,
                                                               QKTNameValueListAttr** ppNameValueListAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetNameValueListAttributePtr", 0);
  QKT_ASSERT(ppNameValueListAttr != NULL);
  QKT_ASSERT(*ppNameValueListAttr == NULL);
  *ppNameValueListAttr = FindView<QKTNameValueListAttr>(kNameValueListKind, iusAttrName);
  if (*ppNameValueListAttr) QKT_RETURN_OK;
  QKT_RETURN_ERROR(NotDefinedError(iusAttrName));
}

// For a passing use of a list: a view already kept is used again, otherwise one is built in the
// caller's optional and not filed with the node. The result then lives no longer than *pTemporary,
// nor than the tree it points into. NULL, without an error, when there is no such list.
QKTNameValueListAttr* QKTENodeAttributesOnNode::NameValueListForUse(const CATUnicodeString& iusAttrName,
                                                                    std::optional<QKTNameValueListAttr>* pTemporary) {
  Held held;
  if (!FindHeldOfKind(kNameValueListKind, iusAttrName, &held)) return NULL;
  if (QKTNodeAttr* pKept = KeptViewOf(held)) return static_cast<QKTNameValueListAttr*>(pKept);
  pTemporary->emplace(QKTStoredAttr{&TreeOf(held), ElementOf(held)});
  return &**pTemporary;
}

HRESULT QKTENodeAttributesOnNode::GetTableAttributePtr(const CATUnicodeString& iusAttrName,
                                                       QKTTableAttr** ppTableAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetTableAttributePtr", 0);
  QKT_ASSERT(ppTableAttr != NULL);
  QKT_ASSERT(*ppTableAttr == NULL);
  *ppTableAttr = FindView<QKTTableAttr>(kTableKind, iusAttrName);
  if (*ppTableAttr) QKT_RETURN_OK;
  QKT_RETURN_ERROR(NotDefinedError(iusAttrName));
}

HRESULT QKTENodeAttributesOnNode::GetObjectAttributePtr(const CATUnicodeString& iusAttrName,
                                                        QKTObjectAttr** ppObjectAttr) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetObjectAttributePtr", 0);
  QKT_ASSERT(ppObjectAttr != NULL);
  QKT_ASSERT(*ppObjectAttr == NULL);
  *ppObjectAttr = FindView<QKTObjectAttr>(kObjectKind, iusAttrName);
  if (*ppObjectAttr) QKT_RETURN_OK;
  QKT_RETURN_ERROR(NotDefinedError(iusAttrName));
}

// This and the four name lists after it empty the caller's list first and make no views, so they
// are the cheaper choice when the names are enough.
HRESULT QKTENodeAttributesOnNode::GetStringAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetStringAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kStringKind, pNames);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetSimpleListAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetSimpleListAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kSimpleListKind, pNames);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetNameValueListAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetNameValueListAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kNameValueListKind, pNames);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetTableAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetTableAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kTableKind, pNames);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetObjectAttributeNames(CATListValCATUnicodeString* pNames) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetObjectAttributeNames", 0);
  QKT_ASSERT(pNames != NULL);
  ListNames(kObjectKind, pNames);
  QKT_RETURN_OK;
}

// Unlike the name lists, this and the next four make and keep a view per attribute. The lists hold
// the node's own pointers, which follow the same rule of life as those of GetAttribute.
HRESULT QKTENodeAttributesOnNode::GetStringAttributes(CATListPtrQKTStringAttr* pStringAttrs) {
  QKT_ASSERT(pStringAttrs != NULL);
  ListViews(kStringKind, pStringAttrs);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetSimpleListAttributes(CATListPtrQKTSimpleListAttr* pSimpleListAttrs) {
  QKT_ASSERT(pSimpleListAttrs != NULL);
  ListViews(kSimpleListKind, pSimpleListAttrs);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetNameValueListAttributes(CATListPtrQKTNameValueListAttr* pNameValueListAttrs) {
  QKT_ASSERT(pNameValueListAttrs != NULL);
  ListViews(kNameValueListKind, pNameValueListAttrs);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetTableAttributes(CATListPtrQKTTableAttr* pTableAttrs) {
  QKT_ASSERT(pTableAttrs != NULL);
  ListViews(kTableKind, pTableAttrs);
  QKT_RETURN_OK;
}
HRESULT QKTENodeAttributesOnNode::GetObjectAttributes(CATListPtrQKTObjectAttr* pObjectAttrs) {
  QKT_ASSERT(pObjectAttrs != NULL);
  ListViews(kObjectKind, pObjectAttrs);
  QKT_RETURN_OK;
}

// Walks in the same order as GetStringAttributeNames, so entry i of both lists is the same
// attribute as long as nothing is changed between the two calls.
HRESULT QKTENodeAttributesOnNode::GetStringAttributeValues(CATListValCATUnicodeString* pValues) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetStringAttributeValues", 0);
  QKT_ASSERT(pValues);
  pValues->RemoveAll();
  ForEachHeld([&](const Held& iHeld) {
    if (iHeld.kind != kStringKind) return true;
    std::string value;
    TreeOf(iHeld).GetCharData(ElementOf(iHeld), &value);
    pValues->Append(CATUnicodeString(std::move(value)));
    return true;
  });
  QKT_RETURN_OK;
}

// ---- String values ---------------------------------------------------------------------------

HRESULT QKTENodeAttributesOnNode::GetStringAttributeValue(const CATUnicodeString& iusAttrName,
                                                          CATUnicodeString* pusAttrValue,
                                                          unsigned char ibUseFirstSimpleListValue,
                                                          unsigned char ibUseDataSourceDisplayText) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetStringAttributeValue", 0);
  QKT_ASSERT(pusAttrValue != NULL);
  // Read from the store; the view is made only to report a missing attribute.
  Held held;
  const bool bHeld = FindHeldOfKind(kStringKind, iusAttrName, &held);
  QKTStringAttr* pStringAttr = NULL;
  // Called for its error: the same lookup has just found nothing, so no view comes of it.
  const HRESULT hrLookup = bHeld ? S_OK : GetStringAttributePtr(iusAttrName, &pStringAttr);
  if (FAILED(hrLookup) || !bHeld) {
    if (!ibUseFirstSimpleListValue) return hrLookup;  // the missing attribute's error, unchanged
    // The name may be held as a simple list instead, and then its first value stands for the
    // whole; its values are counted from 1. An empty list is a success that leaves *pusAttrValue
    // as it was. The display text is not looked up for a value found this way.
    QKTSimpleListAttr* pSimpleListAttr = NULL;
    QKT_CHECK_HR(GetSimpleListAttributePtr(iusAttrName, &pSimpleListAttr), "GetSimpleListAttributePtr");
    int size = 0;
    QKT_CHECK_HR(pSimpleListAttr->GetSize(&size), "pSimpleListAttr->GetSize");
    if (size > 0) QKT_CHECK_HR(pSimpleListAttr->GetValue(1, pusAttrValue), "pSimpleListAttr->GetValue");
    QKT_RETURN_OK;
  }
  std::string value;
  TreeOf(held).GetCharData(ElementOf(held), &value);
  *pusAttrValue = CATUnicodeString(std::move(value));
  if (!ibUseDataSourceDisplayText) QKT_RETURN_OK;

  // The display value of the schema's data source, when the schema asks for them.
  unsigned char bShowNlsValues = 0;
  // From here on the raw value is already in *pusAttrValue, and whatever the schema lacks (the
  // setting, the attribute, its data source) leaves it there with success. An entry with an empty
  // display name does not replace it either.
  if (FAILED(QKTSchemaUtil::ShowDataSourceNlsValues(&bShowNlsValues)) || !bShowNlsValues) QKT_RETURN_OK;
  QKTSchemaAttribute* pSchemaAttribute = NULL;
  if (FAILED(QKTSchemaUtil::GetAttributePtr(iusAttrName, &pSchemaAttribute, 0)) || !pSchemaAttribute) QKT_RETURN_OK;
  const CATUnicodeString& usDataSourceName = pSchemaAttribute->GetDataSourceName();
  if (usDataSourceName.GetLengthInChar() == 0) QKT_RETURN_OK;
  QKTSchemaDataSource* pDataSource = NULL;
  if (FAILED(QKTSchemaUtil::GetDataSourcePtr(usDataSourceName, &pDataSource)) || !pDataSource) QKT_RETURN_OK;
  const int count = pDataSource->GetValuesCount();
  for (int i = 1; i <= count; ++i) {
    QKTSchemaValue* pValue = NULL;
    if (FAILED(pDataSource->GetValuePtr(i, &pValue)) || !pValue) {
      CATUnicodeString usIndex;
      usIndex.BuildFromNum(i);
      QKT_TRACE("QKTENodeAttributesOnNode::GetStringAttributeValue -> pDataSource->GetValuePtr (" + usIndex + ") !");
      continue;
    }
    const CATUnicodeString usDisplayName = pValue->GetDisplayName();
    if (pValue->GetName() == *pusAttrValue && usDisplayName.GetLengthInChar() > 0) {
      const CATUnicodeString usNew = QKTSchemaUtil::GetCurrentSchemaNlsString(usDisplayName);
      QKT_TRACE("QKTENodeAttributesOnNode::GetStringAttributeValue -> changing attribute value from '" +
                *pusAttrValue + "' to '" + usNew + "'.");
      *pusAttrValue = usNew;
    }
  }
  QKT_RETURN_OK;
}

// Changes an existing string attribute through its view and creates none; a new one goes through
// AddStringAttributeValue.
HRESULT QKTENodeAttributesOnNode::SetStringAttributeValue(const CATUnicodeString& iusAttrName,
                                                          const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetStringAttributeValue", 0);
  QKTStringAttr* pStringAttr = NULL;
  QKT_CHECK_HR(GetStringAttributePtr(iusAttrName, &pStringAttr), "GetStringAttributePtr");
  QKT_CHECK_HR(pStringAttr->SetValue(iusAttrValue), "pStringAttr->SetValue");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::AddStringAttributeValue(const CATUnicodeString& iusAttrName,
                                                          const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::AddStringAttributeValue", 0);
  unsigned char bAttributeIsDefined = 0;
  QKT_CHECK_HR(AttributeIsDefined(iusAttrName, &bAttributeIsDefined), "AttributeIsDefined");
  QKT_ASSERT(bAttributeIsDefined == FALSE);
  // A new "a" child of the node's element, its text the value (none for the empty value).
  QKT_CHECK_VAR(GetXmlTree());
  const NodeStoreNames& names = StoreNames();
  // The element gets no type, which makes it a string attribute when it is read back.
  const QKTXmlTree::Id newAttributeXml = m_Xml.AppendTextElement(QKTXmlTree::kRoot, names.a, names.name,
                                                                 iusAttrName.StdString(), iusAttrValue.StdString());
  QKTXmlName taken = 0;
  // The test for duplicates answers false because AttributeIsDefined has ruled the name out above,
  // while a walk would now meet the new element itself. The call is still needed: it enters the
  // name in the table, without which the value could not be found.
  QKT_CHECK_HR(TakeAttribute(m_Xml, ReadAttribute(m_Xml, newAttributeXml), [](QKTXmlName) { return false; }, &taken),
               "SetAttributeAsXmlNode");
  CATUnicodeString usValueForCheck;
  QKT_CHECK_HR(GetStringAttributeValue(iusAttrName, &usValueForCheck, 0, 1), "GetStringAttributeValue");
  const CATUnicodeString& usValue = iusAttrValue;
  QKT_ASSERT(usValueForCheck == usValue);
  QKT_RETURN_OK;
}

// ---- XML text --------------------------------------------------------------------------------

// Writes one "QktInfo" entry of the PDM node as an XML attribute of the start tag; a missing
// entry writes nothing. The value is escaped like every other value of a request.
static HRESULT AddQktNodeAttribute(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& iusName,
                                   CATUnicodeString* pusXmlString) {
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pusXmlString != NULL);
  CATUnicodeString usValue;
  unsigned char bFound = 0;
  QKT_CHECK_HR_TRACE(spIPdmNode->GetQktInfoAttr(iusName, &usValue, 0, &bFound, 1), "spIPdmNodeOnThis->GetQktInfoAttr");
  // The entry is written with a blank on both sides, so entries and the caller's text can follow
  // one another: value "1" gives ' QktCreateNewVersion="1" '.
  if (bFound) *pusXmlString += " " + iusName + "=\"" + QKTXmlWriter::Escape(usValue) + "\" ";
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::AddAttributesToXmlString(const CATListValCATUnicodeString& iAttributeNames,
                                                           CATUnicodeString* pusXmlString,
                                                           const CATUnicodeString& iusInnerXml,
                                                           const CATUnicodeString& iusOpeningTagText,
                                                           const CATUnicodeString& iusElementName) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::AddAttributesToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  // The text is gathered here and joined to *pusXmlString at the very end, so that a failure on
  // the way leaves no half-written element in the caller's text.
  CATUnicodeString usResult = "<" + iusElementName;
  // Needs a node that answers QKTIPdmNode, because the two entries of the start tag are read from
  // there.
  QKTIPdmNode_var spIPdmNodeOnThis(this);
  QKT_CHECK_VAR(spIPdmNodeOnThis);
  QKT_CHECK_HR_TRACE(AddQktNodeAttribute(spIPdmNodeOnThis, "QktCreateNewVersion", &usResult), "AddQktNodeAttribute");
  QKT_CHECK_HR_TRACE(AddQktNodeAttribute(spIPdmNodeOnThis, "QktCreatedNewRevision", &usResult), "AddQktNodeAttribute");
  // The caller's attributes of the tag ("action=\"create\""), apart from the tag's name.
  if (!iusOpeningTagText.IsNull() && iusOpeningTagText.StdString()[0] != ' ') usResult += " ";
  // Goes in as it stands, without escaping: the caller passes finished XML attributes.
  usResult += iusOpeningTagText;
  usResult += ">";
  // The list counts from 1. A name the node does not hold ends the writing, since GetAttribute
  // fails for it.
  for (int i = 1; i <= iAttributeNames.Size(); ++i) {
    QKTNodeAttr* pCurrentAttribute = NULL;
    QKT_CHECK_HR(GetAttribute(iAttributeNames[i], &pCurrentAttribute), "GetAttribute");
    CATUnicodeString usAttributeXml;
    QKT_CHECK_HR(pCurrentAttribute->WriteXmlToString(&usAttributeXml, 0), "CurrentAttribute.WriteXmlToString");
    usResult += usAttributeXml;
  }
  // Inner XML is markup and not a value, so it is not escaped; it follows the attributes.
  usResult += iusInnerXml;
  usResult += "</" + iusElementName + ">";
  *pusXmlString += usResult;
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::ToXmlString(const CATListValCATUnicodeString& iAttributeNames,
                                              CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                                              const CATUnicodeString& iusOpeningTagText,
                                              const CATUnicodeString& iusElementName) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  QKT_CHECK_HR(AddAttributesToXmlString(iAttributeNames, pusXmlString, iusInnerXml, iusOpeningTagText, iusElementName),
               "AddAttributesToXmlString");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::ToXmlString(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                                              const CATUnicodeString& iusOpeningTagText,
                                              const CATUnicodeString& iusElementName) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  // Takes the names of all held attributes. Object lists and refused elements are in the tree but
  // not among these names, so they are not written.
  CATListValCATUnicodeString names;
  QKT_CHECK_HR(GetAllAttributeNames(&names), "GetAllAttributeNames");
  QKT_CHECK_HR(AddAttributesToXmlString(names, pusXmlString, iusInnerXml, iusOpeningTagText, iusElementName),
               "AddAttributesToXmlString");
  QKT_RETURN_OK;
}

// ---- CATIA attributes ------------------------------------------------------------------------
// They live in the session index, one name/value set per node key: two nodes of one key share
// them, and they outlive the node until the index is emptied at logout.

HRESULT QKTENodeAttributesOnNode::SetCatiaAttribute(const CATUnicodeString& iusAttrName,
                                                    const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetCatiaAttribute", 0);
  QKT_ASSERT(iusAttrName != "");
  // The set is chosen by the key at the time of the call.
  QKT_CHECK_HR(g_QKTLoadManager.SetCatiaAttr(Key(), iusAttrName, iusAttrValue), "g_QKTLoadManager.SetCatiaAttr");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetCatiaAttribute(const CATUnicodeString& iusAttrName, CATUnicodeString* pusValue) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetCatiaAttribute", 0);
  QKT_ASSERT(iusAttrName != "");
  QKT_ASSERT(pusValue != NULL);
  QKT_CHECK_HR(g_QKTLoadManager.GetCatiaAttr(Key(), iusAttrName, pusValue), "g_QKTLoadManager.GetCatiaAttr");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::SetCatiaAttributes(const CATListValCATUnicodeString& iNames,
                                                     const CATListValCATUnicodeString& iValues) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::SetCatiaAttributes", 0);
  // The set remains the load manager's: it is borrowed for the call and not freed here.
  QKTHashTableNvSetAttribute* pCatiaAttrsNvSet = NULL;
  QKT_CHECK_HR(g_QKTLoadManager.GetCatiaAttributesNvSetPtr(Key(), &pCatiaAttrsNvSet),
               "g_QKTLoadManager.GetCatiaAttributesNvSetPtr");
  QKT_CHECK_HR(pCatiaAttrsNvSet->SetNvSet(iNames, iValues), "pCatiaAttrsNvSet->SetNvSet");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::GetCatiaAttributes(CATListValCATUnicodeString* pNames,
                                                     CATListValCATUnicodeString* pValues) {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::GetCatiaAttributes", 0);
  QKTHashTableNvSetAttribute* pCatiaAttrsNvSet = NULL;
  // No set to be had: nothing to list, the caller's lists stay as they are.
  if (FAILED(g_QKTLoadManager.GetCatiaAttributesNvSetPtr(Key(), &pCatiaAttrsNvSet)) || !pCatiaAttrsNvSet) {
    // The answer is success, so the error left by the failed lookup must not stay behind as the
    // last error.
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(pCatiaAttrsNvSet->GetNvSet(pNames, pValues), "pCatiaAttrsNvSet->GetNvSet");
  QKT_RETURN_OK;
}

HRESULT QKTENodeAttributesOnNode::PrintCatiaAttributes() {
  QKTDebugUtil debug("QKTENodeAttributesOnNode::PrintCatiaAttributes", 0);
  // The node's trace text is its key until the node texts of the trace dumps exist.
  QKTDebugUtil::OutputString(CATUnicodeString("CATIA attributes for [") + Key() + "]");
  QKTHashTableNvSetAttribute* pCatiaAttrsNvSet = NULL;
  if (SUCCEEDED(g_QKTLoadManager.GetCatiaAttributesNvSetPtr(Key(), &pCatiaAttrsNvSet)) && pCatiaAttrsNvSet) {
    pCatiaAttrsNvSet->PrintValues();
    // An empty line closes the dump; it is written just when there was a set to print.
    QKTDebugUtil::OutputString("");
  } else {
    CATError::CATCleanLastError();
  }
  QKT_RETURN_OK;
}
