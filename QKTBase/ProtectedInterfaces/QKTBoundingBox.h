// A renderer that draws nothing and measures: the axis-aligned box of what a representation
// (and everything below it) would draw in the main 3D viewpoint of a viewer. One renderer
// serves one measurement: construct it on the viewer's support, call GetBoundingBox, destroy it.
#ifndef QKTBoundingBox_h
#define QKTBoundingBox_h

#include "CATRender.h"

class CATMathBox;
class CATSupport;

class QKTBoundingBox : public CATRender {
 public:
  explicit QKTBoundingBox(CATSupport& iSupport);
  ~QKTBoundingBox() override;
  QKTBoundingBox(const QKTBoundingBox&) = delete;
  QKTBoundingBox& operator=(const QKTBoundingBox&) = delete;

  // Draws pRep (null: every representation of the viewpoint) in pViewpoint when it is the
  // main 3D viewpoint and writes the smallest coordinates reached as the low corner of pBox
  // and the largest as its high corner. When nothing was drawn the box is made empty: nothing
  // was measured. Does nothing when pViewpoint or pBox is null.
  void GetBoundingBox(CATRep* pRep, CATViewpoint* pViewpoint, CATMathBox* pBox);

  void Draw(const CATListPtrCATViewpoint& iViewpoints, int iDrawMode, float iTime) override;
  using CATRender::DrawRepresentation;
  // Drawing a representation as a whole draws nothing here.
  int DrawRepresentation(CATRep& iRep, int iInside) override;
  void Draw3DFace(CAT3DFaceGP& iFace) override;
  void Draw3DPlanarFace(CAT3DPlanarFaceGP& iFace) override;
  void EndDraw(CATViewpoint& iViewpoint) override;

  // Draws one representation: hidden ones are skipped with all they contain, bags through
  // their children, any other with this renderer.
  void DrawRep(CATRep* pRep);

 private:
  float m_BoxLow[3];
  float m_BoxHigh[3];
  CATRep* m_pRepToMeasure;
  bool m_bMeasured;  // the last draw reached a coordinate on every axis
  float m_RunningMax[3];
  float m_RunningMin[3];
};

#endif
