// What a rep node's context menus offer: the PDM actions in menu order, each with its outputs in
// the PDM window (a starter bound to a command header) and in the query dialog (an entry the
// dialog dispatches by name), and the tests that decide whether a node gets them. The rep node
// builds both menus from these rows each time a menu is asked for.
#ifndef QKTRepNodeCtxMenuModel_h
#define QKTRepNodeCtxMenuModel_h

#include "CATUnicodeString.h"

class QKTSchemaNode;

// The menu being built: the PDM window's contextual menu or the query dialog's list menu.
#define QKT_CTX_PDM_WINDOW "PdmWindow"
#define QKT_CTX_QUERY_DIALOG "QueryDialog"

enum QKTCtxMenuRowKind {
  QKT_CTXROW_EXPAND_GROUP = 0,  // the single-, multiple- and custom-expand sub-menus
  QKT_CTXROW_ACTION = 1,        // one context action of the class
  QKT_CTXROW_BNDBOX = 2,        // a bounding-box starter: no context action, no usedIn test
  QKT_CTXROW_CREATE = 3,        // the context-create sub-menu
};

// What a row needs beyond the class listing its context action.
enum QKTCtxMenuCondition {
  QKT_CTXCOND_NONE = 0,
  QKT_CTXCOND_OBJECT = 1,  // the rep node shows a PDM object
  QKT_CTXCOND_LATEST = 2,  // the PDM node is the latest version
};

// Which right decides the enabled flag of a query-dialog entry.
enum QKTCtxMenuRight {
  QKT_CTXRIGHT_NONE = 0,  // always enabled
  QKT_CTXRIGHT_CHECKIN = 1,
  QKT_CTXRIGHT_CHECKOUT = 2,
  QKT_CTXRIGHT_PROMOTE = 3,
  QKT_CTXRIGHT_EDIT = 4,
};

struct QKTCtxMenuRow {
  QKTCtxMenuRowKind m_Kind;
  const char* m_Action;       // context action of the class; null for the bounding-box rows
  QKTCtxMenuCondition m_Condition;
  const char* m_StarterName;  // PDM window output; null when the action has none
  const char* m_HeaderId;
  const char* m_Catalog;      // query dialog output; null when the action has none
  const char* m_Key;
  const char* m_Icon;
  QKTCtxMenuRight m_Right;
};

// The rows in menu order; *pCount receives their number.
const QKTCtxMenuRow* QKTGetCtxMenuRows(int* pCount);

// What the rows' conditions read of one rep node.
struct QKTCtxMenuFacts {
  const QKTSchemaNode* m_pSchemaNode = nullptr;  // the class of the PDM node shown
  bool m_bObjectNode = false;                    // shows a PDM object
  bool m_bLatestVersion = true;                  // the item is its latest version
  bool m_bBndBoxRoot = false;                    // bounding boxes on and a root rep node of an object
};

// 1 when usedIn names the menu (case-sensitive substring test).
unsigned char QKTCtxMenuUsedIn(const CATUnicodeString& iusUsedIn, const char* iMenu);

// 1 when the row's action is present for the node (the class lists the action and the row's
// condition holds); its usedIn text goes to pusUsedIn (empty when absent). The expand group
// counts as present for an object node whose class lists any of its three actions; the
// bounding-box rows follow m_bBndBoxRoot.
unsigned char QKTCtxMenuRowPresent(const QKTCtxMenuRow& iRow, const QKTCtxMenuFacts& iFacts,
                                   CATUnicodeString* pusUsedIn);

// 1 when a present row yields output in the menu: a starter or sub-menu of the PDM window, an
// entry of the query dialog. The expand group is offered when one of its three actions is used
// in the menu.
unsigned char QKTCtxMenuRowOffered(const QKTCtxMenuRow& iRow, const QKTCtxMenuFacts& iFacts, const char* iMenu);

// 1 when the named expand action ("Expand", "MultipleExpand", "CustomExpand") is listed by the
// class and used in the menu.
unsigned char QKTCtxMenuExpandActionUsedIn(const QKTCtxMenuFacts& iFacts, const char* iAction, const char* iMenu);

#endif
