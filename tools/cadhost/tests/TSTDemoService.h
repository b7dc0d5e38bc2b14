// The stateful PDM service of a demo dataset in the test's process, its users file made for the
// password that the client sends (the demo schema sends the MD5 digest of what was typed), and
// the environment that points the host shell at it.
#ifndef TSTDemoService_h
#define TSTDemoService_h

#include <clocale>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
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

// The actions the external SOAP client was run for, in order, from the file its runs were
// recorded in ("QKT_SOAPCLIENT_RECORD": each run's arguments one a line, the action second, and
// a line "--" after each run).
inline std::vector<std::string> SoapClientActions(const std::string& iRecordFile) {
  std::vector<std::string> actions, lines;
  std::istringstream runs(ReadTextFile(iRecordFile));
  for (std::string line; std::getline(runs, line);) {
    if (line != "--") {
      lines.push_back(line);
      continue;
    }
    if (lines.size() > 1) actions.push_back(lines[1]);
    lines.clear();
  }
  return actions;
}

// The text with the host's name in the names of the external SOAP client's files of one host
// process ("QktRequest-<host>.xml", "QKTCheckInResponse-<host>.xml" ..., which messages name;
// an earlier version's process id in its place) shown as "<process>", as the exchange map's
// printout shows it.
inline std::string WithAnyProcessInClientFiles(const std::string& iText) {
  return std::regex_replace(iText,
                            std::regex("(QktRequest|QktCredentials|QKT[A-Za-z0-9]+Response|QktSoapClientSession)-"
                                       "(h[0-9a-f]{16}|[0-9]+)\\."),
                            "$1-<process>.");
}

// The statements of a session script as typed at the shell's prompt, up to its first line iStop
// (all of them without one): comments and comparisons with golden files left out (those files are
// not beside the shell; the test compares the printouts with them).
inline std::string TypedStatements(const std::string& iScriptPath, const std::string& iStop = "") {
  std::istringstream script(ReadTextFile(iScriptPath));
  std::string statements;
  for (std::string line; std::getline(script, line) && (iStop.empty() || line != iStop);)
    if (!line.empty() && line[0] != '#' && line.rfind("expect ", 0) != 0) statements += line + "\n";
  return statements;
}

// Who saved each file version the service holds of the item, oldest first ("" for a version of
// the dataset). Any upload over the item shows here, also one that replaced the version (an
// update without "Keep the versions") with the same bytes.
inline std::vector<std::string> SavedBy(const pdmserver::PdmStateView& v, const std::string& iKey) {
  std::vector<std::string> users;
  if (const pdmserver::PdmItem* item = v.state.Item(iKey))
    for (const pdmserver::PdmFileVersion& version : item->versions) users.push_back(version.savedBy);
  return users;
}

// The environment entries that load the test statements of TSTScriptDialogs ("tst-fill-disk",
// "tst-save-document" ...) into the host shell: a dictionary that names them and a library folder
// (both in the folder given, made once) linking the add-in's libraries and the test library.
inline std::vector<std::string> TestStatements(const std::string& iFolder) {
  namespace fs = std::filesystem;
  if (!fs::exists(iFolder + "/lib")) {
    fs::create_directories(iFolder + "/lib");
    fs::create_directories(iFolder + "/dico");
    for (const char* folder : {QKT_LIBRARY_DIR, QKT_TEST_LIBRARY_DIR})
      for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), iFolder + "/lib/" + entry.path().filename().string());
    EXPECT_TRUE(WriteTextFile(iFolder + "/dico/tst.dico", "TSTScriptDialogs CATIScriptVerbs TSTScriptDialogs\n"));
  }
  return {"CAT_DICTIONARY_PATH=" + std::string(QKT_RESOURCES_FOLDER) + "/dictionary:" + iFolder + "/dico",
          "CAT_LIBRARY_PATH=" + iFolder + "/lib"};
}

class CadhostDemoServiceTest : public QKTHostTest {
 protected:
  void SetUp() override { StartService(std::string(QKT_DEMO_FOLDER) + "/dataset"); }

  // Serves the dataset folder (the demo's unless a test gives another before its first call).
  void StartService(const std::string& iDataset) {
    ASSERT_TRUE(m_folder.Ok());
    std::filesystem::create_directories(m_folder.File("xmap"));
    std::filesystem::create_directories(m_folder.File("state"));
    std::string users;
    // A thousand rounds of the key derivation instead of the users file's default: each login
    // derives the key again, and the stories log in often (the rounds are the line's own).
    for (const std::string& user : m_users) users += pdmserver::PdmUserLine(user, DemoMd5Hex(kDemoPassword), 1000) + "\n";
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

  // Stops this service and serves iDataset in its place on the same port (its state kept in the
  // test's folder "state2"), as a PDM changed between two logins of one shell.
  ::testing::AssertionResult ServeInstead(const std::string& iDataset, pdmserver::PdmServer* oServer) {
    const int port = m_server.Port();
    m_server.Stop();
    std::filesystem::create_directories(m_folder.File("state2"));
    pdmserver::PdmStatefulOptions options;
    options.dataset = iDataset;
    options.users = m_folder.File("users");
    options.stateOut = m_folder.File("state2");
    std::string error;
    if (!oServer->UseDataset(options, &error) || !oServer->Start(port, &error))
      return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }

  // A copy of the demo dataset whose session does not use the BOM part structure (file mode).
  std::string FileModeDemoDataset() {
    const std::string dataset = CopyDemoDataset();
    const std::string bom = "<a name=\"UseBomPartStructure\">true</a>";
    std::string session = ReadTextFile(dataset + "/session.xml");
    const size_t at = session.find(bom);
    EXPECT_NE(at, std::string::npos) << session;
    if (at == std::string::npos) return dataset;
    session.replace(at, bom.size(), "<a name=\"UseBomPartStructure\">false</a>");
    EXPECT_TRUE(WriteTextFile(dataset + "/session.xml", session));
    return dataset;
  }
  // The item of a dataset copy whose native file is iNativeFile, checked out by iUser.
  static void HoldItemOfFile(const std::string& iDataset, const std::string& iNativeFile, const std::string& iUser) {
    EXPECT_TRUE(InsertBefore(iDataset + "/items.xml", "<a name=\"native_file\">" + iNativeFile + "</a>",
                             "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktIsCheckedOutBy\">" + iUser +
                                 "</v></a>"));
  }
  // A copy of the demo dataset whose housing (P-300) has no make/buy: the PDM no longer answers
  // the attribute the schema's forms name.
  std::string DemoDatasetWithoutHousingMakeBuy() {
    const std::string dataset = CopyDemoDataset();
    const std::string housing = "<a name=\"name\">Housing</a><a name=\"revision\">A</a><a name=\"state\">Released</a>";
    const std::string makeBuy = "<a name=\"make_buy\">Make</a>";
    std::string items = ReadTextFile(dataset + "/items.xml");
    const size_t at = items.find(housing + makeBuy);
    EXPECT_NE(at, std::string::npos) << items;
    if (at == std::string::npos) return dataset;
    items.erase(at + housing.size(), makeBuy.size());
    EXPECT_TRUE(WriteTextFile(dataset + "/items.xml", items));
    return dataset;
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
            "QKT_SOAP_CLIENT_CALL_PATH=" + TSTStoryProgram("soapclient"),
            "QKT_FILE_CLIENT_CALL_PATH=" + TSTStoryProgram("transceiver"), "QKT_DEMO_PASSWORD=" + iPassword};
  }

  // The environment of Environment() with the test statements of TSTScriptDialogs loaded
  // ("tst-fill-disk", "tst-block-file" ...; TestStatements).
  std::vector<std::string> TestStatementsEnvironment() {
    std::vector<std::string> environment = Environment(kDemoPassword);
    for (const std::string& entry : TestStatements(m_folder.Path())) environment.push_back(entry);
    return environment;
  }

  // The environment of Environment() whose requests go to the loopback port given (a proxy in
  // front of this service) instead of to the service itself.
  std::vector<std::string> EnvironmentThrough(int iPort, const std::string& iPassword = kDemoPassword) const {
    std::vector<std::string> environment = Environment(iPassword);
    environment[0] = "QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(iPort) + "/QKTConnector";
    return environment;
  }

  // A copy of the demo schema whose parts also have a create form below an assembly (the part's
  // create form under the name "ContextCreate"), in the test's folder; empty when it fails.
  std::string SchemaWithContextCreate() {
    std::string schema = ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/schema.xml");
    const std::string form = "      <form name=\"Create\" info=\"NLS_CreatePart\">";
    const size_t create = schema.find(form);
    EXPECT_NE(create, std::string::npos);
    if (create == std::string::npos) return "";
    const size_t end = schema.find("</form>", create) + 7;
    std::string copy = schema.substr(create, end - create);
    copy.replace(0, form.size(), "      <form name=\"ContextCreate\">");
    schema.insert(end, "\n" + copy);
    const std::string file = m_folder.File("schema-ctx.xml");
    EXPECT_TRUE(WriteTextFile(file, schema));
    return file;
  }

  // The environment given with the schema file given in place of the demo schema.
  static std::vector<std::string> WithSchema(std::vector<std::string> iEnvironment, const std::string& iSchema) {
    for (std::string& entry : iEnvironment)
      if (entry.rfind("QKT_SCHEMA_FILE=", 0) == 0) entry = "QKT_SCHEMA_FILE=" + iSchema;
    return iEnvironment;
  }

  // The host shell running the script under --strict against this service, as the demo's user
  // with the password given.
  TSTProgramRun RunStrictScript(const std::string& iScript, const std::string& iPassword = kDemoPassword,
                                int iSeconds = 240) const {
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", iScript, "--strict"}, "", Environment(iPassword),
                         m_folder.Path(), iSeconds);
  }

  // Whether the German locale with a decimal comma that the German stories run in is installed.
  static bool GermanLocaleInstalled() {
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (german == static_cast<locale_t>(0)) return false;
    freelocale(german);
    return true;
  }
  // The host shell running the script under --strict against this service in that locale, with
  // the demo schema or the schema file given.
  TSTProgramRun RunGermanStrictScript(const std::string& iScript, const std::string& iSchema = "") const {
    std::vector<std::string> environment =
        iSchema.empty() ? Environment(kDemoPassword) : WithSchema(Environment(kDemoPassword), iSchema);
    environment.push_back("LC_ALL=de_DE.UTF-8");
    return TSTRunProgram(CADHOST_PROGRAM, {"--script", iScript, "--strict"}, "", environment, m_folder.Path(), 240);
  }

  pdmserver::PdmServer m_server;
  TempFolder m_folder;
  // The users of the service, all with the demo password (a test sets them before its first
  // StartService).
  std::vector<std::string> m_users{"demo"};
};

// A stand-in for a story program (soapclient, transceiver) that holds a run of one action (its
// first argument) until the test lets it go, then ends with 9 without running the program; the
// other actions run the program. A host can be killed while its run is held. However the test
// ends, the held run is let go, also when the test's folder is gone before the run looks again.
class HeldProgram {
 public:
  HeldProgram(const std::string& iFolder, const char* iProgram, const std::string& iAction)
      : m_path(iFolder + "/held-" + iProgram + ".sh"), m_held(iFolder + "/" + iProgram + "-held"),
        m_abandon(iFolder + "/" + iProgram + "-abandon") {
    m_written = WriteTextFile(m_path, "#!/bin/sh\ncase \"$1\" in " + iAction + ")\n  : > \"" + m_held +
                                          "\"\n  i=0\n  while [ -e \"" + m_held + "\" ] && [ ! -e \"" + m_abandon +
                                          "\" ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done\n"
                                          "  exit 9\nesac\nexec \"" + TSTStoryProgram(iProgram) + "\" \"$@\"\n") &&
                ::chmod(m_path.c_str(), 0700) == 0;
  }
  ~HeldProgram() { (void)WriteTextFile(m_abandon, ""); }
  HeldProgram(const HeldProgram&) = delete;
  HeldProgram& operator=(const HeldProgram&) = delete;
  bool Written() const { return m_written; }
  const std::string& Path() const { return m_path; }
  // Waits until a run is held (at most 120 s).
  bool WaitUntilHolding() const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::access(m_held.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return ::access(m_held.c_str(), F_OK) == 0;
  }

 private:
  std::string m_path, m_held, m_abandon;
  bool m_written = false;
};

// The host shell reading its statements from a pipe, as typed at its prompt: the test hands
// them over in portions and reads what the shell printed in between. With iLauncher, the
// program that starts the shell (with the shell and its arguments after the launcher's own):
// another process-id namespace, say.
class DemoShell {
 public:
  DemoShell(const std::vector<std::string>& iArgs, const std::vector<std::string>& iEnv, const std::string& iFolder,
            const std::vector<std::string>& iLauncher = {}) {
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, iFolder.c_str());
    std::vector<std::string> args = iLauncher;
    args.push_back(CADHOST_PROGRAM);
    args.insert(args.end(), iArgs.begin(), iArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::vector<std::string> env = TSTChildEnvironment(iEnv);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    if (posix_spawn(&m_pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
    m_launched = !iLauncher.empty();
  }
  ~DemoShell() {
    if (m_in >= 0) close(m_in);
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_launcher > 0) {
      // The launcher of a killed shell ends once the programs the shell started have ended (their
      // own time-outs end them); at the latest after a minute it is ended.
      for (int i = 0; i < 600 && waitpid(m_launcher, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (waitpid(m_launcher, nullptr, WNOHANG) == 0) {
        kill(m_launcher, SIGKILL);
        waitpid(m_launcher, nullptr, 0);
      }
    }
    if (m_out >= 0) close(m_out);
  }
  bool Started() const { return m_pid > 0; }
  // The process id of the program started (the launcher's, when there is one).
  pid_t Pid() const { return m_pid; }
  // Ends the shell at once by its process id, as a host that dies, and waits for it to be gone;
  // whether it died of the kill (not ended by itself before it). Under a launcher the shell's own
  // process dies, not the launcher: the programs the shell started run on and end by themselves,
  // as on any machine (a launcher into a process-id namespace would take them all with it).
  bool Kill() {
    if (m_pid <= 0) return false;
    if (m_launched) {
      const pid_t shell = LaunchedShell();
      // (by its pidfd, called through syscall: glibc 2.36's header declares them for C only)
      const int fd = shell > 0 ? static_cast<int>(syscall(SYS_pidfd_open, shell, 0)) : -1;
      pollfd ended{fd, POLLIN, 0};
      const bool running = fd >= 0 && poll(&ended, 1, 0) == 0;
      const bool killed = running && syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0 && poll(&ended, 1, 120000) == 1;
      if (fd >= 0) close(fd);
      m_launcher = m_pid;  // ended with this object, once the shell's programs are done
      m_pid = -1;
      return killed;
    }
    kill(m_pid, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(m_pid, &status, 0) == m_pid;
    m_pid = -1;
    return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  void Type(const std::string& iStatements) { (void)!write(m_in, iStatements.data(), iStatements.size()); }
  void EndInput() {
    close(m_in);
    m_in = -1;
  }
  // Reads what the shell prints until it holds the text (from the place given on) or the shell
  // ends, at most the time given (120 s unless said).
  bool ReadUntil(const std::string& iText, size_t iFrom = 0, std::chrono::milliseconds iAtMost = std::chrono::seconds(120)) {
    const auto end = std::chrono::steady_clock::now() + iAtMost;
    while (m_output.find(iText, iFrom) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p{m_out, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(m_out, buffer, sizeof buffer);
      if (n <= 0) break;
      m_output.append(buffer, static_cast<size_t>(n));
    }
    return m_output.find(iText, iFrom) != std::string::npos;
  }
  // Reads to the end and waits for the shell; its exit code (-1 when it had to be killed).
  int Finish() {
    ReadUntil(std::string(1, '\0'));
    int status = 0;
    for (int i = 0; i < 1200 && waitpid(m_pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_pid = -1;
    return code;
  }
  const std::string& Output() const { return m_output; }

 private:
  // The process of the shell under the launcher: the launcher's descendant that runs the host
  // program (-1 when there is none).
  pid_t LaunchedShell() const {
    struct stat program;
    if (::stat(std::string(CADHOST_PROGRAM).c_str(), &program) != 0) return -1;
    std::vector<std::pair<pid_t, pid_t>> parents;  // each process, and its parent
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream file(entry.path() / "stat");
      std::string line;
      std::getline(file, line);
      const size_t named = line.rfind(')');  // "pid (name) state parent ..."
      if (named == std::string::npos) continue;
      std::istringstream rest(line.substr(named + 1));
      char state = 0;
      pid_t parent = -1;
      if (rest >> state >> parent) parents.emplace_back(static_cast<pid_t>(std::stol(name)), parent);
    }
    std::vector<pid_t> descendants{m_pid};
    for (size_t i = 0; i < descendants.size(); ++i)
      for (const std::pair<pid_t, pid_t>& process : parents) {
        if (process.second != descendants[i]) continue;
        struct stat exe;
        const std::string path = "/proc/" + std::to_string(process.first) + "/exe";
        if (::stat(path.c_str(), &exe) == 0 && exe.st_dev == program.st_dev && exe.st_ino == program.st_ino)
          return process.first;
        descendants.push_back(process.first);
      }
    return -1;
  }

  pid_t m_pid = -1;
  pid_t m_launcher = -1;  // the launcher of a shell killed, until it ends
  bool m_launched = false;
  int m_in = -1, m_out = -1;
  std::string m_output;
};

}  // namespace tst_demo_service

#endif
