// The load-command base against the loopback PDM service: bounded attempts of one download, the
// session time-out, names from the server that are no plain file names, the staging folder of a
// temporary run (exclusive, removed with only what the command put there), the download record,
// and the one read of the current file data of a load's files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "PdmServer.h"
#include "QKTCftResultMessage.h"
#include "QKTCommUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "CATTaskController.h"
#include "QKTLoadCmd.h"
#include "QKTLoadStructureCmd.h"
#include "QKTLoginDialog.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTInterfaceStubs.h"
#include "TSTPdmSession.h"
#include "TSTTexts.h"

// A communication component whose every download fails with one code, with or without the
// add-in's error; it counts the attempts.
class TSTLoadCodeComm : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTLoadCodeComm, Implementation, CATBaseUnknown, CATNull)

class TSTELoadCodeCommServices : public TSTStubCommunicationServices {
  CATDeclareClass
 public:
  HRESULT InitSoapCommunication() override { return S_OK; }
  HRESULT Download(const CATUnicodeString&, const CATBaseUnknown_var&, const unsigned char&, CATUnicodeString,
                   CATUnicodeString) override {
    ++s_Attempts;
    if (s_bWithError) return CATError::GetReturn(2, new CATError("TSTDownloadRefused", "TSTLoad"), NULL, __FILE__, __LINE__);
    return s_Code;
  }
  static HRESULT s_Code;
  static bool s_bWithError;
  static int s_Attempts;
};
HRESULT TSTELoadCodeCommServices::s_Code = E_FAIL;
bool TSTELoadCodeCommServices::s_bWithError = false;
int TSTELoadCodeCommServices::s_Attempts = 0;
CATImplementClass(TSTELoadCodeCommServices, DataExtension, CATBaseUnknown, TSTLoadCodeComm)
CATImplementTIE(QKTICommunicationServices, TSTELoadCodeCommServices)

namespace {

using pdmserver::PdmAttachment;
using pdmserver::PdmRule;

// A load command with nothing of its own: the base's operations as a run uses them.
class TestLoadCmd : public QKTLoadCmd {
 public:
  explicit TestLoadCmd(bool ibTemporary) : QKTLoadCmd("TestLoadCmd") {
    if (ibTemporary) SetUpTemporaryRun();
  }
  HRESULT Execute() override { return S_OK; }
  using QKTLoadCmd::CheckTemporaryRun;
  using QKTLoadCmd::KeepInStagingFolder;
  using QKTLoadCmd::NoteStagingFile;
  using QKTLoadCmd::NoteTransceiverRunInStagingFolder;
  using QKTLoadCmd::ReadCurrentFileData;
};

bool PathExists(const std::string& iPath) {
  struct stat st;
  return ::lstat(iPath.c_str(), &st) == 0;
}

class LoadCmdTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    m_ExMapPath = m_Root.Path() + "/exmap";
    ASSERT_EQ(::mkdir(m_ExMapPath.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMapPath);
    const std::string schema =
        "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"Std\" displayName=\"Std\">"
        "<soapTargetUrl value=\"127.0.0.1:" + std::to_string(m_Server.Port()) + "\"/>"
        "<externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
        "<keyAttribute name=\"key\"/><classAttribute name=\"class\"/>"
        "<relationAttribute name=\"relation\"/><relationshipAttribute name=\"relationship\"/>"
        "<leftRelationshipAttribute name=\"left\"/><rightRelationshipAttribute name=\"right\"/>"
        "<leftRelationClassAttribute name=\"leftClass\"/><rightRelationClassAttribute name=\"rightClass\"/>"
        "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
        "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
        "</sessionSettings><form name=\"Login\"/><object name=\"CATPart\" displayName=\"CATPart\" icon=\"c.bmp\"/>"
        "<object name=\"Part\" displayName=\"Part\" icon=\"p.bmp\"/></QKTSchema></QKTSchemata>";
    WriteTextFile(m_Root.File("schema.xml"), schema);
    SetEnv("QKT_SCHEMA_FILE", m_Root.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    CATApplicationFrame::CreateFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    PdmRule login;
    login.operation = "login";
    login.returnText = "<response><status success=\"true\"/></response>";
    login.sessionId = "S-1";
    m_Server.AddRule(login);
    ASSERT_EQ(QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en"), S_OK);
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
    const HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTLoginDialog::SetLoginOk(1);
    m_Server.ClearReceived();
  }
  void TearDown() override {
    m_Server.Stop();
    m_spComm = QKTICommunicationServices_var();
    m_Nodes.clear();
    m_Docs.clear();
    CATDialogDriver::EndEvent();
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }

  // A PDM file node (class "CATPart", or none for an empty class) with the CATIA file name,
  // reached by its late type.
  CATBaseUnknown_var FileNode(const std::string& iKey, const std::string& iFileName,
                              const std::string& iClass = "CATPart") {
    CATBaseUnknown* pNode = nullptr;
    EXPECT_EQ(CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)), S_OK);
    CATBaseUnknown_var spNode(pNode);
    if (pNode) pNode->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    QKTIPdmObjNode_var spObj(spNode);
    EXPECT_FALSE(!spAttrs || !spObj);
    if (!spAttrs || !spObj) return spNode;
    const std::string classAttr = iClass.empty() ? std::string() : "<a name=\"class\">" + iClass + "</a>";
    CATUnicodeString usXml(("<o><a name=\"key\">" + iKey + "</a>" + classAttr +
                            "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaFileName\">" + iFileName +
                            "</v><v name=\"QktLastUpdate\">2026-01-02T03:04:05</v></a></o>")
                               .c_str());
    CATIDOMDocument_var spDoc;
    CATIDOMElement_var spRoot;
    EXPECT_EQ(spAttrs->SetKey(iKey.c_str()), S_OK);
    EXPECT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK);
    EXPECT_EQ(spDoc->GetDocumentElement(spRoot), S_OK);
    EXPECT_EQ(spAttrs->SetXmlElement(spRoot), S_OK);
    EXPECT_EQ(spObj->SetPdmKey(), S_OK);
    m_Docs.push_back(spDoc);
    m_Nodes.push_back(spNode);
    return spNode;
  }
  void Fault(const std::string& iFault, int iTimes) {
    PdmRule rule;
    rule.operation = "download";
    rule.faultString = iFault;
    rule.times = iTimes;
    m_Server.AddRule(rule);
  }
  void File(const std::string& iBytes) {
    PdmRule rule;
    rule.operation = "download";
    rule.returnText = "<response><function name=\"download\"/></response>";
    PdmAttachment attachment;
    attachment.bytes = iBytes;
    rule.attachments.push_back(attachment);
    m_Server.AddRule(rule);
  }
  int Downloads() const {
    int n = 0;
    for (const auto& r : m_Server.Received()) n += r.operation == "download" ? 1 : 0;
    return n;
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Root;
  std::string m_ExMapPath;
  QKTICommunicationServices_var m_spComm;
  std::vector<CATBaseUnknown_var> m_Nodes;
  std::vector<CATIDOMDocument_var> m_Docs;
};

// Five attempts at most, a further one only after one of the add-in's own failures; a session
// time-out stops at once and records the file in neither list.
TEST_F(LoadCmdTest, ADownloadIsTriedAsOftenAsItsFailuresAllow) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, int>> faults;  // fault string, times
    bool fileAfterwards;
    int attempts;
    bool downloaded, notDownloaded, fails;
  };
  const Row rows[] = {
      {"fails every time", {{"locked", 0}}, false, QKTLoadCmd::kDownloadAttempts, false, true, false},
      {"fails twice, then arrives", {{"locked", 2}}, true, 3, true, false, false},
      {"time-out on the third attempt", {{"locked", 2}, {"SESSION_TIMEOUT", 0}}, false, 3, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_Server.SetScript(pdmserver::PdmScript());
    m_Server.ClearReceived();
    for (const auto& f : row.faults) Fault(f.first, f.second);
    if (row.fileAfterwards) File("part bytes");
    TSTGlobalOnFrame::Reset();
    TestLoadCmd* pCmd = new TestLoadCmd(false);
    const HRESULT hr = pCmd->DownloadFile(FileNode("K-1", "part.CATPart"));
    EXPECT_EQ(FAILED(hr), row.fails) << AttachedMessage(hr);
    if (row.fails) {
      EXPECT_EQ(TSTGlobalOnFrame::Count("SetLoginExpired"), 1);
    }
    EXPECT_EQ(Downloads(), row.attempts);
    EXPECT_EQ(pCmd->GetDownloadedFiles().Size(), row.downloaded ? 1 : 0);
    EXPECT_EQ(pCmd->GetNotDownloadedFiles().Size(), row.notDownloaded ? 1 : 0);
    if (row.notDownloaded && pCmd->GetNotDownloadedFiles().Size() == 1) {
      EXPECT_EQ(pCmd->GetNotDownloadedFiles()[1].StdString(), "part.CATPart");
    }
    EXPECT_EQ(PathExists(m_ExMapPath + "/part.CATPart"), row.downloaded);
    pCmd->Release();
    (void)::unlink((m_ExMapPath + "/part.CATPart").c_str());
  }
}

// How often a failing download is tried depends on its code: a plain E_FAIL and any failure that
// carries the add-in's error are tried five times; another code ends at once. Either way the
// file is one not-downloaded entry and the run goes on.
TEST_F(LoadCmdTest, ADownloadIsRetriedOnlyAfterTheAddInsOwnFailures) {
  struct Row {
    const char* name;
    HRESULT code;    // what the download returns...
    bool withError;  // ...unless it fails with an error attached
    int attempts;
  };
  const Row rows[] = {
      {"plain E_FAIL", E_FAIL, false, QKTLoadCmd::kDownloadAttempts},
      {"the add-in's error", S_OK, true, QKTLoadCmd::kDownloadAttempts},
      {"another code", E_ACCESSDENIED, false, 1},
      {"out of memory", E_OUTOFMEMORY, false, 1},
  };
  CATBaseUnknown* pComm = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("TSTLoadCodeComm", IID_CATBaseUnknown, reinterpret_cast<void**>(&pComm)));
  QKTCommUtil::s_spICommunicationServicesOnComm = pComm;
  pComm->Release();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSTELoadCodeCommServices::s_Code = row.code;
    TSTELoadCodeCommServices::s_bWithError = row.withError;
    TSTELoadCodeCommServices::s_Attempts = 0;
    TestLoadCmd* pCmd = new TestLoadCmd(false);
    const HRESULT hr = pCmd->DownloadFile(FileNode("K-1", "part.CATPart"));
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(TSTELoadCodeCommServices::s_Attempts, row.attempts);
    EXPECT_EQ(pCmd->GetDownloadedFiles().Size(), 0);
    ASSERT_EQ(pCmd->GetNotDownloadedFiles().Size(), 1);
    EXPECT_EQ(pCmd->GetNotDownloadedFiles()[1].StdString(), "part.CATPart");
    pCmd->Release();
    CATError::CATCleanLastError();
  }
  EXPECT_EQ(Downloads(), 0);
  m_spComm = QKTICommunicationServices_var();
  QKTCommUtil::s_spICommunicationServicesOnComm = QKTICommunicationServices_var();
}

// A name from the server that is no plain file name is a could-not-download entry: nothing is
// asked of the server, nothing is written anywhere.
TEST_F(LoadCmdTest, AHostileFileNameTouchesNothing) {
  File("bytes");
  const std::string outside = m_Root.Path() + "/x";
  for (const std::string& name : {std::string("../x"), outside, std::string("a/b"), std::string("..")}) {
    SCOPED_TRACE(name);
    TSTGlobalOnFrame::Reset();
    TestLoadCmd* pCmd = new TestLoadCmd(false);
    const HRESULT hr = pCmd->DownloadFile(FileNode("K-1", name));
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_THAT(TSTGlobalOnFrame::Texts("AddCouldNotDownloadFileInfo"), testing::ElementsAre(testing::HasSubstr(name)));
    EXPECT_EQ(pCmd->GetDownloadedFiles().Size(), 0);
    pCmd->Release();
  }
  EXPECT_EQ(Downloads(), 0);
  EXPECT_FALSE(PathExists(outside));
  EXPECT_FALSE(PathExists(m_ExMapPath + "/x"));
  EXPECT_FALSE(PathExists(m_ExMapPath + "/b"));
}

// A temporary run fetches into its own numbered folder and moves the file under its prefix; the
// plain copy, changed locally, stays as it is. A folder of the next name that exists already is
// passed over, and the command removes only what it put into its folder.
TEST_F(LoadCmdTest, ATemporaryRunStagesItsFilesBesideThePlainCopy) {
  File("fresh bytes");
  WriteTextFile(m_ExMapPath + "/part.CATPart", "local work");
  ASSERT_EQ(::mkdir((m_ExMapPath + "/TMP1").c_str(), 0700), 0);
  TestLoadCmd* pCmd = new TestLoadCmd(true);
  ASSERT_EQ(pCmd->CheckTemporaryRun(), S_OK);
  EXPECT_EQ(pCmd->GetFilePrefix().StdString(), "TMP2_");
  EXPECT_EQ(pCmd->GetAddTempDir().StdString(), m_ExMapPath + "/TMP2");
  const HRESULT hr = pCmd->DownloadFile(FileNode("K-1", "part.CATPart"));
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(ReadTextFile(m_ExMapPath + "/TMP2_part.CATPart"), "fresh bytes");
  EXPECT_EQ(ReadTextFile(m_ExMapPath + "/part.CATPart"), "local work");
  // Nothing recorded for a temporary run.
  EXPECT_EQ(pCmd->WriteDownloadResult(), S_OK);
  EXPECT_FALSE(PathExists(m_ExMapPath + "/QKTDownloadedFiles.xml"));
  // A file somebody else put into the folder stays, and the folder with it.
  WriteTextFile(m_ExMapPath + "/TMP2/foreign.txt", "not the command's");
  WriteTextFile(m_ExMapPath + "/TMP2/part.CATPart", "left by the command");
  pCmd->Release();
  EXPECT_FALSE(PathExists(m_ExMapPath + "/TMP2/part.CATPart"));
  EXPECT_TRUE(PathExists(m_ExMapPath + "/TMP2/foreign.txt"));
  EXPECT_TRUE(PathExists(m_ExMapPath + "/TMP1"));

  // Without foreign files the folder goes; the next run draws the next number.
  TestLoadCmd* pNext = new TestLoadCmd(true);
  EXPECT_EQ(pNext->GetFilePrefix().StdString(), "TMP3_");
  pNext->Release();
  EXPECT_FALSE(PathExists(m_ExMapPath + "/TMP3"));
}

// The staging folder loses exactly the files the command put there: the transceiver's exchange
// files only when the program ran in it, never a file the user opened from it (a member of an
// unpacked archive copy named like one of them), and of a link only the link itself.
TEST_F(LoadCmdTest, TheStagingFolderLosesOnlyWhatTheCommandPutThere) {
  const std::string outside = m_Root.Path() + "/outside.txt";
  WriteTextFile(outside, "somebody's file");
  // "QktCftCredentials.xml" is somebody else's too: the transceiver reads its credentials from its
  // input and makes no such file.
  const std::vector<std::string> kPresent = {"FilesToTransfer.txt", "cft.log", "part.CATPart", "foreign.txt",
                                             "QktCftCredentials.xml"};
  const struct {
    const char* what;
    bool transceiverRan;
    std::vector<std::string> opened;  // members of an unpacked copy
    bool linkedLog;                    // "cft.log" is a link to a file outside the folder
    std::vector<std::string> left;     // what stays in the folder
  } rows[] = {
      {"downloads without the transceiver", false, {}, false,
       {"FilesToTransfer.txt", "cft.log", "foreign.txt", "QktCftCredentials.xml"}},
      {"the transceiver ran", true, {}, false, {"foreign.txt", "QktCftCredentials.xml"}},
      {"the transceiver ran, then a copy unpacked", true, {"FilesToTransfer.txt", "part.CATPart"}, false,
       {"FilesToTransfer.txt", "part.CATPart", "foreign.txt", "QktCftCredentials.xml"}},
      {"a copy unpacked without the transceiver", false, {"FilesToTransfer.txt"}, false,
       {"FilesToTransfer.txt", "cft.log", "foreign.txt", "QktCftCredentials.xml"}},
      {"the program's log is a link", true, {}, true, {"foreign.txt", "QktCftCredentials.xml"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TestLoadCmd* pCmd = new TestLoadCmd(true);
    ASSERT_EQ(pCmd->CheckTemporaryRun(), S_OK);
    const std::string folder = pCmd->GetAddTempDir().StdString();
    pCmd->NoteStagingFile("part.CATPart");
    if (row.transceiverRan) pCmd->NoteTransceiverRunInStagingFolder();
    for (const std::string& name : kPresent) {
      if (name == "cft.log" && row.linkedLog)
        EXPECT_EQ(::symlink(outside.c_str(), (folder + "/" + name).c_str()), 0);
      else
        EXPECT_TRUE(WriteTextFile(folder + "/" + name, name));
    }
    CATListValCATUnicodeString Opened;
    for (const std::string& name : row.opened) Opened.Append(name.c_str());
    pCmd->KeepInStagingFolder(Opened);
    pCmd->Release();
    for (const std::string& name : kPresent) {
      const bool bLeft = std::find(row.left.begin(), row.left.end(), name) != row.left.end();
      EXPECT_EQ(PathExists(folder + "/" + name), bLeft) << name;
    }
    EXPECT_EQ(ReadTextFile(outside), "somebody's file");
  }
}

TEST_F(LoadCmdTest, AnAddTempPrefixThatIsNoPlainNameStopsTheCommand) {
  for (const char* prefix : {"../x", "a/b", "a b"}) {
    SCOPED_TRACE(prefix);
    // The schema takes the setting when it is read.
    SetEnv("QKT_ADDTEMP_PREFIX", prefix);
    m_spComm = QKTICommunicationServices_var();
    ResetProcessState();
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    TestLoadCmd* pCmd = new TestLoadCmd(true);
    EXPECT_THAT(pCmd->CheckTemporaryRun(), FailsWithMessageId("QKTMessageUtil.SettingValueNotValid_1280"));
    EXPECT_THAT(pCmd->DownloadFile(FileNode("K-1", "part.CATPart")),
                FailsWithMessageId("QKTMessageUtil.SettingValueNotValid_1280"));
    EXPECT_EQ(pCmd->GetAddTempDir().StdString(), "");
    pCmd->Release();
  }
  EXPECT_EQ(Downloads(), 0);
  EXPECT_FALSE(PathExists(m_Root.Path() + "/x1"));
}

// The record lists what arrived, stamped with the PDM's date; nothing arrived, nothing written.
TEST_F(LoadCmdTest, TheDownloadRecordHoldsWhatArrived) {
  TestLoadCmd* pEmpty = new TestLoadCmd(false);
  EXPECT_EQ(pEmpty->WriteDownloadResult(), S_OK);
  EXPECT_FALSE(PathExists(m_ExMapPath + "/QKTDownloadedFiles.xml"));
  pEmpty->Release();

  File("bytes");
  TestLoadCmd* pCmd = new TestLoadCmd(false);
  ASSERT_EQ(pCmd->DownloadFile(FileNode("K-1", "part.CATPart")), S_OK);
  const HRESULT hr = pCmd->WriteDownloadResult();
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string record = ReadTextFile(m_ExMapPath + "/QKTDownloadedFiles.xml");
  EXPECT_THAT(record, testing::HasSubstr("part.CATPart"));
  EXPECT_THAT(record, testing::HasSubstr("2026-01-02T03:04:05"));
  pCmd->Release();
}

// The file data of all the files of a load come in one read: each node the answer holds is
// replaced by the graph's node of its key with the PDM's date, the others stay, in their order;
// what else the answer holds (an item) is not taken; nothing is recorded as downloaded.
TEST_F(LoadCmdTest, TheCurrentFileDataOfAllTheFilesComeInOneReadAndTakeTheirNodesPlaces) {
  CATBaseUnknown* pGraph = nullptr;
  ASSERT_EQ(CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)), S_OK);
  QKTIPdmNodeCont_var spGraph(pGraph);
  pGraph->Release();
  ASSERT_FALSE(!spGraph);
  TSTGlobalOnFrame::s_spPdmNodeCont = spGraph;
  struct GraphScope {
    QKTIPdmNodeCont_var& graph;
    ~GraphScope() {
      EXPECT_EQ(graph->Cleanup(), S_OK);
      TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    }
  } graphScope{spGraph};
  PdmRule rule;
  rule.operation = "invoke";
  rule.function = "updatePdmFileData";
  const auto object = [](const std::string& iKey, const std::string& iFileName) {
    return "<o><a name=\"key\">" + iKey + "</a><a name=\"class\">CATPart</a><a name=\"QktInfo\" "
           "type=\"GenericNameValueList\"><v name=\"CatiaFileName\">" + iFileName +
           "</v><v name=\"QktLastUpdate\">2026-05-06T07:08:09</v></a></o>";
  };
  rule.returnText = "<response><function name=\"updatePdmFileData\">" + object("K-3", "c.CATPart") +
                    "<o><a name=\"key\">I-9</a><a name=\"class\">Part</a></o>" + object("K-1", "a.CATPart") +
                    "</function></response>";
  m_Server.AddRule(rule);
  CATListValCATBaseUnknown_var Nodes;
  for (const char* key : {"K-1", "K-2", "K-3"}) Nodes.Append(FileNode(key, std::string(key) + ".CATPart"));
  const CATListValCATBaseUnknown_var Asked = Nodes;
  const HRESULT hr = TestLoadCmd::ReadCurrentFileData(&Nodes);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 1u);
  std::string sent;
  for (const auto& part : received[0].parts) sent += part.second.value_or("");
  for (const char* key : {"K-1", "K-2", "K-3"}) EXPECT_THAT(sent, testing::HasSubstr(key));
  ASSERT_EQ(Nodes.Size(), 3);
  const char* const dates[] = {"2026-05-06T07:08:09", "2026-01-02T03:04:05", "2026-05-06T07:08:09"};
  for (int i = 1; i <= 3; ++i) {
    QKTIPdmNode_var spNode(Nodes[i]);
    ASSERT_FALSE(!spNode);
    EXPECT_EQ(spNode->GetPdmKey().StdString(), "K-" + std::to_string(i));
    CATUnicodeString usDate;
    EXPECT_EQ(QKTInfoUtil::GetLastModificationDateFromPdm(spNode, &usDate), S_OK);
    EXPECT_EQ(usDate.StdString(), dates[i - 1]) << i;
  }
  EXPECT_TRUE(Nodes[2] == Asked[2]);
  EXPECT_FALSE(Nodes[1] == Asked[1]);
  EXPECT_FALSE(PathExists(m_ExMapPath + "/QKTDownloadedFiles.xml"));
}

// The structure load's download task: interrupted between two files, it ends with the
// information "LoadStructureCancelled_1034" and keeps what arrived; files that keep failing are
// named in the information list, the load's one report, each once and in no box, and the load
// goes on.
TEST_F(LoadCmdTest, TheDownloadTaskStopsBetweenTwoFilesAndNamesWhatFailedOnce) {
  struct Row {
    const char* name;
    int interruptAfter;  // -1: none
    bool fail;           // every download fails
    int downloaded;
    const char* result;  // message id of the failure, empty for success
    int notDownloaded;  // could-not-download entries
    std::vector<std::string> recorded;  // the download record's files
  };
  const Row rows[] = {
      {"interrupted after two of five", 2, false, 2, "QKTMessageUtil.LoadStructureCancelled_1034", 0,
       {"p1.CATPart", "p2.CATPart"}},
      {"every download fails", -1, true, 0, "", 5, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_Server.SetScript(pdmserver::PdmScript());
    if (row.fail) {
      Fault("locked", 0);
    } else {
      File("bytes");
    }
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    const size_t shownBefore = CATDialogDriver::GetShownBoxes().size();
    TSTGlobalOnFrame::Reset();
    CATListValCATBaseUnknown_var Files;
    for (int i = 1; i <= 5; ++i) Files.Append(FileNode("K-" + std::to_string(i), "p" + std::to_string(i) + ".CATPart"));
    QKTLoadAllStructureCmd* pCmd = new QKTLoadAllStructureCmd(CATBaseUnknown_var(), "QKTLoadAllStructureCmd");
    CATTaskController::InterruptAfter(row.interruptAfter);
    const HRESULT hr = pCmd->DownloadAllNecessaryFiles(Files);
    CATTaskController::InterruptAfter(-1);
    if (*row.result) {
      EXPECT_THAT(hr, FailsWithMessageId(row.result));
    } else {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    }
    EXPECT_EQ(pCmd->GetDownloadedFiles().Size(), row.downloaded);
    EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), shownBefore);
    EXPECT_EQ(TSTGlobalOnFrame::Texts("AddCouldNotDownloadFileInfo").size(), static_cast<size_t>(row.notDownloaded));
    // What arrived is recorded, also when the load stops, so that the next load does not take
    // it for local changes.
    CATListValCATUnicodeString Names, Dates, AtDownload, AtUpdate;
    EXPECT_EQ(QKTGlobVarsUtil::GetDownloadedFileInformation(&Names, &Dates, &AtDownload, &AtUpdate), S_OK);
    EXPECT_EQ(TSTTexts(Names), row.recorded);
    EXPECT_EQ(PathExists(m_ExMapPath + "/QKTDownloadedFiles.xml"), !row.recorded.empty());
    // The command asked for its activation: the end of the event runs it (without a start node
    // it ends at once) and ends it.
    CATDialogDriver::EndEvent();
    for (int i = 1; i <= 5; ++i) (void)::unlink((m_ExMapPath + "/p" + std::to_string(i) + ".CATPart").c_str());
    (void)::unlink((m_ExMapPath + "/QKTDownloadedFiles.xml").c_str());
    QKTGlobVarsUtil::ReleasePersistentXmlDocuments();
  }
  CATDialogDriver::SetMode(CATDialogDriver::Strict);
}

// The identity check asks only when another version of the file is open: a node whose class
// cannot be read (no CATIA file class to be found) and a node whose file is not open go on loading
// without a question.
TEST_F(LoadCmdTest, TheIdentityCheckGoesOnWhereThereIsNothingToAsk) {
  struct Row {
    const char* name;
    const char* cls;
  };
  CATIDOMDocument_var spSessionDoc;
  const std::vector<std::pair<std::string, std::string>> attrs = {{"UseBomPartStructure", "false"},
                                                                  {"CATPartType", "CATPart"}};
  ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spSessionDoc));
  const Row rows[] = {{"no class", ""}, {"a file not open", "CATPart"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestLoadCmd* pCmd = new TestLoadCmd(false);
    const HRESULT hr = pCmd->CheckFileIdentity(FileNode("K-1", "part.CATPart", row.cls));
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
    pCmd->Release();
  }
  EXPECT_EQ(Downloads(), 0);
}

// Files that keep failing are named in the information list, each with the reason its download
// failed: the server's message, a connection that dropped in the middle of the file, a file the
// system does not let be written.
TEST_F(LoadCmdTest, AFailedDownloadIsNamedWithItsReason) {
  struct Row {
    const char* name;
    std::function<void()> arrange;
    const char* reason;  // in the box's line for the file, after its name
    bool limitFileSize;  // the process may write no file over 512 KB meanwhile
  };
  const Row rows[] = {
      {"the server refuses the file", [&] { Fault("the file is locked in the vault", 0); },
       "The PDM system reported an error: the file is locked in the vault", false},
      {"the connection drops in the middle of the file",
       [&] {
         PdmRule rule;
         rule.operation = "download";
         rule.returnText = "<response><function name=\"download\"/></response>";
         PdmAttachment attachment;
         attachment.bytes = std::string(200000, 'x');
         attachment.cutAfter = 1000;
         rule.attachments.push_back(attachment);
         m_Server.AddRule(rule);
       },
       "the PDM service closed the connection before its answer was complete", false},
      {"a file larger than the system lets be written", [&] { File(std::string(700u << 10, 'x')); },
       "File too large", true},
  };
  // The limit sends a signal that ends the process unless it is ignored; both are restored.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit before = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  CATDialogDriver::SetMode(CATDialogDriver::Default);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_Server.SetScript(pdmserver::PdmScript());
    row.arrange();
    const size_t shownBefore = CATDialogDriver::GetShownBoxes().size();
    TSTGlobalOnFrame::Reset();
    CATListValCATBaseUnknown_var Files;
    Files.Append(FileNode("K-1", "p1.CATPart"));
    QKTLoadAllStructureCmd* pCmd = new QKTLoadAllStructureCmd(CATBaseUnknown_var(), "QKTLoadAllStructureCmd");
    struct rlimit limit = before;
    limit.rlim_cur = 512u << 10;
    if (row.limitFileSize) {
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    const HRESULT hr = pCmd->DownloadAllNecessaryFiles(Files);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(CATDialogDriver::GetShownBoxes().size(), shownBefore);
    // The file's name, then the reason.
    EXPECT_THAT(TSTGlobalOnFrame::Texts("AddCouldNotDownloadFileInfo"),
                testing::ElementsAre(testing::AllOf(testing::StartsWith("p1.CATPart: "), testing::HasSubstr(row.reason))));
    CATDialogDriver::EndEvent();  // the command's activation runs and ends it
    QKTGlobVarsUtil::ReleasePersistentXmlDocuments();
  }
  CATDialogDriver::SetMode(CATDialogDriver::Strict);
  ASSERT_EQ(::sigaction(SIGXFSZ, &previous, nullptr), 0);
}

// The transceiver's results: a file that arrived counts when its id is a node of the PDM graph;
// an id the graph does not hold and a failed file are could-not-download entries, not a failed
// load.
TEST_F(LoadCmdTest, TransceiverResultsOfUnknownIdsAreCouldNotDownloadEntries) {
  CATBaseUnknown* pGraph = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
  TSTGlobalOnFrame::s_spPdmNodeCont = pGraph;
  pGraph->Release();
  CATListValQKTCftResultMessage Results;
  QKTCftResultMessage unknown, failed;
  unknown.m_usId = "X-9";
  unknown.m_usFileName = "x.CATPart";
  unknown.m_usResult = "OK";
  failed.m_usId = "K-2";
  failed.m_usFileName = "b.CATPart";
  failed.m_usResult = "FAILED";
  failed.m_usMessage = "locked";
  Results.Append(unknown);
  Results.Append(failed);
  QKTLoadAllStructureCmd* pCmd = new QKTLoadAllStructureCmd(CATBaseUnknown_var(), "QKTLoadAllStructureCmd");
  const HRESULT hr = pCmd->ProcessDownloadResult(Results);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(pCmd->GetDownloadedFiles().Size(), 0);
  EXPECT_THAT(TSTGlobalOnFrame::Texts("AddCouldNotDownloadFilesInfo"),
              testing::ElementsAre(testing::StartsWith("x.CATPart: "), "b.CATPart: locked"));
  CATDialogDriver::EndEvent();  // the command's activation runs and ends it
  QKTIPdmNodeCont_var spGraph = TSTGlobalOnFrame::s_spPdmNodeCont;
  TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
  if (!!spGraph) (void)spGraph->Cleanup();  // the test's graph goes
}

}  // namespace
