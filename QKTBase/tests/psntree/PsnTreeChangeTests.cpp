// Change detection of CATIA properties against the PDM: reference properties under each
// direction rule, the part number that is never written by a query, user-defined properties by
// short name, instance descriptions of children, and the standard-part property.
#include "CATIPrdProperties.h"
#include "PsnTreeTestSupport.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaManager.h"

namespace {

// The two bolts share one reference but differ in their instance description, which separates
// reference properties from instance properties. No test writes Gone.CATPart, so the reference of
// Gone.1 stays unloaded.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\" nomenclature=\"Assembly\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" descriptionInst=\"left\"/>"
    " <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" descriptionInst=\"right\"/>"
    " <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
    "</Product></Document>";
// "A\Len" and "B\Len" have the same short name with different values, 10 before 12. The tests rely
// on this order to tell the first match from a later one.
const char* const kBolt =
    "<Document type=\"CATPart\"><Product partNumber=\"BOLT\" nomenclature=\"Screw\" definition=\"D1\" revision=\"B\""
    " descriptionRef=\"ref\">"
    " <Property name=\"Material\" value=\"Steel\"/>"
    " <Property name=\"Params\\Finish\" value=\"Zinc\"/>"
    " <Property name=\"A\\Len\" value=\"10\"/>"
    " <Property name=\"B\\Len\" value=\"12\"/>"
    " <Property name=\"StdPart\" value=\"1\"/>"
    "</Product></Document>";

// This text is also searched for in the schema file later in order to remove it, so its
// indentation and line end have to stay as they are written there.
const char* const kSchemaSettings = "    <standardPartUserDefPropAttribute name=\"StdPart\"/>\n";

struct Recorded {
  std::vector<std::string> names, values;
};

// Copies the lists, which count from 1, into vectors that count from 0. values[i] therefore
// belongs to names[i].
Recorded Of(const QKTChangedCatiaPropertiesInfo& iInfo) {
  CATListValCATUnicodeString Names, Values;
  EXPECT_EQ(iInfo.GetChangedCatiaProperties(&Names, &Values), S_OK);
  Recorded r;
  for (int i = 1; i <= Names.Size(); ++i) r.names.push_back(Names[i].StdString());
  for (int i = 1; i <= Values.Size(); ++i) r.values.push_back(Values[i].StdString());
  return r;
}

class PsnTreeChangeTest : public PsnTreeTest {
 protected:
  // The setting goes to the base class at construction, before any SetUp runs.
  PsnTreeChangeTest() : PsnTreeTest(kSchemaSettings) {}
  void SetUp() override {
    PsnTreeTest::SetUp();
    // Both files are written before the assembly is opened, because its instances refer to
    // Bolt.CATPart.
    Write("Asm.CATProduct", kAsm);
    Write("Bolt.CATPart", kBolt);
    m_spAsm = Root(Open("Asm.CATProduct"));
    ASSERT_TRUE(!!m_spAsm);
  }
  CATIProduct_var Inst(const std::string& iName) { return Find(m_spAsm, iName); }
  CATIProduct_var m_spAsm;
};

TEST_F(PsnTreeChangeTest, ReferencePropertiesFollowTheirDirection) {
  // CATIA holds "Screw" throughout. A difference is recorded when CATIA may write the property,
  // that is with CadToPdm, an empty direction or none at all. Any other direction leaves the value
  // to the PDM, so the difference is not recorded and raises the flag instead. The comparison
  // respects case, so "screw" counts as different.
  const struct {
    const char* what;
    const char* pdm;        // PDM nomenclature, nullptr: no entry
    const char* direction;  // nullptr: no attribute
    bool recorded, flag;
  } cases[] = {
      {"equal", "Screw", nullptr, false, false},
      {"differs only in case", "screw", nullptr, true, false},
      {"CATIA to PDM", "Nut", "CadToPdm", true, false},
      {"empty direction", "Nut", "", true, false},
      {"PDM to CATIA", "Nut", "PdmToCad", false, true},
      {"any other direction", "Nut", "Both", false, true},
      {"no entry", nullptr, nullptr, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The definition equals the one in the part, so it adds nothing to the record, yet the node
    // has an entry even in the case without a nomenclature.
    TSTInfoEntries entries = {{"CatiaDefinition", "D1"}};
    std::map<std::string, std::string> directions;
    if (c.pdm) entries.push_back({"CatiaNomenclature", c.pdm});
    // Keeps a missing direction attribute apart from one that is present but empty; both are
    // expected to act alike.
    if (c.direction) directions["CatiaNomenclature"] = c.direction;
    QKTIPdmNode_var spPart = ObjWithDirections(entries, directions);
    TSTPsnWorld::s_Links["Bolt.1"].spPart = spPart;
    QKTChangedCatiaPropertiesInfo Info;
    unsigned char bFlag = 0;
    ASSERT_EQ(QKTPsnTreeUtil::GetChangedReferenceProperties(Inst("Bolt.1"), &Info, 0, &bFlag), S_OK);
    QKTIPdmNode_var spNode;
    ASSERT_EQ(Info.GetPdmProdStrucNode(&spNode), S_OK);
    // The record names the PDM node also when no property differs.
    EXPECT_TRUE(spNode == spPart);
    const Recorded r = Of(Info);
    if (c.recorded) {
      EXPECT_EQ(r.names, std::vector<std::string>({"CatiaNomenclature"}));
      // The recorded value is the one from CATIA, not the PDM value it was compared with.
      EXPECT_EQ(r.values, std::vector<std::string>({"Screw"}));
    } else {
      EXPECT_TRUE(r.names.empty());
    }
    EXPECT_EQ(bFlag, c.flag ? 1 : 0);
    // Without a flag nothing else happens.
    QKTChangedCatiaPropertiesInfo Again;
    ASSERT_EQ(QKTPsnTreeUtil::GetChangedReferenceProperties(Inst("Bolt.1"), &Again, 0, nullptr), S_OK);
    EXPECT_EQ(Of(Again).names, r.names);
  }
}

TEST_F(PsnTreeChangeTest, ReadingChangesNeverWritesThePartNumber) {
  // The part number differs as well, OTHER against BOLT, but only the revision may show up in the
  // record, and the flag stays 0.
  TSTPsnWorld::s_Links["Bolt.1"].spPart = Obj({{"CatiaPartNumber", "OTHER"}, {"CatiaRevision", "C"}});
  QKTChangedCatiaPropertiesInfo Info;
  unsigned char bFlag = 0;
  ASSERT_EQ(QKTPsnTreeUtil::GetChangedReferenceProperties(Inst("Bolt.1"), &Info, 0, &bFlag), S_OK);
  EXPECT_EQ(Of(Info).names, std::vector<std::string>({"CatiaRevision"}));
  EXPECT_EQ(bFlag, 0);
  EXPECT_EQ(Inst("Bolt.1")->GetPartNumber(), "BOLT");
  // The query must leave the part number alone and must not mark the part's document as changed.
  EXPECT_EQ(Loaded("Bolt.CATPart")->IsDirty(), FALSE);

  // An empty PDM part number fails the reference comparison after the other properties; the
  // collection only traces that and still returns what was found.
  TSTPsnWorld::s_Links["Bolt.1"].spPart = Obj({{"CatiaPartNumber", ""}, {"CatiaRevision", "C"},
                                                {"CatiaUDPNames", "{m}"}, {"CatiaUDPValues", "{Iron}"},
                                                {"CatiaUDPDisplayNames", "{Material}"}});
  QKTChangedCatiaPropertiesInfo Failed;
  EXPECT_TRUE(FAILED(QKTPsnTreeUtil::GetChangedReferenceProperties(Inst("Bolt.1"), &Failed, 0, nullptr)));
  // The revision was recorded before the failure and stays in the record, so a caller can find
  // usable content in spite of the failed result.
  EXPECT_EQ(Of(Failed).names, std::vector<std::string>({"CatiaRevision"}));
  CATListValQKTChangedCatiaPropertiesInfo List;
  ASSERT_EQ(QKTPsnTreeUtil::CollectChangedCatiaProperties(Inst("Bolt.1"), &List, nullptr), S_OK);
  // The failed comparison still gives its own record. The second comes from the user-defined
  // properties, where Iron in the PDM differs from Steel in the part.
  ASSERT_EQ(List.Size(), 2);
  EXPECT_EQ(Of(List[1]).names, std::vector<std::string>({"CatiaRevision"}));
  EXPECT_EQ(Of(List[2]).names, std::vector<std::string>({"CatiaUDPDisplayNames", "CatiaUDPNames", "CatiaUDPValues"}));

  // A reference that is not loaded: the record names the node and holds nothing.
  TSTPsnWorld::s_Links["Gone.1"].spPart = Obj({{"CatiaRevision", "C"}});
  QKTChangedCatiaPropertiesInfo Unloaded;
  ASSERT_EQ(QKTPsnTreeUtil::GetChangedReferenceProperties(Inst("Gone.1"), &Unloaded, 0, nullptr), S_OK);
  // Without a loaded reference there are no CATIA values to compare, so the differing revision is
  // not reported and the call succeeds.
  EXPECT_FALSE(Unloaded.ChangedPropertiesExist());
  QKTIPdmNode_var spNode;
  ASSERT_EQ(Unloaded.GetPdmProdStrucNode(&spNode), S_OK);
  EXPECT_FALSE(!spNode);
}

TEST_F(PsnTreeChangeTest, UserDefinedPropertiesByShortNameAndDirection) {
  const struct {
    const char* what;
    const char* lenValue;
    const char* lenDirection;
    const char* names;
    const char* values;
    bool flag;
  } cases[] = {
      // Finish differs and is recorded; Len: the first parameter differs but the PDM owns it, the
      // later one of the same short name is equal.
      {"PDM-owned first match", "12", "PdmToCad", "{f}", "{Zinc}", true},
      // Len differs at the first parameter and CATIA may write it: recorded with that value.
      {"first match decides", "11", "", "{f}{l}", "{Zinc}{10}", false},
      // The PDM owns Len and no parameter equals it.
      {"PDM-owned, none equal", "99", "PdmToCad", "{f}", "{Zinc}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The directions are matched to the names by position: none for Material, CadToPdm for Finish,
    // the case's own for Len and none for Ghost.
    const std::string directions = std::string("{}{CadToPdm}{") + c.lenDirection + "}{}";
    // Material is equal and Ghost has no parameter in the part, so neither is ever recorded.
    // Finish differs in all cases, Chrome against Zinc, which leaves Len as the only one that
    // varies.
    TSTPsnWorld::s_Links["Bolt.1"].spPart =
        Obj({{"CatiaUDPNames", "{m}{f}{l}{g}"},
             {"CatiaUDPValues", std::string("{Steel}{Chrome}{") + c.lenValue + "}{x}"},
             {"CatiaUDPDisplayNames", "{Material}{Finish}{Len}{Ghost}"},
             {"CatiaUDPUpdateDirection", directions}});
    QKTChangedCatiaPropertiesInfo Info;
    unsigned char bFlag = 0;
    ASSERT_EQ(QKTPsnTreeUtil::GetChangedUserDefinedProperties(Inst("Bolt.1"), &Info, &bFlag), S_OK);
    const Recorded r = Of(Info);
    // One record carries three braced lists that match by position. The checks below read the
    // second, with the PDM names, and the third, with the values from CATIA.
    ASSERT_EQ(r.names, std::vector<std::string>({"CatiaUDPDisplayNames", "CatiaUDPNames", "CatiaUDPValues"}));
    EXPECT_EQ(r.values[1], c.names);
    EXPECT_EQ(r.values[2], c.values);
    EXPECT_EQ(bFlag, c.flag ? 1 : 0);
  }
  // Nothing differs: nothing appended.
  TSTPsnWorld::s_Links["Bolt.1"].spPart =
      Obj({{"CatiaUDPNames", "{m}"}, {"CatiaUDPValues", "{Steel}"}, {"CatiaUDPDisplayNames", "{Material}"}});
  QKTChangedCatiaPropertiesInfo Same;
  ASSERT_EQ(QKTPsnTreeUtil::GetChangedUserDefinedProperties(Inst("Bolt.1"), &Same, nullptr), S_OK);
  EXPECT_FALSE(Same.ChangedPropertiesExist());
  // Lists of different lengths are a fault of the PDM data.
  TSTPsnWorld::s_Links["Bolt.1"].spPart =
      Obj({{"CatiaUDPNames", "{m}"}, {"CatiaUDPValues", "{Steel}"}, {"CatiaUDPDisplayNames", "{Material}{Extra}"}});
  // One name against two display names cannot be paired by position, so the call fails instead of
  // comparing a part of them.
  EXPECT_TRUE(FAILED(QKTPsnTreeUtil::GetChangedUserDefinedProperties(Inst("Bolt.1"), &Same, nullptr)));

  // All of them, changed or not.
  QKTChangedCatiaPropertiesInfo All;
  ASSERT_EQ(QKTPsnTreeUtil::GetAllUserDefinedProperties(Inst("Bolt.1"), &All), S_OK);
  const Recorded r = Of(All);
  ASSERT_EQ(r.values.size(), 3u);
  // Both parameters with the short name Len are listed, each with its own value. Here nothing is
  // merged by short name, unlike in the comparison with the PDM.
  EXPECT_EQ(r.values[0], "{Material}{Finish}{Len}{Len}{StdPart}");
  EXPECT_EQ(r.values[2], "{Steel}{Zinc}{10}{12}{1}");
  QKTChangedCatiaPropertiesInfo None;
  ASSERT_EQ(QKTPsnTreeUtil::GetAllUserDefinedProperties(Inst("Gone.1"), &None), S_OK);
  // An unloaded reference still gives the three entries, with empty lists as their values.
  EXPECT_EQ(Of(None).values, std::vector<std::string>({"", "", ""}));
}

TEST_F(PsnTreeChangeTest, CollectionJoinsTheProductsRecordsThenItsChildren) {
  TSTPsnWorld::s_Links["ASM"].spPart = Obj({{"CatiaNomenclature", "Old assembly"}});
  // The description equals the one of Bolt.1, so this relation yields no record. The one for
  // Bolt.2 differs only in case, which is enough.
  TSTPsnWorld::s_Links["Bolt.1"].spRelation = QKTIPdmRelNode_var(Rel({{"CatiaDescriptionInstance", "left"}}));
  QKTIPdmRelNode_var spChanged(Rel({{"CatiaDescriptionInstance", "RIGHT"}}));
  TSTPsnWorld::s_Links["Bolt.2"].spRelation = spChanged;
  CATListValQKTChangedCatiaPropertiesInfo List;
  List.Append(QKTChangedCatiaPropertiesInfo());  // what the caller had stays in front
  unsigned char bFlag = 0;
  ASSERT_EQ(QKTPsnTreeUtil::CollectChangedCatiaProperties(m_spAsm, &List, &bFlag), S_OK);
  // The caller's own record, one for the assembly and one for Bolt.2.
  ASSERT_EQ(List.Size(), 3);
  EXPECT_EQ(Of(List[2]).names, std::vector<std::string>({"CatiaNomenclature"}));
  EXPECT_EQ(Of(List[2]).values, std::vector<std::string>({"Assembly"}));
  EXPECT_EQ(Of(List[3]).names, std::vector<std::string>({"CatiaDescriptionInstance"}));
  EXPECT_EQ(Of(List[3]).values, std::vector<std::string>({"right"}));
  QKTIPdmNode_var spNode;
  ASSERT_EQ(List[3].GetPdmProdStrucNode(&spNode), S_OK);
  // The record of a child points to its relation node, because the description belongs to the
  // instance and not to the part.
  EXPECT_TRUE(spNode == QKTIPdmNode_var(spChanged));
  EXPECT_EQ(bFlag, 0);
  // No PDM node linked at all: nothing, and success.
  TSTPsnWorld::s_Links.clear();
  CATListValQKTChangedCatiaPropertiesInfo Empty;
  ASSERT_EQ(QKTPsnTreeUtil::CollectChangedCatiaProperties(m_spAsm, &Empty, nullptr), S_OK);
  EXPECT_EQ(Empty.Size(), 0);
  EXPECT_THAT(QKTPsnTreeUtil::CollectChangedCatiaProperties(m_spAsm, nullptr, nullptr),
              IsPreconditionFailure("pChangedProperties != NULL"));
}

TEST_F(PsnTreeChangeTest, TheStandardPartPropertyMarksAStandardPart) {
  CATIPrdProperties_var spProperties(Inst("Bolt.1"));
  ASSERT_TRUE(!!spProperties);
  // Only "1", "true" and "TRUE" count. "True" gives 0, so the comparison is with these spellings
  // and does not ignore case.
  for (const auto& c : std::vector<std::pair<const char*, unsigned char>>{
           {"1", 1}, {"true", 1}, {"TRUE", 1}, {"True", 0}, {"0", 0}}) {
    SCOPED_TRACE(c.first);
    ASSERT_EQ(spProperties->SetUserProperty("StdPart", c.first), S_OK);
    unsigned char bContains = 7;
    ASSERT_EQ(QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute(Inst("Bolt.1"), &bContains), S_OK);
    EXPECT_EQ(bContains, c.second);
  }
  unsigned char bExists = 7;
  CATUnicodeString usValue;
  ASSERT_EQ(QKTPsnTreeUtil::UserDefinedPropertyExists(Inst("Bolt.1"), "Len", &bExists, &usValue), S_OK);
  EXPECT_EQ(bExists, 1);
  EXPECT_EQ(usValue, "10");  // the first of that short name
  // The unloaded reference is a successful call with the answer 0, not a failure.
  ASSERT_EQ(QKTPsnTreeUtil::UserDefinedPropertyExists(Inst("Gone.1"), "Len", &bExists, &usValue), S_OK);
  EXPECT_EQ(bExists, 0);
  EXPECT_THAT(QKTPsnTreeUtil::UserDefinedPropertyExists(Inst("Bolt.1"), "", &bExists, &usValue),
              IsPreconditionFailure("usName != \"\""));

  // A schema that names no such property: false without looking at the product.
  ASSERT_EQ(spProperties->SetUserProperty("StdPart", "1"), S_OK);
  const std::string path = m_Folder.Path() + "/schema.xml";
  std::string text = ReadTextFile(path);
  // The setting must be in the file exactly as it was passed in, since erase throws when find
  // comes back without a position.
  text.erase(text.find(kSchemaSettings), std::string(kSchemaSettings).size());
  ASSERT_TRUE(WriteTextFile(path, text));
  // Drops the schema read so far. Without this the next query could still be answered from the one
  // that names the property.
  GlobalSchemaManager.Empty();
  unsigned char bContains = 7;
  ASSERT_EQ(QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute(Inst("Bolt.1"), &bContains), S_OK);
  EXPECT_EQ(bContains, 0);
}

}  // namespace
