// The visualisation's representations: what an object shows in a 3D viewer. Nothing is drawn
// headless; a representation keeps its geometry and its graphic properties so that callers and
// tests can read what would be shown.
#ifndef CATRep_h
#define CATRep_h

#include "CATMathPoint.h"

class CATRep {
 public:
  CATRep() = default;
  CATRep(const CATRep&) = delete;
  CATRep& operator=(const CATRep&) = delete;
  virtual ~CATRep() = default;

  // The colour as an index of the host's colour table; -1 until set.
  void SetColor(int iColorIndex) { m_color = iColorIndex; }
  int GetColor() const { return m_color; }
  // The representation's own end (the holder of a representation destroys it through this).
  void Destroy() { delete this; }

 private:
  int m_color = -1;
};

// A cuboid: a corner and the three edge vectors that leave it.
class CAT3DCuboidRep : public CATRep {
 public:
  // iMode is the host's drawing mode of the faces (kept, not interpreted).
  CAT3DCuboidRep(const CATMathPointf& iCorner, const CATMathVectorf& iEdge1, const CATMathVectorf& iEdge2,
                 const CATMathVectorf& iEdge3, int iMode)
      : m_corner(iCorner), m_edge1(iEdge1), m_edge2(iEdge2), m_edge3(iEdge3), m_mode(iMode) {}
  const CATMathPointf& GetCorner() const { return m_corner; }
  const CATMathVectorf& GetEdge(int i) const { return i == 1 ? m_edge1 : i == 2 ? m_edge2 : m_edge3; }
  int GetMode() const { return m_mode; }
  // The eight corners (corner + any sum of the edges), the first being the corner itself.
  void GetVertices(CATMathPointf oVertices[8]) const;

 private:
  CATMathPointf m_corner;
  CATMathVectorf m_edge1, m_edge2, m_edge3;
  int m_mode;
};

#endif
