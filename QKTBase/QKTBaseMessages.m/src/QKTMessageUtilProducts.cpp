// User messages about products and documents of the session (see QKTMessageUtil.h).
#include "CATDocument.h"
#include "CATIProduct.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTMessageUtil.h"
#include "QKTMessageUtilFrame.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"

// Writes the part number, or with the flag set the part number and the instance name, such as
// "P100 ( P100.1 )". The method has no return value, so a failure shows only in the trace, and the
// caller should pass a string that already holds an acceptable text.
void QKTMessageUtil::PsnNodeToString(const CATIProduct_var& spIProductOnPsnNode, CATUnicodeString* pusPsnNodeString,
                                     unsigned char ibWithInstanceName) {
  QKTDebugUtil debug("QKTMessageUtil::PsnNodeToString", 0);
  CATTry {
    QKT_CHECK_VAR_THROW(spIProductOnPsnNode);
    QKT_ASSERT_THROW(pusPsnNodeString != NULL);
    const CATUnicodeString usPartNumber = spIProductOnPsnNode->GetPartNumber();
    if (!ibWithInstanceName) {
      *pusPsnNodeString = usPartNumber;
      return;
    }
    CATUnicodeString usInstanceName;
    if (FAILED(spIProductOnPsnNode->GetPrdInstanceName(usInstanceName))) {
      // A missing instance name does not spoil the text: the part number is still written,
      // followed by empty brackets.
      QKT_TRACE("QKTMessageUtil::PsnNodeToString -> spIProductOnPsnNode->GetPrdInstanceName !");
      usInstanceName = "";
    }
    *pusPsnNodeString = usPartNumber + " ( " + usInstanceName + " )";
  }
  // The output is assigned only as the last step of each path, so after an error raised before
  // that it keeps the value it had on entry. The callers below pass a fresh string and so go on
  // with an empty text.
  CATCatch(CATError, pCaught) { QKT_TRACE("QKTMessageUtil::PsnNodeToString !"); }
  CATEndTry
}

namespace {

// The file name of the document's storage name; throws when it cannot be taken.
CATUnicodeString StorageFileName(const CATDocument& iDocument) {
  // Takes the document by reference, so a null pointer has to be ruled out by the caller, as
  // DocumentFileMessage does before it dereferences.
  CATUnicodeString usFileName;
  HRESULT hr = QKTFileUtil::GetFileNameFromPathString(iDocument.StorageName(), &usFileName);
  // The failure leaves as an exception, so calls to this helper belong inside a CATTry block.
  QKT_CHECK_HR_THROW(hr, "QKTFileUtil::GetFileNameFromPathString");
  return usFileName;
}

// A message whose one parameter is the node text of the product (checked "spIProduct").
template <class Kind>
CATError* ProductNodeMessage(const char* iScope, const char* iMsgId, const CATIProduct_var& spIProduct) {
  // The scope text names the public method on whose behalf this runs. It serves the trace here and
  // is passed on to QKTMakeUserMessage, so the trace shows the real caller and not this helper.
  QKTDebugUtil debug(iScope, 0);
  CATTry {
    QKT_CHECK_VAR_THROW(spIProduct);
  }
  // An unset product ends here with NULL. GetNodeString below is therefore reached only with a set
  // handle.
  CATCatch(CATError, pCaught) {
    QKT_TRACE(CATUnicodeString(iScope) + " FAILED");
    return NULL;
  }
  CATEndTry
  return QKTMakeUserMessage<Kind>(iScope, iMsgId, {QKTTraceUtil::GetNodeString(spIProduct, 0)});
}

// A message whose one parameter is the file name of the document (precondition on null).
template <class Kind>
CATError* DocumentFileMessage(const char* iScope, const char* iMsgId, const CATDocument* pDocument) {
  QKTDebugUtil debug(iScope, 0);
  // Declared before the try block because the message is built after it, once the name is known to
  // be good.
  CATUnicodeString usFileName;
  CATTry {
    QKT_ASSERT_THROW(pDocument != NULL);
    usFileName = StorageFileName(*pDocument);
  }
  // A null document and a storage name without a usable file name both end here. The caller then
  // gets NULL rather than a message with a gap where the name belongs.
  CATCatch(CATError, pCaught) {
    QKT_TRACE(CATUnicodeString(iScope) + " FAILED");
    return NULL;
  }
  CATEndTry
  return QKTMakeUserMessage<Kind>(iScope, iMsgId, {usFileName});
}

}  // namespace

// Names the node with part number and instance name, which is what the 1 asks for. If the node
// cannot be read, PsnNodeToString leaves the text empty and the message is still built, unlike in
// ProductNodeMessage, where an unset product gives NULL.
CATError* QKTMessageUtil::PsnNodeHasNoLinkToQkt(const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTMessageUtil::PsnNodeHasNoLinkToQkt", 0);
  CATUnicodeString usProduct;
  PsnNodeToString(spIProduct, &usProduct, 1);
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::PsnNodeHasNoLinkToQkt",
                                            "QKTMessageUtil.PsnNodeHasNoLinkToQkt_1049", {usProduct});
}

// Same path as PsnNodeHasNoLinkToQkt, but as a QKTWarning, which changes the title word and the
// icon when the message is shown in a box.
CATError* QKTMessageUtil::PsnEmbeddedComponentNotSupported(const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTMessageUtil::PsnEmbeddedComponentNotSupported", 0);
  CATUnicodeString usProduct;
  PsnNodeToString(spIProduct, &usProduct, 1);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::PsnEmbeddedComponentNotSupported",
                                        "QKTMessageUtil.PsnEmbeddedComponentNotSupported_1050", {usProduct});
}

// Also a warning, with the node text as its only parameter; an unreadable node leaves that
// parameter empty.
CATError* QKTMessageUtil::PsnNodeHasNoShapeRep(const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTMessageUtil::PsnNodeHasNoShapeRep", 0);
  CATUnicodeString usProduct;
  PsnNodeToString(spIProduct, &usProduct, 1);
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::PsnNodeHasNoShapeRep",
                                        "QKTMessageUtil.PsnNodeHasNoShapeRep_1051", {usProduct});
}

// Tells that a part number is already taken, with the file name first and the part number second.
// The parameters are positional, so their order has to agree with the catalog text.
CATError* QKTMessageUtil::PartNumberAlreadyExistsWarning(const CATDocument& iDocument,
                                                         const CATUnicodeString& iusPartNumber) {
  QKTDebugUtil debug("QKTMessageUtil::PartNumberAlreadyExistsWarning", 0);
  CATUnicodeString usFileName;
  CATTry { usFileName = StorageFileName(iDocument); }
  // Without the file name the warning is not built at all, so callers must be ready for NULL.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::PartNumberAlreadyExistsWarning FAILED");
    return NULL;
  }
  CATEndTry
  return QKTMakeUserMessage<QKTWarning>("QKTMessageUtil::PartNumberAlreadyExistsWarning",
                                        "QKTMessageUtil.PartNumberAlreadyExistsInStructure_1083",
                                        {usFileName, iusPartNumber});
}

// The two inputs are treated differently. A class name that cannot be translated for the user
// gives NULL, whereas an unset product is accepted and leaves the part number empty.
CATError* QKTMessageUtil::CreatePdmFileObjectAndRelateToPart(const CATUnicodeString& iusClassName,
                                                             const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTMessageUtil::CreatePdmFileObjectAndRelateToPart", 0);
  CATUnicodeString usNlsClassName;
  CATTry {
    HRESULT hr = QKTSchemaUtil::GetNlsClassName(iusClassName, &usNlsClassName);
    QKT_CHECK_HR_THROW(hr, "QKTSchemaUtil::GetNlsClassName");
  }
  // Only the translation of the class name is guarded here; the part number is read after the
  // block.
  CATCatch(CATError, pCaught) {
    QKT_TRACE("QKTMessageUtil::CreatePdmFileObjectAndRelateToPart FAILED");
    return NULL;
  }
  CATEndTry
  const CATUnicodeString usPartNumber = !spIProduct ? CATUnicodeString("") : spIProduct->GetPartNumber();
  // The translated class name comes first and the part number second, to fit the places in the
  // catalog text.
  return QKTMakeUserMessage<QKTInformation>("QKTMessageUtil::CreatePdmFileObjectAndRelateToPart",
                                            "QKTMessageUtil.CreatePdmFileObjectAndRelateToPart_1086",
                                            {usNlsClassName, usPartNumber});
}

// A null document is allowed, as there may be none when opening has failed; the name in the
// message is then empty. The display name is used here, not the file name from the storage name.
CATError* QKTMessageUtil::CatiaDocumentCouldNotBeOpened(const CATDocument* pDocument) {
  QKTDebugUtil debug("QKTMessageUtil::CatiaDocumentCouldNotBeOpened", 0);
  return QKTMakeUserMessage<QKTError>("QKTMessageUtil::CatiaDocumentCouldNotBeOpened",
                                      "QKTMessageUtil.CatiaDocumentCouldNotBeOpened_1094",
                                      {pDocument ? pDocument->DisplayName() : CATUnicodeString("")});
}

// The overloads for a product and for a document share one message id. The catalog text must
// therefore read well with a node text as well as with a file name in its single place.
CATError* QKTMessageUtil::NoDuplicateFileNotExistingInPdmInformation(const CATIProduct_var& spIProduct) {
  return ProductNodeMessage<QKTInformation>("QKTMessageUtil::NoDuplicateFileNotExistingInPdmInformation",
                                            "QKTMessageUtil.NoDuplicateFileNotExistingInPdm_1143", spIProduct);
}

// The document variant fills the same place with the file name and returns NULL for a null
// document.
CATError* QKTMessageUtil::NoDuplicateFileNotExistingInPdmInformation(const CATDocument* pDocument) {
  return DocumentFileMessage<QKTInformation>("QKTMessageUtil::NoDuplicateFileNotExistingInPdmInformation",
                                             "QKTMessageUtil.NoDuplicateFileNotExistingInPdm_1143", pDocument);
}

// An unset product gives NULL here, through the check in ProductNodeMessage.
CATError* QKTMessageUtil::NoDuplicateNotLoadedFromPdmInformation(const CATIProduct_var& spIProduct) {
  return ProductNodeMessage<QKTInformation>("QKTMessageUtil::NoDuplicateNotLoadedFromPdmInformation",
                                            "QKTMessageUtil.NoDuplicateNotLoadedFromPdm_1144", spIProduct);
}

// Shares its id with the product variant above, so a change of the id has to be made in both.
CATError* QKTMessageUtil::NoDuplicateNotLoadedFromPdmInformation(const CATDocument* pDocument) {
  return DocumentFileMessage<QKTInformation>("QKTMessageUtil::NoDuplicateNotLoadedFromPdmInformation",
                                             "QKTMessageUtil.NoDuplicateNotLoadedFromPdm_1144", pDocument);
}

// Differs from the two product variants above only in the message id; the node text is obtained in
// the same way.
CATError* QKTMessageUtil::NoDuplicateFileIsDirtyInformation(const CATIProduct_var& spIProduct) {
  return ProductNodeMessage<QKTInformation>("QKTMessageUtil::NoDuplicateFileIsDirtyInformation",
                                            "QKTMessageUtil.NoDuplicateFileIsDirty_1145", spIProduct);
}

// The file name comes from the storage name, so a document for which none can be taken yields
// NULL.
CATError* QKTMessageUtil::NoDuplicateFileIsDirtyInformation(const CATDocument* pDocument) {
  return DocumentFileMessage<QKTInformation>("QKTMessageUtil::NoDuplicateFileIsDirtyInformation",
                                             "QKTMessageUtil.NoDuplicateFileIsDirty_1145", pDocument);
}
