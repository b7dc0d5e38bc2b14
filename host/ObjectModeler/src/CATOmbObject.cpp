/*
 * Builds and maintains the tree of typed objects with text attributes that forms a document's
 * content. Create turns a kind name into the class of that late type, and both IsKindOf and the
 * lookup of extensions rest on this type. A parent owns one reference on each child, while the
 * child's pointer back is not counted. Changes to attributes and children end in Touched, which
 * climbs to the root to find the document and marks it dirty; in a tree without a document they go
 * unrecorded.
 */
#include "CATOmbObject.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "CATDictionary.h"
#include "CATDocument.h"

CATImplementClass(CATOmbObject, Implementation, CATBaseUnknown, CATNull)

namespace CATOmbKinds {
// These texts are compared with late type names, so each must match the name in its
// CATOmbDeclareKind line and its key in KindFactories exactly.
const char* const Document = "Document";
const char* const Product = "Product";
const char* const Instance = "Instance";
const char* const ShapeRep = "ShapeRep";
const char* const Property = "Property";
const char* const Parameter = "Parameter";
const char* const Relations = "Relations";
const char* const DesignTable = "DesignTable";
const char* const Drawing = "Drawing";
const char* const Sheet = "Sheet";
const char* const Link = "Link";
const char* const Feature = "Feature";
}  // namespace CATOmbKinds

// One implementation class per kind, so that each kind is a late type based on CATOmbObject
// ("Instance" on "Product") and extensions of a base kind serve the kinds based on it.
#define CATOmbDeclareKind(Class, Base, Kind)          \
  class Class : public Base {                         \
    CATDeclareClass                                   \
   public:                                            \
    Class() : Base(#Kind) {}                          \
    explicit Class(const char* iKind) : Base(iKind) {} \
  };                                                  \
  CATImplementClass(Class, Implementation, Base, Kind)

// The second constructor passes the most derived name up: an Instance is built through
// CATOmbProduct and CATOmbAsmProduct, yet stores "Instance" as its kind.
CATOmbDeclareKind(CATOmbDocumentRoot, CATOmbObject, Document)
// Every product object (reference or instance) is also of the host's product late type
// "ASMPRODUCT", so that extensions registered for it serve both.
CATOmbDeclareKind(CATOmbAsmProduct, CATOmbObject, ASMPRODUCT)
CATOmbDeclareKind(CATOmbProduct, CATOmbAsmProduct, Product)
CATOmbDeclareKind(CATOmbInstance, CATOmbProduct, Instance)
CATOmbDeclareKind(CATOmbShapeRep, CATOmbObject, ShapeRep)
CATOmbDeclareKind(CATOmbProperty, CATOmbObject, Property)
CATOmbDeclareKind(CATOmbParameter, CATOmbObject, Parameter)
CATOmbDeclareKind(CATOmbRelations, CATOmbObject, Relations)
CATOmbDeclareKind(CATOmbDesignTable, CATOmbObject, DesignTable)
CATOmbDeclareKind(CATOmbDrawing, CATOmbObject, Drawing)
CATOmbDeclareKind(CATOmbSheet, CATOmbObject, Sheet)
CATOmbDeclareKind(CATOmbLink, CATOmbObject, Link)
CATOmbDeclareKind(CATOmbFeature, CATOmbObject, Feature)

namespace {

typedef std::function<CATOmbObject*()> KindFactory;
// Being local to the function, the table is built at the first call and doesn't depend on the
// order in which static objects are set up.
const std::map<std::string, KindFactory>& KindFactories() {
  static const std::map<std::string, KindFactory> s_factories = {
      {"Document", [] { return new CATOmbDocumentRoot(); }},
      {"Product", [] { return new CATOmbProduct(); }},
      {"Instance", [] { return new CATOmbInstance(); }},
      {"ShapeRep", [] { return new CATOmbShapeRep(); }},
      {"Property", [] { return new CATOmbProperty(); }},
      {"Parameter", [] { return new CATOmbParameter(); }},
      {"Relations", [] { return new CATOmbRelations(); }},
      {"DesignTable", [] { return new CATOmbDesignTable(); }},
      {"Drawing", [] { return new CATOmbDrawing(); }},
      {"Sheet", [] { return new CATOmbSheet(); }},
      {"Link", [] { return new CATOmbLink(); }},
      {"Feature", [] { return new CATOmbFeature(); }},
  };
  return s_factories;
}
}  // namespace

CATOmbObject* CATOmbObject::Create(const CATUnicodeString& iKind) {
  auto it = KindFactories().find(iKind.StdString());
  if (it != KindFactories().end()) return it->second();
  // A kind without a factory, such as "SpecAttr" or "Item", becomes a plain CATOmbObject that
  // keeps the kind text, so it can still be found by that name.
  return new CATOmbObject(iKind.ConvertToChar());
}

CATOmbObject::CATOmbObject(const char* iKind) : m_kind(iKind ? iKind : "CATOmbObject") {}

CATOmbObject::~CATOmbObject() {
  for (CATOmbObject* child : m_children) {
    // A child may outlive its parent if others hold references on it, so its back pointer is
    // cleared first and can't dangle.
    child->m_parent = nullptr;
    child->Release();
  }
}

bool CATOmbObject::GetAttribute(const char* iName, CATUnicodeString& oValue) const {
  for (const auto& a : m_attributes)
    if (a.first == iName) {
      oValue = a.second;
      return true;
    }
  // The output is left untouched when the attribute is missing, so a default set by the caller
  // survives.
  return false;
}

CATUnicodeString CATOmbObject::GetAttributeText(const char* iName) const {
  CATUnicodeString value;
  (void)GetAttribute(iName, value);  // no attribute: the empty text
  return value;
}

// Tells a missing attribute from one with an empty value, which GetAttributeText can't.
bool CATOmbObject::HasAttribute(const char* iName) const {
  CATUnicodeString ignored;
  return GetAttribute(iName, ignored);
}

void CATOmbObject::SetAttribute(const char* iName, const CATUnicodeString& iValue) {
  for (auto& a : m_attributes)
    if (a.first == iName) {
      // Writing the same value again returns early, so it doesn't make the document dirty.
      if (a.second == iValue) return;
      a.second = iValue;
      Touched(iName);
      return;
    }
  m_attributes.emplace_back(iName, iValue);
  Touched(iName);
}

void CATOmbObject::RemoveAttribute(const char* iName) {
  auto it = std::find_if(m_attributes.begin(), m_attributes.end(), [&](const auto& a) { return a.first == iName; });
  if (it == m_attributes.end()) return;
  m_attributes.erase(it);
  Touched(iName);
}

// Climbs the late types from the object's own kind: an Instance asked for "Product" fails on
// "Instance", moves to its base and succeeds there. Asking a Product for "Instance" gives false.
bool CATOmbObject::IsKindOf(const char* iKind) const {
  if (!iKind) return false;
  // The kinds are late types: the kind itself or one of its bases.
  for (std::string lt = m_kind; !lt.empty(); lt = CATGetBaseLateType(lt.c_str()))
    if (lt == iKind) return true;
  return false;
}

std::vector<CATOmbObject*> CATOmbObject::GetChildrenOfKind(const char* iKind) const {
  std::vector<CATOmbObject*> result;
  // A null kind selects every child here, whereas GetFirstChildOfKind finds nothing for null
  // because IsKindOf rejects it.
  for (CATOmbObject* child : m_children)
    if (!iKind || child->IsKindOf(iKind)) result.push_back(child);
  return result;
}

CATOmbObject* CATOmbObject::GetFirstChildOfKind(const char* iKind) const {
  for (CATOmbObject* child : m_children)
    if (child->IsKindOf(iKind)) return child;
  return nullptr;
}

bool CATOmbObject::AppendChild(CATOmbObject* iChild) {
  // Refuses an object that already has a parent, so moving one requires RemoveChild first. The
  // root of a document can't become a child either, as only the root's document is consulted.
  if (!iChild || iChild->m_parent || iChild == this || iChild->m_document) return false;
  iChild->AddRef();
  iChild->m_parent = this;
  m_children.push_back(iChild);
  // The empty text stands for a change of structure. It is reported after the parent is set and
  // the child is listed, so the document sees the finished tree.
  Touched("");
  return true;
}

bool CATOmbObject::RemoveChild(CATOmbObject* iChild) {
  auto it = std::find(m_children.begin(), m_children.end(), iChild);
  if (it == m_children.end()) return false;
  m_children.erase(it);
  iChild->m_parent = nullptr;
  Touched("");
  // Released last, since this may be the final reference and destroy the child. A caller who wants
  // to keep it needs a reference of its own beforehand.
  iChild->Release();
  return true;
}

CATOmbObject* CATOmbObject::GetRoot() {
  CATOmbObject* p = this;
  while (p->m_parent) p = p->m_parent;
  return p;
}

// Only the root's document pointer is read, so a subtree belongs to the right document as soon as
// it is appended, with no update of its objects.
CATDocument* CATOmbObject::GetDocument() const {
  const CATOmbObject* p = this;
  while (p->m_parent) p = p->m_parent;
  return p->m_document;
}

void CATOmbObject::Touched(const char* iWhat) {
  CATDocument* doc = GetDocument();
  if (!doc) return;
  doc->SetDirty(TRUE);
  // A structural change counts as well, because an added or removed subtree may carry part
  // numbers. Setting "name" therefore only marks the document dirty, while "partNumber" or an
  // appended child also calls PartNumberChanged.
  if (std::strcmp(iWhat, "partNumber") == 0 || *iWhat == '\0') doc->PartNumberChanged();
}
