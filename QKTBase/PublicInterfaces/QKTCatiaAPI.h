// Host document functions the add-in calls: refreshing a document's links, and the documents a
// document points to with the kinds of link that point there.
//
// The host's link services are called directly: the broken-link repair of the object modeler,
// and each link's own kind and target path. With "QKT_USE_RV8" "ON" the refresh goes through
// the extension library QKTExt instead (its export "QKTRefreshItemInformation", looked up by
// name once and kept), when the library and its export are there.
#ifndef QKTCatiaAPI_h
#define QKTCatiaAPI_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATDocument;
class CATIExternalLink;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;

class QKTCatiaAPI {
 public:
  QKTCatiaAPI() = default;
  QKTCatiaAPI(const QKTCatiaAPI&) = delete;
  QKTCatiaAPI& operator=(const QKTCatiaAPI&) = delete;
  virtual ~QKTCatiaAPI() = default;

  // Repairs the document's broken links (S_FALSE: some stay broken); through QKTExt, also
  // re-reads the document's file stamp and read-only state. A failure of QKTExt is passed on.
  HRESULT RefreshDocumentInformation(CATDocument* pDocument);
  // Two parallel lists, emptied first: the full paths of the files the document links to and,
  // for each, its link kinds separated by one blank; then the pointed files that no link
  // reaches, with the kind "unknown". Files with the extension "feat" are left out.
  HRESULT GetAllPointedTypeAndPath(CATDocument* pDocument, CATListValCATUnicodeString* pTypes,
                                   CATListValCATUnicodeString* pPaths) const;

 private:
  HRESULT GetPointedTypeAndPath(CATDocument* pDocument, CATListValCATUnicodeString* pTypes,
                                CATListValCATUnicodeString* pPaths) const;
  HRESULT GetPointedFileNames(CATDocument* pDocument, CATListValCATUnicodeString* pNames) const;
  HRESULT GetExternalLinks(CATDocument* pDocument, CATListValCATBaseUnknown_var* pLinks) const;
  HRESULT GetExternalLink(const CATBaseUnknown_var& spEntry, CATIExternalLink*& pLink) const;
  HRESULT QKTGetFullPath(CATIExternalLink& Link, CATUnicodeString* pusPath) const;
};

// The add-in's one holder.
extern QKTCatiaAPI g_QKTCatiaAPI;

#endif
