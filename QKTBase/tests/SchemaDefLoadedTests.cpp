// Schema definitions read with a whole schema file: object and relation classes, PDM trees
// with their traversal, part-to-file resolution and text forms, the default-value pass of the
// forms, in-argument data sources, data-source resolution and server method calls through a
// test communication component.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "QKTContextAction.h"
#include "QKTDataSourceContainer.h"
#include "QKTDataSourceUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTNodeRelationInfo.h"
#include "QKTOutArg.h"
#include "QKTPdmTree.h"
#include "QKTPdmTreeObj.h"
#include "QKTPdmTreeObjPartToFileInfo.h"
#include "QKTPdmTreeRel.h"
#include "QKTSchema.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaDescription.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaFormAttr.h"
#include "QKTSchemaFormElement.h"
#include "QKTSchemaFormFrame.h"
#include "QKTSchemaFormOKAY.h"
#include "QKTSchemaInArg.h"
#include "QKTSchemaInvokeMethod.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "SchemaDefSupport.h"
#include "SchemaTestSupport.h"
#include "TSTCommDouble.h"
#include "TSTNodeDoubles.h"
#include "TSTTexts.h"

namespace {
namespace schema_def_loaded_tests {

using tstcomm::g_Answers;
using tstcomm::g_Calls;
using tstcomm::g_Instantiations;
using tstcomm::RecordedCall;

// The shared schema text. Its order matters: an in-argument finds only data sources read before
// it, so DSSingle stands before DSInvoke and DSList before the Part object. The tree named Broken
// loads although its relation class is undefined; only its text forms fail. Repeated classes,
// nested elements, differing letter case and entries without a name are there on purpose, and the
// tests rely on their exact positions and counts.
const char* const kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<QKTSchemata>
  <QKTSchema system="Aras" customization="Defs" displayName="NLS_SystemName" visibleLength="30" allowedLength="40">
    <xmap value="/nonexistent/exchange-map"/>
    <soapTargetUrl value="http://127.0.0.1:8080/QKTConnector"/>
    <externalFileClientCallPathEnvVar value="QKT_FILE_CLIENT_CALL_PATH"/>
    <keyAttribute name="id"/>
    <classAttribute name="type"/>
    <relationAttribute name="relType"/>
    <relationshipAttribute name="relationship"/>
    <leftRelationshipAttribute name="leftRelationship"/>
    <rightRelationshipAttribute name="rightRelationship"/>
    <leftRelationClassAttribute name="leftType"/>
    <rightRelationClassAttribute name="rightType"/>
    <qktWindowColor red="255" green="128" blue="10"/>
    <dataSource name="DSSingle" type="SingleValue"><value name="S1" displayName="NoSuchKey"/></dataSource>
    <dataSource name="DSList" type="ValueList"><g><value name="A"/></g><value name="B"/></dataSource>
    <dataSource name="DSBool" type="BooleanValueList"><value name="x" booleanValue="true"/><value name="y"/></dataSource>
    <dataSource name="DSNV" type="NameValueList"><value name="n1" valueName="v1"/></dataSource>
    <dataSource name="DSTable" type="Table"><value name="t"/></dataSource>
    <dataSource name="DSCtx" type="ContextCopy"/>
    <dataSource name="DSEmptySingle" type="SingleValue"/>
    <dataSource name="DSEmptyList" type="ValueList"/>
    <dataSource name="DSInvoke" type="invokeMessage">
      <invokeMethod name="getStates" class="Part">
        <inArg name="fixed" type="GenericString" value="F1"/>
        <inArg name="single" type="GenericString" dataSource="DSSingle"/>
        <outArg name="states" type="GenericSimpleList"/>
      </invokeMethod>
    </dataSource>
    <dataSource name="DSInvokeOne" type="invokeMessage">
      <invokeMethod name="getOne" class="Part"><outArg name="one" type="GenericString"/></invokeMethod>
    </dataSource>
    <dataSource name="DSInvokeObj" type="invokeMessage">
      <invokeMethod name="getObj" class="Part"><outArg name="o" type="GenericObject"/></invokeMethod>
    </dataSource>
    <pdmTree name="T1" displayName="Tree one">
      <pdmTreeRel class="R" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="A|B">
          <pdmTreeObjPartToFileInfo partClass="Part|Assembly" fileClass="F1|F2" fileType="Main"/>
          <pdmTreeObjPartToFileInfo partClass="Part|Part" fileClass="F4|F5" fileType="Auxiliary"/>
          <pdmTreeObjPartToFileInfo partClass="Lower" fileClass="F9" fileType="main"/>
          <pdmTreeRel class="S" direction="RIGHT_TO_LEFT">
            <pdmTreeObj class="E">
              <pdmTreeObjPartToFileInfo partClass="Part" fileClass="F3" fileType="Main"/>
            </pdmTreeObj>
          </pdmTreeRel>
        </pdmTreeObj>
        <pdmTreeObj class="B|C"/>
        <pdmTreeRel class="Ignored" direction="LEFT_TO_RIGHT"/>
      </pdmTreeRel>
      <pdmTreeRel class="S" direction="right_to_left"/>
      <pdmTreeRel class="R" direction="LEFT_TO_RIGHT"/>
    </pdmTree>
    <pdmTree name="Empty" displayName="E"/>
    <pdmTree name="Broken"><pdmTreeRel class="NoSuchRelation" direction="LEFT_TO_RIGHT"/></pdmTree>
    <dynamicAction name="Promote" displayName="NLS_Promote"/>
    <object name="Part" displayName="NLS_Part" icon="part.bmp" pdmSettingFilter="mode=full">
      <action name="Create"/><action name="Query"/><other><action name="Hidden"/></other>
      <contextAction name="Expand"/>
      <group><contextAction name="CheckIn" usedIn="QueryDialog" defaultAction="true"/></group>
      <tooltipAttribute name="desc"/>
      <description><descAttribute name="id"/></description>
      <customExpand><pdmTreeRef name="T1"/><pdmTreeRef name="Empty"/></customExpand>
      <getFilteredModelsForPart><pdmTreeRef name="T1" partType="Std"/></getFilteredModelsForPart>
      <getFilteredModelsForPart><pdmTreeRef name="Empty"/></getFilteredModelsForPart>
      <form name="Create">
        <frame displayName="F"><frame displayName="G"><formAttribute name="id"/></frame></frame>
        <formAttribute name="notAnAttribute" displayName="NLS_Own"/>
        <qktFormAttribute name="CorrespondingPart"/>
        <AttributesFromPreceedingForm><formAttribute name="id"/></AttributesFromPreceedingForm>
        <OKAY><invokeMethod name="create" class="Part">
          <inArg name="list" type="GenericSimpleList" dataSource="DSList"/><outArg name="o" type="GenericObject"/>
        </invokeMethod><nextForm name="Next"/></OKAY>
      </form>
    </object>
    <object name="Doc" displayName="NLS_Doc" icon="doc.bmp" pdmSettingFilter="a=b=c"/>
    <relation name="R" displayName="NLS_R" icon="r.bmp" createAllowed="true" expandAllowed="false">
      <leftToRightRelationship name="r" displayName="has"/>
      <rightToLeftRelationship name="rr"/>
      <leftObject name="Part"/><rightObject name="Doc"/><rightObject/><g><rightObject name="Nested"/></g>
    </relation>
    <relation name="S" displayName="NLS_S" icon="s.bmp" createAllowed="false" expandAllowed="true">
      <rightToLeftRelationship name="s"/>
    </relation>
    <attribute name="id" displayName="NLS_Id" dataSource="DSList"/>
    <qktAttribute name="CorrespondingPart" displayName="NLS_CP"/>
    <form name="Login">
      <formAttribute name="user" displayName="NLS_User"/>
    </form>
  </QKTSchema>
</QKTSchemata>
)";

// Each test loads its own schema text. Pointers to objects, trees, forms and data sources that the
// getters hand out belong to the loaded schema, so the tests do not free them.
class SchemaDefLoadedTest : public schematest::SchemaFileTest {
 protected:
  // The communication component's answers and calls belong to this test only.
  TSTCommScope m_CommScope;

  // Loads the schema text and makes its schema the current one.
  QKTSchema* Load(const std::string& iText = kSchema) {
    // The text has to be in place before the schema is asked for. The two names set next match the
    // system and customization attributes in the text.
    UseSchemaText(iText);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Defs");
    QKTSchema* pSchema = NULL;
    // A failure is recorded here but does not end the test, so callers check the returned pointer
    // before they use it.
    HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pSchema;
  }
  // For trees that must exist: a failed lookup is recorded and the pointer returned is null unless
  // the schema filled it.
  static QKTPdmTree* Tree(QKTSchema* pSchema, const char* iName) {
    QKTPdmTree* pTree = NULL;
    EXPECT_EQ(pSchema->GetPdmTreePtr(iName, &pTree), S_OK);
    return pTree;
  }
  // A schema text with one more definition placed before the closing schema tag.
  static std::string With(const std::string& iExtra) {
    // Works on a copy, so kSchema is the same for each test.
    std::string text = kSchema;
    // The closing tag occurs once, as the outer QKTSchemata tag does not contain this text. The
    // extra definition becomes the last one in the schema, so it can refer to all relations, trees
    // and data sources before it.
    text.insert(text.find("  </QKTSchema>"), iExtra);
    return text;
  }
};

// ---- Object and relation classes --------------------------------------------------------------

TEST_F(SchemaDefLoadedTest, ObjectClassReadsActionsContextActionsFormsAndFilter) {
  // Walks through the Part class and uses Doc for the contrast of an object without children and
  // with a filter that cannot be split.
  QKTSchema* pSchema = Load();
  ASSERT_NE(pSchema, nullptr);
  QKTSchemaObject* pPart = NULL;
  ASSERT_EQ(pSchema->GetObjectPtr("Part", &pPart), S_OK);
  EXPECT_EQ(pPart->GetDisplayName(), "NLS_Part");
  EXPECT_EQ(pPart->GetIcon(), "part.bmp");
  EXPECT_EQ(pPart->GetTooltipAttribute(), "desc");
  // Only actions directly below the object are taken, so 'Hidden' inside another element is
  // missing. Context actions are searched at any depth, and 'CheckIn' is found inside its group.
  EXPECT_EQ(TSTTexts(pPart->GetActions()), (std::vector<std::string>{"Create", "Query"}));
  EXPECT_EQ(pPart->IsAction("Create"), 1);
  EXPECT_EQ(pPart->IsAction("create"), 0);
  EXPECT_EQ(pPart->IsAction("Hidden"), 0);
  // This getter returns a new list that the caller has to delete, hence the unique_ptr. GetActions
  // above is used without taking anything over.
  std::unique_ptr<CATListValCATUnicodeString> pNames(pPart->GetContextActions());
  EXPECT_EQ(TSTTexts(*pNames), (std::vector<std::string>{"Expand", "CheckIn"}));
  EXPECT_EQ(pPart->ShowContextAction("CheckIn"), 1);
  EXPECT_EQ(pPart->ShowContextActionIn("Expand"), "PdmWindow");
  EXPECT_EQ(pPart->ShowContextActionIn("CheckIn"), "QueryDialog");
  // An action the class does not have gives an empty text and no error.
  EXPECT_EQ(pPart->ShowContextActionIn("Promote"), "");
  CATListPtrQKTSchemaElementBase Full;
  // The null entry shows that the list is emptied before it is filled: two entries follow, not
  // three.
  Full.Append(nullptr);
  ASSERT_EQ(pPart->GetFullContextActions(&Full), S_OK);
  ASSERT_EQ(Full.Size(), 2);
  // The list counts from 1, so this is 'CheckIn'. The elements are stored under their base type
  // and need the cast back.
  EXPECT_EQ(static_cast<QKTContextAction*>(Full[2])->IsDefaultAction(), 1);
  ASSERT_NE(pPart->GetDescriptionPtr(), nullptr);
  EXPECT_EQ(pPart->GetDescriptionPtr()->GetDescAttrCount(), 1);

  // The filter is split at its equals sign: 'mode=full' gives 'mode' and 'full'. The variables
  // keep these texts for the next call, so the empty results for Doc show that they are
  // overwritten.
  CATUnicodeString usName, usValue;
  ASSERT_EQ(pPart->GetPdmSettingFilter(&usName, &usValue), S_OK);
  EXPECT_EQ(usName, "mode");
  EXPECT_EQ(usValue, "full");
  QKTSchemaObject* pDoc = NULL;
  ASSERT_EQ(pSchema->GetObjectPtr("Doc", &pDoc), S_OK);
  // 'a=b=c' has two equals signs and is no single pair. The call still succeeds and returns two
  // empty texts.
  ASSERT_EQ(pDoc->GetPdmSettingFilter(&usName, &usValue), S_OK);
  EXPECT_EQ(usName, "");
  EXPECT_EQ(usValue, "");
  HRESULT hr = pDoc->GetPdmSettingFilter(NULL, &usValue);
  EXPECT_EQ(AttachedParameter(hr), "pusPdmSettingName != NULL");

  ASSERT_EQ(pPart->GetFormCount(), 1);
  QKTSchemaForm* pForm = NULL;
  ASSERT_EQ(pPart->GetFormPtr("Create", &pForm), S_OK);
  EXPECT_EQ(pForm->GetName(), "Create");
  // 'Query' is an action of the class but there is no form of that name. The name lookup reports
  // the missing element with the name as its parameter and clears the pointer.
  hr = pPart->GetFormPtr("Query", &pForm);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(pForm, nullptr);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
  EXPECT_EQ(AttachedParameter(hr), "Query");
  // The overload with a position checks its range, which is 1 to the number of forms, here 1.
  hr = pPart->GetFormPtr(2, &pForm);
  EXPECT_EQ(AttachedParameter(hr), "(Index > 0) && (Index <= m_ListOfForms.Size())");
}

TEST_F(SchemaDefLoadedTest, RelationClassReadsBothSidesAndChecksItsIndex) {
  QKTSchema* pSchema = Load();
  ASSERT_NE(pSchema, nullptr);
  QKTSchemaRelation* pR = NULL;
  ASSERT_EQ(pSchema->GetRelationPtr("R", &pR), S_OK);
  // Both permissions stay texts as written in the XML; they are not turned into flags.
  EXPECT_EQ(pR->GetCreateAllowed(), "true");
  EXPECT_EQ(pR->GetExpandAllowed(), "false");
  EXPECT_EQ(pR->GetInfo(), "");
  ASSERT_NE(pR->GetLeftToRightRelationshipPtr(), nullptr);
  EXPECT_EQ(pR->GetLeftToRightRelationshipPtr()->GetDisplayName(), "has");
  EXPECT_EQ(pR->GetRightToLeftRelationshipPtr()->GetName(), "rr");
  EXPECT_EQ(pR->GetLeftObjectNamesCount(), 1);
  ASSERT_EQ(pR->GetRightObjectNamesCount(), 1);  // unnamed and nested entries are not taken
  CATUnicodeString usName;
  ASSERT_EQ(pR->GetRightObjectName(1, &usName), S_OK);
  EXPECT_EQ(usName, "Doc");
  // There is one left object, so 2 is the first index too high. The text reported covers both ends
  // of the range.
  HRESULT hr = pR->GetLeftObjectName(2, &usName);
  EXPECT_EQ(AttachedParameter(hr), "(Index > 0) && (Index <= m_ListOfLeftObjectNames.Size())");
  QKTSchemaRelation* pS = NULL;
  ASSERT_EQ(pSchema->GetRelationPtr("S", &pS), S_OK);
  // Relation S defines only the right-to-left side. The missing side is a null pointer and does
  // not stop the schema from loading.
  EXPECT_EQ(pS->GetLeftToRightRelationshipPtr(), nullptr);
}

TEST_F(SchemaDefLoadedTest, BrokenClassesMakeTheSchemaFailToLoad) {
  struct Case {
    const char* m_Extra;
    // Has to occur somewhere in the attached message; it is not compared with the whole of it.
    const char* m_Text;
  };
  // The first three rows lack one required attribute each. In the fourth the second customExpand
  // is nested and still counts as a repetition. The last refers to a tree that does not exist,
  // which fails on loading, unlike an unknown relation class inside a tree.
  const Case cases[] = {
      {"<object name='X' displayName='D'/>", "m_usIcon != \"\""},
      {"<object name='X' displayName='' icon='i'/>", "m_usDisplayName != \"\""},
      {"<relation name='X' displayName='D' icon='i' createAllowed='' expandAllowed='true'/>",
       "m_usCreateAllowed != \"\""},
      {"<object name='X' displayName='D' icon='i'><customExpand/><g><customExpand/></g></object>",
       "SizeOfXmlNodeList <= 1"},
      {"<object name='X' displayName='D' icon='i'><customExpand><pdmTreeRef name='Nope'/></customExpand></object>",
       "Nope"},
  };
  for (const Case& c : cases) {
    // The same steps as in Load, written out because Load records an error when the schema does
    // not load.
    UseSchemaText(With(c.m_Extra));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Defs");
    QKTSchema* pSchema = NULL;
    HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
    EXPECT_TRUE(FAILED(hr)) << c.m_Extra;
    EXPECT_NE(AttachedMessage(hr).find(c.m_Text), std::string::npos) << c.m_Extra << " -> "
                                                                           << AttachedMessage(hr);
    // Clears the state of this round, so that the next one starts with its own text.
    ResetState();
  }
}

// ---- PDM trees ---------------------------------------------------------------------------------

TEST_F(SchemaDefLoadedTest, ObjectClassResolvesItsTreeReferencesInOrder) {
  QKTSchema* pSchema = Load();
  ASSERT_NE(pSchema, nullptr);
  QKTSchemaObject* pPart = NULL;
  ASSERT_EQ(pSchema->GetObjectPtr("Part", &pPart), S_OK);
  ASSERT_EQ(pPart->GetCustomExpandPdmTreeCount(), 2);
  QKTPdmTree* pTree = NULL;
  // Positions follow the order of the pdmTreeRef elements, so 2 is 'Empty'. The result is the very
  // tree object of the schema and not a copy, as the pointer comparison shows.
  ASSERT_EQ(pPart->GetCustomExpandPdmTreePtr(2, &pTree), S_OK);
  EXPECT_EQ(pTree, Tree(pSchema, "Empty"));
  // The index is valid. The call fails because pTree still points to a tree, and this getter
  // demands a null pointer on entry. For that reason pTree is set back to null before each further
  // call.
  HRESULT hr = pPart->GetCustomExpandPdmTreePtr(1, &pTree);
  EXPECT_EQ(AttachedParameter(hr), "*ppCustomExpandPdmTree == NULL");
  // The two getFilteredModelsForPart elements are read as one list with two entries. Unlike
  // customExpand, this element may be repeated.
  ASSERT_EQ(pPart->GetFilteredModelsForPartPdmTreeCount(), 2);
  pTree = NULL;
  ASSERT_EQ(pPart->GetFilteredModelsForPartPdmTreePtr(2, &pTree), S_OK);
  EXPECT_EQ(pTree, Tree(pSchema, "Empty"));
  pTree = NULL;
  // With an empty node handle the first reference is taken, although T1 is bound to the part type
  // 'Std'.
  ASSERT_EQ(pPart->GetFilteredModelsForPartPdmTreePtr(&pTree, QKTIPdmObjNode_var()), S_OK);
  EXPECT_EQ(pTree, Tree(pSchema, "T1"));

  QKTSchemaObject* pDoc = NULL;
  ASSERT_EQ(pSchema->GetObjectPtr("Doc", &pDoc), S_OK);
  pTree = NULL;
  // Doc names no tree for filtered models. That is a failed precondition here, not an empty
  // result.
  hr = pDoc->GetFilteredModelsForPartPdmTreePtr(&pTree, QKTIPdmObjNode_var());
  EXPECT_EQ(AttachedParameter(hr), "m_pFilteredModelsForPartPdmTrees.Size() > 0");
}

// The filtered-models tree of a part node is chosen by the node's "QktPartType" entry; a node
// without one takes the tree without a part type.
TEST_F(SchemaDefLoadedTest, FilteredModelsTreeFollowsThePartTypeOfTheNode) {
  QKTSchema* pSchema = Load();
  ASSERT_NE(pSchema, nullptr);
  QKTSchemaObject* pPart = NULL;
  ASSERT_EQ(pSchema->GetObjectPtr("Part", &pPart), S_OK);
  // Keeps the parsed documents until the test ends. The nodes hold elements of these documents and
  // are used after the lambda below has returned.
  std::vector<CATIDOMDocument_var> docs;
  // Builds a part node from a small XML object. A null iInfo leaves out the 'QktInfo' list
  // altogether, which is a different case from a list without the part type entry.
  auto PartNode = [&docs](const char* iInfo) {
    std::string xml = "<o><a name=\"id\">P1</a><a name=\"type\">Part</a>";
    if (iInfo) xml += std::string("<a name=\"QktInfo\" type=\"GenericNameValueList\">") + iInfo + "</a>";
    xml += "</o>";
    CATBaseUnknown* pNode = nullptr;
    // The call hands over one reference. The smart pointer created next takes its own, so the raw
    // one is released and the node lives as long as a handle to it exists.
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
    CATBaseUnknown_var spNode(pNode);
    if (pNode) pNode->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    CATUnicodeString usXml(xml);
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    CATIDOMElement_var spRoot;
    EXPECT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
    EXPECT_EQ(S_OK, spAttrs->SetXmlElement(spRoot));
    docs.push_back(spDoc);
    return QKTIPdmObjNode_var(spNode);
  };
  struct Case {
    const char* info;  // the "QktInfo" entries; null: no list
    const char* tree;  // null: no fitting tree
  };
  // 'Std' matches the part type of T1. An empty value, a list without the entry and no list at all
  // mean no part type and select 'Empty', the reference without one. 'std' matches nothing because
  // the comparison respects case, and it does not fall back to 'Empty'.
  const Case cases[] = {{"<v name=\"QktPartType\">Std</v>", "T1"},
                        {"<v name=\"QktPartType\"></v>", "Empty"},
                        {"<v name=\"Other\">x</v>", "Empty"},
                        {nullptr, "Empty"},
                        {"<v name=\"QktPartType\">std</v>", nullptr}};
  for (const Case& c : cases) {
    // Starts as null in each round, as the getter requires. The last case can then check that
    // nothing was filled in.
    QKTPdmTree* pTree = NULL;
    const HRESULT hr = pPart->GetFilteredModelsForPartPdmTreePtr(&pTree, PartNode(c.info));
    if (c.tree) {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_EQ(pTree, Tree(pSchema, c.tree)) << (c.info ? c.info : "<no list>");
    } else {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.CouldNotFindFittingPdmTree_1067")) << AttachedMessage(hr);
      EXPECT_EQ(pTree, nullptr);
    }
  }
}

TEST_F(SchemaDefLoadedTest, TreeReadsOnlyDirectChildrenAndFlattensThemInPreOrder) {
  QKTSchema* pSchema = Load();
  ASSERT_NE(pSchema, nullptr);
  QKTPdmTree* pTree = Tree(pSchema, "T1");
  ASSERT_NE(pTree, nullptr);
  EXPECT_EQ(pTree->GetDisplayName(), "Tree one");
  // The top level holds R, S and R again. Equal entries are kept at this stage.
  ASSERT_EQ(pTree->GetPdmTreeRelCount(), 3);
  QKTPdmTreeRel* pR = NULL;
  ASSERT_EQ(pTree->GetPdmTreeRelPtr(1, &pR), S_OK);
  ASSERT_EQ(pR->GetPdmTreeObjCount(), 2);  // the "pdmTreeRel" directly inside is not read
  QKTPdmTreeRel* pLast = NULL;
  ASSERT_EQ(pTree->GetPdmTreeRelPtr(3, &pLast), S_OK);
  // The first R has two objects below it and the last one has none, and still they are equal.
  // Child objects do not take part in the comparison.
  EXPECT_TRUE(*pR == *pLast);
  EXPECT_FALSE(*pR != *pLast);
  HRESULT hr = pTree->GetPdmTreeRelPtr(4, &pLast);
  EXPECT_EQ(pLast, nullptr);
  EXPECT_EQ(AttachedParameter(hr), "Index <= m_PdmTreeRels.Size()");

  // Turns each relation into 'class/direction', so that a whole list can be compared in one step.
  // It dereferences each entry and so needs a list without nulls.
  auto classes = [](const CATListPtrQKTPdmTreeRel& iRels) {
    std::vector<std::string> out;
    for (QKTPdmTreeRel* p : iRels) out.push_back(p->GetClass().StdString() + "/" + p->GetDirection().StdString());
    return out;
  };
  CATListPtrQKTPdmTreeRel Rels;
  // A leftover null would break the lambda above; the getter has to empty the list first.
  Rels.Append(nullptr);
  ASSERT_EQ(pTree->GetAllPdmTreeRelPtrs(&Rels, 0), S_OK);
  EXPECT_EQ(classes(Rels), (std::vector<std::string>{"R/LEFT_TO_RIGHT", "S/right_to_left", "R/LEFT_TO_RIGHT"}));
  // With 1 the deeper levels are included. The nested S comes right after the first R that
  // contains it and before the next entry of the top level, so a parent precedes its children and
  // these precede its siblings.
  ASSERT_EQ(pTree->GetAllPdmTreeRelPtrs(&Rels, 1), S_OK);
  EXPECT_EQ(classes(Rels), (std::vector<std::string>{"R/LEFT_TO_RIGHT", "S/RIGHT_TO_LEFT", "S/right_to_left",
                                                    "R/LEFT_TO_RIGHT"}));

  QKTPdmTreeObj* pAB = NULL;
  ASSERT_EQ(pR->GetPdmTreeObjPtr(1, &pAB), S_OK);
  // Called on an object, the list starts with the relations below it; the R that leads to the
  // object is not included.
  ASSERT_EQ(pAB->GetAllPdmTreeRelPtrs(&Rels), S_OK);
  EXPECT_EQ(classes(Rels), (std::vector<std::string>{"S/RIGHT_TO_LEFT"}));
  CATListValCATUnicodeString Names;
  Names.Append("stale");
  // The objects carry the classes 'A|B' and 'B|C'. They are split at the bar and collected in
  // order, and the second B is dropped, which gives A, B, C.
  ASSERT_EQ(pR->GetAllPdmTreeObjsClassNames(&Names), S_OK);
  EXPECT_EQ(TSTTexts(Names), (std::vector<std::string>{"A", "B", "C"}));

  QKTPdmTree* pEmpty = Tree(pSchema, "Empty");
  // The list still holds one relation from the call above. An empty tree must leave it empty and
  // is no error.
  ASSERT_EQ(pEmpty->GetAllPdmTreeRelPtrs(&Rels, 1), S_OK);
  EXPECT_EQ(Rels.Size(), 0);
}

// Uses the same tree as the pointer lists, but here equal pairs of relation name and direction are
// reduced to one. The stale entry at the start shows that the list is emptied first.
TEST_F(SchemaDefLoadedTest, TreeRelationPairsAreDistinctInOrderOfFirstOccurrence) {
  QKTSchema* pSchema = Load();
  ASSERT_NE(pSchema, nullptr);
  QKTPdmTree* pTree = Tree(pSchema, "T1");
  ASSERT_NE(pTree, nullptr);
  auto pairs = [](const CATListValQKTNodeRelationInfo& iInfos) {
    std::vector<std::string> out;
    for (const QKTNodeRelationInfo& info : iInfos)
      out.push_back(info.GetRelationName().StdString() + "/" + info.GetRelationDirection().StdString());
    return out;
  };
  CATListValQKTNodeRelationInfo Infos;
  Infos.Append(QKTNodeRelationInfo("stale", "LEFT_TO_RIGHT"));
  // Top level R, S (lower case direction), R again: the second R is the same pair.
  ASSERT_EQ(pTree->GetAllPdmTreeRels(&Infos, 0), S_OK);
  EXPECT_EQ(pairs(Infos), (std::vector<std::string>{"R/LEFT_TO_RIGHT", "S/right_to_left"}));
  // Every level: the nested S in upper case is a pair of its own (directions compare with case).
  ASSERT_EQ(pTree->GetAllPdmTreeRels(&Infos, 1), S_OK);
  EXPECT_EQ(pairs(Infos), (std::vector<std::string>{"R/LEFT_TO_RIGHT", "S/RIGHT_TO_LEFT", "S/right_to_left"}));

  QKTPdmTreeRel* pR = NULL;
  ASSERT_EQ(pTree->GetPdmTreeRelPtr(1, &pR), S_OK);
  QKTPdmTreeObj* pAB = NULL;
  ASSERT_EQ(pR->GetPdmTreeObjPtr(1, &pAB), S_OK);
  // The object offers the same query without a level argument and reports only what lies below it.
  ASSERT_EQ(pAB->GetAllPdmTreeRels(&Infos), S_OK);
  EXPECT_EQ(pairs(Infos), (std::vector<std::string>{"S/RIGHT_TO_LEFT"}));

  // Success with an empty list, although the list was filled before the call.
  ASSERT_EQ(Tree(pSchema, "Empty")->GetAllPdmTreeRels(&Infos, 1), S_OK);
  EXPECT_EQ(Infos.Size(), 0);
  EXPECT_THAT(pTree->GetAllPdmTreeRels(NULL, 1), IsPreconditionFailure("pNodeRelationInfoList != NULL"));
  EXPECT_THAT(pAB->GetAllPdmTreeRels(NULL), IsPreconditionFailure("pNodeRelationInfoList != NULL"));
}

TEST_F(SchemaDefLoadedTest, PartToFileResolutionFollowsTreeOrder) {
  QKTSchema* pSchema = Load();
  ASSERT_NE(pSchema, nullptr);
  QKTPdmTree* pTree = Tree(pSchema, "T1");
  struct Case {
    const char* m_PartClass;
    const char* m_Main;  // null: the warning
  };
  // Part fits the first entry, 'Part|Assembly' with files 'F1|F2', and gets F1, the first class of
  // that entry; F3 lies deeper in the tree and comes too late. Lower has only an entry of type
  // 'main', and the type compares with case. 'P' and 'Par' are pieces of a class name and do not
  // match.
  const Case cases[] = {{"Part", "F1"}, {"Assembly", "F1"}, {"Lower", nullptr}, {"P", nullptr}, {"Par", nullptr}};
  for (const Case& c : cases) {
    // Shows that a failed lookup leaves the caller's text as it was.
    CATUnicodeString usFileClass = "unchanged";
    HRESULT hr = pTree->GetMainCatiaFileClassForPartClass(c.m_PartClass, &usFileClass);
    if (c.m_Main) {
      EXPECT_EQ(hr, S_OK) << c.m_PartClass;
      EXPECT_EQ(usFileClass, c.m_Main) << c.m_PartClass;
    } else {
      EXPECT_TRUE(FAILED(hr)) << c.m_PartClass;
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.NoMainCatiaFileClassDefined_1026"));
      EXPECT_EQ(AttachedParameter(hr), c.m_PartClass);
      EXPECT_EQ(usFileClass, "unchanged");
    }
  }
  CATListValCATUnicodeString Aux;
  Aux.Append("stale");
  ASSERT_EQ(pTree->GetAuxCatiaFileClassesForPartClass("Part", Aux), S_OK);
  // The entry names Part twice, but F4 and F5 are each returned once. The stale text is gone.
  EXPECT_EQ(TSTTexts(Aux), (std::vector<std::string>{"F4", "F5"}));
  // Having no auxiliary class is a normal result with an empty list, while a missing main class
  // above is a failure.
  ASSERT_EQ(pTree->GetAuxCatiaFileClassesForPartClass("Assembly", Aux), S_OK);
  EXPECT_EQ(Aux.Size(), 0);
  HRESULT hr = pTree->GetAuxCatiaFileClassesForPartClass("", Aux);
  EXPECT_EQ(AttachedParameter(hr), "usPartClass != \"\"");

  QKTPdmTreeRel* pR = NULL;
  QKTPdmTreeObj* pAB = NULL;
  QKTPdmTreeObjPartToFileInfo* pInfo = NULL;
  ASSERT_EQ(pTree->GetPdmTreeRelPtr(1, &pR), S_OK);
  ASSERT_EQ(pR->GetPdmTreeObjPtr(1, &pAB), S_OK);
  ASSERT_EQ(pAB->GetPdmTreeObjPartToFileInfoPtr(1, &pInfo), S_OK);
  CATUnicodeString usText;
  ASSERT_EQ(pInfo->ToString(&usText), S_OK);
  EXPECT_EQ(usText, "partClass:[Part|Assembly] fileClass:[F1|F2] fileType:[Main] ");
  ASSERT_EQ(pInfo->ToXmlString(&usText), S_OK);
  // The trace text keeps the bars as they stand in the schema. The XML form writes the split names
  // between braces with spaces instead, and it does not end with a space as the trace text does.
  EXPECT_EQ(usText, "<pdmTreeObjPartToFileInfo partClass=\"{ Part Assembly }\" fileClass=\"{ F1 F2 }\" fileType=\"Main\"/>");
}

TEST_F(SchemaDefLoadedTest, TreeTextFormsNameTheRelationshipsOfTheSchema) {
  // The extra trees are placed at the end of the schema. They cover a nested tree, a relation
  // without objects and direction, and an object without a class.
  QKTSchema* pSchema = Load(With(R"(<pdmTree name="Example">
      <pdmTreeRel class="R" direction="LEFT_TO_RIGHT"><pdmTreeObj class="A|B">
        <pdmTreeRel class="S" direction="RIGHT_TO_LEFT"><pdmTreeObj class="E"/></pdmTreeRel>
      </pdmTreeObj></pdmTreeRel></pdmTree>
    <pdmTree name="NoObj"><pdmTreeRel class="R" direction=""/></pdmTree>
    <pdmTree name="EmptyClass"><pdmTreeRel class="S" direction="RIGHT_TO_LEFT"><pdmTreeObj/></pdmTreeRel></pdmTree>)"));
  ASSERT_NE(pSchema, nullptr);
  struct Case {
    const char* m_Tree;
    const char* m_Ascii;
    // Null where only the bracketed text form is checked.
    const char* m_Xml;
  };
  // The direction selects the relationship name: R from left to right is 'r', S from right to left
  // is 's'. The empty direction of NoObj gives 'rr', so it is treated like right to left. An
  // object without a class leaves its two spaces between the braces. The XML form repeats the
  // bracketed form in its last element.
  const Case cases[] = {
      {"Example", "( R r ( { A B } ( S s ( { E } ) ) ) ) ",
       "<pdmTree name=\"Example\"><pdmTreeRel class=\"R\" direction=\"LEFT_TO_RIGHT\" relationship=\"r\">"
       "<pdmTreeObj class=\"{ A B }\"><pdmTreeRel class=\"S\" direction=\"RIGHT_TO_LEFT\" relationship=\"s\">"
       "<pdmTreeObj class=\"{ E }\"></pdmTreeObj></pdmTreeRel></pdmTreeObj></pdmTreeRel>"
       "<pdmTreeAsciiString value=\"( R r ( { A B } ( S s ( { E } ) ) ) ) \"/></pdmTree>"},
      {"NoObj", "( R rr ( ) ) ",
       "<pdmTree name=\"NoObj\"><pdmTreeRel class=\"R\" direction=\"\" relationship=\"rr\"></pdmTreeRel>"
       "<pdmTreeAsciiString value=\"( R rr ( ) ) \"/></pdmTree>"},
      {"EmptyClass", "( S s ( {  } ) ) ", nullptr},
      {"Empty", "", "<pdmTree name=\"Empty\"><pdmTreeAsciiString value=\"\"/></pdmTree>"},
  };
  // Both forms of a tree are built anew in each round, so no text of the tree before can help a
  // comparison to pass.
  for (const Case& c : cases) {
    QKTPdmTree* pTree = Tree(pSchema, c.m_Tree);
    ASSERT_NE(pTree, nullptr);
    CATUnicodeString usAscii, usXml;
    ASSERT_EQ(pTree->ToAsciiString(&usAscii), S_OK) << c.m_Tree;
    EXPECT_EQ(usAscii, c.m_Ascii) << c.m_Tree;
    if (c.m_Xml) {
      ASSERT_EQ(pTree->ToXmlString(&usXml), S_OK) << c.m_Tree;
      EXPECT_EQ(usXml, c.m_Xml) << c.m_Tree;
    }
  }

  // A relation class the schema lacks fails every form that contains it; the out text stays.
  QKTPdmTree* pBroken = Tree(pSchema, "Broken");
  CATUnicodeString usXml = "unchanged";
  HRESULT hr = pBroken->ToXmlString(&usXml);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
  EXPECT_EQ(AttachedParameter(hr), "NoSuchRelation");
  EXPECT_EQ(usXml, "unchanged");
  CATUnicodeString usAscii;
  EXPECT_TRUE(FAILED(pBroken->ToAsciiString(&usAscii)));
}

// Names of the schema reach the tree's XML form escaped once and parse back unchanged.
TEST_F(SchemaDefLoadedTest, TreeXmlFormEscapesSchemaNames) {
  // The entities are resolved when the schema is read, so the tree name in memory holds the plain
  // characters. The lookup below has to use those, with the accented letter as its two UTF-8
  // bytes.
  QKTSchema* pSchema = Load(With(R"(<pdmTree name="T&amp;&lt;x&gt;&quot;y&quot; &#xE9;">
      <pdmTreeRel class="R" direction="LEFT_TO_RIGHT"><pdmTreeObj class="A&amp;B|&lt;C&gt;"/></pdmTreeRel></pdmTree>)"));
  ASSERT_NE(pSchema, nullptr);
  QKTPdmTree* pTree = Tree(pSchema, "T&<x>\"y\" \xC3\xA9");
  ASSERT_NE(pTree, nullptr);
  CATUnicodeString usXml;
  ASSERT_EQ(pTree->ToXmlString(&usXml), S_OK);
  // The four markup characters become entities again, while the accented letter stays as it is.
  // The same holds for the bracketed text inside the attribute of the last element.
  EXPECT_EQ(usXml,
            "<pdmTree name=\"T&amp;&lt;x&gt;&quot;y&quot; \xC3\xA9\"><pdmTreeRel class=\"R\" direction=\"LEFT_TO_RIGHT\" "
            "relationship=\"r\"><pdmTreeObj class=\"{ A&amp;B &lt;C&gt; }\"></pdmTreeObj></pdmTreeRel>"
            "<pdmTreeAsciiString value=\"( R r ( { A&amp;B &lt;C&gt; } ) ) \"/></pdmTree>");
  CATIDOMDocument_var spDoc;
  // Reading the result back covers both mistakes: without escaping the text would not parse, and
  // with double escaping the name would come back with entities in it.
  ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK);
  CATIDOMElement_var spRoot;
  ASSERT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)) && !!spRoot);
  CATUnicodeString usName;
  ASSERT_TRUE(SUCCEEDED(spRoot->GetAttribute("name", usName)));
  EXPECT_EQ(usName, "T&<x>\"y\" \xC3\xA9");
}

// ---- Form defaults ------------------------------------------------------------------------------

TEST_F(SchemaDefLoadedTest, DefaultPassLinksFormAttributesToTheSchemaDefinitions) {
  QKTSchema* pSchema = Load();
  ASSERT_NE(pSchema, nullptr);
  QKTSchemaObject* pPart = NULL;
  ASSERT_EQ(pSchema->GetObjectPtr("Part", &pPart), S_OK);
  QKTSchemaForm* pForm = NULL;
  ASSERT_EQ(pPart->GetFormPtr("Create", &pForm), S_OK);

  // Fetches the attribute object of the form element at a position. It dereferences the element
  // without a test, so the position has to exist; the tests below use it only for attribute
  // elements.
  auto attrOf = [&](int iIndex) {
    QKTSchemaFormElement* pElement = NULL;
    QKTSchemaFormAttr* pAttr = NULL;
    EXPECT_EQ(pForm->GetFormElementPtr(iIndex, &pElement), S_OK);
    pElement->GetAttributeElement(&pAttr);
    return pAttr;
  };
  // Inside two frames.
  QKTSchemaFormElement* pElement = NULL;
  QKTSchemaFormFrame* pFrame = NULL;
  ASSERT_EQ(pForm->GetFormElementPtr(1, &pElement), S_OK);
  // The two pointers alternate on the way down: element, outer frame, its first element, inner
  // frame, its first element. Each call uses what the one before it stored.
  pElement->GetFrameElement(&pFrame);
  pFrame->GetFormElementPtr(1, &pElement);
  pElement->GetFrameElement(&pFrame);
  pFrame->GetFormElementPtr(1, &pElement);
  QKTSchemaFormAttr* pInner = NULL;
  pElement->GetAttributeElement(&pInner);
  ASSERT_NE(pInner, nullptr);
  // The attribute in the inner frame has nothing but its name 'id'. Display name and data source
  // come from the schema's definition, so the default pass must enter nested frames.
  EXPECT_EQ(pInner->GetDisplayName(), "NLS_Id");
  EXPECT_EQ(pInner->GetDataSourceName(), "DSList");

  // The schema does not define this attribute. For an ordinary form attribute that is allowed: it
  // keeps its own display name and has no default.
  EXPECT_EQ(attrOf(2)->GetDefaultAttrValuesPtr(), nullptr);
  EXPECT_EQ(attrOf(2)->GetDisplayName(), "NLS_Own");
  // A qktFormAttribute takes its default from the qktAttribute definition of the same name.
  EXPECT_EQ(attrOf(3)->GetDisplayName(), "NLS_CP");
}

TEST_F(SchemaDefLoadedTest, DefaultPassFailsForUndefinedProductAndPrecedingFormAttributes) {
  // An undefined name is an error in these two places, while an ordinary form attribute may be
  // undefined. The message has to contain the name that was not found.
  const char* cases[][2] = {
      {"<form name='Dyn'><qktFormAttribute name='NoQkt'/></form>", "NoQkt"},
      {"<form name='Dyn'><AttributesFromPreceedingForm><formAttribute name='NoAttr'/></AttributesFromPreceedingForm>"
       "</form>",
       "NoAttr"},
  };
  for (auto& c : cases) {
    // Set up by hand and reset at the end of the round, since Load would record the expected
    // failure as an error.
    UseSchemaText(With(c[0]));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Defs");
    QKTSchema* pSchema = NULL;
    HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
    EXPECT_TRUE(FAILED(hr)) << c[0];
    EXPECT_NE(AttachedMessage(hr).find(c[1]), std::string::npos) << AttachedMessage(hr);
    ResetState();
  }
}

TEST_F(SchemaDefLoadedTest, InArgsResolveOnlyDataSourcesReadBeforeThem) {
  QKTSchema* pSchema = Load();
  ASSERT_NE(pSchema, nullptr);
  QKTSchemaDataSource* pDataSource = NULL;
  ASSERT_EQ(pSchema->GetDataSourcePtr("DSInvoke", &pDataSource), S_OK);
  QKTSchemaInvokeMethod* pMethod = static_cast<QKTSchemaInvokeMethod*>(pDataSource->GetInvokeMethodPtr());
  ASSERT_NE(pMethod, nullptr);
  QKTSchemaInArg* pInArg = NULL;
  ASSERT_EQ(pMethod->GetInArgPtr(2, &pInArg), S_OK);
  QKTSchemaDataSource* pSingle = NULL;
  ASSERT_EQ(pSchema->GetDataSourcePtr("DSSingle", &pSingle), S_OK);
  // The argument points to the data source object that the schema itself holds; it is no copy with
  // the same name.
  EXPECT_EQ(pInArg->GetDataSourcePtr(), pSingle);

  // A data source read later than the one whose method names it is not there yet.
  std::string text = kSchema;
  // Puts the calling source directly before DSSingle, the source it names. DSSingle is in the text
  // and correct, and the load still fails, because the reference is resolved while the argument is
  // being read.
  text.insert(text.find("    <dataSource name=\"DSSingle\""),
              "<dataSource name='Early' type='invokeMessage'><invokeMethod name='m'>"
              "<inArg name='a' type='GenericString' dataSource='DSSingle'/></invokeMethod></dataSource>\n");
  // Drops the first schema, so that the changed text is read. The pointers taken from the first
  // load are not used after this.
  ResetState();
  UseSchemaText(text);
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Defs");
  HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(AttachedMessage(hr).find("m_pDataSource != NULL"), std::string::npos) << AttachedMessage(hr);
}

// ---- Data-source resolution and server method calls --------------------------------------------

QKTDataSourceContainer* Resolve(const char* iName, HRESULT* opRC, CATUnicodeString* opAdditional = nullptr) {
  // Stays null when the resolution fails, which the tests rely on to see that no container was
  // handed out.
  QKTDataSourceContainer* pContainer = NULL;
  *opRC = QKTDataSourceUtil::GetDataSourceInformation(iName, &pContainer, "", opAdditional, false);
  // The reference goes to the caller, who has to release it; the tests put each result straight
  // into a ContainerPtr.
  return pContainer;
}

// The containers are counted by reference, so the unique_ptr must call Release where it would
// otherwise delete.
struct ContainerRelease {
  void operator()(QKTDataSourceContainer* p) const {
    if (p) p->Release();
  }
};
typedef std::unique_ptr<QKTDataSourceContainer, ContainerRelease> ContainerPtr;

// Resolves one source of each type and checks which kind query answers and which list is filled.
// The failing names at the end show that no container comes back.
TEST_F(SchemaDefLoadedTest, ResolutionFillsTheContainerByType) {
  ASSERT_NE(Load(), nullptr);
  HRESULT hr = E_FAIL;
  ContainerPtr pSingle(Resolve("DSSingle", &hr));
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(pSingle->IsSingleValue());
  EXPECT_EQ(pSingle->GetSingleValue(), "S1");
  EXPECT_EQ(pSingle->GetSingleValueDisplay(), "S1");  // the catalog has no text for the key

  ContainerPtr pList(Resolve("DSList", &hr));
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(pList->IsValueSet());
  // The order is that of the XML, although A is nested one level deeper than B.
  EXPECT_EQ(TSTTexts(pList->GetValueSetNames()), (std::vector<std::string>{"A", "B"}));

  ContainerPtr pBool(Resolve("DSBool", &hr));
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(pBool->IsBooleanValueSet());
  // The second value has no booleanValue and still keeps its place with an empty text. Names,
  // display names and boolean values therefore stay aligned by position.
  EXPECT_EQ(TSTTexts(pBool->GetBooleanValues()), (std::vector<std::string>{"true", ""}));
  EXPECT_EQ(pBool->GetValueSetDisplayNames().Size(), 2);

  ContainerPtr pNV(Resolve("DSNV", &hr));
  ASSERT_EQ(hr, S_OK);
  EXPECT_TRUE(pNV->IsNameValueSet());
  // The value has only a valueName, 'v1', and this text also serves as its display value.
  EXPECT_EQ(TSTTexts(pNV->GetNameValueSetDisplayValues()), (std::vector<std::string>{"v1"}));

  // These two types resolve successfully but fill no values, and none of the four value kinds
  // applies. Only the context copy is recognisable by a query of its own.
  for (const char* name : {"DSTable", "DSCtx"}) {
    ContainerPtr p(Resolve(name, &hr));
    ASSERT_EQ(hr, S_OK) << name;
    EXPECT_FALSE(p->IsSingleValue() || p->IsValueSet() || p->IsBooleanValueSet() || p->IsNameValueSet());
    EXPECT_EQ(p->IsContextCopy(), std::string(name) == "DSCtx");
    EXPECT_EQ(p->GetValueSetNames().Size(), 0);
  }

  ContainerPtr pMissing(Resolve("NoSuchSource", &hr));
  EXPECT_EQ(pMissing, nullptr);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
  // A single-value source needs a value: without one the resolution fails and gives no container.
  ContainerPtr pEmptySingle(Resolve("DSEmptySingle", &hr));
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(pEmptySingle, nullptr);
  ContainerPtr pEmpty(Resolve("", &hr));
  EXPECT_EQ(AttachedParameter(hr), "usDataSourceName != \"\"");
}

TEST_F(SchemaDefLoadedTest, PartChoicesComeBeforeTheValuesAndReplaceThePartNodeKeys) {
  // The additional values setting makes the resolution put choices for parts in front of the
  // source's own value. The two part classes each give one 'create' choice, whatever
  // canHaveSubParts says.
  ASSERT_NE(Load(With("<partClasses><partClassName name='Part' canHaveSubParts='true'/>"
                      "<partClassName name='Doc' canHaveSubParts='false'/></partClasses>"
                      "<dataSource name='DSParts' type='ValueList' additionalValues='PdmPartsInQktSession'>"
                      "<value name='V' displayName='NoSuchKey'/></dataSource>")),
            nullptr);
  CATListValCATUnicodeString StaleKeys;
  // A stale key shows whether the resolution replaces the global list or leaves it alone.
  StaleKeys.Append("stale");
  QKTGlobVarsUtil::SetPdmPartNodeKeys(StaleKeys);

  // No part is loaded in the CATIA session: one entry per part class (the test schema has no
  // catalog, so the class display texts are empty), "query", "select", then the values.
  HRESULT hr = E_FAIL;
  CATUnicodeString usAdditional;
  // This call also asks for the additional values setting, which is returned as it stands in the
  // schema.
  ContainerPtr p(Resolve("DSParts", &hr, &usAdditional));
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(usAdditional, "PdmPartsInQktSession");
  EXPECT_TRUE(p->IsValueSet());
  // The class display text after 'Create a new ' is empty, so both entries end in a space and look
  // the same. The display key of V has no text either, so V is shown by its name.
  const std::vector<std::string> expected = {"Create a new ", "Create a new ", "Query for a part",
                                             "Select a part in the session", "V"};
  EXPECT_EQ(TSTTexts(p->GetValueSetNames()), expected);
  EXPECT_EQ(TSTTexts(p->GetValueSetDisplayNames()), expected);
  CATListValCATUnicodeString Keys;
  ASSERT_EQ(QKTGlobVarsUtil::GetPdmPartNodeKeys(&Keys), S_OK);
  // No loaded part was found, so the stale list was replaced by an empty one.
  EXPECT_EQ(Keys.Size(), 0);

  // A recorded duplicate target part is the only choice; the keys stay as they are.
  QKTGlobVarsUtil::SetPdmPartNodeKeys(StaleKeys);
  // With a target part recorded the create, query and select choices are gone, and one entry
  // stands in their place before V.
  CATBaseUnknown_var spTarget = TSTNode::Create("target");
  ASSERT_EQ(QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate(QKTIPdmNode_var(spTarget)), S_OK);
  ContainerPtr pDuplicate(Resolve("DSParts", &hr));
  // The target is global and is removed before anything is asserted. A failed assertion ends the
  // test and would otherwise leave it in place.
  QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate(QKTIPdmNode_var());
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(TSTTexts(pDuplicate->GetValueSetNames()), (std::vector<std::string>{"Duplicated part", "V"}));
  ASSERT_EQ(QKTGlobVarsUtil::GetPdmPartNodeKeys(&Keys), S_OK);
  EXPECT_EQ(TSTTexts(Keys), (std::vector<std::string>{"stale"}));
  // Empties the global key list again, since the stale key is still in it.
  QKTGlobVarsUtil::SetPdmPartNodeKeys(CATListValCATUnicodeString());
}

TEST_F(SchemaDefLoadedTest, InvokeMessageSourceCallsTheServerOnceWithItsResolvedArguments) {
  ASSERT_NE(Load(), nullptr);
  // An answer consists of the out-argument type, a single value and a list of values. The list is
  // the part that counts for GenericSimpleList.
  g_Answers["getStates"] = {"GenericSimpleList", "", {"s1", "s2"}};
  // The counter is compared as a difference, so it does not matter how often the component was
  // made before.
  const int Instantiations = g_Instantiations;
  HRESULT hr = E_FAIL;
  ContainerPtr p(Resolve("DSInvoke", &hr));
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_EQ(g_Calls.size(), 1u);
  EXPECT_EQ(g_Calls[0].m_Class, "Part");
  EXPECT_EQ(g_Calls[0].m_Method, "getStates");
  // The first argument sends its fixed value. The second is resolved through DSSingle before the
  // call and sends that source's value, S1.
  EXPECT_EQ(g_Calls[0].m_InArgs,
            (std::vector<std::string>{"fixed:GenericString=F1", "single:GenericString=S1"}));
  EXPECT_TRUE(p->IsInvokeMethod());
  EXPECT_EQ(TSTTexts(p->GetValueSetNames()), (std::vector<std::string>{"s1", "s2"}));
  // The server delivers names only, so they serve as display names too.
  EXPECT_EQ(TSTTexts(p->GetValueSetDisplayNames()), (std::vector<std::string>{"s1", "s2"}));

  // The component is made once and kept.
  ContainerPtr again(Resolve("DSInvoke", &hr));
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(g_Calls.size(), 2u);
  EXPECT_EQ(g_Instantiations, Instantiations + 1);

  // A schema out-argument type other than string or list still calls, then fails.
  g_Answers["getObj"] = {"GenericObject", "", {}};
  ContainerPtr pObj(Resolve("DSInvokeObj", &hr));
  EXPECT_TRUE(FAILED(hr));
  // The call is recorded, so the out-argument type is judged after the server has answered and not
  // before.
  EXPECT_EQ(g_Calls.back().m_Method, "getObj");
  // A server that fails gives no container.
  ContainerPtr pFail(Resolve("DSInvokeOne", &hr));
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(pFail, nullptr);
}

TEST_F(SchemaDefLoadedTest, NestedMethodOfAResolvedSourceIsCalledOncePerInvoke) {
  ASSERT_NE(Load(), nullptr);
  g_Answers["getStates"] = {"GenericSimpleList", "", {"s1", "s2"}};
  g_Answers["getOne"] = {"GenericString", "one", {}};
  g_Answers["outer"] = {"GenericString", "done", {}};

  CATBaseUnknown_var spHolder;
  // The new object starts with one reference. The smart pointer takes a second one and Release
  // gives up the first, so pCall stays usable exactly as long as spHolder holds it.
  QKTInvokeMethodContainer* pCall = new QKTInvokeMethodContainer();
  spHolder = pCall;
  pCall->Release();
  pCall->SetName("outer");
  pCall->SetClass("Part");
  // Four parallel lists: names, types, values and data sources. An entry belongs to the argument
  // at the same position, so all four need the same length. Here 'ctx' has the value 'own' and the
  // source DSCtx, while 'plain' has neither value nor source.
  pCall->SetInArgs({"states", "one", "list", "plain", "ctx"},
                   {"GenericSimpleList", "GenericString", "GenericSimpleList", "GenericString", "GenericString"},
                   {"", "", "", "", "own"}, {"DSInvoke", "DSInvokeOne", "DSList", "", "DSCtx"});
  pCall->SetOutArg("result", "GenericString");
  ASSERT_EQ(pCall->Invoke(), S_OK);
  std::vector<std::string> methods;
  for (const RecordedCall& c : g_Calls) methods.push_back(c.m_Method);
  // Each server-backed source is called once, in argument order, and the outer method comes last
  // because it needs their results. DSList takes its values from the schema and causes no call.
  EXPECT_EQ(methods, (std::vector<std::string>{"getStates", "getOne", "outer"}));
  // The lists are sent with all their values and 'getOne' delivers the text 'one'. The argument
  // without value and source goes out empty. A context copy source does not replace the argument's
  // own value.
  EXPECT_EQ(g_Calls.back().m_InArgs,
            (std::vector<std::string>{"states:GenericSimpleList=[s1,s2]", "one:GenericString=one",
                                      "list:GenericSimpleList=[A,B]", "plain:GenericString=",
                                      "ctx:GenericString=own"}));
  EXPECT_EQ(pCall->GetOutArg()->GetValue(), "done");
  EXPECT_TRUE(pCall->GetWasInvoked());

  // The second call reuses the resolved sources and calls each nested method once more.
  g_Calls.clear();
  // The calls to both nested methods are repeated, so their answers are fetched afresh on each
  // Invoke and not taken from the first one.
  ASSERT_EQ(pCall->Invoke(), S_OK);
  methods.clear();
  for (const RecordedCall& c : g_Calls) methods.push_back(c.m_Method);
  EXPECT_EQ(methods, (std::vector<std::string>{"getStates", "getOne", "outer"}));
}

TEST_F(SchemaDefLoadedTest, InvokeStopsBeforeSendingWhenAnArgumentCannotBeFilled) {
  ASSERT_NE(Load(), nullptr);
  // Each case gives the outer method a single argument whose type and source do not fit together,
  // or whose source does not exist.
  struct Case {
    const char* m_Type;
    const char* m_DataSource;
    const char* m_Text;  // null: E_FAIL without error
  };
  // A list argument cannot take a single value, and a string argument cannot take a list; both
  // report the failed comparison of types. Name-value pairs do not fit a list either, but there
  // the result is E_FAIL without a condition. The last source is unknown, so no container exists.
  const Case cases[] = {
      {"GenericSimpleList", "DSSingle", "usTestString == usArgumentType"},
      {"GenericString", "DSList", "pInArg->GetType() == usArgumentType"},
      {"GenericSimpleList", "DSNV", nullptr},
      {"GenericString", "NoSuchSource", "pInArgDataSourceContainer != NULL"},
  };
  for (const Case& c : cases) {
    // Emptied in each round, so the check at the end speaks for this case alone.
    g_Calls.clear();
    CATBaseUnknown_var spHolder;
    QKTInvokeMethodContainer* pCall = new QKTInvokeMethodContainer();
    spHolder = pCall;
    pCall->Release();
    pCall->SetName("outer");
    // The value is empty and the source is set, so the argument depends entirely on the data
    // source.
    pCall->SetInArgs({"a"}, {c.m_Type}, {""}, {c.m_DataSource});
    HRESULT hr = pCall->Invoke();
    EXPECT_TRUE(FAILED(hr)) << c.m_DataSource;
    if (c.m_Text)
      EXPECT_EQ(AttachedParameter(hr), c.m_Text) << c.m_DataSource;
    else
      EXPECT_EQ(hr, E_FAIL);
    // Arguments are filled before anything is sent, so a failure here must not reach the server
    // with a partly filled call.
    EXPECT_TRUE(g_Calls.empty()) << c.m_DataSource;
  }
  QKTInvokeMethodContainer unnamed;
  // Without a method name nothing is sent either. The invoked mark is set all the same, so it says
  // that a call was tried and not that it succeeded.
  EXPECT_EQ(unnamed.Invoke(), E_FAIL);
  EXPECT_TRUE(unnamed.GetWasInvoked());
  EXPECT_TRUE(g_Calls.empty());
}

}  // namespace schema_def_loaded_tests
}  // namespace
