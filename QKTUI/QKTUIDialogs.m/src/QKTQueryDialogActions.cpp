// The query dialog's actions on results: the result context menu, its actions (most start a
// command by factory name), the double click, the expansions and the deletion in the PDM.
#include <new>
#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATDictionary.h"
#include "CATDlgContextualMenu.h"
#include "CATDlgMultiList.h"
#include "CATDlgUtility.h"
#include "CATError.h"
#include "QKTContextMenuInfo.h"
#include "QKTDebugUtil.h"
#include "QKTExpDlgRelExpandInfo.h"
#include "QKTExpandCmd.h"
#include "QKTExpandSeam.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTQueryDialog.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// Shows a message made for the occasion (not thrown) and lets it go.
void ShowQueryMessage(CATError* pMessage) {
  // A null message is accepted and shows nothing, so callers can pass on the result of a message
  // maker unchecked.
  if (!pMessage) return;
  (void)QKTPromptUtil::PromptQktMessage(pMessage);  // the box is the whole report
  // The caller's reference ends here, so the message must not be used after this call.
  pMessage->Release();
}

// The actions that act on one result only: a multiple selection leaves them out of the menu.
bool IsSingleResultAction(const CATUnicodeString& iusName) {
  // These are the action names of the menu entries, compared as they stand, not the translated
  // titles. FillContextMenu asks this once two or more lines are selected.
  static const char* const kNames[] = {"UpdateItem", "Revise", "LoadStructure", "Open", "AddTemp", "TempOpen", "Execute"};
  for (const char* name : kNames)
    if (iusName == name) return true;
  return false;
}

// Starts the command of the class through its registered factory with the argument. A class
// without factory gives information 1420 naming the action, and nothing else.
HRESULT StartQueryCommand(const char* iCommandClass, const CATUnicodeString& iusAction, void* ipArgument,
                          bool ibEndsItself) {
  QKTDebugUtil debug("QKTQueryDialog (start command)", 0);
  // The command class is known here by its name alone, so a wrong name shows up at run time as
  // information 1420, not when building.
  CATCommandFactory factory = CATFindCommandFactory(iCommandClass);
  // A factory that returns null ends in the same information as a missing factory.
  CATBaseUnknown* pMade = factory ? factory(ipArgument) : nullptr;
  if (!pMade) {
    CATError* pMissing = new QKTInformation("QKTQueryDialog.ActionCommandMissing_1420", "QKTUserMessages");
    // The order matters to the message text: the action is the first parameter, the command class
    // the second.
    pMissing->SetNLSParameters(std::vector<CATUnicodeString>{iusAction, CATUnicodeString(iCommandClass)});
    ShowQueryMessage(pMissing);
    QKT_RETURN_OK;
  }
  // The command asked the host for its activation when it was made; the host runs it. The
  // dialog keeps nothing of it.
  CATCommand* pCommand = dynamic_cast<CATCommand*>(pMade);
  // With ibEndsItself the destruction is left to the command, otherwise it is requested here. A
  // made object that is no CATCommand is left alone.
  if (pCommand && !ibEndsItself) pCommand->RequestDelayedDestruction();
  QKT_RETURN_OK;
}

}  // namespace

// ---- The context menu -----------------------------------------------------------------------

void QKTQueryDialog::OnDlgMultiListContext(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryDialog::OnDlgMultiListContext", 0);
  // FillContextMenu reports its failures by throwing. They are caught here and shown, so that none
  // leaves the callback.
  CATTry { FillContextMenu(); }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
}

void QKTQueryDialog::ForgetContextMenu() {
  // The items stay until the next opening (one of them may be running this): they only go dead.
  CATDlgContextualMenu* pMenu =
      m_pResultContextMenu ? m_pResultContextMenu : (m_pActiveQueryClassInfo ? m_pActiveQueryClassInfo->m_pContextMenu : nullptr);
  // Without a menu the loop ends at once, but the stored data below is still dropped.
  for (int i = 0; pMenu && i < pMenu->GetChildCount(); ++i) pMenu->GetChild(i)->SetSensitivity(CATDlgDisable);
  // With both lists empty, an index kept by an old item fails the range check in its callback:
  // index 1 is already beyond size 0.
  m_MenuActions.RemoveAll();
  m_MenuExpandInfos.clear();
  m_spIRepNodeOnCurrentlySelectedNode = NULL_var;
}

// Rebuilds the menu for the line under the pointer: it first settles the selection, then asks that
// line's rep node for its entries, then makes one item per entry. Each command or expand item
// carries a 1-based index into m_MenuActions or m_MenuExpandInfos, which its callback uses to find
// its data again.
void QKTQueryDialog::FillContextMenu() {
  typedef QKTQueryDialog D;
  CATDlgMultiList* pList = nullptr;
  // Leaving here keeps the items of the last opening, since nothing has been cleared yet.
  if (FAILED(GetActiveDlgMultiListPtr(&pList))) {
    QKT_TRACE("QKTQueryDialog::OnDlgMultiListContext -> no active list");
    return;
  }
  // The dialog's own result menu goes before the one of the active query class. ForgetContextMenu
  // chooses in the same way, and the two must agree, or the wrong items go dead.
  CATDlgContextualMenu* pMenu =
      m_pResultContextMenu ? m_pResultContextMenu : (m_pActiveQueryClassInfo ? m_pActiveQueryClassInfo->m_pContextMenu : nullptr);
  if (!pMenu) return;
  // The last opening's items and their data go before the new ones come.
  ForgetContextMenu();
  // From here on an early return leaves the menu empty.
  pMenu->RemoveAllItems();

  const CATListValCATBaseUnknown_var RepNodes = GetActiveRepNodeList();
  const int line = pList->GetContextualLine();
  // A negative line means that no result line was hit.
  if (line < 0) return;
  if (line >= RepNodes.Size()) {
    CATUnicodeString usCount;
    usCount.BuildFromNum(RepNodes.Size());
    QKT_TRACE("QKTQueryDialog::OnDlgMultiListContext -> line beyond the " + usCount + " rep nodes");
    return;
  }
  // The vector is sized from the select count before GetSelect fills it. With nothing selected the
  // call is skipped.
  std::vector<int> selected(static_cast<size_t>(pList->GetSelectCount()));
  if (!selected.empty()) pList->GetSelect(selected.data(), static_cast<int>(selected.size()));
  bool bLineSelected = false;
  for (int row : selected) bLineSelected = bLineSelected || row == line;
  if (!bLineSelected) {
    pList->ClearSelect();
    pList->SetSelect(&line, 1, 0);
  }
  // This member outlives the opening: OnExpandSubMenuActionClicked expands this node later,
  // whatever is selected by then.
  m_spIRepNodeOnCurrentlySelectedNode = RepNodes[line + 1];
  // The assignment gives null when the list element does not offer the rep node interface.
  if (!m_spIRepNodeOnCurrentlySelectedNode) QKTThrowNoInterface("m_spIRepNodeOnCurrentlySelectedNode", __LINE__, __FILE__);
  CATListValQKTContextMenuInfo MainEntries, ExpandEntries;
  QKTContextMenuInfo SubMenuEntry;
  QKT_CHECK_HR_THROW(m_spIRepNodeOnCurrentlySelectedNode->GetContextMenuInfo(&MainEntries, &SubMenuEntry, &ExpandEntries),
                     "m_spIRepNodeOnCurrentlySelectedNode->GetContextMenuInfo");
  // Counted again because the selection may just have been replaced. The filter below and the
  // expand submenu both depend on the new count.
  const int count = pList->GetSelectCount();
  for (int i = 1; i <= MainEntries.Size(); ++i) {
    const QKTContextMenuInfo& Entry = MainEntries[i];
    if (count >= 2 && IsSingleResultAction(Entry.m_usName)) continue;
    const CATString name(Entry.m_usName.ConvertToChar());
    if (Entry.m_Type == QKT_CTX_MNU_COMMAND) {
      CATDlgPushItem* pItem = new CATDlgPushItem(pMenu, name, 0);
      pItem->SetTitle(Entry.m_usTitle);
      pItem->SetSensitivity(Entry.m_bEnabled ? CATDlgEnable : CATDlgDisable);
      // The name is appended before the callback is registered, so that the new size is the item's
      // own 1-based index. Separators and left-out entries take no index: for command, separator,
      // command the indexes are 1 and 2.
      m_MenuActions.Append(Entry.m_usName);
      AddAnalyseNotificationCB(pItem, pItem->GetMenuIActivateNotification(),
                               static_cast<CATCommandMethod>(&D::OnContextMenuActionClicked),
                               reinterpret_cast<CATCommandClientData>(static_cast<intptr_t>(m_MenuActions.Size())));
    } else if (Entry.m_Type == QKT_CTX_MNU_SEPARATOR) {
      new CATDlgSeparatorItem(pMenu, name, 0);
    } else {
      QKT_TRACE("QKTQueryDialog::OnDlgMultiListContext -> invalid type of context menu object");
    }
  }
  // Expansions are offered for exactly one selected line, as the callback expands a single node.
  if (count != 1) return;
  // A single expand entry is not enough for a submenu; it takes at least two.
  if (ExpandEntries.Size() <= 1) {
    QKT_TRACE("QKTQueryDialog::OnDlgMultiListContext -> no entries for expand");
    return;
  }
  CATDlgSubMenu* pSubMenu = new CATDlgSubMenu(pMenu, "SubMenuId", 0);
  pSubMenu->SetTitle(SubMenuEntry.m_usTitle);
  for (int i = 1; i <= ExpandEntries.Size(); ++i) {
    const QKTContextMenuInfo& Entry = ExpandEntries[i];
    const CATString name(Entry.m_usName.ConvertToChar());
    if (Entry.m_Type == QKT_CTX_MNU_EXPAND) {
      CATDlgPushItem* pItem = new CATDlgPushItem(pSubMenu, name, 0);
      pItem->SetTitle(Entry.m_usTitle);
      pItem->SetSensitivity(Entry.m_bEnabled ? CATDlgEnable : CATDlgDisable);
      // The info is copied to the heap because ExpandEntries ends with this function, while the
      // item may be clicked much later. As above, the size after the push is the item's index.
      m_MenuExpandInfos.push_back(std::make_unique<QKTExpDlgRelExpandInfo>(Entry.m_ExpandInfo));
      AddAnalyseNotificationCB(pItem, pItem->GetMenuIActivateNotification(),
                               static_cast<CATCommandMethod>(&D::OnExpandSubMenuActionClicked),
                               reinterpret_cast<CATCommandClientData>(static_cast<intptr_t>(m_MenuExpandInfos.size())));
    } else if (Entry.m_Type == QKT_CTX_MNU_SEPARATOR) {
      new CATDlgSeparatorItem(pSubMenu, name, 0);
    } else {
      QKT_TRACE("QKTQueryDialog::OnDlgMultiListContext -> invalid type of context menu object");
    }
  }
}

void QKTQueryDialog::OnContextMenuActionClicked(CATCommand*, CATNotification*, CATCommandClientData iData) {
  QKTDebugUtil debug("QKTQueryDialog::OnContextMenuActionClicked", 0);
  // The client data is a number carried in a pointer, never an address to follow.
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(iData));
  if (index < 1 || index > m_MenuActions.Size()) return;  // an item of an earlier opening
  // Taken as a copy, so that the name stays valid even if the menu's data is dropped while the
  // action runs.
  const CATUnicodeString usAction = m_MenuActions[index];
  CATTry { QKT_CHECK_HR_THROW(RunResultAction(usAction), "RunResultAction"); }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
}

// Runs an action by its name on the current selection, for the menu as well as the double click.
// Names are tried in turn: the two handled by the dialog itself, the commands on all objects,
// UpdateItem, then the commands on one line. Cases with nothing to do, or with a message already
// shown, return success, so the caller shows no second message.
HRESULT QKTQueryDialog::RunResultAction(const CATUnicodeString& iusAction) {
  QKTDebugUtil debug("QKTQueryDialog::RunResultAction", 0);
  CATListValCATBaseUnknown_var Selected;
  QKT_CHECK_HR(GetSelectedRepNodes(&Selected, 1), "GetSelectedRepNodes");
  // Selected holds the lines' rep nodes, Objects the PDM nodes filtered from them. The two sizes
  // can differ, and the checks below choose between them on purpose.
  CATListValCATBaseUnknown_var Objects;
  QKT_CHECK_HR(QKTRepTreeUtil::FilterForUniquePdmNodes2(Selected, &Objects, NULL, NULL, NULL),
               "QKTRepTreeUtil::FilterForUniquePdmNodes2");

  if (iusAction == "OpenInNewPdmWindow") {
    // Called directly instead of by a notification, hence the empty arguments.
    OnOpenInNewPdmWindow(NULL, NULL, NULL);
    QKT_RETURN_OK;
  }
  if (iusAction == "DeleteItem") {
    // Gets the lines and not Objects, because RemoveNodeList does its own filtering and needs the
    // relations and rep nodes too.
    QKT_CHECK_HR(RemoveNodeList(Selected), "RemoveNodeList");
    QKT_RETURN_OK;
  }
  struct ObjectsAction {
    const char* action;
    const char* command;
  };
  static const ObjectsAction kObjectsActions[] = {{"CheckOut", "QKTCheckOutCmd"},
                                                  {"CheckIn", "QKTCheckInCmd"},
                                                  {"Promote", "QKTPromoteCmd"},
                                                  {"DeleteNewestVersion", "QKTDelNewestFileOfBusObjCmd"}};
  // The command receives the address of the local list, which is valid until this function
  // returns. No size is checked here, so an empty list is passed on as well.
  for (const ObjectsAction& entry : kObjectsActions)
    if (iusAction == entry.action) return StartQueryCommand(entry.command, iusAction, &Objects, false);

  if (iusAction == "UpdateItem") {
    if (Objects.Size() == 0) QKT_RETURN_OK;
    // Objects are counted here, not lines: several selected lines that come down to one object are
    // accepted. The actions of kNodeActions count lines instead.
    if (Objects.Size() > 1) {
      ShowQueryMessage(QKTMessageUtil::NoMultiSelectInformation());
      QKT_RETURN_OK;
    }
    QKTIPdmNode_var spIPdmNode(Objects[1]);
    QKT_CHECK_VAR(spIPdmNode);
    CATListValCATBaseUnknown_var RepNodes;
    QKT_CHECK_HR(spIPdmNode->GetRepNodes(&RepNodes, QKTIRepNodeCont_var()), "spIPdmNode->GetRepNodes");
    if (RepNodes.Size() == 0) QKT_RETURN_OK;
    // The command works on the first rep node that the PDM node returns, which need not be the
    // selected line.
    QKTIRepNode_var spIRepNode(RepNodes[1]);
    QKT_CHECK_VAR(spIRepNode);
    // The last argument is true for this command alone: it sees to its own end, so no destruction
    // is requested for it.
    return StartQueryCommand("QKTUpdateItemCmd", iusAction, static_cast<QKTIRepNode*>(spIRepNode), true);
  }

  struct NodeAction {
    const char* action;
    const char* command;
    // Set for commands that need the structure below the node expanded before they start.
    bool expandFirst;
  };
  static const NodeAction kNodeActions[] = {{"Revise", "QKTReviseCmd", false},
                                            {"LoadStructure", "QKTLoadAllStructureCmd", true},
                                            {"AddTemp", "QKTAddTempCmd", true},
                                            {"Open", "QKTOpenCmd", false},
                                            {"TempOpen", "QKTTempOpenCmd", false},
                                            {"CopyAttributes", "QKTCopyAttributesCmd", false},
                                            {"Execute", "QKTExecuteCmd", false}};
  for (const NodeAction& entry : kNodeActions) {
    if (iusAction != entry.action) continue;
    // A selection without any object starts nothing and shows nothing.
    if (Objects.Size() == 0) QKT_RETURN_OK;
    // Exactly one line is required, since the command gets that line's rep node and not the object
    // behind it.
    if (Selected.Size() != 1) {
      ShowQueryMessage(QKTMessageUtil::NoMultiSelectInformation());
      QKT_RETURN_OK;
    }
    QKTIRepNode_var spIRepNode(Selected[1]);
    QKT_CHECK_VAR(spIRepNode);
    // The expansion comes before the command is made; if it fails, the command is not started.
    if (entry.expandFirst) QKT_CHECK_HR(ExpandIfNeeded(spIRepNode), "ExpandIfNeeded");
    return StartQueryCommand(entry.command, iusAction, static_cast<QKTIRepNode*>(spIRepNode), false);
  }

  // Reached by a name that none of the branches above handles, including a default action that the
  // schema gives for a double click. The user is told, and the action still counts as done.
  const CATUnicodeString usMessage = CATUnicodeString("Action \"") + iusAction + "\" not known !";
  QKT_CHECK_HR_TRACE(QKTPromptUtil::ConfirmBoxOK("Context menu error:", usMessage), "QKTPromptUtil::ConfirmBoxOK");
  QKT_RETURN_OK;
}

// ---- Double click ------------------------------------------------------------------------------

void QKTQueryDialog::SelectionProcess(CATCommand*, CATNotification*, CATCommandClientData iData) {
  QKTDebugUtil debug("QKTQueryDialog::SelectionProcess", 0);
  // Past this check the selection must come down to exactly one object; none or several raises an
  // error that the catch shows. The object's default action is then run by name, just as if it had
  // been picked in the menu.
  if (reinterpret_cast<intptr_t>(iData) != 4) return;  // a column title or a selection: nothing to do
  CATTry {
    CATListValCATBaseUnknown_var Selected;
    QKT_CHECK_HR_THROW(GetSelectedRepNodes(&Selected, 1), "GetSelectedRepNodes");
    CATListValCATBaseUnknown_var Objects;
    QKT_CHECK_HR_THROW(QKTRepTreeUtil::FilterForUniquePdmNodes2(Selected, &Objects, NULL, NULL, NULL),
                       "QKTRepTreeUtil::FilterForUniquePdmNodes2");
    QKT_ASSERT_THROW(Objects.Size() == 1);
    QKTIPdmNode_var spIPdmNode(Objects[1]);
    QKT_CHECK_VAR_THROW(spIPdmNode);
    CATUnicodeString usAction;
    QKT_CHECK_HR_THROW(QKTSchemaUtil::GetDefaultContextAction(spIPdmNode, &usAction),
                       "QKTSchemaUtil::GetDefaultContextAction");
    QKT_CHECK_HR_THROW(RunResultAction(usAction), "RunResultAction");
  }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
}

// ---- Expansion -------------------------------------------------------------------------------

void QKTQueryDialog::OnExpandSubMenuActionClicked(CATCommand*, CATNotification*, CATCommandClientData iData) {
  QKTDebugUtil debug("QKTQueryDialog::OnExpandSubMenuActionClicked", 0);
  // A negative value becomes a huge one in this unsigned type and fails the upper check. The index
  // is 1-based and the vector 0-based, so index 1 reads element 0.
  const size_t index = static_cast<size_t>(reinterpret_cast<intptr_t>(iData));
  if (index < 1 || index > m_MenuExpandInfos.size() || !m_MenuExpandInfos[index - 1]) return;
  CATTry {
    QKT_CHECK_VAR_THROW(m_spIRepNodeOnCurrentlySelectedNode);
    // The result the menu was opened on is expanded, whatever a PDM window has selected.
    QKTExpandCmd* pCmd = QKTExpandSeam::CreateExpandCmd(*m_MenuExpandInfos[index - 1], m_spIRepNodeOnCurrentlySelectedNode);
    QKT_ASSERT_THROW(pCmd != NULL);
    pCmd->RequestDelayedDestruction();
  }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
}

// Expands the node when the schema provides for it. The node's class must be a left object of the
// session's structure relation, and that relation must allow expansion and multiple expansion.
// Whether the node has been expanded before is not tested.
HRESULT QKTQueryDialog::ExpandIfNeeded(const QKTIRepNode_var& spIRepNode) {
  QKTDebugUtil debug("QKTQueryDialog::ExpandIfNeeded", 0);
  QKT_ASSERT(spIRepNode != NULL_var);
  QKTIPdmNode_var spIPdmNode;
  unsigned char bFound = 0;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, &bFound), "spIRepNode->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNode);
  CATUnicodeString usClassName;
  QKT_CHECK_HR(spIPdmNode->GetClassName(&usClassName), "spIPdmNode->GetClassName");
  // The session setting decides which structure is followed: that of the BOM parts or that of the
  // documents.
  const QKTPdmRelClass RelClass =
      QKTPdmSessionUtil::UseBomPartStructure() ? QKT_PDM_REL_CLASS_BOM_PART_STRUCT : QKT_PDM_REL_CLASS_DOC_STRUCT;
  CATUnicodeString usRelationType;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmRelationType(RelClass, &usRelationType), "QKTPdmSessionUtil::GetPdmRelationType");
  QKTSchemaRelation* pRelation = nullptr;
  QKT_CHECK_HR(QKTSchemaUtil::GetSchemaRelationPtr(usRelationType, &pRelation), "QKTSchemaUtil::GetSchemaRelationPtr");
  QKT_ASSERT(pRelation != NULL);
  // A relation can name several left classes, counted from 1. The first one that passes the checks
  // is expanded and ends the search: with left names A and B and a node of class B, the first pass
  // goes on and the second expands.
  for (int i = 1; i <= pRelation->GetLeftObjectNamesCount(); ++i) {
    CATUnicodeString usLeft;
    QKT_CHECK_HR(pRelation->GetLeftObjectName(i, &usLeft), "pRelation->GetLeftObjectName");
    QKTSchemaRelationship* pRelationship = pRelation->GetLeftToRightRelationshipPtr();
    // The two schema settings are texts: any value other than "true", an empty one included,
    // counts as not allowed.
    if (usLeft != usClassName || !pRelationship || pRelation->GetExpandAllowed() != "true" ||
        pRelationship->GetMultipleExpand() != "true")
      continue;
    const QKTExpDlgRelExpandInfo ExpandInfo(pRelation, true, true, false);
    // The expansion is done when the action's command starts: run here, on the given result.
    QKTExpandCmd* pExpandCmd = new (std::nothrow) QKTExpandCmd(ExpandInfo, spIRepNode, 0);
    QKT_ASSERT(pExpandCmd != NULL);
    const HRESULT hr = pExpandCmd->Execute();
    // Requested before the result is checked, so that a failed expansion does not leave the
    // command behind.
    pExpandCmd->RequestDelayedDestruction();
    QKT_CHECK_HR(hr, "QKTExpandCmd::Execute");
    QKT_RETURN_OK;
  }
  // No matching relation is no failure: the caller goes on and starts its command without an
  // expansion.
  QKT_RETURN_OK;
}

// ---- Deletion ----------------------------------------------------------------------------------

HRESULT QKTQueryDialog::RemoveNodeList(const CATListValCATBaseUnknown_var& iRepNodes) {
  // The order of the steps counts: filter, set aside what may not be changed, ask, note the lines
  // concerned, delete, then remove lines and refresh. Nothing is deleted before the user has said
  // yes.
  QKTDebugUtil debug("QKTQueryDialog::RemoveNodeList", 0);
  CATListValCATBaseUnknown_var ObjNodes, RelNodes, ObjRepNodes, RelRepNodes;
  QKT_CHECK_HR(QKTRepTreeUtil::FilterForUniquePdmNodes2(iRepNodes, &ObjNodes, &RelNodes, &ObjRepNodes, &RelRepNodes),
               "QKTRepTreeUtil::FilterForUniquePdmNodes2");
  // The two relation lists run in parallel: the same position means the same relation. The loop
  // below relies on this when it removes from both.
  QKT_ASSERT(RelNodes.Size() == RelRepNodes.Size());
  QKTPdmSystem PdmSystem;
  QKT_CHECK_HR(QKTSchemaUtil::GetSystem(&PdmSystem), "QKTSchemaUtil::GetSystem");
  QKT_ASSERT((PdmSystem == QKT_PDMSYSTEM_ARAS_INNOVATOR) || (PdmSystem == QKT_PDMSYSTEM_ENOVIA_MATRIX));
  CATListValCATBaseUnknown_var SkippedRelRepNodes;
  // The right to edit is asked beforehand for this system alone; for the other one all relations
  // go on to the confirmation.
  if (PdmSystem == QKT_PDMSYSTEM_ENOVIA_MATRIX) {
    // The index moves on only when an entry stays, because a removal pulls the next one into its
    // place. With R1, R2, R3 and R2 not allowed, R2 goes at i = 2, R3 is then tested at i = 2, and
    // the loop ends at i = 3 with two left.
    for (int i = 1; i <= RelNodes.Size();) {
      QKTIPdmNode_var spIPdmNodeOnRel(RelNodes[i]);
      QKT_CHECK_VAR(spIPdmNodeOnRel);
      unsigned char bAllowed = 0;
      QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsEditAllowed(spIPdmNodeOnRel, &bAllowed), "QKTInfoUtil::PdmObjectIsEditAllowed");
      if (bAllowed) {
        ++i;
        continue;
      }
      SkippedRelRepNodes.Append(RelRepNodes[i]);
      RelNodes.RemovePosition(i);
      RelRepNodes.RemovePosition(i);
    }
  }
  // Read after the skipped relations were taken out, so that the confirmation names just what
  // would be deleted.
  CATListValCATUnicodeString ObjNames, RelNames;
  QKT_CHECK_HR(QKTRepTreeUtil::GetDisplayStrings(ObjRepNodes, &ObjNames), "QKTRepTreeUtil::GetDisplayStrings");
  QKT_CHECK_HR(QKTRepTreeUtil::GetDisplayStrings(RelRepNodes, &RelNames), "QKTRepTreeUtil::GetDisplayStrings");
  if (SkippedRelRepNodes.Size() > 0) {
    // The relations the user may not change are named, so that nobody takes them for deleted.
    CATListValCATUnicodeString SkippedNames;
    QKT_CHECK_HR(QKTRepTreeUtil::GetDisplayStrings(SkippedRelRepNodes, &SkippedNames), "QKTRepTreeUtil::GetDisplayStrings");
    for (int i = 1; i <= SkippedNames.Size(); ++i) {
      CATError* pSkipped = new QKTInformation("QKTQueryDialog.NodesNotDeleted_1421", "QKTUserMessages");
      pSkipped->SetNLSParameters(1, &SkippedNames[i]);
      // Messages are collected here and shown together later, on either way out below. A failure
      // to add one is traced and does not stop the deletion.
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pSkipped),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    }
  }
  // With nothing left to delete no question is asked, and the 0 leads to the same way out as a
  // refusal.
  int answer = 0;
  if (ObjNames.Size() > 0 || RelNames.Size() > 0)
    QKT_CHECK_HR(QKTPromptUtil::ConfirmDeleteList(RelNames, ObjNames, &answer, FALSE), "QKTPromptUtil::ConfirmDeleteList");
  if (answer != CATDlgNfyAnswerYes) {
    unsigned char bIsEmpty = 1;
    (void)QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(&bIsEmpty);  // the skipped relations, if any
    QKT_RETURN_OK;
  }
  CATListValCATBaseUnknown_var DeleteList;
  // Relations come before objects in the list handed to the PDM.
  for (int i = 1; i <= RelNodes.Size(); ++i) DeleteList.Append(RelNodes[i]);
  for (int i = 1; i <= ObjNodes.Size(); ++i) DeleteList.Append(ObjNodes[i]);
  // The lines of the nodes to delete, relations included, with their keys: read while the nodes
  // are in the graph.
  CATListValCATBaseUnknown_var Candidates;
  // Runs in parallel with Candidates but counts from 0: Candidates[3] belongs to CandidateKeys[2].
  std::vector<CATUnicodeString> CandidateKeys;
  // All lines of the active list are searched, not just the selected ones, so that other lines
  // showing the same node are found too.
  const CATListValCATBaseUnknown_var Shown = GetActiveRepNodeList();
  for (int i = 1; i <= Shown.Size(); ++i) {
    QKTIRepNode_var spIRepNode(Shown[i]);
    // A line without a rep node or PDM node cannot match and is passed over; it does not stop the
    // deletion.
    if (!spIRepNode) continue;
    QKTIPdmNode_var spIPdmNode;
    unsigned char bFound = 0;
    if (FAILED(spIRepNode->GetPdmNode(&spIPdmNode, 0, &bFound)) || !spIPdmNode) continue;
    for (int j = 1; j <= DeleteList.Size(); ++j)
      if (DeleteList[j] == CATBaseUnknown_var(spIPdmNode)) {
        Candidates.Append(Shown[i]);
        CandidateKeys.push_back(spIPdmNode->GetPdmKey());
        // One match is enough; going on could enter the same line twice.
        break;
      }
  }
  // A failure returns here, before any line is removed from the list.
  QKT_CHECK_HR(QKTUserInterfaceUtil::DeleteInPdm(DeleteList), "QKTUserInterfaceUtil::DeleteInPdm");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  // A line goes when its node left the graph, that is, when the PDM deleted it: a line never
  // shows a deleted node, and a node the PDM refused to delete keeps its line.
  CATListValCATBaseUnknown_var Gone;
  for (int i = 1; i <= Candidates.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode;
    // Preset to found, so that a line stays unless the container clearly reports its node as
    // missing.
    unsigned char bFound = 1;
    QKT_CHECK_HR(spIPdmNodeCont->GetPdmNodeByKey(CandidateKeys[static_cast<size_t>(i - 1)], &spIPdmNode, &bFound),
                 "spIPdmNodeCont->GetPdmNodeByKey");
    if (!bFound) Gone.Append(Candidates[i]);
  }
  // The lines go first, then the containers are updated, and the windows are refreshed last, when
  // both are up to date.
  QKT_CHECK_HR(RemoveLinesFromActiveList(Gone), "RemoveLinesFromActiveList");
  QKT_CHECK_HR(spIPdmNodeCont->UpdateAllRepNodeContainers(1), "spIPdmNodeCont->UpdateAllRepNodeContainers");
  QKT_CHECK_HR(QKTUserInterfaceUtil::UpdateAllQktWindows(1, 0, ""), "QKTUserInterfaceUtil::UpdateAllQktWindows");
  unsigned char bIsEmpty = 1;
  (void)QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(&bIsEmpty);  // its outcome changes nothing here
  QKT_RETURN_OK;
}
