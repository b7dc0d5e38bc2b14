// Loading the schema file: the manager's states, the choice of the current schema and the
// user messages of broken schema files.
#include <memory>
#include <string>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"
#include "SchemaTestSupport.h"

namespace {
namespace schema_load_tests {

// These tests drive the loading of the schema file through the QKTSchemaUtil facade and the
// process-wide GlobalSchemaManager. A test points the environment at a fixture or at text it
// builds, and the next request makes the manager read that file. What was loaded then stays until
// Empty() is called, and the system and customization held by QKTGlobVarsUtil choose which of the
// loaded schemas answers. The first tests cover the loading states and that choice. After them a
// table of damaged copies of minimal.xml runs through one parameterised test, which checks the
// error of the facade, the error of the bare element, and a good load afterwards.
class SchemaLoadTest : public schematest::SchemaFileTest {};

// The first request fails before any file is known and must leave the caller's string as it was.
// The failure is not remembered: once the variable names a file, the same call reads it and
// succeeds.
TEST_F(SchemaLoadTest, MissingVariableGivesTheWarningAndAFileIsReadOnTheNextRequest) {
  CATUnicodeString usPath = "unchanged";
  HRESULT hr = QKTSchemaUtil::GetExMapPath(&usPath);
  ASSERT_TRUE(FAILED(hr));
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.EnvVarNotDefined_1001"));
  EXPECT_NE(AttachedMessage(hr).find("QKT_SCHEMA_FILE"), std::string::npos);
  EXPECT_EQ(usPath, "unchanged");

  UseFixture("minimal.xml");
  ASSERT_EQ(QKTSchemaUtil::GetExMapPath(&usPath), S_OK);
  // The fixture's own xmap value is /nonexistent/exchange-map, so getting m_ExMap back shows that
  // the environment takes precedence over the file.
  EXPECT_EQ(usPath, m_ExMap.c_str());
}

// Walks through three states: a failed parse is retried on the next request, a successful load is
// kept, and only Empty() makes the manager read again.
TEST_F(SchemaLoadTest, UnreadableFileIsReadAgainOnceMendedThenNeverAgain) {
  // The text breaks off inside a start tag, so the XML parser itself refuses it and no schema
  // element is ever reached.
  std::string path = UseSchemaText("<QKTSchemata><QKTSchema system='Aras'");
  CATUnicodeString usSystem;
  HRESULT hr = QKTSchemaUtil::GetSystem(&usSystem);
  ASSERT_TRUE(FAILED(hr));
  EXPECT_NE(AttachedMessage(hr).find("schema.xml"), std::string::npos) << AttachedMessage(hr);

  UseFixture("minimal.xml");
  ASSERT_EQ(QKTSchemaUtil::GetSystem(&usSystem), S_OK);
  EXPECT_EQ(usSystem, "Aras");

  // Loaded: a change on disk is not seen until the manager is emptied.
  UseFixture("two-systems.xml");
  QKTGlobVarsUtil::SetPdmSystem("Matrix");
  QKTGlobVarsUtil::SetPdmCustomization("Demo");
  hr = QKTSchemaUtil::GetSystem(&usSystem);  // the first file has no "Matrix" schema
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.SchemaInitError_1129"));
  // Dropping the loaded schemata makes the next request read the file the environment names by
  // now, two-systems.xml. Without this line the answer would still come from minimal.xml, which
  // knows only "Aras".
  GlobalSchemaManager.Empty();
  QKTGlobVarsUtil::SetPdmSystem("Matrix");
  QKTGlobVarsUtil::SetPdmCustomization("Demo");
  ASSERT_EQ(QKTSchemaUtil::GetSystem(&usSystem), S_OK);
  EXPECT_EQ(usSystem, "Matrix");
}

TEST_F(SchemaLoadTest, CurrentSchemaFollowsThePdmSystemWhateverTheFileOrder) {
  UseFixture("two-systems.xml");
  // This call loads the file, and it has to come before the setters below: loading itself leaves
  // the system of the last schema element as the current one, which would overwrite an "Aras" set
  // earlier.
  QKTSchemata* pSchemata = GlobalSchemaManager.GetSchemataPtr();
  ASSERT_EQ(pSchemata->GetSchemaCount(), 2);

  struct Case {
    const char* system;
    const char* customization;
    const char* expectedKeyAttr;
  } cases[] = {{"Matrix", "Demo", "physicalid"}, {"Aras", "Demo", "id"}};
  // Matrix is the last schema of the file and is asked for first, then Aras. Each must give its
  // own key attribute, "physicalid" and "id", so the choice cannot rest on position or on what the
  // load left current.
  for (const Case& c : cases) {
    QKTGlobVarsUtil::SetPdmSystem(c.system);
    QKTGlobVarsUtil::SetPdmCustomization(c.customization);
    CATUnicodeString usKeyAttr;
    ASSERT_EQ(QKTSchemaUtil::GetKeyAttr(&usKeyAttr), S_OK) << c.system;
    EXPECT_EQ(usKeyAttr, c.expectedKeyAttr);
  }

  CATUnicodeString usVisible, usAllowed;
  // The loop has left Aras as the current system, yet the lengths of Matrix are found, because
  // this lookup goes by its arguments and not by the current system.
  ASSERT_EQ(pSchemata->GetVisibleAndAllowedLengthForSystem("Matrix", "Demo", &usVisible, &usAllowed), S_OK);
  EXPECT_EQ(usVisible, "20");
  EXPECT_EQ(usAllowed, "40");

  // Letter case counts; nothing registered after the reading: the schema init error.
  QKTGlobVarsUtil::SetPdmSystem("MATRIX");
  QKTSchema* pSchema = nullptr;
  HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
  ASSERT_TRUE(FAILED(hr));
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.SchemaInitError_1129"));
  // The same unknown name asked of the schemata directly gives the plain "element missing" id,
  // while the facade above reports it as a schema init error. Callers that compare ids must know
  // which level they called.
  hr = pSchemata->GetSchemaPtr("MATRIX", "Demo", &pSchema);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
}

// The test sets no system of its own. Reading the schema elements changes the current system as a
// side effect, so after Aras and then Matrix have been read, Matrix remains.
TEST_F(SchemaLoadTest, AfterLoadingThePdmSystemIsThatOfTheLastSchemaElement) {
  UseFixture("two-systems.xml");
  CATUnicodeString usSystem;
  ASSERT_EQ(QKTSchemaUtil::GetSystem(&usSystem), S_OK);
  EXPECT_EQ(usSystem, "Matrix");
  // Starts with the other system, so that the check below cannot pass on a variable the call never
  // wrote.
  QKTPdmSystem system = QKT_PDMSYSTEM_ARAS_INNOVATOR;
  ASSERT_EQ(QKTSchemaUtil::GetSystem(&system), S_OK);
  EXPECT_EQ(system, QKT_PDMSYSTEM_ENOVIA_MATRIX);
}

// A variable that is defined but empty is a different error from a missing one: an assertion whose
// message quotes the failed condition, not EnvVarNotDefined_1001. Like the missing variable, it
// does not block the next request.
TEST_F(SchemaLoadTest, EmptySchemaFileVariableFailsUntilItNamesAFile) {
  SetEnv("QKT_SCHEMA_FILE", "");
  CATUnicodeString usSystem;
  HRESULT hr = QKTSchemaUtil::GetSystem(&usSystem);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
  EXPECT_NE(AttachedMessage(hr).find("usPathToSchemaFile != \"\""), std::string::npos) << AttachedMessage(hr);
  UseFixture("minimal.xml");
  ASSERT_EQ(QKTSchemaUtil::GetSystem(&usSystem), S_OK);
  EXPECT_EQ(usSystem, "Aras");
}

TEST_F(SchemaLoadTest, SameSystemTwiceBothKeptAndTheSecondReadsAgainstTheFirst) {
  std::string one = ReadTextFile(schematest::FixturePath("minimal.xml"));
  // Cuts out the whole schema element, both tags included: b is the start of the opening tag and e
  // the position just past the closing one. The fixture must hold exactly these spellings, since
  // the results of find are not checked.
  size_t b = one.find("<QKTSchema "), e = one.find("</QKTSchema>") + std::string("</QKTSchema>").size();
  std::string first = one.substr(b, e - b), second = first;
  // The first defines the data source; the second only refers to it while it is read.
  first.insert(first.find("<form name=\"Login\">"), "<dataSource name=\"DS\" type=\"ValueList\"/>");
  second.replace(second.find("<keyAttribute name=\"id\"/>"), std::string("<keyAttribute name=\"id\"/>").size(),
                 "<keyAttribute name=\"secondId\"/>");
  second.insert(second.find("<form name=\"Login\">"),
                "<form name=\"F\"><OKAY><invokeMethod name=\"M\" class=\"C\">"
                "<inArg name=\"a\" type=\"GenericString\" dataSource=\"DS\"/></invokeMethod></OKAY></form>");
  UseSchemaText("<root>" + first + second + "</root>");

  QKTSchemata* pSchemata = GlobalSchemaManager.GetSchemataPtr();
  // An empty error string means that both elements were read, so the second did find the data
  // source "DS" that only the first defines.
  EXPECT_EQ(pSchemata->GetSchemaInitErrorString(), "");
  ASSERT_EQ(pSchemata->GetSchemaCount(), 2);
  CATUnicodeString usKeyAttr;
  ASSERT_EQ(QKTSchemaUtil::GetKeyAttr(&usKeyAttr), S_OK);
  // Both schemas answer to the same system and customization. The lookup settles on the first,
  // hence "id" and not the "secondId" of the second.
  EXPECT_EQ(usKeyAttr, "id");

  // Alone, the second element cannot resolve its data source.
  GlobalSchemaManager.Empty();
  UseSchemaText("<root>" + second + "</root>");
  // A pointer to the schemata comes back even when reading an element failed. The failure shows
  // only in the count of 0 and in the init error string, so a caller cannot rely on the pointer
  // alone.
  EXPECT_EQ(GlobalSchemaManager.GetSchemataPtr()->GetSchemaCount(), 0);
  EXPECT_NE(GlobalSchemaManager.GetSchemataPtr()->GetSchemaInitErrorString(), "");
}

// Neither the root's tag name nor the lack of schema elements is an error. The load succeeds with
// a count of 0, and only the later lookups fail, by index with an assertion and by name with
// "element missing".
TEST_F(SchemaLoadTest, FileWithoutSchemaElementsLoadsEmpty) {
  UseSchemaText("<anything><other/></anything>");
  QKTSchemata* pSchemata = GlobalSchemaManager.GetSchemataPtr();
  EXPECT_EQ(pSchemata->GetSchemaCount(), 0);
  QKTSchema* pSchema = nullptr;
  HRESULT hr = pSchemata->GetSchemaPtr(1, &pSchema);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
  EXPECT_THAT(pSchemata->GetSchemaPtr("Aras", "Minimal", &pSchema), FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
}

// Reading stops at the first element that fails. Of good, broken, good, only the first is kept;
// the third is not, although it equals the first.
TEST_F(SchemaLoadTest, SecondOfThreeSchemaElementsFailsTheRest) {
  std::string one = ReadTextFile(schematest::FixturePath("minimal.xml"));
  size_t b = one.find("<QKTSchema "), e = one.find("</QKTSchema>") + std::string("</QKTSchema>").size();
  std::string element = one.substr(b, e - b);
  std::string broken = element;
  broken.replace(broken.find("<keyAttribute name=\"id\"/>"), std::string("<keyAttribute name=\"id\"/>").size(), "");
  UseSchemaText("<root>" + element + broken + element + "</root>");

  QKTSchemata* pSchemata = GlobalSchemaManager.GetSchemataPtr();
  EXPECT_EQ(pSchemata->GetSchemaCount(), 1);
  QKTSchema* pSchema = nullptr;
  // The index lies beyond the one schema that was kept. Because an init error is on record, the
  // lookup reports that error with its cause, the missing keyAttribute, where an error-free file
  // gives the range assertion of the test above.
  HRESULT hr = pSchemata->GetSchemaPtr(2, &pSchema);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.SchemaInitError_1129"));
  EXPECT_NE(AttachedMessage(hr).find("keyAttribute"), std::string::npos) << AttachedMessage(hr);
}

TEST_F(SchemaLoadTest, MissingLoginFormFailsOneRequestOnly) {
  std::string text = ReadTextFile(schematest::FixturePath("minimal.xml"));
  // 7 is the length of the closing form tag. The first closing tag in the text has to be that of
  // the Login form, or the erased span would be wrong.
  size_t b = text.find("<form name=\"Login\">"), e = text.find("</form>") + 7;
  text.erase(b, e - b);
  UseSchemaText(text);
  CATUnicodeString usSystem;
  // The missing form is reported under its own id, not as a schema init error, and the schema
  // stays loaded. That is why the identical request below succeeds without a new file or a call of
  // Empty().
  HRESULT hr = QKTSchemaUtil::GetSystem(&usSystem);
  ASSERT_TRUE(FAILED(hr));
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
  EXPECT_NE(AttachedMessage(hr).find("Login"), std::string::npos);
  ASSERT_EQ(QKTSchemaUtil::GetSystem(&usSystem), S_OK);
  EXPECT_EQ(usSystem, "Aras");
}

// ---- Broken variants of the minimal schema, each with the message it must give -------------

enum class ExMap { FromEnvironment, FromFile, EmptyEnvironment, EnvironmentWithSeparator, MissingWithSeparator };

// One damaged variant of minimal.xml. An empty find leaves the text as it is, for cases that
// differ only in the environment, and otherwise only the first match is replaced. An empty
// messageId skips the check of the id. The name becomes part of the test name, so it must be
// unique and made of letters, digits or underscores.
struct BrokenCase {
  const char* name;
  const char* find;     // text of the minimal schema to replace
  const char* replace;  // its replacement
  ExMap exMap;
  const char* messageId;        // id of the error the facade returns
  const char* messageFragment;  // a text its message (with parameters) must hold
  const char* elementMessageId;  // id of the error the schema element itself gives ("" = it reads; null = not read)
};

// Reads the first "QKTSchema" element of the text into a schema of its own, as the schemata do,
// and returns the id of the error it fails with ("" when it reads).
std::string ReadSchemaElement(const std::string& iText) {
  CATIXMLDOMDocumentBuilder_var spBuilder;
  // EXPECT and not ASSERT, since the fatal macros return without a value and cannot be used in a
  // function that returns a string.
  EXPECT_TRUE(SUCCEEDED(CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, spBuilder)));
  CATIDOMDocument_var spDoc;
  CATListOfCATUnicodeString names, values;
  EXPECT_TRUE(SUCCEEDED(spBuilder->ParseText(iText.c_str(), spDoc, names, values)));
  CATIDOMNodeList_var spElements;
  EXPECT_TRUE(SUCCEEDED(spDoc->GetElementsByTagName("QKTSchema", spElements)));
  CATIDOMNode_var spNode;
  EXPECT_TRUE(SUCCEEDED(spElements->Item(0, spNode)));
  CATIDOMElement_var spElement = spNode;
  std::unique_ptr<QKTSchema> pSchema(static_cast<QKTSchema*>(QKTSchema::CreateObject()));
  // This bypasses the manager and the facade, so the id is that of the original cause and not
  // SchemaInitError_1129. The result still depends on QKT_XMAP as it is set at the time of the
  // call.
  HRESULT hr = pSchema->InitFromElement(spElement);
  return SUCCEEDED(hr) ? std::string() : AttachedMessageId(hr);
}

// For most rows the facade wraps the cause in SchemaInitError_1129, and the last field holds the
// cause itself. NoLoginForm differs: the element reads well, so its last field is empty and the
// error comes later from the facade. NotWellFormed has null there, because its text cannot be
// parsed into an element at all. DuplicateAttribute nests its second attribute in another element
// to show that depth does not matter, and DataSourceNameUsedTwice shows that both kinds of data
// source share one set of names.
const BrokenCase kBrokenCases[] = {
    {"EmptySystem", "system=\"Aras\"", "system=\"\"", ExMap::FromEnvironment, "QKTMessageUtil.SchemaInitError_1129",
     "m_usSystem != \"\"", "AssertionFailedERR_1003"},
    {"NoCustomization", "customization=\"Minimal\"", "", ExMap::FromEnvironment,
     "QKTMessageUtil.SchemaInitError_1129", "m_usCustomization != \"\"", "AssertionFailedERR_1003"},
    {"NoDisplayName", "displayName=\"NLS_SystemName\"", "", ExMap::FromEnvironment,
     "QKTMessageUtil.SchemaInitError_1129", "usDisplayName != \"\"", "AssertionFailedERR_1003"},
    {"NoExchangeMap", "<xmap value=\"/nonexistent/exchange-map\"/>", "", ExMap::FromFile,
     "QKTMessageUtil.SchemaInitError_1129", "QKT_XMAP", "QKTMessageUtil.EnvVarNotDefined_1001"},
    {"ExchangeMapMissingOnDisk", "", "", ExMap::FromFile, "QKTMessageUtil.SchemaInitError_1129",
     "/nonexistent/exchange-map", "QKTMessageUtil.ExMapDirDoesNotExist_1015"},
    {"ExchangeMapEndsWithSeparator", "", "", ExMap::EnvironmentWithSeparator,
     "QKTMessageUtil.SchemaInitError_1129", "separator", "QKTMessageUtil.ExMapDirPathEndsWithSeparator_1036"},
    {"ExchangeMapEmptyInEnvironmentAndMissingInFile", "<xmap value=\"/nonexistent/exchange-map\"/>", "",
     ExMap::EmptyEnvironment, "QKTMessageUtil.SchemaInitError_1129", "QKT_XMAP",
     "QKTMessageUtil.EnvVarNotDefined_1001"},
    {"MissingExchangeMapWithSeparator", "", "", ExMap::MissingWithSeparator, "QKTMessageUtil.SchemaInitError_1129",
     "/nonexistent/exchange-map/", "QKTMessageUtil.ExMapDirDoesNotExist_1015"},
    {"NoSoapUrl", "<soapTargetUrl value=\"http://127.0.0.1:8080/QKTConnector\"/>", "", ExMap::FromEnvironment,
     "QKTMessageUtil.SchemaInitError_1129", "QKT_SOAP_TARGET_URL", "QKTMessageUtil.EnvVarNotDefined_1001"},
    {"NoFileClientVariable", "<externalFileClientCallPathEnvVar value=\"QKT_FILE_CLIENT_CALL_PATH\"/>", "",
     ExMap::FromEnvironment, "QKTMessageUtil.SchemaInitError_1129", "externalFileClientCallPathEnvVar", "QKTMessageUtil.XmlElementMissing_1006"},
    {"ClassAttributeWithoutName", "<classAttribute name=\"type\"/>", "<classAttribute/>", ExMap::FromEnvironment,
     "QKTMessageUtil.SchemaInitError_1129", "\"name\"", "QKTMessageUtil.XmlElementMissing_1006"},
    {"ColourWithoutBlue", "blue=\"010\"", "", ExMap::FromEnvironment, "QKTMessageUtil.SchemaInitError_1129",
     "\"blue\"", "QKTMessageUtil.XmlElementMissing_1006"},
    {"TwoSessionSettings", "<form name=\"Login\">",
     "<sessionSettings/><sessionSettings/><form name=\"Login\">", ExMap::FromEnvironment,
     "QKTMessageUtil.SchemaInitError_1129", "QKTSchemaXmlUtil::ParseElement", "HResultFailedERR_1001"},
    {"LanguagesWithoutVisibleLength", "<form name=\"Login\">",
     "<installedLanguages><language name=\"en\" displayName=\"English\" dateFormat=\"QKT_Standard\"/>"
     "</installedLanguages><form name=\"Login\">",
     ExMap::FromEnvironment, "QKTMessageUtil.SchemaInitError_1129", "m_usVisibleLength != \"\"", "AssertionFailedERR_1003"},
    {"LanguageWithEmptyDisplayName", "<form name=\"Login\">",
     "<installedLanguages visibleLength=\"20\"><language name=\"en\" displayName=\"\" dateFormat=\"QKT_Standard\"/>"
     "</installedLanguages><form name=\"Login\">",
     ExMap::FromEnvironment, "QKTMessageUtil.SchemaInitError_1129", "m_usDisplayName != \"\"", "AssertionFailedERR_1003"},
    {"DuplicateAttribute", "<form name=\"Login\">",
     "<attribute name=\"item_number\"/><x><attribute name=\"item_number\"/></x><form name=\"Login\">",
     ExMap::FromEnvironment, "QKTMessageUtil.SchemaInitError_1129", "item_number", "QKTMessageUtil.KeyAlreadyExistsInTable_1121"},
    {"DataSourceNameUsedTwice", "<form name=\"Login\">",
     "<dataSource name=\"States\" type=\"ValueList\"/><qktDataSource name=\"States\" type=\"ValueList\"/>"
     "<form name=\"Login\">",
     ExMap::FromEnvironment, "QKTMessageUtil.SchemaInitError_1129", "States", "QKTMessageUtil.KeyAlreadyExistsInTable_1121"},
    {"NoLoginForm", "<form name=\"Login\">", "<form name=\"Logon\">", ExMap::FromEnvironment,
     "QKTMessageUtil.XmlElementMissing_1006", "Login", ""},
    {"NotWellFormed", "</QKTSchemata>", "", ExMap::FromEnvironment, "", "schema.xml", nullptr},
};

// GoogleTest finds this function through the namespace of BrokenCase and prints the name of the
// case instead of its raw bytes.
void PrintTo(const BrokenCase& iCase, std::ostream* os) { *os << iCase.name; }

class SchemaBrokenFileTest : public SchemaLoadTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(SchemaBrokenFileTest, GivesItsUserMessageAndAValidFileLoadsAfterwards) {
  const BrokenCase& c = GetParam();
  std::string text = ReadTextFile(schematest::FixturePath("minimal.xml"));
  if (*c.find) {
    size_t pos = text.find(c.find);
    // If the fixture no longer holds the text, the case stops here instead of running on an
    // undamaged file.
    ASSERT_NE(pos, std::string::npos) << c.find;
    text.replace(pos, std::string(c.find).size(), c.replace);
  }
  // The variable is removed for every mode but FromEnvironment, and the lines below then set it
  // again for three of them. FromFile keeps it removed, so the path must come from the xmap
  // element.
  if (c.exMap != ExMap::FromEnvironment) SetEnv("QKT_XMAP", nullptr);
  // An empty variable counts as not defined. With the xmap element removed as well, this case ends
  // in EnvVarNotDefined_1001.
  if (c.exMap == ExMap::EmptyEnvironment) SetEnv("QKT_XMAP", "");
  if (c.exMap == ExMap::EnvironmentWithSeparator) SetEnv("QKT_XMAP", (m_ExMap + "/").c_str());
  // This path is both missing and ends with a separator. The expected id is
  // ExMapDirDoesNotExist_1015, so existence is tested before the separator.
  if (c.exMap == ExMap::MissingWithSeparator) SetEnv("QKT_XMAP", "/nonexistent/exchange-map/");
  UseSchemaText(text);

  CATUnicodeString usPath = "unchanged";
  HRESULT hr = QKTSchemaUtil::GetExMapPath(&usPath);
  ASSERT_TRUE(FAILED(hr));
  EXPECT_EQ(usPath, "unchanged");
  ASSERT_NE(CATError::CATGetLastError(hr), nullptr);
  if (*c.messageId) {
    EXPECT_THAT(hr, FailsWithMessageId(c.messageId));
  }
  EXPECT_NE(AttachedMessage(hr).find(c.messageFragment), std::string::npos) << AttachedMessage(hr);
  // The message that the schema element's own reading gives, before the facade wraps it.
  if (c.elementMessageId) {
    // Must run before QKT_XMAP is restored below. With a valid directory in the environment, the
    // exchange map cases would no longer fail.
    EXPECT_EQ(ReadSchemaElement(text), c.elementMessageId);
  }

  // The manager can be emptied and a valid file loaded in the same process.
  GlobalSchemaManager.Empty();
  // The valid fixture names a directory that does not exist, so it loads only with the exchange
  // map taken from the environment.
  SetEnv("QKT_XMAP", m_ExMap.c_str());
  UseFixture("minimal.xml");
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Minimal");
  ASSERT_EQ(QKTSchemaUtil::GetExMapPath(&usPath), S_OK);
  EXPECT_EQ(usPath, m_ExMap.c_str());
}

INSTANTIATE_TEST_SUITE_P(Variants, SchemaBrokenFileTest, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

}  // namespace schema_load_tests
}  // namespace
