// The Edit Properties dialog, its command and header.
#include "CATDlgEditProperties.h"

#include <new>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATCSO.h"
#include "CATCommandHeader.h"
#include "CATDictionary.h"
#include "CATDlgContainer.h"
#include "CATDlgDialog.h"
#include "CATDlgTabContainer.h"
#include "CATDlgTabPage.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIEditProperties.h"
#include "CATIRootProperties.h"
#include "CATPathElement.h"

namespace {

// One tab page for each editor that serves the selection. Apply commits and keeps the dialog open;
// the other ways out go through End, which commits or cancels every page and then asks for
// destruction.
class CATEditPropertiesDialog : public CATDlgDialog {
 public:
  CATEditPropertiesDialog()
      : CATDlgDialog(nullptr, "EditProperties",
                     CATDlgGridLayout | CATDlgWndBtnOKCancel | CATDlgWndBtnOKApplyClose),
        m_pTabs(new CATDlgTabContainer(this, "EditPropertiesTabs")) {
    m_pTabs->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                             [this](CATCommand*, CATNotification*, CATCommandClientData) { End(true); });
    AddAnalyseNotificationCB(this, GetDiaAPPLYNotification(),
                             [this](CATCommand*, CATNotification*, CATCommandClientData) { Commit(); });
    for (CATNotification* pCancel : {GetDiaCANCELNotification(), GetDiaCLOSENotification(), GetWindCloseNotification()})
      AddAnalyseNotificationCB(this, pCancel, [this](CATCommand*, CATNotification*, CATCommandClientData) { End(false); });
  }
  // The editors are released here, ahead of the base class destructors.
  ~CATEditPropertiesDialog() override {
    for (Page& page : m_pages) page.pEditor->Release();
    m_pages.clear();
  }

  // Takes over the editor's reference when it serves the selection (true); otherwise leaves it.
  bool AddEditor(const CATString& iName, CATIEditProperties* iEditor, const CATListValCATBaseUnknown_var& iSelection) {
    Page page{iEditor, CATListValCATBaseUnknown_var()};
    // Asked before any widget is made, so an editor with nothing to edit leaves no empty tab
    // behind.
    iEditor->ExtractFromSelection(page.extract, &iSelection);
    if (page.extract.Size() == 0) return false;
    CATDlgTabPage* pTab = new CATDlgTabPage(m_pTabs, iName, CATDlgGridLayout);
    CATDlgContainer* pPage = new CATDlgContainer(pTab, "EditorPage", CATDlgGridLayout);
    pPage->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
    // From here on the destructor releases the editor.
    m_pages.push_back(page);
    // The list handed to the editor below is the stored one, the same that Commit and End pass
    // later. The reference is good only until the next push_back.
    Page& kept = m_pages.back();
    iEditor->BuildEditor(pPage);
    pTab->SetTitle(iEditor->GetEditorTitle());
    int size = 0;
    iEditor->SetEditorSize(size);
    iEditor->SetPropertyValue(kept.extract, ReadWrite);
    return true;
  }
  bool IsEmpty() const { return m_pages.empty(); }

 private:
  // Holds one counted reference as a plain pointer. Copying a Page does not add a reference, so
  // only the destructor may release it.
  struct Page {
    CATIEditProperties* pEditor;
    CATListValCATBaseUnknown_var extract;
  };

  void Commit() {
    for (Page& page : m_pages) page.pEditor->CommitModification(page.extract);
  }

  void End(bool iCommit) {
    // The dialog lives on for a while after End, so a second closing notification may still
    // arrive. The flag keeps the pages from being committed or cancelled twice.
    if (m_bEnded) return;
    m_bEnded = true;
    for (Page& page : m_pages) {
      if (iCommit)
        page.pEditor->CommitModification(page.extract);
      else
        page.pEditor->CancelModification(page.extract);
    }
    // End runs inside a callback of this very dialog, so it cannot be destroyed on the spot.
    RequestDelayedDestruction();
  }

  CATDlgTabContainer* m_pTabs;
  std::vector<Page> m_pages;
  bool m_bEnded = false;
};

// The editors the object names: the last object of a selected path.
CATListValCATString EditorsNamedBy(const CATBaseUnknown_var& ispSelected) {
  CATBaseUnknown* pObject = ispSelected.GetPointer();
  if (CATPathElement* pPath = dynamic_cast<CATPathElement*>(pObject)) pObject = pPath->CurrentElement();
  CATIRootProperties_var spRoot(pObject);
  // An object without CATIRootProperties names no editors and is simply passed over.
  if (!spRoot) return CATListValCATString();
  return spRoot->GetListOfEditors();
}

// The command of the header: the dialog for the current selection.
class CATEditPropertiesCmd : public CATCommand {
 public:
  CATEditPropertiesCmd() : CATCommand(nullptr, "CATEditPropertiesCmd") {}
  CATStatusChangeRC Activate(CATCommand*, CATNotification*) override {
    std::string error;
    (void)CATDlgOpenEditProperties(CATDlgCurrentSelection(), &error);  // nothing to edit: nothing opens
    // The command is done once the dialog is open. The dialog has no parent and does not depend on
    // it.
    RequestDelayedDestruction();
    return CATStatusChangeRCCompleted;
  }
};

// Returns null when memory runs out, as the allocation does not throw.
CATBaseUnknown* CreateEditPropertiesCmd(void*) {
  CATEditPropertiesCmd* pCmd = new (std::nothrow) CATEditPropertiesCmd();
  if (pCmd) pCmd->RequestStatusChange(0);
  return pCmd;
}

// Registered during static initialisation. The name must stay equal to the one given to the header
// in CATDlgCreateEditPropertiesHeader.
const bool s_EditPropertiesCmdRegistered = CATRegisterCommandFactory("CATEditPropertiesCmd", &CreateEditPropertiesCmd);

}  // namespace

// Gathers the editor names of all selected objects, then makes one page per name. Returns null,
// with a text in oError if given, when no editor accepts the selection.
CATDlgDialog* CATDlgOpenEditProperties(const CATListValCATBaseUnknown_var& iSelection, std::string* oError) {
  std::vector<CATString> names;
  for (int i = 1; i <= iSelection.Size(); ++i) {
    const CATListValCATString named = EditorsNamedBy(iSelection[i]);
    for (int j = 1; j <= named.Size(); ++j) {
      bool known = false;
      // Each name is kept once, in the order first met, which is also the order of the tabs:
      // objects naming A, B and B, C give A, B, C.
      for (const CATString& name : names) known = known || name == named[j];
      if (!known) names.push_back(named[j]);
    }
  }
  CATEditPropertiesDialog* pDialog = new CATEditPropertiesDialog();
  for (const CATString& name : names) {
    CATIEditProperties* pEditor = CATAfrCreatePropertyEditor(name);
    if (!pEditor) continue;  // a name no factory answers shows no page
    // AddEditor takes the reference over only when it returns true; otherwise it is still ours to
    // release.
    if (!pDialog->AddEditor(name, pEditor, iSelection)) pEditor->Release();
  }
  if (pDialog->IsEmpty()) {
    CATDialog::Destroy(pDialog);
    if (oError) *oError = "no property editor serves the selection";
    return nullptr;
  }
  // Shown only now, with every page built and filled.
  pDialog->SetVisibility(CATDlgShow);
  return pDialog;
}

// Walks from layout to window to editor to selection set. A missing link gives an empty list, and
// so do null entries alone. The set counts from 0, unlike the lists above.
CATListValCATBaseUnknown_var CATDlgCurrentSelection() {
  CATListValCATBaseUnknown_var selection;
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  CATFrmWindow* pWindow = pLayout ? pLayout->GetCurrentWindow() : nullptr;
  CATFrmEditor* pEditor = pWindow ? pWindow->GetEditor() : nullptr;
  CATCSO* pCSO = pEditor ? pEditor->GetCSO() : nullptr;
  for (int i = 0; pCSO && i < pCSO->GetSize(); ++i)
    if ((*pCSO)[i]) selection.Append(CATBaseUnknown_var((*pCSO)[i]));
  return selection;
}

void CATDlgCreateEditPropertiesHeader() {
  CATCommandHeader* pHeader = nullptr;
  // Makes repeated calls harmless: a header already there is kept.
  if (CATAfrGetCommandHeader("CATEditPropertiesHdr", pHeader) && pHeader) return;
  CATAfrKeepCommandHeader(new CATCommandHeader("CATEditPropertiesHdr", "CATDialog", "CATEditPropertiesCmd", nullptr, 1));
}
