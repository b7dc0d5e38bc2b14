// The command accesses of a workshop and of a workbench: containers (of toolbars and menus).
// A workshop also has a menu bar (SetMenu; owned by the workshop).
#ifndef CATCmdWorkshop_h
#define CATCmdWorkshop_h

#include "CATCmdContainer.h"

class CATCmdWorkshop : public CATCmdContainer {
  CATDeclareClass
 public:
  explicit CATCmdWorkshop(const CATString& iName, int iPersistence = CATCmdAccess::Persistent);
  ~CATCmdWorkshop() override;
  // Takes the creator's reference on the menu (null: none); the former menu is released.
  void SetMenu(CATCmdContainer* iMenu);
  CATCmdContainer* GetMenu() const { return m_menu; }

 private:
  CATCmdContainer* m_menu = nullptr;  // owned
};

class CATCmdWorkbench : public CATCmdContainer {
  CATDeclareClass
 public:
  explicit CATCmdWorkbench(const CATString& iName, int iPersistence = CATCmdAccess::Persistent);
  ~CATCmdWorkbench() override;
};

#endif
