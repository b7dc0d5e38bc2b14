// An axis-aligned box: its lower and upper limit on each axis. A new box is empty (it holds no
// point, it has no limits); extending an empty box by a point makes the box of that point.
#ifndef CATMathBox_h
#define CATMathBox_h

#include "CATDataType.h"

class CATMathPoint;

class CATMathBox {
 public:
  CATMathBox() = default;
  // The box of the six limits (as SetLimits).
  CATMathBox(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax);

  int IsEmpty() const { return m_empty ? 1 : 0; }
  void SetToEmpty();
  // The six limits, in the order XMin, XMax, YMin, YMax, ZMin, ZMax, taken as given: a lower
  // limit above its upper one stays so (the caller's data).
  void SetExtremities(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax);
  // The six limits in the same order; a minimum above its maximum is swapped with it.
  void SetLimits(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax);
  // The six limits in the same order; E_FAIL (the outputs untouched) for an empty box.
  HRESULT GetLimits(double& oXMin, double& oXMax, double& oYMin, double& oYMax, double& oZMin, double& oZMax) const;
  // The low corner (XMin, YMin, ZMin) or the high corner (XMax, YMax, ZMax) as given; the other
  // corner keeps its values (0 in a box that was empty), and the box is no longer empty.
  void SetLow(const CATMathPoint& iLow);
  void SetHigh(const CATMathPoint& iHigh);
  // The corners; the origin for an empty box.
  void GetLow(CATMathPoint& oLow) const;
  void GetHigh(CATMathPoint& oHigh) const;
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
