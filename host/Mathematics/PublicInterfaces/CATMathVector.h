// CATMathVector and its single-precision form live with the point.
#ifndef CATMathVector_h
#define CATMathVector_h
#include "CATMathPoint.h"
#endif
