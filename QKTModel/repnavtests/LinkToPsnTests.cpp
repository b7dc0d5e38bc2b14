// From a rep node to the CATIA products that stand for it (QKTILinkToPsn): the path of part
// numbers and instance names up the rep tree, the loaded document the search starts in, the
// products found below it, and their highlighting in the document's editor.
#include <map>
#include <memory>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmWindow.h"
#include "CATHSO.h"
#include "CATPathElement.h"
#include "CATIDocRoots.h"
#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "QKTILinkToPsn.h"
#include "QKTILinkToQkt.h"
#include "QKTFailureChecks.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTLoadManager.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPartInstanceInfo.h"
#include "TSTRepNavFixture.h"

namespace repnav {
namespace {

using tst::A;

// TOP uses MID once (Mid.1); MID uses LOW twice through one multi-quantity relation (Low.1,
// Low.2); LOW is described by its model Low.CATPart; a note hangs below MID by another relation.
const std::string kEdit = V("QktIsEditAllowed", "true");
const std::string kAssembly = Resp(
    O("T", "Part", kEdit + V("CatiaPartNumber", "TOP"), A("PartNo", "TOP")) +
    O("M", "Part", kEdit + V("CatiaPartNumber", "MID"), A("PartNo", "MID")) +
    O("L", "Part", kEdit + V("CatiaPartNumber", "LOW"), A("PartNo", "LOW")) +
    O("F", "Model", kEdit + V("CatiaFileName", "Low.CATPart") + V("CatiaPartNumber", "LOW")) +
    O("X", "Part", kEdit + V("CatiaPartNumber", "LOOSE"), A("PartNo", "LOOSE")) +
    R("TM", "PartStruct", "T", "M", V("CatiaInstanceName", "Mid.1")) +
    R("ML", "PartStruct", "M", "L", V("CatiaMatrixIndices", "{1}{2}") + V("CatiaInstanceNames", "{Low.1}{Low.2}")) +
    R("LF", "PartDoc", "L", "F") + R("MX", "PartDoc", "M", "X"));

class LinkToPsnTest : public RepNavTest {
 protected:
  void SetUp() override {
    RepNavTest::SetUp();
    Merge(kAssembly);
    m_T = Rep("T");
    m_TM = Rep("TM", m_T);
    m_M = Rep("M", m_TM);
    m_ML = Rep("ML", m_M);
    m_L = Rep("L", m_ML);
    m_F = Via(m_L, "LF", "F");
    m_X = Via(m_M, "MX", "X");
    Write("Top.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"TOP\">"
          "<Instance name=\"Mid.1\" partNumber=\"MID\" file=\"Mid.CATProduct\"/></Product></Document>");
    Write("Mid.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"MID\">"
          "<Instance name=\"Low.1\" partNumber=\"LOW\" file=\"Low.CATPart\"/>"
          "<Instance name=\"Low.2\" partNumber=\"LOW\" file=\"Low.CATPart\"/>"
          "<Instance name=\"Low.3\" partNumber=\"LOW\" file=\"Low.CATPart\"/></Product></Document>");
    Write("Low.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"LOW\"/></Document>");
  }
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    RepNavTest::TearDown();
  }
  void Write(const std::string& iName, const std::string& iXml) {
    ASSERT_TRUE(WriteTextFile(m_ExMap + "/" + iName, iXml));
  }
  CATDocument* Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument((m_ExMap + "/" + iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
  static std::string Name(const CATBaseUnknown_var& iProduct) {
    CATIProduct_var spProduct(iProduct);
    if (!spProduct) return "<none>";
    CATUnicodeString usName;
    if (FAILED(spProduct->GetPrdInstanceName(usName)) || usName.IsNull()) return spProduct->GetPartNumber().StdString();
    return usName.StdString();
  }
  // The corresponding products, "-" for none.
  static std::string Products(const QKTIRepNode_var& iRep) {
    QKTILinkToPsn_var spLink(iRep);
    EXPECT_FALSE(!spLink);
    if (!spLink) return "<no link>";
    unsigned char bExist = 9;
    CATListValCATBaseUnknown_var Found;
    const HRESULT hr = spLink->CorrespondingPsnNodesExist(&bExist, &Found, NULL);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (!bExist) return "-";
    std::string text;
    for (int i = 1; i <= Found.Size(); ++i) text += (i > 1 ? " " : "") + Name(Found[i]);
    return text;
  }
  static std::string Path(const QKTIRepNode_var& iRep, HRESULT* oHr = nullptr) {
    CATListValQKTPartInstanceInfo Path;
    CATUnicodeString usPartNumber, usFileName;
    const HRESULT hr = QKTILinkToPsn_var(iRep)->GetPathToRootPartInstanceInfo(&Path, &usPartNumber, &usFileName);
    if (oHr) *oHr = hr;
    std::string text = usPartNumber.StdString() + " [" + usFileName.StdString() + "]";
    for (int i = 1; i <= Path.Size(); ++i) {
      CATUnicodeString usEntryPartNumber;
      CATListValCATUnicodeString Names;
      EXPECT_EQ(S_OK, Path[i].GetInstanceInfo(&usEntryPartNumber, &Names));
      text += " " + usEntryPartNumber.StdString() + ":";
      for (int j = 1; j <= Names.Size(); ++j) text += (j > 1 ? "," : "") + Names[j].StdString();
    }
    return text;
  }

  QKTIRepNode_var m_T, m_TM, m_M, m_ML, m_L, m_F, m_X;
};

TEST_F(LinkToPsnTest, PathsUpTheRepTree) {
  HRESULT hr = E_FAIL;
  EXPECT_EQ(Path(m_T, &hr), "TOP []");
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(Path(m_L), "LOW [] TOP:Mid.1 MID:Low.1,Low.2");
  // A part-to-part relation stands for its child part.
  EXPECT_EQ(Path(m_ML), Path(m_L));
  // A CATIA file: its name, and the path and part number of the part it belongs to.
  EXPECT_EQ(Path(m_F), "LOW [Low.CATPart] TOP:Mid.1 MID:Low.1,Low.2");
  // A part below a relation of another kind has no path.
  EXPECT_EQ(Path(m_X, &hr), "LOOSE []");
  EXPECT_THAT(hr, IsPlainFailure());
}

TEST_F(LinkToPsnTest, ProductsFoundFromTheTopmostLoadedDocument) {
  ASSERT_NE(Open("Top.CATProduct"), nullptr);
  struct Row {
    const char* what;
    QKTIRepNode_var rep;
    const char* products;
  } rows[] = {
      {"root part: the root product", m_T, "TOP"},
      {"relation: the instance it places", m_TM, "Mid.1"},
      {"part: its instance", m_M, "Mid.1"},
      {"multi-quantity: the instances it names, not Low.3", m_L, "Low.1 Low.2"},
      {"relation rep node: as its child", m_ML, "Low.1 Low.2"},
      {"file: the instances whose reference document it is", m_F, "Low.1 Low.2"},
      {"no path: nothing", m_X, "-"},
  };
  for (const Row& row : rows) EXPECT_EQ(Products(row.rep), row.products) << row.what;
}

TEST_F(LinkToPsnTest, APathIsCutAtTheTopmostLoadedDocument) {
  // Only MID's document: the search starts at its root product.
  ASSERT_NE(Open("Mid.CATProduct"), nullptr);
  EXPECT_EQ(Products(m_L), "Low.1 Low.2");
  EXPECT_EQ(Products(m_M), "MID");
  EXPECT_EQ(Products(m_T), "-");
}

TEST_F(LinkToPsnTest, NothingLoadedOrADifferentStructureAnswersFalse) {
  EXPECT_EQ(Products(m_L), "-");
  // TOP's document places a different part under Mid.1: the part numbers differ.
  Write("Top.CATProduct",
        "<Document type=\"CATProduct\"><Product partNumber=\"TOP\">"
        "<Instance name=\"Mid.1\" partNumber=\"OTHER\" file=\"Other.CATPart\"/></Product></Document>");
  Write("Other.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"OTHER\"/></Document>");
  ASSERT_NE(Open("Top.CATProduct"), nullptr);
  EXPECT_EQ(Products(m_L), "-");
  unsigned char bExists = 9;
  CATIProduct_var spFirst;
  EXPECT_EQ(S_OK, QKTILinkToPsn_var(m_L)->CorrespondingPsnNodeExists(&bExists, &spFirst));
  EXPECT_EQ(bExists, 0);
  // Nothing found: the highlight fails.
  EXPECT_THAT(QKTILinkToPsn_var(m_L)->HighlightPsnNodes(1, 1, NULL), IsPreconditionFailure("bExist"));
}

TEST_F(LinkToPsnTest, TheFirstProductAndTheListGivenByTheCaller) {
  ASSERT_NE(Open("Top.CATProduct"), nullptr);
  unsigned char bExists = 0;
  CATIProduct_var spFirst;
  ASSERT_EQ(S_OK, QKTILinkToPsn_var(m_L)->CorrespondingPsnNodeExists(&bExists, &spFirst));
  EXPECT_EQ(bExists, 1);
  EXPECT_EQ(Name(spFirst), "Low.1");
  // The caller's list keeps its content when nothing is found and is replaced otherwise.
  CATListValCATBaseUnknown_var List;
  List.Append(CATBaseUnknown_var(m_T));
  unsigned char bExist = 9;
  ASSERT_EQ(S_OK, QKTILinkToPsn_var(m_X)->CorrespondingPsnNodesExist(&bExist, &List, NULL));
  EXPECT_EQ(List.Size(), 1);
  ASSERT_EQ(S_OK, QKTILinkToPsn_var(m_M)->CorrespondingPsnNodesExist(&bExist, &List, NULL));
  ASSERT_EQ(List.Size(), 1);
  EXPECT_EQ(Name(List[1]), "Mid.1");
  // Missing flag pointers are precondition errors.
  EXPECT_THAT(QKTILinkToPsn_var(m_M)->CorrespondingPsnNodesExist(NULL, NULL, NULL), IsPreconditionFailure());
  EXPECT_THAT(QKTILinkToPsn_var(m_M)->CorrespondingPsnNodeExists(NULL, NULL), IsPreconditionFailure());
}

// ---- The other direction: from a product to its rep nodes ----------------------------------------

// The products go into the highlighted set of the editor of the first product's document: the
// instances Low.1 and Low.2 belong to MID's document, Mid.1 to TOP's; the window found is the one
// showing TOP. Emptying first leaves only the last rep node's products.
TEST_F(LinkToPsnTest, HighlightingFillsTheSetOfTheFirstProductsEditor) {
  CATDocument* pTop = Open("Top.CATProduct");
  ASSERT_NE(pTop, nullptr);
  CATFrmEditor* pTopEditor = CATFrmEditor::GetEditorOf(pTop);
  ASSERT_NE(pTopEditor, nullptr);
  CATFrmWindow* pWindow = pTopEditor->CreateDefaultWindow();
  ASSERT_NE(pWindow, nullptr);
  CATDocument* pMid = Open("Mid.CATProduct");  // the document the session already holds
  ASSERT_NE(pMid, nullptr);
  CATHSO* pTopHSO = pTopEditor->GetHSO();
  CATHSO* pMidHSO = CATFrmEditor::GetEditorOf(pMid)->GetHSO();
  struct Row {
    const char* what;
    QKTIRepNode_var rep;
    unsigned char emptyFirst;
    int top, mid;  // sizes of the two sets afterwards
  };
  const std::vector<Row> rows = {
      {"multi-quantity: both instances in MID's editor", m_L, 1, 0, 2},
      {"the root product in TOP's editor", m_T, 1, 1, 2},
      {"an instance added to TOP's set", m_M, 0, 2, 2},
      {"emptying first", m_M, 1, 1, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CATFrmWindow* pWhere = nullptr;
    const HRESULT hr = QKTILinkToPsn_var(row.rep)->HighlightPsnNodes(row.emptyFirst, 1, &pWhere);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(pWhere, pWindow);
    EXPECT_EQ(pTopHSO->GetSize(), row.top);
    EXPECT_EQ(pMidHSO->GetSize(), row.mid);
  }
}

TEST_F(LinkToPsnTest, AProductWithoutRepNodesIsNotHighlighted) {
  CATDocument* pTop = Open("Top.CATProduct");
  ASSERT_NE(pTop, nullptr);
  CATIDocRoots_var spRoots(pTop);
  std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
  ASSERT_TRUE(pRoots && pRoots->Size() == 1);
  QKTILinkToQkt_var spLink((*pRoots)[1]);
  ASSERT_FALSE(!spLink);
  // The session index knows no PDM part of the product: no path, the search fails.
  EXPECT_THAT(spLink->HighlightProdStrucNode(1, 1, NULL),
              FailsWithMessageId(QKT_HRESULT_FAILED_ERR));
  // In the file-to-file structure a product whose file no PDM window shows: nothing, no failure.
  Session(false);
  CATFrmWindow* pWhere = nullptr;
  EXPECT_EQ(S_OK, spLink->HighlightCatiaFileNode(1, 1, &pWhere));
  EXPECT_EQ(pWhere, nullptr);
}

// A product of an open document finds its place in the rep tree of the PDM window whose single
// root shows its root part: the container's rep node is highlighted in that window's editor and
// the window becomes current.
TEST_F(LinkToPsnTest, AProductIsHighlightedInThePdmWindowShowingItsRootPart) {
  // Only the container's rep trees from here on: the hand-built ones leave the graph.
  for (auto& spRep : m_Reps) {
    QKTINodeRelations_var spRelations(spRep);
    if (!!spRelations) (void)spRelations->RemoveAllRels(NULL);  // every link goes, whatever it was
  }
  m_Reps.clear();
  m_T = m_TM = m_M = m_ML = m_L = m_F = m_X = QKTIRepNode_var();
  g_QKTLoadManager.Init();
  for (const char* key : {"T", "M", "L"}) ASSERT_EQ(S_OK, g_QKTLoadManager.AddPartPdmItem(Pdm(key))) << key;
  QKTIRepNodeCont* pCont = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("QKTRepNodeCont", IID_QKTIRepNodeCont, reinterpret_cast<void**>(&pCont)));
  QKTIRepNodeCont_var spCont(pCont);
  pCont->Release();
  CATListValQKTNodeRelationInfo Rels;
  Rels.Append(QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"));
  const HRESULT hrTree = spCont->UpdateRepTrees(Pdm("T"), Rels, 0, nullptr, nullptr, 1);
  ASSERT_EQ(S_OK, hrTree) << AttachedMessage(hrTree);

  CATDocument* pQktDoc = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::New("QKTDoc", pQktDoc));
  CATFrmNavigGraphicWindow* pPdmWindow = new CATFrmNavigGraphicWindow(CATFrmEditor::GetEditorOf(pQktDoc), "PDM");
  CATFrmLayout::CreateLayout()->AddWindow(pPdmWindow);
  pPdmWindow->Release();  // the layout holds it
  // The window's PDM side (the add-in's, through the dictionary) shows the container.
  QKTIQktFrmWindow_var spPdmSide(pPdmWindow);
  ASSERT_TRUE(!!spPdmSide);
  const HRESULT hrBind = spPdmSide->SetNecessaryData(pPdmWindow, &spCont);
  ASSERT_EQ(S_OK, hrBind) << AttachedMessage(hrBind);
  CATHSO* pHSO = pPdmWindow->GetEditor()->GetHSO();

  CATDocument* pTop = Open("Top.CATProduct");
  ASSERT_NE(pTop, nullptr);
  CATFrmWindow* pTopWindow = CATFrmEditor::GetEditorOf(pTop)->CreateDefaultWindow();
  CATIDocRoots_var spRoots(pTop);
  std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
  ASSERT_TRUE(pRoots && pRoots->Size() == 1);
  // The product of M, as its rep node in the container finds it.
  CATListValCATBaseUnknown_var All, Mids;
  ASSERT_EQ(S_OK, spCont->GetAllRepNodes(&All));
  for (int i = 1; i <= All.Size(); ++i) {
    QKTIRepNode_var spRep(All[i]);
    CATUnicodeString usKey;
    ASSERT_EQ(S_OK, spRep->GetPdmNodeKey(&usKey));
    unsigned char bExist = 0;
    if (usKey == "M") {
      ASSERT_EQ(S_OK, QKTILinkToPsn_var(spRep)->CorrespondingPsnNodesExist(&bExist, &Mids, NULL));
    }
  }
  ASSERT_EQ(Mids.Size(), 1);

  struct Row {
    const char* what;
    CATBaseUnknown_var product;
    const char* highlighted;  // PDM key the highlighted path ends on
  };
  const std::vector<Row> rows = {
      {"the root product: the root rep node", (*pRoots)[1], "T"},
      {"an instance: the part below its relation", Mids[1], "M"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(pTopWindow));
    CATFrmWindow* pWhere = nullptr;
    const HRESULT hr = QKTILinkToQkt_var(row.product)->HighlightProdStrucNode(1, 1, &pWhere);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(pWhere, pPdmWindow);
    EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow(), pPdmWindow);
    ASSERT_EQ(pHSO->GetSize(), 1);
    CATPathElement* pPath = dynamic_cast<CATPathElement*>((*pHSO)[0]);
    ASSERT_TRUE(pPath != nullptr && pPath->GetSize() > 0);
    QKTIRepNode_var spEnd((*pPath)[pPath->GetSize() - 1]);
    CATUnicodeString usKey;
    ASSERT_FALSE(!spEnd);
    ASSERT_EQ(S_OK, spEnd->GetPdmNodeKey(&usKey));
    EXPECT_EQ(usKey.StdString(), row.highlighted);
  }

  EXPECT_EQ(S_OK, spCont->SetQktFrmWindowPtrToNull());
  CATFrmLayout::DeleteLayout();
  g_QKTLoadManager.Init();
}

}  // namespace
}  // namespace repnav
