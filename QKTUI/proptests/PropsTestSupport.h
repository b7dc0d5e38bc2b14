// The fixture of the properties dialogs' tests: the application frame with the add-in's own
// services, a login at the loopback PDM service, a PDM graph of three parts (A uses B; C may not
// be edited), a document and a relation with the forms "Properties" and "UpdateItem", and the rep tree of a window-less
// container that shows them.
#ifndef PropsTestSupport_h
#define PropsTestSupport_h

#include <map>
#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgDialog.h"
#include "FrameTestSupport.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTFormAttrListCont.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTLoginDialog.h"
#include "QKTLogoutCmd.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTXmlUtil.h"
#include "TSTGraphResponses.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"
#include "TSTShownBoxes.h"

namespace propstest {

// Part: "Properties" (title, maker) and "UpdateItem" (title required, maker, a display-only note);
// Doc: "Properties" only; PartStruct: both forms with the quantity; Tool: "UpdateItem" with a
// field of each kind of choice (the demo catalog gives the display texts; both gates read
// "Released"; the schema asks to show a value of a data source by its display text); Gauge:
// "UpdateItem" with a required title, a date and a combo and a multi-line editor of units whose
// display texts read like states ("mm" shows "Released").
inline std::string PropsSchema(int iPort) {
  // The port is written into the schema, so the service must be running before this text is made.
  // Tests depend on the gaps as much as on the forms: Doc has no "UpdateItem", which makes an
  // update-item build for D fail. In a value list `name` is what the PDM holds and `displayName`
  // the key of the text shown. The gates g1 and g2 share one key, so their display text alone
  // cannot tell which value is meant.
  return tst::PointSchemaAt(tst::TestSchema(tst::DemoSchemaHead(), R"(
    <showDataSourceNlsValues value="true"/>
    <sessionSettings><queryMode name="listViewWindow"/><relationDisplayMode name="relDisplay"/></sessionSettings>
    <form name="PdmSessionConfig"><formAttribute name="workspace" widgetType="SingleLineEditor" mode="update"/><formAttribute name="site" widgetType="SingleLineEditor" mode="update"/></form>
    <object name="Part" displayName="Part" icon="p.bmp"><description><descAttribute name="Key"/></description>
      <form name="Properties"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/><formAttribute name="maker" widgetType="SingleLineEditor" mode="update"/></form>
      <form name="UpdateItem"><formAttribute name="title" widgetType="SingleLineEditor" mode="update" required="true"/><formAttribute name="maker" widgetType="SingleLineEditor" mode="update"/></form>
    </object>
    <object name="Doc" displayName="Document" icon="d.bmp"><description><descAttribute name="Key"/></description>
      <form name="Properties"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/></form>
    </object>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="uses"/><leftObject name="Part"/><rightObject name="Part"/>
      <form name="Properties"><formAttribute name="qty" widgetType="SingleLineEditor" mode="update"/></form>
      <form name="UpdateItem"><formAttribute name="qty" widgetType="SingleLineEditor" mode="update"/></form>
    </relation>
    <dataSource name="States" type="ValueList">
      <value name="Preliminary" displayName="NLS_State_Preliminary"/><value name="Released" displayName="NLS_State_Released"/>
    </dataSource>
    <dataSource name="Langs" type="ValueList">
      <value name="en" displayName="NLS_Language_en"/><value name="de" displayName="NLS_Language_de"/>
    </dataSource>
    <dataSource name="Gates" type="ValueList">
      <value name="g1" displayName="NLS_State_Released"/><value name="g2" displayName="NLS_State_Released"/>
    </dataSource>
    <dataSource name="Flags" type="BooleanValueList">
      <value name="no" displayName="NLS_HasDrawing" booleanValue="false"/><value name="yes" displayName="NLS_HasModel" booleanValue="true"/>
    </dataSource>
    <object name="Tool" displayName="Tool" icon="t.bmp"><description><descAttribute name="Key"/></description>
      <form name="UpdateItem">
        <formAttribute name="title" widgetType="SingleLineEditor" mode="update"/>
        <formAttribute name="status" widgetType="ComboBox" mode="update" required="true"/>
        <formAttribute name="phase" widgetType="SingleSelectorList" mode="update"/>
        <formAttribute name="lang" widgetType="RadioButtons" mode="update"/>
        <formAttribute name="langs" widgetType="MultiSelectorList" mode="update"/>
        <formAttribute name="tags" widgetType="CheckBoxes" mode="update"/>
        <formAttribute name="flag" widgetType="SingleCheckBox" mode="update"/>
        <formAttribute name="gate" widgetType="ComboBox" mode="update" required="true"/>
      </form>
    </object>
    <dateFormat name="German" separator=".">
      <dateValue name="day" length="2"/><dateValue name="month" length="2"/><dateValue name="year" length="4"/>
    </dateFormat>
    <dataSource name="Units" type="ValueList">
      <value name="mm" displayName="NLS_State_Released"/><value name="in" displayName="NLS_State_Preliminary"/>
    </dataSource>
    <object name="Gauge" displayName="Gauge" icon="g.bmp"><description><descAttribute name="Key"/></description>
      <form name="UpdateItem">
        <formAttribute name="title" widgetType="SingleLineEditor" mode="update" required="true"/>
        <formAttribute name="due" widgetType="Date" mode="update"/>
        <formAttribute name="unit" widgetType="ComboBox" mode="update"/>
        <formAttribute name="units" widgetType="MultiLineEditor" mode="update"/>
      </form>
    </object>
    <attribute name="due" displayName="Due"/><attribute name="unit" dataSource="Units"/>
    <attribute name="units" dataSource="Units"/>
    <attribute name="title" displayName="Title"/><attribute name="maker" displayName="Maker"/>
    <attribute name="qty" displayName="Quantity"/>
    <attribute name="status" dataSource="States"/><attribute name="phase" dataSource="States"/>
    <attribute name="lang" dataSource="Langs"/><attribute name="langs" dataSource="Langs"/>
    <attribute name="tags" dataSource="Langs"/><attribute name="flag" dataSource="Flags"/>
    <attribute name="gate" dataSource="Gates"/>
    <attribute name="workspace" displayName="Workspace"/><attribute name="site" displayName="Site"/>
    <form name="Login"/>
)"),
                             iPort, false);
}

// SetUp builds a chain in which each step needs the one before: service, schema file, login, PDM
// graph, rep tree. Tests then fetch nodes with Node or Root, change fields with SetField and read
// what was sent with UpdateRequests. The graph is the global container's, so frames under test see
// the same nodes, and merging Graph() again brings back the starting values within a test.
class PropsTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_ExMap.Ok());
    SetEnv("QKT_XMAP", m_ExMap.Path());
    std::string error;
    // Port 0 lets the system choose a free port. The real number is known only after the start,
    // which is why the schema is written afterwards.
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), PropsSchema(m_Server.Port())));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
    QKTGlobVarsUtil::SetLanguageId("en");
    // No `times` is set on this rule because tests log in again after a session time-out. It has
    // to be in place before Login() is called below.
    pdmserver::PdmRule login;
    login.operation = "login";
    login.returnText = "<response><status success=\"true\"/></response>";
    login.sessionId = "S-1";
    m_Server.AddRule(login);
    // The login data is stored before the communication component logs in, so that no user has to
    // enter it.
    const HRESULT hrInfo = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en");
    ASSERT_EQ(hrInfo, S_OK) << AttachedMessage(hrInfo);
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
    const HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTLoginDialog::SetLoginOk(1);
    // BOM mode is the default here. A test that needs file mode calls this again with
    // "UseBomPartStructure" set to "false" and the same session document.
    ASSERT_TRUE(TSTSetPdmSessionAttributes(
        std::vector<std::pair<std::string, std::string>>{{"UseBomPartStructure", "true"}, {"workspace", "WS-1"}},
        &m_spSessionDoc));
    QKTIGlobal_var spIGlobal = Global();
    ASSERT_TRUE(!!spIGlobal);
    // Has to come before the first Merge, which works on this container.
    ASSERT_EQ(spIGlobal->GetGlobalPdmNodeContainer(&m_spGraph), S_OK);
    Merge(Graph());
    // Relations folded into the object lines: a selected object brings the relation above it.
    ASSERT_EQ(QKTGlobVarsUtil::SetShowRelations(FALSE), S_OK);
    CATBaseUnknown* pCont = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTRepNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pCont)));
    m_spCont = pCont;
    // The smart pointer took its own reference in the assignment, so the one handed out by the
    // instantiation is returned. If the component lacked the interface, the smart pointer would be
    // null, which the next check reports.
    pCont->Release();
    ASSERT_TRUE(!!m_spCont);
    // Needs the merged graph and the relation setting from above. PartStruct is followed from left
    // to right, so the relation AB places B below A, where the frame tests look for it.
    const HRESULT hrTree = m_spCont->UpdateAllRepTrees(TRUE, FALSE, QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"),
                                                       nullptr, nullptr, TRUE);
    ASSERT_EQ(hrTree, S_OK) << AttachedMessage(hrTree);
    // Drops the login request, so that a test's record starts empty.
    m_Server.ClearReceived();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }
  void TearDown() override {
    // Dialogs closed by the test are destroyed first, while the container, the graph and the
    // service they may use still exist.
    CATDialogDriver::EndEvent();
    // gtest runs TearDown even when an ASSERT ended SetUp early, and then the container may still
    // be null.
    if (!!m_spCont) (void)m_spCont->Cleanup();
    // Released from the top down: the rep nodes' container before the graph it shows, then the
    // communication component, and the service stops only after that. The base fixture goes last.
    m_spCont = NULL_var;
    m_spGraph = NULL_var;
    m_spComm = QKTICommunicationServices_var();
    m_Server.Stop();
    FrameTest::TearDown();
  }

  static std::string Edit(bool ibAllowed) {
    // The flag decides what an update-item frame shows: with "false", as on C, the frame has the
    // read-only notice in place of its fields.
    return tst::V("QktIsEditAllowed", ibAllowed ? "true" : "false");
  }
  static std::string Graph() {
    // Tests compare with these literal values, such as the title "Gear" of A or "Shaft" of B, so a
    // change here changes their expectations. The relation AB says that A uses B with the quantity
    // 2. It carries its own edit flag, apart from those of the two parts.
    return tst::O("A", "Part", Edit(true), tst::A("title", "Gear") + tst::A("maker", "Acme")) +
           tst::O("B", "Part", Edit(true), tst::A("title", "Shaft") + tst::A("maker", "Acme")) +
           tst::O("C", "Part", Edit(false), tst::A("title", "Pin") + tst::A("maker", "Acme")) +
           tst::O("D", "Doc", Edit(true), tst::A("title", "Spec")) +
           "<r>" + tst::A("Key", "AB") + tst::A("Class", "PartStruct") + tst::A("Left", "A") + tst::A("Right", "B") +
           tst::A("LeftClass", "Part") + tst::A("RightClass", "Part") + tst::A("Class1", "Part") + tst::A("Class2", "Part") + tst::A("qty", "2") + tst::Info(Edit(true)) + "</r>";
  }
  // Parses the response and updates the graph in place. An ASSERT that fails here leaves only this
  // method, and the calling test goes on with the failure recorded.
  void Merge(const std::string& iBody) {
    CATUnicodeString usXml(tst::Resp(iBody).c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    ASSERT_EQ(m_spGraph->UpdatePdmGraph(spDoc, NULL, NULL), S_OK);
  }
  // The PDM node of the key in the graph.
  QKTIPdmNode_var Node(const char* iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = FALSE;
    EXPECT_EQ(m_spGraph->GetPdmNodeByKey(iKey, &spNode, &bFound), S_OK) << iKey;
    // The lookup can succeed without finding a node, so both the result and the flag are checked.
    // They are EXPECTs because gtest's ASSERT macros need a function that returns void. After a
    // failure the caller gets the node as the lookup left it.
    EXPECT_TRUE(bFound) << iKey;
    return spNode;
  }
  // The root rep node of the key.
  QKTIRepNode_var Root(const char* iKey) {
    CATListValCATBaseUnknown_var roots;
    EXPECT_EQ(S_OK, m_spCont->GetRepRootNodes(&roots, FALSE, TRUE));
    // CATIA lists count from 1, so the last index is Size() itself.
    for (int i = 1; i <= roots.Size(); i++) {
      QKTIRepNode_var spRep(roots[i]);
      CATUnicodeString usKey;
      // An entry that is no rep node gives a null pointer and is skipped before its key is asked
      // for. Only roots are searched: a node that appears just below another one is not found.
      if (!!spRep && SUCCEEDED(spRep->GetPdmNodeKey(&usKey)) && usKey.StdString() == iKey) return spRep;
    }
    ADD_FAILURE() << iKey;
    return QKTIRepNode_var();
  }
  // The updateItem requests the service received, their request texts.
  std::vector<std::string> UpdateRequests() const {
    std::vector<std::string> texts;
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received()) {
      // Logins and other operations are left out, so the size of the result is the number of
      // updates sent.
      if (request.operation != "updateItem") continue;
      std::string text;
      // A request may have several parts, and they are joined into one text. A part without
      // content adds nothing, but the request still counts.
      for (const auto& part : request.parts) text += part.second ? *part.second : std::string();
      texts.push_back(text);
    }
    return texts;
  }
  void AnswerUpdate(const std::string& iObjects) {
    // No `times` is set, so one call serves a whole test: the product test calls it once for the 3
    // requests of BOM mode and the 2 of file mode. With an empty iObjects the answer is a success
    // that brings no objects to merge.
    pdmserver::PdmRule rule;
    rule.operation = "updateItem";
    rule.returnText = "<response><function name=\"updateItem\">" + iObjects + "</function></response>";
    m_Server.AddRule(rule);
  }
  static std::vector<std::string> TakeBoxes() {
    // The titles are read before the reset, which discards them. Each call therefore returns just
    // the boxes shown since the last one, and tests can expect exactly one box per row.
    std::vector<std::string> titles = TSTShownBoxTitles();
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    return titles;
  }
  static void SetField(QKTFormAttrListCont* ipForm, const char* iName, const char* iValue) {
    // A null form or an unknown field is recorded as a failure and ends only this helper, so the
    // test itself continues with the field unchanged.
    ASSERT_NE(ipForm, nullptr);
    QKTDialogElementContainer* pField = nullptr;
    ASSERT_EQ(ipForm->GetSingleValueDialogElementPtr(iName, &pField), S_OK) << iName;
    ASSERT_EQ(pField->SetValue(iValue, TRUE), S_OK);
  }
  static std::string Field(QKTFormAttrListCont* ipForm, const char* iName) {
    QKTDialogElementContainer* pField = nullptr;
    // A null form, an unknown name and a missing element all give this text, so a missing field
    // cannot be mistaken for an empty value. Tests also use it to probe: if "qty" gives "(no
    // field)", the product test edits "maker".
    if (!ipForm || FAILED(ipForm->GetSingleValueDialogElementPtr(iName, &pField)) || !pField) return "(no field)";
    return pField->GetValue().StdString();
  }

  // Both folders are members so that they outlast the test body: the environment variables set in
  // SetUp point into them.
  TempFolder m_ExMap, m_Folder;
  pdmserver::PdmServer m_Server;
  QKTICommunicationServices_var m_spComm;
  // Filled by the session attributes call in SetUp and passed in again when a test changes an
  // attribute.
  CATIDOMDocument_var m_spSessionDoc;
  QKTIPdmNodeCont_var m_spGraph;
  QKTIRepNodeCont_var m_spCont;
};

}  // namespace propstest

#endif
