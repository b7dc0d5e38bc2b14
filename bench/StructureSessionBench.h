// A user's session over large structures, in process, for the benchmarks that time steps of it:
// the stateful loopback PDM service in this process serving a dataset of structures made into a
// temporary folder (the demo's rules and session, structures of its own), and the host shell's
// script runner with the add-in's libraries loaded as the shell loads them and the shell's
// workbench statements. The user "demo" logs in with the password the benchmark gives.
#ifndef StructureSessionBench_h
#define StructureSessionBench_h

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDictionary.h"
#include "CATDlgScriptRunner.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATSession.h"
#include "PdmDataset.h"
#include "PdmServer.h"
#include "PdmStatefulService.h"
#include "QKTGlobVarsUtil.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTLargeStructure.h"
#include "TSTMd5.h"
#include "WorkbenchStatements.h"

class StructureSessionBench {
 public:
  // iName prefixes what the benchmark tells on standard error.
  StructureSessionBench(std::string iName, std::string iPassword)
      : m_name(std::move(iName)), m_password(std::move(iPassword)) {}

  // Makes the dataset of the structures, starts the service and builds the shell's workbench.
  bool Start(const std::vector<tst_large::Structure>& iStructures) {
    if (!m_folder.Ok()) return Fail("no temporary folder");
    tst_large::DatasetWriter dataset(m_folder.File("dataset"));
    for (const tst_large::Structure& structure : iStructures) dataset.AddStructure(structure);
    if (!dataset.Write(std::string(QKT_SOURCE_DIR) + "/demo/dataset")) return Fail("the dataset cannot be written");
    if (!WriteTextFile(m_folder.File("users"), pdmserver::PdmUserLine("demo", TSTMd5Hex(m_password)) + "\n"))
      return Fail("the users file cannot be written");
    std::filesystem::permissions(m_folder.File("users"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    pdmserver::PdmStatefulOptions options;
    options.dataset = m_folder.File("dataset");
    options.users = m_folder.File("users");
    std::string error;
    if (!m_server.UseDataset(options, &error) || !m_server.Start(0, &error)) return Fail(error.c_str());
    m_exMap = m_folder.File("xmap");
    std::filesystem::create_directories(m_exMap);
    const std::string url = "http://127.0.0.1:" + std::to_string(m_server.Port()) + "/QKTConnector";
    setenv("QKT_SOAP_TARGET_URL", url.c_str(), 1);
    setenv("QKT_SCHEMA_FILE", (std::string(QKT_SOURCE_DIR) + "/demo/schema.xml").c_str(), 1);
    setenv("QKT_XMAP", m_exMap.c_str(), 1);
    setenv("QKT_SOAP_CLIENT_CALL_PATH", SOAPCLIENT_PROGRAM, 1);
    setenv("QKT_FILE_CLIENT_CALL_PATH", TRANSCEIVER_PROGRAM, 1);
    setenv("QKT_DEMO_PASSWORD", m_password.c_str(), 1);
    CATLoadAllDictionaryLibraries();
    CATApplicationFrame::CreateFrame();
    RegisterWorkbenchStatements();
    BuildShellWorkbench();
    return true;
  }

  void Stop() {
    EndSession();
    CATDialogDriver::Reset();
    EndShellWorkbench();
    CATFrmLayout::DeleteLayout();
    CATApplicationFrame::DeleteFrame();
    m_server.Stop();
  }

  // The statements that log in, query the structure's assembly, open it in a new PDM window and
  // pick it there.
  static std::string LoginAndOpen(const tst_large::Structure& iStructure) {
    const std::string root = "\"" + iStructure.RootText() + "\"";
    return "command QKTGenWksLoginCmdHdr\nin QKTPdmChooserDialog\nok\nin QKTLoginDialog\nset QKTLoginUser demo\n"
           "set QKTLoginPassword $QKT_DEMO_PASSWORD\nok\n"
           "command QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\n"
           "set Assembly/item_number " + iStructure.root + "\nok\nselect Assembly/AttributeList " + root +
           "\npress OpenInNewPdmWindowButton\ncancel\npick " + root + "\n";
  }

 protected:
  bool Fail(const std::string& iWhat) const {
    std::fprintf(stderr, "%s: %s\n", m_name.c_str(), iWhat.c_str());
    return false;
  }

  // Runs the statements under --strict; false (with the transcript on standard error) when one
  // failed.
  bool Run(const std::string& iStatements) {
    m_transcript.str("");
    if (CATDlgScriptRunner::Run(iStatements, m_folder.Path(), true, m_transcript) == 0) return true;
    return Fail("a statement failed:\n" + m_transcript.str());
  }

  // Closes every window, ends the host's session and empties the exchange map (and the record of
  // its downloads the add-in keeps) for the next session. A logout has ended the add-in's
  // session, as it does in the shell.
  void EndSession() {
    if (CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout()) {
      while (pLayout->GetWindowList().Size() > 0) pLayout->GetWindowList()[1]->DeleteWindow();
    }
    (void)Delete_Session("bench");  // always succeeds
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_exMap, error))
      std::filesystem::remove_all(entry.path(), error);
    QKTGlobVarsUtil::ReleasePersistentXmlDocuments();
  }

  TempFolder m_folder;
  pdmserver::PdmServer m_server;
  std::string m_exMap;
  std::ostringstream m_transcript;

 private:
  std::string m_name, m_password;
};

#endif
