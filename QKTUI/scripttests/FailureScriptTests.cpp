// Commands that end in failure, in session scripts: each script of failures/ runs in the host
// shell against the loopback PDM service of failures/service.script, without and with --strict.
// Without it the failure is shown (the information list, or one box printed with its default
// answer) and the script goes on to compare its printouts; with it the script stops at the
// failing command's line with exit code 1, unless the box was answered.

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

const std::string kFailuresFolder = std::string(QKT_FAILURE_SCRIPTS) + "/";

class FailureScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    pdmserver::PdmScript script;
    std::string error;
    ASSERT_TRUE(script.Load(kFailuresFolder + "service.script", error)) << error;
    m_Server.SetScript(std::move(script));
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  void TearDown() override { m_Server.Stop(); }
  // The script in a fresh exchange map; the operations the service received go to m_Operations.
  TSTProgramRun RunFailureScript(const std::string& iScript, bool ibStrict) {
    TempFolder folder;
    EXPECT_TRUE(folder.Ok());
    const std::string exMap = folder.Path() + "/xmap";
    EXPECT_EQ(::mkdir(exMap.c_str(), 0700), 0);
    std::vector<std::string> args = {"--script", kFailuresFolder + iScript};
    if (ibStrict) args.push_back("--strict");
    m_Server.ClearReceived();
    const TSTProgramRun run =
        TSTRunProgram(CADHOST_PROGRAM, args, "",
                      {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_Server.Port()),
                       "QKT_SCHEMA_FILE=" + kFailuresFolder + "schema.xml", "QKT_XMAP=" + exMap},
                      folder.Path());
    m_Operations.clear();
    for (const auto& received : m_Server.Received()) m_Operations.push_back(received.operation);
    return run;
  }
  pdmserver::PdmServer m_Server;
  std::vector<std::string> m_Operations;
};

// Each script without and with --strict: the exit code, the texts the transcript must hold
// (each once) and must not hold, and what the service was asked.
TEST_F(FailureScripts, AFailedCommandIsShownOnceAndStopsOnlyAStrictScript) {
  const std::string listStop = "the statement ended in a failure shown in the information list";
  const std::string box1510 = "[Message box] Error 1510";
  struct Row {
    const char* script;
    bool strict;
    int exitCode;
    std::vector<std::string> once;
    std::vector<std::string> never;
    std::vector<std::string> operations;
  };
  const std::vector<std::string> expandOps = {"login", "invoke", "multiExpand"};
  const std::vector<std::string> loadOps = {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet"};
  const std::vector<std::string> internalOps = {"login", "invoke"};
  // The expand's last progress line says that it failed where it stopped.
  const std::string expandFailed = "[QKTCtxExpandCmdHdr] 1/2 Expanding ... failed\n";
  const Row rows[] = {
      {"expand.cadhost", false, 0, {"> print window", expandFailed}, {listStop, "[Message box]"}, expandOps},
      {"expand.cadhost", true, 1, {"line 11: " + listStop, expandFailed}, {"> print infolist", "[Message box]"},
       expandOps},
      {"load.cadhost", false, 0, {"> print exmap"}, {listStop, "[Message box]"}, loadOps},
      {"load.cadhost", true, 1, {"line 13: " + listStop}, {"> print infolist", "[Message box]"}, loadOps},
      {"internal.cadhost", false, 0, {box1510, "[Answer] OK (default)", "> print infolist"}, {listStop}, internalOps},
      {"internal.cadhost", true, 1, {box1510, "line 11: unexpected message box \"1510\""}, {"> print infolist"},
       internalOps},
      {"internal-answered.cadhost", true, 0, {box1510, "[Answer] OK\n", "> print infolist"}, {"(default)", "\nline "},
       internalOps},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.script) + (row.strict ? " --strict" : ""));
    const TSTProgramRun run = RunFailureScript(row.script, row.strict);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
    for (const std::string& text : row.once) {
      const size_t at = run.output.find(text);
      EXPECT_NE(at, std::string::npos) << text << "\n" << run.output;
      if (at != std::string::npos) {
        EXPECT_EQ(run.output.find(text, at + 1), std::string::npos) << text << "\n" << run.output;
      }
    }
    for (const std::string& text : row.never) EXPECT_EQ(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    EXPECT_EQ(m_Operations, row.operations) << run.output;
  }
}

}  // namespace
