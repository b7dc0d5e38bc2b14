// A viewer: the drawing area of a window. Headless: it keeps its background colour, its
// drawing surface and its main 3D viewpoint (the representations it shows), and counts the
// redraws asked of it.
#ifndef CATViewer_h
#define CATViewer_h

#include <memory>

class CATSupport;
class CAT3DViewpoint;

class CATViewer {
 public:
  CATViewer();
  CATViewer(const CATViewer&) = delete;
  CATViewer& operator=(const CATViewer&) = delete;
  virtual ~CATViewer();

  // The drawing surface (owned by the viewer).
  CATSupport& GetSupport() { return *m_support; }
  // The main 3D viewpoint (owned by the viewer; IsMain3DViewpoint() is 1).
  CAT3DViewpoint* GetMain3DViewpoint() { return m_main3D.get(); }

  // The background colour, each component 0 to 1; a null pointer is skipped.
  void GetBackgroundColor(float* oRed, float* oGreen, float* oBlue) const;
  // Sets the background; components are clamped to 0 to 1 (NaN reads as 0).
  void SetBackgroundColor(float iRed, float iGreen, float iBlue);

  void Draw() { ++m_drawCount; }
  int GetDrawCount() const { return m_drawCount; }

  // The background of every new viewer.
  static constexpr float DefaultRed = 0.2f;
  static constexpr float DefaultGreen = 0.2f;
  static constexpr float DefaultBlue = 0.4f;

 private:
  float m_red = DefaultRed;
  float m_green = DefaultGreen;
  float m_blue = DefaultBlue;
  int m_drawCount = 0;
  std::unique_ptr<CATSupport> m_support;
  std::unique_ptr<CAT3DViewpoint> m_main3D;
};

#endif
