// The PDM window commands in session scripts: each script of graph/ runs in the host shell
// (cadhost --script FILE --strict) against the loopback PDM service of graph/service.script,
// logs in, works on PDM windows and compares every printout with its golden file (`expect`): a
// difference, a failed statement or an unexpected message box ends the script with exit code 1.

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

const std::string kFolder = std::string(QKT_GRAPH_SCRIPTS) + "/";

// cadhost with the arguments and the environment of this process, the add-in's variables
// replaced by iEnv ("NAME=value"); standard output and error into one text.
TSTProgramRun RunCadhost(const std::vector<std::string>& iArgs, const std::vector<std::string>& iEnv,
                         const TempFolder& iFolder) {
  return TSTRunProgram(CADHOST_PROGRAM, iArgs, "", iEnv, iFolder.Path());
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
  TSTProgramRun Script(const std::string& iName) {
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
    int expands;                          // expand tasks run, each ending at its range's end
  };
  const Row rows[] = {
      {"expand.cadhost", {"login", "invoke", "expand", "multiExpand"}, 2},
      {"customexpand.cadhost", {"login", "invoke", "invoke"}, 0},
      {"windows.cadhost", {"login", "invoke", "expand"}, 1},
      {"bndbox.cadhost", {"login", "invoke", "expand", "getFilteredModelsForPartSet", "getFilteredModelsForPartSet"}, 1},
      {"bndbox-mark.cadhost", {"login", "invoke", "expand", "getFilteredModelsForPartSet"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    m_Server.ClearReceived();
    const TSTProgramRun run = Script(row.script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Operations(), row.operations) << run.output;
    // Each expand's last progress line: done, at the end of its range (the lines before it, when
    // the expand took its time, show the steps).
    std::vector<std::string> progress;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("[QKTCtxExpandCmdHdr]", 0) == 0 && line.size() > 5 && line.compare(line.size() - 5, 5, " Done") == 0)
        progress.push_back(line);
    EXPECT_EQ(progress, std::vector<std::string>(row.expands, "[QKTCtxExpandCmdHdr] 2/2 Done")) << run.output;
  }
}

}  // namespace
