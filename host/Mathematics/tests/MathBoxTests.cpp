/*
 * Checks a box's life from empty to filled and back, through its extremities, added points,
 * constructor limits and corners. Limits travel as low and high per axis, x first, then y, then z.
 * An empty box reports E_FAIL from GetLimits, so the tests assert S_OK before they rely on the
 * values read.
 */
#include <gtest/gtest.h>

#include "CATMathBox.h"
#include "CATMathPoint.h"

namespace {

TEST(MathBox, NewAndEmptiedBoxesHaveNoLimits) {
  CATMathBox box;
  EXPECT_EQ(1, box.IsEmpty());
  double l[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(E_FAIL, box.GetLimits(l[0], l[1], l[2], l[3], l[4], l[5]));
  // The 7s placed beforehand show that a failed GetLimits writes none of its six outputs.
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
TEST(MathBoxTest, EmptyUntilLimitsOrPointsAreGiven) {
  CATMathBox box;
  double x0 = 7, x1 = 7, y0 = 7, y1 = 7, z0 = 7, z1 = 7;
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_EQ(E_FAIL, box.GetLimits(x0, x1, y0, y1, z0, z1));
  EXPECT_EQ(x0, 7);
  // The two points differ in x and y but share z = 3, so the box grows to -1..1 and -2..5 while z
  // stays a zero-thickness 3..3.
  box.AddInside(1, -2, 3);
  box.AddInside(-1, 5, 3);
  ASSERT_EQ(S_OK, box.GetLimits(x0, x1, y0, y1, z0, z1));
  EXPECT_EQ(x0, -1);
  EXPECT_EQ(x1, 1);
  EXPECT_EQ(y0, -2);
  EXPECT_EQ(y1, 5);
  EXPECT_EQ(z0, 3);
  EXPECT_EQ(z1, 3);
  box.SetToEmpty();
  EXPECT_EQ(box, CATMathBox());
}

// Each axis is given reversed in exactly one of the two boxes, x in a and y and z in b, so they
// are equal only if the order within a pair does not matter.
TEST(MathBoxTest, SwappedLimitsAreOrderedAndCompared) {
  CATMathBox a(10, 0, 0, 1, 0, 1);
  CATMathBox b(0, 10, 1, 0, 1, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, CATMathBox(0, 10, 0, 1, 0, 2));
  EXPECT_NE(a, CATMathBox());
}

}  // namespace

TEST(MathBoxCorners, LowAndHighCornersAreSetAsGiven) {
  CATMathBox box;
  box.SetLow(CATMathPoint(-1, 0, 2));
  // One corner is enough to make the box non-empty.
  EXPECT_FALSE(box.IsEmpty());
  box.SetHigh(CATMathPoint(1, 5, 2));
  double x0, x1, y0, y1, z0, z1;
  ASSERT_EQ(S_OK, box.GetLimits(x0, x1, y0, y1, z0, z1));
  EXPECT_EQ(-1, x0);
  EXPECT_EQ(1, x1);
  EXPECT_EQ(0, y0);
  EXPECT_EQ(5, y1);
  EXPECT_EQ(2, z0);
  EXPECT_EQ(2, z1);
  CATMathPoint low, high;
  box.GetLow(low);
  box.GetHigh(high);
  EXPECT_EQ(CATMathPoint(-1, 0, 2), low);
  EXPECT_EQ(CATMathPoint(1, 5, 2), high);
}
