// The CATIA file of documents, editors, windows, products and PDM nodes (see QKTFileUtil.h).
#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATIDocId.h"
#include "CATIEditor.h"
#include "CATILinkableObject.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"

namespace {

// The document that holds the object, null when it has none.
CATDocument* DocumentHolding(const CATBaseUnknown_var& spObject) {
  // The handle comes out null when the object is null or does not offer CATILinkableObject, so it
  // has to be tested before GetDocument is called through it.
  CATILinkableObject_var spILinkableObject(spObject);
  return !spILinkableObject ? NULL : spILinkableObject->GetDocument();
}

// An embedded component: an instance whose reference lives in the document that holds the
// instance itself.
bool IsEmbeddedComponent(const CATIProduct_var& spIProduct) {
  // The product is used without a null test, so the caller has to check it first, as
  // GetReferenceFileName does. A reference is no instance and is ruled out at once.
  if (spIProduct->IsReference() == S_OK) return false;
  CATIProduct_var spIProductOnReference = spIProduct->GetReferenceProduct();
  // An instance whose reference is not loaded counts as not embedded. GetReferenceFileName meets
  // the same null reference again and goes on to the shape representation.
  if (!spIProductOnReference) return false;
  CATDocument* pDocument = DocumentHolding(spIProduct);
  // Without the null test, two objects that no document holds would compare equal (NULL == NULL)
  // and pass for an embedded component.
  return pDocument != NULL && pDocument == DocumentHolding(spIProductOnReference);
}

// A "QktInfo" entry of the node, "-" when it is missing.
HRESULT InfoEntryOrDash(const QKTIPdmNode_var& spIPdmNode, const char* iName, CATUnicodeString* pusValue) {
  unsigned char bFound = 0;
  CATUnicodeString usValue;
  HRESULT hr = spIPdmNode->GetQktInfoAttr(CATUnicodeString(iName), &usValue, 0, &bFound, 1);
  *pusValue = SUCCEEDED(hr) && bFound ? usValue : CATUnicodeString("-");
  // The result of GetQktInfoAttr ends here, so a caller cannot tell a failed read from a missing
  // entry: both give "-". An entry that is found but empty stays empty.
  return S_OK;
}

// Only these three spellings count as true. The "-" that InfoEntryOrDash gives for a missing entry
// is therefore false.
bool IsTrueText(const CATUnicodeString& usText) { return usText == "true" || usText == "True" || usText == "TRUE"; }

}  // namespace

// The forms for rep nodes and object nodes end here, so a node's file name comes from the PDM data
// and not from a file on disk. An empty name is not turned down here; GetCatiaFileExMapPath tests
// for it itself.
HRESULT QKTFileUtil::GetFileName(const QKTINodeAttributes_var& spINodeAttributesOnCatiaFileNode,
                                 CATUnicodeString* pusFileName) {
  QKTDebugUtil debug("QKTFileUtil::GetFileName", 0);
  QKT_CHECK_VAR(spINodeAttributesOnCatiaFileNode);
  QKT_ASSERT(pusFileName != NULL);
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(spINodeAttributesOnCatiaFileNode);
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnCatiaFileNode, pusFileName),
               "QKTInfoUtil::GetCatiaFileNameFromPdm");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetFileName(const QKTIRepNode_var& spIRepNodeOnCatiaFileNode, CATUnicodeString* pusFileName) {
  QKTDebugUtil debug("QKTFileUtil::GetFileName", 0);
  QKT_ASSERT(pusFileName != NULL);
  QKT_CHECK_VAR(spIRepNodeOnCatiaFileNode);
  QKTIPdmNode_var spIPdmNode;
  unsigned char bFound = 0;
  QKT_CHECK_HR(spIRepNodeOnCatiaFileNode->GetPdmNode(&spIPdmNode, 1, &bFound), "spIRepNodeOnCatiaFileNode->GetPdmNode");
  // bFound is not looked at: when no PDM node came back, this conversion gives a null handle and
  // the next check stops the method.
  QKTINodeAttributes_var spINodeAttributesOnCatiaFileNode(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributesOnCatiaFileNode);
  QKT_CHECK_HR(GetFileName(spINodeAttributesOnCatiaFileNode, pusFileName), "GetFileName");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetFileName(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode,
                                 CATUnicodeString* pusFileName) {
  QKTDebugUtil debug("QKTFileUtil::GetFileName", 0);
  QKT_ASSERT(pusFileName != NULL);
  QKTINodeAttributes_var spINodeAttributesOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spINodeAttributesOnCatiaFileNode);
  QKT_CHECK_HR(GetFileName(spINodeAttributesOnCatiaFileNode, pusFileName), "GetFileName");
  QKT_RETURN_OK;
}

// The name is cut from the document's storage path, while the type comes from the document's id
// through GetFileType and not from the name's extension. The forms for editors, products, windows
// and root documents all lead here.
HRESULT QKTFileUtil::GetFileName(CATDocument* pDocument, CATUnicodeString* pusFileName,
                                 CATUnicodeString* pusFileType) {
  QKTDebugUtil debug("QKTFileUtil::GetFileName", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pusFileName != NULL);
  const CATUnicodeString usFilePath = pDocument->StorageName();
  // A document with an empty storage name has no file to name, so it is stopped here instead of
  // giving an empty name.
  QKT_ASSERT(usFilePath.GetLengthInChar() > 0);
  QKT_CHECK_HR(GetFileNameFromPathString(usFilePath, pusFileName), "GetFileNameFromPathString");
  if (pusFileType) QKT_CHECK_HR(GetFileType(pDocument, pusFileType), "GetFileType");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetFileName(const CATIEditor_var& spIEditor, CATUnicodeString* pusFileName,
                                 CATUnicodeString* pusFileType) {
  QKTDebugUtil debug("QKTFileUtil::GetFileName", 0);
  QKT_CHECK_VAR(spIEditor);
  QKT_ASSERT(pusFileName != NULL);
  CATFrmEditor* pFrmEditor = spIEditor->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  CATDocument* pDocument = pFrmEditor->GetDocument();
  // A missing document is an assertion here, whereas GetRootDocFileName answers the same case with
  // a plain failure.
  QKT_ASSERT(pDocument != NULL);
  QKT_CHECK_HR(GetFileName(pDocument, pusFileName, pusFileType), "GetFileName");
  QKT_RETURN_OK;
}

// For an instance this names the file of the assembly it sits in; for a reference, the file of the
// reference itself. GetReferenceFileName gives the file an instance points to.
HRESULT QKTFileUtil::GetFileName(const CATIProduct_var& spIProduct, CATUnicodeString* pusFileName,
                                 CATUnicodeString* pusFileType) {
  QKTDebugUtil debug("QKTFileUtil::GetFileName", 0);
  QKT_ASSERT(pusFileName != NULL);
  // The document that holds the product object itself, not the one of its reference.
  CATDocument* pDocument = DocumentHolding(spIProduct);
  // A null product, or one that no document holds, arrives here as a null document and is caught
  // by the assertion in the document form.
  QKT_CHECK_HR(GetFileName(pDocument, pusFileName, pusFileType), "GetFileName");
  QKT_RETURN_OK;
}

// Tries the sources in order: the document of the loaded reference, then the document of the
// "Default" representation, then a fixed type for an embedded component or a broken link. The name
// is emptied first, so a case that finds none returns success with an empty name, and callers have
// to test for that.
HRESULT QKTFileUtil::GetReferenceFileName(const CATIProduct_var& spIProduct, CATUnicodeString* pusFileName,
                                          CATUnicodeString* pusFileType) {
  QKTDebugUtil debug("QKTFileUtil::GetReferenceFileName", 0);
  QKT_ASSERT(pusFileName != NULL);
  *pusFileName = "";
  QKT_CHECK_VAR(spIProduct);
  if (!IsEmbeddedComponent(spIProduct)) {
    // A reference stands for itself; only an instance is asked for its reference. A null result is
    // no error yet, as the representation below may still name the file.
    CATIProduct_var spIProductOnReference =
        spIProduct->IsReference() == S_OK ? spIProduct : spIProduct->GetReferenceProduct();
    if (!!spIProductOnReference) {
      QKT_CHECK_HR(GetFileName(spIProductOnReference, pusFileName, pusFileType), "GetFileName");
      QKT_RETURN_OK;
    }
  }
  // An embedded component or an instance whose reference is not loaded: the "Default" shape
  // representation tells the file.
  CATILinkableObject_var spILinkableObjectOnRep;
  int repType = 0;
  // A failed call and a successful one without an object are treated alike: there is no
  // representation to ask.
  if (FAILED(spIProduct->GetShapeRep(spILinkableObjectOnRep, "Default", &repType, 1, 0)) ||
      !spILinkableObjectOnRep) {
    // A reference found at this point means an embedded component, because products with an
    // ordinary loaded reference have already returned above. The name is then that of the document
    // holding both instance and reference, and the type is usEMBCOMP. With no reference the name
    // stays empty and the type is usBROKENLINK.
    CATIProduct_var spIProductOnReference = spIProduct->GetReferenceProduct();
    CATUnicodeString usType = usBROKENLINK;
    if (!!spIProductOnReference) {
      QKT_CHECK_HR(GetFileName(spIProductOnReference, pusFileName), "GetFileName");
      usType = usEMBCOMP;
    }
    if (pusFileType) *pusFileType = usType;
    QKT_RETURN_OK;
  }
  // The representation's document decides by its type (the host's representation object
  // stands for the document it names).
  CATDocument* pDocument = spILinkableObjectOnRep->GetDocument();
  QKT_ASSERT(pDocument != NULL);
  CATUnicodeString usStorageFileName;
  QKT_CHECK_HR(GetFileNameFromPathString(pDocument->StorageName(), &usStorageFileName), "GetFileNameFromPathString");
  const CATUnicodeString& usComponentName = pDocument->GetType();
  if (usComponentName == "cgr") {
    // When no geometry document's name can be derived from the cgr file's name, the cgr file's own
    // name is used.
    if (FAILED(GetCatGeomDocFileNameFromCgrFileName(usStorageFileName, pusFileName))) *pusFileName = usStorageFileName;
  } else if (usComponentName == "model") {
    *pusFileName = usStorageFileName;
  } else {
    // Another document type is only traced: the name stays empty, the type is not written and the
    // method still succeeds.
    QKT_TRACE("QKTFileUtil::GetReferenceFileName -> unknown component name [" + usComponentName + "]");
  }
  // The type follows the final name, not the representation's document, so a cgr name translated
  // above yields the extension of the translated name. An empty name has no extension to read.
  if (pusFileType && *pusFileName != "")
    QKT_CHECK_HR(GetFileExtensionFromFileName(*pusFileName, pusFileType), "GetFileExtensionFromFileName");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetRootDocFileName(CATFrmEditor* pFrmEditor, CATUnicodeString* pusFileName,
                                        CATUnicodeString* pusFileType) {
  QKTDebugUtil debug("QKTFileUtil::GetRootDocFileName", 0);
  QKT_ASSERT(pFrmEditor != NULL);
  CATDocument* pDocument = pFrmEditor->GetDocument();
  if (!pDocument) QKT_RETURN_FAIL;  // an editor without document: nothing to name
  QKT_CHECK_HR(GetFileName(pDocument, pusFileName, pusFileType), "GetFileName");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetRootDocFileName(CATFrmWindow* pFrmWindow, CATUnicodeString* pusFileName,
                                        CATUnicodeString* pusFileType) {
  QKTDebugUtil debug("QKTFileUtil::GetRootDocFileName", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  // A plain failure of the editor's form (no document) counts as a failed call here.
  QKT_CHECK_HR(GetRootDocFileName(pFrmEditor, pusFileName, pusFileType), "GetRootDocFileName");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetFileType(CATDocument* pDocument, CATUnicodeString* pusFileType) {
  QKTDebugUtil debug("QKTFileUtil::GetFileType", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pusFileType != NULL);
  CATIDocId* pIDocId = NULL;
  QKT_CHECK_HR(pDocument->GetDocId(&pIDocId), "pDocument->GetDocId");
  QKT_ASSERT(pIDocId != NULL);
  // The result is held back until the id is released. Checking it straight away would leave the
  // method on failure with the reference to the id still held.
  HRESULT hr = pIDocId->GetType(*pusFileType);
  pIDocId->Release();
  QKT_CHECK_HR(hr, "pIDocId->GetType");
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetFileType(CATFrmWindow* pFrmWindow, CATUnicodeString* pusFileType) {
  QKTDebugUtil debug("QKTFileUtil::GetFileType", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  CATDocument* pDocument = pFrmEditor->GetDocument();
  // This plain failure goes straight to the caller, while the window form of GetRootDocFileName
  // turns the same case into a failed call.
  if (!pDocument) QKT_RETURN_FAIL;  // an editor without document has no type
  QKT_CHECK_HR(GetFileType(pDocument, pusFileType), "GetFileType");
  QKT_RETURN_OK;
}

// Looks for a document by file name alone; the folder only decides whether the user gets a
// message. With /tmp/A.CATPart in the session, a search for /map/A.CATPart returns that document
// and adds the message. No match is a success with a null document, so callers have to test the
// pointer.
HRESULT QKTFileUtil::FindDocumentInSession(const CATUnicodeString& usPath, CATDocument** ppDocument) {
  QKTDebugUtil debug("QKTFileUtil::FindDocumentInSession", 0);
  QKT_ASSERT(ppDocument != NULL);
  *ppDocument = NULL;
  CATUnicodeString usFileName;
  QKT_CHECK_HR(GetFileNameFromPathString(usPath, &usFileName), "QKTFileUtil::GetFileNameFromPathString");
  const CATListPtrCATDocument* pDocuments = ListDocuments();
  if (!pDocuments) QKT_RETURN_OK;
  // CATIA lists count from 1 to Size().
  for (int i = 1; i <= pDocuments->Size(); ++i) {
    CATDocument* pDocument = (*pDocuments)[i];
    if (!pDocument) {
      QKT_TRACE("QKTFileUtil::FindDocumentInSession: pDocument == NULL");
      continue;
    }
    CATUnicodeString usDocFileName;
    QKT_CHECK_HR(GetFileNameFromPathString(pDocument->StorageName(), &usDocFileName),
                 "QKTFileUtil::GetFileNameFromPathString");
    if (usDocFileName != usFileName) continue;
    // Starts as 0 so that a comparison that fails counts as a different path and the upper-case
    // comparison below decides.
    unsigned char bSamePath = 0;
    (void)CompareFullPath(pDocument->StorageName(), usPath, &bSamePath);  // only fails without out flag
    if (!bSamePath) {
      // Paths that differ only in upper and lower case count as the same place and give no
      // message. The change of case is made on copies, so the document's path and the caller's
      // stay as they are.
      CATUnicodeString usUpperStorage = pDocument->StorageName(), usUpperPath = usPath;
      usUpperStorage.ToUpper();
      usUpperPath.ToUpper();
      if (usUpperStorage != usUpperPath)
        QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
                         QKTMessageUtil::DocumentInSessionNotInExMapInformation(usDocFileName)),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    }
    *ppDocument = pDocument;
    // The first match ends the search; later documents of the same file name are not looked at.
    QKT_RETURN_OK;
  }
  QKT_RETURN_OK;
}

HRESULT QKTFileUtil::GetCatiaFileExMapPath(const CATBaseUnknown_var& spCatiaFileNode,
                                           CATUnicodeString* pusFullFilePath) {
  QKTDebugUtil debug("QKTFileUtil::GetCatiaFileExMapPath", 0);
  QKT_ASSERT(pusFullFilePath != NULL);
  CATUnicodeString usFileName;
  QKTIRepNode_var spIRepNode(spCatiaFileNode);
  QKTINodeAttributes_var spINodeAttributes(spCatiaFileNode);
  // The rep node form goes first, so an object offering both interfaces is named through the PDM
  // node of its representation.
  if (!!spIRepNode) {
    QKT_CHECK_HR(GetFileName(spIRepNode, &usFileName), "GetFileName");
  } else if (!!spINodeAttributes) {
    QKT_CHECK_HR(GetFileName(spINodeAttributes, &usFileName), "GetFileName");
  } else {
    QKT_RETURN_FAIL;  // neither a rep node nor a node: no CATIA file, and nothing to report
  }
  // Without a name there is no file to point to, so the path is left unwritten.
  if (usFileName == "") QKT_RETURN_FAIL;
  QKT_CHECK_HR(CreateExMapFilePath(usFileName, pusFullFilePath), "CreateExMapFilePath");
  QKT_RETURN_OK;
}

// Key, info and path are required outputs; the last two are optional. pusVersioning is filled only
// when pusCreateNewVersion is passed as well, because its value is worked out from that entry.
HRESULT QKTFileUtil::GetFileClientData(const QKTIPdmNode_var& spIPdmNodeOnCatiaFileNode, CATUnicodeString* pusPdmKey,
                                       CATUnicodeString* pusInfo, CATUnicodeString* pusExMapFilePath,
                                       CATUnicodeString* pusCreateNewVersion, CATUnicodeString* pusVersioning,
                                       const CATUnicodeString* pusBaseDirectory) {
  QKTDebugUtil debug("QKTFileUtil::GetFileClientData", 0);
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  QKT_ASSERT(pusPdmKey != NULL);
  QKT_ASSERT(pusInfo != NULL);
  QKT_ASSERT(pusExMapFilePath != NULL);
  (void)InfoEntryOrDash(spIPdmNodeOnCatiaFileNode, "QktFileObjectId", pusInfo);  // never fails
  QKTINodeAttributes_var spINodeAttributesOnCatiaFileNode(spIPdmNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spINodeAttributesOnCatiaFileNode);
  QKT_CHECK_HR(spINodeAttributesOnCatiaFileNode->GetKey(pusPdmKey), "spINodeAttributesOnCatiaFileNode->GetKey");
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnCatiaFileNode, &usFileName),
               "QKTInfoUtil::GetCatiaFileNameFromPdm");
  // With an empty file name the caller's path is left as it came in and the method still succeeds,
  // so the caller should set it beforehand.
  if (usFileName != "") {
    if (pusBaseDirectory) {
      // The name comes from the PDM: joined through the one checked join.
      QKT_CHECK_HR(JoinExternalFileName(*pusBaseDirectory, usFileName, pusExMapFilePath), "QKTFileUtil::MakePath");
    } else {
      // Without a base directory the file is placed in the exchange map.
      QKT_CHECK_HR(CreateExMapFilePath(usFileName, pusExMapFilePath), "CreateExMapFilePath");
    }
  }
  if (pusCreateNewVersion) {
    (void)InfoEntryOrDash(spIPdmNodeOnCatiaFileNode, "QktCreateNewVersion", pusCreateNewVersion);  // never fails
    if (pusVersioning) {
      CATUnicodeString usVersioning;
      // A parameter that cannot be read counts as switched off. With "True" here and "-" as the
      // node's entry, versioning becomes "true"; with "true" in both it becomes "false", as the
      // node already asks for a new version.
      if (FAILED(QKTGlobVarsUtil::GetUpdateParameter("Versioning", &usVersioning, 1))) usVersioning = "";
      *pusVersioning = IsTrueText(usVersioning) && !IsTrueText(*pusCreateNewVersion) ? "true" : "false";
    }
  }
  QKT_RETURN_OK;
}
