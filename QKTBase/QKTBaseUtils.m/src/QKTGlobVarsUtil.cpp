// Process-wide state of the add-in.
#include "QKTGlobVarsUtil.h"

#include "QKTFailureChecks.h"

CATUnicodeString QKTGlobVarsUtil::s_usPdmSystem;
CATUnicodeString QKTGlobVarsUtil::s_usPdmCustomization;

HRESULT QKTGlobVarsUtil::GetPdmSystem(CATUnicodeString* pusPdmSystem) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmSystem", 0);
  QKT_ASSERT(pusPdmSystem != NULL);
  *pusPdmSystem = s_usPdmSystem;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPdmCustomization(CATUnicodeString* pusPdmCustomization) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmCustomization", 0);
  QKT_ASSERT(pusPdmCustomization != NULL);
  *pusPdmCustomization = s_usPdmCustomization;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetPdmSystem(const CATUnicodeString& iusPdmSystem) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmSystem", 0);
  s_usPdmSystem = iusPdmSystem;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetPdmCustomization(const CATUnicodeString& iusPdmCustomization) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmCustomization", 0);
  s_usPdmCustomization = iusPdmCustomization;
  QKT_RETURN_OK;
}
