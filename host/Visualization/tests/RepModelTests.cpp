// The representation model: what a renderer receives from representations, bags and viewpoints,
// and how the visualization manager builds, keeps and drops representations along a path.
#include <gtest/gtest.h>

#include <vector>

#include "CATGraphicPrimitive.h"
#include "CATI3DGeoVisu.h"
#include "CATModify.h"
#include "CATPathElement.h"
#include "CATRender.h"
#include "CATRep.h"
#include "CATRepPath.h"
#include "CATSupport.h"
#include "CATViewpoint.h"
#include "CATVisManager.h"

namespace {

// Records every vertex of every face it is given, and which entry received it.
class RecordingRender : public CATRender {
 public:
  explicit RecordingRender(const CATSupport& iSupport) : CATRender(iSupport) {}
  void Draw3DFace(CAT3DFaceGP& iFace) override {
    // The base call keeps the face count. The floats are copied below because a cuboid's faces
    // exist only during the call.
    CATRender::Draw3DFace(iFace);
    const float* v = nullptr;
    int n = 0;
    iFace.GetVertices(&v, &n);
    for (int i = 0; i < n; ++i) floats.push_back(v[i]);
  }
  void Draw3DPlanarFace(CAT3DPlanarFaceGP& iFace) override {
    ++planar;
    // The base hands the face on to Draw3DFace, so its vertices are recorded there and only the
    // count is kept here.
    CATRender::Draw3DPlanarFace(iFace);
  }
  void BeginDraw(CATViewpoint& iViewpoint) override {
    CATRender::BeginDraw(iViewpoint);
    begun.push_back(&iViewpoint);
  }
  std::vector<float> floats;
  std::vector<CATViewpoint*> begun;
  int planar = 0;
};

// All three vertices share iZ, so any z among the recorded floats tells which triangle was drawn.
// The face copies the local array, and the caller receives the representation to destroy or hand
// on.
CATRep* Triangle(float iZ) {
  const float v[9] = {0, 0, iZ, 1, 2, iZ, -1, 5, iZ};
  auto* pRep = new CAT3DCustomRep;
  pRep->AddGP(new CAT3DFaceGP(v, 9));
  return pRep;
}

TEST(RepModel, ClassNamesFollowTheHierarchy) {
  struct Row {
    CATRep* rep;
    const char* name;
    int expected;
  };
  CAT3DBagRep bag3;
  CAT2DBagRep bag2;
  CAT3DCustomRep custom;
  CAT3DCuboidRep cuboid(CATMathPointf(), CATMathVectorf(1, 0, 0), CATMathVectorf(0, 1, 0), CATMathVectorf(0, 0, 1), 0);
  // Covers a class's own name, its base name, the name of a sibling, and null, which must answer
  // 0.
  const Row rows[] = {{&bag3, "CAT3DBagRep", 1}, {&bag3, "CATRep", 1},       {&bag3, "CAT2DBagRep", 0},
                      {&bag2, "CAT2DBagRep", 1}, {&bag2, "CAT3DBagRep", 0},  {&custom, "CAT3DBagRep", 0},
                      {&custom, "CATRep", 1},    {&cuboid, "CAT3DCuboidRep", 1}, {&cuboid, nullptr, 0}};
  for (const Row& r : rows) EXPECT_EQ(r.expected, r.rep->IsAKindOf(r.name)) << (r.name ? r.name : "(null)");
  CAT3DViewpoint main(1), other;
  EXPECT_EQ(1, main.IsMain3DViewpoint());
  EXPECT_EQ(0, other.IsMain3DViewpoint());
  EXPECT_EQ(1, other.IsAKindOf("CAT3DViewpoint"));
  EXPECT_EQ(1, other.IsAKindOf("CATViewpoint"));
}

TEST(RepModel, RenderDrawsVisibleRepsOfEachViewpointThroughBags) {
  CATSupport support(640, 480);
  CAT3DViewpoint vp1(1), vp2;
  auto* pBag = new CAT3DBagRep;
  pBag->AddChild(Triangle(1));
  CATRep* pHidden = Triangle(9);
  pHidden->SetHidden(1);
  pBag->AddChild(pHidden);
  pBag->AddChild(nullptr);  // not added
  // Hidden children still count as children; hiding matters only when drawing.
  EXPECT_EQ(2, pBag->GetChildren()->Size());
  CATRep* pOther = Triangle(2);
  vp1.AddRep(pBag);
  vp1.AddRep(pBag);  // shown once
  vp2.AddRep(pOther);
  EXPECT_EQ(1, vp1.GetRepList().Size());

  RecordingRender render(support);
  CATListPtrCATViewpoint vps;
  vps.Append(&vp1);
  vps.Append(nullptr);
  vps.Append(&vp2);
  render.Draw(vps, 1, 0.f);
  // The null entry between the two viewpoints is skipped without a BeginDraw.
  ASSERT_EQ(2u, render.begun.size());
  EXPECT_EQ(&vp1, render.begun[0]);
  EXPECT_EQ(&vp2, render.begun[1]);
  EXPECT_EQ(nullptr, render.GetCurrentViewpoint());
  // Two faces: the visible triangle of the bag (z = 1) and the other viewpoint's one (z = 2).
  EXPECT_EQ(2, render.GetDrawnFaceCount());
  // Two triangles of three vertices with three coordinates give 18 floats. Index 2 is the first z
  // of the first triangle, and 9 + 2 = 11 that of the second.
  ASSERT_EQ(18u, render.floats.size());
  EXPECT_EQ(1.f, render.floats[2]);
  EXPECT_EQ(2.f, render.floats[11]);
  EXPECT_EQ(640, render.GetSupport().GetWidth());
  // The viewpoints own nothing, so the test destroys the representations; the bag takes its two
  // triangles with it.
  pBag->Destroy();
  pOther->Destroy();
}

TEST(RepModel, InvalidRepIsComputedBeforeDrawingAndCuboidGivesSixPlanarFaces) {
  CATSupport support;
  CAT3DCuboidRep cuboid(CATMathPointf(1, 2, 3), CATMathVectorf(2, 0, 0), CATMathVectorf(0, 3, 0),
                        CATMathVectorf(0, 0, 4), 0);
  cuboid.SetInvalid();
  RecordingRender render(support);
  EXPECT_EQ(1, render.DrawRepresentation(cuboid, 1));
  EXPECT_EQ(0, cuboid.IsInvalid());
  EXPECT_EQ(6, render.planar);
  EXPECT_EQ(6, render.GetDrawnFaceCount());
  // 6 faces of 4 vertices with 3 coordinates give 72 floats.
  ASSERT_EQ(72u, render.floats.size());
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (size_t i = 0; i < render.floats.size(); ++i) {
    lo[i % 3] = std::min(lo[i % 3], render.floats[i]);
    hi[i % 3] = std::max(hi[i % 3], render.floats[i]);
  }
  // Corner (1, 2, 3) plus edge lengths 2, 3 and 4 gives x from 1 to 3, y from 2 to 5 and z from 3
  // to 7.
  EXPECT_EQ(1.f, lo[0]);
  EXPECT_EQ(3.f, hi[0]);
  EXPECT_EQ(2.f, lo[1]);
  EXPECT_EQ(5.f, hi[1]);
  EXPECT_EQ(3.f, lo[2]);
  EXPECT_EQ(7.f, hi[2]);
  // Every face keeps one coordinate fixed: a planar face.
  for (int f = 0; f < 6; ++f) {
    int fixedAxes = 0;
    for (int axis = 0; axis < 3; ++axis) {
      // Each face takes 12 floats, so f * 12 is where its first vertex starts and 3 * k steps to
      // the others. Face 0 uses vertices 0, 2, 6 and 4, where x stays 1 while y and z vary: one
      // fixed axis.
      const float first = render.floats[f * 12 + axis];
      bool same = true;
      for (int k = 1; k < 4; ++k) same = same && render.floats[f * 12 + 3 * k + axis] == first;
      fixedAxes += same ? 1 : 0;
    }
    EXPECT_EQ(1, fixedAxes) << "face " << f;
  }
}

// An object that shows a triangle, or nothing while it has no geometry.
class VisObject : public CATI3DGeoVisu {
 public:
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    if (oPPV && iIID == IID_CATI3DGeoVisu) {
      // The caller gets its own reference, which GetRep releases after BuildRep.
      AddRef();
      *oPPV = static_cast<CATI3DGeoVisu*>(this);
      return S_OK;
    }
    return CATBaseUnknown::QueryInterface(iIID, oPPV);
  }
  CATRep* BuildRep() override {
    // Counted even when nothing is built, so a test can tell a cached representation from a new
    // request to the object.
    ++builds;
    return hasGeometry ? Triangle(static_cast<float>(builds)) : nullptr;
  }
  bool hasGeometry = true;
  int builds = 0;
};

class VisManagerTest : public ::testing::Test {
 protected:
  // Runs after the locals of the test body are gone. A viewpoint among them has then reported
  // itself through ViewpointGone, so Reset does not touch it, and the next test starts with an
  // empty cache.
  void TearDown() override { CATVisManager::Reset(); }
};

TEST_F(VisManagerTest, RepPathHoldsTheRepsAlongThePathAndKeepsThemUntilModified) {
  CATBaseUnknown_var spRoot(new CATBaseUnknown);  // shows nothing
  // The handle holds its own reference, so the one from new is given back.
  spRoot->Release();
  auto* pChild = new VisObject;
  CATBaseUnknown_var spChild(pChild);
  pChild->Release();
  CATPathElement* pPath = new CATPathElement(spRoot);
  pPath->AddChildElement(spChild);

  CATVisManager* pManager = CATVisManager::GetVisManager();
  ASSERT_NE(nullptr, pManager);
  EXPECT_EQ(pManager, CATVisManager::GetVisManager());
  CAT3DViewpoint viewpoint(1);
  CATRepPath repPath;
  ASSERT_EQ(S_OK, pManager->GenerateRepPathFromPathElement(*pPath, &viewpoint, repPath, 0, 1, 0));
  ASSERT_EQ(1, repPath.Size());  // the root has no representation
  CATRep* pRep = repPath[repPath.Size() - 1];
  ASSERT_NE(nullptr, pRep);
  // An index past the end answers null. Rep paths count from 0, the viewpoint's list from 1.
  EXPECT_EQ(nullptr, repPath[1]);
  EXPECT_EQ(1, viewpoint.GetRepList().Size());
  EXPECT_EQ(pRep, viewpoint.GetRepList()[1]);

  // A second request finds the same representation.
  ASSERT_EQ(S_OK, pManager->GenerateRepPathFromPathElement(*pPath, &viewpoint, repPath, 0, 1, 0));
  EXPECT_EQ(pRep, repPath[0]);
  EXPECT_EQ(1, pChild->builds);

  // A change drops it, also from the viewpoint; the next request builds anew.
  CATModify notif(pChild, CATBaseUnknown::ClassId(), 1);
  pManager->ObjectModified(notif.GetObject());
  EXPECT_EQ(1, pManager->GetModifyCount());
  EXPECT_EQ(0, viewpoint.GetRepList().Size());
  ASSERT_EQ(S_OK, pManager->GenerateRepPathFromPathElement(*pPath, &viewpoint, repPath, 0, 1, 0));
  EXPECT_EQ(2, pChild->builds);

  // Without geometry the path stays empty.
  pManager->ObjectModified(pChild);
  // The representation had to be dropped first: a cached one would be returned without asking the
  // object.
  pChild->hasGeometry = false;
  EXPECT_EQ(E_FAIL, pManager->GenerateRepPathFromPathElement(*pPath, &viewpoint, repPath, 0, 1, 0));
  // The path is cleared before anything can fail, so the entry of the earlier call is gone.
  EXPECT_EQ(0, repPath.Size());
  CATPathElement empty;
  EXPECT_EQ(E_FAIL, pManager->GenerateRepPathFromPathElement(empty, nullptr, repPath, 0, 1, 0));
  pPath->Release();
}

}  // namespace
