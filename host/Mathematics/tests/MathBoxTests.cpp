#include <gtest/gtest.h>

#include "CATMathBox.h"

namespace {

TEST(MathBox, NewAndEmptiedBoxesHaveNoLimits) {
  CATMathBox box;
  EXPECT_EQ(1, box.IsEmpty());
  double l[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(E_FAIL, box.GetLimits(l[0], l[1], l[2], l[3], l[4], l[5]));
  for (double v : l) EXPECT_EQ(7, v);
  box.SetExtremities(1, 2, 3, 4, 5, 6);
  box.SetToEmpty();
  EXPECT_EQ(1, box.IsEmpty());
  EXPECT_EQ(E_FAIL, box.GetLimits(l[0], l[1], l[2], l[3], l[4], l[5]));
}

TEST(MathBox, LimitsComeBackInTheOrderTheyWereSet) {
  CATMathBox box;
  box.SetExtremities(-1.5, 2, 3, 4.25, -5, 6);
  EXPECT_EQ(0, box.IsEmpty());
  double l[6] = {0};
  ASSERT_EQ(S_OK, box.GetLimits(l[0], l[1], l[2], l[3], l[4], l[5]));
  const double expected[6] = {-1.5, 2, 3, 4.25, -5, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], l[i]) << i;
  CATMathBox copy(box);
  box.SetToEmpty();
  EXPECT_EQ(0, copy.IsEmpty());  // copies are independent
}

}  // namespace
