/*
 * Declares a list of CATBaseUnknown_var values and one of CATBaseUnknown pointers through the
 * collection macros.
 */
#ifndef CATListOfCATBaseUnknown_h
#define CATListOfCATBaseUnknown_h
#include "CATBaseUnknown.h"
#include "CATCollec.h"
CATLISTV_DECLARE(CATBaseUnknown_var)
CATLISTP_DECLARE(CATBaseUnknown)
typedef CATListValCATBaseUnknown_var CATLISTV_CATBaseUnknown_var;
#endif
