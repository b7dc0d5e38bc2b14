// The query dialog: the user chooses a PDM class, fills the class's "Query" form and sends a
// query (OK) or a count; the objects found are listed in the class's result list, each class
// keeping its own form values and results while the user switches between classes. On the
// results the dialog offers the context menu of each result's class (actions started by
// factory name, an expand sub-menu), the double click (the class's default action), deletion
// in the PDM, a new PDM window and the external program; and, as configured by the schema's
// query dialog actions, the buttons for replace or add mode, count, clearing the form or the
// results, a new PDM window and the external program.
//
// Roles:
// - the session's query dialog (the Query command makes one and shows it again later; Cancel
//   and the close box only hide it);
// - the part picker of a class attributes dialog (QKTPartPicker.h): it offers part classes only
//   and hands the one part chosen to its opener through the picker seam; an opener that ends
//   closes it;
// - the results-only list of QKTQueryExpandDialog.
//
// Results: line k of a result list shows rep node k + 1 of the list beside it; every filling,
// removal and clearing keeps the two in step (clearing empties both). The rep nodes of a query
// live in a rep node container without window; the container leaves the PDM graph when its
// rep nodes are no longer shown (replaced, cleared, the dialog gone).
//
// Failures of the callbacks are shown (one box by the add-in's convention) and the dialog
// keeps its results; only a failed Build ends it.
//
// Commands started from results are found by factory name ("fctCreate" + class, through the
// host's dictionary), with these arguments (none of them is kept by the dialog):
//   QKTCheckOutCmd, QKTCheckInCmd, QKTPromoteCmd, QKTDelNewestFileOfBusObjCmd:
//       const CATListValCATBaseUnknown_var* - the distinct PDM object nodes of the selection;
//   QKTReviseCmd, QKTLoadAllStructureCmd, QKTAddTempCmd, QKTOpenCmd, QKTTempOpenCmd,
//   QKTCopyAttributesCmd, QKTExecuteCmd, QKTUpdateItemCmd:
//       QKTIRepNode* - the target rep node (a command started with a rep node was started from
//       the query dialog).
// A command whose factory is not registered gives information 1420 naming the action.
#ifndef QKTQueryDialog_h
#define QKTQueryDialog_h

#include <memory>
#include <string>
#include <vector>

#include "CATListOfCATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDialog.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTPartPicker.h"

class CATDlgCheckButton;
class CATError;
class QKTExpDlgRelExpandInfo;
class CATDlgCombo;
class CATDlgContextualMenu;
class CATDlgFrame;
class CATDlgMultiList;
class CATDlgPushButton;
class QKTSchemaObject;

// One offered class: its form and result frames, its results and the class its queries ask.
struct QKTQueryClassInfo {
  CATDlgFrame* m_pResultFrame = nullptr;  // child 0: the result list "AttributeList"
  CATDlgFrame* m_pFormFrame = nullptr;    // child 0: the class's query form
  CATListValCATBaseUnknown_var m_RepNodes;
  CATUnicodeString m_usClassName;
  CATDlgContextualMenu* m_pContextMenu = nullptr;
  // The containers of the rep nodes listed; they leave the PDM graph with their rep nodes.
  std::vector<QKTIRepNodeCont_var> m_Containers;
};

class QKTQueryDialog : public QKTDialog, public QKTPartPicker {
 public:
  QKTQueryDialog(const CATString& iDialogName = "QKTQueryDialog", CATDlgStyle iStyle = 0x2040001);
  ~QKTQueryDialog() override;
  QKTQueryDialog(const QKTQueryDialog&) = delete;
  QKTQueryDialog& operator=(const QKTQueryDialog&) = delete;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Makes this dialog the part picker of ipOpener: part classes only, a pick goes to the
  // opener through the picker seam. Before Build.
  void SetPartPickerOpener(QKTPartPickerOpener* ipOpener) { m_pPickerOpener = ipOpener; }
  bool IsPartPicker() const { return m_pPickerOpener != nullptr; }

  // Builds the dialog; a failure is shown and the dialog then ends itself.
  virtual void Build();
  HRESULT BuildQueryDialogWidgets(QKTSchemaObject* ipSchemaObject, int iFrameHeight, int iFrameWidth, bool ibFirst);

  // ---- Callbacks ----
  virtual void Cancel(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void OnListSelect(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void OnQueryPressed(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void SelectionProcess(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void OnReplaceExistingCheckButtonModifyed(CATCommand* iCmd, CATNotification* iNotif,
                                                    CATCommandClientData iData);
  virtual void OnCount(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void OnClearAttributeValues(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void OnClearResultList(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void OnOpenInNewPdmWindow(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  virtual void OnExecuteExternal(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  // The result list's context menu: filled from the rep node of the line under the pointer.
  void OnDlgMultiListContext(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  // A menu entry's action (iData: the index of the action's name in the menu's data).
  void OnContextMenuActionClicked(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  void OnExpandSubMenuActionClicked(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);

  // Runs one result action on the selection (the whole active list when nothing is selected).
  HRESULT RunResultAction(const CATUnicodeString& iusAction);

  // ---- Queries and result lists ----
  HRESULT PerformQuery(const unsigned char& ibCount);
  HRESULT PerformQuery(const CATUnicodeString& iusClassName, const CATListValCATUnicodeString& iAttrNames,
                       const CATListPtrQKTAttributeValuesContainer& iAttrValues, const unsigned char& ibCount);
  // Merges the response into the PDM graph and returns the root rep nodes of a new rep node
  // container without window, and that container.
  static HRESULT GetQueryResultRepNodes(const CATIDOMDocument_var& ispResponse, CATListValCATBaseUnknown_var* pRepNodes,
                                        QKTIRepNodeCont_var* pspIRepNodeCont = nullptr);
  // Appends one line per rep node: column 0 the display text (when the schema shows display
  // texts), column j the class's j-th list-view attribute ("---" for none).
  // With iFirstLine 0 or more, the lines from iFirstLine on are rewritten in place instead.
  // The list takes the class's columns as the session sets them now first (SetResultColumns),
  // so that the titles name the values below them also after the session's columns changed.
  static HRESULT FillListWithRepNodeData(const CATListValCATBaseUnknown_var& iRepNodes,
                                         const CATUnicodeString& iusClassName, CATDlgMultiList* pDlgMultiList,
                                         int iFirstLine = -1);

  // The result list's columns for the class as the session sets them now: column 0 untitled,
  // then one per list-view attribute (none when the list view is off), titled by its display
  // name, its width or its hiding from the dialog's resources; columns past them go. The
  // attribute names of the columns, in order, in *oNames (may be null).
  static void SetResultColumns(CATDlgMultiList* pDlgMultiList, const CATUnicodeString& iusClassName,
                               CATListValCATUnicodeString* oNames);

  // ---- The active result list ----
  HRESULT GetActiveDlgMultiListPtr(CATDlgMultiList** ppActiveDlgMultiList);
  CATListValCATBaseUnknown_var GetActiveRepNodeList() const;
  HRESULT GetSelectedRepNodes(CATListValCATBaseUnknown_var* pRepNodes, const unsigned char& ibAllIfNone);
  HRESULT RemoveLinesFromActiveList(const CATListValCATBaseUnknown_var& iRepNodes);
  // Brings every result list up to the PDM graph after a command or dialog changed it: the lines
  // of objects no longer in the graph (deleted) go, the others show their objects' values anew
  // (a promote's state, a lock); the selection stays on the lines that stay.
  HRESULT UpdateLinesFromGraph();
  // Empties the active list and its rep nodes; their containers leave the PDM graph.
  HRESULT ClearActiveResults();

  HRESULT UpdateReplaceExistingCheckButtonTitle(CATDlgCheckButton* pDlgCheckButton);
  HRESULT ExpandIfNeeded(const QKTIRepNode_var& spIRepNode);
  HRESULT RemoveNodeList(const CATListValCATBaseUnknown_var& iRepNodes);

  // The argument vector of the external program for the chosen rep nodes; the credentials
  // file's path goes in place of the password and the login XML (written by the caller).
  HRESULT BuildExternalArguments(const CATListValCATBaseUnknown_var& iRepNodes,
                                 const CATUnicodeString& iusCredentialsMarker, std::vector<std::string>* pArguments);

  // ---- The part picker's side ----
  void OpenerReplaced(QKTPartPickerOpener* ipNewOpener) override;
  void OpenerEnded() override;

  // For tests and the results-only dialog.
  QKTQueryClassInfo* GetActiveQueryClassInfo() const { return m_pActiveQueryClassInfo; }
  int GetQueryClassCount() const { return static_cast<int>(m_QueryClassInfos.size()); }
  const CATListValCATUnicodeString& GetQueryClassNames() const { return m_QueryClassNames; }
  unsigned char GetReplaceExisting() const { return m_bReplaceExisting; }

 protected:
  void ReleaseContainers(std::vector<QKTIRepNodeCont_var>* pContainers);
  void FillContextMenu();
  // The items of the active list's menu, their data and the line it was opened on go: the
  // results they were made for are no longer shown.
  void ForgetContextMenu();
  void ShowCallbackFailure(CATError* pError, const char* iFile, int iLine);

  CATDlgFrame* m_pQueryInputFrame;
  std::vector<std::unique_ptr<QKTQueryClassInfo>> m_QueryClassInfos;
  QKTQueryClassInfo* m_pActiveQueryClassInfo;
  CATListValCATUnicodeString m_QueryClassNames;
  CATDlgFrame* m_pOuterFormAttrListContFrame;
  CATDlgCombo* m_pQueryListDlgCombo;
  CATDlgFrame* m_pQueryMainFrame;
  CATDlgFrame* m_pOuterResultFrame;
  CATDlgMultiList* m_pResultMultiList;
  CATDlgContextualMenu* m_pResultContextMenu;
  CATDlgCheckButton* m_pReplaceExistingDlgCheckButton;
  CATDlgPushButton* m_pCountDlgPushButton;
  CATDlgPushButton* m_pClearAttributeValuesDlgPushButton;
  CATDlgPushButton* m_pClearResultListDlgPushButton;
  CATDlgPushButton* m_pOpenInNewPdmWindowDlgPushButton;
  CATDlgPushButton* m_pExecuteExternalDlgPushButton;
  unsigned char m_bReplaceExisting;
  CATListValCATBaseUnknown_var m_ResultRepNodes;
  unsigned char m_bShowResultsOnly;
  QKTIRepNode_var m_spIRepNodeOnCurrentlySelectedNode;
  QKTPartPickerOpener* m_pPickerOpener;  // set in the picker role; the seam knows the one served now

  // The data of the context menu's entries of the last opening (action names, expand
  // information); the menu's items carry indexes into them. They go before the next filling.
  CATListValCATUnicodeString m_MenuActions;
  std::vector<std::unique_ptr<QKTExpDlgRelExpandInfo>> m_MenuExpandInfos;
};

#endif
