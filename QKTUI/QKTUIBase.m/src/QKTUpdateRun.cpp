// The update run: its steps, its synchronization, its end.
#include "QKTUpdateRun.h"

#include <new>

#include "QKTChangeGate.h"
#include "QKTDebugUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTMessageUtil.h"
#include "QKTUpdatePdmMgr.h"
#include "QKTUpdateUISeam.h"

namespace {

QKTUpdateRunSynchronizationCreator& SynchronizationCreator() {
  static QKTUpdateRunSynchronizationCreator s_Creator = nullptr;
  return s_Creator;
}

HRESULT RunEndedError() {
  QKTError* pError = new (std::nothrow) QKTError("QKTUpdateRun.RunEnded_1350", "QKTUserMessages");
  if (!pError) return QKTReturnAssertionFailed("pError != NULL", __LINE__, __FILE__);
  QKT_RETURN_ERROR(pError);
}

// A reference to a manager for the time of a call: the run may replace its step meanwhile.
class MgrRef {
 public:
  explicit MgrRef(QKTUpdatePdmMgr* ipMgr) : m_pMgr(ipMgr) {
    if (m_pMgr) m_pMgr->AddRef();
  }
  ~MgrRef() {
    if (m_pMgr) m_pMgr->Release();
  }
  MgrRef(const MgrRef&) = delete;
  MgrRef& operator=(const MgrRef&) = delete;
  QKTUpdatePdmMgr* operator->() const { return m_pMgr; }
  explicit operator bool() const { return m_pMgr != nullptr; }

 private:
  QKTUpdatePdmMgr* m_pMgr;
};

}  // namespace

void QKTUpdateRun::MgrRelease::operator()(QKTUpdatePdmMgr* ipMgr) const {
  if (ipMgr) ipMgr->Release();
}

QKTUpdateRun::QKTUpdateRun() = default;

QKTUpdateRun::~QKTUpdateRun() {
  QKTDebugUtil debug("QKTUpdateRun::~QKTUpdateRun", 0);
  // A run whose last holder let it go before it ended has not updated the PDM: the starter's
  // changes are taken back all the same, and its update parameters go.
  if (!m_bEnded) {
    RunTakeBacks();
    RemoveUpdateParameters();
  }
}

void QKTUpdateRun::RemoveUpdateParameters() {
  // Only the parameters this run's update was started with: another run's stay in force.
  if (!m_bUpdateParametersSet) return;
  m_bUpdateParametersSet = FALSE;
  for (const char* name : {"Versioning", "WorkspaceName", "FolderName"})
    QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::RemoveUpdateParameter(name), "QKTGlobVarsUtil::RemoveUpdateParameter");
}

QKTUpdateRunHandle QKTUpdateRun::Create() {
  QKTUpdateRunHandle spRun(new (std::nothrow) QKTUpdateRun());
  if (spRun) spRun->m_Self = spRun;
  return spRun;
}

QKTUpdateRunSynchronizationCreator QKTUpdateRun::SetSynchronizationCreator(QKTUpdateRunSynchronizationCreator iCreator) {
  QKTUpdateRunSynchronizationCreator previous = SynchronizationCreator();
  SynchronizationCreator() = iCreator;
  return previous;
}

HRESULT QKTUpdateRun::Start(const QKTUpdatePdmArgument* ipArgument, const CATBaseUnknown_var& iUpdateRoot,
                            CATBoolean ibShowUpdateParamsDialog, CATBoolean ibWithSubGroups,
                            QKTUpdateRunHandle* opRun) {
  QKTDebugUtil debug("QKTUpdateRun::Start", 0);
  QKTUpdatePdmArgument argument;
  if (ipArgument) argument = *ipArgument;
  if (argument.m_UpdateType == QKT_PDM_UPDATE_TYPE_FINISH_SYNC && !argument.m_spRun)
    return QKTReturnAssertionFailed("a run to finish (update type 2)", __LINE__, __FILE__);
  QKTUpdateRunHandle spRun = argument.m_spRun;
  if (spRun) {
    HRESULT hr = spRun->CheckNotEnded();
    if (FAILED(hr)) return hr;
  } else {
    spRun = Create();
    QKT_ASSERT(spRun != nullptr);
  }
  if (opRun) *opRun = spRun;

  QKTUpdatePdmMgr* pMgr = new (std::nothrow) QKTUpdatePdmMgr(ipArgument ? &argument : nullptr, iUpdateRoot,
                                                              ibShowUpdateParamsDialog, spRun.get());
  QKT_ASSERT(pMgr != NULL);
  if (spRun->m_spUpdatePdmMgr) pMgr->TakeOverDocumentsThePdmHolds(*spRun->m_spUpdatePdmMgr);
  spRun->m_spUpdatePdmMgr.reset(pMgr);
  MgrRef step(pMgr);
  HRESULT hr = step->Execute(ibWithSubGroups);
  if (FAILED(hr)) {
    hr = spRun->EndFailedAfter(hr);
    return QKTReturnFailedCall(hr, "QKTUpdatePdmMgr::Execute", __LINE__, __FILE__);
  }
  QKT_RETURN_OK;
}

int QKTUpdateRun::GetUpdateType() const {
  return m_spUpdatePdmMgr ? m_spUpdatePdmMgr->GetPdmUpdateType() : QKT_PDM_UPDATE_TYPE_INVALID;
}

void QKTUpdateRun::ConfirmReadOnlyDocuments(const CATListValCATUnicodeString& iNames,
                                            const CATListValCATUnicodeString& iFileKeys) {
  for (int i = 1; i <= iNames.Size(); ++i) m_ConfirmedReadOnly.insert(iNames[i].StdString());
  for (int i = 1; i <= iFileKeys.Size(); ++i)
    if (m_ConfirmedReadOnlyKeys.Locate(iFileKeys[i]) <= 0) m_ConfirmedReadOnlyKeys.Append(iFileKeys[i]);
}

bool QKTUpdateRun::ReadOnlyDocumentsConfirmed(const CATListValCATUnicodeString& iNames) const {
  for (int i = 1; i <= iNames.Size(); ++i)
    if (!m_ConfirmedReadOnly.count(iNames[i].StdString())) return false;
  return true;
}

HRESULT QKTUpdateRun::CheckNotEnded() const {
  if (m_bEnded) {
    QKT_TRACE("QKTUpdateRun -> the run has ended: continuation refused");
    return RunEndedError();
  }
  QKT_RETURN_OK;
}

void QKTUpdateRun::End() {
  QKTDebugUtil debug("QKTUpdateRun::End", 0);
  m_bEnded = TRUE;
  m_TakeBacks.clear();
  // Taken out first, as the take-backs are: each runs once.
  std::vector<std::function<void()>> OnSuccess;
  OnSuccess.swap(m_OnSuccess);
  for (auto& onSuccess : OnSuccess)
    if (onSuccess) onSuccess();
  DropSynchronization();
  // The parameters the update dialog set for this run's update are read by every request that
  // updates file data: none of them may reach a later request (a refresh, a download).
  RemoveUpdateParameters();
}

void QKTUpdateRun::RunTakeBacks() {
  // Taken out first: a take-back that ends the run again finds nothing left to run.
  std::vector<std::function<void()>> TakeBacks;
  TakeBacks.swap(m_TakeBacks);
  for (auto it = TakeBacks.rbegin(); it != TakeBacks.rend(); ++it)
    if (*it) (*it)();
}

HRESULT QKTUpdateRun::EndFailedAfter(HRESULT ihrFailure) {
  // The take-backs run code of their own: the failure's error is attached again afterwards, so
  // that the caller reports it as it came.
  CATError* pError = CATError::CATGetLastError(ihrFailure);
  EndFailed();
  if (!pError) return ihrFailure;
  return CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
}

void QKTUpdateRun::EndFailed() {
  QKTDebugUtil debug("QKTUpdateRun::EndFailed", 0);
  // The duplicate that the run was to create is forgotten: no post-update action of it may
  // follow a later run. The starter's take-backs come after, so that they restore what they
  // found before the run.
  ForgetDuplicate();
  m_OnSuccess.clear();
  RunTakeBacks();
  End();
}

void QKTUpdateRun::ForgetDuplicate() {
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(NULL_var, NULL_var, FALSE),
                     "QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate");
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate(NULL_var),
                     "QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate");
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::SetPerformPostUpdateActions(FALSE), "QKTGlobVarsUtil::SetPerformPostUpdateActions");
}

void QKTUpdateRun::AddTakeBack(std::function<void()> iTakeBack) {
  if (iTakeBack) m_TakeBacks.push_back(std::move(iTakeBack));
}

void QKTUpdateRun::AddOnSuccess(std::function<void()> iOnSuccess) {
  if (iOnSuccess) m_OnSuccess.push_back(std::move(iOnSuccess));
}

HRESULT QKTUpdateRun::CreateNewVersionAtUpdate(CATBoolean ibCreateNewVersion) {
  HRESULT hr = CheckNotEnded();
  if (FAILED(hr)) return hr;
  MgrRef step(m_spUpdatePdmMgr.get());
  QKT_ASSERT(step);
  return step->CreateNewVersionAtUpdate(ibCreateNewVersion);
}

HRESULT QKTUpdateRun::DoUpdate(CATBoolean ibWithSubGroups) {
  QKTDebugUtil debug("QKTUpdateRun::DoUpdate", 0);
  HRESULT hr = CheckNotEnded();
  if (FAILED(hr)) return hr;
  MgrRef step(m_spUpdatePdmMgr.get());
  QKT_ASSERT(step);
  // The update dialog set the update parameters for this update: from now on they are this
  // run's, and go when it ends.
  m_bUpdateParametersSet = TRUE;
  return step->DoUpdate(ibWithSubGroups);
}

HRESULT QKTUpdateRun::DoSimpleUpdate(CATBoolean ibAllTransactionsSuccessful) {
  QKTDebugUtil debug("QKTUpdateRun::DoSimpleUpdate", 0);
  HRESULT hr = CheckNotEnded();
  if (FAILED(hr)) return hr;
  MgrRef step(m_spUpdatePdmMgr.get());
  QKT_ASSERT(step);
  hr = step->DoSimpleUpdate(ibAllTransactionsSuccessful);
  if (FAILED(hr)) return EndFailedAfter(hr);
  if (ibAllTransactionsSuccessful && step->AllDocumentsSent())
    End();
  else
    EndFailed();
  return hr;
}

HRESULT QKTUpdateRun::SetDialogFromUserAttributes(const CATListValCATUnicodeString& iAttributeNames,
                                                  const CATListValCATUnicodeString& iAttributeValues) {
  QKTDebugUtil debug("QKTUpdateRun::SetDialogFromUserAttributes", 0);
  HRESULT hr = CheckNotEnded();
  if (FAILED(hr)) return hr;
  std::shared_ptr<QKTUpdateRunSynchronization> spSync = m_spSync;
  QKT_ASSERT(spSync != nullptr);
  return spSync->SetDialogFromUserAttributes(iAttributeNames, iAttributeValues);
}

HRESULT QKTUpdateRun::ContinueProcessing() {
  QKTDebugUtil debug("QKTUpdateRun::ContinueProcessing", 0);
  HRESULT hr = CheckNotEnded();
  if (FAILED(hr)) return hr;
  std::shared_ptr<QKTUpdateRunSynchronization> spSync = m_spSync;
  QKT_ASSERT(spSync != nullptr);
  // The run's first step read what the update rests on: this step sends after that read.
  QKTChangeGate::ReadMade read(QKTChangeGate::UpdateFunctions());
  hr = spSync->ContinueProcessing();
  // A continuation that stopped without finishing (a transaction failed, or the user cancelled
  // it and the server took the cancellation) ends the run: nothing may go on from that
  // transaction, a second answer of the dialog is refused, and the starter's changes are taken
  // back. A synchronization that finished hands the run to its finishing step, which ends it.
  if (!m_bEnded) {
    CATBoolean bWaiting = FALSE;
    if (FAILED(spSync->IsWaitingForUser(&bWaiting))) bWaiting = FALSE;
    CATBoolean bAllTransactionsSuccessful = FALSE;
    if (SUCCEEDED(hr) && FAILED(spSync->GetProcessingResult(&bAllTransactionsSuccessful)))
      bAllTransactionsSuccessful = FALSE;
    if (!bWaiting && FAILED(hr)) {
      // The failure's error is attached again after the sending and the take-backs.
      CATError* pError = CATError::CATGetLastError(hr);
      SendFilesOfCommittedNewDocuments(pError);
      EndFailed();
      return pError ? CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__) : hr;
    }
    if (!bWaiting && !bAllTransactionsSuccessful) {
      // The user cancelled a transaction: the groups the PDM committed before it stay there
      // all the same, and get their files as after a failure.
      SendFilesOfCommittedNewDocuments(nullptr, true);
      EndFailed();
    }
  }
  return hr;
}

void QKTUpdateRun::SendFilesOfCommittedNewDocuments(CATError* ipFailure, bool ibCancelled) {
  QKTDebugUtil debug("QKTUpdateRun::SendFilesOfCommittedNewDocuments", 0);
  // The groups that the PDM committed before a transaction failed or was cancelled keep their
  // new items there, whatever the rest of the run does. Their documents are sent as after a
  // synchronization that stopped without a dialog (the simple update of the new files and of the
  // committed groups' models): an item left without its file would be taken for a new one by an
  // update of a later login, and made twice. A duplicate's run takes its new items back instead; after a session time-out
  // nothing more is sent in this login.
  if (!m_TakeBacks.empty()) return;
  if (QKTMessageUtil::IsSessionTimeout(ipFailure)) return;
  MgrRef step(m_spUpdatePdmMgr.get());
  if (!step) return;
  DropSynchronization();
  const HRESULT hrSent = step->DoSimpleUpdate(FALSE, ibCancelled);
  QKT_CHECK_HR_TRACE(hrSent, "QKTUpdatePdmMgr::DoSimpleUpdate");
  if (hrSent == S_FALSE) return;  // nothing was committed before the cancel
  // What the sending told belongs to this run: the update dialog shows it now.
  QKT_CHECK_HR_TRACE(QKTUpdateUISeam::UpdateDialog(), "QKTUpdateUISeam::UpdateDialog");
}

HRESULT QKTUpdateRun::CancelCurrentTransaction() {
  QKTDebugUtil debug("QKTUpdateRun::CancelCurrentTransaction", 0);
  HRESULT hr = CheckNotEnded();
  if (FAILED(hr)) return hr;
  std::shared_ptr<QKTUpdateRunSynchronization> spSync = m_spSync;
  QKT_ASSERT(spSync != nullptr);
  return spSync->CancelCurrentTransaction();
}

HRESULT QKTUpdateRun::GetCurrentSynchronizePartStatePtr(QKTSynchronizePartState** ppSynchronizePartState) {
  HRESULT hr = CheckNotEnded();
  if (FAILED(hr)) return hr;
  QKT_ASSERT(m_spSync != nullptr);
  return m_spSync->GetCurrentSynchronizePartStatePtr(ppSynchronizePartState);
}

HRESULT QKTUpdateRun::CreateSynchronization(const CATBaseUnknown_var& iRootProduct) {
  QKTDebugUtil debug("QKTUpdateRun::CreateSynchronization", 0);
  HRESULT hr = CheckNotEnded();
  if (FAILED(hr)) return hr;
  QKTUpdateRunSynchronizationCreator creator = SynchronizationCreator();
  if (!creator)
    return QKTReturnFailedCall(E_FAIL, "QKTSynchronizePartManager (no creator registered)", __LINE__, __FILE__);
  std::shared_ptr<QKTUpdateRunSynchronization> spSync;
  hr = creator(m_Self.lock(), iRootProduct, &spSync);
  QKT_CHECK_HR(hr, "QKTSynchronizePartManager::QKTSynchronizePartManager");
  QKT_ASSERT(spSync != nullptr);
  m_spSync = spSync;
  QKT_RETURN_OK;
}

void QKTUpdateRun::DropSynchronization() {
  // A run that takes its new items back when it fails (a duplicate's) sends no model that names them.
  if (m_spSync && m_TakeBacks.empty()) m_spSync->CommittedDocuments(&m_CommittedFileKeys);
  m_spSync.reset();
}

HRESULT QKTStartUpdateRun(int iUpdateType, const QKTUpdateRunHandle& iRun) {
  QKTDebugUtil debug("QKTStartUpdateRun", 0);
  QKTUpdatePdmArgument argument;
  argument.m_UpdateType = iUpdateType;
  argument.m_spRun = iRun;
  return QKTUpdateRun::Start(&argument, NULL_var, TRUE, TRUE);
}

HRESULT QKTStartUpdateRun(int iUpdateType, const QKTUpdateRunHandle& iRun, const CATBaseUnknown_var& iUpdateRoot,
                          CATBoolean ibShowUpdateParamsDialog, CATBoolean ibWithSubGroups) {
  QKTDebugUtil debug("QKTStartUpdateRun", 0);
  QKTUpdatePdmArgument argument;
  argument.m_UpdateType = iUpdateType;
  argument.m_spRun = iRun;
  return QKTUpdateRun::Start(&argument, iUpdateRoot, ibShowUpdateParamsDialog, ibWithSubGroups);
}
