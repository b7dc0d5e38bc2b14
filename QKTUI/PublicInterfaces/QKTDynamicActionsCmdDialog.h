// The entry point of the dynamic actions that the configuration schema defines: a combo of the
// actions of the current schema, in schema order, shown by their translated display names.
// Choosing a line opens the form of that action in a new selected-dynamic-action dialog and
// leaves this dialog open with its selection; any number of action dialogs may be open at
// once. Close and the close box end the dialog - also one whose listing failed, since both are
// registered before the combo is filled. The dialog itself sends nothing to the server.
#ifndef QKTDynamicActionsCmdDialog_h
#define QKTDynamicActionsCmdDialog_h

#include "CATListOfCATUnicodeString.h"
#include "QKTDialog.h"

class CATDlgCombo;
class CATDlgFrame;
class QKTSchema;

class QKTDynamicActionsCmdDialog : public QKTDialog {
 public:
  QKTDynamicActionsCmdDialog();
  ~QKTDynamicActionsCmdDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Lists the actions and registers the callbacks; a failure is shown and ends the dialog.
  void Build();

  virtual void ExecDynamicCommand(CATCommand* iSendingCommand, CATNotification* iNotification,
                                  CATCommandClientData iData);
  virtual void Cancel(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);

  // Entry i (from 1) of both lists stands for combo line i - 1.
  const CATListValCATUnicodeString& GetActionNames() const { return m_ActionNames; }
  const CATListValCATUnicodeString& GetActionDisplayNames() const { return m_ActionDisplayNames; }
  CATDlgCombo* GetActionCombo() const { return m_pActionCombo; }

 private:
  QKTSchema* m_pSchema;
  CATListValCATUnicodeString m_ActionNames;
  CATListValCATUnicodeString m_ActionDisplayNames;
  CATDlgFrame* m_pMainFrame;
  CATDlgFrame* m_pActionFrame;
  CATDlgCombo* m_pActionCombo;
};

#endif
