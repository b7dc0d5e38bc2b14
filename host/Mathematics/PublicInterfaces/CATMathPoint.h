// A point and a vector of space, in double precision, and their single-precision forms used by
// the visualisation (CATMathPointf, CATMathVectorf).
#ifndef CATMathPoint_h
#define CATMathPoint_h

// Three coordinates. Points and vectors share them but stay distinct types: a point compares
// only with a point and a vector only with a vector.
template <class Derived>
class CATMathCoordinates {
 public:
  CATMathCoordinates(double iX = 0, double iY = 0, double iZ = 0) : m_x(iX), m_y(iY), m_z(iZ) {}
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
  bool operator==(const Derived& o) const { return m_x == o.GetX() && m_y == o.GetY() && m_z == o.GetZ(); }

 private:
  double m_x, m_y, m_z;
};

class CATMathPoint : public CATMathCoordinates<CATMathPoint> {
 public:
  using CATMathCoordinates::CATMathCoordinates;
};

class CATMathVector : public CATMathCoordinates<CATMathVector> {
 public:
  using CATMathCoordinates::CATMathCoordinates;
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
