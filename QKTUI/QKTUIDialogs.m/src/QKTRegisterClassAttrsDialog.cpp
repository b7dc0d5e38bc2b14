// The register dialog: the "Register" form of a document unknown to the PDM, its special values
// and the registration.
#include "QKTRegisterClassAttrsDialog.h"

#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgPushButton.h"
#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "CATMsgCatalog.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTDebugUtil.h"
#include "QKTDialogParent.h"
#include "QKTDialogElementContainer.h"
#include "QKTDialogUtil.h"
#include "QKTDocUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUpdateUISeam.h"
#include "QKTUpdateUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// Lets the user register a document as a new PDM item by filling in the "Register" form of its
// class. A static initializer puts ShowRegisterDialogForRun into the update's callbacks, so an
// update run can open the dialog and hand itself over. Build creates the form, remembers the
// current window's document and prefills special fields through SetSpecialAttributeValues. On OK,
// Register checks the fields, creates the item, resumes the handed-over run and passes the
// messages to the update dialog or the information list. Both stages need the schema form
// container and the document pointer that Build stored.
CATUnicodeString RegisterCountText(int iValue) {
  CATUnicodeString usNumber;
  usNumber.BuildFromNum(iValue);
  return usNumber;
}

// Gives every element of the list the value (stored, not yet shown) and then shows the values of
// the whole form.
HRESULT FillSpecialElements(QKTFormAttrListCont* pForm, const CATListPtrQKTDialogElementContainer& iElements,
                     const CATUnicodeString& iusValue) {
  for (int i = 1; i <= iElements.Size(); i++)
    QKT_CHECK_HR(iElements[i]->SetValue(iusValue, 0), "pDialogElementContainer->SetValue");
  // One refresh after the loop shows all the stored values together. With no matching field
  // nothing was stored, and the form is left alone.
  if (iElements.Size() > 0) QKT_CHECK_HR(pForm->UpdateDialogAttributeValues(), "UpdateDialogAttributeValues");
  QKT_RETURN_OK;
}

HRESULT ShowRegisterDialogForRun(const CATUnicodeString& iusPdmClassName, const CATUnicodeString& iusDisplayName,
                   const QKTUpdateRunHandle& iRun) {
  QKTDebugUtil debug("QKTRegisterClassAttrsDialog::ShowRegisterDialogForRun", 0);
  QKT_ASSERT(iRun != nullptr);
  // The dialog is not deleted here on any path: it ends by its own delayed destruction, so the
  // pointer is still good for the query after Build.
  QKTRegisterClassAttrsDialog* pDialog = new QKTRegisterClassAttrsDialog(iusPdmClassName, iusDisplayName, iRun);
  pDialog->Build();
  // A dialog that could not be built has shown why and goes: the update learns that it failed.
  if (pDialog->IsDestructionRequested())
    return QKTReturnFailedCall(E_FAIL, "QKTRegisterClassAttrsDialog::Build", __LINE__, __FILE__);
  pDialog->SetVisibility(CATDlgShow);
  QKT_RETURN_OK;
}

// The comma expression runs the registration during static initialization and then yields true,
// which only serves to initialize the constant.
const bool s_RegisterDialogRegistered = (QKTRegisterClassAttrsDialog::RegisterWithApplicationServices(), true);

}  // namespace

void QKTRegisterClassAttrsDialog::RegisterWithApplicationServices() {
  // The whole set is copied, one entry is changed and the set is written back, so callbacks that
  // others have registered are kept. Starting from an empty set would wipe them out.
  QKTUpdateUICallbacks update = QKTUpdateUISeam::GetCallbacks();
  update.ShowRegisterDialog = &ShowRegisterDialogForRun;
  (void)QKTUpdateUISeam::SetCallbacks(update);  // the previous set is the one just copied
}

// The dialog keeps its own handle on the run, because Register continues it from a later
// notification, after ShowRegisterDialogForRun has returned.
QKTRegisterClassAttrsDialog::QKTRegisterClassAttrsDialog(const CATUnicodeString& iusClassName,
                                                         const CATUnicodeString& iusClassDisplayName,
                                                         const QKTUpdateRunHandle& iRun)
    : QKTDialog(QKTApplicationDocumentWindow(), "QKTRegisterClassAttrsDialog", 0x2040001),
      m_pSchema(nullptr),
      m_pFormAttrListCont(nullptr),
      m_pMainFrame(nullptr),
      m_usClassName(iusClassName),
      m_usClassDisplayName(iusClassDisplayName),
      m_pFrmWindow(nullptr),
      m_pDocument(nullptr),
      m_spRun(iRun) {}

QKTRegisterClassAttrsDialog::~QKTRegisterClassAttrsDialog() {
  m_usClassName = CATUnicodeString();
  m_usClassDisplayName = CATUnicodeString();
}

// Level 0 is this class and level 1 its base; from level 2 on the base class counts again from 0,
// hence the offset of 2.
CATString QKTRegisterClassAttrsDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTRegisterClassAttrsDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// The order matters. The form container must be built before the special values are set, since
// those look up their fields in it, and the document must be known by then, since the values come
// from it. The document is taken from the window that is current now and kept, so Register works
// on that one even if another window is current when OK is pressed. A failure to prefill is only
// traced; the THROW checks end the dialog.
void QKTRegisterClassAttrsDialog::Build() {
  QKTDebugUtil debug("QKTRegisterClassAttrsDialog::Build", 0);
  CATTry {
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetCurrentSchemaPtr(&m_pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
    QKT_ASSERT_THROW(m_pSchema != NULL);
    m_pMainFrame = new CATDlgFrame(this, "QKTRegisterDialogMainFrame", 0x80001);
    m_pMainFrame->SetGridConstraints(0, 0, 1, 1, 30);
    const CATUnicodeString usLabel = CATMsgCatalog::BuildMessage(
        "QKTRegisterClassAttrsDialog", "QKTCreateClassAttrsDialog.CreateLabel", &m_usClassDisplayName, 1, "");
    CATDlgLabel* pClassLabel = new CATDlgLabel(m_pMainFrame, CATString(usLabel.ConvertToChar()), 0x100000);
    pClassLabel->SetGridConstraints(0, 0, 1, 1, 30);
    CATDlgLabel* pFrameSpacer = new CATDlgLabel(m_pMainFrame, "empty", 0x100000);
    pFrameSpacer->SetGridConstraints(1, 0, 1, 1, 30);
    pFrameSpacer->SetVisibility(CATDlgHide);

    QKTSchemaObject* pSchemaObject = NULL;
    QKT_CHECK_HR_THROW(m_pSchema->GetObjectPtr(m_usClassName, &pSchemaObject), "m_pSchema->GetObjectPtr");
    QKT_ASSERT_THROW(pSchemaObject != NULL);
    QKTSchemaForm* pSchemaForm = NULL;
    QKT_CHECK_HR_THROW(pSchemaObject->GetFormPtr("Register", &pSchemaForm), "pSchemaObject->GetFormPtr");
    QKT_ASSERT_THROW(pSchemaForm != NULL);
    m_pFormAttrListCont = new QKTFormAttrListCont(m_pMainFrame, pSchemaForm, QKTIPdmNode_var());
    m_pFormAttrListCont->Build();

    CATFrmLayout* pCurrentLayout = CATFrmLayout::GetCurrentLayout();
    QKT_ASSERT_THROW(pCurrentLayout != NULL);
    m_pFrmWindow = pCurrentLayout->GetCurrentWindow();
    QKT_ASSERT_THROW(m_pFrmWindow != NULL);
    CATFrmEditor* pFrmEditor = m_pFrmWindow->GetEditor();
    QKT_ASSERT_THROW(pFrmEditor != NULL);
    m_pDocument = pFrmEditor->GetDocument();
    QKT_ASSERT_THROW(m_pDocument != NULL);

    // The form opens with whatever could be filled in.
    QKT_CHECK_HR_TRACE(SetSpecialAttributeValues(), "SetSpecialAttributeValues");

    m_pFormAttrListCont->SetGridConstraints(2, 0, 1, 1, 30);
    CATDlgLabel* pSpacer = new CATDlgLabel(this, "empty", 0x100000);
    pSpacer->SetGridConstraints(1, 0, 1, 1, 30);
    pSpacer->SetVisibility(CATDlgHide);

    unsigned char bRefresh = 0;
    QKT_CHECK_HR_THROW(QKTUserInterfaceUtil::GetRefreshButtonFlag(m_pFormAttrListCont, &bRefresh),
                       "QKTUserInterfaceUtil::GetRefreshButtonFlag");
    if (bRefresh) {
      // The refresh button is added only when the flag read from the form asks for it. It runs the
      // form's dependent methods again without registering anything.
      CATDlgPushButton* pRefresh = QKTDialogUtil::AddRefreshButtonRow(this, "QKTRegisterClassAttrsDialog");
      AddCallbackId(AddAnalyseNotificationCB(
          pRefresh, pRefresh->GetPushBActivateNotification(),
          static_cast<CATCommandMethod>(&QKTRegisterClassAttrsDialog::ReinvokeDependendMethods), NULL));
    }
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                           static_cast<CATCommandMethod>(&QKTRegisterClassAttrsDialog::Register), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                           static_cast<CATCommandMethod>(&QKTRegisterClassAttrsDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCLOSENotification(),
                                           static_cast<CATCommandMethod>(&QKTRegisterClassAttrsDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTRegisterClassAttrsDialog::Cancel), NULL));
  }
  CATCatch(CATError, pError) {
    // The exception stops here, and the destruction request doubles as the failure signal:
    // ShowRegisterDialogForRun reads it through IsDestructionRequested and returns E_FAIL to the
    // update.
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Fills four kinds of special field in turn, each found by its marker in the form rather than by
// attribute name. Values are first stored with SetValue(..., 0) and then shown by
// UpdateDialogAttributeValues. A failing check leaves the method, so the later kinds stay unfilled
// while the earlier ones keep their values.
HRESULT QKTRegisterClassAttrsDialog::SetSpecialAttributeValues() {
  QKTDebugUtil debug("QKTRegisterClassAttrsDialog::SetSpecialAttributeValues", 0);
  QKT_ASSERT(m_pFormAttrListCont != NULL);
  QKT_ASSERT(m_pDocument != NULL);

  // 1. The file name: the storage name's last part (either separator), without its extension.
  CATUnicodeString usFileName, usBaseName;
  // A storage name ending in "/parts/bracket.CATPart" gives "bracket.CATPart" here and "bracket"
  // from the next call, which is the value the fields receive.
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(m_pDocument->StorageName(), &usFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usBaseName),
               "QKTFileUtil::GetFileNameWithoutExtension");
  CATListPtrQKTDialogElementContainer FileNames;
  // A form without such a field gives an empty list, and FillSpecialElements then does nothing, so
  // no step needs its own test for that.
  QKT_CHECK_HR(m_pFormAttrListCont->GetSpecialDialogElements(QKTSpecialAttrFileName, 1, &FileNames, ""),
               "GetSpecialDialogElements");
  QKT_CHECK_HR(FillSpecialElements(m_pFormAttrListCont, FileNames, usBaseName), "FillSpecialElements");

  // 2. The part number of the root product (a drawing has none).
  CATIProduct_var spIProductOnRoot;
  // A failed call or a null product is no error here: this step is passed over and the form goes
  // on to the autoname fields.
  if (SUCCEEDED(QKTDocUtil::GetDocumentRootProduct(*m_pDocument, &spIProductOnRoot)) && !!spIProductOnRoot) {
    CATListPtrQKTDialogElementContainer PartNumbers;
    QKT_CHECK_HR(m_pFormAttrListCont->GetSpecialDialogElements(QKTSpecialAttrPartNumber, 1, &PartNumbers, ""),
                 "GetSpecialDialogElements");
    QKT_CHECK_HR(FillSpecialElements(m_pFormAttrListCont, PartNumbers, spIProductOnRoot->GetPartNumber()), "FillSpecialElements");
  }

  // 3. The autoname marker: the PDM names the item, the field only says so.
  if (QKTPdmSessionUtil::GetCurrentAutonameRule() != "") {
    CATUnicodeString usMarker = QKTSchemaUtil::GetCurrentSchemaNlsString("NLS_Autoname");
    // The text comes from the schema's language strings, with a fixed marker as fallback, so that
    // the field does not look as if it had been forgotten.
    if (usMarker == "") usMarker = "<autoname>";
    CATListPtrQKTDialogElementContainer AutoNames;
    QKT_CHECK_HR(m_pFormAttrListCont->GetSpecialDialogElements(QKTSpecialAttrAutoName, 1, &AutoNames, ""),
                 "GetSpecialDialogElements");
    for (int i = 1; i <= AutoNames.Size(); i++) {
      QKT_CHECK_HR(AutoNames[i]->SetValue(usMarker, 0), "pDialogElementContainer->SetValue");
      // The field becomes output and its widget is disabled below, so the user cannot type over
      // the marker as if it were a real name.
      AutoNames[i]->SetMode("output");
      CATDialog* pDialog = AutoNames[i]->GetDialogElement();
      QKT_ASSERT(pDialog != NULL);
      pDialog->SetSensitivity(CATDlgDisable);
    }
    // The marker was only stored so far; this one refresh makes it visible in all the autoname
    // fields.
    if (AutoNames.Size() > 0)
      QKT_CHECK_HR(m_pFormAttrListCont->UpdateDialogAttributeValues(), "UpdateDialogAttributeValues");
  }

  // 4. Derived values: from the PDM item of the one document this document links to.
  CATListPtrQKTDialogElementContainer Derived;
  QKT_CHECK_HR(m_pFormAttrListCont->GetSpecialDialogElements(QKTSpecialAttrDerived, 1, &Derived, ""),
               "GetSpecialDialogElements");
  // Without derived fields the method ends here, before the document's links are collected.
  if (Derived.Size() == 0) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var PdmFileNodes;
  CATListValCATUnicodeString LinkTypes;
  QKT_CHECK_HR(QKTDocUtil::GetCatiaLinks(m_pDocument, &PdmFileNodes, &LinkTypes), "QKTDocUtil::GetCatiaLinks");
  const CATUnicodeString usCount = RegisterCountText(PdmFileNodes.Size());
  // No linked item means there is no source to derive from. The fields stay as they are, and this
  // counts as success.
  if (PdmFileNodes.Size() < 1) {
    QKT_TRACE("QKTRegisterClassAttrsDialog::SetSpecialAttributeValues -> PdmFileNodes.Size() == " + usCount + " < 1 !");
    QKT_RETURN_OK;
  }
  // With several links it is not clear which item should supply the values, so none is used. With
  // three links and two derived fields, one message is added, naming the first field, and both
  // fields stay unfilled.
  if (PdmFileNodes.Size() > 1) {
    QKT_TRACE("QKTRegisterClassAttrsDialog::SetSpecialAttributeValues -> PdmFileNodes.Size() == " + usCount + " > 1 !");
    QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
                           QKTMessageUtil::NoDerivedAttrValTooManyLinksWarning(Derived[1]->GetName())),
                       "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTRegisterClassAttrsDialog::SetSpecialAttributeValues -> PdmFileNodes.Size() == " + usCount +
            ", continuing.");
  // Exactly one node is left at this point, at position 1 because these lists count from 1. The
  // handle asks it for the attribute interface, and a node without that interface fails the check.
  QKTINodeAttributes_var spISource = PdmFileNodes[1];
  QKT_CHECK_VAR(spISource);
  for (int i = 1; i <= Derived.Size(); i++) {
    CATUnicodeString usValue;
    // The source is asked for an attribute of the same name as the field. One that it does not
    // have is only traced, so a single missing attribute does not keep the other fields from being
    // filled.
    if (SUCCEEDED(spISource->GetStringAttributeValue(Derived[i]->GetName(), &usValue, 0, 0))) {
      QKT_CHECK_HR(Derived[i]->SetValue(usValue, 0), "pDialogElementContainer->SetValue");
    } else {
      QKT_TRACE("QKTRegisterClassAttrsDialog::SetSpecialAttributeValues -> The source node " +
                QKTTraceUtil::GetNodeString(PdmFileNodes[1], 0) + " does not contain the attribute [" +
                Derived[i]->GetName() + "] -> continuing.");
    }
  }
  // The values were only stored in the loop; the form is refreshed once for all of them.
  QKT_CHECK_HR(m_pFormAttrListCont->UpdateDialogAttributeValues(), "UpdateDialogAttributeValues");
  QKT_RETURN_OK;
}

// Runs in a fixed order: check the fields, create the item, continue the update, hand over the
// messages, close. Faulty input returns early and leaves the dialog open for correction, whereas
// an error thrown by a later step is shown and ends the dialog. A failed update is different
// again: the item already exists then, so it is reported in the list and the dialog closes as
// after a success.
void QKTRegisterClassAttrsDialog::Register(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTRegisterDialog::Register", 1);
  CATListValCATUnicodeString AttrNames;
  CATListPtrQKTAttributeValuesContainer AttrValues;
  CATListPtrQKTDialogElementContainer Elements;
  // The value containers are this call's; they go whatever happens.
  struct Owned {
    CATListPtrQKTAttributeValuesContainer& values;
    ~Owned() {
      // This destructor covers the early return for faulty input as well as the normal end. The
      // guard is declared after AttrValues and therefore destroyed before it, while the list it
      // refers to still exists.
      for (int i = 1; i <= values.Size(); i++) delete values[i];
    }
  } owned{AttrValues};
  CATTry {
    CATUnicodeString usMissing;
    unsigned char bRequiredFilled = 1, bPassedChecks = 1;
    QKT_CHECK_HR_THROW(CheckAttributes(m_pFormAttrListCont, &AttrNames, &AttrValues, &usMissing, &bRequiredFilled,
                                       &bPassedChecks, &Elements),
                       "CheckAttributes");
    if (!bRequiredFilled || !bPassedChecks) {
      // Only a missing required field is reported here, by name. If just bPassedChecks is 0, this
      // method adds no message of its own.
      if (!bRequiredFilled) {
        // The warning is thrown and caught on the spot so that it is shown in the same way as
        // other failures. If it reached the outer catch, the dialog would be destroyed and the
        // user's input lost.
        CATTry { CATThrow(QKTMessageUtil::RequiredAttributeNotSetWarning(usMissing)); }
        CATCatch(CATError, pMissing) { QKT_SHOW_FAILURE(pMissing); }
        CATEndTry;
      }
      // The buttons are made usable again, so the user can correct the fields and press OK once
      // more.
      SetButtonSensitivity(CATDlgDialog::OK, CATDlgEnable);
      SetButtonSensitivity(CATDlgDialog::Apply, CATDlgEnable);
      SetButtonSensitivity(CATDlgDialog::Close, CATDlgEnable);
      return;
    }
    QKT_ASSERT_THROW(m_pDocument != NULL);
    CATIProduct_var spIProductOnRoot;
    if (SUCCEEDED(QKTDocUtil::GetDocumentRootProduct(*m_pDocument, &spIProductOnRoot)) && !!spIProductOnRoot) {
      // The root product decides the kind of item: a document that has one is registered through
      // it, and any other goes to the drawing branch with the document itself. Both get the same
      // names, values and elements from CheckAttributes.
      QKT_CHECK_HR_THROW(QKTUpdateUtil::RegisterNewPsnNode(spIProductOnRoot, AttrNames, AttrValues, Elements, NULL, NULL),
                         "QKTUpdateUtil::RegisterNewPsnNode");
    } else {
      QKT_CHECK_HR_THROW(QKTUpdateUtil::RegisterNewCatDrawing(AttrNames, AttrValues, Elements, m_pDocument),
                         "QKTUpdateUtil::RegisterNewCatDrawing");
    }
    QKT_ASSERT_THROW(m_spRun != nullptr);
    const HRESULT hrUpdate = m_spRun->DoSimpleUpdate(TRUE);
    if (FAILED(hrUpdate)) {
      // The item exists now, without its file: the update failed, and the list says so, with
      // the reason, so that the document is not registered a second time.
      CATError* pWithoutFile = new QKTError("QKTRegisterClassAttrsDialog.RegisteredWithoutFile_1371", "QKTUserMessages");
      // The message takes the file name with its extension as its one parameter, for example
      // "bracket.CATPart", to tell the user which document lacks its file.
      CATUnicodeString usName;
      (void)QKTFileUtil::GetFileNameFromPathString(m_pDocument->StorageName(), &usName);
      pWithoutFile->SetNLSParameters(1, &usName);
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pWithoutFile),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      // The reason is looked up from the failed result and added only if it is a QKTMessage. It
      // was not created here, so it goes through the plain add call, while pWithoutFile, made
      // above, goes through the one that also releases.
      CATError* pReason = CATError::CATGetLastError(hrUpdate);
      if (pReason && pReason->IsAKindOf("QKTMessage"))
        QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialog(pReason),
                           "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    }
    // The update dialog that started the registration silenced the information list and shows
    // its messages itself: it takes them now, with the update's result. Without it the list
    // shows itself when it holds messages.
    const HRESULT hrDialog = QKTUpdateUISeam::UpdateDialog();
    QKT_CHECK_HR_TRACE(hrDialog, "QKTUpdateUISeam::UpdateDialog");
    if (hrDialog != S_OK) {
      // The test is for anything other than S_OK, so a success code such as S_FALSE also leads
      // here, and the list then shows itself if it holds messages.
      unsigned char bIsEmpty = 1;
      QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(&bIsEmpty),
                         "QKTRegisterClassAttrsDialog::Register -> QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty !");
    }
    SetVisibility(CATDlgHide);
    RequestDelayedDestruction();
  }
  CATCatch(CATError, pError) {
    // Unlike the return for faulty input, an error that gets here ends the dialog after it has
    // been shown.
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Serves the Cancel and Close buttons and the window's close button. Nothing is registered and the
// run is not continued; the father gets the notification that arrived.
void QKTRegisterClassAttrsDialog::Cancel(CATCommand*, CATNotification* iNotification, CATCommandClientData) {
  QKTDebugUtil debug("QKTRegisterDialog::Cancel", 0);
  RequestDelayedDestruction();
  if (GetFather() && iNotification) SendNotification(GetFather(), iNotification);
}

void QKTRegisterClassAttrsDialog::ReinvokeDependendMethods(CATCommand* iSendingCommand, CATNotification* iNotification,
                                                           CATCommandClientData iData) {
  QKTDebugUtil debug("QKTRegisterClassAttrsDialog::ReinvokeDependendMethods", 0);
  CATTry {
    if (m_pFormAttrListCont) m_pFormAttrListCont->ReinvokeDependendMethods(iSendingCommand, iNotification, iData);
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}
