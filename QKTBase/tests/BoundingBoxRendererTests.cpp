// The measuring renderer: the box of what a representation draws in the main 3D viewpoint,
// bags measured through their children, hidden representations and other viewpoints left out,
// and an empty box (with its trace line) when nothing was measured: a draw that reached no
// coordinate gives no extent that a caller could take for the model's.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CATGraphicPrimitive.h"
#include "CATMathBox.h"
#include "CATRep.h"
#include "CATSupport.h"
#include "CATViewpoint.h"
#include "QKTBoundingBox.h"
#include "QKTProcessTest.h"

namespace {

// A representation of one face (planar when asked) of the given vertices.
CAT3DCustomRep* Face(std::vector<float> iVertices, bool iPlanar = false) {
  // The rep is created on the heap and handed to the test, which ends its life with Destroy(). The
  // count given to the primitives is the number of floats, three per vertex, so one triangle
  // passes 9.
  CAT3DCustomRep* pRep = new CAT3DCustomRep;
  if (iPlanar)
    pRep->AddGP(new CAT3DPlanarFaceGP(iVertices.data(), static_cast<int>(iVertices.size())));
  else
    pRep->AddGP(new CAT3DFaceGP(iVertices.data(), static_cast<int>(iVertices.size())));
  return pRep;
}

// Expected limits are written corner by corner, {low x, y, z} then {high x, y, z}, unlike
// CATMathBox, which takes its limits in pairs per axis.
struct Box {
  double low[3], high[3];
};

// Reorders the low/high pairs of the three axes into two corners. A failed GetLimits is reported
// without ending the test, and the zeroed result keeps the later comparison defined.
Box Limits(const CATMathBox& iBox) {
  Box b{};
  EXPECT_EQ(S_OK, iBox.GetLimits(b.low[0], b.high[0], b.low[1], b.high[1], b.low[2], b.high[2]));
  return b;
}

// The box measured, or (no box expected) that nothing was measured: the box is empty.
void ExpectBox(const CATMathBox& iBox, const std::optional<Box>& iExpected, const std::string& iWhat) {
  // An empty box has no limits to compare, so this case ends here.
  if (!iExpected) {
    EXPECT_TRUE(iBox.IsEmpty()) << iWhat << ": nothing was drawn, yet the box has limits";
    return;
  }
  // ASSERT leaves just this helper, so the calling test still runs on to its Destroy() calls.
  ASSERT_FALSE(iBox.IsEmpty()) << iWhat;
  const Box b = Limits(iBox);
  for (int i = 0; i < 3; ++i) {
    // The fractions used in the rows, 0.5 and 0.25, are exact in float, so widening them to double
    // adds no rounding error.
    EXPECT_DOUBLE_EQ(iExpected->low[i], b.low[i]) << iWhat << " low " << i;
    EXPECT_DOUBLE_EQ(iExpected->high[i], b.high[i]) << iWhat << " high " << i;
  }
}

const std::optional<Box> kNotMeasured;

class BoundingBoxRendererTest : public QKTProcessTest {
 protected:
  CATSupport m_support;
};

}  // namespace

TEST_F(BoundingBoxRendererTest, MeasuresWhatTheRepDrawsInTheMain3DViewpoint) {
  struct Row {
    const char* what;
    // A plain function pointer, so a rep exists only while its own row runs. The lambdas must
    // return exactly CATRep* to convert to it, hence the casts.
    CATRep* (*build)();
    std::optional<Box> expected;
  };
  const Row rows[] = {
      {"one triangle", [] { return static_cast<CATRep*>(Face({0, 0, 0, 1, 2, 3, -1, 5, 0.5f})); },
       Box{{-1, 0, 0}, {1, 5, 3}}},
      {"flat face counts as complete", [] { return static_cast<CATRep*>(Face({0, 0, 2, 4, 1, 2, 1, -3, 2}, true)); },
       Box{{0, -3, 2}, {4, 1, 2}}},
      {"bag through its children, hidden child left out",
       [] {
         // The visible vertices (0,0,0), (1,1,1) and (-2,0.5,0) give x -2..1, y 0..1, z 0..1. The
         // 2D bag inside the 3D bag has to be walked too, or x would start at 0.
         CAT3DBagRep* pBag = new CAT3DBagRep;
         pBag->AddChild(Face({0, 0, 0, 1, 1, 1}));
         CAT2DBagRep* pInner = new CAT2DBagRep;
         pInner->AddChild(Face({-2, 0.5f, 0}));
         pBag->AddChild(pInner);
         // If this child were measured, each axis would run from -100 to 100.
         CATRep* pHidden = Face({100, 100, 100, -100, -100, -100});
         pHidden->SetHidden(1);
         pBag->AddChild(pHidden);
         return static_cast<CATRep*>(pBag);
       },
       Box{{-2, 0, 0}, {1, 1, 1}}},
      {"cuboid", [] {
         // The edges start at the corner (1,2,3). The second one points down the y axis, so that
         // corner is the upper y limit: x 1..3, y 2-1..2, z 3..3+4.
         return static_cast<CATRep*>(new CAT3DCuboidRep(CATMathPointf(1, 2, 3), CATMathVectorf(2, 0, 0),
                                                       CATMathVectorf(0, -1, 0), CATMathVectorf(0, 0, 4), 0));
       },
       Box{{1, 1, 3}, {3, 2, 7}}},
      {"hidden rep", [] {
         CATRep* pRep = Face({1, 1, 1});
         pRep->SetHidden(1);
         return pRep;
       },
       kNotMeasured},
      {"face without vertices", [] { return static_cast<CATRep*>(Face({})); }, kNotMeasured},
      {"no primitives", [] { return static_cast<CATRep*>(new CAT3DCustomRep); }, kNotMeasured},
      {"single point", [] {
         // One point gives a box of zero extent, which still counts as measured and must not be
         // confused with an empty box.
         return static_cast<CATRep*>(Face({1, 2, 0}));
       },
       Box{{1, 2, 0}, {1, 2, 0}}},
  };
  for (const Row& r : rows) {
    CATRep* pRep = r.build();
    CAT3DViewpoint viewpoint(1);
    // Filled with 7..8 beforehand, so an empty result shows that the renderer cleared the box and
    // did not merely leave it alone.
    CATMathBox box(7, 8, 7, 8, 7, 8);
    QKTBoundingBox renderer(m_support);
    renderer.GetBoundingBox(pRep, &viewpoint, &box);
    ExpectBox(box, r.expected, r.what);
    pRep->Destroy();
  }
}

TEST_F(BoundingBoxRendererTest, WithoutRepMeasuresEveryRepOfTheViewpoint) {
  CAT3DCustomRep* pA = Face({0, 0, 0, 1, 1, 1});
  CAT3DCustomRep* pB = Face({-3, 4, 0.25f});
  CAT3DViewpoint viewpoint(1);
  viewpoint.AddRep(pA);
  viewpoint.AddRep(pB);
  CATMathBox box;
  QKTBoundingBox renderer(m_support);
  // With no rep given, the reps added to the viewpoint are measured together: x -3..1 and y 0..4
  // need both faces, z 0..1 comes from the first.
  renderer.GetBoundingBox(nullptr, &viewpoint, &box);
  ExpectBox(box, Box{{-3, 0, 0}, {1, 4, 1}}, "all reps");
  // A second measurement of the same renderer starts afresh.
  CATMathBox second;
  // The viewpoint still holds both reps, but a given rep is measured alone. Limits kept from the
  // first call would show here as x up to 1 and y from 0.
  renderer.GetBoundingBox(pB, &viewpoint, &second);
  ExpectBox(second, Box{{-3, 4, 0.25}, {-3, 4, 0.25}}, "second measurement");
  pA->Destroy();
  pB->Destroy();
}

TEST_F(BoundingBoxRendererTest, OtherViewpointsAreNotDrawn) {
  struct Row {
    const char* what;
    CATViewpoint* (*build)();
  };
  const Row rows[] = {
      {"3D viewpoint that is not the main one", [] { return static_cast<CATViewpoint*>(new CAT3DViewpoint(0)); }},
      {"viewpoint that is no 3D viewpoint", [] { return new CATViewpoint; }},
  };
  for (const Row& r : rows) {
    CATViewpoint* pViewpoint = r.build();
    CATRep* pRep = Face({1, 2, 3, 4, 5, 6});
    // As the viewpoint is refused, these limits must be replaced by an empty box, not kept.
    CATMathBox box(7, 8, 7, 8, 7, 8);
    QKTBoundingBox renderer(m_support);
    renderer.GetBoundingBox(pRep, pViewpoint, &box);
    ExpectBox(box, kNotMeasured, r.what);
    // The same renderer measures in the main viewpoint.
    CAT3DViewpoint main(1);
    // Measuring the same rep into the same box shows that the viewpoint alone caused the empty
    // result, and that a refused call leaves the renderer usable.
    renderer.GetBoundingBox(pRep, &main, &box);
    ExpectBox(box, Box{{1, 2, 3}, {4, 5, 6}}, r.what);
    pRep->Destroy();
    delete pViewpoint;
  }
}

TEST_F(BoundingBoxRendererTest, NothingMeasuredLeavesTheBoxEmptyWithTheWarningWhenTracing) {
  for (const bool tracing : {true, false}) {
    std::ostringstream out;
    // The previous stream is kept because the new one is local to this pass and must be replaced
    // before it goes out of scope.
    std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&out);
    QKTDebugUtil::ResetForTest();
    SetEnv("QKT_DEBUG", tracing ? "ON" : "OFF");
    CATRep* pRep = Face({1, 2, 3, 4, 5, 6});
    CAT3DViewpoint viewpoint(1);
    CATMathBox first, second;
    {
      // The inner block ends the renderer's life while the tracing setup of this pass is still in
      // place.
      QKTBoundingBox renderer(m_support);
      renderer.GetBoundingBox(pRep, &viewpoint, &first);
      // Hiding the rep between two calls of one renderer checks that the second box does not
      // repeat the limits of the first.
      pRep->SetHidden(1);
      renderer.GetBoundingBox(pRep, &viewpoint, &second);
    }
    // Environment, trace state and stream are put back before the checks, so a failing check
    // cannot leave them changed for later tests.
    RestoreEnvironment();
    QKTDebugUtil::ResetForTest();
    QKTDebugUtil::SetOutputStream(pPrevious);
    ExpectBox(first, Box{{1, 2, 3}, {4, 5, 6}}, "visible");
    ExpectBox(second, kNotMeasured, "hidden after a measured draw");
    const std::string text = out.str();
    const std::string warning = "QKT Warning: Bounding box is infinite -> nothing measured";
    const size_t firstAt = text.find(warning);
    if (tracing) {
      EXPECT_NE(std::string::npos, firstAt);
      // Two draws were made and one measured something, so a second hit would mean that the
      // successful draw warned as well.
      EXPECT_EQ(std::string::npos, text.find(warning, firstAt + 1)) << "only the empty draw warns";
    } else {
      EXPECT_EQ(std::string::npos, firstAt);
    }
    pRep->Destroy();
  }
}

TEST_F(BoundingBoxRendererTest, NullViewpointOrBoxChangesNothing) {
  CAT3DViewpoint viewpoint(1);
  CATRep* pRep = Face({1, 2, 3});
  QKTBoundingBox renderer(m_support);
  // A null viewpoint keeps these limits, whereas a viewpoint that is not the main 3D one empties
  // the box.
  CATMathBox box(-1, 1, -1, 1, -1, 1);
  renderer.GetBoundingBox(pRep, nullptr, &box);
  ExpectBox(box, Box{{-1, -1, -1}, {1, 1, 1}}, "null viewpoint");
  renderer.GetBoundingBox(pRep, &viewpoint, nullptr);
  // After both calls with a null argument the renderer must not hold on to a viewpoint, not even
  // the valid one passed with the null box.
  EXPECT_EQ(nullptr, renderer.GetCurrentViewpoint());
  pRep->Destroy();
}

TEST_F(BoundingBoxRendererTest, DrawsNothingAsAWhole) {
  // The faces reach the measuring entry only; nothing is drawn.
  CAT3DViewpoint viewpoint(1);
  CATRep* pRep = Face({1, 2, 3});
  QKTBoundingBox renderer(m_support);
  CATMathBox box;
  renderer.GetBoundingBox(pRep, &viewpoint, &box);
  // The box below has limits although this count stays 0: measuring does not go through the
  // drawing of faces.
  EXPECT_EQ(0, renderer.GetDrawnFaceCount());
  // The whole-representation entry draws nothing, also when the host calls it.
  EXPECT_EQ(0, static_cast<CATRender&>(renderer).DrawRepresentation(*pRep, 1));
  void* pData = nullptr;
  EXPECT_EQ(0, static_cast<CATRender&>(renderer).DrawRepresentation(*pRep, 1, pData));
  ExpectBox(box, Box{{1, 2, 3}, {1, 2, 3}}, "point face");
  pRep->Destroy();
}
