// Building a group's synchronization state from the session and the PDM graph, and the check
// whether the group may be synchronized: auxiliary and removed children by mode, related keys
// and additional PDM records, the referenced-file list, rebuilding, and the validity table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QKTSchemaManager.h"
#include "QKTSynchronizePartState.h"
#include "QKTTestSupport.h"
#include "SyncTestSupport.h"
#include "TSTGlobalOnFrame.h"
#include "TSTTexts.h"

namespace {
namespace sync_structure_tests {

using synctest::SyncTest;

int Count(const std::string& iText, const std::string& iWhat) {
  int n = 0;
  for (std::string::size_type pos = iText.find(iWhat); pos != std::string::npos; pos = iText.find(iWhat, pos + 1))
    ++n;
  return n;
}

class SyncStructureTest : public SyncTest {
 protected:
  // A product "TOP" with instances of the given (part number, BOM kind) children, in order;
  // children's files are named after their part numbers (an empty part number is left out).
  CATIProduct_var Top(const std::vector<std::pair<std::string, QKTBomType>>& iChildren,
                      const std::string& iTop = "TOP") {
    std::string text = "<Document type=\"CATProduct\"><Product partNumber=\"" + synctest::Escaped(iTop) + "\">";
    int n = 0;
    for (const auto& child : iChildren) {
      const std::string file = child.first + ".CATPart";
      if (!TSTSyncProducts::Parts().count(child.first)) {
        Open(file, "<Document type=\"CATPart\"><Product partNumber=\"" + synctest::Escaped(child.first) +
                       "\"/></Document>");
      }
      TSTSyncProducts::Part(child.first).m_Bom = child.second;
      text += "<Instance name=\"I" + std::to_string(++n) + "\" partNumber=\"" + synctest::Escaped(child.first) +
              "\" file=\"" + synctest::Escaped(file) + "\"/>";
    }
    TSTSyncProducts::Part(iTop).m_Type = "CATProduct";
    return Root(Open("Top" + std::to_string(++m_Docs) + ".CATProduct", text + "</Product></Document>"));
  }
  static std::string Request(const QKTSynchronizePartState& State) {
    CATUnicodeString usXml;
    const HRESULT hr = State.ToXml(&usXml);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return usXml.StdString();
  }
  static int AuxCount(QKTSynchronizePartState& State) {
    CATListPtrQKTCatiaNodeForSync* pAux = NULL;
    EXPECT_EQ(State.GetAuxPsnNodesForSyncPtr(&pAux), S_OK);
    return pAux ? pAux->Size() : -1;
  }
  int m_Docs = 0;
};

TEST_F(SyncStructureTest, NonBomGroupTakesEveryChildAndListsEachFileOnce) {
  NonBomSession();
  CATIProduct_var spTop = Top({{"A", QKT_BOM_TYPE_NONBOM}, {"B", QKT_BOM_TYPE_BOM}, {"A", QKT_BOM_TYPE_NONBOM}});
  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(spTop, NULL_var), S_OK);
  EXPECT_EQ(State.GetPartNumber().StdString(), "TOP");
  EXPECT_TRUE(State.IsInitialized());
  EXPECT_EQ(AuxCount(State), 3);  // every instance, of any BOM kind
  const std::string request = Request(State);
  EXPECT_EQ(Count(request, "<auxPsnNodeForSync>"), 3) << request;
  // TOP first, then A and B; the second instance of A adds no file.
  EXPECT_EQ(Count(request, "<refCatiaFileNodeForSync>"), 3) << request;
}

TEST_F(SyncStructureTest, BomGroupTakesNonBomReferenceChildrenOnce) {
  BomSession();
  CATIProduct_var spTop = Top({{"A", QKT_BOM_TYPE_NONBOM}, {"B", QKT_BOM_TYPE_BOM}, {"A", QKT_BOM_TYPE_NONBOM}});
  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(spTop, NULL_var), S_OK);
  EXPECT_EQ(AuxCount(State), 1);  // A, once; the BOM child B is a group of its own
  const std::string request = Request(State);
  EXPECT_EQ(Count(request, "<refCatiaFileNodeForSync>"), 2) << request;
}

TEST_F(SyncStructureTest, AnAuxiliaryWithTheMainPartNumberAddsNoFile) {
  NonBomSession();
  CATIProduct_var spTop = Top({{"TOP", QKT_BOM_TYPE_NONBOM}});
  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(spTop, NULL_var), S_OK);
  EXPECT_EQ(AuxCount(State), 1);
  EXPECT_EQ(Count(Request(State), "<refCatiaFileNodeForSync>"), 1);
}

TEST_F(SyncStructureTest, RelatedFilesAndAdditionalRecordsAndRebuilding) {
  NonBomSession();
  CATIProduct_var spTop = Top({{"A", QKT_BOM_TYPE_NONBOM}});
  // TOP's file relates to two model files by the file-to-file class.
  CATBaseUnknown_var spFile = Obj("FT", "Assembly", {{"CatiaPartNumber", "TOP"}});
  Rel("R1", "DocStruct", spFile, Obj("M1", "Model"));
  Rel("R2", "DocStruct", spFile, Obj("M2", "Model"));
  TSTSyncProducts::Part("TOP").m_spFile = spFile;
  TSTSyncProducts::Part("TOP").m_Missing = {"TOP/Gone.1"};  // no relation in the session index: skipped

  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(spTop, NULL_var), S_OK);
  QKTTransactionStatus First = QKT_TRANSACTION_STATUS_INVALID;
  ASSERT_EQ(State.GetTransactionStatus(&First, NULL), S_OK);
  CATListValQKTPdmNodeForSync *pObjs = NULL, *pRels = NULL;
  ASSERT_EQ(State.GetAdditionalPdmNodesForSyncPtr(&pObjs, &pRels), S_OK);
  EXPECT_EQ(pObjs->Size(), 0);
  EXPECT_EQ(pRels->Size(), 2);
  const std::string request = Request(State);
  EXPECT_EQ(Count(request, "<additionalPdmRelForSync "), 2) << request;
  EXPECT_EQ(AuxCount(State), 1);

  // The task's rebuild of the current group: the same records, the first status kept.
  State.SetTransactionStatus(QKT_TRANSACTION_STATUS_WORKING);
  ASSERT_EQ(State.BuildStructure(NULL_var, NULL_var), S_OK);
  ASSERT_EQ(State.GetAdditionalPdmNodesForSyncPtr(&pObjs, &pRels), S_OK);
  EXPECT_EQ(pRels->Size(), 2);
  EXPECT_EQ(AuxCount(State), 1);
  QKTTransactionStatus Now = QKT_TRANSACTION_STATUS_INVALID;
  ASSERT_EQ(State.GetTransactionStatus(&Now, NULL), S_OK);
  EXPECT_EQ(Now, QKT_TRANSACTION_STATUS_WORKING);
  EXPECT_EQ(Request(State), request);
}

// A product whose instance names a file that is not there: its reference cannot be loaded.
TEST_F(SyncStructureTest, AChildThatCannotBeLoadedIsPassedOverInBomModeAndFailsInNonBomMode) {
  for (bool bBom : {true, false}) {
    SCOPED_TRACE(bBom ? "BOM" : "non-BOM");
    TSTSyncProducts::Clear();
    TSTGlobalOnFrame::s_MessageLines.clear();
    if (bBom)
      BomSession();
    else
      NonBomSession();
    const std::string top = bBom ? "TOPB" : "TOPN";
    TSTSyncProducts::Part(top).m_Type = "CATProduct";
    TSTSyncProducts::Part("GONE").m_bDirty = true;
    CATIProduct_var spTop = Root(Open(top + ".CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"" + top +
                                                               "\"><Instance name=\"G.1\" partNumber=\"GONE\" "
                                                               "file=\"nowhere/GONE.CATPart\"/></Product></Document>"));
    QKTSynchronizePartState State;
    const HRESULT hr = State.BuildStructure(spTop, NULL_var);
    int loadMessages = 0;
    for (const std::string& line : TSTGlobalOnFrame::s_MessageLines)
      if (line.find("CatDocCouldNotBeLoadedError_1117") != std::string::npos) ++loadMessages;
    EXPECT_EQ(loadMessages, 1);
    if (bBom) {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_EQ(AuxCount(State), 0);
      EXPECT_TRUE(State.IsInitialized());
    } else {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_FALSE(State.IsInitialized());  // the status is set only by a complete build
    }
  }
}

TEST_F(SyncStructureTest, DrawingGroupHasAnAuxiliaryDrawingOnlyInBomMode) {
  for (bool bBom : {false, true}) {
    SCOPED_TRACE(bBom ? "BOM" : "non-BOM");
    if (bBom)
      BomSession();
    else
      NonBomSession();
    CATDocument* pDrawing = Open(bBom ? "Sheet B.CATDrawing" : "Sheet A.CATDrawing", "<Document type=\"CATDrawing\"/>");
    QKTSynchronizePartState State;
    ASSERT_EQ(State.BuildStructure(NULL_var, CATIEditor_var(pDrawing)), S_OK);
    EXPECT_EQ(State.GetPartNumber().StdString(), bBom ? "Sheet B" : "Sheet A");
    CATListPtrQKTCatiaNodeForSync* pDrw = NULL;
    ASSERT_EQ(State.GetAuxDrwNodesForSyncPtr(&pDrw), S_OK);
    EXPECT_EQ(pDrw->Size(), bBom ? 1 : 0);
    // A second build from the same drawing replaces its record instead of adding one.
    ASSERT_EQ(State.BuildStructure(NULL_var, CATIEditor_var(pDrawing)), S_OK);
    EXPECT_EQ(pDrw->Size(), bBom ? 1 : 0);
    // The rebuild keeps what the first build made and makes no second drawing record.
    ASSERT_EQ(State.BuildStructure(NULL_var, NULL_var), S_OK);
    EXPECT_EQ(pDrw->Size(), bBom ? 1 : 0);
    EXPECT_EQ(State.GetPartNumber().StdString(), bBom ? "Sheet B" : "Sheet A");
    unsigned char bValid = 0;
    CATListValCATUnicodeString Messages, Findings;
    Messages.Append("stale");
    Findings.Append("stale");
    ASSERT_EQ(State.IsValidForSync(&bValid, &Messages, &Findings), S_OK);
    EXPECT_TRUE(bValid);
    EXPECT_EQ(Messages.Size(), 0);
    EXPECT_EQ(Findings.Size(), 0);
  }
}

struct ValidityCase {
  const char* m_Name;
  bool m_bBom;
  std::string m_TopPartNumber;
  std::string m_TopPdmType;
  std::vector<std::pair<std::string, QKTBomType>> m_Children;
  std::vector<std::string> m_Added, m_Missing;  // child changes since the load
  bool m_bExternalClient;
  bool m_bValid;
  std::vector<std::string> m_Findings;
  std::vector<std::string> m_MessageIds;  // a text each message's catalog text contains
};

TEST_F(SyncStructureTest, IsValidForSync) {
  const QKTBomType B = QKT_BOM_TYPE_BOM, N = QKT_BOM_TYPE_NONBOM;
  const std::vector<ValidityCase> cases = {
      {"a plain group", false, "TOP", "Part", {{"A", N}}, {}, {}, false, true, {}, {}},
      {"a part that may have no sub-parts, two BOM children, no part number, a file name with a bad character",
       true, "", "Std", {{"B1", B}, {"B2", B}, {"bad*name", N}}, {}, {}, false, false,
       {"NoBomChildNodesAllowed (NLS_Std/)", "EmptyPartNumber (Top2.CATProduct)",
        "FileNameContainsInvalidCharacters (bad*name.CATPart)"},
       {"B1", "\"Top2.CATProduct\" has no part number", "bad*name.CATPart"}},
      {"a part number with a bad character", false, "TOP|1", "Part", {}, {}, {}, false, false,
       {"PartNumberContainsInvalidCharacters (TOP|1)"}, {"TOP|1"}},
      {"BOM: sub-parts removed, no external client", true, "TOP", "Part", {}, {}, {"TOP/Gone.1"}, false, false,
       {"ActionNeedsExternalSoapClient (SynchronizeSubParts/TOP)"}, {"SynchronizeSubParts"}},
      {"BOM: sub-parts added, no external client", true, "TOP", "Part", {{"B1", B}}, {"TOP/B1.1"}, {}, false,
       false, {"ActionNeedsExternalSoapClient (SynchronizeSubParts/TOP)"}, {"SynchronizeSubParts"}},
      {"BOM: sub-parts changed with an external client", true, "TOP", "Part", {{"B1", B}}, {"TOP/B1.1"}, {}, true,
       true, {}, {}},
      {"non-BOM: child changes need no external client", false, "TOP", "Part", {}, {}, {"TOP/Gone.1"}, false,
       true, {}, {}},
  };
  for (const ValidityCase& c : cases) {
    SCOPED_TRACE(c.m_Name);
    TSTSyncProducts::Clear();
    // The external client: the schema names its variable and the variable names a program.
    std::string schema = graphtest::BaseSchema();
    if (c.m_bExternalClient)
      schema.insert(schema.find("<qktWindowColor"), "<externalSoapClientCallPathEnvVar value=\"QKT_TEST_SYNC_SOAP\"/>");
    GlobalSchemaManager.Empty();
    LoadSchema(schema);
    if (c.m_bBom)
      BomSession();
    else
      NonBomSession();
    CATIProduct_var spTop = Top(c.m_Children, c.m_TopPartNumber);
    TSTSyncPart& top = TSTSyncProducts::Part(c.m_TopPartNumber);
    top.m_PdmType = c.m_TopPdmType;
    top.m_Bom = QKT_BOM_TYPE_BOM;
    QKTSynchronizePartState State;
    HRESULT hr = State.BuildStructure(spTop, NULL_var);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // The changes are made after the build, as the user would between the split and the check.
    top.m_Added = c.m_Added;
    top.m_Missing = c.m_Missing;
    ScopedEnv env("QKT_TEST_SYNC_SOAP", "/usr/bin/true");
    unsigned char bValid = 0;
    CATListValCATUnicodeString Messages, Findings;
    hr = State.IsValidForSync(&bValid, &Messages, &Findings);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(bValid != 0, c.m_bValid);
    EXPECT_EQ(TSTTexts(Findings), c.m_Findings);
    ASSERT_EQ(Messages.Size(), static_cast<int>(c.m_MessageIds.size()));
    for (int i = 1; i <= Messages.Size(); ++i) {
      EXPECT_NE(Messages[i].StdString().find(c.m_MessageIds[i - 1]), std::string::npos) << Messages[i].StdString();
    }
    // Without lists the flag is the same.
    unsigned char bAlone = 2;
    EXPECT_EQ(State.IsValidForSync(&bAlone, NULL, NULL), S_OK);
    EXPECT_EQ(bAlone, bValid);
  }
}

}  // namespace sync_structure_tests
}  // namespace
