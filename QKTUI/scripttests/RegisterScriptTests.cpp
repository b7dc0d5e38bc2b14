// The register dialog in session scripts: each script of register/ runs in the host shell
// (cadhost --script FILE --strict) against the loopback PDM service of register/service.script,
// with documents unknown to the PDM written into its exchange map first, which the script opens
// through the host's File > Open. Its printouts are compared with their golden files (`expect`);
// the service's record tells what the registration created.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "QKTTestSupport.h"

namespace {

const std::string kRegisterFolder = std::string(QKT_REGISTER_SCRIPTS) + "/";

class RegisterScripts : public ::testing::Test {
 protected:
  // Starts the service with that script of register/.
  void StartService(const std::string& iServiceScript) {
    pdmserver::PdmScript script;
    std::string error;
    ASSERT_TRUE(script.Load(kRegisterFolder + iServiceScript, error)) << error;
    m_pServer.reset(new pdmserver::PdmServer());
    m_pServer->SetScript(std::move(script));
    ASSERT_TRUE(m_pServer->Start(0, &error)) << error;
  }
  TSTProgramRun RunRegisterScript(const std::string& iName) {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kRegisterFolder + iName, "--strict"}, "",
                         {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_pServer->Port()),
                          "QKT_SCHEMA_FILE=" + kRegisterFolder + "schema.xml", "QKT_XMAP=" + m_Folder.Path()},
                         m_IoFolder.Path());
  }
  // The bodies of the requests of that operation the service received, in order.
  std::vector<std::string> Requests(const std::string& iOperation) {
    std::vector<std::string> bodies;
    for (const auto& received : m_pServer->Received())
      if (received.operation == iOperation) bodies.push_back(received.Part("request").value_or(""));
    return bodies;
  }

  std::unique_ptr<pdmserver::PdmServer> m_pServer;
  TempFolder m_Folder;    // the exchange map
  TempFolder m_IoFolder;  // the shell's input and output
};

// A drawing unknown to the PDM, registered by the update of the PDM: its "Register" form is
// filled from the document ("A.B.CATDrawing" gives "A.B", a drawing has no part number, nothing
// linked derives nothing, the autoname marker when the PDM names items) and OK creates one item of
// the drawing class under the file's name, the form's values escaped once.
TEST_F(RegisterScripts, ADrawingIsRegisteredThroughItsForm) {
  struct Row {
    const char* script;
    const char* service;
    std::vector<std::string> contained;  // in the one createItem request
  };
  const Row rows[] = {
      {"register-drawing.cadhost", "service.script",
       {"<a name=\"Class\">Drawing</a>", "<a name=\"file_name\">A.B</a>", "<a name=\"name\">Sheet &amp; &lt;1&gt;</a>",
        "A.B.CATDrawing"}},
      {"register-autoname.cadhost", "service-autoname.script",
       {"<a name=\"Class\">Drawing</a>", "<a name=\"file_name\">A.B</a>", "A.B.CATDrawing"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    ASSERT_TRUE(m_Folder.Ok() && m_IoFolder.Ok());
    StartService(row.service);
    ASSERT_TRUE(WriteTextFile(m_Folder.File("A.B.CATDrawing"),
                              "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>"));
    const TSTProgramRun run = RunRegisterScript(row.script);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> creates = Requests("createItem");
    ASSERT_EQ(creates.size(), 1u) << run.output;
    for (const std::string& text : row.contained) EXPECT_NE(creates[0].find(text), std::string::npos) << creates[0];
  }
}

}  // namespace
