/*
 * Keeps a part number with either a single instance name or a list of them. The two forms share
 * the part number but store their names apart.
 */
#include "QKTPartInstanceInfo.h"

#include "QKTFailureChecks.h"

void QKTPartInstanceInfo::SetInstanceInfo(const CATUnicodeString& iusPartNumber,
                                          const CATUnicodeString& iusInstanceName) {
  m_usPartNumber = iusPartNumber;
  m_usInstanceName = iusInstanceName;
}

// Replaces the part number and the list, but leaves the single name from an earlier call of the
// other overload untouched.
void QKTPartInstanceInfo::SetInstanceInfo(const CATUnicodeString& iusPartNumber,
                                          const CATListValCATUnicodeString& iInstanceNames) {
  m_usPartNumber = iusPartNumber;
  m_InstanceNames = iInstanceNames;
}

HRESULT QKTPartInstanceInfo::GetInstanceInfo(CATUnicodeString* pusPartNumber, CATUnicodeString* pusInstanceName) const {
  if (!pusPartNumber || !pusInstanceName) QKT_RETURN_FAIL;
  *pusPartNumber = m_usPartNumber;
  *pusInstanceName = m_usInstanceName;
  return S_OK;
}

HRESULT QKTPartInstanceInfo::GetInstanceInfo(CATUnicodeString* pusPartNumber,
                                             CATListValCATUnicodeString* pInstanceNames) const {
  if (!pusPartNumber || !pInstanceNames) QKT_RETURN_FAIL;
  *pusPartNumber = m_usPartNumber;
  *pInstanceNames = m_InstanceNames;
  return S_OK;
}

// Compares the part number and the single name; the list of names has no influence on the result.
int QKTPartInstanceInfo::operator==(const QKTPartInstanceInfo& iOther) const {
  return m_usPartNumber == iOther.m_usPartNumber && m_usInstanceName == iOther.m_usInstanceName;
}

int QKTPartInstanceInfo::operator!=(const QKTPartInstanceInfo& iOther) const { return !(*this == iOther); }
