/*
 * Extends the session's "Product" objects with two interfaces whose answers come from one shared
 * map, so a test can set up an entry and then let the code under test query the product. Structure
 * questions, such as father and children, go to the real product tree, and the map contributes
 * just the BOM kind used to filter children. Traffic also runs the other way: a successful
 * whole-structure walk raises a counter and a part number set on the link is logged in the entry,
 * for the test to read back. Entries and counter outlive a single test until Clear resets both.
 */
#include "TSTSyncProducts.h"

#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPsnNode.h"
#include "TSTInterfaceStubs.h"

std::map<std::string, TSTSyncPart>& TSTSyncProducts::Parts() {
  // Built on first use, so it exists however early a caller asks. Map references stay valid while
  // other entries are added, which lets callers hold one until Clear.
  static std::map<std::string, TSTSyncPart> s_parts;
  return s_parts;
}

namespace {
// An unknown part number gets a default entry through the map's operator[], so this lookup never
// fails. Instances sharing a part number share one entry.
TSTSyncPart& PartOf(CATBaseUnknown* pImpl) {
  return TSTSyncProducts::Part(CATIProduct_var(pImpl)->GetPartNumber().StdString());
}
// Asking for all types matches without a lookup and so adds no entry; otherwise a child without an
// entry counts as non-BOM.
bool OfBomType(const CATIProduct_var& spChild, QKTBomType iWanted) {
  return iWanted == QKT_BOM_TYPE_ALL || TSTSyncProducts::Part(spChild->GetPartNumber().StdString()).m_Bom == iWanted;
}
// The product's children of that BOM type in order; with bDistinct one per part number.
void ChildrenOf(CATBaseUnknown* pImpl, QKTBomType iWanted, bool bDistinct, CATListValCATBaseUnknown_var* pOut) {
  pOut->RemoveAll();
  CATListValCATUnicodeString Seen;
  // The caller owns the returned list, hence the delete below; a null list counts as no children.
  CATListValCATBaseUnknown_var* pChildren = CATIProduct_var(pImpl)->GetChildren();
  for (int i = 1; pChildren && i <= pChildren->Size(); ++i) {
    CATIProduct_var spChild((*pChildren)[i]);
    if (!spChild || !OfBomType(spChild, iWanted)) continue;
    if (bDistinct) {
      // Locate gives a 1-based position, or 0 if absent. Instances of BOLT, BOLT and NUT thus
      // yield the first BOLT and NUT.
      if (Seen.Locate(spChild->GetPartNumber()) > 0) continue;
      Seen.Append(spChild->GetPartNumber());
    }
    pOut->Append((*pChildren)[i]);
  }
  delete pChildren;
}
}  // namespace

class TSTSyncPsnNode : public TSTStubPsnNode {
  CATDeclareClass
 public:
  // A root product has no father and gets E_FAIL, with the output set to null.
  HRESULT GetFatherProduct(CATIProduct_var* pspFather, const unsigned char&) override {
    *pspFather = CATIProduct_var(GetImpl())->GetFatherProduct();
    return !*pspFather ? E_FAIL : S_OK;
  }
  HRESULT GetPsnNodeType(CATUnicodeString* pusType, CATUnicodeString*) override {
    *pusType = PartOf(GetImpl()).m_Type.c_str();
    return S_OK;
  }
  HRESULT GetPdmNodeType(CATUnicodeString* pusType, CATUnicodeString* pusDisplay, unsigned char*) override {
    *pusType = PartOf(GetImpl()).m_PdmType.c_str();
    if (pusDisplay) *pusDisplay = ("NLS_" + PartOf(GetImpl()).m_PdmType).c_str();
    return S_OK;
  }
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pChildren, const unsigned char&, const unsigned char&,
                            const QKTBomType& Wanted, const unsigned char&) override {
    ChildrenOf(GetImpl(), Wanted, false, pChildren);
    return S_OK;
  }
  HRESULT GetDirectReferenceChildNodes(CATListValCATBaseUnknown_var* pChildren, const QKTBomType& Wanted,
                                       CATListValCATUnicodeString*) override {
    ChildrenOf(GetImpl(), Wanted, true, pChildren);
    return S_OK;
  }
  HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pAll, const unsigned char&, const unsigned char&,
                         const QKTBomType&, const unsigned char&, const unsigned char&) override {
    pAll->RemoveAll();
    // A failing walk returns before the counter, so s_Walks counts successful ones. The output
    // list is empty in both cases.
    if (PartOf(GetImpl()).m_bWalkFails) return E_FAIL;
    ++TSTSyncProducts::s_Walks;
    return S_OK;
  }
  HRESULT GetPdmBomInfo(QKTBomType* pBomType) override {
    *pBomType = PartOf(GetImpl()).m_Bom;
    return S_OK;
  }
  HRESULT DocumentIsDirty(unsigned char* pbIsDirty, unsigned char* pbTables) override {
    *pbIsDirty = PartOf(GetImpl()).m_bDirty ? 1 : 0;
    if (pbTables) *pbTables = 0;
    return S_OK;
  }
  HRESULT CheckCurrentChildInstanceInfoLists(CATListValCATUnicodeString* pAdded, CATListValCATUnicodeString* pMissing,
                                             const unsigned char&) override {
    // Both lists are emptied before the failure check, so a failed call leaves no earlier content
    // behind.
    pAdded->RemoveAll();
    pMissing->RemoveAll();
    const TSTSyncPart& part = PartOf(GetImpl());
    if (part.m_bChildCheckFails) return E_FAIL;
    for (const std::string& s : part.m_Added) pAdded->Append(s.c_str());
    for (const std::string& s : part.m_Missing) pMissing->Append(s.c_str());
    return S_OK;
  }
};
CATImplementClass(TSTSyncPsnNode, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTIPsnNode, TSTSyncPsnNode)

class TSTSyncLinkToQkt : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  HRESULT ProdStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspPart, QKTIPdmRelNode_var*) override {
    const TSTSyncPart& part = PartOf(GetImpl());
    *pbExists = !!part.m_spPart ? 1 : 0;
    if (pspPart) *pspPart = part.m_spPart;
    return S_OK;
  }
  HRESULT CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspFile) override {
    const TSTSyncPart& part = PartOf(GetImpl());
    *pbExists = !!part.m_spFile ? 1 : 0;
    if (pspFile) *pspFile = part.m_spFile;
    return S_OK;
  }
  // The move flag comes from its own field and is reported even when no relation is set.
  HRESULT FileStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspRel, unsigned char* pbMove) override {
    const TSTSyncPart& part = PartOf(GetImpl());
    *pbExists = !!part.m_spFileStrucRel ? 1 : 0;
    if (pspRel) *pspRel = part.m_spFileStrucRel;
    if (pbMove) *pbMove = part.m_bMove ? 1 : 0;
    return S_OK;
  }
  HRESULT GetCatiaPartNumberForLink(CATUnicodeString* pusPartNumber, const unsigned char&) override {
    *pusPartNumber = CATIProduct_var(GetImpl())->GetPartNumber();
    return S_OK;
  }
  // Records the number without renaming the product, so GetCatiaPartNumberForLink still returns
  // the product's own. Repeated calls append in order.
  HRESULT SetCatiaPartNumberForLink(const CATUnicodeString& usPartNumber) override {
    PartOf(GetImpl()).m_LinkPartNumbers.push_back(usPartNumber.StdString());
    return S_OK;
  }
};
CATImplementClass(TSTSyncLinkToQkt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTILinkToQkt, TSTSyncLinkToQkt)
