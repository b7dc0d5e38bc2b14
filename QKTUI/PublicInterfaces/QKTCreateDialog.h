// The first step of creating a PDM item: the object classes of the current schema that offer
// the action "Create", listed by their display texts in schema order. OK (or a double click on a
// line) hands the chosen class to the class-attribute dialog and ends this dialog; a class whose
// create form has no attribute is created at once, without a form. Cancel, Close and the close
// box end it.
#ifndef QKTCreateDialog_h
#define QKTCreateDialog_h

#include "CATListOfCATUnicodeString.h"
#include "QKTDialog.h"

class CATDlgFrame;
class CATDlgSelectorList;
class QKTSchema;

class QKTCreateDialog : public QKTDialog {
 public:
  QKTCreateDialog();
  ~QKTCreateDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds the list and registers the callbacks; a failure is shown and ends the dialog.
  void Build();

  virtual void BuildCreateClassAttributesDialog(CATCommand* iSendingCommand, CATNotification* iNotification,
                                                CATCommandClientData iData);
  virtual void OnActivation(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  virtual void Cancel(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  virtual void OnListSelect(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);

 private:
  // The selected line (from 0) when exactly one is selected, else -1.
  int SelectedLine() const;

  QKTSchema* m_pSchema;
  CATListValCATUnicodeString m_ListOfClassNames;
  CATDlgFrame* m_pMainFrame;
  CATDlgFrame* m_pClassesFrame;
  CATDlgSelectorList* m_pDlgSelectorList;
};

#endif
