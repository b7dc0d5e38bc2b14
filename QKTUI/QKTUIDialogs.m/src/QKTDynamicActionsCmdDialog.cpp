// The dynamic actions dialog: the schema's dynamic actions in a combo, each opening its form.
#include "QKTDynamicActionsCmdDialog.h"

#include "CATDlgCombo.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTDialogParent.h"
#include "QKTFailureChecks.h"
#include "QKTSchema.h"
#include "QKTSchemaDynamicAction.h"
#include "QKTSchemaUtil.h"
#include "QKTSelectedDynamicActionDialog.h"
#include "QKTUserInterfaceUtil.h"

// Offers the dynamic actions of the current schema in a combo and opens a dialog for the one the
// user picks. Build reads the names and display names into two parallel lists, then makes the
// widgets and fills the combo from them. ExecDynamicCommand goes the other way, from the selected
// line back to the action's name. The constructor makes no widgets, so Build has to be called
// before the dialog is of use.
QKTDynamicActionsCmdDialog::QKTDynamicActionsCmdDialog()
    : QKTDialog(QKTApplicationDocumentWindow(), "QKTDynamicActionsCmdDialog", 0x10040001),
      m_pSchema(nullptr),
      m_pMainFrame(nullptr),
      m_pActionFrame(nullptr),
      m_pActionCombo(nullptr) {
  QKTDebugUtil debug("QKTDynamicActionsCmdDialog::QKTDynamicActionsCmdDialog", 0);
}

QKTDynamicActionsCmdDialog::~QKTDynamicActionsCmdDialog() {
  m_pSchema = nullptr;
  m_pMainFrame = m_pActionFrame = nullptr;
  m_pActionCombo = nullptr;
  m_ActionNames.RemoveAll();
  m_ActionDisplayNames.RemoveAll();
}

CATString QKTDynamicActionsCmdDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTDynamicActionsCmdDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

void QKTDynamicActionsCmdDialog::Build() {
  QKTDebugUtil debug("QKTDynamicActionsCmdDialog::Build", 0);
  CATTry {
    // The ways out first: whatever happens while the actions are listed, the dialog closes.
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCLOSENotification(),
                                           static_cast<CATCommandMethod>(&QKTDynamicActionsCmdDialog::Cancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTDynamicActionsCmdDialog::Cancel), NULL));

    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetCurrentSchemaPtr(&m_pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
    QKT_ASSERT_THROW(m_pSchema != NULL);
    const int n = m_pSchema->GetDynamicActionCount();
    if (n >= 1) {
      // Actions count from 1. Name and display name are appended together, so entry i of both
      // lists is the same action, shown later on combo line i - 1.
      for (int i = 1; i <= n; i++) {
        QKTSchemaDynamicAction* pAction = NULL;
        // One unreadable action gives up the whole list, as a gap would shift the lines against
        // the names. The dialog then stays without a combo and can still be closed.
        if (FAILED(m_pSchema->GetDynamicActionPtr(i, &pAction)) || pAction == NULL) {
          // The failure is traced and not shown, so the pending error is cleared before it can be
          // taken for that of a later call.
          CATError::CATCleanLastError();
          QKT_TRACE("QKTDynamicActionsCmdDialog::Build -> m_pSchema->GetDynamicActionPtr failed for an action in the counted range");
          m_ActionNames.RemoveAll();
          m_ActionDisplayNames.RemoveAll();
          return;
        }
        m_ActionNames.Append(pAction->GetName());
        m_ActionDisplayNames.Append(QKTSchemaUtil::GetCurrentSchemaNlsString(pAction->GetDisplayName()));
      }

      // The widgets are made after all actions have been read, so a failed read leaves no
      // half-filled combo behind.
      m_pMainFrame = new CATDlgFrame(this, "QKTMainFrame", 0x80001);
      m_pMainFrame->SetGridConstraints(0, 0, 1, 1, 30);
      const CATUnicodeString usFrameTitle =
          CATMsgCatalog::BuildMessage("QKTDynamicActionsCmdDialog", "DynamicActionCmdFrameTitle", NULL, 0, "");
      m_pActionFrame = new CATDlgFrame(m_pMainFrame, CATString(usFrameTitle.ConvertToChar()), 1);
      m_pActionFrame->SetGridConstraints(0, 0, 1, 1, 30);
      m_pActionCombo = new CATDlgCombo(m_pActionFrame, "QKTDynamicActionCmdCombo", 0x1040000);
      m_pActionCombo->SetGridConstraints(0, 0, 1, 1, 30);
      m_pActionCombo->SetVisibleTextWidth(30);
      CATDlgLabel* pSpacer = new CATDlgLabel(m_pActionFrame, "               ", 1);
      pSpacer->SetGridConstraints(1, 0, 1, 1, 30);

      for (int i = 1; i <= n; i++) m_pActionCombo->SetLine(m_ActionDisplayNames[i], -1, CATDlgDataAdd);
      // The combo shows the first line; nothing is chosen until the user chooses.
      m_pActionCombo->SetSelect(-1, 0);

      // Subscribed once the lines and the initial selection are set, so neither of these can start
      // ExecDynamicCommand.
      AddCallbackId(AddAnalyseNotificationCB(m_pActionCombo, m_pActionCombo->GetComboSelectNotification(),
                                             static_cast<CATCommandMethod>(&QKTDynamicActionsCmdDialog::ExecDynamicCommand),
                                             NULL));
    }
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    // Unlike the early return above, an error caught here ends the dialog.
    RequestDelayedDestruction();
  }
  CATEndTry;
}

void QKTDynamicActionsCmdDialog::ExecDynamicCommand(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTDynamicActionsCmdDialog::ExecDynamicCommand", 0);
  CATTry {
    QKT_ASSERT_THROW(m_pActionCombo != NULL);
    const int iLine = m_pActionCombo->GetSelect();
    QKT_ASSERT_THROW(iLine >= 0 && iLine < m_ActionNames.Size());
    const CATUnicodeString usActionName = m_ActionNames[iLine + 1];
    QKTSelectedDynamicActionDialog* pActionDialog =
        new QKTSelectedDynamicActionDialog(CATString(usActionName.ConvertToChar()));
    // The action dialog handles the failures of its own build.
    pActionDialog->Build();
    pActionDialog->SetVisibility(CATDlgShow);
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

void QKTDynamicActionsCmdDialog::Cancel(CATCommand*, CATNotification* iNotification, CATCommandClientData) {
  QKTDebugUtil debug("QKTDynamicActionsCmdDialog::Cancel", 0);
  // The destruction is delayed, so the father can still be asked for and sent the notification
  // afterwards.
  RequestDelayedDestruction();
  if (GetFather() && iNotification) SendNotification(GetFather(), iNotification);
}
