// The stateful PDM service, driven through the generated call stubs alone: sequences of
// requests of several users and sessions, each checked by its answers and by the state the
// service holds afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PdmLoginThrottle.h"
#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"
#include "TSTRawSocket.h"
#include "soapH.h"

using pdmserver::PdmServer;
using pdmserver::PdmStatefulOptions;
using pdmserver::PdmStateView;

namespace {
namespace pdm_stateful_tests {

namespace fs = std::filesystem;

const std::map<std::string, std::string> kPasswords = {{"alice", "alice-secret"}, {"bob", "bob-secret"}};

// A users file of alice and bob, readable by its owner only (with a cheaper hash than the
// program's default: the tests log in often).
bool WriteUsers(const std::string& iPath) {
  std::string text = "# test users\n";
  for (const auto& [user, password] : kPasswords) text += pdmserver::PdmUserLine(user, password, 1000) + "\n";
  return WriteTextFile(iPath, text) && ::chmod(iPath.c_str(), 0600) == 0;
}

std::string Request(const std::string& iFunction, const std::string& iBody) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<request customization=\"Test\">\n<function name=\"" + iFunction +
         "\" information=\"-\">" + iBody + "</function></request>";
}
std::string A(const std::string& iName, const std::string& iValue) {
  return "<a name=\"" + iName + "\">" + iValue + "</a>";
}
std::string O(const std::string& iKey, const std::string& iMore = "") { return "<o>" + A("id", iKey) + iMore + "</o>"; }
std::string QueryBody(const std::string& iClass, const std::string& iFilters, bool iCount = false) {
  return std::string(iCount ? "<o onlyCount=\"true\">" : "<o>") + A("itemtype", iClass) + "<d>" + iFilters + "</d></o>";
}
std::string Record(const char* iTag, const std::string& iStatus, const std::string& iClass, const std::string& iKey = "") {
  std::string text = std::string("<") + iTag + " pdmStatus=\"" + iStatus + "\" pdmClass=\"" + iClass + "\" >";
  if (!iKey.empty()) text += "<pdmNode>" + A("itemtype", iClass) + A("id", iKey) + "</pdmNode>";
  return text + "</" + iTag + ">";
}
// A synchronization request of one product group without auxiliary products.
std::string Sync(const std::string& iPartNumber, const std::string& iProps, const std::string& iPart, const std::string& iFile,
                 const std::string& iAux = "", const std::string& iDialog = "") {
  return Request("synchronizePart", "<partNumber>" + iPartNumber + "</partNumber><mainPsnNodeForSync isBom=\"true\"  >" +
                                        "<psnNode modified=\"true\">" + iProps + "</psnNode>" + iPart + iFile +
                                        "</mainPsnNodeForSync><auxPsnNodesForSync>" + iAux +
                                        "</auxPsnNodesForSync><auxDrwNodesForSync></auxDrwNodesForSync>"
                                        "<bomChildPsnNodesForSync></bomChildPsnNodesForSync>"
                                        "<refCatiaFileNodesForSync></refCatiaFileNodesForSync>" +
                                        iDialog);
}
// An auxiliary entry of a synchronization: a product of the part number and its records.
std::string Aux(const std::string& iPartNumber, const std::string& iRecords) {
  return "<auxPsnNodeForSync><psnNode modified=\"true\"><catiaProperties>" + A("CatiaPartNumber", iPartNumber) +
         "</catiaProperties></psnNode>" + iRecords + "</auxPsnNodeForSync>";
}
// An existing main product Q-1 with auxiliary entries, each naming T-2 below it through the
// relation TR-1 with a status.
std::string SyncOfTr1(const std::vector<std::string>& iRelationStatuses) {
  std::string aux;
  for (const std::string& status : iRelationStatuses)
    aux += Aux("T-2", Record("partPdmNodeForSync", "EXISTING", "Part", "T-2") +
                          Record("structRelPdmNodeForSync", status, "Part BOM", "TR-1"));
  return Sync("Q-1", A("CatiaPartNumber", "Q-1"), Record("partPdmNodeForSync", "EXISTING", "Part", "Q-1"), "", aux);
}
// The server method of a create form that asks for the next item number of a class (the class
// of the method and the class argument may differ).
std::string NextNumber(const std::string& iClass, const std::string& iMethodClass = "Part") {
  return Request("dynamicInvoke", "<class_of_method>" + iMethodClass +
                                      "</class_of_method><method_of_class>GetNextItemNumber</method_of_class><input>"
                                      "<argument name=\"itemtype\" type=\"GenericString\">" +
                                      iClass +
                                      "</argument></input><output><argument name=\"sMessage\" type=\"GenericString\">"
                                      "</argument><argument name=\"item_number\" type=\"GenericString\"></argument></output>");
}
// The dialog answer of a cancel.
const char* const kCancel = "<dialogFromUser pdmInfo=\"TRANSACTION_CANCELLED\"><d></d></dialogFromUser>";
// A synchronization of a drawing of an existing part: the part's number, its part record and
// the drawing's record, new to the PDM.
std::string DrawingSync(const std::string& iPartNumber, const std::string& iDrawingFile, const std::string& iDialog = "") {
  return Request("synchronizePart", "<partNumber>" + iPartNumber + "</partNumber><mainPsnNodeForSync isBom=\"true\">" +
                                        Record("partPdmNodeForSync", "EXISTING", "Part", iPartNumber) +
                                        "</mainPsnNodeForSync><auxPsnNodesForSync/><auxDrwNodesForSync><auxDrwNodeForSync>"
                                        "<drwNode><catiaProperties>" +
                                        A("CatiaFileName", iDrawingFile) +
                                        "</catiaProperties></drwNode>" + Record("filePdmNodeForSync", "NOT_IN_PDM", "Drawing") +
                                        "</auxDrwNodeForSync></auxDrwNodesForSync><bomChildPsnNodesForSync/>"
                                        "<refCatiaFileNodesForSync/>" +
                                        iDialog);
}
std::string NewPartSync(const std::string& iPartNumber, const std::string& iDialog = "") {
  return Sync(iPartNumber, A("CatiaPartNumber", iPartNumber) + A("CatiaNomenclature", "Bracket"),
              Record("partPdmNodeForSync", "NOT_IN_PDM", "Part"), Record("filePdmNodeForSync", "NOT_IN_PDM", "CAD Document"),
              "", iDialog);
}

// One request of a sequence: who sends it (a session slot: the user, "#" and a number for a
// further session of that user), through which operation, and what the answer must say.
struct Step {
  std::string who;
  std::string op;  // an operation; "login"/"logout" ("login LANGUAGE": in that language, else "en");
                   // "sleep" (request: milliseconds);
                   // "snapshot" / "unchanged": the saved state is taken / compared
  std::string request;
  std::string expect;         // a text the answer or the fault string holds
  std::string expectNot = {};  // a text it must not hold
  std::function<void(const PdmStateView&)> check = {};
  std::string upload = {};  // bytes of the upload's attachment
};
struct Sequence {
  const char* name;
  std::vector<Step> steps;
  double timeout = 120;
};

std::string UserOf(const std::string& iWho) { return iWho.substr(0, iWho.find('#')); }

class Client {
 public:
  Client() : soap(soap_new1(SOAP_C_UTFSTRING)) {
    soap->socket_flags = MSG_NOSIGNAL;
    soap->connect_timeout = soap->send_timeout = soap->recv_timeout = 10;
  }
  ~Client() {
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  char* Dup(const std::string& iText) { return soap_strdup(soap, iText.c_str()); }

  // Sends one step; the answer's return text, or the fault string. A login is in the language given.
  std::string Send(const std::string& iUrl, const std::string& iOp, const std::string& iSession, const std::string& iUser,
                   const std::string& iText, const std::string& iUpload, std::string* oSession, std::string* oAttachment,
                   const std::string& iLanguage = "en") {
    soap_header(soap);
    soap->header->ns4__sessionID = Dup(iSession);
    soap->header->ns6__ClientID = nullptr;
    int rc = SOAP_OK;
    const char* answer = nullptr;
#define QKT_CALL(NAME)                                                   \
  if (iOp == #NAME) {                                                    \
    _ns1__##NAME in;                                                     \
    in.soap_default(soap);                                               \
    in.system = Dup("Aras");                                             \
    in.request = Dup(iText);                                             \
    _ns1__##NAME##Response out;                                          \
    rc = soap_call___ns3__##NAME(soap, iUrl.c_str(), nullptr, &in, &out); \
    answer = out.NAME##Return;                                           \
  }
    QKT_CALL(query)
    QKT_CALL(expand)
    QKT_CALL(multiExpand)
    QKT_CALL(download)
    QKT_CALL(synchronizePart)
    QKT_CALL(getFilteredModelsForPartSet)
    QKT_CALL(createItem)
    QKT_CALL(updateItem)
#undef QKT_CALL
    if (iOp == "invoke") {
      _ns1__invoke in;
      in.soap_default(soap);
      in.system = Dup("Aras");
      in.functionName = Dup("invoke");
      in.request = Dup(iText);
      _ns1__invokeResponse out;
      rc = soap_call___ns3__invoke(soap, iUrl.c_str(), nullptr, &in, &out);
      answer = out.invokeReturn;
    } else if (iOp == "login") {
      _ns1__login in;
      in.soap_default(soap);
      in.system = Dup("Aras");
      in.user = Dup(iUser);
      in.password = Dup(iText);
      in.arguments = Dup("<request><function name=\"login\"/></request>");
      in.languageID = Dup(iLanguage);
      _ns1__loginResponse out;
      rc = soap_call___ns3__login(soap, iUrl.c_str(), nullptr, &in, &out);
      answer = out.loginReturn;
      if (rc == SOAP_OK && soap->header && soap->header->ns4__sessionID) *oSession = soap->header->ns4__sessionID;
    } else if (iOp == "logout") {
      _ns1__logout in;
      in.soap_default(soap);
      in.system = Dup("Aras");
      _ns1__logoutResponse out;
      rc = soap_call___ns3__logout(soap, iUrl.c_str(), nullptr, &in, &out);
      answer = out.logoutReturn;
    } else if (iOp == "upload") {
      _ns1__upload in;
      in.soap_default(soap);
      in.system = Dup("Aras");
      in.request = Dup(iText);
      in.uploadData = soap_new_ns5__Data(soap);
      in.uploadData->__ptr = reinterpret_cast<unsigned char*>(Dup(iUpload));
      in.uploadData->__size = static_cast<int>(iUpload.size());
      in.uploadData->type = Dup("");
      soap_set_omode(soap, SOAP_ENC_DIME);
      _ns1__uploadResponse out;
      rc = soap_call___ns3__upload(soap, iUrl.c_str(), nullptr, &in, &out);
      soap_clr_omode(soap, SOAP_ENC_DIME);
      answer = out.uploadReturn;
    }
    std::string text;
    if (rc != SOAP_OK) {
      const char** s = soap_faultstring(soap);
      text = std::string("FAULT ") + (s && *s ? *s : "");
    } else {
      text = answer ? answer : "";
      if (oAttachment && soap->dime.list) *oAttachment = std::string(soap->dime.list->ptr, soap->dime.list->size);
    }
    soap_destroy(soap);
    soap_end(soap);
    return text;
  }

  struct soap* soap;
};

const std::string kDataset = PDMSERVER_TEST_DATASET;

// A service of the test dataset, its users file and its state folder.
struct Service {
  explicit Service(double iTimeout, const std::string& iDataset = kDataset) {
    if (!WriteUsers(folder.File("users"))) return;
    PdmStatefulOptions options;
    options.dataset = iDataset;
    options.users = folder.File("users");
    options.stateOut = folder.File("state");
    options.sessionTimeoutSec = iTimeout;
    ok = server.UseDataset(options, &error) && server.Start(0, &error);
  }
  std::string SavedState() const { return ReadTextFile(folder.File("state") + "/state.xml"); }
  TempFolder folder;
  PdmServer server;
  std::string error;
  bool ok = false;
};

const pdmserver::PdmItem& Item(const PdmStateView& v, const std::string& iKey) {
  static const pdmserver::PdmItem none;
  const pdmserver::PdmItem* item = v.state.Item(iKey);
  EXPECT_NE(item, nullptr) << iKey;
  return item ? *item : none;
}

// The left end of a relation; "(none)" when there is no such relation.
std::string LeftEnd(const PdmStateView& v, const std::string& iKey) {
  const pdmserver::PdmRelation* relation = v.state.Relation(iKey);
  return relation ? relation->left : "(none)";
}

// What differs between the files of the store (its "incoming" folder aside) and those the state
// and the open transactions name there; empty when the store holds exactly the files named.
std::string StoreDiffers(const PdmStateView& v) {
  std::set<std::string> named = v.transactionFiles, held;
  for (const pdmserver::PdmItem* item : v.state.SortedItems()) {
    for (const pdmserver::PdmFileVersion& version : item->versions) named.insert(version.path);
    for (const auto& [name, version] : item->derived) named.insert(version.path);
  }
  for (auto it = named.begin(); it != named.end();) it = it->rfind(v.store + "/", 0) == 0 ? std::next(it) : named.erase(it);
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(v.store, ec))
    if (entry.is_regular_file() && entry.path().parent_path() != fs::path(v.store) / "incoming") held.insert(entry.path());
  std::string differs;
  for (const std::string& path : held)
    if (!named.count(path)) differs += "unnamed: " + path + "\n";
  for (const std::string& path : named)
    if (!held.count(path)) differs += "missing: " + path + "\n";
  return differs;
}

void RunSequence(const Sequence& iSequence) {
  Service service(iSequence.timeout);
  ASSERT_TRUE(service.ok) << service.error;
  const std::string url = service.server.Endpoint();
  std::map<std::string, std::string> sessions;
  std::string snapshot;
  Client client;
  for (size_t i = 0; i < iSequence.steps.size(); ++i) {
    const Step& step = iSequence.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.who + " " + step.op);
    if (step.op == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.request)));
      continue;
    }
    if (step.op == "snapshot") {
      snapshot = service.SavedState();
      EXPECT_FALSE(snapshot.empty());
      continue;
    }
    if (step.op == "unchanged") {
      EXPECT_TRUE(service.SavedState() == snapshot) << "the saved state changed";
      continue;
    }
    std::string request = step.request;
    const std::string user = UserOf(step.who);
    const std::string op = step.op.substr(0, step.op.find(' '));
    const std::string language = op == step.op ? "en" : step.op.substr(op.size() + 1);
    if (op == "login" && request.empty()) request = kPasswords.at(user);
    std::string session = sessions.count(step.who) ? sessions[step.who] : "no-such-session";
    std::string attachment;
    const std::string answer = client.Send(url, op, session, user, request, step.upload, &session, &attachment, language);
    if (op == "login") sessions[step.who] = session;
    EXPECT_NE(answer.find(step.expect), std::string::npos) << answer;
    if (!step.expectNot.empty()) {
      EXPECT_EQ(answer.find(step.expectNot), std::string::npos) << answer;
    }
    if (step.op == "download") {
      EXPECT_FALSE(attachment.empty());
    }
    if (step.check) service.server.ReadState(step.check);
    // After every request the store holds exactly the files that the state names.
    service.server.ReadState([](const PdmStateView& v) { EXPECT_EQ(StoreDiffers(v), ""); });
  }
}

std::vector<Sequence> Sequences() {
  const std::string partQuery = Request("query", QueryBody("Part", A("name", "Alpha*")));
  return {
      {"two users want one lock",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"alice", "invoke", Request("checkOut", O("T-2")), "<v name=\"QktIsEditAllowed\">true</v>"},
        {"bob", "invoke", Request("checkOut", O("T-2") + O("Q-2")), "checked out by alice", "<o>",
         [](const PdmStateView& v) {
           EXPECT_EQ(Item(v, "T-2").lockedBy, "alice");
           EXPECT_EQ(Item(v, "Q-2").lockedBy, "");  // refused as a whole
         }},
        {"bob", "invoke", Request("getMetaDataOfObject", O("T-2")), "<v name=\"QktIsCheckedOutBy\">alice</v>",
         "<v name=\"QktIsEditAllowed\">true</v>"},
        {"bob", "invoke", Request("checkOut", O("L-1")), "checked out by carol"}}},

      // A PDM lets every user read an item: another user's lock refuses only what would change
      // it. A file-data request that sends no property, or only the values the item holds, is
      // answered with the item (a refresh asks so); one that changes a value is refused.
      {"another user's lock refuses the file data that change an item, not their read",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"bob", "invoke", Request("checkOut", O("T-1")), "QktIsCheckedOutBy\">bob"},
        {"bob", "invoke",
         Request("updatePdmFileData", O("TD-1", "<catiaProperties>" + A("CatiaDefinition", "Welded") + "</catiaProperties>")),
         "<v name=\"CatiaDefinition\">Welded</v>"},
        {"alice", "snapshot", "", ""},
        {"alice", "invoke", Request("updatePdmFileData", O("TD-1") + O("T-1")), "<a name=\"id\">TD-1</a>",
         "checked out by"},
        {"alice", "invoke",
         Request("updatePdmFileData", O("TD-1", "<catiaProperties>" + A("CatiaDefinition", "Welded") + "</catiaProperties>")),
         "<v name=\"CatiaDefinition\">Welded</v>", "checked out by"},
        {"alice", "invoke",
         Request("updatePdmFileData", O("TD-1", "<catiaProperties>" + A("CatiaDefinition", "Bolted") + "</catiaProperties>")),
         "&quot;TD-1&quot; is checked out by bob"},
        {"alice", "unchanged", "", ""},
        {"alice", "invoke", Request("getMetaDataOfObject", O("TD-1")), "<v name=\"CatiaDefinition\">Welded</v>"}}},

      {"a part's lock covers its CATIA file",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"alice", "invoke", Request("checkOut", O("T-2")), "<a name=\"id\">TD-2</a>", "", [](const PdmStateView& v) {
           EXPECT_EQ(Item(v, "T-2").lockedBy, "alice");
           EXPECT_EQ(Item(v, "TD-2").lockedBy, "alice");
         }},
        {"bob", "invoke", Request("checkOut", O("TD-2")), "checked out by alice"},
        {"bob", "invoke", Request("checkOut", O("TD-1")), "QktIsCheckedOutBy\">bob"},
        {"alice", "invoke", Request("checkOut", O("T-1")), "TD-1&quot; is checked out by bob", "",
         [](const PdmStateView& v) { EXPECT_EQ(Item(v, "T-1").lockedBy, ""); }},
        {"alice", "invoke", Request("checkIn", O("T-2")), "<a name=\"id\">TD-2</a>", "", [](const PdmStateView& v) {
           EXPECT_EQ(Item(v, "T-2").lockedBy, "");
           EXPECT_EQ(Item(v, "TD-2").lockedBy, "");
           EXPECT_EQ(Item(v, "TD-1").lockedBy, "bob");
         }}}},

      {"check-in and upload by a non-holder",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"alice", "invoke", Request("checkOut", O("TD-2")), "QktIsCheckedOutBy\">alice"},
        {"bob", "invoke", Request("checkIn", O("TD-2")), "type=\"ERROR\""},
        {"bob", "upload", Request("upload", O("TD-2", A("QktCreateNewVersion", "true"))), "type=\"ERROR\"", "",
         [](const PdmStateView& v) {
           EXPECT_EQ(Item(v, "TD-2").versions.size(), 1u);
           EXPECT_EQ(Item(v, "TD-2").lockedBy, "alice");
         },
         "bob's bytes"},
        {"alice", "upload", Request("upload", O("TD-2", A("QktCreateNewVersion", "true"))), "<v name=\"QktVersion\">2</v>", "",
         [](const PdmStateView& v) { EXPECT_EQ(ReadTextFile(Item(v, "TD-2").versions.back().path), "alice's bytes"); },
         "alice's bytes"},
        {"alice", "upload", Request("upload", O("TD-2")), "<v name=\"QktVersion\">2</v>", "",
         [](const PdmStateView& v) {
           EXPECT_EQ(ReadTextFile(Item(v, "TD-2").versions.back().path), "replaced");
           // Each new version has its own time, in the form the add-in reads.
           const auto& versions = Item(v, "TD-2").versions;
           EXPECT_EQ(versions.back().lastUpdate.size(), 23u) << versions.back().lastUpdate;
           EXPECT_EQ(versions.back().lastUpdate[10], 'T') << versions.back().lastUpdate;
           if (versions.size() > 1) {
             EXPECT_GT(versions.back().lastUpdate, versions[versions.size() - 2].lastUpdate);
           }
         },
         "replaced"},
        {"alice", "download", Request("download", O("TD-2")), "<v name=\"QktHasFile\">true</v>"},
        {"alice", "invoke", Request("checkIn", O("TD-2")), "QktIsCheckedOutBy\"></v>",
         "", [](const PdmStateView& v) { EXPECT_EQ(Item(v, "TD-2").lockedBy, ""); }}}},

      {"wildcard query, count and no result",
       {{"bob", "login", "", "success=\"true\""},
        {"bob", "query", partQuery, "Alphabet &amp; Co", "Beta"},
        {"bob", "query", partQuery, "<a name=\"id\">Q-1</a>"},
        {"bob", "query", Request("query", QueryBody("Part", A("name", "Alpha*"), true)), "<return>2</return>"},
        {"bob", "query", Request("query", QueryBody("Part", A("name", "*ta") + A("state", ""))), ">Q-2<", "Q-1"},
        {"bob", "query", Request("query", QueryBody("Part", A("name", "Zeta*"))), "<return>NO_OBJECTS_FOUND</return>"},
        {"bob", "query", Request("query", QueryBody("Part", A("item_number", "X-1"))), ">X-1-B<", "id\">X-1<"}}},

      {"revise",
       {{"alice", "login", "", "success=\"true\""},
        // The answer holds the new revision alone and does not make it take the old one's place.
        {"alice", "invoke", Request("revise", O("T-1")), "<a name=\"id\">T-1-B</a>", "QktSupersedes",
         [](const PdmStateView& v) {
           EXPECT_EQ(Item(v, "T-1-B").supersedes, "T-1");
           EXPECT_EQ(Item(v, "T-1").supersededBy, "T-1-B");
           EXPECT_EQ(*Item(v, "T-1-B").Attr("revision"), "B");
           EXPECT_EQ(Item(v, "T-1-B").lockedBy, "alice");
           EXPECT_EQ(Item(v, "TD-1-B").lockedBy, "alice");
           EXPECT_EQ(Item(v, "T-1").lockedBy, "");
           EXPECT_EQ(v.state.RelationsFrom("T-1-B").size(), v.state.RelationsFrom("T-1").size());
           // The CATIA file object is revised with the part and holds a copy of the old file of its
           // own; the old revision keeps its file object and its file.
           std::map<std::string, std::string> files;
           for (const char* part : {"T-1", "T-1-B"})
             for (const std::string& rk : v.state.RelationsFrom(part))
               if (v.state.Relation(rk)->cls == "Part CAD") files[part] = v.state.Relation(rk)->right;
           EXPECT_EQ(files["T-1"], "TD-1");
           EXPECT_EQ(files["T-1-B"], "TD-1-B");
           ASSERT_EQ(Item(v, "TD-1-B").versions.size(), 1u);
           EXPECT_NE(Item(v, "TD-1-B").versions[0].path, Item(v, "TD-1").versions.back().path);
           EXPECT_EQ(ReadTextFile(Item(v, "TD-1-B").versions[0].path), ReadTextFile(Item(v, "TD-1").versions.back().path));
           EXPECT_EQ(Item(v, "TD-1").lockedBy, "");
         }},
        // A file object revised alone has no file yet.
        {"alice", "invoke", Request("revise", O("TD-1-B")), "<v name=\"QktHasFile\">false</v>", "id\">TD-1-B<",
         [](const PdmStateView& v) { EXPECT_TRUE(Item(v, "TD-1-C").versions.empty()); }},
        {"alice", "query", Request("query", QueryBody("Assembly", A("item_number", "T-*"))), ">T-1-B<", "id\">T-1<"},
        {"alice", "invoke", Request("revise", O("T-1")), "not the newest revision"},
        {"alice", "invoke", Request("revise", O("L-1")), "checked out by carol"}}},

      {"delete-newest keeps the last version",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "invoke", Request("delNewestFileOfBusObj", O("TD-1")), "<v name=\"QktVersion\">1</v>", "",
         [](const PdmStateView& v) { EXPECT_EQ(ReadTextFile(Item(v, "TD-1").versions.back().path), "frame version 1\n"); }},
        {"alice", "invoke", Request("delNewestFileOfBusObj", O("TD-1")), "keeps its last file version", "",
         [](const PdmStateView& v) { EXPECT_EQ(Item(v, "TD-1").versions.size(), 1u); }},
        // A version the service stored goes from the store with its delete, and so do the files of
        // an item deleted (every step checks that the store holds exactly the files named).
        {"alice", "invoke", Request("checkOut", O("T-2")), "QktIsCheckedOutBy\">alice"},
        {"alice", "upload", Request("upload", O("TD-2", A("QktCreateNewVersion", "true"))), "<v name=\"QktVersion\">2</v>", "",
         {}, "second"},
        {"alice", "invoke", Request("delNewestFileOfBusObj", O("TD-2")), "<v name=\"QktVersion\">1</v>"},
        {"alice", "upload", Request("upload", O("TD-2", A("QktCreateNewVersion", "true"))), "<v name=\"QktVersion\">2</v>", "",
         {}, "second again"},
        {"alice", "invoke", Request("delete", O("TD-2")), "<objectToDelete>TD-2</objectToDelete>"},
        // An item named twice goes once.
        {"alice", "invoke", Request("delete", O("Q-2") + O("Q-2")), "<objectToDelete>Q-2</objectToDelete></function>", "",
         [](const PdmStateView& v) { EXPECT_EQ(v.state.Item("Q-2"), nullptr); }}}},

      {"idle past the time-out, then a new login",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "query", Request("query", QueryBody("Part", A("name", "Beta"))), ">Q-2<"},
        {"alice", "sleep", "2500", ""},
        {"alice", "query", Request("query", QueryBody("Part", A("name", "Beta"))), "FAULT SESSION_TIMEOUT"},
        {"alice", "synchronizePart", NewPartSync("NP-1"), "<transactionStatus>FAILED_SESSIONTIMEOUT</transactionStatus>"},
        {"alice", "login", "", "success=\"true\""},
        {"alice", "query", Request("query", QueryBody("Part", A("name", "Beta"))), ">Q-2<"}},
       2},

      {"a wrong password and an unknown session",
       {{"alice", "login", "bob-secret", "success=\"false\"", "bob-secret",
         [](const PdmStateView& v) { EXPECT_TRUE(v.sessionsPerUser.empty()); }},
        {"mallory", "login", "x", "success=\"false\""},
        {"alice", "invoke", Request("checkOut", O("T-2")), "FAULT SESSION_TIMEOUT"}}},

      {"one user, two sessions, one lock and one transaction",
       {{"alice#1", "login", "", "success=\"true\""},
        {"alice#2", "login", "", "success=\"true\""},
        {"alice#1", "invoke", Request("checkOut", O("T-1")), "QktIsCheckedOutBy\">alice"},
        {"alice#2", "invoke", Request("updateItem", O("T-1", "<d>" + A("name", "Frame 2") + "</d>")), ">Frame 2<"},
        {"alice#1", "synchronizePart",
         Sync("NA-1", A("CatiaPartNumber", "NA-1"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Assembly"), ""),
         "<dialogToUser pdmClass=\"\">"},
        {"alice#1", "logout", "", "success=\"true\"", "",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.sessionsPerUser.at("alice"), 1);
           EXPECT_EQ(v.transactions.count({"alice", "NA-1"}), 1u);
           EXPECT_EQ(Item(v, "T-1").lockedBy, "alice");
         }},
        {"alice#2", "synchronizePart",
         Sync("NA-1", A("CatiaPartNumber", "NA-1"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Assembly"), "", "",
              "<dialogFromUser pdmInfo=\"\"><d>" + A("name", "Gear rack") + "</d></dialogFromUser>"),
         "<transactionStatus>SUCCEEDED</transactionStatus>", "",
         [](const PdmStateView& v) {
           EXPECT_EQ(*Item(v, "M-1").Attr("name"), "Gear rack");
           EXPECT_TRUE(v.transactions.empty());
         }},
        {"alice#2", "invoke", Request("checkIn", O("T-1")), "QktIsCheckedOutBy\"></v>"},
        {"alice#2", "logout", "", "success=\"true\"", "",
         [](const PdmStateView& v) { EXPECT_EQ(v.sessionsPerUser.count("alice"), 0u); }}}},

      {"a malformed and a refused request leave the saved state",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"alice", "invoke", Request("checkOut", O("T-2")), "QktIsCheckedOutBy\">alice"},
        {"alice", "snapshot", "", ""},
        {"bob", "invoke", "<request><function name=\"checkOut\"><o>", "FAULT pdmserver: malformed request"},
        {"bob", "invoke",
         "<!DOCTYPE r [<!ENTITY x \"xx\">]><request><function name=\"checkIn\">" + O("T-2") + "</function></request>",
         "FAULT pdmserver: malformed request"},
        {"bob", "invoke", Request("checkIn", O("T-2")), "type=\"ERROR\""},
        {"bob", "invoke", Request("revise", O("T-2")), "checked out by alice"},
        {"bob", "invoke", Request("frobnicate", O("T-2")), "FAULT pdmserver: the function \"frobnicate\" is not known"},
        {"alice", "unchanged", "", ""}}},

      // A part number with a brace would split the lists of instances that name the part's
      // instances: the synchronization of that product is refused whole, nothing of it kept, so
      // that no model lists an instance its bill of material does not.
      {"synchronization: a part number with a brace is refused whole",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "snapshot", "", ""},
        {"alice", "synchronizePart", NewPartSync("K}{-{1}"), "holds a brace"},
        {"alice", "synchronizePart",
         Sync("T-2", A("CatiaPartNumber", "K}{-{1}"), Record("partPdmNodeForSync", "EXISTING", "Part", "T-2"),
              Record("filePdmNodeForSync", "EXISTING", "CAD Document", "TD-2")),
         "<transactionStatus>FAILED</transactionStatus>"},
        {"alice", "unchanged", "", ""}}},

      {"synchronization: an existing part takes its CATIA properties",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "synchronizePart",
         Sync("T-2", A("CatiaPartNumber", "T-2") + A("CatiaNomenclature", "Long beam"),
              Record("partPdmNodeForSync", "EXISTING", "Part", "T-2"), Record("filePdmNodeForSync", "EXISTING", "CAD Document", "TD-2")),
         "<transactionStatus>SUCCEEDED</transactionStatus>", "",
         [](const PdmStateView& v) {
           const std::string* nomenclature = nullptr;
           for (const auto& [name, value] : Item(v, "T-2").info)
             if (name == "CatiaNomenclature") nomenclature = &value;
           ASSERT_NE(nomenclature, nullptr);
           EXPECT_EQ(*nomenclature, "Long beam");
         }},
        {"alice", "synchronizePart",
         Sync("Q-1", A("CatiaPartNumber", "Q-1"), Record("partPdmNodeForSync", "EXISTING", "Part", "Q-1"),
              "<filePdmNodeForSync pdmStatus=\"EXISTING\" pdmClass=\"CAD Document\" pdmInfo=\"NOT_RELATED_TO_PART\" >"
              "<pdmNode>" + A("itemtype", "CAD Document") + A("id", "TD-1") + "</pdmNode></filePdmNodeForSync>"),
         "<a name=\"related_relationship\">TD-1</a>", "",
         [](const PdmStateView& v) { EXPECT_EQ(v.state.RelationsTo("TD-1").size(), 2u); }},
        // A part new below the main product's part: a bill-of-material line of one instance.
        {"alice", "synchronizePart",
         Sync("Q-1", A("CatiaPartNumber", "Q-1"), Record("partPdmNodeForSync", "EXISTING", "Part", "Q-1"), "",
              Aux("Q-2", Record("partPdmNodeForSync", "EXISTING", "Part", "Q-2") +
                             Record("structRelPdmNodeForSync", "NOT_IN_PDM", "Part BOM"))),
         "<a name=\"quantity\">1</a>"},
        {"alice", "synchronizePart",
         Sync("T-9", "", Record("partPdmNodeForSync", "EXISTING", "Part", "T-9"), ""),
         "<transactionStatus>FAILED</transactionStatus>"},
        {"alice", "synchronizePart", Sync("L-1", "", Record("partPdmNodeForSync", "EXISTING", "Part", "L-1"), ""),
         "<transactionStatus>FAILED</transactionStatus>"}}},

      {"synchronization: a new file is asked for, then uploaded",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "synchronizePart", NewPartSync("NP-1"), "<catiaFileToUpload>NP-1</catiaFileToUpload>", "SUCCEEDED",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Item("N-1"), nullptr);
           EXPECT_EQ(v.transactions.count({"alice", "NP-1"}), 1u);
         }},
        {"alice", "upload", Request("upload", O("TD-100", A("QktUploadFileName", "NP-1.CATPart"))), "<function name=\"upload\">"},
        {"alice", "synchronizePart",
         Sync("NP-1", A("CatiaPartNumber", "NP-1"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Part"),
              Record("filePdmNodeForSync", "NEW_IN_TRANSACTION", "CAD Document", "TD-100")),
         "<transactionStatus>SUCCEEDED</transactionStatus>", "",
         [](const PdmStateView& v) {
           EXPECT_EQ(*Item(v, "N-1").Attr("item_number"), "NP-1");
           EXPECT_EQ(Item(v, "TD-100").versions.size(), 1u);
           EXPECT_EQ(v.state.RelationsFrom("N-1").size(), 1u);
           EXPECT_TRUE(v.transactions.empty());
         }}}},

      {"synchronization: a new assembly described by the register dialog, its file registered by the client",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "synchronizePart",
         Sync("NA-2", A("CatiaPartNumber", "NA-2"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Assembly"),
              Record("filePdmNodeForSync", "NOT_IN_PDM", "CAD Document")),
         "<dialogToUser pdmClass=\"\"><d><a name=\"name\">New assembly</a>"},
        // The dialog's forms in the product's record: the part's by its class, the file's beside.
        {"alice", "synchronizePart",
         Sync("NA-2", A("CatiaPartNumber", "NA-2"),
              "<d class=\"Assembly\">" + A("name", "Gear stage") + "</d><d class=\"CAD Document\">" + A("name", "x") +
                  "</d>" + Record("partPdmNodeForSync", "NOT_IN_PDM", "Assembly"),
              Record("filePdmNodeForSync", "NOT_IN_PDM", "CAD Document")),
         "<catiaFileToUpload>NA-2</catiaFileToUpload>"},
        {"alice", "createItem",
         Request("createItem", "<o>" + A("itemtype", "CAD Document") + "<d></d><catiaProperties>" +
                                   A("CatiaPartNumber", "NA-2") + A("CatiaFileName", "NA-2.CATProduct") +
                                   "</catiaProperties></o>"),
         "<a name=\"id\">TD-101</a>"},
        {"alice", "synchronizePart",
         Sync("NA-2", A("CatiaPartNumber", "NA-2"), Record("partPdmNodeForSync", "NEW_IN_TRANSACTION", "Assembly", "M-1"),
              Record("filePdmNodeForSync", "NEW_IN_TRANSACTION", "CAD Document", "TD-101")) ,
         "<transactionStatus>SUCCEEDED</transactionStatus>", "TD-100",
         [](const PdmStateView& v) {
           EXPECT_EQ(*Item(v, "M-1").Attr("name"), "Gear stage");
           EXPECT_EQ(v.state.Item("TD-100"), nullptr);  // the file item the transaction had made
           ASSERT_EQ(v.state.RelationsFrom("M-1").size(), 1u);
           EXPECT_EQ(v.state.Relation(*v.state.RelationsFrom("M-1").begin())->right, "TD-101");
         }}}},

      // The relations a transaction queued in a round that waited for an upload are checked when
      // it ends, against the PDM as it is then: one to an item deleted meanwhile, one from an
      // item another user checked out meanwhile. The last round does not name those entries.
      {"synchronization: relations queued in an earlier round meet the PDM as it is at the end",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"alice", "synchronizePart",
         Sync("NP-1", A("CatiaPartNumber", "NP-1"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Part"),
              Record("filePdmNodeForSync", "NOT_IN_PDM", "CAD Document"),
              Aux("Q-2", Record("partPdmNodeForSync", "EXISTING", "Part", "Q-2") +
                             Record("structRelPdmNodeForSync", "NOT_IN_PDM", "Part BOM"))),
         "<catiaFileToUpload>NP-1</catiaFileToUpload>"},
        {"bob", "invoke", Request("delete", O("Q-2")), "<objectToDelete>Q-2</objectToDelete>"},
        {"alice", "upload", Request("upload", O("TD-100")), "<function name=\"upload\">", "", {}, "new part"},
        {"alice", "synchronizePart",
         Sync("NP-1", A("CatiaPartNumber", "NP-1"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Part"),
              Record("filePdmNodeForSync", "NEW_IN_TRANSACTION", "CAD Document", "TD-100")),
         "There is no item &quot;Q-2&quot;.", "SUCCEEDED",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Item("N-1"), nullptr);
           EXPECT_EQ(v.state.Item("TD-100"), nullptr);
           EXPECT_TRUE(v.state.RelationsTo("Q-2").empty());
           EXPECT_TRUE(v.transactions.empty());
         }},
        {"alice", "synchronizePart",
         Sync("NP-2", A("CatiaPartNumber", "NP-2"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Part"),
              Record("filePdmNodeForSync", "NOT_IN_PDM", "CAD Document"),
              Aux("Q-1", Record("partPdmNodeForSync", "EXISTING", "Part", "Q-1") +
                             "<filePdmNodeForSync pdmStatus=\"EXISTING\" pdmClass=\"CAD Document\" "
                             "pdmInfo=\"NOT_RELATED_TO_PART\" ><pdmNode>" +
                             A("itemtype", "CAD Document") + A("id", "TD-2") + "</pdmNode></filePdmNodeForSync>")),
         "<catiaFileToUpload>NP-2</catiaFileToUpload>"},
        {"bob", "invoke", Request("checkOut", O("Q-1")), "<v name=\"QktIsCheckedOutBy\">bob</v>"},
        {"alice", "snapshot", "", ""},
        {"alice", "upload", Request("upload", O("TD-101")), "<function name=\"upload\">", "", {}, "new part"},
        {"alice", "synchronizePart",
         Sync("NP-2", A("CatiaPartNumber", "NP-2"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Part"),
              Record("filePdmNodeForSync", "NEW_IN_TRANSACTION", "CAD Document", "TD-101")),
         "&quot;Q-1&quot; is checked out by bob.", "SUCCEEDED",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.RelationsTo("TD-2").size(), 1u);
           EXPECT_TRUE(v.state.RelationsFrom("Q-1").empty());
           EXPECT_TRUE(v.transactions.empty());
         }},
        {"alice", "unchanged", "", ""}}},

      {"synchronization: cancel keeps nothing",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "synchronizePart", NewPartSync("NP-2"), "<catiaFileToUpload>NP-2</catiaFileToUpload>"},
        {"alice", "upload", Request("upload", O("TD-100")), "<function name=\"upload\">", "", {}, "content"},
        {"alice", "synchronizePart", NewPartSync("NP-2", "<dialogFromUser pdmInfo=\"TRANSACTION_CANCELLED\"><d></d></dialogFromUser>"),
         "<transactionStatus>CANCELLED_BY_USER</transactionStatus>", "",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Item("N-1"), nullptr);
           EXPECT_EQ(v.state.Item("TD-100"), nullptr);
           EXPECT_TRUE(v.transactions.empty());
         }},
        {"bob", "login", "", "success=\"true\""},
        {"bob", "upload", Request("upload", O("TD-100")), "There is no item", "", {}, "content"}}},

      // The client cancels a synchronization whose answer it lost after the PDM carried it out:
      // the answer says that it is kept and what it changed; one more cancel finds nothing.
      {"synchronization: a cancel after it took effect says what the PDM keeps",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "synchronizePart",
         Sync("T-2", A("CatiaPartNumber", "T-2") + A("CatiaNomenclature", "Long beam"),
              Record("partPdmNodeForSync", "EXISTING", "Part", "T-2"), Record("filePdmNodeForSync", "EXISTING", "CAD Document", "TD-2")),
         "<transactionStatus>SUCCEEDED</transactionStatus>"},
        {"alice", "synchronizePart",
         Sync("T-2", A("CatiaPartNumber", "T-2") + A("CatiaNomenclature", "Long beam"),
              Record("partPdmNodeForSync", "EXISTING", "Part", "T-2"), Record("filePdmNodeForSync", "EXISTING", "CAD Document", "TD-2"),
              "", "<dialogFromUser pdmInfo=\"TRANSACTION_CANCELLED\"><d></d></dialogFromUser>"),
         "The synchronization of &quot;T-2&quot; had already been carried out and cannot be cancelled; the PDM keeps "
         "what it changed: T-2.",
         "nothing of it is kept", [](const PdmStateView& v) {
           std::map<std::string, std::string> info(Item(v, "T-2").info.begin(), Item(v, "T-2").info.end());
           EXPECT_EQ(info["CatiaNomenclature"], "Long beam");
         }},
        {"alice", "synchronizePart",
         Sync("T-2", A("CatiaPartNumber", "T-2"), Record("partPdmNodeForSync", "EXISTING", "Part", "T-2"), "", "",
              "<dialogFromUser pdmInfo=\"TRANSACTION_CANCELLED\"><d></d></dialogFromUser>"),
         "No synchronization of &quot;T-2&quot; is in progress; nothing was cancelled.", "nothing of it is kept"}}},

      // File mode: the model TD-2 with the instance T-1.1 of T-1's model below it. Each auxiliary
      // answer carries what the client matches it by (the instance information it sent) and the
      // file object as the auxiliary file record; a cancel after the synchronization took effect
      // without changing an item or a relation says that it changed nothing, naming no empty list.
      {"synchronization in file mode: the auxiliary answers carry instance and file; a cancel names no empty change",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "synchronizePart",
         Sync("T-2", A("CatiaPartNumber", "T-2"), Record("partPdmNodeForSync", "NOT_IN_PDM", "CAD Document"),
              Record("filePdmNodeForSync", "EXISTING", "CAD Document", "TD-2"),
              "<auxPsnNodeForSync><psnNode modified=\"false\"><catiaProperties>" + A("CatiaPartNumber", "T-1") +
                  "</catiaProperties></psnNode><psnInstanceInformation><catiaProperties>" + A("CatiaInstanceName", "T-1.1") +
                  "</catiaProperties></psnInstanceInformation>" +
                  Record("filePdmNodeForSync", "EXISTING", "CAD Document", "TD-1") + "</auxPsnNodeForSync>"),
         "<psnInstanceInformation><catiaProperties>" + A("CatiaInstanceName", "T-1.1") +
             "</catiaProperties></psnInstanceInformation><auxFilePdmNodeForSync pdmStatus=\"EXISTING\" pdmClass=\"CAD "
             "Document\""},
        {"alice", "synchronizePart",
         Sync("T-2", A("CatiaPartNumber", "T-2"), Record("partPdmNodeForSync", "NOT_IN_PDM", "CAD Document"),
              Record("filePdmNodeForSync", "EXISTING", "CAD Document", "TD-2"), "",
              kCancel),
         "The synchronization of &quot;T-2&quot; had already been carried out and cannot be cancelled; it changed "
         "nothing in the PDM.",
         "changed: ."}}},

      // A drawing takes its model's part number, and its synchronization is one of its own: a
      // cancel of the drawing's finds neither the model's that took effect nor keeps the model's
      // answer from a cancel of the model's; the drawing's, once carried out, is named by the
      // drawing's cancel.
      {"synchronization: a drawing's cancel reaches the drawing's synchronization, not its model's",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "synchronizePart",
         Sync("T-2", A("CatiaPartNumber", "T-2"), Record("partPdmNodeForSync", "EXISTING", "Part", "T-2"),
              Record("filePdmNodeForSync", "EXISTING", "CAD Document", "TD-2")),
         "<transactionStatus>SUCCEEDED</transactionStatus>"},
        {"alice", "synchronizePart", DrawingSync("T-2", "T-2.CATDrawing", kCancel),
         "No synchronization of the drawing &quot;T-2.CATDrawing&quot; of &quot;T-2&quot; is in progress; nothing was "
         "cancelled.",
         "carried out"},
        {"alice", "synchronizePart", DrawingSync("T-2", "T-2.CATDrawing"), "<transactionStatus>SUCCEEDED</transactionStatus>"},
        {"alice", "synchronizePart", DrawingSync("T-2", "T-2.CATDrawing", kCancel),
         "The synchronization of the drawing &quot;T-2.CATDrawing&quot; of &quot;T-2&quot; had already been carried out and "
         "cannot be cancelled; the PDM keeps what it changed: ITEM-"},
        {"alice", "synchronizePart",
         Sync("T-2", A("CatiaPartNumber", "T-2"), Record("partPdmNodeForSync", "EXISTING", "Part", "T-2"), "", "", kCancel),
         "The synchronization of &quot;T-2&quot; had already been carried out and cannot be cancelled; the PDM keeps what "
         "it changed: T-2."}}},

      {"synchronization dies with the user's last session",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "synchronizePart", NewPartSync("NP-3"), "WORKING"},
        {"alice", "logout", "", "success=\"true\"", "",
         [](const PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); }}}},

      // The next item number of a class, from the counter new items take their numbers from:
      // every number is handed out once; the class is the class argument's; a class without a
      // counter is refused.
      {"the next item number comes from the class's counter",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "invoke", NextNumber("Part"), "<return>OKAY</return><output><a name=\"item_number\">N-1</a></output>"},
        {"alice", "invoke", NextNumber("Part"), "<output><a name=\"item_number\">N-2</a></output>"},
        {"alice", "createItem", Request("createItem", "<o>" + A("itemtype", "Part") + "<d>" + A("name", "Washer") + "</d></o>"),
         "<a name=\"id\">N-3</a>"},
        {"alice", "invoke", NextNumber("Assembly", "Part"), "<output><a name=\"item_number\">M-1</a></output>"},
        {"alice", "snapshot", "", ""},
        {"alice", "invoke", NextNumber("Drawing"), "There is no item number counter for &quot;Drawing&quot;.", "OKAY"},
        {"alice", "unchanged", "", ""}}},

      // The answer names what left the PDM, for the client to take out of its graph: a relation;
      // a part with the relations at its ends and its CATIA file object unless another item
      // links to that; a part and one of its relations named together, each once. A file object
      // another user holds keeps its part.
      {"a delete answers what it deleted",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"alice", "invoke", Request("delete", "<r>" + A("id", "TR-1") + "</r>"),
         "<function name=\"delete\"><relationToDelete>TR-1</relationToDelete></function>", "<objectToDelete>",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Relation("TR-1"), nullptr);
           EXPECT_NE(v.state.Item("T-2"), nullptr);
         }},
        {"alice", "invoke", Request("createRelation", "<o action=\"createRelation\">" + A("Class", "Part CAD") + A("Left", "Q-1") +
                                                          A("Right", "TD-2") + "</o>"),
         "<a name=\"related_relationship\">TD-2</a>"},
        {"alice", "invoke", Request("delete", O("T-2")),
         "<function name=\"delete\"><objectToDelete>T-2</objectToDelete><relationToDelete>TR-3</relationToDelete></function>", "",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Item("T-2"), nullptr);
           EXPECT_EQ(v.state.Relation("TR-3"), nullptr);
           EXPECT_NE(v.state.Item("TD-2"), nullptr);
         }},
        {"bob", "invoke", Request("checkOut", O("TD-1")), "<v name=\"QktIsCheckedOutBy\">bob</v>"},
        {"alice", "invoke", Request("delete", O("T-1")), "&quot;TD-1&quot; is checked out by bob", "ToDelete",
         [](const PdmStateView& v) { EXPECT_NE(v.state.Item("T-1"), nullptr); }},
        {"bob", "invoke", Request("checkIn", O("TD-1")), "<v name=\"QktIsCheckedOutBy\"></v>"},
        {"alice", "invoke", Request("delete", "<r>" + A("id", "TR-2") + "</r>" + O("T-1")),
         "<objectToDelete>T-1</objectToDelete><objectToDelete>TD-1</objectToDelete><relationToDelete>TR-2</relationToDelete>"
         "</function>",
         "", [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Item("T-1"), nullptr);
           EXPECT_EQ(v.state.Item("TD-1"), nullptr);
           EXPECT_EQ(v.state.Relation("TR-2"), nullptr);
         }},
        // A refused delete names nothing.
        {"alice", "invoke", Request("delete", O("L-1")), "checked out by carol", "ToDelete"}}},

      // Deleting the right end of a relation deletes the relation too: another user's lock on
      // its left item refuses that as it refuses deleting the relation by its name, be it the
      // lock of a part or the one its CATIA file object has with it.
      {"a delete keeps the relations to the item that another user's lock holds",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"bob", "invoke", Request("createRelation", "<o action=\"createRelation\">" + A("Class", "CAD Drawing") + A("Left", "TD-1") +
                                                        A("Right", "Q-2") + "</o>"),
         "<a name=\"id\">REL-1</a>"},
        {"alice", "invoke", Request("checkOut", O("T-1")), "<v name=\"QktIsCheckedOutBy\">alice</v>", "",
         [](const PdmStateView& v) { EXPECT_EQ(Item(v, "TD-1").lockedBy, "alice"); }},
        {"alice", "snapshot", "", ""},
        {"bob", "invoke", Request("delete", "<r>" + A("id", "TR-1") + "</r>"), "&quot;T-1&quot; is checked out by alice", "ToDelete"},
        {"bob", "invoke", Request("delete", O("T-2")), "&quot;T-1&quot; is checked out by alice", "ToDelete",
         [](const PdmStateView& v) {
           EXPECT_EQ(LeftEnd(v, "TR-1"), "T-1");
           EXPECT_NE(v.state.Item("T-2"), nullptr);
           EXPECT_NE(v.state.Item("TD-2"), nullptr);
         }},
        {"bob", "invoke", Request("delete", O("Q-2")), "&quot;TD-1&quot; is checked out by alice", "ToDelete",
         [](const PdmStateView& v) {
           EXPECT_EQ(LeftEnd(v, "REL-1"), "TD-1");
           EXPECT_NE(v.state.Item("Q-2"), nullptr);
         }},
        {"alice", "unchanged", "", ""},
        {"alice", "invoke", Request("checkIn", O("T-1")), "<v name=\"QktIsCheckedOutBy\"></v>"},
        {"bob", "invoke", Request("delete", O("Q-2")),
         "<function name=\"delete\"><objectToDelete>Q-2</objectToDelete><relationToDelete>REL-1</relationToDelete></function>", "",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Item("Q-2"), nullptr);
           EXPECT_EQ(v.state.Relation("REL-1"), nullptr);
         }}}},

      {"items are created, related, promoted, expanded and deleted",
       {{"bob", "login", "", "success=\"true\""},
        {"bob", "createItem", Request("createItem", "<o>" + A("itemtype", "Part") + "<d>" + A("name", "Washer") + "</d></o>"),
         "<a name=\"id\">N-1</a>", "", [](const PdmStateView& v) { EXPECT_EQ(Item(v, "N-1").lockedBy, "bob"); }},
        {"bob", "invoke", Request("createRelation", "<o action=\"createRelation\">" + A("Class", "Part BOM") + A("Left", "T-2") +
                                                        A("Right", "N-1") + "</o>"),
         "<a name=\"source_relationship\">T-2</a>"},
        // The relation made without CATIA takes the placement and the name of its instance.
        {"bob", "invoke",
         Request("updatePdmFileData", "<r>" + A("id", "REL-1") + "<catiaMatrix>" + A("CatiaMatrix41", "5") +
                                          "</catiaMatrix><catiaProperties>" + A("CatiaUnit", "1.0") +
                                          A("CatiaInstanceName", "N-1.1") + "</catiaProperties></r>"),
         "<v name=\"CatiaInstanceName\">N-1.1</v>", "",
         [](const PdmStateView& v) {
           const pdmserver::PdmRelation* r = v.state.Relation("REL-1");
           ASSERT_NE(r, nullptr);
           std::map<std::string, std::string> info(r->info.begin(), r->info.end());
           EXPECT_EQ(info["CatiaMatrix41"], "5");
           EXPECT_EQ(info["CatiaInstanceName"], "N-1.1");
         }},
        {"bob", "expand", Request("expand", O("T-1", "<r>" + A("relationtype", "Part BOM") + "</r>")), ">T-2<", ">N-1<"},
        {"bob", "multiExpand", Request("multiExpand", O("T-1", "<r>" + A("relationtype", "Part BOM") + "</r>")), ">N-1<"},
        {"bob", "invoke", Request("promote", O("N-1")), "<v name=\"QktLifecycleState\">Released</v>"},
        {"bob", "invoke", Request("promote", O("N-1")), "cannot be promoted from &quot;Released&quot;"},
        {"bob", "invoke", Request("execute", O("N-1")), "<return>EXECUTED</return>"},
        // An item for a CATIA file takes the request's CATIA properties, as in a synchronization.
        {"bob", "createItem",
         Request("createItem", "<o>" + A("itemtype", "CAD Document") + "<d></d><catiaProperties>" +
                                   A("CatiaPartNumber", "W-9") + A("CatiaNomenclature", "Washer") +
                                   A("CatiaFileName", "W-9.CATPart") + "</catiaProperties></o>"),
         "<v name=\"CatiaFileName\">W-9.CATPart</v>", "", [](const PdmStateView& v) {
           const pdmserver::PdmItem& item = Item(v, "TD-100");
           EXPECT_EQ(*item.Attr("item_number"), "W-9");
           std::map<std::string, std::string> info(item.info.begin(), item.info.end());
           EXPECT_EQ(info["CatiaNomenclature"], "Washer");
         }},
        {"bob", "invoke", Request("updatePdmFileData", O("T-2", "<catiaProperties>" + A("CatiaDefinition", "IPE 100") +
                                                                  "</catiaProperties>")),
         "<v name=\"CatiaDefinition\">IPE 100</v>"},
        // Used in the structure of T-2, the part goes only with that relation named beside it.
        {"bob", "invoke", Request("delete", O("N-1")), "&quot;N-1&quot; is used in the structure of &quot;T-2&quot;",
         "ToDelete", [](const PdmStateView& v) { EXPECT_NE(v.state.Item("N-1"), nullptr); }},
        {"bob", "invoke", Request("delete", "<r>" + A("id", "REL-1") + "</r>" + O("N-1")), "2 deleted", "",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Item("N-1"), nullptr);
           EXPECT_EQ(v.state.RelationsFrom("T-2").size(), 1u);  // only its file's relation stays
         }},
        {"bob", "invoke", Request("delete", O("L-1")), "checked out by carol"}}},

      {"a drawing is related to the documents its update names, once, and keeps its derived files beside its versions",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        // A new drawing carries its revision for the names of its derived files. (Items without a
        // counter of their class and relations take their keys from one serial.)
        {"alice", "createItem",
         Request("createItem", "<o>" + A("itemtype", "Drawing") + "<d></d><catiaProperties>" +
                                   A("CatiaFileName", "T-2.CATDrawing") + "</catiaProperties></o>"),
         "<v name=\"CatiaRevision\">A</v>"},
        {"alice", "invoke", Request("updatePdmFileData", O("ITEM-1", "<d>" + A("QktLinkTargetKeys", "TD-2|TD-1") + "</d>")),
         "<a name=\"relationtype\">CAD Drawing</a>", "", [](const PdmStateView& v) {
           std::set<std::string> lefts;
           for (const std::string& rk : v.state.RelationsTo("ITEM-1")) lefts.insert(LeftEnd(v, rk));
           EXPECT_EQ(lefts, (std::set<std::string>{"TD-1", "TD-2"}));
         }},
        {"alice", "invoke", Request("updatePdmFileData", O("ITEM-1", "<d>" + A("QktLinkTargetKeys", "TD-2") + "</d>")),
         "<function name=\"updatePdmFileData\">", "CAD Drawing",
         [](const PdmStateView& v) { EXPECT_EQ(v.state.RelationsTo("ITEM-1").size(), 2u); }},
        // A document another user holds, or one the PDM does not know, is refused with all of it.
        {"bob", "invoke", Request("checkOut", O("T-1")), "QktIsCheckedOutBy\">bob"},
        {"alice", "createItem",
         Request("createItem", "<o>" + A("itemtype", "Drawing") + "<d></d><catiaProperties>" +
                                   A("CatiaFileName", "T-1.CATDrawing") + "</catiaProperties></o>"),
         "<a name=\"id\">ITEM-4</a>"},
        {"alice", "snapshot", "", ""},
        {"alice", "invoke", Request("updatePdmFileData", O("ITEM-4", "<d>" + A("QktLinkTargetKeys", "TD-2|TD-1") + "</d>")),
         "&quot;TD-1&quot; is checked out by bob"},
        {"alice", "invoke", Request("updatePdmFileData", O("ITEM-4", "<d>" + A("QktLinkTargetKeys", "TD-9") + "</d>")),
         "There is no item &quot;TD-9&quot;"},
        {"alice", "unchanged", "", ""},
        // The drawing's file is a version; a file of another extension is derived, kept by its name.
        {"alice", "upload", Request("upload", O("ITEM-1", A("QktUploadFileName", "T-2.CATDrawing"))),
         "<v name=\"QktVersion\">1</v>", "", {}, "drawing"},
        {"alice", "upload", Request("upload", O("ITEM-1", A("QktUploadFileName", "T-2-A.pdf"))),
         "<v name=\"QktVersion\">1</v>", "", {}, "first pdf"},
        {"alice", "upload", Request("upload", O("ITEM-1", A("QktUploadFileName", "T-2-A.pdf"))),
         "<v name=\"QktVersion\">1</v>", "",
         [](const PdmStateView& v) {
           const pdmserver::PdmItem& drawing = Item(v, "ITEM-1");
           ASSERT_EQ(drawing.versions.size(), 1u);
           EXPECT_EQ(ReadTextFile(drawing.versions[0].path), "drawing");
           EXPECT_EQ(*drawing.Attr("native_file"), "T-2.CATDrawing");
           ASSERT_EQ(drawing.derived.size(), 1u);
           EXPECT_EQ(drawing.derived[0].first, "T-2-A.pdf");
           EXPECT_EQ(ReadTextFile(drawing.derived[0].second.path), "second pdf");
         },
         "second pdf"}}},

      {"a part's delete takes the drawings of its CATIA file objects that no document staying shows",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "createItem", Request("createItem", "<o>" + A("itemtype", "Part") + "<d>" + A("name", "Gear") + "</d></o>"),
         "<a name=\"id\">N-1</a>"},
        {"alice", "createItem",
         Request("createItem", "<o>" + A("itemtype", "CAD Document") + "<d></d><catiaProperties>" +
                                   A("CatiaFileName", "N-1.CATPart") + "</catiaProperties></o>"),
         "<a name=\"id\">TD-100</a>"},
        {"alice", "invoke", Request("createRelation", "<o action=\"createRelation\">" + A("Class", "Part CAD") +
                                                          A("Left", "N-1") + A("Right", "TD-100") + "</o>"),
         "<a name=\"id\">REL-1</a>"},
        {"alice", "createItem",
         Request("createItem", "<o>" + A("itemtype", "Drawing") + "<d></d><catiaProperties>" +
                                   A("CatiaFileName", "N-1.CATDrawing") + "</catiaProperties></o>"),
         "<a name=\"id\">ITEM-2</a>"},
        {"alice", "createItem",
         Request("createItem", "<o>" + A("itemtype", "Drawing") + "<d></d><catiaProperties>" +
                                   A("CatiaFileName", "Both.CATDrawing") + "</catiaProperties></o>"),
         "<a name=\"id\">ITEM-3</a>"},
        {"alice", "invoke",
         Request("updatePdmFileData", O("ITEM-2", "<d>" + A("QktLinkTargetKeys", "TD-100") + "</d>") +
                                          O("ITEM-3", "<d>" + A("QktLinkTargetKeys", "TD-100|TD-2") + "</d>")),
         "<a name=\"related_relationship\">ITEM-3</a>"},
        {"alice", "invoke", Request("delete", O("N-1")), "<objectToDelete>ITEM-2</objectToDelete>", "ITEM-3</objectToDelete>",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Item("N-1"), nullptr);
           EXPECT_EQ(v.state.Item("TD-100"), nullptr);
           EXPECT_EQ(v.state.Item("ITEM-2"), nullptr);
           ASSERT_NE(v.state.Item("ITEM-3"), nullptr);
           EXPECT_EQ(v.state.RelationsTo("ITEM-3").size(), 1u);  // the one from TD-2
         }}}},

      {"the PDM update stores the placements of relations",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "invoke",
         Request("updatePdmFileData", "<r>" + A("id", "TR-1") + "<catiaMatrix>" + A("CatiaMatrix11", "0") +
                                          A("CatiaMatrix12", "1") + A("CatiaMatrix41", "7.5") + A("CatiaMatrix44", "1") +
                                          "</catiaMatrix><catiaProperties>" + A("CatiaUnit", "1.0") +
                                          A("CatiaInstanceName", "Other.7") + "</catiaProperties></r>"),
         "<v name=\"CatiaMatrix41\">7.5</v>", "",
         [](const PdmStateView& v) {
           const pdmserver::PdmRelation* r = v.state.Relation("TR-1");
           ASSERT_NE(r, nullptr);
           std::map<std::string, std::string> info(r->info.begin(), r->info.end());
           EXPECT_EQ(info["CatiaMatrix12"], "1");
           EXPECT_EQ(info["CatiaUnit"], "1.0");
           EXPECT_EQ(info["CatiaInstanceName"], "T-2.1");  // a name the relation has stays
         }},
        // A relation of one instance updated as one of several, and one the PDM does not hold.
        {"alice", "snapshot", "", ""},
        {"alice", "invoke",
         Request("updatePdmFileData", "<r>" + A("id", "TR-1") + "<catiaMatrix>" + A("CatiaMatrix41", "{1}") +
                                          "</catiaMatrix><catiaProperties>" + A("CatiaMatrixIndices", "{1}") +
                                          "</catiaProperties></r>"),
         "holds one instance, but its update names several"},
        {"alice", "invoke", Request("updatePdmFileData", "<r>" + A("id", "TR-9") + "<catiaMatrix></catiaMatrix></r>"),
         "There is no relation"},
        {"alice", "unchanged", "", ""}}},

      {"synchronization: one relation deleted and moved, relations another user's lock holds, a main part of no status",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"alice", "synchronizePart", SyncOfTr1({"TO_BE_DELETED", "TO_BE_MOVED"}),
         "The relation &quot;TR-1&quot; is to be deleted and to be moved.", "SUCCEEDED",
         [](const PdmStateView& v) { EXPECT_EQ(LeftEnd(v, "TR-1"), "T-1"); }},
        {"alice", "synchronizePart", SyncOfTr1({"TO_BE_MOVED", "TO_BE_DELETED"}), "to be deleted and to be moved", "SUCCEEDED",
         [](const PdmStateView& v) { EXPECT_EQ(LeftEnd(v, "TR-1"), "T-1"); }},
        {"bob", "invoke", Request("checkOut", O("T-1")), "QktIsCheckedOutBy\">bob"},
        {"alice", "synchronizePart", SyncOfTr1({"TO_BE_MOVED"}), "&quot;T-1&quot; is checked out by bob", "SUCCEEDED",
         [](const PdmStateView& v) { EXPECT_EQ(LeftEnd(v, "TR-1"), "T-1"); }},
        {"alice", "synchronizePart", SyncOfTr1({"TO_BE_DELETED"}), "&quot;T-1&quot; is checked out by bob", "SUCCEEDED",
         [](const PdmStateView& v) { EXPECT_NE(v.state.Relation("TR-1"), nullptr); }},
        {"bob", "invoke", Request("checkIn", O("T-1")), "QktIsCheckedOutBy\"></v>"},
        {"alice", "synchronizePart",
         Sync("NOPE", A("CatiaPartNumber", "NOPE"), Record("partPdmNodeForSync", "INVALID", "Part", "NOPE"),
              "<filePdmNodeForSync pdmStatus=\"EXISTING\" pdmClass=\"CAD Document\" pdmInfo=\"NOT_RELATED_TO_PART\" >"
              "<pdmNode>" + A("itemtype", "CAD Document") + A("id", "TD-1") + "</pdmNode></filePdmNodeForSync>"),
         "The main product's part has the status &quot;INVALID&quot;", "SUCCEEDED",
         [](const PdmStateView& v) {
           EXPECT_TRUE(v.state.RelationsFrom("NOPE").empty());
           EXPECT_EQ(v.state.RelationsTo("TD-1").size(), 1u);
         }},
        {"alice", "synchronizePart",
         Sync("Q-1", A("CatiaPartNumber", "Q-1"), Record("partPdmNodeForSync", "EXISTING", "Part", "Q-1"), "",
              Aux("NP-9", Record("partPdmNodeForSync", "INVALID", "Part", "NOPE") +
                              Record("structRelPdmNodeForSync", "NOT_IN_PDM", "Part BOM"))),
         "There is no item &quot;NOPE&quot;", "SUCCEEDED", [](const PdmStateView& v) { EXPECT_TRUE(v.state.RelationsTo("NOPE").empty()); }},
        // With the lock gone the move is carried out.
        {"alice", "synchronizePart", SyncOfTr1({"TO_BE_MOVED"}), "<transactionStatus>SUCCEEDED</transactionStatus>", "",
         [](const PdmStateView& v) { EXPECT_EQ(LeftEnd(v, "TR-1"), "Q-1"); }}}},

      {"where used: an expand from the right end of a relation to its left end",
       {{"bob", "login", "", "success=\"true\""},
        {"bob", "expand",
         Request("expand", O("T-2", A("itemtype", "Part") + "<r>" + A("relationtype", "Part BOM") + A("relationship", "UsedIn") +
                                        A("ExpectedObjectClass", "Assembly") + A("AdditionalInfo", "BOM") + "</r>")),
         "<o><a name=\"id\">T-1</a><a name=\"itemtype\">Assembly</a>"},
        {"bob", "multiExpand",
         Request("multiExpand", O("TD-2", "<r>" + A("relationtype", "") + A("ExpectedObjectClass", "Part") + "</r>")),
         "<o><a name=\"id\">T-1</a>", "TR-2"},
        // The other way the same relation leads nowhere: T-2 has no part below it.
        {"bob", "expand", Request("expand", O("T-2", "<r>" + A("relationtype", "Part BOM") + A("ExpectedObjectClass", "") + "</r>")),
         "<function name=\"expand\"><o>", "TR-1"}}},

      {"sub-parts: added with a rename, removed",

       {{"alice", "login", "", "success=\"true\""},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("T-1") + "<children><o action=\"create\">" + A("id", "Q-2") +
                                            "<catiaMatrix>\n" + A("CatiaMatrix41", "5") + "</catiaMatrix>\n<catiaProperties>" +
                                            A("CatiaInstanceName", "T-2.1") +
                                            "</catiaProperties><r relationType=\"single\"/><d></d></o></children>"),
         "<v name=\"CatiaInstanceName\">Q-2.1</v><v name=\"CatiaMatrix41\">5</v><v name=\"QktKey\">REL-1</v>"
         "<v name=\"OrigCatiaInstanceName\">T-2.1</v>",
         "", [](const PdmStateView& v) { EXPECT_EQ(v.state.RelationsFrom("T-1").size(), 3u); }},
        // Several instances in one relation: names that are empty or taken get the next free ones.
        {"alice", "invoke",
         Request("synchronizeSubParts", O("T-1") + "<children><o action=\"create\">" + A("id", "T-2") + "<catiaProperties>" +
                                            A("CatiaInstanceNames", " {{}{T-2.1}{}}} ") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "<v name=\"CatiaInstanceNames\">{T-2.2}{T-2.3}{T-2.4}</v><v name=\"QktKey\">REL-2</v>"
         "<v name=\"OrigCatiaInstanceNames\">{}{T-2.1}{}</v>"},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("T-1") + "<children><r action=\"delete\" relationType=\"single\">" + A("id", "TR-1") +
                                            "\n</r></children>"),
         ">REL-1<", ">TR-1<", [](const PdmStateView& v) { EXPECT_EQ(v.state.Relation("TR-1"), nullptr); }},
        {"alice", "invoke", Request("synchronizeSubParts", O("T-1") + "<children><r action=\"delete\">" + A("id", "TR-3") + "</r></children>"),
         "is no relation below"}}},

      // An item number is unique in its class (a revision shares its line's number), and so is
      // a file name among the file objects of a class: a second create of either is refused
      // with the reason and keeps nothing of its request, be it a synchronization (when it
      // starts, or when it ends after another user's took the number meanwhile), a createItem,
      // an updateItem or an upload. The counter of new numbers passes the numbers taken.
      {"an item number is unique in its class",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"alice", "synchronizePart", NewPartSync("NP-1"), "<catiaFileToUpload>NP-1</catiaFileToUpload>"},
        {"bob", "synchronizePart", NewPartSync("NP-1"), "<catiaFileToUpload>NP-1</catiaFileToUpload>"},
        {"alice", "upload", Request("upload", O("TD-100")), "<function name=\"upload\">", "", {}, "alice's bracket"},
        {"bob", "upload", Request("upload", O("TD-101")), "<function name=\"upload\">", "", {}, "bob's bracket"},
        {"alice", "synchronizePart",
         Sync("NP-1", A("CatiaPartNumber", "NP-1"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Part"),
              Record("filePdmNodeForSync", "NEW_IN_TRANSACTION", "CAD Document", "TD-100")),
         "<transactionStatus>SUCCEEDED</transactionStatus>"},
        {"bob", "invoke", Request("checkOut", O("Q-1")), "QktIsCheckedOutBy\">bob"},
        {"alice", "snapshot", "", ""},
        {"bob", "synchronizePart",
         Sync("NP-1", A("CatiaPartNumber", "NP-1"), Record("partPdmNodeForSync", "NOT_IN_PDM", "Part"),
              Record("filePdmNodeForSync", "NEW_IN_TRANSACTION", "CAD Document", "TD-101")),
         "The item number &quot;NP-1&quot; is taken in the class &quot;Part&quot; by &quot;N-1&quot;: an item number is "
         "unique in its class.",
         "SUCCEEDED", [](const PdmStateView& v) { EXPECT_TRUE(v.transactions.empty()); }},
        {"bob", "synchronizePart", NewPartSync("NP-1"), "<transactionStatus>FAILED</transactionStatus>", "catiaFileToUpload",
         [](const PdmStateView& v) {
           EXPECT_EQ(v.state.Match("Part", "item_number", "NP-1").size(), 1u);
           EXPECT_EQ(v.state.Match("CAD Document", "item_number", "NP-1").size(), 1u);
           EXPECT_TRUE(v.transactions.empty());
         }},
        {"bob", "createItem", Request("createItem", "<o>" + A("itemtype", "Part") + "<d>" + A("item_number", "T-2") + "</d></o>"),
         "The item number &quot;T-2&quot; is taken in the class &quot;Part&quot; by &quot;T-2&quot;", "<o>"},
        {"bob", "createItem",
         Request("createItem", "<o>" + A("itemtype", "CAD Document") + "<d></d><catiaProperties>" + A("CatiaPartNumber", "W-9") +
                                   A("CatiaFileName", "T-2.CATPart") + "</catiaProperties></o>"),
         "The file name &quot;T-2.CATPart&quot; is taken in the class &quot;CAD Document&quot; by &quot;TD-2&quot;", "<o>"},
        {"bob", "updateItem", Request("updateItem", O("Q-1", "<d>" + A("item_number", "Q-2") + "</d>")),
         "The item number &quot;Q-2&quot; is taken", "<o>"},
        {"alice", "unchanged", "", ""},
        // A number of another class, and the item's own number, are free for it.
        {"bob", "updateItem", Request("updateItem", O("Q-1", "<d>" + A("item_number", "Q-1") + A("name", "Alpha 2") + "</d>")),
         ">Alpha 2<"},
        {"bob", "createItem", Request("createItem", "<o>" + A("itemtype", "Part") + "<d>" + A("item_number", "N-4") + "</d></o>"),
         "<a name=\"id\">N-3</a>"},
        {"bob", "createItem", Request("createItem", "<o>" + A("itemtype", "Part") + "<d>" + A("name", "Nut") + "</d></o>"),
         "<a name=\"id\">N-5</a>"},
        {"bob", "createItem", Request("createItem", "<o>" + A("itemtype", "Assembly") + "<d>" + A("item_number", "T-2") + "</d></o>"),
         "<a name=\"id\">M-1</a>"}}},

      // New items of one synchronization are held to the same rule among each other: two new
      // assemblies that their forms give one number, or two new parts of one CATIA file name,
      // fail the synchronization, which makes none of its items.
      {"an item number is unique among the new items of one synchronization",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "snapshot", "", ""},
        {"alice", "synchronizePart",
         Sync("NA-3", A("CatiaPartNumber", "NA-3"),
              "<d class=\"Assembly\">" + A("item_number", "A-DUP") + "</d>" +
                  Record("partPdmNodeForSync", "NOT_IN_PDM", "Assembly"),
              "",
              "<auxPsnNodeForSync><d class=\"Assembly\">" + A("item_number", "A-DUP") +
                  "</d><psnNode><catiaProperties>" + A("CatiaPartNumber", "NA-4") + "</catiaProperties></psnNode>" +
                  Record("partPdmNodeForSync", "NOT_IN_PDM", "Assembly") +
                  Record("structRelPdmNodeForSync", "NOT_IN_PDM", "Part BOM") + "</auxPsnNodeForSync>"),
         "The item number &quot;A-DUP&quot; is given twice in the class &quot;Assembly&quot; by one synchronization "
         "(&quot;M-1&quot; has it too): an item number is unique in its class.",
         "SUCCEEDED", [](const PdmStateView& v) {
           EXPECT_TRUE(v.state.Match("Assembly", "item_number", "A-DUP").empty());
           EXPECT_TRUE(v.transactions.empty());
         }},
        {"alice", "synchronizePart",
         Sync("NP-5", A("CatiaPartNumber", "NP-5") + A("CatiaFileName", "Bracket.CATPart"),
              Record("partPdmNodeForSync", "NOT_IN_PDM", "Part"), Record("filePdmNodeForSync", "NOT_IN_PDM", "CAD Document"),
              "<auxPsnNodeForSync><psnNode><catiaProperties>" + A("CatiaPartNumber", "NP-6") +
                  A("CatiaFileName", "Bracket.CATPart") + "</catiaProperties></psnNode>" +
                  Record("partPdmNodeForSync", "NOT_IN_PDM", "Part") +
                  Record("filePdmNodeForSync", "NOT_IN_PDM", "CAD Document") +
                  Record("structRelPdmNodeForSync", "NOT_IN_PDM", "Part BOM") + "</auxPsnNodeForSync>"),
         "The file name &quot;Bracket.CATPart&quot; is given twice in the class &quot;CAD Document&quot; by one "
         "synchronization (&quot;TD-100&quot; has it too): a file name is unique among the file objects of a class.",
         "catiaFileToUpload", [](const PdmStateView& v) {
           EXPECT_TRUE(v.state.Match("CAD Document", "native_file", "Bracket.CATPart").empty());
           EXPECT_TRUE(v.state.Match("Part", "item_number", "NP-5").empty());
           EXPECT_TRUE(v.transactions.empty());
         }},
        {"alice", "unchanged", "", ""}}},

      // A relation of several holds one unit for all its placements: a placement update or new
      // instances in another unit (the add-in's millimetres) bring the whole line into that unit.
      {"sub-parts: a line in inches takes placements and instances in millimetres",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-2") + "<catiaMatrix>" +
                                            A("CatiaMatrix41", "{1}{2}") + A("CatiaMatrix43", "{0.5}{}") +
                                            "</catiaMatrix><catiaProperties>" + A("CatiaUnit", "25.4") +
                                            A("CatiaInstanceNames", "{Q-2.1}{Q-2.2}") + A("CatiaMatrixIndices", "{-1}{-1}") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "<v name=\"CatiaUnit\">25.4</v>"},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-3") + "<catiaMatrix>" +
                                            A("CatiaMatrix41", "{1}{2}") + "</catiaMatrix><catiaProperties>" +
                                            A("CatiaUnit", "25.4") + A("CatiaInstanceNames", "{Q-3.1}{Q-3.2}") +
                                            A("CatiaMatrixIndices", "{-1}{-1}") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "<v name=\"CatiaUnit\">25.4</v>"},
        // The second instance of Q-2's line moved to 10 mm.
        {"alice", "invoke",
         Request("updatePdmFileData", "<r>" + A("id", "REL-1") + "<catiaMatrix>" + A("CatiaMatrix41", "{10}") +
                                          "</catiaMatrix><catiaProperties>" + A("CatiaUnit", "1.0") +
                                          A("CatiaMatrixIndices", "{2}") + "</catiaProperties></r>"),
         "<v name=\"CatiaMatrix41\">{25.4}{10}</v>", "", [](const PdmStateView& v) {
           const pdmserver::PdmRelation* r = v.state.Relation("REL-1");
           ASSERT_NE(r, nullptr);
           std::map<std::string, std::string> info(r->info.begin(), r->info.end());
           EXPECT_EQ(info["CatiaUnit"], "1.0");
           EXPECT_EQ(info["CatiaMatrix43"], "{12.7}{}");  // rescaled; an instance without a translation keeps none
         }},
        // A third instance of Q-3 at 7 mm, then its first instance moved to 1 mm.
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-3") + "<catiaMatrix>" +
                                            A("CatiaMatrix41", "{7}") + "</catiaMatrix><catiaProperties>" +
                                            A("CatiaUnit", "1.0") + A("CatiaInstanceNames", "{Q-3.3}") +
                                            A("CatiaMatrixIndices", "{-1}") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "<v name=\"CatiaMatrix41\">{25.4}{50.8}{7}</v>", "", [](const PdmStateView& v) {
           const pdmserver::PdmRelation* r = v.state.Relation("REL-2");
           ASSERT_NE(r, nullptr);
           std::map<std::string, std::string> info(r->info.begin(), r->info.end());
           EXPECT_EQ(info["CatiaUnit"], "1.0");
         }},
        {"alice", "invoke",
         Request("updatePdmFileData", "<r>" + A("id", "REL-2") + "<catiaMatrix>" + A("CatiaMatrix41", "{1}") +
                                          "</catiaMatrix><catiaProperties>" + A("CatiaUnit", "1.0") +
                                          A("CatiaMatrixIndices", "{1}") + "</catiaProperties></r>"),
         "<v name=\"CatiaMatrix41\">{1}{50.8}{7}</v>"}}},

      // The first instances of a relation of several below a part make it; it takes a later added
      // instance of its child (its name, the next matrix index, its placement) and loses a deleted
      // one, its quantity counting what it holds; it goes with its last instance. A relation of one
      // instance has the quantity 1.
      {"sub-parts: instances join and leave a relation of several",
       {{"alice", "login", "", "success=\"true\""},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-2") + "<catiaMatrix>" +
                                            A("CatiaMatrix41", "{1}{2}") + "</catiaMatrix><catiaProperties>" +
                                            A("CatiaUnit", "1.0") + A("CatiaInstanceNames", "{Q-2.1}{Q-2.2}") +
                                            A("CatiaMatrixIndices", "{-1}{-1}") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "<v name=\"CatiaMatrixIndices\">{1}{2}</v>", "", [](const PdmStateView& v) {
           ASSERT_EQ(v.state.RelationsFrom("Q-1").size(), 1u);
           const pdmserver::PdmRelation* r = v.state.Relation("REL-1");
           ASSERT_NE(r, nullptr);
           std::map<std::string, std::string> attrs(r->attrs.begin(), r->attrs.end());
           EXPECT_EQ(attrs["quantity"], "2");
         }},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-2") + "<catiaMatrix>" +
                                            A("CatiaMatrix41", "{3}") + "</catiaMatrix><catiaProperties>" +
                                            A("CatiaUnit", "1.0") + A("CatiaInstanceNames", "{Q-2.1}") +
                                            A("CatiaMatrixIndices", "{-1}") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "<v name=\"CatiaInstanceNames\">{Q-2.1}{Q-2.2}{Q-2.3}</v><v name=\"CatiaMatrixIndices\">{1}{2}{3}</v>", "",
         [](const PdmStateView& v) {
           ASSERT_EQ(v.state.RelationsFrom("Q-1").size(), 1u);
           const pdmserver::PdmRelation* r = v.state.Relation("REL-1");
           ASSERT_NE(r, nullptr);
           std::map<std::string, std::string> attrs(r->attrs.begin(), r->attrs.end()), info(r->info.begin(), r->info.end());
           EXPECT_EQ(attrs["quantity"], "3");
           EXPECT_EQ(info["CatiaMatrix41"], "{1}{2}{3}");
           EXPECT_EQ(info["CatiaUnit"], "1.0");
         }},
        {"alice", "invoke", Request("synchronizeSubParts", O("Q-1")), "<v name=\"OrigCatiaInstanceNames\">{Q-2.1}{Q-2.2}{Q-2.3}</v>"},
        {"alice", "snapshot", "", ""},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-2") + "<catiaProperties>" +
                                            A("CatiaInstanceNames", "{Q-2.9}") + A("CatiaMatrixIndices", "{-1}") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "brings no value of &quot;CatiaMatrix41&quot;"},
        // A bill-of-material line whose lists do not hold one item per instance is refused with
        // the reason, be it a new relation of several or instances added to one.
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-3") + "<catiaMatrix>" +
                                            A("CatiaMatrix41", "{1}") + "</catiaMatrix><catiaProperties>" +
                                            A("CatiaInstanceNames", "{Q-3.1}{Q-3.2}") + A("CatiaMatrixIndices", "{-1}{-1}") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "The instances of &quot;Q-3&quot; cannot be added below &quot;Q-1&quot;: the entry &quot;CatiaMatrix41&quot; "
         "lists 1 value for 2 instances.",
         "REL-"},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-2") + "<catiaMatrix>" +
                                            A("CatiaMatrix41", "{5}{6}") + "</catiaMatrix><catiaProperties>" +
                                            A("CatiaInstanceNames", "{Q-2.8}{Q-2.9}") + A("CatiaMatrixIndices", "{-1}") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "the entry &quot;CatiaMatrixIndices&quot; lists 1 value for 2 instances.", "REL-"},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-3") +
                                            "<catiaProperties>" + A("CatiaUnit", "1.0") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o></children>"),
         "they name no instance (&quot;CatiaInstanceNames&quot;).", "REL-"},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><r action=\"delete\" relationType=\"multi\">" + A("id", "REL-1") +
                                            "<catiaProperties>" + A("CatiaInstanceNames", "{Q-2.7}") +
                                            "</catiaProperties></r></children>"),
         "holds no instance &quot;Q-2.7&quot;"},
        {"alice", "unchanged", "", ""},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><r action=\"delete\" relationType=\"multi\">" + A("id", "REL-1") +
                                            "<catiaProperties>" + A("CatiaInstanceNames", "{Q-2.2}") +
                                            A("CatiaMatrixIndices", "{2}") + "</catiaProperties></r></children>"),
         "<v name=\"CatiaInstanceNames\">{Q-2.1}{Q-2.3}</v><v name=\"CatiaMatrixIndices\">{1}{3}</v>", "",
         [](const PdmStateView& v) {
           const pdmserver::PdmRelation* r = v.state.Relation("REL-1");
           ASSERT_NE(r, nullptr);
           std::map<std::string, std::string> attrs(r->attrs.begin(), r->attrs.end()), info(r->info.begin(), r->info.end());
           EXPECT_EQ(attrs["quantity"], "2");
           EXPECT_EQ(info["CatiaMatrix41"], "{1}{3}");
         }},
        // Deleted and added in one request, the name of the instance that left is free again.
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-2") + "<catiaMatrix>" +
                                            A("CatiaMatrix41", "{4}") + "</catiaMatrix><catiaProperties>" +
                                            A("CatiaInstanceNames", "{Q-2.1}") + A("CatiaMatrixIndices", "{-1}") +
                                            "</catiaProperties><r relationType=\"multi\"/><d></d></o>"
                                            "<r action=\"delete\" relationType=\"multi\">" + A("id", "REL-1") +
                                            "<catiaProperties>" + A("CatiaInstanceNames", "{Q-2.1}") +
                                            A("CatiaMatrixIndices", "{1}") + "</catiaProperties></r></children>"),
         "<v name=\"CatiaInstanceNames\">{Q-2.3}{Q-2.1}</v><v name=\"CatiaMatrixIndices\">{3}{4}</v>"},
        // The last two instances go, named as the add-in names several of one relation: with blanks
        // between them; the relation goes with them.
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><r action=\"delete\" relationType=\"multi\">" + A("id", "REL-1") +
                                            "<catiaProperties>" + A("CatiaInstanceNames", "{Q-2.3} {Q-2.1}") +
                                            A("CatiaMatrixIndices", "{3} {4}") + "</catiaProperties></r></children>"),
         "<function name=\"synchronizeSubParts\"><o>", "REL-1",
         [](const PdmStateView& v) { EXPECT_TRUE(v.state.RelationsFrom("Q-1").empty()); }},
        {"alice", "invoke",
         Request("synchronizeSubParts", O("Q-1") + "<children><o action=\"create\">" + A("id", "Q-2") + "<catiaProperties>" +
                                            A("CatiaInstanceName", "Q-2.1") +
                                            "</catiaProperties><r relationType=\"single\"/><d></d></o></children>"),
         "<a name=\"quantity\">1</a>"}}},

      // A date is read as the session's language writes it and stored in one form: alice writes
      // in English, bob in German, each reads every date in the own form, and finds it by it in
      // a query (whole, or with a "*"). A text that is no date of the session's form (the other
      // language's, a day that is none) is refused with the form it needs.
      {"a date is stored in one form and read and written in each session's own",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login de", "", "success=\"true\""},
        {"alice", "invoke", Request("checkOut", O("Q-1")), "QktIsCheckedOutBy\">alice"},
        {"alice", "updateItem", Request("updateItem", O("Q-1", "<d>" + A("due_date", "2027-03-01") + "</d>")),
         "<a name=\"due_date\">2027-03-01</a>", "", [](const PdmStateView& v) {
           EXPECT_EQ(*Item(v, "Q-1").Attr("due_date"), "2027-03-01");
         }},
        {"bob", "invoke", Request("getMetaDataOfObject", O("Q-1")), "<a name=\"due_date\">01.03.2027</a>"},
        {"alice", "invoke", Request("checkIn", O("Q-1")), "QktIsCheckedOutBy\"></v>"},
        {"bob", "invoke", Request("checkOut", O("Q-1")), "QktIsCheckedOutBy\">bob"},
        {"bob", "updateItem", Request("updateItem", O("Q-1", "<d>" + A("due_date", "2027-04-15") + "</d>")),
         "The date &quot;2027-04-15&quot; of &quot;due_date&quot; is no date written DD.MM.YYYY.", "<o>"},
        {"bob", "updateItem", Request("updateItem", O("Q-1", "<d>" + A("due_date", "31.02.2027") + "</d>")),
         "The date &quot;31.02.2027&quot; of &quot;due_date&quot; is no date written DD.MM.YYYY.", "<o>"},
        {"bob", "updateItem", Request("updateItem", O("Q-1", "<d>" + A("due_date", "15.04.2027") + "</d>")),
         "<a name=\"due_date\">15.04.2027</a>", "", [](const PdmStateView& v) {
           EXPECT_EQ(*Item(v, "Q-1").Attr("due_date"), "2027-04-15");
         }},
        {"alice", "query", Request("query", QueryBody("Part", A("due_date", "2027-04-15"))), "<a name=\"due_date\">2027-04-15</a>"},
        {"alice", "query", Request("query", QueryBody("Part", A("due_date", "2027-04-*"))), ">Q-1<"},
        {"bob", "query", Request("query", QueryBody("Part", A("due_date", "15.04.2027") + A("name", "Al*"))),
         "<a name=\"due_date\">15.04.2027</a>"},
        {"bob", "query", Request("query", QueryBody("Part", A("due_date", "*.04.2027"))), ">Q-1<"},
        {"bob", "query", Request("query", QueryBody("Part", A("due_date", "*.05.2027"))), "NO_OBJECTS_FOUND"},
        {"bob", "query", Request("query", QueryBody("Part", A("due_date", "2027-04-15"))), "is no date written DD.MM.YYYY"},
        {"bob", "createItem", Request("createItem", "<o>" + A("itemtype", "Part") + "<d>" + A("due_date", "01.03.2027") + "</d></o>"),
         "<a name=\"id\">N-1</a>", "", [](const PdmStateView& v) { EXPECT_EQ(*Item(v, "N-1").Attr("due_date"), "2027-03-01"); }},
        {"bob", "synchronizePart",
         Sync("NA-5", A("CatiaPartNumber", "NA-5"),
              "<d class=\"Assembly\">" + A("due_date", "30.06.2027") + "</d>" + Record("partPdmNodeForSync", "NOT_IN_PDM", "Assembly"),
              ""),
         "<transactionStatus>SUCCEEDED</transactionStatus>", "",
         [](const PdmStateView& v) { EXPECT_EQ(*Item(v, "M-1").Attr("due_date"), "2027-06-30"); }},
        {"bob", "synchronizePart",
         Sync("NA-6", A("CatiaPartNumber", "NA-6"),
              "<d class=\"Assembly\">" + A("due_date", "2027-06-30") + "</d>" + Record("partPdmNodeForSync", "NOT_IN_PDM", "Assembly"),
              ""),
         "is no date written DD.MM.YYYY", "SUCCEEDED"},
        {"alice", "invoke", Request("getMetaDataOfObject", O("M-1")), "<a name=\"due_date\">2027-06-30</a>"}}},

      // What a user sets of the session information is kept for that user: answered at once, and
      // by every later session of the user; another user keeps the dataset's. A name the session
      // does not hold, an empty value, a language the PDM does not have or a working folder it
      // cannot use refuses the request and keeps nothing of it: the return names the reason, the
      // answer holds the information as it stays.
      {"the session configuration a user sets is kept for that user",
       {{"alice", "login", "", "success=\"true\""},
        {"bob", "login", "", "success=\"true\""},
        {"alice", "invoke",
         Request("setQktSessionConfig", "<o>" + A("Class", "QKTCatPrd") + "<d>" + A("UseBomPartStructure", "false") + "</d></o>"),
         "<a name=\"UseBomPartStructure\">false</a>"},
        {"alice", "invoke",
         Request("setQktSessionConfig", "<o>" + A("Class", "QKTCatPrd") + "<d>" + A("DefaultPdmPartClass", "Assembly") +
                                            A("PdmPartClass", "Part") + "</d></o>"),
         "<return>The session has no setting &quot;PdmPartClass&quot; that a user can set.</return>", "Assembly"},
        {"alice", "invoke",
         Request("setQktSessionConfig", "<o>" + A("Class", "QKTCatPrd") + "<d>" + A("DefaultPdmPartClass", "") + "</d></o>"),
         "<a name=\"DefaultPdmPartClass\">Part</a><a name=\"CATDrawingType\">Drawing</a><a name=\"CatiaDocToDrwRelType\">"
         "CAD Drawing</a></o><return>The session setting &quot;DefaultPdmPartClass&quot; needs a value.</return>"},
        {"alice", "invoke",
         Request("setQktSessionConfig", "<o>" + A("Class", "QKTCatPrd") + "<d>" + A("QktLanguage", "xx-NOT-A-LANGUAGE") +
                                            "</d></o>"),
         "<return>The session setting &quot;QktLanguage&quot; cannot be &quot;xx-NOT-A-LANGUAGE&quot;: the PDM has the "
         "languages en, de.</return>",
         "<a name=\"QktLanguage\">xx"},
        {"alice", "invoke",
         Request("setQktSessionConfig", "<o>" + A("Class", "QKTCatPrd") + "<d>" + A("QktLanguage", "de") +
                                            A("working_directory", "/tmp/pdm-work/../../etc") + "</d></o>"),
         "<return>The session setting &quot;working_directory&quot; cannot be &quot;/tmp/pdm-work/../../etc&quot;: a working "
         "folder is an absolute path without &quot;.&quot; or &quot;..&quot; in it.</return>",
         "<a name=\"QktLanguage\">de"},
        {"alice", "invoke",
         Request("setQktSessionConfig", "<o>" + A("Class", "QKTCatPrd") + "<d>" + A("working_directory", "work") + "</d></o>"),
         "cannot be &quot;work&quot;: a working folder is an absolute path"},
        {"alice", "logout", "", "success=\"true\""},
        {"alice", "login", "", "success=\"true\""},
        {"alice", "invoke", Request("getQktSessionInformation", ""),
         "<a name=\"QktLanguage\">en</a><a name=\"working_directory\">/tmp/pdm-work</a>"
         "<a name=\"UseBomPartStructure\">false</a><a name=\"MultiQuantityRelationAllowed\">true</a>"
         "<a name=\"DefaultPdmPartClass\">Part</a>",
         "", [](const PdmStateView& v) {
           ASSERT_EQ(v.settings.count("alice"), 1u);
           EXPECT_EQ(v.settings.at("alice"), pdmserver::PdmPairs({{"UseBomPartStructure", "false"}}));
         }},
        {"alice", "invoke",
         Request("setQktSessionConfig", "<o>" + A("Class", "QKTCatPrd") + "<d>" + A("QktLanguage", "de") +
                                            A("working_directory", "/srv/pdm work/alice") + "</d></o>"),
         "<a name=\"QktLanguage\">de</a><a name=\"working_directory\">/srv/pdm work/alice</a>"},
        {"bob", "invoke", Request("getQktSessionInformation", ""), "<a name=\"UseBomPartStructure\">true</a>"}}},
  };
}

TEST(PdmStatefulService, AStarInAQueryStandsForAnyTextAndTheRestMustMatch) {
  const std::string longValue = std::string(80000, 'a');
  struct Case {
    std::string text, pattern;
    bool matches;
  } cases[] = {
      {"Alphabet", "Alphabet", true},   {"Alphabet", "Alpha", false},       {"Alphabet", "Alpha*", true},
      {"Alphabet", "*bet", true},       {"Alphabet", "*lph*", true},         {"Alphabet", "A*p*a*t", true},
      {"Alphabet", "A*t*a", false},     {"aXbXc", "*X*X*", true},            {"aXb", "*X*X*", false},
      {"a", "a*a", false},              {"aa", "a*a", true},                 {"", "*", true},
      {"", "", true},                   {"x", "", false},                    {"abcabd", "*abd", true},
      {"abcabd", "a*abd", true},        {"abcab", "a*abd", false},           {"mississippi", "m*iss*iss*ppi", true},
      {"mississippi", "m*iss*iss*iss*", false}, {"x**y", "x**y", true},      {"xy", "x**y", true},
      {longValue, "*" + std::string(40000, 'a') + "b*", false},
      {longValue + "b", "*" + std::string(40000, 'a') + "b", true},
      {longValue, "a*" + std::string(40000, 'a') + "*a", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20) + " / " + c.pattern.substr(0, 20));
    EXPECT_EQ(pdmserver::PdmMatches(c.text, c.pattern), c.matches);
  }
}

// A date written in a form is read to the stored form only when it is a day of the calendar in
// exactly that form; a stored date is written in any form, and what is no stored date stands.
TEST(PdmStatefulService, ADateIsReadInItsFormAndWrittenInAnother) {
  const struct {
    const char *text, *form, *stored;  // stored: null when the text is refused
  } cases[] = {
      {"2027-03-01", "YYYY-MM-DD", "2027-03-01"}, {"01.03.2027", "DD.MM.YYYY", "2027-03-01"},
      {"03/01/2027", "MM/DD/YYYY", "2027-03-01"}, {"29.02.2024", "DD.MM.YYYY", "2024-02-29"},
      {"29.02.2027", "DD.MM.YYYY", nullptr},      {"29.02.1900", "DD.MM.YYYY", nullptr},
      {"29.02.2000", "DD.MM.YYYY", "2000-02-29"}, {"31.04.2027", "DD.MM.YYYY", nullptr},
      {"00.04.2027", "DD.MM.YYYY", nullptr},      {"01.13.2027", "DD.MM.YYYY", nullptr},
      {"1.3.2027", "DD.MM.YYYY", nullptr},        {"2027-03-01", "DD.MM.YYYY", nullptr},
      {"01-03-2027", "DD.MM.YYYY", nullptr},      {"01.03.2027 ", "DD.MM.YYYY", nullptr},
      {"0a.03.2027", "DD.MM.YYYY", nullptr},      {"", "DD.MM.YYYY", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.form);
    std::string stored;
    EXPECT_EQ(pdmserver::PdmReadDate(c.text, c.form, stored), c.stored != nullptr);
    if (!c.stored) continue;
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(pdmserver::PdmWriteDate(stored, c.form), c.text);
  }
  EXPECT_EQ(pdmserver::PdmWriteDate("soon", "DD.MM.YYYY"), "soon");
  for (const char* form : {"YYYY-MM-DD", "DD.MM.YYYY", "YYYYMMDD", "DD MM YYYY"}) EXPECT_TRUE(pdmserver::PdmDateFormOk(form)) << form;
  for (const char* form : {"YY-MM-DD", "DD.MM.YYYY.DD", "DD.MM.YYYYx", "MM.YYYY", ""}) EXPECT_FALSE(pdmserver::PdmDateFormOk(form)) << form;
}

TEST(PdmStatefulService, ARelationIsAddedOnlyBetweenTwoItemsOfTheState) {
  pdmserver::PdmState state{pdmserver::PdmNames()};
  for (const char* key : {"P-1", "P-2"}) {
    pdmserver::PdmItem item;
    item.key = key;
    item.cls = "Part";
    ASSERT_TRUE(state.AddItem(item));
  }
  const struct {
    const char *key, *left, *right;
    bool added;
  } cases[] = {{"R-1", "P-1", "GONE", false}, {"R-2", "GONE", "P-2", false}, {"R-3", "P-1", "P-2", true}, {"R-3", "P-2", "P-1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.left + " -> " + c.right);
    EXPECT_EQ(state.AddRelation(pdmserver::PdmRelation{c.key, "Part BOM", c.left, c.right, {}, {}}), c.added);
  }
  EXPECT_EQ(state.RelationCount(), 1u);
  EXPECT_TRUE(state.RelationsTo("GONE").empty());
  EXPECT_TRUE(state.RelationsFrom("GONE").empty());
  EXPECT_EQ(state.RelationsFrom("P-1"), std::set<std::string>({"R-3"}));
}

TEST(PdmStatefulService, RequestSequencesGiveTheirAnswersAndState) {
  for (const Sequence& sequence : Sequences()) {
    SCOPED_TRACE(sequence.name);
    RunSequence(sequence);
  }
}

}  // namespace pdm_stateful_tests
}  // namespace

namespace {
namespace pdm_stateful_tests {

// A copy of the test dataset in which one file is replaced (or, with an empty path, none).
bool CopyDataset(const std::string& iTarget, const std::string& iFile, const std::string& iText) {
  std::error_code ec;
  fs::copy(kDataset, iTarget, fs::copy_options::recursive, ec);
  if (ec) return false;
  if (iFile.empty()) return true;
  fs::create_directories(fs::path(iTarget + "/" + iFile).parent_path(), ec);
  return WriteTextFile(iTarget + "/" + iFile, iText);
}

const char* const kItemsHead = "<?xml version=\"1.0\"?>\n<items>\n";
std::string Supersedes(const std::string& iKey) {
  return "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktSupersedes\">" + iKey + "</v></a>";
}

TEST(PdmStatefulService, DatasetsAndUsersFilesWithAFaultAreRefusedWithFileAndLine) {
  struct Case {
    const char* name;
    std::string file, text;  // the file of the dataset copy that is replaced
    std::string users;       // the users file's text; empty: alice and bob
    mode_t usersMode;
    std::string message;     // after the copy's folder
  } cases[] = {
      {"an item without key", "items.xml", std::string(kItemsHead) + "<o><a name=\"itemtype\">Part</a></o>\n</items>\n", "", 0600,
       "/items.xml:3: \"id\" is missing or empty"},
      {"a key used twice", "items.xml",
       std::string(kItemsHead) + "<o>" + A("id", "K") + A("itemtype", "Part") + "</o>\n<o>" + A("id", "K") +
           A("itemtype", "Part") + "</o>\n</items>\n",
       "", 0600, "/items.xml:4: the key \"K\" is used twice"},
      {"a key that is no plain name", "items.xml",
       std::string(kItemsHead) + "<o>" + A("id", "../K") + A("itemtype", "Part") + "</o>\n</items>\n", "", 0600,
       "/items.xml:3: the key \"../K\" is not a plain name"},
      {"not well-formed", "items.xml", std::string(kItemsHead) + "<o>\n</x>\n</items>\n", "", 0600,
       "/items.xml:4: Opening and ending tag mismatch"},
      {"a document type", "items.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE items [<!ENTITY e \"x\">]>\n<items/>\n", "", 0600,
       "/items.xml: a document type declaration is not accepted"},
      {"a relation to nowhere", "relations.xml",
       "<?xml version=\"1.0\"?>\n<relations>\n\n<r>" + A("id", "R") + A("relationtype", "Part BOM") +
           A("source_relationship", "T-1") + A("related_relationship", "NOPE") + "</r>\n</relations>\n",
       "", 0600, "/relations.xml:4: the relation \"R\" joins an unknown item"},
      {"a revision chain in a circle", "items.xml",
       std::string(kItemsHead) + "<o>" + A("id", "X") + A("itemtype", "Part") + Supersedes("B") + "</o>\n<o>" + A("id", "B") +
           A("itemtype", "Part") + Supersedes("C") + "</o>\n<o>" + A("id", "C") + A("itemtype", "Part") + Supersedes("B") +
           "</o>\n</items>\n",
       "", 0600, "/items.xml: the revisions of \"B\" supersede each other in a circle"},
      {"an item number that cannot be counted up", "rules.xml",
       "<?xml version=\"1.0\"?>\n<rules>\n  <itemNumber class=\"Part\" prefix=\"N-\" next=\"9223372036854775807\"/>\n</rules>\n", "",
       0600, "/rules.xml:3: \"next\" must be a number from 0 to 999999999999999999"},
      {"a language whose dates have no day", "rules.xml",
       "<?xml version=\"1.0\"?>\n<rules>\n  <language name=\"de\" date=\"MM.YYYY\"/>\n</rules>\n", "", 0600,
       "/rules.xml:3: the date form \"MM.YYYY\" of the language \"de\" needs YYYY, MM and DD once each, between "
       "characters other than letters and digits"},
      {"an unknown rule", "rules.xml", "<?xml version=\"1.0\"?>\n<rules>\n  <magic/>\n</rules>\n", "", 0600,
       "/rules.xml:3: unknown rule \"magic\""},
      {"a file of no item", "files/NOPE/1", "x", "", 0600, "/files/NOPE: no item has the key \"NOPE\""},
      {"a missing version", "files/TD-2/3", "x", "", 0600, "/files/TD-2: version 2 is missing"},
      {"no session information", "session.xml", "<?xml version=\"1.0\"?>\n<session/>\n", "", 0600,
       "/session.xml:2: the document element must be \"o\""},
      {"a users file others may read", "", "", "", 0644, "users: readable by group or others"},
      {"a users file its group may write", "", "", "", 0620, "users: writable by group or others"},
      {"a users file others may write", "", "", "", 0602, "users: writable by group or others"},
      {"a users file group and others may write", "", "", "", 0622, "users: writable by group or others"},
      {"a users file with a bad line", "", "", "# users\nalice plain secret\n", 0600, "users:2: a user line is"},
      {"a users file with a bad hash", "", "", "alice pbkdf2-sha256 10 zz 00\n", 0600, "users:1: the hash of \"alice\""},
      {"a hash that makes every login slow", "", "",
       "alice pbkdf2-sha256 2000000 00ff " + std::string(64, '0') + "\n", 0600,
       "users:1: the hash of \"alice\" takes 2000000 iterations, more than the 1000000 a login may cost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string dataset = folder.File("dataset");
    ASSERT_TRUE(CopyDataset(dataset, c.file, c.text));
    ASSERT_TRUE(c.users.empty() ? WriteUsers(folder.File("users")) : WriteTextFile(folder.File("users"), c.users));
    ASSERT_EQ(::chmod(folder.File("users").c_str(), c.usersMode), 0);
    PdmServer server;
    PdmStatefulOptions options;
    options.dataset = dataset;
    options.users = folder.File("users");
    std::string error;
    EXPECT_FALSE(server.UseDataset(options, &error));
    const std::string where = c.file.empty() ? folder.Path() + "/" : dataset;
    EXPECT_NE(error.find(where + c.message), std::string::npos) << error;
  }
}

// What another SOAP client may send wrong: a body that is no SOAP message, and a SOAP message
// whose request text cannot be read. Both are the client's faults, answered as such, and the
// service goes on.
TEST(PdmStatefulService, WhatIsNoRequestGetsAClientFault) {
  Service service(60);
  ASSERT_TRUE(service.ok) << service.error;
  auto post = [](const std::string& iBody) {
    return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "SOAPAction: \"\"\r\nContent-Length: " + std::to_string(iBody.size()) + "\r\nConnection: close\r\n\r\n" + iBody;
  };
  const std::string envelope =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:ns1=\"service:Vantrell\"><SOAP-ENV:Body><ns1:query><system>Aras</system><request>&lt;request&gt;&lt;function"
      "</request></ns1:query></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  struct Case {
    const char* what;
    std::string body, says;
  } cases[] = {
      {"text", "hello", ""},
      {"a document that is no envelope", "<?xml version=\"1.0\"?><query><request/></query>", ""},
      {"a request text that is no XML", envelope, "pdmserver: malformed request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answer = TSTRawExchange(service.server.Port(), post(c.body));
    EXPECT_NE(answer.find("<faultcode>SOAP-ENV:Client</faultcode>"), std::string::npos) << answer;
    EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
  }
  Client client;
  std::string session;
  EXPECT_NE(client.Send(service.server.Endpoint(), "login", "", "bob", "bob-secret", "", &session, nullptr).find("success=\"true\""),
            std::string::npos);
}

// Sessions of several users, each client keeping its connection alive, change the PDM at the
// same time: every change is answered and carried out.
TEST(PdmStatefulService, ClientsAtTheSameTimeHaveEveryChangeCarriedOut) {
  Service service(60);
  ASSERT_TRUE(service.ok) << service.error;
  const std::string url = service.server.Endpoint();
  size_t relationsBefore = 0;
  service.server.ReadState([&](const PdmStateView& v) { relationsBefore = v.state.RelationCount(); });
  constexpr int kClients = 4;
  constexpr int kChanges = 25;
  std::vector<int> carriedOut(kClients, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      const std::string user = i % 2 ? "bob" : "alice";
      Client client;
      soap_set_mode(client.soap, SOAP_IO_KEEPALIVE);
      std::string session;
      if (client.Send(url, "login", "", user, kPasswords.at(user), "", &session, nullptr).find("success=\"true\"") ==
          std::string::npos)
        return;
      const std::string relate = Request("createRelation", "<o action=\"createRelation\">" + A("Class", "Part BOM") +
                                                               A("Left", "Q-1") + A("Right", "Q-2") + "</o>");
      for (int change = 0; change < kChanges; ++change)
        if (client.Send(url, "invoke", session, "", relate, "", nullptr, nullptr).find("<a name=\"source_relationship\">Q-1</a>") !=
            std::string::npos)
          ++carriedOut[i];
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(carriedOut[i], kChanges) << "client " << i;
  service.server.ReadState([&](const PdmStateView& v) {
    EXPECT_EQ(v.state.RelationCount(), relationsBefore + kClients * kChanges);
    EXPECT_EQ(v.state.RelationsFrom("Q-1").size(), static_cast<size_t>(kClients * kChanges));
  });
}

// Uploads of requests that are refused before their answer leave no file behind, and one
// without a session reaches no disk and is cut off past a small size.
TEST(PdmStatefulService, RefusedUploadsLeaveNothingBehind) {
  Service service(60);
  ASSERT_TRUE(service.ok) << service.error;
  const std::string url = service.server.Endpoint();
  const std::string incoming = service.folder.File("state") + "/files/incoming";
  auto filesArrived = [&] {
    std::error_code ec;
    return std::distance(fs::directory_iterator(incoming, ec), fs::directory_iterator());
  };
  Client client;
  std::string session;
  ASSERT_NE(client.Send(url, "login", "", "alice", "alice-secret", "", &session, nullptr).find("success=\"true\""),
            std::string::npos);
  const std::string upload = Request("upload", O("TD-2", A("QktCreateNewVersion", "true")));
  struct Case {
    const char* what;
    std::string session, request, bytes, answer;
    bool cutOff = false;  // while it arrives: not taken whole and then refused for its session
  } cases[] = {
      {"no session", "", upload, "bytes", "FAULT SESSION_TIMEOUT"},
      {"an unknown session", "no-such-session", upload, "bytes", "FAULT SESSION_TIMEOUT"},
      {"a request that is no XML", session, "<request><function name=\"upload\">", "bytes", "FAULT pdmserver: malformed request"},
      {"an unknown function", session, Request("frobnicate", O("TD-2")), "bytes", "FAULT pdmserver: the function"},
      {"a large upload without a session", "no-such-session", upload, std::string(3u << 20, 'x'), "FAULT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string unused;
    const std::string answer = client.Send(url, "upload", c.session, "alice", c.request, c.bytes, &unused, nullptr);
    EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer.substr(0, 300);
    if (c.cutOff) {
      EXPECT_EQ(answer.find("SESSION_TIMEOUT"), std::string::npos) << answer.substr(0, 300);
    }
    EXPECT_EQ(filesArrived(), 0);
  }
  // An upload in the session is taken, and the service serves on.
  std::string unused;
  EXPECT_NE(client.Send(url, "upload", session, "alice", upload, "bytes", &unused, nullptr).find("type=\"ERROR\""),
            std::string::npos);  // TD-2 is not checked out
  EXPECT_EQ(filesArrived(), 0);
  EXPECT_NE(client.Send(url, "invoke", session, "", Request("checkOut", O("TD-2")), "", nullptr, nullptr).find("alice"),
            std::string::npos);
  EXPECT_NE(client.Send(url, "upload", session, "alice", upload, "bytes", &unused, nullptr).find("<v name=\"QktVersion\">2</v>"),
            std::string::npos);
  service.server.ReadState([](const PdmStateView& v) { EXPECT_EQ(ReadTextFile(Item(v, "TD-2").versions.back().path), "bytes"); });
}

// Alice logs in and begins the synchronization of a new part NP-1, whose file she uploads into
// its transaction; false (with the answer that differs) when a step is not answered so.
::testing::AssertionResult UploadIntoANewPartsSynchronization(Client& ioClient, const std::string& iUrl,
                                                              std::string& oSession) {
  std::string unused;
  const std::string upload = Request("upload", O("TD-100", A("QktUploadFileName", "NP-1.CATPart")));
  const std::string answers[] = {
      ioClient.Send(iUrl, "login", "", "alice", "alice-secret", "", &oSession, nullptr),
      ioClient.Send(iUrl, "synchronizePart", oSession, "", NewPartSync("NP-1"), "", nullptr, nullptr),
      ioClient.Send(iUrl, "upload", oSession, "", upload, "new part", &unused, nullptr)};
  const char* const expected[] = {"success=\"true\"", "<catiaFileToUpload>NP-1</catiaFileToUpload>",
                                  "<function name=\"upload\">"};
  for (size_t i = 0; i < 3; ++i)
    if (answers[i].find(expected[i]) == std::string::npos) return ::testing::AssertionFailure() << answers[i];
  return ::testing::AssertionSuccess();
}

// A request that is refused, undone or cancelled takes what it put into the file store with it:
// the file uploaded for a new item of a synchronization that is then cancelled, and the copy a
// revise made for its new revision when the state cannot be saved.
TEST(PdmStatefulService, WhatARefusedOrCancelledRequestPutIntoTheStoreGoesWithIt) {
  Service service(60);
  ASSERT_TRUE(service.ok) << service.error;
  const std::string url = service.server.Endpoint();
  const std::string state = service.folder.File("state");
  auto storedFiles = [&] {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(state + "/files", ec))
      if (entry.is_regular_file() && entry.path().parent_path().filename() != "incoming") files.push_back(entry.path());
    return files;
  };
  Client client;
  std::string session;
  ASSERT_TRUE(UploadIntoANewPartsSynchronization(client, url, session));
  ASSERT_EQ(storedFiles().size(), 1u);
  EXPECT_NE(client.Send(url, "synchronizePart", session, "",
                        NewPartSync("NP-1", "<dialogFromUser pdmInfo=\"TRANSACTION_CANCELLED\"/>"), "", nullptr, nullptr)
                .find("CANCELLED_BY_USER"),
            std::string::npos);
  EXPECT_TRUE(storedFiles().empty());

  // The state's file cannot be replaced: a folder has its name.
  ASSERT_EQ(std::rename((state + "/state.xml").c_str(), service.folder.File("saved.xml").c_str()), 0);
  ASSERT_EQ(::mkdir((state + "/state.xml").c_str(), 0700), 0);
  const std::string revise = client.Send(url, "invoke", session, "", Request("revise", O("T-1")), "", nullptr, nullptr);
  EXPECT_NE(revise.find("the state cannot be saved"), std::string::npos) << revise;
  EXPECT_TRUE(storedFiles().empty());
  ASSERT_EQ(::rmdir((state + "/state.xml").c_str()), 0);
  // Saved, the revise keeps its copy.
  EXPECT_NE(client.Send(url, "invoke", session, "", Request("revise", O("T-1")), "", nullptr, nullptr).find("T-1-B"),
            std::string::npos);
  EXPECT_EQ(storedFiles().size(), 1u);
}

// A synchronization whose session expires takes its uploaded file out of the store with it, also
// when the request that ends the expired session is a login.
TEST(PdmStatefulService, AnExpiredSynchronizationsFileLeavesTheStoreAtTheNextLogin) {
  Service service(2);
  ASSERT_TRUE(service.ok) << service.error;
  const std::string url = service.server.Endpoint();
  Client client;
  std::string session, unused;
  ASSERT_TRUE(UploadIntoANewPartsSynchronization(client, url, session));
  service.server.ReadState([](const PdmStateView& v) { EXPECT_EQ(v.transactionFiles.size(), 1u); });
  // Bob logs in until one of his logins finds alice's session expired and ends it.
  bool ended = false;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !ended && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_NE(client.Send(url, "login", "", "bob", "bob-secret", "", &unused, nullptr).find("success=\"true\""),
              std::string::npos);
    service.server.ReadState([&](const PdmStateView& v) {
      if (v.sessionsPerUser.count("alice")) return;
      ended = true;
      EXPECT_TRUE(v.transactions.empty());
      EXPECT_TRUE(v.transactionFiles.empty());
      EXPECT_EQ(StoreDiffers(v), "");
    });
  }
  EXPECT_TRUE(ended);
}

// The throttle of the logins of one user name, on a clock of the test's. Guessers in any rhythm,
// from the user's own address with one password again and again or from other addresses with a
// new password each time, however many, get a few checks a minute all together; the user's
// right password is checked at every try all the while from the address he logged in from
// before, and one never used before is refused during the attack, with its wait named.
TEST(PdmStatefulService, LoginTriesOfOneNameAreCheckedAFewAMinuteAndTheUserAlwaysGetsIn) {
  using pdmserver::PdmLoginThrottle;
  using Verdict = PdmLoginThrottle::Verdict;
  using std::chrono::milliseconds;
  const PdmLoginThrottle::Clock::time_point start;
  constexpr int kBudget = PdmLoginThrottle::kGuessesPerMinute;
  const std::string home = "10.0.0.1";  // where the user logged in before
  struct Run {
    const char* what;
    int guessers;       // addresses guessing, each a try every everyMs; one guesser is on the user's own address
    int everyMs;
    int burst;          // tries each time, all in hand before any outcome
    bool samePassword;  // the guessers send one wrong password again and again
    int mostAMinute;    // checked guesses in any minute, all addresses together
  } runs[] = {
      {"the user's own address, one password every 0.5 s", 1, 500, 1, true, 1},
      {"the user's own address, one password in bursts of 32", 1, 3000, 32, true, 32},  // at their first
      {"two other addresses, a new password every 0.2 s", 2, 200, 1, false, kBudget},
      {"twenty other addresses, a new password every 0.5 s", 20, 500, 1, false, kBudget},
      {"a new address at every try, a new password every 0.01 s", 6000, 10, 1, false, kBudget},
      {"a new address at every try, bursts of 32 new passwords every 8.5 s", 100000, 8500, 32, false, kBudget},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    PdmLoginThrottle throttle;
    std::vector<milliseconds> checked;
    int tries = 0;
    bool attacked = false;  // the strangers' checks are used up
    for (milliseconds t{0}; t < std::chrono::minutes(10); t += milliseconds(run.everyMs)) {
      std::vector<PdmLoginThrottle::Claim> inHand;
      for (int b = 0; b < run.burst; ++b) {
        ++tries;
        const std::string address = run.guessers == 1 ? home : "10.1." + std::to_string(tries % run.guessers / 250) + "." +
                                                                     std::to_string(tries % run.guessers % 250);
        const std::string password = run.samePassword ? "guess" : "guess-" + std::to_string(tries);
        PdmLoginThrottle::Claim claim = throttle.Try("x", address, address == home, password, start + t);
        if (claim.verdict() == Verdict::kCheck) inHand.push_back(std::move(claim));
        if (claim.verdict() == Verdict::kBusy) {
          EXPECT_GT(claim.waitMs(), 0);
          EXPECT_LE(claim.waitMs(), 60000);
          attacked = attacked || address != home;
        }
      }
      for (PdmLoginThrottle::Claim& claim : inHand) {
        checked.push_back(t);
        claim.Done(false, start + t);
      }
      // Now and then the user logs in from his address with the right password: it is checked.
      // From a new address it is checked unless the strangers' checks are used up; then it is
      // refused with the wait named.
      if (t.count() % 7000 < run.everyMs) {
        PdmLoginThrottle::Claim own = throttle.Try("x", home, true, "secret", start + t);
        ASSERT_EQ(own.verdict(), Verdict::kCheck) << "at " << t.count() << " ms";
        own.Done(true, start + t);
        PdmLoginThrottle::Claim away = throttle.Try("x", "10.0.2." + std::to_string(t.count() / 1000), false, "secret", start + t);
        if (run.guessers == 1) EXPECT_EQ(away.verdict(), Verdict::kCheck) << "at " << t.count() << " ms";
        if (away.verdict() == Verdict::kBusy) EXPECT_GT(away.waitMs(), 0);
        if (away.verdict() == Verdict::kCheck) away.Done(true, start + t);
      }
    }
    EXPECT_FALSE(checked.empty());
    EXPECT_EQ(attacked, run.guessers > 1);
    for (size_t i = 0; i < checked.size(); ++i) {
      size_t inMinute = 0;
      for (size_t j = i; j < checked.size() && checked[j] - checked[i] < std::chrono::minutes(1); ++j) ++inMinute;
      EXPECT_LE(inMinute, static_cast<size_t>(run.mostAMinute)) << "from " << checked[i].count() << " ms";
    }
  }

  PdmLoginThrottle throttle;
  // The user's own typo: the same wrong password again is known without a check, the right one
  // is checked at once.
  {
    PdmLoginThrottle::Claim typo = throttle.Try("y", home, true, "secert", start);
    ASSERT_EQ(typo.verdict(), Verdict::kCheck);
    typo.Done(false, start);
  }
  EXPECT_EQ(throttle.Try("y", "10.0.0.9", false, "secert", start).verdict(), Verdict::kKnownWrong);
  {
    PdmLoginThrottle::Claim right = throttle.Try("y", home, true, "secret", start);
    ASSERT_EQ(right.verdict(), Verdict::kCheck);
    right.Done(true, start);
  }
  // Checks abandoned without an outcome give their place back: they keep neither the name nor
  // the address waiting.
  for (int i = 0; i < 3 * kBudget; ++i) {
    PdmLoginThrottle::Claim abandoned = throttle.Try("y", "10.0.3.1", false, "try-" + std::to_string(i), start);
    EXPECT_EQ(abandoned.verdict(), Verdict::kCheck) << i;
  }
  // Sessions of one user log in from his place side by side while the strangers' checks are
  // used up.
  for (int i = 0; i < kBudget; ++i) {
    PdmLoginThrottle::Claim guess = throttle.Try("y", "10.0.3." + std::to_string(i), false, "guess-" + std::to_string(i), start);
    ASSERT_EQ(guess.verdict(), Verdict::kCheck) << i;
    guess.Done(false, start);
  }
  EXPECT_EQ(throttle.Try("y", "10.0.4.1", false, "guess-more", start).verdict(), Verdict::kBusy);
  {
    std::vector<PdmLoginThrottle::Claim> sessions;
    for (int i = 0; i < 4; ++i) {
      sessions.push_back(throttle.Try("y", home, true, "secret", start));
      EXPECT_EQ(sessions.back().verdict(), Verdict::kCheck) << i;
    }
    for (PdmLoginThrottle::Claim& session : sessions) session.Done(true, start);
  }
  // A busy place is told how long it waits: until the oldest of the checks is a minute old.
  const PdmLoginThrottle::Claim busy = throttle.Try("y", "10.0.5.1", false, "guess-more", start + milliseconds(20000));
  EXPECT_EQ(busy.verdict(), Verdict::kBusy);
  EXPECT_EQ(busy.waitMs(), 40000);
}

// What the throttle holds is bounded however many addresses and passwords a flood sends, and
// all of it is given back once it ages out.
TEST(PdmStatefulService, TheLoginThrottleHoldsABoundedAmountAndGivesItBack) {
  using pdmserver::PdmLoginThrottle;
  const PdmLoginThrottle::Clock::time_point start;
  PdmLoginThrottle throttle;
  for (int i = 0; i < 20000; ++i) {
    const auto now = start + std::chrono::milliseconds(i);
    PdmLoginThrottle::Claim claim =
        throttle.Try(i % 2 ? "" : "u" + std::to_string(i % 10), "10." + std::to_string(i % 250) + ".0." + std::to_string(i % 7),
                     i % 3 == 0, "guess-" + std::to_string(i), now);
    if (claim.verdict() == PdmLoginThrottle::Verdict::kCheck) claim.Done(false, now);
  }
  const PdmLoginThrottle::Held flooded = throttle.Holding(start + std::chrono::seconds(20));
  EXPECT_LE(flooded.names, 6u);
  EXPECT_LE(flooded.addresses, 6 * PdmLoginThrottle::kMaxAddresses);
  EXPECT_LE(flooded.wrong, 6 * PdmLoginThrottle::kMaxWrong);
  EXPECT_GT(flooded.wrong, 0u);
  const PdmLoginThrottle::Held after = throttle.Holding(start + std::chrono::seconds(20) + PdmLoginThrottle::kWrongMemory);
  EXPECT_EQ(after.names, 0u);
  EXPECT_EQ(after.addresses, 0u);
  EXPECT_EQ(after.wrong, 0u);
}

// Two drawings of one model, as the add-in sends them: both carry the model's number and are
// told apart by their file names; a drawing sent again is the one the PDM holds.
TEST(PdmStatefulService, TheDrawingsOfOneModelShareItsNumberAndAreToldApartByTheirFileNames) {
  Service service(60);
  ASSERT_TRUE(service.ok) << service.error;
  const std::string url = service.server.Endpoint();
  Client client;
  std::string session;
  ASSERT_NE(client.Send(url, "login", "", "alice", "alice-secret", "", &session, nullptr).find("success=\"true\""),
            std::string::npos);
  const std::string done = "<transactionStatus>SUCCEEDED</transactionStatus>";
  auto sync = [&](const std::string& iRequest) { return client.Send(url, "synchronizePart", session, "", iRequest, "", nullptr, nullptr); };
  std::string answer = sync(Sync("T-2", A("CatiaPartNumber", "T-2"), Record("partPdmNodeForSync", "EXISTING", "Part", "T-2"),
                                 Record("filePdmNodeForSync", "EXISTING", "CAD Document", "TD-2")));
  ASSERT_NE(answer.find(done), std::string::npos) << answer;
  for (const char* file : {"T-2.CATDrawing", "T-2-sheets.CATDrawing", "T-2.CATDrawing"}) {
    answer = sync(DrawingSync("T-2", file));
    EXPECT_NE(answer.find(done), std::string::npos) << file << "\n" << answer;
  }
  std::multiset<std::string> drawings;
  service.server.ReadState([&](const PdmStateView& v) {
    for (const std::string& key : v.state.Match("Drawing", "item_number", "T-2"))
      drawings.insert(*v.state.Item(key)->Attr("native_file"));
  });
  EXPECT_EQ(drawings, (std::multiset<std::string>{"T-2-sheets.CATDrawing", "T-2.CATDrawing"}));
  const std::string saved = service.SavedState();
  for (const char* file : {"T-2.CATDrawing", "T-2-sheets.CATDrawing"})
    EXPECT_NE(saved.find(std::string("<a name=\"native_file\">") + file + "</a>"), std::string::npos) << file << "\n" << saved;
}

// A client whose connections come from the address given (a loopback address of its own).
class ClientAt : public Client {
 public:
  explicit ClientAt(const char* iAddress) { soap->client_addr = iAddress; }
};

// Logins through the service. A user logs in from 127.0.0.1, where she logged in before, at every
// try while a guesser there sends a wrong password again and again and others guess from other
// addresses with a new password each time; the guesses are checked a few at a time; from a place
// she never logged in from she is refused meanwhile, told how long to wait; a burst of wrong
// passwords gets few checks; sessions of one user log in side by side; clients that keep failing
// over connections kept alive keep nobody from logging in.
TEST(PdmStatefulService, WrongPasswordsOfOthersKeepNoUserOutAndGuessesAreCheckedAFewAtATime) {
  Service service(60);
  ASSERT_TRUE(service.ok) << service.error;
  const std::string url = service.server.Endpoint();
  auto login = [&](const char* iAddress, const std::string& iUser, const std::string& iPassword) {
    ClientAt client(iAddress);
    std::string session;
    return client.Send(url, "login", "", iUser, iPassword, "", &session, nullptr);
  };
  const std::string wrong = "the user name or the password is wrong";
  const std::string busy = "this user name had too many wrong passwords";
  const std::string in = "success=\"true\"";

  ASSERT_NE(login("127.0.0.1", "alice", "alice-secret").find(in), std::string::npos);
  std::atomic<bool> guessing{true};
  std::atomic<int> checkedGuesses{0}, busyAnswers{0}, sameGuesses{0};
  std::vector<std::thread> guessers;
  // On the user's own address: one wrong password again and again.
  guessers.emplace_back([&] {
    while (guessing) {
      EXPECT_NE(login("127.0.0.1", "alice", "guess").find(wrong), std::string::npos);
      ++sameGuesses;
    }
  });
  // On four other addresses: a new password each time.
  for (int g = 0; g < 4; ++g)
    guessers.emplace_back([&, g] {
      const std::string address = "127.0.0." + std::to_string(2 + g);
      for (int i = 0; guessing; ++i) {
        const std::string answer = login(address.c_str(), "alice", "guess-" + std::to_string(g) + "-" + std::to_string(i));
        EXPECT_EQ(answer.find(in), std::string::npos) << answer;
        if (answer.find(wrong) != std::string::npos) ++checkedGuesses;
        if (answer.find(busy) != std::string::npos) ++busyAnswers;
      }
    });
  const auto started = std::chrono::steady_clock::now();
  // Once the guessers used the name's budget up, and the one on 127.0.0.1 guessed a few times,
  // the user logs in, again and again, from there and from a place he never logged in from.
  for (const auto deadline = started + std::chrono::seconds(60);
       (busyAnswers < 4 || sameGuesses < 3) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  auto stopGuessing = [&] {
    guessing = false;
    for (std::thread& t : guessers) t.join();
  };
  if (busyAnswers < 4) {
    stopGuessing();
    FAIL() << "the guessers were never refused unchecked";
  }
  for (int i = 0; i < 10; ++i) EXPECT_NE(login("127.0.0.1", "alice", "alice-secret").find(in), std::string::npos) << i;
  const std::string away = login("127.0.0.9", "alice", "alice-secret");
  EXPECT_NE(away.find(busy + " lately from places it never logged in from; it is tried again from such a place only in "),
            std::string::npos)
      << away;
  stopGuessing();
  // The guesses with new passwords had the name's checks, for each minute it went on.
  using pdmserver::PdmLoginThrottle;
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LE(checkedGuesses, PdmLoginThrottle::kGuessesPerMinute * (1 + static_cast<int>(minutes)));

  // A burst of new wrong passwords from a new address, while the name's budget is used up: the
  // first is checked, the others are refused unchecked.
  {
    constexpr int kBurst = 32;
    std::vector<std::string> answers(kBurst);
    std::vector<std::thread> threads;
    for (int i = 0; i < kBurst; ++i)
      threads.emplace_back([&, i] { answers[i] = login("127.0.0.7", "alice", "burst-" + std::to_string(i)); });
    for (std::thread& t : threads) t.join();
    int checked = 0;
    for (const std::string& a : answers) {
      checked += a.find(wrong) != std::string::npos;
      EXPECT_EQ(a.find(in), std::string::npos) << a;
    }
    EXPECT_LE(checked, PdmLoginThrottle::kGuessesPerMinute);
  }

  // Sessions of one user log in from one place side by side.
  {
    std::vector<std::string> answers(8);
    std::vector<std::thread> threads;
    for (std::string& a : answers) threads.emplace_back([&] { a = login("127.0.0.1", "alice", "alice-secret"); });
    for (std::thread& t : threads) t.join();
    for (const std::string& a : answers) EXPECT_NE(a.find(in), std::string::npos) << a;
  }

  // Clients failing over 70 connections kept alive, with new passwords.
  auto wrongLogin = [](const std::string& iPassword) {
    const std::string envelope =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
        "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"service:Vantrell\"><SOAP-ENV:Body>"
        "<ns1:login><system>Aras</system><user>bob</user><password>" +
        iPassword +
        "</password><arguments>&lt;request/&gt;</arguments><languageID>en</languageID></ns1:login></SOAP-ENV:Body>"
        "</SOAP-ENV:Envelope>";
    return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
           "SOAPAction: \"\"\r\nConnection: keep-alive\r\nContent-Length: " +
           std::to_string(envelope.size()) + "\r\n\r\n" + envelope;
  };
  TSTHeldConnections held(service.server.Port(), 70, wrongLogin("first"), wrongLogin("next"), 100);
  ASSERT_EQ(held.Connected(), 70);
  // Their failures are under way once the password they send is known to be wrong.
  std::string answer;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       answer.find(wrong) == std::string::npos && std::chrono::steady_clock::now() < deadline;)
    answer = login("127.0.0.8", "bob", "next");
  EXPECT_NE(answer.find(wrong), std::string::npos) << answer;
  EXPECT_NE(login("127.0.0.1", "bob", "bob-secret").find(in), std::string::npos);
  EXPECT_NE(login("127.0.0.1", "alice", "alice-secret").find(in), std::string::npos);
}

// Wrong logins with made-up user names, each new and long: they share the checks of one name
// (a few of them are checked, the others refused unchecked), and the users log in meanwhile.
TEST(PdmStatefulService, MadeUpUserNamesShareTheChecksOfOneName) {
  Service service(60);
  ASSERT_TRUE(service.ok) << service.error;
  const std::string url = service.server.Endpoint();
  const std::string wrong = "the user name or the password is wrong";
  const std::string busy = "this user name had too many wrong passwords";
  int checked = 0, refused = 0;
  for (int i = 0; i < 3 * pdmserver::PdmLoginThrottle::kGuessesPerMinute; ++i) {
    ClientAt client("127.0.0.2");
    std::string session;
    const std::string answer = client.Send(url, "login", "", "nobody-" + std::to_string(i) + std::string(20000, 'n'),
                                           "guess-" + std::to_string(i), "", &session, nullptr);
    checked += answer.find(wrong) != std::string::npos;
    refused += answer.find(busy) != std::string::npos;
  }
  EXPECT_LE(checked, pdmserver::PdmLoginThrottle::kGuessesPerMinute + 1);
  EXPECT_EQ(checked + refused, 3 * pdmserver::PdmLoginThrottle::kGuessesPerMinute);
  ClientAt client("127.0.0.2");
  std::string session;
  EXPECT_NE(client.Send(url, "login", "", "alice", "alice-secret", "", &session, nullptr).find("success=\"true\""),
            std::string::npos);
}

TEST(PdmStatefulService, TheDemoDatasetLoadsAndAnswersItsQuery) {
  Service service(60, PDMSERVER_DEMO_DATASET);
  ASSERT_TRUE(service.ok) << service.error;
  Client client;
  std::string session;
  const std::string url = service.server.Endpoint();
  ASSERT_NE(client.Send(url, "login", "", "alice", "alice-secret", "", &session, nullptr).find("success=\"true\""),
            std::string::npos);
  const std::string answer = client.Send(url, "query", session, "", Request("query", QueryBody("Assembly", A("item_number", "A-*"))),
                                         "", nullptr, nullptr);
  EXPECT_NE(answer.find("<a name=\"id\">A-100</a>"), std::string::npos) << answer;
  EXPECT_NE(answer.find("<a name=\"id\">A-200</a>"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("P-300"), std::string::npos) << answer;
  // The file service it names is itself, at the port it listens on (the dataset names another).
  const std::string information =
      client.Send(url, "invoke", session, "", Request("getQktSessionInformation", ""), "", nullptr, nullptr);
  for (const std::string& target : {A("FileServiceRequestTarget_Protocol", "http"), A("FileServiceRequestTarget_Host", "127.0.0.1"),
                                    A("FileServiceRequestTarget_Port", std::to_string(service.server.Port())),
                                    A("FileServiceRequestTarget_WebAppRoot", "ZORTA")})
    EXPECT_NE(information.find(target), std::string::npos) << target << "\n" << information;
  // The structure below the gearbox, and the models of its parts through the demo's PDM tree
  // (object classes as the add-in writes them, "{ A B }", and as "A|B").
  const std::string expanded = client.Send(url, "multiExpand", session, "",
                                           Request("multiExpand", O("A-100", A("itemtype", "Assembly") + "<r>" +
                                                                                 A("relationtype", "Part BOM") + "</r>")),
                                           "", nullptr, nullptr);
  EXPECT_NE(expanded.find("<v name=\"CatiaInstanceNames\">{P-301.1}{P-301.2}</v>"), std::string::npos) << expanded;
  // A relation also carries the four attributes the add-in names it by in its requests.
  EXPECT_NE(expanded.find("<a name=\"Left\">A-100</a><a name=\"Right\">A-200</a><a name=\"Class1\">Assembly</a>"
                          "<a name=\"Class2\">Assembly</a>"),
            std::string::npos)
      << expanded;
  // Every relation names the classes of its ends also by the schema's attributes for them.
  EXPECT_NE(expanded.find("<a name=\"source_itemtype\">Assembly</a><a name=\"related_itemtype\">Part</a>"),
            std::string::npos)
      << expanded;
  size_t relations = 0, leftClasses = 0;
  for (size_t at = expanded.find("<r>"); at != std::string::npos; at = expanded.find("<r>", at + 1)) ++relations;
  for (size_t at = expanded.find("name=\"source_itemtype\""); at != std::string::npos;
       at = expanded.find("name=\"source_itemtype\"", at + 1))
    ++leftClasses;
  EXPECT_GT(relations, 0u);
  EXPECT_EQ(relations, leftClasses) << expanded;
  const std::string models = client.Send(
      url, "getFilteredModelsForPartSet", session, "",
      Request("getFilteredModelsForPartSet",
              "<partToFileInfo><partToFilePdmTreeInfo pdmTreeName=\"PartStructure\">" + O("A-200", A("itemtype", "Assembly")) +
                  "<pdmTree name=\"PartStructure\"><pdmTreeRel class=\"Part BOM\" direction=\"LEFT_TO_RIGHT\">"
                  "<pdmTreeObj class=\"{ Part Assembly }\"><pdmTreeRel class=\"Part CAD\" direction=\"LEFT_TO_RIGHT\">"
                  "<pdmTreeObj class=\"{ CAD Document CAD Product }\"/></pdmTreeRel></pdmTreeObj></pdmTreeRel>"
                  "<pdmTreeRel class=\"Part CAD\" direction=\"LEFT_TO_RIGHT\"><pdmTreeObj class=\"CAD Document|CAD Product\"/></pdmTreeRel>"
                  "</pdmTree></partToFilePdmTreeInfo></partToFileInfo>"),
      "", nullptr, nullptr);
  for (const char* key : {"A-200", "P-301", "D-200", "D-301", "R-3", "R-11", "R-13"})
    EXPECT_NE(models.find(std::string(">") + key + "<"), std::string::npos) << key << "\n" << models;
  for (const char* key : {"A-100", "D-100", "W-100"})
    EXPECT_EQ(models.find(std::string(">") + key + "<"), std::string::npos) << key << "\n" << models;
  // Each CATIA file names its file object (file name without extension, "/", class): the
  // client keys the files of its session by it.
  for (const char* info : {"<v name=\"QktPdmFileObjInfo\">A-200/CAD Product</v>", "<v name=\"QktPdmFileObjInfo\">P-301/CAD Document</v>"})
    EXPECT_NE(models.find(info), std::string::npos) << info << "\n" << models;
  // A file's number of versions, as the dataset's rules name it.
  EXPECT_NE(models.find("<a name=\"native_file\">A-200.CATProduct</a><a name=\"generation\">1</a>"), std::string::npos) << models;
  // A file's version time in the form the add-in reads ("YYYY-MM-DDTHH:MM:SS.mmm").
  EXPECT_NE(models.find("<v name=\"QktLastUpdate\">2026-01-01T00:00:00.001</v>"), std::string::npos) << models;
  const std::string invoked = client.Send(
      url, "invoke", session, "",
      Request("dynamicInvoke", "<class_of_method>Part</class_of_method><method_of_class>GetWeight</method_of_class>"
                               "<input></input><output><argument name=\"sMessage\" type=\"GenericString\"></argument></output>"),
      "", nullptr, nullptr);
  EXPECT_NE(invoked.find("<return>OKAY</return><output><a name=\"weight\">1.25</a></output>"), std::string::npos) << invoked;
  // The dataset's folder is never written.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(PDMSERVER_DEMO_DATASET, ec))
    EXPECT_FALSE(e.path().filename().string().find(".tmp") != std::string::npos) << e.path();
}

// Runs a program with an argument vector and waits for it (at most 60 s); its exit code.
int RunProgram(std::vector<std::string> iArgs) {
  std::vector<char*> argv;
  for (std::string& a : iArgs) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  for (int i = 0; i < 6000; ++i) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

TEST(PdmStatefulService, TheExternalClientAndTheFileTransceiverWorkAgainstIt) {
  Service service(60, PDMSERVER_DEMO_DATASET);
  ASSERT_TRUE(service.ok) << service.error;
  const std::string url = service.server.Endpoint();
  TempFolder exmap;
  const std::string credentials = "<c><password>alice-secret</password><loginXml>&lt;request/&gt;</loginXml>"
                                  "<system>Aras</system><languageID>en</languageID></c>";
  ASSERT_TRUE(WriteTextFile(exmap.File("QktCftCredentials.xml"), credentials));
  ASSERT_EQ(::chmod(exmap.File("QktCftCredentials.xml").c_str(), 0600), 0);
  auto soapclient = [&](const std::string& iAction, const std::string& iRequest) {
    // The client removes its credentials file once it has read it: a new one for every run.
    EXPECT_TRUE(WriteTextFile(exmap.File("QktCredentials.xml"), credentials));
    EXPECT_EQ(::chmod(exmap.File("QktCredentials.xml").c_str(), 0600), 0);
    EXPECT_TRUE(WriteTextFile(exmap.File("QktRequest.xml"), iRequest));
    return RunProgram({SOAPCLIENT_PROGRAM, iAction, url, "alice", "@QktCredentials.xml", "@QktCredentials.xml", "QktRequest.xml",
                exmap.Path(), "false"});
  };
  auto transceiver = [&](const std::string& iDirection, const std::string& iList) {
    EXPECT_TRUE(WriteTextFile(exmap.File("FilesToTransfer.txt"), iList));
    std::vector<std::string> args{TRANSCEIVER_PROGRAM, iDirection, exmap.Path(), "FilesToTransfer.txt", "alice",
                                  "@QktCftCredentials.xml", "@QktCftCredentials.xml", url, "no", "false", "YES_SINGLE",
                                  "no", "BOM", "", "", ""};
    if (iDirection == "upload") args.insert(args.end(), {"", "V5R21"});
    return RunProgram(args);
  };

  ASSERT_EQ(soapclient("Login", ""), 0) << ReadTextFile(exmap.File("QKTLoginResponse.xml"));
  EXPECT_EQ(soapclient("Query", Request("query", QueryBody("Assembly", A("item_number", "A-*")))), 0);
  EXPECT_NE(ReadTextFile(exmap.File("QKTQueryResponse.xml")).find(">A-200<"), std::string::npos);
  EXPECT_EQ(soapclient("CheckOut", Request("checkOut", O("D-300", A("itemtype", "CAD Document")))), 0);
  EXPECT_NE(ReadTextFile(exmap.File("QKTCheckOutResponse.xml")).find("QktIsCheckedOutBy\">alice"), std::string::npos);

  const std::string path = exmap.File("P-300.CATPart");
  EXPECT_EQ(transceiver("download", "D-300|-|" + path + "||\n\n\n"), 0) << ReadTextFile(exmap.File("cft.log"));
  EXPECT_NE(ReadTextFile(path).find("partNumber=\"P-300\""), std::string::npos);
  ASSERT_TRUE(WriteTextFile(path, "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"P-300\"/></Document>\n"));
  EXPECT_EQ(transceiver("upload", "D-300||" + path + "|-|false\n\n\n"), 0) << ReadTextFile(exmap.File("cft.log"));
  service.server.ReadState([&](const PdmStateView& v) {
    EXPECT_EQ(ReadTextFile(Item(v, "D-300").versions.back().path), ReadTextFile(path));
  });
  // The list's create-new-version and versioning fields: either one true makes a new version,
  // neither replaces the newest.
  struct VersionCase {
    const char* fields;
    size_t versions;
  } versionCases[] = {{"-|false", 1}, {"true|false", 2}, {"-|true", 3}, {"TRUE|-", 4}, {"false|false", 4}};
  for (const VersionCase& vc : versionCases) {
    SCOPED_TRACE(vc.fields);
    EXPECT_EQ(transceiver("upload", "D-300||" + path + "|" + vc.fields + "\n\n\n"), 0) << ReadTextFile(exmap.File("cft.log"));
    service.server.ReadState([&](const PdmStateView& v) { EXPECT_EQ(Item(v, "D-300").versions.size(), vc.versions); });
  }
  EXPECT_EQ(soapclient("Revise", Request("revise", O("P-300", A("itemtype", "Part")))), 0);
  EXPECT_NE(ReadTextFile(exmap.File("QKTReviseResponse.xml")).find("<a name=\"id\">P-300-B</a>"), std::string::npos);
  EXPECT_EQ(soapclient("Logout", ""), 0);
  EXPECT_EQ(soapclient("Query", Request("query", QueryBody("Assembly", ""))), 1);
  EXPECT_NE(ReadTextFile(exmap.File("QKTQueryResponse.xml")).find("SESSION_TIMEOUT"), std::string::npos);
}

}  // namespace pdm_stateful_tests
}  // namespace

namespace {
namespace pdm_stateful_tests {

// A relation's ends are answered under the class attribute names the rules give, besides
// "Class1"/"Class2"; a value a request stored under such a name is not answered a second time.
TEST(PdmStatefulService, RelationsCarryTheirEndClassesUnderTheNamesOfTheRules) {
  TempFolder folder;
  const std::string dataset = folder.File("dataset");
  ASSERT_TRUE(CopyDataset(dataset, "", ""));
  std::string rules = ReadTextFile(dataset + "/rules.xml");
  const std::string names = "state=\"state\"";
  ASSERT_NE(rules.find(names), std::string::npos);
  rules.replace(rules.find(names), names.size(), names + " leftClass=\"lc\" rightClass=\"rc\"");
  ASSERT_TRUE(WriteTextFile(dataset + "/rules.xml", rules));
  Service service(60, dataset);
  ASSERT_TRUE(service.ok) << service.error;
  Client client;
  std::string session;
  const std::string url = service.server.Endpoint();
  ASSERT_NE(client.Send(url, "login", "", "bob", "bob-secret", "", &session, nullptr).find("success=\"true\""), std::string::npos);
  const std::string expanded = client.Send(
      url, "multiExpand", session, "",
      Request("multiExpand", O("T-1", A("itemtype", "Part") + "<r>" + A("relationtype", "Part BOM") + "</r>")), "", nullptr,
      nullptr);
  EXPECT_NE(expanded.find(A("Class1", "Assembly") + A("Class2", "Part") + A("lc", "Assembly") + A("rc", "Part")),
            std::string::npos)
      << expanded;
  EXPECT_EQ(expanded.find("source_itemtype"), std::string::npos) << expanded;
  // A relation made with a class of its ends of its own: the items' classes are answered, once.
  const std::string created = client.Send(
      url, "invoke", session, "",
      Request("createRelation", "<o action=\"createRelation\">" + A("Class", "Part CAD") + A("Left", "T-2") + A("Right", "TD-1") + A("lc", "Other") +
                                    "</o>"),
      "", nullptr, nullptr);
  EXPECT_NE(created.find(A("lc", "Part")), std::string::npos) << created;
  EXPECT_EQ(created.find("name=\"lc\"", created.find("name=\"lc\"") + 1), std::string::npos) << created;
}

TEST(PdmStatefulService, AnswersHoldNoCdataAndNoBlanksOfTheDatasetFiles) {
  TempFolder folder;
  const std::string dataset = folder.File("dataset");
  ASSERT_TRUE(CopyDataset(dataset, "session.xml",
                          "<?xml version=\"1.0\"?>\n<o>\n  <a name=\"Note\"><![CDATA[a <b> & c]]></a>\n  " +
                              A("UseBomPartStructure", "true") + "\n</o>\n"));
  ASSERT_TRUE(WriteTextFile(dataset + "/rules.xml",
                            "<?xml version=\"1.0\"?>\n<rules>\n  <method class=\"Part\" name=\"M\">\n    "
                            "<a name=\"out\"><![CDATA[x < y]]></a>\n  </method>\n</rules>\n"));
  Service service(60, dataset);
  ASSERT_TRUE(service.ok) << service.error;
  Client client;
  std::string session;
  const std::string url = service.server.Endpoint();
  ASSERT_NE(client.Send(url, "login", "", "bob", "bob-secret", "", &session, nullptr).find("success=\"true\""), std::string::npos);
  struct Case {
    std::string request, expect;
  } cases[] = {
      {Request("getQktSessionInformation", ""),
       "<function name=\"getQktSessionInformation\"><o><a name=\"Note\">a &lt;b&gt; &amp; c</a><a name=\"UseBomPartStructure\">"
       "true</a></o></function>"},
      {Request("dynamicInvoke", "<class_of_method>Part</class_of_method><method_of_class>M</method_of_class>"),
       "<return>OKAY</return><output><a name=\"out\">x &lt; y</a></output>"},
  };
  for (const Case& c : cases) {
    const std::string answer = client.Send(url, "invoke", session, "", c.request, "", nullptr, nullptr);
    EXPECT_NE(answer.find(c.expect), std::string::npos) << answer;
    EXPECT_EQ(answer.find("CDATA"), std::string::npos) << answer;
  }
}

}  // namespace pdm_stateful_tests
}  // namespace

namespace {
namespace pdm_stateful_tests {

// Every function with bodies it does not expect: a clear answer each time, and the service
// goes on serving with its state whole.
TEST(PdmStatefulService, OddRequestsGetAnAnswerAndChangeNothing) {
  Service service(60);
  ASSERT_TRUE(service.ok) << service.error;
  Client client;
  std::string session;
  const std::string url = service.server.Endpoint();
  ASSERT_NE(client.Send(url, "login", "", "bob", "bob-secret", "", &session, nullptr).find("success=\"true\""), std::string::npos);
  const std::string before = service.SavedState();
  const char* functions[] = {"query", "count", "expand", "multiExpand", "customExpand", "getFilteredModelsForPartSet",
                             "execute", "checkOut", "checkOut2", "checkIn", "promote", "revise", "delNewestFileOfBusObj",
                             "download", "upload", "createItem", "contextCreateItem", "uploadAndRegister", "updateItem",
                             "createRelation", "delete", "getMetaDataOfObject", "getMetaDataOfObjects", "updatePdmFileData",
                             "createNewMinorObjects", "updateSubCmpRels", "dynamicInvoke", "synchronizeSubParts",
                             "synchronizePart", "getQktSessionInformation", "setQktSessionConfig"};
  const std::string bodies[] = {
      "",
      "<o/><r/>",
      "<o>" + A("id", "") + "</o><children><o action=\"create\"/><r action=\"delete\"/></children><partToFileInfo>"
      "<partToFilePdmTreeInfo><o/></partToFilePdmTreeInfo></partToFileInfo>",
      "<o>" + A("id", "NOPE") + A("itemtype", "") + "<parentObject/></o><partNumber>P</partNumber><mainPsnNodeForSync>"
      "<partPdmNodeForSync pdmStatus=\"NEW_IN_TRANSACTION\"/></mainPsnNodeForSync><auxPsnNodesForSync><auxPsnNodeForSync>"
      "<structRelPdmNodeForSync pdmStatus=\"TO_BE_MOVED\"/></auxPsnNodeForSync></auxPsnNodesForSync>",
      "<o>" + A("id", "L-1") + "</o><o>" + A("key", "T-1") + "</o>",
  };
  for (const char* function : functions)
    for (const std::string& body : bodies) {
      SCOPED_TRACE(std::string(function) + ": " + body);
      const std::string answer = client.Send(url, "invoke", session, "", Request(function, body), "", nullptr, nullptr);
      const bool refused = answer.find("<pdmMessage type=\"ERROR\">") != std::string::npos;
      const bool answered = answer.rfind("<response><function name=\"", 0) == 0;
      EXPECT_TRUE(answered) << answer;
      EXPECT_TRUE(refused || answer.find("FAILED") != std::string::npos || std::string(function) != "synchronizePart")
          << answer;
    }
  EXPECT_TRUE(service.SavedState() == before) << service.SavedState();
  service.server.ReadState([](const PdmStateView& v) {
    EXPECT_EQ(v.state.Item("L-1")->lockedBy, "carol");
    EXPECT_EQ(v.state.Item("NOPE"), nullptr);
    EXPECT_TRUE(v.transactions.empty());
  });
  EXPECT_NE(client.Send(url, "query", session, "", Request("query", QueryBody("Part", A("name", "Beta"))), "", nullptr, nullptr)
                .find(">Q-2<"),
            std::string::npos);
}

}  // namespace pdm_stateful_tests
}  // namespace
