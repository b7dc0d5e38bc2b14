// Synchronizing updates whose succeeded answers must reach the finalization and leave a state
// from which the next update sends exactly what is still to be sent: updates through the update
// run's synchronization against the loopback PDM service with scripted answers, in BOM mode.
#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "PdmServer.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaManager.h"
#include "QKTSynchronizePartManager.h"
#include "QKTUpdateRun.h"
#include "SyncTestFixture.h"
#include "TSTBuildPaths.h"
#include "TSTGraphResponses.h"
#include "TSTLoopbackLogin.h"
#include "TSTShownBoxes.h"
#include "TSTUpdateUISeam.h"

namespace {
namespace sync_answer_finalize_tests {

using synctest::SyncTest;
using tst::O;
using tst::R;
using tst::V;

std::string Answer(const std::string& iSections, const std::string& iStatus) {
  return "<response><function name=\"synchronizePart\">" + iSections + "<transactionStatus>" + iStatus +
         "</transactionStatus></function></response>";
}
std::string Entry(const std::string& iTag, const std::string& iStatus, const std::string& iKey,
                  const std::string& iClass) {
  return "<" + iTag + " pdmStatus=\"" + iStatus + "\"><pdmNode><a name=\"Class\">" + iClass + "</a><a name=\"Key\">" +
         iKey + "</a></pdmNode></" + iTag + ">";
}
// The part item and the file item of a new part as its transaction creates them, related.
std::string CreatedItems(const std::string& iPdmPn, const std::string& iFile) {
  return O("P-" + iPdmPn, "Leaf", V("CatiaPartNumber", iPdmPn) + V("QktIsEditAllowed", "true")) +
         O("F-" + iPdmPn, "Model",
           V("CatiaFileName", iFile) + V("CatiaPartNumber", iPdmPn) + V("QktPdmFileObjInfo", iPdmPn + "/Model") +
               V("QktIsEditAllowed", "true")) +
         R("R-PD-" + iPdmPn, "PartDoc", "P-" + iPdmPn, "F-" + iPdmPn);
}
// The main record of that answer, and the referenced file listed under the part number given.
std::string CreatedRecords(const std::string& iPdmPn, const std::string& iListedPn) {
  return "<mainPsnNodeForSync>" + Entry("partPdmNodeForSync", "NEW_IN_TRANSACTION", "P-" + iPdmPn, "Leaf") +
         Entry("mainFilePdmNodeForSync", "NEW_IN_TRANSACTION", "F-" + iPdmPn, "Model") +
         "</mainPsnNodeForSync><refCatiaFileNodesForSync><refCatiaFileNodeForSync><psnNode><catiaProperties>"
         "<a name=\"CatiaPartNumber\">" + iListedPn + "</a></catiaProperties></psnNode>" +
         Entry("filePdmObj", "NEW_IN_TRANSACTION", "F-" + iPdmPn, "Model") +
         "</refCatiaFileNodeForSync></refCatiaFileNodesForSync>";
}

class SyncAnswerFinalizeTest : public SyncTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    if (getenv("TST_TRACE")) SetEnv("QKT_DEBUG", getenv("TST_TRACE"));
    SyncTest::SetUp();
    ASSERT_TRUE(
        WriteTextFile(m_Folder.File("schema.xml"), tst::PointSchemaAt(synctest::SyncSchema(), m_Server.Port(), false)));
    GlobalSchemaManager.Empty();
    SetEnv("QKT_TEST_SOAP_CLIENT", QKT_SOAPCLIENT_PROGRAM);
    const HRESULT hrLogin = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en");
    ASSERT_EQ(hrLogin, S_OK) << AttachedMessage(hrLogin);
    ASSERT_TRUE(TSTLogInAtLoopback(m_Server));
    Session(true);
  }
  void TearDown() override {
    m_spRun.reset();
    m_spManager = NULL_var;
    m_Server.Stop();
    SyncTest::TearDown();
  }

  // The service's answers to "synchronizePart", each once, the last for ever; and to the
  // sub-part request, when given.
  void Answers(const std::vector<std::string>& iAnswers, const std::string& iSubParts = "") {
    m_Server.SetScript(pdmserver::PdmScript());
    for (size_t i = 0; i < iAnswers.size(); ++i) {
      for (const char* operation : {"synchronizePart", "invoke"}) {
        pdmserver::PdmRule rule;
        rule.operation = operation;
        rule.function = "synchronizePart";
        rule.returnText = iAnswers[i];
        rule.times = i + 1 == iAnswers.size() ? 0 : 1;
        m_Server.AddRule(rule);
      }
    }
    if (!iSubParts.empty()) {
      pdmserver::PdmRule rule;
      rule.operation = "invoke";
      rule.function = "synchronizeSubParts";
      rule.returnText = "<response><function name=\"synchronizeSubParts\">" + iSubParts + "</function></response>";
      m_Server.AddRule(rule);
    }
    m_Server.ClearReceived();
  }
  // The requests of the function the service received since the last answers were given.
  std::vector<std::string> Requests(const std::string& iFunction) {
    std::vector<std::string> texts;
    for (const auto& r : m_Server.Received()) {
      const std::string text = r.Part("request").value_or("");
      if (pdmserver::FunctionNameOf(text) == iFunction) texts.push_back(text);
    }
    return texts;
  }
  // One update of the product through a run, as the Update PDM command's run synchronizes it:
  // whether every transaction of the run succeeded.
  bool Update(const CATIProduct_var& ispProduct) {
    m_spRun = QKTUpdateRun::Create();
    EXPECT_EQ(S_OK, m_spRun->CreateSynchronization(CATBaseUnknown_var(ispProduct)));
    auto* pManager = dynamic_cast<QKTSynchronizePartManager*>(m_spRun->GetSynchronization().get());
    EXPECT_TRUE(pManager != nullptr);
    if (!pManager) return false;
    m_spManager = pManager;
    EXPECT_EQ(S_OK, pManager->StartProcessing());
    CATBoolean bAll = 7;
    EXPECT_EQ(S_OK, pManager->GetProcessingResult(&bAll));
    m_spRun.reset();
    m_spManager = NULL_var;
    return bAll == 1;
  }
  // The key the session index links to the part number as its part item, or "-".
  std::string PartOf(const std::string& iPn) {
    QKTIPdmNode_var spNode;
    if (FAILED(g_QKTLoadManager.GetPdmPartForPartNumber(iPn.c_str(), &spNode)) || !spNode) {
      CATError::CATCleanLastError();
      return "-";
    }
    return spNode->GetPdmKey().StdString();
  }
  std::string FileOf(const std::string& iPn) {
    QKTIPdmNode_var spNode;
    if (FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(iPn.c_str(), &spNode)) || !spNode) {
      CATError::CATCleanLastError();
      return "-";
    }
    return spNode->GetPdmKey().StdString();
  }

  pdmserver::PdmServer m_Server;
  QKTUpdateRunHandle m_spRun;
  CATBaseUnknown_var m_spManager;
  TSTUpdateUISeamScope m_UpdateSeam;
};

// A new part whose succeeded answer must be finalized: the part and its file are recorded in the
// session, and the next update of the part finds nothing to create.
TEST_F(SyncAnswerFinalizeTest, ASucceededAnswerIsFinalizedAndNothingIsCreatedTwice) {
  struct Case {
    const char* what;
    const char* pn;      // the part number the part has in CATIA
    const char* pdmPn;   // the part number of the PDM part the answer creates
    std::string more;    // further sections of the answer
  } cases[] = {
      // The PDM gives the part another part number; the answer lists its file under the part
      // number the request was written with.
      {"a renamed part with its referenced file", "OLD", "NEW", ""},
      // Entries the finalization does not need name items the PDM graph lacks.
      {"entries without their PDM items", "P2", "P2",
       "<additionalPdmObjsForSync>" + Entry("additionalPdmObjForSync", "EXISTING", "GONE-O", "Model") +
           "</additionalPdmObjsForSync><additionalPdmRelsForSync>" +
           Entry("additionalPdmRelForSync", "NEW_IN_TRANSACTION", "GONE-R", "PartDoc") + "</additionalPdmRelsForSync>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pn = c.pn, pdmPn = c.pdmPn, file = pn + ".CATPart";
    Write(file, "<Document type=\"CATPart\"><Product partNumber=\"" + pn + "\"/></Document>");
    CATIProduct_var spPart = Open(file);
    ASSERT_TRUE(!!spPart);
    Answers({Answer(CreatedItems(pdmPn, file) + CreatedRecords(pdmPn, pn) + c.more, "SUCCEEDED")});
    EXPECT_TRUE(Update(spPart)) << testing::PrintToString(InfoList());
    const std::vector<std::string> first = Requests("synchronizePart");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].find("<a name=\"CatiaPartNumber\">" + pn + "</a>"), std::string::npos) << first[0];
    // The product carries the PDM's part number; the session knows the part and its file.
    EXPECT_EQ(spPart->GetPartNumber().StdString(), pdmPn);
    EXPECT_EQ(PartOf(pdmPn), "P-" + pdmPn);
    EXPECT_EQ(FileOf(pdmPn), "F-" + pdmPn);
    // The next update of the part sends nothing: no part or file item is created again.
    m_Server.ClearReceived();
    EXPECT_TRUE(Update(spPart)) << testing::PrintToString(InfoList());
    EXPECT_TRUE(Requests("synchronizePart").empty());
    EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>());
  }
}

}  // namespace sync_answer_finalize_tests
}  // namespace
