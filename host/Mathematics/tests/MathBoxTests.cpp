#include <gtest/gtest.h>

#include "CATMathBox.h"

TEST(MathBoxTest, EmptyUntilLimitsOrPointsAreGiven) {
  CATMathBox box;
  double x0 = 7, x1 = 7, y0 = 7, y1 = 7, z0 = 7, z1 = 7;
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_FALSE(box.GetLimits(x0, x1, y0, y1, z0, z1));
  EXPECT_EQ(x0, 7);
  box.AddInside(1, -2, 3);
  box.AddInside(-1, 5, 3);
  ASSERT_TRUE(box.GetLimits(x0, x1, y0, y1, z0, z1));
  EXPECT_EQ(x0, -1);
  EXPECT_EQ(x1, 1);
  EXPECT_EQ(y0, -2);
  EXPECT_EQ(y1, 5);
  EXPECT_EQ(z0, 3);
  EXPECT_EQ(z1, 3);
  box.SetToEmpty();
  EXPECT_EQ(box, CATMathBox());
}

TEST(MathBoxTest, SwappedLimitsAreOrderedAndCompared) {
  CATMathBox a(10, 0, 0, 1, 0, 1);
  CATMathBox b(0, 10, 1, 0, 1, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, CATMathBox(0, 10, 0, 1, 0, 2));
  EXPECT_NE(a, CATMathBox());
}
