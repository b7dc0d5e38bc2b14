// The extension of the file a document is saved to (see QKTFileUtil.h).
#include "CATDocument.h"
#include "CATIDocId.h"
#include "CATIProduct.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"

// Completes a save path with a dot and the document type, taken from usDocType or, when that is
// empty, from the document's own CATIDocId. The tail of the path decides: with type CATPart,
// "/tmp/Bolt_12" becomes "/tmp/Bolt_12.CATPart". A second test then compares the file name with
// the part number of the root product.
HRESULT QKTFileUtil::AddFileExtensionIfNecessary(CATDocument* pDocument, CATUnicodeString* pusFilePath,
                                                 const CATUnicodeString& usDocType) {
  QKTDebugUtil debug("QKTFileUtil::AddFileExtensionIfNecessary", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pusFilePath != NULL);
  CATUnicodeString usType = usDocType;
  if (usType == "") {
    CATIDocId* pIDocId = NULL;
    QKT_CHECK_HR(pDocument->GetDocId(&pIDocId), "pDocument->GetDocId");
    QKT_ASSERT(pIDocId != NULL);
    HRESULT hr = pIDocId->GetType(usType);
    // Released before the result is checked, so the reference is given back whether or not GetType
    // succeeded.
    pIDocId->Release();
    QKT_CHECK_HR(hr, "pIDocId->GetType");
  }
  const CATUnicodeString usExtension = "." + usType;
  const int extensionLength = usExtension.GetLengthInChar();
  const int pathLength = pusFilePath->GetLengthInChar();
  // SubString needs a path longer than the extension; "AB" against ".CATPart" (2 and 8 characters)
  // is passed over here.
  if (pathLength > extensionLength &&
      pusFilePath->SubString(pathLength - extensionLength, extensionLength) != usExtension)
    *pusFilePath = *pusFilePath + usExtension;

  // A document named after its part number (a new document never saved) would otherwise be
  // saved to a file without extension.
  CATIProduct_var spIProductOnRoot;
  // A document without a root product is no failure: the path stays as the first test left it.
  if (FAILED(QKTDocUtil::GetDocumentRootProduct(*pDocument, &spIProductOnRoot)) || !spIProductOnRoot) {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  const CATUnicodeString usPartNumber = spIProductOnRoot->GetPartNumber();
  if (usPartNumber == "") QKT_RETURN_OK;
  CATUnicodeString usFileName;
  QKT_CHECK_HR(GetFileNameFromPathString(*pusFilePath, &usFileName), "GetFileNameFromPathString");
  if (usFileName == usPartNumber) {
    QKT_TRACE("QKTFileUtil::AddFileExtensionIfNecessary -> usFileName:[" + usFileName + "] == usPartNumber:[" +
              usPartNumber + "] -> adding extension to file name.");
    *pusFilePath = *pusFilePath + usExtension;
  }
  QKT_RETURN_OK;
}
