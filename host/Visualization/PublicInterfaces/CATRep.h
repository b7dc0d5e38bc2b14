// The visualisation's representations: what an object shows in a 3D viewer. Nothing is drawn
// headless; a representation keeps its geometry and its graphic properties so that callers and
// tests can read what would be shown.
#ifndef CATRep_h
#define CATRep_h

#include "CATCollec.h"
#include "CATMathPoint.h"

class CATRender;
class CATRep;
CATLISTP_DECLARE(CATRep)

class CATRep {
 public:
  CATRep() = default;
  CATRep(const CATRep&) = delete;
  CATRep& operator=(const CATRep&) = delete;
  virtual ~CATRep() = default;

  // Whether the representation is of the named class or derives from it ("CATRep",
  // "CAT3DBagRep", "CAT3DCuboidRep" ...).
  virtual int IsAKindOf(const char* iClassName) const;
  // Hands the representation's graphic primitives to the renderer; iInside is the host's flag
  // (kept, not interpreted). A plain representation draws nothing.
  virtual void Draw(CATRender& iRender, int iInside);
  // The representations below this one (borrowed), null when it holds none.
  virtual CATListPtrCATRep* GetChildren() { return nullptr; }

  // A hidden representation is not drawn, nor is anything below it.
  int IsHidden() const { return m_hidden ? 1 : 0; }
  void SetHidden(int iHidden) { m_hidden = iHidden != 0; }
  // An invalid representation must compute its bounding element before it is drawn.
  int IsInvalid() const { return m_invalid ? 1 : 0; }
  void SetInvalid() { m_invalid = true; }
  // Computes the bounding element (headless: makes the representation valid again); with
  // iRecursive set the representations below are made valid too.
  virtual void ComputeBoundingElement(int iRecursive);

  // The colour as an index of the host's colour table; -1 until set.
  void SetColor(int iColorIndex) { m_color = iColorIndex; }
  int GetColor() const { return m_color; }
  // The representation's own end (the holder of a representation destroys it through this).
  void Destroy() { delete this; }

 private:
  int m_color = -1;
  bool m_hidden = false;
  bool m_invalid = false;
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
  int IsAKindOf(const char* iClassName) const override;
  // Six planar faces of four vertices each.
  void Draw(CATRender& iRender, int iInside) override;
  // The eight corners (corner + any sum of the edges), the first being the corner itself.
  void GetVertices(CATMathPointf oVertices[8]) const;

 private:
  CATMathPointf m_corner;
  CATMathVectorf m_edge1, m_edge2, m_edge3;
  int m_mode;
};

// A representation that owns others and shows them together; it draws nothing itself. The
// children are destroyed with the bag.
class CATBagRep : public CATRep {
 public:
  CATBagRep() = default;
  ~CATBagRep() override;
  int IsAKindOf(const char* iClassName) const override;
  // Takes the child over; a null child is not added.
  void AddChild(CATRep* iChild);
  // Hands the child back to the caller (no longer owned); false when it is not a child.
  bool RemoveChild(CATRep* iChild);
  CATListPtrCATRep* GetChildren() override { return &m_children; }
  void Draw(CATRender& iRender, int iInside) override;
  void ComputeBoundingElement(int iRecursive) override;

 private:
  CATListPtrCATRep m_children;
};

class CAT3DBagRep : public CATBagRep {
 public:
  int IsAKindOf(const char* iClassName) const override;
};

class CAT2DBagRep : public CATBagRep {
 public:
  int IsAKindOf(const char* iClassName) const override;
};

class CATGraphicPrimitive;

// A representation made of graphic primitives (faces) that it owns.
class CAT3DCustomRep : public CATRep {
 public:
  CAT3DCustomRep() = default;
  ~CAT3DCustomRep() override;
  int IsAKindOf(const char* iClassName) const override;
  // Takes the primitive over; a null one is not added.
  void AddGP(CATGraphicPrimitive* iPrimitive);
  int GetGPCount() const { return m_primitives.Size(); }
  // Each primitive in the order added.
  void Draw(CATRender& iRender, int iInside) override;

 private:
  CATListVal<CATGraphicPrimitive*> m_primitives;
};

#endif
