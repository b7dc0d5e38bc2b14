#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATCmdContainer.h"
#include "CATCmdSeparator.h"
#include "CATCmdStarter.h"
#include "CATCommandHeader.h"
#include "CATExtIContextualMenu.h"
#include "CATIContextualMenu.h"
#include "CATIContextualSubMenu.h"

namespace {

// A separator that counts how many of its kind are alive, to see what a chain releases.
int g_alive = 0;
class CountedSeparator : public CATCmdSeparator {
 public:
  CountedSeparator() { ++g_alive; }
  ~CountedSeparator() override { --g_alive; }
};

CATCmdStarter* Starter(const char* iName, const char* iHeader) {
  CATCmdStarter* starter = new CATCmdStarter(iName, CATCmdAccess::Persistent);
  starter->SetCommand(iHeader, 0);
  return starter;
}

CATCmdAccessRow Row(int iDepth, const char* iKind, const char* iName, const char* iHeader = "", bool iAvailable = false) {
  CATCmdAccessRow row;
  row.depth = iDepth;
  row.kind = iKind;
  row.name = iName;
  row.headerID = iHeader;
  row.available = iAvailable;
  return row;
}

std::string Names(const CATCmdAccess* iFirst) {
  std::string names;
  for (const CATCmdAccess* p = iFirst; p; p = p->GetNext()) names += std::string(p->GetAccessName()) + ",";
  return names;
}

}  // namespace

// A menu made of starters, a separator and a nested sub-menu lists in order with each
// starter's header and its availability, read from the header's own state when listed.
TEST(CmdAccess, MenuListsKindNameHeaderAndAvailability) {
  CATCommandHeader on("TstCmdOnHdr");
  CATCommandHeader off("TstCmdOffHdr", CATFrmUnavailable);
  CATCmdContainer* menu = new CATCmdContainer("Menu");
  CATCmdAccess* last = nullptr;
  CATCmdAccess* sep = new CATCmdSeparator("NULL", 1);
  menu->SetChild(sep);
  last = sep;
  CATCmdStarter* first = Starter("\"dummy\"", "TstCmdOnHdr");
  last->SetNext(first);
  last = first;
  CATCmdContainer* sub = new CATCmdContainer(CATUnicodeString("Sous-menu \xC3\xA9"));
  last->SetNext(sub);
  last = sub;
  sub->AddChild(Starter("\"dummy\"", "TstCmdOffHdr"));
  sub->AddChild(Starter("\"dummy\"", "TstCmdNoSuchHdr"));
  last->SetNext(Starter("QKTTailStr", "TstCmdOnHdr"));

  const std::vector<CATCmdAccessRow> expected = {
      Row(0, "separator", "NULL"),
      Row(0, "starter", "\"dummy\"", "TstCmdOnHdr", true),
      Row(0, "container", "Sous-menu \xC3\xA9"),
      Row(1, "starter", "\"dummy\"", "TstCmdOffHdr", false),
      Row(1, "starter", "\"dummy\"", "TstCmdNoSuchHdr", false),
      Row(0, "starter", "QKTTailStr", "TstCmdOnHdr", true),
  };
  EXPECT_EQ(CATCmdListContainer(menu), expected);
  EXPECT_EQ(sub->GetChildCount(), 2);
  EXPECT_EQ(sub->GetFatherContainer(), menu);
  EXPECT_EQ(sub->GetChild()->GetNext()->GetFatherContainer(), sub);

  off.BecomeAvailable();
  on.BecomeUnavailable();
  EXPECT_EQ(CATCmdPrintRows(CATCmdListContainer(menu)),
            "separator NULL\n"
            "starter \"dummy\" TstCmdOnHdr unavailable\n"
            "container Sous-menu \xC3\xA9\n"
            "  starter \"dummy\" TstCmdOffHdr available\n"
            "  starter \"dummy\" TstCmdNoSuchHdr unavailable\n"
            "starter QKTTailStr TstCmdOnHdr unavailable\n");
  menu->Release();
}

// Links own what they hold: the chain goes with its container, a replaced next goes with its
// chain, and a relinked access leaves its old place.
TEST(CmdAccess, LinksOwnTheirAccesses) {
  g_alive = 0;
  {
    CATCmdContainer* menu = new CATCmdContainer("Menu");
    CATCmdAccess* a = new CountedSeparator();
    CATCmdAccess* b = new CountedSeparator();
    CATCmdAccess* c = new CountedSeparator();
    menu->AddChild(a);
    menu->AddChild(b);
    menu->AddChild(c);
    EXPECT_EQ(menu->GetChildCount(), 3);
    EXPECT_EQ(c->GetPrevious(), b);
    menu->Release();
    EXPECT_EQ(g_alive, 0);
  }
  {
    CATCmdAccess* head = new CATCmdSeparator("head");
    head->SetNext(new CountedSeparator());
    head->GetNext()->SetNext(new CountedSeparator());
    head->SetNext(new CATCmdSeparator("new"));  // the old chain behind head is released
    EXPECT_EQ(g_alive, 0);
    EXPECT_EQ(Names(head), "head,new,");
    head->Release();
  }
  {
    CATCmdContainer* one = new CATCmdContainer("one");
    CATCmdContainer* two = new CATCmdContainer("two");
    CATCmdAccess* x = new CATCmdSeparator("x");
    CATCmdAccess* y = new CATCmdSeparator("y");
    one->AddChild(x);
    one->AddChild(y);
    two->SetChild(y);  // y moves; one keeps x alone
    EXPECT_EQ(Names(one->GetChild()), "x,");
    EXPECT_EQ(Names(two->GetChild()), "y,");
    EXPECT_EQ(y->GetPrevious(), nullptr);
    EXPECT_EQ(y->GetFatherContainer(), two);
    x->SetNext(two);  // a container moves behind x with its children
    EXPECT_EQ(Names(one->GetChild()), "x,two,");
    one->Release();
  }
  {
    // A hundred thousand accesses go without exhausting the stack.
    CATCmdAccess* head = new CountedSeparator();
    CATCmdAccess* last = head;
    for (int i = 0; i < 100000; ++i) {
      CATCmdAccess* next = new CountedSeparator();
      last->SetNext(next);
      last = next;
    }
    EXPECT_EQ(g_alive, 100001);
    head->Release();
    EXPECT_EQ(g_alive, 0);
  }
}

// Links that would close a loop are refused and leave everything as it was.
TEST(CmdAccess, LoopsAreRefused) {
  CATCmdContainer* menu = new CATCmdContainer("Menu");
  CATCmdContainer* sub = new CATCmdContainer("Sub");
  CATCmdAccess* a = new CATCmdSeparator("a");
  CATCmdAccess* b = new CATCmdSeparator("b");
  menu->SetChild(a);
  a->SetNext(sub);
  sub->SetChild(b);
  const std::vector<CATCmdAccessRow> before = CATCmdListContainer(menu);

  a->SetNext(a);        // behind itself
  sub->SetNext(a);      // behind an access it hangs behind
  b->SetNext(menu);     // a container behind an access of its own sub-chain
  sub->SetChild(sub);   // a container into itself
  sub->SetChild(menu);  // a container into one it is in
  sub->AddChild(a);
  EXPECT_EQ(CATCmdListContainer(menu), before);
  EXPECT_EQ(before.size(), 3u);
  menu->Release();
}

// The adapter's menu: the default entries first, which tests and the shell can change (an
// empty default menu included); derived extensions add their entries behind them.
class TSTMenuObject : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTMenuObject, Implementation, CATBaseUnknown, CATNull)

class TSTMenuOnMenuObject : public CATExtIContextualMenu {
  CATDeclareClass
 public:
  TSTMenuOnMenuObject() {
    CATCmdAccess* first = _Menu->GetChild();
    CATCmdStarter* own = Starter("OwnStr", "TstOwnHdr");
    if (first) {
      first->GetLastOfChain()->SetNext(own);
    } else {
      own->Release();  // a default menu without entries gets none of its own
    }
  }
};
CATImplementClass(TSTMenuOnMenuObject, DataExtension, CATExtIContextualMenu, TSTMenuObject)
CATImplementTIE(CATIContextualMenu, TSTMenuOnMenuObject)

namespace {

std::vector<std::string> MenuNames(CATBaseUnknown* iObject) {
  std::vector<std::string> names;
  CATIContextualMenu_var menu(iObject);
  if (!menu) return {"<no menu>"};
  CATCmdContainer* container = nullptr;
  if (menu->GetContextualMenu(&container) != S_OK || !container) return {"<failed>"};
  for (const CATCmdAccessRow& row : CATCmdListContainer(container)) names.push_back(row.name);
  return names;
}

}  // namespace

TEST(CmdAccess, ContextualMenuAdapterStartsWithTheDefaultEntries) {
  struct Case {
    std::vector<CATString> defaults;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {{"Copy", "Paste", "Delete"}, {"Copy", "Paste", "Delete", "OwnStr"}},
      {{"Center"}, {"Center", "OwnStr"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    CATExtIContextualMenu::SetDefaultMenuHeaderIDs(c.defaults);
    TSTMenuObject* object = new TSTMenuObject();
    EXPECT_EQ(MenuNames(object), c.expected);
    object->Release();
  }
  CATExtIContextualMenu::ResetDefaultMenuHeaderIDs();
  EXPECT_EQ(CATExtIContextualMenu::GetDefaultMenuHeaderIDs().size(), 3u);

  TSTMenuObject* object = new TSTMenuObject();
  CATIContextualMenu_var menu(object);
  ASSERT_TRUE(!!menu);
  EXPECT_EQ(menu->GetContextualMenu(nullptr), E_POINTER);
  EXPECT_TRUE(CATIContextualSubMenu_var(object) == NULL_var);
  object->Release();
}
