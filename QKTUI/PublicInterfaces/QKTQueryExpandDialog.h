// The query-expand dialog: a list of PDM objects that a command found (an expand whose result
// is asked for in a list view, an Execute, a Revise), one line per rep node: the node's display
// text (when the schema shows display texts in list views) and the class's list-view columns
// ("---" for a value the node lacks), under a title. When the schema offers the query dialog's
// action "OpenInNewPdmWindow", a button opens the selected objects (all when none is selected)
// in a new PDM window. Cancel, Close and the close box end the dialog and pass the
// notification on. The expand's result-list hook opens it.
//
// The list's contextual menu "DlgMultiListContextMenuId" is made empty: its entries and the
// double-click come with the query dialog's result actions.
#ifndef QKTQueryExpandDialog_h
#define QKTQueryExpandDialog_h

#include "CATListOfCATBaseUnknown.h"
#include "QKTDialog.h"
#include "QKTIRepNodeCont.h"

class CATDlgContextualMenu;
class CATDlgFrame;
class CATDlgMultiList;
class CATDlgPushButton;

class QKTQueryExpandDialog : public QKTDialog {
 public:
  QKTQueryExpandDialog();
  ~QKTQueryExpandDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds and fills the result area; a failure is shown and the dialog then ends itself.
  virtual void Build(const CATUnicodeString& iusClassName, const CATListValCATBaseUnknown_var& iRepNodes,
                     const CATUnicodeString& iusTitle);

  void OnOpenInNewPdmWindow(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  void Cancel(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);

  CATDlgMultiList* GetResultList() const { return m_pDlgMultiList; }
  const CATListValCATBaseUnknown_var& GetResultRepNodes() const { return m_ResultRepNodes; }

  // The window-less rep node container that a command built for this dialog's result: it
  // belongs to the dialog from now on and leaves the PDM graph when the dialog goes.
  void AdoptRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont);
  // Empties a window-less container and takes it out of the PDM graph.
  static HRESULT ReleaseRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont);

  // Fills the list: line i for rep node i, column 0 its display text, column j the j-th
  // list-view attribute of the class.
  static HRESULT FillListWithRepNodeData(const CATListValCATBaseUnknown_var& iRepNodes,
                                         const CATUnicodeString& iusClassName, CATDlgMultiList* pDlgMultiList);

 private:
  CATListValCATBaseUnknown_var m_ResultRepNodes;
  QKTIRepNodeCont_var m_spOwnedRepNodeCont;
  unsigned char m_bResultsOnly;
  CATDlgFrame* m_pMainFrame;
  CATDlgFrame* m_pOuterResultFrame;
  CATDlgMultiList* m_pDlgMultiList;
  CATDlgContextualMenu* m_pListContextMenu;
  CATDlgPushButton* m_pOpenInNewWindowButton;
};

#endif
