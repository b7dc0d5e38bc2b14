// Graphic primitives: the pieces of geometry a representation hands to a renderer. Faces keep
// their vertex array (three floats per vertex) and the triangles that index it; lines keep
// their points.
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
  // Hands the primitive to the renderer's entry for its kind.
  virtual void Draw(CATRender& iRender) = 0;
  void Destroy() { delete this; }
};

class CAT3DFaceGP : public CATGraphicPrimitive {
 public:
  // iVertices holds iVerticesArraySize floats (x, y, z per vertex; a size that is no multiple
  // of three drops the incomplete vertex); iTriangleIndices holds 3 * iNbTriangles indices
  // of vertices. Both are copied.
  CAT3DFaceGP(const float* iVertices, int iVerticesArraySize, const int* iTriangleIndices = nullptr,
              int iNbTriangles = 0);
  void Draw(CATRender& iRender) override;
  // The vertex array and its size in floats; null and 0 for a face without vertices.
  const float* GetVertices(int* oVerticesArraySize) const;
  const int* GetTriangleIndices(int* oNbTriangles) const;

 private:
  std::vector<float> m_vertices;
  std::vector<int> m_triangles;
};

// A face that lies in one plane, with the plane's normal.
class CAT3DPlanarFaceGP : public CAT3DFaceGP {
 public:
  CAT3DPlanarFaceGP(const float* iVertices, int iVerticesArraySize, const float iNormal[3],
                    const int* iTriangleIndices = nullptr, int iNbTriangles = 0);
  void Draw(CATRender& iRender) override;
  const float* GetNormal() const { return m_normal; }

 private:
  float m_normal[3];
};

class CAT3DLineGP : public CATGraphicPrimitive {
 public:
  // iPoints holds iPointsArraySize floats, three per point.
  CAT3DLineGP(const float* iPoints, int iPointsArraySize);
  void Draw(CATRender& iRender) override;
  const float* GetPoints(int* oPointsArraySize) const;

 private:
  std::vector<float> m_points;
};

#endif
