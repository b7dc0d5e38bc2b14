// The demo's PDM session end to end: demo/session.qkts under --strict against the stateful PDM
// service of demo/dataset, through `./run demo-session` (the service as a process of its own on
// an ephemeral port, stopped on every way out) and against the service in this process for the
// case of a wrong password.
#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"

namespace {

// The MD5 digest of the text in hex.
std::string DemoMd5Hex(const std::string& iText) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(iText.data(), iText.size(), digest, &length, EVP_md5(), nullptr);
  static const char* const kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; i++) hex += std::string(1, kHex[digest[i] >> 4]) + kHex[digest[i] & 15];
  return hex;
}

const char* const kDemoPassword = "p<&\"'\xC3\xBC-demo";

// Where a text appears that would give the password away: the password, its XML-escaped
// beginning, its digest. Empty when none does.
std::string DemoLeak(const std::string& iText) {
  for (const std::string& secret : {std::string(kDemoPassword), std::string("p&lt;&amp;"), DemoMd5Hex(kDemoPassword)})
    if (iText.find(secret) != std::string::npos) return secret;
  return std::string();
}

// The processes whose command line names the text.
std::vector<std::string> DemoProcessesNaming(const std::string& iText) {
  std::vector<std::string> found;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid == std::to_string(getpid())) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find(iText) != std::string::npos) found.push_back(pid + ": " + text.str());
  }
  return found;
}

TEST(CadhostDemo, TheSessionRunsThroughTheRunScriptAndGivesNoPasswordAway) {
  TempFolder folder;
  const std::string demo = folder.File("demo");
  const TSTProgramRun run =
      TSTRunProgram(std::string(QKT_SOURCE_FOLDER) + "/run", {"demo-session"}, "",
                    {"QKT_BUILD_DIR=" + std::string(QKT_BUILD_FOLDER), "QKT_DEMO_DIR=" + demo,
                     "QKT_DEMO_PASSWORD=" + std::string(kDemoPassword), "QKT_DEBUG=ON3",
                     "QKT_SOAPCLIENT_RECORD=" + demo + "/soapclient.record",
                     "QKT_TRANSCEIVER_RECORD=" + demo + "/transceiver.record"},
                    folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"> set QKTLoginPassword $QKT_DEMO_PASSWORD\n", "> expect session-window.txt\n",
                           "> command QKTGenWksLogoutCmdHdr\n"})
    EXPECT_THAT(run.output, ::testing::HasSubstr(line));
  EXPECT_EQ(DemoLeak(run.output), "") << "in the output and its trace";
  // Neither in the exchange map, the service's state, the users file nor the recorded command lines.
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(demo)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    EXPECT_EQ(DemoLeak(ReadTextFile(entry.path().string())), "");
  }
  EXPECT_EQ(std::filesystem::status(demo + "/users").permissions() & std::filesystem::perms::mask,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_THAT(DemoProcessesNaming(demo), ::testing::IsEmpty());

  // A script that fails: exit 1 with its line, and the service stopped all the same.
  ASSERT_TRUE(WriteTextFile(folder.File("failing.qkts"), "print headers\nfrobnicate\n"));
  const TSTProgramRun failing =
      TSTRunProgram(std::string(QKT_SOURCE_FOLDER) + "/run", {"demo-session"}, "",
                    {"QKT_BUILD_DIR=" + std::string(QKT_BUILD_FOLDER), "QKT_DEMO_DIR=" + demo,
                     "QKT_DEMO_SCRIPT=" + folder.File("failing.qkts")},
                    folder.Path(), 240);
  EXPECT_EQ(failing.exitCode, 1) << failing.output;
  EXPECT_THAT(failing.output, ::testing::HasSubstr("line 2: unknown verb \"frobnicate\"\n"));
  EXPECT_THAT(DemoProcessesNaming(demo), ::testing::IsEmpty());
}

// The stateful service of demo/dataset in this process, its users file made for the password
// that the client sends (the demo schema sends the MD5 digest of what was typed).
class CadhostDemoServiceTest : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.Ok());
    std::filesystem::create_directories(m_folder.File("xmap"));
    std::filesystem::create_directories(m_folder.File("state"));
    ASSERT_TRUE(WriteTextFile(m_folder.File("users"), pdmserver::PdmUserLine("demo", DemoMd5Hex(kDemoPassword)) + "\n"));
    std::filesystem::permissions(m_folder.File("users"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    pdmserver::PdmStatefulOptions options;
    options.dataset = std::string(QKT_DEMO_FOLDER) + "/dataset";
    options.users = m_folder.File("users");
    options.stateOut = m_folder.File("state");
    std::string error;
    ASSERT_TRUE(m_server.UseDataset(options, &error)) << error;
    ASSERT_TRUE(m_server.Start(0, &error)) << error;
  }

  std::vector<std::string> Environment(const std::string& iPassword) const {
    return {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_server.Port()) + "/QKTConnector",
            "QKT_SCHEMA_FILE=" + std::string(QKT_DEMO_FOLDER) + "/schema.xml", "QKT_XMAP=" + m_folder.File("xmap"),
            "QKT_SOAP_CLIENT_CALL_PATH=" + std::string(QKT_BUILD_FOLDER) + "/bin/soapclient",
            "QKT_FILE_CLIENT_CALL_PATH=" + std::string(QKT_BUILD_FOLDER) + "/bin/transceiver", "QKT_DEMO_PASSWORD=" + iPassword};
  }

  pdmserver::PdmServer m_server;
  TempFolder m_folder;
};

TEST_F(CadhostDemoServiceTest, AWrongPasswordIsRefusedOnceAndEndsTheScript) {
  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", std::string(QKT_DEMO_FOLDER) + "/session.qkts", "--strict"},
                                          "", Environment("not-the-password"), m_folder.Path());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  size_t boxes = 0;
  for (size_t at = run.output.find("[Message box]"); at != std::string::npos; at = run.output.find("[Message box]", at + 1)) ++boxes;
  // Reported once, in the information list (it holds the service's message): no box, and the
  // login's line ends the strict script.
  EXPECT_EQ(boxes, 0u) << run.output;
  EXPECT_THAT(run.output, ::testing::EndsWith("> ok\nline 11: the statement ended in a failure shown in the information list\n"));
}

}  // namespace
