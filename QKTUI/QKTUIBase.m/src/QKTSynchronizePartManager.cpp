// The synchronize part manager: its groups and states, the current state, the user's answers
// of a waiting transaction.
#include "QKTSynchronizePartManager.h"

#include "CATString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

CATImplementClass(QKTSynchronizePartManager, Implementation, CATBaseUnknown, CATNull);

QKTSynchronizePartManager::QKTSynchronizePartManager(const CATIProduct_var& spIProductOnRootNode)
    : m_spIProductOnRootNode(spIProductOnRootNode) {
  QKTDebugUtil debug("QKTSynchronizePartManager::QKTSynchronizePartManager", 0);
}

// The manager owns the states in its list and deletes them here. m_pCurrentSynchronizePartState
// points to one of the same objects, so it is only reset; deleting it as well would free that
// state twice.
QKTSynchronizePartManager::~QKTSynchronizePartManager() {
  QKTDebugUtil debug("QKTSynchronizePartManager::~QKTSynchronizePartManager", 0);
  m_pCurrentSynchronizePartState = nullptr;
  for (int i = 1; i <= m_SynchronizePartStateList.Size(); ++i) delete m_SynchronizePartStateList[i];
  m_SynchronizePartStateList.RemoveAll();
  m_BomPsnNodeGroups.RemoveAll();
}

int QKTSynchronizePartManager::GetPsnNodeGroupsSize() const { return m_BomPsnNodeGroups.Size(); }

// The index counts from 1, like the lists it is used with.
int QKTSynchronizePartManager::GetCurrentPsnNodeGroupsIndex() const { return m_CurrentPsnNodeGroupsIndex; }

HRESULT QKTSynchronizePartManager::GetCatalogName(CATString* pCatalogName) {
  if (pCatalogName == NULL) QKT_RETURN_FAIL;
  *pCatalogName = "QKTUpdatePdmCmdHdr";
  return S_OK;
}

HRESULT QKTSynchronizePartManager::GetIcon(CATString* pIconName) {
  if (pIconName == NULL) QKT_RETURN_FAIL;
  *pIconName = "QKT_Tlb_Update";
  return S_OK;
}

// Only reports the stored flag; no transaction is examined here.
HRESULT QKTSynchronizePartManager::GetProcessingResult(CATBoolean* pbAllTransactionsSuccessful) {
  QKTDebugUtil debug("QKTSynchronizePartManager::GetProcessingResult", 0);
  QKT_ASSERT(pbAllTransactionsSuccessful != NULL);
  *pbAllTransactionsSuccessful = m_bAllTransactionsSuccessful;
  QKT_RETURN_OK;
}

// Tells whether the transaction of the current state waits for an answer from the user. Although
// it is a query, it goes through GetCurrentSynchronizePartStatePtr and can thereby switch to the
// state of the current group and build it.
HRESULT QKTSynchronizePartManager::IsWaitingForUser(CATBoolean* pbWaitingForUser) {
  QKTDebugUtil debug("QKTSynchronizePartManager::IsWaitingForUser", 0);
  QKT_ASSERT(pbWaitingForUser != NULL);
  // Nothing can be waiting once everything has succeeded or when there are no states. The second
  // test also keeps the call below from failing its range check, which no index can pass with an
  // empty list.
  if (m_bAllTransactionsSuccessful || m_SynchronizePartStateList.Size() == 0) {
    *pbWaitingForUser = 0;
    QKT_RETURN_OK;
  }
  QKTSynchronizePartState* pCurrentSynchronizePartState = NULL;
  QKT_CHECK_HR(GetCurrentSynchronizePartStatePtr(&pCurrentSynchronizePartState), "GetCurrentSynchronizePartStatePtr");
  QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
  QKT_CHECK_HR(pCurrentSynchronizePartState->GetTransactionStatus(&Status, NULL),
               "pCurrentSynchronizePartState->GetTransactionStatus");
  *pbWaitingForUser = Status == QKT_TRANSACTION_STATUS_WAITING_FOR_USER ? 1 : 0;
  QKT_RETURN_OK;
}

// Returns the state that belongs to the current group, switching to it if necessary.
// m_CurrentPsnNodeGroupsIndex says which group is due, and m_CurrentSynchronizePartStateIndex says
// which state the stored pointer belongs to. With 2 and 1, the pointer moves to state 2, the
// second index becomes 2 and the state is built; the next call finds 2 and 2 and returns the
// pointer directly. The state remains owned by the manager.
HRESULT QKTSynchronizePartManager::GetCurrentSynchronizePartStatePtr(
    QKTSynchronizePartState** ppCurrentSynchronizePartState) {
  QKTDebugUtil debug("QKTSynchronizePartManager::GetCurrentSynchronizePartStatePtr", 0);
  QKT_ASSERT(ppCurrentSynchronizePartState != NULL);
  // Traced before the range check, so that an index out of range can be seen in the output.
  if (QKTDebugUtil::GetDebugStatus()) {
    CATUnicodeString usGroup, usState;
    usGroup.BuildFromNum(m_CurrentPsnNodeGroupsIndex);
    usState.BuildFromNum(m_CurrentSynchronizePartStateIndex);
    QKTDebugUtil::OutputString("QKTSynchronizePartManager::GetCurrentSynchronizePartStatePtr -> current PSN BOM node group index is [" +
                               usGroup + "], current synchronize part state index is [" + usState + "]");
  }
  // A group and its state share the same index, so the group index must also be valid in the list
  // of states.
  QKT_ASSERT(m_CurrentPsnNodeGroupsIndex >= 1 && m_CurrentPsnNodeGroupsIndex <= m_SynchronizePartStateList.Size());
  if (m_CurrentPsnNodeGroupsIndex != m_CurrentSynchronizePartStateIndex) {
    m_pCurrentSynchronizePartState = m_SynchronizePartStateList[m_CurrentPsnNodeGroupsIndex];
    // Stored before the build, so that later calls for this group skip this block whatever the
    // build returns.
    m_CurrentSynchronizePartStateIndex = m_CurrentPsnNodeGroupsIndex;
    QKT_ASSERT(m_pCurrentSynchronizePartState != NULL);
    // The state builds from what it was created with; a failed build is not retried.
    QKT_CHECK_HR(m_pCurrentSynchronizePartState->BuildStructure(CATIProduct_var(), CATIEditor_var()),
                 "m_pCurrentSynchronizePartState->BuildStructure");
  }
  *ppCurrentSynchronizePartState = m_pCurrentSynchronizePartState;
  QKT_RETURN_OK;
}

// Passes the user's answers on to the current state, which is first selected and built if that has
// not happened yet.
HRESULT QKTSynchronizePartManager::SetDialogFromUserAttributes(const CATListValCATUnicodeString& AttrNames,
                                                               const CATListValCATUnicodeString& AttrValues) {
  QKTDebugUtil debug("QKTSynchronizePartManager::SetDialogFromUserAttributes", 0);
  QKTSynchronizePartState* pCurrentSynchronizePartState = NULL;
  QKT_CHECK_HR(GetCurrentSynchronizePartStatePtr(&pCurrentSynchronizePartState), "GetCurrentSynchronizePartStatePtr");
  QKT_CHECK_HR(pCurrentSynchronizePartState->SetDialogFromUserAttributes(AttrNames, AttrValues),
               "pCurrentSynchronizePartState->SetDialogFromUserAttributes");
  QKT_RETURN_OK;
}

// Cancels the transaction of the current state only; the group index stays where it is, and the
// other states are not touched.
HRESULT QKTSynchronizePartManager::CancelCurrentTransaction() {
  QKTDebugUtil debug("QKTSynchronizePartManager::CancelCurrentTransaction", 0);
  // Cleared before the calls that can fail, so it remains 0 even if the cancellation itself does
  // not succeed.
  m_bPassOnTransactionError = 0;
  QKTSynchronizePartState* pCurrentSynchronizePartState = NULL;
  QKT_CHECK_HR(GetCurrentSynchronizePartStatePtr(&pCurrentSynchronizePartState), "GetCurrentSynchronizePartStatePtr");
  QKT_CHECK_HR(pCurrentSynchronizePartState->CancelTransaction(), "pCurrentSynchronizePartState->CancelTransaction");
  QKT_RETURN_OK;
}
