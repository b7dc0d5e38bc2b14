#include "CATI3DGeoVisu.h"
#include "CATRep.h"

#include <cstring>

#include "CATGraphicPrimitive.h"
#include "CATRender.h"

const IID IID_CATI3DGeoVisu = {0x3c0a7e13, 0x8a51, 0x4c3b, {0xb4, 0x04, 0x56, 0x49, 0x53, 0x00, 0x00, 0x01}};
CATImplementInterface(CATI3DGeoVisu, CATBaseUnknown)

namespace {
bool Named(const char* iClassName, const char* iName) { return iClassName && std::strcmp(iClassName, iName) == 0; }
}  // namespace

int CATRep::IsAKindOf(const char* iClassName) const { return Named(iClassName, "CATRep") ? 1 : 0; }

void CATRep::ComputeBoundingElement(int iRecursive) { m_invalid = false; }

void CATRep::Draw(CATRender& iRender, int iInside) {
  void* pData = nullptr;
  if (!iRender.DrawRepresentation(*this, iInside, pData)) return;
  DrawPrimitives(iRender);
  // The renderer's answer (counted or not) changes nothing for the representation.
  (void)iRender.DrawRepresentation(*this, iInside);
}

int CAT3DCuboidRep::IsAKindOf(const char* iClassName) const {
  return Named(iClassName, "CAT3DCuboidRep") || CATRep::IsAKindOf(iClassName);
}

void CAT3DCuboidRep::GetVertices(CATMathPointf oVertices[8]) const {
  for (int i = 0; i < 8; ++i) {
    CATMathPointf p = m_corner;
    const CATMathVectorf* edges[3] = {&m_edge1, &m_edge2, &m_edge3};
    for (int e = 0; e < 3; ++e)
      if (i & (1 << e)) {
        p.x += edges[e]->x;
        p.y += edges[e]->y;
        p.z += edges[e]->z;
      }
    oVertices[i] = p;
  }
}

void CAT3DCuboidRep::DrawPrimitives(CATRender& iRender) {
  CATMathPointf v[8];
  GetVertices(v);
  float vertices[24];
  for (int i = 0; i < 8; ++i) {
    vertices[3 * i] = v[i].x;
    vertices[3 * i + 1] = v[i].y;
    vertices[3 * i + 2] = v[i].z;
  }
  // Vertex i has edge e when bit e of i is set: two triangles per side of the cuboid.
  static const int triangles[36] = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
  CAT3DFaceGP face(vertices, 24, triangles, 12);
  iRender.Draw3DFace(face);
}

CAT3DCustomRep::CAT3DCustomRep() = default;

CAT3DCustomRep::~CAT3DCustomRep() {
  for (CATGraphicPrimitive* p : m_primitives) p->Destroy();
}

int CAT3DCustomRep::IsAKindOf(const char* iClassName) const {
  return Named(iClassName, "CAT3DCustomRep") || CATRep::IsAKindOf(iClassName);
}

void CAT3DCustomRep::AddGP(CATGraphicPrimitive* iPrimitive) {
  if (!iPrimitive) return;
  m_primitives.push_back(iPrimitive);
  SetInvalid();
}

void CAT3DCustomRep::DrawPrimitives(CATRender& iRender) {
  for (CATGraphicPrimitive* p : m_primitives) p->Draw(iRender);
}

CATBagRepBase::~CATBagRepBase() {
  for (CATRep* pChild : m_children) pChild->Destroy();
}

void CATBagRepBase::AddChild(CATRep* iChild) {
  if (!iChild || m_children.Locate(iChild)) return;
  m_children.Append(iChild);
  SetInvalid();
}

int CATBagRepBase::RemoveChild(CATRep* iChild) {
  if (!m_children.RemoveValue(iChild)) return 0;
  SetInvalid();
  return 1;
}

void CATBagRepBase::ComputeBoundingElement(int iRecursive) {
  if (iRecursive)
    for (CATRep* pChild : m_children) pChild->ComputeBoundingElement(iRecursive);
  CATRep::ComputeBoundingElement(iRecursive);
}

void CATBagRepBase::Draw(CATRender& iRender, int iInside) {
  void* pData = nullptr;
  if (!iRender.DrawRepresentation(*this, iInside, pData)) return;
  for (CATRep* pChild : m_children) pChild->Draw(iRender, iInside);
}

int CAT3DBagRep::IsAKindOf(const char* iClassName) const {
  return Named(iClassName, "CAT3DBagRep") || CATRep::IsAKindOf(iClassName);
}

int CAT2DBagRep::IsAKindOf(const char* iClassName) const {
  return Named(iClassName, "CAT2DBagRep") || CATRep::IsAKindOf(iClassName);
}
