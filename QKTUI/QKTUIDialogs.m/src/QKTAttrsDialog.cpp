// The attribute form dialog: a schema form filled from the PDM session attributes, and its
// standard buttons wired to the action of a derived dialog.
#include "QKTAttrsDialog.h"

#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgPushButton.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTDialogParent.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTPdmSessionUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The values read for one action; the lists only refer to them.
class AttrsDialogValues {
 public:
  AttrsDialogValues() = default;
  // The destructor deletes the value containers, so a copy would delete them a second time.
  AttrsDialogValues(const AttrsDialogValues&) = delete;
  AttrsDialogValues& operator=(const AttrsDialogValues&) = delete;
  // Runs when the object leaves scope in RunAction, also on the early return for missing required
  // attributes, so no exit there has to free the containers. PerformAction must therefore not keep
  // the pointers it is given.
  ~AttrsDialogValues() {
    for (int i = 1; i <= m_Values.Size(); i++) delete m_Values[i];
  }
  CATListValCATUnicodeString m_Names;
  CATListPtrQKTAttributeValuesContainer m_Values;
};

// Fills a grid row between two visible parts of the form: the content sits in rows 0, 2 and 4, the
// spacers in rows 1, 3 and 5. The label is a child of iParent, so callers can ignore the returned
// pointer.
CATDlgLabel* AttrsHiddenSpacer(CATDialog* iParent, int iRow) {
  CATDlgLabel* pSpacer = new CATDlgLabel(iParent, "empty", 0x100000);
  pSpacer->SetGridConstraints(iRow, 0, 1, 1, 30);
  pSpacer->SetVisibility(CATDlgHide);
  return pSpacer;
}

}  // namespace

QKTAttrsDialog::QKTAttrsDialog()
    : QKTDialog(QKTApplicationDocumentWindow(), "QKTAttrsDialog", 0x8040001),
      m_pFormAttrListCont(nullptr),
      m_pMainFrame(nullptr) {}

// The pointers are cleared and not deleted: the frame is a child of the dialog and the form
// container a child of the frame.
QKTAttrsDialog::~QKTAttrsDialog() {
  m_pFormAttrListCont = nullptr;
  m_pMainFrame = nullptr;
  m_usClassName = CATUnicodeString();
}

CATString QKTAttrsDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTAttrsDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 1);
}

// Builds the form first, then fills it, then wires the buttons. The first read of the form is
// needed for the attribute names; the values that come with it are replaced by the session's. The
// originals must be recorded after that fill: if a field built empty were recorded before it
// received "A" from the session, "A" would later pass for a user's edit, and RunAction would no
// longer refresh the field.
void QKTAttrsDialog::Build(QKTSchemaForm* ipSchemaForm) {
  QKTDebugUtil debug("QKTAttrsDialog::Build", 0);
  CATTry {
    m_pMainFrame = new CATDlgFrame(this, "QKTDialogMainFrame", 0x80001);
    m_pMainFrame->SetGridConstraints(0, 0, 1, 1, 30);
    const CATUnicodeString usHeading = CATMsgCatalog::BuildMessage("QKTAttrsDialog", "QKTAttrsDialog.Label", NULL, 0, "");
    CATDlgLabel* pHeading = new CATDlgLabel(m_pMainFrame, CATString(usHeading.ConvertToChar()), 0x100000);
    pHeading->SetGridConstraints(0, 0, 1, 1, 30);
    AttrsHiddenSpacer(m_pMainFrame, 1);
    m_pFormAttrListCont = new QKTFormAttrListCont(m_pMainFrame, ipSchemaForm, CATBaseUnknown_var());
    m_pFormAttrListCont->Build();
    m_pFormAttrListCont->SetGridConstraints(2, 0, 1, 1, 30);
    AttrsHiddenSpacer(m_pMainFrame, 3);

    unsigned char bRefresh = FALSE;
    QKT_CHECK_HR_THROW(QKTUserInterfaceUtil::GetRefreshButtonFlag(m_pFormAttrListCont, &bRefresh),
                       "QKTUserInterfaceUtil::GetRefreshButtonFlag");
    if (bRefresh) {
      // The button row exists when the form asks for a refresh button; otherwise rows 4 and 5 stay
      // unused.
      CATDlgFrame* pButtonsFrame = new CATDlgFrame(m_pMainFrame, "QKTButtonsFrame", 0x80001);
      pButtonsFrame->SetGridConstraints(4, 0, 1, 1, 4);
      const CATUnicodeString usButton = QKTDialogUtil::CenterButtonText(
          CATMsgCatalog::BuildMessage("QKTAttrsDialog", "QKTAttrsDialog.RefreshButton", NULL, 0, ""));
      CATDlgPushButton* pRefresh = new CATDlgPushButton(pButtonsFrame, CATString(usButton.ConvertToChar()), 0);
      pRefresh->SetGridConstraints(0, 0, 1, 1, 96);
      AttrsHiddenSpacer(m_pMainFrame, 5);
      // The click comes to the dialog, whose ReinvokeDependendMethods hands it on to the form
      // container.
      AddCallbackId(AddAnalyseNotificationCB(pRefresh, pRefresh->GetPushBActivateNotification(),
                                             static_cast<CATCommandMethod>(&QKTAttrsDialog::ReinvokeDependendMethods),
                                             NULL));
    }

    CATListValCATUnicodeString Names, CurrentValues, SessionValues;
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->GetDialogAttributeValues(&Names, &CurrentValues),
                       "m_pFormAttrListCont->GetDialogAttributeValues");
    QKT_CHECK_HR_THROW(QKTPdmSessionUtil::GetPdmSessionStringAttributes(Names, &SessionValues),
                       "QKTPdmSessionUtil::GetPdmSessionStringAttributes");
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->SetDialogAttributeValues(Names, SessionValues),
                       "m_pFormAttrListCont->SetDialogAttributeValues");
    // The values shown are the reference that tells the user's edits at OK and Apply.
    CATListPtrQKTDialogElementContainer Elements;
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->GetListOfDialogElements(Elements),
                       "m_pFormAttrListCont->GetListOfDialogElements");
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->SaveOriginalDialogValues(Elements),
                       "m_pFormAttrListCont->SaveOriginalDialogValues");
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->KeepShownValuesAsOriginal(Elements),
                       "m_pFormAttrListCont->KeepShownValuesAsOriginal");

    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                           static_cast<CATCommandMethod>(&QKTAttrsDialog::OkPressed), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaAPPLYNotification(),
                                           static_cast<CATCommandMethod>(&QKTAttrsDialog::ApplyPressed), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                           static_cast<CATCommandMethod>(&QKTAttrsDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCLOSENotification(),
                                           static_cast<CATCommandMethod>(&QKTAttrsDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTAttrsDialog::Cancel), NULL));
  }
  CATCatch(CATError, pError) {
    // The dialog is the whole of its command: a failure the user cannot read is still told, as
    // the command's failure.
    QKT_SHOW_COMMAND_FAILURE(pError);
    // Delayed because Build is still running as a member of this dialog and its caller still holds
    // the pointer.
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Shared by OK and Apply: refreshes the unedited fields from the session, collects the form's
// values, and hands them to PerformAction. The refresh has to come before the collection, or stale
// values would be sent. The dialog closes when ibCloseOnSuccess is set, PerformAction succeeds and
// it does not ask to keep the dialog open. After a failure the dialog stays, with the user's input
// in place.
void QKTAttrsDialog::RunAction(unsigned char ibCloseOnSuccess) {
  CATTry {
    // A field the user did not edit goes out as the session holds it now: another dialog may
    // have changed the session since this one was filled.
    CATListPtrQKTDialogElementContainer Unedited;
    unsigned char bFilled = TRUE;
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->GetUneditedDialogElements(&Unedited, &bFilled),
                       "m_pFormAttrListCont->GetUneditedDialogElements");
    if (!bFilled) return;  // nothing sent; a refused date has been told by its reader
    if (Unedited.Size() > 0) {
      // The names are gathered in the order of Unedited, so SessionValues[i] belongs to
      // Unedited[i].
      CATListValCATUnicodeString Names, SessionValues;
      for (QKTDialogElementContainer* pField : Unedited) Names.Append(pField->GetName());
      QKT_CHECK_HR_THROW(QKTPdmSessionUtil::GetPdmSessionStringAttributes(Names, &SessionValues),
                         "QKTPdmSessionUtil::GetPdmSessionStringAttributes");
      // Bounded by both lists: if the session returns fewer values than names, the remaining
      // fields keep what they show.
      for (int i = 1; i <= Unedited.Size() && i <= SessionValues.Size(); i++)
        QKT_CHECK_HR_THROW(Unedited[i]->SetWidgetValueString(SessionValues[i]), "pField->SetWidgetValueString");
      // The refreshed values become the new originals. Say a field showed "A" and the session now
      // holds "B": the field is set to "B", and with "A" still as its original the next Apply
      // would take "B" for a user's edit and stop following the session. Edited fields are not in
      // this list, so they keep their old originals and still count as edited.
      QKT_CHECK_HR_THROW(m_pFormAttrListCont->KeepShownValuesAsOriginal(Unedited),
                         "m_pFormAttrListCont->KeepShownValuesAsOriginal");
    }
    AttrsDialogValues Values;
    unsigned char bRequiredAttrsFilled = TRUE;
    QKT_CHECK_HR_THROW(QKTUserInterfaceUtil::GetAllDialogContainerAttributes(m_pFormAttrListCont, &Values.m_Names,
                                                                           &Values.m_Values, &bRequiredAttrsFilled,
                                                                           NULL, NULL),
                       "QKTUserInterfaceUtil::GetAllDialogContainerAttributes");
    if (!bRequiredAttrsFilled) return;  // nothing sent, nothing shown, the dialog stays
    unsigned char bKeepOpen = FALSE;
    QKT_CHECK_HR_THROW(PerformAction(Values.m_Names, Values.m_Values, &bKeepOpen), "PerformAction");
    if (ibCloseOnSuccess && !bKeepOpen) RequestDelayedDestruction();
  }
  // The user learns of every failure of the action, as of its command's.
  CATCatch(CATError, pError) { QKT_SHOW_COMMAND_FAILURE(pError); }
  CATEndTry;
}

// Closes the dialog after a successful action, unless PerformAction asked to keep it open.
void QKTAttrsDialog::OkPressed(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTAttrsDialog::OkPressed", 1);
  RunAction(TRUE);
}

// Leaves the dialog open even on success, so the user can go on editing; the next press compares
// against the originals as RunAction last left them.
void QKTAttrsDialog::ApplyPressed(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTAttrsDialog::ApplyPressed", 1);
  RunAction(FALSE);
}

// Serves Cancel, Close and the window's close box alike. PerformAction is not called, so edits
// made since the last Apply are dropped.
void QKTAttrsDialog::Cancel(CATCommand*, CATNotification* iNotification, CATCommandClientData) {
  QKTDebugUtil debug("QKTAttrsDialog::Cancel", 0);
  RequestDelayedDestruction();
  // The dialog is still alive here, as its destruction was only requested; the father is told so
  // that it can react to the closing.
  if (GetFather() && iNotification) SendNotification(GetFather(), iNotification);
}

void QKTAttrsDialog::ReinvokeDependendMethods(CATCommand* iFrom, CATNotification* iNotification,
                                              CATCommandClientData iData) {
  QKTDebugUtil debug("QKTAttrsDialog::ReinvokeDependendMethods", 0);
  CATTry {
    if (m_pFormAttrListCont) m_pFormAttrListCont->ReinvokeDependendMethods(iFrom, iNotification, iData);
  }
  // No action of the command ran here, so this is shown as a plain failure and the dialog stays
  // open.
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}
