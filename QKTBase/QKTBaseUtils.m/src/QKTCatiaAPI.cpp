// Host document functions: broken-link repair and the documents a document points to.
#include "QKTCatiaAPI.h"

#include "CATDictionary.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIExternalLink.h"
#include "CATIExternalLinks.h"
#include "CATIPointedSymbols.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTProcessStateRegistration.h"

QKTCatiaAPI g_QKTCatiaAPI;

namespace {

// Feature files are internal to the host and never a document the PDM knows.
bool IsFeatFile(const CATUnicodeString& usName) {
  CATUnicodeString usExtension;
  // A name whose extension cannot be determined counts as no feature file and stays in the
  // results.
  if (FAILED(QKTFileUtil::GetFileExtensionFromFileName(usName, &usExtension))) return false;
  usExtension.ToLower();
  return usExtension == "feat";
}

CATUnicodeString FileNameOf(const CATUnicodeString& usPath) {
  CATUnicodeString usName;
  // Falling back to the whole path leaves the caller something to compare when no file name can be
  // split off.
  if (FAILED(QKTFileUtil::GetFileNameFromPathString(usPath, &usName))) return usPath;
  return usName;
}

// The refresh of the extension library QKTExt, looked up once while "QKT_USE_RV8" is on and
// kept (the host never unloads a library); null when the library or its export is missing.
typedef HRESULT (*QKTRefreshItemInformationFunction)(IUnknown* item);
struct ExtRefreshBinding {
  // Kept apart from the pointer so that a failed look-up, which leaves pRefresh null, can be told
  // from one not yet made.
  bool bLookedUp = false;
  QKTRefreshItemInformationFunction pRefresh = nullptr;
};
ExtRefreshBinding s_ExtRefresh;

// Puts the binding back to its start state, so the next ExtRefresh looks again, even after a
// failure.
void ForgetExtRefresh() { s_ExtRefresh = ExtRefreshBinding(); }
const QKTProcessStateRegistration s_ExtRefreshRegistration(&ForgetExtRefresh);

QKTRefreshItemInformationFunction ExtRefresh() {
  if (s_ExtRefresh.bLookedUp) return s_ExtRefresh.pRefresh;
  // Set before loading, so a missing library or export is remembered and not searched for on each
  // refresh.
  s_ExtRefresh.bLookedUp = true;
  if (!CATLoadLibrary("QKTExt")) {
    QKT_TRACE("Failed to get API2");
    return nullptr;
  }
  s_ExtRefresh.pRefresh =
      reinterpret_cast<QKTRefreshItemInformationFunction>(CATGetLibraryFunction("QKTExt", "QKTRefreshItemInformation"));
  if (!s_ExtRefresh.pRefresh) QKT_TRACE("Failed to get API1");
  return s_ExtRefresh.pRefresh;
}

}  // namespace

// Uses the extension's refresh when the setting is on and the function was found, and then returns
// its result alone. With the setting off or the function missing, the host's own reset of broken
// links does the work.
HRESULT QKTCatiaAPI::RefreshDocumentInformation(CATDocument* pDocument) {
  QKTDebugUtil debug("QKTCatiaAPI::RefreshDocumentInformation", 0);
  QKT_ASSERT(pDocument != NULL);
  unsigned char bUseRV8 = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetUseRV8(&bUseRV8), "QKTGlobVarsUtil::GetUseRV8");
  if (bUseRV8) {
    if (QKTRefreshItemInformationFunction pRefresh = ExtRefresh()) {
      const HRESULT rc = pRefresh(pDocument);
      QKT_CHECK_HR(rc, "RefreshDocumentInformation1");
      return rc;
    }
  }
  const HRESULT hr = CATResetDocumentBrokenLinks(pDocument);
  QKT_CHECK_HR(hr, "CATResetDocumentBrokenLinks");
  return hr;
}

HRESULT QKTCatiaAPI::QKTGetFullPath(CATIExternalLink& Link, CATUnicodeString* pusPath) const {
  *pusPath = "";
  CATUnicodeString usPath;
  const HRESULT hr = Link.GetTargetPath(usPath);
  // The path is handed over only on success; after a failure the caller sees the empty text set
  // above.
  if (SUCCEEDED(hr)) *pusPath = usPath;
  return hr;
}

HRESULT QKTCatiaAPI::GetExternalLinks(CATDocument* pDocument, CATListValCATBaseUnknown_var* pLinks) const {
  if (pDocument == NULL) QKT_RETURN_FAIL;
  CATIExternalLinks* pIExternalLinks = NULL;
  HRESULT hr = pDocument->QueryInterface(IID_CATIExternalLinks, reinterpret_cast<void**>(&pIExternalLinks));
  if (FAILED(hr)) return hr;
  if (pIExternalLinks != NULL) {
    hr = pIExternalLinks->ListLinks(*pLinks);
    // QueryInterface handed out a counted reference, which has to be given back whether or not the
    // listing succeeded.
    pIExternalLinks->Release();
  }
  return hr;
}

// On success the caller owns one reference on pLink and must release it; on failure pLink is null
// and there is nothing to release.
HRESULT QKTCatiaAPI::GetExternalLink(const CATBaseUnknown_var& spEntry, CATIExternalLink*& pLink) const {
  pLink = NULL;
  if (!spEntry) QKT_RETURN_FAIL;
  HRESULT hr = spEntry->QueryInterface(IID_CATIExternalLink, reinterpret_cast<void**>(&pLink));
  if (FAILED(hr) || pLink == NULL) {
    pLink = NULL;
    QKT_RETURN_FAIL;
  }
  return S_OK;
}

HRESULT QKTCatiaAPI::GetPointedFileNames(CATDocument* pDocument, CATListValCATUnicodeString* pNames) const {
  if (pDocument == NULL) QKT_RETURN_FAIL;
  CATIPointedSymbols* pIPointedSymbols = NULL;
  HRESULT hr = pDocument->QueryInterface(IID_CATIPointedSymbols, reinterpret_cast<void**>(&pIPointedSymbols));
  if (FAILED(hr)) return hr;
  if (pIPointedSymbols != NULL) {
    hr = pIPointedSymbols->ListPointedFiles(*pNames);
    pIPointedSymbols->Release();
  }
  // Runs from the back because a removal shifts the later names down. Going forwards over
  // "a.feat", "b.feat", removing the first would move the second to position 1 and the loop would
  // pass it by.
  for (int i = pNames->Size(); i >= 1; --i)
    if (IsFeatFile((*pNames)[i])) pNames->RemovePosition(i);
  return hr;
}

// Appends to the two lists without clearing them. They run in parallel, with the type at a
// position belonging to the path at the same position, so both must change together.
HRESULT QKTCatiaAPI::GetPointedTypeAndPath(CATDocument* pDocument, CATListValCATUnicodeString* pTypes,
                                           CATListValCATUnicodeString* pPaths) const {
  QKTDebugUtil debug("QKTCatiaAPI::GetPointedTypeAndPath", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pTypes != NULL);
  QKT_ASSERT(pPaths != NULL);
  const CATUnicodeString usStorageName = pDocument->StorageName();
  CATListValCATBaseUnknown_var Links;
  QKT_CHECK_HR(GetExternalLinks(pDocument, &Links), "GetExternalLinks");
  for (int i = 1; i <= Links.Size(); ++i) {
    CATIExternalLink* pLink = NULL;
    // An entry that yields no link ends the walk, and the pairs collected so far are kept.
    if (FAILED(GetExternalLink(Links[i], pLink))) break;
    CATUnicodeString usType;
    if (FAILED(pLink->GetLinkType(usType))) usType = "";
    // The class name stands in only where the link reports no type of its own.
    if (usType == "" && CATUnicodeString(pLink->IsA()) == "CATDrwTextExternalLink") usType = "DrwText";
    CATUnicodeString usPath;
    const HRESULT hrPath = QKTGetFullPath(*pLink, &usPath);
    bool bAccepted = SUCCEEDED(hrPath) && usPath != "" && !IsFeatFile(usPath);
    if (bAccepted) {
      unsigned char bSame = 0;
      // A link back to the document itself is left out, and so is one whose path cannot be
      // compared.
      bAccepted = SUCCEEDED(QKTFileUtil::CompareFullPath(usPath, usStorageName, &bSame)) && !bSame;
    }
    if (bAccepted) {
      // Locate counts from 1 and gives 0 for a path not yet listed. A second link to a listed path
      // adds only its type: "A" followed by "B" becomes "A B", and another "A" changes nothing.
      const int k = pPaths->Locate(usPath);
      if (k == 0) {
        pPaths->Append(usPath);
        pTypes->Append(usType);
      } else if ((*pTypes)[k].SearchSubString(usType) < 0) {
        (*pTypes)[k] = (*pTypes)[k] + " " + usType;
      }
    }
    // Released before the test below can leave the loop, so the reference is given back on that
    // way out too.
    pLink->Release();
    if (FAILED(hrPath)) break;
  }
  QKT_RETURN_OK;
}

HRESULT QKTCatiaAPI::GetAllPointedTypeAndPath(CATDocument* pDocument, CATListValCATUnicodeString* pTypes,
                                              CATListValCATUnicodeString* pPaths) const {
  QKTDebugUtil debug("QKTCatiaAPI::GetAllPointedTypeAndPath", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pTypes != NULL);
  QKT_ASSERT(pPaths != NULL);
  // The lists are emptied here because GetPointedTypeAndPath only adds to them.
  pTypes->RemoveAll();
  pPaths->RemoveAll();
  QKT_CHECK_HR(GetPointedTypeAndPath(pDocument, pTypes, pPaths), "GetPointedTypeAndPath");
  CATListValCATUnicodeString Names;
  const HRESULT hr = GetPointedFileNames(pDocument, &Names);
  QKT_CHECK_HR(hr, "GetPointedFileNames");
  // The host names pointed files without their folder: a file a link already reaches (same
  // file name) is listed once, with the link's kind; the document itself is no pointed file.
  CATListValCATUnicodeString LinkedNames;
  LinkedNames.Append(FileNameOf(pDocument->StorageName()));
  for (int i = 1; i <= pPaths->Size(); ++i) LinkedNames.Append(FileNameOf((*pPaths)[i]));
  for (int i = 1; i <= Names.Size(); ++i) {
    // The first test also catches a name appended in an earlier round, so a repeated name is
    // listed once. With a link to "/p/A.CATPart", the pointed name "A.CATPart" is skipped by the
    // second test, while "B.CATPart" is added as "unknown".
    if (pPaths->Locate(Names[i]) != 0 || LinkedNames.Locate(Names[i]) != 0) continue;
    pPaths->Append(Names[i]);
    pTypes->Append("unknown");
    LinkedNames.Append(Names[i]);
  }
  return hr;
}
