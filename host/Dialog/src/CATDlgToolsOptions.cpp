// Tab containers and pages, the frames of Tools/Options pages, and the Tools/Options dialog
// with its script statement.
#include "CATDlgToolsOptions.h"

#include <ostream>

#include "CATDlgDialog.h"
#include "CATDlgNotification.h"
#include "CATDlgPushButton.h"
#include "CATDlgScriptRunner.h"
#include "CATDlgTabContainer.h"
#include "CATDlgTabPage.h"
#include "CATDlgToolsOptionsFrame.h"
#include "CATIUserSettings.h"

// Shows settings editors side by side as tab pages of one dialog, whose buttons drive the editors.
// CATDlgOpenToolsOptions first creates an editor for each name, then the dialog, and passes each
// editor to AddEditor, which gives it a page and keeps its reference until the dialog is
// destroyed. OK commits the editors, Cancel and closing the window cancel them, and Reset works on
// the selected page alone. The script verb "options" takes the same path and then makes the new
// dialog the current one.
CATImplementClass(CATDlgTabContainer, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgTabPage, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgToolsOptionsFrame, Implementation, CATDlgFrame, CATNull)

// ---- Tab containers ----------------------------------------------------------------------------

CATDlgTabContainer::CATDlgTabContainer(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle),
      m_pSelected(nullptr),
      m_pTabSelect(new CATDlgNotification("CATDlgTabSelectNotification")) {}

CATDlgTabContainer::~CATDlgTabContainer() {
  m_pSelected = nullptr;
  // Gives back the reference held since the constructor created the notification.
  m_pTabSelect->Release();
}

// Ignores null and pages of another father, so m_pSelected is only ever set to a direct child.
// Listeners hear of the change only when iNotify is exactly 1.
void CATDlgTabContainer::SetSelectedPage(CATDlgTabPage* iPage, int iNotify) {
  if (!iPage || iPage->GetFather() != this) return;
  m_pSelected = iPage;
  if (iNotify == 1) RaiseNotification(m_pTabSelect);
}

CATDlgTabPage* CATDlgTabContainer::GetSelectedPage() const {
  // A page that went is no longer selected: the first page left takes its place.
  CATDlgTabPage* pFirst = nullptr;
  for (int i = 0; i < GetChildCount(); ++i) {
    CATDlgTabPage* pPage = dynamic_cast<CATDlgTabPage*>(GetChild(i));
    if (!pPage) continue;
    // The stored pointer is compared with the present children and not dereferenced, because the
    // page it names may already be destroyed.
    if (pPage == m_pSelected) return pPage;
    if (!pFirst) pFirst = pPage;
  }
  // With pages A, B and C and a selected B that has been destroyed, this returns A. It also
  // returns A before any selection was made, and null when there are no pages.
  return pFirst;
}
CATNotification* CATDlgTabContainer::GetTabSelectNotification() const { return m_pTabSelect; }

// Asks GetSelectedPage rather than reading m_pSelected, so the printout names the fallback page
// too, for example: page "General".
CATUnicodeString CATDlgTabContainer::GetPrintedContent() const {
  const CATDlgTabPage* pSelected = GetSelectedPage();
  if (!pSelected) return "";
  return CATUnicodeString("page \"") + CATUnicodeString(pSelected->GetName().CastToCharPtr()) + "\"";
}

CATDlgTabPage::CATDlgTabPage(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}

CATDlgTabPage::~CATDlgTabPage() = default;

// ---- Tools/Options frames ----------------------------------------------------------------------

CATDlgToolsOptionsFrame::CATDlgToolsOptionsFrame(CATDialog* iParent, const CATString& iObjectName,
                                                 const CATString& iIconName, CATDlgStyle iStyle)
    : CATDlgFrame(iParent, iObjectName, iStyle), m_iconName(iIconName), m_pOptionsFrame(nullptr) {
  // The inner frame is a child of this one, so the widget tree destroys it; the destructor merely
  // forgets the pointer.
  m_pOptionsFrame = new CATDlgFrame(this, "OptionsFrame", CATDlgFraNoTitle | CATDlgGridLayout);
  m_pOptionsFrame->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
}

CATDlgToolsOptionsFrame::~CATDlgToolsOptionsFrame() { m_pOptionsFrame = nullptr; }

CATUnicodeString CATDlgToolsOptionsFrame::GetPrintedContent() const {
  if (m_iconName.GetLengthInChar() == 0) return "";
  return CATUnicodeString("icon \"") + CATUnicodeString(m_iconName.CastToCharPtr()) + "\"";
}

// ---- The Tools/Options dialog ------------------------------------------------------------------

namespace {

class CATToolsOptionsDialog : public CATDlgDialog {
 public:
  CATToolsOptionsDialog()
      : CATDlgDialog(nullptr, "ToolsOptions", CATDlgGridLayout | CATDlgWndBtnOKCancel),
        m_pTabs(new CATDlgTabContainer(this, "ToolsOptionsTabs")) {
    m_pTabs->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    CATDlgPushButton* pReset = new CATDlgPushButton(this, "Reset");
    pReset->SetGridConstraints(1, 0, 1, 1, CATDlgAllSides);
    AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                             [this](CATCommand*, CATNotification*, CATCommandClientData) { End(true); });
    AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                             [this](CATCommand*, CATNotification*, CATCommandClientData) { End(false); });
    AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                             [this](CATCommand*, CATNotification*, CATCommandClientData) { End(false); });
    AddAnalyseNotificationCB(pReset, pReset->GetPushBActivateNotification(),
                             [this](CATCommand*, CATNotification*, CATCommandClientData) { Reset(); });
  }
  // Each editor's single reference, taken over in AddEditor, is given back here, whichever way the
  // dialog ended.
  ~CATToolsOptionsDialog() override {
    // The editors forget their pages before the pages go with the dialog.
    for (Page& page : m_pages) page.pEditor->Release();
    m_pages.clear();
  }

  // Takes over the editor's reference; it builds its page and shows its values.
  void AddEditor(const CATString& iName, CATIUserSettings* iEditor) {
    CATDlgTabPage* pPage = new CATDlgTabPage(m_pTabs, iName, CATDlgGridLayout);
    m_pages.push_back(Page{pPage, iEditor});
    // The page's widgets have to exist before the next call shows values in them.
    iEditor->BuildEditor(pPage);
    iEditor->SetUserSettingsValue(nullptr);
  }

 private:
  // pEditor carries a reference that the dialog must release; pPage is a child of m_pTabs and goes
  // with the tree.
  struct Page {
    CATDlgTabPage* pPage;
    CATIUserSettings* pEditor;
  };

  // The first outcome wins. The dialog lives on until its delayed destruction, so a window close
  // arriving after OK finds m_bEnded set and cannot cancel what was just committed.
  void End(bool iCommit) {
    if (m_bEnded) return;
    m_bEnded = true;
    for (Page& page : m_pages) {
      if (iCommit)
        page.pEditor->CommitModification(nullptr);
      else
        page.pEditor->CancelModification(nullptr);
    }
    // End runs inside a callback of this same dialog, so destroying it at once would pull the
    // object away from under the notification being delivered.
    RequestDelayedDestruction();
  }

  // Compares with GetSelectedPage, so the first page is reset when none was ever selected. The
  // dialog stays open and nothing is committed here.
  void Reset() {
    for (Page& page : m_pages) {
      if (page.pPage != m_pTabs->GetSelectedPage()) continue;
      page.pEditor->ResetUserSettingsValue();
      page.pEditor->SetUserSettingsValue(nullptr);
    }
  }

  CATDlgTabContainer* m_pTabs;
  std::vector<Page> m_pages;
  bool m_bEnded = false;
};

// On failure the current dialog of the script stays as it was, and oError already holds the
// reason.
bool OptionsStatement(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>& iArguments,
                      std::string* oError) {
  std::vector<CATString> names;
  for (const CATUnicodeString& argument : iArguments) names.push_back(argument.ConvertToChar());
  if (!CATDlgOpenToolsOptions(names, oError)) return false;
  // Must match the object name that the CATToolsOptionsDialog constructor passes to its base.
  ioContext.SetCurrentDialog("ToolsOptions");
  return true;
}

struct ToolsOptionsVerbRegistration {
  ToolsOptionsVerbRegistration() { CATDlgScriptRunner::RegisterVerb("options", 1, -1, &OptionsStatement); }
};
// Constructing this object during static initialisation registers the verb; nothing else in this
// code does.
const ToolsOptionsVerbRegistration s_ToolsOptionsVerbRegistration;

}  // namespace

// Opens everything or nothing. For the names A, B and X with no editor for X, the editors of A and
// B are released, oError becomes "no settings editor 'X'" and null is returned before any dialog
// exists. oError may be null.
CATDlgDialog* CATDlgOpenToolsOptions(const std::vector<CATString>& iEditorNames, std::string* oError) {
  std::vector<CATIUserSettings*> editors;
  for (const CATString& name : iEditorNames) {
    CATIUserSettings* pEditor = CATAfrCreateUserSettingsEditor(name);
    if (!pEditor) {
      for (CATIUserSettings* pMade : editors) pMade->Release();
      if (oError) *oError = std::string("no settings editor '") + name.CastToCharPtr() + "'";
      return nullptr;
    }
    editors.push_back(pEditor);
  }
  CATToolsOptionsDialog* pDialog = new CATToolsOptionsDialog();
  // From here on the dialog holds the editors' references, so they are not released in this
  // function.
  for (size_t i = 0; i < editors.size(); ++i) pDialog->AddEditor(iEditorNames[i], editors[i]);
  pDialog->SetVisibility(CATDlgShow);
  // The caller must not destroy the dialog after the user ends it, since End already requests
  // that.
  return pDialog;
}
