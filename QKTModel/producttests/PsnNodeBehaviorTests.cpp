// The product-structure node's own state (server messages, the reference-attributes flag), the
// special behaviour of CATIA nodes and the father product.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QKTPdmMessage.h"
#include "TSTProductFixture.h"

using producttest::ProductTest;

namespace {

QKTIPsnNode_var Psn(const CATIProduct_var& iProduct) { return QKTIPsnNode_var(iProduct); }

TEST_F(ProductTest, ServerMessagesStayOnTheProductUntilDeleted) {
  QKTIPsnNode_var spNode = Psn(Path("Bolt.1"));
  ASSERT_TRUE(!!spNode);
  CATListValQKTPdmMessage Messages;
  Messages.Append(QKTPdmMessage("uploaded", "INFORMATION"));
  Messages.Append(QKTPdmMessage("refused", "ERROR"));
  ASSERT_EQ(spNode->AddMessagesFromPdm(Messages), S_OK);
  ASSERT_EQ(spNode->AddMessagesFromPdm(Messages), S_OK);  // repeated messages are kept
  CATListValQKTPdmMessage Out;
  Out.Append(QKTPdmMessage("stale", "WARNING"));
  ASSERT_EQ(spNode->GetMessagesFromPdm(&Out), S_OK);
  ASSERT_EQ(Out.Size(), 4);
  EXPECT_TRUE(Out[1] == Messages[1] && Out[2] == Messages[2] && Out[3] == Messages[1] && Out[4] == Messages[2]);
  // Reading leaves them; another product has none of them.
  ASSERT_EQ(spNode->GetMessagesFromPdm(&Out), S_OK);
  EXPECT_EQ(Out.Size(), 4);
  ASSERT_EQ(Psn(Path("Bolt.2"))->GetMessagesFromPdm(&Out), S_OK);
  EXPECT_EQ(Out.Size(), 0);
  ASSERT_EQ(spNode->DeleteMessagesFromPdm(), S_OK);
  ASSERT_EQ(spNode->GetMessagesFromPdm(&Out), S_OK);
  EXPECT_EQ(Out.Size(), 0);
  EXPECT_THAT(spNode->GetMessagesFromPdm(NULL), IsPreconditionFailure("pMessagesFromPdm != NULL"));
}

TEST_F(ProductTest, TheReferenceAttributesFlagStartsFalseAndStaysSet) {
  QKTIPsnNode_var spNode = Psn(Path("Bolt.1"));
  unsigned char bChecked = 1;
  ASSERT_EQ(spNode->GetReferenceCatiaAttrsChecked(&bChecked), S_OK);
  EXPECT_EQ(bChecked, 0);
  ASSERT_EQ(spNode->SetReferenceCatiaAttrsChecked(1), S_OK);
  ASSERT_EQ(spNode->GetReferenceCatiaAttrsChecked(&bChecked), S_OK);
  EXPECT_EQ(bChecked, 1);
  // The flag belongs to the product object: a handle got anew sees the same extension.
  ASSERT_EQ(Psn(Path("Bolt.1"))->GetReferenceCatiaAttrsChecked(&bChecked), S_OK);
  EXPECT_EQ(bChecked, 1);
  ASSERT_EQ(Psn(Path("Bolt.2"))->GetReferenceCatiaAttrsChecked(&bChecked), S_OK);
  EXPECT_EQ(bChecked, 0);
  EXPECT_THAT(spNode->GetReferenceCatiaAttrsChecked(NULL), IsPreconditionFailure("pbChecked != NULL"));
}

TEST_F(ProductTest, SpecialBehaviourOfTheStructureProducts) {
  struct Case {
    const char* path;
    const char* child;
    unsigned char needs;
    const char* behavior;  // the text the call leaves (preset "untouched")
  } cases[] = {
      {"Skip.1", "", 1, "SkipNode"},        // a CATProduct whose part number begins with SKIP
      {"Ign.1", "", 1, "IgnoreNode"},       // ... with IGN
      {"Sub.1", "", 0, ""},                 // no rule matches: the cached empty text
      {"Bolt.1", "", 0, "untouched"},       // a CATPart never
      {"Skip.1", "Nut.1", 0, "untouched"},  // a part below a skipped product
      {"Gone.1", "", 0, "untouched"},       // a broken link never
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      CATIProduct_var spProduct = Path(c.path, c.child);
      ASSERT_TRUE(!!spProduct) << c.path;
      unsigned char bNeeds = 7;
      CATUnicodeString usBehavior("untouched");
      const HRESULT hr = Psn(spProduct)->NeedsSpecialBehavior(&bNeeds, &usBehavior);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.path;
      EXPECT_EQ(bNeeds, c.needs) << c.path << c.child;
      EXPECT_EQ(usBehavior.StdString(), c.behavior) << c.path << c.child;
    }();
  }
}

TEST_F(ProductTest, TheAnswerFollowsTheReferencePartNumber) {
  CATIProduct_var spSub = Path("Sub.1");
  unsigned char bNeeds = 0;
  CATUnicodeString usBehavior;
  ASSERT_EQ(Psn(spSub)->NeedsSpecialBehavior(&bNeeds, &usBehavior), S_OK);
  EXPECT_EQ(bNeeds, 0);
  // Renaming the reference so that it starts matching a prefix changes the answer, and back.
  ASSERT_EQ(spSub->GetReferenceProduct()->SetPartNumber("IGN-SUB"), S_OK);
  ASSERT_EQ(Psn(spSub)->NeedsSpecialBehavior(&bNeeds, &usBehavior), S_OK);
  EXPECT_EQ(bNeeds, 1);
  EXPECT_EQ(usBehavior, "IgnoreNode");
  ASSERT_EQ(spSub->GetReferenceProduct()->SetPartNumber("xIGN-SUB"), S_OK);  // a prefix is a prefix
  ASSERT_EQ(Psn(spSub)->NeedsSpecialBehavior(&bNeeds, &usBehavior), S_OK);
  EXPECT_EQ(bNeeds, 0);
  ASSERT_EQ(spSub->GetReferenceProduct()->SetPartNumber("ign-SUB"), S_OK);  // letter case counts
  ASSERT_EQ(Psn(spSub)->NeedsSpecialBehavior(&bNeeds, &usBehavior), S_OK);
  EXPECT_EQ(bNeeds, 0);
  EXPECT_THAT(Psn(spSub)->NeedsSpecialBehavior(NULL, &usBehavior), IsPreconditionFailure("pbNeedsSpecialBehavior != NULL"));
}

TEST_F(ProductTest, TheFatherPassesOverProductsWithSpecialBehaviourOnlyWhenAsked) {
  struct Case {
    const char* path;
    const char* child;
    unsigned char skip;
    const char* father;  // nullptr: none (plain failure)
  } cases[] = {
      {"Bolt.1", "", 0, "ASM"},         {"Bolt.1", "", 1, "ASM"},
      {"Sub.1", "Nut.1", 0, "SUB"},     {"Sub.1", "Nut.1", 1, "SUB"},
      {"Skip.1", "Nut.1", 0, "SKIP-1"}, {"Skip.1", "Nut.1", 1, nullptr},  // nothing left above it
      {"Ign.1", "Nut.1", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      CATIProduct_var spFather(Path("Bolt.1"));  // must be overwritten
      const HRESULT hr = Psn(Path(c.path, c.child))->GetFatherProduct(&spFather, c.skip);
      if (c.father) {
        ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.path << c.child;
        ASSERT_TRUE(!!spFather);
        EXPECT_EQ(spFather->GetPartNumber().StdString(), c.father) << c.path << c.child << int(c.skip);
      } else {
        EXPECT_THAT(hr, IsPlainFailure()) << c.path << c.child;
        EXPECT_TRUE(!spFather);
      }
    }();
  }
  CATIProduct_var spNone(Path("Bolt.1"));
  EXPECT_THAT(Psn(m_Root)->GetFatherProduct(&spNone, 0), IsPlainFailure());
  EXPECT_TRUE(!spNone);
  EXPECT_THAT(Psn(m_Root)->GetFatherProduct(NULL, 0), IsPreconditionFailure("pspIProductOnFatherNode != NULL"));
}

class NoBehaviorTest : public ProductTest {
 protected:
  std::string Behaviors() const override { return ""; }
};

TEST_F(NoBehaviorTest, WithoutDefinitionsNoProductNeedsSpecialBehaviourAndFathersAreDirect) {
  unsigned char bNeeds = 7;
  CATUnicodeString usBehavior("untouched");
  ASSERT_EQ(Psn(Path("Skip.1"))->NeedsSpecialBehavior(&bNeeds, &usBehavior), S_OK);
  EXPECT_EQ(bNeeds, 0);
  EXPECT_EQ(usBehavior, "untouched");
  CATIProduct_var spFather;
  ASSERT_EQ(Psn(Path("Skip.1", "Nut.1"))->GetFatherProduct(&spFather, 1), S_OK);
  EXPECT_EQ(spFather->GetPartNumber(), "SKIP-1");
}

class RuleOrderTest : public ProductTest {
 protected:
  std::string Behaviors() const override {
    return "<catiaNodeBehaviorDefinitions>"
           "<catiaNodeBehavior catiaNodeType='CATProduct' partNumberPrefix='SU' behavior='skipnode'/>"
           "<catiaNodeBehavior catiaNodeType='CATPart' behavior='IgnoreNode'/>"
           "<catiaNodeBehavior catiaNodeType='CATProduct' behavior='IgnoreNode'/>"
           "<catiaNodeBehavior catiaNodeType='CATProduct' partNumberPrefix='SUB' behavior='SkipNode'/>"
           "</catiaNodeBehaviorDefinitions>";
  }
};

TEST_F(RuleOrderTest, TheFirstLegalMatchingRuleDecides) {
  // "skipnode" is no behaviour and is passed over; the empty prefix then matches every
  // CATProduct before the later SUB rule; a CATPart rule never applies.
  for (const char* path : {"Sub.1", "Skip.1"}) {
    unsigned char bNeeds = 0;
    CATUnicodeString usBehavior;
    ASSERT_EQ(Psn(Path(path))->NeedsSpecialBehavior(&bNeeds, &usBehavior), S_OK);
    EXPECT_EQ(bNeeds, 1) << path;
    EXPECT_EQ(usBehavior, "IgnoreNode") << path;
  }
  unsigned char bNeeds = 7;
  CATUnicodeString usBehavior;
  ASSERT_EQ(Psn(Path("Bolt.1"))->NeedsSpecialBehavior(&bNeeds, &usBehavior), S_OK);
  EXPECT_EQ(bNeeds, 0);
}

}  // namespace
