// The non-BOM reference children of a product: stored in the session index at load, and those
// of the stored list that the product no longer has.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QKTLoadManager.h"
#include "QKTPsnTreeUtil.h"
#include "TSTPsnUpdateFixture.h"

namespace {
namespace non_bom_ref_children_tests {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ASM holds two instances of the auxiliary file AUX, the BOM part BOLT and the drawing-like
// auxiliary file NOTE.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Aux.1\" partNumber=\"AUX\" file=\"Aux.CATPart\"/>"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Aux.2\" partNumber=\"AUX\" file=\"Aux.CATPart\"/>"
    " <Instance name=\"Note.1\" partNumber=\"NOTE\" file=\"Note.CATPart\"/>"
    "</Product></Document>";

class NonBomRefChildrenTest : public TSTPsnUpdateTest {
 protected:
  void SetUp() override {
    TSTPsnUpdateTest::SetUp();
    Write("Asm.CATProduct", kAsm);
    Write("Aux.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"AUX\"/></Document>");
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
    Write("Note.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NOTE\"/></Document>");
    TSTPsnWorld::Part("ASM").m_Type = "CATProduct";
    TSTPsnWorld::Part("BOLT").m_bBom = true;
    m_spAsm = Root(Open("Asm.CATProduct"));
    ASSERT_TRUE(!!m_spAsm);
  }
  std::vector<std::string> Deleted(const char* iPartNumber = "ASM") {
    CATListValCATUnicodeString deleted;
    deleted.Append("old");
    const HRESULT hr = QKTPsnTreeUtil::GetDeletedNonBomRefChildPartNumbers(m_spAsm, iPartNumber, &deleted);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    return TSTTexts(deleted);
  }
  std::vector<std::string> Stored(const char* iPartNumber = "ASM") {
    CATListValCATUnicodeString stored;
    EXPECT_EQ(S_OK, g_QKTLoadManager.GetNonBomRefChildPartNumbersAtLoad(iPartNumber, &stored));
    return TSTTexts(stored);
  }

  CATIProduct_var m_spAsm;
};

TEST_F(NonBomRefChildrenTest, StoredOncePerReferenceWithoutBomChildren) {
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(m_spAsm));
  EXPECT_THAT(Stored(), ElementsAre("AUX", "NOTE"));
  EXPECT_THAT(Deleted(), IsEmpty());
}

TEST_F(NonBomRefChildrenTest, RemovedChildrenAreReportedInStoredOrder) {
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(m_spAsm));
  struct Case {
    const char* what;
    std::vector<const char*> removed;  // instance names taken out of ASM
    std::vector<std::string> deleted;
  };
  const Case cases[] = {
      {"one of two instances of AUX removed", {"Aux.1"}, {}},
      {"both instances of AUX removed", {"Aux.2"}, {"AUX"}},
      {"the BOM part removed too", {"Bolt.1"}, {"AUX"}},
      {"all removed", {"Note.1"}, {"AUX", "NOTE"}},
  };
  for (const Case& c : cases) {
    for (const char* name : c.removed) ASSERT_EQ(S_OK, m_spAsm->RemoveProduct(Child(m_spAsm, name)));
    EXPECT_EQ(c.deleted, Deleted()) << c.what;
  }
  // Storing again starts a new comparison.
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(m_spAsm));
  EXPECT_THAT(Stored(), IsEmpty());
  EXPECT_THAT(Deleted(), IsEmpty());
}

TEST_F(NonBomRefChildrenTest, StoredListOfAnotherPartNumber) {
  // A part number that was never stored reports nothing; the caller's part number decides.
  EXPECT_THAT(Deleted("NEVER"), IsEmpty());
  CATListValCATUnicodeString atLoad;
  atLoad.Append("AUX");
  atLoad.Append("GONE|PIPE");
  atLoad.Append("GONE|PIPE");
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetNonBomRefChildPartNumbersAtLoad("GROUP", atLoad));
  EXPECT_THAT(Deleted("GROUP"), ElementsAre("GONE|PIPE", "GONE|PIPE"));
}

TEST_F(NonBomRefChildrenTest, OnlyProductsStoreAndUnreadableChildrenAreSkipped) {
  // A part stores nothing.
  TSTPsnWorld::Part("ASM").m_Type = "CATPart";
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(m_spAsm));
  EXPECT_THAT(Stored(), IsEmpty());
  TSTPsnWorld::Part("ASM").m_Type = "CATProduct";
  // A child whose part number cannot be read is left out.
  TSTPsnWorld::Part("NOTE").m_bLinkFails = true;
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(m_spAsm));
  EXPECT_THAT(Stored(), ElementsAre("AUX"));

  CATListValCATUnicodeString deleted;
  EXPECT_THAT(QKTPsnTreeUtil::GetDeletedNonBomRefChildPartNumbers(m_spAsm, "", &deleted),
              IsPreconditionFailure("usPartNumber != \"\""));
  EXPECT_THAT(QKTPsnTreeUtil::GetDeletedNonBomRefChildPartNumbers(m_spAsm, "ASM", NULL),
              IsPreconditionFailure("pPartNumbers != NULL"));
  EXPECT_THAT(QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(CATIProduct_var()),
              FailsWithMessageId("NoInterfaceERR_1002"));
}

}  // namespace non_bom_ref_children_tests
}  // namespace
