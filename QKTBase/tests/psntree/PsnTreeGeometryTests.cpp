// Inertia data of a product as the update of user-defined properties reads it.
#include "PsnTreeTestSupport.h"
#include "QKTPsnTreeUtil.h"

namespace {

class PsnTreeGeometryTest : public PsnTreeTest {
 protected:
  void SetUp() override {
    PsnTreeTest::SetUp();
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
  }
};

TEST_F(PsnTreeGeometryTest, InertiaIsPassedOnUnconvertedOrAsZerosWhenUnreadable) {
  Write("Heavy.CATPart",
        "<Document type=\"CATPart\"><Product partNumber=\"HEAVY\" mass=\"0.25\" volume=\"3.2e-05\" density=\"7850\""
        " area=\"0.004\"/></Document>");
  const CATIProduct_var spHeavy = Root(Open("Heavy.CATPart"));
  double mass = -1, volume = -1, density = -1, area = -1;
  ASSERT_EQ(QKTPsnTreeUtil::GetInertiaInformation(spHeavy, &mass, &volume, &density, &area), S_OK);
  EXPECT_EQ(mass, 0.25);
  EXPECT_EQ(volume, 3.2e-05);
  EXPECT_EQ(density, 7850);
  EXPECT_EQ(area, 0.004);
  ASSERT_EQ(QKTPsnTreeUtil::GetInertiaInformation(spHeavy, nullptr, &volume, nullptr, nullptr), S_OK);
  // A part without inertia data: zeros, success.
  ASSERT_EQ(QKTPsnTreeUtil::GetInertiaInformation(Root(Open("Bolt.CATPart")), &mass, &volume, &density, &area), S_OK);
  EXPECT_EQ(mass, 0);
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(density, 0);
  EXPECT_EQ(area, 0);
  EXPECT_THAT(QKTPsnTreeUtil::GetInertiaInformation(CATIProduct_var(), &mass, nullptr, nullptr, nullptr),
              IsNullHandleFailure("spIProduct"));
}

}  // namespace
