/*
 * Measures the extent of graphic representations by drawing them into a renderer that only records
 * coordinates. GetBoundingBox starts Draw, which sends the representations of a main 3D viewpoint
 * through DrawRep; the face callbacks widen the running extremes. EndDraw turns the extremes into
 * the box and puts them back to their start values, so the box is valid only after it has run.
 */
#include "QKTBoundingBox.h"

#include <cfloat>

#include "CATGraphicPrimitive.h"
#include "CATMathBox.h"
#include "CATMathPoint.h"
#include "CATRep.h"
#include "CATViewpoint.h"
#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"

namespace {
// The start values of the running extremes: every drawn coordinate moves them.
const float kLowest = -FLT_MAX;
const float kHighest = FLT_MAX;
}  // namespace

QKTBoundingBox::QKTBoundingBox(CATSupport& iSupport)
    : CATRender(iSupport),
      m_BoxLow{0, 0, 0},
      m_BoxHigh{0, 0, 0},
      m_pRepToMeasure(nullptr),
      m_bMeasured(false),
      m_RunningMax{kLowest, kLowest, kLowest},
      m_RunningMin{kHighest, kHighest, kHighest} {
  QKTDebugUtil debug("QKTBoundingBox::QKTBoundingBox", 0);
}

QKTBoundingBox::~QKTBoundingBox() {
  QKTDebugUtil debug("QKTBoundingBox::~QKTBoundingBox", 0);
  m_pRepToMeasure = nullptr;
}

// A null pRep measures everything the viewpoint lists; a null viewpoint or box leaves the call
// without effect.
void QKTBoundingBox::GetBoundingBox(CATRep* pRep, CATViewpoint* pViewpoint, CATMathBox* pBox) {
  QKTDebugUtil debug("QKTBoundingBox::GetBoundingBox", 0);
  if (!pViewpoint || !pBox) return;
  m_pRepToMeasure = pRep;
  CATListPtrCATViewpoint viewpoints;
  viewpoints.Append(pViewpoint);
  // Draw skips a viewpoint that is not a main 3D one and then never reaches EndDraw. Clearing the
  // flag here keeps the box of an earlier measurement from being returned for this one.
  m_bMeasured = false;
  Draw(viewpoints, 1, 0.f);
  // A draw that reached no coordinate measured nothing: the box stays empty, so that no caller
  // takes the origin for the model's extent.
  if (!m_bMeasured) {
    pBox->SetToEmpty();
    return;
  }
  pBox->SetLow(CATMathPoint(m_BoxLow[0], m_BoxLow[1], m_BoxLow[2]));
  pBox->SetHigh(CATMathPoint(m_BoxHigh[0], m_BoxHigh[1], m_BoxHigh[2]));
}

void QKTBoundingBox::Draw(const CATListPtrCATViewpoint& iViewpoints, int iDrawMode, float iTime) {
  QKTDebugUtil debug("QKTBoundingBox::Draw", 0);
  for (CATViewpoint* pViewpoint : iViewpoints) {
    if (!pViewpoint || !pViewpoint->IsAKindOf("CAT3DViewpoint")) continue;
    if (!static_cast<CAT3DViewpoint*>(pViewpoint)->IsMain3DViewpoint()) continue;
    BeginDraw(*pViewpoint);
    if (m_pRepToMeasure) {
      DrawRep(m_pRepToMeasure);
    } else {
      for (CATRep* pRep : pViewpoint->GetRepList()) DrawRep(pRep);
    }
    EndDraw(*pViewpoint);
  }
}

void QKTBoundingBox::DrawRep(CATRep* pRep) {
  QKTDebugUtil debug("QKTBoundingBox::DrawRep", 0);
  if (!pRep) return;
  if (pRep->IsInvalid()) pRep->ComputeBoundingElement(1);
  if (pRep->IsHidden()) return;
  // Bags are descended here instead of being drawn, so the hidden test above is applied to each
  // child on its own.
  if (pRep->IsAKindOf("CAT3DBagRep") || pRep->IsAKindOf("CAT2DBagRep")) {
    CATListPtrCATRep* pChildren = pRep->GetChildren();
    if (!pChildren) return;
    for (CATRep* pChild : *pChildren) DrawRep(pChild);
    return;
  }
  pRep->Draw(*this, 1);
}

int QKTBoundingBox::DrawRepresentation(CATRep& iRep, int iInside) {
  QKTDebugUtil debug("QKTBoundingBox::DrawRepresentation", 0);
  return 0;
}

void QKTBoundingBox::Draw3DFace(CAT3DFaceGP& iFace) {
  QKTDebugUtil debug("QKTBoundingBox::Draw3DFace", 0);
  int size = 0;
  const float* pVertices = NULL;
  iFace.GetVertices(&pVertices, &size);
  if (!pVertices) return;
  // The size counts floats, not points: with 7 floats the loop takes those at 0 to 2 and 3 to 5
  // and leaves the incomplete rest.
  for (int i = 0; i + 2 < size; i += 3)
    for (int axis = 0; axis < 3; ++axis) {
      const float value = pVertices[i + axis];
      // Both tests are needed for one value: a first x of 5 must become the maximum and the
      // minimum alike.
      if (value > m_RunningMax[axis]) m_RunningMax[axis] = value;
      if (value < m_RunningMin[axis]) m_RunningMin[axis] = value;
    }
}

void QKTBoundingBox::Draw3DPlanarFace(CAT3DPlanarFaceGP& iFace) {
  QKTDebugUtil debug("QKTBoundingBox::Draw3DPlanarFace", 0);
  Draw3DFace(iFace);
}

void QKTBoundingBox::EndDraw(CATViewpoint& iViewpoint) {
  QKTDebugUtil debug("QKTBoundingBox::EndDraw", 0);
  bool complete = true;
  // One axis still at a start value is enough to discard the whole box.
  for (int axis = 0; axis < 3; ++axis)
    if (m_RunningMax[axis] == kLowest || m_RunningMin[axis] == kHighest) complete = false;
  for (int axis = 0; axis < 3; ++axis) {
    m_BoxLow[axis] = complete ? m_RunningMin[axis] : 0.f;
    m_BoxHigh[axis] = complete ? m_RunningMax[axis] : 0.f;
    m_RunningMax[axis] = kLowest;
    m_RunningMin[axis] = kHighest;
  }
  m_bMeasured = complete;
  if (!complete && QKTDebugUtil::GetDebugStatus())
    QKTDebugUtil::OutputString(CATUnicodeString("QKT Warning: Bounding box is infinite -> nothing measured"));
}
