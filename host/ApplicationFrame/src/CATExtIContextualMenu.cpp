#include "CATExtIContextualMenu.h"

#include "CATCmdContainer.h"
#include "CATCmdStarter.h"
#include "CATIContextualSubMenu.h"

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

std::vector<CATString>& DefaultHeaderIDs() {
  static std::vector<CATString> s_ids = StandardHeaderIDs();
  return s_ids;
}

}  // namespace

CATExtIContextualMenu::CATExtIContextualMenu() : _Menu(new CATCmdContainer("ContextualMenu")) { ResetMenu(); }

CATExtIContextualMenu::~CATExtIContextualMenu() { _Menu->Release(); }

HRESULT CATExtIContextualMenu::GetContextualMenu(CATCmdContainer** oppMenu) {
  if (!oppMenu) return E_POINTER;
  *oppMenu = _Menu;
  return S_OK;
}

void CATExtIContextualMenu::ResetMenu() {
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
