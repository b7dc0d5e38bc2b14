// The query dialog in a session script: the host shell (cadhost --script FILE --strict) runs
// scripts/query.cadhost against the loopback PDM service of scripts/service.script and compares
// every printout with its golden file; a difference, a failed statement or an unexpected box
// ends the script with exit code 1.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TSTFolderWatch.h"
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

// The external program on a result (scripts/external.cadhost, with the query dialog's
// "ExecuteExternal" button) on an exchange map that holds no pipes (a preloaded library refuses
// them below it, as a FAT volume or an SMB share does): the program is started on the chosen
// result and gets the password and the login XML through its standard input, and no name for
// them ever appears in the exchange map, not even for a moment.
TEST(QueryScripts, TheExternalProgramGetsItsCredentialsWithoutAFileInTheExchangeMap) {
  TempFolder exMap, folder;
  ASSERT_TRUE(exMap.Ok());
  ASSERT_TRUE(folder.Ok());
  std::string schema = ReadTextFile(kQueryScripts + "schema.xml");
  const std::string anchor = "<action name=\"OpenInNewPdmWindow\"/>";
  ASSERT_NE(schema.find(anchor), std::string::npos);
  schema.replace(schema.find(anchor), anchor.size(), anchor + "<action name=\"ExecuteExternal\"/>");
  ASSERT_TRUE(WriteTextFile(folder.File("schema.xml"), schema));
  pdmserver::PdmScript script;
  std::string error;
  ASSERT_TRUE(script.Load(kQueryScripts + "service.script", error)) << error;
  pdmserver::PdmServer server;
  server.SetScript(std::move(script));
  ASSERT_TRUE(server.Start(0, &error)) << error;
  const std::string record = folder.File("external-run.txt"), refused = folder.File("refused-pipes.txt");
  TSTFolderWatch watch(exMap.Path());
  ASSERT_TRUE(watch.Watching());
  const TSTProgramRun run = TSTRunProgram(
      CADHOST_PROGRAM, {"--script", kQueryScripts + "external.cadhost", "--strict"}, "",
      {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(server.Port()),
       "QKT_SCHEMA_FILE=" + folder.File("schema.xml"), "QKT_XMAP=" + exMap.Path(),
       "QKT_EXTERNAL_EXEC=" + std::string(QKT_EXTERNAL_PROGRAM), "QKT_EXTERNAL_RECORD=" + record,
       "LD_PRELOAD=" + std::string(QKT_NO_PIPES_LIBRARY), "TST_NO_PIPES_UNDER=" + exMap.Path(),
       "TST_NO_PIPES_LOG=" + refused},
      exMap.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The program runs on after the host shell's end: its record is whole with its last line.
  std::string recorded;
  for (int i = 0; i < 600 && (recorded = ReadTextFile(record)).find("end\n") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::vector<std::string> made = watch.NamesMade();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port());
  // The login XML the session built (not empty), with the password "secret".
  const std::string head = "arg 0: " + std::string(QKT_EXTERNAL_PROGRAM) + "\narg 1: " + url +
                           "\narg 2: demo\narg 3: @/dev/fd/0\narg 4: Part\narg 5: B-200\narg 6: @/dev/fd/0\n"
                           "credentials: pipe\npassword length: 6\nloginXml length: ";
  EXPECT_EQ(recorded.substr(0, head.size()), head) << run.output;
  EXPECT_EQ(recorded.find("loginXml length: 0\n"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.substr(recorded.size() - std::min<size_t>(recorded.size(), 5)), "\nend\n") << recorded;
  EXPECT_FALSE(std::filesystem::exists(refused)) << ReadTextFile(refused);
  EXPECT_FALSE(made.empty());  // the watch saw the session's files
  for (const std::string& name : made) {
    EXPECT_EQ(name.find("QktExternal"), std::string::npos) << name;
    EXPECT_EQ(name.find("Credentials"), std::string::npos) << name;
  }
}

}  // namespace
