// What the properties dialog sends for a node whose values are not all among its fields'
// choices, against the loopback PDM service: an untouched OK sends nothing, an edit sends the
// other fields as the PDM holds them.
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
       {"<a name=\"title\">Cog</a>", "<a name=\"status\">frozen</a>", "<a name=\"phase\">frozen</a>",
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

}  // namespace
