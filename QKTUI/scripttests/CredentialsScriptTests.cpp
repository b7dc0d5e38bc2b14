// The password of a login through the external SOAP client never outlives the call on disk: the
// program removes its credentials file once it has read it, so a host that dies during a call
// leaves none; the next login removes what an earlier process left, and a file that cannot be
// removed is named in the information list.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CATProcess.h"
#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"
#include "TSTHostFiles.h"

namespace {

bool CredentialFileExists(const std::string& iPath) { return ::access(iPath.c_str(), F_OK) == 0; }

const std::string kCredentialScriptsSchemaFolder = std::string(QKT_FAILURE_SCRIPTS) + "/";
const char* const kLogin =
    "command QKTGenWksLoginCmdHdr\nin QKTLoginDialog\nset QKTLoginUser demo\nset QKTLoginPassword s3cret-pw\nok\n";

class CredentialsScripts : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    m_ExMap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(::mkdir(m_ExMap.c_str(), 0700), 0);
    ASSERT_TRUE(WriteTextFile(m_Folder.File("login.cadhost"), kLogin));
    pdmserver::PdmRule login;
    login.operation = "login";
    login.sessionId = "CRED-1";
    login.returnText = "<response><status success=\"true\"/></response>";
    pdmserver::PdmRule information;
    information.operation = "invoke";
    information.function = "getQktSessionInformation";
    information.returnText = ReadTextFile(kCredentialScriptsSchemaFolder + "session-information.xml");
    information.delayMs = m_InformationDelayMs;
    pdmserver::PdmScript script;
    script.Add(login);
    script.Add(information);
    m_Server.SetScript(std::move(script));
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  void TearDown() override { m_Server.Stop(); }

  // The failure scripts' schema, with the external SOAP client when asked for.
  std::string Schema(bool ibExternalClient) {
    std::string schema = ReadTextFile(kCredentialScriptsSchemaFolder + "schema.xml");
    const std::string anchor = "<soapTargetUrl value=\"http://127.0.0.1:1/\"/>";
    if (ibExternalClient)
      schema.replace(schema.find(anchor), anchor.size(),
                     anchor + "<externalSoapClientCallPathEnvVar value=\"QKT_SOAP_CLIENT_CALL_PATH\"/>");
    EXPECT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), schema));
    return m_Folder.File("schema.xml");
  }
  std::vector<std::string> Environment(bool ibExternalClient) {
    return {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_Server.Port()),
            "QKT_SCHEMA_FILE=" + Schema(ibExternalClient), "QKT_XMAP=" + m_ExMap,
            std::string("QKT_SOAP_CLIENT_CALL_PATH=") + QKT_SOAPCLIENT_PROGRAM};
  }
  bool ServiceReceived(const std::string& iOperation) const {
    for (const auto& request : m_Server.Received())
      if (request.operation == iOperation) return true;
    return false;
  }
  // The credentials file of all host processes that earlier versions wrote.
  std::string Credentials() const { return m_ExMap + "/QktCredentials.xml"; }

  int m_InformationDelayMs = 0;
  TempFolder m_Folder;
  std::string m_ExMap;
  pdmserver::PdmServer m_Server;
};

class CredentialsOfAKilledHost : public CredentialsScripts {
 protected:
  CredentialsOfAKilledHost() { m_InformationDelayMs = 20000; }

  // The host is killed while the external client waits for the answer to the session
  // information, the call after the login.
  void KillDuringTheCallAfterTheLogin() {
    for (const std::string& variable : Environment(true)) {
      const size_t equals = variable.find('=');
      SetEnv(variable.substr(0, equals).c_str(), variable.substr(equals + 1));
    }
    int& pid = m_HostPid;
    std::string error;
    ASSERT_EQ(CATStartProcess({CADHOST_PROGRAM, "--script", m_Folder.File("login.cadhost")}, nullptr, &pid, &error),
              S_OK)
        << error;
    for (int i = 0; i < 600 && !ServiceReceived("invoke"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(CATWaitStartedProcess(pid, 30000));
    ASSERT_TRUE(ServiceReceived("invoke"));
    // The killed host's name, read from the name of its lock file (the only one there now).
    for (const auto& entry : std::filesystem::directory_iterator(m_ExMap)) {
      const std::string name = entry.path().filename().string(), stem = "QKTHost-", extension = ".lock";
      if (name.rfind(stem, 0) == 0 && name.size() > stem.size() + extension.size())
        m_KilledHost = name.substr(stem.size(), name.size() - stem.size() - extension.size());
    }
    ASSERT_NE(m_KilledHost, "");
  }
  // The external client's file of a host in the exchange map, the killed host's unless told
  // otherwise: "<stem>-<host><extension>".
  std::string OfProcess(const std::string& iStem, const char* iExtension = ".xml", const std::string& iHost = "") const {
    return m_ExMap + "/" + iStem + "-" + (iHost.empty() ? m_KilledHost : iHost) + iExtension;
  }
  // The session file the external client kept for the killed host.
  std::string Session() const { return OfProcess("QktSoapClientSession", ".txt"); }

  int m_HostPid = 0;
  std::string m_KilledHost;
};

TEST_F(CredentialsOfAKilledHost, LeaveNoFileBehind) {
  KillDuringTheCallAfterTheLogin();
  EXPECT_FALSE(CredentialFileExists(OfProcess("QktCredentials")));
  EXPECT_FALSE(CredentialFileExists(Credentials()));
}

TEST_F(CredentialsOfAKilledHost, LeaveTheirSessionIdOnlyUntilTheNextLoginAttempt) {
  KillDuringTheCallAfterTheLogin();
  // The killed host never logged out: the external client's session file still holds the id,
  // and the request of the call it died in is still there.
  ASSERT_EQ(ReadTextFile(Session()), "CRED-1");
  ASSERT_TRUE(CredentialFileExists(OfProcess("QktRequest")));
  // What else a host that ended may have left (answers it or its caller never read, credentials
  // a program never read), and the files of a host that still runs (this test's process holds
  // its lock), which are that host's.
  const TSTShownHost runningHost(m_ExMap, "h5eed00000000a11e", true);
  ASSERT_TRUE(runningHost.Ok());
  const std::string& running = runningHost.Name();
  const std::vector<std::string> leftovers = {OfProcess("QKTQueryResponse"), OfProcess("QktCredentials"),
                                              OfProcess("QKTInvokeResponse"), OfProcess("QKTContextCreateItemResponse")};
  const std::vector<std::string> othersFiles = {
      OfProcess("QktRequest", ".xml", running), OfProcess("QktCredentials", ".xml", running),
      OfProcess("QKTQueryResponse", ".xml", running), OfProcess("QktSoapClientSession", ".txt", running),
      OfProcess("QKTInvokeResponse", ".xml", running), OfProcess("QKTContextCreateItemResponse", ".xml", running)};
  for (const std::string& file : leftovers) ASSERT_TRUE(WriteTextFile(file, "<left/>"));
  for (const std::string& file : othersFiles) ASSERT_TRUE(WriteTextFile(file, "<theirs/>"));
  // The next login is refused; it still takes the killed session's id off the disk.
  pdmserver::PdmRule refused;
  refused.operation = "login";
  refused.returnText =
      "<response><status success=\"false\"/><pdmMessages><pdmMessage type=\"ERROR\">The login was refused."
      "</pdmMessage></pdmMessages></response>";
  pdmserver::PdmScript script;
  script.Add(refused);
  m_Server.SetScript(std::move(script));
  // The killed host's external client holds the host's lock until its call ends: till then the
  // host counts as running.
  ASSERT_TRUE(TSTWaitUntilLockFree(m_ExMap + "/QKTHost-" + m_KilledHost + ".lock"));
  m_Server.ClearReceived();
  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", m_Folder.File("login.cadhost")}, "", Environment(true), m_Folder.Path());
  EXPECT_TRUE(ServiceReceived("login")) << run.output;
  EXPECT_FALSE(ServiceReceived("invoke")) << run.output;
  EXPECT_FALSE(CredentialFileExists(Session())) << run.output;
  EXPECT_FALSE(CredentialFileExists(OfProcess("QktRequest"))) << run.output;
  for (const std::string& file : leftovers) EXPECT_FALSE(CredentialFileExists(file)) << file;
  for (const std::string& file : othersFiles) EXPECT_EQ(ReadTextFile(file), "<theirs/>") << file;
  EXPECT_FALSE(CredentialFileExists(Credentials())) << run.output;
}

TEST_F(CredentialsScripts, ALoginRemovesWhatAnEarlierProcessLeftAndNamesWhatItCannotRemove) {
  // With the add-in's own client, which writes no credentials file: only the leftover is there.
  ASSERT_TRUE(WriteTextFile(Credentials(), "<credentials><password>old</password></credentials>"));
  TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", m_Folder.File("login.cadhost")}, "", Environment(false), m_Folder.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(CredentialFileExists(Credentials())) << run.output;
  EXPECT_EQ(run.output.find("Removing the file"), std::string::npos) << run.output;

  // A file that cannot be removed (here a folder of that name) stops the login with its reason,
  // before anything is sent.
  ASSERT_EQ(::mkdir(Credentials().c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(Credentials() + "/inside", "x"));
  m_Server.ClearReceived();
  run = TSTRunProgram(CADHOST_PROGRAM, {"--script", m_Folder.File("login.cadhost")}, "", Environment(false),
                      m_Folder.Path());
  EXPECT_NE(run.output.find("Removing the file \"" + Credentials() + "\" failed: Is a directory"), std::string::npos)
      << run.output;
  EXPECT_FALSE(ServiceReceived("login"));
}

// Which host's files a login removes: only those of a host proven ended, whose lock file is the
// user's, names this machine's running system and whose lock is free. A host whose lock is held
// runs; a host whose lock file names another machine may run there (a volume shared between
// machines may keep each machine's locks to itself, where its lock looks free here); an earlier
// version's host (named by its process number, an empty lock file) and a host without a lock file
// prove nothing; and another user's files (on an exchange map users share) are left alone, whether
// a host of theirs ended or not. The session file of all that earlier versions' hosts share stays
// too, and its session is not ended: nothing shows whether such a host still runs.
TEST_F(CredentialsScripts, ALoginRemovesTheFilesOfEndedHostsOnlyAndLeavesOtherUsersFilesAlone) {
  struct Case {
    const char* name;
    bool held, lockFile, othersFile, removed;
    std::string boot;
  };
  const std::vector<Case> cases = {
      {"h00000000000000aa", true, true, false, false, TSTBootId()},            // runs
      {"h00000000000000bb", false, true, false, true, TSTBootId()},            // ended here
      {"h00000000000000cc", false, true, false, false, "another-machine"},    // elsewhere
      {"30011", false, true, false, false, ""},                               // an earlier version's
      {"h00000000000000dd", false, false, false, false, TSTBootId()},          // no lock file
      {"h00000000000000ee", false, true, true, false, TSTBootId()}};           // another user's, ended
  // Another user's files exist only where the superuser can give a file to another user.
  const bool bOtherUser = ::geteuid() == 0;
  std::vector<std::unique_ptr<TSTShownHost>> hosts;
  const auto file = [this](const char* iStem, const std::string& iHost, const char* iExtension) {
    return m_ExMap + "/" + iStem + "-" + iHost + iExtension;
  };
  for (const Case& c : cases) {
    if (c.othersFile && !bOtherUser) continue;
    hosts.push_back(std::make_unique<TSTShownHost>(m_ExMap, c.name, c.held, c.boot, c.lockFile));
    ASSERT_TRUE(hosts.back()->Ok()) << c.name;
    ASSERT_TRUE(WriteTextFile(file("QKTQueryResponse", c.name, ".xml"), "<left/>"));
    ASSERT_TRUE(WriteTextFile(file("QktSoapClientSession", c.name, ".txt"), std::string("S-") + c.name));
    if (c.othersFile)
      for (const std::string& path : {file("QKTHost", c.name, ".lock"), file("QKTQueryResponse", c.name, ".xml"),
                                      file("QktSoapClientSession", c.name, ".txt")})
        ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0) << path;
  }
  // The session file of all of earlier versions, the user's own, and another user's credentials
  // file of those versions.
  const std::string shared = m_ExMap + "/QktSoapClientSession.txt";
  ASSERT_TRUE(WriteTextFile(shared, "S-SHARED"));
  if (bOtherUser) {
    ASSERT_TRUE(WriteTextFile(Credentials(), "<credentials/>"));
    ASSERT_EQ(::chown(Credentials().c_str(), 4242, 4242), 0);
  }
  pdmserver::PdmRule logout;
  logout.operation = "logout";
  logout.returnText = "<response><status success=\"true\"/></response>";
  m_Server.AddRule(logout);
  const TSTProgramRun run =
      TSTRunProgram(CADHOST_PROGRAM, {"--script", m_Folder.File("login.cadhost")}, "", Environment(true), m_Folder.Path());
  hosts.clear();  // their locks go
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> endedSessions;
  for (const auto& request : m_Server.Received())
    if (request.operation == "logout") endedSessions.push_back(request.sessionId.value_or(""));
  for (const Case& c : cases) {
    if (c.othersFile && !bOtherUser) continue;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CredentialFileExists(file("QKTQueryResponse", c.name, ".xml")), !c.removed);
    EXPECT_EQ(CredentialFileExists(file("QktSoapClientSession", c.name, ".txt")), !c.removed);
    if (c.lockFile) EXPECT_EQ(CredentialFileExists(file("QKTHost", c.name, ".lock")), !c.removed);
    EXPECT_EQ(std::count(endedSessions.begin(), endedSessions.end(), std::string("S-") + c.name), c.removed ? 1 : 0);
  }
  EXPECT_EQ(ReadTextFile(shared), "S-SHARED");
  EXPECT_EQ(std::count(endedSessions.begin(), endedSessions.end(), std::string("S-SHARED")), 0);
  if (bOtherUser) EXPECT_TRUE(CredentialFileExists(Credentials()));
  EXPECT_EQ(run.output.find("Removing the file"), std::string::npos) << run.output;
}

TEST_F(CredentialsScripts, AProgramTheAddinStartsDoesNotInheritThePasswordFromTheEnvironment) {
  // The password reaches the host through its environment, as in the demo; the external client
  // (a wrapper that writes its environment down, then runs the real one) must not see it.
  const std::string wrapper = m_Folder.File("client.sh");
  ASSERT_TRUE(WriteTextFile(wrapper, "#!/bin/sh\nenv > \"" + m_Folder.File("client-env.txt") + "\"\nexec \"" +
                                         QKT_SOAPCLIENT_PROGRAM + "\" \"$@\"\n"));
  ASSERT_EQ(::chmod(wrapper.c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(m_Folder.File("env-login.cadhost"),
                            "command QKTGenWksLoginCmdHdr\nin QKTLoginDialog\nset QKTLoginUser demo\n"
                            "set QKTLoginPassword $QKT_TEST_PASSWORD\nok\n"));
  std::vector<std::string> environment = Environment(true);
  environment.back() = "QKT_SOAP_CLIENT_CALL_PATH=" + wrapper;
  environment.push_back("QKT_TEST_PASSWORD=pw-from-env-42");
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", m_Folder.File("env-login.cadhost")}, "",
                                          environment, m_Folder.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(ServiceReceived("invoke")) << run.output;  // the login and the call after it went through
  const std::string clientEnvironment = ReadTextFile(m_Folder.File("client-env.txt"));
  EXPECT_NE(clientEnvironment.find("QKT_SOAP_TARGET_URL="), std::string::npos) << clientEnvironment;
  EXPECT_EQ(clientEnvironment.find("pw-from-env-42"), std::string::npos) << clientEnvironment;
}

}  // namespace
