// The PDM properties frame and main frame: the widgets a frame builds for its node, kind and
// mode, and OK, Apply and Cancel over the frames of a rep node and of a CATIA product's nodes
// against the loopback PDM service (each edited frame sent once, the merged values kept).
#include <string>
#include <vector>

#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "PropsTestSupport.h"
#include "QKTPdmPropertiesFrame.h"
#include "QKTPdmPropertiesMainFrame.h"

namespace {

using propstest::PropsTest;

// The frames live in a plain host dialog that the test destroys.
class PropsFrameTest : public PropsTest {
 protected:
  void SetUp() override {
    PropsTest::SetUp();
    m_pHolder = new CATDlgDialog(nullptr, "PropsHolder", CATDlgWndBtnOKCancel);
  }
  void TearDown() override {
    CATDialog::Destroy(m_pHolder);
    PropsTest::TearDown();
  }
  // The rep node below A that shows B.
  QKTIRepNode_var ChildOfA() {
    CATListValCATBaseUnknown_var children;
    EXPECT_EQ(Root("A")->GetAllChildren(&children), S_OK);
    for (int i = 1; i <= children.Size(); i++) {
      QKTIRepNode_var spRep(children[i]);
      CATUnicodeString usKey;
      if (!!spRep && SUCCEEDED(spRep->GetPdmNodeKey(&usKey)) && usKey == "B") return spRep;
    }
    ADD_FAILURE() << "no rep node of B below A";
    return QKTIRepNode_var();
  }
  // What a frame shows: the inner frame's title (the class's display text: the test schema's
  // customization has none), then the read-only notice or the form's fields.
  static std::string Shown(QKTPdmPropertiesFrame* ipFrame) {
    std::string text;
    for (int i = 0; i < ipFrame->GetChildCount(); i++) {
      CATDlgFrame* pInner = dynamic_cast<CATDlgFrame*>(ipFrame->GetChild(i));
      if (!pInner || pInner->GetName() == "QKTButtonsFrame") continue;
      text += "[" + pInner->GetTitle().StdString() + "]";
      for (int j = 0; j < pInner->GetChildCount(); j++) {
        CATDlgLabel* pLabel = dynamic_cast<CATDlgLabel*>(pInner->GetChild(j));
        if (pLabel && pLabel->GetVisibility() == CATDlgShow) text += " " + pLabel->GetTitle().StdString();
      }
    }
    QKTFormAttrListCont* pForm = ipFrame->GetFormAttrListCont();
    if (pForm) {
      CATListValCATUnicodeString names, values;
      EXPECT_EQ(pForm->GetDialogAttributeValues(&names, &values), S_OK);
      for (int i = 1; i <= names.Size(); i++) text += " " + names[i].StdString() + "=" + values[i].StdString();
    }
    return text;
  }

  CATDlgDialog* m_pHolder = nullptr;
};

TEST_F(PropsFrameTest, AFrameShowsTheFormOfItsModeOrTheNoticeOfItsKind) {
  const struct {
    const char* what;
    const char* key;  // "" no node
    int kind;
    unsigned char updateItem;
    HRESULT result;
    std::string shown;
  } rows[] = {
      {"no node of a part object", "", 2, FALSE, S_OK, "[No part object]"},
      {"no node of a file object, update-item", "", 3, TRUE, S_OK, "[No file object]"},
      {"no node of an unknown kind", "", 4, FALSE, E_FAIL, "[]"},
      {"a part, properties", "A", 0, FALSE, S_OK, "[] title=Gear maker=Acme"},
      {"a part, update-item", "A", 0, TRUE, S_OK, "[] title=Gear maker=Acme"},
      {"a read-only part, properties", "C", 1, FALSE, S_OK, "[] title=Pin maker=Acme"},
      {"a read-only part relation, update-item: the notice", "C", 1, TRUE, S_OK,
       "[] The part relation may not be edited."},
      {"a document, properties", "D", 0, FALSE, S_OK, "[] title=Spec"},
      {"a document, update-item: no such form", "D", 0, TRUE, E_FAIL, "[]"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    QKTPdmPropertiesFrame* pFrame = new QKTPdmPropertiesFrame(m_pHolder);
    QKTIPdmNode_var spNode;
    if (*row.key) spNode = Node(row.key);
    unsigned char bUpdateItem = row.updateItem;
    int kind = row.kind;
    const HRESULT hr = pFrame->Build(bUpdateItem, &spNode, nullptr, kind);
    EXPECT_EQ(SUCCEEDED(hr), SUCCEEDED(row.result)) << AttachedMessage(hr);
    CATError::CATCleanLastError();
    EXPECT_EQ(Shown(pFrame), row.shown);
    CATDialog::Destroy(pFrame);
  }
}

TEST_F(PropsFrameTest, OkAndApplySendEachEditedFrameOnceAndKeepTheMergedValues) {
  const struct {
    const char* what;
    unsigned char updateItem;
    std::vector<std::string> edits;  // "FRAME/FIELD=VALUE", frames counted from 0
    const char* first;               // "OK", "Apply" or "Cancel"
    const char* second;
    int requests;                    // updateItem requests after both
    const char* title;               // the object frame's title field then
  } rows[] = {
      {"properties mode sends nothing", FALSE, {"0/title=Cog"}, "Apply", "OK", 0, "Cog"},
      {"nothing edited", TRUE, {}, "OK", "OK", 0, "Shaft"},
      {"an edit, Apply, then OK without another edit", TRUE, {"0/title=Cog"}, "Apply", "OK", 1, "Cog"},
      {"an edit, Apply twice", TRUE, {"0/maker=Bolt"}, "Apply", "Apply", 1, "Cog"},
      {"edits in both frames, OK", TRUE, {"0/title=Cog", "1/qty=3"}, "OK", "Cancel", 2, "Cog"},
      {"Cancel writes nothing", TRUE, {"0/title=Cog", "1/qty=3"}, "Cancel", "Cancel", 0, "Cog"},
  };
  // The service answers with the values the edits give; the graph starts over for each row.
  AnswerUpdate(tst::O("B", "Part", Edit(true), tst::A("title", "Cog") + tst::A("maker", "Bolt")) + "<r>" +
               tst::A("Key", "AB") + tst::A("Class", "PartStruct") + tst::A("Left", "A") + tst::A("Right", "B") +
               tst::A("LeftClass", "Part") + tst::A("RightClass", "Part") + tst::A("Class1", "Part") + tst::A("Class2", "Part") + tst::A("qty", "3") + tst::Info(Edit(true)) + "</r>");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Merge(Graph());
    m_Server.ClearReceived();
    QKTPdmPropertiesMainFrame* pMain = new QKTPdmPropertiesMainFrame(m_pHolder);
    unsigned char bUpdateItem = row.updateItem;
    HRESULT hr = pMain->Build(bUpdateItem, ChildOfA());
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // The object beside the relation that leads to it.
    ASSERT_EQ(pMain->GetFrameCount(), 2);
    EXPECT_EQ(pMain->GetPdmObjFrame()->GetGridConstraints().column, 0);
    EXPECT_EQ(pMain->GetPdmRelFrame()->GetGridConstraints().column, 1);
    for (const std::string& edit : row.edits) {
      const int frame = edit[0] - '0';
      const std::string field = edit.substr(2, edit.find('=') - 2);
      SetField(pMain->GetFrame(frame)->GetFormAttrListCont(), field.c_str(), edit.substr(edit.find('=') + 1).c_str());
    }
    for (const std::string action : {row.first, row.second}) {
      hr = action == "OK" ? pMain->OK() : action == "Apply" ? pMain->Apply() : pMain->Cancel();
      EXPECT_EQ(hr, S_OK) << action << ": " << AttachedMessage(hr);
    }
    EXPECT_EQ(static_cast<int>(UpdateRequests().size()), row.requests);
    EXPECT_EQ(Field(pMain->GetPdmObjFrame()->GetFormAttrListCont(), "title"), row.title);
    CATDialog::Destroy(pMain);
  }
}
}  // namespace
