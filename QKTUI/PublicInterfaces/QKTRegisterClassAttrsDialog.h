// Registers the CATIA document of the current window, unknown to the PDM, as a new PDM item. The
// update opens it for the single document of its run: it shows the class's "Register" form,
// filled in advance from the document (file name, part number, the autoname marker, values taken
// over from the one PDM item the document links to), with a refresh button when the form has
// data sources. OK checks the form, creates the item, runs the run's simple update and closes
// the dialog; Cancel, Close and the close box close it.
//
// When the item was created but the simple update failed, the information list says that the
// item exists without its file, so that nobody registers the document again.
#ifndef QKTRegisterClassAttrsDialog_h
#define QKTRegisterClassAttrsDialog_h

#include "QKTDialog.h"
#include "QKTUpdateRun.h"

class CATDlgFrame;
class CATDocument;
class CATFrmWindow;
class QKTFormAttrListCont;
class QKTSchema;

class QKTRegisterClassAttrsDialog : public QKTDialog {
 public:
  QKTRegisterClassAttrsDialog(const CATUnicodeString& iusClassName, const CATUnicodeString& iusClassDisplayName,
                              const QKTUpdateRunHandle& iRun);
  ~QKTRegisterClassAttrsDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds the form for the current window's document; a failure is shown and ends the dialog.
  void Build();
  // Fills the form's file-name, part-number, autoname and derived fields from the document.
  HRESULT SetSpecialAttributeValues();

  virtual void Register(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  virtual void Cancel(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  virtual void ReinvokeDependendMethods(CATCommand* iSendingCommand, CATNotification* iNotification,
                                        CATCommandClientData iData);

  QKTFormAttrListCont* GetFormAttrListCont() const { return m_pFormAttrListCont; }

  // Registers the dialog with the update (show it for a run's single document); done when the
  // library loads, and by tests that replaced it.
  static void RegisterWithApplicationServices();

 private:
  QKTSchema* m_pSchema;
  QKTFormAttrListCont* m_pFormAttrListCont;
  CATDlgFrame* m_pMainFrame;
  CATUnicodeString m_usClassName;
  CATUnicodeString m_usClassDisplayName;
  CATFrmWindow* m_pFrmWindow;
  CATDocument* m_pDocument;
  QKTUpdateRunHandle m_spRun;
};

#endif
