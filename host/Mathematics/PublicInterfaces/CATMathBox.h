// An axis-aligned box: the limits of a model along X, Y and Z. A new box is empty (it has no
// limits); extending an empty box by a point makes the box of that point.
#ifndef CATMathBox_h
#define CATMathBox_h

class CATMathBox {
 public:
  CATMathBox() = default;
  CATMathBox(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax);

  bool IsEmpty() const { return m_empty; }
  void SetToEmpty() { m_empty = true; }
  // Sets the six limits; a minimum above its maximum is swapped with it.
  void SetLimits(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax);
  // The six limits; false (outputs unchanged) for an empty box.
  bool GetLimits(double& oXMin, double& oXMax, double& oYMin, double& oYMax, double& oZMin, double& oZMax) const;
  // Grows the box to hold the point.
  void AddInside(double iX, double iY, double iZ);

  bool operator==(const CATMathBox& iOther) const;
  bool operator!=(const CATMathBox& iOther) const { return !(*this == iOther); }

 private:
  bool m_empty = true;
  double m_min[3] = {0, 0, 0};
  double m_max[3] = {0, 0, 0};
};

#endif
