// The dynamic actions in a session script: the host shell (cadhost --script FILE --strict) run
// against the loopback PDM service of scripts/service.script, every printout compared with its
// golden file; a difference, a failed statement or an unexpected message box ends the script
// with exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

const std::string kDynScriptFolder = std::string(QKT_DYN_SCRIPTS) + "/";

class DynActionScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    pdmserver::PdmScript script;
    std::string error;
    ASSERT_TRUE(script.Load(kDynScriptFolder + "service.script", error)) << error;
    m_Server.SetScript(std::move(script));
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  TSTProgramRun Script(const std::string& iName) {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kDynScriptFolder + iName, "--strict"}, "",
                         {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_Server.Port()),
                          "QKT_SCHEMA_FILE=" + kDynScriptFolder + "schema.xml", "QKT_XMAP=" + m_Folder.Path()},
                         m_Folder.Path());
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Folder;
};

// The action's method gets the pattern typed into its form; the parts it finds open in a PDM
// window.
TEST_F(DynActionScripts, AnObjectListResultOpensAPdmWindow) {
  const TSTProgramRun run = Script("findparts.cadhost");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::vector<std::string> methods;
  for (const pdmserver::PdmReceivedRequest& received : m_Server.Received()) {
    const std::string body = received.Part("request").value_or("");
    if (body.find("dynamicInvoke") == std::string::npos) continue;
    methods.push_back(body.substr(body.find("<input>")));
  }
  EXPECT_EQ(methods, std::vector<std::string>{
                         "<input><argument name=\"pattern\" type=\"GenericString\">A-*</argument></input>"
                         "<output><argument name=\"sMessage\" type=\"GenericString\"></argument>"
                         "<argument name=\"found\" type=\"GenericObjectList\"></argument></output>"
                         "</function></request>"});
}

}  // namespace
