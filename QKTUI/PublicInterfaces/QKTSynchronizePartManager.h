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
#include "QKTUpdateRun.h"

class CATIProgressTaskUI;
class CATListValCATBaseUnknown_var;
class CATString;
class QKTInfoListDialog;

class QKTSynchronizePartManager : public CATBaseUnknown, public QKTUpdateRunSynchronization {
  CATDeclareClass;

 public:
  // How many synchronizePart exchanges one transaction may take before it counts as failed (a
  // server that keeps answering WORKING cannot hold the host); "QKT_SYNC_MAX_EXCHANGES" sets
  // another positive number.
  static constexpr int kDefaultMaxSyncExchanges = 200;

  explicit QKTSynchronizePartManager(const CATIProduct_var& spIProductOnRootNode = NULL_var);
  ~QKTSynchronizePartManager() override;
  QKTSynchronizePartManager(const QKTSynchronizePartManager&) = delete;
  QKTSynchronizePartManager& operator=(const QKTSynchronizePartManager&) = delete;

  int GetPsnNodeGroupsSize() const;
  int GetCurrentPsnNodeGroupsIndex() const;

  // The resource catalog and icon of the progress task.
  HRESULT GetCatalogName(CATString* pCatalogName);
  HRESULT GetIcon(CATString* pIconName);

  // The run the manager belongs to (kept weak: the run owns the manager). A manager without a
  // run (the design tables after a registration) cannot wait for the user.
  void SetRun(const QKTUpdateRunHandle& iRun);

  // Gathers the groups if needed and runs the task from the first group that needs an update.
  HRESULT StartProcessing() override;
  // Schedules the task; it goes on with the current group.
  HRESULT ContinueProcessing() override;
  // The task's work: the groups from the current one on, one transaction each.
  HRESULT PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void* pUserData);

  HRESULT GetProcessingResult(CATBoolean* pbAllTransactionsSuccessful) override;
  HRESULT IsWaitingForUser(CATBoolean* pbWaitingForUser) override;
  // The state of the current group; its structure is built when it first becomes current.
  HRESULT GetCurrentSynchronizePartStatePtr(QKTSynchronizePartState** ppCurrentSynchronizePartState) override;
  HRESULT SetDialogFromUserAttributes(const CATListValCATUnicodeString& AttrNames,
                                      const CATListValCATUnicodeString& AttrValues) override;
  HRESULT CancelCurrentTransaction() override;

  // Whether the structure may be synchronized; every reason against it goes into the
  // information list. A check that cannot finish counts as invalid.
  HRESULT CheckIfPsnStructureIsValidForSynchronize(CATBoolean* pbIsValidForSynchronize,
                                                    CATBoolean bWithSubGroups) override;
  // Whether any group needs a PDM update (optionally listing the actions).
  HRESULT CheckForNecessaryPdmActions(const unsigned char& bCheckAuxNodes, unsigned char* pbNeedsPdmUpdate,
                                      const unsigned char& bAddToInfoList);
  // Sub-part actions are not asked for: the results are left as they are.
  HRESULT BomRelevantSyncActionsNeeded(unsigned char* bNeeded,
                                       CATListPtrQKTSynchronizePartState* pPartsNeedingBomRelevantSyncActions,
                                       CATListValCATUnicodeString* pSyncSubPartActionsNeeded);
  // The root product; a plain failure (nothing written) when there is none.
  HRESULT GetPsnRootNode(CATIProduct_var* pspIProductOnRootNode);
  // The same for the run: NULL_var when there is none.
  HRESULT GetPsnRootNode(CATBaseUnknown_var* pspRootNode) override;
  void LeaveOutDocuments(const CATListValCATUnicodeString& iFileKeys) override;
  void HoldBackRemovalsBelow(const CATListValCATUnicodeString& iFileKeys) override;
  void CommittedDocuments(CATListValCATUnicodeString* ioFileKeys) const override;

 private:
  friend class QKTSynchronizePartManagerTestAccess;

  // Appends the groups of the root product (or of the current window's product or drawing).
  HRESULT GetCurrentWindowBomNodeGroupInfo(unsigned char bWithSubGroups);
  HRESULT GetCurrentMainPsnNode(CATIProduct_var* pspIProductOnCurrentMainPsnNode);
  // Whether the group has something to send: it needs a PDM update, and its main product's
  // document is not one the update leaves out. A group whose main product's document the update
  // does not send though it sends its structure is marked so (its removals are held back).
  HRESULT GroupNeedsSend(QKTSynchronizePartState* pState, unsigned char* pbNeeded,
                         CATListValCATUnicodeString* pActionTexts);
  // The structure check proper; throws what a node record cannot give.
  HRESULT CheckGroupsForSynchronize(CATBoolean* pbIsValidForSynchronize);
  // A group that needs PDM actions, whose main product's document has a newer file in the PDM
  // than the one its copy was downloaded as (another user saved it since), is not synchronized:
  // its structure would reach the PDM while its file may not be sent over the newer one. Each
  // such document is named in the list (error 1742) and the structure is not valid.
  HRESULT CheckGroupsOfDocumentsWithNewerPdmFile(QKTInfoListDialog* pInfoListDialog,
                                                 CATBoolean* pbIsValidForSynchronize);
  // The lines the PDM holds now below the group's main product, read just before the group's
  // first request (the groups before it were sent meanwhile, and another session may have changed
  // them since the structure check): a line or instance added there that the model does not show,
  // or a line gone that the model's instances stand for, is named in the information list and
  // *pbMoved is set; the group is then not sent.
  HRESULT ReadLinesJustBeforeSend(QKTSynchronizePartState* pState, bool* pbMoved);
  // One group's transaction as far as it goes without the user, and the client step between
  // two exchanges.
  HRESULT WorkOnCurrentTransaction(QKTSynchronizePartState* pCurrentSynchronizePartState);
  HRESULT UpdateCurrentSynchronizePartState(QKTSynchronizePartState* pCurrentSynchronizePartState);
  // Opens the class-attributes dialog of the waiting transaction through the run; S_FALSE when
  // the dialog could not open, told the user why and cancelled the transaction.
  HRESULT OpenClassAttrsDialog(QKTSynchronizePartState* pCurrentSynchronizePartState,
                               const CATUnicodeString& usPdmClass, unsigned char bPrefill);
  // Registers the file of the group's product of that part number as a new PDM item.
  HRESULT UploadFile(const CATUnicodeString& usPsnNodePartNumber, QKTSynchronizePartState* pCurrentSynchronizePartState,
                     const CATListValCATUnicodeString& AttrNames, const CATListValCATUnicodeString& AttrValues);
  // During a duplicate the part object of a response becomes the duplicate's target part.
  HRESULT ProcessSyncResultObjectNodes(const CATListValCATBaseUnknown_var& MergedObjs);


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
  // The CATIA-file keys of the documents the update leaves out: their groups send nothing.
  CATListValCATUnicodeString m_LeftOutFileKeys;
  // The CATIA-file keys of the read-only documents the update does not send: their groups send
  // their structure without the removals of children.
  CATListValCATUnicodeString m_ModelNotSentFileKeys;
  // A session time-out ended the transaction: the user was told, no other report follows.
  unsigned char m_bSessionTimedOut = 0;
  // The transaction ended on a request whose answer was lost: the PDM may have carried it out.
  unsigned char m_bAnswerLost = 0;
  // The transaction's dialog could not open: it told the user why and cancelled the
  // transaction, so the run ends without a word of its own.
  unsigned char m_bCancelTold = 0;
  HRESULT m_LastTaskResult = S_OK;
  std::weak_ptr<QKTUpdateRun> m_Run;
};

#endif
