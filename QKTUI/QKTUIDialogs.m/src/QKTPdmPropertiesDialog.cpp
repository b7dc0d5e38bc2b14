// The PDM properties dialog: the main frame for a rep node or the current selection, and its
// OK and Cancel.
#include "QKTPdmPropertiesDialog.h"

#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTDialogParent.h"
#include "QKTFailureChecks.h"
#include "QKTIPsnNode.h"
#include "QKTPdmPropertiesMainFrame.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSelectedNodeInfo.h"
#include "QKTUserInterfaceUtil.h"

namespace {
// One dialog shows or updates the PDM properties of a node by wrapping a main frame that does the
// actual work. Build finds the content in a fixed order: the node given to the constructor, then a
// selection in the QKT window, and otherwise what the selection yields for the CATIA window. The
// title follows from the same choice. OK hands over to the main frame and closes the dialog on
// success or when the session has ended, while a refusal or another failure keeps it open. Cancel
// closes it in every case.
CATUnicodeString PropsDialogTitle(unsigned char ibUpdateItem) {
  return CATMsgCatalog::BuildMessage("QKTPdmPropertiesDialog",
                                     ibUpdateItem ? "QKTPdmPropertiesDialog.UpdateItemTitle"
                                                  : "QKTPdmPropertiesDialog.PropertiesTitle",
                                     NULL, 0, "");
}
}  // namespace

// A null node is a valid argument and makes Build work from the current selection. Only the node
// is kept here; the main frame does not exist until Build has run.
QKTPdmPropertiesDialog::QKTPdmPropertiesDialog(const CATBaseUnknown_var& ispRepNode)
    : QKTDialog(QKTApplicationDocumentWindow(), "QKTPdmPropertiesDialog", 0x2040201),
      m_pPdmPropertiesMainFrame(nullptr),
      m_spIRepNode(ispRepNode) {}

// The main frame is a child of the dialog, so the pointer is cleared without a delete.
QKTPdmPropertiesDialog::~QKTPdmPropertiesDialog() { m_pPdmPropertiesMainFrame = nullptr; }

CATString QKTPdmPropertiesDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTPdmPropertiesDialog";
  if (iLevel == 1) return "QKTDialog";
  // Two levels are used up by this class and QKTDialog, so level 2 asks CATDlgDialog for its level
  // 0.
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// The main frame receives ibUpdateItem by reference, and where the title depends on the mode it is
// chosen from the value the flag holds after that call. The callbacks come last, once the content
// stands. A failure on the way goes to the catch block, which reports it and gives the dialog up.
void QKTPdmPropertiesDialog::Build(unsigned char& ibUpdateItem) {
  QKTDebugUtil debug("QKTPdmPropertiesDialog::Build", 0);
  CATTry {
    m_pPdmPropertiesMainFrame = new QKTPdmPropertiesMainFrame(this);
    m_pPdmPropertiesMainFrame->SetGridConstraints(0, 0, 1, 1, 30);
    if (!!m_spIRepNode) {
      QKT_CHECK_HR_THROW(m_pPdmPropertiesMainFrame->Build(ibUpdateItem, m_spIRepNode),
                         "m_pPdmPropertiesMainFrame->Build");
      SetTitle(PropsDialogTitle(ibUpdateItem));
    } else {
      QKTSelectedNodeInfo SelectedNodeInfo;
      QKT_CHECK_HR_THROW(QKTUserInterfaceUtil::GetSelectedNode(&SelectedNodeInfo),
                         "QKTUserInterfaceUtil::GetSelectedNode");
      unsigned char bInQktWindow = FALSE;
      CATListValCATBaseUnknown_var RepNodes;
      QKT_CHECK_HR_THROW(SelectedNodeInfo.WasSelectedInQktWindow(&bInQktWindow, NULL, &RepNodes),
                         "SelectedNodeInfo.WasSelectedInQktWindow");
      if (bInQktWindow) {
        // The list counts from 1 and only its first node is shown, even if more are selected. An
        // empty list has to be caught before that element is read.
        QKT_ASSERT_THROW(RepNodes.Size() > 0);
        QKTIRepNode_var spIRepNode(RepNodes[1]);
        // The conversion leaves a null pointer when the selected object does not offer
        // QKTIRepNode, so it is checked before the main frame uses it.
        QKT_CHECK_VAR_THROW(spIRepNode);
        QKT_CHECK_HR_THROW(m_pPdmPropertiesMainFrame->Build(ibUpdateItem, spIRepNode),
                           "m_pPdmPropertiesMainFrame->Build");
        SetTitle(PropsDialogTitle(ibUpdateItem));
      } else {
        unsigned char bInCatiaWindow = FALSE;
        CATIProduct_var spIProduct;
        QKTIPdmRelNode_var spIPdmRelNodeOnPartRel;
        QKTIPdmObjNode_var spIPdmObjNodeOnPartObj, spIPdmObjNodeOnFileObj;
        QKT_CHECK_HR_THROW(SelectedNodeInfo.WasSelectedInCatiaWindow(&bInCatiaWindow, &spIProduct,
                                                                     &spIPdmRelNodeOnPartRel, &spIPdmObjNodeOnPartObj,
                                                                     &spIPdmObjNodeOnFileObj),
                           "SelectedNodeInfo.WasSelectedInCatiaWindow");
        // The product may be null here, as the test below shows. The main frame gets the product
        // and the three PDM nodes together.
        QKT_CHECK_HR_THROW(m_pPdmPropertiesMainFrame->Build(ibUpdateItem, spIProduct, spIPdmRelNodeOnPartRel,
                                                            spIPdmObjNodeOnPartObj, spIPdmObjNodeOnFileObj),
                           "m_pPdmPropertiesMainFrame->Build");
        if (!!spIProduct) {
          QKTIPsnNode_var spIPsnNode(spIProduct);
          QKT_CHECK_VAR_THROW(spIPsnNode);
          CATUnicodeString usType, usDisplay;
          unsigned char bIsFileType = FALSE;
          // The type is needed only for the title, so a failed lookup does not stop the dialog,
          // which keeps the title it has. The error is cleared so that it is not taken for the
          // cause of a later failure.
          if (SUCCEEDED(spIPsnNode->GetPdmNodeType(&usType, &usDisplay, &bIsFileType)))
            SetTitle(usDisplay);
          else
            CATError::CATCleanLastError();
        } else {
          CATUnicodeString usClass, usDisplay;
          unsigned char bMore = FALSE, bIsBomFileClass = FALSE;
          // Without a product the title comes from the class configured for CATDrawing files. A
          // failure to find that class ends the build, whereas a missing display text below only
          // leaves the title unchanged.
          QKT_CHECK_HR_THROW(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATDRAWING, &usClass, &bMore,
                                                                      NULL, QKT_BOM_TYPE_NONBOM, &bIsBomFileClass),
                             "QKTPdmSessionUtil::GetCatiaFileClassInfo");
          if (SUCCEEDED(QKTSchemaUtil::GetPdmNodeTypeNlsString(FALSE, usClass, &usDisplay, 1)))
            SetTitle(usDisplay);
          else
            CATError::CATCleanLastError();
        }
      }
    }
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                           static_cast<CATCommandMethod>(&QKTPdmPropertiesDialog::OnOK), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                           static_cast<CATCommandMethod>(&QKTPdmPropertiesDialog::OnCancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCLOSENotification(),
                                           static_cast<CATCommandMethod>(&QKTPdmPropertiesDialog::OnCancel), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTPdmPropertiesDialog::OnCancel), NULL));
  }
  CATCatch(CATError, pError) {
    // The dialog is the whole of its command: a failure the user cannot read (a class without
    // the form of the mode, no selection to show) is still told, as the command's failure.
    QKT_SHOW_COMMAND_FAILURE(pError);
    // After a failure the OK and Cancel callbacks may not be registered yet, so the dialog cannot
    // rely on them to be closed.
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Sorts the result of the main frame's OK: success closes the dialog, an ended session closes it
// without a message, a refusal keeps it open without a further message, and any other failure is
// reported with the dialog left open. The two special cases must be tested before the general
// check, which would throw for them too.
void QKTPdmPropertiesDialog::OnOK(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPdmPropertiesDialog::OnOK", 0);
  CATTry {
    QKT_ASSERT_THROW(m_pPdmPropertiesMainFrame);
    const HRESULT hr = m_pPdmPropertiesMainFrame->OK();
    // The end of the session closes the dialog: the login-expired handling has run already.
    if (FAILED(hr) && m_pPdmPropertiesMainFrame->SessionTimedOut()) {
      CATError::CATCleanLastError();
      RequestDelayedDestruction();
      return;
    }
    // A check of the form refused and told the user: the dialog stays with the user's values.
    if (FAILED(hr) && m_pPdmPropertiesMainFrame->Refused()) {
      CATError::CATCleanLastError();
      // Going on from here would report the refusal a second time, as the command's failure.
      return;
    }
    QKT_CHECK_HR_THROW(hr, "m_pPdmPropertiesMainFrame->OK");
    RequestDelayedDestruction();
  }
  CATCatch(CATError, pError) {
    // A failed update keeps the dialog open with the user's values; the user learns of every
    // failure, as of its command's.
    QKT_SHOW_COMMAND_FAILURE(pError);
  }
  CATEndTry;
}

void QKTPdmPropertiesDialog::OnCancel(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPdmPropertiesDialog::OnCancel", 0);
  // The main frame is asked only if it exists. Should its Cancel fail, the error is dropped
  // without a message and the dialog closes all the same.
  if (m_pPdmPropertiesMainFrame && FAILED(m_pPdmPropertiesMainFrame->Cancel())) CATError::CATCleanLastError();
  RequestDelayedDestruction();
}
