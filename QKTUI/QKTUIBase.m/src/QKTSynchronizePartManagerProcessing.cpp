// The synchronizing update as a progress task: the groups in list order, one transaction each,
// the transaction's exchanges with the server, the client steps between them (the user's class
// attributes, the registration of a new item's file), and the restart of the update when a
// synchronization that waited for the user has finished.
#include <string>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIProgressTask.h"
#include "CATIProgressTaskUI.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATMsgCatalog.h"
#include "CATString.h"
#include "CATTaskController.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoListDialog.h"
#include "QKTLogoutCmd.h"
#include "QKTMainPsnNodeForSync.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmMessage.h"
#include "QKTPdmNodeForSync.h"
#include "QKTPromptUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSyncLostRounds.h"
#include "QKTSynchronizePartManager.h"
#include "QKTTraceUtil.h"
#include "QKTUpdateUISeam.h"
#include "QKTUpdateUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"

CATImplementProgressTaskTIE(QKTSynchronizePartManager)

namespace {

// The manager of a run, created for the run on its root product.
HRESULT QKTCreateSynchronizePartManagerOfRun(const QKTUpdateRunHandle& iRun, const CATBaseUnknown_var& iRootProduct,
                                             std::shared_ptr<QKTUpdateRunSynchronization>* opSync) {
  QKTDebugUtil debug("QKTCreateSynchronizePartManagerOfRun", 0);
  QKT_ASSERT(opSync != NULL);
  QKTSynchronizePartManager* pManager = new QKTSynchronizePartManager(CATIProduct_var(iRootProduct));
  pManager->SetRun(iRun);
  // The run holds the one reference; the manager goes when the run drops its synchronization.
  *opSync = std::shared_ptr<QKTUpdateRunSynchronization>(
      pManager, [](QKTUpdateRunSynchronization* ipSync) { static_cast<QKTSynchronizePartManager*>(ipSync)->Release(); });
  QKT_RETURN_OK;
}

const bool kQKTSynchronizePartManagerCreatorRegistered =
    (QKTUpdateRun::SetSynchronizationCreator(&QKTCreateSynchronizePartManagerOfRun), true);

// How many synchronizePart exchanges one transaction may take: "QKT_SYNC_MAX_EXCHANGES" when
// it holds a positive whole number, else the default.
int QKTSyncMaxExchanges() {
  CATUnicodeString usValue;
  (void)QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_SYNC_MAX_EXCHANGES", &usValue);  // unset: empty
  int value = 0;
  const std::string text = usValue.Strip().StdString();
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6)
    return QKTSynchronizePartManager::kDefaultMaxSyncExchanges;
  value = std::stoi(text);
  return value > 0 ? value : QKTSynchronizePartManager::kDefaultMaxSyncExchanges;
}

// The message of an error for a trace line; "" without one.
CATUnicodeString QKTSyncMessageOf(CATError* pError) { return pError ? pError->GetNLSMessage() : CATUnicodeString(); }

// A transaction that ended on this side while the server still holds it (working, waiting for
// the user, or cancelled here but not yet told; one of its requests went to the server) is
// cancelled on the server: one request with the cancellation, so that nothing of it stays in the
// PDM. A failure of it is only traced: the
// user already reads why the transaction ended.
void QKTSyncCancelOnServer(QKTSynchronizePartState* pState) {
  QKTDebugUtil debug("QKTSynchronizePartManager::CancelOnServer", 0);
  QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
  if (FAILED(pState->GetTransactionStatus(&Status, NULL)) ||
      (Status != QKT_TRANSACTION_STATUS_WORKING && Status != QKT_TRANSACTION_STATUS_WAITING_FOR_USER &&
       Status != QKT_TRANSACTION_STATUS_CANCELLED_BY_USER)) {
    CATError::CATCleanLastError();
    return;
  }
  (void)pState->CancelTransaction();  // always succeeds
  // A transaction that never sent a request is not held by the server: nothing to cancel there.
  if (!pState->RequestSent()) return;
  CATUnicodeString usRequest;
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKTMainPsnNodeForSync* pMainPsnNodeForSync = NULL;
  HRESULT hr = pState->ToXml(&usRequest);
  if (SUCCEEDED(hr)) hr = QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm);
  if (SUCCEEDED(hr) && !spICommunicationServicesOnComm) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = pState->GetMainPsnNodeForSyncPtr(&pMainPsnNodeForSync);
  if (SUCCEEDED(hr) && pMainPsnNodeForSync) {
    // The server's messages about the cancellation reach the main product with the others.
    QKTIPsnNode_var spIPsnNodeOnMain(pMainPsnNodeForSync->GetPsnNode());
    CATIDOMDocument_var spIDOMDocumentOnResponse;
    hr = spICommunicationServicesOnComm->SynchronizePart(usRequest, &spIPsnNodeOnMain, &spIDOMDocumentOnResponse);
  }
  if (FAILED(hr)) QKT_TRACE("QKTSynchronizePartManager::CancelOnServer -> [" + QKTSyncMessageOf(CATError::CATGetLastError(hr)) + "] !");
  CATError::CATCleanLastError();
}

// A transaction whose answer was lost may have taken effect in the PDM all the same: the part
// and the CATIA file object its main product names are read again, so that the windows show
// what the PDM holds now. The items the PDM had made in the transaction are kept with their
// products first, and taken by them where the PDM holds them (it committed the transaction): the
// next update then goes on from them instead of asking for them a second time. A failure of it
// is only traced: the user already reads why the transaction ended.
void QKTSyncReadAgainAfterLostAnswer(QKTSynchronizePartState* pState) {
  QKTDebugUtil debug("QKTSynchronizePartManager::ReadAgainAfterLostAnswer", 0);
  QKTMainPsnNodeForSync* pMainPsnNodeForSync = NULL;
  QKTPdmNodeForSync* pPart = NULL;
  QKTPdmNodeForSync* pFile = NULL;
  CATListValCATBaseUnknown_var Nodes;
  if (SUCCEEDED(pState->GetMainPsnNodeForSyncPtr(&pMainPsnNodeForSync)) && pMainPsnNodeForSync &&
      SUCCEEDED(pMainPsnNodeForSync->GetPdmNodesForSync(&pPart, &pFile))) {
    for (QKTPdmNodeForSync* pRecord : {pPart, pFile}) {
      // An item new in the transaction is read by the take-over below.
      if (pRecord && pRecord->GetPdmStatus() == QKT_PDM_STATUS_NEW_IN_TRANSACTION) continue;
      QKTIPdmNode_var spIPdmNode;
      if (pRecord && SUCCEEDED(pRecord->GetPdmNode(&spIPdmNode)) && !!spIPdmNode) Nodes.Append(spIPdmNode);
    }
  }
  HRESULT hr = S_OK;
  if (Nodes.Size() > 0)
    hr = QKTPdmGraphUtil::UpdatePdmFileData(&Nodes, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                            CATListValCATUnicodeString(), 0, 0, 1, NULL, "", NULL);
  if (FAILED(hr))
    QKT_TRACE("QKTSynchronizePartManager::ReadAgainAfterLostAnswer -> [" + QKTSyncMessageOf(CATError::CATGetLastError(hr)) + "] !");
  CATError::CATCleanLastError();
  const bool bNewItems = QKTSyncLostRounds::HasRounds();
  hr = QKTSyncLostRounds::TakeOver();
  if (FAILED(hr))
    QKT_TRACE("QKTSynchronizePartManager::ReadAgainAfterLostAnswer -> [" + QKTSyncMessageOf(CATError::CATGetLastError(hr)) + "] !");
  CATError::CATCleanLastError();
  if (Nodes.Size() > 0 || bNewItems) {
    hr = QKTUserInterfaceUtil::UpdateAllQktWindows(1, 0, "");
    if (FAILED(hr))
      QKT_TRACE("QKTSynchronizePartManager::ReadAgainAfterLostAnswer -> [" + QKTSyncMessageOf(CATError::CATGetLastError(hr)) + "] !");
  }
  CATError::CATCleanLastError();
}

// The PDM's messages about a transaction reach the main product of its group, where the update
// dialog shows those of the products it has rows for (and forgets them once shown). What the
// dialog shows no row for (a product whose document was sent before, say), or every message when
// no dialog is open, goes to the information list: the reason the PDM gives for a refusal always
// reaches the user, in this run.
void QKTSyncListMessagesNoRowShows(QKTSynchronizePartState* pState) {
  QKTDebugUtil debug("QKTSynchronizePartManager::ListMessagesNoRowShows", 0);
  QKTMainPsnNodeForSync* pMain = NULL;
  if (FAILED(pState->GetMainPsnNodeForSyncPtr(&pMain)) || !pMain) {
    CATError::CATCleanLastError();
    return;
  }
  QKTIPsnNode_var spIPsnNode(pMain->GetPsnNode());
  CATListValQKTPdmMessage Messages;
  if (!spIPsnNode || FAILED(spIPsnNode->GetMessagesFromPdm(&Messages)) || Messages.Size() == 0) {
    CATError::CATCleanLastError();
    return;
  }
  QKT_CHECK_HR_TRACE(QKTUpdateUISeam::UpdateDialog(), "QKTUpdateUISeam::UpdateDialog");
  Messages.RemoveAll();
  if (FAILED(spIPsnNode->GetMessagesFromPdm(&Messages)) || Messages.Size() == 0) {
    CATError::CATCleanLastError();
    return;
  }
  (void)spIPsnNode->DeleteMessagesFromPdm();  // they are listed below, once
  QKTIGlobal_var spIGlobal;
  QKTInfoListDialog* pInfoList = NULL;
  if (FAILED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) || !spIGlobal ||
      FAILED(spIGlobal->GetInfoListDialogPtr(&pInfoList, 1)) || !pInfoList) {
    QKT_TRACE("QKTSynchronizePartManager::ListMessagesNoRowShows -> no information list");
    CATError::CATCleanLastError();
    return;
  }
  QKT_CHECK_HR_TRACE(pInfoList->AddMessagesFromPdm(Messages), "pInfoList->AddMessagesFromPdm");
}

// The single values of the file form that the user's answer to the transaction's dialog holds for
// the class of its CATIA file (the form "d" of that class in the dialog texts of its records):
// the file's registration carries them. Nothing when no record holds that form.
HRESULT QKTSyncFileFormValues(QKTSynchronizePartState* pState, CATListValCATUnicodeString* pNames,
                              CATListValCATUnicodeString* pValues) {
  QKT_ASSERT(pState != NULL && pNames != NULL && pValues != NULL);
  QKTMainPsnNodeForSync* pMain = NULL;
  CATListPtrQKTCatiaNodeForSync* pAuxPsn = NULL;
  CATListPtrQKTCatiaNodeForSync* pAuxDrw = NULL;
  QKT_CHECK_HR(pState->GetMainPsnNodeForSyncPtr(&pMain), "pState->GetMainPsnNodeForSyncPtr");
  QKT_CHECK_HR(pState->GetAuxPsnNodesForSyncPtr(&pAuxPsn), "pState->GetAuxPsnNodesForSyncPtr");
  QKT_CHECK_HR(pState->GetAuxDrwNodesForSyncPtr(&pAuxDrw), "pState->GetAuxDrwNodesForSyncPtr");
  QKT_ASSERT(pMain != NULL);
  // The record of the CATIA file, as the dialog chose it; its form is in its own text or, when
  // it is the main record, beside the part form in the main record's text.
  QKTCatiaNodeForSync* pFileRecord = pMain;
  if (pAuxPsn && pAuxPsn->Size() > 0)
    pFileRecord = (*pAuxPsn)[1];
  else if (pAuxDrw && pAuxDrw->Size() > 0)
    pFileRecord = (*pAuxDrw)[1];
  QKT_ASSERT(pFileRecord != NULL);
  CATUnicodeString usFileClass;
  QKT_CHECK_HR(pFileRecord->GetCatiaFilePdmClassName(&usFileClass), "pFileRecord->GetCatiaFilePdmClassName");
  CATUnicodeString usWrapped = "<dialogXmlString>" + pFileRecord->GetDialogXmlString() + "</dialogXmlString>";
  if (usFileClass.IsNull() || pFileRecord->GetDialogXmlString().IsNull()) QKT_RETURN_OK;
  CATIDOMDocument_var spIDOMDocument;
  QKT_CHECK_HR(QKTXmlUtil::GetDomDocumentFromXmlString(&usWrapped, &spIDOMDocument, 0),
               "QKTXmlUtil::GetDomDocumentFromXmlString");
  CATIDOMElement_var spRoot;
  if (!spIDOMDocument || FAILED(spIDOMDocument->GetDocumentElement(spRoot)) || !spRoot) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var Forms;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(spRoot, "d", "class", usFileClass, &Forms), "QKTXmlUtil::GetElements");
  if (Forms.Size() == 0) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var Attributes;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(CATIDOMElement_var(Forms[1]), "a", "", "", &Attributes),
               "QKTXmlUtil::GetElements");
  for (int i = 1; i <= Attributes.Size(); ++i) {
    CATIDOMElement_var spAttribute(Attributes[i]);
    if (!spAttribute) continue;
    // Only plain single values: a list or a typed value keeps its own form in the request.
    CATBoolean bTyped = FALSE;
    if (FAILED(spAttribute->HasAttribute("type", bTyped)) || bTyped) continue;
    CATUnicodeString usName, usValue;
    QKT_CHECK_HR(spAttribute->GetAttribute("name", usName), "spAttribute->GetAttribute");
    QKT_CHECK_HR(QKTXmlUtil::GetCharData(CATIDOMNode_var(spAttribute), &usValue), "QKTXmlUtil::GetCharData");
    pNames->Append(usName);
    pValues->Append(usValue);
  }
  QKT_RETURN_OK;
}

}  // namespace

void QKTSynchronizePartManager::SetRun(const QKTUpdateRunHandle& iRun) { m_Run = iRun; }

void QKTSynchronizePartManager::LeaveOutDocuments(const CATListValCATUnicodeString& iFileKeys) {
  for (int i = 1; i <= iFileKeys.Size(); ++i)
    if (m_LeftOutFileKeys.Locate(iFileKeys[i]) <= 0) m_LeftOutFileKeys.Append(iFileKeys[i]);
}

void QKTSynchronizePartManager::HoldBackRemovalsBelow(const CATListValCATUnicodeString& iFileKeys) {
  for (int i = 1; i <= iFileKeys.Size(); ++i)
    if (m_ModelNotSentFileKeys.Locate(iFileKeys[i]) <= 0) m_ModelNotSentFileKeys.Append(iFileKeys[i]);
}

HRESULT QKTSynchronizePartManager::StartProcessing() {
  QKTDebugUtil debug("QKTSynchronizePartManager::StartProcessing", 0);
  if (!m_bBomPsnNodeGroupInfoAvailable)
    QKT_CHECK_HR(GetCurrentWindowBomNodeGroupInfo(1), "GetCurrentWindowBomNodeGroupInfo");
  if (m_BomPsnNodeGroups.Size() == 0) {
    QKT_TRACE("QKTSynchronizePartManager::StartProcessing -> no BOM PSN node groups");
    m_bAllTransactionsSuccessful = 1;
    QKT_RETURN_OK;
  }
  for (m_CurrentPsnNodeGroupsIndex = 1; m_CurrentPsnNodeGroupsIndex <= m_BomPsnNodeGroups.Size();
       ++m_CurrentPsnNodeGroupsIndex) {
    QKTSynchronizePartState* pCurrentSynchronizePartState = NULL;
    QKT_CHECK_HR(GetCurrentSynchronizePartStatePtr(&pCurrentSynchronizePartState), "GetCurrentSynchronizePartStatePtr");
    unsigned char bNeeded = 0;
    CATListValCATUnicodeString Actions;
    QKT_CHECK_HR(GroupNeedsSend(pCurrentSynchronizePartState, &bNeeded, &Actions), "GroupNeedsSend");
    CATUnicodeString usIndex;
    usIndex.BuildFromNum(m_CurrentPsnNodeGroupsIndex);
    if (QKTDebugUtil::GetDebugStatus()) {
      QKTDebugUtil::OutputString("QKTSynchronizePartManager::StartProcessing -> necessary PDM actions:");
      QKTTraceUtil::PrintStringList(Actions);
    }
    if (bNeeded) {
      QKT_TRACE("QKTSynchronizePartManager::StartProcessing -> BOM PSN node group [" + usIndex + "] needs a PDM update");
      // The task's own failure is its result, traced there; the owner reads the state.
      QKT_CHECK_HR_TRACE(ContinueProcessing(), "ContinueProcessing");
      QKT_RETURN_OK;
    }
    QKT_TRACE("QKTSynchronizePartManager::StartProcessing -> BOM PSN node group [" + usIndex +
              "] does not need a PDM update");
  }
  m_bAllTransactionsSuccessful = 1;
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartManager::ContinueProcessing() {
  QKTDebugUtil debug("QKTSynchronizePartManager::ContinueProcessing", 0);
  CATIProgressTask* pTask = NULL;
  if (FAILED(QueryInterface(IID_CATIProgressTask, reinterpret_cast<void**>(&pTask))) || pTask == NULL) QKT_RETURN_OK;
  // The task may end the run that holds this manager (the update it starts again finishes the
  // run): the manager stays alive until the task is through.
  CATBaseUnknown_var spKeepAlive(this);
  CATTaskController Controller;
  const HRESULT hr = Controller.Schedule(pTask, TRUE, NULL, TRUE, FALSE, 0.0, CATTaskInterruptByUser);
  pTask->Release();
  m_LastTaskResult = hr;
  QKT_CHECK_HR(hr, "Task.Schedule");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartManager::PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void* pUserData) {
  QKTDebugUtil debug("QKTSynchronizePartManager::PerformTask", 0);
  (void)pUserData;  // nothing is handed over
  QKT_ASSERT(pIProgressTaskUI != NULL);
  (void)pIProgressTaskUI->SetRange(1, m_BomPsnNodeGroups.Size());  // the display only
  const CATUnicodeString usBaseComment = CATMsgCatalog::BuildMessage("QKTUpdatePdmCmd", "Synchronizing", NULL, 0, "") + " ...";
  (void)pIProgressTaskUI->SetComment(usBaseComment);  // the display only
  HRESULT hrResult = S_OK;
  CATTry {
    while (m_CurrentPsnNodeGroupsIndex <= m_BomPsnNodeGroups.Size()) {
      CATUnicodeString usIndex;
      usIndex.BuildFromNum(m_CurrentPsnNodeGroupsIndex);
      QKT_TRACE("QKTSynchronizePartManager::PerformTask -> processing BOM PSN node group [" + usIndex + "]");
      QKTSynchronizePartState* pCurrentSynchronizePartState = NULL;
      QKT_CHECK_HR_THROW(GetCurrentSynchronizePartStatePtr(&pCurrentSynchronizePartState),
                         "GetCurrentSynchronizePartStatePtr");
      QKT_ASSERT_THROW(pCurrentSynchronizePartState->IsInitialized());
      (void)pIProgressTaskUI->SetComment(usBaseComment + " \"" + pCurrentSynchronizePartState->GetPartNumber() +
                                         "\" ...");  // the display only
      (void)pIProgressTaskUI->SetProgress(m_CurrentPsnNodeGroupsIndex);  // the display only
      QKTTransactionStatus TransactionStatusBeforeProcessing = QKT_TRANSACTION_STATUS_INVALID;
      QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->GetTransactionStatus(&TransactionStatusBeforeProcessing, NULL),
                         "pCurrentSynchronizePartState->GetTransactionStatus");
      QKT_ASSERT_THROW(TransactionStatusBeforeProcessing != QKT_TRANSACTION_STATUS_SUCCEEDED);
      const HRESULT hrWork = WorkOnCurrentTransaction(pCurrentSynchronizePartState);
      if (FAILED(hrWork)) {
        CATError* pAttached = CATError::CATGetLastError(hrWork);
        // The items the transaction had the PDM make are kept before the cancellation, which
        // the PDM may refuse for a transaction it committed. A duplicate's products take them
        // without a word: its run takes them back at once (the PDM deletes them again, and the
        // source stays as it was) and tells that itself.
        QKTIPdmNode_var spDuplicateSource, spDuplicateSourceFile;
        (void)QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spDuplicateSource, &spDuplicateSourceFile, NULL, NULL);  // always succeeds
        if (m_bAnswerLost)
          QKT_CHECK_HR_TRACE(QKTSyncLostRounds::Remember(*pCurrentSynchronizePartState, !spDuplicateSource || !spDuplicateSourceFile),
                             "QKTSyncLostRounds::Remember");
        // The error stays alive in the process's error pool through the cancellation.
        if (!m_bSessionTimedOut) QKTSyncCancelOnServer(pCurrentSynchronizePartState);
        if (m_bAnswerLost) QKTSyncReadAgainAfterLostAnswer(pCurrentSynchronizePartState);
        // The PDM's reason for a transaction it refused reaches the user whoever reports the
        // failure (a duplicate's dialog too, which reports an error of this side's alone); a
        // session time-out has been told already.
        if (!m_bSessionTimedOut && (!pAttached || !m_bPassOnTransactionError))
          QKTSyncListMessagesNoRowShows(pCurrentSynchronizePartState);
        if (m_bPassOnTransactionError || m_bSessionTimedOut) {
          // The transaction's own error; a session time-out has been told to the user already.
          if (pAttached) CATThrow(pAttached);
          QKT_CHECK_HR_THROW(hrWork, "WorkOnCurrentTransaction");
        }
        // The general update error follows what stopped the transaction (its finalization, say).
        if (pAttached)
          QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialog(pAttached),
                             "QKTGlobVarsUtil::AddMessageToInfoListDialog");
        CATThrow(QKTMessageUtil::UpdatePdmCouldNotBeCompletedError());
      }
      QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
      QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->GetTransactionStatus(&Status, NULL),
                         "pCurrentSynchronizePartState->GetTransactionStatus");
      if (Status == QKT_TRANSACTION_STATUS_WAITING_FOR_USER) return S_OK;  // the dialog carries the run on
      if (Status == QKT_TRANSACTION_STATUS_CANCELLED_BY_USER && m_bCancelTold) {
        // The dialog that could not open told the user why: the server learns of the
        // cancellation and the run ends, its changes taken back, without another report (no
        // cancel notice, nothing left for an update of the files). While the update dialog shows
        // the messages, the reason waits in the information list: the dialog shows it now, as
        // this run's failure, not as one of the next run.
        m_bCancelTold = 0;
        QKTSyncCancelOnServer(pCurrentSynchronizePartState);
        if (QKTUpdateRunHandle spRun = m_Run.lock()) spRun->EndFailed();
        QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::UpdateAndShowPdmMessages(), "QKTUserInterfaceUtil::UpdateAndShowPdmMessages");
        CATError::CATCleanLastError();
        return S_OK;
      }
      if (Status == QKT_TRANSACTION_STATUS_CANCELLED_BY_USER) {
        (void)QKTGlobVarsUtil::AddWarningToInfoListDialog("Action Cancelled");  // shown with the list below
        QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::UpdateAndShowPdmMessages(), "QKTUserInterfaceUtil::UpdateAndShowPdmMessages");
        CATError::CATCleanLastError();
        return S_OK;
      }
      if (Status != QKT_TRANSACTION_STATUS_SUCCEEDED) CATThrow(QKTMessageUtil::UpdatePdmCouldNotBeCompletedError());
      QKT_TRACE("QKTSynchronizePartManager::PerformTask -> successfully finished transaction of PSN BOM node group [" +
                usIndex + "]");
      // The next group that needs an update.
      for (;;) {
        ++m_CurrentPsnNodeGroupsIndex;
        if (m_CurrentPsnNodeGroupsIndex > m_BomPsnNodeGroups.Size()) {
          QKT_TRACE("QKTSynchronizePartManager::PerformTask -> processed all PSN BOM node groups");
          m_bAllTransactionsSuccessful = 1;
          // The groups after the last one that needed an update are through as well: the
          // progress reaches the end of its range.
          (void)pIProgressTaskUI->SetComment(usBaseComment);                // the display only
          (void)pIProgressTaskUI->SetProgress(m_BomPsnNodeGroups.Size());  // the display only
          break;
        }
        QKTSynchronizePartState* pLocalSynchronizePartState = NULL;
        QKT_CHECK_HR_THROW(GetCurrentSynchronizePartStatePtr(&pLocalSynchronizePartState),
                           "GetCurrentSynchronizePartStatePtr");
        unsigned char bNeeded = 0;
        CATListValCATUnicodeString Actions;
        QKT_CHECK_HR_THROW(GroupNeedsSend(pLocalSynchronizePartState, &bNeeded, &Actions), "GroupNeedsSend");
        if (QKTDebugUtil::GetDebugStatus()) {
          QKTDebugUtil::OutputString("QKTSynchronizePartManager::PerformTask -> necessary PDM actions:");
          QKTTraceUtil::PrintStringList(Actions);
        }
        if (bNeeded) break;
      }
    }
    if (m_bAllTransactionsSuccessful && m_bCallUpdatePdmAgain) {
      QKT_TRACE("QKTSynchronizePartManager::PerformTask -> calling update PDM again");
      m_bCallUpdatePdmAgain = 0;
      // The update goes on as a step of this run; a run that is gone or ended refuses it.
      QKTUpdateRunHandle spRun = m_Run.lock();
      if (!spRun) CATThrow(QKTMessageUtil::UpdatePdmCouldNotBeCompletedError());
      QKT_CHECK_HR_THROW(QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_FINISH_SYNC, spRun), "QKTStartUpdateRun");
    }
  }
  CATCatch(CATError, pError) {
    // The caught error belongs to the process's error pool: it is not released here.
    const HRESULT hrDup1 = QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(QKTIPdmNode_var(), QKTIPdmNode_var(), FALSE);
    if (FAILED(hrDup1)) QKT_CHECK_HR(hrDup1, "QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate");
    const HRESULT hrDup2 = QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate(QKTIPdmNode_var());
    if (FAILED(hrDup2)) QKT_CHECK_HR(hrDup2, "QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate");
    QKT_TRACE("QKTSynchronizePartManager::PerformTask -> [" + QKTSyncMessageOf(pError) + "] !");
    QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::UpdateAndShowPdmMessages(), "QKTUserInterfaceUtil::UpdateAndShowPdmMessages");
    hrResult = CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
  }
  CATEndTry;
  return hrResult;
}

HRESULT QKTSynchronizePartManager::WorkOnCurrentTransaction(QKTSynchronizePartState* pCurrentSynchronizePartState) {
  QKTDebugUtil debug("QKTSynchronizePartManager::WorkOnCurrentTransaction", 0);
  QKT_ASSERT(pCurrentSynchronizePartState != NULL);
  QKTTransactionStatus CurrentTransactionStatus = QKT_TRANSACTION_STATUS_INVALID;
  int exchanges = 0;
  const int maxExchanges = QKTSyncMaxExchanges();
  m_bAnswerLost = 0;
  CATTry {
    do {
      CATUnicodeString usStatusText;
      QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->GetTransactionStatus(&CurrentTransactionStatus, &usStatusText),
                         "pCurrentSynchronizePartState->GetTransactionStatus");
      QKT_TRACE("QKTSynchronizePartManager::WorkOnCurrentTransaction -> " + usStatusText);
      if (!m_bReadyForSyncRequest && CurrentTransactionStatus != QKT_TRANSACTION_STATUS_CANCELLED_BY_USER) {
        QKT_CHECK_HR_THROW(UpdateCurrentSynchronizePartState(pCurrentSynchronizePartState),
                           "UpdateCurrentSynchronizePartState");
        QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->GetTransactionStatus(&CurrentTransactionStatus, NULL),
                           "pCurrentSynchronizePartState->GetTransactionStatus");
        continue;
      }
      if (CurrentTransactionStatus == QKT_TRANSACTION_STATUS_WAITING_FOR_USER) {
        QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->SetDialogToUserInfo(1, ""),
                           "pCurrentSynchronizePartState->SetDialogToUserInfo");
        QKT_CHECK_HR_THROW(UpdateCurrentSynchronizePartState(pCurrentSynchronizePartState),
                           "UpdateCurrentSynchronizePartState");
        return S_OK;
      }
      // A transaction the user cancelled before its first request (a dialog the add-in asked
      // before anything went to the PDM) has nothing at the PDM to cancel: no request goes.
      if (CurrentTransactionStatus == QKT_TRANSACTION_STATUS_CANCELLED_BY_USER &&
          !pCurrentSynchronizePartState->RequestSent())
        break;
      // A server that keeps a transaction working forever cannot hold the host.
      if (++exchanges > maxExchanges) CATThrow(QKTMessageUtil::UpdatePdmCouldNotBeCompletedError());
      // The lines the group's structure replaces are read just before its first request: the
      // groups before it were sent since the structure check, and another session may have
      // changed them meanwhile. What moved is named, and the group sends nothing.
      if (!pCurrentSynchronizePartState->RequestSent()) {
        bool bMoved = false;
        QKT_CHECK_HR_THROW(ReadLinesJustBeforeSend(pCurrentSynchronizePartState, &bMoved), "ReadLinesJustBeforeSend");
        if (bMoved) {
          QKT_TRACE("QKTSynchronizePartManager::WorkOnCurrentTransaction -> the lines below the group's product moved in "
                    "the PDM: not sent");
          CurrentTransactionStatus = QKT_TRANSACTION_STATUS_FAILED;
          break;
        }
      }
      CATUnicodeString usRequest;
      QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->ToXml(&usRequest), "pCurrentSynchronizePartState->ToXml");
      QKTICommunicationServices_var spICommunicationServicesOnComm;
      QKT_CHECK_HR_THROW(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
      QKT_CHECK_VAR_THROW(spICommunicationServicesOnComm);
      QKTMainPsnNodeForSync* pMainPsnNodeForSync = NULL;
      QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->GetMainPsnNodeForSyncPtr(&pMainPsnNodeForSync),
                         "pCurrentSynchronizePartState->GetMainPsnNodeForSyncPtr");
      QKT_ASSERT_THROW(pMainPsnNodeForSync != NULL);
      const CATIProduct_var spIProductOnMain = pMainPsnNodeForSync->GetPsnNode();
      QKTIPsnNode_var spIPsnNodeOnMain(spIProductOnMain);
      CATIDOMDocument_var spIDOMDocumentOnResponse;
      pCurrentSynchronizePartState->NoteRequestSent();
      // A request sent may change lines the action's read holds: the next group reads them anew.
      QKTUpdateUtil::PdmReadOnce::ReadLinesAgain();
      QKT_CHECK_HR_THROW(spICommunicationServicesOnComm->SynchronizePart(usRequest, &spIPsnNodeOnMain,
                                                                         &spIDOMDocumentOnResponse),
                         "spICommunicationServicesOnComm->SynchronizePart");
      QKTTransactionStatus ResponseStatus = QKT_TRANSACTION_STATUS_INVALID;
      if (SUCCEEDED(QKTSynchronizePartState::GetTransactionStatusFromXml(spIDOMDocumentOnResponse, &ResponseStatus)) &&
          ResponseStatus == QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT) {
        m_bSessionTimedOut = 1;
        CATError* pWarning = QKTMessageUtil::SessionTimeoutAtSyncWarning();
        if (pWarning) {
          QKT_CHECK_HR_TRACE(QKTPromptUtil::PromptQktMessage(pWarning), "QKTPromptUtil::PromptQktMessage");
          pWarning->Release();  // shown; the box keeps no reference
        }
        QKTLogoutCmd::LoginExpired();
        CATThrow(QKTMessageUtil::TimeoutInformation());
      }
      CATError::CATCleanLastError();  // an answer without status is read below
      pCurrentSynchronizePartState->ClearDialogFromUserAttributes();
      QKTIPdmNodeCont_var spIPdmNodeCont;
      QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                         "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
      QKT_CHECK_VAR_THROW(spIPdmNodeCont);
      CATListValCATBaseUnknown_var MergedObjs, MergedRels;
      QKT_CHECK_HR_THROW(spIPdmNodeCont->UpdatePdmGraph(spIDOMDocumentOnResponse, &MergedObjs, &MergedRels),
                         "spIPdmNodeCont->UpdatePdmGraph");
      if (QKTDebugUtil::GetDebugStatus()) {
        QKTTraceUtil::PrintNodeStrings(
            MergedObjs, "QKTSynchronizePartManager::WorkOnCurrentTransaction -> after spIPdmNodeCont->UpdatePdmGraph (objs)");
        QKTTraceUtil::PrintNodeStrings(
            MergedRels, "QKTSynchronizePartManager::WorkOnCurrentTransaction -> after spIPdmNodeCont->UpdatePdmGraph (rels)");
      }
      QKT_CHECK_HR_TRACE(ProcessSyncResultObjectNodes(MergedObjs), "ProcessSyncResultObjectNodes");
      CATError::CATCleanLastError();
      QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->UpdateStructureFromXml(spIDOMDocumentOnResponse),
                         "pCurrentSynchronizePartState->UpdateStructureFromXml");
      if (pMainPsnNodeForSync->GetPsnNode() != NULL_var)
        QKT_CHECK_HR_THROW(QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(spIProductOnMain),
                           "QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers");
      QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->GetTransactionStatus(&CurrentTransactionStatus, NULL),
                         "pCurrentSynchronizePartState->GetTransactionStatus");
      QKT_ASSERT_THROW(CurrentTransactionStatus != QKT_TRANSACTION_STATUS_INVALID);
      // An answer that leaves the transaction waiting asks for the dialog the user answers: it
      // is opened now, or the run would wait for a dialog that nobody opened.
      if (CurrentTransactionStatus == QKT_TRANSACTION_STATUS_WORKING ||
          CurrentTransactionStatus == QKT_TRANSACTION_STATUS_WAITING_FOR_USER) {
        QKT_CHECK_HR_THROW(UpdateCurrentSynchronizePartState(pCurrentSynchronizePartState),
                           "UpdateCurrentSynchronizePartState");
        QKT_CHECK_HR_THROW(pCurrentSynchronizePartState->GetTransactionStatus(&CurrentTransactionStatus, NULL),
                           "pCurrentSynchronizePartState->GetTransactionStatus");
      }
    } while (CurrentTransactionStatus == QKT_TRANSACTION_STATUS_WORKING);
  }
  CATCatch(CATError, pError) {
    // The caught error belongs to the process's error pool: it is not released here.
    QKT_TRACE("QKTSynchronizePartManager::WorkOnCurrentTransaction -> failed:[" + QKTSyncMessageOf(pError) + "]");
    m_bAnswerLost = QKTMessageUtil::HasCause(pError, QKTMessage::kCauseAnswerLost);
    if (m_bPassOnTransactionError || m_bSessionTimedOut) return CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
    CurrentTransactionStatus = QKT_TRANSACTION_STATUS_FAILED;
    // The general update error follows; the user reads first what stopped the transaction.
    QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialog(pError), "QKTGlobVarsUtil::AddMessageToInfoListDialog");
  }
  CATEndTry;
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_VAR(spIGlobal);
  QKTInfoListDialog* pInfoListDialog = NULL;
  QKT_CHECK_HR(spIGlobal->GetInfoListDialogPtr(&pInfoListDialog, 1), "spIGlobal->GetInfoListDialogPtr");
  switch (CurrentTransactionStatus) {
    case QKT_TRANSACTION_STATUS_SUCCEEDED:
      QKT_CHECK_HR(pCurrentSynchronizePartState->FinalizeTransaction(), "pCurrentSynchronizePartState->FinalizeTransaction");
      QKT_RETURN_OK;
    case QKT_TRANSACTION_STATUS_FAILED:
    case QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT:
      QKT_RETURN_FAIL;
    case QKT_TRANSACTION_STATUS_WAITING_FOR_USER:
    case QKT_TRANSACTION_STATUS_CANCELLED_BY_USER:
      QKT_RETURN_OK;
    default:
      QKT_ASSERT((CurrentTransactionStatus == QKT_TRANSACTION_STATUS_SUCCEEDED) ||
                 (CurrentTransactionStatus == QKT_TRANSACTION_STATUS_FAILED) ||
                 (CurrentTransactionStatus == QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT) ||
                 (CurrentTransactionStatus == QKT_TRANSACTION_STATUS_WAITING_FOR_USER) ||
                 (CurrentTransactionStatus == QKT_TRANSACTION_STATUS_CANCELLED_BY_USER));
  }
  QKT_RETURN_FAIL;
}

HRESULT QKTSynchronizePartManager::OpenClassAttrsDialog(QKTSynchronizePartState* pCurrentSynchronizePartState,
                                                        const CATUnicodeString& usPdmClass, unsigned char bPrefill) {
  QKTDebugUtil debug("QKTSynchronizePartManager::OpenClassAttrsDialog", 0);
  QKTSyncClassAttrsRequest Request;
  Request.m_usPdmClassName = usPdmClass;
  if (bPrefill) {
    QKTMainPsnNodeForSync* pMainPsnNodeForSync = NULL;
    QKT_CHECK_HR(pCurrentSynchronizePartState->GetMainPsnNodeForSyncPtr(&pMainPsnNodeForSync),
                 "pCurrentSynchronizePartState->GetMainPsnNodeForSyncPtr");
    QKT_ASSERT(pMainPsnNodeForSync != NULL);
    QKTPdmNodeForSync* pPartObjPdmNodeForSync = NULL;
    QKTPdmNodeForSync* pFileObjPdmNodeForSync = NULL;
    QKT_CHECK_HR(pMainPsnNodeForSync->GetPdmNodesForSync(&pPartObjPdmNodeForSync, &pFileObjPdmNodeForSync),
                 "pMainPsnNodeForSync->GetPdmNodesForSync");
    if (pPartObjPdmNodeForSync && pPartObjPdmNodeForSync->PdmNodeExists()) {
      QKT_CHECK_HR(pPartObjPdmNodeForSync->GetPdmNode(&Request.m_spIPdmNodeOnPart), "pPartObjPdmNodeForSync->GetPdmNode");
    } else {
      QKTIPdmNode_var spSourcePart, spSourceFile, spTargetPart;
      unsigned char bDelete = 0;
      QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spSourcePart, &spSourceFile, &spTargetPart, &bDelete),
                   "QKTGlobVarsUtil::GetPdmNodesForDuplicate");
      if (spTargetPart != NULL_var && spSourceFile != NULL_var) {
        Request.m_spIPdmNodeOnPart = spTargetPart;
        Request.m_spIPdmNodeOnValues = spSourceFile;
      } else if (spSourcePart != NULL_var && spSourceFile != NULL_var) {
        Request.m_spIPdmNodeOnPart = spSourcePart;
        Request.m_spIPdmNodeOnValues = spSourceFile;
        Request.m_bFromDuplicateSource = TRUE;
      }
    }
  }
  QKTUpdateRunHandle spRun = m_Run.lock();
  // A manager without a living run has nobody to hand the user's answer to.
  QKT_ASSERT(spRun != nullptr);
  const HRESULT hr = QKTUpdateUISeam::OpenSyncClassAttrsDialog(Request, spRun);
  QKT_CHECK_HR(hr, "QKTUpdateUISeam::OpenSyncClassAttrsDialog");
  return hr;  // S_FALSE: no dialog, the transaction cancelled and the user told why
}

HRESULT QKTSynchronizePartManager::UpdateCurrentSynchronizePartState(QKTSynchronizePartState* pCurrentSynchronizePartState) {
  QKTDebugUtil debug("QKTSynchronizePartManager::UpdateCurrentSynchronizePartState", 0);
  QKT_ASSERT(pCurrentSynchronizePartState != NULL);
  unsigned char bDialogToUser = 0;
  CATUnicodeString usPdmClass;
  QKT_CHECK_HR(pCurrentSynchronizePartState->GetDialogToUserInfo(&bDialogToUser, &usPdmClass, NULL, NULL),
               "pCurrentSynchronizePartState->GetDialogToUserInfo");
  unsigned char bUpload = 0;
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(pCurrentSynchronizePartState->PsnNodeFileNeedsToBeUploaded(&bUpload, &usPartNumber, NULL),
               "pCurrentSynchronizePartState->PsnNodeFileNeedsToBeUploaded");
  if (bDialogToUser && !bUpload) {
    const HRESULT hrOpen = OpenClassAttrsDialog(pCurrentSynchronizePartState, usPdmClass, 1);
    QKT_CHECK_HR(hrOpen, "OpenClassAttrsDialog");
    if (hrOpen == S_FALSE) {
      m_bCancelTold = 1;  // the transaction stays cancelled
      QKT_RETURN_OK;
    }
    pCurrentSynchronizePartState->SetTransactionStatus(QKT_TRANSACTION_STATUS_WAITING_FOR_USER);
    m_bCallUpdatePdmAgain = 1;
    m_bPassOnTransactionError = 1;
    QKT_RETURN_OK;
  }
  if (bDialogToUser && bUpload) {
    CATListValCATUnicodeString Names, Values;
    QKT_CHECK_HR(pCurrentSynchronizePartState->GetDialogFromUserAttributes(&Names, &Values),
                 "pCurrentSynchronizePartState->GetDialogFromUserAttributes");
    if (Names.Size() == 0) {
      const HRESULT hrOpen = OpenClassAttrsDialog(pCurrentSynchronizePartState, usPdmClass, 0);
      QKT_CHECK_HR(hrOpen, "OpenClassAttrsDialog");
      if (hrOpen == S_FALSE) {
        m_bCancelTold = 1;  // the transaction stays cancelled
        QKT_RETURN_OK;
      }
      pCurrentSynchronizePartState->SetTransactionStatus(QKT_TRANSACTION_STATUS_WAITING_FOR_USER);
      m_bCallUpdatePdmAgain = 1;
      m_bReadyForSyncRequest = 0;
      QKT_RETURN_OK;
    }
    const HRESULT hr = UploadFile(usPartNumber, pCurrentSynchronizePartState, Names, Values);
    if (FAILED(hr)) return hr;  // the upload's own error, as it came
    m_bReadyForSyncRequest = 1;
    pCurrentSynchronizePartState->ClearDialogFromUserAttributes();
    pCurrentSynchronizePartState->SetTransactionStatus(QKT_TRANSACTION_STATUS_WORKING);
    QKT_RETURN_OK;
  }
  if (bUpload) {
    m_bPassOnTransactionError = 0;
    // The file form the user answered (a duplicate's, a new part's) registers the file.
    CATListValCATUnicodeString FileNames, FileValues;
    QKT_CHECK_HR(QKTSyncFileFormValues(pCurrentSynchronizePartState, &FileNames, &FileValues), "QKTSyncFileFormValues");
    QKT_CHECK_HR(UploadFile(usPartNumber, pCurrentSynchronizePartState, FileNames, FileValues), "UploadFile");
    QKT_RETURN_OK;
  }
  // The server asked for neither a dialog nor an upload while the transaction works.
  QKT_ASSERT(FALSE);
}

HRESULT QKTSynchronizePartManager::UploadFile(const CATUnicodeString& usPsnNodePartNumber,
                                              QKTSynchronizePartState* pCurrentSynchronizePartState,
                                              const CATListValCATUnicodeString& AttrNames,
                                              const CATListValCATUnicodeString& AttrValues) {
  QKTDebugUtil debug("QKTSynchronizePartManager::UploadFile", 0);
  QKT_ASSERT(usPsnNodePartNumber != "");
  QKT_ASSERT(pCurrentSynchronizePartState != NULL);
  CATIProduct_var spIProductOnPsnNode;
  QKTPdmNodeForSync* pCorrespondingFilePdmNodeForSync = NULL;
  QKT_CHECK_HR(pCurrentSynchronizePartState->GetPsnNodeHavingCatiaPartNumber(usPsnNodePartNumber, &spIProductOnPsnNode,
                                                                              &pCorrespondingFilePdmNodeForSync),
               "pCurrentSynchronizePartState->GetPsnNodeHavingCatiaPartNumber");
  QKT_ASSERT(pCorrespondingFilePdmNodeForSync != NULL);
  // The value containers live for the registration only.
  std::vector<std::unique_ptr<QKTAttributeValuesContainer>> Owned;
  CATListPtrQKTAttributeValuesContainer Containers;
  for (int i = 1; i <= AttrValues.Size(); ++i) {
    Owned.push_back(std::make_unique<QKTAttributeValuesContainer>());
    QKT_CHECK_HR(Owned.back()->SetAttributeValue(AttrValues[i]), "pAttributeValuesContainer->SetAttributeValue");
    // A single value: the request writes only containers that say what they hold.
    Owned.back()->SetIsSingleAttributeValue(1);
    Containers.Append(Owned.back().get());
  }
  CATListPtrQKTDialogElementContainer NoElements;
  QKTIPdmObjNode_var spIPdmObjNodeOnNewItem;
  QKT_CHECK_HR(QKTUpdateUtil::RegisterNewPsnNode(spIProductOnPsnNode, AttrNames, Containers, NoElements,
                                                 &spIPdmObjNodeOnNewItem, &m_bPassOnTransactionError),
               "QKTUpdateUtil::RegisterNewPsnNode");
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(spIPdmObjNodeOnNewItem);
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  // The registration may have given the product the PDM's part number.
  CATUnicodeString usPartNumberNow = usPsnNodePartNumber;
  CATIProduct_var spIProductOnReference;
  if (SUCCEEDED(QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnPsnNode, &spIProductOnReference, 1, 0)) &&
      !!spIProductOnReference)
    usPartNumberNow = spIProductOnReference->GetPartNumber();
  else
    CATError::CATCleanLastError();
  QKT_CHECK_HR(pCurrentSynchronizePartState->SetNewFileOfPartNumber(usPartNumberNow, spIPdmNodeOnCatiaFileNode),
               "pCurrentSynchronizePartState->SetNewFileOfPartNumber");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartManager::ProcessSyncResultObjectNodes(const CATListValCATBaseUnknown_var& MergedObjs) {
  QKTDebugUtil debug("QKTSynchronizePartManager::ProcessSyncResultObjectNodes", 0);
  QKTIPdmNode_var spSourcePart, spSourceFile, spTargetPart;
  unsigned char bDelete = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spSourcePart, &spSourceFile, &spTargetPart, &bDelete),
               "QKTGlobVarsUtil::GetPdmNodesForDuplicate");
  if (spSourcePart == NULL_var || spSourceFile == NULL_var) QKT_RETURN_OK;  // no duplicate under way
  for (int i = 1; i <= MergedObjs.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(MergedObjs[i]);
    QKT_CHECK_VAR(spIPdmNode);
    unsigned char bIsPartNode = 0;
    QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(QKTIPdmObjNode_var(spIPdmNode), &bIsPartNode), "QKTPdmGraphUtil::IsPartNode");
    if (bIsPartNode)
      QKT_CHECK_HR(QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate(spIPdmNode),
                   "QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate");
  }
  QKT_RETURN_OK;
}
