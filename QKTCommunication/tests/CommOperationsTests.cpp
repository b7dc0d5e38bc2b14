// The PDM update, structure filter, synchronization, revise, delete-newest-file, sub-component,
// invoke, new-minor-object and context-create requests against the loopback PDM service, and
// the external SOAP client program: its command line, its files, its exit codes, and the
// requests it sends in place of the in-process client.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "TSTBuildPaths.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "CATIIniInteractiveSession.h"
#include "CATIEditor.h"
#include "CATFrmLayout.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "CATProcess.h"
#include "PdmServer.h"
#include "QKTCommSessionData.h"
#include "QKTCommUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTDocUtil.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTOutArg.h"
#include "QKTPdmMessage.h"
#include "QKTPdmTree.h"
#include "QKTProcessTest.h"
#include "QKTSchemaUtil.h"
#include "QKTSchemaManager.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"
#include "TSTChangeGate.h"
#include "TSTCommGlobal.h"
#include "TSTInterfaceStubs.h"

// A PDM object node that writes itself as "<o>" with its key, class, the inner XML and its node
// type, as the node model does.
class TSTOpsObjNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  // Both extensions of this component read the key and class from here through GetImpl(), so the
  // node interface and the attribute interface cannot disagree about them.
  CATUnicodeString m_usKey;
  CATUnicodeString m_usClass;
  // When set, GetClassAttr returns E_FAIL before it touches its outputs. It is false by default,
  // so a test has to ask for the failure on the one node it means.
  bool m_bClassUnreadable = false;
};
// The extension holds no data of its own: whatever it writes or returns comes from the
// TSTOpsObjNode it is attached to, so a test can change that object after it has been put in a
// list and the next request shows the change.
class TSTEPdmObjNodeOnOpsObj : public TSTStubPdmObjNode {
  CATDeclareClass
 public:
  // The unchecked cast holds because the class registration below attaches this extension to
  // TSTOpsObjNode. Attaching it to another component would make the cast wrong without any error
  // here.
  TSTOpsObjNode* Node() const { return static_cast<TSTOpsObjNode*>(GetImpl()); }
  // The last two arguments are ignored. The inner XML goes between the class and the NodeType
  // element, so a test can cut it out by those neighbours. A node with key A-1, class Part and no
  // inner XML gives <o><a name="key">A-1</a><a name="class">Part</a><a
  // name="NodeType">OBJECT</a></o>, which the update test looks for literally.
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml, const CATUnicodeString&,
                const unsigned char&) override {
    QKTXmlWriter(*pusXmlString)
        .Start("o")
        .AttrElement("key", Node()->m_usKey)
        .AttrElement("class", Node()->m_usClass)
        .Fragment(iusInnerXml)
        .AttrElement("NodeType", "OBJECT")
        .End("o");
    return S_OK;
  }
  // Either output may be NULL if the caller wants just the other. The failure flag is tested
  // first, so on E_FAIL both outputs keep what they held.
  HRESULT GetClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    if (Node()->m_bClassUnreadable) return E_FAIL;
    if (pusAttrValue) *pusAttrValue = Node()->m_usClass;
    if (pusAttrName) *pusAttrName = "class";
    return S_OK;
  }
  // The reference points into the node itself, so it is good only while the node lives and its key
  // is not reassigned.
  const CATUnicodeString& GetPdmKey() override { return Node()->m_usKey; }
};
// Its key and class as the request writers read them.
class TSTENodeAttributesOnOpsObj : public TSTStubNodeAttributes {
  CATDeclareClass
 public:
  // Knows two names, "key" and "class". For another name it returns E_FAIL and leaves the output
  // as it was. The two flag arguments have no influence.
  HRESULT GetStringAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue, unsigned char,
                                  unsigned char) override {
    TSTOpsObjNode* pNode = static_cast<TSTOpsObjNode*>(GetImpl());
    if (pusAttrValue == NULL) return E_FAIL;
    if (iusAttrName == "key") *pusAttrValue = pNode->m_usKey;
    else if (iusAttrName == "class") *pusAttrValue = pNode->m_usClass;
    else return E_FAIL;
    return S_OK;
  }
};
// A PDM relation node: no object.
class TSTOpsRelNode : public CATBaseUnknown {
  CATDeclareClass
};
// Adds nothing to the stub. What matters to the tests is which interfaces a relation has:
// QKTIPdmRelNode, but neither QKTIPdmObjNode nor QKTINodeAttributes. UpdatePdmFileData skips such
// a node, while CreateNewMinorObjects and GetFilteredModelsForPartSet end with
// QKT_NO_INTERFACE_ERR.
class TSTEPdmRelNodeOnOpsRel : public TSTStubPdmRelNode {
  CATDeclareClass
};

// A product-structure node that counts the PDM messages it is given.
class TSTOpsPsnNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  // Grows over the life of the node, so a test that makes several calls has to set it back to 0
  // before each one.
  int m_Messages = 0;
};
class TSTEPsnNodeOnOpsPsn : public TSTStubPsnNode {
  CATDeclareClass
 public:
  // Counts messages and not calls: one list of two messages adds 2. The information list dialog is
  // counted the other way round in the tests, by calls.
  HRESULT AddMessagesFromPdm(const CATListValQKTPdmMessage& iMessagesFromPdm) override {
    static_cast<TSTOpsPsnNode*>(GetImpl())->m_Messages += iMessagesFromPdm.Size();
    return S_OK;
  }
};

// Each component is registered first, then its data extensions, and a TIE binds every extension to
// one interface. TSTOpsObjNode gets two interfaces, QKTIPdmObjNode and QKTINodeAttributes; the
// relation and the product-structure node get one each. A new interface on one of these nodes
// needs both lines, or the query for it finds nothing.
CATImplementClass(TSTOpsPsnNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTEPsnNodeOnOpsPsn, DataExtension, CATBaseUnknown, TSTOpsPsnNode)
CATImplementTIE(QKTIPsnNode, TSTEPsnNodeOnOpsPsn)
CATImplementClass(TSTOpsObjNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTEPdmObjNodeOnOpsObj, DataExtension, CATBaseUnknown, TSTOpsObjNode)
CATImplementTIE(QKTIPdmObjNode, TSTEPdmObjNodeOnOpsObj)
CATImplementClass(TSTENodeAttributesOnOpsObj, DataExtension, CATBaseUnknown, TSTOpsObjNode)
CATImplementTIE(QKTINodeAttributes, TSTENodeAttributesOnOpsObj)
CATImplementClass(TSTOpsRelNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTEPdmRelNodeOnOpsRel, DataExtension, CATBaseUnknown, TSTOpsRelNode)
CATImplementTIE(QKTIPdmRelNode, TSTEPdmRelNodeOnOpsRel)

namespace {

using pdmserver::PdmRule;

// The plain success answer without any object, enough for login and logout, which need no more
// than the status.
const char* const kOk = "<response><status success=\"true\"/></response>";
// Holds a double quote, both angle brackets and a two-byte UTF-8 letter, so that a missing or
// doubled escape or a wrong encoding on the way to the service changes the text and fails the
// comparison.
const char* const kPassword = "pa\"ss<w>rd-\xC3\xA9";
// The password appears here with XML entities, and in kPassword raw. The test of the debug flag
// therefore searches the kept files for both spellings.
const char* const kLoginXml = "<request><a name=\"Password\">pa&quot;ss&lt;w&gt;rd</a><a name=\"Db\">x</a></request>";

// A new component starts with one reference. The handle takes its own, and Release gives the first
// one back, so the returned handle is the only owner. Without the Release the node would outlive
// the test.
CATBaseUnknown_var ObjNode(const char* iKey, const char* iClass = "Part") {
  TSTOpsObjNode* pNode = new TSTOpsObjNode();
  pNode->m_usKey = iKey;
  pNode->m_usClass = iClass;
  CATBaseUnknown_var spNode(pNode);
  pNode->Release();
  return spNode;
}

// Ownership works as in ObjNode. The node has neither key nor class, because nothing in the tests
// gets far enough with a relation to read them.
CATBaseUnknown_var RelNode() {
  TSTOpsRelNode* pNode = new TSTOpsRelNode();
  CATBaseUnknown_var spNode(pNode);
  pNode->Release();
  return spNode;
}

// F_OK asks for existence alone, so a file that this process could not open still counts as there.
bool Exists(const std::string& iPath) { return ::access(iPath.c_str(), F_OK) == 0; }

// The external client's file of this (the host) process: "<stem>-<process id><extension>".
std::string Own(const std::string& iStem, const char* iExtension = ".xml") {
  // If HostName() gives 7, Own("QktRequest") is QktRequest-7.xml. The second argument serves the
  // session file, which ends in .txt.
  return iStem + "-" + QKTFileUtil::HostName() + iExtension;
}

std::string Between(const std::string& iText, const std::string& iOpen, const std::string& iClose) {
  const size_t start = iText.find(iOpen);
  if (start == std::string::npos) return "<none>";
  const size_t end = iText.find(iClose, start + iOpen.size());
  if (end == std::string::npos) return "<none>";
  return iText.substr(start + iOpen.size(), end - start - iOpen.size());
}

// Each test gets its own loopback service, a schema that names the service's port, an empty
// exchange map and the communication component with login information stored but not yet logged
// in. A test scripts answers with Answer or Fault, calls the component, and then looks at what the
// service received. UseExternalClient switches the same component to the external program.
class CommOperationsTest : public QKTProcessTest {
 protected:
  // The requests themselves are tested here, change requests too: the change gate, which reads
  // before it lets them go, has tests of its own.
  QKTChangeGateTestAccess::HeldOpen m_GateHeldOpen;
  // The order counts. The service has to run before UseSchema, which writes its port into the
  // schema file; the global variables and the frame have to be there before the component is
  // fetched. A failed ASSERT here ends SetUp, and the test body is then not run.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    // The record is static and would otherwise still hold the entries of the test that ran before
    // in this process.
    TSTGlobalOnFrame::s_Entries.clear();
    CATApplicationFrame::CreateFrame();
    // The in-process client is the starting point of every test; those that want the external
    // program call UseExternalClient themselves.
    UseSchema(false);
    // The login information is the PDM session's, which reads the schema's session settings.
    ASSERT_EQ(QKTCommSessionData::SetSessionLoginInformation("anna", kPassword, kLoginXml, "Aras", "en"), S_OK);
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
  }
  // The test's own handle is cleared before ResetProcessState, so that the reset is not working
  // against a reference still held here. The frame is deleted last.
  void TearDown() override {
    m_Server.Stop();
    m_spComm = QKTICommunicationServices_var();
    // The bound component goes before the frame.
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
  }

  // The schema, naming the external SOAP client's variable or not.
  void UseSchema(bool ibExternalClient) {
    // The schema holds the name of an environment variable and not the program's path, so the
    // tests can change or unset the path later without writing the schema again. With an empty
    // second argument the schema has no such entry and requests go through the in-process client.
    WriteTextFile(m_SchemaFolder.File("QKTSchema.xml"),
                  CommTestSchema(m_Server.Port(), ibExternalClient
                                                      ? "<externalSoapClientCallPathEnvVar value=\"QKT_TEST_SOAP_CLIENT\"/>"
                                                      : ""));
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("QKTSchema.xml"));
    // The exchange map is the folder in which the tests later look for request, response and
    // session files.
    SetEnv("QKT_XMAP", m_ExMap.Path());
    // Drops the schema already loaded. Without this the next request would still use the old port
    // and the old choice of client, although the file on disk has changed.
    GlobalSchemaManager.Empty();
  }
  // The external client: the soapclient program, recording its command lines.
  void UseExternalClient() {
    // Works before or after a login, because UseSchema makes the component read the schema afresh
    // at the next request.
    UseSchema(true);
    SetEnv("QKT_TEST_SOAP_CLIENT", QKT_SOAPCLIENT_PROGRAM);
    // The record is kept in the work folder and not in the exchange map, so it does not mix with
    // the files whose presence or absence the tests check.
    SetEnv("QKT_SOAPCLIENT_RECORD", m_Work.File("argv.txt"));
  }
  // The command lines recorded so far, each a list of lines (arguments, then the mode of the
  // credentials file).
  std::vector<std::vector<std::string>> Runs() const {
    // Starts with one open run. A line "--" closes the current run and opens the next, so the
    // lines a, b, --, c, -- give {a, b}, {c} and one empty run at the end.
    std::vector<std::vector<std::string>> runs(1);
    std::istringstream in(ReadTextFile(m_Work.File("argv.txt")));
    std::string line;
    while (std::getline(in, line)) {
      if (line == "--")
        runs.emplace_back();
      else
        runs.back().push_back(line);
    }
    // Removes the run that the last "--" opened. For an empty record it removes the initial one,
    // so the result is an empty list and Runs().back() must not be used on it.
    runs.pop_back();
    return runs;
  }

  QKTECommunicationServicesOnComm* Ext() {
    return dynamic_cast<QKTECommunicationServicesOnComm*>(static_cast<QKTICommunicationServices*>(m_spComm));
  }
  // Adds a rule and leaves the earlier ones in place. With an empty iFunction the rule answers any
  // function sent under that operation, which is how one "invoke" rule serves several requests;
  // with a name it answers that function alone. Tests that need another answer to the same request
  // replace the whole script with SetScript first.
  void Answer(const std::string& iOperation, const std::string& iReturn, const std::string& iFunction = "") {
    PdmRule rule;
    rule.operation = iOperation;
    rule.function = iFunction;
    rule.returnText = iReturn;
    m_Server.AddRule(rule);
  }
  // Like Answer, but the service replies with a SOAP fault. The fault string decides which message
  // the client attaches; the detail is the text shown to the user along with it.
  void Fault(const std::string& iOperation, const std::string& iFault, const std::string& iDetail = "") {
    PdmRule rule;
    rule.operation = iOperation;
    rule.faultString = iFault;
    rule.faultDetail = iDetail;
    m_Server.AddRule(rule);
  }
  // Scripts a login that hands out session S-1, logs in and then forgets the login request, so
  // that OnlyRequest afterwards sees the tested call alone. The rule stays in the script until
  // SetScript drops it. An ASSERT in a helper leaves only the helper: the test itself goes on
  // after a failed login.
  void LogIn() {
    PdmRule rule;
    rule.operation = "login";
    rule.returnText = kOk;
    rule.sessionId = "S-1";
    m_Server.AddRule(rule);
    HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    m_Server.ClearReceived();
  }
  // The one request the service received since the last clear.
  pdmserver::PdmReceivedRequest OnlyRequest() {
    // A wrong count is reported but does not stop the test. If nothing was received a default
    // request is returned, so the caller's checks fail on empty values where received[0] would
    // read outside the list.
    const auto received = m_Server.Received();
    EXPECT_EQ(received.size(), 1u);
    return received.empty() ? pdmserver::PdmReceivedRequest() : received[0];
  }

  pdmserver::PdmServer m_Server;
  // Schema, exchange map and work files have folders of their own, so a check on the exchange map
  // meets only what the client or the test put there.
  TempFolder m_SchemaFolder;
  TempFolder m_ExMap;
  TempFolder m_Work;
  QKTICommunicationServices_var m_spComm;
};

// ---- Requests through the in-process client ----

TEST_F(CommOperationsTest, UpdateCustomExpandAndSynchronizationReachTheirServiceOperations) {
  LogIn();
  Answer("invoke", "<response><function name=\"x\"/></response>");
  Answer("synchronizePart", "<response><function name=\"synchronizePart\"/></response>");
  CATListValCATBaseUnknown_var FileNodes, NoNodes;
  FileNodes.Append(ObjNode("F-1", "CATPart"));
  QKTPdmTree Tree;
  QKTDialogObjContainer WithTree;
  ASSERT_EQ(WithTree.SetCustomExpandPdmTreePtr(&Tree), S_OK);
  // Contains an entity that is already escaped. The byte-for-byte comparison at the end of the
  // loop shows that SynchronizePart sends the caller's text without escaping it a second time.
  const std::string syncRequest = "<request><function name=\"synchronizePart\"><o>&amp;as sent</o></function></request>";
  struct Case {
    const char* name;
    std::function<HRESULT(CATIDOMDocument_var*)> call;
    const char* operation;
    const char* function;
  };
  // The service operation and the function are different things. The update and the custom expand
  // have no operation of their own: they travel as "invoke" and name their function inside the
  // request text. The synchronization has its own operation of the same name.
  const Case cases[] = {
      {"UpdatePdmFileData",
       [&](CATIDOMDocument_var* p) {
         return m_spComm->UpdatePdmFileData(&FileNodes, CATListValCATUnicodeString(), NoNodes,
                                            CATListValCATUnicodeString(), p, "info", NULL);
       },
       "invoke", "updatePdmFileData"},
      {"CustomExpand",
       [&](CATIDOMDocument_var* p) { return m_spComm->CustomExpand(ObjNode("P-1"), WithTree, p); }, "invoke",
       "customExpand"},
      {"SynchronizePart",
       [&](CATIDOMDocument_var* p) { return m_spComm->SynchronizePart(syncRequest.c_str(), NULL, p); },
       "synchronizePart", "synchronizePart"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Server.ClearReceived();
    CATIDOMDocument_var spResponse;
    HRESULT hr = c.call(&spResponse);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_TRUE(spResponse != NULL_var);
    const auto request = OnlyRequest();
    EXPECT_EQ(request.operation, c.operation);
    // S-1 is the session that LogIn received, so the value shows that the session of the login is
    // carried along with later requests.
    EXPECT_EQ(request.sessionId.value_or(""), "S-1");
    const std::string body = request.Part("request").value_or("");
    EXPECT_NE(body.find(std::string("<function name=\"") + c.function + "\""), std::string::npos) << body;
    // The in-process client fills functionName with the word "invoke" and leaves the real name to
    // the request text. The external program puts the action's name there, as its own tests below
    // show.
    if (std::string(c.operation) == "invoke") {
      EXPECT_EQ(request.Part("functionName").value_or(""), "invoke");
    }
    if (std::string(c.name) == "SynchronizePart") {  // no envelope added
      EXPECT_EQ(body, syncRequest);
    }
  }
}

// The filtered models of a part set: one request for the parts of the container, grouped by the
// schema's PDM tree of each part, the tree name escaped once on the wire.
TEST_F(CommOperationsTest, FilteredModelsOfAPartSetSendThePartToFileGroupsOfTheContainer) {
  // The tree's name holds an ampersand and double quotes, so each escape or unescape between
  // schema file and request shows. The class Part refers to the tree with part type Doc, the same
  // type the nodes below carry as QktPartType.
  WriteTextFile(m_SchemaFolder.File("QKTSchema.xml"),
                CommTestSchema(m_Server.Port(),
                "<partClasses><partClassName name=\"Part\" canHaveSubParts=\"true\"/></partClasses>"
                "<pdmTree name=\"Files &amp; &quot;Docs&quot;\"><pdmTreeRel class=\"PartDoc\" direction=\"LEFT_TO_RIGHT\">"
                "<pdmTreeObj class=\"Model\"/></pdmTreeRel></pdmTree>"
                "<object name=\"Part\" displayName=\"P\" icon=\"p.bmp\"><getFilteredModelsForPart>"
                "<pdmTreeRef name=\"Files &amp; &quot;Docs&quot;\" partType=\"Doc\"/></getFilteredModelsForPart></object>"
                "<object name=\"Model\" displayName=\"M\" icon=\"m.bmp\"/>"
                "<relation name=\"PartDoc\" displayName=\"PD\" icon=\"pd.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
                "<leftToRightRelationship name=\"described by\"/></relation>"));
  // SetUp has already had the schema read for the login information. That copy has neither the
  // tree nor the Part class, so it must go before they are looked up.
  GlobalSchemaManager.Empty();
  LogIn();
  // Parts of the node model, as the loading commands hand them over.
  std::vector<CATIDOMDocument_var> docs;
  QKTSchemaObject* pPartClass = NULL;
  ASSERT_EQ(QKTSchemaUtil::GetSchemaObjectPtr("Part", &pPartClass), S_OK);
  // Builds a real QKTPdmObjNode from an XML element. The key is passed twice, raw and as XML text,
  // for example P&1 and P&amp;1; both must mean the same key, since one goes to SetKey and the
  // other into the element.
  auto Part = [&](const char* iKey, const char* iKeyXml) {
    CATBaseUnknown* pNode = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
    CATBaseUnknown_var spNode(pNode);
    if (pNode) pNode->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    // EXPECT is used in place of ASSERT because this lambda returns a value, and a gtest ASSERT
    // can only return from a void function. The explicit return below keeps a missing interface
    // from being called.
    EXPECT_FALSE(!spAttrs);
    if (!spAttrs) return spNode;
    CATUnicodeString usXml((std::string("<o><a name=\"key\">") + iKeyXml + "</a><a name=\"class\">Part</a>"
                            "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktPartType\">Doc</v></a></o>")
                               .c_str());
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    CATIDOMElement_var spRoot;
    EXPECT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
    EXPECT_EQ(S_OK, spAttrs->SetXmlElement(spRoot));
    EXPECT_EQ(S_OK, spAttrs->SetKey(iKey));
    QKTIPdmObjNode_var spObj(spNode);
    EXPECT_EQ(S_OK, spObj->SetSchemaObjectPtr(pPartClass));
    EXPECT_EQ(S_OK, spObj->SetPdmKey());
    // The node was handed the root element and not the document, so the document is held here
    // until the test ends.
    docs.push_back(spDoc);
    return spNode;
  };
  CATListValCATBaseUnknown_var Parts;
  Parts.Append(Part("P&1", "P&amp;1"));
  Parts.Append(Part("P\"2", "P&quot;2"));
  QKTDialogObjContainer Container;
  ASSERT_EQ(Container.SetQktNodeList(Parts), S_OK);
  Answer("getFilteredModelsForPartSet",
         "<response><function name=\"getFilteredModelsForPartSet\"><o><a name=\"key\">M-1</a></o></function>"
         "<pdmMessages><pdmMessage type=\"info\">Filtered</pdmMessage></pdmMessages></response>");

  // The list argument only names the first part; the request holds every part of the container.
  CATListValCATBaseUnknown_var First;
  // These lists count from 1, so this is the first part, P&1. The second part is left out on
  // purpose: it must still turn up in the request, taken from the container.
  First.Append(Parts[1]);
  // Forgets what the login reported, so the count below belongs to this one request.
  TSTGlobalOnFrame::s_Entries.clear();
  CATIDOMDocument_var spResponse;
  HRESULT hr = m_spComm->GetFilteredModelsForPartSet(First, Container, &spResponse);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATIDOMElement_var spObject;
  EXPECT_EQ(QKTXmlUtil::GetSingleObjectXmlNode(spResponse, &spObject), S_OK);
  // The one message in the answer must lead to one call of the information list, besides the
  // filtered object that the caller gets in the response document.
  EXPECT_EQ(TSTGlobalOnFrame::Count("AddMessagesFromPdmToInfoListDialog"), 1);

  const auto request = OnlyRequest();
  EXPECT_EQ(request.operation, "getFilteredModelsForPartSet");
  EXPECT_EQ(request.sessionId.value_or(""), "S-1");
  EXPECT_EQ(request.Part("system").value_or(""), "Aras");
  CATUnicodeString usHead;
  // The head and the tree text come from the same helpers the client has at hand, so the
  // comparison fixes what lies between them: the grouping, the parts and their order.
  ASSERT_EQ(QKTXmlUtil::OpenXmlRequest("getFilteredModelsForPartSet", &usHead, ""), S_OK);
  QKTPdmTree* pTree = NULL;
  ASSERT_EQ(QKTSchemaUtil::GetPdmTreePtr("Files & \"Docs\"", &pTree), S_OK);
  CATUnicodeString usTree;
  ASSERT_EQ(pTree->ToXmlString(&usTree), S_OK);
  // The ampersand of P&1 is escaped exactly once; twice would read &amp;amp;. The quote in P"2
  // stays bare because it stands in element text, whereas the quotes of the tree name stand in an
  // attribute and have to be written as &quot;.
  EXPECT_EQ(request.Part("request").value_or(""),
            usHead.StdString() + "<partToFileInfo><partToFilePdmTreeInfo pdmTreeName=\"Files &amp; &quot;Docs&quot;\">"
                                 "<o><a name=\"key\">P&amp;1</a><a name=\"class\">Part</a></o>"
                                 "<o><a name=\"key\">P\"2</a><a name=\"class\">Part</a></o>" +
                usTree.StdString() + "</partToFilePdmTreeInfo></partToFileInfo></function></request>");

  // Nothing is sent without a first node that has node attributes.
  m_Server.ClearReceived();
  EXPECT_THAT(m_spComm->GetFilteredModelsForPartSet(CATListValCATBaseUnknown_var(), Container, &spResponse),
              IsPreconditionFailure("PdmNodes.Size() > 0"));
  CATListValCATBaseUnknown_var Bare;
  // A relation node has no QKTINodeAttributes, so the call must end at that query, although the
  // container still holds two good parts.
  Bare.Append(RelNode());
  hr = m_spComm->GetFilteredModelsForPartSet(Bare, Container, &spResponse);
  EXPECT_THAT(hr, FailsWithMessageId(QKT_NO_INTERFACE_ERR));
  EXPECT_EQ(AttachedParameter(hr), "spINodeAttributesOnPdmNode");
  EXPECT_TRUE(m_Server.Received().empty());
}

// The service answers each case with the same two messages. They must arrive in one place: at the
// product node if there is one, otherwise in the information list.
TEST_F(CommOperationsTest, SynchronizationMessagesReachTheProductNodeOrTheInformationList) {
  const char* const kAnswer =
      "<response><function name=\"synchronizePart\"/><pdmMessages><pdmMessage type=\"info\">Synced</pdmMessage>"
      "<pdmMessage type=\"warning\">Late</pdmMessage></pdmMessages></response>";
  // The raw pointer is kept for reading the counter. It stays valid after the Release below
  // because spPsnNode holds a reference for the rest of the test.
  TSTOpsPsnNode* pPsn = new TSTOpsPsnNode();
  QKTIPsnNode_var spPsnNode(static_cast<CATBaseUnknown*>(pPsn));
  pPsn->Release();
  ASSERT_TRUE(spPsnNode != NULL_var);
  // A handle that exists but is empty. It must be treated like a NULL pointer argument, so both
  // get a case.
  QKTIPsnNode_var spNone;
  struct Case {
    const char* name;
    bool external;
    QKTIPsnNode_var* pNode;
    int nodeMessages;
    int lists;
  };
  // The last two columns count differently: nodeMessages counts single messages, so 2, and lists
  // counts calls to the dialog, so 1 for the same two messages. The external case stands last
  // because nothing in the loop switches back to the in-process client.
  const Case cases[] = {
      {"SynchronizePart to the node", false, &spPsnNode, 2, 0},
      {"SynchronizePart without node", false, NULL, 0, 1},
      {"SynchronizePart with an empty node", false, &spNone, 0, 1},
      {"SynchronizeSubParts to the node", true, &spPsnNode, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the whole script, the login rule included, which is why LogIn comes after it in
    // each round.
    m_Server.SetScript(pdmserver::PdmScript());
    if (c.external) UseExternalClient();
    LogIn();
    Answer("synchronizePart", kAnswer);
    Answer("invoke", kAnswer);
    pPsn->m_Messages = 0;
    TSTGlobalOnFrame::s_Entries.clear();
    CATIDOMDocument_var spResponse;
    const char* const request = "<request><function name=\"synchronizePart\"/></request>";
    // SynchronizeSubParts has no operation of its own at the service and arrives as "invoke",
    // hence the second Answer above.
    HRESULT hr = c.external ? m_spComm->SynchronizeSubParts(request, c.pNode, &spResponse)
                            : m_spComm->SynchronizePart(request, c.pNode, &spResponse);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(pPsn->m_Messages, c.nodeMessages);
    EXPECT_EQ(TSTGlobalOnFrame::Count("AddMessagesFromPdmToInfoListDialog"), c.lists);
  }
}

// Shows how the fragment of each file node is put together from the update parameters and the
// link-target keys, and that additional nodes go out without a fragment.
TEST_F(CommOperationsTest, UpdatePdmFileDataWritesTheUpdateParametersAndLinkTargetKeysOfEachNode) {
  LogIn();
  Answer("invoke", "<response><function name=\"updatePdmFileData\"/></response>");
  // The file list holds F-1, a relation and F-2. The relation is in the middle so that a key list
  // matched after skipping would give F-2 the wrong key.
  CATListValCATBaseUnknown_var FileNodes, Additional, NoProducts;
  FileNodes.Append(ObjNode("F-1", "CATPart"));
  FileNodes.Append(RelNode());  // not an object: skipped
  FileNodes.Append(ObjNode("F-2", "CATDrawing"));
  Additional.Append(RelNode());
  Additional.Append(ObjNode("A-1"));
  struct Case {
    const char* name;
    std::vector<const char*> keys;
    std::vector<std::pair<const char*, const char*>> parameters;
    const char* firstFragment;  // the "<d>" block of F-1
  };
  // In the first case one key stands against three nodes: the lengths differ, so no key is written
  // and the fragment stays empty. In the second the lengths agree: K1 belongs to F-1, Kx to the
  // skipped relation and K2 to F-2. Setting one update parameter is enough to have all three names
  // written, those not set with empty values.
  const Case cases[] = {
      {"no parameters, keys of another length", {"K1"}, {}, "<d></d>"},
      {"one parameter, keys by position",
       {"K1", "Kx", "K2"},
       {{"WorkspaceName", "W & <1>"}},
       "<d><a name=\"Versioning\"></a><a name=\"WorkspaceName\">W &amp; &lt;1&gt;</a><a name=\"FolderName\"></a>"
       "<a name=\"QktLinkTargetKeys\">K1</a></d>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Update parameters are global and outlast a call, so each case starts by removing what the
    // one before may have set.
    for (const char* name : {"Versioning", "WorkspaceName", "FolderName"})
      (void)QKTGlobVarsUtil::RemoveUpdateParameter(name);  // may not be set
    for (const auto& parameter : c.parameters)
      ASSERT_EQ(QKTGlobVarsUtil::SetUpdateParameter(parameter.first, parameter.second), S_OK);
    CATListValCATUnicodeString Keys;
    for (const char* key : c.keys) Keys.Append(key);
    m_Server.ClearReceived();
    CATIDOMDocument_var spResponse;
    HRESULT hr = m_spComm->UpdatePdmFileData(&FileNodes, Keys, NoProducts, CATListValCATUnicodeString(),
                                             &spResponse, "", &Additional);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    const std::string body = OnlyRequest().Part("request").value_or("");
    // Cuts out what stands between the class of F-1 and its NodeType, which is where the node
    // writes the inner XML it was given.
    EXPECT_EQ(Between(body, "<a name=\"key\">F-1</a><a name=\"class\">CATPart</a>", "<a name=\"NodeType\">"),
              c.firstFragment);
    // The drawing is written with its own element and fragment; the additional node with none.
    EXPECT_NE(body.find("<a name=\"key\">F-2</a><a name=\"class\">CATDrawing</a><d>"), std::string::npos) << body;
    // The literal element has nothing between class and NodeType, so it matches only if the
    // additional node got no fragment.
    EXPECT_NE(body.find("<o><a name=\"key\">A-1</a><a name=\"class\">Part</a><a name=\"NodeType\">OBJECT</a></o>"),
              std::string::npos)
        << body;
    // Kx belongs to the relation and must vanish with it; it must not slide on to the next node.
    EXPECT_EQ(body.find("QktLinkTargetKeys\">Kx"), std::string::npos) << body;
    // The information argument was empty; the request writes "-" in its place.
    EXPECT_NE(body.find("<function name=\"updatePdmFileData\" information=\"-\">"), std::string::npos) << body;
  }

  // Empty lists still send the bare envelope.
  m_Server.ClearReceived();
  CATIDOMDocument_var spResponse;
  // The file list and the additional list may be NULL, not just empty. The request then goes out
  // with an empty function element.
  ASSERT_EQ(m_spComm->UpdatePdmFileData(NULL, CATListValCATUnicodeString(), NoProducts, CATListValCATUnicodeString(),
                                        &spResponse, "", NULL),
            S_OK);
  EXPECT_NE(OnlyRequest().Part("request").value_or("").find("information=\"-\"></function></request>"),
            std::string::npos);
}

// A drawing shown in the current window whose drawing attributes differ from the PDM's goes out
// once: as its record of changed properties (the changed names and the window's values, then
// the node's update fragment) inside the node's own element.
TEST_F(CommOperationsTest, OnlyTheUpdateSendsAChangedDrawingOnceAsItsChangedPropertiesRecord) {
  LogIn();
  // The session names the PDM class of drawings.
  Answer("invoke", "<response><function name=\"getQktSessionInformation\"><o>"
                   "<a name=\"CATDrawingType\">CATDrawing</a></o></function></response>");
  // Brings the class name CATDrawing into the session data. Without it the update could not tell
  // from the node's class that the file is a drawing.
  HRESULT hr = m_spComm->GetPdmSessionInformation();
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // The rule for the session information names no function, so left in place it could answer the
  // update as well. The login rule goes with it, which does no harm since the session is already
  // open.
  m_Server.SetScript(pdmserver::PdmScript());
  m_Server.ClearReceived();
  Answer("invoke", "<response><function name=\"updatePdmFileData\"/></response>");
  // The drawing has two parameters, a title with the value Bolt and a scale of 1:1. The PDM node
  // made further down agrees with the scale and differs in the title.
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("Bolt.CATDrawing"),
                            "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/>"
                            "<Parameter name=\"Drawing\\Title\" type=\"String\" value=\"Bolt\"/>"
                            "<Parameter name=\"Scale\" type=\"String\" value=\"1:1\"/></Drawing></Document>"));
  // The session and the window go with the test.
  struct SessionScope {
    // A destructor is used so that the clean-up also happens when an ASSERT leaves the test early.
    // The object is declared before the session and node handles below, so it is destroyed after
    // them and the session is deleted once they have let go.
    ~SessionScope() {
      (void)Delete_Session("test");  // always succeeds
      CATFrmLayout::DeleteLayout();
    }
  } session;
  CATSession* pSession = nullptr;
  ASSERT_EQ(QKTDocUtil::GetSessionPtr(&pSession), S_OK);
  CATIIniInteractiveSession_var spSession(pSession);
  ASSERT_TRUE(!!spSession);
  CATIEditor* pEditor = nullptr;
  // The update compares with the drawing in the current window, so the file has to be opened
  // through the interactive session; opening the document alone gives no window.
  ASSERT_EQ(spSession->Open(m_ExMap.File("Bolt.CATDrawing").c_str(), FALSE, &pEditor), S_OK);
  // Gives back the reference Open returned. The window does not depend on it and stays open.
  pEditor->Release();

  // The PDM knows the title in other case and the scale as the drawing shows it.
  CATBaseUnknown_var spDrawing;
  CATIDOMDocument_var spDrawingDoc;
  // Names and values are lists in braces that belong together by position: Title goes with bolt,
  // Scale with 1:1. The title differs from the window's Bolt in one capital letter, so a
  // comparison that ignored case would find no change.
  ASSERT_EQ(TSTMakeCommFileNode("D-1", "Bolt.CATDrawing",
                                "<v name=\"CatiaDrwAttrNames\">{Title}{Scale}</v>"
                                "<v name=\"CatiaDrwAttrValues\">{bolt}{1:1}</v>",
                                &spDrawing, &spDrawingDoc, "CATDrawing"),
            S_OK);
  CATListValCATBaseUnknown_var FileNodes, NoProducts;
  FileNodes.Append(spDrawing);
  CATListValCATUnicodeString Keys;
  Keys.Append("K1");
  // Holds what has changed and nothing more: the scale is equal on both sides and is left out, and
  // the title has the window's spelling, not the PDM's.
  const std::string record = "<catiaProperties><a name=\"CatiaDrwAttrNames\">{Title}</a>"
                             "<a name=\"CatiaDrwAttrValues\">{Bolt}</a></catiaProperties>";
  // A read of the file data (as a load, a refresh or the change gate's read sends it) writes
  // nothing: the drawing goes as its node, without the changed title.
  CATIDOMDocument_var spResponse;
  // The information argument is empty here, and that alone separates this call from the write
  // below, which passes "UpdateBeforeFileUpload" with the same nodes and keys.
  hr = m_spComm->UpdatePdmFileData(&FileNodes, Keys, NoProducts, CATListValCATUnicodeString(), &spResponse, "", NULL);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string read = OnlyRequest().Part("request").value_or("");
  EXPECT_EQ(read.find("CatiaDrwAttr"), std::string::npos) << read;
  EXPECT_NE(read.find("<a name=\"key\">D-1</a>"), std::string::npos) << read;
  // The update's write carries the title the user changed.
  m_Server.ClearReceived();
  hr = m_spComm->UpdatePdmFileData(&FileNodes, Keys, NoProducts, CATListValCATUnicodeString(), &spResponse,
                                   "UpdateBeforeFileUpload", NULL);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_TRUE(!!spResponse);
  const std::string body = OnlyRequest().Part("request").value_or("");
  const size_t at = body.find(record);
  ASSERT_NE(at, std::string::npos) << body;
  // The second search starts one character after the first hit, so it finds a repeated record but
  // not the same one again.
  EXPECT_EQ(body.find(record, at + 1), std::string::npos) << body;
  // The record sits in the drawing's element, before the node's fragment with its link-target
  // key; the drawing is named once.
  const size_t key = body.find("<a name=\"key\">D-1</a>");
  ASSERT_NE(key, std::string::npos) << body;
  EXPECT_EQ(body.find("<a name=\"key\">D-1</a>", key + 1), std::string::npos) << body;
  EXPECT_LT(key, at) << body;
  // The search starts at the record, so the link-target key counts only if it follows the record.
  EXPECT_NE(body.find("<a name=\"QktLinkTargetKeys\">K1</a></d>", at), std::string::npos) << body;
}

// A file node whose class cannot be read, or cannot be told a drawing or not, ends the update
// with an error before anything is sent.
TEST_F(CommOperationsTest, UpdatePdmFileDataEndsWhenTheClassOfAFileNodeCannotBeRead) {
  LogIn();
  Answer("invoke", "<response><function name=\"updatePdmFileData\"/></response>");
  struct Case {
    const char* name;
    const char* cls;
    bool unreadable;
    const char* msgId;
    const char* parameter;
  };
  // The two cases end at different checks. In the first, GetClassAttr itself fails, and the failed
  // call is named in the message. In the second it succeeds with an empty text, which the
  // assertion on usClass stops.
  const Case cases[] = {
      {"class attribute unreadable", "CATDrawing", true, QKT_HRESULT_FAILED_ERR, "spIPdmObjNode->GetClassAttr"},
      {"empty class", "", false, QKT_ASSERTION_FAILED_ERR, "usClass != \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CATBaseUnknown_var spNode = ObjNode("F-1", c.cls);
    // Impl() leads from the handle back to the component behind it, which is known to be a
    // TSTOpsObjNode because ObjNode made it.
    static_cast<TSTOpsObjNode*>(spNode.Impl())->m_bClassUnreadable = c.unreadable;
    CATListValCATBaseUnknown_var FileNodes;
    // A readable node goes first, so the error comes when part of the request could already have
    // been written. Still nothing may reach the service.
    FileNodes.Append(ObjNode("F-0", "CATPart"));
    FileNodes.Append(spNode);
    m_Server.ClearReceived();
    CATIDOMDocument_var spResponse;
    const HRESULT hr = m_spComm->UpdatePdmFileData(&FileNodes, CATListValCATUnicodeString(),
                                                   CATListValCATBaseUnknown_var(), CATListValCATUnicodeString(),
                                                   &spResponse, "", NULL);
    EXPECT_EQ(AttachedMessageId(hr), c.msgId);
    EXPECT_EQ(AttachedParameter(hr), c.parameter);
    EXPECT_TRUE(m_Server.Received().empty());
    EXPECT_TRUE(!spResponse);
  }
}

// The file node in the call is in order. One product entry that is no product must be enough to
// hold back the whole request, the file node included.
TEST_F(CommOperationsTest, UpdatePdmFileDataRefusesAProductListEntryThatIsNoProductAndSendsNothing) {
  LogIn();
  Answer("invoke", "<response><function name=\"updatePdmFileData\"/></response>");
  CATListValCATBaseUnknown_var FileNodes;
  FileNodes.Append(ObjNode("F-1", "CATPart"));
  struct Case {
    const char* name;
    CATBaseUnknown_var entry;
  };
  // Neither entry offers CATIProduct: the PDM node does not implement it, and an empty handle has
  // nothing to ask. Both must end with the same message and not with a crash on the null entry.
  const Case cases[] = {{"a PDM object node", ObjNode("P-1")}, {"a null entry", CATBaseUnknown_var()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CATListValCATBaseUnknown_var Products;
    Products.Append(c.entry);
    m_Server.ClearReceived();
    CATIDOMDocument_var spResponse;
    const HRESULT hr = m_spComm->UpdatePdmFileData(&FileNodes, CATListValCATUnicodeString(), Products,
                                                   CATListValCATUnicodeString(), &spResponse, "", NULL);
    EXPECT_THAT(hr, FailsWithMessageId(QKT_NO_INTERFACE_ERR));
    EXPECT_EQ(AttachedParameter(hr), "spIProduct");
    EXPECT_TRUE(m_Server.Received().empty());
  }
}

TEST_F(CommOperationsTest, UpdatePdmFileDataSendsAProductWithoutPdmLinksAsNothingButItsNeighbours) {
  // A product whose structure the PDM does not know yet has no changed properties, no file node
  // and no changed placements: the request holds the file nodes around it and nothing of it.
  LogIn();
  Answer("invoke", "<response><function name=\"updatePdmFileData\"/></response>");
  // A root product with one placed part. The placement is not the identity: its last three numbers
  // move the part by 10, 20 and 30, so there is a matrix that could be sent by mistake.
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("Asm.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
                            "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\""
                            " position=\"1 0 0 0 1 0 0 0 1 10 20 30\"/></Product></Document>"));
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("Bolt.CATPart"),
                            "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>"));
  CATDocument* pDoc = nullptr;
  HRESULT hr = CATDocumentServices::OpenDocument(m_ExMap.File("Asm.CATProduct").c_str(), pDoc);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_NE(pDoc, nullptr);
  CATIProduct_var spRoot;
  ASSERT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot), S_OK);
  ASSERT_TRUE(!!spRoot);

  CATListValCATBaseUnknown_var FileNodes, Products;
  FileNodes.Append(ObjNode("F-1", "CATPart"));
  // The product is handed over together with a key of its own, PK. The key is a text that occurs
  // nowhere else, so finding it in the request would prove that something of the product was
  // written.
  Products.Append(spRoot);
  CATListValCATUnicodeString ProductKeys;
  ProductKeys.Append("PK");
  CATIDOMDocument_var spResponse;
  hr = m_spComm->UpdatePdmFileData(&FileNodes, CATListValCATUnicodeString(), Products, ProductKeys, &spResponse,
                                   "", NULL);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_TRUE(!!spResponse);
  const std::string body = OnlyRequest().Part("request").value_or("");
  EXPECT_NE(body.find("<a name=\"key\">F-1</a>"), std::string::npos) << body;
  // The key of the product, a relation element, a placement matrix and a unit: a trace of any of
  // them means the product was not left out entirely.
  for (const char* absent : {"PK", "<r>", "catiaMatrix", "CatiaUnit"})
    EXPECT_EQ(body.find(absent), std::string::npos) << absent << " in " << body;
  // The closing tag of a node directly before the end of the function shows that nothing follows
  // the file node, not even an empty element for the product.
  EXPECT_NE(body.find("</o></function></request>"), std::string::npos) << body;
  (void)CATDocumentServices::Remove(*pDoc);  // the session is discarded with the test anyway
}

// These six actions have no operation in the service's contract. With the in-process client each
// must be turned down with a message that names the action, before a request leaves.
TEST_F(CommOperationsTest, ActionsWithoutAServiceOperationNeedTheExternalClient) {
  LogIn();
  CATListValCATBaseUnknown_var Objects, NoNodes;
  Objects.Append(ObjNode("R-1"));
  CATIDOMDocument_var spResponse;
  struct Case {
    const char* action;
    std::function<HRESULT()> call;
  };
  // The calls get valid arguments, so the only ground for refusal is that no external client is
  // configured. The same six calls succeed in the external client's test further down.
  const Case cases[] = {
      {"Revise", [&] { return m_spComm->Revise(Objects, &spResponse); }},
      {"DelNewestFileOfBusObj", [&] { return m_spComm->DeleteNewestFileOfBusinessObject(Objects, &spResponse); }},
      {"UpdateSubCmpRels", [&] { return m_spComm->UpdateSubCmpRels(ObjNode("R-1"), &spResponse, "PN-1"); }},
      {"SynchronizeSubParts",
       [&] { return m_spComm->SynchronizeSubParts("<request/>", NULL, &spResponse); }},
      {"Execute", [&] { return m_spComm->Execute(ObjNode("E-1"), QKTDialogObjContainer(), &spResponse); }},
      {"Promote", [&] { return m_spComm->Promote(Objects, &spResponse); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    HRESULT hr = c.call();
    EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.ActionNeedsExternalSoapClient_1171"));
    EXPECT_EQ(AttachedParameter(hr), c.action);
  }
  // The checks before anything is written.
  EXPECT_THAT(m_spComm->Revise(NoNodes, &spResponse), IsPreconditionFailure("PdmObjNodes.Size() > 0"));
  EXPECT_THAT(m_spComm->Revise(Objects, NULL), IsPreconditionFailure("pspIDOMDocumentOnResponse != NULL"));
  EXPECT_THAT(m_spComm->DeleteNewestFileOfBusinessObject(Objects, NULL),
              IsPreconditionFailure("pspIDOMDocumentOnResponse != NULL"));
  // A relation is no PDM object node. The missing interface is what gets reported, even though the
  // response pointer is NULL as well.
  HRESULT hr = m_spComm->UpdateSubCmpRels(RelNode(), NULL, "");
  EXPECT_THAT(hr, FailsWithMessageId(QKT_NO_INTERFACE_ERR));
  EXPECT_EQ(AttachedParameter(hr), "spIPdmNode");
  // Covers the whole test: since LogIn cleared the record, none of the calls above may have sent
  // anything.
  EXPECT_TRUE(m_Server.Received().empty());
}

// The out-argument goes in with the name Result and no type. The answer may give it another name
// and a type, and decides whether the result is a value, a list of values or a file.
TEST_F(CommOperationsTest, DoInvokeReadsTheResultOfTheMethod) {
  LogIn();
  struct Case {
    const char* name;
    std::string answer;
    const char* type;        // the out-argument's type afterwards
    const char* outName;     // its name afterwards
    const char* value;       // its value, or its values joined by "|"
    bool fileStays;          // this process's "QKTInvokeResponse-<pid>.xml" left in the exchange map
    std::string resultFile;  // the file of result objects
  };
  const std::string head = "<response><function name=\"dynamicInvoke\"><return>OKAY</return><output>";
  const std::string tail = "</output></function></response>";
  // A result without a type attribute counts as GenericString. A simple list fills the value set,
  // shown here as x|y. For a list of objects the argument keeps its own name and has no value; it
  // names the response file instead, which therefore stays for the caller. With no output the
  // argument is left as it went in.
  const Case cases[] = {
      {"string", head + "<a name=\"Revision\">B \xE2\x9C\x93</a>" + tail, "GenericString", "Revision",
       "B \xE2\x9C\x93", false, ""},
      {"list", head + "<a name=\"States\" type=\"GenericSimpleList\"><v>x</v><v>y</v></a>" + tail,
       "GenericSimpleList", "States", "x|y", false, ""},
      {"objects", head + "<a name=\"Found\" type=\"GenericObjectList\"><o/></a>" + tail, "GenericObjectList",
       "Result", "", true, Own("QKTInvokeResponse")},
      {"no output", head + tail, "", "Result", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the previous answer, which would match again because it names no function. The
    // session opened before the loop remains in use.
    m_Server.SetScript(pdmserver::PdmScript());
    Answer("invoke", c.answer);
    QKTInvokeMethodContainer Method;
    Method.SetClass("Part");
    Method.SetName("nextRevision");
    Method.SetOutArg("Result", "");
    HRESULT hr = m_spComm->DoInvoke(&Method);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    const auto request = OnlyRequest();
    EXPECT_EQ(request.operation, "invoke");
    EXPECT_EQ(request.Part("functionName").value_or(""), "invoke");
    const std::string body = request.Part("request").value_or("");
    EXPECT_NE(body.find("<function name=\"dynamicInvoke\""), std::string::npos) << body;
    EXPECT_NE(body.find("<method_of_class>nextRevision</method_of_class>"), std::string::npos) << body;
    QKTOutArg* pOut = Method.GetOutArg();
    EXPECT_EQ(pOut->GetType(), c.type);
    EXPECT_EQ(pOut->GetName(), c.outName);
    // Puts the single value and the value set into one text for the comparison. In each case at
    // least one of the two is empty, so they do not run into each other. The value set counts from
    // 1.
    std::string values = pOut->GetValue().StdString();
    for (int i = 1; i <= pOut->GetValueSet().Size(); ++i)
      values += (i > 1 ? "|" : "") + pOut->GetValueSet()[i].StdString();
    EXPECT_EQ(values, c.value);
    EXPECT_EQ(pOut->GetFileForResultObjects(), c.resultFile);
    // The response file is removed unless the caller still has to read the objects from it.
    EXPECT_EQ(Exists(m_ExMap.File(Own("QKTInvokeResponse"))), c.fileStays);
    m_Server.ClearReceived();
  }

  // Faults and malformed answers.
  struct FaultCase {
    const char* name;
    const char* fault;  // empty: the answer below
    std::string answer;
    const char* msgId;
    int loginExpired;
  };
  // The fault string chooses the message: a time-out also marks the login as expired, a closed
  // back end has a message of its own, and other texts count as a failure of the method. In the
  // last two cases the service answers without a fault, but the return word is not OKAY or there
  // are two results where one is allowed.
  const FaultCase faults[] = {
      {"time-out", "SESSION_TIMEOUT", "", "QKTMessageUtil.Timeout_1005", 1},
      {"back end", "VCMUX_CLOSED_EXCEPTION", "", "QKTMessageUtil.BackEndNotRunning_1052", 0},
      {"method failed", "No such method", "", "QKTMessageUtil.InvokeError_1068", 0},
      {"not OKAY", "", "<response><function><return>FAILED</return><output/></function></response>",
       QKT_ASSERTION_FAILED_ERR, 0},
      {"two results", "", head + "<a name=\"x\">1</a><a name=\"y\">2</a>" + tail, QKT_ASSERTION_FAILED_ERR, 0},
  };
  for (const FaultCase& c : faults) {
    SCOPED_TRACE(c.name);
    m_Server.SetScript(pdmserver::PdmScript());
    // Needed in each round: the script was just emptied, and the time-out case leaves the login
    // marked as expired.
    LogIn();
    // Done after the login, so that the SetLoginExpired count is that of DoInvoke alone.
    TSTGlobalOnFrame::s_Entries.clear();
    if (*c.fault)
      Fault("invoke", c.fault, "<ns1>detail text</ns1>");
    else
      Answer("invoke", c.answer);
    QKTInvokeMethodContainer Method;
    Method.SetClass("Part");
    Method.SetName("nextRevision");
    Method.SetOutArg("Result", "");
    HRESULT hr = m_spComm->DoInvoke(&Method);
    EXPECT_THAT(hr, FailsWithMessageId(c.msgId));
    EXPECT_EQ(TSTGlobalOnFrame::Count("SetLoginExpired"), c.loginExpired);
    // This message has to tell the user which method failed and what the service said. The detail
    // is looked for by its words, without the element around it.
    if (std::string(c.msgId) == "QKTMessageUtil.InvokeError_1068") {
      EXPECT_NE(AttachedMessage(hr).find("nextRevision"), std::string::npos) << AttachedMessage(hr);
      EXPECT_NE(AttachedMessage(hr).find("detail text"), std::string::npos) << AttachedMessage(hr);
    }
    if (!*c.fault) {  // kept for a look
      EXPECT_TRUE(Exists(m_ExMap.File(Own("QKTInvokeResponse"))));
    }
  }
  EXPECT_THAT(m_spComm->DoInvoke(NULL), IsPreconditionFailure("pInvokeMethodContainer != NULL"));
}

TEST_F(CommOperationsTest, NewMinorObjectsAndContextCreateGoThroughInvoke) {
  LogIn();
  // Two rules for the same operation, told apart by the function named in the request text. If
  // either call sent the wrong function name it would not get its answer.
  Answer("invoke", "<response><function name=\"createNewMinorObjects\"><o><a name=\"key\">F-1.2</a></o></function></response>",
         "createNewMinorObjects");
  Answer("invoke", "<response><function name=\"contextCreateItem\"><o><a name=\"key\">N-1</a></o></function></response>",
         "contextCreateItem");
  CATListValCATBaseUnknown_var Objects;
  Objects.Append(ObjNode("F-1", "CATPart"));
  Objects.Append(ObjNode("F-2", "CATPart"));
  CATIDOMDocument_var spResponse;
  HRESULT hr = m_spComm->CreateNewMinorObjects(Objects, &spResponse);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_TRUE(spResponse != NULL_var);
  CATIDOMElement_var spObject;
  EXPECT_EQ(QKTXmlUtil::GetSingleObjectXmlNode(spResponse, &spObject), S_OK);
  auto request = OnlyRequest();
  EXPECT_EQ(request.Part("functionName").value_or(""), "invoke");
  std::string body = request.Part("request").value_or("");
  // The objects must keep the order of the list. If either key were missing, find would return
  // npos, the largest value; a missing F-1 would fail here, a missing F-2 would not.
  EXPECT_LT(body.find("F-1"), body.find("F-2")) << body;
  EXPECT_NE(body.find("<function name=\"createNewMinorObjects\" information=\"-\"><o>"), std::string::npos) << body;
  // The answer is handed over as a document, so its file has done its work and is removed. The
  // context create below is different: its caller reads the file.
  EXPECT_FALSE(Exists(m_ExMap.File(Own("QKTCreateNewMinorObjectsResponse"))));

  m_Server.ClearReceived();
  QKTDialogObjContainer Values;
  ASSERT_EQ(Values.SetClass("Document"), S_OK);
  ASSERT_EQ(Values.AddStringAttribute("Name", "Plan & <A>"), S_OK);
  hr = m_spComm->ContextCreateItem(ObjNode("C-1", "Folder"), Values);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  body = OnlyRequest().Part("request").value_or("");
  // The function is contextCreateItem, the new object's values come from the container, and the
  // object it is created under follows in a parentObject element with just key and class.
  EXPECT_NE(body.find("<function name=\"contextCreateItem\""), std::string::npos) << body;
  EXPECT_NE(body.find("Plan &amp; &lt;A&gt;"), std::string::npos) << body;
  EXPECT_NE(body.find("<parentObject><a name=\"key\">C-1</a><a name=\"class\">Folder</a></parentObject>"),
            std::string::npos)
      << body;
  // The caller merges the answer from the file, which therefore stays.
  EXPECT_NE(ReadTextFile(m_ExMap.File(Own("QKTContextCreateItemResponse"))).find("N-1"), std::string::npos);

  // A relation among the objects stops the request before it is sent; a fault is the
  // server's message.
  m_Server.ClearReceived();
  // The relation is the third entry, after two good objects. Nothing may be sent for those two
  // either, so the list is checked to its end before the request goes out.
  Objects.Append(RelNode());
  hr = m_spComm->CreateNewMinorObjects(Objects, &spResponse);
  EXPECT_THAT(hr, FailsWithMessageId(QKT_NO_INTERFACE_ERR));
  EXPECT_EQ(AttachedParameter(hr), "spIPdmObjNodeOnFileObj");
  EXPECT_TRUE(m_Server.Received().empty());
  // Removes the rule for contextCreateItem, which would otherwise still answer with success.
  m_Server.SetScript(pdmserver::PdmScript());
  Fault("invoke", "Item locked");
  EXPECT_THAT(m_spComm->ContextCreateItem(ObjNode("C-1", "Folder"), Values),
            FailsWithMessageId("QKTMessageUtil.XmlResponse_1004"));
}

// Another host process of the user on the exchange map (a child of this process, which goes on
// with its copy of the logged-in component) makes the same call after this process and before
// this process's caller has read the answer: each answer is in its process's own file, this
// process's still holds its own, and the next login removes that of the process that has ended.
TEST_F(CommOperationsTest, AnswersLeftForTheCallerAreEachHostProcesssOwn) {
  LogIn();
  // Hands the file name back through the argument even if the call failed, so the caller has to
  // look at the result first.
  const auto invoke = [this](std::string* oFile) {
    QKTInvokeMethodContainer Method;
    Method.SetClass("Part");
    Method.SetName("findAll");
    Method.SetOutArg("Result", "");
    const HRESULT hr = m_spComm->DoInvoke(&Method);
    *oFile = Method.GetOutArg()->GetFileForResultObjects().StdString();
    return hr;
  };
  // The context create does not report a file name, so the name comes from the same helper its
  // caller uses to find the answer.
  const auto contextCreate = [this](std::string* oFile) {
    QKTDialogObjContainer Values;
    (void)Values.SetClass("Document");
    *oFile = QKTFileUtil::ContextCreateItemResponseFileName().StdString();
    return m_spComm->ContextCreateItem(ObjNode("C-1", "Folder"), Values);
  };
  struct Case {
    const char* name;
    const char* stem;  // of the answer files
    const char* function;  // of the request
    std::function<std::string(const std::string&)> answer;  // the service's answer with the object's key
    std::function<HRESULT(std::string*)> call;  // the call, which names the file its caller reads
  };
  // The first case leaves the function empty, so its rule answers any invoke; the second names its
  // function. Both answers carry the key passed in, which later tells whose answer a file holds.
  const Case cases[] = {
      {"invoke with result objects", "QKTInvokeResponse", "",
       [](const std::string& iKey) {
         return "<response><function name=\"dynamicInvoke\"><return>OKAY</return><output><a name=\"Found\" "
                "type=\"GenericObjectList\"><o><a name=\"key\">" + iKey + "</a></o></a></output></function></response>";
       },
       invoke},
      {"context create", "QKTContextCreateItemResponse", "contextCreateItem",
       [](const std::string& iKey) {
         return "<response><function name=\"contextCreateItem\"><o><a name=\"key\">" + iKey + "</a></o></function></response>";
       },
       contextCreate}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Server.SetScript(pdmserver::PdmScript());
    Answer("invoke", c.answer("MINE-1"), c.function);
    std::string file;
    HRESULT hr = c.call(&file);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // What comes back is a bare file name. The path is put together with the exchange map wherever
    // the file is read.
    EXPECT_EQ(file, Own(c.stem));
    // From here on the service gives the other process's answer. If both processes used one file,
    // MINE-1 would be overwritten by THEIRS-2.
    m_Server.SetScript(pdmserver::PdmScript());
    Answer("invoke", c.answer("THEIRS-2"), c.function);
    // The child gets a copy of the logged-in component, and so the same session, but has a process
    // id of its own. Its request reaches the service of the parent through the loopback port.
    const pid_t other = ::fork();
    // The child leaves with _exit, so neither gtest's reporting nor the fixture's TearDown runs a
    // second time. Its exit code is 0 only if it held the host lock, the call succeeded and its
    // file was there.
    if (other == 0) {
      // A host shows that it runs by its lock, taken at its login; it goes when the process ends.
      std::string othersFile;
      ::_exit(SUCCEEDED(QKTFileUtil::HoldHostLock()) && SUCCEEDED(c.call(&othersFile)) &&
                      Exists(m_ExMap.File(othersFile))
                  ? 0
                  : 1);
    }
    ASSERT_GT(other, 0);
    int status = 0;
    // Waiting is more than tidying up: the child's lock goes when the child ends, and the login
    // further down may remove the answer only of a process that is no longer running.
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The other host's answer: the one of that stem that is not this host's.
    std::string othersFile;
    for (const auto& entry : std::filesystem::directory_iterator(m_ExMap.Path())) {
      const std::string name = entry.path().filename().string();
      // rfind with position 0 tests whether the name begins with the stem and a dash. This
      // process's own file begins the same way and is ruled out by its full name.
      if (name.rfind(std::string(c.stem) + "-", 0) == 0 && name != file) othersFile = entry.path().string();
    }
    ASSERT_NE(othersFile, "");
    EXPECT_NE(ReadTextFile(othersFile).find("THEIRS-2"), std::string::npos);
    // What this process's caller reads now.
    const std::string mine = ReadTextFile(m_ExMap.File(file));
    EXPECT_NE(mine.find("MINE-1"), std::string::npos) << mine;
    EXPECT_EQ(mine.find("THEIRS-2"), std::string::npos) << mine;
    // The other process has ended: the next login takes its answer away and leaves this one's.
    LogIn();
    // The same login that removes the file of the ended process must leave this process's answer
    // alone, even though that one is older.
    EXPECT_FALSE(Exists(othersFile));
    EXPECT_NE(ReadTextFile(m_ExMap.File(file)).find("MINE-1"), std::string::npos);
    (void)::unlink(m_ExMap.File(file).c_str());
  }
}

// ---- The external SOAP client ----

TEST_F(CommOperationsTest, ExternalClientSendsEveryRequestWithoutCredentialsOnItsCommandLine) {
  UseExternalClient();
  PdmRule login;
  login.operation = "login";
  login.returnText = kOk;
  login.sessionId = "S-9";
  // This rule serves one login and is then used up, so the next login falls to the rule added
  // after it. The two session ids later show which client sent a request.
  login.times = 1;  // the program's login
  m_Server.AddRule(login);
  login.sessionId = "S-OWN";  // the in-process client's own login for the invoke
  // With 0 the rule has no limit on the number of its answers.
  login.times = 0;
  m_Server.AddRule(login);
  Answer("query", "<response><function name=\"query\"><o><a name=\"key\">Q-1</a></o></function></response>");
  // Revise goes through the program and arrives as an invoke with the function revise; DoInvoke
  // goes through the in-process client with dynamicInvoke. The function names keep the two answers
  // apart.
  Answer("invoke", "<response><function name=\"revise\"/></response>", "revise");
  Answer("invoke",
         "<response><function name=\"dynamicInvoke\"><return>OKAY</return><output><a name=\"R\">B</a></output>"
         "</function></response>",
         "dynamicInvoke");
  Answer("logout", kOk);

  ASSERT_EQ(m_spComm->Login(), S_OK);
  CATIDOMDocument_var spResponse;
  HRESULT hr = m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATIDOMElement_var spObject;
  EXPECT_EQ(QKTXmlUtil::GetSingleObjectXmlNode(spResponse, &spObject), S_OK);
  CATListValCATBaseUnknown_var Objects;
  Objects.Append(ObjNode("R-1"));
  hr = m_spComm->Revise(Objects, &spResponse);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // The program's contract knows no invoke: the in-process client sends it, in a session of its
  // own that it opens with the stored login information and ends with the logout.
  QKTInvokeMethodContainer Method;
  Method.SetClass("Part");
  Method.SetName("nextRevision");
  Method.SetOutArg("Result", "");
  hr = m_spComm->DoInvoke(&Method);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Method.GetOutArg()->GetValue(), "B");
  ASSERT_EQ(m_spComm->Logout(0), S_OK);

  const auto received = m_Server.Received();
  // Login, query and revise by the program, then a login and the invoke by the in-process client,
  // and last one logout for each of the two sessions.
  ASSERT_EQ(received.size(), 7u);
  for (size_t i : {0u, 3u}) {  // both logins send the stored login information
    EXPECT_EQ(received[i].operation, "login");
    EXPECT_EQ(received[i].sessionId.value_or("<none>"), "");
    EXPECT_EQ(received[i].Part("user").value_or(""), "anna");
    EXPECT_EQ(received[i].Part("password").value_or(""), kPassword);
    EXPECT_EQ(received[i].Part("arguments").value_or(""), kLoginXml);
    EXPECT_EQ(received[i].Part("system").value_or(""), "Aras");
    EXPECT_EQ(received[i].Part("languageID").value_or(""), "en");
  }
  // The three lists are read side by side, one column for each request. The logout ends the
  // in-process session S-OWN first and the program's session S-9 after it. An empty function name
  // means that the column is not checked.
  const char* const operations[] = {"login", "query", "invoke", "login", "invoke", "logout", "logout"};
  const char* const functionNames[] = {"", "", "Revise", "", "invoke", "", ""};
  const char* const sessions[] = {"", "S-9", "S-9", "", "S-OWN", "S-OWN", "S-9"};
  // Starts at 1 because the first login is already checked above.
  for (size_t i = 1; i < received.size(); ++i) {
    SCOPED_TRACE(operations[i]);
    EXPECT_EQ(received[i].operation, operations[i]);
    EXPECT_EQ(received[i].sessionId.value_or(""), sessions[i]);
    EXPECT_EQ(received[i].clientId.value_or(""), "VantrellClient");
    if (*functionNames[i]) {
      EXPECT_EQ(received[i].Part("functionName").value_or(""), functionNames[i]);
    }
  }
  EXPECT_NE(received[2].Part("request").value_or("").find("<function name=\"revise\" information=\"-\"><o>"),
            std::string::npos);

  // The command lines: exactly the contract's arguments, the credentials replaced by the marker
  // of the program's standard input (a pipe it inherits, the user's only), and the request in
  // this process's file.
  const std::string url = "127.0.0.1:" + std::to_string(m_Server.Port());
  const char* const actions[] = {"Login", "Query", "Revise", "Logout"};
  const auto runs = Runs();
  // Four runs for seven requests: the in-process login, its invoke and its logout do not go
  // through the program.
  ASSERT_EQ(runs.size(), 4u);
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(actions[i]);
    // The marker stands twice, once in the place of the password and once in that of the login
    // XML. The last entry is not an argument but the mode that the program recorded for its input.
    const std::vector<std::string> expected = {QKT_SOAPCLIENT_PROGRAM, actions[i], url, "anna",
                                               "@/dev/fd/0", "@/dev/fd/0",
                                               Own("QktRequest"),
                                               m_ExMap.Path(), "false", "credentials-mode=600"};
    EXPECT_EQ(runs[i], expected);
  }
  // Nothing is left: no credentials, no request, no answer.
  for (const std::string& name : {Own("QktCredentials"), Own("QktRequest"), Own("QKTLoginResponse"),
                                  Own("QKTQueryResponse"), Own("QKTReviseResponse"), Own("QKTLogoutResponse"),
                                  Own("QKTInvokeResponse"), std::string("QktSoapClientSession.txt"),
                                  Own("QktSoapClientSession", ".txt")})
    EXPECT_FALSE(Exists(m_ExMap.File(name))) << name;
}

// Counterpart of the test in which the same six actions are refused without an external client. No
// login is made, so each call may cause exactly one request.
TEST_F(CommOperationsTest, ExternalClientSendsTheActionsWithoutServiceOperationAsInvoke) {
  UseExternalClient();
  // Names no function and thus answers all six actions. What was sent is checked on the request,
  // not through the choice of the answer.
  PdmRule any;
  any.operation = "invoke";
  any.returnText = "<response><function name=\"x\"/></response>";
  m_Server.AddRule(any);
  CATListValCATBaseUnknown_var Objects;
  Objects.Append(ObjNode("R-1"));
  CATIDOMDocument_var spResponse;
  const std::string subParts = "<request><function name=\"synchronizeSubParts\"><o/></function></request>";
  struct Case {
    const char* action;
    const char* function;  // of the request text
    std::function<HRESULT()> call;
  };
  // The action's name appears twice in different spelling: as given in functionName and on the
  // command line, and with a small first letter as the function in the request text, for example
  // Revise and revise.
  const Case cases[] = {
      {"Revise", "revise", [&] { return m_spComm->Revise(Objects, &spResponse); }},
      {"DelNewestFileOfBusObj", "delNewestFileOfBusObj",
       [&] { return m_spComm->DeleteNewestFileOfBusinessObject(Objects, &spResponse); }},
      {"UpdateSubCmpRels", "updateSubCmpRels",
       [&] { return m_spComm->UpdateSubCmpRels(ObjNode("R-1"), &spResponse, "PN-1"); }},
      {"SynchronizeSubParts", "synchronizeSubParts",
       [&] { return m_spComm->SynchronizeSubParts(subParts.c_str(), NULL, &spResponse); }},
      {"Execute", "execute", [&] { return m_spComm->Execute(ObjNode("E-1"), QKTDialogObjContainer(), &spResponse); }},
      {"Promote", "promote", [&] { return m_spComm->Promote(Objects, &spResponse); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    m_Server.ClearReceived();
    HRESULT hr = c.call();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    const auto request = OnlyRequest();
    EXPECT_EQ(request.operation, "invoke");
    EXPECT_EQ(request.Part("functionName").value_or(""), c.action);
    EXPECT_EQ(request.Part("system").value_or(""), "Aras");
    const std::string body = request.Part("request").value_or("");
    EXPECT_NE(body.find(std::string("<function name=\"") + c.function + "\""), std::string::npos) << body;
    // The part number goes into the information attribute, where other requests write "-" if they
    // have nothing to say.
    if (std::string(c.action) == "UpdateSubCmpRels") {
      EXPECT_NE(body.find("information=\"PN-1\"><o><a name=\"key\">R-1</a>"), std::string::npos) << body;
    }
    // Entry 0 is the program itself, entry 1 the action.
    EXPECT_EQ(Runs().back()[1], c.action);
  }
}

// With the flag set, files that are otherwise removed stay behind. The test makes sure that what
// stays can be read by its owner alone and contains the password in neither spelling.
TEST_F(CommOperationsTest, ExternalClientWithTheDebugFlagKeepsItsFilesButNoCredential) {
  UseExternalClient();
  // The flag is global, so it is set back to 0 before the checks and does not reach other tests.
  QKTGlobVarsUtil::SetDebugFlagStatus(1, 0);
  PdmRule login;
  login.operation = "login";
  login.returnText = kOk;
  login.sessionId = "S-9";
  m_Server.AddRule(login);
  Answer("query", "<response><function name=\"query\"/></response>");
  ASSERT_EQ(m_spComm->Login(), S_OK);
  CATIDOMDocument_var spResponse;
  ASSERT_EQ(m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0), S_OK);
  QKTGlobVarsUtil::SetDebugFlagStatus(0, 0);

  // Entry 8 is the debug argument: program, action, address, user, the two credential markers, the
  // request file and the exchange map come before it.
  EXPECT_EQ(Runs().back()[8], "true");
  // Two kinds of files stay: the ones the program worked with, which carry the process in their
  // name, and the readable copies of request and answer without it.
  for (const std::string& name : {Own("QktRequest"), Own("QKTQueryResponse"), std::string("QKTQueryRequest.xml"),
                                  std::string("QKTQueryResponse.xml"), std::string("QKTLoginRequest.xml")}) {
    SCOPED_TRACE(name);
    const std::string path = m_ExMap.File(name);
    ASSERT_TRUE(Exists(path));
    const std::string text = ReadTextFile(path);
    EXPECT_EQ(text.find("pa\"ss"), std::string::npos);
    EXPECT_EQ(text.find("pa&quot;ss"), std::string::npos);
  }
  struct stat st;
  ASSERT_EQ(::stat(m_ExMap.File(Own("QktRequest")).c_str(), &st), 0);
  // The mask leaves the permission bits and drops the file type. The request file must be for its
  // owner alone, as it can hold user data.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(Exists(m_ExMap.File(Own("QktCredentials"))));

  // A request that carries a password: the service gets it, no kept file does.
  QKTGlobVarsUtil::SetDebugFlagStatus(1, 0);
  ASSERT_EQ(m_spComm->Login(), S_OK);
  Answer("synchronizePart", "<response><function name=\"synchronizePart\"/></response>");
  m_Server.ClearReceived();
  // The attribute name is in capitals, so a filter that looked for one spelling of the word would
  // let the value through. The service must still receive the value unchanged.
  const std::string request =
      "<request><function name=\"synchronizePart\"><a name=\"PASSWORD\">t0p-s3cret</a></function></request>";
  ASSERT_EQ(m_spComm->SynchronizePart(request.c_str(), NULL, &spResponse), S_OK);
  QKTGlobVarsUtil::SetDebugFlagStatus(0, 0);
  // The request file holds the parsed request behind an XML declaration.
  EXPECT_NE(OnlyRequest().Part("request").value_or("").find(request), std::string::npos);
  // First it is checked that the file is about this request at all; otherwise a file left from the
  // query above, which never held the value, would pass.
  for (const std::string& name : {Own("QktRequest"), std::string("QKTSynchronizePartRequest.xml")}) {
    SCOPED_TRACE(name);
    const std::string text = ReadTextFile(m_ExMap.File(name));
    EXPECT_NE(text.find("synchronizePart"), std::string::npos);
    EXPECT_EQ(text.find("t0p-s3cret"), std::string::npos);
  }
}

// Each case breaks one thing, sends the same query and compares the message, whether the login
// counts as expired and whether the request file is left.
TEST_F(CommOperationsTest, ExternalClientExitCodesAndErrorDocumentsBecomeTheirMessages) {
  UseExternalClient();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* msgId;
    int loginExpired;
    bool requestFileStays;
  };
  // A fault of the service is sorted by its text as with the in-process client. Where the program
  // ended without a readable error document, or could not be started at all, the request file
  // stays. In the two cases with a missing or empty variable there is no request file afterwards
  // either.
  const Case cases[] = {
      {"fault: session time-out", [&] { Fault("query", "Session timeout"); }, "QKTMessageUtil.Timeout_1005", 1,
       false},
      {"fault: back end", [&] { Fault("query", "VCMUX_CLOSED_EXCEPTION"); }, "QKTMessageUtil.BackEndNotRunning_1052",
       0, false},
      {"fault: other", [&] { Fault("query", "Item locked", "<ns1>held by bob</ns1>"); },
       "QKTMessageUtil.XmlResponse_1004", 0, false},
      {"service unreachable",
       [&] {
         // Nothing listens on the port of a server that has stopped.
         pdmserver::PdmServer Gone;
         // Starts a second service just to obtain a port and stops it again. The address then
         // points to a port on which a connection is refused, while the fixture's own service
         // keeps running.
         std::string error;
         ASSERT_TRUE(Gone.Start(0, &error)) << error;
         SetEnv("QKT_SOAP_TARGET_URL", "127.0.0.1:" + std::to_string(Gone.Port()));
         Gone.Stop();
         // The address may already have been read together with the schema, so the schema is
         // dropped to make the new value count.
         GlobalSchemaManager.Empty();
       },
       "QKTMessageUtil.XmlResponse_1004", 0, false},
      {"error without fault",
       [&] {
         // The program is made to end with code 5 and to write an error document with this text.
         // The text has angle brackets, and the first message parameter must show them unescaped.
         SetEnv("QKT_SOAPCLIENT_EXIT_CODE", "5");
         SetEnv("QKT_SOAPCLIENT_ERROR_TEXT", "disk <full>");
       },
       "QKTMessageUtil.ExternalSoapClientError_1130", 0, false},
      {"no error document", [&] { SetEnv("QKT_SOAPCLIENT_EXIT_CODE", "4"); },
       "CATXMLParser.ReadError_1002", 0, true},
      {"success without answer", [&] { SetEnv("QKT_SOAPCLIENT_EXIT_CODE", "0"); }, QKT_NO_INTERFACE_ERR, 0, false},
      {"program missing", [&] { SetEnv("QKT_TEST_SOAP_CLIENT", m_Work.File("no-such-program")); },
       "QKTMessageUtil.ProcessCreationFailed_1105", 0, true},
      {"variable not set", [&] { SetEnv("QKT_TEST_SOAP_CLIENT", nullptr); }, "QKTMessageUtil.EnvVarNotDefined_1001",
       0, false},
      {"variable empty", [&] { SetEnv("QKT_TEST_SOAP_CLIENT", ""); }, QKT_ASSERTION_FAILED_ERR, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSTGlobalOnFrame::s_Entries.clear();
    (void)std::remove(m_ExMap.File(Own("QktRequest")).c_str());  // may not exist
    // Runs after the clean-up of the previous request file, so a file found later comes from this
    // case.
    c.arrange();
    CATIDOMDocument_var spResponse;
    HRESULT hr = m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
    EXPECT_THAT(hr, FailsWithMessageId(c.msgId)) << AttachedMessage(hr);
    EXPECT_EQ(TSTGlobalOnFrame::Count("SetLoginExpired"), c.loginExpired);
    EXPECT_EQ(Exists(m_ExMap.File(Own("QktRequest"))), c.requestFileStays);
    EXPECT_FALSE(Exists(m_ExMap.File(Own("QktCredentials"))));
    if (std::string(c.name) == "fault: other") {
      // The detail of the fault goes to the error information of the frame, once, in addition to
      // the message attached to the result.
      ASSERT_EQ(TSTGlobalOnFrame::Texts("AddSoapResponseErrorInfo").size(), 1u);
      EXPECT_NE(TSTGlobalOnFrame::Texts("AddSoapResponseErrorInfo")[0].find("held by bob"), std::string::npos);
    }
    if (std::string(c.name) == "error without fault") {
      EXPECT_EQ(AttachedParameter(hr, 0), "disk <full>");
      EXPECT_EQ(AttachedParameter(hr, 1), "5");
    }
    // Back to a working program and service for the next case.
    m_Server.SetScript(pdmserver::PdmScript());
    // A null value unsets the variable. The program path is the exception: it is set back to the
    // real program, because the next case needs one that works.
    SetEnv("QKT_SOAP_TARGET_URL", nullptr);
    GlobalSchemaManager.Empty();
    SetEnv("QKT_SOAPCLIENT_EXIT_CODE", nullptr);
    SetEnv("QKT_SOAPCLIENT_ERROR_TEXT", nullptr);
    SetEnv("QKT_TEST_SOAP_CLIENT", QKT_SOAPCLIENT_PROGRAM);
  }
}

// A request that changes the PDM and whose answer the program leaves none of (it could not
// write it) or one that cannot be read: no answer, the PDM may have carried it out; the
// program's own words stay the answer of a query (the table above).
TEST_F(CommOperationsTest, ExternalClientAnswersThatAreLostSaySo) {
  UseExternalClient();
  // Code 3 stands for a program that failed without leaving an answer, code 0 for one that reports
  // success and leaves none. For a request that changes the PDM both mean the same: the outcome is
  // not known. The query with code 0 in the table above ends with QKT_NO_INTERFACE_ERR instead.
  for (const char* code : {"3", "0"}) {
    SCOPED_TRACE(code);
    SetEnv("QKT_SOAPCLIENT_EXIT_CODE", code);
    CATIDOMDocument_var spResponse;
    const HRESULT hr = m_spComm->SynchronizePart("<request><function name=\"synchronizePart\"/></request>", NULL, &spResponse);
    EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.NoAnswerFromPdm_1299")) << AttachedMessage(hr);
    // The first parameter names the action, so the user knows which change to look for in the PDM.
    EXPECT_EQ(AttachedParameter(hr, 0), "SynchronizePart");
    EXPECT_FALSE(Exists(m_ExMap.File(Own("QktCredentials"))));
  }
  SetEnv("QKT_SOAPCLIENT_EXIT_CODE", nullptr);
}

// A request that went out through the program and whose answer never came: one that changes
// the PDM says, as with the in-process client, that the PDM may have carried it out (the
// service does, after its delay); a query says that it got no answer and changed nothing, and
// is no error the PDM reported; a request that reached no service stays the service's error.
TEST_F(CommOperationsTest, ExternalClientRequestsWhoseAnswerNeverCameSaySo) {
  UseExternalClient();
  // Makes the program give up while the service still holds its answer back for the 30000 ms set
  // below. The test thus does not wait for the full delay.
  SetEnv("QKT_SOAP_RECV_TIMEOUT", "1");
  for (const char* operation : {"synchronizePart", "query"}) {
    PdmRule rule;
    rule.operation = operation;
    rule.returnText = "<response/>";
    rule.delayMs = 30000;
    m_Server.AddRule(rule);
  }
  CATIDOMDocument_var spResponse;
  const HRESULT hrSync = m_spComm->SynchronizePart("<request><function name=\"synchronizePart\"/></request>", NULL, &spResponse);
  EXPECT_THAT(hrSync, FailsWithMessageId("QKTMessageUtil.NoAnswerFromPdm_1299")) << AttachedMessage(hrSync);
  EXPECT_EQ(AttachedParameter(hrSync, 0), "SynchronizePart");
  EXPECT_NE(AttachedParameter(hrSync, 1), "");
  // Shows that the request really went through the program, so the message was not produced by the
  // in-process client.
  EXPECT_EQ(Runs().back()[1], "SynchronizePart");
  // Clears what the synchronization reported, since the check after the query expects no error
  // information at all.
  TSTGlobalOnFrame::s_Entries.clear();
  HRESULT hr = m_spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
  EXPECT_THAT(hr, FailsWithMessageId("QKTSoapComm.NoAnswerToReading_1951")) << AttachedMessage(hr);
  EXPECT_EQ(AttachedParameter(hr, 0), "Query");
  EXPECT_TRUE(TSTGlobalOnFrame::Texts("AddSoapResponseErrorInfo").empty());
  // After this the connection itself fails, so the PDM cannot have carried out anything and the
  // message must not say that it may have. TearDown stops the service a second time, which Stop
  // therefore has to allow.
  m_Server.Stop();
  hr = m_spComm->SynchronizePart("<request><function name=\"synchronizePart\"/></request>", NULL, &spResponse);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlResponse_1004")) << AttachedMessage(hr);
  for (const std::string& name : {Own("QktCredentials"), Own("QktRequest"), Own("QKTSynchronizePartResponse")})
    EXPECT_FALSE(Exists(m_ExMap.File(name))) << name;
  SetEnv("QKT_SOAP_RECV_TIMEOUT", nullptr);
}

// The program on its own: what it refuses and how it says so.
TEST_F(CommOperationsTest, SoapClientProgramRefusesBadCallsWithItsExitCodes) {
  // The program is started directly here, without the component, so the arguments are under the
  // test's control and files have their plain names without a process part.
  const std::string exMap = m_ExMap.Path();
  const std::string url = "127.0.0.1:" + std::to_string(m_Server.Port());
  WriteTextFile(m_ExMap.File("QktRequest.xml"), "<request/>");
  WriteTextFile(m_ExMap.File("QktCredentials.xml"), "<credentials><password>x</password></credentials>");
  // Read rights for group and others are what the program objects to in the credentials case. The
  // file's content is in order, so the mode alone causes the refusal.
  ASSERT_EQ(::chmod(m_ExMap.File("QktCredentials.xml").c_str(), 0644), 0);
  PdmRule login;
  login.operation = "login";
  login.returnText = kOk;
  login.sessionId = "S-7";
  // Login is the only operation with an answer. The query of the fault case finds no rule, and the
  // service replies with a fault of its own.
  m_Server.AddRule(login);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* errorText;  // a part of the error document's text; null: no response file
  };
  // Code 2 stands for a call that is wrong in itself, 3 for credentials that could not be taken, 1
  // for a fault of the service and 0 for success. The request name with "../" is refused although
  // it is only a name, since it would lead out of the exchange map. The two credential arguments
  // must name the same file.
  const Case cases[] = {
      {"too few arguments", {"Query", url}, 2, nullptr},
      {"unknown action", {"Frobnicate", url, "u", "p", "x", "QktRequest.xml", exMap, "false"}, 2, "not known"},
      {"request outside the exchange map",
       {"Query", url, "u", "p", "x", "../QktRequest.xml", exMap, "false"}, 2, "no plain name"},
      {"credentials readable by others",
       {"Query", url, "u", "@QktCredentials.xml", "@QktCredentials.xml", "QktRequest.xml", exMap, "false"}, 3,
       "readable by other users"},
      {"two credentials files",
       {"Query", url, "u", "@QktCredentials-7.xml", "@QktCredentials.xml", "QktRequest.xml", exMap, "false"}, 2,
       "two credentials files"},
      {"fault of the service", {"Query", url, "u", "p", "x", "QktRequest.xml", exMap, "false"}, 1, "fault"},
      {"credentials on the command line",
       {"Login", url, "u", "pw", "<a name=\\\"Db\\\">x</a>", "QktRequest.xml", exMap, "false"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)std::remove(m_ExMap.File("QKTQueryResponse.xml").c_str());  // may not exist
    (void)std::remove(m_ExMap.File("QKTFrobnicateResponse.xml").c_str());
    CATProcessRequest request;
    request.arguments = {QKT_SOAPCLIENT_PROGRAM};
    request.arguments.insert(request.arguments.end(), c.args.begin(), c.args.end());
    request.captureOutput = true;
    // Keeps a program that hangs from blocking the whole test run.
    request.timeLimitMs = 60000;
    CATProcessResult result;
    ASSERT_EQ(CATRunProcess(request, &result), S_OK) << result.error;
    EXPECT_EQ(result.exitCode, c.exitCode) << result.stderrText;
    // The response file is named after the action, for example QKTFrobnicateResponse.xml. The case
    // with too few arguments has two entries, so it does not pass the size test and gets the name
    // with Query, which happens to be its action as well.
    const std::string responseFile =
        m_ExMap.File("QKT" + (c.args.size() > 2 ? c.args[0] : std::string("Query")) + "Response.xml");
    // With too few arguments the program does not know the exchange map, so it has no place for an
    // error document and the exit code is all it can give.
    if (!c.errorText) {
      EXPECT_FALSE(Exists(responseFile));
      continue;
    }
    if (c.exitCode == 0) {
      // The contract's own form: the login XML with every double quote after a backslash.
      const auto received = m_Server.Received();
      ASSERT_FALSE(received.empty());
      // The argument was passed with a backslash before each double quote; the service must
      // receive the XML without the backslashes.
      EXPECT_EQ(received.back().Part("arguments").value_or(""), "<a name=\"Db\">x</a>");
      EXPECT_EQ(received.back().Part("password").value_or(""), "pw");
      EXPECT_EQ(ReadTextFile(m_ExMap.File("QKTLoginResponse.xml")), kOk);
      // The session is left in a file because the next call is a new process and has no other way
      // to learn it.
      EXPECT_EQ(ReadTextFile(m_ExMap.File("QktSoapClientSession.txt")), "S-7");
      continue;
    }
    const std::string document = ReadTextFile(responseFile);
    EXPECT_NE(document.find("<error>"), std::string::npos) << document;
    EXPECT_NE(document.find(c.errorText), std::string::npos) << document;
    if (c.exitCode == 1) {
      // Nothing is scripted: the service's own fault, in the fault elements.
      EXPECT_NE(document.find("<soapFaultString>pdmserver: nothing is scripted"), std::string::npos) << document;
    }
  }
}

// The program on its own, for two host processes on one exchange map (their process ids 7 and
// 8): each run reads the request and the credentials its command line names, keeps its
// process's session, and answers into the response file of its request's name.
TEST_F(CommOperationsTest, SoapClientProgramKeepsTheFilesOfEachHostProcessApart) {
  const std::string exMap = m_ExMap.Path();
  const std::string url = "127.0.0.1:" + std::to_string(m_Server.Port());
  const std::vector<std::string> processes = {"7", "8"};
  for (const std::string& process : processes) {
    PdmRule login;
    login.operation = "login";
    // The rules go by the text of the request. Only a run that read its own process's credentials
    // or request gets the matching answer; a mix-up gets the other one's or a fault.
    login.contains = "pw-" + process;
    login.returnText = kOk;
    login.sessionId = "S-" + process;
    m_Server.AddRule(login);
    PdmRule query;
    query.operation = "query";
    query.contains = "<q>" + process + "</q>";
    query.returnText = "<response>answer " + process + "</response>";
    m_Server.AddRule(query);
  }
  // Both processes log in before either sends its query. The session of 7 must therefore outlast
  // the login of 8, which a single shared session file would not allow.
  for (const char* action : {"Login", "Query"}) {
    for (const std::string& process : processes) {
      SCOPED_TRACE(std::string(action) + " of " + process);
      const std::string credentials = "QktCredentials-" + process + ".xml";
      ASSERT_TRUE(WriteTextFile(m_ExMap.File("QktRequest-" + process + ".xml"), "<request><q>" + process + "</q></request>"));
      // Names the session file next to the password, so the program learns from this one file
      // where to keep or find the session. It is written anew for each run because the program
      // deletes it.
      ASSERT_TRUE(WriteTextFile(m_ExMap.File(credentials),
                                "<credentials><password>pw-" + process + "</password><sessionFile>QktSoapClientSession-" +
                                    process + ".txt</sessionFile></credentials>"));
      // The program refuses a credentials file that other users can read, so the mode has to be
      // narrowed before the start.
      ASSERT_EQ(::chmod(m_ExMap.File(credentials).c_str(), 0600), 0);
      m_Server.ClearReceived();
      const TSTProgramRun run = TSTRunProgram(QKT_SOAPCLIENT_PROGRAM,
                                              {action, url, "u", "@" + credentials, "@" + credentials,
                                               "QktRequest-" + process + ".xml", exMap, "false"},
                                              "", {}, exMap);
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_FALSE(Exists(m_ExMap.File(credentials)));
      // The response must carry the process part taken from the request's name. An answer under
      // the plain name would be shared by all processes on the exchange map.
      EXPECT_FALSE(Exists(m_ExMap.File(std::string("QKT") + action + "Response.xml")));
      const auto request = OnlyRequest();
      if (std::string(action) == "Login") {
        EXPECT_EQ(request.Part("password").value_or(""), "pw-" + process);
        EXPECT_EQ(ReadTextFile(m_ExMap.File(std::string("QKTLoginResponse-") + process + ".xml")), kOk);
      } else {
        // The query was given no session by the test: the program has to read it from the file
        // that the login of the same process wrote.
        EXPECT_EQ(request.sessionId.value_or(""), "S-" + process);
        EXPECT_EQ(ReadTextFile(m_ExMap.File("QKTQueryResponse-" + process + ".xml")),
                  "<response>answer " + process + "</response>");
      }
    }
  }
  // The queries have read the session files in the meantime; both must still be there, each with
  // its own session.
  for (const std::string& process : processes)
    EXPECT_EQ(ReadTextFile(m_ExMap.File("QktSoapClientSession-" + process + ".txt")), "S-" + process);
}

}  // namespace
