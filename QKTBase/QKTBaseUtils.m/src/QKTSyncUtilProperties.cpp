// Reference properties and user-defined properties carried from the PDM into CATIA, the record
// of the reference-property differences that were not written, and the documents whose unsaved
// changes a structure load keeps.
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "CATDocument.h"
#include "CATError.h"
#include "CATIDocId.h"
#include "CATIPersistent.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFileUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSyncUtil.h"
#include "QKTTraceUtil.h"

CATListValCATUnicodeString QKTSyncUtil::m_RefCatiaAttrNames;
CATListValCATUnicodeString QKTSyncUtil::m_CurrentPsnNodeRefCatiaAttrValues;
CATListValCATUnicodeString QKTSyncUtil::m_QktNodeRefCatiaAttrValues;
CATListValCATBaseUnknown_var QKTSyncUtil::m_RefCatiaAttrPsnNodes;

namespace {

void ForgetRefCatiaAttrInformation() { (void)QKTSyncUtil::ResetRefCatiaAttrInformation(); }  // always succeeds
const QKTProcessStateRegistration s_RefCatiaAttrInformationRegistration(&ForgetRefCatiaAttrInformation);

const char* const kUserDefinedProperties = "CatiaUDPNames";

// The standard reference properties in the order they are handled, with the attribute type
// QKTIPsnNode::SetStdCatiaAttribute writes them with (0: never written, it identifies the product).
struct StdProperty {
  const char* usName;
  int iAttributeType;
  HRESULT (*GetPdmValue)(const QKTIPdmNode_var&, CATUnicodeString*);
};

HRESULT GetPartNumberFromPdm(const QKTIPdmNode_var& spIPdmNode, CATUnicodeString* pusPartNumber) {
  return QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, pusPartNumber, 0, 1);
}

const StdProperty s_StdProperties[] = {
    {"Nomenclature", 2, &QKTInfoUtil::GetCatiaNomenclatureFromPdm},
    {"Definition", 4, &QKTInfoUtil::GetCatiaDefinitionFromPdm},
    {"Revision", 5, &QKTInfoUtil::GetCatiaRevisionFromPdm},
    {"DescriptionReference", 3, &QKTInfoUtil::GetCatiaReferenceDescriptionFromPdm},
    {"PartNumber", 0, &GetPartNumberFromPdm},
};

const StdProperty* FindStdProperty(const CATUnicodeString& usName) {
  for (const StdProperty& Property : s_StdProperties)
    if (usName == Property.usName) return &Property;
  return NULL;
}

unsigned char IsLoadStructureContext(const CATUnicodeString& usContext) {
  return usContext == usLOAD_STRUCTURE || usContext == usNEW_QKT_NODE || usContext == usOPEN_SELECTED_BNDBOX;
}

// The identifiers of the documents that held unsaved changes when the running structure load
// began; empty outside a load. A document's identifier is never given to another document.
std::unordered_set<std::string>& RememberedDocuments() {
  static std::unordered_set<std::string> s_Identifiers;
  return s_Identifiers;
}
// The names of the exchange-map files the user kept over the PDM's in the running load.
std::unordered_set<std::string>& FilesKeptByUser() {
  static std::unordered_set<std::string> s_FileNames;
  return s_FileNames;
}
// Of the products of the remembered documents whose children a record listed when the load
// began: the product's part number, and the infos ("<part number>/<instance name>") the record
// listed then (the load takes links, and with them entries of the record, away as it goes).
std::unordered_map<std::string, std::unordered_set<std::string>>& ChildrenRecordedAtStart() {
  static std::unordered_map<std::string, std::unordered_set<std::string>> s_Children;
  return s_Children;
}
// The identifiers of the documents whose values, newer than their part's, the running structure
// load kept: the load's later instances of such a document keep them too, though the first one
// marked the document changed.
std::unordered_set<std::string>& DocumentsKeptNewer() {
  static std::unordered_set<std::string> s_Identifiers;
  return s_Identifiers;
}
// By item key, the nomenclature, definition and reference description its node held when the
// session last tied a product to the item (RecordValuesTiedToItem).
std::unordered_map<std::string, std::vector<std::pair<CATUnicodeString, CATUnicodeString>>>& ValuesTiedToItems() {
  static std::unordered_map<std::string, std::vector<std::pair<CATUnicodeString, CATUnicodeString>>> s_Values;
  return s_Values;
}
void ForgetValuesTiedToItems() { ValuesTiedToItems().clear(); }
const QKTProcessStateRegistration s_ValuesTiedRegistration(&ForgetValuesTiedToItems);
void ForgetRememberedDocuments() {
  RememberedDocuments().clear();
  DocumentsKeptNewer().clear();
  FilesKeptByUser().clear();
  ChildrenRecordedAtStart().clear();
}
const QKTProcessStateRegistration s_RememberedDocumentsRegistration(&ForgetRememberedDocuments);

// The names of the files the running structure load could not bring; empty outside a load.
std::unordered_set<std::string>& FilesNotLoaded() {
  static std::unordered_set<std::string> s_FileNames;
  return s_FileNames;
}
void ForgetFilesNotLoadedState() { FilesNotLoaded().clear(); }
const QKTProcessStateRegistration s_FilesNotLoadedRegistration(&ForgetFilesNotLoadedState);

HRESULT GetDocumentIdentifier(CATDocument* pDocument, CATUnicodeString* pusIdentifier) {
  QKT_ASSERT(pDocument != NULL);
  CATIDocId* pDocId = NULL;
  QKT_CHECK_HR(pDocument->GetDocId(&pDocId), "pDocument->GetDocId");
  QKT_ASSERT(pDocId != NULL);
  const HRESULT hr = pDocId->GetIdentifier(*pusIdentifier);
  pDocId->Release();
  QKT_CHECK_HR(hr, "pDocId->GetIdentifier");
  return S_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Documents with unsaved changes through a structure load
// ---------------------------------------------------------------------------------------------

HRESULT QKTSyncUtil::RememberDocumentsWithUnsavedChanges() {
  QKTDebugUtil debug("QKTSyncUtil::RememberDocumentsWithUnsavedChanges", 0);
  ForgetRememberedDocuments();
  const CATListPtrCATDocument* pDocuments = ListDocuments();
  if (pDocuments == NULL) QKT_RETURN_OK;  // no session: no document
  for (int i = 1; i <= pDocuments->Size(); ++i) {
    CATDocument* pDocument = (*pDocuments)[i];
    QKT_ASSERT(pDocument != NULL);
    CATIPersistent_var spIPersistent(pDocument);
    if (!spIPersistent || !spIPersistent->Dirty()) continue;
    CATUnicodeString usIdentifier;
    QKT_CHECK_HR(GetDocumentIdentifier(pDocument, &usIdentifier), "GetDocumentIdentifier");
    QKT_TRACE("QKTSyncUtil::RememberDocumentsWithUnsavedChanges -> [" + pDocument->StorageName() +
              "] holds unsaved changes");
    RememberedDocuments().insert(usIdentifier.StdString());
    CATIProduct_var spIProductOnRoot;
    CATListValCATUnicodeString Recorded;
    unsigned char bRecorded = 0;
    if (SUCCEEDED(QKTDocUtil::GetDocumentRootProduct(*pDocument, &spIProductOnRoot)) && !!spIProductOnRoot &&
        spIProductOnRoot->GetPartNumber() != "" &&
        SUCCEEDED(g_QKTLoadManager.ChildInstanceInfosAreRecorded(spIProductOnRoot->GetPartNumber(), &bRecorded)) &&
        bRecorded &&
        SUCCEEDED(g_QKTLoadManager.GetChildInstanceInfosAtLoad(spIProductOnRoot->GetPartNumber(), &Recorded))) {
      std::unordered_set<std::string>& Children = ChildrenRecordedAtStart()[spIProductOnRoot->GetPartNumber().StdString()];
      for (int r = 1; r <= Recorded.Size(); ++r) Children.insert(Recorded[r].StdString());
    }
    CATError::CATCleanLastError();  // no product or no record: its children are not told apart
  }
  QKT_RETURN_OK;
}

int QKTSyncUtil::ChildRecordedWhenLoadBegan(const CATUnicodeString& iusParentPartNumber,
                                            const CATUnicodeString& iusInstanceName) {
  const auto found = ChildrenRecordedAtStart().find(iusParentPartNumber.StdString());
  if (found == ChildrenRecordedAtStart().end()) return -1;
  return found->second.count((iusParentPartNumber + "/" + iusInstanceName).StdString()) ? 1 : 0;
}

void QKTSyncUtil::ForgetDocumentsWithUnsavedChanges() { ForgetRememberedDocuments(); }

void QKTSyncUtil::RecordValuesTiedToItem(const QKTIPdmNode_var& ispIPdmNode) {
  if (!ispIPdmNode) return;
  std::vector<std::pair<CATUnicodeString, CATUnicodeString>> Values;
  for (const char* pName : {"CatiaNomenclature", "CatiaDefinition", "CatiaDescriptionReference"}) {
    CATUnicodeString usValue;
    unsigned char bFound = 0;
    if (SUCCEEDED(ispIPdmNode->GetQktInfoAttr(pName, &usValue, 0, &bFound, 1)) && bFound)
      Values.emplace_back(CATUnicodeString(pName), usValue);
    CATError::CATCleanLastError();  // no entry: nothing of it tied
  }
  const CATUnicodeString usKey = ispIPdmNode->GetPdmKey();
  if (usKey == "") return;
  QKT_TRACE("QKTSyncUtil::RecordValuesTiedToItem -> " + usKey);
  ValuesTiedToItems()[usKey.StdString()] = std::move(Values);
}

bool QKTSyncUtil::GetValuesTiedToItem(const CATUnicodeString& iusKey,
                                      std::vector<std::pair<CATUnicodeString, CATUnicodeString>>* oValues) {
  const auto found = ValuesTiedToItems().find(iusKey.StdString());
  if (found == ValuesTiedToItems().end()) return false;
  if (oValues) *oValues = found->second;
  return true;
}

void QKTSyncUtil::RememberFileKeptByUser(const CATUnicodeString& iusFileName) {
  QKT_TRACE("QKTSyncUtil::RememberFileKeptByUser -> [" + iusFileName + "] keeps the user's values");
  FilesKeptByUser().insert(iusFileName.StdString());
}

void QKTSyncUtil::RememberFilesNotLoaded(const CATListValCATUnicodeString& iFileNames) {
  for (int i = 1; i <= iFileNames.Size(); ++i) FilesNotLoaded().insert(iFileNames[i].StdString());
}

void QKTSyncUtil::ForgetFilesNotLoaded() { ForgetFilesNotLoadedState(); }

unsigned char QKTSyncUtil::IsFileNotLoaded(const CATUnicodeString& iusFileName) {
  return FilesNotLoaded().count(iusFileName.StdString()) ? 1 : 0;
}

HRESULT QKTSyncUtil::HoldsRememberedUnsavedChanges(const CATIProduct_var& spIProduct, const unsigned char& bInstance,
                                                   unsigned char* pbRemembered) {
  QKTDebugUtil debug("QKTSyncUtil::HoldsRememberedUnsavedChanges", 0);
  QKT_ASSERT(pbRemembered != NULL);
  *pbRemembered = 0;
  if (RememberedDocuments().empty() && FilesKeptByUser().empty()) QKT_RETURN_OK;
  QKT_CHECK_VAR(spIProduct);
  CATIProduct_var spIProductOnHolder = spIProduct;
  if (bInstance) {
    QKTIPsnNode_var spIPsnNode(spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    CATIProduct_var spIProductOnFather;
    if (FAILED(spIPsnNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) {
      CATError::CATCleanLastError();  // a root is no instance: no document holds one
      QKT_RETURN_OK;
    }
    spIProductOnHolder = spIProductOnFather->GetReferenceProduct();
    QKT_CHECK_VAR(spIProductOnHolder);
  }
  CATDocument* pDocument = NULL;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spIProductOnHolder, &pDocument, 0, 0),
               "QKTPsnTreeUtil::GetDocumentPtrFromPsnNode");
  CATUnicodeString usIdentifier;
  QKT_CHECK_HR(GetDocumentIdentifier(pDocument, &usIdentifier), "GetDocumentIdentifier");
  *pbRemembered = RememberedDocuments().count(usIdentifier.StdString()) ? 1 : 0;
  if (!*pbRemembered && !FilesKeptByUser().empty()) {
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), &usFileName),
                 "QKTFileUtil::GetFileNameFromPathString");
    *pbRemembered = FilesKeptByUser().count(usFileName.StdString()) ? 1 : 0;
  }
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Record of unwritten differences
// ---------------------------------------------------------------------------------------------

HRESULT QKTSyncUtil::ResetRefCatiaAttrInformation() {
  if (m_RefCatiaAttrNames.Size()) m_RefCatiaAttrNames.RemoveAll();
  if (m_CurrentPsnNodeRefCatiaAttrValues.Size()) m_CurrentPsnNodeRefCatiaAttrValues.RemoveAll();
  if (m_QktNodeRefCatiaAttrValues.Size()) m_QktNodeRefCatiaAttrValues.RemoveAll();
  if (m_RefCatiaAttrPsnNodes.Size()) m_RefCatiaAttrPsnNodes.RemoveAll();
  return S_OK;
}

HRESULT QKTSyncUtil::GetRefCatiaAttrInformation(CATListValCATUnicodeString* pRefCatiaAttrNames,
                                                CATListValCATUnicodeString* pCurrentPsnNodeRefCatiaAttrValues,
                                                CATListValCATUnicodeString* pQktNodeRefCatiaAttrValues,
                                                CATListValCATBaseUnknown_var* pRefCatiaAttrPsnNodes,
                                                const unsigned char& bReset) {
  QKTDebugUtil debug("QKTSyncUtil::GetRefCatiaAttrInformation", 0);
  if (pRefCatiaAttrNames) *pRefCatiaAttrNames = m_RefCatiaAttrNames;
  if (pCurrentPsnNodeRefCatiaAttrValues) *pCurrentPsnNodeRefCatiaAttrValues = m_CurrentPsnNodeRefCatiaAttrValues;
  if (pQktNodeRefCatiaAttrValues) *pQktNodeRefCatiaAttrValues = m_QktNodeRefCatiaAttrValues;
  if (pRefCatiaAttrPsnNodes) *pRefCatiaAttrPsnNodes = m_RefCatiaAttrPsnNodes;
  if (bReset) QKT_CHECK_HR(ResetRefCatiaAttrInformation(), "ResetRefCatiaAttrInformation");
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Reference properties
// ---------------------------------------------------------------------------------------------

HRESULT QKTSyncUtil::SetReferenceProperties(QKTIPdmNode_var spIPdmNodeOnQktInfoNode,
                                            CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTSyncUtil::SetReferenceProperties", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktInfoNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);

  // A reference that is not loaded has nothing to compare: nothing is loaded for it.
  CATIProduct_var spIProductOnReference;
  if (FAILED(QKTPsnTreeUtil::GetReferencePsnNode(*pspIProductOnPsnNode, &spIProductOnReference, 0, 0)) ||
      !spIProductOnReference) {
    QKT_TRACE("QKTSyncUtil::SetReferenceProperties -> reference not loaded -> nothing to do");
    QKT_RETURN_OK;
  }
  // Whatever the product keeps of its own below, the session read these values of the item now.
  RecordValuesTiedToItem(spIPdmNodeOnQktInfoNode);
  QKTIPsnNode_var spIPsnNodeOnReference(spIProductOnReference);
  QKT_CHECK_VAR(spIPsnNodeOnReference);
  unsigned char bIsDirty = 0;
  QKT_CHECK_HR(spIPsnNodeOnReference->DocumentIsDirty(&bIsDirty, NULL), "spIPsnNodeOnReference->DocumentIsDirty");
  // The user's unsaved changes in a document that the running load keeps stay as they are:
  // nothing is written, recorded or marked.
  unsigned char bKeptByLoad = 0;
  QKT_CHECK_HR(HoldsRememberedUnsavedChanges(spIProductOnReference, 0, &bKeptByLoad), "HoldsRememberedUnsavedChanges");
  if (bKeptByLoad) {
    QKT_TRACE("QKTSyncUtil::SetReferenceProperties -> [" + spIProductOnReference->GetPartNumber() +
              "] keeps the unsaved changes of its document -> nothing written");
    QKT_RETURN_OK;
  }

  unsigned char bModified = 0, bChecked = 0;
  std::string ReferenceIdentifier;
  CATDocument* pReferenceDocument = NULL;
  CATUnicodeString usReferenceIdentifier;
  if (SUCCEEDED(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spIProductOnReference, &pReferenceDocument, 1, 0)) &&
      pReferenceDocument != NULL && SUCCEEDED(GetDocumentIdentifier(pReferenceDocument, &usReferenceIdentifier)))
    ReferenceIdentifier = usReferenceIdentifier.StdString();
  CATError::CATCleanLastError();  // no document known: kept only while it is unchanged
  const bool bKeptBefore = ReferenceIdentifier != "" && DocumentsKeptNewer().count(ReferenceIdentifier) > 0;
  const bool bKeepNewer =
      (!bIsDirty || bKeptBefore) && DocumentNewerThanPart(spIPdmNodeOnQktInfoNode, spIProductOnReference);
  CATListValCATUnicodeString KeptNewer;
  for (const StdProperty& Property : s_StdProperties)
    QKT_CHECK_HR(SetReferenceProperty(spIPdmNodeOnQktInfoNode, Property.usName, bIsDirty, &spIProductOnReference,
                                      &bModified, &bChecked, bKeepNewer ? &KeptNewer : NULL),
                 "SetReferenceProperty");
  if (KeptNewer.Size() > 0 && bKeptBefore) {
    // Another instance of the document kept them already and named them.
    bModified = 1;
  } else if (KeptNewer.Size() > 0) {
    // Nothing of the document is replaced; the user reads what was kept, and the document is
    // marked changed so that the next update carries the values to the part.
    if (ReferenceIdentifier != "") DocumentsKeptNewer().insert(ReferenceIdentifier);
    CATUnicodeString usFileName, usValues;
    CATDocument* pKeptDocument = NULL;
    QKT_CHECK_HR(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spIProductOnReference, &pKeptDocument, 1, 0),
                 "QKTPsnTreeUtil::GetDocumentPtrFromPsnNode");
    QKT_ASSERT(pKeptDocument != NULL);
    QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(pKeptDocument->StorageName(), &usFileName),
                 "QKTFileUtil::GetFileNameFromPathString");
    for (int i = 1; i <= KeptNewer.Size(); ++i) usValues += (i > 1 ? "; " : "") + KeptNewer[i];
    CATUnicodeString usItem;
    if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnQktInfoNode, &usItem, 0, 0)) || usItem == "") {
      CATError::CATCleanLastError();
      usItem = spIProductOnReference->GetPartNumber();
    }
    QKTInformation* pKept = new (std::nothrow) QKTInformation("QKTSyncUtil.NewerDocumentValuesKept_2361", "QKTUserMessages");
    if (!pKept) return QKTReturnAssertionFailed("pKept != NULL", __LINE__, __FILE__);
    pKept->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, usItem, usValues});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pKept),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    bModified = 1;
  }
  unsigned char bHasUserDefinedProperties = 0;
  QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNodeOnQktInfoNode, kUserDefinedProperties,
                                                      &bHasUserDefinedProperties, 1),
               "QKTInfoUtil::QktInfoAttributeIsDefined");
  if (bHasUserDefinedProperties)
    QKT_CHECK_HR(SetReferenceProperty(spIPdmNodeOnQktInfoNode, kUserDefinedProperties, bIsDirty,
                                      &spIProductOnReference, &bModified, &bChecked),
                 "SetReferenceProperty");

  if (bModified) {
    CATDocument* pDocument = NULL;
    QKT_CHECK_HR(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spIProductOnReference, &pDocument, 1, 0),
                 "QKTPsnTreeUtil::GetDocumentPtrFromPsnNode");
    QKT_ASSERT(pDocument != NULL);
    pDocument->SetDirty(TRUE);
  }
  if (bChecked)
    QKT_CHECK_HR(spIPsnNodeOnReference->SetReferenceCatiaAttrsChecked(1),
                 "spIPsnNodeOnReference->SetReferenceCatiaAttrsChecked");
  QKT_RETURN_OK;
}

bool QKTSyncUtil::DocumentNewerThanPart(const QKTIPdmNode_var& spIPdmNodeOnPart,
                                        const CATIProduct_var& spIProductOnReference) {
  if (!QKTPdmSessionUtil::UseBomPartStructure() || !spIPdmNodeOnPart || !spIProductOnReference) return false;
  QKTILinkToQkt_var spILinkToQkt(spIProductOnReference);
  if (!spILinkToQkt) return false;
  unsigned char bFileExists = 0;
  QKTIPdmNode_var spIPdmNodeOnFile;
  if (FAILED(spILinkToQkt->CatiaFilePdmNodeExists(&bFileExists, &spIPdmNodeOnFile)) || !bFileExists ||
      !spIPdmNodeOnFile) {
    CATError::CATCleanLastError();  // no file item known: nothing to compare with
    return false;
  }
  // The part's own values are compared only with a part that is not the file item itself.
  if (spIPdmNodeOnFile->GetPdmKey() == spIPdmNodeOnPart->GetPdmKey()) return false;
  CATUnicodeString usSentBy, usUser;
  (void)QKTInfoUtil::GetLastUpdateUserFromPdm(spIPdmNodeOnFile, &usSentBy);  // not said: empty
  (void)QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);  // always succeeds
  return usSentBy != "" && usSentBy == usUser;
}

HRESULT QKTSyncUtil::SetReferenceProperty(QKTIPdmNode_var spIPdmNodeOnQktInfoNode,
                                          const CATUnicodeString& usPropertyName,
                                          unsigned char bReferenceDocumentIsDirty,
                                          CATIProduct_var* pspIProductOnPsnNode, unsigned char* pbModified,
                                          unsigned char* pbSetRefAttrCheckedFlag,
                                          CATListValCATUnicodeString* pKeptNewer) {
  QKTDebugUtil debug("QKTSyncUtil::SetReferenceProperty", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktInfoNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  QKT_ASSERT(pbModified != NULL);
  QKT_ASSERT(pbSetRefAttrCheckedFlag != NULL);
  const StdProperty* pStdProperty = FindStdProperty(usPropertyName);
  const unsigned char bUserDefined = usPropertyName == kUserDefinedProperties;
  QKT_ASSERT(pStdProperty != NULL || bUserDefined);

  CATIProduct_var spIProductOnReference;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetReferencePsnNode(*pspIProductOnPsnNode, &spIProductOnReference, 0, 0),
               "QKTPsnTreeUtil::GetReferencePsnNode");
  QKT_CHECK_VAR(spIProductOnReference);
  const unsigned char bIsPartNumber = pStdProperty && pStdProperty->iAttributeType == 0;

  CATUnicodeString usPdmValue, usCurrentValue;
  if (pStdProperty) {
    // An entry that is missing leaves the CATIA value alone. An empty entry is a value, except
    // for the part number, which identifies the product and is never empty.
    const CATUnicodeString usEntryName = CATUnicodeString("Catia") + usPropertyName;
    unsigned char bDefined = 0;
    QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNodeOnQktInfoNode, usEntryName, &bDefined,
                                                        bIsPartNumber ? 0 : 1),
                 "QKTInfoUtil::QktInfoAttributeIsDefined");
    if (!bDefined) QKT_RETURN_OK;
    if (!bIsPartNumber) {
      // Only values that the PDM hands to CATIA: no direction, or "PdmToCad".
      CATUnicodeString usDirection;
      QKT_CHECK_HR(spIPdmNodeOnQktInfoNode->GetQktInfoAttrXmlAttrVal(usEntryName, "direction", &usDirection),
                   "spIPdmNodeOnQktInfoNode->GetQktInfoAttrXmlAttrVal");
      if (usDirection != "" && usDirection != "PdmToCad") QKT_RETURN_OK;
    }
    QKT_CHECK_HR(pStdProperty->GetPdmValue(spIPdmNodeOnQktInfoNode, &usPdmValue), "GetPdmValue");
    QKT_CHECK_HR(GetCatiaNodeRefPropValue(spIProductOnReference, usPropertyName, &usCurrentValue),
                 "GetCatiaNodeRefPropValue");
    if (usPdmValue == usCurrentValue) QKT_RETURN_OK;
    if (pKeptNewer && !bIsPartNumber && pStdProperty->iAttributeType != 5) {
      // The document's value is the newer one: kept, and named for the user. (The revision is
      // the PDM's to give: a new revision of the part comes into the document.)
      pKeptNewer->Append(usPropertyName + " \"" + usCurrentValue + "\" (the item: \"" + usPdmValue + "\")");
      *pbSetRefAttrCheckedFlag = 1;
      QKT_RETURN_OK;
    }
    if (bIsPartNumber && QKTPdmSessionUtil::UseBomPartStructure()) {
      // A standard part keeps its own part number in a BOM structure.
      unsigned char bIsStandardPart = 0;
      const HRESULT hr = QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute(spIProductOnReference,
                                                                                  &bIsStandardPart);
      QKT_CHECK_HR_TRACE(hr, "QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute");
      if (SUCCEEDED(hr) && bIsStandardPart) QKT_RETURN_OK;
    }
  }

  unsigned char bWritePsnNodeStdProps = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetWritePsnNodeStdProps(&bWritePsnNodeStdProps),
               "QKTGlobVarsUtil::GetWritePsnNodeStdProps");
  QKTIPsnNode_var spIPsnNode(*pspIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNode);
  CATUnicodeString usPsnNodeType;
  QKT_CHECK_HR(spIPsnNode->GetPsnNodeType(&usPsnNodeType, NULL), "spIPsnNode->GetPsnNodeType");
  if (usPsnNodeType == usBROKENLINK) {
    *pbSetRefAttrCheckedFlag = 1;
    QKT_RETURN_OK;
  }

  unsigned char bChecked = 0;
  QKT_CHECK_HR(spIPsnNode->GetReferenceCatiaAttrsChecked(&bChecked), "spIPsnNode->GetReferenceCatiaAttrsChecked");
  CATUnicodeString usContext;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetSynchronizeContext(&usContext), "QKTGlobVarsUtil::GetSynchronizeContext");
  const unsigned char bNodeHasNotBeenTouchedYet = !bReferenceDocumentIsDirty;
  const unsigned char bIsLoadStructureContext = IsLoadStructureContext(usContext);
  const unsigned char bIsPart = usPsnNodeType == usCATPART;
  const unsigned char bWriteCatiaStdPropertiesToPsnNode =
      bNodeHasNotBeenTouchedYet ||
      (bWritePsnNodeStdProps && (usPsnNodeType == usCATPRODUCT || usPsnNodeType == usDVZARCHIVE)) ||
      (bWritePsnNodeStdProps && bIsPart && bChecked) || bIsLoadStructureContext;

  const CATUnicodeString usDecision =
      CATUnicodeString(" - bNodeHasNotBeenTouchedYet:") + QKTTraceUtil::GetBooleanString(bNodeHasNotBeenTouchedYet) +
      ", bWriteCatiaStdPropertiesToPsnNode:" + QKTTraceUtil::GetBooleanString(bWriteCatiaStdPropertiesToPsnNode);
  const CATUnicodeString usWhat =
      CATUnicodeString("QKTSyncUtil::SetReferenceProperty -> [") + usPropertyName +
      (bUserDefined ? CATUnicodeString("]") : CATUnicodeString("]/[") + usPdmValue + "]");

  if (bWriteCatiaStdPropertiesToPsnNode) {
    if (bUserDefined) {
      QKT_TRACE(usWhat);
      QKT_CHECK_HR(SetUserDefinedProperties(spIPdmNodeOnQktInfoNode, pspIProductOnPsnNode, pbModified),
                   "SetUserDefinedProperties");
    } else {
      QKT_TRACE(usWhat + usDecision + ", bIsLoadStructureContext:" +
                QKTTraceUtil::GetBooleanString(bIsLoadStructureContext) + " -> setting property");
      QKT_CHECK_HR(SetCatiaNodeRefPropValue(usPropertyName, usPdmValue, &spIProductOnReference),
                   "SetCatiaNodeRefPropValue");
      // The part number is never written, but its difference marks the document changed all the
      // same, so that the next update of the PDM carries it.
      *pbModified = 1;
    }
    *pbSetRefAttrCheckedFlag = 1;
    QKT_RETURN_OK;
  }

  QKT_TRACE(usWhat + usDecision + " -> not setting property");
  if (bIsPart && !bChecked) {
    if (!bUserDefined) {
      CATUnicodeString usUpperName = usPropertyName;
      usUpperName.ToUpper();
      m_RefCatiaAttrNames.Append(usUpperName);
      m_CurrentPsnNodeRefCatiaAttrValues.Append(usCurrentValue);
      m_QktNodeRefCatiaAttrValues.Append(usPdmValue);
      m_RefCatiaAttrPsnNodes.Append(CATBaseUnknown_var(*pspIProductOnPsnNode));
    }
    *pbSetRefAttrCheckedFlag = 1;
  }
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::GetCatiaNodeRefPropValue(const CATIProduct_var& spIProductOnReference,
                                              const CATUnicodeString& usPropertyName,
                                              CATUnicodeString* pusPropertyValue) {
  QKTDebugUtil debug("QKTSyncUtil::GetCatiaNodeRefPropValue", 0);
  QKT_CHECK_VAR(spIProductOnReference);
  QKT_ASSERT(pusPropertyValue != NULL);
  const StdProperty* pStdProperty = FindStdProperty(usPropertyName);
  QKT_ASSERT(pStdProperty != NULL);
  if (pStdProperty->iAttributeType == 0) {
    *pusPropertyValue = spIProductOnReference->GetPartNumber();
    QKT_RETURN_OK;
  }
  CATIPrdProperties_var spIPrdProperties(spIProductOnReference);
  QKT_CHECK_VAR(spIPrdProperties);
  switch (pStdProperty->iAttributeType) {
    case 2:
      QKT_CHECK_HR(spIPrdProperties->GetNomenclature(*pusPropertyValue), "spIPrdProperties->GetNomenclature");
      break;
    case 4:
      QKT_CHECK_HR(spIPrdProperties->GetDefinition(*pusPropertyValue), "spIPrdProperties->GetDefinition");
      break;
    case 5:
      QKT_CHECK_HR(spIPrdProperties->GetRevision(*pusPropertyValue), "spIPrdProperties->GetRevision");
      break;
    default:
      QKT_CHECK_HR(spIPrdProperties->GetDescriptionRef(*pusPropertyValue), "spIPrdProperties->GetDescriptionRef");
      break;
  }
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::SetCatiaNodeRefPropValue(const CATUnicodeString& usPropertyName,
                                              const CATUnicodeString& usPropertyValue,
                                              CATIProduct_var* pspIProductOnReference) {
  QKTDebugUtil debug("QKTSyncUtil::SetCatiaNodeRefPropValue", 0);
  QKT_ASSERT(pspIProductOnReference != NULL);
  QKT_CHECK_VAR(*pspIProductOnReference);
  const StdProperty* pStdProperty = FindStdProperty(usPropertyName);
  QKT_ASSERT(pStdProperty != NULL);
  QKTIPsnNode_var spIPsnNode(*pspIProductOnReference);
  QKT_CHECK_VAR(spIPsnNode);
  if (pStdProperty->iAttributeType == 0) {
    QKT_TRACE(CATUnicodeString("QKTSyncUtil::SetCatiaNodeRefPropValue -> not setting the CATIA part number to '") +
              usPropertyValue + "' because it is an identifying attribute.");
    QKT_RETURN_OK;
  }
  unsigned char bLoadShapeRep = 0;
  QKT_CHECK_HR(spIPsnNode->SetStdCatiaAttribute(pStdProperty->iAttributeType, usPropertyValue, NULL, &bLoadShapeRep),
               "spIPsnNode->SetStdCatiaAttribute");
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::GetPdmReferenceObjectNode(const QKTIPdmNode_var& spIPdmNodeOnProdStrucNode,
                                               QKTIPdmNode_var* pspIPdmNodeOnRefObjNode) {
  QKTDebugUtil debug("QKTSyncUtil::GetPdmReferenceObjectNode", 0);
  QKT_CHECK_VAR(spIPdmNodeOnProdStrucNode);
  QKT_ASSERT(pspIPdmNodeOnRefObjNode != NULL);
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnProdStrucNode);
  if (!spIPdmRelNode) {
    *pspIPdmNodeOnRefObjNode = spIPdmNodeOnProdStrucNode;
    QKT_RETURN_OK;
  }
  QKTIPdmObjNode_var spIPdmObjNodeOnRight;
  QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight), "spIPdmRelNode->GetRightObject");
  QKTIPdmNode_var spIPdmNodeOnRight(spIPdmObjNodeOnRight);
  QKT_CHECK_VAR(spIPdmNodeOnRight);
  *pspIPdmNodeOnRefObjNode = spIPdmNodeOnRight;
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::CheckCatiaReferenceProperties(QKTIPdmNode_var spIPdmNodeOnProdStrucNode,
                                                   CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTSyncUtil::CheckCatiaReferenceProperties", 0);
  QKT_CHECK_VAR(spIPdmNodeOnProdStrucNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  QKTIPdmNode_var spIPdmNodeOnRefObjNode;
  QKT_CHECK_HR(GetPdmReferenceObjectNode(spIPdmNodeOnProdStrucNode, &spIPdmNodeOnRefObjNode),
               "GetPdmReferenceObjectNode");
  QKT_CHECK_VAR(spIPdmNodeOnRefObjNode);
  if (FAILED(SetReferenceProperties(spIPdmNodeOnRefObjNode, pspIProductOnPsnNode)))
    QKT_TRACE("QKTSyncUtil::CheckCatiaReferenceProperties -> SetReferenceProperties !");
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::SetPdmInformationToPsnFileNode(CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTSyncUtil::SetPdmInformationToPsnFileNode", 0);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  QKTILinkToQkt_var spILinkToQkt(*pspIProductOnPsnNode);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bCatiaFilePdmNodeExists = 0;
  QKTIPdmNode_var spIPdmNodeOnCatiaFile;
  QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bCatiaFilePdmNodeExists, &spIPdmNodeOnCatiaFile),
               "spILinkToQkt->CatiaFilePdmNodeExists");
  QKT_ASSERT(bCatiaFilePdmNodeExists);
  QKT_CHECK_HR(CheckCatiaReferenceProperties(spIPdmNodeOnCatiaFile, pspIProductOnPsnNode),
               "CheckCatiaReferenceProperties");
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::CheckParentPartNumber(const CATIProduct_var& spIProductOnPsnNode,
                                           const QKTIRepNode_var& spIRepNodeOnQktNode) {
  QKTDebugUtil debug("QKTSyncUtil::CheckParentPartNumber", 0);
  QKT_CHECK_VAR(spIProductOnPsnNode);
  QKTIPsnNode_var spIPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNode);
  CATIProduct_var spIProductOnFather;
  if (FAILED(spIPsnNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) QKT_RETURN_OK;
  const CATUnicodeString usPartNumber = spIProductOnPsnNode->GetPartNumber();
  if (usPartNumber != "" && usPartNumber == spIProductOnFather->GetPartNumber() && !!spIRepNodeOnQktNode) {
    CATError* pWarning = QKTMessageUtil::PartNumberEqualToParentPartNumberWarning(
        usPartNumber, QKTTraceUtil::GetNodeString(spIRepNodeOnQktNode, 0));
    // The warning only informs the user; the list copies its text.
    (void)QKTGlobVarsUtil::AddMessageToInfoListDialog(pWarning);
    if (pWarning) pWarning->Release();
  }
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::SetRefCatiaPropsFromPdm(const QKTIRepNode_var& spIRepNodeOnQktNode,
                                             CATIProduct_var* pspIProductOnPsnNode,
                                             CATListValCATUnicodeString* pRefCatiaAttrNames,
                                             CATListValCATUnicodeString* pCurrentPsnNodeRefCatiaAttrValues,
                                             CATListValCATUnicodeString* pQktNodeRefCatiaAttrValues,
                                             CATListValCATBaseUnknown_var* pRefCatiaAttrPsnNodes,
                                             const unsigned char& bReset) {
  QKTDebugUtil debug("QKTSyncUtil::SetRefCatiaPropsFromPdm", 0);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  QKT_CHECK_HR_TRACE(CheckParentPartNumber(*pspIProductOnPsnNode, spIRepNodeOnQktNode), "CheckParentPartNumber");

  QKTIPdmNode_var spIPdmNode;
  if (!!spIRepNodeOnQktNode) {
    QKT_CHECK_HR(spIRepNodeOnQktNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNodeOnQktNode->GetPdmNode");
  } else {
    QKTILinkToQkt_var spILinkToQkt(*pspIProductOnPsnNode);
    QKT_CHECK_VAR(spILinkToQkt);
    unsigned char bExists = 0;
    if (QKTPdmSessionUtil::UseBomPartStructure())
      QKT_CHECK_HR(spILinkToQkt->ProdStrucPdmNodeExists(&bExists, &spIPdmNode, NULL),
                   "spILinkToQkt->ProdStrucPdmNodeExists");
    else
      QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bExists, &spIPdmNode),
                   "spILinkToQkt->CatiaFilePdmNodeExists");
    if (!bExists) QKT_RETURN_OK;
  }
  QKT_CHECK_HR(CheckCatiaReferenceProperties(spIPdmNode, pspIProductOnPsnNode), "CheckCatiaReferenceProperties");
  QKT_CHECK_HR(GetRefCatiaAttrInformation(pRefCatiaAttrNames, pCurrentPsnNodeRefCatiaAttrValues,
                                          pQktNodeRefCatiaAttrValues, pRefCatiaAttrPsnNodes, bReset),
               "GetRefCatiaAttrInformation");
  if (!QKTSchemaUtil::SetReadOnlyFlagIsSet()) QKT_RETURN_OK;

  if (!spIPdmNode) {
    QKT_TRACE("QKTSyncUtil::SetRefCatiaPropsFromPdm -> spIPdmNode == NULL_var -> can not set read-only attribute !");
    QKT_RETURN_OK;
  }
  QKTIPdmObjNode_var spIPdmObjNode;
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  if (!!spIPdmRelNode)
    QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNode), "spIPdmRelNode->GetRightObject");
  else
    spIPdmObjNode = spIPdmNode;
  QKT_CHECK_VAR(spIPdmObjNode);
  if (FAILED(UpdateCatDocReadOnlyFlag(spIPdmObjNode, pspIProductOnPsnNode)))
    QKT_TRACE("QKTSyncUtil::SetRefCatiaPropsFromPdm -> UpdateCatDocReadOnlyFlag !");
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// User-defined properties
// ---------------------------------------------------------------------------------------------

HRESULT QKTSyncUtil::SetUserDefinedProperties(QKTIPdmNode_var spIPdmNodeOnQktInfoNode,
                                              CATIProduct_var* pspIProductOnPsnNode, unsigned char* pbModified) {
  QKTDebugUtil debug("QKTSyncUtil::SetUserDefinedProperties", 0);
  QKT_CHECK_VAR(spIPdmNodeOnQktInfoNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  unsigned char bDefined = 0;
  QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNodeOnQktInfoNode, kUserDefinedProperties, &bDefined, 1),
               "QKTInfoUtil::QktInfoAttributeIsDefined");
  if (!bDefined) QKT_RETURN_OK;

  CATListValCATUnicodeString UsrDefPropsNameList, UsrDefPropsValueList, UsrDefPropsDisplayList,
      UsrDefPropsUpdateDirectionList;
  QKT_CHECK_HR(QKTInfoUtil::GetUserDefPropsFromPdm(spIPdmNodeOnQktInfoNode, &UsrDefPropsNameList,
                                                   &UsrDefPropsValueList, &UsrDefPropsDisplayList,
                                                   &UsrDefPropsUpdateDirectionList),
               "QKTInfoUtil::GetUserDefPropsFromPdm");
  QKT_ASSERT(UsrDefPropsDisplayList.Size() == UsrDefPropsValueList.Size());
  if (!UsrDefPropsDisplayList.Size()) QKT_RETURN_OK;

  CATIProduct_var spIProductOnReference = (*pspIProductOnPsnNode)->GetReferenceProduct();
  if (!spIProductOnReference) {
    QKT_TRACE("QKTSyncUtil::SetUserDefinedProperties -> no reference product -> nothing written");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(UpdateUserDefinedProperties(UsrDefPropsDisplayList, UsrDefPropsValueList,
                                           UsrDefPropsUpdateDirectionList, &spIProductOnReference, pbModified),
               "UpdateUserDefinedProperties");
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::UpdateUserDefinedProperties(const CATListValCATUnicodeString& UsrDefPropsDisplayList,
                                                 const CATListValCATUnicodeString& UsrDefPropsValueList,
                                                 const CATListValCATUnicodeString& UsrDefPropsUpdateDirectionList,
                                                 CATIProduct_var* pspIProductOnReference, unsigned char* pbModified) {
  QKTDebugUtil debug("QKTSyncUtil::UpdateUserDefinedProperties", 0);
  QKT_ASSERT(pspIProductOnReference != NULL);
  QKT_CHECK_VAR(*pspIProductOnReference);
  // The three lists come from one reading and are of one length; a shorter one is not read past.
  QKT_ASSERT(UsrDefPropsValueList.Size() >= UsrDefPropsDisplayList.Size());
  QKT_ASSERT(UsrDefPropsUpdateDirectionList.Size() >= UsrDefPropsDisplayList.Size());
  for (int i = 1; i <= UsrDefPropsDisplayList.Size(); ++i) {
    // "CadToPdm": the property flows from CATIA to the PDM only.
    if (UsrDefPropsUpdateDirectionList[i] == "CadToPdm") continue;
    QKT_CHECK_HR_TRACE(QKTPsnTreeUtil::SetUserDefinedPropertyValue(UsrDefPropsDisplayList[i], UsrDefPropsValueList[i],
                                                                   pspIProductOnReference, pbModified),
                       "QKTPsnTreeUtil::SetUserDefinedPropertyValue");
  }
  QKT_RETURN_OK;
}
