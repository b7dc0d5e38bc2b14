// The window of an update of the PDM. The update run's manager has it built with the job list
// (one row per CATIA document the update touches: read-only, new and writable documents), the
// confirmation text in the output editor and the update parameters (versioning; for "Matrix"
// the workspace and its folder). The update button stores the parameters, makes this dialog the
// remembered update dialog and runs the update on the run; the update then writes its messages
// and results into the dialog (UpdateDialog). The dialog stays open until the user closes it.
//
// Job list columns: 0 file, 1 PDM description, 2 product, 3 lock holder, 4 lifecycle state,
// 5 operation, 6 result; hidden: 7 the output line where the row's messages start, 8 the row's
// record number (row r holds record r + 1).
//
// The overall result shown is that of this dialog's run: the warnings and errors its rows and
// the information list reported while the dialog lived, not an earlier run's.
#ifndef QKTUpdateParamsDialog_h
#define QKTUpdateParamsDialog_h

#include <memory>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTDialog.h"
#include "QKTIPsnNode.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTUpdateRun.h"

class CATDlgCheckButton;
class CATDlgCombo;
class CATDlgEditor;
class CATDlgFrame;
class CATDlgLabel;
class CATDlgMultiList;
class CATDlgPushButton;

// What the dialog asks of the update it serves: the job records of its three groups, and the two
// calls on the update. The dialog of a run holds the run through this (QKTUpdateParamsRunJobs).
class QKTUpdateParamsJobs {
 public:
  virtual ~QKTUpdateParamsJobs() = default;
  virtual HRESULT GetRecords(CATListValQKTPsnNodeForUpdate* oReadOnly, CATListValQKTPsnNodeForUpdate* oNew,
                             CATListValQKTPsnNodeForUpdate* oWritable) = 0;
  virtual HRESULT CreateNewVersionAtUpdate(CATBoolean ibCreateNewVersion) = 0;
  virtual HRESULT DoUpdate(CATBoolean ibWithSubGroups) = 0;
};

// The jobs of an update run: the records of its current step's update manager, the calls on the
// run (refused once it has ended).
class QKTUpdateParamsRunJobs : public QKTUpdateParamsJobs {
 public:
  explicit QKTUpdateParamsRunJobs(const QKTUpdateRunHandle& iRun) : m_spRun(iRun) {}
  HRESULT GetRecords(CATListValQKTPsnNodeForUpdate* oReadOnly, CATListValQKTPsnNodeForUpdate* oNew,
                     CATListValQKTPsnNodeForUpdate* oWritable) override;
  HRESULT CreateNewVersionAtUpdate(CATBoolean ibCreateNewVersion) override;
  HRESULT DoUpdate(CATBoolean ibWithSubGroups) override;

 private:
  QKTUpdateRunHandle m_spRun;
};

class QKTUpdateParamsDialog : public QKTDialog {
  CATDeclareClass
 public:
  QKTUpdateParamsDialog();
  ~QKTUpdateParamsDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds, fills and shows the dialog for the run; a failure is shown and ends the dialog.
  void Build(const CATUnicodeString& iusTitle, const CATUnicodeString& iusConfirmationText,
             const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList, const QKTUpdateRunHandle& iRun);
  void Build(const CATUnicodeString& iusTitle, const CATUnicodeString& iusConfirmationText,
             const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList, const std::shared_ptr<QKTUpdateParamsJobs>& iJobs);

  // ---- Start and progress output ----
  void OkPressed(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  // Moves the new messages into the output and the rows' results, shows the overall result and
  // scrolls the output to its end.
  HRESULT UpdateDialog();
  HRESULT UpdateOutputText(unsigned char* pbUpdateHasWarning, unsigned char* pbUpdateHasError);
  // The product whose messages the row of record i (from 1) shows.
  QKTIPsnNode_var ProductOfRow(int i);
  HRESULT SetListItemTraceStartLineIndex(int iRow);
  // 1 success, 2 success with warnings, 3 failure, anything else the neutral state.
  HRESULT ShowActionResult(const int& iResult);

  // ---- Parameter widgets ----
  HRESULT CreateWidgetLabel(short& ioRow, const CATUnicodeString& iusName, const CATUnicodeString& iusTitle);
  HRESULT CreateDropdownList(short* piRow, const CATUnicodeString& iusName, const CATUnicodeString& iusLabel,
                             const CATListValCATUnicodeString* pValues, CATDlgCombo** ppDlgCombo);
  HRESULT CreateCheckButton(short* piRow, const CATUnicodeString& iusName, const CATUnicodeString& iusLabel,
                            CATDlgCheckButton** ppDlgCheckButton);
  HRESULT UpdateCheckButtonTitle(CATDlgCheckButton* pDlgCheckButton);
  void CheckButtonModified(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  HRESULT GetWorkspaceNameList(const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList,
                               CATListValCATUnicodeString* pWorkspaceNames);
  HRESULT GetFolderNameList(const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList, const CATUnicodeString& iusWorkspace,
                            CATListValCATUnicodeString* pFolderNames);
  HRESULT GetDependentValueList(CATDlgCombo* pSourceDlgCombo, const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList,
                                CATListValCATUnicodeString* pValueList);
  HRESULT SetDependentValues(CATDlgCombo* pSourceDlgCombo, const CATListPtrQKTSimpleListAttr& iWorkspaceInfoList,
                             CATDlgCombo* pDependentDlgCombo);
  void WorkspaceComboSelected(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);

  // ---- Job list ----
  // One row and one job record per record: read-only, new (prepared for saving), writable.
  HRESULT FillSyncDialog(QKTUpdateParamsJobs* pJobs);
  HRESULT GetAttributesForJoblist(const QKTPsnNodeForUpdate& iRecord, CATUnicodeString* pusFileName,
                                  CATUnicodeString* pusQktDisplay, CATUnicodeString* pusPsnDisplay,
                                  CATUnicodeString* pusLockedBy, CATUnicodeString* pusPlmState);
  void JobMultiListSelected(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  int GetListItemTraceStartLineIndex(int iRow);
  void SetUpdateTextFirstLine(int iLine);
  // The comparison the workspace and folder lists are sorted with: 1, -1 or 0.
  static int CompareNames(const CATUnicodeString& iusFirst, const CATUnicodeString& iusSecond);

  void Cancel(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);

  // Registers the dialog with the update (show it for a run) and with the application services
  // (refresh the remembered dialog); done when the library loads, and by tests that replaced them.
  static void RegisterWithApplicationServices();

  // For printouts and tests.
  CATDlgMultiList* GetJobMultiList() const { return m_pJobMultiList; }
  CATDlgEditor* GetUpdateTextEditor() const { return m_pUpdateTextDlgEditor; }
  int GetJobRecordCount() const { return m_PsnNodesForUpdate.Size(); }

 private:
  void SetColumnWidth(int iColumn, const CATUnicodeString& iusWidth);
  // Row iRow (from 0): the row of record iRow + 1, checked against the number it carries.
  HRESULT CheckRowOfRecord(int iRow) const;
  HRESULT MakeRow(const QKTPsnNodeForUpdate& iRecord, const CATUnicodeString& iusOperation, unsigned char ibNew);
  // Appends a line to the output editor; the text is moved there.
  void AppendOutputLine(CATUnicodeString iusLine);

  CATDlgFrame* m_pMainFrame;
  CATDlgFrame* m_pEditorFrame;
  std::shared_ptr<QKTUpdateParamsJobs> m_spJobs;
  CATDlgCheckButton* m_pVersioningDlgCheckButton;
  CATDlgCombo* m_pWorkspaceDlgCombo;
  CATDlgCombo* m_pFolderDlgCombo;
  CATDlgMultiList* m_pJobMultiList;
  CATDlgEditor* m_pUpdateTextDlgEditor;
  CATDlgFrame* m_pFooterFrame;
  CATDlgFrame* m_pResultFrame;
  CATDlgFrame* m_pResultMessageFrame;
  CATDlgLabel* m_pActionResultEmptyDlgLabel;
  CATDlgLabel* m_pStatusIconDlgLabel;
  CATDlgLabel* m_pStatusIconSuccessDlgLabel;
  CATDlgLabel* m_pStatusMessageDlgLabel;
  CATDlgLabel* m_pStatusIconWarningDlgLabel;
  CATDlgLabel* m_pStatusIconFailedDlgLabel;
  CATDlgFrame* m_pSpacerButtonFrame;
  CATDlgLabel* m_pWidthSpacer1DlgLabel;
  CATDlgFrame* m_pButtonFrame;
  CATDlgPushButton* m_pUpdateDlgPushButton;
  CATDlgLabel* m_pWidthSpacerDlgLabel;
  CATDlgPushButton* m_pCloseDlgPushButton;
  CATListPtrQKTSimpleListAttr m_WorkspaceInfoList;
  CATListValQKTPsnNodeForUpdate m_PsnNodesForUpdate;
  // Beside each record: whether it has a product, and the product's messages side.
  std::vector<bool> m_JobHasProduct;
  std::vector<QKTIPsnNode_var> m_JobPsnNodes;
  // Beside each record: whether its row makes a new PDM item.
  std::vector<bool> m_JobCreates;
  // What this dialog's run reported so far.
  unsigned char m_bRunHasWarning;
  unsigned char m_bRunHasError;
  // The update button was pressed: the information list stopped showing itself for this dialog.
  unsigned char m_bInfoListSilenced;
};

#endif
