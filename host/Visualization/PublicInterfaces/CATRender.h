// A renderer: draws the representations of viewpoints on a support. Headless, the host's entries
// draw nothing; they count what reached them, so that a derived renderer can take the entries
// it needs (measuring, picking) and tests can see what was drawn.
#ifndef CATRender_h
#define CATRender_h

#include "CATViewpoint.h"

class CAT3DFaceGP;
class CAT3DPlanarFaceGP;
class CATRep;
class CATSupport;

class CATRender {
 public:
  explicit CATRender(const CATSupport& iSupport);
  CATRender(const CATRender&) = delete;
  CATRender& operator=(const CATRender&) = delete;
  virtual ~CATRender();

  // For each viewpoint of the list in order (null ones passed over): BeginDraw, every visible
  // representation of the viewpoint drawn, EndDraw. iMode and iRatio are the host's (kept).
  virtual void Draw(const CATListPtrCATViewpoint& iViewpoints, int iMode, float iRatio);
  virtual void BeginDraw(CATViewpoint& iViewpoint);
  virtual void EndDraw(CATViewpoint& iViewpoint);
  // Draws the representation (nothing for a hidden one); 1 when it was drawn.
  virtual int DrawRepresentation(CATRep& iRep, int iInside);
  // The same with the host's per-draw data (kept, not interpreted).
  virtual int DrawRepresentation(CATRep& iRep, int iInside, void*& ioData);
  virtual void Draw3DFace(CAT3DFaceGP& iFace);
  // A planar face is a face.
  virtual void Draw3DPlanarFace(CAT3DPlanarFaceGP& iFace);

  const CATSupport& GetSupport() const { return m_support; }
  // The viewpoint between BeginDraw and EndDraw, null outside a draw.
  CATViewpoint* GetCurrentViewpoint() const { return m_current; }
  int GetDrawnFaceCount() const { return m_faces; }

 private:
  const CATSupport& m_support;
  CATViewpoint* m_current = nullptr;
  int m_faces = 0;
};

#endif
