// The attribute form dialog and the session configuration: the form filled from the session
// attributes, OK and Apply with a required field empty, an action that fails, succeeds or asks
// to stay open, Cancel; the SetSessionConfig command's dialog sending its request to the
// loopback PDM service; button texts centred to ten characters.
#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATDictionary.h"
#include "PropsTestSupport.h"
#include "QKTAttrsDialog.h"
#include "QKTDialogUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTPdmSessionConfigDialog.h"
#include "QKTSchema.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"

namespace {

using propstest::PropsTest;

// An attribute dialog whose action records what it was given and answers as told.
class TSTAttrsDialog : public QKTAttrsDialog {
 public:
  HRESULT PerformAction(const CATListValCATUnicodeString& iNames, const CATListPtrQKTAttributeValuesContainer& iValues,
                        unsigned char* obKeepOpen) override {
    std::string call;
    for (int i = 1; i <= iNames.Size(); i++) {
      CATUnicodeString usValue;
      if (iValues[i]) (void)iValues[i]->GetAttributeValue(&usValue);
      call += iNames[i].StdString() + "=" + usValue.StdString() + " ";
    }
    m_Calls.push_back(call);
    if (m_bKeepOpen) *obKeepOpen = TRUE;
    if (m_bFail) {
      QKTError* pError = new QKTError("QKTMessageUtil.NoMultiSelect_1037", "QKTUserMessages");
      QKT_RETURN_ERROR(pError);
    }
    return S_OK;
  }
  std::vector<std::string> m_Calls;
  bool m_bKeepOpen = false;
  bool m_bFail = false;
};

class PropsAttrsTest : public PropsTest {
 protected:
  // The form "UpdateItem" of Part: title (required) and maker.
  static QKTSchemaForm* PartUpdateForm() {
    QKTSchema* pSchema = nullptr;
    EXPECT_EQ(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), S_OK);
    QKTSchemaObject* pObject = nullptr;
    EXPECT_EQ(pSchema->GetObjectPtr("Part", &pObject), S_OK);
    QKTSchemaForm* pForm = nullptr;
    EXPECT_EQ(pObject->GetFormPtr("UpdateItem", &pForm), S_OK);
    return pForm;
  }
  // The service answers a session configuration with the workspace "WS-2".
  void AnswerSessionConfigWithWorkspace2() {
    pdmserver::PdmRule rule;
    rule.operation = "invoke";
    rule.function = "setQktSessionConfig";
    rule.returnText =
        "<response><function name=\"setQktSessionConfig\"><o><a name=\"workspace\">WS-2</a></o></function>"
        "<return>OK</return></response>";
    m_Server.AddRule(rule);
  }
  // The dialog of a new SetSessionConfig command: the last session-configuration dialog made.
  static QKTPdmSessionConfigDialog* OpenSessionConfigDialog() {
    CATCommandFactory factory = CATFindCommandFactory("QKTSetSessionConfigCmd");
    EXPECT_NE(factory, nullptr);
    if (!factory || !factory(nullptr)) return nullptr;
    CATCommand::ProcessEndOfEvent();
    QKTPdmSessionConfigDialog* pDialog = nullptr;
    for (CATDlgDialog* p : CATDlgDialog::GetDialogs())
      if (QKTPdmSessionConfigDialog* q = dynamic_cast<QKTPdmSessionConfigDialog*>(p)) pDialog = q;
    return pDialog;
  }
  int SessionConfigRequests() const {
    int count = 0;
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received())
      for (const auto& part : request.parts)
        if (part.second && part.second->find("setQktSessionConfig") != std::string::npos) count++;
    return count;
  }
};

TEST_F(PropsAttrsTest, OkAndApplyRunTheActionAndOkClosesUnlessAskedToStay) {
  ASSERT_TRUE(TSTSetPdmSessionAttributes(std::vector<std::pair<std::string, std::string>>{{"maker", "Acme"}},
                                         &m_spSessionDoc));
  const struct {
    const char* what;
    const char* title;  // typed into the required field
    const char* button;
    bool keepOpen, fail;
    int calls;
    bool closed;
    bool shown;  // the action's error reached the user
  } rows[] = {
      {"OK with the required field empty: nothing", "", "OK", false, false, 0, false, false},
      {"Apply with the required field empty: nothing", "", "Apply", false, false, 0, false, false},
      {"OK runs the action and closes", "Cog", "OK", false, false, 1, true, false},
      {"OK whose action asks to stay", "Cog", "OK", true, false, 1, false, false},
      {"Apply runs the action and stays", "Cog", "Apply", false, false, 1, false, false},
      {"OK whose action fails stays and shows it", "Cog", "OK", false, true, 1, false, true},
      {"the close box ends it too", "Cog", "Close", false, false, 0, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TSTAttrsDialog* pDialog = new TSTAttrsDialog();
    pDialog->Build(PartUpdateForm());
    ASSERT_FALSE(pDialog->IsDestructionRequested());
    // A field the session has is filled, one it lacks starts empty.
    EXPECT_EQ(Field(pDialog->GetFormAttrListCont(), "maker"), "Acme");
    EXPECT_EQ(Field(pDialog->GetFormAttrListCont(), "title"), "");
    SetField(pDialog->GetFormAttrListCont(), "title", row.title);
    pDialog->m_bKeepOpen = row.keepOpen;
    pDialog->m_bFail = row.fail;
    const std::string button = row.button;
    EXPECT_EQ(pDialog->PressButton(button == "OK"      ? CATDlgDialog::OK
                                   : button == "Apply" ? CATDlgDialog::Apply
                                   : button == "Close" ? CATDlgDialog::Close
                                                       : CATDlgDialog::Cancel),
              1);
    EXPECT_EQ(static_cast<int>(pDialog->m_Calls.size()), row.calls);
    if (row.calls) {
      EXPECT_EQ(pDialog->m_Calls[0], "title=Cog maker=Acme ");
    }
    EXPECT_EQ(pDialog->IsDestructionRequested() != 0, row.closed);
    EXPECT_EQ(TakeBoxes(), row.shown ? std::vector<std::string>{"Error 1037"} : std::vector<std::string>{});
    if (!row.closed) CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
  }
}

// A failure that names nothing a user can read (here a form service fails without a message,
// through its hook) is still told once, as box 1510: in the build the dialog then goes, on OK
// and Apply it stays with the user's values.
TEST_F(PropsAttrsTest, AFailureWithoutAUserMessageIsToldAsTheCommandsFailure) {
  const QKTUserInterfaceHooks library = QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
  (void)QKTUserInterfaceUtil::SetHooks(library);
  for (const char* step : {"Build", "OK", "Apply"}) {
    SCOPED_TRACE(step);
    QKTUserInterfaceHooks failing = library;
    if (std::string(step) == "Build") {
      failing.GetRefreshButtonFlag = [](QKTFormAttrListCont*, unsigned char*) -> HRESULT { return E_FAIL; };
    } else {
      failing.GetAllDialogContainerAttributes = [](QKTFormAttrListCont*, CATListValCATUnicodeString*,
                                                   CATListPtrQKTAttributeValuesContainer*, unsigned char*,
                                                   CATListPtrQKTDialogElementContainer*,
                                                   CATUnicodeString*) -> HRESULT { return E_FAIL; };
    }
    TSTAttrsDialog* pDialog = new TSTAttrsDialog();
    if (std::string(step) == "Build") (void)QKTUserInterfaceUtil::SetHooks(failing);
    pDialog->Build(PartUpdateForm());
    (void)QKTUserInterfaceUtil::SetHooks(failing);
    if (std::string(step) != "Build") {
      SetField(pDialog->GetFormAttrListCont(), "title", "Cog");
      EXPECT_EQ(pDialog->PressButton(std::string(step) == "OK" ? CATDlgDialog::OK : CATDlgDialog::Apply), 1);
    }
    (void)QKTUserInterfaceUtil::SetHooks(library);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Error 1510"});
    EXPECT_TRUE(pDialog->m_Calls.empty());
    EXPECT_EQ(pDialog->IsDestructionRequested() != 0, std::string(step) == "Build");
    if (!pDialog->IsDestructionRequested()) CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
  }
}

TEST_F(PropsAttrsTest, TheSessionConfigurationDialogSendsItsFormAndStaysOnApply) {
  AnswerSessionConfigWithWorkspace2();
  QKTPdmSessionConfigDialog* pDialog = OpenSessionConfigDialog();
  ASSERT_NE(pDialog, nullptr);
  EXPECT_EQ(pDialog->GetVisibility(), CATDlgShow);
  EXPECT_STREQ(pDialog->IsA(), "QKTPdmSessionConfigDialog");
  EXPECT_EQ(std::string(pDialog->GetResourceFilename(0).CastToCharPtr()), "QKTAttrsDialog");
  EXPECT_EQ(Field(pDialog->GetFormAttrListCont(), "workspace"), "WS-1");
  SetField(pDialog->GetFormAttrListCont(), "site", "Berlin");
  for (int round = 1; round <= 2; round++) {
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::Apply), 1);
    EXPECT_EQ(SessionConfigRequests(), round);
    EXPECT_FALSE(pDialog->IsDestructionRequested());
  }
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  EXPECT_EQ(SessionConfigRequests(), 3);
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  // The server's answer is the session's information now.
  CATListValCATUnicodeString names, values;
  names.Append("workspace");
  EXPECT_EQ(QKTPdmSessionUtil::GetPdmSessionStringAttributes(names, &values), S_OK);
  ASSERT_EQ(values.Size(), 1);
  EXPECT_EQ(values[1].StdString(), "WS-2");
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

// Two session-configuration dialogs open side by side: the second one's OK changes the session's
// workspace; the first one's OK after an edit of another field sends the workspace the session
// holds now, not the one it showed when it opened.
TEST_F(PropsAttrsTest, ADialogLeftOpenSendsTheSessionsValuesOfNowForFieldsNotEdited) {
  AnswerSessionConfigWithWorkspace2();
  const std::vector<QKTPdmSessionConfigDialog*> dialogs = {OpenSessionConfigDialog(), OpenSessionConfigDialog()};
  ASSERT_NE(dialogs[0], nullptr);
  ASSERT_NE(dialogs[1], nullptr);
  ASSERT_NE(dialogs[0], dialogs[1]);
  SetField(dialogs[1]->GetFormAttrListCont(), "site", "Berlin");
  EXPECT_EQ(dialogs[1]->PressButton(CATDlgDialog::OK), 1);
  CATDialogDriver::EndEvent();
  EXPECT_EQ(Field(dialogs[0]->GetFormAttrListCont(), "workspace"), "WS-1");  // as it opened
  SetField(dialogs[0]->GetFormAttrListCont(), "site", "Paris");
  EXPECT_EQ(dialogs[0]->PressButton(CATDlgDialog::OK), 1);
  CATDialogDriver::EndEvent();
  std::vector<std::string> sent;
  for (const pdmserver::PdmReceivedRequest& request : m_Server.Received())
    for (const auto& part : request.parts)
      if (part.second && part.second->find("setQktSessionConfig") != std::string::npos) sent.push_back(*part.second);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].find("<a name=\"workspace\">WS-1</a>"), std::string::npos) << sent[0];
  EXPECT_NE(sent[1].find("<a name=\"workspace\">WS-2</a>"), std::string::npos) << sent[1];
  EXPECT_NE(sent[1].find("<a name=\"site\">Paris</a>"), std::string::npos) << sent[1];
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

TEST(PropsButtonTextTest, ButtonTextsAreCentredToTenCharacters) {
  const struct {
    const char* text;
    const char* centred;
  } rows[] = {{"Load", "   Load   "},       {"Reset", "  Reset   "},     {"Refresh", " Refresh  "},
              {"Validate", " Validate "}, {"Synchronize", "Synchronize"}, {"Update items", "Update items"},
              {"Abcdefghij", "Abcdefghij"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(QKTDialogUtil::CenterButtonText(row.text).StdString(), row.centred);
  }
}

}  // namespace
