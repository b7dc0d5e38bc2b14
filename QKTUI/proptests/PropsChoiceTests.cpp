// What the properties dialog sends for a node whose values are not all among its fields'
// choices, against the loopback PDM service: an untouched OK sends nothing, an edit sends the
// other fields as the PDM holds them (not their display texts), and after an Apply answered
// without the object the form keeps what was sent.
#include <string>
#include <vector>

#include "PropsTestSupport.h"
#include "QKTPdmPropertiesDialog.h"
#include "QKTPdmPropertiesFrame.h"
#include "QKTPdmPropertiesMainFrame.h"

namespace {

using propstest::PropsTest;

class PropsChoiceTest : public PropsTest {
 protected:
  void SetUp() override {
    PropsTest::SetUp();
    // A tool whose values no choice of its form holds, but the gate (the second of two choices
    // shown as "Released") and one of the languages.
    Merge(tst::O("T", "Tool", Edit(true),
                 tst::A("title", "Gear") + tst::A("status", "frozen") + tst::A("phase", "frozen") +
                     tst::A("lang", "fr") + List("langs", {"de", "fr"}) + List("tags", {"en", "x"}) +
                     tst::A("flag", "maybe") + tst::A("gate", "g2")));
    const HRESULT hr = m_spCont->UpdateAllRepTrees(TRUE, FALSE, QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"),
                                                   nullptr, nullptr, TRUE);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    m_Server.ClearReceived();
  }
  static std::string List(const char* iName, const std::vector<std::string>& iValues) {
    std::string text = std::string("<a name=\"") + iName + "\" type=\"GenericSimpleList\">";
    for (const std::string& value : iValues) text += "<v>" + value + "</v>";
    return text + "</a>";
  }
  QKTPdmPropertiesDialog* Opened(const char* iKey) {
    QKTPdmPropertiesDialog* pDialog = new QKTPdmPropertiesDialog(CATBaseUnknown_var(Root(iKey)));
    unsigned char bUpdateItem = TRUE;
    pDialog->Build(bUpdateItem);
    pDialog->SetVisibility(CATDlgShow);
    return pDialog;
  }
  static QKTFormAttrListCont* FormOf(QKTPdmPropertiesDialog* ipDialog) {
    return ipDialog->GetMainFrame()->GetPdmObjFrame()->GetFormAttrListCont();
  }
};

TEST_F(PropsChoiceTest, AnUntouchedOkSendsNothingAndAnEditSendsTheOtherValuesAsThePdmHoldsThem) {
  AnswerUpdate("");
  QKTPdmPropertiesDialog* pDialog = Opened("T");
  ASSERT_FALSE(pDialog->IsDestructionRequested());
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  EXPECT_EQ(UpdateRequests(), std::vector<std::string>{});
  CATDialogDriver::EndEvent();

  pDialog = Opened("T");
  SetField(FormOf(pDialog), "title", "Cog");
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  const std::vector<std::string> requests = UpdateRequests();
  ASSERT_EQ(requests.size(), 1u);
  for (const char* sent :
       {"<a name=\"Key\">T</a>", "<a name=\"title\">Cog</a>", "<a name=\"status\">frozen</a>", "<a name=\"phase\">frozen</a>",
        "<a name=\"lang\">fr</a>", "<a name=\"flag\" type=\"GenericBoolean\">maybe</a>",
        "<a name=\"gate\">g2</a>"})
    EXPECT_NE(requests[0].find(sent), std::string::npos) << sent << "\n" << requests[0];
  for (const char* list : {"langs", "tags"}) {
    const size_t at = requests[0].find(std::string("<a name=\"") + list + "\"");
    ASSERT_NE(at, std::string::npos) << list << "\n" << requests[0];
    const std::string values = requests[0].substr(at, requests[0].find("</a>", at) - at);
    for (const char* value : list == std::string("langs") ? std::vector<const char*>{"<v>de</v>", "<v>fr</v>"}
                                                          : std::vector<const char*>{"<v>en</v>", "<v>x</v>"})
      EXPECT_NE(values.find(value), std::string::npos) << list << ": " << values;
  }
  EXPECT_TRUE(TakeBoxes().empty());
}

// The service answers a plain success: the values sent stay in the form and become the values to
// compare with, so that a later OK without an edit sends nothing; an answer that carries the
// object puts its values into the form.
TEST_F(PropsChoiceTest, AfterAnApplyTheFormShowsWhatWasSentUnlessTheAnswerCarriesTheObject) {
  const struct {
    const char* what;
    std::string answer;
    const char* shown;  // the title after Apply
  } rows[] = {
      {"a plain success", "", "Cog"},
      {"the object as the PDM stored it", tst::O("A", "Part", Edit(true), tst::A("title", "COG") + tst::A("maker", "Acme")),
       "COG"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Merge(Graph());
    pdmserver::PdmRule rule;
    rule.operation = "updateItem";
    rule.times = 1;
    rule.returnText = "<response><function name=\"updateItem\">" + row.answer + "</function></response>";
    m_Server.AddRule(rule);
    m_Server.ClearReceived();
    CATDlgDialog* pHolder = new CATDlgDialog(nullptr, "PropsHolder", CATDlgWndBtnOKCancel);
    QKTPdmPropertiesMainFrame* pMain = new QKTPdmPropertiesMainFrame(pHolder);
    unsigned char bUpdateItem = TRUE;
    HRESULT hr = pMain->Build(bUpdateItem, Root("A"));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTFormAttrListCont* pForm = pMain->GetPdmObjFrame()->GetFormAttrListCont();
    SetField(pForm, "title", "Cog");
    hr = pMain->Apply();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    ASSERT_EQ(UpdateRequests().size(), 1u);
    EXPECT_NE(UpdateRequests()[0].find("<a name=\"Key\">A</a>"), std::string::npos) << UpdateRequests()[0];
    EXPECT_NE(UpdateRequests()[0].find("<a name=\"title\">Cog</a>"), std::string::npos) << UpdateRequests()[0];
    EXPECT_EQ(Field(pForm, "title"), row.shown);
    QKTDialogElementContainer* pTitle = nullptr;
    ASSERT_EQ(pForm->GetSingleValueDialogElementPtr("title", &pTitle), S_OK);
    EXPECT_EQ(pTitle->GetDialogElement()->GetPrintedContent().StdString(), std::string("\"") + row.shown + "\"");
    hr = pMain->OK();
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(UpdateRequests().size(), 1u) << "OK without an edit";
    CATDialog::Destroy(pHolder);
  }
}

}  // namespace
