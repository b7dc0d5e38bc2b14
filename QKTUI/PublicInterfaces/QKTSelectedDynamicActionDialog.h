// The form of one dynamic action: the schema's top-level form named like the dialog, built by
// the schema-driven form machinery, with three additions around it.
// - Refresh: fields whose data-source methods depend on other fields are recomputed once after
//   the build and on the refresh button (present only when a field points to a data source).
// - OK: the changed values go to the in-arguments of the data-source and OKAY methods that take
//   them, the form's server-filled data sources are run again, then the OKAY method is invoked
//   (an object result opens in a PDM window). A failure keeps the dialog open with its values.
//   A form without OKAY element just closes.
// - Chain: when the OKAY element names a next form, this dialog closes and a new dialog shows
//   that form. The new form's fields listed as taken from the preceding form read the values of
//   this dialog's form container while the new form is built - this dialog is destroyed only
//   after the current event - and the new dialog forgets the container right after its build.
#ifndef QKTSelectedDynamicActionDialog_h
#define QKTSelectedDynamicActionDialog_h

#include "CATString.h"
#include "CATUnicodeString.h"
#include "QKTDialog.h"

class CATDlgFrame;
class QKTFormAttrListCont;
class QKTInArg;
class QKTSchema;
class QKTSchemaForm;

class QKTSelectedDynamicActionDialog : public QKTDialog {
 public:
  explicit QKTSelectedDynamicActionDialog(const CATString& iFormName);
  ~QKTSelectedDynamicActionDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // The form container whose values the next form of the chain reads while it is built (only
  // before this dialog's Build; the pointer is dropped once the build is over).
  void SetPreceedingForm(QKTFormAttrListCont* ipPreceedingForm) { m_pPreceedingForm = ipPreceedingForm; }

  // Builds the form; a failure is shown and ends the dialog. Not logged in: the dialog ends
  // silently.
  void Build();
  // Opens the dialog of the next form with this dialog's form as its preceding form.
  void BuildNext(CATUnicodeString iusNextFormName, QKTSelectedDynamicActionDialog* ipPreceedingDialog);

  virtual void OKAY(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  virtual void Cancel(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  virtual void ReinvokeDependendMethods(CATCommand* iSendingCommand, CATNotification* iNotification,
                                        CATCommandClientData iData);

  QKTFormAttrListCont* GetFormAttrListCont() const { return m_pFormAttrListCont; }
  const CATUnicodeString& GetFormName() const { return m_usFormName; }

 private:
  // Steps of OK before the OKAY method; the name of the next form comes back.
  HRESULT PrepareAndInvokeOKAY(CATUnicodeString* pusNextFormName, unsigned char* pbHasOKAY);

  QKTSchema* m_pSchema;
  CATDlgFrame* m_pFormFrame;
  QKTSchemaForm* m_pSchemaForm;
  CATUnicodeString m_usFormName;
  CATString m_FormName;
  QKTFormAttrListCont* m_pFormAttrListCont;
  QKTFormAttrListCont* m_pPreceedingForm;
};

#endif
