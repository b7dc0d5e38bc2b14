// Kinds of host objects as the system tells them apart.
#include <cstring>

#include "CATDialog.h"
#include "CATMetaClass.h"
#include "CATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTInfoUtil.h"

HRESULT QKTInfoUtil::IsQktDialog(CATDialog* pDialog, unsigned char* pbIsQktDialog) {
  QKTDebugUtil debug("QKTInfoUtil::IsQktDialog", 0);
  QKT_ASSERT(pDialog != NULL);
  QKT_ASSERT(pbIsQktDialog != NULL);
  // Every dialog of the system is created under such a name, which lets the logout find them
  // among the children of the application window.
  const CATString& Name = pDialog->GetName();
  const char* pName = Name.CastToCharPtr();
  const size_t length = std::strlen(pName);
  const bool bPrefix = length >= 3 && std::strncmp(pName, "QKT", 3) == 0;
  const bool bSuffix = length >= 6 && std::strcmp(pName + length - 6, "Dialog") == 0;
  *pbIsQktDialog = (bPrefix && bSuffix) ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetComponentName(CATBaseUnknown* pBaseUnknown, CATUnicodeString* pusName) {
  QKTDebugUtil debug("QKTInfoUtil::GetComponentName", 0);
  QKT_ASSERT(pBaseUnknown != NULL);
  QKT_ASSERT(pusName != NULL);
  // From an extension to the implementation it extends, until a class that extends nothing.
  for (CATMetaClass* pMeta = pBaseUnknown->GetMetaObject(); pMeta;) {
    CATMetaClass* pExtended = pMeta->IsExtensionOf();
    if (!pExtended) {
      *pusName = pMeta->IsA();
      break;
    }
    pMeta = pExtended;
  }
  QKT_RETURN_OK;
}
