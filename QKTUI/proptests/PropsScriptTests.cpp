// The properties dialogs in session scripts: the host shell (cadhost --script FILE --strict)
// against the loopback PDM service of a service script opens the host's Edit Properties dialog
// on a picked part and the UpdateItem command's dialog; every printout is compared with its
// golden file (`expect`), and the update requests are read from the service's record.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

const std::string kPropsScripts = std::string(QKT_PROPS_SCRIPTS) + "/";

// Runs the script against the service script; the requests the service received.
std::vector<pdmserver::PdmReceivedRequest> RunPropsScript(const char* iScript, const char* iService,
                                                          std::string* oOutput) {
  TempFolder folder;
  EXPECT_TRUE(folder.Ok());
  pdmserver::PdmScript script;
  std::string error;
  EXPECT_TRUE(script.Load(kPropsScripts + iService, error)) << error;
  pdmserver::PdmServer server;
  server.SetScript(std::move(script));
  EXPECT_TRUE(server.Start(0, &error)) << error;
  const TSTProgramRun run = TSTRunProgram(
      CADHOST_PROGRAM, {"--script", kPropsScripts + iScript, "--strict"}, "",
      {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(server.Port()),
       "QKT_SCHEMA_FILE=" + kPropsScripts + "schema.xml", "QKT_XMAP=" + folder.Path()},
      folder.Path());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  *oOutput = run.output;
  return server.Received();
}

TEST(PropsScripts, TheEditPropertiesAndUpdateItemDialogsMatchTheirPrintouts) {
  std::string output;
  std::vector<std::string> operations;
  for (const auto& received : RunPropsScript("properties.cadhost", "service.script", &output))
    operations.push_back(received.operation);
  // Apply wrote once; OK after it and Cancel of the second dialog wrote nothing.
  EXPECT_EQ(operations, (std::vector<std::string>{"login", "invoke", "updateItem"})) << output;
}

TEST(PropsScripts, ValuesOutsideTheChoicesAreShownAndSentAsThePdmHoldsThem) {
  std::string output;
  std::vector<std::string> requests;
  for (const auto& received : RunPropsScript("choices.cadhost", "service-choices.script", &output))
    if (received.operation == "updateItem") requests.push_back(received.Part("request").value_or(""));
  // The untouched OK and the OK after Apply sent nothing; the two edits sent their title and
  // every other field as the PDM holds it.
  ASSERT_EQ(requests.size(), 2u) << output;
  for (size_t i = 0; i < requests.size(); i++) {
    for (const std::string& sent : {std::string("<a name=\"Key\">T-1</a>"),
                                    std::string("<a name=\"title\">") + (i == 0 ? "Cog" : "Bolt") + "</a>",
                                   std::string("<a name=\"status\">frozen</a>"), std::string("<a name=\"phase\">frozen</a>"),
                                   std::string("<a name=\"lang\">fr</a>"), std::string("<a name=\"gate\">g2</a>")})
      EXPECT_NE(requests[i].find(sent), std::string::npos) << sent << "\n" << requests[i];
  }
}

}  // namespace
