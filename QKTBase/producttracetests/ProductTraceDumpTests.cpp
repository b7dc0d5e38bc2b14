// Trace dumps of frame windows and products over a small assembly of stand-in documents, with
// doubles of the product-structure node and of the link to the PDM on the host's products.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATOmbObject.h"
#include "CATSession.h"
#include "QKTTraceUtil.h"
#include "TSTInterfaceStubs.h"
#include "TraceDumpTestSupport.h"

namespace {

// The object an extension hangs on, or null when the implementation is not a CATOmbObject. The
// callers here use the result unchecked, so pass only extensions of products from opened
// documents.
CATOmbObject* ObjectOf(const CATBaseUnknown* iExtension) { return dynamic_cast<CATOmbObject*>(iExtension->GetImpl()); }

// A product is outside the BOM when it says so ("bom" is "no").
QKTBomType BomTypeOf(CATOmbObject* iProduct) {
  // Only the exact text "no" takes a product out of the BOM. Any other value counts as BOM, so
  // among the frame's instances Std.1 alone is non-BOM.
  return iProduct->GetAttributeText("bom") == "no" ? QKT_BOM_TYPE_NONBOM : QKT_BOM_TYPE_BOM;
}

// The instances below a product's reference of the kind asked for.
std::vector<CATIProduct_var> ChildrenOf(const CATIProduct_var& iProduct, QKTBomType iKind) {
  // Filters by the instance's own "bom" attribute, not by that of its reference. For the frame,
  // BOM gives Bolt.1, Sub.1 and Gone.1, NONBOM gives Std.1, and ALL gives the four in document
  // order.
  std::vector<CATIProduct_var> children;
  CATIProduct_var spReference = iProduct->GetReferenceProduct();
  // A product without a reference has no children to offer, so the callers get an empty list
  // rather than an error.
  if (!spReference) return children;
  CATListValCATBaseUnknown_var* pChildren = spReference->GetChildren();
  // CATIA lists count from 1. The null test sits in the loop condition, so a missing list simply
  // means no passes.
  for (int i = 1; pChildren && i <= pChildren->Size(); ++i) {
    CATIProduct_var spChild((*pChildren)[i]);
    if (iKind == QKT_BOM_TYPE_ALL || BomTypeOf(ObjectOf(spChild)) == iKind) children.push_back(spChild);
  }
  // The caller owns the list GetChildren returns. The handlers already put in the vector keep
  // their own references to the children.
  delete pChildren;
  return children;
}

}  // namespace

// The product-structure node of a product: its father, its children by BOM kind, its type.
class TSTTraceEPsnNodeOnProduct : public TSTStubPsnNode {
  CATDeclareClass
 public:
  // The father is written before it is tested, so on E_FAIL the caller's handler is null and not
  // left at an old value.
  HRESULT GetFatherProduct(CATIProduct_var* pspIProductOnFatherNode, const unsigned char&) override {
    *pspIProductOnFatherNode = CATIProduct_var(GetImpl())->GetFatherProduct();
    return !*pspIProductOnFatherNode ? E_FAIL : S_OK;
  }
  // Appends to the caller's list without clearing it, and ignores the unnamed flags. No children
  // is still S_OK.
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pDirectChildNodes, const unsigned char&, const unsigned char&,
                            const QKTBomType& WantedBomType, const unsigned char&) override {
    for (const CATIProduct_var& spChild : ChildrenOf(CATIProduct_var(GetImpl()), WantedBomType))
      pDirectChildNodes->Append(spChild);
    return S_OK;
  }
  HRESULT GetDirectReferenceChildNodes(CATListValCATBaseUnknown_var* pDirectReferenceChildNodes,
                                       const QKTBomType& WantedBomType,
                                       CATListValCATUnicodeString* pReferenceFileNames) override {
    // Both lists grow together, so entry n of one belongs to entry n of the other. Nothing is
    // merged: two instances of one part give two entries.
    for (const CATIProduct_var& spChild : ChildrenOf(CATIProduct_var(GetImpl()), WantedBomType)) {
      pDirectReferenceChildNodes->Append(spChild->GetReferenceProduct());
      pReferenceFileNames->Append(ObjectOf(spChild)->GetAttributeText("file"));
    }
    return S_OK;
  }
  // Answers from the attribute of the product this extension sits on, by the same rule ChildrenOf
  // filters with, so the two cannot disagree.
  HRESULT GetPdmBomInfo(QKTBomType* pBomType) override {
    *pBomType = BomTypeOf(ObjectOf(this));
    return S_OK;
  }
  // The type follows from the child count alone, so a CATProduct without children would also read
  // as "PART". The second output is left untouched.
  HRESULT GetPsnNodeType(CATUnicodeString* pusPsnNodeType, CATUnicodeString*) override {
    *pusPsnNodeType = CATIProduct_var(GetImpl())->GetChildrenCount() > 0 ? "ASSEMBLY" : "PART";
    return S_OK;
  }
};
// Ties the node to the type name Product. This is what lets QKTIPsnNode_var(iFrame) in
// DumpProducts find the double on an ordinary host product.
CATImplementClass(TSTTraceEPsnNodeOnProduct, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTIPsnNode, TSTTraceEPsnNodeOnProduct)

// The PDM node a product is linked to: one named by its "pdmKey", with a name attribute.
class TSTTracePdmNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  // Set by the link double right after construction. The attribute extension reads it for both the
  // key and the name value.
  std::string m_Key;
};
class TSTTraceEAttrsOnPdmNode : public TSTStubNodeAttributes {
  CATDeclareClass
 public:
  // The cast relies on this extension being declared for TSTTracePdmNode alone, see the
  // CATImplementClass lines below.
  HRESULT GetKey(CATUnicodeString* pusKey) override {
    *pusKey = static_cast<TSTTracePdmNode*>(GetImpl())->m_Key.c_str();
    return S_OK;
  }
  // One name is enough to make a dump ask for a type and a value. Those two methods ignore the
  // name they are given, so a second name here would get the same answers.
  HRESULT GetAllAttributeNames(CATListValCATUnicodeString* pNames) override {
    pNames->Append("Name");
    return S_OK;
  }
  HRESULT GetAttributeDataType(const CATUnicodeString&, CATUnicodeString* pusDataType) override {
    *pusDataType = "GenericString";
    return S_OK;
  }
  // Built from the key, so the value shows which node was read: key "P-FRAME" gives "Item
  // P-FRAME".
  HRESULT GetStringAttributeValue(const CATUnicodeString&, CATUnicodeString* pusAttrValue, unsigned char,
                                  unsigned char) override {
    *pusAttrValue = "Item " + CATUnicodeString(static_cast<TSTTracePdmNode*>(GetImpl())->m_Key.c_str());
    return S_OK;
  }
};
// Adds no behaviour to the stub. It has to exist so that a TSTTracePdmNode answers to QKTIPdmNode,
// the interface the link double hands out.
class TSTTraceEPdmOnPdmNode : public TSTStubPdmNode {
  CATDeclareClass
};
CATImplementClass(TSTTracePdmNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTTraceEAttrsOnPdmNode, DataExtension, CATBaseUnknown, TSTTracePdmNode)
CATImplementTIE(QKTINodeAttributes, TSTTraceEAttrsOnPdmNode)
CATImplementClass(TSTTraceEPdmOnPdmNode, DataExtension, CATBaseUnknown, TSTTracePdmNode)
CATImplementTIE(QKTIPdmNode, TSTTraceEPdmOnPdmNode)

class TSTTraceELinkOnProduct : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  // Having no PDM node is not an error: the flag becomes 0, the node output stays as it was and
  // the result is S_OK. Gone.1, which has no "pdmKey", takes this path.
  HRESULT ProdStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNodeOnPart,
                                 QKTIPdmRelNode_var*) override {
    const CATUnicodeString key = ObjectOf(this)->GetAttributeText("pdmKey");
    *pbExists = key.IsNull() ? 0 : 1;
    if (!key.IsNull()) {
      // Each call makes a new node, so two calls on one product give different objects with equal
      // keys.
      TSTTracePdmNode* p = new TSTTracePdmNode();
      p->m_Key = key.StdString();
      *pspIPdmNodeOnPart = QKTIPdmNode_var(static_cast<CATBaseUnknown*>(p));
      // Drops the reference from new. The handler assigned above holds its own, so the node lives
      // as long as the caller keeps it.
      p->Release();
    }
    return S_OK;
  }
};
CATImplementClass(TSTTraceELinkOnProduct, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTILinkToQkt, TSTTraceELinkOnProduct)

// A PDM window: a frame window with its title.
class TSTTraceQktWindow : public CATFrmWindow {
  CATDeclareClass
 public:
  TSTTraceQktWindow() : CATFrmWindow(nullptr, "PDM window 1") {}
};
// The title differs from the "PDM window 1" given to the window itself, so the printed text tells
// which of the two a dump used.
class TSTTraceEQktWindow : public TSTStubQktFrmWindow {
  CATDeclareClass
 public:
  HRESULT GetWindowTitle(CATUnicodeString* pusWindowTitle) override {
    *pusWindowTitle = "Frame [Aras]";
    return S_OK;
  }
};
// The extension is declared for TSTTraceQktWindow only. A plain CATFrmWindow does not get it,
// which gives DumpProducts one window of each sort.
CATImplementClass(TSTTraceQktWindow, Implementation, CATFrmWindow, CATNull)
CATImplementClass(TSTTraceEQktWindow, DataExtension, CATBaseUnknown, TSTTraceQktWindow)
CATImplementTIE(QKTIQktFrmWindow, TSTTraceEQktWindow)

namespace {

// The frame with a bolt, a sub-assembly holding another bolt, a standard part outside the BOM
// and an instance of a part that is not loaded.
const char* const kFrame =
    "<Document type=\"CATProduct\" format=\"1\"><Product partNumber=\"FRAME\" pdmKey=\"P-FRAME\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" pdmKey=\"R-BOLT1\"/>"
    " <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
    " <Instance name=\"Std.1\" partNumber=\"STD\" file=\"Std.CATPart\" bom=\"no\"/>"
    " <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
    "</Product></Document>";
const char* const kSub =
    "<Document type=\"CATProduct\" format=\"1\"><Product partNumber=\"SUB\">"
    " <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    "</Product></Document>";
// The key here is "P-BOLT" while the instance Bolt.1 carries "R-BOLT1", so the key in a dump shows
// whether the instance or the part was asked.
const char* const kBolt =
    "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"BOLT\" pdmKey=\"P-BOLT\">"
    " <ShapeRep name=\"Default\" file=\"Bolt.cgr\"/></Product></Document>";
const char* const kBoltCgr = "<Document type=\"cgr\" format=\"1\"><Product partNumber=\"BOLT\"/></Document>";
const char* const kStd = "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"STD\"/></Document>";

class ProductDumpTest : public qkt_trace_test::TraceFixture {
 protected:
  void SetUp() override {
    TraceFixture::SetUp();
    ASSERT_TRUE(m_Folder.Ok());
    // Gone.CATPart is deliberately not among the files, which is what keeps Gone.1 unloaded.
    const std::pair<const char*, const char*> files[] = {{"Frame.CATProduct", kFrame}, {"Sub.CATProduct", kSub},
                                                         {"Bolt.CATPart", kBolt},      {"Bolt.cgr", kBoltCgr},
                                                         {"Std.CATPart", kStd}};
    for (const auto& file : files) ASSERT_TRUE(WriteTextFile(m_Folder.File(file.first), file.second));
    // Each file is opened before the ones that refer to it: the shape before the bolt, the parts
    // before the sub-assembly, the frame last.
    for (const char* name : {"Bolt.cgr", "Bolt.CATPart", "Std.CATPart", "Sub.CATProduct", "Frame.CATProduct"}) {
      CATDocument* pDoc = nullptr;
      ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(m_Folder.File(name).c_str(), pDoc)) << name;
      if (std::string(name) == "Frame.CATProduct") m_pFrame = pDoc;
    }
    m_Frame = m_pFrame->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product);
    ASSERT_FALSE(!m_Frame);
    CATListValCATBaseUnknown_var* pChildren = m_Frame->GetChildren();
    // The instance that is not loaded still counts as a child, hence four.
    ASSERT_TRUE(pChildren && pChildren->Size() == 4);
    m_Children = *pChildren;
    delete pChildren;
    // Positions count from 1 in the order of kFrame, so adding or moving an instance there means
    // changing these indexes and the count above.
    m_Bolt1 = m_Children[1];
    m_Gone1 = m_Children[4];
  }
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    TraceFixture::TearDown();
  }
  // The output with the folder's path replaced by "<folder>", so the golden text holds.
  std::string Portable() const {
    std::string text = Output();
    // Searches from the start after every replacement. This ends because "<folder>" does not
    // contain the path.
    for (size_t at = text.find(m_Folder.Path()); at != std::string::npos; at = text.find(m_Folder.Path()))
      text.replace(at, m_Folder.Path().size(), "<folder>");
    return text;
  }

  TempFolder m_Folder;
  CATDocument* m_pFrame = nullptr;
  CATIProduct_var m_Frame, m_Bolt1, m_Gone1;
  CATListValCATBaseUnknown_var m_Children;
};

// Every dump of windows and products over the frame.
void DumpProducts(const CATIProduct_var& iFrame, const CATIProduct_var& iBolt1, const CATIProduct_var& iGone1,
                  const CATListValCATBaseUnknown_var& iChildren, std::vector<HRESULT>& oResults) {
  CATFrmWindow* pCatia = new CATFrmWindow(nullptr, "Frame.CATProduct");
  CATFrmWindow* pPdm = new TSTTraceQktWindow();
  // The list holds plain pointers, so both windows must stay alive until the dumps of them are
  // done, and are released only then.
  CATListPtrCATFrmWindow windows;
  windows.Append(pCatia);
  windows.Append(pPdm);
  oResults.push_back(QKTTraceUtil::PrintWindowInformation(windows));
  // An empty list is expected to succeed, unlike a list with a null entry.
  oResults.push_back(QKTTraceUtil::PrintWindowInformation(CATListPtrCATFrmWindow()));
  pCatia->Release();
  pPdm->Release();

  oResults.push_back(QKTTraceUtil::PrintPsnAttributes(iFrame));
  oResults.push_back(QKTTraceUtil::PrintPsnNodeList(iChildren));
  oResults.push_back(QKTTraceUtil::PrintPsnDocumentInformation(iBolt1));
  oResults.push_back(QKTTraceUtil::PrintPsnNodeInformation(iBolt1));
  oResults.push_back(QKTTraceUtil::PrintPsnNodeInformation(iGone1));
  oResults.push_back(QKTTraceUtil::PrintPsnNodeInformation(iFrame));
  // A null product given to this overload is expected to return S_OK, while a null QKTIPsnNode_var
  // given to the other one fails.
  oResults.push_back(QKTTraceUtil::PrintPsnNodeInformation(CATIProduct_var()));
  oResults.push_back(QKTTraceUtil::PrintPsnNodeInformation(QKTIPsnNode_var(iFrame), 1, 0));
  oResults.push_back(QKTTraceUtil::PrintPsnNodeInformation(QKTIPsnNode_var(iBolt1), 0, 0));
  oResults.push_back(QKTTraceUtil::PrintLinkToQktInformation(iBolt1));
  oResults.push_back(QKTTraceUtil::PrintLinkToQktInformation(iFrame));
  oResults.push_back(QKTTraceUtil::PrintLinkToQktInformation(iGone1));
}

TEST_F(ProductDumpTest, WindowsAndProductsPrintTheirGoldenText) {
  Trace("ON");
  std::vector<HRESULT> results;
  DumpProducts(m_Frame, m_Bolt1, m_Gone1, m_Children, results);
  // The index is the position of the call in DumpProducts, from 0: a failure at 8 is the null
  // product. New calls shift the numbers after them.
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(S_OK, results[i]) << i << ": " << AttachedMessage(results[i]);
  const std::string text = Portable();
  // With QKT_WRITE_GOLDEN set, the test rewrites the golden file and returns without comparing, so
  // such a run proves nothing about the text.
  if (std::getenv("QKT_WRITE_GOLDEN")) {
    ASSERT_TRUE(WriteTextFile(qkt_trace_test::GoldenFile("products.txt"), text));
    return;
  }
  EXPECT_EQ(ReadTextFile(qkt_trace_test::GoldenFile("products.txt")), text);
}

TEST_F(ProductDumpTest, WithTracingOffTheDumpsPrintNothingAndReturnTheSame) {
  // The traced run comes first to supply the expected results. The final check for empty output
  // needs Trace("OFF") to leave that run's text behind.
  Trace("ON");
  std::vector<HRESULT> on;
  DumpProducts(m_Frame, m_Bolt1, m_Gone1, m_Children, on);
  Trace("OFF");
  std::vector<HRESULT> off;
  DumpProducts(m_Frame, m_Bolt1, m_Gone1, m_Children, off);
  EXPECT_EQ(on, off);
  EXPECT_EQ("", Output());
}

TEST_F(ProductDumpTest, NullWindowsNodesAndProductsAreFailures) {
  Trace("ON");
  CATListPtrCATFrmWindow windows;
  windows.Append(nullptr);
  struct Case {
    const char* name;
    // Filled while the array is initialised, so all five calls have run, in order, before the loop
    // checks the first.
    HRESULT hr;
    const char* msgId;
    // Expected as parameter 0 of the message: the failed condition for an assertion, the
    // variable's name for a missing interface.
    const char* text;
  } cases[] = {
      {"null window", QKTTraceUtil::PrintWindowInformation(static_cast<CATFrmWindow*>(nullptr)),
       "AssertionFailedERR_1003", "pFrmWindow != NULL"},
      {"null window in a list", QKTTraceUtil::PrintWindowInformation(windows), "AssertionFailedERR_1003",
       "pFrmWindow != NULL"},
      {"null node", QKTTraceUtil::PrintPsnNodeInformation(QKTIPsnNode_var(), 1, 0), "NoInterfaceERR_1002",
       "spIPsnNode"},
      {"null product link", QKTTraceUtil::PrintLinkToQktInformation(CATIProduct_var()), "NoInterfaceERR_1002",
       "spIProductOnPsnNode"},
      {"no document", QKTTraceUtil::PrintPsnDocumentInformation(CATIProduct_var()), "AssertionFailedERR_1003",
       "pPsnNodeDoc"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(c.hr, FailsWithMessageId(c.msgId)) << c.name;
    EXPECT_EQ(c.text, AttachedParameter(c.hr, 0)) << c.name;
    EXPECT_EQ("QKTBase/QKTBaseUtils.m/src/QKTTraceUtil", AttachedParameter(c.hr, 2)) << c.name;
  }
  // The list printed its heading and the entry's number before it failed.
  EXPECT_NE(std::string::npos, Output().find("Current Windows in Session:\ni:[1]:\npFrmWindow != NULL : assertion"))
      << Output();
}

}  // namespace
