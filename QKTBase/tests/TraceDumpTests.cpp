// Trace dumps of PDM nodes, their attributes and relations, rep trees, lists, keyed tables,
// paths and features: golden texts over a small graph and a small part, the silent run with
// tracing off, and the failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIProduct.h"
#include "CATISpecObject.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATOmbObject.h"
#include "CATPathElement.h"
#include "CATSession.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableFileStructureInfoAttribute.h"
#include "QKTHashTableNvSetAttribute.h"
#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableStringListAttribute.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPartInstanceInfo.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTSchemaUtil.h"
#include "QKTSpecObjectTraceUtil.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphNodes.h"
#include "TSTInterfaceStubs.h"
#include "TraceDumpTestSupport.h"
#include "TSTSchema.h"

using qkt_trace_test::TraceFixture;

// ---- Rep node doubles ---------------------------------------------------------------------

// A rep node that shows its text (or fails to), has children and leads to a PDM node.
class TSTTraceRepNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  // Makes a rep node without children or PDM node; a test adds those afterwards through the public
  // members.
  static CATBaseUnknown_var Create(const std::string& iDisplay, bool iDisplayFails = false) {
    TSTTraceRepNode* p = new TSTTraceRepNode();
    p->m_Display = iDisplay;
    p->m_bDisplayFails = iDisplayFails;
    CATBaseUnknown_var sp(p);
    // The new object starts with one reference and the handle adds its own. Giving up the first
    // leaves the handle as sole owner; without this the object would never be freed.
    p->Release();
    return sp;
  }
  std::string m_Display;
  bool m_bDisplayFails = false;
  CATListValCATBaseUnknown_var m_Children;
  // May stay null: GetPdmNode then answers E_FAIL.
  CATBaseUnknown_var m_spPdmNode;
};
// The extension keeps no data of its own. Its answers come from the members of the TSTTraceRepNode
// it extends, so a test can change them after the interface was queried.
class TSTTraceERepNode : public TSTStubRepNode {
  CATDeclareClass
 public:
  // The cast holds because the extension is declared below as a data extension of TSTTraceRepNode.
  TSTTraceRepNode* Self() { return static_cast<TSTTraceRepNode*>(GetImpl()); }
  HRESULT GetDisplayString(CATUnicodeString* pusDisplayString) override {
    // Fails before writing, so the caller's string stays as it was.
    if (Self()->m_bDisplayFails) return E_FAIL;
    *pusDisplayString = Self()->m_Display.c_str();
    return S_OK;
  }
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pListOfRepNodes) override {
    *pListOfRepNodes = Self()->m_Children;
    return S_OK;
  }
  // The output is written even when the answer is a failure: it is then null. An object that does
  // not answer QKTIPdmNode also ends as a null handle in the assignment, and so counts as not
  // found. The found flag is optional.
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char, unsigned char* pbFound) override {
    *pspIPdmNode = Self()->m_spPdmNode;
    if (pbFound) *pbFound = !!*pspIPdmNode;
    return !*pspIPdmNode ? E_FAIL : S_OK;
  }
};
// The first two macros declare the object and its extension, and the TIE binds QKTIRepNode to the
// extension. Together they let a QKTIRepNode_var built from the object find the methods above.
CATImplementClass(TSTTraceRepNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTTraceERepNode, DataExtension, CATBaseUnknown, TSTTraceRepNode)
CATImplementTIE(QKTIRepNode, TSTTraceERepNode)

// A rep node container that hands out the rep nodes it was given.
class TSTTraceRepCont : public CATBaseUnknown {
  CATDeclareClass
 public:
  // A flat list in the order the test gives; the container does not walk the children of its rep
  // nodes.
  CATListValCATBaseUnknown_var m_Nodes;
};
class TSTTraceERepCont : public TSTStubRepNodeCont {
  CATDeclareClass
 public:
  HRESULT GetAllRepNodes(CATListValCATBaseUnknown_var* pListOfNodes) override {
    *pListOfNodes = static_cast<TSTTraceRepCont*>(GetImpl())->m_Nodes;
    return S_OK;
  }
};
CATImplementClass(TSTTraceRepCont, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTTraceERepCont, DataExtension, CATBaseUnknown, TSTTraceRepCont)
CATImplementTIE(QKTIRepNodeCont, TSTTraceERepCont)

// A node whose attributes a test chooses by data type, and whose key can fail.
class TSTTraceAttrNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  // The pairs are attribute name and data type, in the order in which the names are handed out. No
  // values are given, as GetStringAttributeValue makes them from the names.
  static CATBaseUnknown_var Create(const std::vector<std::pair<std::string, std::string>>& iAttrs,
                                   bool iKeyFails = false) {
    TSTTraceAttrNode* p = new TSTTraceAttrNode();
    p->m_Attrs = iAttrs;
    p->m_bKeyFails = iKeyFails;
    CATBaseUnknown_var sp(p);
    p->Release();
    return sp;
  }
  std::vector<std::pair<std::string, std::string>> m_Attrs;  // name and data type
  bool m_bKeyFails = false;
};
class TSTTraceEAttrNode : public TSTStubNodeAttributes {
  CATDeclareClass
 public:
  TSTTraceAttrNode* Self() { return static_cast<TSTTraceAttrNode*>(GetImpl()); }
  // The key is the same for every such node, which is why the failure test expects the line
  // "Key:D-1". A failing key does not affect the attribute methods.
  HRESULT GetKey(CATUnicodeString* pusKey) override {
    if (Self()->m_bKeyFails) return E_FAIL;
    *pusKey = "D-1";
    return S_OK;
  }
  // Appends to the list it gets, without emptying it first.
  HRESULT GetAllAttributeNames(CATListValCATUnicodeString* pNames) override {
    for (const auto& attr : Self()->m_Attrs) pNames->Append(attr.first.c_str());
    return S_OK;
  }
  // A name that is not in the list leaves the output untouched and still gives S_OK. Were a name
  // listed twice, the later data type would win.
  HRESULT GetAttributeDataType(const CATUnicodeString& iusAttrName, CATUnicodeString* pusDataType) override {
    for (const auto& attr : Self()->m_Attrs)
      if (iusAttrName == attr.first.c_str()) *pusDataType = attr.second.c_str();
    return S_OK;
  }
  // The value is built from the name, so a test can foretell it: attribute S has the value "v-S".
  HRESULT GetStringAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue, unsigned char,
                                  unsigned char) override {
    *pusAttrValue = "v-" + iusAttrName;
    return S_OK;
  }
};
CATImplementClass(TSTTraceAttrNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTTraceEAttrNode, DataExtension, CATBaseUnknown, TSTTraceAttrNode)
CATImplementTIE(QKTINodeAttributes, TSTTraceEAttrNode)

namespace {
namespace trace_dump_tests {

// A small schema with one object class, Part, and one relation class, Uses, that joins Part to
// Part. Make looks up these two names, so renaming a class here means changing it there too.
const std::string kSchema = tst::TestSchema(tst::StdRelClassSchemaHead(), R"(
    <form name="Login"/>
    <object name="Part" displayName="Part" icon="p.bmp">
      <description><descAttribute name="Key"/><descAttribute name="Name"/></description>
    </object>
    <relation name="Uses" displayName="Uses" icon="u.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="Uses" displayName="Uses"/>
      <rightToLeftRelationship name="UsedIn" displayName="UsedIn"/>
      <leftObject name="Part"/>
      <rightObject name="Part"/>
      <description><descAttribute name="Key"/></description>
    </relation>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
)");

// The assembly: every kind of attribute, an object attribute holding a nested object, the
// client-side state list.
const char* const kAssembly =
    "<o><a name=\"Key\">A-1</a><a name=\"Class\">Part</a><a name=\"Name\">Frame &amp; arm</a>"
    "<a name=\"Colors\" type=\"GenericSimpleList\"><v>red</v><v>green</v></a>"
    "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktVersion\">3</v><v name=\"QktIsEditAllowed\">true</v>"
    "<v name=\"CatiaFileName\">Frame.CATProduct</v></a>"
    "<a name=\"Sizes\" type=\"GenericTable\"><v row=\"0\">1</v><v row=\"0\">2</v><v row=\"0\">3</v>"
    "<v row=\"1\">4</v><v row=\"1\">5</v><v row=\"1\">6</v></a>"
    "<a name=\"Maker\" type=\"GenericObject\"><o><a name=\"Key\">M-9</a><a name=\"Class\">Maker</a>"
    "<a name=\"City\">Ulm</a></o></a>"
    "<a name=\"Empty\" type=\"GenericSimpleList\"/>"
    "</o>";
// The key B-2 comes back as RightShip in kUses and as the key that MakeGraph passes to Make; the
// three have to agree for the relation to match its bolt.
const char* const kBolt =
    "<o><a name=\"Key\">B-2</a><a name=\"Class\">Part</a><a name=\"Name\">Bolt</a>"
    "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktVersion\">1</v>"
    "<v name=\"QktIsEditAllowed\">true</v></a></o>";
// LeftShip and RightShip hold the keys A-1 and B-2, the same objects that MakeGraph sets as left
// and right, so this relation agrees with itself.
const char* const kUses =
    "<r><a name=\"Key\">R-3</a><a name=\"RelClass\">Uses</a><a name=\"LeftShip\">A-1</a>"
    "<a name=\"RightShip\">B-2</a>"
    "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktActionIndex\">0</v></a></r>";
// A relation whose left key names the bolt while it holds the assembly.
const char* const kStale =
    "<r><a name=\"Key\">R-4</a><a name=\"RelClass\">Uses</a><a name=\"LeftShip\">B-2</a>"
    "<a name=\"RightShip\">B-2</a>"
    "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktActionIndex\">0</v></a></r>";

// Instantiates a component by the name of its late type. On failure the test is marked as failed
// and a null handle comes back; EXPECT is used because ASSERT cannot leave a function that returns
// a value.
CATBaseUnknown_var Create(const char* iLateType) {
  CATBaseUnknown* pNode = nullptr;
  EXPECT_EQ(S_OK, CATInstantiateComponent(iLateType, IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
  CATBaseUnknown_var spNode(pNode);
  // The instantiation hands over a reference and the handle holds another, so the first is given
  // up here.
  if (pNode) pNode->Release();
  return spNode;
}

// Fixture for the dumps of the PDM graph. SetUp prepares the environment, schema and graph
// container; a test then calls MakeGraph, MakeRepTree if it needs rep nodes, and Trace last, so
// that the capture holds the dumps alone.
class TraceDumpTest : public TraceFixture {
 protected:
  void SetUp() override {
    TraceFixture::SetUp();
    ASSERT_TRUE(m_Folder.Ok());
    const std::string xmap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(xmap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", xmap);
    WriteTextFile(m_Folder.File("schema.xml"), kSchema);
    // The file is written before the variable points to it, and both come before MakeGraph, whose
    // nodes look up their schema classes.
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    // The session's PDM graph: it makes the nested objects of object attributes and finds
    // the nodes of the test by key.
    m_spGraph = TSTGraphCont::Create();
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
  }
  void TearDown() override {
    TSTGlobalOnFrame::Reset();
    static_cast<TSTGraphCont*>(m_spGraph.GetPointer())->m_Nodes.clear();
    // The relations are removed while m_Nodes still holds the nodes; clearing the list first would
    // leave this loop nothing to walk.
    for (const CATBaseUnknown_var& spNode : m_Nodes) (void)QKTINodeRelations_var(spNode)->RemoveAllRels(NULL);
    m_Nodes.clear();
    (void)Delete_Session("test");  // always succeeds
    TraceFixture::TearDown();
  }
  // A node of the late type bound to the element of the XML text.
  CATBaseUnknown_var Make(const char* iLateType, const char* iKey, const char* iXml) {
    CATBaseUnknown_var spNode = Create(iLateType);
    QKTINodeAttributes_var spAttrs(spNode);
    // A late type that does not answer QKTINodeAttributes is caught here, before the handle is
    // used.
    EXPECT_FALSE(!spAttrs);
    EXPECT_EQ(S_OK, spAttrs->SetKey(iKey));
    CATUnicodeString usXml(iXml);
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    CATIDOMElement_var spRoot;
    EXPECT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
    const HRESULT hr = spAttrs->SetXmlElement(spRoot);
    EXPECT_EQ(S_OK, hr) << iKey << ": " << AttachedMessage(hr);
    // The node was given an element of this document, so the fixture keeps the document as well as
    // the node.
    m_Docs.push_back(spDoc);
    m_Nodes.push_back(spNode);
    // Entered under the same key that was set on the node, so a lookup in the graph by A-1 gives
    // the node whose key is A-1.
    static_cast<TSTGraphCont*>(m_spGraph.GetPointer())->m_Nodes[iKey] = spNode;
    // The schema definition behind the node, as the graph gives it to the nodes it merges.
    QKTIPdmObjNode_var spObj(spNode);
    QKTIPdmRelNode_var spRel(spNode);
    // The two handles tell the kinds of node apart: a query for an interface the node does not
    // answer leaves its handle null. An object node is given the class Part and a relation node
    // the class Uses.
    if (!!spObj) {
      QKTSchemaObject* pSchemaObject = NULL;
      EXPECT_TRUE(SUCCEEDED(QKTSchemaUtil::GetSchemaObjectPtr("Part", &pSchemaObject)));
      EXPECT_EQ(S_OK, spObj->SetSchemaObjectPtr(pSchemaObject));
    } else if (!!spRel) {
      QKTSchemaRelation* pSchemaRelation = NULL;
      EXPECT_TRUE(SUCCEEDED(QKTSchemaUtil::GetSchemaRelationPtr("Uses", &pSchemaRelation)));
      EXPECT_EQ(S_OK, spRel->SetSchemaRelationPtr(pSchemaRelation));
    }
    return spNode;
  }
  // The graph: assembly A-1 uses bolt B-2 through relation R-3.
  void MakeGraph() {
    // The objects are made before the relations, because each relation takes the handles of its
    // left and right object.
    m_Asm = Make("QKTPdmObjNode", "A-1", kAssembly);
    m_Bolt = Make("QKTPdmObjNode", "B-2", kBolt);
    m_Uses = Make("QKTPdmRelNode", "R-3", kUses);
    QKTIPdmRelNode_var spRel(m_Uses);
    ASSERT_EQ(S_OK, spRel->SetLeftObject(QKTIPdmObjNode_var(m_Asm)));
    ASSERT_EQ(S_OK, spRel->SetRightObject(QKTIPdmObjNode_var(m_Bolt)));
    // The stored keys and the held objects differ on purpose here: LeftShip says B-2, while the
    // left object set below is the assembly A-1.
    m_Stale = Make("QKTPdmRelNode", "R-4", kStale);
    QKTIPdmRelNode_var spStale(m_Stale);
    ASSERT_EQ(S_OK, spStale->SetLeftObject(QKTIPdmObjNode_var(m_Asm)));
    ASSERT_EQ(S_OK, spStale->SetRightObject(QKTIPdmObjNode_var(m_Bolt)));
  }
  // The rep tree: Root with children A (with child A1) and B.
  void MakeRepTree() {
    m_Root = TSTTraceRepNode::Create("Root");
    CATBaseUnknown_var a = TSTTraceRepNode::Create("A"), a1 = TSTTraceRepNode::Create("A1"),
                       b = TSTTraceRepNode::Create("B");
    static_cast<TSTTraceRepNode*>(a.GetPointer())->m_Children.Append(a1);
    TSTTraceRepNode* root = static_cast<TSTTraceRepNode*>(m_Root.GetPointer());
    root->m_Children.Append(a);
    root->m_Children.Append(b);
    // B is the one rep node that leads to a PDM node. MakeGraph has to run before this, or m_Bolt
    // is still null and B shows nothing.
    static_cast<TSTTraceRepNode*>(b.GetPointer())->m_spPdmNode = m_Bolt;
    // The flat list follows the tree from the top down: Root, A, A1, B. The list counts from 1, so
    // B is entry 4, which the rep tree test relies on.
    m_RepNodes.Append(m_Root);
    m_RepNodes.Append(a);
    m_RepNodes.Append(a1);
    m_RepNodes.Append(b);
  }

  // Declared first, so it is constructed before the other members of this class and destroyed
  // after them.
  TSTFrameScope m_Frame;
  CATBaseUnknown_var m_spGraph;
  TempFolder m_Folder;
  // Declared before the node handles, so the documents are released after the handles to the nodes
  // that were given their elements.
  std::vector<CATIDOMDocument_var> m_Docs;
  std::vector<CATBaseUnknown_var> m_Nodes;
  CATBaseUnknown_var m_Asm, m_Bolt, m_Uses, m_Stale, m_Root;
  CATListValCATBaseUnknown_var m_RepNodes;
};

// Every dump of nodes, relations, lists and tables over the graph.
void DumpNodes(const CATBaseUnknown_var& iAsm, const CATBaseUnknown_var& iBolt, const CATBaseUnknown_var& iUses,
               const CATBaseUnknown_var& iStale, std::vector<HRESULT>& oResults) {
  // The list mixes object nodes with a relation node, so the list dumps meet both kinds. Dumps
  // that return an HRESULT add it to oResults in call order; those that return nothing are checked
  // by their text alone.
  CATListValCATBaseUnknown_var nodes;
  nodes.Append(iAsm);
  nodes.Append(iUses);
  nodes.Append(iBolt);
  oResults.push_back(QKTTraceUtil::PrintQktPdmNodeList(nodes));
  oResults.push_back(QKTTraceUtil::PrintP0QktInfoAttributes(QKTIPdmNode_var(iAsm)));
  // A null node is not an error for this dump: the golden test expects S_OK for every collected
  // result, this one included.
  oResults.push_back(QKTTraceUtil::PrintP0QktInfoAttributes(QKTIPdmNode_var()));
  oResults.push_back(QKTTraceUtil::PrintQktAttributes(iBolt, 2));
  oResults.push_back(QKTTraceUtil::PrintQktRelations(iAsm));
  // The same dump is taken from the object's side and then from the relation's side.
  oResults.push_back(QKTTraceUtil::PrintQktRelations(iUses));
  oResults.push_back(QKTTraceUtil::PrintQktNodeKey(iBolt));
  QKTTraceUtil::PrintNodeStrings(nodes, "node strings:");
  QKTTraceUtil::PrintPdmNodeListInfo(nodes, "pdm nodes:");
  QKTTraceUtil::PrintPdmNodeInfo(QKTIPdmNode_var(iUses), "relation:");
  QKTTraceUtil::PrintPdmNodeInfo(QKTIPdmNode_var(iStale), "stale relation:");
  oResults.push_back(QKTTraceUtil::PrintAllPdmNodes());
  oResults.push_back(QKTTraceUtil::PrintGlobalPdmNodeContainerContent());

  // The empty string in the middle still has to take its place in the list, and the ampersand is
  // plain text here, not XML.
  CATListValCATUnicodeString strings;
  strings.Append("alpha");
  strings.Append("");
  strings.Append("a & b");
  QKTTraceUtil::PrintStringList(strings);
  CATListValQKTNodeRelationInfo relationInfos;
  relationInfos.Append(QKTNodeRelationInfo("Uses", "LEFT_TO_RIGHT"));
  // Drawing is no class of the test schema, and this entry runs in the other direction than the
  // first.
  relationInfos.Append(QKTNodeRelationInfo("Drawing", "RIGHT_TO_LEFT"));
  QKTTraceUtil::PrintNodeRelationInfoList(relationInfos);
  CATListValQKTPartInstanceInfo instanceInfos;
  for (const char* name : {"P.1", "P.2", "P.3"}) {
    QKTPartInstanceInfo info;
    info.SetInstanceInfo("P", name);
    instanceInfos.Append(info);
  }
  oResults.push_back(QKTTraceUtil::PrintPartInstanceInfoList(instanceInfos));

  // The table is given the hash and compare functions of its entry type. It holds the addresses of
  // the entries, which are locals here, so they have to live until the last dump of the table.
  CATHashTabQKTHashTableStringAttribute table(&QKTHashTableStringAttribute::Hash, &QKTHashTableStringAttribute::Compare);
  QKTHashTableStringAttribute first("k1", "v1"), second("k2", "v2");
  table.Insert(&first);
  table.Insert(&second);
  // Printed once with the flag set and once with it clear, so the golden text covers both forms.
  QKTTraceUtil::PrintHashTable(table, 1);
  QKTTraceUtil::PrintHashTable(table, 0);
  CATHashTabQKTHashTableStringAttribute empty(&QKTHashTableStringAttribute::Hash, &QKTHashTableStringAttribute::Compare);
  QKTTraceUtil::PrintHashTable(empty, 0);
  CATHashTabQKTHashTableStringListAttribute lists(&QKTHashTableStringListAttribute::Hash,
                                                  &QKTHashTableStringListAttribute::Compare);
  // The entry owns its list of values; GetValuesPtr gives access to it, and the values are added
  // in place before the entry goes into the table.
  QKTHashTableStringListAttribute colors("colors");
  colors.GetValuesPtr()->Append("red");
  colors.GetValuesPtr()->Append("green");
  lists.Insert(&colors);
  QKTTraceUtil::PrintHashTable(lists, 1);

  CATHashTabQKTHashTableNvSetAttribute sets(&QKTHashTableNvSetAttribute::Hash, &QKTHashTableNvSetAttribute::Compare);
  // Both sets use the name Mass with different values, so a mix-up between the entries would show
  // in the text.
  QKTHashTableNvSetAttribute bolt("Bolt.1"), nut("Nut.1");
  (void)bolt.SetValue("Mass", "2");  // a new name is always added
  (void)nut.SetValue("Mass", "1");   // a new name is always added
  sets.Insert(&bolt);
  sets.Insert(&nut);
  QKTTraceUtil::PrintHashTable(sets);
  CATHashTabQKTHashTableFileStructureInfoAttribute files(&QKTHashTableFileStructureInfoAttribute::Hash,
                                                         &QKTHashTableFileStructureInfoAttribute::Compare);
  QKTHashTableFileStructureInfoAttribute frame("A-1", "Frame.CATProduct"), boltFile("B-2", "Bolt.CATPart");
  files.Insert(&frame);
  files.Insert(&boltFile);
  QKTTraceUtil::PrintHashTable(files, 1);
  QKTTraceUtil::PrintHashTable(files, 0);
  // A default-made entry: the dump has to cope with an instance info in which nothing was set.
  CATListValQKTPartToPartRelInstanceInfo relInstances;
  relInstances.Append(QKTPartToPartRelInstanceInfo());
  oResults.push_back(QKTTraceUtil::PrintRelationInstanceInfoList(relInstances));
}

TEST_F(TraceDumpTest, NodesRelationsListsAndTablesPrintTheirGoldenText) {
  MakeGraph();
  // Switched on after the graph is built: Trace starts with an empty capture, so nothing printed
  // while building can enter the golden text.
  Trace("ON");
  std::vector<HRESULT> results;
  DumpNodes(m_Asm, m_Bolt, m_Uses, m_Stale, results);
  // The attached message is added to the report, as the bare number of a failed HRESULT says
  // little.
  for (HRESULT hr : results) EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  ExpectGolden("nodes.txt");
}

TEST_F(TraceDumpTest, RepTreesAndRepNodeListsPrintTheirGoldenText) {
  MakeGraph();
  MakeRepTree();
  Trace("ON");
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintQktRepTree(m_Root, 0));
  // The same tree again, entered at depth 2 instead of 0.
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintQktRepTree(m_Root, 2));
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintQktRepNodeList(m_RepNodes));
  CATBaseUnknown_var spCont(new TSTTraceRepCont());
  spCont->Release();
  // Gets the same flat list as the list dump above, so both print the same four rep nodes.
  static_cast<TSTTraceRepCont*>(spCont.GetPointer())->m_Nodes = m_RepNodes;
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintRepNodeContainerContent(QKTIRepNodeCont_var(spCont)));
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintDisplayString(QKTIRepNode_var(m_Root)));
  // Entry 4 is B, the rep node that shows the bolt; the others lead to no PDM node, and GetPdmNode
  // would fail on them.
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintPdmNodeAttributes(QKTIRepNode_var(m_RepNodes[4])));
  ExpectGolden("reptree.txt");
}

TEST_F(TraceDumpTest, WithTracingOffTheDumpsPrintNothingAndReturnTheSame) {
  MakeGraph();
  Trace("ON");
  std::vector<HRESULT> on;
  DumpNodes(m_Asm, m_Bolt, m_Uses, m_Stale, on);
  Trace("OFF");
  std::vector<HRESULT> off;
  DumpNodes(m_Asm, m_Bolt, m_Uses, m_Stale, off);
  // Compares the number of results as well as each value, so a dump may neither skip a step nor
  // change its answer when tracing is off.
  EXPECT_EQ(on, off);
  // Trace("OFF") restarted the capture, so the text of the first run does not count here.
  EXPECT_EQ("", Output());

  // A failure is reported the same way, silently.
  MakeRepTree();
  // The bolt becomes the third child of Root, behind A and B. It is a PDM node that does not
  // answer QKTIRepNode, so the walk fails when it reaches it.
  static_cast<TSTTraceRepNode*>(m_Root.GetPointer())->m_Children.Append(m_Bolt);  // no rep node
  const HRESULT hr = QKTTraceUtil::PrintQktRepTree(m_Root, 0);
  EXPECT_THAT(hr, FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_EQ("spIRepNodeOnDirectChild", AttachedParameter(hr, 0));
  // Parameter 2 names the source file of the dump that failed.
  EXPECT_EQ("QKTBase/QKTBaseUtils.m/src/QKTTraceUtil", AttachedParameter(hr, 2));
  EXPECT_EQ("", Output());
}

TEST_F(TraceDumpTest, FailuresStopTheDumpAfterWhatItPrinted) {
  MakeGraph();
  Trace("ON");
  // One failing call each: the dump to run, the message it must fail with, and the first parameter
  // of that message, which names the expression that failed.
  struct Case {
    const char* name;
    std::function<HRESULT()> dump;
    const char* msgId;
    const char* text;
  };
  // A rep node stands in for the wrong kind of object: it answers neither QKTIPdmNode nor
  // QKTINodeAttributes.
  const CATBaseUnknown_var notANode = TSTTraceRepNode::Create("X");
  // Its GetDisplayString answers E_FAIL, although it is a proper rep node.
  CATBaseUnknown_var failingRep = TSTTraceRepNode::Create("bad", true);
  const Case cases[] = {
      {"object list attribute",
       [&] { return QKTTraceUtil::PrintQktAttributes(TSTTraceAttrNode::Create({{"Refs", "GenericObjectList"}}), 0); },
       "AssertionFailedERR_1003", "FALSE"},
      {"key cannot be read", [&] { return QKTTraceUtil::PrintQktRelations(TSTTraceAttrNode::Create({}, true)); },
       "HResultFailedERR_1001", "spINodeAttributesOnQktNode->GetKey"},
      {"second entry no PDM node",
       [&] {
         // The bolt comes first, so the dump gets through one good entry before the second one
         // fails.
         CATListValCATBaseUnknown_var list;
         list.Append(m_Bolt);
         list.Append(notANode);
         return QKTTraceUtil::PrintQktPdmNodeList(list);
       },
       "NoInterfaceERR_1002", "spIPdmNode"},
      {"node without attributes", [&] { return QKTTraceUtil::PrintQktRelations(notANode); }, "NoInterfaceERR_1002",
       "spINodeAttributesOnQktNode"},
      {"rep node without display", [&] { return QKTTraceUtil::PrintQktRepTree(failingRep, 1); },
       "HResultFailedERR_1001", "spIRepNodeOnRepTreeRoot->GetDisplayString"},
      {"null rep tree root", [&] { return QKTTraceUtil::PrintQktRepTree(QKTIRepNode_var(), 0); },
       "NoInterfaceERR_1002", "spIRepNodeOnRepTreeRoot"},
      {"null container", [&] { return QKTTraceUtil::PrintRepNodeContainerContent(QKTIRepNodeCont_var()); },
       "NoInterfaceERR_1002", "spIRepNodeCont"},
  };
  for (const Case& c : cases) {
    // Empties the capture between the cases, so the output of one does not pile up on that of the
    // next.
    Clear();
    const HRESULT hr = c.dump();
    EXPECT_TRUE(FAILED(hr)) << c.name;
    EXPECT_THAT(hr, FailsWithMessageId(c.msgId)) << c.name;
    EXPECT_EQ(c.text, AttachedParameter(hr, 0)) << c.name;
  }

  // What was printed before the failure stays, a line begun stays open and takes the failure.
  Clear();
  (void)QKTTraceUtil::PrintQktAttributes(  // fails, as the case above shows
      TSTTraceAttrNode::Create({{"S", "GenericString"}, {"Refs", "GenericObjectList"}, {"T", "GenericString"}}), 1);
  // Three lines are expected for three attributes: the key, S, and the failure at Refs. T comes
  // after the failure and is not printed.
  const std::vector<std::string> lines = TraceLines();
  // An ASSERT, because the lines are indexed right below.
  ASSERT_EQ(3u, lines.size()) << Output();
  EXPECT_EQ("Key:D-1", lines[0]);
  EXPECT_EQ("\t1.: STRING: name:S value:v-S", lines[1]);
  // A result of 0 means that the line begins with this text. The comparison stops before the line
  // number, so moving code in the source file does not break the test.
  EXPECT_EQ(0u, lines[2].find("FALSE : assertion FAILED -> ERROR ( QKTBase/QKTBaseUtils.m/src/QKTTraceUtil : line "))
      << lines[2];

  Clear();
  CATListValCATBaseUnknown_var list;
  list.Append(m_Bolt);
  list.Append(notANode);
  list.Append(m_Asm);
  QKTTraceUtil::PrintPdmNodeListInfo(list, "");
  const std::vector<std::string> infoLines = TraceLines();
  // The bolt gives the first line and the failure the second. The assembly would have made a
  // third, so its absence shows that the dump stops at the bad entry. This dump returns nothing,
  // so the output is the place where the failure can be seen.
  ASSERT_EQ(2u, infoLines.size()) << Output();
  EXPECT_EQ(0u, infoLines[1].find("spIPdmNodeOnRelation == NULL_var -> ERROR ( QKTBase/QKTBaseUtils.m/src/QKTTraceUtil"))
      << infoLines[1];

  Clear();
  CATListValCATBaseUnknown_var repList;
  repList.Append(TSTTraceRepNode::Create("ok"));
  repList.Append(failingRep);
  (void)QKTTraceUtil::PrintQktRepNodeList(repList);  // fails on the second entry
  const std::vector<std::string> repLines = TraceLines();
  // One failure makes two lines here: PrintDisplayString reports the failed call behind the "2. "
  // it had begun, and then the list dump reports that PrintDisplayString failed.
  ASSERT_EQ(3u, repLines.size()) << Output();
  EXPECT_EQ("1. Rep Node:[ok]", repLines[0]);
  EXPECT_EQ(0u, repLines[1].find("2. spIRepNode->GetDisplayString : HRESULT FAILED")) << repLines[1];
  EXPECT_EQ(0u, repLines[2].find("PrintDisplayString : HRESULT FAILED")) << repLines[2];

  // A node whose key cannot be read leaves the begun line open for the failure line.
  Clear();
  (void)QKTTraceUtil::PrintQktRelations(TSTTraceAttrNode::Create({}, true));
  EXPECT_EQ(0u, Output().find("relations for node key: spINodeAttributesOnQktNode->GetKey : HRESULT FAILED"))
      << Output();
}

// ---- Paths and features -------------------------------------------------------------------

// A part whose product carries attributes of every kind: values, a list, a reference to a pad
// (twice, once in a list), a reference to itself, an external link into the nut and one into a
// document that is not loaded.
const char* const kPart =
    "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"BOLT\" displayName=\"Bolt body\">"
    " <SpecAttr name=\"Count\" type=\"Integer\" quality=\"in\" value=\"-3\"/>"
    " <SpecAttr name=\"Mass\" type=\"Real\" quality=\"out\" value=\"0.5\"/>"
    " <SpecAttr name=\"Label\" type=\"String\" value=\"M8\"/>"
    " <SpecAttr name=\"Sizes\" type=\"List of integer\"><Item value=\"3\"/><Item value=\"4\"/></SpecAttr>"
    " <SpecAttr name=\"None\" type=\"List of real\"/>"
    " <SpecAttr name=\"Pad\" type=\"SpecObject\" target=\"PAD\"/>"
    " <SpecAttr name=\"Parts\" type=\"List of SpecObject\"><Item target=\"PAD\"/><Item target=\"NOWHERE\"/></SpecAttr>"
    " <SpecAttr name=\"Self\" type=\"Component\" target=\"BOLT\"/>"
    " <SpecAttr name=\"Nut\" type=\"External\" document=\"Nut.CATPart\" binary=\"abcd\"/>"
    " <SpecAttr name=\"Gone\" type=\"External\" document=\"Gone.CATPart\"/>"
    " <SpecAttr name=\"Deep\" type=\"List of List of integer\"/>"
    " <Feature name=\"PAD\" displayName=\"Pad.1\"><SpecAttr name=\"Depth\" type=\"Real\" value=\"12.25\"/></Feature>"
    "</Product></Document>";
// The document that the bolt's external link Nut leads to. SetUp writes and opens it, whereas
// Gone.CATPart is neither written nor opened.
const char* const kNut =
    "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"NUT\">"
    "<SpecAttr name=\"Thread\" type=\"String\" value=\"M8\"/></Product></Document>";
// Its one instance refers to the bolt by file name and by the part number BOLT, which has to match
// the partNumber in kPart.
const char* const kAsm =
    "<Document type=\"CATProduct\" format=\"1\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    "</Product></Document>";

// Fixture for the dumps of features and paths. It loads real documents from a temporary folder
// instead of building a graph, and offers a golden comparison that does not depend on where that
// folder lies.
class FeatureDumpTest : public TraceFixture {
 protected:
  void SetUp() override {
    TraceFixture::SetUp();
    ASSERT_TRUE(m_Folder.Ok());
    // All three files are written before the first one is opened, because the assembly and the
    // bolt refer to other files by name.
    WriteTextFile(m_Folder.File("Bolt.CATPart"), kPart);
    WriteTextFile(m_Folder.File("Nut.CATPart"), kNut);
    WriteTextFile(m_Folder.File("Asm.CATProduct"), kAsm);
    CATDocument* pNut = nullptr;
    // The nut is opened in its own right, so that the bolt's external link leads to a loaded
    // document.
    ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(m_Folder.File("Nut.CATPart").c_str(), pNut));
    ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(m_Folder.File("Asm.CATProduct").c_str(), m_pAsm));
    ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(m_Folder.File("Bolt.CATPart").c_str(), m_pBolt));
    // The root product of the bolt part; its attributes are the ones listed in kPart.
    m_Bolt = m_pBolt->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product);
    ASSERT_FALSE(!m_Bolt);
  }
  void TearDown() override {
    // The layout goes before the session, as a test may have opened a window on one of the
    // session's documents.
    CATFrmLayout::DeleteLayout();
    (void)Delete_Session("test");  // always succeeds
    TraceFixture::TearDown();
  }
  // The stored path of a file name, as the dumps print it.
  std::string Stored(const std::string& iName) { return m_Folder.File(iName); }
  // The output with the folder's path replaced by "<folder>", so the golden text holds.
  std::string Portable() {
    std::string text = Output();
    // If the folder is /tmp/x, each /tmp/x in the text becomes "<folder>". The search starts over
    // after each replacement and ends, because the replacement does not contain the path.
    for (size_t at = text.find(m_Folder.Path()); at != std::string::npos; at = text.find(m_Folder.Path()))
      text.replace(at, m_Folder.Path().size(), "<folder>");
    return text;
  }
  // Used in place of ExpectGolden, which compares the raw output with its folder paths.
  void ExpectPortableGolden(const std::string& iName) {
    const std::string text = Portable();
    // The text was copied before the capture is emptied, so a later dump starts afresh while this
    // one is still compared in full.
    Clear();
    if (std::getenv("QKT_WRITE_GOLDEN")) {
      ASSERT_TRUE(WriteTextFile(qkt_trace_test::GoldenFile(iName), text));
      return;
    }
    EXPECT_EQ(ReadTextFile(qkt_trace_test::GoldenFile(iName)), text) << iName;
  }

  TempFolder m_Folder;
  CATDocument* m_pAsm = nullptr;
  CATDocument* m_pBolt = nullptr;
  CATISpecObject_var m_Bolt;
};

TEST_F(FeatureDumpTest, PathsAndFeaturesPrintTheirGoldenText) {
  Trace("ON");
  CATIProduct_var spAsm(m_pAsm->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product));
  CATListValCATBaseUnknown_var* pChildren = spAsm->GetChildren();
  ASSERT_TRUE(pChildren && pChildren->Size() == 1);
  // The handle is taken before the list is deleted, and it keeps the instance alive. The caller
  // owns the list that GetChildren returns, whose entries count from 1.
  CATBaseUnknown_var spInstance = (*pChildren)[1];
  delete pChildren;
  CATPathElement* pPath = new CATPathElement(m_pAsm);  // a document: neither feature nor product
  pPath->AddChildElement(spInstance);
  // The path ends in the pad, so one path shows the dump a document, a product instance and a
  // feature.
  pPath->AddChildElement(m_pBolt->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product)->GetFirstChildOfKind(CATOmbKinds::Feature));
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintPathElement(pPath));
  // Gives up the reference that came with new; the path is not needed after the dump.
  pPath->Release();

  EXPECT_EQ(S_OK, QKTTraceUtil::PrintSpecObjectAttributes(m_Bolt, 1, 0));
  // The same feature with the flag clear, so the golden text holds both forms of the attribute
  // dump.
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintSpecObjectAttributes(m_Bolt, 0, 0));
  // The sister class prints the same feature, so the output of both classes is held in one golden
  // text.
  EXPECT_EQ(S_OK, QKTSpecObjectTraceUtil::PrintSpecObjectAttributes(m_Bolt, 1, 0));
  CATISpecObject_var spPad(
      m_pBolt->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product)->GetFirstChildOfKind(CATOmbKinds::Feature));
  // The feature's path is taken in the current editor, that of a window on the part.
  ASSERT_NE(nullptr, CATFrmEditor::GetEditorOf(m_pBolt)->CreateDefaultWindow());
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintSpecObjectInfo(spPad, 1));
  // With the flag clear no path is asked for, so the product can be printed without regard to the
  // editor.
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintSpecObjectInfo(m_Bolt, 0));
  ExpectPortableGolden("features.txt");
}

TEST_F(FeatureDumpTest, EachTopLevelDumpStartsItsIndicesAfreshAndEachClassKeepsItsOwnList) {
  Trace("ON");
  ASSERT_EQ(S_OK, QKTTraceUtil::PrintSpecObjectAttributes(m_Bolt, 1, 0));
  const std::string first = Output();
  Clear();
  ASSERT_EQ(S_OK, QKTTraceUtil::PrintSpecObjectAttributes(m_Bolt, 1, 0));
  // If the list of printed features outlived a top-level call, the second run would report the pad
  // as already processed and the texts would differ.
  EXPECT_EQ(first, Output());

  // The other class's dump does not touch this class's list: a dump entered at depth 2 goes
  // on with the list the last top-level dump left, so the pad counts as printed already.
  ASSERT_EQ(S_OK, QKTSpecObjectTraceUtil::PrintSpecObjectAttributes(m_Bolt, 1, 0));
  Clear();
  ASSERT_EQ(S_OK, QKTTraceUtil::PrintSpecObjectAttributes(m_Bolt, 1, 2));
  EXPECT_EQ(std::string::npos, Output().find("-> added attribute")) << Output();
  // The two tabs match the depth of 2 passed in, and index 1 is the place the pad got in the list
  // of the earlier top-level dump.
  EXPECT_NE(std::string::npos, Output().find("\t\t-> attribute has already been processed (index 1)")) << Output();

  // With tracing off the dump prints nothing and still fills its list.
  Trace("OFF");
  ASSERT_EQ(S_OK, QKTSpecObjectTraceUtil::PrintSpecObjectAttributes(m_Bolt, 1, 0));
  EXPECT_EQ("", Output());
  Trace("ON");
  // Entered at depth 3, so the list is not started afresh. That nothing is added now shows that
  // the silent run before had already filled it; Trace restarts the capture but not this list.
  ASSERT_EQ(S_OK, QKTSpecObjectTraceUtil::PrintSpecObjectAttributes(m_Bolt, 1, 3));
  EXPECT_EQ(std::string::npos, Output().find("-> added attribute")) << Output();
}

TEST_F(FeatureDumpTest, FeatureAndPathFailures) {
  Trace("ON");
  HRESULT hr = QKTTraceUtil::PrintPathElement(nullptr);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
  EXPECT_EQ("pPathElement != NULL", AttachedParameter(hr, 0));

  // A reference product in a path has no instance name.
  CATPathElement* pPath = new CATPathElement(m_Bolt.GetPointer());
  Clear();
  hr = QKTTraceUtil::PrintPathElement(pPath);
  // The path can go before the checks, since the error to be examined is tied to hr.
  pPath->Release();
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ("spIProduct->GetPrdInstanceName", AttachedParameter(hr, 0));
  // The names are printed before the instance name is asked for, so this line stands in the output
  // although the dump fails.
  EXPECT_EQ(0u, Output().find("ComponentName:CATOmbObject SpecObjectName:BOLT SpecObjectDisplayName:Bolt body"))
      << Output();

  // A null feature fails in the component name, whose error passes up unchanged; each dump
  // names its own class's source file in its failure line.
  for (unsigned char flag : {0, 1}) {
    Clear();
    hr = QKTTraceUtil::PrintSpecObjectAttributes(CATISpecObject_var(), flag, 0);
    // This is the condition of the innermost failure. The dump passes that error up as it is and
    // adds its own line to the trace only.
    EXPECT_EQ("pBaseUnknown != NULL", AttachedParameter(hr, 0));
    EXPECT_NE(std::string::npos, Output().find("QKTInfoUtil::GetComponentName : HRESULT FAILED -> ERROR ( "
                                               "QKTBase/QKTBaseUtils.m/src/QKTTraceUtil : line "))
        << Output();
    Clear();
    hr = QKTSpecObjectTraceUtil::PrintSpecObjectAttributes(CATISpecObject_var(), flag, 0);
    EXPECT_EQ("pBaseUnknown != NULL", AttachedParameter(hr, 0));
    // Nearly the same text as for the first class, but with the other source file, so a reader of
    // the trace can tell which of the two dumps failed.
    EXPECT_NE(std::string::npos, Output().find("QKTInfoUtil::GetComponentName : HRESULT FAILED -> ERROR ( "
                                               "QKTBase/QKTBaseUtils.m/src/QKTSpecObjectTraceUtil : line "))
        << Output();
    hr = QKTTraceUtil::PrintSpecObjectInfo(CATISpecObject_var(), flag);
    EXPECT_EQ("pBaseUnknown != NULL", AttachedParameter(hr, 0));
  }

  // Without a current editor there is no path to print: the header and the parents are printed,
  // then the dump fails.
  ASSERT_EQ(nullptr, CATFrmEditor::GetCurrentEditor());
  CATISpecObject_var spPad(
      m_pBolt->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product)->GetFirstChildOfKind(CATOmbKinds::Feature));
  Clear();
  hr = QKTTraceUtil::PrintSpecObjectInfo(spPad, 1);
  // The flag is set, so the dump needs a path for the pad, and that needs a current editor.
  EXPECT_THAT(hr, IsPreconditionFailure("pFrmEditor != NULL"));
  EXPECT_NE(std::string::npos, Output().find("QKTVisUtil::GetPathElementPtrFromNode : HRESULT FAILED")) << Output();
  // The parent is printed before the path is looked up, so it appears in spite of the failure.
  EXPECT_NE(std::string::npos, Output().find("\tAggregating Parent: Component:CATOmbObject Name:BOLT")) << Output();
  // "ComponentName:" begins the lines of a printed path, so its absence shows that no path was
  // printed.
  EXPECT_EQ(std::string::npos, Output().find("ComponentName:")) << Output();
  // With the parents flag clear the path is not asked for.
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintSpecObjectInfo(spPad, 0));
}

}  // namespace trace_dump_tests
}  // namespace
