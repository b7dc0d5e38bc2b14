// Composition, inversion and application of placements against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CATMathTransformation.h"

namespace {

// The list must hold exactly twelve values: c has no room for more, and fewer would leave its tail
// uninitialised.
CATMathTransformation Make(std::initializer_list<double> iCoef) {
  double c[12];
  int i = 0;
  for (double d : iCoef) c[i++] = d;
  return CATMathTransformation(c);
}

// Compares within 1e-12 because quotients such as 1/3 are rounded; iWhat and the index in the
// message tell which table row and coefficient failed.
void ExpectCoef(const CATMathTransformation& iT, std::initializer_list<double> iExpected, const char* iWhat) {
  double c[12];
  iT.GetCoef(c);
  int i = 0;
  for (double e : iExpected) {
    EXPECT_NEAR(e, c[i], 1e-12) << iWhat << " coefficient " << i;
    ++i;
  }
}

// Rotation by 90 degrees about z (x -> y, y -> -x) and translation (1, 2, 3).
const CATMathTransformation kRotZ = Make({0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3});
// Scaling by (2, 3, 4) and translation (-1, 0, 5).
const CATMathTransformation kScale = Make({2, 0, 0, 0, 3, 0, 0, 0, 4, -1, 0, 5});
// A shear x += y with translation (0, 0, -2).
const CATMathTransformation kShear = Make({1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, -2});

// Rotation and scaling do not commute, so having both orders in the table exposes swapped
// operands. In rot*scale, coefficient 1 is row (0, -1, 0) times column (0, 3, 0) = -3; in
// scale*rot it is row (2, 0, 0) times column (-1, 0, 0) = -2.
TEST(MathTransformationAlgebra, CompositionAppliesTheRightOperandFirst) {
  struct Row {
    const char* what;
    CATMathTransformation a, b;
    std::initializer_list<double> product;
  } rows[] = {
      // rot * scale: M = R S, t = R ts + tr = R(-1,0,5) + (1,2,3) = (0,-1,5) + (1,2,3)
      {"rot*scale", kRotZ, kScale, {0, -3, 0, 2, 0, 0, 0, 0, 4, 1, 1, 8}},
      // scale * rot: M = S R, t = S tr + ts = (2,6,12) + (-1,0,5)
      {"scale*rot", kScale, kRotZ, {0, -2, 0, 3, 0, 0, 0, 0, 4, 1, 6, 17}},
      // shear * rot: M = H R = [[1,-1,0],[1,0,0],[0,0,1]], t = H(1,2,3) + (0,0,-2) = (3,2,1)
      {"shear*rot", kShear, kRotZ, {1, -1, 0, 1, 0, 0, 0, 0, 1, 3, 2, 1}},
      {"identity*rot", CATMathTransformation(), kRotZ, {0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3}},
      {"rot*identity", kRotZ, CATMathTransformation(), {0, -1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3}},
  };
  for (const Row& r : rows) ExpectCoef(r.a * r.b, r.product, r.what);
}

TEST(MathTransformationAlgebra, ComposedTransformationMovesPointsAsBothInTurn) {
  const CATMathPoint p(1, -2, 0.5);
  const CATMathPoint viaParts = kRotZ * (kScale * p);
  const CATMathPoint viaProduct = (kRotZ * kScale) * p;
  EXPECT_NEAR(viaParts.GetX(), viaProduct.GetX(), 1e-12);
  EXPECT_NEAR(viaParts.GetY(), viaProduct.GetY(), 1e-12);
  EXPECT_NEAR(viaParts.GetZ(), viaProduct.GetZ(), 1e-12);
  // By hand: scale gives (1, -6, 7); rotation gives (6, 1, 7) + (1, 2, 3).
  EXPECT_EQ(CATMathPoint(7, 3, 10), viaParts);
  // Vectors ignore the translation.
  EXPECT_EQ(CATMathVector(0, 1, 0), kRotZ * CATMathVector(1, 0, 0));
}

TEST(MathTransformationAlgebra, InverseAgainstKnownValues) {
  struct Row {
    const char* what;
    CATMathTransformation t;
    std::initializer_list<double> inverse;
  } rows[] = {
      {"identity", CATMathTransformation(), {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
      // R^-1 = R^T, t' = -R^T (1,2,3) = -(2,-1,3)
      {"rotation", kRotZ, {0, 1, 0, -1, 0, 0, 0, 0, 1, -2, 1, -3}},
      // S^-1 = diag(1/2, 1/3, 1/4), t' = -(-1/2, 0, 5/4)
      {"scale", kScale, {0.5, 0, 0, 0, 1.0 / 3, 0, 0, 0, 0.25, 0.5, 0, -1.25}},
      // H^-1 = x -= y, t' = -(0,0,-2)
      {"shear", kShear, {1, -1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 2}},
  };
  for (const Row& r : rows) {
    CATMathTransformation inv;
    ASSERT_EQ(S_OK, r.t.GetInverse(&inv)) << r.what;
    ExpectCoef(inv, r.inverse, r.what);
    // Multiplying on both sides checks the translation as well as the matrix. For the scaling, z
    // of t * inv is 4 * -1.25 + 5 = 0.
    EXPECT_TRUE((r.t * inv).IsNear(CATMathTransformation(), 1e-12)) << r.what;
    EXPECT_TRUE((inv * r.t).IsNear(CATMathTransformation(), 1e-12)) << r.what;
  }
}

// The rows reach different checks in GetInverse. The zero, flattened and equal-row matrices have
// determinant 0, and the tiny scale joins them because 1e-200 * 1e-200 underflows to 0. The NaN
// makes the determinant NaN. The infinite translation has determinant 1 and fails only when the
// finished coefficients are tested.
TEST(MathTransformationAlgebra, SingularOrBrokenTransformationsHaveNoInverse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* what;
    CATMathTransformation t;
  } rows[] = {
      {"zero matrix", Make({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3})},
      {"flattened onto a plane", Make({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"two equal rows", Make({1, 2, 3, 1, 2, 3, 0, 0, 1, 0, 0, 0})},
      {"NaN coefficient", Make({nan, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0})},
      {"infinite translation", Make({1, 0, 0, 0, 1, 0, 0, 0, 1, inf, 0, 0})},
      {"tiny scale", Make({1e-200, 0, 0, 0, 1e-200, 0, 0, 0, 1e-200, 0, 0, 0})},
  };
  for (const Row& r : rows) {
    // Starting from kRotZ, which is neither the identity nor any row's input, makes even a partial
    // write to the output visible.
    CATMathTransformation out = kRotZ;
    EXPECT_EQ(E_FAIL, r.t.GetInverse(&out)) << r.what;
    EXPECT_EQ(kRotZ, out) << r.what << ": the output stays untouched";
  }
  EXPECT_EQ(E_FAIL, kRotZ.GetInverse(nullptr));
}

TEST(MathTransformationAlgebra, MatrixAndVectorAccess) {
  // The last element is 10 because 9 would make the matrix singular. The determinant is 1 * (50 -
  // 48) - 2 * (40 - 42) + 3 * (32 - 35) = 2 + 4 - 9 = -3.
  const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  CATMathTransformation t(m, CATMathVector(-1, -2, -3));
  EXPECT_EQ(6, t.GetMatrixElement(2, 3));
  EXPECT_EQ(7, t.GetMatrixElement(3, 1));
  // No element of m is 0, so a 0 here can only come from the range check.
  EXPECT_EQ(0, t.GetMatrixElement(0, 1));
  EXPECT_EQ(0, t.GetMatrixElement(2, 4));
  EXPECT_DOUBLE_EQ(-3, t.GetDeterminant());
  CATMathVector v;
  t.GetVector(v);
  EXPECT_EQ(CATMathVector(-1, -2, -3), v);
  t.SetVector(CATMathVector(9, 8, 7));
  double c[12];
  t.GetCoef(c);
  EXPECT_EQ(9, c[9]);
  EXPECT_EQ(7, c[11]);
  double back[9];
  // Read after SetVector, so this also shows that replacing the translation leaves the nine matrix
  // elements alone.
  t.GetMatrix(back);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], back[i]) << i;
}

}  // namespace
