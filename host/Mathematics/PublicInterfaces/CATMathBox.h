// An axis-aligned box: its lower and upper limit on each axis. A new box is empty (it holds no
// point) until its limits are set.
#ifndef CATMathBox_h
#define CATMathBox_h

#include "CATDataType.h"

class CATMathBox {
 public:
  CATMathBox();

  // The six limits, in the order XMin, XMax, YMin, YMax, ZMin, ZMax; a lower limit above its
  // upper one is taken as given (the caller's data).
  void SetExtremities(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax);
  // The six limits in the same order; E_FAIL (the outputs untouched) for an empty box.
  HRESULT GetLimits(double& oXMin, double& oXMax, double& oYMin, double& oYMax, double& oZMin, double& oZMax) const;
  int IsEmpty() const { return m_bEmpty ? 1 : 0; }
  void SetToEmpty();

 private:
  bool m_bEmpty;
  double m_limits[6];
};

#endif
