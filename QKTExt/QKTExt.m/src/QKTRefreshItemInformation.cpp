// The one export of QKTExt: refreshes what the host's session knows of an item (a document)
// from disk, through the host's xPDM session services.
#include <string>

#include "CATError.h"
#include "CATIxPDMItem.h"

namespace {

// An internal error of the add-in's catalog with its three parameters: the check, the line,
// the file.
HRESULT ReturnInternalError(unsigned int iId, const char* iMsgId, const char* iCheckText, int iLine) {
  CATInternalError* pError = new CATInternalError(iId, iMsgId, "QKTDebugErrors");
  pError->SetNLSParameters({CATUnicodeString(iCheckText), CATUnicodeString(std::to_string(iLine)), CATUnicodeString(__FILE__)});
  return CATError::GetReturn(2, pError, nullptr, __FILE__, iLine);
}

}  // namespace

// The item is the caller's: it is neither kept nor released.
extern "C" __attribute__((visibility("default"))) HRESULT QKTRefreshItemInformation(IUnknown* item) {
  CATIxPDMItem_var spIxPDMItemOnRoot;
  if (item) {
    void* pv = nullptr;
    if (SUCCEEDED(item->QueryInterface(IID_CATIxPDMItem, &pv)) && pv) {
      spIxPDMItemOnRoot = static_cast<CATIxPDMItem*>(static_cast<CATBaseUnknown*>(pv));
      static_cast<CATBaseUnknown*>(pv)->Release();
    }
  }
  if (!spIxPDMItemOnRoot) return ReturnInternalError(1002, "NoInterfaceERR_1002", "spIxPDMItemOnRoot", __LINE__);
  CATxPDMSessionServices::ItemRefresh mode = CATxPDMSessionServices::ItemRefreshFromDisk;
  const HRESULT rc = CATxPDMSessionServices::RefreshItemInformation(spIxPDMItemOnRoot, mode);
  if (FAILED(rc)) {
    // The host's error goes up unchanged.
    if (CATError::CATGetLastError(rc)) return rc;
    return ReturnInternalError(1001, "HResultFailedERR_1001", "RefreshItemInformation", __LINE__);
  }
  return CATError::GetReturn(1, nullptr, nullptr, __FILE__, __LINE__);
}
