// Children of a product: special behaviour, archive roots, BOM filter, invalid nodes, instance
// names and one child per reference document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATOmbObject.h"
#include "QKTDocUtil.h"
#include "QKTPsnChildrenPass.h"
#include "TSTProductFixture.h"

// Reaches the listing of child documents that the document services keep for themselves.
class TSTDocUtilAccess {
 public:
  static HRESULT ChildNames(const CATUnicodeString& usPath, CATListValCATUnicodeString* pNames) {
    return QKTDocUtil::GetAllChildDocFileNames(usPath, pNames);
  }
};

using producttest::ProductTest;

namespace {
namespace psn_node_children_tests {

QKTIPsnNode_var Psn(const CATIProduct_var& iProduct) { return QKTIPsnNode_var(iProduct); }

TEST_F(ProductTest, DirectChildrenWithAndWithoutSpecialBehaviour) {
  struct Case {
    unsigned char special;
    unsigned char removeInvalid;
    const char* names;
    int warnings;
  } cases[] = {
      // Skip.1 is replaced by its child, Ign.1 is left out with what is below it.
      {1, 0, "Bolt.1 Bolt.2 Nut.1 Sub.1 Comp.1 Gone.1", 0},
      {0, 0, "Bolt.1 Bolt.2 Skip.1 Ign.1 Sub.1 Comp.1 Gone.1", 0},
      // The embedded component and the broken link are dropped with a warning each.
      {1, 1, "Bolt.1 Bolt.2 Nut.1 Sub.1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      TSTGlobalOnFrame::Reset();
      CATListValCATBaseUnknown_var Children;
      Children.Append(CATBaseUnknown_var(m_Root));  // emptied first
      const HRESULT hr = Psn(m_Root)->GetDirectChildren(&Children, c.special, 1, QKT_BOM_TYPE_ALL, c.removeInvalid);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_EQ(Names(Children), c.names);
      ASSERT_EQ(TSTGlobalOnFrame::s_Entries.size(), size_t(c.warnings));
      if (c.warnings) {
        // Walked from the end: the later child's warning comes first.
        EXPECT_THAT(TSTGlobalOnFrame::s_Entries[0].text, ::testing::HasSubstr("Gone.1"));
        EXPECT_THAT(TSTGlobalOnFrame::s_Entries[1].text, ::testing::HasSubstr("Comp.1"));
        EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].kind, "warning");
      }
    }();
  }
  CATListValCATBaseUnknown_var Children;
  EXPECT_THAT(Psn(m_Root)->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_INVALID, 0),
              IsPreconditionFailure("WantedBomType != QKT_BOM_TYPE_INVALID"));
  EXPECT_THAT(Psn(m_Root)->GetDirectChildren(NULL, 1, 1, QKT_BOM_TYPE_ALL, 0), IsPreconditionFailure());
  ASSERT_EQ(Psn(Path("Bolt.1"))->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0), S_OK);
  EXPECT_EQ(Children.Size(), 0);
}

// Within a pass each way of asking answers what it answers outside one, the ask that removes
// invalid nodes warns each time it is made, the children kept are found by instance name, and
// once the pass is over nothing is kept: a changed structure is seen.
TEST_F(ProductTest, WithinAPassEachWayOfAskingAnswersAsOutsideOne) {
  FileSession(true);
  struct Way {
    unsigned char special, stopAtArchive;
    QKTBomType bom;
  } ways[] = {{1, 1, QKT_BOM_TYPE_ALL}, {0, 1, QKT_BOM_TYPE_ALL}, {1, 0, QKT_BOM_TYPE_ALL},
              {0, 1, QKT_BOM_TYPE_BOM}, {0, 1, QKT_BOM_TYPE_NONBOM}};
  auto ask = [&](const Way& iWay) {
    CATListValCATBaseUnknown_var Children;
    EXPECT_EQ(Psn(m_Root)->GetDirectChildren(&Children, iWay.special, iWay.stopAtArchive, iWay.bom, 0), S_OK);
    return Names(Children);
  };
  std::vector<std::string> outside;
  for (const Way& way : ways) outside.push_back(ask(way));
  {
    QKTPsnChildrenPass pass;
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      for (size_t i = 0; i < outside.size(); ++i) EXPECT_EQ(ask(ways[i]), outside[i]) << "way " << i;
      TSTGlobalOnFrame::Reset();
      CATListValCATBaseUnknown_var Children;
      ASSERT_EQ(Psn(m_Root)->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 1), S_OK);
      EXPECT_EQ(Names(Children), "Bolt.1 Bolt.2 Nut.1 Sub.1");
      EXPECT_EQ(TSTGlobalOnFrame::s_Entries.size(), 2u);
    }
    // The kept children by instance name, in the order kept, each once.
    CATListValCATUnicodeString names;
    for (const char* name : {"Nut.1", "Bolt.2", "Gone.1", "None.1", "Nut.1"}) names.Append(name);
    CATListValCATBaseUnknown_var Named;
    ASSERT_TRUE(QKTPsnChildrenPass::FindNamed(CATBaseUnknown_var(m_Root), QKTPsnChildrenPass::Way(1, 1, QKT_BOM_TYPE_ALL),
                                              names, &Named));
    EXPECT_EQ(Names(Named), "Bolt.2 Nut.1 Gone.1");
    EXPECT_FALSE(QKTPsnChildrenPass::FindNamed(CATBaseUnknown_var(Path("Sub.1")),
                                               QKTPsnChildrenPass::Way(1, 1, QKT_BOM_TYPE_ALL), names, &Named));
  }
  CATListValCATBaseUnknown_var Named;
  EXPECT_FALSE(QKTPsnChildrenPass::FindNamed(CATBaseUnknown_var(m_Root), QKTPsnChildrenPass::Way(1, 1, QKT_BOM_TYPE_ALL),
                                             CATListValCATUnicodeString(), &Named));
  // The sub-assembly becomes one the special behaviour skips: its children take its place.
  Path("Sub.1")->GetReferenceProduct()->SetPartNumber("SKIP-2");
  EXPECT_EQ(ask(ways[0]), "Bolt.1 Bolt.2 Nut.1 Nut.1 Nut.2 Comp.1 Gone.1");
}

TEST_F(ProductTest, OnlyTheWantedBomTypeStays) {
  FileSession(true);
  ASSERT_EQ(Psn(Path("Sub.1"))->SetPdmNodeType("Assembly"), S_OK);  // an auxiliary file: non-BOM
  ASSERT_EQ(Psn(Path("Bolt.1"))->SetPdmNodeType("Std"), S_OK);      // a part class: BOM
  CATListValCATBaseUnknown_var Children;
  ASSERT_EQ(Psn(m_Root)->GetDirectChildren(&Children, 0, 1, QKT_BOM_TYPE_BOM, 0), S_OK);
  // Bolt.2 shares Bolt.1's reference; Skip.1 and Ign.1 are new CATProducts (BOM); the embedded
  // component and the broken link have no PDM type and are no CATProduct: non-BOM.
  EXPECT_EQ(Names(Children), "Bolt.1 Bolt.2 Skip.1 Ign.1");
  ASSERT_EQ(Psn(m_Root)->GetDirectChildren(&Children, 0, 1, QKT_BOM_TYPE_NONBOM, 0), S_OK);
  EXPECT_EQ(Names(Children), "Sub.1 Comp.1 Gone.1");
}

TEST_F(ProductTest, AllChildrenListEachNodesDescendantsBeforeItsOwnChildren) {
  CATListValCATBaseUnknown_var All;
  ASSERT_EQ(Psn(m_Root)->GetAllChildren(&All, 0, 1, QKT_BOM_TYPE_ALL, 0, 0), S_OK);
  EXPECT_EQ(Names(All), "Nut.1 Nut.1 Nut.1 Nut.2 Bolt.1 Bolt.2 Skip.1 Ign.1 Sub.1 Comp.1 Gone.1");
  ASSERT_EQ(Psn(m_Root)->GetAllChildren(&All, 1, 1, QKT_BOM_TYPE_ALL, 0, 1), S_OK);
  EXPECT_EQ(Names(All), "Nut.1 Nut.2 Bolt.1 Bolt.2 Nut.1 Sub.1 Comp.1 Gone.1");
}

TEST_F(ProductTest, TwoSiblingsWithOneInstanceNameFailTheCheck) {
  // Nut.2 of Sub named Nut.1 as a file may hold it (the host refuses such a rename): two siblings
  // of that name.
  CATIProduct_var spNut2 = Path("Sub.1", "Nut.2");
  EXPECT_EQ(spNut2->SetPrdInstanceName("Nut.1"), E_FAIL);
  CATOmbObject* pNut2 = dynamic_cast<CATOmbObject*>(spNut2.Impl());
  ASSERT_NE(pNut2, nullptr);
  pNut2->SetAttribute("name", "Nut.1");
  CATListValCATBaseUnknown_var All;
  const HRESULT hr = Psn(m_Root)->GetAllChildren(&All, 1, 1, QKT_BOM_TYPE_ALL, 0, 1);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.InstanceNameOccursMoreThanOnce_1023"));
  EXPECT_EQ(AttachedParameter(hr, 0), "ASM/Sub.1");  // the node whose children clash
  EXPECT_EQ(AttachedParameter(hr, 1), "Nut.1");
  ASSERT_EQ(TSTGlobalOnFrame::s_Entries.size(), 1u);
  EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].operation, "AddErrorToInfoListDialog");
  // Without the check both are listed.
  ASSERT_EQ(Psn(m_Root)->GetAllChildren(&All, 1, 1, QKT_BOM_TYPE_ALL, 0, 0), S_OK);
  EXPECT_EQ(Names(All), "Nut.1 Nut.1 Bolt.1 Bolt.2 Nut.1 Sub.1 Comp.1 Gone.1");
}

TEST_F(ProductTest, ReferenceChildrenAreOneInstancePerDocument) {
  CATListValCATBaseUnknown_var Direct;
  CATListValCATUnicodeString Files;
  Files.Append("stale");
  ASSERT_EQ(Psn(m_Root)->GetDirectReferenceChildNodes(&Direct, QKT_BOM_TYPE_ALL, &Files), S_OK);
  EXPECT_EQ(Names(Direct), "Bolt.1 Nut.1 Sub.1 Comp.1 Gone.1");
  ASSERT_EQ(Files.Size(), 5);
  EXPECT_EQ(Files[1], "Bolt.CATPart");
  EXPECT_EQ(Files[2], "Nut.CATPart");
  EXPECT_EQ(Files[5], "");  // the broken link has no file and stays
  CATListValCATBaseUnknown_var All;
  ASSERT_EQ(Psn(m_Root)->GetAllReferenceChildNodes(&All, QKT_BOM_TYPE_ALL, &Files), S_OK);
  // Sub's two nuts are one reference; the nut below Skip.1 is listed (and expanded) again.
  EXPECT_EQ(Names(All), "Nut.1 Bolt.1 Nut.1 Sub.1 Comp.1 Gone.1");
  ASSERT_EQ(Files.Size(), All.Size());
  EXPECT_EQ(Files[1], "Nut.CATPart");
  EXPECT_EQ(Files[4], "Sub.CATProduct");
}

// The child documents of a document are those of the product structure's walk: a skipped
// product gives its children instead of itself, an ignored one nothing.
TEST_F(ProductTest, ChildDocumentsOfADocumentFollowTheSpecialBehaviours) {
  CATListValCATUnicodeString Files;
  Files.Append("stale");
  const HRESULT hr = TSTDocUtilAccess::ChildNames((m_ExMap + "/Asm.CATProduct").c_str(), &Files);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATListValCATBaseUnknown_var All;
  CATListValCATUnicodeString Expected;
  ASSERT_EQ(Psn(m_Root)->GetAllReferenceChildNodes(&All, QKT_BOM_TYPE_ALL, &Expected), S_OK);
  while (Expected.RemoveValue("")) {
  }  // the broken link names no document
  EXPECT_EQ(Files.Vector(), Expected.Vector());
  EXPECT_NE(Files.Locate("Nut.CATPart"), 0);
  EXPECT_NE(Files.Locate("Sub.CATProduct"), 0);
  EXPECT_EQ(Files.Locate("Skip.CATProduct"), 0);
  EXPECT_EQ(Files.Locate("Ign.CATProduct"), 0);
}

}  // namespace psn_node_children_tests
}  // namespace
