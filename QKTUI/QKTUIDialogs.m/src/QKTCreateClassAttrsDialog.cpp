// The class attributes dialog: construction, the layout of its forms and buttons, and the small
// services the other parts of the dialog use.
#include "QKTCreateClassAttrsDialog.h"

#include "CATApplicationFrame.h"
#include "CATDlgCombo.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgPushButton.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTPartPicker.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The catalog in which ClassAttrsText looks up every text it returns.
const char kClassAttrsCatalog[] = "QKTCreateClassAttrsDialog";
// Host styles of the dialog, its frames and its labels.
const CATDlgStyle kClassAttrsDialogStyle = 0x8040001;
const CATDlgStyle kClassAttrsFrameStyle = 0x80001;
const CATDlgStyle kClassAttrsLabelStyle = 0x100000;

// Gives null when the host has no application frame, so the constructor can call this in its base
// initializer without a check of its own.
CATDialog* ClassAttrsParentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetApplicationDocument() : nullptr;
}

// The key doubles as the default message, so a text absent from the catalog shows as its key
// instead of as a blank. The parameter count follows the pointer: 1 with a parameter, 0 without,
// so a null pointer is never read as a parameter array.
CATUnicodeString ClassAttrsText(const char* iKey, const CATUnicodeString* ipParam = nullptr) {
  return CATMsgCatalog::BuildMessage(kClassAttrsCatalog, iKey, ipParam, ipParam ? 1 : 0, iKey);
}

}  // namespace

// Only stores its arguments; the widgets come from Build, which has to be called afterwards. Until
// then the frame and form pointers are null and the next free grid row is 0.
QKTCreateClassAttrsDialog::QKTCreateClassAttrsDialog(const CATUnicodeString& iusInternalClassName,
                                                     QKTCreationType iCreationType,
                                                     const QKTIRepNode_var& ispIRepNodeOnLeftObject,
                                                     const QKTIRepNode_var& ispIRepNodeOnRightObject,
                                                     const CATIProduct_var* pspIProductOnPsnInstanceNode)
    : QKTDialog(ClassAttrsParentWindow(), "QKTCreateClassAttrsDialog", kClassAttrsDialogStyle),
      m_pMainFrame(nullptr),
      m_NextGridRow(0),
      m_usInternalClassName(iusInternalClassName),
      m_pFormAttrListCont(nullptr),
      m_pCorrespondingPartFormAttrListCont(nullptr),
      m_CreationType(iCreationType),
      m_SelectedIndex(0),
      m_pButtonsFrame(nullptr),
      m_pCurrentSynchronizePartState(nullptr),
      m_pMainPsnNodeForSync(nullptr),
      m_pAuxPsnNodesForSync(nullptr),
      m_pAuxDrwNodesForSync(nullptr) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::QKTCreateClassAttrsDialog", 0);
  // The two nodes and the product matter only to a relation. For other creation types the
  // arguments are ignored and the members stay null, so callers may pass empty ones.
  if (m_CreationType == CREATE_RELATION) {
    m_spIRepNodeOnLeftObject = ispIRepNodeOnLeftObject;
    m_spIRepNodeOnRightObject = ispIRepNodeOnRightObject;
    QKT_CHECK_VAR_THROW(m_spIRepNodeOnLeftObject);
    QKT_CHECK_VAR_THROW(m_spIRepNodeOnRightObject);
    // Checked before the next statement dereferences it. This proves only that the pointer is
    // there; the product it points to may itself be null.
    QKT_ASSERT_THROW(pspIProductOnPsnInstanceNode != NULL);
    m_spIProductOnPsnInstanceNode = *pspIProductOnPsnInstanceNode;
  }
}

QKTCreateClassAttrsDialog::~QKTCreateClassAttrsDialog() {
  // A part picker still open for this dialog has nobody left to serve.
  QKTPartPickerSeam::OpenerEnded(this);
  // The frames and forms were created with this dialog or its main frame as parent, so the
  // pointers are only cleared here, not deleted.
  m_pMainFrame = m_pButtonsFrame = nullptr;
  m_pFormAttrListCont = m_pCorrespondingPartFormAttrListCont = nullptr;
}

// Names the resource file for each level of the class chain: 0 is this dialog, 1 its base
// QKTDialog, and higher levels go to CATDlgDialog, counted from its own 0. Level 3, for example,
// asks CATDlgDialog for level 1. A class put between these would need its own level and a larger
// offset.
CATString QKTCreateClassAttrsDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTCreateClassAttrsDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// Each call uses up one row of column 0, so the order of calls is the order from top to bottom.
// With a single form the title gets row 0, a hidden label row 1, the form row 2, the next hidden
// label row 3 and the buttons frame, if there is one, row 4.
void QKTCreateClassAttrsDialog::PlaceInNextRow(CATDialog* ipWidget, int iJustification) {
  ipWidget->SetGridConstraints(m_NextGridRow++, 0, 1, 1, iJustification);
}

// The label shows nothing but still uses up a row number. It needs the main frame as its parent,
// so it can be called only once Build has made that frame.
void QKTCreateClassAttrsDialog::AddHiddenLabel(const char* iName) {
  CATDlgLabel* pLabel = new CATDlgLabel(m_pMainFrame, iName, kClassAttrsLabelStyle);
  PlaceInNextRow(pLabel, CATDlgLeft);
  pLabel->SetVisibility(CATDlgHide);
}

// The steps depend on each other: the forms need the main frame, and the refresh flag, the
// instance name and the combo need the class form. The corresponding part's class name and node
// must be set before the call, since they decide which forms appear. Failures are shown here and
// not passed on, so a caller gets no result, while the dialog may already be due for destruction.
void QKTCreateClassAttrsDialog::Build() {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::Build", 0);
  CATTry {
    // 1. The node below which a context create puts the new object.
    if (m_CreationType == CONTEXT_CREATE_OBJECT)
      QKT_CHECK_HR_THROW(QKTUserInterfaceUtil::GetSelectedRepNode(&m_spISelectedRepNode),
                         "QKTUserInterfaceUtil::GetSelectedRepNode");
    // 2. The form the dialog shows.
    CATUnicodeString usActionName = "Create";
    if (m_CreationType == CONTEXT_CREATE_OBJECT) usActionName = "ContextCreate";
    if (m_CreationType == REGISTER_OBJECT) usActionName = "Register";

    // 3. The main frame.
    m_pMainFrame = new CATDlgFrame(this, "QKTCreateDialogMainFrame", kClassAttrsFrameStyle);
    m_pMainFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);

    // 4. The forms: the part form above the register form during a synchronization that has a
    // corresponding part class, else the class form alone.
    if (m_usCorrespondingPartPdmClassName.IsNull()) {
      // The form name follows the creation type here: ContextCreate, Register, or Create for the
      // rest. The empty node means that the form has no existing PDM object behind it.
      QKT_CHECK_HR_THROW(CreateClassAttributeFrame(m_usInternalClassName, usActionName, &m_pFormAttrListCont, 0,
                                                   QKTIPdmNode_var()),
                         "CreateClassAttributeFrame");
    } else {
      // With a corresponding part the form names are fixed, Create for the part and Register for
      // the class, whatever usActionName holds. The part node may be null; the part is then a new
      // one and its fields stay open for typing.
      QKT_CHECK_HR_THROW(CreateClassAttributeFrame(m_usCorrespondingPartPdmClassName, "Create",
                                                   &m_pCorrespondingPartFormAttrListCont, 0, m_spIPdmNodeOnPart),
                         "CreateClassAttributeFrame");
      // The 1 asks for a spacer row, which sets this form apart from the part form above it.
      QKT_CHECK_HR_THROW(CreateClassAttributeFrame(m_usInternalClassName, "Register", &m_pFormAttrListCont, 1,
                                                   QKTIPdmNode_var()),
                         "CreateClassAttributeFrame");
    }
    // A part the PDM holds already (the part of a new drawing, a part chosen for the file): its
    // form shows the part's values, which the synchronization leaves as they are, so nothing can
    // be typed there that would not reach the part.
    if (m_pCorrespondingPartFormAttrListCont && m_spIPdmNodeOnPart != NULL_var) {
      CATListPtrQKTDialogElementContainer PartFields;
      QKT_CHECK_HR_THROW(m_pCorrespondingPartFormAttrListCont->GetListOfDialogElements(PartFields),
                         "m_pCorrespondingPartFormAttrListCont->GetListOfDialogElements");
      // CATIA lists count from 1 to Size(). Entries without a widget are skipped, as there is
      // nothing to disable.
      for (int i = 1; i <= PartFields.Size(); i++)
        if (PartFields[i] && PartFields[i]->GetDialogElement())
          PartFields[i]->GetDialogElement()->SetSensitivity(CATDlgDisable);
    }
    // A form that could not be built (it told the user why) lacks fields: nothing is created from
    // it, and the dialog ends as after any failure of its build.
    if (m_pFormAttrListCont->BuildFailed() ||
        (m_pCorrespondingPartFormAttrListCont && m_pCorrespondingPartFormAttrListCont->BuildFailed())) {
      // Leaving at this point skips the registration of the OK and Apply callbacks below, so the
      // incomplete form cannot start a create while the dialog waits for its destruction.
      RequestDelayedDestruction();
      return;
    }
    // 5.
    AddHiddenLabel("empty");

    // 6. A refresh button when a field of the class form takes its values from a data source.
    unsigned char bRefresh = 0;
    QKT_CHECK_HR_THROW(QKTUserInterfaceUtil::GetRefreshButtonFlag(m_pFormAttrListCont, &bRefresh),
                       "QKTUserInterfaceUtil::GetRefreshButtonFlag");
    // 7. An insert button when the clipboard holds a node; a create form must be a part class's.
    unsigned char bInsert = 0;
    QKTIPdmNode_var spIPdmNodeOnClipboard;
    if (SUCCEEDED(QKTGlobVarsUtil::GetClipboardPdmNode(&spIPdmNodeOnClipboard)) && spIPdmNodeOnClipboard != NULL_var) {
      // ContextCreate and Register accept a clipboard node for any class; only the plain Create
      // form goes on to the class test.
      if (usActionName != "Create") {
        bInsert = 1;
      } else {
        CATListValCATUnicodeString PartClassNames;
        QKT_CHECK_HR_THROW(QKTSchemaUtil::GetPartClassNames(&PartClassNames), "QKTSchemaUtil::GetPartClassNames");
        // Locate gives the position counted from 1, or 0 when the name is not in the list. A class
        // found third gives 3 and so the button; a class that is no part class gives 0 and no
        // button.
        bInsert = PartClassNames.Locate(m_usInternalClassName) > 0 ? 1 : 0;
      }
    }
    // 8. The buttons frame.
    if (bInsert || bRefresh) {
      // Made only when at least one button goes into it. Otherwise m_pButtonsFrame stays null,
      // which SetButtonsSensitivity allows for.
      m_pButtonsFrame = new CATDlgFrame(m_pMainFrame, "QKTButtonsFrame", kClassAttrsFrameStyle);
      PlaceInNextRow(m_pButtonsFrame, CATDlgRight);
      // Counts only the buttons really made: with both, insert takes column 0 and refresh column
      // 1; refresh alone takes column 0, so no gap is left.
      int iColumn = 0;
      if (bInsert) {
        CATDlgPushButton* pInsert = new CATDlgPushButton(m_pButtonsFrame, "InsertFromClipButton");
        pInsert->SetTitle(ClassAttrsText("QKTCreateClassAttrsDialog.InsertFromClipButton"));
        pInsert->SetGridConstraints(0, iColumn++, 1, 1, 96);
        AddCallbackId(AddAnalyseNotificationCB(
            pInsert, pInsert->GetPushBActivateNotification(),
            [this](CATCommand* ipFrom, CATNotification* ipNotification, CATCommandClientData iData) {
              // The callback holds a plain pointer to the dialog, as the others registered in
              // Build do, so none of them may run once the dialog is gone.
              InsertAttributesFromClipboard(ipFrom, ipNotification, iData);
            }));
      }
      if (bRefresh) {
        CATDlgPushButton* pRefresh = new CATDlgPushButton(m_pButtonsFrame, "RefreshButton");
        pRefresh->SetTitle(QKTDialogUtil::CenterButtonText(ClassAttrsText("QKTCreateClassAttrsDialog.RefreshButton")));
        pRefresh->SetGridConstraints(0, iColumn, 1, 1, 96);
        AddCallbackId(AddAnalyseNotificationCB(
            pRefresh, pRefresh->GetPushBActivateNotification(),
            [this](CATCommand* ipFrom, CATNotification* ipNotification, CATCommandClientData iData) {
              ReinvokeDependendMethods(ipFrom, ipNotification, iData);
            }));
      }
      AddHiddenLabel("  ");
    }

    // 9. A suggested instance name for a relation.
    if (m_CreationType == CREATE_RELATION) {
      // A name that cannot be suggested leaves the field as the form filled it.
      (void)SetInstanceNameIfPossible();
    }

    // 10. The title (and the values the server asks for during a synchronization).
    BuildTitle();

    // 11. The dialog's buttons and its close box.
    CATCommandFunction OnOK = [this](CATCommand* ipFrom, CATNotification* ipNotification, CATCommandClientData iData) {
      // OK and Apply share this handler, so any difference between them has to be worked out from
      // the arguments passed on. Cancel, Close and the window's close box share the other one in
      // the same way.
      CreateOKAndApply(ipFrom, ipNotification, iData);
    };
    CATCommandFunction OnCancel = [this](CATCommand* ipFrom, CATNotification* ipNotification,
                                         CATCommandClientData iData) { Cancel(ipFrom, ipNotification, iData); };
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(), OnOK));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaAPPLYNotification(), OnOK));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(), OnCancel));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCLOSENotification(), OnCancel));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(), OnCancel));

    // 12. The combo of the corresponding part selects its line again; a duplication fixes the
    // part, so its combo answers nothing.
    CATDlgCombo* pCombo = nullptr;
    if (SUCCEEDED(GetCorrespondingPartComboBoxPtr(&pCombo)) && pCombo) {
      // Done before the select callback is registered below, so restoring the line cannot run
      // SelectCorrespondingPartCallback. The index is 0, the first line, unless it was changed
      // after construction.
      pCombo->SetSelect(m_SelectedIndex, 0);
      QKTIPdmNode_var spTargetPart;
      (void)QKTGlobVarsUtil::GetPdmNodesForDuplicate(NULL, NULL, &spTargetPart, NULL);  // always succeeds
      if (spTargetPart == NULL_var) {
        AddCallbackId(AddAnalyseNotificationCB(
            pCombo, pCombo->GetComboSelectNotification(),
            [this](CATCommand* ipFrom, CATNotification* ipNotification, CATCommandClientData iData) {
              SelectCorrespondingPartCallback(ipFrom, ipNotification, iData);
            }));
      }
    }
  }
  CATCatch(CATError, pError) {
    // Errors thrown by the checks above end here, possibly with only some of the widgets made. The
    // destruction is delayed because Build is still running on this object.
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Adds one titled form below what the main frame already holds. Failed schema lookups are thrown,
// not returned, so a caller needs a CATTry around the call as well as a check of the result. The
// output pointer is set before the form is built, so it may refer to a form whose build failed;
// Build asks BuildFailed for that afterwards.
HRESULT QKTCreateClassAttrsDialog::CreateClassAttributeFrame(const CATUnicodeString& iusInternalClassName,
                                                             const CATUnicodeString& iusFormName,
                                                             QKTFormAttrListCont** ppFormAttrListCont,
                                                             unsigned char ibAddSpacer,
                                                             const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::CreateClassAttributeFrame", 0);
  QKT_ASSERT(iusInternalClassName != "");
  QKT_ASSERT(ppFormAttrListCont != NULL);
  QKT_ASSERT(m_pMainFrame != NULL);
  if (ibAddSpacer) AddHiddenLabel("empty");

  CATUnicodeString usNlsClassName;
  QKT_CHECK_HR_THROW(QKTSchemaUtil::GetNlsClassName(iusInternalClassName, &usNlsClassName),
                     "QKTSchemaUtil::GetNlsClassName");
  CATDlgLabel* pTitle = new CATDlgLabel(m_pMainFrame, "CreateLabel", kClassAttrsLabelStyle);
  pTitle->SetTitle(ClassAttrsText("QKTCreateClassAttrsDialog.CreateLabel", &usNlsClassName));
  PlaceInNextRow(pTitle, CATDlgLeft);
  AddHiddenLabel("empty");

  unsigned char bIsDefined = 0;
  QKTSchemaNode* pSchemaNode = NULL;
  QKT_CHECK_HR_THROW(QKTSchemaUtil::PdmClassIsDefined(iusInternalClassName, &bIsDefined, &pSchemaNode),
                     "QKTSchemaUtil::PdmClassIsDefined");
  // The class must be known to the schema and have a form of the requested name. Both are checked
  // before the form container is made, since it is built from that schema form.
  QKT_ASSERT_THROW(bIsDefined);
  QKT_ASSERT_THROW(pSchemaNode != NULL);
  QKTSchemaForm* pSchemaForm = NULL;
  QKT_CHECK_HR_THROW(pSchemaNode->GetFormPtr(iusFormName, &pSchemaForm), "pSchemaNode->GetFormPtr");
  QKT_ASSERT_THROW(pSchemaForm != NULL);

  *ppFormAttrListCont = new QKTFormAttrListCont(m_pMainFrame, pSchemaForm, ispIPdmNode);
  (*ppFormAttrListCont)->SetClassName(iusInternalClassName);
  (*ppFormAttrListCont)->Build();
  // The form takes its row only now, after the title and the hidden label, which keeps it below
  // them. It is attached on all sides so that it can grow with the frame.
  PlaceInNextRow(*ppFormAttrListCont, CATDlgAllSides);
  QKT_RETURN_OK;
}

// The answer comes from the class form alone; the corresponding part's form is not counted. The
// form must exist, so this belongs after Build.
HRESULT QKTCreateClassAttrsDialog::HasAttributes(unsigned char* pbHasAttributes) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::HasAttributes", 0);
  QKT_ASSERT(pbHasAttributes != NULL);
  QKT_ASSERT(m_pFormAttrListCont != NULL);
  CATListPtrQKTDialogElementContainer Elements;
  // The call needs these two outputs, but the answer rests on the number of elements only: a form
  // with an empty required field still has attributes.
  unsigned char bRequiredAttrsFilled = 1;
  CATUnicodeString usMissingAttrName;
  QKT_CHECK_HR(m_pFormAttrListCont->GetAllDialogAttributes(&Elements, &bRequiredAttrsFilled, &usMissingAttrName),
               "m_pFormAttrListCont->GetAllDialogAttributes");
  *pbHasAttributes = Elements.Size() > 0 ? 1 : 0;
  CATUnicodeString usCount;
  usCount.BuildFromNum(Elements.Size());
  QKT_TRACE("QKTCreateClassAttrsDialog::HasAttributes -> ListOfDialogElements.Size():" + usCount +
            (*pbHasAttributes ? " -> has attributes" : " -> does not have attributes"));
  QKT_RETURN_OK;
}

// Changes the name list in place. The lists run in parallel, entry i of one belonging to entry i
// of the other, hence the check for equal sizes. If an entry fails, the names before it are
// already replaced, so the list should not be used after a failure.
HRESULT QKTCreateClassAttrsDialog::CheckForEmbeddedAttributes(const CATListPtrQKTAttributeValuesContainer& AttrValuesList,
                                                              CATListValCATUnicodeString* pAttrNameList) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::CheckForEmbeddedAttributes", 0);
  QKT_ASSERT(pAttrNameList != NULL);
  QKT_ASSERT(pAttrNameList->Size() == AttrValuesList.Size());
  for (int i = 1; i <= AttrValuesList.Size(); i++) {
    QKTAttributeValuesContainer* pAttrValCont = AttrValuesList[i];
    QKT_ASSERT(pAttrValCont != NULL);
    CATUnicodeString usEmbeddedObjAttr, usEmbeddedAttribute;
    QKT_CHECK_HR(pAttrValCont->GetEmbeddedInformation(&usEmbeddedObjAttr, &usEmbeddedAttribute),
                 "pAttrValCont->GetEmbeddedInformation");
    // An entry with no embedded attribute keeps its name. If only the second of three entries has
    // one, only the second name changes and the order stays the same.
    if (usEmbeddedAttribute.IsNull()) continue;
    QKT_TRACE("QKTCreateClassAttrsDialog::CheckForEmbeddedAttributes -> embedded attribute, replacing [" +
              (*pAttrNameList)[i] + "] with [" + usEmbeddedAttribute + "]");
    (*pAttrNameList)[i] = usEmbeddedAttribute;
  }
  QKT_RETURN_OK;
}

// A failure is an ordinary answer here: it means that the form has no such combo, and callers then
// skip their combo work. The output is written only on success, so callers should set their
// pointer to null beforehand.
HRESULT QKTCreateClassAttrsDialog::GetCorrespondingPartComboBoxPtr(CATDlgCombo** ppDlgCombo) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::GetCorrespondingPartComboBoxPtr", 0);
  QKT_ASSERT(ppDlgCombo != NULL);
  if (!m_pFormAttrListCont) QKT_RETURN_FAIL;
  CATListPtrQKTDialogElementContainer Elements;
  if (FAILED(m_pFormAttrListCont->GetSpecialDialogElements(QKTSpecialAttrInfoText, 0, &Elements, "CorrespondingPart")) ||
      Elements.Size() == 0)
    QKT_RETURN_FAIL;
  // Only the first match counts; index 1 is the start of a CATIA list.
  QKTDialogElementContainer* pDialogElementContainer = Elements[1];
  QKT_ASSERT(pDialogElementContainer != NULL);
  CATDialog* pDialog = pDialogElementContainer->GetDialogElement();
  QKT_ASSERT(pDialog != NULL);
  const CATUnicodeString usWidgetType = pDialogElementContainer->GetWidgetType();
  const CATUnicodeString usDialogName = pDialog->GetName().CastToCharPtr();
  QKT_TRACE("QKTCreateClassAttrsDialog::Build -> usWidgetType:'" + usWidgetType + "'");
  QKT_TRACE("QKTCreateClassAttrsDialog::Build -> dialog name:'" + usDialogName + "'");
  CATDlgCombo* pCombo = dynamic_cast<CATDlgCombo*>(pDialog);
  // All three must hold: the declared widget type, the widget's name and its actual class. The
  // cast guards against a container that calls itself a ComboBox but holds another kind of widget.
  if (usWidgetType != "ComboBox" || usDialogName != "QktCorrespondingPart" || !pCombo) QKT_RETURN_FAIL;
  *ppDlgCombo = pCombo;
  QKT_RETURN_OK;
}

// Runs from the refresh button. An error is shown and goes no further, so it does not escape into
// the host's notification handling; unlike a failure in Build, it leaves the dialog open.
void QKTCreateClassAttrsDialog::ReinvokeDependendMethods(CATCommand* ipFrom, CATNotification* ipNotification,
                                                         CATCommandClientData iData) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::ReinvokeDependendMethods", 0);
  CATTry {
    // Only the class form: the part form has no refresh of its own.
    if (m_pFormAttrListCont) m_pFormAttrListCont->ReinvokeDependendMethods(ipFrom, ipNotification, iData);
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

// Switches the insert and refresh buttons together through their frame, then OK, Apply and Close
// one by one. Cancel is not among them and keeps its state, and the form fields are not touched
// either.
void QKTCreateClassAttrsDialog::SetButtonsSensitivity(CATULong iState) {
  if (m_pButtonsFrame) m_pButtonsFrame->SetSensitivity(iState);
  SetButtonSensitivity(CATDlgDialog::OK, iState);
  SetButtonSensitivity(CATDlgDialog::Apply, iState);
  SetButtonSensitivity(CATDlgDialog::Close, iState);
}
