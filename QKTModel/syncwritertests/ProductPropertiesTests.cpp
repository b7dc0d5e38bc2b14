// The entries that write the PDM values of a product as a whole: from a rep node or the
// product's own link (with the warning about a part number equal to the father's), and into the
// reference of a new part with the PDM values taking precedence.
#include "CATIProduct.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSyncUtil.h"
#include "TSTGraphNodes.h"
#include "TSTSyncWriterFixture.h"

namespace syncwriter {
namespace {

class ProductPropertiesTest : public SyncWriterTest {
 protected:
  static std::string Nomenclature(const CATIProduct_var& iProduct) {
    CATUnicodeString usNomenclature;
    EXPECT_EQ(S_OK, CATIPrdProperties_var(iProduct->GetReferenceProduct())->GetNomenclature(usNomenclature));
    return usNomenclature.StdString();
  }
  static int Warnings1104() {
    int count = 0;
    for (const std::string& line : TSTGlobalOnFrame::s_MessageLines)
      if (line.find("PartNumberEqualToParentPartNumber_1104") != std::string::npos) ++count;
    return count;
  }
};

TEST_F(ProductPropertiesTest, APartNumberEqualToTheFathersIsReportedWhenARepNodeIsGiven) {
  Merge(Resp(O("B", "Part", V("CatiaNomenclature", "Screw"))));
  const QKTIRepNode_var spB = Rep("B");
  struct Row {
    const char* what;
    bool root;             // the assembly itself instead of the bolt
    const char* partNumber;  // the bolt's part number
    bool withRep;
    int warnings;
  } rows[] = {
      {"the father's part number, with a rep node", false, "ASM", true, 1},
      {"the father's part number, without rep node", false, "ASM", false, 0},
      {"a part number of its own", false, "BOLT", true, 0},
      {"a root has no father", true, "ASM", true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TSTGlobalOnFrame::s_MessageLines.clear();
    ASSERT_EQ(S_OK, m_Bolt->GetReferenceProduct()->SetPartNumber(r.partNumber));
    CATIProduct_var spProduct = r.root ? m_Root : m_Bolt;
    const HRESULT hr =
        QKTSyncUtil::SetRefCatiaPropsFromPdm(r.withRep ? spB : QKTIRepNode_var(), &spProduct, NULL, NULL, NULL, NULL, 0);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(r.warnings, Warnings1104());
  }
}

TEST_F(ProductPropertiesTest, TheRecordIsHandedOutWithTheWrite) {
  Merge(Resp(O("B", "Part", V("CatiaNomenclature", "Screw"))));
  DocOf(m_Bolt)->SetDirty(TRUE);
  CATListValCATUnicodeString names, current, pdm;
  CATListValCATBaseUnknown_var products;
  CATIProduct_var spInstance = m_Bolt;
  HRESULT hr = QKTSyncUtil::SetRefCatiaPropsFromPdm(Rep("B"), &spInstance, &names, &current, &pdm, &products, 1);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  ASSERT_EQ(1, names.Size());
  EXPECT_EQ("NOMENCLATURE Bolt Screw", names[1].StdString() + " " + current[1].StdString() + " " + pdm[1].StdString());
  EXPECT_EQ(1, products.Size());
  EXPECT_EQ(0, QKTSyncUtil::m_RefCatiaAttrNames.Size());  // handed out with reset

  // Without rep node the product's own link decides; a product the PDM structure does not know
  // is left as it is and the lists keep what they held.
  hr = QKTSyncUtil::SetRefCatiaPropsFromPdm(QKTIRepNode_var(), &spInstance, &names, &current, &pdm, &products, 1);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(1, names.Size());
  EXPECT_EQ("Bolt", Nomenclature(m_Bolt));
}

TEST_F(ProductPropertiesTest, ANewPartTakesThePdmValuesAndTheSwitchIsOffAfterwards) {
  Merge(Resp(O("A", "Part", V("CatiaPartNumber", "ASM")) +
             O("B", "Part", V("CatiaNomenclature", "Screw") + V("CatiaUDPNames", "{Coating}") +
                                V("CatiaUDPValues", "{Zinc}") + V("CatiaUDPDisplayNames", "")) +
             R("AB", "PartStruct", "A", "B", V("CatiaInstanceName", "Bolt.1"))));
  // A changed part, compared for the first time, outside any load: only the precedence that
  // this call gives the PDM writes it.
  DocOf(m_Bolt)->SetDirty(TRUE);
  CATIProduct_var spInstance = m_Bolt;
  HRESULT hr = QKTPsnTreeUtil::SetPdmPropertiesToPsnNode(Pdm("AB"), &spInstance);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ("Screw", Nomenclature(m_Bolt));
  EXPECT_EQ("Material=Steel Coating=Zinc", Properties(m_Bolt));
  EXPECT_EQ("", std::string(QKTSyncUtil::m_RefCatiaAttrNames.Size() ? "recorded" : ""));
  EXPECT_EQ(0, WriteSwitch());

  // A failure after the switch was turned on turns it off too: a relation without its object.
  CATBaseUnknown_var spLoose = TSTGraphRel::Create("LOOSE", "PartStruct");
  hr = QKTPsnTreeUtil::SetPdmPropertiesToPsnNode(QKTIPdmNode_var(spLoose), &spInstance);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE("", AttachedMessageId(hr));
  EXPECT_EQ(0, WriteSwitch());

  // A reference that cannot be loaded.
  CATIProduct_var spGone = m_Gone;
  EXPECT_TRUE(FAILED(QKTPsnTreeUtil::SetPdmPropertiesToPsnNode(Pdm("B"), &spGone)));
  EXPECT_EQ(0, WriteSwitch());
  TSTGraphClear();
}

}  // namespace
}  // namespace syncwriter
