// Node types and file classes, archive roots, the stored and the derived PDM node type, and the
// BOM information that follows from them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TSTProductFixture.h"

using producttest::ProductTest;

namespace {
namespace psn_node_type_tests {

QKTIPsnNode_var Psn(const CATIProduct_var& iProduct) { return QKTIPsnNode_var(iProduct); }

std::string StoredType(const CATIProduct_var& iProduct) {
  CATUnicodeString usType;
  EXPECT_EQ(g_QKTLoadManager.GetPdmNodeType(iProduct, &usType, 0), S_OK);
  return usType.StdString();
}

TEST_F(ProductTest, NodeTypesAndTheirFileClasses) {
  FileSession(true);
  struct Case {
    const char* path;
    const char* type;
    const char* fileName;
    const char* fileObjInfo;  // nullptr: the call fails
  } cases[] = {
      {"Bolt.1", "CATPart", "Bolt.CATPart", "Bolt/Model"},
      {"Sub.1", "CATProduct", "Sub.CATProduct", "Sub/Assembly"},
      {"Comp.1", "EmbeddedComponent", "Asm.CATProduct", nullptr},  // no file class
      {"Gone.1", "BrokenLink", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      CATUnicodeString usType, usFileName;
      ASSERT_EQ(Psn(Path(c.path))->GetPsnNodeType(&usType, &usFileName), S_OK) << c.path;
      EXPECT_EQ(usType.StdString(), c.type) << c.path;
      EXPECT_EQ(usFileName.StdString(), c.fileName) << c.path;
      CATUnicodeString usInfo;
      const HRESULT hr = Psn(Path(c.path))->GetPdmFileObjInfo(&usInfo);
      if (c.fileObjInfo) {
        ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.path;
        EXPECT_EQ(usInfo.StdString(), c.fileObjInfo) << c.path;
      } else {
        EXPECT_TRUE(FAILED(hr)) << c.path;
      }
    }();
  }
  // The root reference answers its own document.
  CATUnicodeString usType;
  ASSERT_EQ(Psn(m_Root)->GetPsnNodeType(&usType, NULL), S_OK);
  EXPECT_EQ(usType, "CATProduct");
  EXPECT_THAT(Psn(m_Root)->GetPsnNodeType(NULL, NULL), IsPreconditionFailure("pusPsnNodeType != NULL"));
}

TEST_F(ProductTest, StoringATypeKeepsTheAuxiliaryAndArchiveMarksInStep) {
  FileSession(true);
  CATIProduct_var spSub = Path("Sub.1");
  struct Step {
    const char* given;
    const char* stored;
    int auxFile;  // -1: no mark
    bool archiveRoot;
  } steps[] = {
      {"CATProduct", "Assembly", 1, false},  // a CATIA word becomes the session class
      {"Part", "Part", 0, false},            // a part class is stored as it is and is no auxiliary file
      {"DVZArchive", "Archive", 1, true},    // the archive class makes the product an archive root
      {"Assembly", "Assembly", 1, false},    // any other type ends that
  };
  for (const Step& s : steps) {
    ASSERT_EQ(Psn(spSub)->SetPdmNodeType(s.given), S_OK) << s.given;
    EXPECT_EQ(StoredType(spSub), s.stored) << s.given;
    unsigned char bAux = 7;
    ASSERT_EQ(g_QKTLoadManager.GetPsnReferenceIsAuxFile(spSub, &bAux), S_OK) << s.given;
    EXPECT_EQ(bAux, s.auxFile) << s.given;
    unsigned char bRoot = 0;
    CATUnicodeString usArchive("x");
    ASSERT_EQ(Psn(spSub)->IsDvzArchiveRoot(&bRoot, &usArchive), S_OK);
    EXPECT_EQ(bool(bRoot), s.archiveRoot) << s.given;
    CATUnicodeString usType;
    ASSERT_EQ(Psn(spSub)->GetPsnNodeType(&usType, NULL), S_OK);
    EXPECT_EQ(usType.StdString(), s.archiveRoot ? "DVZArchive" : "CATProduct") << s.given;
  }
  EXPECT_THAT(Psn(spSub)->SetPdmNodeType(""), IsPreconditionFailure());
}

TEST_F(ProductTest, AnArchiveRootHasNoChildrenAndItsProductsAreArchiveTyped) {
  FileSession(true);
  CATIProduct_var spSub = Path("Sub.1");
  ASSERT_EQ(g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(spSub, 1, "Sub.DVZArchive"), S_OK);
  CATUnicodeString usType, usFile;
  ASSERT_EQ(Psn(spSub)->GetPsnNodeType(&usType, &usFile), S_OK);
  EXPECT_EQ(usType, "DVZArchive");
  EXPECT_EQ(usFile, "Sub.DVZArchive");
  // Asking made the archive class its stored type.
  EXPECT_EQ(StoredType(spSub), "Archive");
  CATListValCATBaseUnknown_var Children;
  ASSERT_EQ(Psn(spSub)->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0), S_OK);
  EXPECT_EQ(Children.Size(), 0);
  ASSERT_EQ(Psn(spSub)->GetDirectChildren(&Children, 1, 0, QKT_BOM_TYPE_ALL, 0), S_OK);
  EXPECT_EQ(Names(Children), "Nut.1 Nut.2");
}

// The PDM node type of a product the PDM does not know yet, in BOM and non-BOM mode, by its node
// type and the kind of part it is placed into; and what a stored type or a linked PDM node gives.
TEST_F(ProductTest, ThePdmNodeTypeDerivation) {
  struct Case {
    const char* what;
    bool bom;
    const char* path;
    const char* rootPartClass;  // "": the top product is no PDM part
    const char* type;           // nullptr: no type (plain failure)
    unsigned char fileType;
    bool stored;
  } cases[] = {
      {"BOM sub-assembly below a part with sub-parts", true, "Sub.1", "Part", "Part", 0, true},
      {"BOM sub-assembly below a part without sub-parts", true, "Sub.1", "Std", "Archive", 1, true},
      {"BOM sub-assembly without parent part", true, "Sub.1", "", "Part", 0, true},
      {"BOM part", true, "Bolt.1", "", "Std", 0, true},
      {"BOM broken link", true, "Gone.1", "", nullptr, 0, false},
      {"non-BOM sub-assembly: derived every time", false, "Sub.1", "Std", "Assembly", 1, false},
      {"non-BOM part", false, "Bolt.1", "", "Model", 1, true},
      {"non-BOM embedded component", false, "Comp.1", "", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      g_QKTLoadManager.Init();
      TSTGraphContOf(m_spCont)->m_Nodes.clear();
      FileSession(c.bom);
      if (*c.rootPartClass) KnownPart("ROOT", c.rootPartClass, "ASM");
      CATIProduct_var spProduct = Path(c.path);
      CATUnicodeString usType("untouched");
      unsigned char bFileType = 7;
      const HRESULT hr = Psn(spProduct)->GetPdmNodeType(&usType, NULL, &bFileType);
      if (!c.type) {
        EXPECT_THAT(hr, IsPlainFailure()) << c.what;
        EXPECT_EQ(usType, "untouched") << c.what;
        return;
      }
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.what;
      EXPECT_EQ(usType.StdString(), c.type) << c.what;
      EXPECT_EQ(bFileType, c.fileType) << c.what;
      EXPECT_EQ(StoredType(spProduct), c.stored ? c.type : "") << c.what;
    }();
  }
}

TEST_F(ProductTest, AStoredTypeWinsOverThePdmAndThePdmOverTheDerivation) {
  FileSession(false);
  CATIProduct_var spBolt = Path("Bolt.1");
  // Known as a PDM part: its class, even in non-BOM mode.
  KnownPart("PB", "Std", "BOLT");
  CATUnicodeString usType;
  unsigned char bFileType = 7;
  ASSERT_EQ(Psn(spBolt)->GetPdmNodeType(&usType, NULL, &bFileType), S_OK);
  EXPECT_EQ(usType, "Model");  // non-BOM: the structure test looks for file relations, the file decides
  // A stored type wins over everything.
  ASSERT_EQ(Psn(spBolt)->SetPdmNodeType("Odd"), S_OK);
  ASSERT_EQ(Psn(spBolt)->GetPdmNodeType(&usType, NULL, &bFileType), S_OK);
  EXPECT_EQ(usType, "Odd");
  EXPECT_EQ(bFileType, 0);

  // BOM mode, nothing stored: the linked part's class.
  g_QKTLoadManager.Init();
  TSTGraphContOf(m_spCont)->m_Nodes.clear();
  FileSession(true);
  KnownPart("PB", "Std", "BOLT");
  ASSERT_EQ(Psn(spBolt)->GetPdmNodeType(&usType, NULL, &bFileType), S_OK);
  EXPECT_EQ(usType, "Std");
  EXPECT_EQ(bFileType, 0);

  // Known only as a file: the file object's class, a file type.
  g_QKTLoadManager.Init();
  TSTGraphContOf(m_spCont)->m_Nodes.clear();
  CATIProduct_var spSub = Path("Sub.1");
  KnownFile("FS", "Assembly", spSub, "Sub.CATProduct");
  ASSERT_EQ(Psn(spSub)->GetPdmNodeType(&usType, NULL, &bFileType), S_OK);
  EXPECT_EQ(usType, "Assembly");
  EXPECT_EQ(bFileType, 1);
}

// A type derived or chosen in one structure mode is kept for that mode: after a switch the part
// of a product the PDM does not know yet is typed for the mode now (with bill of material a part
// class, not the CATIA file class it had without), and the type of the first mode is there again
// after the switch back.
TEST_F(ProductTest, ATypeStoredInOneStructureModeIsNoAnswerInTheOther) {
  CATIProduct_var spBolt = Path("Bolt.1");
  CATUnicodeString usType;
  unsigned char bFileType = 7;
  FileSession(false);
  ASSERT_EQ(Psn(spBolt)->GetPdmNodeType(&usType, NULL, &bFileType), S_OK);
  EXPECT_EQ(usType, "Model");
  EXPECT_EQ(bFileType, 1);
  FileSession(true);
  ASSERT_EQ(Psn(spBolt)->GetPdmNodeType(&usType, NULL, &bFileType), S_OK);
  EXPECT_EQ(usType, "Std");
  EXPECT_EQ(bFileType, 0);
  ASSERT_EQ(Psn(spBolt)->SetPdmNodeType("Odd"), S_OK);
  FileSession(false);
  EXPECT_EQ(StoredType(spBolt), "Model");
  FileSession(true);
  EXPECT_EQ(StoredType(spBolt), "Odd");
}

// The BOM information of a product: the derived type is stored with its auxiliary-file mark,
// which the next question then finds.
TEST_F(ProductTest, BomInformation) {
  FileSession(true);
  KnownPart("ROOT", "Std", "ASM");
  struct Case {
    const char* path;
    QKTBomType bom;
  } cases[] = {
      {"Bolt.1", QKT_BOM_TYPE_BOM},       // derived: the first part class without sub-parts
      {"Sub.1", QKT_BOM_TYPE_NONBOM},     // derived: an archive of the root part
      {"Gone.1", QKT_BOM_TYPE_NONBOM},    // no type: not a CATProduct
      {"Comp.1", QKT_BOM_TYPE_NONBOM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      QKTBomType BomType = QKT_BOM_TYPE_INVALID;
      const HRESULT hr = Psn(Path(c.path))->GetPdmBomInfo(&BomType);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.path;
      EXPECT_EQ(BomType, c.bom) << c.path;
    }();
  }
  unsigned char bAux = 7;
  ASSERT_EQ(g_QKTLoadManager.GetPsnReferenceIsAuxFile(Path("Bolt.1"), &bAux), S_OK);
  EXPECT_EQ(bAux, 0);
  // The mark decides from now on, even when the schema would derive something else.
  ASSERT_EQ(g_QKTLoadManager.SetPsnReferenceIsAuxFile(Path("Bolt.1"), 1), S_OK);
  QKTBomType BomType = QKT_BOM_TYPE_INVALID;
  ASSERT_EQ(Psn(Path("Bolt.2"))->GetPdmBomInfo(&BomType), S_OK);  // same reference, same mark
  EXPECT_EQ(BomType, QKT_BOM_TYPE_NONBOM);
  // A product linked to a PDM part is BOM whatever its mark says; the root is one.
  ASSERT_EQ(Psn(m_Root)->GetPdmBomInfo(&BomType), S_OK);
  EXPECT_EQ(BomType, QKT_BOM_TYPE_BOM);
  // Non-BOM mode: everything is non-BOM.
  FileSession(false);
  ASSERT_EQ(Psn(m_Root)->GetPdmBomInfo(&BomType), S_OK);
  EXPECT_EQ(BomType, QKT_BOM_TYPE_NONBOM);
}

}  // namespace psn_node_type_tests
}  // namespace
