/*
 * Copies the float and index arrays that faces and lines are built from, so the caller's arrays
 * need not outlive the constructor. Each primitive's Draw calls the renderer entry of its own
 * kind, and that entry can read the copied arrays back through the getters.
 */
#include "CATGraphicPrimitive.h"

#include "CATRender.h"

CAT3DFaceGP::CAT3DFaceGP(const float* iVertices, int iVerticesArraySize, const int* iTriangleIndices,
                         int iNbTriangles) {
  // Integer division drops an incomplete last vertex: 10 floats give 10 / 3 * 3 = 9, so three
  // vertices are kept.
  if (iVertices && iVerticesArraySize > 0) m_vertices.assign(iVertices, iVertices + iVerticesArraySize / 3 * 3);
  // The count is of triangles, not of indices: 2 triangles read 6 ints.
  if (iTriangleIndices && iNbTriangles > 0) m_triangles.assign(iTriangleIndices, iTriangleIndices + 3 * iNbTriangles);
}

void CAT3DFaceGP::Draw(CATRender& iRender) { iRender.Draw3DFace(*this); }

const float* CAT3DFaceGP::GetVertices(int* oVerticesArraySize) const {
  if (oVerticesArraySize) *oVerticesArraySize = static_cast<int>(m_vertices.size());
  return m_vertices.empty() ? nullptr : m_vertices.data();
}

const int* CAT3DFaceGP::GetTriangleIndices(int* oNbTriangles) const {
  if (oNbTriangles) *oNbTriangles = static_cast<int>(m_triangles.size() / 3);
  return m_triangles.empty() ? nullptr : m_triangles.data();
}

CAT3DPlanarFaceGP::CAT3DPlanarFaceGP(const float* iVertices, int iVerticesArraySize, const float iNormal[3],
                                     const int* iTriangleIndices, int iNbTriangles)
    : CAT3DFaceGP(iVertices, iVerticesArraySize, iTriangleIndices, iNbTriangles), m_normal{0, 0, 0} {
  // Without a normal the face keeps (0, 0, 0); a given one is copied as it is, not normalised.
  if (iNormal)
    for (int i = 0; i < 3; ++i) m_normal[i] = iNormal[i];
}

void CAT3DPlanarFaceGP::Draw(CATRender& iRender) { iRender.Draw3DPlanarFace(*this); }

CAT3DLineGP::CAT3DLineGP(const float* iPoints, int iPointsArraySize) {
  if (iPoints && iPointsArraySize > 0) m_points.assign(iPoints, iPoints + iPointsArraySize / 3 * 3);
}

void CAT3DLineGP::Draw(CATRender& iRender) { iRender.Draw3DLine(*this); }

const float* CAT3DLineGP::GetPoints(int* oPointsArraySize) const {
  if (oPointsArraySize) *oPointsArraySize = static_cast<int>(m_points.size());
  return m_points.empty() ? nullptr : m_points.data();
}
