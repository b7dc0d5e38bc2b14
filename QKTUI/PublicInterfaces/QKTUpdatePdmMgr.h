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
#include "CATListOfCATUnicodeString.h"
#include "CATString.h"
#include "CATUnicodeString.h"
#include "QKTIPdmNode.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTUpdateRun.h"

class CATDocument;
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
  HRESULT DoSimpleUpdate(CATBoolean bAllTransactionsSuccessful);
  HRESULT SendUpdatesToPdm();
  HRESULT CreateNewVersionAtUpdate(CATBoolean bCreateNewVersion);
  // The drawings and the delete of a duplicate's source, after the update succeeded.
  static HRESULT PerformPostUpdateActions();
  HRESULT RegisterSingleFile(const CATUnicodeString& usDocumentType);
  int GetWritablePsnNodesForUpdateCount() const { return m_WritablePsnNodesForUpdate.Size(); }
  int GetReadOnlyPsnNodesForUpdateCount() const { return m_ReadOnlyPsnNodesForUpdate.Size(); }
  int GetNewPsnNodesForUpdateCount() const { return m_IsolatedPsnNodesForUpdate.Size(); }
  HRESULT GetWritablePsnNodeForUpdate(int& Num, QKTPsnNodeForUpdate* pWritablePsnNodeForUpdate);
  HRESULT GetReadOnlyPsnNodeForUpdate(int& Num, QKTPsnNodeForUpdate* pReadOnlyPsnNodeForUpdate);
  HRESULT GetNewPsnNodeForUpdate(int& Num, QKTPsnNodeForUpdate* pNewPsnNodeForUpdate);

  int GetPdmUpdateType() const { return m_PdmUpdateType; }
  CATBoolean GetShowUpdateParamsDialog() const { return m_bShowUpdateParamsDialog; }
  const CATIProduct_var& GetUpdateRoot() const { return m_spIProductOnUpdateRoot; }

  // Whether a PDM object is used as a part in a structure: it has a left neighbour through a
  // part-to-part relation class of the session (or one derived from it). FALSE for a relation
  // node and in a session without BOM part structure.
  static HRESULT CheckIfNodeIsUsedInStructure(const QKTIPdmNode_var& spIPdmNodeOnSourcePartObj,
                                              unsigned char* pbIsUsed);

 private:
  CATListValQKTPsnNodeForUpdate m_WritablePsnNodesForUpdate;
  CATListValQKTPsnNodeForUpdate m_ReadOnlyPsnNodesForUpdate;
  CATListValQKTPsnNodeForUpdate m_IsolatedPsnNodesForUpdate;
  int m_PdmUpdateType = QKT_PDM_UPDATE_TYPE_ADVANCED;
  CATBoolean m_bShowUpdateParamsDialog = 0;
  CATIProduct_var m_spIProductOnUpdateRoot;
  QKTUpdateRun* m_pRun = nullptr;
};

#endif
