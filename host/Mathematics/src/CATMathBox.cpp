#include "CATMathBox.h"

CATMathBox::CATMathBox() : m_bEmpty(true), m_limits{0, 0, 0, 0, 0, 0} {}

void CATMathBox::SetExtremities(double iXMin, double iXMax, double iYMin, double iYMax, double iZMin, double iZMax) {
  m_limits[0] = iXMin;
  m_limits[1] = iXMax;
  m_limits[2] = iYMin;
  m_limits[3] = iYMax;
  m_limits[4] = iZMin;
  m_limits[5] = iZMax;
  m_bEmpty = false;
}

HRESULT CATMathBox::GetLimits(double& oXMin, double& oXMax, double& oYMin, double& oYMax, double& oZMin,
                              double& oZMax) const {
  if (m_bEmpty) return E_FAIL;
  oXMin = m_limits[0];
  oXMax = m_limits[1];
  oYMin = m_limits[2];
  oYMax = m_limits[3];
  oZMin = m_limits[4];
  oZMax = m_limits[5];
  return S_OK;
}

void CATMathBox::SetToEmpty() {
  m_bEmpty = true;
  for (double& limit : m_limits) limit = 0;
}
