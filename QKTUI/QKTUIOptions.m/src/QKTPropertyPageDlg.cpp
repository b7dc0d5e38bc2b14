// The add-in's options page.
#include "QKTPropertyPageDlg.h"

#include "CATDlgCheckButton.h"
#include "CATDlgLabel.h"
#include "CATDlgPushButton.h"
#include "CATDlgToolsOptionsFrame.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIOptPropertyPageSettingAtt.h"
#include "QKTSessionDialog.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// Shows the add-in's options as check boxes, with a frame of version texts above them, and passes
// each change straight to the settings controller. The constructor fetches the controller's
// settings interface, Build creates the controls and connects their callbacks, and ValueSettings
// fills the boxes from the stored options. A callback reads its box and calls the matching setter,
// so the session changes at once. Controls are null until Build has made them, and the interface
// may be null for the page's whole life, so most methods test both.
const CATDlgStyle kPageLabelStyle = 0x100000;

// Looks up a control's name in the page's message catalog, with no parameters to fill in and an
// empty default text. The CATString is built in the same expression because the converted
// characters belong to a temporary message.
CATString PageName(const char* iKey) {
  return CATString(CATMsgCatalog::BuildMessage("QKTPropertyPageDlg", iKey, nullptr, 0, "").ConvertToChar());
}

}  // namespace

// Creates no controls, only null pointers for Build to fill, so a method called before Build finds
// null instead of garbage.
QKTPropertyPageDlg::QKTPropertyPageDlg(CATDialog* iParent)
    : CATDlgFrame(iParent, "QKTTO", 0x80001),
      m_pTitleLabel(nullptr),
      m_pVersionLabel(nullptr),
      m_pLevelLabel(nullptr),
      m_pFixedTextLabel(nullptr),
      m_pCbListView(nullptr),
      m_pPbListViewCust(nullptr),
      m_pCbShowRelations(nullptr),
      m_pCbShowCATDrawings(nullptr),
      m_pCbHideShow(nullptr),
      m_pCbActivateDeactivate(nullptr),
      m_pISettingAttForCtrl(nullptr) {
  // The result is deliberately not checked. Without the interface, ValueSettings shows each box
  // unchecked and the write helpers return without doing anything.
  GetQKTOptPropertyPageSettingCtrl(IID_QKTIOptPropertyPageSettingAtt,
                                   reinterpret_cast<void**>(&m_pISettingAttForCtrl));  // the page works without it
  if (!m_pISettingAttForCtrl) QKT_TRACE("QKTPropertyPageDlg::QKTPropertyPageDlg -> m_pISettingAttForCtrl == NULL !");
}

// Gives back the one reference obtained in the constructor. The controller itself lives on, as the
// process keeps it.
QKTPropertyPageDlg::~QKTPropertyPageDlg() {
  if (m_pISettingAttForCtrl) m_pISettingAttForCtrl->Release();
  m_pISettingAttForCtrl = nullptr;
}

// Level 0 names this class's own catalog and higher levels go to the base class, one lower: level
// 1 here is level 0 of CATDlgFrame. The name must match the catalog that PageName reads.
CATString QKTPropertyPageDlg::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTPropertyPageDlg";
  return CATDlgFrame::GetResourceFilename(iLevel - 1);
}

// Creates five frames in one column, rows 0 to 4, and the controls inside them. Each control is
// stored in its member before its callback is connected, since the callbacks read the members. The
// boxes get no values here; that is the work of ValueSettings, which needs the controls to exist.
void QKTPropertyPageDlg::Build() {
  QKTDebugUtil debug("QKTPropertyPageDlg::Build", 0);
  CATTry {
    CATDlgToolsOptionsFrame* pVersion = new CATDlgToolsOptionsFrame(this, "QKTVersion", "QKT_Tlb_About", 0);
    CATDlgToolsOptionsFrame* pListView = new CATDlgToolsOptionsFrame(this, "ListView", "", 2);
    CATDlgToolsOptionsFrame* pShowRelations = new CATDlgToolsOptionsFrame(this, "ShowRelations", "", 2);
    CATDlgToolsOptionsFrame* pShowCATDrawings = new CATDlgToolsOptionsFrame(this, "ShowCATDrawings", "", 2);
    CATDlgToolsOptionsFrame* pActivate = new CATDlgToolsOptionsFrame(this, "ActivateDeactivate", "", 2);
    CATDlgToolsOptionsFrame* const frames[] = {pVersion, pListView, pShowRelations, pShowCATDrawings, pActivate};
    for (int row = 0; row < 5; ++row) frames[row]->SetGridConstraints(row, 0, 1, 1, CATDlgTop);

    CATDlgFrame* pIn = pVersion->GetOptionsFrame();
    m_pTitleLabel = new CATDlgLabel(pIn, "Vantrell CATIAV5 Module", kPageLabelStyle);
    m_pTitleLabel->SetGridConstraints(0, 0, 1, 1, CATDlgLeft);
    m_pVersionLabel = new CATDlgLabel(pIn, CATString("Version: ") + "32Z12", kPageLabelStyle);
    m_pVersionLabel->SetGridConstraints(1, 0, 1, 1, CATDlgLeft);
    m_pLevelLabel = new CATDlgLabel(pIn, CATString("CATIA Level: ") + "V5R19", kPageLabelStyle);
    m_pLevelLabel->SetGridConstraints(2, 0, 1, 1, CATDlgLeft);
    m_pFixedTextLabel = new CATDlgLabel(pIn, "PDM integration for the CAD host", kPageLabelStyle);
    m_pFixedTextLabel->SetGridConstraints(3, 0, 1, 1, CATDlgLeft);

    typedef QKTPropertyPageDlg P;
    pIn = pListView->GetOptionsFrame();
    m_pCbListView = new CATDlgCheckButton(pIn, PageName("CbListView"));
    m_pCbListView->SetGridConstraints(0, 0, 1, 1, CATDlgLeft);
    m_pCbListView->SetVisibility(CATDlgShow);
    m_pPbListViewCust = new CATDlgPushButton(pIn, PageName("PbListViewCust"));
    m_pPbListViewCust->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    m_pPbListViewCust->SetVisibility(CATDlgShow);
    AddAnalyseNotificationCB(m_pCbListView, m_pCbListView->GetChkBModifyNotification(),
                             static_cast<CATCommandMethod>(&P::ListViewCB), NULL);
    AddAnalyseNotificationCB(m_pPbListViewCust, m_pPbListViewCust->GetPushBActivateNotification(),
                             static_cast<CATCommandMethod>(&P::ListViewCustCB), NULL);

    m_pCbShowRelations = new CATDlgCheckButton(pShowRelations->GetOptionsFrame(), PageName("CbShowRelations"));
    m_pCbShowRelations->SetVisibility(CATDlgShow);
    AddAnalyseNotificationCB(m_pCbShowRelations, m_pCbShowRelations->GetChkBModifyNotification(),
                             static_cast<CATCommandMethod>(&P::ShowRelationsCB), NULL);

    m_pCbShowCATDrawings = new CATDlgCheckButton(pShowCATDrawings->GetOptionsFrame(), PageName("CbShowCATDrawings"));
    m_pCbShowCATDrawings->SetVisibility(CATDlgShow);
    AddAnalyseNotificationCB(m_pCbShowCATDrawings, m_pCbShowCATDrawings->GetChkBModifyNotification(),
                             static_cast<CATCommandMethod>(&P::ShowCATDrawingsCB), NULL);

    pIn = pActivate->GetOptionsFrame();
    m_pCbHideShow = new CATDlgCheckButton(pIn, PageName("CbHideShow"));
    m_pCbHideShow->SetGridConstraints(0, 0, 1, 1, CATDlgLeft);
    m_pCbHideShow->SetVisibility(CATDlgShow);
    m_pCbActivateDeactivate = new CATDlgCheckButton(pIn, PageName("CbActivateDeactivate"));
    m_pCbActivateDeactivate->SetGridConstraints(1, 0, 1, 1, CATDlgLeft);
    m_pCbActivateDeactivate->SetVisibility(CATDlgShow);
    AddAnalyseNotificationCB(m_pCbHideShow, m_pCbHideShow->GetChkBModifyNotification(),
                             static_cast<CATCommandMethod>(&P::HideShowCB), NULL);
    AddAnalyseNotificationCB(m_pCbActivateDeactivate, m_pCbActivateDeactivate->GetChkBModifyNotification(),
                             static_cast<CATCommandMethod>(&P::ActivateDeactivateCB), NULL);
  }
  // An error part way leaves the controls not yet created at null, which is why the other methods
  // test the pointers.
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    // Destruction is delayed because this method is still running on the object, and the caller
    // may still be using it when Build returns.
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Fills the boxes from the settings. It is not a pure read: after login, a getter stores the
// session's present mode for an option that has no stored value yet.
void QKTPropertyPageDlg::ValueSettings() {
  QKTDebugUtil debug("QKTPropertyPageDlg::ValueSettings", 0);
  typedef HRESULT (QKTIOptPropertyPageSettingAtt::*Getter)(int&);
  struct Row {
    CATDlgCheckButton* pButton;
    Getter getter;
  };
  // Pairs each box with its getter. A new option needs a row here as well as a control in Build
  // and a callback, or its box would not show the stored value.
  const Row rows[] = {
      {m_pCbListView, &QKTIOptPropertyPageSettingAtt::GetUseListView},
      {m_pCbShowRelations, &QKTIOptPropertyPageSettingAtt::GetUseShowRelations},
      {m_pCbHideShow, &QKTIOptPropertyPageSettingAtt::GetUseHideShow},
      {m_pCbActivateDeactivate, &QKTIOptPropertyPageSettingAtt::GetUseActivateDeactivate},
      {m_pCbShowCATDrawings, &QKTIOptPropertyPageSettingAtt::GetUseShowCATDrawings},
  };
  int listView = 0;
  for (const Row& row : rows) {
    int value = 0;
    // The value is reset for each row because a getter can also succeed without setting it, as it
    // does before login; the box is then unchecked instead of taking over the previous row's
    // value.
    if (m_pISettingAttForCtrl) (m_pISettingAttForCtrl->*row.getter)(value);  // value stays 0 on failure
    if (row.pButton == m_pCbListView) listView = value;
    // Only an exact 1 checks the box; a stored 2, for example, is shown as unchecked.
    if (row.pButton) row.pButton->SetState(value == 1 ? CATDlgCheck : CATDlgUncheck, 0);
  }
  // The customise button can be used only while the list view option is on; ListViewCB keeps the
  // same rule when the user clicks the box.
  if (m_pPbListViewCust) m_pPbListViewCust->SetSensitivity(listView == 1 ? CATDlgEnable : CATDlgDisable);
}

// Reports what the box shows, not the stored option; the two can differ when a write was refused
// or there is no settings interface. Build must have run, and the output pointer must not be null.
HRESULT QKTPropertyPageDlg::GetShowRelationsState(unsigned char* pbShowRelations) {
  QKTDebugUtil debug("QKTPropertyPageDlg::GetShowRelationsState", 0);
  QKT_ASSERT(pbShowRelations != NULL);
  QKT_ASSERT(m_pCbShowRelations != NULL);
  *pbShowRelations = m_pCbShowRelations->GetState() == CATDlgCheck ? 1 : 0;
  QKT_RETURN_OK;
}

// Serves the options whose setter takes an int, list view and relations. Anything but a checked
// state is written as 0, so the setter's refusal of values other than 0 and 1 is not met from
// here.
void QKTPropertyPageDlg::WriteIntOption(CATDlgCheckButton* pButton,
                                        HRESULT (QKTIOptPropertyPageSettingAtt::*iSetter)(const int&)) {
  if (!pButton || !m_pISettingAttForCtrl) return;
  const int value = pButton->GetState() == CATDlgCheck ? 1 : 0;
  (m_pISettingAttForCtrl->*iSetter)(value);  // a refused write leaves the option as it was
}

// Does the same for setters that take an unsigned char. The two helpers stay separate because a
// member function pointer must match the parameter type exactly.
void QKTPropertyPageDlg::WriteFlagOption(CATDlgCheckButton* pButton,
                                         HRESULT (QKTIOptPropertyPageSettingAtt::*iSetter)(const unsigned char&)) {
  if (!pButton || !m_pISettingAttForCtrl) return;
  const unsigned char value = pButton->GetState() == CATDlgCheck ? 1 : 0;
  (m_pISettingAttForCtrl->*iSetter)(value);  // a refused write leaves the option as it was
}

void QKTPropertyPageDlg::ListViewCB(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPropertyPageDlg::ListViewCB", 0);
  WriteIntOption(m_pCbListView, &QKTIOptPropertyPageSettingAtt::SetUseListView);
  // Follows the box and not the result of the write, so the button agrees with what the user sees
  // even if the option could not be stored.
  const bool bOn = m_pCbListView && m_pCbListView->GetState() == CATDlgCheck;
  if (m_pPbListViewCust) m_pPbListViewCust->SetSensitivity(bOn ? CATDlgEnable : CATDlgDisable);
}

void QKTPropertyPageDlg::ShowRelationsCB(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPropertyPageDlg::ShowRelationsCB", 0);
  WriteIntOption(m_pCbShowRelations, &QKTIOptPropertyPageSettingAtt::SetUseShowRelations);
}

void QKTPropertyPageDlg::ShowCATDrawingsCB(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPropertyPageDlg::ShowCATDrawingsCB", 0);
  WriteFlagOption(m_pCbShowCATDrawings, &QKTIOptPropertyPageSettingAtt::SetUseShowCATDrawings);
}

void QKTPropertyPageDlg::HideShowCB(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPropertyPageDlg::HideShowCB", 0);
  WriteFlagOption(m_pCbHideShow, &QKTIOptPropertyPageSettingAtt::SetUseHideShow);
}

void QKTPropertyPageDlg::ActivateDeactivateCB(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPropertyPageDlg::ActivateDeactivateCB", 0);
  WriteFlagOption(m_pCbActivateDeactivate, &QKTIOptPropertyPageSettingAtt::SetUseActivateDeactivate);
}

// Opens a new session dialog on each click. It must be built before it is shown, and the page
// keeps no pointer to it, so its lifetime does not depend on the page.
void QKTPropertyPageDlg::ListViewCustCB(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPropertyPageDlg::ListViewCustCB", 0);
  CATTry {
    QKTSessionDialog* pSessionWindow = new QKTSessionDialog();
    QKT_ASSERT_THROW(pSessionWindow != NULL);
    pSessionWindow->Build();
    pSessionWindow->SetVisibility(CATDlgShow);
  }
  // Errors are reported here so that they do not leave the callback. Unlike in Build, the page's
  // own controls are complete at this point.
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    // The page stays: the options shown remain usable.
  }
  CATEndTry;
}
