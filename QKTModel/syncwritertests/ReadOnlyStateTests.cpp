// The read-only state of a CATIA document follows the edit right of its PDM object.
#include "CATIProduct.h"
#include "QKTSyncUtil.h"
#include "TSTSyncWriterFixture.h"

namespace syncwriter {
namespace {

class ReadOnlyStateTest : public SyncWriterTest {};

// One row: the edit right of the PDM object and where its document is found (the product
// handed over, or the first rep node of the object); the result and the read-only state after.
TEST_F(ReadOnlyStateTest, TheEditRightDecides) {
  // "X" is a part in no document: below its rep node a rep node stands for no product.
  Merge(Resp(O("X", "Part", V("CatiaPartNumber", "LOOSE"), A("PartNo", "LOOSE"))));
  const QKTIRepNode_var spLoose = Rep("X");
  enum Where { kBolt, kGone, kFirstRepNode };
  enum Result { kOk, kError, kPlainFailure };
  struct Row {
    const char* what;
    const char* editAllowed;   // "QktIsEditAllowed" (nullptr: no entry)
    Where where;
    std::vector<bool> repNodes;  // kFirstRepNode: the object's rep nodes, true for one that finds the assembly
    bool readOnlyBefore;
    Result result;
    bool readOnlyAfter;        // of the bolt's document, or the assembly's when no bolt is handed over
  } rows[] = {
      {"\"TRUE\" makes it writable", "TRUE", kBolt, {}, true, kOk, false},
      {"\"true\"", "true", kBolt, {}, true, kOk, false},
      {"\"False\" makes it read-only", "False", kBolt, {}, false, kOk, true},
      {"\"FALSE\"", "FALSE", kBolt, {}, false, kOk, true},
      {"read-only stays read-only", "false", kBolt, {}, true, kOk, true},
      {"writable stays writable", "True", kBolt, {}, false, kOk, false},
      {"no entry: an error, the state kept", nullptr, kBolt, {}, true, kError, true},
      {"an empty entry: an error, the state kept", "", kBolt, {}, false, kError, false},
      {"\"yes\" is no edit right we know", "yes", kBolt, {}, true, kError, true},
      {"a reference that is not loaded is left alone", "true", kGone, {}, true, kOk, true},
      {"no product, shown in no PDM window: nothing for the caller to pass", "false", kFirstRepNode, {}, false,
       kPlainFailure, false},
      {"no product, the first rep node finds none: the others are not asked", "false", kFirstRepNode, {false, true},
       false, kPlainFailure, false},
      {"no product, the first rep node finds the assembly", "false", kFirstRepNode, {true, false}, false, kOk, true},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string key = "E" + std::to_string(++n);
    std::string info = V("CatiaPartNumber", r.where == kBolt ? "BOLT" : "ASM");
    if (r.editAllowed) info += V("QktIsEditAllowed", r.editAllowed);
    Merge(Resp(O(key, "Part", info, A("PartNo", r.where == kBolt ? "BOLT" : "ASM"))));
    for (bool finds : r.repNodes) (void)Rep(key, finds ? QKTIRepNode_var() : spLoose);
    CATDocument* pDoc = DocOf(r.where == kBolt ? m_Bolt : m_Root);
    pDoc->SetReadOnly(r.readOnlyBefore ? TRUE : FALSE);
    CATIProduct_var spProduct = r.where == kBolt ? m_Bolt : m_Gone;
    const HRESULT hr =
        QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(Pdm(key)), r.where == kFirstRepNode ? NULL : &spProduct);
    switch (r.result) {
      case kOk:
        EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
        break;
      case kError:
        EXPECT_TRUE(FAILED(hr));
        EXPECT_NE("", AttachedMessageId(hr));
        break;
      case kPlainFailure:
        EXPECT_THAT(hr, IsPlainFailure());
        break;
    }
    EXPECT_EQ(r.readOnlyAfter, pDoc->IsReadOnly() ? true : false);
  }
  CATIProduct_var spNone;
  EXPECT_THAT(QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(Pdm("X")), &spNone),
              FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTSyncUtil::UpdateCatDocReadOnlyFlag(QKTIPdmObjNode_var(), &spNone),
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
