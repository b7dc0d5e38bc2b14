/*
 * Checks how the twelve coefficients get in and out of a transformation: the identity default,
 * full and partial copies, and sizes beyond the valid range. Output arrays are filled or reused on
 * purpose, so that an element left unwritten can be told from one copied.
 */
#include <gtest/gtest.h>

#include "CATMathTransformation.h"

namespace {

TEST(MathTransformation, NewOneIsTheIdentity) {
  double coef[12];
  CATMathTransformation().GetCoef(coef);
  const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(identity[i], coef[i]) << i;
}

TEST(MathTransformation, CoefficientsGoInAndOutInOrderAndCopiesAreIndependent) {
  double in[12];
  // Gives -2, -1.5 and so on up to 3.5, all different and exact in binary, so a misplaced
  // coefficient fails the exact comparison.
  for (int i = 0; i < 12; ++i) in[i] = 0.5 * i - 2;
  CATMathTransformation built(in);
  CATMathTransformation set;
  set.SetCoef(in);
  EXPECT_EQ(built, set);
  double out[12] = {};
  set.GetCoef(out);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(in[i], out[i]) << i;

  CATMathTransformation copy = set;
  const double moved[3] = {7, 8, 9};
  copy.SetCoef(moved, 3);  // only the first three change
  EXPECT_NE(copy, set);
  copy.GetCoef(out);
  EXPECT_EQ(7, out[0]);
  EXPECT_EQ(9, out[2]);
  EXPECT_EQ(in[3], out[3]);
  // out[0] still holds 7 from the copy, so reading -2 proves that the single coefficient was
  // written.
  set.GetCoef(out, 1);
  EXPECT_EQ(in[0], out[0]);
}

TEST(MathTransformation, SizesOutsideTwelveAreClamped) {
  double big[20];
  for (int i = 0; i < 20; ++i) big[i] = i;
  CATMathTransformation t;
  t.SetCoef(big, 20);
  double out[20];
  for (double& d : out) d = -1;
  t.GetCoef(out, 20);
  EXPECT_EQ(11, out[11]);
  EXPECT_EQ(-1, out[12]);  // nothing written past the twelve coefficients
  t.SetCoef(big, -3);      // nothing taken
  t.GetCoef(out);
  EXPECT_EQ(11, out[11]);
}

}  // namespace
