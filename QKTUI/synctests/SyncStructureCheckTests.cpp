// The structure check before a synchronization: the group rules (part numbers with characters a
// file name cannot carry), auxiliary parts claimed by several parts (refused in BOM mode, allowed
// in file mode), what goes into the information list, and a check that cannot finish.
#include <algorithm>
#include <string>
#include <vector>

#include "QKTSynchronizePartManager.h"
#include "QKTLoadManager.h"
#include "SyncTestFixture.h"
#include "TSTGraphResponses.h"

namespace {

using synctest::SyncTest;

std::string Doc(const std::string& iType, const std::string& iPartNumber,
                const std::vector<std::pair<std::string, std::string>>& iChildren = {}) {
  std::string text = "<Document type=\"" + iType + "\"><Product partNumber=\"" + iPartNumber + "\">";
  int n = 0;
  for (const auto& child : iChildren)
    text += "<Instance name=\"I" + std::to_string(++n) + "\" partNumber=\"" + child.first + "\" file=\"" + child.second +
            "\"/>";
  return text + "</Product></Document>";
}

bool Holds(const std::vector<std::string>& iLines, const std::string& iText) {
  return std::any_of(iLines.begin(), iLines.end(),
                     [&](const std::string& line) { return line.find(iText) != std::string::npos; });
}

class SyncStructureCheckTest : public SyncTest {};

TEST_F(SyncStructureCheckTest, GroupRulesAndSharedAuxiliaryParts) {
  const struct {
    const char* what;
    bool bom;
    const char* sub1;              // part number of the first sub-assembly
    bool shared;                   // both sub-assemblies place the same part
    bool valid;
    std::vector<std::string> in;   // texts the information list holds
    std::vector<std::string> out;  // texts it does not hold
  } rows[] = {
      {"BOM mode, every part its own", true, "SUB1", false, true, {}, {"belongs to more than one part"}},
      {"BOM mode, a part placed by two parts", true, "SUB1", true, false,
       {"\"SHARED\" (file \"Shared.CATPart\") is left out of the synchronization: it belongs to more than one part:"},
       {}},
      {"file mode, a file placed by two files", false, "SUB1", true, true, {}, {"belongs to more than one part"}},
      {"a part number a file name cannot carry", true, "SUB|1", false, false,
       {"The part number \"SUB|1\" contains characters that are not allowed in file names."}, {}},
      {"file mode, the same part number", false, "SUB|1", false, false,
       {"The part number \"SUB|1\" contains characters that are not allowed in file names."}, {}},
  };
  int round = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Session(row.bom);
    // Fresh files each round: the session keeps what it opened.
    const std::string r = std::to_string(++round);
    Write("Shared" + r + ".CATPart", Doc("CATPart", "SHARED"));
    Write("Own" + r + ".CATPart", Doc("CATPart", "OWN"));
    Write("Sub1_" + r + ".CATProduct", Doc("CATProduct", row.sub1, {{"SHARED", "Shared" + r + ".CATPart"}}));
    Write("Sub2_" + r + ".CATProduct",
          Doc("CATProduct", "SUB2", {{row.shared ? "SHARED" : "OWN", row.shared ? "Shared" + r + ".CATPart" : "Own" + r + ".CATPart"}}));
    Write("Asm" + r + ".CATProduct", Doc("CATProduct", "ASM", {{row.sub1, "Sub1_" + r + ".CATProduct"},
                                                                {"SUB2", "Sub2_" + r + ".CATProduct"}}));
    CATIProduct_var spRoot = Open("Asm" + r + ".CATProduct");
    ASSERT_TRUE(!!spRoot);
    // The shared part's file is a model file of the PDM: an auxiliary file of the parts that
    // place it, not a part of its own.
    const std::string key = "FS" + r;
    Merge(tst::O(key, "Model", tst::V("CatiaFileName", "Shared" + r + ".CATPart") + tst::V("CatiaPartNumber", "SHARED") +
                   tst::V("QktPdmFileObjInfo", "Shared" + r + "/Model")));
    CATIProduct_var spShared = Find(spRoot, "SHARED");
    ASSERT_TRUE(!!spShared);
    const HRESULT hrLink = g_QKTLoadManager.AddCatiaFilePdmItem(Pdm(key), &spShared, "SHARED", QKTIPdmNode_var());
    ASSERT_EQ(hrLink, S_OK) << AttachedMessage(hrLink);
    QKTSynchronizePartManager* pManager = new QKTSynchronizePartManager(spRoot);
    CATBoolean bValid = 7;
    const HRESULT hr = pManager->CheckIfPsnStructureIsValidForSynchronize(&bValid, 1);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(bValid, row.valid ? 1 : 0);
    const std::vector<std::string> lines = InfoList();
    for (const std::string& text : row.in) {
      std::string shown = text;
      // The file name in the message is the round's file.
      const size_t at = shown.find("Shared.CATPart");
      if (at != std::string::npos) shown.replace(at, 14, "Shared" + r + ".CATPart");
      EXPECT_TRUE(Holds(lines, shown)) << shown;
    }
    for (const std::string& text : row.out) EXPECT_FALSE(Holds(lines, text)) << text;
    pManager->Release();
    QKTIGlobal_var spIGlobal;
    QKTInfoListDialog* pDialog = nullptr;
    if (SUCCEEDED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) && !!spIGlobal &&
        SUCCEEDED(spIGlobal->GetInfoListDialogPtr(&pDialog, 0)) && pDialog)
      pDialog->Empty();  // the next row starts with an empty list
  }
}

// A second check on the same manager does not gather the groups again; a window that shows no
// product gives the activation message and nothing is gathered.
TEST_F(SyncStructureCheckTest, GroupsAreGatheredOnceAndNeedAProduct) {
  Write("Leaf.CATPart", Doc("CATPart", "LEAF"));
  Write("Top.CATProduct", Doc("CATProduct", "TOP", {{"LEAF", "Leaf.CATPart"}}));
  CATIProduct_var spRoot = Open("Top.CATProduct");
  ASSERT_TRUE(!!spRoot);


  QKTSynchronizePartManager* pManager = new QKTSynchronizePartManager(spRoot);
  CATBoolean bValid = 0;
  ASSERT_EQ(S_OK, pManager->CheckIfPsnStructureIsValidForSynchronize(&bValid, 1));
  EXPECT_EQ(bValid, 1);
  const int groups = pManager->GetPsnNodeGroupsSize();
  EXPECT_GE(groups, 1);
  ASSERT_EQ(S_OK, pManager->CheckIfPsnStructureIsValidForSynchronize(&bValid, 1));
  EXPECT_EQ(pManager->GetPsnNodeGroupsSize(), groups);
  CATIProduct_var spGiven;
  EXPECT_EQ(S_OK, pManager->GetPsnRootNode(&spGiven));
  EXPECT_TRUE(spGiven == spRoot);
  pManager->Release();

  // No root product and no window: nothing to synchronize.
  QKTSynchronizePartManager* pWithout = new QKTSynchronizePartManager();
  const HRESULT hr = pWithout->CheckIfPsnStructureIsValidForSynchronize(&bValid, 1);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(pWithout->GetPsnNodeGroupsSize(), 0);
  CATIProduct_var spNone;
  EXPECT_TRUE(FAILED(pWithout->GetPsnRootNode(&spNone)));
  EXPECT_TRUE(spNone == NULL_var);
  pWithout->Release();
}

// A structure that the PDM does not know yet needs a PDM update; the information list then names
// each group's part number with the actions its state lists below it, and only when asked to.
TEST_F(SyncStructureCheckTest, NecessaryPdmActionsAreListedPerGroupWhenAsked) {
  Write("NewLeaf.CATPart", Doc("CATPart", "NEWLEAF"));
  Write("NewTop.CATProduct", Doc("CATProduct", "NEWTOP", {{"NEWLEAF", "NewLeaf.CATPart"}}));
  CATIProduct_var spRoot = Open("NewTop.CATProduct");
  ASSERT_TRUE(!!spRoot);
  QKTSynchronizePartManager* pManager = new QKTSynchronizePartManager(spRoot);
  CATBoolean bValid = 0;
  ASSERT_EQ(S_OK, pManager->CheckIfPsnStructureIsValidForSynchronize(&bValid, 1));
  ASSERT_EQ(bValid, 1);
  const std::vector<std::string> before = InfoList();

  unsigned char bNeeds = 0;
  HRESULT hr = pManager->CheckForNecessaryPdmActions(1, &bNeeds, 0);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(bNeeds, 1);
  EXPECT_EQ(InfoList(), before) << "nothing listed unless asked";

  bNeeds = 0;
  hr = pManager->CheckForNecessaryPdmActions(1, &bNeeds, 1);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(bNeeds, 1);
  const std::vector<std::string> lines = InfoList();
  const auto title = std::find(lines.begin(), lines.end(), "Part number \"NEWTOP\":");
  ASSERT_NE(title, lines.end());
  ASSERT_NE(title + 1, lines.end()) << "the group's actions follow its part number";
  EXPECT_EQ(*(title + 1), "CreatePdmObject (Part)");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Part number \"NEWLEAF\":"), lines.end());
  pManager->Release();
}

}  // namespace
