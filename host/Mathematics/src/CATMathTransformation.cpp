/*
 * Holds a 3D affine transformation as twelve doubles in m_coef: indexes 0 to 8 are the matrix row
 * by row, 9 to 11 the translation. The accessors, products and inversion index straight into that
 * layout, so a change to it touches them all. Points go through matrix and translation, vectors
 * through the matrix alone. GetInverse divides by GetDeterminant and hands its result to SetCoef
 * only once every check has passed.
 */
#include "CATMathTransformation.h"

#include <algorithm>
#include <cmath>

namespace {
const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Limits a caller's count to 0 through 12, so 20 copies twelve values, -3 copies none, and m_coef
// is not overrun.
int Clamp(int iSize) { return std::max(0, std::min(iSize, 12)); }
}  // namespace

CATMathTransformation::CATMathTransformation() { std::copy(kIdentity, kIdentity + 12, m_coef); }

CATMathTransformation::CATMathTransformation(const double iCoef[12]) { std::copy(iCoef, iCoef + 12, m_coef); }

CATMathTransformation::CATMathTransformation(const double iMatrix[9], const CATMathVector& iTranslation) {
  std::copy(iMatrix, iMatrix + 9, m_coef);
  SetVector(iTranslation);
}

void CATMathTransformation::GetCoef(double* oCoef, int iSize) const {
  if (oCoef) std::copy(m_coef, m_coef + Clamp(iSize), oCoef);
}

// Replaces only the leading coefficients; those past the clamped size keep their values, and a
// null pointer changes nothing.
void CATMathTransformation::SetCoef(const double* iCoef, int iSize) {
  if (iCoef) std::copy(iCoef, iCoef + Clamp(iSize), m_coef);
}

void CATMathTransformation::GetMatrix(double oMatrix[9]) const {
  if (oMatrix) std::copy(m_coef, m_coef + 9, oMatrix);
}

// Rows and columns count from 1: row 2, column 3 reads index (2 - 1) * 3 + (3 - 1) = 5. Out of
// range gives 0, which looks the same as a stored zero.
double CATMathTransformation::GetMatrixElement(int iRow, int iColumn) const {
  if (iRow < 1 || iRow > 3 || iColumn < 1 || iColumn > 3) return 0;
  return m_coef[(iRow - 1) * 3 + (iColumn - 1)];
}

void CATMathTransformation::GetVector(CATMathVector& oTranslation) const {
  oTranslation.SetCoord(m_coef[9], m_coef[10], m_coef[11]);
}

void CATMathTransformation::SetVector(const CATMathVector& iTranslation) {
  iTranslation.GetCoord(m_coef[9], m_coef[10], m_coef[11]);
}

double CATMathTransformation::GetDeterminant() const {
  const double* m = m_coef;
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

HRESULT CATMathTransformation::GetInverse(CATMathTransformation* oInverse) const {
  if (!oInverse) return E_FAIL;
  const double det = GetDeterminant();
  // A determinant that is zero, not finite, or so small that its reciprocal overflows leaves no
  // usable inverse.
  if (!std::isfinite(det) || det == 0 || !std::isfinite(1.0 / det)) return E_FAIL;
  const double* m = m_coef;
  // Building the result in a local array leaves oInverse as it was on failure, and lets oInverse
  // point at this object.
  double inv[12];
  // The adjugate divided by the determinant.
  inv[0] = (m[4] * m[8] - m[5] * m[7]) / det;
  inv[1] = (m[2] * m[7] - m[1] * m[8]) / det;
  inv[2] = (m[1] * m[5] - m[2] * m[4]) / det;
  inv[3] = (m[5] * m[6] - m[3] * m[8]) / det;
  inv[4] = (m[0] * m[8] - m[2] * m[6]) / det;
  inv[5] = (m[2] * m[3] - m[0] * m[5]) / det;
  inv[6] = (m[3] * m[7] - m[4] * m[6]) / det;
  inv[7] = (m[1] * m[6] - m[0] * m[7]) / det;
  inv[8] = (m[0] * m[4] - m[1] * m[3]) / det;
  // The translation of the inverse is -M^-1 t.
  for (int r = 0; r < 3; ++r)
    inv[9 + r] = -(inv[r * 3] * m[9] + inv[r * 3 + 1] * m[10] + inv[r * 3 + 2] * m[11]);
  // The determinant says nothing about the translation: an identity matrix with an infinite m[9]
  // has determinant 1 and is rejected only here.
  for (double d : inv)
    if (!std::isfinite(d)) return E_FAIL;
  oInverse->SetCoef(inv);
  return S_OK;
}

CATMathTransformation CATMathTransformation::operator*(const CATMathTransformation& iOther) const {
  const double* a = m_coef;
  const double* b = iOther.m_coef;
  double c[12];
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col)
      c[r * 3 + col] = a[r * 3] * b[col] + a[r * 3 + 1] * b[3 + col] + a[r * 3 + 2] * b[6 + col];
    // A (B p + tb) + ta = (A B) p + (A tb + ta)
    c[9 + r] = a[r * 3] * b[9] + a[r * 3 + 1] * b[10] + a[r * 3 + 2] * b[11] + a[9 + r];
  }
  return CATMathTransformation(c);
}

CATMathPoint CATMathTransformation::operator*(const CATMathPoint& iPoint) const {
  const double p[3] = {iPoint.GetX(), iPoint.GetY(), iPoint.GetZ()};
  double q[3];
  for (int r = 0; r < 3; ++r) q[r] = m_coef[r * 3] * p[0] + m_coef[r * 3 + 1] * p[1] + m_coef[r * 3 + 2] * p[2] + m_coef[9 + r];
  return CATMathPoint(q[0], q[1], q[2]);
}

CATMathVector CATMathTransformation::operator*(const CATMathVector& iVector) const {
  const double v[3] = {iVector.GetX(), iVector.GetY(), iVector.GetZ()};
  double w[3];
  for (int r = 0; r < 3; ++r) w[r] = m_coef[r * 3] * v[0] + m_coef[r * 3 + 1] * v[1] + m_coef[r * 3 + 2] * v[2];
  return CATMathVector(w[0], w[1], w[2]);
}

// Exact comparison without tolerance; a transformation holding a NaN is unequal even to itself.
bool CATMathTransformation::operator==(const CATMathTransformation& iOther) const {
  return std::equal(m_coef, m_coef + 12, iOther.m_coef);
}

bool CATMathTransformation::IsNear(const CATMathTransformation& iOther, double iTolerance) const {
  // The test is negated so that a NaN difference, for which <= is false, counts as not near.
  for (int i = 0; i < 12; ++i)
    if (!(std::fabs(m_coef[i] - iOther.m_coef[i]) <= iTolerance)) return false;
  return true;
}
