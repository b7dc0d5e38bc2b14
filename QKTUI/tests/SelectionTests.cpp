// The selection services on real windows of the host: a part, a drawing and a product document
// opened from stand-in files, and a PDM window whose tree shows rep nodes of doubles. The
// selection is made as a user picks (CATFrmPickPaths) or, for mixtures no window shows, by
// putting paths into the current set by hand.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CATCSO.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmPick.h"
#include "CATINavigateObject.h"
#include "CATIProduct.h"
#include "CATNavigBox.h"
#include "CATOmbObject.h"
#include "CATPathElement.h"
#include "CATSession.h"
#include "QKTDebugUtil.h"
#include "QKTProcessTest.h"
#include "QKTSelectedNodeInfo.h"
#include "QKTTestSupport.h"
#include "QKTUserInterfaceUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTInterfaceStubs.h"

// ---- Doubles: PDM nodes, rep nodes that show them in a tree, a PDM window ----------------

class TSTSelPdm : public CATBaseUnknown {
  CATDeclareClass
 public:
  std::string name;
};
CATImplementClass(TSTSelPdm, Implementation, CATBaseUnknown, CATNull)

class TSTSelPdmNodeOnPdm : public TSTStubPdmNode {
  CATDeclareClass
};
CATImplementClass(TSTSelPdmNodeOnPdm, DataExtension, CATBaseUnknown, TSTSelPdm)
CATImplementTIE(QKTIPdmNode, TSTSelPdmNodeOnPdm)

// A rep node: a label, the PDM node it shows (none for the default root), relation or object,
// and its children in the tree.
class TSTSelRep : public CATBaseUnknown {
  CATDeclareClass
 public:
  std::string label;
  CATBaseUnknown_var pdm;
  bool relation = false;
  std::vector<CATBaseUnknown_var> children;
};
CATImplementClass(TSTSelRep, Implementation, CATBaseUnknown, CATNull)

class TSTSelRepNodeOnRep : public TSTStubRepNode {
  CATDeclareClass
 public:
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char, unsigned char* pbFound) override {
    if (pbFound) *pbFound = !!Self()->pdm;
    if (!Self()->pdm) return E_FAIL;  // the default root rep node shows no PDM node
    *pspIPdmNode = Self()->pdm;
    return S_OK;
  }
  HRESULT RepresentsPdmObjNode(unsigned char* pbRepresentsPdmObjNode) override {
    *pbRepresentsPdmObjNode = Self()->relation ? FALSE : TRUE;
    return S_OK;
  }

 private:
  TSTSelRep* Self() { return static_cast<TSTSelRep*>(GetImpl()); }
};
CATImplementClass(TSTSelRepNodeOnRep, DataExtension, CATBaseUnknown, TSTSelRep)
CATImplementTIE(QKTIRepNode, TSTSelRepNodeOnRep)

class TSTSelNavigOnRep : public CATINavigateObject {
  CATDeclareClass
 public:
  CATListValCATUnicodeString* GetIdentificators() override {
    CATListValCATUnicodeString* ids = new CATListValCATUnicodeString();
    ids->Append(Self()->label.c_str());
    return ids;
  }
  CATListValCATBaseUnknown_var* GetChildren() override {
    if (Self()->children.empty()) return nullptr;
    CATListValCATBaseUnknown_var* children = new CATListValCATBaseUnknown_var();
    for (const CATBaseUnknown_var& child : Self()->children) children->Append(child);
    return children;
  }

 private:
  TSTSelRep* Self() { return static_cast<TSTSelRep*>(GetImpl()); }
};
CATImplementClass(TSTSelNavigOnRep, DataExtension, CATBaseUnknown, TSTSelRep)
CATImplementTIE(CATINavigateObject, TSTSelNavigOnRep)

// A navigation window that answers QKTIQktFrmWindow: a PDM window as far as selection goes.
class TSTSelPdmWindow : public CATFrmNavigGraphicWindow {
  CATDeclareClass
 public:
  TSTSelPdmWindow(CATFrmEditor* iEditor, const CATUnicodeString& iName) : CATFrmNavigGraphicWindow(iEditor, iName) {}
};
CATImplementClass(TSTSelPdmWindow, Implementation, CATFrmNavigGraphicWindow, CATNull)

class TSTSelQktSideOnWindow : public TSTStubQktFrmWindow {
  CATDeclareClass
};
CATImplementClass(TSTSelQktSideOnWindow, DataExtension, CATBaseUnknown, TSTSelPdmWindow)
CATImplementTIE(QKTIQktFrmWindow, TSTSelQktSideOnWindow)

namespace {

class SelectionTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    Write("Sheet.CATDrawing", "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>");
    Write("Asm.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
          "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
          "<Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
          "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>");
    if (!CATFrmLayout::GetCurrentLayout()) CATFrmLayout::CreateLayout();
    m_Part = Show("Bolt.CATPart");
    m_Drawing = Show("Sheet.CATDrawing");
    m_Product = Show("Asm.CATProduct");

    // The PDM window: Top shows T; A#1 and A#2 both show A; B shows B; rel shows a relation;
    // the default root shows nothing.
    CATDocument* pQktDoc = nullptr;
    ASSERT_EQ(CATDocumentServices::New("QKTDoc", pQktDoc), S_OK);
    CATFrmEditor* pEditor = CATFrmEditor::GetEditorOf(pQktDoc);
    ASSERT_NE(pEditor, nullptr);
    TSTSelPdmWindow* pWindow = new TSTSelPdmWindow(pEditor, "PDM 1");
    CATFrmLayout::GetCurrentLayout()->AddWindow(pWindow);
    pWindow->Release();  // the layout holds it
    m_Pdm = pWindow;
    CATBaseUnknown_var top = Rep("Top", Pdm("T")), a = Pdm("A");
    static_cast<TSTSelRep*>(top.Impl())->children = {Rep("A#1", a), Rep("A#2", a), Rep("B", Pdm("B")),
                                                     Rep("rel", Pdm("R"), true)};
    pWindow->GetNavigBox()->AddRoot(top);
    pWindow->GetNavigBox()->AddRoot(Rep("Default Rep Node", NULL_var));
  }
  void TearDown() override {
    CATFrmLayout::DeleteLayout();
    (void)Delete_Session("test");  // always succeeds
  }

  void Write(const std::string& iName, const std::string& iText) {
    ASSERT_TRUE(WriteTextFile(m_Folder.File(iName), iText));
  }
  CATFrmWindow* Show(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    EXPECT_EQ(CATDocumentServices::OpenDocument(m_Folder.File(iName).c_str(), pDoc), S_OK);
    CATFrmEditor* pEditor = pDoc ? CATFrmEditor::GetEditorOf(pDoc) : nullptr;
    return pEditor ? pEditor->CreateDefaultWindow() : nullptr;
  }
  static CATBaseUnknown_var Pdm(const std::string& iName) {
    TSTSelPdm* p = new TSTSelPdm();
    p->name = iName;
    CATBaseUnknown_var h(p);
    p->Release();
    return h;
  }
  static CATBaseUnknown_var Rep(const std::string& iLabel, const CATBaseUnknown_var& iPdm, bool iRelation = false) {
    TSTSelRep* r = new TSTSelRep();
    r->label = iLabel;
    r->pdm = iPdm;
    r->relation = iRelation;
    CATBaseUnknown_var h(r);
    r->Release();
    return h;
  }

  // Makes the window current and picks the paths in it.
  void Pick(CATFrmWindow* iWindow, const std::vector<CATUnicodeString>& iPaths) {
    ASSERT_TRUE(CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(iWindow));
    std::string error;
    ASSERT_TRUE(CATFrmPickPaths(iWindow, iPaths, &error)) << error;
  }
  // Adds the path of the objects of another window to the current set of this one.
  static void AddPathOf(CATFrmWindow* iWindow, CATFrmWindow* iFrom, const CATUnicodeString& iPath) {
    std::string error;
    ASSERT_TRUE(CATFrmPickPaths(iFrom, {iPath}, &error)) << error;
    CATBaseUnknown* pPath = (*iFrom->GetEditor()->GetCSO())[0];
    iWindow->GetEditor()->GetCSO()->AddElement(pPath);
    iFrom->GetEditor()->GetCSO()->Empty();
  }

  static std::string Describe(const QKTSelectedNodeInfo& iRecord) {
    unsigned char bCatia = FALSE, bQkt = FALSE;
    CATIProduct_var spProduct;
    QKTIPdmObjNode_var spFile;
    EXPECT_EQ(iRecord.WasSelectedInCatiaWindow(&bCatia, &spProduct, NULL, NULL, &spFile), S_OK);
    if (bCatia) {
      if (!spProduct) return "C:-";
      CATUnicodeString name;
      (void)spProduct->GetPrdInstanceName(name);  // a reference has no instance name
      return "C:" + spProduct->GetPartNumber().StdString() + "(" + name.StdString() + ")";
    }
    QKTIPdmNode_var spPdm;
    CATListValCATBaseUnknown_var reps;
    EXPECT_EQ(iRecord.WasSelectedInQktWindow(&bQkt, &spPdm, &reps), S_OK);
    if (!bQkt) return "none";
    std::string text = "Q:" + static_cast<TSTSelPdm*>(spPdm.Impl())->name + "[";
    for (int i = 1; i <= reps.Size(); i++)
      text += (i > 1 ? "," : "") + static_cast<TSTSelRep*>(reps[i].Impl())->label;
    return text + "]";
  }
  static std::string Failure(HRESULT hr) {
    CATError* pError = CATError::CATGetLastError(hr);
    return std::string("fail ") + (pError ? pError->GetMsgId() : "-");
  }
  // The outcome of the record list: the records joined by "; ", or the failure or throw.
  static std::string ListOutcome(unsigned char ibOnlyObjects = FALSE) {
    CATListValQKTSelectedNodeInfo records;
    HRESULT hr = S_OK;
    try {
      hr = QKTUserInterfaceUtil::GetSelectedNodes(&records, ibOnlyObjects);
    } catch (CATError* pError) {
      return std::string("throw ") + pError->GetMsgId();
    }
    if (FAILED(hr)) return Failure(hr);
    std::string text;
    for (int i = 1; i <= records.Size(); i++) text += (i > 1 ? "; " : "") + Describe(records[i]);
    return text;
  }
  static std::string SingleOutcome() {
    QKTSelectedNodeInfo record;
    HRESULT hr = S_OK;
    try {
      hr = QKTUserInterfaceUtil::GetSelectedNode(&record);
    } catch (CATError* pError) {
      return std::string("throw ") + pError->GetMsgId();
    }
    if (FAILED(hr)) return Failure(hr);
    return Describe(record);
  }

  TempFolder m_Folder;
  TSTFrameScope m_Frame;
  CATFrmWindow* m_Part = nullptr;
  CATFrmWindow* m_Drawing = nullptr;
  CATFrmWindow* m_Product = nullptr;
  CATFrmWindow* m_Pdm = nullptr;
};

const char* const kMulti = "fail QKTMessageUtil.NoMultiSelect_1037";
const char* const kFailedCall = "fail HResultFailedERR_1001";

}  // namespace

// Window kind × selection: the records of the whole selection and the record of the single
// selected node.
TEST_F(SelectionTest, RecordsByWindowKindAndSelection) {
  ASSERT_NE(m_Part, nullptr);
  ASSERT_NE(m_Drawing, nullptr);
  ASSERT_NE(m_Product, nullptr);
  struct Case {
    const char* name;
    std::function<void()> select;
    const char* records;
    const char* single;
  };
  const Case cases[] = {
      // A part or drawing window gives its document whatever is selected.
      {"part, nothing", [&] { Pick(m_Part, {}); }, "C:BOLT()", "C:BOLT()"},
      {"part, the root", [&] { Pick(m_Part, {"."}); }, "C:BOLT()", "C:BOLT()"},
      {"drawing outside the session index", [&] { Pick(m_Drawing, {}); }, kFailedCall, "C:-"},
      // Product window: products; rep nodes only without products.
      {"product, nothing", [&] { Pick(m_Product, {}); }, "", kFailedCall},
      {"product, one instance", [&] { Pick(m_Product, {"Nut.1"}); }, "C:NUT(Nut.1)", "C:NUT(Nut.1)"},
      {"product, two instances of one reference", [&] { Pick(m_Product, {"Bolt.2", "Bolt.1"}); }, "C:BOLT(Bolt.2)",
       kMulti},
      {"product, two references", [&] { Pick(m_Product, {"Bolt.1", "Nut.1"}); }, "C:BOLT(Bolt.1); C:NUT(Nut.1)",
       kMulti},
      {"product, a part", [&] { Pick(m_Product, {"Bolt.1/(part)"}); }, "C:BOLT(Bolt.1)", "C:BOLT(Bolt.1)"},
      {"product, products with rep nodes",
       [&] {
         Pick(m_Product, {"Nut.1"});
         AddPathOf(m_Product, m_Pdm, "Top/B");
       },
       "C:NUT(Nut.1)", "C:NUT(Nut.1)"},
      {"product, two rep nodes of one PDM node",
       [&] {
         Pick(m_Product, {});
         AddPathOf(m_Product, m_Pdm, "Top/A#1");
         AddPathOf(m_Product, m_Pdm, "Top/A#2");
       },
       "Q:A[A#1,A#2]", kFailedCall},
      // PDM window: rep nodes grouped by PDM node, in selection order.
      {"PDM, nothing", [&] { Pick(m_Pdm, {}); }, "", kFailedCall},
      {"PDM, one rep node", [&] { Pick(m_Pdm, {"Top/B"}); }, "Q:B[B]", "Q:B[B]"},
      {"PDM, two rep nodes of one PDM node", [&] { Pick(m_Pdm, {"Top/A#2", "Top", "Top/A#1"}); },
       "Q:A[A#2,A#1]; Q:T[Top]", kMulti},
      {"PDM, products with rep nodes",
       [&] {
         Pick(m_Pdm, {"Top/B"});
         AddPathOf(m_Pdm, m_Product, "Bolt.1");
       },
       "C:BOLT(Bolt.1)", "Q:B[B]"},
      {"PDM, the default root", [&] { Pick(m_Pdm, {"Default Rep Node"}); }, "throw HResultFailedERR_1001",
       "throw HResultFailedERR_1001"},
      {"PDM, a relation", [&] { Pick(m_Pdm, {"Top/rel"}); }, "Q:R[rel]", "Q:R[rel]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.select();
    EXPECT_EQ(ListOutcome(), c.records);
    EXPECT_EQ(SingleOutcome(), c.single);
  }
}

// Only rep nodes of PDM objects: a relation is left out of the records and of the rep nodes.
TEST_F(SelectionTest, OnlyObjectRepNodesLeaveRelationsOut) {
  Pick(m_Pdm, {"Top/rel", "Top/B", "Top/rel"});
  EXPECT_EQ(ListOutcome(TRUE), "Q:B[B]");
  CATListValCATBaseUnknown_var reps;
  reps.Append(CATBaseUnknown_var(Pdm("stale")));  // emptied first
  ASSERT_EQ(QKTUserInterfaceUtil::GetSelectedRepNodes(&reps, TRUE), S_OK);
  ASSERT_EQ(reps.Size(), 1);
  EXPECT_EQ(static_cast<TSTSelRep*>(reps[1].Impl())->label, "B");
  ASSERT_EQ(QKTUserInterfaceUtil::GetSelectedRepNodes(&reps, FALSE), S_OK);
  EXPECT_EQ(reps.Size(), 3);  // in selection order, not de-duplicated

  // One object of an interface: the one rep node, or the caller's handle untouched.
  QKTIRepNode_var spRep;
  Pick(m_Pdm, {"Top/A#1"});
  ASSERT_EQ(QKTUserInterfaceUtil::GetSelectedRepNode(&spRep), S_OK);
  EXPECT_EQ(static_cast<TSTSelRep*>(spRep.Impl())->label, "A#1");
  Pick(m_Pdm, {"Top/A#1", "Top/B"});
  const HRESULT hr = QKTUserInterfaceUtil::GetSelectedRepNode(&spRep);
  EXPECT_EQ(Failure(hr), kMulti);
  EXPECT_EQ(static_cast<TSTSelRep*>(spRep.Impl())->label, "A#1");
  CATBaseUnknown_var spAny(Pdm("kept"));
  EXPECT_EQ(Failure(QKTUserInterfaceUtil::GetSelectedNode(IID_QKTIRepNode, &spAny)), kMulti);
  EXPECT_TRUE(!spAny);  // emptied
}

// Products of the selection: the direct ones first, then the products of the parts, without
// de-duplication; the one-product service does not look at parts.
TEST_F(SelectionTest, ProductsOfPartsComeAfterTheDirectOnes) {
  Pick(m_Product, {"Bolt.1/(part)", "Nut.1"});
  CATListValCATBaseUnknown_var products;
  ASSERT_EQ(QKTUserInterfaceUtil::GetSelectedPsnNodes(&products), S_OK);
  std::vector<std::string> numbers;
  for (int i = 1; i <= products.Size(); i++) numbers.push_back(CATIProduct_var(products[i])->GetPartNumber().StdString());
  EXPECT_EQ(numbers, (std::vector<std::string>{"BOLT", "NUT", "BOLT"}));
  CATIProduct_var spProduct;
  EXPECT_EQ(Failure(QKTUserInterfaceUtil::GetSelectedPsnNode(&spProduct)), kMulti);
}

// The PDM nodes of a window's document, and the windows of a document type.
TEST_F(SelectionTest, CorrespondingPdmNodesAndWindowLists) {
  QKTIPdmObjNode_var spPart, spFile(Pdm("stale"));
  HRESULT hr = QKTUserInterfaceUtil::GetCorrespondingPdmNodes(m_Drawing, &spPart, &spFile);
  EXPECT_EQ(Failure(hr), "fail -");
  EXPECT_TRUE(!spFile);
  EXPECT_EQ(Failure(QKTUserInterfaceUtil::GetCorrespondingPdmNodes(m_Pdm, NULL, NULL)), "fail -");
  EXPECT_EQ(Failure(QKTUserInterfaceUtil::GetCorrespondingPdmNodes(m_Product, &spPart, &spFile)), "fail -");
  EXPECT_THAT(QKTUserInterfaceUtil::GetCorrespondingPdmNodes(NULL, NULL, NULL),
              IsPreconditionFailure("pFrmWindow != NULL"));

  CATListPtrCATFrmWindow windows;
  ASSERT_EQ(QKTUserInterfaceUtil::GetCurrentWindowList(&windows, ""), S_OK);
  EXPECT_EQ(windows.Size(), 4);
  ASSERT_EQ(QKTUserInterfaceUtil::GetCurrentWindowList(&windows, "QKTDoc"), S_OK);
  ASSERT_EQ(windows.Size(), 1);
  EXPECT_EQ(windows[1], m_Pdm);
}

// The record itself: what each kind hands out, comparison, and the PDM-window operations.
TEST_F(SelectionTest, RecordsHandOutWhatTheirKindHolds) {
  CATIProduct_var spBolt1, spBolt2;
  Pick(m_Product, {"Bolt.1"});
  ASSERT_EQ(QKTUserInterfaceUtil::GetSelectedPsnNode(&spBolt1), S_OK);
  Pick(m_Product, {"Bolt.2"});
  ASSERT_EQ(QKTUserInterfaceUtil::GetSelectedPsnNode(&spBolt2), S_OK);
  const CATBaseUnknown_var a = Pdm("A"), b = Pdm("B");
  const QKTIRepNode_var a1 = Rep("a1", a), a2 = Rep("a2", a), b1 = Rep("b1", b);

  const QKTSelectedNodeInfo empty;
  const QKTSelectedNodeInfo catia(spBolt1, NULL_var, NULL_var, NULL_var);
  const QKTSelectedNodeInfo drawing(NULL_var, NULL_var, NULL_var, NULL_var);
  QKTSelectedNodeInfo qkt(a1);

  // The kinds: a CATIA record hands out its (empty) handles, the others leave them alone.
  unsigned char bFlag = TRUE;
  QKTIPdmRelNode_var spRel;
  CATIProduct_var spKept(spBolt2);
  ASSERT_EQ(drawing.WasSelectedInCatiaWindow(&bFlag, &spKept, &spRel), S_OK);
  EXPECT_TRUE(bFlag);
  EXPECT_TRUE(!spKept);
  spKept = spBolt2;
  ASSERT_EQ(qkt.WasSelectedInCatiaWindow(&bFlag, &spKept), S_OK);
  EXPECT_FALSE(bFlag);
  EXPECT_TRUE(spKept == spBolt2);
  QKTIPdmNode_var spPdm;
  ASSERT_EQ(catia.WasSelectedInQktWindow(&bFlag, &spPdm), S_OK);
  EXPECT_FALSE(bFlag);
  ASSERT_EQ(empty.WasSelectedInQktWindow(&bFlag), S_OK);
  EXPECT_FALSE(bFlag);
  EXPECT_THAT(empty.WasSelectedInQktWindow(NULL), IsPreconditionFailure("pbWasSelectedInQktWindow != NULL"));
  EXPECT_THAT(empty.WasSelectedInCatiaWindow(NULL), IsPreconditionFailure("pbWasSelectedInCatiaWindow != NULL"));

  // Part numbers: another instance of the reference matches; a record without product never does.
  ASSERT_EQ(catia.HasSameCatiaPartNumber(spBolt2, &bFlag), S_OK);
  EXPECT_TRUE(bFlag);
  ASSERT_EQ(drawing.HasSameCatiaPartNumber(spBolt2, &bFlag), S_OK);
  EXPECT_FALSE(bFlag);

  // PDM nodes: same node through another rep node; only for PDM-window records.
  ASSERT_EQ(qkt.HasSamePdmNode(a2, &bFlag), S_OK);
  EXPECT_TRUE(bFlag);
  ASSERT_EQ(qkt.HasSamePdmNode(b1, &bFlag), S_OK);
  EXPECT_FALSE(bFlag);
  EXPECT_THAT(catia.HasSamePdmNode(a2, &bFlag), IsPreconditionFailure("m_SelectionWindow == QKT_WINDOW"));

  // Rep nodes in the order added; a CATIA record takes none; order counts for equality.
  QKTSelectedNodeInfo catiaCopy(catia);
  EXPECT_THAT(catiaCopy.AddRepNode(a2), IsPreconditionFailure("m_SelectionWindow == QKT_WINDOW"));
  EXPECT_TRUE(catiaCopy == catia);
  QKTSelectedNodeInfo reversed(a2);
  ASSERT_EQ(qkt.AddRepNode(a2), S_OK);
  ASSERT_EQ(reversed.AddRepNode(a1), S_OK);
  EXPECT_EQ(Describe(qkt), "Q:A[a1,a2]");
  EXPECT_TRUE(qkt != reversed);
  QKTSelectedNodeInfo copy = qkt;
  EXPECT_TRUE(copy == qkt);
  EXPECT_TRUE(catia != drawing);
  EXPECT_TRUE(empty == QKTSelectedNodeInfo());

  // A rep node without PDM node: the constructor throws after printing the error.
  std::ostringstream trace;
  std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&trace);
  QKTDebugUtil::SetSuperDebugMode("", 1);
  bool thrown = false;
  try {
    QKTSelectedNodeInfo none{QKTIRepNode_var(Rep("Default Rep Node", NULL_var))};
  } catch (CATError* pError) {
    thrown = true;
    EXPECT_STREQ(pError->GetMsgId(), "HResultFailedERR_1001");
  }
  QKTDebugUtil::SetSuperDebugMode("", 0);
  QKTDebugUtil::SetOutputStream(pPrevious);
  EXPECT_TRUE(thrown);
  EXPECT_NE(trace.str().find("QKTSelectedNodeInfo::QKTSelectedNodeInfo -> ["), std::string::npos) << trace.str();
}

// A product picked below the second of two instances of a sub-assembly stays below that
// instance: its fathers lead up through the instance the user picked, whichever use of the
// sub-assembly the path passes through.
TEST_F(SelectionTest, AProductBelowTheSecondUseOfASubAssemblyKeepsItsInstance) {
  Write("Sub.CATProduct",
        "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
        "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>");
  Write("Top.CATProduct",
        "<Document type=\"CATProduct\"><Product partNumber=\"TOP\">"
        "<Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
        "<Instance name=\"Sub.2\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/></Product></Document>");
  CATFrmWindow* pTop = Show("Top.CATProduct");
  ASSERT_NE(pTop, nullptr);
  // The product and its fathers up to the root: "Nut.1 < Sub.2 < TOP".
  auto chain = [](CATIProduct_var spProduct) {
    std::string text;
    for (int guard = 0; !!spProduct && guard < 10; ++guard, spProduct = spProduct->GetFatherProduct()) {
      CATUnicodeString name;
      text += (text.empty() ? "" : " < ") +
              (SUCCEEDED(spProduct->GetPrdInstanceName(name)) ? name.StdString() : spProduct->GetPartNumber().StdString());
    }
    return text;
  };
  for (const char* sub : {"Sub.2", "Sub.1"}) {
    SCOPED_TRACE(sub);
    Pick(pTop, {std::string(sub) + "/Nut.1"});
    CATListValQKTSelectedNodeInfo records;
    ASSERT_EQ(QKTUserInterfaceUtil::GetSelectedNodes(&records, FALSE), S_OK);
    ASSERT_EQ(records.Size(), 1);
    unsigned char bCatia = FALSE;
    CATIProduct_var spProduct;
    ASSERT_EQ(records[1].WasSelectedInCatiaWindow(&bCatia, &spProduct), S_OK);
    EXPECT_EQ(chain(spProduct), std::string("Nut.1 < ") + sub + " < TOP");
    CATListValCATBaseUnknown_var products;
    ASSERT_EQ(QKTUserInterfaceUtil::GetSelectedPsnNodes(&products), S_OK);
    ASSERT_EQ(products.Size(), 1);
    EXPECT_EQ(chain(CATIProduct_var(products[1])), std::string("Nut.1 < ") + sub + " < TOP");
  }
  // Both uses together: two products, each below its own instance.
  Pick(pTop, {"Sub.2/Nut.1", "Sub.1/Nut.1"});
  CATListValCATBaseUnknown_var products;
  ASSERT_EQ(QKTUserInterfaceUtil::GetSelectedPsnNodes(&products), S_OK);
  ASSERT_EQ(products.Size(), 2);
  EXPECT_EQ(chain(CATIProduct_var(products[1])), "Nut.1 < Sub.2 < TOP");
  EXPECT_EQ(chain(CATIProduct_var(products[2])), "Nut.1 < Sub.1 < TOP");
}
