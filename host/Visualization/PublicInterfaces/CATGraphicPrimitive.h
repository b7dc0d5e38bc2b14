// The graphic primitives that representations hand to a renderer: faces given by a vertex
// array (three floats per vertex).
#ifndef CATGraphicPrimitive_h
#define CATGraphicPrimitive_h

#include <vector>

class CATRender;

class CATGraphicPrimitive {
 public:
  CATGraphicPrimitive() = default;
  CATGraphicPrimitive(const CATGraphicPrimitive&) = delete;
  CATGraphicPrimitive& operator=(const CATGraphicPrimitive&) = delete;
  virtual ~CATGraphicPrimitive() = default;
  // Hands itself to the renderer's entry of its kind.
  virtual void Draw(CATRender& iRender) = 0;
};

// A 3D face: a vertex array of iVerticesArraySize floats, x, y, z per vertex; the triangles,
// strips and fans of the face index into it.
class CAT3DFaceGP : public CATGraphicPrimitive {
 public:
  CAT3DFaceGP(const float* iVertices, int iVerticesArraySize);
  // The vertex array (borrowed; null when empty) and its size in floats.
  void GetVertices(const float** oVertices, int* oVerticesArraySize) const;
  void Draw(CATRender& iRender) override;

 private:
  std::vector<float> m_vertices;
};

// A face whose vertices lie in one plane.
class CAT3DPlanarFaceGP : public CAT3DFaceGP {
 public:
  using CAT3DFaceGP::CAT3DFaceGP;
  void Draw(CATRender& iRender) override;
};

#endif
