// The drawing surface of a viewer: what renderers are built on. Headless it has a size only.
#ifndef CATSupport_h
#define CATSupport_h

class CATSupport {
 public:
  CATSupport(int iWidth = 0, int iHeight = 0) : m_width(iWidth), m_height(iHeight) {}
  CATSupport(const CATSupport&) = delete;
  CATSupport& operator=(const CATSupport&) = delete;
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  void SetSize(int iWidth, int iHeight) {
    m_width = iWidth;
    m_height = iHeight;
  }

 private:
  int m_width, m_height;
};

#endif
