// File download and upload against the loopback PDM service: the bytes arrive intact
// (checksums) both ways, a download lands where the caller said and never where the server
// names it, a transfer that breaks leaves no partial file, and the client file transceiver
// program is started with its contract (less the credentials) and judged by its result file
// and exit code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "QKTChangeGate.h"
#include "TSTBuildPaths.h"
#include "CATDialogDriver.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "PdmServer.h"
#include "QKTCftResultMessage.h"
#include "QKTCommSessionData.h"
#include "QKTCommUtil.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchemaManager.h"
#include "QKTSystemUtil.h"
#include "QKTFileUtil.h"
#include "QKTXmlUtil.h"
#include "TSTCommGlobal.h"

namespace {

using pdmserver::PdmAttachment;
using pdmserver::PdmRule;

const char* const kOk = "<response><status success=\"true\"/></response>";
const char* const kPassword = "pa\"ss<w>rd-\xC3\xA9";

// Bytes that no simple pattern reproduces: a shifted or truncated copy changes the digest.
std::string RandomBytes(size_t iSize, unsigned iSeed) {
  std::mt19937 gen(iSeed);
  std::string bytes(iSize, '\0');
  for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
  return bytes;
}

void WriteBytes(const std::string& iPath, const std::string& iBytes) {
  std::ofstream out(iPath, std::ios::binary);
  out.write(iBytes.data(), static_cast<std::streamsize>(iBytes.size()));
}

// The entries of the folder, sorted; the lock file by which the logged-in host shows that it
// runs ("QKTHost-<host>.lock") is none of the transfer's.
std::vector<std::string> FolderEntries(const std::string& iFolder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(iFolder.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != ".." && !QKTFileUtil::IsHostLockFile(name.c_str())) names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Exists(const std::string& iPath) {
  struct stat st;
  return ::lstat(iPath.c_str(), &st) == 0;
}

class TransferTest : public QKTProcessTest {
 protected:
  // The transfers here are of the file transfer's own form: each upload goes as after the read
  // of the update that sends it.
  QKTChangeGate::ReadMade m_UploadRead{"upload"};
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    m_Server.SetUploadFolder(m_Uploads.Path());
    WriteTextFile(m_SchemaFolder.File("QKTSchema.xml"), CommTestSchema(m_Server.Port()));
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("QKTSchema.xml"));
    m_ExMapPath = m_Root.Path() + "/exmap";
    ASSERT_EQ(::mkdir(m_ExMapPath.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMapPath);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    ASSERT_EQ(QKTCommSessionData::SetSessionLoginInformation(
                  "anna", kPassword, std::string("<request><a name=\"Password\">") + kPassword + "</a></request>",
                  "Aras", "en"),
              S_OK);
    TSTGlobalOnFrame::s_Entries.clear();
    CATApplicationFrame::CreateFrame();
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
  }
  void TearDown() override {
    m_Server.Stop();
    m_spComm = QKTICommunicationServices_var();
    m_Nodes.clear();
    m_Docs.clear();
    // The bound component goes before the frame.
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
  }

  void LogIn() {
    PdmRule rule;
    rule.operation = "login";
    rule.returnText = kOk;
    rule.sessionId = "S-1";
    m_Server.AddRule(rule);
    HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    m_Server.ClearReceived();
  }

  // A PDM file node of the model library, reached by its late-type name as the add-in does.
  CATBaseUnknown_var FileNode(const std::string& iKey, const std::string& iFileName, const std::string& iExtraInfo = "") {
    CATBaseUnknown_var spNode;
    CATIDOMDocument_var spDoc;
    const HRESULT hr = TSTMakeCommFileNode(iKey, iFileName, iExtraInfo, &spNode, &spDoc);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    m_Docs.push_back(spDoc);
    m_Nodes.push_back(spNode);
    return spNode;
  }

  void ScriptDownload(const std::string& iFile, const std::string& iOptions = "", long long iCutAfter = -1) {
    PdmRule rule;
    rule.operation = "download";
    rule.returnText = "<response><function name=\"download\"/></response>";
    PdmAttachment attachment;
    attachment.file = iFile;
    attachment.options = iOptions;
    attachment.cutAfter = iCutAfter;
    rule.attachments.push_back(attachment);
    m_Server.AddRule(rule);
  }

  static std::string QktInfo(const CATBaseUnknown_var& ispNode, const char* iName) {
    QKTIPdmNode_var spPdm(ispNode);
    CATUnicodeString usValue;
    unsigned char bFound = 0;
    (void)spPdm->GetQktInfoAttr(iName, &usValue, 0, &bFound, 1);
    return usValue.ConvertToChar();
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Root;
  TempFolder m_SchemaFolder;
  TempFolder m_Uploads;
  std::string m_ExMapPath;
  QKTICommunicationServices_var m_spComm;
  std::vector<CATBaseUnknown_var> m_Nodes;
  std::vector<CATIDOMDocument_var> m_Docs;
};

TEST_F(TransferTest, DownloadWritesTheWholeFileWhereTheCallerSaysWhateverNameTheServerSends) {
  LogIn();
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(3 * 1024 * 1024 + 17, 1));
  const std::string sum = pdmserver::FileSha256(source);
  // A hostile name in the DIME options must neither decide nor touch anything.
  const std::string absoluteVictim = m_Root.Path() + "/abs-victim";
  struct Case {
    std::string options;
    std::string target;
  };
  const Case cases[] = {
      {"", "Bauteil-\xC3\xA4\xC3\xB6\xC3\xBC-\xE6\x97\xA5.CATPart"},
      {"../escaped.CATPart", "plain.CATPart"},
      {absoluteVictim, "plain.CATPart"},  // an existing file is replaced
      {"", std::string(242, 'n') + ".CATPart"},  // 250 bytes: as long as a name may be, nearly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    m_Server.SetScript(pdmserver::PdmScript());
    ScriptDownload(source, c.options);
    m_Server.ClearReceived();
    CATBaseUnknown_var spNode = FileNode("F-1", c.target);
    const std::string target = m_ExMapPath + "/" + c.target;
    HRESULT hr = m_spComm->Download(target.c_str(), spNode, 0, "", "");
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(pdmserver::FileSha256(target), sum);
    EXPECT_EQ(QktInfo(spNode, "QktDownloaded"), "true");
    const auto received = m_Server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].sessionId.value_or(""), "S-1");
    EXPECT_NE(received[0].Part("request").value_or("").find(">F-1<"), std::string::npos);
  }
  EXPECT_FALSE(Exists(m_Root.Path() + "/escaped.CATPart"));
  EXPECT_FALSE(Exists(absoluteVictim));
  // Only the two targets: no temporary file stays behind.
  EXPECT_THAT(FolderEntries(m_ExMapPath),
              testing::ElementsAre("Bauteil-\xC3\xA4\xC3\xB6\xC3\xBC-\xE6\x97\xA5.CATPart",
                                   std::string(242, 'n') + ".CATPart", "plain.CATPart"));
}

TEST_F(TransferTest, ADownloadThatBreaksLeavesNoPartialFileAndTheOldFileIntact) {
  LogIn();
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(4 * 1024 * 1024, 2));
  const std::string target = m_ExMapPath + "/part.CATPart";
  WriteBytes(target, "the version the user has");

  struct Case {
    const char* name;
    long long cutAfter;  // where the server dies; -1: it answers with a fault instead
    const char* msgId;
  };
  const Case cases[] = {
      {"dies mid-file", 1024 * 1024 + 3, "QKTMessageUtil.FileListDownloadFailed_1016"},
      {"dies before the file", 0, "QKTMessageUtil.FileListDownloadFailed_1016"},
      {"fault", -1, "QKTMessageUtil.XmlResponse_1004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Server.SetScript(pdmserver::PdmScript());
    if (c.cutAfter >= 0) {
      ScriptDownload(source, "", c.cutAfter);
    } else {
      PdmRule rule;
      rule.operation = "download";
      rule.faultString = "no such file";
      m_Server.AddRule(rule);
    }
    CATBaseUnknown_var spNode = FileNode("F-2", "part.CATPart");
    const auto start = std::chrono::steady_clock::now();
    HRESULT hr = m_spComm->Download(target.c_str(), spNode, 0, "", "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_THAT(hr, FailsWithMessageId(c.msgId));
    EXPECT_EQ(ReadTextFile(target), "the version the user has");
    EXPECT_THAT(FolderEntries(m_ExMapPath), testing::ElementsAre("part.CATPart"));
    EXPECT_EQ(QktInfo(spNode, "QktDownloaded"), "");
  }
  // An answer without any file is no download either.
  m_Server.SetScript(pdmserver::PdmScript());
  PdmRule empty;
  empty.operation = "download";
  empty.returnText = "<response/>";
  m_Server.AddRule(empty);
  EXPECT_THAT(m_spComm->Download(target.c_str(), FileNode("F-3", "part.CATPart"), 0, "", ""),
            FailsWithMessageId("QKTMessageUtil.FileListDownloadFailed_1016"));
  EXPECT_EQ(ReadTextFile(target), "the version the user has");
}

TEST_F(TransferTest, ADownloadThatCannotBeStoredGivesTheSystemsReason) {
  LogIn();
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(1000, 3));
  ScriptDownload(source);
  WriteBytes(m_Root.Path() + "/a-file", "not a folder");
  ASSERT_EQ(::mkdir((m_Root.Path() + "/read-only").c_str(), 0500), 0);
  struct Case {
    const char* what;
    std::string target;
    const char* reason;  // the system's words
    bool needsPermissions;  // the row means nothing to a user who may write anywhere
  } cases[] = {
      {"a folder that does not exist", m_Root.Path() + "/missing/part.CATPart", "No such file or directory", false},
      {"a file in place of the folder", m_Root.Path() + "/a-file/part.CATPart", "Not a directory", false},
      {"a read-only folder", m_Root.Path() + "/read-only/part.CATPart", "Permission denied", true},
  };
  int key = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsPermissions && ::geteuid() == 0) continue;
    const std::string nodeKey = "F-9" + std::to_string(++key);
    HRESULT hr = m_spComm->Download(c.target.c_str(), FileNode(nodeKey, "part.CATPart"), 0, "", "");
    EXPECT_EQ(AttachedMessageId(hr), "QKTMessageUtil.FileListDownloadFailed_1016");
    EXPECT_NE(AttachedMessage(hr).find(c.reason), std::string::npos) << AttachedMessage(hr);
    EXPECT_NE(AttachedMessage(hr).find("part.CATPart"), std::string::npos) << AttachedMessage(hr);
  }
}

// The attachment arrives in pieces of the runtime's buffer and is written to the file in larger
// blocks: sizes around both lengths must arrive whole, with nothing repeated or lost at a
// boundary or at the end.
TEST_F(TransferTest, DownloadsOfSizesAroundTheWriteBlocksArriveIntact) {
  LogIn();
  const size_t kSizes[] = {1, 65535, 65536, 65537, (1u << 20) - 1, 1u << 20, (1u << 20) + 1, (3u << 20) + 5};
  const std::string target = m_ExMapPath + "/sized.CATPart";
  for (const size_t size : kSizes) {
    SCOPED_TRACE(size);
    const std::string source = m_Root.Path() + "/sized-source.bin";
    WriteBytes(source, RandomBytes(size, static_cast<unsigned>(size)));
    m_Server.SetScript(pdmserver::PdmScript());
    ScriptDownload(source);
    HRESULT hr = m_spComm->Download(target.c_str(), FileNode("F-8", "sized.CATPart"), 0, "", "");
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), size);
    EXPECT_EQ(pdmserver::FileSha256(target), pdmserver::FileSha256(source));
  }
  EXPECT_THAT(FolderEntries(m_ExMapPath), testing::ElementsAre("sized.CATPart"));
}

// A file that the system refuses to take whole (here: over the process's file-size limit)
// fails the download with the system's reason, whether the refusal comes while the attachment
// arrives or only with its last bytes, and leaves the old file and no temporary file.
TEST_F(TransferTest, ADownloadWhoseFileCannotBeWrittenWholeFailsWithTheReason) {
  LogIn();
  const std::string target = m_ExMapPath + "/part.CATPart";
  struct Case {
    const char* what;
    size_t size;
  } cases[] = {
      {"refused while the file arrives", 3u << 20},
      {"refused with the last bytes", 700u << 10},
  };
  // The limit sends a signal that ends the process unless it is ignored; both are restored.
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit limit = {}, before = {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source = m_Root.Path() + "/server-file.bin";
    WriteBytes(source, RandomBytes(c.size, 4));
    WriteBytes(target, "the version the user has");
    m_Server.SetScript(pdmserver::PdmScript());
    ScriptDownload(source);
    limit.rlim_cur = 512u << 10;
    limit.rlim_max = before.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    HRESULT hr = m_spComm->Download(target.c_str(), FileNode("F-9", "part.CATPart"), 0, "", "");
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(AttachedMessageId(hr), "QKTMessageUtil.FileListDownloadFailed_1016");
    EXPECT_NE(AttachedMessage(hr).find(std::strerror(EFBIG)), std::string::npos) << AttachedMessage(hr);
    EXPECT_EQ(ReadTextFile(target), "the version the user has");
    EXPECT_THAT(FolderEntries(m_ExMapPath), testing::ElementsAre("part.CATPart"));
  }
  ASSERT_EQ(::sigaction(SIGXFSZ, &previous, nullptr), 0);
}

TEST_F(TransferTest, UploadStreamsTheFileAndItsBytesArriveIntact) {
  LogIn();
  PdmRule rule;
  rule.operation = "upload";
  rule.returnText = "<response><function name=\"upload\"/></response>";
  m_Server.AddRule(rule);
  const std::string name = "Zeichnung-\xC3\x9F-\xE2\x82\xAC.CATDrawing";
  const std::string local = m_ExMapPath + "/" + name;
  WriteBytes(local, RandomBytes(5 * 1024 * 1024 + 5, 3));
  HRESULT hr = m_spComm->Upload(local.c_str(), FileNode("F-4", name));
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);

  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].operation, "upload");
  EXPECT_EQ(received[0].sessionId.value_or(""), "S-1");
  ASSERT_TRUE(received[0].data.has_value());
  EXPECT_EQ(received[0].data->size, 5u * 1024 * 1024 + 5);
  EXPECT_EQ(received[0].data->sha256, pdmserver::FileSha256(local));
  EXPECT_EQ(pdmserver::FileSha256(received[0].data->file), pdmserver::FileSha256(local));
  EXPECT_TRUE(received[0].data->id.has_value());  // a DIME attachment, not inline base64
  EXPECT_TRUE(received[0].chunked);               // streamed: its length is not known ahead
  EXPECT_NE(received[0].Part("request").value_or("").find("QktUploadFileName\">" + name), std::string::npos)
      << received[0].Part("request").value_or("");
  // Copies of the exchange only with the debug flag, which the component takes at its login.
  for (const unsigned char bDebug : {0, 1}) {
    SCOPED_TRACE(bDebug ? "debug on" : "debug off");
    QKTGlobVarsUtil::SetDebugFlagStatus(bDebug, 0);
    LogIn();
    hr = m_spComm->Upload(local.c_str(), FileNode("F-4", name));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Exists(m_ExMapPath + "/QKTUploadResponse.xml"), bDebug == 1);
    EXPECT_EQ(Exists(m_ExMapPath + "/QKTUploadRequest.xml"), bDebug == 1);
  }
  QKTGlobVarsUtil::SetDebugFlagStatus(0, 0);

  // A file that cannot be read sends nothing in its place.
  m_Server.ClearReceived();
  hr = m_spComm->Upload((m_ExMapPath + "/missing.CATPart").c_str(), FileNode("F-5", "missing.CATPart"));
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.FileUploadFailed_1017"));
  for (const auto& r : m_Server.Received()) EXPECT_FALSE(r.data.has_value() && r.data->size > 0);
}

// The file is read ahead in large blocks while the runtime takes small pieces: sizes around
// both block lengths must arrive whole, with nothing repeated or lost at a boundary.
TEST_F(TransferTest, UploadsOfSizesAroundTheReadBlocksArriveIntact) {
  LogIn();
  PdmRule rule;
  rule.operation = "upload";
  rule.returnText = "<response/>";
  m_Server.AddRule(rule);
  const size_t kSizes[] = {0, 1, 2047, 2048, 2049, (1u << 20) - 1, 1u << 20, (1u << 20) + 1, 3u << 20};
  for (const size_t size : kSizes) {
    SCOPED_TRACE(size);
    const std::string local = m_ExMapPath + "/sized.CATPart";
    WriteBytes(local, RandomBytes(size, static_cast<unsigned>(size)));
    m_Server.ClearReceived();
    HRESULT hr = m_spComm->Upload(local.c_str(), FileNode("F-7", "sized.CATPart"));
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    const auto received = m_Server.Received();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_TRUE(received[0].data.has_value());
    EXPECT_EQ(received[0].data->size, size);
    EXPECT_EQ(received[0].data->sha256, pdmserver::FileSha256(local));
  }
}

TEST_F(TransferTest, TransfersWithoutASessionFailClearly) {
  // No login: nothing is sent and no file appears.
  const std::string target = m_ExMapPath + "/x.CATPart";
  EXPECT_THAT(m_spComm->Download(target.c_str(), FileNode("F-6", "x.CATPart"), 0, "", ""),
            FailsWithMessageId("QKTMessageUtil.InitCommFailed_1002"));
  EXPECT_FALSE(Exists(target));
  EXPECT_TRUE(m_Server.Received().empty());
}

// Logins through the external client: that program's session is its own. The in-process client
// logs in once with the stored login information and transfers in that session of its own,
// which ends with the program's logout.
TEST_F(TransferTest, AfterALoginThroughTheExternalClientTransfersRunInASessionOfTheirOwn) {
  std::string schema = ReadTextFile(m_SchemaFolder.File("QKTSchema.xml"));
  const std::string anchor = "<keyAttribute";
  schema.insert(schema.find(anchor), "<externalSoapClientCallPathEnvVar value=\"QKT_EXT_SOAP\"/>");
  WriteTextFile(m_SchemaFolder.File("QKTSchema.xml"), schema);
  SetEnv("QKT_EXT_SOAP", QKT_SOAPCLIENT_PROGRAM);
  GlobalSchemaManager.Empty();
  auto Login = [&](const char* iSessionId, const char* iAnswer, int iTimes) {
    PdmRule rule;
    rule.operation = "login";
    rule.returnText = iAnswer;
    rule.sessionId = iSessionId;
    rule.times = iTimes;
    m_Server.AddRule(rule);
  };
  Login("S-EXT", kOk, 1);  // the program's login
  Login("S-OWN", kOk, 0);  // the in-process client's
  PdmRule logout;
  logout.operation = "logout";
  logout.returnText = kOk;
  m_Server.AddRule(logout);
  PdmRule upload;
  upload.operation = "upload";
  upload.returnText = "<response><function name=\"upload\"/></response>";
  m_Server.AddRule(upload);
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(100000, 8));
  ScriptDownload(source);

  HRESULT hr = m_spComm->Login();
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string target = m_ExMapPath + "/ext.CATPart";
  // The loading commands set the endpoint up before their downloads; that makes no session.
  ASSERT_EQ(m_spComm->InitSoapCommunication(), S_OK);
  hr = m_spComm->Download(target.c_str(), FileNode("F-7", "ext.CATPart"), 0, "", "");
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(pdmserver::FileSha256(target), pdmserver::FileSha256(source));
  hr = m_spComm->Upload(target.c_str(), FileNode("F-8", "ext.CATPart"));
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_EQ(m_spComm->Logout(0), S_OK);

  const auto received = m_Server.Received();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"login", ""}, {"login", ""}, {"download", "S-OWN"}, {"upload", "S-OWN"}, {"logout", "S-OWN"}, {"logout", "S-EXT"}};
  ASSERT_EQ(received.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(received[i].operation, expected[i].first);
    EXPECT_EQ(received[i].sessionId.value_or("<none>"), expected[i].second);
  }
  // The in-process login sends the stored login information as a login of its own does.
  EXPECT_EQ(received[1].Part("user").value_or(""), "anna");
  EXPECT_EQ(received[1].Part("password").value_or(""), kPassword);
  EXPECT_EQ(received[1].Part("system").value_or(""), "Aras");
  EXPECT_EQ(received[3].data.value_or(pdmserver::PdmReceivedRequest::Data()).sha256, pdmserver::FileSha256(target));

  // An in-process login that the server refuses, or that gives no session, stops the transfer
  // before anything is sent or written.
  struct Case {
    const char* name;
    const char* sessionId;
    const char* answer;
  };
  const Case cases[] = {
      {"refused", "S-X", "<response><status success=\"false\"/></response>"},
      {"no session", "", kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Server.SetScript(pdmserver::PdmScript());
    Login("S-EXT2", kOk, 1);
    Login(c.sessionId, c.answer, 0);
    ScriptDownload(source);
    hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    m_Server.ClearReceived();
    const std::string other = m_ExMapPath + "/other.CATPart";
    hr = m_spComm->Download(other.c_str(), FileNode("F-9", "other.CATPart"), 0, "", "");
    EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.LoginFailed_1003"));
    EXPECT_FALSE(Exists(other));
    for (const auto& r : m_Server.Received()) EXPECT_EQ(r.operation, "login");
  }
}

// ---- The client file transceiver ----

class TransceiverTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    if (HasFatalFailure()) return;
    SetEnv("QKT_CFT", QKT_TRANSCEIVER_PROGRAM);
    m_Record = m_Root.Path() + "/argv.txt";
    m_ScriptFile = m_Root.Path() + "/transceiver-script.txt";
    SetEnv("QKT_TRANSCEIVER_RECORD", m_Record);
    SetEnv("QKT_TRANSCEIVER_SCRIPT", m_ScriptFile);
    WriteTextFile(m_ScriptFile, "");
    QKTGlobVarsUtil::SetClientFileTransceiverUse(1);
    QKTGlobVarsUtil::SetClientFileTransceiverMode("YES_MULTI");
    QKTGlobVarsUtil::SetCatiaInformation(5, 19, 0, 0, "");
    // The session information that names the file service (the loopback service) and formats.
    const std::string info =
        "<o><a name=\"FileServiceRequestTarget_Protocol\">http</a>"
        "<a name=\"FileServiceRequestTarget_Host\">127.0.0.1</a>"
        "<a name=\"FileServiceRequestTarget_Port\">" + std::to_string(m_Server.Port()) + "</a>"
        "<a name=\"FileServiceRequestTarget_WebAppRoot\">ZORTA/services/VantrellService</a>"
        "<a name=\"CATProductType\">CatProduct</a><a name=\"CATProductCheckInOutFormat\">prd</a>"
        "<a name=\"CATPartType\">CatPart</a><a name=\"CATPartCheckInOutFormat\">prt</a>"
        "<a name=\"CATDrawingType\">CatDrawing</a><a name=\"CATDrawingCheckInOutFormat\">drw</a>"
        "<a name=\"CATDesignTableType\">CatDesignTable</a><a name=\"CATDesignTableCheckInOutFormat\">dt</a>"
        "<a name=\"UseBomPartStructure\">true</a>"
        "<a name=\"CatiaFileType\">CAD Document</a><a name=\"CreateThumbnailsFromTypes\">CATPart</a>" +
        m_RefreshSetting + "</o>";
    CATUnicodeString usInfo(info.c_str());
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usInfo, &m_spInfo, 0)));
    CATIDOMElement_var spRoot;
    ASSERT_TRUE(SUCCEEDED(m_spInfo->GetDocumentElement(spRoot)));
    HRESULT hr = QKTPdmSessionUtil::SetPdmSessionInfoNode(spRoot);
    ASSERT_TRUE(SUCCEEDED(hr)) << AttachedMessage(hr);
    // The transceiver logs in and out by itself.
    for (const char* op : {"login", "logout"}) {
      PdmRule rule;
      rule.operation = op;
      rule.returnText = kOk;
      rule.sessionId = "T-1";
      m_Server.AddRule(rule);
    }
  }
  void TearDown() override {
    m_spInfo = CATIDOMDocument_var();
    TransferTest::TearDown();
  }
  // The record's arguments and credential lengths, or with iList its "list: " lines (the list
  // file's lines).
  std::vector<std::string> RecordedArguments(bool iList = false) {
    std::vector<std::string> lines;
    std::ifstream in(m_Record);
    std::string line;
    while (std::getline(in, line))
      if ((line.rfind("list: ", 0) == 0) == iList) lines.push_back(iList ? line.substr(6) : line);
    return lines;
  }

  std::string m_Record;
  std::string m_ScriptFile;
  CATIDOMDocument_var m_spInfo;
  // The nodes go as the caller holds them unless a test asks for the refresh before a download.
  std::string m_RefreshSetting = "<a name=\"UpdatePdmFileDataBeforeDownload\">false</a>";
};

TEST_F(TransceiverTest, DownloadRunsTheProgramWithItsContractAndNoCredentialOnTheCommandLine) {
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(700000, 4));
  ScriptDownload(source, "../evil");
  ScriptDownload(source);
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(FileNode("K-1", "a-\xC3\xA4.CATPart", "<v name=\"QktFileObjectId\">FO-1</v>"));
  Nodes.Append(FileNode("K-2", "b.CATPart"));
  CATListValQKTCftResultMessage Results;
  HRESULT hr = m_spComm->DownloadWithClientFileTransceiver(&Nodes, &Results, NULL);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);

  const std::vector<std::string> args = RecordedArguments();
  const std::string port = std::to_string(m_Server.Port());
  EXPECT_THAT(args, testing::ElementsAre(m_ExMapPath, "FilesToTransfer.txt", "anna", "@/dev/fd/0", "@/dev/fd/0",
                                         "http://127.0.0.1:" + port + "/ZORTA/services/VantrellService", "no",
                                         "false", "YES_MULTI", "no", "BOM", "prd|prt|drw||<none>|dt|<none>|<none>",
                                         "extAuthType=-|extAuthJPOUserParam=-|extAuthJscURL=-|"
                                         "extAuthJscSuccessCookie=-|extAuthLdapURL=-|extAuthLdapUserPattern=-",
                                         "CAD Document",
                                         "password-length=" + std::to_string(std::string(kPassword).size()),
                                         testing::StartsWith("login-xml-length=")));
  // The program got the credentials; the file holding them is gone with the other exchange files.
  EXPECT_NE(args.back(), "login-xml-length=0");
  ASSERT_EQ(Results.Size(), 2);
  EXPECT_EQ(Results[1].m_usId, "K-1");
  EXPECT_EQ(Results[1].m_usResult, "OK");
  EXPECT_EQ(Results[2].m_usResult, "OK");
  EXPECT_EQ(pdmserver::FileSha256(m_ExMapPath + "/a-\xC3\xA4.CATPart"), pdmserver::FileSha256(source));
  EXPECT_EQ(pdmserver::FileSha256(m_ExMapPath + "/b.CATPart"), pdmserver::FileSha256(source));
  EXPECT_THAT(FolderEntries(m_ExMapPath), testing::ElementsAre("a-\xC3\xA4.CATPart", "b.CATPart"));
  EXPECT_FALSE(Exists(m_Root.Path() + "/evil"));
  // What the program talked to the service: its own login, two downloads, its logout.
  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].Part("password").value_or(""), kPassword);
  EXPECT_EQ(received[1].operation, "download");
  EXPECT_EQ(received[1].sessionId.value_or(""), "T-1");
}

TEST_F(TransceiverTest, DownloadIntoATemporaryFolderMovesTheFileUnderItsPrefix) {
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(200000, 9));
  ScriptDownload(source);
  const std::string temp = m_ExMapPath + "/add-temp-1";
  ASSERT_EQ(::mkdir(temp.c_str(), 0700), 0);
  WriteBytes(m_ExMapPath + "/T1_part.CATPart", "an older file of that name");
  HRESULT hr = m_spComm->Download("", FileNode("K-1", "part.CATPart"), 1, "T1_", temp.c_str());
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(pdmserver::FileSha256(m_ExMapPath + "/T1_part.CATPart"), pdmserver::FileSha256(source));
  EXPECT_TRUE(FolderEntries(temp).empty());
}

TEST_F(TransceiverTest, TheListFileAndTheUploadCommandLineFollowTheContract) {
  // Debug on (the component takes the flag at its login): the exchange files stay for
  // inspection, the credentials file never does.
  QKTGlobVarsUtil::SetDebugFlagStatus(1, 0);
  LogIn();
  PdmRule rule;
  rule.operation = "upload";
  rule.returnText = "<response/>";
  m_Server.AddRule(rule);
  const std::string local = m_ExMapPath + "/up.CATPart";
  WriteBytes(local, RandomBytes(300000, 5));
  CATListValCATUnicodeString Keys, Ids, Paths, NewVersions, Versionings;
  Keys.Append("K-9");
  Ids.Append("FO-9");
  Paths.Append(local.c_str());
  NewVersions.Append("-");
  Versionings.Append("false");
  CATListValQKTCftResultMessage Results;
  HRESULT hr = m_spComm->UploadWithClientFileTransceiver(Keys, Ids, Paths, NewVersions, Versionings, &Results);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(ReadTextFile(m_ExMapPath + "/FilesToTransfer.txt"), "K-9|FO-9|" + local + "|-|false\n\n\n");
  EXPECT_THAT(RecordedArguments(true), testing::ElementsAre("K-9|FO-9|" + local + "|-|false", "", ""));
  const std::vector<std::string> args = RecordedArguments();
  ASSERT_EQ(args.size(), 18u);
  EXPECT_EQ(args[7], "true");  // the debug flag
  EXPECT_EQ(args[14], "CATPart");
  EXPECT_EQ(args[15], "V5R19");
  EXPECT_FALSE(Exists(m_ExMapPath + "/QktCftCredentials.xml"));
  EXPECT_TRUE(Exists(m_ExMapPath + "/uploadResult.xml"));
  EXPECT_TRUE(Exists(m_ExMapPath + "/cft.log"));
  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 3u);  // the program's login, upload and logout
  ASSERT_TRUE(received[1].data.has_value());
  EXPECT_EQ(received[1].data->sha256, pdmserver::FileSha256(local));
}

TEST_F(TransceiverTest, EachExitCodeGivesItsBoxAndItsOutcome) {
  struct Case {
    const char* direction;
    const char* script;
    int files;
    const char* msgId;     // empty: success
    // The box's name, one per problem, so that a script answers the box it expects and no
    // other (empty: no box).
    const char* boxId;
  };
  const Case cases[] = {
      {"download", "exit = 1", 1, "QKTMessageUtil.ClientFileTransceiverCallFailed_1113", "ClientFileTransceiverCallFailed"},
      {"download", "exit = 2", 1, "QKTMessageUtil.ClientFileTransceiverLoginProblem_1107",
       "ClientFileTransceiverLoginProblem"},
      {"upload", "exit = 3", 1, "QKTMessageUtil.ClientFileTransceiverLogoutProblem_1108",
       "ClientFileTransceiverLogoutProblem"},
      {"download", "exit = 4", 1, "QKTMessageUtil.ClientFileTransceiverDownloadProblem_1109",
       "ClientFileTransceiverDownloadProblem"},
      // Several files, all of them "OK": the program's problem did not touch them.
      {"download", "exit = 4", 2, "", "ClientFileTransceiverDownloadProblem"},
      // Several files and one failed: a failure, not a success.
      {"download", "fail = K-2|locked", 2, "QKTMessageUtil.ClientFileTransceiverDownloadProblem_1109",
       "ClientFileTransceiverDownloadProblem"},
      {"upload", "fail = K-2|locked", 2, "QKTMessageUtil.ClientFileTransceiverUploadProblem_1110", ""},
      {"upload", "exit = 4", 1, "QKTMessageUtil.ClientFileTransceiverUnknownProblem_1111",
       "ClientFileTransceiverUnknownProblem"},
      {"download", "exit = 5", 1, "QKTMessageUtil.ClientFileTransceiverUnknownProblem_1111",
       "ClientFileTransceiverUnknownProblem"},
      {"upload", "exit = 5", 1, "QKTMessageUtil.ClientFileTransceiverUploadProblem_1110", ""},
      // Every entry failed: the box says so.
      {"upload", "fail = K-1|locked", 1, "QKTMessageUtil.ClientFileTransceiverUploadProblem_1110",
       "ClientFileTransceiverUploadProblem"},
      {"download", "exit = 7", 1, "QKTMessageUtil.ClientFileTransceiverInitProblem_1106",
       "ClientFileTransceiverInitProblem"},
      {"download", "exit = 11", 1, "QKTMessageUtil.ClientFileTransceiverJavaPathNotFoundProblem_1114",
       "ClientFileTransceiverJavaPathNotFoundProblem"},
      {"upload", "exit = 12", 1, "QKTMessageUtil.ClientFileTransceiverCftJarPathNotFoundProblem_1115",
       "ClientFileTransceiverCftJarPathNotFoundProblem"},
      {"upload", "exit = 15", 1, "QKTMessageUtil.ClientFileTransceiverUploadProblem_1110", "MultipleUploadNotSupported"},
      {"download", "exit = 15", 1, "QKTMessageUtil.ClientFileTransceiverUnknownProblem_1111",
       "ClientFileTransceiverUnknownProblem"},
      {"download", "exit = 99", 1, "QKTMessageUtil.ClientFileTransceiverUnknownProblem_1111",
       "ClientFileTransceiverUnknownProblem"},
  };
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(1000, 6));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.direction) + " " + c.script + " files " + std::to_string(c.files));
    WriteTextFile(m_ScriptFile, c.script);
    CATDialogDriver::Reset();
    if (*c.boxId != '\0') CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK, c.boxId);
    CATListValQKTCftResultMessage Results;
    HRESULT hr = S_OK;
    if (std::string(c.direction) == "download") {
      for (int i = 0; i < c.files; ++i) ScriptDownload(source);
      CATListValCATBaseUnknown_var Nodes;
      for (int i = 1; i <= c.files; ++i)
        Nodes.Append(FileNode("K-" + std::to_string(i), "d" + std::to_string(i) + ".CATPart"));
      hr = m_spComm->DownloadWithClientFileTransceiver(&Nodes, &Results, NULL);
    } else {
      PdmRule rule;
      rule.operation = "upload";
      rule.returnText = "<response/>";
      m_Server.AddRule(rule);
      CATListValCATUnicodeString Keys, Ids, Paths, NewVersions, Versionings;
      for (int i = 1; i <= c.files; ++i) {
        const std::string local = m_ExMapPath + "/u" + std::to_string(i) + ".CATPart";
        WriteBytes(local, "bytes");
        Keys.Append(("K-" + std::to_string(i)).c_str());
        Ids.Append("");
        Paths.Append(local.c_str());
        NewVersions.Append("-");
        Versionings.Append("false");
      }
      hr = m_spComm->UploadWithClientFileTransceiver(Keys, Ids, Paths, NewVersions, Versionings, &Results);
    }
    if (*c.msgId == '\0') {
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    } else {
      EXPECT_THAT(hr, FailsWithMessageId(c.msgId));
    }
    const std::vector<CATDialogDriver::Box>& shown = CATDialogDriver::GetShownBoxes();
    EXPECT_EQ(shown.size(), *c.boxId != '\0' ? 1u : 0u);
    if (*c.boxId != '\0' && !shown.empty()) {
      EXPECT_EQ(shown[0].id.StdString(), c.boxId);
    }
    EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
    CATDialogDriver::DropQueuedAnswers();
    EXPECT_FALSE(Exists(m_ExMapPath + "/QktCftCredentials.xml"));
  }
}

TEST_F(TransceiverTest, ResultsDecideTheOneNodeFormsAndAMissingResultFileIsAFailure) {
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(1000, 7));
  // The one-node download: a failed entry goes to the information list and fails the call.
  // The program ends with 4 for it; the caller reports that failure, so no box shows it.
  WriteTextFile(m_ScriptFile, "fail = K-1|checked out by bob");
  CATBaseUnknown_var spNode = FileNode("K-1", "one.CATPart");
  CATDialogDriver::Reset();
  EXPECT_THAT(m_spComm->DownloadWithClientFileTransceiver(spNode),
            FailsWithMessageId("QKTMessageUtil.ClientFileTransceiverDownloadProblem_1109"));
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
  EXPECT_THAT(TSTGlobalOnFrame::Texts("AddCouldNotDownloadFileInfo"), testing::ElementsAre("one.CATPart: checked out by bob"));
  // The one-node upload the same: a program that fails its login fails the call, no box.
  WriteTextFile(m_ScriptFile, "exit = 2");
  WriteBytes(m_ExMapPath + "/one.CATPart", "bytes");
  EXPECT_THAT(m_spComm->UploadWithClientFileTransceiver(QKTIPdmNode_var(spNode), (m_ExMapPath + "/one.CATPart").c_str()),
              FailsWithMessageId("QKTMessageUtil.ClientFileTransceiverLoginProblem_1107"));
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
  std::remove((m_ExMapPath + "/one.CATPart").c_str());
  // A failed entry of a run that itself ended well: a plain failure after the entry.
  TSTGlobalOnFrame::s_Entries.clear();
  WriteTextFile(m_ScriptFile, "fail = K-1|checked out by bob\nexit = 0");
  EXPECT_THAT(m_spComm->DownloadWithClientFileTransceiver(spNode), IsPlainFailure());
  EXPECT_EQ(TSTGlobalOnFrame::Texts("AddCouldNotDownloadFileInfo").size(), 1u);
  // Download through the transceiver: the same judgement.
  TSTGlobalOnFrame::s_Entries.clear();
  EXPECT_THAT(m_spComm->Download((m_ExMapPath + "/one.CATPart").c_str(), spNode, 0, "", ""), IsPlainFailure());
  EXPECT_EQ(TSTGlobalOnFrame::Texts("AddCouldNotDownloadFileInfo").size(), 1u);
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());

  // No result file: the read failure; the files of the run (the list, the program's log) go
  // all the same, for a download and for an upload.
  CATDialogDriver::Reset();
  WriteTextFile(m_ScriptFile, "no-result-file = 1");
  ScriptDownload(source);
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(FileNode("K-2", "two.CATPart"));
  CATListValQKTCftResultMessage Results;
  EXPECT_TRUE(FAILED(m_spComm->DownloadWithClientFileTransceiver(&Nodes, &Results, NULL)));
  const std::string up = m_ExMapPath + "/up.CATPart";
  WriteBytes(up, "bytes");
  CATListValCATUnicodeString Keys, Ids, Paths, NewVersions, Versionings;
  Keys.Append("K-4");
  Ids.Append("FO-4");
  Paths.Append(up.c_str());
  NewVersions.Append("-");
  Versionings.Append("false");
  PdmRule upload;
  upload.operation = "upload";
  upload.returnText = "<response/>";
  m_Server.AddRule(upload);
  CATListValQKTCftResultMessage UploadResults;
  EXPECT_TRUE(FAILED(m_spComm->UploadWithClientFileTransceiver(Keys, Ids, Paths, NewVersions, Versionings, &UploadResults)));
  EXPECT_THAT(RecordedArguments(true), testing::ElementsAre("K-4|FO-4|" + up + "|-|false", "", ""));
  for (const char* name : {"FilesToTransfer.txt", "cft.log", "QktCftCredentials.xml"})
    EXPECT_FALSE(Exists(m_ExMapPath + "/" + name)) << name;
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());

  // A program that cannot be started is judged by the last row of the table.
  CATDialogDriver::Reset();
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  SetEnv("QKT_CFT", m_Root.Path() + "/no-such-program");
  CATListValCATBaseUnknown_var More;
  More.Append(FileNode("K-3", "three.CATPart"));
  EXPECT_THAT(m_spComm->DownloadWithClientFileTransceiver(&More, NULL, NULL),
            FailsWithMessageId("QKTMessageUtil.ClientFileTransceiverUnknownProblem_1111"));
}

// The script's other results: `result` replaces what a listed file's transfer reported (the
// transfer still runs), `extra` adds an entry for an id the list does not hold; a line without
// its fields ends the run with 1. The record gets the list file's lines as they stand.
TEST_F(TransceiverTest, ScriptedResultsAndExtraEntries) {
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(1000, 3));
  ScriptDownload(source);
  const std::string folder = m_Root.Path() + "/run";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string list = "K-1|-|" + folder + "/one.CATPart||\nK-2|-|" + folder + "/two.CATPart||\n\n";
  struct Row {
    const char* name;
    const char* script;
    unsigned int exitCode;
    std::vector<std::string> results;  // id fileName result message
    bool oneMoved;
  };
  const Row rows[] = {
      {"another result with a message", "result = K-1|ok|stored as version 2", 0,
       {"K-1 one.CATPart ok stored as version 2", "K-2 two.CATPart OK "}, true},
      {"another result without message", "result = K-2|WARNING", 0,
       {"K-1 one.CATPart OK ", "K-2 two.CATPart WARNING "}, true},
      {"a message holding bars", "result = K-1|ERROR|a|b", 0, {"K-1 one.CATPart ERROR a|b", "K-2 two.CATPart OK "}, true},
      {"a result over a failure: the exit code stays the transfer's", "fail = K-1|locked\nresult = K-1|OK", 4,
       {"K-1 one.CATPart OK ", "K-2 two.CATPart OK "}, false},
      {"extra entries after the listed ones", "extra = K-404|ghost.CATPart|OK\nextra = K-405|x.CATPart|ERROR", 0,
       {"K-1 one.CATPart OK ", "K-2 two.CATPart OK ", "K-404 ghost.CATPart OK ", "K-405 x.CATPart ERROR "}, true},
      {"a result without text", "result = K-1", 1, {}, false},
      {"an extra without text", "extra = K-9|f.CATPart", 1, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const char* name : {"one.CATPart", "two.CATPart", "downloadResult.xml"}) (void)::unlink((folder + "/" + name).c_str());
    WriteTextFile(folder + "/FilesToTransfer.txt", list);
    WriteTextFile(folder + "/QktCftCredentials.xml", "<credentials><password>pw</password><loginXml/></credentials>");
    ::chmod((folder + "/QktCftCredentials.xml").c_str(), 0600);
    WriteTextFile(m_ScriptFile, row.script);
    CATListValCATUnicodeString Arguments;
    Arguments.Append(QKT_TRANSCEIVER_PROGRAM);
    Arguments.Append("download");
    const std::string url = "http://127.0.0.1:" + std::to_string(m_Server.Port()) + "/ZORTA/services/VantrellService";
    for (const std::string& value : {folder, std::string("FilesToTransfer.txt"), std::string("anna"),
                                     std::string("@QktCftCredentials.xml"), std::string("@QktCftCredentials.xml"), url,
                                     std::string("no"), std::string("false"), std::string("YES_MULTI"), std::string("no"),
                                     std::string("BOM"), std::string("f"), std::string("a"), std::string("t")})
      Arguments.Append(value.c_str());
    unsigned int ExitCode = 99;
    (void)QKTSystemUtil::SystemCall(Arguments, &ExitCode, 0, 60);  // judged by the exit code
    EXPECT_EQ(ExitCode, row.exitCode);
    EXPECT_EQ(Exists(folder + "/one.CATPart"), row.oneMoved);
    std::vector<std::string> results;
    if (Exists(folder + "/downloadResult.xml")) {
      CATListValQKTCftResultMessage Results;
      CATUnicodeString usFolder(folder.c_str());
      EXPECT_EQ(QKTXmlUtil::ReadCftResponse("downloadResult.xml", &Results, &usFolder), S_OK);
      for (int i = 1; i <= Results.Size(); ++i)
        results.push_back(std::string(Results[i].m_usId.ConvertToChar()) + " " + Results[i].m_usFileName.ConvertToChar() +
                          " " + Results[i].m_usResult.ConvertToChar() + " " + Results[i].m_usMessage.ConvertToChar());
    }
    EXPECT_EQ(results, row.results);
    if (row.exitCode != 1) {
      EXPECT_THAT(RecordedArguments(true), testing::ElementsAre("K-1|-|" + folder + "/one.CATPart||",
                                                                "K-2|-|" + folder + "/two.CATPart||", ""));
    }
  }
}

// The program on its own: its exit codes for what goes wrong in its own run, and its result
// file for a file the service refuses.
TEST_F(TransceiverTest, TheProgramJudgesItsOwnRun) {
  const std::string folder = m_Root.Path() + "/run";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  WriteTextFile(folder + "/FilesToTransfer.txt", "K-1|-|" + folder + "/one.CATPart||\n\n\n");
  const std::string credentials = folder + "/QktCftCredentials.xml";
  auto writeCredentials = [&](mode_t iMode) {
    (void)::unlink(credentials.c_str());
    WriteTextFile(credentials, "<credentials><password>p&amp;w</password><loginXml>&lt;x/&gt;</loginXml></credentials>");
    ::chmod(credentials.c_str(), iMode);
  };
  // With iHandOver, the credentials come as the add-in hands them over: the markers name the
  // program's standard input, which carries that text. Otherwise they name the file in the
  // folder, as earlier versions of the add-in named it.
  auto run = [&](int iArguments, const std::string& iHandOver = std::string()) {
    CATListValCATUnicodeString Arguments;
    Arguments.Append(QKT_TRANSCEIVER_PROGRAM);
    Arguments.Append("download");
    const std::string url = "http://127.0.0.1:" + std::to_string(m_Server.Port()) + "/ZORTA/services/VantrellService";
    const std::string marker = iHandOver.empty() ? "@QktCftCredentials.xml" : "@/dev/fd/0";
    const std::string values[] = {folder, "FilesToTransfer.txt", "anna", marker, marker, url, "no", "false",
                                  "YES_MULTI", "no", "BOM", "f", "a", "t"};
    for (int i = 0; i < iArguments; ++i) Arguments.Append(values[i].c_str());
    unsigned int ExitCode = 99;
    const CATUnicodeString usInput(iHandOver.c_str());
    (void)QKTSystemUtil::SystemCall(Arguments, &ExitCode, 0, 60, NULL,
                                    iHandOver.empty() ? NULL : &usInput);  // judged by the exit code
    return ExitCode;
  };
  writeCredentials(0600);
  EXPECT_EQ(run(13), 1u);  // one argument short
  writeCredentials(0644);
  EXPECT_EQ(run(14), 7u);  // a credentials file others can read is refused
  writeCredentials(0600);
  PdmRule fault;
  fault.operation = "download";
  fault.faultString = "K-1 is locked";
  m_Server.AddRule(fault);
  EXPECT_EQ(run(14), 4u);
  CATListValQKTCftResultMessage Results;
  CATUnicodeString usFolder(folder.c_str());
  ASSERT_EQ(QKTXmlUtil::ReadCftResponse("downloadResult.xml", &Results, &usFolder), S_OK);
  ASSERT_EQ(Results.Size(), 1);
  EXPECT_EQ(Results[1].m_usResult, "ERROR");
  EXPECT_EQ(Results[1].m_usMessage, "K-1 is locked");
  EXPECT_FALSE(Exists(folder + "/one.CATPart"));
  const auto received = m_Server.Received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].Part("password").value_or(""), "p&w");
  EXPECT_EQ(received[0].Part("arguments").value_or(""), "<x/>");
  // The credentials through the standard input the add-in hands them over in: read whole, once,
  // with no file of that name in the folder.
  const std::string pipeText = "<credentials><password>p&amp;ipe</password><loginXml>&lt;y/&gt;</loginXml></credentials>";
  const size_t before = m_Server.Received().size();
  (void)::unlink(credentials.c_str());
  EXPECT_EQ(run(14, pipeText), 4u);
  const auto throughPipe = m_Server.Received();
  ASSERT_GT(throughPipe.size(), before);
  EXPECT_EQ(throughPipe[before].operation, "login");
  EXPECT_EQ(throughPipe[before].Part("password").value_or(""), "p&ipe");
  EXPECT_EQ(throughPipe[before].Part("arguments").value_or(""), "<y/>");
  // A pipe others may open, a link to a good file, a folder: refused, nothing sent.
  const std::string elsewhere = m_Root.Path() + "/elsewhere.xml";
  WriteTextFile(elsewhere, "<credentials><password>x</password><loginXml/></credentials>");
  ::chmod(elsewhere.c_str(), 0600);
  struct Kind {
    const char* name;
    std::function<int()> make;
  };
  const Kind kinds[] = {
      {"a pipe others may open", [&] { return ::mkfifo(credentials.c_str(), 0644) == 0 ? ::chmod(credentials.c_str(), 0644) : -1; }},
      {"a link to a good file", [&] { return ::symlink(elsewhere.c_str(), credentials.c_str()); }},
      {"a folder", [&] { return ::mkdir(credentials.c_str(), 0700); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    (void)::unlink(credentials.c_str());
    ASSERT_EQ(kind.make(), 0);
    const size_t sent = m_Server.Received().size();
    EXPECT_EQ(run(14), 7u);
    EXPECT_EQ(m_Server.Received().size(), sent);
    (void)::rmdir(credentials.c_str());
  }
  // A refused login.
  m_Server.SetScript(pdmserver::PdmScript());
  PdmRule refused;
  refused.operation = "login";
  refused.returnText = "<response><status success=\"false\"/></response>";
  m_Server.AddRule(refused);
  writeCredentials(0600);
  EXPECT_EQ(run(14), 2u);
}

// Before the program runs, the nodes are asked anew (unless the session says "false"): the
// transceiver then fetches by the PDM's current file data. A refresh that fails fails the
// download and the program is not started.
class TransceiverRefreshTest : public TransceiverTest {
 protected:
  TransceiverRefreshTest() { m_RefreshSetting = ""; }
};

TEST_F(TransceiverRefreshTest, TheNodesAreRefreshedBeforeTheProgramRunsUnlessTheSessionSaysNo) {
  struct Row {
    const char* name;
    const char* setting;  // the session attribute, none when null
    bool refreshFails;
    std::vector<std::string> operations;  // what the service received, in order
    bool downloaded;
  };
  const Row rows[] = {
      {"absent", nullptr, false, {"invoke", "login", "logout"}, true},
      {"the refresh fails", nullptr, true, {"invoke"}, false},
      {"false", "false", false, {"login", "download", "logout"}, true},
  };
  LogIn();
  const std::string source = m_Root.Path() + "/server-file.bin";
  WriteBytes(source, RandomBytes(1000, 5));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string info = std::string("<o><a name=\"FileServiceRequestTarget_Protocol\">http</a>"
                                         "<a name=\"FileServiceRequestTarget_Host\">127.0.0.1</a>"
                                         "<a name=\"FileServiceRequestTarget_Port\">") +
                             std::to_string(m_Server.Port()) +
                             "</a><a name=\"FileServiceRequestTarget_WebAppRoot\">ZORTA/services/VantrellService</a>"
                             "<a name=\"CATPartType\">CATPart</a><a name=\"CATPartCheckInOutFormat\">prt</a>"
                             "<a name=\"CATProductCheckInOutFormat\">prd</a><a name=\"CATDrawingCheckInOutFormat\">drw</a>"
                             "<a name=\"CATDesignTableCheckInOutFormat\">dt</a>"
                             "<a name=\"UseBomPartStructure\">true</a><a name=\"CatiaFileType\">CAD Document</a>" +
                             (row.setting ? std::string("<a name=\"UpdatePdmFileDataBeforeDownload\">") + row.setting + "</a>"
                                          : std::string()) +
                             "</o>";
    CATUnicodeString usInfo(info.c_str());
    CATIDOMDocument_var spInfo;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usInfo, &spInfo, 0)));
    CATIDOMElement_var spRoot;
    ASSERT_TRUE(SUCCEEDED(spInfo->GetDocumentElement(spRoot)));
    ASSERT_EQ(QKTPdmSessionUtil::SetPdmSessionInfoNode(spRoot), S_OK);
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    TSTGlobalOnFrame::s_spPdmNodeCont = pGraph;
    pGraph->Release();
    m_Server.SetScript(pdmserver::PdmScript());
    for (const char* op : {"login", "logout"}) {
      PdmRule rule;
      rule.operation = op;
      rule.returnText = kOk;
      rule.sessionId = "T-1";
      m_Server.AddRule(rule);
    }
    PdmRule refresh;
    refresh.operation = "invoke";
    if (row.refreshFails) {
      refresh.faultString = "no file data";
    } else {
      // The PDM's current name of the file.
      refresh.returnText =
          "<response><function name=\"updatePdmFileData\"><o><a name=\"key\">K-1</a><a name=\"class\">CATPart</a>"
          "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaFileName\">renamed.CATPart</v></a></o>"
          "</function></response>";
    }
    m_Server.AddRule(refresh);
    ScriptDownload(source);
    m_Server.ClearReceived();
    (void)::unlink(m_Record.c_str());
    CATListValCATBaseUnknown_var Nodes;
    Nodes.Append(FileNode("K-1", "old.CATPart"));
    CATListValQKTCftResultMessage Results;
    const HRESULT hr = m_spComm->DownloadWithClientFileTransceiver(&Nodes, &Results, NULL);
    EXPECT_EQ(SUCCEEDED(hr), row.downloaded) << AttachedMessage(hr);
    // The refresh comes first; the program runs after it (its own login and logout).
    std::vector<std::string> operations;
    for (const auto& r : m_Server.Received()) operations.push_back(r.operation);
    ASSERT_FALSE(operations.empty());
    EXPECT_EQ(operations.front(), row.operations.front());
    EXPECT_EQ(operations.back(), row.operations.back());
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "invoke"), row.setting ? 0 : 1);
    EXPECT_EQ(Exists(m_Record), row.downloaded);
    (void)::unlink((m_ExMapPath + "/renamed.CATPart").c_str());
    (void)::unlink((m_ExMapPath + "/old.CATPart").c_str());
    (void)::unlink((m_ExMapPath + "/QKTDownloadedFiles.xml").c_str());
    QKTIPdmNodeCont_var spGraph = TSTGlobalOnFrame::s_spPdmNodeCont;
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    if (!!spGraph) (void)spGraph->Cleanup();  // the graph of this row goes
  }
}

}  // namespace
