// Attaching child products from the session, as new components and products, from files of the
// exchange map or a given folder, and shape files as shape representations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATIRedrawEvent.h"
#include "QKTLoadManager.h"
#include "QKTPsnTreeUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTPsnUpdateFixture.h"

namespace {

using ::testing::HasSubstr;

// TOP holds the sub-assembly ASM; ASM holds one BOLT.
const char* const kTop =
    "<Document type=\"CATProduct\"><Product partNumber=\"TOP\">"
    " <Instance name=\"Asm.1\" partNumber=\"ASM\" file=\"Asm.CATProduct\"/>"
    "</Product></Document>";
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    "</Product></Document>";

class AttachPsnNodeTest : public TSTPsnUpdateTest {
 protected:
  void SetUp() override {
    TSTPsnUpdateTest::SetUp();
    Write("Top.CATProduct", kTop);
    Write("Asm.CATProduct", kAsm);
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    Write("Loop.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"ASM\"/></Document>");
    Write("Shape.cgr", "<Document type=\"cgr\"><Product partNumber=\"SHAPE\"/></Document>");
    for (const char* pn : {"TOP", "ASM"}) TSTPsnWorld::Part(pn).m_Type = "CATProduct";
    m_pTopDoc = Open("Top.CATProduct");
    m_spTop = Root(m_pTopDoc);
    ASSERT_TRUE(!!m_spTop);
    m_spAsm1 = Child(m_spTop, "Asm.1");
    ASSERT_EQ(S_OK, QKTDocUtil::GetDocumentPtrInSession(m_xmap.File("Asm.CATProduct").c_str(), &m_pAsmDoc));
    m_pTopDoc->SetDirty(FALSE);
    m_pAsmDoc->SetDirty(FALSE);
  }

  HRESULT Attach(const char* iType, const char* iPartNumber, const char* iFileName = "", unsigned char iAddTemp = 0,
                 unsigned char iNewComponent = 0, const std::string& iDirectory = "") {
    m_spNew = CATIProduct_var();
    return QKTPsnTreeUtil::AttachPsnNode(iType, iPartNumber, iFileName, iAddTemp, &m_spAsm1, &m_spNew, iNewComponent,
                                         iDirectory.c_str());
  }
  // The children of ASM as "name:part number".
  std::vector<std::string> AsmChildren() {
    std::unique_ptr<CATListValCATBaseUnknown_var> children(m_spAsm1->GetChildren());
    std::vector<std::string> texts;
    for (int i = 1; i <= children->Size(); ++i) {
      CATIProduct_var child((*children)[i]);
      CATUnicodeString name;
      child->GetPrdInstanceName(name);
      texts.push_back(name.StdString() + ":" + child->GetPartNumber().StdString());
    }
    return texts;
  }
  bool CreatedAtLoad(const CATIProduct_var& spProduct) {
    unsigned char bCreated = 0;
    EXPECT_EQ(S_OK, g_QKTLoadManager.GetCreatedAtLoad(spProduct, &bCreated));
    return bCreated != 0;
  }

  TSTFrameScope m_Frame;
  CATDocument* m_pTopDoc = nullptr;
  CATDocument* m_pAsmDoc = nullptr;
  CATIProduct_var m_spTop, m_spAsm1, m_spNew;
};

TEST_F(AttachPsnNodeTest, ChildrenComeFromTheSessionNewProductsOrFiles) {
  struct Case {
    const char* what;
    const char* type;
    const char* partNumber;
    unsigned char addTemp;
    unsigned char newComponent;
    const char* childText;      // the new child as "name:part number"
    const char* referenceFile;  // file name of the new child's reference document ("" for none)
  };
  const Case cases[] = {
      {"a part number in the session is instantiated again", "CATPart", "BOLT", 0, 0, "BOLT.1:BOLT", "Bolt.CATPart"},
      {"a new component even for a part number in the session", "CATPart", "BOLT", 0, 1, "BOLT.1:BOLT", "BOLT.CATPart"},
      {"a part not in the session is opened from the exchange map", "CATPart", "NUT", 0, 0, "NUT.1:NUT", "Nut.CATPart"},
      {"add-temp mode makes a new empty product", "CATProduct", "EMPTY", 1, 0, "EMPTY.1:EMPTY", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    // Nut.CATPart is named explicitly; the others by part number.
    const HRESULT hr = Attach(c.type, c.partNumber, std::string(c.partNumber) == "NUT" ? "Nut.CATPart" : "", c.addTemp,
                              c.newComponent);
    ASSERT_EQ(S_OK, hr) << c.what << ": " << AttachedMessage(hr);
    ASSERT_TRUE(!!m_spNew) << c.what;
    CATUnicodeString name;
    ASSERT_EQ(S_OK, m_spNew->GetPrdInstanceName(name)) << c.what;
    EXPECT_EQ(c.childText, name.StdString() + ":" + m_spNew->GetPartNumber().StdString()) << c.what;
    CATIProduct_var spReference = m_spNew->GetReferenceProduct();
    ASSERT_TRUE(!!spReference) << c.what;
    CATDocument* pDoc = nullptr;
    if (*c.referenceFile) {
      ASSERT_EQ(S_OK, QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(m_spNew, &pDoc, 1, 0)) << c.what;
      EXPECT_EQ(m_xmap.File(c.referenceFile), pDoc->StorageName().StdString()) << c.what;
    }
    // The documents of the parent's reference and of its ancestors changed; the child was
    // created at load.
    EXPECT_TRUE(m_pAsmDoc->IsDirty()) << c.what;
    EXPECT_TRUE(m_pTopDoc->IsDirty()) << c.what;
    EXPECT_TRUE(CreatedAtLoad(m_spNew)) << c.what;
    TearDown();
  }
}

TEST_F(AttachPsnNodeTest, AddTempModeGivesTheOpenedRootTheWantedPartNumber) {
  ASSERT_EQ(S_OK, Attach("CATPart", "TMP1_NUT", "Nut.CATPart", 1));
  EXPECT_EQ("TMP1_NUT", m_spNew->GetReferenceProduct()->GetPartNumber().StdString());
}

TEST_F(AttachPsnNodeTest, AFolderGivenIsUsedAndItsNamesAreChecked) {
  TempFolder standardParts;
  ASSERT_TRUE(WriteTextFile(standardParts.File("Screw.CATPart"),
                            "<Document type=\"CATPart\"><Product partNumber=\"SCREW\"/></Document>"));
  ASSERT_EQ(S_OK, Attach("CATPart", "SCREW", "Screw.CATPart", 0, 0, standardParts.Path()));
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(m_spNew, &pDoc, 1, 0));
  EXPECT_EQ(standardParts.File("Screw.CATPart"), pDoc->StorageName().StdString());
  // A file name that leaves the folder is refused before anything is opened.
  EXPECT_THAT(Attach("CATPart", "ESCAPE", "../Escape.CATPart", 0, 0, standardParts.Path()),
              FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
}

TEST_F(AttachPsnNodeTest, RefusalsChangeNothing) {
  // A type that differs from a known one only in case is unsupported.
  EXPECT_THAT(Attach("catpart", "NUT"), IsPlainFailure());
  // A file that cannot be opened names its full path.
  const HRESULT hr = Attach("CATPart", "MISSING");
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.FileCannotBeOpened_1018"));
  EXPECT_EQ(m_xmap.File("MISSING.CATPart"), AttachedParameter(hr));
  EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
  EXPECT_EQ((std::vector<std::string>{"Bolt.1:BOLT"}), AsmChildren());
  EXPECT_FALSE(m_pAsmDoc->IsDirty());

  // A part cannot hold children: the warning names the file and the parent.
  TSTPsnWorld::Part("ASM").m_Type = "CATPart";
  EXPECT_THAT(Attach("CATPart", "NUT"), IsPlainFailure());
  ASSERT_EQ(1u, TSTGlobalOnFrame::s_Entries.size());
  EXPECT_EQ("warning", TSTGlobalOnFrame::s_Entries[0].kind);
  EXPECT_THAT(TSTGlobalOnFrame::s_Entries[0].text, HasSubstr("NUT.CATPart"));
  EXPECT_THAT(TSTGlobalOnFrame::s_Entries[0].text, HasSubstr("ASM"));
  EXPECT_EQ((std::vector<std::string>{"Bolt.1:BOLT"}), AsmChildren());
  TSTPsnWorld::Part("ASM").m_Type = "CATProduct";

  // A child whose root has the parent's part number would contain its parent.
  TSTGlobalOnFrame::s_Entries.clear();
  EXPECT_THAT(Attach("CATProduct", "LOOP", "Loop.CATProduct"), IsPlainFailure());
  ASSERT_EQ(1u, TSTGlobalOnFrame::s_Entries.size());
  EXPECT_THAT(TSTGlobalOnFrame::s_Entries[0].text, HasSubstr("Loop.CATProduct"));
  EXPECT_EQ((std::vector<std::string>{"Bolt.1:BOLT"}), AsmChildren());

  // Preconditions.
  EXPECT_THAT(Attach("", "NUT"), IsPreconditionFailure("usCatiaDocTypeOfChildNode != \"\""));
  m_spNew = m_spTop;
  EXPECT_THAT(QKTPsnTreeUtil::AttachPsnNode("CATPart", "NUT", "", 0, &m_spAsm1, &m_spNew, 0, ""),
              IsPreconditionFailure("(*pspIProductOnNewChildPsnNode) == NULL_var"));
}

TEST_F(AttachPsnNodeTest, ShapeFilesBecomeTheRepresentationOfANewProduct) {
  const int redraws = CATIRedrawEvent_var(m_spAsm1)->GetRedrawCount();
  // An empty file name stands for the part number and the type; a given folder is not used.
  ASSERT_EQ(S_OK, Attach("cgr", "Shape", "", 0, 0, "/nowhere"));
  ASSERT_TRUE(!!m_spNew);
  EXPECT_EQ("Shape", m_spNew->GetPartNumber().StdString());
  CATILinkableObject_var spRep;
  int type = -1;
  ASSERT_EQ(S_OK, m_spNew->GetShapeRep(spRep, "cgr", &type, 0, 0));
  EXPECT_EQ(1, type);
  EXPECT_EQ(redraws + 1, CATIRedrawEvent_var(m_spAsm1)->GetRedrawCount());
  EXPECT_TRUE(m_pAsmDoc->IsDirty());
  EXPECT_TRUE(m_pTopDoc->IsDirty());
  EXPECT_TRUE(CreatedAtLoad(m_spNew));

  // The exported variant marks only the parent's reference document and tells no index.
  m_pTopDoc->SetDirty(FALSE);
  m_pAsmDoc->SetDirty(FALSE);
  CATIProduct_var spOther;
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::AttachShapeRepNodeFromFile("Default", m_xmap.File("Shape.cgr").c_str(), "OTHER",
                                                             &m_spAsm1, &spOther));
  ASSERT_TRUE(!!spOther);
  EXPECT_TRUE(m_pAsmDoc->IsDirty());
  EXPECT_FALSE(m_pTopDoc->IsDirty());
  EXPECT_FALSE(CreatedAtLoad(spOther));
}

}  // namespace
