// Cuboid representations: geometry in single precision from the double-precision point and
// vectors, the colour index, and the eight vertices.
#include <gtest/gtest.h>

#include "CATRep.h"

TEST(CuboidRep, KeepsItsGeometryAndColour) {
  const CATMathPoint corner(1.5, -2, 3);
  const CATMathVector e1(2, 0, 0), e2(0, 3, 0), e3(0, 0, 0.25);
  CATRep* pRep = new CAT3DCuboidRep(CATMathPointf(corner), CATMathVectorf(e1), CATMathVectorf(e2), CATMathVectorf(e3), 2);
  EXPECT_EQ(-1, pRep->GetColor());
  pRep->SetColor(245);
  EXPECT_EQ(245, pRep->GetColor());
  const CAT3DCuboidRep* pCuboid = static_cast<CAT3DCuboidRep*>(pRep);
  EXPECT_EQ(2, pCuboid->GetMode());
  CATMathPointf v[8];
  pCuboid->GetVertices(v);
  struct Row {
    int i;
    float x, y, z;
  };
  for (const Row& r : {Row{0, 1.5f, -2, 3}, Row{1, 3.5f, -2, 3}, Row{2, 1.5f, 1, 3}, Row{4, 1.5f, -2, 3.25f},
                       Row{7, 3.5f, 1, 3.25f}}) {
    EXPECT_FLOAT_EQ(r.x, v[r.i].x) << r.i;
    EXPECT_FLOAT_EQ(r.y, v[r.i].y) << r.i;
    EXPECT_FLOAT_EQ(r.z, v[r.i].z) << r.i;
  }
  pRep->Destroy();
}
