// The session state of a product's shape representations on stand-in products: the active one is
// kept in the product's attribute "activeShape" (its name; empty or missing: none active).
#include <vector>

#include "CATIProduct.h"
#include "CATIProductInSession.h"
#include "CATOmbObject.h"
#include "CATPrdInContext.h"

const IID IID_CATIProductInSession = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x14}};

CATImplementInterface(CATIProductInSession, CATBaseUnknown)

namespace {

CATOmbObject* InSessionObjOf(const CATBaseUnknown_var& iHandle) {
  return iHandle ? dynamic_cast<CATOmbObject*>(iHandle.Impl()) : nullptr;
}

}  // namespace

class CATPrdInSessionExt : public CATIProductInSession {
  CATDeclareClass
 public:
  HRESULT GetShapeRepNames(CATListValCATUnicodeString& oNames) override {
    oNames.RemoveAll();
    for (CATOmbObject* rep : Reps()) oNames.Append(rep->GetAttributeText("name"));
    return S_OK;
  }
  HRESULT GetDefaultRepName(CATUnicodeString& oName) override {
    oName = "";
    std::vector<CATOmbObject*> reps = Reps();
    for (CATOmbObject* rep : reps)
      if (rep->GetAttributeText("name") == "Default") oName = "Default";
    if (oName.IsNull() && !reps.empty()) oName = reps.front()->GetAttributeText("name");
    return oName.IsNull() ? E_FAIL : S_OK;
  }
  HRESULT GetActiveShapeRep(CATILinkableObject_var& oRep) override {
    oRep = CATILinkableObject_var();
    const CATUnicodeString active = Self()->GetAttributeText("activeShape");
    for (CATOmbObject* rep : Reps())
      if (!active.IsNull() && rep->GetAttributeText("name") == active) oRep = CATBaseUnknown_var(rep);
    return S_OK;
  }
  HRESULT SetActiveShapeRep(const CATUnicodeString& iName) override {
    for (CATOmbObject* rep : Reps())
      if (!iName.IsNull() && rep->GetAttributeText("name") == iName) {
        Self()->SetAttribute("activeShape", iName);
        return S_OK;
      }
    return E_FAIL;
  }
  HRESULT SetActiveShapeRep(const CATILinkableObject_var& iRep) override {
    CATOmbObject* rep = InSessionObjOf(iRep);
    if (!rep) {
      if (Self()->HasAttribute("activeShape")) Self()->RemoveAttribute("activeShape");
      return S_OK;
    }
    return SetActiveShapeRep(rep->GetAttributeText("name"));
  }

 private:
  // The stand-in object of the product (for an instance in context, the instance it stands for).
  CATOmbObject* Self() { return CATPrdPlainObject(dynamic_cast<CATOmbObject*>(GetImpl())); }
  // The representations of the reference, or of the product itself while its reference is not
  // loaded (an unloaded instance names its representations itself).
  std::vector<CATOmbObject*> Reps() {
    CATIProduct_var self{CATBaseUnknown_var(GetImpl())};
    CATOmbObject* holder = Self();
    if (!!self) {
      CATOmbObject* reference = InSessionObjOf(self->GetReferenceProduct());
      if (reference) holder = reference;
    }
    return holder->GetChildrenOfKind(CATOmbKinds::ShapeRep);
  }
};
CATImplementClass(CATPrdInSessionExt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(CATIProductInSession, CATPrdInSessionExt)
