// The rep tree as the host's navigation tree of a PDM window shows it: printed with relations
// shown (the rep tree unchanged) and with relations hidden (relation levels folded into the
// labels of the objects below them).
#include <memory>

#include "CATINavigateObject.h"
#include "CATNavigBox.h"
#include "TSTRepNavFixture.h"

namespace repnav {
namespace {
namespace rep_navigation_tests {

// P1 uses P2 and P3; P2 uses P4. Objects and relations are described by their keys.
const std::string kEdit = V("QktIsEditAllowed", "true");
const std::string kStructure =
    Resp(O("P1", "Part", kEdit) + O("P2", "Part", kEdit) + O("P3", "Part", kEdit) + O("P4", "Part", kEdit) +
         R("S1", "PartStruct", "P1", "P2") +
         R("S2", "PartStruct", "P1", "P3") + R("S3", "PartStruct", "P2", "P4"));

class RepNavigationTest : public RepNavTest {
 protected:
  void SetUp() override {
    RepNavTest::SetUp();
    Merge(kStructure);
    m_spRoot = Rep("P1");
    QKTIRepNode_var spP2 = Via(m_spRoot, "S1", "P2");
    Via(spP2, "S3", "P4");
    Via(m_spRoot, "S2", "P3");
  }
  std::string Print(const QKTIRepNode_var& iRoot, bool iShowRelations) {
    EXPECT_EQ(S_OK, QKTGlobVarsUtil::SetShowRelations(iShowRelations ? 1 : 0));
    CATNavigBox Box;
    Box.AddRoot(CATBaseUnknown_var(iRoot));
    Box.ExpandAll();
    return Box.Print();
  }
  std::string Display(const std::string& iPdmKey) {
    CATUnicodeString usText;
    EXPECT_EQ(S_OK, Pdm(iPdmKey)->GetDescriptionString(&usText));
    return usText.StdString();
  }
  static std::string Labels(const QKTIRepNode_var& iRep) {
    std::unique_ptr<CATListValCATUnicodeString> pLabels(CATINavigateObject_var(iRep)->GetIdentificators());
    if (!pLabels) return "<null>";
    std::string text;
    for (int i = 1; i <= pLabels->Size(); ++i) text += (i > 1 ? "|" : "") + (*pLabels)[i].StdString();
    return text;
  }
  QKTIRepNode_var m_spRoot;
};

TEST_F(RepNavigationTest, WithRelationsShownTheTreeIsTheRepTree) {
  EXPECT_EQ(Print(m_spRoot, true), "P1\n"
                                   "  uses (S1)\n"
                                   "    P2\n"
                                   "      uses (S3)\n"
                                   "        P4\n"
                                   "  uses (S2)\n"
                                   "    P3\n");
}

TEST_F(RepNavigationTest, WithRelationsHiddenEachObjectCarriesTheRelationAboveIt) {
  EXPECT_EQ(Print(m_spRoot, false), "P1\n"
                                    "  uses (S1) / P2\n"
                                    "    uses (S3) / P4\n"
                                    "  uses (S2) / P3\n");
}

TEST_F(RepNavigationTest, LabelsAndChildrenOfSingleNodes) {
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetShowRelations(0));
  // A leaf has no children: NULL, never an empty list.
  QKTIRepNode_var spLeaf = Via(m_spRoot, "S9", "P9");  // keys unknown to the graph
  std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(CATINavigateObject_var(spLeaf)->GetChildren());
  EXPECT_EQ(pChildren, nullptr);
  // Without PDM nodes both halves of the label read from the rep nodes' own keys.
  EXPECT_EQ(Labels(spLeaf), "S9-Rep-8: PDM node not found! / P9-Rep-9: PDM node not found!");
  // A relation rep node with relations hidden is no node the tree asks for children.
  QKTIRepNode_var spRelation;
  ASSERT_EQ(S_OK, spLeaf->GetParent(&spRelation));
  std::unique_ptr<CATListValCATBaseUnknown_var> pOfRelation(CATINavigateObject_var(spRelation)->GetChildren());
  EXPECT_EQ(pOfRelation, nullptr);
}

TEST_F(RepNavigationTest, AnObjectWhoseRelationLostItsChildShowsNoChildrenAtAll) {
  // S2 shown without the object below it: the whole children query of P1 fails.
  Merge(Resp(O("P5", "Part", kEdit) + R("S5", "PartStruct", "P5", "P2")));
  QKTIRepNode_var spP5 = Rep("P5");
  Rep("S5", spP5);
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetShowRelations(0));
  std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(CATINavigateObject_var(spP5)->GetChildren());
  EXPECT_EQ(pChildren, nullptr);
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetShowRelations(1));
  pChildren.reset(CATINavigateObject_var(spP5)->GetChildren());
  ASSERT_NE(pChildren, nullptr);
  EXPECT_EQ(pChildren->Size(), 1);
}

TEST_F(RepNavigationTest, WithRelationsHiddenARelationWithSeveralObjectsShowsTheNewest) {
  // One relation rep node above two object rep nodes (the update drivers prune such surplus
  // children; the tree only reads what is there).
  QKTIRepNode_var spTop = Rep("P1");
  QKTIRepNode_var spRelation = Rep("S1", spTop);
  Rep("P2", spRelation);
  Rep("P3", spRelation);
  auto Shown = [&]() {
    EXPECT_EQ(S_OK, QKTGlobVarsUtil::SetShowRelations(0));
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(CATINavigateObject_var(spTop)->GetChildren());
    if (!pChildren || pChildren->Size() != 1) return std::string("<not one child>");
    CATUnicodeString usText;
    EXPECT_EQ(S_OK, QKTIRepNode_var((*pChildren)[1])->GetDisplayString(&usText));
    return usText.StdString();
  };
  // Both touched by the same merge: the first.
  EXPECT_EQ(Shown(), "P2");
  // P3 touched by a later action, then P2 by a still later one.
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());
  Merge(Resp(O("P3", "Part", kEdit)));
  EXPECT_EQ(Shown(), "P3");
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());
  Merge(Resp(O("P2", "Part", kEdit)));
  EXPECT_EQ(Shown(), "P2");
}

}  // namespace rep_navigation_tests
}  // namespace
}  // namespace repnav
