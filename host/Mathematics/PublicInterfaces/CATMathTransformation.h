// A placement: a 3x3 linear part and a translation. The twelve coefficients run in the host's
// order: the nine of the matrix row by row, then the three of the translation. A new
// transformation is the identity.
//
// A transformation T maps a point p to M p + t (M the 3x3 part, t the translation) and a vector
// v to M v. Composition reads as in mathematics: (A * B) applies B first, then A.
#ifndef CATMathTransformation_h
#define CATMathTransformation_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATMathPoint.h"

class CATMathTransformation {
 public:
  CATMathTransformation();
  // From twelve coefficients in the order above.
  explicit CATMathTransformation(const double iCoef[12]);
  // From the 3x3 part (row by row) and the translation.
  CATMathTransformation(const double iMatrix[9], const CATMathVector& iTranslation);

  // Copies the first iSize coefficients (at most 12) into oCoef.
  void GetCoef(double* oCoef, int iSize = 12) const;
  // Takes the first iSize coefficients (at most 12); the others keep their values.
  void SetCoef(const double* iCoef, int iSize = 12);

  // The 3x3 part, row by row (nine doubles).
  void GetMatrix(double oMatrix[9]) const;
  // The element of the 3x3 part at a 1-based row and column; 0 outside 1..3.
  double GetMatrixElement(int iRow, int iColumn) const;
  void GetVector(CATMathVector& oTranslation) const;
  void SetVector(const CATMathVector& iTranslation);

  // The determinant of the 3x3 part.
  double GetDeterminant() const;
  // The inverse transformation; E_FAIL (oInverse untouched) when the 3x3 part is singular or
  // not finite, or oInverse is null.
  HRESULT GetInverse(CATMathTransformation* oInverse) const;

  // Composition: applies iOther first, then this one.
  CATMathTransformation operator*(const CATMathTransformation& iOther) const;
  CATMathPoint operator*(const CATMathPoint& iPoint) const;
  // Vectors are moved by the 3x3 part only.
  CATMathVector operator*(const CATMathVector& iVector) const;

  bool operator==(const CATMathTransformation& iOther) const;
  bool operator!=(const CATMathTransformation& iOther) const { return !(*this == iOther); }
  // Every coefficient within iTolerance of the other's.
  bool IsNear(const CATMathTransformation& iOther, double iTolerance) const;

 private:
  double m_coef[12];
};

CATLISTV_DECLARE(CATMathTransformation)
CATLISTP_DECLARE(CATMathTransformation)

#endif
