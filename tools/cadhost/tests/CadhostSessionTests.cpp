// The host shell's PDM session (cadhost --pdm-session) end to end: the program against the
// loopback PDM service running in the test, with the demo's schema and script.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "PdmServer.h"
#include "QKTTestSupport.h"

extern char** environ;

namespace {

struct ShellRun {
  int exitCode = -1;  // -1: killed after the time limit, or ended by a signal
  std::string output;
};

// cadhost with the arguments, the text as its standard input and the environment of this
// process, the add-in's variables replaced by iEnv ("NAME=value").
ShellRun RunCadhost(const std::vector<std::string>& iArgs, const std::string& iInput, const std::vector<std::string>& iEnv,
               const TempFolder& iFolder) {
  ShellRun run;
  const std::string input = iFolder.File("stdin.txt"), output = iFolder.File("stdout.txt");
  if (!WriteTextFile(input, iInput)) return run;
  std::vector<std::string> args = {CADHOST_PROGRAM};
  args.insert(args.end(), iArgs.begin(), iArgs.end());
  std::vector<std::string> env = iEnv;
  for (char** p = environ; *p; ++p)
    if (std::strncmp(*p, "QKT_", 4) != 0) env.emplace_back(*p);
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, CADHOST_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 6000 && !ended; ++i) {  // at most a minute
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.output = ReadTextFile(output);
  return run;
}

class CadhostSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pdmserver::PdmScript script;
    std::string error;
    ASSERT_TRUE(script.Load(std::string(QKT_DEMO_FOLDER) + "/session.script", error)) << error;
    m_Server.SetScript(std::move(script));
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  ShellRun Session(const std::string& iPassword) {
    return RunCadhost({"--pdm-session", std::string(QKT_DEMO_FOLDER) + "/session-schema.xml", "demo"},
                      iPassword + "\n",
                      {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_Server.Port()),
                       "QKT_XMAP=" + m_Folder.Path()},
                      m_Folder);
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Folder;
};

const char* const kPassword = "demo-pass\xC3\xA9-7";

TEST_F(CadhostSessionTest, LogsInShowsTheSessionInformationQueriesAndLogsOut) {
  const ShellRun run = Session(kPassword);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"  [MessagesFromPdm] PDM: Welcome to the demo PDM service", "Logged in to \"Aras\" as \"demo\"",
                           "Session information:", "file service: http://127.0.0.1:8080/ZORTA", "PdmPartClass: Part",
                           "BOM part structure: yes", "Query found 2 object(s):",
                           "id = P-1000, itemtype = Part, name = Gearbox housing, state = Released", "Logged out"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  EXPECT_EQ(run.output.find(kPassword), std::string::npos);

  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 4u) << run.output;
  EXPECT_EQ(received[0].operation, "login");
  EXPECT_EQ(received[0].sessionId.value_or("<none>"), "");
  EXPECT_EQ(received[0].Part("user").value_or(""), "demo");
  EXPECT_EQ(received[0].Part("system").value_or(""), "Aras");
  // The demo schema's password method: the server gets the digest, never the password.
  const std::string password = received[0].Part("password").value_or("");
  EXPECT_EQ(password.size(), 32u) << password;
  EXPECT_EQ(password.find(kPassword), std::string::npos);
  const char* const operations[] = {"login", "invoke", "query", "logout"};
  for (size_t i = 1; i < received.size(); ++i) {
    EXPECT_EQ(received[i].operation, operations[i]);
    EXPECT_EQ(received[i].sessionId.value_or(""), "DEMO-1") << operations[i];
    EXPECT_EQ(received[i].clientId.value_or(""), "VantrellClient") << operations[i];
  }
  EXPECT_NE(received[1].Part("request").value_or("").find("getQktSessionInformation"), std::string::npos);
}

TEST_F(CadhostSessionTest, ARefusedLoginOrAMissingPasswordEndsWithAClearMessage) {
  pdmserver::PdmRule refused;
  refused.operation = "login";
  refused.returnText = "<response><status success=\"false\"/></response>";
  m_Server.SetScript(pdmserver::PdmScript());
  m_Server.AddRule(refused);
  ShellRun run = Session(kPassword);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("Login failed: "), std::string::npos) << run.output;
  ASSERT_EQ(m_Server.Received().size(), 1u);

  // A service that is not there: the login fails, nothing hangs.
  m_Server.Stop();
  run = Session(kPassword);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("Login failed: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("cannot be reached (Connection refused)"), std::string::npos) << run.output;

  run = Session("");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("No password on standard input"), std::string::npos) << run.output;
}

}  // namespace
