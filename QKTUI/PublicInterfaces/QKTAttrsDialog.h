// A dialog that shows one schema form filled with the PDM session attributes of the same names
// and hands the names and values to PerformAction on OK and on Apply: the fields the user
// edited as typed, the others as the session holds them at that moment. OK closes the
// dialog after a successful action unless the action asks to keep it open; Apply never closes
// it; a failed action is shown and the dialog stays with the user's values. A required field
// left empty makes OK and Apply do nothing. Cancel, Close and the close box end it.
#ifndef QKTAttrsDialog_h
#define QKTAttrsDialog_h

#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTDialog.h"

class CATDlgFrame;
class QKTFormAttrListCont;
class QKTSchemaForm;

class QKTAttrsDialog : public QKTDialog {
 public:
  QKTAttrsDialog();
  ~QKTAttrsDialog() override;
  CATString GetResourceFilename(int iLevel = 0) const override;

  // A failure is shown and ends the dialog.
  void Build(QKTSchemaForm* ipSchemaForm);

  virtual void OkPressed(CATCommand* iFrom, CATNotification* iNotification, CATCommandClientData iData);
  virtual void ApplyPressed(CATCommand* iFrom, CATNotification* iNotification, CATCommandClientData iData);
  virtual void Cancel(CATCommand* iFrom, CATNotification* iNotification, CATCommandClientData iData);
  virtual void ReinvokeDependendMethods(CATCommand* iFrom, CATNotification* iNotification, CATCommandClientData iData);
  // The action of OK and Apply: names and values of the form's fields, in the same order.
  // obKeepOpen arrives false; set, OK leaves the dialog open.
  virtual HRESULT PerformAction(const CATListValCATUnicodeString& iNames,
                                const CATListPtrQKTAttributeValuesContainer& iValues,
                                unsigned char* obKeepOpen) = 0;

  QKTFormAttrListCont* GetFormAttrListCont() const { return m_pFormAttrListCont; }

 protected:
  // The PDM class a derived dialog's action names (empty unless a derived dialog sets it).
  CATUnicodeString m_usClassName;

 private:
  // Reads the form and runs the action; ends in the message box of a failure.
  void RunAction(unsigned char ibCloseOnSuccess);

  QKTFormAttrListCont* m_pFormAttrListCont;
  CATDlgFrame* m_pMainFrame;
};

#endif
