#include "TSTProductLinks.h"

#include <set>

#include "CATDocument.h"
#include "CATILinkableObject.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBomType.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPsnNode.h"
#include "TSTInterfaceStubs.h"

// The map is created at the first call and the same one is returned by reference afterwards, so
// what a test stores here is what the extensions find.
std::map<std::string, CATBaseUnknown_var>& TSTProductLinks::FileNodes() {
  static std::map<std::string, CATBaseUnknown_var> s_nodes;
  return s_nodes;
}
std::map<std::string, CATBaseUnknown_var>& TSTProductLinks::PartNodes() {
  static std::map<std::string, CATBaseUnknown_var> s_nodes;
  return s_nodes;
}
std::vector<std::tuple<std::string, int, std::string>>& TSTProductLinks::StdAttributes() {
  static std::vector<std::tuple<std::string, int, std::string>> s_calls;
  return s_calls;
}
void TSTProductLinks::Clear() {
  FileNodes().clear();
  PartNodes().clear();
  StdAttributes().clear();
}

namespace {

// A null product comes back as null and a reference as itself. An instance can also lead to null,
// so callers have to check the result.
CATIProduct_var ReferenceOf(const CATIProduct_var& spProduct) {
  if (!spProduct || spProduct->IsReference() == S_OK) return spProduct;
  return spProduct->GetReferenceProduct();
}

// Walks depth first and lists each reference ahead of its own children. For an assembly with
// Bolt.1, Nut.1 and Nut.2 the list becomes Bolt, Nut.
void CollectReferences(const CATIProduct_var& spProduct, std::set<CATBaseUnknown*>& ioSeen,
                       CATListValCATBaseUnknown_var& ioList) {
  CATListValCATBaseUnknown_var* pChildren = spProduct->GetChildren();
  if (!pChildren) return;
  for (int i = 1; i <= pChildren->Size(); ++i) {
    CATIProduct_var spRef = ReferenceOf(CATIProduct_var((*pChildren)[i]));
    // The insertion both tests and marks the reference. A repeated one is skipped together with
    // everything below it, which also keeps the recursion from running in circles.
    if (!spRef || !ioSeen.insert(spRef.Impl()).second) continue;
    ioList.Append(spRef);
    CollectReferences(spRef, ioSeen, ioList);
  }
  // The list of children belongs to the caller and is freed once the levels below it are done.
  delete pChildren;
}

}  // namespace

class TSTProductPsnNode : public TSTStubPsnNode {
  CATDeclareClass
 public:
  HRESULT GetPsnNodeType(CATUnicodeString* pusType, CATUnicodeString*) override {
    CATILinkableObject_var spLinkable(GetImpl());
    CATDocument* pDoc = !!spLinkable ? spLinkable->GetDocument() : nullptr;
    if (!pDoc) return E_FAIL;
    *pusType = pDoc->GetType();
    return S_OK;
  }
  // The starting reference is not part of its own result. The BOM type is ignored, and the list of
  // file names is only emptied.
  HRESULT GetAllReferenceChildNodes(CATListValCATBaseUnknown_var* pList, const QKTBomType&,
                                    CATListValCATUnicodeString* pFileNames) override {
    pList->RemoveAll();
    if (pFileNames) pFileNames->RemoveAll();
    std::set<CATBaseUnknown*> seen;
    CollectReferences(ReferenceOf(CATIProduct_var(GetImpl())), seen, *pList);
    return S_OK;
  }
  HRESULT SetStdCatiaAttribute(const int& iKind, const CATUnicodeString& iusValue, unsigned char* pbChanged,
                               unsigned char*) override {
    TSTProductLinks::StdAttributes().emplace_back(CATIProduct_var(GetImpl())->GetPartNumber().StdString(), iKind,
                                                  iusValue.StdString());
    // The change flag is 0 even though the call was recorded, because the product itself keeps its
    // old value.
    if (pbChanged) *pbChanged = 0;
    return S_OK;
  }
};
CATImplementClass(TSTProductPsnNode, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTIPsnNode, TSTProductPsnNode)

namespace {

// The PDM node linked to the product's reference.
HRESULT LinkLookup(const CATBaseUnknown* iImpl, bool iFile, unsigned char* pbExists, QKTIPdmNode_var* pspNode) {
  CATIProduct_var spRef = ReferenceOf(CATIProduct_var(const_cast<CATBaseUnknown*>(iImpl)));
  const auto& nodes = iFile ? TSTProductLinks::FileNodes() : TSTProductLinks::PartNodes();
  auto it = !!spRef ? nodes.find(spRef->GetPartNumber().StdString()) : nodes.end();
  *pbExists = it != nodes.end() ? 1 : 0;
  // The caller's handle is reset when there is no link, so it cannot keep a node from an earlier
  // lookup. The call still succeeds.
  if (pspNode) *pspNode = *pbExists ? QKTIPdmNode_var(it->second) : QKTIPdmNode_var();
  return S_OK;
}

}  // namespace

class TSTProductLinkToQkt : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  HRESULT CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspNode) override {
    return LinkLookup(GetImpl(), true, pbExists, pspNode);
  }
  // Finds the part node only. The handle for the relation node is left as the caller passed it.
  HRESULT ProdStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspNode, QKTIPdmRelNode_var*) override {
    return LinkLookup(GetImpl(), false, pbExists, pspNode);
  }
};
CATImplementClass(TSTProductLinkToQkt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTILinkToQkt, TSTProductLinkToQkt)
