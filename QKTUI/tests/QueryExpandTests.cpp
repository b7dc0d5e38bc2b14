// The query-expand dialog as the expand's result-list hook opens it: one line per rep node,
// the display text and the class's list-view columns, the open-in-new-window button offered by
// the schema, and its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgDialog.h"
#include "CATDlgMultiList.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTExpandSeam.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoginDialog.h"
#include "QKTProcessTest.h"
#include "QKTSessionDialog.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphNodes.h"
#include "TSTSchema.h"

// A rep node of a result list: its display text and the PDM node it shows.
class TSTResultRepNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  std::string m_display;
  CATBaseUnknown_var m_pdmNode;
};
// Extension that answers QKTIRepNode for a TSTResultRepNode. It holds no data of its own: each
// answer is read from the implementation object through Node().
class TSTERepNodeOnResult : public TSTStubRepNode {
  CATDeclareClass
 public:
  // The static_cast is valid because the class is registered below as an extension of
  // TSTResultRepNode, and of no other class.
  TSTResultRepNode* Node() { return static_cast<TSTResultRepNode*>(GetImpl()); }
  HRESULT GetDisplayString(CATUnicodeString* pusDisplayString) override {
    *pusDisplayString = Node()->m_display.c_str();
    return S_OK;
  }
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char, unsigned char* pbFound) override {
    *pspIPdmNode = Node()->m_pdmNode;
    // The found flag is optional, so a caller may pass null. It is set to 1 without looking at
    // m_pdmNode, so a node must have its PDM node assigned before it is shown.
    if (pbFound) *pbFound = 1;
    return S_OK;
  }
};
CATImplementClass(TSTResultRepNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTERepNodeOnResult, DataExtension, CATBaseUnknown, TSTResultRepNode)
CATImplementTIE(QKTIRepNode, TSTERepNodeOnResult)

namespace {

class QueryExpand : public QKTProcessTest {
 protected:
  // The driver's mode is process-wide state, so the destructor has to put it back to Default for
  // the tests that follow.
  QueryExpand() {
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    SetEnv("QKT_XMAP", m_dir.Path());
  }
  ~QueryExpand() override {
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    TSTGraphClear();
  }
  // Writes the schema for one case and points QKT_SCHEMA_FILE at it. Both form attributes of class
  // P are list-view relevant, which is where the "id" and "maker" columns come from. A failed
  // ASSERT_TRUE leaves only this helper, not the calling test.
  void UseSchema(bool iOfferOpen) {
    std::string body = R"(
    <form name="Login"/><showDisplayStringInQueryListView value="true"/>
    <object name="P" displayName="Part" icon="p"><action name="Query"/>
      <form name="Query"><formAttribute name="id" listViewRelevant="true"/>
        <formAttribute name="maker" listViewRelevant="true"/></form></object>)";
    if (iOfferOpen) body += "<queryDialogActions><action name=\"OpenInNewPdmWindow\"/></queryDialogActions>";
    ASSERT_TRUE(WriteTextFile(m_dir.File("schema.xml"), tst::TestSchema(tst::StdSchemaHead(), body)));
    SetEnv("QKT_SCHEMA_FILE", m_dir.File("schema.xml"));
  }
  CATBaseUnknown_var Result(const std::string& iDisplay, const std::map<std::string, std::string>& iStrings) {
    TSTResultRepNode* pNode = new TSTResultRepNode();
    CATBaseUnknown_var spNode(pNode);
    // The handle holds its own reference, so the one from new is given back here. pNode stays
    // usable below because spNode keeps the object alive.
    pNode->Release();
    pNode->m_display = iDisplay;
    pNode->m_pdmNode = TSTGraphObj::Create(iDisplay, "P");
    TSTGraph(pNode->m_pdmNode).strings = iStrings;
    return spNode;
  }
  static std::vector<std::string> Row(CATDlgMultiList* pList, int iLine) {
    std::vector<std::string> cells;
    for (int c = 0; c < pList->GetColumnCount(); ++c) {
      CATUnicodeString cell;
      pList->GetColumnItem(c, cell, iLine);
      cells.push_back(cell.StdString());
    }
    return cells;
  }

  // Members are built before the constructor body runs, which is why it can already use
  // m_dir.Path().
  TSTFrameScope m_frame;
  TempFolder m_dir;
};

TEST_F(QueryExpand, TheResultListShowsEachNodeWithTheClassColumns) {
  QKTLoginDialog::SetLoginOk(1);
  struct Case {
    const char* name;
    unsigned char listView;
    bool offerOpen;
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
  };
  // The first column has a title of four blanks and carries the display text. An empty attribute
  // is expected as "---": B-2 has maker "", so its row reads B-2, 2, ---. Without the list view
  // only the display text remains.
  const Case cases[] = {
      {"list view", 1, true, {"    ", "id", "maker"}, {{"A-1", "1", "ACME"}, {"B-2", "2", "---"}}},
      {"no list view", 0, false, {"    "}, {{"A-1"}, {"B-2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from reset process state, so the PDM system, customization, schema and
    // login are set again before the dialog opens.
    ResetProcessState();
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    UseSchema(c.offerOpen);
    QKTLoginDialog::SetLoginOk(1);
    QKTSessionDialog::IsListViewSelected();  // read first: a switch does not make the mode read
    QKTSessionDialog::SetListView(c.listView);
    CATListValCATBaseUnknown_var nodes;
    nodes.Append(Result("A-1", {{"id", "1"}, {"maker", "ACME"}}));
    nodes.Append(Result("B-2", {{"id", "2"}, {"maker", ""}}));
    ASSERT_EQ(QKTExpandSeam::ShowResultList("P", nodes, "Top     (uses)"), S_OK);
    std::string error;
    CATDlgDialog* pDialog = CATDialogDriver::FindDialog("QKTQueryExpandDialog", &error);
    ASSERT_NE(pDialog, nullptr) << error;
    CATDlgMultiList* pList = dynamic_cast<CATDlgMultiList*>(CATDialogDriver::FindWidget(pDialog, "AttributeList"));
    ASSERT_NE(pList, nullptr);
    // Must stop the test on a mismatch, since the loop below indexes c.titles by the dialog's
    // column count.
    ASSERT_EQ(pList->GetColumnCount(), static_cast<int>(c.titles.size()));
    for (int col = 0; col < pList->GetColumnCount(); ++col)
      EXPECT_EQ(pList->GetColumnTitle(col).StdString(), c.titles[static_cast<size_t>(col)]);
    ASSERT_EQ(pList->GetLineCount(), static_cast<int>(c.rows.size()));
    // Comparing whole vectors checks the number of cells as well as their text.
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(Row(pList, static_cast<int>(r)), c.rows[r]);
    EXPECT_EQ(CATDialogDriver::FindWidget(pDialog, "OpenInNewPdmWindowButton") != nullptr, c.offerOpen);
    EXPECT_TRUE(CATDialogDriver::Close(pDialog, &error)) << error;
    // The dialog is looked up again only after the end of the event, and must be gone by then.
    CATDialogDriver::EndEvent();
    EXPECT_EQ(CATDialogDriver::FindDialog("QKTQueryExpandDialog"), nullptr);
  }
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

}  // namespace
