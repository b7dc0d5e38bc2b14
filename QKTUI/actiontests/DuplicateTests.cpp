// The duplicate command on stand-in documents whose products carry the product-extension doubles
// of the update's tests: what it checks before anything changes, the new identity it gives the
// object, the source it records and the update run it starts; a run that cannot start takes
// the changes back. The PDM is the loopback service in its scripted mode, logged in through the
// communication component: it answers the count of the files of the copy's name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "FileTestSupport.h"
#include "CATFrmPick.h"
#include "PdmServer.h"
#include "QKTActionCmds.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaManager.h"
#include "QKTXmlUtil.h"
#include "TSTLoadManagerDoubles.h"
#include "TSTLoopbackLogin.h"
#include "TSTSchema.h"
#include "TSTShownBoxes.h"
#include "UpdateTestSupport.h"

extern "C" CATBaseUnknown* fctCreateQKTDuplicateCmd(void* ipArgument);

namespace {

// The synchronization of a started run: the root it was made on; creating it fails on demand.
struct DupSyncRecord {
  bool fail = false;
  bool waits = false;  // the synchronization waits for the user; the test holds the run
  QKTUpdateRunHandle run;
  std::vector<std::string> roots;  // part numbers of the roots, one per synchronization made
  // The duplicate record and the post-update flag as the run found them when it synchronized.
  QKTIPdmNode_var part, file;
  unsigned char bDelete = 0, bPostUpdate = 1;
  // The user's answer to the waiting synchronization: the continuation fails with this user
  // message, or (null) the user cancelled and the transaction stopped.
  const char* continueFailsWith = nullptr;
};
DupSyncRecord g_DupSync;

class DupSync : public QKTUpdateRunSynchronization {
 public:
  explicit DupSync(bool ibWaits) : m_bWaits(ibWaits) {}
  HRESULT CheckIfPsnStructureIsValidForSynchronize(CATBoolean* pbValid, CATBoolean) override {
    *pbValid = TRUE;
    return S_OK;
  }
  HRESULT StartProcessing() override { return S_OK; }
  HRESULT ContinueProcessing() override {
    m_bWaits = false;
    m_bContinued = true;
    if (g_DupSync.continueFailsWith)
      return CATError::GetReturn(2, new QKTError(g_DupSync.continueFailsWith, "QKTUserMessages"), NULL, __FILE__,
                                 __LINE__);
    return S_OK;
  }
  HRESULT IsWaitingForUser(CATBoolean* pb) override {
    *pb = m_bWaits ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT GetProcessingResult(CATBoolean* pb) override {
    *pb = m_bContinued ? FALSE : TRUE;  // a continuation here always stops short of the end
    return S_OK;
  }
  HRESULT SetDialogFromUserAttributes(const CATListValCATUnicodeString&, const CATListValCATUnicodeString&) override {
    return S_OK;
  }
  HRESULT CancelCurrentTransaction() override { return S_OK; }
  HRESULT GetCurrentSynchronizePartStatePtr(QKTSynchronizePartState** pp) override {
    *pp = nullptr;
    return S_OK;
  }
  HRESULT GetPsnRootNode(CATBaseUnknown_var* psp) override {
    *psp = NULL_var;
    return S_OK;
  }

 private:
  bool m_bWaits;
  bool m_bContinued = false;
};

HRESULT CreateDupSync(const QKTUpdateRunHandle& iRun, const CATBaseUnknown_var& iRoot,
                      std::shared_ptr<QKTUpdateRunSynchronization>* opSync) {
  CATIProduct_var spRoot(iRoot);
  g_DupSync.roots.push_back(!!spRoot ? spRoot->GetPartNumber().StdString() : "-");
  QKTIPdmNode_var spTarget;
  (void)QKTGlobVarsUtil::GetPdmNodesForDuplicate(&g_DupSync.part, &g_DupSync.file, &spTarget, &g_DupSync.bDelete);
  (void)QKTGlobVarsUtil::GetPerformPostUpdateActions(&g_DupSync.bPostUpdate);
  if (g_DupSync.fail) return QKTReturnAssertionFailed("synchronization made", __LINE__, __FILE__);
  // A waiting synchronization is held by the dialog it opened; here the test holds its run.
  if (g_DupSync.waits) g_DupSync.run = iRun;
  *opSync = std::make_shared<DupSync>(g_DupSync.waits);
  return S_OK;
}

// Runs the command's Execute from the frame's hook, to keep its result.
HRESULT g_DupResult = S_OK;
HRESULT DupRunExecute(QKTCmd* iCmd, unsigned char* obDiverted) {
  g_DupResult = iCmd->Execute();
  if (FAILED(g_DupResult)) iCmd->RequestDelayedDestruction();
  *obDiverted = 1;
  return S_OK;
}

class DuplicateTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    // The schema names the PDM's file-name attribute: the command asks the PDM for the copy's name.
    const std::string schema = tst::PointSchemaAt(
        tst::TestSchema(tst::StdSchemaHead(),
                        "<sessionSettings><queryMode name=\"listViewWindow\"/></sessionSettings>"
                        "<attribute name=\"file_name\" isFileName=\"true\"/><form name=\"Login\"/>"),
        m_Server.Port(), false);
    ASSERT_TRUE(WriteTextFile(m_xmap.File("schema.xml"), schema));
    SetEnv("QKT_SCHEMA_FILE", m_xmap.File("schema.xml"));
    GlobalSchemaManager.Empty();
    const HRESULT hrInfo = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en");
    ASSERT_EQ(hrInfo, S_OK) << AttachedMessage(hrInfo);
    ASSERT_TRUE(TSTLogInAtLoopback(m_Server));
    // The PDM holds no file of any name the tests ask about, unless a test says otherwise.
    AnswerCount("", "0");
    g_DupSync = DupSyncRecord();
    m_PreviousSync = QKTUpdateRun::SetSynchronizationCreator(&CreateDupSync);
    m_PreviousHook = QKTCmd::SetPreExecuteHook(&DupRunExecute);
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    if (!CATFrmLayout::GetCurrentLayout()) CATFrmLayout::CreateLayout();
  }
  void TearDown() override {
    CATCommand::ProcessEndOfEvent();
    QKTCmd::SetPreExecuteHook(m_PreviousHook);
    QKTUpdateRun::SetSynchronizationCreator(m_PreviousSync);
    CATFrmLayout::DeleteLayout();
    m_Server.Stop();
    UpdateTest::TearDown();
  }
  // The PDM's answer to the count of the files named iFileName (any name when empty: the rule
  // the service takes last).
  void AnswerCount(const std::string& iFileName, const std::string& iCount) {
    pdmserver::PdmRule rule;
    rule.operation = "query";
    if (!iFileName.empty()) {
      rule.function = "query";
      rule.contains = FileNameValue(iFileName);
    }
    rule.returnText = "<response><function name=\"query\"><return>" + iCount + "</return></function></response>";
    m_Server.AddRule(rule);
  }
  // The PDM refuses the count of the files named iFileName.
  void RefuseCount(const std::string& iFileName, const std::string& iFault) {
    pdmserver::PdmRule rule;
    rule.operation = "query";
    rule.function = "query";
    rule.contains = FileNameValue(iFileName);
    rule.faultString = iFault;
    m_Server.AddRule(rule);
  }
  static std::string FileNameValue(const std::string& iFileName) {
    return "<a name=\"file_name\">" + iFileName + "</a>";
  }
  // The counts the PDM was asked for since the last call, as "CLASS:FILE NAME", in order.
  std::vector<std::string> CountsAsked() {
    static const std::regex cls("<a name=\"Class\">([^<]*)</a>");
    static const std::regex file("<a name=\"file_name\">([^<]*)</a>");
    std::vector<std::string> asked;
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received()) {
      const std::string body = request.Part("request").value_or("");
      if (request.operation != "query" || body.find("onlyCount=\"true\"") == std::string::npos) continue;
      std::smatch c, f;
      asked.push_back((std::regex_search(body, c, cls) ? c[1].str() : "-") + ":" +
                      (std::regex_search(body, f, file) ? f[1].str() : "-"));
    }
    m_Server.ClearReceived();
    return asked;
  }
  // A row of a table starts from the assembly in a fresh session, no boxes shown, no source
  // recorded and no synchronization made.
  void StartRow() {
    Load();
    TSTPsnWorld::Reset();
    CATDialogDriver::Reset();
    ForgetRecord();
    g_DupSync = DupSyncRecord();
  }
  // The source record emptied, as the update's post-update actions leave it.
  static void ForgetRecord() {
    ASSERT_EQ(QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(QKTIPdmNode_var(), QKTIPdmNode_var(), 0), S_OK);
  }
  static void CloseWindows() {
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    CATListPtrCATFrmWindow windows = pLayout->GetWindowList();
    for (int i = 1; i <= windows.Size(); ++i) pLayout->RemoveWindow(windows[i]);
  }
  CATFrmWindow* Show(CATDocument* ipDoc) {
    CATFrmEditor* pEditor = ipDoc ? CATFrmEditor::GetEditorOf(ipDoc) : nullptr;
    CATFrmWindow* pWindow = pEditor ? pEditor->CreateDefaultWindow() : nullptr;
    EXPECT_NE(pWindow, nullptr);
    if (pWindow) {
      EXPECT_TRUE(CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(pWindow));
    }
    return pWindow;
  }
  static void Pick(CATFrmWindow* iWindow, const std::vector<CATUnicodeString>& iPaths) {
    std::string error;
    ASSERT_TRUE(CATFrmPickPaths(iWindow, iPaths, &error)) << error;
  }
  // Runs the command as a header does; its Execute's result goes to g_DupResult.
  static void RunDuplicate(unsigned char iDelete) {
    g_DupResult = E_UNEXPECTED;
    CATBaseUnknown* pCmd = fctCreateQKTDuplicateCmd(&iDelete);
    ASSERT_NE(pCmd, nullptr);
    CATCommand::ProcessEndOfEvent();
  }
  struct Record {
    QKTIPdmNode_var part, file, target;
    unsigned char bDelete = 0;
  };
  static Record RecordNow() {
    Record r;
    EXPECT_EQ(QKTGlobVarsUtil::GetPdmNodesForDuplicate(&r.part, &r.file, &r.target, &r.bDelete), S_OK);
    return r;
  }
  CATDocument* DocOf(const CATIProduct_var& ispProduct) {
    CATDocument* pDoc = nullptr;
    EXPECT_EQ(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(ispProduct, &pDoc, 1, 0), S_OK);
    return pDoc;
  }

  QKTUpdateRunSynchronizationCreator m_PreviousSync = nullptr;
  QKTCmdPreExecuteHook m_PreviousHook = nullptr;
  pdmserver::PdmServer m_Server;
};

// Products: the checks before anything changes, the new part number, the father's dirty mark,
// the record and the run on the reference; a run that cannot start takes it all back.
TEST_F(DuplicateTest, ProductGetsANewPartNumberAndAnUpdateRun) {
  enum Sync { Waits, Fails };
  struct Row {
    const char* name;
    const char* pick;           // "" nothing selected: the window's root
    std::function<void()> world;
    unsigned char bDelete;
    Sync sync;
    const char* box;            // id of the one box shown ("" none)
    const char* boltNumber;     // BOLT's part number afterwards
    const char* asmNumber;      // the root's
    int asmDirty;               // the root's document dirty afterwards (1, 0)
    std::vector<std::string> runRoots;  // the roots the run synchronized, with the record set
    bool fails;                 // Execute fails
  };
  QKTIPdmNode_var spBoltFile, spBoltPart, spAsmFile;
  // The reference has design tables to update (its document is not dirty), so that the run goes
  // as far as its synchronization.
  auto boltLinked = [&] {
    TSTPsnWorld::Part("BOLT").m_spFile = spBoltFile;
    TSTPsnWorld::Part("BOLT").m_spPartNode = spBoltPart;
    TSTPsnWorld::Part("BOLT").m_bTablesDirty = true;
  };
  auto asmLinked = [&] {
    TSTPsnWorld::Part("ASM").m_spFile = spAsmFile;
    TSTPsnWorld::Part("BOLT").m_bTablesDirty = true;
  };
  const Row rows[] = {
      {"instance selected", "Bolt.1", boltLinked, 1, Waits, "", "BOLT-DUPLICATE", "ASM", 1, {"BOLT-DUPLICATE"}, false},
      // The renamed root is saved under its own new file; no father is marked.
      {"nothing selected: the root, no father", "", asmLinked, 0, Waits, "", "BOLT", "ASM-DUPLICATE", 0,
       {"ASM-DUPLICATE"}, false},
      {"not loaded from the PDM", "Bolt.1", [] {}, 0, Waits, "1144", "BOLT", "ASM", 0, {}, false},
      {"no file object in the PDM", "Bolt.1", [&] { TSTPsnWorld::Part("BOLT").m_spPartNode = spBoltPart; }, 0, Waits,
       "1143", "BOLT", "ASM", 0, {}, false},
      {"document with unsaved changes", "Bolt.1", [&] {
         boltLinked();
         TSTPsnWorld::Part("BOLT").m_bDirty = true;
       },
       0, Waits, "1145", "BOLT", "ASM", 0, {}, false},
      // The run reports its own failure once; the command's changes are taken back.
      {"the update fails", "Bolt.1", boltLinked, 1, Fails, "1082", "BOLT", "ASM", 0, {"BOLT-DUPLICATE"}, false},
      {"the update cannot start", "", [&] {
         asmLinked();
         TSTPsnWorld::Part("NUT").m_bDirtyFails = true;
       },
       1, Fails, "", "BOLT", "ASM", 0, {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StartRow();
    g_DupSync.fail = row.sync == Fails;
    g_DupSync.waits = row.sync == Waits;
    spBoltFile = TSTPsnFileNode::Create("File of BOLT", {{"QktIsEditAllowed", "true"}});
    spBoltPart = TSTPsnFileNode::Create("Part BOLT", {});
    spAsmFile = TSTPsnFileNode::Create("File of ASM", {{"QktIsEditAllowed", "true"}}, "ProductDoc");
    row.world();
    CATFrmWindow* pWindow = Show(DocOf(m_spAsm));
    ASSERT_NE(pWindow, nullptr);
    if (*row.pick) {
      Pick(pWindow, {row.pick});
    }
    CATDocument* pAsmDoc = DocOf(m_spAsm);
    ASSERT_NE(pAsmDoc, nullptr);
    pAsmDoc->SetDirty(FALSE);
    CATIProduct_var spBoltRef;
    ASSERT_EQ(QKTPsnTreeUtil::GetReferencePsnNode(Instance("Bolt.1"), &spBoltRef, 1, 0), S_OK);
    CATDocument* pDupDoc = DocOf(std::string(row.pick) == "Bolt.1" ? spBoltRef : m_spAsm);
    ASSERT_NE(pDupDoc, nullptr);
    const std::string sourcePath = pDupDoc->StorageName().StdString();
    const std::string sourceText = ReadTextFile(sourcePath);
    (void)CountsAsked();

    RunDuplicate(row.bDelete);

    // A duplicate that went as far as its run asked the PDM for its copy's name, in the class
    // of the source's file.
    if (!row.runRoots.empty()) {
      EXPECT_EQ(CountsAsked(), std::vector<std::string>{std::string(row.pick) == "Bolt.1"
                                                            ? "PartDoc:Bolt-DUPLICATE.CATPart"
                                                            : "ProductDoc:Asm-DUPLICATE.CATProduct"});
    }

    EXPECT_EQ(FAILED(g_DupResult), row.fails) << AttachedMessage(g_DupResult);
    const std::vector<std::string> boxes = TSTShownBoxIds();
    if (*row.box) {
      EXPECT_EQ(boxes, std::vector<std::string>{row.box});
    } else {
      EXPECT_THAT(boxes, ::testing::Not(::testing::Contains(::testing::AnyOf("1143", "1144", "1145", "1119"))));
    }
    EXPECT_EQ(spBoltRef->GetPartNumber().StdString(), row.boltNumber);
    EXPECT_EQ(m_spAsm->GetPartNumber().StdString(), row.asmNumber);
    EXPECT_EQ(pAsmDoc->IsDirty() ? 1 : 0, row.asmDirty);
    // The run found the source recorded with the command's delete choice.
    EXPECT_EQ(g_DupSync.roots, row.runRoots);
    const QKTIPdmNode_var spFile = std::string(row.pick) == "Bolt.1" ? spBoltFile : spAsmFile;
    if (!row.runRoots.empty()) {
      EXPECT_TRUE(CATBaseUnknown_var(g_DupSync.file) == CATBaseUnknown_var(spFile));
      EXPECT_EQ(g_DupSync.bDelete, row.bDelete);
      if (std::string(row.pick) == "Bolt.1") {
        EXPECT_TRUE(CATBaseUnknown_var(g_DupSync.part) == CATBaseUnknown_var(spBoltPart));
      }
    }
    // A waiting run keeps the record; any other end leaves none behind.
    const bool waiting = !!g_DupSync.run;
    EXPECT_EQ(!!RecordNow().file, waiting);
    // The duplicate has a file of its own while the run goes on, and the source's file stays as
    // it was; a take-back saves the source again under its own file (the same part number).
    const std::string duplicatePath = sourcePath.substr(0, sourcePath.rfind('.')) + "-DUPLICATE" +
                                      sourcePath.substr(sourcePath.rfind('.'));
    const std::string sourceNumber = "partNumber=\"" + (std::string(row.pick) == "Bolt.1" ? std::string("BOLT") : "ASM") + "\"";
    EXPECT_EQ(pDupDoc->StorageName().StdString(), waiting ? duplicatePath : sourcePath);
    if (waiting) {
      EXPECT_EQ(ReadTextFile(sourcePath), sourceText);
    } else {
      EXPECT_THAT(ReadTextFile(sourcePath), ::testing::HasSubstr(sourceNumber));
    }
    if (waiting) {
      // The user cancels the synchronization later: the run ends without an update and takes
      // the changes back.
      g_DupSync.run->EndFailed();
      g_DupSync.run.reset();
      EXPECT_EQ(spBoltRef->GetPartNumber().StdString(), "BOLT");
      EXPECT_EQ(m_spAsm->GetPartNumber().StdString(), "ASM");
      EXPECT_FALSE(pAsmDoc->IsDirty());
      EXPECT_FALSE(RecordNow().file);
      EXPECT_EQ(pDupDoc->StorageName().StdString(), sourcePath);
      EXPECT_THAT(ReadTextFile(sourcePath), ::testing::HasSubstr(sourceNumber));
    }
    EXPECT_FALSE(std::filesystem::exists(duplicatePath));
    CloseWindows();
  }
}

// The user's answer to a duplicate's waiting synchronization that does not finish it (a
// cancelled transaction, a failed one) ends the run and takes the command's changes back; a
// failure keeps its own message for the dialog that answered, whatever the take-backs did.
TEST_F(DuplicateTest, AnUnfinishedContinuationTakesBackAndKeepsItsMessage) {
  for (const char* failsWith : {static_cast<const char*>(nullptr), "QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082"}) {
    SCOPED_TRACE(failsWith ? failsWith : "cancelled");
    Load();
    TSTPsnWorld::Reset();
    ForgetRecord();
    g_DupSync = DupSyncRecord();
    g_DupSync.waits = true;
    g_DupSync.continueFailsWith = failsWith;
    TSTPsnWorld::Part("BOLT").m_spFile = TSTPsnFileNode::Create("File of BOLT", {{"QktIsEditAllowed", "true"}});
    TSTPsnWorld::Part("BOLT").m_spPartNode = TSTPsnFileNode::Create("Part BOLT", {});
    TSTPsnWorld::Part("BOLT").m_bTablesDirty = true;
    CATFrmWindow* pWindow = Show(DocOf(m_spAsm));
    ASSERT_NE(pWindow, nullptr);
    Pick(pWindow, {"Bolt.1"});
    CATDocument* pAsmDoc = DocOf(m_spAsm);
    pAsmDoc->SetDirty(FALSE);
    CATIProduct_var spBoltRef;
    ASSERT_EQ(QKTPsnTreeUtil::GetReferencePsnNode(Instance("Bolt.1"), &spBoltRef, 1, 0), S_OK);
    RunDuplicate(1);
    ASSERT_EQ(g_DupResult, S_OK) << AttachedMessage(g_DupResult);
    ASSERT_TRUE(g_DupSync.run);
    EXPECT_EQ(spBoltRef->GetPartNumber().StdString(), "BOLT-DUPLICATE");
    const HRESULT hr = g_DupSync.run->ContinueProcessing();
    if (failsWith) {
      EXPECT_EQ(AttachedMessageId(hr), failsWith);
    } else {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    }
    EXPECT_TRUE(g_DupSync.run->IsEnded());
    EXPECT_EQ(spBoltRef->GetPartNumber().StdString(), "BOLT");
    EXPECT_FALSE(pAsmDoc->IsDirty());
    EXPECT_FALSE(RecordNow().file);
    g_DupSync.run.reset();
    EXPECT_EQ(spBoltRef->GetPartNumber().StdString(), "BOLT");
    CloseWindows();
  }
}

// A part number that already ends in the suffix gets it once more.
TEST_F(DuplicateTest, SuffixIsAppendedToWhateverThePartNumberIs) {
  Write("P100.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"P-100\"/></Document>");
  CATDocument* pDoc = Open("P100.CATPart");
  ASSERT_NE(pDoc, nullptr);
  TSTPsnWorld::Part("P-100").m_spFile = TSTPsnFileNode::Create("File of P-100", {{"QktIsEditAllowed", "true"}});
  TSTPsnWorld::Part("P-100").m_bTablesDirty = true;
  Show(pDoc);
  const CATIProduct_var spRoot = Root(pDoc);
  for (const char* start : {"P-100", "B-1-DUPLICATE"}) {
    SCOPED_TRACE(start);
    ASSERT_EQ(spRoot->SetPartNumber(start), S_OK);
    g_DupSync = DupSyncRecord();
    g_DupSync.waits = true;
    RunDuplicate(0);
    EXPECT_EQ(g_DupResult, S_OK) << AttachedMessage(g_DupResult);
    EXPECT_EQ(spRoot->GetPartNumber().StdString(), std::string(start) + "-DUPLICATE");
    EXPECT_EQ(g_DupSync.roots, std::vector<std::string>{std::string(start) + "-DUPLICATE"});
    ASSERT_TRUE(g_DupSync.run);
    g_DupSync.run->EndFailed();
    g_DupSync.run.reset();
  }
}

// The copy takes the first name that neither the exchange map nor the PDM holds, asked in the
// class of the source's file; its part number takes the same ending. A PDM that refuses the
// count or answers no number fails the duplicate with that reason, and nothing changed.
TEST_F(DuplicateTest, CopyTakesTheFirstNameNeitherTheExchangeMapNorThePdmHolds) {
  struct Row {
    const char* name;
    std::function<void()> world;
    const char* ending;                // of BOLT's part number and file afterwards ("" the duplicate failed)
    const char* reason;                // a failure's message holds it
    std::vector<std::string> asked;    // the counts the PDM was asked for
  };
  const std::string first = "PartDoc:Bolt-DUPLICATE.CATPart", second = "PartDoc:Bolt-DUPLICATE-2.CATPart";
  const Row rows[] = {
      {"the PDM holds the first name", [&] { AnswerCount("Bolt-DUPLICATE.CATPart", "1"); }, "-DUPLICATE-2", "",
       {first, second}},
      {"the exchange map holds the first name, the PDM the second", [&] {
         Write("Bolt-DUPLICATE.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"OTHER\"/></Document>");
         AnswerCount("Bolt-DUPLICATE-2.CATPart", "2");
       },
       "-DUPLICATE-3", "", {second, "PartDoc:Bolt-DUPLICATE-3.CATPart"}},
      {"the PDM refuses the count", [&] { RefuseCount("Bolt-DUPLICATE.CATPart", "Count not allowed"); }, "",
       "Count not allowed", {first}},
      {"the PDM's count is no number", [&] { AnswerCount("Bolt-DUPLICATE.CATPart", "many"); }, "", "many", {first}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StartRow();
    m_Server.SetScript(pdmserver::PdmScript());
    AnswerCount("", "0");
    std::remove(m_xmap.File("Bolt-DUPLICATE.CATPart").c_str());
    g_DupSync.waits = true;
    TSTPsnWorld::Part("BOLT").m_spFile = TSTPsnFileNode::Create("File of BOLT", {{"QktIsEditAllowed", "true"}});
    TSTPsnWorld::Part("BOLT").m_spPartNode = TSTPsnFileNode::Create("Part BOLT", {});
    TSTPsnWorld::Part("BOLT").m_bTablesDirty = true;
    row.world();
    CATFrmWindow* pWindow = Show(DocOf(m_spAsm));
    ASSERT_NE(pWindow, nullptr);
    Pick(pWindow, {"Bolt.1"});
    CATIProduct_var spBoltRef;
    ASSERT_EQ(QKTPsnTreeUtil::GetReferencePsnNode(Instance("Bolt.1"), &spBoltRef, 1, 0), S_OK);
    CATDocument* pBoltDoc = DocOf(spBoltRef);
    ASSERT_NE(pBoltDoc, nullptr);
    const std::string sourcePath = pBoltDoc->StorageName().StdString();
    (void)CountsAsked();

    RunDuplicate(0);

    EXPECT_EQ(CountsAsked(), row.asked);
    if (*row.ending) {
      EXPECT_EQ(g_DupResult, S_OK) << AttachedMessage(g_DupResult);
      EXPECT_EQ(spBoltRef->GetPartNumber().StdString(), std::string("BOLT") + row.ending);
      EXPECT_EQ(g_DupSync.roots, std::vector<std::string>{std::string("BOLT") + row.ending});
      EXPECT_EQ(pBoltDoc->StorageName().StdString(), m_xmap.File(std::string("Bolt") + row.ending + ".CATPart"));
    } else {
      EXPECT_TRUE(FAILED(g_DupResult));
      EXPECT_THAT(AttachedMessage(g_DupResult), ::testing::HasSubstr(row.reason));
      EXPECT_EQ(spBoltRef->GetPartNumber().StdString(), "BOLT");
      EXPECT_TRUE(g_DupSync.roots.empty());
      EXPECT_EQ(pBoltDoc->StorageName().StdString(), sourcePath);
      EXPECT_FALSE(RecordNow().file);
    }
    if (g_DupSync.run) {
      g_DupSync.run->EndFailed();
      g_DupSync.run.reset();
    }
    CloseWindows();
  }
}

// Drawings: saved again under the name with the suffix, the source file node recorded, the
// post-update actions on for the delete (they delete the source drawing); a dirty drawing or one the session index does not know is left alone;
// a document of another type is refused with a warning.
TEST_F(DuplicateTest, DrawingIsSavedUnderTheNewNameOrRefused) {
  struct Row {
    const char* name;
    const char* file;
    bool linked;   // the session index knows the drawing's file object
    bool dirty;
    const char* box;
    const char* written;  // the file in the exchange map afterwards ("" none)
    bool recorded;
  };
  const Row rows[] = {
      {"drawing", "Bracket.CATDrawing", true, false, "", "Bracket-DUPLICATE.CATDrawing", true},
      {"dirty drawing", "Bracket.CATDrawing", true, true, "1145", "", false},
      {"unknown to the PDM", "Bracket.CATDrawing", false, false, "1144", "", false},
      {"another document type", "Shape.model", false, false, "1119", "", false},
  };
  // In BOM mode the update synchronizes a drawing too: the run's synchronization sees the record.
  CATUnicodeString usXml(
      "<response><function name=\"getQktSessionInformation\"><o>"
      "<a name=\"CATPartType\">PartDoc</a><a name=\"CATProductType\">ProductDoc</a>"
      "<a name=\"CATDrawingType\">DrawingDoc</a><a name=\"UseBomPartStructure\">true</a>"
      "</o></function></response>");
  CATIDOMDocument_var spSessionDoc;
  ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spSessionDoc, 0), S_OK);
  m_Docs.push_back(spSessionDoc);
  CATIDOMElement_var spObject;
  ASSERT_EQ(QKTXmlUtil::GetSingleObjectXmlNode(spSessionDoc, &spObject), S_OK);
  ASSERT_EQ(QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject), S_OK);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATDialogDriver::Reset();
    ForgetRecord();
    g_DupSync = DupSyncRecord();
    g_DupSync.waits = true;
    (void)QKTGlobVarsUtil::SetPerformPostUpdateActions(0);
    QKTLoadManagerTestAccess::Remove(g_QKTLoadManager, QKTLoadManagerTestAccess::PdmObjNameToFile, "Bracket/DrawingDoc");
    CATError::CATCleanLastError();
    std::remove(m_xmap.File("Bracket-DUPLICATE.CATDrawing").c_str());
    const std::string type = std::string(row.file).substr(std::string(row.file).find('.') + 1);
    Write(row.file, type == "CATDrawing"
                        ? "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>"
                        : "<Document type=\"" + type + "\"/>");
    CATDocument* pDoc = Open(row.file);
    ASSERT_NE(pDoc, nullptr);
    CATBaseUnknown_var spFileNode = GraphFile("K-BRK", "false");
    if (row.linked) {
      ASSERT_EQ(QKTLoadManagerTestAccess::Update(g_QKTLoadManager, QKTLoadManagerTestAccess::PdmObjNameToFile,
                                                 "Bracket/DrawingDoc", "K-BRK"),
                S_OK);
    }
    pDoc->SetDirty(row.dirty ? TRUE : FALSE);
    Show(pDoc);

    RunDuplicate(1);

    EXPECT_EQ(g_DupResult, S_OK) << AttachedMessage(g_DupResult);
    if (*row.box) {
      EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>{row.box});
    }
    if (*row.written) {
      EXPECT_TRUE(qkt_file_test::Exists(m_xmap.File(row.written)));
    }
    // The run found the drawing's file node recorded and the post-update actions on: the
    // duplicate is one to delete its source.
    EXPECT_EQ(g_DupSync.roots.size(), row.recorded ? 1u : 0u);
    if (row.recorded) {
      EXPECT_TRUE(CATBaseUnknown_var(g_DupSync.file) == spFileNode);
      EXPECT_FALSE(g_DupSync.part);
      EXPECT_EQ(g_DupSync.bDelete, 1);
      EXPECT_EQ(g_DupSync.bPostUpdate, 1);
    }
    EXPECT_EQ(!!RecordNow().file, row.recorded);
    if (g_DupSync.run) {
      // Cancelled later: the record goes and the post-update actions are off again as they were.
      g_DupSync.run->EndFailed();
      g_DupSync.run.reset();
      unsigned char bPost = 1;
      EXPECT_EQ(QKTGlobVarsUtil::GetPerformPostUpdateActions(&bPost), S_OK);
      EXPECT_EQ(bPost, 0);
      EXPECT_FALSE(RecordNow().file);
    }
    CloseWindows();
    (void)CATDocumentServices::Remove(*pDoc);
  }
}

}  // namespace
