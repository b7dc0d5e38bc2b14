// The request writers: one table of requests and the exact texts they must give, then the
// failures, then names and values with markup characters and non-ASCII text, which must arrive
// escaped once and parse back unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATMathTransformation.h"
#include "QKTAdditionalChildren.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTCatiaProperties.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDialogObjContainer.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmRelNode.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTMissingChildren.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTPdmTree.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "SchemaTestSupport.h"
#include "TSTRequestNodeDoubles.h"
#include "TSTSchema.h"

namespace {

// The tree names just the relation class and direction; the relation's name "documents" stands in
// the relation below it. The "customExpand" row needs both, because its expected text carries
// relationship="documents" on the tree relation. The empty-name test also cuts names out of this
// text, so the settings it searches for must stay in it.
const std::string kRequestSchema = tst::TestSchema(tst::StdRelClassSchemaHead(), R"(
    <pdmTree name="Docs"><pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT"><pdmTreeObj class="Doc"/></pdmTreeRel></pdmTree>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true"><leftToRightRelationship name="documents"/>
      <leftObject name="Part"/><rightObject name="Doc"/></relation>
    <form name="Login"/>
)");

// The head is joined by the preprocessor out of adjacent literals, so the argument must be a
// string literal and not a variable. The customization "Std" has to agree with the value set in
// SetUp. The "-" is what the opening writer puts for an empty information text, as the "envelope"
// row shows.
#define HEAD(fn) "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<request customization=\"Std\">\n<function name=\"" fn "\" information=\"-\">"
#define TAIL "</function></request>"

using Writer = std::function<HRESULT(CATUnicodeString*)>;

// The node doubles below are member initializers, so they are built anew for each test and before
// SetUp has installed the schema. They therefore hold plain XML content, and anything that depends
// on the schema belongs in SetUp or in the test body.
class RequestWriterTest : public schematest::SchemaFileTest {
 protected:
  // The order counts: the schema text is installed first, then the system and customization are
  // chosen, and last the current schema is fetched, since the customization takes part in finding
  // it. A failed assertion here is fatal, so googletest does not run the test body.
  void SetUp() override {
    schematest::SchemaFileTest::SetUp();
    UseSchemaText(kRequestSchema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTSchema* pSchema = NULL;
    // Fetching the schema once here makes one that cannot be loaded show up with its own attached
    // message, instead of as a text difference in some later table row.
    HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }

  // The request text parses, and its document element is "request".
  static void ExpectWellFormed(CATUnicodeString usText, const std::string& iWhat) {
    // The text comes in by value because the parser takes a pointer to a non-const string, so the
    // caller's text stays as it was written. The ASSERT macros return from this helper alone; the
    // calling test goes on with its next row.
    CATIDOMDocument_var spDoc;
    ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0), S_OK) << iWhat;
    CATIDOMElement_var spRoot;
    ASSERT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)) && !!spRoot) << iWhat;
  }

  // Each kind of attribute serves certain requests: Key and Class identify the part, "QktInfo" is
  // copied by "checkOut" and gives "upload" its file name bolt.CATPart, and the embedded
  // "Material" object is written out by "updateItem" when a changed value points into it.
  QKTINodeAttributes_var m_spPart = TSTMakeObjNode(
      "<o><a name=\"Key\">K1</a><a name=\"Class\">Part</a><a name=\"Name\">Bolt</a>"
      "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaFileName\">bolt.CATPart</v>"
      "<v name=\"QktLocked\">false</v></a>"
      "<a name=\"Material\" type=\"GenericObject\"><o><a name=\"Key\">M1</a><a name=\"Class\">Steel</a>"
      "<a name=\"Density\">7.8</a><a name=\"Grade\">S235</a></o></a></o>");
  // Class "Uses" and RelClass "PartUses" differ on purpose for the expected texts, which show
  // which of the two a writer picks: "delete" writes Class, the key-and-class fragment writes
  // RelClass. The last two arguments return as Left K1 and Right K2 in the "delete" request.
  QKTINodeAttributes_var m_spRel = TSTMakeRelNode(
      "<r><a name=\"Key\">R1</a><a name=\"Class\">Uses</a><a name=\"RelClass\">PartUses</a>"
      "<a name=\"LeftClass\">Part</a><a name=\"LeftShip\">uses</a>"
      "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktLocked\">true</v></a></r>",
      "K1", "K2");
  // The key is present but empty and the class is absent. Both are left out when written, so
  // "execute" gives an "o" element with nothing in it, and without "QktInfo" the node also serves
  // as the failing case for "checkOut".
  QKTINodeAttributes_var m_spBare = TSTMakeObjNode("<o><a name=\"Key\"></a></o>");
};

// One case of the table test. The writer fills the text it is handed, and the flag is false for
// fragments, which can consist of several sibling elements or, like the envelope with information,
// stop at an open tag and so cannot be parsed alone.
struct Row {
  const char* m_What;
  Writer m_Write;
  const char* m_Expected;
  bool m_Complete;  // a whole request, which must parse
};

// The lambdas in the table capture the containers and nodes by reference and run in the loop at
// the end, so whatever they use must live in this scope and must not be changed between building
// the table and running it.
TEST_F(RequestWriterTest, EveryRequestGivesItsExactText) {
  QKTInvokeMethodContainer Bare;
  Bare.SetClass("Part");
  Bare.SetName("getStates");
  QKTInvokeMethodContainer Full;
  Full.SetClass("Part");
  Full.SetName("promote");
  // These are parallel lists: position n of all four describes one argument, so they must grow
  // together. The six arguments cover a filled and an empty string, a filled and an empty list,
  // and two types that the writer does not treat as string or list.
  CATListValCATUnicodeString Names, Types, Values, Sources;
  for (const char* n : {"sKey", "sEmpty", "lStates", "lNone", "bFlag", "sCase"}) Names.Append(n);
  // The last type differs from "GenericString" in case alone. The expected text has no value for
  // it, so types are matched with case: "sCase" loses its "x" just as the boolean "bFlag" loses
  // its "true".
  for (const char* t : {"GenericString", "GenericString", "GenericSimpleList", "GenericSimpleList", "GenericBoolean",
                        "genericstring"})
    Types.Append(t);
  // The empty value of "sEmpty" is expected as the word "none", while an empty list, as for
  // "lNone", stays an empty element.
  for (const char* v : {"K1", "", "", "", "true", "x"}) Values.Append(v);
  for (int i = 0; i < 6; ++i) Sources.Append("");
  Full.SetInArgs(Names, Types, Values, Sources);
  CATListValCATUnicodeString States;
  States.Append("Released");
  States.Append("In Work");
  // The list counts from 1, so index 3 is "lStates", after "sKey" and "sEmpty". Its two values
  // come from this set and appear as two "v" elements; the plain value given for it above is
  // empty.
  Full.GetInArgs()[3]->SetValueSet(States);
  // The output block starts with an "sMessage" argument even when no output argument was set, as
  // the request for Bare shows. This one is expected after it.
  Full.SetOutArg("oResult", "GenericObjectList");

  // With nothing stored, the relation writers still give their four elements, just empty, so a
  // reader of the request finds the same structure in both cases.
  QKTDialogObjContainer NoSides;
  QKTDialogObjContainer Sides;
  // The arguments are left class, left relationship, right class and right relationship, and come
  // out under those names in that order. The markup characters in them show that the values are
  // escaped once: "Part & Co" becomes "Part &amp;amp; Co" in no row, but has a single "&amp;".
  Sides.SetCreateRelationInfo("Part & Co", "documents", "Doc <x>", "\"documented\"");
  const std::vector<Row> rows = {
      {"envelope",
       [](CATUnicodeString* p) {
         // Closing is tried after a successful opening alone, so a failure of the first step
         // reaches the loop with its own error. The empty last argument is what turns into
         // information="-".
         HRESULT hr = QKTXmlUtil::OpenXmlRequest("query", p, "");
         return SUCCEEDED(hr) ? QKTXmlUtil::CloseXmlRequest(p) : hr;
       },
       HEAD("query") TAIL, true},
      {"envelope with information",
       [](CATUnicodeString* p) { return QKTXmlUtil::OpenXmlRequest("synchronizePart", p, "x"); },
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<request customization=\"Std\">\n"
       "<function name=\"synchronizePart\" information=\"x\">",
       false},
      {"CATIA property", [](CATUnicodeString* p) { return QKTXmlUtil::AddCatiaPropertyAttrToXml("CatiaUnit", "1.0", p); },
       "<a name=\"CatiaUnit\">1.0</a>", false},
      {"CATIA property, empty value",
       [](CATUnicodeString* p) { return QKTXmlUtil::AddCatiaPropertyAttrToXml("CatiaRevision", "", p); },
       "<a name=\"CatiaRevision\"></a>", false},
      {"invoke, no arguments", [&](CATUnicodeString* p) { return QKTXmlUtil::CreateInvokeXml(Bare, p); },
       HEAD("dynamicInvoke") "<class_of_method>Part</class_of_method><method_of_class>getStates</method_of_class>"
       "<input></input><output><argument name=\"sMessage\" type=\"GenericString\"></argument></output>" TAIL,
       true},
      {"invoke, every kind of argument", [&](CATUnicodeString* p) { return QKTXmlUtil::CreateInvokeXml(Full, p); },
       HEAD("dynamicInvoke") "<class_of_method>Part</class_of_method><method_of_class>promote</method_of_class>"
       "<input><argument name=\"sKey\" type=\"GenericString\">K1</argument>"
       "<argument name=\"sEmpty\" type=\"GenericString\">none</argument>"
       "<argument name=\"lStates\" type=\"GenericSimpleList\"><v>Released</v><v>In Work</v></argument>"
       "<argument name=\"lNone\" type=\"GenericSimpleList\"></argument>"
       "<argument name=\"bFlag\" type=\"GenericBoolean\"></argument>"
       "<argument name=\"sCase\" type=\"genericstring\"></argument></input>"
       "<output><argument name=\"sMessage\" type=\"GenericString\"></argument>"
       "<argument name=\"oResult\" type=\"GenericObjectList\"></argument></output>" TAIL,
       true},
      {"key and class of an object",
       [&](CATUnicodeString* p) { return QKTXmlUtil::AddKeyAndClassAttributesToXml(m_spPart, p); },
       "<a name=\"Key\">K1</a><a name=\"Class\">Part</a>", false},
      {"key and class of a relation: the relation class",
       [&](CATUnicodeString* p) { return QKTXmlUtil::AddKeyAndClassAttributesToXml(m_spRel, p); },
       "<a name=\"Key\">R1</a><a name=\"RelClass\">PartUses</a>", false},
      {"empty key, missing class: nothing",
       [&](CATUnicodeString* p) { return QKTXmlUtil::AddKeyAndClassAttributesToXml(m_spBare, p); }, "", false},
      {"other string attribute", [&](CATUnicodeString* p) { return QKTXmlUtil::AddObjectClassToXml("Name", m_spPart, p); },
       "<a name=\"Name\">Bolt</a>", false},
      {"relation to create: the schema's four names with the stored sides, escaped once",
       [&](CATUnicodeString* p) { return QKTXmlUtil::AddCreateRelationInfoToXml(Sides, p); },
       "<a name=\"LeftClass\">Part &amp; Co</a><a name=\"LeftShip\">documents</a>"
       "<a name=\"RightClass\">Doc &lt;x&gt;</a><a name=\"RightShip\">&quot;documented&quot;</a>",
       false},
      {"relation to create, nothing stored: four empty elements",
       [&](CATUnicodeString* p) { return QKTXmlUtil::AddCreateRelationInfoToXml(NoSides, p); },
       "<a name=\"LeftClass\"></a><a name=\"LeftShip\"></a><a name=\"RightClass\"></a><a name=\"RightShip\"></a>",
       false},
      {"part-to-file relation",
       [&](CATUnicodeString* p) { return QKTXmlUtil::AddRelatePartToFileInfoToXml(Sides, p); },
       "<a name=\"LeftClass\">Part &amp; Co</a><a name=\"LeftShip\">documents</a>"
       "<a name=\"RightClass\">Doc &lt;x&gt;</a><a name=\"RightShip\">&quot;documented&quot;</a>",
       false},
      {"part-to-file relation in a request",
       [&](CATUnicodeString* p) {
         // The same four elements as in the row before, now between an opening and a closing. A
         // bare run of siblings has no single root, so it takes this envelope to check them with
         // the parser too.
         HRESULT hr = QKTXmlUtil::OpenXmlRequest("createRelation", p, "");
         if (SUCCEEDED(hr)) hr = QKTXmlUtil::AddRelatePartToFileInfoToXml(Sides, p);
         return SUCCEEDED(hr) ? QKTXmlUtil::CloseXmlRequest(p) : hr;
       },
       HEAD("createRelation") "<a name=\"LeftClass\">Part &amp; Co</a><a name=\"LeftShip\">documents</a>"
       "<a name=\"RightClass\">Doc &lt;x&gt;</a><a name=\"RightShip\">&quot;documented&quot;</a>" TAIL,
       true},
      {"left relation class and relationship",
       [&](CATUnicodeString* p) {
         // Two fragment writers share one text. The second adds behind the first, which is why the
         // expected text holds both elements in call order.
         HRESULT hr = QKTXmlUtil::AddLeftRelationClassAttrToXml(m_spRel, p);
         return SUCCEEDED(hr) ? QKTXmlUtil::AddLeftRelationshipAttrToXml(m_spRel, p) : hr;
       },
       "<a name=\"LeftClass\">Part</a><a name=\"LeftShip\">uses</a>", false},
  };
  // The writers append, so each row gets a fresh string. An error return ends the test with the
  // attached message, since there is no text worth comparing, whereas a wrong text is reported and
  // the remaining rows still run.
  for (const Row& row : rows) {
    CATUnicodeString usText;
    HRESULT hr = row.m_Write(&usText);
    ASSERT_TRUE(SUCCEEDED(hr)) << row.m_What << ": " << AttachedMessage(hr);
    EXPECT_EQ(usText.StdString(), row.m_Expected) << row.m_What;
    if (row.m_Complete) ExpectWellFormed(usText, row.m_What);
  }
}

// The identity of m_spPart as the requests write it. These fragments are macros so that they join
// with HEAD and TAIL into one literal at compile time; they must be kept in step with the node
// doubles of the fixture.
#define PART_KC "<a name=\"Key\">K1</a><a name=\"Class\">Part</a>"
#define PART_INFO                                                                                       \
  "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaFileName\">bolt.CATPart</v>" \
  "<v name=\"QktLocked\">false</v></a>"
// The left side of m_spRel. The metadata and update requests write it after the relation's
// identity, where a part would have nothing.
#define REL_LEFT "<a name=\"LeftClass\">Part</a><a name=\"LeftShip\">uses</a>"
#define REL_INFO "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktLocked\">true</v></a>"
// Form attributes come first and string attributes after them, so "Name" precedes "Mode". The
// enclosing "d" element is left out because "checkIn" and "checkOut" put these values straight
// into the "o" element, while the query and create requests wrap them.
#define DIALOG "<a name=\"Name\">Bolt</a><a name=\"Mode\">fast</a>"

// CreateRequestXml selects the layout by the function name, so the table has a row for each layout
// and further rows where the parameters or the kind of node change the result. Containers are
// shared between rows through pointers and are not modified once the table exists.
TEST_F(RequestWriterTest, EveryFunctionGivesItsExactBody) {
  QKTAttributeValuesContainer Name;
  Name.SetIsSingleAttributeValue(1);
  Name.SetAttributeValue("Bolt");
  CATListValCATUnicodeString AttrNames;
  AttrNames.Append("Name");
  CATListPtrQKTAttributeValuesContainer AttrValues;
  // The list stores the address of Name, not a copy, so Name has to outlive the list and its use
  // in the requests.
  AttrValues.Append(&Name);
  // The two sets have different part numbers so that the text tells which one was taken. With two
  // sets "uploadAndRegister" writes no properties at all, while "createItem" writes the first,
  // PN-1. With one set "uploadAndRegister" writes it.
  QKTCatiaProperties First, Second;
  First.AppendCatiaProperty("CatiaPartNumber", "PN-1");
  Second.AppendCatiaProperty("CatiaPartNumber", "PN-2");
  CATListValQKTCatiaProperties OneSet, TwoSets;
  OneSet.Append(First);
  TwoSets.Append(First);
  TwoSets.Append(Second);

  // The parameters of a form: class, one form attribute, one string attribute.
  QKTDialogObjContainer Form;
  // The class given here is written by the query and create requests, but "setQktSessionConfig"
  // puts the fixed class "QKTCatPrd" in its place.
  Form.SetClass("Part");
  Form.SetAttributeNamesList(AttrNames);
  Form.SetAttributeValuesList(AttrValues);
  Form.AddStringAttribute("Mode", "fast");
  // The copies are made after the form is filled and before the property sets are added, so all
  // three share the dialog values and Form itself stays without properties for the rows that
  // expect none.
  QKTDialogObjContainer FormOneSet(Form), FormTwoSets(Form);
  FormOneSet.SetCatiaPropertiesList(OneSet);
  FormTwoSets.SetCatiaPropertiesList(TwoSets);
  // An untouched container shows how the layouts treat missing input: "query" still writes an
  // empty class and an empty "d", "uploadAndRegister" writes the empty class but no "d", and
  // "multiExpand" writes its four relation elements without content.
  QKTDialogObjContainer Empty;
  QKTDialogObjContainer Expand;
  // The arguments come out in this order as RelClass, Relationship, ExpectedObjectClass and
  // AdditionalInfo. The last one is empty here and is still written.
  Expand.SetExpandRelationInformation("PartDoc", "documents", "Doc", "");
  QKTDialogObjContainer Custom;
  QKTPdmTree* pTree = NULL;
  // The tree is looked up by the name it has in the request schema and passed on as a plain
  // pointer; the test does not delete it. In the request it appears twice, as nested elements and
  // as one line of text, with the object class spelled "{ Doc }".
  ASSERT_EQ(QKTSchemaUtil::GetPdmTreePtr("Docs", &pTree), S_OK);
  Custom.SetCustomExpandPdmTreePtr(pTree);
  QKTDialogObjContainer Metas;
  CATListValCATBaseUnknown_var Nodes, RelNodes;
  Nodes.Append(m_spPart);
  RelNodes.Append(m_spRel);
  // Objects and relations go in as separate lists, and the request writes the objects first. A
  // relation is identified by RelClass in this request, but by Class in "getMetaDataOfObject" for
  // a single node.
  Metas.SetQktNodeList(Nodes);
  Metas.SetQktRelationNodeList(RelNodes);
  // A changed value of the embedded material's density.
  QKTAttributeValuesContainer Density;
  // The embedded information names the attribute holding the object and the attribute inside it.
  // The update writes both beside the new value 7.9, and writes the Material object with its old
  // density 7.8 in front of the changes.
  Density.SetIsSingleAttributeValue(1);
  Density.SetAttributeValue("7.9");
  Density.SetEmbeddedInformation("Material", "Density");
  // The copy takes over the single-value flag, so just the value and the target change. Density
  // and Grade both point into Material, and the expected text nevertheless has the Material object
  // once.
  QKTAttributeValuesContainer Grade(Density);
  Grade.SetAttributeValue("S355");
  Grade.SetEmbeddedInformation("Material", "Grade");
  // The copy keeps the value 7.9 but points to "Coating", an attribute the part does not have. The
  // change is still written under "d" with its two embedded names, while no Coating object is
  // written before it.
  QKTAttributeValuesContainer Missing(Density);
  Missing.SetEmbeddedInformation("Coating", "Thickness");
  CATListValCATUnicodeString ChangedNames;
  // Names and values are matched by position, so this order must follow that of ChangedValues
  // below: "MatDensity" with Density, "Coat" with Missing and "MatGrade" with Grade.
  for (const char* n : {"MatDensity", "Coat", "MatGrade"}) ChangedNames.Append(n);
  CATListPtrQKTAttributeValuesContainer ChangedValues;
  ChangedValues.Append(&Density);
  ChangedValues.Append(&Missing);
  ChangedValues.Append(&Grade);
  QKTDialogObjContainer Changed;
  Changed.SetAttributeNamesList(ChangedNames);
  Changed.SetAttributeValuesList(ChangedValues);

  struct Call {
    const char* m_Function;
    QKTINodeAttributes_var m_Node;
    const QKTDialogObjContainer* m_Params;
    const char* m_Expected;
  };
  // A null node for the functions that describe their object by parameters or need no object.
  const QKTINodeAttributes_var none;
  // The function name passed in is not necessarily the one written: "count" gives a "query"
  // request whose "o" element has onlyCount="true".
  const Call calls[] = {
      {"query", none, &Form, HEAD("query") "<o><a name=\"Class\">Part</a><d>" DIALOG "</d></o>" TAIL},
      {"count", none, &Form, HEAD("query") "<o onlyCount=\"true\"><a name=\"Class\">Part</a><d>" DIALOG "</d></o>" TAIL},
      {"query", none, &Empty, HEAD("query") "<o><a name=\"Class\"></a><d></d></o>" TAIL},
      {"setQktSessionConfig", none, &Form,
       HEAD("setQktSessionConfig") "<o><a name=\"Class\">QKTCatPrd</a><d>" DIALOG "</d></o>" TAIL},
      {"execute", m_spPart, &Empty, HEAD("execute") "<o>" PART_KC "</o>" TAIL},
      {"execute", m_spBare, &Empty, HEAD("execute") "<o></o>" TAIL},
      {"download", m_spPart, &Empty, HEAD("download") "<o>" PART_KC "</o>" TAIL},
      {"upload", m_spPart, &Empty,
       HEAD("upload") "<o>" PART_KC "<a name=\"QktUploadFileName\">bolt.CATPart</a></o>" TAIL},
      {"expand", m_spPart, &Expand,
       HEAD("expand") "<o>" PART_KC "<r><a name=\"RelClass\">PartDoc</a><a name=\"Relationship\">documents</a>"
       "<a name=\"ExpectedObjectClass\">Doc</a><a name=\"AdditionalInfo\"></a></r></o>" TAIL},
      {"multiExpand", m_spPart, &Empty,
       HEAD("multiExpand") "<o>" PART_KC "<r><a name=\"RelClass\"></a><a name=\"Relationship\"></a>"
       "<a name=\"ExpectedObjectClass\"></a><a name=\"AdditionalInfo\"></a></r></o>" TAIL},
      {"customExpand", m_spPart, &Custom,
       HEAD("customExpand") "<o>" PART_KC "</o><pdmTree name=\"Docs\"><pdmTreeRel class=\"PartDoc\" "
       "direction=\"LEFT_TO_RIGHT\" relationship=\"documents\"><pdmTreeObj class=\"{ Doc }\"></pdmTreeObj>"
       "</pdmTreeRel><pdmTreeAsciiString value=\"( PartDoc documents ( { Doc } ) ) \"/></pdmTree>" TAIL},
      {"checkIn", m_spPart, &Form, HEAD("checkIn") "<o>" PART_KC DIALOG "</o>" TAIL},
      {"checkOut", m_spPart, &Form, HEAD("checkOut") "<o>" PART_KC PART_INFO DIALOG "</o>" TAIL},
      {"checkOut2", m_spPart, &Empty, HEAD("checkOut2") "<o>" PART_KC PART_INFO "</o>" TAIL},
      {"uploadAndRegister", none, &FormOneSet,
       HEAD("uploadAndRegister") "<o><a name=\"Class\">Part</a><d>" DIALOG "</d><catiaProperties>"
       "<a name=\"CatiaPartNumber\">PN-1</a></catiaProperties></o>" TAIL},
      {"uploadAndRegister", none, &FormTwoSets,
       HEAD("uploadAndRegister") "<o><a name=\"Class\">Part</a><d>" DIALOG "</d></o>" TAIL},
      {"uploadAndRegister", none, &Empty, HEAD("uploadAndRegister") "<o><a name=\"Class\"></a></o>" TAIL},
      {"createItem", none, &FormTwoSets,
       HEAD("createItem") "<o><a name=\"Class\">Part</a><d>" DIALOG "</d><catiaProperties>"
       "<a name=\"CatiaPartNumber\">PN-1</a></catiaProperties></o>" TAIL},
      {"createItemDP", none, &Form, HEAD("createItemDP") "<o><a name=\"Class\">Part</a><d>" DIALOG "</d></o>" TAIL},
      {"contextCreateItem", m_spPart, &FormOneSet,
       HEAD("contextCreateItem") "<o><parentObject>" PART_KC "</parentObject><a name=\"Class\">Part</a><d>" DIALOG
       "</d><catiaProperties><a name=\"CatiaPartNumber\">PN-1</a></catiaProperties></o>" TAIL},
      {"delete", m_spPart, &Empty, HEAD("delete") "<o>" PART_KC "<a name=\"NodeType\">OBJECT</a></o>" TAIL},
      {"delete", m_spRel, &Empty,
       HEAD("delete") "<o><a name=\"Key\">R1</a><a name=\"Class\">Uses</a><a name=\"Left\">K1</a>"
       "<a name=\"Right\">K2</a><a name=\"NodeType\">RELATION</a></o>" TAIL},
      {"getMetaDataOfObject", m_spPart, &Empty, HEAD("getMetaDataOfObject") "<o>" PART_KC PART_INFO "</o>" TAIL},
      {"getMetaDataOfObject", m_spRel, &Empty,
       HEAD("getMetaDataOfObject") "<o><a name=\"Key\">R1</a><a name=\"Class\">Uses</a>" REL_LEFT REL_INFO "</o>" TAIL},
      {"getMetaDataOfObjects", none, &Metas,
       HEAD("getMetaDataOfObjects") "<o>" PART_KC PART_INFO "</o><o><a name=\"Key\">R1</a>"
       "<a name=\"RelClass\">PartUses</a>" REL_LEFT REL_INFO "</o>" TAIL},
      {"getMetaDataOfObjects", none, &Empty, HEAD("getMetaDataOfObjects") TAIL},
      {"updateItem", m_spPart, &Changed,
       HEAD("updateItem") "<o>" PART_KC "<a name=\"Name\">Bolt</a>"
       "<a name=\"Material\" type=\"GenericObject\"><o><a name=\"Key\">M1</a><a name=\"Class\">Steel</a>"
       "<a name=\"Density\">7.8</a><a name=\"Grade\">S235</a></o></a>"
       "<d><a name=\"MatDensity\" embeddedObjAttr=\"Material\" embeddedAttribute=\"Density\">7.9</a>"
       "<a name=\"Coat\" embeddedObjAttr=\"Coating\" embeddedAttribute=\"Thickness\">7.9</a>"
       "<a name=\"MatGrade\" embeddedObjAttr=\"Material\" embeddedAttribute=\"Grade\">S355</a></d>"
       "<a name=\"NodeType\">OBJECT</a></o>" TAIL},
      // The relation double writes every string attribute of its element (its left class and
      // relationship among them) before the update's inner XML; the node model writes only its
      // identifying attributes there, as the wire tests show.
      {"updateItem", m_spRel, &Empty,
       HEAD("updateItem") "<r><a name=\"Key\">R1</a><a name=\"Class\">Uses</a><a name=\"RelClass\">PartUses</a>"
       REL_LEFT REL_LEFT "<d></d><a name=\"NodeType\">RELATION</a></r>" TAIL},
      {"getQktSessionInformation", none, &Empty, HEAD("getQktSessionInformation") TAIL},
      {"updatePdmFileData", none, &Empty, HEAD("updatePdmFileData") TAIL},
      {"createNewMinorObjects", none, &Empty, HEAD("createNewMinorObjects") TAIL},
      {"createRelation", none, &Empty, HEAD("createRelation") TAIL},
  };
  for (const Call& c : calls) {
    // Several rows share a function name, so the expected text is added to tell them apart in a
    // failure message.
    const std::string what = std::string(c.m_Function) + " -> " + c.m_Expected;
    CATUnicodeString usText;
    HRESULT hr = QKTXmlUtil::CreateRequestXml(c.m_Function, c.m_Node, *c.m_Params, &usText);
    ASSERT_TRUE(SUCCEEDED(hr)) << what << ": " << AttachedMessage(hr);
    EXPECT_EQ(usText.StdString(), c.m_Expected) << c.m_Function;
    // In contrast to the fragment table, each row here is a whole request, so all of them are
    // parsed.
    ExpectWellFormed(usText, what);
  }
}

// Two cells of the matrix, each as position digits and value, such as "41" and "10.5". Eight uses
// in row order give the sixteen cells. The arguments must be string literals, as they are joined
// with the text around them.
#define MATRIX_ROW(a, b, c, d)                                                                               \
  "<a name=\"CatiaMatrix" a "\">" b "</a><a name=\"CatiaMatrix" c "\">" d "</a>"
// The unit is written for each node of the placement list, even where the matrices themselves are
// dropped.
#define UNIT "<catiaProperties><a name=\"CatiaUnit\">1.0</a></catiaProperties>"

// The request has two independent sources: change records with their own nodes, and a node list
// with placements. The rows fill one at a time, so a difference in the text points to one of them.
TEST_F(RequestWriterTest, UpdateOfChangedCatiaValuesGivesItsExactText) {
  // Twelve coefficients become a four by four matrix: each group of three fills the first three
  // cells of a row, and the fourth column is 0, 0, 0, 1. The last group, 10.5, 0.1, -2, therefore
  // lands in cells 41, 42 and 43, with 1 in cell 44.
  const double coef[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10.5, 0.1, -2};
  // These values pin down the number format: a third is written with sixteen digits as
  // 0.3333333333333333, and a very small number in exponent form as 2.5e-20. Whole numbers have no
  // decimal point.
  const double third[12] = {1.0 / 3, 0, 0, 0, 1, 0, 0, 0, 1, 2.5e-20, 0, 0};
  CATListValCATMathTransformation Trafos;
  // Matrices belong to nodes by position, so this first one is for the part and the next one for
  // the relation.
  Trafos.Append(CATMathTransformation(coef));
  Trafos.Append(CATMathTransformation(third));
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(m_spPart);
  Nodes.Append(m_spRel);
  QKTDialogObjContainer Placed;
  Placed.SetQktNodeList(Nodes);
  Placed.SetTrafoList(Trafos);
  QKTDialogObjContainer Unplaced(Placed);
  // One matrix is left for two nodes. The expected text then has no matrix at all, not even for
  // the first node, since the pairing by position no longer holds. The row for Placed still
  // expects both matrices, so that container must not follow this change to the local list.
  Trafos.RemovePosition(2);
  Unplaced.SetTrafoList(Trafos);

  QKTChangedCatiaPropertiesInfo PartInfo, RelInfo, Nothing;
  PartInfo.SetPdmProdStrucNode(QKTIPdmNode_var(m_spPart));
  PartInfo.AppendChangedCatiaProperty("CatiaNomenclature", "Bolt M8");
  // An empty value is a change as well and is written as an empty element, not skipped.
  PartInfo.AppendChangedCatiaProperty("CatiaRevision", "");
  RelInfo.SetPdmProdStrucNode(QKTIPdmNode_var(m_spRel));
  RelInfo.AppendChangedCatiaProperty("CatiaInstanceName", "Bolt.1");
  // A record with a node but without changed properties: the node is still written with key and
  // class, but no "catiaProperties" element follows.
  Nothing.SetPdmProdStrucNode(QKTIPdmNode_var(m_spPart));
  CATListValQKTChangedCatiaPropertiesInfo Records, NoRecords;
  // The request keeps the order of the records. Relations are also wrapped in "o" here, and are
  // told apart by their left class and relationship.
  Records.Append(PartInfo);
  Records.Append(RelInfo);
  Records.Append(Nothing);
  QKTDialogObjContainer Empty;

  struct Call {
    const char* m_What;
    const CATListValQKTChangedCatiaPropertiesInfo* m_Records;
    const QKTDialogObjContainer* m_Params;
    const char* m_Expected;
  } calls[] = {
      {"nothing to update", &NoRecords, &Empty, HEAD("updateCatiaValues") TAIL},
      {"changed properties", &Records, &Empty,
       HEAD("updateCatiaValues") "<o>" PART_KC "<catiaProperties><a name=\"CatiaNomenclature\">Bolt M8</a>"
       "<a name=\"CatiaRevision\"></a></catiaProperties></o><o><a name=\"Key\">R1</a><a name=\"Class\">Uses</a>"
       REL_LEFT "<catiaProperties><a name=\"CatiaInstanceName\">Bolt.1</a></catiaProperties></o><o>" PART_KC "</o>" TAIL},
      {"placements", &NoRecords, &Placed,
       HEAD("updateCatiaValues") "<o>" PART_KC "<catiaMatrix>\n" MATRIX_ROW("11", "1", "12", "0")
       MATRIX_ROW("13", "0", "14", "0") MATRIX_ROW("21", "0", "22", "1") MATRIX_ROW("23", "0", "24", "0")
       MATRIX_ROW("31", "0", "32", "0") MATRIX_ROW("33", "1", "34", "0") MATRIX_ROW("41", "10.5", "42", "0.1")
       MATRIX_ROW("43", "-2", "44", "1") "</catiaMatrix>\n" UNIT "</o>"
       "<o><a name=\"Key\">R1</a><a name=\"Class\">Uses</a>" REL_LEFT "<catiaMatrix>\n"
       MATRIX_ROW("11", "0.3333333333333333", "12", "0") MATRIX_ROW("13", "0", "14", "0")
       MATRIX_ROW("21", "0", "22", "1") MATRIX_ROW("23", "0", "24", "0") MATRIX_ROW("31", "0", "32", "0")
       MATRIX_ROW("33", "1", "34", "0") MATRIX_ROW("41", "2.5e-20", "42", "0") MATRIX_ROW("43", "0", "44", "1")
       "</catiaMatrix>\n" UNIT "</o>" TAIL},
      {"fewer placements than nodes: none", &NoRecords, &Unplaced,
       HEAD("updateCatiaValues") "<o>" PART_KC UNIT "</o><o><a name=\"Key\">R1</a><a name=\"Class\">Uses</a>"
       REL_LEFT UNIT "</o>" TAIL},
  };
  for (const Call& c : calls) {
    CATUnicodeString usText;
    HRESULT hr = QKTXmlUtil::CreateUpdateRequestXml("updateCatiaValues", *c.m_Records, *c.m_Params, &usText);
    ASSERT_TRUE(SUCCEEDED(hr)) << c.m_What << ": " << AttachedMessage(hr);
    EXPECT_EQ(usText.StdString(), c.m_Expected) << c.m_What;
    ExpectWellFormed(usText, c.m_What);
  }
}

// The placement of a new single child that sits at the origin without rotation. The line breaks
// after the opening and the closing tag belong to the exact text.
#define IDENTITY                                                                                         \
  "<catiaMatrix>\n" MATRIX_ROW("11", "1", "12", "0") MATRIX_ROW("13", "0", "14", "0")                   \
      MATRIX_ROW("21", "0", "22", "1") MATRIX_ROW("23", "0", "24", "0") MATRIX_ROW("31", "0", "32", "0") \
          MATRIX_ROW("33", "1", "34", "0") MATRIX_ROW("41", "0", "42", "0") MATRIX_ROW("43", "0", "44", "1") \
              "</catiaMatrix>\n"
// The part at the head of the synchronization request. It includes Name beside key and class
// because the node writes itself here.
#define SYNC_PART "<o>" PART_KC "<a name=\"Name\">Bolt</a><a name=\"NodeType\">OBJECT</a></o>"
// The element is left open so that a test can add the child's contents behind it; NODE_END writes
// the node type and closes it.
#define SCREW "<o action=\"create\"><a name=\"Key\">C1</a><a name=\"Class\">Screw</a>"
#define NUT "<o action=\"create\"><a name=\"Key\">C2</a><a name=\"Class\">Nut</a>"
#define NODE_END "<a name=\"NodeType\">OBJECT</a></o>"
#define SCREW_PROPS "<catiaProperties><a name=\"CatiaInstanceName\">Screw.1</a></catiaProperties>"

// The sub-part synchronization request over node doubles: the part and each new child write
// themselves, the writer puts the children's contents and the relations to delete around them.
class SubPartRequestTest : public RequestWriterTest {
 protected:
  // The base SetUp has to run first because it provides the schema. The instance text is then
  // fetched from the object itself, so these tests check where it is placed in the request and
  // leave its inner format open.
  void SetUp() override {
    RequestWriterTest::SetUp();
    m_ScrewProps.AppendCatiaProperty("CatiaInstanceName", "Screw.1");
    const CATMathTransformation identity;
    ASSERT_EQ(m_NutInstances.AppendTrafoMatrixInfo(&identity, 1, "Nut.1"), S_OK);
    ASSERT_EQ(m_NutInstances.ToXml(&m_usNutInstancesXml, 0), S_OK);
    // The form of the new children: class, one form attribute, one string attribute.
    m_Name.SetIsSingleAttributeValue(1);
    m_Name.SetAttributeValue("Bolt");
    CATListValCATUnicodeString AttrNames;
    AttrNames.Append("Name");
    CATListPtrQKTAttributeValuesContainer AttrValues;
    // The list keeps the address of m_Name, which is why that value is a member: a local variable
    // would be gone by the time the test writes the form.
    AttrValues.Append(&m_Name);
    m_Form.SetClass("Part");
    m_Form.SetAttributeNamesList(AttrNames);
    m_Form.SetAttributeValuesList(AttrValues);
    m_Form.AddStringAttribute("Mode", "fast");
  }

  // Properties and instance information are handed over for every relation type, and the writer
  // chooses between them: single children get matrix and properties, multi children the instance
  // information, standard children neither. A null transformation is accepted here and matters
  // when the request is written.
  HRESULT AddChild(QKTAdditionalChildren& ioList, const QKTINodeAttributes_var& iNode, const char* iType,
                   const CATMathTransformation* ipTrafo) {
    return ioList.AppendAdditionalChild(QKTIPdmNode_var(iNode), ipTrafo, iType, "inst", m_NutInstances,
                                        &m_ScrewProps);
  }

  QKTINodeAttributes_var m_spScrew = TSTMakeObjNode("<o><a name=\"Key\">C1</a><a name=\"Class\">Screw</a></o>");
  QKTINodeAttributes_var m_spNut = TSTMakeObjNode("<o><a name=\"Key\">C2</a><a name=\"Class\">Nut</a></o>");
  CATMathTransformation m_Identity;
  QKTCatiaProperties m_ScrewProps;
  QKTPartToPartRelInstanceInfo m_NutInstances;
  CATUnicodeString m_usNutInstancesXml;
  QKTAttributeValuesContainer m_Name;
  QKTDialogObjContainer m_Form;
};

// The children block is put together in a fixed order: the new children as they were added, then
// the relations to delete. Each relation type has its own contents, so the expected text is built
// from one piece per type.
TEST_F(SubPartRequestTest, SynchronizeSubPartRequestGivesItsExactText) {
  // New children of every relation type, each with the same dialog block.
  QKTAdditionalChildren Added;
  // Searching for "ingle" finds "newSingle" as well as "single" despite the capital letter, so
  // these two use the screw and the other three the nut. In the request the "new" forms are
  // written as plain "single" and "multi", and "standard" has no relation element.
  for (const char* type : {"newSingle", "newMulti", "single", "multi", "standard"})
    ASSERT_EQ(AddChild(Added, std::string(type).find("ingle") != std::string::npos ? m_spScrew : m_spNut, type,
                       &m_Identity),
              S_OK);
  // Lost children: a single relation (no properties written) and a multi relation (written).
  auto pSingleProps = std::make_shared<QKTCatiaProperties>();
  pSingleProps->AppendCatiaProperty("CatiaInstanceName", "Screw.2");
  auto pMultiProps = std::make_shared<QKTCatiaProperties>();
  pMultiProps->AppendCatiaProperty("CatiaInstanceNames", "{Nut.2}");
  QKTMissingChildren Missing;
  // The first four arguments are relation class, key, left class and left relationship. The
  // instance name "Screw.2" and the properties of this single relation do not show up in the
  // expected text.
  ASSERT_EQ(Missing.AppendMissingChild("Screw", "K7", "Part", "uses", "single", "Screw.2", pSingleProps), S_OK);
  ASSERT_EQ(Missing.AppendMissingChild("Nut", "K8", "Part", "uses", "multi", "Nut.2", pMultiProps), S_OK);

  QKTDialogObjContainer Empty;
  // The copy of the form brings the dialog values along, which the request repeats inside each new
  // child. OnlyMissing does without a form, because relations to delete carry no dialog block.
  QKTDialogObjContainer Both(m_Form);
  // The container receives the address of the list, so the list must live until the request has
  // been written.
  Both.SetAdditionalChildrenList(&Added);
  Both.SetMissingChildrenList(&Missing);
  QKTDialogObjContainer OnlyMissing;
  OnlyMissing.SetMissingChildrenList(&Missing);
  // Lists that are set but empty and lists that were not set at all must both lead to an empty
  // "children" element.
  QKTAdditionalChildren NoneAdded;
  QKTMissingChildren NoneMissing;
  QKTDialogObjContainer EmptyLists;
  EmptyLists.SetAdditionalChildrenList(&NoneAdded);
  EmptyLists.SetMissingChildrenList(&NoneMissing);

  const std::string dialog = "<d>" DIALOG "</d>";
  const std::string nutInstances = m_usNutInstancesXml.StdString();
  const std::string missing =
      "<r action=\"delete\" relationType=\"single\"><a name=\"Key\">K7</a>\n<a name=\"RelClass\">Screw</a>\n"
      "<a name=\"LeftClass\">Part</a>\n<a name=\"LeftShip\">uses</a>\n</r>"
      "<r action=\"delete\" relationType=\"multi\"><a name=\"Key\">K8</a>\n<a name=\"RelClass\">Nut</a>\n"
      "<a name=\"LeftClass\">Part</a>\n<a name=\"LeftShip\">uses</a>\n"
      "<catiaProperties><a name=\"CatiaInstanceNames\">{Nut.2}</a></catiaProperties></r>";
  // The adjacent literals merge at compile time, and only then does the string addition start; the
  // dialog text is a std::string, which makes the "+" valid.
  const std::string single = SCREW IDENTITY SCREW_PROPS "<r relationType=\"single\"/>" + dialog + NODE_END;
  // The nut has its instance information where the screw has matrix and properties, and the
  // relation type after it follows the same rule.
  const std::string multi = NUT + nutInstances + "<r relationType=\"multi\"/>" + dialog + NODE_END;
  const struct {
    const char* m_What;
    const QKTDialogObjContainer* m_Params;
    std::string m_Expected;
  } rows[] = {
      {"no children", &Empty, HEAD("synchronizeSubParts") SYNC_PART "<children></children>" TAIL},
      {"empty lists", &EmptyLists, HEAD("synchronizeSubParts") SYNC_PART "<children></children>" TAIL},
      {"only missing children", &OnlyMissing,
       HEAD("synchronizeSubParts") SYNC_PART "<children>" + missing + "</children>" TAIL},
      {"new and missing children", &Both,
       HEAD("synchronizeSubParts") SYNC_PART "<children>" + single + multi + single + multi + NUT + dialog +
           NODE_END + missing + "</children>" TAIL},
  };
  for (const auto& row : rows) {
    CATUnicodeString usText;
    HRESULT hr = QKTXmlUtil::CreateSynchronizeSubPartRequestXml("synchronizeSubParts", m_spPart, *row.m_Params, &usText);
    ASSERT_EQ(hr, S_OK) << row.m_What << ": " << AttachedMessage(hr);
    EXPECT_EQ(usText.StdString(), row.m_Expected) << row.m_What;
    ExpectWellFormed(usText, row.m_What);
  }
}

// Each pass empties the name of one setting and expects the request to fail, though the new child
// can still be written. The output text is then partly filled, so a caller has to go by the return
// code and not by whether there is text.
TEST_F(SubPartRequestTest, AnEmptySchemaNameEndsTheRequestWithAPlainFailure) {
  QKTAdditionalChildren Added;
  ASSERT_EQ(AddChild(Added, m_spScrew, "standard", &m_Identity), S_OK);
  QKTDialogObjContainer Params;
  Params.SetAdditionalChildrenList(&Added);
  for (const char* setting : {"keyAttribute", "relationAttribute", "leftRelationClassAttribute",
                              "leftRelationshipAttribute"}) {
    // Each pass starts from the full schema text, so one setting at a time is without a name.
    std::string schema = kRequestSchema;
    // The setting stays, with an empty name.
    const size_t at = schema.find(std::string("<") + setting + " name=\"");
    // If the schema head no longer spelled the setting this way, the positions computed below
    // would be meaningless, so the test stops here.
    ASSERT_NE(at, std::string::npos) << setting;
    // The first quote after the tag opens the name, and the position behind it is where the name
    // starts. Erasing up to the next quote turns name="N" into name="" and leaves the rest of the
    // element alone.
    const size_t from = schema.find('"', at) + 1;
    schema.erase(from, schema.find('"', from) - from);
    UseSchemaText(schema);
    // SetUp has already fetched the schema, so the loaded one is dropped for the writer to work
    // with the changed text.
    GlobalSchemaManager.Empty();
    CATUnicodeString usText;
    HRESULT hr = QKTXmlUtil::CreateSynchronizeSubPartRequestXml("synchronizeSubParts", m_spPart, Params, &usText);
    EXPECT_THAT(hr, IsPlainFailure()) << setting;
    // The new children were written before the names were fetched.
    EXPECT_NE(usText.StdString().find("<children><o action=\"create\">"), std::string::npos) << setting;
  }
}

// The error parameter tells which check stopped the call. A relation is rejected for lacking the
// object interface, a null node earlier under another parameter, so the two cases can be told
// apart. The text is shared by the calls because just the errors are compared.
TEST_F(SubPartRequestTest, NodesThatCannotTakePartFailClearly) {
  QKTDialogObjContainer Empty;
  CATUnicodeString usText;
  // The part must be an object node.
  HRESULT hr = QKTXmlUtil::CreateSynchronizeSubPartRequestXml("synchronizeSubParts", m_spRel, Empty, &usText);
  EXPECT_THAT(hr, FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_EQ(AttachedParameter(hr), "spIPdmObjNodeOnPart");
  hr = QKTXmlUtil::CreateSynchronizeSubPartRequestXml("synchronizeSubParts", QKTINodeAttributes_var(), Empty, &usText);
  EXPECT_EQ(AttachedParameter(hr), "spINodeAttributesOnPart");
  hr = QKTXmlUtil::CreateSynchronizeSubPartRequestXml("", m_spPart, Empty, &usText);
  EXPECT_EQ(AttachedParameter(hr), "usFunctionName != \"\"");
  // A new child must be an object node and must have its position.
  QKTAdditionalChildren Unplaced, Relation;
  // Adding the child succeeds without a position and also for a relation node below; both are
  // found when the request is written.
  ASSERT_EQ(AddChild(Unplaced, m_spScrew, "single", nullptr), S_OK);
  ASSERT_EQ(AddChild(Relation, m_spRel, "single", &m_Identity), S_OK);
  QKTDialogObjContainer Params;
  Params.SetAdditionalChildrenList(&Unplaced);
  hr = QKTXmlUtil::CreateSynchronizeSubPartRequestXml("synchronizeSubParts", m_spPart, Params, &usText);
  EXPECT_EQ(AttachedParameter(hr), "pAdditionalChildrenMathTransformation != NULL");
  // Setting the list again replaces the one from before, so this call meets the relation node and
  // not the unplaced screw.
  Params.SetAdditionalChildrenList(&Relation);
  hr = QKTXmlUtil::CreateSynchronizeSubPartRequestXml("synchronizeSubParts", m_spPart, Params, &usText);
  EXPECT_EQ(AttachedParameter(hr), "spIPdmObjNodeOnChild");
}

// Keys, classes, property names and values, dialog values and relation types with markup
// characters and non-ASCII text reach the request escaped once and parse back unchanged.
TEST_F(SubPartRequestTest, MarkupAndNonAsciiArriveEscapedOnceAndParseBack) {
  // The plain form of the key, used both as input for the missing child and as the result expected
  // after parsing. The non-ASCII characters are given as UTF-8 bytes. A hex escape takes in all
  // hex digits that follow it, so the text behind one must not begin with such a digit.
  const std::string key = "C&1 <\"x\"> \xC3\xA9\xE2\x82\xAC";
  // The double is built from XML, so the same key has to be spelled with entities here. If the
  // request contained "&amp;amp;", the text would have been escaped a second time.
  QKTINodeAttributes_var spChild = TSTMakeObjNode(
      "<o><a name=\"Key\">C&amp;1 &lt;&quot;x&quot;&gt; \xC3\xA9\xE2\x82\xAC</a><a name=\"Class\">S&amp;N</a></o>");
  QKTCatiaProperties Props;
  // Property names need escaping as much as values do, as they are written inside a quoted
  // attribute.
  Props.AppendCatiaProperty("P&<", "v\"> \xC3\xBC");
  QKTAdditionalChildren Added;
  ASSERT_EQ(Added.AppendAdditionalChild(QKTIPdmNode_var(spChild), &m_Identity, "single", "i", m_NutInstances, &Props),
            S_OK);
  auto pMultiProps = std::make_shared<QKTCatiaProperties>();
  pMultiProps->AppendCatiaProperty("CatiaInstanceNames", "{N<1>}");
  QKTMissingChildren Missing;
  // Relation class, key, left class and left relationship are plain texts here, not XML, so the
  // writer has to escape them itself.
  ASSERT_EQ(Missing.AppendMissingChild("Nut&Co", key.c_str(), "P\"art", "u<ses", "multi", "N", pMultiProps), S_OK);
  QKTDialogObjContainer Params;
  // Without form attributes the dialog block consists of this string attribute alone.
  Params.AddStringAttribute("Mode", "a&b<c>\"d\"");
  Params.SetAdditionalChildrenList(&Added);
  Params.SetMissingChildrenList(&Missing);

  CATUnicodeString usText;
  HRESULT hr = QKTXmlUtil::CreateSynchronizeSubPartRequestXml("synchronizeSubParts", m_spPart, Params, &usText);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(usText.StdString(),
            HEAD("synchronizeSubParts") SYNC_PART "<children><o action=\"create\">"
            "<a name=\"Key\">C&amp;1 &lt;&quot;x&quot;&gt; \xC3\xA9\xE2\x82\xAC</a><a name=\"Class\">S&amp;N</a>"
            IDENTITY "<catiaProperties><a name=\"P&amp;&lt;\">v&quot;&gt; \xC3\xBC</a></catiaProperties>"
            "<r relationType=\"single\"/><d><a name=\"Mode\">a&amp;b&lt;c&gt;&quot;d&quot;</a></d>" NODE_END
            "<r action=\"delete\" relationType=\"multi\">"
            "<a name=\"Key\">C&amp;1 &lt;&quot;x&quot;&gt; \xC3\xA9\xE2\x82\xAC</a>\n<a name=\"RelClass\">Nut&amp;Co</a>\n"
            "<a name=\"LeftClass\">P&quot;art</a>\n<a name=\"LeftShip\">u&lt;ses</a>\n"
            "<catiaProperties><a name=\"CatiaInstanceNames\">{N&lt;1&gt;}</a></catiaProperties></r>"
            "</children>" TAIL);

  // The exact text shows the escaping, and parsing it shows that the escaping can be undone. Both
  // are needed, since an expected text with the same mistake as the writer would otherwise pass.
  CATIDOMDocument_var spDoc;
  ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0), S_OK);
  CATIDOMElement_var spChildren;
  ASSERT_EQ(QKTXmlUtil::GetSingleChildElement(spDoc, "children", &spChildren, 0), S_OK);
  CATListValCATBaseUnknown_var Os, Rs;
  ASSERT_EQ(QKTXmlUtil::GetElements(spChildren, "o", "action", "create", &Os), S_OK);
  ASSERT_EQ(QKTXmlUtil::GetElements(spChildren, "r", "action", "delete", &Rs), S_OK);
  // The next steps take the first entry of each list, so exactly one element of each kind must be
  // there.
  ASSERT_EQ(Os.Size(), 1);
  ASSERT_EQ(Rs.Size(), 1);
  // Each "a" below the new child and the deleted relation, read back as plain text.
  auto values = [](const CATIDOMElement_var& spParent, const char* iTag) {
    // Collects name and text of the "a" elements under the given element, or under its one inner
    // element with the given tag. If there is not exactly one such inner element, the parent's own
    // pairs are collected, which do not match what the calls with a tag expect.
    std::vector<std::pair<std::string, std::string>> out;
    CATListValCATBaseUnknown_var Inner, As;
    CATIDOMElement_var spFrom = spParent;
    if (iTag && SUCCEEDED(QKTXmlUtil::GetElements(spParent, iTag, "", "", &Inner)) && Inner.Size() == 1)
      spFrom = CATIDOMElement_var(Inner[1]);
    QKTXmlUtil::GetElements(spFrom, "a", "", "", &As);
    // CATIA lists count from 1 and include their size, unlike the vector being filled.
    for (int i = 1; i <= As.Size(); ++i) {
      CATIDOMElement_var spA(As[i]);
      CATUnicodeString usName, usValue;
      spA->GetAttribute("name", usName);
      QKTXmlUtil::GetCharData(spA, &usValue);
      out.emplace_back(usName.StdString(), usValue.StdString());
    }
    return out;
  };
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const CATIDOMElement_var spO(Os[1]), spR(Rs[1]);
  // The property and dialog values also sit in "a" elements, one level deeper, and must not appear
  // in this list; they are read by the two calls that name a tag.
  EXPECT_EQ(values(spO, nullptr), (Pairs{{"Key", key}, {"Class", "S&N"}, {"NodeType", "OBJECT"}}));
  EXPECT_EQ(values(spO, "catiaProperties"), (Pairs{{"P&<", "v\"> \xC3\xBC"}}));
  EXPECT_EQ(values(spO, "d"), (Pairs{{"Mode", "a&b<c>\"d\""}}));
  EXPECT_EQ(values(spR, nullptr),
            (Pairs{{"Key", key}, {"RelClass", "Nut&Co"}, {"LeftClass", "P\"art"}, {"LeftShip", "u<ses"}}));
  EXPECT_EQ(values(spR, "catiaProperties"), (Pairs{{"CatiaInstanceNames", "{N<1>}"}}));
  CATUnicodeString usType;
  spR->GetAttribute("relationType", usType);
  EXPECT_EQ(usType, "multi");
}

// A record writes its node around three things in this order: the changed properties, the extra
// XML passed by the caller and the node type. The marker "<x/>" makes the place of the extra XML
// visible.
TEST_F(RequestWriterTest, ChangeRecordsWriteTheirNodeAroundTheChangedProperties) {
  // This relation has nothing but a key, so its expected text shows that absent attributes are
  // left out and not written as empty elements.
  QKTINodeAttributes_var spBareRel = TSTMakeRelNode("<r><a name=\"Key\">R2</a></r>", "K1", "K2");
  // NoNode is given no node, and its text is then the properties and the extra XML without an
  // element around them or a node type.
  QKTChangedCatiaPropertiesInfo NoNode, Part, Rel, BareRel;
  Part.SetPdmProdStrucNode(QKTIPdmNode_var(m_spPart));
  Part.AppendChangedCatiaProperty("CatiaRevision", "B&<");
  Rel.SetPdmProdStrucNode(QKTIPdmNode_var(m_spRel));
  BareRel.SetPdmProdStrucNode(QKTIPdmNode_var(spBareRel));
  const struct {
    const QKTChangedCatiaPropertiesInfo* m_Record;
    const char* m_Expected;
  } rows[] = {
      {&NoNode, "<catiaProperties></catiaProperties><x/>"},
      {&Part, "<o>" PART_KC "<a name=\"Name\">Bolt</a><catiaProperties><a name=\"CatiaRevision\">B&amp;&lt;</a>"
              "</catiaProperties><x/><a name=\"NodeType\">OBJECT</a></o>"},
      {&Rel, "<r><a name=\"Key\">R1</a><a name=\"Class\">Uses</a><a name=\"RelClass\">PartUses</a>" REL_LEFT REL_LEFT
             "<catiaProperties></catiaProperties><x/><a name=\"NodeType\">RELATION</a></r>"},
      {&BareRel, "<r><a name=\"Key\">R2</a><catiaProperties></catiaProperties><x/><a name=\"NodeType\">RELATION</a></r>"},
  };
  for (const auto& row : rows) {
    // The earlier content must be gone afterwards: a record replaces the text, unlike the fragment
    // writers, which add to it.
    CATUnicodeString usText("replaced");
    HRESULT hr = row.m_Record->ToXml(&usText, "<x/>");
    ASSERT_EQ(hr, S_OK) << row.m_Expected << ": " << AttachedMessage(hr);
    EXPECT_EQ(usText.StdString(), row.m_Expected);
  }
}

// Covers requests that cannot be written because of the function name, the node or a missing
// parameter. Where the text is compared as well, it must be unchanged.
TEST_F(RequestWriterTest, ARequestThatCannotBeWrittenFailsClearly) {
  QKTDialogObjContainer Empty;
  // An unknown function name writes nothing and names itself in the error.
  CATUnicodeString usText("kept");
  HRESULT hr = QKTXmlUtil::CreateRequestXml("promote", m_spPart, Empty, &usText);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
  EXPECT_NE(AttachedParameter(hr).find("\"promote\""), std::string::npos) << AttachedParameter(hr);
  EXPECT_EQ(usText, "kept");
  // A node without "QktInfo" cannot be checked out; a custom expand needs its tree.
  usText = "";
  EXPECT_TRUE(FAILED(QKTXmlUtil::CreateRequestXml("checkOut", m_spBare, Empty, &usText)));
  usText = "";
  // Empty has no tree set, while the node is fine, so the error must name the tree.
  hr = QKTXmlUtil::CreateRequestXml("customExpand", m_spPart, Empty, &usText);
  EXPECT_EQ(AttachedParameter(hr), "pCustomExpandPdmTree != NULL");
  // An update of a node that is neither object nor relation: no interface.
  hr = QKTXmlUtil::CreateRequestXml("updateItem", QKTINodeAttributes_var(), Empty, &usText);
  EXPECT_EQ(AttachedParameter(hr), "spNode");
}

// Callers build a request by passing one text from writer to writer, so even the opening, XML
// declaration included, goes behind existing content. Starting a new request therefore takes an
// empty string.
TEST_F(RequestWriterTest, FragmentsAppendToWhatTheTextHolds) {
  CATUnicodeString usText("<x>");
  ASSERT_EQ(QKTXmlUtil::OpenXmlRequest("a", &usText, ""), S_OK);
  ASSERT_EQ(QKTXmlUtil::OpenXmlRequest("b", &usText, ""), S_OK);
  EXPECT_EQ(usText.StdString(), "<x>" HEAD("a") HEAD("b"));
}

// Null outputs, null nodes and an empty property name are checked before anything is written. Each
// error carries the text of the failed condition or the name of the missing object.
TEST_F(RequestWriterTest, PreconditionsFailWithTheirTextAndWriteNothing) {
  QKTInvokeMethodContainer Call;
  CATUnicodeString usText("kept");
  // The calls run while the array is being filled, in row order, and the loop reads their errors
  // afterwards. So each return code must still lead to its own attached parameter after later
  // calls have failed too.
  struct Case {
    HRESULT m_HR;
    const char* m_Param;
  } cases[] = {
      {QKTXmlUtil::OpenXmlRequest("query", nullptr, ""), "pusXmlRequest != NULL"},
      {QKTXmlUtil::CloseXmlRequest(nullptr), "pusXmlRequest != NULL"},
      {QKTXmlUtil::AddCatiaPropertyAttrToXml("", "v", &usText), "usPropName != \"\""},
      {QKTXmlUtil::CreateInvokeXml(Call, nullptr), "pusXmlRequest != NULL"},
      {QKTXmlUtil::AddKeyAttributeToXml("Key", m_spPart, nullptr), "pusXmlRequest != NULL"},
      {QKTXmlUtil::AddKeyAttributeToXml("Key", QKTINodeAttributes_var(), &usText), "spINodeAttributesOnRefObject"},
      {QKTXmlUtil::AddLeftRelationClassAttrToXml(QKTIPdmRelNode_var(), &usText), "spIPdmRelNode"},
      {QKTXmlUtil::AddCreateRelationInfoToXml(QKTDialogObjContainer(), nullptr), "pusXmlRequest != NULL"},
      {QKTXmlUtil::AddRelatePartToFileInfoToXml(QKTDialogObjContainer(), nullptr), "pusXmlRequest != NULL"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(FAILED(c.m_HR)) << c.m_Param;
    EXPECT_EQ(AttachedParameter(c.m_HR), c.m_Param);
  }
  // Three rows pass this text to a call that fails, and none of them may have added to it.
  EXPECT_EQ(usText, "kept");
}

// Names, keys, classes and values with markup characters and non-ASCII text reach the request
// escaped once and parse back to the very same texts.
TEST_F(RequestWriterTest, MarkupAndNonAsciiArriveEscapedOnceAndParseBack) {
  // This key also has a four-byte UTF-8 character and apostrophes. An apostrophe needs no escape
  // within double quotes or element text, and the expected request leaves it as it is.
  const std::string key = "K&1 <\"x\"> 'q' \xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xA9";
  const std::string cls = "Bolt & Nut <M8>";
  QKTINodeAttributes_var spNode = TSTMakeObjNode("<o><a name=\"Key\">K&amp;1 &lt;&quot;x&quot;&gt; 'q' \xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xA9</a>"
                                                 "<a name=\"Class\">Bolt &amp; Nut &lt;M8&gt;</a></o>");
  QKTInvokeMethodContainer Call;
  Call.SetClass(cls.c_str());
  Call.SetName("m&<\"");
  CATListValCATUnicodeString Names, Types, Values, Sources;
  Names.Append("a<b");
  Types.Append("GenericString");
  Values.Append(key.c_str());
  Sources.Append("");
  Call.SetInArgs(Names, Types, Values, Sources);
  CATUnicodeString usText;
  // The customization names the current schema, so it is changed only for the head.
  QKTGlobVarsUtil::SetPdmCustomization("Std&\"Co\"");
  // Function name, information and customization are all written as attributes of the head, so a
  // quote in them would end the attribute early if it were not escaped.
  ASSERT_EQ(QKTXmlUtil::OpenXmlRequest("f<&>", &usText, "i\"&'\xC3\xBC"), S_OK);
  // The normal customization is back before keys and classes are written, while the head keeps the
  // other one in its text.
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  ASSERT_EQ(QKTXmlUtil::AddKeyAndClassAttributesToXml(spNode, &usText), S_OK);
  ASSERT_EQ(QKTXmlUtil::AddCatiaPropertyAttrToXml("P&<", "v\">", &usText), S_OK);
  ASSERT_EQ(QKTXmlUtil::CloseXmlRequest(&usText), S_OK);
  EXPECT_EQ(usText.StdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<request customization=\"Std&amp;&quot;Co&quot;\">\n"
            "<function name=\"f&lt;&amp;&gt;\" information=\"i&quot;&amp;'\xC3\xBC\">"
            "<a name=\"Key\">K&amp;1 &lt;&quot;x&quot;&gt; 'q' \xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xA9</a>"
            "<a name=\"Class\">Bolt &amp; Nut &lt;M8&gt;</a><a name=\"P&amp;&lt;\">v&quot;&gt;</a>" TAIL);

  CATIDOMDocument_var spDoc;
  ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0), S_OK);
  CATIDOMElement_var spRequest, spFunction;
  ASSERT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRequest)) && !!spRequest);
  CATUnicodeString usValue;
  spRequest->GetAttribute("customization", usValue);
  EXPECT_EQ(usValue, "Std&\"Co\"");
  ASSERT_EQ(QKTXmlUtil::GetSingleChildElement(spDoc, "function", &spFunction, 0), S_OK);
  spFunction->GetAttribute("name", usValue);
  EXPECT_EQ(usValue, "f<&>");
  spFunction->GetAttribute("information", usValue);
  EXPECT_EQ(usValue, "i\"&'\xC3\xBC");
  CATListValCATBaseUnknown_var As;
  ASSERT_EQ(QKTXmlUtil::GetElements(spFunction, "a", "", "", &As), S_OK);
  // Key, class and property are the three "a" elements under the function, and the loop below
  // relies on that number.
  ASSERT_EQ(As.Size(), 3);
  const char* names[] = {"Key", "Class", "P&<"};
  const std::string values[] = {key, cls, "v\">"};
  for (int i = 0; i < 3; ++i) {
    // The arrays count from 0 and the list from 1, hence the shift by one.
    CATIDOMElement_var spA(As[i + 1]);
    spA->GetAttribute("name", usValue);
    EXPECT_EQ(usValue, names[i]);
    ASSERT_EQ(QKTXmlUtil::GetCharData(spA, &usValue), S_OK);
    EXPECT_EQ(usValue.StdString(), values[i]);
  }

  // The invoke request carries class, method, argument names and values the same way.
  usText = "";
  // The invoke writer appends as well, so the text was emptied first to get a document with a
  // single root.
  ASSERT_EQ(QKTXmlUtil::CreateInvokeXml(Call, &usText), S_OK);
  ExpectWellFormed(usText, "invoke");
  // The search text stops within the argument's value, after its first escaped characters; the
  // rest of the key was already compared in the request above.
  EXPECT_NE(usText.StdString().find("<class_of_method>Bolt &amp; Nut &lt;M8&gt;</class_of_method>"
                                    "<method_of_class>m&amp;&lt;&quot;</method_of_class>"
                                    "<input><argument name=\"a&lt;b\" type=\"GenericString\">K&amp;1 &lt;"),
            std::string::npos)
      << usText;
}

}  // namespace
