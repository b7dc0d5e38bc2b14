// User-defined properties carried from the PDM into the user-defined properties of a CATIA
// reference: which are written, under which name, and what the modified flag tells.
#include "CATIProduct.h"
#include "QKTDocUtil.h"
#include "QKTSyncUtil.h"
#include "TSTSyncWriterFixture.h"

namespace syncwriter {
namespace {

// The "QktInfo" entries of user-defined properties, each list in braces.
std::string Udp(const std::string& iNames, const std::string& iValues, const std::string& iDisplayNames = "",
                const std::string& iDirections = "") {
  return V("CatiaUDPNames", iNames) + V("CatiaUDPValues", iValues) + V("CatiaUDPDisplayNames", iDisplayNames) +
         V("CatiaUDPUpdateDirection", iDirections);
}

class UserDefinedPropertiesTest : public SyncWriterTest {};

TEST_F(UserDefinedPropertiesTest, WrittenByDisplayNameUnlessTheyFlowToThePdm) {
  struct Row {
    const char* what;
    std::string info;
    bool nullFlag;       // no modified flag passed
    bool gone;           // hand over the instance whose reference is not loaded
    bool ok;             // the call succeeds
    const char* props;   // the bolt's user-defined properties after
    int modified;        // the modified flag after (it starts at 0)
  } rows[] = {
      {"no user-defined properties in the PDM", V("CatiaNomenclature", "Screw"), false, false, true, "Material=Steel", 0},
      {"an empty name list", V("CatiaUDPNames", ""), false, false, true, "Material=Steel", 0},
      {"\"CadToPdm\" is not written, \"PdmToCad\" is", Udp("{Finish}{Coating}", "{Red}{Zinc}", "", "{CadToPdm}{PdmToCad}"),
       false, false, true, "Material=Steel Coating=Zinc", 1},
      {"a direction in another letter case is written", Udp("{Finish}", "{Red}", "", "{cadtopdm}"), false, false, true,
       "Material=Steel Finish=Red", 1},
      {"no direction is written", Udp("{Finish}", "{Red}", "", "{}"), false, false, true, "Material=Steel Finish=Red", 1},
      {"the CATIA property bears the display name", Udp("{MAT}", "{Brass}", "{Material}"), false, false, true,
       "Material=Brass", 1},
      {"a property that already holds the value is not written again", Udp("{Material}", "{Steel}"), false, false, true,
       "Material=Steel", 0},
      {"without a modified flag the properties are written all the same", Udp("{Coating}", "{Zinc}"), true, false, true,
       "Material=Steel Coating=Zinc", 0},
      {"values fewer than names: nothing written", Udp("{A}{B}{C}", "{1}{2}"), false, false, false, "Material=Steel", 0},
      {"names without values: nothing written", V("CatiaUDPNames", "{A}") + V("CatiaUDPDisplayNames", ""), false,
       false, false, "Material=Steel", 0},
      {"a reference that is not loaded gets nothing", Udp("{Coating}", "{Zinc}"), false, true, true,
       "Material=Steel", 0},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string key = "U" + std::to_string(++n);
    Merge(Resp(O(key, "Part", r.info)));
    KeepOnlyMaterial(m_Bolt);
    unsigned char bModified = 0;
    CATIProduct_var spInstance = r.gone ? m_Gone : m_Bolt;
    const HRESULT hr = QKTSyncUtil::SetUserDefinedProperties(Pdm(key), &spInstance, r.nullFlag ? NULL : &bModified);
    EXPECT_EQ(r.ok, SUCCEEDED(hr)) << AttachedMessage(hr);
    EXPECT_EQ(r.props, Properties(m_Bolt));
    EXPECT_EQ(r.modified, bModified);
  }
}

TEST_F(UserDefinedPropertiesTest, AProductMustBeGiven) {
  Merge(Resp(O("U", "Part", Udp("{Coating}", "{Zinc}"))));
  unsigned char bModified = 0;
  CATIProduct_var spNone;
  EXPECT_THAT(QKTSyncUtil::SetUserDefinedProperties(Pdm("U"), &spNone, &bModified), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTSyncUtil::SetUserDefinedProperties(Pdm("U"), NULL, &bModified),
              IsPreconditionFailure("pspIProductOnPsnNode != NULL"));
  EXPECT_EQ("Material=Steel", Properties(m_Bolt));
}

// A new part or product document made for a PDM file gets the file's user-defined properties
// with its standard properties.
TEST_F(UserDefinedPropertiesTest, ANewDocumentGetsThePdmNodesUserDefinedProperties) {
  Merge(Resp(O("N", "Model",
               V("CatiaPartNumber", "NEW") + V("CatiaNomenclature", "Washer") +
                   Udp("{Material}{Finish}", "{Brass}{Red}", "", "{}{CadToPdm}"))));
  const QKTIPdmObjNode_var spNode(Pdm("N"));
  CATDocument* pDoc = nullptr;
  const HRESULT hr = QKTDocUtil::CreateNewCatiaDocumentInExMap("CATPart", "New.CATPart", &spNode, nullptr, &pDoc);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  const CATIProduct_var spNew = RootOf(pDoc);
  ASSERT_FALSE(!spNew);
  EXPECT_EQ("Material=Brass", Properties(spNew));
  CATUnicodeString usNomenclature;
  ASSERT_EQ(S_OK, CATIPrdProperties_var(spNew)->GetNomenclature(usNomenclature));
  EXPECT_EQ("Washer", usNomenclature.StdString());
  // The saved file holds them.
  EXPECT_THAT(ReadTextFile(m_ExMap + "/New.CATPart"), testing::HasSubstr("name=\"Material\" value=\"Brass\""));
}

}  // namespace
}  // namespace syncwriter
