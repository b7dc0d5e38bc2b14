// A point and a vector of space, in double precision, and their single-precision forms used by
// the visualisation (CATMathPointf, CATMathVectorf).
#ifndef CATMathPoint_h
#define CATMathPoint_h

class CATMathPoint {
 public:
  CATMathPoint(double iX = 0, double iY = 0, double iZ = 0) : m_x(iX), m_y(iY), m_z(iZ) {}
  void GetCoord(double& oX, double& oY, double& oZ) const {
    oX = m_x;
    oY = m_y;
    oZ = m_z;
  }
  void SetCoord(double iX, double iY, double iZ) {
    m_x = iX;
    m_y = iY;
    m_z = iZ;
  }
  double GetX() const { return m_x; }
  double GetY() const { return m_y; }
  double GetZ() const { return m_z; }
  bool operator==(const CATMathPoint& o) const { return m_x == o.m_x && m_y == o.m_y && m_z == o.m_z; }

 private:
  double m_x, m_y, m_z;
};

class CATMathVector {
 public:
  CATMathVector(double iX = 0, double iY = 0, double iZ = 0) : m_x(iX), m_y(iY), m_z(iZ) {}
  void GetCoord(double& oX, double& oY, double& oZ) const {
    oX = m_x;
    oY = m_y;
    oZ = m_z;
  }
  void SetCoord(double iX, double iY, double iZ) {
    m_x = iX;
    m_y = iY;
    m_z = iZ;
  }
  double GetX() const { return m_x; }
  double GetY() const { return m_y; }
  double GetZ() const { return m_z; }
  bool operator==(const CATMathVector& o) const { return m_x == o.m_x && m_y == o.m_y && m_z == o.m_z; }

 private:
  double m_x, m_y, m_z;
};

struct CATMathPointf {
  CATMathPointf(float iX = 0, float iY = 0, float iZ = 0) : x(iX), y(iY), z(iZ) {}
  explicit CATMathPointf(const CATMathPoint& iPoint)
      : x(static_cast<float>(iPoint.GetX())), y(static_cast<float>(iPoint.GetY())), z(static_cast<float>(iPoint.GetZ())) {}
  float x, y, z;
};

struct CATMathVectorf {
  CATMathVectorf(float iX = 0, float iY = 0, float iZ = 0) : x(iX), y(iY), z(iZ) {}
  explicit CATMathVectorf(const CATMathVector& iVector)
      : x(static_cast<float>(iVector.GetX())), y(static_cast<float>(iVector.GetY())), z(static_cast<float>(iVector.GetZ())) {}
  float x, y, z;
};

#endif
