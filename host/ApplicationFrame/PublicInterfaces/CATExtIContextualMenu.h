// The adapter for CATIContextualMenu: a data extension derived from it owns a menu container
// that it fills with the host's default entries when constructed; GetContextualMenu hands that
// container out. Derived extensions add their entries behind the default ones.
//
// The default entries are starters of the host's edit headers, one per id of
// GetDefaultMenuHeaderIDs ("Copy", "Paste", "Delete" unless a test or the shell set others).
#ifndef CATExtIContextualMenu_h
#define CATExtIContextualMenu_h

#include <vector>

#include "CATIContextualMenu.h"
#include "CATString.h"

class CATExtIContextualMenu : public CATIContextualMenu {
  CATDeclareClass
 public:
  CATExtIContextualMenu();
  CATExtIContextualMenu(const CATExtIContextualMenu&) = delete;
  CATExtIContextualMenu& operator=(const CATExtIContextualMenu&) = delete;
  ~CATExtIContextualMenu() override;

  // Hands out the menu container (never null). S_OK; E_POINTER for a null out-pointer.
  HRESULT GetContextualMenu(CATCmdContainer** oppMenu) override;

  // The header ids of the default entries of menus built from now on.
  static const std::vector<CATString>& GetDefaultMenuHeaderIDs();
  static void SetDefaultMenuHeaderIDs(const std::vector<CATString>& iHeaderIDs);
  static void ResetDefaultMenuHeaderIDs();

 protected:
  // Empties the menu and fills it again with the default entries (for menus that are rebuilt
  // each time they are shown).
  void ResetMenu();
  // The menu container (owned by the adapter).
  CATCmdContainer* _Menu;
};

#endif
