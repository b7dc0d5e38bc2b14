// The stateful PDM service of a demo dataset in the test's process, its users file made for the
// password that the client sends (the demo schema sends the MD5 digest of what was typed), and
// the environment that points the host shell at it.
#ifndef TSTDemoService_h
#define TSTDemoService_h

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "PdmStatefulService.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTMd5.h"

namespace tst_demo_service {

// The MD5 digest of the text in hex.
inline std::string DemoMd5Hex(const std::string& iText) { return TSTMd5Hex(iText); }

inline const char* const kDemoPassword = "p<&\"'\xC3\xBC-demo";

class CadhostDemoServiceTest : public QKTHostTest {
 protected:
  void SetUp() override { StartService(std::string(QKT_DEMO_FOLDER) + "/dataset"); }

  // Serves the dataset folder (the demo's unless a test gives another before its first call).
  void StartService(const std::string& iDataset) {
    ASSERT_TRUE(m_folder.Ok());
    std::filesystem::create_directories(m_folder.File("xmap"));
    std::filesystem::create_directories(m_folder.File("state"));
    std::string users;
    for (const std::string& user : m_users) users += pdmserver::PdmUserLine(user, DemoMd5Hex(kDemoPassword)) + "\n";
    ASSERT_TRUE(WriteTextFile(m_folder.File("users"), users));
    std::filesystem::permissions(m_folder.File("users"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    pdmserver::PdmStatefulOptions options;
    options.dataset = iDataset;
    options.users = m_folder.File("users");
    options.stateOut = m_folder.File("state");
    std::string error;
    ASSERT_TRUE(m_server.UseDataset(options, &error)) << error;
    ASSERT_TRUE(m_server.Start(0, &error)) << error;
  }

  // A copy of the demo dataset in the test's folder, for the test to change before it serves it.
  std::string CopyDemoDataset() {
    const std::string dataset = m_folder.File("dataset");
    std::filesystem::copy(std::string(QKT_DEMO_FOLDER) + "/dataset", dataset, std::filesystem::copy_options::recursive);
    return dataset;
  }

  // Inserts iText before the first iAnchor of the file; a failure when there is no anchor or the
  // file cannot be written.
  static ::testing::AssertionResult InsertBefore(const std::string& iFile, const std::string& iAnchor,
                                                 const std::string& iText) {
    std::string text = ReadTextFile(iFile);
    const size_t at = text.find(iAnchor);
    if (at == std::string::npos) return ::testing::AssertionFailure() << iFile << " has no " << iAnchor;
    text.insert(at, iText);
    if (!WriteTextFile(iFile, text)) return ::testing::AssertionFailure() << iFile << " cannot be written";
    return ::testing::AssertionSuccess();
  }

  // A copy of the demo dataset whose item of the nomenclature another user holds.
  std::string DemoDatasetHeldBy(const std::string& iNomenclature, const std::string& iUser) {
    const std::string dataset = CopyDemoDataset();
    EXPECT_TRUE(InsertBefore(dataset + "/items.xml", "<v name=\"CatiaNomenclature\">" + iNomenclature + "</v>",
                             "<v name=\"QktIsCheckedOutBy\">" + iUser + "</v>"));
    return dataset;
  }

  std::vector<std::string> Environment(const std::string& iPassword) const {
    return {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(m_server.Port()) + "/QKTConnector",
            "QKT_SCHEMA_FILE=" + std::string(QKT_DEMO_FOLDER) + "/schema.xml", "QKT_XMAP=" + m_folder.File("xmap"),
            "QKT_SOAP_CLIENT_CALL_PATH=" + std::string(QKT_BUILD_FOLDER) + "/bin/soapclient",
            "QKT_FILE_CLIENT_CALL_PATH=" + std::string(QKT_BUILD_FOLDER) + "/bin/transceiver", "QKT_DEMO_PASSWORD=" + iPassword};
  }

  // The host shell running the script under --strict against this service, as the demo's user
  // with the password given.
  TSTProgramRun RunStrictScript(const std::string& iScript, const std::string& iPassword = kDemoPassword,
                                int iSeconds = 240) const {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", iScript, "--strict"}, "", Environment(iPassword),
                         m_folder.Path(), iSeconds);
  }

  pdmserver::PdmServer m_server;
  TempFolder m_folder;
  // The users of the service, all with the demo password (a test sets them before its first
  // StartService).
  std::vector<std::string> m_users{"demo"};
};

}  // namespace tst_demo_service

#endif
