/*
 * Lets products and a PDM file node answer the interfaces of the structure update from data that a
 * test sets. The product extensions take the tree and the part numbers from CATIProduct, and the
 * rest, such as dirty flags, PDM nodes and messages, from the TSTPsnWorld entry of the part
 * number. Instances with the same part number therefore share one state. The file node carries its
 * own text, class and info map, which its extensions read through GetImpl.
 */
#include "TSTPsnUpdateDoubles.h"

#include <memory>
#include <set>

#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTPdmMessage.h"
#include "TSTInterfaceStubs.h"

std::unordered_map<std::string, TSTPsnPart> TSTPsnWorld::s_Parts;
// Compared by the caches in the product extensions: they keep their entry pointers until this
// number changes, so removing entries without changing it would leave those pointers dangling.
unsigned TSTPsnWorld::s_Generation = 0;

namespace {

CATIProduct_var ProductOf(CATBaseUnknown* pImpl) { return CATIProduct_var(pImpl); }

TSTPsnPart& PartOf(CATBaseUnknown* pImpl) {
  return TSTPsnWorld::Part(ProductOf(pImpl)->GetPartNumber().StdString());
}

// The table entry of a product, remembered by its extension until the table is reset (entries
// of an unordered map keep their place while the map grows).
struct TSTPsnPartCache {
  TSTPsnPart* m_pPart = nullptr;
  unsigned m_Generation = 0;
  TSTPsnPart& Of(CATBaseUnknown* pImpl) {
    // The null check covers the first use, when both generations may still be 0. A part number
    // changed after that is not noticed until the generation changes, because the entry is not
    // looked up again.
    if (!m_pPart || m_Generation != TSTPsnWorld::s_Generation) {
      m_pPart = &PartOf(pImpl);
      m_Generation = TSTPsnWorld::s_Generation;
    }
    return *m_pPart;
  }
};

void DirectChildren(const CATIProduct_var& spProduct, CATListValCATBaseUnknown_var& oChildren) {
  // GetChildren hands over a list that the caller must delete, hence the unique_ptr. A null list
  // leaves oChildren as it was, so callers pass an empty one.
  std::unique_ptr<CATListValCATBaseUnknown_var> children(spProduct->GetChildren());
  if (children) oChildren = *children;
}

// Every node after its own descendants: the descendants of each child, then the children.
void AllChildren(const CATIProduct_var& spProduct, CATListValCATBaseUnknown_var& ioAll) {
  CATListValCATBaseUnknown_var direct;
  DirectChildren(spProduct, direct);
  // For a root with children A and B, where A holds C and B holds D, the result is C, D, A, B: the
  // recursion appends C and D first, then the root's own children follow. The lists count from 1.
  for (int i = 1; i <= direct.Size(); ++i) AllChildren(CATIProduct_var(direct[i]), ioAll);
  ioAll.Append(direct);
}

}  // namespace

class TSTPsnEPsnNode : public TSTStubPsnNode {
  CATDeclareClass
 public:
  // The reference that holds an instance; a plain failure for a reference.
  HRESULT GetFatherProduct(CATIProduct_var* pspIProductOnFatherNode, const unsigned char&) override {
    *pspIProductOnFatherNode = ProductOf(GetImpl())->GetFatherProduct();
    return !*pspIProductOnFatherNode ? E_FAIL : S_OK;
  }
  // The flags and the BOM type are ignored here; filtering by BOM kind happens only in
  // GetDirectReferenceChildNodes.
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pDirectChildNodes, const unsigned char&,
                            const unsigned char&, const QKTBomType&, const unsigned char&) override {
    pDirectChildNodes->RemoveAll();
    DirectChildren(ProductOf(GetImpl()), *pDirectChildNodes);
    return S_OK;
  }
  HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pAllChildNodes, const unsigned char&, const unsigned char&,
                         const QKTBomType&, const unsigned char&, const unsigned char&) override {
    pAllChildNodes->RemoveAll();
    AllChildren(ProductOf(GetImpl()), *pAllChildNodes);
    return S_OK;
  }
  // The direct children of the wanted BOM kind, the first child of each part number.
  HRESULT GetDirectReferenceChildNodes(CATListValCATBaseUnknown_var* pDirectReferenceChildNodes,
                                       const QKTBomType& WantedBomType, CATListValCATUnicodeString*) override {
    pDirectReferenceChildNodes->RemoveAll();
    CATListValCATBaseUnknown_var direct;
    DirectChildren(ProductOf(GetImpl()), direct);
    std::set<std::string> seen;
    for (int i = 1; i <= direct.Size(); ++i) {
      const std::string pn = CATIProduct_var(direct[i])->GetPartNumber().StdString();
      const bool bom = TSTPsnWorld::Part(pn).m_bBom;
      // A BOM type other than these two filters nothing. With children P1 (BOM), P2 (not BOM) and
      // P1 again, QKT_BOM_TYPE_BOM yields the first P1 alone: P2 is skipped here and the second P1
      // fails the insert into seen. The flag belongs to the part number, so all instances of a
      // part pass or fail together.
      if ((WantedBomType == QKT_BOM_TYPE_BOM && !bom) || (WantedBomType == QKT_BOM_TYPE_NONBOM && bom)) continue;
      if (seen.insert(pn).second) pDirectReferenceChildNodes->Append(direct[i]);
    }
    return S_OK;
  }
  HRESULT GetPsnNodeType(CATUnicodeString* pusPsnNodeType, CATUnicodeString*) override {
    *pusPsnNodeType = m_Part.Of(GetImpl()).m_Type.c_str();
    return S_OK;
  }
  HRESULT AddMessagesFromPdm(const CATListValQKTPdmMessage& iMessagesFromPdm) override {
    TSTPsnPart& part = m_Part.Of(GetImpl());
    for (int i = 1; i <= iMessagesFromPdm.Size(); ++i) {
      CATUnicodeString usText;
      iMessagesFromPdm[i].GetMessage(&usText, nullptr);
      // Stored as type, colon, text, and appended to what earlier calls left. Messages sent to
      // different instances of one part end up in the same list, in order of arrival.
      part.m_Messages.push_back(iMessagesFromPdm[i].GetTypeString().StdString() + ":" + usText.StdString());
    }
    return S_OK;
  }
  HRESULT DocumentIsDirty(unsigned char* pbIsDirty, unsigned char* pbDesignTablesDirty) override {
    *pbIsDirty = 0;
    const TSTPsnPart& part = m_Part.Of(GetImpl());
    // A simulated failure leaves *pbIsDirty at 0 and does not write *pbDesignTablesDirty.
    if (part.m_bDirtyFails) return E_FAIL;
    *pbIsDirty = part.m_bDirty ? 1 : 0;
    // Changed design tables are reported only when the document itself is unchanged: with m_bDirty
    // and m_bTablesDirty both set, the answers are 1 and 0.
    if (pbDesignTablesDirty) *pbDesignTablesDirty = (!part.m_bDirty && part.m_bTablesDirty) ? 1 : 0;
    return S_OK;
  }

 private:
  // A data extension lives as long as its object, so the cached entry survives from one call to
  // the next.
  TSTPsnPartCache m_Part;
};
CATImplementClass(TSTPsnEPsnNode, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTIPsnNode, TSTPsnEPsnNode)

class TSTPsnELinkToQkt : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  // A missing file is a normal answer: S_OK with *pbExists 0 and a null handle.
  HRESULT CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode) override {
    const TSTPsnPart& part = m_Part.Of(GetImpl());
    *pbExists = !!part.m_spFile ? 1 : 0;
    if (pspIPdmNode) *pspIPdmNode = part.m_spFile;
    return S_OK;
  }
  HRESULT ProdStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNodeOnPart,
                                 QKTIPdmRelNode_var*) override {
    const TSTPsnPart& part = m_Part.Of(GetImpl());
    *pbExists = (part.m_bInStructure || !!part.m_spPartNode) ? 1 : 0;
    // With m_bInStructure set and no part node, the caller gets *pbExists 1 together with a null
    // handle. The relation output is not written at all.
    if (pspIPdmNodeOnPart) *pspIPdmNodeOnPart = part.m_spPartNode;
    return S_OK;
  }
  // Any PDM node of the part number counts; the part and the file node as the table has them.
  HRESULT CorrespondingPdmNodesExist(unsigned char* pbExist, QKTIPdmRelNode_var* pspIPdmRelNode,
                                     QKTIPdmObjNode_var* pspIPdmObjNodeOnPart,
                                     QKTIPdmObjNode_var* pspIPdmObjNodeOnFile) override {
    const TSTPsnPart& part = m_Part.Of(GetImpl());
    *pbExist = (part.m_bInStructure || !!part.m_spPartNode || !!part.m_spFile) ? 1 : 0;
    // The relation is null even when nodes exist. A part with only m_spFile gives 1 here, while
    // ProdStrucPdmNodeExists gives 0 for it.
    if (pspIPdmRelNode) *pspIPdmRelNode = NULL_var;
    if (pspIPdmObjNodeOnPart) *pspIPdmObjNodeOnPart = part.m_spPartNode;
    if (pspIPdmObjNodeOnFile) *pspIPdmObjNodeOnFile = part.m_spFile;
    return S_OK;
  }
  HRESULT GetCatiaPartNumberForLink(CATUnicodeString* pusPartNumber, const unsigned char&) override {
    // On this failure *pusPartNumber keeps the caller's value.
    if (m_Part.Of(GetImpl()).m_bLinkFails) return E_FAIL;
    *pusPartNumber = ProductOf(GetImpl())->GetPartNumber();
    return S_OK;
  }

 private:
  TSTPsnPartCache m_Part;
};
CATImplementClass(TSTPsnELinkToQkt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTILinkToQkt, TSTPsnELinkToQkt)

// The PDM file node.
CATImplementClass(TSTPsnFileNode, Implementation, CATBaseUnknown, CATNull)

namespace {
// Valid only for extensions of TSTPsnFileNode, since the cast is not checked.
TSTPsnFileNode* FileNodeOf(CATBaseUnknown* pImpl) { return static_cast<TSTPsnFileNode*>(pImpl); }

HRESULT InfoEntry(CATBaseUnknown* pImpl, const CATUnicodeString& usName, CATUnicodeString* pusValue,
                  unsigned char* pbFound) {
  const auto& info = FileNodeOf(pImpl)->m_Info;
  auto it = info.find(usName.StdString());
  if (pbFound) *pbFound = it != info.end() ? 1 : 0;
  // Whether a missing name is an error depends on the caller: with pbFound it is S_OK and *pbFound
  // 0, without it E_FAIL. Either way *pusValue stays untouched.
  if (it == info.end()) return pbFound ? S_OK : E_FAIL;
  *pusValue = it->second.c_str();
  return S_OK;
}

HRESULT ClassOf(CATBaseUnknown* pImpl, CATUnicodeString* pusClassName) {
  *pusClassName = FileNodeOf(pImpl)->m_Class.c_str();
  return S_OK;
}
}  // namespace

class TSTPsnEPdmNodeOnFile : public TSTStubPdmNode {
  CATDeclareClass
 public:
  HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, unsigned char* pbAttrValue, const unsigned char&,
                         unsigned char* pbFound, const unsigned char&) override {
    CATUnicodeString usValue;
    const HRESULT hr = InfoEntry(GetImpl(), usAttrName, &usValue, pbFound);
    // Only the exact text "true" gives 1; "TRUE" or "1" gives 0. A missing name asked for with
    // pbFound also gives 0, because usValue is still empty.
    if (SUCCEEDED(hr) && pbAttrValue) *pbAttrValue = usValue == "true" ? 1 : 0;
    return hr;
  }
  HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue, const unsigned char&,
                         unsigned char* pbFound, const unsigned char&) override {
    return InfoEntry(GetImpl(), usAttrName, pusAttrValue, pbFound);
  }
  HRESULT GetClassName(CATUnicodeString* pusClassName) override { return ClassOf(GetImpl(), pusClassName); }
};
CATImplementClass(TSTPsnEPdmNodeOnFile, DataExtension, CATBaseUnknown, TSTPsnFileNode)
CATImplementTIE(QKTIPdmNode, TSTPsnEPdmNodeOnFile)

class TSTPsnEPdmObjNodeOnFile : public TSTStubPdmObjNode {
  CATDeclareClass
 public:
  HRESULT GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue, const unsigned char&,
                         unsigned char* pbFound, const unsigned char&) override {
    return InfoEntry(GetImpl(), usAttrName, pusAttrValue, pbFound);
  }
  HRESULT GetClassName(CATUnicodeString* pusClassName) override { return ClassOf(GetImpl(), pusClassName); }
};
CATImplementClass(TSTPsnEPdmObjNodeOnFile, DataExtension, CATBaseUnknown, TSTPsnFileNode)
CATImplementTIE(QKTIPdmObjNode, TSTPsnEPdmObjNodeOnFile)

class TSTPsnENodeOnFile : public TSTStubNode {
  CATDeclareClass
 public:
  HRESULT GetNodeDescriptionString(CATUnicodeString* pusText) override {
    *pusText = FileNodeOf(GetImpl())->m_Text.c_str();
    return S_OK;
  }
};
CATImplementClass(TSTPsnENodeOnFile, DataExtension, CATBaseUnknown, TSTPsnFileNode)
CATImplementTIE(QKTINode, TSTPsnENodeOnFile)

QKTIPdmNode_var TSTPsnFileNode::Create(const std::string& iText, const std::map<std::string, std::string>& iInfo,
                                       const std::string& iClass) {
  TSTPsnFileNode* p = new TSTPsnFileNode();
  p->m_Text = iText;
  p->m_Info = iInfo;
  p->m_Class = iClass;
  // The handle takes its own reference before Release drops the one from new, so the caller's
  // handle ends up owning the node. The fields are set first, so the node is complete when it is
  // handed out.
  QKTIPdmNode_var sp(p);
  p->Release();
  return sp;
}
