/*
 * Defines the geometry visualization interface and works out the eight vertices of a cuboid from
 * its corner and three edges.
 */
#include "CATI3DGeoVisu.h"
#include "CATRep.h"

const IID IID_CATI3DGeoVisu = {0x3c0a7e13, 0x8a51, 0x4c3b, {0xb4, 0x04, 0x56, 0x49, 0x53, 0x00, 0x00, 0x01}};
CATImplementInterface(CATI3DGeoVisu, CATBaseUnknown)

void CAT3DCuboidRep::GetVertices(CATMathPointf oVertices[8]) const {
  // Vertex 5 is binary 101: the corner plus edge 1 and edge 3.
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
