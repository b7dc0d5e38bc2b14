// Contextual menus and their items, the contextual line of multi-column lists, and the script
// statements that use them.
#include "CATDlgContextualMenu.h"

#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgDialog.h"
#include "CATDlgNotification.h"
#include "CATDlgScriptRunner.h"

CATImplementClass(CATDlgContextualMenu, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgSubMenu, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgPushItem, Implementation, CATDialog, CATNull)
CATImplementClass(CATDlgSeparatorItem, Implementation, CATDialog, CATNull)

CATDlgKeptNotification::~CATDlgKeptNotification() {
  // The pointer stays null when Get was never called, so an unused holder has nothing to release.
  if (m_p) m_p->Release();
}

// The notification is made on the first call, even through a const holder, and the same object
// comes back from then on. Subscribers and the raising code therefore meet on one object,
// whichever asks first. The name counts only on that first call.
CATDlgNotification* CATDlgKeptNotification::Get(const char* iEventName) const {
  if (!m_p) m_p = new CATDlgNotification(iEventName);
  return m_p;
}

// Returns 0 and changes nothing when the row does not exist. The selection is left alone either
// way.
int CATDlgMultiList::ContextLine(int iLine) {
  if (iLine < 0 || iLine >= GetLineCount()) return 0;
  // Stored before the notification is raised, so that a handler can already ask which row the menu
  // is for.
  m_contextualLine = iLine;
  RaiseNotification(m_contextual.Get("CATDlgListContextualLineNotification"));
  return 1;
}

CATNotification* CATDlgMultiList::GetListContextualLineNotification() const {
  return m_contextual.Get("CATDlgListContextualLineNotification");
}

int CATDlgMultiList::ActivateRow(int iLine) {
  if (iLine < 0 || iLine >= GetLineCount()) return 0;
  // SelectRows raises the select notification itself, so subscribers hear of the selection first
  // and of the activation second.
  if (!SelectRows({iLine})) return 0;
  RaiseNotification(m_activate.Get("CATDlgListActivateNotification"));
  return 1;
}

CATNotification* CATDlgMultiList::GetListActivateNotification() const {
  return m_activate.Get("CATDlgListActivateNotification");
}

// Columns count from 0. Unlike ActivateRow, this leaves the selection as it is.
int CATDlgMultiList::ActivateColumn(int iColumn) {
  if (iColumn < 0 || iColumn >= GetColumnCount()) return 0;
  RaiseNotification(m_columnActivate.Get("CATDlgListColumnActivateNotification"));
  return 1;
}

CATNotification* CATDlgMultiList::GetListColumnActivateNotification() const {
  return m_columnActivate.Get("CATDlgListColumnActivateNotification");
}

CATDlgContextualMenu::CATDlgContextualMenu(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}
CATDlgContextualMenu::~CATDlgContextualMenu() = default;

// Destroys the last child until none is left. The loop ends only because a destroyed item leaves
// its parent's children, which makes the count fall.
void CATDlgContextualMenu::RemoveAllItems() {
  while (GetChildCount() > 0) CATDialog::Destroy(GetChild(GetChildCount() - 1));
}

CATDlgSubMenu::CATDlgSubMenu(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}
CATDlgSubMenu::~CATDlgSubMenu() = default;

CATDlgPushItem::CATDlgPushItem(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}
CATDlgPushItem::~CATDlgPushItem() = default;
// Must use the same holder as Activate: a callback set on this object is then reached when the
// item is activated.
CATNotification* CATDlgPushItem::GetMenuIActivateNotification() const {
  return m_activate.Get("CATDlgMenuIActivateNotification");
}
void CATDlgPushItem::Activate() { RaiseNotification(m_activate.Get("CATDlgMenuIActivateNotification")); }
CATUnicodeString CATDlgPushItem::GetPrintedContent() const {
  return CATUnicodeString("\"") + GetDisplayedTitle() + "\"";
}

CATDlgSeparatorItem::CATDlgSeparatorItem(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}
CATDlgSeparatorItem::~CATDlgSeparatorItem() = default;

namespace {

// The two predicates tell FindWidget which kind of widget may answer to a name. Being dynamic
// casts, they accept derived classes too.
bool IsMultiList(const CATDialog* iWidget) { return dynamic_cast<const CATDlgMultiList*>(iWidget) != nullptr; }
bool IsPushItem(const CATDialog* iWidget) { return dynamic_cast<const CATDlgPushItem*>(iWidget) != nullptr; }

// Runs "context list row": finds the list in the current dialog, looks for the row by its text and
// asks for its contextual line. Each failure returns false; those found here also put a text in
// oError, which must not be null.
bool ContextStatement(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>& iArguments,
                      std::string* oError) {
  CATDlgDialog* pDialog = ioContext.GetCurrentDialog(oError);
  if (!pDialog) return false;
  CATDlgMultiList* pList = dynamic_cast<CATDlgMultiList*>(CATDialogDriver::FindWidget(pDialog, iArguments[0], &IsMultiList));
  if (!pList || !pList->IsUsable()) {
    *oError = std::string("no usable multi-column list '") + iArguments[0].ConvertToChar() + "'";
    return false;
  }
  for (int row = 0; row < pList->GetLineCount(); ++row) {
    CATUnicodeString first;
    pList->GetColumnItem(0, first, row);
    // A row answers to its first cell or to its whole text as GetRowText joins it, such as "Part1
    // | 12". With duplicates the first row from the top wins.
    if (first != iArguments[1] && pList->GetRowText(row) != iArguments[1]) continue;
    pList->ContextLine(row);
    CATDialogDriver::EndEvent();
    return true;
  }
  *oError = std::string("no row '") + iArguments[1].ConvertToChar() + "'";
  return false;
}

// Runs "menu item": the push item is looked for from the current dialog, and one that is not
// usable is refused before Activate can raise anything.
bool MenuStatement(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>& iArguments,
                   std::string* oError) {
  CATDlgDialog* pDialog = ioContext.GetCurrentDialog(oError);
  if (!pDialog) return false;
  CATDlgPushItem* pItem = dynamic_cast<CATDlgPushItem*>(CATDialogDriver::FindWidget(pDialog, iArguments[0], &IsPushItem));
  if (!pItem || !pItem->IsUsable()) {
    *oError = std::string("no usable menu item '") + iArguments[0].ConvertToChar() + "'";
    return false;
  }
  pItem->Activate();
  CATDialogDriver::EndEvent();
  return true;
}

// Its constructor registers the verbs while static objects are initialised. The counts 2, 2 and 1,
// 1 must agree with the arguments the two functions index, as neither checks the size.
struct ContextualMenuVerbRegistration {
  ContextualMenuVerbRegistration() {
    CATDlgScriptRunner::RegisterVerb("context", 2, 2, &ContextStatement);
    CATDlgScriptRunner::RegisterVerb("menu", 1, 1, &MenuStatement);
  }
};
const ContextualMenuVerbRegistration s_ContextualMenuVerbRegistration;

}  // namespace
