// The update of the PDM from the CATIA session: the update manager of one step of an update run
// (QKTUpdateRun.h). It holds the update entries of the step (one QKTPsnNodeForUpdate per CATIA
// document to write back) in three lists: writable, read-only and isolated ("new": no CATIA-file
// PDM node yet), and it is the progress task that uploads the writable documents.
//
// The run creates the manager, keeps it and releases it; the manager reaches the run (its
// synchronization, its end) through a plain pointer, which the run outlives.
#ifndef QKTUpdatePdmMgr_h
#define QKTUpdatePdmMgr_h

#include "CATBaseUnknown.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATString.h"
#include "CATUnicodeString.h"
#include "QKTIPdmNode.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTUpdateUtil.h"
#include "QKTUpdateRun.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QKTCftResultMessage.h"

class CATDocument;
class QKTUploadTransferList;
class CATIProgressTaskUI;

class QKTUpdatePdmMgr : public CATBaseUnknown {
  CATDeclareClass;

 public:
  // The step's manager: argument record (may be null: type 3), update root (NULL_var or no
  // product: the current window) and the dialog flag. The run is the one the manager belongs to.
  QKTUpdatePdmMgr(const QKTUpdatePdmArgument* pArgument, const CATBaseUnknown_var& iProduct,
                  CATBoolean ibShowUpdateParamsDialog, QKTUpdateRun* ipRun);
  ~QKTUpdatePdmMgr() override;
  QKTUpdatePdmMgr(const QKTUpdatePdmMgr&) = delete;
  QKTUpdatePdmMgr& operator=(const QKTUpdatePdmMgr&) = delete;

  // Collects the entries, asks when read-only documents changed, then shows the
  // update-parameters dialog or runs DoUpdate.
  virtual HRESULT Execute(CATBoolean bWithSubGroups);
  // The upload task body (CATIProgressTask).
  virtual HRESULT PerformTask(CATIProgressTaskUI* ipProgressTaskUI, void* ipUserData);
  virtual HRESULT GetCatalogName(CATString* opCatalogName);
  virtual HRESULT GetIcon(CATString* opIconName);

  // Synchronizes (or registers a drawing, or runs the simple update) and reports.
  HRESULT DoUpdate(CATBoolean bWithSubGroups);
  // Without all transactions successful only the new documents whose PDM file objects have no
  // file yet are sent; with ibOnlyWhenSomeToSend, when there is no such document nothing is
  // sent or told and the answer is S_FALSE.
  HRESULT DoSimpleUpdate(CATBoolean bAllTransactionsSuccessful, bool ibOnlyWhenSomeToSend = false);
  HRESULT SendUpdatesToPdm();
  HRESULT CreateNewVersionAtUpdate(CATBoolean bCreateNewVersion);
  // The drawings and the delete of a duplicate's source, after the update succeeded.
  static HRESULT PerformPostUpdateActions();
  // After an update that succeeded without the post-update actions: the source's open drawings
  // were not duplicated, and the source of a recorded duplicate-and-delete stays; the user is
  // told so (the PDM's answer named no new part for the duplicate).
  static void TellDuplicateSourceKept();
  HRESULT RegisterSingleFile(const CATUnicodeString& usDocumentType);
  // The five transfer values of an entry's document, and of a design table (file name, PDM
  // object name; a plain failure when no file node is linked to the object).
  HRESULT GetClientFileTransceiverData(const QKTPsnNodeForUpdate& iPsnNodeForUpdate, CATUnicodeString* pusPdmKey,
                                       CATUnicodeString* pusInfo, CATUnicodeString* pusExMapFilePath,
                                       CATUnicodeString* pusCreateNewVersion, CATUnicodeString* pusNewVersion);
  HRESULT GetClientFileTransceiverData(const CATUnicodeString& usFileName, const CATUnicodeString& usPdmObjectName,
                                       CATUnicodeString* pusPdmKey, CATUnicodeString* pusInfo,
                                       CATUnicodeString* pusExMapFilePath, CATUnicodeString* pusCreateNewVersion,
                                       CATUnicodeString* pusNewVersion);
  // The first entry whose CATIA-file PDM node has the key (exact); a plain failure when none
  // has. The writable list is searched through an index by key.
  HRESULT GetUpdateNodeForPdmKey(const CATUnicodeString& usPdmKey, const CATListValQKTPsnNodeForUpdate& iEntries,
                                 QKTPsnNodeForUpdate* pFoundUpdateNode);
  // Reads the transceiver's per-file results: the writable entries uploaded, the PDM nodes of
  // other files uploaded; reports on the products and in the information list (with the files
  // the upload kept out).
  HRESULT ProcessUploadResult(const CATListValQKTCftResultMessage& iResults,
                              CATListValQKTPsnNodeForUpdate* pSuccessfullyUpdatedNodes,
                              CATListValCATBaseUnknown_var* pSuccessfullyUpdatedPdmNodes);
  // After an upload that failed (ihrUpload): the entries of iResults the transfer reported as
  // sent are taken in as ProcessUploadResult and the file-data update after an upload take them
  // (their record of downloaded files included), whether or not another entry failed; the other
  // documents go through ReadBackUnansweredUploads. Returns the upload's failure.
  HRESULT TakeInFilesSentByAFailedUpload(const CATListValQKTCftResultMessage& iResults, HRESULT ihrUpload);
  // The writable documents whose file nodes' keys are not among iSentKeys: their file data are
  // read from the PDM, and each file the PDM now holds with the exchange map's bytes is recorded
  // as this exchange map's copy (QKTFileUtil::TakeInPdmFileSameAsExMapFile).
  HRESULT ReadBackUnansweredUploads(const std::unordered_set<std::string>& iSentKeys) {
    return ReadBackUploads(iSentKeys, false);
  }
  // The same for the writable documents whose file nodes' keys are among iKeys (ibAmong) or not.
  HRESULT ReadBackUploads(const std::unordered_set<std::string>& iKeys, bool ibAmong);
  // After the file-data update that follows an upload failed with ipError: when its answer was
  // lost (the PDM may have stored what it sent), the files reported sent (iSentKeys) are read
  // back at once, as ReadBackUploads does, so that the next update does not send them again.
  void ReadBackAfterLostFileData(const CATError* ipError, const std::unordered_set<std::string>& iSentKeys);
  // The files of the last upload that were kept out: their names and reasons.
  void SetFilesKeptOut(const CATListValCATUnicodeString& iFileNames, const CATListValCATUnicodeString& iReasons) {
    m_KeptOutFileNames = iFileNames;
    m_KeptOutReasons = iReasons;
  }
  // Whether the last simple update saved and sent every document it was to send: none stayed
  // new, none failed to save, none was kept out of the upload or refused by it.
  CATBoolean AllDocumentsSent() const { return m_bDocumentLeftOut ? FALSE : TRUE; }
  int GetWritablePsnNodesForUpdateCount() const { return m_WritablePsnNodesForUpdate.Size(); }
  int GetReadOnlyPsnNodesForUpdateCount() const { return m_ReadOnlyPsnNodesForUpdate.Size(); }
  int GetNewPsnNodesForUpdateCount() const { return m_IsolatedPsnNodesForUpdate.Size(); }
  HRESULT GetWritablePsnNodeForUpdate(int& Num, QKTPsnNodeForUpdate* pWritablePsnNodeForUpdate);
  HRESULT GetReadOnlyPsnNodeForUpdate(int& Num, QKTPsnNodeForUpdate* pReadOnlyPsnNodeForUpdate);
  HRESULT GetNewPsnNodeForUpdate(int& Num, QKTPsnNodeForUpdate* pNewPsnNodeForUpdate);

  int GetPdmUpdateType() const { return m_PdmUpdateType; }
  // A later step of the run takes over the documents whose file the PDM was found to hold (see
  // LeaveOutDocumentsThePdmHolds): the step that sends the files sends what the PDM lacks of them.
  // It takes over as well the documents the earlier step left out, the user told why: one of them
  // the PDM now gives as read-only is not asked about again.
  void TakeOverDocumentsThePdmHolds(const QKTUpdatePdmMgr& iEarlierStep) {
    m_HeldByPdmEntries = iEarlierStep.m_HeldByPdmEntries;
    m_EarlierStepLeftOutKeys = iEarlierStep.m_EarlierStepLeftOutKeys;
    for (int i = 1; i <= iEarlierStep.m_NewerPdmFileKeys.Size(); ++i)
      if (m_EarlierStepLeftOutKeys.Locate(iEarlierStep.m_NewerPdmFileKeys[i]) <= 0)
        m_EarlierStepLeftOutKeys.Append(iEarlierStep.m_NewerPdmFileKeys[i]);
  }
  CATBoolean GetShowUpdateParamsDialog() const { return m_bShowUpdateParamsDialog; }
  const CATIProduct_var& GetUpdateRoot() const { return m_spIProductOnUpdateRoot; }

  // Whether a PDM object is used as a part in a structure: it has a left neighbour through a
  // part-to-part relation class of the session (or one derived from it). FALSE for a relation
  // node and in a session without BOM part structure.
  static HRESULT CheckIfNodeIsUsedInStructure(const QKTIPdmNode_var& spIPdmNodeOnSourcePartObj,
                                              unsigned char* pbIsUsed);

 private:
  friend class TSTUpdatePdmMgrAccess;  // the tests' access to the lists

  // Collects the three lists from the update root or the current window.
  HRESULT CollectEntries(const unsigned char& ibRemoveCgrNodes, const unsigned char& ibLoadReference,
                         CATListValCATUnicodeString* pWritableDocNames, CATListValCATUnicodeString* pReadOnlyDocNames,
                         CATListValCATUnicodeString* pIsolatedDocNames,
                         CATListValCATBaseUnknown_var* pCatPartInstanceNodesInVisMode);
  // The end of DoUpdate: the run ends (the post-update actions after a successful update),
  // the dialog or the information list and the toolbar are refreshed.
  HRESULT EndOfUpdate(CATBoolean ibUpdateSucceeded);
  // Ends the run; an update that did not succeed forgets the duplicate.
  void EndRun(CATBoolean ibUpdateSucceeded);
  // Saves the writable documents into the exchange map (their user-defined property values
  // brought up to date first, when asked; only those that live at the file the PDM knows them by,
  // when asked); a document that cannot be saved leaves the writable list, so that nothing of it
  // goes to the PDM (steps of PerformTask).
  void SaveWritableDocuments(bool ibUpdateUserDefinedProperties, bool ibOnlySavedInPlace);
  // Every entry of the run forgets the instances its save took out of their models.
  void ForgetInstancesTakenOut(const std::vector<CATIProduct_var>& iInstances);
  // Builds the transfer lists of the upload (steps of PerformTask).
  HRESULT CollectTransferLists(QKTUploadTransferList& ioList);
  // Leaves out of the upload, with their properties, the writable documents whose file in the
  // PDM is newer than the one their copy was loaded from (another user saved it since): sent,
  // each would overwrite that user's file. The information list names each document and that
  // user; the other documents go on. The PDM is asked once a run (before the documents are
  // saved, see DoUpdate); a later call of the run leaves out the same documents again.
  HRESULT LeaveOutDocumentsWithNewerPdmFile();
  // Of the newer PDM files found among the changes read (positions in iFileNodes), those that
  // hold this exchange map's own bytes are an upload of it whose answer never came: each is
  // recorded as this exchange map's copy and drops out of the changes; its key joins
  // m_TakenPdmFileKeys.
  HRESULT TakeInNewerPdmFilesOfThisExMap(const CATListValCATBaseUnknown_var& iFileNodes,
                                         std::vector<QKTUpdateUtil::PdmChangeFound>* ioChanges);
  // Leaves out the documents of the writable entries (one file node per entry, in iFileNodes,
  // and the node that receives the values of its product, in iValueNodes) that would write a
  // value of their product (nomenclature, definition, description) over one another session
  // stored in the item since this session read it (the update's read found it so), each named
  // with the values.
  HRESULT LeaveOutDocumentsOverCatiaValuesChangedInPdm(const CATListValCATBaseUnknown_var& iFileNodes,
                                                       const CATListValCATBaseUnknown_var& iValueNodes);
  // Leaves out the changed documents of the writable entries (one file node per entry, in
  // iFileNodes) whose items the PDM no longer lets the user write, each named with the reason.
  HRESULT LeaveOutChangedDocumentsNoLongerHeld(const CATListValCATBaseUnknown_var& iFileNodes);
  // Takes out of the writable documents those whose file the PDM was found to hold as the
  // exchange map's own (m_TakenPdmFileKeys) and that hold nothing more than that file: they are
  // neither saved nor uploaded again, and wait in m_HeldByPdmEntries (once each, for the run's
  // upload, however often the run collects its documents) for the file data after the upload,
  // which still send what the PDM lacks of them (their structure, the placements of their
  // instances).
  HRESULT LeaveOutDocumentsThePdmHolds();
  // Names in the information list each new drawing of the update (no PDM file object in the
  // session) whose file name is that of a drawing the PDM already holds, which this session did
  // not load; *obFound is 1 when there is one. The synchronization would take the PDM's drawing
  // for it and relate it to this drawing's documents.
  HRESULT NamePdmDrawingsNotLoaded(unsigned char* obFound);
  // Position of the writable entry by the key of its CATIA-file PDM node (first one wins).
  HRESULT IndexWritableEntries();

  std::unordered_map<std::string, int> m_WritableKeyIndex;
  bool m_bWritableKeyIndexValid = false;
  CATListValCATUnicodeString m_KeptOutFileNames, m_KeptOutReasons;
  bool m_bDocumentLeftOut = false;
  // The keys of the CATIA-file PDM nodes of the run whose PDM file is newer than the copy's,
  // once looked for.
  CATListValCATUnicodeString m_NewerPdmFileKeys;
  // The keys of the CATIA-file PDM nodes an earlier step of the run left out (see
  // TakeOverDocumentsThePdmHolds).
  CATListValCATUnicodeString m_EarlierStepLeftOutKeys;
  // The keys of the CATIA-file PDM nodes of the run whose PDM file was found to be the exchange
  // map's own: what the PDM holds already is not sent again.
  CATListValCATUnicodeString m_TakenPdmFileKeys;
  // The documents of the run whose file the PDM holds already (LeaveOutDocumentsThePdmHolds).
  CATListValQKTPsnNodeForUpdate m_HeldByPdmEntries;
  bool m_bNewerPdmFilesLookedFor = false;

  CATListValQKTPsnNodeForUpdate m_WritablePsnNodesForUpdate;
  CATListValQKTPsnNodeForUpdate m_ReadOnlyPsnNodesForUpdate;
  CATListValQKTPsnNodeForUpdate m_IsolatedPsnNodesForUpdate;
  int m_PdmUpdateType = QKT_PDM_UPDATE_TYPE_ADVANCED;
  CATBoolean m_bShowUpdateParamsDialog = 0;
  CATIProduct_var m_spIProductOnUpdateRoot;
  QKTUpdateRun* m_pRun = nullptr;
};

#endif
