/*
 * Generates the list class for CATString values and gives it a second name.
 */
#ifndef CATListOfCATString_h
#define CATListOfCATString_h
#include "CATCollec.h"
#include "CATString.h"
CATLISTV_DECLARE(CATString)
typedef CATListValCATString CATListOfCATString;
#endif
