// The links of parts and drawings as CATIA file nodes of the PDM graph: stand-in documents with
// links in a temporary folder, their file nodes registered in the session index.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "PdmGraphTestSupport.h"
#include "QKTCreateRelationInfo.h"
#include "QKTDocUtil.h"
#include "QKTIPdmNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPsnNodeForUpdate.h"
#include "TSTGraphNodes.h"
#include "TSTTexts.h"

namespace {

using graphtest::GraphTest;

std::string Part(const char* iPartNumber, const std::string& iLinks = "") {
  return std::string("<Document type=\"CATPart\"><Product partNumber=\"") + iPartNumber + "\"/>" + iLinks +
         "</Document>";
}
std::string Link(const char* iKind, const char* iTarget) {
  return std::string("<Link kind=\"") + iKind + "\" target=\"" + iTarget + "\"/>";
}

class DocLinksTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    BomSession();
    ASSERT_TRUE(WriteTextFile(m_Dir.File("P.CATPart"), Part("P")));
    ASSERT_TRUE(WriteTextFile(m_Dir.File("Q.CATPart"), Part("Q")));
    ASSERT_TRUE(WriteTextFile(m_Dir.File("U.CATPart"), Part("U")));
    ASSERT_TRUE(WriteTextFile(m_Dir.File("T.CATPart"), Part("T")));
    ASSERT_TRUE(WriteTextFile(m_Dir.File("R.CATProduct"),
                              "<Document type=\"CATProduct\"><Product partNumber=\"R\">"
                              "<Instance name=\"P.1\" partNumber=\"P\" file=\"P.CATPart\"/></Product></Document>"));
    ASSERT_TRUE(WriteTextFile(m_Dir.File("D.CATDrawing"),
                              "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing>" +
                                  Link("Downstream", "P.CATPart") + Link("Downstream", "R.CATProduct") +
                                  Link("Downstream", "Q.CATPart") + Link("Downstream", "U.CATPart") +
                                  Link("DrwText", "T.CATPart") + "</Document>"));
    ASSERT_TRUE(WriteTextFile(m_Dir.File("S.CATPart"),
                              Part("S", Link("Downstream", "R.CATProduct") + Link("unknown", "P.CATPart") +
                                            Link("Downstream", "D.CATDrawing") + Link("Context", "Q.CATPart"))));
    for (const char* name : {"R.CATProduct", "Q.CATPart", "U.CATPart", "T.CATPart", "D.CATDrawing", "S.CATPart"})
      m_Docs[name] = Open(name);
    // Every file but U has its node in the session index.
    for (const char* name : {"P.CATPart", "Q.CATPart", "R.CATProduct", "T.CATPart", "D.CATDrawing"}) {
      CATUnicodeString usInfo;
      ASSERT_EQ(S_OK, QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString(name), &usInfo)) << name;
      const CATBaseUnknown_var spNode = TSTGraphObj::Create(std::string("K-") + name, "Model",
                                                            {{"CatiaFileName", name}, {"QktPdmFileObjInfo", usInfo.StdString()}});
      Register(spNode);
      CATIProduct_var spNoProduct;
      ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(spNode), &spNoProduct, "", QKTIPdmNode_var()));
    }
  }
  void TearDown() override {
    g_QKTLoadManager.Init();
    (void)Delete_Session("test");  // always succeeds
    GraphTest::TearDown();
  }
  CATDocument* Open(const char* iName) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument(m_Dir.File(iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
  static std::vector<std::string> FileNames(const CATListValCATBaseUnknown_var& iNodes) {
    std::vector<std::string> names;
    for (int i = 1; i <= iNodes.Size(); ++i) {
      CATUnicodeString usName;
      unsigned char bFound = 0;
      (void)QKTIPdmNode_var(iNodes[i])->GetQktInfoAttr("CatiaFileName", &usName, 0, &bFound, 1);  // "" when missing
      names.push_back(usName.StdString());
    }
    return names;
  }
  TempFolder m_Dir;
  std::map<std::string, CATDocument*> m_Docs;
};

TEST_F(DocLinksTest, LinksOfPartsAndDrawingsBecomeTheirFileNodes) {
  struct Case {
    const char* document;
    std::vector<std::string> files;
    std::vector<std::string> types;
  } cases[] = {
      // P is a child of R: its own Downstream link goes; U has no node; T is no Downstream link.
      {"D.CATDrawing", {"R.CATProduct", "Q.CATPart"}, {"Downstream", "Downstream"}},
      // A part counts linked parts only, and an "unknown" link survives the repair; Q is context.
      {"S.CATPart", {"P.CATPart"}, {"unknown"}},
      // Products and parts without links have none.
      {"R.CATProduct", {}, {}},
      {"Q.CATPart", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    CATListValCATBaseUnknown_var Nodes;
    Nodes.Append(CATBaseUnknown_var());  // stale entries are dropped
    CATListValCATUnicodeString Types{"stale"};
    const HRESULT hr = QKTDocUtil::GetCatiaLinks(m_Docs[c.document], &Nodes, &Types);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(FileNames(Nodes), c.files);
    EXPECT_EQ(TSTTexts(Types), c.types);
    // The types are optional.
    ASSERT_EQ(S_OK, QKTDocUtil::GetCatiaLinks(m_Docs[c.document], &Nodes, nullptr));
    EXPECT_EQ(FileNames(Nodes), c.files);
  }
  CATListValCATBaseUnknown_var Nodes;
  EXPECT_THAT(QKTDocUtil::GetCatiaLinks(nullptr, &Nodes, nullptr), IsPreconditionFailure());
  EXPECT_THAT(QKTDocUtil::GetCatiaLinks(m_Docs["D.CATDrawing"], nullptr, nullptr), IsPreconditionFailure());
}

TEST_F(DocLinksTest, ADrawingLeadsToItsPartAndADocumentToItsFileObjectInfo) {
  const CATBaseUnknown_var spPart = TSTGraphObj::Create("K-PART", "Part", {{"CatiaPartNumber", "PP"}});
  Register(spPart);
  CATUnicodeString usInfo;
  ASSERT_EQ(S_OK, QKTInfoUtil::GetPdmFileObjInfo(m_Docs["D.CATDrawing"], &usInfo));
  CATUnicodeString usByName;
  ASSERT_EQ(S_OK, QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString("D.CATDrawing"), &usByName));
  EXPECT_EQ(usInfo, usByName);
  EXPECT_THAT(QKTInfoUtil::GetPdmFileObjInfo(static_cast<CATDocument*>(nullptr), &usInfo),
              IsPreconditionFailure("pDocument != NULL"));

  // The drawing was opened as an auxiliary file of the part: its info is linked to the part.
  const CATBaseUnknown_var spDrawing = TSTGraphObj::Create("K-DRW", "Drawing", {{"CatiaFileName", "D.CATDrawing"},
                                                                                 {"QktPdmFileObjInfo", usInfo.StdString()}});
  Register(spDrawing);
  CATIProduct_var spNoProduct;
  ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(spDrawing), &spNoProduct, "",
                                                       QKTIPdmNode_var(spPart)));
  CATIEditor_var spEditor(m_Docs["D.CATDrawing"]);
  ASSERT_TRUE(!!spEditor);
  QKTIPdmNode_var spFound;
  HRESULT hr = g_QKTLoadManager.GetPartFromDrwNode(spEditor, &spFound);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_TRUE(CATBaseUnknown_var(spFound)->GetImpl() == CATBaseUnknown_var(spPart)->GetImpl());
  // A drawing of no part, a null editor and a missing output fail.
  CATIEditor_var spQ(m_Docs["Q.CATPart"]);
  EXPECT_TRUE(FAILED(g_QKTLoadManager.GetPartFromDrwNode(spQ, &spFound)));
  EXPECT_THAT(g_QKTLoadManager.GetPartFromDrwNode(CATIEditor_var(), &spFound), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(g_QKTLoadManager.GetPartFromDrwNode(spEditor, nullptr), IsPreconditionFailure());
}

TEST_F(DocLinksTest, TheAuxiliaryFileFlagNeedsAProductWithAReference) {
  unsigned char bAux = 2;
  EXPECT_THAT(g_QKTLoadManager.SetPsnReferenceIsAuxFile(CATIProduct_var(), 1), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(g_QKTLoadManager.GetPsnReferenceIsAuxFile(CATIProduct_var(), &bAux), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_EQ(bAux, 2);
}

// An update entry of a drawing relates every document the drawing shows to it (document on the
// left, drawing on the right) and names their keys in link order.
TEST_F(DocLinksTest, ADrawingEntryRelatesTheDocumentsItShows) {
  Session({{"UseBomPartStructure", "true"},
           {"CATProductType", "Assembly"},
           {"CATPartType", "Model|Sheet"},
           {"CATDrawingType", "Drawing"},
           {"CatiaDocToDrwRelType", "DocToDrw"}});
  QKTPsnNodeForUpdate drawing;
  ASSERT_EQ(S_OK, drawing.SetDocumentFilePath(m_Dir.File("D.CATDrawing").c_str()));
  const auto Node = [this](const char* iKey) {
    return QKTIPdmObjNode_var(TSTGraphContOf(m_spCont)->m_Nodes[iKey]);
  };
  CATListValQKTCreateRelationInfo relations;
  const QKTCreateRelationInfo earlier("Earlier", Node("K-P.CATPart"), Node("K-T.CATPart"));
  relations.Append(earlier);  // the caller's list is added to, not emptied
  CATUnicodeString usKeys;
  HRESULT hr = drawing.GetRelationsToBeCreated(&usKeys, &relations);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ("K-R.CATProduct|K-Q.CATPart", usKeys.StdString());
  // Relations compare by the request text they make.
  const auto Xml = [](const QKTCreateRelationInfo& iInfo) {
    CATUnicodeString usXml;
    EXPECT_EQ(S_OK, iInfo.ToXml(&usXml));
    return usXml.StdString();
  };
  ASSERT_EQ(3, relations.Size());
  EXPECT_EQ(Xml(earlier), Xml(relations[1]));
  EXPECT_EQ(Xml(QKTCreateRelationInfo("DocToDrw", Node("K-R.CATProduct"), Node("K-D.CATDrawing"))), Xml(relations[2]));
  EXPECT_EQ(Xml(QKTCreateRelationInfo("DocToDrw", Node("K-Q.CATPart"), Node("K-D.CATDrawing"))), Xml(relations[3]));
  EXPECT_NE(Xml(relations[2]), Xml(relations[3]));

  // Without a relation class in the session the keys alone can still be had; asking for the
  // relations fails and leaves the keys text as it was.
  Session({{"UseBomPartStructure", "true"}, {"CATPartType", "Model|Sheet"}, {"CATDrawingType", "Drawing"},
           {"CATProductType", "Assembly"}});
  usKeys = "";
  ASSERT_EQ(S_OK, drawing.GetRelationsToBeCreated(&usKeys, NULL));
  EXPECT_EQ("K-R.CATProduct|K-Q.CATPart", usKeys.StdString());
  usKeys = "old";
  relations.RemoveAll();
  EXPECT_TRUE(FAILED(drawing.GetRelationsToBeCreated(&usKeys, &relations)));
  EXPECT_EQ("old", usKeys.StdString());
}

}  // namespace
