#include "CATMathTransformation.h"

#include <algorithm>

namespace {
const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

int Clamp(int iSize) { return std::max(0, std::min(iSize, 12)); }
}  // namespace

CATMathTransformation::CATMathTransformation() { std::copy(kIdentity, kIdentity + 12, m_coef); }

CATMathTransformation::CATMathTransformation(const double iCoef[12]) { std::copy(iCoef, iCoef + 12, m_coef); }

void CATMathTransformation::GetCoef(double* oCoef, int iSize) const {
  if (oCoef) std::copy(m_coef, m_coef + Clamp(iSize), oCoef);
}

void CATMathTransformation::SetCoef(const double* iCoef, int iSize) {
  if (iCoef) std::copy(iCoef, iCoef + Clamp(iSize), m_coef);
}

bool CATMathTransformation::operator==(const CATMathTransformation& iOther) const {
  return std::equal(m_coef, m_coef + 12, iOther.m_coef);
}
