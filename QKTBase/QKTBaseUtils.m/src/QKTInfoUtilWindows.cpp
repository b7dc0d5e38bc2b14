// Kinds of windows, and the file object info of an open document.
#include "CATDocument.h"
#include "CATFrmWindow.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIQktFrmWindow.h"
#include "QKTInfoUtil.h"

HRESULT QKTInfoUtil::IsQktWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsQktWindow) {
  QKTDebugUtil debug("QKTInfoUtil::IsQktWindow", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  QKT_ASSERT(pbIsQktWindow != NULL);
  // The smart pointer asks the window for the interface and is null when the window does not
  // implement it. That is a valid answer, so it gives 0 and no failure.
  QKTIQktFrmWindow_var spIQktFrmWindow(pFrmWindow);
  *pbIsQktWindow = !!spIQktFrmWindow ? 1 : 0;
  QKT_RETURN_OK;
}

// The shared test behind the window kind methods below. It does not check its pointers, so each of
// those methods asserts them first. On a failure the answer is not written.
HRESULT QKTInfoUtil::IsWindowOfType(CATFrmWindow* pFrmWindow, const CATUnicodeString& usType,
                                    unsigned char* pbIsOfType) {
  CATUnicodeString usFileType;
  // The file type's own failure goes to the caller as it is.
  const HRESULT hr = QKTFileUtil::GetFileType(pFrmWindow, &usFileType);
  if (FAILED(hr)) return hr;
  *pbIsOfType = usFileType == usType ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::IsCatPartWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsCatPartWindow) {
  QKTDebugUtil debug("QKTInfoUtil::IsCatPartWindow", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  QKT_ASSERT(pbIsCatPartWindow != NULL);
  // The four kind methods differ in the type constant they pass; a new kind needs one more
  // constant and the same two assertions.
  return IsWindowOfType(pFrmWindow, usCATPART, pbIsCatPartWindow);
}

HRESULT QKTInfoUtil::IsCatProductWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsCatProductWindow) {
  QKTDebugUtil debug("QKTInfoUtil::IsCatProductWindow", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  QKT_ASSERT(pbIsCatProductWindow != NULL);
  return IsWindowOfType(pFrmWindow, usCATPRODUCT, pbIsCatProductWindow);
}

HRESULT QKTInfoUtil::IsCatDrwWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsCatDrwWindow) {
  QKTDebugUtil debug("QKTInfoUtil::IsCatDrwWindow", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  QKT_ASSERT(pbIsCatDrwWindow != NULL);
  return IsWindowOfType(pFrmWindow, usCATDRAWING, pbIsCatDrwWindow);
}

HRESULT QKTInfoUtil::IsV4ModelWindow(CATFrmWindow* pFrmWindow, unsigned char* pbIsV4ModelWindow) {
  QKTDebugUtil debug("QKTInfoUtil::IsV4ModelWindow", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  QKT_ASSERT(pbIsV4ModelWindow != NULL);
  return IsWindowOfType(pFrmWindow, usV4MODEL, pbIsV4ModelWindow);
}

// Reduces the document to its file name and leaves the lookup to the overload that takes a name.
// Documents with the same file name in different directories therefore ask for the same info.
HRESULT QKTInfoUtil::GetPdmFileObjInfo(CATDocument* pDocument, CATUnicodeString* pusPdmFileObjInfo) {
  QKTDebugUtil debug("QKTInfoUtil::GetPdmFileObjInfo", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pusPdmFileObjInfo != NULL);
  CATUnicodeString usFileName;
  // The storage name is the full path, and the directory must go because the lookup is by file
  // name.
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), &usFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  QKT_CHECK_HR(GetPdmFileObjInfo(usFileName, pusPdmFileObjInfo), "GetPdmFileObjInfo");
  QKT_RETURN_OK;
}
