// The document of a product: whether it must be written back to the PDM, which document holds
// its reference, and the standard CATIA attributes written into it from the PDM.
#include "CATDocument.h"
#include "CATILinkableObject.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "QKTArchiveUtil.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDesignTable.h"
#include "QKTDesignTableUtil.h"
#include "QKTDocUtil.h"
#include "QKTEPsnNodeOnASMPRODUCT.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"

// Decides whether a product's document must go back to the PDM, and writes PDM attribute values
// into that document. DocumentIsDirty first settles the cases that need no look at the file
// itself, then hands over to PsnDocumentIsDirty, which compares file names and asks about the file
// at a chosen path; only an unchanged document has its design tables examined. The attribute
// methods work the other way: they read the current value, write only a differing one and then try
// to mark the owning CATIA document dirty. Optional outputs are not written on every path, so
// callers must preset them.
HRESULT QKTEPsnNodeOnASMPRODUCT::DocumentIsDirty(unsigned char* pbIsDirty, unsigned char* pbDesignTablesDirty) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::DocumentIsDirty", 0);
  QKT_ASSERT(pbIsDirty != NULL);
  *pbIsDirty = 0;
  QKTILinkToQkt_var spILinkToQktOnThis(this);
  QKT_CHECK_VAR(spILinkToQktOnThis);
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnFile;
  QKT_CHECK_HR(spILinkToQktOnThis->CatiaFilePdmNodeExists(&bExists, &spIPdmNodeOnFile),
               "spILinkToQktOnThis->CatiaFilePdmNodeExists");
  if (!bExists) {
    *pbIsDirty = 1;  // the PDM has no file object for it yet
    QKT_RETURN_OK;
  }
  // A file object can exist in the PDM with no file attached to it. That counts as dirty too,
  // because the PDM then holds nothing the loaded document could be equal to.
  unsigned char bHasFile = 1;
  QKT_CHECK_HR(QKTInfoUtil::PdmDocumentHasFile(spIPdmNodeOnFile, &bHasFile), "QKTInfoUtil::PdmDocumentHasFile");
  if (!bHasFile) {
    *pbIsDirty = 1;
    QKT_RETURN_OK;
  }
  // The type held by the PDM decides the cgr case, not the extension of the loaded file. The
  // return below leaves *pbIsDirty at its initial 0 and skips the design tables.
  CATUnicodeString usPdmNodeType;
  QKT_CHECK_HR(GetPdmNodeType(&usPdmNodeType, NULL, NULL), "GetPdmNodeType");
  unsigned char bIsCgr = 0;
  QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_CGR, usPdmNodeType, &bIsCgr),
               "QKTPdmSessionUtil::IsCatiaFileClass");
  if (bIsCgr) QKT_RETURN_OK;  // a cgr in the PDM is never written back
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  // Both outcomes for an archive root return inside this block, so the design tables of a root are
  // not examined here and *pbDesignTablesDirty keeps the value the caller gave it.
  unsigned char bIsRoot = 0;
  QKT_CHECK_HR(IsDvzArchiveRoot(&bIsRoot, NULL), "IsDvzArchiveRoot");
  if (bIsRoot) {
    // The archive decides as a whole; when it cannot be examined, its root document does.
    if (SUCCEEDED(QKTArchiveUtil::IsArchiveDirty(spIProductOnThis, pbIsDirty))) QKT_RETURN_OK;
    // The failed archive check may have left an error behind. It is cleared because the fallback
    // on the next line still gives a usable answer.
    CATError::CATCleanLastError();
    QKT_CHECK_HR(PsnDocumentIsDirty(spIProductOnThis, pbIsDirty), "PsnDocumentIsDirty");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(PsnDocumentIsDirty(spIProductOnThis, pbIsDirty), "PsnDocumentIsDirty");
  // Design tables matter only when the document itself is unchanged; a dirty document goes to the
  // PDM anyway. A caller that passes NULL does not want the answer and is spared the design table
  // query.
  if (*pbIsDirty || pbDesignTablesDirty == NULL) QKT_RETURN_OK;

  // An unchanged document still goes to the PDM when its design tables changed, are new, newly
  // related to it or no longer used. The flag is only ever raised here.
  CATListValQKTDesignTable DirtyDesignTables, NewDesignTables, NewlyRelatedDesignTables;
  // The two object node lists are filled by the same call but play no part in the decision below,
  // which rests on the three design table lists and the surplus relations.
  CATListValCATBaseUnknown_var DirtyPdmObjNodes, NewlyRelatedPdmObjNodes, SurplusPdmRelNodes;
  QKT_CHECK_HR(QKTDesignTableUtil::GetDesignTableInformation(spIProductOnThis, &DirtyDesignTables, &DirtyPdmObjNodes,
                                                             &NewDesignTables, &NewlyRelatedDesignTables,
                                                             &NewlyRelatedPdmObjNodes, &SurplusPdmRelNodes, NULL, NULL,
                                                             "QKTEPsnNodeOnASMPRODUCT::DocumentIsDirty"),
               "QKTDesignTableUtil::GetDesignTableInformation");
  // One entry in one of the four lists is enough. With no dirty, new or newly related table but
  // one surplus relation, the flag still becomes 1, while *pbIsDirty stays 0 so that the caller
  // can tell the two reasons apart.
  if (DirtyDesignTables.Size() > 0 || NewDesignTables.Size() > 0 || NewlyRelatedDesignTables.Size() > 0 ||
      SurplusPdmRelNodes.Size() > 0)
    *pbDesignTablesDirty = 1;
  QKT_RETURN_OK;
}

// Judges one product by its reference file in three steps: without a file name it is clean, with a
// name that differs from the PDM's it is dirty, and otherwise the answer comes from
// DocumentNeedsToBeSavedInPdm for the path picked here. The product is a parameter, so the checks
// run on spIProduct and not on this node.
HRESULT QKTEPsnNodeOnASMPRODUCT::PsnDocumentIsDirty(const CATIProduct_var& spIProduct, unsigned char* pbIsDirty) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::PsnDocumentIsDirty", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pbIsDirty != NULL);
  CATUnicodeString usReferenceFileName;
  if (FAILED(QKTFileUtil::GetReferenceFileName(spIProduct, &usReferenceFileName)) || usReferenceFileName.IsNull()) {
    CATError::CATCleanLastError();  // no document to write back
    *pbIsDirty = 0;
    QKT_RETURN_OK;
  }
  QKTILinkToQkt_var spILinkToQktOnPsnNode(spIProduct);
  QKT_CHECK_VAR(spILinkToQktOnPsnNode);
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnFile;
  QKT_CHECK_HR(spILinkToQktOnPsnNode->CatiaFilePdmNodeExists(&bExists, &spIPdmNodeOnFile),
               "spILinkToQktOnPsnNode->CatiaFilePdmNodeExists");
  // The rename test needs a file object to compare with. Without one the method does not report
  // dirty by itself but goes on to the path check.
  if (bExists) {
    QKTIPdmObjNode_var spIPdmObjNodeOnFile(spIPdmNodeOnFile);
    QKT_CHECK_VAR(spIPdmObjNodeOnFile);
    CATUnicodeString usPdmFileName;
    QKT_CHECK_HR(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spIPdmObjNodeOnFile, &usPdmFileName, NULL, NULL, NULL, NULL),
                 "QKTPdmGraphUtil::GetCatiaFileNodeInformation");
    // The whole names are compared, extension included: "Wheel.CATPart" in the PDM against
    // "Rim.CATPart" in CATIA ends here with 1, whatever the contents of the file.
    if (usPdmFileName != usReferenceFileName) {
      *pbIsDirty = 1;  // the file was renamed in CATIA
      QKT_RETURN_OK;
    }
  }
  // The path to judge is the storage name of the loaded document if there is one, and otherwise
  // the place of the reference file in the exchange map.
  CATUnicodeString usPath;
  CATDocument* pDocument = NULL;
  if (SUCCEEDED(QKTDocUtil::DvzGetDocForProduct(spIProduct, spIProduct->GetPartNumber(), &pDocument)) && pDocument) {
    usPath = pDocument->StorageName();
    CATUnicodeString usLoadedName;
    QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usPath, &usLoadedName), "QKTFileUtil::GetFileNameFromPathString");
    CATUnicodeString usLoadedExtension, usReferenceExtension;
    QKT_CHECK_HR(QKTFileUtil::GetFileExtensionFromFileName(usLoadedName, &usLoadedExtension),
                 "QKTFileUtil::GetFileExtensionFromFileName");
    QKT_CHECK_HR(QKTFileUtil::GetFileExtensionFromFileName(usReferenceFileName, &usReferenceExtension),
                 "QKTFileUtil::GetFileExtensionFromFileName");
    // Upper case makes the comparison below independent of spelling. With reference
    // "Wheel.CATPart" and loaded file "Wheel.cgr" the extensions become CATPART and CGR, so usPath
    // is moved from the cgr to the exchange map path of "Wheel.CATPart".
    usLoadedExtension.ToUpper();
    usReferenceExtension.ToUpper();
    // A CATPart loaded only as its cgr is judged by its CATPart file in the exchange map.
    if (usReferenceExtension == "CATPART" && usLoadedExtension == "CGR")
      QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usReferenceFileName, &usPath), "QKTFileUtil::CreateExMapFilePath");
  } else {
    // Having no loaded document is an expected state here, so the error is dropped and the file in
    // the exchange map is judged instead.
    CATError::CATCleanLastError();
    QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usReferenceFileName, &usPath), "QKTFileUtil::CreateExMapFilePath");
  }
  QKT_CHECK_HR(QKTDocUtil::DocumentNeedsToBeSavedInPdm(usPath, pbIsDirty, 0, 0), "QKTDocUtil::DocumentNeedsToBeSavedInPdm");
  QKT_RETURN_OK;
}

// Finds the document in two ways: an embedded component is traced through its shape
// representation, all other nodes through their reference. The caller must pass a pointer already
// set to NULL, and it is filled only once a document has been found.
HRESULT QKTEPsnNodeOnASMPRODUCT::GetReferenceDocumentPtr(CATDocument** ppDocument, unsigned char bPrintDocumentInfo) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetReferenceDocumentPtr", 0);
  QKT_ASSERT(ppDocument != NULL);
  QKT_ASSERT(*ppDocument == NULL);
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  // The node type only selects the kind of failure reported further down, so being unable to read
  // it is traced and does not stop the search.
  CATUnicodeString usNodeType;
  if (FAILED(GetPsnNodeType(&usNodeType, NULL))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetReferenceDocumentPtr -> GetPsnNodeType FAILED");
  }
  // A component stored inside its father's document has its reference in that document.
  CATIProduct_var spIProductOnReference;
  // A node whose reference cannot be obtained is not rejected yet. The result is kept in
  // bHasReference, and the error is cleared so that it does not surface in a later, unrelated
  // failure.
  const bool bHasReference = SUCCEEDED(QKTPsnReferenceOf(spIProductOnThis, &spIProductOnReference));
  CATError::CATCleanLastError();
  bool bEmbedded = false;
  // Embedding is recognised by comparing document pointers: reference and father in the same
  // CATDocument means the component has no document of its own. A root has no father, so it takes
  // the ordinary route.
  CATIProduct_var spIProductOnFather = spIProductOnThis->GetFatherProduct();
  if (bHasReference && !!spIProductOnFather) {
    CATILinkableObject_var spLinkableOnReference(spIProductOnReference), spLinkableOnFather(spIProductOnFather);
    bEmbedded = !!spLinkableOnReference && !!spLinkableOnFather &&
                spLinkableOnReference->GetDocument() == spLinkableOnFather->GetDocument();
  }
  CATDocument* pDocument = NULL;
  if (bEmbedded) {
    // A component stored inside its father's document: the document of its shape representation.
    CATILinkableObject_var spRep;
    // The last argument is 0 here, whereas SetStdCatiaAttribute passes 1 to get the document
    // loaded. A component without a shape representation, or with one that has no document, is
    // reported as unsupported.
    int type = 0;
    if (FAILED(spIProductOnThis->GetShapeRep(spRep, "Default", &type, 0)) || !spRep || !spRep->GetDocument()) {
      CATError::CATCleanLastError();
      QKT_RETURN_ERROR(QKTMessageUtil::PsnEmbeddedComponentNotSupported(spIProductOnThis));
    }
    pDocument = spRep->GetDocument();
  } else {
    // Without a reference spLinkable stays unset, so a failed lookup and a reference that has no
    // document end in the same branch.
    CATILinkableObject_var spLinkable;
    if (bHasReference) spLinkable = spIProductOnReference;
    if (!spLinkable || !spLinkable->GetDocument()) {
      CATError::CATCleanLastError();
      // Only a CATProduct gets a message that names the instance. An unreadable instance name is
      // merely traced, since the message about the document matters more than the name in it.
      if (usNodeType == usCATPRODUCT) {
        CATUnicodeString usInstanceName;
        if (FAILED(spIProductOnThis->GetPrdInstanceName(usInstanceName)))
          QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetReferenceDocumentPtr -> spIProductOnThis->GetPrdInstanceName FAILED");
        QKT_RETURN_ERROR(QKTMessageUtil::PsnNodeRefDocNotFoundError(usInstanceName));
      }
      QKT_RETURN_FAIL;  // no document for a part node
    }
    pDocument = spLinkable->GetDocument();
  }
  QKT_ASSERT(pDocument != NULL);
  *ppDocument = pDocument;
  // Tracing comes after the output has been set and changes nothing in the result; it is only for
  // callers that ask for it.
  if (bPrintDocumentInfo) {
    CATUnicodeString usDocType;
    QKT_CHECK_HR(QKTFileUtil::GetFileType(pDocument, &usDocType), "QKTFileUtil::GetFileType");
    QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetReferenceDocumentPtr -> usDocType:" + usDocType +
              ", StorageName:" + pDocument->StorageName() + ", DisplayName:" + pDocument->DisplayName());
  }
  QKT_RETURN_OK;
}

// The instance's description lives in the document of its father's reference, which is marked
// for saving when the description changes.
HRESULT QKTEPsnNodeOnASMPRODUCT::SetInstanceDescription(const CATIProduct_var& spIProductOnInstance,
                                                        const CATUnicodeString& usValue, unsigned char* pbChanged) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::SetInstanceDescription", 0);
  CATIPrdProperties_var spIPrdPropertiesOnInstance(spIProductOnInstance);
  QKT_CHECK_VAR(spIPrdPropertiesOnInstance);
  CATUnicodeString usCurrent;
  QKT_CHECK_HR(spIPrdPropertiesOnInstance->GetDescriptionInst(usCurrent),
               "spIPrdPropertiesOnInstance->GetDescriptionInst");
  // Writing an equal value would mark the father's document dirty for nothing, so the method stops
  // before the write and reports no change.
  if (usCurrent == usValue) {
    if (pbChanged) *pbChanged = 0;
    QKT_RETURN_OK;
  }
  // These traces carry the name of SetStdCatiaAttribute, the method through which this one is
  // reached.
  QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::SetStdCatiaAttribute -> instance description <" + usCurrent + "> -> <" +
            usValue + ">");
  QKT_CHECK_HR(spIPrdPropertiesOnInstance->SetDescriptionInst(usValue),
               "spIPrdPropertiesOnInstance->SetDescriptionInst");
  // The description is already written at this point. The steps that follow only find the document
  // to mark, so their failures are traced and still return OK, with *pbChanged left at 1.
  if (pbChanged) *pbChanged = 1;
  CATIProduct_var spIProductOnFather;
  if (FAILED(GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::SetStdCatiaAttribute -> could not retrieve parent PSN node, not setting it "
              "dirty !");
    QKT_RETURN_OK;
  }
  CATDocument* pDocument = NULL;
  if (FAILED(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spIProductOnFather, &pDocument, 1, 0)) || !pDocument) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::SetStdCatiaAttribute -> could not retrieve document of parent PSN node, not "
              "setting it dirty !");
    QKT_RETURN_OK;
  }
  pDocument->SetDirty(TRUE);
  QKT_RETURN_OK;
}

// Sorts the attribute types before touching anything: the instance description is delegated, the
// instance name is refused, the part number is only compared, and the remaining types are written
// to the reference. *pbLoadReference is input only; it allows the reference's document to be
// loaded.
HRESULT QKTEPsnNodeOnASMPRODUCT::SetStdCatiaAttribute(const int& PsnAttrType, const CATUnicodeString& usValue,
                                                      unsigned char* pbChanged, unsigned char* pbLoadReference) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::SetStdCatiaAttribute", 0);
  QKT_ASSERT((PsnAttrType >= QKT_PSNATTR_FIRST) && (PsnAttrType <= QKT_PSNATTR_LAST));
  CATUnicodeString usKind;
  usKind.BuildFromNum(PsnAttrType);
  const CATUnicodeString usHead = "QKTEPsnNodeOnASMPRODUCT::SetStdCatiaAttribute -> setting <" + usKind + "> to <" +
                                  usValue + ">: ";
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  // The description of an instance is written on the instance; a reference has none, and the
  // instance name is renamed elsewhere.
  if (PsnAttrType == QKT_PSNATTR_DESCRIPTIONINSTANCE && FAILED(spIProductOnThis->IsReference()))
    return SetInstanceDescription(spIProductOnThis, usValue, pbChanged);
  // A description gets this far only when the node is a reference, while the instance name is
  // turned down for every node. *pbChanged is not written on this path.
  if (PsnAttrType == QKT_PSNATTR_INSTANCENAME || PsnAttrType == QKT_PSNATTR_DESCRIPTIONINSTANCE) {
    QKT_TRACE(usHead + (PsnAttrType == QKT_PSNATTR_INSTANCENAME
                            ? "-> the instance name is only valid for instance PSN nodes !"
                            : "-> the instance description is only valid for instance PSN nodes !"));
    QKT_RETURN_FAIL;
  }
  // Passing NULL means that nothing may be loaded.
  const unsigned char bLoad = pbLoadReference ? *pbLoadReference : 0;
  // Looks up the reference, and if loading is allowed tries once more after asking for the shape
  // representation. The result of that request is ignored on purpose, because the second lookup
  // shows whether it helped.
  auto findReference = [&](CATIProduct_var* pspReference) -> HRESULT {
    if (SUCCEEDED(QKTPsnReferenceOf(spIProductOnThis, pspReference))) return S_OK;
    if (bLoad) {
      int answer = 0, type = 0;
      CATILinkableObject_var spRep;
      if (SUCCEEDED(spIProductOnThis->IsAssociatedToShape("Default", &answer, 1)) && answer)
        (void)spIProductOnThis->GetShapeRep(spRep, "Default", &type, 1);  // loads the reference's document
      if (SUCCEEDED(QKTPsnReferenceOf(spIProductOnThis, pspReference))) return S_OK;
    }
    QKT_RETURN_FAIL;  // the reference is not loaded
  };
  CATIProduct_var spIProductOnReference;
  QKT_CHECK_HR(findReference(&spIProductOnReference), "QKTPsnTreeUtil::GetReferencePsnNode");
  // The part number identifies the product, so a difference is traced but not written. With
  // "P-100" in CATIA and "P-200" from the PDM the call returns OK, reports no change and leaves
  // "P-100" in place.
  if (PsnAttrType == QKT_PSNATTR_PARTNUMBER) {
    const CATUnicodeString usCurrent = spIProductOnReference->GetPartNumber();
    if (usCurrent != usValue) {
      QKT_TRACE(usHead + "<" + usCurrent + "> -> <" + usValue + ">");
      QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::SetStdCatiaAttribute -> not setting the CATIA part number to '" + usValue +
                "' because it is an identifying attribute.");
    } else {
      QKT_TRACE(usHead + "<" + usCurrent + "> / <" + usValue + "> (same).");
    }
    if (pbChanged) *pbChanged = 0;
    QKT_RETURN_OK;
  }
  // Despite the variable's name these are the properties of the reference, so a change shows in
  // all instances that share it.
  CATIPrdProperties_var spIPrdPropertiesOnThis(spIProductOnReference);
  QKT_CHECK_VAR(spIPrdPropertiesOnThis);
  CATUnicodeString usCurrent;
  HRESULT hr = E_FAIL;
  // The default case stands for the revision because the types handled above have already
  // returned. A new type inside the QKT_PSNATTR range needs its own case in this switch and in the
  // one that writes, or it would read and overwrite the revision.
  switch (PsnAttrType) {
    case QKT_PSNATTR_NOMENCLATURE: hr = spIPrdPropertiesOnThis->GetNomenclature(usCurrent); break;
    case QKT_PSNATTR_DESCRIPTIONREFERENCE: hr = spIPrdPropertiesOnThis->GetDescriptionRef(usCurrent); break;
    case QKT_PSNATTR_DEFINITION: hr = spIPrdPropertiesOnThis->GetDefinition(usCurrent); break;
    default: hr = spIPrdPropertiesOnThis->GetRevision(usCurrent); break;
  }
  QKT_CHECK_HR(hr, "spIPrdPropertiesOnThis->Get");
  if (usCurrent == usValue) {
    QKT_TRACE(usHead + "<" + usCurrent + "> / <" + usValue + "> (same).");
    if (pbChanged) *pbChanged = 0;
    QKT_RETURN_OK;
  }
  QKT_TRACE(usHead + "<" + usCurrent + "> -> <" + usValue + ">");
  switch (PsnAttrType) {
    case QKT_PSNATTR_NOMENCLATURE: hr = spIPrdPropertiesOnThis->SetNomenclature(usValue); break;
    case QKT_PSNATTR_DESCRIPTIONREFERENCE: hr = spIPrdPropertiesOnThis->SetDescriptionRef(usValue); break;
    case QKT_PSNATTR_DEFINITION: hr = spIPrdPropertiesOnThis->SetDefinition(usValue); break;
    default: hr = spIPrdPropertiesOnThis->SetRevision(usValue); break;
  }
  QKT_CHECK_HR(hr, "spIPrdPropertiesOnThis->Set");
  // Set before the document is looked for: the attribute has changed even if no document can be
  // marked.
  if (pbChanged) *pbChanged = 1;
  // The reference is looked up again after the write, and the document to mark is taken from this
  // fresh result.
  QKT_CHECK_HR(findReference(&spIProductOnReference), "QKTPsnTreeUtil::GetReferencePsnNode");
  CATDocument* pDocument = NULL;
  if (SUCCEEDED(QKTDocUtil::DvzGetDocForProduct(spIProductOnReference, spIProductOnReference->GetPartNumber(),
                                                &pDocument)) &&
      pDocument) {
    pDocument->SetDirty(TRUE);
  } else {
    // As with the instance description, the written value stands when no document is found; only
    // the dirty mark is left out.
    CATError::CATCleanLastError();
    QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::SetStdCatiaAttribute -> could not retrieve document, not setting it dirty !");
  }
  QKT_RETURN_OK;
}
