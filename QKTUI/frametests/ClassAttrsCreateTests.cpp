// The class attributes dialog creates its item against the loopback PDM service, logged in
// through the communication component, with the add-in's own application services: createItem
// answered with 0, 1 or 2 new objects, the close rule of OK and Apply, a session time-out during
// the create; and a new item of a CATIA-file class made as a CATIA document in the exchange map.
#include <string>
#include <unistd.h>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgEditor.h"
#include "CATDlgSelectorList.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmLayout.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "FrameTestSupport.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTCreateDialog.h"
#include "QKTDialogElementContainer.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTFormAttrListCont.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"
#include "QKTLoginDialog.h"
#include "QKTLoadManager.h"
#include "QKTLogoutCmd.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "TSTGraphResponses.h"
#include "TSTDynamicInvoke.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"
#include "TSTShownBoxes.h"
#include "TSTUpdateUISeam.h"

namespace {

// A new object of the answer, as the PDM describes one.
std::string O(const char* iKey) {
  return tst::O(iKey, "Part", tst::V("QktIsEditAllowed", "true") + tst::V("QktIsCheckOutAllowed", "true"));
}

std::string Schema(int iPort, const std::string& iTemplateDir) {
  return tst::PointSchemaAt(tst::TestSchema(tst::StdSchemaHead(),
         std::string("<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
         "</sessionSettings><templateCatiaFilePath value=\"" +
         iTemplateDir +
         "\"/>"
         "<partClasses><partClassName name=\"Part\" canHaveSubParts=\"true\"/></partClasses>"
         "<object name=\"Part\" displayName=\"Part\" icon=\"p.bmp\"><description><descAttribute name=\"Key\"/>"
         "</description><form name=\"Create\"><formAttribute name=\"title\" widgetType=\"SingleLineEditor\" "
         "mode=\"update\" required=\"true\"/></form><form name=\"ContextCreate\"><formAttribute name=\"title\" "
         "widgetType=\"SingleLineEditor\" mode=\"update\"/></form></object>"
         "<object name=\"CadPart\" displayName=\"CadPart\" icon=\"c.bmp\"><description><descAttribute name=\"Key\"/>"
         "</description><form name=\"Create\"><formAttribute name=\"file\" widgetType=\"SingleLineEditor\" "
         "mode=\"update\"/><qktFormAttribute name=\"QktTemplate\" widgetType=\"SingleLineEditor\" mode=\"update\"/>"
         "</form></object>"
         "<object name=\"Sheet\" displayName=\"Sheet\" icon=\"s.bmp\"><action name=\"Create\"/><description>"
         "<descAttribute name=\"Key\"/></description><form name=\"Create\"><formAttribute name=\"title\" "
         "widgetType=\"SingleLineEditor\" mode=\"output\" displayOnly=\"true\"/></form></object>"
         "<object name=\"Ticket\" displayName=\"Ticket\" icon=\"t.bmp\"><action name=\"Create\"/><description>"
         "<descAttribute name=\"Key\"/></description><form name=\"Create\"><formAttribute name=\"number\" "
         "widgetType=\"SingleLineEditor\" mode=\"update\" dataSource=\"NextNumber\"/><formAttribute name=\"title\" "
         "widgetType=\"SingleLineEditor\" mode=\"update\"/></form></object>"
         "<dataSource name=\"NextNumber\" type=\"invokeMessage\"><invokeMethod name=\"GetNextNumber\" class=\"Ticket\">"
         "<inArg name=\"kind\" type=\"GenericString\" value=\"Ticket\"/><outArg name=\"number\" type=\"GenericString\"/>"
         "</invokeMethod></dataSource><attribute name=\"number\" displayName=\"Number\"/>"
         "<relation name=\"PartStruct\" displayName=\"PartStruct\" icon=\"ps.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
         "<description><descAttribute name=\"Key\"/></description><leftToRightRelationship name=\"uses\"/>"
         "<leftObject name=\"Part\"/><rightObject name=\"Part\"/></relation>"
         // Chain: X feeds mY, which fills the list Y; Y feeds mZ, which fills Z.
         "<object name=\"Chain\" displayName=\"Chain\" icon=\"h.bmp\"><action name=\"Create\"/><description>"
         "<descAttribute name=\"Key\"/></description><form name=\"Create\">"
         "<formAttribute name=\"X\" widgetType=\"ComboBox\" mode=\"update\" required=\"true\" dataSource=\"DSX\">"
         "<dataSourcepointer name=\"DSY\"><invokeMethodpointer name=\"mY\"><inArgpointer name=\"x\"/>"
         "</invokeMethodpointer></dataSourcepointer></formAttribute>"
         "<formAttribute name=\"Y\" widgetType=\"SingleSelectorList\" mode=\"update\" required=\"true\" dataSource=\"DSY\">"
         "<dataSourcepointer name=\"DSZ\"><invokeMethodpointer name=\"mZ\"><inArgpointer name=\"y\"/>"
         "</invokeMethodpointer></dataSourcepointer></formAttribute>"
         "<formAttribute name=\"Z\" widgetType=\"SingleLineEditor\" mode=\"update\" dataSource=\"DSZ\"/>"
         "</form></object>"
         "<dataSource name=\"DSX\" type=\"ValueList\"><value name=\"x1\"/><value name=\"x2\"/></dataSource>"
         "<dataSource name=\"DSY\" type=\"invokeMessage\"><invokeMethod name=\"mY\" class=\"C\">"
         "<inArg name=\"x\" type=\"GenericString\" value=\"-\"/><outArg name=\"r\" type=\"GenericSimpleList\"/>"
         "</invokeMethod></dataSource>"
         "<dataSource name=\"DSZ\" type=\"invokeMessage\"><invokeMethod name=\"mZ\" class=\"C\">"
         "<inArg name=\"y\" type=\"GenericString\" value=\"-\"/><outArg name=\"r\" type=\"GenericString\"/>"
         "</invokeMethod></dataSource>"
         "<attribute name=\"X\"/><attribute name=\"Y\"/><attribute name=\"Z\"/>"
         "<attribute name=\"title\" displayName=\"Title\"/><attribute name=\"file\" displayName=\"File\" "
         "isFileName=\"true\"/><qktAttribute name=\"QktTemplate\" displayName=\"Template\" "
         "qktAttrInfo=\"CatPrtTemplateListAttr\"/>"
         "<form name=\"Login\"/>")),
                           iPort, false);
}

// The refresh button's question failing with a message the user reads: the class attributes
// dialog's build fails after its form was made.
HRESULT RefreshFlagFails(QKTFormAttrListCont*, unsigned char*) {
  QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Reading the form", "Create", "it failed"));
}

QKTIRepNode_var g_spSelected;
HRESULT SelectedRepNode(QKTIRepNode_var* pspIRepNode) {
  *pspIRepNode = g_spSelected;
  return !g_spSelected ? E_FAIL : S_OK;
}

class ClassAttrsCreateTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_ExMap.Ok());
    SetEnv("QKT_XMAP", m_ExMap.Path());
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), Schema(m_Server.Port(), m_Templates.Path())));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    pdmserver::PdmRule login;
    login.operation = "login";
    login.returnText = "<response><status success=\"true\"/></response>";
    login.sessionId = "S-1";
    m_Server.AddRule(login);
    const HRESULT hrInfo = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en");
    ASSERT_EQ(hrInfo, S_OK) << AttachedMessage(hrInfo);
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
    const HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTLoginDialog::SetLoginOk(1);
    ASSERT_TRUE(TSTSetPdmSessionAttributes(
        std::vector<std::pair<std::string, std::string>>{{"UseBomPartStructure", "true"},
                                                         {"CATPartType", "CadPart"},
                                                         {"CATProductType", "CadProduct"},
                                                         {"CATDrawingType", "CadDrawing"}},
        &m_spSessionDoc));
    m_Server.ClearReceived();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    // The PDM windows a create opened go with their documents and rep trees.
    (void)QKTLogoutCmd::CloseAllQKTWindows();  // a window that will not close is the frame's to end
    CATDialogDriver::EndEvent();
    CATFrmLayout::DeleteLayout();
    m_spComm = QKTICommunicationServices_var();
    m_Server.Stop();
    (void)Delete_Session("test");  // always succeeds
    FrameTest::TearDown();
  }
  void AnswerCreate(const std::string& iObjects) {
    pdmserver::PdmRule rule;
    rule.operation = "createItem";
    rule.times = 1;
    rule.returnText = "<response><function name=\"createItem\">" + iObjects + "</function></response>";
    m_Server.AddRule(rule);
  }
  QKTCreateClassAttrsDialog* Built(const char* iClass) {
    QKTCreateClassAttrsDialog* pDialog =
        new QKTCreateClassAttrsDialog(iClass, CREATE_OBJECT, QKTIRepNode_var(), QKTIRepNode_var(), nullptr);
    pDialog->Build();
    EXPECT_FALSE(pDialog->IsDestructionRequested());
    return pDialog;
  }
  static void SetField(QKTCreateClassAttrsDialog* ipDialog, const char* iName, const char* iValue) {
    QKTDialogElementContainer* pField = nullptr;
    ASSERT_EQ(ipDialog->GetFormAttrListCont()->GetSingleValueDialogElementPtr(iName, &pField), S_OK) << iName;
    ASSERT_EQ(pField->SetValue(iValue, TRUE), S_OK);
  }
  int CreateRequests() const {
    int count = 0;
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received())
      if (request.operation == "createItem") count++;
    return count;
  }
  static std::vector<std::string> TakeBoxes() {
    std::vector<std::string> titles = TSTShownBoxTitles();
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    return titles;
  }

  TempFolder m_ExMap, m_Folder, m_Templates;
  pdmserver::PdmServer m_Server;
  QKTICommunicationServices_var m_spComm;
  CATIDOMDocument_var m_spSessionDoc;
  TSTUpdateUISeamScope m_UpdateUI;
};

struct CreateRow {
  const char* name;
  std::string objects;
  CATDlgDialog::Button button;
  bool closes;
  std::vector<std::string> boxes;
};

TEST_F(ClassAttrsCreateTest, CreateItemAnswersAndTheCloseRuleOfOkAndApply) {
  const CreateRow rows[] = {
      {"one object, OK: the dialog closes", O("N1"), CATDlgDialog::OK, true, {}},
      {"one object, Apply: it stays for the next", O("N2"), CATDlgDialog::Apply, false, {}},
      {"no object: the information, and it stays", "", CATDlgDialog::OK, false, {"Information 1085"}},
      {"two objects: an internal error, traced only, and it stays", O("N3") + O("N4"),
       CATDlgDialog::OK, false, {}},
  };
  for (const CreateRow& row : rows) {
    SCOPED_TRACE(row.name);
    m_Server.ClearReceived();
    AnswerCreate(row.objects);
    QKTCreateClassAttrsDialog* pDialog = Built("Part");
    SetField(pDialog, "title", "A & B");
    EXPECT_EQ(pDialog->PressButton(row.button), 1);
    EXPECT_EQ(CreateRequests(), 1);
    EXPECT_EQ(pDialog->IsDestructionRequested() != 0, row.closes);
    EXPECT_EQ(pDialog->GetButtonSensitivity(CATDlgDialog::OK), CATDlgEnable);
    EXPECT_EQ(TakeBoxes(), row.boxes);
    if (!row.closes) CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
  }
}

// A context create below the selected A: the request names A and carries the typed title. An
// answer with the new object and its relation shows it below A and closes the dialog; an answer
// without object is reported as a create that made none; an answer the graph refuses (the PDM
// made the object all the same) is reported as the graph's refusal, not as a create that made
// nothing, so that nobody makes the object a second time.
TEST_F(ClassAttrsCreateTest, AContextCreateIsReportedAsTheMergeOfItsAnswerWent) {
  QKTIPdmNodeCont_var spGraph;
  ASSERT_EQ(Global()->GetGlobalPdmNodeContainer(&spGraph), S_OK);
  CATUnicodeString usXml(tst::Resp(O("A")).c_str());
  CATIDOMDocument_var spDoc;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
  ASSERT_EQ(spGraph->UpdatePdmGraph(spDoc, NULL, NULL), S_OK);
  CATBaseUnknown* pCont = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("QKTRepNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pCont)));
  QKTIRepNodeCont_var spCont = pCont;
  pCont->Release();
  ASSERT_EQ(spCont->UpdateAllRepTrees(TRUE, FALSE, QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"), nullptr,
                                      nullptr, TRUE),
            S_OK);
  CATListValCATBaseUnknown_var roots;
  ASSERT_EQ(spCont->GetRepRootNodes(&roots, FALSE, TRUE), S_OK);
  ASSERT_EQ(roots.Size(), 1);
  g_spSelected = roots[1];
  QKTUserInterfaceHooks hooks = QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
  const QKTUserInterfaceHooks previous = hooks;
  hooks.GetSelectedRepNode = &SelectedRepNode;
  QKTUserInterfaceUtil::SetHooks(hooks);

  const struct {
    const char* name;
    std::string answer;  // the function's content
    const char* newKey;  // the new object, in the graph afterwards; "" for none
    bool closes;
    std::vector<std::string> boxes;
  } rows[] = {
      {"the object and its relation", O("N1") + tst::R("AN1", "PartStruct", "A", "N1"), "N1", true, {}},
      {"no object", "", "", false, {"Information 1085"}},
      {"a relation without key", O("N2") + tst::R("", "PartStruct", "A", "N2"), "", false, {"Error 1191"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    m_Server.ClearReceived();
    pdmserver::PdmRule rule;
    rule.operation = "invoke";
    rule.function = "contextCreateItem";
    rule.times = 1;
    rule.returnText = "<response><function name=\"contextCreateItem\">" + row.answer + "</function></response>";
    m_Server.AddRule(rule);
    QKTCreateClassAttrsDialog* pDialog =
        new QKTCreateClassAttrsDialog("Part", CONTEXT_CREATE_OBJECT, QKTIRepNode_var(), QKTIRepNode_var(), nullptr);
    pDialog->Build();
    ASSERT_FALSE(pDialog->IsDestructionRequested());
    SetField(pDialog, "title", "T & U");
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    const bool bClosed = pDialog->IsDestructionRequested() != 0;
    EXPECT_EQ(bClosed, row.closes);
    EXPECT_EQ(TakeBoxes(), row.boxes);
    // One request, below A, with the title as typed.
    std::vector<std::string> bodies;
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received())
      if (request.operation == "invoke") bodies.push_back(request.Part("request").value_or(""));
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_NE(bodies[0].find("<function name=\"contextCreateItem\""), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[0].find("<a name=\"Key\">A</a>"), std::string::npos) << bodies[0];
    EXPECT_NE(bodies[0].find(">T &amp; U<"), std::string::npos) << bodies[0];
    if (*row.newKey) {
      QKTIPdmNode_var spNew;
      unsigned char bFound = 0;
      EXPECT_TRUE(SUCCEEDED(spGraph->GetPdmNodeByKey(row.newKey, &spNew, &bFound)) && bFound);
      CATListValCATBaseUnknown_var Children;
      ASSERT_EQ(QKTIRepNode_var(g_spSelected)->GetDirectChildren(&Children), S_OK);
      EXPECT_EQ(Children.Size(), 1) << "the new relation below A";
    }
    if (!bClosed) CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
  }
  QKTUserInterfaceUtil::SetHooks(previous);
  g_spSelected = NULL_var;
  (void)spCont->Cleanup();  // the graph goes with the frame
}

// The create dialog hands the chosen class to the class attributes dialog; a form without fields
// creates the item at once. When that dialog's build fails, or its form could not be built (a
// server method that fills a field failed), it has told the user and ends: the create dialog ends
// too, and nothing is created.
TEST_F(ClassAttrsCreateTest, TheCreateDialogCreatesNothingThroughAFailedBuild) {
  const struct {
    const char* name;
    int line;                 // of the class list: 0 "Sheet" (no field), 1 "Ticket" (a field filled by a method)
    bool refreshFlagFails;    // the build fails after its form was made
    bool methodFails;         // the method that fills the form's field fails in the PDM
    int requests;             // createItem requests
    std::vector<std::string> boxes;
    bool listShown;           // the information list tells the PDM's reason
  } rows[] = {
      {"no field: created at once", 0, false, false, 1, {}, false},
      {"the build failed", 0, true, false, 0, {"Error 1160"}, false},
      {"the form could not be built", 1, false, true, 0, {}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    m_Server.ClearReceived();
    AnswerCreate(O("S1"));
    if (row.methodFails) {
      pdmserver::PdmRule method;
      method.operation = "invoke";
      method.contains = "<method_of_class>GetNextNumber</method_of_class>";
      method.times = 1;
      method.returnText = "<response><function name=\"dynamicInvoke\"></function><pdmMessages><pdmMessage "
                          "type=\"ERROR\">There is no method GetNextNumber.</pdmMessage></pdmMessages></response>";
      m_Server.AddRule(method);
    }
    QKTUserInterfaceHooks hooks = QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
    const QKTUserInterfaceHooks previous = hooks;
    if (row.refreshFlagFails) hooks.GetRefreshButtonFlag = &RefreshFlagFails;
    QKTUserInterfaceUtil::SetHooks(hooks);
    QKTCreateDialog* pDialog = new QKTCreateDialog();
    pDialog->Build();
    pDialog->SetVisibility(CATDlgShow);
    CATDlgSelectorList* pList = dynamic_cast<CATDlgSelectorList*>(CATDialogDriver::FindWidget(pDialog, "QKTCreateList"));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->SelectRows({row.line}), 1);
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    QKTUserInterfaceUtil::SetHooks(previous);
    EXPECT_TRUE(pDialog->IsDestructionRequested());
    EXPECT_EQ(CreateRequests(), row.requests);
    std::vector<std::string> boxes = TakeBoxes();
    for (std::string& box : boxes) box = box.substr(0, box.find(' ', box.find(' ') + 1));
    EXPECT_EQ(boxes, row.boxes);
    EXPECT_EQ(ListShown(), row.listShown);
    if (row.listShown) {
      std::string all;
      for (const std::string& line : Printout(HeldDialog())) all += line + "\n";
      EXPECT_NE(all.find("There is no method GetNextNumber."), std::string::npos) << all;
    }
    for (CATDlgDialog* pOpen : CATDlgDialog::GetDialogs()) {
      if (pOpen->GetName() == "QKTCreateDialog" || pOpen->GetName() == "QKTCreateClassAttrsDialog") {
        EXPECT_TRUE(pOpen->IsDestructionRequested()) << pOpen->GetName().CastToCharPtr();
      }
    }
    (void)QKTUserInterfaceUtil::EmptyInfoListDialog();
    CATDialogDriver::EndEvent();
  }
}

TEST_F(ClassAttrsCreateTest, ARequiredFieldLeftEmptySendsNothing) {
  QKTCreateClassAttrsDialog* pDialog = Built("Part");
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  EXPECT_EQ(CreateRequests(), 0);
  EXPECT_FALSE(pDialog->IsDestructionRequested());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Warning 1008"});
  CATDialog::Destroy(pDialog);
}

// A list refilled by the method that depends on another field holds the choice it shows: with no
// change by the user, the method that depends on the list is asked with that choice and the
// create sends the pair the form shows.
TEST_F(ClassAttrsCreateTest, ARefilledListHoldsTheChoiceItShowsAndTheCreateSendsThat) {
  const auto Answer = [this](const std::string& iContains, const std::string& iOutput) {
    TSTAnswerDynamicInvoke(m_Server, iContains, iOutput);
  };
  const auto Arg = TSTDynamicInvokeArg;
  Answer(Arg("mY", "x", "x1"), "<a name=\"r\" type=\"GenericSimpleList\"><v>a1</v><v>a2</v></a>");
  Answer("<method_of_class>mY</method_of_class>", "<a name=\"r\" type=\"GenericSimpleList\"><v>d1</v><v>d2</v></a>");
  for (const char* y : {"-", "d1", "a1"}) Answer(Arg("mZ", "y", y), std::string("<a name=\"r\">z-") + y + "</a>");
  AnswerCreate(O("N9"));
  QKTCreateClassAttrsDialog* pDialog = Built("Chain");
  CATDlgSelectorList* pList =
      dynamic_cast<CATDlgSelectorList*>(CATDialogDriver::FindWidget(pDialog, "Y"));
  ASSERT_NE(pList, nullptr);
  int row = -1;
  ASSERT_EQ(pList->GetSelectCount(), 1);
  pList->GetSelect(&row, 1);
  CATUnicodeString usShown;
  pList->GetLine(usShown, row);
  EXPECT_EQ(usShown.StdString(), "a1");
  EXPECT_EQ(pList->GetLineCount(), 2);
  CATDlgEditor* pZ = dynamic_cast<CATDlgEditor*>(CATDialogDriver::FindWidget(pDialog, "Z"));
  ASSERT_NE(pZ, nullptr);
  EXPECT_EQ(pZ->GetText().StdString(), "z-a1");
  m_Server.ClearReceived();
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  std::string create;
  for (const pdmserver::PdmReceivedRequest& request : m_Server.Received())
    if (request.operation == "createItem")
      for (const auto& part : request.parts) create += part.second ? *part.second : std::string();
  EXPECT_NE(create.find("<a name=\"Y\">a1</a>"), std::string::npos) << create;
  EXPECT_NE(create.find("<a name=\"Z\">z-a1</a>"), std::string::npos) << create;
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

TEST_F(ClassAttrsCreateTest, ASessionTimeOutDuringTheCreateEndsTheLoginAndTheDialog) {
  pdmserver::PdmRule rule;
  rule.operation = "createItem";
  rule.faultString = "SESSION_TIMEOUT";
  m_Server.AddRule(rule);
  QKTCreateClassAttrsDialog* pDialog = Built("Part");
  SetField(pDialog, "title", "T");
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  // Asked once, where the time-out was met.
  EXPECT_EQ(tstseams::Count("LoginExpired"), 1);
}

struct CatiaFileRow {
  const char* name;
  const char* file;          // the file-name field
  const char* templateName;  // the template field
  bool templateExists;
  bool exMapFileExists;
  const char* kept;          // a "<file>.replaced" copy there before, or nullptr
  int answer;                // to the replace question (CATDlgNfyAnswer...), or 0
  const char* created;       // the exchange-map file made, or ""
  std::vector<std::string> boxes;
};

// A CATPart class: no createItem; the document is made in the exchange map and the update of the
// PDM starts for it.
TEST_F(ClassAttrsCreateTest, ANewCatiaFileItemIsMadeAsADocumentInTheExchangeMap) {
  const CatiaFileRow rows[] = {
      {"without template", "P1", "", false, false, nullptr, 0, "P1.CATPart", {}},
      {"without file name: New", "", "", false, false, nullptr, 0, "New.CATPart", {}},
      {"from a template", "P2", "t.CATPart", true, false, nullptr, 0, "P2.CATPart", {}},
      {"a missing template", "P3", "gone.CATPart", false, false, nullptr, 0, "", {"Error 1133"}},
      {"a template outside its folder", "P4", "../t.CATPart", true, false, nullptr, 0, "", {"Error 1150"}},
      {"an absolute template", "P5", "/etc/passwd", true, false, nullptr, 0, "", {"Error 1150"}},
      {"a file name with a folder: refused by the form", "../P6", "", false, false, nullptr, 0, "", {"Warning 1039"}},
      // The former file goes once the update of the new document succeeded.
      {"an existing file, replaced on yes", "P7", "", false, true, nullptr, CATDlgNfyAnswerYes, "P7.CATPart",
       {"File exists"}},
      {"an existing file, kept on no", "P8", "", false, true, nullptr, CATDlgNfyAnswerNo, "", {"File exists"}},
      {"an existing file from a template, replaced on yes", "P9", "t.CATPart", true, true, nullptr, CATDlgNfyAnswerYes,
       "P9.CATPart", {"File exists"}},
      // A copy kept from before is never replaced: nothing is asked or written, and the user
      // learns why.
      {"an existing file beside a kept copy", "P10", "", false, true, "older", 0, "", {"Error 1160"}},
  };
  // The template: a part document made in the exchange map and copied to the template folder.
  ASSERT_EQ(QKTDocUtil::CreateNewCatiaDocumentInExMap("Part", "t.CATPart", NULL, NULL, NULL), S_OK);
  ASSERT_TRUE(WriteTextFile(m_Templates.File("t.CATPart"), ReadTextFile(m_ExMap.File("t.CATPart"))));
  for (const CatiaFileRow& row : rows) {
    SCOPED_TRACE(row.name);
    tstupdateui::g_Calls.clear();
    const std::string target = m_ExMap.File(std::string(*row.file ? row.file : "New") + ".CATPart");
    if (row.exMapFileExists) {
      ASSERT_TRUE(WriteTextFile(target, "old"));
    }
    const std::string keptCopy = target + ".replaced";
    if (row.kept) {
      ASSERT_TRUE(WriteTextFile(keptCopy, row.kept));
    }
    if (row.answer) CATDialogDriver::QueueAnswer(row.answer);
    QKTCreateClassAttrsDialog* pDialog = Built("CadPart");
    SetField(pDialog, "file", row.file);
    SetField(pDialog, "QktTemplate", row.templateName);
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    EXPECT_EQ(CreateRequests(), 0);
    // Read before the boxes are taken: taking them ends the event, and a closed dialog goes.
    const bool bClosed = pDialog->IsDestructionRequested() != 0;
    std::vector<std::string> boxes = TakeBoxes();
    for (std::string& box : boxes) box = box.substr(0, box.find(' ', box.find(' ') + 1));
    EXPECT_EQ(boxes, row.boxes);
    if (*row.created) {
      EXPECT_NE(ReadTextFile(m_ExMap.File(row.created)), "old");
      CATDocument* pDocument = nullptr;
      EXPECT_EQ(QKTDocUtil::GetDocumentPtrInSession(m_ExMap.File(row.created).c_str(), &pDocument), S_OK);
      EXPECT_TRUE(pDocument && pDocument->IsDirty());
      // The update of the PDM started for it, and the dialog closed.
      EXPECT_EQ(tstupdateui::Count("ShowUpdateParamsDialog"), 1);
      EXPECT_TRUE(bClosed);
      // The former file stays beside until the update has brought the new item into the PDM.
      if (row.exMapFileExists) {
        EXPECT_EQ(ReadTextFile(keptCopy), "old");
      }
      ASSERT_TRUE(tstupdateui::g_Run != nullptr);
      tstupdateui::g_Run->End();
      tstupdateui::g_Run.reset();
    } else {
      EXPECT_FALSE(bClosed);
      if (row.exMapFileExists) {
        EXPECT_EQ(ReadTextFile(target), "old");
      }
      EXPECT_EQ(tstupdateui::Count("ShowUpdateParamsDialog"), 0);
    }
    // No copy of the former file is left behind, and one kept from before stays as it was.
    if (row.kept) {
      EXPECT_EQ(ReadTextFile(keptCopy), row.kept);
    } else {
      EXPECT_NE(access(keptCopy.c_str(), F_OK), 0) << keptCopy;
    }
    if (!bClosed) CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
  }
}

// A new CATIA-file item for a part the PDM knows: the new document whose part number (its base
// name) the PDM has is taken out of the session again, the file stays, the dialog reports 1136,
// nothing is created and no update starts.
TEST_F(ClassAttrsCreateTest, ANewCatiaFileItemForAPartThePdmKnowsIsRefused) {
  // The PDM's file of part number P9, in the graph and the session index.
  QKTIPdmNodeCont_var spGraph;
  ASSERT_EQ(Global()->GetGlobalPdmNodeContainer(&spGraph), S_OK);
  CATUnicodeString usXml(tst::Resp(tst::O("M-9", "CadPart",
                                          tst::V("CatiaFileName", "P9.CATPart") + tst::V("CatiaPartNumber", "P9") +
                                              tst::V("QktPdmFileObjInfo", "P9/CadPart")))
                             .c_str());
  CATIDOMDocument_var spDoc;
  ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK);
  CATListValCATBaseUnknown_var Objects;
  ASSERT_EQ(spGraph->UpdatePdmGraph(spDoc, &Objects, NULL), S_OK);
  ASSERT_EQ(Objects.Size(), 1);
  // Loaded before as the document "Loaded.CATPart", whose product has that part number.
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("Loaded.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"P9\"/></Document>"));
  CATDocument* pLoaded = nullptr;
  ASSERT_EQ(CATDocumentServices::OpenDocument(m_ExMap.File("Loaded.CATPart").c_str(), pLoaded), S_OK);
  CATIProduct_var spLoadedRoot;
  ASSERT_EQ(QKTDocUtil::GetDocumentRootProduct(*pLoaded, &spLoadedRoot), S_OK);
  const HRESULT hrIndex =
      g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(Objects[1]), &spLoadedRoot, "", QKTIPdmNode_var());
  ASSERT_EQ(hrIndex, S_OK) << AttachedMessage(hrIndex);

  const struct {
    const char* name;
    bool openFirst;  // the exchange map's P9.CATPart opened before the create
    bool fileAfter;  // P9.CATPart in the exchange map afterwards
  } rows[] = {
      {"the new document is known", false, true},
      // Already open from the exchange map: refused before anything is asked or written.
      {"an open document of that name is known", true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    tstupdateui::g_Calls.clear();
    const std::string path = m_ExMap.File("P9.CATPart");
    std::string before;
    if (row.openFirst) {
      ASSERT_TRUE(WriteTextFile(path, "<Document type=\"CATPart\"><Product partNumber=\"P9\"/></Document>"));
      before = ReadTextFile(path);
      CATDocument* pOpen = nullptr;
      ASSERT_EQ(CATDocumentServices::OpenDocument(path.c_str(), pOpen), S_OK);
    }
    QKTCreateClassAttrsDialog* pDialog = Built("CadPart");
    SetField(pDialog, "file", "P9");
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    const bool bClosed = pDialog->IsDestructionRequested() != 0;
    std::vector<std::string> boxes = TakeBoxes();
    for (std::string& box : boxes) box = box.substr(0, box.find(' ', box.find(' ') + 1));
    EXPECT_EQ(boxes, std::vector<std::string>{"Error 1136"});
    EXPECT_FALSE(bClosed);
    EXPECT_EQ(CreateRequests(), 0);
    EXPECT_EQ(tstupdateui::Count("ShowUpdateParamsDialog"), 0);
    unsigned char bExists = 0;
    ASSERT_EQ(QKTFileUtil::FileExists(path.c_str(), &bExists), S_OK);
    EXPECT_EQ(bExists != 0, row.fileAfter);
    if (row.openFirst) {
      EXPECT_EQ(ReadTextFile(path), before);
    } else {
      // Taken out of the session again.
      CATDocument* pDocument = nullptr;
      EXPECT_TRUE(FAILED(QKTDocUtil::GetDocumentPtrInSession(path.c_str(), &pDocument)) || pDocument == nullptr);
    }
    if (!bClosed) CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
  }
}

}  // namespace
