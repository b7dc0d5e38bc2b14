// The create-relation dialog: the pair of a paste, the applicable relation classes, the relation.
#include "QKTCreateRelationDialog.h"

#include "CATDlgContainer.h"
#include "CATDlgFrame.h"
#include "CATDlgSelectorList.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTCacheModeUtil.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTCreateRelationNotif.h"
#include "QKTDebugUtil.h"
#include "QKTDialogParent.h"
#include "QKTDialogAttributeList.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNode.h"
#include "QKTPromptUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"
#include "QKTUIDialogSeams.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The creator the application services call on first demand: a built dialog, or the failure of
// its build (the half-built dialog is destroyed).
HRESULT CreateAndBuildCreateRelationDialog(QKTCreateRelationDialog** oppDialog) {
  // The caller has to test the HRESULT before it uses the pointer: *oppDialog is written only
  // after Build has succeeded and keeps its old value on the failure path.
  QKTDebugUtil debug("QKTCreateRelationDialog::CreateAndBuildCreateRelationDialog", 0);
  QKT_ASSERT(oppDialog != NULL);
  QKTCreateRelationDialog* pDialog = new QKTCreateRelationDialog();
  const HRESULT hr = pDialog->Build();
  if (FAILED(hr)) {
    CATDialog::Destroy(pDialog);
    return hr;
  }
  *oppDialog = pDialog;
  QKT_RETURN_OK;
}

// The paste's notification reaches the dialog as every notification does: sent to it by the
// sender and analysed by its AnalyseNotification.
HRESULT DeliverToCreateRelationDialog(QKTCreateRelationDialog* ipDialog, CATCommand* ipSender, QKTCreateRelationNotif* ipNotification) {
  QKTDebugUtil debug("QKTCreateRelationDialog::DeliverToCreateRelationDialog", 0);
  QKT_ASSERT(ipDialog != NULL);
  QKT_ASSERT(ipSender != NULL);
  QKT_ASSERT(ipNotification != NULL);
  ipSender->SendNotification(ipDialog, ipNotification);
  QKT_RETURN_OK;
}

// The library registers the dialog with the application services when it loads.
const bool s_CreateRelationDialogRegistered = (QKTCreateRelationDialog::RegisterWithApplicationServices(), true);

}  // namespace

// Runs during static initialisation, through s_CreateRelationDialogRegistered, so it does no more
// than hand over two function pointers. The dialog itself is created later, when the application
// services call the registered creator.
void QKTCreateRelationDialog::RegisterWithApplicationServices() {
  // The set is read, changed in one member and written back, so callbacks that other dialogs have
  // registered stay in place. Starting from a fresh QKTUIDialogCallbacks would drop them.
  QKTUIDialogCallbacks callbacks = QKTUIDialogSeams::GetCallbacks();
  callbacks.CreateCreateRelationDialog = &CreateAndBuildCreateRelationDialog;
  (void)QKTUIDialogSeams::SetCallbacks(callbacks);  // the previous set is the one just copied
  (void)QKTRepTreeUtil::SetCreateRelationDelivery(&DeliverToCreateRelationDialog);
}

// The widgets are left to Build, which can answer a failure where a constructor cannot. Until
// Build has run, the three widget pointers are null, and CreateRelation tests for that.
QKTCreateRelationDialog::QKTCreateRelationDialog()
    : QKTDialog(QKTApplicationDocumentWindow(), "QKTCreateRelationDialog", 0x10248001),
      m_pDlgContainer(nullptr),
      m_pDlgFrame(nullptr),
      m_pDlgSelectorList(nullptr),
      m_NumberOfRelations(0) {}

QKTCreateRelationDialog::~QKTCreateRelationDialog() {
  // Reported from the destructor so that each way out is covered, be it a delayed destruction
  // after Close or the Destroy that follows a failed Build.
  QKTUIDialogSeams::CreateRelationDialogDestroyed(this);
  m_pDlgContainer = nullptr;
  m_pDlgFrame = nullptr;
  m_pDlgSelectorList = nullptr;
}

// Level 0 names this class's own resources and level 1 those of QKTDialog. Higher levels continue
// in CATDlgDialog, counted from 0 again: 2 becomes 0, 3 becomes 1. A class put between this one
// and CATDlgDialog would need a level of its own here and a larger offset.
CATString QKTCreateRelationDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTCreateRelationDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

HRESULT QKTCreateRelationDialog::Build() {
  QKTDebugUtil debug("QKTCreateRelationDialog::Build", 0);
  // Read before a widget is made, because FillList translates the display names through this
  // catalog. Without its name the build fails and the creator destroys the dialog.
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaCatalogName(&m_usCatalogName),
               "QKTSchemaUtil::GetCurrentSchemaCatalogName");
  // Each widget takes the previous one as its parent: dialog, frame, container, list.
  m_pDlgFrame = new CATDlgFrame(this, "Frame", 0x40000);
  m_pDlgContainer = new CATDlgContainer(m_pDlgFrame, "Container", 1);
  m_pDlgContainer->SetRectDimensions(1, 1, 80, 195);
  m_pDlgSelectorList = new CATDlgSelectorList(m_pDlgContainer, "QKTCreateRelationDialog", 0);
  m_pDlgSelectorList->SetGridConstraints(0, 0, 1, 1, 30);
  m_pDlgSelectorList->SetVisibleTextHeight(5);
  m_pDlgSelectorList->SetVisibleTextWidth(10);
  SetRectDimensions(-10, -10, 120, 200);
  // The handler hangs on the list's selection, so a selection that AnalyseNotification sets itself
  // takes the same path as a choice of the user. AddCallbackId records the id for removal in the
  // destructor of QKTDialog.
  AddCallbackId(AddAnalyseNotificationCB(m_pDlgSelectorList, m_pDlgSelectorList->GetListSelectNotification(),
                                         static_cast<CATCommandMethod>(&QKTCreateRelationDialog::CreateRelation),
                                         NULL));
  // The three ways to leave without choosing a relation share one handler, so the note about a
  // newly made instance appears whichever of them is used.
  AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                         static_cast<CATCommandMethod>(&QKTCreateRelationDialog::Cancel), NULL));
  AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCLOSENotification(),
                                         static_cast<CATCommandMethod>(&QKTCreateRelationDialog::Cancel), NULL));
  AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                         static_cast<CATCommandMethod>(&QKTCreateRelationDialog::Cancel), NULL));
  QKT_RETURN_OK;
}

// Fills the visible list and m_ListOfRelationNames in step: row r of the list, counted from 0,
// shows the class stored at position r + 1. With three classes, row 2 belongs to name 3.
// CreateRelation relies on this pairing, so lines must not be sorted, skipped or added on one side
// alone.
HRESULT QKTCreateRelationDialog::FillList(const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                          const QKTIRepNode_var& spIRepNodeOnRightObject,
                                          CATDlgSelectorList* pDlgSelectorList) {
  QKTDebugUtil debug("QKTCreateRelationDialog::FillList", 0);
  QKT_ASSERT(pDlgSelectorList != NULL);
  QKT_CHECK_VAR(spIRepNodeOnLeftObject);
  QKT_CHECK_VAR(spIRepNodeOnRightObject);
  // What an earlier paste left is dropped before the node look-ups. If one of them fails, the list
  // is empty and the count is 0, and no class of the previous pair can be chosen for the new one.
  pDlgSelectorList->ClearLine();
  m_ListOfRelationNames.RemoveAll();
  m_NumberOfRelations = 0;
  QKTIPdmNode_var spIPdmNodeOnLeft, spIPdmNodeOnRight;
  QKT_CHECK_HR(spIRepNodeOnLeftObject->GetPdmNode(&spIPdmNodeOnLeft, 1, NULL), "spIRepNodeOnLeftObject->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNodeOnLeft);
  CATUnicodeString usLeftClassName, usRightClassName;
  QKT_CHECK_HR(spIPdmNodeOnLeft->GetClassName(&usLeftClassName), "spIPdmNodeOnLeft->GetClassName");
  QKT_CHECK_HR(spIRepNodeOnRightObject->GetPdmNode(&spIPdmNodeOnRight, 1, NULL), "spIRepNodeOnRightObject->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNodeOnRight);
  QKT_CHECK_HR(spIPdmNodeOnRight->GetClassName(&usRightClassName), "spIPdmNodeOnRight->GetClassName");
  CATListValCATUnicodeString DisplayNames;
  // The two result lists are read as parallel: entry i of both describes the same relation class.
  QKT_CHECK_HR(QKTSchemaUtil::GetApplicableRelations(usLeftClassName, usRightClassName, &m_ListOfRelationNames,
                                                     &DisplayNames),
               "QKTSchemaUtil::GetApplicableRelations");
  // The display names serve as message keys and are translated here. The class names themselves
  // stay untranslated in m_ListOfRelationNames, since the schema and the creation calls work with
  // those.
  for (int i = 1; i <= DisplayNames.Size(); i++)
    pDlgSelectorList->SetLine(CATMsgCatalog::BuildMessage(m_usCatalogName.ConvertToChar(),
                                                          DisplayNames[i].ConvertToChar(), NULL, 0, ""),
                              -1, CATDlgDataAdd);
  // Set last, so a count above 0 means that the list was filled to its end.
  m_NumberOfRelations = DisplayNames.Size();
  QKT_RETURN_OK;
}

// Takes the pair out of a QKTCreateRelationNotif, fills the list and decides whether the user has
// to choose. One applicable class is selected at once; with several the list is shown, and with
// none an empty list is shown, which leaves the user the Cancel path. Notifications of another
// name go on to the father, and so does one whose handling failed.
CATNotifPropagationMode QKTCreateRelationDialog::AnalyseNotification(CATCommand* ipFromClient,
                                                                     CATNotification* ipNotification) {
  QKTDebugUtil debug("QKTCreateRelationDialog::AnalyseNotification", 0);
  CATTry {
    QKT_ASSERT_THROW(ipNotification != NULL);
    if (ipNotification->GetNotificationName() != "QKTCreateRelationNotif") return CATNotifTransmitToFather;
    QKTCreateRelationNotif* pNotif = dynamic_cast<QKTCreateRelationNotif*>(ipNotification);
    QKT_ASSERT_THROW(pNotif != NULL);
    // The new pair is checked before it replaces the pair of an earlier paste: a refused paste
    // leaves the dialog, its list and its pair as they were.
    QKTIRepNode_var spIRepNodeOnLeft, spIRepNodeOnRight;
    CATIProduct_var spIProductOnPsnInstanceNode;
    QKT_CHECK_HR_THROW(pNotif->GetLeftAndRightObject(&spIRepNodeOnLeft, &spIRepNodeOnRight), "GetLeftAndRightObject");
    QKT_CHECK_HR_THROW(pNotif->GetPsnInstanceNode(&spIProductOnPsnInstanceNode), "GetPsnInstanceNode");
    QKT_CHECK_HR_THROW(QKTRepTreeUtil::CheckForCreateRelation(spIRepNodeOnLeft, spIRepNodeOnRight),
                       "QKTRepTreeUtil::CheckForCreateRelation");
    m_spIRepNodeOnLeftObject = spIRepNodeOnLeft;
    m_spIRepNodeOnRightObject = spIRepNodeOnRight;
    m_spIProductOnPsnInstanceNode = spIProductOnPsnInstanceNode;
    const HRESULT hrFill = FillList(m_spIRepNodeOnLeftObject, m_spIRepNodeOnRightObject, m_pDlgSelectorList);
    if (FAILED(hrFill)) {
      // A list half filled offers nothing the user could choose safely: the dialog ends.
      Close();
      // hrFill is known to be a failure at this point, so this throws and the catch below shows
      // the error.
      QKT_CHECK_HR_THROW(hrFill, "FillList");
    }
    if (m_NumberOfRelations == 1) {
      // The one applicable class is taken without showing the list: its selection runs
      // CreateRelation, which ends the dialog (destroyed only when this event ends).
      SetVisibility(CATDlgHide);
      const int iFirst = 0;
      // An old selection is cleared first so that exactly one line is selected afterwards;
      // CreateRelation ignores a different count.
      m_pDlgSelectorList->ClearSelect();
      m_pDlgSelectorList->SetSelect(&iFirst, 1, 1);
    } else {
      SetVisibility(CATDlgShow);
    }
    return CATNotifDontTransmitToFather;
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    return CATNotifTransmitToFather;
  }
  CATEndTry;
}

// Turns the selected line into a relation: the pair is validated for the class, then the schema is
// asked for a "Create" form. With a form the attribute dialog takes over, without one the relation
// is created here. Once a line counts as chosen, success, refusal and failure all end in Close.
void QKTCreateRelationDialog::CreateRelation(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTCreateRelationDialog::CreateRelation", 0);
  // Only a selection of exactly one line chooses a relation; a deselection changes nothing.
  if (!m_pDlgSelectorList || m_pDlgSelectorList->GetSelectCount() != 1) return;
  // List rows count from 0 and m_ListOfRelationNames from 1, hence the + 1 on the row. With three
  // classes, rows 0 to 2 pass the range check and read names 1 to 3.
  CATTry {
    int iRow = -1;
    QKT_ASSERT_THROW(m_pDlgSelectorList->GetSelect(&iRow, 1) == 1);
    QKT_ASSERT_THROW(iRow >= 0 && iRow < m_ListOfRelationNames.Size());
    const CATUnicodeString usRelationClassName = m_ListOfRelationNames[iRow + 1];

    unsigned char bAllowed = 0;
    CATError* pRefusal = NULL;
    QKT_CHECK_HR_THROW(QKTRepTreeUtil::ValidateForCreateRelation(usRelationClassName, m_spIRepNodeOnLeftObject,
                                                                 m_spIRepNodeOnRightObject, &bAllowed, &pRefusal),
                       "QKTRepTreeUtil::ValidateForCreateRelation");
    if (!bAllowed) {
      // A refusal has to bring its reason, because that error is what the user gets to see.
      QKT_ASSERT_THROW(pRefusal != NULL);
      // Thrown so that a refusal takes the route of a failure: the dialog closes and the reason is
      // shown.
      CATThrow(pRefusal);
    }
    QKTSchemaRelation* pSchemaRelation = NULL;
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetSchemaRelationPtr(usRelationClassName, &pSchemaRelation),
                       "QKTSchemaUtil::GetSchemaRelationPtr");
    QKT_ASSERT_THROW(pSchemaRelation != NULL);
    QKTSchemaForm* pCreateForm = NULL;
    if (SUCCEEDED(pSchemaRelation->GetFormPtr("Create", &pCreateForm)) && pCreateForm) {
      // At this point the attribute dialog has merely been opened; the relation is not yet created
      // by this method, so the property check of the other branch is not run here.
      QKT_CHECK_HR_THROW(OpenClassAttributesDialog(usRelationClassName), "OpenClassAttributesDialog");
    } else {
      // Reached when the class has no "Create" form and also when GetFormPtr fails: both mean that
      // there is nothing to ask the user. The empty list states that no attribute values were
      // given.
      QKTDialogAttributeList NoAttributes;
      const HRESULT hrCreate = QKTRepTreeUtil::CreateRelationAndUpdateRep(
          usRelationClassName, m_spIRepNodeOnLeftObject, m_spIRepNodeOnRightObject, &m_spIProductOnPsnInstanceNode,
          NoAttributes);
      if (FAILED(hrCreate)) {
        // Reported here; the dialog ends all the same, as after a creation.
        CATTry { QKT_CHECK_HR_THROW(hrCreate, "QKTRepTreeUtil::CreateRelationAndUpdateRep"); }
        // The inner block turns the HRESULT into an error that can be shown and keeps it from the
        // outer catch, so the normal Close below still runs.
        CATCatch(CATError, pCreateError) { QKT_SHOW_FAILURE(pCreateError); }
        CATEndTry;
      } else {
        // A failure here goes to the outer catch and is shown, although the relation itself has
        // been created by then.
        QKT_CHECK_HR_THROW(CheckCatiaPropertiesAfterSync(), "QKTCacheModeUtil::CheckCatiaPropertiesAfterSync");
      }
    }
    Close();
  }
  CATCatch(CATError, pError) {
    // The dialog ends after a failure too, so that no dialog stays open that nobody holds.
    Close();
    QKT_SHOW_FAILURE(pError);
  }
  CATEndTry;
  // Runs after success, refusal and failure alike, to show what the calls above left in the
  // information list. A failure of this step is just traced, since the dialog has already been
  // closed.
  unsigned char bIsEmpty = 1;
  QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(&bIsEmpty),
                     "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
}

// Ends the dialog without a relation. If the paste brought a product instance, a box then tells
// the user its name. Close comes first, so a failure to read the name cannot keep the dialog open;
// the members are still usable because the destruction is delayed.
void QKTCreateRelationDialog::Cancel(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTCreateRelationDialog::Cancel", 0);
  CATTry {
    Close();
    if (!!m_spIProductOnPsnInstanceNode) {
      CATUnicodeString usInstanceName;
      QKT_CHECK_HR_THROW(m_spIProductOnPsnInstanceNode->GetPrdInstanceName(usInstanceName), "GetPrdInstanceName");
      QKT_CHECK_HR_THROW(
          QKTPromptUtil::ConfirmBoxOK(CATMsgCatalog::BuildMessage("QKTUserPrompts", "Attention", NULL, 0, ""),
                                      CATMsgCatalog::BuildMessage("QKTUserPrompts", "ConfirmNewPsnElementOK",
                                                                  &usInstanceName, 1, "")),
          "QKTPromptUtil::ConfirmBoxOK");
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

// Passes the class and the stored pair to a new attribute dialog. S_OK means that this dialog was
// opened, not that a relation exists.
HRESULT QKTCreateRelationDialog::OpenClassAttributesDialog(const CATUnicodeString& iusRelationClassName) {
  QKTDebugUtil debug("QKTCreateRelationDialog::OpenClassAttributesDialog", 0);
  QKTCreateClassAttrsDialog* pCreateDialogWindow =
      new QKTCreateClassAttrsDialog(iusRelationClassName, CREATE_RELATION, m_spIRepNodeOnLeftObject,
                                    m_spIRepNodeOnRightObject, &m_spIProductOnPsnInstanceNode);
  QKT_ASSERT(pCreateDialogWindow != NULL);
  pCreateDialogWindow->Build();
  pCreateDialogWindow->SetVisibility(CATDlgShow);
  QKT_RETURN_OK;
}

HRESULT QKTCreateRelationDialog::CheckCatiaPropertiesAfterSync() {
  QKTDebugUtil debug("QKTCreateRelationDialog::CheckCatiaPropertiesAfterSync", 0);
  return QKTCacheModeUtil::CheckCatiaPropertiesAfterSync();
}

// The common end for a choice, a cancel and a failed list. The destruction is only requested, so
// callers may go on using members until their event ends. The global object is then told to forget
// the pointer, so that a later paste is not sent to a dialog about to go. Failures are traced and
// not thrown, which lets catch blocks call this.
void QKTCreateRelationDialog::Close() {
  QKTDebugUtil debug("QKTCreateRelationDialog::Close", 0);
  RequestDelayedDestruction();
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  if (!!spIGlobal) QKT_CHECK_HR_TRACE(spIGlobal->SetCreateRelationDialogPtrToNull(), "SetCreateRelationDialogPtrToNull");
}
