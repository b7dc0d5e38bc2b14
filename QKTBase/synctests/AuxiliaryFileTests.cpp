// The auxiliary CATIA files of a part in BOM mode, kept in step with the children of the part's
// CATProduct: children paired by file name and recorded as auxiliary, files without a child
// attached (never a drawing), children with a broken link replaced on yes or kept on no with
// the refresh message naming the files they will be refreshed with.
#include <string>
#include <vector>

#include "CATDlgUtility.h"
#include "TSTSyncFixture.h"

namespace synctest {
namespace {
namespace auxiliary_file_tests {

const std::string kEdit = V("QktIsEditAllowed", "true");

std::string PartObj(const std::string& iKey, const std::string& iPartNumber) {
  return O(iKey, "Part", kEdit + V("CatiaPartNumber", iPartNumber), A("PartNo", iPartNumber));
}
std::string FileObj(const std::string& iKey, const std::string& iClass, const std::string& iFileName,
                    const std::string& iPartNumber) {
  const std::string base = iFileName.substr(0, iFileName.rfind('.'));
  return O(iKey, iClass,
           kEdit + V("CatiaFileName", iFileName) + V("CatiaPartNumber", iPartNumber) +
               V("QktPdmFileObjInfo", base + "/" + iClass));
}
std::pair<Rel, std::string> Link(const std::string& iClass, const std::string& iLeft, const std::string& iRight,
                                 const std::string& iInfo = "") {
  return {{iLeft + "-" + iRight, iClass, iLeft, iRight}, iInfo};
}

class AuxiliaryFileTest : public SyncTest {
 protected:
  void Prepare() override {
    Session(true);
    Options(true, true);
    Part("Aux.CATPart", "AUX");
    Part("AuxB.CATPart", "AUXB");
    Product("Mid.CATProduct", "MID", {});
  }
};

TEST_F(AuxiliaryFileTest, PairedAttachedReplacedOrKept) {
  struct Row {
    const char* name;
    std::vector<std::string> topInstances;
    bool secondAuxFile;
    const char* auxPartNumber;  // the CATIA part number the PDM gives the file Aux.CATPart
    std::vector<int> answers;
    std::string printed, infoList;
  };
  const std::vector<Row> rows = {
      {"paired by file name, the file without a child attached, the drawing not",
       {"Mid.1=MID:Mid.CATProduct", "Aux.1=AUX:Aux.CATPart"}, true, "AUX", {},
       "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM\n  Aux.1 [AUX] (Aux.CATPart) aux\n"
       "  AUXB.1 [AUXB] (AuxB.CATPart) aux\n",
       ""},
      {"a broken child named after the file's part number, replaced on yes",
       {"Mid.1=MID:Mid.CATProduct", "AUX.1=AUX:Gone.CATPart"}, false, "AUX", {CATDlgNfyAnswerYes},
       "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM\n  AUX.1 [AUX] (Aux.CATPart) aux\n",
       "QKTMessageUtil.ReplacePsnNode_1076 AUX.1 TOP\n"},
      {"kept on no: told which file it will be refreshed with",
       {"Mid.1=MID:Mid.CATProduct", "AUX.1=AUX:Gone.CATPart"}, false, "AUX", {CATDlgNfyAnswerNo},
       "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM\n  AUX.1 [AUX] not loaded ign=inst\n",
       "QKTMessageUtil.RefreshPsnNode1_1072 TOP/AUX.1 Aux.CATPart Top.CATProduct\n"},
      {"kept on no with two files: both named",
       {"Mid.1=MID:Mid.CATProduct", "AUX.1=AUX:Gone.CATPart"}, true, "AUX", {CATDlgNfyAnswerNo},
       "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM\n  AUX.1 [AUX] not loaded ign=inst\n",
       "QKTMessageUtil.RefreshPsnNode2_1073 TOP/AUX.1 AuxB.CATPart, \nAux.CATPart\n Top.CATProduct\n"},
      // Not offered for the file: the file is attached, and the broken child, known to neither
      // side, is surplus in the structure as well.
      {"a broken child named otherwise is left alone", {"Mid.1=MID:Mid.CATProduct", "Other.1=OTHER:Gone.CATPart"},
       false, "AUX", {},
       "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM\n  Other.1 [OTHER] not loaded hidden ign=inst,ref\n"
       "  AUX.1 [AUX] (Aux.CATPart) aux\n",
       "QKTSyncUtil.InstanceHiddenNotInPdm_1641 Other.1 TOP\n"},
      // Without a part number from the PDM no broken child is offered, whatever its name (not
      // even one that begins with the bare point); the file without part number is not attached.
      {"no part number for the file: no broken child offered", {"Mid.1=MID:Mid.CATProduct", ".1=AUX:Gone.CATPart"},
       false, "", {}, "TOP\n  Mid.1 [MID] (Mid.CATProduct) rel=TM\n  .1 [AUX] not loaded hidden ign=inst,ref\n", "QKTSyncUtil.InstanceHiddenNotInPdm_1641 .1 TOP\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    Product("Top.CATProduct", "TOP", row.topInstances);
    std::string objects = PartObj("T", "TOP") + PartObj("M", "MID") + FileObj("FT", "Assembly", "Top.CATProduct", "TOP") +
                          FileObj("FM", "Assembly", "Mid.CATProduct", "MID") +
                          FileObj("XA", "Model", "Aux.CATPart", row.auxPartNumber) + FileObj("XD", "Drawing", "Top.CATDrawing", "TOP");
    std::vector<std::pair<Rel, std::string>> rels = {
        Link("PartDoc", "T", "FT"), Link("PartDoc", "M", "FM"), Link("PartAux", "T", "XA"), Link("PartAux", "T", "XD"),
        Link("PartStruct", "T", "M", V("CatiaInstanceName", "Mid.1"))};
    rels.back().first.key = "TM";
    if (row.secondAuxFile) {
      objects += FileObj("XB", "Model", "AuxB.CATPart", "AUXB");
      rels.push_back(Link("PartAux", "T", "XB"));
    }
    QKTIRepNode_var spRoot = Structure(objects, rels, "T");
    ASSERT_TRUE(!!Open("Top.CATProduct"));
    for (int answer : row.answers) CATDialogDriver::QueueAnswer(answer);
    const HRESULT hr = Sync(spRoot);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Printed(), row.printed);
    EXPECT_EQ(InfoList(), row.infoList);
    EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), row.answers.size());
    EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0);
  }
}

}  // namespace auxiliary_file_tests
}  // namespace
}  // namespace synctest
