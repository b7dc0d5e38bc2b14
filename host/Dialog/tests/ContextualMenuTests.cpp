// Contextual menus of multi-column lists: the row under the mouse, items filled anew at each
// opening (push items, separators, a sub-menu), and the script statements context and menu.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CATDlgContextualMenu.h"
#include "CATDlgMultiList.h"
#include "CATDlgScriptRunner.h"
#include "TSTDialogFixture.h"

namespace {

class ContextualMenus : public TSTDialogTest {
 protected:
  ContextualMenus() {
    m_pList = new CATDlgMultiList(m_pDialog, "Results");
    m_pList->SetColumnTitles(CATListValCATUnicodeString{"Name", "State"});
    for (const char* name : {"A", "B", "C"}) {
      m_pList->SetColumnItem(0, name);
      m_pList->SetColumnItem(1, "open");
    }
    m_pMenu = new CATDlgContextualMenu(m_pList, "Menu");
    // The owner fills the menu for the row under the mouse: two items and a sub-menu for the
    // first two rows, one item for the others.
    m_pDialog->AddAnalyseNotificationCB(
        m_pList, m_pList->GetListContextualLineNotification(), [this](CATCommand*, CATNotification*, CATCommandClientData) {
          m_pMenu->RemoveAllItems();
          const int line = m_pList->GetContextualLine();
          m_log.push_back("menu " + std::to_string(line));
          AddItem(m_pMenu, "Open");
          if (line < 2) {
            new CATDlgSeparatorItem(m_pMenu, "Separator");
            CATDlgSubMenu* pSub = new CATDlgSubMenu(m_pMenu, "SubMenuId");
            AddItem(pSub, "Expand");
          }
        });
  }
  void AddItem(CATDialog* iParent, const char* iName) {
    CATDlgPushItem* pItem = new CATDlgPushItem(iParent, iName);
    m_pDialog->AddAnalyseNotificationCB(pItem, pItem->GetMenuIActivateNotification(),
                                        [this, iName](CATCommand*, CATNotification*, CATCommandClientData) {
                                          m_log.push_back(std::string("item ") + iName);
                                        });
  }
  int Run(const std::string& iScript) {
    m_transcript.str("");
    return CATDlgScriptRunner::Run("in TSTDialog\n" + iScript, ".", true, m_transcript);
  }

  CATDlgMultiList* m_pList = nullptr;
  CATDlgContextualMenu* m_pMenu = nullptr;
  std::vector<std::string> m_log;
  std::ostringstream m_transcript;
};

TEST_F(ContextualMenus, EachOpeningFillsTheMenuForTheRowUnderTheMouse) {
  EXPECT_EQ(m_pList->GetContextualLine(), -1);
  ASSERT_EQ(Run("context Results \"B | open\"\nmenu SubMenuId/Expand\ncontext Results C\nmenu Open\n"), 0)
      << m_transcript.str();
  EXPECT_EQ(m_log, (std::vector<std::string>{"menu 1", "item Expand", "menu 2", "item Open"}));
  // The last opening's items went before the new ones came.
  ASSERT_EQ(m_pMenu->GetChildCount(), 1);
  EXPECT_EQ(m_pList->GetSelectCount(), 0);
  struct Row {
    const char* script;
    const char* reason;
  };
  const Row rows[] = {{"context Results D\n", "no row 'D'"},
                      {"context Nothing A\n", "no usable multi-column list 'Nothing'"},
                      {"menu Expand\n", "no usable menu item 'Expand'"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    EXPECT_EQ(Run(row.script), 1);
    EXPECT_NE(m_transcript.str().find(row.reason), std::string::npos) << m_transcript.str();
  }
  EXPECT_EQ(m_pList->ContextLine(3), 0);
}

}  // namespace
