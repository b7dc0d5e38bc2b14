// The PDM properties dialog and its commands: the dialog for a rep node in both modes, its OK
// against the loopback PDM service (a failed update keeps it open, the end of the session closes
// it after one login-expired prompt), the frames of a CATIA product's nodes in BOM and file mode
// each written once, and the Properties and UpdateItem commands opening it.
#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATDictionary.h"
#include "PropsTestSupport.h"
#include "QKTPdmPropertiesDialog.h"
#include "QKTPdmPropertiesFrame.h"
#include "QKTPdmPropertiesMainFrame.h"
#include "QKTPropertiesCmd.h"
#include "QKTUserInterfaceUtil.h"

namespace {

using propstest::PropsTest;

class PropsDialogTest : public PropsTest {
 protected:
  static std::vector<QKTPdmPropertiesDialog*> OpenDialogs() {
    std::vector<QKTPdmPropertiesDialog*> dialogs;
    for (CATDlgDialog* pDialog : CATDlgDialog::GetDialogs())
      if (QKTPdmPropertiesDialog* p = dynamic_cast<QKTPdmPropertiesDialog*>(pDialog))
        if (!p->IsDestructionRequested()) dialogs.push_back(p);
    return dialogs;
  }
  QKTPdmPropertiesDialog* Opened(const char* iKey, unsigned char ibUpdateItem) {
    QKTPdmPropertiesDialog* pDialog = new QKTPdmPropertiesDialog(CATBaseUnknown_var(Root(iKey)));
    pDialog->Build(ibUpdateItem);
    pDialog->SetVisibility(CATDlgShow);
    return pDialog;
  }
};

TEST_F(PropsDialogTest, OkWritesTheEditAndAFailedUpdateKeepsTheDialogWithTheUsersValues) {
  const struct {
    const char* what;
    const char* fault;  // the service's fault ("" an answer)
    bool closed;
    bool listShown;  // the information list shows the service's message
    int loginExpired;
  } rows[] = {
      {"the update succeeds", "", true, false, 0},
      {"the service fails", "DB_LOCKED", false, true, 0},
      {"the session timed out", "SESSION_TIMEOUT", true, false, 1},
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
    m_Server.AddRule(rule);
    tstseams::g_Calls.clear();
    QKTPdmPropertiesDialog* pDialog = Opened("A", TRUE);
    ASSERT_FALSE(pDialog->IsDestructionRequested());
    EXPECT_EQ(pDialog->GetTitle().StdString(), "Update PDM Item");
    QKTFormAttrListCont* pForm = pDialog->GetMainFrame()->GetPdmObjFrame()->GetFormAttrListCont();
    SetField(pForm, "title", "Cog");
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    EXPECT_EQ(pDialog->IsDestructionRequested() != 0, row.closed);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});  // never a box beside the list
    QKTInfoListDialog* pList = HeldDialog();
    const bool listShown = pList && pList->GetVisibility() == CATDlgShow;
    EXPECT_EQ(listShown, row.listShown);
    if (listShown) {
      std::string lines;
      for (const std::string& line : Printout(pList)) lines += line + "\n";
      EXPECT_NE(lines.find("DB_LOCKED"), std::string::npos) << lines;
      (void)QKTUserInterfaceUtil::EmptyInfoListDialog();
    }
    EXPECT_EQ(tstseams::Count("LoginExpired"), row.loginExpired);
    if (!row.closed) {
      EXPECT_EQ(Field(pForm, "title"), "Cog");
      // Cancel then writes nothing and closes.
      m_Server.ClearReceived();
      EXPECT_EQ(pDialog->PressButton(CATDlgDialog::Cancel), 1);
      EXPECT_TRUE(UpdateRequests().empty());
      EXPECT_TRUE(pDialog->IsDestructionRequested());
    }
    CATDialogDriver::EndEvent();
    QKTLoginDialog::SetLoginOk(1);  // a time-out logged the session out
    (void)m_spComm->Login();
  }
}

TEST_F(PropsDialogTest, InPropertiesModeOkOnlyClosesAndTheTitleSaysSo) {
  QKTPdmPropertiesDialog* pDialog = Opened("A", FALSE);
  EXPECT_EQ(pDialog->GetTitle().StdString(), "PDM Properties");
  SetField(pDialog->GetMainFrame()->GetPdmObjFrame()->GetFormAttrListCont(), "title", "Cog");
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  EXPECT_TRUE(UpdateRequests().empty());
  EXPECT_TRUE(pDialog->IsDestructionRequested());
}

// A failure of OK that carries no message a user could read (here the reading of the form
// fails without one, through its hook) is still told, as the command's failure, and the dialog
// stays with the user's values.
TEST_F(PropsDialogTest, AFailureOfOkWithoutAUserMessageIsToldAsTheCommandsFailure) {
  QKTPdmPropertiesDialog* pDialog = Opened("A", TRUE);
  ASSERT_FALSE(pDialog->IsDestructionRequested());
  QKTFormAttrListCont* pForm = pDialog->GetMainFrame()->GetPdmObjFrame()->GetFormAttrListCont();
  SetField(pForm, "title", "Cog");
  const QKTUserInterfaceHooks previous = QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
  QKTUserInterfaceHooks failing = previous;
  failing.GetAllDialogContainerAttributes = [](QKTFormAttrListCont*, CATListValCATUnicodeString*,
                                               CATListPtrQKTAttributeValuesContainer*, unsigned char*,
                                               CATListPtrQKTDialogElementContainer*, CATUnicodeString*) -> HRESULT {
    return E_FAIL;
  };
  (void)QKTUserInterfaceUtil::SetHooks(failing);
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  (void)QKTUserInterfaceUtil::SetHooks(previous);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Error 1510"});
  EXPECT_TRUE(UpdateRequests().empty());
  EXPECT_FALSE(pDialog->IsDestructionRequested());
  EXPECT_EQ(Field(pForm, "title"), "Cog");
}

// The part relation, part object (BOM mode) and file object of a product: every frame built
// takes part in OK.
TEST_F(PropsDialogTest, TheFramesOfAProductsNodesAreEachWrittenOnce) {
  const struct {
    const char* what;
    const char* bom;
    int frames;
    int requests;
  } rows[] = {{"BOM mode", "true", 3, 3}, {"file mode", "false", 2, 2}};
  AnswerUpdate("");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(TSTSetPdmSessionAttributes(
        std::vector<std::pair<std::string, std::string>>{{"UseBomPartStructure", row.bom}}, &m_spSessionDoc));
    m_Server.ClearReceived();
    CATDlgDialog* pHolder = new CATDlgDialog(nullptr, "PropsHolder", CATDlgWndBtnOKCancel);
    QKTPdmPropertiesMainFrame* pMain = new QKTPdmPropertiesMainFrame(pHolder);
    unsigned char bUpdateItem = TRUE;
    const HRESULT hr = pMain->Build(bUpdateItem, CATIProduct_var(), QKTIPdmRelNode_var(Node("AB")),
                                    QKTIPdmObjNode_var(Node("B")), QKTIPdmObjNode_var(Node("A")));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    ASSERT_EQ(pMain->GetFrameCount(), row.frames);
    for (int i = 0; i < row.frames; i++) {
      QKTFormAttrListCont* pForm = pMain->GetFrame(i)->GetFormAttrListCont();
      SetField(pForm, Field(pForm, "qty") == "(no field)" ? "maker" : "qty", "9");
    }
    EXPECT_EQ(pMain->OK(), S_OK);
    EXPECT_EQ(static_cast<int>(UpdateRequests().size()), row.requests);
    CATDialog::Destroy(pHolder);
    Merge(Graph());
  }
}

TEST_F(PropsDialogTest, TheCommandsOpenTheDialogForTheirRepNodeOrTheSelection) {
  // The UpdateItem command with the rep node the query dialog passes.
  CATCommandFactory updateItem = CATFindCommandFactory("QKTUpdateItemCmd");
  ASSERT_NE(updateItem, nullptr);
  QKTIRepNode_var spRoot = Root("A");
  ASSERT_NE(updateItem(spRoot.GetPointer()), nullptr);
  CATCommand::ProcessEndOfEvent();
  std::vector<QKTPdmPropertiesDialog*> dialogs = OpenDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->GetTitle().StdString(), "Update PDM Item");
  EXPECT_EQ(Field(dialogs[0]->GetMainFrame()->GetPdmObjFrame()->GetFormAttrListCont(), "title"), "Gear");
  EXPECT_EQ(dialogs[0]->PressButton(CATDlgDialog::Cancel), 1);
  CATDialogDriver::EndEvent();

  // Without a current window there is no selection; a node whose class has no "UpdateItem"
  // form has nothing to edit: the command ends in one box and no dialog stays.
  const struct {
    const char* cls;
    const char* key;  // "" the selection
  } rows[] = {{"QKTPropertiesCmd", ""}, {"QKTUpdateItemCmd", ""}, {"QKTUpdateItemCmd", "D"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.cls) + " " + row.key);
    CATCommandFactory factory = CATFindCommandFactory(row.cls);
    ASSERT_NE(factory, nullptr);
    QKTIRepNode_var spNode;
    if (*row.key) spNode = Root(row.key);
    ASSERT_NE(factory(spNode.GetPointer()), nullptr);
    CATCommand::ProcessEndOfEvent();
    EXPECT_TRUE(OpenDialogs().empty());
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Error 1510"});
    CATDialogDriver::EndEvent();
  }
}

}  // namespace
