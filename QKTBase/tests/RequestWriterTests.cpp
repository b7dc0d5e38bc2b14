// The request writers: one table of requests and the exact texts they must give, then the
// failures, then names and values with markup characters and non-ASCII text, which must arrive
// escaped once and parse back unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmRelNode.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "SchemaTestSupport.h"
#include "TSTRequestNodeDoubles.h"

namespace {

const char* const kRequestSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<QKTSchemata>
  <QKTSchema system="Aras" customization="Std" displayName="Std">
    <soapTargetUrl value="http://127.0.0.1:1/"/>
    <externalFileClientCallPathEnvVar value="QKT_CFT"/>
    <keyAttribute name="Key"/>
    <classAttribute name="Class"/>
    <relationAttribute name="RelClass"/>
    <relationshipAttribute name="Relationship"/>
    <leftRelationshipAttribute name="LeftShip"/>
    <rightRelationshipAttribute name="RightShip"/>
    <leftRelationClassAttribute name="LeftClass"/>
    <rightRelationClassAttribute name="RightClass"/>
    <qktWindowColor red="1" green="2" blue="3"/>
    <form name="Login"/>
  </QKTSchema>
</QKTSchemata>
)";

#define HEAD(fn) "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<request customization=\"Std\">\n<function name=\"" fn "\" information=\"-\">"
#define TAIL "</function></request>"

using Writer = std::function<HRESULT(CATUnicodeString*)>;

class RequestWriterTest : public schematest::SchemaFileTest {
 protected:
  void SetUp() override {
    schematest::SchemaFileTest::SetUp();
    UseSchemaText(kRequestSchema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTSchema* pSchema = NULL;
    HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }

  // The request text parses, and its document element is "request".
  static void ExpectWellFormed(CATUnicodeString usText, const std::string& iWhat) {
    CATIDOMDocument_var spDoc;
    ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0), S_OK) << iWhat;
    CATIDOMElement_var spRoot;
    ASSERT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)) && !!spRoot) << iWhat;
  }

  QKTINodeAttributes_var m_spPart = TSTMakeObjNode(
      "<o><a name=\"Key\">K1</a><a name=\"Class\">Part</a><a name=\"Name\">Bolt</a></o>");
  QKTINodeAttributes_var m_spRel = TSTMakeRelNode(
      "<r><a name=\"Key\">R1</a><a name=\"Class\">Uses</a><a name=\"RelClass\">PartUses</a>"
      "<a name=\"LeftClass\">Part</a><a name=\"LeftShip\">uses</a></r>",
      "K1", "K2");
  QKTINodeAttributes_var m_spBare = TSTMakeObjNode("<o><a name=\"Key\"></a></o>");
};

struct Row {
  const char* m_What;
  Writer m_Write;
  const char* m_Expected;
  bool m_Complete;  // a whole request, which must parse
};

TEST_F(RequestWriterTest, EveryRequestGivesItsExactText) {
  QKTInvokeMethodContainer Bare;
  Bare.SetClass("Part");
  Bare.SetName("getStates");
  QKTInvokeMethodContainer Full;
  Full.SetClass("Part");
  Full.SetName("promote");
  CATListValCATUnicodeString Names, Types, Values, Sources;
  for (const char* n : {"sKey", "sEmpty", "lStates", "lNone", "bFlag", "sCase"}) Names.Append(n);
  for (const char* t : {"GenericString", "GenericString", "GenericSimpleList", "GenericSimpleList", "GenericBoolean",
                        "genericstring"})
    Types.Append(t);
  for (const char* v : {"K1", "", "", "", "true", "x"}) Values.Append(v);
  for (int i = 0; i < 6; ++i) Sources.Append("");
  Full.SetInArgs(Names, Types, Values, Sources);
  CATListValCATUnicodeString States;
  States.Append("Released");
  States.Append("In Work");
  Full.GetInArgs()[3]->SetValueSet(States);
  Full.SetOutArg("oResult", "GenericObjectList");

  const std::vector<Row> rows = {
      {"envelope",
       [](CATUnicodeString* p) {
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
      {"left relation class and relationship",
       [&](CATUnicodeString* p) {
         HRESULT hr = QKTXmlUtil::AddLeftRelationClassAttrToXml(m_spRel, p);
         return SUCCEEDED(hr) ? QKTXmlUtil::AddLeftRelationshipAttrToXml(m_spRel, p) : hr;
       },
       "<a name=\"LeftClass\">Part</a><a name=\"LeftShip\">uses</a>", false},
  };
  for (const Row& row : rows) {
    CATUnicodeString usText;
    HRESULT hr = row.m_Write(&usText);
    ASSERT_TRUE(SUCCEEDED(hr)) << row.m_What << ": " << AttachedMessage(hr);
    EXPECT_EQ(usText.StdString(), row.m_Expected) << row.m_What;
    if (row.m_Complete) ExpectWellFormed(usText, row.m_What);
  }
}

TEST_F(RequestWriterTest, FragmentsAppendToWhatTheTextHolds) {
  CATUnicodeString usText("<x>");
  ASSERT_EQ(QKTXmlUtil::OpenXmlRequest("a", &usText, ""), S_OK);
  ASSERT_EQ(QKTXmlUtil::OpenXmlRequest("b", &usText, ""), S_OK);
  EXPECT_EQ(usText.StdString(), "<x>" HEAD("a") HEAD("b"));
}

TEST_F(RequestWriterTest, PreconditionsFailWithTheirTextAndWriteNothing) {
  QKTInvokeMethodContainer Call;
  CATUnicodeString usText("kept");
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
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(FAILED(c.m_HR)) << c.m_Param;
    EXPECT_EQ(AttachedParameter(c.m_HR), c.m_Param);
  }
  EXPECT_EQ(usText, "kept");
}

// Names, keys, classes and values with markup characters and non-ASCII text reach the request
// escaped once and parse back to the very same texts.
TEST_F(RequestWriterTest, MarkupAndNonAsciiArriveEscapedOnceAndParseBack) {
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
  ASSERT_EQ(QKTXmlUtil::OpenXmlRequest("f<&>", &usText, "i\"&'\xC3\xBC"), S_OK);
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
  ASSERT_EQ(As.Size(), 3);
  const char* names[] = {"Key", "Class", "P&<"};
  const std::string values[] = {key, cls, "v\">"};
  for (int i = 0; i < 3; ++i) {
    CATIDOMElement_var spA(As[i + 1]);
    spA->GetAttribute("name", usValue);
    EXPECT_EQ(usValue, names[i]);
    ASSERT_EQ(QKTXmlUtil::GetCharData(spA, &usValue), S_OK);
    EXPECT_EQ(usValue.StdString(), values[i]);
  }

  // The invoke request carries class, method, argument names and values the same way.
  usText = "";
  ASSERT_EQ(QKTXmlUtil::CreateInvokeXml(Call, &usText), S_OK);
  ExpectWellFormed(usText, "invoke");
  EXPECT_NE(usText.StdString().find("<class_of_method>Bolt &amp; Nut &lt;M8&gt;</class_of_method>"
                                    "<method_of_class>m&amp;&lt;&quot;</method_of_class>"
                                    "<input><argument name=\"a&lt;b\" type=\"GenericString\">K&amp;1 &lt;"),
            std::string::npos)
      << usText;
}

}  // namespace
