// The fixture of the update's tests: stand-in documents (an assembly ASM of BOLT and NUT) whose
// products carry the product-extension doubles, the graph doubles as the PDM graph, the frame's
// information list double, and a schema of the PDM system a test chooses.
#ifndef UpdateTestSupport_h
#define UpdateTestSupport_h

#include <memory>
#include <string>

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

const char* const kUpdateTestAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
    "</Product></Document>";

class UpdateTest : public TSTPsnUpdateTest {
 protected:
  void SetUp() override {
    TSTPsnUpdateTest::SetUp();
    m_Frame = std::make_unique<TSTFrameScope>();
    Load();
    m_spGraph = TSTGraphCont::Create();
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
  }
  void TearDown() override {
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_Frame.reset();
    TSTPsnUpdateTest::TearDown();
  }
  // The assembly in a fresh session, its files written anew.
  void Load() {
    m_spAsm = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    Write("Asm.CATProduct", kUpdateTestAsm);
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    m_spAsm = Root(Open("Asm.CATProduct"));
    ASSERT_TRUE(!!m_spAsm);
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

#endif
