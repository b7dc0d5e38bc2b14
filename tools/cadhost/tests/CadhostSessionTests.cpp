// The host shell's PDM session end to end: the demo's session script (cadhost --script) logs in
// through the login command and its dialog, prints the headers and logs out, against the
// loopback PDM service running in the test with the demo's service script.
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "PdmServer.h"
#include "QKTTestSupport.h"

namespace {

// cadhost with the arguments, the text as its standard input and the environment of this
// process, the add-in's variables replaced by iEnv ("NAME=value").
TSTProgramRun RunCadhost(const std::vector<std::string>& iArgs, const std::string& iInput,
                         const std::vector<std::string>& iEnv, const TempFolder& iFolder) {
  return TSTRunProgram(CADHOST_PROGRAM, iArgs, iInput, iEnv, iFolder.Path());
}

// The MD5 digest of the text in hex.
std::string Md5Hex(const std::string& iText) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(iText.data(), iText.size(), digest, &length, EVP_md5(), nullptr);
  static const char* const kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; i++) hex += std::string(1, kHex[digest[i] >> 4]) + kHex[digest[i] & 15];
  return hex;
}

class CadhostSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pdmserver::PdmScript script;
    std::string error;
    ASSERT_TRUE(script.Load(std::string(QKT_DEMO_FOLDER) + "/session.script", error)) << error;
    m_Server.SetScript(std::move(script));
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
  }
  // The demo's session script with the password in QKT_DEMO_PASSWORD and every trace on.
  TSTProgramRun Session(const std::string& iPassword) {
    return RunCadhost({"--script", std::string(QKT_DEMO_FOLDER) + "/session.cadhost"}, "",
                      {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_Server.Port()),
                       "QKT_SCHEMA_FILE=" + std::string(QKT_DEMO_FOLDER) + "/session-schema.xml",
                       "QKT_XMAP=" + m_Folder.Path(), "QKT_DEMO_PASSWORD=" + iPassword, "QKT_DEBUG=ON3"},
                      m_Folder);
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Folder;
};

const char* const kPassword = "p<&\"'\xC3\xBC-demo";

TEST_F(CadhostSessionTest, LogsInThroughTheDialogShowsTheHeadersAndLogsOut) {
  const TSTProgramRun run = Session(kPassword);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* line : {"> set QKTLoginPassword $QKT_DEMO_PASSWORD", "> print headers", "QKTGenWksLogoutCmdHdr"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  // Neither the password nor its digest in the transcript or the trace.
  EXPECT_EQ(run.output.find(kPassword), std::string::npos);
  EXPECT_EQ(run.output.find("p&lt;&amp;"), std::string::npos);
  EXPECT_EQ(run.output.find(Md5Hex(kPassword)), std::string::npos);

  const auto received = m_Server.Received();
  ASSERT_EQ(received.size(), 3u) << run.output;
  EXPECT_EQ(received[0].operation, "login");
  EXPECT_EQ(received[0].Part("user").value_or(""), "demo");
  EXPECT_EQ(received[0].Part("system").value_or(""), "Aras");
  // The demo schema's password method: the server gets the digest of the password as typed.
  EXPECT_EQ(received[0].Part("password").value_or(""), Md5Hex(kPassword));
  const char* const operations[] = {"login", "invoke", "logout"};
  for (size_t i = 1; i < received.size(); ++i) {
    EXPECT_EQ(received[i].operation, operations[i]);
    EXPECT_EQ(received[i].sessionId.value_or(""), "DEMO-1") << operations[i];
  }
  EXPECT_NE(received[1].Part("request").value_or("").find("getQktSessionInformation"), std::string::npos);
}

TEST_F(CadhostSessionTest, TheFixedSessionOptionIsGone) {
  const TSTProgramRun run =
      RunCadhost({"--pdm-session", std::string(QKT_DEMO_FOLDER) + "/session-schema.xml", "demo"}, "x\n", {}, m_Folder);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("usage: cadhost"), std::string::npos) << run.output;
  EXPECT_TRUE(m_Server.Received().empty());
}

}  // namespace
