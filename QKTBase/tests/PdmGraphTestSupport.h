// A fixture for the PDM graph utilities: a schema file, the session information of a small
// response (the switches and classes the server sends after the login) and the application
// frame whose PDM graph is a TSTGraphCont.
#ifndef PdmGraphTestSupport_h
#define PdmGraphTestSupport_h

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "QKTGlobVarsUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "SchemaTestSupport.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphNodes.h"
#include "TSTSchema.h"

namespace graphtest {

// Puts a small PDM environment around each test: a schema text is written and loaded, and a graph
// double is placed in a static of the application frame, where the code under test looks for its
// PDM graph. Session settings are not part of the set-up; a test calls Session or BomSession
// itself, and may do so again to change the mode halfway. The static outlives a test, so the
// tear-down has to empty it. Keys turns a list of nodes into plain strings, so that an expectation
// can compare contents and order in one step.
typedef std::vector<std::pair<std::string, std::string>> Attrs;

// Part classes, a file class hierarchy, PDM trees and relations with context actions.
inline std::string BaseSchema() {
  // The irregular entries are deliberate input. The class "Odd" spells its flag "True", which the
  // part node test expects to read as 0, and one tree name holds an escaped ampersand and quotes.
  // Changing a class, an action or a flag here changes the expected values in the tests.
  return tst::TestSchema(tst::GraphSchemaHead(), R"(
    <partClasses>
      <partClassName name="Part" canHaveSubParts="true"/>
      <partClassName name="Std" canHaveSubParts="false"/>
      <partClassName name="Odd" canHaveSubParts="True"/>
    </partClasses>
    <pdmTree name="Files &amp; &quot;Docs&quot;">
      <pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="Assembly|Model">
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Assembly" fileType="Main"/>
          <pdmTreeRel class="DocStruct" direction="LEFT_TO_RIGHT">
            <pdmTreeObj class="Model"/>
          </pdmTreeRel>
          <pdmTreeRel class="DocDrw" direction="right_to_left">
            <pdmTreeObj class="Drawing"/>
          </pdmTreeRel>
        </pdmTreeObj>
        <pdmTreeObj class="Spec"/>
      </pdmTreeRel>
      <pdmTreeRel class="PartNote" direction="LEFT_TO_RIGHT"/>
    </pdmTree>
    <pdmTree name="Plain">
      <pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT"><pdmTreeObj class="Model"/></pdmTreeRel>
    </pdmTree>
    <object name="Part" displayName="NLS_Part" icon="part.bmp">
      <description><descAttribute name="id"/><descAttribute name="maker" embeddedObjAttr="Emb" embeddedAttribute="s"/>
        <descAttribute name="colour" embeddedObjAttr="Emb" embeddedAttribute="l"/>
        <descAttribute name="maker" embeddedObjAttr="Other" embeddedAttribute="x"/></description>
      <action name="Create"/><action name="Query"/>
      <contextAction name="Properties"/><contextAction name="Duplicate"/>
      <getFilteredModelsForPart><pdmTreeRef name="Plain"/></getFilteredModelsForPart>
      <getFilteredModelsForPart><pdmTreeRef name="Files &amp; &quot;Docs&quot;" partType="Doc"/></getFilteredModelsForPart>
    </object>
    <object name="Std" displayName="NLS_Std" icon="std.bmp" pdmSettingFilter="Edition=Full">
      <action name="Create"/>
    </object>
    <object name="Assembly" displayName="NLS_Asm" icon="asm.bmp" pdmSettingFilter="Edition=Lite">
      <action name="Create"/><contextAction name="CheckOut"/>
    </object>
    <object name="Odd" displayName="NLS_Odd" icon="odd.bmp"/>
    <object name="Model" displayName="NLS_Model" icon="model.bmp"><action name="Query"/></object>
    <relation name="PartStruct" displayName="NLS_PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="uses"/>
      <contextAction name="CheckIn"/><contextAction name="DuplicateDelete"/>
    </relation>
    <relation name="DocStruct" displayName="NLS_DS" icon="ds.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="contains"/>
    </relation>
    <relation name="DocDrw" displayName="NLS_DD" icon="dd.bmp" createAllowed="true" expandAllowed="true">
      <rightToLeftRelationship name="drawn in"/>
    </relation>
    <relation name="PartDoc" displayName="NLS_PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="described by"/>
    </relation>
    <relation name="PartNote" displayName="NLS_PN" icon="pn.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="noted"/>
    </relation>
    <form name="Login"/>
)");
}

// Tests that need another schema text can derive from this class and call SetUpWithSchema from
// their own SetUp.
class GraphTest : public schematest::SchemaFileTest {
 protected:
  void SetUp() override { SetUpWithSchema(BaseSchema()); }
  // The set-up over another schema text: the schema loaded and a PDM graph on the frame.
  void SetUpWithSchema(const std::string& iSchemaText) {
    // The base set-up comes first because LoadSchema uses what the base class offers for writing
    // the schema text.
    schematest::SchemaFileTest::SetUp();
    LoadSchema(iSchemaText);
    // A failed ASSERT in LoadSchema returns from LoadSchema only. Without this check the set-up
    // would go on and build a graph although no schema is loaded.
    if (HasFatalFailure()) return;
    m_spCont = TSTGraphCont::Create();
    // The frame static and m_spCont refer to the same graph, so nodes a test puts in through
    // m_spCont are the ones the utilities find.
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spCont;
  }
  // Writes the schema text, chooses its system and customization and loads it as the current schema.
  void LoadSchema(const std::string& iSchemaText) {
    UseSchemaText(iSchemaText);
    // System and customization are set before the schema is requested, since they choose which one
    // is current.
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Graph");
    QKTSchema* pSchema = NULL;
    const HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  void TearDown() override {
    // The static is emptied before the doubles are cleared and the base class tears down, so that
    // the next test cannot meet this graph.
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    TSTGraphClear();
    schematest::SchemaFileTest::TearDown();
  }
  // Stores the string attributes as the session information of a login.
  void Session(const Attrs& iAttrs) {
    // Earlier attributes are removed first. An attribute left out of iAttrs is then really
    // missing, even when the test had stored it in a previous session.
    QKTPdmSessionUtil::RemoveAllPdmSessionAttributes();
    std::string text = "<response><function name=\"getQktSessionInformation\"><o>";
    // Names and values go into the XML as they are, without escaping, so they must not contain
    // characters such as an ampersand or a less-than sign.
    for (const auto& a : iAttrs) text += "<a name=\"" + a.first + "\">" + a.second + "</a>";
    text += "</o></function></response>";
    CATUnicodeString usXml(text.c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    // The fixture holds a reference to the document until the test ends, because the session is
    // given a node out of it.
    m_Docs.push_back(spDoc);
    CATIDOMElement_var spObject;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(spDoc, &spObject)));
    const HRESULT hr = QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  // A session in BOM mode with the usual classes.
  void BomSession() {
    // A value may name several classes separated by a bar: with "Model|Sheet" both Model and Sheet
    // count as CATPart classes.
    Session({{"UseBomPartStructure", "true"},
             {"BomPartStructRelType", "PartStruct"},
             {"CatiaDocStructRelType", "DocStruct"},
             {"CATProductType", "Assembly"},
             {"CATPartType", "Model|Sheet"},
             {"CATDrawingType", "Drawing"}});
  }
  // A failed lookup is reported but does not stop the test, and the caller then gets NULL. The
  // same holds for SchemaRelation.
  QKTSchemaObject* SchemaObject(const char* iName) {
    QKTSchemaObject* p = NULL;
    EXPECT_EQ(QKTSchemaUtil::GetSchemaObjectPtr(iName, &p), S_OK);
    return p;
  }
  QKTSchemaRelation* SchemaRelation(const char* iName) {
    QKTSchemaRelation* p = NULL;
    EXPECT_EQ(QKTSchemaUtil::GetSchemaRelationPtr(iName, &p), S_OK);
    return p;
  }
  // Makes the node findable by key in the PDM graph.
  void Register(const CATBaseUnknown_var& iNode) { TSTGraphContOf(m_spCont)->m_Nodes[TSTGraph(iNode).key] = iNode; }

  TSTFrameScope m_Frame;
  CATBaseUnknown_var m_spCont;
  std::vector<CATIDOMDocument_var> m_Docs;
};

inline std::vector<std::string> Keys(const CATListValCATBaseUnknown_var& iList) {
  std::vector<std::string> keys;
  // The list counts from 1 to Size() inclusive, unlike the vector that is filled.
  for (int i = 1; i <= iList.Size(); ++i) keys.push_back(TSTGraph(iList[i]).key);
  return keys;
}

}  // namespace graphtest

#endif
