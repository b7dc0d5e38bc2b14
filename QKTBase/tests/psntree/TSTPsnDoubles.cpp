/*
 * Stands in for the add-in's views of a product, so that tests decide how a product tree behaves
 * and which PDM nodes belong to it. Two extension classes answer QKTIPsnNode and QKTILinkToQkt on
 * products; they hold no data of their own but look into the static maps and sets of TSTPsnWorld
 * at each call. Reset has to run before the first use, because it registers the extensions, and
 * again between tests, because the state is shared by the whole process.
 */
#include "TSTPsnDoubles.h"

#include <memory>

#include "CATDocument.h"
#include "CATILinkableObject.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTIPsnNode.h"
#include "QKTILinkToQkt.h"
#include "TSTInterfaceStubs.h"

std::map<std::string, std::string> TSTPsnWorld::s_Behavior;
std::map<std::string, std::string> TSTPsnWorld::s_NodeType;
std::set<std::string> TSTPsnWorld::s_Dirty;
std::set<std::string> TSTPsnWorld::s_ArchiveRoots;
// Keyed by the bare address of the implementation, which does not keep that product alive. An
// entry must be gone before the address can serve another product.
std::map<CATBaseUnknown*, CATIProduct_var> TSTPsnWorld::s_Father;
std::map<std::string, TSTPsnLinks> TSTPsnWorld::s_Links;

std::string TSTPsnWorld::KeyOf(const CATIProduct_var& spIProduct) {
  if (!spIProduct) return std::string();
  CATUnicodeString usName;
  // Instances go by instance name, references by part number, so Sub.1 and its reference SUB are
  // set up separately. Instances of the same name share one entry. If the name cannot be read, the
  // part number is used.
  if (spIProduct->IsReference() != S_OK && SUCCEEDED(spIProduct->GetPrdInstanceName(usName))) return usName.StdString();
  return spIProduct->GetPartNumber().StdString();
}

namespace {

std::string BehaviorOf(const CATIProduct_var& spIProduct) {
  auto it = TSTPsnWorld::s_Behavior.find(TSTPsnWorld::KeyOf(spIProduct));
  return it == TSTPsnWorld::s_Behavior.end() ? std::string() : it->second;
}

CATIProduct_var FatherOf(const CATIProduct_var& spIProduct) {
  auto it = TSTPsnWorld::s_Father.find(spIProduct.Impl());
  return it != TSTPsnWorld::s_Father.end() ? it->second : spIProduct->GetFatherProduct();
}

void AppendChildren(const CATIProduct_var& spIProduct, unsigned char bHonour, CATListValCATBaseUnknown_var& ioList) {
  std::unique_ptr<CATListValCATBaseUnknown_var> children(spIProduct->GetChildren());
  for (int i = 1; i <= children->Size(); ++i) {
    CATIProduct_var spChild((*children)[i]);
    // When behaviours are not honoured, every child counts as ordinary and is appended.
    const std::string behavior = bHonour ? BehaviorOf(spChild) : std::string();
    if (behavior == "IgnoreNode") continue;
    if (behavior == "SkipNode") {
      // The children of a skipped child take its place in the order, to any depth. With Sub.1
      // skipped, ASM yields Nut.1 between Plain.1 and Gone.1.
      AppendChildren(spChild, bHonour, ioList);
      continue;
    }
    ioList.Append((*children)[i]);
  }
}

}  // namespace

class TSTEPsnNodeOnProduct : public TSTStubPsnNode {
  CATDeclareClass
 public:
  HRESULT GetFatherProduct(CATIProduct_var* pspFather, const unsigned char& ibSkip) override {
    // With ibSkip a father with any behaviour is passed over, IgnoreNode included. When no father
    // is left, the call fails and the output keeps its old value.
    CATIProduct_var spFather = FatherOf(Self());
    while (ibSkip && !!spFather && !BehaviorOf(spFather).empty()) spFather = FatherOf(spFather);
    if (!spFather) return E_FAIL;
    *pspFather = spFather;
    return S_OK;
  }
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pChildren, const unsigned char& ibHonour,
                            const unsigned char& ibNoChildrenBelowArchiveRoot, const QKTBomType&,
                            const unsigned char&) override {
    // An archive root succeeds without children, and whatever the list already held stays in it.
    if (ibNoChildrenBelowArchiveRoot && TSTPsnWorld::s_ArchiveRoots.count(TSTPsnWorld::KeyOf(Self()))) return S_OK;
    AppendChildren(Self(), ibHonour, *pChildren);
    return S_OK;
  }
  HRESULT GetPsnNodeType(CATUnicodeString* pusType, CATUnicodeString*) override {
    // A type set by the test wins. Otherwise the reference's document gives it, and without a
    // document the type is empty, still with S_OK.
    auto it = TSTPsnWorld::s_NodeType.find(TSTPsnWorld::KeyOf(Self()));
    if (it != TSTPsnWorld::s_NodeType.end()) {
      *pusType = it->second.c_str();
      return S_OK;
    }
    CATILinkableObject_var spLink(Self()->GetReferenceProduct());
    CATDocument* pDoc = !spLink ? nullptr : spLink->GetDocument();
    *pusType = pDoc ? pDoc->GetType() : CATUnicodeString();
    return S_OK;
  }
  HRESULT DocumentIsDirty(unsigned char* pbIsDirty, unsigned char*) override {
    *pbIsDirty = TSTPsnWorld::s_Dirty.count(TSTPsnWorld::KeyOf(Self())) ? 1 : 0;
    return S_OK;
  }
  HRESULT NeedsSpecialBehavior(unsigned char* pbNeeds, CATUnicodeString* pusBehavior) override {
    const std::string behavior = BehaviorOf(Self());
    *pbNeeds = behavior.empty() ? 0 : 1;
    if (pusBehavior) *pusBehavior = behavior.c_str();
    return S_OK;
  }
  HRESULT IsDvzArchiveRoot(unsigned char* pbIsRoot, CATUnicodeString*) override {
    *pbIsRoot = TSTPsnWorld::s_ArchiveRoots.count(TSTPsnWorld::KeyOf(Self())) ? 1 : 0;
    return S_OK;
  }

 private:
  CATIProduct_var Self() { return CATIProduct_var(GetImpl()); }
};

class TSTELinkToQktOnProduct : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  HRESULT ProdStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspPart,
                                 QKTIPdmRelNode_var* pspRelation) override {
    // One linked node of either kind is enough to exist. Both handles are assigned even when
    // empty, which clears what the caller passed in.
    const TSTPsnLinks links = Links();
    *pbExists = !!links.spPart || !!links.spRelation ? 1 : 0;
    if (pspPart) *pspPart = links.spPart;
    if (pspRelation) *pspRelation = links.spRelation;
    return S_OK;
  }
  HRESULT CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspNode) override {
    const TSTPsnLinks links = Links();
    *pbExists = !!links.spCatiaFile ? 1 : 0;
    if (pspNode) *pspNode = links.spCatiaFile;
    return S_OK;
  }
  HRESULT FileStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspNode,
                                 unsigned char*) override {
    const TSTPsnLinks links = Links();
    *pbExists = !!links.spFileStruc ? 1 : 0;
    if (pspNode) *pspNode = links.spFileStruc;
    return S_OK;
  }

 private:
  TSTPsnLinks Links() {
    // A product without an entry gets empty handles, so the calls above report that nothing
    // exists.
    auto it = TSTPsnWorld::s_Links.find(TSTPsnWorld::KeyOf(CATIProduct_var(GetImpl())));
    return it == TSTPsnWorld::s_Links.end() ? TSTPsnLinks() : it->second;
  }
};

CATImplementClass(TSTEPsnNodeOnProduct, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTIPsnNode, TSTEPsnNodeOnProduct)
CATImplementClass(TSTELinkToQktOnProduct, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTILinkToQkt, TSTELinkToQktOnProduct)

void TSTPsnWorld::Reset() {
  (void)CATRegisterExtension(TSTEPsnNodeOnProduct::MetaObject(), QKTIPsnNode::MetaObject(), [](CATBaseUnknown* iImpl) -> CATBaseUnknown* {
    return CATCreateExtension<TSTEPsnNodeOnProduct, QKTIPsnNode>(iImpl);
  });  // the registration of a known extension always succeeds
  (void)CATRegisterExtension(TSTELinkToQktOnProduct::MetaObject(), QKTILinkToQkt::MetaObject(), [](CATBaseUnknown* iImpl) -> CATBaseUnknown* {
    return CATCreateExtension<TSTELinkToQktOnProduct, QKTILinkToQkt>(iImpl);
  });  // as above
  s_Behavior.clear();
  s_NodeType.clear();
  s_Dirty.clear();
  s_ArchiveRoots.clear();
  s_Father.clear();
  s_Links.clear();
}
