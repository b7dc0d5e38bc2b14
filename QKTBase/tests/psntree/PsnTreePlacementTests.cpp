// Placements of instances against their PDM relations: changed or not at the tolerance, units,
// relations without placement, multi-quantity relations, and moving an instance.
#include <memory>
#include <vector>

#include "CATIMovable.h"
#include "CATMathTransformation.h"
#include "PsnTreeTestSupport.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTPsnTreeUtil.h"

namespace {
namespace psn_tree_placement_tests {

// Each position has twelve numbers, nine for the matrix and then the translation, so Bolt.1 is not
// turned and stands at 10, 20, 30. The instances share one part file and differ in name and
// translation alone.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" position=\"1 0 0 0 1 0 0 0 1 10 20 30\"/>"
    " <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" position=\"1 0 0 0 1 0 0 0 1 40 0 0\"/>"
    " <Instance name=\"Bolt.3\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" position=\"1 0 0 0 1 0 0 0 1 50 0 0\"/>"
    "</Product></Document>";
const char* const kBolt = "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>";

// The same numbers as the position of Bolt.1 in kAsm. The two have to be changed together, because
// the tests compare against this vector exactly.
const std::vector<double> kBolt1 = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};

std::string Num(double v) {
  char buffer[64];
  // Seventeen significant digits bring a double back unchanged when the text is read. With the six
  // of a plain %g, 30 less 2e-7 would be written as 30 and that tolerance row would see no change.
  std::snprintf(buffer, sizeof(buffer), "%.17g", v);
  return buffer;
}

// The 16 "QktInfo" entries of one placement (the fourth column 0 0 0 1).
TSTInfoEntries Placement(const std::vector<double>& m) {
  TSTInfoEntries entries;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Names count from 1, the loops from 0. For kBolt1, r = 3 and c = 1 give CatiaMatrix42 with
      // m[10], the 20 of the translation. With three numbers taken per row, m needs at least
      // twelve.
      const std::string name = "CatiaMatrix" + std::to_string(r + 1) + std::to_string(c + 1);
      entries.push_back({name, c == 3 ? (r == 3 ? "1" : "0") : Num(m[r * 3 + c])});
    }
  return entries;
}

std::vector<double> Coef(const CATMathTransformation& t) {
  double v[12];
  t.GetCoef(v, 12);
  return std::vector<double>(v, v + 12);
}

class PsnTreePlacementTest : public PsnTreeTest {
 protected:
  void SetUp() override {
    PsnTreeTest::SetUp();
    Write("Asm.CATProduct", kAsm);
    Write("Bolt.CATPart", kBolt);
    m_pAsm = Open("Asm.CATProduct");
    m_spAsm = Root(m_pAsm);
    ASSERT_TRUE(!!m_spAsm);
  }
  CATIProduct_var Inst(const std::string& iName) { return Find(m_spAsm, iName); }
  QKTIPdmRelNode_var Link(const std::string& iInstance, const TSTInfoEntries& iEntries) {
    // The new relation replaces the one linked before, while other links of that instance stay. It
    // is returned so that a test can check that this very node is reported.
    QKTIPdmRelNode_var spRel(Rel(iEntries));
    TSTPsnWorld::s_Links[iInstance].spRelation = spRel;
    return spRel;
  }

  CATDocument* m_pAsm = nullptr;
  CATIProduct_var m_spAsm;
};

TEST_F(PsnTreePlacementTest, PlacementIsReadRelativeToTheFather) {
  CATMathTransformation* pPosition = nullptr;
  ASSERT_EQ(QKTPsnTreeUtil::GetTrafoMatrixFromPsnNode(Inst("Bolt.1"), &pPosition), S_OK);
  ASSERT_NE(pPosition, nullptr);
  EXPECT_EQ(Coef(*pPosition), kBolt1);
  // The pointer still holds the first result, and the call refuses to overwrite it. The caller
  // owns each placement and must delete it and reset the pointer before asking again.
  EXPECT_THAT(QKTPsnTreeUtil::GetTrafoMatrixFromPsnNode(Inst("Bolt.1"), &pPosition),
              IsPreconditionFailure("*ppRelativePosition == NULL"));
  delete pPosition;
  pPosition = nullptr;
  EXPECT_THAT(QKTPsnTreeUtil::GetTrafoMatrixFromPsnNode(m_spAsm, &pPosition),
              IsFailedCall("spIPsnNodeOnPsnNode->GetFatherProduct"));
  EXPECT_EQ(pPosition, nullptr);
}

TEST_F(PsnTreePlacementTest, SingleQuantityPlacementsChangeBeyondTheTolerance) {
  auto Shifted = [](int iPosition, double iDelta) {
    std::vector<double> m = kBolt1;
    m[iPosition] += iDelta;
    return m;
  };
  // The limit itself counts as unchanged. Position 1 of kBolt1 holds 0, so adding 1e-7 gives
  // exactly that number and the row meets the limit without rounding.
  const struct {
    const char* what;
    TSTInfoEntries entries;
    bool changed;
  } cases[] = {
      {"same placement", Placement(kBolt1), false},
      {"1e-7 off in a matrix number", Placement(Shifted(1, 1e-7)), false},
      {"2e-7 off in a matrix number", Placement(Shifted(1, 2e-7)), true},
      {"2e-7 off in the translation", Placement(Shifted(11, -2e-7)), true},
      {"moved", Placement(Shifted(9, 5)), true},
      {"translation in another unit",
       [] {
         // With the unit 1000 the translation 0.01, 0.02, 0.03 becomes 10, 20, 30 and matches
         // Bolt.1. The matrix numbers are not scaled, or the 1s on the diagonal would differ.
         TSTInfoEntries e = Placement({1, 0, 0, 0, 1, 0, 0, 0, 1, 0.01, 0.02, 0.03});
         e.push_back({"CatiaUnit", "1000"});
         return e;
       }(),
       false},
      {"unit 1.0 leaves the translation alone",
       [] {
         // Here the factor is 1, so 0.01 stands against 10 and the placement counts as changed.
         TSTInfoEntries e = Placement({1, 0, 0, 0, 1, 0, 0, 0, 1, 0.01, 0.02, 0.03});
         e.push_back({"CatiaUnit", "1.0"});
         return e;
       }(),
       true},
      {"relation without placement", {{"CatiaInstanceName", "Bolt.1"}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QKTIPdmRelNode_var spRel = Link("Bolt.1", c.entries);
    QKTIPdmNode_var spRelation;
    CATMathTransformation* pPosition = nullptr;
    ASSERT_EQ(QKTPsnTreeUtil::GetTrafoInfoOfPsnNodeChild(Inst("Bolt.1"), &spRelation, &pPosition, nullptr), S_OK);
    // Takes the placement over at once, so that it is freed even when an ASSERT below leaves the
    // test.
    std::unique_ptr<CATMathTransformation> owned(pPosition);
    unsigned char bChanged = 7;
    ASSERT_EQ(QKTPsnTreeUtil::TrafoMatrixHasChanged(Inst("Bolt.1"), &bChanged), S_OK);
    EXPECT_EQ(bChanged, c.changed ? 1 : 0);
    if (c.changed) {
      // A change comes with its relation and a new placement; without one both outputs stay empty,
      // also where the relation carries no placement.
      EXPECT_TRUE(spRelation == QKTIPdmNode_var(spRel));
      ASSERT_NE(pPosition, nullptr);
      EXPECT_EQ(Coef(*pPosition), kBolt1);  // the placement CATIA has now
    } else {
      EXPECT_TRUE(!spRelation);
      EXPECT_EQ(pPosition, nullptr);
    }
  }
  // No relation at all: nothing to compare.
  TSTPsnWorld::s_Links.clear();
  unsigned char bChanged = 7;
  ASSERT_EQ(QKTPsnTreeUtil::TrafoMatrixHasChanged(Inst("Bolt.1"), &bChanged), S_OK);
  EXPECT_EQ(bChanged, 0);
}

TEST_F(PsnTreePlacementTest, ChangedChildrenAreCollectedAndMultiQuantityInstancesGrouped) {
  // Bolt.1 single quantity and moved; Bolt.2 and Bolt.3 one multi-quantity relation, both moved.
  QKTIPdmRelNode_var spSingle = Link("Bolt.1", Placement({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  // In a multi-quantity relation each entry has one braced value per instance, in the same order
  // throughout: Bolt.2 goes with index 0, Bolt.3 with index 1.
  TSTInfoEntries multi = {{"CatiaMatrixIndices", "{0}{1}"}, {"CatiaInstanceNames", "{Bolt.2}{Bolt.3}"}};
  for (const auto& e : Placement({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})) multi.push_back({e.first, "{" + e.second + "}{" + e.second + "}"});
  QKTIPdmRelNode_var spMulti = Link("Bolt.2", multi);
  // Both instances are linked to the same node object, and that puts them into one entry of the
  // result.
  TSTPsnWorld::s_Links["Bolt.3"].spRelation = spMulti;

  CATListValCATBaseUnknown_var Relations;
  Relations.Append(CATBaseUnknown_var(spMulti));  // what the caller had: kept, appended behind
  CATListPtrCATMathTransformation Placements;
  Placements.Append(nullptr);
  CATListValQKTPartToPartRelInstanceInfo MultiInfo;
  MultiInfo.Append(QKTPartToPartRelInstanceInfo());  // emptied first
  ASSERT_EQ(QKTPsnTreeUtil::GetTrafoInfoOfPsnObject(m_spAsm, &Relations, &Placements, &MultiInfo), S_OK);
  // One element was there before and only Bolt.1 is added, as the multi-quantity instances go to
  // MultiInfo. Relations and placements are paired by position, which the null pointer appended
  // above preserves.
  ASSERT_EQ(Relations.Size(), 2);
  ASSERT_EQ(Placements.Size(), 2);
  EXPECT_TRUE(QKTIPdmNode_var(Relations[2]) == QKTIPdmNode_var(spSingle));
  ASSERT_NE(Placements[2], nullptr);
  EXPECT_EQ(Coef(*Placements[2]), kBolt1);
  delete Placements[2];

  ASSERT_EQ(MultiInfo.Size(), 1);
  QKTIPdmRelNode_var spEntryRelation;
  ASSERT_EQ(MultiInfo[1].GetPartToPartPdmRelation(&spEntryRelation), S_OK);
  EXPECT_TRUE(spEntryRelation == spMulti);
  CATListValCATMathTransformation Trafos;
  CATRawCollint Indices;
  CATListValCATUnicodeString Names;
  ASSERT_EQ(MultiInfo[1].GetTrafoMatrixInfos(&Trafos, &Indices, &Names), S_OK);
  ASSERT_EQ(Trafos.Size(), 2);
  EXPECT_EQ(Indices[1], 0);
  EXPECT_EQ(Indices[2], 1);
  EXPECT_EQ(Names[1], "Bolt.2");
  EXPECT_EQ(Names[2], "Bolt.3");
  // The stored placement is the one in the assembly: position 9 is x, and Bolt.3 stands at 50, not
  // at the 0 of its relation.
  EXPECT_EQ(Coef(Trafos[2])[9], 50);

  // Asked child by child, an instance goes into the entry its relation already has.
  QKTIPdmNode_var spNone;
  CATMathTransformation* pNone = nullptr;
  // Unlike the call for the whole product, this one does not empty the list. The entry held two
  // names and now gets a third, although Bolt.3 is in it already, so a caller going child by child
  // should ask once for each instance.
  ASSERT_EQ(QKTPsnTreeUtil::GetTrafoInfoOfPsnNodeChild(Inst("Bolt.3"), &spNone, &pNone, &MultiInfo), S_OK);
  EXPECT_TRUE(!spNone);
  EXPECT_EQ(pNone, nullptr);
  ASSERT_EQ(MultiInfo.Size(), 1);
  ASSERT_EQ(MultiInfo[1].GetTrafoMatrixInfos(&Trafos, &Indices, &Names), S_OK);
  EXPECT_EQ(Names.Size(), 3);

  // A changed instance of a multi-quantity relation is not a single-quantity change.
  unsigned char bChanged = 7;
  // Bolt.2 stands at 40 against 0 in the relation, so the flag is 0 because of the kind of
  // relation and not because the placements agree.
  ASSERT_EQ(QKTPsnTreeUtil::TrafoMatrixHasChanged(Inst("Bolt.2"), &bChanged), S_OK);
  EXPECT_EQ(bChanged, 0);
}

TEST_F(PsnTreePlacementTest, MovingUsesTheToleranceThatDecidedTheMove) {
  const struct {
    const char* what;
    std::vector<double> target;
    bool moves;
  } cases[] = {
      {"the current placement", kBolt1, false},
      {"within 1e-7", {1, 1e-7, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}, false},
      {"a matrix number 0 against 2e-7", {1, 2e-7, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}, true},
      // Six significant digits would call these equal; the comparison that asked for the move
      // does not.
      {"translation 10.0004", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10.0004, 20, 30}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_pAsm->SetDirty(FALSE);
    CATIMovable_var spMovable(Inst("Bolt.1"));
    // Puts Bolt.1 back to 10, 20, 30, because an earlier row may have left it at its own target.
    CATMathTransformation Start(kBolt1.data());
    int mode = 0;
    ASSERT_EQ(spMovable->SetPosition(Start, CATIMovable_var(), mode), S_OK);
    std::vector<double> target = c.target;
    CATIProduct_var spParent = m_spAsm;
    ASSERT_EQ(QKTPsnTreeUtil::MoveProduct(Inst("Bolt.1"), target.data(), &spParent), S_OK);
    CATMathTransformation Now;
    ASSERT_EQ(spMovable->GetPosition(Now, CATIMovable_var(), mode), S_OK);
    // Compared exactly: within the limit nothing of the target may be written, so even the 1e-7
    // must not show up in the placement.
    EXPECT_EQ(Coef(Now), c.moves ? c.target : kBolt1);
    EXPECT_EQ(m_pAsm->IsDirty(), c.moves ? TRUE : FALSE);
  }
  std::vector<double> target = kBolt1;
  EXPECT_THAT(QKTPsnTreeUtil::MoveProduct(Inst("Bolt.1"), target.data(), nullptr),
              IsPreconditionFailure("pspIProductOnParent != NULL"));
}

}  // namespace psn_tree_placement_tests
}  // namespace

namespace {
namespace psn_tree_placement_tests {

// A part in its own document below a sub-assembly of another document: its placement is read
// in the father above the sub-assembly when that is skipped, which only the part seen from the
// root reaches.
TEST_F(PsnTreePlacementTest, PlacementsBelowSkippedFathersAreReadAcrossDocuments) {
  // Nut.1 is turned and shifted by 3 inside Skip.1, which itself stands at 100. The row seen from
  // the root expects the numbers Nut.1 has in its own document, with x = 3; the 100 is not added.
  Write("Top.CATProduct",
        "<Document type=\"CATProduct\"><Product partNumber=\"TOP\">"
        " <Instance name=\"Skip.1\" partNumber=\"SKIP\" file=\"Skip.CATProduct\" position=\"1 0 0 0 1 0 0 0 1 100 0 0\"/>"
        " <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
        "</Product></Document>");
  Write("Skip.CATProduct",
        "<Document type=\"CATProduct\"><Product partNumber=\"SKIP\">"
        " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\" position=\"0 1 0 -1 0 0 0 0 1 3 0 0\"/>"
        "</Product></Document>");
  Write("Sub.CATProduct",
        "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
        " <Instance name=\"Nut.2\" partNumber=\"NUT\" file=\"Nut.CATPart\" position=\"1 0 0 0 1 0 0 0 1 0 7 0\"/>"
        "</Product></Document>");
  Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
  CATIProduct_var spTop = Root(Open("Top.CATProduct"));
  ASSERT_TRUE(!!spTop);
  // The skipped sub-assembly, as an instance of the root and as its document's reference.
  TSTPsnWorld::s_Behavior["Skip.1"] = "SkipNode";
  TSTPsnWorld::s_Behavior["SKIP"] = "SkipNode";
  // Find gives the parts as their own documents hold them. From Nut.1 the climb meets SKIP, which
  // is passed over and has no father in its document, so the first row fails; FindInstance gives
  // the same part on the path from the root.
  CATIProduct_var spNut1 = Find(spTop, "Nut.1"), spNut2 = Find(spTop, "Nut.2");
  ASSERT_TRUE(!!spNut1 && !!spNut2);
  const struct {
    const char* what;
    CATIProduct_var product;
    std::vector<double> position;  // empty: no father to read it in
  } rows[] = {
      {"below a skipped father, as its document holds it", spNut1, {}},
      {"below a skipped father, seen from the root", spNut1->FindInstance(spTop), {0, 1, 0, -1, 0, 0, 0, 0, 1, 3, 0, 0}},
      {"below a plain father, seen from the root", spNut2->FindInstance(spTop), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 7, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(!!r.product);
    CATMathTransformation* pPosition = nullptr;
    const HRESULT hr = QKTPsnTreeUtil::GetTrafoMatrixFromPsnNode(r.product, &pPosition);
    // Owns the result on every way out of the loop body, and a null pointer after a failure needs
    // no special care.
    std::unique_ptr<CATMathTransformation> position(pPosition);
    if (r.position.empty()) {
      EXPECT_THAT(hr, IsFailedCall("spIPsnNodeOnPsnNode->GetFatherProduct"));
      continue;
    }
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    ASSERT_NE(pPosition, nullptr);
    EXPECT_EQ(Coef(*pPosition), r.position);
  }
}

}  // namespace psn_tree_placement_tests
}  // namespace
