// The settings, definitions and lookups that the facade hands out from the current schema.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATMsgCatalog.h"
#include "CATViewer.h"
#include "QKTBoundingBoxAttributes.h"
#include "QKTPdmTree.h"
#include "QKTSchema.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaDateFormat.h"
#include "QKTSchemaDateValue.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaLanguageItem.h"
#include "QKTSchemaLanguages.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "SchemaTestSupport.h"
#include "TSTNodeDoubles.h"
#include "TSTTexts.h"

namespace {
namespace schema_facade_tests {

// The minimal schema with extra elements inserted before its login form.
std::string MinimalWith(const std::string& iExtra) {
  // Reads the fixture afresh for each call, so an edit for one test never reaches another. The
  // marker must occur in the fixture with exactly this spelling: if find returned npos, insert
  // would throw std::out_of_range.
  std::string text = ReadTextFile(schematest::FixturePath("minimal.xml"));
  // Inserting ahead of the login form puts the extra elements earlier in document order than that
  // form. TwoLoginFormsTheFirstAnswers depends on this, because its extra login form has to be the
  // first of the two.
  text.insert(text.find("<form name=\"Login\">"), iExtra);
  return text;
}

// Common base of the tests below. It loads no schema itself, so a test must call UseSchemaText or
// UseFixture before it asks for a setting; SchemaDemoTest does this in its SetUp.
class SchemaFacadeTest : public schematest::SchemaFileTest {
 protected:
  // Returns null when the lookup fails, so callers check the result before they use it. The check
  // inside is an EXPECT because the ASSERT macros return without a value and can't be used in a
  // function that returns a pointer.
  QKTSchema* Current() {
    QKTSchema* pSchema = nullptr;
    EXPECT_EQ(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), S_OK);
    return pSchema;
  }
};

// ---- The demo schema ----------------------------------------------------------------------------

class SchemaDemoTest : public SchemaFacadeTest {
 protected:
  // The override replaces the base's SetUp, so it has to call it explicitly, and does so before
  // the demo schema is put in place.
  void SetUp() override {
    SchemaFacadeTest::SetUp();
    UseSchemaText(ReadTextFile(std::string(QKT_SOURCE_DIR) + "/demo/schema.xml"));
  }
};

// Each row pairs a getter with the text it must deliver. The member's function pointer type also
// picks the overload: GetSystem exists for a text and for a QKTPdmSystem, and only the text
// version fits the table.
TEST_F(SchemaDemoTest, TextSettingsComeFromTheFileOrTheEnvironment) {
  struct Case {
    HRESULT (*getter)(CATUnicodeString*);
    const char* expected;
  } cases[] = {{QKTSchemaUtil::GetSystem, "Aras"},
               {QKTSchemaUtil::GetCustomization, "Demo"},
               {QKTSchemaUtil::GetSoapTargetUrl, "http://127.0.0.1:8080/QKTConnector"},
               {QKTSchemaUtil::GetAddTempPrefix, "TMP"},
               {QKTSchemaUtil::GetExternalExec, "QKTExternal"},
               {QKTSchemaUtil::GetExtSoapClientCallPathEnvVar, "QKT_SOAP_CLIENT_CALL_PATH"},
               {QKTSchemaUtil::GetExtFileClientCallPathEnvVar, "QKT_FILE_CLIENT_CALL_PATH"},
               {QKTSchemaUtil::GetKeyAttr, "id"},
               {QKTSchemaUtil::GetClassAttr, "itemtype"},
               {QKTSchemaUtil::GetRelationAttr, "relationtype"},
               {QKTSchemaUtil::GetLeftRelationClassAttribute, "source_itemtype"},
               {QKTSchemaUtil::GetRightRelationClassAttribute, "related_itemtype"},
               {QKTSchemaUtil::GetExtendedRelationClassAttribute, ""},
               {QKTSchemaUtil::GetStandardPartUserDefPropAttribute, "QktStandardPart"},
               {QKTSchemaUtil::GetTemplateCatiaFilePath, "/tmp/qkt-demo/templates"},
               {QKTSchemaUtil::GetQueryMode, "listViewWindow"},
               {QKTSchemaUtil::GetRelationDisplayMode, "relDisplay"},
               {QKTSchemaUtil::GetPasswordEncryption, "MD5"}};
  for (const Case& c : cases) {
    // The starting "x" matters for the row that expects an empty text: a getter that returned S_OK
    // without writing would leave "x" and fail the comparison.
    CATUnicodeString usValue = "x";
    ASSERT_EQ(c.getter(&usValue), S_OK) << c.expected;
    EXPECT_EQ(usValue, c.expected);
  }
  // Checked apart from the table because the expected path is a member of the fixture and not a
  // literal.
  CATUnicodeString usExMap;
  ASSERT_EQ(QKTSchemaUtil::GetExMapPath(&usExMap), S_OK);
  EXPECT_EQ(usExMap, m_ExMap.c_str());

  // Lists are compared as whole vectors, so the order of the entries counts as well as their
  // presence.
  CATListValCATUnicodeString icons, actions;
  ASSERT_EQ(QKTSchemaUtil::GetToolbarIconsToRemove(&icons), S_OK);
  ASSERT_EQ(QKTSchemaUtil::GetQueryDialogActionsToAdd(&actions), S_OK);
  EXPECT_EQ(TSTTexts(icons), (std::vector<std::string>{"DynamicActions"}));
  EXPECT_EQ(TSTTexts(actions), (std::vector<std::string>{"ReplaceExisting", "Count", "ClearAttributeValues",
                                                    "OpenInNewPdmWindow"}));
  // These three hand back the flag itself, with no HRESULT, so a caller can't tell a failed lookup
  // from a flag by the return value.
  EXPECT_EQ(QKTSchemaUtil::SetReadOnlyFlagIsSet(), 1);
  EXPECT_EQ(QKTSchemaUtil::NeverReloadCatiaDocAfterUpdate(), 0);
  EXPECT_EQ(QKTSchemaUtil::DownloadStandardParts(), 1);
}

// Covers how the lookups report a miss, which differs between them: some fail with an error, some
// succeed and clear a flag, and they treat the out-pointer differently.
TEST_F(SchemaDemoTest, ClassAndRelationLookups) {
  QKTSchema* pSchema = Current();
  ASSERT_NE(pSchema, nullptr);
  QKTSchemaObject* pPart = nullptr;
  ASSERT_EQ(QKTSchemaUtil::GetSchemaObjectPtr("Part", &pPart), S_OK);
  EXPECT_EQ(pPart->GetIcon(), "I_QKTPart");
  // Class names are case-sensitive, so "part" does not find "Part". pPart still holds the object
  // of the lookup before, which is what makes the null check below meaningful: a failed lookup
  // resets the pointer.
  EXPECT_THAT(QKTSchemaUtil::GetSchemaObjectPtr("part", &pPart),
      FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
  EXPECT_EQ(pPart, nullptr);

  // The flag starts at 9, which is neither of the two valid answers, so a call that forgot to
  // write it would be noticed. The other flags in these tests start at 9 for the same reason.
  unsigned char bDefined = 9;
  QKTSchemaNode* pNode = nullptr;
  ASSERT_EQ(QKTSchemaUtil::PdmClassIsDefined("Part BOM", &bDefined, &pNode), S_OK);
  EXPECT_EQ(bDefined, 1);
  EXPECT_EQ(pNode->GetName(), "Part BOM");
  // An unknown class is a regular answer here: the call returns S_OK with the flag at 0 and leaves
  // the node pointer as it was. GetSchemaObjectPtr, in contrast, fails and sets its pointer to
  // null.
  QKTSchemaNode* pUntouched = pNode;
  ASSERT_EQ(QKTSchemaUtil::PdmClassIsDefined("Unknown", &bDefined, &pUntouched), S_OK);
  EXPECT_EQ(bDefined, 0);
  EXPECT_EQ(pUntouched, pNode);

  unsigned char bApplicable = 9;
  // The two class arguments are ordered, left side first: "Part BOM" leads from "Assembly" to
  // "Part", and the same pair swapped is answered with 0.
  ASSERT_EQ(QKTSchemaUtil::CheckRelationApplicability("Part BOM", "Assembly", "Part", &bApplicable), S_OK);
  EXPECT_EQ(bApplicable, 1);
  ASSERT_EQ(QKTSchemaUtil::CheckRelationApplicability("Part BOM", "Part", "Assembly", &bApplicable), S_OK);
  EXPECT_EQ(bApplicable, 0);
  // An undefined relation is an error, whereas a defined relation that doesn't fit the classes is
  // S_OK with 0.
  EXPECT_THAT(QKTSchemaUtil::CheckRelationApplicability("No Relation", "Part", "Part", &bApplicable),
            FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));

  CATListValCATUnicodeString names, displayNames;
  ASSERT_EQ(QKTSchemaUtil::GetApplicableRelations("CAD Document", "Drawing", &names, &displayNames), S_OK);
  EXPECT_TRUE(TSTTexts(names).empty());  // "CAD Drawing" may not be created
  // The two lists run in parallel: entry i of displayNames belongs to entry i of names. The
  // display name is the catalog key as the schema has it, not the translated text.
  ASSERT_EQ(QKTSchemaUtil::GetApplicableRelations("Assembly", "CAD Document", &names, &displayNames), S_OK);
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"Part CAD"}));
  EXPECT_EQ(TSTTexts(displayNames), (std::vector<std::string>{"NLS_PartCad"}));

  // Positions run from 1 to the count inclusive, so 0 and count + 1 are the nearest values outside
  // the range. The pointer starts at a non-null dummy that is never dereferenced; finding null
  // afterwards proves that the failing call reset it.
  QKTSchemaObject* pByIndex = reinterpret_cast<QKTSchemaObject*>(1);
  EXPECT_TRUE(FAILED(pSchema->GetObjectPtr(0, &pByIndex)));
  EXPECT_EQ(pByIndex, nullptr);
  EXPECT_TRUE(FAILED(pSchema->GetObjectPtr(pSchema->GetObjectCount() + 1, &pByIndex)));
  ASSERT_EQ(pSchema->GetObjectPtr(pSchema->GetObjectCount(), &pByIndex), S_OK);
  EXPECT_EQ(pByIndex->GetName(), "Drawing");

  unsigned char bExists = 9;
  // Action names are case-sensitive too. An action that no class has is not an error: the second
  // call returns S_OK and sets the flag back to 0.
  ASSERT_EQ(QKTSchemaUtil::SchemaObjectsHavingActionExist("Register", &bExists), S_OK);
  EXPECT_EQ(bExists, 1);
  ASSERT_EQ(QKTSchemaUtil::SchemaObjectsHavingActionExist("register", &bExists), S_OK);
  EXPECT_EQ(bExists, 0);

  unsigned char flags[5] = {0, 0, 0, 0, 0};
  // The part has to be fetched again, since the failed lookup of "part" further up left pPart
  // null.
  ASSERT_EQ(QKTSchemaUtil::GetSchemaObjectPtr("Part", &pPart), S_OK);
  ASSERT_EQ(QKTSchemaUtil::GetContextActionsEnabled(pPart, &flags[0], &flags[1], &flags[2], &flags[3], &flags[4]),
            S_OK);
  // The bytes are widened to int so that a failing comparison prints them as numbers instead of
  // characters.
  EXPECT_EQ(std::vector<int>(flags, flags + 5), (std::vector<int>{1, 1, 1, 0, 0}));
}

// Follows the definitions from one kind to the next, for instance from an installed language to
// its date format and on to the values of that format, and pins down what each lookup does to its
// out-pointer on failure.
TEST_F(SchemaDemoTest, DefinitionsAttributesAndDataSources) {
  QKTSchema* pSchema = Current();
  ASSERT_NE(pSchema, nullptr);
  QKTSchemaAttribute* pAttribute = nullptr;
  EXPECT_EQ(QKTSchemaUtil::GetAttributePtr("state", &pAttribute), S_OK);
  // An own attribute is not in the attribute table: a plain failure without error object.
  HRESULT hr = QKTSchemaUtil::GetAttributePtr("QktLanguage", &pAttribute);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(CATError::CATGetLastError(hr), nullptr);
  // The same name is found through the separate lookup for own attributes, so the failure above
  // depends on the table asked and not on a missing definition.
  EXPECT_EQ(pSchema->GetQktAttributePtr("QktLanguage", &pAttribute), S_OK);

  QKTSchemaDataSource* pDataSource = nullptr;
  EXPECT_EQ(QKTSchemaUtil::GetDataSourcePtr("MakeBuy", &pDataSource), S_OK);
  EXPECT_EQ(QKTSchemaUtil::GetDataSourcePtr("Databases", &pDataSource), S_OK);
  EXPECT_EQ(pDataSource->GetType(), "PdmSessionAttrValueList");

  QKTPdmTree* pTree = nullptr;
  ASSERT_EQ(QKTSchemaUtil::GetPdmTreePtr("Documents", &pTree), S_OK);
  // This lookup demands that the pointer passed in is null. Starting with a valid tree breaks that
  // rule; once pOther is null again, the next failure comes from the lower-case spelling of
  // "Documents".
  QKTPdmTree* pOther = pTree;
  EXPECT_TRUE(FAILED(QKTSchemaUtil::GetPdmTreePtr("PartStructure", &pOther)));  // must point to null
  pOther = nullptr;
  EXPECT_THAT(QKTSchemaUtil::GetPdmTreePtr("documents", &pOther),
      FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));

  QKTSchemaForm* pForm = nullptr;
  ASSERT_EQ(QKTSchemaUtil::GetPdmSessionConfigFormPtr(&pForm), S_OK);
  EXPECT_EQ(pForm->GetName(), "PdmSessionConfig");
  // The two lookups treat an empty name differently. GetFormPtr fails and doesn't touch the
  // pointer, so the dummy value 1 survives, while GetDynamicFormPtr fails with the missing-element
  // error.
  QKTSchemaForm* pUnwritten = reinterpret_cast<QKTSchemaForm*>(1);
  EXPECT_TRUE(FAILED(pSchema->GetFormPtr("", &pUnwritten)));
  EXPECT_EQ(pUnwritten, reinterpret_cast<QKTSchemaForm*>(1));
  EXPECT_THAT(pSchema->GetDynamicFormPtr("", &pForm), FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
  // Forms of classes are schema forms too: the first "Query" is the part class's.
  ASSERT_EQ(pSchema->GetDynamicFormPtr("Query", &pForm), S_OK);
  QKTSchemaForm* pFirst = nullptr;
  ASSERT_EQ(pSchema->GetFormPtr(1, &pFirst), S_OK);
  // Comparing addresses shows that lookup by name and lookup by position hand out the same form
  // object, not two equal ones.
  EXPECT_EQ(pForm, pFirst);

  // The first list receives each part class in the file's order. The other two split it by whether
  // a class can have sub-parts, so "Assembly" and "Part" each appear in exactly one of them.
  CATListValCATUnicodeString all, sub, noSub;
  ASSERT_EQ(QKTSchemaUtil::GetPartClassNames(&all, &sub, &noSub), S_OK);
  EXPECT_EQ(TSTTexts(all), (std::vector<std::string>{"Part", "Assembly"}));
  EXPECT_EQ(TSTTexts(sub), (std::vector<std::string>{"Assembly"}));
  EXPECT_EQ(TSTTexts(noSub), (std::vector<std::string>{"Part"}));
  CATListValCATUnicodeString infos, udpNames;
  // Again two parallel lists: "Mass" belongs to "PDM_Mass" and "CatiaLevel" to "PDM_CatiaLevel".
  ASSERT_EQ(QKTSchemaUtil::GetUpdateUdpInformation(&infos, &udpNames), S_OK);
  EXPECT_EQ(TSTTexts(infos), (std::vector<std::string>{"Mass", "CatiaLevel"}));
  EXPECT_EQ(TSTTexts(udpNames), (std::vector<std::string>{"PDM_Mass", "PDM_CatiaLevel"}));

  unsigned char bEnabled = 9;
  ASSERT_EQ(QKTSchemaUtil::IsBoundingBoxEnabled(&bEnabled), S_OK);
  EXPECT_EQ(bEnabled, 1);

  QKTSchemaLanguages* pLanguages = nullptr;
  ASSERT_EQ(pSchema->GetInstalledLanguagesPtr(&pLanguages), S_OK);
  // An ASSERT, because the next step asks for item 2, the last valid position when the count is
  // two.
  ASSERT_EQ(pLanguages->GetLanguageItemCount(), 2);
  QKTSchemaLanguageItem* pItem = nullptr;
  ASSERT_EQ(pLanguages->GetLanguageItemPtr(2, &pItem), S_OK);
  EXPECT_EQ(pItem->GetDateFormat(), "German");
  QKTSchemaDateFormat* pDateFormat = nullptr;
  // The language item holds only the name of its date format; the definition itself is looked up
  // in the schema by that name.
  ASSERT_EQ(pSchema->GetDateFormatPtr(pItem->GetDateFormat(), &pDateFormat), S_OK);
  EXPECT_EQ(pDateFormat->GetSeparator(), ".");
  QKTSchemaDateValue* pValue = reinterpret_cast<QKTSchemaDateValue*>(1);
  // One position past the end fails and resets the pointer to null, as with the object classes.
  EXPECT_TRUE(FAILED(pDateFormat->GetValuePtr(pDateFormat->GetValuesCount() + 1, &pValue)));
  EXPECT_EQ(pValue, nullptr);
  ASSERT_EQ(pDateFormat->GetValuePtr(1, &pValue), S_OK);
  EXPECT_EQ(pValue->GetName(), "day");
  // The length is kept as text, so the comparison is with "2" and not with the number.
  EXPECT_EQ(pValue->GetLength(), "2");
}

// Every list of definitions, walked by position: the names in order.
std::vector<std::string> WalkDefinitions(QKTSchema* pSchema) {
  // Collects plain strings and no pointers to definitions, so a result stays valid after the
  // schema has dropped the definitions it was taken from.
  std::vector<std::string> names;
  // Writes one heading entry of kind and count, then the names. Three classes A, B and A give
  // "objects:3", "A", "B", "A". The heading keeps neighbouring kinds apart, so a name that moved
  // from one list to the next would change the result.
  auto walk = [&](const char* iKind, int iCount, auto iGet) {
    names.push_back(std::string(iKind) + ":" + std::to_string(iCount));
    for (int i = 1; i <= iCount; ++i) {
      // Reset for each position. If a lookup fails and delivers null, the EXPECT reports it and
      // the walk goes on without that name.
      QKTSchemaElementBase* pElement = nullptr;
      EXPECT_EQ(iGet(i, &pElement), S_OK) << iKind << " " << i;
      if (pElement) names.push_back(pElement->GetName().StdString());
    }
  };
  // The adapter needs a pointer of the exact class for the call, because a QKTSchemaObject** does
  // not convert to a QKTSchemaElementBase**. Only the single pointer converts, so it is assigned
  // after the call, and the result is kept in hr meanwhile. The adapters below work the same way.
  walk("objects", pSchema->GetObjectCount(), [&](int i, QKTSchemaElementBase** o) {
    QKTSchemaObject* p = nullptr;
    HRESULT hr = pSchema->GetObjectPtr(i, &p);
    *o = p;
    return hr;
  });
  walk("relations", pSchema->GetRelationCount(), [&](int i, QKTSchemaElementBase** o) {
    QKTSchemaRelation* p = nullptr;
    HRESULT hr = pSchema->GetRelationPtr(i, &p);
    *o = p;
    return hr;
  });
  walk("trees", pSchema->GetPdmTreeCount(), [&](int i, QKTSchemaElementBase** o) {
    QKTPdmTree* p = nullptr;
    HRESULT hr = pSchema->GetPdmTreePtr(i, &p);
    *o = p;
    return hr;
  });
  // This list also holds the forms that belong to classes, so the walk covers them without
  // visiting the classes.
  walk("forms", pSchema->GetFormCount(), [&](int i, QKTSchemaElementBase** o) {
    QKTSchemaForm* p = nullptr;
    HRESULT hr = pSchema->GetFormPtr(i, &p);
    *o = p;
    return hr;
  });
  walk("data sources", pSchema->GetDataSourceCount(), [&](int i, QKTSchemaElementBase** o) {
    QKTSchemaDataSource* p = nullptr;
    HRESULT hr = pSchema->GetDataSourcePtr(i, &p);
    *o = p;
    return hr;
  });
  // GetAttributePtr takes either a position or a name; the int argument selects the lookup by
  // position.
  walk("attributes", pSchema->GetAttributeCount(), [&](int i, QKTSchemaElementBase** o) {
    QKTSchemaAttribute* p = nullptr;
    HRESULT hr = pSchema->GetAttributePtr(i, &p);
    *o = p;
    return hr;
  });
  return names;
}

// A schema that reads its element a second time holds what it read the second time only: no
// list keeps definitions of the first reading (freed when the second began).
TEST_F(SchemaDemoTest, ASchemaReadTwiceHoldsOnlyTheSecondReading) {
  // The pointer stays usable for the whole test, because InitFromElement fills this same schema
  // object again and does not create another.
  QKTSchema* pSchema = Current();
  ASSERT_NE(pSchema, nullptr);
  // The snapshot has to be taken before the second reading and must own its strings, since the
  // definitions behind it are gone afterwards.
  const std::vector<std::string> first = WalkDefinitions(pSchema);
  // Guards against an empty comparison: with no attributes or data sources, a list that wrongly
  // kept old entries would have nothing to show.
  ASSERT_GT(pSchema->GetAttributeCount(), 0);
  ASSERT_GT(pSchema->GetDataSourceCount(), 0);

  CATIXMLDOMDocumentBuilder_var spBuilder;
  ASSERT_EQ(CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, spBuilder), S_OK);
  CATIDOMDocument_var spDoc;
  CATListOfCATUnicodeString names, values;
  // Must be the same file that SetUp loaded, otherwise the two walks could differ for reasons that
  // have nothing to do with reading twice.
  const std::string text = ReadTextFile(std::string(QKT_SOURCE_DIR) + "/demo/schema.xml");
  ASSERT_EQ(spBuilder->ParseText(text.c_str(), spDoc, names, values), S_OK);
  CATIDOMNodeList_var spElements;
  ASSERT_EQ(spDoc->GetElementsByTagName("QKTSchema", spElements), S_OK);
  CATIDOMNode_var spNode;
  // DOM node lists count from 0, unlike the positions of the schema's own lists, which start at 1.
  ASSERT_EQ(spElements->Item(0, spNode), S_OK);
  // The element is read into the schema that is already filled. If a list were appended to and not
  // cleared, its count would double and the heading entry of its kind would no longer match.
  ASSERT_EQ(pSchema->InitFromElement(CATIDOMElement_var(spNode)), S_OK);

  EXPECT_EQ(WalkDefinitions(pSchema), first);
  // The lookups by name answer from the second reading too.
  QKTSchemaAttribute* pByPosition = nullptr;
  // Position 1 is chosen because the first definition of a name is the one a lookup by name
  // answers with, so both ways must lead to the same address. A name index left over from the
  // first reading would deliver a different one.
  ASSERT_EQ(pSchema->GetAttributePtr(1, &pByPosition), S_OK);
  QKTSchemaAttribute* pByName = nullptr;
  ASSERT_EQ(pSchema->GetAttributePtr(pByPosition->GetName(), &pByName), S_OK);
  EXPECT_EQ(pByName, pByPosition);
}

// Every member of the facade that hands something back fails cleanly on a null out-pointer:
// the assertion error naming it, before anything is read or written.
TEST_F(SchemaDemoTest, NullOutPointersAreBrokenPreconditionsOfEveryGetter) {
  // A row consists of the text of the broken condition and a call that breaks it. A new getter
  // with an out-pointer needs a row here, and renaming a parameter changes the text its row must
  // expect.
  ASSERT_NE(Current(), nullptr);
  using U = QKTSchemaUtil;
  // One test double provides both node interfaces. The two assertions below confirm that the
  // interface queries succeeded, so in the rows that use these nodes the null out-pointer is the
  // argument at fault.
  CATBaseUnknown_var spNode = TSTNode::Create("node");
  const QKTIPdmNode_var spPdmNode(spNode);
  const QKTIRepNode_var spRepNode(spNode);
  ASSERT_FALSE(!spPdmNode);
  ASSERT_FALSE(!spRepNode);
  QKTSchemaNode* pNode = nullptr;
  ASSERT_EQ(Current()->GetNodePtr("Part", &pNode), S_OK);
  // Valid targets for the arguments that a row does not test. Where a getter has several
  // out-pointers, each row passes null for one of them and these for the others.
  CATUnicodeString usText;
  CATListValCATUnicodeString list;
  float colour = 0;
  // The calls are stored, not made, while the table is built. Capturing locals by reference works
  // because the rows run inside this same function. The casts of nullptr and the explicit
  // CATUnicodeString arguments select one overload among several.
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> cases = {
      {"ppSchema != NULL", [] { return U::GetCurrentSchemaPtr(nullptr); }},
      {"pusCatalogName != NULL", [] { return U::GetCurrentSchemaCatalogName(nullptr); }},
      {"pSchemaNode != NULL", [] { return U::GetNlsClassName(static_cast<const QKTSchemaNode*>(nullptr), nullptr); }},
      {"pusNlsClassName != NULL", [&] { return U::GetNlsClassName(pNode, nullptr); }},
      {"pusNlsClassName != NULL", [] { return U::GetNlsClassName(CATUnicodeString("Part"), nullptr); }},
      {"pusNlsClassName != NULL", [&] { return U::GetNlsClassName(spPdmNode, nullptr); }},
      {"pusNlsClassName != NULL", [&] { return U::GetNlsClassName(spRepNode, nullptr); }},
      {"pusCorrespondingIconString != NULL", [] { return U::GetPdmNodeTypeIconString("Part", nullptr); }},
      {"pusCorrespondingNlsString != NULL", [] { return U::GetPdmNodeTypeNlsString(0, "Part", nullptr, 0); }},
      {"pusCorrespondingCommandHeaderIdString != NULL",
       [] { return U::GetPdmNodeTypeCommandHeaderIdString(0, "Part", nullptr); }},
      {"pusSystem != NULL", [] { return U::GetSystem(static_cast<CATUnicodeString*>(nullptr)); }},
      {"pusCustomization != NULL", [] { return U::GetCustomization(nullptr); }},
      {"pusSystemDisplayName != NULL", [] { return U::GetSystemDisplayName(nullptr); }},
      {"pusExMapPath != NULL", [] { return U::GetExMapPath(nullptr); }},
      {"pusSoapTargetUrl != NULL", [] { return U::GetSoapTargetUrl(nullptr); }},
      {"pusAddTempPrefix != NULL", [] { return U::GetAddTempPrefix(nullptr); }},
      {"pusExternalExec != NULL", [] { return U::GetExternalExec(nullptr); }},
      {"pusSoapClientCallPathEnvVar != NULL", [] { return U::GetExtSoapClientCallPathEnvVar(nullptr); }},
      {"pusFileClientCallPathEnvVar != NULL", [] { return U::GetExtFileClientCallPathEnvVar(nullptr); }},
      {"pusKeyAttr != NULL", [] { return U::GetKeyAttr(nullptr); }},
      {"pusClassAttr != NULL", [] { return U::GetClassAttr(nullptr); }},
      {"pusRelationAttr != NULL", [] { return U::GetRelationAttr(nullptr); }},
      {"pusRelationshipAttr != NULL", [] { return U::GetRelationshipAttr(nullptr); }},
      {"pusLeftRelationshipAttr != NULL", [] { return U::GetLeftRelationshipAttr(nullptr); }},
      {"pusRightRelationshipAttr != NULL", [] { return U::GetRightRelationshipAttr(nullptr); }},
      {"pusLeftRelationClassAttribute != NULL", [] { return U::GetLeftRelationClassAttribute(nullptr); }},
      {"pusRightRelationClassAttribute != NULL", [] { return U::GetRightRelationClassAttribute(nullptr); }},
      {"pusExtendedRelationClassAttribute != NULL", [] { return U::GetExtendedRelationClassAttribute(nullptr); }},
      {"pusStandardPartUserDefPropAttribute != NULL", [] { return U::GetStandardPartUserDefPropAttribute(nullptr); }},
      {"pusTemplateCatiaFilePath != NULL", [] { return U::GetTemplateCatiaFilePath(nullptr); }},
      {"pusSystemVisibleLength != NULL", [&] { return U::GetSystemVisibleAndAllowedLength(nullptr, &usText); }},
      {"pToolbarIconsToRemove != NULL", [] { return U::GetToolbarIconsToRemove(nullptr); }},
      {"pQueryDialogActionsToAdd != NULL", [] { return U::GetQueryDialogActionsToAdd(nullptr); }},
      {"pbShowDisplayString != NULL", [] { return U::ShowDisplayStringInListView(nullptr); }},
      {"pbShowNlsValues != NULL", [] { return U::ShowDataSourceNlsValues(nullptr); }},
      {"pMaxDescAttrLength != NULL", [] { return U::MaxDescAttrLength(nullptr); }},
      {"pbDownload != NULL", [&] { return U::GetStandardPartFileInfo(nullptr, &usText); }},
      {"pCount != NULL", [] { return U::GetPdmTreeCount(nullptr); }},
      {"ppPdmTree != NULL", [] { return U::GetPdmTreePtr(1, nullptr); }},
      {"ppPdmTree != NULL", [] { return U::GetPdmTreePtr(CATUnicodeString("PartTree"), nullptr); }},
      {"pRed != NULL", [&] { return U::GetQktWindowBackgroundColor(nullptr, &colour, &colour); }},
      {"pGreen != NULL", [&] { return U::GetQktWindowBackgroundColor(&colour, nullptr, &colour); }},
      {"pBlue != NULL", [&] { return U::GetQktWindowBackgroundColor(&colour, &colour, nullptr); }},
      {"ppCatiaNodeBehaviorDefinitions != NULL", [] { return U::GetCatiaNodeBehaviorDefinitionsPtr(nullptr); }},
      {"ppForm != NULL", [] { return U::GetLoginFormPtr(nullptr); }},
      {"ppForm != NULL", [] { return U::GetPdmSessionConfigFormPtr(nullptr); }},
      {"pusQueryMode != NULL", [] { return U::GetQueryMode(nullptr); }},
      {"pusRelationDisplayMode != NULL", [] { return U::GetRelationDisplayMode(nullptr); }},
      {"pusPasswordEncryption != NULL", [] { return U::GetPasswordEncryption(nullptr); }},
      {"ppSchemaObject != NULL", [] { return U::GetSchemaObjectPtr(CATUnicodeString("Part"), nullptr); }},
      {"ppSchemaRelation != NULL", [] { return U::GetSchemaRelationPtr(CATUnicodeString("Uses"), nullptr); }},
      {"pbIsDefined != NULL", [] { return U::PdmClassIsDefined("Part", nullptr); }},
      {"ppAttribute != NULL", [] { return U::GetAttributePtr("item_number", nullptr); }},
      {"ppDataSource != NULL", [] { return U::GetDataSourcePtr("States", nullptr); }},
      {"pbApplicable != NULL", [] { return U::CheckRelationApplicability("Uses", "Part", "Part", nullptr); }},
      {"pRelationNames != NULL", [&] { return U::GetApplicableRelations("Part", "Part", nullptr, &list); }},
      {"pRelationDisplayNames != NULL", [&] { return U::GetApplicableRelations("Part", "Part", &list, nullptr); }},
      {"pPdmSystem != NULL", [] { return U::GetSystem(static_cast<QKTPdmSystem*>(nullptr)); }},
      {"pSchemaNode != NULL", [] { return U::GetContextActionsEnabled(nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr); }},
      {"pbEnabled != NULL", [&] { return U::IsContextActionEnabled(spPdmNode, "Properties", nullptr); }},
      {"pusContextAction != NULL", [&] { return U::GetDefaultContextAction(spPdmNode, nullptr); }},
      {"pbExists != NULL", [] { return U::SchemaObjectsHavingActionExist("Query", nullptr); }},
      {"pUdpCatiaInfos != NULL", [&] { return U::GetUpdateUdpInformation(nullptr, &list); }},
      {"pUdpDisplayNames != NULL", [&] { return U::GetUpdateUdpInformation(&list, nullptr); }},
      {"pbEnabled != NULL", [] { return U::IsBoundingBoxEnabled(nullptr); }},
  };
  for (const auto& c : cases) {
    // Adds the condition's text to the failure output, which otherwise would show the same line of
    // the loop for each row.
    SCOPED_TRACE(c.first);
    EXPECT_THAT(c.second(), IsPreconditionFailure(c.first));
  }
  // The members that take an object or relation node check the node first, then the pointer.
  EXPECT_TRUE(FAILED(U::GetSchemaObjectPtr(QKTIPdmObjNode_var(), nullptr)));
  EXPECT_TRUE(FAILED(U::GetSchemaRelationPtr(QKTIPdmRelNode_var(), nullptr)));
}

// Ties each display text to its catalog entry by asking the catalog for the same key, so the test
// holds whatever language the catalog delivers.
TEST_F(SchemaDemoTest, DisplayTextsComeFromTheSchemaCatalog) {
  CATUnicodeString usCatalog;
  ASSERT_EQ(QKTSchemaUtil::GetCurrentSchemaCatalogName(&usCatalog), S_OK);
  // The catalog name is a fixed prefix followed by the schema's system and customization, joined
  // with underscores. Changing either setting therefore selects another catalog.
  EXPECT_EQ(usCatalog, "QKTSchemaDisplayNames_Aras_Demo");
  CATUnicodeString usText;
  ASSERT_EQ(QKTSchemaUtil::GetSystemDisplayName(&usText), S_OK);
  EXPECT_EQ(usText, CATMsgCatalog::BuildMessage("QKTSchemaDisplayNames_Aras_Demo", "NLS_PdmSystem", NULL, 0, ""));
  // Needed in addition to the comparison: BuildMessage is given an empty default, so with a
  // missing key both sides could be empty and still be equal.
  EXPECT_FALSE(usText.IsNull());
  // An empty key and an unknown key both give an empty text, with no error for the caller to test.
  EXPECT_EQ(QKTSchemaUtil::GetCurrentSchemaNlsString(""), "");
  EXPECT_EQ(QKTSchemaUtil::GetCurrentSchemaNlsString("NLS_NoSuchKey"), "");

  // Object and relation classes by name; the text is the catalog's text of the class's key.
  const char* classes[][2] = {{"Part", "NLS_Part"}, {"CAD Drawing", "NLS_CadDrawing"}};
  // One object class and one relation class, to show that the lookup by name covers both kinds.
  for (const auto& c : classes) {
    ASSERT_EQ(QKTSchemaUtil::GetNlsClassName(CATUnicodeString(c[0]), &usText), S_OK) << c[0];
    EXPECT_EQ(usText, QKTSchemaUtil::GetCurrentSchemaNlsString(c[1]));
    EXPECT_FALSE(usText.IsNull());
  }
  EXPECT_THAT(QKTSchemaUtil::GetNlsClassName(CATUnicodeString("part"), &usText),
            FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
}

// Runs three kinds of lookup for each node type. They depend on the schema to different degrees:
// icon and text need a defined type, the header identifier is built from the name alone.
TEST_F(SchemaDemoTest, NodeTypeIconsTextsAndHeaderIdentifiers) {
  struct Case {
    const char* type;
    // Has two effects: it adds " *" to the display text when the note is requested, and it chooses
    // the ending "Active" or "NotActive" of the header identifier.
    unsigned char active;
    const char* icon;     // null: the icon lookup fails with the missing-element error
    const char* key;      // catalog key of the display text
    const char* bomNote;  // catalog key of the note in catalog "QKTSubMenu"
    // Composed of a prefix, the system, the customization, the type and the state. The type goes
    // in unchanged, so "CAD Document" keeps its space.
    const char* headerId;
  } cases[] = {
      {"CATPart", 0, "CATPart", "NLS_CATPart", "QKTPsnSnu.NonBomType", "QKTPdmNodeType_Aras_Demo_CATPart_NotActive"},
      {"Assembly", 1, "I_QKTAssembly", "NLS_Assembly", "QKTPsnSnu.BomType",
       "QKTPdmNodeType_Aras_Demo_Assembly_Active"},
      {"CAD Document", 0, "I_QKTDocument", "NLS_CadDocument", "QKTPsnSnu.NonBomType",
       "QKTPdmNodeType_Aras_Demo_CAD Document_NotActive"},
      {"Unknown", 1, nullptr, nullptr, nullptr, "QKTPdmNodeType_Aras_Demo_Unknown_Active"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The text starts as "kept" so that the failing row can show that the getter leaves its output
    // alone.
    CATUnicodeString usIcon = "kept", usText = "kept", usHeaderId;
    HRESULT hr = QKTSchemaUtil::GetPdmNodeTypeIconString(c.type, &usIcon);
    if (c.icon) {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(usIcon, c.icon);
    } else {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
    }
    // The last argument asks for the note. The active "Assembly" then yields its class text, the
    // "QKTPsnSnu.BomType" note in parentheses and " *"; the inactive "CATPart" yields its text and
    // the other note without the star.
    hr = QKTSchemaUtil::GetPdmNodeTypeNlsString(c.active, c.type, &usText, 1);
    if (c.key) {
      ASSERT_EQ(hr, S_OK);
      CATUnicodeString usExpected = QKTSchemaUtil::GetCurrentSchemaNlsString(c.key) + " (" +
                                    CATMsgCatalog::BuildMessage("QKTSubMenu", c.bomNote, NULL, 0, "") + ")" +
                                    (c.active ? " *" : "");
      EXPECT_EQ(usText, usExpected);
      // Without the note the star is dropped as well: the active "Assembly" gives just its class
      // text, although c.active is still passed.
      ASSERT_EQ(QKTSchemaUtil::GetPdmNodeTypeNlsString(c.active, c.type, &usText, 0), S_OK);
      EXPECT_EQ(usText, QKTSchemaUtil::GetCurrentSchemaNlsString(c.key));
    } else {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
      EXPECT_EQ(usText, "kept");
    }
    // The identifier needs no class.
    ASSERT_EQ(QKTSchemaUtil::GetPdmNodeTypeCommandHeaderIdString(c.active, c.type, &usHeaderId), S_OK);
    // Checked for the unknown type as well, after its icon and text lookups have failed.
    EXPECT_EQ(usHeaderId, c.headerId);
  }
}

// Repeats one name within a kind and across kinds, so that each lookup has a wrong candidate it
// could return.
TEST_F(SchemaFacadeTest, LookupsByNameFindTheFirstDefinitionInDocumentOrder) {
  // "A" is twice an object class and once a relation class; the second login form comes last.
  UseSchemaText(MinimalWith(
      "<object name='A' displayName='NLS_A1' icon='I_A1'/><object name='B' displayName='NLS_B' icon='I_B'/>"
      "<relation name='A' displayName='NLS_RA' icon='I_RA' createAllowed='true' expandAllowed='true'/>"
      "<x><object name='A' displayName='NLS_A2' icon='I_A2'/></x>"
      "<relation name='R' displayName='NLS_R' icon='I_R' createAllowed='true' expandAllowed='true'/>"));
  QKTSchema* pSchema = Current();
  ASSERT_NE(pSchema, nullptr);
  // The icons identify the definitions here, because the two object classes named "A" can't be
  // told apart by name.
  std::vector<std::string> order;
  for (int i = 1; i <= pSchema->GetObjectCount(); ++i) {
    QKTSchemaObject* pObject = nullptr;
    ASSERT_EQ(pSchema->GetObjectPtr(i, &pObject), S_OK);
    order.push_back(pObject->GetIcon().StdString());
  }
  // The list skips the relation classes in between and includes the "A" nested in another element.
  // Nested definitions therefore count, at their place in the document.
  EXPECT_EQ(order, (std::vector<std::string>{"I_A1", "I_B", "I_A2"}));

  // Asked repeatedly, in any order, the first of a name answers.
  for (int round = 0; round < 2; ++round) {
    QKTSchemaObject* pObject = nullptr;
    ASSERT_EQ(QKTSchemaUtil::GetSchemaObjectPtr("A", &pObject), S_OK);
    EXPECT_EQ(pObject->GetIcon(), "I_A1");
    ASSERT_EQ(QKTSchemaUtil::GetSchemaObjectPtr("B", &pObject), S_OK);
    EXPECT_EQ(pObject->GetIcon(), "I_B");
    QKTSchemaNode* pNode = nullptr;
    // The node lookup covers object and relation classes together. For "A" it answers with the
    // first object class, and "R", which exists only as a relation, is found as well.
    ASSERT_EQ(pSchema->GetNodePtr("A", &pNode), S_OK);
    EXPECT_EQ(pNode->GetIcon(), "I_A1");
    ASSERT_EQ(pSchema->GetNodePtr("R", &pNode), S_OK);
    EXPECT_EQ(pNode->GetIcon(), "I_R");
    QKTSchemaRelation* pRelation = nullptr;
    // The relation lookup skips the object class "A" that stands earlier in the document and
    // answers with the relation of that name.
    ASSERT_EQ(QKTSchemaUtil::GetSchemaRelationPtr("A", &pRelation), S_OK);
    EXPECT_EQ(pRelation->GetIcon(), "I_RA");
    // pNode still points to "R" at this moment, so the null check after it shows that the failed
    // lookup cleared the pointer.
    EXPECT_THAT(pSchema->GetNodePtr("a", &pNode), FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
    EXPECT_EQ(pNode, nullptr);
  }
}

TEST_F(SchemaFacadeTest, TwoLoginFormsTheFirstAnswers) {
  // MinimalWith places this form ahead of the fixture's own login form, which makes it the first
  // of two with the same name. Its info text tells them apart.
  std::string text = MinimalWith("<form name='Login' info='first'/>");
  UseSchemaText(text);
  QKTSchemaForm* pForm = nullptr;
  ASSERT_EQ(QKTSchemaUtil::GetLoginFormPtr(&pForm), S_OK);
  EXPECT_EQ(pForm->GetInfo(), "first");
  QKTSchemaForm* pFirst = nullptr;
  ASSERT_EQ(Current()->GetFormPtr(1, &pFirst), S_OK);
  EXPECT_EQ(pForm, pFirst);
}

// ---- Settings of the minimal schema with single edits --------------------------------------

struct FlagCase {
  // XML inserted into the minimal schema. The remaining fields are what the getters must answer
  // for it.
  const char* extra;
  unsigned char showDisplayString;
  unsigned char showNlsValues;
  unsigned char readOnly;
  // The number as converted from the attribute: 0 stands for an absent or non-numeric value, and a
  // negative number is passed on unchanged.
  int maxDescLength;
  // An absent or empty value gives -1.
  int maxExpansionLevel;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay in the
// same namespace as FlagCase. Failures then show the XML of the case instead of its raw bytes.
void PrintTo(const FlagCase& iCase, std::ostream* os) { *os << '"' << iCase.extra << '"'; }

// Adds the parameter through WithParamInterface because the fixture already derives from the
// schema test base; TestWithParam would bring in a second testing::Test.
class SchemaFlagTest : public SchemaFacadeTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(SchemaFlagTest, FlagsAndNumbersAreInterpretedByTheGetters) {
  const FlagCase& c = GetParam();
  UseSchemaText(MinimalWith(c.extra));
  // The flags and the length start at values that no case expects, so a getter that left its
  // output unwritten would fail.
  unsigned char bShow = 9, bNls = 9;
  int length = -9;
  ASSERT_EQ(QKTSchemaUtil::ShowDisplayStringInListView(&bShow), S_OK);
  ASSERT_EQ(QKTSchemaUtil::ShowDataSourceNlsValues(&bNls), S_OK);
  ASSERT_EQ(QKTSchemaUtil::MaxDescAttrLength(&length), S_OK);
  EXPECT_EQ(bShow, c.showDisplayString);
  EXPECT_EQ(bNls, c.showNlsValues);
  EXPECT_EQ(QKTSchemaUtil::SetReadOnlyFlagIsSet(), c.readOnly);
  EXPECT_EQ(length, c.maxDescLength);
  // The level starts at 0 for the same reason: the cases expect 3 or -1.
  int level = 0;
  ASSERT_EQ(Current()->GetMaxExpansionLevel(&level), S_OK);
  EXPECT_EQ(level, c.maxExpansionLevel);
}

// The first case fixes the defaults, the second changes each of them. The third shows that only
// the exact lower-case words count: "FALSE" leaves the display flag at 1, "True" and "yes" leave
// theirs at 0. "abc" becomes the length 0, and the last case shows that -5 is not clipped.
INSTANTIATE_TEST_SUITE_P(
    Settings, SchemaFlagTest,
    ::testing::Values(FlagCase{"", 1, 0, 0, 0, -1},
                      FlagCase{"<showDisplayStringInQueryListView value=\"false\"/><showDataSourceNlsValues value=\"true\"/>"
                               "<setReadOnly value=\"true\"/><maximumDescriptionAttributeLength value=\"40\"/>"
                               "<maxExpansionLevel value=\"3\"/>",
                               0, 1, 1, 40, 3},
                      FlagCase{"<showDisplayStringInQueryListView value=\"FALSE\"/><showDataSourceNlsValues value=\"True\"/>"
                               "<setReadOnly value=\"yes\"/><maximumDescriptionAttributeLength value=\"abc\"/>"
                               "<maxExpansionLevel value=\"\"/>",
                               1, 0, 0, 0, -1},
                      FlagCase{"<maximumDescriptionAttributeLength value=\"-5\"/>", 1, 0, 0, -5, -1}));

// The PDM system of the schema chooses the add-in's behaviour; a system it does not know is a
// setting the user can correct, named in the error.
TEST_F(SchemaFacadeTest, PdmSystemOfTheSchema) {
  // The result of a row decides which checks apply: a known system must give S_OK, an unknown one
  // the error for an invalid setting.
  const struct {
    const char* system;
    HRESULT hr;
    QKTPdmSystem expected;
  } rows[] = {
      {"Aras", S_OK, QKT_PDMSYSTEM_ARAS_INNOVATOR},
      {"Matrix", S_OK, QKT_PDMSYSTEM_ENOVIA_MATRIX},
      {"Windchill", E_FAIL, static_cast<QKTPdmSystem>(0)},
  };
  const std::string minimal = ReadTextFile(schematest::FixturePath("minimal.xml"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.system);
    // Each row edits its own copy, so the text searched for is still present in the next round. If
    // it were missing, replace would throw std::out_of_range.
    std::string text = minimal;
    const std::string from = "system=\"Aras\"";
    text.replace(text.find(from), from.size(), std::string("system=\"") + row.system + "\"");
    ResetState();  // the schema is read again, from this row's file
    UseSchemaText(text);
    QKTPdmSystem system = static_cast<QKTPdmSystem>(0);
    const HRESULT hr = QKTSchemaUtil::GetSystem(&system);
    if (SUCCEEDED(row.hr)) {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    } else {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.SettingValueNotValid_1280"));
      // The message must contain the rejected name, so that the user can see which value to
      // correct.
      EXPECT_NE(AttachedMessage(hr).find(row.system), std::string::npos) << AttachedMessage(hr);
    }
    // Checked for the failing row too, where the output is expected to equal the 0 it started
    // with.
    EXPECT_EQ(system, row.expected);
  }
}

// The fixture's green is written as "0x80", so hexadecimal text is accepted: 0x80 is 128, and 128
// / 255 is about 0.502. Red at 255 gives exactly 1. The starting value -1 lies outside the range
// of 0 to 1.
TEST_F(SchemaFacadeTest, WindowColourComponentsAreIntegersOver255) {
  UseFixture("minimal.xml");
  float red = -1, green = -1, blue = -1;
  ASSERT_EQ(QKTSchemaUtil::GetQktWindowBackgroundColor(&red, &green, &blue), S_OK);
  EXPECT_FLOAT_EQ(red, 1.0f);
  EXPECT_FLOAT_EQ(green, 128 / 255.0f);
  EXPECT_FLOAT_EQ(blue, 8 / 255.0f);
}

// A colour with an empty component is the background of the viewer of the current window;
// without a layout or a current window the outputs stay as they were.
TEST_F(SchemaFacadeTest, WindowColourWithAnEmptyComponentIsTheCurrentViewersBackground) {
  std::string text = ReadTextFile(schematest::FixturePath("minimal.xml"));
  const std::string written = "green=\"0x80\"";
  // Only green is emptied. Red and blue keep their values in the file, yet the checks below expect
  // none of them to be used: one empty component discards the whole colour.
  text.replace(text.find(written), written.size(), "green=\"\"");
  UseSchemaText(text);
  float red = -1, green = -1, blue = -1;
  // Having no window to ask is not a failure. The call returns S_OK, so callers must give the
  // three outputs sensible values beforehand.
  ASSERT_EQ(QKTSchemaUtil::GetQktWindowBackgroundColor(&red, &green, &blue), S_OK);
  EXPECT_EQ(red, -1);
  EXPECT_EQ(green, -1);
  EXPECT_EQ(blue, -1);

  // Deletes the layout when the test is left, even if an ASSERT returns early. Otherwise the
  // layout and its windows would still be there for the tests that follow.
  struct LayoutGone {
    ~LayoutGone() { CATFrmLayout::DeleteLayout(); }
  } layoutGone;
  CATFrmLayout* pLayout = CATFrmLayout::CreateLayout();
  ASSERT_EQ(QKTSchemaUtil::GetQktWindowBackgroundColor(&red, &green, &blue), S_OK);
  EXPECT_EQ(red, -1);  // a layout without windows
  // Two windows with clearly different backgrounds, so that the colour returned tells which viewer
  // was asked.
  CATFrmWindow* pFirst = new CATFrmWindow(nullptr, "first");
  CATFrmWindow* pSecond = new CATFrmWindow(nullptr, "second");
  pLayout->AddWindow(pFirst);
  pLayout->AddWindow(pSecond);
  pFirst->GetViewer()->SetBackgroundColor(0.1f, 0.2f, 0.3f);
  pSecond->GetViewer()->SetBackgroundColor(0.7f, 0.8f, 0.9f);
  // Gives up the references obtained with new. This must come after AddWindow, since from here on
  // only the layout keeps the windows alive; the raw pointers remain usable as long as it does.
  pFirst->Release();  // the layout holds them
  pSecond->Release();
  ASSERT_EQ(QKTSchemaUtil::GetQktWindowBackgroundColor(&red, &green, &blue), S_OK);
  // No window was made current explicitly, and the colours of the second one are expected: the
  // window added last is the current one.
  EXPECT_FLOAT_EQ(red, 0.7f);
  EXPECT_FLOAT_EQ(green, 0.8f);
  EXPECT_FLOAT_EQ(blue, 0.9f);
  // The answer follows the change of window without reading the schema again, so the background is
  // fetched on each call.
  ASSERT_TRUE(pLayout->SetCurrentWindow(pFirst));
  ASSERT_EQ(QKTSchemaUtil::GetQktWindowBackgroundColor(&red, &green, &blue), S_OK);
  EXPECT_FLOAT_EQ(red, 0.1f);
  EXPECT_FLOAT_EQ(blue, 0.3f);
}

// The environment wins over the file: the prefix is "ENVTMP" although the file says "FILE". The
// empty externalExec in the file counts as not set and gives the default.
TEST_F(SchemaFacadeTest, EnvironmentOverridesAndDefaults) {
  SetEnv("QKT_ADDTEMP_PREFIX", "ENVTMP");
  SetEnv("QKT_SOAP_TARGET_URL", "https://pdm.example/ws");
  UseSchemaText(MinimalWith("<addTempPrefix value=\"FILE\"/><externalExec value=\"\"/>"));
  CATUnicodeString usPrefix, usExec, usUrl;
  ASSERT_EQ(QKTSchemaUtil::GetAddTempPrefix(&usPrefix), S_OK);
  ASSERT_EQ(QKTSchemaUtil::GetExternalExec(&usExec), S_OK);
  ASSERT_EQ(QKTSchemaUtil::GetSoapTargetUrl(&usUrl), S_OK);
  EXPECT_EQ(usPrefix, "ENVTMP");
  EXPECT_EQ(usExec, "QKTExternal");
  EXPECT_EQ(usUrl, "https://pdm.example/ws");
}

// Shows the order of the sources: a non-empty environment value, then a non-empty value in the
// file, then the default. The prefix is empty in both places and ends at "TMP"; the executable
// takes "EnvExec" ahead of "FileExec".
TEST_F(SchemaFacadeTest, EmptyEnvironmentValuesCountAsUndefined) {
  SetEnv("QKT_XMAP", "");
  SetEnv("QKT_SOAP_TARGET_URL", "");
  SetEnv("QKT_ADDTEMP_PREFIX", "");
  SetEnv("QKT_EXTERNAL_EXEC", "EnvExec");
  std::string text = MinimalWith("<addTempPrefix value=''/><externalExec value='FileExec'/>");
  // Puts the test's own exchange map path into the file, so the comparison below shows that the
  // empty QKT_XMAP was passed over in favour of the file's value.
  text.replace(text.find("/nonexistent/exchange-map"), std::string("/nonexistent/exchange-map").size(), m_ExMap);
  UseSchemaText(text);
  CATUnicodeString usExMap, usUrl, usPrefix, usExec;
  ASSERT_EQ(QKTSchemaUtil::GetExMapPath(&usExMap), S_OK);
  ASSERT_EQ(QKTSchemaUtil::GetSoapTargetUrl(&usUrl), S_OK);
  ASSERT_EQ(QKTSchemaUtil::GetAddTempPrefix(&usPrefix), S_OK);
  ASSERT_EQ(QKTSchemaUtil::GetExternalExec(&usExec), S_OK);
  EXPECT_EQ(usExMap, m_ExMap.c_str());
  EXPECT_EQ(usUrl, "http://127.0.0.1:8080/QKTConnector");
  EXPECT_EQ(usPrefix, "TMP");
  EXPECT_EQ(usExec, "EnvExec");
}

// Loads several incomplete or repeated definitions at once and checks how each getter reports that
// it has nothing to give, which ranges from an empty list to a failure with an error object.
TEST_F(SchemaFacadeTest, AbsentOptionalDefinitions) {
  UseSchemaText(MinimalWith(
      "<removeToolbarIcons><icon name='A'/></removeToolbarIcons><removeToolbarIcons><icon name='B'/>"
      "</removeToolbarIcons><partClasses><partClassName name='P' canHaveSubParts='True'/></partClasses>"
      "<boundingBoxAttributes><boundingBoxXMinAttr name='a'/><boundingBoxXMaxAttr name='b'/>"
      "<boundingBoxYMinAttr name='c'/><boundingBoxYMaxAttr name='d'/><boundingBoxZMinAttr name='e'/>"
      "<boundingBoxZMaxAttr/></boundingBoxAttributes>"));
  // Without session settings all three getters fail, but not alike: the query mode gives a bare
  // failure code and leaves the text alone, while the other two attach an error object. A caller
  // that shows the last error must expect none for the query mode.
  CATUnicodeString usMode = "kept";
  HRESULT hr = QKTSchemaUtil::GetQueryMode(&usMode);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(CATError::CATGetLastError(hr), nullptr);
  EXPECT_EQ(usMode, "kept");
  EXPECT_NE(CATError::CATGetLastError(QKTSchemaUtil::GetRelationDisplayMode(&usMode)), nullptr);
  EXPECT_NE(CATError::CATGetLastError(QKTSchemaUtil::GetPasswordEncryption(&usMode)), nullptr);
  QKTCatiaNodeBehaviorDefinitions* pBehaviors = nullptr;
  hr = QKTSchemaUtil::GetCatiaNodeBehaviorDefinitionsPtr(&pBehaviors);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(CATError::CATGetLastError(hr), nullptr);

  unsigned char bEnabled = 9;
  ASSERT_EQ(QKTSchemaUtil::IsBoundingBoxEnabled(&bEnabled), S_OK);
  EXPECT_EQ(bEnabled, 0);  // five names of six: none kept

  CATListValCATUnicodeString icons;
  // The leftover entry proves that the getter empties the list before filling it and does not
  // append.
  icons.Append("stale");
  ASSERT_EQ(QKTSchemaUtil::GetToolbarIconsToRemove(&icons), S_OK);
  EXPECT_EQ(icons.Size(), 0);  // two list elements: both ignored

  CATListValCATUnicodeString all, sub;
  // The third list is optional and left out here. "P" is missing from the sub-part list because
  // its flag is written "True", and only the lower-case word counts.
  ASSERT_EQ(QKTSchemaUtil::GetPartClassNames(&all, &sub), S_OK);
  EXPECT_EQ(TSTTexts(all), (std::vector<std::string>{"P"}));
  EXPECT_EQ(sub.Size(), 0);

  unsigned char bDownload = 9;
  CATUnicodeString usDir = "kept";
  // The flag is written even though the call fails for lack of a directory. Passing null for the
  // directory means it isn't wanted, and then the same schema gives S_OK.
  EXPECT_TRUE(FAILED(QKTSchemaUtil::GetStandardPartFileInfo(&bDownload, &usDir)));  // no localDir
  EXPECT_EQ(bDownload, 0);
  EXPECT_EQ(QKTSchemaUtil::GetStandardPartFileInfo(&bDownload, NULL), S_OK);
}

// The query mode is found although a group element surrounds it. Its empty name is a valid answer
// with S_OK, unlike in AbsentOptionalDefinitions, where the element is absent and the getter
// fails.
TEST_F(SchemaFacadeTest, SessionSettingsWithQueryModeOnly) {
  UseSchemaText(MinimalWith("<sessionSettings><group><queryMode name=''/></group></sessionSettings>"));
  CATUnicodeString usText = "x";
  ASSERT_EQ(QKTSchemaUtil::GetQueryMode(&usText), S_OK);
  EXPECT_EQ(usText, "");
  // Reset so that the empty text checked next must come from this getter and not from the one
  // before. With session settings present, a missing password encryption is an empty text; a
  // missing relation display mode is still a failure.
  usText = "x";
  ASSERT_EQ(QKTSchemaUtil::GetPasswordEncryption(&usText), S_OK);
  EXPECT_EQ(usText, "");
  EXPECT_TRUE(FAILED(QKTSchemaUtil::GetRelationDisplayMode(&usText)));
}

}  // namespace schema_facade_tests
}  // namespace
