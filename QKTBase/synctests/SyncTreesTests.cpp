// The tree synchronization of a structure load: a three-document stand-in product (TOP with
// Mid.1 of MID, MID with Low.1 of LOW) against rep trees over PDM graphs merged from responses,
// in BOM mode (parts with their main files) and outside it (files holding files). Each row gives
// the product structure with its session-index records afterwards and the information list.
#include <string>
#include <vector>

#include "TSTSyncFixture.h"

namespace synctest {
namespace {
namespace sync_trees_tests {

const std::string kEdit = V("QktIsEditAllowed", "true");

std::string PartObj(const std::string& iKey, const std::string& iPartNumber, const std::string& iMore = "") {
  return O(iKey, "Part", kEdit + V("CatiaPartNumber", iPartNumber) + iMore, A("PartNo", iPartNumber));
}
std::string FileObj(const std::string& iKey, const std::string& iClass, const std::string& iFileName,
                     const std::string& iPartNumber, const std::string& iMore = "") {
  const std::string base = iFileName.substr(0, iFileName.rfind('.'));
  return O(iKey, iClass,
           kEdit + V("CatiaFileName", iFileName) + V("CatiaPartNumber", iPartNumber) +
               V("QktPdmFileObjInfo", base + "/" + iClass) + iMore);
}
std::pair<Rel, std::string> Uses(const std::string& iKey, const std::string& iLeft, const std::string& iRight,
                                 const std::string& iInstanceName) {
  return {{iKey, "PartStruct", iLeft, iRight}, V("CatiaInstanceName", iInstanceName)};
}
std::pair<Rel, std::string> Doc(const std::string& iLeft, const std::string& iRight) {
  return {{iLeft + "-" + iRight, "PartDoc", iLeft, iRight}, ""};
}

// One scenario of a structure load in BOM mode.
struct BomRow {
  const char* name;
  const char* context;        // the synchronize context ("" leaves the stack empty: "none")
  bool hideShow, activate;    // the options of "QKTOptions"
  std::string objects;        // further objects besides T, M, L and their files
  std::vector<std::pair<Rel, std::string>> rels;  // the relations below T (besides the files)
  std::vector<std::string> topInstances, midInstances;
  std::string printed, infoList;
};

class SyncBomTest : public SyncTest {
 protected:
  void Prepare() override {
    Session(true);
    Part("Low.CATPart", "LOW");
    ShapedPart("Extra.CATPart", "EXTRA");
    Part("New.CATPart", "NEW");
  }
  void Run(const BomRow& row) {
    Options(row.hideShow, row.activate);
    std::string objects = PartObj("T", "TOP") + PartObj("M", "MID") + PartObj("L", "LOW") +
                          FileObj("FT", "Assembly", "Top.CATProduct", "TOP") +
                          FileObj("FM", "Assembly", "Mid.CATProduct", "MID") +
                          FileObj("FL", "Model", "Low.CATPart", "LOW") + row.objects;
    std::vector<std::pair<Rel, std::string>> rels = {Doc("T", "FT"), Doc("M", "FM"), Doc("L", "FL")};
    rels.insert(rels.end(), row.rels.begin(), row.rels.end());
    Product("Top.CATProduct", "TOP", row.topInstances);
    Product("Mid.CATProduct", "MID", row.midInstances);
    QKTIRepNode_var spRoot = Structure(objects, rels, "T");
    ASSERT_TRUE(!!Open("Top.CATProduct"));
    const HRESULT hr = Sync(spRoot, row.context);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Printed(), row.printed);
    EXPECT_EQ(InfoList(), row.infoList);
  }
};

const std::vector<std::string> kTop = {"Mid.1=MID:Mid.CATProduct", "Extra.1=EXTRA:Extra.CATPart*"};
const std::vector<std::string> kMid = {"Low.1=LOW:Low.CATPart"};
const std::string kNew = PartObj("N", "NEW") + FileObj("FN", "Model", "New.CATPart", "NEW");

std::vector<std::pair<Rel, std::string>> BaseRels() {
  return {Uses("TM", "T", "M", "Mid.1"), Uses("ML", "M", "L", "Low.1"), Uses("TN", "T", "N", "New.1"), Doc("N", "FN")};
}

TEST_F(SyncBomTest, SurplusAndNewChildrenByContextAndOptions) {
  const std::string kPairs = "TOP\n"
                             "  Mid.1 [MID] (Mid.CATProduct) rel=TM\n"
                             "    Low.1 [LOW] (Low.CATPart) rel=ML\n";
  const std::string kHandled = kPairs +
                               "  Extra.1 [EXTRA] (Extra.CATPart) hidden inactive ign=inst,ref\n"
                               "  New.1 [NEW] (New.CATPart) rel=TN\n";
  const std::vector<BomRow> rows = {
      {"none: surplus left alone, nothing attached", "", true, true, kNew, BaseRels(), kTop, kMid,
       kPairs + "  Extra.1 [EXTRA] (Extra.CATPart)\n", ""},
      {"loadStructure", "loadStructure", true, true, kNew, BaseRels(), kTop, kMid, kHandled, "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Extra.1 TOP\n"},
      {"openSelectedBndBox", "openSelectedBndBox", true, true, kNew, BaseRels(), kTop, kMid, kHandled, "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Extra.1 TOP\n"},
      {"newQktNode", "newQktNode", true, true, kNew, BaseRels(), kTop, kMid, kHandled, "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Extra.1 TOP\n"},
      {"another context name is none", "LoadStructure", true, true, kNew, BaseRels(), kTop, kMid,
       kPairs + "  Extra.1 [EXTRA] (Extra.CATPart)\n", ""},
      {"hide/show off: deactivated, not hidden", "loadStructure", false, true, kNew, BaseRels(), kTop, kMid,
       kPairs + "  Extra.1 [EXTRA] (Extra.CATPart) inactive ign=inst,ref\n  New.1 [NEW] (New.CATPart) rel=TN\n", ""},
      {"activate/deactivate off: hidden, still active", "loadStructure", true, false, kNew, BaseRels(), kTop, kMid,
       kPairs + "  Extra.1 [EXTRA] (Extra.CATPart) hidden ign=inst,ref\n  New.1 [NEW] (New.CATPart) rel=TN\n", "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Extra.1 TOP\n"},
      {"both options off: only marked", "loadStructure", false, false, kNew, BaseRels(), kTop, kMid,
       kPairs + "  Extra.1 [EXTRA] (Extra.CATPart) ign=inst,ref\n  New.1 [NEW] (New.CATPart) rel=TN\n", ""},
  };
  for (const BomRow& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Run(row);
  }
}

TEST_F(SyncBomTest, PairingByNameAndMultiQuantity) {
  const std::string kMulti = V("CatiaInstanceNames", "{Low.1}{Low.2}{Low.4}") + V("CatiaMatrixIndices", "{1}{2}{3}");
  const std::vector<BomRow> rows = {
      // mid.1 is another instance of MID: attached, and Mid.1 is surplus; the two share MID's
      // instance Low.1, surplus below mid.1 (MID has no structure in the PDM). The reference
      // mark of MID is one record for both instances: the link of mid.1 clears it again.
      {"names are compared exactly", "loadStructure", true, true, "", {Uses("TM", "T", "M", "mid.1")},
       {"Mid.1=MID:Mid.CATProduct"}, kMid,
       "TOP\n"
       "  Mid.1 [MID] (Mid.CATProduct) hidden ign=inst\n"
       "    Low.1 [LOW] (Low.CATPart) hidden ign=inst,ref\n"
       "  mid.1 [MID] (Mid.CATProduct) rel=TM\n"
       "    Low.1 [LOW] (Low.CATPart) hidden ign=inst,ref\n",
       "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Mid.1 TOP\nQKTSyncUtil.InstanceHiddenNotInPdm_1641 Low.1 MID\n"},
      // A file that already holds an instance name twice: the first child takes the relation, the
      // second is surplus (the session index keys both by the same instance name).
      {"two children of one name and one relation: the first pairs", "loadStructure", true, true, "",
       {Uses("TM", "T", "M", "Mid.1")}, {"Mid.1=MID:Mid.CATProduct", "Mid.1=EXTRA:Extra.CATPart*"}, {},
       "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM ign=inst\n"
       "  Mid.1 [EXTRA] (Extra.CATPart) hidden inactive rel=TM ign=inst,ref\n", "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Mid.1 TOP\n"},
      // One level down the new instance is linked as the root product sees it.
      {"a multi-quantity relation below the root's child", "loadStructure", true, true, "",
       {Uses("TM", "T", "M", "Mid.1"), {{"ML", "PartStruct", "M", "L"}, kMulti}}, {"Mid.1=MID:Mid.CATProduct"},
       {"Low.1=LOW:Low.CATPart", "Low.2=LOW:Low.CATPart", "Low.3=LOW:Low.CATPart"},
       "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM\n"
       "    Low.1 [LOW] (Low.CATPart) rel=ML\n    Low.2 [LOW] (Low.CATPart) rel=ML\n"
       "    Low.3 [LOW] (Low.CATPart) hidden ign=inst\n    Low.4 [LOW] (Low.CATPart) rel=ML\n", "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Low.3 MID\n"},
      // Low.3 is surplus; Low.4 is attached from the file already in session and named as the
      // relation lists it, which clears LOW's reference mark again.
      {"a multi-quantity relation pairs every instance it names and attaches the missing one",
       "loadStructure", true, true, "",
       {Uses("TM", "T", "M", "Mid.1"), {{"TL", "PartStruct", "T", "L"}, kMulti}},
       {"Mid.1=MID:Mid.CATProduct", "Low.1=LOW:Low.CATPart", "Low.2=LOW:Low.CATPart", "Low.3=LOW:Low.CATPart"}, {},
       "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM\n"
       "  Low.1 [LOW] (Low.CATPart) rel=TL\n  Low.2 [LOW] (Low.CATPart) rel=TL\n"
       "  Low.3 [LOW] (Low.CATPart) hidden ign=inst\n  Low.4 [LOW] (Low.CATPart) rel=TL\n", "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Low.3 TOP\n"},
  };
  for (const BomRow& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Run(row);
  }
}

// Relations of the one structure class never carry the same instance name twice, also not in the
// lists of multi-quantity relations: the comparison passes the warning on and nothing below the
// root is linked (two revisions of one child cannot compete).
TEST_F(SyncBomTest, AnInstanceNameTwiceInThePdmStopsTheSynchronization) {
  Options(true, true);
  const std::string objects = PartObj("T", "TOP") + FileObj("FT", "Assembly", "Top.CATProduct", "TOP") +
                              PartObj("M2", "MID", V("CatiaRevision", "02")) +
                              PartObj("M3", "MID", V("CatiaRevision", "03"));
  Product("Top.CATProduct", "TOP", {"Mid.1=MID:Mid.CATProduct"});
  Product("Mid.CATProduct", "MID", {});
  QKTIRepNode_var spRoot = Structure(
      objects,
      {Doc("T", "FT"), Uses("TM2", "T", "M2", "Mid.1"),
       {{"TM3", "PartStruct", "T", "M3"}, V("CatiaInstanceNames", "{Mid.1}") + V("CatiaMatrixIndices", "{1}")}},
      "T");
  ASSERT_TRUE(!!Open("Top.CATProduct"));
  EXPECT_THAT(Sync(spRoot), FailsWithMessageId("QKTMessageUtil.InstanceNameOccursMoreThanOnce_1023"));
  EXPECT_EQ(Printed(), "TOP\n  Mid.1 [MID] (Mid.CATProduct)\n");
}

// A failure below one pair ends the walk: later pairs are not walked, and the failure reaches
// the caller (the pairs of the root were linked before).
TEST_F(SyncBomTest, AFailureBelowAPairEndsTheWalk) {
  Options(true, true);
  Product("Top.CATProduct", "TOP", {"Mid.1=MID:Mid.CATProduct", "Mid.2=MID2:Mid2.CATProduct"});
  Product("Mid.CATProduct", "MID", {"Low.1=LOW:Low.CATPart"});
  Product("Mid2.CATProduct", "MID2", {"Low.9=LOW:Low.CATPart"});
  const std::string objects = PartObj("T", "TOP") + PartObj("M", "MID") + PartObj("M2", "MID2") + PartObj("L", "LOW") +
                              FileObj("FT", "Assembly", "Top.CATProduct", "TOP") +
                              FileObj("FM", "Assembly", "Mid.CATProduct", "MID") +
                              FileObj("FM2", "Assembly", "Mid2.CATProduct", "MID2");
  QKTIRepNode_var spRoot =
      Structure(objects,
                {Doc("T", "FT"), Doc("M", "FM"), Doc("M2", "FM2"), Uses("TM", "T", "M", "Mid.1"),
                 Uses("TM2", "T", "M2", "Mid.2"), Uses("ML", "M", "L", "Low.1"), Uses("ML2", "M", "L", "Low.1")},
                "T");
  ASSERT_TRUE(!!Open("Top.CATProduct"));
  EXPECT_THAT(Sync(spRoot), FailsWithMessageId("QKTMessageUtil.InstanceNameOccursMoreThanOnce_1023"));
  EXPECT_EQ(Printed(),
            "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM\n    Low.1 [LOW] (Low.CATPart)\n"
            "  Mid.2 [MID2] (Mid2.CATProduct) rel=TM2\n    Low.9 [LOW] (Low.CATPart)\n");
}

// The ways a missing PDM child is attached below TOP (BOM mode, "loadStructure"): from the main
// file of its part, as a new component when the part has no file, as a standard part from the
// schema's folder, under a temporary load with the file prefix, and with its parent's part number.
TEST_F(SyncBomTest, NewChildrenFromFilesComponentsAndStandardParts) {
  struct Row {
    const char* name;
    std::string objects;
    std::vector<std::pair<Rel, std::string>> rels;
    unsigned char temporary;
    const char* prefix;
    std::string printed, infoList;
  };
  const std::vector<std::pair<Rel, std::string>> kNewRel = {Uses("TN", "T", "N", "New.1")};
  const std::vector<Row> rows = {
      {"from its main file", kNew, {Uses("TN", "T", "N", "New.1"), Doc("N", "FN")}, 0, "",
       "TOP\n  New.1 [NEW] (New.CATPart) rel=TN\n", ""},
      {"without a file: a new component of the main file class", PartObj("N", "NEW"), kNewRel, 0, "",
       "TOP\n  New.1 [NEW] (NEW.CATPart) rel=TN\n", ""},
      {"a standard part from the schema's folder", PartObj("N", "NEW", V("QktIsStandardPart", "true")), kNewRel, 0,
       "", "TOP\n  New.1 [NEW] (NEW.CATPart) rel=TN\n", ""},
      {"the temporary-load prefix before file name and part number", kNew,
       {Uses("TN", "T", "N", "New.1"), Doc("N", "FN")}, 1, "QKT1_",
       "QKT1_TOP\n  New.1 [QKT1_NEW] (QKT1_New.CATPart) rel=TN ign=inst,ref\n", ""},
      // The warning comes once from the attach and once from the reference properties.
      {"the parent's part number: warned and attached", PartObj("N", "TOP"), kNewRel, 0, "",
       "TOP\n  New.1 [TOP] (TOP.CATPart) rel=TN\n",
       "QKTMessageUtil.PartNumberEqualToParentPartNumber_1104 TOP N\n"
       "QKTMessageUtil.PartNumberEqualToParentPartNumber_1104 TOP N\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Options(true, true);
    Product("Top.CATProduct", "TOP", {});
    Part("QKT1_New.CATPart", "QKT1_NEW");
    Part("NEW.CATPart", "NEW", m_StandardParts);
    std::vector<std::pair<Rel, std::string>> rels = {Doc("T", "FT")};
    rels.insert(rels.end(), row.rels.begin(), row.rels.end());
    QKTIRepNode_var spRoot =
        Structure(PartObj("T", "TOP") + FileObj("FT", "Assembly", "Top.CATProduct", "TOP") + row.objects, rels, "T");
    ASSERT_TRUE(!!Open("Top.CATProduct"));
    const HRESULT hr = Sync(spRoot, "loadStructure", row.temporary, row.prefix);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Printed(), row.printed);
    EXPECT_EQ(InfoList(), row.infoList);
  }
}

// Outside BOM mode the PDM structure links CATIA files: the same load on files holding files.
class SyncFilesTest : public SyncTest {
 protected:
  void Prepare() override {
    Session(false);
    Part("Low.CATPart", "LOW");
    Part("Extra.CATPart", "EXTRA");
    Part("New.CATPart", "NEW");
  }
};

TEST_F(SyncFilesTest, FilesHoldingFilesPairedSurplusAndNew) {
  struct Row {
    const char* name;
    const char* context;
    std::string printed;
  };
  // Writing the reference properties records the PDM class of a part's file, which is no part
  // class: the file counts as auxiliary in the session index (read only in BOM mode).
  const std::string kPairs = "TOP\n"
                             "  Mid.1 [MID] (Mid.CATProduct) rel=FT-FM\n"
                             "    Low.1 [LOW] (Low.CATPart) rel=FM-FL aux\n";
  const std::vector<Row> rows = {
      {"loadStructure", "loadStructure",
       kPairs + "  Extra.1 [EXTRA] (Extra.CATPart) hidden ign=inst,ref\n  New.1 [NEW] (New.CATPart) rel=FT-FN aux\n"},
      {"none", "", kPairs + "  Extra.1 [EXTRA] (Extra.CATPart)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Options(true, true);
    Product("Top.CATProduct", "TOP", kTop);
    Product("Mid.CATProduct", "MID", kMid);
    auto contains = [](const std::string& l, const std::string& r, const std::string& name) {
      return std::pair<Rel, std::string>{{l + "-" + r, "DocStruct", l, r}, V("CatiaInstanceName", name)};
    };
    QKTIRepNode_var spRoot = Structure(FileObj("FT", "Assembly", "Top.CATProduct", "TOP") +
                                           FileObj("FM", "Assembly", "Mid.CATProduct", "MID") +
                                           FileObj("FL", "Model", "Low.CATPart", "LOW") +
                                           FileObj("FN", "Model", "New.CATPart", "NEW"),
                                       {contains("FT", "FM", "Mid.1"), contains("FM", "FL", "Low.1"),
                                        contains("FT", "FN", "New.1")},
                                       "FT");
    ASSERT_TRUE(!!Open("Top.CATProduct"));
    const HRESULT hr = Sync(spRoot, row.context);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Printed(), row.printed);
    EXPECT_EQ(InfoList(), row.context == std::string("loadStructure") ? "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Extra.1 TOP\n" : "");
  }
}

}  // namespace sync_trees_tests
}  // namespace
}  // namespace synctest
