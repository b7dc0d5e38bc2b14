/*
 * Generates the list class for CATUnicodeString values, also reachable under its CATListOf name.
 */
#ifndef CATListOfCATUnicodeString_h
#define CATListOfCATUnicodeString_h
#include "CATCollec.h"
#include "CATUnicodeString.h"
CATLISTV_DECLARE(CATUnicodeString)
typedef CATListValCATUnicodeString CATListOfCATUnicodeString;
#endif
