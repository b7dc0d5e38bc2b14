// What the exchange map's record of the PDM's files holds after an update that did not end as it
// should (the host killed at one of its requests, an upload that failed): every record names a
// file the PDM holds byte for byte, or a file the next update offers and sends. Host-shell
// stories of demo-update/ against the stateful PDM service of the demo dataset.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <openssl/evp.h>

#include "PdmDataset.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"
#include "TSTDemoService.h"
#include "TSTRawSocket.h"

namespace {
namespace cadhost_demo_record_tests {

using tst_demo_service::CadhostDemoServiceTest;
using tst_demo_service::DemoShell;
using tst_demo_service::kDemoPassword;

const std::string kScripts = QKT_DEMO_UPDATE_SCRIPTS;

// The files of the demo's documents: the exchange map's file name and the key of its PDM item.
const std::map<std::string, std::string> kDemoFiles = {{"A-100.CATProduct", "D-100"},
                                                       {"A-200.CATProduct", "D-200"},
                                                       {"P-300.CATPart", "D-300"},
                                                       {"P-301.CATPart", "D-301"}};

// The newest file version a PDM holds of a file item: its date and its bytes; with a date, the
// version of that date (empty when the PDM holds none).
struct PdmFile {
  std::string date, content;
};

PdmFile HeldFile(const pdmserver::PdmServer& iServer, const std::string& iKey, const std::string& iDate = "") {
  PdmFile file;
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    const pdmserver::PdmItem* item = v.state.Item(iKey);
    if (!item) return;
    for (const pdmserver::PdmFileVersion& version : item->versions)
      if (iDate.empty() || version.lastUpdate == iDate) file = {version.lastUpdate, ReadTextFile(version.path)};
  });
  return file;
}

// One entry of the exchange map's record: the PDM date it names and the local time and bytes
// stamp ("TIME SIZE DIGEST") it holds for the file as the PDM's copy; found false when the record
// holds none.
struct RecordEntry {
  bool found = false;
  std::string pdmDate, localStamp, localBytes;
};

RecordEntry Recorded(const std::string& iExMap, const std::string& iFileName) {
  RecordEntry entry;
  std::smatch element, value;
  const std::string record = ReadTextFile(iExMap + "/QKTDownloadedFiles.xml");
  if (!std::regex_search(record, element, std::regex("<file name=\"" + iFileName + "\"[^>]*>"))) return entry;
  const std::string text = element.str(0);
  entry.found = true;
  if (std::regex_search(text, value, std::regex("lastModificationDate=\"([^\"]*)\""))) entry.pdmDate = value[1];
  if (std::regex_search(text, value, std::regex("localTimeStampAtLastPdmUpdate=\"([^\"]*)\""))) entry.localStamp = value[1];
  if (std::regex_search(text, value, std::regex("localBytesAtLastPdmUpdate=\"([^\"]*)\""))) entry.localBytes = value[1];
  return entry;
}

// The modification time of the file as the add-in stamps it; empty without the file.
std::string FileTime(const std::string& iPath) { return RecordStampOfFile(iPath); }

// The file's bytes as the record keeps them: its time, size and SHA-256 digest; empty without
// the file.
std::string FileBytes(const std::string& iPath) {
  const std::string time = FileTime(iPath);
  if (time.empty()) return std::string();
  const std::string content = ReadTextFile(iPath);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr) != 1) return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += std::string{kHex[digest[i] >> 4], kHex[digest[i] & 15]};
  return time + " " + std::to_string(content.size()) + " " + hex;
}

// Whether the record takes the file for the PDM's copy: its time is the record's, and so are
// its size and digest where the record holds them for that time.
bool RecordTakesFile(const RecordEntry& iEntry, const std::string& iPath) {
  if (!iEntry.found || iEntry.localStamp != FileTime(iPath)) return false;
  const std::string bytes = FileBytes(iPath);
  return iEntry.localBytes.rfind(iEntry.localStamp + " ", 0) != 0 || iEntry.localBytes == bytes;
}

// Checks that every record that takes the exchange map's file for the PDM's (its local stamp is
// the file's time) names a version the PDM holds byte for byte. Hands back the files no record
// takes so, whose bytes are not the PDM's newest file: the next update must offer them.
std::set<std::string> ExpectRecordsTrue(const pdmserver::PdmServer& iServer, const std::string& iExMap,
                                        const std::string& iContext) {
  std::set<std::string> toOffer;
  for (const auto& [name, key] : kDemoFiles) {
    const std::string path = iExMap + "/" + name;
    if (!std::filesystem::exists(path)) continue;
    const std::string content = ReadTextFile(path);
    const RecordEntry entry = Recorded(iExMap, name);
    if (RecordTakesFile(entry, path)) {
      const PdmFile held = HeldFile(iServer, key, entry.pdmDate);
      EXPECT_EQ(held.date, entry.pdmDate) << name << ": the record names a version the PDM does not hold " << iContext;
      EXPECT_EQ(content, held.content) << name << ": the record takes a file for the PDM's that it is not " << iContext;
      continue;
    }
    if (content != HeldFile(iServer, key).content) toOffer.insert(name);
  }
  return toOffer;
}

// Every file of the exchange map is the PDM's newest, and its record says so.
void ExpectAllSentAndRecorded(const pdmserver::PdmServer& iServer, const std::string& iExMap, const std::string& iContext) {
  for (const auto& [name, key] : kDemoFiles) {
    const std::string path = iExMap + "/" + name;
    if (!std::filesystem::exists(path)) continue;
    const PdmFile newest = HeldFile(iServer, key);
    const RecordEntry entry = Recorded(iExMap, name);
    EXPECT_EQ(ReadTextFile(path), newest.content) << name << " " << iContext;
    EXPECT_EQ(entry.pdmDate, newest.date) << name << " " << iContext;
    EXPECT_EQ(entry.localStamp, FileTime(path)) << name << " " << iContext;
    EXPECT_EQ(entry.localBytes, FileBytes(path)) << name << " " << iContext;
  }
}

class CadhostDemoRecordTest : public CadhostDemoServiceTest {
 protected:
  std::string ExMap() const { return m_folder.File("xmap"); }
  static std::string Statements(const std::string& iScript) { return tst_demo_service::TypedStatements(kScripts + "/" + iScript); }
  // The next day's session (killed-update-restart.qkts): its load names the file iName among
  // those changed in the exchange map, and its update sends it.
  TSTProgramRun NextDaySends(const std::string& iName) {
    const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/killed-update-restart.qkts"}, "",
                                            Environment(kDemoPassword), m_folder.Path(), 240);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string load = run.output.substr(0, run.output.find("> print infolist"));
    EXPECT_THAT(load, ::testing::ContainsRegex("were changed in the exchange map since they were last updated in the PDM "
                                               "system:\n([^\n]+\n)*" + std::regex_replace(iName, std::regex("\\."), "\\.") +
                                               "\n")) << load;
    EXPECT_THAT(run.output, ::testing::HasSubstr("The file \"" + iName + "\" was uploaded."));
    return run;
  }
};

// Waits until the file is there (at most 120 s).
bool AppearsInTime(const std::string& iPath) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!std::filesystem::exists(iPath) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return std::filesystem::exists(iPath);
}

// Four documents changed and sent with one update (killed-update.qkts); the host is killed by
// its process id once the PDM holds the third upload, before the file transfer program reported
// it. The next day's load keeps the file that never reached the PDM, and the update offers it
// and sends it: the PDM ends with every file of the exchange map, each recorded as the PDM's.
TEST_F(CadhostDemoRecordTest, AnUpdateKilledAtItsThirdUploadLeavesTheUnsentFileToTheNextUpdate) {
  const std::string script = m_folder.File("transceiver-script"), held = m_folder.File("transceiver-held");
  ASSERT_TRUE(WriteTextFile(script, "hold-after=3|" + held + "\n"));
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.push_back("QKT_TRANSCEIVER_SCRIPT=" + script);
  {
    DemoShell shell({}, environment, m_folder.Path());
    ASSERT_TRUE(shell.Started());
    shell.Type(Statements("killed-update.qkts"));
    const bool holding = AppearsInTime(held);
    shell.Kill();
    std::filesystem::remove(held);  // the transfer program ends, moving nothing more
    ASSERT_TRUE(holding);
  }
  // Three files reached the PDM, the fourth did not: no record takes it for the PDM's.
  const std::set<std::string> unsent = ExpectRecordsTrue(m_server, ExMap(), "(killed)");
  ASSERT_EQ(unsent.size(), 1u);

  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/killed-update-restart.qkts"}, "",
                                          Environment(kDemoPassword), m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The load names the unsent file as changed in the exchange map and keeps it (the shell's
  // default answer); the update offers it and sends it. The PDM holds every file of the exchange
  // map, and the records name the PDM's files.
  const std::string load = run.output.substr(0, run.output.find("> print infolist"));
  for (const std::string& name : unsent) {
    EXPECT_THAT(load, ::testing::HasSubstr("were changed in the exchange map since they were last updated in the PDM "
                                           "system:\n" + name + "\nOverwrite them")) << name;
    EXPECT_THAT(run.output, ::testing::HasSubstr("The file \"" + name + "\" was uploaded.")) << name;
  }
  EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("There is nothing to update")));
  ExpectAllSentAndRecorded(m_server, ExMap(), run.output);
}

// The gearbox saved by the user before Update PDM (saved-killed-update.qkts), then the host killed
// once the file transfer program has logged in, before any file reached the PDM. On a volume of
// coarse times (FAT keeps two seconds) every save of so short a run shows one time: the test
// gives the gearbox's file that time back (the time a record took during the run, else the
// user's save's). No record takes the gearbox for the PDM's file: the next day's load names it as
// changed and the update sends it.
TEST_F(CadhostDemoRecordTest, ADocumentSavedBeforeAnUpdateKilledBeforeItsUploadIsSentTheNextDay) {
  const std::string script = m_folder.File("transceiver-script"), held = m_folder.File("transceiver-held");
  const std::string gearbox = ExMap() + "/A-100.CATProduct", saved = "# saved by the user";
  ASSERT_TRUE(WriteTextFile(script, "hold-after=0|" + held + "\n"));
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.push_back("QKT_TRANSCEIVER_SCRIPT=" + script);
  {
    DemoShell shell({}, environment, m_folder.Path());
    ASSERT_TRUE(shell.Started());
    const std::string path = kScripts + "/saved-killed-update.qkts", update = "# the update follows";
    shell.Type(tst_demo_service::TypedStatements(path, update) + saved + "\n");
    ASSERT_TRUE(shell.ReadUntil(saved + "\n")) << shell.Output();
    const std::string loaded = Recorded(ExMap(), "A-100.CATProduct").localStamp, savedTime = FileTime(gearbox);
    std::string rest = ReadTextFile(path);
    shell.Type(rest.substr(rest.find(update)));
    const bool holding = AppearsInTime(held);
    const std::string recorded = Recorded(ExMap(), "A-100.CATProduct").localStamp;
    ASSERT_TRUE(SetRecordStampOfFile(gearbox, recorded != loaded ? recorded : savedTime));
    shell.Kill();
    std::filesystem::remove(held);  // the transfer program ends, moving nothing more
    ASSERT_TRUE(holding) << shell.Output();
  }
  const std::set<std::string> unsent = ExpectRecordsTrue(m_server, ExMap(), "(killed)");
  EXPECT_EQ(unsent.count("A-100.CATProduct"), 1u);

  const TSTProgramRun run = NextDaySends("A-100.CATProduct");
  ExpectAllSentAndRecorded(m_server, ExMap(), run.output);
}

// The housing saved again by a second host of the user while the update's upload waits for its
// answer (the transfer program pauses once it has sent the four files): the PDM holds the bytes
// sent, and the record names those, not the housing's new save. The next day's load names the
// housing as changed and the update sends it; the PDM then holds the second save.
TEST_F(CadhostDemoRecordTest, AFileSavedBetweenItsUploadAndTheAnswerIsSentByTheNextUpdate) {
  const std::string script = m_folder.File("transceiver-script"), paused = m_folder.File("transceiver-paused");
  const std::string housing = ExMap() + "/P-300.CATPart";
  ASSERT_TRUE(WriteTextFile(script, "pause-after=4|" + paused + "\n"));
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.push_back("QKT_TRANSCEIVER_SCRIPT=" + script);
  std::string sent;
  {
    DemoShell shell({}, environment, m_folder.Path());
    ASSERT_TRUE(shell.Started());
    shell.Type(Statements("killed-update.qkts"));
    const bool pausing = AppearsInTime(paused);
    sent = ReadTextFile(housing);
    std::string again = sent;
    const size_t nomenclature = again.find("\"Housing, ribbed\"");
    ASSERT_NE(nomenclature, std::string::npos) << sent;
    again.insert(nomenclature + 16, ", saved again");
    ASSERT_TRUE(WriteTextFile(housing, again));
    std::filesystem::remove(paused);
    shell.EndInput();
    EXPECT_EQ(shell.Finish(), 0) << shell.Output();
    ASSERT_TRUE(pausing) << shell.Output();
    EXPECT_THAT(shell.Output(), ::testing::HasSubstr("The file \"P-300.CATPart\" was uploaded."));
  }
  EXPECT_EQ(HeldFile(m_server, "D-300").content, sent);
  const RecordEntry entry = Recorded(ExMap(), "P-300.CATPart");
  EXPECT_EQ(entry.pdmDate, HeldFile(m_server, "D-300").date);
  EXPECT_EQ(ExpectRecordsTrue(m_server, ExMap(), "(saved again)"), std::set<std::string>{"P-300.CATPart"});

  const TSTProgramRun run = NextDaySends("P-300.CATPart");
  EXPECT_THAT(HeldFile(m_server, "D-300").content, ::testing::HasSubstr("Housing, ribbed, saved again"));
  ExpectAllSentAndRecorded(m_server, ExMap(), run.output);
}

// On a volume of coarse times (said by QKT_XMAP_COARSE_TIMES) a change saved within the interval
// in which the record took the file keeps the recorded time: the housing's file changed behind the
// host (the same size) and given back the recorded time (coarse-time-checkout.qkts, then utimensat).
// The record's size and digest tell it:
// the next day's load names the housing, and only it, and the update sends it. The other files,
// unchanged, are not asked about and not sent.
TEST_F(CadhostDemoRecordTest, AChangeKeepingTheRecordedTimeIsToldByItsDigest) {
  const std::string housing = ExMap() + "/P-300.CATPart";
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.push_back("QKT_XMAP_COARSE_TIMES=1");  // the volume keeps coarse times, as FAT does
  const TSTProgramRun first = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/coarse-time-checkout.qkts"}, "",
                                            environment, m_folder.Path(), 240);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const RecordEntry recorded = Recorded(ExMap(), "P-300.CATPart");
  ASSERT_EQ(recorded.localStamp, FileTime(housing));
  std::string changed = ReadTextFile(housing);
  const size_t mass = changed.find("mass=\"2.4\"");
  ASSERT_NE(mass, std::string::npos) << changed;
  changed.replace(mass, 10, "mass=\"2.5\"");
  ASSERT_TRUE(WriteTextFile(housing, changed));
  ASSERT_TRUE(SetRecordStampOfFile(housing, recorded.localStamp));
  ASSERT_EQ(FileTime(housing), recorded.localStamp);

  const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/killed-update-restart.qkts"}, "",
                                          environment, m_folder.Path(), 240);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string load = run.output.substr(0, run.output.find("> print infolist"));
  EXPECT_THAT(load, ::testing::HasSubstr("were changed in the exchange map since they were last updated in the PDM "
                                         "system:\nP-300.CATPart\nOverwrite them")) << load;
  EXPECT_THAT(run.output, ::testing::HasSubstr("The file \"P-300.CATPart\" was uploaded."));
  for (const char* unchanged : {"A-100.CATProduct", "A-200.CATProduct", "P-301.CATPart"})
    EXPECT_THAT(run.output, ::testing::Not(::testing::HasSubstr("The file \"" + std::string(unchanged) + "\" was uploaded.")));
  EXPECT_THAT(HeldFile(m_server, "D-300").content, ::testing::HasSubstr("mass=\"2.5\""));
  ExpectAllSentAndRecorded(m_server, ExMap(), run.output);
}

// The upload of one of two documents fails (the transfer program reports the housing's file as
// not read; uploadfail-checkin.qkts): its change stays unsent and known as such. The housing's
// check-in is refused, naming the change, and the item stays checked out; the next update sends
// the change, and then the check-in goes through.
TEST_F(CadhostDemoRecordTest, AFailedUploadLeavesTheChangeUnsentForTheCheckInAndTheNextUpdate) {
  const std::string script = m_folder.File("transceiver-script");
  ASSERT_TRUE(WriteTextFile(script, "fail=D-300|the file could not be read\n"));
  std::vector<std::string> environment = Environment(kDemoPassword);
  environment.push_back("QKT_TRANSCEIVER_SCRIPT=" + script);
  const PdmFile before = HeldFile(m_server, "D-300");
  DemoShell shell({}, environment, m_folder.Path());
  ASSERT_TRUE(shell.Started());
  const std::string failed = "# the failed update is over", refused = "# the refused check-in is over";
  shell.Type(tst_demo_service::TypedStatements(kScripts + "/uploadfail-checkin.qkts", failed) + failed + "\n");
  ASSERT_TRUE(shell.ReadUntil(failed + "\n")) << shell.Output();
  ASSERT_TRUE(WriteTextFile(script, ""));  // the transfer program sends again
  std::string rest = ReadTextFile(kScripts + "/uploadfail-checkin.qkts");
  rest = rest.substr(rest.find(failed) + failed.size() + 1);
  shell.Type(rest.substr(0, rest.find(refused)) + refused + "\n");
  ASSERT_TRUE(shell.ReadUntil(refused + "\n")) << shell.Output();
  const std::string first = shell.Output();
  EXPECT_THAT(first, ::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded."));
  // The housing's file is not the PDM's, and no record takes it for the PDM's.
  EXPECT_EQ(HeldFile(m_server, "D-300").content, before.content);
  EXPECT_EQ(ExpectRecordsTrue(m_server, ExMap(), "(upload failed)"), std::set<std::string>{"P-300.CATPart"}) << first;
  const std::string checkIn = first.substr(first.find(failed));
  EXPECT_THAT(checkIn, ::testing::HasSubstr("\"P-300, Housing, A\" was not checked in: the changes of \"P-300.CATPart\" are "
                                            "not yet saved into the PDM system."));
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(v.state.Item("P-300")->lockedBy, "demo"); });
  shell.Type(rest.substr(rest.find(refused) + refused.size() + 1));
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string told = shell.Output().substr(first.size());
  EXPECT_THAT(told, ::testing::HasSubstr("The file \"P-300.CATPart\" was uploaded."));
  EXPECT_THAT(HeldFile(m_server, "D-300").content, ::testing::HasSubstr("Housing, ribbed"));
  ExpectAllSentAndRecorded(m_server, ExMap(), told);
  m_server.ReadState([](const pdmserver::PdmStateView& v) { EXPECT_EQ(v.state.Item("P-300")->lockedBy, ""); });
}

// One PDM of the demo dataset with an exchange map of its own, for one step of a walk.
class WalkStep {
 public:
  bool Start() {
    namespace fs = std::filesystem;
    if (!m_folder.Ok()) return false;
    fs::create_directories(m_folder.File("xmap"));
    fs::create_directories(m_folder.File("state"));
    if (!WriteTextFile(m_folder.File("users"),
                       pdmserver::PdmUserLine("demo", tst_demo_service::DemoMd5Hex(kDemoPassword), 1000) + "\n"))
      return false;
    fs::permissions(m_folder.File("users"), fs::perms::owner_read | fs::perms::owner_write);
    pdmserver::PdmStatefulOptions options;
    options.dataset = std::string(QKT_DEMO_FOLDER) + "/dataset";
    options.users = m_folder.File("users");
    options.stateOut = m_folder.File("state");
    std::string error;
    return m_server.UseDataset(options, &error) && m_server.Start(0, &error);
  }
  // The environment of the demo's session on this step's exchange map, its requests sent to the
  // port given.
  std::vector<std::string> Environment(int iPort) const {
    return {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(iPort) + "/QKTConnector",
            "QKT_SCHEMA_FILE=" + std::string(QKT_DEMO_FOLDER) + "/schema.xml", "QKT_XMAP=" + ExMap(),
            "QKT_SOAP_CLIENT_CALL_PATH=" + TSTStoryProgram("soapclient"),
            "QKT_FILE_CLIENT_CALL_PATH=" + TSTStoryProgram("transceiver"), "QKT_DEMO_PASSWORD=" + std::string(kDemoPassword)};
  }
  std::string ExMap() const { return m_folder.File("xmap"); }
  const std::string& Folder() const { return m_folder.Path(); }
  pdmserver::PdmServer& Server() { return m_server; }

 private:
  TempFolder m_folder;
  pdmserver::PdmServer m_server;
};

// The update of killed-update.qkts walked through a kill at each of its requests: the host's
// own requests (step k lets the update's first k through and kills the host by its process id
// while the PDM holds the next one, its answer held back) and those of the file transfer program
// (killed once the PDM holds its login, then each upload, before the program reported any).
// After each kill every record names a file the PDM holds byte for byte, or a file that the next
// day's load keeps and its update offers and sends (killed-update-restart.qkts); then the PDM
// holds every file of the exchange map, each recorded as the PDM's.
TEST_F(CadhostDemoRecordTest, AnUpdateKilledAtAnyOfItsRequestsLeavesEveryRecordTrue) {
  const std::string updateFollows = "# the update follows", updateOver = "# the update is over";
  const std::string before = tst_demo_service::TypedStatements(kScripts + "/killed-update.qkts", updateFollows);
  std::string update = ReadTextFile(kScripts + "/killed-update.qkts");
  update = update.substr(update.find(updateFollows) + updateFollows.size());
  // A query after the update: the request that ends the walk of the host's requests.
  const std::string after = updateOver + "\ncommand QKTGenWksQueryCmdHdr\nin QKTQueryDialog\nchoose QKTQueryList Assembly\n"
                            "set Assembly/item_number WALK-END\nok\n";
  // One step: the host killed at its request iHostRequest of the update (counted from 0), or, with
  // iHostRequest -1, once the transfer program moved iUploads files. False when the update was
  // through before the host's request was reached.
  auto walkStep = [&](int iHostRequest, int iUploads) {
    const std::string step = iHostRequest >= 0 ? "(killed at the host's request " + std::to_string(iHostRequest + 1) + ")"
                                               : "(killed after " + std::to_string(iUploads) + " uploads)";
    WalkStep walk;
    EXPECT_TRUE(walk.Start()) << step;
    TSTAnswerDropProxy proxy(walk.Server().Port(), "POST ");
    EXPECT_GT(proxy.Port(), 0) << step;
    proxy.HoldInsteadOfDropping();
    proxy.PassFirst(1 << 30);
    const std::string script = walk.Folder() + "/transceiver-script", held = walk.Folder() + "/transceiver-held";
    EXPECT_TRUE(WriteTextFile(script, iHostRequest >= 0 ? "" : "hold-after=" + std::to_string(iUploads) + "|" + held + "\n"));
    std::vector<std::string> environment = walk.Environment(proxy.Port());
    environment.push_back("QKT_TRANSCEIVER_SCRIPT=" + script);
    std::string killed;
    {
      DemoShell shell({}, environment, walk.Folder());
      EXPECT_TRUE(shell.Started()) << step;
      shell.Type(before + updateFollows + "\n");
      EXPECT_TRUE(shell.ReadUntil(updateFollows + "\n")) << step << shell.Output();
      if (iHostRequest >= 0) proxy.PassFirst(iHostRequest);
      shell.Type(update + after);
      bool holding = false;
      if (iHostRequest >= 0) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!proxy.Dropped() && std::chrono::steady_clock::now() < limit)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        holding = proxy.Dropped();
      } else {
        holding = AppearsInTime(held);
      }
      shell.Kill();
      std::filesystem::remove(held);
      killed = shell.Output();
      EXPECT_TRUE(holding) << step;
    }
    const std::vector<std::string> requests = proxy.Requests();
    if (iHostRequest >= 0 && !requests.empty() && requests.back().find("WALK-END") != std::string::npos) return false;
    const std::set<std::string> toOffer = ExpectRecordsTrue(walk.Server(), walk.ExMap(), step);
    const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, {"--script", kScripts + "/killed-update-restart.qkts"}, "",
                                            walk.Environment(walk.Server().Port()), walk.Folder(), 240);
    // Killed before the update saved anything, the host took its changes with it: nothing is
    // left to send, and the next update says so (the story stops there).
    if (toOffer.empty())
      EXPECT_TRUE(run.exitCode == 0 || run.output.find("There is nothing to update") != std::string::npos) << step << run.output;
    else
      EXPECT_EQ(run.exitCode, 0) << step << "\n" << run.output;
    for (const std::string& name : toOffer)
      EXPECT_THAT(run.output, ::testing::HasSubstr("The file \"" + name + "\" was uploaded.")) << step << " " << name;
    ExpectAllSentAndRecorded(walk.Server(), walk.ExMap(), step + "\n" + run.output);
    return true;
  };
  // Where the stories are short, the host is killed at every second request.
  const int every = TSTShortStories() ? 2 : 1;
  int hostRequests = 0;
  while (hostRequests < 100 && walkStep(hostRequests, 0) && !::testing::Test::HasFailure()) hostRequests += every;
  // The update asks the PDM before it writes, and sends the file data before and after the files.
  EXPECT_GE(hostRequests, 3);
  for (int uploads = 0; uploads <= static_cast<int>(kDemoFiles.size()) && !::testing::Test::HasFailure(); ++uploads)
    walkStep(-1, uploads);
}

// One "QktInfo" entry of a relation the service holds; "(none)" when it has no such entry.
std::string LineInfo(const pdmserver::PdmServer& iServer, const std::string& iKey, const std::string& iName) {
  std::string value = "(none)";
  iServer.ReadState([&](const pdmserver::PdmStateView& v) {
    if (const pdmserver::PdmRelation* r = v.state.Relation(iKey))
      for (const auto& [name, text] : r->info)
        if (name == iName) value = text;
  });
  return value;
}

// The drive unit's upload and the read-back after it answered past the time-out, though the PDM
// stored the file with the bolt moved (slow-upload-newsub.qkts). The retry, with quick answers,
// also places a new sub-assembly in the gearbox, whose form the update asks for before it goes
// on: the drive unit's file is not sent again, but the bolt's line still takes the placement of
// the stored model, and the drive unit's row tells that the PDM holds its file.
TEST_F(CadhostDemoRecordTest, ARetryThatAsksForANewPartsFormStillSendsWhatThePdmLacksOfAFileItHolds) {
  ASSERT_TRUE(WriteTextFile(ExMap() + "/A-500.CATProduct", ReadTextFile(kScripts + "/A-500.CATProduct")));
  TSTAnswerDropProxy proxy(m_server.Port(), "Versioning");
  ASSERT_GT(proxy.Port(), 0);
  proxy.HoldInsteadOfDropping();
  proxy.PassFirst(1);  // the read before write of the update
  const std::string script = m_folder.File("transceiver-script");
  ASSERT_TRUE(WriteTextFile(script, "result=D-200|ERROR|the answer of the PDM timed out\n"));
  std::vector<std::string> environment = EnvironmentThrough(proxy.Port());
  for (const char* timeout : {"QKT_SOAP_CONNECT_TIMEOUT=2", "QKT_SOAP_SEND_TIMEOUT=2", "QKT_SOAP_RECV_TIMEOUT=2"})
    environment.push_back(timeout);
  environment.push_back("QKT_TRANSCEIVER_SCRIPT=" + script);
  const PdmFile before = HeldFile(m_server, "D-200");
  DemoShell shell({}, environment, m_folder.Path());
  ASSERT_TRUE(shell.Started());
  const std::string stop = "# the first update is over";
  shell.Type(tst_demo_service::TypedStatements(kScripts + "/slow-upload-newsub.qkts", stop) + stop + "\n");
  ASSERT_TRUE(shell.ReadUntil(stop + "\n")) << shell.Output();
  const std::string first = shell.Output();
  const PdmFile stored = HeldFile(m_server, "D-200");
  ASSERT_NE(stored.date, before.date) << first;
  ASSERT_TRUE(WriteTextFile(script, ""));  // the transfer program answers again
  std::string retry = ReadTextFile(kScripts + "/slow-upload-newsub.qkts");
  shell.Type(retry.substr(retry.find(stop) + stop.size()));
  shell.EndInput();
  EXPECT_EQ(shell.Finish(), 0) << shell.Output();
  const std::string told = shell.Output().substr(first.size());
  // The drive unit's file was sent once; the new sub-assembly reached the PDM.
  EXPECT_EQ(HeldFile(m_server, "D-200").date, stored.date);
  EXPECT_THAT(told, ::testing::Not(::testing::HasSubstr("The file \"A-200.CATProduct\" was uploaded.")));
  EXPECT_THAT(told, ::testing::HasSubstr("The file \"A-500.CATProduct\" was uploaded."));
  // The bolt's line holds the placement of the model the PDM stored, and the row says why the
  // drive unit's file went no second time.
  EXPECT_EQ(LineInfo(m_server, "R-3", "CatiaMatrix41"), "{-25}{20}") << told;
  EXPECT_EQ(LineInfo(m_server, "R-3", "CatiaMatrix42"), "{5.5}{0}");
  EXPECT_THAT(told, ::testing::HasSubstr("The PDM already holds the file \"A-200.CATProduct\" of this exchange map: it "
                                         "was not sent again."));
  ExpectAllSentAndRecorded(m_server, ExMap(), told);
}

}  // namespace cadhost_demo_record_tests
}  // namespace
