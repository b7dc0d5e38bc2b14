// The upload results of the update of the PDM, read against the update's writable entries:
// stand-in documents whose products carry the product-extension doubles, CATIA-file PDM nodes of
// the graph doubles, the frame's information list double.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QKTSchemaManager.h"
#include "QKTUpdatePdmMgr.h"
#include "QKTUpdateRun.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphNodes.h"
#include "TSTPsnUpdateFixture.h"
#include "TSTSchema.h"

class TSTUpdatePdmMgrAccess {
 public:
  static CATListValQKTPsnNodeForUpdate& Writable(QKTUpdatePdmMgr& ioMgr) { return ioMgr.m_WritablePsnNodesForUpdate; }
};

namespace {

const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
    "</Product></Document>";

class UploadResultTest : public TSTPsnUpdateTest {
 protected:
  void SetUp() override {
    TSTPsnUpdateTest::SetUp();
    m_Frame = std::make_unique<TSTFrameScope>();
    Write("Asm.CATProduct", kAsm);
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    m_spAsm = Root(Open("Asm.CATProduct"));
    ASSERT_TRUE(!!m_spAsm);
    m_spGraph = TSTGraphCont::Create();
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
  }
  void TearDown() override {
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_Frame.reset();
    TSTPsnUpdateTest::TearDown();
  }
  void UseSystem(const char* iSystem) {
    std::string schema = tst::TestSchema(tst::StdSchemaHead(), "<form name=\"Login\"/>");
    const std::string from = "system=\"Aras\"";
    schema.replace(schema.find(from), from.size(), std::string("system=\"") + iSystem + "\"");
    ASSERT_TRUE(WriteTextFile(m_xmap.File("schema.xml"), schema));
    SetEnv("QKT_SCHEMA_FILE", m_xmap.File("schema.xml"));
    GlobalSchemaManager.Empty();
  }
  // A CATIA-file node of the graph, in the graph.
  CATBaseUnknown_var GraphFile(const std::string& iKey, const std::string& iNewVersion) {
    CATBaseUnknown_var spNode = TSTGraphObj::Create(iKey, "PartDoc", {{"QktCreateNewVersion", iNewVersion}});
    static_cast<TSTGraphCont*>(static_cast<CATBaseUnknown*>(m_spGraph))->m_Nodes[iKey] = spNode;
    return spNode;
  }
  static std::string Info(const CATBaseUnknown_var& ispNode, const char* iName) {
    return static_cast<TSTGraphObj*>(static_cast<CATBaseUnknown*>(ispNode))->m_State.info[iName];
  }
  CATIProduct_var Instance(const char* iName) { return Child(m_spAsm, iName); }
  static QKTPsnNodeForUpdate EntryOf(const CATIProduct_var& ispInstance) {
    QKTPsnNodeForUpdate entry;
    const HRESULT hrRef = entry.SetReferenceNode(ispInstance);
    EXPECT_EQ(S_OK, hrRef) << AttachedMessage(hrRef);
    EXPECT_EQ(S_OK, entry.AddInstanceNode(ispInstance));
    return entry;
  }

  std::unique_ptr<TSTFrameScope> m_Frame;
  CATIProduct_var m_spAsm;
  CATBaseUnknown_var m_spGraph;
};

// Each result by its text, whether its id is a writable entry's (whose product takes the report)
// or another file of the graph, the PDM system, and the kind of file: where it is reported,
// what comes back, and whether the file's new-version request is cleared.
TEST_F(UploadResultTest, EachResultIsReportedOnceWhereItBelongs) {
  struct Row {
    const char* name;
    const char* system;
    const char* id;
    const char* file;
    const char* result;
    int entries, nodes;                     // returned
    std::vector<std::string> productMessages;  // of BOLT
    std::vector<std::string> uploaded, failed;  // information list
    const char* boltNewVersion;             // "QktCreateNewVersion" of BOLT's file node after
    const char* otherNewVersion;            // of the other file node after
  };
  const Row rows[] = {
      {"entry OK on Aras", "Aras", "K-BOLT", "Bolt.CATPart", "OK", 1, 0,
       {"INFORMATION:The file \"Bolt.CATPart\" was uploaded."}, {}, {}, "false", "true"},
      {"entry OK on Matrix", "Matrix", "K-BOLT", "Bolt.CATPart", "OK", 1, 0,
       {"INFORMATION:The file \"Bolt.CATPart\" was uploaded."}, {}, {}, "true", "true"},
      {"entry ok (lower case) fails", "Aras", "K-BOLT", "Bolt.CATPart", "ok", 0, 0,
       {"ERROR:The file \"Bolt.CATPart\" could not be uploaded.", "ERROR:locked"}, {}, {}, "true", "true"},
      {"entry failed", "Matrix", "K-BOLT", "Bolt.CATPart", "FAILED", 0, 0,
       {"ERROR:The file \"Bolt.CATPart\" could not be uploaded.", "ERROR:locked"}, {}, {}, "true", "true"},
      {"other file OK on Aras", "Aras", "K-CGR", "Shape.cgr", "OK", 0, 1, {}, {"Shape.cgr"}, {}, "true", "false"},
      {"other file OK on Matrix", "Matrix", "K-CGR", "Shape.cgr", "OK", 0, 1, {}, {"Shape.cgr"}, {}, "true", "true"},
      {"other file failed", "Aras", "K-CGR", "Shape.cgr", "ERROR", 0, 0, {}, {}, {"Shape.cgr: locked"}, "true", "true"},
      {"unknown id failed", "Aras", "K-NONE", "Lost.CATPart", "ERROR", 0, 0, {}, {}, {"Lost.CATPart: locked"}, "true",
       "true"},
      {"derived cgm OK", "Aras", "K-BOLT", "D-A-1.cgm", "OK", 0, 0, {}, {}, {}, "true", "true"},
      {"derived PDF failed", "Aras", "K-BOLT", "D-A-1.PDF", "ERROR", 0, 0, {}, {}, {"D-A-1.PDF: locked"}, "true",
       "true"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UseSystem(row.system);
    TSTGlobalOnFrame::s_Entries.clear();
    TSTPsnWorld::Part("BOLT").m_Messages.clear();
    const CATBaseUnknown_var spBoltFile = GraphFile("K-BOLT", "true");
    const CATBaseUnknown_var spOtherFile = GraphFile("K-CGR", "true");
    TSTPsnWorld::Part("BOLT").m_spFile = spBoltFile;

    QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
    QKTUpdatePdmMgr* pMgr = new QKTUpdatePdmMgr(NULL, NULL_var, FALSE, spRun.get());
    TSTUpdatePdmMgrAccess::Writable(*pMgr).Append(EntryOf(Instance("Bolt.1")));
    CATListValQKTCftResultMessage Results;
    QKTCftResultMessage Result;
    Result.m_usId = row.id;
    Result.m_usFileName = row.file;
    Result.m_usResult = row.result;
    Result.m_usMessage = "locked";
    Results.Append(Result);
    CATListValQKTPsnNodeForUpdate Entries;
    CATListValCATBaseUnknown_var Nodes;
    const HRESULT hr = pMgr->ProcessUploadResult(Results, &Entries, &Nodes);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Entries.Size(), row.entries);
    EXPECT_EQ(Nodes.Size(), row.nodes);
    EXPECT_EQ(TSTPsnWorld::Part("BOLT").m_Messages, row.productMessages);
    EXPECT_EQ(TSTGlobalOnFrame::Texts("AddUploadedFilesInfo"), row.uploaded);
    EXPECT_EQ(TSTGlobalOnFrame::Texts("AddFileUploadsFailedInfo"), row.failed);
    EXPECT_EQ(Info(spBoltFile, "QktCreateNewVersion"), row.boltNewVersion);
    EXPECT_EQ(Info(spOtherFile, "QktCreateNewVersion"), row.otherNewVersion);
    pMgr->Release();
  }
}

// An "OK" for a key that neither an entry nor the graph knows cannot be placed: the call fails
// and reports nothing half.
TEST_F(UploadResultTest, OkForAKeyNobodyKnowsFails) {
  UseSystem("Aras");
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  QKTUpdatePdmMgr* pMgr = new QKTUpdatePdmMgr(NULL, NULL_var, FALSE, spRun.get());
  CATListValQKTCftResultMessage Results;
  QKTCftResultMessage Result;
  Result.m_usId = "K-NONE";
  Result.m_usFileName = "Lost.CATPart";
  Result.m_usResult = "OK";
  Results.Append(Result);
  CATListValQKTPsnNodeForUpdate Entries;
  CATListValCATBaseUnknown_var Nodes;
  EXPECT_THAT(pMgr->ProcessUploadResult(Results, &Entries, &Nodes), IsPreconditionFailure("bNodeExists"));
  EXPECT_EQ(TSTGlobalOnFrame::Count("AddUploadedFilesInfo"), 0);
  pMgr->Release();
}

// Files the upload kept out (a value that cannot travel) join the failed uploads, after the
// transceiver's own.
TEST_F(UploadResultTest, FilesKeptOutAreFailedUploads) {
  UseSystem("Matrix");
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  QKTUpdatePdmMgr* pMgr = new QKTUpdatePdmMgr(NULL, NULL_var, FALSE, spRun.get());
  CATListValCATUnicodeString Names, Reasons;
  Names.Append("Odd|Name.CATPart");
  Reasons.Append("not sent");
  pMgr->SetFilesKeptOut(Names, Reasons);
  CATListValQKTCftResultMessage Results;
  QKTCftResultMessage Result;
  Result.m_usId = "K-X";
  Result.m_usFileName = "X.CATPart";
  Result.m_usResult = "ERROR";
  Result.m_usMessage = "locked";
  Results.Append(Result);
  CATListValQKTPsnNodeForUpdate Entries;
  CATListValCATBaseUnknown_var Nodes;
  EXPECT_EQ(pMgr->ProcessUploadResult(Results, &Entries, &Nodes), S_OK);
  EXPECT_THAT(TSTGlobalOnFrame::Texts("AddFileUploadsFailedInfo"),
              testing::ElementsAre("X.CATPart: locked", "Odd|Name.CATPart: not sent"));
  pMgr->Release();
}

}  // namespace
