// The interfaces of the object modeler and their implementations on documents and on the
// objects of stand-in documents.
#include <set>
#include <string>

#include "CATDictionary.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDescendants.h"
#include "CATIDocId.h"
#include "CATIDocRoots.h"
#include "CATIExternalLink.h"
#include "CATIExternalLinks.h"
#include "CATILinkableObject.h"
#include "CATIPersistent.h"
#include "CATIPointedSymbols.h"
#include "CATInit.h"
#include "CATOmbObject.h"
#include "CATOmbStore.h"

// The ids from here on, with those of the features section below, must all differ, since
// QueryInterface selects the interface by them alone.
const IID IID_CATIDocId = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x01}};
const IID IID_CATIDocRoots = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x02}};
const IID IID_CATIPersistent = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x03}};
const IID IID_CATInit = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x04}};
const IID IID_CATILinkableObject = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x05}};
const IID IID_CATIExternalLinks = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x06}};
const IID IID_CATIExternalLink = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x07}};
const IID IID_CATIPointedSymbols = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x08}};
const IID IID_CATIDescendants = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x09}};

CATImplementInterface(CATIDocId, CATBaseUnknown)
CATImplementInterface(CATIDocRoots, CATBaseUnknown)
CATImplementInterface(CATIPersistent, CATBaseUnknown)
CATImplementInterface(CATInit, CATBaseUnknown)
CATImplementInterface(CATILinkableObject, CATBaseUnknown)
CATImplementInterface(CATIExternalLinks, CATBaseUnknown)
CATImplementInterface(CATIExternalLink, CATBaseUnknown)
CATImplementInterface(CATIPointedSymbols, CATBaseUnknown)
CATImplementInterface(CATIDescendants, CATBaseUnknown)

namespace {

// Null when the extended object is not a document. The classes using it are registered on
// CATDocument, which is what lets them use the result directly.
CATDocument* DocOf(const CATBaseUnknown* iExtension) { return dynamic_cast<CATDocument*>(iExtension->GetImpl()); }
CATOmbObject* InterfacesObjOf(const CATBaseUnknown* iExtension) { return dynamic_cast<CATOmbObject*>(iExtension->GetImpl()); }

// Every object of the tree, depth first, parents before their children.
template <typename F>
void Walk(CATOmbObject* iObject, F&& iVisit) {
  // The start object itself is not visited. The loop goes by index and reads the count anew each
  // round, so a visitor must not add or remove children during the walk.
  for (int i = 0; i < iObject->GetChildCount(); ++i) {
    CATOmbObject* child = iObject->GetChild(i);
    iVisit(child);
    // The visitor is passed on as the same object, so whatever it gathers is shared by all levels
    // of the recursion.
    Walk(child, iVisit);
  }
}

// The object as the interface named (null when it has none or the name is unknown).
CATBaseUnknown_var AsInterface(CATBaseUnknown* iObject, const char* iInterfaceName) {
  // No name, or the base interface, means the object itself; no lookup is needed and the answer is
  // never missing for an existing object.
  if (!iInterfaceName || std::string(iInterfaceName) == "CATBaseUnknown") return CATBaseUnknown_var(iObject);
  CATMetaClass* itf = CATFindInterface(iInterfaceName);
  if (!itf) return CATBaseUnknown_var();
  void* p = nullptr;
  if (FAILED(iObject->QueryInterface(itf->GetClassId(), &p)) || !p) return CATBaseUnknown_var();
  CATBaseUnknown_var result(static_cast<CATBaseUnknown*>(p));
  // QueryInterface has already counted a reference for p and the handle has taken its own, so the
  // first is given back here. Releasing before the handle exists could destroy the interface
  // object.
  static_cast<CATBaseUnknown*>(p)->Release();
  return result;
}

}  // namespace

// Answers type and identifier straight from the document at each call, so nothing is cached that
// could become outdated.
class CATOmbDocId : public CATIDocId {
  CATDeclareClass
 public:
  HRESULT GetType(CATUnicodeString& oType) override {
    oType = DocOf(this)->GetType();
    return S_OK;
  }
  HRESULT GetIdentifier(CATUnicodeString& oIdentifier) override {
    oIdentifier = DocOf(this)->GetIdentifier();
    return S_OK;
  }
};
CATImplementClass(CATOmbDocId, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIDocId, CATOmbDocId)

class CATOmbDocRoots : public CATIDocRoots {
  CATDeclareClass
 public:
  CATListValCATBaseUnknown_var* GiveDocRoots() override {
    // The list is allocated for the caller, who must delete it. It is empty, not null, when the
    // document has no root object.
    auto* roots = new CATListValCATBaseUnknown_var();
    CATOmbObject* root = DocOf(this)->GetRootObject();
    if (!root) return roots;
    // Products come before drawings whatever their order in the tree: children Drawing, Product
    // are returned as Product, Drawing. IsKindOf follows base kinds, so an Instance directly below
    // the root would count as a Product too.
    for (CATOmbObject* o : root->GetChildrenOfKind(CATOmbKinds::Product)) roots->Append(CATBaseUnknown_var(o));
    for (CATOmbObject* o : root->GetChildrenOfKind(CATOmbKinds::Drawing)) roots->Append(CATBaseUnknown_var(o));
    return roots;
  }
};
CATImplementClass(CATOmbDocRoots, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIDocRoots, CATOmbDocRoots)

class CATOmbPersistent : public CATIPersistent {
  CATDeclareClass
 public:
  CATBoolean Dirty() override { return DocOf(this)->IsDirty(); }
  HRESULT Save() override { return CATDocumentServices::Save(*DocOf(this), FALSE); }
  HRESULT SaveAs(const char* iStoragePrintableName, CATBoolean) override {
    // A null name is passed on as an empty text, leaving it to the document services to judge it.
    // The second argument of the method has no effect.
    return CATDocumentServices::SaveAs(*DocOf(this), iStoragePrintableName ? iStoragePrintableName : "", "", FALSE);
  }
  // Loading an existing document object through this interface is not supported, and callers get
  // E_NOTIMPL whatever they pass.
  HRESULT Load(const char*, CATBoolean) override { return E_NOTIMPL; }
};
CATImplementClass(CATOmbPersistent, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIPersistent, CATOmbPersistent)

class CATOmbInit : public CATInit {
  CATDeclareClass
 public:
  CATBaseUnknown* GetRootContainer(const char* iInterfaceName) override {
    CATOmbObject* root = DocOf(this)->GetRootObject();
    if (!root) return nullptr;
    // The handle gives its reference back when the method returns, so the plain pointer needs the
    // additional AddRef below to stay valid for the caller, who must release it.
    CATBaseUnknown_var answer = AsInterface(root, iInterfaceName);
    CATBaseUnknown* p = answer;
    if (p) p->AddRef();  // the caller's reference
    return p;
  }
  void Init(CATBoolean) override {}  // the stand-in's content is its file
};
CATImplementClass(CATOmbInit, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATInit, CATOmbInit)

class CATOmbExternalLinks : public CATIExternalLinks {
  CATDeclareClass
 public:
  HRESULT ListLinks(CATListValCATBaseUnknown_var& oLinks) override {
    oLinks.RemoveAll();
    CATOmbObject* root = DocOf(this)->GetRootObject();
    if (!root) return S_OK;
    // Links are gathered from every depth, a parent's before those beneath it. Without a root
    // object the result is an empty list and still S_OK.
    Walk(root, [&](CATOmbObject* o) {
      if (o->IsKindOf(CATOmbKinds::Link)) oLinks.Append(CATBaseUnknown_var(o));
    });
    return S_OK;
  }
};
CATImplementClass(CATOmbExternalLinks, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIExternalLinks, CATOmbExternalLinks)

class CATOmbPointedSymbols : public CATIPointedSymbols {
  CATDeclareClass
 public:
  HRESULT ListPointedFiles(CATListValCATUnicodeString& oFileNames) override {
    oFileNames.RemoveAll();
    CATOmbObject* root = DocOf(this)->GetRootObject();
    if (!root) return S_OK;
    // The set only detects repetitions; the output list keeps the order in which the names are
    // first met.
    std::set<std::string> seen;
    Walk(root, [&](CATOmbObject* o) {
      // The attribute naming the file depends on the kind: "target" for a link, "sheet" for a
      // design table and "file" for anything else. Objects without that attribute are passed over
      // below.
      const char* attribute = o->IsKindOf(CATOmbKinds::Link) ? "target"
                              : o->IsKindOf(CATOmbKinds::DesignTable) ? "sheet"
                                                                      : "file";
      CATUnicodeString file;
      // "NONE" is a stored marker for no file and is skipped like an empty text; otherwise it
      // would be reported as a file name.
      if (!o->GetAttribute(attribute, file) || file.IsNull() || file == "NONE") return;
      CATUnicodeString name = CATOmbFileNameOf(file);
      // Repetition is judged after CATOmbFileNameOf, so two different references that reduce to
      // the same name are listed once.
      if (seen.insert(name.StdString()).second) oFileNames.Append(name);
    });
    return S_OK;
  }
};
CATImplementClass(CATOmbPointedSymbols, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIPointedSymbols, CATOmbPointedSymbols)

class CATOmbLinkable : public CATILinkableObject {
  CATDeclareClass
 public:
  // The document is found through the root of the tree, so the answer is null for an object whose
  // tree is not attached to a document.
  CATDocument* GetDocument() override { return InterfacesObjOf(this)->GetDocument(); }
};
CATImplementClass(CATOmbLinkable, DataExtension, CATBaseUnknown, CATOmbObject)
CATImplementTIE(CATILinkableObject, CATOmbLinkable)

class CATOmbDescendants : public CATIDescendants {
  CATDeclareClass
 public:
  HRESULT GetDirectChildren(const char* iInterfaceName, CATListValCATBaseUnknown_var& oChildren) override {
    oChildren.RemoveAll();
    CATOmbObject* self = InterfacesObjOf(this);
    for (int i = 0; i < self->GetChildCount(); ++i) {
      // Children lacking the interface are left out, so positions in the result need not match
      // child indexes.
      CATBaseUnknown_var answer = AsInterface(self->GetChild(i), iInterfaceName);
      if (!!answer) oChildren.Append(answer);
    }
    return S_OK;
  }
  HRESULT GetAllChildren(const char* iInterfaceName, CATListValCATBaseUnknown_var& oChildren) override {
    oChildren.RemoveAll();
    // Covers the whole subtree without the object itself. If A holds B and B holds C, then A gives
    // B and C here but only B from GetDirectChildren.
    Walk(InterfacesObjOf(this), [&](CATOmbObject* o) {
      CATBaseUnknown_var answer = AsInterface(o, iInterfaceName);
      if (!!answer) oChildren.Append(answer);
    });
    return S_OK;
  }
};
CATImplementClass(CATOmbDescendants, DataExtension, CATBaseUnknown, CATOmbObject)
CATImplementTIE(CATIDescendants, CATOmbDescendants)

class CATOmbExternalLink : public CATIExternalLink {
  CATDeclareClass
 public:
  HRESULT GetLinkType(CATUnicodeString& oType) override {
    // A link without a "kind" yields an empty text and still S_OK.
    oType = InterfacesObjOf(this)->GetAttributeText("kind");
    return S_OK;
  }
  HRESULT GetTargetPath(CATUnicodeString& oPath) override {
    CATOmbObject* link = InterfacesObjOf(this);
    CATUnicodeString target = link->GetAttributeText("target");
    // On failure oPath keeps what the caller had in it, so the result code must be checked before
    // using it.
    if (target.IsNull()) return E_FAIL;
    // The stored target is resolved against the link's own document at each call, so the same text
    // may lead elsewhere in another document.
    oPath = CATOmbResolvePath(link->GetDocument(), target);
    return S_OK;
  }
  HRESULT SetTargetPath(const CATUnicodeString& iPath) override {
    // An empty path is refused because GetTargetPath treats an empty target as a failure.
    if (iPath.IsNull()) return E_FAIL;
    // The path is stored as given. SetAttribute marks the document dirty, but only if the text
    // really changes.
    InterfacesObjOf(this)->SetAttribute("target", iPath);
    return S_OK;
  }
};
// Registered on the late type "Link", so objects of other kinds don't get this interface from
// here, unlike the extensions registered on CATOmbObject.
CATImplementClass(CATOmbExternalLink, DataExtension, CATBaseUnknown, Link)
CATImplementTIE(CATIExternalLink, CATOmbExternalLink)

// ---- Features, containers, redraw ------------------------------------------------------------

#include "CATIContainer.h"
#include "CATIRedrawEvent.h"
#include "CATISpecObject.h"

const IID IID_CATISpecObject = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x0a}};
const IID IID_CATIContainer = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x0b}};
const IID IID_CATIRedrawEvent = {0x3c0a7e10, 0x5d21, 0x4b6e, {0x8f, 0x01, 0x4f, 0x4d, 0x42, 0x00, 0x00, 0x0c}};
CATImplementInterface(CATISpecObject, CATBaseUnknown)
CATImplementInterface(CATIContainer, CATBaseUnknown)
CATImplementInterface(CATIRedrawEvent, CATBaseUnknown)

class CATOmbSpecObject : public CATISpecObject {
  CATDeclareClass
 public:
  CATUnicodeString GetName() override {
    CATOmbObject* self = InterfacesObjOf(this);
    CATUnicodeString name = self->GetAttributeText("name");
    // Falls back step by step: an object without "name" but with part number "P-100" is called
    // "P-100", and a Sheet with neither is called "Sheet". FindFeature compares with this result,
    // so changing the order changes which targets are found.
    if (name.IsNull()) name = self->GetAttributeText("partNumber");
    return name.IsNull() ? CATUnicodeString(self->GetKind()) : name;
  }
  CATUnicodeString GetDisplayName() override {
    CATUnicodeString name = InterfacesObjOf(this)->GetAttributeText("displayName");
    // GetName supplies the text when no separate display name is stored, so its fallbacks apply
    // here as well.
    return name.IsNull() ? GetName() : name;
  }
  // The root has no parent, so its father is a null handle; code climbing the tree can stop there.
  CATISpecObject_var GetFather() override { return CATISpecObject_var(InterfacesObjOf(this)->GetParent()); }
  // The container is the root of the tree. When that is of kind "Document" it also answers
  // CATIContainer, which leads on to the document.
  CATBaseUnknown_var GetFeatContainer() override { return CATBaseUnknown_var(InterfacesObjOf(this)->GetRoot()); }
};
CATImplementClass(CATOmbSpecObject, DataExtension, CATBaseUnknown, CATOmbObject)
CATImplementTIE(CATISpecObject, CATOmbSpecObject)

class CATOmbContainer : public CATIContainer {
  CATDeclareClass
 public:
  CATDocument* GetContainerDocument() override { return InterfacesObjOf(this)->GetDocument(); }
};
// Tied to the kind "Document", so inner objects reach their container through GetFeatContainer
// rather than being one.
CATImplementClass(CATOmbContainer, DataExtension, CATBaseUnknown, Document)
CATImplementTIE(CATIContainer, CATOmbContainer)

class CATOmbRedrawEvent : public CATIRedrawEvent {
  CATDeclareClass
 public:
  HRESULT Redraw(int) override {
    // Nothing is drawn; the request is only counted, and the argument makes no difference.
    ++m_count;
    return S_OK;
  }
  int GetRedrawCount() override { return m_count; }

 private:
  // The count belongs to one object. It needs a DataExtension, which lives with its object; a
  // CodeExtension may not hold data.
  int m_count = 0;
};
CATImplementClass(CATOmbRedrawEvent, DataExtension, CATBaseUnknown, CATOmbObject)
CATImplementTIE(CATIRedrawEvent, CATOmbRedrawEvent)
