/*
 * Reads environment variables into host strings. Both readers copy the buffer handed out by
 * CATGetEnvValue and free it themselves. They differ on a variable that is not there: the required
 * one returns a warning, the optional one succeeds with an empty string. The yes/no test is built
 * on the required reader.
 */
#include "QKTEnvVarUtil.h"

#include <cstdlib>

#include "CATGetEnv.h"
#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"

HRESULT QKTEnvVarUtil::GetEnvVarValue(const CATUnicodeString& iName, CATUnicodeString* oValue) {
  QKTDebugUtil debug("QKTEnvVarUtil::GetEnvVarValue", 0);
  QKT_ASSERT(oValue != NULL);

  *oValue = "";
  if (iName.GetLengthInChar() == 0) QKT_RETURN_OK;

  char* pValue = NULL;
  // The output is already empty here, so a caller that ignores the warning still reads no stale
  // value.
  if (CATGetEnvValue(iName.ConvertToChar(), &pValue) != CATLibSuccess || pValue == NULL) {
    std::free(pValue);
    CATError* pWarning = QKTMessageUtil::EnvVarNotDefinedWarning(iName);
    QKT_RETURN_ERROR(pWarning);
  }
  *oValue = CATUnicodeString(pValue);
  std::free(pValue);
  QKT_RETURN_OK;
}

HRESULT QKTEnvVarUtil::GetOptionalEnvVarValue(const CATUnicodeString& iName, CATUnicodeString* oValue) {
  QKTDebugUtil debug("QKTEnvVarUtil::GetOptionalEnvVarValue", 0);
  QKT_ASSERT(oValue != NULL);

  char* pValue = NULL;
  if (CATGetEnvValue(iName.ConvertToChar(), &pValue) != CATLibSuccess || pValue == NULL) {
    std::free(pValue);
    *oValue = "";
    QKT_RETURN_OK;
  }
  *oValue = CATUnicodeString(pValue);
  std::free(pValue);
  QKT_RETURN_OK;
}

unsigned char QKTEnvVarUtil::EnvVarIsSetTo(const CATUnicodeString& iName, const CATUnicodeString& iExpected) {
  QKTDebugUtil debug("QKTEnvVarUtil::EnvVarIsSetTo", 0);

  CATUnicodeString usValue;
  HRESULT rc = GetEnvVarValue(iName, &usValue);
  // An undefined variable therefore gives 0 even when iExpected is empty.
  if (FAILED(rc)) {
    QKT_TRACE("QKTEnvVarUtil::GetEnvVarValue FAILED");
    return 0;
  }
  return usValue == iExpected ? 1 : 0;
}
