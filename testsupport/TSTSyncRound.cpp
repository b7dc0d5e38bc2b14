/*
 * Drives one synchronize-part transaction to its end without a user interface: the state object
 * writes each request, the communication component sends it, and the response goes into the PDM
 * graph and then back into the state. The state's transaction status steers the loop. Hooks stand
 * in for the user's dialog answers and file uploads, and the log collects request texts and
 * counts. The status is read afresh on each pass, so hooks and responses act through it.
 */
#include "TSTSyncRound.h"

#include "CATError.h"
#include "CATIDOMDocument.h"
#include "QKTCommUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPsnNode.h"
#include "QKTMainPsnNodeForSync.h"

namespace {

// The answer to what the last response asked for, before the next request.
HRESULT AnswerDemands(QKTSynchronizePartState& State, const TSTSyncRoundHooks& Hooks, TSTSyncRoundLog* pLog) {
  unsigned char bDialog = 0;
  HRESULT hr = State.GetDialogToUserInfo(&bDialog, NULL, NULL, NULL);
  if (FAILED(hr)) return hr;
  unsigned char bUpload = 0;
  CATUnicodeString usPartNumber;
  // Both demands are read before either is answered, so a dialog hook that changes the state
  // cannot alter which upload is due.
  hr = State.PsnNodeFileNeedsToBeUploaded(&bUpload, &usPartNumber, NULL);
  if (FAILED(hr)) return hr;
  if (bDialog) {
    ++pLog->dialogs;
    State.SetTransactionStatus(QKT_TRANSACTION_STATUS_WAITING_FOR_USER);
    // A missing hook counts as a refusal. Cancelling returns here, so an upload demanded by the
    // same response is not carried out.
    if (!Hooks.answerDialog || !Hooks.answerDialog(State)) return State.CancelTransaction();
  }
  if (bUpload) {
    ++pLog->uploads;
    CATIProduct_var spProduct;
    QKTPdmNodeForSync* pFileEntry = NULL;
    hr = State.GetPsnNodeHavingCatiaPartNumber(usPartNumber, &spProduct, &pFileEntry);
    if (FAILED(hr)) return hr;
    // Unlike a missing dialog hook, a missing upload hook fails the run instead of cancelling the
    // transaction.
    if (!Hooks.uploadFile) return E_FAIL;
    QKTIPdmNode_var spFile;
    hr = Hooks.uploadFile(spProduct, &spFile);
    if (FAILED(hr)) return hr;
    hr = pFileEntry->SetStatus(QKT_PDM_STATUS_NEW_IN_TRANSACTION, "", "", spFile);
    if (FAILED(hr)) return hr;
    State.ClearDialogFromUserAttributes();
  }
  State.SetTransactionStatus(QKT_TRANSACTION_STATUS_WORKING);
  return S_OK;
}

}  // namespace

// S_OK means the exchange ended in order, not that it succeeded; the caller reads the outcome from
// the state. Starting as working, one answered dialog followed by success logs two requests and
// one dialog.
HRESULT TSTRunSyncTransaction(QKTSynchronizePartState& State, const TSTSyncRoundHooks& Hooks, TSTSyncRoundLog* pLog) {
  TSTSyncRoundLog Ignored;
  if (!pLog) pLog = &Ignored;
  QKTICommunicationServices_var spComm;
  HRESULT hr = QKTCommUtil::GetCommComponent(&spComm);
  if (FAILED(hr)) return hr;
  QKTMainPsnNodeForSync* pMain = NULL;
  hr = State.GetMainPsnNodeForSyncPtr(&pMain);
  if (FAILED(hr)) return hr;
  for (;;) {
    QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
    hr = State.GetTransactionStatus(&Status, NULL);
    if (FAILED(hr)) return hr;
    if (Status == QKT_TRANSACTION_STATUS_WAITING_FOR_USER) {
      State.SetDialogToUserInfo(1, "");
      ++pLog->dialogs;
      if (Hooks.answerDialog && Hooks.answerDialog(State))
        State.SetTransactionStatus(QKT_TRANSACTION_STATUS_WORKING);
      else
        (void)State.CancelTransaction();  // always succeeds
      continue;
    }
    if (Status == QKT_TRANSACTION_STATUS_SUCCEEDED) return State.FinalizeTransaction();
    // An answer without a status the client knows ends the transaction as a failed precondition.
    if (Status == QKT_TRANSACTION_STATUS_INVALID) return E_FAIL;
    if (Status != QKT_TRANSACTION_STATUS_WORKING && Status != QKT_TRANSACTION_STATUS_CANCELLED_BY_USER) return S_OK;
    // Kept from before the send, because the response may overwrite the state's status.
    const bool bCancelled = Status == QKT_TRANSACTION_STATUS_CANCELLED_BY_USER;

    CATUnicodeString usRequest;
    hr = State.ToXml(&usRequest);
    if (FAILED(hr)) return hr;
    pLog->requests.push_back(usRequest.StdString());
    // Sent with the group's main product, which takes the answer's PDM messages (a drawing
    // group has none: its messages go to the information list).
    QKTIPsnNode_var spMain(pMain->GetPsnNode());
    CATIDOMDocument_var spResponse;
    hr = spComm->SynchronizePart(usRequest, !spMain ? NULL : &spMain, &spResponse);
    if (FAILED(hr)) return hr;
    QKTTransactionStatus Answered = QKT_TRANSACTION_STATUS_INVALID;
    hr = QKTSynchronizePartState::GetTransactionStatusFromXml(spResponse, &Answered);
    if (FAILED(hr)) return hr;
    // Checked before the response is merged, so a timeout leaves graph and structure as they were.
    if (Answered == QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT) {
      QKTIGlobal_var spIGlobal;
      hr = QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
      if (FAILED(hr)) return hr;
      hr = spIGlobal->SetLoginExpired();
      if (FAILED(hr)) return hr;
      State.SetTransactionStatus(QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT);
      return S_OK;
    }
    State.ClearDialogFromUserAttributes();
    QKTIPdmNodeCont_var spGraph;
    hr = QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph);
    if (FAILED(hr)) return hr;
    hr = spGraph->UpdatePdmGraph(spResponse, NULL, NULL);
    if (FAILED(hr)) return hr;
    hr = State.UpdateStructureFromXml(spResponse);
    if (FAILED(hr)) return hr;
    // The answer to a cancel ends the transaction whatever it says.
    if (bCancelled) {
      State.SetTransactionStatus(QKT_TRANSACTION_STATUS_CANCELLED_BY_USER);
      return S_OK;
    }
    // Only a working status has demands to answer here; the others are handled at the top of the
    // next pass, where success finalizes.
    hr = State.GetTransactionStatus(&Status, NULL);
    if (FAILED(hr)) return hr;
    if (Status == QKT_TRANSACTION_STATUS_WORKING) {
      hr = AnswerDemands(State, Hooks, pLog);
      if (FAILED(hr)) return hr;
    }
  }
}
