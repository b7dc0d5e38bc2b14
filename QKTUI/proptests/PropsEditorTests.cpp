// The property and update-item editors through the host's Edit Properties dialog: the editors a
// selected rep node names, the factories' answers, the tabs built for one or several rep nodes,
// and Apply, OK and Cancel of the dialog reaching the frames against the loopback PDM service.
#include <string>
#include <vector>

#include "CATDlgEditProperties.h"
#include "CATDlgTabContainer.h"
#include "CATDlgTabPage.h"
#include "CATIEditProperties.h"
#include "CATPathElement.h"
#include "PropsTestSupport.h"
#include "QKTPdmPropertiesFrame.h"
#include "QKTPdmPropertiesMainFrame.h"
#include "QKTPropertyEditor.h"
#include "QKTUserInterfaceUtil.h"

namespace {

using propstest::PropsTest;

// The tests go in the way the host does: rep nodes become a selection of paths,
// CATDlgOpenEditProperties builds the tabs for it, and buttons are pressed on the resulting
// dialog. The static helpers only walk the widget tree to find tab pages and main frames. What a
// button did is judged by the updateItem requests at the loopback service and by the field values
// left in the form, both read through the base fixture.
class PropsEditorTest : public PropsTest {
 protected:
  // The selection of rep nodes as the host has it: a path ending at each.
  static CATListValCATBaseUnknown_var PathsTo(const std::vector<QKTIRepNode_var>& iRepNodes) {
    CATListValCATBaseUnknown_var selection;
    for (const QKTIRepNode_var& spRep : iRepNodes) {
      CATPathElement* pPath = new CATPathElement(spRep.GetPointer());
      selection.Append(CATBaseUnknown_var(pPath));
      // The list's smart pointer holds its own reference, so the one from `new` is given up here
      // and the path lives as long as the selection.
      pPath->Release();
    }
    return selection;
  }
  // The tab pages of the dialog: "NAME:TITLE".
  static std::vector<std::string> Tabs(CATDlgDialog* ipDialog) {
    std::vector<std::string> tabs;
    CATDlgTabContainer* pTabs = dynamic_cast<CATDlgTabContainer*>(CATDialogDriver::FindWidget(ipDialog, "EditPropertiesTabs"));
    // A missing tab container ends the loop at once. The caller then compares an empty list with
    // its expected tabs and fails there, without a null access.
    for (int i = 0; pTabs && i < pTabs->GetChildCount(); i++)
      if (CATDlgTabPage* pPage = dynamic_cast<CATDlgTabPage*>(pTabs->GetChild(i)))
        tabs.push_back(std::string(pPage->GetName().CastToCharPtr()) + ":" + pPage->GetTitle().StdString());
    return tabs;
  }
  // The main frame on the named tab (null when the editor built none).
  static QKTPdmPropertiesMainFrame* MainFrameOn(CATDlgDialog* ipDialog, const char* iTab) {
    CATDialog* pTab = CATDialogDriver::FindWidget(ipDialog, iTab);
    CATDialog* pPage = pTab && pTab->GetChildCount() ? pTab->GetChild(0) : nullptr;
    // The main frame is looked for among the direct children of the tab's first child. One whose
    // destruction is already requested is still in the tree until the end of the event, so it is
    // passed over and the live one is returned.
    for (int i = 0; pPage && i < pPage->GetChildCount(); i++)
      if (QKTPdmPropertiesMainFrame* p = dynamic_cast<QKTPdmPropertiesMainFrame*>(pPage->GetChild(i)))
        if (!p->IsDestructionRequested()) return p;
    return nullptr;
  }
};

TEST_F(PropsEditorTest, TheFactoriesAnswerTheirEditorsNameExactly) {
  // The lower-case name and the names ending in "Factory" must yield no editor, so neither a
  // case-blind nor a prefix match would pass.
  const struct {
    const char* name;
    bool made;
  } rows[] = {{"QKTPropertyEditor", true},      {"QKTUpdateItemEditor", true},
              {"qktpropertyeditor", false},     {"QKTPropertyEditorFactory", false},
              {"QKTUpdateItemEditorFactory", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CATIEditProperties* pEditor = CATAfrCreatePropertyEditor(row.name);
    EXPECT_EQ(pEditor != nullptr, row.made);
    if (pEditor) {
      // Starts at 0, so the 1 checked below can only have been written by the editor.
      int size = 0;
      pEditor->SetEditorSize(size);
      EXPECT_EQ(size, 1);
      pEditor->Release();
    }
  }
  // Asked for an interface the editor does not offer, the factory answers null.
  QKTPropertyEditor* pEditor = new QKTPropertyEditor();
  EXPECT_EQ(CATAfrQueryInterfaceByName(pEditor, "QKTIRepNode"), nullptr);
  pEditor->Release();
}

TEST_F(PropsEditorTest, TheDialogShowsATabPerEditorTheSelectionNames) {
  // The first key of a row also decides which title the form must show, see the check on "title"
  // below.
  const struct {
    const char* what;
    std::vector<const char*> keys;
    std::vector<std::string> tabs;
    bool shown;  // the main frames are shown (one rep node)
  } rows[] = {
      {"a part: both forms", {"A"}, {"QKTPropertyEditor:PDM Properties", "QKTUpdateItemEditor:Update PDM Item"}, true},
      {"a document: its properties only", {"D"}, {"QKTPropertyEditor:PDM Properties"}, true},
      {"two rep nodes: built for the first, hidden",
       {"A", "D"},
       {"QKTPropertyEditor:PDM Properties", "QKTUpdateItemEditor:Update PDM Item"},
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<QKTIRepNode_var> reps;
    for (const char* key : row.keys) reps.push_back(Root(key));
    std::string error;
    CATDlgDialog* pDialog = CATDlgOpenEditProperties(PathsTo(reps), &error);
    ASSERT_NE(pDialog, nullptr) << error;
    CATDialogDriver::EndEvent();  // the frames the first build gave up go
    EXPECT_EQ(Tabs(pDialog), row.tabs);
    QKTPdmPropertiesMainFrame* pMain = MainFrameOn(pDialog, "QKTPropertyEditor");
    ASSERT_NE(pMain, nullptr);
    EXPECT_EQ(pMain->GetVisibility() == CATDlgShow, row.shown);
    // For the keys A and D the expected title is "Gear", the one of A: the frames are built for
    // the first rep node and not for the last.
    EXPECT_EQ(Field(pMain->GetPdmObjFrame()->GetFormAttrListCont(), "title"), row.keys[0] == std::string("A") ? "Gear" : "Spec");
    // Several rep nodes: the hidden frames write nothing.
    if (!row.shown) {
      // The edit goes into the update-item tab because a frame in properties mode sends nothing
      // even when it is shown. Only here does an empty request list prove that hidden frames are
      // left out.
      SetField(MainFrameOn(pDialog, "QKTUpdateItemEditor")->GetPdmObjFrame()->GetFormAttrListCont(), "title", "Cog");
      EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
      EXPECT_TRUE(UpdateRequests().empty());
    } else {
      EXPECT_EQ(pDialog->PressButton(CATDlgDialog::Cancel), 1);
    }
    // Lets the closed dialog go before the next row opens its own.
    CATDialogDriver::EndEvent();
  }
  // A selection no editor serves opens nothing.
  std::string error;
  // The string is new and empty, so the text checked next comes from this call and not from a row
  // above.
  EXPECT_EQ(CATDlgOpenEditProperties(CATListValCATBaseUnknown_var(), &error), nullptr);
  EXPECT_NE(error, "");
}

TEST_F(PropsEditorTest, AnEditorWithoutItsFormOrPageBuildsNothing) {
  // One holder serves as the page for all rows and is destroyed only after each row's editor has
  // been released.
  CATDlgDialog* pHolder = new CATDlgDialog(nullptr, "PropsEditorHolder", CATDlgWndBtnOKCancel);
  const struct {
    const char* what;
    const char* key;
    bool page;
    bool frame;
  } rows[] = {
      {"the update-item editor on a document (no form UpdateItem)", "D", true, false},
      {"no page: reported, never thrown into the host", "A", false, false},
      {"the update-item editor on a part", "A", true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QKTUpdateItemEditor* pEditor = new QKTUpdateItemEditor();
    CATListValCATBaseUnknown_var selection = PathsTo({Root(row.key)}), extract;
    extract.Append(CATBaseUnknown_var());  // emptied by the extraction
    pEditor->ExtractFromSelection(extract, &selection);
    // The list went in with one null entry. Had the extraction only appended, the size would be 2,
    // so 1 shows that the old entry was dropped. This holds for the document too, although no
    // frame is built for it.
    EXPECT_EQ(extract.Size(), 1);
    pEditor->BuildEditor(row.page ? pHolder : nullptr);
    EXPECT_EQ(pEditor->GetMainFrame() != nullptr, row.frame);
    // Called in every row, also where no main frame was built, so a commit must cope with a
    // missing frame. In the last row the frame exists but no field was edited.
    pEditor->CommitModification(extract);  // nothing to write
    EXPECT_TRUE(UpdateRequests().empty());
    pEditor->Release();
  }
  CATDialog::Destroy(pHolder);
}

TEST_F(PropsEditorTest, ApplyWritesTheUpdateItemTabAndAFailedApplyIsShown) {
  // The request count is taken after all actions of a row, so "Apply, OK" with 1 means that OK
  // found nothing new to send.
  const struct {
    const char* what;
    const char* fault;
    std::vector<std::string> actions;  // after the edit
    int requests;
    bool listShown;
  } rows[] = {
      {"Apply, then OK: written once", "", {"Apply", "OK"}, 1, false},
      {"Cancel: nothing written", "", {"Cancel"}, 0, false},
      {"a failed Apply is shown, the values stay", "DB_LOCKED", {"Apply"}, 1, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    pdmserver::PdmRule rule;
    rule.operation = "updateItem";
    rule.times = 1;
    if (*row.fault)
      rule.faultString = row.fault;
    else
      rule.returnText = "<response><function name=\"updateItem\"/></response>";
    // The Cancel row sends nothing, so a rule added for it would be left over and could answer the
    // Apply of the next row, which needs the fault.
    if (row.requests > 0) m_Server.AddRule(rule);  // each rule answers its row's one request
    m_Server.ClearReceived();
    std::string error;
    CATDlgDialog* pDialog = CATDlgOpenEditProperties(PathsTo({Root("A")}), &error);
    ASSERT_NE(pDialog, nullptr) << error;
    CATDialogDriver::EndEvent();
    // Fetched only after the event has ended, when the frames given up by the first build are
    // gone. The pointer is used again after the buttons.
    QKTFormAttrListCont* pForm = MainFrameOn(pDialog, "QKTUpdateItemEditor")->GetPdmObjFrame()->GetFormAttrListCont();
    SetField(pForm, "title", "Cog");
    for (const std::string& action : row.actions)
      EXPECT_EQ(pDialog->PressButton(action == "OK"      ? CATDlgDialog::OK
                                     : action == "Apply" ? CATDlgDialog::Apply
                                                         : CATDlgDialog::Cancel),
                1);
    EXPECT_EQ(static_cast<int>(UpdateRequests().size()), row.requests);
    QKTInfoListDialog* pList = HeldDialog();
    // A list dialog that exists but is hidden counts as not shown, the same as none at all.
    EXPECT_EQ(pList && pList->GetVisibility() == CATDlgShow, row.listShown);
    if (row.listShown) {
      EXPECT_EQ(Field(pForm, "title"), "Cog");
      // A failed Apply leaves the dialog open, so this row closes it by hand. The other rows were
      // closed by their own last action, and the check after this block holds for all three.
      EXPECT_EQ(pDialog->PressButton(CATDlgDialog::Cancel), 1);
      (void)QKTUserInterfaceUtil::EmptyInfoListDialog();
    }
    EXPECT_TRUE(pDialog->IsDestructionRequested());
    CATDialogDriver::EndEvent();
    // Puts the title back to "Gear", so that setting "Cog" is a real change in the next row,
    // whatever this one left in the graph.
    Merge(Graph());
  }
}

}  // namespace
