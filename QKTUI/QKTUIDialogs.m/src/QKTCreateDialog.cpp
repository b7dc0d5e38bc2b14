// The create dialog: the creatable object classes of the schema, handed to the class-attribute
// dialog.
#include "QKTCreateDialog.h"

#include "CATDlgFrame.h"
#include "CATDlgSelectorList.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDebugUtil.h"
#include "QKTDialogParent.h"
#include "QKTFailureChecks.h"
#include "QKTSchema.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"

// Offers the schema's classes that support the "Create" action in a list and passes the chosen one
// to a QKTCreateClassAttrsDialog. The constructor only sets null pointers, so Build must run
// before the list can be used; it fills the list widget and the class name list in step, and the
// selected row later picks the name. OK and activating a row lead to the same handler, which
// builds the attributes dialog, then hides this one and requests its destruction. The attributes
// dialog is shown if it has fields to fill, otherwise its OK handler is called directly.
QKTCreateDialog::QKTCreateDialog()
    : QKTDialog(QKTApplicationDocumentWindow(), "QKTCreateDialog", 0x2000001),
      m_pSchema(nullptr),
      m_pMainFrame(nullptr),
      m_pClassesFrame(nullptr),
      m_pDlgSelectorList(nullptr) {}

// Only lets go of the pointers: the frames and the list were created as children of this dialog,
// and the schema was fetched, not created, so nothing is deleted here.
QKTCreateDialog::~QKTCreateDialog() {
  m_ListOfClassNames.RemoveAll();
  m_pSchema = nullptr;
  m_pMainFrame = m_pClassesFrame = nullptr;
  m_pDlgSelectorList = nullptr;
}

// Resource lookup goes from this class to its bases: level 0 gives this dialog's own file, level 1
// that of QKTDialog, and from level 2 on CATDlgDialog answers with its own count restarted, so
// level 3 asks it for level 1.
CATString QKTCreateDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTCreateDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// Gives the 0-based row only when exactly one line is selected; no list yet, no selection, several
// selected lines or a failed read all give -1, so callers need to test only for a negative value.
int QKTCreateDialog::SelectedLine() const {
  if (!m_pDlgSelectorList || m_pDlgSelectorList->GetSelectCount() != 1) return -1;
  int iRow = -1;
  return m_pDlgSelectorList->GetSelect(&iRow, 1) == 1 ? iRow : -1;
}

void QKTCreateDialog::Build() {
  QKTDebugUtil debug("QKTCreateDialog::Build", 0);
  CATTry {
    // The ways out first: whatever happens while the list is filled, the dialog can be closed.
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                           static_cast<CATCommandMethod>(&QKTCreateDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCLOSENotification(),
                                           static_cast<CATCommandMethod>(&QKTCreateDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTCreateDialog::Cancel), NULL));

    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetCurrentSchemaPtr(&m_pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
    QKT_ASSERT_THROW(m_pSchema != NULL);

    m_pMainFrame = new CATDlgFrame(this, "QKTMainFrame", 0x80001);
    m_pMainFrame->SetGridConstraints(0, 0, 1, 1, 30);
    const CATUnicodeString usFrameTitle =
        CATMsgCatalog::BuildMessage("QKTCreateDialog", "CreateClassesFrameTitle", NULL, 0, "");
    m_pClassesFrame = new CATDlgFrame(m_pMainFrame, CATString(usFrameTitle.ConvertToChar()), 1);
    m_pClassesFrame->SetGridConstraints(0, 0, 1, 1, 30);
    m_pDlgSelectorList = new CATDlgSelectorList(m_pClassesFrame, "QKTCreateList", 0);
    m_pDlgSelectorList->SetGridConstraints(0, 0, 1, 1, 30);

    int iWidth = 20;
    for (int i = 1; i <= m_pSchema->GetObjectCount(); i++) {
      QKTSchemaObject* pObject = NULL;
      if (FAILED(m_pSchema->GetObjectPtr(i, &pObject)) || pObject == NULL) {
        // A class that cannot be read is left out; the others are still offered.
        QKT_TRACE("pSchemaObjectForList->GetObjectPtr FAILED");
        continue;
      }
      // Skipped objects leave no gap in the rows: if objects 1 and 3 can be created but 2 cannot,
      // they take rows 0 and 1, so a row must never be used as a schema index.
      if (!pObject->IsAction("Create")) continue;
      const CATUnicodeString usLine = QKTSchemaUtil::GetCurrentSchemaNlsString(pObject->GetDisplayName());
      m_pDlgSelectorList->SetLine(usLine, -1, CATDlgDataAdd);
      // Must stay paired with the SetLine above: row n of the list belongs to entry n + 1 here.
      // The user sees the translated display name, while the internal name is what the attributes
      // dialog receives.
      m_ListOfClassNames.Append(pObject->GetName());
      // The width starts at 20 characters and only grows: lines of 12 and 27 characters give 27.
      if (usLine.GetLengthInChar() > iWidth) iWidth = usLine.GetLengthInChar();
    }
    m_pDlgSelectorList->SetVisibleTextWidth(iWidth);
    if (m_ListOfClassNames.Size() > 0) {
      const int iFirst = 0;
      m_pDlgSelectorList->ClearSelect();
      m_pDlgSelectorList->SetSelect(&iFirst, 1, 1);
    } else {
      // With nothing to create, OK is disabled here directly, since OnListSelect is registered
      // only further down.
      SetButtonSensitivity(CATDlgDialog::OK, CATDlgDisable);
    }

    AddCallbackId(AddAnalyseNotificationCB(m_pDlgSelectorList, m_pDlgSelectorList->GetListActivateNotification(),
                                           static_cast<CATCommandMethod>(&QKTCreateDialog::OnActivation), NULL));
    AddCallbackId(AddAnalyseNotificationCB(m_pDlgSelectorList, m_pDlgSelectorList->GetListSelectNotification(),
                                           static_cast<CATCommandMethod>(&QKTCreateDialog::OnListSelect), NULL));
    AddCallbackId(
        AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                 static_cast<CATCommandMethod>(&QKTCreateDialog::BuildCreateClassAttributesDialog),
                                 NULL));
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

void QKTCreateDialog::OnListSelect(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTCreateDialog::OnListSelect", 0);
  SetButtonSensitivity(CATDlgDialog::OK, SelectedLine() >= 0 ? CATDlgEnable : CATDlgDisable);
}

void QKTCreateDialog::OnActivation(CATCommand* iSendingCommand, CATNotification* iNotification,
                                   CATCommandClientData iData) {
  QKTDebugUtil debug("QKTCreateDialog::OnActivation", 0);
  // Activation does not go through the OK button, so its disabled state gives no protection and
  // the selection is tested here.
  if (SelectedLine() >= 0) BuildCreateClassAttributesDialog(iSendingCommand, iNotification, iData);
}

void QKTCreateDialog::BuildCreateClassAttributesDialog(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTCreateDialog::BuildCreateClassAttributesDialog", 0);
  CATTry {
    const int iRow = SelectedLine();
    if (iRow < 0) return;  // OK without a class: the dialog stays
    QKT_ASSERT_THROW(iRow < m_ListOfClassNames.Size());
    const CATUnicodeString usClassName = m_ListOfClassNames[iRow + 1];
    QKTCreateClassAttrsDialog* pCreateDialogWindow =
        new QKTCreateClassAttrsDialog(usClassName, CREATE_OBJECT, QKTIRepNode_var(), QKTIRepNode_var(), NULL);
    QKT_ASSERT_THROW(pCreateDialogWindow != NULL);
    pCreateDialogWindow->Build();
    if (pCreateDialogWindow->IsDestructionRequested()) {
      // Its build failed and told the user; the dialog ends by itself and nothing is created.
      SetVisibility(CATDlgHide);
      RequestDelayedDestruction();
      return;
    }
    unsigned char bHasAttributes = 0;
    QKT_CHECK_HR_THROW(pCreateDialogWindow->HasAttributes(&bHasAttributes), "pCreateDialogWindow->HasAttributes");
    SetVisibility(CATDlgHide);
    RequestDelayedDestruction();
    if (bHasAttributes) {
      pCreateDialogWindow->SetVisibility(CATDlgShow);
    } else {
      // Without a field to fill the item is created at once; the class-attribute dialog takes a
      // call without notification as its OK and ends itself.
      pCreateDialogWindow->CreateOKAndApply(NULL, NULL, NULL);
    }
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

void QKTCreateDialog::Cancel(CATCommand*, CATNotification* iNotification, CATCommandClientData) {
  QKTDebugUtil debug("QKTCreateDialog::Cancel", 0);
  RequestDelayedDestruction();
  // The destruction requested above is delayed, so the father can still be read here. A call
  // without a notification closes the dialog but tells the father nothing.
  if (GetFather() && iNotification) SendNotification(GetFather(), iNotification);
}
