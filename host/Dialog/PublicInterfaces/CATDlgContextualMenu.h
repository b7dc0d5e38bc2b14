// A contextual menu of a widget and its items: push items (each sends its activate
// notification when the user clicks it), separators, and sub-menus holding further items. The
// menu is a child of the widget it belongs to; its items are its children in order. The
// owner fills it when the menu is asked for (for a list, on its contextual-line notification)
// and empties it before filling it again.
//
// Session scripts:
//   context LIST ROW    the right mouse button on the row ROW (its text, as `select` names rows)
//                       of the list LIST of the current dialog
//   menu ITEM           clicks the push item ITEM (a name path, as for widgets) of the current
//                       dialog's menus
#ifndef CATDlgContextualMenu_h
#define CATDlgContextualMenu_h

#include "CATDialog.h"
#include "CATDlgMultiList.h"

class CATDlgContextualMenu : public CATDialog {
  CATDeclareClass
 public:
  CATDlgContextualMenu(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgContextualMenu() override;
  // Destroys every item.
  void RemoveAllItems();
};

class CATDlgSubMenu : public CATDialog {
  CATDeclareClass
 public:
  CATDlgSubMenu(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgSubMenu() override;
};

class CATDlgPushItem : public CATDialog {
  CATDeclareClass
 public:
  CATDlgPushItem(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgPushItem() override;
  CATNotification* GetMenuIActivateNotification() const;
  // The user clicks the item.
  void Activate();
  CATUnicodeString GetPrintedContent() const override;

 private:
  CATDlgKeptNotification m_activate;
};

class CATDlgSeparatorItem : public CATDialog {
  CATDeclareClass
 public:
  CATDlgSeparatorItem(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgSeparatorItem() override;
};

#endif
