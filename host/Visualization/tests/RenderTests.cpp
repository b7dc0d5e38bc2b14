// The base renderer walks viewpoints and representations as a drawing would: hidden
// representations and everything below them are skipped, bags hand on to their children,
// primitives reach the entry of their kind, and the kind tests follow the class chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CATGraphicPrimitive.h"
#include "CATRender.h"
#include "CATRep.h"
#include "CATSupport.h"
#include "CATViewpoint.h"

namespace {

const float kTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

CAT3DCustomRep* FaceRep() {
  CAT3DCustomRep* pRep = new CAT3DCustomRep;
  const int tri[3] = {0, 1, 2};
  pRep->AddGP(new CAT3DFaceGP(kTriangle, 9, tri, 1));
  return pRep;
}

// Records the order of the entries it receives.
class RecordingRender : public CATRender {
 public:
  using CATRender::CATRender;
  void BeginDraw(CATViewpoint& iViewpoint) override {
    log += "B";
    CATRender::BeginDraw(iViewpoint);
  }
  void Draw3DFace(CAT3DFaceGP& iFace) override {
    log += "F";
    CATRender::Draw3DFace(iFace);
  }
  void Draw3DPlanarFace(CAT3DPlanarFaceGP& iFace) override {
    log += "P";
    CATRender::Draw3DPlanarFace(iFace);
  }
  void EndDraw(CATViewpoint& iViewpoint) override {
    log += "E";
    CATRender::EndDraw(iViewpoint);
  }
  std::string log;
};

}  // namespace

TEST(Render, WalksViewpointsRepsAndPrimitivesSkippingHiddenOnes) {
  CATSupport support(640, 480);
  CAT3DViewpoint vp1(1), vp2;
  CAT3DBagRep bag;
  bag.AddChild(FaceRep());
  CAT3DCustomRep* pHidden = FaceRep();
  pHidden->SetHidden(1);
  bag.AddChild(pHidden);
  CAT3DBagRep* pHiddenBag = new CAT3DBagRep;
  pHiddenBag->AddChild(FaceRep());
  pHiddenBag->SetHidden(1);
  bag.AddChild(pHiddenBag);
  CAT3DCustomRep mixed;
  const float normal[3] = {0, 0, 1};
  mixed.AddGP(new CAT3DPlanarFaceGP(kTriangle, 9, normal));
  mixed.AddGP(new CAT3DLineGP(kTriangle, 6));
  mixed.AddGP(nullptr);
  EXPECT_EQ(2, mixed.GetGPCount());
  vp1.AddRep(&bag);
  vp1.AddRep(&bag);  // shown once
  vp2.AddRep(&mixed);
  CATListPtrCATViewpoint list;
  list.Append(&vp1);
  list.Append(nullptr);
  list.Append(&vp2);

  RecordingRender render(support);
  EXPECT_EQ(&support, &render.GetSupport());
  render.Draw(list, 1, 0.f);
  // The planar face reaches the face entry too (the base renderer draws it as a face).
  EXPECT_EQ("BFEBPFE", render.log);
  EXPECT_EQ(2, render.GetDrawnFaceCount());  // the planar face counts as a face
  EXPECT_EQ(1, render.GetDrawnLineCount());
  EXPECT_EQ(2, render.GetDrawnRepCount());  // the visible leaf representations, not the bag
  EXPECT_EQ(2, render.GetEndedDrawCount());
  EXPECT_EQ(0, render.IsDrawing());
  // The bag's own representations stay its own until taken out; the viewpoint owns none.
  EXPECT_EQ(1, vp1.RemoveRep(&bag));
  EXPECT_EQ(0, vp1.RemoveRep(&bag));
}

TEST(Render, CuboidDrawsOneFaceOfItsEightVertices) {
  CAT3DCuboidRep cuboid(CATMathPointf(1, 2, 3), CATMathVectorf(2, 0, 0), CATMathVectorf(0, 1, 0),
                        CATMathVectorf(0, 0, 4), 0);
  struct FaceCheck : CATRender {
    using CATRender::CATRender;
    void Draw3DFace(CAT3DFaceGP& iFace) override {
      vertices = iFace.GetVertices(&size);
      const int* tri = iFace.GetTriangleIndices(&triangles);
      maxIndex = 0;
      for (int i = 0; tri && i < 3 * triangles; ++i) maxIndex = std::max(maxIndex, tri[i]);
      high = vertices[21] + vertices[22] + vertices[23];
    }
    const float* vertices = nullptr;
    int size = 0, triangles = 0, maxIndex = -1;
    float high = 0;
  };
  CATSupport support;
  FaceCheck render(support);
  cuboid.Draw(render, 1);
  EXPECT_EQ(24, render.size);
  EXPECT_EQ(12, render.triangles);
  EXPECT_EQ(7, render.maxIndex);
  EXPECT_FLOAT_EQ(3 + 3 + 7, render.high);  // the corner opposite (1,2,3) is (3,3,7)
}

TEST(Render, KindTestsFollowTheClassChains) {
  CAT3DBagRep bag3;
  CAT2DBagRep bag2;
  CAT3DCustomRep custom;
  CAT3DViewpoint vp3;
  CAT2DViewpoint vp2;
  struct Row {
    const char* name;
    int bag3, bag2, custom, vp3, vp2;
  };
  for (const Row& r : {Row{"CATRep", 1, 1, 1, 0, 0}, Row{"CAT3DBagRep", 1, 0, 0, 0, 0}, Row{"CAT2DBagRep", 0, 1, 0, 0, 0},
                       Row{"CAT3DCustomRep", 0, 0, 1, 0, 0}, Row{"CATViewpoint", 0, 0, 0, 1, 1},
                       Row{"CAT3DViewpoint", 0, 0, 0, 1, 0}, Row{"CAT2DViewpoint", 0, 0, 0, 0, 1}}) {
    EXPECT_EQ(r.bag3, bag3.IsAKindOf(r.name)) << r.name;
    EXPECT_EQ(r.bag2, bag2.IsAKindOf(r.name)) << r.name;
    EXPECT_EQ(r.custom, custom.IsAKindOf(r.name)) << r.name;
    EXPECT_EQ(r.vp3, vp3.IsAKindOf(r.name)) << r.name;
    EXPECT_EQ(r.vp2, vp2.IsAKindOf(r.name)) << r.name;
  }
  EXPECT_EQ(0, bag3.IsAKindOf(nullptr));
}

TEST(Render, ChangedRepsAreInvalidUntilTheirBoundingElementIsComputed) {
  CAT3DBagRep bag;
  CAT3DCustomRep* pChild = FaceRep();
  EXPECT_EQ(1, pChild->IsInvalid());
  bag.AddChild(pChild);
  EXPECT_EQ(1, bag.IsInvalid());
  bag.ComputeBoundingElement();
  EXPECT_EQ(0, bag.IsInvalid());
  EXPECT_EQ(1, pChild->IsInvalid());  // not recursive
  bag.ComputeBoundingElement(1);
  EXPECT_EQ(0, pChild->IsInvalid());
  ASSERT_NE(nullptr, bag.GetChildren());
  EXPECT_EQ(1, bag.GetChildren()->Size());
  EXPECT_EQ(nullptr, pChild->GetChildren());
  EXPECT_EQ(1, bag.RemoveChild(pChild));
  EXPECT_EQ(1, bag.IsInvalid());
  EXPECT_EQ(0, bag.RemoveChild(pChild));
  pChild->Destroy();
}

TEST(Render, FacesKeepCompleteVerticesOnly) {
  CAT3DFaceGP empty(nullptr, 0);
  int size = -1, triangles = -1;
  EXPECT_EQ(nullptr, empty.GetVertices(&size));
  EXPECT_EQ(0, size);
  EXPECT_EQ(nullptr, empty.GetTriangleIndices(&triangles));
  EXPECT_EQ(0, triangles);
  CAT3DFaceGP partial(kTriangle, 8);  // the third vertex is incomplete
  ASSERT_NE(nullptr, partial.GetVertices(&size));
  EXPECT_EQ(6, size);
}
