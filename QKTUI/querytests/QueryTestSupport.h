// The query dialog's fixture: the application frame with the add-in's own services, a login
// through the communication component against the loopback PDM service, a schema of two
// queryable classes whose results offer every result action, and helpers that drive the dialog
// as the user does.
#ifndef QueryTestSupport_h
#define QueryTestSupport_h

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATDictionary.h"
#include "CATDlgMultiList.h"
#include "CATFrmLayout.h"
#include "CATSession.h"
#include "FrameTestSupport.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTLoginDialog.h"
#include "QKTLogoutCmd.h"
#include "QKTPdmSessionUtil.h"
#include "QKTQueryDialog.h"
#include "QKTUserInterfaceUtil.h"
#include "TSTGraphResponses.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"

namespace tstquery {

// The actions of the result menu and the commands that they start.
inline const std::vector<std::pair<std::string, std::string>>& ActionCommands() {
  static const std::vector<std::pair<std::string, std::string>> s_Actions = {
      {"CheckOut", "QKTCheckOutCmd"},       {"CheckIn", "QKTCheckInCmd"},
      {"Promote", "QKTPromoteCmd"},         {"DeleteNewestVersion", "QKTDelNewestFileOfBusObjCmd"},
      {"UpdateItem", "QKTUpdateItemCmd"},   {"Revise", "QKTReviseCmd"},
      {"LoadStructure", "QKTLoadAllStructureCmd"}, {"AddTemp", "QKTAddTempCmd"},
      {"Open", "QKTOpenCmd"},               {"TempOpen", "QKTTempOpenCmd"},
      {"CopyAttributes", "QKTCopyAttributesCmd"}, {"Execute", "QKTExecuteCmd"}};
  return s_Actions;
}

// A started command as a recording factory saw it: its class and the argument's content.
struct Start {
  std::string command;
  std::vector<std::string> keys;  // the keys of the PDM nodes or of the rep node given
};
extern std::vector<Start> g_Starts;
// A factory that makes no command (an action whose command is not available).
extern std::string g_NullCommand;

// Registers recording factories under the action commands' names for the scope's duration and
// puts back what was registered before.
class RecordingFactories {
 public:
  RecordingFactories();
  ~RecordingFactories();
  RecordingFactories(const RecordingFactories&) = delete;
  RecordingFactories& operator=(const RecordingFactories&) = delete;

 private:
  std::vector<CATCommandFactory> m_Previous;
};

inline std::string Schema(int iPort, const std::string& iActions, const std::string& iSessionSettings = "") {
  std::string contextActions;
  for (const char* action : {"OpenInNewPdmWindow", "CheckIn", "CheckOut", "Promote", "Revise", "LoadStructure",
                             "AddTemp", "Open", "TempOpen", "CopyAttributes", "Execute", "UpdateItem", "DeleteItem",
                             "DeleteNewestVersion"})
    contextActions += std::string("<contextAction name=\"") + action + "\" usedIn=\"QueryDialog\"/>";
  return tst::PointSchemaAt(
      tst::TestSchema(tst::StdSchemaHead(),
                      "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>" +
                      iSessionSettings + "</sessionSettings><partClasses><partClassName name=\"Part\" canHaveSubParts=\"true\"/>"
                      "</partClasses><queryDialogActions>" + iActions + "</queryDialogActions>"
                      "<object name=\"Part\" displayName=\"Part\" icon=\"p.bmp\"><description><descAttribute name=\"Key\"/>"
                      "</description><action name=\"Query\"/>" + contextActions +
                      "<form name=\"Query\"><formAttribute name=\"title\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
                      "</form></object>"
                      "<object name=\"Doc\" displayName=\"Document\" icon=\"d.bmp\"><description><descAttribute name=\"Key\"/>"
                      "</description><action name=\"Query\"/><contextAction name=\"Open\" usedIn=\"QueryDialog\" "
                      "defaultAction=\"true\"/><form name=\"Query\"><formAttribute name=\"title\" "
                      "widgetType=\"SingleLineEditor\" mode=\"update\"/></form></object>"
                      "<object name=\"Folder\" displayName=\"Folder\" icon=\"f.bmp\"><form name=\"Query\"/></object>"
                      "<relation name=\"PartStruct\" displayName=\"PS\" icon=\"ps.bmp\" createAllowed=\"true\" expandAllowed=\"false\">"
                      "<leftToRightRelationship name=\"uses\" multipleExpand=\"true\"/><leftObject name=\"Part\"/>"
                      "<rightObject name=\"Part\"/></relation>"
                      "<attribute name=\"title\" displayName=\"Title\"/>"
                      "<form name=\"Login\"/>"),
      iPort, false);
}

inline const char* AllButtons() {
  return "<action name=\"ReplaceExisting\"/><action name=\"Count\"/><action name=\"ClearAttributeValues\"/>"
         "<action name=\"ClearResultList\"/><action name=\"OpenInNewPdmWindow\"/><action name=\"ExecuteExternal\"/>";
}

// An object of a query answer, with every right granted.
inline std::string Obj(const char* iKey, const char* iClass = "Part") {
  return tst::O(iKey, iClass,
                tst::V("QktIsEditAllowed", "true") + tst::V("QktIsCheckOutAllowed", "true") +
                    tst::V("QktIsCheckInAllowed", "false") + tst::V("QktIsPromoteAllowed", "true"));
}

}  // namespace tstquery

class QueryTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_ExMap.Ok());
    SetEnv("QKT_XMAP", m_ExMap.Path());
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    UseQuerySchema(tstquery::AllButtons());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    pdmserver::PdmRule login;
    login.operation = "login";
    login.returnText = "<response><status success=\"true\"/></response>";
    login.sessionId = "S-1";
    m_Server.AddRule(login);
    const HRESULT hrInfo = QKTPdmSessionUtil::SetSessionLoginInformation(
        "anna", "s3cr3t-pw", "<login a=\"1\">\n<b>x</b></login>", "Aras", "en");
    ASSERT_EQ(hrInfo, S_OK) << AttachedMessage(hrInfo);
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
    const HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTLoginDialog::SetLoginOk(1);
    ASSERT_TRUE(TSTSetPdmSessionAttributes(
        std::vector<std::pair<std::string, std::string>>{{"UseBomPartStructure", "true"},
                                                         {"BomPartStructRelType", "PartStruct"}}, &m_spSessionDoc));
    m_Server.ClearReceived();
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    (void)QKTLogoutCmd::CloseAllQKTWindows();  // a window that will not close is the frame's to end
    CATDialogDriver::EndEvent();
    CATFrmLayout::DeleteLayout();
    m_spComm = QKTICommunicationServices_var();
    m_Server.Stop();
    (void)Delete_Session("test");  // always succeeds
    FrameTest::TearDown();
  }
  void UseQuerySchema(const std::string& iActions) {
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), tstquery::Schema(m_Server.Port(), iActions, m_SessionSettings)));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
  }
  // The query answer for the next query: the objects and, when given, the return code.
  void AnswerQuery(const std::string& iObjects, const std::string& iReturn = "") {
    pdmserver::PdmRule rule;
    rule.operation = "query";
    rule.times = 1;
    rule.returnText = "<response><function name=\"query\">" + iObjects + "</function>" +
                      (iReturn.empty() ? "" : "<return>" + iReturn + "</return>") + "</response>";
    m_Server.AddRule(rule);
  }
  // The session's query dialog, as the Query command opens it.
  QKTQueryDialog* OpenQueryDialog() {
    EXPECT_NE(CATCreateCommandByName("QKTQueryCmd", nullptr), nullptr);
    CATCommand::ProcessEndOfEvent();
    QKTQueryDialog* pDialog = nullptr;
    QKTUserInterfaceUtil::GetQueryDialog(&pDialog);
    return pDialog;
  }
  static CATDlgMultiList* ActiveList(QKTQueryDialog* ipDialog) {
    CATDlgMultiList* pList = nullptr;
    return ipDialog && SUCCEEDED(ipDialog->GetActiveDlgMultiListPtr(&pList)) ? pList : nullptr;
  }
  // Column 0 of every line of the active list.
  static std::vector<std::string> Lines(QKTQueryDialog* ipDialog) {
    std::vector<std::string> lines;
    CATDlgMultiList* pList = ActiveList(ipDialog);
    for (int i = 0; pList && i < pList->GetLineCount(); ++i) {
      CATUnicodeString usCell;
      pList->GetColumnItem(0, usCell, i);
      lines.push_back(usCell.StdString());
    }
    return lines;
  }
  // The PDM keys of the active rep-node list.
  static std::vector<std::string> Keys(const CATListValCATBaseUnknown_var& iRepNodes) {
    std::vector<std::string> keys;
    for (int i = 1; i <= iRepNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNode(iRepNodes[i]);
      CATUnicodeString usKey;
      if (!!spIRepNode) (void)spIRepNode->GetPdmNodeKey(&usKey);
      keys.push_back(usKey.StdString());
    }
    return keys;
  }
  bool PressOk(QKTQueryDialog* ipDialog) {
    std::string error;
    const bool done = CATDialogDriver::PressDialogButton(ipDialog, CATDlgDialog::OK, &error);
    EXPECT_TRUE(done) << error;
    CATDialogDriver::EndEvent();
    return done;
  }
  // Runs a query with the answer given; the return code's box is answered.
  void Query(QKTQueryDialog* ipDialog, const std::string& iObjects, const std::string& iReturn = "") {
    AnswerQuery(iObjects, iReturn);
    if (!iReturn.empty()) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    PressOk(ipDialog);
  }
  std::vector<std::string> Operations() {
    std::vector<std::string> operations;
    for (const auto& received : m_Server.Received()) operations.push_back(received.operation);
    return operations;
  }
  // The request text of the last request of the operation.
  std::string LastRequest(const char* iOperation) {
    std::string text;
    for (const auto& received : m_Server.Received())
      if (received.operation == iOperation) text = received.Part("request").value_or("");
    return text;
  }

  std::string m_SessionSettings;  // more of the schema's session settings
  pdmserver::PdmServer m_Server;
  TempFolder m_ExMap;
  TempFolder m_Folder;
  QKTICommunicationServices_var m_spComm;
  CATIDOMDocument_var m_spSessionDoc;
};

#endif
