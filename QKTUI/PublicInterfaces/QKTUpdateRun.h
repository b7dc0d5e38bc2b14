// One run of the update of the PDM: the object that carries an update from its start (the Update
// PDM or Synchronize command, the duplicate command, the post-update actions) through the steps
// that continue it (the update-parameters dialog's update button, the answers of the
// class-attributes dialog of a synchronization that waits for the user, the register dialog) to
// its end.
//
// A run is held by counted handles (QKTUpdateRunHandle). Commands and dialogs keep a handle to
// the run, never a pointer to one of its managers: the run owns the update manager of its
// current step and the synchronize part manager of its synchronization, and both die with the
// run (or earlier, when the run ends), exactly once.
//
// A run ends when its update has finished, failed or been cancelled. An ended run refuses every
// continuation: the call fails with the user message "QKTUpdateRun.RunEnded_1350" and nothing
// is sent to the PDM.
//
// A step is started with an update type and, for a continuation, the run's handle: type 1
// (`QKT_PDM_UPDATE_TYPE_NORMAL`) with a run whose synchronization waits continues that
// synchronization, type 2 (`QKT_PDM_UPDATE_TYPE_FINISH_SYNC`) finishes it; type 1 or 3 without
// a run starts a new run.
#ifndef QKTUpdateRun_h
#define QKTUpdateRun_h

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class CATError;
class QKTPsnNodeForUpdate;
class QKTSynchronizePartState;
class QKTUpdatePdmMgr;
class QKTUpdateRun;

// The kind of a step of an update run.
enum QKTPdmUpdateType {
  QKT_PDM_UPDATE_TYPE_INVALID = 0,
  QKT_PDM_UPDATE_TYPE_NORMAL = 1,       // Update PDM; or continue a waiting synchronization
  QKT_PDM_UPDATE_TYPE_FINISH_SYNC = 2,  // finish a synchronization that waited for the user
  QKT_PDM_UPDATE_TYPE_ADVANCED = 3      // Synchronize; the default without an argument record
};

typedef std::shared_ptr<QKTUpdateRun> QKTUpdateRunHandle;

// The argument record of the Update PDM command and of a step of a run: the update type and the
// run that the step continues (empty: a new run).
struct QKTUpdatePdmArgument {
  int m_UpdateType = QKT_PDM_UPDATE_TYPE_ADVANCED;
  QKTUpdateRunHandle m_spRun;
};

// What a run asks of its synchronize part manager (QKTSynchronizePartManager implements it).
// The run holds the one long-lived reference; the manager reaches its run through the handle it
// was created with (keep it weak: the run owns the manager).
class QKTUpdateRunSynchronization {
 public:
  virtual ~QKTUpdateRunSynchronization() = default;
  // Whether the product structure may be synchronized; a check that cannot finish counts as
  // invalid. The reasons go into the information list.
  virtual HRESULT CheckIfPsnStructureIsValidForSynchronize(CATBoolean* pbIsValidForSynchronize,
                                                           CATBoolean bWithSubGroups) = 0;
  // Runs the groups from the first (StartProcessing) or goes on with the current transaction
  // (ContinueProcessing), as a modal progress task: on return the manager has finished, waits
  // for the user or stopped on a failure.
  virtual HRESULT StartProcessing() = 0;
  virtual HRESULT ContinueProcessing() = 0;
  virtual HRESULT IsWaitingForUser(CATBoolean* pbWaitingForUser) = 0;
  // Whether all transactions were successful.
  virtual HRESULT GetProcessingResult(CATBoolean* pbAllTransactionsSuccessful) = 0;
  // The answers of the class-attributes dialog of the waiting transaction.
  virtual HRESULT SetDialogFromUserAttributes(const CATListValCATUnicodeString& iAttributeNames,
                                              const CATListValCATUnicodeString& iAttributeValues) = 0;
  virtual HRESULT CancelCurrentTransaction() = 0;
  // The current transaction; it stays owned by the manager.
  virtual HRESULT GetCurrentSynchronizePartStatePtr(QKTSynchronizePartState** ppSynchronizePartState) = 0;
  // The root product the manager works on (a CATIProduct), NULL_var when it has none.
  virtual HRESULT GetPsnRootNode(CATBaseUnknown_var* pspRootNode) = 0;
  // The CATIA-file keys of the documents the update does not send (its read found them so): the
  // structure below their products is not sent either.
  virtual void LeaveOutDocuments(const CATListValCATUnicodeString& iFileKeys) { (void)iFileKeys; }
  // The CATIA-file keys of the read-only documents the update does not send though it sends their
  // structure (the lines of new children are made): the removals of children below their
  // products are held back, their lines going with the model.
  virtual void HoldBackRemovalsBelow(const CATListValCATUnicodeString& iFileKeys) { (void)iFileKeys; }
  // Appends the CATIA-file keys of the main products of the groups whose transaction the PDM
  // committed: their lines are the PDM's now, and their models go with them.
  virtual void CommittedDocuments(CATListValCATUnicodeString* ioFileKeys) const { (void)ioFileKeys; }
};

// Creates the synchronize part manager of a run on a root product (NULL_var: the current
// window). Registered by the code that builds the manager; without a registration a run that
// must synchronize fails with an internal error naming it.
typedef HRESULT (*QKTUpdateRunSynchronizationCreator)(const QKTUpdateRunHandle& iRun,
                                                       const CATBaseUnknown_var& iRootProduct,
                                                       std::shared_ptr<QKTUpdateRunSynchronization>* opSync);

class QKTUpdateRun {
 public:
  ~QKTUpdateRun();
  QKTUpdateRun(const QKTUpdateRun&) = delete;
  QKTUpdateRun& operator=(const QKTUpdateRun&) = delete;

  // Starts a step: with a record whose run is empty a new run, else a continuation of that run
  // (refused when the run has ended). The step's update manager is made with the record, the
  // update root (NULL_var: the current window; a continuation without one takes the
  // synchronization's root) and the dialog flag (always FALSE when the run has a
  // synchronization), and its Execute runs with bWithSubGroups. The handle of the run is handed
  // back when asked for. A null record starts a new run of type 3.
  static HRESULT Start(const QKTUpdatePdmArgument* ipArgument, const CATBaseUnknown_var& iUpdateRoot,
                       CATBoolean ibShowUpdateParamsDialog, CATBoolean ibWithSubGroups,
                       QKTUpdateRunHandle* opRun = nullptr);

  // A new run without a step yet (its first step is started with Start and a record that names
  // it). For code that prepares a run before its first step, and for tests.
  static QKTUpdateRunHandle Create();

  // Registers the creator of synchronize part managers; returns the previous one.
  static QKTUpdateRunSynchronizationCreator SetSynchronizationCreator(QKTUpdateRunSynchronizationCreator iCreator);

  CATBoolean IsEnded() const { return m_bEnded; }
  // A new handle to this run.
  QKTUpdateRunHandle GetHandle() const { return m_Self.lock(); }
  // The update type of the current step.
  int GetUpdateType() const;
  // Fails with "QKTUpdateRun.RunEnded_1350" (nothing else happens) when the run has ended.
  HRESULT CheckNotEnded() const;
  // Ends the run after a successful update: drops its synchronization and the update
  // parameters its update was started with; the update manager of the current step stays
  // readable until the last handle goes. The take-backs are forgotten unrun, the changes left
  // pending until success run.
  void End();
  // Ends the run without a successful update (it could not start, a step failed or was
  // cancelled, there was nothing to update, a document was not sent): the duplicate recorded
  // for the run is forgotten, what was left pending until success is let go unrun, the
  // take-backs run once, newest first, then End. A run whose last handle goes before it has
  // ended runs its take-backs too.
  void EndFailed();
  // Forgets the duplicate recorded for an update (its source, its target and its post-update
  // actions), so that no later update acts on it.
  static void ForgetDuplicate();
  // A change that the starter of the run made for it and that is taken back when the run ends
  // without a successful update (EndFailed). Added before the first step starts.
  void AddTakeBack(std::function<void()> iTakeBack);
  // What the starter of the run leaves pending until the PDM took the update: run once, in the
  // order added, when the run ends after a successful update (End); forgotten unrun when it ends
  // without one. Added before the first step starts.
  void AddOnSuccess(std::function<void()> iOnSuccess);

  // The update manager of the current step, to read its lists (counts and getters); null before
  // the first step. Not to be kept: hold the run.
  QKTUpdatePdmMgr* GetUpdatePdmMgr() const { return m_spUpdatePdmMgr.get(); }

  // The update-parameters dialog's calls on the current step.
  HRESULT CreateNewVersionAtUpdate(CATBoolean ibCreateNewVersion);
  HRESULT DoUpdate(CATBoolean ibWithSubGroups);
  // The register dialog's call after registering the document.
  HRESULT DoSimpleUpdate(CATBoolean ibAllTransactionsSuccessful);

  // The class-attributes dialog's calls on the waiting synchronization. Each fails on an ended
  // run or a run without synchronization.
  HRESULT SetDialogFromUserAttributes(const CATListValCATUnicodeString& iAttributeNames,
                                      const CATListValCATUnicodeString& iAttributeValues);
  HRESULT ContinueProcessing();
  HRESULT CancelCurrentTransaction();
  HRESULT GetCurrentSynchronizePartStatePtr(QKTSynchronizePartState** ppSynchronizePartState);

  // The read-only documents the user agreed to leave out of this run's update, by their names and
  // the keys of their CATIA files: a later step of the run (going on after a form) asks again only
  // about documents not among them, and none of them is sent in this run, even when the PDM's
  // answers meanwhile gave the user the right to (the user was told it would not be updated; the
  // synchronization holds back the removals below its product, whose lines go with its model).
  void ConfirmReadOnlyDocuments(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iFileKeys);
  bool ReadOnlyDocumentsConfirmed(const CATListValCATUnicodeString& iNames) const;
  const CATListValCATUnicodeString& ReadOnlyDocumentKeys() const { return m_ConfirmedReadOnlyKeys; }

  // The synchronization of the run (empty when there is none) and its creation on a root product.
  const std::shared_ptr<QKTUpdateRunSynchronization>& GetSynchronization() const { return m_spSync; }
  HRESULT CreateSynchronization(const CATBaseUnknown_var& iRootProduct);
  // Drops the synchronization, keeping the documents whose groups it committed.
  void DropSynchronization();
  // The CATIA-file keys of the documents whose groups a synchronization of this run committed:
  // a failure of a later group leaves their lines in the PDM, so their files are sent as well
  // (none in a run that takes its new items back when it fails).
  const CATListValCATUnicodeString& CommittedDocuments() const { return m_CommittedFileKeys; }

 private:
  QKTUpdateRun();
  void RunTakeBacks();
  // Removes the update parameters ("Versioning", "WorkspaceName", "FolderName") when this run's
  // update was started with them.
  void RemoveUpdateParameters();
  // Sends the files of the new documents whose items the PDM committed before the
  // synchronization stopped on the failure ipFailure (not for a duplicate's run, nor after a
  // session time-out); with ibCancelled, after the user's cancel, and only when there are such
  // documents (a cancel before any group was committed tells nothing more).
  void SendFilesOfCommittedNewDocuments(CATError* ipFailure, bool ibCancelled = false);
  // EndFailed after the failure ihrFailure; the failure with its error attached again.
  HRESULT EndFailedAfter(HRESULT ihrFailure);
  struct MgrRelease {
    void operator()(QKTUpdatePdmMgr* ipMgr) const;
  };

  std::weak_ptr<QKTUpdateRun> m_Self;
  std::unique_ptr<QKTUpdatePdmMgr, MgrRelease> m_spUpdatePdmMgr;
  std::shared_ptr<QKTUpdateRunSynchronization> m_spSync;
  std::vector<std::function<void()>> m_TakeBacks;
  std::vector<std::function<void()>> m_OnSuccess;
  CATBoolean m_bEnded = 0;
  CATBoolean m_bUpdateParametersSet = 0;
  std::set<std::string> m_ConfirmedReadOnly;
  CATListValCATUnicodeString m_ConfirmedReadOnlyKeys;
  CATListValCATUnicodeString m_CommittedFileKeys;
};

// Starts a step of an update run as the Update PDM command and the synchronization do: the
// record {iUpdateType, iRun}, no update root, the update-parameters dialog unless the run
// synchronizes, Execute with TRUE.
HRESULT QKTStartUpdateRun(int iUpdateType, const QKTUpdateRunHandle& iRun);
// The same on an update root (NULL_var: the current window) with the dialog flag and the
// sub-group flag of the caller (the duplicate command, which prepares the run with its
// take-backs before the first step).
HRESULT QKTStartUpdateRun(int iUpdateType, const QKTUpdateRunHandle& iRun, const CATBaseUnknown_var& iUpdateRoot,
                          CATBoolean ibShowUpdateParamsDialog, CATBoolean ibWithSubGroups);

#endif
