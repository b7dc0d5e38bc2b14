#include "CATMathBox.h"

#include <utility>

CATMathBox::CATMathBox(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax) {
  SetLimits(iXMin, iXMax, iYMin, iYMax, iZMin, iZMax);
}

void CATMathBox::SetLimits(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax) {
  const double mins[3] = {iXMin, iYMin, iZMin};
  const double maxs[3] = {iXMax, iYMax, iZMax};
  for (int i = 0; i < 3; ++i) {
    m_min[i] = mins[i];
    m_max[i] = maxs[i];
    if (m_min[i] > m_max[i]) std::swap(m_min[i], m_max[i]);
  }
  m_empty = false;
}

bool CATMathBox::GetLimits(double& oXMin, double& oXMax, double& oYMin, double& oYMax, double& oZMin,
                           double& oZMax) const {
  if (m_empty) return false;
  oXMin = m_min[0];
  oXMax = m_max[0];
  oYMin = m_min[1];
  oYMax = m_max[1];
  oZMin = m_min[2];
  oZMax = m_max[2];
  return true;
}

void CATMathBox::AddInside(double iX, double iY, double iZ) {
  const double p[3] = {iX, iY, iZ};
  for (int i = 0; i < 3; ++i) {
    if (m_empty || p[i] < m_min[i]) m_min[i] = p[i];
    if (m_empty || p[i] > m_max[i]) m_max[i] = p[i];
  }
  m_empty = false;
}

bool CATMathBox::operator==(const CATMathBox& iOther) const {
  if (m_empty || iOther.m_empty) return m_empty == iOther.m_empty;
  for (int i = 0; i < 3; ++i)
    if (m_min[i] != iOther.m_min[i] || m_max[i] != iOther.m_max[i]) return false;
  return true;
}
