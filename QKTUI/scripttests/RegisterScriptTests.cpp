// The register dialog in session scripts: each script of register/ runs in the host shell
// (cadhost --script FILE --strict) against the loopback PDM service of register/service.script,
// with documents unknown to the PDM written into its exchange map first, which the script opens
// through the host's File > Open. Its printouts are compared with their golden files (`expect`);
// the service's record tells what the registration created.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

const std::string kRegisterFolder = std::string(QKT_REGISTER_SCRIPTS) + "/";

class RegisterScripts : public ::testing::Test {
 protected:
  // Starts the service with that script of register/; the service's port takes the place of
  // @PORT@ in its answers (the session information names it as the file service).
  void StartService(const std::string& iServiceScript) {
    pdmserver::PdmScript loaded;
    std::string error;
    ASSERT_TRUE(loaded.Load(kRegisterFolder + iServiceScript, error)) << error;
    m_pServer.reset(new pdmserver::PdmServer());
    ASSERT_TRUE(m_pServer->Start(0, &error)) << error;
    pdmserver::PdmScript script;
    for (size_t i = 0; i < loaded.Size(); ++i) {
      pdmserver::PdmRule rule = loaded.Rule(i);
      if (rule.returnText) {
        std::string& text = *rule.returnText;
        for (size_t at = text.find("@PORT@"); at != std::string::npos; at = text.find("@PORT@", at))
          text.replace(at, 6, std::to_string(m_pServer->Port()));
      }
      script.Add(std::move(rule));
    }
    m_pServer->SetScript(std::move(script));
  }
  // The shell runs the script; the client file transceiver is the built one unless the row says
  // the installation has none.
  // iEnv: further variables of the run (the script may name them).
  TSTProgramRun RunRegisterScript(const std::string& iName, bool iWithTransceiver = true,
                                  const std::vector<std::string>& iEnv = {}) {
    std::vector<std::string> env = {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_pServer->Port()),
                                    "QKT_SCHEMA_FILE=" + kRegisterFolder + "schema.xml", "QKT_XMAP=" + m_Folder.Path()};
    env.insert(env.end(), iEnv.begin(), iEnv.end());
    if (getenv("TST_TRACE")) env.push_back("QKT_DEBUG=ON");
    if (iWithTransceiver) env.push_back(std::string("QKT_FILE_CLIENT_CALL_PATH=") + QKT_TRANSCEIVER_PROGRAM);
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", kRegisterFolder + iName, "--strict"}, "", env,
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
    // The simple update after the registration sends the drawing's file once, by the client
    // file transceiver, and brings its file data in step; nothing of the transfer stays behind.
    const std::vector<std::string> uploads = Requests("upload");
    ASSERT_EQ(uploads.size(), 1u) << run.output;
    EXPECT_NE(uploads[0].find("A.B.CATDrawing"), std::string::npos) << uploads[0];
    const std::vector<std::string> fileData = Requests("invoke");
    EXPECT_NE(std::find_if(fileData.begin(), fileData.end(),
                           [](const std::string& body) { return body.find("UpdateAfterFileUpload") != std::string::npos; }),
              fileData.end())
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(m_Folder.File("FilesToTransfer.txt"))) << run.output;
  }
}

// The same registration where the installation names no client file transceiver: the item is
// created, its file cannot be sent, and the information list tells the user so (the item exists
// without its file) instead of the update ending as if the file had gone; no list of files to
// send stays behind in the exchange map.
TEST_F(RegisterScripts, AFileThatCannotBeSentIsReportedAndLeavesNothingBehind) {
  ASSERT_TRUE(m_Folder.Ok() && m_IoFolder.Ok());
  StartService("service.script");
  ASSERT_TRUE(WriteTextFile(m_Folder.File("A.B.CATDrawing"),
                            "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing></Document>"));
  const TSTProgramRun run = RunRegisterScript("register-unsent.cadhost", false);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Requests("createItem").size(), 1u) << run.output;
  EXPECT_TRUE(Requests("upload").empty()) << run.output;
  EXPECT_FALSE(std::filesystem::exists(m_Folder.File("FilesToTransfer.txt"))) << run.output;
}

// The linked documents of a drawing to register, by the models the script opens from the PDM.
struct RegisterLinksRow {
  const char* name;                // the script's $REGISTER_LINKS: names its golden files
  std::vector<std::string> links;  // the drawing's links
  bool derived;                    // the createItem request carries P-1's revision
};

class RegisterDerivedScripts : public RegisterScripts, public ::testing::WithParamInterface<RegisterLinksRow> {};

// A drawing's form derives the revision from the PDM item of the one model it links to, both
// models being in the session: no link derives nothing, one link gives P-1's revision (as the PDM
// sent it, and so sent on escaped once), two links derive nothing and warn once. The goldens show
// the form, then the update dialog after OK: the registration done, and with two links done with
// warnings and the warning named once. OK registers the drawing with what the form holds.
TEST_P(RegisterDerivedScripts, TheRevisionComesFromTheOneLinkedModel) {
  const RegisterLinksRow& row = GetParam();
  ASSERT_TRUE(m_Folder.Ok() && m_IoFolder.Ok());
  StartService("service.script");
  std::string drawing = "<Document type=\"CATDrawing\"><Drawing><Sheet name=\"Sheet.1\"/></Drawing>";
  for (const std::string& link : row.links) drawing += "<Link kind=\"Downstream\" target=\"" + link + "\"/>";
  ASSERT_TRUE(WriteTextFile(m_Folder.File("A.B.CATDrawing"), drawing + "</Document>"));
  const TSTProgramRun run =
      RunRegisterScript("register-derived.cadhost", true, {std::string("REGISTER_LINKS=") + row.name});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> creates = Requests("createItem");
  ASSERT_EQ(creates.size(), 1u) << run.output;
  EXPECT_NE(creates[0].find("A.B.CATDrawing"), std::string::npos) << creates[0];
  EXPECT_EQ(creates[0].find("<a name=\"revision\">B &amp; &quot;2&quot;</a>") != std::string::npos, row.derived)
      << creates[0];
  EXPECT_EQ(creates[0].find(">C<"), std::string::npos) << creates[0];
}

INSTANTIATE_TEST_SUITE_P(
    Links, RegisterDerivedScripts,
    ::testing::Values(RegisterLinksRow{"none", {}, false}, RegisterLinksRow{"one", {"P-1.CATPart"}, true},
                      RegisterLinksRow{"two", {"P-1.CATPart", "P-2.CATPart"}, false}),
    [](const ::testing::TestParamInfo<RegisterLinksRow>& iInfo) { return std::string(iInfo.param.name); });

}  // namespace
