// Broken links met by the synchronization (files holding files): a link the refresh of a
// document above repairs, with and without "QKT_USE_RV8"; a product replaced by the file the PDM
// expects on the user's yes or automatically, kept on no; and expected names that replace nothing.
#include <string>
#include <vector>

#include "CATDlgUtility.h"
#include "TSTSyncFixture.h"

namespace synctest {
namespace {
namespace broken_link_tests {

const std::string kEdit = V("QktIsEditAllowed", "true");

std::string FileObj(const std::string& iKey, const std::string& iClass, const std::string& iFileName,
                    const std::string& iPartNumber) {
  const std::string base = iFileName.substr(0, iFileName.rfind('.'));
  return O(iKey, iClass,
           kEdit + V("CatiaFileName", iFileName) + V("CatiaPartNumber", iPartNumber) +
               V("QktPdmFileObjInfo", base + "/" + iClass));
}

class BrokenLinkTest : public SyncTest {
 protected:
  void Prepare() override {
    Session(false);
    Options(true, true);
    Part("Low.CATPart", "LOW");
    Product("Mid.CATProduct", "MID", {"Low.1=LOW:Low.CATPart"});
  }
};

TEST_F(BrokenLinkTest, RefreshedReplacedOrKept) {
  struct Row {
    const char* name;
    const char* midFile;      // the file Mid.1 of TOP names
    const char* expected;     // the file name the PDM gives for MID
    const char* useRV8, *replaceAuto;
    std::vector<int> answers;  // answers to the replacement questions, in order
    std::string printed, infoList;
    int questions;
  };
  // (The part file is recorded as auxiliary outside BOM mode, as in every load of files.)
  const std::string kRepaired =
      "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=FT-FM\n    Low.1 [LOW] (Low.CATPart) rel=FM-FL aux\n";
  const std::vector<Row> rows = {
      {"refreshed through the father's document", "sub/Mid.CATProduct", "Mid.CATProduct", "", "", {}, kRepaired, "",
       0},
      {"refreshed once through the root document (QKT_USE_RV8)", "sub/Mid.CATProduct", "Mid.CATProduct", "on", "",
       {}, kRepaired, "", 0},
      {"replaced on yes", "Gone.CATProduct", "Mid.CATProduct", "", "", {CATDlgNfyAnswerYes}, kRepaired,
       "QKTMessageUtil.ReplacePsnNode_1076 Mid.1 TOP\n", 1},
      {"replaced automatically", "Gone.CATProduct", "Mid.CATProduct", "", "on", {}, kRepaired,
       "QKTMessageUtil.ReplacePsnNode_1076 Mid.1 TOP\n", 0},
      {"kept on no: asked once (met when linked and when walked), then left", "Gone.CATProduct", "Mid.CATProduct", "",
       "", {CATDlgNfyAnswerNo}, "TOP\n  Mid.1 [MID] not loaded hidden rel=FT-FM ign=inst\n",
       "QKTMessageUtil.RefreshPsnNode1_1072 TOP/Mid.1 Mid.CATProduct Top.CATProduct\n", 1},
      {"an empty expected name: nothing asked or replaced", "Gone.CATProduct", "", "", "on", {},
       "TOP\n  Mid.1 [MID] not loaded hidden rel=FT-FM ign=inst\n", "", 0},
      {"a name that leaves the exchange map: nothing asked or replaced", "Gone.CATProduct", "../Mid.CATProduct", "",
       "on", {}, "TOP\n  Mid.1 [MID] not loaded hidden rel=FT-FM ign=inst\n",
       "QKTMessageUtil.RefreshPsnNode1_1072 TOP/Mid.1 ../Mid.CATProduct Top.CATProduct\n", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    SetEnv("QKT_USE_RV8", row.useRV8);
    SetEnv("QKT_REPLACE_WRONG_PRD_AUTO", row.replaceAuto);
    Product("Top.CATProduct", "TOP", {std::string("Mid.1=MID:") + row.midFile});
    QKTIRepNode_var spRoot = Structure(
        FileObj("FT", "Assembly", "Top.CATProduct", "TOP") + FileObj("FM", "Assembly", row.expected, "MID") +
            FileObj("FL", "Model", "Low.CATPart", "LOW"),
        {{{"FT-FM", "DocStruct", "FT", "FM"}, V("CatiaInstanceName", "Mid.1")},
         {{"FM-FL", "DocStruct", "FM", "FL"}, V("CatiaInstanceName", "Low.1")}},
        "FT");
    ASSERT_TRUE(!!Open("Top.CATProduct"));
    for (int answer : row.answers) CATDialogDriver::QueueAnswer(answer);
    const HRESULT hr = Sync(spRoot);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Printed(), row.printed);
    EXPECT_EQ(InfoList(), row.infoList);
    EXPECT_EQ(static_cast<int>(CATDialogDriver::GetShownBoxes().size()), row.questions);
    EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0);
  }
}

}  // namespace broken_link_tests
}  // namespace
}  // namespace synctest
