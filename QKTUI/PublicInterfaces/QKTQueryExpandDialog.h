// The query-expand dialog: a list of PDM objects that a command found (an expand whose result
// is asked for in a list view, an Execute, a Revise), one line per rep node: the node's display
// text (when the schema shows display texts in list views) and the class's list-view columns
// ("---" for a value the node lacks), under a title. It is the query dialog showing results
// only: the result context menu, the double click and the result actions are the query
// dialog's. When the schema offers the query dialog's action "OpenInNewPdmWindow", a button
// opens the selected objects (all when none is selected) in a new PDM window. Cancel, Close and
// the close box end the dialog and pass the notification on. The expand's result-list hook
// opens it.
#ifndef QKTQueryExpandDialog_h
#define QKTQueryExpandDialog_h

#include "CATListOfCATBaseUnknown.h"
#include "QKTQueryDialog.h"

class CATDlgFrame;

class QKTQueryExpandDialog : public QKTQueryDialog {
 public:
  QKTQueryExpandDialog();
  ~QKTQueryExpandDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  using QKTQueryDialog::Build;
  // Builds and fills the result area; a failure is shown and the dialog then ends itself.
  virtual void Build(const CATUnicodeString& iusClassName, const CATListValCATBaseUnknown_var& iRepNodes,
                     const CATUnicodeString& iusTitle);

  void Cancel(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData) override;

  // The rep node container (without window) that holds the rep nodes shown: it belongs to the
  // dialog from now on and leaves the PDM graph when the dialog goes.
  void AdoptRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont);

  CATDlgMultiList* GetResultList() const { return m_pResultMultiList; }
  const CATListValCATBaseUnknown_var& GetResultRepNodes() const { return m_ResultRepNodes; }

 private:
  std::vector<QKTIRepNodeCont_var> m_AdoptedContainers;
};

#endif
