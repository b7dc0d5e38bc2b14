/*
 * Holds the state of one part's synchronization with the PDM and turns it into a "synchronizePart"
 * request. Callers fill the records through the pointers the accessors hand out;
 * SetFirstTransactionStatus then asks the records through NeedsPdmUpdate which status to start
 * with. ToXml writes the records and the user's dialog answers into one request text, and
 * WriteXmlToExMap sends that same text to the exchange map. Uploads and new files are matched to
 * records by part number, through an index of list positions that is built on demand and checked
 * at each lookup.
 */
#include "QKTSynchronizePartState.h"

#include "QKTChildPsnNodeForSync.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTStringUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {
// The status value is the index into this table, so the names must stand in the order of the
// enumeration. A new status needs its name at the matching place, and the range test in
// TransactionStatusText must still end at the last entry.
const char* const kTransactionStatusNames[] = {
    "QKT_TRANSACTION_STATUS_INVALID",          "QKT_TRANSACTION_STATUS_SUCCEEDED",
    "QKT_TRANSACTION_STATUS_FAILED",           "QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT",
    "QKT_TRANSACTION_STATUS_WORKING",          "QKT_TRANSACTION_STATUS_WAITING_FOR_USER",
    "QKT_TRANSACTION_STATUS_CANCELLED_BY_USER"};
// TransactionStatusFromText puts this text before a response text to get a full name, so a table
// entry that did not begin with it could never be matched.
const char* const kPrefix = "QKT_TRANSACTION_STATUS_";

}  // namespace

QKTSynchronizePartState::QKTSynchronizePartState()
    : m_bDialogToUserNeeded(0), m_TransactionStatus(QKT_TRANSACTION_STATUS_INVALID) {
  QKT_TRACE("QKTSynchronizePartState::QKTSynchronizePartState");
}

QKTSynchronizePartState::~QKTSynchronizePartState() {
  QKT_TRACE("QKTSynchronizePartState::~QKTSynchronizePartState");
  // These two lists hold pointers to records owned by this object. The main, reference-file and
  // additional PDM records are held by value and need no delete.
  DeleteRecords(m_AuxPsnNodesForSync);
  DeleteRecords(m_AuxDrwNodesForSync);
}

// CATIA lists count from 1. Emptying the list after the deletes leaves no dangling pointers
// behind, so a second call on the same list does nothing.
void QKTSynchronizePartState::DeleteRecords(CATListPtrQKTCatiaNodeForSync& ioRecords) {
  for (int i = 1; i <= ioRecords.Size(); ++i) delete ioRecords[i];
  ioRecords.RemoveAll();
}

// Only the part number decides: two states with different records, status or dialog data are still
// equal when their part numbers match.
int QKTSynchronizePartState::operator==(const QKTSynchronizePartState& iOther) const {
  return m_usPartNumber == iOther.m_usPartNumber ? 1 : 0;
}

int QKTSynchronizePartState::operator!=(const QKTSynchronizePartState& iOther) const {
  return operator==(iOther) ? 0 : 1;
}

// ---- Transaction status ------------------------------------------------------------------------

CATUnicodeString QKTSynchronizePartState::TransactionStatusText(int TransactionStatus) {
  if (TransactionStatus < QKT_TRANSACTION_STATUS_INVALID || TransactionStatus > QKT_TRANSACTION_STATUS_CANCELLED_BY_USER)
    return "???";
  return kTransactionStatusNames[TransactionStatus];
}

// Looks for the status whose full name is the prefix plus the text: "WORKING" becomes
// "QKT_TRANSACTION_STATUS_WORKING" and matches. The comparison is exact, so an unknown text, or a
// full name that already has its prefix, ends as INVALID.
QKTTransactionStatus QKTSynchronizePartState::TransactionStatusFromText(const CATUnicodeString& usText) {
  // The response text is the name without its prefix; INVALID has no response text.
  for (int s = QKT_TRANSACTION_STATUS_SUCCEEDED; s <= QKT_TRANSACTION_STATUS_CANCELLED_BY_USER; ++s)
    if (kPrefix + usText == kTransactionStatusNames[s]) return static_cast<QKTTransactionStatus>(s);
  return QKT_TRANSACTION_STATUS_INVALID;
}

// The status is required, the text optional. The text is the full name with its prefix, so it
// cannot be passed to TransactionStatusFromText as it stands.
HRESULT QKTSynchronizePartState::GetTransactionStatus(QKTTransactionStatus* pTransactionStatus,
                                                      CATUnicodeString* pusStatusText) const {
  QKT_ASSERT(pTransactionStatus != NULL);
  *pTransactionStatus = m_TransactionStatus;
  if (pusStatusText) *pusStatusText = TransactionStatusText(m_TransactionStatus);
  QKT_RETURN_OK;
}

// The text set here goes out as the pdmInfo attribute of dialogFromUser. It makes ToXml write that
// element even when the user entered no attributes.
HRESULT QKTSynchronizePartState::CancelTransaction() {
  m_TransactionStatus = QKT_TRANSACTION_STATUS_CANCELLED_BY_USER;
  m_usDialogFromUserPdmInfo = "TRANSACTION_CANCELLED";
  QKT_RETURN_OK;
}

// ---- Dialog data -------------------------------------------------------------------------------

HRESULT QKTSynchronizePartState::SetDialogToUserInfo(const unsigned char& bDialogToUserNeeded,
                                                     const CATUnicodeString& usClassNeedingCreateDialog) {
  m_bDialogToUserNeeded = bDialogToUserNeeded;
  m_usClassNeedingCreateDialog = usClassNeedingCreateDialog;
  QKT_RETURN_OK;
}

// Each output may be NULL when the caller does not want it. The default names and values are
// parallel lists, where value i belongs to name i.
HRESULT QKTSynchronizePartState::GetDialogToUserInfo(unsigned char* pbDialogToUserNeeded,
                                                     CATUnicodeString* pusClassNeedingCreateDialog,
                                                     CATListValCATUnicodeString* pDialogDefaultFromPdmAttrNames,
                                                     CATListValCATUnicodeString* pDialogDefaultFromPdmAttrValues) const {
  if (pbDialogToUserNeeded) *pbDialogToUserNeeded = m_bDialogToUserNeeded;
  if (pusClassNeedingCreateDialog) *pusClassNeedingCreateDialog = m_usClassNeedingCreateDialog;
  if (pDialogDefaultFromPdmAttrNames) *pDialogDefaultFromPdmAttrNames = m_DialogDefaultFromPdmAttrNames;
  if (pDialogDefaultFromPdmAttrValues) *pDialogDefaultFromPdmAttrValues = m_DialogDefaultFromPdmAttrValues;
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::SetDialogFromUserAttributes(const CATListValCATUnicodeString& DialogFromUserAttrNames,
                                                             const CATListValCATUnicodeString& DialogFromUserAttrValues) {
  // Names and values are paired by position, so lists of different lengths have no meaning; the
  // check stands before either member is changed.
  QKT_ASSERT(DialogFromUserAttrNames.Size() == DialogFromUserAttrValues.Size());
  m_DialogFromUserAttrNames = DialogFromUserAttrNames;
  m_DialogFromUserAttrValues = DialogFromUserAttrValues;
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::GetDialogFromUserAttributes(CATListValCATUnicodeString* pDialogFromUserAttrNames,
                                                             CATListValCATUnicodeString* pDialogFromUserAttrValues) const {
  QKT_ASSERT(pDialogFromUserAttrNames != NULL);
  QKT_ASSERT(pDialogFromUserAttrValues != NULL);
  *pDialogFromUserAttrNames = m_DialogFromUserAttrNames;
  *pDialogFromUserAttrValues = m_DialogFromUserAttrValues;
  QKT_ASSERT(pDialogFromUserAttrNames->Size() == pDialogFromUserAttrValues->Size());
  QKT_RETURN_OK;
}

// Forgets the user's answers and the dialog class together. The pdmInfo text and the dialog-needed
// flag stay as they are, so ToXml still writes dialogFromUser if that text is set.
void QKTSynchronizePartState::ClearDialogFromUserAttributes() {
  m_DialogFromUserAttrNames.RemoveAll();
  m_DialogFromUserAttrValues.RemoveAll();
  m_usClassNeedingCreateDialog = "";
}

// ---- Accessors to the records ------------------------------------------------------------------

HRESULT QKTSynchronizePartState::GetMainPsnNodeForSyncPtr(QKTMainPsnNodeForSync** ppMainPsnNodeForSync) {
  // The caller gets the address of the member itself: changes act on this state at once, the
  // pointer must not be deleted, and it is valid only while this object lives. The same holds for
  // the lists returned below.
  QKT_ASSERT(ppMainPsnNodeForSync != NULL);
  *ppMainPsnNodeForSync = &m_MainPsnNodeForSync;
  QKT_RETURN_OK;
}

// Records added to this list become this object's to delete, so they must come from new. The index
// is dropped when the pointer is handed out, not when the list changes, so fetch the pointer again
// before a later change.
HRESULT QKTSynchronizePartState::GetAuxPsnNodesForSyncPtr(CATListPtrQKTCatiaNodeForSync** ppAuxPsnNodesForSync) {
  QKT_ASSERT(ppAuxPsnNodesForSync != NULL);
  // Whoever holds the list may change it: the part-number index is made again on its next use.
  InvalidatePartNumberIndex();
  *ppAuxPsnNodesForSync = &m_AuxPsnNodesForSync;
  QKT_RETURN_OK;
}

// The drawing records are owned in the same way, but they take no part in the part-number index,
// so nothing has to be invalidated.
HRESULT QKTSynchronizePartState::GetAuxDrwNodesForSyncPtr(CATListPtrQKTCatiaNodeForSync** ppAuxDrwNodesForSync) {
  QKT_ASSERT(ppAuxDrwNodesForSync != NULL);
  *ppAuxDrwNodesForSync = &m_AuxDrwNodesForSync;
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::GetAdditionalPdmNodesForSyncPtr(CATListValQKTPdmNodeForSync** ppAdditionalPdmObjsForSync,
                                                                 CATListValQKTPdmNodeForSync** ppAdditionalPdmRelsForSync) {
  QKT_ASSERT(ppAdditionalPdmObjsForSync != NULL);
  QKT_ASSERT(ppAdditionalPdmRelsForSync != NULL);
  *ppAdditionalPdmObjsForSync = &m_AdditionalPdmObjsForSync;
  *ppAdditionalPdmRelsForSync = &m_AdditionalPdmRelsForSync;
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::Print() const {
  if (!QKTDebugUtil::GetDebugStatus()) QKT_RETURN_OK;
  QKTDebugUtil::OutputString("QKTSynchronizePartState -> m_usPartNumber:" + m_usPartNumber);
  QKTDebugUtil::OutputString("Main PSN node:");
  // A failure of the main record ends the trace here, while results of the records below are
  // ignored.
  QKT_CHECK_HR(m_MainPsnNodeForSync.Print(), "m_MainPsnNodeForSync.Print");
  for (int i = 1; i <= m_AuxPsnNodesForSync.Size(); ++i) {
    QKTDebugUtil::OutputString("Aux PSN node [" + QKTStringUtil::IntText(i) + "]:");
    (void)m_AuxPsnNodesForSync[i]->Print();  // a trace; its result is not looked at
  }
  for (int i = 1; i <= m_AdditionalPdmObjsForSync.Size(); ++i) {
    QKTDebugUtil::OutputString("Additional PDM object node [" + QKTStringUtil::IntText(i) + "]:");
    (void)m_AdditionalPdmObjsForSync[i].Print();  // a trace; it cannot fail
  }
  for (int i = 1; i <= m_AdditionalPdmRelsForSync.Size(); ++i) {
    QKTDebugUtil::OutputString("Additional PDM relation node [" + QKTStringUtil::IntText(i) + "]:");
    (void)m_AdditionalPdmRelsForSync[i].Print();  // a trace; it cannot fail
  }
  QKTDebugUtil::OutputString("Dialog default attributes from PDM:");
  QKT_ASSERT(m_DialogDefaultFromPdmAttrNames.Size() == m_DialogDefaultFromPdmAttrValues.Size());
  for (int i = 1; i <= m_DialogDefaultFromPdmAttrNames.Size(); ++i)
    QKTDebugUtil::OutputString(QKTStringUtil::IntText(i) + ".: name:<" + m_DialogDefaultFromPdmAttrNames[i] + ">, value:<" +
                               m_DialogDefaultFromPdmAttrValues[i] + ">");
  QKT_RETURN_OK;
}

// ---- The first status --------------------------------------------------------------------------

HRESULT QKTSynchronizePartState::SetFirstTransactionStatus() {
  // The first rule that fits sets the status: nothing to update gives SUCCEEDED, a standard part
  // WORKING, a new object with a dialog wanted WAITING_FOR_USER, anything else WORKING. For
  // example, a new, non-standard part numbered "New" waits for the user; if nothing about it is
  // new to the PDM but it needs an update, it goes to WORKING.
  QKTDebugUtil debug("QKTSynchronizePartState::SetFirstTransactionStatus", 0);
  unsigned char bNeedsPdmUpdate = 0, bNewObject = 0;
  // All records are asked, so a new auxiliary part or drawing can bring up the dialog even when
  // the main part is already known.
  QKT_CHECK_HR(NeedsPdmUpdate(1, &bNeedsPdmUpdate, NULL, &bNewObject), "NeedsPdmUpdate");
  if (!bNeedsPdmUpdate) {
    m_TransactionStatus = QKT_TRANSACTION_STATUS_SUCCEEDED;
    QKT_RETURN_OK;
  }
  QKTIPdmNode_var spIPdmNodeOnSourcePart;
  (void)QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spIPdmNodeOnSourcePart, NULL, NULL, NULL);  // always succeeds
  // One of these conditions is enough to want a dialog, but it only takes effect together with
  // bNewObject below.
  const bool bCreateDialog = QKTPdmSessionUtil::ShowCreateDialogsDuringUpdate() || !!m_spIEditorOnCatDrw ||
                             m_usPartNumber == "New" || !!spIPdmNodeOnSourcePart;
  if (!!m_spIProductOnMainPsnNode) {
    unsigned char bStandardPart = 0;
    // Tested before the dialog rule, so a standard part goes straight to WORKING even if it is
    // new. When the test itself fails, the part is treated as an ordinary one.
    const HRESULT hr = QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute(m_spIProductOnMainPsnNode, &bStandardPart);
    QKT_CHECK_HR_TRACE(hr, "QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute");
    if (SUCCEEDED(hr) && bStandardPart) {
      m_TransactionStatus = QKT_TRANSACTION_STATUS_WORKING;
      QKT_RETURN_OK;
    }
  }
  m_TransactionStatus =
      (bCreateDialog && bNewObject) ? QKT_TRANSACTION_STATUS_WAITING_FOR_USER : QKT_TRANSACTION_STATUS_WORKING;
  QKT_RETURN_OK;
}

// ---- The request -------------------------------------------------------------------------------

HRESULT QKTSynchronizePartState::NeedsPdmUpdate(const unsigned char& bCheckAll, unsigned char* pbNeedsPdmUpdate,
                                                CATListValCATUnicodeString* pActionTexts,
                                                unsigned char* pbNewObject) const {
  // Combines the answers of the main record and, with bCheckAll set, of the auxiliary part and
  // drawing records; one yes is enough. The loops do not stop at the first yes, because later
  // records also receive pActionTexts and may report a new object. pActionTexts and pbNewObject
  // may be NULL.
  QKTDebugUtil debug("QKTSynchronizePartState::NeedsPdmUpdate", 0);
  QKT_ASSERT(pbNeedsPdmUpdate != NULL);
  *pbNeedsPdmUpdate = 0;
  unsigned char bMainNeeds = 0, bIgnored = 0, bMainNew = 0;
  QKT_CHECK_HR(m_MainPsnNodeForSync.NeedsPdmUpdate(bCheckAll, &bMainNeeds, pActionTexts, &bIgnored, &bMainNew),
               "m_MainPsnNodeForSync.NeedsPdmUpdate");
  bool bNew = bMainNew != 0;
  // An ignored main record silences the whole part: the auxiliary records are not asked and the
  // result stays 0. Its own new flag is still passed on. With needs 1, ignored 1 and new 1, the
  // caller gets needs 0 and new 1, and SetFirstTransactionStatus ends at SUCCEEDED.
  if (!bIgnored) {
    if (bMainNeeds) *pbNeedsPdmUpdate = 1;
    if (bCheckAll) {
      for (int i = 1; i <= m_AuxPsnNodesForSync.Size(); ++i) {
        unsigned char bNeeds = 0, bAuxNew = 0;
        QKT_CHECK_HR(m_AuxPsnNodesForSync[i]->NeedsPdmUpdate(&bNeeds, pActionTexts, &bAuxNew),
                     "m_AuxPsnNodesForSync[i].NeedsPdmUpdate");
        if (bNeeds) *pbNeedsPdmUpdate = 1;
        if (bAuxNew) bNew = true;
      }
      // A drawing group's drawing that the PDM does not hold yet.
      for (int i = 1; i <= m_AuxDrwNodesForSync.Size(); ++i) {
        unsigned char bNeeds = 0, bDrwNew = 0;
        QKT_CHECK_HR(m_AuxDrwNodesForSync[i]->NeedsPdmUpdate(&bNeeds, pActionTexts, &bDrwNew),
                     "m_AuxDrwNodesForSync[i].NeedsPdmUpdate");
        if (bNeeds) *pbNeedsPdmUpdate = 1;
        if (bDrwNew) bNew = true;
      }
    }
  }
  if (pbNewObject) *pbNewObject = bNew ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::ToXml(CATUnicodeString* pusXmlString) const {
  // The output is cleared first and then grows step by step, so after a failure it may hold an
  // unfinished request; use it only when the result is a success.
  QKTDebugUtil debug("QKTSynchronizePartState::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);
  *pusXmlString = "";
  CATUnicodeString usInformation;
  // Without this parameter the request is opened with an empty information text.
  if (QKTGlobVarsUtil::UpdateParameterIsSet("Versioning"))
    QKT_CHECK_HR(QKTGlobVarsUtil::GetUpdateParameter("Versioning", &usInformation, 1),
                 "QKTGlobVarsUtil::GetUpdateParameter");
  QKT_CHECK_HR(QKTXmlUtil::OpenXmlRequest("synchronizePart", pusXmlString, usInformation), "QKTXmlUtil::OpenXmlRequest");
  // The writer works on the caller's string, so it must come after OpenXmlRequest has put in the
  // opening and before CloseXmlRequest adds the end.
  QKTXmlWriter xml(*pusXmlString);
  xml.Element("partNumber", {}, m_usPartNumber);
  // Each record writes into a text of its own, appended only when the record succeeded.
  CATUnicodeString usRecord;
  QKT_CHECK_HR(m_MainPsnNodeForSync.ToXml(&usRecord), "m_MainPsnNodeForSync.ToXml");
  xml.Fragment(usRecord);
  xml.Start("auxPsnNodesForSync");
  for (int AuxPsnIdx = 1; AuxPsnIdx <= m_AuxPsnNodesForSync.Size(); ++AuxPsnIdx) {
    // Emptied for each record, so that nothing of the previous one can be written twice.
    usRecord = "";
    QKT_CHECK_HR(m_AuxPsnNodesForSync[AuxPsnIdx]->ToXml(&usRecord), "m_AuxPsnNodesForSync[AuxPsnIdx]->ToXml");
    xml.Fragment(usRecord);
  }
  xml.End("auxPsnNodesForSync");
  xml.Start("auxDrwNodesForSync");
  for (int AuxDrwIdx = 1; AuxDrwIdx <= m_AuxDrwNodesForSync.Size(); ++AuxDrwIdx) {
    usRecord = "";
    QKT_CHECK_HR(m_AuxDrwNodesForSync[AuxDrwIdx]->ToXml(&usRecord), "m_AuxDrwNodesForSync[AuxDrwIdx]->ToXml");
    xml.Fragment(usRecord);
  }
  xml.End("auxDrwNodesForSync");
  // Always written without content; no list of this state feeds it.
  xml.Start("bomChildPsnNodesForSync").End("bomChildPsnNodesForSync");
  xml.Start("refCatiaFileNodesForSync");
  for (int RefCatFileNodeIdx = 1; RefCatFileNodeIdx <= m_RefCatiaFileNodesForSync.Size(); ++RefCatFileNodeIdx) {
    usRecord = "";
    QKT_CHECK_HR(m_RefCatiaFileNodesForSync[RefCatFileNodeIdx].ToXml(&usRecord),
                 "m_RefCatiaFileNodesForSync[RefCatFileNodeIdx].ToXml");
    xml.Fragment(usRecord);
  }
  xml.End("refCatiaFileNodesForSync");
  // Unlike the blocks above, which are written even when empty, the two additional PDM blocks are
  // left out when their lists have no entries.
  if (m_AdditionalPdmObjsForSync.Size() > 0) {
    xml.Start("additionalPdmObjsForSync");
    for (int i = 1; i <= m_AdditionalPdmObjsForSync.Size(); ++i) {
      usRecord = "";
      QKT_CHECK_HR(m_AdditionalPdmObjsForSync[i].ToXml(&usRecord), "m_AdditionalPdmObjsForSync[i].ToXml");
      xml.Fragment(usRecord);
    }
    xml.End("additionalPdmObjsForSync");
  }
  if (m_AdditionalPdmRelsForSync.Size() > 0) {
    xml.Start("additionalPdmRelsForSync");
    for (int i = 1; i <= m_AdditionalPdmRelsForSync.Size(); ++i) {
      usRecord = "";
      QKT_CHECK_HR(m_AdditionalPdmRelsForSync[i].ToXml(&usRecord), "m_AdditionalPdmRelsForSync[i].ToXml");
      xml.Fragment(usRecord);
    }
    xml.End("additionalPdmRelsForSync");
  }
  // Either user attributes or a pdmInfo text is enough; a cancelled transaction may have only the
  // latter.
  if (m_DialogFromUserAttrNames.Size() > 0 || !m_usDialogFromUserPdmInfo.IsNull()) {
    xml.Start("dialogFromUser", {{"pdmInfo", m_usDialogFromUserPdmInfo}});
    xml.Start("d");
    // A name without a value at its position is written with an empty one: with three names and
    // two values, the third name gets an empty value.
    for (int i = 1; i <= m_DialogFromUserAttrNames.Size(); ++i)
      xml.AttrElement(m_DialogFromUserAttrNames[i],
                      i <= m_DialogFromUserAttrValues.Size() ? m_DialogFromUserAttrValues[i] : CATUnicodeString());
    xml.End("d");
    xml.End("dialogFromUser");
  }
  QKT_CHECK_HR(QKTXmlUtil::CloseXmlRequest(pusXmlString), "QKTXmlUtil::CloseXmlRequest");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::WriteXmlToExMap() const {
  QKTDebugUtil debug("QKTSynchronizePartState::WriteXmlToExMap", 0);
  CATUnicodeString usXml;
  QKT_CHECK_HR(ToXml(&usXml), "ToXml");
  // Written safely, and joined to the exchange map through the one checked join.
  QKT_CHECK_HR(QKTFileUtil::WriteToExMap(usXml, "_SynchronizePartState.xml"), "QKTFileUtil::WriteToExMap");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::PsnNodeFileNeedsToBeUploaded(unsigned char* pbNeedsToBeUploaded,
                                                              CATUnicodeString* pusPsnNodePartNumber,
                                                              CATIProduct_var* pspIProductOnPsnNode) {
  // The member tested here holds a part number, not a path. When it is empty only the flag is set
  // and the other outputs keep the caller's values, so read the flag first.
  QKT_ASSERT(pbNeedsToBeUploaded != NULL);
  QKT_ASSERT(pusPsnNodePartNumber != NULL);
  if (m_usCatiaFileToUpload.IsNull()) {
    *pbNeedsToBeUploaded = 0;
    QKT_RETURN_OK;
  }
  *pbNeedsToBeUploaded = 1;
  *pusPsnNodePartNumber = m_usCatiaFileToUpload;
  // The product is assigned only when the lookup succeeds. Pass in an empty variable, otherwise an
  // old product could be taken for the one found.
  if (pspIProductOnPsnNode &&
      FAILED(GetPsnNodeHavingCatiaPartNumber(m_usCatiaFileToUpload, pspIProductOnPsnNode, NULL))) {
    CATError::CATCleanLastError();  // the caller finds the product missing; the failure is only traced
    QKT_TRACE("QKTSynchronizePartState::PsnNodeFileNeedsToBeUploaded -> GetPsnNodeHavingCatiaPartNumber (" +
              m_usCatiaFileToUpload + ") !");
  }
  QKT_RETURN_OK;
}

// ---- The product of a part number --------------------------------------------------------------

void QKTSynchronizePartState::BuildPartNumberIndex() {
  // The index stores positions rather than record pointers, so an entry made before a record was
  // deleted cannot dangle. Records without a product get no entry.
  m_PartNumberIndex.clear();
  m_PartNumberIndex.reserve(static_cast<size_t>(m_AuxPsnNodesForSync.Size()) + 1);
  // emplace keeps the first record of a part number: the main record, then the list's order.
  CATIProduct_var spIProductOnMain = m_MainPsnNodeForSync.GetPsnNode();
  // Position 0 is free for the main record because the list starts at 1. With main "A" and
  // auxiliaries "B" and "A", the index holds A at 0 and B at 1; the second "A" is not reachable by
  // lookup.
  if (!!spIProductOnMain) m_PartNumberIndex.emplace(spIProductOnMain->GetPartNumber().StdString(), 0);
  for (int i = 1; i <= m_AuxPsnNodesForSync.Size(); ++i) {
    CATIProduct_var spIProduct = m_AuxPsnNodesForSync[i]->GetPsnNode();
    if (!!spIProduct) m_PartNumberIndex.emplace(spIProduct->GetPartNumber().StdString(), i);
  }
  m_bPartNumberIndexValid = true;
}

// Finds the record by index and confirms the hit against the product's current part number.
// Suppose position 2 was indexed as "A" and its product is now "B": a search for "B" misses,
// rebuilds and finds 2 on the second pass, while a search for "A" hits 2, sees the mismatch,
// rebuilds and fails if no other product is called "A".
HRESULT QKTSynchronizePartState::GetPsnNodeHavingCatiaPartNumber(const CATUnicodeString& usCatiaPartNumber,
                                                                 CATIProduct_var* pspIProductOnPsnNode,
                                                                 QKTPdmNodeForSync** ppCorrespondingFilePdmNodeForSync) {
  QKT_ASSERT(usCatiaPartNumber != "");
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  // The index is trusted only as far as it can be checked: a hit whose product no longer has
  // that part number, or a miss of an index made before this call, makes it again (products
  // may have been renamed since).
  const bool bFresh = !m_bPartNumberIndexValid;
  if (bFresh) BuildPartNumberIndex();
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = m_PartNumberIndex.find(usCatiaPartNumber.StdString());
    // The size test covers a list that became shorter after the index was made: position 3 in a
    // list of two counts as a miss and is not read.
    if (it != m_PartNumberIndex.end() && it->second <= m_AuxPsnNodesForSync.Size()) {
      QKTCatiaNodeForSync* pRecord =
          it->second == 0 ? static_cast<QKTCatiaNodeForSync*>(&m_MainPsnNodeForSync) : m_AuxPsnNodesForSync[it->second];
      CATIProduct_var spIProduct = pRecord->GetPsnNode();
      if (!!spIProduct && spIProduct->GetPartNumber() == usCatiaPartNumber) {
        *pspIProductOnPsnNode = spIProduct;
        // The file entry comes from the same record as the product. A caller that needs only the
        // product passes NULL.
        if (ppCorrespondingFilePdmNodeForSync)
          QKT_CHECK_HR(pRecord->GetPdmNodesForSync(NULL, ppCorrespondingFilePdmNodeForSync, NULL),
                       "GetPdmNodesForSync");
        QKT_RETURN_OK;
      }
    } else if (bFresh) {
      // The index was built in this very call, so building it again would give the same miss.
      break;
    }
    // Only the first pass rebuilds, so the search ends after two passes at most.
    if (attempt == 0) BuildPartNumberIndex();
  }
  QKT_RETURN_FAIL;
}

// Marks the file of a part number as new in this transaction, first on the main or auxiliary
// record, then on the reference-file records of the same part. The part number must belong to a
// main or auxiliary product; otherwise the lookup fails and no record is changed.
HRESULT QKTSynchronizePartState::SetNewFileOfPartNumber(const CATUnicodeString& usCatiaPartNumber,
                                                        const QKTIPdmNode_var& spIPdmNodeOnFile) {
  QKT_CHECK_VAR(spIPdmNodeOnFile);
  CATIProduct_var spIProduct;
  QKTPdmNodeForSync* pFileEntry = NULL;
  QKT_CHECK_HR(GetPsnNodeHavingCatiaPartNumber(usCatiaPartNumber, &spIProduct, &pFileEntry),
               "GetPsnNodeHavingCatiaPartNumber");
  QKT_ASSERT(pFileEntry != NULL);
  QKT_CHECK_HR(pFileEntry->SetStatus(QKT_PDM_STATUS_NEW_IN_TRANSACTION, "", "", spIPdmNodeOnFile),
               "pFileEntry->SetStatus");
  // The loop runs through the whole list, since several reference records may point to the same
  // part number.
  for (int i = 1; i <= m_RefCatiaFileNodesForSync.Size(); ++i) {
    CATIProduct_var spIProductOfRecord = m_RefCatiaFileNodesForSync[i].GetPsnNode();
    QKTPdmNodeForSync& FileEntry = m_RefCatiaFileNodesForSync[i].GetFilePdmNodeForSync();
    // Only entries still marked as not in the PDM are changed; an entry with another status keeps
    // it, along with its node.
    if (!spIProductOfRecord || spIProductOfRecord->GetPartNumber() != usCatiaPartNumber ||
        FileEntry.GetPdmStatus() != QKT_PDM_STATUS_NOT_IN_PDM)
      continue;
    QKT_CHECK_HR(FileEntry.SetStatus(QKT_PDM_STATUS_NEW_IN_TRANSACTION, "", "", spIPdmNodeOnFile),
                 "FileEntry.SetStatus");
  }
  QKT_RETURN_OK;
}
