// Pastes in PDM windows and the create dialogs in session scripts: each script of create/ runs in
// the host shell (cadhost --script FILE --strict) against the loopback PDM service of
// create/service.script with the schema the row names, and compares its printouts with their
// golden files (`expect`). The boxes the script answers show in its transcript; the service's
// record tells which relations were created.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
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

  // The bodies of the requests of that operation the service received, in order.
  std::vector<std::string> Requests(const std::string& iOperation) {
    std::vector<std::string> bodies;
    for (const auto& received : m_Server.Received())
      if (received.operation == iOperation) bodies.push_back(received.Part("request").value_or(""));
    return bodies;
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

// The create dialog (a part through its form, a note without one) and the context create of a
// part below the selected one: what reaches the service, escaped once.
TEST_F(CreateScripts, CreateDialogsSendTheFormsValues) {
  struct Row {
    const char* script;
    const char* operation;
    std::vector<std::string> contained;  // in the requests of that operation, one per request
  };
  const Row rows[] = {
      {"create.cadhost", "createItem",
       {"<a name=\"item_number\">P-1 &amp; &lt;Co&gt;</a>", "<a name=\"Class\">Note</a>"}},
      {"ctxcreate.cadhost", "invoke", {"<a name=\"item_number\">P-2</a>"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    m_Server.ClearReceived();
    const TSTProgramRun run = RunCreateScript(row.script, "schema.xml");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> requests = Requests(row.operation);
    if (std::string(row.operation) == "invoke") {
      requests.erase(std::remove_if(requests.begin(), requests.end(),
                                    [](const std::string& iBody) {
                                      return pdmserver::FunctionNameOf(iBody) == "getQktSessionInformation";
                                    }),
                     requests.end());
    }
    ASSERT_EQ(requests.size(), row.contained.size()) << run.output;
    for (size_t i = 0; i < requests.size(); ++i)
      EXPECT_NE(requests[i].find(row.contained[i]), std::string::npos) << requests[i];
  }
}

}  // namespace
