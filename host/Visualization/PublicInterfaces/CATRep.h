// The visualisation's representations: what an object shows in a 3D viewer. Nothing is drawn
// headless; a representation keeps its geometry and its graphic properties so that callers and
// tests can read what would be shown, and it hands its graphic primitives to a renderer
// (CATRender) when asked to draw itself.
#ifndef CATRep_h
#define CATRep_h

#include <memory>
#include <vector>

#include "CATCollec.h"
#include "CATMathPoint.h"

class CATRender;
class CATGraphicPrimitive;
class CATRep;
CATLISTP_DECLARE(CATRep)

class CATRep {
 public:
  CATRep() = default;
  CATRep(const CATRep&) = delete;
  CATRep& operator=(const CATRep&) = delete;
  virtual ~CATRep() = default;

  // The class name, and whether the representation is of that class or derives from it.
  virtual const char* IsA() const { return "CATRep"; }
  virtual int IsAKindOf(const char* iClassName) const;

  // The colour as an index of the host's colour table; -1 until set.
  void SetColor(int iColorIndex) { m_color = iColorIndex; }
  int GetColor() const { return m_color; }
  // A hidden representation is not drawn, nor is anything it contains.
  void SetHidden(int iHidden) { m_hidden = iHidden != 0; }
  int IsHidden() const { return m_hidden ? 1 : 0; }
  // A representation whose geometry changed is invalid until its bounding element is
  // computed again; iRecursive also validates the representations it contains.
  void SetInvalid() { m_invalid = true; }
  int IsInvalid() const { return m_invalid ? 1 : 0; }
  virtual void ComputeBoundingElement(int iRecursive = 0);
  // The representations it contains (bags); null for a representation without a child list.
  virtual const CATListPtrCATRep* GetChildren() const { return nullptr; }

  // Draws the representation with the renderer: the renderer first accepts it (the three-
  // argument DrawRepresentation), then receives its graphic primitives, then the drawn
  // representation (the two-argument DrawRepresentation). iInside tells that the
  // representation lies inside the viewpoint's view (kept for the renderer).
  virtual void Draw(CATRender& iRender, int iInside);

  // The representation's own end (the holder of a representation destroys it through this).
  void Destroy() { delete this; }

 protected:
  // Hands the representation's own graphic primitives to the renderer.
  virtual void DrawPrimitives(CATRender& iRender) {}

 private:
  int m_color = -1;
  bool m_hidden = false;
  bool m_invalid = false;
};

// A cuboid: a corner and the three edge vectors that leave it. It draws as one face of its
// eight vertices (twelve triangles).
class CAT3DCuboidRep : public CATRep {
 public:
  // iMode is the host's drawing mode of the faces (kept, not interpreted).
  CAT3DCuboidRep(const CATMathPointf& iCorner, const CATMathVectorf& iEdge1, const CATMathVectorf& iEdge2,
                 const CATMathVectorf& iEdge3, int iMode)
      : m_corner(iCorner), m_edge1(iEdge1), m_edge2(iEdge2), m_edge3(iEdge3), m_mode(iMode) {}
  const char* IsA() const override { return "CAT3DCuboidRep"; }
  int IsAKindOf(const char* iClassName) const override;
  const CATMathPointf& GetCorner() const { return m_corner; }
  const CATMathVectorf& GetEdge(int i) const { return i == 1 ? m_edge1 : i == 2 ? m_edge2 : m_edge3; }
  int GetMode() const { return m_mode; }
  // The eight corners (corner + any sum of the edges), the first being the corner itself.
  void GetVertices(CATMathPointf oVertices[8]) const;

 protected:
  void DrawPrimitives(CATRender& iRender) override;

 private:
  CATMathPointf m_corner;
  CATMathVectorf m_edge1, m_edge2, m_edge3;
  int m_mode;
};

// A representation made of graphic primitives, which it owns.
class CAT3DCustomRep : public CATRep {
 public:
  CAT3DCustomRep();
  ~CAT3DCustomRep() override;
  const char* IsA() const override { return "CAT3DCustomRep"; }
  int IsAKindOf(const char* iClassName) const override;
  // Takes ownership of the primitive (null is ignored); the representation becomes invalid.
  void AddGP(CATGraphicPrimitive* iPrimitive);
  int GetGPCount() const { return static_cast<int>(m_primitives.size()); }

 protected:
  void DrawPrimitives(CATRender& iRender) override;

 private:
  std::vector<CATGraphicPrimitive*> m_primitives;
};

// A bag: a representation that holds others (owned) and draws them in their order.
class CATBagRepBase : public CATRep {
 public:
  CATBagRepBase() = default;
  ~CATBagRepBase() override;
  // Takes ownership of the child (null is ignored); the bag becomes invalid.
  void AddChild(CATRep* iChild);
  // Takes the child out without destroying it (the caller owns it again); 0 when it is no child.
  int RemoveChild(CATRep* iChild);
  const CATListPtrCATRep* GetChildren() const override { return &m_children; }
  void ComputeBoundingElement(int iRecursive = 0) override;
  void Draw(CATRender& iRender, int iInside) override;

 private:
  CATListPtrCATRep m_children;
};

class CAT3DBagRep : public CATBagRepBase {
 public:
  const char* IsA() const override { return "CAT3DBagRep"; }
  int IsAKindOf(const char* iClassName) const override;
};

class CAT2DBagRep : public CATBagRepBase {
 public:
  const char* IsA() const override { return "CAT2DBagRep"; }
  int IsAKindOf(const char* iClassName) const override;
};

#endif
