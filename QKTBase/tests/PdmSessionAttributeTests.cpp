// The session information the server sends after the login, and every setting derived from its
// attributes: switches, relation classes, file classes and document types. Each case stores a
// small response's object element as the session information node ("QKTNode", from the model
// library through the dictionary).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaValue.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTTexts.h"

namespace {

// An ordered list of name and value pairs rather than a map, so the attributes are written into
// the response in the order the test lists them.
typedef std::vector<std::pair<std::string, std::string>> Attrs;
typedef QKTPdmSessionUtil S;

// Makes a value fit for XML element text: "a&b<c" becomes "a&amp;b&lt;c". Quotes are left alone,
// so the result is not meant for use inside an XML attribute. Store writes attribute names
// unescaped, so a test must choose names without special characters.
std::string Escape(const std::string& iText) {
  std::string out;
  for (char c : iText) {
    // Working character by character on the input means the ampersand of an inserted entity is not
    // escaped a second time.
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else out += c;
  }
  return out;
}

// Store and StoreFixture both end in StoreResponse, which parses the text and hands its object
// element to the session utility. Stored information outlives a single call: a second Store in the
// same test adds to the first, so tests that need a blank state call ResetProcessState first.
class PdmSessionTest : public QKTProcessTest {
 protected:
  // Stores the object element of the response text as the session information.
  HRESULT StoreResponse(const std::string& iResponse) {
    CATUnicodeString usXml(iResponse);
    CATIDOMDocument_var spDoc;
    // EXPECT is used here because ASSERT contains a plain return and does not compile in a
    // function that returns a value.
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    // Keeps the document referenced after this function returns, because the element stored below
    // belongs to it.
    m_Docs.push_back(spDoc);
    CATIDOMElement_var spObject;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(spDoc, &spObject)));
    const HRESULT hr = S::SetPdmSessionInfoNode(spObject);
    // Records the message text at the place of failure. The code is still returned, so the
    // caller's ASSERT_EQ can end the test.
    if (FAILED(hr)) ADD_FAILURE() << AttachedMessage(hr);
    return hr;
  }
  // A response of string attributes.
  HRESULT Store(const Attrs& iAttrs) {
    std::string text = "<response><function name=\"getQktSessionInformation\"><o>";
    for (const auto& a : iAttrs) text += "<a name=\"" + a.first + "\">" + Escape(a.second) + "</a>";
    return StoreResponse(text + "</o></function></response>");
  }
  // Returns void so that ASSERT_EQ can be used. A fatal failure here leaves this helper only; the
  // calling test carries on with its next statement.
  void StoreFixture(const char* iName) {
    ASSERT_EQ(StoreResponse(ReadTextFile(std::string(QKT_SOURCE_DIR) + "/QKTBase/tests/data/session/" + iName)),
              S_OK);
  }
  // One entry per stored response, released together with the fixture object.
  std::vector<CATIDOMDocument_var> m_Docs;
};

// ---- Store ---------------------------------------------------------------------------------------

TEST_F(PdmSessionTest, ValuesAreKeptWholeAndSplitIntoDistinctPieces) {
  ASSERT_EQ(Store({{"ABA", "A|B|A"}, {"Gap", "A||B"}, {"Tail", "A|B|"}, {"Empty", ""}}),
            S_OK);
  // The list form splits at the bar, drops repeated pieces and keeps the first position: "A|B|A"
  // gives A, B. Empty pieces count, so "A||B" has three pieces, "A|B|" ends with an empty one, and
  // an empty value gives one empty piece rather than an empty list.
  struct Case {
    const char* name;
    const char* whole;
    std::vector<std::string> pieces;
  } cases[] = {{"ABA", "A|B|A", {"A", "B"}},
               {"Gap", "A||B", {"A", "", "B"}},
               {"Tail", "A|B|", {"A", "B", ""}},
               {"Empty", "", {""}}};
  for (const Case& c : cases) {
    CATUnicodeString usValue;
    ASSERT_EQ(S::GetPdmSessionStringAttribute(c.name, &usValue, 0), S_OK) << c.name;
    EXPECT_EQ(usValue, c.whole);
    CATListValCATUnicodeString* pList = nullptr;
    ASSERT_EQ(S::GetPdmSessionListAttribute(c.name, &pList, 0), S_OK);
    EXPECT_EQ(TSTTexts(*pList), c.pieces) << c.name;
  }
}

TEST_F(PdmSessionTest, LaterInformationReplacesItsAttributesAndKeepsOthers) {
  StoreFixture("session_full.xml");
  // Names one attribute that the fixture already set and one new one. CATProductType is left out,
  // so finding it below shows that storing merges by name instead of starting over.
  ASSERT_EQ(Store({{"CATPartType", "Q"}, {"New", "n"}}), S_OK);
  CATUnicodeString usValue;
  ASSERT_EQ(S::GetPdmSessionStringAttribute("CATPartType", &usValue, 0), S_OK);
  EXPECT_EQ(usValue, "Q");
  ASSERT_EQ(S::GetPdmSessionStringAttribute("CATProductType", &usValue, 0), S_OK);
  EXPECT_EQ(usValue, "Assembly");
  // A simple list is no session attribute.
  HRESULT hr = S::GetPdmSessionStringAttribute("Codes", &usValue, 1);
  EXPECT_TRUE(FAILED(hr));
  // The variable still held "Assembly" from the lookup before, so the empty text shows that a
  // failed string lookup clears its output.
  EXPECT_EQ(usValue, "");

  CATListValCATUnicodeString values;
  CATListValCATUnicodeString names;
  names.Append("New");
  names.Append("Missing");
  names.Append("CATPartType");
  ASSERT_EQ(S::GetPdmSessionStringAttributes(names, &values), S_OK);
  // The result runs parallel to the requested names. "Missing" yields an empty entry and the call
  // still succeeds, so a caller can pair both lists by index but cannot tell a missing attribute
  // from an empty one.
  EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"n", "", "Q"}));
}

TEST_F(PdmSessionTest, AfterRemovalLookupsFailButTheNodeStillAnswers) {
  StoreFixture("session_full.xml");
  S::RemoveAllPdmSessionAttributes();
  // Starts non-empty so that the first failed lookup has something to clear.
  CATUnicodeString usValue = "x";
  // The last argument must not change the outcome: with 0 as with 1 the failure carries an error
  // object and the output is emptied.
  for (unsigned char bReport : {0, 1}) {
    HRESULT hr = S::GetPdmSessionStringAttribute("CATPartType", &usValue, bReport);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_NE(CATError::CATGetLastError(hr), nullptr);
    EXPECT_EQ(usValue, "");
  }
  CATListValCATUnicodeString* pList = nullptr;
  EXPECT_TRUE(FAILED(S::GetPdmSessionListAttribute("CATPartType", &pList, 0)));
  EXPECT_EQ(pList, nullptr);
  CATUnicodeString p, h, port, app;
  // Unlike the lookups by name above, this call must still succeed after the removal and give the
  // values that came with the fixture.
  ASSERT_EQ(S::GetPdmSessionInformation(&p, &h, &port, &app), S_OK);
  EXPECT_EQ(p + "://" + h + ":" + port + "/" + app, "http://127.0.0.1:8080/fcs");
}

TEST_F(PdmSessionTest, FileServiceTargetAndWorkspaceWithoutTheirAttributes) {
  ASSERT_EQ(Store({{"FileServiceRequestTarget_Protocol", "http"}}), S_OK);
  CATUnicodeString p, h = "kept", port, app;
  HRESULT hr = S::GetPdmSessionInformation(&p, &h, &port, &app);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.AttributeNotDefined_1007"));
  // The protocol is filled in although the call as a whole fails, because the other parts of the
  // target were not sent. A caller must check the result before using any of the outputs.
  EXPECT_EQ(p, "http");
  CATListPtrQKTSimpleListAttr workspace;
  // Missing workspace data is no error: the call succeeds with an empty list, in contrast to the
  // file service target above.
  ASSERT_EQ(S::GetPdmSessionWorkspaceInformation(&workspace), S_OK);
  EXPECT_EQ(workspace.Size(), 0);
}

TEST_F(PdmSessionTest, EnumeratorLookupsAndTheirBounds) {
  ASSERT_EQ(Store({{"catiaPartNumberAttribute", "item_number"}, {"MultiQuantityRelationAllowed", "true"},
                   {"PDMSESSION_LISTATTR_TWO", "x|y"}}),
            S_OK);
  CATUnicodeString usValue;
  ASSERT_EQ(S::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER, &usValue, 0), S_OK);
  EXPECT_EQ(usValue, "item_number");
  // The enumerator is valid but its attribute was not stored, so this is an ordinary failed
  // lookup. The value 4 used further down is refused as a precondition failure instead.
  EXPECT_TRUE(FAILED(S::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_PDM_PART_CLASS, &usValue, 0)));
  CATListValCATUnicodeString* pList = nullptr;
  ASSERT_EQ(S::GetPdmSessionListAttrValue(PDMSESSION_LISTATTR_TWO, &pList, 0), S_OK);
  EXPECT_EQ(TSTTexts(*pList), (std::vector<std::string>{"x", "y"}));
  EXPECT_THAT(S::GetPdmSessionListAttrValue(static_cast<QKTPdmSessionListAttr>(4), &pList, 0),
              IsPreconditionFailure());
  // 9 is neither of the two boolean results, so it shows whether the getter wrote to the output.
  unsigned char b = 9;
  ASSERT_EQ(S::GetPdmSessionBooleanAttrValue(PDMSESSION_BOOLATTR_MULTI_QUANTITY_RELATION_ALLOWED, &b, 0), S_OK);
  EXPECT_EQ(b, 1);
  b = 9;
  EXPECT_TRUE(FAILED(S::GetPdmSessionBooleanAttrValue(PDMSESSION_BOOLATTR_THREE, &b, 0)));
  // A failed boolean lookup leaves its output alone, whereas a failed string lookup empties it.
  // Callers may keep a preset default here, but not there.
  EXPECT_EQ(b, 9);
}

// ---- Switches ------------------------------------------------------------------------------------

TEST_F(PdmSessionTest, SwitchesFollowTheirAttributeWithDefaults) {
  // One row per switch, run against each of the seven values below, which makes 49 combinations.
  // The default for a missing attribute agrees with the rule for unknown text: 1 where the switch
  // is true unless "false", 0 where it needs exactly "true".
  struct Switch {
    const char* attr;
    unsigned char (*read)();
    unsigned char whenMissing;
    bool trueUnlessFalse;  // true unless exactly "false"; otherwise true only for exactly "true"
  } switches[] = {{"UseBomPartStructure", S::UseBomPartStructure, 1, true},
                  {"NonBomFilesAllowed", S::NonBomFilesAllowed, 0, false},
                  {"UserIsStandardPartAdmin", S::UserIsStandardPartAdmin, 0, false},
                  {"showCreateDialogsDuringUpdate", S::ShowCreateDialogsDuringUpdate, 0, false},
                  {"deleteAllowed", S::IsDeleteAllowed, 1, true},
                  {"isFcsEnabled", S::IsFcsEnabled, 0, false},
                  {"UpdatePdmFileDataBeforeDownload", S::UpdatePdmFileDataBeforeDownload, 1, true}};
  // The null entry means the attribute is not sent at all, while the last entry sends it empty.
  // The comparison is case-sensitive: "False" leaves deleteAllowed at 1, and "TRUE" leaves
  // isFcsEnabled at 0.
  const char* const values[] = {nullptr, "true", "false", "False", "TRUE", "yes", ""};
  for (const Switch& s : switches) {
    for (const char* value : values) {
      // Needed before each combination because stored attributes add up. Without it the missing
      // case would still see the value from an earlier round.
      ResetProcessState();
      if (value) {
        ASSERT_EQ(Store({{s.attr, value}}), S_OK);
      }
      unsigned char expected;
      if (!value) expected = s.whenMissing;
      else if (s.trueUnlessFalse) expected = std::string(value) == "false" ? 0 : 1;
      else expected = std::string(value) == "true" ? 1 : 0;
      EXPECT_EQ(s.read(), expected) << s.attr << " = " << (value ? value : "(missing)");
      // Comparing the function pointers picks out the one row whose switch can also be read
      // through an enumerator.
      if (s.read == S::UseBomPartStructure) {
        // One reader decides the BOM part structure; the enumerator getter gives its answer.
        unsigned char b = 9;
        // This must succeed even when the attribute is missing, since the switch has a default.
        // PDMSESSION_BOOLATTR_THREE in the test above fails in that situation.
        ASSERT_EQ(S::GetPdmSessionBooleanAttrValue(PDMSESSION_BOOLATTR_USE_BOM_PART_STRUCTURE, &b, 0), S_OK);
        EXPECT_EQ(b, expected) << (value ? value : "(missing)");
      }
    }
  }
}

TEST_F(PdmSessionTest, DesignTablesDataModelAndAutonameRule) {
  unsigned char bUse = 9;
  CATUnicodeString usRel = "kept";
  // With nothing stored, design tables count as off. That is a success, and the relation name is
  // left as passed.
  ASSERT_EQ(S::GetDesignTableInformation(&bUse, &usRel), S_OK);
  EXPECT_EQ(bUse, 0);
  EXPECT_EQ(usRel, "kept");
  EXPECT_EQ(S::GetCurrentAutonameRule(), "");

  ASSERT_EQ(Store({{"UseDesignTables", "true"}, {"qktAutonameRule", "R-{n}"}, {"catiaDocumentDataModel", "JX4"}}),
            S_OK);
  // Switched on but without a relation type, the call fails after it has already set the flag to
  // 1, so the flag is written before the relation type is looked up.
  EXPECT_TRUE(FAILED(S::GetDesignTableInformation(&bUse, &usRel)));
  EXPECT_EQ(bUse, 1);
  // The same state succeeds when the caller does not ask for the relation name: the missing type
  // matters only if it is wanted.
  ASSERT_EQ(S::GetDesignTableInformation(&bUse, NULL), S_OK);
  EXPECT_EQ(S::GetCurrentAutonameRule(), "R-{n}");
  CATUnicodeString usMode;
  ASSERT_EQ(S::GetVersionObjectCheckInMode(&usMode), S_OK);
  // With the data model "JX4" the mode is that same text, and no VersionObjectCheckInMode
  // attribute is needed.
  EXPECT_EQ(usMode, "JX4");

  // With the data model "QKT" the mode comes from VersionObjectCheckInMode instead. Its value is
  // checked with regard to case: "mqlcheckin" is refused and quoted in the message, while
  // "MqlCheckIn" is accepted further down.
  ASSERT_EQ(Store({{"CatiaDesignTableRelType", "DT Rel"}, {"catiaDocumentDataModel", "QKT"},
                   {"VersionObjectCheckInMode", "mqlcheckin"}}),
            S_OK);
  ASSERT_EQ(S::GetDesignTableInformation(&bUse, &usRel), S_OK);
  EXPECT_EQ(usRel, "DT Rel");
  usMode = "kept";
  HRESULT hr = S::GetVersionObjectCheckInMode(&usMode);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.SettingValueNotValid_1280"));
  EXPECT_NE(AttachedMessage(hr).find("\"mqlcheckin\""), std::string::npos) << AttachedMessage(hr);
  EXPECT_EQ(usMode, "kept");
  ASSERT_EQ(Store({{"VersionObjectCheckInMode", "MqlCheckIn"}}), S_OK);
  ASSERT_EQ(S::GetVersionObjectCheckInMode(&usMode), S_OK);
  EXPECT_EQ(usMode, "MqlCheckIn");
  // The valid "MqlCheckIn" is still stored from the step before, so it is the unknown data model
  // alone that makes the call fail.
  ASSERT_EQ(Store({{"catiaDocumentDataModel", "Other"}}), S_OK);
  EXPECT_THAT(S::GetVersionObjectCheckInMode(&usMode), IsPreconditionFailure());
}

// ---- Relation classes ----------------------------------------------------------------------------

TEST_F(PdmSessionTest, StructureRelationClassesFollowTheBomMode) {
  // Without session information the default BOM mode has no relation class.
  CATListValCATUnicodeString list;
  EXPECT_TRUE(FAILED(S::GetStructureRelationClassNames(&list)));

  ASSERT_EQ(Store({{"BomPartStructRelType", "R|S"}, {"CatiaDocStructRelType", "F"}}), S_OK);
  // The entry placed beforehand must survive: this function appends to the caller's list.
  // GetAllCatiaFileClasses, tested below, replaces the list's content.
  list.Append("first");
  ASSERT_EQ(S::GetStructureRelationClassNames(&list), S_OK);
  // "R|S" stays one class name. The bar separates file classes, but relation classes are taken
  // whole.
  EXPECT_EQ(TSTTexts(list), (std::vector<std::string>{"first", "R|S"}));
  CATUnicodeString usName;
  ASSERT_EQ(S::GetDefaultStructureRelationClassName(&usName), S_OK);
  EXPECT_EQ(usName, "R|S");
  ASSERT_EQ(S::GetDefaultPartToPartRelationClassName(&usName), S_OK);
  // The file relation "F" is stored, yet asking for it in BOM mode breaks a precondition, because
  // the list of names for the inactive mode is empty.
  EXPECT_THAT(S::GetDefaultFileToFileRelationClassName(&usName), IsPreconditionFailure("ClassNames.Size() > 0"));

  // Only the mode changes here; both relation types remain from the store above. The default
  // therefore moves from "R|S" to "F", and the part and file getters swap roles.
  ASSERT_EQ(Store({{"UseBomPartStructure", "false"}}), S_OK);
  ASSERT_EQ(S::GetDefaultStructureRelationClassName(&usName), S_OK);
  EXPECT_EQ(usName, "F");
  ASSERT_EQ(S::GetDefaultFileToFileRelationClassName(&usName), S_OK);
  EXPECT_THAT(S::GetDefaultPartToPartRelationClassName(&usName), IsPreconditionFailure("ClassNames.Size() > 0"));
}

TEST_F(PdmSessionTest, RelationTypesByClass) {
  ASSERT_EQ(Store({{"CatiaDocToDrwRelType", "Drw"}, {"CatiaModelLinkRelType", "Link"}}), S_OK);
  CATUnicodeString usType;
  ASSERT_EQ(S::GetPdmRelationType(QKT_PDM_REL_CLASS_DOC_TO_DRW, &usType), S_OK);
  EXPECT_EQ(usType, "Drw");
  ASSERT_EQ(S::GetPdmRelationType(QKT_PDM_REL_CLASS_MODEL_LINK, &usType), S_OK);
  EXPECT_EQ(usType, "Link");
  // This class is valid but its attribute was not sent, so the failure has an error object and the
  // earlier "Link" is cleared.
  HRESULT hr = S::GetPdmRelationType(QKT_PDM_REL_CLASS_DRW_TO_2DFILE, &usType);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(CATError::CATGetLastError(hr), nullptr);
  EXPECT_EQ(usType, "");
  // A number outside the known classes gives a failure without an error object, while the explicit
  // invalid enumerator below is stopped as a precondition failure.
  EXPECT_THAT(S::GetPdmRelationType(static_cast<QKTPdmRelClass>(6), &usType), IsPlainFailure());
  EXPECT_THAT(S::GetPdmRelationType(QKT_PDM_REL_CLASS_INVALID, &usType),
              IsPreconditionFailure("PdmRelClass != QKT_PDM_REL_CLASS_INVALID"));
}

// ---- File classes and document types -------------------------------------------------------------

TEST_F(PdmSessionTest, DocumentTypesMapToPdmClassesBothWays) {
  StoreFixture("session_full.xml");
  // Changes the fixture for the edge cases: V now belongs to products as well as parts, cgr is
  // sent with an empty value, and the archive gets a class.
  ASSERT_EQ(Store({{"CATProductType", "Assembly|V"}, {"cgr", ""}, {"DVZArchiveType", "Arc"}}), S_OK);
  // Document type to leading PDM class.
  struct ToPdm {
    const char* docType;
    const char* pdmClass;  // null: plain failure
  } toPdm[] = {{"CATPart", "P"}, {"CATProduct", "Assembly"}, {"CATDrawing", "Drawing"}, {"DVZArchive", "Arc"},
               {"cgr", ""},      {"model", ""},              {"CATPART", nullptr},      {"", nullptr}};
  for (const ToPdm& c : toPdm) {
    // Both values of the mode argument must give the same answer for these types.
    for (unsigned char bBom : {0, 1}) {
      CATUnicodeString usClass;
      const HRESULT hr = S::CatDocTypeCatToPdm(c.docType, &usClass, bBom);
      if (!c.pdmClass) {
        EXPECT_THAT(hr, IsPlainFailure()) << c.docType;
      } else {
        EXPECT_EQ(hr, S_OK) << c.docType;
        EXPECT_EQ(usClass, c.pdmClass) << c.docType;
      }
    }
  }
  // PDM class to document type: V is listed for parts first.
  struct ToCat {
    const char* pdmClass;
    const char* docType;  // null: plain failure
    QKTCatiaFileClass fileClass;
  } toCat[] = {{"P", "CATPart", QKT_CATIAFILECLASS_CATPART},
               {"V", "CATPart", QKT_CATIAFILECLASS_CATPART},
               {"Assembly", "CATProduct", QKT_CATIAFILECLASS_CATPRODUCT},
               {"Drawing", "CATDrawing", QKT_CATIAFILECLASS_CATDRAWING},
               {"Arc", "DVZArchive", QKT_CATIAFILECLASS_ARCHIVE},
               {"p", nullptr, QKT_CATIAFILECLASS_INVALID}};
  for (const ToCat& c : toCat) {
    CATUnicodeString usDocType = "kept";
    QKTCatiaFileClass fileClass = QKT_CATIAFILECLASS_INVALID;
    const HRESULT hr = S::CatDocTypePdmToCat(c.pdmClass, &usDocType, &fileClass);
    if (!c.docType) {
      EXPECT_THAT(hr, IsPlainFailure()) << c.pdmClass;
      // The output held "kept" before the call, so a class that is not found clears it. The file
      // class is compared on success only.
      EXPECT_EQ(usDocType, "");
    } else {
      EXPECT_EQ(hr, S_OK) << c.pdmClass;
      EXPECT_EQ(usDocType, c.docType) << c.pdmClass;
      EXPECT_EQ(fileClass, c.fileClass) << c.pdmClass;
    }
  }
  CATUnicodeString usDocType;
  EXPECT_THAT(S::CatDocTypePdmToCat("", &usDocType, NULL), IsPreconditionFailure());
}

TEST_F(PdmSessionTest, FileClassInfoAndAllClasses) {
  // L is shared by parts and products, which tests the removal of duplicates, and D belongs to a
  // design table.
  ASSERT_EQ(Store({{"CATPartType", "K|L"}, {"CATProductType", "L|M"}, {"CATDesignTableType", "D"}}), S_OK);
  CATListValCATUnicodeString all;
  all.Append("stale");
  ASSERT_EQ(S::GetAllCatiaFileClasses(&all), S_OK);
  // "stale" is gone, L appears once at its first position, and D is absent: design table classes
  // are not part of this list.
  EXPECT_EQ(TSTTexts(all), (std::vector<std::string>{"K", "L", "M"}));

  CATUnicodeString usFirst;
  unsigned char bMore = 9, bBom = 9;
  CATListValCATUnicodeString* pList = nullptr;
  ASSERT_EQ(S::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATPART, &usFirst, &bMore, &pList, QKT_BOM_TYPE_BOM, &bBom),
            S_OK);
  EXPECT_EQ(usFirst, "K");
  EXPECT_EQ(bMore, 1);
  EXPECT_EQ(TSTTexts(*pList), (std::vector<std::string>{"K", "L"}));
  EXPECT_EQ(bBom, 1);  // BOM mode by default
  unsigned char bIs = 9;
  ASSERT_EQ(S::IsCatiaFileClass(QKT_CATIAFILECLASS_DESIGNTABLE, "D", &bIs), S_OK);
  EXPECT_EQ(bIs, 1);
  ASSERT_EQ(S::IsCatiaFileClass(QKT_CATIAFILECLASS_V4MODEL, "D", &bIs), S_OK);
  EXPECT_EQ(bIs, 0);
  // At least one output must be asked for; with all of them null the call is refused. Single
  // outputs may be null, as the calls below show.
  EXPECT_THAT(S::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATPART, NULL, NULL, NULL, QKT_BOM_TYPE_ALL, NULL),
              IsPreconditionFailure());

  // The drawing class has no PDM classes here: success, outputs as passed.
  usFirst = "kept";
  ASSERT_EQ(S::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATDRAWING, &usFirst, NULL, NULL, QKT_BOM_TYPE_NONBOM, &bBom),
            S_OK);
  EXPECT_EQ(usFirst, "kept");

  ASSERT_EQ(Store({{"UseBomPartStructure", "false"}}), S_OK);
  // Asks for the BOM flag alone, which is enough to satisfy the precondition, and expects it to
  // follow the switch stored just before.
  ASSERT_EQ(S::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATPRODUCT, NULL, NULL, NULL, QKT_BOM_TYPE_NONBOM, &bBom),
            S_OK);
  EXPECT_EQ(bBom, 0);
}

TEST_F(PdmSessionTest, DocumentInformationPerClassWhenAttributesAreMissing) {
  // The expected texts show the order of work: the class is read before the format. A part with a
  // format but no class fails with the class emptied and the format still "kept", while a cgr with
  // a class but no format fails later, with "Cgr" filled in and the format emptied. "P|V" comes
  // back unsplit. The last two rows fail before either output is touched.
  struct Case {
    QKTCatiaFileClass fileClass;
    Attrs attrs;
    const char* outcome;  // "ok", "error" (error object), "plain" (no error object)
    const char* pdmClass;
    const char* format;
  } cases[] = {
      {QKT_CATIAFILECLASS_ARCHIVE, {}, "ok", "", ""},
      {QKT_CATIAFILECLASS_CGR, {{"CATCgrCheckInOutFormat", "cgrfmt"}}, "ok", "", "cgrfmt"},
      {QKT_CATIAFILECLASS_CGR, {{"CATCgrType", "Cgr"}}, "error", "Cgr", ""},
      {QKT_CATIAFILECLASS_DESIGNTABLE, {{"CATDesignTableCheckInOutFormat", "dt"}}, "plain", "", "kept"},
      {QKT_CATIAFILECLASS_CATPART, {{"CATPartCheckInOutFormat", "f"}}, "error", "", "kept"},
      {QKT_CATIAFILECLASS_CATPART, {{"CATPartType", "P|V"}, {"CATPartCheckInOutFormat", "f"}}, "ok", "P|V", "f"},
      {QKT_CATIAFILECLASS_V4MODEL, {}, "plain", "kept", "kept"},
      {static_cast<QKTCatiaFileClass>(8), {}, "plain", "kept", "kept"},
  };
  for (const Case& c : cases) {
    ResetProcessState();
    if (!c.attrs.empty()) {
      ASSERT_EQ(Store(c.attrs), S_OK);
    }
    // The marker separates three results: a value was filled in, the output was cleared, or it was
    // not reached.
    CATUnicodeString usClass = "kept", usFormat = "kept";
    const HRESULT hr = S::GetCatiaPdmDocumentInformation(c.fileClass, &usClass, &usFormat);
    const std::string outcome = c.outcome;
    if (outcome == "ok") {
      EXPECT_EQ(hr, S_OK) << c.fileClass;
    }
    if (outcome == "plain") {
      EXPECT_THAT(hr, IsPlainFailure()) << c.fileClass;
    }
    if (outcome == "error") {
      EXPECT_TRUE(FAILED(hr)) << c.fileClass;
      EXPECT_NE(CATError::CATGetLastError(hr), nullptr) << c.fileClass;
    }
    EXPECT_EQ(usClass, c.pdmClass) << c.fileClass;
    EXPECT_EQ(usFormat, c.format) << c.fileClass;
  }
  CATUnicodeString usFormat;
  // The last row above stored nothing after its reset, so no format attribute exists at this
  // point.
  EXPECT_TRUE(FAILED(S::GetCatCgmFileFormat(&usFormat)));
  ASSERT_EQ(Store({{"CATPdfCheckInOutFormat", "pdf"}}), S_OK);
  ASSERT_EQ(S::GetPdfFileFormat(&usFormat), S_OK);
  EXPECT_EQ(usFormat, "pdf");
}

// ---- External authentication ---------------------------------------------------------------------

TEST_F(PdmSessionTest, ExternalAuthenticationString) {
  // The string lists the same six names in a fixed order, with "-" for parts that do not apply.
  // Type "sso" fills the two extAuthJsc entries and type "ldap" the two extAuthLdap entries. With
  // no attributes at all every part is "-" and the call succeeds. The fourth row fails because it
  // selects "ldap" without sending either extAuthLdap attribute.
  struct Case {
    Attrs attrs;
    const char* expected;  // null: the call fails and leaves the output empty
  } cases[] = {
      {{}, "extAuthType=-|extAuthJPOUserParam=-|extAuthJscURL=-|extAuthJscSuccessCookie=-|extAuthLdapURL=-|"
           "extAuthLdapUserPattern=-"},
      {{{"extAuthType", "sso"}, {"extAuthJPOUserParam", "u"}, {"extAuthJscURL", "https://j"},
        {"extAuthJscSuccessCookie", "c"}},
       "extAuthType=sso|extAuthJPOUserParam=u|extAuthJscURL=https://j|extAuthJscSuccessCookie=c|extAuthLdapURL=-|"
       "extAuthLdapUserPattern=-"},
      {{{"extAuthType", "ldap"}, {"extAuthJPOUserParam", "u"}, {"extAuthLdapURL", "ldap://l"},
        {"extAuthLdapUserPattern", "uid=%u"}},
       "extAuthType=ldap|extAuthJPOUserParam=u|extAuthJscURL=-|extAuthJscSuccessCookie=-|extAuthLdapURL=ldap://l|"
       "extAuthLdapUserPattern=uid=%u"},
      {{{"extAuthType", "ldap"}, {"extAuthJPOUserParam", "u"}, {"extAuthJscURL", ""}}, nullptr},
      {{{"extAuthType", "x"}, {"extAuthJPOUserParam", ""}}, nullptr},
  };
  for (const Case& c : cases) {
    ResetProcessState();
    if (!c.attrs.empty()) {
      ASSERT_EQ(Store(c.attrs), S_OK);
    }
    // Old content must not survive: it is replaced on success and emptied on failure.
    CATUnicodeString usAuth = "old";
    const HRESULT hr = S::GetExternalAuthenticationString(&usAuth);
    if (c.expected) {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(usAuth, c.expected);
    } else {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_EQ(usAuth, "");
    }
  }
}

// ---- Data sources of the schema that read session attributes ------------------------------------

TEST_F(PdmSessionTest, SessionDataSourcesReadTheirAttribute) {
  ASSERT_EQ(Store({{"States", "Draft|Released|Draft"}, {"Owner", "alice"}}), S_OK);
  // The source type decides how the attribute is read. "Draft|Released|Draft" gives two values as
  // a list, with the repeat dropped, but one unsplit text as a single value.
  struct Case {
    const char* xml;
    std::vector<std::string> values;  // empty: no attribute, access fails
  } cases[] = {{"<dataSource name='States' type='PdmSessionAttrValueList'/>", {"Draft", "Released"}},
               {"<dataSource name='Owner' type='PdmSessionAttrSingleValue'/>", {"alice"}},
               {"<dataSource name='States' type='PdmSessionAttrSingleValue'/>", {"Draft|Released|Draft"}},
               {"<dataSource name='NotSent' type='PdmSessionAttrValueList'/>", {}}};
  for (const Case& c : cases) {
    CATUnicodeString usXml(c.xml);
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    CATIDOMElement_var spRoot;
    ASSERT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
    QKTSchemaDataSource source;
    // Setting up the source succeeds even for "NotSent". The missing attribute shows up later, as
    // a count of 0 and a failed access to the first value.
    ASSERT_EQ(source.InitFromElement(spRoot), S_OK);
    EXPECT_EQ(source.GetValuesCount(), static_cast<int>(c.values.size())) << c.xml;
    QKTSchemaValue* pValue = nullptr;
    if (c.values.empty()) {
      EXPECT_TRUE(FAILED(source.GetValuePtr(1, &pValue))) << c.xml;
      continue;
    }
    for (size_t i = 0; i < c.values.size(); ++i) {
      // Values are numbered from 1, hence the shift from the vector's index.
      ASSERT_EQ(source.GetValuePtr(static_cast<int>(i) + 1, &pValue), S_OK) << c.xml;
      EXPECT_EQ(pValue->GetName(), c.values[i].c_str());
    }
  }
}

}  // namespace
