// The update manager's upload: the progress task that saves the writable documents, sends them
// with their CGR children, derived 2D files and design tables in one transfer, and reads the
// per-file results; the transfer values of a file; the entry of a key.
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATILinkableObject.h"
#include "CATIProgressTaskUI.h"
#include "CATMsgCatalog.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDesignTable.h"
#include "QKTDocUtil.h"
#include "QKTDrawingUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTILinkToQkt.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmMessage.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSyncUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUpdatePdmMgr.h"
#include "QKTCacheModeUtil.h"
#include "QKTUpdateUtil.h"
#include "QKTUploadTransferList.h"
#include "QKTWarning.h"

namespace {

const char* const kUploadCatalog = "QKTUpdatePdmMgr";

// One step of the upload: the position first (the steps before it are done), then its name, so
// that no step is named at the place of the one before.
void UploadPhase(CATIProgressTaskUI* pUI, const char* iKey, double iValue) {
  pUI->SetProgress(iValue);
  pUI->SetComment(CATMsgCatalog::BuildMessage(kUploadCatalog, iKey, nullptr, 0, ""));
}

std::string UploadKey(const CATUnicodeString& iusKey) {
  return std::string(iusKey.ConvertToChar(), static_cast<size_t>(iusKey.GetLengthInByte()));
}

// The keys of the transceiver's entries reported sent.
std::unordered_set<std::string> KeysReportedSent(const CATListValQKTCftResultMessage& iResults) {
  std::unordered_set<std::string> Sent;
  for (int i = 1; i <= iResults.Size(); i++)
    if (iResults[i].m_usResult == "OK") Sent.insert(UploadKey(iResults[i].m_usId));
  return Sent;
}

CATUnicodeString UploadFileText(const char* iKey, const CATUnicodeString& iusFileName) {
  return CATMsgCatalog::BuildMessage(kUploadCatalog, iKey, &iusFileName, 1, "");
}

// The entry's document when it lives at the file of the exchange map that the PDM knows it by (a
// document that came from the PDM, saved in place), else NULL.
CATDocument* DocumentSavedInPlace(const QKTPsnNodeForUpdate& iEntry) {
  CATDocument* pDocument = NULL;
  CATIProduct_var spIProductOnReference;
  CATUnicodeString usPath;
  if (SUCCEEDED(iEntry.GetReferenceNode(&spIProductOnReference)) && !!spIProductOnReference) {
    if (FAILED(QKTDocUtil::DvzGetDocForProduct(spIProductOnReference, spIProductOnReference->GetPartNumber(), &pDocument)))
      pDocument = NULL;
  } else if (FAILED(iEntry.GetCatDocPtrInSession(&pDocument))) {
    pDocument = NULL;
  }
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
  const bool bInPlace = pDocument != NULL &&
                        SUCCEEDED(iEntry.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL)) &&
                        SUCCEEDED(QKTFileUtil::GetCatiaFileExMapPath(spIPdmNodeOnCatiaFileNode, &usPath)) &&
                        usPath != "" && pDocument->StorageName() == usPath;
  CATError::CATCleanLastError();  // not in place: the answer looked for
  return bInPlace ? pDocument : NULL;
}

// Whether the entry is a drawing whose file the PDM holds as the exchange map does, and that
// waits only for its relations to the documents it shows: it is neither saved nor sent again.
// A drawing waits for its relations only once its file has reached the PDM (the relations are
// asked for after the upload), so the PDM holds the file even while the session's node of the
// drawing, which the refused answer did not renew, still says it has none.
bool WaitsForRelationsOnly(const QKTPsnNodeForUpdate& iEntry) {
  CATIProduct_var spIProductOnReference;
  if (SUCCEEDED(iEntry.GetReferenceNode(&spIProductOnReference)) && !!spIProductOnReference) return false;
  QKTIPdmNode_var spIPdmNodeOnDrawing;
  CATUnicodeString usPath;
  unsigned char bChanged = 1;
  const bool bWaits =
      SUCCEEDED(iEntry.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnDrawing, NULL)) && !!spIPdmNodeOnDrawing &&
      QKTGlobVarsUtil::DrawingRelationsPending(spIPdmNodeOnDrawing->GetPdmKey()) &&
      SUCCEEDED(iEntry.GetDocumentFileInformation(&usPath, NULL)) &&
      SUCCEEDED(QKTDocUtil::DocumentNeedsToBeSavedInPdm(usPath, &bChanged, 0, 0)) && !bChanged;
  CATError::CATCleanLastError();  // a drawing that cannot be told waiting is sent as ever
  return bWaits;
}

// The names of the documents a drawing shows that the PDM holds, each in quotes.
CATUnicodeString ShownDocumentNames(const QKTPsnNodeForUpdate& iEntry) {
  CATDocument* pDocument = NULL;
  CATListValCATBaseUnknown_var Shown;
  CATUnicodeString usNames;
  if (SUCCEEDED(iEntry.GetCatDocPtrInSession(&pDocument)) && pDocument &&
      SUCCEEDED(QKTDocUtil::GetCatiaLinks(pDocument, &Shown, NULL)))
    for (int i = 1; i <= Shown.Size(); i++) {
      CATUnicodeString usName;
      if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(QKTIPdmNode_var(Shown[i]), &usName)) || usName == "") continue;
      usNames.Append((usNames == "" ? "\"" : ", \"") + usName + "\"");
    }
  CATError::CATCleanLastError();  // the message names what it can
  return usNames;
}

// After the file data of the documents sent: a drawing whose relations to the documents it
// shows the PDM made waits for them no longer. When the PDM refused that request, each drawing
// that asked for such relations waits for them, for the next update of the drawing, and the user
// learns which relations were not made (the PDM's reason is listed with its messages).
// *pbOnlyDrawings: every entry of the request was such a drawing.
HRESULT NoteDrawingRelations(const CATListValQKTPsnNodeForUpdate& iEntries, HRESULT ihrFileData, bool* pbOnlyDrawings) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::NoteDrawingRelations", 0);
  *pbOnlyDrawings = iEntries.Size() > 0;
  const bool bRefused = QKTMessageUtil::FailedWithCause(ihrFileData, QKTMessage::kCauseFileDataRefused);
  if (FAILED(ihrFileData) && !bRefused) {
    *pbOnlyDrawings = false;
    QKT_RETURN_OK;  // not the PDM's answer: the caller reports the failure
  }
  for (int i = 1; i <= iEntries.Size(); i++) {
    CATIProduct_var spIProductOnReference;
    QKTIPdmNode_var spIPdmNodeOnDrawing;
    CATUnicodeString usTargetKeys, usFileName;
    const bool bDrawing = !(SUCCEEDED(iEntries[i].GetReferenceNode(&spIProductOnReference)) && !!spIProductOnReference) &&
                          SUCCEEDED(iEntries[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnDrawing, NULL)) &&
                          !!spIPdmNodeOnDrawing && SUCCEEDED(iEntries[i].GetRelationsToBeCreated(&usTargetKeys, NULL)) &&
                          usTargetKeys != "";
    CATError::CATCleanLastError();  // not a drawing that asks for relations: nothing to note
    if (!bDrawing) {
      *pbOnlyDrawings = false;
      continue;
    }
    QKTGlobVarsUtil::SetDrawingRelationsPending(spIPdmNodeOnDrawing->GetPdmKey(), bRefused);
    if (!bRefused) continue;
    QKT_CHECK_HR(iEntries[i].GetDocumentFileInformation(NULL, &usFileName), "GetDocumentFileInformation");
    QKTWarning* pNotRelated = new (std::nothrow) QKTWarning("QKTUpdatePdmMgr.DrawingNotRelated_1794", "QKTUserMessages");
    if (!pNotRelated) return QKTReturnAssertionFailed("pNotRelated != NULL", __LINE__, __FILE__);
    pNotRelated->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, ShownDocumentNames(iEntries[i])});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotRelated),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  }
  QKT_RETURN_OK;
}


// With the BOM part structure a model follows its bill of material: an instance that a load hid
// and left out of the update because the PDM's bill of material holds no line for it (the line
// deleted, the part moved to another assembly) leaves the model before it is saved for the
// upload, and the user reads which (2142, once: the split of the structure names one whose
// document is not loaded in the same words). Kept hidden in it, every later load of the model,
// by any user, would hide it again. Gives the instances taken out.
std::vector<CATIProduct_var> LeaveOutInstancesTheBomLacks(const CATIProduct_var& ispIProductOnReference) {
  QKTDebugUtil debug("LeaveOutInstancesTheBomLacks", 0);
  std::vector<CATIProduct_var> Removed;
  if (!ispIProductOnReference || !QKTPdmSessionUtil::UseBomPartStructure()) return Removed;
  const CATUnicodeString usPartNumber = ispIProductOnReference->GetPartNumber();
  std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(ispIProductOnReference->GetChildren());
  if (!pChildren) return Removed;
  for (int i = 1; i <= pChildren->Size(); ++i) {
    CATIProduct_var spIProductOnChild((*pChildren)[i]);
    unsigned char bIgnored = 0;
    if (!spIProductOnChild || FAILED(g_QKTLoadManager.GetIgnoreAtUpdateInst(spIProductOnChild, &bIgnored)) ||
        !bIgnored || !QKTPsnTreeUtil::IsHidden(spIProductOnChild)) {
      CATError::CATCleanLastError();  // an instance that cannot be read stays as it is
      continue;
    }
    CATUnicodeString usName;
    QKTIPdmRelNode_var spIPdmRelNode;
    if (FAILED(spIProductOnChild->GetPrdInstanceName(usName)) ||
        (SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(usPartNumber, usName, &spIPdmRelNode)) && !!spIPdmRelNode)) {
      CATError::CATCleanLastError();  // the PDM holds its line (or it has no name): it stays
      continue;
    }
    CATError::CATCleanLastError();  // no line: the instance leaves the model
    QKT_TRACE("LeaveOutInstancesTheBomLacks -> [" + usPartNumber + "/" + usName + "] has no line in the PDM: left out");
    QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
                           QKTMessageUtil::LineDeletedLeftOutWarning(QKTTraceUtil::GetNodeString(spIProductOnChild, 0))),
                       "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    // The flag goes with the instance: one put in later under the same name is the user's, to be sent.
    QKT_CHECK_HR_TRACE(g_QKTLoadManager.SetIgnoreAtUpdateInst(spIProductOnChild, 0), "g_QKTLoadManager.SetIgnoreAtUpdateInst");
    const HRESULT hrRemove = ispIProductOnReference->RemoveProduct(spIProductOnChild);
    if (FAILED(hrRemove)) {
      QKTTraceFailedCall(hrRemove, "RemoveProduct", __LINE__, __FILE__);
      continue;
    }
    // So does its place in the record of the children (the update's synchronization recorded it,
    // still in the model then): one put in later under the same name would read as recorded, as
    // standing for a line the PDM holds, and get none.
    CATListValCATUnicodeString Record;
    if (SUCCEEDED(g_QKTLoadManager.GetChildInstanceInfosAtLoad(usPartNumber, &Record))) {
      const int pos = Record.Locate(usPartNumber + "/" + usName);
      if (pos > 0) {
        Record.RemovePosition(pos);
        QKT_CHECK_HR_TRACE(g_QKTLoadManager.SetChildInstanceInfosAtLoad(usPartNumber, Record),
                           "g_QKTLoadManager.SetChildInstanceInfosAtLoad");
      }
    }
    CATError::CATCleanLastError();  // nothing recorded: nothing to take out
    Removed.push_back(spIProductOnChild);
  }
  return Removed;
}

// Keeps the bytes stamp of each file to be sent, as the upload starts (a file that cannot be
// stamped, missing or written while it is read, goes without: its answer records nothing).
void StampFilesSent(const CATListValCATUnicodeString& iPaths) {
  std::vector<std::pair<CATUnicodeString, CATUnicodeString>> Stamps;
  for (int i = 1; i <= iPaths.Size(); i++) {
    CATUnicodeString usTime, usBytes;
    if (FAILED(QKTFileUtil::GetBytesStampOfFile(iPaths[i], &usTime, &usBytes))) {
      CATError::CATCleanLastError();  // the transfer tells what became of the file
      continue;
    }
    Stamps.emplace_back(iPaths[i], usBytes);
  }
  QKTGlobVarsUtil::SetStampsOfFilesSent(Stamps);
}

}  // namespace

HRESULT QKTUpdatePdmMgr::GetClientFileTransceiverData(const QKTPsnNodeForUpdate& iPsnNodeForUpdate,
                                                      CATUnicodeString* pusPdmKey, CATUnicodeString* pusInfo,
                                                      CATUnicodeString* pusExMapFilePath,
                                                      CATUnicodeString* pusCreateNewVersion,
                                                      CATUnicodeString* pusNewVersion) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::GetClientFileTransceiverData", 0);
  QKT_ASSERT(pusPdmKey != NULL);
  QKT_ASSERT(pusInfo != NULL);
  QKT_ASSERT(pusExMapFilePath != NULL);
  QKT_ASSERT(pusCreateNewVersion != NULL);
  QKT_ASSERT(pusNewVersion != NULL);
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
  QKT_CHECK_HR(iPsnNodeForUpdate.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL),
               "PsnNodeForUpdate.GetCorrespondingCatiaFilePdmNode");
  CATUnicodeString usKey, usInfo, usPath, usCreateNewVersion, usNewVersion;
  QKT_CHECK_HR(QKTFileUtil::GetFileClientData(spIPdmNodeOnCatiaFileNode, &usKey, &usInfo, &usPath, &usCreateNewVersion,
                                              &usNewVersion, NULL),
               "QKTFileUtil::GetFileClientData");
  CATIProduct_var spIProductOnReference;
  if (FAILED(iPsnNodeForUpdate.GetReferenceNode(&spIProductOnReference)) || !spIProductOnReference) {
    CATUnicodeString usDocumentFileName;
    QKT_CHECK_HR(iPsnNodeForUpdate.GetDocumentFileInformation(NULL, &usDocumentFileName),
                 "PsnNodeForUpdate.GetDocumentFileInformation");
    QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usDocumentFileName, &usPath), "QKTFileUtil::CreateExMapFilePath");
  } else {
    QKTIPsnNode_var spIPsnNode(spIProductOnReference);
    QKT_CHECK_VAR(spIPsnNode);
    unsigned char bIsArchiveRoot = FALSE;
    CATUnicodeString usArchiveFileName;
    QKT_CHECK_HR(spIPsnNode->IsDvzArchiveRoot(&bIsArchiveRoot, &usArchiveFileName), "spIPsnNode->IsDvzArchiveRoot");
    if (bIsArchiveRoot)
      QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usArchiveFileName, &usPath), "QKTFileUtil::CreateExMapFilePath");
    if (usPath == "") {
      CATUnicodeString usType, usReferenceFileName;
      QKT_CHECK_HR(spIPsnNode->GetPsnNodeType(&usType, &usReferenceFileName), "spIPsnNode->GetPsnNodeType");
      QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usReferenceFileName, &usPath), "QKTFileUtil::CreateExMapFilePath");
    }
  }
  *pusPdmKey = usKey;
  *pusInfo = usInfo;
  *pusExMapFilePath = usPath;
  *pusCreateNewVersion = usCreateNewVersion;
  *pusNewVersion = usNewVersion;
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::GetClientFileTransceiverData(const CATUnicodeString& usFileName,
                                                      const CATUnicodeString& usPdmObjectName,
                                                      CATUnicodeString* pusPdmKey, CATUnicodeString* pusInfo,
                                                      CATUnicodeString* pusExMapFilePath,
                                                      CATUnicodeString* pusCreateNewVersion,
                                                      CATUnicodeString* pusNewVersion) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::GetClientFileTransceiverData (2)", 0);
  QKT_ASSERT(pusPdmKey != NULL);
  QKT_ASSERT(pusInfo != NULL);
  QKT_ASSERT(pusExMapFilePath != NULL);
  QKT_ASSERT(pusCreateNewVersion != NULL);
  QKT_ASSERT(pusNewVersion != NULL);
  QKTIPdmNode_var spIPdmNodeOnFileObj;
  if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmObjectName, &spIPdmNodeOnFileObj, FALSE)) ||
      !spIPdmNodeOnFileObj)
    QKT_RETURN_FAIL;  // no file node linked: the caller leaves the table out
  QKTINodeAttributes_var spINodeAttributesOnFileObj(spIPdmNodeOnFileObj);
  QKT_CHECK_VAR(spINodeAttributesOnFileObj);
  QKT_CHECK_HR(spINodeAttributesOnFileObj->GetKey(pusPdmKey), "spINodeAttributesOnFileObj->GetKey");
  *pusInfo = usFileName;
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usFileName, pusExMapFilePath), "QKTFileUtil::CreateExMapFilePath");
  *pusCreateNewVersion = "true";
  *pusNewVersion = "false";
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::IndexWritableEntries() {
  QKTDebugUtil debug("QKTUpdatePdmMgr::IndexWritableEntries", 0);
  m_WritableKeyIndex.clear();
  m_bWritableKeyIndexValid = false;
  for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
    QKTIPdmNode_var spIPdmNode;
    if (FAILED(m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNode, NULL))) {
      CATUnicodeString usPosition;
      usPosition.BuildFromNum(i);
      QKT_TRACE("QKTUpdatePdmMgr::GetUpdateNodeForPdmKey -> i:" + usPosition + " -> no corresponding PDM node.");
      continue;
    }
    QKTINodeAttributes_var spINodeAttributes(spIPdmNode);
    QKT_CHECK_VAR(spINodeAttributes);
    CATUnicodeString usKey;
    QKT_CHECK_HR(spINodeAttributes->GetKey(&usKey), "spINodeAttributes->GetKey");
    m_WritableKeyIndex.emplace(UploadKey(usKey), i);  // the first entry of a key wins
  }
  m_bWritableKeyIndexValid = true;
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::GetUpdateNodeForPdmKey(const CATUnicodeString& usPdmKey,
                                                const CATListValQKTPsnNodeForUpdate& iEntries,
                                                QKTPsnNodeForUpdate* pFoundUpdateNode) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::GetUpdateNodeForPdmKey", 0);
  QKT_ASSERT(usPdmKey != "");
  QKT_ASSERT(pFoundUpdateNode != NULL);
  if (&iEntries == &m_WritablePsnNodesForUpdate) {
    if (!m_bWritableKeyIndexValid) QKT_CHECK_HR(IndexWritableEntries(), "IndexWritableEntries");
    auto found = m_WritableKeyIndex.find(UploadKey(usPdmKey));
    if (found == m_WritableKeyIndex.end()) QKT_RETURN_FAIL;
    *pFoundUpdateNode = m_WritablePsnNodesForUpdate[found->second];
    QKT_RETURN_OK;
  }
  for (int i = 1; i <= iEntries.Size(); i++) {
    QKTIPdmNode_var spIPdmNode;
    if (FAILED(iEntries[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNode, NULL))) continue;
    QKTINodeAttributes_var spINodeAttributes(spIPdmNode);
    QKT_CHECK_VAR(spINodeAttributes);
    CATUnicodeString usKey;
    QKT_CHECK_HR(spINodeAttributes->GetKey(&usKey), "spINodeAttributes->GetKey");
    if (usKey == usPdmKey) {
      *pFoundUpdateNode = iEntries[i];
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_FAIL;
}

HRESULT QKTUpdatePdmMgr::TakeInFilesSentByAFailedUpload(const CATListValQKTCftResultMessage& iResults,
                                                       HRESULT ihrUpload) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::TakeInFilesSentByAFailedUpload", 0);
  // A run that failed sent the files it reports as sent, also when it failed as a whole after
  // them (the logout, the program's end): their file data come in, and with them this exchange
  // map's record of the PDM files they became, so that a later update does not take them for
  // newer files saved elsewhere. The other files may have reached the PDM all the same (an
  // answer lost or timed out after the PDM stored the file, a run that wrote no result): what
  // the PDM holds of them is read back. The run then fails with the upload's error.
  CATError* pUploadError = CATError::CATGetLastError(ihrUpload);
  m_bDocumentLeftOut = true;
  CATListValQKTCftResultMessage Sent;
  for (int i = 1; i <= iResults.Size(); i++)
    if (iResults[i].m_usResult == "OK") Sent.Append(iResults[i]);
  if (Sent.Size() > 0) {
    CATListValQKTPsnNodeForUpdate SentEntries;
    CATListValCATBaseUnknown_var SentPdmNodes;
    HRESULT hrSent = ProcessUploadResult(Sent, &SentEntries, &SentPdmNodes);
    if (SUCCEEDED(hrSent) && SentEntries.Size() > 0) {
      hrSent = QKTUpdateUtil::UpdatePdmFileData(SentEntries, "UpdateAfterFileUpload", &SentPdmNodes);
      if (FAILED(hrSent)) ReadBackAfterLostFileData(CATError::CATGetLastError(hrSent), KeysReportedSent(iResults));
    }
    // The upload's error is the one to report; what this step met goes to the trace.
    QKT_CHECK_HR_TRACE(hrSent, "QKTUpdatePdmMgr::TakeInFilesSentByAFailedUpload");
  }
  QKT_CHECK_HR_TRACE(ReadBackUnansweredUploads(KeysReportedSent(iResults)),
                     "QKTUpdatePdmMgr::ReadBackUnansweredUploads");
  const HRESULT hrUpload = pUploadError ? CATError::GetReturn(2, pUploadError, NULL, __FILE__, __LINE__) : ihrUpload;
  return QKTReturnFailedCall(hrUpload, "spICommunicationServicesOnComm->UploadWithClientFileTransceiver", __LINE__,
                             __FILE__);
}

HRESULT QKTUpdatePdmMgr::ReadBackUploads(const std::unordered_set<std::string>& iKeys, bool ibAmong) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::ReadBackUploads", 0);
  CATListValCATBaseUnknown_var Unanswered;
  for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
    QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
    if (FAILED(m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL)) ||
        !spIPdmNodeOnCatiaFileNode) {
      CATError::CATCleanLastError();  // no file node: nothing was sent for it
      continue;
    }
    if ((iKeys.count(UploadKey(spIPdmNodeOnCatiaFileNode->GetPdmKey())) > 0) == ibAmong)
      Unanswered.Append(CATBaseUnknown_var(spIPdmNodeOnCatiaFileNode));
  }
  if (Unanswered.Size() == 0) QKT_RETURN_OK;
  // The file data as the PDM holds them now, merged into the graph (the record is not touched).
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmFileData(&Unanswered, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                                  CATListValCATUnicodeString(), 0, 0, 1, NULL, "", NULL),
               "QKTPdmGraphUtil::UpdatePdmFileData");
  for (int i = 1; i <= Unanswered.Size(); i++) {
    unsigned char bTaken = 0;
    QKT_CHECK_HR(QKTFileUtil::TakeInPdmFileSameAsExMapFile(QKTIPdmNode_var(Unanswered[i]), &bTaken),
                 "QKTFileUtil::TakeInPdmFileSameAsExMapFile");
  }
  QKT_RETURN_OK;
}

void QKTUpdatePdmMgr::ReadBackAfterLostFileData(const CATError* ipError, const std::unordered_set<std::string>& iSentKeys) {
  if (!QKTMessageUtil::HasCause(ipError, QKTMessage::kCauseAnswerLost)) return;
  // The failure of the file-data update is the one to report; what the read-back met goes to
  // the trace, and the files it could not read stay unsent for the next update.
  QKT_CHECK_HR_TRACE(ReadBackUploads(iSentKeys, true), "QKTUpdatePdmMgr::ReadBackUploads");
}

HRESULT QKTUpdatePdmMgr::ProcessUploadResult(const CATListValQKTCftResultMessage& iResults,
                                             CATListValQKTPsnNodeForUpdate* pSuccessfullyUpdatedNodes,
                                             CATListValCATBaseUnknown_var* pSuccessfullyUpdatedPdmNodes) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::ProcessUploadResult", 0);
  QKT_ASSERT(pSuccessfullyUpdatedNodes != NULL);
  QKT_ASSERT(pSuccessfullyUpdatedPdmNodes != NULL);
  pSuccessfullyUpdatedNodes->RemoveAll();
  pSuccessfullyUpdatedPdmNodes->RemoveAll();
  QKTPdmSystem System = static_cast<QKTPdmSystem>(0);
  QKT_CHECK_HR(QKTSchemaUtil::GetSystem(&System), "QKTSchemaUtil::GetSystem");
  const bool bAras = System == QKT_PDMSYSTEM_ARAS_INNOVATOR;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);

  CATListValCATUnicodeString UploadedFiles, FailedFiles, FailureTexts;
  for (int i = 1; i <= iResults.Size(); i++) {
    const QKTCftResultMessage& Result = iResults[i];
    CATUnicodeString usExtension;
    QKT_CHECK_HR(QKTFileUtil::GetFileExtensionFromFileName(Result.m_usFileName, &usExtension),
                 "QKTFileUtil::GetFileExtensionFromFileName");
    usExtension.ToLower();
    if (usExtension == "cgm" || usExtension == "pdf") {
      // A derived file: the task sent it only when its export wrote it; its failure is one
      // failed-upload line, its success needs no report.
      QKT_TRACE("QKTUpdatePdmMgr::ProcessUploadResult -> skipping '" + usExtension + "' file.");
      if (Result.m_usResult != "OK") {
        FailedFiles.Append(Result.m_usFileName);
        FailureTexts.Append(Result.m_usMessage);
      }
      continue;
    }
    QKTPsnNodeForUpdate Entry;
    const bool bEntry = Result.m_usId != "" &&
                        SUCCEEDED(GetUpdateNodeForPdmKey(Result.m_usId, m_WritablePsnNodesForUpdate, &Entry));
    CATIProduct_var spIProduct;
    QKTIPsnNode_var spIPsnNode;
    if (bEntry && SUCCEEDED(Entry.GetPsnNode(&spIProduct))) spIPsnNode = spIProduct;
    if (Result.m_usResult == "OK") {
      if (bEntry) {
        pSuccessfullyUpdatedNodes->Append(Entry);
        if (bAras) {
          QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
          HRESULT hr = Entry.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL);
          if (FAILED(hr))
            QKTTraceFailedCall(hr, "PsnNodeForUpdate.GetCorrespondingCatiaFilePdmNode", __LINE__, __FILE__);
          else
            QKT_CHECK_HR_TRACE(spIPdmNodeOnCatiaFileNode->SetQktInfoAttr("QktCreateNewVersion", "false"),
                               "spIPdmNodeOnCatiaFileNode->SetQktInfoAttr");
        }
        if (!!spIPsnNode) {
          CATListValQKTPdmMessage Messages;
          Messages.Append(QKTPdmMessage(UploadFileText("ProcessUploadResult.FileUploadOK", Result.m_usFileName),
                                        "INFORMATION"));
          spIPsnNode->AddMessagesFromPdm(Messages);  // the product's messages are a report only
        }
      } else {
        UploadedFiles.Append(Result.m_usFileName);
        QKTIPdmNode_var spIPdmNode;
        unsigned char bNodeExists = FALSE;
        QKT_CHECK_HR(spIPdmNodeCont->GetPdmNodeByKey(Result.m_usId, &spIPdmNode, &bNodeExists),
                     "spIPdmNodeCont->GetPdmNodeByKey");
        QKT_ASSERT(bNodeExists);
        pSuccessfullyUpdatedPdmNodes->Append(spIPdmNode);
        if (bAras)
          QKT_CHECK_HR_TRACE(spIPdmNode->SetQktInfoAttr("QktCreateNewVersion", "false"), "spIPdmNode->SetQktInfoAttr");
      }
    } else if (bEntry && !!spIPsnNode) {
      m_bDocumentLeftOut = true;
      CATListValQKTPdmMessage Messages;
      Messages.Append(
          QKTPdmMessage(UploadFileText("ProcessUploadResult.FileUploadFailed", Result.m_usFileName), "ERROR"));
      Messages.Append(QKTPdmMessage(Result.m_usMessage, "ERROR"));
      spIPsnNode->AddMessagesFromPdm(Messages);  // the product's messages are a report only
    } else {
      m_bDocumentLeftOut = true;
      FailedFiles.Append(Result.m_usFileName);
      FailureTexts.Append(Result.m_usMessage);
    }
  }
  if (m_KeptOutFileNames.Size() > 0) m_bDocumentLeftOut = true;
  for (int i = 1; i <= m_KeptOutFileNames.Size() && i <= m_KeptOutReasons.Size(); i++) {
    FailedFiles.Append(m_KeptOutFileNames[i]);
    FailureTexts.Append(m_KeptOutReasons[i]);
  }
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_HR(spIGlobal->AddUploadedFilesInfo(UploadedFiles), "spIGlobal->AddUploadedFilesInfo");
  QKT_CHECK_HR(spIGlobal->AddFileUploadsFailedInfo(FailedFiles, FailureTexts), "spIGlobal->AddFileUploadsFailedInfo");
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::CollectTransferLists(QKTUploadTransferList& ioList) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::CollectTransferLists", 0);
  // Design tables: each (file name, PDM object) pair once.
  QKTUploadDesignTables DesignTables;
  unsigned char bUseDesignTables = FALSE;
  CATUnicodeString usRelType;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDesignTableInformation(&bUseDesignTables, &usRelType),
               "QKTPdmSessionUtil::GetDesignTableInformation");
  if (bUseDesignTables) {
    for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
      CATListValQKTDesignTable Tables;
      CATListValCATUnicodeString FileNames, PdmObjNames;
      QKT_CHECK_HR(m_WritablePsnNodesForUpdate[i].GetDesignTableInformation(&Tables, NULL, &FileNames, &PdmObjNames),
                   "m_WritablePsnNodesForUpdate[i].GetDesignTableInformation");
      for (int j = 1; j <= Tables.Size(); j++)
        QKT_CHECK_HR(Tables[j].CopyToExMap(), "DirtyDesignTablesOfCurrentPsnNode[j].CopyToExMap");
      for (int j = 1; j <= FileNames.Size() && j <= PdmObjNames.Size(); j++) DesignTables.Add(FileNames[j], PdmObjNames[j]);
    }
  }
  // A PDM object with two file names has no one file to receive: the task ends here.
  if (DesignTables.HasObjectWithTwoFileNames())
    return QKTReturnAssertionFailed("DirtyDesignTableFileNames.Size() == DirtyDesignTablePdmObjNames.Size()", __LINE__,
                                    __FILE__);

  // CGR children of all entries.
  for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size(); i++) {
    CATListValCATBaseUnknown_var CgrNodes, CgrPdmNodes;
    CATListValCATUnicodeString CgrPartNumbers;
    QKT_CHECK_HR(m_WritablePsnNodesForUpdate[i].GetCgrChildNodeInformation(&CgrNodes, &CgrPdmNodes, &CgrPartNumbers),
                 "m_WritablePsnNodesForUpdate[i].GetCgrChildNodeInformation");
    for (int l = 1; l <= CgrNodes.Size() && l <= CgrPdmNodes.Size() && l <= CgrPartNumbers.Size(); l++) {
      CATIProduct_var spIProductOnChildCgrNode(CgrNodes[l]);
      QKT_CHECK_VAR(spIProductOnChildCgrNode);
      CATILinkableObject_var spRep;
      int Type = 0;
      QKT_CHECK_HR(spIProductOnChildCgrNode->GetShapeRep(spRep, "Default", &Type, 1, 0),
                   "spIProductOnChildCgrNode->GetShapeRep");
      CATDocument* pDocumentOfCgrFile = !!spRep ? spRep->GetDocument() : NULL;
      QKT_ASSERT(pDocumentOfCgrFile != NULL);
      // The part number becomes a file name of the exchange map: the one check of such names.
      if (FAILED(QKTFileUtil::CheckExternalFileName(CgrPartNumbers[l]))) {
        ioList.AddFailed(CgrPartNumbers[l],
                         CATMsgCatalog::BuildMessage(kUploadCatalog, "Transfer.OutsideExMap", nullptr, 0, ""));
        continue;
      }
      QKT_CHECK_HR(QKTDocUtil::SaveCatDocInExMapAs(pDocumentOfCgrFile, CgrPartNumbers[l], "", "", NULL, FALSE),
                   "QKTDocUtil::SaveCatDocInExMapAs");
      QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(CgrPdmNodes[l]);
      QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
      CATUnicodeString usKey, usInfo, usPath, usCreateNewVersion, usNewVersion;
      QKT_CHECK_HR(QKTFileUtil::GetFileClientData(spIPdmNodeOnCatiaFileNode, &usKey, &usInfo, &usPath,
                                                  &usCreateNewVersion, &usNewVersion, NULL),
                   "QKTFileUtil::GetFileClientData");
      ioList.Append(usKey, usInfo, usPath, usCreateNewVersion, usNewVersion, CgrPartNumbers[l]);
    }
  }

  // The documents, each drawing followed by its derived files.
  for (int k = 1; k <= m_WritablePsnNodesForUpdate.Size(); k++) {
    CATUnicodeString usKey, usInfo, usPath, usCreateNewVersion, usNewVersion;
    QKT_CHECK_HR(GetClientFileTransceiverData(m_WritablePsnNodesForUpdate[k], &usKey, &usInfo, &usPath,
                                              &usCreateNewVersion, &usNewVersion),
                 "GetClientFileTransceiverData");
    CATUnicodeString usDocName;
    m_WritablePsnNodesForUpdate[k].GetDocumentFileInformation(NULL, &usDocName);  // only for the report
    if (usDocName == "") usDocName = usInfo;
    if (ioList.Append(usKey, usInfo, usPath, usCreateNewVersion, usNewVersion, usDocName) != S_OK) continue;
    if (!QKTFileUtil::FileHasExtension(usInfo, "CATDrawing") && !QKTFileUtil::FileHasExtension(usDocName, "CATDrawing"))
      continue;
    CATUnicodeString usCgmFormat, usPdfFormat;
    QKT_CHECK_HR_TRACE(QKTPdmSessionUtil::GetCatCgmFileFormat(&usCgmFormat), "QKTPdmSessionUtil::GetCatCgmFileFormat");
    QKT_CHECK_HR_TRACE(QKTPdmSessionUtil::GetPdfFileFormat(&usPdfFormat), "QKTPdmSessionUtil::GetPdfFileFormat");
    CATListValCATUnicodeString CgmNames, CgmPaths, PdfNames, PdfPaths;
    CATTry {
      CATDocument* pDrwDoc = NULL;
      QKT_CHECK_HR_THROW(m_WritablePsnNodesForUpdate[k].GetCatDocPtrInSession(&pDrwDoc),
                         "m_WritablePsnNodesForUpdate[i].GetCatDocPtrInSession");
      QKTIPdmNode_var spIPdmNodeOnDrawing;
      QKT_CHECK_HR_THROW(m_WritablePsnNodesForUpdate[k].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnDrawing, NULL),
                         "m_WritablePsnNodesForUpdate[i].GetCorrespondingCatiaFilePdmNode");
      unsigned char bChanged = FALSE;
      QKT_CHECK_HR_THROW(QKTDrawingUtil::SetDrawingAttributesFromPdm(spIPdmNodeOnDrawing, pDrwDoc,
                                                                     QKT_DRW_ATTR_MODIF_ONLY_CREATE_NEW, &bChanged),
                         "QKTDrawingUtil::SetDrawingAttributesFromPdm");
      if (bChanged && FAILED(QKTUpdateUtil::SaveFileInExMap(m_WritablePsnNodesForUpdate[k])))
        QKT_TRACE("QKTUpdatePdmMgr::PerformTask -> QKTUpdateUtil::SaveFileInExMap failed !");
      // The revision the session holds of the drawing: a drawing that no synchronization made
      // (one of the PDM's own) carries no CATIA revision, only the item's revision attribute.
      const CATUnicodeString usRevision = QKTUpdateUtil::RevisionOf(spIPdmNodeOnDrawing);
      if (usCgmFormat != "" || usPdfFormat != "")
        QKT_CHECK_HR_THROW(QKTUpdateUtil::SaveDerived2DFilesInExMap(
                               pDrwDoc, usRevision, usCgmFormat != "" ? &CgmNames : NULL,
                               usCgmFormat != "" ? &CgmPaths : NULL, usPdfFormat != "" ? &PdfNames : NULL,
                               usPdfFormat != "" ? &PdfPaths : NULL),
                           "QKTUpdateUtil::SaveDerived2DFilesInExMap");
    }
    CATCatch(CATError, pError) {
      // The caught error belongs to the process's error pool: it is not released here.
      const CATUnicodeString usReason = pError ? pError->GetNLSMessage() : CATUnicodeString();
      QKT_TRACE("QKTUpdatePdmMgr::PerformTask -> " + usReason);
      // The user learns which drawing went without its derived files, and why.
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
                             QKTMessageUtil::CreatingDerived2DFilesOfDrawingFailedWarning(usDocName, usReason)),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      continue;
    }
    CATEndTry;
    for (int c = 1; c <= CgmNames.Size(); c++)
      ioList.Append(usKey, CgmNames[c], CgmPaths[c], usCreateNewVersion, usNewVersion, CgmNames[c]);
    for (int p = 1; p <= PdfNames.Size(); p++)
      ioList.Append(usKey, PdfNames[p], PdfPaths[p], usCreateNewVersion, usNewVersion, PdfNames[p]);
  }

  // The design tables, each (file name, PDM object) once; a file name of two objects not at all.
  for (const QKTUploadDesignTables::Conflict& conflict : DesignTables.GetConflicts()) {
    const CATUnicodeString Params[] = {conflict.m_usFirstObject, conflict.m_usSecondObject};
    ioList.AddFailed(conflict.m_usFileName,
                     CATMsgCatalog::BuildMessage(kUploadCatalog, "Transfer.DesignTableConflict", Params, 2, ""));
  }
  CATListValCATUnicodeString TableFileNames, TableObjNames;
  DesignTables.GetPairs(&TableFileNames, &TableObjNames);
  for (int k = 1; k <= TableFileNames.Size(); k++) {
    CATUnicodeString usKey, usInfo, usPath, usCreateNewVersion, usNewVersion;
    if (FAILED(GetClientFileTransceiverData(TableFileNames[k], TableObjNames[k], &usKey, &usInfo, &usPath,
                                            &usCreateNewVersion, &usNewVersion))) {
      QKT_TRACE("QKTUpdatePdmMgr::PerformTask -> GetClientFileTransceiverData failed for DirtyDesignTableFileNames[" +
                TableFileNames[k] + "] !");
      continue;
    }
    ioList.Append(usKey, usInfo, usPath, usCreateNewVersion, usNewVersion, TableFileNames[k]);
  }
  QKT_RETURN_OK;
}

// An instance taken out of its model no longer stands for its document in any entry of the run:
// its document's file, links and messages are reached through the instances still in a model
// (or the reference).
void QKTUpdatePdmMgr::ForgetInstancesTakenOut(const std::vector<CATIProduct_var>& iInstances) {
  for (const CATIProduct_var& spIProductOnInstance : iInstances)
    for (CATListValQKTPsnNodeForUpdate* pEntries : {&m_WritablePsnNodesForUpdate, &m_ReadOnlyPsnNodesForUpdate,
                                                     &m_IsolatedPsnNodesForUpdate, &m_HeldByPdmEntries})
      for (int i = 1; i <= pEntries->Size(); i++)
        QKT_CHECK_HR_TRACE((*pEntries)[i].ForgetInstanceNode(spIProductOnInstance), "ForgetInstanceNode");
}

void QKTUpdatePdmMgr::SaveWritableDocuments(bool ibUpdateUserDefinedProperties, bool ibOnlySavedInPlace) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::SaveWritableDocuments", 0);
  for (int k = 1; k <= m_WritablePsnNodesForUpdate.Size();) {
    CATDocument* pInPlace = ibOnlySavedInPlace ? DocumentSavedInPlace(m_WritablePsnNodesForUpdate[k]) : NULL;
    if (ibOnlySavedInPlace && pInPlace == NULL) {
      k++;
      continue;
    }
    // Saved ahead of the update, a changed document stays marked as changed: its changes have not
    // reached the PDM yet, and the update finds it among the changed documents.
    const CATBoolean bWasDirty = pInPlace != NULL ? pInPlace->IsDirty() : FALSE;
    CATIProduct_var spIProductOnReference;
    if (ibUpdateUserDefinedProperties &&
        SUCCEEDED(m_WritablePsnNodesForUpdate[k].GetReferenceNode(&spIProductOnReference)) && !!spIProductOnReference &&
        FAILED(QKTPsnTreeUtil::UpdateUserDefinedPropertyValues(&spIProductOnReference)))
      QKT_TRACE("QKTUpdatePdmMgr::SaveWritableDocuments -> could not update user-defined properties for " +
                QKTTraceUtil::GetNodeString(spIProductOnReference, FALSE));
    CATIProduct_var spIProductOnSentReference;
    if (!ibOnlySavedInPlace) {
      if (SUCCEEDED(m_WritablePsnNodesForUpdate[k].GetReferenceNode(&spIProductOnSentReference)))
        ForgetInstancesTakenOut(LeaveOutInstancesTheBomLacks(spIProductOnSentReference));
      CATError::CATCleanLastError();  // a document without a product (a drawing) has no instances
    }
    // A failed save has put the document's name and the reason into the information list.
    if (FAILED(QKTUpdateUtil::SaveFileInExMap(m_WritablePsnNodesForUpdate[k]))) {
      QKT_TRACE("QKTUpdatePdmMgr::SaveWritableDocuments -> file (" + m_WritablePsnNodesForUpdate[k].ToString(FALSE) +
                ") could not be saved.");
      m_bDocumentLeftOut = true;
      m_WritablePsnNodesForUpdate.RemovePosition(k);
      m_bWritableKeyIndexValid = false;
      continue;
    }
    if (bWasDirty) pInPlace->SetDirty(TRUE);
    k++;
  }
}

HRESULT QKTUpdatePdmMgr::PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void* ipUserData) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::PerformTask", 0);
  QKT_ASSERT(pIProgressTaskUI != NULL);
  CATFrmWindow* pFrmWindow = NULL;
  CATUnicodeString usDocType;
  if (SUCCEEDED(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow)) && pFrmWindow)
    QKT_CHECK_HR(QKTFileUtil::GetFileType(pFrmWindow, &usDocType), "QKTFileUtil::GetFileType");

  // Properties changed on either side: the file data first, then the PDM's values into CATIA.
  if (usDocType != "CATDrawing" && pFrmWindow) {
    if (!pFrmWindow->GetEditor()) return QKTReturnAssertionFailed("pFrmEditor != NULL", __LINE__, __FILE__);
    bool bChanged = false;
    for (int i = 1; i <= m_WritablePsnNodesForUpdate.Size() && !bChanged; i++) {
      CATIProduct_var spIProductOnReference;
      if (FAILED(m_WritablePsnNodesForUpdate[i].GetReferenceNode(&spIProductOnReference)) || !spIProductOnReference)
        continue;
      CATListValQKTChangedCatiaPropertiesInfo Changed;
      unsigned char bPending = FALSE;
      QKT_CHECK_HR(QKTPsnTreeUtil::CollectChangedCatiaProperties(spIProductOnReference, &Changed, &bPending),
                   "QKTPsnTreeUtil::CollectChangedCatiaProperties");
      bChanged = Changed.Size() > 0 || bPending;
    }
    if (bChanged) {
      QKT_CHECK_HR(QKTUpdateUtil::UpdatePdmFileData(m_WritablePsnNodesForUpdate, "UpdateBeforeFileUpload", NULL),
                   "QKTUpdateUtil::UpdatePdmFileData");
      unsigned char bSavedFlag = FALSE;
      QKT_CHECK_HR(QKTGlobVarsUtil::GetWritePsnNodeStdProps(&bSavedFlag), "QKTGlobVarsUtil::GetWritePsnNodeStdProps");
      QKT_CHECK_HR(QKTGlobVarsUtil::SetWritePsnNodeStdProps(TRUE), "QKTGlobVarsUtil::SetWritePsnNodeStdProps");
      HRESULT hr = S_OK;
      for (int j = 1; j <= m_WritablePsnNodesForUpdate.Size() && SUCCEEDED(hr); j++) {
        CATIProduct_var spIProduct;
        hr = m_WritablePsnNodesForUpdate[j].GetPsnNode(&spIProduct);
        if (FAILED(hr)) {
          hr = QKTReturnFailedCall(hr, "m_WritablePsnNodesForUpdate[i].GetPsnNode", __LINE__, __FILE__);
          break;
        }
        QKTILinkToQkt_var spILinkToQktOnPsnNode(spIProduct);
        if (!spILinkToQktOnPsnNode) {
          hr = QKTReturnNoInterface("spILinkToQktOnPsnNode", __LINE__, __FILE__);
          break;
        }
        unsigned char bExists = FALSE;
        QKTIPdmNode_var spIPdmNodeOnObj;
        if (QKTPdmSessionUtil::UseBomPartStructure()) {
          QKTIPdmObjNode_var spIPdmObjNodeOnPart;
          hr = spILinkToQktOnPsnNode->CorrespondingPdmNodesExist(&bExists, NULL, &spIPdmObjNodeOnPart, NULL);
          if (FAILED(hr)) hr = QKTReturnFailedCall(hr, "spILinkToQktOnPsnNode->CorrespondingPdmNodesExist", __LINE__, __FILE__);
          spIPdmNodeOnObj = spIPdmObjNodeOnPart;
        } else {
          hr = spILinkToQktOnPsnNode->CatiaFilePdmNodeExists(&bExists, &spIPdmNodeOnObj);
          if (FAILED(hr)) hr = QKTReturnFailedCall(hr, "spILinkToQktOnPsnNode->CatiaFilePdmNodeExists", __LINE__, __FILE__);
          if (SUCCEEDED(hr) && bExists && !!spIPdmNodeOnObj && !QKTIPdmObjNode_var(spIPdmNodeOnObj))
            hr = QKTReturnNoInterface("spIPdmObjNodeOnCorrespondingPdmObj", __LINE__, __FILE__);
        }
        if (SUCCEEDED(hr) && bExists && !!spIPdmNodeOnObj) {
          QKT_TRACE("QKTUpdatePdmMgr::PerformTask -> updating attributes (" +
                    QKTTraceUtil::GetNodeString(spIPdmNodeOnObj, FALSE) + ")");
          hr = QKTSyncUtil::SetReferenceProperties(spIPdmNodeOnObj, &spIProduct);
          if (FAILED(hr)) hr = QKTReturnFailedCall(hr, "QKTSyncUtil::SetReferenceProperties", __LINE__, __FILE__);
        }
      }
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::SetWritePsnNodeStdProps(bSavedFlag), "QKTGlobVarsUtil::SetWritePsnNodeStdProps");
      if (FAILED(hr)) return hr;
    }
  }

  // Drawings that only wait for their relations to the documents they show are neither saved
  // nor sent again: their file data, which ask for the relations, go with those of the files sent.
  CATListValQKTPsnNodeForUpdate RelationsOnly;
  for (int k = m_WritablePsnNodesForUpdate.Size(); k >= 1; k--) {
    if (!WaitsForRelationsOnly(m_WritablePsnNodesForUpdate[k])) continue;
    RelationsOnly.InsertAt(1, m_WritablePsnNodesForUpdate[k]);
    m_WritablePsnNodesForUpdate.RemovePosition(k);
    m_bWritableKeyIndexValid = false;
  }

  pIProgressTaskUI->SetRange(1, 6);
  UploadPhase(pIProgressTaskUI, "ProgressTaskUI.SavingFiles", 1);
  SaveWritableDocuments(true, false);

  UploadPhase(pIProgressTaskUI, "ProgressTaskUI.GettingFileData", 2);
  CATUnicodeString usExMap;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  QKTUploadTransferList TransferList(usExMap);
  TransferList.Reserve(m_WritablePsnNodesForUpdate.Size());
  QKT_CHECK_HR(CollectTransferLists(TransferList), "CollectTransferLists");
  SetFilesKeptOut(TransferList.FailedFileNames(), TransferList.FailureTexts());

  UploadPhase(pIProgressTaskUI, "ProgressTaskUI.UploadingFiles", 3);
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  CATListValQKTCftResultMessage Results;
  // Nothing to send (a synchronization that failed leaves no new file, or every file was kept
  // out): the transceiver is not started with an empty list.
  if (TransferList.Size() > 0) {
    // The stamp of each file as it goes: the answer records the bytes sent, whatever the file
    // holds when the answer comes.
    StampFilesSent(TransferList.ExMapFilePaths());
    const HRESULT hrUpload = spICommunicationServicesOnComm->UploadWithClientFileTransceiver(
        TransferList.PdmKeys(), TransferList.FileNames(), TransferList.ExMapFilePaths(), TransferList.CreateNewVersions(),
        TransferList.NewVersions(), &Results);
    if (FAILED(hrUpload)) return TakeInFilesSentByAFailedUpload(Results, hrUpload);
  } else {
    QKT_TRACE("QKTUpdatePdmMgr::PerformTask -> no file to upload");
  }

  UploadPhase(pIProgressTaskUI, "ProgressTaskUI.ProcessingUploadResult", 4);
  CATListValQKTPsnNodeForUpdate UploadedEntries;
  CATListValCATBaseUnknown_var UploadedPdmNodes;
  QKT_CHECK_HR(ProcessUploadResult(Results, &UploadedEntries, &UploadedPdmNodes), "ProcessUploadResult");
  // A document the transceiver did not report as sent is not counted as sent; what the PDM holds
  // of it is read back all the same (its answer may have been lost after the PDM stored it).
  if (UploadedEntries.Size() < m_WritablePsnNodesForUpdate.Size()) {
    m_bDocumentLeftOut = true;
    QKT_CHECK_HR_TRACE(ReadBackUnansweredUploads(KeysReportedSent(Results)), "ReadBackUnansweredUploads");
  }
  for (int r = 1; r <= RelationsOnly.Size(); r++) {
    UploadedEntries.Append(RelationsOnly[r]);
    m_WritablePsnNodesForUpdate.Append(RelationsOnly[r]);
    m_bWritableKeyIndexValid = false;
  }
  // The documents whose file the PDM holds already were not sent again; what the PDM lacks of
  // them (their structure, the placements of their instances) goes with the file data of the
  // documents sent, and each row tells that its file is the PDM's.
  for (int h = 1; h <= m_HeldByPdmEntries.Size(); h++) {
    // A document changed again since the PDM was found to hold its file went with the upload.
    QKTIPdmNode_var spIPdmNodeHeld;
    QKTPsnNodeForUpdate Sent;
    const bool bSentAgain = SUCCEEDED(m_HeldByPdmEntries[h].GetCorrespondingCatiaFilePdmNode(&spIPdmNodeHeld, NULL)) &&
                            !!spIPdmNodeHeld &&
                            SUCCEEDED(GetUpdateNodeForPdmKey(spIPdmNodeHeld->GetPdmKey(), m_WritablePsnNodesForUpdate, &Sent));
    CATError::CATCleanLastError();  // not among the documents sent: the held one is taken
    if (bSentAgain) continue;
    UploadedEntries.Append(m_HeldByPdmEntries[h]);
    m_WritablePsnNodesForUpdate.Append(m_HeldByPdmEntries[h]);
    m_bWritableKeyIndexValid = false;
    CATIProduct_var spIProduct;
    CATUnicodeString usFileName;
    if (SUCCEEDED(m_HeldByPdmEntries[h].GetPsnNode(&spIProduct)) && !!spIProduct &&
        SUCCEEDED(m_HeldByPdmEntries[h].GetDocumentFileInformation(NULL, &usFileName))) {
      QKTIPsnNode_var spIPsnNode(spIProduct);
      CATListValQKTPdmMessage Messages;
      Messages.Append(QKTPdmMessage(UploadFileText("ProcessUploadResult.FileHeldByPdm", usFileName), "INFORMATION"));
      if (!!spIPsnNode) spIPsnNode->AddMessagesFromPdm(Messages);  // the product's messages are a report only
    }
    CATError::CATCleanLastError();  // no product to tell: a drawing's row has none
  }
  m_HeldByPdmEntries.RemoveAll();
  CATUnicodeString usEntries, usNodes;
  usEntries.BuildFromNum(UploadedEntries.Size());
  usNodes.BuildFromNum(UploadedPdmNodes.Size());
  QKT_TRACE("QKTUpdatePdmMgr::PerformTask -> " + usEntries + "/" + usNodes);

  UploadPhase(pIProgressTaskUI, "ProgressTaskUI.UpdatingPdmFileData", 5);
  if (UploadedEntries.Size() > 0) {
    HRESULT hrFileData = QKTUpdateUtil::UpdatePdmFileData(UploadedEntries, "UpdateAfterFileUpload", &UploadedPdmNodes);
    // The notes run code of their own: a failure's error is attached again after them.
    CATError* pFileDataError = FAILED(hrFileData) ? CATError::CATGetLastError(hrFileData) : NULL;
    bool bOnlyDrawings = false;
    QKT_CHECK_HR(NoteDrawingRelations(UploadedEntries, hrFileData, &bOnlyDrawings), "NoteDrawingRelations");
    if (FAILED(hrFileData) && bOnlyDrawings) {
      // The drawings' files are in the PDM, their relations are not: the information list says
      // so, and the update is not complete (no post-update action follows it).
      CATError::CATCleanLastError();
      m_bDocumentLeftOut = true;
    } else {
      // Its answer lost, the files sent may be the PDM's newest already: they are read back now,
      // so that the next update does not send them again as versions of their own.
      ReadBackAfterLostFileData(pFileDataError, KeysReportedSent(Results));
      if (pFileDataError) hrFileData = CATError::GetReturn(2, pFileDataError, NULL, __FILE__, __LINE__);
      QKT_CHECK_HR(hrFileData, "QKTUpdateUtil::UpdatePdmFileData");
    }
  }

  UploadPhase(pIProgressTaskUI, "ProgressTaskUI.Done", 6);
  QKT_CHECK_HR(QKTCacheModeUtil::CheckCatiaProperties(), "QKTCacheModeUtil::CheckCatiaProperties");
  QKT_RETURN_OK;
}
