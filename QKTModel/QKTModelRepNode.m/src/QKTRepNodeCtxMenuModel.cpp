/*
 * Decides which entries a node's context menus get, from a constant table and the facts about the
 * node that the caller passes in. A caller takes the table from QKTGetCtxMenuRows and tests it row
 * by row. QKTCtxMenuRowPresent asks whether a row fits the node at all; QKTCtxMenuRowOffered
 * starts from that answer and asks whether one given menu shows the row. In both, the kind of the
 * row picks the rule, and the schema class supplies the actions and the menus they are used in.
 * The right named in a row is only carried as data: neither test looks at it.
 */
#include "QKTRepNodeCtxMenuModel.h"

#include "QKTSchemaNode.h"

namespace {

// The rows in the order the menus show them. The header ids of "Properties" and "UpdateItem"
// belong to the general workshop, all others to the PDM workshop.
const QKTCtxMenuRow kRows[] = {
    {QKT_CTXROW_EXPAND_GROUP, nullptr, QKT_CTXCOND_OBJECT, nullptr, nullptr, nullptr, nullptr, nullptr,
     QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "DeExpand", QKT_CTXCOND_NONE, "QKTDeExpandSubMenuStr", "QKTPdmWksCtxDeExpandCmdHdr", nullptr,
     nullptr, nullptr, QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "OpenInNewPdmWindow", QKT_CTXCOND_OBJECT, "QKTOpenInNewWndSubMenuStr",
     "QKTPdmWksCtxOpenInNewWndCmdHdr", "QKTCtxOpenInNewWndCmdHdr",
     "QKTCtxOpenInNewWndCmdHdr.QKTPdmWksCtxOpenInNewWndCmdHdr.Title", "QKT_Ctx_OpenInNewWnd", QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "CheckIn", QKT_CTXCOND_NONE, "QKTCheckInSubMenuStr", "QKTPdmWksCtxCheckInCmdHdr", "QKTUI",
     "QKTUI.QKTPdmWksCtxCheckInCmdHdr.Title", "QKT_Ctx_CheckIn", QKT_CTXRIGHT_CHECKIN},
    {QKT_CTXROW_ACTION, "CheckOut", QKT_CTXCOND_NONE, "QKTCheckOutSubMenuStr", "QKTPdmWksCtxCheckOutCmdHdr", "QKTUI",
     "QKTUI.QKTPdmWksCtxCheckOutCmdHdr.Title", "QKT_Ctx_CheckOut", QKT_CTXRIGHT_CHECKOUT},
    {QKT_CTXROW_ACTION, "Promote", QKT_CTXCOND_LATEST, "QKTPromoteSubMenuStr", "QKTPdmWksCtxPromoteCmdHdr", "QKTUI",
     "QKTUI.QKTPdmWksCtxPromoteCmdHdr.Title", "QKT_Ctx_Promote", QKT_CTXRIGHT_PROMOTE},
    {QKT_CTXROW_ACTION, "Revise", QKT_CTXCOND_LATEST, "QKTReviseSubMenuStr", "QKTPdmWksCtxReviseCmdHdr", "QKTUI",
     "QKTUI.QKTPdmWksCtxReviseCmdHdr.Title", "QKT_Ctx_Revise", QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "UpdateSubCmpRels", QKT_CTXCOND_NONE, "QKTUpdateSubCmpRelsSubMenuStr",
     "QKTPdmWksCtxUpdateSubCmpRelsCmdHdr", nullptr, nullptr, nullptr, QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "UpdateParentCmpRel", QKT_CTXCOND_NONE, "QKTUpdateParentCmpRelSubMenuStr",
     "QKTPdmWksCtxUpdateParentCmpRelCmdHdr", nullptr, nullptr, nullptr, QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "LoadStructure", QKT_CTXCOND_NONE, "QKTLoadStructureSubMenuStr",
     "QKTPdmWksCtxLoadStructureCmdHdr", "QKTCtxLoadStructureCmdHdr",
     "QKTCtxLoadStructureCmdHdr.QKTPdmWksCtxLoadStructureCmdHdr.Title", "QKT_Ctx_LoadStructure", QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "AddTemp", QKT_CTXCOND_NONE, "QKTAddTempSubMenuStr", "QKTPdmWksCtxAddTempCmdHdr",
     "QKTCtxAddTempCmdHdr", "QKTCtxAddTempCmdHdr.QKTPdmWksCtxAddTempCmdHdr.Title", "QKT_Ctx_AddTemp",
     QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "Open", QKT_CTXCOND_NONE, "QKTOpenSubMenuStr", "QKTPdmWksCtxOpenCmdHdr", "QKTCtxOpenCmdHdr",
     "QKTCtxOpenCmdHdr.QKTPdmWksCtxOpenCmdHdr.Title", "QKT_Ctx_Open", QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "TempOpen", QKT_CTXCOND_NONE, "QKTTempOpenSubMenuStr", "QKTPdmWksCtxTempOpenCmdHdr",
     "QKTCtxTempOpenCmdHdr", "QKTCtxTempOpenCmdHdr.QKTPdmWksCtxTempOpenCmdHdr.Title", "QKT_Ctx_AddTemp",
     QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "Highlight", QKT_CTXCOND_NONE, "QKTHighlightSubMenuStr", "QKTPdmWksCtxHighlightCmdHdr",
     nullptr, nullptr, nullptr, QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "CopyAttributes", QKT_CTXCOND_NONE, "QKTCopyAttributesSubMenuStr",
     "QKTPdmWksCtxCopyAttributesCmdHdr", "QKTCtxCopyAttributesCmdHdr",
     "QKTCtxCopyAttributesCmdHdr.QKTPdmWksCtxCopyAttributesCmdHdr.Title", "QKT_Ctx_Copy", QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "Execute", QKT_CTXCOND_NONE, "QKTExecuteSubMenuStr", "QKTPdmWksCtxExecuteCmdHdr", "QKTUI",
     "QKTUI.QKTPdmWksCtxExecuteCmdHdr.Title", "QKT_Ctx_Execute", QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_BNDBOX, nullptr, QKT_CTXCOND_OBJECT, "QKTExpandBndBoxSubMenuStr", "QKTPdmWksCtxExpandBndBoxCmdHdr",
     nullptr, nullptr, nullptr, QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_BNDBOX, nullptr, QKT_CTXCOND_OBJECT, "QKTOpenSelectedBndBoxSubMenuStr",
     "QKTPdmWksCtxOpenSelectedBndBoxCmdHdr", nullptr, nullptr, nullptr, QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "Properties", QKT_CTXCOND_NONE, "QKTPropertiesSubMenuStr", "QKTGenWksCtxPropertiesCmdHdr",
     nullptr, nullptr, nullptr, QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "UpdateItem", QKT_CTXCOND_NONE, "QKTUpdateItemSubMenuStr", "QKTGenWksCtxUpdateItemCmdHdr",
     "QKTCtxUpdateItemCmdHdr", "QKTCtxUpdateItemCmdHdr.QKTGenWksCtxUpdateItemCmdHdr.Title", "QKT_Ctx_Properties",
     QKT_CTXRIGHT_EDIT},
    {QKT_CTXROW_CREATE, "ContextCreate", QKT_CTXCOND_OBJECT, nullptr, nullptr, nullptr, nullptr, nullptr,
     QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "DeleteItem", QKT_CTXCOND_NONE, nullptr, nullptr, "QKTCtxDeleteCmdHdr",
     "QKTCtxDeleteCmdHdr.QKTPdmWksCtxDeleteCmdHdr.Title", "QKT_Ctx_Delete", QKT_CTXRIGHT_NONE},
    {QKT_CTXROW_ACTION, "DeleteNewestVersion", QKT_CTXCOND_LATEST, "QKTDelNewestFileOfBusObjSubMenuStr",
     "QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr", "QKTUI", "QKTUI.QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr.Title",
     "QKT_Ctx_DelNewestFile", QKT_CTXRIGHT_NONE},
};

// The expand group row has no action name of its own; these three stand in for it, and one of them
// is enough.
const char* const kExpandActions[] = {"Expand", "MultipleExpand", "CustomExpand"};

// QKT_CTXCOND_NONE leaves the switch and holds for every node, as does a value without a case, so
// a new condition has no effect until it gets a case here.
bool ConditionHolds(QKTCtxMenuCondition iCondition, const QKTCtxMenuFacts& iFacts) {
  switch (iCondition) {
    case QKT_CTXCOND_OBJECT:
      return iFacts.m_bObjectNode;
    case QKT_CTXCOND_LATEST:
      return iFacts.m_bLatestVersion;
    case QKT_CTXCOND_NONE:
      break;
  }
  return true;
}

// The usedIn text of the class's action; empty when the class does not list it.
CATUnicodeString UsedInOf(const QKTCtxMenuFacts& iFacts, const char* iAction) {
  if (iFacts.m_pSchemaNode == nullptr || iAction == nullptr) return CATUnicodeString();
  if (!iFacts.m_pSchemaNode->ShowContextAction(iAction)) return CATUnicodeString();
  return iFacts.m_pSchemaNode->ShowContextActionIn(iAction);
}

}  // namespace

// pCount may be NULL. The count comes from the size of the table, so a new row needs no change
// here, and the rows are static, so the caller must not free them.
const QKTCtxMenuRow* QKTGetCtxMenuRows(int* pCount) {
  if (pCount != nullptr) *pCount = static_cast<int>(sizeof(kRows) / sizeof(kRows[0]));
  return kRows;
}

// One usedIn text can name several menus, so the menu name is searched inside it. In
// "Window,Tree", "Window" is found at 0 and "Tree" at 7, and both count, hence >= 0; a miss gives
// a negative position. A menu name that is part of another one would match that one too.
unsigned char QKTCtxMenuUsedIn(const CATUnicodeString& iusUsedIn, const char* iMenu) {
  if (iMenu == nullptr || *iMenu == '\0') return 0;
  return iusUsedIn.SearchSubString(iMenu) >= 0 ? 1 : 0;
}

// Answers for a single expand action without a table row, so it repeats the object test that the
// group row makes through its condition.
unsigned char QKTCtxMenuExpandActionUsedIn(const QKTCtxMenuFacts& iFacts, const char* iAction, const char* iMenu) {
  if (!iFacts.m_bObjectNode || iFacts.m_pSchemaNode == nullptr) return 0;
  if (!iFacts.m_pSchemaNode->ShowContextAction(iAction)) return 0;
  return QKTCtxMenuUsedIn(iFacts.m_pSchemaNode->ShowContextActionIn(iAction), iMenu);
}

unsigned char QKTCtxMenuRowPresent(const QKTCtxMenuRow& iRow, const QKTCtxMenuFacts& iFacts,
                                   CATUnicodeString* pusUsedIn) {
  // Cleared before the first return, so the text stays empty for a row that is not present and for
  // group and bounding box rows, which have no usedIn text.
  if (pusUsedIn != nullptr) *pusUsedIn = "";
  if (!ConditionHolds(iRow.m_Condition, iFacts)) return 0;
  switch (iRow.m_Kind) {
    case QKT_CTXROW_BNDBOX:
      // Bounding box rows have no action name, so the class has no say: the node must be an
      // object, by the row's condition, and a bounding box root.
      return iFacts.m_bBndBoxRoot ? 1 : 0;
    case QKT_CTXROW_EXPAND_GROUP:
      if (iFacts.m_pSchemaNode == nullptr) return 0;
      for (const char* pAction : kExpandActions) {
        if (iFacts.m_pSchemaNode->ShowContextAction(pAction)) return 1;
      }
      return 0;
    case QKT_CTXROW_ACTION:
    case QKT_CTXROW_CREATE:
      break;
  }
  // The condition has been tested before the class is asked: "Promote" on an older version is
  // already out by now, even if the class lists it, while "CheckIn" has no condition and depends
  // on the class alone.
  if (iFacts.m_pSchemaNode == nullptr || !iFacts.m_pSchemaNode->ShowContextAction(iRow.m_Action)) return 0;
  if (pusUsedIn != nullptr) *pusUsedIn = UsedInOf(iFacts, iRow.m_Action);
  return 1;
}

unsigned char QKTCtxMenuRowOffered(const QKTCtxMenuRow& iRow, const QKTCtxMenuFacts& iFacts, const char* iMenu) {
  CATUnicodeString usUsedIn;
  if (!QKTCtxMenuRowPresent(iRow, iFacts, &usUsedIn)) return 0;
  // The menu name takes the place of the searched text here: the question is whether it contains
  // the name of the PDM window menu.
  const bool bWindow = QKTCtxMenuUsedIn(iMenu, QKT_CTX_PDM_WINDOW) != 0;
  switch (iRow.m_Kind) {
    case QKT_CTXROW_EXPAND_GROUP:
      // Being present only took a listed action; now one of the three must also be used in this
      // menu. A class that lists just "Expand", for another menu, has the group present but not
      // offered here.
      for (const char* pAction : kExpandActions) {
        if (QKTCtxMenuExpandActionUsedIn(iFacts, pAction, iMenu)) return 1;
      }
      return 0;
    case QKT_CTXROW_BNDBOX:
      return bWindow ? 1 : 0;
    case QKT_CTXROW_CREATE:
      return (bWindow && QKTCtxMenuUsedIn(usUsedIn, iMenu)) ? 1 : 0;
    case QKT_CTXROW_ACTION:
      break;
  }
  // An action also needs something to show it with: a starter in the PDM window, a catalog in
  // other menus. "DeExpand" has no catalog, so it is offered in the window alone; "DeleteItem" has
  // no starter, so it is offered only outside it.
  const char* pOutput = bWindow ? iRow.m_StarterName : iRow.m_Catalog;
  if (pOutput == nullptr) return 0;
  return QKTCtxMenuUsedIn(usUsedIn, iMenu);
}
