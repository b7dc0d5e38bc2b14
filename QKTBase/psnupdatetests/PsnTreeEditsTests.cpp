// Edits of the product structure on stand-in documents: user-defined properties, show states,
// instance names and the dirty flags of reference documents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATIPrdProperties.h"
#include "CATIProductInSession.h"
#include "CATIRedrawEvent.h"
#include "CATIVisProperties.h"
#include "CATVisManager.h"
#include "QKTGlobVarsUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaManager.h"
#include "TSTPsnUpdateFixture.h"

namespace {
namespace psn_tree_edits_tests {

using ::testing::ElementsAre;

// The tree every test starts from: ASM holds one instance of SUB and one of BOLT. The file names
// here must match those that SetUp writes, and the instance names those that it looks up.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    "</Product></Document>";
// Two instances of one NUT let a test tell an edit of a single instance from an edit of the shared
// reference: after Nut.1 is replaced, Nut.2 must still lead to NUT.
const char* const kSub =
    "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
    " <Instance name=\"Nut.2\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
    "</Product></Document>";
// The three properties are picked for name matching: two paths whose last part is Mass, and a bare
// lower-case mass. Their order matters, because the tests compare whole property lists. The mass,
// volume, density and area attributes come back as property values in the schema test, in exactly
// this spelling.
const char* const kBolt =
    "<Document type=\"CATPart\"><Product partNumber=\"BOLT\" mass=\"0.25\" volume=\"3.2e-05\" density=\"7850\""
    " area=\"0.004\"><ShapeRep name=\"Default\" file=\"Bolt.cgr\"/>"
    " <Property name=\"Bolt\\Params\\Mass\" value=\"1\"/>"
    " <Property name=\"Other\\Mass\" value=\"2\"/>"
    " <Property name=\"mass\" value=\"3\"/>"
    "</Product></Document>";

class PsnTreeEditsTest : public TSTPsnUpdateTest {
 protected:
  void SetUp() override {
    // Runs before any document is opened, since it empties the table of the product doubles and
    // stores the PDM classes of the document types.
    TSTPsnUpdateTest::SetUp();
    Write("Asm.CATProduct", kAsm);
    Write("Sub.CATProduct", kSub);
    Write("Bolt.CATPart", kBolt);
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    // Opened last, when all four files that the structure refers to are on disk.
    m_pAsmDoc = Open("Asm.CATProduct");
    m_spAsm = Root(m_pAsmDoc);
    // A fatal failure here ends SetUp and skips the test body; without it Child would call through
    // a null root.
    ASSERT_TRUE(!!m_spAsm);
    m_spSub1 = Child(m_spAsm, "Sub.1");
    m_spBolt1 = Child(m_spAsm, "Bolt.1");
  }
  // Gives the properties as name=value in the order the host lists them, so a comparison also
  // shows reordered, added or lost entries. The two lists run in parallel and count from 1. The
  // check inside is an EXPECT because a fatal assertion cannot be used in a function that returns
  // a value.
  std::vector<std::string> Properties(const CATIProduct_var& spProduct) {
    CATIPrdProperties_var spProps(spProduct);
    CATListValCATUnicodeString names, values;
    EXPECT_EQ(S_OK, spProps->GetUserProperties(names, values));
    std::vector<std::string> lines;
    for (int i = 1; i <= names.Size(); ++i) lines.push_back(names[i].StdString() + "=" + values[i].StdString());
    return lines;
  }
  // The count is cumulative, so tests compare it with a value taken beforehand, not with a fixed
  // number.
  static int Redraws(const CATIProduct_var& spProduct) { return CATIRedrawEvent_var(spProduct)->GetRedrawCount(); }
  static int Shown(const CATIProduct_var& spProduct) {
    CATVisPropertiesValues values;
    EXPECT_EQ(S_OK, CATIVisProperties_var(spProduct)->GetPropertiesAtt(values, CATVPShow, CATVPGlobalType));
    // Starts as hidden, so the node counts as shown just when the values really carry the show
    // attribute.
    CATShowAttribut show = CATNoShowAttr;
    values.GetShowAttr(show);
    return show == CATShowAttr ? 1 : 0;
  }

  CATDocument* m_pAsmDoc = nullptr;
  CATIProduct_var m_spAsm, m_spSub1, m_spBolt1;
};

TEST_F(PsnTreeEditsTest, UserDefinedPropertiesByTheirOwnName) {
  // Properties are written to and read from the reference product, not the instance Bolt.1.
  CATIProduct_var spBolt = m_spBolt1->GetReferenceProduct();
  struct Case {
    const char* what;
    const char* name;
    const char* value;
    bool changed;
    std::vector<std::string> after;
  };
  // The rows build on each other and must stay in this order: the first turns 1 into 10, which is
  // why the second finds nothing to write; the third changes mass from 3 to 30 and leaves both
  // Mass paths alone; the fourth appends Level at the end.
  const Case cases[] = {
      {"the first of two paths ending in the name is written", "Mass", "10", true,
       {"Bolt\\Params\\Mass=10", "Other\\Mass=2", "mass=3"}},
      {"the same value writes nothing", "Mass", "10", false, {"Bolt\\Params\\Mass=10", "Other\\Mass=2", "mass=3"}},
      {"case counts", "mass", "30", true, {"Bolt\\Params\\Mass=10", "Other\\Mass=2", "mass=30"}},
      {"a missing property is created", "Level", "V5R21", true,
       {"Bolt\\Params\\Mass=10", "Other\\Mass=2", "mass=30", "Level=V5R21"}},
  };
  for (const Case& c : cases) {
    // Reset for each row, because the call never clears it: a 1 left from the first row would make
    // the second fail.
    unsigned char bChanged = 0;
    ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetUserDefinedPropertyValue(c.name, c.value, &spBolt, &bChanged)) << c.what;
    EXPECT_EQ(c.changed ? 1 : 0, bChanged) << c.what;
    EXPECT_EQ(c.after, Properties(spBolt)) << c.what;
  }
  // The changed flag is only ever set: a caller collects it over several calls.
  unsigned char bChanged = 1;
  // Level already holds V5R21 from the last row, so this call writes nothing, yet the 1 passed in
  // must survive.
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetUserDefinedPropertyValue("Level", "V5R21", &spBolt, &bChanged));
  EXPECT_EQ(1, bChanged);
  // The flag is optional: with NULL the value is still written.
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetUserDefinedPropertyValue("Level", "V5R22", &spBolt, NULL));
  EXPECT_EQ("Level=V5R22", Properties(spBolt).back());

  // A valid pointer to an empty handle: this gives a missing interface error, unlike a NULL
  // pointer, which the show flag test expects to be a precondition failure.
  CATIProduct_var spNothing;
  EXPECT_THAT(QKTPsnTreeUtil::SetUserDefinedPropertyValue("Mass", "1", &spNothing, NULL),
              FailsWithMessageId("NoInterfaceERR_1002"));

  // A property the host refuses to create: an error says which call failed, nothing changed.
  const std::vector<std::string> before = Properties(spBolt);
  bChanged = 0;
  const HRESULT hr = QKTPsnTreeUtil::SetUserDefinedPropertyValue("", "1", &spBolt, &bChanged);
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  // The attached parameter is the text of the failed call, which tells this failure from others
  // with the same message id.
  EXPECT_EQ("spIPrdProperties->SetUserProperty", AttachedParameter(hr));
  EXPECT_EQ(0, bChanged);
  EXPECT_EQ(before, Properties(spBolt));
}

TEST_F(PsnTreeEditsTest, SchemaSelectedCatiaDataGoesIntoUserDefinedProperties) {
  // A schema that selects the host level, the four inertia values and a kind no one knows.
  TempFolder schemaFolder;
  // catiaInfo selects the value and propertyDisplayName the property it goes to, so Volume ends up
  // in Vol. Colour is the unknown kind: the expected lists have no X, and the update still returns
  // S_OK.
  ASSERT_TRUE(WriteTextFile(schemaFolder.File("schema.xml"),
      "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"Udp\" displayName=\"Udp\">"
      "<soapTargetUrl value=\"http://127.0.0.1:1/\"/><externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
      "<keyAttribute name=\"key\"/><classAttribute name=\"class\"/>"
      "<relationAttribute name=\"relation\"/><relationshipAttribute name=\"relationship\"/>"
      "<leftRelationshipAttribute name=\"left\"/><rightRelationshipAttribute name=\"right\"/>"
      "<leftRelationClassAttribute name=\"leftClass\"/><rightRelationClassAttribute name=\"rightClass\"/>"
      "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
      "<updateCatiaUserDefinedProperties>"
      "<userDefinedProperty catiaInfo=\"CatiaLevel\" propertyDisplayName=\"Level\"/>"
      "<userDefinedProperty catiaInfo=\"Mass\" propertyDisplayName=\"Mass\"/>"
      "<userDefinedProperty catiaInfo=\"Volume\" propertyDisplayName=\"Vol\"/>"
      "<userDefinedProperty catiaInfo=\"Density\" propertyDisplayName=\"Dens\"/>"
      "<userDefinedProperty catiaInfo=\"Area\" propertyDisplayName=\"Area\"/>"
      "<userDefinedProperty catiaInfo=\"Colour\" propertyDisplayName=\"X\"/>"
      "</updateCatiaUserDefinedProperties><form name=\"Login\"/></QKTSchema></QKTSchemata>"));
  SetEnv("QKT_SCHEMA_FILE", schemaFolder.File("schema.xml"));
  // Emptied after the variable is set, so that the schema is taken from the new file and not from
  // one loaded earlier.
  GlobalSchemaManager.Empty();
  // Version 5 and release 21 make up the level text V5R21 expected below.
  QKTGlobVarsUtil::SetCatiaInformation(5, 21, 0, 0, "");

  // A part gets every known kind; the first property named Mass takes the mass.
  CATIProduct_var spBolt = m_spBolt1->GetReferenceProduct();
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::UpdateUserDefinedPropertyValues(&spBolt));
  // Mass overwrites the 1 of the first matching path with 0.25; the other properties did not exist
  // and are appended in schema order.
  EXPECT_EQ((std::vector<std::string>{"Bolt\\Params\\Mass=0.25", "Other\\Mass=2", "mass=3", "Level=V5R21",
                                      "Vol=3.2e-05", "Dens=7850", "Area=0.004"}),
            Properties(spBolt));
  // A product gets the host level only.
  CATIProduct_var spSub = m_spSub1->GetReferenceProduct();
  // The type has to be set before the update, which picks the values by it. SUB has no properties
  // in its file, so Level is the whole list.
  TSTPsnWorld::Part("SUB").m_Type = "CATProduct";
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::UpdateUserDefinedPropertyValues(&spSub));
  EXPECT_EQ((std::vector<std::string>{"Level=V5R21"}), Properties(spSub));
  // The manager is global; emptying it keeps this schema from reaching later tests.
  GlobalSchemaManager.Empty();
}

TEST_F(PsnTreeEditsTest, ShowFlagChangesOnlyWhatDiffers) {
  EXPECT_EQ(1, Shown(m_spBolt1));
  // Both baselines are taken before the first call, so that the checks count just what SetShowFlag
  // adds: nothing for showing a shown node, one redraw and one event for hiding it.
  const int before = Redraws(m_spBolt1);
  const int events = CATVisManager::GetVisManager()->GetModifyCount();
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetShowFlag(1, &m_spBolt1));
  EXPECT_EQ(before, Redraws(m_spBolt1));  // already shown: nothing written, no event, no redraw
  EXPECT_EQ(events, CATVisManager::GetVisManager()->GetModifyCount());
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetShowFlag(0, &m_spBolt1));
  EXPECT_EQ(0, Shown(m_spBolt1));
  EXPECT_EQ(before + 1, Redraws(m_spBolt1));
  EXPECT_EQ(events + 1, CATVisManager::GetVisManager()->GetModifyCount());  // the views were told
  EXPECT_TRUE(m_pAsmDoc->IsDirty());

  CATListValCATBaseUnknown_var nodes;
  // Bolt.1 is hidden by now and Sub.1 still shown, so the list mixes a node that needs no change
  // with one that does.
  nodes.Append(CATBaseUnknown_var(m_spBolt1));
  nodes.Append(CATBaseUnknown_var(m_spSub1));
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetShowFlagsIfEnabled(0, &nodes));  // the option is on when not set
  EXPECT_EQ(0, Shown(m_spSub1));
  EXPECT_THAT(QKTPsnTreeUtil::SetShowFlag(1, NULL), IsPreconditionFailure("pspIProductOnPsnNode != NULL"));
}

TEST_F(PsnTreeEditsTest, ShowStatesFollowThePdmStructure) {
  // ASM and SUB are in the PDM structure, NUT and BOLT are not.
  TSTPsnWorld::Part("ASM").m_bInStructure = true;
  TSTPsnWorld::Part("SUB").m_bInStructure = true;
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::UpdatePsnNodeShowStates(&m_spAsm));
  CATIProduct_var spSub = m_spSub1->GetReferenceProduct();
  EXPECT_EQ(1, Shown(m_spSub1));
  EXPECT_EQ(0, Shown(m_spBolt1));
  EXPECT_EQ(0, Shown(Child(spSub, "Nut.1")));
  EXPECT_EQ(0, Shown(Child(spSub, "Nut.2")));

  // A product outside the structure is hidden and nothing below it is visited.
  TSTPsnWorld::Part("SUB").m_bInStructure = false;
  // Makes the check meaningful: NUT now belongs to the structure, so Nut.1 would turn visible if
  // the walk went below the hidden SUB. It stays hidden from the first pass.
  TSTPsnWorld::Part("NUT").m_bInStructure = true;
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::UpdatePsnNodeShowStates(&m_spAsm));
  EXPECT_EQ(0, Shown(m_spSub1));
  EXPECT_EQ(0, Shown(Child(spSub, "Nut.1")));
}

TEST_F(PsnTreeEditsTest, ReplacedChildTakesTheFileAndMarksTheFathersDocument) {
  CATIProduct_var spSub = m_spSub1->GetReferenceProduct();
  CATIProduct_var spNut1 = Child(spSub, "Nut.1");
  CATDocument* pSubDoc = nullptr;
  ASSERT_EQ(S_OK, QKTDocUtil::GetDocumentPtrInSession(m_xmap.File("Sub.CATProduct").c_str(), &pSubDoc));
  // Cleared first, so that the dirty flag seen later can come from the replacement alone.
  pSubDoc->SetDirty(FALSE);
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::ReplaceProduct(spSub, m_xmap.File("Bolt.CATPart").c_str(), &spNut1));
  EXPECT_EQ("BOLT", spNut1->GetReferenceProduct()->GetPartNumber().StdString());
  // Only this instance: the other instance of NUT keeps its reference.
  EXPECT_EQ("NUT", Child(spSub, "Nut.2")->GetReferenceProduct()->GetPartNumber().StdString());
  EXPECT_TRUE(pSubDoc->IsDirty());
  // A file that cannot be opened changes nothing.
  CATIProduct_var spNut2 = Child(spSub, "Nut.2");
  // None.CATPart is never written, so opening it fails; the handle must still lead to the old
  // reference.
  EXPECT_THAT(QKTPsnTreeUtil::ReplaceProduct(spSub, m_xmap.File("None.CATPart").c_str(), &spNut2),
              FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_EQ("NUT", spNut2->GetReferenceProduct()->GetPartNumber().StdString());
}

TEST_F(PsnTreeEditsTest, ActivationOfShapeRepresentations) {
  // An empty handle after a successful call means that no representation is active.
  auto Active = [](const CATIProduct_var& spProduct) {
    CATILinkableObject_var spRep;
    EXPECT_EQ(S_OK, CATIProductInSession_var(spProduct)->GetActiveShapeRep(spRep));
    return !!spRep;
  };
  // A product without representations: activation asks nothing more.
  CATIProduct_var spSub1 = m_spSub1;
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetActivateFlag(1, &spSub1));
  EXPECT_FALSE(Active(spSub1));
  // The default representation is activated, once.
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetActivateFlag(1, &m_spBolt1));
  EXPECT_TRUE(Active(m_spBolt1));
  // Repeating the activation must succeed and leave the representation active, not toggle it.
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetActivateFlag(1, &m_spBolt1));
  EXPECT_TRUE(Active(m_spBolt1));
  // Deactivating an assembly without active representation deactivates its descendants.
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetActivateFlag(0, &m_spAsm));
  EXPECT_FALSE(Active(m_spBolt1));
}

TEST_F(PsnTreeEditsTest, InstanceNameIsChangedInItsFathersContext) {
  const int before = Redraws(m_spBolt1);
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetInstanceName("Bolt.1", &m_spBolt1));
  EXPECT_EQ(before, Redraws(m_spBolt1));  // same name: nothing renamed, no redraw
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetInstanceName("Bolt.9", &m_spBolt1));
  CATUnicodeString usName;
  ASSERT_EQ(S_OK, m_spBolt1->GetPrdInstanceName(usName));
  EXPECT_EQ("Bolt.9", usName.StdString());
  EXPECT_EQ(before + 1, Redraws(m_spBolt1));
  // An empty name is refused with the message for instance names, not the general one for failed
  // calls.
  EXPECT_THAT(QKTPsnTreeUtil::SetInstanceName("", &m_spBolt1),
              FailsWithMessageId("QKTMessageUtil.CouldNotSetInstanceName_1030"));
}

TEST_F(PsnTreeEditsTest, DirtyFlagOfReferenceDocumentsUpToTheTop) {
  CATIProduct_var spSub = m_spSub1->GetReferenceProduct();
  CATIProduct_var spNut1 = Child(spSub, "Nut.1");
  CATDocument* pSubDoc = nullptr;
  CATDocument* pNutDoc = nullptr;
  ASSERT_EQ(S_OK, QKTDocUtil::GetDocumentPtrInSession(m_xmap.File("Sub.CATProduct").c_str(), &pSubDoc));
  ASSERT_EQ(S_OK, QKTDocUtil::GetDocumentPtrInSession(m_xmap.File("Nut.CATPart").c_str(), &pNutDoc));
  // All three start clean, so each flag found set below was set by the call before it.
  for (CATDocument* pDoc : {m_pAsmDoc, pSubDoc, pNutDoc}) pDoc->SetDirty(FALSE);

  // Only the reference's own document.
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument(1, &spNut1, 0));
  EXPECT_TRUE(pNutDoc->IsDirty());
  EXPECT_FALSE(pSubDoc->IsDirty());
  // With the fathers: every father's reference document up to the top of the structure.
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument(1, &m_spSub1, 1));
  EXPECT_TRUE(pSubDoc->IsDirty());
  EXPECT_TRUE(m_pAsmDoc->IsDirty());
  // Clearing works the same way.
  ASSERT_EQ(S_OK, QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument(0, &m_spSub1, 1));
  EXPECT_FALSE(pSubDoc->IsDirty());
  EXPECT_FALSE(m_pAsmDoc->IsDirty());
}

}  // namespace psn_tree_edits_tests
}  // namespace
