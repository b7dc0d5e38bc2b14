// Pastes in PDM windows and the create dialogs in session scripts: each script of create/ runs in
// the host shell (cadhost --script FILE --strict) against the loopback PDM service of
// create/service.script with the schema the row names, and compares its printouts with their
// golden files (`expect`). The boxes the script answers show in its transcript; the service's
// record tells which relations were created.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "QKTTestSupport.h"

namespace {

const std::string kCreateFolder = std::string(QKT_CREATE_SCRIPTS) + "/";

class CreateScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    pdmserver::PdmScript script;
    std::string error;
    ASSERT_TRUE(script.Load(kCreateFolder + "service.script", error)) << error;
    m_Server.SetScript(std::move(script));
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  TSTProgramRun RunCreateScript(const std::string& iName, const std::string& iSchema) {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kCreateFolder + iName, "--strict"}, "",
                         {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_Server.Port()),
                          "QKT_SCHEMA_FILE=" + kCreateFolder + iSchema, "QKT_XMAP=" + m_Folder.Path()},
                         m_Folder.Path());
  }
  // The function of every invoke the service received after the login's, in order.
  std::vector<std::string> InvokedFunctions() {
    std::vector<std::string> functions;
    for (const auto& received : m_Server.Received()) {
      if (received.operation != "invoke") continue;
      const std::string function = pdmserver::FunctionNameOf(received.Part("request").value_or(""));
      if (function != "getQktSessionInformation") functions.push_back(function);
    }
    return functions;
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Folder;
};

// A paste of one rep node onto another: no applicable relation class, one (created without the
// list), several (the chosen one; a deselection does nothing), a node onto itself, and a
// relation created while the trees cannot show it.
TEST_F(CreateScripts, PasteCreatesTheApplicableRelation) {
  struct Row {
    const char* script;
    const char* schema;
    std::vector<std::string> invoked;  // functions the service received
    std::vector<std::string> boxes;    // "[Message box] ..." lines of the transcript, in order
  };
  const Row rows[] = {
      {"paste-none.cadhost", "schema.xml", {}, {"[Message box] Error 1012"}},
      {"paste-one.cadhost", "schema.xml", {"createRelation"}, {}},
      {"paste-several.cadhost", "schema.xml", {"createRelation"}, {}},
      {"paste-itself.cadhost", "schema.xml", {}, {"[Message box] Error 1101"}},
      {"paste-refresh.cadhost", "schema-level.xml", {"createRelation"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    m_Server.ClearReceived();
    const TSTProgramRun run = RunCreateScript(row.script, row.schema);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(InvokedFunctions(), row.invoked) << run.output;
    std::vector<std::string> boxes;
    size_t at = 0;
    while ((at = run.output.find("[Message box]", at)) != std::string::npos) {
      boxes.push_back(run.output.substr(at, run.output.find('\n', at) - at));
      ++at;
    }
    EXPECT_EQ(boxes, row.boxes) << run.output;
  }
}

}  // namespace
