// The checks of the properties dialog's form against the loopback PDM service: a date the PDM
// sent goes back as it came unless the user changes it; a typed date the check refuses and a
// required field left empty keep the dialog open with the user's edits and send nothing; a
// value that reads like another choice's display text is sent as the PDM holds it, and a
// multi-line editor filled from the choices sends their names; properties mode offers no edit.
#include <string>
#include <vector>

#include "PropsTestSupport.h"
#include "QKTGlobVarsUtil.h"
#include "QKTPdmPropertiesDialog.h"

namespace {

using propstest::PropsTest;

class PropsChecksTest : public PropsTest {
 protected:
  void SetUp() override {
    PropsTest::SetUp();
    // The login language writes dates as DD.MM.YYYY; the PDM holds another form. The unit is no
    // choice's name but the display text of "mm"; the PDM holds no units.
    ASSERT_EQ(QKTGlobVarsUtil::SetLanguageDateFormat("German"), S_OK);
    Merge(tst::O("G", "Gauge", Edit(true), tst::A("title", "Gear") + tst::A("due", "2024-01-15") + tst::A("unit", "Released")));
    const HRESULT hr = m_spCont->UpdateAllRepTrees(TRUE, FALSE, QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"),
                                                   nullptr, nullptr, TRUE);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    m_Server.ClearReceived();
    AnswerUpdate("");
  }
  QKTPdmPropertiesDialog* Opened(const char* iKey, bool ibUpdateItem = true) {
    QKTPdmPropertiesDialog* pDialog = new QKTPdmPropertiesDialog(CATBaseUnknown_var(Root(iKey)));
    unsigned char bUpdateItem = ibUpdateItem ? TRUE : FALSE;
    pDialog->Build(bUpdateItem);
    pDialog->SetVisibility(CATDlgShow);
    return pDialog;
  }
  static void Type(CATDlgDialog* ipDialog, const char* iField, const char* iText) {
    std::string error;
    EXPECT_TRUE(CATDialogDriver::TypeText(ipDialog, iField, iText, &error)) << iField << ": " << error;
  }
  static std::string Text(CATDlgDialog* ipDialog, const char* iField) {
    CATDlgEditor* pEditor = dynamic_cast<CATDlgEditor*>(CATDialogDriver::FindWidget(ipDialog, iField));
    return pEditor ? pEditor->GetText().StdString() : std::string("<no editor>");
  }
  static bool Sends(const std::string& iRequest, const std::string& iText) {
    return iRequest.find(iText) != std::string::npos;
  }
};

TEST_F(PropsChecksTest, ADateThePdmSentGoesBackAsItCameAndTheOtherValuesAsThePdmHoldsThem) {
  // Untouched: nothing sent, nothing said, the dialog closes.
  QKTPdmPropertiesDialog* pDialog = Opened("G");
  EXPECT_EQ(Text(pDialog, "due"), "2024-01-15");
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  EXPECT_TRUE(UpdateRequests().empty());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
  CATDialogDriver::EndEvent();

  // Only the title edited: the date, the unit and the units' names go as the PDM holds them.
  pDialog = Opened("G");
  Type(pDialog, "title", "Cog");
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  const std::vector<std::string> requests = UpdateRequests();
  ASSERT_EQ(requests.size(), 1u);
  for (const char* sent : {"<a name=\"Key\">G</a>", "<a name=\"title\">Cog</a>", "<a name=\"due\">2024-01-15</a>",
                           "<a name=\"unit\">Released</a>", "<v>mm</v><v>in</v>"})
    EXPECT_TRUE(Sends(requests[0], sent)) << sent << "\n" << requests[0];
  EXPECT_FALSE(Sends(requests[0], "<v>Released</v>")) << requests[0];
}

TEST_F(PropsChecksTest, ACheckThatRefusesKeepsTheDialogWithTheUsersEditsAndSendsNothing) {
  const struct {
    const char* what;
    const char* field;
    const char* refused;  // typed, refused by the check
    const char* box;
    const char* accepted;  // typed after the box, sent
  } rows[] = {
      {"a date not in the login language's format", "due", "2024-01-16", "Error 1045", "16.01.2024"},
      {"a required field emptied", "title", "", "Warning 1008", "Cog"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    m_Server.ClearReceived();
    QKTPdmPropertiesDialog* pDialog = Opened("G");
    std::string error;
    EXPECT_TRUE(CATDialogDriver::ChooseLine(pDialog, "unit", "Preliminary", &error)) << error;
    Type(pDialog, row.field, row.refused);
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{row.box});
    EXPECT_FALSE(pDialog->IsDestructionRequested());
    EXPECT_TRUE(UpdateRequests().empty());
    EXPECT_EQ(Text(pDialog, row.field), row.refused);

    // The retry with the value mended sends the edits made before the refusal too.
    Type(pDialog, row.field, row.accepted);
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
    EXPECT_TRUE(pDialog->IsDestructionRequested());
    const std::vector<std::string> requests = UpdateRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(Sends(requests[0], std::string("<a name=\"") + row.field + "\">" + row.accepted + "</a>")) << requests[0];
    EXPECT_TRUE(Sends(requests[0], "<a name=\"unit\">in</a>")) << requests[0];
    CATDialogDriver::EndEvent();
  }
}

// Properties mode writes nothing: its fields only show their values, so no edit is offered.
TEST_F(PropsChecksTest, PropertiesModeOffersNoEdit) {
  QKTPdmPropertiesDialog* pDialog = Opened("A", false);
  std::string error;
  EXPECT_FALSE(CATDialogDriver::TypeText(pDialog, "maker", "Bolts Inc", &error));
  EXPECT_NE(error.find("disabled"), std::string::npos) << error;
  EXPECT_EQ(Text(pDialog, "maker"), "Acme");
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  EXPECT_TRUE(UpdateRequests().empty());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

}  // namespace
