// The product interfaces on the objects "Product" (references) and "Instance" of stand-in
// documents. Attributes of a reference: "partNumber", "nomenclature", "definition",
// "revision", "descriptionRef", "mass", "volume", "density", "area", "box"; of an instance:
// "name", "partNumber" (recorded), "file" (the reference's document), "position" (twelve
// numbers), "show" (its show state, CATIVisProperties), "descriptionInst". Children: instances, "ShapeRep" (attributes "name" and
// "file"), "Property" ("name", "value"); an embedded component's instance holds its reference.
#include <algorithm>
#include <string>
#include <vector>

#include "CATDictionary.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATExtIModelEvents.h"
#include "CATExtIVisProperties.h"
#include "CATI3DGeoVisu.h"
#include "CATIAlias.h"
#include "CATIInertia.h"
#include "CATIMovable.h"
#include "CATIPrdModelBox.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATMathBox.h"
#include "CATOmbObject.h"
#include "CATOmbStore.h"
#include "CATPathElement.h"
#include "CATPrdInContext.h"
#include "CATPrdInstanceFile.h"
#include "CATPrdPathInstance.h"
#include "CATRep.h"
#include "CATSession.h"
#include "CATVisManager.h"

const IID IID_CATIProduct = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x01}};
const IID IID_CATIMovable = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x02}};
const IID IID_CATIPrdProperties = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x03}};
const IID IID_CATIAlias = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x04}};
const IID IID_CATIInertia = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x05}};
const IID IID_CATIPrdModelBox = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x06}};

CATImplementInterface(CATIProduct, CATBaseUnknown)
CATImplementInterface(CATIMovable, CATBaseUnknown)
CATImplementInterface(CATIPrdProperties, CATBaseUnknown)
CATImplementInterface(CATIAlias, CATBaseUnknown)
CATImplementInterface(CATIInertia, CATBaseUnknown)
CATImplementInterface(CATIPrdModelBox, CATBaseUnknown)

CATUnicodeString CATPrdInstanceFileName(const CATDocument* iHolder, const CATDocument* iReferenceDoc) {
  const CATUnicodeString path = iReferenceDoc->StorageName();
  if (!iHolder || !iHolder->IsSaved()) return path;
  const CATUnicodeString name = CATOmbFileNameOf(path);
  return CATOmbResolvePath(iHolder, name) == path ? name : path;
}

namespace {

// The component behind an extension or a handle as it is: an instance in context stays one.
CATOmbObject* RawOf(const CATBaseUnknown* iExtension) { return dynamic_cast<CATOmbObject*>(iExtension->GetImpl()); }
CATOmbObject* RawOf(const CATBaseUnknown_var& iHandle) {
  return iHandle ? dynamic_cast<CATOmbObject*>(iHandle.Impl()) : nullptr;
}
// The stand-in object whose attributes and children a product shows: for an instance in
// context the instance it stands for.
CATOmbObject* ObjOf(const CATBaseUnknown* iExtension) { return CATPrdPlainObject(RawOf(iExtension)); }
CATOmbObject* ObjOf(const CATBaseUnknown_var& iHandle) { return CATPrdPlainObject(RawOf(iHandle)); }

bool IsInstance(const CATOmbObject* iObject) { return iObject->IsKindOf(CATOmbKinds::Instance); }

// The reference of a product: itself, an embedded component's inner reference, or the root
// product of the loaded document the instance names (null when that is not loaded).
CATOmbObject* ReferenceOf(CATOmbObject* iObject) {
  if (!IsInstance(iObject)) return iObject;
  for (CATOmbObject* child : iObject->GetChildrenOfKind(CATOmbKinds::Product))
    if (!IsInstance(child)) return child;
  CATUnicodeString file = iObject->GetAttributeText("file");
  CATSession* session = GetPtrSession();
  if (file.IsNull() || !session) return nullptr;
  CATDocument* doc = session->FindByStorageName(CATOmbResolvePath(iObject->GetDocument(), file));
  if (!doc || !doc->GetRootObject()) return nullptr;
  for (CATOmbObject* root : doc->GetRootObject()->GetChildrenOfKind(CATOmbKinds::Product))
    if (!IsInstance(root)) return root;
  return nullptr;
}

// The object that holds the shape representations of a product.
CATOmbObject* ShapeHolderOf(CATOmbObject* iObject) {
  CATOmbObject* reference = ReferenceOf(iObject);
  return reference ? reference : iObject;
}

// The object as the interface named, appended to a list (nothing when it has none).
void AppendAs(CATListValCATBaseUnknown_var& ioList, CATOmbObject* iObject, const char* iInterfaceName) {
  if (!iInterfaceName || std::string(iInterfaceName) == "CATBaseUnknown") {
    ioList.Append(CATBaseUnknown_var(iObject));
    return;
  }
  CATMetaClass* itf = CATFindInterface(iInterfaceName);
  void* p = nullptr;
  if (!itf || FAILED(iObject->QueryInterface(itf->GetClassId(), &p)) || !p) return;
  ioList.Append(CATBaseUnknown_var(static_cast<CATBaseUnknown*>(p)));
  static_cast<CATBaseUnknown*>(p)->Release();
}

// The product standing for a path of instances: the instance itself for a path of one, else the
// instance in context for the whole path.
CATBaseUnknown_var ProductOfPath(const std::vector<CATOmbObject*>& iPath) {
  if (iPath.size() == 1) return CATBaseUnknown_var(iPath.front());
  return CATPrdInstanceInContextFor(iPath);
}

// True while each instance of the path is still held by the reference of the one before it
// (and the first by some reference): the path still runs through the loaded structure.
bool PathIsCurrent(const std::vector<CATOmbObject*>& iPath) {
  if (iPath.empty() || !iPath.front()->GetParent()) return false;
  for (size_t k = 1; k < iPath.size(); ++k)
    if (!iPath[k]->GetParent() || iPath[k]->GetParent() != ReferenceOf(iPath[k - 1])) return false;
  return true;
}

// The path of a product as seen from its context: an instance in context's path while the
// structure still has it, else the instance alone; empty for a reference.
std::vector<CATOmbObject*> PathOf(CATOmbObject* iRaw) {
  const std::vector<CATOmbObject*>* path = CATPrdContextPath(iRaw);
  if (path && PathIsCurrent(*path)) return *path;
  CATOmbObject* plain = CATPrdPlainObject(iRaw);
  if (plain && IsInstance(plain)) return {plain};
  return {};
}

// The first path of instances (depth first, in the order of the children) from an instance held
// by iReference down to one whose reference is iTarget; false when the structure below
// iReference has none. References met again on the way down are not entered twice.
bool FindPathTo(CATOmbObject* iReference, CATOmbObject* iTarget, std::vector<CATOmbObject*>& ioPath,
                std::vector<CATOmbObject*>& ioReferences) {
  if (std::find(ioReferences.begin(), ioReferences.end(), iReference) != ioReferences.end()) return false;
  ioReferences.push_back(iReference);
  for (CATOmbObject* instance : iReference->GetChildrenOfKind(CATOmbKinds::Instance)) {
    ioPath.push_back(instance);
    CATOmbObject* reference = ReferenceOf(instance);
    if (reference == iTarget) return true;
    if (reference && FindPathTo(reference, iTarget, ioPath, ioReferences)) return true;
    ioPath.pop_back();
  }
  ioReferences.pop_back();
  return false;
}

// Every instance below iReference, each followed by what lies below it. A reference that is
// already being walked on the way down (a structure that contains itself) is not entered again.
// Below an instance in context (ioContext its path, else empty) the instances are given in the
// same context.
void CollectAll(CATOmbObject* iReference, const char* iInterfaceName, CATListValCATBaseUnknown_var& ioList,
                std::vector<CATOmbObject*>& ioPath, std::vector<CATOmbObject*>& ioContext) {
  if (!iReference || std::find(ioPath.begin(), ioPath.end(), iReference) != ioPath.end()) return;
  ioPath.push_back(iReference);
  for (CATOmbObject* instance : iReference->GetChildrenOfKind(CATOmbKinds::Instance)) {
    if (ioContext.empty()) {
      AppendAs(ioList, instance, iInterfaceName);
    } else {
      ioContext.push_back(instance);
      CATBaseUnknown_var inContext = ProductOfPath(ioContext);
      AppendAs(ioList, dynamic_cast<CATOmbObject*>(inContext.Impl()), iInterfaceName);
    }
    CollectAll(ReferenceOf(instance), iInterfaceName, ioList, ioPath, ioContext);
    if (!ioContext.empty()) ioContext.pop_back();
  }
  ioPath.pop_back();
}

CATUnicodeString NumbersText(const double* iValues, int iCount) {
  CATUnicodeString text;
  for (int i = 0; i < iCount; ++i) {
    CATUnicodeString number;
    number.BuildFromNum(iValues[i], "%.17g");
    if (i) text += " ";
    text += number;
  }
  return text;
}

// Reads iCount numbers separated by blanks; false when the text holds anything else.
bool ParseNumbers(const CATUnicodeString& iText, double* oValues, int iCount) {
  const std::string& s = iText.StdString();
  size_t pos = 0;
  for (int i = 0; i < iCount; ++i) {
    pos = s.find_first_not_of(' ', pos);
    if (pos == std::string::npos) return false;
    size_t end = s.find(' ', pos);
    CATUnicodeString token(s.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (token.ConvertToNum(&oValues[i], "%lf") != 1) return false;
    pos = end;
  }
  return pos == std::string::npos || s.find_first_not_of(' ', pos) == std::string::npos;
}

// Before a document is written: each instance records the part number of its reference as the
// session has it now (a reference renamed since the instance was made, as a duplicate that takes
// the number the PDM gave it, is named in the file by its new number). An instance whose
// reference is not loaded keeps what it recorded.
void RecordReferencePartNumbers(CATOmbObject* iObject) {
  for (int i = 0; i < iObject->GetChildCount(); ++i) {
    CATOmbObject* child = iObject->GetChild(i);
    if (IsInstance(child)) {
      CATOmbObject* reference = ReferenceOf(child);
      const CATUnicodeString number = reference ? reference->GetAttributeText("partNumber") : CATUnicodeString();
      if (reference && !number.IsNull()) child->SetAttribute("partNumber", number);  // unchanged: nothing happens
    }
    RecordReferencePartNumbers(child);
  }
}
void RecordReferencePartNumbersOf(CATDocument& iDocument) {
  if (CATOmbObject* root = iDocument.GetRootObject()) RecordReferencePartNumbers(root);
}
const bool s_bPartNumbersRecordedBeforeWrite =
    (CATRegisterDocumentWritePreparer(&RecordReferencePartNumbersOf), true);

}  // namespace

// ---- CATIProduct -----------------------------------------------------------------------------

class CATPrdProductExt : public CATIProduct {
  CATDeclareClass
 public:
  HRESULT IsReference() override { return IsInstance(ObjOf(this)) ? E_FAIL : S_OK; }

  CATIProduct_var GetReferenceProduct() override { return CATIProduct_var(ReferenceOf(ObjOf(this))); }

  // The father of an instance in context is the instance in the same context above it (the
  // first instance of the path has the root's reference); a plain instance's is the reference
  // that holds it.
  CATIProduct_var GetFatherProduct() override {
    const std::vector<CATOmbObject*> path = PathOf(RawOf(this));
    if (path.empty()) return CATIProduct_var();
    if (path.size() == 1) return path.front()->GetParent() ? CATIProduct_var(path.front()->GetParent()) : CATIProduct_var();
    return CATIProduct_var(ProductOfPath(std::vector<CATOmbObject*>(path.begin(), path.end() - 1)));
  }

  // The instance as seen from the reference of iContext: the instance itself when that
  // reference holds it; the part of its own path that starts below that reference; else the
  // first path from that reference down to the instance's own context (or, failing that, a
  // shorter part of it) joined with its path. NULL_var when the structure below iContext does not
  // hold the instance.
  CATIProduct_var FindInstance(const CATIProduct_var& iContext) override {
    const std::vector<CATOmbObject*> path = PathOf(RawOf(this));
    CATOmbObject* context = ObjOf(iContext);
    CATOmbObject* root = context ? ReferenceOf(context) : nullptr;
    if (path.empty() || !root) return CATIProduct_var();
    for (size_t k = 0; k < path.size(); ++k)
      if (path[k]->GetParent() == root)
        return CATIProduct_var(ProductOfPath(std::vector<CATOmbObject*>(path.begin() + k, path.end())));
    for (size_t k = 0; k < path.size(); ++k) {
      std::vector<CATOmbObject*> above, references;
      // An instance that no reference holds any more is in no structure.
      if (!path[k]->GetParent() || !FindPathTo(root, path[k]->GetParent(), above, references)) continue;
      above.insert(above.end(), path.begin() + k, path.end());
      return CATIProduct_var(ProductOfPath(above));
    }
    return CATIProduct_var();
  }

  CATUnicodeString GetPartNumber() override {
    CATOmbObject* self = ObjOf(this);
    CATOmbObject* reference = ReferenceOf(self);
    return (reference ? reference : self)->GetAttributeText("partNumber");
  }

  HRESULT SetPartNumber(const CATUnicodeString& iPartNumber) override {
    if (iPartNumber.IsNull()) return E_FAIL;
    CATOmbObject* self = ObjOf(this);
    CATOmbObject* reference = ReferenceOf(self);
    if (reference) reference->SetAttribute("partNumber", iPartNumber);
    if (IsInstance(self)) self->SetAttribute("partNumber", iPartNumber);
    return S_OK;
  }

  HRESULT GetPrdInstanceName(CATUnicodeString& oName) override {
    CATOmbObject* self = ObjOf(this);
    if (!IsInstance(self)) return E_FAIL;
    oName = self->GetAttributeText("name");
    return S_OK;
  }

  // A name that another instance under the same reference carries is refused, as the empty
  // name is; the instance's own name is kept.
  HRESULT SetPrdInstanceName(const CATUnicodeString& iName) override {
    CATOmbObject* self = ObjOf(this);
    if (!IsInstance(self) || iName.IsNull()) return E_FAIL;
    if (CATOmbObject* father = self->GetParent())
      for (CATOmbObject* sibling : father->GetChildrenOfKind(CATOmbKinds::Instance))
        if (sibling != self && sibling->GetAttributeText("name") == iName) return E_FAIL;
    self->SetAttribute("name", iName);
    return S_OK;
  }

  int GetChildrenCount() override {
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    return reference ? static_cast<int>(reference->GetChildrenOfKind(CATOmbKinds::Instance).size()) : 0;
  }

  // The children of an instance in context are given in its context.
  CATListValCATBaseUnknown_var* GetChildren(const char* iInterfaceName) override {
    auto* list = new CATListValCATBaseUnknown_var();
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    if (!reference) return list;
    std::vector<CATOmbObject*> context = ContextOfChildren();
    for (CATOmbObject* instance : reference->GetChildrenOfKind(CATOmbKinds::Instance)) {
      if (context.empty()) {
        AppendAs(*list, instance, iInterfaceName);
        continue;
      }
      context.push_back(instance);
      CATBaseUnknown_var inContext = ProductOfPath(context);
      AppendAs(*list, dynamic_cast<CATOmbObject*>(inContext.Impl()), iInterfaceName);
      context.pop_back();
    }
    return list;
  }

  CATListValCATBaseUnknown_var* GetAllChildren(const char* iInterfaceName) override {
    auto* list = new CATListValCATBaseUnknown_var();
    std::vector<CATOmbObject*> path, context = ContextOfChildren();
    CollectAll(ReferenceOf(ObjOf(this)), iInterfaceName, *list, path, context);
    return list;
  }

  CATIProduct_var AddProduct(const CATIProduct_var& iReference) override {
    CATOmbObject* self = ObjOf(this);
    CATOmbObject* reference = ObjOf(iReference);
    if (IsInstance(self) || !reference || IsInstance(reference)) return CATIProduct_var();
    CATDocument* referenceDoc = reference->GetDocument();
    if (!referenceDoc || referenceDoc == self->GetDocument()) return CATIProduct_var();
    CATOmbObject* instance = NewInstance(self, reference->GetAttributeText("partNumber"));
    instance->SetAttribute("file", CATPrdInstanceFileName(self->GetDocument(), referenceDoc));
    CATIProduct_var result(instance);
    instance->Release();
    return result;
  }

  CATIProduct_var AddProduct(const CATUnicodeString& iPartNumber) override {
    CATOmbObject* self = ObjOf(this);
    if (IsInstance(self) || iPartNumber.IsNull()) return CATIProduct_var();
    CATOmbObject* instance = NewInstance(self, iPartNumber);
    CATOmbObject* inner = CATOmbObject::Create(CATOmbKinds::Product);
    inner->SetAttribute("partNumber", iPartNumber);
    instance->AppendChild(inner);
    inner->Release();
    CATIProduct_var result(instance);
    instance->Release();
    return result;
  }

  HRESULT RemoveProduct(const CATIProduct_var& iInstance) override {
    CATOmbObject* instance = ObjOf(iInstance);
    if (!instance || !IsInstance(instance) || instance->GetParent() != ObjOf(this)) return E_FAIL;
    return ObjOf(this)->RemoveChild(instance) ? S_OK : E_FAIL;
  }

  HRESULT IsAssociatedToShape(const CATUnicodeString& iShapeName, int* oAnswer, int) override {
    if (!oAnswer) return E_POINTER;
    *oAnswer = FindShapeRep(iShapeName) ? 1 : 0;
    return S_OK;
  }

  HRESULT GetShapeRep(CATILinkableObject_var& oRep, const CATUnicodeString& iShapeName, int* ioType, int iLoad,
                      int) override {
    if (iLoad) LoadReference();
    CATOmbObject* rep = FindShapeRep(iShapeName);
    if (!rep) return E_FAIL;
    oRep = CATBaseUnknown_var(rep);
    if (ioType) {
      const bool own = rep->IsKindOf(CATOmbKinds::Product);  // the CGR document itself
      CATUnicodeString type = own ? rep->GetDocument()->GetType() : CATDocument::TypeOfFileName(rep->GetAttributeText("file"));
      *ioType = type == "CATPart" ? 0 : type == "cgr" ? 1 : type == "model" ? 2 : 3;
    }
    return !oRep ? E_FAIL : S_OK;
  }

  HRESULT AddShapeRep(const CATUnicodeString& iFilePath, const CATUnicodeString& iShapeName) override {
    if (iFilePath.IsNull() || iShapeName.IsNull()) return E_FAIL;
    CATOmbObject* rep = FindShapeRep(iShapeName);
    if (!rep) {
      rep = CATOmbObject::Create(CATOmbKinds::ShapeRep);
      rep->SetAttribute("name", iShapeName);
      ShapeHolderOf(ObjOf(this))->AppendChild(rep);
      rep->Release();
    }
    rep->SetAttribute("file", iFilePath);
    return S_OK;
  }

 private:
  // The path that the children of this product continue: an instance in context's own path,
  // empty for any other product (whose children are plain instances).
  // An instance in context that the structure no longer has counts as the instance alone.
  std::vector<CATOmbObject*> ContextOfChildren() {
    std::vector<CATOmbObject*> path = PathOf(RawOf(this));
    return path.size() >= 2 ? path : std::vector<CATOmbObject*>();
  }

  // Opens the document of an instance's reference when it is not in the session yet and its
  // file can be read; an unreadable file leaves the reference unloaded.
  void LoadReference() {
    CATOmbObject* self = ObjOf(this);
    if (!IsInstance(self) || ReferenceOf(self)) return;
    CATUnicodeString file = self->GetAttributeText("file");
    if (file.IsNull()) return;
    CATDocument* doc = nullptr;
    if (FAILED(CATDocumentServices::OpenDocument(CATOmbResolvePath(self->GetDocument(), file), doc)))
      CATError::CATCleanLastError();
  }

  // The named representation of the product; a product whose reference is a CGR document has
  // that document as its "Default" representation.
  CATOmbObject* FindShapeRep(const CATUnicodeString& iShapeName) {
    CATOmbObject* holder = ShapeHolderOf(ObjOf(this));
    for (CATOmbObject* rep : holder->GetChildrenOfKind(CATOmbKinds::ShapeRep))
      if (rep->GetAttributeText("name") == iShapeName) return rep;
    CATDocument* holderDoc = holder->GetDocument();
    if (iShapeName == "Default" && holderDoc && holderDoc->GetType() == "cgr" && !IsInstance(holder)) return holder;
    return nullptr;
  }

  // A new instance under iFather named after the part number and the next free number.
  static CATOmbObject* NewInstance(CATOmbObject* iFather, const CATUnicodeString& iPartNumber) {
    int next = 1;
    const std::string prefix = iPartNumber.StdString() + ".";
    for (CATOmbObject* sibling : iFather->GetChildrenOfKind(CATOmbKinds::Instance)) {
      const std::string name = sibling->GetAttributeText("name").StdString();
      if (name.compare(0, prefix.size(), prefix) != 0) continue;
      int n = 0;
      if (CATUnicodeString(name.substr(prefix.size())).ConvertToNum(&n) == 1 && n >= next) next = n + 1;
    }
    CATUnicodeString number;
    number.BuildFromNum(next);
    CATOmbObject* instance = CATOmbObject::Create(CATOmbKinds::Instance);
    instance->SetAttribute("name", iPartNumber + "." + number);
    instance->SetAttribute("partNumber", iPartNumber);
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    instance->SetAttribute("position", NumbersText(identity, 12));
    instance->SetAttribute("show", "1");
    iFather->AppendChild(instance);
    return instance;
  }
};
CATImplementClass(CATPrdProductExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATIProduct, CATPrdProductExt)

CATIProduct_var CATPrdFindInstanceOnPath(const CATPathElement& iPath) {
  std::vector<CATOmbObject*> products;
  for (int k = 0; k < iPath.GetSize(); ++k) {
    CATIProduct_var product(iPath[k]);
    if (!!product) products.push_back(ObjOf(product));
  }
  if (products.size() < 2 || IsInstance(products.front())) return CATIProduct_var();
  const std::vector<CATOmbObject*> instances(products.begin() + 1, products.end());
  if (instances.front()->GetParent() != products.front() || !PathIsCurrent(instances)) return CATIProduct_var();
  return CATIProduct_var(ProductOfPath(instances));
}

// The show state of a product: the "show" attribute of an instance (written with its document,
// which it makes dirty); a reference is always shown and cannot be hidden.
class CATPrdVisPropertiesExt : public CATExtIVisProperties {
  CATDeclareClass
 protected:
  HRESULT GetShow(CATShowAttribut& oShow) override {
    oShow = ObjOf(this)->GetAttributeText("show") == "0" ? CATNoShowAttr : CATShowAttr;
    return S_OK;
  }
  HRESULT SetShow(CATShowAttribut iShow) override {
    CATOmbObject* self = ObjOf(this);
    if (iShow != CATShowAttr && iShow != CATNoShowAttr) return E_INVALIDARG;
    if (!IsInstance(self)) return iShow == CATShowAttr ? S_OK : E_FAIL;
    self->SetAttribute("show", iShow == CATShowAttr ? "1" : "0");
    return S_OK;
  }
};
CATImplementClass(CATPrdVisPropertiesExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATIVisProperties, CATPrdVisPropertiesExt)

// The model events of a product go to the visualization manager, as every object's do.
class CATPrdModelEventsExt : public CATExtIModelEvents {
  CATDeclareClass
};
CATImplementClass(CATPrdModelEventsExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATIModelEvents, CATPrdModelEventsExt)

// ---- CATIMovable -----------------------------------------------------------------------------

namespace {
// A moved instance drops the representations shown for it and for everything it holds, so that
// the next request shows them where they now sit.
void ShownMoved(CATOmbObject* iObject) {
  CATVisManager::GetVisManager()->ObjectModified(iObject);
  for (int i = 0; i < iObject->GetChildCount(); ++i) ShownMoved(iObject->GetChild(i));
}
}  // namespace

class CATPrdMovableExt : public CATIMovable {
  CATDeclareClass
 public:
  HRESULT GetPosition(CATMathTransformation& oPosition, const CATIMovable_var& iAxis, int&, CATBoolean) override {
    if (!!iAxis) return E_INVALIDARG;
    CATOmbObject* self = ObjOf(this);
    double coef[12];
    CATUnicodeString text;
    if (!IsInstance(self) || !self->GetAttribute("position", text)) {
      oPosition = CATMathTransformation();
      return S_OK;
    }
    if (!ParseNumbers(text, coef, 12)) return E_FAIL;
    oPosition.SetCoef(coef, 12);
    return S_OK;
  }
  HRESULT SetPosition(const CATMathTransformation& iPosition, const CATIMovable_var& iAxis, int&, CATBoolean) override {
    if (!!iAxis) return E_INVALIDARG;
    CATOmbObject* self = ObjOf(this);
    if (!IsInstance(self)) return E_FAIL;
    double coef[12];
    iPosition.GetCoef(coef, 12);
    self->SetAttribute("position", NumbersText(coef, 12));
    ShownMoved(self);
    // Seen from other roots the instance and everything below it moved too.
    CATPrdForEachInstanceInContextThrough(self, [](CATOmbObject* iInContext) {
      CATVisManager::GetVisManager()->ObjectModified(iInContext);
    });
    return S_OK;
  }
};
CATImplementClass(CATPrdMovableExt, DataExtension, CATBaseUnknown, Instance)
CATImplementTIE(CATIMovable, CATPrdMovableExt)

// ---- CATIPrdProperties -----------------------------------------------------------------------

class CATPrdPropertiesExt : public CATIPrdProperties {
  CATDeclareClass
 public:
  HRESULT GetNomenclature(CATUnicodeString& o) override { return GetRef("nomenclature", o); }
  HRESULT SetNomenclature(const CATUnicodeString& i) override { return SetRef("nomenclature", i); }
  HRESULT GetDefinition(CATUnicodeString& o) override { return GetRef("definition", o); }
  HRESULT SetDefinition(const CATUnicodeString& i) override { return SetRef("definition", i); }
  HRESULT GetRevision(CATUnicodeString& o) override { return GetRef("revision", o); }
  HRESULT SetRevision(const CATUnicodeString& i) override { return SetRef("revision", i); }
  HRESULT GetDescriptionRef(CATUnicodeString& o) override { return GetRef("descriptionRef", o); }
  HRESULT SetDescriptionRef(const CATUnicodeString& i) override { return SetRef("descriptionRef", i); }
  HRESULT GetDescriptionInst(CATUnicodeString& o) override {
    CATOmbObject* self = ObjOf(this);
    if (!IsInstance(self)) return E_FAIL;
    o = self->GetAttributeText("descriptionInst");
    return S_OK;
  }
  HRESULT SetDescriptionInst(const CATUnicodeString& i) override {
    CATOmbObject* self = ObjOf(this);
    if (!IsInstance(self)) return E_FAIL;
    self->SetAttribute("descriptionInst", i);
    return S_OK;
  }

  HRESULT GetUserProperties(CATListValCATUnicodeString& oNames, CATListValCATUnicodeString& oValues) override {
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    if (!reference) return E_FAIL;
    oNames.RemoveAll();
    oValues.RemoveAll();
    for (CATOmbObject* p : reference->GetChildrenOfKind(CATOmbKinds::Property)) {
      oNames.Append(p->GetAttributeText("name"));
      oValues.Append(p->GetAttributeText("value"));
    }
    return S_OK;
  }
  HRESULT SetUserProperty(const CATUnicodeString& iName, const CATUnicodeString& iValue) override {
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    if (!reference || iName.IsNull()) return E_FAIL;
    CATOmbObject* p = FindProperty(reference, iName);
    if (!p) {
      p = CATOmbObject::Create(CATOmbKinds::Property);
      p->SetAttribute("name", iName);
      reference->AppendChild(p);
      p->Release();
    }
    p->SetAttribute("value", iValue);
    return S_OK;
  }
  HRESULT GetUserProperty(const CATUnicodeString& iName, CATUnicodeString& oValue) override {
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    CATOmbObject* p = reference ? FindProperty(reference, iName) : nullptr;
    if (!p) return E_FAIL;
    oValue = p->GetAttributeText("value");
    return S_OK;
  }
  HRESULT RemoveUserProperty(const CATUnicodeString& iName) override {
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    CATOmbObject* p = reference ? FindProperty(reference, iName) : nullptr;
    return p && reference->RemoveChild(p) ? S_OK : E_FAIL;
  }

 private:
  static CATOmbObject* FindProperty(CATOmbObject* iReference, const CATUnicodeString& iName) {
    for (CATOmbObject* p : iReference->GetChildrenOfKind(CATOmbKinds::Property))
      if (p->GetAttributeText("name") == iName) return p;
    return nullptr;
  }
  HRESULT GetRef(const char* iName, CATUnicodeString& oValue) {
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    if (!reference) return E_FAIL;
    oValue = reference->GetAttributeText(iName);
    return S_OK;
  }
  HRESULT SetRef(const char* iName, const CATUnicodeString& iValue) {
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    if (!reference) return E_FAIL;
    reference->SetAttribute(iName, iValue);
    return S_OK;
  }
};
CATImplementClass(CATPrdPropertiesExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATIPrdProperties, CATPrdPropertiesExt)

// ---- CATIAlias -------------------------------------------------------------------------------

class CATPrdAliasExt : public CATIAlias {
  CATDeclareClass
 public:
  CATUnicodeString GetAlias() override {
    CATOmbObject* self = ObjOf(this);
    return self->GetAttributeText(IsInstance(self) ? "name" : "partNumber");
  }
  void SetAlias(const CATUnicodeString& iName) override {
    if (iName.IsNull()) return;
    CATOmbObject* self = ObjOf(this);
    self->SetAttribute(IsInstance(self) ? "name" : "partNumber", iName);
  }
};
CATImplementClass(CATPrdAliasExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATIAlias, CATPrdAliasExt)

// ---- CATIInertia, CATIPrdModelBox ---------------------------------------------------------------

class CATPrdInertiaExt : public CATIInertia {
  CATDeclareClass
 public:
  HRESULT GetMass(double* o) override { return Get("mass", o); }
  HRESULT GetVolume(double* o) override { return Get("volume", o); }
  HRESULT GetDensity(double* o) override { return Get("density", o); }
  HRESULT GetArea(double* o) override { return Get("area", o); }
  HRESULT SetInertia(double iMass, double iVolume, double iDensity, double iArea) override {
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    if (!reference) return E_FAIL;
    const char* names[4] = {"mass", "volume", "density", "area"};
    const double values[4] = {iMass, iVolume, iDensity, iArea};
    for (int i = 0; i < 4; ++i) reference->SetAttribute(names[i], NumbersText(&values[i], 1));
    return S_OK;
  }

 private:
  HRESULT Get(const char* iName, double* oValue) {
    if (!oValue) return E_POINTER;
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    CATUnicodeString text;
    if (!reference || !reference->GetAttribute(iName, text)) return E_FAIL;
    return ParseNumbers(text, oValue, 1) ? S_OK : E_FAIL;
  }
};
CATImplementClass(CATPrdInertiaExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATIInertia, CATPrdInertiaExt)

class CATPrdModelBoxExt : public CATIPrdModelBox {
  CATDeclareClass
 public:
  HRESULT GetModelBox(CATMathBox& oBox) override {
    oBox.SetToEmpty();
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    if (!reference) return E_FAIL;
    CATUnicodeString text;
    if (!reference->GetAttribute("box", text)) return S_FALSE;
    double v[6];
    if (!ParseNumbers(text, v, 6)) return E_FAIL;
    oBox.SetLimits(v[0], v[1], v[2], v[3], v[4], v[5]);
    return S_OK;
  }
  HRESULT SetModelBox(const CATMathBox& iBox) override {
    CATOmbObject* reference = ReferenceOf(ObjOf(this));
    if (!reference) return E_FAIL;
    double v[6];
    if (FAILED(iBox.GetLimits(v[0], v[1], v[2], v[3], v[4], v[5]))) {
      reference->RemoveAttribute("box");
      return S_OK;
    }
    reference->SetAttribute("box", NumbersText(v, 6));
    return S_OK;
  }
};
CATImplementClass(CATPrdModelBoxExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATIPrdModelBox, CATPrdModelBoxExt)

// ---- CATI3DGeoVisu -----------------------------------------------------------------------------

namespace {

// The position an instance records relative to its father; identity for a reference or an
// instance without a recorded position; false when the record is not twelve numbers.
bool RecordedPosition(CATOmbObject* iObject, CATMathTransformation& oPosition) {
  oPosition = CATMathTransformation();
  CATUnicodeString text;
  if (!IsInstance(iObject) || !iObject->GetAttribute("position", text)) return true;
  double coef[12];
  if (!ParseNumbers(text, coef, 12)) return false;
  oPosition.SetCoef(coef, 12);
  return true;
}

// The placement of a product in the root product of its document: its own position composed
// with those of the embedded components that hold it. A reference of a loaded document is not
// placed by any one of its instances, so the walk stops at the document's root product. An
// instance in context is placed in its context's root: the positions of its path composed.
bool AbsolutePosition(CATOmbObject* iObject, CATMathTransformation& oPosition) {
  oPosition = CATMathTransformation();
  const std::vector<CATOmbObject*>* path = CATPrdContextPath(iObject);
  if (path && PathIsCurrent(*path)) {
    if (!AbsolutePosition(path->front(), oPosition)) return false;
    for (size_t k = 1; k < path->size(); ++k) {
      CATMathTransformation position;
      if (!RecordedPosition((*path)[k], position)) return false;
      oPosition = oPosition * position;
    }
    return true;
  }
  iObject = CATPrdPlainObject(iObject);
  for (CATOmbObject* current = iObject; current && IsInstance(current);) {
    CATMathTransformation position;
    if (!RecordedPosition(current, position)) return false;
    oPosition = position * oPosition;
    CATOmbObject* father = current->GetParent();  // the reference that holds the instance
    current = father ? father->GetParent() : nullptr;
  }
  return true;
}

}  // namespace

// A product shows the model box of its reference as a cuboid placed where the product sits in
// its document's root product. Nothing is shown without a recorded box, or when the box or a
// position on the way up cannot be read.
class CATPrdGeoVisuExt : public CATI3DGeoVisu {
  CATDeclareClass
 public:
  CATRep* BuildRep() override {
    CATOmbObject* self = ObjOf(this);
    CATOmbObject* placed = RawOf(this);  // an instance in context is placed in its context
    CATOmbObject* reference = self ? ReferenceOf(self) : nullptr;
    CATUnicodeString text;
    if (!reference || !reference->GetAttribute("box", text)) return nullptr;
    double v[6];
    if (!ParseNumbers(text, v, 6) || v[0] > v[1] || v[2] > v[3] || v[4] > v[5]) return nullptr;
    CATMathTransformation placement;
    if (!AbsolutePosition(placed, placement)) return nullptr;
    const CATMathPoint corner = placement * CATMathPoint(v[0], v[2], v[4]);
    const CATMathVector edge1 = placement * CATMathVector(v[1] - v[0], 0, 0);
    const CATMathVector edge2 = placement * CATMathVector(0, v[3] - v[2], 0);
    const CATMathVector edge3 = placement * CATMathVector(0, 0, v[5] - v[4]);
    return new CAT3DCuboidRep(CATMathPointf(corner), CATMathVectorf(edge1), CATMathVectorf(edge2),
                              CATMathVectorf(edge3), 0);
  }
};
CATImplementClass(CATPrdGeoVisuExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATI3DGeoVisu, CATPrdGeoVisuExt)

// ---- Shape representations -----------------------------------------------------------------

// A shape representation belongs to the document of the file it names, when that is loaded.
class CATPrdShapeRepLinkable : public CATILinkableObject {
  CATDeclareClass
 public:
  CATDocument* GetDocument() override {
    CATOmbObject* rep = ObjOf(this);
    CATUnicodeString file = rep->GetAttributeText("file");
    CATSession* session = GetPtrSession();
    if (file.IsNull() || !session) return nullptr;
    return session->FindByStorageName(CATOmbResolvePath(rep->GetDocument(), file));
  }
};
CATImplementClass(CATPrdShapeRepLinkable, DataExtension, CATBaseUnknown, ShapeRep)
CATImplementTIE(CATILinkableObject, CATPrdShapeRepLinkable)

// ---- Part container --------------------------------------------------------------------------

#include "CATIPrtContainer.h"

const IID IID_CATIPrtContainer = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x07}};
CATImplementInterface(CATIPrtContainer, CATBaseUnknown)

class CATPrdPartContainer : public CATIPrtContainer {
  CATDeclareClass
 public:
  CATISpecObject_var GetPart() override {
    CATOmbObject* root = ObjOf(this);
    CATDocument* doc = root->GetDocument();
    if (!doc || doc->GetType() != "CATPart") return CATISpecObject_var();
    return CATISpecObject_var(root->GetFirstChildOfKind(CATOmbKinds::Product));
  }
};
CATImplementClass(CATPrdPartContainer, DataExtension, CATBaseUnknown, Document)
CATImplementTIE(CATIPrtContainer, CATPrdPartContainer)
