/*
 * Keeps a viewer's background colour within 0 to 1 and creates its support and main 3D viewpoint
 * along with it.
 */
#include "CATViewer.h"

#include <cmath>

#include "CATSupport.h"
#include "CATViewpoint.h"

namespace {

float Clamp01(float iValue) {
  // NaN fails both comparisons, so without its own test it would come back unchanged.
  if (std::isnan(iValue) || iValue < 0.0f) return 0.0f;
  return iValue > 1.0f ? 1.0f : iValue;
}

}  // namespace

CATViewer::CATViewer() : m_support(new CATSupport()), m_main3D(new CAT3DViewpoint(1)) {}

CATViewer::~CATViewer() = default;

void CATViewer::GetBackgroundColor(float* oRed, float* oGreen, float* oBlue) const {
  if (oRed) *oRed = m_red;
  if (oGreen) *oGreen = m_green;
  if (oBlue) *oBlue = m_blue;
}

void CATViewer::SetBackgroundColor(float iRed, float iGreen, float iBlue) {
  m_red = Clamp01(iRed);
  m_green = Clamp01(iGreen);
  m_blue = Clamp01(iBlue);
}
