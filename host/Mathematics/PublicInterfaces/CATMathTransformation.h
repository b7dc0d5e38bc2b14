// A placement: a 3x3 linear part and a translation. The twelve coefficients run in the host's
// order: the nine of the matrix row by row, then the three of the translation. A new
// transformation is the identity.
#ifndef CATMathTransformation_h
#define CATMathTransformation_h

#include "CATCollec.h"

class CATMathTransformation {
 public:
  CATMathTransformation();
  // From twelve coefficients in the order above.
  explicit CATMathTransformation(const double iCoef[12]);

  // Copies the first iSize coefficients (at most 12) into oCoef.
  void GetCoef(double* oCoef, int iSize = 12) const;
  // Takes the first iSize coefficients (at most 12); the others keep their values.
  void SetCoef(const double* iCoef, int iSize = 12);

  bool operator==(const CATMathTransformation& iOther) const;
  bool operator!=(const CATMathTransformation& iOther) const { return !(*this == iOther); }

 private:
  double m_coef[12];
};

CATLISTV_DECLARE(CATMathTransformation)
CATLISTP_DECLARE(CATMathTransformation)

#endif
