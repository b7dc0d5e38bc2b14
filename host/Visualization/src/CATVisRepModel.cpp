// Representations, graphic primitives, viewpoints and the renderer's host entries.
#include <cstring>

#include "CATGraphicPrimitive.h"
#include "CATRender.h"
#include "CATRep.h"
#include "CATViewpoint.h"
#include "CATVisManager.h"

namespace {
// A null name matches nothing, so the kind tests accept null and answer 0.
bool Is(const char* iName, const char* iWanted) { return iName && std::strcmp(iName, iWanted) == 0; }
}  // namespace

// ---- Representations ----------------------------------------------------------------------

int CATRep::IsAKindOf(const char* iClassName) const { return Is(iClassName, "CATRep") ? 1 : 0; }

void CATRep::Draw(CATRender&, int) {}

// Clears the invalid flag, and with iRecursive set does the same for the whole tree below. Without
// it the children keep their flags.
void CATRep::ComputeBoundingElement(int iRecursive) {
  m_invalid = false;
  if (!iRecursive) return;
  if (CATListPtrCATRep* pChildren = GetChildren())
    for (int i = 1; i <= pChildren->Size(); ++i)
      if ((*pChildren)[i]) (*pChildren)[i]->ComputeBoundingElement(iRecursive);
}

int CAT3DCuboidRep::IsAKindOf(const char* iClassName) const {
  return Is(iClassName, "CAT3DCuboidRep") || CATRep::IsAKindOf(iClassName) ? 1 : 0;
}

void CAT3DCuboidRep::Draw(CATRender& iRender, int) {
  CATMathPointf v[8];
  GetVertices(v);
  // Vertex i is the corner plus edge e for every bit e set in i; each face keeps one bit fixed.
  static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  // Neighbouring indices in a row differ in one bit, so the vertices run round the outline and
  // never jump across a diagonal: 0, 2, 6, 4 is 000, 010, 110, 100, with bit 0 clear throughout.
  for (const auto& face : kFaces) {
    float coords[12];
    for (int k = 0; k < 4; ++k) {
      coords[3 * k] = v[face[k]].x;
      coords[3 * k + 1] = v[face[k]].y;
      coords[3 * k + 2] = v[face[k]].z;
    }
    // The face lives for one pass of the loop, so a renderer that needs the coordinates later must
    // copy them during the call.
    CAT3DPlanarFaceGP gp(coords, 12);
    gp.Draw(iRender);
  }
}

CATBagRep::~CATBagRep() {
  // A bag owns its children: those still in the list end with it. The list counts from 1.
  for (int i = 1; i <= m_children.Size(); ++i) m_children[i]->Destroy();
}

int CATBagRep::IsAKindOf(const char* iClassName) const { return CATRep::IsAKindOf(iClassName); }

void CATBagRep::AddChild(CATRep* iChild) {
  // A duplicate would be destroyed twice by the destructor, and a bag inside itself would draw
  // without end.
  if (iChild && iChild != this && !m_children.Locate(iChild)) m_children.Append(iChild);
}

// A child taken out is no longer destroyed by the bag; that falls to the caller.
bool CATBagRep::RemoveChild(CATRep* iChild) { return m_children.RemoveValue(iChild) != 0; }

void CATBagRep::Draw(CATRender& iRender, int iInside) {
  // Goes through the renderer instead of calling Draw directly, so each child gets its own hidden
  // and invalid checks.
  for (int i = 1; i <= m_children.Size(); ++i) iRender.DrawRepresentation(*m_children[i], iInside);
}

void CATBagRep::ComputeBoundingElement(int iRecursive) { CATRep::ComputeBoundingElement(iRecursive); }

int CAT3DBagRep::IsAKindOf(const char* iClassName) const {
  return Is(iClassName, "CAT3DBagRep") || CATBagRep::IsAKindOf(iClassName) ? 1 : 0;
}

int CAT2DBagRep::IsAKindOf(const char* iClassName) const {
  return Is(iClassName, "CAT2DBagRep") || CATBagRep::IsAKindOf(iClassName) ? 1 : 0;
}

CAT3DCustomRep::~CAT3DCustomRep() {
  for (int i = 1; i <= m_primitives.Size(); ++i) delete m_primitives[i];
}

int CAT3DCustomRep::IsAKindOf(const char* iClassName) const {
  return Is(iClassName, "CAT3DCustomRep") || CATRep::IsAKindOf(iClassName) ? 1 : 0;
}

void CAT3DCustomRep::AddGP(CATGraphicPrimitive* iPrimitive) {
  // Takes ownership: the destructor deletes the primitive. Refusing null here lets Draw use the
  // entries unchecked.
  if (iPrimitive) m_primitives.Append(iPrimitive);
}

void CAT3DCustomRep::Draw(CATRender& iRender, int) {
  for (int i = 1; i <= m_primitives.Size(); ++i) m_primitives[i]->Draw(iRender);
}

// ---- Graphic primitives -------------------------------------------------------------------

CAT3DFaceGP::CAT3DFaceGP(const float* iVertices, int iVerticesArraySize) {
  // Copies the floats, so the caller's array may go away. A null array or a size of zero or less
  // leaves the face empty.
  if (iVertices && iVerticesArraySize > 0) m_vertices.assign(iVertices, iVertices + iVerticesArraySize);
}

// Either output may be null. The size counts floats, not vertices (9 for a triangle), and the
// array still belongs to the primitive.
void CAT3DFaceGP::GetVertices(const float** oVertices, int* oVerticesArraySize) const {
  if (oVertices) *oVertices = m_vertices.empty() ? nullptr : m_vertices.data();
  if (oVerticesArraySize) *oVerticesArraySize = static_cast<int>(m_vertices.size());
}

void CAT3DFaceGP::Draw(CATRender& iRender) { iRender.Draw3DFace(*this); }

void CAT3DPlanarFaceGP::Draw(CATRender& iRender) { iRender.Draw3DPlanarFace(*this); }

// ---- Viewpoints ---------------------------------------------------------------------------

// The vis manager must not remove its reps from a viewpoint that no longer exists.
CATViewpoint::~CATViewpoint() { CATVisManager::ViewpointGone(this); }

int CATViewpoint::IsAKindOf(const char* iClassName) const { return Is(iClassName, "CATViewpoint") ? 1 : 0; }

// The viewpoint lists representations without owning them; adding the same one again changes
// nothing.
void CATViewpoint::AddRep(CATRep* iRep) {
  if (iRep && !m_reps.Locate(iRep)) m_reps.Append(iRep);
}

void CATViewpoint::RemoveRep(CATRep* iRep) { m_reps.RemoveValue(iRep); }

int CAT3DViewpoint::IsAKindOf(const char* iClassName) const {
  return Is(iClassName, "CAT3DViewpoint") || CATViewpoint::IsAKindOf(iClassName) ? 1 : 0;
}

// ---- Renderer -----------------------------------------------------------------------------

CATRender::CATRender(const CATSupport& iSupport) : m_support(iSupport) {}

CATRender::~CATRender() = default;

void CATRender::Draw(const CATListPtrCATViewpoint& iViewpoints, int, float) {
  for (int i = 1; i <= iViewpoints.Size(); ++i) {
    CATViewpoint* pViewpoint = iViewpoints[i];
    if (!pViewpoint) continue;
    BeginDraw(*pViewpoint);
    // A copy: drawing must not be disturbed by a representation leaving the viewpoint.
    const CATListPtrCATRep reps = pViewpoint->GetRepList();
    for (int r = 1; r <= reps.Size(); ++r)
      if (reps[r]) DrawRepresentation(*reps[r], 1);
    EndDraw(*pViewpoint);
  }
}

void CATRender::BeginDraw(CATViewpoint& iViewpoint) { m_current = &iViewpoint; }

void CATRender::EndDraw(CATViewpoint&) { m_current = nullptr; }

int CATRender::DrawRepresentation(CATRep& iRep, int iInside) {
  // Tested first, so a hidden representation is neither computed nor drawn. A bag reaches its
  // children through its own Draw, so everything below it is skipped too.
  if (iRep.IsHidden()) return 0;
  if (iRep.IsInvalid()) iRep.ComputeBoundingElement(1);
  iRep.Draw(*this, iInside);
  return 1;
}

int CATRender::DrawRepresentation(CATRep& iRep, int iInside, void*&) { return DrawRepresentation(iRep, iInside); }

void CATRender::Draw3DFace(CAT3DFaceGP&) { ++m_faces; }

// Forwards through the virtual entry, so an override of Draw3DFace sees planar faces too, and each
// is counted once.
void CATRender::Draw3DPlanarFace(CAT3DPlanarFaceGP& iFace) { Draw3DFace(iFace); }
