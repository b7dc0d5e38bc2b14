// A viewer: the drawing area of a window. Headless: it keeps its background colour and counts
// the redraws asked of it.
#ifndef CATViewer_h
#define CATViewer_h

class CATViewer {
 public:
  CATViewer() = default;
  CATViewer(const CATViewer&) = delete;
  CATViewer& operator=(const CATViewer&) = delete;
  virtual ~CATViewer() = default;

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
};

#endif
