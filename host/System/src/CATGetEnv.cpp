/*
 * Reads and changes environment variables, reporting failures as CATLibError.
 */
#include "CATGetEnv.h"

#include <cstdlib>
#include <cstring>

// On success the caller owns the strdup copy and releases it with free.
CATLibStatus CATGetEnvValue(const char* iName, char** oValue) {
  if (!oValue) return CATLibError;
  *oValue = nullptr;
  if (!iName || !*iName) return CATLibError;
  const char* v = std::getenv(iName);
  if (!v) return CATLibError;
  *oValue = strdup(v);
  return *oValue ? CATLibSuccess : CATLibError;
}

CATLibStatus CATSetEnvValue(const char* iName, const char* iValue) {
  if (!iName || !*iName || std::strchr(iName, '=')) return CATLibError;
  // A null value removes the variable; an empty one keeps it set.
  int rc = iValue ? setenv(iName, iValue, 1) : unsetenv(iName);
  return rc == 0 ? CATLibSuccess : CATLibError;
}
