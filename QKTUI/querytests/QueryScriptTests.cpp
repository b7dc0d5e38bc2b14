// The query dialog in a session script: the host shell (cadhost --script FILE --strict) runs
// scripts/query.cadhost against the loopback PDM service of scripts/service.script and compares
// every printout with its golden file; a difference, a failed statement or an unexpected box
// ends the script with exit code 1.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

const std::string kQueryScripts = std::string(QKT_QUERY_SCRIPTS) + "/";

TEST(QueryScripts, TheQueryDialogScriptMatchesItsPrintouts) {
  TempFolder exMap;
  ASSERT_TRUE(exMap.Ok());
  pdmserver::PdmScript script;
  std::string error;
  ASSERT_TRUE(script.Load(kQueryScripts + "service.script", error)) << error;
  pdmserver::PdmServer server;
  server.SetScript(std::move(script));
  ASSERT_TRUE(server.Start(0, &error)) << error;
  const TSTProgramRun run = TSTRunProgram(
      CADHOST_PROGRAM, {"--script", kQueryScripts + "query.cadhost", "--strict"}, "",
      {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(server.Port()),
       "QKT_SCHEMA_FILE=" + kQueryScripts + "schema.xml", "QKT_XMAP=" + exMap.Path()},
      exMap.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> operations;
  std::string expandRequest;
  for (const auto& received : server.Received()) {
    operations.push_back(received.operation);
    if (received.operation == "multiExpand" || received.operation == "expand")
      expandRequest = received.Part("request").value_or("");
  }
  EXPECT_EQ(operations, (std::vector<std::string>{"login", "invoke", "query", "expand", "query", "query"}))
      << run.output;
  // The result the menu was opened on is expanded, not the node selected in the PDM window.
  EXPECT_NE(expandRequest.find("B-200"), std::string::npos) << expandRequest;
  EXPECT_EQ(expandRequest.find("A-100"), std::string::npos) << expandRequest;
}

}  // namespace
