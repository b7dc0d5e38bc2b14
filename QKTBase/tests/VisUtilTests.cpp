// The visualization utilities on stand-in documents shown in windows: window lists by document
// type, CATIA windows of a part number, the model box of a part window, path elements and their
// ends, and the stack helper.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIBuildPath.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMathBox.h"
#include "CATPathElement.h"
#include "CATRep.h"
#include "CATSession.h"
#include "CATViewer.h"
#include "CATViewpoint.h"
#include "CATVisManager.h"
#include "FileTestSupport.h"
#include "QKTIRepNode.h"
#include "QKTProcessTest.h"
#include "QKTVisUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTInterfaceStubs.h"

class QKTVisUtilTestAccess {
 public:
  static HRESULT Pop(CATListValCATUnicodeString* pStack, CATUnicodeString* pText) {
    return QKTVisUtil::PopFromStack(pStack, pText);
  }
};

namespace {

using qkt_file_test::ExchangeMap;

// Members outlive TearDown, because gtest runs it before the fixture is destroyed. The exchange
// map and the frame scope therefore still exist while windows and documents are closed.
class VisWindowTest : public QKTProcessTest {
 protected:
  void TearDown() override {
    // The layout goes first and the session last, so the documents still exist while the windows
    // that show them are taken down.
    CATFrmLayout::DeleteLayout();
    CATVisManager::Reset();
    (void)Delete_Session("test");  // always succeeds
  }
  // Opens a stand-in file in a new window of the current layout.
  CATFrmWindow* Show(const std::string& iName, const std::string& iText) {
    // EXPECT is used here because the gtest ASSERT macros return without a value and do not
    // compile in a function that returns a pointer. A failure is therefore recorded and the null
    // checks below end the helper.
    EXPECT_TRUE(WriteTextFile(m_xmap.File(iName), iText));
    CATDocument* pDoc = nullptr;
    EXPECT_EQ(S_OK, CATDocumentServices::OpenDocument(m_xmap.File(iName).c_str(), pDoc));
    // Callers get null when the document or its editor is not there, and have to assert on the
    // window before they use it.
    if (!pDoc) return nullptr;
    CATFrmEditor* pEditor = CATFrmEditor::GetEditorOf(pDoc);
    return pEditor ? pEditor->CreateDefaultWindow() : nullptr;
  }
  ExchangeMap m_xmap;
  TSTFrameScope m_frame;
};

// CATIA lists count from 1, so the loop runs from 1 up to and including Size(). The copy keeps the
// order, which makes the comparisons below sensitive to the order of the windows as well.
std::vector<CATFrmWindow*> Vec(const CATListPtrCATFrmWindow& iList) {
  std::vector<CATFrmWindow*> v;
  for (int i = 1; i <= iList.Size(); ++i) v.push_back(iList[i]);
  return v;
}

TEST_F(VisWindowTest, WindowListsByDocumentTypeAndByRootPartNumber) {
  CATListPtrCATFrmWindow list;
  // Without a layout there is no window list to read, and the call has to report that instead of
  // returning an empty list. The windows are created after this check, since they need a layout
  // again.
  CATFrmLayout::DeleteLayout();
  EXPECT_THAT(QKTVisUtil::GetCurrentWindowList(&list, ""), IsPreconditionFailure("pFrmLayout != NULL"));
  CATFrmWindow* pPart = Show("A.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"A\"/></Document>");
  CATFrmWindow* pProdR = Show("R.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"R\"/></Document>");
  CATFrmWindow* pProdS = Show("S.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"S\"/></Document>");
  ASSERT_TRUE(pPart && pProdR && pProdS);
  struct Row {
    const char* type;
    std::vector<CATFrmWindow*> expected;
  } rows[] = {
      {"", {pPart, pProdR, pProdS}},
      {"CATProduct", {pProdR, pProdS}},
      {"CATPart", {pPart}},
      {"QKTDoc", {}},
      {"catpart", {}},  // exact comparison
  };
  // The list is made non-empty before each call. If old entries survived, the "CATProduct" row
  // would give pPart, pProdR, pProdS instead of the two product windows, and the "QKTDoc" row
  // would not be empty.
  for (const Row& r : rows) {
    list.Append(pPart);  // emptied first
    ASSERT_EQ(S_OK, QKTVisUtil::GetCurrentWindowList(&list, r.type)) << r.type;
    EXPECT_EQ(r.expected, Vec(list)) << r.type;
  }
  // Only product windows count here: "A" is the part number of a window that is open, but that
  // window shows a CATPart. The empty part number matches nothing, unlike the empty type above,
  // which matches every window.
  struct PnRow {
    const char* partNumber;
    std::vector<CATFrmWindow*> expected;
  } pnRows[] = {{"S", {pProdS}}, {"R", {pProdR}}, {"A", {}}, {"", {}}};
  for (const PnRow& r : pnRows) {
    list.Append(pPart);
    const HRESULT hr = QKTVisUtil::GetPsnWindowsForHighlight(r.partNumber, &list);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(r.expected, Vec(list)) << r.partNumber;
  }
  // No PDM window, and kinds beyond the two: nothing found, without an error.
  CATFrmWindow* pFound = pPart;
  CATListValCATBaseUnknown_var roots;
  // The two calls report "nothing found" differently: the single-window form fails without a
  // message, the list form succeeds with an empty list. A caller of the first has to expect a
  // failed HRESULT in the normal case.
  for (int kind : {0, 1, 7}) {
    const QKTRootRepNodeType type = static_cast<QKTRootRepNodeType>(kind);
    EXPECT_THAT(QKTVisUtil::GetQktWindowForHighlight(type, "A", &pFound, &roots), IsPlainFailure()) << kind;
    // pFound enters the first round as pPart, so null here shows that the output is reset even
    // though the call fails.
    EXPECT_EQ(nullptr, pFound);
    ASSERT_EQ(S_OK, QKTVisUtil::GetQktWindowsForHighlight(type, "A", &list));
    EXPECT_EQ(0, list.Size());
  }
  EXPECT_THAT(QKTVisUtil::GetCurrentWindowList(nullptr, ""), IsPreconditionFailure("pWindowList != NULL"));
  EXPECT_THAT(QKTVisUtil::GetQktWindowForHighlight(QKT_ROOT_REP_NODE_TYPE_PART, "A", nullptr, &roots),
              IsPreconditionFailure("ppQktFrmWindow != NULL"));
}

TEST_F(VisWindowTest, ModelBoxOfAPartWindowMeasuresEveryRepOfTheMainViewpoint) {
  CATFrmWindow* pPart = Show("A.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"A\"/></Document>");
  CATFrmWindow* pDrw = Show("D.CATDrawing", "<Document type=\"CATDrawing\"><Drawing/></Document>");
  ASSERT_TRUE(pPart && pDrw);
  ASSERT_NE(nullptr, pPart->GetViewer());
  // The null product handle asks for the box of the whole window instead of one product in it.
  CATIProduct_var spNoProduct;
  // The start values are not those of an empty box, so the first check can only pass if the call
  // resets its output.
  CATMathBox box(9, 9, 9, 9, 9, 9);

  // Nothing shown: nothing measured, the box is empty.
  HRESULT hr = QKTVisUtil::GetModelBoundingBox(spNoProduct, pPart, pPart->GetEditor(), &box);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_TRUE(box.IsEmpty());

  // Two cuboids, one of them hidden, and a bag: the box of what is visible.
  CAT3DCuboidRep shown(CATMathPointf(-1, 0, 2), CATMathVectorf(3, 0, 0), CATMathVectorf(0, 4, 0),
                       CATMathVectorf(0, 0, 0.5f), 0);
  // This cuboid lies far from the visible one, so counting it by mistake would pull each minimum
  // of the box down to -100.
  CAT3DCuboidRep hidden(CATMathPointf(-100, -100, -100), CATMathVectorf(1, 0, 0), CATMathVectorf(0, 1, 0),
                        CATMathVectorf(0, 0, 1), 0);
  hidden.SetHidden(1);
  CAT3DViewpoint* pViewpoint = pPart->GetViewer()->GetMain3DViewpoint();
  ASSERT_NE(nullptr, pViewpoint);
  pViewpoint->AddRep(&shown);
  pViewpoint->AddRep(&hidden);
  hr = QKTVisUtil::GetModelBoundingBox(spNoProduct, pPart, pPart->GetEditor(), &box);
  // Both reps live on the stack of this test, so they have to leave the viewpoint before anything
  // can return. The ASSERT comes after the removal for that reason: a failing one would otherwise
  // leave the viewpoint pointing at destroyed objects.
  pViewpoint->RemoveRep(&shown);
  pViewpoint->RemoveRep(&hidden);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  // The box arguments are minimum and maximum per axis. The corner (-1, 0, 2) with edges 3, 4 and
  // 0.5 gives x from -1 to 2, y from 0 to 4 and z from 2 to 2.5. These values are exact in float,
  // so comparing for equality is fine.
  EXPECT_EQ(CATMathBox(-1, 2, 0, 4, 2, 2.5), box);

  // A window that shows neither a product nor a part.
  EXPECT_THAT(QKTVisUtil::GetModelBoundingBox(spNoProduct, pDrw, pDrw->GetEditor(), &box), IsPlainFailure());
  struct Row {
    const CATFrmWindow* window;
    const CATFrmEditor* editor;
    CATMathBox* box;
    const char* condition;
  } rows[] = {
      {pPart, pPart->GetEditor(), nullptr, "pBoundingBox != NULL"},
      {nullptr, pPart->GetEditor(), &box, "pFrmWindow != NULL"},
      {pPart, nullptr, &box, "pFrmEditor != NULL"},
  };
  // Each row breaks one argument and keeps the others valid, so the condition in the message shows
  // which check refused the call.
  for (const Row& r : rows)
    EXPECT_THAT(QKTVisUtil::GetModelBoundingBox(spNoProduct, r.window, r.editor, r.box),
                IsPreconditionFailure(r.condition));
}

// ---- Path elements ------------------------------------------------------------------------------

// A rep node that is nothing but its interface.
class PlainRepNode : public TSTStubRepNode {
 public:
  // Answers for the rep node interface itself and leaves other interfaces to the base class, so a
  // query for a product or a path builder finds nothing on this object.
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    if (oPPV && iIID == IID_QKTIRepNode) {
      // By the COM rule the caller receives a counted reference and releases it, so the count goes
      // up before the pointer is handed out.
      AddRef();
      *oPPV = static_cast<QKTIRepNode*>(this);
      return S_OK;
    }
    return CATBaseUnknown::QueryInterface(iIID, oPPV);
  }
};

// An object that builds its path below the context it is given, or fails to.
class PathBuilder : public CATIBuildPath {
 public:
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    if (oPPV && iIID == IID_CATIBuildPath) {
      AddRef();
      *oPPV = static_cast<CATIBuildPath*>(this);
      return S_OK;
    }
    return CATBaseUnknown::QueryInterface(iIID, oPPV);
  }
  // Notes the size of the context before it does anything else, so the test can tell what was
  // passed even when the build is set to fail. On success the result is a copy of the context with
  // this object appended, which needs a context that is not null; the caller owns the new path.
  HRESULT ExtractPathElement(CATPathElement* iContext, CATPathElement** oPath) override {
    contextSize = iContext ? iContext->GetSize() : -1;
    if (fail) return E_FAIL;
    *oPath = new CATPathElement(*iContext);
    (*oPath)->AddChildElement(this);
    return S_OK;
  }
  bool fail = false;
  // -2 means not called yet and -1 called with a null context, which keeps both apart from 0, an
  // empty context.
  int contextSize = -2;
};

// A new object starts with one reference and the handle adds its own. Releasing the first leaves
// the handle as sole owner, so the pointer given out through oRaw is borrowed and valid only while
// a handle lives.
template <class T>
CATBaseUnknown_var Make(T** oRaw = nullptr) {
  T* p = new T;
  CATBaseUnknown_var sp(p);
  p->Release();
  if (oRaw) *oRaw = p;
  return sp;
}

class PathElementTest : public QKTProcessTest {};

TEST_F(PathElementTest, TheEndOfAPathIsItsLastElement) {
  const CATBaseUnknown_var spPlain = Make<CATBaseUnknown>();
  const CATBaseUnknown_var spRep = Make<PlainRepNode>();
  struct Row {
    const char* what;
    std::vector<CATBaseUnknown_var> elements;
    bool found;
  } rows[] = {
      {"empty", {}, false},
      {"rep node alone", {spRep}, true},
      {"three elements ending on the rep node", {spPlain, spPlain, spRep}, true},
      {"rep node above a plain object", {spRep, spRep, spPlain}, false},
  };
  for (const Row& r : rows) {
    CATPathElement* pPath = new CATPathElement;
    for (const CATBaseUnknown_var& e : r.elements) pPath->AddChildElement(e);
    // The handle starts on the rep node, so the rows that find nothing also show that a failure
    // clears it.
    QKTIRepNode_var spFound = spRep;
    HRESULT hr = QKTVisUtil::GetQktRepNodeFromPathElementObj(*pPath, &spFound);
    if (r.found) {
      EXPECT_EQ(S_OK, hr) << r.what;
      EXPECT_EQ(spRep->GetImpl(), spFound->GetImpl()) << r.what;
    } else {
      EXPECT_THAT(hr, IsPlainFailure()) << r.what;
      EXPECT_TRUE(!spFound) << r.what;
    }
    // The same through a handle on the path element.
    const CATBaseUnknown_var spPath(pPath);
    spFound = NULL_var;
    hr = QKTVisUtil::GetQktRepNodeFromPathElementObj(spPath, &spFound);
    if (r.found) {
      EXPECT_EQ(S_OK, hr) << r.what;
    } else {
      EXPECT_THAT(hr, IsPlainFailure()) << r.what;
    }
    CATIProduct_var spProduct;
    // No row ends on a product, so all of them fail here. The overload for a path element fails
    // without a message, while the one for a handle attaches an error of its own.
    EXPECT_THAT(QKTVisUtil::GetPsnNodeFromPathElementObj(*pPath, &spProduct), IsPlainFailure()) << r.what;
    EXPECT_THAT(QKTVisUtil::GetPsnNodeFromPathElementObj(spPath, &spProduct),
                FailsWithMessageId("HResultFailedERR_1001")) << r.what;
    // Gives back the reference from new. The handle spPath is still in scope and holds another
    // one, so the path is destroyed at the end of this round and not here.
    pPath->Release();
  }
  // An object that is no path element is refused, not misread.
  QKTIRepNode_var spFound;
  EXPECT_THAT(QKTVisUtil::GetQktRepNodeFromPathElementObj(spRep, &spFound), IsPreconditionFailure());
  EXPECT_THAT(QKTVisUtil::GetQktRepNodeFromPathElementObj(NULL_var, &spFound),
              FailsWithMessageId("NoInterfaceERR_1002"));
}

TEST_F(PathElementTest, PathOfANodeIsBuiltInTheEditorContextOrHoldsTheNodeAlone) {
  CATFrmEditor* pEditor = new CATFrmEditor(nullptr);  // no document: an empty UI-active path
  PathBuilder* pBuilder = nullptr;
  const CATBaseUnknown_var spBuilder = Make<PathBuilder>(&pBuilder);
  const CATBaseUnknown_var spPlain = Make<CATBaseUnknown>();
  struct Row {
    const char* what;
    CATBaseUnknown_var node;
    bool fail;
    int size;
  } rows[] = {
      {"builder", spBuilder, false, 1},
      {"failing builder", spBuilder, true, 1},
      {"no builder", spPlain, false, 1},
  };
  // All rows end with one element: the context is empty, so a builder yields 0 + 1, and a node
  // that cannot build its path, or fails to, is put alone into a new one. The failure of the
  // builder does not reach the caller.
  for (const Row& r : rows) {
    pBuilder->fail = r.fail;
    pBuilder->contextSize = -2;
    CATPathElement* pPath = nullptr;
    const HRESULT hr = QKTVisUtil::GetPathElementPtrFromNode(r.node, pEditor, &pPath);
    ASSERT_EQ(S_OK, hr) << r.what << ": " << AttachedMessage(hr);
    ASSERT_NE(nullptr, pPath) << r.what;
    EXPECT_EQ(r.size, pPath->GetSize()) << r.what;
    EXPECT_EQ(r.node->GetImpl(), pPath->CurrentElement()->GetImpl()) << r.what;
    if (r.node == spBuilder) {
      // 0 shows that the builder was asked and was given an empty path, not a null one. This holds
      // for the failing builder too, so the fallback comes after the attempt.
      EXPECT_EQ(0, pBuilder->contextSize) << r.what << ": the editor UI-active path";
    }
    pPath->Release();
  }
  CATPathElement* pPath = nullptr;
  EXPECT_THAT(QKTVisUtil::GetPathElementPtrFromNode(NULL_var, pEditor, &pPath),
              FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTVisUtil::GetPathElementPtrFromNode(spPlain, nullptr, &pPath),
              IsPreconditionFailure("pFrmEditor != NULL"));
  EXPECT_EQ(nullptr, pPath);
  pEditor->Release();
}

TEST_F(PathElementTest, PopTakesTheLastText) {
  CATListValCATUnicodeString stack;
  stack.Append("a");
  stack.Append("b");
  CATUnicodeString text;
  struct Row {
    const char* popped;
    int left;
  } rows[] = {{"b", 1}, {"a", 0}};
  // The rows depend on their order, since they empty one shared stack: "b" leaves one text, "a"
  // leaves none, and the next pop is refused.
  for (const Row& r : rows) {
    ASSERT_EQ(S_OK, QKTVisUtilTestAccess::Pop(&stack, &text));
    EXPECT_EQ(r.popped, text.StdString());
    EXPECT_EQ(r.left, stack.Size());
  }
  EXPECT_THAT(QKTVisUtilTestAccess::Pop(&stack, &text), IsPreconditionFailure("Size > 0"));
  EXPECT_THAT(QKTVisUtilTestAccess::Pop(nullptr, &text), IsPreconditionFailure("pStack != NULL"));
  EXPECT_THAT(QKTVisUtilTestAccess::Pop(&stack, nullptr), IsPreconditionFailure("pPoppedString != NULL"));
}

}  // namespace
