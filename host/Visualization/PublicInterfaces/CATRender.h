// A renderer: what draws the representations of viewpoints on a support. The headless host
// draws nothing: the base renderer walks what it is given and counts what it would draw, and
// derived renderers override the entries they need (to measure, to pick, ...).
#ifndef CATRender_h
#define CATRender_h

class CATSupport;
class CATViewpoint;
class CATListPtrCATViewpoint;
class CATRep;
class CAT3DFaceGP;
class CAT3DPlanarFaceGP;
class CAT3DLineGP;

class CATRender {
 public:
  explicit CATRender(CATSupport& iSupport);
  CATRender(const CATRender&) = delete;
  CATRender& operator=(const CATRender&) = delete;
  virtual ~CATRender();

  CATSupport& GetSupport() const { return m_support; }

  // Draws each viewpoint of the list in order (null entries skipped): BeginDraw, every
  // representation of its rep list, EndDraw. iDrawMode and iTime are the host's drawing mode
  // and the time of an animation frame (not interpreted headless).
  virtual void Draw(const CATListPtrCATViewpoint& iViewpoints, int iDrawMode, float iTime);
  virtual void BeginDraw(CATViewpoint& iViewpoint);
  // Accepts a representation for drawing: 1 to draw it, 0 to skip it (the base renderer skips
  // hidden ones); ioData is a per-representation datum of the renderer (the base sets null).
  virtual int DrawRepresentation(CATRep& iRep, int iInside, void*& ioData);
  // A representation whose primitives were drawn; returns 1 when the renderer counted it.
  virtual int DrawRepresentation(CATRep& iRep, int iInside);
  virtual void Draw3DFace(CAT3DFaceGP& iFace);
  virtual void Draw3DPlanarFace(CAT3DPlanarFaceGP& iFace);
  virtual void Draw3DLine(CAT3DLineGP& iLine);
  virtual void EndDraw(CATViewpoint& iViewpoint);

  // What the base entries counted.
  int GetDrawnRepCount() const { return m_reps; }
  int GetDrawnFaceCount() const { return m_faces; }
  int GetDrawnLineCount() const { return m_lines; }
  int GetEndedDrawCount() const { return m_ended; }
  // 1 between BeginDraw and EndDraw.
  int IsDrawing() const { return m_drawing ? 1 : 0; }

 private:
  CATSupport& m_support;
  int m_reps = 0, m_faces = 0, m_lines = 0, m_ended = 0;
  bool m_drawing = false;
};

#endif
