// The part feature: the root object of a CATPart document answers CATIPrtPart.
#include "CATDocument.h"
#include "CATIPrtPart.h"
#include "CATOmbObject.h"

// Lets the root object of a document hand out its first product child as the part; one root test
// decides both whether the extension is created and what its method returns.
const IID IID_CATIPrtPart = {0x3c0a7e11, 0x6e31, 0x4a1f, {0x91, 0x02, 0x50, 0x52, 0x44, 0x00, 0x00, 0x08}};
CATImplementInterface(CATIPrtPart, CATBaseUnknown)

namespace {

// Gives back the object itself or null; the cast turns a null or foreign pointer into null, so the
// first test covers both.
CATOmbObject* PartRootOf(CATBaseUnknown* iImpl) {
  CATOmbObject* root = dynamic_cast<CATOmbObject*>(iImpl);
  if (!root || !root->IsKindOf(CATOmbKinds::Document)) return nullptr;
  CATDocument* doc = root->GetDocument();
  return doc && doc->GetType() == "CATPart" ? root : nullptr;
}

}  // namespace

class CATPrdPartFeature : public CATIPrtPart {
  CATDeclareClass
 public:
  CATISpecObject_var GetProduct() override {
    CATOmbObject* root = PartRootOf(GetImpl());
    return root ? CATISpecObject_var(root->GetFirstChildOfKind(CATOmbKinds::Product)) : CATISpecObject_var();
  }
};
CATImplementClass(CATPrdPartFeature, DataExtension, CATBaseUnknown, Document)

// Only the root objects of CATPart documents are parts.
static const bool s_bPartFeatureRegistered = CATRegisterExtension(
    CATPrdPartFeature::MetaObject(), CATIPrtPart::MetaObject(), [](CATBaseUnknown* iImpl) -> CATBaseUnknown* {
      // The class is declared for Document whatever the document's type, so the type is tested
      // here: a "cgr" root gets null and no extension.
      if (!PartRootOf(iImpl)) return nullptr;
      return CATCreateExtension<CATPrdPartFeature, CATIPrtPart>(iImpl);
    });
