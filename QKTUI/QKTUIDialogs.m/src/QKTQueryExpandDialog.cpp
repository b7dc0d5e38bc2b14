// The query-expand dialog and the expand's result-list hook that opens it.
#include "QKTQueryExpandDialog.h"

#include <new>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDlgContextualMenu.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgMultiList.h"
#include "CATDlgPushButton.h"
#include "CATDlgSeparator.h"
#include "CATError.h"
#include "CATRscCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTExpandSeam.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSessionDialog.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// Shows the nodes found by an expand as a list in a dialog of their own. A static initializer
// hands ShowQueryExpandDialog to the expand seam, so the expand opens the dialog through a
// function pointer. Every call creates a new dialog, has Build lay out the title, the list and an
// optional button and fill the rows, and then makes it visible. The list's clicks and context menu
// run handlers of QKTQueryDialog, which are connected in Build. The opener keeps no pointer, so
// the dialog ends itself by delayed destruction, after a failed build or from Cancel.
HRESULT ShowQueryExpandDialog(const CATUnicodeString& iusClassName, const CATListValCATBaseUnknown_var& iRepNodes,
                              const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTQueryExpandDialog (result list)", 0);
  // The nothrow form gives NULL instead of an exception when memory runs out, and the assertion
  // below tests for that before the pointer is used.
  QKTQueryExpandDialog* pDialog = new (std::nothrow) QKTQueryExpandDialog();
  QKT_ASSERT(pDialog != NULL);
  pDialog->Build(iusClassName, iRepNodes, iusTitle);  // shows its own failure
  pDialog->SetVisibility(CATDlgShow);
  QKT_RETURN_OK;
}

// The expand shows its list results through this dialog.
const bool s_bResultListHookFilled = (QKTExpandSeam::SetResultListHook(&ShowQueryExpandDialog), true);

}  // namespace

QKTQueryExpandDialog::QKTQueryExpandDialog() : QKTQueryDialog("QKTQueryExpandDialog", 0x10040001) {}

// The references to the nodes go first and the adopted containers after them, so this list no
// longer holds a node when its container is released.
QKTQueryExpandDialog::~QKTQueryExpandDialog() {
  m_ResultRepNodes.RemoveAll();
  ReleaseContainers(&m_AdoptedContainers);
}

// Keeps a container referenced until the destructor releases it, for nodes that must outlive the
// caller's own handle. A null handle is dropped, so this method puts no null entry in the vector;
// the same container adopted twice is stored twice.
void QKTQueryExpandDialog::AdoptRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont) {
  if (!!ispIRepNodeCont) m_AdoptedContainers.push_back(ispIRepNodeCont);
}

// Texts are looked up level by level, from this class up to its bases. Three names are answered
// here, so the base class is asked with the level less 3: level 3 becomes its 0 and level 5 its 2.
// A further name here would need a larger offset.
CATString QKTQueryExpandDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTQueryExpandDialog";
  if (iLevel == 1) return "QKTQueryDialog";
  if (iLevel == 2) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 3);
}

// The nodes are copied into the member first, and the list is filled last, because the filling
// needs the finished widget. SelectionProcess serves three list notifications and gets a different
// client value with each: 3 for a column title, 4 for an activated line and 5 for a selection.
// These numbers must stay in step with that handler.
void QKTQueryExpandDialog::Build(const CATUnicodeString& iusClassName, const CATListValCATBaseUnknown_var& iRepNodes,
                                 const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTQueryExpandDialog::Build", 0);
  typedef QKTQueryDialog D;
  CATTry {
    m_ResultRepNodes = iRepNodes;
    m_bShowResultsOnly = 1;
    m_pQueryMainFrame = new CATDlgFrame(this, "QKTMainFrame", 0x80001);
    m_pQueryMainFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    CATDlgLabel* pTitle = new CATDlgLabel(m_pQueryMainFrame, "DialogTitle", 0);
    pTitle->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    pTitle->SetTitle(iusTitle);
    CATDlgSeparator* pSeparator = new CATDlgSeparator(m_pQueryMainFrame, "Separator", 0);
    pSeparator->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    pSeparator->SetVisibility(CATDlgHide);
    m_pOuterResultFrame = new CATDlgFrame(m_pQueryMainFrame, "OuterResultFrame", 0x80001);
    m_pOuterResultFrame->SetGridConstraints(2, 0, 1, 1, CATDlgAllSides);
    m_pResultMultiList = new CATDlgMultiList(m_pOuterResultFrame, "AttributeList", 0xc0000);
    m_pResultMultiList->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    m_pResultMultiList->SetVisibleTextWidth(60);
    m_pResultMultiList->SetVisibleLineCount(25);

    // The columns come with the filling below.

    m_pResultContextMenu = new CATDlgContextualMenu(m_pResultMultiList, "DlgMultiListContextMenuId", 0x20000);
    AddCallbackId(AddAnalyseNotificationCB(m_pResultMultiList, m_pResultMultiList->GetListColumnActivateNotification(),
                                           static_cast<CATCommandMethod>(&D::SelectionProcess),
                                           reinterpret_cast<CATCommandClientData>(3)));
    AddCallbackId(AddAnalyseNotificationCB(m_pResultMultiList, m_pResultMultiList->GetListActivateNotification(),
                                           static_cast<CATCommandMethod>(&D::SelectionProcess),
                                           reinterpret_cast<CATCommandClientData>(4)));
    AddCallbackId(AddAnalyseNotificationCB(m_pResultMultiList, m_pResultMultiList->GetListSelectNotification(),
                                           static_cast<CATCommandMethod>(&D::SelectionProcess),
                                           reinterpret_cast<CATCommandClientData>(5)));
    AddCallbackId(AddAnalyseNotificationCB(m_pResultMultiList, m_pResultMultiList->GetListContextualLineNotification(),
                                           static_cast<CATCommandMethod>(&D::OnDlgMultiListContext), NULL));

    CATListValCATUnicodeString actions;
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetQueryDialogActionsToAdd(&actions), "QKTSchemaUtil::GetQueryDialogActionsToAdd");
    if (actions.Locate("OpenInNewPdmWindow")) {
      // Locate gives a position counted from 1, or 0 when the name is absent, so the button exists
      // only if the schema lists the action. It takes row 3, below the result frame in row 2.
      CATDlgFrame* pButtonFrame = new CATDlgFrame(m_pQueryMainFrame, "ButtonFrame", 0x80001);
      pButtonFrame->SetGridConstraints(3, 0, 2, 1, CATDlgAllSides);
      m_pOpenInNewPdmWindowDlgPushButton = new CATDlgPushButton(pButtonFrame, "OpenInNewPdmWindowButton", 0);
      m_pOpenInNewPdmWindowDlgPushButton->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
      AddCallbackId(AddAnalyseNotificationCB(m_pOpenInNewPdmWindowDlgPushButton,
                                             m_pOpenInNewPdmWindowDlgPushButton->GetPushBActivateNotification(),
                                             static_cast<CATCommandMethod>(&D::OnOpenInNewPdmWindow), NULL));
    }
    for (CATNotification* pNotification : {GetDiaCANCELNotification(), GetDiaCLOSENotification(), GetWindCloseNotification()})
      AddCallbackId(AddAnalyseNotificationCB(this, pNotification, static_cast<CATCommandMethod>(&D::Cancel), NULL));
    QKT_CHECK_HR_THROW(FillListWithRepNodeData(m_ResultRepNodes, iusClassName, m_pResultMultiList), "FillListWithRepNodeData");
  }
  CATCatch(CATError, pError) {
    // Destruction is only requested, because Build is still running on this object and
    // ShowQueryExpandDialog calls SetVisibility on it afterwards.
    QKT_SHOW_FAILURE(pError);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

void QKTQueryExpandDialog::Cancel(CATCommand*, CATNotification* iNotif, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryExpandDialog::Cancel", 0);
  // A dialog of results only has nothing to come back to: it goes.
  SetVisibility(CATDlgHide);
  RequestDelayedDestruction();
  // The father is told after the request, which works because the object lives on until the
  // delayed destruction takes place. Nothing is sent when there is no father or the method was
  // called without a notification.
  if (GetFather() && iNotif) SendNotification(GetFather(), iNotif);
}
