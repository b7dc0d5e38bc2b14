// The automation views of products and documents (CATIAProduct, CATIAProducts, CATIADocument),
// built on the product interfaces of stand-in documents.
#include <sys/stat.h>

#include <memory>
#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIADocument.h"
#include "CATIAProduct.h"
#include "CATIAProducts.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATOmbObject.h"
#include "CATPrdInContext.h"
#include "CATPrdInstanceFile.h"
#include "CATSession.h"

// Carries out automation calls by passing them to CATIProduct on the product objects of the
// session's documents. A product's extension builds a collection object holding a handle on the
// product's reference, and the collection's extension reads that handle back for each operation,
// so collections obtained from two instances of one reference act on the same children. Additions
// go through the reference's AddProduct, and one helper turns the results into out pointers. The
// work mode is kept on the product extension, while the document view just reports the storage
// name.
const IID IID_CATIAProduct = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x11}};
const IID IID_CATIAProducts = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x12}};
const IID IID_CATIADocument = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x13}};

CATImplementInterface(CATIAProduct, CATBaseUnknown)
CATImplementInterface(CATIAProducts, CATBaseUnknown)
CATImplementInterface(CATIADocument, CATBaseUnknown)

namespace {

// The stand-in object of a product (for an instance in context, the instance it stands for).
CATOmbObject* AutomationObjOf(const CATBaseUnknown_var& iHandle) {
  // An implementation that is no CATOmbObject casts to null, so callers test the returned pointer.
  // Identity checks between products compare these pointers, not the handles.
  return iHandle ? CATPrdPlainObject(dynamic_cast<CATOmbObject*>(iHandle.Impl())) : nullptr;
}

// A product as a new CATIAProduct reference for an out pointer (null when it has none).
CATIAProduct* NewAutomationProduct(const CATBaseUnknown_var& iProduct) {
  // A failed AddProduct arrives here as a null handle and leaves as a null pointer, which the
  // callers turn into E_FAIL.
  if (!iProduct) return nullptr;
  void* p = nullptr;
  // The reference QueryInterface adds is the one the caller must release; none is added on top of
  // it.
  if (FAILED(iProduct->QueryInterface(IID_CATIAProduct, &p))) return nullptr;
  return static_cast<CATIAProduct*>(p);
}

// The root product of a document (null when it has none).
CATIProduct_var RootProductOf(CATDocument* iDocument) {
  CATOmbObject* root = iDocument ? iDocument->GetRootObject() : nullptr;
  CATOmbObject* product = root ? root->GetFirstChildOfKind(CATOmbKinds::Product) : nullptr;
  return product ? CATIProduct_var(CATBaseUnknown_var(product)) : CATIProduct_var();
}

bool FileExists(const CATUnicodeString& iPath) {
  struct stat status;
  // Anything that stat finds under the path counts, a directory included.
  return ::stat(iPath.ConvertToChar(), &status) == 0;
}

}  // namespace

// The collection object: the children of one reference product.
class CATPrdProducts : public CATBaseUnknown {
  CATDeclareClass
 public:
  // Must be set before the collection is handed out, because the extension's methods use it
  // without a null test. The handle keeps the reference product alive as long as the collection
  // lives.
  CATIProduct_var m_spReference;
};
CATImplementClass(CATPrdProducts, Implementation, CATBaseUnknown, CATNull)

class CATPrdAProductsExt : public CATIAProducts {
  CATDeclareClass
 public:
  HRESULT get_Count(long& oCount) override {
    // Counted afresh on each call, so a collection obtained earlier also sees children added
    // later.
    oCount = Reference()->GetChildrenCount();
    return S_OK;
  }

  HRESULT AddNewComponent(const CATUnicodeString& iDocumentType, const CATUnicodeString& iPartNumber,
                          CATIAProduct*& oNewProduct) override {
    oNewProduct = nullptr;
    if ((iDocumentType != "CATPart" && iDocumentType != "CATProduct") || iPartNumber.IsNull()) return E_FAIL;
    CATOmbObject* reference = AutomationObjOf(Reference());
    CATDocument* referenceDoc = reference ? reference->GetDocument() : nullptr;
    // The new document's folder is taken from this storage name, so the name has to exist first.
    if (!referenceDoc || !referenceDoc->IsSaved()) return E_FAIL;
    const std::string folderOf = referenceDoc->StorageName().StdString();
    // For "/work/Asm.CATProduct", part number "Bolt" and type "CATPart", the last separator is at
    // 5, the first 6 characters give "/work/", and the path becomes "/work/Bolt.CATPart". Without
    // a separator, npos + 1 wraps to 0 and the folder is empty.
    const CATUnicodeString path =
        CATUnicodeString(folderOf.substr(0, folderOf.find_last_of("/\\") + 1)) + iPartNumber + "." + iDocumentType;
    CATSession* session = GetPtrSession();
    // Both tests are needed: a component added earlier but not yet written exists only in the
    // session, where the file test cannot find it.
    if (FileExists(path) || (session && session->FindByStorageName(path))) return E_FAIL;

    CATDocument* newDoc = nullptr;
    if (FAILED(CATDocumentServices::New(iDocumentType, newDoc)) || !newDoc) return E_FAIL;
    CATIProduct_var root = RootProductOf(newDoc);
    // The part number and the storage path are set before AddProduct, since the new instance takes
    // its name from the first and names its document by the second.
    if (!root || FAILED(root->SetPartNumber(iPartNumber))) return E_FAIL;
    newDoc->SetStorage(path);
    newDoc->SetDirty();
    oNewProduct = NewAutomationProduct(Reference()->AddProduct(root));
    return oNewProduct ? S_OK : E_FAIL;
  }

  HRESULT AddComponent(CATIAProduct* iProduct, CATIAProduct*& oNewProduct) override {
    oNewProduct = nullptr;
    CATIProduct_var product{CATBaseUnknown_var(iProduct)};
    if (!product) return E_FAIL;
    // Given an instance, this steps to its reference, so passing Bolt.1 adds a further instance of
    // the same part rather than something below Bolt.1.
    CATIProduct_var productReference = product->GetReferenceProduct();
    if (!productReference) return E_FAIL;
    oNewProduct = NewAutomationProduct(Reference()->AddProduct(productReference));
    return oNewProduct ? S_OK : E_FAIL;
  }

  HRESULT AddNewProduct(const CATUnicodeString& iPartNumber, CATIAProduct*& oNewProduct) override {
    oNewProduct = NewAutomationProduct(Reference()->AddProduct(iPartNumber));
    return oNewProduct ? S_OK : E_FAIL;
  }

  HRESULT AddExternalComponent(CATIADocument* iDocument, CATIAProduct*& oNewProduct) override {
    oNewProduct = nullptr;
    // The pointer received is an interface view; GetImpl leads to the object behind it, which must
    // be a CATDocument.
    CATDocument* document = iDocument ? dynamic_cast<CATDocument*>(iDocument->GetImpl()) : nullptr;
    CATIProduct_var root = RootProductOf(document);
    if (!root) return E_FAIL;
    oNewProduct = NewAutomationProduct(Reference()->AddProduct(root));
    return oNewProduct ? S_OK : E_FAIL;
  }

  HRESULT ReplaceComponent(CATIAProduct* iOldComponent, const CATUnicodeString& iFilePath, CATBoolean iAllInstances,
                           CATIAProduct*& oNewComponent) override {
    oNewComponent = nullptr;
    CATIProduct_var oldComponent{CATBaseUnknown_var(iOldComponent)};
    CATOmbObject* oldObject = AutomationObjOf(oldComponent);
    // Only a direct child of this reference is accepted. Both sides are reduced to plain objects,
    // so an instance in context matches through the instance it stands for.
    if (!oldObject || oldObject->GetParent() != AutomationObjOf(Reference()) || iFilePath.IsNull()) return E_FAIL;
    CATDocument* newDoc = nullptr;
    if (FAILED(CATDocumentServices::OpenDocument(iFilePath, newDoc)) || !newDoc) return E_FAIL;
    CATIProduct_var newRoot = RootProductOf(newDoc);
    // Refusing the document that holds the child keeps it from containing an instance of its own
    // root.
    if (!newRoot || newDoc == oldObject->GetDocument()) return E_FAIL;

    // The children to replace: this one, or every child of the same reference; each keeps its
    // place, name and position and from now on names the new file.
    CATBaseUnknown_var oldReference = oldComponent->GetReferenceProduct();
    // The old reference is fetched before the loop, because the loop changes the file that each
    // matching child names. The list belongs to this method and is indexed from 1.
    std::unique_ptr<CATListValCATBaseUnknown_var> children(Reference()->GetChildren());
    for (int i = 1; i <= children->Size(); ++i) {
      CATIProduct_var child((*children)[i]);
      CATOmbObject* childObject = AutomationObjOf(child);
      // With children Bolt.1, Bolt.2 and Nut.1, replacing Bolt.1 with iAllInstances changes both
      // bolts and skips the nut. If the old reference is not loaded there is nothing to compare,
      // and only the chosen child changes.
      if (childObject != oldObject &&
          (!iAllInstances || !oldReference || !(CATBaseUnknown_var(child->GetReferenceProduct()) == oldReference)))
        continue;
      for (CATOmbObject* inner : childObject->GetChildrenOfKind(CATOmbKinds::Product))
        if (!inner->IsKindOf(CATOmbKinds::Instance)) childObject->RemoveChild(inner);  // an embedded reference
      // Recorded on the child so that it can still answer its part number while the new document
      // is not loaded.
      childObject->SetAttribute("partNumber", newRoot->GetPartNumber());
      childObject->SetAttribute("file", CATPrdInstanceFileName(oldObject->GetDocument(), newDoc));
    }
    // The child was edited in place, so the product returned is the old component's object, now
    // naming the new file.
    oNewComponent = NewAutomationProduct(oldComponent);
    return oNewComponent ? S_OK : E_FAIL;
  }

 private:
  // The cast relies on this extension being declared for CATPrdProducts alone.
  CATIProduct_var Reference() { return static_cast<CATPrdProducts*>(GetImpl())->m_spReference; }
};
CATImplementClass(CATPrdAProductsExt, DataExtension, CATBaseUnknown, CATPrdProducts)
CATImplementTIE(CATIAProducts, CATPrdAProductsExt)

class CATPrdAProductExt : public CATIAProduct {
  CATDeclareClass
 public:
  HRESULT get_Products(CATIAProducts*& oProducts) override {
    oProducts = nullptr;
    CATIProduct_var self{CATBaseUnknown_var(GetImpl())};
    CATIProduct_var reference;
    if (!!self) reference = self->GetReferenceProduct();
    if (!reference) return E_FAIL;
    CATPrdProducts* collection = new CATPrdProducts();
    collection->m_spReference = reference;
    void* p = nullptr;
    const HRESULT hr = collection->QueryInterface(IID_CATIAProducts, &p);
    // Drops the creation reference. After a successful query the caller's reference keeps the
    // collection alive; after a failed one this destroys it.
    collection->Release();
    if (FAILED(hr) || !p) return E_FAIL;
    oProducts = static_cast<CATIAProducts*>(p);
    return S_OK;
  }
  HRESULT get_PartNumber(CATUnicodeString& oPartNumber) override {
    CATIProduct_var self{CATBaseUnknown_var(GetImpl())};
    if (!self) return E_FAIL;
    oPartNumber = self->GetPartNumber();
    return S_OK;
  }
  HRESULT ApplyWorkMode(CatWorkModeType iWorkMode) override {
    if (iWorkMode != DEFAULT_MODE && iWorkMode != VISUALIZATION_MODE && iWorkMode != DESIGN_MODE) return E_INVALIDARG;
    // The mode is kept on the product itself (for an instance in context, the instance it stands
    // for), so every view of it shows the same.
    CATOmbObject* plain = AutomationObjOf(CATBaseUnknown_var(GetImpl()));
    if (!plain) return E_FAIL;
    // Asking the plain object for the interface reaches its own extension, which is a different
    // one from this when the call came through an instance in context.
    CATIAProduct_var onPlain{CATBaseUnknown_var(plain)};
    CATPrdAProductExt* keeper = dynamic_cast<CATPrdAProductExt*>(static_cast<CATIAProduct*>(onPlain));
    if (!keeper) return E_FAIL;
    keeper->m_workMode = iWorkMode;
    return S_OK;
  }

  // Held in memory on the extension, not as an attribute of the product object.
  CatWorkModeType m_workMode = DEFAULT_MODE;
};
CATImplementClass(CATPrdAProductExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATIAProduct, CATPrdAProductExt)

CatWorkModeType CATPrdGetWorkMode(const CATBaseUnknown_var& iProduct) {
  // Read without making the automation view of a product that never had a mode.
  CATOmbObject* plain = AutomationObjOf(iProduct);
  // Looks for an existing extension only; finding none means no mode was applied, hence
  // DEFAULT_MODE. The void pointer must be cast to the same class whose meta object was asked for.
  void* keeper = plain ? plain->CATFindExtension(CATPrdAProductExt::MetaObject()) : nullptr;
  return keeper ? static_cast<CATPrdAProductExt*>(keeper)->m_workMode : DEFAULT_MODE;
}

class CATPrdADocumentExt : public CATIADocument {
  CATDeclareClass
 public:
  HRESULT get_FullName(CATUnicodeString& oFullName) override {
    CATDocument* document = dynamic_cast<CATDocument*>(GetImpl());
    if (!document) return E_FAIL;
    // A document made by AddNewComponent already reports its intended path here, before any file
    // is written.
    oFullName = document->StorageName();
    return S_OK;
  }
};
CATImplementClass(CATPrdADocumentExt, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIADocument, CATPrdADocumentExt)
