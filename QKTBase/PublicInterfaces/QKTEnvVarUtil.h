// Environment variables of the process, read anew at every call.
#ifndef QKTEnvVarUtil_h
#define QKTEnvVarUtil_h

#include "CATDataType.h"

class CATUnicodeString;

class QKTEnvVarUtil {
 public:
  // A required variable: success and its value unchanged, or failure with the warning
  // "QKTMessageUtil.EnvVarNotDefined_1001" attached and an empty value when it is not
  // defined. An empty name gives success and an empty value without a look-up.
  static HRESULT GetEnvVarValue(const CATUnicodeString& iName, CATUnicodeString* oValue);
  // An optional variable: always success; an empty value when it is not defined.
  static HRESULT GetOptionalEnvVarValue(const CATUnicodeString& iName, CATUnicodeString* oValue);
  // 1 when the variable is defined and its value equals iExpected exactly.
  static unsigned char EnvVarIsSetTo(const CATUnicodeString& iName, const CATUnicodeString& iExpected);
};

#endif
