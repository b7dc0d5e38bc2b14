// The PDM request operations of the communication component on the wire against the loopback
// PDM service: the request text the service receives for each operation, the answer merged
// into a real PDM graph as the callers merge it, a SOAP fault for each operation, and the
// refusals that send nothing. The nodes of the requests are the graph's own nodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "TSTBuildPaths.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDOMDocument.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "PdmScript.h"
#include "PdmServer.h"
#include "PdmStatefulService.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTCatiaProperties.h"
#include "QKTChangeGate.h"
#include "QKTCommSessionData.h"
#include "QKTCommUtil.h"
#include "QKTDialogAttributeList.h"
#include "QKTDialogObjContainer.h"
#include "QKTDocUtil.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTProcessTest.h"
#include "QKTSchemaManager.h"
#include "QKTXmlUtil.h"
#include "TSTChangeGate.h"
#include "TSTCommGlobal.h"

namespace {

using pdmserver::PdmRule;

const char* const kOk = "<response><status success=\"true\"/></response>";
const char* const kFault = "Item P-1 is locked by bob";

// The classes of the requests and answers: parts described by documents.
const char* const kClasses =
    "<partClasses><partClassName name=\"Part\" canHaveSubParts=\"true\"/></partClasses>"
    "<object name=\"Part\" displayName=\"P\" icon=\"p.bmp\"/>"
    "<object name=\"Doc\" displayName=\"D\" icon=\"d.bmp\"/>"
    "<relation name=\"PartDoc\" displayName=\"PD\" icon=\"pd.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
    "<leftToRightRelationship name=\"described by\"/><leftObject name=\"Part\"/><rightObject name=\"Doc\"/>"
    "</relation>";

std::string A(const std::string& iName, const std::string& iValue) {
  return "<a name=\"" + iName + "\">" + iValue + "</a>";
}
std::string Info(const std::string& iEntries = "") {
  return "<a name=\"QktInfo\" type=\"GenericNameValueList\">" + iEntries + "</a>";
}
// An object and a relation of an answer, in the attribute names of the test schema.
std::string O(const std::string& iKey, const std::string& iClass, const std::string& iMore = "") {
  return "<o>" + A("key", iKey) + A("class", iClass) + iMore + Info() + "</o>";
}
std::string R(const std::string& iKey, const std::string& iLeft, const std::string& iRight) {
  // The node model names a relation's sides "Left", "Right", "Class1" and "Class2" in requests.
  return "<r>" + A("key", iKey) + A("class", "PartDoc") + A("relation", "PartDoc") + A("left", iLeft) +
         A("right", iRight) + A("leftClass", "Part") + A("Class1", "Part") + A("Left", iLeft) + A("Class2", "Doc") +
         A("Right", iRight) + Info() + "</r>";
}
std::string Answer(const std::string& iFunction, const std::string& iBody) {
  return "<response><function name=\"" + iFunction + "\">" + iBody + "</function></response>";
}
// The envelope of a request the writer opens and closes.
std::string Head(const std::string& iFunction) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<request customization=\"Std\">\n<function name=\"" +
         iFunction + "\" information=\"-\">";
}
const char* const kTail = "</function></request>";

std::vector<std::string> Keys(const CATListValCATBaseUnknown_var& iNodes) {
  std::vector<std::string> keys;
  for (int i = 1; i <= iNodes.Size(); ++i) {
    QKTINodeAttributes_var spAttrs(iNodes[i]);
    CATUnicodeString usKey;
    if (!!spAttrs) (void)spAttrs->GetKey(&usKey);  // a node without key shows as ""
    keys.push_back(usKey.StdString());
  }
  return keys;
}

// One operation: how it is called, where the service receives it, the exact request text, the
// answer and what of it the graph takes.
struct Operation {
  const char* name;
  std::function<HRESULT(CATIDOMDocument_var*)> call;
  const char* operation;     // of the service
  const char* functionName;  // the "functionName" part of an invoke: the action
  const char* function;      // of the request text
  std::string request;       // exactly as received
  std::string answerBody;    // inside the answer's function element
  std::vector<std::string> mergedObjects, mergedRelations;
};

class CommRequestWireTest : public QKTProcessTest {
 protected:
  // The requests themselves are tested here, change requests too: the change gate, which reads
  // before it lets them go, has tests of its own.
  QKTChangeGateTestAccess::HeldOpen m_GateHeldOpen;
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    CATApplicationFrame::CreateFrame();
  }
  void TearDown() override {
    m_Server.Stop();
    m_Values.clear();
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_spGraph = NULL_var;
    m_spComm = QKTICommunicationServices_var();
    // The bound component goes before the frame.
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
  }

  // The schema (naming the external SOAP client or not), the login, and a PDM graph that holds
  // the part P-1, the document D-1 and the relation R-1 between them.
  void Start(bool ibExternalClient) {
    WriteTextFile(m_SchemaFolder.File("QKTSchema.xml"),
                  CommTestSchema(m_Server.Port(), std::string(kClasses) +
                                                      (ibExternalClient
                                                           ? "<externalSoapClientCallPathEnvVar value=\"QKT_TEST_SOAP_CLIENT\"/>"
                                                           : "")));
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("QKTSchema.xml"));
    SetEnv("QKT_XMAP", m_ExMap.Path());
    GlobalSchemaManager.Empty();
    if (ibExternalClient) {
      SetEnv("QKT_TEST_SOAP_CLIENT", QKT_SOAPCLIENT_PROGRAM);
      SetEnv("QKT_SOAPCLIENT_RECORD", m_Work.File("argv.txt"));
    }
    ASSERT_EQ(QKTCommSessionData::SetSessionLoginInformation("anna", "pw", "<request/>", "Aras", "en"), S_OK);
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
    PdmRule login;
    login.operation = "login";
    login.returnText = kOk;
    login.sessionId = "S-1";
    m_Server.AddRule(login);
    const HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);

    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    pGraph->Release();
    ASSERT_TRUE(!!m_spGraph);
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
    CATListValCATBaseUnknown_var Objs, Rels;
    ASSERT_EQ(S_OK, Merge(Answer("query", O("P-1", "Part") + O("D-1", "Doc") + R("R-1", "P-1", "D-1")), &Objs, &Rels));
    m_spPart = Node("P-1");
    m_spDoc = Node("D-1");
    m_spRel = Node("R-1");
    ASSERT_TRUE(!!m_spPart && !!m_spDoc && !!m_spRel);
    m_Server.ClearReceived();
  }

  HRESULT Merge(const std::string& iXml, CATListValCATBaseUnknown_var* pObjs, CATListValCATBaseUnknown_var* pRels) {
    CATUnicodeString usXml(iXml.c_str());
    CATIDOMDocument_var spDoc;
    EXPECT_EQ(S_OK, QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)) << iXml;
    return m_spGraph->UpdatePdmGraph(spDoc, pObjs, pRels);
  }
  CATBaseUnknown_var Node(const char* iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, m_spGraph->GetPdmNodeByKey(iKey, &spNode, &bFound));
    return spNode;
  }
  std::string GraphKeys() {
    CATListValCATBaseUnknown_var All;
    EXPECT_EQ(S_OK, m_spGraph->GetAllPdmNodes(&All));
    std::string keys;
    for (const std::string& key : Keys(All)) keys += key + " ";
    return keys;
  }
  // A container of attribute values that lives as long as the test.
  QKTAttributeValuesContainer* Value(const char* iValue) {
    m_Values.push_back(std::make_unique<QKTAttributeValuesContainer>());
    EXPECT_EQ(S_OK, m_Values.back()->SetAttributeValue(iValue));
    return m_Values.back().get();
  }

  void Rule(const Operation& iOp, const std::string& iAnswer, const std::string& iFault) {
    PdmRule rule;
    rule.operation = iOp.operation;
    rule.function = iOp.function;
    if (iFault.empty())
      rule.returnText = iAnswer;
    else
      rule.faultString = iFault;
    m_Server.AddRule(rule);
  }

  // The request text exactly.
  static void ExpectRequest(const std::string& iReceived, const Operation& iOp) {
    EXPECT_EQ(iReceived, iOp.request);
  }

  // Each operation as the service receives it, its answer merged into the graph, then the same
  // operation answered with a fault: its message, and nothing handed back or merged.
  void Drive(const std::vector<Operation>& iOps) {
    for (const Operation& op : iOps) {
      SCOPED_TRACE(op.name);
      m_Server.SetScript(pdmserver::PdmScript());
      Rule(op, Answer(op.function, op.answerBody), "");
      CATIDOMDocument_var spResponse;
      HRESULT hr = op.call(&spResponse);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      auto received = m_Server.Received();
      ASSERT_EQ(received.size(), 1u);
      EXPECT_EQ(received[0].operation, op.operation);
      EXPECT_EQ(received[0].sessionId.value_or("<none>"), "S-1");
      EXPECT_EQ(received[0].Part("system").value_or(""), "Aras");
      EXPECT_EQ(received[0].Part("functionName").value_or("<none>"), op.functionName);
      ExpectRequest(received[0].Part("request").value_or(""), op);
      // Delete without an answer pointer hands nothing back; every other answer goes to the graph.
      if (op.mergedObjects.empty() && op.mergedRelations.empty()) {
        EXPECT_TRUE(op.answerBody.empty() || spResponse == NULL_var);
      } else {
        ASSERT_TRUE(spResponse != NULL_var);
        CATListValCATBaseUnknown_var Objs, Rels;
        hr = m_spGraph->UpdatePdmGraph(spResponse, &Objs, &Rels);
        ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
        EXPECT_EQ(Keys(Objs), op.mergedObjects);
        EXPECT_EQ(Keys(Rels), op.mergedRelations);
        for (const std::string& key : op.mergedObjects) EXPECT_TRUE(!!Node(key.c_str())) << key;
      }

      m_Server.SetScript(pdmserver::PdmScript());
      Rule(op, "", kFault);
      m_Server.ClearReceived();
      TSTGlobalOnFrame::s_Entries.clear();
      const std::string before = GraphKeys();
      CATIDOMDocument_var spFaultResponse;
      hr = op.call(&spFaultResponse);
      EXPECT_EQ(AttachedMessageId(hr), "QKTMessageUtil.XmlResponse_1004");
      EXPECT_NE(AttachedMessage(hr).find(kFault), std::string::npos) << AttachedMessage(hr);
      EXPECT_TRUE(spFaultResponse == NULL_var);
      received = m_Server.Received();
      ASSERT_EQ(received.size(), 1u);
      ExpectRequest(received[0].Part("request").value_or(""), op);
      EXPECT_EQ(GraphKeys(), before);
      m_Server.ClearReceived();
    }
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_SchemaFolder;
  TempFolder m_ExMap;
  TempFolder m_Work;
  QKTICommunicationServices_var m_spComm;
  QKTIPdmNodeCont_var m_spGraph;
  CATBaseUnknown_var m_spPart, m_spDoc, m_spRel;
  std::vector<std::unique_ptr<QKTAttributeValuesContainer>> m_Values;
};

TEST_F(CommRequestWireTest, EveryRequestOperationOnTheWire) {
  Start(false);
  QKTDialogObjContainer Search;
  ASSERT_EQ(S_OK, Search.SetClass("Part"));
  ASSERT_EQ(S_OK, Search.AddStringAttribute("name", "Bolt & <Nut>"));
  QKTDialogObjContainer ExpandDocs;
  ASSERT_EQ(S_OK, ExpandDocs.SetExpandRelationInformation("PartDoc", "described by", "Doc", ""));
  QKTDialogObjContainer NoParameters;
  QKTDialogObjContainer NewPart;
  ASSERT_EQ(S_OK, NewPart.SetClass("Part"));
  ASSERT_EQ(S_OK, NewPart.AddStringAttribute("name", "Washer \"M8\""));
  QKTDialogObjContainer Changed;
  ASSERT_EQ(S_OK, Changed.AddStringAttribute("name", "Washer \"M8\""));
  QKTDialogAttributeList RelationAttributes;
  CATListValCATUnicodeString RelationNames;
  RelationNames.Append("position");
  CATListPtrQKTAttributeValuesContainer RelationValues;
  RelationValues.Append(Value("10"));
  ASSERT_EQ(S_OK, RelationAttributes.SetList(RelationNames, RelationValues));

  CATListValCATBaseUnknown_var Mixed;  // objects and a relation, in list order
  Mixed.Append(m_spDoc);
  Mixed.Append(m_spRel);
  Mixed.Append(m_spPart);
  CATListValCATBaseUnknown_var NoNodes;

  const std::string part = O("P-1", "Part");
  const std::vector<Operation> ops = {
      {"Query", [&](CATIDOMDocument_var* p) { return m_spComm->Query(Search, p, 0); }, "query", "<none>", "query",
       Head("query") + "<o>" + A("class", "Part") + "<d>" + A("name", "Bolt &amp; &lt;Nut&gt;") + "</d></o>" + kTail,
       O("P-7", "Part"), {"P-7"}, {}},
      {"Count", [&](CATIDOMDocument_var* p) { return m_spComm->Query(Search, p, 1); }, "query", "<none>", "query",
       Head("query") + "<o onlyCount=\"true\">" + A("class", "Part") + "<d>" + A("name", "Bolt &amp; &lt;Nut&gt;") + "</d></o>" +
           kTail,
       O("P-8", "Part"), {"P-8"}, {}},
      {"Expand", [&](CATIDOMDocument_var* p) { return m_spComm->Expand(m_spPart, ExpandDocs, p); }, "expand",
       "<none>", "expand",
       Head("expand") + "<o><a name=\"key\">P-1</a><a name=\"class\">Part</a><r><a name=\"relation\">PartDoc</a><a name=\"relationship\">described by</a><a name=\"ExpectedObjectClass\">Doc</a><a name=\"AdditionalInfo\"></a></r></o>" + kTail, O("D-2", "Doc") + R("R-2", "P-1", "D-2"), {"D-2"}, {"R-2"}},
      {"MultiExpand", [&](CATIDOMDocument_var* p) { return m_spComm->MultiExpand(m_spPart, ExpandDocs, p); },
       "multiExpand", "<none>", "multiExpand",
       Head("multiExpand") + "<o><a name=\"key\">P-1</a><a name=\"class\">Part</a><r><a name=\"relation\">PartDoc</a><a name=\"relationship\">described by</a><a name=\"ExpectedObjectClass\">Doc</a><a name=\"AdditionalInfo\"></a></r></o>" + kTail, O("D-3", "Doc") + R("R-3", "P-1", "D-3"), {"D-3"}, {"R-3"}},
      {"CheckOut2", [&](CATIDOMDocument_var* p) { return m_spComm->CheckOut2(m_spPart, NoParameters, p); }, "invoke",
       "invoke", "checkOut2",
       Head("checkOut2") + "<o><a name=\"key\">P-1</a><a name=\"class\">Part</a><a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktActionIndex\">1</v></a></o>" + kTail, O("P-1", "Part", A("name", "out")), {"P-1"}, {}},
      {"UpdateItem", [&](CATIDOMDocument_var* p) { return m_spComm->UpdateItem(m_spPart, Changed, p); },
       "updateItem", "<none>", "updateItem",
       Head("updateItem") + "<o><a name=\"class\">Part</a><a name=\"key\">P-1</a><d>" + A("name", "Washer &quot;M8&quot;") + "</d><a name=\"NodeType\">OBJECT</a><rightRelations></rightRelations></o>" + kTail, O("P-1", "Part", A("name", "Washer")), {"P-1"}, {}},
      // A relation's ends and left relation class are written once, by the relation itself; its
      // answer is its left part, as the relation's own merge belongs to the merge tests.
      {"UpdateItem of a relation", [&](CATIDOMDocument_var* p) { return m_spComm->UpdateItem(m_spRel, Changed, p); },
       "updateItem", "<none>", "updateItem",
       Head("updateItem") + "<r><a name=\"class\">PartDoc</a><a name=\"key\">R-1</a><a name=\"Left\">P-1</a><a name=\"Right\">D-1</a><a name=\"Class1\">Part</a><a name=\"Class2\">Doc</a><a name=\"leftClass\">Part</a><a name=\"left\">P-1</a><d>" + A("name", "Washer &quot;M8&quot;") + "</d><a name=\"NodeType\">RELATION</a><leftObject><o><a name=\"class\">Part</a><a name=\"key\">P-1</a><a name=\"NodeType\">OBJECT</a><rightRelations><r><a name=\"class\">PartDoc</a><a name=\"key\">R-3</a><a name=\"Left\">P-1</a><a name=\"Right\">D-3</a><a name=\"Class1\">Part</a><a name=\"Class2\">Doc</a><a name=\"NodeType\">RELATION</a></r></rightRelations></o></leftObject></r>" + kTail, O("P-1", "Part"), {"P-1"}, {}},
      {"CreateItem", [&](CATIDOMDocument_var* p) { return m_spComm->CreateItem(NewPart, p, CATIProduct_var()); },
       "createItem", "<none>", "createItem",
       Head("createItem") + "<o>" + A("class", "Part") + "<d>" + A("name", "Washer &quot;M8&quot;") + "</d></o>" + kTail,
       O("P-9", "Part"), {"P-9"}, {}},
      {"CheckIn", [&](CATIDOMDocument_var* p) { return m_spComm->CheckIn(Mixed, p); }, "invoke", "invoke", "checkIn",
       Head("checkIn") + "<o><a name=\"class\">Doc</a><a name=\"key\">D-1</a><a name=\"NodeType\">OBJECT</a></o><o><a name=\"class\">Part</a><a name=\"key\">P-1</a><a name=\"NodeType\">OBJECT</a><rightRelations></rightRelations></o>" + kTail, O("D-1", "Doc") + part, {"D-1", "P-1"}, {}},
      {"CheckOut", [&](CATIDOMDocument_var* p) { return m_spComm->CheckOut(Mixed, p); }, "invoke", "invoke",
       "checkOut",
       Head("checkOut") + "<o><a name=\"class\">Doc</a><a name=\"key\">D-1</a><a name=\"NodeType\">OBJECT</a></o><o><a name=\"class\">Part</a><a name=\"key\">P-1</a><a name=\"NodeType\">OBJECT</a><rightRelations></rightRelations></o>" + kTail, O("D-1", "Doc") + part, {"D-1", "P-1"}, {}},
      {"CheckIn of nothing", [&](CATIDOMDocument_var* p) { return m_spComm->CheckIn(NoNodes, p); }, "invoke",
       "invoke", "checkIn", Head("checkIn") + kTail, part, {"P-1"}, {}},
      {"CreateRelation",
       [&](CATIDOMDocument_var* p) {
         return m_spComm->CreateRelation("PartDoc", m_spPart, m_spDoc, RelationAttributes, p);
       },
       "invoke", "invoke", "createRelation",
       Head("createRelation") + "<o action=\"createRelation\"><a name=\"Class\">PartDoc</a><a name=\"Class1\">Part</a><a name=\"Left\">P-1</a><a name=\"Class2\">Doc</a><a name=\"Right\">D-1</a><d></d><leftObject><o><a name=\"class\">Part</a><a name=\"key\">P-1</a><a name=\"NodeType\">OBJECT</a><rightRelations></rightRelations></o></leftObject></o>" + kTail, R("R-4", "P-1", "D-1"), {}, {"R-4"}},
      {"Delete", [&](CATIDOMDocument_var* p) { return m_spComm->Delete(Mixed, p); }, "invoke", "invoke", "delete",
       Head("delete") + "<o><a name=\"class\">Doc</a><a name=\"key\">D-1</a><a name=\"NodeType\">OBJECT</a></o><r><a name=\"class\">PartDoc</a><a name=\"key\">R-1</a><a name=\"Left\">P-1</a><a name=\"Right\">D-1</a><a name=\"Class1\">Part</a><a name=\"Class2\">Doc</a><a name=\"NodeType\">RELATION</a><leftObject><o><a name=\"class\">Part</a><a name=\"key\">P-1</a><a name=\"NodeType\">OBJECT</a><rightRelations><r><a name=\"class\">PartDoc</a><a name=\"key\">R-4</a><a name=\"Left\">P-1</a><a name=\"Right\">D-1</a><a name=\"Class1\">Part</a><a name=\"Class2\">Doc</a><a name=\"NodeType\">RELATION</a></r></rightRelations></o></leftObject></r><o><a name=\"class\">Part</a><a name=\"key\">P-1</a><a name=\"NodeType\">OBJECT</a><rightRelations></rightRelations></o>" + kTail,
       part, {"P-1"}, {}},
      {"Delete of one node", [&](CATIDOMDocument_var* p) { return m_spComm->Delete(m_spDoc, p); }, "invoke",
       "invoke", "delete",
       Head("delete") + "<o><a name=\"class\">Doc</a><a name=\"key\">D-1</a><a name=\"NodeType\">OBJECT</a></o>" + kTail, O("D-1", "Doc"), {"D-1"}, {}},
      {"Delete without answer", [&](CATIDOMDocument_var*) { return m_spComm->Delete(m_spDoc, nullptr); }, "invoke",
       "invoke", "delete",
       Head("delete") + "<o><a name=\"class\">Doc</a><a name=\"key\">D-1</a><a name=\"NodeType\">OBJECT</a></o>" + kTail, O("D-1", "Doc"), {}, {}},
  };
  Drive(ops);
}

// Execute and Promote have no operation of their own in the service: the external client
// program sends them through the generic "invoke" under their action.
TEST_F(CommRequestWireTest, ExecuteAndPromoteThroughTheExternalClient) {
  Start(true);
  QKTDialogObjContainer Parameters;
  ASSERT_EQ(S_OK, Parameters.AddStringAttribute("mode", "fast"));
  CATListValCATBaseUnknown_var Mixed;
  Mixed.Append(m_spRel);
  Mixed.Append(m_spPart);
  const std::vector<Operation> ops = {
      {"Execute", [&](CATIDOMDocument_var* p) { return m_spComm->Execute(m_spPart, Parameters, p); }, "invoke",
       "Execute", "execute",
       Head("execute") + "<o><a name=\"key\">P-1</a><a name=\"class\">Part</a></o>" + kTail + "\n", O("P-1", "Part", A("state", "done")), {"P-1"}, {}},
      {"Promote", [&](CATIDOMDocument_var* p) { return m_spComm->Promote(Mixed, p); }, "invoke", "Promote",
       "promote",
       Head("promote") + "<o><a name=\"class\">Part</a><a name=\"key\">P-1</a><a name=\"NodeType\">OBJECT</a><rightRelations/></o>" + kTail + "\n", O("P-1", "Part", A("state", "Released")), {"P-1"}, {}},
  };
  Drive(ops);
}

// What an operation refuses before it writes or sends anything.
TEST_F(CommRequestWireTest, RefusedRequestsSendNothing) {
  Start(false);
  CATListValCATBaseUnknown_var Objects, NoNodes, WithOther;
  Objects.Append(m_spPart);
  WithOther.Append(m_spPart);
  WithOther.Append(CATBaseUnknown_var(m_spGraph));  // neither a PDM object nor a PDM relation
  QKTDialogObjContainer NoParameters;
  CATIDOMDocument_var spResponse;
  struct Row {
    const char* name;
    std::function<HRESULT()> call;
    const char* messageId;
    std::string parameter;
  };
  const Row rows[] = {
      {"CheckIn without answer", [&] { return m_spComm->CheckIn(Objects, nullptr); }, kPreconditionMessageId,
       "pspIDOMDocumentOnResponse != NULL"},
      {"CheckOut without answer", [&] { return m_spComm->CheckOut(Objects, nullptr); }, kPreconditionMessageId,
       "pspIDOMDocumentOnResponse != NULL"},
      {"Promote without answer", [&] { return m_spComm->Promote(Objects, nullptr); }, kPreconditionMessageId,
       "pspIDOMDocumentOnResponse != NULL"},
      {"Promote of nothing", [&] { return m_spComm->Promote(NoNodes, &spResponse); }, kPreconditionMessageId,
       "PdmObjNodes.Size() > 0"},
      {"Delete of a node that is no PDM node", [&] { return m_spComm->Delete(WithOther, &spResponse); },
       QKT_NO_INTERFACE_ERR, "spIPdmRelNode"},
      {"CreateRelation without left object",
       [&] { return m_spComm->CreateRelation("PartDoc", QKTIPdmObjNode_var(), m_spDoc, QKTDialogAttributeList(), &spResponse); },
       QKT_NO_INTERFACE_ERR, "ispIPdmObjNodeOnLeft"},
      {"CreateRelation without right object",
       [&] { return m_spComm->CreateRelation("PartDoc", m_spPart, QKTIPdmObjNode_var(), QKTDialogAttributeList(), &spResponse); },
       QKT_NO_INTERFACE_ERR, "ispIPdmObjNodeOnRight"},
      {"Expand without node", [&] { return m_spComm->Expand(QKTINodeAttributes_var(), NoParameters, &spResponse); },
       QKT_NO_INTERFACE_ERR, "spINodeAttributesOnRefObject"},
      {"CheckOut2 without node",
       [&] { return m_spComm->CheckOut2(QKTINodeAttributes_var(), NoParameters, &spResponse); }, QKT_NO_INTERFACE_ERR,
       "spINodeAttributesOnRefObject"},
      {"UpdateItem without node",
       [&] { return m_spComm->UpdateItem(QKTINodeAttributes_var(), NoParameters, &spResponse); }, QKT_NO_INTERFACE_ERR,
       "spNode"},
  };
  PdmRule any;
  for (const char* operation : {"invoke", "expand", "createItem", "updateItem"}) {
    any.operation = operation;
    any.returnText = Answer("x", "");
    m_Server.AddRule(any);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const HRESULT hr = row.call();
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(AttachedMessageId(hr), row.messageId) << AttachedMessage(hr);
    EXPECT_EQ(AttachedParameter(hr), row.parameter);
    EXPECT_TRUE(m_Server.Received().empty());
    m_Server.ClearReceived();
  }
}

std::string CreateGolden(const std::string& iName) {
  return std::string(QKT_SOURCE_DIR) + "/QKTCommunication/tests/golden/" + iName + ".xml";
}

// An item creation with a product carries the product's CATIA properties (standard and
// user-defined, markup characters and non-ASCII text escaped once) in place of the parameters'
// property set; without a product the parameters' first set goes. Each request against its
// golden file; the one the communication component sends is received exactly so.
TEST_F(CommRequestWireTest, ItemCreationCarriesTheProductsProperties) {
  Start(false);
  ASSERT_TRUE(WriteTextFile(
      m_Work.File("Washer.CATPart"),
      "<Document type=\"CATPart\"><Product partNumber=\"W-8 &amp; &lt;M&gt;\" nomenclature=\"Scheibe &quot;Größe&quot;\""
      " definition=\"flat 'thin'\" revision=\"B\" descriptionRef=\"a &lt; b &amp;&amp; c\">"
      " <Property name=\"Maße\\Dicke\" value=\"2 &lt; 3\"/>"
      " <Property name=\"Finish\" value=\"zinc &amp; &quot;blue&quot;\"/>"
      "</Product></Document>"));
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(m_Work.File("Washer.CATPart").c_str(), pDoc));
  CATIProduct_var spProduct;
  ASSERT_EQ(S_OK, QKTDocUtil::GetDocumentRootProduct(*pDoc, &spProduct));
  QKTDialogObjContainer NewPart;
  ASSERT_EQ(S_OK, NewPart.SetClass("Part"));
  ASSERT_EQ(S_OK, NewPart.AddStringAttribute("name", "Washer \"M8\""));
  QKTCatiaProperties First, Second;
  ASSERT_EQ(S_OK, First.AppendCatiaProperty("CatiaNomenclature", "from the form & <first>"));
  ASSERT_EQ(S_OK, Second.AppendCatiaProperty("CatiaNomenclature", "second"));
  CATListValQKTCatiaProperties Sets;
  Sets.Append(First);
  Sets.Append(Second);
  ASSERT_EQ(S_OK, NewPart.SetCatiaPropertiesList(Sets));

  const struct {
    const char* function;
    bool withProduct;
    const char* golden;
  } rows[] = {
      {"createItem", true, "createItem-product"},         {"createItem", false, "createItem-form"},
      {"createItemDP", true, "createItemDP-product"},     {"createItemDP", false, "createItemDP-form"},
      {"contextCreateItem", true, "contextCreateItem-product"}, {"contextCreateItem", false, "contextCreateItem-form"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.golden);
    CATUnicodeString usRequest;
    const HRESULT hr = QKTXmlUtil::CreateRequestXml(row.function, QKTINodeAttributes_var(m_spPart), NewPart,
                                                    &usRequest, row.withProduct ? spProduct : CATIProduct_var());
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (std::getenv("QKT_WRITE_GOLDEN")) WriteTextFile(CreateGolden(row.golden), usRequest.StdString());
    EXPECT_EQ(usRequest.StdString(), ReadTextFile(CreateGolden(row.golden)));
    CATIDOMDocument_var spParsed;
    EXPECT_EQ(S_OK, QKTXmlUtil::GetDomDocumentFromXmlString(&usRequest, &spParsed, 0));
  }

  PdmRule rule;
  rule.operation = "createItem";
  rule.returnText = Answer("createItem", O("P-9", "Part"));
  m_Server.AddRule(rule);
  CATIDOMDocument_var spResponse;
  const HRESULT hr = m_spComm->CreateItem(NewPart, &spResponse, spProduct);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].Part("request").value_or(""), ReadTextFile(CreateGolden("createItem-product")));
  EXPECT_EQ(S_OK, CATDocumentServices::Remove(*pDoc));
}

// What the change gate's read found, for the sends through the gate below.
struct GateRead {
  std::vector<std::string> items, named;
  bool bChanged = false;
};
GateRead& LastGateRead() {
  static GateRead s_Read;
  return s_Read;
}
HRESULT RecordGateRead(QKTChangeGate::Action, const CATListValCATBaseUnknown_var& iItems,
                       const CATListValCATBaseUnknown_var& iNamed, const CATListValCATUnicodeString&,
                       const CATListValCATBaseUnknown_var&, bool* obChanged, std::vector<int>* opChanged) {
  LastGateRead().items = Keys(iItems);
  LastGateRead().named = Keys(iNamed);
  *obChanged = LastGateRead().bChanged;
  if (opChanged) opChanged->clear();
  return S_OK;
}

std::set<std::string> Functions(const char* const* iList) {
  std::set<std::string> functions;
  for (const char* const* f = iList; *f; ++f) functions.insert(*f);
  return functions;
}

// The request functions the add-in can send are those the change gate knows: each changes the
// PDM through the gate, is read before it is written in its own action, or only reads, and the
// communication component sends no other (a request naming another is refused before anything
// goes out). None of those that only read is one the PDM service may change its state for, and
// every one of those the service may change its state for is one the add-in knows to change.
TEST_F(CommRequestWireTest, EveryFunctionTheAddInSendsIsKnownToChangeOrToRead) {
  const std::set<std::string> gated = Functions(QKTChangeGate::GatedFunctions());
  const std::set<std::string> elsewhere = Functions(QKTChangeGate::FunctionsReadElsewhere());
  const std::set<std::string> reading = Functions(QKTChangeGate::ReadingFunctions());
  std::set<std::string> sendable;
  for (const std::set<std::string>* list : {&gated, &elsewhere, &reading})
    for (const std::string& function : *list) {
      EXPECT_TRUE(sendable.insert(function).second) << function << " is in two lists";
      EXPECT_TRUE(QKTChangeGate::IsKnownRequest(Head(function) + kTail)) << function;
    }
  for (const std::string& function : reading) EXPECT_EQ(pdmserver::PdmChangingFunctions().count(function), 0u) << function;
  for (const std::string& function : pdmserver::PdmChangingFunctions())
    EXPECT_EQ(gated.count(function) + elsewhere.count(function), 1u) << function;
  // Functions the writer's operations name that change the PDM, each known as such.
  for (const char* function : {"updateSubCmpRels", "createNewMinorObjects", "execute", "dynamicInvoke",
                               "contextCreateItem", "checkIn", "updateItem"})
    EXPECT_EQ(gated.count(function) + elsewhere.count(function), 1u) << function;

  // A request naming a function nobody classified, alone or after a known one, is refused on the
  // wire before anything goes out.
  Start(false);
  QKTECommunicationServicesOnComm* pComm =
      dynamic_cast<QKTECommunicationServicesOnComm*>(static_cast<QKTICommunicationServices*>(m_spComm));
  ASSERT_TRUE(pComm != nullptr);
  for (const std::string& request :
       {Head("renameEverything") + kTail,
        Head("query") + "</function><function name=\"renameEverything\" information=\"-\">" + kTail}) {
    SCOPED_TRACE(request);
    EXPECT_FALSE(QKTChangeGate::IsKnownRequest(request));
    CATIDOMDocument_var spResponse;
    const HRESULT hr = pComm->StartSoapRequest("Query", request, &spResponse, 0, NULL);
    EXPECT_EQ(AttachedMessageId(hr), kPreconditionMessageId) << AttachedMessage(hr);
    EXPECT_EQ(AttachedParameter(hr), "QKTChangeGate::IsKnownRequest(iusRequestXml)");
    EXPECT_TRUE(m_Server.Received().empty());
  }
}

// A request of the gate's sent past it fails before anything goes out, and one sent through it
// goes out only when the gate's read found none of its items changed, on every way a request
// leaves: the external client program, the in-process client, and the service's "invoke". The
// read is of the items the request changes (a relation: its left object) and of those it only
// names; a change of which nothing can be read is not sent.
class CommChangeGateWireTest : public CommRequestWireTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CommChangeGateWireTest, ChangeRequestsGoOutOnlyThroughTheChangeGate) {
  const std::set<std::string> gated = Functions(QKTChangeGate::GatedFunctions());
  Start(GetParam());
  PdmRule any;
  for (const std::string& operation : pdmserver::OperationNames()) {
    if (operation == "login" || operation == "logout") continue;
    any.operation = operation;
    any.returnText = Answer("x", "");
    m_Server.AddRule(any);
  }
  QKTDialogObjContainer Changed;
  ASSERT_EQ(S_OK, Changed.AddStringAttribute("name", "Washer"));
  QKTDialogObjContainer NewItem;
  ASSERT_EQ(S_OK, NewItem.SetClass("Doc"));
  ASSERT_EQ(S_OK, NewItem.AddStringAttribute("name", "Plan"));
  CATListValCATBaseUnknown_var Objects, Mixed;
  Objects.Append(m_spPart);
  Mixed.Append(m_spRel);
  Mixed.Append(m_spDoc);
  CATIDOMDocument_var spResponse;
  struct Row {
    const char* function;
    QKTChangeGate::Action action;
    CATListValCATBaseUnknown_var nodes, named;
    std::function<HRESULT()> call;
    std::vector<std::string> items, namedItems;  // as the gate reads them
    bool externalOnly = false;  // the service has no operation of its own for it: only the program sends it
  };
  CATListValCATBaseUnknown_var Doc;
  Doc.Append(m_spDoc);
  const std::vector<Row> rows = {
      {"updateItem", QKTChangeGate::ChangeAttributes, Objects, {}, [&] { return m_spComm->UpdateItem(m_spPart, Changed, &spResponse); }, {"P-1"}, {}},
      {"revise", QKTChangeGate::Revise, Objects, {}, [&] { return m_spComm->Revise(Objects, &spResponse); }, {"P-1"}, {}, true},
      {"delete", QKTChangeGate::Delete, Mixed, {}, [&] { return m_spComm->Delete(Mixed, &spResponse); }, {"P-1", "D-1"}, {}},
      {"delete", QKTChangeGate::Delete, Doc, {}, [&] { return m_spComm->Delete(m_spDoc, &spResponse); }, {"D-1"}, {}},
      {"createRelation", QKTChangeGate::AddRelation, Objects, Doc,
       [&] { return m_spComm->CreateRelation("PartDoc", m_spPart, m_spDoc, QKTDialogAttributeList(), &spResponse); },
       {"P-1"}, {"D-1"}},
      {"promote", QKTChangeGate::Promote, Objects, {}, [&] { return m_spComm->Promote(Objects, &spResponse); }, {"P-1"}, {}, true},
      {"delNewestFileOfBusObj", QKTChangeGate::DeleteNewestFile, Objects, {},
       [&] { return m_spComm->DeleteNewestFileOfBusinessObject(Objects, &spResponse); }, {"P-1"}, {}, true},
      {"updateSubCmpRels", QKTChangeGate::UpdateStructure, Objects, {},
       [&] { return m_spComm->UpdateSubCmpRels(QKTIPdmObjNode_var(m_spPart), &spResponse, "P-1"); }, {"P-1"}, {}, true},
      {"execute", QKTChangeGate::Execute, Objects, {},
       [&] { return m_spComm->Execute(QKTINodeAttributes_var(m_spPart), QKTDialogObjContainer(), &spResponse); }, {"P-1"}, {}, true},
      // Through the service's "invoke": a new item below the loaded part.
      {"contextCreateItem", QKTChangeGate::AddRelation, Objects, {},
       [&] { return m_spComm->ContextCreateItem(QKTINodeAttributes_var(m_spPart), NewItem); }, {"P-1"}, {}},
  };
  std::set<std::string> covered;
  const QKTChangeGate::Reader previous = QKTChangeGate::SetReader(&RecordGateRead);
  m_GateHeldOpen.Close();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.function);
    covered.insert(row.function);
    // Past the gate: refused before anything is written to the service.
    const HRESULT hrPast = row.call();
    EXPECT_TRUE(FAILED(hrPast));
    EXPECT_EQ(AttachedMessageId(hrPast), kPreconditionMessageId) << AttachedMessage(hrPast);
    EXPECT_EQ(AttachedParameter(hrPast), "QKTChangeGate::IsOpen()");
    EXPECT_TRUE(m_Server.Received().empty());
    // Through the gate, whose read found a change: nothing goes either.
    LastGateRead() = GateRead();
    LastGateRead().bChanged = true;
    bool bSent = true;
    EXPECT_EQ(S_OK, QKTChangeGate::Send(row.action, row.nodes, row.call, &bSent, row.named.Size() ? &row.named : nullptr));
    EXPECT_FALSE(bSent);
    EXPECT_EQ(LastGateRead().items, row.items);
    EXPECT_EQ(LastGateRead().named, row.namedItems);
    EXPECT_TRUE(m_Server.Received().empty());
    // Through the gate without anything it could read: nothing goes, and nothing is read.
    LastGateRead() = GateRead();
    for (const CATListValCATBaseUnknown_var& unreadable : {CATListValCATBaseUnknown_var(), [] {
           CATListValCATBaseUnknown_var none;
           none.Append(CATBaseUnknown_var());
           return none;
         }()}) {
      bSent = true;
      const HRESULT hrUnread = QKTChangeGate::Send(row.action, unreadable, row.call, &bSent);
      EXPECT_EQ(AttachedMessageId(hrUnread), kPreconditionMessageId) << AttachedMessage(hrUnread);
      EXPECT_FALSE(bSent);
      EXPECT_TRUE(LastGateRead().items.empty());
      EXPECT_TRUE(m_Server.Received().empty());
    }
    // Through the gate, whose read found nothing changed: the request goes, once, and the gate
    // is closed again after it (the in-process client refuses what only the program sends).
    LastGateRead().bChanged = false;
    const HRESULT hrSent = QKTChangeGate::Send(row.action, row.nodes, row.call, &bSent, row.named.Size() ? &row.named : nullptr);
    EXPECT_FALSE(QKTChangeGate::IsOpen());
    std::vector<pdmserver::PdmReceivedRequest> received;
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received())
      if (request.operation != "login") received.push_back(request);  // the invoke's own session
    if (row.externalOnly && !GetParam()) {
      EXPECT_EQ(AttachedMessageId(hrSent), "QKTMessageUtil.ActionNeedsExternalSoapClient_1171") << AttachedMessage(hrSent);
      EXPECT_TRUE(received.empty());
      m_Server.ClearReceived();
      continue;
    }
    EXPECT_EQ(hrSent, S_OK) << AttachedMessage(hrSent);
    EXPECT_TRUE(bSent);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(pdmserver::FunctionNameOf(received[0].Part("request").value_or("")), row.function);
    m_Server.ClearReceived();
  }
  // A request that names a gated function after another is held as one that names it first.
  QKTECommunicationServicesOnComm* pComm =
      dynamic_cast<QKTECommunicationServicesOnComm*>(static_cast<QKTICommunicationServices*>(m_spComm));
  ASSERT_TRUE(pComm != nullptr);
  const std::string twoFunctions =
      Head("query") + "</function><function information=\"-\" name=\"delete\"><o><a name=\"key\">P-1</a></o>" + kTail;
  EXPECT_TRUE(QKTChangeGate::IsGatedRequest(twoFunctions));
  const HRESULT hrTwo = pComm->StartSoapRequest("Query", twoFunctions, &spResponse, 0, NULL);
  EXPECT_EQ(AttachedParameter(hrTwo), "QKTChangeGate::IsOpen()") << AttachedMessage(hrTwo);
  EXPECT_TRUE(m_Server.Received().empty());
  // The gate reads a request as the service does, with the XML parser: blanks or a line end
  // around "=", quotes of either kind, or a prefix on the element change nothing of the function
  // the service carries out, and the request is held as that function. A text that is no XML
  // document is known to nobody and refused.
  const std::string kItem = "<o><a name=\"key\">P-1</a></o>";
  for (const auto& [request, function] : std::vector<std::pair<std::string, std::string>>{
           {"<request customization=\"Std\"><function name = \"updateItem\" information=\"-\">" + kItem + kTail,
            "updateItem"},
           {"<request customization=\"Std\"><function information=\"-\" name\n=\t'delete'>" + kItem + kTail, "delete"},
           {"<request xmlns:q=\"urn:q\"><q:function name=\"revise\">" + kItem + "</q:function></request>", "revise"}}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(pdmserver::FunctionNameOf(request), function);
    EXPECT_TRUE(QKTChangeGate::IsGatedRequest(request));
    const HRESULT hr = pComm->StartSoapRequest("Query", request, &spResponse, 0, NULL);
    EXPECT_EQ(AttachedParameter(hr), "QKTChangeGate::IsOpen()") << AttachedMessage(hr);
    EXPECT_TRUE(m_Server.Received().empty());
  }
  const std::string unreadable = Head("query") + "<o>" + kTail;
  EXPECT_FALSE(QKTChangeGate::IsKnownRequest(unreadable));
  const HRESULT hrUnreadable = pComm->StartSoapRequest("Query", unreadable, &spResponse, 0, NULL);
  EXPECT_EQ(AttachedParameter(hrUnreadable), "QKTChangeGate::IsKnownRequest(iusRequestXml)")
      << AttachedMessage(hrUnreadable);
  EXPECT_TRUE(m_Server.Received().empty());
  // A function read before it is written elsewhere goes out only with the proof of that read: a
  // check-in, the update's write of file data and an upload sent by no action that read are
  // refused before anything goes out; with the proof they go (an upload's, with the proof, in the
  // transfer tests). A read of file data needs none.
  CATListValCATBaseUnknown_var FileNodes;
  FileNodes.Append(m_spDoc);
  const auto FileData = [&](const char* iInformation) {
    return m_spComm->UpdatePdmFileData(&FileNodes, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                       CATListValCATUnicodeString(), &spResponse, iInformation, NULL);
  };
  struct Unread {
    const char* function;
    std::function<HRESULT()> call;
    const char* condition;
  };
  const std::string local = m_Work.File("upload.CATPart");
  ASSERT_TRUE(WriteTextFile(local, "a file"));
  for (const Unread& row : std::vector<Unread>{
           {"checkIn", [&] { return m_spComm->CheckIn(Objects, &spResponse); },
            "QKTChangeGate::IsReadBeforeSent(iusRequestXml)"},
           {"updatePdmFileData", [&] { return FileData("UpdateBeforeFileUpload"); },
            "QKTChangeGate::IsReadBeforeSent(iusRequestXml)"},
           {"updatePdmFileData", [&] { return FileData("UpdateAfterFileUpload"); },
            "QKTChangeGate::IsReadBeforeSent(iusRequestXml)"},
           {"upload", [&] { return m_spComm->Upload(local.c_str(), m_spDoc); },
            "QKTChangeGate::IsReadBeforeSent(\"upload\")"}}) {
    SCOPED_TRACE(row.function);
    const HRESULT hrUnread = row.call();
    EXPECT_EQ(AttachedMessageId(hrUnread), kPreconditionMessageId) << AttachedMessage(hrUnread);
    EXPECT_EQ(AttachedParameter(hrUnread), row.condition);
    EXPECT_TRUE(m_Server.Received().empty());
    if (std::string(row.function) == "upload") continue;
    {
      QKTChangeGate::ReadMade read({row.function});
      const HRESULT hrRead = row.call();
      EXPECT_EQ(hrRead, S_OK) << AttachedMessage(hrRead);
    }
    bool bWent = false;
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received())
      bWent = bWent || request.operation == row.function ||
              pdmserver::FunctionNameOf(request.Part("request").value_or("")) == row.function;
    EXPECT_TRUE(bWent);
    m_Server.ClearReceived();
  }
  EXPECT_EQ(FileData(""), S_OK);
  m_Server.ClearReceived();
  QKTChangeGate::SetReader(previous);
  EXPECT_EQ(covered, gated);
}

INSTANTIATE_TEST_SUITE_P(EverySendPath, CommChangeGateWireTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& iInfo) {
                           return std::string(iInfo.param ? "ExternalClient" : "InProcessClient");
                         });

}  // namespace
