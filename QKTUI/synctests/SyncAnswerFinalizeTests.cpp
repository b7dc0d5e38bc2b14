// Synchronizing updates whose succeeded answers must reach the finalization and leave a state
// from which the next update sends exactly what is still to be sent: updates through the update
// run's synchronization against the loopback PDM service with scripted answers, in BOM mode.
#include <algorithm>
#include <cstdlib>
#include <memory>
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
#include "SyncServiceFixture.h"
#include "TSTBuildPaths.h"
#include "TSTGraphResponses.h"
#include "TSTLoopbackLogin.h"
#include "TSTShownBoxes.h"
#include "TSTTexts.h"
#include "TSTUpdateUISeam.h"

namespace {
namespace sync_answer_finalize_tests {

using synctest::SyncTest;
using tst::O;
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
// A relation of an answer with the attributes a request writes of it.
std::string Rel(const std::string& iKey, const std::string& iClass, const std::string& iLeft, const std::string& iRight,
                const std::string& iRightClass, const std::string& iInfo = "") {
  return "<r>" + tst::A("Key", iKey) + tst::A("Class", iClass) + tst::A("Left", iLeft) + tst::A("Right", iRight) +
         tst::A("LeftClass", "Part") + tst::A("Class1", "Part") + tst::A("Class2", iRightClass) + tst::Info(iInfo) +
         "</r>";
}
// The part item and the file item of a new part as its transaction creates them, related.
std::string CreatedItems(const std::string& iPdmPn, const std::string& iFile) {
  return O("P-" + iPdmPn, "Leaf", V("CatiaPartNumber", iPdmPn) + V("QktIsEditAllowed", "true")) +
         O("F-" + iPdmPn, "Model",
           V("CatiaFileName", iFile) + V("CatiaPartNumber", iPdmPn) + V("QktPdmFileObjInfo", iPdmPn + "/Model") +
               V("QktIsEditAllowed", "true")) +
         Rel("R-PD-" + iPdmPn, "PartDoc", "P-" + iPdmPn, "F-" + iPdmPn, "Model");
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

class SyncAnswerFinalizeTest : public synctest::SyncServiceTest {
 protected:
  void SetUp() override {
    SyncServiceTest::SetUp();
    if (HasFatalFailure()) return;
    Session(true);
  }
  void TearDown() override {
    m_spRun.reset();
    m_spManager = NULL_var;
    SyncServiceTest::TearDown();
  }

  // The service's answers to "synchronizePart", each once, the last for ever; to the read of the
  // lines below the assembly; and to the sub-part request, when given.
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
    // The read of the lines below the group's assembly just before its first request: nothing
    // another session changed.
    for (const char* operation : {"invoke", "getFilteredModelsForPartSet"}) {
      pdmserver::PdmRule rule;
      rule.operation = operation;
      rule.function = "getFilteredModelsForPartSet";
      rule.returnText = "<response><function name=\"getFilteredModelsForPartSet\"></function></response>";
      m_Server.AddRule(rule);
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

// A product the user may not edit in the PDM: the removal of a child is held back by the
// sub-part exchange and named in the information list, stays pending through the finalization,
// and goes out with the next update once the right is granted.
TEST_F(SyncAnswerFinalizeTest, AHeldBackRemovalStaysPendingUntilItIsSent) {
  Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
  Write("Asm.CATProduct",
        "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
        "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
        "<Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/></Product></Document>");
  CATIProduct_var spAsm = Open("Asm.CATProduct");
  ASSERT_TRUE(!!spAsm);
  // As a load of the structure leaves it: the parts, the assembly's file, the relations that
  // place the bolts, the record of the children.
  auto Placement = [](const std::string& iKey, const std::string& iName) {
    return Rel(iKey, "PartStruct", "P-ASM", "P-BOLT", "Leaf",
               V("CatiaInstanceName", iName) + V("OrigCatiaInstanceName", iName) + V("CatiaMatrix11", "1"));
  };
  auto Assembly = [](const char* iEditAllowed) {
    return O("P-ASM", "Part", V("CatiaPartNumber", "ASM") + V("QktIsEditAllowed", iEditAllowed));
  };
  auto File = [](const std::string& iPn, const std::string& iFile, const std::string& iClass) {
    return O("F-" + iPn, iClass,
             V("CatiaFileName", iFile) + V("CatiaPartNumber", iPn) +
                 V("QktPdmFileObjInfo", iFile.substr(0, iFile.find('.')) + "/" + iClass)) +
           Rel("R-PD-" + iPn, "PartDoc", "P-" + iPn, "F-" + iPn, iClass);
  };
  Merge(Assembly("false") + O("P-BOLT", "Leaf", V("CatiaPartNumber", "BOLT")) +
        File("ASM", "Asm.CATProduct", "Assembly") + File("BOLT", "Bolt.CATPart", "Model") +
        Placement("R-B1", "Bolt.1") + Placement("R-B2", "Bolt.2"));
  std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(spAsm->GetChildren());
  ASSERT_TRUE(pChildren && pChildren->Size() == 2);
  CATIProduct_var spBolt = CATIProduct_var((*pChildren)[1])->GetReferenceProduct();
  HRESULT hr = S_OK;
  for (const auto& item : {std::make_pair("ASM", spAsm), std::make_pair("BOLT", spBolt)}) {
    const std::string pn = item.first;
    CATIProduct_var spProduct = item.second;
    hr = g_QKTLoadManager.AddPartPdmItem(Pdm("P-" + pn));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << pn;
    hr = g_QKTLoadManager.AddCatiaFilePdmItem(Pdm("F-" + pn), &spProduct, pn.c_str(), Pdm("P-" + pn));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << pn;
  }
  for (int i = 1; i <= 2; ++i) {
    hr = g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(Pdm("R-B" + std::to_string(i))),
                                                  CATIProduct_var((*pChildren)[i]));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  hr = QKTIPsnNode_var(spAsm)->SaveCurrentChildInstanceInfoStrings();
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_EQ(S_OK, spAsm->RemoveProduct(CATIProduct_var((*pChildren)[2])));
  pChildren.reset();

  const std::string kept = "<mainPsnNodeForSync>" + Entry("partPdmNodeForSync", "EXISTING", "P-ASM", "Part") +
                           Entry("mainFilePdmNodeForSync", "EXISTING", "F-ASM", "Assembly") + "</mainPsnNodeForSync>";
  // No edit right: the transaction succeeds, the removal is not sent and the user is told.
  Answers({Answer(kept, "SUCCEEDED")});
  EXPECT_TRUE(Update(spAsm)) << testing::PrintToString(InfoList());
  EXPECT_EQ(Requests("synchronizePart").size(), 1u);
  EXPECT_TRUE(Requests("synchronizeSubParts").empty());
  const std::vector<std::string> lines = InfoList();
  EXPECT_EQ(TSTCountLinesHolding(lines, "removed instances were not sent for deletion: Bolt.2"), 1u)
      << testing::PrintToString(lines);

  // The right is granted (the next answer brings the part anew): the removal goes out.
  Answers({Answer(Assembly("true") + kept, "SUCCEEDED")}, Assembly("true"));
  EXPECT_TRUE(Update(spAsm)) << testing::PrintToString(InfoList());
  EXPECT_EQ(Requests("synchronizePart").size(), 1u);
  const std::vector<std::string> subParts = Requests("synchronizeSubParts");
  ASSERT_EQ(subParts.size(), 1u);
  const std::string children = subParts[0].substr(subParts[0].find("<children>"));
  EXPECT_NE(children.find("<r action=\"delete\" relationType=\"single\"><a name=\"Key\">R-B2</a>"), std::string::npos)
      << children;
  EXPECT_EQ(children.find("R-B1"), std::string::npos) << children;
  CATListValCATUnicodeString Record;
  ASSERT_EQ(S_OK, g_QKTLoadManager.GetChildInstanceInfosAtLoad("ASM", &Record));
  ASSERT_EQ(Record.Size(), 1);
  EXPECT_EQ(Record[1].StdString(), "ASM/Bolt.1");
  // Sent once: the update after it has nothing more to send.
  Answers({Answer(kept, "SUCCEEDED")});
  EXPECT_TRUE(Update(spAsm)) << testing::PrintToString(InfoList());
  EXPECT_TRUE(Requests("synchronizePart").empty());
  EXPECT_TRUE(Requests("synchronizeSubParts").empty());
}

}  // namespace sync_answer_finalize_tests
}  // namespace
