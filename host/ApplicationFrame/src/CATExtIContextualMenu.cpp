/*
 * Gives objects a contextual menu built from a process-wide list of default header ids, and
 * composes the rows that a right click shows. An extension fills its container from the defaults
 * when it is constructed, so a later change of the defaults reaches it only through ResetMenu.
 * CATAfrShowContextualMenu lets the document's providers append to that same container, lists it,
 * then takes the additions off again; the rows of a sub menu come last.
 */
#include "CATExtIContextualMenu.h"

#include "CATCmdContainer.h"
#include "CATCmdStarter.h"
#include "CATIContextualSubMenu.h"
#include "CATICtxMenuProvider.h"
#include "CATDocument.h"
#include "CATILinkableObject.h"
#include "CATIProviders.h"

const IID IID_CATIContextualMenu = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x01, 0x01}};
const IID IID_CATIContextualSubMenu = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x01, 0x02}};
CATImplementInterface(CATIContextualMenu, CATBaseUnknown)
CATImplementInterface(CATIContextualSubMenu, CATBaseUnknown)

CATImplementClass(CATExtIContextualMenu, DataExtension, CATBaseUnknown, CATNull)

namespace {

const std::vector<CATString>& StandardHeaderIDs() {
  static const std::vector<CATString> s_ids = {"Copy", "Paste", "Delete"};
  return s_ids;
}

// Starts as a copy of the standard ids, so that changing the defaults leaves the standard list
// intact for ResetDefaultMenuHeaderIDs.
std::vector<CATString>& DefaultHeaderIDs() {
  static std::vector<CATString> s_ids = StandardHeaderIDs();
  return s_ids;
}

}  // namespace

CATExtIContextualMenu::CATExtIContextualMenu() : _Menu(new CATCmdContainer("ContextualMenu")) { ResetMenu(); }

CATExtIContextualMenu::~CATExtIContextualMenu() { _Menu->Release(); }

// Hands out the extension's own container without adding a reference: the caller must not release
// it, and what it changes there stays in the menu.
HRESULT CATExtIContextualMenu::GetContextualMenu(CATCmdContainer** oppMenu) {
  if (!oppMenu) return E_POINTER;
  *oppMenu = _Menu;
  return S_OK;
}

void CATExtIContextualMenu::ResetMenu() {
  // Drops the whole former chain, entries added from outside included, before the defaults are put
  // in.
  _Menu->SetChild(nullptr);
  for (const CATString& id : DefaultHeaderIDs()) {
    CATCmdStarter* starter = new CATCmdStarter(id);
    starter->SetCommand(id);
    _Menu->AddChild(starter);  // the menu owns it
  }
}

const std::vector<CATString>& CATExtIContextualMenu::GetDefaultMenuHeaderIDs() { return DefaultHeaderIDs(); }

void CATExtIContextualMenu::SetDefaultMenuHeaderIDs(const std::vector<CATString>& iHeaderIDs) {
  DefaultHeaderIDs() = iHeaderIDs;
}

void CATExtIContextualMenu::ResetDefaultMenuHeaderIDs() { DefaultHeaderIDs() = StandardHeaderIDs(); }

// ---- The host's right click ------------------------------------------------------------------

#include "CATAfrContextualMenuServices.h"

HRESULT CATAfrShowContextualMenu(CATBaseUnknown* iObject, std::vector<CATCmdAccessRow>& oRows) {
  oRows.clear();
  if (!iObject) return E_INVALIDARG;
  CATCmdContainer* subMenu = nullptr;
  CATIContextualSubMenu_var sub(iObject);
  if (!!sub) subMenu = sub->GetContextualSubMenu();
  CATIContextualMenu_var menu(iObject);
  // An object without CATIContextualMenu gets no rows at all, even if it offers a sub menu.
  if (!menu) return E_NOINTERFACE;
  CATCmdContainer* container = nullptr;
  HRESULT hr = menu->GetContextualMenu(&container);
  // The providers of the object's document add their entries behind the object's own; what they
  // add is shown this time only, so the object's menu stays as its extension keeps it.
  CATCmdAccess* pLastOwn = (container && container->GetChild()) ? container->GetChild()->GetLastOfChain() : nullptr;
  CATILinkableObject_var spLinkable(iObject);
  CATDocument* pDocument = (SUCCEEDED(hr) && container && !!spLinkable) ? spLinkable->GetDocument() : nullptr;
  CATIProviders_var spProviders(pDocument);
  if (!!spProviders) {
    CATListPtrCATBaseUnknown providers;
    spProviders->ListProviders(IID_CATICtxMenuProvider, &providers);
    for (int i = 1; i <= providers.Size(); ++i) {
      CATICtxMenuProvider_var spProvider(providers[i]);
      // A provider that fails leaves its entries out; the menu is shown all the same.
      if (!!spProvider) (void)spProvider->GetContextualMenu(iObject, container);
    }
  }
  oRows = CATCmdListContainer(container);
  // The rows are copies by now, so the additions can go. They form one tail behind pLastOwn:
  // Unlink hands over the reference on its first access and Release drops it with the rest. With
  // three own starters and two added ones, oRows has five rows and the menu is back to three.
  if (pLastOwn && pLastOwn->GetNext()) {
    CATCmdAccess* pAdded = pLastOwn->GetNext();
    pAdded->Unlink();
    pAdded->Release();
  } else if (!pLastOwn && container && container->GetChild()) {
    // The menu was empty before the providers ran, so everything in it is theirs.
    container->SetChild(nullptr);
  }
  if (subMenu) {
    // This listing starts at the sub menu itself, which gets a row at depth 0 with its entries at
    // depth 1; the main menu is listed without a row for its container.
    std::vector<CATCmdAccessRow> subRows = CATCmdListChain(subMenu);
    oRows.insert(oRows.end(), subRows.begin(), subRows.end());
  }
  return hr;
}
