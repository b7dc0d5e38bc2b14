// The PDM window commands in session scripts: each script of graph/ runs in the host shell
// (cadhost --script FILE --strict) against the loopback PDM service of graph/service.script,
// logs in, works on PDM windows and compares every printout with its golden file (`expect`): a
// difference, a failed statement or an unexpected message box ends the script with exit code 1.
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

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "QKTTestSupport.h"

extern char** environ;

namespace {

const std::string kFolder = std::string(QKT_GRAPH_SCRIPTS) + "/";

struct ShellRun {
  int exitCode = -1;  // -1: killed after the time limit, or ended by a signal
  std::string output;
};

// cadhost with the arguments and the environment of this process, the add-in's variables
// replaced by iEnv ("NAME=value"); standard output and error into one text.
ShellRun RunCadhost(const std::vector<std::string>& iArgs, const std::vector<std::string>& iEnv,
                    const TempFolder& iFolder) {
  ShellRun run;
  const std::string output = iFolder.File("stdout.txt");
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
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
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

class GraphScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    pdmserver::PdmScript script;
    std::string error;
    ASSERT_TRUE(script.Load(kFolder + "service.script", error)) << error;
    m_Server.SetScript(std::move(script));
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  ShellRun Script(const std::string& iName) {
    return RunCadhost({"--script", kFolder + iName, "--strict"},
                      {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_Server.Port()),
                       "QKT_SCHEMA_FILE=" + kFolder + "schema.xml", "QKT_XMAP=" + m_Folder.Path(),
                       "QKT_BNDBOX_SUPPORT=ON"},
                      m_Folder);
  }
  // The operations the service received, in order.
  std::vector<std::string> Operations() {
    std::vector<std::string> operations;
    for (const auto& received : m_Server.Received()) operations.push_back(received.operation);
    return operations;
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Folder;
};

TEST_F(GraphScripts, EveryScriptMatchesItsPrintouts) {
  struct Row {
    const char* script;
    std::vector<std::string> operations;  // what the service received
  };
  const Row rows[] = {
      {"expand.cadhost", {"login", "invoke", "expand", "multiExpand"}},
      {"customexpand.cadhost", {"login", "invoke", "invoke"}},
      {"windows.cadhost", {"login", "invoke", "expand"}},
      {"bndbox.cadhost", {"login", "invoke", "expand", "getFilteredModelsForPartSet", "getFilteredModelsForPartSet"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    m_Server.ClearReceived();
    const ShellRun run = Script(row.script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Operations(), row.operations) << run.output;
  }
}

}  // namespace
