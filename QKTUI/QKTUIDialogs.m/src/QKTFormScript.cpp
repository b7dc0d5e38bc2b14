// The session script's form statement, "form CLASS FORM": a plain dialog that holds the schema
// form FORM of the object class CLASS. OK reads the form and runs its OKAY action; Cancel and
// the close box close it. Form fields are found by their attribute names in the statements
// that act on fields.
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDlgDialog.h"
#include "CATDlgScriptRunner.h"
#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTDialog.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTFormAttrListFrame.h"
#include "QKTMessageUtil.h"
#include "QKTOKAYContainer.h"
#include "QKTPromptUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

class QKTFormDialog : public QKTDialog {
 public:
  QKTFormDialog(CATDialog* iParent, const CATString& iName, QKTSchemaForm* ipForm)
      : QKTDialog(iParent, iName, CATDlgWndBtnOKCancel | CATDlgGridLayout) {
    m_pCont = new QKTFormAttrListCont(this, ipForm, CATBaseUnknown_var());
    m_pCont->Build();
    m_pCont->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                           [this](CATCommand*, CATNotification*, void*) { OnOK(); }));
    for (CATNotification* pClose : {GetDiaCANCELNotification(), GetWindCloseNotification()})
      AddCallbackId(AddAnalyseNotificationCB(this, pClose,
                                             [this](CATCommand*, CATNotification*, void*) { RequestDelayedDestruction(); }));
  }

 private:
  // Reads the form; a missing required value is shown and the dialog stays. Then the OKAY
  // action runs; its failure is shown and the dialog stays too.
  void OnOK() {
    QKTDebugUtil debug("QKTFormDialog::OnOK", 0);
    CATTry {
      CATListPtrQKTDialogElementContainer Fields;
      unsigned char bFilled = 1;
      CATUnicodeString usMissing;
      QKT_CHECK_HR_THROW(m_pCont->GetAllDialogAttributes(&Fields, &bFilled, &usMissing), "GetAllDialogAttributes");
      if (!bFilled) {
        // The label text ends with the blank that separates it from the field.
        CATError* pWarning =
            QKTMessageUtil::RequiredAttributeNotSetWarning(usMissing.Strip(CATUnicodeString::CATStripModeTrailing));
        if (pWarning) {
          (void)QKTPromptUtil::PromptQktMessage(pWarning);
          pWarning->Release();
        }
        return;
      }
      if (QKTOKAYContainer* pOKAYCont = m_pCont->GetOKAYContainer())
        QKT_CHECK_HR_THROW(pOKAYCont->OKAY(), "pOKAYCont->OKAY");
      RequestDelayedDestruction();
    }
    CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
    CATEndTry;
  }

  QKTFormAttrListCont* m_pCont;
};

bool OpenForm(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>& iArguments,
              std::string* oError) {
  QKTSchema* pSchema = NULL;
  HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
  if (FAILED(hr) || pSchema == NULL) {
    CATError* pError = CATError::CATGetLastError(hr);
    *oError = "no schema" + (pError ? ": " + pError->GetNLSMessage().StdString() : std::string());
    return false;
  }
  QKTSchemaObject* pObject = NULL;
  if (FAILED(pSchema->GetObjectPtr(iArguments[0], &pObject)) || pObject == NULL) {
    *oError = "unknown class \"" + iArguments[0].StdString() + "\"";
    return false;
  }
  QKTSchemaForm* pForm = NULL;
  if (FAILED(pObject->GetFormPtr(iArguments[1], &pForm)) || pForm == NULL) {
    *oError = "the class \"" + iArguments[0].StdString() + "\" has no form \"" + iArguments[1].StdString() + "\"";
    return false;
  }
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  CATDialog* pParent = pFrame ? pFrame->GetApplicationDocument() : NULL;
  QKTFormDialog* pDialog = new QKTFormDialog(pParent, CATString(iArguments[1].ConvertToChar()), pForm);
  pDialog->SetVisibility(CATDlgShow);
  ioContext.SetCurrentDialog(iArguments[1]);
  return true;
}

// A form field of the dialog by its attribute name, or by "CLASS/ATTRIBUTE" in the form of that
// object class (a dialog may hold the forms of several classes, each with a field of the same
// name): its widget, when the filter takes it.
CATDialog* FindFormField(CATDialog* iDialog, const CATUnicodeString& iName, CATDialogDriver::WidgetFilter iFilter) {
  if (iDialog == NULL) return NULL;
  if (QKTFormAttrListCont* pCont = dynamic_cast<QKTFormAttrListCont*>(iDialog)) {
    QKTFormAttrListFrame* pFrame = pCont->GetFrame();
    const std::string& name = iName.StdString();
    const std::string classPrefix = pCont->GetClassName().StdString() + "/";
    const bool bOfClass = !pCont->GetClassName().IsNull() && name.compare(0, classPrefix.size(), classPrefix) == 0;
    const CATUnicodeString usAttribute = bOfClass ? CATUnicodeString(name.substr(classPrefix.size())) : iName;
    QKTDialogElementContainer* pField = pFrame ? pFrame->FindByName(usAttribute) : NULL;
    CATDialog* pWidget = pField ? pField->GetDialogElement() : NULL;
    if (pWidget && (iFilter == NULL || iFilter(pWidget))) return pWidget;
  }
  for (int i = 0; i < iDialog->GetChildCount(); i++)
    if (CATDialog* pFound = FindFormField(iDialog->GetChild(i), iName, iFilter)) return pFound;
  return NULL;
}

struct FormScriptRegistration {
  FormScriptRegistration() {
    CATDlgScriptRunner::RegisterVerb("form", 2, 2, &OpenForm);
    CATDialogDriver::AddFieldFinder(&FindFormField);
  }
};
const FormScriptRegistration s_FormScriptRegistration;

}  // namespace
