// Updates of the PDM from start to end, as the Update PDM command starts them: a run started on
// the current window, the update button of its dialog, the synchronization against the loopback
// PDM service, the documents saved into a temporary exchange map, sent by the transceiver
// stand-in and the PDM's file data brought in step afterwards.
#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "CATDialogDriver.h"
#include "TSTBuildPaths.h"
#include "CATDocumentServices.h"
#include "CATFrmLayout.h"
#include "CATIEditor.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaManager.h"
#include "QKTSynchronizePartState.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTDialogElementContainer.h"
#include "QKTDialogObjContainer.h"
#include "QKTUpdateRun.h"
#include "QKTUpdateUtil.h"
#include "SyncServiceFixture.h"
#include "TSTGraphResponses.h"
#include "TSTShownBoxes.h"
#include "TSTTexts.h"
#include "TSTUpdateUISeam.h"

namespace {

using synctest::SyncTest;

const std::string kSyncSucceeded =
    "<response><function name=\"synchronizePart\"><transactionStatus>SUCCEEDED</transactionStatus>"
    "</function></response>";

bool E2EExists(const std::string& iPath) {
  struct stat st;
  return ::stat(iPath.c_str(), &st) == 0;
}

std::string E2ESyncAnswer(const std::string& iSections, const std::string& iStatus) {
  return "<response><function name=\"synchronizePart\">" + iSections + "<transactionStatus>" + iStatus +
         "</transactionStatus></function></response>";
}
// The sections of an answer that ends the transaction of a new part: its file item created
// (the PDM's name of its file: the part number's, or the one given).
std::string E2ECreated(const std::string& iPn, const std::string& iFileName = "", bool ibMain = true) {
  const std::string fileName = iFileName.empty() ? iPn + ".CATPart" : iFileName;
  const std::string entry =
      "<mainFilePdmNodeForSync pdmStatus=\"NEW_IN_TRANSACTION\"><pdmNode><a name=\"Class\">Model</a>"
      "<a name=\"Key\">F-" + iPn + "</a></pdmNode></mainFilePdmNodeForSync>";
  return "<o><a name=\"Key\">F-" + iPn + "</a><a name=\"Class\">Model</a><a name=\"QktInfo\" type=\"GenericNameValueList\">"
         "<v name=\"CatiaFileName\">" + fileName + "</v><v name=\"CatiaPartNumber\">" + iPn + "</v>"
         "<v name=\"QktPdmFileObjInfo\">" + iPn + "/Model</v><v name=\"QktIsEditAllowed\">true</v>"
         "<v name=\"QktFileObjectId\">FO-F-" + iPn + "</v></a></o>" +
         (ibMain ? "<mainPsnNodeForSync>" + entry + "</mainPsnNodeForSync>" : std::string()) +
         "<refCatiaFileNodesForSync><refCatiaFileNodeForSync><psnNode><catiaProperties>"
         "<a name=\"CatiaPartNumber\">" + iPn + "</a></catiaProperties></psnNode><filePdmObj pdmStatus=\"NEW_IN_TRANSACTION\">"
         "<pdmNode><a name=\"Class\">Model</a><a name=\"Key\">F-" + iPn + "</a></pdmNode></filePdmObj>"
         "</refCatiaFileNodeForSync></refCatiaFileNodesForSync>";
}
// The same in BOM mode: the part item and its file item, both new in the transaction.
std::string E2EBomCreated(const std::string& iPn, const std::string& iPartClass) {
  const std::string part = "<pdmNode><a name=\"Class\">" + iPartClass + "</a><a name=\"Key\">P-" + iPn + "</a></pdmNode>";
  const std::string file = "<pdmNode><a name=\"Class\">Model</a><a name=\"Key\">F-" + iPn + "</a></pdmNode>";
  return tst::O("P-" + iPn, iPartClass, tst::V("CatiaPartNumber", iPn)) +
         tst::O("F-" + iPn, "Model",
                tst::V("CatiaFileName", iPn + ".CATPart") + tst::V("CatiaPartNumber", iPn) +
                    tst::V("QktPdmFileObjInfo", iPn + "/Model") + tst::V("QktIsEditAllowed", "true") +
                    tst::V("QktFileObjectId", "FO-F-" + iPn)) +
         "<mainPsnNodeForSync><partPdmNodeForSync pdmStatus=\"NEW_IN_TRANSACTION\">" + part +
         "</partPdmNodeForSync><mainFilePdmNodeForSync pdmStatus=\"NEW_IN_TRANSACTION\">" + file +
         "</mainFilePdmNodeForSync></mainPsnNodeForSync><refCatiaFileNodesForSync><refCatiaFileNodeForSync><psnNode>"
         "<catiaProperties><a name=\"CatiaPartNumber\">" + iPn + "</a></catiaProperties></psnNode>"
         "<filePdmObj pdmStatus=\"NEW_IN_TRANSACTION\">" + file + "</filePdmObj></refCatiaFileNodeForSync>"
         "</refCatiaFileNodesForSync>";
}
// The createItem answer for the file of a new part.
std::string E2ECreateItemAnswer(const std::string& iPn, const std::string& iFileName = "") {
  return "<response><function name=\"createItem\">" +
         tst::O("F-" + iPn, "Model",
                tst::V("CatiaFileName", iFileName.empty() ? iPn + ".CATPart" : iFileName) + tst::V("CatiaPartNumber", iPn) +
                    tst::V("QktPdmFileObjInfo", iPn + "/Model") + tst::V("QktIsEditAllowed", "true") +
                    tst::V("QktFileObjectId", "FO-F-" + iPn)) +
         "</function></response>";
}

class UpdateEndToEndTest : public synctest::SyncServiceTest {
 protected:
  void SetUp() override {
    StartServiceAndSession();
    if (HasFatalFailure()) return;
    SetEnv("QKT_CFT", QKT_TRANSCEIVER_PROGRAM);
    m_Record = m_Folder.File("transceiver-record.txt");
    m_TransceiverScript = m_Folder.File("transceiver-script.txt");
    SetEnv("QKT_TRANSCEIVER_RECORD", m_Record);
    SetEnv("QKT_TRANSCEIVER_SCRIPT", m_TransceiverScript);
    ASSERT_TRUE(WriteTextFile(m_TransceiverScript, ""));
    QKTGlobVarsUtil::SetClientFileTransceiverUse(1);
    QKTGlobVarsUtil::SetClientFileTransceiverMode("YES_MULTI");
    QKTGlobVarsUtil::SetCatiaInformation(5, 19, 0, 0, "");
    Script({});
    QKTICommunicationServices_var spComm;
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&spComm), S_OK);
    const HRESULT hr = spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    E2ESession(false);
  }
  void TearDown() override {
    tstupdateui::DestroyDialog();
    CATFrmLayout::DeleteLayout();
    SyncServiceTest::TearDown();
  }

  // The session attributes of a login, with the file service the transceiver talks to.
  void E2ESession(bool iBom, const std::vector<std::pair<std::string, std::string>>& iMore = {}) {
    std::vector<std::pair<std::string, std::string>> attrs = {
        {"UseBomPartStructure", iBom ? "true" : "false"},
        {"BomPartStructRelType", "PartStruct"},
        {"CATProductType", "Assembly"},
        {"CATPartType", "Model"},
        {"CATDrawingType", "Drawing"},
        {"CatiaDocStructRelType", "DocStruct"},
        {"CatiaDocToDrwRelType", "DocToDrw"},
        {"CatiaModelLinkRelType", "ModelLink"},
        {"CATProductCheckInOutFormat", "prd"},
        {"CATPartCheckInOutFormat", "prt"},
        {"CATDrawingCheckInOutFormat", "drw"},
        {"DVZArchiveType", "Archive"},
        {"DVZArchiveCheckInOutFormat", "dvz"},
        {"CATDesignTableType", "DesignTable"},
        {"CATDesignTableCheckInOutFormat", "dt"},
        {"CATCgmCheckInOutFormat", "cgm"},
        {"CATPdfCheckInOutFormat", "pdf"},
        {"catiaDocumentDataModel", "QKT"},
        {"VersionObjectCheckInMode", "CommonDocument"},
        {"CatiaFileType", "CAD Document"},
        {"CreateThumbnailsFromTypes", "CATPart"},
        {"FileServiceRequestTarget_Protocol", "http"},
        {"FileServiceRequestTarget_Host", "127.0.0.1"},
        {"FileServiceRequestTarget_Port", std::to_string(m_Server.Port())},
        {"FileServiceRequestTarget_WebAppRoot", "ZORTA/services/VantrellService"}};
    attrs.insert(attrs.end(), iMore.begin(), iMore.end());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spDoc));
    m_Docs.push_back(spDoc);
  }

  // The service's answers: logins and logouts (the add-in's and the transceiver's), uploads,
  // the file-data update, the filtered models, and the given synchronizePart answers in order (the last for ever).
  void Script(const std::vector<std::string>& iSyncAnswers) {
    m_Server.SetScript(pdmserver::PdmScript());
    const auto add = [&](const std::string& iOperation, const std::string& iFunction, const std::string& iReturn,
                         int iTimes) {
      pdmserver::PdmRule rule;
      rule.operation = iOperation;
      rule.function = iFunction;
      rule.returnText = iReturn;
      rule.times = iTimes;
      if (iOperation == "login") rule.sessionId = "S-1";
      m_Server.AddRule(rule);
    };
    add("login", "", "<response><status success=\"true\"/></response>", 0);
    add("logout", "", "<response><status success=\"true\"/></response>", 0);
    add("upload", "", "<response/>", 0);
    for (const char* operation : {"invoke", "updatePdmFileData"})
      add(operation, "updatePdmFileData", "<response><function name=\"updatePdmFileData\"></function></response>", 0);
    // The read of the lines below the assemblies sent: nothing added by another session.
    for (const char* operation : {"invoke", "getFilteredModelsForPartSet"})
      add(operation, "getFilteredModelsForPartSet",
          "<response><function name=\"getFilteredModelsForPartSet\"></function></response>", 0);
    for (size_t i = 0; i < iSyncAnswers.size(); ++i)
      for (const char* operation : {"invoke", "synchronizePart"})
        add(operation, "synchronizePart", iSyncAnswers[i], i + 1 == iSyncAnswers.size() ? 0 : 1);
  }

  // Opens the document in a window of its own: the current window of the update.
  void Show(const std::string& iName) {
    CATIEditor_var spEditor;
    const HRESULT hr = QKTDocUtil::OpenDocumentInNewWindow(File(iName).c_str(), &spEditor, nullptr, 0);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  // A CATIA-file item of the PDM for the product, linked to it through the session index.
  void Link(const CATIProduct_var& ispProduct, const std::string& iKey, const std::string& iClass,
            const std::string& iFileName, const std::string& iExtraInfo = "") {
    const std::string pn = ispProduct->GetPartNumber().StdString();
    const std::string base = iFileName.substr(0, iFileName.rfind('.'));
    Merge(tst::O(iKey, iClass,
                 tst::V("CatiaFileName", iFileName) + tst::V("CatiaPartNumber", pn) +
                     tst::V("QktPdmFileObjInfo", base + "/" + iClass) + tst::V("QktIsEditAllowed", "true") +
                     tst::V("QktFileObjectId", "FO-" + iKey) + iExtraInfo));
    CATIProduct_var spProduct = ispProduct;
    const HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(Pdm(iKey), &spProduct, pn.c_str(), QKTIPdmNode_var());
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }

  // A part of that part number, known to the PDM as a model file, shown in its own window and
  // changed since; its product is handed back.
  CATIProduct_var ShowChangedPart(const std::string& iPartNumber, const std::string& iFileName,
                                  const std::string& iExtraInfo = "", const std::string& iPdmFileName = "") {
    Write(iFileName, "<Document type=\"CATPart\"><Product partNumber=\"" + iPartNumber + "\"/></Document>");
    Show(iFileName);
    CATIProduct_var spPart = Open(iFileName);
    EXPECT_TRUE(!!spPart);
    if (!spPart) return spPart;
    Link(spPart, "F-" + iPartNumber, "Model", iPdmFileName.empty() ? iFileName : iPdmFileName, iExtraInfo);
    Touch(iFileName);
    return spPart;
  }
  // The document counts as changed in the session.
  void Touch(const std::string& iFileName) {
    CATDocument* pDoc = nullptr;
    ASSERT_EQ(S_OK, QKTDocUtil::GetDocumentPtrInSession(File(iFileName).c_str(), &pDoc));
    ASSERT_TRUE(pDoc != nullptr);
    pDoc->SetDirty(TRUE);
  }

  int Received(const std::string& iFunction) const {
    int n = 0;
    for (const auto& r : m_Server.Received())
      if (r.operation == iFunction || pdmserver::FunctionNameOf(r.Part("request").value_or("")) == iFunction) ++n;
    return n;
  }
  // The requests of the function whose text holds iText.
  int ReceivedWith(const std::string& iFunction, const std::string& iText) const {
    int n = 0;
    for (const auto& r : m_Server.Received()) {
      const std::string text = r.Part("request").value_or("");
      if (pdmserver::FunctionNameOf(text) == iFunction && text.find(iText) != std::string::npos) ++n;
    }
    return n;
  }
  std::string Request(const std::string& iFunction) const {
    for (const auto& r : m_Server.Received()) {
      const std::string text = r.Part("request").value_or("");
      if (pdmserver::FunctionNameOf(text) == iFunction) return text;
    }
    return "";
  }
  // The lines of the transfer list the transceiver read.
  std::vector<std::string> TransferList() const {
    std::vector<std::string> lines;
    std::ifstream in(m_Record);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("list: ", 0) == 0 && line.size() > 6) lines.push_back(line.substr(6));
    return lines;
  }
  // Empties the information list of the frame.
  static void ClearInfoList() {
    QKTIGlobal_var spIGlobal;
    QKTInfoListDialog* pDialog = nullptr;
    if (SUCCEEDED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) && !!spIGlobal &&
        SUCCEEDED(spIGlobal->GetInfoListDialogPtr(&pDialog, 0)) && pDialog)
      pDialog->Empty();
  }
  static bool Holds(const std::vector<std::string>& iLines, const std::string& iText) {
    return std::any_of(iLines.begin(), iLines.end(),
                       [&](const std::string& line) { return line.find(iText) != std::string::npos; });
  }

  // Starts an update run as the Update PDM command does and presses the update button of its
  // dialog; the run is handed back.
  QKTUpdateRunHandle UpdateThroughDialog(int iUpdateType = QKT_PDM_UPDATE_TYPE_NORMAL) {
    const HRESULT hrStart = QKTStartUpdateRun(iUpdateType, QKTUpdateRunHandle());
    EXPECT_EQ(hrStart, S_OK) << AttachedMessage(hrStart);
    EXPECT_EQ(tstupdateui::Count("ShowUpdateParamsDialog"), 1);
    QKTUpdateRunHandle spRun = tstupdateui::g_Run;
    if (!spRun) return spRun;
    const HRESULT hr = tstupdateui::PressUpdate();
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return spRun;
  }

  // The class-attributes dialog of a new part, opened once by the synchronization for the class,
  // answered with the part's name.
  void AnswerNewPartDialog(const char* iClass, const char* iName) {
    ASSERT_EQ(tstupdateui::Count("OpenSyncClassAttrsDialog"), 1);
    EXPECT_EQ(tstupdateui::g_SyncRequest.m_usPdmClassName.StdString(), iClass);
    CATListValCATUnicodeString Names, Values;
    Names.Append("Name");
    Values.Append(iName);
    const HRESULT hr = tstupdateui::AnswerSync(Names, Values);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  }

  void ThreeLevelBom(const std::string& iSubPartsFault, CATIProduct_var* oAsm);

  std::string m_Record, m_TransceiverScript;
  TSTUpdateUISeamScope m_UpdateSeam;
};

// A changed part known to the PDM: saved into the exchange map under its PDM file name, sent
// once by the transceiver, its file data brought in step, the run ended.
TEST_F(UpdateEndToEndTest, AChangedPartIsSavedSentAndItsFileDataUpdated) {
  ShowChangedPart("BOLT", "Bolt.CATPart");
  Script({kSyncSucceeded});
  m_Server.ClearReceived();

  QKTUpdateRunHandle spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(TransferList(), std::vector<std::string>({"F-BOLT|FO-F-BOLT|" + File("Bolt.CATPart") + "|-|false"}));
  EXPECT_EQ(ReadTextFile(File("Bolt.CATPart")).find("partNumber=\"BOLT\"") != std::string::npos, true);
  EXPECT_EQ(Received("upload"), 1);
  EXPECT_EQ(Received("updatePdmFileData"), 1);
  EXPECT_NE(Request("updatePdmFileData").find("information=\"UpdateAfterFileUpload\""), std::string::npos);
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>());
  EXPECT_EQ(InfoList(), std::vector<std::string>());
  // The dialog of an ended run is refused and sends nothing.
  m_Server.ClearReceived();
  EXPECT_THAT(tstupdateui::PressUpdate(), FailsWithMessageId("QKTUpdateRun.RunEnded_1350"));
  EXPECT_TRUE(m_Server.Received().empty());
}

// A synchronization that failed leaves nothing to send (the new part got no PDM item): the
// transceiver is not started, no list of files is left in the exchange map, and the information
// list tells that the update could not be completed and that the part was not sent.
TEST_F(UpdateEndToEndTest, AFailedSynchronizationStartsNoUpload) {
  Write("NEW9.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NEW9\"/></Document>");
  Show("NEW9.CATPart");
  Touch("NEW9.CATPart");
  Script({E2ESyncAnswer("", "FAILED")});
  std::remove(m_Record.c_str());
  m_Server.ClearReceived();
  QKTUpdateRunHandle spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(Received("synchronizePart"), 1);
  EXPECT_FALSE(E2EExists(m_Record)) << "the transceiver was started";
  EXPECT_EQ(Received("upload"), 0);
  for (const char* name : {"FilesToTransfer.txt", "cft.log", "uploadResult.xml"})
    EXPECT_FALSE(E2EExists(File(name))) << name;
  const std::vector<std::string> lines = InfoList();
  EXPECT_TRUE(Holds(lines, "could not be completed")) << testing::PrintToString(lines);
  EXPECT_TRUE(Holds(lines, "was not sent")) << testing::PrintToString(lines);
  EXPECT_FALSE(Holds(lines, "upload")) << testing::PrintToString(lines);
  EXPECT_FALSE(Holds(lines, "uploadResult.xml")) << testing::PrintToString(lines);
  EXPECT_EQ(Received("updatePdmFileData"), 0);
}

// The transceiver's exit code decides: 0 is a finished upload whose file data follows; 5 (an
// upload failed) and any other code end the update with one report. A file the run reports sent
// reached the PDM all the same, and its file data follow; of a file not reported sent the PDM's
// file data are read back instead (it may have reached the PDM). Each problem's box is answered
// by its own name, none as a mere question.
TEST_F(UpdateEndToEndTest, TheTransceiversExitCodeDecidesTheEnd) {
  const struct {
    const char* what;
    const char* script;
    int boxes;       // message boxes shown
    int fileData;    // updatePdmFileData requests after the upload (the others read the file data back)
    bool reported;   // the update's could-not-be-completed line in the information list
    const char* boxId;  // the id the box's answer is queued for ("": any box)
  } rows[] = {
      {"exit 0", "", 0, 1, false, ""},
      {"exit 5, the file failed", "fail = F-NUT2|locked", 1, 0, true, "ClientFileTransceiverUploadProblem"},
      {"exit 15 after the file was sent", "exit = 15", 1, 1, true, "MultipleUploadNotSupported"},
      {"exit 2 after the file was sent", "exit = 2", 1, 1, true, "ClientFileTransceiverLoginProblem"},
      {"exit 99 after the file was sent", "exit = 99", 1, 1, true, "ClientFileTransceiverUnknownProblem"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string pn = "NUT" + std::to_string(++n);
    ShowChangedPart(pn, "Nut" + std::to_string(n) + ".CATPart");
    Script({kSyncSucceeded});
    ASSERT_TRUE(WriteTextFile(m_TransceiverScript, row.script));
    m_Server.ClearReceived();
    CATDialogDriver::Reset();
    for (int i = 0; i < row.boxes; ++i) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK, row.boxId);
    ClearInfoList();
    tstupdateui::g_Calls.clear();
    QKTUpdateRunHandle spRun = UpdateThroughDialog();
    ASSERT_TRUE(spRun != nullptr);
    EXPECT_TRUE(spRun->IsEnded());
    EXPECT_EQ(CATDialogDriver::GetUnexpectedBoxes().size(), 0u);
    EXPECT_EQ(TransferList().size(), 1u);
    EXPECT_EQ(ReceivedWith("updatePdmFileData", "UpdateAfterFileUpload"), row.fileData);
    EXPECT_EQ(Received("updatePdmFileData"), 1);
    EXPECT_EQ(static_cast<int>(CATDialogDriver::GetShownBoxes().size()), row.boxes) << testing::PrintToString(TSTShownBoxIds());
    EXPECT_EQ(Holds(InfoList(), "could not be completed"), row.reported) << testing::PrintToString(InfoList());
    tstupdateui::DestroyDialog();
  }
}

// The update parameters that the update dialog's Update button sets (new versions, workspace,
// folder) belong to the update they were chosen for: however its run ends, a later file-data
// request (a refresh, the check before a download) carries none of them.
TEST_F(UpdateEndToEndTest, TheUpdateParametersEndWithTheirRun) {
  const struct {
    const char* what;
    const char* transceiver;  // the transceiver's script; %s is the part's file item
    bool syncFails;
    const char* boxId;  // the box the end shows ("": none)
  } rows[] = {
      {"the update succeeds", "", false, ""},
      {"the upload fails", "fail = %s|locked", false, "ClientFileTransceiverUploadProblem"},
      {"the synchronization fails", "", true, ""},
  };
  const char* const names[] = {"Versioning", "WorkspaceName", "FolderName"};
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string pn = "VER" + std::to_string(++n);
    ShowChangedPart(pn, "Ver" + std::to_string(n) + ".CATPart");
    Script({row.syncFails ? E2ESyncAnswer("", "FAILED") : kSyncSucceeded});
    std::string transceiver = row.transceiver;
    if (transceiver.find("%s") != std::string::npos) transceiver.replace(transceiver.find("%s"), 2, "F-" + pn);
    ASSERT_TRUE(WriteTextFile(m_TransceiverScript, transceiver));
    CATDialogDriver::Reset();
    if (*row.boxId) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK, row.boxId);
    ClearInfoList();
    tstupdateui::g_Calls.clear();
    // As the update dialog's Update button does before the update starts.
    for (const char* name : names)
      ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetUpdateParameter(name, std::string(name) == "Versioning" ? "true" : "W1"));
    m_Server.ClearReceived();
    QKTUpdateRunHandle spRun = UpdateThroughDialog();
    ASSERT_TRUE(spRun != nullptr);
    EXPECT_TRUE(spRun->IsEnded());
    EXPECT_EQ(CATDialogDriver::GetUnexpectedBoxes().size(), 0u);
    // The update itself took them along.
    if (!row.syncFails && !*row.boxId) {
      EXPECT_THAT(Request("updatePdmFileData"), ::testing::HasSubstr("Versioning"));
    }
    for (const char* name : names) EXPECT_FALSE(QKTGlobVarsUtil::UpdateParameterIsSet(name)) << name;

    m_Server.ClearReceived();
    CATListValCATBaseUnknown_var Nodes;
    Nodes.Append(Pdm("F-" + pn));
    CATIDOMDocument_var spResponse;
    const HRESULT hr = QKTPdmGraphUtil::UpdatePdmFileData(&Nodes, &spResponse, "Refresh");
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    const std::string refresh = Request("updatePdmFileData");
    EXPECT_THAT(refresh, ::testing::HasSubstr("F-" + pn));
    for (const char* name : names) EXPECT_THAT(refresh, ::testing::Not(::testing::HasSubstr(name)));
    tstupdateui::DestroyDialog();
  }
}

// A document that cannot be saved into the exchange map is not sent: one could-not-be-saved
// line, the other documents go on.
TEST_F(UpdateEndToEndTest, ADocumentThatCannotBeSavedIsNotSent) {
  Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
  Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
  Write("Asm.CATProduct",
        "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
        "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
        "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>");
  Show("Asm.CATProduct");
  CATIProduct_var spAsm = Open("Asm.CATProduct");
  ASSERT_TRUE(!!spAsm);
  Link(spAsm, "F-ASM", "Assembly", "Asm.CATProduct");
  Link(Find(spAsm, "BOLT"), "F-BOLT", "Model", "Bolt.CATPart");
  // The PDM names the nut's file after a folder of the exchange map: the save cannot replace it.
  Link(Find(spAsm, "NUT"), "F-NUT", "Model", "Blocked.CATPart");
  ASSERT_EQ(::mkdir(File("Blocked.CATPart").c_str(), 0700), 0);
  Touch("Bolt.CATPart");
  Touch("Nut.CATPart");
  Script({kSyncSucceeded});
  m_Server.ClearReceived();

  QKTUpdateRunHandle spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(TransferList(), std::vector<std::string>({"F-BOLT|FO-F-BOLT|" + File("Bolt.CATPart") + "|-|false"}));
  const std::vector<std::string> lines = InfoList();
  EXPECT_EQ(TSTCountLinesHolding(lines, "could not be saved"), 1u)
      << testing::PrintToString(lines);
  EXPECT_EQ(Received("updatePdmFileData"), 1);
}

// A drawing the PDM knows goes with its derived files; a drawing it does not know is registered
// through the register dialog first (the item's name from the PDM becomes the drawing's file
// name), then sent.
TEST_F(UpdateEndToEndTest, DrawingsInAndNotInThePdm) {
  const std::string kSheets = "<Drawing><Sheet name=\"Sheet.1\"/></Drawing>";
  // Known to the PDM, revision B.
  Write("D100.CATDrawing", "<Document type=\"CATDrawing\">" + kSheets + "</Document>");
  Show("D100.CATDrawing");
  Merge(tst::O("F-D100", "Drawing",
               tst::V("CatiaFileName", "D100.CATDrawing") + tst::V("QktPdmFileObjInfo", "D100/Drawing") +
                   tst::V("QktIsEditAllowed", "true") + tst::V("QktFileObjectId", "FO-D100") +
                   tst::V("CatiaRevision", "B")));
  ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(Pdm("F-D100"), nullptr, "", QKTIPdmNode_var()));
  Touch("D100.CATDrawing");
  Script({kSyncSucceeded});
  m_Server.ClearReceived();
  QKTUpdateRunHandle spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(TransferList(), std::vector<std::string>({"F-D100|FO-D100|" + File("D100.CATDrawing") + "|-|false",
                                                      "F-D100|D100-B.cgm|" + File("D100-B.cgm") + "|-|false",
                                                      "F-D100|D100-B.pdf|" + File("D100-B.pdf") + "|-|false"}));
  EXPECT_EQ(Received("synchronizePart"), 0);
  EXPECT_EQ(Received("updatePdmFileData"), 1);
  EXPECT_EQ(InfoList(), std::vector<std::string>());
  tstupdateui::DestroyDialog();

  // Not in the PDM: the register dialog opens for the drawing class; its Register button
  // creates the item (named D-200 by the PDM) and goes on with the run.
  Write("D200.CATDrawing", "<Document type=\"CATDrawing\">" + kSheets + "</Document>");
  Show("D200.CATDrawing");
  Touch("D200.CATDrawing");
  Script({kSyncSucceeded});
  pdmserver::PdmRule create;
  create.operation = "createItem";
  create.returnText = "<response><function name=\"createItem\">" +
                      tst::O("F-D200", "Drawing",
                             tst::V("CatiaFileName", "D-200.CATDrawing") + tst::V("QktPdmFileObjInfo", "D-200/Drawing") +
                                 tst::V("QktIsEditAllowed", "true") + tst::V("QktFileObjectId", "FO-D200") +
                                 tst::V("CatiaRevision", "A")) +
                      "</function></response>";
  m_Server.AddRule(create);
  m_Server.ClearReceived();
  tstupdateui::g_Calls.clear();
  spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  EXPECT_FALSE(spRun->IsEnded());
  EXPECT_EQ(tstupdateui::Count("ShowRegisterDialog"), 1);
  EXPECT_EQ(tstupdateui::g_PdmClassName.StdString(), "Drawing");
  EXPECT_EQ(Received("createItem"), 0);
  CATDocument* pDrawing = nullptr;
  ASSERT_EQ(S_OK, QKTDocUtil::GetDocumentPtrInSession(File("D200.CATDrawing").c_str(), &pDrawing));
  CATListValCATUnicodeString Names;
  CATListPtrQKTAttributeValuesContainer Values;
  CATListPtrQKTDialogElementContainer Elements;
  HRESULT hr = QKTUpdateUtil::RegisterNewCatDrawing(Names, Values, Elements, pDrawing);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Received("createItem"), 1);
  EXPECT_TRUE(pDrawing->IsDirty());
  hr = tstupdateui::PressRegister();
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(TransferList(), std::vector<std::string>({"F-D200|FO-D200|" + File("D-200.CATDrawing") + "|-|false",
                                                      "F-D200|D-200-A.cgm|" + File("D-200-A.cgm") + "|-|false",
                                                      "F-D200|D-200-A.pdf|" + File("D-200-A.pdf") + "|-|false"}));
  EXPECT_EQ(Received("updatePdmFileData"), 1);
}

// In BOM mode a new drawing is checked against the PDM's drawings of its name before anything is
// sent. A configuration schema that cannot be read when the update asks for the PDM's file-name
// attribute leaves that check undone: the update stops, tells which drawing was not checked and
// why, and sends nothing.
TEST_F(UpdateEndToEndTest, ANewDrawingThatCannotBeCheckedWithoutTheSchemaStopsTheUpdate) {
  E2ESession(true);
  Write("D300.CATDrawing", "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>");
  Show("D300.CATDrawing");
  Touch("D300.CATDrawing");
  Script({kSyncSucceeded});
  m_Server.ClearReceived();
  const HRESULT hrStart = QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_NORMAL, QKTUpdateRunHandle());
  ASSERT_EQ(hrStart, S_OK) << AttachedMessage(hrStart);
  QKTUpdateRunHandle spRun = tstupdateui::g_Run;
  ASSERT_TRUE(spRun != nullptr);
  // The schema is read anew from a file that cannot be parsed.
  ASSERT_TRUE(WriteTextFile(File("unreadable-schema.xml"), "<schemata"));
  SetEnv("QKT_SCHEMA_FILE", File("unreadable-schema.xml"));
  GlobalSchemaManager.Empty();
  (void)tstupdateui::PressUpdate();
  EXPECT_TRUE(spRun->IsEnded());
  const std::vector<std::string> told = InfoList();
  EXPECT_TRUE(Holds(told, "Whether the PDM system already holds a drawing \"D300.CATDrawing\" could not be checked, "
                          "because the configuration schema could not be read: nothing was sent"))
      << ::testing::PrintToString(told);
  EXPECT_TRUE(Holds(told, "unreadable-schema.xml\" is not well-formed")) << ::testing::PrintToString(told);
  EXPECT_EQ(Received("synchronizePart"), 0);
  EXPECT_EQ(Received("createItem"), 0);
  EXPECT_EQ(Received("updatePdmFileData"), 0);
  EXPECT_EQ(TransferList(), std::vector<std::string>());
}

// The post-update actions of a duplicate run after the update has succeeded, never after one
// that failed: the duplicate is a new part, created through the class-attributes dialog of the
// synchronization, whose answer names its new PDM part. With the delete asked for, the source
// part is deleted in the PDM; the duplicate is forgotten on every way out, also when no new part
// was named (the source then stays, and the user is told so). A source that a part of the PDM's part structure still uses is kept and the user is
// told so; in file mode the session has no part structure, so nothing counts as using it. The
// update of the source's drawing for the duplicate (its source file is that drawing) comes back
// here once it succeeded: the source is deleted then, even with a drawing of the source's number
// still open, and the duplicate is not told a second time. A drawing's own duplicate has the
// drawing's file object alone for its source: with the delete, that drawing goes.
TEST_F(UpdateEndToEndTest, ADuplicatesSourceIsDeletedOnlyAfterASuccessfulUpdate) {
  const struct {
    const char* what;
    bool bom;      // the session uses the BOM part structure
    bool used;     // a part of the PDM holds the source through a part-to-part relation
    bool del;
    bool newPart;  // the synchronization answers with the duplicate's new part
    const char* transceiver;
    int deletes;
    std::vector<std::string> boxes;  // ids of the boxes shown
    bool saveFails = false;  // the PDM names the new file after a folder of the exchange map
    bool drawingRound = false;  // the update of the source's drawing, a drawing window of it open
    bool drawingDuplicate = false;  // a drawing's duplicate: its source is the drawing's file alone
  } rows[] = {
      {"kept", false, false, false, true, "", 0, {}},
      {"deleted", false, false, true, true, "", 1, {}},
      {"the upload failed: nothing deleted", false, false, true, true, "exit = 15", 0, {"MultipleUploadNotSupported"}},
      {"no new part named: nothing deleted", false, false, true, false, "", 0, {}},
      {"BOM mode, the source unused: deleted", true, false, true, true, "", 1, {}},
      {"BOM mode, the source used by a structure: kept, the user told", true, true, true, true, "", 0,
       {"1146"}},
      {"file mode, the same relation is no part structure: deleted", false, true, true, true, "", 1, {}},
      {"the new file could not be saved: nothing deleted", false, false, true, true, "", 0, {}, true},
      {"the drawing's update succeeded: deleted", false, false, true, true, "", 1, {}, false, true},
      {"a drawing's duplicate: the source drawing deleted", false, false, true, true, "", 1, {}, false, true, true},
      {"a drawing's duplicate, no delete: kept", false, false, false, true, "", 0, {}, false, true, true},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    E2ESession(row.bom);
    const std::string r = std::to_string(++n);
    const std::string pn = "COPY" + r;
    if (row.drawingRound && !row.drawingDuplicate) {
      Write("SRC" + r + "-DUPLICATE.CATDrawing", "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>");
      Show("SRC" + r + "-DUPLICATE.CATDrawing");
    }
    Write(pn + ".CATPart", "<Document type=\"CATPart\"><Product partNumber=\"" + pn + "\"/></Document>");
    Show(pn + ".CATPart");
    Touch(pn + ".CATPart");
    const std::string fileName = row.saveFails ? pn + "-blocked.CATPart" : "";
    if (row.saveFails) {
      ASSERT_EQ(::mkdir(File(fileName).c_str(), 0700), 0);
    }
    Merge(tst::O("P-SRC" + r, "Part", tst::V("CatiaPartNumber", "SRC" + r)) +
          (row.drawingRound ? tst::O("F-SRC" + r, "Drawing", tst::V("CatiaFileName", "SRC" + r + ".CATDrawing") +
                                                                tst::V("QktPdmFileObjInfo", "SRC" + r + "/Drawing"))
                            : tst::O("F-SRC" + r, "Model", tst::V("CatiaFileName", "Src" + r + ".CATPart") +
                                                               tst::V("QktPdmFileObjInfo", "Src" + r + "/Model"))) +
          (row.used ? tst::O("P-USER" + r, "Part", tst::V("CatiaPartNumber", "USER" + r)) +
                          tst::R("R-USER" + r, "PartStruct", "P-USER" + r, "P-SRC" + r)
                    : std::string()));
    ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(row.drawingDuplicate ? QKTIPdmNode_var() : Pdm("P-SRC" + r),
                                                                   Pdm("F-SRC" + r), row.del));
    ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetPerformPostUpdateActions(TRUE));
    Script({E2ESyncAnswer("<dialogToUser pdmClass=\"Part\"><d/></dialogToUser><catiaFileToUpload>" + pn +
                              "</catiaFileToUpload>",
                          "WORKING"),
            E2ESyncAnswer(row.bom ? E2EBomCreated(pn, "Leaf")
                                  : E2ECreated(pn, fileName) +
                                        (row.newPart ? tst::O("P-" + pn, "Part", tst::V("CatiaPartNumber", pn)) : ""),
                          "SUCCEEDED")});
    for (const char* operation : {"createItem", "delete", "invoke"}) {
      pdmserver::PdmRule rule;
      rule.operation = operation;
      if (std::string(operation) == "invoke") rule.function = "delete";
      // The PDM's answer to the delete names the item it deleted, as the loopback PDM's does.
      rule.returnText = std::string(operation) == "createItem"
                            ? E2ECreateItemAnswer(pn, fileName)
                            : "<response><function name=\"delete\"/><objectToDelete>" +
                                  std::string(row.drawingDuplicate ? "F-SRC" : "P-SRC") + r +
                                  "</objectToDelete></response>";
      m_Server.AddRule(rule);
    }
    ASSERT_TRUE(WriteTextFile(m_TransceiverScript, row.transceiver));
    std::remove(m_Record.c_str());
    m_Server.ClearReceived();
    CATDialogDriver::Reset();
    for (size_t i = 0; i < row.boxes.size(); ++i) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    ClearInfoList();
    tstupdateui::g_Calls.clear();
    QKTUpdateRunHandle spRun = UpdateThroughDialog();
    ASSERT_TRUE(spRun != nullptr);
    // The duplicate's transaction waits for the user from the start: the dialog registers the
    // part (no class) and sets the transaction working, as the class-attributes dialog does. (A
    // drawing's duplicate records no source part: the part here is a new one of the update, and
    // the first dialog is the server's, after the first synchronizePart.)
    ASSERT_EQ(tstupdateui::Count("OpenSyncClassAttrsDialog"), 1);
    if (!row.drawingDuplicate) {
      EXPECT_EQ(tstupdateui::g_SyncRequest.m_usPdmClassName.StdString(), "");
      EXPECT_EQ(Received("synchronizePart"), 0);
    }
    QKTSynchronizePartState* pState = nullptr;
    ASSERT_EQ(S_OK, spRun->GetCurrentSynchronizePartStatePtr(&pState));
    ASSERT_TRUE(pState != nullptr);
    pState->SetTransactionStatus(QKT_TRANSACTION_STATUS_WORKING);
    HRESULT hrRegister = spRun->ContinueProcessing();
    EXPECT_EQ(hrRegister, S_OK) << AttachedMessage(hrRegister);
    // The server asks for the new item's attributes and its file.
    ASSERT_EQ(tstupdateui::Count("OpenSyncClassAttrsDialog"), 2);
    EXPECT_EQ(tstupdateui::g_SyncRequest.m_usPdmClassName.StdString(), "Part");
    EXPECT_EQ(Received("delete"), 0);
    CATListValCATUnicodeString Names, Values;
    Names.Append("Name");
    Values.Append(pn.c_str());
    const HRESULT hr = tstupdateui::AnswerSync(Names, Values);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_TRUE(spRun->IsEnded());
    EXPECT_EQ(TransferList().size(), row.saveFails ? 0u : 1u);
    if (row.saveFails) {
      EXPECT_TRUE(Holds(InfoList(), "could not be saved")) << testing::PrintToString(InfoList());
    }
    EXPECT_EQ(Received("delete"), row.deletes);
    EXPECT_EQ(TSTShownBoxIds(), row.boxes);
    if (row.deletes > 0) {
      EXPECT_NE(Request("delete").find((row.drawingDuplicate ? "F-SRC" : "P-SRC") + r), std::string::npos)
          << Request("delete");
    }
    EXPECT_EQ(Holds(InfoList(), "as the duplicate of"), !row.drawingRound && row.newPart && row.transceiver[0] == 0 &&
                                                            !row.saveFails)
        << testing::PrintToString(InfoList());
    // A delete that the update's answer gave no new part for is not carried out, and is told.
    EXPECT_EQ(Holds(InfoList(), "was not deleted"), row.del && !row.newPart) << testing::PrintToString(InfoList());
    QKTIPdmNode_var spPart, spFile, spTarget;
    unsigned char bDelete = TRUE;
    QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spPart, &spFile, &spTarget, &bDelete);
    EXPECT_TRUE(!spPart && !spFile && !spTarget);
    unsigned char bPost = TRUE;
    EXPECT_EQ(S_OK, QKTGlobVarsUtil::GetPerformPostUpdateActions(&bPost));
    EXPECT_FALSE(bPost);
    tstupdateui::DestroyDialog();
  }
}

// A product whose CATIA properties differ from the PDM's values: the file data goes to the PDM
// before the upload, then once more for the uploaded file.
TEST_F(UpdateEndToEndTest, ChangedPropertiesGoToThePdmBeforeTheUpload) {
  Write("Washer.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"WASHER\" nomenclature=\"local\"/></Document>");
  Show("Washer.CATPart");
  CATIProduct_var spWasher = Open("Washer.CATPart");
  ASSERT_TRUE(!!spWasher);
  Link(spWasher, "F-WASHER", "Model", "Washer.CATPart", tst::V("CatiaNomenclature", "from the PDM"));
  Touch("Washer.CATPart");
  Script({kSyncSucceeded});
  m_Server.ClearReceived();
  QKTUpdateRunHandle spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  EXPECT_TRUE(spRun->IsEnded());
  std::vector<std::string> order;
  for (const auto& r : m_Server.Received()) {
    const std::string text = r.Part("request").value_or("");
    const std::string function = pdmserver::FunctionNameOf(text);
    if (r.operation == "upload") order.push_back("upload");
    if (function != "updatePdmFileData") continue;
    order.push_back(text.find("UpdateBeforeFileUpload") != std::string::npos ? "before" : "after");
    if (order.back() == "before") {
      EXPECT_NE(text.find("local"), std::string::npos) << text;
    }
  }
  EXPECT_EQ(order, std::vector<std::string>({"before", "upload", "after"}));
}

// A new part: the server asks the user for the item's attributes, with the class of a new item
// or without one (the part is registered); the user's answer through the run creates the file
// item with the part's properties, the transaction ends, the run's finishing step sends the
// file and brings its file data in step.
TEST_F(UpdateEndToEndTest, ANewPartIsCreatedThroughTheDialogThenSent) {
  const struct {
    const char* what;
    const char* dialog;  // the dialogToUser section
    const char* pdmClass;
  } rows[] = {
      {"waiting with a class", "<dialogToUser pdmClass=\"Part\"><d><a name=\"Name\">proposed</a></d></dialogToUser>", "Part"},
      {"waiting without a class", "<dialogToUser><d><a name=\"Name\">proposed</a></d></dialogToUser>", ""},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string pn = "NEW" + std::to_string(++n);
    Write(pn + ".CATPart", "<Document type=\"CATPart\"><Product partNumber=\"" + pn +
                               "\" nomenclature=\"Bolt &amp; &lt;M8&gt;\"/></Document>");
    Show(pn + ".CATPart");
    Touch(pn + ".CATPart");
    Script({E2ESyncAnswer(row.dialog + std::string("<catiaFileToUpload>") + pn + "</catiaFileToUpload>", "WORKING"),
            E2ESyncAnswer(E2ECreated(pn), "SUCCEEDED")});
    pdmserver::PdmRule create;
    create.operation = "createItem";
    create.returnText = E2ECreateItemAnswer(pn);
    m_Server.AddRule(create);
    m_Server.ClearReceived();
    tstupdateui::g_Calls.clear();
    ClearInfoList();

    QKTUpdateRunHandle spRun = UpdateThroughDialog();
    ASSERT_TRUE(spRun != nullptr);
    EXPECT_FALSE(spRun->IsEnded());
    EXPECT_EQ(tstupdateui::Count("OpenSyncClassAttrsDialog"), 1);
    EXPECT_EQ(tstupdateui::g_SyncRequest.m_usPdmClassName.StdString(), row.pdmClass);
    EXPECT_EQ(Received("synchronizePart"), 1);
    EXPECT_EQ(Received("createItem"), 0);

    CATListValCATUnicodeString Names, Values;
    Names.Append("Name");
    Values.Append("Bolt \"M8\"");
    const HRESULT hr = tstupdateui::AnswerSync(Names, Values);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Received("createItem"), 1);
    const std::string createItem = Request("createItem");
    // The part's properties and the user's answer, each escaped once.
    EXPECT_NE(createItem.find("<a name=\"CatiaNomenclature\">Bolt &amp; &lt;M8&gt;</a>"), std::string::npos) << createItem;
    EXPECT_NE(createItem.find("<a name=\"Name\">Bolt \"M8\"</a>"), std::string::npos) << createItem;
    EXPECT_EQ(Received("synchronizePart"), 2);
    EXPECT_TRUE(tstupdateui::g_Run == nullptr || tstupdateui::g_Run->IsEnded());
    EXPECT_EQ(TransferList(), std::vector<std::string>({"F-" + pn + "|FO-F-" + pn + "|" + File(pn + ".CATPart") + "|-|false"}));
    EXPECT_EQ(Received("updatePdmFileData"), 1);
    EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>());
    tstupdateui::DestroyDialog();
  }
}

// An item created from a product whose properties cannot be read (its part's document is not
// loaded) fails with the product named, before anything is sent.
TEST_F(UpdateEndToEndTest, AnItemFromAProductWhosePropertiesCannotBeReadIsNotRequested) {
  Write("Frame.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"FRAME\">"
                            "<Instance name=\"Lost.1\" partNumber=\"LOST\" file=\"Lost.CATPart\"/></Product></Document>");
  CATIProduct_var spFrame = Open("Frame.CATProduct");
  ASSERT_TRUE(!!spFrame);
  std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(spFrame->GetChildren());
  ASSERT_TRUE(pChildren && pChildren->Size() == 1);
  CATIProduct_var spLost((*pChildren)[1]);
  ASSERT_TRUE(!!spLost);
  pdmserver::PdmRule create;
  create.operation = "createItem";
  create.returnText = E2ECreateItemAnswer("LOST");
  m_Server.AddRule(create);
  m_Server.ClearReceived();
  QKTDialogObjContainer NewItem;
  ASSERT_EQ(S_OK, NewItem.SetClass("Model"));
  QKTICommunicationServices_var spComm;
  ASSERT_EQ(QKTCommUtil::GetCommComponent(&spComm), S_OK);
  CATIDOMDocument_var spResponse;
  const HRESULT hr = spComm->CreateItem(NewItem, &spResponse, spLost);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.CreateItemWithProduct_1256"));
  EXPECT_EQ(AttachedParameter(hr), "LOST");
  EXPECT_TRUE(m_Server.Received().empty());
}

// The registration of a new part as a PDM item, as the register dialog and the synchronization
// call it: the request carries the part's file name and part number; the new item is linked to
// the product; an answer without item, a refused request and a part without part number each
// end the registration clearly, the last before anything is sent. The CATIA file item is found
// by its class wherever the answer puts it; an answer with only the part is refused readably.
// Before the create, the PDM is asked for an item of the class holding the part number: one
// another user registered meanwhile, or a refused read, ends the registration with nothing sent.
TEST_F(UpdateEndToEndTest, RegisteringAPartCreatesItsItemAndLinksIt) {
  E2ESession(false, {{"catiaPartNumberAttribute", "item_number"}});
  const struct {
    const char* what;
    const char* partNumber;
    const char* answer;  // "item", "none" (an answer without object), "fault", "part first", "part only"
    const char* messageId;  // "" : success; "assert": a broken precondition
    int createItems;
    unsigned char createFailed;
    bool linked;
    const char* held = "0";  // the PDM's count of items of the number; "fault": the read is refused
  } rows[] = {
      {"registered", "REG1", "item", "", 1, 0, true},
      {"an answer without item", "REG2", "none", "QKTMessageUtil.CouldNotCreatePdmObject_1085", 1, 0, false},
      {"the request is refused", "REG3", "fault", "QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082", 1, 1, false},
      {"no part number", "", "item", "assert", 0, 0, false},
      {"the answer starts with the part", "REG5", "part first", "", 1, 0, true},
      {"the answer holds only the part", "REG6", "part only", "QKTUpdateUtil.NoCatiaFileItemInAnswer_1570", 1, 0,
       false},
      {"another user registered the number meanwhile", "REG7", "item", "QKTUpdateUtil.NumberRegisteredMeanwhile_2098",
       0, 1, false, "1"},
      {"the read before the create is refused", "REG8", "item", "read refused", 0, 1, false, "fault"},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string file = "Reg" + std::to_string(++n) + ".CATPart";
    Write(file, std::string("<Document type=\"CATPart\"><Product partNumber=\"") + row.partNumber + "\"/></Document>");
    CATIProduct_var spPart = Open(file);
    ASSERT_TRUE(!!spPart);
    Script({kSyncSucceeded});
    pdmserver::PdmRule create;
    create.operation = "createItem";
    if (std::string(row.answer) == "fault") {
      create.faultString = "the PDM refuses";
    } else {
      const std::string answer = row.answer;
      const std::string part = tst::O("P-" + std::string(row.partNumber), "Leaf",
                                      tst::V("CatiaPartNumber", row.partNumber) + tst::V("QktIsEditAllowed", "true"));
      const std::string item = E2ECreateItemAnswer(row.partNumber);
      const std::string open = "<response><function name=\"createItem\">";
      if (answer == "item") {
        create.returnText = item;
      } else if (answer == "part first") {
        create.returnText = open + part + item.substr(open.size());
      } else if (answer == "part only") {
        create.returnText = open + part + "</function></response>";
      } else {
        create.returnText = open + "</function></response>";
      }
    }
    m_Server.AddRule(create);
    pdmserver::PdmRule held;
    held.operation = "query";
    if (std::string(row.held) == "fault") {
      held.faultString = "the PDM cannot read its items now";
    } else {
      held.returnText = "<response><function name=\"query\"><return>" + std::string(row.held) +
                        "</return></function></response>";
    }
    m_Server.AddRule(held);
    m_Server.ClearReceived();
    CATDialogDriver::Reset();
    CATListValCATUnicodeString Names;
    Names.Append("Name");
    QKTAttributeValuesContainer Value;
    ASSERT_EQ(S_OK, Value.SetAttributeValue("a new part"));
    Value.SetIsSingleAttributeValue(1);
    CATListPtrQKTAttributeValuesContainer Values;
    Values.Append(&Value);
    CATListPtrQKTDialogElementContainer Elements;
    QKTIPdmObjNode_var spNewItem;
    unsigned char bCreateFailed = 7;
    const HRESULT hr = QKTUpdateUtil::RegisterNewPsnNode(spPart, Names, Values, Elements, &spNewItem, &bCreateFailed);
    if (!*row.messageId) {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    } else if (std::string(row.messageId) == "assert") {
      EXPECT_THAT(hr, IsPreconditionFailure());
    } else if (std::string(row.messageId) == "read refused") {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_THAT(AttachedMessage(hr), ::testing::HasSubstr("the PDM cannot read its items now"));
    } else {
      EXPECT_THAT(hr, FailsWithMessageId(row.messageId)) << AttachedMessage(hr);
    }
    if (std::string(row.messageId).find("_2098") != std::string::npos) {
      EXPECT_THAT(AttachedMessage(hr), ::testing::HasSubstr("\"REG7\""));
      EXPECT_THAT(AttachedMessage(hr), ::testing::HasSubstr(file));
    }
    // The read before the create asks for the number, once; without a number nothing is asked.
    EXPECT_EQ(Received("query"), *row.partNumber ? 1 : 0);
    if (*row.partNumber) EXPECT_NE(Request("query").find(row.partNumber), std::string::npos) << Request("query");
    EXPECT_EQ(Received("createItem"), row.createItems);
    if (row.createItems > 0) {
      const std::string request = Request("createItem");
      EXPECT_NE(request.find(file), std::string::npos) << request;
      EXPECT_NE(request.find("a new part"), std::string::npos) << request;
    }
    if (std::string(row.messageId) != "assert") {
      EXPECT_EQ(bCreateFailed, row.createFailed);
    }
    EXPECT_EQ(!!spNewItem, row.linked);
    if (!!spNewItem) {
      QKTIPdmNode_var spItem(spNewItem);
      ASSERT_TRUE(!!spItem);
      EXPECT_EQ(std::string(spItem->GetPdmKey().ConvertToChar()), "F-" + std::string(row.partNumber));
    }
    if (std::string(row.messageId).find("_1570") != std::string::npos) {
      EXPECT_EQ(AttachedParameter(hr), file);
    }
    unsigned char bLinked = 7;
    QKTIPdmNode_var spLinked;
    QKTILinkToQkt_var spLink(spPart);
    ASSERT_TRUE(!!spLink);
    (void)spLink->CatiaFilePdmNodeExists(&bLinked, &spLinked);  // answers for any product
    EXPECT_EQ(bLinked != 0, row.linked);
    EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
  }
}

// The registration of a new drawing: a drawing whose PDM name is its own file name is neither
// saved again nor marked changed; an answer without item records nothing.
TEST_F(UpdateEndToEndTest, RegisteringADrawingKeepsItsNameOrRecordsNothing) {
  const std::string kSheets = "<Drawing><Sheet name=\"Sheet.1\"/></Drawing>";
  for (const bool withItem : {true, false}) {
    SCOPED_TRACE(withItem ? "named as its file" : "no item in the answer");
    const std::string name = withItem ? "D300" : "D400";
    Write(name + ".CATDrawing", "<Document type=\"CATDrawing\">" + kSheets + "</Document>");
    CATDocument* pDrawing = nullptr;
    ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(File(name + ".CATDrawing").c_str(), pDrawing));
    ASSERT_TRUE(pDrawing != nullptr);
    pDrawing->SetDirty(FALSE);
    const std::string before = ReadTextFile(File(name + ".CATDrawing"));
    Script({kSyncSucceeded});
    pdmserver::PdmRule create;
    create.operation = "createItem";
    create.returnText = "<response><function name=\"createItem\">" +
                        (withItem ? tst::O("F-" + name, "Drawing",
                                           tst::V("CatiaFileName", name + ".CATDrawing") +
                                               tst::V("QktPdmFileObjInfo", name + "/Drawing"))
                                  : std::string()) +
                        "</function></response>";
    m_Server.AddRule(create);
    m_Server.ClearReceived();
    CATListValCATUnicodeString Names;
    CATListPtrQKTAttributeValuesContainer Values;
    CATListPtrQKTDialogElementContainer Elements;
    const HRESULT hr = QKTUpdateUtil::RegisterNewCatDrawing(Names, Values, Elements, pDrawing);
    if (withItem) {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    } else {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.CouldNotCreatePdmObject_1085")) << AttachedMessage(hr);
    }
    EXPECT_EQ(Received("createItem"), 1);
    EXPECT_FALSE(pDrawing->IsDirty());
    EXPECT_EQ(ReadTextFile(File(name + ".CATDrawing")), before);
    CATUnicodeString usObjInfo;
    ASSERT_EQ(S_OK, QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString((name + ".CATDrawing").c_str()), &usObjInfo));
    QKTIPdmNode_var spRecorded;
    const HRESULT hrFind = g_QKTLoadManager.GetPdmFileForPdmObjName(usObjInfo, &spRecorded, FALSE);
    EXPECT_EQ(SUCCEEDED(hrFind) && !!spRecorded, withItem);
  }
  // A number the form gives the drawing, which another user registered meanwhile: the PDM is
  // asked for it before the create, and nothing is sent; the drawing stays as it was.
  E2ESession(false, {{"catiaPartNumberAttribute", "item_number"}});
  Write("D500.CATDrawing", "<Document type=\"CATDrawing\">" + kSheets + "</Document>");
  CATDocument* pDrawing = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(File("D500.CATDrawing").c_str(), pDrawing));
  ASSERT_TRUE(pDrawing != nullptr);
  pDrawing->SetDirty(FALSE);
  const std::string before = ReadTextFile(File("D500.CATDrawing"));
  Script({kSyncSucceeded});
  pdmserver::PdmRule held;
  held.operation = "query";
  held.returnText = "<response><function name=\"query\"><return>1</return></function></response>";
  m_Server.AddRule(held);
  m_Server.ClearReceived();
  CATListValCATUnicodeString Names;
  Names.Append("item_number");
  QKTAttributeValuesContainer Number;
  ASSERT_EQ(S_OK, Number.SetAttributeValue("W-500"));
  Number.SetIsSingleAttributeValue(1);
  CATListPtrQKTAttributeValuesContainer Values;
  Values.Append(&Number);
  CATListPtrQKTDialogElementContainer Elements;
  const HRESULT hr = QKTUpdateUtil::RegisterNewCatDrawing(Names, Values, Elements, pDrawing);
  EXPECT_THAT(hr, FailsWithMessageId("QKTUpdateUtil.NumberRegisteredMeanwhile_2098")) << AttachedMessage(hr);
  EXPECT_THAT(AttachedMessage(hr), ::testing::HasSubstr("\"W-500\""));
  EXPECT_EQ(Received("query"), 1);
  EXPECT_NE(Request("query").find("W-500"), std::string::npos) << Request("query");
  EXPECT_EQ(Received("createItem"), 0);
  EXPECT_FALSE(pDrawing->IsDirty());
  EXPECT_EQ(ReadTextFile(File("D500.CATDrawing")), before);
}

// A product structure of three levels, the assembly, a sub-assembly and its parts, with one part
// new to the PDM: the new part's item is created through the class-attributes dialog, the
// synchronization goes on with the other files, the finishing step sends the new part and the
// changed files and brings their file data in step.
TEST_F(UpdateEndToEndTest, AThreeLevelStructureWithANewPart) {
  Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
  Write("Pin.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"PIN\"/></Document>");
  Write("Sub.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
                          "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
                          "<Instance name=\"Pin.1\" partNumber=\"PIN\" file=\"Pin.CATPart\"/></Product></Document>");
  Write("Asm.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
                          "<Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/></Product></Document>");
  Show("Asm.CATProduct");
  CATIProduct_var spAsm = Open("Asm.CATProduct");
  ASSERT_TRUE(!!spAsm);
  const struct {
    const char* pn;
    const char* key;
    const char* cls;
    const char* file;
  } known[] = {{"ASM", "F-ASM", "Assembly", "Asm.CATProduct"},
               {"SUB", "F-SUB", "Assembly", "Sub.CATProduct"},
               {"BOLT", "F-BOLT", "Model", "Bolt.CATPart"}};
  for (const auto& k : known) {
    Merge(tst::O(k.key, k.cls,
                 tst::V("CatiaFileName", k.file) + tst::V("CatiaPartNumber", k.pn) +
                     tst::V("QktPdmFileObjInfo", std::string(k.file).substr(0, std::string(k.file).find('.')) + "/" + k.cls) +
                     tst::V("QktIsEditAllowed", "true") + tst::V("QktFileObjectId", std::string("FO-") + k.key)));
    CATIProduct_var spProduct = std::string(k.pn) == "ASM" ? spAsm : Find(spAsm, k.pn);
    ASSERT_TRUE(!!spProduct) << k.pn;
    const HRESULT hr =
        g_QKTLoadManager.AddCatiaFilePdmItem(Pdm(k.key), &spProduct, k.pn, QKTIPdmNode_var());
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  Touch("Sub.CATProduct");
  Touch("Pin.CATPart");
  Script({E2ESyncAnswer("<dialogToUser pdmClass=\"Part\"><d/></dialogToUser><catiaFileToUpload>PIN</catiaFileToUpload>",
                        "WORKING"),
          // The new part is no main product of the sub-assembly's group: it comes in the
          // referenced files only, as a PDM answers it.
          E2ESyncAnswer(E2ECreated("PIN", "", false), "SUCCEEDED"),
          kSyncSucceeded});
  pdmserver::PdmRule create;
  create.operation = "createItem";
  create.returnText = E2ECreateItemAnswer("PIN");
  m_Server.AddRule(create);
  m_Server.ClearReceived();

  QKTUpdateRunHandle spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  EXPECT_FALSE(spRun->IsEnded());
  AnswerNewPartDialog("Part", "pin");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(Received("createItem"), 1);
  std::vector<std::string> list = TransferList();
  std::sort(list.begin(), list.end());
  // The new part under the name the PDM gave its file and the sub-assembly that places it, which
  // keeps its own part number; the assembly, unchanged, is not sent.
  EXPECT_EQ(list, std::vector<std::string>({"F-PIN|FO-F-PIN|" + File("PIN.CATPart") + "|-|false",
                                            "F-SUB|FO-F-SUB|" + File("Sub.CATProduct") + "|-|false"}));
  EXPECT_NE(ReadTextFile(File("Sub.CATProduct")).find("partNumber=\"SUB\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(File("PIN.CATPart.CATProduct")));
  EXPECT_EQ(Received("updatePdmFileData"), 1);
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>());
  EXPECT_EQ(InfoList(), std::vector<std::string>());
}

}  // namespace

namespace {

// A new part that the update leaves outside the PDM is not sent, and the user is told so: in BOM
// mode a structure whose products the PDM knows only as files (no part of the part structure)
// gives no synchronization, so the changed sub-assembly is sent and the new part is listed as
// not sent instead of the update ending as if everything had gone to the PDM.
TEST_F(UpdateEndToEndTest, ANewPartLeftOutsideThePdmIsReported) {
  E2ESession(true);
  Write("OBolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"OBOLT\"/></Document>");
  Write("OPin.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"OPIN\"/></Document>");
  Write("OSub.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"OSUB\">"
                           "<Instance name=\"OBolt.1\" partNumber=\"OBOLT\" file=\"OBolt.CATPart\"/>"
                           "<Instance name=\"OPin.1\" partNumber=\"OPIN\" file=\"OPin.CATPart\"/></Product></Document>");
  Write("OAsm.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"OASM\">"
                           "<Instance name=\"OSub.1\" partNumber=\"OSUB\" file=\"OSub.CATProduct\"/></Product></Document>");
  Show("OAsm.CATProduct");
  CATIProduct_var spAsm = Open("OAsm.CATProduct");
  ASSERT_TRUE(!!spAsm);
  Link(spAsm, "F-OASM", "Assembly", "OAsm.CATProduct");
  Link(Find(spAsm, "OSUB"), "F-OSUB", "Assembly", "OSub.CATProduct");
  Link(Find(spAsm, "OBOLT"), "F-OBOLT", "Model", "OBolt.CATPart");
  Touch("OSub.CATProduct");
  Touch("OPin.CATPart");
  Script({kSyncSucceeded});
  m_Server.ClearReceived();

  QKTUpdateRunHandle spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(TransferList(), std::vector<std::string>({"F-OSUB|FO-F-OSUB|" + File("OSub.CATProduct") + "|-|false"}));
  EXPECT_EQ(Received("updatePdmFileData"), 1);
  const std::vector<std::string> lines = InfoList();
  EXPECT_EQ(TSTCountLinesHolding(lines, "\"OPin.CATPart\" is not in the PDM system yet and was not sent"), 1u)
      << testing::PrintToString(lines);
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>());
}

}  // namespace

namespace {

// The three-level BOM structure below: the assembly, the sub-assembly and the bolt known to the
// PDM as parts with their model files, the new pin not; the service's answers for its update,
// the sub-parts request answered by the fault given (none: an empty answer).
void UpdateEndToEndTest::ThreeLevelBom(const std::string& iSubPartsFault, CATIProduct_var* oAsm) {
  E2ESession(true);
  Write("BBolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BBOLT\"/></Document>");
  Write("BPin.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BPIN\"/></Document>");
  Write("BSub.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"BSUB\">"
                           "<Instance name=\"BBolt.1\" partNumber=\"BBOLT\" file=\"BBolt.CATPart\"/>"
                           "<Instance name=\"BPin.1\" partNumber=\"BPIN\" file=\"BPin.CATPart\"/></Product></Document>");
  Write("BAsm.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"BASM\">"
                           "<Instance name=\"BSub.1\" partNumber=\"BSUB\" file=\"BSub.CATProduct\"/></Product></Document>");
  Show("BAsm.CATProduct");
  CATIProduct_var spAsm = Open("BAsm.CATProduct");
  ASSERT_TRUE(!!spAsm);
  *oAsm = spAsm;
  const struct {
    const char* pn;
    const char* partClass;
    const char* cls;
    const char* file;
  } known[] = {{"BASM", "Part", "Assembly", "BAsm.CATProduct"}, {"BSUB", "Part", "Assembly", "BSub.CATProduct"},
               {"BBOLT", "Leaf", "Model", "BBolt.CATPart"}};
  // The part structure's relations name the classes at their ends, as the add-in writes them
  // back into its requests.
  const auto relation = [](const std::string& iKey, const std::string& iClass, const std::string& iLeft,
                           const std::string& iLeftClass, const std::string& iRight, const std::string& iRightClass,
                           const std::string& iInfo) {
    return "<r>" + tst::A("Key", iKey) + tst::A("Class", iClass) + tst::A("Left", iLeft) + tst::A("Right", iRight) +
           tst::A("Class1", iLeftClass) + tst::A("Class2", iRightClass) + tst::Info(iInfo) + "</r>";
  };
  std::string objects,
      relations = relation("R-ASM-SUB", "PartStruct", "P-BASM", "Part", "P-BSUB", "Part", tst::V("CatiaInstanceName", "BSub.1")) +
                  relation("R-SUB-BOLT", "PartStruct", "P-BSUB", "Part", "P-BBOLT", "Leaf", tst::V("CatiaInstanceName", "BBolt.1"));
  for (const auto& k : known) {
    const std::string pn = k.pn, file = k.file;
    objects += tst::O("P-" + pn, k.partClass,
                      tst::V("CatiaPartNumber", pn) + tst::V("QktIsEditAllowed", "true") + tst::V("QktVersion", "1")) +
               tst::O("F-" + pn, k.cls,
                      tst::V("CatiaFileName", file) + tst::V("CatiaPartNumber", pn) +
                          tst::V("QktPdmFileObjInfo", file.substr(0, file.find('.')) + "/" + k.cls) +
                          tst::V("QktIsEditAllowed", "true") + tst::V("QktFileObjectId", "FO-F-" + pn));
    relations += relation("R-PD-" + pn, "PartDoc", "P-" + pn, k.partClass, "F-" + pn, k.cls, "");
  }
  Merge(objects + relations);
  // The session index as a structure load leaves it: each product linked to its part and its
  // file, each placed instance to its relation.
  for (const auto& k : known) {
    CATIProduct_var spProduct = std::string(k.pn) == "BASM" ? spAsm : Find(spAsm, k.pn);
    ASSERT_TRUE(!!spProduct) << k.pn;
    HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(Pdm(std::string("F-") + k.pn), &spProduct, k.pn,
                                                     Pdm(std::string("P-") + k.pn));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    hr = g_QKTLoadManager.AddPartPdmItem(Pdm(std::string("P-") + k.pn));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  for (const auto& placed : {std::make_pair("BASM", "BSub.1"), std::make_pair("BSUB", "BBolt.1")}) {
    CATListValCATUnicodeString Names;
    Names.Append(placed.second);
    ASSERT_EQ(S_OK, g_QKTLoadManager.SetChildInstanceInfosAtLoad(placed.first, Names));
  }
  std::unique_ptr<CATListValCATBaseUnknown_var> all(spAsm->GetAllChildren());
  for (int i = 1; all && i <= all->Size(); ++i) {
    CATIProduct_var spInstance((*all)[i]);
    CATUnicodeString usName;
    ASSERT_TRUE(!!spInstance && SUCCEEDED(spInstance->GetPrdInstanceName(usName)));
    const char* rel = usName == "BSub.1" ? "R-ASM-SUB" : usName == "BBolt.1" ? "R-SUB-BOLT" : nullptr;
    if (!rel) continue;
    const HRESULT hr = g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(Pdm(rel)), spInstance);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  Touch("BSub.CATProduct");
  Touch("BPin.CATPart");
  Script({E2ESyncAnswer("<dialogToUser pdmClass=\"Leaf\"><d/></dialogToUser><catiaFileToUpload>BPIN</catiaFileToUpload>",
                        "WORKING"),
          E2ESyncAnswer(E2EBomCreated("BPIN", "Leaf"), "SUCCEEDED"),
          kSyncSucceeded});
  pdmserver::PdmRule create;
  create.operation = "createItem";
  create.returnText = E2ECreateItemAnswer("BPIN");
  m_Server.AddRule(create);
  // The sub-assembly's sub-parts: the relation of the new pin is created.
  for (const char* operation : {"invoke", "synchronizeSubParts"}) {
    pdmserver::PdmRule subParts;
    subParts.operation = operation;
    subParts.function = "synchronizeSubParts";
    if (iSubPartsFault.empty())
      subParts.returnText = "<response><function name=\"synchronizeSubParts\"></function></response>";
    else
      subParts.faultString = iSubPartsFault;
    m_Server.AddRule(subParts);
  }
}

// A product structure of three levels in BOM mode: the assembly, the sub-assembly and the bolt
// are parts of the PDM's part structure, each with its model file; the new pin is a part of its
// own, whose part and file items its transaction creates through the class-attributes dialog.
// Every part that needs it gets its transaction; the new part's file and the changed files are
// sent and their file data brought in step.
TEST_F(UpdateEndToEndTest, AThreeLevelBomStructureWithANewPart) {
  CATIProduct_var spAsm;
  ThreeLevelBom("", &spAsm);
  if (HasFatalFailure()) return;
  m_Server.ClearReceived();

  QKTUpdateRunHandle spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  EXPECT_FALSE(spRun->IsEnded());
  AnswerNewPartDialog("Leaf", "pin");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(Received("createItem"), 1);
  // The new part's transaction takes two exchanges; the sub-assembly that now places it and the
  // assembly one each.
  std::vector<std::string> synchronized;
  for (const auto& r : m_Server.Received()) {
    const std::string text = r.Part("request").value_or("");
    if (pdmserver::FunctionNameOf(text) != "synchronizePart") continue;
    const size_t at = text.find("<partNumber>");
    synchronized.push_back(at == std::string::npos ? "" : text.substr(at + 12, text.find('<', at + 12) - at - 12));
  }
  EXPECT_EQ(synchronized, std::vector<std::string>({"BPIN", "BPIN", "BSUB", "BASM"}));
  // The sub-assembly's sub-parts: only the new pin's placement asks for a relation.
  std::vector<std::string> subParts;
  for (const auto& r : m_Server.Received()) {
    const std::string text = r.Part("request").value_or("");
    if (pdmserver::FunctionNameOf(text) == "synchronizeSubParts") subParts.push_back(text);
  }
  ASSERT_EQ(subParts.size(), 1u);
  const std::string children = subParts[0].substr(subParts[0].find("<children>"));
  EXPECT_NE(children.find("<o action=\"create\"><a name=\"Class\">Leaf</a><a name=\"Key\">P-BPIN</a>"), std::string::npos)
      << children;
  EXPECT_NE(children.find("<a name=\"CatiaInstanceName\">BPin.1</a>"), std::string::npos) << children;
  EXPECT_EQ(children.find("BBolt.1"), std::string::npos) << children;
  std::vector<std::string> list = TransferList();
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, std::vector<std::string>({"F-BPIN|FO-F-BPIN|" + File("BPIN.CATPart") + "|-|false",
                                            "F-BSUB|FO-F-BSUB|" + File("BSub.CATProduct") + "|-|false"}));
  EXPECT_EQ(Received("updatePdmFileData"), 1);
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>());
  EXPECT_EQ(InfoList(), std::vector<std::string>());
}

// The same structure whose sub-parts request the PDM refuses after the sub-assembly's
// transaction succeeded: the dialog's answer fails with the could-not-be-completed message, the
// server's reason is in the information list once, only the file of the new pin (whose group the
// PDM committed before) is uploaded, not the sub-assembly's, and the run has ended:
// a second answer of the dialog is refused and sends nothing.
TEST_F(UpdateEndToEndTest, ARefusedSubPartsRequestEndsTheRunWithTheServersReason) {
  CATIProduct_var spAsm;
  ThreeLevelBom("BPin.1 may not be placed below BSUB", &spAsm);
  if (HasFatalFailure()) return;
  m_Server.ClearReceived();
  ClearInfoList();

  QKTUpdateRunHandle spRun = UpdateThroughDialog();
  ASSERT_TRUE(spRun != nullptr);
  ASSERT_EQ(tstupdateui::Count("OpenSyncClassAttrsDialog"), 1);
  CATListValCATUnicodeString Names, Values;
  Names.Append("Name");
  Values.Append("pin");
  EXPECT_THAT(tstupdateui::AnswerSync(Names, Values),
              FailsWithMessageId("QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082"));
  EXPECT_TRUE(spRun->IsEnded());
  EXPECT_EQ(Received("synchronizeSubParts"), 1);
  // The new pin's group was committed before: its file goes with it; the sub-assembly's lines
  // were refused, and its model stays here.
  EXPECT_EQ(TransferList(), std::vector<std::string>({"F-BPIN|FO-F-BPIN|" + File("BPIN.CATPart") + "|-|false"}));
  EXPECT_EQ(Received("updatePdmFileData"), 1);
  const std::vector<std::string> lines = InfoList();
  EXPECT_EQ(TSTCountLinesHolding(lines, "BPin.1 may not be placed below BSUB"), 1u)
      << testing::PrintToString(lines);
  EXPECT_EQ(TSTShownBoxIds(), std::vector<std::string>());
  m_Server.ClearReceived();
  EXPECT_THAT(tstupdateui::AnswerSync(Names, Values), FailsWithMessageId("QKTUpdateRun.RunEnded_1350"));
  EXPECT_TRUE(m_Server.Received().empty());
}

}  // namespace
