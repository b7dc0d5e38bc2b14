// The read-only state of a CATIA document follows the edit right of its PDM object.
#include "CATIProduct.h"
#include "QKTSyncUtil.h"
#include "TSTSyncWriterFixture.h"

namespace syncwriter {
namespace {

class ReadOnlyStateTest : public SyncWriterTest {};

TEST_F(ReadOnlyStateTest, TheEditRightDecides) {
  enum Result { kOk, kError };
  struct Row {
    const char* what;
    const char* editAllowed;  // "QktIsEditAllowed" (nullptr: no entry)
    bool readOnlyBefore;
    Result result;
    bool readOnlyAfter;
  } rows[] = {
      {"\"TRUE\" makes it writable", "TRUE", true, kOk, false},
      {"\"true\"", "true", true, kOk, false},
      {"\"False\" makes it read-only", "False", false, kOk, true},
      {"\"FALSE\"", "FALSE", false, kOk, true},
      {"read-only stays read-only", "false", true, kOk, true},
      {"writable stays writable", "True", false, kOk, false},
      {"no entry: an error, the state kept", nullptr, true, kError, true},
      {"an empty entry: an error, the state kept", "", false, kError, false},
      {"\"yes\" is no edit right we know", "yes", true, kError, true},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string key = "E" + std::to_string(++n);
    Merge(Resp(O(key, "Part", r.editAllowed ? V("QktIsEditAllowed", r.editAllowed) : V("CatiaPartNumber", "BOLT"))));
    DocOf(m_Bolt)->SetReadOnly(r.readOnlyBefore ? TRUE : FALSE);
    CATIProduct_var spInstance = m_Bolt;
    const HRESULT hr = QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(Pdm(key)), &spInstance);
    if (r.result == kOk) {
      EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    } else {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_NE("", AttachedMessageId(hr));
    }
    EXPECT_EQ(r.readOnlyAfter, DocOf(m_Bolt)->IsReadOnly() ? true : false);
  }
}

TEST_F(ReadOnlyStateTest, WithoutProductTheFirstRepNodeOfTheObjectDecides) {
  // "T" stands for the opened assembly, "X" for a part that is in no document.
  Merge(Resp(O("T", "Part", V("CatiaPartNumber", "ASM") + V("QktIsEditAllowed", "false"), A("PartNo", "ASM")) +
             O("X", "Part", V("CatiaPartNumber", "LOOSE") + V("QktIsEditAllowed", "false"), A("PartNo", "LOOSE"))));
  CATDocument* pAsm = DocOf(m_Root);
  pAsm->SetReadOnly(FALSE);

  // Shown in no PDM window: nothing changes, a failure without error for the caller to pass.
  HRESULT hr = QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(Pdm("X")), NULL);
  EXPECT_THAT(hr, IsPlainFailure());
  // Shown, but no product corresponds to the first rep node.
  (void)Rep("X");
  hr = QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(Pdm("X")), NULL);
  EXPECT_THAT(hr, IsPlainFailure());
  EXPECT_FALSE(pAsm->IsReadOnly());

  (void)Rep("T");
  hr = QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(Pdm("T")), NULL);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_TRUE(pAsm->IsReadOnly());
}

TEST_F(ReadOnlyStateTest, AReferenceThatIsNotLoadedIsLeftAlone) {
  Merge(Resp(O("G", "Part", V("QktIsEditAllowed", "false"))));
  CATIProduct_var spGone = m_Gone;
  const HRESULT hr = QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(Pdm("G")), &spGone);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_FALSE(DocOf(m_Root)->IsReadOnly());

  CATIProduct_var spNone;
  EXPECT_THAT(QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(Pdm("G")), &spNone),
              FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(), &spGone),
              FailsWithMessageId("NoInterfaceERR_1002"));
}

// With the schema's "setReadOnly", writing the reference properties of a product also sets its
// document's read-only state.
class ReadOnlySchemaTest : public SyncWriterTest {
 protected:
  bool SetReadOnly() const override { return true; }
};

TEST_F(ReadOnlySchemaTest, ThePropertyWriterSetsTheReadOnlyStateWhenTheSchemaAsks) {
  Merge(Resp(O("B", "Part", V("CatiaNomenclature", "Screw") + V("QktIsEditAllowed", "false"))));
  const QKTIRepNode_var spB = Rep("B");
  CATIProduct_var spInstance = m_Bolt;
  CATListValCATUnicodeString names;
  const HRESULT hr = QKTSyncUtil::SetRefCatiaPropsFromPdm(spB, &spInstance, &names, NULL, NULL, NULL, 1);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_TRUE(DocOf(m_Bolt)->IsReadOnly());
  CATUnicodeString usNomenclature;
  ASSERT_EQ(S_OK, CATIPrdProperties_var(m_Bolt->GetReferenceProduct())->GetNomenclature(usNomenclature));
  EXPECT_EQ("Screw", usNomenclature.StdString());
}

TEST_F(ReadOnlyStateTest, ThePropertyWriterLeavesTheReadOnlyStateWithoutTheSchemaSetting) {
  Merge(Resp(O("B", "Part", V("CatiaNomenclature", "Screw") + V("QktIsEditAllowed", "false"))));
  CATIProduct_var spInstance = m_Bolt;
  const HRESULT hr = QKTSyncUtil::SetRefCatiaPropsFromPdm(Rep("B"), &spInstance, NULL, NULL, NULL, NULL, 1);
  EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_FALSE(DocOf(m_Bolt)->IsReadOnly());
}

}  // namespace
}  // namespace syncwriter
