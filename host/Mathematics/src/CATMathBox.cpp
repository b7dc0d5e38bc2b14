/*
 * Keeps an axis-aligned box as three lower and three upper limits plus a flag for the empty box.
 * The flag, not the numbers, says whether the box has limits. The setters and AddInside clear it,
 * and SetToEmpty sets it again.
 */
#include "CATMathBox.h"

#include <utility>

#include "CATMathPoint.h"

CATMathBox::CATMathBox(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax) {
  SetLimits(iXMin, iXMax, iYMin, iYMax, iZMin, iZMax);
}

void CATMathBox::SetToEmpty() {
  m_empty = true;
  // The zeros matter: the corner getters do not look at the flag, and SetLow or SetHigh leaves the
  // other corner as it finds it.
  for (int i = 0; i < 3; ++i) m_min[i] = m_max[i] = 0;
}

void CATMathBox::SetExtremities(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin,
                                double iZMax) {
  m_min[0] = iXMin;
  m_max[0] = iXMax;
  m_min[1] = iYMin;
  m_max[1] = iYMax;
  m_min[2] = iZMin;
  m_max[2] = iZMax;
  m_empty = false;
}

void CATMathBox::SetLimits(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax) {
  SetExtremities(iXMin, iXMax, iYMin, iYMax, iZMin, iZMax);
  // Limits given as 5 and 2 on one axis are kept as 2 and 5.
  for (int i = 0; i < 3; ++i)
    if (m_min[i] > m_max[i]) std::swap(m_min[i], m_max[i]);
}

HRESULT CATMathBox::GetLimits(double& oXMin, double& oXMax, double& oYMin, double& oYMax, double& oZMin,
                              double& oZMax) const {
  if (m_empty) return E_FAIL;
  oXMin = m_min[0];
  oXMax = m_max[0];
  oYMin = m_min[1];
  oYMax = m_max[1];
  oZMin = m_min[2];
  oZMax = m_max[2];
  return S_OK;
}

void CATMathBox::AddInside(double iX, double iY, double iZ) {
  const double p[3] = {iX, iY, iZ};
  for (int i = 0; i < 3; ++i) {
    // In an empty box the first point sets both limits, so the stored zeros never count as a
    // point.
    if (m_empty || p[i] < m_min[i]) m_min[i] = p[i];
    if (m_empty || p[i] > m_max[i]) m_max[i] = p[i];
  }
  m_empty = false;
}

bool CATMathBox::operator==(const CATMathBox& iOther) const {
  // Two empty boxes are equal, but an empty box differs from the box of the origin, though both
  // hold zeros.
  if (m_empty || iOther.m_empty) return m_empty == iOther.m_empty;
  for (int i = 0; i < 3; ++i)
    if (m_min[i] != iOther.m_min[i] || m_max[i] != iOther.m_max[i]) return false;
  return true;
}

void CATMathBox::SetLow(const CATMathPoint& iLow) {
  iLow.GetCoord(m_min[0], m_min[1], m_min[2]);
  m_empty = false;
}

void CATMathBox::SetHigh(const CATMathPoint& iHigh) {
  iHigh.GetCoord(m_max[0], m_max[1], m_max[2]);
  m_empty = false;
}

void CATMathBox::GetLow(CATMathPoint& oLow) const { oLow.SetCoord(m_min[0], m_min[1], m_min[2]); }

void CATMathBox::GetHigh(CATMathPoint& oHigh) const { oHigh.SetCoord(m_max[0], m_max[1], m_max[2]); }
