// Splitting a CATIA window into product-node groups: the post-order of the groups, one group per
// reference, which nodes head a group in BOM and non-BOM mode, the descend flag, one walk of the
// whole structure, the drawing variant, and a state built for every group.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QKTBomPsnNodeGroup.h"
#include "QKTSynchronizePartState.h"
#include "SyncTestSupport.h"

namespace {

using synctest::SyncTest;

// One document of a structure: its part number, type, BOM kind and children (part numbers).
struct DocSpec {
  std::string m_PartNumber;
  std::string m_Type;
  QKTBomType m_Bom;
  // A part number listed twice gives two instances of the same document. Each child must stand
  // earlier in the structure's list, because its file name is looked up while the parent's text is
  // written.
  std::vector<std::string> m_Children;
};

// The split appends groups by value and states as raw pointers, which the tests own. Both lists
// are members so that TearDown still frees the states when a failed ASSERT leaves a test early.
class BomPsnNodeGroupTest : public SyncTest {
 protected:
  void TearDown() override {
    // The list counts from 1. The states are deleted while the list still holds their addresses,
    // and the base class is torn down last.
    for (int i = 1; i <= m_States.Size(); ++i) delete m_States[i];
    m_States.RemoveAll();
    SyncTest::TearDown();
  }
  // Opens the documents (children before their parents) and gives the root product of the last.
  // The node type is what the product reports; the document is a product when it has children.
  CATIProduct_var Structure(const std::vector<DocSpec>& iDocs) {
    CATIProduct_var spRoot;
    // The round number goes into each file name, so a part number used again by a later case opens
    // a new document: P is P-1.CATPart in the first structure and P-2.CATPart in the second.
    ++m_Round;
    for (const DocSpec& d : iDocs) {
      TSTSyncPart& part = TSTSyncProducts::Part(d.m_PartNumber);
      part.m_Type = d.m_Type;
      part.m_Bom = d.m_Bom;
      // The document type follows from the children, not from m_Type. An entry of type DVZArchive
      // without children is thus still opened as a CATPart document, while its product reports the
      // archive type.
      const std::string docType = d.m_Children.empty() ? "CATPart" : "CATProduct";
      m_Files[d.m_PartNumber] = d.m_PartNumber + "-" + std::to_string(m_Round) + "." + docType;
      std::string text = "<Document type=\"" + docType + "\"><Product partNumber=\"" + d.m_PartNumber + "\">";
      // The counter runs over the whole child list, not per part, which keeps instance names
      // distinct: the children A, B, A become A.1, B.2 and A.3.
      int n = 0;
      for (const std::string& child : d.m_Children)
        text += "<Instance name=\"" + child + "." + std::to_string(++n) + "\" partNumber=\"" + child + "\" file=\"" +
                FileOf(child) + "\"/>";
      // Overwritten on each pass, so the root of the last document remains. That is why the top of
      // a structure must be listed last.
      spRoot = Root(Open(FileOf(d.m_PartNumber), text + "</Product></Document>"));
    }
    return spRoot;
  }
  // The map lookup inserts an empty name for an unknown part number, so a child listed after its
  // parent would get an empty file attribute instead of an error here.
  std::string FileOf(const std::string& iPartNumber) { return m_Files[iPartNumber]; }
  // The part numbers of the states, which are those of the groups' main products.
  std::vector<std::string> StatePartNumbers() const {
    std::vector<std::string> out;
    for (int i = 1; i <= m_States.Size(); ++i) out.push_back(m_States[i]->GetPartNumber().StdString());
    return out;
  }
  // EXPECT is used because ASSERT cannot return from a function with a result. After a failed call
  // an entry is still appended, so the positions keep matching the groups.
  std::vector<std::string> GroupFileNames() const {
    std::vector<std::string> out;
    for (int i = 1; i <= m_Groups.Size(); ++i) {
      CATUnicodeString usName;
      EXPECT_EQ(m_Groups[i].GetMainPsnNodeFileName(&usName), S_OK);
      out.push_back(usName.StdString());
    }
    return out;
  }
  CATListValQKTBomPsnNodeGroup m_Groups;
  CATListPtrQKTSynchronizePartState m_States;
  // File name by part number, holding the name of the latest round.
  std::map<std::string, std::string> m_Files;
  int m_Round = 0;
};

struct SplitCase {
  const char* m_Name;
  bool m_bBom;
  std::vector<DocSpec> m_Docs;  // the last is the root
  unsigned char m_Descend;
  // Part numbers in the order of the groups. The comparison is by position, so a change of order
  // fails as well as a missing group.
  std::vector<std::string> m_Expected;
};

TEST_F(BomPsnNodeGroupTest, TheSplitOrder) {
  const QKTBomType B = QKT_BOM_TYPE_BOM, N = QKT_BOM_TYPE_NONBOM;
  // Children come before their parent and each reference counts once. In the second case P is met
  // below A, adds nothing when it comes twice below B, and the second A adds nothing either, which
  // leaves P, A, B, TOP.
  const std::vector<SplitCase> cases = {
      {"post-order, a non-BOM part below A has no group",
       true,
       {{"P", "CATPart", B, {}},
        {"Q", "CATPart", N, {}},
        {"A", "CATProduct", B, {"P", "Q"}},
        {"B", "CATPart", B, {}},
        {"TOP", "CATProduct", B, {"A", "B"}}},
       1,
       {"P", "A", "B", "TOP"}},
      {"a part used below A and below B gets one group, below A",
       true,
       {{"P", "CATPart", B, {}},
        {"A", "CATProduct", B, {"P"}},
        {"B", "CATProduct", B, {"P", "P"}},
        {"TOP", "CATProduct", B, {"A", "B", "A"}}},
       1,
       {"P", "A", "B", "TOP"}},
      {"a non-BOM root that is no root part: nothing",
       true,
       {{"P", "CATPart", B, {}}, {"TOP", "CATProduct", N, {"P"}}},
       1,
       {}},
      {"a single part without PDM file node",
       true,
       {{"SOLO", "CATPart", N, {}}},
       1,
       {"SOLO"}},
      {"non-BOM: the sub-product first, parts and archives get none",
       false,
       {{"P1", "CATPart", N, {}},
        {"AR", "DVZArchive", N, {}},
        {"P2", "CATPart", N, {}},
        {"S", "CATProduct", N, {"P2"}},
        {"TOP", "CATProduct", N, {"P1", "S", "AR"}}},
       1,
       {"S", "TOP"}},
      {"non-BOM: a root of another type",
       false,
       {{"X", "CATShape", N, {}}},
       1,
       {}},
      {"descend flag other than 1: the root alone",
       true,
       {{"P", "CATPart", B, {}}, {"TOP", "CATProduct", B, {"P"}}},
       2,
       {"TOP"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.m_Name);
    // The cases reuse part numbers such as P and TOP, so the type and BOM kind set for the
    // previous case must be gone before the next structure is described.
    TSTSyncProducts::Clear();
    if (c.m_bBom)
      BomSession();
    else
      NonBomSession();
    CATIProduct_var spRoot = Structure(c.m_Docs);
    ASSERT_TRUE(!!spRoot);
    const HRESULT hr = GetBomPsnNodeGroupInformation(spRoot, &m_Groups, &m_States, c.m_Descend);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(StatePartNumbers(), c.m_Expected);
    std::vector<std::string> files;
    // The expected file names are derived from the same list as the part numbers, so this also
    // checks that group i and state i belong to the same product.
    for (const std::string& pn : c.m_Expected) files.push_back(FileOf(pn));
    EXPECT_EQ(GroupFileNames(), files);
    for (int i = 1; i <= m_States.Size(); ++i) EXPECT_TRUE(m_States[i]->IsInitialized()) << i;
    // The count is compared with 1 in each case, so it has to have started again since the
    // previous one.
    EXPECT_EQ(TSTSyncProducts::s_Walks, 1);  // the whole structure is walked once, at the root
    // The split appends to the lists it is given and does not list a group twice, so leftovers of
    // one case would falsify the next.
    for (int i = 1; i <= m_States.Size(); ++i) delete m_States[i];
    m_States.RemoveAll();
    m_Groups.RemoveAll();
  }
}

// Q is a BOM part and would head a group elsewhere. Its absence shows that the split does not go
// below the standard assembly, while A beside it is treated as usual.
TEST_F(BomPsnNodeGroupTest, AStandardPartThatCannotBeUpdatedAndWhatIsBelowItGetNoGroup) {
  BomSession();
  const QKTBomType B = QKT_BOM_TYPE_BOM;
  CATIProduct_var spRoot = Structure({{"P", "CATPart", B, {}},
                                      {"Q", "CATPart", B, {}},
                                      {"A", "CATProduct", B, {"P"}},
                                      {"STD", "CATProduct", B, {"Q"}},
                                      {"TOP", "CATProduct", B, {"A", "STD"}}});
  // Structure leaves the PDM part alone, so it can be set afterwards, before the split reads it.
  // STD is the one product here with a PDM part.
  TSTSyncProducts::Part("STD").m_spPart = Obj("PSTD", "Std", {{"CatiaPartNumber", "STD"}, {"QktIsStandardPart", "true"}});
  ASSERT_EQ(GetBomPsnNodeGroupInformation(spRoot, &m_Groups, &m_States, 1), S_OK);
  EXPECT_EQ(StatePartNumbers(), (std::vector<std::string>{"P", "A", "TOP"}));
}

// The counterpart of the SOLO case in the split table: the same single non-BOM part heads a group
// there because it has no file node, and the file node set here takes that away.
TEST_F(BomPsnNodeGroupTest, ARootPartWithAFileNodeButNonBomGetsNoGroup) {
  BomSession();
  CATIProduct_var spRoot = Structure({{"SOLO", "CATPart", QKT_BOM_TYPE_NONBOM, {}}});
  TSTSyncProducts::Part("SOLO").m_spFile = Obj("F1", "Model", {{"CatiaPartNumber", "SOLO"}});
  EXPECT_EQ(GetBomPsnNodeGroupInformation(spRoot, &m_Groups, &m_States, 1), S_OK);
  EXPECT_EQ(m_Groups.Size(), 0);
  EXPECT_EQ(m_States.Size(), 0);
}

TEST_F(BomPsnNodeGroupTest, AStructureThatCannotBeWalkedFailsBeforeAnyGroup) {
  BomSession();
  CATIProduct_var spRoot = Structure({{"P", "CATPart", QKT_BOM_TYPE_BOM, {}},
                                      {"TOP", "CATProduct", QKT_BOM_TYPE_BOM, {"P"}}});
  // The failure is set at the root, where the structure is walked. P would come first in the
  // post-order, so an empty group list shows that the walk ends before the first group is made.
  TSTSyncProducts::Part("TOP").m_bWalkFails = true;
  EXPECT_TRUE(FAILED(GetBomPsnNodeGroupInformation(spRoot, &m_Groups, &m_States, 1)));
  EXPECT_EQ(m_Groups.Size(), 0);
  EXPECT_EQ(m_States.Size(), 0);
}

TEST_F(BomPsnNodeGroupTest, GroupsAlreadyListedAreNotAddedAgain) {
  BomSession();
  CATIProduct_var spRoot = Structure({{"P", "CATPart", QKT_BOM_TYPE_BOM, {}},
                                      {"TOP", "CATProduct", QKT_BOM_TYPE_BOM, {"P"}}});
  ASSERT_EQ(GetBomPsnNodeGroupInformation(spRoot, &m_Groups, &m_States, 1), S_OK);
  // The second call succeeds and leaves the states as they were, so each one is still in the list
  // once and is deleted once.
  ASSERT_EQ(GetBomPsnNodeGroupInformation(spRoot, &m_Groups, &m_States, 1), S_OK);
  EXPECT_EQ(StatePartNumbers(), (std::vector<std::string>{"P", "TOP"}));
}

// The document is written by hand because Structure opens each child it names, and here the
// child's file must be absent.
TEST_F(BomPsnNodeGroupTest, AFailedStateBuildKeepsItsGroupAndEndsTheSplit) {
  NonBomSession();
  TSTSyncProducts::Part("TOP").m_Type = "CATProduct";
  TSTSyncProducts::Part("GONE").m_bDirty = true;  // a changed child whose document is not there
  CATIProduct_var spRoot = Root(Open("TOP.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"TOP\">"
                                                       "<Instance name=\"G.1\" partNumber=\"GONE\" "
                                                       "file=\"nowhere/GONE.CATPart\"/></Product></Document>"));
  EXPECT_TRUE(FAILED(GetBomPsnNodeGroupInformation(spRoot, &m_Groups, &m_States, 1)));
  // The group is appended before its state is built, so after a failure the lists differ in length
  // and must not be paired by position.
  EXPECT_EQ(m_Groups.Size(), 1);
  EXPECT_EQ(m_States.Size(), 0);
}

TEST_F(BomPsnNodeGroupTest, NullArgumentsFail) {
  EXPECT_TRUE(FAILED(GetBomPsnNodeGroupInformation(CATIProduct_var(), &m_Groups, &m_States, 1)));
  CATIProduct_var spRoot = Structure({{"TOP", "CATProduct", QKT_BOM_TYPE_BOM, {}}});
  EXPECT_TRUE(FAILED(GetBomPsnNodeGroupInformation(spRoot, NULL, &m_States, 1)));
  EXPECT_TRUE(FAILED(GetBomPsnNodeGroupInformation(spRoot, &m_Groups, NULL, 1)));
  // The overload for an editor takes no descend flag.
  EXPECT_TRUE(FAILED(GetBomPsnNodeGroupInformation(CATIEditor_var(), &m_Groups, &m_States)));
  EXPECT_TRUE(FAILED(CheckStructure(QKTIPsnNode_var())));
  // None of the refused calls may have appended a group before noticing its missing argument.
  EXPECT_EQ(m_Groups.Size(), 0);
}

TEST_F(BomPsnNodeGroupTest, ADrawingGroupIsAddedOnEveryCall) {
  for (bool bBom : {false, true}) {
    SCOPED_TRACE(bBom ? "BOM" : "non-BOM");
    if (bBom)
      BomSession();
    else
      NonBomSession();
    // Each mode opens a drawing under its own name, so the second pass does not work on the
    // document of the first.
    CATDocument* pDrawing = Open(bBom ? "D2.CATDrawing" : "D1.CATDrawing", "<Document type=\"CATDrawing\"/>");
    CATIEditor_var spEditor(pDrawing);
    ASSERT_TRUE(!!spEditor);
    EXPECT_EQ(GetBomPsnNodeGroupInformation(spEditor, &m_Groups, &m_States), S_OK);
    // Product groups are recognized when they are listed already, but a drawing is appended again:
    // two calls give two groups and two states.
    EXPECT_EQ(GetBomPsnNodeGroupInformation(spEditor, &m_Groups, &m_States), S_OK);
    ASSERT_EQ(m_States.Size(), 2);
    EXPECT_EQ(GroupFileNames(), (std::vector<std::string>{"", ""}));
    // The drawing's part number is its file name without the extension, so D1.CATDrawing gives D1.
    EXPECT_EQ(m_States[1]->GetPartNumber().StdString(), bBom ? "D2" : "D1");
    // Receives the address of a list that the test reads but does not delete.
    CATListPtrQKTCatiaNodeForSync* pDrw = NULL;
    ASSERT_EQ(m_States[1]->GetAuxDrwNodesForSyncPtr(&pDrw), S_OK);
    EXPECT_EQ(pDrw->Size(), bBom ? 1 : 0);  // in BOM mode the drawing is also an auxiliary record
    for (int i = 1; i <= m_States.Size(); ++i) delete m_States[i];
    m_States.RemoveAll();
    m_Groups.RemoveAll();
  }
}

}  // namespace
