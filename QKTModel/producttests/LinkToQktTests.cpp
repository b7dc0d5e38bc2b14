// The link of a product to its PDM nodes: the part number for the link and the existence tests
// against the session index.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "TSTProductFixture.h"

using producttest::ProductTest;

namespace {

QKTILinkToQkt_var Link(const CATIProduct_var& iProduct) { return QKTILinkToQkt_var(iProduct); }
std::string KeyOf(const CATBaseUnknown_var& iNode) { return !iNode ? "<none>" : TSTGraph(iNode).key; }

TEST_F(ProductTest, SettingTheLinkPartNumberRenamesThePart) {
  CATIProduct_var spBolt = Path("Bolt.1");
  CATUnicodeString usPartNumber;
  ASSERT_EQ(Link(spBolt)->GetCatiaPartNumberForLink(&usPartNumber, 0), S_OK);
  EXPECT_EQ(usPartNumber, "BOLT");
  ASSERT_EQ(Link(spBolt)->SetCatiaPartNumberForLink("BOLT"), S_OK);  // the same: nothing renamed
  EXPECT_EQ(spBolt->GetReferenceProduct()->GetPartNumber(), "BOLT");
  ASSERT_EQ(Link(spBolt)->SetCatiaPartNumberForLink("BOLT-9"), S_OK);
  EXPECT_EQ(spBolt->GetReferenceProduct()->GetPartNumber(), "BOLT-9");
  ASSERT_EQ(Link(Path("Bolt.2"))->GetCatiaPartNumberForLink(&usPartNumber, 0), S_OK);  // shares the reference
  EXPECT_EQ(usPartNumber, "BOLT-9");
  EXPECT_THAT(Link(spBolt)->SetCatiaPartNumberForLink(""), IsPreconditionFailure());
  EXPECT_THAT(Link(spBolt)->GetCatiaPartNumberForLink(NULL, 0), IsPreconditionFailure("pusCatiaPartNumber != NULL"));
}

TEST_F(ProductTest, ProductStructureNodeOfInstancesAndReferences) {
  FileSession(true);
  const CATBaseUnknown_var spRootPart = KnownPart("PA", "Part", "ASM");
  const CATBaseUnknown_var spBoltPart = KnownPart("PB", "Std", "BOLT");
  const CATBaseUnknown_var spOther = KnownPart("PX", "Std", "OTHER");
  KnownRelation("R1", spRootPart, spBoltPart, Path("Bolt.1"));  // leads to the bolt
  KnownRelation("R2", spRootPart, spOther, Path("Bolt.2"));     // leads to another part number
  struct Case {
    const char* path;
    const char* part;  // nullptr: not found
    const char* rel;
  } cases[] = {
      {"Bolt.1", "PB", "R1"},          // the relation of the instance and the part it leads to
      {"Bolt.2", "PB", "<none>"},      // the relation is refused: the part of its part number
      {"Sub.1", nullptr, nullptr},     // nothing known
      {"Gone.1", nullptr, nullptr},    // a broken link
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      unsigned char bExists = 7;
      QKTIPdmNode_var spNode;
      QKTIPdmRelNode_var spRel;
      const HRESULT hr = Link(Path(c.path))->ProdStrucPdmNodeExists(&bExists, &spNode, &spRel);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.path;
      EXPECT_EQ(bExists, c.part ? 1 : 0) << c.path;
      if (c.part) {
        EXPECT_EQ(KeyOf(spNode), c.part) << c.path;
        EXPECT_EQ(KeyOf(spRel), c.rel) << c.path;
      } else {
        EXPECT_TRUE(!spNode) << c.path;
      }
    }();
  }
  // A reference finds its part by its part number.
  unsigned char bExists = 0;
  QKTIPdmNode_var spNode;
  ASSERT_EQ(Link(m_Root)->ProdStrucPdmNodeExists(&bExists, &spNode, NULL), S_OK);
  EXPECT_EQ(KeyOf(spNode), "PA");
  // Asked for everything: the relation and the part it leads to.
  QKTIPdmRelNode_var spRel;
  QKTIPdmObjNode_var spPart, spFile;
  ASSERT_EQ(Link(Path("Bolt.1"))->CorrespondingPdmNodesExist(&bExists, &spRel, &spPart, &spFile), S_OK);
  EXPECT_EQ(bExists, 1);
  EXPECT_EQ(KeyOf(spRel), "R1");
  EXPECT_EQ(KeyOf(spPart), "PB");
  EXPECT_TRUE(!spFile);
  EXPECT_THAT(Link(m_Root)->ProdStrucPdmNodeExists(NULL, NULL, NULL), IsPreconditionFailure("pbExists != NULL"));
}

TEST_F(ProductTest, CatiaFileNodesByPartNumber) {
  FileSession(true);
  KnownFile("FB", "Model", Path("Bolt.1"), "Bolt.CATPart");
  struct Case {
    const char* path;
    const char* file;  // nullptr: not found
  } cases[] = {{"Bolt.1", "FB"}, {"Bolt.2", "FB"}, {"Sub.1", nullptr}, {"Gone.1", nullptr}, {"Comp.1", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      unsigned char bExists = 7;
      QKTIPdmNode_var spNode;
      const HRESULT hr = Link(Path(c.path))->CatiaFilePdmNodeExists(&bExists, &spNode);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.path;
      EXPECT_EQ(bExists, c.file ? 1 : 0) << c.path;
      EXPECT_EQ(KeyOf(spNode), c.file ? c.file : "<none>") << c.path;
    }();
  }
  // Asked only for the file node, the answer is that of the file test.
  unsigned char bExist = 0;
  QKTIPdmObjNode_var spFile;
  ASSERT_EQ(Link(Path("Bolt.1"))->CorrespondingPdmNodesExist(&bExist, NULL, NULL, &spFile), S_OK);
  EXPECT_EQ(bExist, 1);
  EXPECT_EQ(KeyOf(spFile), "FB");
  ASSERT_EQ(Link(Path("Bolt.1"))->CorrespondingPdmNodesExist(&bExist, NULL, NULL, NULL), S_OK);
  EXPECT_EQ(bExist, 0);
}

TEST_F(ProductTest, FileStructureRelationsAreCheckedForPartNumberAndVersion) {
  FileSession(false);
  const CATBaseUnknown_var spAsmFile = KnownFile("FA", "Assembly", m_Root, "Asm.CATProduct");
  const CATBaseUnknown_var spBoltFile = KnownFile("FB", "Model", Path("Bolt.1"), "Bolt.CATPart", {{"QktVersion", "2"}});
  // The relation of Bolt.1 leads to version 1 of the bolt file; Bolt.2's to version 2.
  const CATBaseUnknown_var spOldBolt =
      TSTGraphObj::Create("FB1", "Model", {{"CatiaPartNumber", "BOLT"}, {"QktVersion", "1"}});
  KnownRelation("D1", spAsmFile, spOldBolt, Path("Bolt.1"));
  KnownRelation("D2", spAsmFile, spBoltFile, Path("Bolt.2"));
  struct Case {
    const char* path;
    unsigned char differ;
  } cases[] = {{"Bolt.1", 1}, {"Bolt.2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      unsigned char bExists = 0, bDiffer = 7;
      QKTIPdmNode_var spNode;
      const HRESULT hr = Link(Path(c.path))->FileStrucPdmNodeExists(&bExists, &spNode, &bDiffer);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.path;
      EXPECT_EQ(bExists, 1) << c.path;
      EXPECT_EQ(bDiffer, c.differ) << c.path;
      // A relation whose version differs counts as no structure node.
      unsigned char bExist = 0;
      QKTIPdmRelNode_var spRel;
      QKTIPdmObjNode_var spPart;
      ASSERT_EQ(Link(Path(c.path))->CorrespondingPdmNodesExist(&bExist, &spRel, &spPart, NULL), S_OK);
      EXPECT_EQ(bExist, c.differ ? 0 : 1) << c.path;
      EXPECT_EQ(KeyOf(spRel), c.differ ? "<none>" : "D2") << c.path;
    }();
  }
  // A reference has no file-structure node; neither has anything in BOM mode.
  unsigned char bExists = 7;
  ASSERT_EQ(Link(m_Root)->FileStrucPdmNodeExists(&bExists, NULL, NULL), S_OK);
  EXPECT_EQ(bExists, 0);
  FileSession(true);
  ASSERT_EQ(Link(Path("Bolt.2"))->FileStrucPdmNodeExists(&bExists, NULL, NULL), S_OK);
  EXPECT_EQ(bExists, 0);
}

TEST_F(ProductTest, AProductThatNoPdmWindowShowsIsNotHighlighted) {
  // The session index knows no PDM part of the product: its product-structure rep node cannot
  // be searched, and no PDM window shows its CATIA file as a root.
  EXPECT_THAT(Link(m_Root)->HighlightProdStrucNode(1, 1, NULL), FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_TRUE(FAILED(Link(m_Root)->HighlightCatiaFileNode(1, 1, NULL)));
  // A broken link has no CATIA file: nothing to highlight, no failure.
  EXPECT_EQ(S_OK, Link(Path("Gone.1"))->HighlightCatiaFileNode(1, 1, NULL));
}

}  // namespace
