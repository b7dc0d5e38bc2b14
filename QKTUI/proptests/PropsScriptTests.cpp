// The properties dialogs in a session script: the host shell (cadhost --script FILE --strict)
// against the loopback PDM service of scripts/service.script opens the host's Edit Properties
// dialog on a picked part and the UpdateItem command's dialog; every printout is compared with
// its golden file (`expect`).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

const std::string kPropsScripts = std::string(QKT_PROPS_SCRIPTS) + "/";

TEST(PropsScripts, TheEditPropertiesAndUpdateItemDialogsMatchTheirPrintouts) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  pdmserver::PdmScript script;
  std::string error;
  ASSERT_TRUE(script.Load(kPropsScripts + "service.script", error)) << error;
  pdmserver::PdmServer server;
  server.SetScript(std::move(script));
  ASSERT_TRUE(server.Start(0, &error)) << error;
  const TSTProgramRun run = TSTRunProgram(
      CADHOST_PROGRAM, {"--script", kPropsScripts + "properties.cadhost", "--strict"}, "",
      {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(server.Port()),
       "QKT_SCHEMA_FILE=" + kPropsScripts + "schema.xml", "QKT_XMAP=" + folder.Path()},
      folder.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> operations;
  for (const auto& received : server.Received()) operations.push_back(received.operation);
  // Apply wrote once; OK after it and Cancel of the second dialog wrote nothing.
  EXPECT_EQ(operations, (std::vector<std::string>{"login", "invoke", "updateItem"})) << run.output;
}

}  // namespace
