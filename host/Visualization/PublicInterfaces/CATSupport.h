// The drawing surface of a viewer. Headless: it has a size and draws nothing; renderers are
// built on it.
#ifndef CATSupport_h
#define CATSupport_h

class CATSupport {
 public:
  CATSupport(int iWidth = 0, int iHeight = 0) : m_width(iWidth), m_height(iHeight) {}
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

 private:
  int m_width, m_height;
};

#endif
