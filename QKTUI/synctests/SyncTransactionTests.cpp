// The synchronizing update's transactions against the loopback PDM service with scripted
// "synchronizePart" answers, driven through an update run as the Update PDM command drives them:
// success at once, a failure (the general update error), a session time-out (told once, with the
// relogin question, never as the general error), a server that keeps the transaction working
// (stopped after a bounded number of exchanges), a create dialog the user answers or cancels
// through the run, a waiting synchronization whose dialog goes away (nothing leaks), and a
// failure on this side (shown with its cause, the transaction cancelled on the server).
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "CATDialogDriver.h"
#include "TSTBuildPaths.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTFailureChecks.h"
#include "QKTICommunicationServices.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaManager.h"
#include "QKTSynchronizePartManager.h"
#include "QKTUpdateRun.h"
#include "SyncServiceFixture.h"
#include "TSTDialogSeams.h"
#include "TSTLoopbackLogin.h"
#include "TSTShownBoxes.h"
#include "TSTUpdateUISeam.h"

class QKTSynchronizePartManagerTestAccess {
 public:
  static HRESULT LastTaskResult(QKTSynchronizePartManager* ipManager) { return ipManager->m_LastTaskResult; }
};

namespace {

using synctest::SyncTest;

// The bound of a transaction's exchanges in these tests.
const int kMaxExchanges = 5;

std::string Answer(const std::string& iSections, const std::string& iStatus) {
  return "<response><function name=\"synchronizePart\">" + iSections + "<transactionStatus>" + iStatus +
         "</transactionStatus></function></response>";
}
// The answer that ends the bolt's transaction: its file item created.
std::string Created(const std::string& iPn) {
  const std::string entry =
      "<mainFilePdmNodeForSync pdmStatus=\"NEW_IN_TRANSACTION\"><pdmNode><a name=\"Class\">Model</a>"
      "<a name=\"Key\">F-" + iPn + "</a></pdmNode></mainFilePdmNodeForSync>";
  return "<o><a name=\"Key\">F-" + iPn + "</a><a name=\"Class\">Model</a><a name=\"QktInfo\" type=\"GenericNameValueList\">"
         "<v name=\"CatiaFileName\">" + iPn + ".CATPart</v><v name=\"CatiaPartNumber\">" + iPn + "</v>"
         "<v name=\"QktPdmFileObjInfo\">" + iPn + "/Model</v></a></o>"
         "<mainPsnNodeForSync>" + entry + "</mainPsnNodeForSync>"
         "<refCatiaFileNodesForSync><refCatiaFileNodeForSync><psnNode><catiaProperties>"
         "<a name=\"CatiaPartNumber\">" + iPn + "</a></catiaProperties></psnNode><filePdmObj pdmStatus=\"NEW_IN_TRANSACTION\">"
         "<pdmNode><a name=\"Class\">Model</a><a name=\"Key\">F-" + iPn + "</a></pdmNode></filePdmObj>"
         "</refCatiaFileNodeForSync></refCatiaFileNodesForSync>";
}
std::string AskClassAndFile(const std::string& iPn) {
  return "<dialogToUser pdmClass=\"Part\"><d><a name=\"Name\">proposed</a></d></dialogToUser>"
         "<catiaFileToUpload>" + iPn + "</catiaFileToUpload>";
}
std::string AskFile(const std::string& iPn) { return "<catiaFileToUpload>" + iPn + "</catiaFileToUpload>"; }

class SyncTransactionTest : public synctest::SyncServiceTest {
 protected:
  void SetUp() override {
    SyncServiceTest::SetUp();
    if (HasFatalFailure()) return;
    SetEnv("QKT_SYNC_MAX_EXCHANGES", std::to_string(kMaxExchanges));
    Session(false);
  }
  // A new part of that part number, opened in the session.
  void NewPart(const std::string& iPn) {
    Write(iPn + ".CATPart", "<Document type=\"CATPart\"><Product partNumber=\"" + iPn + "\"/></Document>");
    m_spBolt = Open(iPn + ".CATPart");
    ASSERT_TRUE(!!m_spBolt);
  }
  void TearDown() override {
    m_spRun.reset();
    m_spManager = NULL_var;
    m_spBolt = NULL_var;
    SyncServiceTest::TearDown();
  }
  // The server's successive answers to "synchronizePart" (each once; times 0: for ever).
  void Answers(const std::string& iPn, const std::vector<std::string>& iAnswers, int iTimes = 1) {
    m_Server.SetScript(pdmserver::PdmScript());
    for (const std::string& answer : iAnswers) {
      for (const char* operation : {"synchronizePart", "invoke"}) {
        pdmserver::PdmRule rule;
        rule.operation = operation;
        rule.function = "synchronizePart";
        rule.returnText = answer;
        rule.times = iTimes;
        m_Server.AddRule(rule);
      }
    }
    pdmserver::PdmRule create;
    create.operation = "createItem";
    create.returnText =
        "<response><function name=\"createItem\"><o><a name=\"Key\">F-" + iPn + "</a><a name=\"Class\">Model</a>"
        "<a name=\"QktInfo\" type=\"GenericNameValueList\">" +
        (m_bCreatedFileNamed ? "<v name=\"CatiaFileName\">" + iPn + ".CATPart</v>" : std::string()) +
        "<v name=\"CatiaPartNumber\">" + iPn + "</v><v name=\"QktPdmFileObjInfo\">" + iPn +
        "/Model</v></a></o></function></response>";
    m_Server.AddRule(create);
  }
  // The synchronizePart requests received, in order.
  std::vector<std::string> SyncRequests() {
    std::vector<std::string> requests;
    for (const auto& r : m_Server.Received())
      if (r.operation == "synchronizePart" || r.Part("functionName").value_or("") == "synchronizePart")
        requests.push_back(r.Part("request").value_or(""));
    return requests;
  }
  int Received(const char* iFunction) {
    int n = 0;
    for (const auto& r : m_Server.Received())
      if (r.operation == iFunction || r.Part("functionName").value_or("") == iFunction) ++n;
    return n;
  }
  // A run whose synchronization works on the bolt.
  QKTSynchronizePartManager* StartRun() {
    m_spRun = QKTUpdateRun::Create();
    EXPECT_EQ(S_OK, m_spRun->CreateSynchronization(CATBaseUnknown_var(m_spBolt)));
    auto* pManager = dynamic_cast<QKTSynchronizePartManager*>(m_spRun->GetSynchronization().get());
    EXPECT_TRUE(pManager != nullptr);
    // The run may drop its synchronization when it ends; the test reads the manager afterwards.
    m_spManager = pManager;
    return pManager;
  }

  bool m_bCreatedFileNamed = true;  // the createItem answer names the item's CATIA file
  CATIProduct_var m_spBolt;
  QKTUpdateRunHandle m_spRun;
  CATBaseUnknown_var m_spManager;
  TSTUpdateUISeamScope m_UpdateSeam;
};

// The statuses that end a transaction without the user.
TEST_F(SyncTransactionTest, StatusesEndTheTransaction) {
  const struct {
    const char* what;
    std::vector<std::string> answers;
    int times;
    int requests;                   // synchronizePart requests sent
    CATBoolean allSuccessful;
    const char* messageId;          // of the task's result ("" : success)
    std::vector<std::string> boxes;  // shown, in order
    const char* listed = "";         // a line the information list holds afterwards
  } rows[] = {
      {"succeeded at once", {Answer(Created("P1"), "SUCCEEDED")}, 1, 1, 1, "", {}},
      {"failed", {Answer("", "FAILED")}, 1, 1, 0, "QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082", {}},
      {"session time-out", {Answer("", "FAILED_SESSIONTIMEOUT")}, 1, 1, 0, "QKTMessageUtil.Timeout_1005",
       {"1116"}},
      {"an upload, then success", {Answer(AskFile("P4"), "WORKING"), Answer(Created("P4"), "SUCCEEDED")}, 1, 2, 1, "",
       {}},
      // Stopped on this side, the transaction is cancelled on the server with one more request.
      {"working for ever", {Answer(AskFile("P5"), "WORKING")}, 0, kMaxExchanges + 1, 0,
       "QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082", {}},
      // The PDM's reason reaches the user without an update dialog that shows the product's row.
      {"refused with its reason",
       {"<response><function name=\"synchronizePart\"><transactionStatus>FAILED</transactionStatus></function>"
        "<pdmMessages><pdmMessage type=\"ERROR\">The item number \"P6\" is taken.</pdmMessage></pdmMessages></response>"},
       1, 1, 0, "QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082", {}, "PDM error: The item number \"P6\" is taken."},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string pn = "P" + std::to_string(++n);
    NewPart(pn);
    Answers(pn, row.answers, row.times);
    m_Server.ClearReceived();
    CATDialogDriver::Reset();
    for (size_t i = 0; i < row.boxes.size(); ++i) CATDialogDriver::QueueAnswer(1);
    QKTSynchronizePartManager* pManager = StartRun();
    ASSERT_TRUE(pManager != nullptr);
    EXPECT_EQ(S_OK, pManager->StartProcessing());
    const HRESULT hr = QKTSynchronizePartManagerTestAccess::LastTaskResult(pManager);
    if (*row.messageId) {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_EQ(AttachedMessageId(hr), row.messageId) << AttachedMessage(hr);
    } else {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    }
    CATBoolean bAll = 7, bWaiting = 7;
    EXPECT_EQ(S_OK, pManager->GetProcessingResult(&bAll));
    EXPECT_EQ(bAll, row.allSuccessful);
    EXPECT_EQ(S_OK, pManager->IsWaitingForUser(&bWaiting));
    EXPECT_EQ(bWaiting, 0);
    EXPECT_EQ(Received("synchronizePart"),
              row.requests);
    std::vector<std::string> boxes = TSTShownBoxIds();
    EXPECT_EQ(boxes, row.boxes);
    if (*row.listed) {
      EXPECT_THAT(InfoList(), ::testing::Contains(std::string(row.listed)));
    }
    // The relogin question of the login's expiry, once for a time-out.
    EXPECT_EQ(tstseams::Count("LoginExpired"), std::string(row.messageId) == "QKTMessageUtil.Timeout_1005" ? 1 : 0);
    tstseams::g_Calls.clear();
    EXPECT_EQ(tstupdateui::Count("OpenSyncClassAttrsDialog"), 0);
    m_spRun.reset();
    // The session of a time-out is gone: the next row logs in again.
    if (std::string(row.what) == "session time-out") {
      ASSERT_EQ(QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en"), S_OK);
      Session(false);
    }
  }
}

// A create dialog for a new part and its file: the synchronization waits; the dialog's answer
// through the run uploads the file and sends the next request; a cancel sends the cancelled
// request and ends with "Action Cancelled"; a run that has ended refuses both.
TEST_F(SyncTransactionTest, TheUserAnswersOrCancelsThroughTheRun) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "answer");
    const std::string pn = cancel ? "PC" : "PA";
    NewPart(pn);
    Answers(pn, {Answer(AskClassAndFile(pn), "WORKING"),
                 Answer(cancel ? "" : Created(pn), cancel ? "CANCELLED_BY_USER" : "SUCCEEDED")});
    m_Server.ClearReceived();
    tstupdateui::g_Calls.clear();
    QKTSynchronizePartManager* pManager = StartRun();
    ASSERT_TRUE(pManager != nullptr);
    EXPECT_EQ(S_OK, pManager->StartProcessing());
    CATBoolean bWaiting = 0, bAll = 7;
    EXPECT_EQ(S_OK, pManager->IsWaitingForUser(&bWaiting));
    EXPECT_EQ(bWaiting, 1);
    EXPECT_EQ(tstupdateui::Count("OpenSyncClassAttrsDialog"), 1);
    EXPECT_EQ(tstupdateui::g_SyncRequest.m_usPdmClassName.StdString(), "Part");
    EXPECT_TRUE(tstupdateui::g_Run == m_spRun);
    EXPECT_EQ(Received("synchronizePart"), 1);
    HRESULT hr = S_OK;
    CATDialogDriver::Reset();
    // Finished after the wait, the update starts again on the run and finds nothing to upload.
    if (!cancel) CATDialogDriver::QueueAnswer(1);
    if (cancel) {
      hr = tstupdateui::CancelSync();
    } else {
      CATListValCATUnicodeString Names, Values;
      Names.Append("Name");
      Values.Append("Bolt & <M8>");
      hr = tstupdateui::AnswerSync(Names, Values);
    }
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Received("synchronizePart"), 2);
    EXPECT_EQ(Received("createItem"), cancel ? 0 : 1);
    EXPECT_EQ(S_OK, pManager->IsWaitingForUser(&bWaiting));
    EXPECT_EQ(bWaiting, 0);
    EXPECT_EQ(S_OK, pManager->GetProcessingResult(&bAll));
    EXPECT_EQ(bAll, cancel ? 0 : 1);
    EXPECT_EQ(TSTShownBoxIds(), cancel ? std::vector<std::string>() : std::vector<std::string>({"1022"}));
    if (cancel) {
      const std::vector<std::string> lines = InfoList();
      EXPECT_NE(std::find(lines.begin(), lines.end(), "Action Cancelled"), lines.end());
    }
    // The run has ended: the dialog's calls are refused and nothing is sent.
    m_spRun->End();
    m_Server.ClearReceived();
    EXPECT_TRUE(FAILED(m_spRun->ContinueProcessing()));
    EXPECT_TRUE(FAILED(m_spRun->CancelCurrentTransaction()));
    EXPECT_EQ(Received("synchronizePart"), 0);
    tstupdateui::DestroyDialog();
    m_spRun.reset();
    m_spManager = NULL_var;
  }
}

// A waiting synchronization whose dialog goes away: the run and its manager go with the last
// handle (the sanitizer build checks that nothing is left).
TEST_F(SyncTransactionTest, AWaitingSynchronizationWhoseDialogGoesAway) {
  NewPart("PW");
  Answers("PW", {Answer(AskClassAndFile("PW"), "WORKING")});
  QKTSynchronizePartManager* pManager = StartRun();
  ASSERT_TRUE(pManager != nullptr);
  EXPECT_EQ(S_OK, pManager->StartProcessing());
  CATBoolean bWaiting = 0;
  EXPECT_EQ(S_OK, pManager->IsWaitingForUser(&bWaiting));
  EXPECT_EQ(bWaiting, 1);
  std::weak_ptr<QKTUpdateRun> watch = m_spRun;
  m_spRun.reset();
  EXPECT_FALSE(watch.expired());  // the dialog keeps the run
  tstupdateui::DestroyDialog();
  EXPECT_TRUE(watch.expired());
}

// A transaction that fails on this side: the user reads what stopped it before the general
// update error, and a server that still holds the transaction gets its cancellation. Here the
// server names a file item without its CATIA file, once in answer to the registration of the
// new part's file (the transaction is still open), once in its final answer (it has committed).
TEST_F(SyncTransactionTest, AFailureOnThisSideIsShownWithItsCauseAndCancelledOnTheServer) {
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "in the final answer" : "in the registration");
    const std::string pn = committed ? "PG" : "PF";
    NewPart(pn);
    m_bCreatedFileNamed = committed;
    std::string created = Created(pn);
    if (committed) created.replace(created.find("<v name=\"CatiaFileName\">"), std::string("<v name=\"CatiaFileName\">" + pn + ".CATPart</v>").size(), "");
    Answers(pn, committed ? std::vector<std::string>{Answer(created, "SUCCEEDED")}
                          : std::vector<std::string>{Answer(AskFile(pn), "WORKING"), Answer("", "CANCELLED_BY_USER")});
    m_Server.ClearReceived();
    QKTSynchronizePartManager* pManager = StartRun();
    ASSERT_TRUE(pManager != nullptr);
    EXPECT_EQ(S_OK, pManager->StartProcessing());
    const HRESULT hr = QKTSynchronizePartManagerTestAccess::LastTaskResult(pManager);
    EXPECT_EQ(AttachedMessageId(hr), "QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082");
    CATBoolean bAll = 7;
    EXPECT_EQ(S_OK, pManager->GetProcessingResult(&bAll));
    EXPECT_EQ(bAll, 0);
    const std::vector<std::string> requests = SyncRequests();
    ASSERT_EQ(requests.size(), committed ? 1u : 2u);
    EXPECT_EQ(requests[0].find("TRANSACTION_CANCELLED"), std::string::npos);
    if (!committed) {
      EXPECT_EQ(Received("createItem"), 1);
      EXPECT_NE(requests[1].find("<dialogFromUser pdmInfo=\"TRANSACTION_CANCELLED\""), std::string::npos) << requests[1];
    }
    EXPECT_THAT(InfoList(), ::testing::Contains(::testing::HasSubstr("the condition bIsCatiaFile does not hold")));
    QKTIGlobal_var spIGlobal;
    QKTInfoListDialog* pDialog = nullptr;
    if (SUCCEEDED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) && !!spIGlobal &&
        SUCCEEDED(spIGlobal->GetInfoListDialogPtr(&pDialog, 0)) && pDialog)
      pDialog->Empty();  // the next row starts with an empty list
    m_spRun.reset();
    m_spManager = NULL_var;
    tstseams::g_Calls.clear();
  }
}

// A file item the add-in creates itself (the server asked for the upload): the next request names
// it in the record of the document's file as well as in the product's record, and the
// transaction ends whole even when the final answer names no file item for that record.
TEST_F(SyncTransactionTest, AFileItemCreatedOnThisSideReachesTheRecordOfTheDocumentsFile) {
  const std::string pn = "PR";
  NewPart(pn);
  std::string created = Created(pn);
  const std::string named = "<filePdmObj pdmStatus=\"NEW_IN_TRANSACTION\"><pdmNode><a name=\"Class\">Model</a><a name=\"Key\">F-" +
                            pn + "</a></pdmNode></filePdmObj>";
  ASSERT_NE(created.find(named), std::string::npos);
  created.replace(created.find(named), named.size(), "<filePdmObj pdmStatus=\"NOT_IN_PDM\"/>");
  Answers(pn, {Answer(AskFile(pn), "WORKING"), Answer(created, "SUCCEEDED")});
  m_Server.ClearReceived();
  QKTSynchronizePartManager* pManager = StartRun();
  ASSERT_TRUE(pManager != nullptr);
  EXPECT_EQ(S_OK, pManager->StartProcessing());
  EXPECT_EQ(Received("createItem"), 1);
  const std::vector<std::string> requests = SyncRequests();
  ASSERT_GE(requests.size(), 2u);
  const std::string& second = requests[1];
  const size_t ref = second.find("<refCatiaFileNodeForSync>");
  ASSERT_NE(ref, std::string::npos) << second;
  const std::string record = second.substr(ref, second.find("</refCatiaFileNodeForSync>", ref) - ref);
  EXPECT_THAT(record, ::testing::HasSubstr("pdmStatus=\"NEW_IN_TRANSACTION\"")) << record;
  EXPECT_THAT(record, ::testing::HasSubstr("F-" + pn)) << record;
  CATBoolean bAll = 7;
  EXPECT_EQ(S_OK, pManager->GetProcessingResult(&bAll));
  EXPECT_EQ(bAll, 1);
  EXPECT_EQ(QKTSynchronizePartManagerTestAccess::LastTaskResult(pManager), S_OK);
  EXPECT_THAT(InfoList(), ::testing::IsEmpty());
}

}  // namespace
