// Whole synchronization transactions against the loopback PDM service in scripted mode, driven as
// the update of the PDM drives them (TSTSyncRound): the state built from the assembly, requests
// written and sent with the main product, answers merged and read, the server's demands answered,
// the transaction finalized. Each answer carries a PDM message, which lands on the main product
// and not in the information list.
#include "QKTChangeGate.h"
#include "QKTPdmMessage.h"
#include "TSTSyncRound.h"
#include "TransactionFixture.h"

namespace {

using transactiontest::O;
using transactiontest::TransactionTest;
using transactiontest::V;

// An entry of an answer's record.
std::string Entry(const std::string& iTag, const std::string& iStatus, const std::string& iKey = "",
                  const std::string& iClass = "Model") {
  std::string text = "<" + iTag + " pdmStatus=\"" + iStatus + "\">";
  if (!iKey.empty()) text += "<pdmNode><a name=\"Class\">" + iClass + "</a><a name=\"Key\">" + iKey + "</a></pdmNode>";
  return text + "</" + iTag + ">";
}
// The answer's record of the assembly's main file and of its bolt instance (non-BOM mode).
std::string MainFile(const std::string& iStatus, const std::string& iKey) {
  return "<mainPsnNodeForSync>" + Entry("mainFilePdmNodeForSync", iStatus, iKey, "Assembly") + "</mainPsnNodeForSync>";
}
std::string BoltItem(const std::string& iFileStatus, const std::string& iFileKey, const std::string& iRelStatus,
                     const std::string& iRelKey) {
  return "<auxPsnNodesForSync><auxPsnNodeForSync><psnInstanceInformation><catiaProperties>"
         "<a name=\"CatiaInstanceName\">Bolt.1</a></catiaProperties></psnInstanceInformation>" +
         Entry("auxFilePdmNodeForSync", iFileStatus, iFileKey) +
         Entry("structRelPdmNodeForSync", iRelStatus, iRelKey, "DocStruct") + "</auxPsnNodeForSync></auxPsnNodesForSync>";
}
// The answer's records of the referenced files: the assembly's and (non-BOM) the bolt's, with
// their nodes.
std::string RefFiles(bool ibWithBolt = true) {
  std::string text = "<refCatiaFileNodesForSync>";
  std::vector<std::pair<const char*, const char*>> files = {{"ASM", "F-ASM"}};
  if (ibWithBolt) files.emplace_back("BOLT", "F-BOLT");
  for (const auto& file : files)
    text += std::string("<refCatiaFileNodeForSync><psnNode><catiaProperties><a name=\"CatiaPartNumber\">") + file.first +
            "</a></catiaProperties></psnNode>" + Entry("filePdmObj", "NEW_IN_TRANSACTION", file.second) +
            "</refCatiaFileNodeForSync>";
  return text + "</refCatiaFileNodesForSync>";
}
// One answer: the PDM nodes it brings, its sections, its status and one PDM message naming it.
std::string Answer(const std::string& iNodes, const std::string& iSections, const std::string& iStatus) {
  return "<response><function name=\"synchronizePart\">" + iNodes + iSections + "<transactionStatus>" + iStatus +
         "</transactionStatus></function><pdmMessages><pdmMessage type=\"info\">" + iStatus +
         "</pdmMessage></pdmMessages></response>";
}
const char* const kDialog = "<dialogToUser pdmClass=\"Assembly\"><d><a name=\"Name\">proposed</a></d></dialogToUser>";

class SyncRoundTest : public TransactionTest {
 protected:
  // The synchronization runs here as an update runs it once it read what it sends: it holds the
  // proof of that read.
  QKTChangeGate::ReadMade m_UpdateRead{QKTChangeGate::UpdateFunctions()};
  // The server's successive answers to "synchronizePart", one request each.
  void Answers(const std::vector<std::string>& iAnswers) {
    for (const std::string& answer : iAnswers) {
      for (const char* operation : {"synchronizePart", "invoke"}) {
        pdmserver::PdmRule rule;
        rule.operation = operation;
        rule.function = "synchronizePart";
        rule.returnText = answer;
        rule.times = 1;
        m_Server.AddRule(rule);
      }
    }
  }
  // The texts of the PDM messages on the product.
  static std::vector<std::string> Messages(const CATIProduct_var& spProduct) {
    CATListValQKTPdmMessage Messages;
    std::vector<std::string> texts;
    QKTIPsnNode_var spPsn(spProduct);
    if (!spPsn || FAILED(spPsn->GetMessagesFromPdm(&Messages))) return {"<no messages>"};
    for (int i = 1; i <= Messages.Size(); ++i) {
      CATUnicodeString usText;
      QKTPdmMessageType Type;
      (void)Messages[i].GetMessage(&usText, &Type);  // a stored message always reads
      texts.push_back(usText.StdString());
    }
    return texts;
  }
  // The synchronizePart requests the service received.
  int SyncRequests() {
    int n = 0;
    for (const auto& r : m_Server.Received())
      if (r.operation == "synchronizePart" || r.Part("functionName").value_or("") == "synchronizePart") ++n;
    return n;
  }
};

TEST_F(SyncRoundTest, TransactionsRunToTheirEnd) {
  const std::string nodes = transactiontest::PdmNodes();
  const std::string created = MainFile("NEW_IN_TRANSACTION", "F-ASM") + BoltItem("NEW_IN_TRANSACTION", "F-BOLT",
                                                                                  "NEW_IN_TRANSACTION", "R-BOLT") +
                              RefFiles();
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    bool answerDialog;
    QKTTransactionStatus end;
    std::vector<const char*> requestHolds;  // per request sent, a text it holds ("" none)
    int dialogs, uploads, loginExpired;
    std::vector<std::string> messages;  // on the main product
    const char* fileAsm;                // what the session index links to "ASM" afterwards
    const char* instance;               // and to "ASM/Bolt.1"
  } cases[] = {
      {"succeeded at once",
       {Answer(nodes, created, "SUCCEEDED")},
       true, QKT_TRANSACTION_STATUS_SUCCEEDED, {"<partNumber>ASM</partNumber>"}, 0, 0, 0, {"SUCCEEDED"}, "F-ASM", "R-BOLT"},
      // The server asks for a create dialog; the answers travel, escaped once, in the next request.
      {"a dialog, then the answer",
       {Answer("", kDialog, "WORKING"), Answer(nodes, created, "SUCCEEDED")},
       true, QKT_TRANSACTION_STATUS_SUCCEEDED,
       {"", "<d><a name=\"Name\">given &amp; &lt;kept&gt;</a></d>"}, 1, 0, 0, {"WORKING", "SUCCEEDED"}, "F-ASM", "R-BOLT"},
      // The user cancels the dialog: one more request says so, and nothing is finalized.
      {"a dialog cancelled",
       {Answer("", kDialog, "WORKING"), Answer("", "", "CANCELLED_BY_USER")},
       false, QKT_TRANSACTION_STATUS_CANCELLED_BY_USER, {"", "pdmInfo=\"TRANSACTION_CANCELLED\""}, 1, 0, 0,
       {"WORKING", "CANCELLED_BY_USER"}, "-", "-"},
      // The server asks for the bolt's file: uploaded, its entry goes out new with the upload's node
      // and is indexed at the end.
      {"a file to upload",
       {Answer("", "<catiaFileToUpload>BOLT</catiaFileToUpload>", "WORKING"),
        Answer(nodes, MainFile("NEW_IN_TRANSACTION", "F-ASM") + RefFiles(), "SUCCEEDED")},
       true, QKT_TRANSACTION_STATUS_SUCCEEDED,
       {"", "<a name=\"Key\">F-BOLT</a>"}, 0, 1, 0, {"WORKING", "SUCCEEDED"}, "F-ASM", "-"},
      // The session ran out: the login is marked expired and nothing more is sent or read.
      {"session time-out",
       {Answer("", "", "FAILED_SESSIONTIMEOUT"), Answer(nodes, created, "SUCCEEDED")},
       true, QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT, {""}, 0, 0, 1, {"FAILED_SESSIONTIMEOUT"}, "-", "-"},
      {"failed",
       {Answer("", "", "FAILED")},
       true, QKT_TRANSACTION_STATUS_FAILED, {""}, 0, 0, 0, {"FAILED"}, "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    [&] {
      Session(false);
      OpenAssembly();
      m_Server.SetScript(pdmserver::PdmScript());
      m_Server.ClearReceived();
      TSTGlobalOnFrame::s_Entries.clear();
      Answers(c.answers);
      QKTSynchronizePartState State;
      HRESULT hr = State.BuildStructure(m_Root, CATIEditor_var());
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      TSTSyncRoundHooks Hooks;
      Hooks.answerDialog = [&](QKTSynchronizePartState& S) {
        if (!c.answerDialog) return false;
        CATListValCATUnicodeString Names, Values;
        Names.Append("Name");
        Values.Append("given & <kept>");
        return SUCCEEDED(S.SetDialogFromUserAttributes(Names, Values));
      };
      Hooks.uploadFile = [&](const CATIProduct_var& spProduct, QKTIPdmNode_var* pspFile) {
        EXPECT_EQ(spProduct->GetPartNumber().StdString(), "BOLT");
        // The upload registers the file: the PDM graph holds its node.
        Merge(transactiontest::PdmNodes());
        *pspFile = Pdm("F-BOLT");
        return S_OK;
      };
      TSTSyncRoundLog Log;
      hr = TSTRunSyncTransaction(State, Hooks, &Log);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
      ASSERT_EQ(S_OK, State.GetTransactionStatus(&Status, NULL));
      EXPECT_EQ(Status, c.end);
      ASSERT_EQ(Log.requests.size(), c.requestHolds.size());
      for (size_t i = 0; i < Log.requests.size(); ++i) {
        EXPECT_NE(Log.requests[i].find(c.requestHolds[i]), std::string::npos) << "request " << i << ": " << Log.requests[i];
      }
      EXPECT_EQ(SyncRequests(), static_cast<int>(c.requestHolds.size()));
      EXPECT_EQ(Log.dialogs, c.dialogs);
      EXPECT_EQ(Log.uploads, c.uploads);
      EXPECT_EQ(TSTGlobalOnFrame::Count("SetLoginExpired"), c.loginExpired);
      EXPECT_EQ(Messages(m_Root), c.messages);
      EXPECT_EQ(TSTGlobalOnFrame::Count("AddMessagesFromPdmToInfoListDialog"), 0);
      QKTIPdmNode_var spNode;
      EXPECT_EQ(KeyOf(g_QKTLoadManager.GetPdmFileForPartNumber("ASM", &spNode), spNode), c.fileAsm);
      QKTIPdmRelNode_var spRel;
      hr = g_QKTLoadManager.GetPdmRelationForInstance("ASM/Bolt.1", &spRel);
      EXPECT_EQ(KeyOf(hr, QKTIPdmNode_var(spRel)), c.instance);
    }();
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    ASSERT_EQ(S_OK, m_spGraph->Cleanup());
    g_QKTLoadManager.Init();
  }
}

}  // namespace

namespace {

// In BOM mode the finalization sends the product's changed children to the PDM through the
// external client; the next update of the unchanged product sends none.
TEST_F(SyncRoundTest, ChangedChildrenGoToThePdmOnceInBomMode) {
  Session(true);
  OpenAssembly();
  Merge(transactiontest::PdmNodes(O("P-NUT", "Part", V("CatiaPartNumber", "NUT"))));
  LoadPartStructure();
  for (const char* key : {"P-ASM", "P-NUT"}) {
    const HRESULT hr = g_QKTLoadManager.AddPartPdmItem(Pdm(key));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << key;
  }
  HRESULT hr = QKTIPsnNode_var(m_Root)->SaveCurrentChildInstanceInfoStrings();
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_TRUE(!!m_Root->AddProduct(Open("Nut.CATPart")));

  const std::string main = "<mainPsnNodeForSync>" + Entry("partPdmNodeForSync", "EXISTING", "P-ASM", "Part") +
                           Entry("mainFilePdmNodeForSync", "NEW_IN_TRANSACTION", "F-ASM", "Assembly") +
                           "</mainPsnNodeForSync>";
  const std::string succeeded = Answer("", main + RefFiles(false), "SUCCEEDED");
  m_Server.SetScript(pdmserver::PdmScript());
  Answers({succeeded, succeeded});
  pdmserver::PdmRule rule;
  rule.operation = "invoke";
  rule.function = "synchronizeSubParts";
  rule.returnText = "<response><function name=\"synchronizeSubParts\">" +
                    O("P-ASM", "Part", V("CatiaPartNumber", "ASM") + V("QktIsEditAllowed", "true")) +
                    O("P-NUT", "Part", V("CatiaPartNumber", "NUT")) +
                    PartRel("R-PN1", "P-ASM", "P-NUT", "NUT.1") + "</function></response>";
  m_Server.AddRule(rule);
  m_Server.ClearReceived();

  auto SubPartRequests = [&] {
    int n = 0;
    for (const auto& r : m_Server.Received())
      if (r.Part("functionName").value_or("") == "SynchronizeSubParts") ++n;
    return n;
  };
  for (int update = 1; update <= 2; ++update) {
    SCOPED_TRACE("update " + std::to_string(update));
    QKTSynchronizePartState State;
    hr = State.BuildStructure(m_Root, CATIEditor_var());
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    hr = TSTRunSyncTransaction(State, TSTSyncRoundHooks(), nullptr);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
    ASSERT_EQ(S_OK, State.GetTransactionStatus(&Status, NULL));
    EXPECT_EQ(Status, QKT_TRANSACTION_STATUS_SUCCEEDED);
    EXPECT_EQ(SubPartRequests(), 1) << "the sub-part request goes out once";
    CATListValCATUnicodeString Record;
    ASSERT_EQ(S_OK, g_QKTLoadManager.GetChildInstanceInfosAtLoad("ASM", &Record));
    EXPECT_EQ(Joined(Record), "ASM/Bolt.1 ASM/NUT.1");
  }
  QKTIPdmRelNode_var spRel;
  hr = g_QKTLoadManager.GetPdmRelationForInstance("ASM/NUT.1", &spRel);
  EXPECT_EQ(KeyOf(hr, QKTIPdmNode_var(spRel)), "R-PN1");
}

}  // namespace

namespace {

// A drawing group has no product to take the answers' PDM messages: they go to the information
// list, once each.
TEST_F(SyncRoundTest, ADrawingGroupsMessagesGoToTheInformationList) {
  Session(false);
  Write("Asm.CATDrawing", "<Document type=\"CATDrawing\"/>");
  CATDocument* pDrawing = nullptr;
  HRESULT hr = CATDocumentServices::OpenDocument((m_ExMap + "/Asm.CATDrawing").c_str(), pDrawing);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATIEditor_var spEditor(pDrawing);
  ASSERT_TRUE(!!spEditor);
  m_Server.SetScript(pdmserver::PdmScript());
  Answers({Answer("", "", "WORKING"), Answer("", "", "SUCCEEDED")});
  TSTGlobalOnFrame::s_Entries.clear();
  QKTSynchronizePartState State;
  hr = State.BuildStructure(CATIProduct_var(), spEditor);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // The exchange is what is looked at here, whatever the first status would ask of the user.
  State.SetTransactionStatus(QKT_TRANSACTION_STATUS_WORKING);
  TSTSyncRoundLog Log;
  hr = TSTRunSyncTransaction(State, TSTSyncRoundHooks(), &Log);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
  ASSERT_EQ(S_OK, State.GetTransactionStatus(&Status, NULL));
  EXPECT_EQ(Status, QKT_TRANSACTION_STATUS_SUCCEEDED);
  EXPECT_EQ(Log.requests.size(), 2u);
  EXPECT_EQ(TSTGlobalOnFrame::Count("AddMessagesFromPdmToInfoListDialog"), 2);
}

}  // namespace
