/*
 * Walks the viewpoints and lets their representations draw themselves into the renderer, whose
 * face and line entries only count what arrives. Those entries are virtual, so a derived renderer
 * can take one over without changing the walk. The viewpoints' representation lists and class name
 * checks are here too.
 */
#include "CATRender.h"

#include <cstring>

#include "CATGraphicPrimitive.h"
#include "CATRep.h"
#include "CATViewpoint.h"

CATRender::CATRender(CATSupport& iSupport) : m_support(iSupport) {}

CATRender::~CATRender() = default;

void CATRender::Draw(const CATListPtrCATViewpoint& iViewpoints, int iDrawMode, float iTime) {
  for (CATViewpoint* pViewpoint : iViewpoints) {
    // A null viewpoint gets neither BeginDraw nor EndDraw, so the two calls stay paired.
    if (!pViewpoint) continue;
    BeginDraw(*pViewpoint);
    for (CATRep* pRep : pViewpoint->GetRepList())
      if (pRep) pRep->Draw(*this, 1);
    EndDraw(*pViewpoint);
  }
}

void CATRender::BeginDraw(CATViewpoint& iViewpoint) { m_drawing = true; }

int CATRender::DrawRepresentation(CATRep& iRep, int iInside, void*& ioData) {
  ioData = nullptr;
  return iRep.IsHidden() ? 0 : 1;
}

int CATRender::DrawRepresentation(CATRep& iRep, int iInside) {
  ++m_reps;
  return 1;
}

void CATRender::Draw3DFace(CAT3DFaceGP& iFace) { ++m_faces; }

// Passes through the virtual Draw3DFace, so an override of that entry receives planar faces too.
void CATRender::Draw3DPlanarFace(CAT3DPlanarFaceGP& iFace) { Draw3DFace(iFace); }

void CATRender::Draw3DLine(CAT3DLineGP& iLine) { ++m_lines; }

void CATRender::EndDraw(CATViewpoint& iViewpoint) {
  m_drawing = false;
  ++m_ended;
}

namespace {
bool Named(const char* iClassName, const char* iName) { return iClassName && std::strcmp(iClassName, iName) == 0; }
}  // namespace

int CATViewpoint::IsAKindOf(const char* iClassName) const { return Named(iClassName, "CATViewpoint") ? 1 : 0; }

void CATViewpoint::AddRep(CATRep* iRep) {
  // Holding each representation at most once lets a single RemoveRep take it out.
  if (iRep && !m_reps.Locate(iRep)) m_reps.Append(iRep);
}

int CATViewpoint::RemoveRep(CATRep* iRep) { return m_reps.RemoveValue(iRep) ? 1 : 0; }

int CAT3DViewpoint::IsAKindOf(const char* iClassName) const {
  return Named(iClassName, "CAT3DViewpoint") || CATViewpoint::IsAKindOf(iClassName);
}

int CAT2DViewpoint::IsAKindOf(const char* iClassName) const {
  return Named(iClassName, "CAT2DViewpoint") || CATViewpoint::IsAKindOf(iClassName);
}
