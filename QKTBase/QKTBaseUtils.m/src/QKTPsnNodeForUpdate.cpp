// One CATIA file that the update of the PDM writes back (see the header).
#include "QKTPsnNodeForUpdate.h"

#include <unordered_set>

#include "CATDocument.h"
#include "CATError.h"
#include "CATIDocId.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTArchiveUtil.h"
#include "QKTBaseConstants.h"
#include "QKTCreateRelationInfo.h"
#include "QKTDebugUtil.h"
#include "QKTDesignTableUtil.h"
#include "QKTDocIdentity.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTStringUtil.h"
#include "QKTTraceUtil.h"


// Gathers what the PDM update needs to know about one file: either a product reference with its
// instances, or a drawing known by its file path alone. A null m_spIProductOnReference marks the
// drawing, and several methods branch on it. For a product SetReferenceNode comes first, since
// AddInstanceNode checks each instance against the stored reference; for a drawing
// SetDocumentFilePath supplies path, name and PDM file object info. The PDM node is looked up from
// the first instance, else the reference, else that info, and the relations to create start from
// it. Design tables are fetched on first demand and kept in the entry.
QKTPsnNodeForUpdate::QKTPsnNodeForUpdate() = default;

// Written out member by member, so a member added to the class has to be added here and in
// operator= as well, or copies would lose its value. The design table lists are copied together
// with m_bDesignTableInfoRetrieved: a copy of an entry that has fetched them does not fetch them
// again.
QKTPsnNodeForUpdate::QKTPsnNodeForUpdate(const QKTPsnNodeForUpdate& iOther)
    : m_spIProductOnReference(iOther.m_spIProductOnReference),
      m_PsnInstanceNodes(iOther.m_PsnInstanceNodes),
      m_usDocumentFilePath(iOther.m_usDocumentFilePath),
      m_usDocumentFileName(iOther.m_usDocumentFileName),
      m_usPdmFileObjInfo(iOther.m_usPdmFileObjInfo),
      m_bDesignTableInfoRetrieved(iOther.m_bDesignTableInfoRetrieved),
      m_DirtyDesignTables(iOther.m_DirtyDesignTables),
      m_DirtyDesignTablesPdmObjNodes(iOther.m_DirtyDesignTablesPdmObjNodes),
      m_DirtyDesignTableFileNames(iOther.m_DirtyDesignTableFileNames),
      m_DirtyDesignTablePdmFileObjInfos(iOther.m_DirtyDesignTablePdmFileObjInfos) {}

QKTPsnNodeForUpdate& QKTPsnNodeForUpdate::operator=(const QKTPsnNodeForUpdate& iOther) {
  if (this == &iOther) return *this;
  m_spIProductOnReference = iOther.m_spIProductOnReference;
  m_PsnInstanceNodes = iOther.m_PsnInstanceNodes;
  m_usDocumentFilePath = iOther.m_usDocumentFilePath;
  m_usDocumentFileName = iOther.m_usDocumentFileName;
  m_usPdmFileObjInfo = iOther.m_usPdmFileObjInfo;
  m_bDesignTableInfoRetrieved = iOther.m_bDesignTableInfoRetrieved;
  m_DirtyDesignTables = iOther.m_DirtyDesignTables;
  m_DirtyDesignTablesPdmObjNodes = iOther.m_DirtyDesignTablesPdmObjNodes;
  m_DirtyDesignTableFileNames = iOther.m_DirtyDesignTableFileNames;
  m_DirtyDesignTablePdmFileObjInfos = iOther.m_DirtyDesignTablePdmFileObjInfos;
  return *this;
}

// The body runs before the members are destroyed, so the handles on the instances are dropped
// while the reference is still held.
QKTPsnNodeForUpdate::~QKTPsnNodeForUpdate() { m_PsnInstanceNodes.RemoveAll(); }

// Two entries are equal when they hold the same reference and the same instances in the same
// order: instances A, B against B, A give 0. File path, file name and the kept design tables take
// no part. The sizes are compared first, so the loop can index both lists with one counter.
int QKTPsnNodeForUpdate::operator==(const QKTPsnNodeForUpdate& iOther) const {
  if (!(CATBaseUnknown_var(m_spIProductOnReference) == CATBaseUnknown_var(iOther.m_spIProductOnReference))) return 0;
  if (m_PsnInstanceNodes.Size() != iOther.m_PsnInstanceNodes.Size()) return 0;
  for (int i = 1; i <= m_PsnInstanceNodes.Size(); ++i)
    if (!(m_PsnInstanceNodes[i] == iOther.m_PsnInstanceNodes[i])) return 0;
  return 1;
}

int QKTPsnNodeForUpdate::operator!=(const QKTPsnNodeForUpdate& iOther) const { return operator==(iOther) ? 0 : 1; }

// Stores path and name before it asks for the PDM file object info, and takes the info over from a
// local text only on success. When that last step fails, the entry thus has the new path and name
// while m_usPdmFileObjInfo keeps its earlier value. SetReferenceNode relies on this and only
// traces the failure.
HRESULT QKTPsnNodeForUpdate::SetDocumentFilePath(const CATUnicodeString& iusDocumentFilePath) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::SetDocumentFilePath", 0);
  QKT_ASSERT(iusDocumentFilePath != "");
  m_usDocumentFilePath = iusDocumentFilePath;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(m_usDocumentFilePath, &m_usDocumentFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  CATUnicodeString usPdmFileObjInfo;
  QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(m_usDocumentFileName, &usPdmFileObjInfo), "QKTInfoUtil::GetPdmFileObjInfo");
  m_usPdmFileObjInfo = usPdmFileObjInfo;
  QKT_RETURN_OK;
}

// Accepts an instance or a reference and stores the reference that it leads to. It has to run
// before any AddInstanceNode: the instances are checked against the reference when they are added,
// and replacing it later would leave instances of another product in the list.
HRESULT QKTPsnNodeForUpdate::SetReferenceNode(const CATIProduct_var& ispIProduct) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::SetReferenceNode", 0);
  QKT_CHECK_VAR(ispIProduct);
  QKT_ASSERT(m_PsnInstanceNodes.Size() == 0);

  CATIProduct_var spIProductOnReference;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetReferencePsnNode(ispIProduct, &spIProductOnReference, 0, 0), "GetReferencePsnNode");
  m_spIProductOnReference = spIProductOnReference;

  const CATUnicodeString usPartNumber = m_spIProductOnReference->GetPartNumber();
  QKT_TRACE("QKTPsnNodeForUpdate::SetReferenceNode -> part number: " + usPartNumber);

  CATDocument* pDocument = NULL;
  // A reference without a document of its own is no error. The entry then keeps its reference but
  // gets no path from here, so GetCatDocPtrInSession, which needs a path, cannot serve it.
  if (FAILED(QKTDocUtil::DvzGetDocForProduct(m_spIProductOnReference, usPartNumber, &pDocument)) || pDocument == NULL) {
    QKT_TRACE("QKTPsnNodeForUpdate::SetReferenceNode -> QKTDocUtil::DvzGetDocForProduct not successful.");
    QKT_RETURN_OK;
  }
  const CATUnicodeString usStorageName = pDocument->StorageName();
  QKT_TRACE("QKTPsnNodeForUpdate::SetReferenceNode -> document: " + usStorageName);
  // A path whose PDM file object info cannot be made keeps path and name; the entry is still
  // usable for the session lookups.
  QKT_CHECK_HR_TRACE(SetDocumentFilePath(usStorageName), "SetDocumentFilePath");
  QKT_RETURN_OK;
}

// Compares references, not the products given: two instances of one part lead to the same
// reference and give 1. The answer is set to 0 before the lookup, so it also reads 0 after a
// failure, and it stays 0 for an entry that holds no reference.
HRESULT QKTPsnNodeForUpdate::HasSameReferenceNode(const CATIProduct_var& ispIProduct,
                                                  unsigned char* pbSameReference) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::HasSameReferenceNode", 0);
  QKT_CHECK_VAR(ispIProduct);
  QKT_ASSERT(pbSameReference != NULL);
  *pbSameReference = 0;
  CATIProduct_var spIProductOnReference;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetReferencePsnNode(ispIProduct, &spIProductOnReference, 0, 0), "GetReferencePsnNode");
  if (!!m_spIProductOnReference &&
      CATBaseUnknown_var(spIProductOnReference) == CATBaseUnknown_var(m_spIProductOnReference))
    *pbSameReference = 1;
  QKT_RETURN_OK;
}

HRESULT QKTPsnNodeForUpdate::AddInstanceNode(const CATIProduct_var& ispIProductOnInstance) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::AddInstanceNode", 0);
  QKT_CHECK_VAR(ispIProductOnInstance);
  const HRESULT IsReference = ispIProductOnInstance->IsReference();
  // CATIProduct::IsReference answers S_OK for a reference and E_FAIL for an instance, so E_FAIL is
  // the wanted result here. The test is for that exact code: another failure does not count as an
  // instance.
  QKT_ASSERT(IsReference == E_FAIL);
  unsigned char bHasSameReferenceNode = 0;
  QKT_CHECK_HR(HasSameReferenceNode(ispIProductOnInstance, &bHasSameReferenceNode), "HasSameReferenceNode");
  // This also turns down an entry whose reference was never set, since HasSameReferenceNode then
  // answers 0. The list is not searched for the instance, so adding one twice lists it twice.
  QKT_ASSERT(bHasSameReferenceNode);
  m_PsnInstanceNodes.Append(CATBaseUnknown_var(ispIProductOnInstance));
  QKT_RETURN_OK;
}

// Returns S_FALSE when the instance is not listed; SUCCEEDED is true for that as well, so a caller
// that needs the difference must compare with S_OK. One position is removed per call. Removing the
// first instance changes what GetPsnNode and the PDM lookup start from: the next instance, or the
// reference once the list is empty.
HRESULT QKTPsnNodeForUpdate::ForgetInstanceNode(const CATIProduct_var& ispIProductOnInstance) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::ForgetInstanceNode", 0);
  QKT_CHECK_VAR(ispIProductOnInstance);
  const int iPosition = m_PsnInstanceNodes.Locate(CATBaseUnknown_var(ispIProductOnInstance));
  if (iPosition <= 0) return S_FALSE;
  m_PsnInstanceNodes.RemovePosition(iPosition);
  QKT_RETURN_OK;
}

// The output is written even when the entry has no reference: the caller then gets a null handle
// together with the failure, never a handle left from before.
HRESULT QKTPsnNodeForUpdate::GetReferenceNode(CATIProduct_var* pspIProductOnReference) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetReferenceNode", 0);
  QKT_ASSERT(pspIProductOnReference != NULL);
  *pspIProductOnReference = m_spIProductOnReference;
  if (!m_spIProductOnReference) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT QKTPsnNodeForUpdate::GetFirstInstanceNode(CATIProduct_var* pspIProductOnFirstInstance) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetFirstInstanceNode", 0);
  QKT_ASSERT(pspIProductOnFirstInstance != NULL);
  if (m_PsnInstanceNodes.Size() == 0) {
    *pspIProductOnFirstInstance = CATIProduct_var();
    QKT_RETURN_FAIL;
  }
  *pspIProductOnFirstInstance = CATIProduct_var(m_PsnInstanceNodes[1]);
  // The list holds CATBaseUnknown handles, so the conversion back to CATIProduct gives a null
  // handle if the object does not offer that interface; this check catches it.
  QKT_CHECK_VAR(*pspIProductOnFirstInstance);
  QKT_RETURN_OK;
}

HRESULT QKTPsnNodeForUpdate::GetInstanceNodeList(CATListValCATBaseUnknown_var* pPsnInstanceNodes) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetInstanceNodeList", 0);
  QKT_ASSERT(pPsnInstanceNodes != NULL);
  *pPsnInstanceNodes = m_PsnInstanceNodes;
  QKT_RETURN_OK;
}

// Prefers the first instance and falls back to the reference, for entries to which no instance was
// added. A drawing entry has neither, so the call fails and the output is not written.
HRESULT QKTPsnNodeForUpdate::GetPsnNode(CATIProduct_var* pspIProductOnPsnNode) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetPsnNode", 0);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  CATIProduct_var spIProductOnFirstInstance;
  if (SUCCEEDED(GetFirstInstanceNode(&spIProductOnFirstInstance)) && !!spIProductOnFirstInstance) {
    *pspIProductOnPsnNode = spIProductOnFirstInstance;
    QKT_RETURN_OK;
  }
  CATIProduct_var spIProductOnReference;
  QKT_CHECK_HR(GetReferenceNode(&spIProductOnReference), "GetReferenceNode");
  *pspIProductOnPsnNode = spIProductOnReference;
  QKT_RETURN_OK;
}

// Either pointer may be null when the caller wants just one of the two. The call succeeds without
// a path too, so the caller has to test the text it gets.
HRESULT QKTPsnNodeForUpdate::GetDocumentFileInformation(CATUnicodeString* pusDocumentFilePath,
                                                        CATUnicodeString* pusDocumentFileName) const {
  if (pusDocumentFilePath) *pusDocumentFilePath = m_usDocumentFilePath;
  if (pusDocumentFileName) *pusDocumentFileName = m_usDocumentFileName;
  QKT_RETURN_OK;
}

HRESULT QKTPsnNodeForUpdate::GetCatDocPtrInSession(CATDocument** ppDrwDoc) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetCatDocPtrInSession", 0);
  QKT_ASSERT(ppDrwDoc != NULL);
  QKT_ASSERT(m_usDocumentFilePath != "");
  QKT_CHECK_HR(QKTDocUtil::GetDocumentPtrInSession(m_usDocumentFilePath, ppDrwDoc), "QKTDocUtil::GetDocumentPtrInSession");
  QKT_RETURN_OK;
}

// Finds the PDM node of the file by one of two ways. A product is asked through its link
// interface, on the first instance if there is one, else on the reference; a drawing goes through
// the session index of the load manager. Both ways report through bFound, and a node that is not
// found becomes a failure at the end.
HRESULT QKTPsnNodeForUpdate::GetCorrespondingCatiaFilePdmNodeFromLink(QKTIPdmNode_var* pspIPdmNodeOnCatiaFileNode) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetCorrespondingCatiaFilePdmNodeFromLink", 0);
  QKT_ASSERT(pspIPdmNodeOnCatiaFileNode != NULL);
  unsigned char bFound = 0;
  CATBaseUnknown_var spLinked;
  // The same preference as in GetPsnNode. If spLinked stays null after this, the entry has no
  // product at all and is handled as a drawing.
  if (m_PsnInstanceNodes.Size() > 0)
    spLinked = m_PsnInstanceNodes[1];
  else if (!!m_spIProductOnReference)
    spLinked = m_spIProductOnReference;

  if (!!spLinked) {
    QKTILinkToQkt_var spILinkToQkt(spLinked);
    QKT_CHECK_VAR(spILinkToQkt);
    QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bFound, pspIPdmNodeOnCatiaFileNode),
                 "spILinkToQkt->CatiaFilePdmNodeExists");
  } else {
    // A drawing entry is known to the session index by its PDM file object info.
    QKT_ASSERT(m_usPdmFileObjInfo != "");
    // The index call fills two flags, and the result of this method turns on bFound; bLinked is
    // only there for the call.
    unsigned char bLinked = 0;
    QKT_CHECK_HR(g_QKTLoadManager.CheckPdmObjNameToFileLink(m_usPdmFileObjInfo, &bLinked, &bFound,
                                                            pspIPdmNodeOnCatiaFileNode),
                 "g_QKTLoadManager.CheckPdmObjNameToFileLink");
  }
  if (!bFound) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// Adds the edit right to the node lookup. When there is no node the method fails and *pbReadOnly
// is not written, so the caller must not read it then. A null pbReadOnly skips the query of the
// right, as GetRelationsToBeCreated does, which needs the node alone.
HRESULT QKTPsnNodeForUpdate::GetCorrespondingCatiaFilePdmNode(QKTIPdmNode_var* pspIPdmNodeOnCatiaFileNode,
                                                              unsigned char* pbReadOnly) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetCorrespondingCatiaFilePdmNode", 0);
  QKT_ASSERT(pspIPdmNodeOnCatiaFileNode != NULL);
  // A lookup that succeeds but hands back a null handle counts as not found too, so after OK the
  // caller can use the node without a test.
  if (FAILED(GetCorrespondingCatiaFilePdmNodeFromLink(pspIPdmNodeOnCatiaFileNode)) || !*pspIPdmNodeOnCatiaFileNode)
    QKT_RETURN_FAIL;
  if (pbReadOnly) {
    // Only an edit right that says so makes the file writable. A node whose right cannot be read
    // exists in the PDM all the same: it is read-only, never taken for a file new to the PDM.
    unsigned char bEditAllowed = 0;
    if (FAILED(QKTInfoUtil::PdmObjectIsEditAllowed(*pspIPdmNodeOnCatiaFileNode, &bEditAllowed))) {
      QKT_TRACE("QKTPsnNodeForUpdate::GetCorrespondingCatiaFilePdmNode -> edit right of " +
                QKTTraceUtil::GetNodeString(*pspIPdmNodeOnCatiaFileNode, 0) + " cannot be read -> read-only");
      bEditAllowed = 0;
    }
    *pbReadOnly = bEditAllowed ? 0 : 1;
  }
  QKT_RETURN_OK;
}

namespace {

// A file the exchange map recorded as downloaded from the PDM, other than the document's own, that
// holds the document's part number: the file of the item of that number, so the document is another
// file claiming that item (a save-as copy of it). "" when there is none, or when the document's
// own file is one the PDM gave (the item's file itself, or one of another item).
HRESULT RecordedFileCarrying(const CATUnicodeString& usDocumentFileName, const CATUnicodeString& usPartNumber,
                             CATDocument* pDocument, CATUnicodeString* pusItemsFileName) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::RecordedFileCarrying", 0);
  *pusItemsFileName = "";
  // Without a file name or a part number there is nothing to compare, and the result stays empty
  // with OK.
  if (usDocumentFileName == "" || usPartNumber == "") QKT_RETURN_OK;
  unsigned char bOwnRecorded = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::FindDownloadedFileInformation(usDocumentFileName, &bOwnRecorded, NULL, NULL, NULL),
               "QKTGlobVarsUtil::FindDownloadedFileInformation");
  // The document's own name is looked up before the list of recorded names is fetched, as a hit
  // ends the search: a file the PDM gave is not a copy claiming another file's item.
  if (bOwnRecorded) QKT_RETURN_OK;
  CATListValCATUnicodeString RecordedNames;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetDownloadedFileInformation(&RecordedNames, NULL, NULL, NULL),
               "QKTGlobVarsUtil::GetDownloadedFileInformation");
  // Both sides of the comparison get the same part number and no PDM key, so the file names are
  // what tells them apart.
  const QKTDocIdentity::Of Document{usDocumentFileName, usPartNumber, ""};
  for (int i = 1; i <= RecordedNames.Size(); ++i) {
    // Only a file of the document's own kind can hold it; the others are not read.
    if (QKTDocIdentity::SameExMapFile(RecordedNames[i], usDocumentFileName)) continue;
    // The tests run from cheap to costly: names first, then the extension, then the path, and the
    // file is read last. For a document Bolt2.CATPart, a recorded Frame.CATProduct drops out at
    // the extension, while Bolt.CATPart goes on to FileHoldsDocument.
    CATUnicodeString usExtension, usOwnExtension, usPath;
    if (FAILED(QKTFileUtil::GetFileExtensionFromFileName(RecordedNames[i], &usExtension)) ||
        FAILED(QKTFileUtil::GetFileExtensionFromFileName(usDocumentFileName, &usOwnExtension)) ||
        usExtension != usOwnExtension || FAILED(QKTFileUtil::CreateExMapFilePath(RecordedNames[i], &usPath))) {
      CATError::CATCleanLastError();  // a name of another kind, or one the exchange map cannot hold
      continue;
    }
    if (!QKTDocUtil::FileHoldsDocument(usPath, pDocument)) continue;
    const QKTDocIdentity::Of Recorded{RecordedNames[i], usPartNumber, ""};
    if (QKTDocIdentity::Compare(Document, Recorded) != QKTDocIdentity::Tie::kConflict) continue;
    *pusItemsFileName = RecordedNames[i];
    // The first file that passes all tests is the answer; the remaining names are not looked at,
    // so the order of the recorded list decides between several matches.
    QKT_RETURN_OK;
  }
  QKT_RETURN_OK;
}

// The product's document against the PDM item its part number leads to: the document's file name
// and part number, and the name of the item's file when another document is the item's: the
// exchange map's file of that name holds the item ("" when the document is the item's own, the
// PDM does not know the part number, the item has no file yet or its file is an archive).
HRESULT DocumentAndItemsFile(const CATIProduct_var& ispIProduct, CATUnicodeString* pusDocumentFileName,
                             CATUnicodeString* pusPartNumber, CATUnicodeString* pusItemsFileName) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::DocumentAndItemsFile", 0);
  *pusItemsFileName = "";
  CATIProduct_var spIProductOnReference;
  // From here on, cases that leave nothing to compare return OK with an empty item file name,
  // which the caller reads as nothing to report. Where a failure is accepted in this way, the last
  // CATIA error is cleared, so that a later error report does not pick up one that was already
  // dealt with.
  if (FAILED(QKTPsnTreeUtil::GetReferencePsnNode(ispIProduct, &spIProductOnReference, 0, 0)) || !spIProductOnReference) {
    CATError::CATCleanLastError();  // a reference that is not loaded has no document to compare
    QKT_RETURN_OK;
  }
  *pusPartNumber = spIProductOnReference->GetPartNumber();
  if (*pusPartNumber == "") QKT_RETURN_OK;
  CATDocument* pDocument = NULL;
  if (FAILED(QKTDocUtil::DvzGetDocForProduct(spIProductOnReference, *pusPartNumber, &pDocument)) || !pDocument) {
    CATError::CATCleanLastError();  // no document of its own: nothing is saved for it
    QKT_RETURN_OK;
  }
  // A reference that does not offer the link interface leaves bFound at 0 and so takes the same
  // way as one without a PDM node: the search in the exchange map.
  QKTILinkToQkt_var spILinkToQkt(spIProductOnReference);
  unsigned char bFound = 0;
  QKTIPdmNode_var spIPdmNodeOnFile;
  if (!!spILinkToQkt)
    QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bFound, &spIPdmNodeOnFile), "spILinkToQkt->CatiaFilePdmNodeExists");
  if (!bFound || !spIPdmNodeOnFile) {
    // The structure loaded does not hold the item of the number (its line was deleted, or the
    // load brought another structure): the exchange map still knows the item's file.
    if (FAILED(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), pusDocumentFileName))) {
      CATError::CATCleanLastError();  // a document of no file yet claims no file of the PDM
      QKT_RETURN_OK;
    }
    QKT_CHECK_HR(RecordedFileCarrying(*pusDocumentFileName, *pusPartNumber, pDocument, pusItemsFileName),
                 "RecordedFileCarrying");
    QKT_RETURN_OK;
  }
  unsigned char bIsArchive = 0;
  if (FAILED(QKTArchiveUtil::IsArchiveNode(spIPdmNodeOnFile, &bIsArchive))) {
    CATError::CATCleanLastError();  // read as no archive: its file name says the rest
    bIsArchive = 0;
  }
  if (bIsArchive) QKT_RETURN_OK;  // an archive's documents are files of one item together
  CATUnicodeString usItemsFileName;
  if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFile, &usItemsFileName)) || usItemsFileName == "") {
    CATError::CATCleanLastError();  // the item holds no file yet: no other file is tied to it
    QKT_RETURN_OK;
  }
  // In contrast to the branch without a PDM node, a storage name that gives no file name is an
  // error here: the item is known to hold a file, and the comparison needs both names.
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), pusDocumentFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  // One file of the exchange map (its names compared as its file system compares them): the
  // item's own document.
  const QKTDocIdentity::Of Document{*pusDocumentFileName, *pusPartNumber, ""};
  // The item's side carries the key of its PDM node, the document's side has none. A result other
  // than kConflict means both names stand for one file.
  const QKTDocIdentity::Of Item{usItemsFileName, *pusPartNumber, spIPdmNodeOnFile->GetPdmKey()};
  if (QKTDocIdentity::Compare(Document, Item) != QKTDocIdentity::Tie::kConflict) {
    // The item's own file reached by another spelling of its name (an exchange map that ignores
    // case): a model naming that spelling names a file the PDM does not hold, which an exchange
    // map that keeps case does not find.
    if (*pusDocumentFileName != usItemsFileName) *pusItemsFileName = usItemsFileName;
    QKT_RETURN_OK;
  }
  // Another document is the item's while the item's file stands beside this one: in the session,
  // or in the exchange map whatever it holds now (this document saved under a new name leaves
  // the item's file behind, a save-as copy beside it; a file put in the item's file's place does
  // not make the copy the item's). Without it the document is the item's, renamed: the update
  // writes it under the item's name.
  CATUnicodeString usItemsPath;
  if (FAILED(QKTFileUtil::CreateExMapFilePath(usItemsFileName, &usItemsPath))) {
    CATError::CATCleanLastError();  // a name the exchange map cannot hold: the save says why
    QKT_RETURN_OK;
  }
  // Example: the item holds Bolt.CATPart and the document is Bolt2.CATPart. If
  // RenamedFromItemsFile says yes, the document is the item's under a new name and nothing is
  // reported; otherwise Bolt.CATPart is handed back as the file of the item that this document
  // also claims.
  if (!QKTDocIdentity::RenamedFromItemsFile(pDocument, usItemsPath)) *pusItemsFileName = usItemsFileName;
  QKT_RETURN_OK;
}

}  // namespace

// Checks the reference and its direct children, not deeper levels. The three lists run in
// parallel: position i holds a document, the part number it carries and the file of that number's
// item. They are appended to and not cleared, so several entries can collect into the same lists.
HRESULT QKTPsnNodeForUpdate::GetDocumentsOfItemsOfOtherFiles(CATListValCATUnicodeString* pDocumentFileNames,
                                                             CATListValCATUnicodeString* pPartNumbers,
                                                             CATListValCATUnicodeString* pItemsFileNames) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetDocumentsOfItemsOfOtherFiles", 0);
  QKT_ASSERT(pDocumentFileNames != NULL && pPartNumbers != NULL && pItemsFileNames != NULL);
  if (!m_spIProductOnReference) QKT_RETURN_OK;  // a drawing is known by its file, not its part number
  CATListValCATBaseUnknown_var Products;
  Products.Append(CATBaseUnknown_var(m_spIProductOnReference));
  QKTIPsnNode_var spIPsnNodeOnReference(m_spIProductOnReference);
  QKT_CHECK_VAR(spIPsnNodeOnReference);
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIPsnNodeOnReference->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0),
               "spIPsnNodeOnReference->GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) Products.Append(Children[i]);
  for (int i = 1; i <= Products.Size(); ++i) {
    CATIProduct_var spIProduct(Products[i]);
    if (!spIProduct) continue;
    CATUnicodeString usDocumentFileName, usPartNumber, usItemsFileName;
    QKT_CHECK_HR(DocumentAndItemsFile(spIProduct, &usDocumentFileName, &usPartNumber, &usItemsFileName),
                 "DocumentAndItemsFile");
    // A document is reported once, although a part placed several times comes up once per child.
    // The search covers the caller's whole list, so a document reported by an earlier call is left
    // out as well.
    if (usItemsFileName == "" || pDocumentFileNames->Locate(usDocumentFileName) > 0) continue;
    QKT_TRACE("QKTPsnNodeForUpdate::GetDocumentsOfItemsOfOtherFiles -> [" + usDocumentFileName + "] carries [" +
              usPartNumber + "], whose item holds [" + usItemsFileName + "]");
    pDocumentFileNames->Append(usDocumentFileName);
    pPartNumbers->Append(usPartNumber);
    pItemsFileNames->Append(usItemsFileName);
  }
  QKT_RETURN_OK;
}

// Lists the direct CGR children that have a PDM node, one per part number. The three lists are
// cleared first and grow together, so the same position in each speaks of the same child. A
// drawing entry returns OK with the lists empty.
HRESULT QKTPsnNodeForUpdate::GetCgrChildNodeInformation(CATListValCATBaseUnknown_var* pDirtyChildCgrPsnNodes,
                                                        CATListValCATBaseUnknown_var* pDirtyChildCgrPdmObjNodes,
                                                        CATListValCATUnicodeString* pDirtyChildCgrNodePartNumbers) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetCgrChildNodeInformation", 0);
  QKT_ASSERT(pDirtyChildCgrPsnNodes != NULL);
  QKT_ASSERT(pDirtyChildCgrPdmObjNodes != NULL);
  QKT_ASSERT(pDirtyChildCgrNodePartNumbers != NULL);
  pDirtyChildCgrPsnNodes->RemoveAll();
  pDirtyChildCgrPdmObjNodes->RemoveAll();
  pDirtyChildCgrNodePartNumbers->RemoveAll();
  if (!m_spIProductOnReference) QKT_RETURN_OK;

  QKTIPsnNode_var spIPsnNodeOnReference(m_spIProductOnReference);
  QKT_CHECK_VAR(spIPsnNodeOnReference);
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIPsnNodeOnReference->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0),
               "spIPsnNodeOnReference->GetDirectChildren");

  // Keeps the test for a repeated part number independent of the list length. With CGR children of
  // part numbers A, B, A the third is skipped and each list ends with two entries.
  std::unordered_set<std::string> Listed;  // part numbers already in the third list
  for (int i = 1; i <= Children.Size(); ++i) {
    QKTIPsnNode_var spIPsnNodeOnChild(Children[i]);
    QKT_CHECK_VAR(spIPsnNodeOnChild);
    CATUnicodeString usNodeType;
    QKT_CHECK_HR(spIPsnNodeOnChild->GetPsnNodeType(&usNodeType, NULL), "spIPsnNodeOnChild->GetPsnNodeType");
    if (usNodeType != usCGR) continue;
    QKT_TRACE("QKTPsnNodeForUpdate::GetCgrChildNodeInformation -> CGR node '" + QKTTraceUtil::GetNodeString(Children[i], 0) +
              "' on position " + QKTStringUtil::IntText(i) + ".");
    QKTILinkToQkt_var spILinkToQktOnChild(Children[i]);
    QKT_CHECK_VAR(spILinkToQktOnChild);
    unsigned char bFound = 0;
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spILinkToQktOnChild->CatiaFilePdmNodeExists(&bFound, &spIPdmNode),
                 "spILinkToQktOnChild->CatiaFilePdmNodeExists");
    // A child without a PDM node is passed over before its part number is noted in Listed, so a
    // later child with the same number can still be listed if it has a node.
    if (!bFound) {
      QKT_TRACE("QKTPsnNodeForUpdate::GetCgrChildNodeInformation -> '" + QKTTraceUtil::GetNodeString(Children[i], 0) +
                "' has no corresponding PDM node -> ERROR !");
      continue;
    }
    CATUnicodeString usPartNumber;
    QKT_CHECK_HR(spILinkToQktOnChild->GetCatiaPartNumberForLink(&usPartNumber, 0),
                 "spILinkToQktOnChild->GetCatiaPartNumberForLink");
    // insert gives second == false when the number was already there, so this one call both tests
    // and notes it. It stands before the three Append calls, which have to be made together or not
    // at all.
    if (!Listed.insert(usPartNumber.StdString()).second) continue;
    pDirtyChildCgrPsnNodes->Append(CATBaseUnknown_var(spILinkToQktOnChild));
    pDirtyChildCgrPdmObjNodes->Append(CATBaseUnknown_var(spIPdmNode));
    pDirtyChildCgrNodePartNumbers->Append(usPartNumber);
  }
  QKT_ASSERT(pDirtyChildCgrPsnNodes->Size() == pDirtyChildCgrPdmObjNodes->Size());
  QKT_ASSERT(pDirtyChildCgrPdmObjNodes->Size() == pDirtyChildCgrNodePartNumbers->Size());
  QKT_RETURN_OK;
}

// Builds the label shown for one file: the part number of the link, then the PDM class of its
// document type in brackets. Part number P-100 and class Part give "P-100 (Part)".
HRESULT QKTPsnNodeForUpdate::GetFileUpdateInfoString(const CATIProduct_var& ispIProduct,
                                                     CATUnicodeString* pusFileUpdateInfoString) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetFileUpdateInfoString", 0);
  QKT_CHECK_VAR(ispIProduct);
  QKT_ASSERT(pusFileUpdateInfoString != NULL);
  QKTILinkToQkt_var spILinkToQkt(ispIProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  CATUnicodeString usPartNumberForLink;
  QKT_CHECK_HR(spILinkToQkt->GetCatiaPartNumberForLink(&usPartNumberForLink, 0), "spILinkToQkt->GetCatiaPartNumberForLink");

  CATDocument* pDocument = NULL;
  HRESULT hr = QKTDocUtil::DvzGetDocForProduct(ispIProduct, ispIProduct->GetPartNumber(), &pDocument);
  // The lookup can succeed and still hand back no document. Turning that into E_FAIL lets the one
  // check below cover both cases before pDocument is used.
  if (SUCCEEDED(hr) && pDocument == NULL) hr = E_FAIL;
  QKT_CHECK_HR(hr, "QKTDocUtil::DvzGetDocForProduct");

  CATIDocId* pIDocId = NULL;
  QKT_CHECK_HR(pDocument->GetDocId(&pIDocId), "pDocument->GetDocId");
  QKT_ASSERT(pIDocId != NULL);
  CATUnicodeString usDocType;
  hr = pIDocId->GetType(usDocType);
  // Released before the result of GetType is checked, since leaving at a failed check would
  // otherwise keep the reference that GetDocId handed out.
  pIDocId->Release();
  QKT_CHECK_HR(hr, "pIDocId->GetType");

  CATUnicodeString usPdmClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::CatDocTypeCatToPdm(usDocType, &usPdmClass, 0), "QKTPdmSessionUtil::CatDocTypeCatToPdm");
  *pusFileUpdateInfoString = usPartNumberForLink + " (" + usPdmClass + ")";
  QKT_RETURN_OK;
}

// Fills the list with one label per file that the update touches. ibNewFilesOnly leaves out the
// labels of the product files and of a drawing, so only new design tables remain. For a reference
// A with instances numbered A, A and B the list reads B, A, followed by the new design tables.
HRESULT QKTPsnNodeForUpdate::GetAffectedCatiaFileInfo(CATListValCATUnicodeString* pCatiaFileInfoStrings,
                                                      unsigned char ibNewFilesOnly) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetAffectedCatiaFileInfo", 0);
  QKT_ASSERT(pCatiaFileInfoStrings != NULL);
  pCatiaFileInfoStrings->RemoveAll();

  if (!!m_spIProductOnReference) {
    const CATUnicodeString usReferencePartNumber = m_spIProductOnReference->GetPartNumber();
    CATUnicodeString usInfo;
    // An entry without instances stands for the reference file itself, so its label is made
    // directly.
    if (m_PsnInstanceNodes.Size() == 0) {
      if (!ibNewFilesOnly) {
        QKT_CHECK_HR(GetFileUpdateInfoString(m_spIProductOnReference, &usInfo), "GetFileUpdateInfoString");
        pCatiaFileInfoStrings->Append(usInfo);
      }
    } else {
      unsigned char bReferenceAffected = 0;
      for (int i = 1; i <= m_PsnInstanceNodes.Size(); ++i) {
        CATIProduct_var spIProductOnInstance(m_PsnInstanceNodes[i]);
        QKT_CHECK_VAR(spIProductOnInstance);
        const CATUnicodeString usPartNumber = spIProductOnInstance->GetPartNumber();
        // An instance with the reference's part number, or with none, stands for the reference
        // file. It only sets the flag here, so that the file is listed once after the loop however
        // many such instances there are. An instance with another number gets its own label.
        if (usPartNumber == usReferencePartNumber || usPartNumber == "") {
          bReferenceAffected = 1;
        } else if (!ibNewFilesOnly) {
          QKT_CHECK_HR(GetFileUpdateInfoString(spIProductOnInstance, &usInfo), "GetFileUpdateInfoString");
          pCatiaFileInfoStrings->Append(usInfo);
        }
      }
      if (bReferenceAffected && !ibNewFilesOnly) {
        QKT_CHECK_HR(GetFileUpdateInfoString(m_spIProductOnReference, &usInfo), "GetFileUpdateInfoString");
        pCatiaFileInfoStrings->Append(usInfo);
      }
    }
    // Design tables new to the PDM become PDM objects whatever the flag.
    CATListValQKTDesignTable NewDesignTables;
    // The reference is asked for its new design tables only; the other results are passed as NULL
    // because the labels do not need them.
    QKT_CHECK_HR(QKTDesignTableUtil::GetDesignTableInformation(m_spIProductOnReference, NULL, NULL, &NewDesignTables, NULL,
                                                               NULL, NULL, NULL, NULL, ""),
                 "QKTDesignTableUtil::GetDesignTableInformation");
    for (int i = 1; i <= NewDesignTables.Size(); ++i) {
      CATUnicodeString usName;
      QKT_CHECK_HR(NewDesignTables[i].GetFileName(&usName, false), "QKTDesignTable::GetFileName");
      CATUnicodeString usPdmClass;
      QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_DESIGNTABLE, &usPdmClass, NULL, NULL,
                                                            QKT_BOM_TYPE_NONBOM, NULL),
                   "QKTPdmSessionUtil::GetCatiaFileClassInfo");
      pCatiaFileInfoStrings->Append(usName + " (" + usPdmClass + ")");
    }
    QKT_RETURN_OK;
  }

  // A drawing entry.
  if (ibNewFilesOnly) QKT_RETURN_OK;
  CATUnicodeString usName;
  CATUnicodeString usExtension;
  CATUnicodeString usPdmClass;
  // A drawing has no part number to show, so the label uses the file name without its extension,
  // and the extension serves as the document type for the PDM class: Sheet.CATDrawing gives "Sheet
  // (...)" with the class in the brackets.
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(m_usDocumentFileName, &usName),
               "QKTFileUtil::GetFileNameWithoutExtension");
  QKT_CHECK_HR(QKTFileUtil::GetFileExtensionFromFileName(m_usDocumentFileName, &usExtension),
               "QKTFileUtil::GetFileExtensionFromFileName");
  QKT_CHECK_HR(QKTPdmSessionUtil::CatDocTypeCatToPdm(usExtension, &usPdmClass, 0), "QKTPdmSessionUtil::CatDocTypeCatToPdm");
  pCatiaFileInfoStrings->Append(usName + " (" + usPdmClass + ")");
  QKT_RETURN_OK;
}

// Fetches the design tables on the first call and answers later calls from the members, so a
// change made after that is not seen by this entry. Each output may be null. A drawing entry
// returns OK without writing the outputs, so the caller should pass empty lists.
HRESULT QKTPsnNodeForUpdate::GetDesignTableInformation(CATListValQKTDesignTable* pDirtyDesignTables,
                                                       CATListValCATBaseUnknown_var* pDirtyDesignTablesPdmObjNodes,
                                                       CATListValCATUnicodeString* pDirtyDesignTableFileNames,
                                                       CATListValCATUnicodeString* pDirtyDesignTablePdmFileObjInfos) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetDesignTableInformation", 0);
  if (!m_bDesignTableInfoRetrieved) {
    if (!m_spIProductOnReference) QKT_RETURN_OK;  // a drawing has no design tables
    // These two lists are filled by Append below. A run that failed halfway leaves entries in them
    // while the flag is still 0, and the next call would add the names a second time if they were
    // not cleared.
    m_DirtyDesignTableFileNames.RemoveAll();
    m_DirtyDesignTablePdmFileObjInfos.RemoveAll();
    QKT_CHECK_HR(QKTDesignTableUtil::GetDesignTableInformation(
                     m_spIProductOnReference, &m_DirtyDesignTables, &m_DirtyDesignTablesPdmObjNodes, NULL, NULL, NULL,
                     NULL, NULL, NULL, "QKTPsnNodeForUpdate::GetDesignTableInformation"),
                 "QKTDesignTableUtil::GetDesignTableInformation");
    // Names and infos are appended in the order of m_DirtyDesignTables, so position i in both
    // belongs to table i.
    for (int i = 1; i <= m_DirtyDesignTables.Size(); ++i) {
      CATUnicodeString usFileName;
      QKT_CHECK_HR(m_DirtyDesignTables[i].GetFileName(&usFileName, true), "QKTDesignTable::GetFileName");
      CATUnicodeString usPdmFileObjInfo;
      QKT_CHECK_HR(m_DirtyDesignTables[i].GetPdmFileObjInfo(&usPdmFileObjInfo), "QKTDesignTable::GetPdmFileObjInfo");
      m_DirtyDesignTableFileNames.Append(usFileName);
      m_DirtyDesignTablePdmFileObjInfos.Append(usPdmFileObjInfo);
    }
    // The lists are used by position, so unequal sizes would pair a table with another table's PDM
    // node. The contents are traced before the assertion, as the sizes alone do not show which
    // entry is missing.
    if (m_DirtyDesignTablesPdmObjNodes.Size() != m_DirtyDesignTableFileNames.Size()) {
      QKT_TRACE("QKTPsnNodeForUpdate::GetDesignTableInformation -> m_DirtyDesignTablesPdmObjNodes.Size() (" +
                QKTStringUtil::IntText(m_DirtyDesignTablesPdmObjNodes.Size()) + ") != m_DirtyDesignTableFileNames.Size() (" +
                QKTStringUtil::IntText(m_DirtyDesignTableFileNames.Size()) + ") !");
      QKTTraceUtil::PrintNodeStrings(m_DirtyDesignTablesPdmObjNodes, "m_DirtyDesignTablesPdmObjNodes");
      QKTTraceUtil::PrintStringList(m_DirtyDesignTableFileNames);
      QKTTraceUtil::PrintStringList(m_DirtyDesignTablePdmFileObjInfos);
      QKT_ASSERT(m_DirtyDesignTablesPdmObjNodes.Size() == m_DirtyDesignTableFileNames.Size());
    }
    // Set only after the lists are complete and their sizes agree, so a failed attempt is repeated
    // at the next call and not taken for a result.
    m_bDesignTableInfoRetrieved = 1;
  }
  if (pDirtyDesignTables) *pDirtyDesignTables = m_DirtyDesignTables;
  if (pDirtyDesignTablesPdmObjNodes) *pDirtyDesignTablesPdmObjNodes = m_DirtyDesignTablesPdmObjNodes;
  if (pDirtyDesignTableFileNames) *pDirtyDesignTableFileNames = m_DirtyDesignTableFileNames;
  if (pDirtyDesignTablePdmFileObjInfos) *pDirtyDesignTablePdmFileObjInfos = m_DirtyDesignTablePdmFileObjInfos;
  QKT_RETURN_OK;
}

// Walks the links of the file's document and gives two results: the keys of the linked PDM
// objects, joined by "|", and, if the caller passes a list, one relation per link. A drawing D
// that shows A and B gives the keys of A and B and the relations A to D and B to D.
HRESULT QKTPsnNodeForUpdate::GetRelationsToBeCreated(CATUnicodeString* pusRelatedObjectKeys,
                                                     CATListValQKTCreateRelationInfo* pRelationsToBeCreated) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::GetRelationsToBeCreated", 0);
  QKT_ASSERT(pusRelatedObjectKeys != NULL);

  // A CATPart relates its file to the files it links to by model links; a drawing is the right
  // side of one document-to-drawing relation per document it shows.
  CATDocument* pDocument = NULL;
  unsigned char bModelLink = 0;
  if (!!m_spIProductOnReference) {
    QKTIPsnNode_var spIPsnNodeOnReference(m_spIProductOnReference);
    QKT_CHECK_VAR(spIPsnNodeOnReference);
    CATUnicodeString usNodeType;
    QKT_CHECK_HR(spIPsnNodeOnReference->GetPsnNodeType(&usNodeType, NULL), "spIPsnNodeOnReference->GetPsnNodeType");
    // Product nodes of another type have no relations to make here. The method returns OK before
    // it writes *pusRelatedObjectKeys, so the caller's text stays as it was.
    if (usNodeType != usCATPART) QKT_RETURN_OK;
    if (FAILED(QKTDocUtil::DvzGetDocForProduct(m_spIProductOnReference, m_spIProductOnReference->GetPartNumber(),
                                               &pDocument)) ||
        pDocument == NULL) {
      QKT_TRACE("QKTPsnNodeForUpdate::GetRelationsToBeCreated -> could not retrieve document pointer of " +
                QKTTraceUtil::GetNodeString(m_spIProductOnReference, 0) + " (PSN)");
      QKT_RETURN_FAIL;
    }
    bModelLink = 1;
  } else {
    QKT_CHECK_HR(GetCatDocPtrInSession(&pDocument), "GetCatDocPtrInSession");
  }

  QKTIPdmNode_var spIPdmNodeOnSource;
  // Every relation has this file at one end, so its PDM object must exist by now; a file still
  // unknown to the PDM makes the method fail. The edit right does not matter here, hence the NULL.
  if (FAILED(GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnSource, NULL)) || !spIPdmNodeOnSource) {
    QKT_TRACE("QKTPsnNodeForUpdate::GetRelationsToBeCreated -> could not retrieve the source file PDM object");
    QKT_RETURN_FAIL;
  }
  QKTIPdmObjNode_var spIPdmObjNodeOnSource(spIPdmNodeOnSource);
  QKT_CHECK_VAR(spIPdmObjNodeOnSource);

  CATListValCATBaseUnknown_var LinkedFileNodes;
  CATListValCATUnicodeString LinkTypes;
  QKT_CHECK_HR(QKTDocUtil::GetCatiaLinks(pDocument, &LinkedFileNodes, &LinkTypes), "QKTDocUtil::GetCatiaLinks");

  CATListValCATUnicodeString Keys;
  for (int i = 1; i <= LinkedFileNodes.Size(); ++i) {
    QKTIPdmObjNode_var spIPdmObjNodeOnTarget(LinkedFileNodes[i]);
    QKT_CHECK_VAR(spIPdmObjNodeOnTarget);
    // The link type goes only into the trace. The index is tested because a shorter LinkTypes list
    // must not stop the relations from being made.
    const CATUnicodeString usLinkType = i <= LinkTypes.Size() ? LinkTypes[i] : CATUnicodeString();
    QKT_TRACE("QKTPsnNodeForUpdate::GetRelationsToBeCreated -> " + QKTTraceUtil::GetNodeString(LinkedFileNodes[i], 0) + ", link type [" +
              usLinkType + "] ");
    QKTINodeAttributes_var spINodeAttributesOnTarget(LinkedFileNodes[i]);
    QKT_CHECK_VAR(spINodeAttributesOnTarget);
    CATUnicodeString usKey;
    QKT_CHECK_HR(spINodeAttributesOnTarget->GetKey(&usKey), "spINodeAttributesOnTarget->GetKey");
    // The key is taken for each link whether or not the caller wants the relations, so the text
    // can be had alone.
    Keys.Append(usKey);
    if (pRelationsToBeCreated) {
      QKTCreateRelationInfo RelationInfo;
      CATUnicodeString usRelationClass;
      if (bModelLink) {
        QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmRelationType(QKT_PDM_REL_CLASS_MODEL_LINK, &usRelationClass),
                     "QKTPdmSessionUtil::GetPdmRelationType");
        // Left side first: the CATPart's own file is on the left and the linked file on the right.
        // The drawing branch swaps the two, and mixing them up would turn the relation around in
        // the PDM.
        QKT_CHECK_HR(RelationInfo.SetPdmObjectNodes(spIPdmObjNodeOnSource, spIPdmObjNodeOnTarget),
                     "RelationInfo.SetPdmObjectNodes");
      } else {
        QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmRelationType(QKT_PDM_REL_CLASS_DOC_TO_DRW, &usRelationClass),
                     "QKTPdmSessionUtil::GetPdmRelationType");
        QKT_CHECK_HR(RelationInfo.SetPdmObjectNodes(spIPdmObjNodeOnTarget, spIPdmObjNodeOnSource),
                     "RelationInfo.SetPdmObjectNodes");
      }
      RelationInfo.SetRelationClass(usRelationClass);
      // The caller's list is not cleared, so the relations of several entries can be gathered in
      // one list.
      pRelationsToBeCreated->Append(RelationInfo);
    }
  }
  // The keys are joined and handed out only after all links have been handled; a failure within
  // the loop leaves the caller's text unchanged, though relations appended before it stay in the
  // list.
  CATUnicodeString usKeys;
  QKT_CHECK_HR(QKTStringUtil::ConvertListToString(Keys, "|", &usKeys), "QKTStringUtil::ConvertListToString");
  *pusRelatedObjectKeys = usKeys;
  QKT_RETURN_OK;
}

// The short form is the text of the PDM node alone. The verbose form puts the reference and the
// first instance before it and the PDM file name and local path after it, as "reference / instance
// / [node] /[file name] / [path]". A node that cannot be found does not stop the text from being
// built.
CATUnicodeString QKTPsnNodeForUpdate::ToString(const unsigned char& ibVerbose) {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::ToString", 0);
  CATUnicodeString usText;
  if (ibVerbose) {
    CATBaseUnknown_var spFirstInstance;
    if (m_PsnInstanceNodes.Size() > 0) spFirstInstance = m_PsnInstanceNodes[1];
    usText = QKTTraceUtil::GetNodeString(m_spIProductOnReference, 0) + " / " + QKTTraceUtil::GetNodeString(spFirstInstance, 0) + " / [";
  }
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
  (void)GetCorrespondingCatiaFilePdmNodeFromLink(&spIPdmNodeOnCatiaFileNode);  // none: "<NULL_var>"
  usText += QKTTraceUtil::GetNodeString(spIPdmNodeOnCatiaFileNode, 0);
  if (ibVerbose) {
    CATUnicodeString usFileName;
    // A null node gives a null handle here, which is told apart from a node whose file name cannot
    // be read.
    QKTIPdmObjNode_var spIPdmObjNode(spIPdmNodeOnCatiaFileNode);
    if (!spIPdmObjNode) {
      usFileName = "<NULL_var>";
    } else if (FAILED(QKTFileUtil::GetFileName(spIPdmObjNode, &usFileName))) {
      usFileName = "";
    }
    usText += "] /[" + usFileName + "] / [" + m_usDocumentFilePath + "]";
  }
  return usText;
}

// Writes the reference and the instances to the trace. A failure in one of the print helpers is
// passed on, so the instances are not traced when the reference could not be.
HRESULT QKTPsnNodeForUpdate::Print() const {
  QKTDebugUtil debug("QKTPsnNodeForUpdate::Print", 0);
  QKT_TRACE("QKTPsnNodeForUpdate::Print -> ");
  QKT_TRACE("-> Reference PSN node:");
  QKT_CHECK_HR(QKTTraceUtil::PrintPsnNodeInformation(m_spIProductOnReference), "QKTTraceUtil::PrintPsnNodeInformation");
  QKT_TRACE("-> Instance PSN nodes:");
  QKT_CHECK_HR(QKTTraceUtil::PrintPsnNodeList(m_PsnInstanceNodes), "QKTTraceUtil::PrintPsnNodeList");
  QKT_RETURN_OK;
}
