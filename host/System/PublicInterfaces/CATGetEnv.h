// Environment variables of the process.
#ifndef CATGetEnv_h
#define CATGetEnv_h

#include "CATLib.h"

// A copy of the variable's value in *oValue (allocated with malloc; the caller frees it);
// CATLibError and a null *oValue when the variable is not set.
CATLibStatus CATGetEnvValue(const char* iName, char** oValue);
// Sets (or, with a null value, removes) a variable of the process.
CATLibStatus CATSetEnvValue(const char* iName, const char* iValue);

#endif
