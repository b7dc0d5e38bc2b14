// The synchronizing update of the PDM: the product structure of a root product (or of the
// current window) is split into groups, each with one synchronization state that carries one
// "synchronizePart" transaction with the server. The manager walks the groups in list order as
// a host progress task; a transaction may stop and wait for the user's class attributes in a
// dialog, which hands the answer back and schedules the task again.
//
// The manager owns the states of its groups. It is reference counted; the update run that
// created it holds it, and commands and dialogs reach it only through that run.
#ifndef QKTSynchronizePartManager_h
#define QKTSynchronizePartManager_h

#include "CATBaseUnknown.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBomPsnNodeGroup.h"
#include "QKTSynchronizePartState.h"

class CATString;

class QKTSynchronizePartManager : public CATBaseUnknown {
  CATDeclareClass;

 public:
  explicit QKTSynchronizePartManager(const CATIProduct_var& spIProductOnRootNode = NULL_var);
  ~QKTSynchronizePartManager() override;
  QKTSynchronizePartManager(const QKTSynchronizePartManager&) = delete;
  QKTSynchronizePartManager& operator=(const QKTSynchronizePartManager&) = delete;

  int GetPsnNodeGroupsSize() const;
  int GetCurrentPsnNodeGroupsIndex() const;

  // The resource catalog and icon of the progress task.
  HRESULT GetCatalogName(CATString* pCatalogName);
  HRESULT GetIcon(CATString* pIconName);

  HRESULT GetProcessingResult(unsigned char* pbAllTransactionsSuccessful);
  HRESULT IsWaitingForUser(unsigned char* pbWaitingForUser);
  // The state of the current group; its structure is built when it first becomes current.
  HRESULT GetCurrentSynchronizePartStatePtr(QKTSynchronizePartState** ppCurrentSynchronizePartState);
  HRESULT SetDialogFromUserAttributes(const CATListValCATUnicodeString& AttrNames,
                                      const CATListValCATUnicodeString& AttrValues);
  HRESULT CancelCurrentTransaction();

  // Whether the structure may be synchronized; every reason against it goes into the
  // information list. A check that cannot finish counts as invalid.
  HRESULT CheckIfPsnStructureIsValidForSynchronize(unsigned char* pbIsValidForSynchronize,
                                                    unsigned char bWithSubGroups);
  // Whether any group needs a PDM update (optionally listing the actions).
  HRESULT CheckForNecessaryPdmActions(const unsigned char& bCheckAuxNodes, unsigned char* pbNeedsPdmUpdate,
                                      const unsigned char& bAddToInfoList);
  // Sub-part actions are not asked for: the results are left as they are.
  HRESULT BomRelevantSyncActionsNeeded(unsigned char* bNeeded,
                                       CATListPtrQKTSynchronizePartState* pPartsNeedingBomRelevantSyncActions,
                                       CATListValCATUnicodeString* pSyncSubPartActionsNeeded);
  // The root product; a plain failure (nothing written) when there is none.
  HRESULT GetPsnRootNode(CATIProduct_var* pspIProductOnRootNode);

 private:
  friend class QKTSynchronizePartManagerTestAccess;

  // Appends the groups of the root product (or of the current window's product or drawing).
  HRESULT GetCurrentWindowBomNodeGroupInfo(unsigned char bWithSubGroups);
  HRESULT GetCurrentMainPsnNode(CATIProduct_var* pspIProductOnCurrentMainPsnNode);
  // The structure check proper; throws what a node record cannot give.
  HRESULT CheckGroupsForSynchronize(unsigned char* pbIsValidForSynchronize);

  CATListValQKTBomPsnNodeGroup m_BomPsnNodeGroups;
  int m_CurrentPsnNodeGroupsIndex = 1;
  QKTSynchronizePartState* m_pCurrentSynchronizePartState = nullptr;  // points into the list
  CATListPtrQKTSynchronizePartState m_SynchronizePartStateList;       // owned
  int m_CurrentSynchronizePartStateIndex = 0;
  unsigned char m_bBomPsnNodeGroupInfoAvailable = 0;
  unsigned char m_bAllTransactionsSuccessful = 0;
  unsigned char m_bCallUpdatePdmAgain = 0;
  unsigned char m_bReadyForSyncRequest = 1;
  unsigned char m_bPassOnTransactionError = 0;
  CATIProduct_var m_spIProductOnRootNode;
};

#endif
