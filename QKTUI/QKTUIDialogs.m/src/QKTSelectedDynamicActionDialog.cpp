// The dialog of one dynamic action's form: build, refresh, OK and the chain of forms.
#include "QKTSelectedDynamicActionDialog.h"

#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgPushButton.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDataSourceContainer.h"
#include "QKTDebugUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTDialogParent.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTInArg.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTLoginDialog.h"
#include "QKTMessageUtil.h"
#include "QKTOKAYContainer.h"
#include "QKTOutArg.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// An in-argument takes the value of its field: a single value, or a value set. A name-value
// list cannot feed an argument.
HRESULT DynActionSetInArgFromElement(QKTInArg* pInArg, QKTDialogElementContainer* pElement) {
  QKT_ASSERT(pInArg != NULL);
  QKT_ASSERT(pElement != NULL);
  // The kind of field decides which setter is used. A field of neither kind gives E_FAIL, which
  // PrepareAndInvokeOKAY passes on before it has invoked any method.
  if (pElement->IsSingleValue()) {
    pInArg->SetValue(pElement->GetValue());
  } else if (pElement->IsValueSet()) {
    pInArg->SetValueSet(pElement->GetValueSet());
  } else {
    QKT_CHECK_HR(E_FAIL, "wrong type for DialogElementContainer");
  }
  QKT_RETURN_OK;
}

// Sets pInArg from the changed field, and - for a method of more than one in-argument - every
// other in-argument that names its field from that field.
HRESULT DynActionSetInArgs(QKTInvokeMethodContainer* pInvMthCont, QKTInArg* pIA, QKTDialogElementContainer* pElement) {
  // The changed field is written first. For a method with three in-arguments where the second
  // names its own field and the third names none, the first takes the changed value, the second is
  // read again from its field and the third keeps what it had.
  QKT_CHECK_HR(DynActionSetInArgFromElement(pIA, pElement), "SetInArgFromElement");
  const CATListPtrQKTInArg& InArgs = pInvMthCont->GetInArgs();
  if (InArgs.Size() <= 1) QKT_RETURN_OK;
  for (int k = 1; k <= InArgs.Size(); k++) {
    QKTInArg* pChkInArg = InArgs[k];
    QKT_ASSERT(pChkInArg);
    // This argument was set above from the changed field and must not be overwritten from its
    // recorded origin.
    if (pChkInArg == pIA) continue;
    QKTDialogElementContainer* pOrigin =
        static_cast<QKTDialogElementContainer*>(pChkInArg->GetDialogElementAsValueOrigin());
    // An argument without an origin field is not fed by the form, so its present value stays.
    if (pOrigin == NULL) continue;
    QKT_CHECK_HR(DynActionSetInArgFromElement(pChkInArg, pOrigin), "SetInArgFromElement");
  }
  QKT_RETURN_OK;
}

}  // namespace

// The form name is kept twice: as CATString for naming the dialog and its frame, and as
// CATUnicodeString for the schema lookup. No form is loaded before Build.
QKTSelectedDynamicActionDialog::QKTSelectedDynamicActionDialog(const CATString& iFormName)
    : QKTDialog(QKTApplicationDocumentWindow(), iFormName, 0x2040001),
      m_pSchema(nullptr),
      m_pFormFrame(nullptr),
      m_pSchemaForm(nullptr),
      m_usFormName(iFormName.CastToCharPtr()),
      m_FormName(iFormName),
      m_pFormAttrListCont(nullptr),
      m_pPreceedingForm(nullptr) {
  QKTDebugUtil debug("QKTSelectedDynamicActionDialog::QKTSelectedDynamicActionDialog", 0);
}

QKTSelectedDynamicActionDialog::~QKTSelectedDynamicActionDialog() {
  m_pSchema = nullptr;
  m_pFormFrame = nullptr;
  m_pSchemaForm = nullptr;
  m_pFormAttrListCont = nullptr;
  m_pPreceedingForm = nullptr;
  m_usFormName = CATUnicodeString();
  m_FormName = CATString();
}

// This class and its direct base answer levels 0 and 1; level 2 is passed on as level 0.
CATString QKTSelectedDynamicActionDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTSelectedDynamicActionDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// Loads the form from the schema, builds its fields, saves their values as the baseline for
// detecting changes and connects the buttons. It ends by running the dependent methods once with
// an Apply notification, so dependent fields are brought up to date before the user touches
// anything. The baseline has to be saved after the fields exist, since DialogIsModified is later
// asked against it. Any way out that fails requests the dialog's delayed destruction.
void QKTSelectedDynamicActionDialog::Build() {
  QKTDebugUtil debug("QKTSelectedDynamicActionDialog::Build", 0);
  // The preceding form is read while this form is built, and never after.
  QKTFormAttrListCont* pPreceedingForm = m_pPreceedingForm;
  // Cleared before the first step that can fail, so no exit from Build leaves the member pointing
  // at a container whose dialog is about to go.
  m_pPreceedingForm = nullptr;
  CATTry {
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetCurrentSchemaPtr(&m_pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
    QKT_ASSERT_THROW(m_pSchema != NULL);
    QKT_CHECK_HR_THROW(m_pSchema->GetDynamicFormPtr(m_usFormName, &m_pSchemaForm), "m_pSchema->GetDynamicFormPtr");
    QKT_ASSERT_THROW(m_pSchemaForm != NULL);

    m_pFormFrame = new CATDlgFrame(this, m_FormName, 1);
    m_pFormFrame->SetGridConstraints(0, 0, 1, 1, 30);
    m_pFormAttrListCont = new QKTFormAttrListCont(m_pFormFrame, m_pSchemaForm, CATBaseUnknown_var());
    if (pPreceedingForm) m_pFormAttrListCont->SetPreceedingForm(pPreceedingForm);
    m_pFormAttrListCont->Build();
    m_pFormAttrListCont->SetPreceedingForm(nullptr);
    // A form that could not be built has told why; its dialog would offer a form that cannot
    // work, so it ends.
    if (m_pFormAttrListCont->BuildFailed()) {
      RequestDelayedDestruction();
      return;
    }

    if (!QKTLoginDialog::GetLoginOk()) {
      // The login state is asked after the form has been built. Without a valid login the dialog
      // ends here, before any callback is connected.
      RequestDelayedDestruction();
      return;
    }

    CATListPtrQKTDialogElementContainer Elements;
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->GetListOfDialogElements(Elements),
                       "m_pFormAttrListCont->GetListOfDialogElements");
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->SaveOriginalDialogValues(Elements),
                       "m_pFormAttrListCont->SaveOriginalDialogValues");

    m_pFormAttrListCont->SetGridConstraints(2, 0, 1, 1, 30);
    CATDlgLabel* pSpacer = new CATDlgLabel(this, "empty", 0x100000);
    pSpacer->SetGridConstraints(1, 0, 1, 1, 30);
    pSpacer->SetVisibility(CATDlgHide);

    unsigned char bRefresh = 0;
    QKT_CHECK_HR_THROW(QKTUserInterfaceUtil::GetRefreshButtonFlag(m_pFormAttrListCont, &bRefresh),
                       "QKTUserInterfaceUtil::GetRefreshButtonFlag");
    if (bRefresh) {
      // Created only if the form asks for a refresh button. It leads to the same method that Build
      // calls at its end.
      CATDlgPushButton* pRefresh = QKTDialogUtil::AddRefreshButtonRow(this, "QKTSelectedDynamicActionDialog");
      AddCallbackId(AddAnalyseNotificationCB(
          pRefresh, pRefresh->GetPushBActivateNotification(),
          static_cast<CATCommandMethod>(&QKTSelectedDynamicActionDialog::ReinvokeDependendMethods), NULL));
    }

    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                           static_cast<CATCommandMethod>(&QKTSelectedDynamicActionDialog::OKAY), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                           static_cast<CATCommandMethod>(&QKTSelectedDynamicActionDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCLOSENotification(),
                                           static_cast<CATCommandMethod>(&QKTSelectedDynamicActionDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTSelectedDynamicActionDialog::Cancel), NULL));

    ReinvokeDependendMethods(this, GetDiaAPPLYNotification(), NULL);
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Creates and shows the following form of a chain. The order is fixed: the preceding container is
// set before Build, which reads and clears it, and the dialog is shown last. The preceding dialog
// may already have requested its destruction but must still exist during this call; a null one
// simply gives the next form nothing to read from.
void QKTSelectedDynamicActionDialog::BuildNext(CATUnicodeString iusNextFormName,
                                               QKTSelectedDynamicActionDialog* ipPreceedingDialog) {
  QKTDebugUtil debug("QKTSelectedDynamicActionDialog::BuildNext", 0);
  CATTry {
    QKTSelectedDynamicActionDialog* pNext =
        new QKTSelectedDynamicActionDialog(CATString(iusNextFormName.ConvertToChar()));
    // The next form gets the preceding form's container, not the dialog: it reads the values
    // while it is built and forgets the container then.
    pNext->SetPreceedingForm(ipPreceedingDialog ? ipPreceedingDialog->GetFormAttrListCont() : nullptr);
    pNext->Build();
    pNext->SetVisibility(CATDlgShow);
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Used by the refresh button and by Build itself. Errors are shown here and do not travel on, so a
// failing dependent method neither ends the dialog nor makes Build fail.
void QKTSelectedDynamicActionDialog::ReinvokeDependendMethods(CATCommand* iSendingCommand, CATNotification* iNotification,
                                                              CATCommandClientData iData) {
  QKTDebugUtil debug("QKTSelectedDynamicActionDialog::ReinvokeDependendMethods", 0);
  CATTry {
    if (m_pFormAttrListCont) m_pFormAttrListCont->ReinvokeDependendMethods(iSendingCommand, iNotification, iData);
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

// Brings the server arguments up to date and then runs the form's OKAY methods. It works in four
// steps: changed fields are copied into the in-arguments, the lists filled by methods are fetched
// again, the present values become the new baseline, and the OKAY container is invoked. The
// outputs tell OKAY whether there was such a container and which form comes next. The method
// neither closes this dialog nor opens another.
HRESULT QKTSelectedDynamicActionDialog::PrepareAndInvokeOKAY(CATUnicodeString* pusNextFormName, unsigned char* pbHasOKAY) {
  QKT_ASSERT(pusNextFormName != NULL && pbHasOKAY != NULL);
  *pbHasOKAY = 0;
  QKTFormAttrListCont* pFormAttrListCont = m_pFormAttrListCont;
  unsigned char bModified = 0, bRequiredFilled = 0;
  QKT_CHECK_HR(pFormAttrListCont->DialogIsModified(&bModified, &bRequiredFilled), "pFormAttrListCont->DialogIsModified");
  // If nothing differs from the saved values, the arguments still hold what they were given
  // before, and the method goes straight to the OKAY container.
  if (bModified) {
    CATListPtrQKTDialogElementContainer Modified;
    QKT_CHECK_HR(pFormAttrListCont->GetModifiedDialogElements(&Modified, &bRequiredFilled),
                 "pFormAttrListCont->GetModifiedDialogElements");
    for (int i = 1; i <= Modified.Size(); i++) {
      QKTDialogElementContainer* pDialogElementContainer = Modified[i];
      QKT_ASSERT(pDialogElementContainer);
      if (pDialogElementContainer->PointsToDataSource()) {
        // One field can feed several arguments. Link j, counted from 1, gives the source
        // container, its method and the in-argument, and all three belong together.
        for (int j = 1; j <= pDialogElementContainer->GetNumberOfDataSourcesPointedTo(); j++) {
          // The pointers start as NULL because the results of the three calls below are ignored; a
          // call that sets nothing is caught by the assertion after it.
          QKTDataSourceContainer* pDatSrcCont = NULL;
          QKTInvokeMethodContainer* pInvMthCont = NULL;
          QKTInArg* pIA = NULL;
          (void)pDialogElementContainer->GetDataSourceContainerPointingTo(j, &pDatSrcCont);
          QKT_ASSERT(pDatSrcCont != NULL);
          (void)pDialogElementContainer->GetDataSourceInvokeMethodPointingTo(j, &pInvMthCont);
          QKT_ASSERT(pInvMthCont != NULL);
          (void)pDialogElementContainer->GetDataSourceInArgPointingTo(j, &pIA);
          QKT_ASSERT(pIA != NULL);
          QKT_CHECK_HR(DynActionSetInArgs(pInvMthCont, pIA, pDialogElementContainer), "SetInArgs");
        }
      }
      // This is a separate test and not an alternative to the one above: a field can feed both a
      // list's method and an OKAY method, and then both must get the new value.
      if (pDialogElementContainer->PointsToOKAY()) {
        for (int j = 1; j <= pDialogElementContainer->GetNumberOfInvokeMethodPointers(); j++) {
          QKTOKAYContainer* pOKCont = NULL;
          QKTInvokeMethodContainer* pInvMthCont = NULL;
          QKTInArg* pIA = NULL;
          (void)pDialogElementContainer->GetOKAYContainerPointingTo(j, &pOKCont);
          QKT_ASSERT(pOKCont != NULL);
          (void)pDialogElementContainer->GetOKAYInvokeMethodPointingTo(j, &pInvMthCont);
          QKT_ASSERT(pInvMthCont != NULL);
          (void)pDialogElementContainer->GetOKAYInArgPointingTo(j, &pIA);
          QKT_ASSERT(pIA != NULL);
          QKT_CHECK_HR(DynActionSetInArgs(pInvMthCont, pIA, pDialogElementContainer), "SetInArgs");
        }
      }
    }
    // The fields whose lists the server fills are asked again with the new arguments.
    CATListPtrQKTDialogElementContainer Elements;
    // This runs after the loop over all the changed fields, so a method with several in-arguments
    // is invoked once with all of them set and not with a mixture of old and new.
    QKT_CHECK_HR(pFormAttrListCont->GetListOfDialogElements(Elements), "pFormAttrListCont->GetListOfDialogElements");
    for (int i = 1; i <= Elements.Size(); i++) {
      QKTDataSourceContainer* pDataSource = Elements[i] ? Elements[i]->GetDataSourceContainer() : NULL;
      // Fields without a source, or with one that is not filled by a method, have nothing to ask
      // again.
      if (!pDataSource || !pDataSource->IsInvokeMethod()) continue;
      QKTInvokeMethodContainer* pInvokeMethodContainer = pDataSource->GetInvokeMethod();
      QKT_ASSERT(pInvokeMethodContainer);
      // A failure here leaves the method before the OKAY container is reached, so the action is
      // not run with lists that could not be refreshed.
      QKT_CHECK_HR(pInvokeMethodContainer->Invoke(), "pInvokeMethodContainer->Invoke");
      QKTOutArg* pOutArg = pInvokeMethodContainer->GetOutArg();
      QKT_ASSERT(pOutArg);
      // The type of the out-argument decides where the result goes: one string becomes the single
      // value, a simple list becomes the value set. Any other type fails.
      if (pOutArg->GetType() == usSTRING) {
        pDataSource->SetSingleValue(pOutArg->GetValue());
      } else if (pOutArg->GetType() == usSIMPLE_LIST) {
        // A simple list has no separate texts for display, so the same values serve as names and
        // as display names.
        pDataSource->SetValueSetNames(pOutArg->GetValueSet());
        pDataSource->SetValueSetDisplayNames(pOutArg->GetValueSet());
      } else {
        QKT_CHECK_HR(E_FAIL, "pInvokeMethodContainer->GetOutArg type");
      }
    }
    CATListPtrQKTDialogElementContainer Saved;
    QKT_CHECK_HR(pFormAttrListCont->GetListOfDialogElements(Saved), "pFormAttrListCont->GetListOfDialogElements");
    // The present values become the baseline. If the OKAY call below then fails and the user
    // presses OK again without a change, the block above is skipped and the arguments already set
    // are used again.
    QKT_CHECK_HR(pFormAttrListCont->SaveOriginalDialogValues(Saved), "pFormAttrListCont->SaveOriginalDialogValues");
  }
  QKTOKAYContainer* pOKAYCont = pFormAttrListCont->GetOKAYContainer();
  // A form without an OKAY container is a valid case: the method succeeds with *pbHasOKAY at 0,
  // and OKAY then closes the dialog without opening another form.
  if (pOKAYCont == NULL) QKT_RETURN_OK;
  *pbHasOKAY = 1;
  // The next form's name is read only after this call has succeeded, so a failed action does not
  // lead on to another form.
  QKT_CHECK_HR(pOKAYCont->OKAY(), "pOKAYCont->OKAY");
  *pusNextFormName = pOKAYCont->GetNextFormName();
  QKT_RETURN_OK;
}

// Checks the required fields first, then runs the action, then closes this dialog and opens the
// next form if one is named. Because closing comes after the action, an empty field or a failed
// action leaves the dialog open with its input.
void QKTSelectedDynamicActionDialog::OKAY(CATCommand* iSendingCommand, CATNotification* iNotification,
                                          CATCommandClientData iData) {
  QKTDebugUtil debug("QKTSelectedDynamicActionDialog::OKAY", 0);
  // Without a form there is nothing to check or send, so OK acts like Cancel.
  if (m_pFormAttrListCont == NULL) {
    Cancel(iSendingCommand, iNotification, iData);
    return;
  }
  CATTry {
    // A required field left empty is told as in the other forms; the dialog stays as it is and
    // nothing goes to the server.
    CATListPtrQKTDialogElementContainer Fields;
    unsigned char bFilled = 1;
    CATUnicodeString usMissing;
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->GetAllDialogAttributes(&Fields, &bFilled, &usMissing),
                       "m_pFormAttrListCont->GetAllDialogAttributes");
    if (!bFilled)
      CATThrow(QKTMessageUtil::RequiredAttributeNotSetWarning(usMissing.Strip(CATUnicodeString::CATStripModeTrailing)));
    CATUnicodeString usNextFormName;
    unsigned char bHasOKAY = 0;
    QKT_CHECK_HR_THROW(PrepareAndInvokeOKAY(&usNextFormName, &bHasOKAY), "PrepareAndInvokeOKAY");
    // This dialog goes when the event ends; the next form reads it before then.
    Cancel(iSendingCommand, iNotification, iData);
    if (bHasOKAY && usNextFormName != "") BuildNext(usNextFormName, this);
  }
  // No destruction is requested here, unlike in Build, so the user can correct the fields and
  // press OK again.
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

// The common way out: the buttons call it, and OKAY calls it after a successful action. The father
// therefore receives the notification that was passed in, which in the second case is that of OK
// and not of Cancel.
void QKTSelectedDynamicActionDialog::Cancel(CATCommand*, CATNotification* iNotification, CATCommandClientData) {
  QKTDebugUtil debug("QKTSelectedDynamicActionDialog::Cancel", 0);
  // The destruction is delayed and not immediate because OKAY goes on to call BuildNext, which
  // still reads this dialog's form container.
  RequestDelayedDestruction();
  if (GetFather() && iNotification) SendNotification(GetFather(), iNotification);
}
